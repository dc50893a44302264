/*
 * Finds a font file for a requested name and rasterizes UTF-8 text with FreeType into an RGBA
 * bitmap with premultiplied alpha. drawText turns the text into code points and opens the primary
 * face that findFont picks. It measures each distinct character, using the defaultFont face for
 * characters the primary lacks, and hands the advances to SystemTextLayout::breakLines. It sizes a
 * box from the widest line, the line count, the constraint and any stroke margin, places glyphs
 * line by line by the alignment, and composites the stroke before the fill. Font lookups share
 * file-scope state that purgeCache drops: one fontconfig configuration built on first use, the
 * game font folders already added to it, and found files keyed by name, with the empty key holding
 * the default font.
 */
#include "engine/text/SystemFontRasterizer.h"

#include "engine/core/FileUtils.h"
#include "engine/core/FontDefinition.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/Configuration.h"
#include "engine/text/SystemTextLayout.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <unistd.h> // Required for: access()

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

namespace engine
{

namespace
{

using FontFile = SystemFontRasterizer::FontFile;

// Before the GPU has been asked, the size every GL ES 2 device of the game's era takes.
constexpr int kFallbackMaxTextureSize = 4096;

// Created on first use by fontConfig and destroyed only by purgeCache; every lookup in this file
// shares it.
FcConfig* s_fontConfig = nullptr;
// Game font folders already registered with s_fontConfig, so each folder is added once per
// configuration.
std::set<std::string> s_addedFontDirs;
// Found fonts keyed by the requested stem, with the empty key for defaultFont; an entry is reused
// only while its file is still readable.
std::map<std::string, FontFile> s_systemFonts;

bool fileExists(const std::string& path)
{
    // An empty path counts as missing, so a FontFile whose path was never set never passes.
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

// Drops any directory and the last extension: "fonts/Foo.Bar.ttf" gives "Foo.Bar". A name whose
// only dot is its first character, such as ".ttf", stays whole because dot must be above 0.
std::string fontStem(const std::string& name)
{
    std::string stem = name;
    const size_t slash = stem.find_last_of('/');
    if (slash != std::string::npos)
        stem = stem.substr(slash + 1);
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        stem = stem.substr(0, dot);
    return stem;
}

// Loads the configuration on the first call and returns null if fontconfig cannot load it. Every
// call rescans the search paths, so a path added since the last call is still picked up, and
// s_addedFontDirs keeps each folder from being added twice.
FcConfig* fontConfig()
{
    if (!s_fontConfig)
        s_fontConfig = FcInitLoadConfigAndFonts();
    if (!s_fontConfig)
        return nullptr;
    // The game's own faces are known by their names too.
    for (const std::string& searchPath : FileUtils::getInstance()->getSearchPaths())
    {
        std::string dir = searchPath;
        // An empty search path yields the relative "fonts"; any other path gets a slash before
        // "fonts" unless it already ends in one.
        if (!dir.empty() && dir.back() != '/')
            dir += '/';
        dir += "fonts";
        if (s_addedFontDirs.count(dir) || !FileUtils::getInstance()->isDirectoryExist(dir))
            continue;
        s_addedFontDirs.insert(dir);
        FcConfigAppFontAddDir(s_fontConfig, reinterpret_cast<const FcChar8*>(dir.c_str()));
    }
    return s_fontConfig;
}

// A field the pattern lacks leaves the path empty or the face index 0.
FontFile fontFileOf(FcPattern* pattern)
{
    FontFile font;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch && file)
        font.path = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch)
        font.faceIndex = index;
    return font;
}

// The upright face of regular weight among those whose `object` is `name`.
FontFile listFont(FcConfig* config, const char* object, const std::string& name)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, object, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    FontFile best;
    int bestScore = 0;
    // FcFontList may return null, in which case the loop never runs and the empty FontFile is
    // returned.
    for (int i = 0; set && i < set->nfont; ++i)
    {
        FontFile candidate = fontFileOf(set->fonts[i]);
        // Unreadable files are skipped, so an empty result means no usable match of that name.
        if (!fileExists(candidate.path))
            continue;
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
        // A slant adds 1000, which is more than any weight gap in fontconfig's weight scale, so an
        // upright face always beats a slanted one. A bold upright face (200 against regular 80)
        // scores 120, a regular italic 1000.
        const int score = std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0);
        // Ties go to the smaller path so the choice does not depend on the listing order.
        if (best.path.empty() || score < bestScore || (score == bestScore && candidate.path < best.path))
        {
            best = candidate;
            bestScore = score;
        }
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return best;
}

// Tries family, then full name, then PostScript name, and stops at the first kind that yields a
// readable file. Only hits are cached, so a miss asks fontconfig again on the next call.
FontFile findSystemFont(const std::string& name)
{
    auto cached = s_systemFonts.find(name);
    // A cached file that has since become unreadable falls through to a fresh query, which
    // overwrites the entry if it finds one.
    if (cached != s_systemFonts.end() && fileExists(cached->second.path))
        return cached->second;
    FcConfig* config = fontConfig();
    if (!config)
        return FontFile();
    FontFile found;
    for (const char* object : {FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME})
    {
        found = listFont(config, object, name);
        if (!found.path.empty())
            break;
    }
    if (!found.path.empty())
        s_systemFonts[name] = found;
    return found;
}

// Owns the FreeType library for a single drawText call; library stays null if initialization
// fails. drawText closes its faces before this destructor runs.
struct FreeTypeLibrary
{
    FT_Library library = nullptr;
    FreeTypeLibrary()
    {
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    ~FreeTypeLibrary()
    {
        if (library)
            FT_Done_FreeType(library);
    }
};

// Returns null for an empty path, a file FreeType cannot open, a face that is not scalable, or a
// pixel size it rejects. A face that fails after opening is closed here; a returned face is the
// caller's to close.
FT_Face openFace(FT_Library library, const FontFile& font, int pixelSize)
{
    FT_Face face = nullptr;
    if (font.path.empty() || FT_New_Face(library, font.path.c_str(), font.faceIndex, &face) != 0)
        return nullptr;
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
    {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

// A face and glyph index, with the advance in pixels; index 0 is the face's missing-character
// glyph.
struct Glyph
{
    FT_Face face = nullptr;
    FT_UInt index = 0;
    float advance = 0.0f;
};

// Rounded a*b/255 for inputs in 0..255: 255*255 gives 255, and 128*128 gives (16384+127)/255 = 64.
uint8_t mul255(int a, int b)
{
    return static_cast<uint8_t>((a * b + 127) / 255);
}

// Source-over of one colour (straight RGBA) through an 8-bit coverage bitmap into premultiplied pixels.
void composite(const FT_Bitmap& bitmap, int left, int top, const uint8_t color[4], unsigned char* pixels, int width,
               int height)
{
    // Only 8-bit gray coverage is blended; other pixel modes draw nothing.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row)
    {
        // Rows and columns that fall outside the bitmap are clipped one pixel at a time, so glyphs
        // partly off the edge still draw their visible part.
        const int y = top + row;
        if (y < 0 || y >= height)
            continue;
        const unsigned char* coverage = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (int column = 0; column < static_cast<int>(bitmap.width); ++column)
        {
            const int x = left + column;
            if (x < 0 || x >= width || coverage[column] == 0)
                continue;
            // The effective alpha is the colour's alpha scaled by coverage: alpha 255 at coverage
            // 128 gives 128.
            const int alpha = mul255(color[3], coverage[column]);
            unsigned char* pixel = pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
            const int keep = 255 - alpha;
            // Premultiplied source-over: each channel becomes colour*alpha plus the old value
            // times 255-alpha. White at alpha 128 over a transparent black pixel stores
            // 128,128,128,128.
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<uint8_t>(mul255(color[c], alpha) + mul255(pixel[c], keep));
            pixel[3] = static_cast<uint8_t>(alpha + mul255(pixel[3], keep));
        }
    }
}

// A glyph's pen position in bitmap pixels, with y growing downward; glyph points into
// MeasuredText::glyphs, which must outlive it.
struct PlacedGlyph
{
    const Glyph* glyph;
    float x;
    float baseline;
};

void drawStroke(FT_Library library, const std::vector<PlacedGlyph>& placed, float strokeSize, const uint8_t color[4],
                unsigned char* pixels, int width, int height)
{
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library, &stroker) != 0)
        return;
    // Centred on the outline: half the line lies outside the fill.
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(strokeSize * 32.0f), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    for (const PlacedGlyph& item : placed)
    {
        FT_Face face = item.glyph->face;
        // FT_LOAD_NO_BITMAP asks for the outline even where the face has embedded bitmaps; glyphs
        // without an outline get no stroke.
        if (FT_Load_Glyph(face, item.glyph->index, FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        FT_Glyph glyph = nullptr;
        if (FT_Get_Glyph(face->glyph, &glyph) != 0)
            continue;
        // With the destroy flag set, each step replaces glyph with its result, so the single
        // FT_Done_Glyph below frees whichever glyph it holds.
        if (FT_Glyph_Stroke(&glyph, stroker, 1) == 0 &&
            FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0)
        {
            const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
            // Pen positions are floored to whole pixels. The bitmap's left and top are measured
            // from the glyph origin with y up, so top is subtracted from the baseline.
            composite(bitmapGlyph->bitmap, static_cast<int>(std::floor(item.x)) + bitmapGlyph->left,
                      static_cast<int>(std::floor(item.baseline)) - bitmapGlyph->top, color, pixels, width, height);
        }
        FT_Done_Glyph(glyph);
    }
    FT_Stroker_Done(stroker);
}

// Loads and renders each placed glyph again from its outline. The face's single glyph slot is
// reused, so each bitmap is composited before the next load overwrites it.
void drawFill(const std::vector<PlacedGlyph>& placed, const uint8_t color[4], unsigned char* pixels, int width,
              int height)
{
    for (const PlacedGlyph& item : placed)
    {
        FT_Face face = item.glyph->face;
        if (FT_Load_Glyph(face, item.glyph->index, FT_LOAD_NO_BITMAP) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        composite(face->glyph->bitmap, static_cast<int>(std::floor(item.x)) + face->glyph->bitmap_left,
                  static_cast<int>(std::floor(item.baseline)) - face->glyph->bitmap_top, color, pixels, width, height);
    }
}

// A side of the text box in pixels: 0 when unconstrained (not above 0, or not a number).
int constraintOf(float side)
{
    if (!(side > 0.0f))
        return 0;
    // Clamps before the cast, since a float at or above 2^31 does not fit an int.
    return side >= 2147483647.0f ? 2147483647 : static_cast<int>(side);
}

// Code points of UTF-16 text: each surrogate pair joined, a lone surrogate kept as it is.
std::u32string joinSurrogates(const std::u16string& utf16)
{
    std::u32string codePoints;
    // The UTF-16 length is an upper bound on the number of code points.
    codePoints.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i)
    {
        char32_t ch = utf16[i];
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF)
            ch = 0x10000 + ((ch - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        codePoints.push_back(ch);
    }
    return codePoints;
}

// The faces a text is drawn with. The fallback (the default font) opens at
// the first character the primary face lacks; the caller closes both.
struct TextFaces
{
    FT_Library library;
    FT_Face primary;
    int pixelSize;
    FT_Face fallback = nullptr;
    bool fallbackOpened = false;

    // Tries only once: a failed open leaves fallback null and fallbackOpened true, so later
    // missing characters do not retry.
    FT_Face openFallback()
    {
        if (!fallbackOpened)
        {
            fallbackOpened = true;
            fallback = openFace(library, SystemFontRasterizer::defaultFont(), pixelSize);
        }
        return fallback;
    }
};

// Each character's glyph and advance, measured once per distinct character.
// Not copied: `textGlyphs` points into `glyphs`.
struct MeasuredText
{
    std::unordered_map<char32_t, Glyph> glyphs;
    // Null for line feeds.
    std::vector<const Glyph*> textGlyphs;
    std::vector<float> advances;
};

// Fills one slot per code point. A line feed keeps a null glyph and advance 0. Any other character
// is looked up in the primary face, then in the fallback, and cached by code point so repeats
// share one Glyph.
void measureText(const std::u32string& codePoints, TextFaces& faces, MeasuredText& measured)
{
    measured.textGlyphs.assign(codePoints.size(), nullptr);
    measured.advances.assign(codePoints.size(), 0.0f);
    for (size_t i = 0; i < codePoints.size(); ++i)
    {
        const char32_t ch = codePoints[i];
        if (ch == U'\n')
            continue;
        auto found = measured.glyphs.find(ch);
        if (found == measured.glyphs.end())
        {
            Glyph glyph{faces.primary, FT_Get_Char_Index(faces.primary, ch), 0.0f};
            // If neither face has the character, the glyph stays the primary face's index 0 and
            // draws as its missing-character shape.
            if (glyph.index == 0)
            {
                if (FT_Face fallback = faces.openFallback())
                {
                    const FT_UInt index = FT_Get_Char_Index(fallback, ch);
                    if (index != 0)
                        glyph = Glyph{fallback, index, 0.0f};
                }
            }
            if (FT_Load_Glyph(glyph.face, glyph.index, FT_LOAD_NO_BITMAP) == 0)
                glyph.advance = static_cast<float>(glyph.face->glyph->advance.x) / 64.0f;
            found = measured.glyphs.emplace(ch, glyph).first;
        }
        // References into an unordered_map stay valid across later inserts and rehashes, which is
        // what lets textGlyphs point at its entries.
        measured.textGlyphs[i] = &found->second;
        measured.advances[i] = found->second.advance;
    }
}

// Returns 0 when there are no lines.
float widestLine(const std::vector<SystemTextLayout::Line>& lines)
{
    float widest = 0.0f;
    for (const auto& line : lines)
        widest = std::max(widest, line.width);
    return widest;
}

// The largest bitmap side the GL takes.
int maxTextureSize()
{
    Configuration* configuration = Configuration::getInstance();
    // A missing configuration or a non-positive size falls back to kFallbackMaxTextureSize.
    return configuration && configuration->getMaxTextureSize() > 0 ? configuration->getMaxTextureSize()
                                                                   : kFallbackMaxTextureSize;
}

// Where the lines go in the bitmap: the text box is inset by the stroke
// margin on every side, so no side of the stroke is cut.
struct TextBox
{
    double margin;
    double textWidth;
    // Alignment: 3 centred, 2 right, anything else left.
    int horizontal;
    int startY;
    float lineHeight;
    float ascender;
};

std::vector<PlacedGlyph> placeGlyphs(const std::vector<SystemTextLayout::Line>& lines,
                                     const std::vector<const Glyph*>& textGlyphs, const TextBox& box)
{
    std::vector<PlacedGlyph> placed;
    placed.reserve(textGlyphs.size());
    for (size_t l = 0; l < lines.size(); ++l)
    {
        const auto& line = lines[l];
        double x = box.margin;
        if (box.horizontal == 3)
            x += (box.textWidth - line.width) / 2.0;
        else if (box.horizontal == 2)
            x += box.textWidth - line.width;
        const float baseline =
            static_cast<float>(box.margin + box.startY) + static_cast<float>(l) * box.lineHeight + box.ascender;
        float pen = static_cast<float>(x);
        for (size_t i = line.start; i < line.end; ++i)
        {
            if (!textGlyphs[i])
                continue;
            placed.push_back({textGlyphs[i], pen, baseline});
            pen += textGlyphs[i]->advance;
        }
    }
    return placed;
}

} // namespace

// Asks fontconfig for its best sans-serif match for Simplified Chinese after the configuration's
// and the default substitutions. The result is cached under the empty key only if its file is
// readable, but it is returned either way.
SystemFontRasterizer::FontFile SystemFontRasterizer::defaultFont()
{
    auto cached = s_systemFonts.find(std::string());
    if (cached != s_systemFonts.end() && fileExists(cached->second.path))
        return cached->second;
    FcConfig* config = fontConfig();
    if (!config)
        return FontFile();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FontFile font;
    if (match)
    {
        font = fontFileOf(match);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    if (fileExists(font.path))
        s_systemFonts[std::string()] = font;
    return font;
}

SystemFontRasterizer::FontFile SystemFontRasterizer::findFont(const std::string& fontName)
{
    const std::string stem = fontStem(fontName);
    if (!stem.empty())
    {
        FileUtils* files = FileUtils::getInstance();
        for (const char* extension : {".ttf", ".otf", ".ttc"})
        {
            const std::string path = files->fullPathForFilename("fonts/" + stem + extension);
            if (fileExists(path))
                return FontFile{path, 0};
        }
        FontFile found = findSystemFont(stem);
        if (!found.path.empty())
            return found;
    }
    return defaultFont();
}

// All three are reset together: with the configuration gone, leaving s_addedFontDirs filled would
// stop the next configuration from registering the game folders.
void SystemFontRasterizer::purgeCache()
{
    if (s_fontConfig)
        FcConfigDestroy(s_fontConfig);
    s_fontConfig = nullptr;
    s_addedFontDirs.clear();
    s_systemFonts.clear();
}

// width, height and hasPremultipliedAlpha are written only when a bitmap is returned.
Data SystemFontRasterizer::drawText(const std::string& text, const FontDefinition& definition, int alignment,
                                    int& width, int& height, bool& hasPremultipliedAlpha)
{
    if (text.empty())
        return Data();
    std::u16string utf16;
    if (!StringUtils::UTF8ToUTF16(text, utf16))
    {
        logWarning("Device: text is not valid UTF-8, nothing drawn");
        return Data();
    }
    if (definition.fontSize < 1)
    {
        logWarning("Device: font size %d, nothing drawn", definition.fontSize);
        return Data();
    }
    const std::u32string codePoints = joinSurrogates(utf16);

    FreeTypeLibrary freeType;
    if (!freeType.library)
        return Data();
    const FontFile primaryFile = findFont(definition.fontName);
    FT_Face primary = openFace(freeType.library, primaryFile, definition.fontSize);
    if (!primary)
    {
        logWarning("Device: no font for \"%s\", nothing drawn", definition.fontName.c_str());
        return Data();
    }
    TextFaces faces{freeType.library, primary, definition.fontSize};
    MeasuredText measured;
    measureText(codePoints, faces, measured);
    const std::vector<const Glyph*>& textGlyphs = measured.textGlyphs;

    const int constraintWidth = constraintOf(definition.dimensions.width);
    const int constraintHeight = constraintOf(definition.dimensions.height);
    const std::vector<SystemTextLayout::Line> lines =
        SystemTextLayout::breakLines(codePoints, measured.advances, static_cast<float>(constraintWidth));
    // Face metrics are 26.6 fixed point; line height and ascender come from the primary face
    // alone, even for lines drawn with the fallback.
    const float lineHeight = static_cast<float>(primary->size->metrics.height) / 64.0f;
    const float ascender = static_cast<float>(primary->size->metrics.ascender) / 64.0f;
    const double measuredWidth = std::ceil(static_cast<double>(widestLine(lines)));
    // Rounded up to whole pixels: 3 lines at a height of 18.5 give ceil(55.5) = 56.
    const double measuredHeight = std::ceil(static_cast<double>(lines.size()) * lineHeight);

    // The low nibble holds the horizontal alignment and the next nibble the vertical one: 0x33
    // centres both ways.
    const int vertical = (alignment >> 4) & 0xF;
    const int horizontal = alignment & 0xF;
    int startY = 0;
    // Only a box taller than the text moves it. Vertical 1 keeps it at the top, 3 centres it and
    // any other value puts it at the bottom. With a constraint of 100 and a text height of 56,
    // centring gives startY 22.
    if (constraintHeight > measuredHeight)
    {
        if (vertical == 3)
            startY = static_cast<int>((constraintHeight - measuredHeight) / 2.0);
        else if (vertical != 1)
            startY = static_cast<int>(constraintHeight - measuredHeight);
    }
    const bool stroked = definition.stroke.strokeEnabled && definition.stroke.strokeSize > 0.0f;
    // The margin is the stroke size rounded up: 2.5 gives 3 pixels on each side.
    const double margin = stroked ? std::ceil(static_cast<double>(definition.stroke.strokeSize)) : 0.0;
    const double textWidth = std::max(measuredWidth, static_cast<double>(constraintWidth));
    const double textHeight = std::max(measuredHeight, static_cast<double>(constraintHeight));
    // Example: text box 120 x 56 with a stroke margin of 3 gives a 126 x 62 bitmap.
    const double boxWidth = textWidth + 2.0 * margin;
    const double boxHeight = textHeight + 2.0 * margin;

    const int maxSize = maxTextureSize();
    Data result;
    if (boxWidth > maxSize || boxHeight > maxSize)
    {
        logWarning("Device: text bitmap %.0f x %.0f exceeds the maximum texture size %d, nothing drawn", boxWidth,
                   boxHeight, maxSize);
    }
    else if (boxWidth >= 1.0 && boxHeight >= 1.0)
    {
        const int bitmapWidth = static_cast<int>(boxWidth);
        const int bitmapHeight = static_cast<int>(boxHeight);
        const size_t byteCount = static_cast<size_t>(bitmapWidth) * static_cast<size_t>(bitmapHeight) * 4;
        // calloc starts every pixel as transparent black, which the premultiplied blending in
        // composite needs as its base.
        auto* pixels = static_cast<unsigned char*>(std::calloc(byteCount, 1));
        if (pixels)
        {
            const TextBox box{margin, textWidth, horizontal, startY, lineHeight, ascender};
            const std::vector<PlacedGlyph> placed = placeGlyphs(lines, textGlyphs, box);
            // The stroke goes down first, so the fill covers the inner half of it.
            if (stroked)
            {
                const uint8_t strokeColor[4] = {definition.stroke.strokeColor.r, definition.stroke.strokeColor.g,
                                                definition.stroke.strokeColor.b, definition.stroke.strokeAlpha};
                drawStroke(freeType.library, placed, definition.stroke.strokeSize, strokeColor, pixels, bitmapWidth,
                           bitmapHeight);
            }
            const uint8_t fillColor[4] = {definition.fontFillColor.r, definition.fontFillColor.g,
                                          definition.fontFillColor.b, definition.fontAlpha};
            drawFill(placed, fillColor, pixels, bitmapWidth, bitmapHeight);
            result.fastSet(pixels, static_cast<ssize_t>(byteCount));
            width = bitmapWidth;
            height = bitmapHeight;
            hasPremultipliedAlpha = true;
        }
    }
    // Both faces are closed here, before freeType's destructor releases the library.
    if (faces.fallback)
        FT_Done_Face(faces.fallback);
    FT_Done_Face(primary);
    return result;
}

} // namespace engine
