/*
 * Packs glyph bitmaps from a FreeType font into fixed-size texture pages and records where each
 * UTF-16 code unit was placed. prepareLetterDefinitions collects code units not yet defined and
 * maps each to a font code, directly for Unicode faces and through iconv for GB2312 faces.
 * renderGlyph draws each glyph into the CPU copy of the current page at a moving pen, wrapping to
 * a new row or a new page when room runs out. uploadRows then pushes the drawn rows to the page
 * texture. The pen, row height and page buffer persist between calls, so later text keeps filling
 * the same page.
 */
#include "engine/text/FontAtlas.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/text/Font.h"
#include "engine/text/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace engine
{

namespace
{
// The failure value of iconv_open. m_iconv holds null before the first open and this value after a
// failed one, so the failure is logged only once.
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);
} // namespace

FontAtlas::FontAtlas(Font& font) : m_font(&font)
{
    // Only FreeType fonts yield glyphs; for any other font the atlas opens no page and
    // prepareLetterDefinitions returns false.
    m_fontFreeType = dynamic_cast<FontFreeType*>(m_font.get());
    if (!m_fontFreeType)
        return;

    m_lineHeight = float(m_fontFreeType->getFontMaxHeight());
    m_fontAscender = m_fontFreeType->getFontAscender();
    m_letterEdgeExtend = 2;
    // Twice the distance map's spread: the field reaches beyond the glyph on both sides.
    m_letterPadding = m_fontFreeType->isDistanceFieldEnabled() ? 6 : 0;
    size_t pageBytes = size_t(PageWidth) * PageHeight;
    const float outline = m_fontFreeType->getOutlineSize();
    if (outline > 0.0f)
    {
        // An outline needs a second channel, so the page holds two bytes per pixel in AI88, and
        // the line height grows by the outline at top and bottom.
        pageBytes *= 2;
        m_lineHeight += 2 * outline;
        m_pixelFormat = Texture2D::PixelFormat::AI88;
    }
    // The CPU copy of the page starts zeroed and the first texture is made from it; glyphs are
    // drawn into this copy and uploaded in row ranges.
    m_currentPageData.assign(pageBytes, 0);
    openPage();
}

FontAtlas::~FontAtlas()
{
    m_pages.clear();
    // Only a descriptor that was actually opened is closed: null means never tried, and kNoIconv
    // means the open failed.
    if (m_iconv && m_iconv != kNoIconv)
        iconv_close(static_cast<iconv_t>(m_iconv));
    m_font = nullptr;
}

void FontAtlas::openPage()
{
    auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
    // A texture that fails to initialise is logged but still registered under this page index.
    if (!texture->initWithData(m_currentPageData.data(), ssize_t(m_currentPageData.size()), m_pixelFormat, PageWidth,
                               PageHeight, Size(PageWidth, PageHeight)))
        logError("FontAtlas: could not create page %d of font '%s'", m_currentPage,
                 m_fontFreeType->getFontPath().c_str());
    if (m_antialiasEnabled)
        texture->setAntiAliasTexParameters();
    else
        texture->setAliasTexParameters();
    // The texture is stored under the current index, replacing any earlier texture for that page.
    addTexture(texture.get(), m_currentPage);
}

void FontAtlas::addLetterDefinition(char16_t codeUnit, const FontLetterDefinition& definition)
{
    m_letterDefinitions[codeUnit] = definition;
}

bool FontAtlas::getLetterDefinitionForChar(char16_t codeUnit, FontLetterDefinition& outDefinition) const
{
    auto it = m_letterDefinitions.find(codeUnit);
    if (it == m_letterDefinitions.end())
        return false;
    outDefinition = it->second;
    // An invalid definition is still copied out, but false is returned. Such a code unit has
    // neither pixels nor advance, and since it stays stored it is never rendered again.
    return outDefinition.validDefinition;
}

void FontAtlas::addTexture(Texture2D* texture, int page)
{
    m_pages[page] = RefPtr<Texture2D>(texture);
}

Texture2D* FontAtlas::getTexture(int page) const
{
    auto it = m_pages.find(page);
    return it == m_pages.end() ? nullptr : it->second.get();
}

uint32_t FontAtlas::mapCodeUnit(char16_t codeUnit)
{
    // Unicode faces take the code unit itself, surrogate halves included; any other encoding
    // yields 0, which renderGlyph treats as no glyph.
    const uint32_t encoding = m_fontFreeType->getEncoding();
    if (encoding == FT_ENCODING_UNICODE)
        return codeUnit;
    if (encoding == FT_ENCODING_GB2312)
        return gb2312Code(codeUnit);
    return 0;
}

// Each code unit is converted on its own: converting the whole text at once would shift every code after
// a character iconv refuses or writes in another byte count.
uint32_t FontAtlas::gb2312Code(char16_t codeUnit)
{
    if (!m_iconv)
    {
        m_iconv = iconv_open("gb2312", "utf-16le");
        if (m_iconv == kNoIconv)
            logError("FontAtlas: iconv can't convert UTF-16 to GB2312; font '%s' shows no glyphs",
                     m_fontFreeType->getFontPath().c_str());
    }
    if (m_iconv == kNoIconv)
        return 0;
    auto handle = static_cast<iconv_t>(m_iconv);
    // Bytes go in little-endian order to match the 'utf-16le' source encoding.
    char in[2] = {char(codeUnit & 0xFF), char(codeUnit >> 8)};
    unsigned char out[4] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = sizeof(in);
    size_t outLeft = sizeof(out);
    // Resets the converter's shift state, so nothing carries over from the previous code unit.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    if (iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
        return 0;
    // One output byte is returned as is, and two bytes are joined high byte first; for example,
    // 0xB0 0xA1 gives 0xB0A1. A failed conversion or any other length maps to 0.
    switch (sizeof(out) - outLeft)
    {
    case 1:
        return out[0];
    case 2:
        return uint32_t(out[0]) * 256 + out[1];
    default:
        return 0;
    }
}

bool FontAtlas::prepareLetterDefinitions(const std::u16string& text)
{
    if (!m_fontFreeType)
        return false;

    std::vector<std::pair<char16_t, uint32_t>> newChars;
    std::unordered_set<char16_t> seen;
    // Only encodings that mapCodeUnit can translate are scanned; for any other encoding nothing is
    // added and false is returned.
    const bool mapped =
        m_fontFreeType->getEncoding() == FT_ENCODING_UNICODE || m_fontFreeType->getEncoding() == FT_ENCODING_GB2312;
    if (mapped)
    {
        for (char16_t c : text)
        {
            // Skips code units already defined and repeats within this text, keeping the order in
            // which they first appear.
            if (m_letterDefinitions.count(c) || !seen.insert(c).second)
                continue;
            newChars.emplace_back(c, mapCodeUnit(c));
        }
    }
    if (newChars.empty())
        return false;

    // Top of the current row, the first row that can receive new pixels; renderGlyph resets it to
    // 0 when it starts a new page.
    int startY = int(m_currentPageOrigY);
    bool drawn = false;
    for (const auto& [codeUnit, code] : newChars)
        renderGlyph(codeUnit, code, startY, drawn);
    // Uploads once, from startY through the bottom of the current row, instead of once per glyph.
    // Nothing is uploaded when every new code unit was empty or too large.
    if (drawn)
        uploadRows(startY, int(m_currentPageOrigY) + m_currentRowHeight);
    return true;
}

void FontAtlas::renderGlyph(char16_t codeUnit, uint32_t code, int& startY, bool& drawn)
{
    const float scale = Director::getInstance()->getContentScaleFactor();
    const int p = m_letterPadding;
    const int e = m_letterEdgeExtend;
    FontLetterDefinition def;
    // Code 0 (unmapped) gives an empty bitmap, so the code unit gets only its advance, or an
    // invalid definition when that advance is 0 as well.
    const GlyphBitmap glyph = code ? m_fontFreeType->getGlyphBitmap(code) : GlyphBitmap{};
    def.xAdvance = glyph.xAdvance;

    if (!glyph.hasPixels())
    {
        def.validDefinition = glyph.xAdvance != 0;
        m_currentPageOrigX += 1;
        addLetterDefinition(codeUnit, def);
        return;
    }

    // The cell is the glyph box plus distance-field padding and edge extension; for example, a
    // 10x14 box with p = 6 and e = 2 gives 18x22.
    const int cellWidth = int(glyph.rect.size.width) + p + e;
    const int cellHeight = int(glyph.rect.size.height) + p + e;
    // The copied bitmap can be larger than the metrics say (a distance map, anti-aliasing bleeding past the
    // box): place by whatever is larger.
    int copiedWidth = 0;
    int copiedHeight = 0;
    m_fontFreeType->getCopiedSize(glyph.width, glyph.height, copiedWidth, copiedHeight);
    const int usedWidth = std::max(cellWidth, e / 2 + copiedWidth);
    const int usedHeight = std::max(cellHeight, e / 2 + copiedHeight);
    // Such a glyph cannot fit even on an empty page. It is warned about once per font path and
    // gets no cell.
    if (usedWidth > PageWidth || usedHeight > PageHeight)
    {
        logOnce("FontAtlas:toolarge:" + m_fontFreeType->getFontPath(), LogLevel::Warning,
                "FontAtlas: glyphs of '%s' are larger than a %dx%d page; they keep only their advance",
                m_fontFreeType->getFontPath().c_str(), PageWidth, PageHeight);
        def.validDefinition = glyph.xAdvance != 0;
        addLetterDefinition(codeUnit, def);
        return;
    }

    def.validDefinition = true;
    def.width = float(cellWidth);
    def.height = float(cellHeight);
    // The offsets account for the half padding and half extension the glyph is inset by, for
    // example 3 + 1 = 4 pixels with a distance field. The same amount is taken off offsetY, which
    // is based at the ascender.
    def.offsetX = glyph.rect.origin.x + p / 2 + e / 2;
    def.offsetY = m_fontAscender + glyph.rect.origin.y - p / 2 - e / 2;

    // A cell that would cross the right edge starts a new row below the tallest cell of the
    // current row.
    if (m_currentPageOrigX + usedWidth > PageWidth)
    {
        m_currentPageOrigY += m_currentRowHeight;
        m_currentRowHeight = 0;
        m_currentPageOrigX = 0;
    }
    // When the page is full, the rows drawn so far are uploaded first, because uploadRows writes
    // to m_currentPage. Only then is the buffer cleared and the next page index opened.
    if (m_currentPageOrigY + usedHeight > PageHeight)
    {
        if (drawn)
            uploadRows(startY, int(m_currentPageOrigY) + m_currentRowHeight);
        startY = 0;
        m_currentPageOrigX = 0;
        m_currentPageOrigY = 0;
        m_currentRowHeight = 0;
        std::fill(m_currentPageData.begin(), m_currentPageData.end(), 0);
        ++m_currentPage;
        openPage();
    }
    // Rows are spaced by the tallest cell plus one pixel, and cells by their width plus one pixel
    // further down, leaving a one-pixel gap between glyphs.
    m_currentRowHeight = std::max(m_currentRowHeight, usedHeight + 1);
    drawn = true;

    // The glyph is drawn inset by e / 2 pixels into its cell.
    m_fontFreeType->renderCharAt(m_currentPageData.data(), PageWidth, PageHeight, int(m_currentPageOrigX) + e / 2,
                                 int(m_currentPageOrigY) + e / 2, glyph);

    // Texture coordinates and cell size are divided by the content scale factor; the offsets and
    // advance are not.
    def.U = m_currentPageOrigX / scale;
    def.V = m_currentPageOrigY / scale;
    def.width /= scale;
    def.height /= scale;
    def.textureID = m_currentPage;
    m_currentPageOrigX += usedWidth + 1;
    addLetterDefinition(codeUnit, def);
}

// Both bounds are clamped to the page, and an empty range or a missing page texture uploads
// nothing.
void FontAtlas::uploadRows(int fromY, int toY)
{
    fromY = std::clamp(fromY, 0, PageHeight);
    toY = std::clamp(toY, 0, PageHeight);
    if (toY <= fromY)
        return;
    Texture2D* page = getTexture(m_currentPage);
    if (!page)
        return;
    const size_t bytesPerPixel = m_pixelFormat == Texture2D::PixelFormat::AI88 ? 2 : 1;
    // Full-width rows are replaced. The source offset counts two bytes per pixel for AI88 and one
    // for any other format; for example, rows 40 to 58 upload 18 rows starting at byte 40 ·
    // PageWidth · bytesPerPixel.
    page->updateWithData(m_currentPageData.data() + size_t(fromY) * PageWidth * bytesPerPixel, 0, fromY, PageWidth,
                         toY - fromY);
}

} // namespace engine
