#pragma once

#include <chrono>

namespace test
{

/// A host name whose look-up, in this process, never leaves it: the test executable's own `getaddrinfo`
/// (exported, so that libraries opened at run time call it too) answers "not found" for it, after waiting
/// while the look-up is held. Every other name goes to the system's resolver.
///
/// For tests of what a client does while a slow look-up is under way, without any name server.
class HeldNameLookup
{
public:
    /// "held-lookup.test": reserved, never a real host.
    static const char* host();
    /// Whether the process's `getaddrinfo` is the one that answers for `host`; a test must not send a request
    /// for `host` otherwise (it would reach the system's resolver).
    static bool isInstalled();

    /// Look-ups of `host` from now on wait until `release` (or until a generous bound passes).
    static void hold();
    /// Ends the waits of the look-ups held, and holds no more.
    static void release();
    /// Waits until `count` look-ups of `host` are waiting; false when `bound` passed first.
    static bool waitForHeldLookups(int count, std::chrono::milliseconds bound);
    /// Look-ups of `host` still waiting.
    static int heldLookups();
};

} // namespace test
