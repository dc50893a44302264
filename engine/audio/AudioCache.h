#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine
{
class Scheduler;
}

namespace engine::experimental
{

/// The decoded sound of one file, shared by every player of that file.
///
/// `readDataTask` runs once on a pool thread. A file of at most 1 MiB of
/// 16-bit PCM is decoded whole and copied into one OpenAL buffer; a larger
/// one keeps only its first three 0.1 s chunks, and each player streams the
/// rest itself. Play callbacks run on the decoding thread (or at once when
/// the data is already there); load callbacks reach the engine thread
/// through the scheduler.
///
/// A file that cannot be opened, has no frames, a zero rate or one above
/// kMaxSampleRate, or other than one or two channels fails the load: logged
/// once, never ready.
class AudioCache
{
public:
    static constexpr int64_t kWholeFileLimit = 1048576; // bytes of PCM
    static constexpr int kQueueBufferCount = 3;
    /// Files of a higher rate fail to load: the rate sizes the stream chunks.
    static constexpr int kMaxSampleRate = 384000;
    /// 0.1 s at the highest rate; a chunk holds at most this many frames of at most 4 bytes.
    static constexpr uint32_t kMaxQueueBufferFrames = kMaxSampleRate / 10;
    static constexpr uint32_t kMaxQueueBufferBytes = kMaxQueueBufferFrames * 4;

    /// `scheduler` (borrowed; outlives the cache) carries load callbacks to
    /// the engine thread.
    AudioCache(const std::string& fullPath, Scheduler* scheduler);
    ~AudioCache();
    AudioCache(const AudioCache&) = delete;
    AudioCache& operator=(const AudioCache&) = delete;

    void readDataTask();

    /// Runs `callback` at once when decoding has ended (ready or failed),
    /// stores it while it is being decoded.
    void addPlayCallback(const std::function<void()>& callback);
    /// Runs `callback` at once with the outcome when it is known, else on
    /// the engine thread once decoding ends.
    void addLoadCallback(const std::function<void(bool)>& callback);

    /// Asks a running decode to stop early (teardown).
    void cancel() { m_exitReadDataTask = true; }

    bool isReady() const { return m_ready.load(std::memory_order_acquire); }
    bool isLoadFailed() const { return m_loadFailed.load(std::memory_order_acquire); }
    bool isStreaming() const { return m_queBufferFrames > 0; }

    // Valid once ready.
    const std::string& getFullPath() const { return m_fileFullPath; }
    int64_t getDataSize() const { return m_dataSize; }
    int getFormat() const { return m_format; }
    int getSampleRate() const { return m_sampleRate; }
    int getChannels() const { return m_channels; }
    float getDuration() const { return m_duration; }
    int getBytesPerFrame() const { return m_bytesPerFrame; }
    unsigned getBufferId() const { return m_alBufferId; }
    uint32_t getQueueBufferFrames() const { return m_queBufferFrames; }
    uint32_t getQueueBufferBytes() const { return m_queBufferBytes; }
    const std::vector<int16_t>& getQueueBuffer(int index) const { return m_queBuffers[index]; }
    int getQueueBufferSize(int index) const { return m_queBufferSizes[index]; }

private:
    bool decodeWholeFile(class AudioDecoder& decoder);
    void decodeFirstChunks(AudioDecoder& decoder);
    void invokingPlayCallbacks();
    void invokingLoadCallbacks();

    int64_t m_dataSize = 0;
    int m_format = 0;
    int m_sampleRate = 0;
    int m_channels = 0;
    float m_duration = -1.0f;
    int m_bytesPerFrame = 0;
    unsigned m_alBufferId = 0;
    std::vector<int16_t> m_queBuffers[kQueueBufferCount];
    int m_queBufferSizes[kQueueBufferCount] = {0, 0, 0};
    uint32_t m_queBufferFrames = 0;
    uint32_t m_queBufferBytes = 0;

    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_loadFailed{false};
    std::mutex m_callbackMutex;
    std::vector<std::function<void()>> m_playCallbacks;
    std::vector<std::function<void(bool)>> m_loadCallbacks;
    std::mutex m_readDataTaskMutex;
    std::atomic<bool> m_exitReadDataTask{false};
    std::string m_fileFullPath;
    Scheduler* m_scheduler = nullptr;
};

} // namespace engine::experimental
