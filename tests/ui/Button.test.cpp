/*
 * Tests engine::ui::Button by rendering it and reading pixels back. SetUp writes a sprite sheet of
 * three solid-colour 20 x 20 frames plus a plain red file, and registers TextDevice so system-font
 * titles get real pixels; TearDown puts the previous device back and purges the rasterizer cache.
 * Each test builds a button, places it at (32, 32) with addButton, renders frames, and checks its
 * look per state, pressed zoom, sizing, cap insets, title font choice, cloning, or that a touch
 * listener can remove its own button.
 */
#include "engine/ui/Button.h"

#include "engine/core/DeviceProtocol.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "engine/text/SystemFontRasterizer.h"
#include "engine/ui/Scale9Sprite.h"

#include "UiFixture.h"
#include "support/LogCapture.h"
#include "support/SheetFixtures.h"
#include "text/BitmapFontFixtures.h"

#include <string>
#include <vector>

using engine::Color4B;
using engine::Rect;
using engine::Ref;
using engine::Size;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::Widget;

namespace
{

const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Pure colours, so every pixel read can be compared exactly and tells the frames apart.
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);

// Draws system-font text as the platform would.
class TextDevice : public engine::DeviceProtocol
{
public:
    // DeviceProtocol requires these; the button tests only need text drawing.
    void setAccelerometerEnabled(bool) override {}
    void setAccelerometerInterval(float) override {}
    engine::Data getTextureDataForText(const std::string& text, const engine::FontDefinition& definition, int alignment,
                                       int& width, int& height, bool& premultiplied) override
    {
        // Forwarding to SystemFontRasterizer gives system-font titles real glyph pixels, which is
        // what FontNameThatIsNoFileSelectsASystemFont counts.
        return engine::SystemFontRasterizer::drawText(text, definition, alignment, width, height, premultiplied);
    }
};

class ButtonTest : public test::UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // With a 2D projection a node at (32, 32) lands on predictable pixels, which every exact
        // readPixel check below relies on.
        director->setProjection(engine::Director::Projection::_2D);
        // Three 20 x 20 frames: red "off", green "on", blue "disabled"; and a
        // 20 x 20 red file.
        test::writeRgbaPng(dir.file("buttons.png"), 64, 32,
                           [](int x, int) { return x < 20   ? kRed
                                                   : x < 40 ? kGreen
                                                            : kBlue; });
        engine::ValueMap frames;
        // Each frame rect picks one band of the sheet: {{20,0},{20,20}} starts at x 20, inside the
        // 20..39 green columns, so btn_on is all green.
        frames["btn_off.png"] = engine::Value(test::sheetFrame("{{0,0},{20,20}}", "{0,0}", "{20,20}"));
        frames["btn_on.png"] = engine::Value(test::sheetFrame("{{20,0},{20,20}}", "{0,0}", "{20,20}"));
        frames["btn_disabled.png"] = engine::Value(test::sheetFrame("{{40,0},{20,20}}", "{0,0}", "{20,20}"));
        test::writePlist(dir.file("buttons.plist"), test::sheet(frames, 2, "buttons.png"));
        // Registers the three frame names so Button::create with TextureResType::PLIST can find
        // them.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("buttons.plist");
        test::writeRgbaPng(dir.file("red.png"), 20, 20, [](int, int) { return kRed; });
        // The previous device is kept so TearDown can register it again, because m_textDevice dies
        // with the fixture.
        m_previousDevice = engine::DeviceProtocol::getRegisteredInstance();
        engine::DeviceProtocol::registerInstance(&m_textDevice);
    }
    void TearDown() override
    {
        // Device restore and cache purge come after the base teardown.
        UiFixture::TearDown();
        engine::DeviceProtocol::registerInstance(m_previousDevice);
        engine::SystemFontRasterizer::purgeCache();
    }

    // The button is centred on (32, 32), so a 20 x 20 image covers pixels 22..41 on each axis; one
    // frame() is rendered before returning so its first look can be read at once.
    Button* addButton(Button* button)
    {
        button->setPosition(Vec2(32, 32));
        scene->addChild(button);
        frame();
        return button;
    }
    // Equal non-zero channels: a greyed red counts, while the black background does not.
    static bool isGrey(const Color4B& c) { return c.r == c.g && c.g == c.b && c.r > 0; }

private:
    TextDevice m_textDevice;
    engine::DeviceProtocol* m_previousDevice = nullptr;
};

TEST_F(ButtonTest, ThreeFramesShowEachLook)
{
    std::vector<int> reports;
    Button* button =
        addButton(Button::create("btn_off.png", "btn_on.png", "btn_disabled.png", Widget::TextureResType::PLIST));
    ASSERT_NE(button, nullptr);
    button->addTouchEventListener([&](Ref*, Widget::TouchEventType type) { reports.push_back(int(type)); });
    EXPECT_EQ(button->getContentSize(), Size(20, 20));
    EXPECT_EQ(readPixel(32, 32), kRed);

    down(32, 32);
    frame();
    EXPECT_EQ(readPixel(32, 32), kGreen);
    // Pressing hides the normal renderer rather than drawing the pressed frame over it.
    EXPECT_FALSE(button->getRendererNormal()->isVisible());
    up(32, 32);
    frame();
    EXPECT_EQ(readPixel(32, 32), kRed);

    button->setEnabled(false);
    frame();
    EXPECT_EQ(readPixel(32, 32), kBlue);
    tap(32, 32);
    // Both entries come from the earlier press and release; the tap while disabled adds nothing.
    EXPECT_EQ(reports, (std::vector<int>{0, 2}));
}

TEST_F(ButtonTest, NormalOnlyZoomsWhenPressedAndTurnsGreyWhenDisabled)
{
    Button* button = addButton(Button::create("red.png"));
    down(32, 32);
    frame();
    // With only a normal image, pressing zooms that image by 1.1 instead of switching frames.
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleY(), 1.1f);
    EXPECT_EQ(readPixel(32 + 10, 32), kRed); // 22 wide now: one more pixel each side
    up(32, 32);
    frame();
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);
    // At scale 1.0 the image spans 22..41, so pixel 42 shows the black background again.
    EXPECT_EQ(readPixel(32 + 10, 32), Color4B(0, 0, 0, 255));

    button->setEnabled(false);
    frame();
    // Disabling with no disabled image puts the normal renderer in its GRAY state.
    EXPECT_EQ(button->getRendererNormal()->getState(), engine::ui::Scale9Sprite::State::GRAY);
    EXPECT_TRUE(isGrey(readPixel(32, 32)));
    button->setEnabled(true);
    frame();
    // Enabling again restores the red pixels, so the grey state does not stick.
    EXPECT_EQ(readPixel(32, 32), kRed);
}

TEST_F(ButtonTest, MissingPressedImageIsNotCountedAsOne)
{
    test::LogCapture log;
    // Both missing names only log warnings; the button is still created and used below.
    Button* button = addButton(Button::create("red.png", "missing-pressed.png", "missing-disabled.png"));
    EXPECT_TRUE(log.contains("missing-pressed.png", engine::LogLevel::Warning));
    EXPECT_TRUE(log.contains("missing-disabled.png", engine::LogLevel::Warning));
    down(32, 32);
    frame();
    // The pressed image is missing, so the press falls back to zooming the normal image.
    EXPECT_EQ(readPixel(32, 32), kRed); // the normal image, zoomed, not nothing
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.1f);
    up(32, 32);
    button->setEnabled(false);
    frame();
    // The disabled image is missing, so disabling falls back to greying the normal image.
    EXPECT_TRUE(isGrey(readPixel(32, 32)));
}

TEST_F(ButtonTest, FixedSizeScalesPlainRenderersAndSizesNineSliceOnes)
{
    test::writeRgbaPng(dir.file("wide.png"), 100, 50, [](int, int) { return kRed; });
    Button* button = Button::create("wide.png", "wide.png");
    // Turning content adaptation off lets setContentSize stick: a 100 x 50 image at 200 x 100 is
    // scaled 2.0 on each axis.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(200, 100));
    addButton(button);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleY(), 2.0f);
    // The pressed renderer is scaled by the same rule as the normal one.
    EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 2.0f);

    // With nine-slice on, the renderer stays at scale 1.0 and is given a preferred size instead.
    button->setScale9Enabled(true);
    frame();
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);
    EXPECT_EQ(button->getRendererNormal()->getPreferredSize(), Size(200, 100));
    EXPECT_EQ(button->getContentSize(), Size(200, 100));

    button->ignoreContentAdaptWithSize(true); // refused while nine-slice is on
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(button->getContentSize(), Size(200, 100));
}

TEST_F(ButtonTest, CapInsetsWiderThanTheTextureAreDropped)
{
    Button* button = Button::create("red.png");
    // 5 + 30 = 35 exceeds the 20-pixel width, so the horizontal inset is dropped to 0 and 0, while
    // 4 + 8 = 12 fits and the vertical one is kept.
    button->setCapInsetsNormalRenderer(Rect(5, 4, 30, 8));
    EXPECT_EQ(button->getCapInsetsNormalRenderer(), Rect(0, 4, 0, 8));
    // Here 4 + 40 = 44 exceeds the height and the vertical part is dropped, while 5 + 6 = 11 keeps
    // the horizontal part.
    button->setCapInsetsNormalRenderer(Rect(5, 4, 6, 40));
    EXPECT_EQ(button->getCapInsetsNormalRenderer(), Rect(5, 0, 6, 0));
}

TEST_F(ButtonTest, TrueTypeTitleIsCentred)
{
    Button* button = Button::create("red.png");
    button->setTitleFontName(kDejaVuSans);
    // A font name that is an existing file selects the TTF type.
    EXPECT_EQ(button->getTitleFontType(), Button::FontType::TTF);
    button->setTitleFontSize(16);
    button->setTitleColor(engine::Color3B(255, 255, 255));
    button->setTitleText("II");
    EXPECT_EQ(button->getTitleText(), "II");
    EXPECT_EQ(button->getTitleFontName(), kDejaVuSans);
    addButton(button);
    ASSERT_NE(button->getTitleRenderer(), nullptr);
    // (10, 10) is the centre of the 20 x 20 button in its own coordinates.
    EXPECT_EQ(button->getTitleRenderer()->getPosition(), Vec2(10, 10));

    // The white ink is centred on the button within a pixel.
    int left = 64, right = -1, bottom = 64, top = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const Color4B c = readPixel(x, y);
            // High green and blue pick out the white title; the red image and black background
            // both have green 0.
            if (c.g > 128 && c.b > 128)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::min(bottom, y);
                top = std::max(top, y);
            }
        }
    ASSERT_GE(right, left);
    // (left + right + 1) / 2 is the middle of the ink span: ink in columns 28..35 gives 32; the
    // vertical tolerance below is looser.
    EXPECT_NEAR((left + right + 1) / 2.0, 32.0, 1.0);
    EXPECT_NEAR((bottom + top + 1) / 2.0, 32.0, 2.0);
}

TEST_F(ButtonTest, FontNameThatIsNoFileSelectsASystemFont)
{
    Button* button = Button::create("red.png");
    button->setTitleFontName(kDejaVuSans);
    // A name that is not a file switches the type to SYSTEM, even after a TTF font was chosen.
    button->setTitleFontName("No Such Font Family");
    EXPECT_EQ(button->getTitleFontType(), Button::FontType::SYSTEM);
    EXPECT_EQ(button->getTitleFontName(), "No Such Font Family");
    EXPECT_EQ(button->getTitleRenderer()->getSystemFontName(), "No Such Font Family");
    button->setTitleFontSize(14);
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getSystemFontSize(), 14.0f);
    button->setTitleColor(engine::Color3B(255, 255, 255));
    button->setTitleText("II");
    addButton(button);
    int ink = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ink += readPixel(x, y).g > 128 ? 1 : 0;
    EXPECT_GT(ink, 0); // drawn through the fallback face
}

TEST_F(ButtonTest, FntFileInCapitalsSelectsABitmapFont)
{
    test::writeRgbaPng(dir.file("page.png"), 32, 16, [](int, int) { return Color4B(255, 255, 255, 255); });
    test::writeBytes(dir.file("TITLE.FNT"), test::fntText(test::FntSpec()));
    Button* button = Button::create("red.png");
    // The extension is in capitals, yet the name still selects a bitmap font and is kept as given.
    button->setTitleFontName("TITLE.FNT");
    EXPECT_EQ(button->getTitleFontType(), Button::FontType::BMFONT);
    EXPECT_EQ(button->getTitleFontName(), "TITLE.FNT");
    EXPECT_EQ(button->getTitleRenderer()->getBMFontFilePath(), "TITLE.FNT");
    button->setTitleText("AV");
    addButton(button);
    int ink = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ink += readPixel(x, y).g > 128 ? 1 : 0;
    EXPECT_GT(ink, 0);
}

TEST_F(ButtonTest, TitleWithoutImageSizesTheButton)
{
    Button* button = Button::create();
    button->setTitleFontName(kDejaVuSans);
    button->setTitleText("Title");
    EXPECT_GT(button->getContentSize().width, 0.0f);
    // With no image the button takes its size from the title renderer alone.
    EXPECT_EQ(button->getContentSize(), button->getTitleRenderer()->getContentSize());
}

TEST_F(ButtonTest, CloneShowsTheSameFramesAndTitle)
{
    // An empty disabled name is accepted, so only normal and pressed frames are set.
    Button* model = Button::create("btn_off.png", "btn_on.png", "", Widget::TextureResType::PLIST);
    model->setTitleFontName(kDejaVuSans);
    model->setTitleText("A");
    Widget* copy = model->clone();
    // clone() returns a Widget*, so the cast checks that the copy really is a Button.
    auto* button = dynamic_cast<Button*>(copy);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleText(), "A");
    addButton(button);
    // (25, 25) lies inside the 22..41 square; red, then green while pressed, shows both frames
    // were copied.
    EXPECT_EQ(readPixel(25, 25), kRed);
    down(32, 32);
    frame();
    EXPECT_EQ(readPixel(25, 25), kGreen);
    up(32, 32);
}

TEST_F(ButtonTest, CallbackMayRemoveItsButtonInEachPhase)
{
    // Each phase is compared to the int of TouchEventType; phase 3 only occurs when the finger
    // lifts off the button.
    for (int phase : {0, 2, 3})
    {
        Button* button = addButton(Button::create("red.png"));
        bool removed = false;
        button->addTouchEventListener(
            [&removed, phase, button](Ref*, Widget::TouchEventType type)
            {
                // `removed` stops any later event from removing the button a second time.
                if (static_cast<int>(type) == phase && !removed)
                {
                    removed = true;
                    button->removeFromParent();
                }
            });
        // For phase 3 the finger is lifted at x 2, well outside the 22..41 button.
        const float liftX = phase == 3 ? 2.0f : 32.0f;
        down(32, 32);
        move(liftX, 32);
        up(liftX, 32);
        frame();
        EXPECT_TRUE(removed) << "phase " << phase;
    }
}

} // namespace
