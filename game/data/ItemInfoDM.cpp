#include "game/data/ItemInfoDM.h"

#include "game/data/DataFiles.h"

#include <vector>

namespace
{

// Keeps every table reachable for the leak checker: they are meant to live until exit.
std::vector<ItemInfoDM*>& everyTable()
{
    static auto* tables = new std::vector<ItemInfoDM*>();
    return *tables;
}

} // namespace

ItemInfoDM::ItemInfoDM() : MapTableDM("ItemList", "arr", isUsableTable)
{
    retain();
    everyTable().push_back(this);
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
