#pragma once

#include "engine/core/Value.h"

#include <functional>
#include <string>
#include <vector>

class DictionaryRecordDM;

/// One step of play that changes several saved records (a gift, a purchase with gold, a chapter change),
/// written so that a process ended at any moment leaves it whole or not begun, never doubled.
///
/// Its intent goes through the steps' `RecordJournal`. `run` first writes the intent record "SaveStep": the
/// step's id and, for each record in write order, every value the step gives it. Then each record is written from
/// memory with the step's id under `kStepKey`, in the order added (what the step prepares or grants, then
/// `GameSettings`, then the stock of what was spent); then the intent is removed. The first record read of a process
/// finishes a leftover intent: each record named in it that carries neither its id nor a newer one gets its values and
/// the id and is written again, then the intent is removed. Values are final values, never increments, so a record is
/// never given a step twice.
///
/// There is one intent at a time. While an earlier step's intent cannot be finished (its write failed again),
/// a later step writes nothing: it waits in memory behind it and goes out, merged with every step waiting
/// with it, as one step with the next `run` that finds the intent finished. A step whose own intent cannot
/// be written waits the same way. Meanwhile every record read is given the unfinished step's values and id,
/// then the waiting steps' values (`applyPending`), so what the play holds in memory already includes them;
/// and a record a waiting step writes is not saved outside it (`holdsBack`), which would put part of that
/// step on disk. A process that ends drops its waiting steps: they are not begun.
///
/// The values a step gives a record are every value its writer saves that differs from what the step started
/// from or from the record as the next start reads it: a value given earlier whose own save did not reach the
/// disk (a grant on a full disk, or one held back) goes with the step that writes it, with its mark.
///
/// Ids are decimal numbers above every id this process has read from a record (the records a step writes are
/// read for it first) or issued: they follow from the saved files alone, so equal runs write equal files, and
/// a later step always carries a larger id, across restarts too. A record carrying an id no play reaches (past
/// 10^12) is damaged and counts as carrying none, so ids never run out. Records written before steps existed
/// carry no id and load unchanged. Main thread only.
class SaveStep
{
public:
    /// The key under which a record stores the id of the last step applied to it.
    static constexpr const char* kStepKey = "SaveStepIDKey";
    /// The name of the intent record.
    static constexpr const char* kIntentRecord = "SaveStep";

    /// The next record the step writes: its name, the final values the step gives it, and the writer that
    /// saves it from memory with the step's id stamped in (see `stamp`); the writer returns false on failure.
    /// A record added again keeps its place, takes the new values over the old and the newer writer.
    void add(const std::string& record, const engine::ValueMap& values,
             std::function<bool(const std::string& stepId)> save);
    /// `GameSettings`' save map: every key whose value differs from `before` (the map before the step
    /// changed it in memory) or from the "GameData" record on disk, written by `GameSettings::save`.
    void addSettings(const engine::ValueMap& before);
    /// `GameSettings`' save map: every key whose value differs from the "GameData" record on disk.
    void addSettings();
    /// The mission counters: every key whose value differs from `before` or from their record on disk,
    /// written to their record.
    void addCounters(const engine::ValueMap& before);
    /// The listed keys of a dictionary record and every other key whose value differs from the record on
    /// disk, written by its `save`. A null record is skipped.
    void addDictionary(DictionaryRecordDM* record, const std::vector<std::string>& keys);
    /// Every key of a dictionary record (a small one), written by its `save`. A null record is skipped.
    void addDictionary(DictionaryRecordDM* record);

    /// Writes the intent, each record in the order added, then removes the intent. False when a write failed
    /// (logged): the intent then stays, and the next start finishes the step from it. Also false (logged) when
    /// an earlier step is unfinished or the intent itself cannot be written: nothing is written, and the step
    /// waits (see above). Either way the play goes on from memory, and no save outside the step writes part of
    /// it, so callers need not look at the result.
    bool run();

    static void stamp(engine::ValueMap& record, const std::string& stepId);

    /// Finishes a leftover intent of the writable folder (see above). True when there was none or it is
    /// finished; false (logged) when it is damaged or a record could not be written. Does nothing while a
    /// step of this process is written or finished (their intent is no leftover).
    static bool finishLeftover();

    /// Gives `record`, just read from `path`, the values and id of an intent that could not be finished
    /// (unless it carries that id or a newer one), then the values of the steps waiting behind it. Nothing
    /// while a leftover is finished: what it writes is the leftover alone.
    static void applyPending(const std::string& path, engine::ValueMap& record);

    /// True (logged once per record) when a step waiting behind an unfinished one writes `record`: a save of
    /// it outside steps must not happen, the waiting step writes it from memory when it goes out.
    static bool holdsBack(const std::string& record);

    /// Notes the step id a record read from disk carries, so that new ids stay above it.
    static void noteRecord(const engine::ValueMap& record);

    /// Drops the steps waiting behind an unfinished one, the unfinished intent's values and the ids noted, as
    /// the end of the process does (tests start the game again in one process).
    static void forgetProcess();

    /// Called at each write boundary of a step (tests end the process there): "start" before the intent,
    /// "intent" after it, the record's name after each record, "done" after the intent is removed. The finish of
    /// a leftover reaches none. Empty removes it.
    static void setBoundaryHook(std::function<void(const std::string& boundary)> hook);

private:
    struct Write
    {
        std::string record;
        engine::ValueMap values;
        std::function<bool(const std::string&)> save;
    };

    /// Adds `write` to `writes` as `add` does.
    static void merge(std::vector<Write>& writes, Write write);
    /// Steps that wait behind an unfinished one, merged in order.
    static std::vector<Write>& waiting();
    /// Puts this step's writes behind the waiting ones.
    void wait();
    /// Waits (logged with `why`); false.
    bool waitBehind(const std::string& why);

    std::vector<Write> m_writes;
};
