#pragma once

#include <cstdint>
#include <string>

namespace engine::experimental
{

/// Limits shared by the plays that name the same profile.
class AudioProfile
{
public:
    std::string name;
    /// Live plays allowed at once; 0 = no limit.
    uint32_t maxInstances = 0;
    /// Seconds that must pass between two starts.
    double minDelay = 0.0;
};

} // namespace engine::experimental
