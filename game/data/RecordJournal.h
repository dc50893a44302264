#pragma once

#include "engine/core/Value.h"

#include <functional>
#include <string>

/// A write of several files made whole across a process ended at any moment: a save step, a content install.
///
/// `write` first writes the intent record, in one atomic write: what the write needs to be finished from the
/// files alone. Then it applies it, then removes the intent, last, once everything it names is in place. The
/// first record or downloaded table read of a process finishes a leftover intent (`finishLeftovers`): the kind
/// applies it again from the files, leaving what is already in place as it is, and the intent is removed. An
/// intent the kind cannot read back, or can no longer apply whole, is moved aside to "<intent>.corrupt" and
/// applies nothing (an earlier copy there is kept: see `setAside`). While a journal writes or finishes its own intent,
/// the reads that makes do not take it for a leftover (`getState`).
///
/// Each kind derives from it and supplies what its intent holds and how it is applied. Its journal lives as
/// long as the program; leftovers are finished in the order of the journals' ranks. Main thread only.
class RecordJournal
{
public:
    enum class State
    {
        Idle,
        /// `write` is writing the intent or what it names.
        Writing,
        /// A leftover intent is being finished.
        Finishing
    };

    /// What `write` came to.
    enum class Written
    {
        /// The intent could not be written: nothing was.
        NotBegun,
        /// The intent is written but something it names failed, or the intent could not be removed: the
        /// next start finishes it.
        Unfinished,
        Whole
    };

    /// What finishing a leftover came to.
    enum class Leftover
    {
        None,
        Finished,
        /// A write failed, or the intent could not be removed: it stays for the next start.
        Failed,
        /// Damaged, or no longer whole: moved aside.
        SetAside
    };

    /// `intentRecord` names the intent's record; `recordPath` gives a record's path. The log names the intent
    /// `intentName` ("Records: the step intent") and says `setAsideMeans` when it is moved aside. A journal of
    /// lower `rank` is finished first.
    RecordJournal(std::string intentRecord, std::function<std::string(const std::string&)> recordPath,
                  std::string intentName, std::string setAsideMeans, int rank);
    virtual ~RecordJournal();
    RecordJournal(const RecordJournal&) = delete;
    RecordJournal& operator=(const RecordJournal&) = delete;

    /// Every journal's leftover finished, in rank order (`finishLeftover`).
    static void finishLeftovers();
    /// Hands a record just read from `path` to every journal (`recordRead`).
    static void recordRead(const std::string& path, engine::ValueMap& record);
    /// True when `record` is a journal's intent: no write names one.
    static bool isIntentRecord(const std::string& record);
    /// True when a journal holds back a write of `record` (`holds`): a save of it outside that journal would
    /// put part of one of its writes on disk.
    static bool holdsBack(const std::string& record);
    /// Moves the damaged file at `path` aside to "<path>.corrupt", where no later write erases what may still
    /// be recovered from it. A copy kept there by an earlier damage first moves on to the first free
    /// "<path>.corrupt.N" (N from 1, so the numbers follow the copies' age); a kept copy is never replaced or
    /// removed. Logs "<damage>; moved to <kept>...; <goingOn>", naming where the earlier copy went, or that it
    /// could not be moved: then the file waits, and no write of `path` replaces it before `keepBeforeWrite`
    /// has moved it.
    static void setAside(const std::string& path, const std::string& damage, const std::string& goingOn);
    /// Called before each write of a record or an intent at `path`: true when no damaged file set aside there
    /// waits, or it is moved aside now (logged); false while it still cannot be, with `refusal` (when given)
    /// saying so for the failed write's own log line.
    static bool keepBeforeWrite(const std::string& path, std::string* refusal = nullptr);
    /// keepBeforeWrite for a save of the record at `path`: a refusal is logged as the save's failure.
    static bool keepBeforeSave(const std::string& path);

    std::string intentPath() const;
    bool hasIntent() const;
    State getState() const { return m_state; }

    /// Writes `intent` ("start" before it, "intent" after it), then runs `apply`, then removes the intent
    /// ("done" after it) when `apply` succeeded. `apply` reports its own boundaries and failures; a failure to
    /// write or remove the intent is for the caller to log, or logged.
    Written write(const engine::ValueMap& intent, const std::function<bool()>& apply);

    /// Finishes a leftover intent: `applyLeftover`, then the intent is removed. True when there was none, it is
    /// finished, or this journal is writing or finishing one already (its own intent is no leftover); false
    /// (logged) when it stays or was moved aside. The boundaries reached are the kind's own.
    bool finishLeftover();

    /// Calls the boundary hook with `boundary` (tests end the process there).
    void reached(const std::string& boundary) const;
    /// Empty removes it.
    void setBoundaryHook(std::function<void(const std::string& boundary)> hook);

protected:
    /// Applies a leftover `intent` as read back from its file (empty when it does not parse): true once
    /// everything it names is in place; false when a write failed (logged, the intent stays); false with
    /// `refusal` saying why ("is damaged") when it cannot be applied whole: it is moved aside.
    virtual bool applyLeftover(const engine::ValueMap& intent, std::string& refusal) = 0;
    /// Told how each finish of a leftover ended.
    virtual void leftoverEnded(Leftover) {}
    /// A record just read from `path`: what the kind notes of it, and gives it before the play sees it.
    virtual void recordReadBy(const std::string&, engine::ValueMap&) {}
    /// True when the kind holds back a write of `record`.
    virtual bool holds(const std::string&) const { return false; }

private:
    bool removeIntent(const std::string& path);

    std::string m_intentRecord;
    std::function<std::string(const std::string&)> m_recordPath;
    std::string m_intentName;
    std::string m_setAsideMeans;
    int m_rank;
    State m_state = State::Idle;
    std::function<void(const std::string&)> m_hook;
};
