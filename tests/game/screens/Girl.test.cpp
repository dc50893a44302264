/*
 * Tests how Girl places its sprite, changes costume and plays reactions on a fixture scene. Set-up
 * writes two small white PNG costumes and an empty item table to a temporary folder. The pad query
 * is switched per case to check both device scales, and run() advances whole frames at 60 per
 * second.
 */
#include "game/screens/Girl.h"

#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Sprite.h"

#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"

#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace
{

// Every channel of every pixel is 255: an opaque white RGBA image, four bytes per pixel.
void writeGirlPng(const std::string& path, int width, int height)
{
    test::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.rows.assign(static_cast<size_t>(width * height * 4), 255);
    const test::Bytes bytes = test::makePng(spec);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

class GirlTest : public test::UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        setenv("ENGINE_WRITABLE_DIR", dir.file("documents").c_str(), 1);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // The settings read the item table; an empty one will do.
        ASSERT_TRUE(
            files->writeValueMapToFile({{"arr", engine::Value(engine::ValueVector{})}}, dir.file("ItemList.plist")));
        // Purges cached lookups so the plist written just above is the one read.
        files->purgeCachedEntries();
        // c_100 is 40 by 100 and c_200 is 60 by 60, so a costume change shows whether the first
        // size is kept.
        writeGirlPng(dir.file("c_100.png"), 40, 100);
        writeGirlPng(dir.file("c_200.png"), 60, 60);
    }
    void TearDown() override
    {
        GSUtilIOS::setPadQuery(nullptr);
        GameSettings::resetInstance();
        engine::UserDefault::destroyInstance();
        UiFixture::TearDown();
        unsetenv("ENGINE_WRITABLE_DIR");
    }

    // The standard spot is the horizontal centre, 62 points below the top, where the sprite's
    // top-centre anchor hangs.
    engine::Vec2 spot() const { return engine::Vec2(kWidth / 2.0f, kHeight - 62.0f); }

    void run(float seconds)
    {
        // Rounds to the nearest frame: 0.1 s gives 6 frames, 0.4 s gives 24 and 0.7 s gives 42.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i)
            frame();
    }
};

TEST_F(GirlTest, HangsFromTheStandardSpotAtTheDeviceScale)
{
    for (bool pad : {false, true})
    {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        GSUtilIOS::setPadQuery([pad] { return pad; });
        engine::RefPtr<Girl> girl(Girl::create());
        girl->init(scene);
        engine::Sprite* sprite = girl->getSprite();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getParent(), scene);
        EXPECT_EQ(sprite->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
        EXPECT_EQ(sprite->getPosition(), spot());
        // The scale is 0.55 on a tablet and 0.65 on a phone; the content size stays at c_100's 40
        // by 100 either way.
        EXPECT_FLOAT_EQ(sprite->getScale(), pad ? 0.55f : 0.65f);
        EXPECT_EQ(sprite->getContentSize(), engine::Size(40.0f, 100.0f));
        sprite->removeFromParent();
    }
}

TEST_F(GirlTest, CostumeChangeKeepsTheOldSize)
{
    engine::RefPtr<Girl> girl(Girl::create());
    girl->init(scene);
    // c_200 is 60 by 60, yet the sprite keeps the 40-by-100 size and texture rect.
    girl->setChara("c_200");
    EXPECT_EQ(girl->getSprite()->getContentSize(), engine::Size(40.0f, 100.0f));
    EXPECT_EQ(girl->getSprite()->getTextureRect(), engine::Rect(0.0f, 0.0f, 40.0f, 100.0f));
}

TEST_F(GirlTest, ReactionsStartFromTheSpotAndEndThere)
{
    engine::RefPtr<Girl> girl(Girl::create());
    girl->init(scene);
    engine::Sprite* sprite = girl->getSprite();
    ASSERT_NE(sprite, nullptr);

    // Type 1 dips about 20 below the spot within 40 frames, never moves sideways, and ends back on
    // the spot.
    girl->charaAction(1, 0.0f);
    float lowest = spot().y;
    for (int i = 0; i < 40; ++i)
    {
        frame();
        lowest = std::min(lowest, sprite->getPosition().y);
        EXPECT_FLOAT_EQ(sprite->getPosition().x, spot().x);
    }
    EXPECT_NEAR(lowest, spot().y - 20.0f, 0.5f);
    EXPECT_EQ(sprite->getPosition(), spot());

    // A second reaction mid-way restarts from the spot.
    girl->charaAction(2, 0.0f);
    run(0.1f);
    // Type 2 first rises above the spot.
    EXPECT_GT(sprite->getPosition().y, spot().y);
    // A new reaction puts the sprite back on the spot at once, and its 0.5 s delay holds it there
    // through the next 0.4 s.
    girl->charaAction(1, 0.5f);
    EXPECT_EQ(sprite->getPosition(), spot());
    run(0.4f);
    EXPECT_EQ(sprite->getPosition(), spot()) << "the delay holds the reaction back";
    run(0.7f);
    EXPECT_EQ(sprite->getPosition(), spot());

    // Unknown types leave everything as it is.
    girl->charaAction(2, 0.0f);
    run(0.1f);
    const engine::Vec2 mid = sprite->getPosition();
    // Type 3 is unknown: the position is not reset and the running hop is not cancelled.
    girl->charaAction(3, 1.0f);
    EXPECT_EQ(sprite->getPosition(), mid);
    run(0.3f);
    EXPECT_EQ(sprite->getPosition(), spot()) << "the hop ran on to its end";
}
