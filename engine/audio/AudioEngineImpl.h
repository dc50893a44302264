#pragma once

#include "engine/audio/AudioEngine.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace engine::experimental
{

class AudioCache;
class AudioPlayer;

/// The back end: the OpenAL device and context, 24 sources, one decoded
/// cache per file and one player per live id.
///
/// A source belongs to exactly one player from `play2d` until that player
/// is deleted (stopped, finished or failed); only then does it go back to
/// the free list. Players are made and deleted on the engine thread; a pool
/// thread starts a player when its file is decoded, looking it up under
/// `m_threadMutex`. A 0.05 s scheduler update finds finished and failed
/// players, deletes them, and then runs the finish callbacks. Any callback may
/// end the engine: the call that runs it holds a reference on the back end.
class AudioEngineImpl : public Ref
{
public:
    static constexpr int kMaxSources = 24;

    /// `scheduler` is retained; `loopback` picks the loopback device.
    AudioEngineImpl(Scheduler* scheduler, bool loopback);
    ~AudioEngineImpl() override;

    /// Opens the device, makes the context current and makes the sources.
    bool init();

    /// The file's cache, made (and its decode queued) on first request. `callback` runs at once when the outcome
    /// is known; when it ends the engine the result is null.
    AudioCache* preload(const std::string& filePath, const std::function<void(bool)>& callback);
    /// The new id, or -1 without a device, a free source or memory.
    int play2d(const std::string& filePath, bool loop, float volume);
    void setVolume(int audioID, float volume);
    bool pause(int audioID);
    bool resume(int audioID);
    void stop(int audioID);
    void stopAll();
    float getCurrentTime(int audioID);
    void setFinishCallback(int audioID, const AudioEngine::FinishCallback& callback);

    void update(float dt);
    /// Stops the scheduled update and asks running decodes to end (teardown).
    void shutdown();

    bool isLoopback() const { return m_loopback; }
    Scheduler* getScheduler() const { return m_scheduler.get(); }
    /// Mixes `frames` stereo frames; see `AudioEngine::renderLoopback`.
    bool renderSamples(int16_t* out, int frames);

    // Inspection for tests and the play harness.
    int getUsedSourceCount() const;
    size_t getPlayerCount() const { return m_audioPlayers.size(); }
    /// Live players streaming their file (music): started, not yet deleted.
    size_t getStreamingPlayerCount() const;
    size_t getCacheCount() const { return m_audioCaches.size(); }
    /// The player of a live id, or null.
    const AudioPlayer* getPlayer(int audioID) const;
    /// The cache of a path already requested, or null.
    const AudioCache* getCache(const std::string& filePath) const;

private:
    void _play2d(AudioCache* cache, int audioID);
    /// Takes the player out of the map, deletes it, then frees its source.
    void deletePlayer(int audioID);
    AudioPlayer* findPlayer(int audioID) const;

    unsigned m_alSources[kMaxSources] = {};
    bool m_sourcesMade = false;
    std::unordered_map<unsigned, bool> m_alSourceUsed;
    std::unordered_map<std::string, std::unique_ptr<AudioCache>> m_audioCaches;
    std::unordered_map<int, AudioPlayer*> m_audioPlayers;
    mutable std::mutex m_threadMutex;
    bool m_lazyInitLoop = true; // the update is not scheduled
    bool m_shutDown = false;
    RefPtr<Scheduler> m_scheduler;
    bool m_loopback;
    void* m_device = nullptr;        // ALCdevice*
    void* m_context = nullptr;       // ALCcontext*
    void* m_renderSamples = nullptr; // the loopback render entry point
};

} // namespace engine::experimental
