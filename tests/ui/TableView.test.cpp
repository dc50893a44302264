/*
 * Exercises TableView through a Source that is both its data source and its delegate. Source hands
 * out cells, reusing dequeued ones, and counts requests, creations, count reads and recycles. It
 * also logs highlight and tap callbacks, and optional hooks let it reload or remove the table from
 * inside a callback. The fixture registers a 163-dpi device for each test and restores the
 * previous one afterwards, and addTable builds, positions, reloads and shows a table in one frame.
 * Helpers check which indices are in use and that cells in use and free cells never overlap.
 */
#include "engine/ui/extension/TableView.h"

#include "engine/core/DeviceProtocol.h"
#include "engine/core/RefPtr.h"
#include "engine/ui/extension/TableViewDataSource.h"
#include "engine/ui/extension/TableViewDelegate.h"

#include "UiFixture.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using engine::Size;
using engine::Vec2;
using engine::extension::TableView;
using engine::extension::TableViewCell;

namespace
{

// Reports a fixed 163 dpi; the accelerometer calls do nothing.
class TableScreen163 : public engine::DeviceProtocol
{
public:
    void setAccelerometerEnabled(bool) override {}
    void setAccelerometerInterval(float) override {}
    int getDPI() override { return 163; }
};

// Cells of one size; reuses dequeued cells and records what happens.
class Source : public engine::extension::TableViewDataSource, public engine::extension::TableViewDelegate
{
public:
    // onSize runs before the size is returned, so a test can reload the table while it is asking
    // for a size.
    Size cellSizeForTable(TableView* table) override
    {
        if (onSize)
            onSize(table);
        return cellSize;
    }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override
    {
        ++requests;
        if (onRequest)
            onRequest(table, idx);
        // nullIndex -1 matches no index, so by default every request gets a cell.
        if (idx == nullIndex)
            return nullptr;
        // A free cell is reused when the queue has one; lastDequeued records the result, null when
        // the queue was empty.
        TableViewCell* cell = table->dequeueCell();
        lastDequeued = cell;
        if (!cell)
        {
            cell = TableViewCell::create();
            ++made;
        }
        return cell;
    }
    ssize_t numberOfCellsInTableView(TableView*) override
    {
        ++countReads;
        return count;
    }
    void tableCellTouched(TableView* table, TableViewCell* cell) override
    {
        events.push_back("tap " + std::to_string(cell->getIdx()));
        if (onTouched)
            onTouched(table);
    }
    void tableCellHighlight(TableView*, TableViewCell* cell) override
    {
        events.push_back("highlight " + std::to_string(cell->getIdx()));
    }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override
    {
        events.push_back("unhighlight " + std::to_string(cell->getIdx()));
    }
    // onRecycle runs from inside the table's recycling, so a test can reload from there.
    void tableCellWillRecycle(TableView* table, TableViewCell* cell) override
    {
        ++recycled;
        if (onRecycle)
            onRecycle(table, cell);
    }

    Size cellSize = Size(100, 50);
    ssize_t count = 10;
    ssize_t nullIndex = -1;
    int requests = 0;
    int made = 0;
    int countReads = 0;
    int recycled = 0;
    TableViewCell* lastDequeued = nullptr;
    std::vector<std::string> events;
    std::function<void(TableView*)> onTouched;
    std::function<void(TableView*, ssize_t)> onRequest;
    std::function<void(TableView*)> onSize;
    std::function<void(TableView*, TableViewCell*)> onRecycle;
};

// Sorted, so the tests can compare with ranges without relying on the order getCellsInUse gives.
std::vector<ssize_t> indicesInUse(const TableView* table)
{
    std::vector<ssize_t> result;
    for (TableViewCell* cell : table->getCellsInUse())
        result.push_back(cell->getIdx());
    std::sort(result.begin(), result.end());
    return result;
}

// Each cell in use sits in the container at its own index, below the count;
// each free cell is queued once, out of use, with no index and no parent.
// Takes the free cells out of the queue to look at them.
void expectCellsConsistent(TableView* table)
{
    std::set<ssize_t> shown;
    for (TableViewCell* cell : table->getCellsInUse())
    {
        EXPECT_GE(cell->getIdx(), 0);
        EXPECT_LT(cell->getIdx(), table->getCellCount());
        EXPECT_TRUE(shown.insert(cell->getIdx()).second) << "index " << cell->getIdx() << " shown twice";
        EXPECT_EQ(cell->getParent(), table->getContainer());
        EXPECT_EQ(table->cellAtIndex(cell->getIdx()), cell);
    }
    // Equal counts mean no freed cell stays attached to the container.
    EXPECT_EQ(table->getContainer()->getChildrenCount(), static_cast<ssize_t>(table->getCellsInUse().size()));
    std::set<TableViewCell*> free;
    // Draining the queue empties it for good, so this check belongs at the end of a test.
    while (TableViewCell* cell = table->dequeueCell())
    {
        EXPECT_TRUE(free.insert(cell).second) << "a cell queued twice";
        EXPECT_EQ(cell->getIdx(), -1);
        EXPECT_EQ(cell->getParent(), nullptr);
        EXPECT_FALSE(table->getCellsInUse().contains(cell)) << "a cell both free and in use";
    }
}

// Inclusive at both ends: range(0, 4) is 0, 1, 2, 3, 4.
std::vector<ssize_t> range(ssize_t first, ssize_t last)
{
    std::vector<ssize_t> result;
    for (ssize_t i = first; i <= last; ++i)
        result.push_back(i);
    return result;
}

// A 100 x 200 table at (100, 50) on a 480 x 320 screen of 163 dpi.
class TableViewTest : public test::UiFixture
{
protected:
    Size viewSize() const override { return Size(480, 320); }

    void SetUp() override
    {
        UiFixture::SetUp();
        previousDevice = engine::DeviceProtocol::getRegisteredInstance();
        // Swaps in the 163-dpi screen; TearDown puts the previous device back before the fixture's
        // own teardown.
        engine::DeviceProtocol::registerInstance(&screen);
    }
    void TearDown() override
    {
        engine::DeviceProtocol::registerInstance(previousDevice);
        UiFixture::TearDown();
    }
    // Defaults give a 100 x 200 vertical table filling top-down; the delegate is set and the data
    // reloaded before the table is shown.
    TableView* addTable(Size size = Size(100, 200), bool topDown = true, bool horizontal = false)
    {
        TableView* table = TableView::create(&source, size);
        if (horizontal)
            table->setDirection(engine::extension::ScrollView::Direction::HORIZONTAL);
        if (topDown)
            table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
        table->setPosition(Vec2(100, 50));
        table->setDelegate(&source);
        table->reloadData();
        scene->addChild(table);
        frame();
        return table;
    }

    TableScreen163 screen;
    engine::DeviceProtocol* previousDevice = nullptr;
    // Ten 100 x 50 cells by default, so a vertical container is 500 points tall.
    Source source;
};

TEST_F(TableViewTest, TopDownShowsTheFirstCellsWithCellZeroAtTheTop)
{
    TableView* table = addTable();
    // Top-down opens at the top: offset 200 - 500 = -300 shows container y 300..500.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 200 - 500));
    // Four cells fill the view, but cell 4 (250..300) touches its lower edge and is in use too,
    // making five.
    EXPECT_EQ(indicesInUse(table), range(0, 4));
    // Cell i sits at (9 - i) x 50: cell 0 at 450, cell 4 at 250.
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 450));
    EXPECT_EQ(table->cellAtIndex(4)->getPosition(), Vec2(0, 250));
    EXPECT_EQ(table->cellAtIndex(5), nullptr);
}

TEST_F(TableViewTest, BottomUpPutsCellZeroAtTheBottom)
{
    TableView* table = addTable(Size(100, 200), false);
    // The view opens on the container's top end: the last cells.
    EXPECT_EQ(indicesInUse(table), range(5, 9)); // cell 5 ends at the lower edge
    table->setContentOffset(Vec2(0, 0));
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    // Bottom-up places cell i at i x 50.
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 0));
    EXPECT_EQ(table->cellAtIndex(3)->getPosition(), Vec2(0, 150));
}

TEST_F(TableViewTest, CellsLeavingTheViewAreReusedByTheNextRequest)
{
    // Three 100-point cells across a 250-point horizontal view; all three overlap it at offset 0.
    source.count = 3;
    source.cellSize = Size(100, 100);
    TableView* table = addTable(Size(250, 100), true, true);
    EXPECT_EQ(indicesInUse(table), range(0, 2));
    TableViewCell* first = table->cellAtIndex(0);
    // At -120 the view shows container x 120..370; cell 0 (0..100) leaves and is queued free.
    table->setContentOffset(Vec2(-120, 0));
    EXPECT_EQ(indicesInUse(table), range(1, 2));
    EXPECT_EQ(table->getFreeCellCount(), 1);
    EXPECT_EQ(first->getIdx(), -1);
    EXPECT_EQ(first->getParent(), nullptr);
    // Back at 0, the request for cell 0 dequeues that same cell, and no fourth cell is made.
    table->setContentOffset(Vec2(0, 0));
    EXPECT_EQ(source.lastDequeued, first);
    EXPECT_EQ(table->cellAtIndex(0), first);
    EXPECT_EQ(source.made, 3);
}

TEST_F(TableViewTest, ATapHighlightsThenReportsAtRelease)
{
    TableView* table = addTable();
    (void)table;
    // Screen y 240 is 190 into the table; at offset -300 that is container y 490, inside cell 0
    // (450..500).
    tap(150, 240); // the top cell: index 0
    EXPECT_EQ(source.events, (std::vector<std::string>{"highlight 0", "unhighlight 0", "tap 0"}));
}

TEST_F(TableViewTest, ADragUnhighlightsAndTapsNothing)
{
    addTable();
    // Screen y 145 is container y 395, in cell 2 (350..400); a 10-point move then makes the touch
    // a drag.
    down(150, 145);
    move(150, 155);
    up(150, 155);
    EXPECT_EQ(source.events, (std::vector<std::string>{"highlight 2", "unhighlight 2"}));
}

TEST_F(TableViewTest, ATouchEndingOutsideTheTableUnhighlightsAndTapsNothing)
{
    addTable();
    down(150, 145);
    // (400, 300) lies outside the table's x 100..200, so the release is no tap; a later tap on
    // cell 2 still reports.
    up(400, 300);
    EXPECT_EQ(source.events, (std::vector<std::string>{"highlight 2", "unhighlight 2"}));
    tap(150, 145);
    EXPECT_EQ(source.events.back(), "tap 2");
}

TEST_F(TableViewTest, ASecondFingerCancelsTheTap)
{
    addTable();
    // The third argument is the touch id: two fingers down at once.
    down(150, 145, 1);
    down(160, 145, 2);
    up(160, 145, 2);
    up(150, 145, 1);
    EXPECT_EQ(source.events, (std::vector<std::string>{"highlight 2", "unhighlight 2"}));
}

TEST_F(TableViewTest, FillOrderChangeWithoutCellsDoesNotReload)
{
    source.count = 0;
    // Made but never shown; the RefPtr keeps it alive.
    TableView* table = TableView::create(&source, Size(100, 200));
    engine::RefPtr<TableView> keep(table);
    const int reads = source.countReads;
    // Changing the fill order with no cells reads the count no more times and leaves no cell made.
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    EXPECT_EQ(source.countReads, reads);
    EXPECT_EQ(table->dequeueCell(), nullptr);
}

TEST_F(TableViewTest, NoCellsGiveNoContent)
{
    source.count = 0;
    TableView* table = addTable();
    // Zero cells give a zero content size, no cell requests, and nothing to tap.
    EXPECT_EQ(table->getContentSize(), Size(0, 0));
    EXPECT_TRUE(table->getCellsInUse().empty());
    EXPECT_EQ(source.requests, 0);
    tap(150, 145);
    EXPECT_TRUE(source.events.empty());
}

TEST_F(TableViewTest, ACountGrownWithoutReloadIsIgnoredUntilTheNextReload)
{
    TableView* table = addTable();
    // The count changes without a reload, so the table still has ten: offset 0 shows the bottom
    // end of those ten, cells 5..9.
    source.count = 40;
    table->setContentOffset(Vec2(0, 0)); // the far end of the reloaded ten
    EXPECT_EQ(indicesInUse(table), range(5, 9));
    table->reloadData();
    // Only reloadData reads the new count.
    EXPECT_EQ(table->getCellCount(), 40);
}

TEST_F(TableViewTest, ANullCellIsLoggedAndSkipped)
{
    test::LogCapture log;
    // The source returns null for index 2, which is left out of the cells in use.
    source.nullIndex = 2;
    TableView* table = addTable();
    EXPECT_EQ(indicesInUse(table), (std::vector<ssize_t>{0, 1, 3, 4}));
    EXPECT_TRUE(log.contains("TableView", engine::LogLevel::Warning));
    // After a one-point scroll the log holds exactly one line containing "no cell".
    table->setContentOffset(table->getContentOffset() + Vec2(0, 1));
    EXPECT_EQ(log.count("no cell"), 1u);
}

TEST_F(TableViewTest, ADelegateMayRemoveTheTableWhenTapped)
{
    TableView* table = addTable();
    // The delegate takes the table out of the scene during its own tap callback; the tap is still
    // reported and the next frame still runs.
    source.onTouched = [](TableView* t) { t->removeFromParent(); };
    tap(150, 240);
    EXPECT_EQ(source.events.back(), "tap 0");
    (void)table;
    frame();
}

TEST_F(TableViewTest, TenThousandRowsKeepOnlyTheVisibleCells)
{
    source.count = 10000;
    // 10000 cells of 40 points; twelve fill the 480-point view.
    source.cellSize = Size(320, 40);
    TableView* table = addTable(Size(320, 480));
    const int visible = 480 / 40;
    size_t most = 0;
    for (int i = 0; i < 600; ++i)
    {
        // 600 steps of 7 points scroll 4200 points; at every frame the container holds exactly the
        // cells in use.
        table->setContentOffset(table->getContentOffset() + Vec2(0, 7));
        frame();
        most = std::max(most, static_cast<size_t>(table->getCellsInUse().size()));
        ASSERT_EQ(table->getContainer()->getChildrenCount(), static_cast<ssize_t>(table->getCellsInUse().size()));
    }
    // Partly shown cells at both ends, and a cell whose edge touches the view's edge.
    EXPECT_LE(most, static_cast<size_t>(visible + 2));
    // With free cells reused, no more cells are made than are ever shown at once.
    EXPECT_LE(source.made, visible + 2);
    const std::vector<ssize_t> inUse = indicesInUse(table);
    const ssize_t first = inUse.front();
    // The indices in use form one unbroken run.
    EXPECT_EQ(inUse, range(first, first + static_cast<ssize_t>(inUse.size()) - 1));
    // 4200 points down: cell 105 starts at the view's top edge (104 ends there).
    EXPECT_GE(first, 104);
    EXPECT_LE(first, 105);
}

TEST_F(TableViewTest, ADataSourceThatShrinksAndReloadsWhileAskedForACell)
{
    bool shrunk = false;
    // Fires once, on the request for cell 3, and shrinks the data to two cells with a reload
    // inside that request.
    source.onRequest = [this, &shrunk](TableView* table, ssize_t idx)
    {
        if (idx != 3 || shrunk)
            return;
        shrunk = true;
        source.count = 2;
        table->reloadData();
    };
    TableView* table = addTable(); // ten cells, 0 to 4 in sight
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(table->getCellCount(), 2);
    // Only the two remaining cells stay in use, and the free queue agrees with them.
    EXPECT_EQ(indicesInUse(table), range(0, 1));
    expectCellsConsistent(table);
}

TEST_F(TableViewTest, ADataSourceThatShrinksAndReloadsWhileAskedForACellSize)
{
    TableView* table = addTable();
    bool shrunk = false;
    // Set after addTable, so only later size requests can trigger the reload, and only the first
    // does.
    source.onSize = [this, &shrunk](TableView* asking)
    {
        if (shrunk)
            return;
        shrunk = true;
        source.count = 2;
        asking->reloadData();
    };
    // Cell 5 comes into sight; placing it at the top-down order asks for its size.
    table->setContentOffset(table->getContentOffset() + Vec2(0, 60));
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(table->getCellCount(), 2);
    EXPECT_EQ(indicesInUse(table), range(0, 1));
    expectCellsConsistent(table);
}

TEST_F(TableViewTest, AReloadFromWillRecycleShowsEachIndexOnce)
{
    TableView* table = addTable();
    bool reloaded = false;
    // Reloads once, from inside the recycling of the first cell to leave.
    source.onRecycle = [&reloaded](TableView* recycling, TableViewCell*)
    {
        if (reloaded)
            return;
        reloaded = true;
        recycling->reloadData();
    };
    table->setContentOffset(table->getContentOffset() + Vec2(0, 60)); // cell 0 leaves the view
    ASSERT_TRUE(reloaded);
    // The reload went back to the top and showed what is there.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 200 - 500));
    EXPECT_EQ(indicesInUse(table), range(0, 4));

    source.onRecycle = nullptr;
    // With the hook gone, 60 points show container y 240..440: cell 0 (450..500) is out, cell 5
    // (200..250) is in.
    table->setContentOffset(table->getContentOffset() + Vec2(0, 60));
    EXPECT_EQ(indicesInUse(table), range(1, 5));
    expectCellsConsistent(table);
}

TEST_F(TableViewTest, AnAbsurdCellCountIsCutDownWithAWarning)
{
    test::LogCapture log;
    // 2^50 cells; the table keeps 65536 and warns with the reported count.
    source.count = ssize_t(1) << 50;
    TableView* table = addTable();
    EXPECT_EQ(table->getCellCount(), 65536);
    EXPECT_TRUE(log.contains("TableView: the data source reports 1125899906842624 cells", engine::LogLevel::Warning));
    // The search may settle on either cell at the view's lower edge.
    EXPECT_EQ(indicesInUse(table), range(0, 3));
    // The cells in use and the free queue still agree after the cut.
    expectCellsConsistent(table);
}

} // namespace
