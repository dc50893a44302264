// The play-script commands over the whole session: time away from the game,
// the saved state written out (dump-state, snapshot) and the normal end (quit).
#include "engine/core/ApplicationProtocol.h"
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"
#include "app/StateDump.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

using Step = ScriptCommand::Step;

/// Background, then the wall clock moved on while the game is away, then
/// foreground: a frame in between each, as when the player switches apps.
class AwayCommand : public ScriptCommand
{
public:
    // The away parser rejects negative seconds before building this, and the float it read is
    // widened to double here.
    explicit AwayCommand(double seconds) : m_seconds(seconds) {}

    // Called once per frame. The first call backgrounds the registered app, the second advances
    // the clock and foregrounds it, and the third finishes, so the command spans two frames. With
    // no registered application the clock still moves.
    Step run(ScriptPlayer&) override
    {
        engine::ApplicationProtocol* app = engine::ApplicationProtocol::getRegisteredInstance();
        // The post-increment picks the phase for this call and moves the counter to the next one.
        switch (m_calls++)
        {
        case 0:
            if (app)
                app->applicationDidEnterBackground();
            return Step::NEXT_FRAME;
        case 1:
            // The frame after the foreground starts with no delta, so only
            // the wall clock sees the time away.
            engine::Clock::advance(m_seconds);
            if (app)
                app->applicationWillEnterForeground();
            return Step::NEXT_FRAME;
        // Third and later calls: the foreground frame has passed, so the next script line may run.
        default:
            return Step::DONE;
        }
    }

private:
    double m_seconds;
    // Counts calls to run; starting at 0 makes the first frame the background step.
    int m_calls = 0;
};

// The writable path with trailing slashes removed, e.g. "/data/app/" becomes "/data/app". A lone
// "/" is kept because the loop stops at size 1. Both dump-state and snapshot read the save from
// here.
std::string saveFolder()
{
    std::string folder = engine::FileUtils::getInstance()->getWritablePath();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

/// A name for a file or folder the play writes into its output folder: plain,
/// and never one of the session's own folders or files (those start with '.').
bool outputName(const ScriptLine& line, std::string& out, std::string& error)
{
    // Exactly one argument, read as text into out; the argument readers fill error on failure.
    if (!line.argumentCount(1, 1, error) || !line.text(0, "NAME", out, error))
        return false;
    // A slash would reach into or out of subfolders. The empty name, a leading '.' and the two
    // reserved names are refused, so the name stays one plain entry of the output folder.
    if (out.find('/') != std::string::npos || out.empty() || out[0] == '.' || out == "documents" || out == "caches")
    {
        error = "NAME must be a plain name other than documents and caches, not starting with '.': " + out;
        return false;
    }
    return true;
}

// Wraps a one-shot body in a command that runs it on its first call and returns DONE from that
// same call.
std::unique_ptr<ScriptCommand> once(std::function<void(ScriptPlayer&)> body)
{
    class Once : public ScriptCommand
    {
    public:
        explicit Once(std::function<void(ScriptPlayer&)> body) : m_body(std::move(body)) {}
        Step run(ScriptPlayer& player) override
        {
            m_body(player);
            return Step::DONE;
        }

    private:
        std::function<void(ScriptPlayer&)> m_body;
    };
    return std::make_unique<Once>(std::move(body));
}

} // namespace

// Each entry pairs a usage text with a parser that turns a line into a command, or fills error and
// returns null. The third slot is null for all four commands here.
void registerSessionScriptCommands(ScriptCommandTable& table)
{
    table.add("away", {"away SECONDS",
                       [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                       {
                           // Read as a float; zero is accepted, so "away 0" still backgrounds and
                           // foregrounds with no time passing.
                           float seconds = 0.0f;
                           if (!line.argumentCount(1, 1, error) || !line.decimal(0, "SECONDS", seconds, error))
                               return nullptr;
                           if (seconds < 0.0f)
                           {
                               error = "SECONDS must be 0 or more";
                               return nullptr;
                           }
                           return std::make_unique<AwayCommand>(seconds);
                       },
                       nullptr});

    table.add("dump-state", {"dump-state NAME",
                             [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                             {
                                 std::string name;
                                 if (!outputName(line, name, error))
                                     return nullptr;
                                 // Appends the extension unless already there: "save" becomes
                                 // "save.json", while "save.json" is kept. Any name shorter than
                                 // five characters cannot end in ".json" and always gets it.
                                 if (name.size() < 5 || name.compare(name.size() - 5, 5, ".json") != 0)
                                     name += ".json";
                                 return once(
                                     [name](ScriptPlayer& player)
                                     {
                                         // The name is appended directly, so the file lands inside
                                         // the output folder only when that folder string ends
                                         // with its separator.
                                         const std::string path = player.getOutputFolder() + name;
                                         std::ofstream file(path, std::ios::binary | std::ios::trunc);
                                         file << StateDump::ofFolder(saveFolder());
                                         // flush returns the stream, whose state is false if
                                         // opening or any write failed, so this single check
                                         // covers both.
                                         if (!file.flush())
                                             player.fail("the saved state written to " + path, "no file written");
                                     });
                             },
                             nullptr});

    table.add("snapshot", {"snapshot NAME",
                           [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                           {
                               std::string name;
                               if (!outputName(line, name, error))
                                   return nullptr;
                               return once(
                                   [name](ScriptPlayer& player)
                                   {
                                       // Unlike the string join in dump-state, fs::path's
                                       // operator/ inserts a separator where needed.
                                       const fs::path target = fs::path(player.getOutputFolder()) / name;
                                       std::error_code failure;
                                       // Clears an earlier snapshot of the same name so the copy
                                       // starts empty. The removal's own error is replaced by the
                                       // result of create_directories.
                                       fs::remove_all(target, failure);
                                       fs::create_directories(target, failure);
                                       if (!failure)
                                           fs::copy(saveFolder(), target, fs::copy_options::recursive, failure);
                                       // A failure from making the folder or from copying fails
                                       // the play with the system's message.
                                       if (failure)
                                           player.fail("a copy of the save folder in " + target.string(),
                                                       failure.message());
                                   });
                           },
                           nullptr});

    table.add("quit", {"quit",
                       [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                       {
                           // quit takes no words; quitGame runs on the command's first call.
                           if (!line.argumentCount(0, 0, error))
                               return nullptr;
                           return once([](ScriptPlayer& player) { player.quitGame(); });
                       },
                       nullptr});
}
