#pragma once

#include "game/content/Picture.h"
#include "game/content/art/Palette.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

namespace content::art
{

constexpr double kPi = 3.14159265358979323846;

/// A rectangle in points, origin at the top left.
struct Box
{
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
    /// The box shrunk by `d` on every side.
    Box inset(double d) const { return Box{x + d, y + d, w - 2 * d, h - 2 * d}; }
};

/// Drawing code of one picture: the context is scaled to points, the picture's size is `w` x `h`.
using DrawFn = std::function<void(cairo_t* cr, double w, double h)>;

/// A picture whose drawing is clipped to its own bounds.
Picture picture(const std::string& name, double w, double h, DrawFn draw);
/// A tile or a bar fill: kept whole by the packer (never trimmed or rotated).
Picture wholePicture(const std::string& name, double w, double h, DrawFn draw);

void setColour(cairo_t* cr, Rgb c, double alpha = 1);

/// Adds a rounded rectangle to the path (radius clamped to half the shorter side).
void roundedRect(cairo_t* cr, Box b, double radius);

/// Adds an ellipse centred on (x, y) to the path.
void ellipsePath(cairo_t* cr, double x, double y, double rx, double ry);

/// Fills the current path with a vertical gradient from `top` at y0 to `bottom` at y1 (path kept).
void fillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1);

/// A radial glow: `c` at `alpha` in the middle fading to nothing at `r`.
void glow(cairo_t* cr, double x, double y, double r, Rgb c, double alpha);

/// A soft-edged disc: solid to `r`, fading out over `soft` beyond it.
void softDisc(cairo_t* cr, double x, double y, double r, double soft, Rgb c, double alpha);

/// A glassy bubble with a rim and a highlight.
void bubble(cairo_t* cr, double x, double y, double r, double alpha = 1);

/// A four-pointed sparkle.
void sparkle(cairo_t* cr, double x, double y, double r, Rgb c, double alpha = 1);

/// Adds a star with `points` points to the path.
void starPath(cairo_t* cr, double x, double y, double outer, double inner, int points, double rotation = 0);

/// Adds a heart centred at (x, y), `size` wide, to the path.
void heartPath(cairo_t* cr, double x, double y, double size);

/// Fills the whole w x h area with a vertical gradient of three stops.
void verticalBackground(cairo_t* cr, double w, double h, Rgb top, Rgb middle, Rgb bottom);

/// Light shafts fanning down from the top edge.
void waterRays(cairo_t* cr, double w, double h, double alpha, uint64_t seed);

/// A rounded stroke of `width` in `c` along the current path (path cleared).
void strokeWith(cairo_t* cr, Rgb c, double width, double alpha = 1);

} // namespace content::art
