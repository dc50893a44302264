#pragma once

#include <functional>
#include <string>
#include <vector>

/// Puts a checked content version in place so that a process ended at any moment leaves the earlier version
/// or the new one, never a mix of both.
///
/// `install` first writes the intent record "ContentInstall": the version and the names of its staged files.
/// Then it moves each file from the staging folder into the writable folder, then saves the version
/// (`GameSettings::saveParseVersion`), then removes the intent and the staging folder. The first record or
/// downloaded table read of a process finishes a leftover intent the same way: the files still staged are
/// moved in (one already moved is no longer staged), the version is saved, the intent removed. Finishing it
/// again changes nothing. Main thread only.
class ContentInstall
{
public:
    /// The name of the intent record.
    static constexpr const char* kIntentRecord = "ContentInstall";

    /// The folder a version's downloads wait in until all of them are checked.
    static std::string stagingFolder();

    /// Moves the staged files `names` (file names in the staging folder, each "<bundle id>.<name>") into the
    /// writable folder and saves `version`. False (logged) when a move or the version's save failed: the intent
    /// then stays and the next start finishes it.
    static bool install(const std::string& version, const std::vector<std::string>& names);

    /// Finishes a leftover intent (see above). True when there was none or it is finished; false (logged) when
    /// it is damaged (moved aside to "<intent>.corrupt") or a file could not be moved. Does nothing while an
    /// install of this process runs.
    static bool finishLeftover();

    /// Called at each boundary of an install (tests end the process there): "start" before the intent,
    /// "intent" after it, the file's name after each move, "version" once the version is saved, "done" after
    /// the intent is removed. Empty removes it.
    static void setBoundaryHook(std::function<void(const std::string& boundary)> hook);
};
