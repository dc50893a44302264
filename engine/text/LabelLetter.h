#pragma once

#include "engine/scene/Sprite.h"

#include <sys/types.h>

namespace engine
{

class TextureAtlas;

/// The sprite a label hands out for one of its letters. It never draws itself: its transform and colour are
/// written into the letter's quad in the label's page atlas, so moving or tinting it moves or tints the letter.
class LabelLetter : public Sprite
{
public:
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect);
    /// A letter without a quad (a space).
    static LabelLetter* createEmpty();

    /// Null detaches the letter from any quad.
    void setLetterQuad(TextureAtlas* atlas, ssize_t index);
    TextureAtlas* getLetterAtlas() const { return m_letterAtlas; }

    void updateTransform() override;
    void updateColor() override;
    using Sprite::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

private:
    TextureAtlas* m_letterAtlas = nullptr; // the label's batch node's; not retained
    ssize_t m_letterIndex = -1;
};

} // namespace engine
