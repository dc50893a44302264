#include "game/data/SaveStep.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"

#include "game/data/DataFiles.h"
#include "game/data/DictionaryRecordDM.h"
#include "game/data/GameSettings.h"
#include "game/data/MissionSaveData.h"
#include "game/data/MissionSaveDataDM.h"

#include <cctype>
#include <cstdlib>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace
{

const char* const kIdField = "StepID";
const char* const kWritesField = "Writes";
const char* const kRecordField = "Record";
const char* const kValuesField = "Values";
// Far above any count of steps; a larger stored id is damage, not history.
constexpr unsigned long long kLargestId = 1000000000000000ULL;

unsigned long long s_lastId = 0;
// A step of this process is being written or finished: its own reads must not finish it again.
bool s_busy = false;

std::function<void(const std::string&)>& boundaryHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

void boundary(const std::string& name)
{
    if (boundaryHook())
        boundaryHook()(name);
}

/// The number of a decimal step id; 0 when it is none.
unsigned long long idNumber(const std::string& text)
{
    if (text.empty() || text.size() > 16)
        return 0;
    for (char c : text)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
    }
    const unsigned long long number = std::strtoull(text.c_str(), nullptr, 10);
    return number <= kLargestId ? number : 0;
}

void noteId(const std::string& text)
{
    const unsigned long long number = idNumber(text);
    if (number > s_lastId)
        s_lastId = number;
}

std::string carriedId(const ValueMap& record)
{
    auto it = record.find(SaveStep::kStepKey);
    return it != record.end() && it->second.getType() == Value::Type::STRING ? it->second.asString() : std::string();
}

bool isRecordName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
    {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

ValueMap changedSince(const ValueMap& before, const ValueMap& now)
{
    ValueMap changed;
    for (const auto& entry : now)
    {
        auto it = before.find(entry.first);
        if (entry.first != SaveStep::kStepKey && (it == before.end() || it->second != entry.second))
            changed.emplace(entry.first, entry.second);
    }
    return changed;
}

struct Intent
{
    std::string id;
    std::vector<std::pair<std::string, ValueMap>> writes;
};

/// The intent read back; false when it is not one this version wrote.
bool parseIntent(const ValueMap& map, Intent& intent)
{
    auto id = map.find(kIdField);
    auto writes = map.find(kWritesField);
    if (id == map.end() || id->second.getType() != Value::Type::STRING || idNumber(id->second.asString()) == 0 ||
        writes == map.end() || writes->second.getType() != Value::Type::VECTOR)
        return false;
    intent.id = id->second.asString();
    for (const Value& write : writes->second.asValueVector())
    {
        if (write.getType() != Value::Type::MAP)
            return false;
        const ValueMap& fields = write.asValueMap();
        auto record = fields.find(kRecordField);
        auto values = fields.find(kValuesField);
        if (record == fields.end() || record->second.getType() != Value::Type::STRING ||
            !isRecordName(record->second.asString()) || record->second.asString() == SaveStep::kIntentRecord ||
            values == fields.end() || values->second.getType() != Value::Type::MAP)
            return false;
        intent.writes.emplace_back(record->second.asString(), values->second.asValueMap());
    }
    return true;
}

bool finish(const Intent& intent)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    int written = 0;
    for (const auto& write : intent.writes)
    {
        const std::string path = DataFiles::recordPath(write.first);
        ValueMap record = DataFiles::readRecord(path);
        if (carriedId(record) == intent.id)
            continue;
        for (const auto& value : write.second)
            record[value.first] = value.second;
        SaveStep::stamp(record, intent.id);
        if (!files->writeToFile(record, path))
        {
            engine::logError("Records: step %s could not be finished: %s was not written; it is tried again at "
                             "the next start",
                             intent.id.c_str(), path.c_str());
            return false;
        }
        ++written;
    }
    engine::logInfo("Records: finished step %s of a process that ended during it (%d of %d records written)",
                    intent.id.c_str(), written, static_cast<int>(intent.writes.size()));
    return true;
}

} // namespace

void SaveStep::add(const std::string& record, const ValueMap& values,
                   std::function<bool(const std::string& stepId)> save)
{
    // A record is written once per step: a finished step skips every later write of a record carrying its id.
    for (Write& write : m_writes)
    {
        if (write.record != record)
            continue;
        for (const auto& value : values)
            write.values[value.first] = value.second;
        write.save = std::move(save);
        return;
    }
    m_writes.push_back({record, values, std::move(save)});
}

void SaveStep::addSettings(const ValueMap& before)
{
    GameSettings* settings = GameSettings::getInstance();
    add("GameData", changedSince(before, settings->getSaveMap()),
        [settings](const std::string& stepId)
        {
            ValueMap map = settings->getSaveMap();
            stamp(map, stepId);
            settings->setSaveMap(map);
            return settings->save();
        });
}

void SaveStep::addSettings()
{
    addSettings(DataFiles::readRecord(DataFiles::recordPath("GameData")));
}

void SaveStep::addCounters(const ValueMap& before)
{
    MissionSaveData* counters = MissionSaveData::getInstance();
    add("MissionSaveData", changedSince(before, counters->getSaveMap()),
        [counters](const std::string& stepId)
        {
            ValueMap map = counters->getSaveMap();
            stamp(map, stepId);
            counters->setSaveMap(map);
            MissionSaveDataDM* record = counters->getMissionSaveDataDM();
            return record && record->save(map);
        });
}

void SaveStep::addDictionary(DictionaryRecordDM* record, const std::vector<std::string>& keys)
{
    if (!record)
        return;
    ValueMap values;
    for (const std::string& key : keys)
    {
        if (auto* text = dynamic_cast<engine::__String*>(record->getData()->objectForKey(key)))
            values[key] = Value(text->getCString());
    }
    add(record->getRecordName(), values,
        [held = engine::RefPtr<DictionaryRecordDM>(record)](const std::string& stepId)
        {
            held->getData()->setObject(engine::__String::create(stepId), kStepKey);
            return held->save();
        });
}

void SaveStep::addDictionary(DictionaryRecordDM* record)
{
    if (!record)
        return;
    std::vector<std::string> keys;
    for (const auto& entry : engine::dictionaryToValueMap(record->getData()))
    {
        if (entry.first != kStepKey)
            keys.push_back(entry.first);
    }
    addDictionary(record, keys);
}

bool SaveStep::run()
{
    if (m_writes.empty())
        return true;
    // A step an earlier failure left open is finished first: this step's intent takes its place.
    finishLeftover();
    s_busy = true;
    const std::string id = std::to_string(++s_lastId);
    boundary("start");

    ValueVector writes;
    for (const Write& write : m_writes)
        writes.push_back(Value(ValueMap{{kRecordField, Value(write.record)}, {kValuesField, Value(write.values)}}));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string intentPath = DataFiles::recordPath(kIntentRecord);
    const bool intentWritten =
        files->writeToFile(ValueMap{{kIdField, Value(id)}, {kWritesField, Value(writes)}}, intentPath);
    if (intentWritten)
        boundary("intent");
    else
        engine::logError("Records: the intent of step %s could not be written to %s; its records are written "
                         "without it",
                         id.c_str(), intentPath.c_str());

    bool written = true;
    for (const Write& write : m_writes)
    {
        if (!write.save(id))
        {
            written = false;
            engine::logError("Records: step %s could not write %s; the next start finishes it", id.c_str(),
                             write.record.c_str());
        }
        boundary(write.record);
    }
    if (written && intentWritten)
    {
        if (files->removeFile(intentPath))
            boundary("done");
        else
            engine::logError("Records: the intent of step %s could not be removed from %s", id.c_str(),
                             intentPath.c_str());
    }
    s_busy = false;
    return written;
}

void SaveStep::stamp(ValueMap& record, const std::string& stepId)
{
    record[kStepKey] = Value(stepId);
}

bool SaveStep::finishLeftover()
{
    if (s_busy)
        return true;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = DataFiles::recordPath(kIntentRecord);
    if (!files->isFileExist(path))
        return true;
    s_busy = true;
    const ValueMap map = DataFiles::readRecord(path);
    Intent intent;
    bool finished = false;
    if (!parseIntent(map, intent))
    {
        // readRecord has already moved a file that does not parse aside.
        const std::string kept = path + ".corrupt";
        if (files->isFileExist(path))
        {
            if (files->renameFile(path, kept))
                engine::logError("Records: the step intent %s is damaged; moved to %s, its step is not finished",
                                 path.c_str(), kept.c_str());
            else
                engine::logError("Records: the step intent %s is damaged and could not be moved aside", path.c_str());
        }
    }
    else
    {
        noteId(intent.id);
        finished = finish(intent);
        if (finished && !files->removeFile(path))
        {
            engine::logError("Records: the finished step intent %s could not be removed", path.c_str());
            finished = false;
        }
    }
    s_busy = false;
    return finished;
}

void SaveStep::noteRecord(const ValueMap& record)
{
    noteId(carriedId(record));
}

void SaveStep::setBoundaryHook(std::function<void(const std::string& boundary)> hook)
{
    boundaryHook() = std::move(hook);
}
