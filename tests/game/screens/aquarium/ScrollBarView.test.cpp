/*
 * Tests the indicator that ScrollBarView::create attaches beside a TableView. It checks the
 * indicator's length, where it sits for each direction, how it follows the content offset, when it
 * hides and how it collapses after scrolling stops. Each table comes from addTable, with Source as
 * both data source and delegate. Source passes every scroll on to the bar's refresh, so once a
 * test stores the bar in source.bar, moving the offset updates the bar within the same call. SetUp
 * writes solid red images under the two scroll bar file names, so the bar shows up as red pixels
 * on the rendered surface. Timed checks advance the fixture one frame at a time through wait.
 */
#include "game/screens/aquarium/ScrollBarView.h"

#include "engine/core/Log.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/extension/TableView.h"
#include "engine/ui/extension/TableViewCell.h"
#include "engine/ui/extension/TableViewDataSource.h"
#include "engine/ui/extension/TableViewDelegate.h"

#include "support/LogCapture.h"
#include "support/SheetFixtures.h"
#include "ui/UiFixture.h"

#include <cmath>

using engine::Color4B;
using engine::Size;
using engine::Vec2;
using engine::extension::ScrollView;
using engine::extension::TableView;
using engine::extension::TableViewCell;

namespace
{

// Cells of one size; every scroll refreshes the bar, as the item list does.
class Source : public engine::extension::TableViewDataSource, public engine::extension::TableViewDelegate
{
public:
    Size cellSizeForTable(TableView*) override { return cellSize; }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t) override
    {
        // Reuses a cell the table has let go of before making a new one; the cells stay empty
        // because only their size matters to the bar.
        TableViewCell* cell = table->dequeueCell();
        return cell ? cell : TableViewCell::create();
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    void tableCellTouched(TableView*, TableViewCell*) override {}
    void scrollViewDidScroll(ScrollView*) override
    {
        // The count lets the horizontal test tell when the row has come to rest; bar stays null
        // until a test stores it, so earlier scrolls are only counted.
        ++scrolls;
        if (bar)
            bar->refresh();
    }

    // Eight 20 x 10 cells give the 80-point content the fixture relies on; tests change cellSize
    // before building a table and count before a reloadData.
    Size cellSize = Size(20, 10);
    ssize_t count = 8;
    ScrollBarView* bar = nullptr;
    int scrolls = 0;
};

const Color4B kBarRed(255, 0, 0, 255);

// A 20 x 40 vertical table at (10, 10) on the 64 x 64 surface (points = pixels), eight 10-point rows:
// content twice the view's height.
class ScrollBarViewTest : public test::UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A solid fill lets a single pixel read tell whether the bar covers a spot.
        test::writeRgbaPng(dir.file("scrollbar_vertical.png"), 10, 20, [](int, int) { return kBarRed; });
        test::writeRgbaPng(dir.file("scrollbar_horizontal.png"), 20, 10, [](int, int) { return kBarRed; });
    }

    TableView* addTable(Size size, bool horizontal = false)
    {
        TableView* table = TableView::create(&source, size);
        table->setDirection(horizontal ? ScrollView::Direction::HORIZONTAL : ScrollView::Direction::VERTICAL);
        // With bouncing off, a drag stops at the content's ends, so offsets stay inside the range
        // the expected bar positions are worked from.
        table->setBounceable(false);
        table->setPosition(Vec2(10, 10));
        // Setting Source as delegate is what routes scrollViewDidScroll, and with it refresh, to
        // Source.
        table->setDelegate(&source);
        // The container takes its size from the cell count on reload, so tests reload again
        // whenever they change count.
        table->reloadData();
        scene->addChild(table);
        return table;
    }

    void wait(float seconds)
    {
        // Seconds become frames at 60 per second, rounded: 0.15 s is 9 frames and 0.65 s is 39.
        const int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < frames; ++i)
            frame();
    }

    Source source;
};

TEST_F(ScrollBarViewTest, ABarHalfTheViewFollowsAVerticalTable)
{
    TableView* table = addTable(Size(20, 40));
    table->setContentOffset(Vec2(0, 0));
    // Direction 1 places a vertical bar at the table's right edge, x 30, less the bar's 10-point
    // width, level with the table's bottom at y 10. Its length is view times view over content: 40
    // * 40 / 80 = 20.
    ScrollBarView* bar = ScrollBarView::create(table, 1);
    ASSERT_NE(bar, nullptr);
    source.bar = bar;
    EXPECT_EQ(bar->getParent(), scene);
    EXPECT_EQ(scene->getChildByTag(ScrollBarView::kTag), bar);
    EXPECT_EQ(bar->getLocalZOrder(), 1000);
    EXPECT_EQ(bar->getPosition(), Vec2(20, 10)); // inside the right edge
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getBar()->getContentSize(), Size(10, 20));
    EXPECT_EQ(bar->getBar()->getPosition(), Vec2(5, 0)); // offset 0: the bottom
    // One rendered frame puts the bar on the surface. At offset 0 it covers pixel row 15 near the
    // table's bottom but not row 45 higher up.
    frame();
    EXPECT_EQ(readPixel(25, 15), kBarRed);
    EXPECT_NE(readPixel(25, 45), kBarRed);

    // The lowest offset is view minus content, 40 - 80 = -40, and there the bar has travelled the
    // free 40 - 20 = 20 points. Source refreshes it inside setContentOffset, so the check needs no
    // extra call.
    table->setContentOffset(Vec2(0, -40)); // the top row shown
    EXPECT_EQ(bar->getBar()->getPositionY(), 20.0f);
    frame();
    EXPECT_EQ(readPixel(25, 45), kBarRed);
    EXPECT_NE(readPixel(25, 15), kBarRed);
}

TEST_F(ScrollBarViewTest, DirectionsPlaceTheIndicator)
{
    TableView* table = addTable(Size(20, 40));
    // Directions 1 and 2 are vertical, inside and outside the right edge. Directions 3 and 0 are
    // horizontal, 6 points above and below the table's y of 10. Direction 7 lands where 0 does.
    const struct
    {
        int direction;
        Vec2 position;
    } cases[] = {{1, Vec2(20, 10)}, {2, Vec2(30, 10)}, {3, Vec2(10, 16)}, {0, Vec2(10, 4)}, {7, Vec2(10, 4)}};
    for (const auto& c : cases)
    {
        ScrollBarView* bar = ScrollBarView::create(table, c.direction);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getPosition(), c.position) << c.direction;
        EXPECT_EQ(bar->isVertical(), c.direction == 1 || c.direction == 2);
        // Removing each bar leaves a single indicator on the scene for the next case.
        bar->removeFromParent();
    }
}

TEST_F(ScrollBarViewTest, LengthsOutsideTheUsefulRangeKeepThePreviousSize)
{
    TableView* table = addTable(Size(20, 40));
    ScrollBarView* bar = ScrollBarView::create(table, 1);
    source.bar = bar;
    ASSERT_EQ(bar->getBar()->getContentSize(), Size(10, 20));

    source.count = 5; // 50 points: 32 long
    table->reloadData();
    // refresh is called by hand after each reload rather than waiting for a scroll callback.
    bar->refresh();
    EXPECT_EQ(bar->getBar()->getContentSize(), Size(10, 32));

    source.count = 40; // 400 points: 4 long, too short to draw
    table->reloadData();
    bar->refresh();
    // getBarLength reports the computed 4 while the sprite keeps its last size of 32, and the bar
    // stays visible.
    EXPECT_FLOAT_EQ(bar->getBarLength(), 4.0f);
    EXPECT_EQ(bar->getBar()->getContentSize(), Size(10, 32));
    EXPECT_TRUE(bar->isVisible());

    source.count = 4; // exactly the view: as long as the view, and nothing to scroll
    table->reloadData();
    bar->refresh();
    EXPECT_EQ(bar->getBar()->getContentSize(), Size(10, 32));
    // Content equal to the view leaves nothing to scroll: the bar hides, and again it does not
    // take the new length.
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ScrollBarViewTest, AnEmptyListHidesTheBarWithoutComputing)
{
    source.count = 0;
    TableView* table = addTable(Size(20, 40));
    // Forcing the container to zero height leaves no content to measure. The checks below show the
    // length stays 0, the position stays finite and the log records no problems.
    table->getContainer()->setContentSize(Size(20, 0));
    test::LogCapture log;
    ScrollBarView* bar = ScrollBarView::create(table, 1);
    ASSERT_NE(bar, nullptr);
    source.bar = bar;
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->getBarLength(), 0.0f);
    // The bar keeps the size and place it would have for eight rows, 10 x 20 at (5, 0), although
    // no length was computed.
    EXPECT_EQ(bar->getBar()->getContentSize(), Size(10, 20));
    EXPECT_EQ(bar->getBar()->getPosition(), Vec2(5, 0));
    bar->refresh();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(std::isfinite(bar->getBar()->getPositionY()));
    EXPECT_TRUE(log.problems().empty());

    source.count = 8; // the list fills: the bar comes back
    table->reloadData();
    bar->refresh();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getBar()->getContentSize(), Size(10, 20));
}

TEST_F(ScrollBarViewTest, AViewWithoutParentGetsNoBar)
{
    TableView* table = TableView::create(&source, Size(20, 40));
    test::LogCapture log;
    // The bar is added to the table's parent, so a table without one gets null and an error
    // logged; a null table is refused the same way.
    EXPECT_EQ(ScrollBarView::create(table, 1), nullptr);
    EXPECT_EQ(ScrollBarView::create(nullptr, 3), nullptr);
    EXPECT_TRUE(log.contains("ScrollBarView", engine::LogLevel::Error));
}

TEST_F(ScrollBarViewTest, TheBarCollapsesHalfASecondAfterTheLastScroll)
{
    TableView* table = addTable(Size(20, 40));
    ScrollBarView* bar = ScrollBarView::create(table, 1);
    source.bar = bar;
    // 0.65 s after creation the vertical bar is flattened to zero width with its height kept: it
    // collapses across its length, not along it.
    wait(0.5f);
    wait(0.15f);
    EXPECT_EQ(bar->getBar()->getScaleX(), 0.0f); // collapsed after creation too
    EXPECT_EQ(bar->getBar()->getScaleY(), 1.0f);

    // A 10-point scroll brings the bar back to full width within 0.1 s.
    table->setContentOffset(Vec2(0, -10));
    wait(0.1f);
    EXPECT_EQ(bar->getBar()->getScaleX(), 1.0f);
    wait(0.3f);
    table->setContentOffset(Vec2(0, -20)); // a second scroll within 0.5 s keeps it up
    // 0.4 s after the second scroll the bar is still full, at 0.55 s it has begun to shrink and at
    // 0.65 s it is gone, so the half-second delay restarts from the last scroll.
    wait(0.4f);
    EXPECT_EQ(bar->getBar()->getScaleX(), 1.0f);
    wait(0.15f);
    EXPECT_LT(bar->getBar()->getScaleX(), 1.0f);
    wait(0.1f);
    EXPECT_EQ(bar->getBar()->getScaleX(), 0.0f);
}

TEST_F(ScrollBarViewTest, AHorizontalRowsBarShowsWhileDraggedAndHidesAfterwards)
{
    // Eight 10-point cells in a 40 x 10 row: a 20-point bar along the bottom edge.
    source.cellSize = Size(10, 10);
    TableView* table = addTable(Size(40, 10), true);
    // Direction 3 lays the bar along the row, with length 40 * 40 / 80 = 20, at (10, 16) as in the
    // direction cases.
    ScrollBarView* bar = ScrollBarView::create(table, 3);
    ASSERT_NE(bar, nullptr);
    source.bar = bar;
    EXPECT_EQ(bar->getBar()->getContentSize(), Size(20, 10));
    EXPECT_EQ(bar->getPosition(), Vec2(10, 16));
    wait(0.7f);
    // A horizontal bar starts flattened across its height, the counterpart of the vertical bar's
    // zero width.
    ASSERT_EQ(bar->getBar()->getScaleY(), 0.0f);

    // A drag from x 45 to 20 in 5-point steps, one frame each, pulls the content left and fires
    // scroll callbacks.
    down(45, 15);
    for (float x = 40; x >= 20; x -= 5)
    {
        move(x, 15);
        frame();
    }
    EXPECT_GT(source.scrolls, 0);
    wait(0.1f);
    EXPECT_EQ(bar->getBar()->getScaleY(), 1.0f);
    // A positive x shows the bar has moved along the row as the content scrolled.
    EXPECT_GT(bar->getBar()->getPositionX(), 0.0f);
    frame();
    // After one more frame is drawn, the pixel 15 points past the bar's x on row 16 is red.
    EXPECT_EQ(readPixel(static_cast<int>(bar->getBar()->getPositionX()) + 15, 16), kBarRed);
    up(20, 15);

    // Wait for the row to come to rest, then for the delay and the collapse.
    int lastScroll = source.scrolls;
    int still = 0;
    // Two frames in a row without a scroll count as rest; 600 frames bound the loop if the row
    // never settles.
    for (int i = 0; i < 600 && still < 2; ++i)
    {
        frame();
        still = source.scrolls == lastScroll ? still + 1 : 0;
        lastScroll = source.scrolls;
    }
    // From rest the bar stays up through 0.4 s and is gone by 0.65 s, flattened in height with its
    // width kept.
    wait(0.4f);
    EXPECT_EQ(bar->getBar()->getScaleY(), 1.0f);
    wait(0.25f);
    EXPECT_EQ(bar->getBar()->getScaleY(), 0.0f);
    EXPECT_EQ(bar->getBar()->getScaleX(), 1.0f);
}

} // namespace
