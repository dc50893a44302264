/*
 * Paints every full-screen background and a few ray, light and tile textures with cairo, each
 * registered as a named Picture with a size and a draw lambda. backgroundFiles and backgroundTiles
 * build those lists; each lambda calls one scene painter from the anonymous namespace, such as the
 * sea tanks, rooms, lab, library, shop, story scenes, titles, rays or tiles. Painters work back to
 * front, so later steps cover earlier ones. Their random placement comes from a Pcg32 made from a
 * picture name and passed by reference into helpers such as seabed and seaweed. Every draw
 * therefore consumes that stream in order, and adding, removing or reordering one shifts every
 * later placement in that picture.
 */
#include "game/content/art/Backgrounds.h"

#include "game/content/SharedNames.h"
#include "game/content/art/Heroine.h"
#include "game/content/art/Paint.h"
#include "game/content/art/Pcg32.h"
#include "game/content/art/Widgets.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace content::art
{

namespace
{

// Size in points of every picture built with screen(); the title pictures pass their own heights
// instead.
constexpr double kScreenW = 320;
constexpr double kScreenH = 570;

// Colours of one sea scene: top, middle and bottom are the three water stops for
// verticalBackground, sand tints the seabed, plant tints the seaweed, and stars adds 40 yellow
// sparkles over the upper 60% of the water.
struct SeaLook
{
    Rgb top;
    Rgb middle;
    Rgb bottom;
    Rgb sand;
    Rgb plant;
    bool stars = false;
};

// Draws one blade as a closed leaf: up the left side to a tip pushed sideways by sway, then back
// down the right side to the floor. It is filled lighter at the tip and darker at the root, then
// outlined. It takes two values from random, so every caller sharing the stream sees its later
// values move if this changes.
void seaweed(cairo_t* cr, double x, double floor, double height, Rgb c, Pcg32& random)
{
    double sway = random.range(-12, 12);
    double width = random.range(5, 9);
    cairo_move_to(cr, x - width / 2, floor);
    // The tip lands at x + 0.6 sway; e.g. sway 10, height 100 and floor 400 put it at (x + 6,
    // 300).
    cairo_curve_to(cr, x - width + sway, floor - height * 0.4, x + width + sway * -0.5, floor - height * 0.7,
                   x + sway * 0.6, floor - height);
    cairo_curve_to(cr, x + width * 1.5 + sway * -0.5, floor - height * 0.7, x + width + sway, floor - height * 0.4,
                   x + width / 2, floor);
    cairo_close_path(cr);
    fillVertical(cr, floor - height, floor, lighter(c, 0.25), darker(c, 0.25));
    setColour(cr, darker(c, 0.4), 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Draws five stems fanning up from one root at (x, floor), each ending in a lighter knob; each
// stem takes two values from random, ten in all.
void coralBranch(cairo_t* cr, double x, double floor, double size, Rgb c, Pcg32& random)
{
    setColour(cr, c);
    cairo_set_line_width(cr, size * 0.16);
    for (int branch = 0; branch < 5; ++branch)
    {
        // In cairo's downward y, -pi/2 points straight up, so each stem leans at most 0.9 radians
        // either side of vertical; e.g. angle -pi/2 with length 30 ends the stem at (x, floor -
        // 30).
        double angle = -kPi / 2 + random.range(-0.9, 0.9);
        double length = size * random.range(0.5, 1.0);
        double ex = x + std::cos(angle) * length;
        double ey = floor + std::sin(angle) * length;
        cairo_move_to(cr, x, floor);
        cairo_curve_to(cr, x, floor - length * 0.4, ex, ey + length * 0.3, ex, ey);
        cairo_stroke(cr);
        softDisc(cr, ex, ey, size * 0.1, size * 0.04, lighter(c, 0.3), 1);
    }
}

/// Sand from `floor` to the bottom edge, with seaweed and coral standing on it, `plants` times their usual height.
void seabed(cairo_t* cr, double w, double h, double floor, const SeaLook& look, Pcg32& random, double plants = 1);

/// Open water over a sea floor at `floor` x the height.
void seaScene(cairo_t* cr, double w, double h, const SeaLook& look, const std::string& name, double floor = 0.86)
{
    // One stream drives stars, blobs, reef, seabed and bubbles in that order, so a look with stars
    // moves every later placement.
    Pcg32 random = Pcg32::forName(name);
    verticalBackground(cr, w, h, look.top, look.middle, look.bottom);
    if (look.stars)
    {
        for (int i = 0; i < 40; ++i)
        {
            sparkle(cr, random.range(0, w), random.range(0, h * 0.6), random.range(1.5, 4), palette::yellow,
                    random.range(0.4, 0.9));
        }
    }
    // waterRays gets a seed one past the name's hash rather than the stream, so whatever it does
    // inside cannot shift the rest of the scene.
    waterRays(cr, w, h, 0.18, Pcg32::hashName(name) + 1);
    // Distant soft shapes give depth.
    for (int i = 0; i < 5; ++i)
    {
        softDisc(cr, random.range(0, w), random.range(h * 0.3, h * 0.8), random.range(30, 70), 40,
                 lighter(look.middle, 0.2), 0.25);
    }
    // A far reef, faint in the water behind the floor.
    double reef = h * floor;
    cairo_move_to(cr, 0, reef + 10);
    for (int i = 0; i <= 6; ++i)
    {
        double x = w * i / 6.0;
        cairo_curve_to(cr, x - w / 18, reef - random.range(40, 90), x, reef - random.range(30, 80), x,
                       reef - random.range(10, 40));
    }
    cairo_line_to(cr, w, reef + 10);
    cairo_close_path(cr);
    // Filled at 0.45 opacity so it reads as far off; cairo_new_path then clears any path left over
    // so the seabed starts from an empty one.
    fillVertical(cr, reef - 90, reef, look.middle, look.bottom, 0.45);
    cairo_new_path(cr);
    seabed(cr, w, h, h * floor, look, random);
    for (int i = 0; i < 18; ++i)
    {
        // Bubbles stay above the sand line, with y between 0 and h times floor.
        bubble(cr, random.range(0, w), random.range(0, h * floor), random.range(2, 7), random.range(0.5, 1));
    }
}

// Draws a wavy sand edge, speckles, rocks, shells, seaweed and coral in that order, so the plants
// stand in front of the rocks and shells. plants scales rock, weed and coral sizes but not the
// shells; the title passes 0.5.
void seabed(cairo_t* cr, double w, double h, double floor, const SeaLook& look, Pcg32& random, double plants)
{
    // Nine curves run across, each ending within 6 of floor with control points up to 14 above it;
    // the path then drops to the bottom corners, and the gradient starts at floor - 14 to cover
    // the highest bump.
    cairo_move_to(cr, 0, floor);
    for (int i = 0; i <= 8; ++i)
    {
        double x = w * i / 8.0;
        cairo_curve_to(cr, x - w / 24, floor - random.range(0, 14), x, floor + random.range(-10, 6), x,
                       floor + random.range(-6, 6));
    }
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    fillVertical(cr, floor - 14, h, lighter(look.sand, 0.2), darker(look.sand, 0.25));
    cairo_new_path(cr);
    for (int i = 0; i < 30; ++i)
    {
        softDisc(cr, random.range(0, w), random.range(floor + 8, h), random.range(0.8, 2), 0.6, darker(look.sand, 0.3),
                 0.5);
    }
    // Rocks half sunk in the sand, shells scattered before them.
    for (int i = 0; i < 3; ++i)
    {
        double x = random.range(0, w);
        double r = random.range(18, 34) * plants;
        double y = floor + random.range(2, 14);
        for (int k = 0; k < 3; ++k)
        {
            ellipsePath(cr, x + (k - 1) * r * 0.8, y - (k == 1 ? r * 0.35 : 0), r * (k == 1 ? 0.9 : 0.65),
                        r * (k == 1 ? 0.75 : 0.5));
        }
        fillVertical(cr, y - r, y + r * 0.5, lighter(palette::grey, 0.25), darker(palette::grey, 0.35));
        cairo_new_path(cr);
        softDisc(cr, x - r * 0.3, y - r * 0.6, r * 0.2, r * 0.2, palette::white, 0.35);
    }
    for (int i = 0; i < 6; ++i)
    {
        // Each shell is a fan: from a point 0.4 r below its centre, lines run to five points on
        // the upper half circle (angles pi to 2 pi in steps of pi/4, which point upward in cairo),
        // then the path closes.
        double x = random.range(10, w - 10);
        double y = random.range(floor + 20, h - 6);
        double r = random.range(4, 7);
        cairo_move_to(cr, x, y + r * 0.4);
        for (int k = 0; k <= 4; ++k)
        {
            double a = kPi + k * kPi / 4;
            cairo_line_to(cr, x + std::cos(a) * r, y + std::sin(a) * r);
        }
        cairo_close_path(cr);
        // Odd shells fade to peach and even ones to pink.
        fillVertical(cr, y - r, y + r * 0.4, palette::white, i % 2 ? palette::peach : palette::galleryPink);
        setColour(cr, darker(palette::peach, 0.3), 0.7);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 7; ++i)
    {
        seaweed(cr, random.range(0, w), floor + random.range(4, 20), random.range(50, 120) * plants, look.plant,
                random);
    }
    for (int i = 0; i < 4; ++i)
    {
        Rgb c = i % 2 ? palette::coral : palette::pink;
        coralBranch(cr, random.range(10, w - 10), floor + random.range(6, 24), random.range(24, 40) * plants, c,
                    random);
    }
}

// Fills the pane with a sky gradient, frames it in white and crosses it with bars through its
// centre, then hangs a curtain on each side.
void window(cairo_t* cr, Box b, Rgb sky)
{
    roundedRect(cr, b, 6);
    fillVertical(cr, b.y, b.y + b.h, lighter(sky, 0.1), lighter(sky, 0.6));
    strokeWith(cr, palette::white, 5);
    setColour(cr, palette::white);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, b.cx(), b.y);
    cairo_line_to(cr, b.cx(), b.y + b.h);
    cairo_move_to(cr, b.x, b.cy());
    cairo_line_to(cr, b.x + b.w, b.cy());
    cairo_stroke(cr);
    // Curtains.
    for (int side = 0; side < 2; ++side)
    {
        // Curtains start 10 outside the frame, and dir turns each inward, so the left one spans
        // b.x - 10 to b.x + 20 at the top; both reach 18 below the sill.
        double x = side == 0 ? b.x - 10 : b.x + b.w + 10;
        double dir = side == 0 ? 1 : -1;
        cairo_move_to(cr, x, b.y - 10);
        cairo_line_to(cr, x + dir * 30, b.y - 10);
        cairo_curve_to(cr, x + dir * 12, b.cy(), x + dir * 26, b.y + b.h, x + dir * 20, b.y + b.h + 18);
        cairo_line_to(cr, x, b.y + b.h + 18);
        cairo_close_path(cr);
        fillVertical(cr, b.y, b.y + b.h, palette::galleryPink, darker(palette::galleryPink, 0.12));
        cairo_new_path(cr);
    }
}

// Colours of one bedroom: the wall and wallpaper, the floorboards, the sky seen through the
// window, and the shelf.
struct RoomLook
{
    Rgb wall;
    Rgb floor;
    Rgb sky;
    Rgb furniture;
};

// Draws the wall, dots, window, floor and boards, skirting, shelf with books, bed and blanket, and
// rug, then puts a tank on the shelf. The floor line sits at 0.72 h, which is 410.4 on a 570-point
// screen.
void room(cairo_t* cr, double w, double h, const RoomLook& look, const std::string& name)
{
    Pcg32 random = Pcg32::forName(name);
    verticalBackground(cr, w, h, lighter(look.wall, 0.3), look.wall, darker(look.wall, 0.1));
    // Wallpaper dots.
    for (int row = 0; row < 14; ++row)
    {
        for (int col = 0; col < 8; ++col)
        {
            // Odd rows shift by 22, half the 44-point column step, which staggers the dots; e.g.
            // row 1, col 0 sits at (32, 46).
            double x = col * 44 + (row % 2) * 22 + 10;
            double y = row * 34 + 12;
            softDisc(cr, x, y, 2.5, 1, lighter(look.wall, 0.5), 0.7);
        }
    }
    window(cr, Box{w * 0.5 - 70, h * 0.14, 140, 130}, look.sky);
    double floorY = h * 0.72;
    cairo_rectangle(cr, 0, floorY, w, h - floorY);
    fillVertical(cr, floorY, h, look.floor, darker(look.floor, 0.25));
    cairo_new_path(cr);
    setColour(cr, darker(look.floor, 0.3), 0.5);
    cairo_set_line_width(cr, 1);
    // Five lines split the floor into six equal boards; they are gathered into one path and
    // stroked once.
    for (int i = 1; i < 6; ++i)
    {
        double y = floorY + (h - floorY) * i / 6.0;
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
    }
    cairo_stroke(cr);
    // Skirting board.
    cairo_rectangle(cr, 0, floorY - 8, w, 8);
    setColour(cr, palette::white);
    cairo_fill(cr);
    // Furniture blocks: a shelf on the left, a bed-like block on the right, a rug.
    PanelStyle wood;
    wood.base = look.furniture;
    wood.radius = 6;
    // The shelf reaches 8 below the floor line, so its foot overlaps the floor; its boards sit 38
    // apart, measured from its top.
    panel(cr, Box{12, floorY - 150, 70, 158}, wood);
    for (int shelf = 1; shelf < 4; ++shelf)
    {
        cairo_rectangle(cr, 16, floorY - 150 + shelf * 38, 62, 4);
        setColour(cr, darker(look.furniture, 0.35));
        cairo_fill(cr);
        for (int book = 0; book < 4; ++book)
        {
            // Books stand on each board top, 16 to 30 high and 14 apart; each book takes one
            // height and one colour pick from the stream.
            double bh = random.range(16, 30);
            cairo_rectangle(cr, 20 + book * 14, floorY - 150 + shelf * 38 - bh, 11, bh);
            Rgb colours[] = {palette::pink, palette::sky, palette::mint, palette::amber, palette::lavender};
            setColour(cr, colours[random.below(5)]);
            cairo_fill(cr);
        }
    }
    PanelStyle bed;
    bed.base = palette::white;
    bed.radius = 14;
    panel(cr, Box{w - 130, floorY - 50, 140, 70}, bed);
    PanelStyle blanket;
    blanket.base = palette::galleryPink;
    blanket.radius = 12;
    panel(cr, Box{w - 110, floorY - 34, 120, 54}, blanket);
    // The rug is a circle scaled to a 110 by 33 ellipse; cairo stores the path in device space, so
    // restoring the matrix before the fill keeps the ellipse while leaving the fill unscaled.
    cairo_save(cr);
    cairo_translate(cr, w / 2, h * 0.88);
    cairo_scale(cr, 1, 0.3);
    cairo_arc(cr, 0, 0, 110, 0, 2 * kPi);
    cairo_restore(cr);
    setColour(cr, lighter(look.wall, 0.4), 0.8);
    cairo_fill(cr);
    // A small aquarium on the shelf top.
    PanelStyle tank;
    tank.base = palette::aqua;
    tank.radius = 4;
    // The tank is 36 high and ends at floorY - 150, the shelf's top, so it sits on the shelf.
    panel(cr, Box{16, floorY - 186, 62, 36}, tank);
    bubble(cr, 40, floorY - 170, 4);
    bubble(cr, 58, floorY - 178, 3);
}

// Uses no random values: only a tiled wall and a bench.
void lab(cairo_t* cr, double w, double h)
{
    verticalBackground(cr, w, h, rgb(210, 244, 240), rgb(170, 226, 222), rgb(120, 190, 196));
    // Wall tiles.
    setColour(cr, palette::white, 0.35);
    cairo_set_line_width(cr, 1);
    // A 32-point grid covers the top 70%, down to where the bench starts; all its lines go into
    // one path that is stroked once.
    for (double y = 0; y < h * 0.7; y += 32)
    {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
    }
    for (double x = 0; x < w; x += 32)
    {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, h * 0.7);
    }
    cairo_stroke(cr);
    // A bare wall and bench: the aquarium cards, open or closed and tinted dark, stand on them.
    PanelStyle bench;
    bench.base = palette::slate;
    bench.radius = 6;
    // The bench runs 10 past each side and 0.02 h below the bottom, so its rounded corners fall
    // outside the picture.
    panel(cr, Box{-10, h * 0.7, w + 20, h * 0.32}, bench);
}

// Six shelves sit at y 70, 155 and so on to 495. Each is packed left to right with books while the
// next start stays left of w - 10, so the last book can reach up to 10 past the right edge. The
// stream name is the file this scene is registered under.
void libraryRoom(cairo_t* cr, double w, double h)
{
    verticalBackground(cr, w, h, rgb(60, 110, 170), rgb(40, 82, 140), rgb(24, 50, 96));
    Pcg32 random = Pcg32::forName("GameBack300.png");
    for (int shelf = 0; shelf < 6; ++shelf)
    {
        double y = 70 + shelf * 85;
        cairo_rectangle(cr, 0, y, w, 8);
        setColour(cr, palette::wood);
        cairo_fill(cr);
        double x = 6;
        // How many books fit depends on the widths and gaps drawn, so the number of values taken
        // here, and with it every bubble position after, follows the stream.
        while (x < w - 10)
        {
            double bw = random.range(10, 20);
            double bh = random.range(40, 70);
            Rgb colours[] = {palette::coral, palette::sky,      palette::mint,
                             palette::amber, palette::lavender, palette::galleryPink};
            Box book{x, y - bh, bw, bh};
            roundedRect(cr, book, 2);
            Rgb c = colours[random.below(6)];
            fillVertical(cr, book.y, book.y + book.h, lighter(c, 0.2), darker(c, 0.2), 0.85);
            cairo_new_path(cr);
            x += bw + random.range(1, 4);
        }
    }
    for (int i = 0; i < 12; ++i)
    {
        bubble(cr, random.range(0, w), random.range(0, h), random.range(3, 8), 0.6);
    }
}

// Draws a scalloped awning, three shelves of goods, then a wooden floor from 0.82 h.
void shop(cairo_t* cr, double w, double h)
{
    verticalBackground(cr, w, h, rgb(255, 236, 200), rgb(255, 214, 160), rgb(240, 180, 120));
    // Striped awning.
    for (int i = 0; i < 9; ++i)
    {
        cairo_move_to(cr, i * 40, 0);
        cairo_line_to(cr, i * 40 + 40, 0);
        cairo_line_to(cr, i * 40 + 40, 70);
        cairo_arc(cr, i * 40 + 20, 70, 20, 0, kPi);
        cairo_close_path(cr);
        setColour(cr, i % 2 ? palette::white : palette::pink);
        cairo_fill(cr);
    }
    Pcg32 random = Pcg32::forName("GameShop.png");
    PanelStyle shelf;
    shelf.base = palette::wood;
    shelf.radius = 6;
    for (int row = 0; row < 3; ++row)
    {
        // Shelves sit at y 170, 290 and 410, each with six goods 50 apart from x 34.
        double y = 170 + row * 120;
        panel(cr, Box{10, y, w - 20, 14}, shelf);
        for (int i = 0; i < 6; ++i)
        {
            double x = 34 + i * 50;
            Rgb colours[] = {palette::pink, palette::sky, palette::mint, palette::gold, palette::lavender};
            Rgb c = colours[random.below(5)];
            // Even slots get a round jar, a circle of radius 13 stretched 1.2 times in height; odd
            // slots get a box with a white band down its middle.
            if (i % 2 == 0)
            {
                cairo_save(cr);
                cairo_translate(cr, x, y - 16);
                cairo_scale(cr, 1, 1.2);
                cairo_arc(cr, 0, 0, 13, 0, 2 * kPi);
                cairo_restore(cr);
                fillVertical(cr, y - 32, y, lighter(c, 0.5), c);
                cairo_new_path(cr);
            }
            else
            {
                roundedRect(cr, Box{x - 14, y - 30, 28, 30}, 5);
                fillVertical(cr, y - 30, y, lighter(c, 0.3), c);
                cairo_new_path(cr);
                cairo_rectangle(cr, x - 2, y - 30, 4, 30);
                setColour(cr, palette::white, 0.8);
                cairo_fill(cr);
            }
        }
    }
    cairo_rectangle(cr, 0, h * 0.82, w, h * 0.18);
    fillVertical(cr, h * 0.82, h, palette::wood, darker(palette::wood, 0.3));
    cairo_new_path(cr);
}

// Draws a gradient whose middle stop is the half-way mix, then 26 translucent white hearts and 10
// soft glows, placed from the named stream.
void heartsBackdrop(cairo_t* cr, double w, double h, Rgb top, Rgb bottom, const std::string& name)
{
    verticalBackground(cr, w, h, top, mix(top, bottom, 0.5), bottom);
    Pcg32 random = Pcg32::forName(name);
    for (int i = 0; i < 26; ++i)
    {
        heartPath(cr, random.range(0, w), random.range(0, h), random.range(10, 30));
        setColour(cr, palette::white, random.range(0.15, 0.4));
        cairo_fill(cr);
    }
    for (int i = 0; i < 10; ++i)
    {
        softDisc(cr, random.range(0, w), random.range(0, h), random.range(20, 50), 30, palette::white, 0.2);
    }
}

// stars adds 70 sparkles over the top 55% and a cream moon at the upper right. sun places a disc
// centred at 0.56 h, just above the horizon at 0.6 h, and the sea painted later covers its lower
// part.
void skyBackdrop(cairo_t* cr, double w, double h, Rgb top, Rgb bottom, Rgb sea, bool stars, bool sun,
                 const std::string& name)
{
    Pcg32 random = Pcg32::forName(name);
    verticalBackground(cr, w, h, top, mix(top, bottom, 0.6), bottom);
    if (stars)
    {
        for (int i = 0; i < 70; ++i)
        {
            sparkle(cr, random.range(0, w), random.range(0, h * 0.55), random.range(1, 3.5), palette::white,
                    random.range(0.3, 1));
        }
        softDisc(cr, w * 0.75, h * 0.16, 22, 30, palette::cream, 0.95);
    }
    if (sun)
    {
        softDisc(cr, w * 0.5, h * 0.56, 34, 60, palette::yellow, 0.9);
    }
    // Four clouds of four overlapping discs each: faint (0.12) on a starry sky, 0.6 otherwise.
    for (int i = 0; i < 4; ++i)
    {
        double cx = random.range(0, w);
        double cy = random.range(h * 0.08, h * 0.4);
        for (int k = 0; k < 4; ++k)
        {
            softDisc(cr, cx + k * 16 - 24, cy + (k % 2) * 6, 14, 8, palette::white, stars ? 0.12 : 0.6);
        }
    }
    double horizon = h * 0.6;
    cairo_rectangle(cr, 0, horizon, w, h - horizon);
    fillVertical(cr, horizon, h, lighter(sea, 0.2), darker(sea, 0.3));
    cairo_new_path(cr);
    setColour(cr, palette::white, 0.35);
    cairo_set_line_width(cr, 1.5);
    // Fourteen wave strokes run 16 apart from horizon + 8; for h 570 the last one sits at 558.
    // They share one path that is stroked once.
    for (int i = 0; i < 14; ++i)
    {
        double y = horizon + 8 + i * 16;
        double x = random.range(0, w);
        cairo_move_to(cr, x - 30, y);
        cairo_curve_to(cr, x - 10, y - 3, x + 10, y - 3, x + 30, y);
    }
    cairo_stroke(cr);
}

// Its stream comes from a fixed name, that of the StoryBG03 picture, not from the file passed for
// the scene.
void rain(cairo_t* cr, double w, double h)
{
    Pcg32 random = Pcg32::forName("StoryBG03.png");
    verticalBackground(cr, w, h, rgb(120, 134, 160), rgb(150, 160, 180), rgb(90, 100, 120));
    // Houses as blocks.
    for (int i = 0; i < 6; ++i)
    {
        double bw = random.range(50, 80);
        double bh = random.range(120, 220);
        // Houses step 56 apart from x -10 and are 50 to 80 wide, so neighbours overlap and the
        // first starts off the left edge; all stand on the ground line at 0.78 h.
        double x = i * 56 - 10;
        PanelStyle house;
        house.base = mix(palette::slate, palette::lavender, random.range(0.2, 0.6));
        house.radius = 3;
        panel(cr, Box{x, h * 0.78 - bh, bw, bh}, house);
        for (int k = 0; k < 3; ++k)
        {
            cairo_rectangle(cr, x + 10 + k * 14, h * 0.78 - bh + 20, 8, 10);
            setColour(cr, palette::yellow, 0.7);
            cairo_fill(cr);
        }
    }
    cairo_rectangle(cr, 0, h * 0.78, w, h * 0.22);
    setColour(cr, darker(palette::slate, 0.1));
    cairo_fill(cr);
    setColour(cr, palette::white, 0.45);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 140; ++i)
    {
        // Streaks can start as far right as w + 40 and each falls 16 while moving 5 left; all 140
        // go into one path that is stroked once.
        double x = random.range(0, w + 40);
        double y = random.range(0, h);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 5, y + 16);
    }
    cairo_stroke(cr);
    // An umbrella in the middle.
    cairo_arc(cr, w / 2, h * 0.7, 46, kPi, 2 * kPi);
    cairo_close_path(cr);
    fillVertical(cr, h * 0.7 - 46, h * 0.7, lighter(palette::pink, 0.3), palette::pink);
    cairo_new_path(cr);
    cairo_move_to(cr, w / 2, h * 0.7);
    cairo_line_to(cr, w / 2, h * 0.78);
    strokeWith(cr, palette::ink, 2.5);
}

void hall(cairo_t* cr, double w, double h)
{
    // The aquarium's great hall: a huge tank window with arches.
    verticalBackground(cr, w, h, rgb(30, 70, 140), rgb(20, 110, 180), rgb(14, 40, 80));
    // Rays take the bare hash of the name, while the fish and bubbles use a stream made from the
    // same name.
    waterRays(cr, w, h, 0.22, Pcg32::hashName("StoryBG02.png"));
    Pcg32 random = Pcg32::forName("StoryBG02.png");
    for (int i = 0; i < 8; ++i)
    {
        double x = random.range(20, w - 20);
        double y = random.range(80, h * 0.6);
        double s = random.range(8, 16);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 1, 0.55);
        cairo_arc(cr, 0, 0, s, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_move_to(cr, x - s * 0.8, y);
        cairo_line_to(cr, x - s * 1.5, y - s * 0.5);
        cairo_line_to(cr, x - s * 1.5, y + s * 0.5);
        cairo_close_path(cr);
        setColour(cr, darker(palette::deepSea, 0.2), 0.5);
        cairo_fill(cr);
    }
    // Pillars stand at x -20, 100 and 220, 26 wide, down to the floor at 0.82 h; their gradient
    // spans the full height, so their bottoms never reach its darkest colour.
    for (int i = 0; i < 3; ++i)
    {
        double x = i * 120 - 20;
        cairo_rectangle(cr, x, 0, 26, h * 0.82);
        fillVertical(cr, 0, h, palette::slate, darker(palette::slate, 0.4));
        cairo_new_path(cr);
    }
    cairo_rectangle(cr, 0, h * 0.82, w, h * 0.18);
    fillVertical(cr, h * 0.82, h, palette::slate, darker(palette::slate, 0.5));
    cairo_new_path(cr);
    for (int i = 0; i < 16; ++i)
    {
        bubble(cr, random.range(0, w), random.range(0, h * 0.8), random.range(2, 6), 0.7);
    }
}

/// The title picture covers the whole screen of its screen type: the logo at the top, the heroine waving below it,
/// a calm lit band where the screen's blinking "tap" caption sits, and the sea floor along the bottom.
void titleArt(cairo_t* cr, double w, double h, const std::string& name)
{
    // Heights in points from the top that place each part of the title; there is one set for each
    // screen height.
    struct Layout
    {
        double logoY;
        double figureTop;
        double figureScale;
        /// Her picture fades out between these two heights.
        double fadeFrom;
        double fadeTo;
        /// The caption's band (the caption stands 120 points above the screen's bottom edge; tablets show only the
        /// top 427 points of the short picture).
        double bandTop;
        double bandBottom;
        double floorY;
    };
    // Only heights 480 and 568 reach here, and 500 splits them. In the short layout the fade ends
    // at 298, where the caption band starts; in the tall one it ends at 418, 10 above the band.
    const bool tall = h > 500;
    // The top 64 points stay open water: the logo starts below them.
    const Layout layout =
        tall ? Layout{104, 174, 0.44, 364, 418, 428, 468, 496} : Layout{100, 152, 0.4, 262, 298, 298, 372, 404};
    Pcg32 random = Pcg32::forName(name);
    verticalBackground(cr, w, h, rgb(120, 220, 250), palette::aqua, palette::sea);
    waterRays(cr, w, h, 0.3, Pcg32::hashName(name));
    // Fish far off.
    for (int i = 0; i < 7; ++i)
    {
        double x = random.range(10, w - 10);
        // The far fish stay between her top and 40 above the sand.
        double y = random.range(layout.figureTop, layout.floorY - 40);
        double s = random.range(5, 9);
        double dir = i % 2 ? 1 : -1;
        ellipsePath(cr, x, y, s, s * 0.5);
        cairo_move_to(cr, x - dir * s * 0.8, y);
        cairo_line_to(cr, x - dir * s * 1.6, y - s * 0.5);
        cairo_line_to(cr, x - dir * s * 1.6, y + s * 0.5);
        cairo_close_path(cr);
        setColour(cr, palette::deepSea, 0.18);
        cairo_fill(cr);
    }
    const SeaLook floor{rgb(120, 226, 240), rgb(40, 170, 210), rgb(20, 110, 170),
                        rgb(250, 226, 170), palette::green,    false};
    // plants 0.5 halves the rocks, weed and coral under the picture; the seabed shares the stream,
    // so its draws fall between the fish and the bubbles.
    seabed(cr, w, h, layout.floorY, floor, random, 0.5);
    // Light gathers where the caption blinks.
    cairo_save(cr);
    // Under this scale, the glow drawn at size 1 becomes an ellipse with horizontal radius w *
    // 0.55 and vertical radius three quarters of the band height. E.g. the tall band, 428 to 468,
    // is centred at 448 with vertical radius 30.
    cairo_translate(cr, w / 2, (layout.bandTop + layout.bandBottom) / 2);
    cairo_scale(cr, w * 0.55, (layout.bandBottom - layout.bandTop) * 0.75);
    glow(cr, 0, 0, 1, palette::white, 0.55);
    cairo_restore(cr);
    // Her, waving from behind the title, fading into the water below her waist.
    glow(cr, w / 2, layout.figureTop + 90, w * 0.42, palette::white, 0.45);
    // She is drawn into a group so the mask below fades her as one layer. Translate, scale and
    // translate again map the heroine's point (335, 40) to (w / 2, figureTop) at figureScale.
    cairo_push_group(cr);
    cairo_save(cr);
    cairo_translate(cr, w / 2, layout.figureTop);
    cairo_scale(cr, layout.figureScale, layout.figureScale);
    cairo_translate(cr, -335, -40);
    drawHeroine(cr, 1);
    cairo_restore(cr);
    cairo_pop_group_to_source(cr);
    // The mask is in picture coordinates because the matrix is already restored: it is opaque
    // above fadeFrom, clear below fadeTo and linear between them. The pattern is destroyed once
    // the mask has been applied.
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, layout.fadeFrom, 0, layout.fadeTo);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
    for (int i = 0; i < 14; ++i)
    {
        // Bubbles come after her, so they float in front of her.
        bubble(cr, random.range(0, w), random.range(layout.logoY - 20, layout.floorY), random.range(3, 10));
    }
    // Text is drawn last, over everything else; the subtitle sits 42 below the title.
    TextStyle title;
    title.size = 40;
    title.fill = palette::white;
    title.gradient = true;
    title.fillBottom = palette::galleryPink;
    title.outline = palette::pink;
    title.outlineWidth = 6;
    title.maxWidth = w - 30;
    drawText(cr, "海底水族馆", w / 2, layout.logoY, title);
    TextStyle sub = outlined(18, palette::outlineBlue, 4);
    sub.maxWidth = w - 60;
    drawText(cr, "和她一起养育海洋生物", w / 2, layout.logoY + 42, sub);
    for (int i = 0; i < 8; ++i)
    {
        // Beside her, not over her face.
        double x = i % 2 ? random.range(16, w * 0.3) : random.range(w * 0.7, w - 16);
        // Odd i take the left 30% of the width and even i the right 30%; heights run from 50 above
        // the logo down to where her fade begins.
        sparkle(cr, x, random.range(layout.logoY - 50, layout.fadeFrom), random.range(4, 9), palette::yellow);
    }
}

// Draws count wedges from the centre, each half of its angular step, so wedges and gaps alternate;
// e.g. count 16 gives a 22.5-degree step with 11.25-degree wedges. The radius is half the
// diagonal, 226.3 for 320 by 320, so the wedges reach the corners.
void rays(cairo_t* cr, double w, double h, Rgb c, int count, double alpha)
{
    double cx = w / 2;
    double cy = h / 2;
    double r = std::hypot(w, h) / 2;
    for (int i = 0; i < count; ++i)
    {
        double a0 = 2 * kPi * i / count;
        double a1 = a0 + kPi / count;
        // Each wedge gets its own radial gradient, at alpha in the centre and clear at r,
        // destroyed after its fill.
        cairo_pattern_t* gradient = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
        cairo_pattern_add_color_stop_rgba(gradient, 0, c.r, c.g, c.b, alpha);
        cairo_pattern_add_color_stop_rgba(gradient, 1, c.r, c.g, c.b, 0);
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, r, a0, a1);
        cairo_close_path(cr);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
    }
}

// Draws a warm glow, strongest at the bottom edge and clear at the top, with ten vertical white
// beams and twelve gold sparkles over it.
void lightBand(cairo_t* cr, double w, double h)
{
    // Rises from the bottom edge (the band's anchor).
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, h, 0, 0);
    cairo_pattern_add_color_stop_rgba(gradient, 0, 1, 0.95, 0.6, 0.9);
    cairo_pattern_add_color_stop_rgba(gradient, 1, 1, 0.95, 0.6, 0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    // The stream name is the file this band is registered under.
    Pcg32 random = Pcg32::forName("bg_right01.png");
    for (int i = 0; i < 10; ++i)
    {
        double x = random.range(0, w);
        double bw = random.range(6, 22);
        cairo_pattern_t* beam = cairo_pattern_create_linear(0, h, 0, 0);
        cairo_pattern_add_color_stop_rgba(beam, 0, 1, 1, 1, 0.7);
        cairo_pattern_add_color_stop_rgba(beam, 1, 1, 1, 1, 0);
        cairo_rectangle(cr, x, 0, bw, h);
        cairo_set_source(cr, beam);
        cairo_fill(cr);
        cairo_pattern_destroy(beam);
    }
    for (int i = 0; i < 12; ++i)
    {
        sparkle(cr, random.range(0, w), random.range(0, h), random.range(3, 8), palette::gold);
    }
}

/// Draws `motif` at the 9 wrapped offsets so the tile repeats without seams.
void wrapped(cairo_t* cr, double w, double h, const std::function<void(double, double)>& motif)
{
    for (int dy = -1; dy <= 1; ++dy)
    {
        for (int dx = -1; dx <= 1; ++dx)
        {
            // The motif is drawn in tile coordinates shifted by each offset. A shape cut at one
            // edge is completed at the opposite edge by the copy from the neighbouring offset,
            // which works only for shapes no larger than one tile. The offsets are also passed to
            // the motif; patternTile ignores them.
            cairo_save(cr);
            cairo_translate(cr, dx * w, dy * h);
            motif(dx * w, dy * h);
            cairo_restore(cr);
        }
    }
}

// Fills the tile with base, then draws one motif through wrapped: kind 0 gives dots, kind 1
// hearts, and any other value stars. The motif coordinates reach 58 and assume a 64 by 64 tile,
// the size every caller passes.
void patternTile(cairo_t* cr, double w, double h, Rgb base, Rgb motifColour, int kind)
{
    cairo_rectangle(cr, 0, 0, w, h);
    setColour(cr, base);
    cairo_fill(cr);
    wrapped(cr, w, h,
            [&](double, double)
            {
                if (kind == 0)
                {
                    // Bubbles and dots.
                    softDisc(cr, 12, 14, 6, 1, motifColour, 0.6);
                    softDisc(cr, 44, 40, 9, 1, motifColour, 0.45);
                    softDisc(cr, 58, 6, 3, 1, motifColour, 0.6);
                    softDisc(cr, 22, 52, 3, 1, motifColour, 0.6);
                }
                else if (kind == 1)
                {
                    heartPath(cr, 16, 18, 14);
                    setColour(cr, motifColour, 0.5);
                    cairo_fill(cr);
                    heartPath(cr, 48, 50, 12);
                    setColour(cr, motifColour, 0.5);
                    cairo_fill(cr);
                    softDisc(cr, 50, 14, 2.5, 1, motifColour, 0.6);
                    softDisc(cr, 14, 48, 2.5, 1, motifColour, 0.6);
                }
                else
                {
                    starPath(cr, 16, 16, 8, 3.5, 5);
                    setColour(cr, motifColour, 0.5);
                    cairo_fill(cr);
                    starPath(cr, 48, 48, 6, 2.6, 5, 0.3);
                    setColour(cr, motifColour, 0.5);
                    cairo_fill(cr);
                    softDisc(cr, 50, 16, 2, 1, motifColour, 0.6);
                    softDisc(cr, 16, 50, 2, 1, motifColour, 0.6);
                }
            });
}

// Every picture built here is 320 by 570.
Picture screen(const std::string& name, DrawFn draw)
{
    return picture(name, kScreenW, kScreenH, std::move(draw));
}

} // namespace

// Builds the list in a fixed order: four tanks, the lab, three rooms, the library, the story
// scenes, the shop, the profile, two titles, then the tile, ray and light pictures.
std::vector<Picture> backgroundFiles()
{
    std::vector<Picture> out;
    const SeaLook tanks[] = {
        {rgb(120, 226, 240), rgb(40, 170, 210), rgb(20, 110, 170), rgb(250, 226, 170), palette::green, false},
        {rgb(150, 140, 230), rgb(90, 90, 190), rgb(40, 40, 120), rgb(200, 190, 230), palette::mint, false},
        {rgb(30, 80, 140), rgb(14, 44, 96), rgb(6, 16, 44), rgb(90, 100, 130), rgb(40, 130, 120), false},
        {rgb(60, 40, 130), rgb(90, 60, 170), rgb(30, 30, 90), rgb(230, 200, 240), palette::lavender, true},
    };
    for (int n = 0; n < 4; ++n)
    {
        char name[32];
        // n runs from 0 to 3, giving bg_Aquarium100.png to bg_Aquarium103.png; 32 bytes hold these
        // names.
        std::snprintf(name, sizeof name, "bg_Aquarium10%d.png", n);
        SeaLook look = tanks[n];
        // The lambda captures look and file by value, so it keeps no reference to loop locals that
        // end with each iteration; every tank passes 0.7 as its floor fraction.
        std::string file = name;
        // The tank screen's footer covers the bottom 105 points: the floor stands above it.
        out.push_back(
            screen(file, [look, file](cairo_t* cr, double w, double h) { seaScene(cr, w, h, look, file, 0.7); }));
    }
    out.push_back(screen("GameLabo.png", [](cairo_t* cr, double w, double h) { lab(cr, w, h); }));
    const RoomLook rooms[] = {
        {rgb(255, 214, 226), rgb(222, 170, 128), palette::sky, palette::wood},
        {rgb(255, 222, 180), rgb(200, 150, 110), rgb(255, 170, 120), rgb(170, 120, 90)},
        {rgb(120, 130, 190), rgb(110, 90, 110), rgb(40, 50, 110), rgb(120, 100, 130)},
    };
    for (int n = 0; n < 3; ++n)
    {
        // Three rooms, GameBack100.png to GameBack102.png, each drawing its stream from its own
        // file name.
        std::string file = "GameBack10" + std::to_string(n) + ".png";
        RoomLook look = rooms[n];
        out.push_back(screen(file, [look, file](cairo_t* cr, double w, double h) { room(cr, w, h, look, file); }));
    }
    out.push_back(screen("GameBack300.png", [](cairo_t* cr, double w, double h) { libraryRoom(cr, w, h); }));
    const auto& stories = SharedNames::storyBackgrounds();
    for (const std::string& stem : stories)
    {
        // rfind from position 0 can only match at the start, so this is a prefix test; stems
        // without the StoryBG prefix are skipped.
        if (stem.rfind("StoryBG", 0) != 0)
        {
            continue;
        }
        std::string file = stem + ".png";
        // Parses the digits after the seven-letter prefix, e.g. StoryBG03 gives 3; std::stoi
        // throws std::invalid_argument if no digit follows.
        int number = std::stoi(stem.substr(7));
        out.push_back(screen(
            file,
            [number, file](cairo_t* cr, double w, double h)
            {
                // Numbers 1 to 5 pick a fixed scene; any other number, such as 6, falls to the
                // sunset sky with a sun.
                switch (number)
                {
                case 1:
                    skyBackdrop(cr, w, h, rgb(110, 200, 250), rgb(200, 240, 255), palette::aqua, false, false, file);
                    break;
                case 2:
                    hall(cr, w, h);
                    break;
                case 3:
                    rain(cr, w, h);
                    break;
                case 4:
                    skyBackdrop(cr, w, h, rgb(10, 16, 60), rgb(60, 50, 130), palette::deepSea, true, false, file);
                    break;
                case 5:
                    seaScene(cr, w, h,
                             SeaLook{rgb(20, 60, 110), rgb(10, 30, 70), rgb(4, 10, 30), rgb(70, 80, 110),
                                     rgb(60, 170, 160), true},
                             file);
                    break;
                default:
                    skyBackdrop(cr, w, h, rgb(250, 150, 110), rgb(255, 210, 150), rgb(200, 100, 120), false, true,
                                file);
                    break;
                }
            }));
    }
    out.push_back(screen("GameShop.png", [](cairo_t* cr, double w, double h) { shop(cr, w, h); }));
    out.push_back(screen("bg_profile.png", [](cairo_t* cr, double w, double h)
                         { heartsBackdrop(cr, w, h, palette::galleryPink, rgb(255, 160, 200), "bg_profile.png"); }));
    // Types 4 and 5 give img_title_4.png and img_title_5.png, at their own heights rather than the
    // 570 used by screen().
    for (int type = 4; type <= 5; ++type)
    {
        std::string file = "img_title_" + std::to_string(type) + ".png";
        // Each fills its screen: 480 points high for type 4 (tablets show its top 427), 568 for type 5.
        out.push_back(picture(file, 320, type == 4 ? 480 : 568,
                              [file](cairo_t* cr, double w, double h) { titleArt(cr, w, h, file); }));
    }
    // 64 by 64, to match the coordinates of patternTile's motifs; kind 0 draws white dots on pale
    // blue.
    out.push_back(wholePicture("patern.png", 64, 64,
                               [](cairo_t* cr, double w, double h)
                               { patternTile(cr, w, h, rgb(220, 246, 255), palette::white, 0); }));
    // Sixteen white wedges, at 0.8 opacity in the centre.
    out.push_back(
        picture("ray.png", 320, 320, [](cairo_t* cr, double w, double h) { rays(cr, w, h, palette::white, 16, 0.8); }));
    // Wedges first, then a white glow over the centre.
    out.push_back(picture("bg_mc.png", 320, 320,
                          [](cairo_t* cr, double w, double h)
                          {
                              rays(cr, w, h, palette::yellow, 12, 0.75);
                              glow(cr, w / 2, h / 2, w * 0.4, palette::white, 0.8);
                          }));
    out.push_back(picture("bg_right01.png", 320, 200, [](cairo_t* cr, double w, double h) { lightBand(cr, w, h); }));
    out.push_back(picture("bg_right02.png", 300, 300,
                          [](cairo_t* cr, double w, double h)
                          {
                              rays(cr, w, h, palette::gold, 20, 0.7);
                              glow(cr, w / 2, h / 2, w * 0.3, palette::white, 0.9);
                          }));
    return out;
}

// Two more 64 by 64 repeating tiles: hearts on pink and stars on a pale settings blue.
std::vector<Picture> backgroundTiles()
{
    return {
        wholePicture("bg_voice.png", 64, 64,
                     [](cairo_t* cr, double w, double h)
                     { patternTile(cr, w, h, palette::galleryPink, palette::white, 1); }),
        wholePicture("bg_setting.png", 64, 64,
                     [](cairo_t* cr, double w, double h)
                     { patternTile(cr, w, h, lighter(palette::settingsBlue, 0.55), palette::white, 2); }),
    };
}

} // namespace content::art
