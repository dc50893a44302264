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

ItemInfoDM::ItemInfoDM()
{
    retain();
    everyTable().push_back(this);
}

ItemInfoDM* ItemInfoDM::create()
{
    return createDataManager<ItemInfoDM>();
}

bool ItemInfoDM::init()
{
    m_table = loadTable("ItemList");
    return true;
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

engine::ValueMap ItemInfoDM::getItemInfo(int id) const
{
    auto it = m_table.find("arr");
    if (it == m_table.end())
        return engine::ValueMap();
    for (const engine::Value& row : it->second.asValueVector())
    {
        const engine::ValueMap& fields = row.asValueMap();
        auto shopId = fields.find("shop_id");
        if (shopId != fields.end() && shopId->second.asInt() == id)
            return fields;
    }
    return engine::ValueMap();
}
