#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test
{

/// The content server program (tools/content-server) run as a child process on 127.0.0.1 for a test, its
/// standard error kept in a file. Stopped (SIGTERM) on destruction.
class ContentServerProcess
{
public:
    struct Options
    {
        std::string root;
        std::string appId = "test-app-id";
        std::string restKey = "test-rest-key";
        std::string tlsCertificateFile; ///< both, or neither for plain HTTP
        std::string tlsKeyFile;
        std::string faultsFile;
        /// The web pages' folder (empty: none), such as `pagesFolder()`.
        std::string pagesRoot;
        /// Where the port file and the log go.
        std::string workFolder;
    };

    ContentServerProcess() = default;
    ~ContentServerProcess();
    ContentServerProcess(const ContentServerProcess&) = delete;
    ContentServerProcess& operator=(const ContentServerProcess&) = delete;

    /// Starts the program with these options (and any `extraArguments`) and waits until it has written its port
    /// file. False, with the reason in `error()`, when it exits or writes none in time.
    bool start(const Options& options, const std::vector<std::string>& extraArguments = {});
    /// SIGTERM and wait; the exit status (-1 when it did not exit normally or never ran).
    int stop();

    uint16_t port() const { return m_port; }
    /// "http(s)://127.0.0.1:PORT" followed by `path`.
    std::string url(const std::string& path) const;
    /// The lines the program wrote to standard error so far.
    std::vector<std::string> logLines() const;
    const std::string& error() const { return m_error; }

    /// The pages the game links to, as the repository ships them for the server.
    static std::string pagesFolder();

    /// Runs the program to its end with only these arguments; its exit status.
    static int runToExit(const std::vector<std::string>& arguments, const std::string& logFile);

private:
    static pid_t spawn(const std::vector<std::string>& arguments, const std::string& logFile);

    pid_t m_pid = -1;
    uint16_t m_port = 0;
    bool m_tls = false;
    std::string m_logFile;
    std::string m_error;
};

} // namespace test
