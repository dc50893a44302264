#include "game/screens/web/PageReader.h"

#include "game/pagereader/FileWrite.h"
#include "game/pagereader/ReaderExit.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

PageReader* PageReader::s_running = nullptr;

namespace
{

double s_deadlineSeconds = PageReader::kDefaultDeadlineSeconds;
unsigned long s_memoryMib = 0;

std::string& programSetting()
{
    static std::string path;
    return path;
}

std::string& executableLink()
{
    static std::string link = PageReader::kExecutableLink;
    return link;
}

// waitid's id type for a process descriptor (the C library's headers lack it).
const idtype_t kByProcessFile = static_cast<idtype_t>(3);

// A descriptor of the process `pid`, which only ever names that process; -1 with errno set when there is none.
int processFile(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// The wait status of a child's end as waitid reports it.
int waitStatus(const siginfo_t& end)
{
    if (end.si_code == CLD_EXITED)
        return (end.si_status & 0xff) << 8;
    return end.si_status & 0x7f;
}

// A memory file closed on exec, numbered above the standard three: the reader's three are made from it by
// duplication, which a file already numbered 0, 1 or 2 would defeat (a game started with one of them closed).
int memoryFile(const char* name)
{
    const int file = memfd_create(name, MFD_CLOEXEC);
    if (file < 0 || file > STDERR_FILENO)
        return file;
    const int above = fcntl(file, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(file);
    return above;
}

// The whole of a memory file the reader wrote; false when it holds more than `limit` bytes or cannot be read.
bool readAll(int file, size_t limit, std::string& bytes)
{
    struct stat status
    {
    };
    if (fstat(file, &status) != 0 || status.st_size < 0 || static_cast<size_t>(status.st_size) > limit)
        return false;
    bytes.resize(static_cast<size_t>(status.st_size));
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t got = pread(file, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The first line of the reader's error output that says something (a sanitizer's report opens with a rule).
std::string firstErrorLine(int file)
{
    std::string errors;
    readAll(file, 64 * 1024, errors);
    size_t start = 0;
    while (start < errors.size())
    {
        size_t end = errors.find('\n', start);
        if (end == std::string::npos)
            end = errors.size();
        const std::string line = errors.substr(start, std::min<size_t>(end - start, 200));
        if (std::any_of(line.begin(), line.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
            return line;
        start = end + 1;
    }
    return std::string();
}

std::string signalText(int number)
{
    const char* name = strsignal(number);
    return "signal " + std::to_string(number) + (name ? std::string(", ") + name : std::string());
}

std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

std::chrono::steady_clock::duration pageReaderDuration(double seconds)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// The reader's command line: it ends with the process that started it, and takes the memory it is given.
std::vector<std::string> pageReaderArguments(const std::string& program)
{
    std::vector<std::string> arguments{program, std::to_string(getpid())};
    if (s_memoryMib > 0)
        arguments.push_back(std::to_string(s_memoryMib));
    return arguments;
}

// Starts `program` with its standard three made from `input`, `answer` and `errors` and nothing else of ours, no
// signal blocked or handled: 0 with its id in `process`, or the error.
int spawnPageReader(const std::string& program, std::vector<std::string> arguments, int input, int answer, int errors,
                    pid_t& process)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, answer, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, errors, STDERR_FILENO);
    // Descriptors the game's libraries opened without close-on-exec are not the reader's either.
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // posix_spawn, not fork: the game has threads, and a sanitizer's fork copies its whole shadow.
    const int error = posix_spawn(&process, program.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return error;
}

} // namespace

PageReader::PageReader(const std::string& html, const std::string& pageUrl)
    : m_deadline(std::chrono::steady_clock::now() + pageReaderDuration(s_deadlineSeconds)),
      m_deadlineSeconds(s_deadlineSeconds)
{
    const int input = handOver(html, pageUrl);
    if (input < 0)
        return;
    const bool started = start(input);
    close(input);
    if (started && watch())
        link();
}

int PageReader::handOver(const std::string& html, const std::string& pageUrl)
{
    // The page goes in and the answer comes out through memory files: nothing to feed or drain while it reads,
    // and the reader's file-size limit caps its answer.
    const int input = memoryFile("page");
    m_answer = memoryFile("page-answer");
    m_errors = memoryFile("page-errors");
    std::string address = pageUrl;
    address.erase(std::remove_if(address.begin(), address.end(), [](char c) { return c == '\n' || c == '\r'; }),
                  address.end());
    if (input < 0 || m_answer < 0 || m_errors < 0 || !FileWrite::all(input, address + "\n") ||
        !FileWrite::all(input, html) || lseek(input, 0, SEEK_SET) != 0)
    {
        const int error = errno;
        if (input >= 0)
            close(input);
        fail(std::string("the page cannot be handed to the reader: ") + std::strerror(error));
        return -1;
    }
    return input;
}

bool PageReader::start(int input)
{
    std::string why;
    const std::string program = findProgram(why);
    if (program.empty())
    {
        fail("the reader cannot be found: " + why);
        return false;
    }
    const int error = spawnPageReader(program, pageReaderArguments(program), input, m_answer, m_errors, m_pid);
    if (error != 0)
    {
        m_pid = -1;
        fail("the reader " + program + " cannot be started: " + std::strerror(error));
        return false;
    }
    m_parent = getpid();
    return true;
}

bool PageReader::watch()
{
    // Every signal and wait goes through this descriptor: once the reader is reaped, by us or by other code
    // (a SIGCHLD handler, SIGCHLD ignored), its id may name another process, the descriptor never does.
    m_process = processFile(m_pid);
    siginfo_t end{};
    if (m_process < 0 || waitid(kByProcessFile, m_process, &end, WEXITED | WNOHANG | WNOWAIT) != 0)
    {
        const int failure = errno;
        endUnwatched();
        // Gone already (reaped by other code), or no descriptor to be had.
        fail(std::string(failure == ESRCH || failure == ECHILD ? "the reader's end cannot be seen: "
                                                               : "the reader cannot be watched: ") +
             std::strerror(failure));
        return false;
    }
    return true;
}

PageReader::~PageReader()
{
    stop();
}

PageReader::State PageReader::poll()
{
    if (m_state != State::Reading)
        return m_state;
    siginfo_t end{};
    int done = 0;
    do
        done = waitid(kByProcessFile, m_process, &end, WEXITED | WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done == 0 && end.si_pid != 0)
    {
        forget();
        ended(waitStatus(end));
    }
    else if (done < 0)
    {
        // Reaped by someone else (SIGCHLD ignored): what it wrote cannot be trusted to be whole.
        const int error = errno;
        forget();
        fail(std::string("the reader's end cannot be seen: ") + std::strerror(error));
    }
    else if (std::chrono::steady_clock::now() >= m_deadline)
    {
        stop();
        fail("the reader took longer than " + secondsText(m_deadlineSeconds));
    }
    return m_state;
}

PageReader::State PageReader::wait()
{
    return waitUntil(m_deadline);
}

PageReader::State PageReader::waitUntil(std::chrono::steady_clock::time_point limit)
{
    while (poll() == State::Reading)
    {
        const auto now = std::chrono::steady_clock::now();
        const auto until = std::min(limit, m_deadline);
        if (now >= limit)
            break;
        const long long milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
        // The process descriptor becomes readable when the reader ends.
        pollfd ready{m_process, POLLIN, 0};
        ::poll(&ready, 1, static_cast<int>(std::min<long long>(milliseconds, 1000)));
    }
    return m_state;
}

void PageReader::cancel()
{
    if (m_state != State::Reading)
        return;
    stop();
    fail("the read was cancelled");
}

void PageReader::ended(int status)
{
    if (WIFSIGNALED(status))
    {
        const int number = WTERMSIG(status);
        std::string why = number == SIGXCPU   ? "the reader ran out of CPU time"
                          : number == SIGXFSZ ? "the reader's answer was larger than " +
                                                    std::to_string(WebPageText::kMaxFramesBytes) + " bytes"
                          : number == SIGABRT ? "the parser gave up"
                                              : "the reader crashed";
        why += " (" + signalText(number) + ")";
        const std::string line = firstErrorLine(m_errors);
        fail(line.empty() ? why : why + ": " + line);
        return;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == static_cast<int>(ReaderExit::OutOfMemory))
    {
        fail("the page needs more memory than the reader may have");
        return;
    }
    if (code != static_cast<int>(ReaderExit::Read))
    {
        const std::string line = firstErrorLine(m_errors);
        const std::string why = "the reader stopped with status " + std::to_string(code);
        fail(line.empty() ? why : why + ": " + line);
        return;
    }
    std::string frames;
    if (!readAll(m_answer, WebPageText::kMaxFramesBytes, frames))
    {
        fail("the reader's answer was larger than " + std::to_string(WebPageText::kMaxFramesBytes) +
             " bytes or cannot be read");
        return;
    }
    switch (WebPageText::fromFrames(frames, m_page))
    {
    case WebPageText::FramesResult::Read:
        m_state = State::Read;
        closeFiles();
        return;
    case WebPageText::FramesResult::Truncated:
        fail("the reader's answer was cut short");
        return;
    case WebPageText::FramesResult::Garbled:
        fail("the reader's answer was garbled");
        return;
    }
}

void PageReader::fail(const std::string& why)
{
    m_state = State::Failed;
    m_failure = why;
    m_page = WebPageText();
    closeFiles();
}

void PageReader::stop()
{
    // A forked copy of the game ends only readers of its own, never its parent's.
    if (m_process >= 0 && getpid() == m_parent)
    {
        // Both fail harmlessly (ESRCH, ECHILD) when other code has reaped the reader.
        syscall(SYS_pidfd_send_signal, m_process, SIGKILL, nullptr, 0);
        siginfo_t end{};
        while (waitid(kByProcessFile, m_process, &end, WEXITED) < 0 && errno == EINTR)
        {
        }
    }
    forget();
    closeFiles();
}

void PageReader::forget()
{
    unlink();
    if (m_process >= 0)
        close(m_process);
    m_process = -1;
    m_pid = -1;
}

void PageReader::endUnwatched()
{
    // Only while it is still our child and not reaped can its id name nothing else.
    siginfo_t end{};
    if (waitid(P_PID, static_cast<id_t>(m_pid), &end, WEXITED | WNOHANG | WNOWAIT) == 0)
    {
        if (end.si_pid == 0)
            kill(m_pid, SIGKILL);
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }
    forget();
}

void PageReader::closeFiles()
{
    for (int* file : {&m_answer, &m_errors})
    {
        if (*file >= 0)
            close(*file);
        *file = -1;
    }
}

void PageReader::link()
{
    static const bool stopsAtExit = std::atexit([] { PageReader::stopAll(); }) == 0;
    (void)stopsAtExit;
    m_next = s_running;
    if (s_running)
        s_running->m_previous = this;
    s_running = this;
}

void PageReader::unlink()
{
    if (m_previous)
        m_previous->m_next = m_next;
    else if (s_running == this)
        s_running = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    m_previous = nullptr;
    m_next = nullptr;
}

void PageReader::stopAll()
{
    while (s_running)
    {
        PageReader* reader = s_running;
        reader->stop();
        reader->fail("the game ended");
    }
}

void PageReader::setDeadline(double seconds)
{
    s_deadlineSeconds = std::isfinite(seconds) && seconds > 0.0 ? seconds : kDefaultDeadlineSeconds;
}

double PageReader::getDeadline()
{
    return s_deadlineSeconds;
}

void PageReader::setMemoryMib(unsigned long mib)
{
    s_memoryMib = mib;
}

void PageReader::setProgram(const std::string& path)
{
    programSetting() = path;
}

std::string PageReader::getProgram()
{
    std::string why;
    return findProgram(why);
}

void PageReader::setExecutableLink(const std::string& link)
{
    executableLink() = link.empty() ? kExecutableLink : link;
}

std::string PageReader::findProgram(std::string& why)
{
    // Never a name the system looks up in the working directory or the PATH: what stands there is not ours.
    if (!programSetting().empty())
    {
        if (std::filesystem::path(programSetting()).is_absolute())
            return programSetting();
        why = "the reader " + programSetting() + " is not named by an absolute path";
        return std::string();
    }
    std::error_code failure;
    const std::filesystem::path game = std::filesystem::read_symlink(executableLink(), failure);
    if (failure)
    {
        why = "the game's own path cannot be read (" + executableLink() + ": " + failure.message() + ")";
        return std::string();
    }
    if (!game.is_absolute())
    {
        why = "the game's own path " + game.string() + " is not absolute";
        return std::string();
    }
    return (game.parent_path() / kProgramName).string();
}

bool PageReader::waitUntilIdle(double timeoutSeconds)
{
    const auto limit = std::chrono::steady_clock::now() + pageReaderDuration(std::max(0.0, timeoutSeconds));
    while (s_running)
    {
        if (s_running->waitUntil(limit) == State::Reading)
            return false;
    }
    return true;
}

std::vector<pid_t> PageReader::getRunningProcessIds()
{
    std::vector<pid_t> processes;
    for (const PageReader* reader = s_running; reader; reader = reader->m_next)
        processes.push_back(reader->m_pid);
    return processes;
}
