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
            options.display = Display::HEADLESS;
        }
        else if (std::strcmp(arg, "--window") == 0)
        {
            options.display = Display::WINDOW;
        }
        else if (std::strcmp(arg, "--profile") == 0)
        {
            const DeviceProfile* profile = next ? DeviceProfile::find(next) : nullptr;
            if (!profile)
            {
                options.error = "--profile takes one of the profiles listed below";
                return options;
            }
            options.profile = *profile;
            ++i;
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
           "  --profile NAME    the device to run as (a name or its size):\n"
           "                    phone (640x1136, the default), phone-960 (640x960),\n"
           "                    phone-1334 (750x1334), phone-2208 (1242x2208), tablet (1536x2048)\n"
           "  --window          open a window (the default when a display is present)\n"
           "  --headless        draw off-screen (the default without a display)\n"
           "  --screenshot FILE write the last frame to FILE as PNG (with --frames)\n"
           "  --help            this text\n";
}

bool CommandLine::wantsWindow(bool present) const
{
    switch (display)
    {
    case Display::WINDOW:
        return true;
    case Display::HEADLESS:
        return false;
    case Display::AUTO:
        break;
    }
    return present;
}

bool CommandLine::displayPresent()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}
