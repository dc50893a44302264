/*
 * Provides the drawing primitives shared by the art files. It has picture factories that wrap a
 * draw callback, plus path, gradient and stroke helpers. The path helpers (`roundedRect`,
 * `ellipsePath`, `starPath`, `heartPath`) only add sub-paths and leave filling to the caller.
 * `fillVertical` keeps the path after filling, while the other fill and stroke helpers consume it.
 * Each gradient pattern is created, set as the source and destroyed inside one call; the destroy
 * is fine because cairo keeps its own reference while the pattern is the source.
 */
#include "game/content/art/Paint.h"

#include "game/content/art/Pcg32.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace content::art
{

namespace
{

Picture makePicture(const std::string& name, double w, double h, DrawFn draw, bool trimmable)
{
    Picture p;
    p.name = name;
    p.width = w;
    p.height = h;
    p.trimmable = trimmable;
    // Each draw is clipped to the w x h box so the callback cannot paint outside it. It gets round
    // line joins and caps for every stroke. The save/restore stops the clip and these settings
    // from leaking into whatever is drawn next.
    p.draw = [w, h, draw = std::move(draw)](cairo_t* cr)
    {
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        draw(cr, w, h);
        cairo_restore(cr);
    };
    return p;
}

} // namespace

Picture picture(const std::string& name, double w, double h, DrawFn draw)
{
    // The only difference between `picture` and `wholePicture` is the `trimmable` flag: true here,
    // false there.
    return makePicture(name, w, h, std::move(draw), true);
}

Picture wholePicture(const std::string& name, double w, double h, DrawFn draw)
{
    return makePicture(name, w, h, std::move(draw), false);
}

void setColour(cairo_t* cr, Rgb c, double alpha)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, Box b, double radius)
{
    // The radius is clamped between 0 and half the shorter side. A 20 x 10 box with radius 8 gets
    // r = 5, which makes the short ends full semicircles.
    double r = std::max(0.0, std::min(radius, std::min(b.w, b.h) / 2));
    // A new sub-path stops the first arc from being joined by a line to an earlier current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.x + b.w - r, b.y + r, r, -kPi / 2, 0);
    cairo_arc(cr, b.x + b.w - r, b.y + b.h - r, r, 0, kPi / 2);
    cairo_arc(cr, b.x + r, b.y + b.h - r, r, kPi / 2, kPi);
    cairo_arc(cr, b.x + r, b.y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double x, double y, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // A unit circle under a non-uniform scale gives the ellipse. The restore resets the matrix,
    // but the already-added points keep the ellipse shape.
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

void fillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha)
{
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(gradient, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, gradient);
    // The path is preserved so callers such as `finish` in Icons.cpp can stroke the same outline
    // afterwards.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gradient);
}

void glow(cairo_t* cr, double x, double y, double r, Rgb c, double alpha)
{
    // With an inner radius of 0, the colour fades steadily from the centre out to `r`.
    softDisc(cr, x, y, 0, r, c, alpha);
}

void softDisc(cairo_t* cr, double x, double y, double r, double soft, Rgb c, double alpha)
{
    // The disc is solid out to `r` and fades to transparent at r + soft. For r = 10 and soft = 5,
    // the middle stop is at 10/15 ≈ 0.67.
    double outer = r + soft;
    // Returning here avoids a zero-radius pattern and a division by zero in r / outer.
    if (outer <= 0)
    {
        return;
    }
    cairo_pattern_t* gradient = cairo_pattern_create_radial(x, y, 0, x, y, outer);
    cairo_pattern_add_color_stop_rgba(gradient, 0, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(gradient, r / outer, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(gradient, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, gradient);
    cairo_arc(cr, x, y, outer, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

void bubble(cairo_t* cr, double x, double y, double r, double alpha)
{
    // The inner circle of the gradient is offset toward the upper left. The centre stays nearly
    // clear and the rim is the most opaque part (55% of `alpha`).
    cairo_pattern_t* body = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, r * 0.1, x, y, r);
    cairo_pattern_add_color_stop_rgba(body, 0, 1, 1, 1, 0.10 * alpha);
    cairo_pattern_add_color_stop_rgba(body, 0.75, 0.85, 0.95, 1, 0.18 * alpha);
    cairo_pattern_add_color_stop_rgba(body, 1, 1, 1, 1, 0.55 * alpha);
    cairo_set_source(cr, body);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8 * alpha);
    cairo_set_line_width(cr, std::max(0.6, r * 0.12));
    // The highlight arc runs from 1.1pi to 1.45pi, at 62% of the radius, in the upper-left part of
    // the bubble.
    cairo_arc(cr, x, y, r * 0.62, 1.1 * kPi, 1.45 * kPi);
    cairo_stroke(cr);
}

void sparkle(cairo_t* cr, double x, double y, double r, Rgb c, double alpha)
{
    // The glow is drawn first, at half alpha, so the star sits on top of it.
    glow(cr, x, y, r * 0.8, c, 0.5 * alpha);
    cairo_move_to(cr, x, y - r);
    // Each curve's control points sit 0.12r from the centre, which pulls the sides inward into
    // thin points.
    cairo_curve_to(cr, x + r * 0.12, y - r * 0.12, x + r * 0.12, y - r * 0.12, x + r, y);
    cairo_curve_to(cr, x + r * 0.12, y + r * 0.12, x + r * 0.12, y + r * 0.12, x, y + r);
    cairo_curve_to(cr, x - r * 0.12, y + r * 0.12, x - r * 0.12, y + r * 0.12, x - r, y);
    cairo_curve_to(cr, x - r * 0.12, y - r * 0.12, x - r * 0.12, y - r * 0.12, x, y - r);
    cairo_close_path(cr);
    setColour(cr, lighter(c, 0.6), alpha);
    cairo_fill(cr);
}

void starPath(cairo_t* cr, double x, double y, double outer, double inner, int points, double rotation)
{
    cairo_new_sub_path(cr);
    // The path has 2 x points vertices, alternating between the outer and inner radius, spaced
    // pi/points apart and starting straight up. Five points give ten vertices 36° apart.
    for (int i = 0; i < points * 2; ++i)
    {
        double radius = (i % 2 == 0) ? outer : inner;
        double angle = rotation - kPi / 2 + i * kPi / points;
        double px = x + radius * std::cos(angle);
        double py = y + radius * std::sin(angle);
        if (i == 0)
        {
            cairo_move_to(cr, px, py);
        }
        else
        {
            cairo_line_to(cr, px, py);
        }
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double x, double y, double size)
{
    double s = size / 2;
    cairo_new_sub_path(cr);
    // The tip is at 0.45 x size below `y`, and the dip between the lobes is at 0.2 x size above
    // it.
    cairo_move_to(cr, x, y + s * 0.9);
    cairo_curve_to(cr, x - s * 1.1, y + s * 0.1, x - s * 1.0, y - s * 0.95, x, y - s * 0.4);
    cairo_curve_to(cr, x + s * 1.0, y - s * 0.95, x + s * 1.1, y + s * 0.1, x, y + s * 0.9);
    cairo_close_path(cr);
}

void verticalBackground(cairo_t* cr, double w, double h, Rgb top, Rgb middle, Rgb bottom)
{
    // Three opaque stops fill the whole w x h area, with `middle` at half height.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 0.5, middle.r, middle.g, middle.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, gradient);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

void waterRays(cairo_t* cr, double w, double h, double alpha, uint64_t seed)
{
    // A fixed seed gives the same six rays every time.
    Pcg32 random(seed);
    for (int i = 0; i < 6; ++i)
    {
        // Starting positions begin at -0.1w, so a ray can enter from beyond the left edge.
        double x = random.range(-0.1, 1.0) * w;
        double spread = random.range(0.05, 0.16) * w;
        double lean = random.range(0.1, 0.35) * w;
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, h * 0.85);
        cairo_pattern_add_color_stop_rgba(gradient, 0, 1, 1, 1, alpha * random.range(0.5, 1.0));
        cairo_pattern_add_color_stop_rgba(gradient, 1, 1, 1, 1, 0);
        // Each ray is a narrow top edge widening and leaning right toward 85% of the height, where
        // its gradient reaches full transparency.
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + spread * 0.5, 0);
        cairo_line_to(cr, x + lean + spread * 1.5, h * 0.85);
        cairo_line_to(cr, x + lean - spread, h * 0.85);
        cairo_close_path(cr);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
    }
}

void strokeWith(cairo_t* cr, Rgb c, double width, double alpha)
{
    // The stroke consumes the current path.
    setColour(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

} // namespace content::art
