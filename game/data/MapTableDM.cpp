/*
 * Loads one table map at init and answers row lookups under the root key. When a usability check
 * is given, init reads through the downloadable-table reader with that check; otherwise it reads
 * through the resource-table reader. Both lookups read the held map, so they see whatever init
 * stored.
 */
#include "game/data/MapTableDM.h"

#include "game/data/DataFiles.h"

MapTableDM::MapTableDM(std::string tableName, std::string rootKey, bool (*isUsable)(const engine::ValueMap&))
    : m_tableName(std::move(tableName)), m_rootKey(std::move(rootKey)), m_isUsable(isUsable)
{
}

bool MapTableDM::init()
{
    m_table = m_isUsable ? DataFiles::readDownloadableTable(m_tableName, m_isUsable)
                         : DataFiles::readResourceTable(m_tableName);
    return true;
}

engine::ValueVector MapTableDM::rows() const
{
    return DataFiles::rowsOf(m_table, m_rootKey);
}

engine::ValueMap MapTableDM::findRow(const char* field, int value) const
{
    auto it = m_table.find(m_rootKey);
    if (it == m_table.end())
        return engine::ValueMap();
    // Rows are scanned in stored order and each is taken as a map, so the earliest matching row
    // wins.
    for (const engine::Value& row : it->second.asValueVector())
    {
        const engine::ValueMap& fields = row.asValueMap();
        auto found = fields.find(field);
        // A row without the field is skipped; a present field is compared through its integer
        // conversion.
        if (found != fields.end() && found->second.asInt() == value)
            return fields;
    }
    return engine::ValueMap();
}
