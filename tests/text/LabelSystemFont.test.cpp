/*
 * Tests labels drawn with a system font, where the whole string is rasterised by the registered
 * DeviceProtocol into one texture shown by a text sprite, plus an optional shadow sprite. The
 * fixture swaps in a device that records each text and FontDefinition it is asked for, then
 * forwards them to the platform Device. The tests can therefore check both what reached the
 * platform and what was drawn. Each test restores the previous device and checks that no FreeType
 * font data remains.
 */
#include "engine/core/DeviceProtocol.h"
#include "engine/core/FontDefinition.h"
#include "engine/core/PoolManager.h"
#include "engine/platform/Device.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/Label.h"

#include "scene/RenderFixture.h"
#include "support/LogCapture.h"
#include "text/FontFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using engine::Color4B;
using engine::FontDefinition;
using engine::Label;
using engine::LabelEffect;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;
using engine::Vec2;

namespace
{

/// The platform's text drawing, recording what it is asked.
class RecordingTextDevice : public engine::DeviceProtocol
{
public:
    void setAccelerometerEnabled(bool) override {}
    void setAccelerometerInterval(float) override {}
    // Each request is recorded before the platform draws it, so texts.size() counts rasterisations
    // and definitions.back() is the latest one.
    engine::Data getTextureDataForText(const std::string& text, const FontDefinition& definition, int alignment,
                                       int& width, int& height, bool& premultiplied) override
    {
        texts.push_back(text);
        definitions.push_back(definition);
        return engine::Device::getTextureDataForText(text, definition, alignment, width, height, premultiplied);
    }

    std::vector<std::string> texts;
    std::vector<FontDefinition> definitions;
};

} // namespace

class LabelSystemFontTest : public test::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        // The previous device is kept so TearDown can register it again.
        m_previousDevice = engine::DeviceProtocol::getRegisteredInstance();
        engine::DeviceProtocol::registerInstance(&device);
    }
    void TearDown() override
    {
        // The order matters: rendering is torn down and pooled objects cleared before the font
        // cache is checked, and the recording device is replaced before the fixture's member is
        // destroyed.
        RenderFixture::TearDown();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::DeviceProtocol::registerInstance(m_previousDevice);
        EXPECT_EQ(engine::FontFreeType::getFontDataCacheSize(), 0u) << "a font outlived its test";
    }

    Label* dejaVu(const std::string& text, float size = 30.0f)
    {
        return Label::createWithSystemFont(text, "DejaVu Sans", size);
    }

    // Anchoring at the bottom-left corner makes (x, y) the label's lower-left point on the
    // surface. One frame is drawn before reading.
    std::vector<uint8_t> render(Label* label, float x = 2.0f, float y = 2.0f)
    {
        engine::Scene* scene = runScene();
        label->setAnchorPoint(Vec2(0.0f, 0.0f));
        label->setPosition(Vec2(x, y));
        scene->addChild(label);
        frame();
        return readPixels();
    }

    static engine::Color4B at(const std::vector<uint8_t>& pixels, int x, int y)
    {
        // RGBA bytes, with row y counted as the pixel read-back lays it out.
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
        return engine::Color4B(p[0], p[1], p[2], p[3]);
    }

    // Predicate receives each pixel's colour and coordinates and returns whether it counts.
    template <typename Predicate> static int count(const std::vector<uint8_t>& pixels, Predicate predicate)
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                n += predicate(at(pixels, x, y), x, y) ? 1 : 0;
        return n;
    }

    RecordingTextDevice device;

private:
    engine::DeviceProtocol* m_previousDevice = nullptr;
};

TEST_F(LabelSystemFontTest, TextIsDrawnOnceIntoOneSpriteInTheTextColour)
{
    Label* label = dejaVu("HI");
    label->setTextColor(Color4B(255, 0, 0, 255));
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    const Size size = label->getContentSize();
    ASSERT_NE(label->getTextSprite(), nullptr);
    EXPECT_EQ(size.width, label->getTextSprite()->getContentSize().width);
    EXPECT_GT(size.height, 20.0f);
    // No per-letter sprites exist in this mode.
    EXPECT_EQ(label->getLetter(0), nullptr);
    const std::vector<uint8_t> pixels = render(label);
    EXPECT_GT(count(pixels, [](Color4B c, int, int) { return c.r > 200 && c.g < 50; }), 40);
    // Drawn once: later frames reuse the texture.
    frame();
    EXPECT_EQ(device.texts.size(), 1u);
    EXPECT_EQ(device.definitions[0].fontSize, 30);
    EXPECT_EQ(device.definitions[0].fontFillColor, engine::Color3B(255, 0, 0));
}

TEST_F(LabelSystemFontTest, OutlineAndShadowReachTheDeviceAndTheShadowSprite)
{
    test::ContentScale scale(2.0f);
    Label* label = dejaVu("Hi", 12.0f);
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
    // Asking for the size makes the label rasterise with the outline.
    label->getContentSize();
    ASSERT_FALSE(device.definitions.empty());
    const FontDefinition& stroked = device.definitions.back();
    EXPECT_TRUE(stroked.stroke.strokeEnabled);
    // Sizes sent to the device are in pixels, so the 12-point font also becomes 24.
    EXPECT_EQ(stroked.stroke.strokeSize, 4.0f); // 2 points at scale 2
    EXPECT_EQ(stroked.stroke.strokeColor, engine::Color3B(255, 0, 0));
    EXPECT_EQ(stroked.fontSize, 24);
    EXPECT_FALSE(stroked.shadow.shadowEnabled);

    label->enableShadow(Color4B(0, 0, 0, 255), Size(2.0f, -2.0f));
    ASSERT_NE(label->getShadowSprite(), nullptr);
    // The shadow offset is scaled the same way, from (2, -2) to (4, -4).
    EXPECT_EQ(label->getShadowSprite()->getPosition(), Vec2(4.0f, -4.0f));
    EXPECT_NE(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture());
    // The shadow is rasterised separately, with its colour used for both fill and stroke.
    EXPECT_EQ(device.definitions.back().fontFillColor, engine::Color3B(0, 0, 0));
    EXPECT_EQ(device.definitions.back().stroke.strokeColor, engine::Color3B(0, 0, 0));

    // Same colour again: only moved.
    const size_t draws = device.texts.size();
    // A shadow of the same colour only moves: no new rasterisation, offset (3, -1) becomes (6,
    // -2).
    label->enableShadow(Color4B(0, 0, 0, 255), Size(3.0f, -1.0f));
    EXPECT_EQ(device.texts.size(), draws);
    EXPECT_EQ(label->getShadowSprite()->getPosition(), Vec2(6.0f, -2.0f));

    // An effect value outside the named ones leaves the shadow in place.
    label->disableEffect(static_cast<LabelEffect>(5));
    EXPECT_NE(label->getShadowSprite(), nullptr);
    label->disableEffect(LabelEffect::SHADOW);
    EXPECT_EQ(label->getShadowSprite(), nullptr);
    EXPECT_FALSE(label->isShadowEnabled());
}

TEST_F(LabelSystemFontTest, ShadowSpriteIsDrawnAtItsOffsetTimesTheContentScaleUnderTheText)
{
    for (float scale : {1.0f, 2.0f})
    {
        test::ContentScale contentScale(scale);
        Label* label = dejaVu("I", 30.0f);
        label->setTextColor(Color4B(255, 255, 255, 255));
        label->enableShadow(Color4B(255, 0, 0, 255), Size(2.0f, -2.0f));
        const std::vector<uint8_t> pixels = render(label, 10.0f, 20.0f);
        const int shift = static_cast<int>(2.0f * scale);
        // Red shadow pixels whose white text pixel lies `shift` up and to the left.
        auto shadowAt = [&](int d)
        {
            return count(
                pixels, [&](Color4B c, int x, int y)
                { return x >= d && y + d < kHeight && c.r > 200 && c.g < 50 && at(pixels, x - d, y + d).g > 200; });
        };
        EXPECT_GT(shadowAt(shift), 10) << "scale " << scale;
        label->removeFromParent();
    }
    // A shadow of the text's own look shares its texture.
    Label* same = dejaVu("I", 30.0f);
    same->enableShadow(Color4B(255, 255, 255, 255), Size(1.0f, 1.0f));
    same->getContentSize();
    ASSERT_NE(same->getShadowSprite(), nullptr);
    EXPECT_EQ(same->getShadowSprite()->getTexture(), same->getTextSprite()->getTexture());
}

TEST_F(LabelSystemFontTest, FontDefinitionSetsFontBoxColourStrokeAndShadow)
{
    Label* label = Label::create();
    FontDefinition definition;
    definition.fontName = "DejaVu Sans";
    definition.fontSize = 18;
    definition.alignment = TextHAlignment::RIGHT;
    definition.vertAlignment = TextVAlignment::BOTTOM;
    definition.dimensions = Size(50, 30);
    definition.fontFillColor = engine::Color3B(10, 20, 30);
    definition.fontAlpha = 200;
    definition.stroke.strokeEnabled = true;
    definition.stroke.strokeSize = 2.7f;
    definition.stroke.strokeColor = engine::Color3B(0, 0, 255);
    definition.shadow.shadowEnabled = true;
    definition.shadow.shadowOpacity = 0.5f;
    definition.shadow.shadowOffset = Size(1, -1);
    label->setFontDefinition(definition);
    label->setString("ab");

    EXPECT_EQ(label->getSystemFontName(), "DejaVu Sans");
    EXPECT_EQ(label->getSystemFontSize(), 18.0f);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_EQ(label->getDimensions(), Size(50, 30));
    EXPECT_EQ(label->getTextColor(), Color4B(10, 20, 30, 200));
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_TRUE(label->isShadowEnabled());
    // 50 x 30 plus 2 points of stroke on each side. The 2.7 stroke reaches the device as 2.
    EXPECT_EQ(label->getContentSize(), Size(54, 34)); // the box and 2 points of stroke on each side
    const FontDefinition& handed = device.definitions.front();
    EXPECT_EQ(handed.stroke.strokeSize, 2.0f);
    EXPECT_EQ(handed.stroke.strokeColor, engine::Color3B(0, 0, 255));
    EXPECT_EQ(handed.dimensions, Size(50, 30));
    EXPECT_EQ(handed.alignment, TextHAlignment::RIGHT);
    ASSERT_NE(label->getShadowSprite(), nullptr);
    // Opacity 0.5 x 255 = 127.5 is truncated to 127 when passed as alpha for the shadow draw.
    EXPECT_EQ(device.definitions.back().fontAlpha, 127); // 0.5 x 255, truncated
}

TEST_F(LabelSystemFontTest, GlobalZCameraMaskAndBlendReachBothSprites)
{
    Label* label = dejaVu("z");
    label->enableShadow();
    label->getContentSize();
    ASSERT_NE(label->getShadowSprite(), nullptr);
    label->setGlobalZOrder(7.0f);
    label->setCameraMask(4);
    label->setBlendFunc(engine::BlendFunc::ADDITIVE);
    for (engine::Sprite* sprite : {label->getTextSprite(), label->getShadowSprite()})
    {
        EXPECT_EQ(sprite->getGlobalZOrder(), 7.0f);
        EXPECT_EQ(sprite->getCameraMask(), 4);
        EXPECT_EQ(sprite->getBlendFunc(), engine::BlendFunc::ADDITIVE);
    }
    // Sprites made later take them too.
    label->setString("zz");
    label->getContentSize();
    EXPECT_EQ(label->getTextSprite()->getGlobalZOrder(), 7.0f);
    EXPECT_EQ(label->getTextSprite()->getCameraMask(), 4);
    EXPECT_EQ(label->getShadowSprite()->getBlendFunc(), engine::BlendFunc::ADDITIVE);
}

TEST_F(LabelSystemFontTest, TheGameFontIsFoundInItsFontsFolderAndATrueTypeLabelCanSwitch)
{
    std::filesystem::create_directories(dir.file("fonts"));
    // The font is copied under the name passed to setSystemFontName below, in a fonts folder of
    // the test directory.
    std::filesystem::copy_file(test::kDejaVuSans, dir.file("fonts/GameSans-Heavy.ttf"));
    Label* label = Label::createWithTTF("Ab", test::kDejaVuSans, 20.0f);
    ASSERT_NE(label, nullptr);
    label->getContentSize();
    EXPECT_EQ(label->getLabelType(), Label::LabelType::TTF);
    // Switching to a system font name turns the TTF label into a single text sprite.
    label->setSystemFontName("GameSans-Heavy");
    label->setSystemFontSize(20.0f);
    EXPECT_EQ(label->getLetter(0), nullptr);
    const Size size = label->getContentSize();
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    // The TrueType atlas is released, and no FreeType data stays cached.
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_EQ(engine::FontFreeType::getFontDataCacheSize(), 0u);
    ASSERT_NE(label->getTextSprite(), nullptr);
    EXPECT_GT(size.width, 10.0f);
    EXPECT_EQ(device.definitions.back().fontName, "GameSans-Heavy");
    const std::vector<uint8_t> pixels = render(label);
    EXPECT_GT(count(pixels, [](Color4B c, int, int) { return c.a > 200; }), 20);
}

TEST_F(LabelSystemFontTest, UnusableFontSizesDrawNothing)
{
    test::LogCapture log;
    // NaN, far too large, negative and zero each produce an empty label. The device is still
    // called, with a size of at most zero.
    for (float size : {std::nanf(""), 1.0e20f, -5.0f, 0.0f})
    {
        Label* label = dejaVu("ab", size);
        EXPECT_EQ(label->getContentSize(), Size(0, 0)) << size;
        EXPECT_EQ(label->getTextSprite(), nullptr) << size;
        EXPECT_LE(device.definitions.back().fontSize, 0) << size;
    }
    EXPECT_TRUE(log.contains("font size", engine::LogLevel::Warning));
}

TEST_F(LabelSystemFontTest, BadTextShowsNothing)
{
    test::LogCapture log;
    struct Case
    {
        std::string name;
        std::string text;
        std::string logged;
    };
    for (const Case& c : {Case{"100,000 letters", std::string(100000, 'w'), "maximum texture size"},
                          Case{"invalid UTF-8", "ok\xFF", "not valid UTF-8"}})
    {
        // Cleared per case so each warning is checked against the case that logged it.
        log.clear();
        Label* label = dejaVu(c.text, 12.0f);
        EXPECT_EQ(label->getContentSize(), Size(0, 0)) << c.name;
        EXPECT_EQ(label->getTextSprite(), nullptr) << c.name;
        // The empty label is still rendered, and no pixel may have any colour.
        const std::vector<uint8_t> pixels = render(label);
        EXPECT_EQ(count(pixels, [](Color4B px, int, int) { return px.r + px.g + px.b > 0; }), 0) << c.name;
        EXPECT_TRUE(log.contains(c.logged, engine::LogLevel::Warning)) << c.name;
    }
}
