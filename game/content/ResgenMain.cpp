// resgen: writes the game's resource folder.
//
//   resgen media  <resources> [--fixtures <folder>]
//   resgen fonts  <resources> --sources <repository>
//   resgen report <resources> --sources <repository>
//   resgen all    <resources> --sources <repository> [--fixtures <folder>]
//
// Exits 0 when the step wrote everything and found nothing wrong, 1 otherwise (the problems are logged),
// 2 on a usage error.

#include "engine/core/Log.h"

#include "game/content/Generator.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: resgen media|fonts|report|all <resources> [--sources <repository>] "
                         "[--fixtures <folder>]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    content::GeneratorOptions options;
    options.output = argv[2];
    for (int i = 3; i < argc; ++i)
    {
        if (i + 1 < argc && std::strcmp(argv[i], "--sources") == 0)
            options.sources = argv[++i];
        else if (i + 1 < argc && std::strcmp(argv[i], "--fixtures") == 0)
            options.fixtures = argv[++i];
        else
            return usage();
    }
    const bool needsSources = command == "fonts" || command == "report" || command == "all";
    if (needsSources && options.sources.empty())
        return usage();

    content::Generator generator(options);
    bool ok = false;
    if (command == "media")
        ok = generator.writeMedia();
    else if (command == "fonts")
        ok = generator.writeFonts();
    else if (command == "report")
        ok = generator.writeReport();
    else if (command == "all")
    {
        // The fonts are written even when a picture or sound failed: one run reports every failure.
        const bool media = generator.writeMedia();
        const bool fonts = generator.writeFonts();
        ok = media && fonts && generator.writeReport();
    }
    else
        return usage();
    if (!ok)
        engine::logError("resgen: %s failed", command.c_str());
    return ok ? 0 : 1;
}
