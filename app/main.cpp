#include "engine/core/FileUtils.h"
#include "engine/platform/DirectorCaller.h"
#include "engine/ui/FactoryClasses.h"

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/PlaySession.h"
#include "app/SaveFolderLock.h"
#include "app/ScriptPlayer.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace
{

void onSignal(int)
{
    engine::DirectorCaller::requestQuit();
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The game loads the GL driver and the audio back ends, enough thread-local modules for glibc to move the main
// thread's TLS vector; the leak checker's tracer then reads a stale copy of it at exit and crashes. Not
// intercepting __tls_get_addr keeps the tracer off that copy. Settings given in ASAN_OPTIONS still win.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv)
{
    CommandLine options = CommandLine::parse(argc, argv);
    if (options.showHelp)
    {
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    }
    if (!options.error.empty())
    {
        std::fprintf(stderr, "game: %s (see game --help)\n", options.error.c_str());
        return 2;
    }
    // Names and paths are checked before anything starts: a typo must not run a different game.
    AppDelegate::registerScreens();
    std::string error;
    if (!options.check(error))
    {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 2;
    }

    // A bad script runs nothing: every bad line is reported first.
    std::unique_ptr<ScriptPlayer> player;
    if (!options.scriptPath.empty())
    {
        player = std::make_unique<ScriptPlayer>();
        std::vector<std::string> errors;
        if (!player->load(options.scriptPath, errors))
        {
            for (const std::string& line : errors)
                std::fprintf(stderr, "%s\n", line.c_str());
            return 2;
        }
    }
    // Held until the process ends: a second game on the same folders stops here.
    PlaySession session;
    SaveFolderLock saveLock;
    if (player)
    {
        if (!session.prepare(options, error))
        {
            std::fprintf(stderr, "game: %s\n", error.c_str());
            return 2;
        }
        player->setOutputFolder(session.getOutputFolder());
        player->setDrawEvery(options.drawEvery);
    }
    else
    {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        const std::string saves = files->getWritablePath();
        if (saves.empty() || files->getCachesPath().empty())
        {
            std::fprintf(stderr, "game: no folder to save in: HOME is unset and the user has no home folder; "
                                 "set HOME\n");
            return 2;
        }
        // The file back end made the folder when it could; this says why it could not (a read-only home).
        std::error_code failure;
        std::filesystem::create_directories(saves, failure);
        if (failure)
        {
            std::fprintf(stderr, "game: cannot make the save folder %s: %s\n", saves.c_str(),
                         failure.message().c_str());
            return 2;
        }
        if (!saveLock.acquire(saves, ".lock", "save folder", error))
        {
            std::fprintf(stderr, "game: %s\n", error.c_str());
            return 2;
        }
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // Widgets are created by class name only through this registry.
    engine::ui::registerFactoryClasses();

    AppDelegate app(options);
    if (player)
    {
        app.setScriptPlayer(player.get());
        player->start();
    }
    app.run();
    if (player)
    {
        player->complete();
        if (!player->getFailure().empty())
            std::fprintf(stderr, "%s\n", player->getFailure().c_str());
        const int code = app.didLaunch() ? player->getExitCode() : 1;
        if (code == 0)
            std::printf("game: %s passed in %llu frames; output in %s\n", options.scriptPath.c_str(),
                        static_cast<unsigned long long>(app.getFramesRun()), player->getOutputFolder().c_str());
        else
            // Kept to look at, temporary or not: its screenshots and saves show what went wrong.
            std::fprintf(stderr, "game: %s failed; its output is kept in %s\n", options.scriptPath.c_str(),
                         player->getOutputFolder().c_str());
        return code;
    }
    if (!app.didLaunch())
        return 1;
    if (!options.screenshotPath.empty() && !app.didWriteScreenshot())
    {
        std::fprintf(stderr, "game: no screenshot written to %s\n", options.screenshotPath.c_str());
        return 1;
    }
    std::printf("game: %llu frames, %.6f s of game time\n", static_cast<unsigned long long>(app.getFramesRun()),
                app.getGameSeconds());
    return 0;
}
