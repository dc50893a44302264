/*
 * Tests for the creature pages opened from a grid cell. The pager holds three CollectionZukanLayer
 * pages tagged 0 to 2 in a ring, and getPageTag names the current one. Arrows and swipes turn the
 * pages through the caught creatures in grid order, wrapping at both ends. Each creature shown
 * loses its new flag in the grid's memory. The tests also cover the name, description and rarity
 * badge, faults in downloaded tables, the tutorial lock, the back and footer exits, opening with
 * no creature chosen, and where the arrows sit on each device window. openOn saves a record, opens
 * the grid and taps a cell, so each test starts with the grid below the pages.
 */
#include "game/screens/collection/CollectionZukanSwipeLayer.h"

#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/DataFiles.h"
#include "game/screens/LayoutFit.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/collection/CollectionZukanLayer.h"
#include "game/screens/collection/ZukanFixture.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

// Fixture that opens the pages from a live grid and reads the pages around the current one.
class CollectionZukanSwipeLayerTest : public test::ZukanTest
{
protected:
    void SetUp() override
    {
        test::ZukanTest::SetUp();
        // Registers the real pages, so that the grid's cell tap pushes them instead of a
        // placeholder screen.
        ScreenRegistry::add("CollectionZukanSwipeLayer", CollectionZukanSwipeLayer::createScene);
    }

    /// The grid over a record of `caught` (all new), then the pages opened on `id` by its cell.
    CollectionZukanSwipeLayer* openOn(const std::vector<int>& caught, int id)
    {
        std::map<int, const char*> record;
        for (int c : caught)
            record[c] = "1";
        saveRecord(record);
        m_grid = openGrid();
        if (!m_grid)
            return nullptr;
        // The grid's own tap, without scrolling to the cell.
        m_grid->zukanTapped(m_grid->getScrollMenu()->getChildByTag(id));
        ticks(45);
        return CollectionZukanSwipeLayer::getInstance();
    }

    // The current page is the one whose tag equals the pager's page tag.
    static CollectionZukanLayer* current(CollectionZukanSwipeLayer* pages)
    {
        return pages->pageWithTag(pages->getPageTag());
    }

    static int currentId(CollectionZukanSwipeLayer* pages) { return current(pages)->getZukanID(); }

    /// Ids of the pages before, at and after the current one.
    static std::vector<int> around(CollectionZukanSwipeLayer* pages)
    {
        // The ring wraps: before tag 0 comes 2, and after tag 2 comes 0. So tag 0 gives the pages
        // tagged 2, 0 and 1.
        const int tag = pages->getPageTag();
        return {pages->pageWithTag(tag == 0 ? 2 : tag - 1)->getZukanID(), currentId(pages),
                pages->pageWithTag(tag == 2 ? 0 : tag + 1)->getZukanID()};
    }

    void arrow(CollectionZukanSwipeLayer* pages, int tag)
    {
        // Taps an arrow on the current page only, then allows 30 ticks for the turn to end.
        tapOn(current(pages)->getMenu()->getChildByTag(tag));
        ticks(30);
    }

    void swipe(float dx)
    {
        down(160.0f, 300.0f);
        for (int i = 1; i <= 6; ++i)
        {
            // Moves in six equal steps, one per frame. With dx = -120 the touch passes x = 140,
            // 120, 100, 80, 60 and 40; a leftward drag shows the next creature.
            move(160.0f + dx * static_cast<float>(i) / 6.0f, 300.0f);
            tick();
        }
        up(160.0f + dx, 300.0f);
        ticks(30);
    }

    bool gridMark(int id) const
    {
        engine::Node* cell = m_grid->getScrollMenu()->getChildByTag(id);
        // Assumes the cell and its mark both exist; there are no null checks here.
        return cell->getChildByTag(CollectionZukan::kNewMarkTag)->isVisible();
    }

    // Set by openOn, or directly by tests that open the grid themselves.
    CollectionZukan* m_grid = nullptr;
};

} // namespace

// With one caught creature, all three pages show it, and turning either way changes nothing.
TEST_F(CollectionZukanSwipeLayerTest, OneCaughtCreatureOnEveryPageWhicheverWayItTurns)
{
    CollectionZukanSwipeLayer* pages = openOn({12}, 12);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(around(pages), (std::vector<int>{12, 12, 12}));
    EXPECT_EQ(pages->getZukanCnt(), 1);
    arrow(pages, CollectionZukanLayer::kRightTag);
    EXPECT_EQ(around(pages), (std::vector<int>{12, 12, 12}));
    arrow(pages, CollectionZukanLayer::kLeftTag);
    arrow(pages, CollectionZukanLayer::kLeftTag);
    EXPECT_EQ(around(pages), (std::vector<int>{12, 12, 12}));
}

// With two caught, the other creature sits on both sides of the current one.
TEST_F(CollectionZukanSwipeLayerTest, TwoCaughtTheOtherOnBothSides)
{
    // Grid order: 30 (rarer) before 12.
    CollectionZukanSwipeLayer* pages = openOn({12, 30}, 30);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(around(pages), (std::vector<int>{12, 30, 12}));
    arrow(pages, CollectionZukanLayer::kRightTag);
    EXPECT_EQ(around(pages), (std::vector<int>{30, 12, 30}));
}

// Five caught, in grid order 38, 30, 20, 0, 5: the pages wrap around both ends.
TEST_F(CollectionZukanSwipeLayerTest, PagesWrapFromTheLastToTheFirstAndBack)
{
    struct Case
    {
        int opened;
        int arrowTag;
        std::vector<int> shown;
    };
    for (const Case& c :
         {Case{5, CollectionZukanLayer::kRightTag, {38, 30, 20}}, Case{38, CollectionZukanLayer::kLeftTag, {5, 0, 20}}})
    {
        SCOPED_TRACE(c.opened);
        CollectionZukanSwipeLayer* pages = openOn({0, 5, 20, 30, 38}, c.opened);
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(currentId(pages), c.opened);
        std::vector<int> shown;
        for (int i = 0; i < 3; ++i)
        {
            arrow(pages, c.arrowTag);
            shown.push_back(currentId(pages));
        }
        EXPECT_EQ(shown, c.shown);
        // Closes the pages before the next case, which saves a fresh record and opens a new grid.
        director->popScene();
        ticks(3);
    }
}

TEST_F(CollectionZukanSwipeLayerTest, EveryCreatureShownLosesItsNewFlagByTapArrowOrSwipe)
{
    CollectionZukanSwipeLayer* pages = openOn({0, 5, 20}, 20);
    ASSERT_NE(pages, nullptr);
    // Grid order 20, 0, 5.
    EXPECT_FALSE(m_grid->getZukanFlg(20));
    EXPECT_FALSE(gridMark(20));
    EXPECT_TRUE(m_grid->getZukanFlg(0));
    EXPECT_TRUE(gridMark(0));

    arrow(pages, CollectionZukanLayer::kRightTag);
    EXPECT_EQ(currentId(pages), 0);
    EXPECT_FALSE(m_grid->getZukanFlg(0));
    EXPECT_FALSE(gridMark(0));
    EXPECT_TRUE(m_grid->getZukanFlg(5));

    // A leftward swipe turns one page on, from 0 to 5, just as the right arrow did.
    swipe(-120.0f);
    EXPECT_EQ(currentId(pages), 5);
    EXPECT_FALSE(m_grid->getZukanFlg(5));
    EXPECT_FALSE(gridMark(5));
    // Only in memory: the disk learns it with the grid's saves.
    EXPECT_EQ(savedRecord("ZukanData").at("ZukanFlg_5").asString(), "1");
}

TEST_F(CollectionZukanSwipeLayerTest, ShowsTheNameDescriptionAndRarityOfTheCurrentCreature)
{
    CollectionZukanSwipeLayer* pages = openOn({0, 38}, 38);
    ASSERT_NE(pages, nullptr);
    const TrevanidDM* kinds = m_grid->getTrevanidDM();
    // A creature's kind is typeno 100 + id, so creature 38 reads kind 138 and shows the rarity-4
    // badge frame.
    EXPECT_EQ(pages->getNameLabel()->getString(), kinds->getInfoByTypeno(138).at("name").asString());
    EXPECT_EQ(pages->getDescriptionLabel()->getString(), kinds->getInfoByTypeno(138).at("description").asString());
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    EXPECT_EQ(pages->getRareSprite()->getSpriteFrame(), frames->getSpriteFrameByName("txt_zukan_rare_104.png"));
    // Going right from 38, the last in grid order, wraps to 0, which gives kind 100 and the
    // rarity-1 badge.
    arrow(pages, CollectionZukanLayer::kRightTag);
    EXPECT_EQ(pages->getNameLabel()->getString(), kinds->getInfoByTypeno(100).at("name").asString());
    EXPECT_EQ(pages->getRareSprite()->getSpriteFrame(), frames->getSpriteFrameByName("txt_zukan_rare_101.png"));
    // The name stands above its description, not over it.
    EXPECT_FALSE(
        pages->getNameLabel()->getBoundingBox().intersectsRect(pages->getDescriptionLabel()->getBoundingBox()));
    // Both read from the panel's top, and the badge lies inside it.
    const engine::Size panel = pages->getDescriptionBg()->getContentSize();
    // The name's bottom edge lies above the panel's middle.
    EXPECT_GT(pages->getNameLabel()->getBoundingBox().getMinY(), panel.height / 2.0f);
    const engine::Rect badge = pages->getRareSprite()->getBoundingBox();
    EXPECT_GE(badge.getMinX(), 0.0f);
    EXPECT_LE(badge.getMaxX(), panel.width);
    EXPECT_LE(badge.getMaxY(), panel.height);
}

TEST_F(CollectionZukanSwipeLayerTest, AnArrowWorksOncePerPageChange)
{
    CollectionZukanSwipeLayer* pages = openOn({0, 5, 20, 30}, 30);
    ASSERT_NE(pages, nullptr);
    CollectionZukanLayer* page = current(pages);
    ASSERT_TRUE(page->getMenu()->isEnabled());
    engine::Node* right = page->getMenu()->getChildByTag(CollectionZukanLayer::kRightTag);
    // The first tap disables the menu until the turn ends, so the second tap in the same frame is
    // lost.
    tapOn(right);
    EXPECT_FALSE(page->getMenu()->isEnabled());
    tapOn(right);
    ticks(30);
    EXPECT_EQ(currentId(pages), 20) << "one page on, not two";
    // The new current page has its own menu enabled again.
    EXPECT_TRUE(current(pages)->getMenu()->isEnabled());
}

TEST_F(CollectionZukanSwipeLayerTest, DuringATutorialTheFirstPageChangeLocksThePages)
{
    std::map<int, const char*> record{{0, "1"}, {5, "1"}, {20, "1"}};
    saveRecord(record);
    m_grid = openGrid();
    ASSERT_NE(m_grid, nullptr);
    // Tutorial step 30 is set before the cell is tapped, so the pages open already locked.
    GameSettings::getInstance()->setTutorialStep(30);
    m_grid->zukanTapped(m_grid->getScrollMenu()->getChildByTag(0));
    ticks(45);
    CollectionZukanSwipeLayer* pages = CollectionZukanSwipeLayer::getInstance();
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->getPager()->isMoving());
    // All three pages show the opened creature, so there is nothing to turn to.
    EXPECT_EQ(around(pages), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pages->getRareSprite()->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("txt_zukan_rare_101.png"));
    EXPECT_EQ(pages->getNameLabel()->getString(), m_grid->getTrevanidDM()->getInfoByTypeno(100).at("name").asString());
    swipe(-120.0f);
    EXPECT_EQ(around(pages), (std::vector<int>{0, 0, 0}));
    // The swipe did not reach 5, so its new flag is untouched.
    EXPECT_TRUE(m_grid->getZukanFlg(5));
}

TEST_F(CollectionZukanSwipeLayerTest, BackPopsToTheGridOnce)
{
    CollectionZukanSwipeLayer* pages = openOn({0, 5}, 5);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(director->getSceneStackSize(), 2u);
    tapOn(pages->getBackItem());
    // The second tap must not pop the grid as well.
    tapOn(pages->getBackItem());
    ticks(3);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    EXPECT_EQ(runningScreen(), "CollectionZukan");
    EXPECT_EQ(sounds.back(), "Sound_Cancel 0.2");
}

// A downloaded table may lack texts or give a rarity without a badge: the texts go empty, the badge stays,
// and each creature's fault is logged once however often it is shown.
TEST_F(CollectionZukanSwipeLayerTest, DownloadedTablesLackingFieldsGiveEmptyTextsAndThePreviousBadge)
{
    saveRecord({{0, "1"}, {5, "1"}, {20, "1"}, {30, "1"}});
    m_grid = openGrid();
    ASSERT_NE(m_grid, nullptr);
    // Downloaded tables read by the pages: 5 without a type, 30 of a rarity without a badge, kind 100
    // without a description.
    engine::ValueVector rows;
    // In these rows, 30 gets rareLv 5 instead of its band's 3, and 5 has no type. The grid was
    // built before the files were written, so its order stays 30, 20, 0, 5.
    for (int id = 0; id < 40; ++id)
    {
        engine::ValueMap row{{"id", engine::Value(id)},
                             {"rareLv", engine::Value(id == 30  ? 5
                                                      : id < 16 ? 1
                                                      : id < 28 ? 2
                                                      : id < 36 ? 3
                                                                : 4)}};
        if (id != 5)
            row["type"] = engine::Value(100 + id);
        rows.push_back(engine::Value(row));
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->writeValueMapToFile(engine::ValueMap{{"status", engine::Value(rows)}},
                                           DataFiles::downloadedTablePath("TrevanidLastInfo")));
    engine::ValueVector kinds;
    for (int id = 0; id < 40; ++id)
    {
        engine::ValueMap kind{{"typeno", engine::Value(100 + id)}, {"name", engine::Value("名" + std::to_string(id))}};
        // Kind 100, which belongs to creature 0, gets a name but no description.
        if (id != 0)
            kind["description"] = engine::Value("说明");
        kinds.push_back(engine::Value(kind));
    }
    ASSERT_TRUE(files->writeValueMapToFile(engine::ValueMap{{"status", engine::Value(kinds)}},
                                           DataFiles::downloadedTablePath("TrevanidItem")));
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();

    test::LogCapture log;
    // Tapped after the files are written, so the pages read the changed tables.
    m_grid->zukanTapped(m_grid->getScrollMenu()->getChildByTag(20));
    ticks(45);
    CollectionZukanSwipeLayer* pages = CollectionZukanSwipeLayer::getInstance();
    ASSERT_NE(pages, nullptr);
    // Grid order 30, 20, 0, 5.
    EXPECT_EQ(pages->getNameLabel()->getString(), "名20");
    EXPECT_EQ(pages->getRareSprite()->getSpriteFrame(), frames->getSpriteFrameByName("txt_zukan_rare_102.png"));
    arrow(pages, CollectionZukanLayer::kLeftTag);
    EXPECT_EQ(currentId(pages), 30);
    EXPECT_EQ(pages->getNameLabel()->getString(), "名30");
    // Creature 30's badge frame cannot be found, so the sprite keeps the frame it had for 20
    // (rarity 2).
    EXPECT_EQ(pages->getRareSprite()->getSpriteFrame(), frames->getSpriteFrameByName("txt_zukan_rare_102.png"));
    arrow(pages, CollectionZukanLayer::kRightTag);
    arrow(pages, CollectionZukanLayer::kRightTag);
    EXPECT_EQ(currentId(pages), 0);
    EXPECT_EQ(pages->getNameLabel()->getString(), "名0");
    EXPECT_EQ(pages->getDescriptionLabel()->getString(), "");
    EXPECT_EQ(pages->getRareSprite()->getSpriteFrame(), frames->getSpriteFrameByName("txt_zukan_rare_101.png"));
    arrow(pages, CollectionZukanLayer::kRightTag);
    EXPECT_EQ(currentId(pages), 5);
    // Without a type there is no kind to read, so both the name and the description go empty.
    EXPECT_EQ(pages->getNameLabel()->getString(), "");
    EXPECT_EQ(pages->getDescriptionLabel()->getString(), "");
    for (int i = 0; i < 8; ++i)
        arrow(pages, CollectionZukanLayer::kRightTag);
    EXPECT_EQ(log.problems(), (std::vector<std::string>{
                                  "CollectionZukanSwipeLayer: creature 30 has no badge \"txt_zukan_rare_105.png\"",
                                  "CollectionZukanSwipeLayer: creature 0 has no \"description\"",
                                  "CollectionZukanSwipeLayer: creature 5 has no \"type\""}));
}

// Grid -> pages -> footer to the lab -> a catch -> footer: each change leaves one scene, the grid goes with
// the pages, and the record on disk keeps the catch.
TEST_F(CollectionZukanSwipeLayerTest, AFooterChangeFromThePagesLeavesOneSceneAndKeepsLaterCatches)
{
    // A lab with its footer, so the play can go on from it.
    ScreenRegistry::add("LabScene",
                        []
                        {
                            engine::Scene* made = engine::Scene::create();
                            engine::Layer* layer = engine::Layer::create();
                            layer->setName("LabScene");
                            int tab = 2;
                            // The lab gets the same footer component, with tab index 2, so the
                            // footer can be tapped again from there.
                            layer->addComponent(MenuComponent::create(&tab));
                            made->addChild(layer);
                            return made;
                        });
    fakeScreen("SettingLayer");
    CollectionZukanSwipeLayer* pages = openOn({0, 5}, 5);
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(director->getSceneStackSize(), 2u);
    auto* footer = dynamic_cast<MenuComponent*>(pages->getComponent("MenuComponent"));
    ASSERT_NE(footer, nullptr);
    // Footer item 1 leads to the lab. The check is that the grid and the pages leave together,
    // with 5's cleared flag already saved.
    tapOn(footer->getMenu()->getChildren().at(1));
    ticks(40);
    ASSERT_EQ(runningScreen(), "LabScene");
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    EXPECT_EQ(CollectionZukan::getInstance(), nullptr) << "the grid went with the pages";
    EXPECT_EQ(CollectionZukanSwipeLayer::getInstance(), nullptr);
    EXPECT_EQ(savedRecord("ZukanData").at("ZukanFlg_5").asString(), "0");

    // A catch, saved as the aquarium saves it; then the footer again.
    ZukanDM::getInstance()->addCatch(9);
    ASSERT_TRUE(ZukanDM::getInstance()->save());
    engine::Node* lab = director->getRunningScene()->getChildByName("LabScene");
    auto* labFooter = dynamic_cast<MenuComponent*>(lab->getComponent("MenuComponent"));
    ASSERT_NE(labFooter, nullptr);
    tapOn(labFooter->getMenu()->getChildren().at(4));
    ticks(40);
    EXPECT_EQ(runningScreen(), "SettingLayer");
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    const engine::ValueMap saved = savedRecord("ZukanData");
    ASSERT_NE(saved.find("ZukanID_9"), saved.end());
    EXPECT_EQ(saved.at("ZukanFlg_9").asString(), "1");
    EXPECT_EQ(saved.at("ZukanFlg_5").asString(), "0");
}

// Opened by name rather than from a cell: the first caught creature, or creature 0 with a warning when
// nothing was caught.
TEST_F(CollectionZukanSwipeLayerTest, OpenedWithoutAChosenCreatureShowsTheFirstCaughtOne)
{
    saveRecord({{0, "1"}, {30, "1"}});
    m_grid = openGrid();
    ASSERT_NE(m_grid, nullptr);
    {
        test::LogCapture log;
        // Pushed without a cell tap, so no creature is chosen. The first caught in grid order (30)
        // is shown, and no warning is logged.
        director->pushScene(CollectionZukanSwipeLayer::createScene());
        ticks(40);
        CollectionZukanSwipeLayer* pages = CollectionZukanSwipeLayer::getInstance();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(around(pages), (std::vector<int>{0, 30, 0}));
        EXPECT_TRUE(log.problems().empty());
        director->popScene();
        ticks(3);
    }
    // With nothing caught, the pages fall back to creature 0 on all three pages and log one
    // warning.
    saveRecord({});
    m_grid = openGrid();
    test::LogCapture log;
    director->pushScene(CollectionZukanSwipeLayer::createScene());
    ticks(40);
    CollectionZukanSwipeLayer* pages = CollectionZukanSwipeLayer::getInstance();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(around(pages), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(log.problems(),
              std::vector<std::string>{"CollectionZukanSwipeLayer: no caught creature to show; showing creature 0"});
}

namespace
{

using CreaturePageFitTest = test::OnProfileWindow<CollectionZukanSwipeLayerTest>;

// Every page's arrows stand whole on the screen beside the description panel, not behind it; where half the
// window's height clears the panel they stay there.
TEST_P(CreaturePageFitTest, TheArrowsStandWholeAboveThePanel)
{
    CollectionZukanSwipeLayer* pages = openOn({0, 5, 20}, 5);
    ASSERT_NE(pages, nullptr);
    const engine::Size win = director->getWinSize();
    const engine::Rect panel = test::worldBox(pages->getDescriptionBg());
    // The description panel's bottom edge must equal the footer bar's top.
    EXPECT_FLOAT_EQ(panel.getMinY(), MenuComponent::findFor(pages)->getBarTop()) << "the panel sits on the bar";
    for (engine::Layer* layer : pages->getPager()->getPages())
    {
        auto* page = dynamic_cast<CollectionZukanLayer*>(layer);
        ASSERT_NE(page, nullptr);
        for (int tag : {CollectionZukanLayer::kLeftTag, CollectionZukanLayer::kRightTag})
        {
            SCOPED_TRACE(tag);
            engine::Node* arrow = page->getMenu()->getChildByTag(tag);
            ASSERT_NE(arrow, nullptr);
            // Each arrow on every page must lie between the panel's top plus the gap and the
            // window's top.
            EXPECT_TRUE(test::insideBand(arrow, {panel.getMaxY() + LayoutFit::kGap, win.height}));
            if (page == current(pages))
            {
                const engine::Rect box = test::worldBox(arrow);
                EXPECT_GE(box.getMinX(), 0.0f);
                EXPECT_LE(box.getMaxX(), win.width);
            }
            // When an arrow centred at half the height would clear the panel, it must stay there.
            // For example, with a 480 window and a 40 arrow, its bottom at 220 must reach the
            // panel top plus the gap.
            if (win.height / 2.0f - arrow->getContentSize().height / 2.0f >= panel.getMaxY() + LayoutFit::kGap)
            {
                EXPECT_FLOAT_EQ(arrow->getPositionY(), win.height / 2.0f);
            }
        }
    }
}

// A page's arrows rise over whatever floor they are handed, keeping the gap above it, and stay where they stand
// when it lies lower.
TEST_P(CreaturePageFitTest, TheArrowsClearTheFloorTheyAreHanded)
{
    const float half = GetParam().height / 2.0f;
    int id = 0;
    // Built alone for creature 0, and held by a RefPtr because it is never added to a scene.
    engine::RefPtr<CollectionZukanLayer> page(CollectionZukanLayer::create(&id));
    ASSERT_NE(page, nullptr);
    engine::Node* left = page->getMenu()->getChildByTag(CollectionZukanLayer::kLeftTag);
    ASSERT_NE(left, nullptr);
    const float arrow = left->getContentSize().height;
    // Floors under the arrows, just touching them, and over them.
    for (float floor : {0.0f, half - arrow / 2.0f - LayoutFit::kGap, half, half + 60.0f})
    {
        SCOPED_TRACE(floor);
        page->keepArrowsAbove(floor);
        for (int tag : {CollectionZukanLayer::kLeftTag, CollectionZukanLayer::kRightTag})
        {
            engine::Node* node = page->getMenu()->getChildByTag(tag);
            // Expected height is max(half, floor + gap + arrow / 2). For example, with half 240
            // and a 40 arrow, a floor at 240 lifts the arrows to 260 plus the gap.
            EXPECT_FLOAT_EQ(node->getPositionY(), std::max(half, floor + LayoutFit::kGap + arrow / 2.0f)) << tag;
        }
    }
}

// Runs both fit tests once for each device window profile.
INSTANTIATE_TEST_SUITE_P(Profiles, CreaturePageFitTest, ::testing::ValuesIn(test::kProfileWindows), test::profileName);

} // namespace
