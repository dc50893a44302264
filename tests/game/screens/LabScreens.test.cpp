// The lab hub, its level-up screen and the announcement, on the generated
// resources in a 320 x 568 view.
#include "engine/audio/AudioEngine.h"
#include "engine/core/PoolManager.h"
#include "engine/core/StringUtils.h"
#include "engine/core/UserDefault.h"
#include "engine/core/__String.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionScene.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/ScrollView.h"

#include "game/data/AquariumDM.h"
#include "game/data/AquariumInfoDM.h"
#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/data/TrevanidStateRecord.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/GeneratedArtFixture.h"
#include "game/screens/InsideBand.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/MessageLayer.h"
#include "game/screens/NodeBox.h"
#include "game/screens/OnProfileWindow.h"
#include "game/screens/PlayedSounds.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/Serifu.h"
#include "game/screens/aquarium/AquariumLevelupLayer.h"
#include "game/screens/aquarium/LevelupLayer.h"
#include "game/screens/lab/LabScene.h"

#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

using engine::Value;
using engine::ValueMap;
using engine::Vec2;

// The fixture clock's starting time. Saved times in these tests are written relative to it, such
// as an houchi_time equal to it, or one 500 s or a day before it.
constexpr int64_t kLabNow = 2208988800; // 2040

// Path of the settings save file: the writable path, the bundle identifier, then ".GameData.svd".
std::string gameDataPath()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    return files->getWritablePath() + engine::FileUtils::getBundleIdentifier() + ".GameData.svd";
}

/// The record GameSettings writes, as it is on disk now.
ValueMap labSavedGameData()
{
    // Read straight from disk, so tests can tell a value that is saved from one that is only in
    // memory.
    return engine::FileUtils::getInstance()->getValueMapFromFile(gameDataPath());
}

class LabScreensTest : public test::GeneratedArtFixture
{
protected:
    // All layouts and pixel reads in this fixture assume a 320 x 568 view.
    engine::Size viewSize() const override { return engine::Size(320, 568); }

    void SetUp() override
    {
        GeneratedArtFixture::SetUp();
        // Returns early when the base setup has already failed, instead of loading sheets into a
        // half-built fixture.
        if (HasFatalFailure())
            return;
        for (const char* sheet : {"UI.plist", "Tutorial_TurorialSheet.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        // The clock reads m_now on every call, so a test moves time forward by assigning m_now.
        TrevanidStateRecord::setClock([this] { return m_now; });
        // With the tutorial flag set, the lab opens without its tutorial; sound and music are off
        // unless a test turns them on.
        settings()->setTutorialFlg(true);
        settings()->setSESound(false);
        settings()->setBGMSound(false);
    }

    void TearDown() override
    {
        GeneratedArtFixture::TearDown();
        TrevanidStateRecord::setClock(nullptr);
        // Clears any tablet answer a test set, so it cannot reach the next test.
        GSUtilIOS::setPadQuery(nullptr);
    }

    static GameSettings* settings() { return GameSettings::getInstance(); }

    static void openAquariums(std::initializer_list<int> numbers)
    {
        // Each listed aquarium gets the value "1" under "AquariumID_n" and the record is saved.
        // Card 0 shows as open without an entry.
        AquariumDM* record = AquariumDM::create();
        for (int i : numbers)
            record->getAquariumData()->setObject(engine::__String::create("1"),
                                                 engine::StringUtils::format("AquariumID_%d", i));
        // An ASSERT here returns only from this helper; the calling test goes on.
        ASSERT_TRUE(record->save());
    }

    /// Runs the lab and steps until its transition is over.
    LabScene* enterLab()
    {
        director->replaceScene(LabScene::createScene());
        // Three frames let the transition end, so the lab's instance and children exist.
        frames(3);
        LabScene* lab = LabScene::getInstance();
        // EXPECT, because a value must be returned; callers ASSERT on the result themselves.
        EXPECT_NE(lab, nullptr);
        return lab;
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    void keyBack()
    {
        engine::EventKeyboard released(engine::EventKeyboard::KeyCode::KEY_BACK, false);
        director->getEventDispatcher()->dispatchEvent(&released);
    }

    /// The centre of card `i`'s hit box.
    static Vec2 cardCentre(LabScene* lab, int i)
    {
        // Adds the card layer's vertical lift to the card's position; the layer's scale and x
        // offset are not applied.
        engine::Node* card = lab->getAquariumLayer()->getChildByTag(i);
        return Vec2(card->getPositionX(), card->getPositionY() + lab->getAquariumLayer()->getPositionY());
    }

    std::string runningLayerName() const
    {
        engine::Scene* running = director->getRunningScene();
        // A running transition counts as no layer, so the name is empty until the new scene has
        // fully taken over.
        if (!running || dynamic_cast<engine::TransitionScene*>(running))
            return "";
        // The first Layer child names the screen, such as "AquariumScene" or "ShopScene".
        for (engine::Node* child : running->getChildren())
        {
            if (dynamic_cast<engine::Layer*>(child))
                return child->getName();
        }
        return "";
    }

    /// Taps the middle of item `index` of `menu`.
    void tapItem(engine::Menu* menu, size_t index)
    {
        ASSERT_LT(index, menu->getChildren().size());
        engine::Node* item = menu->getChildren().at(index);
        const engine::Size size = item->getContentSize();
        // The item's centre in world space is where the tap lands.
        const Vec2 at = item->convertToWorldSpace(Vec2(0.5f * size.width, 0.5f * size.height));
        tap(at.x, at.y);
    }

    /// Taps button `index` of a message popup (0 yes or OK, 1 stop).
    void tapButton(MessageLayer* message, size_t index) { tapItem(message->getButtons(), index); }

    static engine::Menu* footerMenu(LabScene* lab)
    {
        auto* component = dynamic_cast<MenuComponent*>(lab->getComponent("MenuComponent"));
        // Null when the lab has no footer component, so callers can ASSERT on it.
        return component ? component->getMenu() : nullptr;
    }

    int64_t m_now = kLabNow;
};

// One screen kind: the tall and tablet settings, card 0's expected position, and the card layer's
// scale and vertical lift.
struct ScreenKind
{
    const char* name;
    bool tall;
    bool pad;
    Vec2 card0;
    float scale;
    float lift;
};

} // namespace

TEST_F(LabScreensTest, CardsSitWhereTheScreenKindPutsThemAndOpenTheirAquarium)
{
    // Only the tablet shrinks the card layer, to 0.9, and moves it down by 30.
    const ScreenKind kinds[] = {
        // On the short phone the place (250, 198) puts the card flush with the window's right side: it comes in
        // by the 4-point margin.
        {"phone", false, false, Vec2(246, 198), 1.0f, 0.0f},
        {"tall", true, false, Vec2(240, 190), 1.0f, 0.0f},
        {"tablet", false, true, Vec2(250, 198), 0.9f, -30.0f},
    };
    for (const ScreenKind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        settings()->setTallScreenFlg(kind.tall);
        // pad is captured by value, so the query keeps answering for this kind after the loop
        // moves on.
        GSUtilIOS::setPadQuery([pad = kind.pad] { return pad; });
        LabScene* lab = enterLab();
        ASSERT_NE(lab, nullptr);
        EXPECT_EQ(lab->getAquariumLayer()->getChildrenCount(), 4);
        EXPECT_EQ(lab->getAquariumLayer()->getChildByTag(0)->getPosition(), kind.card0);
        EXPECT_FLOAT_EQ(lab->getAquariumLayer()->getScale(), kind.scale);
        EXPECT_FLOAT_EQ(lab->getAquariumLayer()->getPositionY(), kind.lift);
        EXPECT_TRUE(lab->getTouchEnableFlg());

        // A tap beside the hit box of a tablet's smaller card does nothing.
        engine::Node* card = lab->getAquariumLayer()->getChildByTag(0);
        const Vec2 centre = cardCentre(lab, 0);
        const float halfWidth = 0.5f * card->getContentSize().width;
        // Worked: at scale 0.9 the hit box reaches 0.9 × the half width from the centre, so a tap
        // at 0.95 × lands just outside it and must leave touch enabled.
        if (kind.pad)
        {
            tap(centre.x + halfWidth * 0.95f, centre.y);
            frame();
            EXPECT_TRUE(lab->getTouchEnableFlg());
        }
        tap(centre.x, centre.y);
        // Touch turns off on the tap itself, so a second tap cannot start a second transition.
        EXPECT_FALSE(lab->getTouchEnableFlg());
        EXPECT_EQ(settings()->getAquariumNo(), 0);
        // Forty frames let the transition to the aquarium finish; the lab's instance is cleared
        // once it leaves.
        frames(40);
        EXPECT_EQ(runningLayerName(), "AquariumScene");
        EXPECT_EQ(LabScene::getInstance(), nullptr);
    }
}

TEST_F(LabScreensTest, ClosedCardsAreDarkAndOpenTheShopMessageOnlyAfterTheTutorial)
{
    openAquariums({2});
    settings()->setTutorialFlg(false);
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        engine::Node* card = lab->getAquariumLayer()->getChildByTag(i);
        const bool open = i == 0 || i == 2;
        // Closed cards are drawn at opacity 120 and hide their plate (the first child); open cards
        // are at 255.
        EXPECT_EQ(card->getOpacity(), open ? 255 : 120) << i;
        EXPECT_EQ(card->getChildren().at(0)->isVisible(), open) << i;
        // Only aquarium 2 counts as open here, even though card 0 is drawn open.
        EXPECT_EQ(lab->isAquariumOpen(i), i == 2) << i;
    }
    engine::Menu* footer = footerMenu(lab);
    ASSERT_NE(footer, nullptr);
    const Vec2 closed = cardCentre(lab, 3);
    // While the tutorial is unfinished, a closed card opens nothing and leaves touch on.
    tap(closed.x, closed.y);
    frame();
    EXPECT_EQ(lab->getChildByTag(900), nullptr);
    EXPECT_TRUE(lab->getTouchEnableFlg());

    settings()->setTutorialFlg(true);
    tap(closed.x, closed.y);
    frame();
    MessageLayer* message = MessageLayer::getInstance();
    ASSERT_NE(message, nullptr);
    // Popup type 903 is hung under the lab's holder node, tag 900, and it turns off both the lab's
    // touch and the footer.
    EXPECT_EQ(message->getMsgType(), 903);
    ASSERT_NE(lab->getChildByTag(900), nullptr);
    EXPECT_EQ(message->getParent(), lab->getChildByTag(900));
    EXPECT_FALSE(lab->getTouchEnableFlg());
    EXPECT_FALSE(footer->isEnabled());
    // Taps while the popup is up reach no card.
    const Vec2 open = cardCentre(lab, 0);
    tap(open.x, open.y);
    frames(40);
    EXPECT_EQ(LabScene::getInstance(), lab);

    // Stop hands the popup back to the lab, which drops it.
    frames(10);
    // Button 1 is stop, which removes the holder and the popup and turns touch and the footer back
    // on.
    tapButton(message, 1);
    frame();
    EXPECT_EQ(lab->getChildByTag(900), nullptr);
    EXPECT_EQ(MessageLayer::getInstance(), nullptr);
    EXPECT_TRUE(lab->getTouchEnableFlg());
    EXPECT_TRUE(footer->isEnabled());

    // Yes saves everything and leaves for the shop.
    tap(closed.x, closed.y);
    frames(10);
    message = MessageLayer::getInstance();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getMsgType(), 903);
    // The save file is removed first, so finding it non-empty afterwards proves that Yes wrote it.
    std::remove(gameDataPath().c_str());
    tapButton(message, 0);
    frames(40);
    EXPECT_EQ(runningLayerName(), "ShopScene");
    EXPECT_FALSE(labSavedGameData().empty());
    EXPECT_EQ(LabScene::getInstance(), nullptr);
}

TEST_F(LabScreensTest, FooterLeadsAwayAndIsOffWhilePopupsAreUp)
{
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    auto* component = dynamic_cast<MenuComponent*>(lab->getComponent("MenuComponent"));
    ASSERT_NE(component, nullptr);
    // The lab is footer tab 2.
    EXPECT_EQ(component->getTabNo(), 2);
    engine::Menu* footer = component->getMenu();
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isEnabled());
    // The level-up screen turns the footer off; closing it turns it back on.
    lab->levelupTapped();
    EXPECT_FALSE(footer->isEnabled());
    lab->popupClosed();
    EXPECT_TRUE(footer->isEnabled());
    // The lab's own tab does nothing on the lab; the heroine tab leaves.
    tapItem(footer, 1);
    frames(40);
    EXPECT_EQ(LabScene::getInstance(), lab);
    tapItem(footer, 0);
    frames(40);
    EXPECT_EQ(runningLayerName(), "GirlScene");
}

TEST_F(LabScreensTest, CountdownsShowOnEachCard)
{
    openAquariums({1, 2});
    // Aquarium 0 grows in 120 s at level 1: 2.5 s left. Aquarium 1: nothing saved. Aquarium 2: all final.
    settings()->setTrevanidCnt(0, 1);
    // houchi_time equals the clock's start, so no time away is added; 117.5 of 120 s shown leaves
    // 2.5 s, displayed as 2.
    settings()->setTrevanidMapInfo(0, 0, ValueMap{{"disp_time", Value("117.5")}, {"houchi_time", Value("2208988800")}});
    ValueMap last{{"last", Value(1)}};
    settings()->setTrevanidCnt(2, 1);
    settings()->setTrevanidMapInfo(2, 0, last);
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    frame();
    EXPECT_EQ(lab->countdownLabel(0)->getString(), "距成长剩余2秒");
    // Aquarium 1 is open but has nothing saved, so it shows the same text as the closed aquarium
    // 3.
    EXPECT_EQ(lab->countdownLabel(1)->getString(), "播撒粉末吧！");
    EXPECT_EQ(lab->countdownLabel(2)->getString(), "可以成长哦！");
    EXPECT_EQ(lab->countdownLabel(3)->getString(), "播撒粉末吧！");
    // Cards that can grow are drawn in this yellow.
    EXPECT_EQ(lab->countdownLabel(2)->getTextColor(), engine::Color4B(255, 243, 46, 255));
    // 180 frames, 3 s at 60 frames per second, use up the 2.5 s, so card 0 turns ready.
    frames(60 * 3);
    EXPECT_EQ(lab->countdownLabel(0)->getString(), "可以成长哦！");
}

TEST_F(LabScreensTest, TankWhoseCreaturesDiedWhileAwayAsksForPowder)
{
    openAquariums({1, 2, 3});
    // Stored as decimal text, as houchi_time is elsewhere; one day before the clock.
    const Value dayAgo(engine::StringUtils::format("%lld", static_cast<long long>(kLabNow - 86400)));
    const ValueMap egg{{"disp_time", Value("10.0")}, {"houchi_time", dayAgo}};
    ValueMap hardy = egg;
    // death_time −1 marks the creature that never dies.
    hardy["death_time"] = Value(-1);
    // 0: one egg left a day; 1: two; 2: one of them beside a final stage; 3: one that never dies.
    settings()->setTrevanidCnt(0, 1);
    settings()->setTrevanidMapInfo(0, 0, egg);
    settings()->setTrevanidCnt(1, 2);
    settings()->setTrevanidMapInfo(1, 0, egg);
    settings()->setTrevanidMapInfo(1, 1, egg);
    settings()->setTrevanidCnt(2, 2);
    settings()->setTrevanidMapInfo(2, 0, egg);
    settings()->setTrevanidMapInfo(2, 1, ValueMap{{"last", Value(1)}});
    settings()->setTrevanidCnt(3, 1);
    settings()->setTrevanidMapInfo(3, 0, hardy);
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    frames(3);
    EXPECT_EQ(lab->countdownLabel(0)->getString(), "播撒粉末吧！");
    // The powder prompt for a tank whose creatures died is drawn in this pink.
    EXPECT_EQ(lab->countdownLabel(0)->getTextColor(), engine::Color4B(253, 78, 144, 255));
    EXPECT_EQ(lab->countdownLabel(1)->getString(), "播撒粉末吧！");
    // A final stage in the tank is enough for the card to show ready, even beside a dead egg.
    EXPECT_EQ(lab->countdownLabel(2)->getString(), "可以成长哦！");
    EXPECT_EQ(lab->countdownLabel(3)->getString(), "可以成长哦！");
}

TEST_F(LabScreensTest, BellRingsOnceAVisitForEachAquariumThatBecomesReady)
{
    using engine::experimental::AudioEngine;
    // Sends OpenAL Soft to its null driver and the engine to loopback output, so sounds play with
    // no device and the listener still records them.
    setenv("ALSOFT_DRIVERS", "null", 1);
    AudioEngine::setOutput(AudioEngine::Output::Loopback);
    AudioEngine::setScheduler(director->getScheduler());
    settings()->setSESound(true);
    std::vector<std::string> heard;
    // Each played sound is recorded as its name and volume to two decimals, e.g. "Sound_Bell
    // 0.20".
    PlayedSounds::setListener([&heard](const std::string& name, float volume)
                              { heard.push_back(engine::StringUtils::format("%s %.2f", name.c_str(), volume)); });
    openAquariums({2});
    // Aquarium 0 is ready 2.5 s in; aquarium 2 is ready at once.
    settings()->setTrevanidCnt(0, 1);
    settings()->setTrevanidMapInfo(0, 0, ValueMap{{"disp_time", Value("117.5")}, {"houchi_time", Value("2208988800")}});
    settings()->setTrevanidCnt(2, 1);
    // 600 s already shown, so aquarium 2 is ready on entry and rings in the first second; aquarium
    // 0 rings 2.5 s later.
    settings()->setTrevanidMapInfo(2, 0, ValueMap{{"disp_time", Value("600.0")}, {"houchi_time", Value("2208988800")}});
    const std::vector<std::string> oneBell{"Sound_Bell 0.20"};
    enterLab();
    frames(60);
    EXPECT_EQ(heard, oneBell);
    frames(60 * 3);
    EXPECT_EQ(heard, std::vector<std::string>(2, "Sound_Bell 0.20"));
    // A new visit later rings again, once for each ready aquarium.
    heard.clear();
    // A later visit, 100 s on, finds both ready and rings twice within its first second.
    m_now = kLabNow + 100;
    enterLab();
    frames(60);
    EXPECT_EQ(heard, std::vector<std::string>(2, "Sound_Bell 0.20"));
    // The audio globals are restored, so later tests play through the device again.
    PlayedSounds::setListener(nullptr);
    AudioEngine::end();
    AudioEngine::setOutput(AudioEngine::Output::Device);
    AudioEngine::setScheduler(nullptr);
}

TEST_F(LabScreensTest, BackKeySavesTheMirrorFirst)
{
    settings()->setTrevanidCnt(0, 1);
    // houchi_time is 500 s before the clock, so entry adds 500 s to the 10 shown: 510.
    settings()->setTrevanidMapInfo(0, 0, ValueMap{{"disp_time", Value("10.0")}, {"houchi_time", Value("2208988300")}});
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    // 1000 s pass before the back key, which must write the current time, "2208989800", and a
    // shown time of at least 510.
    m_now = kLabNow + 1000;
    keyBack();
    const ValueMap saved = settings()->getTrevanidMapInfo(0, 0);
    EXPECT_EQ(saved.at("houchi_time").asString(), "2208989800");
    EXPECT_GE(saved.at("disp_time").asDouble(), 510.0);
    // On disk, and the count is not rewritten.
    GameSettings::resetInstance();
    EXPECT_EQ(settings()->getTrevanidMapInfo(0, 0).at("houchi_time").asString(), "2208989800");
    EXPECT_EQ(settings()->getTrevanidCnt(0), 1);
}

TEST_F(LabScreensTest, FirstTutorialWalksThreeLinesToTheFirstCard)
{
    settings()->setTutorialFlg(false);
    settings()->setTutorialStep(0);
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    EXPECT_FALSE(lab->getTouchEnableFlg());
    ASSERT_NE(lab->getSerifu(), nullptr);
    // The footer stays off through the whole tutorial.
    ASSERT_NE(footerMenu(lab), nullptr);
    EXPECT_FALSE(footerMenu(lab)->isEnabled());
    // The first line starts by itself within 120 frames (2 s), moving the step from 0 to 1.
    for (int i = 0; i < 120 && settings()->getTutorialStep() == 0; ++i)
        frame();
    EXPECT_EQ(settings()->getTutorialStep(), 1);
    // Taps away from the cards: a tap mid-line completes it; the next shows the next line.
    const Vec2 away(5, 5);
    EXPECT_FALSE(lab->getSerifu()->isSerifuFinished());
    tap(away.x, away.y);
    EXPECT_TRUE(lab->getSerifu()->isSerifuFinished());
    EXPECT_EQ(settings()->getTutorialStep(), 1);
    tap(away.x, away.y);
    EXPECT_EQ(settings()->getTutorialStep(), 2);
    frames(5);
    // After a short wait the first tap completes the third line and the second moves to step 3,
    // which enables touch but leaves the footer off.
    tap(away.x, away.y);
    tap(away.x, away.y);
    EXPECT_EQ(settings()->getTutorialStep(), 3);
    EXPECT_TRUE(lab->getTouchEnableFlg());
    EXPECT_FALSE(footerMenu(lab)->isEnabled());
    // The ring and the hand on card 0.
    EXPECT_EQ(lab->getAquariumLayer()->getChildByTag(0)->getChildrenCount(), 3);
    EXPECT_EQ(runningLayerName(), "LabScene");
    // At step 3 a tap away from the cards neither advances the tutorial nor leaves the lab.
    tap(away.x, away.y);
    frames(40);
    EXPECT_EQ(settings()->getTutorialStep(), 3);
    // Taps no longer advance the tutorial: this one opens the aquarium.
    const Vec2 card = cardCentre(lab, 0);
    tap(card.x, card.y);
    frames(40);
    EXPECT_EQ(settings()->getTutorialStep(), 3);
    EXPECT_EQ(runningLayerName(), "AquariumScene");
}

namespace
{

// Callers pass a fallback the expected value cannot equal, so a missing key fails the check.
int savedInt(const ValueMap& record, const std::string& key, int fallback)
{
    auto found = record.find(key);
    return found == record.end() ? fallback : found->second.asInt();
}

// Rows are tagged 100 + aquarium and their labels tag + aquarium; e.g. aquarium 2's points label
// (400) has tag 402 in row 102.
engine::Label* rowLabel(LevelupLayer* screen, int aquarium, int tag)
{
    engine::Node* row = screen->getListLayer()->getChildByTag(100 + aquarium);
    return row ? dynamic_cast<engine::Label*>(row->getChildByTag(tag + aquarium)) : nullptr;
}

// The progress bar of a row is tagged 200 + aquarium.
engine::ProgressTimer* rowBar(LevelupLayer* screen, int aquarium)
{
    engine::Node* row = screen->getListLayer()->getChildByTag(100 + aquarium);
    return row ? dynamic_cast<engine::ProgressTimer*>(row->getChildByTag(200 + aquarium)) : nullptr;
}

/// `node`'s box in window coordinates (nodes here are neither rotated nor skewed).
engine::Rect labWindowBox(const engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    const Vec2 low = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 high = node->convertToWorldSpace(Vec2(size.width, size.height));
    return engine::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

// One level-up run: the level, collected and needed points before, the raising points held, the
// expected values after, the row's points text (null: not checked), the lab's points label and the
// bar percentage.
struct LevelupRun
{
    int level;
    int collected;
    int needed;
    int points;
    int pointsLeft;
    int levelAfter;
    int collectedAfter;
    int neededAfter;
    const char* rowPoints;
    const char* labPoints;
    float bar;
};

// Answers aquarium 3 as the selected purchase and counts the times the announcement is closed.
class FakeShop : public AquariumLevelupLayer::Shop
{
public:
    int getSelectId() override { return 3; }
    void popupClosed() override { ++closed; }
    int closed = 0;
};

} // namespace

TEST_F(LabScreensTest, LevelupRunsWriteTheirResultWhenTheyEnd)
{
    // Aquarium 0 needs 200 x level points to leave a level.
    const LevelupRun runs[] = {
        {1, 0, 100, 50, 0, 1, 50, 100, "50pt", "0pt", 50.0f},
        {1, 30, 100, 80, 10, 2, 0, 400, "400pt", "10pt", 0.0f},
        {1, 30, 100, 500, 430, 2, 0, 400, "400pt", "430pt", 0.0f},
        {3, 0, 600, 5000, 4400, 4, 0, 800, "800pt", "4,400pt", 0.0f},
        {9, 1700, 1800, 100, 0, 10, 0, 2000, nullptr, "0pt", 100.0f},
    };
    for (const LevelupRun& run : runs)
    {
        SCOPED_TRACE(testing::Message() << "level " << run.level << ", " << run.points << " points");
        settings()->setAquariumLevel(0, run.level);
        settings()->setAquariumExpNowPoint(0, run.collected);
        settings()->setAquariumExpLastPoint(0, run.needed);
        settings()->setShiikuPoint(run.points);
        ASSERT_TRUE(settings()->save());
        LabScene* lab = enterLab();
        ASSERT_NE(lab, nullptr);
        lab->levelupTapped();
        LevelupLayer* screen = LevelupLayer::getInstance();
        ASSERT_NE(screen, nullptr);
        auto* button = dynamic_cast<engine::MenuItemSprite*>(screen->getLvupMenu()->getChildByTag(0));
        ASSERT_NE(button, nullptr);
        // The run starts at once and disables the close button until it ends.
        button->activate();
        EXPECT_FALSE(screen->getCloseMenu()->isEnabled());
        frames(3);
        // Mid-run the file still holds the values from before.
        EXPECT_EQ(savedInt(labSavedGameData(), "ShiikuPointKey", 0), run.points);
        frames(60);

        EXPECT_EQ(settings()->getShiikuPoint(), run.pointsLeft);
        EXPECT_EQ(settings()->getAquariumLevel(0), run.levelAfter);
        EXPECT_EQ(settings()->getAquariumExpNowPoint(0), run.collectedAfter);
        EXPECT_EQ(settings()->getAquariumExpLastPoint(0), run.neededAfter);
        const ValueMap record = labSavedGameData();
        EXPECT_EQ(savedInt(record, "ShiikuPointKey", -1), run.pointsLeft);
        EXPECT_EQ(savedInt(record, "AquariumLevelKey_0", -1), run.levelAfter);
        EXPECT_EQ(savedInt(record, "AquariumExpNowPoint_0", -1), run.collectedAfter);
        EXPECT_EQ(savedInt(record, "AquariumExpLastPoint_0", -1), run.neededAfter);

        EXPECT_EQ(lab->getShiikuPointLabel()->getString(), run.labPoints);
        EXPECT_FLOAT_EQ(rowBar(screen, 0)->getPercentage(), run.bar);
        EXPECT_EQ(rowLabel(screen, 0, 100)->getString(), engine::StringUtils::format("Lv %d", run.levelAfter));
        const bool levelUp = run.levelAfter != run.level;
        // Only a level up adds the announcement holder (tag 900), and the list's scroll view hides
        // under it.
        EXPECT_EQ(screen->getChildByTag(900) != nullptr, levelUp);
        EXPECT_EQ(screen->getScrollView()->isVisible(), !levelUp);
        if (run.rowPoints)
        {
            EXPECT_EQ(rowLabel(screen, 0, 400)->getString(), run.rowPoints);
        }
        // At level 10 the points label hides, the row shows its top-level text, and the button
        // turns off.
        if (run.levelAfter == 10)
        {
            EXPECT_FALSE(rowLabel(screen, 0, 400)->isVisible());
            EXPECT_EQ(rowLabel(screen, 0, 300)->getString(), "无法继续提升等级");
            EXPECT_FALSE(button->isEnabled());
        }
        engine::Node* card = lab->getAquariumLayer()->getChildByTag(0);
        // The card's plate shows "Lv%d" without a space; the row shows "Lv %d".
        auto* cardLevel = dynamic_cast<engine::Label*>(card->getChildren().at(0)->getChildByTag(100));
        EXPECT_EQ(cardLevel->getString(), engine::StringUtils::format("Lv%d", run.levelAfter));

        if (levelUp)
        {
            AquariumLevelupLayer* popup = nullptr;
            for (engine::Node* child : screen->getChildByTag(900)->getChildren())
                popup = popup ? popup : dynamic_cast<AquariumLevelupLayer*>(child);
            ASSERT_NE(popup, nullptr);
            // Its caption stands under the level-up screen's title.
            const engine::Sprite* caption = nullptr;
            for (engine::Node* child : popup->getChildren())
                caption = caption ? caption : dynamic_cast<engine::Sprite*>(child);
            ASSERT_NE(caption, nullptr);
            // Its caption's centre sits lower on screen than the title's.
            EXPECT_LT(NodeBox::world(caption).getMidY(), NodeBox::world(screen->getTitle()).getMidY());
            EXPECT_FALSE(screen->getCloseMenu()->isEnabled());
            // Closing the announcement brings the list and the ticker back.
            popup->closeTapped();
            EXPECT_EQ(screen->getChildByTag(900), nullptr);
            EXPECT_TRUE(screen->getScrollView()->isVisible());
            EXPECT_TRUE(screen->getTickerBar()->isVisible());
        }
        EXPECT_TRUE(screen->getCloseMenu()->isEnabled());
        // Closing the level-up screen removes the lab's holder and clears the screen's instance.
        screen->closeTapped();
        EXPECT_EQ(lab->getChildByTag(900), nullptr);
        EXPECT_EQ(LevelupLayer::getInstance(), nullptr);
    }
}

TEST_F(LabScreensTest, LevelupListPacksOpenAquariumsAndFillsMissingRequirements)
{
    openAquariums({2});
    settings()->setAquariumLevel(2, 10);
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    lab->levelupTapped();
    LevelupLayer* screen = LevelupLayer::getInstance();
    ASSERT_NE(screen, nullptr);
    engine::Node* first = screen->getListLayer()->getChildByTag(100);
    engine::Node* second = screen->getListLayer()->getChildByTag(102);
    // Rows of closed aquariums 1 and 3 hide, and aquarium 2's row moves up to sit one row height ×
    // 1.1 under aquarium 0's.
    EXPECT_FALSE(screen->getListLayer()->getChildByTag(101)->isVisible());
    EXPECT_FALSE(screen->getListLayer()->getChildByTag(103)->isVisible());
    EXPECT_NEAR(first->getPositionY() - second->getPositionY(), first->getContentSize().height * 1.1f, 0.01f);
    // Aquarium 0 had no requirement yet: the table's, written at once, shown in full.
    EXPECT_EQ(settings()->getAquariumExpLastPoint(0), 200);
    EXPECT_EQ(rowLabel(screen, 0, 400)->getString(), "200pt");
    EXPECT_FLOAT_EQ(rowBar(screen, 0)->getPercentage(), 0.0f);
    // Aquarium 2 at the top level.
    EXPECT_EQ(rowLabel(screen, 2, 300)->getString(), "无法继续提升等级");
    EXPECT_FALSE(rowLabel(screen, 2, 400)->isVisible());
    // A top-level row shows a full bar and hides its points.
    EXPECT_FLOAT_EQ(rowBar(screen, 2)->getPercentage(), 100.0f);
    // A tap with no raising points changes nothing.
    settings()->setShiikuPoint(0);
    // With no raising points the button starts no run: close stays enabled and nothing is
    // collected.
    dynamic_cast<engine::MenuItemSprite*>(screen->getLvupMenu()->getChildByTag(0))->activate();
    frames(5);
    EXPECT_TRUE(screen->getCloseMenu()->isEnabled());
    EXPECT_EQ(settings()->getAquariumExpNowPoint(0), 0);
}

TEST_F(LabScreensTest, AnnouncementOfAPurchaseNamesTheShopsAquarium)
{
    FakeShop shop;
    // Must be set before create(), so the announcement is built for a purchase from this shop.
    AquariumLevelupLayer::setLiveShop(&shop);
    engine::RefPtr<AquariumLevelupLayer> popup(AquariumLevelupLayer::create());
    ASSERT_NE(popup, nullptr);
    // The expected label is built from aquarium 3's name in the info table, which the shop reports
    // as selected.
    const std::string name = AquariumInfoDM::create()->getAquariumInfo(3).at("name").asString();
    bool found = false;
    for (engine::Node* child : popup->getChildren())
    {
        if (auto* label = dynamic_cast<engine::Label*>(child))
            found = found || label->getString() == "购买了" + name + "!!";
    }
    EXPECT_TRUE(found);
    // No rays: only the picture in the base layer; and no caption.
    EXPECT_EQ(popup->getBaseLayer()->getChildrenCount(), 1);
    for (engine::Node* child : popup->getChildren())
        EXPECT_EQ(dynamic_cast<engine::Sprite*>(child), nullptr);
    // Closing calls the shop's popupClosed exactly once.
    popup->closeTapped();
    EXPECT_EQ(shop.closed, 1);
    AquariumLevelupLayer::setLiveShop(nullptr);
}

TEST_F(LabScreensTest, AnnouncementsDrawRaysOnlyForALevelUp)
{
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    FakeShop shop;
    // Lit pixels where the announcement is moved by `shift`: the surface then shows that part of it alone.
    auto litPixels = [this, lab, &shop](bool levelup, const Vec2& shift)
    {
        if (levelup)
            lab->levelupTapped();
        else
            AquariumLevelupLayer::setLiveShop(&shop);
        AquariumLevelupLayer* popup = AquariumLevelupLayer::create();
        popup->setPosition(shift);
        director->getRunningScene()->addChild(popup, 1000);
        lab->setVisible(false);
        frame();
        int lit = 0;
        for (int y = 0; y < kHeight; ++y)
        {
            for (int x = 0; x < kWidth; ++x)
            {
                const engine::Color4B pixel = readPixel(x, y);
                lit += pixel.r + pixel.g + pixel.b > 60 ? 1 : 0;
            }
        }
        popup->removeFromParent();
        lab->setVisible(true);
        lab->popupClosed();
        AquariumLevelupLayer::setLiveShop(nullptr);
        return lit;
    };
    // Beside the picture, within the rays' reach; then the picture itself (both centred 50 above the middle).
    const Vec2 besidePicture(0.0f, -300.0f);
    const Vec2 onPicture(-128.0f, -300.0f);
    // Beside the picture only the level-up rays can light pixels: over 200 for a level up and none
    // for a purchase.
    EXPECT_GT(litPixels(true, besidePicture), 200) << "the rays turn behind a level-up";
    EXPECT_EQ(litPixels(false, besidePicture), 0) << "a purchase has no rays";
    // On the picture both kinds light over 2000 pixels, so the empty result above is not a blank
    // surface.
    EXPECT_GT(litPixels(true, onPicture), 2000);
    EXPECT_GT(litPixels(false, onPicture), 2000);
}

TEST(LabTables, ShortDownloadedExpListIsRefused)
{
    engine::ValueVector levels;
    for (int level = 1; level <= 3; ++level)
        levels.push_back(Value(ValueMap{{"point", Value(100 * level)}, {"time", Value(60)}, {"mazeru", Value(0.5)}}));
    engine::ValueVector info;
    for (int i = 0; i < 4; ++i)
        info.push_back(Value(ValueMap{{"name", Value("tank")}, {"max", Value(5)}, {"exp", Value(levels)}}));
    EXPECT_FALSE(AquariumInfoDM::isUsableTable(ValueMap{{"info", Value(info)}}));
}

TEST_F(LabScreensTest, EnteringFromAnotherRoomLeavesOneMusicStreamAtRoomVolume)
{
    using engine::experimental::AudioEngine;
    setenv("ALSOFT_DRIVERS", "null", 1);
    AudioEngine::setOutput(AudioEngine::Output::Loopback);
    AudioEngine::setScheduler(director->getScheduler());
    settings()->setBGMSound(true);
    // Title music at volume 0.3 plays before the first visit.
    GSUtilSound::getInstance()->playBGM("BGMTitle", true, 0.3f);
    for (int visit = 0; visit < 20; ++visit)
    {
        SCOPED_TRACE(visit);
        // Every other visit comes from a room with music of its own.
        if (visit % 2 == 0)
            settings()->setRoomType(0);
        enterLab();
        frames(200);
        // Waits until the audio engine's pending work is done before counting streams.
        ASSERT_TRUE(AudioEngine::waitUntilIdle(test::kGenerousWait.count()));
        // One stream at 0.3 each time: the lab's entry must neither stack a second stream nor
        // leave the volume changed.
        EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1u);
        EXPECT_NEAR(AudioEngine::getVolume(settings()->getBgmAudioID()), 0.3f, 0.01f);
        EXPECT_EQ(settings()->getRoomType(), 1);
        director->replaceScene(ScreenRegistry::createScene("AquariumScene"));
        frames(2);
    }
    AudioEngine::end();
    AudioEngine::setOutput(AudioEngine::Output::Device);
    AudioEngine::setScheduler(nullptr);
}

TEST_F(LabScreensTest, TickerDrawsOnlyInsideItsStencil)
{
    // The layer is laid out for this 320 x 568 view; moved down so the ticker bar sits in the surface.
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    lab->levelupTapped();
    LevelupLayer* screen = LevelupLayer::getInstance();
    ASSERT_NE(screen, nullptr);
    screen->getScrollView()->setVisible(false);
    screen->getTitle()->setVisible(false);
    screen->getCloseMenu()->setVisible(false);
    lab->setVisible(true);
    engine::Sprite* bar = screen->getTickerBar();
    const float barBottom = 24.0f;
    // Moves the screen so the bar's bottom edge lands at y = 24: 24 minus the bar's bottom in the
    // screen's own coordinates.
    screen->setPosition(Vec2(0.0f, barBottom - (bar->getPositionY() - 0.5f * bar->getContentSize().height)));
    // Only the level-up screen is drawn: the lab's own children hide.
    for (engine::Node* child : lab->getChildren())
        child->setVisible(child == lab->getChildByTag(900));
    frame();
    // The stencil is the bar scaled 0.95 about its centre: 0.6 px in from the bar's bottom edge.
    const float stencilBottom = barBottom + 0.025f * bar->getContentSize().height;
    int dark = 0;
    // Below the bar only the clear colour: the ticker's white outline would show there unclipped.
    for (int y = 0; y + 1 < static_cast<int>(barBottom); ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            const engine::Color4B pixel = readPixel(x, y);
            EXPECT_LT(pixel.r + pixel.g + pixel.b, 30) << x << "," << y;
        }
    }
    // Dark pixels above the stencil's bottom, from x = 14 to the surface's width, are the ticker's
    // letters.
    for (int y = static_cast<int>(stencilBottom) + 1; y < 40; ++y)
    {
        for (int x = 14; x < kWidth; ++x)
        {
            const engine::Color4B pixel = readPixel(x, y);
            if (pixel.r < 60 && pixel.g < 60 && pixel.b < 60)
                ++dark;
        }
    }
    // Black letters show inside.
    EXPECT_GT(dark, 5);
}

TEST_F(LabScreensTest, ClosedCardsDrawDarkerThanOpenOnes)
{
    openAquariums({1});
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    for (engine::Node* child : lab->getChildren())
        child->setVisible(child == lab->getAquariumLayer());
    // A white backdrop behind the cards, so a card's dimming shows as grey.
    lab->addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)), -200);
    // Shows card i alone and moves the card layer so the card's position lands on pixel (32, 32),
    // then reads that pixel.
    auto centreOf = [&](int i)
    {
        for (engine::Node* card : lab->getAquariumLayer()->getChildren())
            card->setVisible(card->getTag() == i);
        engine::Node* card = lab->getAquariumLayer()->getChildByTag(i);
        lab->getAquariumLayer()->setPosition(Vec2(32.0f - card->getPositionX(), 32.0f - card->getPositionY()));
        frame();
        return readPixel(32, 32);
    };
    const engine::Color4B open = centreOf(1);
    const engine::Color4B closed = centreOf(2);
    // Black at opacity 120 over white: grey 135.
    for (uint8_t channel : {closed.r, closed.g, closed.b})
        EXPECT_NEAR(channel, 135, 6);
    // The open card differs from the closed one and is bright in at least one channel.
    EXPECT_FALSE(open.r == closed.r && open.g == closed.g && open.b == closed.b);
    EXPECT_GT(std::max({open.r, open.g, open.b}), 150);
}

TEST_F(LabScreensTest, RowButtonsUnderTheAnnouncementDoNotAnswer)
{
    settings()->setAquariumExpNowPoint(0, 0);
    // Only 40 points are needed, so one tap with 1000 points raises aquarium 0 to level 2 and
    // leaves 960.
    settings()->setAquariumExpLastPoint(0, 40);
    settings()->setShiikuPoint(1000);
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    lab->levelupTapped();
    LevelupLayer* screen = LevelupLayer::getInstance();
    ASSERT_NE(screen, nullptr);
    auto* button = dynamic_cast<engine::MenuItemSprite*>(screen->getLvupMenu()->getChildByTag(0));
    ASSERT_NE(button, nullptr);
    const Vec2 at = button->convertToWorldSpace(
        Vec2(0.5f * button->getContentSize().width, 0.5f * button->getContentSize().height));
    tap(at.x, at.y);
    frames(60);
    ASSERT_NE(screen->getChildByTag(900), nullptr);
    EXPECT_EQ(settings()->getAquariumLevel(0), 2);
    const int points = settings()->getShiikuPoint();
    EXPECT_EQ(points, 960);
    // The list is hidden under the popup: the same tap starts no run.
    tap(at.x, at.y);
    frames(60);
    EXPECT_EQ(settings()->getShiikuPoint(), points);
    EXPECT_EQ(settings()->getAquariumLevel(0), 2);
    EXPECT_EQ(settings()->getAquariumExpNowPoint(0), 0);
}

TEST_F(LabScreensTest, LevelBarsDrawEmptyHalfAndFull)
{
    openAquariums({1, 2});
    // Aquarium 0 at 0/200 is empty, aquarium 1 at 200/400 is half full, and aquarium 2 at level 10
    // shows full.
    settings()->setAquariumExpLastPoint(0, 200);
    settings()->setAquariumExpNowPoint(0, 0);
    settings()->setAquariumExpLastPoint(1, 400);
    settings()->setAquariumExpNowPoint(1, 200);
    settings()->setAquariumLevel(2, 10);
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    lab->levelupTapped();
    LevelupLayer* screen = LevelupLayer::getInstance();
    ASSERT_NE(screen, nullptr);
    for (engine::Node* child : lab->getChildren())
        child->setVisible(child == lab->getChildByTag(900));
    screen->getTitle()->setVisible(false);
    screen->getTickerBar()->setVisible(false);
    screen->getCloseMenu()->setVisible(false);

    // Each bar's middle at the surface's centre; samples a quarter bar left and right of it.
    int barRow = -1;
    // Places the bar's middle on pixel (32, 32) and samples a quarter of the bar's width to the
    // left and right. The position is reset first, so the world conversion is not skewed by the
    // previous shift.
    auto samples = [&](int aquarium)
    {
        screen->setPosition(Vec2::ZERO);
        engine::ProgressTimer* bar = rowBar(screen, aquarium);
        const engine::Size size = bar->getContentSize();
        const Vec2 middle = bar->convertToWorldSpace(Vec2(0.5f * size.width, 0.5f * size.height));
        screen->setPosition(Vec2(32.0f, 32.0f) - middle);
        frame();
        // Found on the empty bar: the middle of the rows where the dark background shows a quarter bar either side.
        const int left = 32 - static_cast<int>(size.width / 4);
        const int right = 32 + static_cast<int>(size.width / 4);
        // The sample row is chosen once, on the empty bar: the middle of the rows from 20 to 44
        // where both sides share a red value and are dark (sum under 300). Found nothing gives 0,
        // which the ASSERT rejects.
        if (barRow < 0)
        {
            std::vector<int> rows;
            for (int probe = 20; probe <= 44; ++probe)
            {
                const engine::Color4B l = readPixel(left, probe);
                if (l.r == readPixel(right, probe).r && l.r + l.g + l.b < 300)
                    rows.push_back(probe);
            }
            barRow = rows.empty() ? 0 : rows[rows.size() / 2];
        }
        return std::make_pair(readPixel(left, barRow), readPixel(right, barRow));
    };
    // Colours count as equal when their channel differences add up to under 24.
    auto same = [](const engine::Color4B& a, const engine::Color4B& b)
    { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 24; };

    const auto empty = samples(0);
    ASSERT_GT(barRow, 0);
    const auto half = samples(1);
    const auto full = samples(2);
    EXPECT_FLOAT_EQ(rowBar(screen, 1)->getPercentage(), 50.0f);
    // Empty: both sides the bar's background. Half: filled left, background right. Full: both filled.
    EXPECT_TRUE(same(empty.first, empty.second));
    EXPECT_FALSE(same(half.first, half.second));
    EXPECT_TRUE(same(half.second, empty.second));
    EXPECT_FALSE(same(half.first, empty.first));
    EXPECT_TRUE(same(full.first, full.second));
    EXPECT_FALSE(same(full.second, empty.second));
}

TEST_F(LabScreensTest, OpenCardsKeepTheirNamesOnScreenAndClosedOnesSayTheyAreClosed)
{
    for (bool tall : {false, true})
    {
        SCOPED_TRACE(tall);
        settings()->setTallScreenFlg(tall);
        // Opening aquarium 1 again on the second pass only rewrites the same record.
        openAquariums({1});
        LabScene* lab = enterLab();
        ASSERT_NE(lab, nullptr);
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            engine::Node* card = lab->getAquariumLayer()->getChildByTag(i);
            const engine::Rect box = labWindowBox(card);
            EXPECT_GE(box.getMinX(), 0.0f);
            EXPECT_LE(box.getMaxX(), 320.0f);
            // With its plate and the plate's words, a few points in from the window's sides.
            const engine::Rect whole = NodeBox::withDescendants(card, true);
            // The 3.99 and 316.01 limits are the 4-point margin on each side, with 0.01 to spare
            // for rounding.
            EXPECT_GE(whole.getMinX(), 3.99f);
            EXPECT_LE(whole.getMaxX(), 316.01f);
            engine::Node* plate = card->getChildren().at(0);
            // Only aquariums 0 and 1 are open, so cards 2 and 3 take the closed branch.
            if (i >= 2)
            {
                // Closed: a label on the darkened card, drawn in its own colours.
                int words = 0;
                for (engine::Node* child : card->getChildren())
                {
                    if (auto* word = dynamic_cast<engine::Label*>(child); word && word->isVisible())
                    {
                        ++words;
                        // The closed card's one visible label keeps full opacity, not the card's
                        // 120.
                        EXPECT_EQ(word->getOpacity(), 255);
                    }
                }
                EXPECT_EQ(words, 1);
                continue;
            }
            const engine::Rect name = labWindowBox(plate->getChildren().at(0));
            const engine::Rect level = labWindowBox(plate->getChildByTag(100));
            EXPECT_GE(name.getMinX(), 0.0f);
            EXPECT_FALSE(name.intersectsRect(level));
        }
    }
}

TEST_F(LabScreensTest, LevelupRowsAndTickerKeepTheirPartsApart)
{
    openAquariums({1});
    settings()->setAquariumLevel(1, 10);
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    lab->levelupTapped();
    LevelupLayer* screen = LevelupLayer::getInstance();
    ASSERT_NE(screen, nullptr);
    frames(2);

    // The whole line of the ticker shows inside its bar.
    engine::Sprite* bar = screen->getTickerBar();
    engine::Node* ticker = bar->getChildren().at(0)->getChildren().at(0);
    const engine::Rect tickerBox = labWindowBox(ticker);
    const engine::Rect barBox = labWindowBox(bar);
    // No slack: the ticker must lie wholly within the bar's height.
    EXPECT_TRUE(test::insideBand(tickerBox, test::Band{barBox.getMinY(), barBox.getMaxY()}, 0.0f));

    for (int i : {0, 1})
    {
        SCOPED_TRACE(i);
        std::vector<engine::Rect> parts;
        // Parts 0 to 2 are the level, top-level and points labels; then the untagged name label,
        // the groove sprite wider than 100, and the row's button.
        for (int tag : {100, 300, 400})
            parts.push_back(labWindowBox(rowLabel(screen, i, tag)));
        engine::Node* row = screen->getListLayer()->getChildByTag(100 + i);
        for (engine::Node* child : row->getChildren())
        {
            if (auto* name = dynamic_cast<engine::Label*>(child); name && child->getTag() == -1)
                parts.push_back(labWindowBox(name));
        }
        ASSERT_EQ(parts.size(), 4u);
        // The bar's groove: the sprite the progress timer stands on.
        for (engine::Node* child : row->getChildren())
        {
            if (dynamic_cast<engine::Sprite*>(child) && child->getTag() == -1 && child->getContentSize().width > 100.0f)
                parts.push_back(labWindowBox(child));
        }
        ASSERT_EQ(parts.size(), 5u);
        parts.push_back(labWindowBox(screen->getLvupMenu()->getChildByTag(i)));
        for (size_t a = 0; a < parts.size(); ++a)
        {
            for (size_t b = a + 1; b < parts.size(); ++b)
            {
                // Points and "to next level" share a line, as do name and level: only overlaps count.
                if (!rowLabel(screen, i, 400)->isVisible() && (a == 2 || b == 2))
                    continue;
                EXPECT_FALSE(parts[a].intersectsRect(parts[b])) << a << " and " << b;
            }
        }
    }
}

namespace
{

/// The same on the tablet's and the tall phone's pictures ("hd", content scale 2), where text is drawn at twice
/// the pixels and comes out a little narrower or wider.
class LabScreensHdTest : public LabScreensTest
{
protected:
    void SetUp() override
    {
        LabScreensTest::SetUp();
        if (HasFatalFailure())
            return;
        // "hd" is searched before the base resources, with content scale 2; the frame cache is
        // destroyed so the sheets reload from the hd files.
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GAME_RESOURCES_DIR) + "/hd", std::string(GAME_RESOURCES_DIR)});
        director->setContentScaleFactor(2.0f);
        engine::SpriteFrameCache::destroyInstance();
        for (const char* sheet : {"UI.plist", "Tutorial_TurorialSheet.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }

    void TearDown() override
    {
        // Guarded, because the base fixture may have failed before the director was made.
        if (director)
            director->setContentScaleFactor(1.0f);
        LabScreensTest::TearDown();
    }
};

/// Each card's name and level lie side by side on its timer plate, at level 1 and once levelled up to 10.
void expectPlateTextOnThePlates(LabScene* lab)
{
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        engine::Node* plate = lab->getAquariumLayer()->getChildByTag(i)->getChildren().at(0);
        const engine::Rect box = labWindowBox(plate);
        const engine::Rect name = labWindowBox(plate->getChildren().at(0));
        const engine::Rect level = labWindowBox(plate->getChildByTag(100));
        // The name must start inside the plate, the level must end inside it, the name must end
        // before the level starts, and the name's scale must stay at 0.7 or more.
        EXPECT_GE(name.getMinX(), box.getMinX() - 0.01f);
        EXPECT_LE(level.getMaxX(), box.getMaxX() + 0.01f) << "the level ends past the plate";
        EXPECT_LE(name.getMaxX(), level.getMinX() + 0.01f) << "the name runs under the level";
        EXPECT_GE(plate->getChildren().at(0)->getScale(), 0.7f) << "and it stays readable";
    }
}

} // namespace

TEST_F(LabScreensTest, NameAndLevelStayOnTheirPlateAtEveryLevel)
{
    openAquariums({1, 2, 3});
    for (const bool pad : {false, true})
    {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        GSUtilIOS::setPadQuery([pad] { return pad; });
        for (int i = 0; i < 4; ++i)
            settings()->setAquariumLevel(i, 1);
        LabScene* lab = enterLab();
        ASSERT_NE(lab, nullptr);
        expectPlateTextOnThePlates(lab);
        // The level-up screen writes the new level onto the card.
        for (int i = 0; i < 4; ++i)
            lab->setCardLevel(i, 10);
        expectPlateTextOnThePlates(lab);
    }
}

TEST_F(LabScreensHdTest, NameAndLevelStayOnTheirPlateAtEveryLevel)
{
    openAquariums({1, 2, 3});
    for (int i = 0; i < 4; ++i)
        settings()->setAquariumLevel(i, 10);
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    expectPlateTextOnThePlates(lab);
}

namespace
{

/// The lab on the window of each kind of device, with the tall-screen flag that device's window sets.
class LabProfileTest : public test::OnProfileWindow<LabScreensTest>
{
protected:
    void SetUp() override
    {
        OnProfileWindow::SetUp();
        if (HasFatalFailure())
            return;
        // The tall flag comes from the window profile being tested.
        settings()->setTallScreenFlg(GetParam().tall());
    }
};

/// Every label with text drawn in `node`'s tree.
void collectVisibleLabels(engine::Node* node, std::vector<engine::Label*>& labels)
{
    // A hidden node hides its whole subtree, so none of its labels are collected.
    if (!node->isVisible())
        return;
    if (auto* label = dynamic_cast<engine::Label*>(node); label && !label->getString().empty())
        labels.push_back(label);
    for (engine::Node* child : node->getChildren())
        collectVisibleLabels(child, labels);
}

} // namespace

// The lab's bands are its top row's foot and the footer bar's top; every card, with its plate and the plate's
// words, stands between them and the gap in from the window's sides.
TEST_P(LabProfileTest, CardsStandBetweenTheTopRowAndTheFooterAndInFromTheSides)
{
    openAquariums({1});
    LabScene* lab = enterLab();
    ASSERT_NE(lab, nullptr);
    const ScreenBands& bands = lab->getBands();
    const auto* footer = dynamic_cast<MenuComponent*>(lab->getComponent("MenuComponent"));
    ASSERT_NE(footer, nullptr);
    // The footer band's top is the footer background's top edge.
    EXPECT_FLOAT_EQ(bands.footerTop, NodeBox::world(footer->getNaviBg()).getMaxY());
    EXPECT_LE(bands.topRowBottom, NodeBox::world(lab->getTitleSprite()).getMinY());
    // The top row's foot lies within 80 points of the window's top and no higher than the title's
    // bottom.
    EXPECT_GT(bands.topRowBottom, GetParam().height - 80.0f);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const engine::Rect whole = NodeBox::withDescendants(lab->getAquariumLayer()->getChildByTag(i), true);
        EXPECT_TRUE(test::insideBand(whole, test::Band{bands.footerTop, bands.topRowBottom}));
        // Each card, with everything it holds, keeps LayoutFit::kGap from both sides of the
        // window.
        EXPECT_GE(whole.getMinX(), LayoutFit::kGap - 0.01f);
        EXPECT_LE(whole.getMaxX(), test::ProfileWindow::kWidth - LayoutFit::kGap + 0.01f);
    }
}

// Each timer plate stands at its place on its card, the fourth along the card's top edge (whose picture carries
// its name elsewhere). The level stands at the name's x + half the name's width + its own width, and only where
// that would put it over the name (or closer than a space) a space after the name.
TEST_P(LabProfileTest, PlatesAndLevelsStandWhereTheirRulesPutThem)
{
    openAquariums({1, 2, 3});
    // Plate positions per card; the fourth plate sits along the card's top edge.
    const Vec2 plates[] = {{100, 20}, {100, 16}, {100, 18}, {160, 116}};
    int atTheirRule = 0;
    for (const int aquariumLevel : {1, 10})
    {
        SCOPED_TRACE(aquariumLevel);
        for (int i = 0; i < 4; ++i)
            settings()->setAquariumLevel(i, aquariumLevel);
        LabScene* lab = enterLab();
        ASSERT_NE(lab, nullptr);
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            engine::Node* plate = lab->getAquariumLayer()->getChildByTag(i)->getChildren().at(0);
            EXPECT_EQ(plate->getPosition(), plates[i]);
            engine::Node* name = plate->getChildren().at(0);
            engine::Node* level = plate->getChildByTag(100);
            const float nameWidth = name->getContentSize().width;
            // Worked: a 60-wide name with a 20-wide level gives 30 + 20 = 50, which is under 60 +
            // 3, so the level stands at 63 × the name's scale from the name; a 20-wide name with a
            // 20-wide level gives 30 ≥ 23, so the rule's 30 is used.
            const float rule = 0.5f * nameWidth + level->getContentSize().width;
            const bool overName = rule < nameWidth + 3.0f;
            atTheirRule += overName ? 0 : 1;
            EXPECT_NEAR(level->getPositionX(),
                        name->getPositionX() + name->getScale() * (overName ? nameWidth + 3.0f : rule), 0.01f);
            EXPECT_EQ(level->getPositionY(), name->getPositionY());
            EXPECT_LE(labWindowBox(name).getMaxX(), labWindowBox(level).getMinX() + 0.01f);
        }
        // No word of a plate over another label of the lab.
        std::vector<engine::Label*> labels;
        collectVisibleLabels(lab, labels);
        for (size_t a = 0; a < labels.size(); ++a)
        {
            for (size_t b = a + 1; b < labels.size(); ++b)
                EXPECT_FALSE(labWindowBox(labels[a]).intersectsRect(labWindowBox(labels[b])))
                    << labels[a]->getString() << " and " << labels[b]->getString();
        }
    }
    // At least one plate must use the rule itself, not only the fallback after the name.
    EXPECT_GT(atTheirRule, 0) << "no level stood at its rule's place";
}

// One run per window profile, each named by profileName.
INSTANTIATE_TEST_SUITE_P(Profiles, LabProfileTest, ::testing::ValuesIn(test::kProfileWindows), test::profileName);
