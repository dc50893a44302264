/*
 * Decodes one sound file on a worker thread and tells waiting players how it went. readDataTask
 * holds m_readDataTaskMutex for the whole decode. It checks the header, then either decodes
 * everything into one OpenAL buffer or keeps only the first queue chunks for streaming. It then
 * sets the ready or failed flag under m_callbackMutex and runs the stored callbacks. The
 * destructor raises the exit flag and then takes the decode lock, so it waits for a running decode
 * to finish before deleting the buffer.
 */
#include "engine/audio/AudioCache.h"

#include "engine/audio/AudioCounters.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"

#include <AL/al.h>

#include <algorithm>
#include <cassert>

namespace engine::experimental
{

AudioCache::AudioCache(const std::string& fullPath, Scheduler* scheduler)
    : m_fileFullPath(fullPath), m_scheduler(scheduler)
{
}

AudioCache::~AudioCache()
{
    // Set before taking the lock so a decodeWholeFile loop in progress stops at its next 0.3 s
    // step instead of decoding the whole file first.
    m_exitReadDataTask = true;
    // A decode still running holds this lock until it lets go of the cache.
    std::lock_guard<std::mutex> wait(m_readDataTaskMutex);
    if (m_alBufferId)
    {
        alDeleteBuffers(1, &m_alBufferId);
        AudioCounters::buffers--;
    }
}

void AudioCache::readDataTask()
{
    bool ok = false;
    {
        // The lock spans the decoder's whole life; the destructor blocks on it, so the cache is
        // not freed while the decode still writes its fields.
        std::lock_guard<std::mutex> readLock(m_readDataTaskMutex);
        AudioDecoder decoder;
        const char* path = m_fileFullPath.c_str();
        if (!decoder.open(m_fileFullPath))
        {
            logWarning("AudioCache: cannot read %s: %s", path, decoder.getError().c_str());
        }
        else if (decoder.getSampleRate() <= 0 || decoder.getChannels() <= 0 || decoder.getFrames() <= 0)
        {
            logWarning("AudioCache: %s holds no playable sound (rate %d, %d channels, %lld frames)", path,
                       decoder.getSampleRate(), decoder.getChannels(), static_cast<long long>(decoder.getFrames()));
        }
        else if (decoder.getSampleRate() > kMaxSampleRate)
        {
            // The header's rate sizes every chunk and stream buffer: a file cannot ask for gigabytes with it.
            logWarning("AudioCache: %s: sample rate %d Hz is above the supported %d Hz", path, decoder.getSampleRate(),
                       kMaxSampleRate);
        }
        else if (decoder.getChannels() > 2)
        {
            logWarning("AudioCache: %s: Unsupported Format, channel count is greater than stereo (%d)", path,
                       decoder.getChannels());
        }
        else
        {
            m_channels = decoder.getChannels();
            m_sampleRate = decoder.getSampleRate();
            // Output is always 16-bit, so a frame is 2 bytes per channel: 2 for mono, 4 for
            // stereo.
            m_bytesPerFrame = 2 * m_channels;
            m_dataSize = decoder.getFrames() * m_bytesPerFrame;
            m_format = m_channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
            m_duration = static_cast<float>(static_cast<double>(decoder.getFrames()) / m_sampleRate);
            // Example: 10 s of 44100 Hz stereo is 441000 frames × 4 = 1,764,000 bytes, above
            // 1,048,576, so it streams; 5 s (882,000 bytes) is decoded whole.
            if (m_dataSize <= kWholeFileLimit)
            {
                ok = decodeWholeFile(decoder);
            }
            else
            {
                decodeFirstChunks(decoder);
                ok = true;
            }
        }
    }
    {
        // Setting the flag under the same mutex that addPlayCallback checks means no callback can
        // be queued after the swap below and then be missed.
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (ok)
            m_ready.store(true, std::memory_order_release);
        else
            m_loadFailed.store(true, std::memory_order_release);
    }
    invokingPlayCallbacks();
    invokingLoadCallbacks();
}

bool AudioCache::decodeWholeFile(AudioDecoder& decoder)
{
    const int64_t frames = decoder.getFrames();
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * m_channels);
    // Read in 0.3 s steps so a teardown does not wait for a whole decode.
    const int64_t step = std::max<int64_t>(1, static_cast<int64_t>(m_sampleRate * 0.3));
    int64_t got = 0;
    while (got < frames && !m_exitReadDataTask)
    {
        int64_t read = decoder.readFrames(pcm.data() + got * m_channels, std::min(step, frames - got));
        // A zero read ends the loop; the frame count check below then reports the file as
        // truncated.
        if (read == 0)
            break;
        got += read;
    }
    // A cancelled decode counts as failed, so no buffer is created for a cache being torn down.
    if (m_exitReadDataTask)
        return false;
    if (got < frames)
    {
        logWarning("AudioCache: %s is truncated: %lld of %lld frames", m_fileFullPath.c_str(),
                   static_cast<long long>(got), static_cast<long long>(frames));
        return false;
    }

    // Clears any earlier OpenAL error so the check after alGenBuffers only sees this call's
    // result.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
        logError("AudioCache::readDataTask: attaching audio to buffer fail: %x", error);
        return false;
    }
    AudioCounters::buffers++;
    // A copy: the mixer never reads memory that is still being written.
    alBufferData(buffer, m_format, pcm.data(), static_cast<ALsizei>(m_dataSize), m_sampleRate);
    error = alGetError();
    if (error != AL_NO_ERROR)
    {
        logError("AudioCache::readDataTask: attaching audio to buffer fail: %x", error);
        alDeleteBuffers(1, &buffer);
        AudioCounters::buffers--;
        return false;
    }
    m_alBufferId = buffer;
    return true;
}

void AudioCache::decodeFirstChunks(AudioDecoder& decoder)
{
    // 0.1 s of audio per chunk, e.g. 4410 frames at 44100 Hz (17640 bytes in stereo), at least 1
    // frame.
    m_queBufferFrames = std::clamp<uint32_t>(static_cast<uint32_t>(m_sampleRate * 0.1), 1, kMaxQueueBufferFrames);
    m_queBufferBytes = m_queBufferFrames * m_bytesPerFrame;
    assert(m_queBufferBytes <= kMaxQueueBufferBytes); // two 16-bit channels at most
    for (int i = 0; i < kQueueBufferCount; ++i)
    {
        m_queBuffers[i].assign(static_cast<size_t>(m_queBufferFrames) * m_channels, 0);
        int64_t read = decoder.readFrames(m_queBuffers[i].data(), m_queBufferFrames);
        // Near the end of a short stream a read can return fewer frames, so the stored size, not
        // the chunk capacity, says how much is valid.
        m_queBufferSizes[i] = static_cast<int>(read * m_bytesPerFrame);
    }
}

void AudioCache::addPlayCallback(const std::function<void()>& callback)
{
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (!isReady() && !isLoadFailed())
        {
            m_playCallbacks.push_back(callback);
            return;
        }
    }
    // Also after a failed load: the callback sees it and has its player removed.
    callback();
}

void AudioCache::addLoadCallback(const std::function<void(bool)>& callback)
{
    bool outcome = false;
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (!isReady() && !isLoadFailed())
        {
            m_loadCallbacks.push_back(callback);
            return;
        }
        // The outcome is read while the lock is still held, but the callback runs after it is
        // released.
        outcome = isReady();
    }
    callback(outcome);
}

void AudioCache::invokingPlayCallbacks()
{
    std::vector<std::function<void()>> callbacks;
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        // Swapping empties the member list under the lock, so each stored callback runs once.
        callbacks.swap(m_playCallbacks);
    }
    // Called without the lock: a play callback takes the engine's player lock.
    for (const auto& callback : callbacks)
        callback();
}

void AudioCache::invokingLoadCallbacks()
{
    std::vector<std::function<void(bool)>> callbacks;
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        callbacks.swap(m_loadCallbacks);
    }
    if (callbacks.empty() || !m_scheduler)
        return;
    // The posted function owns the callbacks: the cache may be gone when it runs.
    m_scheduler->performFunctionInEngineThread(
        [callbacks = std::move(callbacks), ready = isReady()]
        {
            for (const auto& callback : callbacks)
                callback(ready);
        });
}

} // namespace engine::experimental
