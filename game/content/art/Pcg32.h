#pragma once

#include <cstdint>
#include <string>

namespace content::art
{

/// The PCG32 generator (XSH RR): the art's only source of randomness, seeded per picture so
/// every run draws the same bytes.
class Pcg32
{
public:
    explicit Pcg32(uint64_t seed, uint64_t stream = 54);

    /// Seeded from a 64-bit FNV-1a hash of `name`.
    static Pcg32 forName(const std::string& name);
    static uint64_t hashName(const std::string& name);

    uint32_t nextU32();
    /// Uniform in [0, 1), from the top 24 bits so the value is exact in a float and a double.
    double nextUnit();
    /// Uniform in [low, high).
    double range(double low, double high);
    /// Uniform integer in [0, count); 0 when count is 0.
    uint32_t below(uint32_t count);

private:
    uint64_t m_state = 0;
    uint64_t m_increment = 0;
};

} // namespace content::art
