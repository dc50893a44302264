/*
 * Keeps a scrolling row or column of cells in which only the visible indices exist as nodes. A
 * reload reads the count and every size once into running start positions, sets the content size
 * from their total, then fills the visible range. Each scroll maps the view's two edges to indices
 * by binary search, recycles the cells outside that range into the free list, and asks the data
 * source for the indices still missing. Data source and delegate calls may reload the table from
 * inside; every count read bumps m_recounts, and each pass compares its saved value after each
 * call out and stops once it has changed. The touch handlers follow one touched cell for highlight
 * and report a tap at touch end.
 */
#include "engine/ui/extension/TableView.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/scene/Touch.h"
#include "engine/ui/extension/TableViewDataSource.h"
#include "engine/ui/extension/TableViewDelegate.h"

#include <algorithm>
#include <new>

namespace engine::extension
{

namespace
{
// Far more rows than any list shows, and few enough that the float
// positions of cells up to 256 points long stay exact.
constexpr ssize_t kMaxCellCount = ssize_t(1) << 16;
} // namespace

// The table gets no container of its own here, so the view's default one is used.
TableView* TableView::create(TableViewDataSource* dataSource, Size size)
{
    return create(dataSource, size, nullptr);
}

TableView* TableView::create(TableViewDataSource* dataSource, Size size, Node* container)
{
    auto* table = finishCreate(new (std::nothrow) TableView(),
                               [&](TableView* made) { return made->initWithViewSize(size, container); });
    // Null when allocation or initWithViewSize fails; the data source is set only on success.
    if (!table)
        return nullptr;
    table->setDataSource(dataSource);
    // Positions come before the content size, which reads the last position.
    table->updateCellPositions();
    table->updateContentSize();
    return table;
}

TableView::TableView() = default;

TableView::~TableView() = default;

bool TableView::initWithViewSize(Size size, Node* container)
{
    if (!ScrollView::initWithViewSize(size, container))
        return false;
    m_indices.clear();
    m_vordering = VerticalFillOrder::BOTTOM_UP;
    setDirection(Direction::VERTICAL);
    // The table hears its own scrolls; TableView::setDelegate hides this setter and stores the
    // user's delegate separately, which the scroll pass then calls itself.
    ScrollView::setDelegate(this);
    return true;
}

void TableView::setVerticalFillOrder(VerticalFillOrder order)
{
    if (m_vordering == order)
        return;
    m_vordering = order;
    // Without placed cells nothing needs moving: the fill order is applied only when a cell is
    // placed.
    if (!m_cellsUsed.empty())
        reloadData();
}

// --- geometry ----------------------------------------------------------------

void TableView::updateCellPositions()
{
    // The count is read here only: the positions and every later pass use this
    // one. The data source may reload the table from inside these calls; the
    // positions are built aside and dropped when a newer count came meanwhile.
    const unsigned recount = ++m_recounts;
    // A negative count is read as zero.
    ssize_t count = m_dataSource ? std::max<ssize_t>(m_dataSource->numberOfCellsInTableView(this), 0) : 0;
    if (recount != m_recounts)
        return;
    if (count > kMaxCellCount)
    {
        logWarning("TableView: the data source reports %zd cells; only the first %zd are shown", count, kMaxCellCount);
        count = kMaxCellCount;
    }
    // One entry more than cells: entry i is where cell i starts and the last is the total. Sizes
    // 40 and 60 in a vertical table give {0, 40, 100}.
    std::vector<float> positions(static_cast<size_t>(count) + 1, 0.0f);
    float position = 0.0f;
    for (ssize_t i = 0; i < count; ++i)
    {
        positions[static_cast<size_t>(i)] = position;
        const Size size = m_dataSource->tableCellSizeForIndex(this, i);
        if (recount != m_recounts)
            return;
        position += isHorizontal() ? size.width : size.height;
    }
    positions[static_cast<size_t>(count)] = position;
    // Committed only once every size was read with no reload in between.
    m_cellCount = count;
    m_cellsPositions = std::move(positions);
}

void TableView::updateContentSize()
{
    Size size;
    if (m_cellCount > 0)
    {
        const float extent = m_cellsPositions[static_cast<size_t>(m_cellCount)];
        size = isHorizontal() ? Size(extent, m_viewSize.height) : Size(m_viewSize.width, extent);
    }
    setContentSize(size);
    // reloadData sets m_oldDirection to NONE, so the first call and every reload reset the offset:
    // horizontal tables go to the start, vertical ones to minContainerOffset's y.
    if (m_oldDirection != getDirection())
    {
        if (isHorizontal())
            setContentOffset(Vec2::ZERO);
        else
            setContentOffset(Vec2(0.0f, minContainerOffset().y));
        m_oldDirection = getDirection();
    }
}

Vec2 TableView::offsetFromIndex(ssize_t idx) const
{
    const float position = m_cellsPositions[static_cast<size_t>(idx)];
    Vec2 offset = isHorizontal() ? Vec2(position, 0.0f) : Vec2(0.0f, position);
    // TOP_DOWN counts from the container's top: with container height 100 and a first cell of 40,
    // cell 0 sits at y = 100 - 0 - 40 = 60. The size is asked again here, so callers recheck for a
    // reload afterwards.
    if (m_vordering == VerticalFillOrder::TOP_DOWN && m_dataSource)
    {
        const Size cellSize = m_dataSource->tableCellSizeForIndex(const_cast<TableView*>(this), idx);
        offset.y = getContainer()->getContentSize().height - offset.y - cellSize.height;
    }
    return offset;
}

// Finds the cell whose start..end range holds the offset. With {0, 40, 100}, 120 ends with low = 2
// and gives -1 (past the end); -5 ends with low = 0 and gives 0, as does any offset on an empty
// table.
ssize_t TableView::searchIndex(float offset) const
{
    ssize_t low = 0;
    ssize_t high = m_cellCount - 1;
    while (high >= low)
    {
        const ssize_t mid = low + (high - low) / 2;
        const float start = m_cellsPositions[static_cast<size_t>(mid)];
        const float end = m_cellsPositions[static_cast<size_t>(mid) + 1];
        if (offset >= start && offset <= end)
            return mid;
        if (offset < start)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return low <= 0 ? 0 : -1;
}

ssize_t TableView::indexFromOffset(Vec2 offset) const
{
    if (m_vordering == VerticalFillOrder::TOP_DOWN)
        offset.y = getContainer()->getContentSize().height - offset.y;
    ssize_t index = searchIndex(isHorizontal() ? offset.x : offset.y);
    if (index != -1)
    {
        index = std::max<ssize_t>(0, index);
        // On an empty table searchIndex gives 0, which this turns into -1.
        if (index > m_cellCount - 1)
            index = -1;
    }
    return index;
}

// --- cells -------------------------------------------------------------------

TableViewCell* TableView::cellAtIndex(ssize_t idx) const
{
    // The index set answers most misses without a scan of the used cells.
    if (m_indices.count(idx) == 0)
        return nullptr;
    for (TableViewCell* cell : m_cellsUsed)
    {
        if (cell->getIdx() == idx)
            return cell;
    }
    return nullptr;
}

TableViewCell* TableView::dequeueCell()
{
    if (m_cellsFreed.empty())
        return nullptr;
    // The free list's reference passes to the autorelease pool.
    RefPtr<TableViewCell> cell(m_cellsFreed.front());
    m_cellsFreed.erase(0);
    cell->autorelease();
    return cell.detach();
}

void TableView::enqueueCell(TableViewCell* cell)
{
    // A cell already in either list is left alone, so a cell the data source placed again while
    // the delegate ran is not queued.
    if (m_cellsUsed.contains(cell) || m_cellsFreed.contains(cell))
        return;
    m_cellsFreed.pushBack(cell);
    // The index goes to -1 before the cell leaves the container.
    cell->reset();
    if (cell->getParent() == getContainer())
        getContainer()->removeChild(cell, true);
}

void TableView::recycleCell(TableViewCell* cell)
{
    // The cell is held across the delegate call, since its caller has already taken it out of the
    // used list.
    RefPtr<TableViewCell> keep(cell);
    if (m_tableViewDelegate)
        m_tableViewDelegate->tableCellWillRecycle(this, cell);
    // The cell is in neither list while the delegate runs: a reload from
    // there can neither recycle it twice nor hand it out for another index.
    enqueueCell(cell);
}

void TableView::moveCellOutOfSight(TableViewCell* cell)
{
    RefPtr<TableViewCell> keep(cell);
    m_cellsUsed.eraseObject(cell);
    m_isUsedCellsDirty = true;
    // The index is freed before the delegate runs, so a nested updateCellAtIndex sees the slot
    // open.
    m_indices.erase(cell->getIdx());
    recycleCell(cell);
}

void TableView::updateCellAtIndex(ssize_t idx)
{
    if (idx < 0 || idx > m_cellCount - 1 || !m_dataSource)
        return;
    // Held in case a callback removes the table from its parent.
    RefPtr<TableView> keep(this);
    // Every call out below may reload the table (the count may shrink) or
    // fill this index itself; after a reload the reload's own pass has
    // placed the cells.
    const unsigned recount = m_recounts;
    // True while no reload happened, the index is still below the count and no nested call filled
    // it.
    const auto stillOpen = [&] { return recount == m_recounts && idx < m_cellCount && m_indices.count(idx) == 0; };
    // The old cell is recycled first, so the data source can take it back for the same index.
    if (TableViewCell* old = cellAtIndex(idx))
        moveCellOutOfSight(old);
    if (!stillOpen() || !m_dataSource)
        return;
    TableViewCell* cell = m_dataSource->tableCellAtIndex(this, idx);
    if (!cell)
    {
        // Once: the visible-range pass asks again at every scroll.
        logOnce("TableView null cell", LogLevel::Warning, "TableView: the data source gave no cell for index %zd", idx);
        return;
    }
    RefPtr<TableViewCell> keepCell(cell);
    // offsetFromIndex may call the data source again, hence the second check.
    const Vec2 position = stillOpen() ? offsetFromIndex(idx) : Vec2::ZERO;
    if (!stillOpen())
    {
        // A cell that will not be placed goes to the free list rather than being lost.
        enqueueCell(cell);
        return;
    }
    // A cell already showing another index stays where it is.
    if (m_cellsUsed.contains(cell))
    {
        logOnce("TableView cell in use", LogLevel::Warning,
                "TableView: the data source gave cell %zd again for index %zd; take cells from dequeueCell",
                cell->getIdx(), idx);
        return;
    }
    cell->setAnchorPoint(Vec2::ZERO);
    cell->setPosition(position);
    cell->setIdx(idx);
    // In the lists before it joins the container, whose enter notices run the cell's own code.
    m_cellsUsed.pushBack(cell);
    m_indices.insert(idx);
    m_isUsedCellsDirty = true;
    if (cell->getParent() != getContainer())
    {
        if (cell->getParent())
            cell->removeFromParentAndCleanup(false);
        getContainer()->addChild(cell);
    }
}

void TableView::reloadData()
{
    RefPtr<TableView> keep(this);
    const unsigned recount = m_recounts;
    m_oldDirection = Direction::NONE;
    // Copied because the delegate calls in recycleCell may change the used list; both lists are
    // emptied first so that each cell is in neither during its own call.
    const Vector<TableViewCell*> used = m_cellsUsed;
    m_indices.clear();
    m_cellsUsed.clear();
    for (TableViewCell* cell : used)
        recycleCell(cell);
    // A delegate that reloaded meanwhile has placed the cells of its newer count.
    if (recount != m_recounts)
        return;
    updateCellPositions();
    // updateCellPositions bumps the counter once; anything more means a nested reload has already
    // placed its cells.
    if (recount + 1 != m_recounts)
        return;
    updateContentSize();
    if (m_cellCount > 0 && recount + 1 == m_recounts)
        scrollViewDidScroll(this);
}

void TableView::scrollViewDidScroll(ScrollView* view)
{
    (void)view;
    if (m_cellCount == 0)
        return;
    RefPtr<TableView> keep(this);
    // A delegate or data source that reloads the table from one of the calls
    // below runs a pass of its own; this one then stops.
    const unsigned recount = m_recounts;
    if (m_isUsedCellsDirty)
    {
        m_isUsedCellsDirty = false;
        // The trimming loops below need the lowest index at the front and the highest at the back.
        std::sort(m_cellsUsed.begin(), m_cellsUsed.end(),
                  [](const TableViewCell* a, const TableViewCell* b) { return a->getIdx() < b->getIdx(); });
    }
    if (m_tableViewDelegate)
        m_tableViewDelegate->scrollViewDidScroll(this);
    if (recount != m_recounts)
        return;

    const ssize_t maxIdx = std::max<ssize_t>(m_cellCount - 1, 0);
    const float scaleX = getContainer()->getScaleX();
    const float scaleY = getContainer()->getScaleY();
    // The negated offset is the view's lower-left corner in container units; dividing the view
    // size by the container's scale keeps it in those units (height 300 at scale 2 spans 150).
    Vec2 offset = getContentOffset() * -1.0f;
    if (m_vordering == VerticalFillOrder::TOP_DOWN)
        offset.y += m_viewSize.height / scaleY;
    // TOP_DOWN starts from the view's top edge, BOTTOM_UP from its bottom. With positions {0, 40,
    // 100, 160}, offset 50 and view height 60, BOTTOM_UP gives start 1 and end (offset 110) 2.
    ssize_t startIdx = indexFromOffset(offset);
    if (startIdx == -1)
        startIdx = m_cellCount - 1;

    if (m_vordering == VerticalFillOrder::TOP_DOWN)
        offset.y -= m_viewSize.height / scaleY;
    else
        offset.y += m_viewSize.height / scaleY;
    // Only x is used by a horizontal search, only y by a vertical one.
    offset.x += m_viewSize.width / scaleX;
    ssize_t endIdx = indexFromOffset(offset);
    if (endIdx == -1)
        endIdx = m_cellCount - 1;

    while (!m_cellsUsed.empty() && m_cellsUsed.front()->getIdx() < startIdx)
    {
        moveCellOutOfSight(m_cellsUsed.front());
        if (recount != m_recounts)
            return;
    }
    while (!m_cellsUsed.empty())
    {
        const ssize_t idx = m_cellsUsed.back()->getIdx();
        if (idx > maxIdx || idx <= endIdx)
            break;
        moveCellOutOfSight(m_cellsUsed.back());
        if (recount != m_recounts)
            return;
    }
    // Each missing index is filled in order; a reload during any of them ends this pass.
    for (ssize_t i = startIdx; i <= endIdx; ++i)
    {
        if (m_indices.count(i) == 0)
            updateCellAtIndex(i);
        if (recount != m_recounts)
            return;
    }
}

// --- touches -----------------------------------------------------------------

void TableView::unhighlightTouchedCell()
{
    const RefPtr<TableViewCell> cell = std::move(m_touchedCell);
    // Cleared before the delegate runs, so a nested touch call cannot unhighlight the same cell
    // twice.
    m_touchedCell = nullptr;
    if (cell && m_tableViewDelegate)
        m_tableViewDelegate->tableCellUnhighlight(this, cell.get());
}

bool TableView::onTouchBegan(Touch* touch, Event* event)
{
    // A hidden table declines the touch.
    if (!isShownWithAncestors())
        return false;
    RefPtr<TableView> keep(this);
    const bool taken = ScrollView::onTouchBegan(touch, event);
    // Only a lone finger highlights; a second finger removes the highlight, so no tap follows.
    if (m_touches.size() == 1)
    {
        const ssize_t index = indexFromOffset(getContainer()->convertTouchToNodeSpace(touch));
        m_touchedCell = RefPtr<TableViewCell>(index == -1 ? nullptr : cellAtIndex(index));
        if (m_touchedCell && m_tableViewDelegate)
        {
            // The local copy keeps the cell alive if the delegate changes m_touchedCell.
            const RefPtr<TableViewCell> cell = m_touchedCell;
            m_tableViewDelegate->tableCellHighlight(this, cell.get());
        }
    }
    else if (m_touchedCell)
    {
        unhighlightTouchedCell();
    }
    return taken;
}

void TableView::onTouchMoved(Touch* touch, Event* event)
{
    RefPtr<TableView> keep(this);
    ScrollView::onTouchMoved(touch, event);
    // A drag clears the touched cell, so its touch end reports no tap.
    if (m_touchedCell && isTouchMoved())
        unhighlightTouchedCell();
}

void TableView::onTouchEnded(Touch* touch, Event* event)
{
    // A delegate may remove the table while it hears of the tap.
    RefPtr<TableView> keep(this);
    if (m_touchedCell)
    {
        const RefPtr<TableViewCell> cell = m_touchedCell;
        // Cleared before any delegate call, so a nested touch cannot report the same cell again.
        m_touchedCell = nullptr;
        Rect box = getBoundingBox();
        // The bounding box is in parent space; its origin goes to world space to compare with the
        // touch location.
        if (Node* parent = getParent())
            box.origin = parent->convertToWorldSpace(box.origin);
        const bool inside = isShownWithAncestors() && box.containsPoint(touch->getLocation());
        if (m_tableViewDelegate)
        {
            // A finger lifted outside still takes the highlight away, but taps nothing.
            m_tableViewDelegate->tableCellUnhighlight(this, cell.get());
            // Checked again because the unhighlight call may clear the delegate.
            if (inside && m_tableViewDelegate)
                m_tableViewDelegate->tableCellTouched(this, cell.get());
        }
    }
    // The scroll view hears the touch end only after the tap report.
    ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event)
{
    RefPtr<TableView> keep(this);
    ScrollView::onTouchCancelled(touch, event);
    // A cancelled touch removes the highlight and reports no tap.
    if (m_touchedCell)
        unhighlightTouchedCell();
}

} // namespace engine::extension
