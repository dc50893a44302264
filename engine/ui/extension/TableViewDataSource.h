#pragma once

#include "engine/core/Size.h"

#include <sys/types.h>

namespace engine::extension
{

class TableView;
class TableViewCell;

/// What a table view shows: how many cells, how large, and the cell for an index (normally taken from
/// `TableView::dequeueCell` first).
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx)
    {
        (void)idx;
        return cellSizeForTable(table);
    }
    virtual Size cellSizeForTable(TableView* table) = 0;
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

} // namespace engine::extension
