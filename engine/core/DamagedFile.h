#pragma once

#include "engine/core/KeepAside.h"
#include "engine/core/Log.h"

#include <string>

namespace engine
{

/// How a subsystem's log speaks of a damaged file of its own that it keeps aside.
struct KeepAsideWords
{
    /// Opens its lines that are not about the damage itself: "UserDefault".
    std::string subsystem;
    LogLevel level = LogLevel::Warning;
    /// Opens its lines about the damage: the subsystem, the file and what is wrong with it
    /// ("UserDefault: <path> is not a settings file").
    std::string damage;
    /// What the subsystem goes on from meanwhile: "starting empty", "2 transactions recovered".
    std::string goingOn;
    /// Its line once the file is kept, where "{damage}", "{goingOn}", "{to}" (where the file went) and "{before}"
    /// stand for the rest: "{before}" is `before` when the copy kept there earlier moved on, else nothing.
    std::string kept;
    /// "{earlier}" stands for where the copy kept there earlier went.
    std::string before;
};

/// A damaged file that nothing may write over before it is kept aside (`keepAside`), where a subsystem still
/// goes on from what it could read of it (or from nothing).
///
/// `setAside` moves it at once. When that fails (a full disk, a quota, a passing I/O error) the file waits:
/// every write of its path first calls `keepBeforeWrite`, which tries again, and the write goes ahead only once
/// the file is kept or gone. The log lines are the subsystem's own words. Main thread only.
class DamagedFile
{
public:
    DamagedFile(std::string path, KeepAsideWords words);

    /// Moves the file aside and logs where it went, or that it could not be moved (it waits then). True when
    /// it was moved.
    bool setAside();
    /// Called before each write of the path. True when nothing waits, the waiting file has gone, or it is
    /// moved now (logged); false while it still cannot be moved: the write must fail, and its own failure line
    /// says `refusal()` (nothing else is logged).
    bool keepBeforeWrite();
    bool isWaiting() const { return m_waiting; }
    /// Why a write of the path fails: "the damaged file there could not be moved aside (<error>)".
    std::string refusal() const;
    const std::string& getPath() const { return m_path; }

private:
    /// Logs the earlier copy's failure to make room, then `line` (none when empty) with where the file went,
    /// `before` standing for "{before}" when the earlier copy moved on.
    void logKept(const KeptAside& kept, LogLevel level, const std::string& line, const std::string& before) const;

    std::string m_path;
    KeepAsideWords m_words;
    bool m_waiting = false;
    int m_error = 0;
    /// Where the copy kept at "<path>.corrupt" went at a try that could not move the file itself.
    std::string m_earlier;
};

} // namespace engine
