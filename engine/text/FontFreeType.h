#pragma once

#include "engine/core/Rect.h"
#include "engine/text/Font.h"
#include "engine/text/TTFConfig.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// FreeType's handles, kept out of every includer.
struct FT_FaceRec_;
struct FT_StrokerRec_;
struct FT_GlyphSlotRec_;
struct FT_Bitmap_;

namespace engine
{

class CompactGlyphData;

/// One rendered glyph: tightly packed rows of 8-bit coverage, or two bytes a pixel (outline coverage, then
/// glyph coverage) for outlined fonts.
struct GlyphBitmap
{
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    /// Left bearing, minus the top bearing, width and height; pixels.
    Rect rect;
    int xAdvance = 0;
    /// False when the font could not render the code: no pixels, zero rect and advance.
    bool valid = false;

    bool hasPixels() const { return valid && width > 0 && height > 0; }
};

/// A TrueType face opened through FreeType at one pixel size: character map choice, kerning, single glyphs
/// rendered to coverage (plain, with a stroked outline in a second channel, or as a distance field), and the
/// copy of those glyphs into its atlas's pages.
///
/// Faces whose 'head' says glyph data format 0x4654 keep their outlines in the compact 'FTFH'/'FTFG' tables:
/// this font decodes those itself and hands FreeType only the finished outline to rasterise; metrics,
/// character maps and kerning still come from FreeType.
///
/// FreeType reads faces from memory: the bytes of a font file are loaded once and shared by every font of
/// that path while one lives. All fonts share one FreeType library handle, opened on first need.
/// Main thread only.
class FontFreeType : public Font
{
public:
    /// A font with one reference (not autoreleased), or null when the file is missing or unreadable,
    /// FreeType rejects it, it has no usable character map or the size is refused. `fontSize` and
    /// `outline` are in points and scale with the content scale factor.
    static FontFreeType* create(const std::string& fontPath, int fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled, int outline);

    /// Opens the shared library handle if needed; false when FreeType fails.
    static bool initFreeType();
    /// Closes the shared library handle. While fonts still use it, it closes when the last of them goes.
    static void shutdownFreeType();
    static bool isFreeTypeOpen();
    /// Number of font files whose bytes are loaded.
    static size_t getFontDataCacheSize();

    ~FontFreeType() override;

    FontAtlas* createFontAtlas() override;
    std::vector<int> getHorizontalKerningForTextUTF16(const std::u16string& text) const override;
    int getFontMaxHeight() const override { return m_lineHeight; }
    int getFontAscender() const;

    /// The glyph of a character code in the selected character map.
    GlyphBitmap getGlyphBitmap(uint32_t charCode) const;
    /// Width and height `renderCharAt` writes for a bitmap of the given size.
    void getCopiedSize(int bitmapWidth, int bitmapHeight, int& outWidth, int& outHeight) const;
    /// Copies a glyph into a page buffer of `pageWidth` x `pageHeight` pixels (one or two bytes a pixel as
    /// the glyph), top-left at (x, y); whatever falls outside the page is left out.
    void renderCharAt(unsigned char* page, int pageWidth, int pageHeight, int x, int y, const GlyphBitmap& glyph) const;

    /// Tightly packed 8-bit coverage (0..255) of any FreeType bitmap: 1-, 2- and 4-bit levels are scaled,
    /// padded or upward rows read by their pitch. False for a pixel mode that has no coverage.
    static bool copyCoverage(const FT_Bitmap_& bitmap, std::vector<unsigned char>& outPixels, int& outWidth,
                             int& outHeight);

    /// The FreeType encoding tag of the selected character map.
    uint32_t getEncoding() const { return m_encoding; }
    bool isDistanceFieldEnabled() const { return m_distanceFieldEnabled; }
    /// Pixels (the requested outline times the content scale factor); 0 without outline.
    float getOutlineSize() const { return m_outlineSize; }
    GlyphCollection getGlyphCollection() const { return m_glyphCollection; }
    const std::string& getFontPath() const { return m_fontPath; }

private:
    FontFreeType(bool distanceFieldEnabled, int outline);
    bool createFontObject(const std::string& fontPath, int fontSize);
    /// Every glyph FreeType loads for this font comes through here.
    FT_GlyphSlotRec_* loadGlyph(uint32_t charCode, int32_t loadFlags) const;
    bool openCompactGlyphs();
    /// Fills the face's glyph slot with a compact glyph's outline (and bitmap when asked to render); the
    /// slot then points into this font's buffers until the next load.
    FT_GlyphSlotRec_* loadCompactGlyph(uint32_t charCode, int32_t loadFlags) const;
    bool renderOutline(uint32_t charCode, std::vector<unsigned char>& coverage, int& width, int& height,
                       long box[4]) const;
    void blendOutline(GlyphBitmap& glyph, uint32_t charCode) const;

    FT_FaceRec_* m_face = nullptr;
    FT_StrokerRec_* m_stroker = nullptr;
    uint32_t m_encoding;
    std::string m_fontPath;
    bool m_fontDataHeld = false;
    bool m_distanceFieldEnabled;
    float m_outlineSize = 0.0f;
    int m_lineHeight = 0;
    FontAtlas* m_fontAtlas = nullptr;
    GlyphCollection m_glyphCollection = GlyphCollection::ASCII;
    std::string m_customGlyphs;
    bool m_usesLibrary = false;
    std::unique_ptr<CompactGlyphData> m_compact;
    // What the glyph slot points at for a compact glyph.
    struct CompactBuffers;
    std::unique_ptr<CompactBuffers> m_compactBuffers;
};

} // namespace engine
