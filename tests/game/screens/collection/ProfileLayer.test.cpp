/*
 * Tests the profile screen pushed over a plain scene: the voice a tap plays and the one-second
 * wait before the next, the close button's return to the scene below, the footer tabs that clear
 * the whole stack, and a build without warnings. Each test pushes the profile through pushProfile,
 * then taps and advances frames. Sounds heard and screens built are read from the fixture's
 * records.
 */
#include "game/screens/collection/ProfileLayer.h"

#include "engine/scene/Scene.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GameSettings.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/collection/CollectionFixture.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

class ProfileLayerTest : public test::CollectionTest
{
protected:
    void SetUp() override
    {
        test::CollectionTest::SetUp();
        // The tutorial step is set to -1 before each test, and the three footer targets are faked
        // so a tab change has a screen to open.
        GameSettings::getInstance()->setTutorialStep(-1);
        fakeScreen("CollectionScene");
        fakeScreen("LabScene");
        fakeScreen("SettingLayer");
    }

    /// A screen below, then the profile pushed over it.
    ProfileLayer* pushProfile()
    {
        // The scene below holds a layer named Gallery, so runningScreen can later report that
        // control came back to it. Three ticks let the pushed profile build before getInstance is
        // read.
        engine::Scene* below = engine::Scene::create();
        engine::Layer* gallery = engine::Layer::create();
        gallery->setName("Gallery");
        below->addChild(gallery);
        show(below);
        director->pushScene(ProfileLayer::createScene());
        ticks(3);
        return ProfileLayer::getInstance();
    }

    // Counts only the recorded sound entries equal to "920 1.0", the entry these tests treat as
    // the voice. Other sounds, such as the cancel sound, are not counted.
    size_t voices() const { return static_cast<size_t>(std::count(sounds.begin(), sounds.end(), "920 1.0")); }
};

} // namespace

TEST_F(ProfileLayerTest, TapsWithinASecondPlayTheVoiceOnce)
{
    ProfileLayer* profile = pushProfile();
    ASSERT_NE(profile, nullptr);
    tap(160.0f, 300.0f);
    // Thirty frames fall inside the wait, so the second tap adds no voice. After 31 more frames
    // (61 in all) the third tap plays again, and that play clears the ready flag once more.
    ticks(30);
    tap(100.0f, 200.0f);
    EXPECT_EQ(voices(), 1u);
    ticks(31);
    tap(100.0f, 200.0f);
    EXPECT_EQ(voices(), 2u);
    EXPECT_FALSE(profile->getVoiceReadyFlg());
}

TEST_F(ProfileLayerTest, WithEffectsOffATapPlaysNothingButStillWaitsASecond)
{
    GameSettings::getInstance()->setSESound(false);
    ProfileLayer* profile = pushProfile();
    ASSERT_NE(profile, nullptr);
    tap(160.0f, 300.0f);
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(profile->getVoiceReadyFlg());
    // With nothing heard, the flag is still false at 55 frames and true by 65, so the wait runs as
    // if the voice had played.
    ticks(55);
    EXPECT_FALSE(profile->getVoiceReadyFlg());
    ticks(10);
    EXPECT_TRUE(profile->getVoiceReadyFlg());
}

TEST_F(ProfileLayerTest, CloseReturnsToTheScreenBelowUnchanged)
{
    ProfileLayer* profile = pushProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(director->getSceneStackSize(), 2u);
    // The close item is tapped twice. Still the stack drops only from 2 to 1, one cancel sound is
    // heard and no screen is built, so the second tap does not pop the gallery too.
    tapOn(profile->getCloseItem());
    tapOn(profile->getCloseItem());
    ticks(3);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    EXPECT_EQ(runningScreen(), "Gallery");
    EXPECT_EQ(sounds, std::vector<std::string>{"Sound_Cancel 0.2"});
    EXPECT_TRUE(screensMade.empty());
}

// A footer tab leaves the whole scene stack, not only the profile above the gallery.
TEST_F(ProfileLayerTest, AFooterChangeLeavesOneSceneOnTheStack)
{
    struct Case
    {
        int tab;
        const char* screen;
    };
    for (const Case& c : {Case{2, "LabScene"}, Case{3, "CollectionScene"}, Case{5, "SettingLayer"}})
    {
        SCOPED_TRACE(c.screen);
        ProfileLayer* profile = pushProfile();
        ASSERT_NE(profile, nullptr);
        ASSERT_EQ(director->getSceneStackSize(), 2u);
        auto* footer = dynamic_cast<MenuComponent*>(profile->getComponent("MenuComponent"));
        ASSERT_NE(footer, nullptr);
        // Tabs are numbered from 1, so tab 2 taps the footer menu's child at index 1. Forty frames
        // let the change finish before the running screen is read.
        tapOn(footer->getMenu()->getChildren().at(static_cast<size_t>(c.tab - 1)));
        ticks(40);
        EXPECT_EQ(runningScreen(), c.screen);
        EXPECT_EQ(director->getSceneStackSize(), 1u);
        EXPECT_EQ(ProfileLayer::getInstance(), nullptr);
    }
}

TEST_F(ProfileLayerTest, BuildsWithoutAWarning)
{
    test::LogCapture log;
    pushProfile();
    ticks(30);
    EXPECT_TRUE(log.problems().empty()) << log.problems().front();
}
