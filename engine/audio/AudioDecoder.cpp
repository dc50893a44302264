/*
 * Wraps one libsndfile handle: `open` replaces any earlier file and records its channels, rate and
 * frame count, `readFrames` and `seek` do nothing while no file is open, and `close` resets all of
 * it.
 */
#include "engine/audio/AudioDecoder.h"

#include <sndfile.h>

namespace engine::experimental
{

AudioDecoder::~AudioDecoder()
{
    close();
}

bool AudioDecoder::open(const std::string& path)
{
    close();
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
    {
        // With a null handle, sf_strerror gives the reason the last failed open reported.
        m_error = sf_strerror(nullptr);
        return false;
    }
    m_file = file;
    m_channels = info.channels;
    m_sampleRate = info.samplerate;
    m_frames = info.frames;
    m_error.clear();
    return true;
}

void AudioDecoder::close()
{
    if (m_file)
        sf_close(static_cast<SNDFILE*>(m_file));
    m_file = nullptr;
    m_channels = 0;
    m_sampleRate = 0;
    m_frames = 0;
}

int64_t AudioDecoder::readFrames(int16_t* out, int64_t frames)
{
    if (!m_file || frames <= 0)
        return 0;
    sf_count_t read = sf_readf_short(static_cast<SNDFILE*>(m_file), out, frames);
    // A negative count from the library becomes 0, so callers see the end of the file and a read
    // error alike.
    return read > 0 ? read : 0;
}

bool AudioDecoder::seek(int64_t frame)
{
    if (!m_file)
        return false;
    return sf_seek(static_cast<SNDFILE*>(m_file), frame, SEEK_SET) == frame;
}

} // namespace engine::experimental
