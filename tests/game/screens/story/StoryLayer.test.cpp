#include "game/screens/story/StoryLayer.h"

#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/ui/Menu.h"

#include "game/data/MissionSaveData.h"
#include "game/screens/Girl.h"
#include "game/screens/InsideBand.h"
#include "game/screens/LabelRPGFont.h"
#include "game/screens/Serifu.h"
#include "game/screens/ShellScreens.h"
#include "game/screens/StoryFixture.h"
#include "game/screens/mission/MissionLayer.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

class StoryLayerTest : public test::StoryTest
{
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        if (HasFatalFailure())
            return;
        writeStory();
        writeHeroineLines();
    }

    StoryLayer* play(int chapter, int part)
    {
        settings()->setStoryID(chapter);
        show(StoryLayer::createScene(part));
        return StoryLayer::getInstance();
    }

    /// Taps until the part is over (at most `limit` taps, a second apart).
    void tapThrough(StoryLayer* story, int limit = 20)
    {
        for (int i = 0; i < limit && StoryLayer::getInstance() == story && story->getStoryRows()->count() > 0; ++i)
        {
            tap(160, 300);
            run(1.0);
        }
    }

    /// The top-most white colour layer the story added (flash or white-out).
    static engine::LayerColor* whiteLayer(StoryLayer* story)
    {
        engine::LayerColor* found = nullptr;
        for (engine::Node* child : story->getChildren())
        {
            auto* layer = dynamic_cast<engine::LayerColor*>(child);
            if (layer && layer->getLocalZOrder() == 100 && layer->getColor() == engine::Color3B(255, 255, 255))
                found = layer;
        }
        return found;
    }

    /// How far the heroine moves from her spot over `seconds`.
    float heroineMoves(StoryLayer* story, double seconds)
    {
        const engine::Vec2 spot(160.0f, 568.0f - 62.0f);
        float most = 0.0f;
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i)
        {
            tick();
            most = std::max(most, story->getHeroineSprite()->getPosition().distance(spot));
        }
        return most;
    }

    static float musicVolume(const std::string& name)
    {
        for (const auto& sound : sounds())
        {
            if (sound.first == name)
                return sound.second;
        }
        return -1.0f;
    }
};

TEST_F(StoryLayerTest, OpeningStartsFromWhiteKeepsTheBaseCostumeAndGoesToTheLab)
{
    StoryLayer* story = play(3, 0);
    ASSERT_NE(story, nullptr);
    EXPECT_TRUE(ShellScreens::get()->isStoryOnStage()) << "the return from the background keeps the banner away";
    // Saved before any tap: a quit in the middle of the opening keeps them.
    const engine::ValueMap saved = savedRecord("GameData");
    EXPECT_EQ(savedText(saved, "CharaNameKey"), "c_300");
    EXPECT_EQ(savedText(saved, "BackNameKey"), "GameBack101");
    EXPECT_EQ(platform.screens.back(), "故事画面");
    EXPECT_FALSE(platform.footer.back());

    engine::LayerColor* cover = nullptr;
    for (engine::Node* child : story->getChildren())
    {
        if (child->getLocalZOrder() == 100)
            cover = dynamic_cast<engine::LayerColor*>(child);
    }
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getOpacity(), 255);
    // The bubble is there from the entry, at (window width / 2, 0.63 x its height + 50), over the heroine.
    engine::Sprite* bubble = story->getBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getParent(), story);
    EXPECT_TRUE(bubble->isVisible()) << "shown at entry, before the first line";
    EXPECT_EQ(bubble->getLocalZOrder(), 10);
    EXPECT_FLOAT_EQ(bubble->getPositionX(), 160.0f);
    EXPECT_FLOAT_EQ(bubble->getPositionY(), 0.63f * bubble->getContentSize().height + 50.0f);
    tap(160, 300);
    run(1.1);
    EXPECT_FALSE(story->getTapEnabled());
    EXPECT_EQ(story->getStoryRows()->count(), 2) << "a tap while the cover fades does nothing";
    EXPECT_EQ(musicStreams(), 1);
    EXPECT_NEAR(musicVolume("BGMStory01"), 0.0f, 0.01f) << "the part's music starts silent after 1 s";
    run(1.0);
    EXPECT_LT(cover->getOpacity(), 10);
    EXPECT_FALSE(story->getTapEnabled()) << "the heroine fades in first";
    EXPECT_TRUE(story->getBubble()->isVisible()) << "the bubble stays while the heroine fades in";
    run(1.05);
    EXPECT_TRUE(story->getTapEnabled());
    EXPECT_TRUE(story->getBubble()->isVisible());
    EXPECT_EQ(story->getHeroineSprite()->getOpacity(), 255);
    EXPECT_NEAR(musicVolume("BGMStory01"), 0.15f, 0.01f);

    // A tap while typing shows the line whole; the next advances at once.
    LabelRPGFont* label = story->getSerifu()->getLabel();
    ASSERT_NE(label, nullptr);
    tap(160, 300);
    EXPECT_TRUE(story->getSerifu()->isSerifuFinished());
    EXPECT_EQ(label->getString(), "夜里的水族馆传来奇怪的光");
    tap(160, 300);
    tick();
    EXPECT_EQ(story->getStoryRows()->count(), 1);
    EXPECT_EQ(countSound("10301"), 1);
    EXPECT_EQ(countSound("Sound_SerifuTap"), 1);
    run(0.3);
    tap(160, 300);
    tick();
    EXPECT_EQ(countSound("10301"), 0) << "the tap stops the voice";
    run(0.6);
    EXPECT_EQ(runningScreen(), "LabScene") << "before the first tutorial: no missions";
    EXPECT_FALSE(ShellScreens::get()->isStoryOnStage());
    EXPECT_EQ(musicStreams(), 1) << "the way to the lab leaves the music playing";
}

TEST_F(StoryLayerTest, OpeningAfterTheTutorialShowsTheMissionsThenTheLab)
{
    writeMissionTables();
    settings()->setTutorialFlg(true);
    StoryLayer* story = play(3, 0);
    run(3.1);
    tapThrough(story);
    engine::Node* holder = story->getChildByTag(900);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getLocalZOrder(), 90);
    EXPECT_TRUE(story->getDimLayer()->isVisible());
    ASSERT_NE(MissionLayer::getInstance(), nullptr);
    run(0.2);
    EXPECT_FLOAT_EQ(MissionLayer::getInstance()->getScale(), 1.0f);
    MissionLayer::getInstance()->backTapped(nullptr);
    EXPECT_EQ(story->getChildByTag(900), nullptr);
    EXPECT_EQ(MissionLayer::getInstance(), nullptr);
    tick();
    EXPECT_EQ(musicStreams(), 0);
    run(0.6);
    EXPECT_EQ(runningScreen(), "LabScene");
}

TEST_F(StoryLayerTest, EndingPlaysVoicesMusicAndFlashThenAdvancesToTheNextCard)
{
    MissionSaveData::getInstance()->setPresentCnt(8);
    MissionSaveData::getInstance()->setRareCnt(2, 3);
    MissionSaveData::getInstance()->setTrevanidCnt(39, 1);
    settings()->setLovePoint(100);
    settings()->setExpPoint(70);
    settings()->setNowExpPoint(70);
    VoiceZukanDM::getInstance()->getDict()->setObject(engine::__String::create("1"), "ZukanID_5");

    StoryLayer* story = play(3, 1);
    EXPECT_EQ(countSound("10350"), 0);
    run(1.05);
    EXPECT_TRUE(story->getTapEnabled()) << "an ending starts without the white cover";
    EXPECT_EQ(countSound("10350"), 1);
    EXPECT_FLOAT_EQ(musicVolume("10350"), 1.0f);
    EXPECT_GT(heroineMoves(story, 0.5), 5.0f) << "the hop of row 1";

    // "changebgm": the old track ends, the new one fades in.
    tap(160, 300);
    tap(160, 300);
    tick();
    EXPECT_EQ(countSound("10350"), 0);
    EXPECT_EQ(musicStreams(), 1);
    EXPECT_NEAR(musicVolume("BGMStory02"), 0.0f, 0.01f);
    run(2.05);
    EXPECT_NEAR(musicVolume("BGMStory02"), 0.15f, 0.01f);

    // The flash: white at 2 s, swap at 4 s, clear at 6 s, taps again at 7 s.
    tap(160, 300);
    tap(160, 300);
    tick();
    EXPECT_FALSE(story->getTapEnabled());
    EXPECT_TRUE(story->getHeroineFadePending());
    EXPECT_EQ(countSound("Sound_Warp"), 1);
    ASSERT_NE(story->getWarpParticle(), nullptr);
    EXPECT_TRUE(story->getWarpParticle()->isActive());
    const auto& colours = story->getSerifu()->getLabel()->getKeywordColours();
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.begin()->second, engine::Color3B(248, 82, 145));
    engine::LayerColor* flash = whiteLayer(story);
    ASSERT_NE(flash, nullptr);
    run(2.05);
    EXPECT_EQ(flash->getOpacity(), 255);
    EXPECT_NEAR(musicVolume("BGMStory02"), 0.0f, 0.01f) << "the music falls silent with the flash";
    run(2.05);
    EXPECT_EQ(story->getHeroineSprite()->getOpacity(), 0);
    tap(160, 300);
    EXPECT_EQ(story->getStoryRows()->count(), 2) << "taps during the flash do nothing";
    run(2.0);
    EXPECT_EQ(flash->getOpacity(), 0);
    EXPECT_FALSE(story->getTapEnabled());
    run(1.0);
    EXPECT_TRUE(story->getTapEnabled());
    EXPECT_FALSE(story->getWarpParticle()->isActive());
    tap(160, 300);
    EXPECT_FALSE(story->getHeroineFadePending());
    EXPECT_EQ(story->getStoryRows()->count(), 1) << "the first tap after the flash fades her in and advances";

    run(1.0);
    tap(160, 300);
    // The chapter advanced, each record read back from its file.
    const engine::ValueMap game = savedRecord("GameData");
    EXPECT_EQ(savedText(game, "StoryIDKey"), "4");
    for (const char* key : {"LovePointKey", "ExpPointKey", "NowExpPointKey", "WaitExpPointKey"})
        EXPECT_EQ(savedText(game, key), "0") << key;
    const engine::ValueMap counters = savedRecord("MissionSaveData");
    EXPECT_EQ(savedText(counters, "PresentCntkey"), "0");
    EXPECT_EQ(savedText(counters, "RareCntkey_2"), "0");
    EXPECT_EQ(savedText(counters, "TrevanidCntkey_39"), "0");
    const engine::ValueMap voices = savedRecord("VoiceZukanItem");
    EXPECT_EQ(savedText(voices, "ZukanID_5"), "1") << "a voice already heard stays heard";
    EXPECT_EQ(savedText(voices, "ZukanID_7"), "0");
    EXPECT_EQ(savedText(voices, "ZukanID_6"), "<none>");
    EXPECT_EQ(savedText(voices, "ZukanID_-1"), "<none>");

    // White-out, then the next chapter's card directly.
    run(1.0);
    EXPECT_EQ(runningScreen(), "StoryLayer");
    run(1.05);
    EXPECT_EQ(runningScreen(), "StoryTitleScene");
    EXPECT_LE(musicStreams(), 1);
}

TEST_F(StoryLayerTest, ChapterNineEndsOnTheFirstCardThatWaitsForItsTap)
{
    StoryLayer* story = play(9, 1);
    run(1.05);
    tap(160, 300);
    tap(160, 300);
    EXPECT_EQ(settings()->getCurrentStoryID(), 10);
    EXPECT_TRUE(savedRecord("GameData")["EndingFirstFlgKey"].asBool());
    EXPECT_FALSE(settings()->getStoryCompFlg());
    run(10.0); // heroine out 1 s, pause 1 s, white 2 s, held 2 s, the card fades in 2 s
    tap(160, 300);
    run(0.5);
    EXPECT_EQ(runningScreen(), "StoryLayer") << "a tap before the card is fully shown does nothing";
    EXPECT_FALSE(story->getEndingTapEnabled());
    run(0.55);
    EXPECT_TRUE(story->getEndingTapEnabled());
    tap(160, 300);
    tap(160, 300);
    run(0.6);
    EXPECT_EQ(runningScreen(), "TitleScene");
    EXPECT_EQ(musicStreams(), 0);
}

TEST_F(StoryLayerTest, ChapterTenWithTheSavedChapterTenEndsOnTheSecondCard)
{
    StoryLayer* story = play(10, 1);
    run(1.05);
    tap(160, 300);
    tap(160, 300);
    EXPECT_TRUE(settings()->getStoryCompFlg());
    EXPECT_EQ(settings()->getCurrentStoryID(), 10);
    ASSERT_EQ(platform.events.size(), 1u);
    EXPECT_EQ(platform.events[0], "故事画面/完成所有故事/");
    EXPECT_FALSE(settings()->getEndingFirstFlg()) << "the second ending leaves the first-ending flag";
    run(2.0 + 2.0 + 2.0 + 3.05);
    EXPECT_TRUE(story->getEndingTapEnabled());
    engine::Sprite* card = nullptr;
    for (engine::Node* child : story->getChildren())
    {
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child); sprite && child->getLocalZOrder() == 100)
            card = sprite;
    }
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getOpacity(), 255);
}

TEST_F(StoryLayerTest, ReplayMenusFollowChapterPartAndSavedChapter)
{
    struct Case
    {
        int replay;
        int part;
        int saved;
        bool next;
    };
    for (const Case& c : {Case{4, 0, 4, false}, Case{4, 0, 5, true}, Case{4, 1, 4, true}, Case{9, 1, 10, true},
                          Case{10, 1, 10, false}, Case{10, 0, 10, false}})
    {
        SCOPED_TRACE(std::to_string(c.replay) + "/" + std::to_string(c.part) + "/" + std::to_string(c.saved));
        settings()->setReplayStoryID(c.replay);
        StoryLayer* story = play(c.saved, c.part);
        EXPECT_EQ(settings()->getCharaName(), "c_100") << "a replay saves no costume";
        run(3.1);
        tapThrough(story);
        engine::Menu* menu = nullptr;
        for (engine::Node* child : story->getChildren())
        {
            if (auto* found = dynamic_cast<engine::Menu*>(child); found && child->getLocalZOrder() == 20)
                menu = found;
        }
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getChildrenCount(), c.next ? 3u : 2u);
        // The bubble's last line stays readable under the menu, which stays on the screen.
        const test::Band aboveBubble{story->getBubble()->getBoundingBox().getMaxY() + 0.5f, viewSize().height};
        for (engine::Node* item : menu->getChildren())
            EXPECT_TRUE(test::insideBand(item, aboveBubble));
        EXPECT_TRUE(story->getDimLayer()->isVisible());
        EXPECT_EQ(settings()->getCurrentStoryID(), c.saved) << "a replay changes no progress";
    }
}

TEST_F(StoryLayerTest, ReplayNextPlaysTheEndingAndClearsItsNewMark)
{
    settings()->setReplayStoryID(9);
    StoryLayer* story = play(10, 0);
    run(3.1);
    tapThrough(story);
    EXPECT_TRUE(settings()->getCollectionZukanNewMark(901));
    story->replayNextTapped(nullptr);
    story->replayNextTapped(nullptr);
    EXPECT_FALSE(settings()->getCollectionZukanNewMark(901));
    run(0.6);
    StoryLayer* ending = StoryLayer::getInstance();
    ASSERT_NE(ending, nullptr);
    EXPECT_NE(ending, story);
    EXPECT_EQ(ending->getPart(), 1);
    EXPECT_EQ(runningScreen(), "StoryLayer");

    // After the ending of 9 the next part is chapter 10's opening.
    run(1.05);
    tapThrough(ending);
    ending->replayNextTapped(nullptr);
    EXPECT_EQ(settings()->getReplayStoryID(), 10);
    EXPECT_FALSE(settings()->getCollectionZukanNewMark(1000));
    run(0.6);
    ASSERT_NE(StoryLayer::getInstance(), nullptr);
    EXPECT_EQ(StoryLayer::getInstance()->getPart(), 0);

    // Back: the replay chapter is forgotten.
    StoryLayer::getInstance()->replayBackTapped(nullptr);
    EXPECT_EQ(settings()->getReplayStoryID(), -1);
    EXPECT_TRUE(platform.footer.back());
    run(0.6);
    EXPECT_EQ(runningScreen(), "CollectionStoryLayer");
}

TEST_F(StoryLayerTest, HiddenHeroineUserRowsAndSilentRows)
{
    using test::textRow;
    writeTable("StoryInfo", "info",
               {textRow({{"story", "7"},
                         {"oped", "0"},
                         {"user", "2"},
                         {"word", "信"},
                         {"chara", "c_300"},
                         {"storyBG", "StoryBG01"},
                         {"bgm", "BGMStory01"},
                         {"baseChara", "c_300"},
                         {"baseBG", "GameBack100"},
                         {"charaAction", "-1"},
                         {"flash", "c_200"}}),
                textRow({{"story", "7"}, {"oped", "0"}, {"user", "1"}, {"word", "a"}, {"charaAction", "2"}}),
                textRow({{"story", "7"}, {"oped", "0"}, {"user", "0"}, {"word", "b"}, {"voice", "0"}})});
    StoryLayer* story = play(7, 0);
    EXPECT_FALSE(story->getShowChara());
    EXPECT_FALSE(settings()->getAnnDispFlg());
    run(2.05);
    EXPECT_FALSE(story->getHeroineSprite()->isVisible());
    EXPECT_FALSE(story->getTapEnabled()) << "a flash on the first row keeps taps off";
    tap(160, 300);
    EXPECT_EQ(story->getStoryRows()->count(), 3);
    run(7.05);
    EXPECT_TRUE(story->getTapEnabled());
    tap(160, 300);
    tap(160, 300);
    EXPECT_FALSE(story->getHeroineSprite()->isVisible()) << "hidden for the whole part, flash included";
    EXPECT_EQ(heroineMoves(story, 0.5), 0.0f) << "user 1 has no reaction";
    tap(160, 300);
    tap(160, 300);
    EXPECT_EQ(story->getVoiceAudioID(), -1) << "voice 0 is silent";
}

TEST_F(StoryLayerTest, AnEmptyPartIsLoggedAndEndsAtOnce)
{
    test::LogCapture log;
    StoryLayer* story = play(6, 0);
    EXPECT_TRUE(log.contains("StoryLayer: chapter 6 part 0: no rows", engine::LogLevel::Warning));
    ASSERT_NE(story, nullptr);
    run(3.7);
    EXPECT_EQ(runningScreen(), "LabScene");
}

TEST_F(StoryLayerTest, StoryBackButtonLeadsToTheTitleOnce)
{
    settings()->setTutorialFlg(true);
    settings()->setStoryBackFlg(true);
    StoryLayer* story = play(3, 0);
    engine::Menu* menu = nullptr;
    for (engine::Node* child : story->getChildren())
    {
        if (auto* found = dynamic_cast<engine::Menu*>(child))
            menu = found;
    }
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getChildrenCount(), 1u);
    const engine::Vec2 button = menu->getChildren().at(0)->getPosition();
    EXPECT_EQ(button, engine::Vec2(320.0f - 60.0f, 568.0f - 20.0f));
    story->backTapped(nullptr);
    EXPECT_FALSE(settings()->getStoryBackFlg());
    story->backTapped(nullptr);
    tick();
    EXPECT_EQ(countSound("Sound_Cancel"), 2);
    run(0.6);
    EXPECT_EQ(runningScreen(), "TitleScene");
}

TEST_F(StoryLayerTest, WithTheStoryBackFlagAnOpeningEndsAtTheTitle)
{
    settings()->setTutorialFlg(true);
    settings()->setStoryBackFlg(true);
    StoryLayer* story = play(4, 0);
    run(3.1);
    tapThrough(story); // the layer is gone once the title is up
    EXPECT_EQ(MissionLayer::getInstance(), nullptr) << "no missions popup";
    EXPECT_EQ(musicStreams(), 0);
    EXPECT_EQ(runningScreen(), "TitleScene");
}

TEST_F(StoryLayerTest, EntryEffectsRunOnce)
{
    StoryLayer* story = play(3, 1);
    engine::Sprite* bubble = story->getBubble();
    story->onEnterTransitionDidFinish();
    EXPECT_EQ(story->getBubble(), bubble);
    run(1.05);
    EXPECT_EQ(countSound("10350"), 1) << "the first row shows once";
}

} // namespace
