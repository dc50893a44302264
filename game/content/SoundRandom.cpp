/*
 * Gives each name its own fixed stream of numbers: the constructor hashes the name into the state,
 * nextU32 advances it and permutes the previous state into 32 bits, and nextUnit scales that to a
 * double.
 */
#include "game/content/SoundRandom.h"

namespace content
{

SoundRandom::SoundRandom(const std::string& name)
{
    uint64_t seed = 14695981039346656037ull; // FNV-1a of the name
    for (unsigned char c : name)
        seed = (seed ^ c) * 1099511628211ull;
    nextU32();
    m_state += seed;
    nextU32();
}

uint32_t SoundRandom::nextU32()
{
    const uint64_t old = m_state;
    m_state = old * 6364136223846793005ull + m_increment;
    const auto shifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    const auto rotation = uint32_t(old >> 59u);
    return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
}

double SoundRandom::nextUnit()
{
    // Keeps the top 24 bits and multiplies by 2^-24, so the largest result is (2^24 - 1) / 2^24,
    // still below 1.
    return double(nextU32() >> 8u) * (1.0 / 16777216.0);
}

} // namespace content
