/*
 * Renders the game's bitmap number fonts and writes one text `.fnt` and one PNG page per font into
 * `tree` under `folder`. For each entry of `kBitmapFonts`, the code measures the extents of the
 * font's characters on a scratch surface at `kFontSize * scale` to fix one line height and
 * baseline. It then draws each character on its own line-tall surface, stroking an outline first
 * and filling the gradient over it. The glyph rasters, each padded by `kPadding`, go to
 * `MaxRectsPacker::packPage`, which places them on one page. The page is assembled by blitting,
 * and the `.fnt` lines record the same placements. Pages are returned in table order; a font that
 * does not fit records a failure and yields an empty raster in its slot.
 */
#include "game/content/BitmapFonts.h"

#include "game/content/MaxRectsPacker.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace content
{

namespace
{

constexpr double kFontSize = 22; // points
constexpr double kOutline = 2;   // points
constexpr int kPadding = 2;      // pixels between glyphs

// Three RGB colours, each channel in 0..1: the top and bottom of the vertical fill gradient, and
// the outline.
struct Style
{
    double top[3];
    double bottom[3];
    double outline[3];
};

struct FontSpec
{
    const char* name;
    const char* characters;
    Style style;
};

// The order of this table is the order of both `fonts()` and the pages returned by `write`.
const FontSpec kBitmapFonts[] = {
    // A dark outline: the percentage stands on the pink head bar.
    {"FontNumLove", " 0123456789%", {{1, 0.78, 0.86}, {248 / 255.0, 82 / 255.0, 145 / 255.0}, {0.42, 0.05, 0.2}}},
    {"FontNum100", " 0123456789x", {{1, 1, 1}, {0.85, 0.88, 0.92}, {52 / 255.0, 65 / 255.0, 87 / 255.0}}},
    {"FontNum101", " 0123456789x", {{0.8, 0.92, 1}, {0, 131 / 255.0, 215 / 255.0}, {1, 1, 1}}},
    {"FontNum102", " 0123456789x", {{0.93, 0.82, 1}, {0.56, 0.3, 0.85}, {1, 1, 1}}},
    {"FontNum103",
     " 0123456789x",
     {{1, 243 / 255.0, 46 / 255.0}, {252 / 255.0, 177 / 255.0, 25 / 255.0}, {0.45, 0.25, 0}}},
};

struct Glyph
{
    char character = 0;
    Raster pixels;
    int advance = 0;
};

} // namespace

// Both file names come from the spec name, and the character list is passed on unchanged.
std::vector<BitmapFonts::Font> BitmapFonts::fonts()
{
    std::vector<Font> list;
    for (const FontSpec& spec : kBitmapFonts)
        list.push_back({std::string(spec.name) + ".fnt", std::string(spec.name) + ".png", spec.characters});
    return list;
}

std::vector<Raster> BitmapFonts::write(ResourceTree& tree, const std::string& folder, int scale,
                                       cairo_font_face_t* face)
{
    std::vector<Raster> pages;
    for (const FontSpec& spec : kBitmapFonts)
    {
        // Metrics first, on a scratch surface.
        cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* measure = cairo_create(scratch);
        cairo_set_font_face(measure, face);
        cairo_set_font_size(measure, kFontSize * scale);
        // The line is as tall as these glyphs, not as the face's tallest ones: the labels centre it on plates.
        double ascent = 0;
        double descent = 0;
        for (const char* c = spec.characters; *c; ++c)
        {
            const char text[2] = {*c, 0};
            cairo_text_extents_t extents;
            cairo_text_extents(measure, text, &extents);
            // Cairo's `y_bearing` is negative above the baseline, so `-y_bearing` is the glyph's
            // height above it and `height + y_bearing` its depth below. The maximum over this
            // font's characters gives the line's ascent and descent.
            ascent = std::max(ascent, -extents.y_bearing);
            descent = std::max(descent, extents.height + extents.y_bearing);
        }
        const double outline = kOutline * scale;
        // For example, with ascent 16, descent 0 and outline 2 at scale 1, `lineHeight` = ceil(16
        // + 0 + 4) = 20 and `base` = lround(16 + 2) = 18.
        const int lineHeight = int(std::ceil(ascent + descent + 2 * outline));
        const int base = int(std::lround(ascent + outline));

        std::vector<Glyph> glyphs;
        for (const char* c = spec.characters; *c; ++c)
        {
            const char text[2] = {*c, 0};
            cairo_text_extents_t extents;
            cairo_text_extents(measure, text, &extents);
            Glyph glyph;
            glyph.character = *c;
            // The advance adds one outline width to cairo's advance, while the surface below adds
            // two, so that the stroke fits on both sides.
            glyph.advance = int(std::lround(extents.x_advance + outline));
            // At least one pixel wide, so that a character with no advance still gets a surface.
            const int width = std::max(1, int(std::ceil(extents.x_advance + 2 * outline)));
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, lineHeight);
            cairo_t* cr = cairo_create(surface);
            cairo_set_font_face(cr, face);
            cairo_set_font_size(cr, kFontSize * scale);
            // The pen starts one outline width from the left and at the shared baseline, so every
            // glyph raster has the same vertical layout. This is what lets the `.fnt` say
            // yoffset=0.
            cairo_move_to(cr, outline, base);
            cairo_text_path(cr, text);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            // Twice the outline width, because the fill drawn next covers the inner half of the
            // stroke.
            cairo_set_line_width(cr, 2 * outline);
            cairo_set_source_rgb(cr, spec.style.outline[0], spec.style.outline[1], spec.style.outline[2]);
            // `stroke_preserve` keeps the text path so that the same path can be filled
            // afterwards.
            cairo_stroke_preserve(cr);
            // The gradient runs from the top of the tallest glyph (`base - ascent`) down to the
            // baseline for every character, so all glyphs of a font share the same colour at the
            // same height.
            cairo_pattern_t* fill = cairo_pattern_create_linear(0, base - ascent, 0, base);
            cairo_pattern_add_color_stop_rgb(fill, 0, spec.style.top[0], spec.style.top[1], spec.style.top[2]);
            cairo_pattern_add_color_stop_rgb(fill, 1, spec.style.bottom[0], spec.style.bottom[1], spec.style.bottom[2]);
            cairo_set_source(cr, fill);
            cairo_fill(cr);
            cairo_pattern_destroy(fill);
            cairo_destroy(cr);
            glyph.pixels = Raster::fromCairo(surface);
            cairo_surface_destroy(surface);
            glyphs.push_back(std::move(glyph));
        }
        cairo_destroy(measure);
        cairo_surface_destroy(scratch);

        std::vector<MaxRectsPacker::Item> items;
        for (const Glyph& glyph : glyphs)
            items.push_back({glyph.pixels.getWidth() + kPadding, glyph.pixels.getHeight() + kPadding, false});
        int pageWidth = 0;
        int pageHeight = 0;
        std::vector<MaxRectsPacker::Placement> placements;
        // The packer is given 1024 as its size bound and returns the page size and one placement
        // per item.
        if (!MaxRectsPacker::packPage(items, 1024, pageWidth, pageHeight, placements))
        {
            tree.fail(folder + spec.name + ": the glyphs do not fit a page");
            // An empty raster keeps the returned list aligned with `fonts()`.
            pages.emplace_back();
            continue;
        }
        Raster page(pageWidth, pageHeight);
        std::ostringstream fnt;
        fnt << "info face=\"" << spec.name << "\" size=" << int(std::lround(kFontSize * scale))
            << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" << kPadding
            << "," << kPadding << "\n";
        fnt << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageWidth
            << " scaleH=" << pageHeight << " pages=1 packed=0\n";
        fnt << "page id=0 file=\"" << spec.name << ".png\"\n";
        fnt << "chars count=" << glyphs.size() << "\n";
        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            const Glyph& glyph = glyphs[i];
            // `placements[i]` belongs to `glyphs[i]`, because the items were pushed in glyph
            // order.
            page.blit(glyph.pixels, placements[i].x, placements[i].y);
            // The id is the character's byte value. xoffset and yoffset are 0 because each raster
            // already spans the full line with the glyph drawn at `base`.
            fnt << "char id=" << int(glyph.character) << " x=" << placements[i].x << " y=" << placements[i].y
                << " width=" << glyph.pixels.getWidth() << " height=" << glyph.pixels.getHeight()
                << " xoffset=0 yoffset=0 xadvance=" << glyph.advance << " page=0 chnl=15\n";
        }
        tree.writeText(folder + spec.name + ".fnt", fnt.str());
        tree.writePng(folder + spec.name + ".png", page);
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace content
