/*
 * Paints the heroine, a girl in one of six costumes, with cairo in a fixed 670 × 1000 space, and
 * wraps her in pictures: one full figure per costume, a framed head-and-shoulders portrait and a
 * profile card. drawFigure paints strictly back to front: glow, veil for the white dress, back
 * hair, legs, neck and chest, clothes, hanging arm, face, front hair, headwear, then the waving
 * arm. Each later layer thus covers the roots of earlier ones. Most parts are built as a path,
 * often by limbPath around a smooth centreline, then consumed by cel. cel lays a shadow, a light
 * fill shifted toward the upper left, any detail clipped inside, and an outline. The Costume row
 * picks a Look, and clothes, armCover, headwear and legs each switch on it.
 */
#include "game/content/art/Heroine.h"

#include "game/content/art/Paint.h"
#include "game/content/art/Widgets.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace content::art
{

namespace
{

// Her figure is drawn in a 670 x 1000 space, centred on x = 335 within the middle 300 points. The light comes
// from the upper left: every part carries its shadow on the lower right.
constexpr double kCanvasW = 670;
constexpr double kCanvasH = 1000;
// Left and right parts are mirrored by writing x as kCx + side × offset, with side −1 on the
// viewer's left.
constexpr double kCx = 335;

struct Pt
{
    double x = 0;
    double y = 0;
};

// Linear blend: t 0 gives a, t 1 gives b. For example, lerp({0, 0}, {10, 20}, 0.25) is {2.5, 5}.
// Sleeves and hair also use t past the joints' midpoints to place cuffs and creases.
Pt lerp(Pt a, Pt b, double t)
{
    return Pt{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

const Rgb kSkin = palette::skin;
// Skin, hair and iris tones shared by every costume; only the clothes change.
const Rgb kSkinShadow = rgb(246, 186, 170);
const Rgb kSkinLine = rgb(170, 100, 90);
const Rgb kHair = rgb(150, 92, 64);
const Rgb kHairLight = rgb(200, 134, 96);
const Rgb kHairShadow = rgb(104, 58, 44);
const Rgb kHairLine = rgb(78, 42, 34);
const Rgb kEyes = rgb(96, 60, 140);

// The looks follow the chapter order of kCostumes, so costume number k in drawHeroine and
// heroineFiles is row k − 1.
enum class Look
{
    Keeper,
    Sailor,
    Sundress,
    StageGown,
    WinterCoat,
    WhiteDress,
};

struct Costume
{
    Look look;
    /// The top and the dress.
    Rgb main;
    /// The skirt where it differs from the top, the apron or the coat.
    Rgb second;
    /// Ribbons, bows and trims.
    Rgb trim;
    Rgb shoes;
    /// Socks or tights; skin-coloured when bare.
    Rgb legwear;
    /// Where the legwear starts (y); below the hem for tights.
    double legwearTop;
    // y of the skirt's hem. The two gowns use 958, down at the shoes.
    double hemY;
    // Half the hem's width either side of kCx.
    double hemHalf;
};

// Six outfits for the six chapters of her story: keeper's apron, sailor uniform, summer dress, the starry gown she
// sings in, the winter coat of the confession and the white dress of the ending.
const Costume kCostumes[] = {
    {Look::Keeper, palette::white, rgb(255, 150, 186), palette::pink, rgb(150, 90, 70), palette::white, 820, 650, 112},
    {Look::Sailor, palette::white, rgb(40, 58, 118), palette::red, rgb(60, 40, 40), rgb(40, 48, 90), 780, 630, 110},
    {Look::Sundress, rgb(110, 200, 236), palette::white, palette::yellow, rgb(230, 170, 90), palette::skin, 2000, 680,
     128},
    {Look::StageGown, palette::lavender, palette::violet, palette::gold, palette::violet, palette::skin, 2000, 958,
     150},
    {Look::WinterCoat, palette::coral, rgb(90, 60, 80), palette::cream, rgb(130, 80, 60), rgb(80, 60, 90), 600, 640,
     116},
    {Look::WhiteDress, rgb(255, 244, 232), palette::cream, palette::gold, palette::white, palette::skin, 2000, 958,
     150},
};

// Skeleton points shared by the body and the clothes.
const Pt kRightShoulder{272, 314}; // her right: the hanging arm, on the viewer's left
const Pt kRightElbow{246, 440};
const Pt kRightWrist{236, 552};
const Pt kLeftShoulder{398, 314}; // her left: the waving arm
// The left wrist at y 352 sits above its elbow at 440, which raises that hand to wave. The right
// arm runs straight down from 314 to 552.
const Pt kLeftElbow{438, 440};
const Pt kLeftWrist{454, 352};
// The bodice ends at kWaistY + 4 and the skirts start at kWaistY − 4, so the two overlap by 8
// points and leave no gap.
constexpr double kWaistY = 450;

/// Adds a closed outline around a smooth centreline through `points`, `widths` wide at each point, with round ends.
/// Without `startCap` the outline stays open at the first point (for a limb that grows out of the body).
void limbPath(cairo_t* cr, const std::vector<Pt>& points, const std::vector<double>& widths, bool startCap = true)
{
    const size_t n = points.size();
    // Reads points with the index clamped to 0..n − 1, so the Catmull-Rom spline gets its missing
    // outer neighbours by repeating the end points. The curve then starts and ends exactly on
    // them.
    auto at = [&](long i) { return points[static_cast<size_t>(std::max(0L, std::min(static_cast<long>(n) - 1, i)))]; };
    std::vector<Pt> centre;
    std::vector<double> radius;
    constexpr int kSteps = 14;
    // Each segment between neighbouring points is sampled 14 times, and only the last also takes s
    // = 14 to reach the final point, so three points give 2 × 14 + 1 = 29 samples. Callers pass at
    // least two points and one width per point.
    for (size_t i = 0; i + 1 < n; ++i)
    {
        Pt p0 = at(static_cast<long>(i) - 1), p1 = at(static_cast<long>(i)), p2 = at(static_cast<long>(i) + 1),
           p3 = at(static_cast<long>(i) + 2);
        for (int s = 0; s < kSteps || (i + 2 == n && s == kSteps); ++s)
        {
            double t = static_cast<double>(s) / kSteps;
            double t2 = t * t, t3 = t2 * t;
            // Catmull-Rom through the points.
            auto blend = [&](double a, double b, double c, double d)
            { return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3); };
            centre.push_back(Pt{blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y)});
            // Widths ease between points with smoothstep, so a limb changes thickness without
            // kinks at the points. At t 0.25 the blend is 0.156. For example, widths 34 and 26
            // give radius 15 mid-segment.
            double smooth = t * t * (3 - 2 * t);
            radius.push_back((widths[i] + (widths[i + 1] - widths[i]) * smooth) / 2);
        }
    }
    const size_t m = centre.size();
    std::vector<Pt> normal(m);
    std::vector<Pt> direction(m);
    for (size_t i = 0; i < m; ++i)
    {
        // The direction comes from the samples on either side, one-sided at the ends. The floor on
        // len keeps two coinciding samples from dividing by zero. The normal is that direction
        // turned a quarter turn, (−dy, dx).
        Pt a = centre[i == 0 ? 0 : i - 1];
        Pt b = centre[i + 1 < m ? i + 1 : m - 1];
        double dx = b.x - a.x, dy = b.y - a.y;
        double len = std::max(1e-6, std::hypot(dx, dy));
        direction[i] = Pt{dx / len, dy / len};
        normal[i] = Pt{-dy / len, dx / len};
    }
    // A new sub-path, so the first line_to starts this outline instead of connecting to a point
    // already in the path.
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < m; ++i)
    {
        cairo_line_to(cr, centre[i].x + normal[i].x * radius[i], centre[i].y + normal[i].y * radius[i]);
    }
    constexpr int kCap = 8;
    // The round end at the last point: seven points at π/8..7π/8 sweep from the +normal side
    // through the forward direction to the −normal side. The side lines supply the 0 and π ends.
    for (int s = 1; s < kCap; ++s)
    {
        double a = kPi * s / kCap;
        Pt c = centre[m - 1], nn = normal[m - 1], d = direction[m - 1];
        double r = radius[m - 1];
        cairo_line_to(cr, c.x + (nn.x * std::cos(a) + d.x * std::sin(a)) * r,
                      c.y + (nn.y * std::cos(a) + d.y * std::sin(a)) * r);
    }
    // Back along the −normal side, from the last sample to the first.
    for (size_t i = m; i-- > 0;)
    {
        cairo_line_to(cr, centre[i].x - normal[i].x * radius[i], centre[i].y - normal[i].y * radius[i]);
    }
    // Without startCap there is no cap and no close. A stroke of this path leaves the end joined
    // to the body unlined, while a fill still closes it straight across.
    if (!startCap)
    {
        return;
    }
    // The start cap mirrors the end cap: from the −normal side through the backward direction
    // round to the +normal side.
    for (int s = 1; s < kCap; ++s)
    {
        double a = kPi * s / kCap;
        Pt c = centre[0], nn = normal[0], d = direction[0];
        double r = radius[0];
        cairo_line_to(cr, c.x + (-nn.x * std::cos(a) - d.x * std::sin(a)) * r,
                      c.y + (-nn.y * std::cos(a) - d.y * std::sin(a)) * r);
    }
    cairo_close_path(cr);
}

/// Fills the current path in cel shading: `shadow` on the side away from the light (offset by dx, dy), a soft
/// gradient of `light` elsewhere; then paints `inner` clipped to it and outlines it. The path is consumed.
void cel(cairo_t* cr, Rgb light, Rgb shadow, Rgb line, double lineWidth, double dx = 6, double dy = 4,
         const std::function<void()>& inner = {})
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The extents are taken before anything consumes the path, so the light gradient spans the
    // part's own top and bottom.
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    // Both the fill and the clip consume the path, so this copy is added back twice: shifted for
    // the light and unshifted for the outline. It is destroyed on both exits.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_save(cr);
    // Clips to the part and fills all of it with the shadow colour first.
    cairo_clip_preserve(cr);
    setColour(cr, shadow);
    cairo_fill(cr);
    cairo_save(cr);
    // The copy added under a translation of (−dx, −dy) lands up and left. Filled inside the clip,
    // light covers everything but a strip along the lower right: with the default (6, 4), 6 points
    // on the right and 4 along the bottom. A negative dy moves the strip to the top.
    cairo_translate(cr, -dx, -dy);
    cairo_append_path(cr, path);
    fillVertical(cr, y0, y1, lighter(light, 0.18), light);
    cairo_new_path(cr);
    cairo_restore(cr);
    // inner runs after the shift is undone but still inside the clip, so its details are cut to
    // the part's outline.
    if (inner)
    {
        inner();
    }
    cairo_restore(cr);
    cairo_new_path(cr);
    // A width of zero or less skips the outline. skinLimb and sleeve rely on this after stroking
    // their own outline underneath.
    if (lineWidth <= 0)
    {
        cairo_path_destroy(path);
        return;
    }
    // The outline is drawn after the clip is gone, so the full line width shows astride the edge.
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
    setColour(cr, line);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
}

/// Cel shading in one colour: the line and the shadow are worked out from it.
void celIn(cairo_t* cr, Rgb c, double lineWidth = 2.5, const std::function<void()>& inner = {})
{
    // The shadow is the colour 16% darker with 12% violet mixed in. The line is the colour pulled
    // 30% toward ink, then 35% darker. The light offset is always (6, 4).
    cel(cr, c, mix(darker(c, 0.16), palette::violet, 0.12), darker(mix(c, palette::ink, 0.3), 0.35), lineWidth, 6, 4,
        inner);
}

void skinPart(cairo_t* cr)
{
    // Skin is shaded with a smaller offset (5, 3), giving a narrower shadow strip than clothes.
    cel(cr, kSkin, kSkinShadow, kSkinLine, 2.2, 5, 3);
}

/// A thin curved line drawn over a part (fold, strand, crease).
void crease(cairo_t* cr, Pt a, Pt c1, Pt c2, Pt b, Rgb colour, double width, double alpha = 1)
{
    cairo_move_to(cr, a.x, a.y);
    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, b.x, b.y);
    strokeWith(cr, colour, width, alpha);
}

// ---------------------------------------------------------------------------------------------------------------
// Hands: drawn in their own frame, wrist at the origin, fingers toward +y, thumb toward +x.

struct HandPose
{
    /// Radians each finger turns away from the middle (0: together).
    double spread;
    /// How far the fingers bend forward (0: straight).
    double curl;
};

// Works in the hand's own frame: moved to the wrist, turned by angle and enlarged 1.45 times. The
// palm (y −4..29) and the fingers (to about y 46) therefore scale together, and the save/restore
// returns the caller's transform.
void heroineHand(cairo_t* cr, Pt wrist, double angle, const HandPose& pose)
{
    struct Finger
    {
        double x;
        double length;
        double width;
    };
    // Four fingers across the palm's top at y 24, each given as x offset, length and stroke width.
    // The one at x 8.4 is the shortest and narrowest, and the second pass fills it with the shadow
    // tone.
    const Finger fingers[] = {{-8.5, 18, 6.4}, {-2.8, 22, 6.8}, {2.9, 21, 6.6}, {8.4, 16, 5.8}};
    cairo_save(cr);
    cairo_translate(cr, wrist.x, wrist.y);
    cairo_rotate(cr, angle);
    cairo_scale(cr, 1.45, 1.45);
    auto fingerPath = [&](const Finger& f, int index)
    {
        // Fingers fan out symmetrically at (index − 1.5) × spread. The wave's 0.16 gives −0.24,
        // −0.08, 0.08 and 0.24 rad.
        double a = (index - 1.5) * pose.spread;
        Pt base{f.x, 24};
        Pt tip{base.x + std::sin(a) * f.length, base.y + std::cos(a) * f.length};
        Pt mid = lerp(base, tip, 0.55);
        // Curl bends a finger toward +x and pulls its tip back: curl 1 moves the tip 4 across and
        // 5 toward the palm.
        mid.x += pose.curl * 3;
        tip.x += pose.curl * 4;
        tip.y -= pose.curl * 5;
        cairo_move_to(cr, base.x, base.y);
        cairo_curve_to(cr, mid.x, mid.y, mid.x, mid.y, tip.x, tip.y);
    };
    auto thumbPath = [&]()
    {
        cairo_move_to(cr, 9, 8);
        // The thumb's tip swings out and up with spread; at spread 0 it ends at (17, 27).
        cairo_curve_to(cr, 16 + pose.spread * 20, 14, 18 + pose.spread * 30, 20, 17 + pose.spread * 36,
                       27 - pose.spread * 10);
    };
    auto palmPath = [&]()
    {
        cairo_move_to(cr, -8, -4);
        cairo_curve_to(cr, -12, 6, -13, 16, -11.5, 26);
        cairo_curve_to(cr, -4, 29, 5, 29, 11.5, 26);
        cairo_curve_to(cr, 13, 16, 12, 6, 8, -4);
        cairo_close_path(cr);
    };
    // Outline pass, then the skin over it, so the parts join without inner lines.
    for (int i = 0; i < 4; ++i)
    {
        // First pass: every part is stroked in the line colour 2.6 wider than its skin stroke in
        // the second pass. Each part keeps a 1.3-point rim outside, while the rims inside
        // overlapping parts are painted over.
        fingerPath(fingers[i], i);
        strokeWith(cr, kSkinLine, fingers[i].width + 2.6);
    }
    thumbPath();
    strokeWith(cr, kSkinLine, 9.6);
    palmPath();
    setColour(cr, kSkinLine);
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i)
    {
        fingerPath(fingers[i], i);
        strokeWith(cr, i == 3 ? kSkinShadow : kSkin, fingers[i].width);
    }
    thumbPath();
    strokeWith(cr, kSkin, 7);
    palmPath();
    // The palm is filled, not stroked, in skin. This covers the inner half of its outline and the
    // finger roots.
    fillVertical(cr, -4, 28, lighter(kSkin, 0.2), kSkin);
    cairo_new_path(cr);
    // The palm's shadow and the lines between the fingers.
    ellipsePath(cr, 4, 17, 7, 9);
    setColour(cr, kSkinShadow, 0.35);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i)
    {
        // Lines between fingers sit midway between neighbours, pushed outward with the spread and
        // tilted by the curl.
        double x = (fingers[i].x + fingers[i + 1].x) / 2 + (i - 1) * pose.spread * 6;
        cairo_move_to(cr, x, 23);
        cairo_line_to(cr, x + pose.curl, 31);
        strokeWith(cr, kSkinLine, 1.2, 0.7);
    }
    // Fingertips catch a little pink.
    for (int i = 0; i < 4; ++i)
    {
        double a = (i - 1.5) * pose.spread;
        // The same tip position that fingerPath computes, so each blush spot lands just inside its
        // fingertip.
        double tx = fingers[i].x + std::sin(a) * fingers[i].length + pose.curl * 4;
        double ty = 24 + std::cos(a) * fingers[i].length - pose.curl * 5;
        softDisc(cr, tx, ty - 2, 1.5, 2, palette::pink, 0.25);
    }
    cairo_restore(cr);
}

// ---------------------------------------------------------------------------------------------------------------
// Body.

/// A bare limb through `points`: shaded skin, outlined along its sides and end but not where it joins the body.
void skinLimb(cairo_t* cr, const std::vector<Pt>& points, const std::vector<double>& widths)
{
    // The line goes under the fill: where a bent limb's inner edge folds over itself the fill hides it.
    limbPath(cr, points, widths, false);
    // The open outline is stroked 4.4 wide, and the fill on top covers its inner half, leaving a
    // 2.2-point line. Nothing crosses the root where the limb meets the body.
    strokeWith(cr, kSkinLine, 4.4);
    limbPath(cr, points, widths);
    cel(cr, kSkin, kSkinShadow, kSkinLine, 0, 5, 3);
}

void legs(cairo_t* cr, const Costume& c)
{
    for (int side = -1; side <= 1; side += 2)
    {
        // Legs at x 305 and 365. Each runs from the hip at y 560 to the ankle at 925, where it
        // turns 3 points inward.
        double x = kCx + side * 30;
        std::vector<Pt> points{{x, 560}, {x + side * 1, 760}, {x + side * 2, 830}, {x - side * 3, 925}};
        // Diameters narrow from 52 at the hip to 17 at the ankle, swelling slightly at y 830.
        std::vector<double> widths{52, 31, 33, 17};
        // Bare legs are marked by a legwearTop past the canvas; the table uses 2000.
        bool bare = c.legwearTop > 1000;
        limbPath(cr, points, widths);
        if (bare)
        {
            skinPart(cr);
        }
        else
        {
            Rgb wear = c.legwear;
            double top = c.legwearTop;
            // Legwear is drawn as detail inside the skin's clip: a 400-tall block from top down,
            // so only the leg below top is covered, shaded over its first 300 points.
            cel(cr, kSkin, kSkinShadow, kSkinLine, 2.2, 5, 3,
                [&]()
                {
                    cairo_rectangle(cr, x - 40, top, 80, 400);
                    fillVertical(cr, top, top + 300, lighter(wear, 0.12), wear);
                    cairo_new_path(cr);
                    // The sock's shadow on the shin side away from the light.
                    cairo_rectangle(cr, x + 6, top, 40, 400);
                    setColour(cr, darker(wear, 0.15), 0.8);
                    cairo_fill(cr);
                    // A darker band marks the legwear's top edge. It appears only when the legwear
                    // starts above y 900, and never for the winter coat, whose boot cuffs start at
                    // y 814.
                    if (top < 900 && c.look != Look::WinterCoat)
                    {
                        cairo_rectangle(cr, x - 40, top, 80, 6);
                        setColour(cr, darker(wear, 0.12));
                        cairo_fill(cr);
                    }
                });
        }
        // Shoes, a little turned out.
        double fx = x - side * 2;
        Rgb shoe = c.shoes;
        // Winter coat: tall boots from y 820 with a cream cuff on top. continue skips the shoe and
        // its strap for this side.
        if (c.look == Look::WinterCoat)
        {
            // Boots to below the knee.
            cairo_move_to(cr, fx - 17, 820);
            cairo_curve_to(cr, fx - 18, 880, fx - 20, 940, fx - 19, 960);
            cairo_curve_to(cr, fx - 14, 982, fx + 14, 982, fx + 20, 960);
            cairo_curve_to(cr, fx + 20, 940, fx + 18, 880, fx + 17, 820);
            cairo_curve_to(cr, fx + 6, 826, fx - 6, 826, fx - 17, 820);
            cairo_close_path(cr);
            celIn(cr, shoe, 2.4);
            roundedRect(cr, Box{fx - 19, 814, 38, 14}, 7);
            celIn(cr, palette::cream, 2);
            continue;
        }
        // The shoe runs from the ankle edge at y 912 to the sole near 982. Its top edge dips
        // toward the middle.
        cairo_move_to(cr, fx - 13, 912);
        cairo_curve_to(cr, fx - 18, 940, fx - 20, 958, fx - 17, 966);
        cairo_curve_to(cr, fx - 10, 982, fx + 10, 982, fx + 17, 966);
        cairo_curve_to(cr, fx + 20, 958, fx + 18, 940, fx + 13, 912);
        cairo_curve_to(cr, fx + 5, 932, fx - 5, 932, fx - 13, 912);
        cairo_close_path(cr);
        celIn(cr, shoe, 2.4);
        // A strap or a bow on each shoe.
        if (c.look == Look::Sundress)
        {
            // Sundress shoes get a single dark strap. Every other shoe gets a strap curving the
            // other way plus a white gloss on the toe.
            cairo_move_to(cr, fx - 15, 936);
            cairo_curve_to(cr, fx - 5, 944, fx + 5, 944, fx + 15, 936);
            strokeWith(cr, darker(shoe, 0.3), 3.5);
        }
        else
        {
            cairo_move_to(cr, fx - 16, 940);
            cairo_curve_to(cr, fx - 5, 935, fx + 5, 935, fx + 16, 940);
            strokeWith(cr, darker(shoe, 0.35), 3);
            ellipsePath(cr, fx, 962, 9, 4);
            setColour(cr, palette::white, 0.35);
            cairo_fill(cr);
        }
    }
}

/// The skin of her neck, shoulders and chest, under every neckline.
void torsoSkin(cairo_t* cr)
{
    // The neck, 34 wide from y 236 to 316, is drawn first so the chest shape added next hides its
    // lower end.
    roundedRect(cr, Box{kCx - 17, 236, 34, 80}, 12);
    cel(cr, kSkin, kSkinShadow, kSkinLine, 2.2, 5, 3,
        [&]()
        {
            // The chin's shadow.
            cairo_move_to(cr, kCx - 30, 230);
            cairo_line_to(cr, kCx + 30, 230);
            cairo_line_to(cr, kCx + 30, 282);
            cairo_curve_to(cr, kCx + 10, 292, kCx - 10, 280, kCx - 30, 272);
            cairo_close_path(cr);
            setColour(cr, kSkinShadow);
            cairo_fill(cr);
        });
    // Shoulders and chest span from the neck base at y 290 out to 70 either side, then down to a
    // straight edge at y 380.
    cairo_move_to(cr, kCx - 18, 290);
    cairo_curve_to(cr, kCx - 40, 300, kCx - 62, 302, kCx - 70, 310);
    cairo_curve_to(cr, kCx - 84, 320, kCx - 80, 350, kCx - 66, 380);
    cairo_line_to(cr, kCx + 66, 380);
    cairo_curve_to(cr, kCx + 80, 350, kCx + 84, 320, kCx + 70, 310);
    cairo_curve_to(cr, kCx + 62, 302, kCx + 40, 300, kCx + 18, 290);
    cairo_close_path(cr);
    skinPart(cr);
    // Collarbones.
    for (int side = -1; side <= 1; side += 2)
    {
        crease(cr, Pt{kCx + side * 8, 318}, Pt{kCx + side * 20, 314}, Pt{kCx + side * 34, 316},
               Pt{kCx + side * 46, 312}, kSkinLine, 1.4, 0.5);
    }
}

/// Adds the outline of a top from the neckline at `neckY` to the waist.
void bodicePath(cairo_t* cr, double neckY, double neckHalf, double dip, bool sleeveless)
{
    // Sleeveless tops bring the shoulder point in from 68 to 52 from the centre. dip sets how far
    // the neckline sags between its two points: 60 gives the sailor's deep V, and −8 bows the
    // gown's neckline upward.
    double shoulder = sleeveless ? 52 : 68;
    cairo_move_to(cr, kCx - neckHalf, neckY);
    cairo_curve_to(cr, kCx - neckHalf - 16, neckY + 6, kCx - shoulder + 8, 300, kCx - shoulder, 310);
    cairo_curve_to(cr, kCx - shoulder - 10, 322, kCx - 70, 350, kCx - 60, 376);
    cairo_curve_to(cr, kCx - 56, 400, kCx - 46, 428, kCx - 44, kWaistY + 4);
    cairo_line_to(cr, kCx + 44, kWaistY + 4);
    cairo_curve_to(cr, kCx + 46, 428, kCx + 56, 400, kCx + 60, 376);
    cairo_curve_to(cr, kCx + 70, 350, kCx + shoulder + 10, 322, kCx + shoulder, 310);
    cairo_curve_to(cr, kCx + shoulder - 8, 300, kCx + neckHalf + 16, neckY + 6, kCx + neckHalf, neckY);
    cairo_curve_to(cr, kCx + neckHalf * 0.5, neckY + dip, kCx - neckHalf * 0.5, neckY + dip, kCx - neckHalf, neckY);
    cairo_close_path(cr);
}

/// Adds a skirt from the waist to `hemY`, `hemHalf` wide each side, with a wavy hem of `folds` folds.
void skirtPath(cairo_t* cr, double top, double topHalf, double hemY, double hemHalf, int folds)
{
    cairo_move_to(cr, kCx - topHalf, top);
    cairo_curve_to(cr, kCx - topHalf - 20, top + 60, kCx - hemHalf + 10, hemY - 80, kCx - hemHalf, hemY);
    // Each fold is one scallop, step = 2 × hemHalf / folds wide, with its controls 10 below the
    // hem. For example, hemHalf 112 and 7 folds give 32-point scallops from x 223 to 447.
    double step = 2 * hemHalf / folds;
    for (int i = 0; i < folds; ++i)
    {
        double x0 = kCx - hemHalf + i * step;
        cairo_curve_to(cr, x0 + step * 0.3, hemY + 10, x0 + step * 0.7, hemY + 10, x0 + step, hemY);
    }
    cairo_curve_to(cr, kCx + hemHalf - 10, hemY - 80, kCx + topHalf + 20, top + 60, kCx + topHalf, top);
    cairo_close_path(cr);
}

/// Soft folds falling from the waist to the hem.
void skirtFolds(cairo_t* cr, double top, double hemY, double hemHalf, int folds, Rgb c)
{
    double step = 2 * hemHalf / folds;
    for (int i = 1; i < folds; ++i)
    {
        // Each fold line starts where neighbouring scallops meet and rises toward the waist, its
        // top pulled in to 35% of that offset from the centre. For example, hemHalf 112, 7 folds
        // and i = 1 give a hem end at x 255 and a top at x 307.
        double xh = kCx - hemHalf + i * step;
        double xt = kCx + (xh - kCx) * 0.35;
        crease(cr, Pt{xt, top + 30}, Pt{xt + (xh - xt) * 0.3, top + (hemY - top) * 0.5},
               Pt{xh, hemY - (hemY - top) * 0.3}, Pt{xh, hemY + 4}, darker(c, 0.28), 2, 0.55);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Head.

void facePath(cairo_t* cr)
{
    // The face is 180 wide, from the head's top at y 58 to the chin at 262, and widest at y 150.
    cairo_move_to(cr, kCx - 90, 150);
    cairo_curve_to(cr, kCx - 90, 206, kCx - 46, 250, kCx, 262);
    cairo_curve_to(cr, kCx + 46, 250, kCx + 90, 206, kCx + 90, 150);
    cairo_curve_to(cr, kCx + 90, 96, kCx + 50, 58, kCx, 58);
    cairo_curve_to(cr, kCx - 50, 58, kCx - 90, 96, kCx - 90, 150);
    cairo_close_path(cr);
}

void heroineEye(cairo_t* cr, double ex, int side, Rgb iris)
{
    // side is −1 or +1 and points toward the outer corner, so one routine mirrors the opening,
    // lashes and brow for both eyes.
    const double ey = 192;
    auto opening = [&]()
    {
        cairo_move_to(cr, ex + side * 25, 184);
        cairo_curve_to(cr, ex + side * 14, 164, ex - side * 14, 164, ex - side * 22, 178);
        cairo_curve_to(cr, ex - side * 26, 198, ex - side * 18, 216, ex, 217);
        cairo_curve_to(cr, ex + side * 18, 216, ex + side * 26, 200, ex + side * 25, 184);
        cairo_close_path(cr);
    };
    // The white, iris, pupil, lower light and lid shadow are all clipped to the opening; their
    // rectangles get their shape from that clip. The highlights after the restore are not clipped.
    opening();
    cairo_save(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, ex - 40, 150, 80, 80);
    fillVertical(cr, 160, 220, rgb(226, 232, 246), palette::white);
    cairo_new_path(cr);
    ellipsePath(cr, ex, ey + 2, 16, 23);
    // The iris shades from 45% darker at the top to 35% lighter at the bottom, and is ringed
    // darker still.
    fillVertical(cr, ey - 20, ey + 24, darker(iris, 0.45), lighter(iris, 0.35));
    setColour(cr, darker(iris, 0.6));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    ellipsePath(cr, ex, ey, 7.5, 11);
    setColour(cr, darker(iris, 0.7));
    cairo_fill(cr);
    // Light in the lower iris, the lid's shadow above.
    ellipsePath(cr, ex + 1, ey + 15, 10, 6);
    setColour(cr, lighter(iris, 0.6), 0.55);
    cairo_fill(cr);
    // The lid shadow covers the eye's top down to y 180, at 35% opacity.
    cairo_rectangle(cr, ex - 30, 150, 60, 30);
    fillVertical(cr, 160, 182, darker(iris, 0.5), darker(iris, 0.5), 0.35);
    cairo_new_path(cr);
    cairo_restore(cr);
    // Highlights sit on the light's side of both eyes.
    ellipsePath(cr, ex - 7, ey - 9, 6.5, 7.5);
    setColour(cr, palette::white);
    cairo_fill(cr);
    ellipsePath(cr, ex + 7, ey + 10, 3, 3);
    setColour(cr, palette::white, 0.9);
    cairo_fill(cr);
    // Upper lashes, thick and flicked out at the outer corner.
    cairo_move_to(cr, ex - side * 23, 181);
    cairo_curve_to(cr, ex - side * 14, 165, ex + side * 14, 163, ex + side * 26, 180);
    strokeWith(cr, rgb(60, 34, 36), 5);
    // The flick is a filled wedge at the outer corner, pointing up and out.
    cairo_move_to(cr, ex + side * 22, 173);
    cairo_curve_to(cr, ex + side * 30, 174, ex + side * 33, 170, ex + side * 36, 166);
    cairo_curve_to(cr, ex + side * 32, 176, ex + side * 30, 182, ex + side * 27, 188);
    cairo_close_path(cr);
    setColour(cr, rgb(60, 34, 36));
    cairo_fill(cr);
    // Lower lash line.
    cairo_move_to(cr, ex - side * 6, 218);
    cairo_curve_to(cr, ex + side * 6, 219, ex + side * 16, 214, ex + side * 22, 206);
    strokeWith(cr, rgb(110, 60, 60), 1.6, 0.8);
    // Brow.
    cairo_move_to(cr, ex - side * 18, 150);
    cairo_curve_to(cr, ex - side * 6, 142, ex + side * 10, 142, ex + side * 24, 149);
    strokeWith(cr, kHairShadow, 3, 0.85);
}

void heroineFace(cairo_t* cr, Rgb iris)
{
    facePath(cr);
    // With light offset (6, 0), the face's shadow is only a strip down its right side.
    cel(cr, kSkin, kSkinShadow, kSkinLine, 2.6, 6, 0,
        [&]()
        {
            // Shadow under the fringe and beside the jaw.
            cairo_move_to(cr, kCx - 100, 60);
            cairo_line_to(cr, kCx + 100, 60);
            cairo_line_to(cr, kCx + 100, 176);
            // The fringe shadow's lower edge zigzags leftward from kCx + 100 in 25-point steps,
            // alternating between y 168 and 178.
            for (int i = 0; i <= 8; ++i)
            {
                double x = kCx + 100 - i * 25;
                cairo_line_to(cr, x, 168 + (i % 2) * 10);
            }
            cairo_close_path(cr);
            setColour(cr, kSkinShadow, 0.9);
            cairo_fill(cr);
        });
    for (int side = -1; side <= 1; side += 2)
    {
        // Eyes sit 42 either side of the centre, and the blush 6 farther out.
        double ex = kCx + side * 42;
        // Blush with a few fine strokes.
        softDisc(cr, ex + side * 6, 226, 10, 9, rgb(255, 130, 150), 0.38);
        for (int i = 0; i < 3; ++i)
        {
            double x = ex + side * 6 - 8 + i * 7;
            cairo_move_to(cr, x + 2, 221);
            cairo_line_to(cr, x - 2, 230);
            strokeWith(cr, rgb(240, 110, 130), 1.3, 0.6);
        }
        heroineEye(cr, ex, side, iris);
    }
    // Nose and mouth.
    cairo_move_to(cr, kCx + 2, 220);
    cairo_line_to(cr, kCx + 4, 226);
    strokeWith(cr, kSkinLine, 1.8, 0.7);
    cairo_move_to(cr, kCx - 13, 238);
    cairo_curve_to(cr, kCx - 8, 252, kCx + 8, 252, kCx + 13, 238);
    cairo_curve_to(cr, kCx + 5, 241, kCx - 5, 241, kCx - 13, 238);
    cairo_close_path(cr);
    // The mouth outline is kept as a copy. It is filled dark, reused as the clip for the pink
    // shape at its bottom, and then stroked.
    cairo_path_t* mouth = cairo_copy_path(cr);
    setColour(cr, rgb(176, 64, 78));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_append_path(cr, mouth);
    cairo_clip(cr);
    ellipsePath(cr, kCx, 252, 8, 6);
    setColour(cr, rgb(250, 130, 140));
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_append_path(cr, mouth);
    cairo_path_destroy(mouth);
    strokeWith(cr, rgb(130, 50, 60), 1.6);
}

/// A lock of hair from `root` through `bend` to `tip`, `width` wide at the root.
void lock(cairo_t* cr, Pt root, Pt bend, Pt tip, double width)
{
    // Locks taper: 0.35 of width at the root, full width at the bend and 0.8 at the tip. Width 40
    // gives 14, 40 and 0.8.
    limbPath(cr, {root, bend, tip}, {width * 0.35, width, 0.8});
    // Offset (5, 5) puts each lock's shadow along its lower right.
    cel(cr, kHair, kHairShadow, kHairLine, 2.4, 5, 5,
        [&]()
        {
            // A strand line down the middle and a glint near the root.
            Pt m1 = lerp(root, bend, 0.5);
            Pt m2 = lerp(bend, tip, 0.6);
            crease(cr, lerp(root, bend, 0.2), m1, bend, m2, kHairShadow, 1.5, 0.7);
            crease(cr, lerp(root, bend, 0.15), lerp(root, bend, 0.4), lerp(root, bend, 0.7), bend, kHairLight, 2.2,
                   0.55);
        });
}

void backHair(cairo_t* cr, const Costume& c)
{
    // Sailor hair ends higher, at y 500; every other look ends at 560.
    double bottom = c.look == Look::Sailor ? 500 : 560;
    cairo_move_to(cr, kCx, 40);
    cairo_curve_to(cr, kCx - 80, 40, kCx - 118, 90, kCx - 116, 180);
    cairo_curve_to(cr, kCx - 116, 300, kCx - 132, 420, kCx - 120, bottom);
    // The ends come to points.
    const double tips[] = {-120, -96, -70, -44, -18, 18, 44, 70, 96, 120};
    // Nine curves join ten x positions. Their controls rise 36 or 14 above the bottom in turn, and
    // the end y steps back 0, 8 or 16 in a cycle of three, so the points are uneven.
    for (size_t i = 0; i + 1 < std::size(tips); ++i)
    {
        double x0 = tips[i], x1 = tips[i + 1];
        double lift = i % 2 == 0 ? 36 : 14;
        cairo_curve_to(cr, kCx + x0 + 6, bottom - lift, kCx + x1 - 6, bottom - lift, kCx + x1, bottom - (i % 3) * 8);
    }
    cairo_curve_to(cr, kCx + 132, 420, kCx + 116, 300, kCx + 116, 180);
    cairo_curve_to(cr, kCx + 118, 90, kCx + 80, 40, kCx, 40);
    cairo_close_path(cr);
    cel(cr, kHair, kHairShadow, kHairLine, 2.6, 10, 6,
        [&]()
        {
            // Strands from the crown to the ends.
            for (int i = 0; i < 12; ++i)
            {
                // Twelve strands at x offsets −116 to 115, 21 apart. Each starts at 30% of its
                // offset near the crown and fans out to full width below.
                double x = -116 + i * 21;
                crease(cr, Pt{kCx + x * 0.3, 60}, Pt{kCx + x * 1.1, 200}, Pt{kCx + x * 1.05, 360},
                       Pt{kCx + x * 1.02, bottom - 10}, i % 3 == 0 ? kHairLight : kHairShadow, 1.6, 0.6);
            }
        });
}

void frontHair(cairo_t* cr, const Costume& c)
{
    // Side locks frame the face and fall onto the chest; the crown covers their roots.
    double sideEnd = c.look == Look::WinterCoat ? 330 : 396;
    for (int side = -1; side <= 1; side += 2)
    {
        // Two locks per side, the inner one narrower and 60 shorter, rooted under where the crown
        // is drawn next.
        lock(cr, Pt{kCx + side * 66, 92}, Pt{kCx + side * 106, 240}, Pt{kCx + side * 98, sideEnd}, 40);
        lock(cr, Pt{kCx + side * 56, 100}, Pt{kCx + side * 92, 230}, Pt{kCx + side * 80, sideEnd - 60}, 28);
    }
    // The crown, then locks from the parting across the forehead.
    cairo_move_to(cr, kCx - 98, 170);
    cairo_curve_to(cr, kCx - 104, 90, kCx - 60, 44, kCx, 44);
    cairo_curve_to(cr, kCx + 60, 44, kCx + 104, 90, kCx + 98, 170);
    cairo_curve_to(cr, kCx + 60, 120, kCx - 60, 120, kCx - 98, 170);
    cairo_close_path(cr);
    // Offset (6, −4) leaves the crown's shadow strip along its right and top edges.
    cel(cr, kHair, kHairShadow, kHairLine, 2.4, 6, -4);
    Pt parting{kCx + 20, 50};
    const Pt tips[] = {{kCx - 92, 214}, {kCx - 70, 170}, {kCx - 44, 182}, {kCx - 18, 158},
                       {kCx + 96, 210}, {kCx + 72, 168}, {kCx + 46, 180}, {kCx + 18, 164}};
    for (const Pt& tip : tips)
    {
        // Fringe locks fan from a parting 20 right of centre. Each is rooted 20% of the way to its
        // tip and bends at 75% across and 55% down, pushed 8 farther out.
        Pt bend{parting.x + (tip.x - parting.x) * 0.75, parting.y + (tip.y - parting.y) * 0.55};
        bend.x += (tip.x < parting.x ? -8 : 8);
        lock(cr, Pt{parting.x + (tip.x - parting.x) * 0.2, parting.y + 6}, bend, tip, 44);
    }
    // The shine: a broken band of light across the crown, each glint along its lock.
    for (int i = 0; i < 9; ++i)
    {
        // Nine glints on the upper arc of an 80 × 66 ellipse round (kCx, 132), from 1.2π to 1.8π.
        // Each points away from the parting as a thin limb tapering 1, 6, 1, reaching 9 or 15 in
        // turn.
        double a = kPi * (1.2 + i * 0.075);
        Pt at{kCx + std::cos(a) * 80, 132 + std::sin(a) * 66};
        double dx = at.x - parting.x, dy = at.y - parting.y;
        double len = std::hypot(dx, dy);
        dx /= len;
        dy /= len;
        double reach = 9 + (i % 2) * 6;
        limbPath(cr, {Pt{at.x - dx * 8, at.y - dy * 8}, at, Pt{at.x + dx * reach, at.y + dy * reach}}, {1, 6, 1});
        setColour(cr, lighter(kHairLight, 0.4), 0.85);
        cairo_fill(cr);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Clothes.

void bow(cairo_t* cr, Pt at, double size, Rgb c)
{
    // Each side has a loop reaching 1.1 × size out from the knot and a tail hanging to about 1.3 ×
    // size below. The knot oval drawn last covers where they meet.
    for (int side = -1; side <= 1; side += 2)
    {
        cairo_move_to(cr, at.x, at.y);
        cairo_curve_to(cr, at.x + side * size * 0.6, at.y - size * 0.7, at.x + side * size * 1.2, at.y - size * 0.5,
                       at.x + side * size * 1.1, at.y);
        cairo_curve_to(cr, at.x + side * size * 1.2, at.y + size * 0.5, at.x + side * size * 0.6, at.y + size * 0.6,
                       at.x, at.y);
        cairo_close_path(cr);
        celIn(cr, c, 2);
        // Tails.
        cairo_move_to(cr, at.x - side * 2, at.y + 2);
        cairo_line_to(cr, at.x + side * size * 0.5, at.y + size * 1.3);
        cairo_line_to(cr, at.x + side * size * 0.7, at.y + size * 1.1);
        cairo_line_to(cr, at.x + side * 4, at.y);
        cairo_close_path(cr);
        celIn(cr, darker(c, 0.05), 2);
    }
    ellipsePath(cr, at.x, at.y, size * 0.28, size * 0.32);
    celIn(cr, c, 2);
}

void sleeve(cairo_t* cr, const std::vector<Pt>& points, const std::vector<double>& widths, Rgb c)
{
    // Lined under the fill, like a bare arm, so a bent elbow shows no fold of the outline.
    limbPath(cr, points, widths);
    strokeWith(cr, darker(mix(c, palette::ink, 0.3), 0.35), 4.8);
    limbPath(cr, points, widths);
    celIn(cr, c, 0,
          [&]()
          {
              // Creases gather at the elbow.
              Pt e = points[1];
              for (int i = -1; i <= 1; i += 2)
              {
                  crease(cr, Pt{e.x - 10, e.y + i * 8}, Pt{e.x - 3, e.y + i * 4}, Pt{e.x + 3, e.y + i * 4},
                         Pt{e.x + 10, e.y + i * 9}, darker(c, 0.25), 1.6, 0.7);
              }
              Pt m = lerp(points[0], e, 0.5);
              crease(cr, lerp(points[0], e, 0.25), m, m, lerp(points[0], e, 0.8), darker(c, 0.2), 1.6, 0.5);
          });
}

void puff(cairo_t* cr, Pt shoulder, Pt elbow, Rgb c)
{
    // The puff is centred 18% of the way down the upper arm, and its edge band sits at 36%.
    Pt centre = lerp(shoulder, elbow, 0.18);
    ellipsePath(cr, centre.x, centre.y, 28, 30);
    celIn(cr, c, 2.4,
          [&]()
          {
              for (int i = -1; i <= 1; ++i)
              {
                  crease(cr, Pt{centre.x + i * 10, centre.y - 24}, Pt{centre.x + i * 12, centre.y - 8},
                         Pt{centre.x + i * 12, centre.y + 8}, Pt{centre.x + i * 9, centre.y + 26}, darker(c, 0.2), 1.5,
                         0.6);
              }
          });
    // A band at the edge.
    Pt edge = lerp(shoulder, elbow, 0.36);
    ellipsePath(cr, edge.x, edge.y, 20, 6);
    celIn(cr, lighter(c, 0.1), 2);
}

/// Her top, skirt and what goes with them, drawn between the legs and the arms.
void clothes(cairo_t* cr, const Costume& c)
{
    const double hem = c.hemY;
    // Each look draws its skirt first, then its bodice over the waist overlap, then trims over
    // both.
    switch (c.look)
    {
    case Look::Keeper:
    {
        // A white blouse under a pink pinafore with a fish on its pocket.
        skirtPath(cr, kWaistY - 4, 46, hem, c.hemHalf, 7);
        // The keeper's skirt is the pinafore colour, and the white bodice goes on top.
        celIn(cr, c.second, 2.6, [&]() { skirtFolds(cr, kWaistY, hem, c.hemHalf, 7, c.second); });
        bodicePath(cr, 288, 20, 16, false);
        celIn(cr, c.main, 2.4);
        // Pinafore bib and straps.
        cairo_move_to(cr, kCx - 40, 352);
        cairo_line_to(cr, kCx + 40, 352);
        cairo_line_to(cr, kCx + 44, kWaistY + 4);
        cairo_line_to(cr, kCx - 44, kWaistY + 4);
        cairo_close_path(cr);
        celIn(cr, c.second, 2.4);
        // Each strap is stroked twice along the same line: dark at 12 wide, then its colour at 8,
        // leaving a 2-point edge each side.
        for (int side = -1; side <= 1; side += 2)
        {
            cairo_move_to(cr, kCx + side * 34, 354);
            cairo_line_to(cr, kCx + side * 52, 306);
            strokeWith(cr, darker(c.second, 0.35), 12);
            cairo_move_to(cr, kCx + side * 34, 354);
            cairo_line_to(cr, kCx + side * 52, 306);
            strokeWith(cr, c.second, 8);
        }
        // Pocket with a little fish.
        roundedRect(cr, Box{kCx - 50, 520, 56, 44}, 8);
        celIn(cr, lighter(c.second, 0.35), 2);
        // The pocket fish is an oval body and a triangle tail in aqua, with no outline.
        ellipsePath(cr, kCx - 24, 542, 12, 7);
        setColour(cr, palette::aqua);
        cairo_fill(cr);
        cairo_move_to(cr, kCx - 12, 542);
        cairo_line_to(cr, kCx - 4, 535);
        cairo_line_to(cr, kCx - 4, 549);
        cairo_close_path(cr);
        cairo_fill(cr);
        // Round blouse collar and a bow.
        for (int side = -1; side <= 1; side += 2)
        {
            cairo_move_to(cr, kCx, 306);
            cairo_curve_to(cr, kCx + side * 8, 326, kCx + side * 34, 328, kCx + side * 36, 306);
            cairo_curve_to(cr, kCx + side * 30, 292, kCx + side * 20, 288, kCx + side * 16, 288);
            cairo_close_path(cr);
            celIn(cr, palette::white, 2);
        }
        bow(cr, Pt{kCx, 312}, 16, c.trim);
        break;
    }
    case Look::Sailor:
    {
        // A navy pleated skirt: straight panels, dark folds between them.
        cairo_move_to(cr, kCx - 48, kWaistY);
        // A straight trapezoid from 48 either side of the centre at the waist out to hemHalf at
        // the hem.
        cairo_line_to(cr, kCx - c.hemHalf, hem);
        cairo_line_to(cr, kCx + c.hemHalf, hem);
        cairo_line_to(cr, kCx + 48, kWaistY);
        cairo_close_path(cr);
        celIn(cr, c.second, 2.6,
              [&]()
              {
                  // Nine pleat shadows, each a wedge from the waist to the hem, spaced 48 / 4.5
                  // apart at the top and hemHalf / 4.5 at the bottom (24.4 for hemHalf 110), and
                  // 10 wide at the hem.
                  for (int i = -4; i <= 4; ++i)
                  {
                      double xb = kCx + i * c.hemHalf / 4.5;
                      double xt = kCx + i * 48 / 4.5;
                      cairo_move_to(cr, xt, kWaistY + 6);
                      cairo_line_to(cr, xb, hem);
                      cairo_line_to(cr, xb + 10, hem);
                      cairo_close_path(cr);
                      setColour(cr, darker(c.second, 0.35), 0.8);
                      cairo_fill(cr);
                  }
              });
        // dip 60 cuts the deep V that the collar sits around.
        bodicePath(cr, 286, 20, 60, false);
        celIn(cr, c.main, 2.4);
        // The square collar: over the shoulders, a V at the front, white stripes along its edge.
        for (int side = -1; side <= 1; side += 2)
        {
            // Each collar half runs from the neck over the shoulder to x ±72, down to y 346, in to
            // ±40 and on to the V's point at (kCx, 372). A white stripe follows that edge about 6
            // inside.
            cairo_move_to(cr, kCx + side * 20, 286);
            cairo_curve_to(cr, kCx + side * 40, 292, kCx + side * 62, 298, kCx + side * 72, 312);
            cairo_line_to(cr, kCx + side * 70, 346);
            cairo_line_to(cr, kCx + side * 40, 346);
            cairo_line_to(cr, kCx, 372);
            cairo_line_to(cr, kCx + side * 4, 356);
            cairo_close_path(cr);
            celIn(cr, c.second, 2.4,
                  [&]()
                  {
                      cairo_move_to(cr, kCx + side * 66, 340);
                      cairo_line_to(cr, kCx + side * 40, 340);
                      cairo_line_to(cr, kCx + side * 3, 364);
                      strokeWith(cr, palette::white, 2.5);
                  });
        }
        // Red scarf tied at the point of the V.
        bow(cr, Pt{kCx, 364}, 15, c.trim);
        break;
    }
    case Look::Sundress:
    {
        // A light dress on thin straps, white flowers scattered over it.
        auto flowers = [&](double top, double bottom)
        {
            // A flower grid every 46 points across kCx ± 150. Alternate rows, counted by y / 46,
            // shift 23 so the flowers stagger. The grid ignores the shape, and the caller's clip
            // trims it.
            for (double y = top; y < bottom; y += 46)
            {
                for (double x = kCx - 150 + (static_cast<int>(y) / 46 % 2) * 23; x < kCx + 150; x += 46)
                {
                    for (int p = 0; p < 5; ++p)
                    {
                        double a = p * 2 * kPi / 5;
                        ellipsePath(cr, x + std::cos(a) * 5, y + std::sin(a) * 5, 4, 4);
                    }
                    setColour(cr, palette::white, 0.85);
                    cairo_fill(cr);
                    ellipsePath(cr, x, y, 2.5, 2.5);
                    setColour(cr, c.trim);
                    cairo_fill(cr);
                }
            }
        };
        skirtPath(cr, kWaistY - 4, 46, hem, c.hemHalf, 8);
        celIn(cr, c.main, 2.6,
              [&]()
              {
                  flowers(kWaistY + 20, hem);
                  skirtFolds(cr, kWaistY, hem, c.hemHalf, 8, c.main);
              });
        // The bodice is its own shape, with a neckline between x ±58 at y 340, so the straps can
        // rise from it.
        cairo_move_to(cr, kCx - 58, 340);
        cairo_curve_to(cr, kCx - 30, 352, kCx + 30, 352, kCx + 58, 340);
        cairo_curve_to(cr, kCx + 60, 380, kCx + 48, 420, kCx + 46, kWaistY + 4);
        cairo_line_to(cr, kCx - 46, kWaistY + 4);
        cairo_curve_to(cr, kCx - 48, 420, kCx - 60, 380, kCx - 58, 340);
        cairo_close_path(cr);
        celIn(cr, c.main, 2.4, [&]() { flowers(350, kWaistY); });
        for (int side = -1; side <= 1; side += 2)
        {
            cairo_move_to(cr, kCx + side * 46, 344);
            cairo_line_to(cr, kCx + side * 52, 306);
            strokeWith(cr, darker(c.main, 0.3), 4);
        }
        // A ribbon sash.
        cairo_rectangle(cr, kCx - 47, kWaistY - 8, 94, 14);
        celIn(cr, c.trim, 2);
        bow(cr, Pt{kCx + 30, kWaistY - 1}, 14, c.trim);
        break;
    }
    case Look::StageGown:
    {
        // A long gown that shades to violet at the hem, scattered with stars, off the shoulder in soft tulle.
        skirtPath(cr, kWaistY - 4, 44, hem, c.hemHalf, 9);
        // The skirt uses light offset (12, 0), giving a wide shadow down its right side. Its
        // shadow and line both come from the violet.
        cel(cr, c.main, darker(c.second, 0.1), darker(c.second, 0.45), 2.6, 12, 0,
            [&]()
            {
                // A dusk overlay, transparent 60 below the waist and 85% violet at the hem. The
                // rectangle spans the canvas width, and the skirt's clip shapes it.
                cairo_rectangle(cr, 0, kWaistY, kCanvasW, hem - kWaistY + 20);
                cairo_pattern_t* dusk = cairo_pattern_create_linear(0, kWaistY + 60, 0, hem);
                cairo_pattern_add_color_stop_rgba(dusk, 0, c.second.r, c.second.g, c.second.b, 0);
                cairo_pattern_add_color_stop_rgba(dusk, 1, c.second.r, c.second.g, c.second.b, 0.85);
                cairo_set_source(cr, dusk);
                cairo_fill(cr);
                cairo_pattern_destroy(dusk);
                // Stars every 58 down and 60 across, alternate rows shifted 30, all filled
                // together in pale gold.
                for (double y = kWaistY + 40; y < hem; y += 58)
                {
                    for (double x = kCx - 150 + (static_cast<int>(y) / 58 % 2) * 30; x < kCx + 150; x += 60)
                    {
                        starPath(cr, x, y, 8, 3.5, 5);
                    }
                }
                setColour(cr, lighter(c.trim, 0.3), 0.9);
                cairo_fill(cr);
                skirtFolds(cr, kWaistY, hem, c.hemHalf, 9, c.main);
            });
        // A sleeveless bodice starting at y 352 with a wide neck and an upward-bowed neckline.
        bodicePath(cr, 352, 46, -8, true);
        celIn(cr, c.main, 2.4,
              [&]()
              {
                  cairo_move_to(cr, kCx, 360);
                  cairo_line_to(cr, kCx, kWaistY);
                  strokeWith(cr, darker(c.main, 0.2), 1.6, 0.6);
              });
        // Tulle along the neckline.
        for (int i = 0; i < 7; ++i)
        {
            double x = kCx - 60 + i * 20;
            // Seven tulle puffs across kCx ± 60, filled as one shape. The middle one sits lowest,
            // at y 348, and the ends rise to 342.
            ellipsePath(cr, x, 348 + std::abs(i - 3) * -2, 13, 10);
        }
        celIn(cr, lighter(c.main, 0.45), 1.8);
        // A gold belt with a star.
        cairo_rectangle(cr, kCx - 46, kWaistY - 8, 92, 12);
        celIn(cr, c.trim, 2);
        starPath(cr, kCx, kWaistY - 2, 13, 6, 5);
        celIn(cr, c.trim, 2);
        break;
    }
    case Look::WinterCoat:
    {
        // A coral coat with white fur along the hem and the front, buttons and a scarf.
        cairo_move_to(cr, kCx - 60, 300);
        // The coat body runs from the shoulders at y 300 and flares to the hem, with its lower
        // edge bulging 12 below hemY.
        cairo_curve_to(cr, kCx - 80, 380, kCx - 96, 480, kCx - c.hemHalf, hem);
        cairo_curve_to(cr, kCx - 40, hem + 12, kCx + 40, hem + 12, kCx + c.hemHalf, hem);
        cairo_curve_to(cr, kCx + 96, 480, kCx + 80, 380, kCx + 60, 300);
        cairo_close_path(cr);
        celIn(cr, c.main, 2.6,
              [&]()
              {
                  // The folds start at y 470, as the coat has no separate skirt. A front-edge line
                  // runs from the chest to 10 past the hem.
                  skirtFolds(cr, 470, hem, c.hemHalf, 5, c.main);
                  cairo_move_to(cr, kCx + 4, 330);
                  cairo_line_to(cr, kCx + 8, hem + 10);
                  strokeWith(cr, darker(c.main, 0.3), 2);
              });
        bodicePath(cr, 286, 22, 10, false);
        celIn(cr, c.main, 2.4);
        // Fur hem.
        cairo_move_to(cr, kCx - c.hemHalf - 4, hem - 8);
        // Fur is a dark 22-wide stroke, then a cream 18-wide stroke on the same curve, for a
        // 2-point rim.
        cairo_curve_to(cr, kCx - 40, hem + 6, kCx + 40, hem + 6, kCx + c.hemHalf + 4, hem - 8);
        strokeWith(cr, darker(c.trim, 0.2), 22);
        cairo_move_to(cr, kCx - c.hemHalf - 4, hem - 8);
        cairo_curve_to(cr, kCx - 40, hem + 6, kCx + 40, hem + 6, kCx + c.hemHalf + 4, hem - 8);
        strokeWith(cr, c.trim, 18);
        for (int i = 0; i < 4; ++i)
        {
            // Four gold buttons at y 380, 436, 492 and 548, just right of the front edge.
            ellipsePath(cr, kCx + 10, 380 + i * 56, 6, 6);
            celIn(cr, palette::gold, 1.6);
        }
        // Belt.
        cairo_rectangle(cr, kCx - 48, kWaistY - 8, 96, 14);
        celIn(cr, darker(c.main, 0.35), 2);
        // A warm scarf wound at the neck, one end hanging.
        cairo_move_to(cr, kCx - 44, 290);
        cairo_curve_to(cr, kCx - 40, 330, kCx + 40, 330, kCx + 44, 290);
        // The scarf's wrap bows down to y 330 in front and up to 270 behind.
        cairo_curve_to(cr, kCx + 30, 270, kCx - 30, 270, kCx - 44, 290);
        cairo_close_path(cr);
        celIn(cr, c.trim, 2.2);
        cairo_move_to(cr, kCx + 14, 310);
        cairo_line_to(cr, kCx + 36, 312);
        cairo_line_to(cr, kCx + 44, 420);
        cairo_line_to(cr, kCx + 18, 424);
        cairo_close_path(cr);
        // Three stripes in the coat colour at 70%, clipped to the scarf's hanging end.
        celIn(cr, c.trim, 2.2,
              [&]()
              {
                  for (int i = 0; i < 3; ++i)
                  {
                      cairo_rectangle(cr, kCx, 330 + i * 30, 60, 8);
                  }
                  setColour(cr, c.main, 0.7);
                  cairo_fill(cr);
              });
        break;
    }
    case Look::WhiteDress:
    {
        // Layers of white and cream with gold lace and pink flowers.
        skirtPath(cr, kWaistY - 4, 44, hem, c.hemHalf, 10);
        // The full-length under layer is cream with ten folds.
        celIn(cr, c.second, 2.4, [&]() { skirtFolds(cr, kWaistY, hem, c.hemHalf, 10, c.second); });
        // The upper layer is 150 shorter and 26 narrower each side, drawn over the first.
        skirtPath(cr, kWaistY - 4, 44, hem - 150, c.hemHalf - 26, 8);
        celIn(cr, c.main, 2.4,
              [&]()
              {
                  skirtFolds(cr, kWaistY, hem - 150, c.hemHalf - 26, 8, palette::lavender);
                  // Lace along the upper layer's hem.
                  for (int i = 0; i <= 16; ++i)
                  {
                      // Seventeen lace dots, evenly spaced from one edge of the upper hem to the
                      // other, 2 above it.
                      double x = kCx - c.hemHalf + 26 + i * (2 * (c.hemHalf - 26) / 16);
                      ellipsePath(cr, x, hem - 152, 5, 5);
                  }
                  setColour(cr, c.trim, 0.7);
                  cairo_fill(cr);
              });
        // A sleeveless bodice from y 340 with a wide neck and a gentle dip.
        bodicePath(cr, 340, 48, 14, true);
        celIn(cr, c.main, 2.4,
              [&]()
              {
                  for (int i = 0; i < 5; ++i)
                  {
                      crease(cr, Pt{kCx - 24 + i * 12, 360}, Pt{kCx - 22 + i * 11, 390}, Pt{kCx - 20 + i * 10, 420},
                             Pt{kCx - 18 + i * 9, kWaistY}, palette::lavender, 1.4, 0.6);
                  }
              });
        // A flower at the waist and a necklace.
        for (int p = 0; p < 5; ++p)
        {
            double a = p * 2 * kPi / 5;
            ellipsePath(cr, kCx - 30 + std::cos(a) * 9, kWaistY - 4 + std::sin(a) * 9, 8, 8);
        }
        celIn(cr, palette::galleryPink, 1.8);
        ellipsePath(cr, kCx - 30, kWaistY - 4, 5, 5);
        celIn(cr, c.trim, 1.4);
        cairo_move_to(cr, kCx - 36, 296);
        cairo_curve_to(cr, kCx - 26, 326, kCx + 26, 326, kCx + 36, 296);
        strokeWith(cr, c.trim, 2);
        ellipsePath(cr, kCx, 322, 5, 6);
        celIn(cr, palette::galleryPink, 1.4);
        break;
    }
    }
}

/// The sleeve over one arm, if the costume has one.
void armCover(cairo_t* cr, const Costume& c, Pt shoulder, Pt elbow, Pt wrist)
{
    switch (c.look)
    {
    case Look::Keeper:
        puff(cr, shoulder, elbow, c.main);
        break;
    case Look::Sailor:
        // The sleeve covers 86% of the forearm. A navy cuff band from 78% to 90% then covers the
        // sleeve's end.
        sleeve(cr, {shoulder, elbow, lerp(elbow, wrist, 0.86)}, {36, 29, 25}, c.main);
        limbPath(cr, {lerp(elbow, wrist, 0.78), lerp(elbow, wrist, 0.9)}, {27, 27});
        celIn(cr, c.second, 2);
        break;
    case Look::WinterCoat:
        // The coat sleeve reaches 84% of the forearm and is wider, with a cream cuff from 78% to
        // 93%.
        sleeve(cr, {shoulder, elbow, lerp(elbow, wrist, 0.84)}, {42, 34, 31}, c.main);
        limbPath(cr, {lerp(elbow, wrist, 0.78), lerp(elbow, wrist, 0.93)}, {35, 35});
        celIn(cr, c.trim, 2);
        break;
    case Look::StageGown:
    case Look::WhiteDress:
    {
        // Sheer cap sleeves that slip off the shoulder.
        Pt top = lerp(shoulder, elbow, 0.3);
        ellipsePath(cr, top.x, top.y, 24, 17);
        cel(cr, lighter(c.main, 0.4), c.main, darker(c.main, 0.3), 1.8);
        break;
    }
    case Look::Sundress:
        break;
    }
}

void arm(cairo_t* cr, const Costume& c, Pt shoulder, Pt elbow, Pt wrist, double handAngle, const HandPose& pose)
{
    // Skin goes first, the cover over it, and the hand last over the cuff's end. The bare arm's
    // diameters are 34, 26 and 20.
    skinLimb(cr, {shoulder, elbow, wrist}, {34, 26, 20});
    armCover(cr, c, shoulder, elbow, wrist);
    heroineHand(cr, wrist, handAngle, pose);
}

void headwear(cairo_t* cr, const Costume& c)
{
    switch (c.look)
    {
    case Look::Keeper:
        bow(cr, Pt{kCx + 78, 84}, 26, c.trim);
        break;
    case Look::Sailor:
        // Two hair clips.
        for (int i = 0; i < 2; ++i)
        {
            cairo_move_to(cr, kCx - 74 + i * 12, 108 - i * 10);
            cairo_line_to(cr, kCx - 46 + i * 12, 86 - i * 10);
            strokeWith(cr, darker(c.trim, 0.3), 7);
            cairo_move_to(cr, kCx - 74 + i * 12, 108 - i * 10);
            cairo_line_to(cr, kCx - 46 + i * 12, 86 - i * 10);
            strokeWith(cr, c.trim, 4);
        }
        break;
    case Look::Sundress:
    {
        // A wide straw hat, tipped back, with a ribbon.
        cairo_save(cr);
        // The whole hat is shifted 18 down inside a save/restore, so the brim, crown, ribbon and
        // bow move together.
        cairo_translate(cr, 0, 18);
        ellipsePath(cr, kCx, 70, 150, 34);
        // With light offset (0, 8) the brim's shadow runs along its top edge. Four inner rings,
        // each 22 narrower, mark the weave.
        cel(cr, rgb(250, 226, 160), rgb(222, 186, 116), rgb(160, 120, 70), 2.6, 0, 8,
            [&]()
            {
                for (int i = 1; i < 5; ++i)
                {
                    ellipsePath(cr, kCx, 70, 150 - i * 22, 34 - i * 5);
                    strokeWith(cr, rgb(220, 184, 110), 1.4, 0.6);
                }
            });
        cairo_move_to(cr, kCx - 84, 74);
        cairo_curve_to(cr, kCx - 84, 24, kCx - 50, 12, kCx, 12);
        cairo_curve_to(cr, kCx + 50, 12, kCx + 84, 24, kCx + 84, 74);
        cairo_curve_to(cr, kCx + 40, 86, kCx - 40, 86, kCx - 84, 74);
        cairo_close_path(cr);
        cel(cr, rgb(250, 226, 160), rgb(222, 186, 116), rgb(160, 120, 70), 2.6, 10, 0);
        cairo_move_to(cr, kCx - 84, 60);
        cairo_curve_to(cr, kCx - 40, 72, kCx + 40, 72, kCx + 84, 60);
        strokeWith(cr, darker(c.main, 0.2), 14);
        cairo_move_to(cr, kCx - 84, 60);
        cairo_curve_to(cr, kCx - 40, 72, kCx + 40, 72, kCx + 84, 60);
        strokeWith(cr, c.main, 10);
        bow(cr, Pt{kCx + 70, 64}, 14, c.main);
        cairo_restore(cr);
        break;
    }
    case Look::StageGown:
        // A star comb with a small trail of sparkles.
        starPath(cr, kCx + 80, 92, 20, 9, 5, 0.2);
        celIn(cr, c.trim, 2);
        sparkle(cr, kCx + 106, 74, 9, palette::white);
        sparkle(cr, kCx + 60, 66, 6, palette::white);
        break;
    case Look::WinterCoat:
    {
        // A soft beret worn to one side.
        cairo_move_to(cr, kCx - 96, 98);
        // The beret leans toward the viewer's right, peaking near x kCx + 50, with a nub on top at
        // (kCx + 30, 22).
        cairo_curve_to(cr, kCx - 110, 40, kCx - 20, 14, kCx + 50, 26);
        cairo_curve_to(cr, kCx + 120, 38, kCx + 118, 84, kCx + 92, 96);
        cairo_curve_to(cr, kCx + 40, 78, kCx - 40, 80, kCx - 96, 98);
        cairo_close_path(cr);
        celIn(cr, c.second, 2.6,
              [&]()
              {
                  cairo_move_to(cr, kCx - 60, 46);
                  cairo_curve_to(cr, kCx - 20, 34, kCx + 30, 34, kCx + 70, 44);
                  strokeWith(cr, lighter(c.second, 0.3), 4, 0.6);
              });
        ellipsePath(cr, kCx + 30, 22, 8, 6);
        celIn(cr, c.second, 2);
        break;
    }
    case Look::WhiteDress:
    {
        // A crown of flowers.
        const Rgb colours[] = {palette::galleryPink, palette::white, palette::pink, palette::white,
                               palette::galleryPink};
        for (int i = 0; i < 9; ++i)
        {
            // Nine flowers on the arc 1.15π to 1.85π of a 100 × 86 ellipse about (kCx, 132).
            // Petals turn i radians per flower so the flowers differ, and their colours cycle
            // every five.
            double a = kPi * (1.15 + i * 0.0875);
            double x = kCx + std::cos(a) * 100;
            double y = 132 + std::sin(a) * 86;
            for (int p = 0; p < 5; ++p)
            {
                double pa = p * 2 * kPi / 5 + i;
                ellipsePath(cr, x + std::cos(pa) * 7, y + std::sin(pa) * 7, 6.5, 6.5);
            }
            celIn(cr, colours[i % 5], 1.6);
            ellipsePath(cr, x, y, 4, 4);
            celIn(cr, c.trim, 1.2);
        }
        break;
    }
    }
}

/// A veil behind her, under the hair.
void veil(cairo_t* cr)
{
    cairo_move_to(cr, kCx - 80, 70);
    cairo_curve_to(cr, kCx - 150, 200, kCx - 170, 500, kCx - 160, 760);
    cairo_curve_to(cr, kCx - 60, 790, kCx + 60, 790, kCx + 160, 760);
    cairo_curve_to(cr, kCx + 170, 500, kCx + 150, 200, kCx + 80, 70);
    cairo_close_path(cr);
    // The veil reaches y 780 behind her at 55% opacity, fading from white to pale pink.
    fillVertical(cr, 70, 780, palette::white, lighter(palette::galleryPink, 0.5), 0.55);
    setColour(cr, palette::lavender, 0.5);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void drawFigure(cairo_t* cr, const Costume& c)
{
    // Soft light behind her, fading well before the canvas edges.
    glow(cr, kCx, 500, 320, palette::white, 0.35);
    // Only the white dress has a veil, drawn before the back hair so the hair lies on it.
    if (c.look == Look::WhiteDress)
    {
        veil(cr);
    }
    backHair(cr, c);
    legs(cr, c);
    torsoSkin(cr);
    clothes(cr, c);
    // relaxed holds the fingers nearly together and curled; wave spreads them 0.16 and keeps them
    // straight.
    const HandPose relaxed{0.05, 1.0};
    const HandPose wave{0.16, 0};
    // Her right arm hangs, and is drawn before the face and front hair so the side locks fall over
    // it. The waving left arm comes last, so the raised hand is in front of the hair and headwear.
    arm(cr, c, kRightShoulder, kRightElbow, kRightWrist, -0.12, relaxed);
    heroineFace(cr, kEyes);
    frontHair(cr, c);
    headwear(cr, c);
    // Angle π + 0.12 turns the hand frame over, so the fingers point up from the raised wrist.
    arm(cr, c, kLeftShoulder, kLeftElbow, kLeftWrist, kPi + 0.12, wave);
}

} // namespace

void drawHeroine(cairo_t* cr, int costume)
{
    // Costume numbers 1..6 pick the table rows, and anything outside is clamped: 0 or below draws
    // the keeper, 7 or above the white dress.
    drawFigure(cr, kCostumes[(std::max(1, std::min(6, costume)) - 1)]);
}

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
        // Copied into the lambda by value, so each picture keeps its own costume. The names run
        // c_100.png to c_600.png.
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
                                  // Eight white hearts in two rows of four, at x 30, 96, 162 and
                                  // 228 and y 40 and 290, behind the figure.
                                  heartPath(cr, 30 + (i % 4) * 66, 40 + (i / 4) * 250, 20);
                                  setColour(cr, palette::white, 0.6);
                                  cairo_fill(cr);
                              }
                              // Upper body: x 135..535, y 30..560 of her figure.
                              double scale = w / 400;
                              // A 400-wide crop from figure x 135 fills the card. At w 260 the
                              // scale is 0.65, so the 340-tall card shows about 523 figure points,
                              // down to y 553.
                              cairo_scale(cr, scale, scale);
                              cairo_translate(cr, -135, -30);
                              drawFigure(cr, kCostumes[0]);
                              cairo_restore(cr);
                          }));
    return out;
}

} // namespace content::art
