/*
 * Draws a fixed set of small vector symbols with cairo, each built around the origin in fractions
 * of a side length `s`. `drawIcon` saves the context, moves the origin to (x, y), clears any
 * pending path, hands off to one shape routine chosen by the `Icon` value, and restores the
 * context, so the caller's transform and source are left as they were. Most shape routines add a
 * path and then call `finish`, which fills it with a gradient and outlines it. Details such as
 * holes, handles, lines or highlights are painted after `finish` so they sit on top of the body.
 */
#include "game/content/art/Icons.h"

#include "game/content/art/Paint.h"

#include <algorithm>
#include <cmath>

namespace content::art
{

namespace
{

// Fills the current path with a top-to-bottom gradient across the icon's square (-s/2 to s/2),
// going from a 30% lighter shade down to `c`, then strokes the same path 45% darker. This works
// because `fillVertical` preserves the path; the stroke then consumes it. The line width never
// drops below 0.8: for s = 10 the width 0.6 becomes 0.8, and for s = 40 it is 2.4.
void finish(cairo_t* cr, Rgb c, double s)
{
    fillVertical(cr, -s / 2, s / 2, lighter(c, 0.3), c);
    setColour(cr, darker(c, 0.45));
    cairo_set_line_width(cr, std::max(0.8, s * 0.06));
    cairo_stroke(cr);
}

void arrow(cairo_t* cr, double s, double angle)
{
    cairo_save(cr);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, s * 0.4, 0);
    cairo_line_to(cr, -s * 0.05, -s * 0.38);
    cairo_line_to(cr, -s * 0.05, -s * 0.16);
    cairo_line_to(cr, -s * 0.4, -s * 0.16);
    cairo_line_to(cr, -s * 0.4, s * 0.16);
    cairo_line_to(cr, -s * 0.05, s * 0.16);
    cairo_line_to(cr, -s * 0.05, s * 0.38);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// The body narrows to a neck at the top and widens to a base 0.76s across. The translucent white
// trapezoid is drawn after `finish`, so it lies over the lower part of the body.
void flaskIcon(cairo_t* cr, double s, Rgb c)
{
    cairo_move_to(cr, -s * 0.1, -s * 0.42);
    cairo_line_to(cr, s * 0.1, -s * 0.42);
    cairo_line_to(cr, s * 0.1, -s * 0.12);
    cairo_line_to(cr, s * 0.38, s * 0.38);
    cairo_line_to(cr, -s * 0.38, s * 0.38);
    cairo_line_to(cr, -s * 0.1, -s * 0.12);
    cairo_close_path(cr);
    finish(cr, c, s);
    cairo_move_to(cr, -s * 0.24, s * 0.14);
    cairo_line_to(cr, s * 0.24, s * 0.14);
    cairo_line_to(cr, s * 0.34, s * 0.34);
    cairo_line_to(cr, -s * 0.34, s * 0.34);
    cairo_close_path(cr);
    setColour(cr, palette::white, 0.7);
    cairo_fill(cr);
}

// Both pages go into one path before `finish`, so they are filled and outlined in a single pass.
void bookIcon(cairo_t* cr, double s, Rgb c)
{
    // An open book: two pages meeting at the spine.
    for (int side = -1; side <= 1; side += 2)
    {
        cairo_move_to(cr, 0, -s * 0.28);
        cairo_curve_to(cr, side * s * 0.14, -s * 0.38, side * s * 0.32, -s * 0.38, side * s * 0.44, -s * 0.3);
        cairo_line_to(cr, side * s * 0.44, s * 0.34);
        cairo_curve_to(cr, side * s * 0.32, s * 0.26, side * s * 0.14, s * 0.26, 0, s * 0.36);
        cairo_close_path(cr);
    }
    finish(cr, c, s);
    // Three short lines on each page rise slightly toward the outer edge. All six are stroked
    // together by the final `strokeWith`.
    for (int side = -1; side <= 1; side += 2)
    {
        for (int line = 0; line < 3; ++line)
        {
            double lineY = -s * 0.16 + line * s * 0.14;
            cairo_move_to(cr, side * s * 0.1, lineY);
            cairo_line_to(cr, side * s * 0.34, lineY - s * 0.02);
        }
    }
    strokeWith(cr, darker(c, 0.35), std::max(0.6, s * 0.04));
}

// The body is finished first. The upper half-circle handle (angles pi to 2pi, which is above the
// centre in cairo's y-down space) is then stroked from the body's top edge.
void bagIcon(cairo_t* cr, double s, Rgb c)
{
    roundedRect(cr, Box{-s * 0.36, -s * 0.16, s * 0.72, s * 0.56}, s * 0.08);
    finish(cr, c, s);
    cairo_arc(cr, 0, -s * 0.16, s * 0.18, kPi, 2 * kPi);
    setColour(cr, darker(c, 0.45));
    cairo_set_line_width(cr, s * 0.08);
    cairo_stroke(cr);
}

void gearIcon(cairo_t* cr, double s, Rgb c)
{
    // An 8-point star whose inner radius is close to its outer radius reads as blunt teeth. The
    // white disc is painted over its centre.
    starPath(cr, 0, 0, s * 0.44, s * 0.32, 8);
    finish(cr, c, s);
    cairo_arc(cr, 0, 0, s * 0.13, 0, 2 * kPi);
    setColour(cr, palette::white);
    cairo_fill(cr);
}

void speakerIcon(cairo_t* cr, double s, Rgb c)
{
    cairo_move_to(cr, -s * 0.38, -s * 0.14);
    cairo_line_to(cr, -s * 0.18, -s * 0.14);
    cairo_line_to(cr, s * 0.06, -s * 0.36);
    cairo_line_to(cr, s * 0.06, s * 0.36);
    cairo_line_to(cr, -s * 0.18, s * 0.14);
    cairo_line_to(cr, -s * 0.38, s * 0.14);
    cairo_close_path(cr);
    // Each arc is stroked on its own. After a stroke there is no current point, so `cairo_arc`
    // does not join the two arcs with a straight line. Both arcs span ±0.9 rad about the cone's
    // front edge.
    finish(cr, c, s);
    setColour(cr, darker(c, 0.2));
    cairo_set_line_width(cr, s * 0.07);
    cairo_arc(cr, s * 0.06, 0, s * 0.18, -0.9, 0.9);
    cairo_stroke(cr);
    cairo_arc(cr, s * 0.06, 0, s * 0.32, -0.9, 0.9);
    cairo_stroke(cr);
}

void lockIcon(cairo_t* cr, double s, Rgb c)
{
    // The shackle is stroked before the body, so the body covers its lower ends.
    cairo_arc(cr, 0, -s * 0.1, s * 0.2, kPi, 2 * kPi);
    setColour(cr, darker(c, 0.3));
    cairo_set_line_width(cr, s * 0.1);
    cairo_stroke(cr);
    roundedRect(cr, Box{-s * 0.32, -s * 0.1, s * 0.64, s * 0.5}, s * 0.08);
    finish(cr, c, s);
    cairo_arc(cr, 0, s * 0.12, s * 0.06, 0, 2 * kPi);
    setColour(cr, darker(c, 0.6));
    cairo_fill(cr);
}

void playIcon(cairo_t* cr, double s, Rgb c)
{
    cairo_move_to(cr, -s * 0.26, -s * 0.36);
    cairo_line_to(cr, s * 0.38, 0);
    cairo_line_to(cr, -s * 0.26, s * 0.36);
    cairo_close_path(cr);
    finish(cr, c, s);
}

void zoomIcon(cairo_t* cr, double s, Rgb c)
{
    // The handle is stroked before the lens, so the lens disc hides its inner end. The 85% white
    // inner disc leaves a ring of the fill colour.
    cairo_move_to(cr, s * 0.12, s * 0.12);
    cairo_line_to(cr, s * 0.38, s * 0.38);
    setColour(cr, darker(c, 0.3));
    cairo_set_line_width(cr, s * 0.14);
    cairo_stroke(cr);
    cairo_arc(cr, -s * 0.06, -s * 0.06, s * 0.26, 0, 2 * kPi);
    finish(cr, c, s);
    cairo_arc(cr, -s * 0.06, -s * 0.06, s * 0.16, 0, 2 * kPi);
    setColour(cr, palette::white, 0.85);
    cairo_fill(cr);
}

void giftIcon(cairo_t* cr, double s, Rgb c)
{
    roundedRect(cr, Box{-s * 0.36, -s * 0.12, s * 0.72, s * 0.52}, s * 0.05);
    finish(cr, c, s);
    // The lid is 0.84s wide against the box's 0.72s and is drawn 10% lighter. The yellow strip is
    // painted after both, so it crosses box and lid alike.
    roundedRect(cr, Box{-s * 0.42, -s * 0.26, s * 0.84, s * 0.16}, s * 0.04);
    finish(cr, lighter(c, 0.1), s);
    cairo_rectangle(cr, -s * 0.06, -s * 0.26, s * 0.12, s * 0.66);
    setColour(cr, palette::yellow);
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2)
    {
        // Each bow is a circle squashed by scaling. The restore comes before the fill so the
        // outline width is not scaled. `fill_preserve` keeps the path for the amber outline.
        cairo_save(cr);
        cairo_translate(cr, side * s * 0.13, -s * 0.34);
        cairo_scale(cr, 1.4, 0.8);
        cairo_arc(cr, 0, 0, s * 0.09, 0, 2 * kPi);
        cairo_restore(cr);
        setColour(cr, palette::yellow);
        cairo_fill_preserve(cr);
        strokeWith(cr, palette::amber, s * 0.04);
    }
}

void clipboardIcon(cairo_t* cr, double s, Rgb c)
{
    roundedRect(cr, Box{-s * 0.32, -s * 0.38, s * 0.64, s * 0.78}, s * 0.06);
    finish(cr, c, s);
    roundedRect(cr, Box{-s * 0.22, -s * 0.26, s * 0.44, s * 0.58}, s * 0.03);
    setColour(cr, palette::white);
    cairo_fill(cr);
    cairo_move_to(cr, -s * 0.12, s * 0.02);
    cairo_line_to(cr, -s * 0.02, s * 0.14);
    cairo_line_to(cr, s * 0.14, -s * 0.1);
    strokeWith(cr, palette::pink, s * 0.08);
}

void clapperIcon(cairo_t* cr, double s, Rgb c)
{
    roundedRect(cr, Box{-s * 0.4, -s * 0.16, s * 0.8, s * 0.54}, s * 0.06);
    finish(cr, c, s);
    cairo_move_to(cr, -s * 0.1, -s * 0.02);
    cairo_line_to(cr, s * 0.16, s * 0.11);
    cairo_line_to(cr, -s * 0.1, s * 0.24);
    cairo_close_path(cr);
    setColour(cr, palette::white);
    cairo_fill(cr);
    // The tilted bar is always finished in slate, whatever `c` is. It is added after the
    // restore-free fill of the play mark, so it overlaps the body's top edge.
    cairo_save(cr);
    cairo_rotate(cr, -0.25);
    cairo_rectangle(cr, -s * 0.42, -s * 0.36, s * 0.8, s * 0.14);
    cairo_restore(cr);
    finish(cr, palette::slate, s);
}

void shareIcon(cairo_t* cr, double s, Rgb c)
{
    // Only i = 1 and i = 2 draw a line, from the left node to the upper and lower right nodes. The
    // three discs are finished afterwards so they cover the line ends.
    for (int i = 0; i < 3; ++i)
    {
        double px = i == 0 ? -s * 0.26 : s * 0.22;
        double py = i == 0 ? 0 : (i == 1 ? -s * 0.26 : s * 0.26);
        if (i > 0)
        {
            cairo_move_to(cr, -s * 0.26, 0);
            cairo_line_to(cr, px, py);
            strokeWith(cr, darker(c, 0.2), s * 0.07);
        }
    }
    cairo_arc(cr, -s * 0.26, 0, s * 0.13, 0, 2 * kPi);
    finish(cr, c, s);
    cairo_arc(cr, s * 0.22, -s * 0.26, s * 0.13, 0, 2 * kPi);
    finish(cr, c, s);
    cairo_arc(cr, s * 0.22, s * 0.26, s * 0.13, 0, 2 * kPi);
    finish(cr, c, s);
}

// Always gold, so `drawIcon` passes no colour. A lighter ring and a small amber five-point star
// are drawn over the disc.
void coinIcon(cairo_t* cr, double s)
{
    cairo_arc(cr, 0, 0, s * 0.42, 0, 2 * kPi);
    finish(cr, palette::gold, s);
    cairo_arc(cr, 0, 0, s * 0.28, 0, 2 * kPi);
    strokeWith(cr, lighter(palette::gold, 0.5), s * 0.06);
    starPath(cr, 0, 0, s * 0.16, s * 0.07, 5);
    setColour(cr, darker(palette::amber, 0.2));
    cairo_fill(cr);
}

// These open strokes get their outline by stroking twice: first a wide darker pass (0.24s), then a
// narrower pass in `c` (0.14s) on top.
void crossIcon(cairo_t* cr, double s, Rgb c)
{
    cairo_move_to(cr, -s * 0.26, -s * 0.26);
    cairo_line_to(cr, s * 0.26, s * 0.26);
    cairo_move_to(cr, s * 0.26, -s * 0.26);
    cairo_line_to(cr, -s * 0.26, s * 0.26);
    strokeWith(cr, darker(c, 0.45), s * 0.24);
    cairo_move_to(cr, -s * 0.26, -s * 0.26);
    cairo_line_to(cr, s * 0.26, s * 0.26);
    cairo_move_to(cr, s * 0.26, -s * 0.26);
    cairo_line_to(cr, -s * 0.26, s * 0.26);
    strokeWith(cr, c, s * 0.14);
}

void checkIcon(cairo_t* cr, double s, Rgb c)
{
    cairo_move_to(cr, -s * 0.3, 0);
    cairo_line_to(cr, -s * 0.08, s * 0.24);
    cairo_line_to(cr, s * 0.32, -s * 0.26);
    strokeWith(cr, darker(c, 0.45), s * 0.24);
    cairo_move_to(cr, -s * 0.3, 0);
    cairo_line_to(cr, -s * 0.08, s * 0.24);
    cairo_line_to(cr, s * 0.32, -s * 0.26);
    strokeWith(cr, c, s * 0.13);
}

void hourglassIcon(cairo_t* cr, double s, Rgb c)
{
    // After the glass is finished, an amber triangle is added in the lower bulb.
    cairo_move_to(cr, -s * 0.3, -s * 0.4);
    cairo_line_to(cr, s * 0.3, -s * 0.4);
    cairo_line_to(cr, s * 0.04, 0);
    cairo_line_to(cr, s * 0.3, s * 0.4);
    cairo_line_to(cr, -s * 0.3, s * 0.4);
    cairo_line_to(cr, -s * 0.04, 0);
    cairo_close_path(cr);
    finish(cr, c, s);
    cairo_move_to(cr, -s * 0.18, s * 0.32);
    cairo_line_to(cr, s * 0.18, s * 0.32);
    cairo_line_to(cr, 0, s * 0.12);
    cairo_close_path(cr);
    setColour(cr, palette::amber);
    cairo_fill(cr);
}

void personIcon(cairo_t* cr, double s, Rgb c)
{
    // The head and the shoulders are finished separately, so each gets its own outline where they
    // meet.
    cairo_arc(cr, 0, -s * 0.14, s * 0.2, 0, 2 * kPi);
    finish(cr, c, s);
    cairo_move_to(cr, -s * 0.34, s * 0.42);
    cairo_curve_to(cr, -s * 0.34, s * 0.06, s * 0.34, s * 0.06, s * 0.34, s * 0.42);
    cairo_close_path(cr);
    finish(cr, c, s);
}

// The box is filled with a fixed sky-to-sea gradient instead of `c`, and only its outline uses
// `c`. The squashed ellipse and the triangle beside it go into one path, which is filled once with
// `c`.
void tankIcon(cairo_t* cr, double s, Rgb c)
{
    roundedRect(cr, Box{-s * 0.42, -s * 0.3, s * 0.84, s * 0.64}, s * 0.08);
    fillVertical(cr, -s * 0.3, s * 0.34, palette::sky, palette::sea);
    strokeWith(cr, darker(c, 0.3), s * 0.06);
    cairo_save(cr);
    cairo_translate(cr, -s * 0.04, 0);
    cairo_scale(cr, 1, 0.6);
    cairo_arc(cr, 0, 0, s * 0.14, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_move_to(cr, s * 0.08, 0);
    cairo_line_to(cr, s * 0.22, -s * 0.08);
    cairo_line_to(cr, s * 0.22, s * 0.08);
    cairo_close_path(cr);
    setColour(cr, c);
    cairo_fill(cr);
}

void arrowDownIcon(cairo_t* cr, double s, Rgb c)
{
    cairo_move_to(cr, -s * 0.42, -s * 0.36);
    cairo_line_to(cr, s * 0.42, -s * 0.36);
    cairo_line_to(cr, 0, s * 0.4);
    cairo_close_path(cr);
    finish(cr, c, s);
}

} // namespace

void drawIcon(cairo_t* cr, Icon icon, double x, double y, double s, Rgb c)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // This drops any path the caller left open, so it cannot be filled along with the first icon
    // shape. An `Icon` value outside the listed cases draws nothing.
    cairo_new_path(cr);
    switch (icon)
    {
    case Icon::Heart:
        // The heart's centre is moved down 0.05s.
        heartPath(cr, 0, s * 0.05, s * 0.9);
        finish(cr, c, s);
        break;
    case Icon::Flask:
        flaskIcon(cr, s, c);
        break;
    case Icon::Book:
        bookIcon(cr, s, c);
        break;
    case Icon::Bag:
        bagIcon(cr, s, c);
        break;
    case Icon::Gear:
        gearIcon(cr, s, c);
        break;
    case Icon::Speaker:
        speakerIcon(cr, s, c);
        break;
    case Icon::Lock:
        lockIcon(cr, s, c);
        break;
    case Icon::Play:
        playIcon(cr, s, c);
        break;
    case Icon::Pause:
        // Both bars go into one path, so a single `finish` fills and outlines them together.
        roundedRect(cr, Box{-s * 0.3, -s * 0.34, s * 0.2, s * 0.68}, s * 0.04);
        roundedRect(cr, Box{s * 0.1, -s * 0.34, s * 0.2, s * 0.68}, s * 0.04);
        finish(cr, c, s);
        break;
    case Icon::Zoom:
        zoomIcon(cr, s, c);
        break;
    case Icon::Gift:
        giftIcon(cr, s, c);
        break;
    case Icon::Clipboard:
        clipboardIcon(cr, s, c);
        break;
    case Icon::Clapper:
        clapperIcon(cr, s, c);
        break;
    case Icon::Share:
        shareIcon(cr, s, c);
        break;
    case Icon::Coin:
        coinIcon(cr, s);
        break;
    case Icon::Cross:
        crossIcon(cr, s, c);
        break;
    case Icon::Check:
        checkIcon(cr, s, c);
        break;
    case Icon::Star:
        starPath(cr, 0, s * 0.03, s * 0.46, s * 0.2, 5);
        finish(cr, c, s);
        break;
    case Icon::Hourglass:
        hourglassIcon(cr, s, c);
        break;
    case Icon::Person:
        personIcon(cr, s, c);
        break;
    case Icon::Tank:
        tankIcon(cr, s, c);
        break;
    case Icon::ArrowLeft:
        arrow(cr, s, kPi);
        finish(cr, c, s);
        break;
    case Icon::ArrowRight:
        arrow(cr, s, 0);
        finish(cr, c, s);
        break;
    case Icon::ArrowDown:
        arrowDownIcon(cr, s, c);
        break;
    }
    cairo_restore(cr);
}

} // namespace content::art
