#pragma once

#include <string>

namespace engine
{

/// Characters a TrueType atlas renders when it is made.
enum class GlyphCollection
{
    /// None: glyphs are rendered as labels need them.
    DYNAMIC = 0,
    /// The space and U+0021..U+007E.
    NEHE = 1,
    /// NEHE plus U+00A1..U+00FE.
    ASCII = 2,
    /// The UTF-8 custom glyph string.
    CUSTOM = 3,
};

/// A TrueType font request: file, size, pre-rendered glyphs and effect.
struct TTFConfig
{
    std::string fontFilePath;
    /// Points; multiplied by the content scale factor for the atlas.
    int fontSize = 12;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    /// UTF-8, only read with CUSTOM; not owned.
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    /// Pixels at content scale 1; 0 is no outline.
    int outlineSize = 0;

    TTFConfig() = default;
    TTFConfig(const std::string& filePath, int size = 12, GlyphCollection glyphCollection = GlyphCollection::DYNAMIC,
              const char* customGlyphCollection = nullptr, bool useDistanceField = false, int outline = 0)
        : fontFilePath(filePath), fontSize(size), glyphs(glyphCollection), customGlyphs(customGlyphCollection),
          distanceFieldEnabled(useDistanceField), outlineSize(outline)
    {
    }
};

} // namespace engine
