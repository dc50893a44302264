/*
 * Makes TrueType-style fonts through FreeType and turns their glyphs into pixel bitmaps for a font
 * atlas. create reads the font bytes through a per-path cache and opens a face on them; outlined
 * text also gets a stroker. A face whose glyph data is in the compact format gets a decoder that
 * fills the glyph slot the way FreeType's own loader would. getGlyphBitmap loads a glyph as 8-bit
 * coverage, optionally merged with its stroked outline into two-channel pixels, and renderCharAt
 * copies it, or its distance map, into a page. The FreeType library is shared by every font and
 * opens on demand; a shutdown asked for while fonts still hold faces or strokers waits for the
 * last of them to go.
 */
#include "engine/text/FontFreeType.h"

#include "engine/core/Data.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Director.h"
#include "engine/text/CompactGlyphData.h"
#include "engine/text/DistanceMap.h"
#include "engine/text/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_ADVANCES_H

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

namespace engine
{

// Storage the glyph slot points into after a compact load. Each loadCompactGlyph reuses it, so
// what a compact load returns stays valid only until the next one.
struct FontFreeType::CompactBuffers
{
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    std::vector<unsigned char> pixels;
};

namespace
{

// Compared with the head table's glyph data format to decide that the face's outlines must be
// decoded by CompactGlyphData.
constexpr uint16_t kCompactGlyphFormat = 0x4654;
// Glyphs beyond this many pixels a side are refused rather than rasterised.
constexpr FT_Pos kMaxCompactGlyphPixels = 4096;

// Asks FreeType for the table's length with a null buffer first, then fills a buffer of that size.
// A present table of length zero succeeds with an empty result; a missing table fails.
bool loadTable(FT_Face face, FT_ULong tag, std::vector<uint8_t>& out)
{
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length))
        return false;
    out.resize(length);
    return length == 0 || FT_Load_Sfnt_Table(face, tag, 0, out.data(), &length) == 0;
}

// The one FreeType library behind every face and stroker made here. initFreeType opens it and
// closeLibrary ends it.
FT_Library s_library = nullptr;
bool s_freeTypeOpen = false;
// Fonts holding a face or stroker: the library may only close when none is left.
int s_fontsUsingLibrary = 0;
// Set when shutdown is asked for while fonts still use the library; the last such font's
// destructor then closes it. initFreeType clears it, so a restart cancels the pending close.
bool s_closeWhenUnused = false;

// A memory face reads its font bytes in place. The bytes are therefore kept here with a count of
// the fonts whose faces use them, and freed only when that count reaches zero.
struct FontData
{
    Data bytes;
    int references = 0;
};

std::unordered_map<std::string, FontData>& fontDataCache()
{
    static std::unordered_map<std::string, FontData> cache;
    return cache;
}

// Both sets render at load time. The distance-field set also turns hinting off, so those glyphs
// keep their unhinted shapes.
constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
constexpr FT_Int32 kDistanceFieldLoadFlags = FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT;

// Resets every flag so that a later initFreeType starts the library afresh.
void closeLibrary()
{
    FT_Done_FreeType(s_library);
    s_library = nullptr;
    s_freeTypeOpen = false;
    s_closeWhenUnused = false;
}

float contentScaleFactor()
{
    return Director::getInstance()->getContentScaleFactor();
}

// Copies `width` x `height` pixels of `bytesPerPixel` bytes into the page at (x, y), leaving out what falls
// outside it.
void blit(unsigned char* page, int pageWidth, int pageHeight, int x, int y, const unsigned char* src, int width,
          int height, int bytesPerPixel)
{
    // Clipping example: x = -3 and width 10 on a 512-wide page copy source columns 3 to 9, written
    // from page column 0. Rows are clipped the same way, and a glyph wholly off the page copies
    // nothing.
    const int fromCol = std::max(0, -x);
    const int toCol = std::min(width, pageWidth - x);
    if (toCol <= fromCol)
        return;
    for (int row = std::max(0, -y); row < height && y + row < pageHeight; ++row)
    {
        std::memcpy(page + (size_t(y + row) * pageWidth + x + fromCol) * bytesPerPixel,
                    src + (size_t(row) * width + fromCol) * bytesPerPixel, size_t(toCol - fromCol) * bytesPerPixel);
    }
}

std::string nonDynamicCharacters(GlyphCollection collection)
{
    // The space and 0x21 to 0x7E make 95 characters, and the ASCII collection adds the 94 from
    // 0xA1 to 0xFE. Any other collection passed here gets only the 95.
    std::u16string chars = u" ";
    for (char16_t c = 0x21; c <= 0x7E; ++c)
        chars += c;
    if (collection == GlyphCollection::ASCII)
        for (char16_t c = 0xA1; c <= 0xFE; ++c)
            chars += c;
    std::string utf8;
    StringUtils::UTF16ToUTF8(chars, utf8);
    return utf8;
}

} // namespace

bool FontFreeType::initFreeType()
{
    // Cleared before the open check, so a font made after a deferred shutdown keeps the library
    // open.
    s_closeWhenUnused = false;
    if (s_freeTypeOpen)
        return true;
    const FT_Error error = FT_Init_FreeType(&s_library);
    if (error)
    {
        logError("FontFreeType: FreeType failed to start (error %d)", error);
        s_library = nullptr;
        return false;
    }
    s_freeTypeOpen = true;
    return true;
}

void FontFreeType::shutdownFreeType()
{
    if (!s_freeTypeOpen)
        return;
    // A label kept past the reset still holds its font; closing now would free its face under it.
    if (s_fontsUsingLibrary > 0)
    {
        s_closeWhenUnused = true;
        return;
    }
    closeLibrary();
}

bool FontFreeType::isFreeTypeOpen()
{
    return s_freeTypeOpen;
}

size_t FontFreeType::getFontDataCacheSize()
{
    return fontDataCache().size();
}

FontFreeType* FontFreeType::create(const std::string& fontPath, int fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline)
{
    // Made with plain new and owned by the caller. On failure it is deleted, and its destructor
    // gives back whatever library count and font-data reference it took before failing.
    auto* font = new FontFreeType(distanceFieldEnabled, outline);
    font->m_glyphCollection = glyphs;
    if (glyphs == GlyphCollection::CUSTOM && customGlyphs)
        font->m_customGlyphs = customGlyphs;
    // The stroker check applies only to outlined fonts; a stroker that could not be made leaves
    // m_stroker null.
    if ((outline >= 1 && !font->m_stroker) || !font->createFontObject(fontPath, fontSize))
    {
        delete font; // the only reference
        return nullptr;
    }
    return font;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline)
    : m_encoding(FT_ENCODING_UNICODE),
      // A page holds either distance bytes or outline pairs, never both.
      m_distanceFieldEnabled(distanceFieldEnabled && outline < 1)
{
    if (outline < 1)
        return;
    // Outline thickness in pixels: outline 2 at scale factor 2 is 4 pixels, passed to the stroker
    // as 4 x 64 = 256 in 26.6 fixed point.
    m_outlineSize = outline * contentScaleFactor();
    if (!initFreeType())
        return;
    // Counted before the stroker is tried, so the destructor's decrement matches even when the
    // stroker fails.
    ++s_fontsUsingLibrary;
    m_usesLibrary = true;
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(s_library, &stroker))
    {
        logError("FontFreeType: FreeType could not make a stroker for outline %d", outline);
        return;
    }
    FT_Stroker_Set(stroker, FT_Fixed(m_outlineSize * 64), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    m_stroker = stroker;
}

FontFreeType::~FontFreeType()
{
    // Teardown order matters: the face is closed before its cached bytes are released, and both
    // the face and the stroker are gone before the library may close.
    if (m_stroker)
        FT_Stroker_Done(m_stroker);
    if (m_face)
    {
        // The slot may still point into this font's compact buffers; FreeType must not see them.
        if (m_compact)
        {
            m_face->glyph->outline = FT_Outline{};
            FT_Bitmap_Init(&m_face->glyph->bitmap);
        }
        FT_Done_Face(m_face);
    }
    if (m_fontDataHeld)
    {
        auto it = fontDataCache().find(m_fontPath);
        // The bytes are dropped only when the last font reading them goes.
        if (it != fontDataCache().end() && --it->second.references <= 0)
            fontDataCache().erase(it);
    }
    if (m_usesLibrary && --s_fontsUsingLibrary == 0 && s_closeWhenUnused)
        closeLibrary();
}

bool FontFreeType::createFontObject(const std::string& fontPath, int fontSize)
{
    m_fontPath = fontPath;
    const float scale = contentScaleFactor();
    // Size in 26.6 fixed point: size 24 at scale factor 2 is 64 x 48 = 3072. It is checked against
    // INT_MAX as a double before the conversion below could overflow.
    const double pixelSize = 64.0 * fontSize * scale;
    if (fontSize < 1 || pixelSize > INT_MAX)
    {
        logWarning("FontFreeType: font size %d of '%s' is out of range", fontSize, fontPath.c_str());
        return false;
    }

    auto& cache = fontDataCache();
    auto it = cache.find(fontPath);
    if (it == cache.end())
    {
        Data bytes = FileUtils::getInstance()->getDataFromFile(fontPath);
        if (bytes.isNull())
        {
            logWarning("FontFreeType: can't read font file '%s'", fontPath.c_str());
            return false;
        }
        it = cache.emplace(fontPath, FontData{std::move(bytes), 0}).first;
    }
    // The reference counts from here; m_fontDataHeld lets the destructor give it back even when a
    // later step fails.
    ++it->second.references;
    m_fontDataHeld = true;

    if (!initFreeType())
        return false;
    // The constructor may already have counted this font for its stroker, so it is counted only
    // once.
    if (!m_usesLibrary)
    {
        ++s_fontsUsingLibrary;
        m_usesLibrary = true;
    }

    FT_Face face = nullptr;
    const Data& bytes = it->second.bytes;
    if (FT_New_Memory_Face(s_library, bytes.getBytes(), FT_Long(bytes.getSize()), 0, &face))
    {
        logWarning("FontFreeType: '%s' is not a font FreeType can open", fontPath.c_str());
        return false;
    }

    // Without a Unicode map, the first map that names an encoding is used. m_encoding records it
    // so that code units can be translated into that encoding before lookup.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE))
    {
        FT_Encoding encoding = FT_ENCODING_NONE;
        for (FT_Int i = 0; i < face->num_charmaps; ++i)
        {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE)
            {
                encoding = face->charmaps[i]->encoding;
                break;
            }
        }
        if (encoding == FT_ENCODING_NONE || FT_Select_Charmap(face, encoding))
        {
            logWarning("FontFreeType: '%s' has no usable character map", fontPath.c_str());
            FT_Done_Face(face);
            return false;
        }
        m_encoding = encoding;
    }

    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    if (head && head->Glyph_Data_Format == kCompactGlyphFormat)
    {
        // openCompactGlyphs reads m_face, so it is set for that call only. Clearing it afterwards
        // keeps the destructor from closing a face that a failing FT_Set_Char_Size below has
        // already closed.
        m_face = face;
        if (!openCompactGlyphs())
        {
            m_face = nullptr;
            m_compact.reset();
            FT_Done_Face(face);
            return false;
        }
        m_face = nullptr;
    }

    // At 72 dpi a 26.6 point size equals the pixel size.
    const FT_F26Dot6 size = FT_F26Dot6(pixelSize);
    if (FT_Set_Char_Size(face, size, size, 72, 72))
    {
        logWarning("FontFreeType: FreeType refuses size %d for '%s'", fontSize, fontPath.c_str());
        FT_Done_Face(face);
        return false;
    }

    m_face = face;
    // Metrics are in 26.6: a height of 3520 gives 55 pixels.
    m_lineHeight = int(face->size->metrics.height >> 6);
    return true;
}

int FontFreeType::getFontAscender() const
{
    return m_face ? int(m_face->size->metrics.ascender >> 6) : 0;
}

FontAtlas* FontFreeType::createFontAtlas()
{
    // Repeated calls return the same atlas and release nothing further. A non-dynamic collection
    // is rendered in full now, while a dynamic one is filled on demand. A failed UTF-8 conversion
    // leaves the atlas empty but still returns it.
    if (m_fontAtlas)
        return m_fontAtlas;
    m_fontAtlas = new FontAtlas(*this);
    if (m_glyphCollection != GlyphCollection::DYNAMIC)
    {
        const std::string chars =
            m_glyphCollection == GlyphCollection::CUSTOM ? m_customGlyphs : nonDynamicCharacters(m_glyphCollection);
        std::u16string utf16;
        if (StringUtils::UTF8ToUTF16(chars, utf16))
            m_fontAtlas->prepareLetterDefinitions(utf16);
    }
    // The atlas holds the font from now on.
    release();
    return m_fontAtlas;
}

std::vector<int> FontFreeType::getHorizontalKerningForTextUTF16(const std::u16string& text) const
{
    if (!m_face || text.empty())
        return {};
    std::vector<int> kerning(text.size(), 0);
    if (!FT_HAS_KERNING(m_face) || text.size() < 2)
        return kerning;
    for (size_t c = 1; c < text.size(); ++c)
    {
        // Code units are asked for as they are, whatever the character map.
        const FT_UInt left = FT_Get_Char_Index(m_face, text[c - 1]);
        const FT_UInt right = FT_Get_Char_Index(m_face, text[c]);
        // A unit with no glyph, or a pair FreeType cannot kern, leaves its entry at 0.
        if (!left || !right)
            continue;
        FT_Vector delta;
        if (FT_Get_Kerning(m_face, left, right, FT_KERNING_DEFAULT, &delta))
            continue;
        // The 26.6 delta is shifted down to whole pixels.
        kerning[c] = int(delta.x >> 6);
    }
    return kerning;
}

FT_GlyphSlotRec_* FontFreeType::loadGlyph(uint32_t charCode, int32_t loadFlags) const
{
    // Every glyph of this font is loaded here, whatever form its outline is stored in.
    if (m_compact)
        return loadCompactGlyph(charCode, loadFlags);
    if (!m_face || FT_Load_Char(m_face, charCode, loadFlags))
        return nullptr;
    return m_face->glyph;
}

bool FontFreeType::openCompactGlyphs()
{
    std::vector<uint8_t> header;
    std::vector<uint8_t> glyphs;
    std::vector<uint8_t> locaBytes;
    if (!loadTable(m_face, FT_MAKE_TAG('F', 'T', 'F', 'H'), header))
    {
        logWarning("FontFreeType: '%s' has compact glyph data but no 'FTFH' table", m_fontPath.c_str());
        return false;
    }
    if (!loadTable(m_face, FT_MAKE_TAG('F', 'T', 'F', 'G'), glyphs) || !loadTable(m_face, TTAG_loca, locaBytes))
    {
        logWarning("FontFreeType: '%s' has compact glyph data but no 'FTFG' or 'loca' table", m_fontPath.c_str());
        return false;
    }
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_HEAD));
    // The head table is present here, since createFontObject found it before calling.
    const bool longOffsets = head->Index_To_Loc_Format != 0;
    const size_t entrySize = longOffsets ? 4 : 2;
    // Entries are capped at one more than the glyph count, the last one marking where the final
    // glyph's data ends; a shorter table gives fewer entries.
    const size_t entries = std::min(locaBytes.size() / entrySize, size_t(m_face->num_glyphs) + 1);
    std::vector<uint32_t> loca(entries);
    for (size_t i = 0; i < entries; ++i)
    {
        const uint8_t* p = locaBytes.data() + i * entrySize;
        // Short entries store half the offset: bytes 0x01 0x00 give 256 x 2 = 512.
        loca[i] = longOffsets ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                              : (uint32_t(p[0]) << 8 | p[1]) * 2;
    }
    // Both are made before open, so a successful open leaves the buffers ready for the first
    // compact load. On failure the caller drops the decoder.
    m_compact = std::make_unique<CompactGlyphData>();
    m_compactBuffers = std::make_unique<CompactBuffers>();
    const int error = m_compact->open(header.data(), header.size(), glyphs.data(), glyphs.size(), std::move(loca));
    if (error)
    {
        logWarning("FontFreeType: compact glyph data of '%s' is unusable (FreeType error 0x%X)", m_fontPath.c_str(),
                   unsigned(error));
        return false;
    }
    return true;
}

FT_GlyphSlotRec_* FontFreeType::loadCompactGlyph(uint32_t charCode, int32_t loadFlags) const
{
    if (!m_face)
        return nullptr;
    // A character without a glyph maps to index 0 and is drawn as that glyph.
    const FT_UInt index = FT_Get_Char_Index(m_face, charCode);
    FT_Fixed advance = 0;
    // The advance comes in unscaled font units. It is passed to the decoder and kept as is for
    // FT_LOAD_NO_SCALE loads.
    if (FT_Get_Advance(m_face, index, FT_LOAD_NO_SCALE, &advance))
        return nullptr;

    CompactGlyphData::Scale scale;
    scale.noScale = (loadFlags & FT_LOAD_NO_SCALE) != 0;
    scale.xPpem = m_face->size->metrics.x_ppem;
    scale.yPpem = m_face->size->metrics.y_ppem;
    scale.ascender = scale.noScale ? m_face->ascender : m_face->size->metrics.ascender;
    scale.headUnitsPerEm = m_face->units_per_EM;
    scale.advance = int(advance);
    CompactGlyphData::Outline decoded;
    if (const int error = m_compact->makeOutline(index, scale, decoded))
    {
        logWarning("FontFreeType: glyph %u of '%s' has broken compact data (FreeType error 0x%X)", index,
                   m_fontPath.c_str(), unsigned(error));
        return nullptr;
    }
    // The outline's point and contour counts are stored as short below, so larger glyphs are
    // refused before those casts.
    if (decoded.x.size() > size_t(SHRT_MAX) || decoded.contourEnds.size() > size_t(SHRT_MAX))
    {
        logWarning("FontFreeType: glyph %u of '%s' has too many points", index, m_fontPath.c_str());
        return nullptr;
    }

    CompactBuffers& buffers = *m_compactBuffers;
    buffers.points.resize(decoded.x.size());
    buffers.tags.resize(decoded.x.size());
    for (size_t i = 0; i < decoded.x.size(); ++i)
    {
        buffers.points[i] = FT_Vector{FT_Pos(decoded.x[i]), FT_Pos(decoded.y[i])};
        buffers.tags[i] = char(decoded.tags[i]);
    }
    buffers.contours.assign(decoded.contourEnds.begin(), decoded.contourEnds.end());
    FT_Outline outline{};
    outline.n_points = short(buffers.points.size());
    outline.n_contours = short(buffers.contours.size());
    outline.points = buffers.points.data();
    outline.tags = buffers.tags.data();
    outline.contours = buffers.contours.data();
    // Glyphs under 24 pixels per em ask the rasteriser for higher precision.
    if (m_face->size->metrics.y_ppem < 24)
        outline.flags = FT_OUTLINE_HIGH_PRECISION;

    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    // The box is snapped outward to whole pixels: xMin 100 becomes 64 and xMax 700 becomes 704, a
    // width of (704 - 64) / 64 = 10 pixels.
    box.xMin &= ~63;
    box.yMin &= ~63;
    box.xMax = (box.xMax + 63) & ~63;
    box.yMax = (box.yMax + 63) & ~63;
    const FT_Pos width = (box.xMax - box.xMin) >> 6;
    const FT_Pos height = (box.yMax - box.yMin) >> 6;
    if (width > kMaxCompactGlyphPixels || height > kMaxCompactGlyphPixels)
    {
        logWarning("FontFreeType: glyph %u of '%s' is too large to draw", index, m_fontPath.c_str());
        return nullptr;
    }

    FT_GlyphSlot slot = m_face->glyph;
    slot->format = FT_GLYPH_FORMAT_OUTLINE;
    slot->outline = outline;
    FT_Bitmap_Init(&slot->bitmap);
    FT_Glyph_Metrics& metrics = slot->metrics;
    metrics = FT_Glyph_Metrics{};
    metrics.width = box.xMax - box.xMin;
    metrics.height = box.yMax - box.yMin;
    metrics.horiBearingX = box.xMin;
    metrics.horiBearingY = box.yMax;
    // Sized glyphs advance by whole pixels, as hinted TrueType glyphs do.
    metrics.horiAdvance = scale.noScale ? FT_Pos(advance) : FT_Pos((decoded.advance + 32) & ~63);
    // The rounded advance is mirrored in the slot's advance vector: a decoded 600 becomes 576,
    // which is 9 pixels.
    slot->advance.x = metrics.horiAdvance;
    slot->advance.y = 0;
    // Left and top edges of the bitmap in whole pixels, with y up from the baseline.
    slot->bitmap_left = FT_Int(box.xMin >> 6);
    slot->bitmap_top = FT_Int(box.yMax >> 6);

    if ((loadFlags & FT_LOAD_RENDER) && width > 0 && height > 0)
    {
        buffers.pixels.assign(size_t(width) * size_t(height), 0);
        FT_Bitmap bitmap;
        FT_Bitmap_Init(&bitmap);
        bitmap.buffer = buffers.pixels.data();
        bitmap.width = unsigned(width);
        bitmap.rows = unsigned(height);
        bitmap.pitch = int(width);
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        bitmap.num_grays = 256;
        // The outline is moved so the box starts at the bitmap's origin, then moved back so the
        // slot keeps its original coordinates for later stroking.
        FT_Outline_Translate(&slot->outline, -box.xMin, -box.yMin);
        const FT_Error error = FT_Outline_Get_Bitmap(s_library, &slot->outline, &bitmap);
        FT_Outline_Translate(&slot->outline, box.xMin, box.yMin);
        if (error)
            return nullptr;
        slot->bitmap = bitmap;
    }
    return slot;
}

bool FontFreeType::copyCoverage(const FT_Bitmap& bitmap, std::vector<unsigned char>& outPixels, int& outWidth,
                                int& outHeight)
{
    outPixels.clear();
    outWidth = 0;
    outHeight = 0;
    // A blank glyph such as a space has no bitmap. It succeeds with zero size, so the glyph keeps
    // its advance.
    if (bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer)
        return true;

    const FT_Bitmap* source = &bitmap;
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    int levels = 256;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        // Other pixel modes are converted to one byte per pixel, with row alignment 1.
        if (!s_library || FT_Bitmap_Convert(s_library, &bitmap, &converted, 1))
        {
            if (s_library)
                FT_Bitmap_Done(s_library, &converted);
            return false;
        }
        source = &converted;
        // Converted gray values run from 0 to num_grays - 1 and are stretched to 0..255: with 2
        // levels a 1 becomes 255, and with 4 levels a 1 becomes 85. BGRA results are taken as 256
        // levels.
        levels = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA ? 256 : std::max(2, int(converted.num_grays));
    }

    const int width = int(source->width);
    const int height = int(source->rows);
    outPixels.resize(size_t(width) * height);
    // A negative pitch stores the rows bottom up; the buffer then starts with the last row.
    const unsigned char* row = source->buffer;
    if (source->pitch < 0)
        row -= ptrdiff_t(source->pitch) * (height - 1);
    for (int y = 0; y < height; ++y, row += source->pitch)
    {
        unsigned char* out = outPixels.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x)
            out[x] = levels == 256 ? row[x] : static_cast<unsigned char>(row[x] * 255 / (levels - 1));
    }
    if (source == &converted)
        FT_Bitmap_Done(s_library, &converted);
    outWidth = width;
    outHeight = height;
    return true;
}

GlyphBitmap FontFreeType::getGlyphBitmap(uint32_t charCode) const
{
    GlyphBitmap glyph;
    // Distance-field fonts load their glyphs unhinted; other fonts load them hinted.
    FT_GlyphSlot slot = loadGlyph(charCode, m_distanceFieldEnabled ? kDistanceFieldLoadFlags : kLoadFlags);
    if (!slot)
        return glyph;
    if (!copyCoverage(slot->bitmap, glyph.pixels, glyph.width, glyph.height))
        return GlyphBitmap{};
    const FT_Glyph_Metrics& metrics = slot->metrics;
    // In pixels with y down: the rect's top is minus the bearing above the baseline, so a glyph
    // rising 10 pixels gets origin y -10.
    glyph.rect = Rect(float(metrics.horiBearingX >> 6), float(-(metrics.horiBearingY >> 6)), float(metrics.width >> 6),
                      float(metrics.height >> 6));
    glyph.xAdvance = int(metrics.horiAdvance >> 6);
    glyph.valid = true;
    // A blank glyph has nothing to outline; it keeps its advance.
    if (m_outlineSize > 0.0f && glyph.hasPixels())
        blendOutline(glyph, charCode);
    return glyph;
}

bool FontFreeType::renderOutline(uint32_t charCode, std::vector<unsigned char>& coverage, int& width, int& height,
                                 long box[4]) const
{
    // Loaded without a bitmap, so the slot keeps the outline the stroker needs.
    FT_GlyphSlot slot = loadGlyph(charCode, FT_LOAD_NO_BITMAP);
    if (!slot || slot->format != FT_GLYPH_FORMAT_OUTLINE || !m_stroker)
        return false;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(slot, &glyph))
        return false;
    // Strokes only the outside border and destroys the original glyph, replacing it with the
    // stroked one.
    if (FT_Glyph_StrokeBorder(&glyph, m_stroker, 0, 1) || glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    {
        FT_Done_Glyph(glyph);
        return false;
    }
    FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    FT_BBox bbox;
    // The grid-fitted box sizes the bitmap, and the outline is moved so that this box starts at 0,
    // 0 before rendering.
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &bbox);
    width = int((bbox.xMax - bbox.xMin) >> 6);
    height = int((bbox.yMax - bbox.yMin) >> 6);
    coverage.assign(size_t(std::max(width, 0)) * std::max(height, 0), 0);
    if (width > 0 && height > 0)
    {
        FT_Bitmap target;
        FT_Bitmap_Init(&target);
        target.buffer = coverage.data();
        target.width = unsigned(width);
        target.rows = unsigned(height);
        target.pitch = width;
        target.pixel_mode = FT_PIXEL_MODE_GRAY;
        target.num_grays = 256;
        FT_Raster_Params params;
        std::memset(&params, 0, sizeof(params));
        params.source = outline;
        params.target = &target;
        params.flags = FT_RASTER_FLAG_AA;
        FT_Outline_Translate(outline, -bbox.xMin, -bbox.yMin);
        FT_Outline_Render(s_library, outline, &params);
    }
    FT_Done_Glyph(glyph);
    // The box is returned in whole pixels with y up, which blendOutline lines up against the
    // glyph.
    box[0] = long(bbox.xMin >> 6);
    box[1] = long(bbox.yMin >> 6);
    box[2] = long(bbox.xMax >> 6);
    box[3] = long(bbox.yMax >> 6);
    return true;
}

void FontFreeType::blendOutline(GlyphBitmap& glyph, uint32_t charCode) const
{
    std::vector<unsigned char> outline;
    int outlineWidth = 0;
    int outlineHeight = 0;
    long box[4] = {};
    // On failure the whole glyph is cleared, its advance included, not only its outline.
    if (!renderOutline(charCode, outline, outlineWidth, outlineHeight, box))
    {
        glyph = GlyphBitmap{};
        return;
    }
    const int rectX = int(glyph.rect.origin.x);
    const int rectY = int(glyph.rect.origin.y);
    const int glyphMinX = rectX;
    const int glyphMaxX = rectX + glyph.width;
    // Glyph edges in y-up pixels, taken from the y-down rect. Example: rect (1, -10, 8, 10) spans
    // x 1..9 and y 0..10. An outline box of (-1, -2, 11, 12) then gives minX -1 and maxY 12, a 12
    // x 14 result with the glyph at column 2, row 2.
    const int glyphMinY = -glyph.height - rectY;
    const int glyphMaxY = -rectY;
    const int minX = std::min(int(box[0]), glyphMinX);
    const int maxY = std::max(int(box[3]), glyphMaxY);
    const int width = std::max(int(box[2]), glyphMaxX) - minX;
    const int height = maxY - std::min(int(box[1]), glyphMinY);

    // Two bytes per pixel: channel 0 holds the outline, channel 1 the glyph itself.
    std::vector<unsigned char> blended(size_t(width) * height * 2, 0);
    auto place = [&](const std::vector<unsigned char>& src, int srcWidth, int srcHeight, int col, int row, int channel)
    {
        for (int y = 0; y < srcHeight; ++y)
        {
            if (row + y < 0 || row + y >= height)
                continue;
            for (int x = 0; x < srcWidth; ++x)
            {
                if (col + x >= 0 && col + x < width)
                    blended[(size_t(row + y) * width + col + x) * 2 + channel] = src[size_t(y) * srcWidth + x];
            }
        }
    };
    place(outline, outlineWidth, outlineHeight, int(box[0]) - minX, maxY - int(box[3]), 0);
    place(glyph.pixels, glyph.width, glyph.height, glyphMinX - minX, maxY - glyphMaxY, 1);

    glyph.pixels = std::move(blended);
    glyph.width = width;
    glyph.height = height;
    // The rect keeps the y-down form of getGlyphBitmap, with its top moved down by the outline
    // thickness.
    glyph.rect = Rect(float(minX), float(-maxY) + m_outlineSize, float(width), float(height));
}

void FontFreeType::getCopiedSize(int bitmapWidth, int bitmapHeight, int& outWidth, int& outHeight) const
{
    // Distance-field cells grow by the spread on every side, matching the map that renderCharAt
    // writes.
    const int extra = m_distanceFieldEnabled ? 2 * DistanceMap::Spread : 0;
    outWidth = bitmapWidth + extra;
    outHeight = bitmapHeight + extra;
}

void FontFreeType::renderCharAt(unsigned char* page, int pageWidth, int pageHeight, int x, int y,
                                const GlyphBitmap& glyph) const
{
    if (!glyph.hasPixels())
        return;
    // The distance map covers the glyph plus the spread on each side, so it is copied at that
    // larger size. Outlined fonts copy two bytes per pixel and other fonts copy one.
    if (m_distanceFieldEnabled)
    {
        const std::vector<unsigned char> map = DistanceMap::make(glyph.pixels.data(), glyph.width, glyph.height);
        blit(page, pageWidth, pageHeight, x, y, map.data(), glyph.width + 2 * DistanceMap::Spread,
             glyph.height + 2 * DistanceMap::Spread, 1);
        return;
    }
    blit(page, pageWidth, pageHeight, x, y, glyph.pixels.data(), glyph.width, glyph.height,
         m_outlineSize > 0.0f ? 2 : 1);
}

} // namespace engine
