#include "app/PlaySession.h"

#include "engine/core/Clock.h"

#include "game/data/GSUtil.h"
#include "game/data/TrevanidStateRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

std::string withSlash(const fs::path& path)
{
    std::string text = path.string();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

/// The file that marks a folder as a play's output, locked while a play writes there.
const char* const kMarker = ".game-play";

/// A play may empty parts of an output folder only when it made the folder: one that is missing (made now),
/// empty, or that holds the marker. Anything else may hold someone's files.
bool claimFolder(const fs::path& out, const std::string& given, std::string& error)
{
    std::error_code failure;
    const fs::file_status status = fs::symlink_status(out, failure);
    if (status.type() == fs::file_type::not_found)
    {
        if (!fs::create_directories(out, failure) || failure)
        {
            error = "cannot make the output folder " + given + (failure ? ": " + failure.message() : std::string());
            return false;
        }
        return true;
    }
    if (fs::is_symlink(status))
    {
        error = "the output folder " + given + " is a symbolic link; give the folder itself";
        return false;
    }
    if (!fs::is_directory(status))
    {
        error = "the output folder " + given + " is not a folder";
        return false;
    }
    if (fs::is_regular_file(fs::symlink_status(out / kMarker, failure)))
        return true;
    const fs::directory_iterator first(out, failure);
    if (failure)
    {
        error = "cannot read the output folder " + given + ": " + failure.message();
        return false;
    }
    if (first == fs::directory_iterator())
        return true;
    error = "the output folder " + given + " holds files no play made (it has no " + kMarker +
            "); give a new or empty folder";
    return false;
}

/// Whether `inner` is `outer` or lies inside it (both existing or not).
bool liesInside(const fs::path& inner, const fs::path& outer)
{
    const auto normal = [](const fs::path& path)
    {
        std::error_code failure;
        fs::path full = fs::weakly_canonical(fs::absolute(path, failure), failure).lexically_normal();
        return full.has_filename() ? full : full.parent_path();
    };
    const fs::path a = normal(inner);
    const fs::path b = normal(outer);
    return std::mismatch(b.begin(), b.end(), a.begin(), a.end()).first == b.end();
}

/// A save folder to copy must lie outside the two folders a play empties, and must not hold the play's save folder
/// (a copy into its own inside never ends, and writes into a folder a play only reads). Snapshots of an earlier
/// play in the same output folder are fine.
bool apartFromSaves(const fs::path& out, const std::string& saves, std::string& error)
{
    if (saves.empty())
        return true;
    if (liesInside(saves, out / "documents") || liesInside(saves, out / "caches"))
    {
        error = "the save folder " + saves + " lies in the play's own save or caches folder, which the play empties";
        return false;
    }
    if (liesInside(out / "documents", saves))
    {
        error = "the output folder " + out.string() + " lies in the save folder " + saves + ", which a play only reads";
        return false;
    }
    return true;
}

} // namespace

bool PlaySession::prepare(CommandLine& options, std::string& error)
{
    std::error_code failure;
    fs::path out;
    if (options.outDir.empty())
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/game-play-XXXXXX";
        if (!mkdtemp(pattern.data()))
        {
            error = "cannot make a temporary output folder in " + pattern.substr(0, pattern.rfind('/')) + ": " +
                    std::strerror(errno);
            return false;
        }
        out = pattern;
        m_temporary = true;
    }
    else
    {
        out = fs::absolute(options.outDir, failure);
        // "link/" would name the folder a link points to: the checks below look at the name itself.
        while (!out.has_filename() && out.has_relative_path())
            out = out.parent_path();
        if (failure || !apartFromSaves(out, options.savesDir, error) || !claimFolder(out, options.outDir, error))
        {
            if (error.empty())
                error = "cannot use the output folder " + options.outDir;
            return false;
        }
    }
    if (!m_lock.acquire(out.string(), kMarker, "output folder", error) || !fillFolder(out, options, error))
    {
        // A temporary folder is ours alone: nothing in it is worth keeping.
        if (m_temporary)
            fs::remove_all(out, failure);
        m_lock.release();
        return false;
    }

    const uint32_t seed = options.hasSeed ? options.seed : kDefaultSeed;
    GSUtil::getInstance()->seedRandom(seed);
    std::srand(seed);

    if (options.clockStart == 0)
        options.clockStart = kDefaultStart;
    // Creature timers read the same stepped wall clock as the frames.
    TrevanidStateRecord::setClock(
        []
        {
            timeval now{};
            engine::Clock::now(&now);
            return static_cast<int64_t>(now.tv_sec);
        });
    return true;
}

bool PlaySession::fillFolder(const fs::path& out, const CommandLine& options, std::string& error)
{
    std::error_code failure;
    // Fresh every play: only these two folders, which the play owns. A link in their place is removed, never
    // followed.
    const fs::path documents = out / "documents";
    const fs::path caches = out / "caches";
    for (const fs::path& folder : {documents, caches})
    {
        fs::remove_all(folder, failure);
        if (failure || !fs::create_directory(folder, failure) || failure)
        {
            error = "cannot make " + folder.string() + (failure ? ": " + failure.message() : std::string());
            return false;
        }
    }
    if (!options.savesDir.empty())
    {
        if (!fs::is_directory(options.savesDir))
        {
            error = "the save folder " + options.savesDir + " does not exist";
            return false;
        }
        fs::copy(options.savesDir, documents, fs::copy_options::recursive, failure);
        if (failure)
        {
            error = "cannot copy the save folder " + options.savesDir + ": " + failure.message();
            return false;
        }
    }
    m_outputFolder = withSlash(out);
    m_documentsFolder = withSlash(documents);
    m_cachesFolder = withSlash(caches);
    // Read by the file back end when it is first made.
    setenv("ENGINE_WRITABLE_DIR", m_documentsFolder.c_str(), 1);
    setenv("ENGINE_CACHES_DIR", m_cachesFolder.c_str(), 1);

    return true;
}
