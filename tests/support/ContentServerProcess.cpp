/*
 * Runs the content server program as a child process for tests and reaches it only through files
 * and signals. Arguments go on the command line, standard error goes to a log file, and the
 * listening port is read back from a port file. start builds the argument list, spawns the child
 * and polls until the port file holds a valid port, the child exits, or the wait runs out. stop
 * sends SIGTERM and reaps the child, and the destructor calls it. url and logLines use the port,
 * TLS choice and log path that start stored.
 */
#include "support/ContentServerProcess.h"

#include "support/Eventually.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace test
{

std::string ContentServerProcess::pagesFolder()
{
    return CONTENT_SERVER_PAGES_DIR;
}

namespace
{

int exitStatusOf(pid_t pid)
{
    int status = 0;
    // waitpid is retried when a signal interrupts it. Any other error, or a child that ended by a
    // signal rather than exiting, gives -1.
    while (waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ContentServerProcess::~ContentServerProcess()
{
    stop();
}

pid_t ContentServerProcess::spawn(const std::vector<std::string>& arguments, const std::string& logFile)
{
    // execv needs mutable char pointers, so the program path and copies of the arguments live in
    // locals that outlive the exec in the forked child.
    std::vector<char*> argv;
    std::string program = CONTENT_SERVER_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        // This runs in the child. If the log cannot be opened, standard error stays the inherited
        // one.
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0)
            dup2(log, STDERR_FILENO);
        execv(argv[0], argv.data());
        // 127 reports a failed execv. _exit keeps the forked copy of the test process from running
        // exit handlers or flushing shared buffers.
        _exit(127);
    }
    return pid;
}

int ContentServerProcess::runToExit(const std::vector<std::string>& arguments, const std::string& logFile)
{
    const pid_t pid = spawn(arguments, logFile);
    return pid > 0 ? exitStatusOf(pid) : -1;
}

bool ContentServerProcess::start(const Options& options, const std::vector<std::string>& extraArguments)
{
    // Any earlier child is stopped first, so one object owns at most one server.
    stop();
    const std::string portFile = options.workFolder + "content-server.port";
    m_logFile = options.workFolder + "content-server.log";
    // A stale port file from an earlier run is removed so it cannot be read as this run's port.
    std::remove(portFile.c_str());
    std::vector<std::string> arguments = {"--root", options.root, "--port",      "0",          "--port-file",
                                          portFile, "--app-id",   options.appId, "--rest-key", options.restKey};
    if (!options.tlsCertificateFile.empty())
        arguments.insert(arguments.end(), {"--tls-cert", options.tlsCertificateFile, "--tls-key", options.tlsKeyFile});
    if (!options.faultsFile.empty())
        arguments.insert(arguments.end(), {"--faults", options.faultsFile});
    if (!options.pagesRoot.empty())
        arguments.insert(arguments.end(), {"--pages", options.pagesRoot});
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    m_tls = !options.tlsCertificateFile.empty();
    m_pid = spawn(arguments, m_logFile);
    // spawn returns fork's -1 on failure; a parent never sees 0.
    if (m_pid <= 0)
    {
        m_error = "fork failed";
        return false;
    }
    // The port file appears whole (written, then renamed) once the server listens.
    const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
    while (std::chrono::steady_clock::now() < deadline)
    {
        std::ifstream in(portFile);
        unsigned port = 0;
        // A failed read, or a value of 0 or 65536 and above, keeps polling rather than accepting a
        // bad port.
        if (in >> port && port > 0 && port < 65536)
        {
            m_port = static_cast<uint16_t>(port);
            return true;
        }
        int status = 0;
        // WNOHANG checks without blocking. A child reaped here is forgotten, so a later stop will
        // not signal a reused pid.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_pid = -1;
            m_error = "the content server exited at start";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_error = "the content server wrote no port file";
    // The child that never wrote a port is terminated and reaped.
    stop();
    return false;
}

int ContentServerProcess::stop()
{
    // There is no child to stop, either never started or already reaped.
    if (m_pid <= 0)
        return -1;
    kill(m_pid, SIGTERM);
    const int status = exitStatusOf(m_pid);
    m_pid = -1;
    // The port is reset, so url after stop yields port 0.
    m_port = 0;
    return status;
}

std::string ContentServerProcess::url(const std::string& path) const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> ContentServerProcess::logLines() const
{
    std::vector<std::string> lines;
    // The whole log is reread on each call; a missing log gives an empty list.
    std::ifstream in(m_logFile);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

} // namespace test
