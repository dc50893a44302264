/*
 * Draws the forty catchable creatures with cairo and packages them as pictures in three sets: big
 * image files, sheet frames that follow five egg and baby frames, and round encyclopedia
 * thumbnails. drawCreature turns an id into a rarity, a body plan from kBodies, a colour variant
 * and a pattern kind. It then sets round joins and caps, adds a rarity glow, draws the body shrunk
 * to 92% about the box centre and scatters sparkles. Each body function works in the same 160 ×
 * 160 box and draws back to front, sharing shade, pattern and creatureFace for fills, markings and
 * faces. One Pcg32 per drawing supplies first the pattern's spots and then the sparkles.
 */
#include "game/content/art/Creatures.h"

#include "game/content/SharedNames.h"
#include "game/content/art/Eggs.h"
#include "game/content/art/Paint.h"
#include "game/content/art/Pcg32.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace content::art
{

namespace
{

// Number of creature ids. drawCreature reduces an id modulo this for the body and rarity tables,
// and every picture list below loops over ids 0..39.
constexpr int kCreatureCount = 40;

// Body plan: drawBody picks the drawing function from it, one function per enumerator.
enum class Body
{
    Fish,
    Jelly,
    Squid,
    Crab,
    Star,
    Puffer,
    Seahorse,
    Turtle,
};

// Each creature's shape by its name in the creature table: a starfish drawn as a crab, or a jellyfish as a
// turtle, is not the creature the popup names. The shells, the snail, the princess and the king of the deep,
// with no shape of their own, keep the one they had.
constexpr Body kBodies[kCreatureCount] = {
    Body::Fish, Body::Fish,   Body::Fish,     Body::Star,  Body::Jelly,  Body::Jelly,    Body::Jelly,    Body::Fish,
    Body::Fish, Body::Crab,   Body::Crab,     Body::Squid, Body::Fish,   Body::Fish,     Body::Seahorse, Body::Turtle,
    Body::Fish, Body::Crab,   Body::Seahorse, Body::Jelly, Body::Fish,   Body::Seahorse, Body::Fish,     Body::Turtle,
    Body::Fish, Body::Fish,   Body::Seahorse, Body::Crab,  Body::Puffer, Body::Turtle,   Body::Jelly,    Body::Squid,
    Body::Fish, Body::Turtle, Body::Fish,     Body::Jelly, Body::Star,   Body::Jelly,    Body::Seahorse, Body::Seahorse,
};

// A variant's three colours. body is the main gradient. belly is the belly patch, and also the
// pattern colour for jelly, crab and seahorse. fin colours tails, fins and crests, and is the
// pattern colour for fish, squid, star, puffer and turtle.
struct Colours
{
    Rgb body;
    Rgb belly;
    Rgb fin;
};

// Five palettes picked in drawCreature by (id / 8 + id % 3) % 5, so neighbouring ids cycle through
// three of them and each block of eight shifts the cycle. For example, id 17 gives (2 + 2) % 5 =
// 4, the lavender row.
const Colours kVariants[] = {
    {palette::coral, palette::peach, palette::pink},
    {palette::sky, palette::white, palette::outlineBlue},
    {palette::mint, palette::cream, palette::green},
    {palette::amber, palette::yellow, palette::coral},
    {palette::lavender, palette::galleryPink, palette::violet},
};

/// Fills the path with a top-lit gradient of `c` and outlines it darker.
void shade(cairo_t* cr, Rgb c, double y0, double y1, double line = 2.5)
{
    // The gradient runs from 35% lighter at y0 to 10% darker at y1, and the stroke that follows
    // outlines the same path 45% darker. Callers pass the part's own top and bottom, so the
    // gradient spans just that part.
    fillVertical(cr, y0, y1, lighter(c, 0.35), darker(c, 0.1));
    setColour(cr, darker(c, 0.45));
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}

void creatureEye(cairo_t* cr, double x, double y, double r)
{
    // The eye is 1.1 r tall and ringed in ink at 0.18 r. The pupil sits a little down and right,
    // and the glint up and left.
    ellipsePath(cr, x, y, r, r * 1.1);
    setColour(cr, palette::white);
    cairo_fill_preserve(cr);
    strokeWith(cr, palette::ink, r * 0.18);
    ellipsePath(cr, x + r * 0.1, y + r * 0.1, r * 0.62, r * 0.72);
    setColour(cr, palette::ink);
    cairo_fill(cr);
    ellipsePath(cr, x - r * 0.1, y - r * 0.2, r * 0.25, r * 0.28);
    setColour(cr, palette::white);
    cairo_fill(cr);
}

void creatureFace(cairo_t* cr, double x, double y, double spacing, double eyeR)
{
    creatureEye(cr, x - spacing, y, eyeR);
    creatureEye(cr, x + spacing, y, eyeR);
    // Cheeks sit farther out than the eyes (1.6 × spacing) and 1.3 eyeR below them. The smile's
    // ends are 0.5 eyeR either side of x, and its curve bows 0.4 eyeR lower.
    softDisc(cr, x - spacing * 1.6, y + eyeR * 1.3, eyeR * 0.5, eyeR * 0.4, palette::pink, 0.45);
    softDisc(cr, x + spacing * 1.6, y + eyeR * 1.3, eyeR * 0.5, eyeR * 0.4, palette::pink, 0.45);
    cairo_move_to(cr, x - eyeR * 0.5, y + eyeR * 1.4);
    cairo_curve_to(cr, x - eyeR * 0.2, y + eyeR * 1.8, x + eyeR * 0.2, y + eyeR * 1.8, x + eyeR * 0.5, y + eyeR * 1.4);
    strokeWith(cr, palette::ink, eyeR * 0.22);
}

/// Spots or stripes clipped to the current path, which is kept.
void pattern(cairo_t* cr, int kind, Rgb c, Pcg32& random)
{
    // Kind 0 is plain and leaves the path untouched.
    if (kind == 0)
    {
        return;
    }
    // Clipping consumes the current path, so the path is copied first and appended back after the
    // restore. This leaves the caller able to stroke the same outline.
    cairo_path_t* outline = cairo_copy_path(cr);
    cairo_save(cr);
    cairo_clip(cr);
    if (kind == 1)
    {
        // Kind 1: nine spots placed at random within the 20..140 square, each taking four draws
        // from random. The clip trims any that fall outside the part.
        for (int i = 0; i < 9; ++i)
        {
            ellipsePath(cr, random.range(20, 140), random.range(20, 140), random.range(3, 7), random.range(3, 7));
        }
    }
    else
    {
        // Any other kind: six wavy bands at x 30, 50, …, 130, each running the full box height (y
        // 0 to 160), so only the clip decides where they show.
        for (int i = 0; i < 6; ++i)
        {
            double x = 30 + i * 20;
            cairo_move_to(cr, x, 0);
            cairo_curve_to(cr, x + 8, 50, x - 8, 110, x + 4, 160);
            cairo_line_to(cr, x + 12, 160);
            cairo_curve_to(cr, x, 110, x + 16, 50, x + 8, 0);
            cairo_close_path(cr);
        }
    }
    // All spots or bands are filled together in one fill at 55% opacity.
    setColour(cr, c, 0.55);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_append_path(cr, outline);
    cairo_path_destroy(outline);
}

// Faces left, with the eyes near x 52 and the tail spanning x 110..152. The tail and the top fin
// are drawn first so the body ellipse covers their roots.
void fish(cairo_t* cr, const Colours& c, int kind, Pcg32& random)
{
    // Tail and fins behind the body.
    cairo_move_to(cr, 110, 84);
    cairo_curve_to(cr, 130, 60, 145, 52, 152, 48);
    cairo_curve_to(cr, 144, 74, 144, 94, 152, 120);
    cairo_curve_to(cr, 145, 116, 130, 108, 110, 84);
    cairo_close_path(cr);
    shade(cr, c.fin, 48, 120);
    cairo_move_to(cr, 60, 46);
    cairo_curve_to(cr, 70, 20, 96, 18, 104, 30);
    cairo_curve_to(cr, 96, 40, 90, 46, 88, 52);
    cairo_close_path(cr);
    shade(cr, c.fin, 18, 52);
    ellipsePath(cr, 74, 86, 56, 42);
    // The body is filled by hand rather than through shade so the pattern can go between the fill
    // and the outline. The same fill, pattern and stroke order recurs in every body.
    fillVertical(cr, 44, 128, lighter(c.body, 0.35), darker(c.body, 0.1));
    pattern(cr, kind, c.fin, random);
    setColour(cr, darker(c.body, 0.45));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    ellipsePath(cr, 70, 108, 34, 14);
    setColour(cr, c.belly, 0.8);
    cairo_fill(cr);
    cairo_move_to(cr, 84, 96);
    cairo_curve_to(cr, 96, 104, 100, 116, 92, 122);
    cairo_curve_to(cr, 86, 112, 82, 104, 84, 96);
    // The pectoral fin over the body gets a thinner 1.5 outline.
    shade(cr, c.fin, 96, 122, 1.5);
    creatureFace(cr, 52, 78, 14, 10);
}

void jelly(cairo_t* cr, const Colours& c, int kind, Pcg32& random)
{
    // Six tentacles at x 38..123, 17 apart, drawn first so the bell covers their tops at y 92.
    for (int i = 0; i < 6; ++i)
    {
        double x = 38 + i * 17;
        cairo_move_to(cr, x, 92);
        cairo_curve_to(cr, x - 10, 112, x + 10, 130, x - 4, 152);
        strokeWith(cr, c.fin, 5, 0.8);
    }
    cairo_move_to(cr, 20, 96);
    cairo_curve_to(cr, 18, 36, 142, 36, 140, 96);
    // The scalloped rim is six curves of 20 points each, from x 140 back to x 20, where the bell
    // began, so the close meets it.
    for (int i = 0; i < 6; ++i)
    {
        double x0 = 140 - i * 20;
        cairo_curve_to(cr, x0 - 6, 104, x0 - 14, 104, x0 - 20, 96);
    }
    cairo_close_path(cr);
    // The bell is filled at 0.92 opacity, so the tentacle tops under it show faintly.
    fillVertical(cr, 36, 104, lighter(c.body, 0.5), c.body, 0.92);
    pattern(cr, kind, c.belly, random);
    setColour(cr, darker(c.body, 0.4));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    ellipsePath(cr, 58, 52, 14, 8);
    setColour(cr, palette::white, 0.6);
    cairo_fill(cr);
    creatureFace(cr, 80, 76, 16, 9);
}

void squid(cairo_t* cr, const Colours& c, int kind, Pcg32& random)
{
    for (int i = 0; i < 5; ++i)
    {
        // Five arms at x 52..108. Since (i − 2) runs −2..2, the outer arms swing out most: arm 0
        // ends at x 32 and arm 4 at x 128.
        double x = 52 + i * 14;
        cairo_move_to(cr, x, 104);
        cairo_curve_to(cr, x - 6, 124, x + 8 * (i - 2), 140, x + 10 * (i - 2), 154);
        strokeWith(cr, darker(c.body, 0.1), 8);
    }
    // Fins at the top of the mantle.
    cairo_move_to(cr, 80, 10);
    cairo_line_to(cr, 124, 44);
    cairo_line_to(cr, 36, 44);
    cairo_close_path(cr);
    shade(cr, c.fin, 10, 44);
    // The mantle is drawn over the fin triangle, which shows only above it.
    cairo_move_to(cr, 80, 16);
    cairo_curve_to(cr, 118, 30, 122, 80, 114, 110);
    cairo_curve_to(cr, 96, 118, 64, 118, 46, 110);
    cairo_curve_to(cr, 38, 80, 42, 30, 80, 16);
    cairo_close_path(cr);
    fillVertical(cr, 16, 118, lighter(c.body, 0.35), darker(c.body, 0.1));
    pattern(cr, kind, c.fin, random);
    setColour(cr, darker(c.body, 0.45));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    creatureFace(cr, 80, 82, 15, 9);
}

void crab(cairo_t* cr, const Colours& c, int kind, Pcg32& random)
{
    // side −1 then +1 mirrors every leg, claw and stalk about x 80.
    for (int side = -1; side <= 1; side += 2)
    {
        for (int leg = 0; leg < 3; ++leg)
        {
            // Leg k starts lower on the body edge (y 104 + 8k) and reaches farther out (56 + 4k,
            // then 60 + 4k from the centre).
            cairo_move_to(cr, 80 + side * 36, 104 + leg * 8);
            cairo_line_to(cr, 80 + side * (56 + leg * 4), 118 + leg * 10);
            cairo_line_to(cr, 80 + side * (60 + leg * 4), 138 + leg * 6);
            strokeWith(cr, darker(c.body, 0.2), 5);
        }
        // Claw arm and claw.
        cairo_move_to(cr, 80 + side * 40, 90);
        cairo_line_to(cr, 80 + side * 58, 64);
        strokeWith(cr, darker(c.body, 0.2), 7);
        // The claw is centred 60 out at y 50. shade's band 31..69 is the claw's own top and bottom
        // (50 ± 19).
        ellipsePath(cr, 80 + side * 60, 50, 17, 19);
        shade(cr, c.body, 31, 69);
        // A dark stroke from the claw centre toward the upper outside marks the pincer's gap.
        cairo_move_to(cr, 80 + side * 60, 50);
        cairo_line_to(cr, 80 + side * 68, 34);
        strokeWith(cr, darker(c.body, 0.45), 3);
        // Eye stalks.
        cairo_move_to(cr, 80 + side * 16, 76);
        cairo_line_to(cr, 80 + side * 18, 56);
        strokeWith(cr, darker(c.body, 0.2), 5);
    }
    // The body is drawn after the legs, arms and stalks so it hides their roots. The eyes at x 62
    // and 98 (80 ∓ 18) then sit on the stalk tops near y 56.
    ellipsePath(cr, 80, 98, 48, 30);
    fillVertical(cr, 68, 128, lighter(c.body, 0.35), darker(c.body, 0.1));
    pattern(cr, kind, c.belly, random);
    setColour(cr, darker(c.body, 0.45));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    creatureEye(cr, 62, 52, 9);
    creatureEye(cr, 98, 52, 9);
    cairo_move_to(cr, 72, 104);
    cairo_curve_to(cr, 76, 110, 84, 110, 88, 104);
    strokeWith(cr, palette::ink, 2.2);
    softDisc(cr, 56, 100, 5, 4, palette::pink, 0.5);
    softDisc(cr, 104, 100, 5, 4, palette::pink, 0.5);
}

void star(cairo_t* cr, const Colours& c, int kind, Pcg32& random)
{
    starPath(cr, 80, 86, 70, 32, 5);
    fillVertical(cr, 16, 150, lighter(c.body, 0.35), darker(c.body, 0.1));
    cairo_save(cr);
    cairo_clip(cr);
    // The dots lie along each arm's direction, starting straight up (−π/2) and stepping 72°, at
    // 31, 44 and 57 from the centre. They are clipped to the star.
    for (int arm = 0; arm < 5; ++arm)
    {
        double angle = -kPi / 2 + arm * 2 * kPi / 5;
        for (int k = 1; k <= 3; ++k)
        {
            ellipsePath(cr, 80 + std::cos(angle) * (18 + k * 13), 86 + std::sin(angle) * (18 + k * 13), 3.5, 3.5);
        }
    }
    setColour(cr, c.belly, 0.9);
    cairo_fill(cr);
    cairo_restore(cr);
    // The fill consumed the path and the restore dropped the clip, so the star path is added again
    // for the pattern and the outline.
    starPath(cr, 80, 86, 70, 32, 5);
    // Stripes (kind 2) become spots, so a starfish is either plain or spotted.
    pattern(cr, kind == 2 ? 1 : kind, c.fin, random);
    setColour(cr, darker(c.body, 0.45));
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    creatureFace(cr, 80, 84, 12, 8);
}

void puffer(cairo_t* cr, const Colours& c, int kind, Pcg32& random)
{
    // Eighteen spikes every 20°: each base is centred 50 from the middle, with corners 6 away at
    // ±1.4 rad from the spike's direction, and each tip is at 66. All spikes are shaded as one
    // path, then the round body of radius 54 covers their bases.
    for (int i = 0; i < 18; ++i)
    {
        double angle = i * 2 * kPi / 18;
        double x = 80 + std::cos(angle) * 50;
        double y = 84 + std::sin(angle) * 50;
        cairo_move_to(cr, x + std::cos(angle + 1.4) * 6, y + std::sin(angle + 1.4) * 6);
        cairo_line_to(cr, 80 + std::cos(angle) * 66, 84 + std::sin(angle) * 66);
        cairo_line_to(cr, x + std::cos(angle - 1.4) * 6, y + std::sin(angle - 1.4) * 6);
        cairo_close_path(cr);
    }
    shade(cr, c.fin, 18, 150, 1.5);
    ellipsePath(cr, 80, 84, 54, 54);
    fillVertical(cr, 30, 138, lighter(c.body, 0.4), darker(c.body, 0.1));
    pattern(cr, kind, c.fin, random);
    setColour(cr, darker(c.body, 0.45));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    ellipsePath(cr, 80, 110, 34, 20);
    setColour(cr, c.belly, 0.8);
    cairo_fill(cr);
    creatureFace(cr, 80, 78, 17, 10);
}

void seahorse(cairo_t* cr, const Colours& c, int kind, Pcg32& random)
{
    // Dorsal fin.
    cairo_move_to(cr, 100, 70);
    cairo_curve_to(cr, 126, 70, 128, 100, 104, 108);
    cairo_close_path(cr);
    shade(cr, c.fin, 70, 108);
    // Body: head with snout, belly, curled tail.
    cairo_move_to(cr, 70, 20);
    cairo_curve_to(cr, 96, 14, 108, 34, 100, 56);
    cairo_curve_to(cr, 112, 76, 112, 104, 96, 122);
    cairo_curve_to(cr, 88, 134, 92, 150, 106, 148);
    cairo_curve_to(cr, 116, 146, 114, 134, 106, 134);
    cairo_curve_to(cr, 104, 144, 84, 148, 80, 132);
    cairo_curve_to(cr, 76, 118, 84, 110, 80, 96);
    cairo_curve_to(cr, 64, 88, 60, 70, 70, 58);
    // The snout juts left to x 30..36 between y 44 and 58.
    cairo_line_to(cr, 36, 58);
    cairo_curve_to(cr, 30, 56, 30, 46, 36, 44);
    cairo_line_to(cr, 60, 40);
    cairo_curve_to(cr, 56, 30, 60, 22, 70, 20);
    cairo_close_path(cr);
    fillVertical(cr, 14, 150, lighter(c.body, 0.35), darker(c.body, 0.1));
    // Spots (kind 1) become stripes, so a seahorse is either plain or striped.
    pattern(cr, kind == 1 ? 2 : kind, c.belly, random);
    setColour(cr, darker(c.body, 0.45));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Crest.
    starPath(cr, 80, 20, 10, 5, 3, 0.2);
    shade(cr, c.fin, 10, 30, 1.5);
    // A single eye, since the seahorse is drawn in profile.
    creatureEye(cr, 80, 40, 8);
    softDisc(cr, 88, 54, 5, 4, palette::pink, 0.5);
}

void turtle(cairo_t* cr, const Colours& c, int kind, Pcg32& random)
{
    // Skin is mint with 40% of the variant's belly colour mixed in, so the head and flippers take
    // on the variant's tint.
    Rgb skin = mix(palette::mint, c.belly, 0.4);
    // Flippers and head.
    const double flippers[][3] = {{38, 70, -0.6}, {122, 70, 0.6}, {44, 118, 0.5}, {116, 118, -0.5}};
    // Each flipper ellipse is built under a translate and a rotate. Cairo keeps the path in device
    // space, so the rotated shape survives the restore. It is then shaded in plain coordinates
    // over a band 12 above and below the flipper's centre.
    for (const auto& flipper : flippers)
    {
        cairo_save(cr);
        cairo_translate(cr, flipper[0], flipper[1]);
        cairo_rotate(cr, flipper[2]);
        ellipsePath(cr, 0, 0, 20, 11);
        cairo_restore(cr);
        shade(cr, skin, flipper[1] - 12, flipper[1] + 12, 2);
    }
    // The head is drawn before the shell, whose top at y 56 overlaps the neck.
    ellipsePath(cr, 80, 38, 24, 22);
    shade(cr, skin, 16, 60);
    creatureEye(cr, 70, 36, 7);
    creatureEye(cr, 90, 36, 7);
    cairo_move_to(cr, 74, 48);
    cairo_curve_to(cr, 77, 52, 83, 52, 86, 48);
    strokeWith(cr, palette::ink, 2);
    // Shell with plates.
    ellipsePath(cr, 80, 96, 50, 40);
    fillVertical(cr, 56, 136, lighter(c.body, 0.35), darker(c.body, 0.15));
    pattern(cr, kind, c.fin, random);
    setColour(cr, darker(c.body, 0.45));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Six plates on a 28 × 22 ellipse at 60° steps, plus one in the middle. All go into one path
    // and are filled together at 80% opacity, with no outline.
    for (int i = 0; i < 6; ++i)
    {
        double angle = i * kPi / 3;
        double px = 80 + std::cos(angle) * 28;
        double py = 96 + std::sin(angle) * 22;
        starPath(cr, px, py, 9, 8, 3, angle);
    }
    starPath(cr, 80, 96, 14, 13, 3);
    setColour(cr, lighter(c.body, 0.45), 0.8);
    cairo_fill(cr);
}

void drawBody(cairo_t* cr, Body body, const Colours& c, int kind, Pcg32& random)
{
    switch (body)
    {
    case Body::Fish:
        fish(cr, c, kind, random);
        break;
    case Body::Jelly:
        jelly(cr, c, kind, random);
        break;
    case Body::Squid:
        squid(cr, c, kind, random);
        break;
    case Body::Crab:
        crab(cr, c, kind, random);
        break;
    case Body::Star:
        star(cr, c, kind, random);
        break;
    case Body::Puffer:
        puffer(cr, c, kind, random);
        break;
    case Body::Seahorse:
        seahorse(cr, c, kind, random);
        break;
    case Body::Turtle:
        turtle(cr, c, kind, random);
        break;
    }
}

// Formats n into pattern, which must take exactly one int. snprintf truncates anything past 47
// characters. For example, ("cb_1%02d", 7) gives "cb_107".
std::string named(const char* pattern, int n)
{
    char name[48];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

Picture creaturePicture(const std::string& name, int id)
{
    // The picture is always 160 × 160, and the callback ignores the size it is handed because
    // drawCreature draws in that fixed box.
    return picture(name, 160, 160, [id](cairo_t* cr, double, double) { drawCreature(cr, id); });
}

/// The egg every used egg item becomes in the tank; the tutorial's glows.
void tankEgg(cairo_t* cr, double w, double h, bool glowing)
{
    // The glow's radius is half the smaller side. The egg's box starts 8% down and is 86% of the
    // height.
    if (glowing)
    {
        glow(cr, w / 2, h / 2, std::min(w, h) / 2, palette::yellow, 0.5);
    }
    drawEgg(cr, Box{0, h * 0.08, w, h * 0.86}, EggKind::Plain);
}

void baby(cairo_t* cr, double w, double h, Rgb c, double stage)
{
    // A round young creature that grows fins with its stage.
    double r = std::min(w, h) * 0.36;
    double cx = w / 2;
    double cy = h * 0.54;
    // Stage 0 skips the fins and crest. Otherwise the fin tips rise by 0.5 r × stage and the
    // crest's outer radius is 0.45 r × stage. For example, 80 × 80 at stage 1 gives r 28.8 and
    // centre (40, 43.2), with fin tips at x 40 ± 38.9 and y 28.8.
    if (stage > 0)
    {
        for (int side = -1; side <= 1; side += 2)
        {
            cairo_move_to(cr, cx + side * r * 0.8, cy);
            cairo_line_to(cr, cx + side * r * 1.35, cy - r * 0.5 * stage);
            cairo_line_to(cr, cx + side * r * 1.35, cy + r * 0.5);
            cairo_close_path(cr);
        }
        // Both fins form one path shaded pink, drawn before the body so it covers their roots. The
        // crest is shaded amber.
        shade(cr, palette::pink, cy - r, cy + r, 1.5);
        starPath(cr, cx, cy - r * 0.95, r * 0.45 * stage, r * 0.2, 3);
        shade(cr, palette::amber, cy - r * 1.4, cy - r * 0.8, 1.5);
    }
    ellipsePath(cr, cx, cy, r, r * 0.92);
    fillVertical(cr, cy - r, cy + r, lighter(c, 0.4), c);
    strokeWith(cr, darker(c, 0.45), 2);
    creatureFace(cr, cx, cy - r * 0.1, r * 0.36, r * 0.22);
}

} // namespace

void drawCreature(cairo_t* cr, int id)
{
    // Rarity and body are looked up with id reduced modulo 40. The variant and kind formulas below
    // use id itself.
    int rarity = SharedNames::creatureRarities()[static_cast<size_t>(id) % kCreatureCount];
    Body body = kBodies[static_cast<size_t>(id) % kCreatureCount];
    const Colours& colours = kVariants[(id / 8 + id % 3) % 5];
    // The pattern kind is the same for each block of eight ids: 0–7 plain, 8–15 spots, 16–23
    // stripes, 24–31 plain, 32–39 spots.
    int kind = (id / 8) % 3;
    // The generator is made from a name that includes the id. The pattern spots and the sparkles
    // both draw from it in turn, so a spotted creature uses 36 draws before its sparkles and they
    // land elsewhere than they would without spots.
    Pcg32 random = Pcg32::forName("creature" + std::to_string(id));
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Only rarity 2 and up gets a glow, with opacity 0.25 + 0.12 × rarity: 0.49 at rarity 2 and
    // 0.73 at rarity 4.
    if (rarity >= 2)
    {
        glow(cr, 80, 84, 80, lighter(rarityColour(rarity), 0.3), 0.25 + 0.12 * rarity);
    }
    // Keep the art clear of the box edges, where the packer trims.
    cairo_translate(cr, 80, 80);
    cairo_scale(cr, 0.92, 0.92);
    cairo_translate(cr, -80, -80);
    drawBody(cr, body, colours, kind, random);
    // The restore comes before the sparkles, so they are drawn unscaled in a ring 52..70 from (80,
    // 82), around the shrunk body.
    cairo_restore(cr);
    // Sparkle count: rarity 1 gets none, 2 gets two, 3 gets four, and any other value gets seven.
    // Only rarity 4 sparkles in gold.
    int sparkles = rarity == 1 ? 0 : rarity == 2 ? 2 : rarity == 3 ? 4 : 7;
    for (int i = 0; i < sparkles; ++i)
    {
        double angle = random.range(0, 2 * kPi);
        double radius = random.range(52, 70);
        sparkle(cr, 80 + std::cos(angle) * radius, 82 + std::sin(angle) * radius, random.range(5, 9),
                rarity == 4 ? palette::gold : palette::white);
    }
}

std::vector<Picture> creatureFiles()
{
    std::vector<Picture> out;
    for (int id = 0; id < kCreatureCount; ++id)
    {
        // Produces big/cb_100.png through big/cb_139.png.
        out.push_back(creaturePicture(named("big/cb_1%02d.png", id), id));
    }
    return out;
}

std::vector<Picture> creatureSheetFrames()
{
    std::vector<Picture> out;
    // The growth frames come first, at fixed sizes: two 48 × 56 eggs (glowing, then plain), then
    // babies of 56, 64 and 80 points at stages 0, 0.6 and 1.
    out.push_back(picture("c_100.png", 48, 56, [](cairo_t* cr, double w, double h) { tankEgg(cr, w, h, true); }));
    out.push_back(picture("c_101.png", 48, 56, [](cairo_t* cr, double w, double h) { tankEgg(cr, w, h, false); }));
    out.push_back(
        picture("c_102.png", 56, 56, [](cairo_t* cr, double w, double h) { baby(cr, w, h, palette::sky, 0); }));
    out.push_back(
        picture("c_103.png", 64, 64, [](cairo_t* cr, double w, double h) { baby(cr, w, h, palette::aqua, 0.6); }));
    out.push_back(
        picture("c_104.png", 80, 80, [](cairo_t* cr, double w, double h) { baby(cr, w, h, palette::mint, 1.0); }));
    for (int id = 0; id < kCreatureCount; ++id)
    {
        // The sheet's creature frames take the same numbers as the big files, but without the
        // folder or extension.
        out.push_back(creaturePicture(named("cb_1%02d", id), id));
    }
    return out;
}

std::vector<Picture> creatureThumbnails()
{
    std::vector<Picture> out;
    for (int id = 0; id < kCreatureCount; ++id)
    {
        out.push_back(picture(named("cb_frame_1%02d", id), 64, 64,
                              [id](cairo_t* cr, double w, double h)
                              {
                                  // The id indexes the rarity table unreduced; ids here run 0..39.
                                  int rarity = SharedNames::creatureRarities()[static_cast<size_t>(id)];
                                  Rgb rim = rarityColour(rarity);
                                  // The disc is inset 1.5 so the 3-wide rim stroke stays inside
                                  // the picture.
                                  cairo_arc(cr, w / 2, h / 2, w / 2 - 1.5, 0, 2 * kPi);
                                  fillVertical(cr, 0, h, palette::white, lighter(palette::sky, 0.5));
                                  strokeWith(cr, rim, 3);
                                  cairo_save(cr);
                                  // The creature is clipped to a circle 3 inside the edge, within
                                  // the rim. Its 160 box is then scaled to the thumbnail: 64 / 160
                                  // = 0.4.
                                  cairo_arc(cr, w / 2, h / 2, w / 2 - 3, 0, 2 * kPi);
                                  cairo_clip(cr);
                                  cairo_scale(cr, w / 160, h / 160);
                                  drawCreature(cr, id);
                                  cairo_restore(cr);
                              }));
    }
    return out;
}

} // namespace content::art
