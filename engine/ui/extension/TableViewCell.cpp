#include "engine/ui/extension/TableViewCell.h"

#include <new>

namespace engine::extension
{

TableViewCell* TableViewCell::create()
{
    auto* cell = new (std::nothrow) TableViewCell();
    if (!cell)
        return nullptr;
    if (!cell->init())
    {
        delete cell;
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

TableViewCell::~TableViewCell() = default;

} // namespace engine::extension
