#include "game/data/SaveStep.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"

#include "game/data/ContentInstall.h"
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
// Far above any count of steps (one a millisecond for thirty years): a record carrying a larger id is
// damaged, and counts as carrying none, so no stored id can use up the ids new steps take.
constexpr unsigned long long kLargestRecordId = 1000000000000ULL;
// The largest id an intent may carry: a process that read an id near kLargestRecordId goes on past it, and
// its leftover intent must still be finished.
constexpr unsigned long long kLargestId = 1000000000000000ULL;
// A step writes a few records; an intent naming more, or larger than any step's, is damage and would stall
// the start with a read of each record it names.
constexpr size_t kMostWrites = 64;
constexpr ssize_t kLargestIntent = 16 * 1024 * 1024;

unsigned long long s_lastId = 0;

// What this process is doing with a step's records.
enum class Activity
{
    Idle,
    // `run` writes a step: its intent is on disk and is this process's own.
    Writing,
    // `finishLeftover` writes a leftover intent's values; the records it reads for that are as the disk holds
    // them, without the steps waiting behind it.
    Finishing
};
Activity s_activity = Activity::Idle;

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

/// The number of a decimal step id up to `largest`; 0 when it is none.
unsigned long long idNumber(const std::string& text, unsigned long long largest = kLargestId)
{
    if (text.empty() || text.size() > 16)
        return 0;
    for (char c : text)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
    }
    const unsigned long long number = std::strtoull(text.c_str(), nullptr, 10);
    return number <= largest ? number : 0;
}

/// The id a record carries; 0 when none, or one no play reaches.
unsigned long long carriedId(const ValueMap& record)
{
    auto it = record.find(SaveStep::kStepKey);
    if (it == record.end() || it->second.getType() != Value::Type::STRING)
        return 0;
    const unsigned long long number = idNumber(it->second.asString(), kLargestRecordId);
    if (number == 0 && idNumber(it->second.asString()) != 0)
        engine::logOnce("SaveStep.carriedId." + it->second.asString(), engine::LogLevel::Warning,
                        "Records: step id %s lies past any play; the record counts as carrying none",
                        it->second.asString().c_str());
    return number;
}

/// New ids go on above `number`; one past what a record may carry is not followed, so it cannot use them up.
void noteId(unsigned long long number)
{
    if (number <= kLargestRecordId && number > s_lastId)
        s_lastId = number;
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

/// Every value of `now` (what a record's save writes) that differs from `before` or from the record as the
/// next start would read it. A value given in memory whose own save did not reach the disk (a grant on a full
/// disk, or held back behind a waiting step) goes with the step, with whatever it was given with: a leftover
/// of the step must not write gold that includes a grant without the grant's mark.
ValueMap changedSince(const ValueMap& before, const std::string& record, const ValueMap& now)
{
    const ValueMap onDisk = DataFiles::readRecord(DataFiles::recordPath(record));
    ValueMap changed;
    for (const auto& entry : now)
    {
        if (entry.first == SaveStep::kStepKey)
            continue;
        auto earlier = before.find(entry.first);
        auto saved = onDisk.find(entry.first);
        if (earlier == before.end() || earlier->second != entry.second || saved == onDisk.end() ||
            saved->second != entry.second)
            changed.emplace(entry.first, entry.second);
    }
    return changed;
}

struct Intent
{
    std::string id;
    std::vector<std::pair<std::string, ValueMap>> writes;
};

// The intent that could not be finished yet; its values are given to every record read meanwhile.
bool s_hasUnfinished = false;
Intent s_unfinished;

/// The intent read back; false when it is not one this version wrote.
bool parseIntent(const ValueMap& map, Intent& intent)
{
    auto id = map.find(kIdField);
    auto writes = map.find(kWritesField);
    if (id == map.end() || id->second.getType() != Value::Type::STRING || idNumber(id->second.asString()) == 0 ||
        writes == map.end() || writes->second.getType() != Value::Type::VECTOR)
        return false;
    intent.id = id->second.asString();
    if (writes->second.asValueVector().size() > kMostWrites)
        return false;
    for (const Value& write : writes->second.asValueVector())
    {
        if (write.getType() != Value::Type::MAP)
            return false;
        const ValueMap& fields = write.asValueMap();
        auto record = fields.find(kRecordField);
        auto values = fields.find(kValuesField);
        if (record == fields.end() || record->second.getType() != Value::Type::STRING ||
            !isRecordName(record->second.asString()) || record->second.asString() == SaveStep::kIntentRecord ||
            record->second.asString() == ContentInstall::kIntentRecord || values == fields.end() ||
            values->second.getType() != Value::Type::MAP)
            return false;
        // A record named twice would be given only its first values: run never writes such an intent.
        for (const auto& earlier : intent.writes)
        {
            if (earlier.first == record->second.asString())
                return false;
        }
        intent.writes.emplace_back(record->second.asString(), values->second.asValueMap());
    }
    return true;
}

bool finish(const Intent& intent)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const unsigned long long id = idNumber(intent.id);
    int written = 0;
    for (const auto& write : intent.writes)
    {
        const std::string path = DataFiles::recordPath(write.first);
        ValueMap record = DataFiles::readRecord(path);
        // A record that carries this step or a later one already holds these values or newer ones.
        if (carriedId(record) >= id)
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
    merge(m_writes, {record, values, std::move(save)});
}

void SaveStep::merge(std::vector<Write>& writes, Write write)
{
    // A record is written once per step: a finished step skips every later write of a record carrying its id.
    for (Write& held : writes)
    {
        if (held.record != write.record)
            continue;
        for (auto& value : write.values)
            held.values[value.first] = std::move(value.second);
        held.save = std::move(write.save);
        return;
    }
    writes.push_back(std::move(write));
}

std::vector<SaveStep::Write>& SaveStep::waiting()
{
    static std::vector<Write> writes;
    return writes;
}

void SaveStep::wait()
{
    for (Write& write : m_writes)
        merge(waiting(), std::move(write));
    m_writes.clear();
}

void SaveStep::addSettings(const ValueMap& before)
{
    add("GameData", changedSince(before, "GameData", GameSettings::getInstance()->getSaveMap()),
        [](const std::string& stepId)
        {
            // Looked up when written: a step may wait behind an unfinished one.
            GameSettings* settings = GameSettings::getInstance();
            ValueMap map = settings->getSaveMap();
            stamp(map, stepId);
            settings->setSaveMap(map);
            return settings->save();
        });
}

void SaveStep::addSettings()
{
    addSettings(GameSettings::getInstance()->getSaveMap());
}

void SaveStep::addCounters(const ValueMap& before)
{
    add("MissionSaveData", changedSince(before, "MissionSaveData", MissionSaveData::getInstance()->getSaveMap()),
        [](const std::string& stepId)
        {
            MissionSaveData* counters = MissionSaveData::getInstance();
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
    // Its save writes the whole dictionary: every value not on disk yet goes with the step.
    const ValueMap now = engine::dictionaryToValueMap(record->getData());
    ValueMap values = changedSince(now, record->getRecordName(), now);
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
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string intentPath = DataFiles::recordPath(kIntentRecord);
    // A step an earlier failure left open is finished first. Until it is, this step's intent would erase it.
    finishLeftover();
    if (files->isFileExist(intentPath))
    {
        wait();
        engine::logError("Records: a step waits behind the unfinished one in %s; it is written with the next "
                         "step once that one is finished",
                         intentPath.c_str());
        return false;
    }
    if (!waiting().empty())
    {
        std::vector<Write> all = std::move(waiting());
        waiting().clear();
        for (Write& write : m_writes)
            merge(all, std::move(write));
        m_writes = std::move(all);
    }

    // The new id must pass the ones the records carry now, whoever wrote them.
    for (const Write& write : m_writes)
        noteRecord(files->getValueMapFromFile(DataFiles::recordPath(write.record)));
    if (s_lastId >= kLargestId)
    {
        // Not reached in play (see kLargestRecordId); waiting keeps what the step spent off the disk too.
        wait();
        engine::logError("Records: a step waits: no step id is left above the ones the records carry");
        return false;
    }
    const std::string id = std::to_string(++s_lastId);
    boundary("start");

    ValueVector writes;
    for (const Write& write : m_writes)
        writes.push_back(Value(ValueMap{{kRecordField, Value(write.record)}, {kValuesField, Value(write.values)}}));
    if (!files->writeToFile(ValueMap{{kIdField, Value(id)}, {kWritesField, Value(writes)}}, intentPath))
    {
        // Records written without it could be left half the step by the next write that fails.
        wait();
        engine::logError("Records: the intent of step %s could not be written to %s; the step waits and is "
                         "written with the next one",
                         id.c_str(), intentPath.c_str());
        return false;
    }
    s_activity = Activity::Writing;
    boundary("intent");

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
    if (written)
    {
        if (files->removeFile(intentPath))
            boundary("done");
        else
            engine::logError("Records: the intent of step %s could not be removed from %s", id.c_str(),
                             intentPath.c_str());
    }
    s_activity = Activity::Idle;
    return written;
}

void SaveStep::stamp(ValueMap& record, const std::string& stepId)
{
    record[kStepKey] = Value(stepId);
}

bool SaveStep::finishLeftover()
{
    // Reads made while a step is written or finished must not take its intent for a leftover (finishing it
    // reads each record it names).
    if (s_activity != Activity::Idle)
        return true;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = DataFiles::recordPath(kIntentRecord);
    if (!files->isFileExist(path))
    {
        s_hasUnfinished = false;
        return true;
    }
    s_activity = Activity::Finishing;
    s_hasUnfinished = false;
    const ValueMap map = files->getFileSize(path) <= kLargestIntent ? DataFiles::readRecord(path) : ValueMap();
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
        noteId(idNumber(intent.id));
        finished = finish(intent);
        if (finished && !files->removeFile(path))
        {
            engine::logError("Records: the finished step intent %s could not be removed", path.c_str());
            finished = false;
        }
        if (!finished)
        {
            s_hasUnfinished = true;
            s_unfinished = std::move(intent);
        }
    }
    s_activity = Activity::Idle;
    return finished;
}

void SaveStep::forgetProcess()
{
    s_lastId = 0;
    waiting().clear();
    s_hasUnfinished = false;
    s_unfinished = Intent();
}

void SaveStep::applyPending(const std::string& path, ValueMap& record)
{
    // The leftover's records get its values alone: a waiting step's would reach the disk under its id.
    if (s_activity == Activity::Finishing)
        return;
    if (s_hasUnfinished)
    {
        const unsigned long long id = idNumber(s_unfinished.id);
        for (const auto& write : s_unfinished.writes)
        {
            if (DataFiles::recordPath(write.first) != path || carriedId(record) >= id)
                continue;
            for (const auto& value : write.second)
                record[value.first] = value.second;
            stamp(record, s_unfinished.id);
        }
    }
    for (const Write& write : waiting())
    {
        if (DataFiles::recordPath(write.record) != path)
            continue;
        for (const auto& value : write.values)
            record[value.first] = value.second;
    }
}

bool SaveStep::holdsBack(const std::string& record)
{
    for (const Write& write : waiting())
    {
        if (write.record != record)
            continue;
        engine::logOnce("SaveStep.holdsBack." + record, engine::LogLevel::Error,
                        "Records: %s is not saved alone while a step that writes it waits behind an unfinished "
                        "one; that step writes it",
                        record.c_str());
        return true;
    }
    return false;
}

void SaveStep::noteRecord(const ValueMap& record)
{
    noteId(carriedId(record));
}

void SaveStep::setBoundaryHook(std::function<void(const std::string& boundary)> hook)
{
    boundaryHook() = std::move(hook);
}
