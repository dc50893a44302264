#include "app/PlaySession.h"

#include "engine/core/Clock.h"

#include "game/data/GSUtil.h"
#include "game/data/TrevanidStateRecord.h"

#include <cstdlib>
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
            error = "cannot make a temporary output folder";
            return false;
        }
        out = pattern;
    }
    else
    {
        out = fs::absolute(options.outDir, failure);
        fs::create_directories(out, failure);
        if (failure || !fs::is_directory(out))
        {
            error = "cannot make the output folder " + options.outDir;
            return false;
        }
    }

    // Fresh every play: only these two folders, which the play owns.
    const fs::path documents = out / "documents";
    const fs::path caches = out / "caches";
    for (const fs::path& folder : {documents, caches})
    {
        fs::remove_all(folder, failure);
        if (!fs::create_directories(folder, failure) || failure)
        {
            error = "cannot make " + folder.string();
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
