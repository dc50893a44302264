#pragma once

#include <cstdint>
#include <string>

namespace content
{

/// PCG32 (XSH RR) seeded from a sound's name: every run makes the same samples.
class SoundRandom
{
public:
    explicit SoundRandom(const std::string& name);

    uint32_t nextU32();
    /// Uniform in [0, 1).
    double nextUnit();
    double range(double low, double high) { return low + (high - low) * nextUnit(); }

private:
    uint64_t m_state = 0;
    uint64_t m_increment = 109; // stream 54
};

} // namespace content
