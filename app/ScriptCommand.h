#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ScriptPlayer;

namespace engine
{
class Node;
}

/// One line of a play script, split into its command name and arguments.
///
/// Arguments are separated by blanks; a double-quoted argument keeps its
/// blanks (\" and \\ escape inside it). `rest` is the raw text after the name,
/// for commands that take the rest of the line (a JSON payload).
struct ScriptLine
{
    int number = 0;
    std::string name;
    std::vector<std::string> args;
    std::string rest;

    /// Splits `text` (one line, no line end). False with `error` set on an
    /// unterminated quote.
    static bool split(const std::string& text, int number, ScriptLine& out, std::string& error);

    /// Argument checks for command factories: each sets `error` (naming the
    /// argument) and returns false when the argument is missing or bad.
    bool decimal(size_t index, const char* what, float& out, std::string& error) const;
    bool count(size_t index, const char* what, int& out, std::string& error) const;
    bool text(size_t index, const char* what, std::string& out, std::string& error) const;
    /// Fails unless there are between `least` and `most` arguments.
    bool argumentCount(size_t least, size_t most, std::string& error) const;
};

/// One command of a running play. The player calls `run` between two frames,
/// again before each later frame while it answers NEXT_FRAME; DONE moves on
/// to the next command at once, before the same frame. A command that finds
/// a mismatch calls `ScriptPlayer::fail` and answers DONE.
class ScriptCommand
{
public:
    enum class Step
    {
        DONE,
        NEXT_FRAME,
    };

    virtual ~ScriptCommand() = default;
    virtual Step run(ScriptPlayer& player) = 0;
};

/// The commands a play script may use, by name. Each entry checks a line's
/// arguments and makes the command; later game code adds its own entries
/// (`add`) before a script is read.
class ScriptCommandTable
{
public:
    /// Makes the command of a checked line; null with `error` set when the
    /// arguments are wrong.
    using Factory = std::function<std::unique_ptr<ScriptCommand>(const ScriptLine& line, std::string& error)>;

    struct Entry
    {
        /// The line's form, shown in error messages ("tap X Y").
        std::string usage;
        Factory make;
        /// Declarations (allow-warning) take effect when the script is read,
        /// for the whole play; they make no command.
        std::function<void(const ScriptLine& line, ScriptPlayer& player)> declare;
    };

    /// The table with the start-up commands registered.
    static ScriptCommandTable& instance();

    /// Adds or replaces a command.
    void add(const std::string& name, Entry entry);
    const Entry* find(const std::string& name) const;
    std::vector<std::string> names() const;

private:
    ScriptCommandTable();

    std::map<std::string, Entry> m_entries;
};

/// Registers the start-up commands (tap, drag, hold, key, wait, screenshot,
/// expect-scene, expect-log, background, foreground, push, allow-warning).
/// Reads the optional frame count (WITHIN) at `index`; 0 when the line has none.
bool readWithin(const ScriptLine& line, size_t index, int& out, std::string& error);

/// A command that checks `check` now and then once per frame, up to `within`
/// frames, failing with `expected` and what `check` saw.
std::unique_ptr<ScriptCommand> expectWithin(int within, std::function<bool(std::string& got)> check,
                                            std::string expected);

void registerStartupScriptCommands(ScriptCommandTable& table);

/// Whether the running scene is screen `name`: no transition running and its
/// first layer has that class or node name. `got` describes what runs.
bool runningSceneIs(const std::string& name, std::string& got);
/// The class of `node` with its namespace ("engine::Layer", "AquariumScene").
std::string nodeClassName(const engine::Node* node);
/// The class of the running scene's first layer; empty during a transition or without one.
std::string runningScreenName();

/// Registers the checks of what is heard, shown and saved, the hard stop and
/// the start on a given screen or under a message (expect-sound, expect-text,
/// expect-save, kill, open, message).
void registerPlayCheckScriptCommands(ScriptCommandTable& table);

/// Registers `dialog INDEX` and `dialog-field INDEX`, which tap a button or a
/// text field of the alert shown last, and `type TEXT` and
/// `type-key delete|return [COUNT]`, which type into the text field that has
/// the keyboard.
void registerDialogScriptCommands(ScriptCommandTable& table);

/// Registers `store OUTCOME [CODE]` (the local store's outcome of later purchases).
void registerStoreScriptCommands(ScriptCommandTable& table);
/// Registers `pinch X Y FROM TO FRAMES` (two fingers FROM, then TO points apart).
void registerPinchScriptCommands(ScriptCommandTable& table);
/// Registers `expect-music TRACK|none [VOLUME] [WITHIN]` (the background music playing, or none) and
/// `expect-music-streams N [WITHIN]` (music players alive in the audio back end).
void registerMusicScriptCommands(ScriptCommandTable& table);
/// Registers `tap-frame NAME [N]` and `hold-frame NAME FRAMES [N]` (touches aimed at a shown picture).
void registerFrameScriptCommands(ScriptCommandTable& table);
/// Registers `expect-clean-layout` (the layout check on the next frame, drawn for it).
void registerLayoutScriptCommands(ScriptCommandTable& table);
/// The word that keeps a `screenshot` line from checking the layout.
inline const char* const kNoLayoutCheck = "no-layout-check";
/// The file named by LAYOUT_REPORT; null when unset. With one, every layout
/// check (opted out or not) appends its problems there, one line each, and
/// passes: a way to list every problem of a play at once.
const char* layoutReportPath();
/// After `ScriptPlayer::checkLayoutOfNextFrame` and a frame: fails the play
/// on what the check found (`what` names the line, "screenshot 03-card1"),
/// or reports it when LAYOUT_REPORT is set.
void judgeLayout(ScriptPlayer& player, const std::string& what);
/// Registers `away SECONDS`, `dump-state NAME`, `snapshot NAME` and `quit`.
void registerSessionScriptCommands(ScriptCommandTable& table);
