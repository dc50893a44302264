/*
 * Tests for the collection grid screen. Each test writes a saved catch record through the fixture,
 * opens the grid, and reads its cells from the scroll menu, where every cell is tagged with its
 * creature id. The tests check the cell order, the question marks on uncaught creatures, the new
 * marks, the layout and the scrolling. They also check what survives a trip to the creature pages
 * and what reaches disk. The helpers find a cell by tag, and they scroll the inner container so
 * that a cell is in view before it is tapped.
 */
#include "game/screens/collection/CollectionZukan.h"

#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/DataFiles.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/MenuComponent.h"
#include "game/screens/SaveAllSources.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/ScrollViewEx.h"
#include "game/screens/collection/ZukanFixture.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{

// Fixture on top of test::ZukanTest, with helpers that read the grid's cells and tap them.
class CollectionZukanTest : public test::ZukanTest
{
protected:
    void SetUp() override
    {
        test::ZukanTest::SetUp();
        // Registers the pages' screen name through fakeScreen, so that opening the pages from a
        // cell shows up in screensMade and runningScreen.
        fakeScreen("CollectionZukanSwipeLayer");
    }

    // Returns null when no cell carries the tag; the missing-rarity test relies on this to show
    // that a cell was left out.
    static engine::Node* cellOf(CollectionZukan* grid, int id) { return grid->getScrollMenu()->getChildByTag(id); }

    static bool markShown(CollectionZukan* grid, int id)
    {
        engine::Node* cell = cellOf(grid, id);
        // A cell that is absent, or that has no child tagged kNewMarkTag, counts as showing no
        // mark.
        engine::Node* mark = cell ? cell->getChildByTag(CollectionZukan::kNewMarkTag) : nullptr;
        return mark && mark->isVisible();
    }

    // Looks only at the first Label child of the cell. It is true when that label reads the
    // full-width question mark and is visible, and false when the cell has no label at all.
    static bool questionMark(engine::Node* cell)
    {
        for (engine::Node* child : cell->getChildren())
        {
            if (auto* label = dynamic_cast<engine::Label*>(child))
                return label->getString() == "？" && label->isVisible();
        }
        return false;
    }

    // Returns the tags in child order, which the ordering test treats as the grid's order.
    static std::vector<int> cellTags(CollectionZukan* grid)
    {
        std::vector<int> tags;
        for (engine::Node* cell : grid->getScrollMenu()->getChildren())
            tags.push_back(cell->getTag());
        return tags;
    }

    /// Taps the cell of `id` (`times` in one frame) after scrolling the grid so that the cell is in view.
    void tapCell(CollectionZukan* grid, int id, int times = 1)
    {
        engine::Node* cell = cellOf(grid, id);
        ASSERT_NE(cell, nullptr);
        ScrollViewEx* view = grid->getScrollView();
        const float listHeight = grid->getListLayer()->getContentSize().height;
        const float windowHeight = view->getContentSize().height;
        // Put the cell's centre in the middle of the window.
        float y = windowHeight / 2.0f - cell->getPositionY();
        // Clamps the offset between windowHeight - listHeight (the list's top at the window's top)
        // and 0 (its bottom at the window's bottom). For example, with a 400 window, a 1000 list
        // and a cell at 900, y = 200 - 900 = -700 becomes -600, so the cell shows at 300.
        y = std::min(0.0f, std::max(windowHeight - listHeight, y));
        view->setInnerContainerPosition(engine::Vec2(0.0f, y));
        frame();
        // Several taps in one frame let a test check that a double tap pushes the pages only once.
        for (int i = 0; i < times; ++i)
            tapOn(cell);
        frame();
    }
};

} // namespace

// With an empty record, every cell is a question mark without a new mark, and tapping one selects
// nothing (-1), makes no screen and pushes no scene.
TEST_F(CollectionZukanTest, NothingCaughtShowsFortyQuestionMarksThatOpenNothing)
{
    saveRecord({});
    CollectionZukan* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->getScrollMenu()->getChildrenCount(), 40);
    for (engine::Node* cell : grid->getScrollMenu()->getChildren())
    {
        EXPECT_TRUE(questionMark(cell)) << cell->getTag();
        EXPECT_FALSE(markShown(grid, cell->getTag()));
    }
    EXPECT_TRUE(grid->getZukanIDList().empty());

    tapCell(grid, 38);
    // Leaves time for any transition, so that a late push would still show up in the checks.
    ticks(40);
    EXPECT_EQ(grid->getSelectZukanID(), -1);
    EXPECT_TRUE(screensMade.empty());
    EXPECT_EQ(director->getSceneStackSize(), 1u);
}

TEST_F(CollectionZukanTest, RarestFirstThenByIdAndOnlyCaughtOnesInTheCaughtList)
{
    // Each pair is an id and its new-flag text; "0" means caught but not new.
    saveRecord({{3, "0"}, {37, "0"}, {20, "0"}, {30, "0"}, {0, "0"}});
    CollectionZukan* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    std::vector<int> order;
    for (int first : {36, 28, 16, 0})
    {
        // Builds the expected order as bands of ids: 36..39, then 28..35, 16..27 and 0..15,
        // ascending inside each band, 40 cells in all.
        const int count = first == 36 ? 4 : first == 28 ? 8 : first == 16 ? 12 : 16;
        for (int id = first; id < first + count; ++id)
            order.push_back(id);
    }
    EXPECT_EQ(cellTags(grid), order);
    // The caught list keeps the grid's order: 37 from the first band, then 30, 20, and last 0
    // before 3.
    EXPECT_EQ(ids(grid->getZukanIDList()), (std::vector<int>{37, 30, 20, 0, 3}));
    EXPECT_FALSE(questionMark(cellOf(grid, 37)));
    EXPECT_TRUE(questionMark(cellOf(grid, 36)));
}

// An uncaught cell's question mark is drawn in its middle. The rarity badge stands in the top right corner at
// (cell width - 0.5 x badge width, cell height - 0.2 x badge height), hung over the cell's top edge but clear of
// the row above; the new mark beside it at (-3, badge y).
TEST_F(CollectionZukanTest, QuestionMarksCentredAndBadgesHungOverTheTopEdge)
{
    saveRecord({});
    CollectionZukan* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    int marks = 0, badges = 0;
    for (engine::Node* cell : grid->getScrollMenu()->getChildren())
    {
        SCOPED_TRACE(cell->getTag());
        const engine::Size size = cell->getContentSize();
        for (engine::Node* child : cell->getChildren())
        {
            if (auto* label = dynamic_cast<engine::Label*>(child))
            {
                // The glyph's own box, in the cell's space.
                const engine::Rect ink = label->getTextBounds();
                // The offset between the glyph's centre and the cell's centre, taken in world
                // space so that the two nodes' transforms cancel out.
                const engine::Vec2 middle =
                    child->convertToWorldSpace(engine::Vec2(ink.getMidX(), ink.getMidY())) -
                    cell->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
                EXPECT_LT(std::fabs(middle.x), 2.0f);
                EXPECT_LT(std::fabs(middle.y), 2.0f);
                ++marks;
            }
            else if (child->getLocalZOrder() == 1 && child->getTag() != CollectionZukan::kNewMarkTag)
            {
                // The badge's size in cell space is its content size times its scale, which is
                // what the position formula uses.
                const engine::Size badge = child->getContentSize() * child->getScale();
                EXPECT_FLOAT_EQ(child->getPositionX(), size.width - 0.5f * badge.width);
                EXPECT_FLOAT_EQ(child->getPositionY(), size.height - 0.2f * badge.height);
                const engine::Rect box = child->getBoundingBox();
                EXPECT_GT(box.getMaxY(), size.height) << "over the top edge";
                // The row above starts 1.3 cell heights above this one's centre.
                EXPECT_LT(box.getMaxY() - size.height / 2.0f, 1.3f * size.height - size.height / 2.0f);
                engine::Node* mark = cell->getChildByTag(CollectionZukan::kNewMarkTag);
                ASSERT_NE(mark, nullptr);
                EXPECT_EQ(mark->getPosition(), engine::Vec2(-3.0f, child->getPositionY()));
                ++badges;
            }
        }
    }
    EXPECT_GT(marks, 0);
    // Every one of the 40 cells must carry exactly one badge.
    EXPECT_EQ(badges, 40);
}

TEST_F(CollectionZukanTest, TenRowsFiftyAndTheBarFromTheTopAndAboveTheBottom)
{
    saveRecord({});
    CollectionZukan* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    auto* footer = dynamic_cast<MenuComponent*>(grid->getComponent("MenuComponent"));
    ASSERT_NE(footer, nullptr);
    const float bar = footer->getNaviHeight();
    ASSERT_GT(bar, 0.0f);
    const float cellHeight = cellOf(grid, 0)->getContentSize().height;
    const float listHeight = grid->getListLayer()->getContentSize().height;

    std::vector<float> rows;
    std::vector<float> columns;
    for (engine::Node* cell : grid->getScrollMenu()->getChildren())
    {
        // Counts distinct positions by exact float equality, which works only because every cell
        // in a row or column is given the same value.
        if (std::find(rows.begin(), rows.end(), cell->getPositionY()) == rows.end())
            rows.push_back(cell->getPositionY());
        if (std::find(columns.begin(), columns.end(), cell->getPositionX()) == columns.end())
            columns.push_back(cell->getPositionX());
    }
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(columns.size(), 4u);
    // Column c at c x 1.05 cell widths + 50, which the cell's width centres on the screen.
    const float cellWidth = cellOf(grid, 0)->getContentSize().width;
    std::sort(columns.begin(), columns.end());
    for (size_t c = 0; c < columns.size(); ++c)
        EXPECT_FLOAT_EQ(columns[c], static_cast<float>(c) * 1.05f * cellWidth + 50.0f) << c;
    // Same 70-wide example: the margin is 50 - 35 = 15 on the left and 320 - 305.5 = 14.5 on the
    // right, which is within 1.
    EXPECT_NEAR(columns.front() - 0.5f * cellWidth, 320.0f - (columns.back() + 0.5f * cellWidth), 1.0f);
    // The top row sits 50 plus the footer bar's height below the list's top.
    EXPECT_FLOAT_EQ(listHeight - rows.front(), 50.0f + bar);
    // The bottom row's centre sits 1.3 cell heights, plus 50, plus the bar, above the list's
    // bottom.
    EXPECT_FLOAT_EQ(rows.back(), 1.3f * cellHeight + 50.0f + bar);
    EXPECT_FLOAT_EQ(grid->getListLayer()->getContentSize().width, 320.0f);
}

/// The grid on the window of each kind of device.
using GridWindowTest = test::OnProfileWindow<CollectionZukanTest>;

// Cells scrolled up pass out of sight below the title and the back button, not under them.
TEST_P(GridWindowTest, TheGridEndsBelowTheTitleAndTheBackButton)
{
    saveRecord({});
    CollectionZukan* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    ScrollViewEx* view = grid->getScrollView();
    EXPECT_TRUE(view->isClippingEnabled());
    // The view's clipping box in world space must run from 0 up to the lower bottom edge of the
    // title and the back item, and reach within 10 of that edge.
    const engine::Rect shown = test::worldBox(view);
    const float topRow =
        std::min(test::worldBox(grid->getTitleSprite()).getMinY(), test::worldBox(grid->getBackItem()).getMinY());
    EXPECT_TRUE(test::insideBand(shown, {0.0f, topRow}));
    EXPECT_FLOAT_EQ(shown.getMinY(), 0.0f);
    EXPECT_GT(shown.getMaxY(), topRow - 10.0f);
}

// Runs the window test once for each entry of test::kProfileWindows.
INSTANTIATE_TEST_SUITE_P(Profiles, GridWindowTest, ::testing::ValuesIn(test::kProfileWindows), test::profileName);

// The new flag's text decides the mark; a creature never caught never shows one.
TEST_F(CollectionZukanTest, NewMarkFollowsTheFlagText)
{
    struct Case
    {
        int id;
        const char* flag;
        bool shown;
    };
    // Only "1" and "true" should show a mark. A null flag, an empty string, "0" and "false" should
    // not.
    const Case cases[] = {{0, nullptr, false}, {1, "", false}, {2, "0", false},
                          {3, "false", false}, {4, "1", true}, {5, "true", true}};
    std::map<int, const char*> record;
    for (const Case& c : cases)
        record[c.id] = c.flag;
    saveRecord(record);
    // A flag without a catch.
    ZukanDM::getInstance()->getDict()->setObject(engine::__String::create("1"), "ZukanFlg_6");
    CollectionZukan* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    for (const Case& c : cases)
    {
        EXPECT_EQ(grid->getZukanFlg(c.id), c.shown) << (c.flag ? c.flag : "(none)");
        EXPECT_EQ(markShown(grid, c.id), c.shown) << (c.flag ? c.flag : "(none)");
    }
    EXPECT_TRUE(grid->getZukanFlg(6));
    EXPECT_FALSE(markShown(grid, 6));
}

TEST_F(CollectionZukanTest, TappingANewCreatureClearsItsMarkForGoodAndOpensItsPagesAboveTheGrid)
{
    saveRecord({{12, "1"}, {13, "1"}});
    CollectionZukan* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(markShown(grid, 12));

    // Two taps in one frame must give one select sound and one pushed scene.
    tapCell(grid, 12, 2);
    EXPECT_FALSE(markShown(grid, 12));
    EXPECT_TRUE(markShown(grid, 13));
    EXPECT_EQ(grid->getSelectZukanID(), 12);
    EXPECT_EQ(sounds, std::vector<std::string>{"Sound_SelectTrevani 0.2"});
    EXPECT_EQ(director->getSceneStackSize(), 2u) << "pushed once";
    ticks(40);
    EXPECT_EQ(runningScreen(), "CollectionZukanSwipeLayer");
    // The pages are pushed over the grid, so the grid's instance stays the same object.
    EXPECT_EQ(CollectionZukan::getInstance(), grid) << "the grid stays alive below";

    // The grid goes (back to the hub): its record is written, and a new grid shows no mark.
    director->popScene();
    ticks(3);
    grid->backTapped(nullptr);
    ticks(40);
    EXPECT_EQ(CollectionZukan::getInstance(), nullptr);
    const engine::ValueMap saved = savedRecord("ZukanData");
    ASSERT_NE(saved.find("ZukanFlg_12"), saved.end());
    EXPECT_EQ(saved.at("ZukanFlg_12").asString(), "0");
    EXPECT_EQ(saved.at("ZukanFlg_13").asString(), "1");
    // Drops the in-memory record, so that the new grid reads what was written to disk.
    ZukanDM::resetInstance();
    grid = openGrid();
    EXPECT_FALSE(markShown(grid, 12));
    EXPECT_TRUE(markShown(grid, 13));
}

TEST_F(CollectionZukanTest, ComingBackFromThePagesKeepsTheScrollAndTheCells)
{
    saveRecord({{5, "0"}});
    CollectionZukan* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    engine::Node* firstCell = grid->getScrollMenu()->getChildren().front();
    const engine::Vec2 firstAt = firstCell->getPosition();

    tapCell(grid, 5);
    const float scrolled = grid->getScrollView()->getInnerContainerPosition().y;
    // The grid remembers the inner container's offset at the tap, and restores it when the pages
    // close.
    EXPECT_FLOAT_EQ(grid->getScrollPosY(), scrolled);
    ticks(40);
    // Meanwhile the view is moved, as a rebuild or a jump to the top would do.
    grid->getScrollView()->setInnerContainerPosition(engine::Vec2(0.0f, 0.0f));
    director->popScene();
    tick();
    EXPECT_EQ(runningScreen(), "CollectionZukan");
    EXPECT_FLOAT_EQ(grid->getScrollView()->getInnerContainerPosition().y, scrolled);
    EXPECT_EQ(grid->getScrollMenu()->getChildren().front(), firstCell);
    // The same first-cell object at the same place shows that the cells were neither rebuilt nor
    // slid in again.
    EXPECT_EQ(firstCell->getPosition(), firstAt) << "no second slide-in";
    // The cells open the pages again.
    tapCell(grid, 5);
    EXPECT_EQ(director->getSceneStackSize(), 2u);
}

TEST_F(CollectionZukanTest, FirstEntrySlidesEveryCellInFromTheRight)
{
    saveRecord({});
    // Shown through createScene and read before any tick, so the slide-in has not moved the cells
    // yet.
    show(CollectionZukan::createScene());
    CollectionZukan* grid = CollectionZukan::getInstance();
    ASSERT_NE(grid, nullptr);
    engine::Node* cell = grid->getScrollMenu()->getChildren().front();
    const float firstColumn = 50.0f;
    // Each cell starts one list width (320) to the right of its column and reaches it within 50
    // ticks.
    EXPECT_FLOAT_EQ(cell->getPositionX(), firstColumn + 320.0f);
    ticks(50);
    EXPECT_FLOAT_EQ(cell->getPositionX(), firstColumn);
}

TEST_F(CollectionZukanTest, ACreatureWithoutARarityIsLeftOutWithOneWarning)
{
    engine::ValueVector rows;
    for (int id = 0; id < 40; ++id)
    {
        engine::ValueMap row{{"id", engine::Value(id)}, {"type", engine::Value(100 + id)}};
        if (id != 7)
            row["rareLv"] = engine::Value(id < 16 ? 1 : id < 28 ? 2 : id < 36 ? 3 : 4);
        if (id != 9)
            rows.push_back(engine::Value(row));
    }
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(
        engine::ValueMap{{"status", engine::Value(rows)}}, DataFiles::downloadedTablePath("TrevanidLastInfo")));
    // 7 is caught and new, yet having no rarity keeps it out of both the cells and the caught
    // list.
    saveRecord({{7, "1"}, {8, "1"}});
    test::LogCapture log;
    CollectionZukan* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getScrollMenu()->getChildrenCount(), 38);
    EXPECT_EQ(cellOf(grid, 7), nullptr);
    EXPECT_EQ(cellOf(grid, 9), nullptr);
    EXPECT_EQ(ids(grid->getZukanIDList()), std::vector<int>{8});
    // One warning names both left-out ids together, rather than one line per creature.
    EXPECT_EQ(log.problems(),
              std::vector<std::string>{"CollectionZukan: no rarity for creature 7, 9, left out of the grid"});
}

TEST_F(CollectionZukanTest, SaveAllWritesTheRecordWhileTheGridIsLive)
{
    saveRecord({{1, "1"}});
    CollectionZukan* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    // Clears flag 1 in memory only; saveAll must then write it out while the grid is still open.
    grid->setZukanFlg(1, 0);
    SaveAllSources::set(nullptr);
    GSUtilScreens::getInstance()->saveAll();
    EXPECT_EQ(savedRecord("ZukanData").at("ZukanFlg_1").asString(), "0");
}
