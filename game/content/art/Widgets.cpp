/*
 * Draws the UI building blocks with cairo: centred text that shrinks to fit a width, rounded
 * glossy panels, and buttons and a ribbon built from them. drawText and panel are the two
 * primitives. pillButton, roundButton and ribbon fill in a TextStyle or PanelStyle and call them.
 * drawText wraps its work in cairo_save/cairo_restore, so its font and line settings do not leak
 * to the caller. panel does not, and leaves the context's source and line width changed.
 */
#include "game/content/art/Widgets.h"

#include <algorithm>
#include <cmath>

namespace content::art
{

namespace
{

// Turns hinting off so outlines and metrics follow the requested size instead of snapping to the
// pixel grid. The options object is handed to the context and then destroyed at once.
void useFace(cairo_t* cr, FontWeight weight, double size)
{
    cairo_set_font_face(cr, TextFace::get(weight).cairoFace());
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

} // namespace

// Sets only size, outline, outline width and fill; weight, gradient, alpha and maxWidth keep
// TextStyle's defaults.
TextStyle outlined(double size, Rgb outline, double outlineWidth, Rgb fill)
{
    TextStyle style;
    style.size = size;
    style.outline = outline;
    style.outlineWidth = outlineWidth;
    style.fill = fill;
    return style;
}

void drawText(cairo_t* cr, const std::string& text, double cx, double cy, const TextStyle& style)
{
    // Empty text returns before the glyph check, so it never throws.
    if (text.empty())
    {
        return;
    }
    // The glyph check runs before cairo_save, so a throw leaves no unmatched save on the context.
    TextFace::get(style.weight).requireGlyphs(text);
    cairo_save(cr);
    useFace(cr, style.weight, style.size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    double size = style.size;
    // The outline reaches outside the ink, so its width comes off the space the glyphs may use.
    double room = style.maxWidth - style.outlineWidth;
    // The shrink needs a positive maxWidth and a positive advance, so the division is defined.
    // Example: maxWidth 100 and outline 4 give room 96; an advance of 120 at size 20 becomes size
    // 16.
    if (style.maxWidth > 0 && extents.x_advance > room && extents.x_advance > 0)
    {
        size = style.size * room / extents.x_advance;
        cairo_set_font_size(cr, size);
        // Measures again, because the centring below must use the extents at the new size.
        cairo_text_extents(cr, text.c_str(), &extents);
    }
    // Centres the ink box, not the advance. x_bearing + width/2 is the ink's middle measured from
    // the pen origin.
    double x = cx - (extents.x_bearing + extents.width / 2);
    double y = cy - (extents.y_bearing + extents.height / 2);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (style.outlineWidth > 0)
    {
        setColour(cr, style.outline, style.alpha);
        // Scales the outline by the same factor as the text. In the example above, 4 × 16/20 gives
        // 3.2.
        cairo_set_line_width(cr, style.outlineWidth * size / style.size);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The path is kept for the fill, which is painted afterwards and covers the inner half of
        // the stroke.
        cairo_stroke_preserve(cr);
    }
    if (style.gradient)
    {
        // The gradient spans the ink's own top and bottom, not the font's full height.
        double top = y + extents.y_bearing;
        fillVertical(cr, top, top + extents.height, style.fill, style.fillBottom, style.alpha);
    }
    else
    {
        setColour(cr, style.fill, style.alpha);
        cairo_fill_preserve(cr);
    }
    // Clears the path kept by the fill, so it cannot join the caller's next path.
    cairo_new_path(cr);
    cairo_restore(cr);
}

// The rim is not a parameter and stays at PanelStyle's default.
PanelStyle panelStyle(Rgb base, double radius, double field, Rgb fieldColour, double alpha)
{
    PanelStyle s;
    s.base = base;
    s.radius = radius;
    s.field = field;
    s.fieldColour = fieldColour;
    s.alpha = alpha;
    return s;
}

void panel(cairo_t* cr, Box b, const PanelStyle& style)
{
    // Insets by half the rim, so the stroke's outer edge stays inside b.
    Box body = b.inset(style.rim / 2);
    roundedRect(cr, body, style.radius);
    fillVertical(cr, body.y, body.y + body.h, lighter(style.base, 0.35), style.base, style.alpha);
    setColour(cr, darker(style.base, 0.3), style.alpha);
    cairo_set_line_width(cr, style.rim);
    cairo_stroke(cr);

    // The shine sits inside the rim and covers the top 42% of the body. It is capped so it never
    // runs past the lower rim.
    Box shine{body.x + style.rim + 1, body.y + style.rim + 0.5, body.w - 2 * style.rim - 2,
              std::min(body.h * 0.42, body.h - 2 * style.rim)};
    // Clamped at 0, so a rim wider than the radius cannot give a negative corner radius.
    roundedRect(cr, shine, std::max(0.0, style.radius - style.rim - 1));
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, shine.y, 0, shine.y + shine.h);
    cairo_pattern_add_color_stop_rgba(gradient, 0, 1, 1, 1, 0.55 * style.alpha);
    cairo_pattern_add_color_stop_rgba(gradient, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);

    if (style.field >= 6)
    {
        // A string of small pearls along the top of the frame band.
        int count = static_cast<int>((b.w - 2 * style.radius) / 14);
        for (int i = 0; i < count; ++i)
        {
            // Each pearl sits at the middle of its own 1/count slot along that edge.
            double x = b.x + style.radius + (b.w - 2 * style.radius) * (i + 0.5) / count;
            softDisc(cr, x, b.y + style.field / 2 + 0.5, style.field * 0.16, 0.6, palette::white, 0.75 * style.alpha);
        }
    }
    // The field is drawn last, so it covers the shine where the two overlap.
    if (style.field > 0)
    {
        Box field = b.inset(style.field);
        roundedRect(cr, field, std::max(2.0, style.radius - style.field / 2));
        fillVertical(cr, field.y, field.y + field.h, style.fieldColour, mix(style.fieldColour, style.base, 0.12),
                     style.alpha);
        setColour(cr, mix(style.fieldColour, style.base, 0.5), style.alpha);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

void pillButton(cairo_t* cr, Box b, Rgb base, const std::string& text, double textSize)
{
    PanelStyle style;
    style.base = base;
    // A radius of half the height makes both ends semicircles.
    style.radius = b.h / 2;
    style.rim = std::max(1.5, b.h * 0.06);
    panel(cr, b, style);
    double size = textSize > 0 ? textSize : b.h * 0.5;
    TextStyle words = outlined(size, darker(base, 0.45), std::max(2.0, size * 0.22));
    // Leaves 0.35 × height at each end for the curves. Example: a 120×40 pill gives text size 20,
    // outline 4.4 and maxWidth 92.
    words.maxWidth = b.w - b.h * 0.7;
    drawText(cr, text, b.cx(), b.cy() + b.h * 0.02, words);
}

void roundButton(cairo_t* cr, double x, double y, double r, Rgb base)
{
    PanelStyle style;
    style.base = base;
    style.radius = r;
    style.rim = std::max(1.5, r * 0.1);
    // A 2r square with corner radius r is drawn as a circle.
    panel(cr, Box{x - r, y - r, 2 * r, 2 * r}, style);
}

void ribbon(cairo_t* cr, Box b, Rgb base, const std::string& text, double textSize)
{
    // The tails are drawn first, so the band painted later hides their inner ends.
    double tail = b.h * 0.55;
    double bandTop = b.y + b.h * 0.05;
    double bandBottom = b.y + b.h * 0.8;
    // Folded tails sit lower and darker behind the band.
    for (int side = 0; side < 2; ++side)
    {
        double outer = side == 0 ? b.x : b.x + b.w;
        // The inner end lies 1.3 tails in, while the band starts 0.8 tails in, so half a tail's
        // length is hidden under the band.
        double inner = side == 0 ? b.x + tail * 1.3 : b.x + b.w - tail * 1.3;
        // The notch point cuts the swallowtail at mid-height of the tail.
        double notch = side == 0 ? b.x + tail * 0.45 : b.x + b.w - tail * 0.45;
        cairo_move_to(cr, inner, bandTop + b.h * 0.2);
        cairo_line_to(cr, outer, bandTop + b.h * 0.2);
        cairo_line_to(cr, notch, (bandTop + b.h * 0.2 + b.y + b.h) / 2);
        cairo_line_to(cr, outer, b.y + b.h);
        cairo_line_to(cr, inner, b.y + b.h);
        cairo_close_path(cr);
        fillVertical(cr, bandTop, b.y + b.h, darker(base, 0.15), darker(base, 0.35));
        setColour(cr, darker(base, 0.5));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    Box band{b.x + tail * 0.8, bandTop, b.w - tail * 1.6, bandBottom - bandTop};
    PanelStyle style;
    style.base = base;
    style.radius = 3;
    style.rim = 1.5;
    panel(cr, band, style);
    double size = textSize > 0 ? textSize : band.h * 0.62;
    TextStyle words = outlined(size, darker(base, 0.5), std::max(2.0, size * 0.2));
    // Leaves 4 points of margin on each side of the band.
    words.maxWidth = band.w - 8;
    drawText(cr, text, band.cx(), band.cy(), words);
}

Rgb pressed(Rgb c)
{
    return darker(c, 0.2);
}

} // namespace content::art
