#pragma once

#include "app/CommandLine.h"
#include "app/SaveFolderLock.h"

#include <filesystem>
#include <string>

/// The surroundings of a scripted play, set up before the engine starts: an
/// output folder holding a fresh save folder ("documents", a copy of
/// --saves when given) and caches folder ("caches"), which the file back
/// end is pointed at; the seed of every random draw (the game's and the
/// particles'); the wall clock the stepped clock starts at.
class PlaySession
{
public:
    /// The wall clock of a play without --local-time: a fixed moment, so
    /// plays repeat.
    static constexpr int64_t kDefaultStart = 1459512000; // 2016-04-01 12:00 UTC
    static constexpr uint32_t kDefaultSeed = 1;

    /// Prepares everything; false with `error` set (one line) when a folder
    /// cannot be made, the save folder cannot be copied, the output folder is
    /// one no play made (not new, not empty, no marker), or another game
    /// plays into it. The output folder stays locked while the session
    /// lives. Fills in `options`' clock start when it was not given.
    bool prepare(CommandLine& options, std::string& error);

    const std::string& getOutputFolder() const { return m_outputFolder; }
    const std::string& getDocumentsFolder() const { return m_documentsFolder; }
    const std::string& getCachesFolder() const { return m_cachesFolder; }

private:
    bool fillFolder(const std::filesystem::path& out, const CommandLine& options, std::string& error);

    SaveFolderLock m_lock;
    bool m_temporary = false;
    std::string m_outputFolder;
    std::string m_documentsFolder;
    std::string m_cachesFolder;
};
