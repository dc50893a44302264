/*
 * Builds the mission list layer and checks its lines, dimming, layout and scrolling, then where
 * its panel lands over the heroine's screen on each device window profile. The first fixture
 * writes the mission tables for chapter 3. Two tests replace the sprite frame cache with a small
 * sheet, either to drop an icon or to make lines tall, which changes the line step the list and
 * view are measured in. The second fixture runs on every profile window with all tutorials done
 * and opens the list through the heroine screen's mission handler.
 */
#include "game/screens/mission/MissionLayer.h"

#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/ScrollView.h"

#include "game/data/GameSettings.h"
#include "game/screens/InsideBand.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/NodeBox.h"
#include "game/screens/OnProfileWindow.h"
#include "game/screens/ProfileWindows.h"
#include "game/screens/ScreenBands.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/StoryFixture.h"
#include "game/screens/WidgetFixture.h"
#include "game/screens/heroine/GirlScene.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

class MissionLayerTest : public test::StoryTest
{
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        if (HasFatalFailure())
            return;
        writeMissionTables();
        settings()->setStoryID(3);
    }

    // Collects only the direct Label children of a line, in child order; the tests read the first
    // as the title and the second as the progress.
    static std::vector<engine::Label*> labelsOf(engine::Node* line)
    {
        std::vector<engine::Label*> labels;
        for (engine::Node* child : line->getChildren())
        {
            if (auto* label = dynamic_cast<engine::Label*>(child))
                labels.push_back(label);
        }
        return labels;
    }
};

TEST_F(MissionLayerTest, ShowsEveryMissionWithDoneLinesDimmed)
{
    settings()->setLovePoint(100);
    // With love at 100 and one creature of rarity 2, the love line (first) and the rarity-2 line
    // (fourth) are the two expected dimmed.
    MissionSaveData::getInstance()->setRareCnt(2, 1);
    engine::RefPtr<MissionLayer> layer(MissionLayer::create());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(MissionLayer::getInstance(), layer.get());
    // Love, 8 gifts, rarity 1 (4) and 2 (1), creatures 2 and 3.
    engine::Node* holder = layer->getScrollMenu();
    ASSERT_EQ(holder->getChildrenCount(), 6u);
    // Six lines of 40 take 6 x 44, less than the eight steps (352) the view holds: the list is as tall as the view.
    const float listHeight = 8 * 40.0f * 1.1f;
    EXPECT_FLOAT_EQ(layer->getListLayer()->getContentSize().height, listHeight);
    std::vector<bool> dimmed;
    for (engine::Node* line : holder->getChildren())
    {
        const std::vector<engine::Label*> labels = labelsOf(line);
        ASSERT_EQ(labels.size(), 2u);
        // A line counts as dimmed only when both its labels have opacity 120.
        dimmed.push_back(labels[0]->getOpacity() == 120 && labels[1]->getOpacity() == 120);
    }
    EXPECT_EQ(dimmed, (std::vector<bool>{true, false, false, true, false, false}));
    const float h = holder->getChildren().at(0)->getContentSize().height;
    // Lines stack down from the list's top: the first centre is half a line below it, and each
    // next one is a step of 1.1 line heights lower.
    EXPECT_FLOAT_EQ(holder->getChildren().at(1)->getPositionY(), listHeight - h / 2.0f - h * 1.1f);
    EXPECT_EQ(labelsOf(holder->getChildren().at(0))[0]->getString(), "第3话100%");
    EXPECT_EQ(labelsOf(holder->getChildren().at(5))[0]->getString(), "赠送一只水母");

    // Dropping the last reference and draining the autorelease pool destroys the layer, which must
    // clear its instance.
    layer = nullptr;
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(MissionLayer::getInstance(), nullptr);
}

TEST_F(MissionLayerTest, ALineWithoutItsIconIsLeftOutAndTheOthersMoveUp)
{
    // The gift line's "not done" icon is missing; the love line is done and keeps its icon.
    settings()->setLovePoint(100);
    // After this only the listed frames exist; the log check below shows icon_mission_100.png is
    // among those missing.
    engine::SpriteFrameCache::destroyInstance();
    engine::ValueMap frames;
    for (const char* name : {"btn_back.png", "bg_list.png", "bg_mission_list.png", "icon_mission_101.png",
                             "icon_mission_300.png", "txt_rare_101.png", "txt_rare_102.png"})
        frames[name] = test::sheetFrame("{{0,0},{20,40}}", "{0,0}", "{20,40}");
    test::writePlist(dir.file("small.plist"), test::sheet(frames, 2, "sheet.png"));
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir.file("small.plist"));

    test::LogCapture log;
    engine::RefPtr<MissionLayer> layer(MissionLayer::create());
    EXPECT_TRUE(log.contains("MissionLayer: no icon frame \"icon_mission_100.png\"", engine::LogLevel::Warning));
    engine::Node* holder = layer->getScrollMenu();
    ASSERT_EQ(holder->getChildrenCount(), 5u);
    // Counted, 6 x 44 is less than the view's eight steps of 44: the list is as tall as the view.
    const float listHeight = 8 * 44.0f;
    EXPECT_FLOAT_EQ(layer->getListLayer()->getContentSize().height, listHeight);
    EXPECT_FLOAT_EQ(holder->getChildren().at(1)->getPositionY(), listHeight - 20.0f - 40.0f * 1.1f)
        << "the first rarity line moves up into the gift line's place";
}

TEST_F(MissionLayerTest, AShortListStartsAtTheTopWithEachTitleAboveItsProgress)
{
    settings()->setStoryID(1); // no row: the love line alone
    engine::RefPtr<MissionLayer> layer(MissionLayer::create());
    ASSERT_NE(layer, nullptr);
    engine::Node* holder = layer->getScrollMenu();
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    engine::Node* line = holder->getChildren().at(0);
    engine::ui::ScrollView* view = layer->getScrollView();
    const float top = view->getInnerContainerSize().height;
    EXPECT_FLOAT_EQ(line->getPositionY() + line->getContentSize().height / 2.0f, top);
    EXPECT_FLOAT_EQ(layer->getListLayer()->getContentSize().height, top);
    const std::vector<engine::Label*> labels = labelsOf(line);
    ASSERT_EQ(labels.size(), 2u);
    // Title and progress must not overlap, and the title must sit higher.
    EXPECT_FALSE(labels[0]->getBoundingBox().intersectsRect(labels[1]->getBoundingBox()));
    EXPECT_GT(labels[0]->getBoundingBox().getMinY(), labels[1]->getBoundingBox().getMinY());
}

TEST_F(MissionLayerTest, AtEitherEndTheViewShowsWholeLines)
{
    // Tall lines (a step of 99): six of them are longer than the three steps (297) the view holds.
    engine::SpriteFrameCache::destroyInstance();
    engine::ValueMap frames;
    for (const char* name : {"btn_back.png", "bg_list.png", "icon_mission_100.png", "icon_mission_101.png",
                             "icon_mission_300.png", "icon_mission_301.png", "txt_rare_101.png", "txt_rare_102.png"})
        frames[name] = test::sheetFrame("{{0,0},{20,40}}", "{0,0}", "{20,40}");
    frames["bg_mission_list.png"] = test::sheetFrame("{{0,0},{60,90}}", "{0,0}", "{60,90}");
    test::writePlist(dir.file("tall.plist"), test::sheet(frames, 2, "sheet.png"));
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir.file("tall.plist"));

    engine::RefPtr<MissionLayer> layer(MissionLayer::create());
    ASSERT_NE(layer, nullptr);
    engine::ui::ScrollView* view = layer->getScrollView();
    EXPECT_FLOAT_EQ(view->getContentSize().height, 3 * 99.0f);
    engine::Node* holder = layer->getScrollMenu();
    ASSERT_EQ(holder->getChildrenCount(), 6u);
    // Counts lines that are neither wholly inside the view nor wholly outside it, moving each
    // line's box into view coordinates by the inner container's offset, with 0.01 tolerance.
    const auto linesCut = [&]
    {
        int cut = 0;
        const float viewTop = view->getContentSize().height;
        const float inner = view->getInnerContainerPosition().y;
        for (engine::Node* line : holder->getChildren())
        {
            const float bottom = inner + line->getBoundingBox().getMinY();
            const float top = inner + line->getBoundingBox().getMaxY();
            const bool whole = bottom >= -0.01f && top <= viewTop + 0.01f;
            const bool outside = top <= 0.01f || bottom >= viewTop - 0.01f;
            cut += whole || outside ? 0 : 1;
        }
        return cut;
    };
    EXPECT_EQ(linesCut(), 0) << "at the top";
    // At y 0 the inner container's bottom lies at the view's bottom, so the list's last lines are
    // in view.
    view->setInnerContainerPosition(engine::Vec2(0.0f, 0.0f)); // scrolled to its end
    EXPECT_EQ(linesCut(), 0) << "at the bottom";
}

} // namespace

namespace
{

/// The heroine's screen on the window of each kind of device.
class MissionPanelFitTest : public test::OnProfileWindow<test::WidgetTest>
{
protected:
    void SetUp() override
    {
        OnProfileWindow::SetUp();
        if (HasFatalFailure())
            return;
        // Chapter 3, past every tutorial.
        GameSettings* settings = GameSettings::getInstance();
        settings->setStoryID(3);
        settings->setCurrentStoryID(3);
        settings->setTutorialFlg(true);
        settings->setTutorialMazeruFlg(true);
    }
};

// Opened over the heroine, the list's panel hangs from where the tall phone has its top and keeps its foot above
// the banner strip under her footer, shrunk no further than the least scale.
TEST_P(MissionPanelFitTest, ThePanelEndsAboveTheBanner)
{
    director->replaceScene(GirlScene::createScene());
    frames(3);
    GirlScene* screen = GirlScene::getInstance();
    ASSERT_NE(screen, nullptr);
    const ScreenBands bands = screen->getBands();
    ASSERT_GT(bands.bannerTop, 0.0f);
    // The handler is called directly, then ten frames let the list open and lay out.
    screen->missionTapped(nullptr);
    frames(10);
    MissionLayer* list = MissionLayer::getInstance();
    ASSERT_NE(list, nullptr);
    engine::Sprite* panel = list->getPopupBg();
    const float height = panel->getContentSize().height;
    // The expected top is the window height less 0.18 of the panel height: a 1000-tall window and
    // a 500-tall panel give 1000 - 315 + 225 = 910.
    const float top = GetParam().height - 0.63f * height + 0.45f * height;
    EXPECT_TRUE(test::insideBand(NodeBox::world(panel), {bands.bannerTop + LayoutFit::kGap, top}));
    EXPECT_NEAR(NodeBox::world(panel).getMaxY(), top, 0.5f);
    // The panel's scale must stay between the least scale and 0.9.
    EXPECT_GE(panel->getScale(), LayoutFit::kLeastScale);
    EXPECT_LE(panel->getScale(), 0.9f);
    // Closes the list and lets two frames pass before the fixture tears down.
    list->backTapped(nullptr);
    frames(2);
}

// One instance per profile window, each named by test::profileName.
INSTANTIATE_TEST_SUITE_P(Profiles, MissionPanelFitTest, ::testing::ValuesIn(test::kProfileWindows), test::profileName);

} // namespace
