#include "game/screens/heroine/PresentLayer.h"

#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/TransitionScene.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GSUtil.h"
#include "game/data/GSUtilIOS.h"
#include "game/data/MissionDM.h"
#include "game/data/TutorialDM.h"
#include "game/data/VoiceZukanDM.h"
#include "game/data/ZukanDM.h"
#include "game/screens/LabelRPGFont.h"
#include "game/screens/NodeBox.h"
#include "game/screens/OnProfileWindow.h"
#include "game/screens/ProfileWindows.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/Serifu.h"
#include "game/screens/mission/MissionClearLayer.h"

#include "GiftFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

class PresentLayerTest : public test::GiftTest
{
protected:
    /// Selects creature `id`, gives it and runs frames until every light has arrived (at most 3 s).
    void give(PresentLayer* present, int id)
    {
        present->selectTrevanid(id);
        present->presentTapped(present->getPresentButton());
        for (int i = 0; i < 180 && present->getLightCnt() > 0; ++i)
            frame();
        ASSERT_EQ(present->getLightCnt(), 0);
    }

    bool missionClearRunning() const
    {
        engine::Scene* running = director->getRunningScene();
        if (!running || dynamic_cast<engine::TransitionScene*>(running))
            return false;
        for (engine::Node* child : running->getChildren())
        {
            if (dynamic_cast<MissionClearLayer*>(child))
                return true;
        }
        return false;
    }

    bool inTransition() const { return dynamic_cast<engine::TransitionScene*>(director->getRunningScene()); }

    /// Whether `sprite` shows the sheet frame `name`.
    static bool showsFrame(const engine::Node* node, const std::string& name)
    {
        auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        return sprite && frame && sprite->getSpriteFrame() == frame;
    }

    /// How many children of `item` show the sheet frame `name`.
    static int childrenShowing(const engine::Node* item, const std::string& name)
    {
        int count = 0;
        for (const engine::Node* child : item->getChildren())
            count += showsFrame(child, name) ? 1 : 0;
        return count;
    }

    /// The count label of a list item.
    static engine::Label* countLabel(const engine::Node* item)
    {
        for (engine::Node* child : item->getChildren())
        {
            if (auto* label = dynamic_cast<engine::Label*>(child))
                return label;
        }
        return nullptr;
    }
};

TEST(PresentLayerCountStep, OnePerFrameBelowTwentyElseATwentieth)
{
    struct Case
    {
        int amount;
        int step;
    };
    for (const Case& c : {Case{0, 1}, Case{10, 1}, Case{19, 1}, Case{20, 1}, Case{39, 1}, Case{40, 2}, Case{59, 2},
                          Case{1000, 50}, Case{999999, 49999}})
        EXPECT_EQ(PresentLayer::countStep(c.amount), c.step) << c.amount;
}

TEST_F(PresentLayerTest, ListsHeldCreaturesRarestFirstAndScrollsFromFourRows)
{
    struct Case
    {
        int extraCommons;
        bool scrolls;
    };
    for (const Case& c : {Case{9, false}, Case{10, true}})
    {
        SCOPED_TRACE(c.extraCommons);
        clearCollections();
        hold(0, 3);
        hold(2, 1);
        hold(3, 2);
        hold(1, 0); // caught, all given away: not listed
        for (int i = 0; i < c.extraCommons; ++i)
            hold(4 + i, 1);
        PresentLayer* present = openPresent();
        ASSERT_NE(present, nullptr);
        ASSERT_NE(present->getScrollMenu(), nullptr);
        std::vector<int> tags;
        for (engine::Node* item : present->getScrollMenu()->getChildren())
            tags.push_back(item->getTag());
        std::vector<int> expected{3, 2, 0};
        for (int i = 0; i < c.extraCommons; ++i)
            expected.push_back(4 + i);
        EXPECT_EQ(tags, expected);
        EXPECT_EQ(present->getScrollView()->isTouchEnabled(), c.scrolls);
        EXPECT_FALSE(present->getDescriptionPanel()->isVisible());
        EXPECT_FALSE(present->getPresentButton()->isEnabled());
        present->removeFromParentAndCleanup(true);
    }
}

// Each item shows its creature, and its rarity in its cell, badge and count font.
TEST_F(PresentLayerTest, ItemsShowTheirCreatureAndTheirRaritysCellBadgeAndFont)
{
    hold(7, 2);
    hold(2, 1);
    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    struct Case
    {
        int id;
        int rarity;
        const char* count;
    };
    for (const Case& c : {Case{7, 1, "x2"}, Case{2, 3, "x1"}})
    {
        SCOPED_TRACE(c.id);
        engine::MenuItemSprite* item = present->getItem(c.id);
        ASSERT_NE(item, nullptr);
        const std::string cell = "pr_bg_10" + std::to_string(c.rarity) + ".png";
        EXPECT_TRUE(showsFrame(item->getNormalImage(), cell));
        EXPECT_TRUE(showsFrame(item->getChildByTag(100), cell)) << "the highlight";
        EXPECT_EQ(childrenShowing(item, "txt_zukan_rare_10" + std::to_string(c.rarity) + ".png"), 1);
        EXPECT_EQ(childrenShowing(item, "cb_frame_1" + std::string(c.id < 10 ? "0" : "") + std::to_string(c.id)), 1);
        engine::Label* count = countLabel(item);
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->getString(), c.count);
        EXPECT_EQ(count->getBMFontFilePath(), "FontNum10" + std::to_string(c.rarity - 1) + ".fnt");
    }
}

// The selected creature's name lies on its description panel, not across the panel's lower edge.
TEST_F(PresentLayerTest, TheSelectedNameLiesOnTheDescriptionPanel)
{
    hold(7, 2);
    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    present->selectTrevanid(7);
    ASSERT_FALSE(present->getNameLabel()->getString().empty());
    const engine::Size panel = present->getDescriptionPanel()->getContentSize();
    const engine::Rect name = present->getNameLabel()->getBoundingBox();
    EXPECT_GE(name.getMinY(), 0.0f);
    EXPECT_LE(name.getMaxY(), panel.height);
}

// A player who caught creatures but gave every one away, after the tutorial: the bubble says line 900 and,
// once it is typed, a tap anywhere closes the popup.
TEST_F(PresentLayerTest, AnEmptyListSaysItsLineAndThenATapAnywhereCloses)
{
    hold(0, 0);
    hold(4, 0);
    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    ASSERT_NE(present->getScrollMenu(), nullptr);
    EXPECT_TRUE(present->getScrollMenu()->getChildren().empty());
    EXPECT_TRUE(present->getSerifuBg()->isVisible());
    EXPECT_FALSE(present->getPresentButton()->isEnabled());
    EXPECT_FALSE(present->getDescriptionPanel()->isVisible());

    // Until the line is typed a tap closes nothing.
    tap(160.0f, 300.0f);
    frames(40);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_FALSE(present->getTouchCloseFlg());

    engine::RefPtr<TutorialDM> lines(TutorialDM::create());
    ASSERT_NE(lines, nullptr);
    auto* line = dynamic_cast<engine::__String*>(lines->getSerifuById(900)->objectForKey("word"));
    ASSERT_NE(line, nullptr);
    for (int i = 0; i < 600 && !present->getTouchCloseFlg(); ++i)
        frame();
    ASSERT_TRUE(present->getTouchCloseFlg());
    EXPECT_EQ(present->getSerifu()->getLabel()->getString(), line->getCString());
    EXPECT_TRUE(host->calls.empty());
    sounds.clear();
    tap(160.0f, 300.0f);
    EXPECT_EQ(host->calls, std::vector<std::string>{"closed"});
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].rfind("Sound_Cancel 0.2", 0), 0u);
}

// Scrolling the selected creature out of view takes the selection's highlight, panel and present button away;
// tapping another creature brings them back for it.
TEST_F(PresentLayerTest, ScrollingTheSelectionOutOfViewDisablesThePresentButtonUntilAnotherTap)
{
    // Five rows: at the end of the scroll the first row stands above the window's top.
    for (int id = 0; id < 20; ++id)
        hold(id, 1);
    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    ASSERT_TRUE(present->getScrollView()->isTouchEnabled());
    const int first = present->getScrollMenu()->getChildren().at(0)->getTag();
    const int last = present->getScrollMenu()->getChildren().back()->getTag();
    present->selectTrevanid(first);
    frames(10);
    ASSERT_TRUE(present->getPresentButton()->isEnabled());
    ASSERT_TRUE(present->getDescriptionPanel()->isVisible());

    // The content moves as far as the finger, no further.
    present->getScrollView()->setInertiaScrollEnabled(false);
    // A small scroll keeps the first row in view.
    down(160.0f, 200.0f);
    for (int y = 205; y <= 240; y += 5)
    {
        move(160.0f, static_cast<float>(y));
        frame();
    }
    up(160.0f, 240.0f);
    frames(60);
    EXPECT_TRUE(present->getPresentButton()->isEnabled()) << "still in view";

    // Pushing the first row above the top edge; the last one stays in view.
    down(160.0f, 300.0f);
    for (int y = 310; y <= 450; y += 10)
    {
        move(160.0f, static_cast<float>(y));
        frame();
    }
    up(160.0f, 450.0f);
    frames(60);

    EXPECT_FALSE(present->getPresentButton()->isEnabled());
    EXPECT_EQ(present->getPresentButton()->getOpacity(), 120);
    EXPECT_FALSE(present->getDescriptionPanel()->isVisible());
    EXPECT_FALSE(present->getItem(first)->getChildByTag(100)->isVisible()) << "the highlight went with it";
    EXPECT_EQ(present->getSelectID(), first) << "the selection itself stays";
    EXPECT_TRUE(host->calls.empty());

    present->trevanidTapped(present->getItem(last));
    EXPECT_EQ(present->getSelectID(), last);
    EXPECT_TRUE(present->getPresentButton()->isEnabled());
    EXPECT_EQ(present->getPresentButton()->getOpacity(), 255);
    EXPECT_TRUE(present->getItem(last)->getChildByTag(100)->isVisible());
    frames(10);
    EXPECT_TRUE(present->getDescriptionPanel()->isVisible());
}

// In the heroine tutorial the popup points at the first creature, then at the present button; a gift hides the
// hints and closing ends the popup's part of the tutorial at step 30.
TEST_F(PresentLayerTest, TheTutorialPointsAtTheFirstCreatureThenThePresentButtonAndClosesAtStepThirty)
{
    GameSettings* settings = GameSettings::getInstance();
    settings->setTutorialFlg(false);
    settings->setTutorialStep(1);
    settings->setAnnDispFlg(false);
    hold(0, 1);
    hold(4, 1);
    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    engine::Node* first = present->getScrollMenu()->getChildren().at(0);
    engine::Node* circle = first->getChildByTag(200);
    ASSERT_NE(circle, nullptr);
    EXPECT_FALSE(circle->isVisible());
    EXPECT_EQ(childrenShowing(first, "img_hand01"), 1);
    EXPECT_TRUE(present->getSerifuBg()->isVisible());
    EXPECT_FALSE(present->getCloseButton()->isEnabled());

    // Once the bubble has popped in: the hints show and line 201 types.
    frames(60);
    EXPECT_TRUE(circle->isVisible());
    EXPECT_EQ(settings->getTutorialStep(), 1);
    engine::RefPtr<TutorialDM> lines(TutorialDM::create());
    ASSERT_NE(lines, nullptr);
    auto* line = dynamic_cast<engine::__String*>(lines->getSerifuById(201)->objectForKey("word"));
    ASSERT_NE(line, nullptr);
    for (int i = 0; i < 600 && !present->getSerifu()->isSerifuFinished(); ++i)
        frame();
    EXPECT_EQ(present->getSerifu()->getLabel()->getString(), line->getCString());

    // The creature's tap moves the hints to the present button.
    present->trevanidTapped(first);
    EXPECT_FALSE(circle->isVisible());
    EXPECT_EQ(childrenShowing(first, "img_hand01"), 0);
    EXPECT_EQ(childrenShowing(present->getPresentButton(), "img_hand01"), 1);
    engine::Node* buttonCircle = present->getPresentButton()->getChildByTag(200);
    ASSERT_NE(buttonCircle, nullptr);
    EXPECT_TRUE(showsFrame(buttonCircle, "img_circle04"));
    EXPECT_EQ(present->getSelectID(), first->getTag());
    EXPECT_TRUE(present->getPresentButton()->isEnabled());

    // The gift hides bubble and hints; closing afterwards ends the popup's tutorial.
    present->presentTapped(present->getPresentButton());
    EXPECT_FALSE(present->getSerifuBg()->isVisible());
    EXPECT_FALSE(buttonCircle->isVisible());
    for (int i = 0; i < 180 && present->getLightCnt() > 0; ++i)
        frame();
    EXPECT_TRUE(present->getCloseButton()->isEnabled());
    present->closeTapped();
    EXPECT_EQ(settings->getTutorialStep(), 30);
    EXPECT_EQ(host->calls, std::vector<std::string>{"tutorial closed"});
}

TEST_F(PresentLayerTest, GiftIsStoredAsOneStepCountersFirstThenMoneyAndExperienceThenStock)
{
    hold(0, 3);
    hold(4, 1);
    host->money = 999990;
    GameSettings::getInstance()->setMoney(999990);
    MissionSaveData::getInstance()->setPresentCnt(9999998);
    std::vector<std::string> writes;
    std::vector<std::string> moneyOnDiskAtWrite;
    SaveStep::setBoundaryHook(
        [&](const std::string& record)
        {
            writes.push_back(record);
            moneyOnDiskAtWrite.push_back(savedText(savedRecord("GameData"), "MoneyKey"));
        });
    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    present->selectTrevanid(0);
    EXPECT_EQ(present->getGiftPoints(), 30);
    EXPECT_EQ(present->getGiftMoney(), 150);
    EXPECT_EQ(present->getNextSelectID(), 4);
    present->presentTapped(present->getPresentButton());

    SaveStep::setBoundaryHook(nullptr);
    EXPECT_EQ(writes,
              (std::vector<std::string>{"start", "intent", "MissionSaveData", "GameData", "ZukanData", "done"}));
    EXPECT_EQ(moneyOnDiskAtWrite.at(2), "<none>") << "the counters are written before the money";
    EXPECT_EQ(savedText(savedRecord("MissionSaveData"), "PresentCntkey"), "9999999");
    const engine::ValueMap game = savedRecord("GameData");
    EXPECT_EQ(savedText(game, "MoneyKey"), "999999");
    EXPECT_EQ(savedText(game, "NowExpPointKey"), "30");
    EXPECT_EQ(savedText(savedRecord("ZukanData"), "ZukanID_0"), "0");
    EXPECT_EQ(host->money, 999999);
    EXPECT_FALSE(host->footerEnabled);
    EXPECT_EQ(present->getGiveCnt(), 3);

    // The count-ups only show it: 30 points at 1 a frame, the 9 money left at 1 a frame.
    EXPECT_EQ(present->getGaugeStep(), 1);
    EXPECT_EQ(present->getMoneyStep(), 1);
    frame();
    const int first = present->getGaugeValue();
    EXPECT_LE(first, 1);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(present->getGaugeValue(), first + 10);
    EXPECT_EQ(host->moneyLabel->getString(), "999,999");
    for (int i = 0; i < 25; ++i)
        frame();
    EXPECT_EQ(present->getGaugeValue(), 30);
    EXPECT_EQ(host->loveLabel->getString(), "3%");
    EXPECT_EQ(GameSettings::getInstance()->getLovePoint(), 3);
}

TEST_F(PresentLayerTest, ABigGiftCountsUpInTwentiethsAndStopsAtTheCapacity)
{
    hold(1, 2);
    GameSettings::getInstance()->setNowExpPoint(900);
    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    present->selectTrevanid(1);
    present->presentTapped(present->getPresentButton());
    EXPECT_EQ(present->getGaugeStep(), 100);
    EXPECT_EQ(savedText(savedRecord("GameData"), "NowExpPointKey"), "1000")
        << "stored experience stops at the capacity";
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(host->loveLabel->getString(), "100%");
    EXPECT_EQ(GameSettings::getInstance()->getLovePoint(), 100);
    EXPECT_EQ(GameSettings::getInstance()->getNowExpPoint(), 1000);
}

TEST_F(PresentLayerTest, FullGaugeChangesSceneOnlyAfterTheLastLight)
{
    struct Case
    {
        const char* name;
        int love;
        int experience;
        int creature;
    };
    for (const Case& c : {Case{"love already full", 100, 1000, 0}, Case{"capacity reached", 0, 900, 1}})
    {
        SCOPED_TRACE(c.name);
        writeMission(1, {}, {});
        hold(c.creature, 1);
        GameSettings* settings = GameSettings::getInstance();
        settings->setAnnDispFlg(false);
        settings->setLovePoint(c.love);
        settings->setNowExpPoint(c.experience);
        PresentLayer* present = openPresent();
        ASSERT_NE(present, nullptr);
        present->selectTrevanid(c.creature);
        present->presentTapped(present->getPresentButton());
        EXPECT_EQ(savedText(savedRecord("ZukanData"), "ZukanID_" + std::to_string(c.creature)), "0");
        int count = 0;
        while (present->getLightCnt() > 0 && count < 180)
        {
            frame();
            ++count;
            if (present->getLightCnt() > 0)
            {
                ASSERT_FALSE(inTransition()) << "scene changed with lights in flight, frame " << count;
            }
        }
        EXPECT_EQ(host->loveLabel->getString(), "100%");
        EXPECT_GT(count, 30) << "the lights fly 0.75 s";
        for (int i = 0; i < 60 && !missionClearRunning(); ++i)
            frame();
        EXPECT_TRUE(missionClearRunning());
        restage();
        clearCollections();
    }
}

// A full gauge takes no more: later gifts still pay, count and clear the stock, and love stays at 100.
TEST_F(PresentLayerTest, OnceTheGaugeIsFullGiftsStillPayAndCountButRaiseNothing)
{
    writeMission(99, {}, {});
    GameSettings* settings = GameSettings::getInstance();
    settings->setAnnDispFlg(false);
    settings->setNowExpPoint(900);
    hold(1, 1);
    hold(0, 2);
    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    give(present, 1);
    EXPECT_EQ(settings->getLovePoint(), 100);
    EXPECT_EQ(settings->getNowExpPoint(), 1000) << "the 900 points past the capacity are not kept";
    EXPECT_EQ(host->money, 20);

    give(present, 0);
    frames(30);
    EXPECT_EQ(host->money, 120);
    EXPECT_EQ(host->moneyLabel->getString(), "120");
    const engine::ValueMap game = savedRecord("GameData");
    EXPECT_EQ(savedText(game, "MoneyKey"), "120");
    EXPECT_EQ(savedText(game, "NowExpPointKey"), "1000");
    EXPECT_EQ(settings->getLovePoint(), 100);
    EXPECT_EQ(host->loveLabel->getString(), "100%");
    const engine::ValueMap counters = savedRecord("MissionSaveData");
    EXPECT_EQ(savedText(counters, "PresentCntkey"), "3");
    EXPECT_EQ(MissionSaveData::getInstance()->getRareCnt(1), 2);
    EXPECT_EQ(MissionSaveData::getInstance()->getTrevanidCnt(0), 2);
    EXPECT_EQ(savedText(savedRecord("ZukanData"), "ZukanID_0"), "0");
    EXPECT_FALSE(missionClearRunning());
}

// Experience left waiting for the gauge is stored and counted up on entry, without lights, with the list off;
// when the count-up ends the list and buttons come back, full gauge or not.
TEST_F(PresentLayerTest, WaitingPointsCountUpOnEntryAndThenGiveTheListBack)
{
    struct Case
    {
        int waiting;
        const char* shown;
    };
    for (const Case& c : {Case{50, "15%"}, Case{2000, "100%"}})
    {
        SCOPED_TRACE(c.waiting);
        writeMission(99, {}, {});
        for (int id = 0; id < 13; ++id)
            hold(id, 1);
        GameSettings* settings = GameSettings::getInstance();
        settings->setLovePoint(10);
        settings->setNowExpPoint(100);
        settings->setWaitExpPoint(c.waiting);
        PresentLayer* present = openPresent();
        ASSERT_NE(present, nullptr);
        EXPECT_EQ(present->getLightCnt(), 0);
        EXPECT_FALSE(present->getMenu()->isEnabled());
        EXPECT_FALSE(present->getScrollMenu()->isEnabled());
        EXPECT_FALSE(present->getScrollView()->isTouchEnabled());
        const engine::ValueMap game = savedRecord("GameData");
        EXPECT_EQ(savedText(game, "NowExpPointKey"), std::to_string(std::min(100 + c.waiting, 1000)));
        EXPECT_EQ(savedText(game, "WaitExpPointKey"), "0");

        frames(40);
        EXPECT_EQ(host->loveLabel->getString(), c.shown);
        EXPECT_TRUE(present->getMenu()->isEnabled());
        EXPECT_TRUE(present->getCloseButton()->isEnabled());
        EXPECT_TRUE(present->getScrollMenu()->isEnabled());
        EXPECT_TRUE(present->getScrollView()->isTouchEnabled()) << "four rows scroll";
        EXPECT_FALSE(missionClearRunning());
        present->removeFromParentAndCleanup(true);
        clearCollections();
    }
}

TEST_F(PresentLayerTest, NoCapacityShowsTheGaugeFullAndSaysSo)
{
    test::LogCapture log;
    hold(0, 1);
    GameSettings::getInstance()->setExpPoint(0);
    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    present->selectTrevanid(0);
    present->presentTapped(present->getPresentButton());
    frames(3);
    EXPECT_EQ(host->loveLabel->getString(), "100%");
    EXPECT_EQ(GameSettings::getInstance()->getLovePoint(), 100);
    EXPECT_EQ(GameSettings::getInstance()->getNowExpPoint(), 0);
    EXPECT_TRUE(log.contains("chapter 3 has no experience to fill the gauge", engine::LogLevel::Warning));
}

TEST_F(PresentLayerTest, MissionCheckCountsEveryConditionAndLogsIt)
{
    writeMission(10, {"1", "1", "1", "1"}, {"1", "3"});
    MissionSaveData* counters = MissionSaveData::getInstance();
    counters->setPresentCnt(10);
    for (int rarity = 1; rarity <= 4; ++rarity)
        counters->setRareCnt(rarity, rarity == 2 ? 2 : 1);
    counters->setTrevanidCnt(0, 4);
    counters->setTrevanidCnt(2, 1);
    for (int id = 0; id < 40; ++id)
        hold(id, 0);
    for (int id = 0; id < 36; ++id)
        VoiceZukanDM::getInstance()->getDict()->setObject(engine::__String::create("0"),
                                                          "ZukanID_" + std::to_string(id));
    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->getVoiceCompRate(), 97);
    EXPECT_EQ(present->getZukanCompRate(), 100);

    struct Case
    {
        int love;
        bool done;
        const char* metLine;
    };
    for (const Case& c : {Case{100, true, "Mission 完成数 8 / 8"}, Case{99, false, "Mission 完成数 7 / 8"}})
    {
        GameSettings::getInstance()->setLovePoint(c.love);
        test::LogCapture log;
        EXPECT_EQ(present->checkMission(), c.done);
        std::vector<std::string> lines;
        for (const auto& line : log.lines())
            lines.push_back(line.text);
        const std::vector<std::string> expected{
            "Mission 亲密度 " + std::to_string(c.love) + " / 100",
            "Mission 礼物数 10 / 10",
            "Mission 普通 礼物数: 1 / 1",
            "Mission RARE 礼物数: 2 / 1",
            "Mission SRARE 礼物数: 1 / 1",
            "Mission SSRARE 礼物数: 1 / 1",
            "Mission 对象生物id0=4",
            "Mission 对象生物id2=1",
            "Mission 语音收集:97%",
            "Mission 图鉴收集:100%",
            c.metLine,
        };
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(PresentLayerTest, VoiceDrawFallsBackToType500OnlyForTheFirstTenOfEachHundred)
{
    struct Case
    {
        const char* name;
        int creature;
        int unlocked;
        int expectedNew;
        int expectedType;
    };
    for (const Case& c : {Case{"301 falls back", 2, 5, 6, 500}, Case{"310 does not", 3, 7, -1, 0}})
    {
        SCOPED_TRACE(c.name);
        clearCollections();
        VoiceZukanDM::getInstance()->getDict()->setObject(engine::__String::create("1"),
                                                          "ZukanID_" + std::to_string(c.unlocked));
        hold(c.creature, 1);
        // Draws above 10 of 100: an old voice is not replayed.
        GSUtil::getInstance()->setRandomSource([] { return 0xffffffffu; });
        PresentLayer* present = openPresent();
        ASSERT_NE(present, nullptr);
        give(present, c.creature);
        GSUtil::getInstance()->setRandomSource(nullptr);
        VoiceEventLayer* event = VoiceEventLayer::getInstance();
        if (c.expectedNew < 0)
        {
            EXPECT_EQ(event, nullptr);
            EXPECT_FALSE(present->isVoiceOpen(6));
        }
        else
        {
            EXPECT_EQ(savedText(savedRecord("VoiceZukanItem"), "ZukanID_" + std::to_string(c.expectedNew)), "0")
                << "on disk before the event shows";
            ASSERT_NE(event, nullptr);
            EXPECT_EQ(event->getVoiceTypeNo(), c.expectedType);
            EXPECT_EQ(event->getVoiceZukanId(), c.expectedNew);
            EXPECT_TRUE(event->getNewVoiceFlg());
            EXPECT_EQ(event->getTrevanidName(), "海马");
        }
        frames(40);
        restage();
    }
}

TEST_F(PresentLayerTest, AnOldVoiceReplaysOnTenOfEachHundredUnlessTheMissionIsDone)
{
    struct Case
    {
        uint32_t draw;
        int presentTarget;
        bool replay;
    };
    // randomInt(1, 100) maps the fraction of the 32-bit draw onto 1-100.
    for (const Case& c :
         {Case{0u, 5, true}, Case{0x18000000u, 5, true}, Case{0x20000000u, 5, false}, Case{0u, 1, false}})
    {
        SCOPED_TRACE(c.draw);
        writeMission(c.presentTarget, {}, {});
        clearCollections();
        for (int id : {0, 1})
            VoiceZukanDM::getInstance()->getDict()->setObject(engine::__String::create("1"),
                                                              "ZukanID_" + std::to_string(id));
        GameSettings::getInstance()->setLovePoint(100);
        MissionSaveData::getInstance()->setPresentCnt(0);
        hold(0, 1);
        const uint32_t draw = c.draw;
        GSUtil::getInstance()->setRandomSource([draw] { return draw; });
        PresentLayer* present = openPresent();
        ASSERT_NE(present, nullptr);
        give(present, 0);
        GSUtil::getInstance()->setRandomSource(nullptr);
        EXPECT_EQ(VoiceEventLayer::getInstance() != nullptr, c.replay);
        if (VoiceEventLayer* event = VoiceEventLayer::getInstance())
        {
            EXPECT_FALSE(event->getNewVoiceFlg());
        }
        frames(40);
        if (c.presentTarget == 1)
        {
            EXPECT_TRUE(missionClearRunning());
        }
        restage();
    }
}

TEST_F(PresentLayerTest, AfterAGiftTheNextVisibleItemIsSelectedOrNone)
{
    for (int id : {0, 4, 5})
        hold(id, 1);
    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    GameSettings::getInstance()->setAnnDispFlg(false);
    give(present, 4);
    EXPECT_EQ(present->getSelectID(), 5);
    EXPECT_TRUE(present->getDescriptionPanel()->isVisible());
    EXPECT_TRUE(present->getPresentButton()->isEnabled());
    give(present, 5);
    EXPECT_EQ(present->getNextSelectID(), -1);
    EXPECT_FALSE(present->getDescriptionPanel()->isVisible()) << "creature 0 before it stays unselected";
    EXPECT_FALSE(present->getItem(4)->isVisible());
    EXPECT_TRUE(present->getItem(0)->isVisible());
    EXPECT_EQ(present->getItem(0)->getPosition(), present->getItem(0)->getPosition());
    EXPECT_TRUE(host->calls.empty());
    present->closeTapped();
    EXPECT_EQ(host->calls, std::vector<std::string>{"closed"});
}

} // namespace

// Every property pair reads back what its setter stored; the records and the serifu stay alive while held.
TEST_F(PresentLayerTest, PropertySettersStoreWhatTheGettersRead)
{
    clearCollections();
    hold(0, 1);
    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);

    present->setLightCnt(3);
    present->setSelectID(7);
    present->setPresentID(8);
    present->setNextSelectID(9);
    present->setGiveCnt(4);
    present->setLightTickCnt(5);
    present->setScrollPosY(-12.5f);
    present->setLastRow(6);
    EXPECT_EQ(present->getLightCnt(), 3);
    EXPECT_EQ(present->getSelectID(), 7);
    EXPECT_EQ(present->getPresentID(), 8);
    EXPECT_EQ(present->getNextSelectID(), 9);
    EXPECT_EQ(present->getGiveCnt(), 4);
    EXPECT_EQ(present->getLightTickCnt(), 5);
    EXPECT_EQ(present->getScrollPosY(), -12.5f);
    EXPECT_EQ(present->getLastRow(), 6);

    for (bool flag : {true, false})
    {
        present->setHandFlg(flag);
        present->setStageFlg(flag);
        present->setSelectClearFlg(flag);
        present->setTouchCloseFlg(flag);
        EXPECT_EQ(present->getHandFlg(), flag);
        EXPECT_EQ(present->getStageFlg(), flag);
        EXPECT_EQ(present->getSelectClearFlg(), flag);
        EXPECT_EQ(present->getTouchCloseFlg(), flag);
    }

    // The nodes belong to the tree: the setters only store them.
    engine::Sprite* hand = present->getHand();
    engine::Sprite* bubble = present->getSerifuBg();
    ScrollViewEx* view = present->getScrollView();
    engine::Menu* menu = present->getMenu();
    ScrollMenu* list = present->getScrollMenu();
    present->setHand(nullptr);
    present->setSerifuBg(nullptr);
    present->setScrollView(nullptr);
    present->setMenu(nullptr);
    present->setScrollMenu(nullptr);
    EXPECT_EQ(present->getHand(), nullptr);
    EXPECT_EQ(present->getSerifuBg(), nullptr);
    EXPECT_EQ(present->getScrollView(), nullptr);
    EXPECT_EQ(present->getMenu(), nullptr);
    EXPECT_EQ(present->getScrollMenu(), nullptr);
    present->setHand(hand);
    present->setSerifuBg(bubble);
    present->setScrollView(view);
    present->setMenu(menu);
    present->setScrollMenu(list);
    EXPECT_EQ(present->getHand(), hand);
    EXPECT_EQ(present->getSerifuBg(), bubble);
    EXPECT_EQ(present->getScrollView(), view);
    EXPECT_EQ(present->getMenu(), menu);
    EXPECT_EQ(present->getScrollMenu(), list);

    // The records are retained while held, and let go when replaced.
    engine::RefPtr<ZukanDM> zukan(ZukanDM::create());
    engine::RefPtr<VoiceZukanDM> voices(VoiceZukanDM::create());
    engine::RefPtr<MissionDM> missions(MissionDM::create());
    const unsigned missionsCount = missions->getReferenceCount();
    const unsigned heldByLayer = present->getMissionDM() == missions.get() ? 1 : 0;
    present->setZukanDM(zukan.get());
    present->setVoiceZukanDM(voices.get());
    present->setMissionDM(missions.get());
    EXPECT_EQ(present->getZukanDM(), zukan.get());
    EXPECT_EQ(present->getVoiceZukanDM(), voices.get());
    EXPECT_EQ(present->getMissionDM(), missions.get());
    EXPECT_EQ(missions->getReferenceCount(), missionsCount + 1 - heldByLayer);
    present->setMissionDM(nullptr);
    EXPECT_EQ(present->getMissionDM(), nullptr);
    EXPECT_EQ(missions->getReferenceCount(), missionsCount - heldByLayer);

    // The serifu is owned: setting the one held again keeps it; a new one replaces it.
    Serifu* held = present->getSerifu();
    if (held)
    {
        const unsigned heldCount = held->getReferenceCount();
        present->setSerifu(held);
        EXPECT_EQ(present->getSerifu(), held);
        EXPECT_EQ(held->getReferenceCount(), heldCount);
    }
    Serifu* serifu = nullptr;
    {
        auto made = engine::RefPtr<Serifu>::adopt(new Serifu());
        serifu = made.get();
        present->setSerifu(serifu);
    } // the layer's reference is the only one now
    EXPECT_EQ(present->getSerifu(), serifu);
    EXPECT_EQ(serifu->getReferenceCount(), 1u);
    present->removeFromParentAndCleanup(true);
}

namespace
{

/// The gift popup on the window of each kind of device.
class PresentLayerProfileTest : public test::OnProfileWindow<PresentLayerTest>
{
protected:
    /// Opens the popup over 13 creatures (four rows, so the list scrolls on every window) and taps the first
    /// creature of the third row.
    PresentLayer* openWithThirdRowPicked()
    {
        for (int id = 0; id < 13; ++id)
            hold(id, 3);
        PresentLayer* present = openPresent();
        if (!present)
            return nullptr;
        EXPECT_TRUE(present->getScrollView()->isTouchEnabled());
        // The content moves as far as the finger, no further.
        present->getScrollView()->setInertiaScrollEnabled(false);
        present->trevanidTapped(present->getScrollMenu()->getChildren().at(8));
        frames(10);
        EXPECT_TRUE(present->getPresentButton()->isEnabled());
        return present;
    }

    /// Opens the popup over `held` creatures (ids 0 to held - 1, three copies each), four to a row.
    PresentLayer* openHolding(int held)
    {
        clearCollections();
        for (int id = 0; id < held; ++id)
            hold(id, 3);
        return openPresent();
    }

    /// The top of the name strip on the window.
    static float stripTop(const PresentLayer* present)
    {
        return NodeBox::world(present->getDescriptionPanel()).getMaxY();
    }

    /// How far the list scrolls.
    static float scrollRange(const PresentLayer* present)
    {
        const ScrollViewEx* view = present->getScrollView();
        return view->getInnerContainerSize().height - view->getContentSize().height;
    }

    /// Whether some row of the list shows in its view.
    static bool aRowShows(const PresentLayer* present)
    {
        const engine::Rect view = NodeBox::world(present->getScrollView());
        for (const engine::Node* item : present->getScrollMenu()->getChildren())
        {
            const engine::Rect box = NodeBox::world(item);
            if (item->isVisible() && std::min(box.getMaxY(), view.getMaxY()) - std::max(box.getMinY(), view.getMinY()) >
                                         0.5f * box.size.height)
                return true;
        }
        return false;
    }

    /// A hard flick from the height `y` by `by` points (up when positive) in three frames, right of the cells; then
    /// up to 4 s for the list to come to rest, some row showing on every frame. False when it never rests.
    bool flick(const PresentLayer* present, float y, float by)
    {
        down(312.0f, y);
        for (int step = 1; step <= 3; ++step)
        {
            move(312.0f, y + by * static_cast<float>(step) / 3.0f);
            frame();
        }
        up(312.0f, y + by);
        const ScrollViewEx* view = present->getScrollView();
        for (int i = 0; i < 240; ++i)
        {
            frame();
            EXPECT_TRUE(aRowShows(present)) << "frame " << i << " after the flick";
            if (!view->isInertiaScrolling() && !view->isAutoScrolling() && !view->isBouncingBack())
                return true;
        }
        return false;
    }

    /// Drags the list by `by` points from the height `y` (up when positive), right of the cells, and lets it
    /// settle.
    void drag(float y, float by)
    {
        down(300.0f, y);
        for (int step = 1; step <= 4; ++step)
        {
            move(300.0f, y + by * static_cast<float>(step) / 4.0f);
            frame();
        }
        up(300.0f, y + by);
        frames(60);
    }
};

} // namespace

// Whatever the number of rows, the picked creature's name strip is drawn over no row: no count ("x3") under it.
// A row the list's view cuts can be scrolled up into sight.
TEST_P(PresentLayerProfileTest, TheNameStripCoversNoRowOfTheList)
{
    for (int held = 1; held <= 12; ++held)
    {
        SCOPED_TRACE(held);
        clearCollections();
        for (int id = 0; id < held; ++id)
            hold(id, 3);
        PresentLayer* present = openPresent();
        ASSERT_NE(present, nullptr);
        present->selectTrevanid(present->getScrollMenu()->getChildren().at(0)->getTag());
        frames(20);
        ASSERT_TRUE(present->getDescriptionPanel()->isVisible());
        const engine::Rect strip = NodeBox::world(present->getDescriptionPanel());
        const engine::Rect view = NodeBox::world(present->getScrollView());
        bool cut = false;
        for (engine::Node* item : present->getScrollMenu()->getChildren())
        {
            const engine::Rect box = NodeBox::world(item);
            if (!item->isVisible() || !present->getScrollView()->isVisible())
                continue;
            cut = cut || box.getMinY() < view.getMinY() - 0.01f;
            // The part the view draws.
            const float low = std::max(box.getMinY(), view.getMinY());
            const float high = std::min(box.getMaxY(), view.getMaxY());
            if (high <= low)
                continue;
            EXPECT_GE(low, strip.getMaxY() - 0.01f)
                << "item " << item->getTag() << " " << box.getMinY() << ".." << box.getMaxY() << " under the strip "
                << strip.getMinY() << ".." << strip.getMaxY();
        }
        EXPECT_EQ(present->getScrollView()->isTouchEnabled(), cut);
        present->removeFromParentAndCleanup(true);
        frame();
    }
}

// The tutorial bubble leaves what the hand points at in sight: first the creature and the close button, then the
// give button and the picked creature's name strip.
TEST_P(PresentLayerProfileTest, TheTutorialBubbleLeavesWhatTheHandPointsAtAndThePickedNameInSight)
{
    GameSettings* settings = GameSettings::getInstance();
    settings->setTutorialFlg(false);
    settings->setTutorialStep(1);
    hold(0, 1);
    PresentLayer* present = openPresent();
    ASSERT_NE(present, nullptr);
    frames(60);
    engine::Node* first = present->getScrollMenu()->getChildren().at(0);
    engine::Rect bubble = NodeBox::world(present->getSerifuBg());
    EXPECT_FALSE(bubble.intersectsRect(NodeBox::world(first)));
    EXPECT_FALSE(bubble.intersectsRect(NodeBox::world(present->getCloseButton())));
    EXPECT_FALSE(present->getPresentButton()->isVisible()) << "the give button waits for a pick";

    present->trevanidTapped(first);
    frames(30);
    bubble = NodeBox::world(present->getSerifuBg());
    EXPECT_TRUE(present->getPresentButton()->isVisible());
    EXPECT_FALSE(bubble.intersectsRect(NodeBox::world(present->getPresentButton())));
    EXPECT_FALSE(bubble.intersectsRect(NodeBox::world(present->getDescriptionPanel())));
    EXPECT_FALSE(bubble.intersectsRect(NodeBox::world(present->getCloseButton())));
    if (present->getScrollView()->isVisible())
    {
        EXPECT_FALSE(bubble.intersectsRect(NodeBox::world(first)));
    }
}

// A pick in the third row is kept while the list is dragged a little either way, the pull past its top
// bouncing back: the pick's window place stays between 50 and the window's top.
TEST_P(PresentLayerProfileTest, AThirdRowPickStaysThroughADragAndTheBounce)
{
    PresentLayer* present = openWithThirdRowPicked();
    ASSERT_NE(present, nullptr);
    engine::Node* picked = present->getScrollMenu()->getChildren().at(8);
    const float y = GetParam().height - 40.0f;
    // Pulled down past the list's top, then pushed up.
    for (const float by : {-20.0f, 20.0f})
    {
        SCOPED_TRACE(by);
        drag(y, by);
        EXPECT_EQ(present->getSelectID(), picked->getTag());
        EXPECT_TRUE(picked->getChildByTag(100)->isVisible()) << "the highlight";
        EXPECT_TRUE(present->getDescriptionPanel()->isVisible()) << "the name strip";
        EXPECT_TRUE(present->getPresentButton()->isEnabled()) << "the give button";
        EXPECT_EQ(present->getPresentButton()->getOpacity(), 255);
    }
}

// The gift's light starts at the picked cell's place on the window, wherever the list's view begins and however
// far it was scrolled.
TEST_P(PresentLayerProfileTest, TheLightLeavesFromThePickedCell)
{
    PresentLayer* present = openWithThirdRowPicked();
    ASSERT_NE(present, nullptr);
    engine::Node* picked = present->getScrollMenu()->getChildren().at(8);
    drag(GetParam().height - 40.0f, 20.0f);
    ASSERT_TRUE(present->getPresentButton()->isEnabled());
    const engine::Vec2 cell = picked->getParent()->convertToWorldSpace(picked->getPosition());
    present->presentTapped(present->getPresentButton());
    engine::Node* light = host->getStageNode()->getChildByTag(picked->getTag());
    ASSERT_NE(light, nullptr);
    EXPECT_NEAR(light->getPositionX(), cell.x, 0.01f);
    EXPECT_NEAR(light->getPositionY(), cell.y, 0.01f);
    // Its first step along the path leaves from there.
    frame();
    EXPECT_LT(light->getPosition().distance(cell), 15.0f);
}

// The list scrolls over the rows held and no further: at the end of its scroll the last row, its counts too, rests
// just above the name strip (closer than the gap between two rows), at its start the first row stands 120 points
// under the window's top as it always has, and rows that stand whole above the strip at the start do not scroll:
// three rows on the tall phone, two on the small phone, one on the tablet. The view ends under the host's top row,
// whether the host hands its bands or not.
TEST_P(PresentLayerProfileTest, TheListScrollsOverTheRowsHeldAndNoFurther)
{
    const float height = GetParam().height;
    const int rowsInView = GetParam().tablet ? 1 : GetParam().tall() ? 3 : 2;
    for (int held = 1; held <= PresentLayer::kCreatureIds; ++held)
    {
        // Every list under a head bar as tall as the heroine's; a few under none.
        const bool bands = held > 3;
        SCOPED_TRACE(testing::Message() << held << (bands ? " under a head bar" : ""));
        clearCollections();
        for (int id = 0; id < held; ++id)
            hold(id, 3);
        PresentLayer* present = PresentLayer::create();
        ASSERT_NE(present, nullptr);
        // The view ends halfway up the head bar.
        const float viewTop = bands ? height - 41.0f : height;
        if (bands)
        {
            ScreenBands headBar = ScreenBands::window(height - 72.0f);
            headBar.topRowTop = height - 10.0f;
            present->setHostBands(headBar);
        }
        scene->addChild(present, 60);
        frame();
        ScrollViewEx* view = present->getScrollView();
        EXPECT_NEAR(NodeBox::world(view).getMaxY(), viewTop, 0.01f) << "the view's top";
        const engine::Node* first = present->getScrollMenu()->getChildren().front();
        const engine::Node* last = present->getScrollMenu()->getChildren().back();
        const float strip = stripTop(present);
        const float range = scrollRange(present);
        const int rows = (held + 3) / 4;

        view->jumpToTop();
        EXPECT_NEAR(NodeBox::world(first).getMidY(), height - 120.0f, 0.01f) << "the first row at the start";
        if (rows <= rowsInView)
        {
            EXPECT_FLOAT_EQ(range, 0.0f);
            EXPECT_FALSE(view->isTouchEnabled());
            EXPECT_GE(NodeBox::world(last).getMinY(), strip) << "every row whole above the strip";
            EXPECT_GE(NodeBox::world(countLabel(last)).getMinY(), strip - 0.01f) << "its count too";
            present->removeFromParentAndCleanup(true);
            frame();
            continue;
        }
        EXPECT_GT(range, 0.0f);
        EXPECT_TRUE(view->isTouchEnabled());
        EXPECT_LT(NodeBox::world(last).getMinY(), strip) << "the last row is cut at the start";

        // The inner container's foot on the view's: the end of the scroll.
        view->getInnerContainer()->setPositionY(0.0f);
        const float foot = NodeBox::world(last).getMinY();
        EXPECT_GE(foot, strip - 0.01f) << "the last row above the strip";
        EXPECT_LT(foot - strip, 0.3f * last->getContentSize().height) << "and just above it";
        EXPECT_GE(NodeBox::world(countLabel(last)).getMinY(), strip - 0.01f) << "its count too";
        EXPECT_LE(NodeBox::world(last).getMaxY(), viewTop);
        present->removeFromParentAndCleanup(true);
        frame();
    }
}

// A hard flick sends a four-row list (and a full one) toward its end: it may bounce but some row shows on every
// frame, and one flick or more brings it to rest at its end, the last row above the strip, the pick of a creature
// there kept. Flicks back bring the first row back to its place. A four-row list takes one flick each way.
TEST_P(PresentLayerProfileTest, AHardFlickRestsAtTheListsEndAndOneBackAtItsStart)
{
    const float height = GetParam().height;
    for (const int held : {13, 14, PresentLayer::kCreatureIds})
    {
        SCOPED_TRACE(held);
        PresentLayer* present = openHolding(held);
        ASSERT_NE(present, nullptr);
        const ScrollViewEx* view = present->getScrollView();
        const engine::Node* inner = view->getInnerContainer();
        engine::Node* last = present->getScrollMenu()->getChildren().back();
        const float y = stripTop(present) + 8.0f;
        int flicks = 0;
        while (std::abs(inner->getPositionY()) > 0.01f && flicks < 10)
        {
            ++flicks;
            ASSERT_TRUE(flick(present, y, 180.0f));
        }
        EXPECT_NEAR(inner->getPositionY(), 0.0f, 0.01f) << "at the end";
        if (held <= 16)
        {
            EXPECT_EQ(flicks, 1);
        }
        EXPECT_GE(NodeBox::world(last).getMinY(), stripTop(present) - 0.01f);

        present->trevanidTapped(last);
        frames(10);
        EXPECT_TRUE(present->getPresentButton()->isEnabled()) << "the last row's creature picked at the end";

        flicks = 0;
        while (std::abs(inner->getPositionY() + scrollRange(present)) > 0.01f && flicks < 10)
        {
            ++flicks;
            ASSERT_TRUE(flick(present, height - 8.0f, -180.0f));
        }
        EXPECT_NEAR(inner->getPositionY(), -scrollRange(present), 0.01f) << "at the start";
        if (held <= 16)
        {
            EXPECT_EQ(flicks, 1);
        }
        EXPECT_NEAR(NodeBox::world(present->getScrollMenu()->getChildren().front()).getMidY(), height - 120.0f, 0.01f);
        present->removeFromParentAndCleanup(true);
        frame();
    }
}

// A gift that empties the last row shortens the list; the saved scroll place is kept inside the shorter range. Given
// from the start of a five-row list, the list stands at the start of its four rows; given at its end, at their end.
TEST_P(PresentLayerProfileTest, AGiftThatEmptiesARowShortensTheListAndKeepsItsPlaceInRange)
{
    const float height = GetParam().height;
    for (const bool atEnd : {false, true})
    {
        SCOPED_TRACE(atEnd);
        PresentLayer* present = openHolding(17);
        ASSERT_NE(present, nullptr);
        GameSettings::getInstance()->setAnnDispFlg(false);
        ScrollViewEx* view = present->getScrollView();
        const float before = scrollRange(present);
        view->getInnerContainer()->setPositionY(atEnd ? 0.0f : -before);
        // A creature of the second row, which another follows.
        engine::Node* picked = present->getScrollMenu()->getChildren().at(5);
        const int next = present->getScrollMenu()->getChildren().at(6)->getTag();
        give(present, picked->getTag());
        EXPECT_EQ(present->getSelectID(), next);
        const float after = scrollRange(present);
        EXPECT_NEAR(before - after, 1.3f * picked->getContentSize().height, 0.01f) << "a row shorter";
        const float innerY = view->getInnerContainer()->getPositionY();
        EXPECT_NEAR(innerY, atEnd ? 0.0f : -after, 0.01f);
        const std::vector<engine::Node*> shown = [&]
        {
            std::vector<engine::Node*> nodes;
            for (engine::Node* item : present->getScrollMenu()->getChildren())
                if (item->isVisible())
                    nodes.push_back(item);
            return nodes;
        }();
        ASSERT_EQ(shown.size(), 16u);
        if (atEnd)
        {
            const float foot = NodeBox::world(shown.back()).getMinY();
            EXPECT_GE(foot, stripTop(present) - 0.01f);
            EXPECT_LT(foot - stripTop(present), 0.3f * picked->getContentSize().height);
        }
        else
        {
            EXPECT_NEAR(NodeBox::world(shown.front()).getMidY(), height - 120.0f, 0.01f);
        }
        EXPECT_TRUE(present->getPresentButton()->isEnabled()) << "the next creature ready to give";
        present->removeFromParentAndCleanup(true);
        frame();
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, PresentLayerProfileTest, ::testing::ValuesIn(test::kProfileWindows),
                         test::profileName);
