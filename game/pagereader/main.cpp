// page-reader GAME_PID [MEMORY_MIB]
//
// Reads one page on its standard input (its address, a line feed, then the HTML) and writes what the page screen
// shows of it on its standard output, in WebPageText's frames. The game starts it for each page, beside its own
// executable, and ends it when the page takes too long or is left: the parser has no limit of its own on depth,
// time or memory and stops the process where its own checks fail, so it runs here, bounded by this process's
// limits, and whatever happens here stays here.
#include "game/pagereader/FileWrite.h"
#include "game/pagereader/HtmlTreeText.h"
#include "game/pagereader/ReaderExit.h"
#include "game/pagereader/WebPageText.h"

#include <gumbo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace
{

// The game ends a read at its own deadline; this bounds a reader whose game has stopped looking.
constexpr rlim_t kCpuSeconds = 30;
constexpr unsigned long kDefaultMemoryMib = 1024;
// The game hands over at most 2 MB of page; a bigger input is not a page of ours.
constexpr size_t kMaxInputBytes = size_t{8} << 20;

// Kept until the end: the parser frees its tree by recursion as deep as the page nests, and the end of the
// process frees it anyway.
GumboOutput* s_output = nullptr;

[[noreturn]] void quit(ReaderExit exit)
{
    std::_Exit(static_cast<int>(exit));
}

// The parser's memory, counted here as well as bounded by the address-space limit: a sanitizer's allocator
// takes its memory from space it reserved at start, where that limit does not reach.
struct ParserMemory
{
    size_t budget = 0;
    size_t used = 0;
};
ParserMemory s_memory;

// Each block carries its size in front, so that a release can count it back.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

void* allocate(void*, size_t size)
{
    if (size > s_memory.budget - s_memory.used)
        quit(ReaderExit::OutOfMemory);
    auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
    if (!block)
        quit(ReaderExit::OutOfMemory);
    s_memory.used += size;
    std::memcpy(block, &size, sizeof size);
    return block + kBlockHeader;
}

void release(void*, void* data)
{
    if (!data)
        return;
    unsigned char* block = static_cast<unsigned char*>(data) - kBlockHeader;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    s_memory.used -= size;
    std::free(block);
}

bool setLimit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit{soft, hard};
    return setrlimit(resource, &limit) == 0;
}

// The address space in use now: sanitizer builds start with terabytes reserved.
rlim_t addressSpaceNow()
{
    unsigned long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm)
    {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

bool setLimits(unsigned long memoryMib)
{
    const rlim_t memory = static_cast<rlim_t>(memoryMib) << 20;
    s_memory.budget = static_cast<size_t>(memory);
    const rlim_t space = addressSpaceNow() + memory;
    return setLimit(RLIMIT_CPU, kCpuSeconds, kCpuSeconds + 1) && setLimit(RLIMIT_CORE, 0, 0) &&
           setLimit(RLIMIT_FSIZE, WebPageText::kMaxFramesBytes, WebPageText::kMaxFramesBytes) &&
           setLimit(RLIMIT_NOFILE, 16, 16) && setLimit(RLIMIT_AS, space, space);
}

bool readInput(std::string& input)
{
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (input.size() + static_cast<size_t>(got) > kMaxInputBytes)
            return false;
        input.append(buffer, static_cast<size_t>(got));
    }
}

ReaderExit readPage(unsigned long memoryMib)
{
    if (!setLimits(memoryMib))
        return ReaderExit::Usage;
    std::string input;
    if (!readInput(input))
        return ReaderExit::Io;
    const size_t lineEnd = input.find('\n');
    if (lineEnd == std::string::npos)
        return ReaderExit::Usage;
    const std::string pageUrl = input.substr(0, lineEnd);

    GumboOptions options = kGumboDefaultOptions;
    options.allocator = allocate;
    options.deallocator = release;
    // Parse errors are not shown; keeping them costs memory on hostile pages.
    options.max_errors = 0;
    s_output = gumbo_parse_with_options(&options, input.data() + lineEnd + 1, input.size() - lineEnd - 1);
    const WebPageText page = HtmlTreeText::read(s_output->document, pageUrl);
    return FileWrite::all(STDOUT_FILENO, page.toFrames()) ? ReaderExit::Read : ReaderExit::Io;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Past the address-space limit an allocation fails as it does in a plain build, and the reader says so. The
// leak check at the end would cost every page a good part of a second and frees nothing: the process ends.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:detect_leaks=0";
}
#endif

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: page-reader GAME_PID [MEMORY_MIB] < page > frames\n");
        return static_cast<int>(ReaderExit::Usage);
    }
    // Ends with the game, however the game ends; a game gone before this line leaves this one to init.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    char* end = nullptr;
    const long game = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || game <= 1)
        return static_cast<int>(ReaderExit::Usage);
    if (getppid() != static_cast<pid_t>(game))
        return static_cast<int>(ReaderExit::Orphaned);
    unsigned long memoryMib = kDefaultMemoryMib;
    if (argc == 3)
    {
        memoryMib = std::strtoul(argv[2], &end, 10);
        if (*end != '\0' || memoryMib == 0 || memoryMib > (1ul << 20))
            return static_cast<int>(ReaderExit::Usage);
    }
    try
    {
        return static_cast<int>(readPage(memoryMib));
    }
    catch (const std::bad_alloc&)
    {
        return static_cast<int>(ReaderExit::OutOfMemory);
    }
}
