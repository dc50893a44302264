#pragma once

#include "engine/core/Clonable.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

#include <string>

namespace engine
{

class Texture2D;

/// One picture of a sprite sheet: a rectangle of a texture, possibly stored
/// rotated 90 degrees, with the trim offset and the size the picture had
/// before trimming.
///
/// Values are kept in pixels and in points; the points are the pixels divided
/// by the render context's content scale factor at the time the frame is
/// initialised. The texture is retained; a frame made from a file name holds
/// none and loads it through the texture cache on request.
class SpriteFrame : public Ref, public Clonable
{
public:
    /// A new autoreleased frame; `rect`, `offset` and `originalSize` in pixels.
    /// Null when allocation fails.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);
    /// The whole `rect` of `texture`, not rotated, untrimmed.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);

    SpriteFrame() = default;
    ~SpriteFrame() override;

    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                         const Size& originalSizeInPixels);
    bool initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    /// A new autoreleased frame with the same values and texture.
    SpriteFrame* clone() const override;

    /// Retains `texture`, releases the old one.
    void setTexture(Texture2D* texture);
    /// The texture; for a frame made from a file name, the texture cache's
    /// texture of that file (not stored). Null when there is neither.
    Texture2D* getTexture() const;
    const std::string& getTextureFilename() const { return m_textureFilename; }

    const Rect& getRect() const { return m_rect; }
    const Rect& getRectInPixels() const { return m_rectInPixels; }
    bool isRotated() const { return m_rotated; }
    /// Trim offset in points.
    const Vec2& getOffset() const { return m_offset; }
    const Vec2& getOffsetInPixels() const { return m_offsetInPixels; }
    const Size& getOriginalSize() const { return m_originalSize; }
    const Size& getOriginalSizeInPixels() const { return m_originalSizeInPixels; }

private:
    void setPixelValues(const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                        const Size& originalSizeInPixels);

    Vec2 m_offset;
    Size m_originalSize;
    Rect m_rectInPixels;
    bool m_rotated = false;
    Rect m_rect;
    Vec2 m_offsetInPixels;
    Size m_originalSizeInPixels;
    RefPtr<Texture2D> m_texture;
    std::string m_textureFilename;
};

} // namespace engine
