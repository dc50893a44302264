/*
 * Opens the mission clear scene through the story fixture and follows its timed sequence: fanfare
 * and voice sounds, the heroine's hop, and an OK button. The button appears after three seconds,
 * or at once on a touch, and leads into the chapter's story. Setup writes the story tables and
 * sets story 3; teardown clears any pad query a test installed.
 */
#include "game/screens/mission/MissionClearLayer.h"

#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GSUtilIOS.h"
#include "game/screens/StoryFixture.h"

#include <gtest/gtest.h>

namespace
{

class MissionClearLayerTest : public test::StoryTest
{
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        if (HasFatalFailure())
            return;
        writeStory();
        settings()->setStoryID(3);
    }
    void TearDown() override
    {
        GSUtilIOS::setPadQuery(nullptr);
        StoryTest::TearDown();
    }

    MissionClearLayer* open()
    {
        // Returns the first MissionClearLayer directly under the running scene, or null if there
        // is none.
        show(MissionClearLayer::createScene());
        for (engine::Node* child : director->getRunningScene()->getChildren())
        {
            if (auto* layer = dynamic_cast<MissionClearLayer*>(child))
                return layer;
        }
        return nullptr;
    }

    // Volume of the first recorded sound with that name, or -1 when it never played.
    float soundVolume(const std::string& name)
    {
        for (const auto& sound : sounds())
        {
            if (sound.first == name)
                return sound.second;
        }
        return -1.0f;
    }
};

TEST_F(MissionClearLayerTest, FanfareVoiceAndHopThenOkAfterThreeSeconds)
{
    MissionClearLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    tick();
    EXPECT_FLOAT_EQ(soundVolume("Sound_MissionClear"), 0.7f);
    EXPECT_FLOAT_EQ(soundVolume("927"), 0.7f);
    // The last footer ad visibility set by the first tick is hidden.
    EXPECT_FALSE(platform.footer.back());
    ASSERT_NE(layer->getOkItem(), nullptr);
    EXPECT_FALSE(layer->getOkItem()->isVisible());
    EXPECT_FLOAT_EQ(layer->getGirl()->getSprite()->getScale(), 0.8f);
    EXPECT_FLOAT_EQ(layer->getGirlLayer()->getPositionY(), 0.0f);
    // The hop is measured as the greatest rise above this resting height over 30 ticks.
    const float spotY = 568.0f - 62.0f;
    float lift = 0.0f;
    for (int i = 0; i < 30; ++i)
    {
        tick();
        lift = std::max(lift, layer->getGirl()->getSprite()->getPositionY() - spotY);
    }
    EXPECT_GT(lift, 5.0f) << "one hop";
    // With the ticks already run this stops just short of the three-second reveal; 0.1 s more
    // passes it.
    run(2.4);
    EXPECT_FALSE(layer->getOkItem()->isVisible());
    run(0.1);
    EXPECT_TRUE(layer->getOkItem()->isVisible());
    EXPECT_TRUE(layer->getWaitingFlg());
    run(0.2);
    // The OK item settles at scale 1 within 0.2 s of appearing.
    EXPECT_FLOAT_EQ(layer->getOkItem()->getScale(), 1.0f);

    // OK: one fade into the chapter's ending, however often it is tapped.
    layer->getOkItem()->activate();
    // A second activate before any frame must neither replay the tap sound nor start a second
    // transition.
    layer->getOkItem()->activate();
    tick();
    EXPECT_EQ(countSound("Sound_Tap"), 1);
    EXPECT_EQ(runningScreen(), "transition");
    run(0.6);
    EXPECT_EQ(runningScreen(), "StoryLayer");
    ASSERT_NE(StoryLayer::getInstance(), nullptr);
    EXPECT_EQ(StoryLayer::getInstance()->getPart(), 1);
}

TEST_F(MissionClearLayerTest, ATouchShowsOkAtOnceAndTheDelayedRevealLeavesIt)
{
    MissionClearLayer* layer = open();
    run(1.0);
    tap(10, 500);
    EXPECT_FALSE(layer->getWaitingFlg());
    EXPECT_TRUE(layer->getOkItem()->isVisible());
    // A touch shows OK at scale 0.8, which grows to 1 over 0.2 s.
    EXPECT_FLOAT_EQ(layer->getOkItem()->getScale(), 0.8f);
    run(0.2);
    EXPECT_FLOAT_EQ(layer->getOkItem()->getScale(), 1.0f);
    tap(10, 500);
    tick();
    EXPECT_FLOAT_EQ(layer->getOkItem()->getScale(), 1.0f) << "a second touch does not pop it again";
    run(2.0);
    EXPECT_FLOAT_EQ(layer->getOkItem()->getScale(), 1.0f) << "the reveal at 3 s does nothing more";
}

TEST_F(MissionClearLayerTest, SilentWithoutSoundEffectsAndHigherOnATablet)
{
    settings()->setSESound(false);
    // The pad query reports a tablet, which scales the heroine to 0.7 and raises her layer by 50.
    GSUtilIOS::setPadQuery([] { return true; });
    MissionClearLayer* layer = open();
    tick();
    EXPECT_EQ(countSound("Sound_MissionClear"), 0);
    EXPECT_EQ(countSound("927"), 0);
    EXPECT_FLOAT_EQ(layer->getGirl()->getSprite()->getScale(), 0.7f);
    EXPECT_FLOAT_EQ(layer->getGirlLayer()->getPositionY(), 50.0f);
    const float spotY = layer->getGirl()->getSprite()->getPositionY();
    float lift = 0.0f;
    for (int i = 0; i < 30; ++i)
    {
        tick();
        lift = std::max(lift, layer->getGirl()->getSprite()->getPositionY() - spotY);
    }
    EXPECT_GT(lift, 5.0f) << "she still hops";
}

} // namespace
