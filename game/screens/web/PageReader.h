#pragma once

#include "game/pagereader/WebPageText.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

/// One page read by the page reader (the `page-reader` program beside the
/// game's executable) in a process of its own: the game hands it the page and
/// takes its answer, and whatever the page does to the parser (nesting without
/// end, quadratic corners, the parser's own checks stopping the process, all
/// its memory) stays in that process. The reader has limits of its own (CPU
/// time, address space, answer size), holds no descriptor of the game's but
/// its standard three, and ends with the game.
///
/// Main thread only. Nothing blocks but `wait` and `waitUntilIdle`: `poll`
/// takes what there is, so the game draws its frames while a page is read.
/// A reader that passes its deadline, or whose object ends first, is ended
/// at once (killed and reaped); so is every reader still running when the
/// game exits (`std::exit` included). It is signalled and waited for only
/// through a descriptor of its process, so a reader other code has reaped is
/// never confused with a process that took its id.
class PageReader
{
public:
    enum class State
    {
        Reading,
        Read,
        Failed,
    };

    static constexpr const char* kProgramName = "page-reader";
    /// The link the system keeps to this process's executable.
    static constexpr const char* kExecutableLink = "/proc/self/exe";
    static constexpr double kDefaultDeadlineSeconds = 10.0;

    /// Starts reading `html` of the page at `pageUrl` (relative links
    /// resolve against it). A reader that cannot start has failed at once.
    PageReader(const std::string& html, const std::string& pageUrl);
    /// Ends the reader if it is still running.
    ~PageReader();
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    /// Takes the reader's end if it has come, without waiting; ends a reader
    /// past its deadline.
    State poll();
    /// Waits for the reader's end, at most until its deadline.
    State wait();
    /// Ends the reader now; its read fails.
    void cancel();

    State getState() const { return m_state; }
    /// What was read, once `Read`.
    const WebPageText& getPage() const { return m_page; }
    /// Once `Failed`, why, in a few words ("the reader took longer than 10 s", "the parser gave up (signal 6,
    /// Aborted): ...").
    const std::string& getFailure() const { return m_failure; }
    /// The reader's process while it runs, else -1.
    pid_t getProcessId() const { return m_pid; }

    /// How long a read may take, in seconds of real time (10 by default), for readers started afterwards.
    static void setDeadline(double seconds);
    static double getDeadline();
    /// The address space a reader may take beyond what it starts with, in MiB (0: the reader's default, 1 GiB),
    /// for readers started afterwards.
    static void setMemoryMib(unsigned long mib);
    /// The program run as the reader, by an absolute path only: empty for `page-reader` beside this process's
    /// executable (found through `kExecutableLink`). A relative path, or an executable whose path cannot be
    /// read, starts no reader: every read fails saying why.
    static void setProgram(const std::string& path);
    /// The reader's path; empty when there is none (see `setProgram`).
    static std::string getProgram();
    /// The link read for this process's executable (tests); empty for `kExecutableLink`.
    static void setExecutableLink(const std::string& link);

    /// Waits until every reader has ended (each at most until its deadline), as a scripted play does before a
    /// frame; false when one still runs after `timeoutSeconds`.
    static bool waitUntilIdle(double timeoutSeconds);
    /// The processes of the readers running now.
    static std::vector<pid_t> getRunningProcessIds();

private:
    /// Makes the memory files and writes the page into the reader's input: that input, rewound, or -1 having
    /// failed.
    int handOver(const std::string& html, const std::string& pageUrl);
    /// Starts the reader on `input`; false having failed.
    bool start(int input);
    /// Takes the descriptor of the started reader's process; false having ended the reader and failed.
    bool watch();
    /// Waits for the reader's end until `limit` at most, then polls.
    State waitUntil(std::chrono::steady_clock::time_point limit);
    /// Reads the answer of a reader that ended with `status`.
    void ended(int status);
    void fail(const std::string& why);
    /// Kills and reaps the process, closes what is left open.
    void stop();
    /// Drops the process: out of the running list, its descriptor closed.
    void forget();
    /// Ends a reader whose descriptor could not be taken, if it is still our unreaped child.
    void endUnwatched();
    /// The reader's absolute path, or empty with `why`.
    static std::string findProgram(std::string& why);
    void closeFiles();
    /// Joins the running readers, which the game's exit ends.
    void link();
    void unlink();
    /// Ends every running reader (at the game's exit).
    static void stopAll();

    State m_state = State::Reading;
    WebPageText m_page;
    std::string m_failure;
    pid_t m_pid = -1;
    // A descriptor of the reader's process (pidfd), taken at its start: it never names another process.
    int m_process = -1;
    // The process that started the reader.
    pid_t m_parent = -1;
    int m_answer = -1;
    int m_errors = -1;
    std::chrono::steady_clock::time_point m_deadline;
    double m_deadlineSeconds = kDefaultDeadlineSeconds;
    // The running readers, for the game's exit and the play's wait.
    PageReader* m_previous = nullptr;
    PageReader* m_next = nullptr;
    static PageReader* s_running;
};
