/*
 * Loads a bundled resource table, never a downloaded copy, into a dictionary and finds rows in the
 * array under its root key. Lookups go through rows(), which keeps only the dictionary entries.
 * firstRow picks a row by an integer field, and randomRow picks one at random among the rows a
 * predicate accepts. Field values are read as text objects through has and intOf.
 */
#include "game/data/DictionaryTableDM.h"

#include "engine/core/__String.h"

#include "game/data/DataFiles.h"
#include "game/data/GSUtil.h"

DictionaryTableDM::DictionaryTableDM(std::string tableName, std::string rootKey)
    : m_tableName(std::move(tableName)), m_rootKey(std::move(rootKey))
{
}

bool DictionaryTableDM::init()
{
    setTable(loadTable(m_tableName));
    return true;
}

engine::__Dictionary* DictionaryTableDM::loadTable(const std::string& name)
{
    engine::__Dictionary* table = engine::valueMapToDictionary(DataFiles::readResourceTable(name));
    table->autorelease();
    return table;
}

void DictionaryTableDM::setTable(engine::__Dictionary* table)
{
    // A null table is ignored, so the manager keeps the table it already had.
    if (table)
        m_table.reset(table);
}

std::vector<engine::__Dictionary*> DictionaryTableDM::rows() const
{
    std::vector<engine::__Dictionary*> result;
    // A missing root key, or one that does not hold an array, gives no rows.
    auto* array = dynamic_cast<engine::__Array*>(m_table->objectForKey(m_rootKey));
    if (!array)
        return result;
    for (ssize_t i = 0; i < array->count(); ++i)
    {
        // Entries that are not dictionaries are skipped quietly, so an index into the result can
        // differ from the index into the array.
        if (auto* row = dynamic_cast<engine::__Dictionary*>(array->getObjectAtIndex(i)))
            result.push_back(row);
    }
    return result;
}

engine::__Dictionary* DictionaryTableDM::firstRow(const char* field, int value) const
{
    for (engine::__Dictionary* row : rows())
    {
        // The has test keeps a row that lacks the field from matching value 0 through intOf's
        // fallback.
        if (has(row, field) && intOf(row, field, 0) == value)
            return row;
    }
    return nullptr;
}

engine::__Dictionary* DictionaryTableDM::randomRow(const std::function<bool(engine::__Dictionary*)>& matches) const
{
    std::vector<engine::__Dictionary*> found;
    for (engine::__Dictionary* row : rows())
    {
        if (matches(row))
            found.push_back(row);
    }
    if (found.empty())
        return nullptr;
    // The upper bound is one less than the number of matches, so with 3 matches the bounds are 0
    // and 2. A single match gives bounds of 0 and 0.
    int index = GSUtil::getInstance()->randomInt(0, static_cast<int>(found.size()) - 1);
    return found[static_cast<size_t>(index)];
}

bool DictionaryTableDM::has(engine::__Dictionary* row, const char* field)
{
    return row->objectForKey(field) != nullptr;
}

int DictionaryTableDM::intOf(engine::__Dictionary* row, const char* field, int fallback)
{
    // Any value that is not a text object gives the fallback, as a missing key does.
    auto* text = dynamic_cast<engine::__String*>(row->objectForKey(field));
    return text ? text->intValue() : fallback;
}
