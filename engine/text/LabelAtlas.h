#pragma once

#include "engine/scene/AtlasNode.h"
#include "engine/scene/LabelProtocol.h"

#include <string>

namespace engine
{

class Texture2D;

/// A text drawn as a row of equal cells cut from one texture: each byte of the text picks the cell of its
/// code counted from the first character, left to right and then down the grid. Bytes whose cell lies
/// outside the grid (a space before the first character, say) take their width but draw nothing.
/// Engine thread only.
class LabelAtlas : public AtlasNode, public LabelProtocol
{
public:
    /// An empty label, autoreleased.
    static LabelAtlas* create();

    /// Cells of `itemWidth` x `itemHeight` (points, or texture pixels when the content scale factor is
    /// ignored) from `startCharMap` on. False when the grid cannot be set up.
    bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    /// Grows the quad capacity when needed; the content size becomes (length x item width, item height).
    void setString(const std::string& text) override;
    const std::string& getString() const override { return m_string; }
    std::string getDescription() const override;
    void updateAtlasValues() override;
    void updateColor() override;

protected:
    LabelAtlas() = default;

    std::string m_string;
    int m_mapStartChar = 0;
};

} // namespace engine
