#pragma once

#include "engine/core/Value.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

/// Puts a checked content version in place so that a process ended at any moment leaves the earlier version
/// or the new one, never a mix of both.
///
/// Its intent goes through the install's `RecordJournal`. `install` first writes the intent record
/// "ContentInstall": the version, the names of its staged files and
/// the save-map values the version's content record brings. Then it moves each file from the staging folder
/// into the writable folder, then saves the version with those values in one write
/// (`GameSettings::saveParseVersion`), then removes the intent and the staging folder. The first record or
/// downloaded table read of a process finishes a leftover intent the same way: the files still staged are
/// moved in (one already moved is no longer staged, but in place), the version and its values are saved, the
/// intent removed. Finishing it again changes nothing. Symbolic links are never followed out of the staging
/// folder: a staging folder or staged file that is a link is refused. Main thread only.
class ContentInstall
{
public:
    /// The name of the intent record.
    static constexpr const char* kIntentRecord = "ContentInstall";
    /// The save-map key of the pre-registration bonus a content record brings, and its largest value in gold.
    static constexpr const char* kYoyakuPointKey = "YoyakuPointKey";
    static constexpr int kMaxYoyakuPoint = 999999;
    /// Longest version text accepted.
    static constexpr size_t kMaxVersionLength = 128;

    /// The folder a version's downloads wait in until all of them are checked.
    static std::string stagingFolder();

    /// Moves the staged files `names` (file names in the staging folder, each "<bundle id>.<name>") into the
    /// writable folder and saves `version` with `values` (save-map keys the content record may set: only
    /// `kYoyakuPointKey`, 0..kMaxYoyakuPoint). False (logged) when the version, a name or a value is refused (nothing
    /// is installed then), or a move or the version's save failed: the intent then stays and the next start finishes
    /// it.
    static bool install(const std::string& version, const std::vector<std::string>& names,
                        const engine::ValueMap& values = {});

    /// Finishes a leftover intent (see above). True when there was none or it is finished; false (logged) when
    /// it is damaged, names a file that is neither staged nor in place, or a link (moved aside to
    /// "<intent>.corrupt", an earlier copy kept, the version unsaved), or a file could not be moved. Does nothing while
    /// an install of this process runs.
    static bool finishLeftover();

    /// Called at each boundary of an install (tests end the process there): "start" before the intent,
    /// "intent" after it, the file's name after each move, "version" once the version is saved, "done" after
    /// the intent is removed; the finish of a leftover reaches the same from the moves on. Empty removes it.
    static void setBoundaryHook(std::function<void(const std::string& boundary)> hook);
};
