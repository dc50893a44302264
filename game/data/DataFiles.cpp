/*
 * Builds the paths of records and downloaded tables, and reads them as value maps. Records and
 * downloadable tables first let RecordJournal finish any write a killed process left half done. A
 * record is then parsed as a property list, a damaged one is set aside, and pending journal writes
 * are laid over it. A table read prefers a downloaded copy that its caller's check accepts, and
 * otherwise falls back to the resource found through the search paths. rowsCarry and rowsOf are
 * the shared helpers that such checks and data managers use to look at a table's rows.
 */
#include "game/data/DataFiles.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/PropertyList.h"
#include "engine/core/StringUtils.h"

#include "game/data/RecordJournal.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace
{

/// The record as the file holds it; a damaged one is moved aside.
ValueMap readRecordFile(const std::string& path)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // A missing file means a new game, so it gives an empty map without any log and without
    // setting anything aside.
    if (!files->isFileExist(path))
        return ValueMap();
    engine::Data data = files->getDataFromFile(path);
    Value root;
    // A file that exists but cannot be read, does not parse, or whose root is not a dictionary is
    // treated as damaged.
    if (!data.isNull() &&
        engine::PropertyList::parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()),
                                    root) &&
        root.getType() == Value::Type::MAP)
        return std::move(root.asValueMap());

    // The file is moved aside before the empty map is returned, so the next save cannot overwrite
    // what may still be recovered from it.
    RecordJournal::setAside(path, "Records: " + path + " is damaged", "starting empty");
    return ValueMap();
}

} // namespace

std::string DataFiles::recordPath(const std::string& recordName)
{
    // For example, the record "AquariumData" lives at the writable path plus "<bundle
    // id>.AquariumData.svd".
    return engine::FileUtils::getInstance()->getWritablePath() + engine::FileUtils::getBundleIdentifier() + "." +
           recordName + ".svd";
}

std::string DataFiles::downloadedTablePath(const std::string& tableName)
{
    // This uses the same prefix as records but ends in ".plist", so a table and a record of the
    // same name never share a file.
    return engine::FileUtils::getInstance()->getWritablePath() + engine::FileUtils::getBundleIdentifier() + "." +
           tableName + ".plist";
}

ValueMap DataFiles::readRecord(const std::string& path)
{
    // A write a killed process left half done is made whole before any record is read.
    RecordJournal::finishLeftovers();
    // The file is read only after leftovers are finished, so a write that was half done is already
    // on disk when it is read.
    ValueMap record = readRecordFile(path);
    // Writes not on disk yet (a step that could not be finished, those waiting behind it) are part of what the
    // play goes on from.
    RecordJournal::recordRead(path, record);
    return record;
}

ValueMap DataFiles::readResourceTable(const std::string& tableName)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string path = files->fullPathForFilename(tableName + ".plist");
    // An empty path means no search path holds the file. The log key is "table:<name>", so each
    // missing table is reported once, not on every read.
    if (path.empty())
    {
        engine::logOnce("table:" + tableName, engine::LogLevel::Warning, "Tables: %s.plist not found",
                        tableName.c_str());
        return ValueMap();
    }
    return files->getValueMapFromFile(path);
}

ValueMap DataFiles::readDownloadableTable(const std::string& tableName,
                                          const std::function<bool(const ValueMap&)>& isUsable)
{
    RecordJournal::finishLeftovers();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string downloaded = downloadedTablePath(tableName);
    // A downloaded copy that is refused is left in place and ignored, so the warning comes again
    // on every read until a usable copy replaces it.
    if (files->isFileExist(downloaded))
    {
        ValueMap table = files->getValueMapFromFile(downloaded);
        if (isUsable(table))
            return table;
        engine::logWarning("Tables: downloaded %s is damaged or incomplete; using the bundled table",
                           downloaded.c_str());
    }
    return readResourceTable(tableName);
}

// Rows that are empty dictionaries are skipped rather than refused. With fields {"id"}, the rows
// [{}, {"id": 1}] pass, but an empty array or a row that is not a dictionary fails.
bool DataFiles::rowsCarry(const ValueMap& table, const std::string& rootKey, std::initializer_list<const char*> fields)
{
    auto it = table.find(rootKey);
    if (it == table.end() || it->second.getType() != Value::Type::VECTOR || it->second.asValueVector().empty())
        return false;
    for (const Value& row : it->second.asValueVector())
    {
        if (row.getType() != Value::Type::MAP)
            return false;
        const ValueMap& fieldsOfRow = row.asValueMap();
        if (fieldsOfRow.empty())
            continue;
        for (const char* field : fields)
        {
            if (fieldsOfRow.find(field) == fieldsOfRow.end())
                return false;
        }
    }
    return true;
}

ValueVector DataFiles::rowsOf(const ValueMap& table, const std::string& rootKey)
{
    auto it = table.find(rootKey);
    if (it == table.end())
        return ValueVector();
    return it->second.asValueVector();
}
