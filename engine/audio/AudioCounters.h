#pragma once

#include <atomic>

namespace engine::experimental
{

/// Live back-end resources, counted where they are made and freed, so tests
/// and the scripted-play harness can prove nothing piles up.
struct AudioCounters
{
    static inline std::atomic<int> players{0};
    static inline std::atomic<int> streamThreads{0};
    static inline std::atomic<int> buffers{0}; // OpenAL buffer names
};

} // namespace engine::experimental
