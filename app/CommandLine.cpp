#include "app/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{

bool parseCount(const char* text, uint64_t& out)
{
    if (!text || !*text || *text == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    out = value;
    return true;
}

} // namespace

CommandLine CommandLine::parse(int argc, const char* const* argv)
{
    CommandLine options;
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(arg, "--frames") == 0)
        {
            if (!parseCount(next, options.frames))
            {
                options.error = "--frames needs a whole number";
                return options;
            }
            ++i;
        }
        else if (std::strcmp(arg, "--clock") == 0)
        {
            if (next && std::strcmp(next, "stepped") == 0)
                options.steppedClock = true;
            else if (next && std::strcmp(next, "real") == 0)
                options.steppedClock = false;
            else
            {
                options.error = "--clock takes real or stepped";
                return options;
            }
            ++i;
        }
        else if (std::strcmp(arg, "--headless") == 0)
        {
            options.headless = true;
        }
        else if (std::strcmp(arg, "--screenshot") == 0)
        {
            if (!next || !*next)
            {
                options.error = "--screenshot needs a file name";
                return options;
            }
            options.screenshotPath = next;
            ++i;
        }
        else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
        {
            options.showHelp = true;
        }
        else
        {
            options.error = std::string("unknown argument: ") + arg;
            return options;
        }
    }
    if (!options.screenshotPath.empty() && options.frames == 0)
        options.error = "--screenshot needs --frames N (the frame to capture is the last one)";
    return options;
}

const char* CommandLine::usage()
{
    return "usage: game [options]\n"
           "  --frames N        stop after N frames\n"
           "  --clock real|stepped\n"
           "                    stepped: every frame advances time by exactly one frame interval\n"
           "  --headless        draw off-screen\n"
           "  --screenshot FILE write the last frame to FILE as PNG (with --frames)\n"
           "  --help            this text\n";
}
