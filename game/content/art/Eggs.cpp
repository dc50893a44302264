/*
 * Paints the five item eggs with cairo inside a given box, and maps item ids to egg kinds. drawEgg
 * builds the shell outline with shellPath and fills it with a vertical gradient of the kind's
 * shell colour. It then clips to the shell to add that kind's markings and a shadow crescent on
 * the lower right. Finally it strokes the outline in the kind's line colour and adds a white
 * highlight at the upper left. Fills, clips and strokes consume the path, so the shell outline is
 * rebuilt each time it is needed.
 */
#include "game/content/art/Eggs.h"

#include <cmath>

namespace content::art
{

namespace
{

// A kind's shell colour (the gradient's dark end) and the colour of its outline.
struct EggLook
{
    Rgb shell;
    Rgb line;
};

EggLook lookOf(EggKind kind)
{
    switch (kind)
    {
    case EggKind::Plain:
        return {palette::cream, rgb(214, 150, 120)};
    case EggKind::Blue:
        return {rgb(96, 170, 240), darker(palette::outlineBlue, 0.3)};
    case EggKind::Golden:
        return {palette::gold, rgb(176, 110, 10)};
    case EggKind::Rainbow:
        return {palette::white, palette::lavender};
    case EggKind::Star:
        return {rgb(70, 56, 150), palette::deepSea};
    }
    // Reached only by a value outside the five enumerators.
    return {palette::cream, palette::wood};
}

void shellPath(cairo_t* cr, Box b)
{
    // The widest point lies at cy + 0.23 × hh. For a 100-tall box that is 11.5 below the middle,
    // and the top curves in more sharply (0.63 rx handles) than the bottom (0.53 rx).
    double cx = b.cx();
    double rx = b.w / 2;
    double top = b.y;
    double bottom = b.y + b.h;
    double cy = b.cy();
    double hh = b.h / 2;
    // Widest below the middle, narrower at the top.
    cairo_move_to(cr, cx, top);
    cairo_curve_to(cr, cx + rx * 0.63, top, cx + rx, cy - hh * 0.23, cx + rx, cy + hh * 0.23);
    cairo_curve_to(cr, cx + rx, cy + hh * 0.73, cx + rx * 0.53, bottom, cx, bottom);
    cairo_curve_to(cr, cx - rx * 0.53, bottom, cx - rx, cy + hh * 0.73, cx - rx, cy + hh * 0.23);
    cairo_curve_to(cr, cx - rx, cy - hh * 0.23, cx - rx * 0.63, top, cx, top);
    cairo_close_path(cr);
}

/// The markings of each kind, drawn clipped to the shell.
void markings(cairo_t* cr, Box b, EggKind kind)
{
    // One hundredth of the shell's height. Marks are sized in u so they scale with the egg: a
    // 50-tall shell gives u 0.5 and spots of radius 2.5 to 4.5.
    double u = b.h / 100;
    switch (kind)
    {
    case EggKind::Plain:
    {
        // Pink and sky spots.
        const double spots[][3] = {{-0.22, 0.34, 7}, {0.2, 0.5, 9}, {-0.12, 0.7, 8}, {0.3, 0.78, 6}, {0.02, 0.22, 5}};
        for (int i = 0; i < 5; ++i)
        {
            ellipsePath(cr, b.cx() + spots[i][0] * b.w, b.y + spots[i][1] * b.h, spots[i][2] * u,
                        spots[i][2] * u * 0.9);
            // Spots alternate: even ones are pink, odd ones sky.
            setColour(cr, i % 2 ? palette::sky : rgb(255, 150, 180), 0.9);
            cairo_fill(cr);
        }
        break;
    }
    case EggKind::Blue:
        // Two white waves round the middle.
        for (int band = 0; band < 2; ++band)
        {
            // The waves sit at 48% and 64% of the height. Each is six S-curves running from 4 left
            // of the shell to 4 past its right side, so the clip gives clean ends.
            double y = b.y + b.h * (0.48 + band * 0.16);
            cairo_move_to(cr, b.x - 4, y);
            for (int i = 0; i < 6; ++i)
            {
                double x0 = b.x - 4 + i * (b.w + 8) / 6;
                double step = (b.w + 8) / 6;
                cairo_curve_to(cr, x0 + step * 0.25, y - 5 * u, x0 + step * 0.75, y + 5 * u, x0 + step, y);
            }
            strokeWith(cr, palette::white, 4 * u, 0.9);
        }
        break;
    case EggKind::Golden:
        // A band of amber diamonds and a warm sheen.
        for (int i = 0; i < 5; ++i)
        {
            // Diamonds at 10%, 30%, … 90% of the width, all at 58% of the height, filled together.
            // The two pale stripes sit at 47% and 67%.
            double x = b.x + b.w * (0.1 + i * 0.2);
            double y = b.y + b.h * 0.58;
            cairo_move_to(cr, x, y - 7 * u);
            cairo_line_to(cr, x + 6 * u, y);
            cairo_line_to(cr, x, y + 7 * u);
            cairo_line_to(cr, x - 6 * u, y);
            cairo_close_path(cr);
        }
        setColour(cr, palette::amber);
        cairo_fill(cr);
        cairo_rectangle(cr, b.x, b.y + b.h * 0.47, b.w, 3 * u);
        cairo_rectangle(cr, b.x, b.y + b.h * 0.67, b.w, 3 * u);
        setColour(cr, rgb(255, 246, 180));
        cairo_fill(cr);
        break;
    case EggKind::Rainbow:
    {
        const Rgb bands[] = {palette::red,   palette::amber, palette::yellow,
                             palette::green, palette::sky,   palette::violet};
        for (int i = 0; i < 6; ++i)
        {
            // Six arcs from 30% to 80% of the height, each bowed upward, 9.5 u wide so
            // neighbouring bands, 10 u apart, nearly touch.
            double y = b.y + b.h * (0.3 + i * 0.1);
            cairo_move_to(cr, b.x - 4, y + 4 * u);
            cairo_curve_to(cr, b.x + b.w * 0.3, y - 4 * u, b.x + b.w * 0.7, y - 4 * u, b.x + b.w + 4, y + 4 * u);
            strokeWith(cr, bands[i], 9.5 * u, 0.85);
        }
        break;
    }
    case EggKind::Star:
        for (int i = 0; i < 6; ++i)
        {
            const double at[][2] = {{0.3, 0.3}, {0.68, 0.42}, {0.4, 0.6}, {0.72, 0.74}, {0.26, 0.8}, {0.55, 0.18}};
            // The third star, at (0.4, 0.6), is drawn larger (11 u against 6.5 u). All six are
            // filled together in yellow.
            double r = (i == 2 ? 11 : 6.5) * u;
            starPath(cr, b.x + at[i][0] * b.w, b.y + at[i][1] * b.h, r, r * 0.45, 5);
        }
        setColour(cr, palette::yellow);
        cairo_fill(cr);
        break;
    }
}

} // namespace

EggKind eggKindOfItem(int id)
{
    // The double modulo keeps the kind in 0..4 for any id: 107 gives 2 (Golden), and 99 gives (−1
    // + 5) % 5 = 4 (Star).
    int kind = ((id - 100) % 5 + 5) % 5;
    return static_cast<EggKind>(kind);
}

void drawEgg(cairo_t* cr, Box box, EggKind kind)
{
    EggLook look = lookOf(kind);
    // The shell always takes the box's full height, and 0.72 of that as its width, centred in the
    // box whatever the box's own width.
    double w = box.h * 0.72;
    Box b{box.cx() - w / 2, box.y, w, box.h};
    shellPath(cr, b);
    fillVertical(cr, b.y, b.y + b.h, lighter(look.shell, 0.45), look.shell);
    // Clears whatever path the fill leaves, so the clip uses only the fresh shell outline.
    cairo_new_path(cr);
    cairo_save(cr);
    shellPath(cr, b);
    cairo_clip(cr);
    markings(cr, b, kind);
    // The shadow side, away from the light at the upper left.
    cairo_save(cr);
    // The shell is rebuilt shifted up and left by 16% of the width and 8% of the height. The path
    // keeps that shift after the restore.
    cairo_translate(cr, -b.w * 0.16, -b.h * 0.08);
    shellPath(cr, b);
    cairo_restore(cr);
    // With an oversized rectangle around it and the even-odd rule, the fill covers everything
    // outside the shifted shell. Inside the clip, that is a crescent along the lower right at 22%
    // opacity.
    cairo_rectangle(cr, b.x - b.w, b.y - b.h, b.w * 3, b.h * 3);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColour(cr, darker(look.shell, 0.5), 0.22);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_restore(cr);
    shellPath(cr, b);
    // The outline is 3.5% of the height but never under 1 point wide.
    strokeWith(cr, look.line, std::max(1.0, b.h * 0.035));
    // The highlight sits in the upper left at 32% across and 26% down.
    ellipsePath(cr, b.x + b.w * 0.32, b.y + b.h * 0.26, b.w * 0.1, b.h * 0.11);
    setColour(cr, palette::white, 0.75);
    cairo_fill(cr);
}

} // namespace content::art
