#pragma once

#include <chrono>
#include <functional>

namespace test
{

/// The bound of a wait for something another thread or process does: long enough that only a broken program
/// reaches it, however busy the machine (sanitizers, other builds), and well inside a test's time limit.
constexpr std::chrono::seconds kGenerousWait{60};

/// Checks `condition` until it holds, sleeping a millisecond between checks; false when `bound` passed first.
/// For outcomes of other processes, which no frame or stepped clock drives.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound = kGenerousWait);

} // namespace test
