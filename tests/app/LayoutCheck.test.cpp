#include "app/LayoutCheck.h"

#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"

#include "PlayRun.h"
#include "support/ImageFixtures.h"
#include "text/BitmapFontFixtures.h"
#include "text/FontFixtures.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using engine::Color4B;
using engine::Vec2;

const Color4B kInk(0, 0, 0, 255);
const Color4B kWhite(255, 255, 255, 255);

/// A white 64 x 64 screen; labels of 8-point DejaVu Sans and 16 x 16 grey buttons ("btn_ok.png") placed on it
/// by centre.
class LayoutCheckTest : public test::UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        test::PngSpec png;
        png.width = 16;
        png.height = 16;
        for (int i = 0; i < 16 * 16; ++i)
            png.rows.insert(png.rows.end(), {0x60, 0x60, 0x60, 0xff});
        const test::Bytes bytes = test::makePng(png);
        std::ofstream(dir.file("grey.png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        engine::Sprite* grey = engine::Sprite::create("grey.png");
        ASSERT_NE(grey, nullptr);
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(grey->getTexture(), engine::Rect(0, 0, 16, 16)), "btn_ok.png");
        scene->addChild(engine::LayerColor::create(kWhite, 64, 64), -10);
    }

    engine::Label* label(const std::string& text, float x, float y, const Color4B& colour = kInk,
                         engine::Node* parent = nullptr)
    {
        engine::Label* made = engine::Label::createWithTTF(text, test::kDejaVuSans, 8.0f);
        EXPECT_NE(made, nullptr);
        made->setTextColor(colour);
        made->setPosition(Vec2(x, y));
        (parent ? parent : scene)->addChild(made, 1);
        return made;
    }

    engine::MenuItemSprite* button(float x, float y)
    {
        auto* item = engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName("btn_ok.png"), nullptr);
        item->setPosition(Vec2(x, y));
        scene->addChild(item);
        return item;
    }

    /// Draws a frame and checks it.
    std::vector<std::string> check()
    {
        frame();
        LayoutCheck::Frame drawn;
        drawn.width = kWidth;
        drawn.height = kHeight;
        drawn.pixels = readPixels();
        drawn.toPixels = [](const Vec2& point) { return Vec2(point.x, kHeight - point.y); };
        return LayoutCheck::run({scene}, drawn, "Fixture");
    }

    static std::string joined(const std::vector<std::string>& problems)
    {
        std::string text;
        for (const std::string& problem : problems)
            text += problem + "\n";
        return text;
    }
};

TEST_F(LayoutCheckTest, CleanScreenPasses)
{
    label("Title", 32, 54);
    button(20, 20);
    button(44, 20);
    // A label out of the screen, one under a hidden parent and one faded out are not shown.
    label("Parked", 200, 30);
    engine::Node* hidden = engine::Node::create();
    hidden->setVisible(false);
    scene->addChild(hidden);
    label("Hidden", 20, 20, kInk, hidden);
    label("Faded", 44, 20)->setOpacity(0);
    const std::vector<std::string> problems = check();
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(LayoutCheckTest, LabelOverAButtonIsNamed)
{
    label("Price", 24, 22);
    button(20, 20);
    const std::vector<std::string> problems = check();
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_NE(problems[0].find("button 'btn_ok.png' overlaps label 'Price' by "), std::string::npos) << problems[0];
}

TEST_F(LayoutCheckTest, ButtonOverTheEdgeIsNamed)
{
    button(60, 32);
    const std::vector<std::string> problems = check();
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_NE(problems[0].find("button 'btn_ok.png' lies past the screen's right edge"), std::string::npos)
        << problems[0];
}

TEST_F(LayoutCheckTest, GlyphsCutByAClippingNodeAreNamed)
{
    engine::ClippingNode* clip = engine::ClippingNode::create();
    engine::Sprite* stencil = engine::Sprite::createWithSpriteFrameName("btn_ok.png");
    stencil->setScaleY(0.25f);
    stencil->setPosition(Vec2(32, 30));
    clip->setStencil(stencil);
    scene->addChild(clip);
    // The window is 2 points high around y 30: the line sticks out above and below.
    label("Ab", 32, 30, kInk, clip);
    const std::vector<std::string> problems = check();
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_NE(problems[0].find("label 'Ab' has its glyphs cut by a clipping node (top, bottom)"), std::string::npos)
        << problems[0];
}

// A line wider than its window slides through it: only its top and bottom may not be cut.
TEST_F(LayoutCheckTest, ATickerMayRunPastItsWindowsSides)
{
    engine::ClippingNode* clip = engine::ClippingNode::create();
    engine::Sprite* stencil = engine::Sprite::createWithSpriteFrameName("btn_ok.png");
    stencil->setPosition(Vec2(32, 30));
    clip->setStencil(stencil);
    scene->addChild(clip);
    label("A long ticker line", 32, 30, kInk, clip);
    const std::vector<std::string> problems = check();
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// A list cuts its rows at its edges while it scrolls; at rest a cut row is a fault.
TEST_F(LayoutCheckTest, AScrollViewCutsOnlyWhileItScrolls)
{
    engine::ui::ScrollView* view = engine::ui::ScrollView::create();
    view->setContentSize(engine::Size(64, 20));
    view->setInnerContainerSize(engine::Size(64, 20));
    view->setPosition(Vec2(0, 22));
    scene->addChild(view);
    label("Ab", 32, 20, kInk, view);
    std::vector<std::string> problems = check();
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_NE(problems[0].find("label 'Ab' has its glyphs cut by a scroll view (top)"), std::string::npos)
        << problems[0];

    down(32, 30);
    problems = check();
    EXPECT_TRUE(problems.empty()) << joined(problems);
    up(32, 30);
}

// A bar drawn across the screen (a footer) hides what passes under it, past the screen's edge too.
TEST_F(LayoutCheckTest, WhatPassesUnderAFooterIsNotChecked)
{
    button(32, 2);
    std::vector<std::string> problems = check();
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_NE(problems[0].find("lies past the screen's bottom edge"), std::string::npos) << problems[0];

    engine::Sprite* footer = engine::Sprite::createWithSpriteFrameName("btn_ok.png");
    footer->setScale(4.0f, 0.75f);
    footer->setPosition(Vec2(32, 6));
    scene->addChild(footer, 2);
    problems = check();
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(LayoutCheckTest, WhiteOnWhiteIsHardToRead)
{
    label("Faint", 32, 40, kWhite);
    // The same colour on a dark panel reads well.
    engine::LayerColor* panel = engine::LayerColor::create(Color4B(20, 40, 90, 255), 64, 20);
    scene->addChild(panel);
    label("Clear", 32, 10, kWhite);
    const std::vector<std::string> problems = check();
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_NE(problems[0].find("label 'Faint' is hard to read: text (255,255,255) on (255,255,255), contrast 1.0"),
              std::string::npos)
        << problems[0];
}

// A bitmap font's colour is its page's (tinted by the label's colour).
TEST_F(LayoutCheckTest, ABitmapFontsInkComesFromItsPage)
{
    const std::string font = test::writeFnt(dir, "white.fnt", test::FntSpec(), false);
    engine::Label* pale = engine::Label::createWithBMFont(font, "AVA");
    ASSERT_NE(pale, nullptr);
    pale->setPosition(Vec2(20, 40));
    scene->addChild(pale);
    const std::vector<std::string> problems = check();
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_NE(problems[0].find("label 'AVA' is hard to read: text (255,255,255) on (255,255,255)"), std::string::npos)
        << problems[0];
}

/// A bitmap font of "A" and "V", 8 x 16 glyphs filled with a gradient from `top` to `bottom` inside a two-pixel rim
/// of `rim` (none when its alpha is 0), on a clear page.
std::string writeGradientFont(const test::TempDir& dir, const std::string& name, const Color4B& rim, const Color4B& top,
                              const Color4B& bottom)
{
    test::PngSpec png;
    png.width = 32;
    png.height = 16;
    png.rows.assign(32 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 32; ++x)
        {
            const int inGlyph = x % 16;
            if (inGlyph >= 8)
                continue;
            const bool onRim = inGlyph < 2 || inGlyph > 5 || y < 2 || y > 13;
            const Color4B colour = onRim && rim.a != 0
                                       ? rim
                                       : Color4B(static_cast<uint8_t>(top.r + (bottom.r - top.r) * y / 15),
                                                 static_cast<uint8_t>(top.g + (bottom.g - top.g) * y / 15),
                                                 static_cast<uint8_t>(top.b + (bottom.b - top.b) * y / 15), 255);
            const size_t at = (static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4;
            png.rows[at] = colour.r;
            png.rows[at + 1] = colour.g;
            png.rows[at + 2] = colour.b;
            png.rows[at + 3] = 255;
        }
    }
    test::FntSpec spec;
    spec.chars = {{65, 0, 0, 8, 16, 0, 0, 9}, {86, 16, 0, 8, 16, 0, 0, 9}};
    spec.kernings.clear();
    spec.lineHeight = 16;
    spec.page = name + ".png";
    const test::Bytes bytes = test::makePng(png);
    test::writeBytes(dir.file(spec.page), std::string(bytes.begin(), bytes.end()));
    test::writeBytes(dir.file(name + ".fnt"), test::fntText(spec));
    return dir.file(name + ".fnt");
}

// A dark rim baked into a bitmap font's page outlines its pale gradient: the text reads on a pale screen. Without
// the rim the same pale ink does not.
TEST_F(LayoutCheckTest, ABitmapFontsBakedRimIsItsOutline)
{
    const Color4B none(0, 0, 0, 0);
    const struct
    {
        const char* name;
        Color4B rim;
        Color4B top;
        Color4B bottom;
        bool reads;
    } cases[] = {
        {"rimmed", Color4B(107, 13, 51, 255), Color4B(255, 200, 220, 255), Color4B(248, 82, 145, 255), true},
        {"bare", none, Color4B(255, 246, 250, 255), Color4B(250, 228, 238, 255), false},
    };
    for (const auto& font : cases)
    {
        SCOPED_TRACE(font.name);
        engine::Label* text =
            engine::Label::createWithBMFont(writeGradientFont(dir, font.name, font.rim, font.top, font.bottom), "AVA");
        ASSERT_NE(text, nullptr);
        text->setPosition(Vec2(32, 40));
        scene->addChild(text);
        const std::vector<std::string> problems = check();
        if (font.reads)
        {
            EXPECT_TRUE(problems.empty()) << joined(problems);
        }
        else
        {
            ASSERT_EQ(problems.size(), 1u) << joined(problems);
            EXPECT_NE(problems[0].find("label 'AVA' is hard to read"), std::string::npos) << problems[0];
        }
        text->removeFromParent();
    }
}

TEST_F(LayoutCheckTest, AnOutlineCarriesPaleText)
{
    engine::Label* outlined = label("Gold", 32, 32, kWhite);
    outlined->enableOutline(kInk, 1);
    const std::vector<std::string> problems = check();
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// A popup's dimmer hides the screen under it: what lies below overlaps nothing.
TEST_F(LayoutCheckTest, WhatADimmerHidesIsNotChecked)
{
    label("Under", 24, 22);
    scene->addChild(engine::LayerColor::create(Color4B(0, 0, 0, 160), 64, 64), 5);
    engine::MenuItemSprite* over = button(20, 20);
    over->setLocalZOrder(6);
    const std::vector<std::string> problems = check();
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// A picture drawn after a label or button over part of it hides that part; one drawn before it is its background,
// one that holds it is its plate, and one inside a button is the button's own.
TEST_F(LayoutCheckTest, APictureDrawnOverTextOrAButtonIsNamed)
{
    engine::Sprite* plate = engine::Sprite::createWithSpriteFrameName("btn_ok.png");
    plate->setScale(2.0f, 1.0f);
    plate->setPosition(Vec2(20, 50));
    scene->addChild(plate, 0);
    label("Under", 20, 50);
    engine::Sprite* holder = engine::Sprite::createWithSpriteFrameName("btn_ok.png");
    holder->setPosition(Vec2(52, 36));
    scene->addChild(holder, 0);
    label("In", 8, 8, kInk, holder);
    engine::MenuItemSprite* owner = button(44, 20);
    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName("btn_ok.png");
    icon->setScale(0.5f);
    icon->setPosition(Vec2(8, 8));
    owner->addChild(icon, 1);
    std::vector<std::string> problems = check();
    EXPECT_TRUE(problems.empty()) << joined(problems);

    // The same plate drawn after the label hides its right end.
    plate->setPosition(Vec2(36, 50));
    plate->setLocalZOrder(2);
    // A panel over the middle of a button.
    engine::ui::Scale9Sprite* bubble = engine::ui::Scale9Sprite::createWithSpriteFrameName("btn_ok.png");
    bubble->setContentSize(engine::Size(8, 8));
    bubble->setPosition(Vec2(14, 20));
    scene->addChild(bubble, 2);
    button(14, 20);
    problems = check();
    ASSERT_EQ(problems.size(), 2u) << joined(problems);
    EXPECT_NE(joined(problems).find("sprite 'btn_ok.png' is drawn over label 'Under' by "), std::string::npos)
        << joined(problems);
    EXPECT_NE(joined(problems).find("panel 'btn_ok.png' is drawn over button 'btn_ok.png' by 8 x 8 points"),
              std::string::npos)
        << joined(problems);
}

// A sprite's clear margin, trimmed off its frame, covers nothing.
TEST_F(LayoutCheckTest, ATrimmedSpritesMarginCoversNothing)
{
    engine::Sprite* grey = engine::Sprite::createWithSpriteFrameName("btn_ok.png");
    // A 4 x 4 frame trimmed from a 16 x 16 picture, at its top right corner.
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::createWithTexture(grey->getTexture(), engine::Rect(0, 0, 4, 4), false, Vec2(6, 6),
                                               engine::Size(16, 16)),
        "corner.png");
    label("Ok", 20, 20);
    engine::Sprite* corner = engine::Sprite::createWithSpriteFrameName("corner.png");
    corner->setPosition(Vec2(20, 20));
    scene->addChild(corner, 2);
    std::vector<std::string> problems = check();
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// A panel nearly as wide as the screen (a side-to-side popup) hides what lies under it whole: nothing there
// overlaps what it shows.
TEST_F(LayoutCheckTest, WhatANearlyScreenWidePanelHidesIsNotChecked)
{
    button(32, 30);
    engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName("btn_ok.png");
    panel->setScale(60.0f / 16.0f, 1.5f);
    panel->setPosition(Vec2(32, 30));
    scene->addChild(panel, 5);
    engine::MenuItemSprite* close = button(34, 30);
    close->setLocalZOrder(6);
    const std::vector<std::string> problems = check();
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// The soft edge of a pale outline blends into the dark plate under it: those grey pixels next to the outline
// are not what the text is read against, the plate farther off is. The frame is painted in the repeating bands
// (pink fill, white outline, grey blend, dark plate) such a label leaves when the blend outnumbers the plate.
TEST_F(LayoutCheckTest, AnOutlinesSoftEdgeIsNotTheBackground)
{
    engine::Label* text = engine::Label::createWithTTF("Sow the seeds", test::kDejaVuSans, 6.0f);
    ASSERT_NE(text, nullptr);
    text->setTextColor(Color4B(253, 78, 144, 255));
    text->enableOutline(kWhite, 1);
    text->setPosition(Vec2(32, 32));
    scene->addChild(text, 1);
    frame();
    LayoutCheck::Frame drawn;
    drawn.width = kWidth;
    drawn.height = kHeight;
    drawn.toPixels = [](const Vec2& point) { return Vec2(point.x, kHeight - point.y); };
    drawn.pixels.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    const char bands[] = "KKKKKWWGGGPPPPPGGGWW";
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            const char band = bands[x % 20];
            const Color4B colour = band == 'K'   ? Color4B(253, 78, 144, 255)
                                   : band == 'W' ? kWhite
                                   : band == 'G' ? Color4B(150, 150, 150, 255)
                                                 : Color4B(40, 30, 50, 255);
            unsigned char* pixel = drawn.pixels.data() + (static_cast<size_t>(y) * kWidth + x) * 4;
            pixel[0] = colour.r, pixel[1] = colour.g, pixel[2] = colour.b, pixel[3] = 255;
        }
    }
    const std::vector<std::string> problems = LayoutCheck::run({scene}, drawn, "Fixture");
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// A pink line outlined in white on the shaded dark plate of a lab card reads well, though its glyphs, their outline
// and the blend of the two fill most of its box and the plate's shades spread over several colours: the plate is what
// lies under it, not the outline. On a plate of the pink and white mixed the same line is hard to read.
TEST_F(LayoutCheckTest, PinkTextOutlinedInWhiteReadsOnADarkPlate)
{
    const Color4B dark(70, 73, 83, 255);
    const Color4B darker(37, 42, 57, 255);
    const Color4B mixed(250, 160, 195, 255);
    const struct
    {
        float size;
        int outline;
        Color4B top;
        Color4B bottom;
        bool reads;
    } cases[] = {
        {12.0f, 1, dark, darker, true},
        {14.0f, 1, dark, darker, true},
        {18.0f, 2, dark, darker, true},
        {14.0f, 1, mixed, mixed, false},
    };
    for (const auto& run : cases)
    {
        SCOPED_TRACE(testing::Message() << run.size << " points, outline " << run.outline);
        engine::LayerGradient* plate = engine::LayerGradient::create(run.top, run.bottom);
        plate->setContentSize(engine::Size(64, 28));
        plate->setPosition(Vec2(0, 18));
        scene->addChild(plate);
        engine::Label* text = engine::Label::createWithTTF("播撒粉", test::kMicroHei, run.size);
        ASSERT_NE(text, nullptr);
        text->setTextColor(Color4B(253, 78, 144, 255));
        text->enableOutline(kWhite, run.outline);
        text->setPosition(Vec2(32, 32));
        scene->addChild(text, 1);
        const std::vector<std::string> problems = check();
        if (run.reads)
        {
            EXPECT_TRUE(problems.empty()) << joined(problems);
        }
        else
        {
            ASSERT_EQ(problems.size(), 1u) << joined(problems);
            EXPECT_NE(problems[0].find("label '播撒粉' is hard to read: text (253,78,144) outlined (255,255,255)"),
                      std::string::npos)
                << problems[0];
        }
        text->removeFromParent();
        plate->removeFromParent();
    }
}

TEST(LayoutCheck, ContrastRatioFollowsRelativeLuminance)
{
    EXPECT_NEAR(LayoutCheck::contrastRatio(engine::Color3B(0, 0, 0), engine::Color3B(255, 255, 255)), 21.0f, 0.01f);
    EXPECT_NEAR(LayoutCheck::contrastRatio(engine::Color3B(255, 255, 255), engine::Color3B(255, 255, 255)), 1.0f,
                0.001f);
    // Mid grey #777 is the darkest grey that stays under 4.5 against white.
    EXPECT_NEAR(LayoutCheck::contrastRatio(engine::Color3B(0x77, 0x77, 0x77), engine::Color3B(255, 255, 255)), 4.48f,
                0.01f);
}

// The player draws the frame it checks, whatever the drawing rate.
TEST_F(LayoutCheckTest, PlayerChecksTheNextFrameEvenWhenFramesAreSkipped)
{
    label("Price", 24, 22);
    button(20, 20);
    ScriptPlayer player;
    std::vector<std::string> errors;
    ASSERT_TRUE(player.loadText("", "t.play", errors));
    player.setDrawEvery(1000);
    player.start();
    std::vector<std::string> problems;
    player.checkLayoutOfNextFrame();
    EXPECT_FALSE(player.layoutChecked(problems));
    frame();
    player.stop();
    ASSERT_TRUE(player.layoutChecked(problems));
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_NE(problems[0].find("overlaps"), std::string::npos) << problems[0];
}

// A failing check fails the play at its line, naming what it found; with LAYOUT_REPORT set it appends the same
// to that file and passes.
TEST_F(LayoutCheckTest, ProblemsFailThePlayOrGoToTheReport)
{
    label("Price", 24, 22);
    button(20, 20);
    const std::string reportPath = dir.file("layout.txt");
    const char* outer = std::getenv("LAYOUT_REPORT");
    const std::string outerReport = outer ? outer : "";
    for (bool report : {false, true})
    {
        SCOPED_TRACE(report);
        if (report)
            setenv("LAYOUT_REPORT", reportPath.c_str(), 1);
        else
            unsetenv("LAYOUT_REPORT");
        ScriptPlayer player;
        std::vector<std::string> errors;
        ASSERT_TRUE(player.loadText("", "t.play", errors));
        player.start();
        player.checkLayoutOfNextFrame();
        frame();
        judgeLayout(player, "screenshot shop.png");
        player.stop();
        if (outerReport.empty())
            unsetenv("LAYOUT_REPORT");
        else
            setenv("LAYOUT_REPORT", outerReport.c_str(), 1);
        if (report)
        {
            EXPECT_EQ(player.getFailure(), "");
            const std::string written = test::fileBytes(reportPath);
            EXPECT_EQ(written.rfind("t.play:0 screenshot shop.png on LayerColor: button 'btn_ok.png' overlaps ", 0), 0u)
                << written;
        }
        else
        {
            EXPECT_EQ(
                player.getFailure().rfind("t.play:0: expected a clean layout (screenshot shop.png on LayerColor), "
                                          "got button 'btn_ok.png' overlaps label 'Price'",
                                          0),
                0u)
                << player.getFailure();
        }
    }
}

TEST(LayoutScriptCommands, ScreenshotOptsOutByOneWordOnly)
{
    ScriptPlayer player;
    std::vector<std::string> errors;
    EXPECT_TRUE(player.loadText("screenshot a no-layout-check\nexpect-clean-layout\n", "t.play", errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(player.loadText("screenshot a unchecked\nexpect-clean-layout now\n", "t.play", errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("the second word may only be no-layout-check"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1].rfind("t.play:2: ", 0), 0u) << errors[1];
}

} // namespace
