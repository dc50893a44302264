#include "game/data/ItemInfoDM.h"

#include "engine/core/RefPtr.h"

#include "game/data/DataFiles.h"

#include <vector>

namespace
{

// Every table keeps one reference to itself here, from its construction to the process's end: a screen may
// still hold a plain pointer to a table that a newer one replaced.
std::vector<engine::RefPtr<ItemInfoDM>>& everyTable()
{
    static auto* tables = new std::vector<engine::RefPtr<ItemInfoDM>>();
    return *tables;
}

} // namespace

ItemInfoDM::ItemInfoDM() : MapTableDM("ItemList", "arr", isUsableTable)
{
    everyTable().emplace_back(this);
}

ItemInfoDM* ItemInfoDM::create()
{
    return createDataManager<ItemInfoDM>();
}

engine::ValueMap ItemInfoDM::getData() const
{
    return m_table;
}

void ItemInfoDM::setData(const engine::ValueMap& data)
{
    m_table = data;
}

engine::ValueMap ItemInfoDM::loadTable(const std::string& name)
{
    return DataFiles::readDownloadableTable(name, isUsableTable);
}

bool ItemInfoDM::isUsableTable(const engine::ValueMap& table)
{
    return DataFiles::rowsCarry(table, "arr", {"shop_id"});
}
