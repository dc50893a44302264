#include "game/data/SaveStep.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"

#include "game/data/DataFiles.h"
#include "game/data/DictionaryRecordDM.h"
#include "game/data/GameSettings.h"
#include "game/data/MissionSaveData.h"
#include "game/data/MissionSaveDataDM.h"
#include "game/data/RecordJournal.h"

#include <cctype>
#include <cstdlib>
#include <optional>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace
{

const char* const kIdField = "StepID";
const char* const kWritesField = "Writes";
const char* const kRecordField = "Record";
const char* const kWriteValuesField = "Values";
// Far above any count of steps (one a millisecond for thirty years): a record carrying a larger id is
// damaged, and counts as carrying none, so no stored id can use up the ids new steps take.
constexpr unsigned long long kLargestRecordId = 1000000000000ULL;
// The largest id an intent may carry: a process that read an id near kLargestRecordId goes on past it, and
// its leftover intent must still be finished.
constexpr unsigned long long kLargestId = 1000000000000000ULL;
// A step writes a few records; an intent naming more, or larger than any step's, is damage and would stall
// the start with a read of each record it names.
constexpr size_t kMostWrites = 64;

unsigned long long s_lastId = 0;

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

struct StepIntent
{
    std::string id;
    std::vector<std::pair<std::string, ValueMap>> writes;
};

void put(ValueMap& record, const ValueMap& values)
{
    for (const auto& value : values)
        record[value.first] = value.second;
}

/// Gives `record` a step's values and id, unless it carries that id or a newer one: then it already holds
/// them or newer ones. Whether it was given them.
bool give(ValueMap& record, const ValueMap& values, const std::string& stepId)
{
    if (carriedId(record) >= idNumber(stepId))
        return false;
    put(record, values);
    SaveStep::stamp(record, stepId);
    return true;
}

/// The intent read back; false when it is not one this version wrote.
bool parseStepIntent(const ValueMap& map, StepIntent& intent)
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
        auto values = fields.find(kWriteValuesField);
        if (record == fields.end() || record->second.getType() != Value::Type::STRING ||
            !isRecordName(record->second.asString()) || RecordJournal::isIntentRecord(record->second.asString()) ||
            values == fields.end() || values->second.getType() != Value::Type::MAP)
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

bool finish(const StepIntent& intent)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    int written = 0;
    for (const auto& write : intent.writes)
    {
        const std::string path = DataFiles::recordPath(write.first);
        ValueMap record = DataFiles::readRecord(path);
        if (!give(record, write.second, intent.id))
            continue;
        if (!RecordJournal::keepBeforeWrite(path) || !files->writeToFile(record, path))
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

/// The steps' journal. Finished after the content install's, whose version save reads "GameData": that read
/// finishes a leftover step first, so the install's values land on the older step's.
class StepJournal : public RecordJournal
{
public:
    StepJournal()
        : RecordJournal(SaveStep::kIntentRecord, DataFiles::recordPath, "Records: the step intent",
                        "its step is not finished", 1)
    {
    }

    /// The intent that could not be finished yet; its values are given to every record read meanwhile.
    std::optional<StepIntent> unfinished;

protected:
    bool applyLeftover(const ValueMap& map, std::string& refusal) override
    {
        StepIntent intent;
        if (!parseStepIntent(map, intent))
        {
            refusal = "is damaged";
            return false;
        }
        noteId(idNumber(intent.id));
        unfinished = std::move(intent);
        return finish(*unfinished);
    }

    void leftoverEnded(Leftover leftover) override
    {
        if (leftover != Leftover::Failed)
            unfinished.reset();
    }

    void recordReadBy(const std::string& path, ValueMap& record) override
    {
        SaveStep::noteRecord(record);
        SaveStep::applyPending(path, record);
    }

    bool holds(const std::string& record) const override { return SaveStep::holdsBack(record); }
};

// Never destroyed: a record may be read or saved while the program ends.
StepJournal& s_stepJournal = *new StepJournal();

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
        put(held.values, write.values);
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
    const std::string intentPath = s_stepJournal.intentPath();
    // A step an earlier failure left open is finished first. Until it is, this step's intent would erase it.
    finishLeftover();
    if (s_stepJournal.hasIntent())
        return waitBehind(engine::StringUtils::format("a step waits behind the unfinished one in %s; it is written "
                                                      "with the next step once that one is finished",
                                                      intentPath.c_str()));
    // The steps waiting go out first, with this one.
    for (Write& write : m_writes)
        merge(waiting(), std::move(write));
    m_writes = std::move(waiting());
    waiting().clear();

    // The new id must pass the ones the records carry now, whoever wrote them.
    for (const Write& write : m_writes)
        noteRecord(files->getValueMapFromFile(DataFiles::recordPath(write.record)));
    if (s_lastId >= kLargestId)
        // Not reached in play (see kLargestRecordId); waiting keeps what the step spent off the disk too.
        return waitBehind("a step waits: no step id is left above the ones the records carry");
    const std::string id = std::to_string(++s_lastId);

    ValueVector writes;
    for (const Write& write : m_writes)
        writes.push_back(
            Value(ValueMap{{kRecordField, Value(write.record)}, {kWriteValuesField, Value(write.values)}}));
    const RecordJournal::Written written = s_stepJournal.write(
        ValueMap{{kIdField, Value(id)}, {kWritesField, Value(writes)}},
        [this, &id]
        {
            bool all = true;
            for (const Write& write : m_writes)
            {
                if (!write.save(id))
                {
                    all = false;
                    engine::logError("Records: step %s could not write %s; the next start finishes it", id.c_str(),
                                     write.record.c_str());
                }
                s_stepJournal.reached(write.record);
            }
            return all;
        });
    if (written == RecordJournal::Written::NotBegun)
        // Records written without it could be left half the step by the next write that fails.
        return waitBehind(engine::StringUtils::format("the intent of step %s could not be written to %s; the step "
                                                      "waits and is written with the next one",
                                                      id.c_str(), intentPath.c_str()));
    return written == RecordJournal::Written::Whole;
}

bool SaveStep::waitBehind(const std::string& why)
{
    wait();
    engine::logError("Records: %s", why.c_str());
    return false;
}

void SaveStep::stamp(ValueMap& record, const std::string& stepId)
{
    record[kStepKey] = Value(stepId);
}

bool SaveStep::finishLeftover()
{
    return s_stepJournal.finishLeftover();
}

void SaveStep::forgetProcess()
{
    s_lastId = 0;
    waiting().clear();
    s_stepJournal.unfinished.reset();
}

void SaveStep::applyPending(const std::string& path, ValueMap& record)
{
    // The leftover's records get its values alone: a waiting step's would reach the disk under its id.
    if (s_stepJournal.getState() == RecordJournal::State::Finishing)
        return;
    if (s_stepJournal.unfinished)
    {
        for (const auto& write : s_stepJournal.unfinished->writes)
        {
            if (DataFiles::recordPath(write.first) == path)
                give(record, write.second, s_stepJournal.unfinished->id);
        }
    }
    for (const Write& write : waiting())
    {
        if (DataFiles::recordPath(write.record) == path)
            put(record, write.values);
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
    s_stepJournal.setBoundaryHook(std::move(hook));
}
