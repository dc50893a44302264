#include "game/screens/story/StoryTitleScene.h"

#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"

#include "game/screens/GSUtilSound.h"
#include "game/screens/StoryFixture.h"

#include <gtest/gtest.h>

namespace
{

class StoryTitleSceneTest : public test::StoryTest
{
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        if (HasFatalFailure())
            return;
        writeStory();
    }
};

TEST_F(StoryTitleSceneTest, RevealHoldWhiteThenTheOpening)
{
    for (bool soundOn : {true, false})
    {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        settings()->setSESound(soundOn);
        settings()->setStoryID(10);
        writeColour("prdct_10.png", 48, 20, engine::Color4B(10, 20, 30, 255));
        GSUtilSound::getInstance()->playBGM("BGMStory01", true, 0.3f);
        show(StoryTitleScene::createScene());
        StoryTitleScene* card = StoryTitleScene::getInstance();
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(card->getChildrenCount(), 2u);
        auto* picture = dynamic_cast<engine::Sprite*>(card->getChildren().at(0));
        auto* white = dynamic_cast<engine::LayerColor*>(card->getChildren().at(1));
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(white, nullptr);
        EXPECT_EQ(picture->getContentSize(), engine::Size(48.0f, 20.0f)) << "the card of the saved chapter";
        EXPECT_EQ(white->getOpacity(), 255);

        tap(160, 300); // takes no input
        run(0.95);
        EXPECT_EQ(countSound("Sound_StoryTitle"), 0);
        run(0.1);
        EXPECT_EQ(countSound("Sound_StoryTitle"), soundOn ? 1 : 0);
        EXPECT_EQ(musicStreams(), 1);
        EXPECT_NEAR(GSUtilSound::getInstance()->getBGMVolume(), 0.0f, 0.01f);
        run(1.0);
        EXPECT_EQ(white->getOpacity(), 0);
        run(2.9);
        EXPECT_EQ(card->getChildrenCount(), 2u) << "held";
        run(0.15);
        ASSERT_EQ(card->getChildrenCount(), 2u) << "the first white goes, a new one comes";
        EXPECT_GT(card->getChildren().at(1)->getOpacity(), 0);
        EXPECT_LT(card->getChildren().at(1)->getOpacity(), 100);
        run(0.8);
        EXPECT_EQ(runningScreen(), "StoryTitleScene");
        run(0.25);
        EXPECT_EQ(runningScreen(), "StoryLayer");
        ASSERT_NE(StoryLayer::getInstance(), nullptr);
        EXPECT_EQ(StoryLayer::getInstance()->getPart(), 0);
        EXPECT_EQ(StoryLayer::getInstance()->getStoryRows()->count(), 1) << "chapter 10's opening";
        EXPECT_EQ(StoryTitleScene::getInstance(), nullptr);
    }
}

} // namespace
