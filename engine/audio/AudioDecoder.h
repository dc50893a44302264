#pragma once

#include <cstdint>
#include <string>

namespace engine::experimental
{

/// Reads a sound file (CAF, WAV and the other formats libsndfile knows) as
/// interleaved signed 16-bit frames. One decoder per reading thread.
class AudioDecoder
{
public:
    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    /// Opens the file; false (with the reader's reason in `getError`) when it
    /// cannot be read as sound.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return m_file != nullptr; }

    int getChannels() const { return m_channels; }
    int getSampleRate() const { return m_sampleRate; }
    int64_t getFrames() const { return m_frames; }
    const std::string& getError() const { return m_error; }

    /// Reads up to `frames` frames into `out` (room for frames x channels
    /// samples); returns the frames read, 0 at the end or on a read error.
    int64_t readFrames(int16_t* out, int64_t frames);
    /// Moves the read position to `frame`; false when the file refuses.
    bool seek(int64_t frame);

private:
    void* m_file = nullptr; // SNDFILE*, kept out of the header
    int m_channels = 0;
    int m_sampleRate = 0;
    int64_t m_frames = 0;
    std::string m_error;
};

} // namespace engine::experimental
