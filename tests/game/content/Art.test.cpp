/*
 * Tests the game's generated artwork. Every picture in the image-file list and the sprite sheets
 * is drawn through cairo and checked: it stays inside its bounds, draws the same bytes each time,
 * tiles without seams where it is a tile, and fits the layouts that place it. Catalogue tests
 * compare produced names and sizes against the hand-written tables expectedFiles and
 * expectedFrames, and check sheet aliases. Further tests cover text drawing with the CJK face, the
 * name-seeded Pcg32 generator, and agreement of rarities and item ids with the data tables.
 * render() is the shared path: it draws a picture and copies cairo's rows into a packed pixel
 * vector that every check reads.
 */
#include "game/content/art/Art.h"

#include "game/content/SharedNames.h"
#include "game/content/art/ArtError.h"
#include "game/content/art/Pcg32.h"
#include "game/content/art/TextFace.h"
#include "game/content/art/Widgets.h"
#include "game/content/tables/TableSources.h"

#include "support/LogCapture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

/// Pixels of one picture drawn at `scale` into a surface with a transparent margin around it.
struct Rendering
{
    int width = 0;
    int height = 0;
    int margin = 0;
    std::vector<uint32_t> pixels;

    // Rows are packed with no stride padding, so pixel (x, y) sits at y * width + x.
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // In cairo's ARGB32 word, alpha is the top byte.
    uint8_t alphaAt(int x, int y) const { return static_cast<uint8_t>(at(x, y) >> 24); }
};

// The surface is the picture's point size times the scale, rounded, plus the margin on each side.
// Example: a 64 x 64 picture at scale 2 with margin 4 gives a 136 x 136 surface, with the picture
// drawn from (4, 4).
Rendering render(const content::Picture& picture, double folderScale, int margin = 0)
{
    // Pixel-sized pictures are drawn at scale 1 in every folder.
    double scale = picture.pixelSized ? 1 : folderScale;
    Rendering r;
    r.margin = margin;
    r.width = static_cast<int>(std::lround(picture.width * scale)) + 2 * margin;
    r.height = static_cast<int>(std::lround(picture.height * scale)) + 2 * margin;
    // A new image surface starts fully transparent, so any non-zero alpha was painted by the
    // picture.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.width, r.height);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, margin, margin);
    cairo_scale(cr, scale, scale);
    picture.draw(cr);
    cairo_destroy(cr);
    // Flushing before reading the raw data makes all drawing reach the buffer.
    cairo_surface_flush(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    r.pixels.resize(static_cast<size_t>(r.width) * r.height);
    // Rows are copied one at a time because cairo's stride may exceed width * 4.
    for (int y = 0; y < r.height; ++y)
    {
        std::memcpy(&r.pixels[static_cast<size_t>(y) * r.width], data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(r.width) * 4);
    }
    cairo_surface_destroy(surface);
    return r;
}

// Lists the image files first, then each sheet's frames in sheet order.
std::vector<content::Picture> everyPicture()
{
    std::vector<content::Picture> all = content::imageFiles();
    for (const content::Sheet& sheet : content::sheets())
    {
        all.insert(all.end(), sheet.frames.begin(), sheet.frames.end());
    }
    return all;
}

const content::Picture* findPicture(const std::vector<content::Picture>& pictures, const std::string& name)
{
    for (const content::Picture& p : pictures)
    {
        if (p.name == name)
        {
            return &p;
        }
    }
    return nullptr;
}

const content::Picture* findFrame(const std::string& name)
{
    // Built once per run and kept, so the pointers this returns stay valid after the call.
    static const std::vector<content::Sheet> all = content::sheets();
    for (const content::Sheet& sheet : all)
    {
        if (const content::Picture* p = findPicture(sheet.frames, name))
        {
            return p;
        }
    }
    return nullptr;
}

struct Expected
{
    std::string name;
    double width;
    double height;
};

// Formats one integer into a name pattern. Every name here fits in the 64-byte buffer.
std::string format(const char* pattern, int n)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

/// Adds `pattern` filled with every n in [first, last], all of one size.
void addRange(std::vector<Expected>& to, const char* pattern, int first, int last, double w, double h)
{
    for (int n = first; n <= last; ++n)
    {
        to.push_back({format(pattern, n), w, h});
    }
}

/// The image files the game loads by name, with their sizes in points.
std::vector<Expected> expectedFiles()
{
    std::vector<Expected> e;
    // Ranges are inclusive: bg_Aquarium10%d.png from 0 to 3 gives bg_Aquarium100.png through
    // bg_Aquarium103.png.
    addRange(e, "bg_Aquarium10%d.png", 0, 3, 320, 570);
    e.push_back({"patern.png", 64, 64});
    e.push_back({"img_title_4.png", 320, 480});
    e.push_back({"img_title_5.png", 320, 568});
    addRange(e, "bg_tutorial_srif_10%d.png", 0, 1, 290, 120);
    addRange(e, "bg_serif_10%d.png", 0, 2, 300, 110);
    addRange(e, "bg_newcam_10%d.png", 0, 1, 320, 430);
    e.push_back({"bg_right01.png", 320, 200});
    e.push_back({"bg_right02.png", 300, 300});
    addRange(e, "txt_newcam_10%d.png", 1, 4, 220, 40);
    // %02d pads to two digits, giving big/cb_100.png through big/cb_139.png.
    addRange(e, "big/cb_1%02d.png", 0, 39, 160, 160);
    e.push_back({"bg_itemArea.png", 300, 200});
    e.push_back({"bg_setumei.png", 300, 70});
    for (const char* name : {"GameLabo.png", "GameBack100.png", "GameBack101.png", "GameBack102.png", "GameBack300.png",
                             "GameShop.png", "bg_profile.png"})
    {
        e.push_back({name, 320, 570});
    }
    addRange(e, "StoryBG%02d.png", 1, 6, 320, 570);
    addRange(e, "c_%d00.png", 1, 6, 670, 1000);
    addRange(e, "prdct_%d.png", 1, 10, 320, 400);
    e.push_back({"prdct_tobe.png", 320, 400});
    e.push_back({"prdct_end.png", 320, 400});
    addRange(e, "title_%02d.png", 1, 10, 280, 40);
    e.push_back({"bg_story.png", 300, 156});
    e.push_back({"txt_vg.png", 220, 44});
    e.push_back({"bannerAd.png", 320, 50});
    e.push_back({"pop_bg_sho.png", 290, 276});
    e.push_back({"pop_bg_mis.png", 300, 440});
    e.push_back({"img_profile.png", 260, 340});
    e.push_back({"bg_sound_setting.png", 280, 200});
    e.push_back({"bg_zukan_voice.png", 300, 420});
    e.push_back({"ray.png", 320, 320});
    e.push_back({"bg_mc.png", 320, 320});
    e.push_back({"txt_mc.png", 240, 76});
    e.push_back({"scrollbar_vertical.png", 10, 20});
    e.push_back({"scrollbar_horizontal.png", 20, 10});
    return e;
}

/// Frames per sheet texture, with their sizes in points.
std::map<std::string, std::vector<Expected>> expectedFrames()
{
    std::map<std::string, std::vector<Expected>> sheets;
    // References into the map let each sheet's list be filled in place.
    std::vector<Expected>& ui = sheets["UI.png"];
    const std::vector<Expected> uiFixed{
        {"fkds_100.png", 130, 50},
        {"fkds_101.png", 130, 50},
        {"bg_skPoint.png", 96, 22},
        {"movie.png", 48, 48},
        {"btn_item_off.png", 72, 40},
        {"btn_item_on.png", 72, 40},
        {"btn_back.png", 60, 30},
        {"btn_close.png", 36, 36},
        {"bg_mazeru.png", 86, 250},
        {"btn_mazeru_off.png", 64, 48},
        {"btn_mazeru_on.png", 64, 48},
        {"mtr_bg.png", 40, 170},
        {"mtr_good_y.png", 34, 36},
        {"mtr_cursor.png", 46, 12},
        {"ttl_ikusei.png", 120, 30},
        {"btn_levelUp.png", 80, 30},
        {"bg_timer.png", 100, 36},
        {"bg_head.png", 320, 56},
        {"bg_bar.png", 54, 16},
        {"love_bar.png", 50, 12},
        {"icn_present.png", 56, 56},
        {"btn_mission.png", 44, 36},
        {"btn_collect_story.png", 160, 40},
        {"btn_again.png", 160, 40},
        {"btn_story_back.png", 160, 40},
        {"nextmark_t.png", 18, 14},
        {"img_an.png", 72, 96},
        {"btn_twitter.png", 80, 34},
        {"btn_ok.png", 100, 40},
        {"navibg.png", 320, 52},
        {"ing_new.png", 30, 16},
        {"bg_yesno.png", 320, 150},
        {"bg_discription02.png", 280, 64},
        {"btn_present.png", 120, 44},
        {"btn_close02.png", 36, 36},
        {"bg_item.png", 70, 100},
        {"btn_tukau.png", 100, 40},
        {"btn_yameru.png", 100, 40},
        {"bg_itemArea.png", 300, 200},
        {"bg_setumei.png", 300, 70},
        {"ttl_lvlup.png", 108, 30},
        {"bg_perlwhite.png", 300, 24},
        {"frame_itm.png", 276, 64},
        {"bg_list_lvup.png", 300, 130},
        {"prgb_bg.png", 120, 9},
        {"prgb_val.png", 116, 5},
        {"prgb_max.png", 116, 5},
        {"btn_lvup_02.png", 56, 32},
        {"btn_lvup_02_max.png", 56, 32},
        {"levelup.png", 200, 48},
        {"btn_yes.png", 100, 40},
        {"btn_stop.png", 100, 40},
        {"ttl_shop.png", 100, 30},
        {"bg_head_gold.png", 130, 30},
        {"tb_item_off.png", 100, 36},
        {"tb_item_on.png", 100, 36},
        {"tb_aqua_off.png", 100, 36},
        {"tb_aqua_on.png", 100, 36},
        {"tb_gold_off.png", 100, 36},
        {"tb_gold_on.png", 100, 36},
        {"btn_buy.png", 100, 40},
        {"btn_itm_purchase.png", 80, 34},
        {"btn_Levelup.png", 40, 34},
        {"ttl_zukan.png", 100, 30},
        {"btn_antyan.png", 200, 60},
        {"btn_story.png", 200, 60},
        {"btn_creature.png", 200, 60},
        {"ttl_zukan_seibutu.png", 140, 30},
        {"bg_description.png", 310, 120},
        {"btn_left.png", 40, 40},
        {"btn_right.png", 40, 40},
        {"bg_list.png", 290, 60},
        {"ico_voice.png", 24, 24},
        {"ico_rock.png", 24, 24},
        {"ttl_story.png", 100, 30},
        {"btn_opening.png", 280, 44},
        {"txt_oped100.png", 60, 18},
        {"txt_oped101.png", 60, 18},
        {"textbox.png", 184, 24},
        {"ttl_an.png", 130, 30},
        {"btn_profile.png", 60, 30},
        {"btn_voice.png", 48, 48},
        {"btn_saisei_off.png", 48, 48},
        {"btn_saisei_on.png", 48, 48},
        {"btn_zoom.png", 44, 44},
        {"bg_voice.png", 64, 64},
        {"ttl_profile.png", 110, 30},
        {"ttl_setting.png", 100, 30},
        {"ttl_sttafcredit.png", 130, 30},
        {"bg_setting.png", 64, 64},
        {"btn_soundoff.png", 80, 40},
        {"btn_soundon.png", 80, 40},
        {"btn_fovapp.png", 200, 44},
        {"btn_gotosttaf.png", 200, 44},
        {"btn_gotoHP.png", 200, 44},
        {"bg_mission_list.png", 280, 60},
        {"img_title_label.png", 200, 24},
    };
    ui = uiFixed;
    addRange(ui, "ttl_Aqua10%d.png", 0, 3, 120, 30);
    ui.push_back({"Aquarium100.png", 140, 120});
    ui.push_back({"Aquarium101.png", 120, 104});
    ui.push_back({"Aquarium102.png", 150, 104});
    ui.push_back({"Aquarium103.png", 170, 130});
    addRange(ui, "story_1%02d.png", 1, 10, 48, 40);
    addRange(ui, "nextmark10%d.png", 0, 2, 18, 14);
    addRange(ui, "navi_on_%02d.png", 1, 5, 64, 52);
    addRange(ui, "navi_off_%02d.png", 1, 5, 64, 52);
    addRange(ui, "img_Lv_Aqua10%d.png", 0, 3, 60, 60);
    // Two icons per base: icon_mission_100 and _101, then 300 and 301, and so on.
    for (int base : {100, 300, 400, 500})
    {
        addRange(ui, "icon_mission_%d.png", base, base + 1, 30, 30);
    }

    std::vector<Expected>& creatures = sheets["Trevanid_Trevanid.png"];
    creatures.push_back({"c_100.png", 48, 56});
    creatures.push_back({"c_101.png", 48, 56});
    creatures.push_back({"c_102.png", 56, 56});
    creatures.push_back({"c_103.png", 64, 64});
    creatures.push_back({"c_104.png", 80, 80});
    // These frame names carry no .png suffix. They must draw exactly like the files
    // big/cb_1NN.png.
    addRange(creatures, "cb_1%02d", 0, 39, 160, 160);

    std::vector<Expected>& zukan = sheets["TrevanidZukan_TrevanidZukan.png"];
    addRange(zukan, "cb_frame_1%02d", 0, 39, 64, 64);
    addRange(zukan, "pr_bg_10%d.png", 1, 4, 70, 64);
    addRange(zukan, "txt_zukan_rare_10%d.png", 1, 4, 40, 18);
    addRange(zukan, "txt_rare_10%d.png", 1, 4, 120, 30);

    std::vector<Expected>& tutorial = sheets["Tutorial_TurorialSheet.png"];
    tutorial.push_back({"img_circle01", 90, 90});
    tutorial.push_back({"img_circle02", 72, 56});
    tutorial.push_back({"img_circle03", 64, 64});
    tutorial.push_back({"img_circle04", 80, 80});
    tutorial.push_back({"img_circle05", 56, 56});
    tutorial.push_back({"img_circle06", 60, 90});
    tutorial.push_back({"img_hand01", 48, 48});

    std::vector<Expected>& items = sheets["ItemIcon_ItemSheet.png"];
    // Every id gets a 100-point icon, and each id but 100 also gets a 48-point shop icon. The loop
    // adds 10 + 9 entries.
    for (int id : {100, 101, 102, 103, 104, 200, 201, 202, 203, 204})
    {
        items.push_back({format("item_icon_%d", id), 100, 100});
        if (id != 100)
        {
            items.push_back({format("shop_icon%d", id), 48, 48});
        }
    }
    addRange(items, "shop_icon30%d", 1, 3, 48, 48);
    addRange(items, "shop_icon40%d", 0, 4, 48, 48);
    return sheets;
}

// Checks that actual holds every expected name exactly once with its expected size, holds no other
// name, and has the same length. seen counts occurrences, so a duplicate fails the == 1 check. The
// size check runs only when the name is found, so a missing picture is reported by the count
// alone.
void expectExactly(const std::vector<content::Picture>& actual, const std::vector<Expected>& expected,
                   const std::string& where)
{
    std::map<std::string, int> seen;
    for (const content::Picture& p : actual)
    {
        ++seen[p.name];
    }
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(where + ": " + e.name);
        EXPECT_EQ(seen[e.name], 1);
        if (const content::Picture* p = findPicture(actual, e.name))
        {
            EXPECT_EQ(p->width, e.width);
            EXPECT_EQ(p->height, e.height);
        }
    }
    std::set<std::string> wanted;
    for (const Expected& e : expected)
    {
        wanted.insert(e.name);
    }
    for (const content::Picture& p : actual)
    {
        EXPECT_TRUE(wanted.count(p.name)) << where << " has an unexpected picture " << p.name;
    }
    EXPECT_EQ(actual.size(), expected.size()) << where;
}

/// Mean colour (0-255 per channel) of the opaque pixels in the middle fifth of a picture drawn at scale 2.
struct MeanColour
{
    double r = 0;
    double g = 0;
    double b = 0;
};

// Renders at scale 2 and averages only fully opaque pixels in the middle band, from 2/5 to 3/5 of
// each side, so outlines and antialiased edges do not sway the colour. Example: a 100-point icon
// is 200 pixels wide at scale 2, giving columns 80 to 119. With no opaque pixel the result is all
// zeros.
MeanColour middleColour(const content::Picture& picture)
{
    Rendering r = render(picture, 2);
    MeanColour sum;
    int count = 0;
    for (int y = r.height * 2 / 5; y < r.height * 3 / 5; ++y)
    {
        for (int x = r.width * 2 / 5; x < r.width * 3 / 5; ++x)
        {
            // From the top byte down, the word holds alpha, red, green and blue.
            uint32_t p = r.at(x, y);
            if ((p >> 24) != 0xFF)
                continue;
            sum.r += (p >> 16) & 0xFF;
            sum.g += (p >> 8) & 0xFF;
            sum.b += p & 0xFF;
            ++count;
        }
    }
    if (count > 0)
    {
        sum.r /= count;
        sum.g /= count;
        sum.b /= count;
    }
    return sum;
}

} // namespace

TEST(ArtPictures, EachDrawsInsideItsBoundsAtBothScales)
{
    // The margin gives drawing that strays past the picture's rectangle somewhere to land and be
    // counted.
    constexpr int kMargin = 4;
    for (const content::Picture& picture : everyPicture())
    {
        SCOPED_TRACE(picture.name);
        ASSERT_GT(picture.width, 0);
        ASSERT_GT(picture.height, 0);
        // draw is a callable; an empty one fails here, before render would call it.
        ASSERT_TRUE(picture.draw);
        for (double scale : {1.0, 2.0})
        {
            Rendering r = render(picture, scale, kMargin);
            size_t inside = 0;
            size_t outside = 0;
            for (int y = 0; y < r.height; ++y)
            {
                for (int x = 0; x < r.width; ++x)
                {
                    // in marks pixels within the picture's own rectangle, that is, outside the
                    // margin frame.
                    bool in = x >= kMargin && y >= kMargin && x < r.width - kMargin && y < r.height - kMargin;
                    if (r.alphaAt(x, y) != 0)
                    {
                        ++(in ? inside : outside);
                    }
                }
            }
            EXPECT_EQ(outside, 0u) << "scale " << scale;
            // Meant art covers a fair part of its rectangle, not a speck.
            size_t area = static_cast<size_t>(r.width - 2 * kMargin) * (r.height - 2 * kMargin);
            // More than a twentieth of the rectangle must be painted. Example: the pixel-sized 20
            // x 10 scroll bar draws at scale 1 in both passes, so 200 pixels means more than 10
            // must show.
            EXPECT_GT(inside, area / 20) << "scale " << scale;
        }
    }
}

TEST(ArtPictures, DrawTheSameBytesTwice)
{
    for (const content::Picture& picture : everyPicture())
    {
        SCOPED_TRACE(picture.name);
        for (double scale : {1.0, 2.0})
        {
            // Two separate renders must match byte for byte, so nothing a draw reads may change
            // between calls.
            EXPECT_EQ(render(picture, scale).pixels, render(picture, scale).pixels) << "scale " << scale;
        }
    }
}

TEST(ArtPictures, TilesRepeatWithoutSeamsAndStayWhole)
{
    std::vector<content::Picture> all = everyPicture();
    for (const char* name : {"patern.png", "bg_voice.png", "bg_setting.png"})
    {
        SCOPED_TRACE(name);
        const content::Picture* tile = findPicture(all, name);
        ASSERT_NE(tile, nullptr);
        // Tiles are flagged as not trimmable, so they keep their full rectangle.
        EXPECT_FALSE(tile->trimmable);
        Rendering r = render(*tile, 2);
        // Fully opaque, and each edge continues into the opposite one as smoothly as neighbouring pixels do.
        auto channelDiff = [](uint32_t a, uint32_t b)
        {
            int d = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
            }
            return d;
        };
        long across = 0;
        long within = 0;
        for (int i = 0; i < r.height; ++i)
        {
            EXPECT_EQ(r.alphaAt(0, i), 255);
            // across compares the last column with the first, which meet when the tile repeats.
            // within compares the first column with its neighbour, as a baseline for ordinary
            // change.
            across += channelDiff(r.at(r.width - 1, i), r.at(0, i));
            within += channelDiff(r.at(1, i), r.at(0, i));
        }
        for (int i = 0; i < r.width; ++i)
        {
            across += channelDiff(r.at(i, r.height - 1), r.at(i, 0));
            within += channelDiff(r.at(i, 1), r.at(i, 0));
        }
        // Seams may differ at most twice as much as neighbouring pixels do, plus 4 per edge pixel
        // of slack for flat tiles whose within is near zero. For the 64-point patern.png at scale
        // 2, the slack is 4 * (128 + 128) = 1024.
        EXPECT_LE(across, 2 * within + 4 * (r.width + r.height));
    }
}

TEST(ArtText, FaceIsTheSimplifiedChineseOneOfTheCollection)
{
    for (auto weight : {content::art::FontWeight::Bold, content::art::FontWeight::Regular})
    {
        const auto& face = content::art::TextFace::get(weight);
        EXPECT_GE(face.faceIndex(), 0);
        // firstMissing returns 0 when every code point has a glyph, otherwise the first code point
        // that lacks one. Both weights must cover the Chinese words, Latin letters, digits,
        // full-width punctuation and the ellipsis.
        EXPECT_EQ(face.firstMissing("商店 设定 购买 OK 普通 SSRARE 第1话 ！…"), 0u);
    }
}

TEST(ArtText, MissingGlyphStopsNamingTheStringAndTheCharacter)
{
    test::LogCapture capture;
    const auto& face = content::art::TextFace::get(content::art::FontWeight::Bold);
    // Ethiopic is outside the CJK face.
    const std::string text = "商店\u1200";
    // The missing character is reported as its code point.
    EXPECT_EQ(face.firstMissing(text), char32_t(0x1200));

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 32);
    cairo_t* cr = cairo_create(surface);
    try
    {
        // drawText must throw ArtError rather than draw a blank. The message must name both the
        // code point and the whole string, and an error must be logged.
        content::art::drawText(cr, text, 32, 16, content::art::TextStyle{});
        ADD_FAILURE() << "drawing a missing glyph did not stop";
    }
    catch (const content::art::ArtError& error)
    {
        std::string message = error.what();
        EXPECT_NE(message.find("U+1200"), std::string::npos) << message;
        EXPECT_NE(message.find(text), std::string::npos) << message;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    EXPECT_TRUE(capture.contains("U+1200", engine::LogLevel::Error));
}

TEST(ArtText, BrokenUtf8CountsAsMissing)
{
    const auto& face = content::art::TextFace::get(content::art::FontWeight::Regular);
    // The text ends in a truncated multi-byte UTF-8 sequence, which counts as missing and is
    // reported as U+FFFD.
    EXPECT_EQ(face.firstMissing(std::string("ab\xE5\x95", 4)), char32_t(0xFFFD));
}

TEST(ArtText, UnknownFaceOrFileIsAnError)
{
    test::LogCapture capture;
    // An unknown family and a nonexistent file each throw ArtError and log one problem, two in
    // all.
    EXPECT_THROW(
        content::art::TextFace("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "No Such Family", "Bold"),
        content::art::ArtError);
    EXPECT_THROW(content::art::TextFace("/nonexistent/font.ttc", "Noto Sans CJK SC", "Bold"), content::art::ArtError);
    EXPECT_EQ(capture.problems().size(), 2u);
}

TEST(ArtRandom, SeededByNameAndRepeatable)
{
    using content::art::Pcg32;
    // forName seeds from the name, so equal names give equal sequences and a different name
    // diverges within 100 draws.
    Pcg32 a = Pcg32::forName("cb_100");
    Pcg32 b = Pcg32::forName("cb_100");
    Pcg32 c = Pcg32::forName("cb_101");
    bool differs = false;
    for (int i = 0; i < 100; ++i)
    {
        double va = a.nextUnit();
        EXPECT_EQ(va, b.nextUnit());
        EXPECT_GE(va, 0.0);
        EXPECT_LT(va, 1.0);
        // c is drawn from on every step too, so all three generators advance in step.
        differs = differs || va != c.nextUnit();
        // below(n) stays in [0, n). b and c make the same calls so they stay aligned with a.
        EXPECT_LT(a.below(7), 7u);
        b.below(7);
        c.below(7);
    }
    EXPECT_TRUE(differs);
    // The reference generator's published sequence for seed 42, stream 54.
    Pcg32 fixed(42, 54);
    EXPECT_EQ(fixed.nextU32(), 0xa15c02b7u);
    EXPECT_EQ(fixed.nextU32(), 0x7b47f409u);
    EXPECT_EQ(fixed.nextU32(), 0xba1d3330u);
}

TEST(ArtCatalogue, ImageFilesAreTheManifestOnceEachWithTheirSizes)
{
    std::vector<Expected> expected = expectedFiles();
    // The table's own size is checked first, so a slip in expectedFiles shows here rather than as
    // a catalogue mismatch.
    EXPECT_EQ(expected.size(), 116u);
    expectExactly(content::imageFiles(), expected, "image files");
}

TEST(ArtCatalogue, SheetsHoldTheirFramesOnceEachWithTheirSizes)
{
    std::map<std::string, std::vector<Expected>> expected = expectedFrames();
    std::vector<content::Sheet> sheets = content::sheets();
    ASSERT_EQ(sheets.size(), expected.size());
    size_t total = 0;
    for (const content::Sheet& sheet : sheets)
    {
        SCOPED_TRACE(sheet.plist);
        ASSERT_TRUE(expected.count(sheet.texture)) << sheet.texture;
        // A sheet's plist name is its texture name minus the last four characters plus .plist, so
        // UI.png pairs with UI.plist.
        EXPECT_EQ(sheet.plist, sheet.texture.substr(0, sheet.texture.size() - 4) + ".plist");
        expectExactly(sheet.frames, expected[sheet.texture], sheet.plist);
        total += sheet.frames.size();
    }
    EXPECT_EQ(expected["UI.png"].size(), 140u);
    // The frame total covers all five sheets, and UI.png alone holds 140.
    EXPECT_EQ(total, 271u);
}

TEST(ArtCatalogue, NoFrameOrAliasNameIsDefinedTwiceAcrossSheets)
{
    std::map<std::string, int> names;
    for (const content::Sheet& sheet : content::sheets())
    {
        for (const content::Picture& frame : sheet.frames)
        {
            ++names[frame.name];
        }
        // An alias counts as a name too, and it must name a frame in its own sheet.
        for (const auto& [alias, target] : sheet.aliases)
        {
            ++names[alias];
            EXPECT_NE(findPicture(sheet.frames, target), nullptr) << alias << " -> " << target;
        }
    }
    for (const auto& [name, count] : names)
    {
        EXPECT_EQ(count, 1) << name;
    }
}

TEST(ArtCatalogue, AquariumCardsAnswerWithAndWithoutTheExtension)
{
    std::vector<content::Sheet> sheets = content::sheets();
    // The UI sheet is expected to come first in sheets().
    const content::Sheet& ui = sheets.front();
    ASSERT_EQ(ui.texture, "UI.png");
    for (int n = 0; n < 4; ++n)
    {
        // Each aquarium card answers to its name without the extension, as an alias of its .png
        // frame.
        std::pair<std::string, std::string> alias{format("Aquarium10%d", n), format("Aquarium10%d.png", n)};
        EXPECT_NE(std::find(ui.aliases.begin(), ui.aliases.end(), alias), ui.aliases.end()) << alias.first;
    }
}

TEST(ArtCatalogue, PanelsLoadedBothWaysAndBigCreaturesMatchTheirFrames)
{
    std::vector<content::Picture> files = content::imageFiles();
    std::vector<std::pair<std::string, std::string>> pairs{{"bg_itemArea.png", "bg_itemArea.png"},
                                                           {"bg_setumei.png", "bg_setumei.png"}};
    for (int id = 0; id < 40; ++id)
    {
        // Each big/cb_1NN.png file must draw exactly like sheet frame cb_1NN at scale 2.
        pairs.emplace_back(format("big/cb_1%02d.png", id), format("cb_1%02d", id));
    }
    for (const auto& [fileName, frameName] : pairs)
    {
        SCOPED_TRACE(fileName);
        const content::Picture* file = findPicture(files, fileName);
        const content::Picture* frame = findFrame(frameName);
        ASSERT_NE(file, nullptr);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(render(*file, 2).pixels, render(*frame, 2).pixels);
    }
}

// The screens place these pictures by their own sizes; sized wrong, what they hold overlaps or leaves a
// 320 x 480 screen (the narrowest and the shortest the game supports).
TEST(ArtCatalogue, PicturesFitThePositionsThatUseThem)
{
    std::vector<content::Picture> files = content::imageFiles();
    // Looks in the image files first, then in the sheets. A missing name fails the test and reads
    // as 0 x 0 so the checks below can still run.
    auto size = [&](const std::string& name)
    {
        const content::Picture* p = findPicture(files, name);
        if (!p)
            p = findFrame(name);
        EXPECT_NE(p, nullptr) << name;
        return p ? std::make_pair(p->width, p->height) : std::make_pair(0.0, 0.0);
    };
    // Mission clear: the caption centred at 1.5 of its height, the OK button at half its width.
    EXPECT_GE(1.5 * size("txt_mc.png").second - 0.5 * size("txt_mc.png").second,
              0.5 * size("btn_ok.png").first + 0.5 * size("btn_ok.png").second);
    // Gold packs: a row centred on the screen, its buy button centred at the row's width less a quarter of the
    // button's (in the row list's coordinates).
    EXPECT_LE(size("frame_itm.png").first + 0.5 * size("btn_itm_purchase.png").first, 320.0);
    // The gold-pack panel does the same with the level-up row and its own button.
    EXPECT_LE(size("bg_list_lvup.png").first + 0.5 * size("btn_Levelup.png").first, 320.0);
    // Lab card 1 centred 60 points from the left edge of a tall screen, card 0 70 from the right of a short one.
    EXPECT_LE(size("Aquarium101.png").first, 120.0);
    // Aquarium100 is 140 wide in the table, exactly at the limit.
    EXPECT_LE(size("Aquarium100.png").first, 140.0);
    // The mixing tutorial's bubble centred at 0.6 of its width.
    EXPECT_LE(1.1 * size("bg_tutorial_srif_101.png").first, 320.0);
    // Level-up row: bar groove (centred at 1.5 of its height) under the "to next level" line at 28, the name
    // standing on 0.3 of the row above that line, the level text ending at 225 left of the row's button.
    const double groove = size("prgb_bg.png").second;
    // The groove is 9 high, so 2 * 9 = 18 fits within 19.
    EXPECT_LE(2.0 * groove, 19.0);
    // The fill is 5 high, within 9 − 2 = 7, so it sits inside the groove.
    EXPECT_LE(size("prgb_val.png").second, groove - 2.0);
    // The row is 130 high, so 0.3 * 130 = 39 clears 38.
    EXPECT_GE(0.3 * size("bg_list_lvup.png").second, 38.0);
    // 300 − 0.55 * 56 − 0.5 * 56 = 241.2, which clears 225 + 2.
    EXPECT_GE(size("bg_list_lvup.png").first - 0.55 * size("btn_lvup_02.png").first -
                  0.5 * size("btn_lvup_02.png").first,
              225.0 + 2.0);
    // Item panel: the cells (centred at 0.4625 of the panel's height, 24 up) keep their count line (20 under
    // their lower edge) above the buttons (centred at 0.8 of their height).
    const double panel = size("bg_itemArea.png").second;
    // 24 + 0.4625 * 200 − 50 − 10 = 56.5, which clears 1.3 * 40 + 2 = 54.
    EXPECT_GE(24.0 + 0.4625 * panel - 0.5 * size("bg_item.png").second - 10.0,
              1.3 * size("btn_tukau.png").second + 2.0);
    // 24 + 92.5 + 50 = 166.5, within the panel's 200.
    EXPECT_LE(24.0 + 0.4625 * panel + 0.5 * size("bg_item.png").second, panel);
    // Mission lines: the icon centred 15 points in, left of the text at 40; its rarity word at half size.
    EXPECT_LE(size("icon_mission_300.png").first, 30.0);
}

// The egg a used item puts in the tank is the free egg's: its icon must show that egg, not another.
TEST(ArtCatalogue, FreeEggIconShowsTheEggInTheTank)
{
    const content::Picture* icon = findFrame("item_icon_100");
    ASSERT_NE(icon, nullptr);
    // Each tank egg's middle colour must be within 30 of the free-egg icon's on every channel.
    const MeanColour free = middleColour(*icon);
    for (const char* tankEgg : {"c_100.png", "c_101.png"})
    {
        SCOPED_TRACE(tankEgg);
        const content::Picture* frame = findFrame(tankEgg);
        ASSERT_NE(frame, nullptr);
        const MeanColour egg = middleColour(*frame);
        EXPECT_NEAR(egg.r, free.r, 30);
        EXPECT_NEAR(egg.g, free.g, 30);
        EXPECT_NEAR(egg.b, free.b, 30);
    }
}

TEST(ArtCatalogue, GoldenEggIconIsGold)
{
    const content::Picture* icon = findFrame("item_icon_102");
    ASSERT_NE(icon, nullptr);
    const MeanColour c = middleColour(*icon);
    // Gold: red strongest, then green, little blue.
    EXPECT_GT(c.r, 200);
    EXPECT_GT(c.r, c.g);
    // Green must exceed blue by more than 60.
    EXPECT_GT(c.g, c.b + 60);
}

// Her six costume pictures are six outfits, not one figure recoloured: their outlines differ.
TEST(ArtCatalogue, HeroineCostumesDifferInShape)
{
    std::vector<std::vector<bool>> masks;
    const std::vector<content::Picture> files = content::imageFiles();
    for (int k = 1; k <= 6; ++k)
    {
        const content::Picture* p = findPicture(files, format("c_%d00.png", k));
        ASSERT_NE(p, nullptr) << k;
        // Quarter scale keeps the masks small. A pixel counts as covered when its alpha is above
        // 0x80.
        Rendering r = render(*p, 0.25);
        std::vector<bool> mask;
        for (uint32_t pixel : r.pixels)
            mask.push_back((pixel >> 24) > 0x80);
        masks.push_back(mask);
    }
    for (size_t a = 0; a < masks.size(); ++a)
    {
        for (size_t b = a + 1; b < masks.size(); ++b)
        {
            size_t differ = 0;
            for (size_t i = 0; i < masks[a].size(); ++i)
                differ += masks[a][i] != masks[b][i];
            // Each pair of outlines must differ in more than 1% of pixels. A 670 x 1000 costume is
            // 168 x 250 at 0.25, so that means more than 420 pixels.
            EXPECT_GT(differ, masks[a].size() / 100) << "c_" << a + 1 << "00 and c_" << b + 1 << "00";
        }
    }
}

// The tank screen's footer covers the bottom 105 points of its background: the floor must stand above it, or the
// player sees bare water.
TEST(ArtCatalogue, TankFloorShowsAboveTheFooter)
{
    const std::vector<content::Picture> files = content::imageFiles();
    for (int n = 0; n < 4; ++n)
    {
        const std::string name = format("bg_Aquarium10%d.png", n);
        SCOPED_TRACE(name);
        const content::Picture* p = findPicture(files, name);
        ASSERT_NE(p, nullptr);
        Rendering r = render(*p, 1);
        // Mean of each of the low three bytes across one row, in the order blue, green, red.
        auto rowMean = [&](int y)
        {
            double sum[3] = {0, 0, 0};
            for (int x = 0; x < r.width; ++x)
            {
                for (int c = 0; c < 3; ++c)
                    sum[c] += (r.at(x, y) >> (8 * c)) & 0xFF;
            }
            return std::vector<double>{sum[0] / r.width, sum[1] / r.width, sum[2] / r.width};
        };
        // The floor's edge: a sharp step in the rows' colour between the middle of the screen and the footer.
        double steepest = 0;
        // Compares rows 6 apart, from row 300 down to the footer's top. The background is 570 high
        // at scale 1, so the footer starts at 465 and the last pair ends at row 464.
        for (int y = 300; y + 6 < r.height - 105; ++y)
        {
            std::vector<double> above = rowMean(y);
            std::vector<double> below = rowMean(y + 6);
            double step = 0;
            for (int c = 0; c < 3; ++c)
                step += std::abs(below[static_cast<size_t>(c)] - above[static_cast<size_t>(c)]);
            steepest = std::max(steepest, step);
        }
        // Summed over the three channels, the steepest step must exceed 60.
        EXPECT_GT(steepest, 60);
    }
}

// The lab puts the fourth card's timer plate along the card's top edge (its right end 160 points in, its middle
// 116 up) and writes the tank's name on it: the picture carries its own name where no plate lies over it.
TEST(ArtCatalogue, LabCardsCarryTheirNameClearOfTheirTimerPlate)
{
    const content::Picture* plate = findFrame("bg_timer.png");
    ASSERT_NE(plate, nullptr);
    struct Case
    {
        int card;
        double plateRight;
        double plateMiddle;
    };
    // Each case places bg_timer by its right end and by its middle, measured up from the card's
    // bottom.
    for (const Case& c : {Case{0, 100, 20}, Case{1, 100, 16}, Case{2, 100, 18}, Case{3, 160, 116}})
    {
        const content::Picture* card = findFrame(format("Aquarium10%d.png", c.card));
        ASSERT_NE(card, nullptr);
        for (const double scale : {1.0, 2.0})
        {
            SCOPED_TRACE(::testing::Message() << "card " << c.card << " at scale " << scale);
            const Rendering r = render(*card, scale);
            // The name's white fill, counted inside the glass (the frame's gloss is not writing), on rows from
            // `top` to `bottom` points down the picture.
            auto writing = [&](double left, double right, double top, double bottom)
            {
                // The 7-point inset keeps the frame's gloss out of the count on every side.
                const double inset = 7;
                const int x0 = static_cast<int>(std::max(left, inset) * scale);
                const int x1 = static_cast<int>(std::min(right, card->width - inset) * scale);
                const int y0 = static_cast<int>(std::max(top, inset) * scale);
                const int y1 = static_cast<int>(std::min(bottom, card->height - inset) * scale);
                int count = 0;
                for (int y = y0; y < y1; ++y)
                {
                    for (int x = x0; x < x1; ++x)
                    {
                        const uint32_t p = r.at(x, y);
                        // Counts fully opaque pixels whose red, green and blue are all at least
                        // 0xF0, that is, near white.
                        count += (p >> 24) == 0xFF && (p & 0xFF) >= 0xF0 && ((p >> 8) & 0xFF) >= 0xF0 &&
                                         ((p >> 16) & 0xFF) >= 0xF0
                                     ? 1
                                     : 0;
                    }
                }
                return count;
            };
            // More than 20 near-white pixels on the glass count as the name being written.
            EXPECT_GT(writing(0, card->width, 0, card->height), 20) << "the card carries its name";
            // Example: card 3 is 170 x 130 and the plate is 100 x 36, so the area is x from 60 to
            // 160. For y, 130 − 116 − 18 = −4 is raised to the inset 7, and the bottom is 130 −
            // 116 + 18 = 32. No near-white pixel may fall there.
            EXPECT_EQ(writing(c.plateRight - plate->width, c.plateRight,
                              card->height - c.plateMiddle - 0.5 * plate->height,
                              card->height - c.plateMiddle + 0.5 * plate->height),
                      0)
                << "the plate lies over the name";
        }
    }
}

TEST(ArtCatalogue, FamiliesThatSwapPicturesShareOneSize)
{
    std::vector<content::Picture> files = content::imageFiles();
    auto sizeOf = [&](const std::string& name)
    {
        const content::Picture* p = findPicture(files, name);
        if (!p)
        {
            p = findFrame(name);
        }
        EXPECT_NE(p, nullptr) << name;
        return p ? std::make_pair(p->width, p->height) : std::make_pair(0.0, 0.0);
    };
    const std::vector<std::vector<std::string>> families{
        {"c_100.png", "c_200.png", "c_300.png", "c_400.png", "c_500.png", "c_600.png"},
        {"bg_tutorial_srif_100.png", "bg_tutorial_srif_101.png"},
        {"bg_serif_100.png", "bg_serif_101.png", "bg_serif_102.png"},
        {"pr_bg_101.png", "pr_bg_102.png", "pr_bg_103.png", "pr_bg_104.png"},
        {"btn_item_off.png", "btn_item_on.png"},
        {"btn_mazeru_off.png", "btn_mazeru_on.png"},
        {"prgb_val.png", "prgb_max.png"},
        {"fkds_100.png", "fkds_101.png"},
    };
    for (const auto& family : families)
    {
        for (const std::string& name : family)
        {
            // Every member must match the first member's size exactly.
            EXPECT_EQ(sizeOf(name), sizeOf(family.front())) << name;
        }
    }
    double tabs = 0;
    for (int i = 1; i <= 5; ++i)
    {
        tabs += sizeOf(format("navi_on_%02d.png", i)).first;
        EXPECT_EQ(sizeOf(format("navi_off_%02d.png", i)), sizeOf(format("navi_on_%02d.png", i)));
    }
    // The five tabs must span the 320-point screen exactly: 5 × 64 in the table.
    EXPECT_EQ(tabs, 320);
}

TEST(ArtCatalogue, TilesAndBarFillsAreKeptWholeAndTheScrollBarIsSizedInPixels)
{
    std::set<std::string> whole;
    for (const content::Picture& p : everyPicture())
    {
        if (!p.trimmable)
        {
            whole.insert(p.name);
        }
    }
    // Exactly these six pictures are kept untrimmed, and only the vertical scroll bar is sized in
    // pixels.
    EXPECT_EQ(whole, (std::set<std::string>{"patern.png", "bg_voice.png", "bg_setting.png", "love_bar.png",
                                            "prgb_val.png", "prgb_max.png"}));
    std::set<std::string> pixelSized;
    for (const content::Picture& p : everyPicture())
    {
        if (p.pixelSized)
        {
            pixelSized.insert(p.name);
        }
    }
    EXPECT_EQ(pixelSized, std::set<std::string>{"scrollbar_vertical.png"});
}

TEST(ArtCatalogue, RaritiesAndItemsDrawnAreTheOnesTheTablesWrite)
{
    const std::vector<int>& rarities = content::SharedNames::creatureRarities();
    // The shared rarity list needs one entry per creature, each matching creatureRarity for that
    // id.
    ASSERT_EQ(rarities.size(), static_cast<size_t>(content::kCreatureCount));
    for (int id = 0; id < content::kCreatureCount; ++id)
    {
        EXPECT_EQ(rarities[static_cast<size_t>(id)], content::creatureRarity(id)) << "creature " << id;
    }
    std::vector<int> tableIds;
    const engine::ValueMap items = content::itemListTable();
    // Ids are read in order from the "shop_id" field of each row in the table's "arr" list, and
    // must equal itemIds exactly.
    for (const engine::Value& row : items.at("arr").asValueVector())
    {
        tableIds.push_back(row.asValueMap().at("shop_id").asInt());
    }
    EXPECT_EQ(tableIds, content::SharedNames::itemIds());
}
