/*
 * Builds table view cells: allocation without exceptions, then init, giving null when either
 * fails.
 */
#include "engine/ui/extension/TableViewCell.h"

#include "engine/core/Create.h"

#include <new>

namespace engine::extension
{

TableViewCell* TableViewCell::create()
{
    auto* cell = new (std::nothrow) TableViewCell();
    return finishCreate(cell, cell && cell->init());
}

TableViewCell::~TableViewCell() = default;

} // namespace engine::extension
