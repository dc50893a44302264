/*
 * Assembles the UI's pictures into one ordered list, where each entry pairs a file name and size
 * with a lambda that paints into the picture's width and height. The lambdas draw with the shared
 * panel, pill, ribbon, icon and text painters. Local helpers wrap the recurring kinds (pills,
 * title ribbons, round icon buttons, plain panels) and draw the more particular pieces: lab cards,
 * the meter, tabs, switches and hub buttons. The lambdas capture colours, words and indices by
 * value, so none of them depends on the loop variables that made them. uiAliases pairs each of the
 * four lab cards' bare names with the .png name the list gives it.
 */
#include "game/content/art/UiFrames.h"

#include "game/content/SharedNames.h"
#include "game/content/art/Heroine.h"
#include "game/content/art/Icons.h"
#include "game/content/art/Panels.h"
#include "game/content/art/Pcg32.h"
#include "game/content/art/Widgets.h"

#include <cmath>
#include <cstdio>

namespace content::art
{

namespace
{

// Formats `pattern`, which holds one int conversion, into a 64-byte buffer; snprintf cuts longer
// results short. For example, numbered("Aquarium10%d.png", 2) gives "Aquarium102.png".
std::string numbered(const char* pattern, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// A pill button filling the whole picture in `base` with `text` on it. The lambda keeps its own
// copies of both values.
Picture pill(const std::string& name, double w, double h, Rgb base, const std::string& text)
{
    return picture(name, w, h,
                   [base, text](cairo_t* cr, double pw, double ph) {
                       pillButton(cr, Box{0, 0, pw, ph}, base, text);
                   });
}

// A title ribbon over the whole picture in `base`, carrying `text`.
Picture title(const std::string& name, double w, double h, Rgb base, const std::string& text)
{
    return picture(name, w, h,
                   [base, text](cairo_t* cr, double pw, double ph) {
                       ribbon(cr, Box{0, 0, pw, ph}, base, text);
                   });
}

// A round button whose disc radius sits half a point inside the shorter side, with an icon
// spanning 55% of that side. For size 48 this gives a radius of 23.5 and an icon 26.4 across, both
// centred.
Picture iconButton(const std::string& name, double size, Rgb base, Icon icon, Rgb iconColour)
{
    return picture(name, size, size,
                   [base, icon, iconColour](cairo_t* cr, double w, double h)
                   {
                       roundButton(cr, w / 2, h / 2, std::min(w, h) / 2 - 0.5, base);
                       drawIcon(cr, icon, w / 2, h / 2, std::min(w, h) * 0.55, iconColour);
                   });
}

// A panel over the whole picture in the given style, with nothing drawn on it.
Picture plainPanel(const std::string& name, double w, double h, PanelStyle style)
{
    return picture(name, w, h, [style](cairo_t* cr, double pw, double ph) { panel(cr, Box{0, 0, pw, ph}, style); });
}

void speechBubble(cairo_t* cr, double w, double h, Rgb tint)
{
    // The bottom 10 points are kept for the tail. The body's corner radius is half its height, so
    // its ends are fully round: at 130 × 50 the body is 128 × 39 with radius 19.5.
    double tail = 10;
    Box body{1, 1, w - 2, h - tail - 1};
    roundedRect(cr, body, body.h / 2);
    // The tail's base starts a point inside the body, so the two sub-paths overlap with no seam.
    // The tail is 16 wide, and its tip stops a point above the picture's foot.
    cairo_move_to(cr, w / 2 - 8, body.y + body.h - 1);
    cairo_line_to(cr, w / 2, h - 1);
    cairo_line_to(cr, w / 2 + 8, body.y + body.h - 1);
    cairo_close_path(cr);
    // Body and tail are filled together as one path with a white-to-tint gradient, then outlined
    // in the tint.
    fillVertical(cr, 0, h, palette::white, lighter(tint, 0.6));
    strokeWith(cr, tint, 2);
    // Clipping to a copy of the body inset by 3 keeps the white gloss over the body's top 40%
    // inside the outline. The clip is reset afterwards so nothing drawn later is cut by it.
    roundedRect(cr, Box{body.x + 3, body.y + 3, body.w - 6, body.h - 6}, body.h / 2 - 3);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, w, body.h * 0.4);
    setColour(cr, palette::white, 0.5);
    cairo_fill(cr);
    cairo_reset_clip(cr);
}

void labCard(cairo_t* cr, double w, double h, int n)
{
    // Both tables hold four entries, so `n` must be 0 to 3. Index n picks the card's frame colour
    // and its water colour.
    const Rgb frames[] = {palette::aqua, palette::lavender, palette::sea, palette::violet};
    const Rgb waters[] = {rgb(120, 220, 240), rgb(150, 140, 230), rgb(30, 80, 150), rgb(70, 50, 150)};
    panel(cr, Box{0, 0, w, h}, panelStyle(frames[n], 12));
    // The glass is inset 7 points all round from the panel, with 8-point corners.
    Box glass{7, 7, w - 14, h - 14};
    roundedRect(cr, glass, 8);
    // Deeper towards the foot, where the timer plate's name and level stand in white.
    fillVertical(cr, glass.y, glass.y + glass.h, lighter(waters[n], 0.2), darker(waters[n], 0.55));
    // Clearing the path here keeps anything left from the glass fill out of the sand and the
    // bubbles.
    cairo_new_path(cr);
    // Bubble positions come from a generator keyed on the card's own picture name, for example
    // "Aquarium102.png" for n = 2.
    Pcg32 random = Pcg32::forName(numbered("Aquarium10%d.png", n));
    // The save keeps the glass clip limited to the sand and bubbles. The restore lifts the clip
    // before the name is drawn over the frame.
    cairo_save(cr);
    roundedRect(cr, glass, 8);
    cairo_clip(cr);
    cairo_rectangle(cr, glass.x, glass.y + glass.h - 16, glass.w, 16);
    fillVertical(cr, glass.y + glass.h - 16, glass.y + glass.h, palette::cream, palette::peach);
    cairo_new_path(cr);
    for (int i = 0; i < 6; ++i)
    {
        // Bubble centres stay within the glass's width and at least 20 points above its foot,
        // clear of the 16-point sand. Radii run from 2 to 5.
        bubble(cr, random.range(glass.x, glass.x + glass.w), random.range(glass.y, glass.y + glass.h - 20),
               random.range(2, 5));
    }
    cairo_restore(cr);
    // The name along the edge the lab's timer plate leaves free: the fourth card's plate stands along its top.
    TextStyle name = outlined(12, darker(frames[n], 0.5), 3);
    // The name keeps 15 points clear of each side. Card 3's name sits 16 points above the foot;
    // the other cards' names sit 16 points below the top.
    name.maxWidth = w - 30;
    drawText(cr, SharedNames::aquariumNames()[n], w / 2, n == 3 ? h - 16 : 16, name);
}

void meter(cairo_t* cr, double w, double h)
{
    // A 24-wide tube centred across the picture, 2 points clear of top and foot. Its corner radius
    // of 12 is half its width, so both ends are round.
    Box tube{w / 2 - 12, 2, 24, h - 4};
    roundedRect(cr, tube, 12);
    // A vertical gradient with three stops down the tube's height. The fill keeps the path, so the
    // slate outline follows the same shape. Destroying the pattern afterwards drops only this
    // function's reference; cairo keeps its own while the pattern is the source.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, tube.y, 0, tube.y + tube.h);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 1.0, 0.35, 0.45);
    cairo_pattern_add_color_stop_rgb(gradient, 0.5, 1.0, 0.85, 0.3);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.3, 0.75, 0.95);
    cairo_set_source(cr, gradient);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gradient);
    strokeWith(cr, palette::slate, 3);
    // Seven ticks mark each eighth of the tube's height on its left side. In the 40 × 170 meter
    // the tube is 166 tall, so ticks fall every 20.75 points starting at y = 22.75.
    for (int i = 1; i < 8; ++i)
    {
        double y = tube.y + tube.h * i / 8.0;
        cairo_move_to(cr, tube.x + 3, y);
        cairo_line_to(cr, tube.x + 9, y);
    }
    strokeWith(cr, palette::white, 1.5, 0.8);
    // A thin translucent shine on the tube's right side, stopping 10 points short of each end.
    cairo_rectangle(cr, tube.x + 14, tube.y + 10, 4, tube.h - 20);
    setColour(cr, palette::white, 0.45);
    cairo_fill(cr);
}

void tab(cairo_t* cr, double w, double h, bool on, Icon icon, const std::string& word)
{
    Rgb base = on ? palette::pink : palette::slate;
    // The on tab fills the picture less a point each side. The off tab starts 5 points down and is
    // 4 points shorter, so both end at h − 1 and the off tab looks lower. At 52 tall, the on tab
    // spans 1 to 51 and the off tab 5 to 51.
    Box b{1, on ? 1.0 : 5.0, w - 2, on ? h - 2 : h - 6};
    panel(cr, b, panelStyle(base, 10));
    // Icon and word are placed by fractions of the tab body, not of the picture, so they move down
    // with the off tab. The icon is centred at 38% of the body's height and the word at 78%.
    drawIcon(cr, icon, w / 2, b.y + b.h * 0.38, b.h * 0.42, on ? palette::white : palette::galleryPink);
    TextStyle text = outlined(11, darker(base, 0.5), 2.5);
    // The word keeps 3 points clear of each side of the picture.
    text.maxWidth = w - 6;
    drawText(cr, word, w / 2, b.y + b.h * 0.78, text);
}

void progress(cairo_t* cr, double w, double h, Rgb c)
{
    // Fills its whole rectangle: the bar is cut by a progress timer.
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, 0, h, lighter(c, 0.45), darker(c, 0.1));
    cairo_new_path(cr);
    // A gloss band across the full width, from 12% to 42% of the height.
    cairo_rectangle(cr, 0, h * 0.12, w, h * 0.3);
    setColour(cr, palette::white, 0.45);
    cairo_fill(cr);
}

void groove(cairo_t* cr, double w, double h)
{
    // A groove half a point inside the picture, with ends rounded by half its height, darker at
    // the top than at the foot.
    roundedRect(cr, Box{0.5, 0.5, w - 1, h - 1}, h / 2);
    fillVertical(cr, 0, h, darker(palette::slate, 0.3), palette::slate);
    strokeWith(cr, palette::white, 1.5);
}

void missionIcon(cairo_t* cr, double w, double h, Icon icon, bool done)
{
    // Done missions are gold with a pink icon and a green check over the lower right; the others
    // are grey with a white icon. Only the width sets the disc's radius and the icon's size, and
    // the 30 × 30 pictures built below are square.
    Rgb base = done ? palette::gold : palette::grey;
    roundButton(cr, w / 2, h / 2, w / 2 - 0.5, base);
    drawIcon(cr, icon, w / 2, h / 2, w * 0.56, done ? palette::pink : palette::white);
    if (done)
    {
        drawIcon(cr, Icon::Check, w * 0.7, h * 0.72, w * 0.45, palette::green);
    }
}

void soundSwitch(cairo_t* cr, double w, double image, bool on)
{
    // The settings place their switches 1.5 image heights apart and each label 10 points below its switch's
    // centre: a 40-point image keeps the 60-point spacing of the labels, and its pill, drawn at the foot of the
    // image, sits level with its label.
    const double h = image - 16;
    // `image` is the picture's height. The pill is 16 points shorter and shifted down by that
    // amount, so it sits at the picture's foot: at 80 × 40 the pill is 80 × 24, from y = 16 to 40.
    cairo_translate(cr, 0, image - h);
    Rgb base = on ? palette::settingsBlue : palette::grey;
    panel(cr, Box{0, 0, w, h}, panelStyle(base, h / 2));
    // The white knob has a radius 3 points less than half the pill's height. It sits at the right
    // end when on and the left end when off. The word is centred in the part the knob leaves free:
    // with h = 24 and a width of 80, x = 28 for ON and x = 52 for OFF.
    double knobX = on ? w - h / 2 : h / 2;
    roundButton(cr, knobX, h / 2, h / 2 - 3, palette::white);
    TextStyle text = outlined(13, darker(base, 0.45), 3);
    drawText(cr, on ? "ON" : "OFF", on ? (w - h) / 2 : h + (w - h) / 2, h / 2, text);
}

void hubButton(cairo_t* cr, double w, double h, Rgb base, Icon icon, const std::string& word)
{
    panel(cr, Box{0, 0, w, h}, panelStyle(base, 14));
    // A white disc at the left, its centre 4 points further in than half the height, carries the
    // icon in the button's colour. The word is centred in the remaining width and kept inside it.
    // At 200 × 60 the disc is centred at x = 34 with radius 22, and the word is centred at x = 132
    // with up to 124 points of width.
    roundButton(cr, h / 2 + 4, h / 2, h / 2 - 8, palette::white);
    drawIcon(cr, icon, h / 2 + 4, h / 2, h * 0.5, base);
    TextStyle text = outlined(20, darker(base, 0.5), 4);
    text.maxWidth = w - h - 16;
    drawText(cr, word, (w + h + 4) / 2, h / 2, text);
}

} // namespace

std::vector<Picture> uiFrames()
{
    using namespace palette;
    std::vector<Picture> f;

    // Two speech bubbles that differ only in tint.
    f.push_back(
        picture("fkds_100.png", 130, 50, [](cairo_t* cr, double w, double h) { speechBubble(cr, w, h, aqua); }));
    f.push_back(
        picture("fkds_101.png", 130, 50, [](cairo_t* cr, double w, double h) { speechBubble(cr, w, h, pink); }));
    const Rgb tankColours[] = {aqua, lavender, sea, violet};
    // For each lab tank n from 0 to 3, this pushes a title ribbon, the lab card and a 60 × 60
    // level badge, all named from n with numbered.
    for (int n = 0; n < 4; ++n)
    {
        f.push_back(title(numbered("ttl_Aqua10%d.png", n), 120, 30, tankColours[n], SharedNames::aquariumNames()[n]));
        // Card 1 stands 60 points from the left edge of a tall screen, card 0 70 from the right edge of a short
        // one: neither is wider than twice that.
        const double cardWidth = n == 3 ? 170 : n == 1 ? 120 : n == 0 ? 140 : 150;
        // Cards 1 and 2 stand 111 points apart on the shorter screens, one above the other.
        const double cardHeight = n == 3 ? 130 : n == 0 ? 120 : 104;
        // The nested choices above give card sizes of 140 × 120, 120 × 104, 150 × 104 and 170 ×
        // 130 for n = 0 to 3. Capturing n lets labCard pick the matching colours and name.
        f.push_back(picture(numbered("Aquarium10%d.png", n), cardWidth, cardHeight,
                            [n](cairo_t* cr, double w, double h) { labCard(cr, w, h, n); }));
        f.push_back(picture(numbered("img_Lv_Aqua10%d.png", n), 60, 60,
                            [n, c = tankColours[n]](cairo_t* cr, double w, double h)
                            {
                                panel(cr, Box{0, 0, w, h}, panelStyle(c, 10));
                                // The badge's tank icon alternates by parity: amber for even n,
                                // coral for odd.
                                drawIcon(cr, Icon::Tank, w / 2, h / 2 + 2, w * 0.8, n % 2 ? coral : amber);
                            }));
    }
    f.push_back(picture("bg_skPoint.png", 96, 22,
                        [](cairo_t* cr, double w, double h)
                        {
                            // A slate strip with fully rounded ends and a star set just in from
                            // its left end.
                            panel(cr, Box{0, 0, w, h}, panelStyle(slate, h / 2, 0, white, 0.85));
                            drawIcon(cr, Icon::Star, h / 2 + 1, h / 2, h * 0.8, yellow);
                        }));
    f.push_back(iconButton("movie.png", 48, coral, Icon::Clapper, white));
    // Off state of the item button: an amber pill with no text, the bag icon at its left and the
    // word drawn separately to its right.
    f.push_back(picture("btn_item_off.png", 72, 40,
                        [](cairo_t* cr, double w, double h)
                        {
                            pillButton(cr, Box{0, 0, w, h}, amber, "");
                            drawIcon(cr, Icon::Bag, h * 0.5, h / 2, h * 0.55, pink);
                            drawText(cr, "道具", w * 0.6, h / 2, outlined(15, darker(amber, 0.45), 3));
                        }));
    f.push_back(picture("btn_item_on.png", 72, 40,
                        [](cairo_t* cr, double w, double h)
                        {
                            // The on state drops the pill 2 points and the icon and word 1 point,
                            // uses pressed colours and a darker outline on the word, so it reads
                            // as pushed in.
                            pillButton(cr, Box{0, 2, w, h - 2}, pressed(amber), "");
                            drawIcon(cr, Icon::Bag, h * 0.5, h / 2 + 1, h * 0.55, pressed(pink));
                            drawText(cr, "道具", w * 0.6, h / 2 + 1, outlined(15, darker(amber, 0.55), 3, cream));
                        }));
    f.push_back(pill("btn_back.png", 60, 30, settingsBlue, "返回"));
    // Two close buttons that differ only in colour.
    f.push_back(iconButton("btn_close.png", 36, red, Icon::Cross, white));
    f.push_back(iconButton("btn_close02.png", 36, pink, Icon::Cross, white));
    // The aquarium docks this panel to the screen's right edge with a twentieth of it past the edge: a clear
    // margin of that width each side keeps the drawn panel whole and its contents centred.
    f.push_back(picture("bg_mazeru.png", 86, 250,
                        [](cairo_t* cr, double w, double h) {
                            panel(cr, Box{5, 0, w - 10, h}, panelStyle(sea, 14, 6, lighter(sky, 0.4), 0.95));
                        }));
    // Tall enough that the tutorial's ring round the button, which stands on the panel's foot, clears it.
    f.push_back(pill("btn_mazeru_off.png", 64, 48, pink, "搅拌"));
    f.push_back(picture("btn_mazeru_on.png", 64, 48,
                        [](cairo_t* cr, double w, double h) {
                            // Pressed state of the pink pill: 2 points lower, in the pressed
                            // colour, with the same word.
                            pillButton(cr, Box{0, 2, w, h - 2}, pressed(pink), "搅拌");
                        }));
    f.push_back(picture("mtr_bg.png", 40, 170, [](cairo_t* cr, double w, double h) { meter(cr, w, h); }));
    f.push_back(picture("mtr_good_y.png", 34, 36,
                        [](cairo_t* cr, double w, double h)
                        {
                            // A translucent yellow rounded cell with an amber outline and a star
                            // at its centre.
                            roundedRect(cr, Box{1, 1, w - 2, h - 2}, 6);
                            setColour(cr, yellow, 0.55);
                            cairo_fill_preserve(cr);
                            strokeWith(cr, amber, 2);
                            drawIcon(cr, Icon::Star, w / 2, h / 2, h * 0.5, yellow);
                        }));
    f.push_back(picture("mtr_cursor.png", 46, 12,
                        [](cairo_t* cr, double w, double h)
                        {
                            // Two triangles pointing inward from each end and a 4-point bar
                            // between them form one path, filled with one gradient and outlined
                            // together.
                            cairo_move_to(cr, 1, 1);
                            cairo_line_to(cr, 10, h / 2);
                            cairo_line_to(cr, 1, h - 1);
                            cairo_close_path(cr);
                            cairo_move_to(cr, w - 1, 1);
                            cairo_line_to(cr, w - 10, h / 2);
                            cairo_line_to(cr, w - 1, h - 1);
                            cairo_close_path(cr);
                            cairo_rectangle(cr, 8, h / 2 - 2, w - 16, 4);
                            fillVertical(cr, 0, h, white, pink);
                            strokeWith(cr, darker(pink, 0.4), 1.2);
                        }));
    f.push_back(title("ttl_ikusei.png", 120, 30, mint, "研究所"));
    f.push_back(pill("btn_levelUp.png", 80, 30, green, "升级"));
    f.push_back(picture("bg_timer.png", 100, 36,
                        [](cairo_t* cr, double w, double h)
                        {
                            // Labels fill the plate: name and level along the top, the countdown along the foot.
                            panel(cr, Box{0, 0, w, h}, panelStyle(darker(slate, 0.45), 8, 0, white, 0.95));
                            // A divider at 55% of the plate's height, inset 8 points from each
                            // side.
                            cairo_move_to(cr, 8, h * 0.55);
                            cairo_line_to(cr, w - 8, h * 0.55);
                            strokeWith(cr, sky, 1, 0.6);
                        }));
    f.push_back(picture("bg_head.png", 320, 56,
                        [](cairo_t* cr, double w, double h)
                        {
                            // The band stops 6 points above the foot. Sixteen lower half-discs of
                            // radius 10, spaced 20 apart, hang from its lower edge to make a
                            // scalloped hem across all 320 points.
                            cairo_rectangle(cr, 0, 0, w, h - 6);
                            fillVertical(cr, 0, h - 6, lighter(pink, 0.35), pink);
                            cairo_new_path(cr);
                            for (int i = 0; i < 16; ++i)
                            {
                                cairo_arc(cr, i * 20 + 10, h - 6, 10, 0, kPi);
                            }
                            setColour(cr, pink);
                            cairo_fill(cr);
                            // A white wash over the top 8 points.
                            cairo_rectangle(cr, 0, 0, w, 8);
                            setColour(cr, white, 0.4);
                            cairo_fill(cr);
                        }));
    f.push_back(picture("bg_bar.png", 54, 16, [](cairo_t* cr, double w, double h) { groove(cr, w, h); }));
    f.push_back(
        wholePicture("love_bar.png", 50, 12, [](cairo_t* cr, double w, double h) { progress(cr, w, h, pink); }));
    // Chapter badges story_101 to story_110: %02d pads the chapter number, so chapter 10 gives
    // story_110. Each star carries its chapter number as text.
    for (int chapter = 1; chapter <= 10; ++chapter)
    {
        f.push_back(picture(numbered("story_1%02d.png", chapter), 48, 40,
                            [chapter](cairo_t* cr, double w, double h)
                            {
                                starPath(cr, w / 2, h / 2 + 1, h * 0.52, h * 0.36, 10);
                                fillVertical(cr, 0, h, lighter(gold, 0.4), amber);
                                strokeWith(cr, darker(amber, 0.35), 1.5);
                                TextStyle number = outlined(16, darker(amber, 0.5), 3);
                                drawText(cr, std::to_string(chapter), w / 2, h / 2 + 1, number);
                            }));
    }
    f.push_back(picture("icn_present.png", 56, 56,
                        [](cairo_t* cr, double w, double h)
                        {
                            glow(cr, w / 2, h / 2, w / 2, yellow, 0.6);
                            drawIcon(cr, Icon::Gift, w / 2, h / 2, w * 0.8, pink);
                        }));
    f.push_back(picture("btn_mission.png", 44, 36,
                        [](cairo_t* cr, double w, double h)
                        {
                            panel(cr, Box{0, 0, w, h}, panelStyle(amber, 10));
                            drawIcon(cr, Icon::Clipboard, w / 2, h / 2, h * 0.8, white);
                        }));
    f.push_back(pill("btn_collect_story.png", 160, 40, pink, "下一节"));
    f.push_back(pill("btn_again.png", 160, 40, settingsBlue, "再看一次"));
    f.push_back(pill("btn_story_back.png", 160, 40, slate, "返回列表"));
    // Next-page arrows for three speakers, nextmark100 to nextmark102, coloured by index. At 18 ×
    // 14, min(w, h) equals h, so these arrows are 15.4 across, the same as the amber nextmark_t.
    const Rgb speakers[] = {pink, outlineBlue, green};
    for (int user = 0; user < 3; ++user)
    {
        f.push_back(picture(numbered("nextmark10%d.png", user), 18, 14,
                            [c = speakers[user]](cairo_t* cr, double w, double h)
                            { drawIcon(cr, Icon::ArrowDown, w / 2, h / 2, std::min(w, h) * 1.1, c); }));
    }
    f.push_back(picture("nextmark_t.png", 18, 14,
                        [](cairo_t* cr, double w, double h)
                        { drawIcon(cr, Icon::ArrowDown, w / 2, h / 2, h * 1.1, amber); }));
    f.push_back(heroinePortrait("img_an.png", 72, 96));
    f.push_back(picture("btn_twitter.png", 80, 34,
                        [](cairo_t* cr, double w, double h)
                        {
                            pillButton(cr, Box{0, 0, w, h}, outlineBlue, "");
                            drawIcon(cr, Icon::Share, h * 0.55, h / 2, h * 0.55, white);
                            drawText(cr, "分享", w * 0.62, h / 2, outlined(15, darker(outlineBlue, 0.45), 3));
                        }));
    f.push_back(pill("btn_ok.png", 100, 40, pink, "OK"));
    // The two tables line up by index. Each of the five bottom tabs gets an on and an off picture
    // with the same icon and word, such as navi_on_01 with navi_off_01.
    const Icon tabIcons[] = {Icon::Heart, Icon::Flask, Icon::Book, Icon::Bag, Icon::Gear};
    const char* tabWords[] = {"她", "研究所", "收藏", "商店", "设定"};
    for (int i = 0; i < 5; ++i)
    {
        Icon icon = tabIcons[i];
        // Copying the word into a std::string lets each lambda own its text.
        std::string word = tabWords[i];
        f.push_back(picture(numbered("navi_on_%02d.png", i + 1), 64, 52,
                            [icon, word](cairo_t* cr, double w, double h) { tab(cr, w, h, true, icon, word); }));
        f.push_back(picture(numbered("navi_off_%02d.png", i + 1), 64, 52,
                            [icon, word](cairo_t* cr, double w, double h) { tab(cr, w, h, false, icon, word); }));
    }
    // As tall as the tabs: the bar's top is the tabs' top, which the screens place their content above.
    f.push_back(picture("navibg.png", 320, 52,
                        [](cairo_t* cr, double w, double h)
                        {
                            // A slate gradient bar with a 3-point pink line along its top.
                            cairo_rectangle(cr, 0, 0, w, h);
                            fillVertical(cr, 0, h, lighter(slate, 0.25), darker(slate, 0.2));
                            cairo_new_path(cr);
                            cairo_rectangle(cr, 0, 0, w, 3);
                            setColour(cr, pink);
                            cairo_fill(cr);
                        }));
    f.push_back(picture("ing_new.png", 30, 16,
                        [](cairo_t* cr, double w, double h)
                        {
                            panel(cr, Box{0, 0, w, h}, panelStyle(red, h / 2));
                            // A small red tag with fully rounded ends and the word NEW on it.
                            drawText(cr, "NEW", w / 2, h / 2, outlined(9, darker(red, 0.4), 2, yellow));
                        }));
    // Low enough that the name strip it carries stays under three rows of the gift list on the phone.
    f.push_back(plainPanel("bg_yesno.png", 320, 150, panelStyle(cream, 18, 10, white)));
    f.push_back(plainPanel("bg_discription02.png", 280, 64, panelStyle(galleryPink, 12, 5, white)));
    f.push_back(picture("btn_present.png", 120, 44,
                        [](cairo_t* cr, double w, double h)
                        {
                            pillButton(cr, Box{0, 0, w, h}, pink, "");
                            // A pink pill with a gift icon at the left and the word drawn
                            // separately to its right, in a larger size than the smaller pills
                            // use.
                            drawIcon(cr, Icon::Gift, h * 0.6, h / 2, h * 0.6, yellow);
                            drawText(cr, "赠送", w * 0.6, h / 2, outlined(20, darker(pink, 0.45), 4));
                        }));
    // The item panel centres a card's count on the picture's foot: the card stops short of it, so the count
    // reads under the card, not on its rim.
    f.push_back(picture("bg_item.png", 70, 100,
                        [](cairo_t* cr, double w, double h) {
                            panel(cr, Box{0, 0, w, h - 12}, panelStyle(sky, 10, 5, white));
                        }));
    f.push_back(pill("btn_tukau.png", 100, 40, pink, "使用"));
    f.push_back(pill("btn_yameru.png", 100, 40, grey, "取消"));
    f.push_back(itemAreaPanel("bg_itemArea.png"));
    f.push_back(descriptionPanel("bg_setumei.png"));
    f.push_back(title("ttl_lvlup.png", 108, 30, green, "水族馆升级"));
    f.push_back(picture("bg_perlwhite.png", 300, 24,
                        [](cairo_t* cr, double w, double h)
                        {
                            // A pale bar half a point inside the picture, with ends rounded by
                            // half its height.
                            roundedRect(cr, Box{0.5, 0.5, w - 1, h - 1}, h / 2);
                            fillVertical(cr, 0, h, white, rgb(232, 236, 246));
                            strokeWith(cr, rgb(200, 206, 224), 1.5);
                        }));
    f.push_back(plainPanel("frame_itm.png", 276, 64, panelStyle(white, 10, 0)));
    f.push_back(picture("bg_list_lvup.png", 300, 130,
                        [](cairo_t* cr, double w, double h)
                        {
                            // A cream panel with a translucent sky-blue slot, 64 wide, down its
                            // left side, 8 points clear of top and foot.
                            panel(cr, Box{0, 0, w, h}, panelStyle(cream, 12));
                            roundedRect(cr, Box{6, 8, 64, h - 16}, 8);
                            setColour(cr, sky, 0.5);
                            cairo_fill(cr);
                        }));
    f.push_back(picture("prgb_bg.png", 120, 9, [](cairo_t* cr, double w, double h) { groove(cr, w, h); }));
    // The value and max fills are 116 × 5, 4 points smaller each way than the 120 × 9 groove they
    // sit in.
    f.push_back(
        wholePicture("prgb_val.png", 116, 5, [](cairo_t* cr, double w, double h) { progress(cr, w, h, mint); }));
    f.push_back(wholePicture("prgb_max.png", 116, 5,
                             [](cairo_t* cr, double w, double h)
                             {
                                 progress(cr, w, h, gold);
                                 // White sparkles every 14 points from x = 6: at 116 wide that
                                 // makes eight sparkles, the last at x = 104.
                                 for (double x = 6; x < w; x += 14)
                                 {
                                     sparkle(cr, x, h / 2, h * 0.3, white, 0.9);
                                 }
                             }));
    f.push_back(pill("btn_lvup_02.png", 56, 32, green, "升级"));
    f.push_back(pill("btn_lvup_02_max.png", 56, 32, grey, "MAX"));
    f.push_back(picture("levelup.png", 200, 48,
                        [](cairo_t* cr, double w, double h)
                        {
                            // A default TextStyle with its fields set here: a 34-point
                            // yellow-to-amber gradient with a 5-wide dark amber outline, kept 3
                            // points inside each side.
                            TextStyle text;
                            text.size = 34;
                            text.gradient = true;
                            text.fill = yellow;
                            text.fillBottom = amber;
                            text.outline = darker(amber, 0.55);
                            text.outlineWidth = 5;
                            text.maxWidth = w - 6;
                            drawText(cr, "LEVEL UP!", w / 2, h / 2, text);
                        }));
    f.push_back(pill("btn_yes.png", 100, 40, pink, "好的"));
    f.push_back(pill("btn_stop.png", 100, 40, grey, "算了"));
    f.push_back(title("ttl_shop.png", 100, 30, amber, "商店"));
    f.push_back(picture("bg_head_gold.png", 130, 30,
                        [](cairo_t* cr, double w, double h)
                        {
                            panel(cr, Box{0, 0, w, h}, panelStyle(slate, h / 2, 0, white, 0.9));
                            drawIcon(cr, Icon::Coin, h / 2, h / 2, h * 0.8, gold);
                        }));
    // Three shop tabs, each with an off and an on picture named from its stem.
    const char* shopTabs[][2] = {{"tb_item", "道具"}, {"tb_aqua", "水族馆"}, {"tb_gold", "金币"}};
    for (auto& shopTab : shopTabs)
    {
        std::string word = shopTab[1];
        std::string stem = shopTab[0];
        f.push_back(picture(stem + "_off.png", 100, 36,
                            [word](cairo_t* cr, double w, double h)
                            {
                                // The off tab sits 4 points lower in a grey panel, with its word
                                // at that panel's centre. The on tab fills the full height in
                                // amber with a slightly larger word.
                                Box b{1, 4, w - 2, h - 4};
                                panel(cr, b, panelStyle(grey, 10));
                                drawText(cr, word, w / 2, b.cy(), outlined(15, darker(grey, 0.45), 3));
                            }));
        f.push_back(picture(stem + "_on.png", 100, 36,
                            [word](cairo_t* cr, double w, double h)
                            {
                                panel(cr, Box{1, 0, w - 2, h}, panelStyle(amber, 10));
                                drawText(cr, word, w / 2, h / 2, outlined(16, darker(amber, 0.5), 3));
                            }));
    }
    f.push_back(pill("btn_buy.png", 100, 40, amber, "购买"));
    f.push_back(pill("btn_itm_purchase.png", 80, 34, amber, "购买"));
    // The gold-pack panel centres it a quarter of its width in from its row's right end: at most 40 wide it
    // stays on the row.
    f.push_back(pill("btn_Levelup.png", 40, 34, amber, ""));
    f.push_back(title("ttl_zukan.png", 100, 30, lavender, "收藏"));
    // Three hub buttons built by hubButton, differing in colour, icon and word.
    f.push_back(picture("btn_antyan.png", 200, 60,
                        [](cairo_t* cr, double w, double h) { hubButton(cr, w, h, pink, Icon::Heart, "她的相册"); }));
    f.push_back(picture("btn_story.png", 200, 60,
                        [](cairo_t* cr, double w, double h) { hubButton(cr, w, h, amber, Icon::Book, "故事"); }));
    f.push_back(picture("btn_creature.png", 200, 60,
                        [](cairo_t* cr, double w, double h) { hubButton(cr, w, h, aqua, Icon::Tank, "生物图鉴"); }));
    f.push_back(title("ttl_zukan_seibutu.png", 140, 30, aqua, "生物图鉴"));
    f.push_back(plainPanel("bg_description.png", 310, 120, panelStyle(sky, 14, 6, white)));
    f.push_back(iconButton("btn_left.png", 40, pink, Icon::ArrowLeft, white));
    f.push_back(iconButton("btn_right.png", 40, pink, Icon::ArrowRight, white));
    f.push_back(plainPanel("bg_list.png", 290, 60, panelStyle(white, 12, 0)));
    f.push_back(picture("ico_voice.png", 24, 24,
                        [](cairo_t* cr, double w, double h) { drawIcon(cr, Icon::Speaker, w / 2, h / 2, w, pink); }));
    f.push_back(picture("ico_rock.png", 24, 24,
                        [](cairo_t* cr, double w, double h) { drawIcon(cr, Icon::Lock, w / 2, h / 2, w, grey); }));
    f.push_back(title("ttl_story.png", 100, 30, amber, "故事"));
    f.push_back(picture("btn_opening.png", 280, 44,
                        [](cairo_t* cr, double w, double h)
                        {
                            // Deep enough for the white first line the story list prints on it.
                            panel(cr, Box{0, 0, w, h}, panelStyle(darker(pink, 0.2), 12));
                            // Beside the caption: the first line runs the whole width and the new mark takes the
                            // top right corner.
                            drawIcon(cr, Icon::Play, 88, 10, 14, white);
                        }));
    f.push_back(picture("txt_oped100.png", 60, 18,
                        [](cairo_t* cr, double w, double h)
                        {
                            // Opening and ending tags: small plates with fully rounded ends that
                            // differ in colour and word.
                            panel(cr, Box{0, 0, w, h}, panelStyle(sky, h / 2));
                            drawText(cr, "开场", w / 2, h / 2, outlined(11, darker(sky, 0.5), 2.5));
                        }));
    f.push_back(picture("txt_oped101.png", 60, 18,
                        [](cairo_t* cr, double w, double h)
                        {
                            panel(cr, Box{0, 0, w, h}, panelStyle(pink, h / 2));
                            drawText(cr, "结局", w / 2, h / 2, outlined(11, darker(pink, 0.5), 2.5));
                        }));
    // The voice ticker runs between the speaker and play buttons, white text on a dark strip.
    f.push_back(picture("textbox.png", 184, 24,
                        [](cairo_t* cr, double w, double h)
                        {
                            roundedRect(cr, Box{1, 1, w - 2, h - 2}, h / 2 - 1);
                            setColour(cr, darker(pink, 0.55), 0.9);
                            cairo_fill_preserve(cr);
                            strokeWith(cr, galleryPink, 2);
                        }));
    f.push_back(title("ttl_an.png", 130, 30, pink, "相册"));
    f.push_back(pill("btn_profile.png", 60, 30, pink, "资料"));
    f.push_back(iconButton("btn_voice.png", 48, pink, Icon::Speaker, white));
    // Play and pause states of the voice player, differing in colour and icon.
    f.push_back(iconButton("btn_saisei_off.png", 48, settingsBlue, Icon::Play, white));
    f.push_back(iconButton("btn_saisei_on.png", 48, pink, Icon::Pause, white));
    // A little smaller than its neighbours: stacked 1.2 heights over the voice button, it stays under the picture
    // page's left arrow on the 480-point phones.
    f.push_back(iconButton("btn_zoom.png", 44, settingsBlue, Icon::Zoom, white));
    f.push_back(title("ttl_profile.png", 110, 30, pink, "资料"));
    f.push_back(title("ttl_setting.png", 100, 30, settingsBlue, "设定"));
    f.push_back(title("ttl_sttafcredit.png", 130, 30, settingsBlue, "制作人员"));
    f.push_back(
        picture("btn_soundoff.png", 80, 40, [](cairo_t* cr, double w, double h) { soundSwitch(cr, w, h, false); }));
    f.push_back(
        picture("btn_soundon.png", 80, 40, [](cairo_t* cr, double w, double h) { soundSwitch(cr, w, h, true); }));
    f.push_back(pill("btn_fovapp.png", 200, 44, settingsBlue, "推荐应用"));
    f.push_back(pill("btn_gotosttaf.png", 200, 44, settingsBlue, "制作人员"));
    f.push_back(pill("btn_gotoHP.png", 200, 44, settingsBlue, "官方网站"));
    f.push_back(plainPanel("bg_mission_list.png", 280, 60, panelStyle(darker(pink, 0.35), 12)));
    // Each mission's icons are numbered base for the undone state and base + 1 for the done state:
    // 100/101, 300/301, 400/401 and 500/501.
    const std::pair<int, Icon> missionIcons[] = {
        {100, Icon::Heart}, {300, Icon::Star}, {400, Icon::Speaker}, {500, Icon::Book}};
    for (auto [base, icon] : missionIcons)
    {
        for (int done = 0; done < 2; ++done)
        {
            f.push_back(picture(numbered("icon_mission_%d.png", base + done), 30, 30,
                                [icon = icon, done](cairo_t* cr, double w, double h)
                                { missionIcon(cr, w, h, icon, done == 1); }));
        }
    }
    f.push_back(picture("img_title_label.png", 200, 24,
                        [](cairo_t* cr, double w, double h)
                        {
                            // A title prompt drawn as outlined pink text only, with no background,
                            // kept 2 points inside each side.
                            TextStyle text = outlined(17, pink, 4);
                            text.maxWidth = w - 4;
                            drawText(cr, "点击屏幕开始", w / 2, h / 2, text);
                        }));
    // The list's order is the order of the pushes above; nothing here checks names for duplicates.
    return f;
}

std::vector<std::pair<std::string, std::string>> uiAliases()
{
    std::vector<std::pair<std::string, std::string>> aliases;
    for (int n = 0; n < 4; ++n)
    {
        // Pairs each lab card's bare name, Aquarium100 to Aquarium103, with the .png name uiFrames
        // gives that card.
        aliases.emplace_back(numbered("Aquarium10%d", n), numbered("Aquarium10%d.png", n));
    }
    return aliases;
}

} // namespace content::art
