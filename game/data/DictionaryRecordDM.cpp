/*
 * Keeps one saved record as a dictionary held by a reference pointer. init loads it through
 * DataFiles::readRecord, and setData can swap it for another dictionary. save writes the whole
 * dictionary only after RecordJournal agrees that the record may be written.
 */
#include "game/data/DictionaryRecordDM.h"

#include "engine/core/Log.h"

#include "game/data/DataFiles.h"
#include "game/data/RecordJournal.h"

DictionaryRecordDM::DictionaryRecordDM(std::string recordName) : m_recordName(std::move(recordName)) {}

DictionaryRecordDM::~DictionaryRecordDM() = default;

bool DictionaryRecordDM::init()
{
    m_data.reset(load(m_recordName));
    return true;
}

engine::__Dictionary* DictionaryRecordDM::getData() const
{
    return m_data.get();
}

void DictionaryRecordDM::setData(engine::__Dictionary* data)
{
    if (!data)
    {
        engine::logWarning("Records: refused a null dictionary for %s", m_recordName.c_str());
        return;
    }
    m_data.reset(data);
}

std::string DictionaryRecordDM::getPath() const
{
    return DataFiles::recordPath(m_recordName);
}

engine::__Dictionary* DictionaryRecordDM::load(const std::string& recordName)
{
    engine::__Dictionary* dictionary =
        engine::valueMapToDictionary(DataFiles::readRecord(DataFiles::recordPath(recordName)));
    // Autoreleasing the new dictionary leaves its lifetime to whoever holds it next, such as
    // m_data in init.
    dictionary->autorelease();
    return dictionary;
}

bool DictionaryRecordDM::save()
{
    // Written by the step that waits to write it, so the step reaches the disk whole.
    if (RecordJournal::holdsBack(m_recordName))
        return false;
    const std::string path = getPath();
    // keepBeforeSave decides whether the write may go ahead. If it refuses, nothing is written and
    // the dictionary stays in memory for a later save.
    if (!RecordJournal::keepBeforeSave(path))
        return false;
    if (m_data->writeToFile(path.c_str()))
        return true;
    engine::logError("Records: save Failed:%s", path.c_str());
    return false;
}
