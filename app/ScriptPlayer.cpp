/*
 * Runs a loaded play script against the live game, one command at a time between frames. load and
 * loadText parse the script into entries through the shared command table. start hooks the player
 * into the Director (a frame-drawn callback and an optional draw filter) and into the frame
 * driver's before-step hook, and installs it as the log sink. Each beforeStep waits for workers,
 * mixes audio and judges new warnings. It then runs commands until one asks for the next frame or
 * the script ends. Only the first failure is kept, and it ends the run. Commands request captures
 * and layout checks, which are done after the next drawn frame.
 */
#include "app/ScriptPlayer.h"

#include "engine/core/FileUtils.h"
#include "engine/platform/DirectorCaller.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"

#include "app/FrameSync.h"
#include "app/LayoutCheck.h"
#include "app/Screenshot.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

// Script touches use ids from this value upward, one per finger, in the order the points are
// given.
constexpr intptr_t kScriptFinger = 1;

const char* levelName(engine::LogLevel level)
{
    return level == engine::LogLevel::Error ? "error" : "warning";
}

} // namespace

ScriptPlayer::ScriptPlayer() = default;

ScriptPlayer::~ScriptPlayer()
{
    stop();
}

bool ScriptPlayer::load(const std::string& path, std::vector<std::string>& errors)
{
    // A folder opens as a stream that reads nothing, which would pass as an empty script.
    std::error_code error;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, error))
        file.open(path, std::ios::binary);
    if (!file.is_open())
    {
        errors.push_back(path + ": cannot be read");
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return loadText(text.str(), path, errors);
}

bool ScriptPlayer::loadText(const std::string& text, const std::string& fileName, std::vector<std::string>& errors)
{
    m_fileName = fileName;
    m_entries.clear();
    m_allowedWarnings.clear();
    const ScriptCommandTable& table = ScriptCommandTable::instance();
    std::vector<std::pair<ScriptLine, const ScriptCommandTable::Entry*>> declarations;

    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    // Errors are judged by how many this call added, so a caller may pass a list that already
    // holds others.
    const size_t errorsBefore = errors.size();
    while (std::getline(lines, raw))
    {
        ++number;
        const size_t start = raw.find_first_not_of(" \t\r");
        // Blank lines and lines whose first non-blank is # are skipped, but they are still
        // counted, so later line numbers match the file.
        if (start == std::string::npos || raw[start] == '#')
            continue;
        const std::string where = fileName + ":" + std::to_string(number) + ": ";
        ScriptLine line;
        std::string error;
        if (!ScriptLine::split(raw, number, line, error))
        {
            errors.push_back(where + error);
            continue;
        }
        const ScriptCommandTable::Entry* entry = table.find(line.name);
        if (!entry)
        {
            errors.push_back(where + "unknown command '" + line.name + "'");
            continue;
        }
        if (entry->declare)
        {
            // A declaration's factory, when it has one, only checks the arguments. The command it
            // returns is dropped, and only a non-empty error marks the line bad.
            std::unique_ptr<ScriptCommand> check = entry->make ? entry->make(line, error) : nullptr;
            if (!error.empty())
                errors.push_back(where + error + " (" + entry->usage + ")");
            else
                declarations.emplace_back(line, entry);
            continue;
        }
        // Entries without a declare step are expected to have a factory; it is called here without
        // a null check.
        std::unique_ptr<ScriptCommand> command = entry->make(line, error);
        if (!command)
        {
            errors.push_back(where + (error.empty() ? "bad line" : error) + " (" + entry->usage + ")");
            continue;
        }
        // Declarations skip this test, since they make no entry. Any other command line after a
        // quit is an error that cites the quit's line.
        if (!m_entries.empty() && m_entries.back().line.name == "quit")
        {
            errors.push_back(where + "nothing may follow quit (line " + std::to_string(m_entries.back().line.number) +
                             "): the game has ended");
            continue;
        }
        m_entries.push_back({line, std::move(command)});
    }
    // One bad line discards the whole script. Declarations take effect only once every line has
    // parsed, so a failed load leaves no allowed warnings behind.
    if (errors.size() != errorsBefore)
    {
        m_entries.clear();
        return false;
    }
    for (const auto& declaration : declarations)
        declaration.second->declare(declaration.first, *this);
    return true;
}

void ScriptPlayer::setOutputFolder(const std::string& folder)
{
    m_outputFolder = folder;
    // Adds a trailing slash so that captureNextFrame can append a bare file name.
    if (!m_outputFolder.empty() && m_outputFolder.back() != '/')
        m_outputFolder += '/';
}

void ScriptPlayer::start()
{
    // Guarded by m_started, so a second start, or a stop without a start, does nothing.
    if (m_started)
        return;
    m_started = true;
    // Keeps the sink it replaces: write forwards every line to it, and stop puts it back.
    m_previousSink = engine::setLogSink(this);
    engine::Director* director = engine::Director::getInstance();
    // Not through the event dispatcher: a transition switches it off, and fades get screenshots too.
    // The Director may outlive this player, or be purged before it stops: the flag tells the callback.
    m_listening = std::make_shared<bool>(true);
    director->setFrameDrawnCallback(
        [this, listening = m_listening]
        {
            if (*listening)
                onAfterDraw();
        });
    // Above 1, only frames whose total count is a multiple of m_drawEvery are drawn, such as 0, 3
    // and 6 for 3. Every frame is still drawn while a capture or layout check waits on one, or
    // once the player has stopped.
    if (m_drawEvery > 1)
    {
        director->setDrawFilter(
            [this, listening = m_listening, director]
            {
                return !*listening || !m_pendingCapture.empty() || m_layoutPending ||
                       director->getTotalFrames() % m_drawEvery == 0;
            });
    }
    // stop clears this hook, but not the Director callbacks above; those are silenced through the
    // shared flag instead.
    engine::DirectorCaller::setBeforeStep([this] { beforeStep(); });
}

void ScriptPlayer::stop()
{
    if (!m_started)
        return;
    m_started = false;
    engine::DirectorCaller::setBeforeStep(nullptr);
    engine::setLogSink(m_previousSink);
    m_previousSink = nullptr;
    *m_listening = false;
}

void ScriptPlayer::complete()
{
    // Pending warnings get their chance to fail first, so a warning, not the early end, is
    // reported when both apply.
    checkWarnings();
    if (m_failure.empty() && !m_finished)
        fail("the script to run to its end", "the game ended first");
    stop();
}

int ScriptPlayer::getExitCode() const
{
    // 0 only when nothing failed and every command ran; anything else, including a game that ended
    // before the script did, gives 1.
    return m_failure.empty() && m_finished ? 0 : 1;
}

void ScriptPlayer::fail(const std::string& expected, const std::string& got)
{
    // Only the first failure is kept; later calls are dropped.
    if (!m_failure.empty())
        return;
    // Before the first command runs, problems belong to the first line.
    int line = m_currentLine;
    if (line == 0 && !m_entries.empty())
        line = m_entries.front().line.number;
    m_failure = m_fileName + ":" + std::to_string(line) + ": expected " + expected + ", got " + got;
}

engine::Vec2 ScriptPlayer::toFramePixels(const engine::Vec2& gamePoint) const
{
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view)
        return gamePoint;
    // Through the Director's own projection, which touches are mapped back
    // with, then the inverse of the view's pixel-to-design mapping.
    const engine::Vec2 inView = engine::Director::getInstance()->convertToUI(gamePoint);
    const engine::Rect& viewport = view->getViewPortRect();
    // For example, a UI point (100, 50) with scales of 2 and a viewport origin of (0, 20) lands at
    // pixel (200, 120).
    return engine::Vec2(inView.x * view->getScaleX() + viewport.origin.x,
                        inView.y * view->getScaleY() + viewport.origin.y);
}

void ScriptPlayer::touchDown(const engine::Vec2& gamePoint)
{
    fingers(TouchPhase::DOWN, {gamePoint});
}

void ScriptPlayer::touchMove(const engine::Vec2& gamePoint)
{
    fingers(TouchPhase::MOVE, {gamePoint});
}

void ScriptPlayer::touchUp(const engine::Vec2& gamePoint)
{
    fingers(TouchPhase::UP, {gamePoint});
}

// All points go out as one multi-touch event. Nothing is sent when there is no view or no point.
void ScriptPlayer::fingers(TouchPhase phase, const std::vector<engine::Vec2>& gamePoints)
{
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view || gamePoints.empty())
        return;
    std::vector<intptr_t> ids;
    std::vector<float> xs;
    std::vector<float> ys;
    for (const engine::Vec2& point : gamePoints)
    {
        const engine::Vec2 pixel = toFramePixels(point);
        // Ids follow position, 1, 2 and so on, so a finger keeps its id across down, move and up
        // as long as the caller lists the points in the same order.
        ids.push_back(kScriptFinger + static_cast<intptr_t>(ids.size()));
        xs.push_back(pixel.x);
        ys.push_back(pixel.y);
    }
    const int count = static_cast<int>(ids.size());
    switch (phase)
    {
    case TouchPhase::DOWN:
        view->handleTouchesBegin(count, ids.data(), xs.data(), ys.data());
        break;
    case TouchPhase::MOVE:
        view->handleTouchesMove(count, ids.data(), xs.data(), ys.data());
        break;
    case TouchPhase::UP:
        view->handleTouchesEnd(count, ids.data(), xs.data(), ys.data());
        break;
    }
}

void ScriptPlayer::captureNextFrame(const std::string& fileName)
{
    // A second request before the frame is drawn replaces the first; only the last file named is
    // written.
    m_pendingCapture = m_outputFolder + fileName;
    m_captureDone = false;
    m_captureError.clear();
}

bool ScriptPlayer::captureWritten(std::string& error) const
{
    error = m_captureError;
    // The error is copied even before the frame is drawn, when it is empty. False with an empty
    // error therefore means the capture is still waiting.
    return m_captureDone && m_captureError.empty();
}

void ScriptPlayer::checkLayoutOfNextFrame()
{
    m_layoutPending = true;
    m_layoutDone = false;
    m_layoutProblems.clear();
}

bool ScriptPlayer::layoutChecked(std::vector<std::string>& problems) const
{
    problems = m_layoutProblems;
    // Until a frame has been drawn this returns false with whatever problems list was last cleared
    // or filled.
    return m_layoutDone;
}

void ScriptPlayer::onAfterDraw()
{
    // Frames with nothing requested return here without reading any pixels.
    if (m_pendingCapture.empty() && !m_layoutPending)
        return;
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const engine::Size size = view ? view->getFrameSize() : engine::Size::ZERO;
    LayoutCheck::Frame frame;
    frame.width = static_cast<int>(size.width);
    frame.height = static_cast<int>(size.height);
    // One read of the pixels serves both a capture and a layout check requested for the same
    // frame.
    frame.pixels = readFramePixels(frame.width, frame.height);
    if (!m_pendingCapture.empty())
    {
        // savePixels takes its pixels by value, so its row flip works on a copy. The layout check
        // below still sees them bottom row first, as GL gave them.
        if (!savePixels(m_pendingCapture, frame.width, frame.height, frame.pixels))
            m_captureError = "no file written to " + m_pendingCapture;
        m_captureDone = true;
        m_pendingCapture.clear();
    }
    if (m_layoutPending)
    {
        frame.toPixels = [this](const engine::Vec2& point) { return toFramePixels(point); };
        m_layoutProblems = LayoutCheck::runOnStage(frame);
        m_layoutPending = false;
        m_layoutDone = true;
    }
}

bool ScriptPlayer::takeLogLine(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    // Searches only past the last line taken, so each match is used once: two takes of the same
    // text need two logged lines. Unmatched lines before a match are skipped for good.
    for (size_t i = m_logCursor; i < m_log.size(); ++i)
    {
        if (m_log[i].text.find(text) != std::string::npos)
        {
            m_logCursor = i + 1;
            return true;
        }
    }
    return false;
}

std::string ScriptPlayer::lastLogLine() const
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    return m_log.empty() ? std::string("no line logged") : "'" + m_log.back().text + "'";
}

void ScriptPlayer::allowWarning(const std::string& text)
{
    m_allowedWarnings.push_back(text);
}

void ScriptPlayer::quitGame()
{
    // Marked so that finish leaves ending to the frame driver instead of calling Director::end
    // itself.
    m_quitRequested = true;
    engine::DirectorCaller::requestQuit();
}

void ScriptPlayer::sendPush(const std::string& json)
{
    // Dropped when no push handler is set.
    if (m_pushHandler)
        m_pushHandler(json);
}

void ScriptPlayer::write(engine::LogLevel level, const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(m_logMutex);
        m_log.push_back({level, line});
    }
    // Forwarded after the lock is released, so the previous sink never runs while the log is held.
    if (m_previousSink)
        m_previousSink->write(level, line);
}

void ScriptPlayer::checkWarnings()
{
    std::vector<LogLine> fresh;
    {
        std::lock_guard<std::mutex> lock(m_logMutex);
        // m_problemsChecked only moves forward, so each logged warning or error is judged once,
        // even though this runs several times per frame.
        for (; m_problemsChecked < m_log.size(); ++m_problemsChecked)
        {
            const LogLine& line = m_log[m_problemsChecked];
            if (line.level == engine::LogLevel::Warning || line.level == engine::LogLevel::Error)
                fresh.push_back(line);
        }
    }
    for (const LogLine& line : fresh)
    {
        bool allowed = false;
        for (const std::string& text : m_allowedWarnings)
            allowed = allowed || line.text.find(text) != std::string::npos;
        if (!allowed)
        {
            fail("no warning", std::string(levelName(line.level)) + " '" + line.text + "'");
            // Stops at the first disallowed line; the lines after it are already marked checked
            // and are never judged.
            return;
        }
    }
}

void ScriptPlayer::finish()
{
    // Runs at most once; both the end of the script and a failure lead here.
    if (m_endRequested)
        return;
    m_endRequested = true;
    // A quit ends through the frame driver, which saves first.
    if (!m_quitRequested)
        engine::Director::getInstance()->end();
}

void ScriptPlayer::beforeStep()
{
    if (m_endRequested)
        return;
    std::string busy;
    // Busy workers fail the play, but this step goes on. The failure skips the command loop below,
    // and the game is ended.
    if (!FrameSync::waitForWorkers(FrameSync::kWaitSeconds, busy))
        fail(busy + " idle before the frame",
             "still busy after " + std::to_string(int(FrameSync::kWaitSeconds)) + " s");
    m_frameSync.mixAudio(engine::Director::getInstance()->getAnimationInterval());
    checkWarnings();
    // Commands start once the first scene is on stage.
    if (m_failure.empty() && !engine::Director::getInstance()->getRunningScene())
        return;

    while (m_failure.empty() && m_next < m_entries.size())
    {
        Entry& entry = m_entries[m_next];
        m_currentLine = entry.line.number;
        // DONE lets the next command run before this same frame. NEXT_FRAME keeps m_next, so the
        // same command runs again at the next step.
        const ScriptCommand::Step step = entry.command->run(*this);
        // A failed command is not stepped past, so m_currentLine still names its line in the
        // failure message.
        if (!m_failure.empty())
            break;
        if (step == ScriptCommand::Step::NEXT_FRAME)
            return;
        ++m_next;
        // A command may have logged; its warnings belong to its own line.
        checkWarnings();
    }
    // Reached without a failure only once every entry has run. Either way, the game is ended next.
    if (m_failure.empty())
        m_finished = true;
    finish();
}
