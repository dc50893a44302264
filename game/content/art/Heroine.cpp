#include "game/content/art/Heroine.h"

#include "game/content/art/Paint.h"
#include "game/content/art/Widgets.h"

#include <cmath>

namespace content::art
{

namespace
{

// Her figure is drawn in a 670 x 1000 space, centred on x = 335 within the middle 300 points.
constexpr double kCanvasW = 670;
constexpr double kCanvasH = 1000;
constexpr double kCx = 335;

enum class Pattern
{
    Plain,
    Dots,
    Stripes,
    Stars,
};

struct Costume
{
    Rgb dress;
    Rgb accent;
    Rgb collar;
    /// Bow, ribbon and shoes.
    Rgb bow;
    Pattern pattern;
};

const Costume kCostumes[] = {
    {palette::pink, palette::white, palette::white, palette::pink, Pattern::Dots},
    {rgb(40, 60, 120), palette::red, palette::white, palette::red, Pattern::Stripes},
    {palette::aqua, palette::yellow, palette::white, palette::amber, Pattern::Plain},
    {palette::lavender, palette::galleryPink, palette::cream, palette::violet, Pattern::Stars},
    {palette::coral, palette::amber, palette::cream, palette::amber, Pattern::Dots},
    {palette::gold, palette::pink, palette::white, palette::pink, Pattern::Stars},
};

const Rgb kHair = rgb(150, 92, 64);
const Rgb kEyes = rgb(96, 60, 140);

void outlineFill(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, Rgb line, double width)
{
    fillVertical(cr, y0, y1, top, bottom);
    setColour(cr, line);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void dressPattern(cairo_t* cr, const Costume& costume)
{
    Rgb motif = lighter(costume.dress, 0.55);
    switch (costume.pattern)
    {
    case Pattern::Plain:
        break;
    case Pattern::Dots:
        for (double y = 330; y < 720; y += 40)
        {
            for (double x = kCx - 160 + (static_cast<int>(y) / 40 % 2) * 20; x < kCx + 160; x += 40)
            {
                ellipsePath(cr, x, y, 6, 6);
            }
        }
        setColour(cr, motif, 0.9);
        cairo_fill(cr);
        break;
    case Pattern::Stripes:
        for (double y = 600; y < 720; y += 28)
        {
            cairo_rectangle(cr, kCx - 200, y, 400, 10);
        }
        setColour(cr, palette::white, 0.9);
        cairo_fill(cr);
        break;
    case Pattern::Stars:
        for (double y = 360; y < 720; y += 60)
        {
            for (double x = kCx - 150 + (static_cast<int>(y) / 60 % 2) * 30; x < kCx + 160; x += 60)
            {
                starPath(cr, x, y, 11, 5, 5);
            }
        }
        setColour(cr, motif, 0.9);
        cairo_fill(cr);
        break;
    }
}

void drawFigure(cairo_t* cr, const Costume& costume)
{
    Rgb line = rgb(120, 70, 70);
    // Soft light behind her, fading well before the canvas edges.
    glow(cr, kCx, 520, 330, palette::white, 0.35);

    // Back hair.
    cairo_move_to(cr, kCx - 110, 170);
    cairo_curve_to(cr, kCx - 150, 300, kCx - 150, 420, kCx - 120, 480);
    cairo_line_to(cr, kCx + 120, 480);
    cairo_curve_to(cr, kCx + 150, 420, kCx + 150, 300, kCx + 110, 170);
    cairo_close_path(cr);
    outlineFill(cr, 170, 480, kHair, darker(kHair, 0.25), darker(kHair, 0.4), 3);

    // Legs and shoes.
    for (int side = -1; side <= 1; side += 2)
    {
        roundedRect(cr, Box{kCx + side * 45 - 20, 680, 40, 270}, 18);
        outlineFill(cr, 680, 950, palette::skin, darker(palette::skin, 0.08), line, 2.5);
        roundedRect(cr, Box{kCx + side * 45 - 26, 930, 52, 40}, 18);
        outlineFill(cr, 930, 970, lighter(costume.bow, 0.2), darker(costume.bow, 0.25), line, 2.5);
    }

    // Arms.
    for (int side = -1; side <= 1; side += 2)
    {
        cairo_save(cr);
        cairo_translate(cr, kCx + side * 85, 310);
        cairo_rotate(cr, side * -0.18);
        roundedRect(cr, Box{-18, 0, 36, 270}, 18);
        cairo_restore(cr);
        outlineFill(cr, 310, 580, palette::skin, darker(palette::skin, 0.08), line, 2.5);
    }

    // Dress: an A-line from the shoulders.
    cairo_move_to(cr, kCx - 70, 290);
    cairo_curve_to(cr, kCx - 100, 300, kCx - 105, 330, kCx - 100, 380);
    cairo_line_to(cr, kCx - 175, 720);
    cairo_curve_to(cr, kCx - 60, 745, kCx + 60, 745, kCx + 175, 720);
    cairo_line_to(cr, kCx + 100, 380);
    cairo_curve_to(cr, kCx + 105, 330, kCx + 100, 300, kCx + 70, 290);
    cairo_close_path(cr);
    cairo_path_t* outline = cairo_copy_path(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    fillVertical(cr, 290, 740, lighter(costume.dress, 0.25), darker(costume.dress, 0.15));
    cairo_new_path(cr);
    dressPattern(cr, costume);
    // Waist band.
    cairo_rectangle(cr, kCx - 150, 440, 300, 22);
    setColour(cr, costume.accent);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_append_path(cr, outline);
    cairo_path_destroy(outline);
    setColour(cr, darker(costume.dress, 0.45));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Sleeves.
    for (int side = -1; side <= 1; side += 2)
    {
        ellipsePath(cr, kCx + side * 92, 330, 34, 42);
        outlineFill(cr, 290, 370, lighter(costume.dress, 0.3), costume.dress, darker(costume.dress, 0.45), 3);
    }
    // Collar and bow.
    cairo_move_to(cr, kCx - 60, 288);
    cairo_curve_to(cr, kCx - 50, 340, kCx - 10, 340, kCx, 318);
    cairo_curve_to(cr, kCx + 10, 340, kCx + 50, 340, kCx + 60, 288);
    cairo_close_path(cr);
    outlineFill(cr, 288, 340, costume.collar, darker(costume.collar, 0.08), line, 2);
    for (int side = -1; side <= 1; side += 2)
    {
        cairo_move_to(cr, kCx, 330);
        cairo_line_to(cr, kCx + side * 40, 308);
        cairo_line_to(cr, kCx + side * 40, 352);
        cairo_close_path(cr);
    }
    outlineFill(cr, 308, 352, lighter(costume.bow, 0.2), costume.bow, line, 2);
    ellipsePath(cr, kCx, 330, 10, 10);
    setColour(cr, costume.bow);
    cairo_fill(cr);

    // Neck and head.
    roundedRect(cr, Box{kCx - 18, 250, 36, 50}, 10);
    setColour(cr, darker(palette::skin, 0.06));
    cairo_fill(cr);
    ellipsePath(cr, kCx, 180, 100, 110);
    outlineFill(cr, 70, 290, palette::skin, darker(palette::skin, 0.04), line, 3);

    // Eyes.
    for (int side = -1; side <= 1; side += 2)
    {
        double ex = kCx + side * 42;
        ellipsePath(cr, ex, 200, 20, 27);
        outlineFill(cr, 173, 227, lighter(kEyes, 0.2), darker(kEyes, 0.35), darker(kEyes, 0.6), 2);
        ellipsePath(cr, ex - 6, 190, 7, 9);
        setColour(cr, palette::white);
        cairo_fill(cr);
        ellipsePath(cr, ex + 7, 212, 3.5, 3.5);
        setColour(cr, palette::white, 0.9);
        cairo_fill(cr);
        cairo_move_to(cr, ex - 24, 174);
        cairo_curve_to(cr, ex - 10, 164, ex + 10, 164, ex + 24, 172);
        strokeWith(cr, darker(kHair, 0.5), 4);
        softDisc(cr, ex + side * 14, 240, 12, 8, palette::pink, 0.35);
    }
    // Mouth.
    cairo_move_to(cr, kCx - 12, 250);
    cairo_curve_to(cr, kCx - 5, 258, kCx + 5, 258, kCx + 12, 250);
    strokeWith(cr, rgb(200, 80, 90), 3);

    // Fringe: overlapping locks across the forehead.
    cairo_move_to(cr, kCx - 108, 200);
    cairo_curve_to(cr, kCx - 120, 80, kCx - 40, 50, kCx, 56);
    cairo_curve_to(cr, kCx + 40, 50, kCx + 120, 80, kCx + 108, 200);
    cairo_curve_to(cr, kCx + 90, 150, kCx + 70, 140, kCx + 60, 150);
    cairo_curve_to(cr, kCx + 50, 120, kCx + 30, 118, kCx + 20, 150);
    cairo_curve_to(cr, kCx, 118, kCx - 20, 118, kCx - 30, 156);
    cairo_curve_to(cr, kCx - 50, 120, kCx - 75, 130, kCx - 80, 160);
    cairo_curve_to(cr, kCx - 90, 150, kCx - 100, 170, kCx - 108, 200);
    cairo_close_path(cr);
    outlineFill(cr, 50, 200, lighter(kHair, 0.15), kHair, darker(kHair, 0.4), 3);
    cairo_move_to(cr, kCx - 60, 80);
    cairo_curve_to(cr, kCx - 30, 70, kCx + 10, 70, kCx + 40, 78);
    strokeWith(cr, lighter(kHair, 0.45), 5, 0.8);
    // Hair ribbon.
    Rgb ribbonColour = costume.bow;
    for (int side = -1; side <= 1; side += 2)
    {
        cairo_move_to(cr, kCx + 80, 92);
        cairo_line_to(cr, kCx + 80 + side * 34, 70);
        cairo_line_to(cr, kCx + 80 + side * 30, 116);
        cairo_close_path(cr);
    }
    outlineFill(cr, 70, 116, lighter(ribbonColour, 0.25), ribbonColour, darker(ribbonColour, 0.4), 2);
}

} // namespace

Picture heroinePortrait(const std::string& name, double w, double h)
{
    return picture(name, w, h,
                   [](cairo_t* cr, double pw, double ph)
                   {
                       PanelStyle frame;
                       frame.base = palette::galleryPink;
                       frame.radius = 10;
                       panel(cr, Box{0, 0, pw, ph}, frame);
                       cairo_save(cr);
                       roundedRect(cr, Box{3, 3, pw - 6, ph - 6}, 8);
                       cairo_clip(cr);
                       // Head and shoulders: x 185..485, y 40..440 of her figure.
                       double scale = pw / 300;
                       cairo_scale(cr, scale, scale);
                       cairo_translate(cr, -185, -40);
                       drawFigure(cr, kCostumes[0]);
                       cairo_restore(cr);
                   });
}

std::vector<Picture> heroineFiles()
{
    std::vector<Picture> out;
    for (int k = 1; k <= 6; ++k)
    {
        Costume costume = kCostumes[k - 1];
        out.push_back(picture("c_" + std::to_string(k) + "00.png", kCanvasW, kCanvasH,
                              [costume](cairo_t* cr, double, double) { drawFigure(cr, costume); }));
    }
    out.push_back(picture("img_profile.png", 260, 340,
                          [](cairo_t* cr, double w, double h)
                          {
                              PanelStyle frame;
                              frame.base = palette::pink;
                              frame.radius = 18;
                              frame.field = 8;
                              frame.fieldColour = palette::galleryPink;
                              panel(cr, Box{0, 0, w, h}, frame);
                              cairo_save(cr);
                              roundedRect(cr, Box{8, 8, w - 16, h - 16}, 12);
                              cairo_clip(cr);
                              for (int i = 0; i < 8; ++i)
                              {
                                  heartPath(cr, 30 + (i % 4) * 66, 40 + (i / 4) * 250, 20);
                                  setColour(cr, palette::white, 0.6);
                                  cairo_fill(cr);
                              }
                              // Upper body: x 135..535, y 30..560 of her figure.
                              double scale = w / 400;
                              cairo_scale(cr, scale, scale);
                              cairo_translate(cr, -135, -30);
                              drawFigure(cr, kCostumes[0]);
                              cairo_restore(cr);
                          }));
    return out;
}

} // namespace content::art
