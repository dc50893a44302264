#pragma once

#include "engine/ui/extension/ScrollViewDelegate.h"

namespace engine::extension
{

class TableView;
class TableViewCell;

/// Told of taps on a table's cells, of their highlight and of their recycling.
class TableViewDelegate : public ScrollViewDelegate
{
public:
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell)
    {
        (void)table;
        (void)cell;
    }
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell)
    {
        (void)table;
        (void)cell;
    }
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell)
    {
        (void)table;
        (void)cell;
    }
};

} // namespace engine::extension
