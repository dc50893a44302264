/*
 * Serves a text console over client sockets. runCommand strips the line ending, splits off the
 * first word as the command name and passes the rest to the registered callback. Clients are kept
 * in a list and, when the descriptor fits, in a select read set. Commands that touch the scene,
 * caches or view are queued onto the engine thread through the scheduler, so their replies and the
 * closing prompt reach the client after the command returns; the rest reply at once on the calling
 * thread. Debug lines are collected under a mutex only while forwarding is on, and upload reads
 * its file name and data straight from the socket.
 */
#include "engine/scene/Console.h"

#include "engine/core/EngineVersion.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Scheduler.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace engine
{

namespace
{

// Upper bound in bytes on one formatted reply; longer output is truncated to it.
constexpr size_t kReplyLimit = 16384;
// Longer swipes would queue a move per point without bound.
constexpr float kMaxSwipeSpan = 16384.0f;

void runOnEngineThread(std::function<void()> function)
{
    // Only queues the function, which runs later on the engine thread, so every lambda passed here
    // captures by value.
    Director::getInstance()->getScheduler()->performFunctionInEngineThread(function);
}

// MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
void sendText(int fd, const std::string& text)
{
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

// Splits on each single space and keeps empty tokens: "tap  1 2" gives "tap", "", "1", "2", and an
// empty string gives one empty token, so the result is never empty.
std::vector<std::string> splitAtSpaces(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t start = 0;
    while (true)
    {
        const size_t space = text.find(' ', start);
        // When no space is left, space - start wraps to a huge count and substr takes the rest of
        // the text.
        tokens.push_back(text.substr(start, space - start));
        if (space == std::string::npos)
            return tokens;
        start = space + 1;
    }
}

bool readNumber(const std::string& token, float* out)
{
    if (token.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(token.c_str(), &end);
    // Rejects trailing characters ("3.5x"), overflow, infinities and NaN, so only a finite number
    // filling the whole token passes; *out is left untouched on failure.
    if (end != token.c_str() + token.size() || errno == ERANGE || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

void sendTouch(void (GLView::*handler)(int, const intptr_t[], const float[], const float[]), intptr_t id, float x,
               float y)
{
    runOnEngineThread(
        [handler, id, x, y]
        {
            if (GLView* view = Director::getInstance()->getOpenGLView())
                (view->*handler)(1, &id, &x, &y);
        });
}

int printSceneGraph(int fd, int level, Node* node)
{
    // Depth shows as dashes: a node two levels down prints "-- " followed by its description.
    std::string line(static_cast<size_t>(level), '-');
    line += " " + node->getDescription() + "\n";
    sendText(fd, line);
    // Counts this node plus its whole subtree, so the root call returns the total node count.
    int total = 1;
    for (Node* child : node->getChildren())
        total += printSceneGraph(fd, level + 1, child);
    return total;
}

const char* projectionName(Director::Projection projection)
{
    switch (projection)
    {
    case Director::Projection::_2D:
        return "2d";
    case Director::Projection::_3D:
        return "3d";
    case Director::Projection::CUSTOM:
        return "custom";
    }
    // Reached for any value outside the three named projections.
    return "unknown";
}

bool isBadNameByte(char c)
{
    // strchr also matches the terminating zero of its string, so a zero byte is excluded
    // explicitly and counts as an allowed name byte.
    return std::strchr(":/\\?%*<>\"|\r\n\t", c) != nullptr && c != '\0';
}

// One byte from the client; false at the end of the stream or on an error.
// An interrupted read reports `retry` so the caller counts it as a read.
bool readByte(int fd, char* out, bool* retry)
{
    *retry = false;
    // A zero return means the peer closed; an interrupted call sets retry.
    const ssize_t n = ::recv(fd, out, 1, 0);
    if (n == 1)
        return true;
    if (n < 0 && errno == EINTR)
        *retry = true;
    return false;
}

} // namespace

const char* const Console::kPrompt = "> ";

void sendConsoleReply(int fd, const char* format, ...)
{
    // One byte more than the limit leaves room for the terminating zero; if allocation fails, the
    // reply is dropped.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kReplyLimit + 1]);
    if (!buffer)
        return;
    va_list args;
    va_start(args, format);
    // vsnprintf returns the full length the text would need, which can exceed the buffer.
    const int written = std::vsnprintf(buffer.get(), kReplyLimit + 1, format, args);
    va_end(args);
    if (written < 0)
        return;
    // Clamped so that a 20000-byte reply sends only its first 16384 bytes.
    const size_t length = std::min(static_cast<size_t>(written), kReplyLimit);
    ::send(fd, buffer.get(), length, MSG_NOSIGNAL);
}

Console::Console()
{
    // Starts with no descriptors watched; addClient adds them.
    FD_ZERO(&m_readSet);

    using namespace std::placeholders;
    addCommand("allocator", "Display allocator diagnostics for all allocators",
               std::bind(&Console::commandAllocator, this, _1, _2));
    addCommand("config", "Print the Configuration object", std::bind(&Console::commandConfig, this, _1, _2));
    addCommand("debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]",
               std::bind(&Console::commandDebugMsg, this, _1, _2));
    addCommand("exit", "Close connection to the console", std::bind(&Console::commandExit, this, _1, _2));
    addCommand("fileutils", "Flush or print the FileUtils info. Args: [flush | ] ",
               std::bind(&Console::commandFileUtils, this, _1, _2));
    addCommand("fps", "Turn on / off the FPS. Args: [on | off] ", std::bind(&Console::commandFps, this, _1, _2));
    addCommand("help", "Print this message", std::bind(&Console::commandHelp, this, _1, _2));
    addCommand("projection", "Change or print the current projection. Args: [2d | 3d]",
               std::bind(&Console::commandProjection, this, _1, _2));
    addCommand("resolution", "Change or print the window resolution. Args: [width height resolution_policy | ]",
               std::bind(&Console::commandResolution, this, _1, _2));
    addCommand("scenegraph", "Print the scene graph", std::bind(&Console::commandSceneGraph, this, _1, _2));
    addCommand("texture", "Flush or print the TextureCache info. Args: [flush | ] ",
               std::bind(&Console::commandTextures, this, _1, _2));
    addCommand("director", "director commands, type -h or [director help] to list supported directives",
               std::bind(&Console::commandDirector, this, _1, _2));
    addCommand("touch", "simulate touch event via console, type -h or [touch help] to list supported directives",
               std::bind(&Console::commandTouch, this, _1, _2));
    // upload ignores its argument text and reads its data from the socket itself.
    addCommand("upload", "upload file. Args: [filename base64_encoded_data]",
               [this](int fd, const std::string&) { commandUpload(fd); });
    addCommand("version", "print version string ", std::bind(&Console::commandVersion, this, _1, _2));
}

Console::~Console() = default;

void Console::addCommand(const std::string& name, const std::string& help, Callback callback)
{
    // Registering a name that already exists replaces its entry.
    m_commands[name] = Command{name, help, std::move(callback)};
}

void Console::log(const char* line)
{
    // Lines are dropped while forwarding is off; the atomic flag is read without taking the mutex.
    if (!m_sendDebugStrings.load())
        return;
    std::lock_guard<std::mutex> lock(m_debugStringsMutex);
    m_debugStrings.emplace_back(line);
}

void Console::write(LogLevel, const std::string& line)
{
    log(line.c_str());
}

std::vector<std::string> Console::getPendingLines() const
{
    std::lock_guard<std::mutex> lock(m_debugStringsMutex);
    // Returns a copy taken under the lock, so the caller can read it while other threads keep
    // logging.
    return m_debugStrings;
}

bool Console::runCommand(int fd, const std::string& line)
{
    std::string text = line;
    // Strips trailing CR and LF: "fps on\r\n" leaves "fps on".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const size_t space = text.find(' ');
    const std::string name = text.substr(0, space);
    // Everything after the first space is passed unchanged: "touch tap 1 2" runs touch with "tap 1
    // 2". A line with no space gets empty args, and an empty line looks up the empty name.
    const std::string args = space == std::string::npos ? std::string() : text.substr(space + 1);

    auto it = m_commands.find(name);
    if (it == m_commands.end())
    {
        sendConsoleReply(fd, "Unknown command '%s'. Type 'help' for the list of commands.\n", name.c_str());
        return false;
    }
    // Returns true for any known command, whatever its callback did.
    it->second.callback(fd, args);
    return true;
}

void Console::addClient(int fd)
{
    m_clients.push_back(fd);
    // A descriptor outside 0 to FD_SETSIZE-1 is still listed as a client but never enters the read
    // set, since FD_SET is undefined for it.
    if (fd >= 0 && fd < FD_SETSIZE)
        FD_SET(fd, &m_readSet);
}

bool Console::isWatched(int fd) const
{
    // The same range check comes first, for the same reason.
    return fd >= 0 && fd < FD_SETSIZE && FD_ISSET(fd, &m_readSet);
}

// --- commands ---------------------------------------------------------------

void Console::commandAllocator(int fd, const std::string&)
{
    sendConsoleReply(fd, "allocator diagnostics not available. ENGINE_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 "
                         "in engineConfig");
}

void Console::commandConfig(int fd, const std::string&)
{
    runOnEngineThread(
        [fd]
        {
            sendText(fd, Configuration::getInstance()->getInfo());
            sendText(fd, kPrompt);
        });
}

void Console::commandDebugMsg(int fd, const std::string& args)
{
    // Exactly "on" or "off" sets the flag; anything else, including no argument, reports the
    // current state.
    if (args == "on" || args == "off")
        m_sendDebugStrings.store(args == "on");
    else
        sendConsoleReply(fd, "Debug message is: %s\n", m_sendDebugStrings.load() ? "on" : "off");
}

void Console::commandExit(int fd, const std::string&)
{
    // Taken out of the read set and the client list before closing, so the number is no longer
    // watched once the system may hand it out again.
    if (fd >= 0 && fd < FD_SETSIZE)
        FD_CLR(fd, &m_readSet);
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), fd), m_clients.end());
    ::close(fd);
}

void Console::commandFileUtils(int fd, const std::string& args)
{
    // flush runs on the calling thread; the report below is queued on the engine thread.
    if (args == "flush")
    {
        FileUtils::getInstance()->purgeCachedEntries();
        return;
    }
    if (!args.empty())
    {
        sendConsoleReply(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing", args.c_str());
        return;
    }
    runOnEngineThread(
        [fd]
        {
            FileUtils* files = FileUtils::getInstance();
            sendConsoleReply(fd, "\nSearch Paths:\n");
            for (const std::string& path : files->getSearchPaths())
                sendConsoleReply(fd, "%s\n", path.c_str());
            sendConsoleReply(fd, "\nResolution Order:\n");
            for (const std::string& order : files->getSearchResolutionsOrder())
                sendConsoleReply(fd, "%s\n", order.c_str());
            sendConsoleReply(fd, "\nWriteble Path:\n");
            sendConsoleReply(fd, "%s\n", files->getWritablePath().c_str());
            sendConsoleReply(fd, "\nFull Path Cache:\n");
            for (const auto& entry : files->getFullPathCache())
                sendConsoleReply(fd, "%s -> %s\n", entry.first.c_str(), entry.second.c_str());
            sendText(fd, kPrompt);
        });
}

void Console::commandFps(int fd, const std::string& args)
{
    // Only the switch is queued; the query reads the state right here.
    if (args == "on" || args == "off")
    {
        const bool on = args == "on";
        runOnEngineThread([on] { Director::getInstance()->setDisplayStats(on); });
        return;
    }
    sendConsoleReply(fd, "FPS is: %s\n", Director::getInstance()->isDisplayStats() ? "on" : "off");
}

void Console::commandHelp(int fd, const std::string&)
{
    sendConsoleReply(fd, "\nAvailable commands:\n");
    for (const auto& entry : m_commands)
    {
        const Command& command = entry.second;
        std::string line = "\t" + command.name;
        // Pads each name to a tab column: "help" (4 characters) gets 3 tabs, "scenegraph" (10)
        // gets 2, and a name of 24 characters or more gets none.
        const int tabs = 3 - static_cast<int>(command.name.size() / 8);
        if (tabs >= 1)
            line.append(static_cast<size_t>(tabs), '\t');
        line += command.help + "\n";
        sendText(fd, line);
    }
}

void Console::commandProjection(int fd, const std::string& args)
{
    if (args == "2d" || args == "3d")
    {
        const Director::Projection projection = args == "2d" ? Director::Projection::_2D : Director::Projection::_3D;
        runOnEngineThread([projection] { Director::getInstance()->setProjection(projection); });
    }
    else if (args.empty())
    {
        sendConsoleReply(fd, "Current projection: %s\n", projectionName(Director::getInstance()->getProjection()));
    }
    else
    {
        sendConsoleReply(fd, "Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n", args.c_str());
    }
}

void Console::commandResolution(int fd, const std::string& args)
{
    if (!args.empty())
    {
        int width = 0;
        int height = 0;
        int policy = 0;
        char rest = 0;
        // The trailing %c catches a fourth token and makes the count 4, so exactly three integers
        // must be given: "1024 768 2" passes, while "1024 768 2 x" and "1024 768" fail.
        if (std::sscanf(args.c_str(), "%d %d %d %c", &width, &height, &policy, &rest) != 3 || width <= 0 ||
            height <= 0 || policy < 0 || policy >= static_cast<int>(ResolutionPolicy::UNKNOWN))
        {
            sendConsoleReply(fd, "resolution: invalid arguments. Args: [width height resolution_policy | ]\n");
            return;
        }
        runOnEngineThread(
            [width, height, policy]
            {
                if (GLView* view = Director::getInstance()->getOpenGLView())
                    view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                                  static_cast<ResolutionPolicy>(policy));
            });
        return;
    }

    // Without an OpenGL view, the design size and visible rect stay zero and the policy prints
    // UNKNOWN's value.
    Director* director = Director::getInstance();
    const Size points = director->getWinSize();
    const Size pixels = director->getWinSizeInPixels();
    Size design;
    int policy = static_cast<int>(ResolutionPolicy::UNKNOWN);
    Rect visible;
    if (GLView* view = director->getOpenGLView())
    {
        design = view->getDesignResolutionSize();
        policy = static_cast<int>(view->getResolutionPolicy());
        visible = view->getVisibleRect();
    }
    sendConsoleReply(fd,
                     "Window Size:\n"
                     "\t%d x %d (points)\n"
                     "\t%d x %d (pixels)\n"
                     "\t%d x %d (design resolution)\n"
                     "Resolution Policy: %d\n"
                     "Visible Rect:\n"
                     "\torigin: %d x %d\n"
                     "\tsize: %d x %d\n",
                     static_cast<int>(points.width), static_cast<int>(points.height), static_cast<int>(pixels.width),
                     static_cast<int>(pixels.height), static_cast<int>(design.width), static_cast<int>(design.height),
                     policy, static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
                     static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
}

void Console::commandSceneGraph(int fd, const std::string&)
{
    runOnEngineThread(
        [fd]
        {
            sendText(fd, "\n");
            // Stays zero when no scene is running.
            int total = 0;
            if (Scene* scene = Director::getInstance()->getRunningScene())
                total = printSceneGraph(fd, 0, scene);
            sendConsoleReply(fd, "Total Nodes: %d\n", total);
            sendText(fd, kPrompt);
        });
}

void Console::commandTextures(int fd, const std::string& args)
{
    // Both branches are queued; the flush sends no prompt.
    if (args == "flush")
    {
        runOnEngineThread(
            []
            {
                if (TextureCache* cache = Director::getInstance()->getTextureCache())
                    cache->removeAllTextures();
            });
    }
    else if (args.empty())
    {
        runOnEngineThread(
            [fd]
            {
                if (TextureCache* cache = Director::getInstance()->getTextureCache())
                    sendText(fd, cache->dumpDebugInfo());
                sendText(fd, kPrompt);
            });
    }
    else
    {
        sendConsoleReply(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing", args.c_str());
    }
}

void Console::commandDirector(int fd, const std::string& args)
{
    Director* director = Director::getInstance();
    // pause and stop are queued on the engine thread, while resume, start and end are called here
    // directly. Any other argument is ignored without a reply.
    if (args == "help" || args == "-h")
    {
        sendConsoleReply(fd, "available director directives:\n"
                             "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU "
                             "consumption\n"
                             "\tend, exit this app.\n"
                             "\tresume, resume all scheduled timers\n"
                             "\tstop, Stops the animation. Nothing will be drawn.\n"
                             "\tstart, Restart the animation again, Call this function only if [director stop] was "
                             "called earlier\n");
    }
    else if (args == "pause")
    {
        runOnEngineThread([] { Director::getInstance()->pause(); });
    }
    else if (args == "resume")
    {
        director->resume();
    }
    else if (args == "stop")
    {
        runOnEngineThread([] { Director::getInstance()->stopAnimation(); });
    }
    else if (args == "start")
    {
        director->startAnimation();
    }
    else if (args == "end")
    {
        director->end();
    }
}

void Console::commandTouch(int fd, const std::string& args)
{
    if (args == "help" || args == "-h")
    {
        sendConsoleReply(fd, "available touch directives:\n"
                             "\ttap x y: simulate touch tap at (x,y)\n"
                             "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n");
        return;
    }
    // splitAtSpaces never returns an empty vector, so tokens[0] exists even for empty args; an
    // unknown verb returns without a reply.
    const std::vector<std::string> tokens = splitAtSpaces(args);
    const std::string& verb = tokens[0];
    if (verb != "tap" && verb != "swipe")
        return;

    // The count includes the verb: "tap x y" is 3 tokens and "swipe x1 y1 x2 y2" is 5, and values
    // holds the numbers in that order.
    const size_t expected = verb == "tap" ? 3 : 5;
    float values[4] = {};
    bool valid = tokens.size() == expected;
    for (size_t i = 1; valid && i < expected; ++i)
        valid = readNumber(tokens[i], &values[i - 1]);
    if (valid && verb == "swipe")
        valid = std::fabs(values[0] - values[2]) <= kMaxSwipeSpan && std::fabs(values[1] - values[3]) <= kMaxSwipeSpan;
    if (!valid)
    {
        sendConsoleReply(fd, "touch: invalid arguments.\n");
        return;
    }

    // Each gesture gets a fresh id, and every touch of one tap or swipe shares it.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    m_touchId = std::rand();
    const intptr_t id = m_touchId;

    if (verb == "tap")
    {
        // Begin and end at the same point, with no move in between.
        sendTouch(&GLView::handleTouchesBegin, id, values[0], values[1]);
        sendTouch(&GLView::handleTouchesEnd, id, values[0], values[1]);
        return;
    }

    const float x1 = values[0];
    const float y1 = values[1];
    const float x2 = values[2];
    const float y2 = values[3];
    sendTouch(&GLView::handleTouchesBegin, id, x1, y1);

    // Directions come from the end points, not the current point.
    const float stepX = x1 < x2 ? 1.0f : (x1 > x2 ? -1.0f : 0.0f);
    const float stepY = y1 < y2 ? 1.0f : (y1 > y2 ? -1.0f : 0.0f);
    float dx = std::fabs(x1 - x2);
    float dy = std::fabs(y1 - y2);
    float x = x1;
    float y = y1;
    // Steps one unit along the longer axis: a swipe from x 0 to x 10 sends moves at x 1 through 9
    // while dx counts down from 10 to 2, and then the end touch lands exactly on (x2, y2). Equal
    // end points send no moves.
    if (dy >= dx)
    {
        while (dy > 1.0f)
        {
            y += stepY;
            x += stepX * (dx / dy);
            sendTouch(&GLView::handleTouchesMove, id, x, y);
            dy -= 1.0f;
        }
    }
    else
    {
        while (dx > 1.0f)
        {
            x += stepX;
            y += stepY * (dy / dx);
            sendTouch(&GLView::handleTouchesMove, id, x, y);
            dx -= 1.0f;
        }
    }
    sendTouch(&GLView::handleTouchesEnd, id, x2, y2);
}

void Console::commandUpload(int fd)
{
    std::string name;
    // At most 511 reads go to the name, interrupted ones included; the name ends at the first
    // space, at end of stream, or when the count runs out.
    for (int reads = 0; reads < 511; ++reads)
    {
        char c = 0;
        bool retry = false;
        if (!readByte(fd, &c, &retry))
        {
            if (retry)
                continue;
            break;
        }
        if (c == ' ')
            break;
        if (isBadNameByte(c))
        {
            sendConsoleReply(fd, "upload: invalid file name!\n");
            return;
        }
        name += c;
    }

    // The writable path is looked up once and cached with a trailing slash.
    if (m_writablePath.empty())
    {
        m_writablePath = FileUtils::getInstance()->getWritablePath();
        if (!m_writablePath.empty() && m_writablePath.back() != '/')
            m_writablePath += '/';
    }
    // An empty name, as when the first byte is a space, fails the same way as a file that cannot
    // be opened.
    FILE* file = name.empty() ? nullptr : std::fopen((m_writablePath + name).c_str(), "wb");
    if (!file)
    {
        sendConsoleReply(fd, "can't create file!\n");
        return;
    }

    while (true)
    {
        unsigned char group[4];
        unsigned int count = 0;
        bool endOfData = false;
        // Collects four encoded bytes; a newline or end of stream ends the upload, and a group cut
        // short that way is not decoded.
        while (count < 4)
        {
            char c = 0;
            bool retry = false;
            if (!readByte(fd, &c, &retry))
            {
                if (retry)
                    continue;
                endOfData = true;
                break;
            }
            if (c == '\n')
            {
                endOfData = true;
                break;
            }
            group[count++] = static_cast<unsigned char>(c);
        }
        if (endOfData)
            break;
        unsigned char* decoded = nullptr;
        // Each full group is decoded on its own and appended; base64Decode allocates the output,
        // which free releases.
        const int length = base64Decode(group, count, &decoded);
        if (decoded && length > 0)
            std::fwrite(decoded, 1, static_cast<size_t>(length), file);
        std::free(decoded);
    }
    // No reply is sent when the upload succeeds.
    std::fclose(file);
}

void Console::commandVersion(int fd, const std::string&)
{
    sendConsoleReply(fd, "%s\n", engineVersion());
}

} // namespace engine
