/*
 * Interposes getaddrinfo so that look-ups of one reserved host can be parked. While holding is
 * set, each such call counts itself as waiting and blocks until release clears the flag or the
 * generous bound passes. Every call for that host then answers not-found. A test holds, starts its
 * client, calls waitForHeldLookups, then releases.
 */
#include "support/HeldNameLookup.h"

#include "support/Eventually.h"

#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace
{

constexpr const char* kHeldHost = "held-lookup.test";

// Never destroyed: a look-up may end on a resolver thread while the process exits.
struct HeldState
{
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    int waiting = 0;
};

HeldState& heldState()
{
    static HeldState* const state = new HeldState();
    return *state;
}

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

GetAddrInfo systemGetAddrInfo()
{
    // RTLD_NEXT finds the next definition after this one in lookup order; it is resolved once.
    static const GetAddrInfo next = reinterpret_cast<GetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return next;
}

} // namespace

// Replaces the C library's for the whole test executable; exported by the link options of its support library.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (node && std::strcmp(node, kHeldHost) == 0)
    {
        HeldState& state = heldState();
        std::unique_lock<std::mutex> lock(state.mutex);
        if (state.holding)
        {
            ++state.waiting;
            // Wakes waitForHeldLookups, which waits on the same condition for the count to reach
            // its target.
            state.changed.notify_all();
            // The predicate ignores spurious wakeups and other waiters' notifications; after a
            // timeout the call still answers not-found.
            state.changed.wait_for(lock, test::kGenerousWait, [&state] { return !state.holding; });
            --state.waiting;
            state.changed.notify_all();
        }
        // Not-found whether or not it was held: this host never reaches a real resolver.
        return EAI_NONAME;
    }
    const GetAddrInfo next = systemGetAddrInfo();
    // When no next definition was found, it reports a system error instead of calling null.
    return next ? next(node, service, hints, result) : EAI_SYSTEM;
}

namespace test
{

const char* HeldNameLookup::host()
{
    return kHeldHost;
}

bool HeldNameLookup::isInstalled()
{
    // True only when process-wide resolution lands on this definition.
    return dlsym(RTLD_DEFAULT, "getaddrinfo") == reinterpret_cast<void*>(&::getaddrinfo);
}

void HeldNameLookup::hold()
{
    std::lock_guard<std::mutex> lock(heldState().mutex);
    heldState().holding = true;
}

void HeldNameLookup::release()
{
    HeldState& state = heldState();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.holding = false;
    }
    state.changed.notify_all();
}

bool HeldNameLookup::waitForHeldLookups(int count, std::chrono::milliseconds bound)
{
    HeldState& state = heldState();
    std::unique_lock<std::mutex> lock(state.mutex);
    return state.changed.wait_for(lock, bound, [&state, count] { return state.waiting >= count; });
}

int HeldNameLookup::heldLookups()
{
    std::lock_guard<std::mutex> lock(heldState().mutex);
    return heldState().waiting;
}

} // namespace test
