/*
 * Builds the tutorial's pictures: six rings sized to the controls they circle and one pointing
 * hand, seven named pictures in all. Each picture's drawing lambda passes its width and height on
 * to a local painter. The painters draw in the picture's own units, scale a fixed design where
 * they need to, and restore cairo's state afterwards.
 */
#include "game/content/art/Tutorial.h"

#include "game/content/art/Paint.h"

#include <cmath>
#include <cstdio>

namespace content::art
{

namespace
{

void ring(cairo_t* cr, double w, double h)
{
    // The radius leaves 3 points clear of the shorter side, and the arc below uses r - 2. For a 72
    // × 56 ring, r = 25 and the arc radius is 23. Stretched by 72/56 across, that becomes a
    // semi-axis of about 29.6, so a non-square ring is an ellipse touching neither edge.
    double r = std::min(w, h) / 2 - 3;
    glow(cr, w / 2, h / 2, r + 3, palette::yellow, 0.35);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / std::min(w, h), h / std::min(w, h));
    cairo_arc(cr, 0, 0, r - 2, 0, 2 * kPi);
    // Restoring before the stroke keeps the stretch out of the pen, so the line has an even width
    // all round the ellipse. The path survives the restore because cairo does not save it with the
    // state.
    cairo_restore(cr);
    strokeWith(cr, palette::amber, 6);
    // The same arc is traced again for the narrower yellow stroke. It lies over the 6-wide amber
    // one and leaves an amber rim on either side.
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / std::min(w, h), h / std::min(w, h));
    cairo_arc(cr, 0, 0, r - 2, 0, 2 * kPi);
    cairo_restore(cr);
    strokeWith(cr, palette::yellow, 3);
}

void pointingHand(cairo_t* cr, double w, double h)
{
    // A hand pointing up-left: the fingertip sits near the top left corner.
    cairo_save(cr);
    // The hand is designed on a 48 × 48 grid, and this scale maps it to any picture size. The
    // restore at the end undoes the scale.
    cairo_scale(cr, w / 48, h / 48);
    Rgb skin = palette::skin;
    Rgb line = rgb(150, 90, 80);
    cairo_move_to(cr, 8, 6);
    cairo_curve_to(cr, 11, 3, 15, 4, 16, 8);
    cairo_line_to(cr, 21, 20);
    cairo_curve_to(cr, 25, 17, 29, 19, 30, 22);
    cairo_curve_to(cr, 34, 20, 37, 22, 38, 26);
    cairo_curve_to(cr, 42, 25, 45, 28, 45, 32);
    cairo_curve_to(cr, 45, 40, 40, 46, 32, 46);
    cairo_curve_to(cr, 24, 46, 18, 42, 14, 36);
    cairo_line_to(cr, 8, 26);
    cairo_curve_to(cr, 6, 22, 10, 20, 13, 23);
    cairo_line_to(cr, 15, 26);
    cairo_line_to(cr, 7, 10);
    cairo_curve_to(cr, 6, 8, 7, 7, 8, 6);
    cairo_close_path(cr);
    fillVertical(cr, 4, 46, palette::white, skin);
    setColour(cr, line);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Two short creases across the curled fingers, drawn as a separate path with a thinner line.
    cairo_move_to(cr, 26, 30);
    cairo_line_to(cr, 24, 25);
    cairo_move_to(cr, 33, 30);
    cairo_line_to(cr, 31, 25);
    strokeWith(cr, line, 1.2);
    cairo_restore(cr);
}

} // namespace

std::vector<Picture> tutorialFrames()
{
    std::vector<Picture> out;
    // Sized to what each ring circles: lab card, item button, list cell, item cell, mission button, meter.
    const double sizes[][2] = {{90, 90}, {72, 56}, {64, 64}, {80, 80}, {56, 56}, {60, 90}};
    for (int i = 0; i < 6; ++i)
    {
        char name[24];
        // Names run img_circle01 to img_circle06, built from i + 1 padded to two digits.
        std::snprintf(name, sizeof name, "img_circle%02d", i + 1);
        out.push_back(picture(name, sizes[i][0], sizes[i][1], [](cairo_t* cr, double w, double h) { ring(cr, w, h); }));
    }
    // The hand is pushed after the rings, so it is always the seventh and last picture.
    out.push_back(picture("img_hand01", 48, 48, [](cairo_t* cr, double w, double h) { pointingHand(cr, w, h); }));
    return out;
}

} // namespace content::art
