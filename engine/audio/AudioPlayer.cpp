/*
 * Drives one OpenAL source for one audio id. `play2d` either binds the cache's single buffer or
 * queues three buffers from the cache's first chunks and starts a thread that refills them from a
 * decoder reopened on the file. `destroy` stops and empties the source under both locks; the
 * destructor then joins the thread and deletes the buffers. `m_sleepMutex` orders `play2d` against
 * `destroy`, and `m_streamMutex` keeps a refill from interleaving with `destroy`.
 */
#include "engine/audio/AudioPlayer.h"

#include "engine/audio/AudioCache.h"
#include "engine/audio/AudioCounters.h"
#include "engine/core/Log.h"

#include <AL/al.h>

#include <chrono>

namespace engine::experimental
{

AudioPlayer::AudioPlayer(unsigned source, const std::string& filePath, bool loop, float volume)
    : m_volume(volume), m_loop(loop), m_alSource(source), m_filePath(filePath)
{
    AudioCounters::players++;
}

AudioPlayer::~AudioPlayer()
{
    // Joinable only if `play2d` started the stream thread; setting the flag under the lock and
    // notifying ends its 75 ms wait at once.
    if (m_rotateBufferThread.joinable())
    {
        {
            std::lock_guard<std::mutex> lock(m_sleepMutex);
            m_beingDestroyed = true;
        }
        m_sleepCondition.notify_one();
        m_rotateBufferThread.join();
        AudioCounters::streamThreads--;
    }
    // The source goes back to the free list after this: leave it silent and
    // empty, and let go of the stream buffers before they are deleted.
    alSourceStop(m_alSource);
    alSourcei(m_alSource, AL_BUFFER, 0);
    // Nonzero only after `alGenBuffers` succeeded (a failure zeroes the ids), so the counter is
    // lowered only for buffers that were counted.
    if (m_bufferIds[0])
    {
        alDeleteBuffers(3, m_bufferIds);
        AudioCounters::buffers -= 3;
    }
    AudioCounters::players--;
}

bool AudioPlayer::play2d(AudioCache* cache)
{
    if (!cache->isReady())
    {
        // A player marked removed is deleted by the engine's update.
        m_removeByAudioEngine = true;
        return false;
    }
    m_audioCache = cache;
    // Looping is off by default because a stream loops by seeking its decoder, never through AL.
    alSourcei(m_alSource, AL_BUFFER, 0);
    alSourcef(m_alSource, AL_PITCH, 1.0f);
    alSourcef(m_alSource, AL_GAIN, m_volume.load());
    alSourcei(m_alSource, AL_LOOPING, AL_FALSE);

    if (!cache->isStreaming())
    {
        if (m_loop)
            alSourcei(m_alSource, AL_LOOPING, AL_TRUE);
    }
    else
    {
        // Clears any stale error so the check below reflects `alGenBuffers` alone.
        alGetError();
        alGenBuffers(3, m_bufferIds);
        ALenum error = alGetError();
        if (error != AL_NO_ERROR)
        {
            logError("AudioPlayer::play2d:alGenBuffers error code:%x", error);
            m_bufferIds[0] = m_bufferIds[1] = m_bufferIds[2] = 0;
            m_removeByAudioEngine = true;
            return false;
        }
        AudioCounters::buffers += 3;
        for (int i = 0; i < 3; ++i)
        {
            alBufferData(m_bufferIds[i], cache->getFormat(), cache->getQueueBuffer(i).data(),
                         cache->getQueueBufferSize(i), cache->getSampleRate());
        }
        m_streamingSource = true;

        std::lock_guard<std::mutex> lock(m_streamMutex);
        if (!m_streamDecoder.open(cache->getFullPath()))
        {
            logWarning("AudioPlayer: cannot reopen %s for streaming: %s", cache->getFullPath().c_str(),
                       m_streamDecoder.getError().c_str());
            // Without a decoder the three queued chunks play out and the source stops.
            m_streamEnded = true;
        }
        else
        {
            // Go on right after the frames the three queued chunks hold.
            m_streamDecoder.seek(static_cast<int64_t>(cache->getQueueBufferFrames()) * 3);
            // Sized in samples, frames times channels: 4096 stereo frames make 8192 `int16_t`
            // values.
            m_streamChunk.assign(static_cast<size_t>(cache->getQueueBufferFrames()) * cache->getChannels(), 0);
        }
    }

    {
        std::lock_guard<std::mutex> lock(m_sleepMutex);
        // Checked under the lock: if `destroy` ran while the decode was pending, the source is
        // left silent.
        if (m_beingDestroyed)
        {
            m_removeByAudioEngine = true;
            return false;
        }
        if (m_streamingSource)
        {
            alSourceQueueBuffers(m_alSource, 3, m_bufferIds);
            AudioCounters::streamThreads++;
            // The thread first refills, then waits for `m_sleepMutex`, so it cannot reach its loop
            // checks until this block releases the lock.
            m_rotateBufferThread = std::thread(&AudioPlayer::rotateBufferThread, this);
        }
        else
        {
            alSourcei(m_alSource, AL_BUFFER, static_cast<ALint>(cache->getBufferId()));
        }
        // Clears errors so the check after the block covers the queue or bind and the play call.
        alGetError();
        alSourcePlay(m_alSource);
    }

    ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
        logError("AudioPlayer::play2d:alSourcePlay error code:%x", error);
        m_removeByAudioEngine = true;
        return false;
    }
    // Set only once the source is playing; `destroy` reads it to decide whether a whole-file
    // player is marked removed.
    m_ready = true;
    return true;
}

void AudioPlayer::destroy()
{
    {
        // Under the stream lock: a refill must not queue a buffer back onto
        // the source after it was emptied.
        std::lock_guard<std::mutex> streamLock(m_streamMutex);
        std::lock_guard<std::mutex> lock(m_sleepMutex);
        m_beingDestroyed = true;
        alSourceStop(m_alSource);
        alSourcei(m_alSource, AL_BUFFER, 0);
    }
    // A stream's thread is woken so it exits for the destructor to join; a whole-file player that
    // had started is marked for the engine to delete.
    if (m_streamingSource)
        m_sleepCondition.notify_one();
    else if (m_ready)
        m_removeByAudioEngine = true;
    m_ready = false;
}

void AudioPlayer::refillStream()
{
    std::lock_guard<std::mutex> lock(m_streamMutex);
    // Nothing to do after the end, without a decoder, or before `play2d` set the cache.
    if (m_streamEnded || !m_streamDecoder.isOpen() || !m_audioCache)
        return;
    ALint state = 0;
    alGetSourcei(m_alSource, AL_SOURCE_STATE, &state);
    // A paused or stopped source is not refilled; processed buffers wait until it plays again.
    if (state != AL_PLAYING)
        return;
    ALint processed = 0;
    alGetSourcei(m_alSource, AL_BUFFERS_PROCESSED, &processed);

    const AudioCache& cache = *m_audioCache;
    const int64_t chunkFrames = cache.getQueueBufferFrames();
    while (processed-- > 0)
    {
        // Time advances 0.1 s per refilled buffer. With a 2.0 s duration, 1.95 becomes 2.05, which
        // wraps to 0 when looping or clamps to 2.0.
        float time = m_currentTime.load() + 0.1f;
        if (time > cache.getDuration())
            time = m_loop ? 0.0f : cache.getDuration();
        m_currentTime = time;

        int64_t read = m_streamDecoder.readFrames(m_streamChunk.data(), chunkFrames);
        // At the end of the file a looping stream seeks to frame 0 and reads again; a failed seek
        // leaves `read` at 0.
        if (read == 0 && m_loop && m_streamDecoder.seek(0))
            read = m_streamDecoder.readFrames(m_streamChunk.data(), chunkFrames);
        if (read == 0)
        {
            // The queued buffers play out; the source then stops by itself.
            m_streamEnded = true;
            return;
        }
        ALuint buffer = 0;
        // The oldest processed buffer is taken off, refilled with `read` frames (short at the
        // file's end) and queued at the back.
        alSourceUnqueueBuffers(m_alSource, 1, &buffer);
        alBufferData(buffer, cache.getFormat(), m_streamChunk.data(),
                     static_cast<ALsizei>(read * cache.getBytesPerFrame()), cache.getSampleRate());
        alSourceQueueBuffers(m_alSource, 1, &buffer);
    }
}

void AudioPlayer::rotateBufferThread()
{
    for (;;)
    {
        refillStream();
        std::unique_lock<std::mutex> lock(m_sleepMutex);
        if (m_beingDestroyed)
            break;
        // After the end no refill is needed; the thread stays joinable, so the destructor still
        // joins it.
        if (m_streamEnded)
            break;
        // Sleeps up to 75 ms between refills; only `destroy` or the destructor wakes it early.
        m_sleepCondition.wait_for(lock, std::chrono::milliseconds(75), [this] { return m_beingDestroyed; });
        if (m_beingDestroyed)
            break;
    }
}

} // namespace engine::experimental
