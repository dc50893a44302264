#pragma once

#include <cstdint>
#include <vector>

namespace content
{

/// Encodes 16-bit PCM as a Core Audio Format file through libsndfile, without a peak chunk (which would differ
/// from run to run in nothing but would add bytes the game never reads).
class CafWriter
{
public:
    /// The file's bytes; empty when libsndfile refuses.
    static std::vector<uint8_t> encode(const std::vector<int16_t>& interleaved, int channels, int rate);
};

} // namespace content
