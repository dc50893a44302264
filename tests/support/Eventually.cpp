/*
 * Polls a condition against the steady clock until it holds or the bound expires.
 */
#include "support/Eventually.h"

#include <thread>

namespace test
{

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace test
