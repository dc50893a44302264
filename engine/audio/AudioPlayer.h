#pragma once

#include "engine/audio/AudioDecoder.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::experimental
{

class AudioCache;

/// Plays one audio id on one OpenAL source: a whole-file cache through its
/// shared buffer, or a streamed one through three rotating buffers that a
/// thread of its own refills from the file.
///
/// Made and deleted on the engine thread; `play2d` runs on whichever thread
/// finishes the decode. `destroy` stops the source; the destructor wakes and
/// joins the stream thread and frees the stream buffers, so a player that
/// is gone holds no source, thread or buffer.
class AudioPlayer
{
public:
    using FinishCallback = std::function<void(int, const std::string&)>;

    /// `filePath` is the path as the caller gave it, handed back to the
    /// finish callback.
    AudioPlayer(unsigned source, const std::string& filePath, bool loop, float volume);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    /// Starts the cache's sound on the source; false (and marked removed)
    /// when the data failed, the player is being destroyed or OpenAL refused.
    bool play2d(AudioCache* cache);
    void destroy();

    /// Refills the stream's processed buffers once; the stream thread calls
    /// it in a loop, and the loopback render before each slice it mixes so a
    /// stepped run never starves a stream.
    void refillStream();

    unsigned getSource() const { return m_alSource; }
    const std::string& getFilePath() const { return m_filePath; }
    bool isReady() const { return m_ready.load(); }
    bool isRemovedByEngine() const { return m_removeByAudioEngine.load(); }
    void markRemovedByEngine() { m_removeByAudioEngine = true; }
    bool isStreaming() const { return m_streamingSource.load(); }
    float getVolume() const { return m_volume.load(); }
    void setVolume(float volume) { m_volume = volume; }
    /// Seconds played; kept by the stream thread, so only streams have one.
    float getCurrentTime() const { return m_currentTime.load(); }

    void setFinishCallback(const FinishCallback& callback) { m_finishCallback = callback; }
    FinishCallback takeFinishCallback() { return std::move(m_finishCallback); }

private:
    void rotateBufferThread();

    AudioCache* m_audioCache = nullptr; // not owned; outlives the player
    std::atomic<float> m_volume;
    bool m_loop;
    FinishCallback m_finishCallback;
    bool m_beingDestroyed = false; // guarded by m_sleepMutex
    std::atomic<bool> m_removeByAudioEngine{false};
    std::atomic<bool> m_ready{false};
    unsigned m_alSource;
    std::atomic<float> m_currentTime{0.0f};
    std::atomic<bool> m_streamingSource{false};
    unsigned m_bufferIds[3] = {0, 0, 0};
    std::thread m_rotateBufferThread;
    std::condition_variable m_sleepCondition;
    std::mutex m_sleepMutex;
    std::string m_filePath;

    // The stream's reader and its chunk, used by the thread and the loopback
    // render in turn.
    std::mutex m_streamMutex;
    AudioDecoder m_streamDecoder;
    std::vector<int16_t> m_streamChunk;
    std::atomic<bool> m_streamEnded{false}; // written under m_streamMutex
};

} // namespace engine::experimental
