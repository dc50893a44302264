/*
 * Builds the panel art list. Each Picture pairs a file name and a size in points with a drawing
 * lambda that calls the shared shape and text helpers on a cairo context. The anonymous-namespace
 * helpers (speech bubble, chapter card, popup, caption, panel title) are reused across entries so
 * related files share one look, and they take the picture's size, so placement scales with it.
 * Scattered sparkles and bubbles come from a Pcg32 seeded with the file name, so each file draws
 * the same layout on every run. Lambdas capture their colours, text and indexes by value, so they
 * stay valid after panelFiles returns.
 */
#include "game/content/art/Panels.h"

#include "game/content/SharedNames.h"
#include "game/content/art/Icons.h"
#include "game/content/art/Pcg32.h"
#include "game/content/art/Widgets.h"

#include <cstdio>
#include <utility>

namespace content::art
{

namespace
{

// One panel over the whole picture; the style is copied into the lambda, so the caller's value
// need not outlive the call.
Picture plain(const std::string& name, double w, double h, PanelStyle s)
{
    return picture(name, w, h, [s](cairo_t* cr, double pw, double ph) { panel(cr, Box{0, 0, pw, ph}, s); });
}

// Sizes follow the height: a 40-point caption gets 28.8-point letters with a 4.8-point outline,
// and the text may use the full width less 2 points on each side.
void caption(cairo_t* cr, double w, double h, const std::string& text, Rgb fill, Rgb fillBottom, Rgb outline)
{
    TextStyle style;
    style.size = h * 0.72;
    style.gradient = true;
    style.fill = fill;
    style.fillBottom = fillBottom;
    style.outline = outline;
    style.outlineWidth = h * 0.12;
    style.maxWidth = w - 4;
    drawText(cr, text, w / 2, h / 2, style);
}

// Captured by value, so the text and colours stay valid for as long as the drawing function lives.
Picture captionPicture(const std::string& name, double w, double h, const std::string& text, Rgb fill, Rgb fillBottom,
                       Rgb outline)
{
    return picture(name, w, h,
                   [=](cairo_t* cr, double pw, double ph) { caption(cr, pw, ph, text, fill, fillBottom, outline); });
}

/// A speech bubble; `dashedFrame` adds a dashed line 5 points inside its rim.
void dialogueBox(cairo_t* cr, double w, double h, Rgb tint, bool dashedFrame)
{
    // The body starts at y 8 so the name tab drawn later, spanning y 1 to 17, straddles its top
    // edge. A 300 x 110 bubble gives a 298 x 101 body.
    Box body{1, 8, w - 2, h - 9};
    roundedRect(cr, body, 16);
    // Opaque: whatever stands behind a bubble must not show through its text.
    fillVertical(cr, body.y, body.y + body.h, palette::white, lighter(tint, 0.75));
    // strokeWith clears the path, so the dashed frame and the tab below each start from an empty
    // path.
    strokeWith(cr, tint, 3);
    if (dashedFrame)
    {
        roundedRect(cr, body.inset(5), 12);
        const double dashes[] = {4, 3};
        // Dashes 4 on, 3 off. The dash is context state, so it is reset right after this stroke to
        // keep later strokes on the same context solid.
        cairo_set_dash(cr, dashes, 2, 0);
        strokeWith(cr, lighter(tint, 0.4), 1.2);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    // Name tab on the top edge.
    roundedRect(cr, Box{14, 1, 70, 16}, 8);
    fillVertical(cr, 1, 17, lighter(tint, 0.3), tint);
    // fillVertical keeps its path. Without this the heart would join the tab's path and the white
    // fill would cover the whole tab.
    cairo_new_path(cr);
    // Centred at (24, 9), inside the tab's box of x 14 to 84 and y 1 to 17.
    heartPath(cr, 24, 9, 9);
    setColour(cr, palette::white);
    cairo_fill(cr);
}

void chapterCard(cairo_t* cr, double w, double h, const std::string& top, const std::string& main, Rgb tint,
                 const std::string& seedName)
{
    // Every draw consumes numbers in order: each sparkle takes three, so the bubbles' positions
    // depend on how many sparkles come first.
    Pcg32 random = Pcg32::forName(seedName);
    // Inset 10 points at the sides and 20 at top and bottom: a 320 x 400 card gives a 300 x 360
    // body.
    Box card{10, 20, w - 20, h - 40};
    panel(cr, card, panelStyle(tint, 22, 12, palette::cream));
    glow(cr, w / 2, h * 0.45, w * 0.4, palette::white, 0.8);
    for (int i = 0; i < 10; ++i)
    {
        // For 320 x 400, x falls in [30, 290) and y in [50, 350).
        sparkle(cr, random.range(30, w - 30), random.range(50, h - 50), random.range(3, 7), palette::gold, 0.9);
    }
    for (int i = 0; i < 6; ++i)
    {
        bubble(cr, random.range(30, w - 30), random.range(50, h - 50), random.range(4, 10), 0.8);
    }
    // The upper line sits at 0.36 of the height, the title at 0.56 and the divider at 0.68: 144,
    // 224 and 272 for a 400-point card.
    TextStyle upper = outlined(26, darker(tint, 0.4), 5);
    drawText(cr, top, w / 2, h * 0.36, upper);
    TextStyle lower;
    lower.size = 34;
    lower.gradient = true;
    lower.fill = palette::white;
    lower.fillBottom = lighter(tint, 0.5);
    lower.outline = darker(tint, 0.45);
    lower.outlineWidth = 6;
    // 40 points narrower than the card body: 260 for a 320-wide picture.
    lower.maxWidth = card.w - 40;
    drawText(cr, main, w / 2, h * 0.56, lower);
    // The divider runs from 0.22 to 0.78 of the width (70.4 to 249.6 at 320). It is stroked before
    // the heart so the heart covers its middle.
    cairo_move_to(cr, w * 0.22, h * 0.68);
    cairo_line_to(cr, w * 0.78, h * 0.68);
    strokeWith(cr, tint, 2);
    heartPath(cr, w / 2, h * 0.68, 12);
    setColour(cr, palette::pink);
    cairo_fill(cr);
}

void popup(cairo_t* cr, double w, double h, Rgb tint)
{
    panel(cr, Box{0, 0, w, h}, panelStyle(tint, 20, 10, palette::cream));
    // A translucent white pill at the top centre, 40% of the width: for a 290-wide popup it starts
    // at x 87 and is 116 wide.
    roundedRect(cr, Box{w * 0.3, 4, w * 0.4, 10}, 5);
    setColour(cr, palette::white, 0.6);
    cairo_fill(cr);
}

void panelTitle(cairo_t* cr, double w, double h, const std::string& text, Rgb outline)
{
    // Placed at 6.5% of the height and limited to 40% of the width: 28.6 down and 120 wide on a
    // 300 x 440 panel.
    TextStyle style = outlined(20, outline, 4);
    style.maxWidth = w * 0.4;
    drawText(cr, text, w / 2, h * 0.065, style);
}

} // namespace

std::string chapterWord(int chapter)
{
    static const char* digits[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    // Indexes the ten digit words with (chapter - 1) % 10. Above 10 the index wraps, so chapter 11
    // gives the same word as chapter 1.
    return std::string("第") + digits[(chapter - 1) % 10] + "章";
}

Picture itemAreaPanel(const std::string& name)
{
    // A narrow frame band: the item row stands 10 points in and ends 5 short of the right edge, inside the field.
    return picture(name, 300, 200,
                   [](cairo_t* cr, double w, double h) {
                       panel(cr, Box{0, 0, w, h}, panelStyle(palette::sky, 16, 3, rgb(236, 250, 255), 0.97));
                   });
}

Picture descriptionPanel(const std::string& name)
{
    // The item's icon stands at the strip's very left: no frame band there for it to cover, only the rim.
    return picture(name, 300, 70,
                   [](cairo_t* cr, double w, double h) {
                       panel(cr, Box{0, 0, w, h}, panelStyle(palette::galleryPink, 14, 2.5, palette::white, 0.97));
                   });
}

std::vector<Picture> panelFiles()
{
    using namespace palette;
    std::vector<Picture> f;
    // No dashed frame: a tutorial line wraps 5 points short of the right edge, where the frame would run.
    f.push_back(picture("bg_tutorial_srif_100.png", 290, 120,
                        [](cairo_t* cr, double w, double h) { dialogueBox(cr, w, h, amber, false); }));
    // The mixing tutorial stands its bubble at 0.6 of its width: 290 keeps the right edge on a 320 screen.
    f.push_back(picture("bg_tutorial_srif_101.png", 290, 120,
                        [](cairo_t* cr, double w, double h) { dialogueBox(cr, w, h, sky, false); }));
    // Indexed by user: bg_serif_100 is pink, 101 outline blue, 102 green.
    const Rgb speakers[] = {pink, outlineBlue, green};
    for (int user = 0; user < 3; ++user)
    {
        char name[32];
        // Writes bg_serif_100 through bg_serif_102; the longest name fits the 32-byte buffer with
        // room to spare.
        std::snprintf(name, sizeof name, "bg_serif_10%d.png", user);
        f.push_back(picture(name, 300, 110,
                            [c = speakers[user]](cairo_t* cr, double w, double h) { dialogueBox(cr, w, h, c, true); }));
    }
    f.push_back(picture("bg_newcam_100.png", 320, 430,
                        [](cairo_t* cr, double w, double h)
                        {
                            panel(cr, Box{0, 0, w, h}, panelStyle(sky, 24, 10, rgb(230, 248, 255)));
                            glow(cr, w / 2, h * 0.45, w * 0.45, palette::white, 0.9);
                        }));
    f.push_back(picture("bg_newcam_101.png", 320, 430,
                        [](cairo_t* cr, double w, double h)
                        {
                            panel(cr, Box{0, 0, w, h}, panelStyle(gold, 24, 10, rgb(255, 248, 220)));
                            glow(cr, w / 2, h * 0.45, w * 0.45, yellow, 0.7);
                            // Seeded with its own file name, so the 14 sparkles keep the same
                            // places each run: x in [20, 300) and y in [20, 410) for 320 x 430.
                            Pcg32 random = Pcg32::forName("bg_newcam_101.png");
                            for (int i = 0; i < 14; ++i)
                            {
                                sparkle(cr, random.range(20, w - 20), random.range(20, h - 20), random.range(3, 8),
                                        gold);
                            }
                        }));
    // Indexed by rarity - 1, so txt_newcam_101 uses the first word with rarity 1's colour, through
    // txt_newcam_104 with rarity 4's.
    const char* newcamWords[] = {"发现新生物！", "发现稀有生物！", "发现超稀有生物！", "发现传说生物！"};
    for (int rarity = 1; rarity <= 4; ++rarity)
    {
        char name[32];
        std::snprintf(name, sizeof name, "txt_newcam_10%d.png", rarity);
        Rgb c = rarityColour(rarity);
        // A dark edge: the pale letters stand on the pale panels.
        f.push_back(
            captionPicture(name, 220, 40, newcamWords[rarity - 1], palette::white, lighter(c, 0.5), darker(c, 0.5)));
    }
    f.push_back(itemAreaPanel("bg_itemArea.png"));
    f.push_back(descriptionPanel("bg_setumei.png"));
    // Titles and tints are both read at chapter - 1 for chapters 1 to 10; chapterTints holds
    // exactly ten entries.
    const auto& titles = SharedNames::chapterTitles();
    const Rgb chapterTints[] = {pink, aqua, lavender, sky, mint, violet, amber, sea, coral, gold};
    for (int chapter = 1; chapter <= 10; ++chapter)
    {
        // The card's file name is also its random seed, so each chapter scatters its sparkles
        // differently but the same way on every run.
        std::string card = "prdct_" + std::to_string(chapter) + ".png";
        std::string text = titles[chapter - 1];
        Rgb tint = chapterTints[chapter - 1];
        f.push_back(picture(card, 320, 400,
                            [=](cairo_t* cr, double w, double h)
                            { chapterCard(cr, w, h, chapterWord(chapter), text, tint, card); }));
        char row[32];
        // %02d pads to two digits: title_01 through title_10.
        std::snprintf(row, sizeof row, "title_%02d.png", chapter);
        f.push_back(picture(row, 280, 40,
                            [=](cairo_t* cr, double w, double h)
                            {
                                // A radius of half the inner height gives round ends: 16 for a
                                // 40-point row. The gradient spans y 4 to h - 4, matching the box.
                                roundedRect(cr, Box{2, 4, w - 4, h - 8}, (h - 8) / 2);
                                fillVertical(cr, 4, h - 4, lighter(tint, 0.6), lighter(tint, 0.3), 0.9);
                                strokeWith(cr, tint, 1.5);
                                TextStyle label = outlined(17, darker(tint, 0.45), 3.5);
                                label.maxWidth = w - 24;
                                drawText(cr, chapterWord(chapter) + "  " + text, w / 2, h / 2, label);
                            }));
    }
    // The closing cards reuse the chapter card layout, seeded by their own file names.
    f.push_back(picture("prdct_tobe.png", 320, 400,
                        [](cairo_t* cr, double w, double h)
                        { chapterCard(cr, w, h, "To be continued", "未完待续", lavender, "prdct_tobe.png"); }));
    f.push_back(picture("prdct_end.png", 320, 400,
                        [](cairo_t* cr, double w, double h)
                        { chapterCard(cr, w, h, "THE END", "完", pink, "prdct_end.png"); }));
    // Tall enough for the chapter title and both part buttons, which the story list stacks from its centre.
    f.push_back(plain("bg_story.png", 300, 156, panelStyle(cream, 16, 0)));
    f.push_back(captionPicture("txt_vg.png", 220, 44, "获得新语音！", white, galleryPink, pink));
    f.push_back(picture("bannerAd.png", 320, 50,
                        [](cairo_t* cr, double w, double h)
                        {
                            cairo_rectangle(cr, 0, 0, w, h);
                            fillVertical(cr, 0, h, rgb(240, 242, 248), rgb(210, 214, 226));
                            // The gradient fill keeps its path; clearing it stops the border
                            // rectangle from joining the filled one.
                            cairo_new_path(cr);
                            // Inset half a point so the 1-point border lies wholly inside the
                            // picture's bounds.
                            cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
                            strokeWith(cr, grey, 1);
                            drawText(cr, "广告", w / 2, h / 2, outlined(16, white, 3, grey));
                        }));
    // The shop's panel stands on the footer: on a 480-point screen a taller one runs under the shop's tabs.
    f.push_back(picture("pop_bg_sho.png", 290, 276, [](cairo_t* cr, double w, double h) { popup(cr, w, h, amber); }));
    // The mission and voice lists start at 0.88 of their panel's height: the band above them carries the title,
    // clear of the back button in the top right corner.
    f.push_back(picture("pop_bg_mis.png", 300, 440,
                        [](cairo_t* cr, double w, double h)
                        {
                            popup(cr, w, h, pink);
                            panelTitle(cr, w, h, "任务", darker(pink, 0.35));
                        }));
    f.push_back(plain("bg_sound_setting.png", 280, 200, panelStyle(settingsBlue, 18, 8, white)));
    f.push_back(picture("bg_zukan_voice.png", 300, 420,
                        [](cairo_t* cr, double w, double h)
                        {
                            panel(cr, Box{0, 0, w, h}, panelStyle(galleryPink, 20, 8, white));
                            panelTitle(cr, w, h, "语音", darker(galleryPink, 0.4));
                        }));
    f.push_back(captionPicture("txt_mc.png", 240, 76, "任务完成！", yellow, amber, darker(amber, 0.5)));
    // The vertical bar is cut by pixel insets: its size is pixels in every folder.
    Picture bar = picture("scrollbar_vertical.png", 10, 20,
                          [](cairo_t* cr, double w, double h)
                          {
                              roundedRect(cr, Box{1, 1, w - 2, h - 2}, (w - 2) / 2);
                              setColour(cr, slate, 0.75);
                              cairo_fill(cr);
                          });
    // Set after picture() returns, since that call takes no such flag.
    bar.pixelSized = true;
    f.push_back(std::move(bar));
    f.push_back(picture("scrollbar_horizontal.png", 20, 10,
                        [](cairo_t* cr, double w, double h)
                        {
                            // The radius comes from the height here, the shorter side of the
                            // horizontal bar, just as the vertical bar uses its width.
                            roundedRect(cr, Box{1, 1, w - 2, h - 2}, (h - 2) / 2);
                            setColour(cr, slate, 0.75);
                            cairo_fill(cr);
                        }));
    return f;
}

} // namespace content::art
