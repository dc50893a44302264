#include "engine/platform/DirectorCaller.h"
#include "engine/ui/FactoryClasses.h"

#include "app/AppDelegate.h"
#include "app/CommandLine.h"

#include <csignal>
#include <cstdio>

namespace
{

void onSignal(int)
{
    engine::DirectorCaller::requestQuit();
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine options = CommandLine::parse(argc, argv);
    if (options.showHelp)
    {
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    }
    if (!options.error.empty())
    {
        std::fprintf(stderr, "game: %s\n%s", options.error.c_str(), CommandLine::usage());
        return 2;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // Widgets are created by class name only through this registry.
    engine::ui::registerFactoryClasses();

    AppDelegate app(options);
    app.run();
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
