/*
 * Implements the seeded PCG32 generator. The constructor runs the usual seeding (step, add the
 * seed, step), nextU32 advances a 64-bit linear congruential state and returns a permuted 32-bit
 * value of the old state, and the other draws all build on nextU32.
 */
#include "game/content/art/Pcg32.h"

namespace content::art
{

// Shifting and setting the low bit always gives an odd increment: the default stream 54 gives 109.
Pcg32::Pcg32(uint64_t seed, uint64_t stream) : m_increment((stream << 1u) | 1u)
{
    nextU32();
    m_state += seed;
    nextU32();
}

Pcg32 Pcg32::forName(const std::string& name)
{
    return Pcg32(hashName(name));
}

uint64_t Pcg32::hashName(const std::string& name)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : name)
    {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

uint32_t Pcg32::nextU32()
{
    uint64_t old = m_state;
    m_state = old * 6364136223846793005ull + m_increment;
    auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

double Pcg32::nextUnit()
{
    return static_cast<double>(nextU32() >> 8u) * (1.0 / 16777216.0);
}

double Pcg32::range(double low, double high)
{
    return low + (high - low) * nextUnit();
}

uint32_t Pcg32::below(uint32_t count)
{
    if (count == 0)
    {
        return 0;
    }
    // Scales by multiplying and keeping the high 32 bits: with count 10, a draw of 2^31 gives 5.
    return static_cast<uint32_t>((static_cast<uint64_t>(nextU32()) * count) >> 32u);
}

} // namespace content::art
