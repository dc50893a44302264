#pragma once

#include <cstdint>
#include <functional>
#include <string>

/// The game's utility singleton: here its identity and random numbers, which the data layer needs first.
///
/// Random numbers come from one 32-bit source, the system's arc4random unless a test or a scripted play
/// installs another (`setRandomSource`, `seedRandom`). Main thread only.
class GSUtil
{
public:
    /// The single object, created on first use and never destroyed.
    static GSUtil* getInstance();

    /// The bundle identifier; the same text on every call of a run.
    std::string getBundleIdentifier() const;

    /// A uniform integer in [min, max], both ends included; min when max < min.
    int randomInt(int min, int max);
    /// min + (max - min) * f with f a fraction in [0, 1] of one 32-bit draw.
    float randomFloat(float min, float max);
    /// a or b, about equally often.
    int randomChoice(int a, int b);

    /// Replaces the source of 32-bit draws; null restores arc4random.
    void setRandomSource(std::function<uint32_t()> source);
    /// A reproducible source: the same seed gives the same draws.
    void seedRandom(uint32_t seed);

private:
    GSUtil() = default;

    uint32_t draw();
    float drawFraction();

    std::function<uint32_t()> m_source;
};
