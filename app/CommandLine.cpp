/*
 * Turns the program's arguments into a CommandLine and checks them. parse offers each word to
 * three readers in turn: mode switches, path or name options, and numbers. The first reader to
 * claim a word says whether it also took the next word. An unknown word or a bad value ends
 * parsing at once with error set; checkTogether applies the rules that involve several words only
 * after every word is read. check then tests paths and screen names against the file system and
 * the screen registry.
 */
#include "app/CommandLine.h"

#include "app/ServicesSettings.h"
#include "game/screens/ScreenRegistry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace
{

// Refuses null, empty and text starting with '-', since strtoull would wrap "-1" to its largest
// value. "12x" fails on the trailing character and a value past 2^64-1 fails on ERANGE. On failure
// out is left unchanged.
bool parseCount(const char* text, uint64_t& out)
{
    if (!text || !*text || *text == '-')
        return false;
    char* end = nullptr;
    // Cleared first because strtoull sets errno only on a range error, so an older value would
    // otherwise look like a failure.
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    out = value;
    return true;
}

/// What one command-line word did.
enum class Read
{
    NotMine,   // another reader's word
    Flag,      // a word alone
    WithValue, // a word and the next one
    Failed,    // `error` says why
};

bool is(const char* arg, const char* name)
{
    return std::strcmp(arg, name) == 0;
}

/// The words that choose how the game runs.
Read readMode(CommandLine& options, const char* arg, const char* next)
{
    if (is(arg, "--clock"))
    {
        // --clock needs "real" or "stepped" as the next word; a missing word or any other word
        // fails.
        if (next && is(next, "stepped"))
            options.steppedClock = true;
        else if (next && is(next, "real"))
            options.steppedClock = false;
        else
        {
            options.error = "--clock takes real or stepped";
            return Read::Failed;
        }
        return Read::WithValue;
    }
    if (is(arg, "--headless"))
    {
        options.display = CommandLine::Display::HEADLESS;
        return Read::Flag;
    }
    if (is(arg, "--window"))
    {
        options.display = CommandLine::Display::WINDOW;
        return Read::Flag;
    }
    if (is(arg, "--profile"))
    {
        // find is called only when a next word exists; a missing or unknown name both fail.
        const DeviceProfile* profile = next ? DeviceProfile::find(next) : nullptr;
        if (!profile)
        {
            options.error = "--profile takes one of the profiles listed below";
            return Read::Failed;
        }
        options.profile = *profile;
        return Read::WithValue;
    }
    if (is(arg, "--local-time"))
    {
        if (!next || !CommandLine::parseLocalTime(next, options.clockStart))
        {
            options.error = "--local-time needs a time written YYYY-MM-DDTHH:MM";
            return Read::Failed;
        }
        return Read::WithValue;
    }
    if (is(arg, "--help") || is(arg, "-h"))
    {
        // A plain flag: parsing goes on, so a later bad word still sets an error.
        options.showHelp = true;
        return Read::Flag;
    }
    return Read::NotMine;
}

/// The words followed by a path or a name.
Read readPathOption(CommandLine& options, const char* arg, const char* next)
{
    // A missing next word and an empty one are treated alike.
    const bool empty = !next || !*next;
    if (is(arg, "--screenshot"))
    {
        if (empty)
        {
            options.error = "--screenshot needs a file name";
            return Read::Failed;
        }
        options.screenshotPath = next;
        return Read::WithValue;
    }
    if (is(arg, "--script") || is(arg, "--out") || is(arg, "--saves") || is(arg, "--services") ||
        is(arg, "--resources"))
    {
        if (empty)
        {
            options.error = std::string(arg) + " needs a path";
            return Read::Failed;
        }
        // servicesPath is the default target; --services is the only word of the group not matched
        // below.
        std::string* target = &options.servicesPath;
        if (is(arg, "--script"))
            target = &options.scriptPath;
        else if (is(arg, "--out"))
            target = &options.outDir;
        else if (is(arg, "--saves"))
            target = &options.savesDir;
        else if (is(arg, "--resources"))
            target = &options.resourcesDir;
        *target = next;
        return Read::WithValue;
    }
    if (is(arg, "--scene") || is(arg, "--exit-at-scene"))
    {
        if (empty)
        {
            options.error = std::string(arg) + " needs a screen name";
            return Read::Failed;
        }
        (is(arg, "--scene") ? options.startScene : options.exitAtScene) = next;
        return Read::WithValue;
    }
    return Read::NotMine;
}

/// The words followed by a whole number.
Read readNumber(CommandLine& options, const char* arg, const char* next)
{
    if (is(arg, "--frames"))
    {
        if (!parseCount(next, options.frames))
        {
            options.error = "--frames needs a whole number";
            return Read::Failed;
        }
        return Read::WithValue;
    }
    if (is(arg, "--draw-every"))
    {
        // A successful parse can still fail here: 0 and values over 1000 are refused.
        if (!parseCount(next, options.drawEvery) || options.drawEvery == 0 || options.drawEvery > 1000)
        {
            options.error = "--draw-every needs a whole number from 1 to 1000";
            return Read::Failed;
        }
        return Read::WithValue;
    }
    if (is(arg, "--seed"))
    {
        uint64_t seed = 0;
        // 0xffffffff is the largest uint32_t, so 4294967296 is refused and the cast below loses
        // nothing.
        if (!parseCount(next, seed) || seed > 0xffffffffULL)
        {
            options.error = "--seed needs a whole number below 2^32";
            return Read::Failed;
        }
        options.seed = static_cast<uint32_t>(seed);
        // hasSeed tells a given seed of 0 apart from no seed.
        options.hasSeed = true;
        return Read::WithValue;
    }
    return Read::NotMine;
}

/// The checks between words, once all are read.
void checkTogether(CommandLine& options)
{
    // Both checks can set error; when both apply, only the --draw-every message, written last, is
    // kept.
    if (!options.screenshotPath.empty() && options.frames == 0)
        options.error = "--screenshot needs --frames N (the frame to capture is the last one)";
    if (options.drawEvery != 1 && options.scriptPath.empty())
        options.error = "--draw-every needs --script";
    if (!options.scriptPath.empty())
    {
        // A play repeats exactly: stepped clock, off-screen unless asked.
        options.steppedClock = true;
        if (options.display == CommandLine::Display::AUTO)
            options.display = CommandLine::Display::HEADLESS;
    }
}

} // namespace

CommandLine CommandLine::parse(int argc, const char* const* argv)
{
    CommandLine options;
    // Starts at 1 to skip the program name. For "--frames 10 --headless", readNumber takes
    // "--frames" with 10, i skips past 10, and readMode then takes "--headless" as a flag.
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        Read read = readMode(options, arg, next);
        if (read == Read::NotMine)
            read = readPathOption(options, arg, next);
        if (read == Read::NotMine)
            read = readNumber(options, arg, next);
        if (read == Read::NotMine)
        {
            options.error = std::string("unknown argument: ") + arg;
            return options;
        }
        // The reader has already set error; the remaining words stay unread and checkTogether is
        // not run.
        if (read == Read::Failed)
            return options;
        if (read == Read::WithValue)
            ++i;
    }
    checkTogether(options);
    return options;
}

const char* CommandLine::usage()
{
    // The profile list here is written out by hand, not read from DeviceProfile.
    return "usage: game [options]\n"
           "  --frames N        stop after N frames\n"
           "  --clock real|stepped\n"
           "                    stepped: every frame advances time by exactly one frame interval\n"
           "  --profile NAME    the device to run as (a name or its size):\n"
           "                    phone (640x1136, the default), phone-960 (640x960),\n"
           "                    phone-1334 (750x1334), phone-2208 (1242x2208), tablet (1536x2048),\n"
           "                    phone-480 (320x480), tablet-1024 (768x1024)\n"
           "  --window          open a window (the default when a display is present)\n"
           "  --headless        draw off-screen (the default without a display)\n"
           "  --screenshot FILE write the last frame to FILE as PNG (with --frames)\n"
           "  --script FILE     play a script (stepped clock, headless unless --window);\n"
           "                    exit 0 when it passes, 1 when it fails (its output folder is kept and named),\n"
           "                    2 for a bad script (a wrong line or screen name) or a folder it may not use.\n"
           "                    Lines: tap X Y, drag X1 Y1 X2 Y2 FRAMES, hold X Y FRAMES,\n"
           "                    tap-frame NAME [N], hold-frame NAME FRAMES [N], pinch X Y FROM TO FRAMES,\n"
           "                    key NAME, wait FRAMES, screenshot NAME [no-layout-check] (checks the layout too),\n"
           "                    expect-clean-layout, dialog INDEX, dialog-field INDEX, type TEXT,\n"
           "                    type-key delete|return [COUNT], store OUTCOME [CODE],\n"
           "                    open SCREEN, message TYPE, background, foreground, away SECONDS, push JSON,\n"
           "                    expect-scene NAME [WITHIN], expect-log TEXT [WITHIN],\n"
           "                    expect-sound NAME [VOLUME] [WITHIN], expect-music TRACK|none [VOLUME] [WITHIN],\n"
           "                    expect-music-streams N [WITHIN] (music players alive in the audio back end),\n"
           "                    expect-text TEXT [WITHIN], expect-save RECORD KEY VALUE, dump-state NAME,\n"
           "                    snapshot NAME, allow-warning TEXT, kill, quit (saves; the last line)\n"
           "  --draw-every N    a play draws one frame in N, and every frame a screenshot or a capture\n"
           "                    needs; the others run but are not drawn (default 1: all)\n"
           "                    Environment LAYOUT_REPORT=FILE: layout checks append their problems to FILE\n"
           "                    and pass (every screenshot line checks then)\n"
           "  --out DIR         the play's screenshots, save folder and caches (default: a new temporary folder);\n"
           "                    DIR must be new, empty or an earlier play's; one play at a time uses it\n"
           "  --saves DIR       start from a copy of this save folder\n"
           "  --scene NAME      start with screen NAME (a class name) instead of the content sync\n"
           "  --exit-at-scene NAME\n"
           "                    end after the first frame drawn with screen NAME running, printing\n"
           "                    \"game: NAME drawn at frame N\" (start-up timing)\n"
           "  --seed N          seed of every random draw\n"
           "  --local-time YYYY-MM-DDTHH:MM\n"
           "                    the wall clock at the start of a play (local time zone)\n"
           "  --services FILE   services settings (JSON) instead of the shipped ones\n"
           "  --resources DIR   the resource folder (default: resources beside the executable)\n"
           "  --help            this text\n"
           "Exit 2: a bad option or value, a name or path that does not exist, or a save folder another\n"
           "game is using; one line says which.\n";
}

// Returns at the first problem, checking in this order: resource folder, services file,
// screenshot, save folder, screen names. problem then holds one line saying which. Screen names
// can pass only once the registry has been filled.
bool CommandLine::check(std::string& problem) const
{
    namespace fs = std::filesystem;
    std::error_code failure;
    // The error-code overload of is_directory returns false instead of throwing on a bad path.
    if (!resourcesDir.empty() && !fs::is_directory(resourcesDir, failure))
    {
        problem = "the resource folder " + resourcesDir + " does not exist or is not a folder";
        return false;
    }
    if (resourcesDir.empty())
    {
        // Without --resources, the folder must be "resources" beside the executable that
        // /proc/self/exe resolves to.
        const fs::path beside = fs::read_symlink("/proc/self/exe", failure).parent_path() / "resources";
        if (!fs::is_directory(beside, failure))
        {
            problem = "no resource folder beside the game (" + beside.string() + "); give one with --resources DIR";
            return false;
        }
    }
    if (!servicesPath.empty() && !ServicesSettings::checkFile(servicesPath, problem))
        return false;
    if (!screenshotPath.empty())
    {
        // The parent is taken from the absolute path, so a bare file name is checked against the
        // current directory.
        const fs::path folder = fs::absolute(screenshotPath, failure).parent_path();
        if (fs::is_directory(screenshotPath, failure))
        {
            problem = "--screenshot " + screenshotPath + " is a folder; give a file name";
            return false;
        }
        // access with W_OK asks whether this process may create the file in that folder.
        if (!fs::is_directory(folder, failure) || access(folder.c_str(), W_OK) != 0)
        {
            problem = "the folder of --screenshot " + screenshotPath + " does not exist or cannot be written";
            return false;
        }
    }
    if (!savesDir.empty() && !fs::is_directory(savesDir, failure))
    {
        problem = "the save folder " + savesDir + " does not exist";
        return false;
    }
    // The option name in the message is chosen by comparing the pointer with &startScene.
    for (const std::string* name : {&startScene, &exitAtScene})
    {
        if (!name->empty() && !ScreenRegistry::has(*name))
        {
            problem = "the game has no screen named " + *name + " (" +
                      (name == &startScene ? "--scene" : "--exit-at-scene") + ")";
            return false;
        }
    }
    return true;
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
    // Only AUTO reaches here, and it follows present.
    return present;
}

bool CommandLine::parseLocalTime(const std::string& text, int64_t& out)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    int consumed = 0;
    // The length of 16 and the %n count of 16 together refuse short fields and trailing text. A
    // month outside 1-12, a day outside 1-31, an hour above 23, a minute above 59 or a year before
    // 1970 is refused.
    if (text.size() != 16 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d%n", &year, &month, &day, &hour, &minute, &consumed) != 5 ||
        consumed != 16 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || year < 1970)
        return false;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    // -1 lets mktime decide whether daylight saving applies at that moment in the local zone.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    // mktime moves an impossible date (31 February) on; refuse it instead.
    if (seconds == static_cast<std::time_t>(-1) || local.tm_mday != day || local.tm_mon != month - 1)
        return false;
    // Seconds since the epoch, with the fields read in the local time zone.
    out = static_cast<int64_t>(seconds);
    return true;
}

bool CommandLine::displayPresent()
{
    // Either variable counts when set to a non-empty value; an empty one does not.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}
