#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Vector.h"
#include "engine/ui/extension/ScrollView.h"
#include "engine/ui/extension/ScrollViewDelegate.h"
#include "engine/ui/extension/TableViewCell.h"

#include <set>
#include <vector>

namespace engine::extension
{

class TableViewDataSource;
class TableViewDelegate;

/// A scroll view showing a long row or column of cells while keeping only
/// the visible ones as nodes: cells that scroll out of sight go to a reuse
/// queue from which the data source takes them back. The cell count and
/// sizes are read at each reload and kept until the next; a count above
/// 65536 is cut down to that, with a warning. Taps are reported at touch end
/// when the finger neither dragged nor was joined by a second one. The data
/// source and the delegate may reload the table from any of their calls.
/// Main thread only.
class TableView : public ScrollView, public ScrollViewDelegate
{
public:
    enum class VerticalFillOrder
    {
        TOP_DOWN = 0,
        BOTTOM_UP = 1,
    };

    /// Null when init fails.
    static TableView* create(TableViewDataSource* dataSource, Size size);
    static TableView* create(TableViewDataSource* dataSource, Size size, Node* container);

    ~TableView() override;

    bool initWithViewSize(Size size, Node* container = nullptr);

    void setDataSource(TableViewDataSource* source) { m_dataSource = source; }
    TableViewDataSource* getDataSource() const { return m_dataSource; }
    void setDelegate(TableViewDelegate* delegate) { m_tableViewDelegate = delegate; }
    TableViewDelegate* getDelegate() const { return m_tableViewDelegate; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return m_vordering; }

    void reloadData();
    /// The cell in use at `idx`, or null.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    /// Asks the data source for the cell at `idx` and places it. The data
    /// source and the delegate may reload the table from their calls: the
    /// reload's cells then stand and this request is dropped.
    void updateCellAtIndex(ssize_t idx);
    /// The oldest free cell (autoreleased), or null.
    TableViewCell* dequeueCell();

    /// The cells placed in the container, and the count of the last reload.
    const Vector<TableViewCell*>& getCellsInUse() const { return m_cellsUsed; }
    ssize_t getFreeCellCount() const { return m_cellsFreed.size(); }
    ssize_t getCellCount() const { return m_cellCount; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView* view) override { (void)view; }

protected:
    TableView();

    Vec2 offsetFromIndex(ssize_t idx) const;
    ssize_t indexFromOffset(Vec2 offset) const;
    void moveCellOutOfSight(TableViewCell* cell);
    void updateCellPositions();
    void updateContentSize();
    void unhighlightTouchedCell();

private:
    // The binary search over the positions, before clamping.
    ssize_t searchIndex(float offset) const;
    // Tells the delegate, then queues the cell for reuse unless it is in use again.
    void recycleCell(TableViewCell* cell);
    // Queues a cell that is in neither list for reuse.
    void enqueueCell(TableViewCell* cell);
    bool isHorizontal() const { return getDirection() == Direction::HORIZONTAL; }

    RefPtr<TableViewCell> m_touchedCell;
    VerticalFillOrder m_vordering = VerticalFillOrder::BOTTOM_UP;
    std::set<ssize_t> m_indices;
    std::vector<float> m_cellsPositions;
    ssize_t m_cellCount = 0;
    Vector<TableViewCell*> m_cellsUsed;
    Vector<TableViewCell*> m_cellsFreed;
    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableViewDelegate = nullptr;
    Direction m_oldDirection = Direction::NONE;
    bool m_isUsedCellsDirty = false;
    // Bumped at each read of the count: a pass that sees it change knows the
    // table was reloaded under it.
    unsigned m_recounts = 0;
};

} // namespace engine::extension
