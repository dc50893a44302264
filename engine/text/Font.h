#pragma once

#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace engine
{

class FontAtlas;

/// Base of the fonts an atlas is made from (TrueType, bitmap, character map).
class Font : public Ref
{
public:
    /// The font's atlas, made on the first call. The atlas retains the font.
    virtual FontAtlas* createFontAtlas() = 0;
    /// One entry per code unit of `text`: entry k is the kerning (atlas pixels) between code units k - 1
    /// and k, entry 0 is 0. Empty when the font has nothing to say (no face, empty text).
    virtual std::vector<int> getHorizontalKerningForTextUTF16(const std::u16string& text) const = 0;
    /// Line height in atlas pixels; 0 for fonts that do not know it.
    virtual int getFontMaxHeight() const { return 0; }
};

} // namespace engine
