#pragma once

#include "engine/core/Log.h"
#include "engine/core/Vec2.h"

#include "app/FrameSync.h"
#include "app/ScriptCommand.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// Plays a script against the running game, one step between frames.
///
/// Before each frame (the frame driver's before-step hook) the player waits
/// until the worker threads are idle (`FrameSync`), mixes the last frame's
/// sound, checks the log, then runs script commands until one asks for the
/// next frame. When the last command is done the Director is asked to end.
///
/// A warning or error logged during the play fails it unless an
/// `allow-warning` text is part of it. The first failure ends the play.
/// Engine thread only, except the log sink, which any thread may reach.
class ScriptPlayer : public engine::LogSink
{
public:
    ScriptPlayer();
    ~ScriptPlayer() override;
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    /// Reads and checks a script. False when a line is bad: `errors` then
    /// holds one "FILE:LINE: ..." text per bad line and nothing may run.
    bool load(const std::string& path, std::vector<std::string>& errors);
    /// The same for a script held in memory, `fileName` naming it in messages.
    bool loadText(const std::string& text, const std::string& fileName, std::vector<std::string>& errors);

    /// Folder screenshots are written to (with a trailing '/').
    void setOutputFolder(const std::string& folder);
    const std::string& getOutputFolder() const { return m_outputFolder; }
    /// Receives the JSON text of `push` lines (the application's remote
    /// notification entry).
    void setPushHandler(std::function<void(const std::string&)> handler) { m_pushHandler = std::move(handler); }

    /// Draw one frame in `frames`, and every frame a screenshot needs (from
    /// `start`; 1, the default, draws them all).
    void setDrawEvery(uint64_t frames) { m_drawEvery = frames == 0 ? 1 : frames; }

    /// Hooks the player into the frame driver, the log and the Director's
    /// after-draw event. Call once the Director has its view.
    void start();
    /// Unhooks everything (also done by the destructor).
    void stop();
    /// After the game has ended: checks the lines logged during the last
    /// frames and the teardown, then unhooks.
    void complete();

    /// 0 when every command passed, 1 after a failure, and 1 when the game
    /// ended before the script did.
    int getExitCode() const;
    /// The failure text ("FILE:LINE: expected ..., got ..."); empty when none.
    const std::string& getFailure() const { return m_failure; }
    bool isFinished() const { return m_finished; }
    const std::string& getFileName() const { return m_fileName; }
    /// The line of the command running now (0 before the first).
    int getCurrentLine() const { return m_currentLine; }

    // For commands.

    /// Records the first failure of the play, at the running command's line.
    void fail(const std::string& expected, const std::string& got);
    /// A design point (origin bottom left) as frame pixels (origin top left).
    engine::Vec2 toFramePixels(const engine::Vec2& gamePoint) const;
    /// One finger (id 1) going down, moving and up at a design point.
    void touchDown(const engine::Vec2& gamePoint);
    void touchMove(const engine::Vec2& gamePoint);
    void touchUp(const engine::Vec2& gamePoint);
    enum class TouchPhase
    {
        DOWN,
        MOVE,
        UP,
    };
    /// Fingers 1, 2, ... at design points, all in one touch event.
    void fingers(TouchPhase phase, const std::vector<engine::Vec2>& gamePoints);
    /// Writes the next drawn frame to `fileName` in the output folder.
    void captureNextFrame(const std::string& fileName);
    /// Whether the last capture asked for has been written; empty `error`
    /// while it is pending.
    bool captureWritten(std::string& error) const;
    /// Runs the layout check (`LayoutCheck`) on the next frame, which is then
    /// drawn whatever the drawing rate.
    void checkLayoutOfNextFrame();
    /// Whether the check asked for last has run; `problems` then holds what it found.
    bool layoutChecked(std::vector<std::string>& problems) const;
    /// Whether a line logged since the last match contains `text`; a match
    /// moves past the matched line.
    bool takeLogLine(const std::string& text);
    /// The latest line logged, for failure messages.
    std::string lastLogLine() const;
    void allowWarning(const std::string& text);
    void sendPush(const std::string& json);
    /// Ends the game as closing its window does (the game saves, then the
    /// Director ends); the play passes once the last frame's log is clean.
    void quitGame();

    void write(engine::LogLevel level, const std::string& line) override;

private:
    struct Entry
    {
        ScriptLine line;
        std::unique_ptr<ScriptCommand> command;
    };
    struct LogLine
    {
        engine::LogLevel level;
        std::string text;
    };

    void beforeStep();
    void checkWarnings();
    void finish();
    void onAfterDraw();

    FrameSync m_frameSync;
    std::string m_fileName;
    std::vector<Entry> m_entries;
    size_t m_next = 0;
    int m_currentLine = 0;
    std::string m_outputFolder;
    std::function<void(const std::string&)> m_pushHandler;
    std::vector<std::string> m_allowedWarnings;
    std::string m_failure;
    bool m_started = false;
    bool m_finished = false;
    bool m_endRequested = false;
    bool m_quitRequested = false;

    std::string m_pendingCapture;
    std::string m_captureError;
    bool m_captureDone = false;
    bool m_layoutPending = false;
    bool m_layoutDone = false;
    std::vector<std::string> m_layoutProblems;
    std::shared_ptr<bool> m_listening;
    uint64_t m_drawEvery = 1;

    mutable std::mutex m_logMutex;
    std::vector<LogLine> m_log;
    size_t m_logCursor = 0;
    size_t m_problemsChecked = 0;
    engine::LogSink* m_previousSink = nullptr;
};
