#pragma once

#include "engine/core/Log.h"
#include "engine/core/Ref.h"

#include <sys/select.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace engine
{

/// The Director's debug console: a table of named commands that inspect and
/// steer the running engine, and a sink that can keep log lines for clients.
///
/// Each command writes its replies with one `send` per reply to the client
/// descriptor it is given (any connected stream socket). Nothing listens for
/// clients: commands are run in-process through `runCommand`. Work that
/// touches the scene, the Director, the texture cache or the view is queued
/// to the engine thread and runs at the end of the next scheduler update;
/// the rest runs on the caller's thread. Bad arguments get a reply naming
/// what is accepted; no command crashes on its input.
class Console : public Ref, public LogSink
{
public:
    using Callback = std::function<void(int fd, const std::string& args)>;

    struct Command
    {
        std::string name;
        std::string help;
        Callback callback;
    };

    /// The prompt sent after a report.
    static const char* const kPrompt;

    Console();
    ~Console() override;

    /// Keeps a copy of `line` for clients while forwarding is on.
    void log(const char* line);
    void write(LogLevel level, const std::string& line) override;

    /// Runs one command line for client `fd`: the name is the text up to the
    /// first space, the argument the text after it (a trailing line end is
    /// dropped). An unknown name gets a reply saying so. Returns whether a
    /// command ran.
    bool runCommand(int fd, const std::string& line);

    /// Watches `fd` as a client; `exit` forgets and closes it.
    void addClient(int fd);
    const std::vector<int>& getClients() const { return m_clients; }
    bool isWatched(int fd) const;

    const std::map<std::string, Command>& getCommands() const { return m_commands; }
    bool isForwardingDebugMessages() const { return m_sendDebugStrings.load(); }
    /// A copy of the log lines kept so far.
    std::vector<std::string> getPendingLines() const;

private:
    void addCommand(const std::string& name, const std::string& help, Callback callback);

    void commandAllocator(int fd, const std::string& args);
    void commandConfig(int fd, const std::string& args);
    void commandDebugMsg(int fd, const std::string& args);
    void commandExit(int fd, const std::string& args);
    void commandFileUtils(int fd, const std::string& args);
    void commandFps(int fd, const std::string& args);
    void commandHelp(int fd, const std::string& args);
    void commandProjection(int fd, const std::string& args);
    void commandResolution(int fd, const std::string& args);
    void commandSceneGraph(int fd, const std::string& args);
    void commandTextures(int fd, const std::string& args);
    void commandDirector(int fd, const std::string& args);
    void commandTouch(int fd, const std::string& args);
    void commandUpload(int fd);
    void commandVersion(int fd, const std::string& args);

    std::vector<int> m_clients;
    fd_set m_readSet;
    std::map<std::string, Command> m_commands;
    std::atomic<bool> m_sendDebugStrings{false};
    mutable std::mutex m_debugStringsMutex;
    std::vector<std::string> m_debugStrings;
    int m_touchId = 0;
    std::string m_writablePath; // fetched by the first upload
};

/// Formats a console reply printf-style (at most 16384 characters) and sends
/// it to `fd` with one `send`; a failed send is ignored.
void sendConsoleReply(int fd, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

} // namespace engine
