/*
 * Lays out an overview picture in row-flow order as items are added, then renders it and reports
 * where each frame cell lies. Each `add` call passes its item to `place`, which advances a cursor,
 * wraps to a new row when the item would pass the sheet width, and tracks the tallest item of the
 * current row. Titles always take a row of their own. `render` paints the background, titles,
 * frame borders, scaled thumbnails and labels with cairo. It then blits each cell's pixels onto
 * the result, so cells stay exact copies. `index` lists the cell boxes, so it and `render` reflect
 * only the items added before they are called.
 */
#include "game/content/ContactSheet.h"

#include "game/content/PlistText.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

constexpr int kPageWidth = 1024;
constexpr int kMargin = 6;
constexpr int kLabelHeight = 12;
constexpr int kTitleHeight = 22;
constexpr int kThumbnailBox = 96;

} // namespace

// The width starts at one scaled page width and can only grow, in `place`.
ContactSheet::ContactSheet(int scale, cairo_font_face_t* labelFace)
    : m_scale(scale), m_labelFace(labelFace), m_width(kPageWidth * scale), m_cursorX(kMargin * scale),
      m_cursorY(kMargin * scale)
{
}

// Measures at the same 9-point scaled size that `render` uses for labels; the result is the text's
// advance, rounded up.
int ContactSheet::labelWidth(const std::string& text) const
{
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    cairo_set_font_face(cr, m_labelFace);
    cairo_set_font_size(cr, 9.0 * m_scale);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return int(std::ceil(extents.x_advance));
}

void ContactSheet::place(Item item, int width, int height)
{
    const int margin = kMargin * m_scale;
    // A cell or thumbnail takes the wider of its picture and its label, so that a long name does
    // not run into the next item.
    const int footprint = item.kind == Item::Kind::Title ? width : std::max(width, labelWidth(item.name));
    const int labelHeight = item.kind == Item::Kind::Title ? 0 : kLabelHeight * m_scale;
    // For example, with width 1024 and margin 6, an item of footprint 200 at cursor 830 wraps,
    // because 830 + 200 + 6 > 1024. A title wraps every time; for the first item `m_rowHeight` is
    // 0, so the cursor does not move down.
    if (item.kind == Item::Kind::Title || m_cursorX + footprint + margin > m_width)
    {
        m_cursorX = margin;
        m_cursorY += m_rowHeight;
        m_rowHeight = 0;
    }
    // An item wider than the page widens the whole sheet, but rows already placed are not laid out
    // again.
    m_width = std::max(m_width, width + 2 * margin);
    item.box = {m_cursorX, m_cursorY, width, height};
    m_cursorX += footprint + margin;
    // A row's height includes the label area under its pictures and one margin.
    m_rowHeight = std::max(m_rowHeight, height + labelHeight + margin);
    m_items.push_back(std::move(item));
    if (m_items.back().kind == Item::Kind::Title)
        m_cursorX = m_width; // the next item starts a row
}

void ContactSheet::addSection(const std::string& title)
{
    Item item;
    item.kind = Item::Kind::Title;
    item.name = title;
    // A title spans the current width minus both margins.
    place(std::move(item), m_width - 2 * kMargin * m_scale, kTitleHeight * m_scale);
}

void ContactSheet::addCell(const std::string& name, const Raster& pixels)
{
    Item item;
    item.name = name;
    item.pixels = pixels;
    place(std::move(item), pixels.getWidth(), pixels.getHeight());
}

void ContactSheet::addThumbnail(const std::string& name, const Raster& pixels)
{
    const double box = kThumbnailBox * m_scale;
    // The scale factor is the smaller of the two box-to-size ratios, capped at 1. For example,
    // 400×200 at scale 1 gives min(1, 96/400, 96/200) = 0.24, so the thumbnail is 96×48. The
    // `max(1, …)` guards keep an empty raster from dividing by zero.
    const double fit =
        std::min(1.0, std::min(box / std::max(1, pixels.getWidth()), box / std::max(1, pixels.getHeight())));
    Item item;
    item.kind = Item::Kind::Thumbnail;
    item.name = name;
    item.pixels = pixels;
    place(std::move(item), std::max(1, int(std::lround(pixels.getWidth() * fit))),
          std::max(1, int(std::lround(pixels.getHeight() * fit))));
}

Raster ContactSheet::render() const
{
    // The height runs to the bottom of the last row plus one margin.
    const int height = m_cursorY + m_rowHeight + kMargin * m_scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.95);
    cairo_paint(cr);
    cairo_set_font_face(cr, m_labelFace);
    cairo_font_options_t* options = cairo_font_options_create();
    // Hinting is turned off for both glyph shapes and metrics in the text drawn here.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    for (const Item& item : m_items)
    {
        const PixelRect& b = item.box;
        if (item.kind == Item::Kind::Title)
        {
            cairo_set_source_rgb(cr, 0.2, 0.25, 0.34);
            cairo_set_font_size(cr, 16.0 * m_scale);
            cairo_move_to(cr, b.x, b.y + 16.0 * m_scale);
            cairo_show_text(cr, item.name.c_str());
            continue;
        }
        // A dark frame marks the cell; its pixels, transparent parts included, are copied in afterwards.
        cairo_save(cr);
        // The rectangle reaches one pixel beyond the box on each side. For cells, the blit later
        // replaces everything inside the box, so only the one-pixel border stays. Thumbnails are
        // painted with alpha, so the grey shows through their transparent parts.
        cairo_rectangle(cr, b.x - 1, b.y - 1, b.width + 2, b.height + 2);
        cairo_set_source_rgb(cr, 0.6, 0.62, 0.68);
        cairo_fill(cr);
        cairo_restore(cr);
        if (item.kind == Item::Kind::Thumbnail)
        {
            cairo_surface_t* picture = item.pixels.toCairo();
            cairo_save(cr);
            cairo_translate(cr, b.x, b.y);
            // The scale maps the raster's own size onto the box size computed by `place`.
            cairo_scale(cr, double(b.width) / item.pixels.getWidth(), double(b.height) / item.pixels.getHeight());
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(picture);
        }
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
        cairo_set_font_size(cr, 9.0 * m_scale);
        // The label baseline sits 10 scaled pixels under the box, inside the 12-pixel label band
        // that `place` reserved.
        cairo_move_to(cr, b.x, b.y + b.height + 10.0 * m_scale);
        cairo_show_text(cr, item.name.c_str());
    }
    cairo_destroy(cr);
    Raster sheet = Raster::fromCairo(surface);
    cairo_surface_destroy(surface);
    // This runs after all cairo drawing and after conversion to a `Raster`, so no border or label
    // lands inside a cell.
    for (const Item& item : m_items)
    {
        if (item.kind == Item::Kind::Cell)
            sheet.blit(item.pixels, item.box.x, item.box.y);
    }
    return sheet;
}

engine::ValueMap ContactSheet::index() const
{
    engine::ValueMap cells;
    for (const Item& item : m_items)
    {
        if (item.kind == Item::Kind::Cell)
            cells[item.name] = PlistText::rect(item.box.x, item.box.y, item.box.width, item.box.height);
    }
    engine::ValueMap root;
    root["cells"] = std::move(cells);
    root["scale"] = m_scale;
    return root;
}

} // namespace content
