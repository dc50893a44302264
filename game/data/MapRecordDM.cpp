/*
 * Keeps one named record as a value map. init loads the map from the record's path and always
 * reports success. getData and setData copy the whole map. save writes a given map to that same
 * path, but it returns false without writing while the record journal holds the record back, or
 * when the previous file could not be kept first.
 */
#include "game/data/MapRecordDM.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

#include "game/data/DataFiles.h"
#include "game/data/RecordJournal.h"

MapRecordDM::MapRecordDM(std::string recordName) : m_recordName(std::move(recordName)) {}

bool MapRecordDM::init()
{
    m_data = load(m_recordName);
    return true;
}

engine::ValueMap MapRecordDM::getData() const
{
    return m_data;
}

void MapRecordDM::setData(const engine::ValueMap& data)
{
    m_data = data;
}

engine::ValueMap MapRecordDM::load(const std::string& recordName)
{
    return DataFiles::readRecord(DataFiles::recordPath(recordName));
}

std::string MapRecordDM::getPath() const
{
    return DataFiles::recordPath(m_recordName);
}

bool MapRecordDM::save(const engine::ValueMap& map)
{
    // Written by the step that waits to write it, so the step reaches the disk whole.
    if (RecordJournal::holdsBack(m_recordName))
        return false;
    const std::string path = getPath();
    // If the previous copy cannot be kept, nothing is written and the caller gets false.
    if (!RecordJournal::keepBeforeSave(path))
        return false;
    if (engine::FileUtils::getInstance()->writeToFile(map, path))
        return true;
    engine::logError("Records: save Failed:%s", path.c_str());
    return false;
}
