#pragma once

#include "engine/audio/AudioProfile.h"
#include "engine/core/StaticRefPtr.h"

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>

namespace engine
{
class Scheduler;
}

namespace engine::experimental
{

class AudioEngineImpl;

/// The sound front end: plays ".caf" effects, voices and music and hands out
/// an audio id per playback. Ids count up from 0 and are never reused while
/// the process runs; -1 (`INVALID_AUDIO_ID`) means nothing plays. Every
/// operation taking an id ignores ids that are not live.
///
/// Nothing exists until the first `play2d` or `preload`: then the back end
/// opens the device (or takes the one `prepare` opened ahead on a worker
/// thread) and a pool of four threads decodes files. `end` tears it
/// all down (threads joined, device closed); the next call starts afresh.
/// The first start registers `end` (and the scheduler's removal) with the
/// Director's teardown at the audio stage.
///
/// Engine thread only. Decoding results and finish callbacks reach the
/// engine thread through the scheduler given to `setScheduler`.
class AudioEngine
{
public:
    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;

    enum class AudioState
    {
        ERROR = -1, // not a live id
        INITIALIZING = 0,
        PLAYING = 1,
        PAUSED = 2,
    };

    /// Where the mix goes: the default device (the null driver in headless
    /// runs), or a loopback device that mixes only when `renderLoopback`
    /// asks, 44.1 kHz stereo 16-bit, for tests and scripted plays.
    enum class Output
    {
        Device,
        Loopback,
    };

    using FinishCallback = std::function<void(int, const std::string&)>;

    /// The scheduler that runs the back end's update and carries results to
    /// the engine thread (the Director's). Read when the back end starts.
    static void setScheduler(Scheduler* scheduler);
    /// Takes effect when the back end next starts (after `end`).
    static void setOutput(Output output);
    static Output getOutput();

    /// Starts the back end and the decoding pool when they are missing;
    /// false when no device opens (logged once).
    static bool lazyInit();
    /// Opens the device on a worker thread while the caller goes on, so that
    /// the first `lazyInit` only takes it (opening takes tens of milliseconds).
    /// Call after `setScheduler` and `setOutput`; nothing happens while the
    /// back end runs or is being opened. Registers `end` with the teardown
    /// like the first start; `end` waits for the opening and closes it.
    static void prepare();
    /// Stops every sound, joins the decoding and stream threads, closes the
    /// device and forgets every id.
    static void end();

    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f,
                      const AudioProfile* profile = nullptr);
    /// Clamped to [0, 1]; reaches the back end only when it changes.
    static void setVolume(int audioID, float volume);
    /// 0 (and a log line) for an id that is not live.
    static float getVolume(int audioID);
    /// Only a PLAYING id pauses and only a PAUSED one resumes.
    static void pause(int audioID);
    static void resume(int audioID);
    static void stop(int audioID);
    static void stopAll();
    /// Seconds played; 0 for an id that is not live or not started yet.
    static float getCurrentTime(int audioID);
    /// Called on the engine thread when the id ends by itself (never for a
    /// stopped id or a file that failed to decode).
    static void setFinishCallback(int audioID, const FinishCallback& callback);
    /// Decodes the file ahead of its first play; `callback` (may be empty)
    /// gets the outcome on the engine thread, at once for a missing file.
    static void preload(const std::string& filePath, const std::function<void(bool)>& callback = nullptr);
    static void addTask(const std::function<void()>& task);
    /// Forgets the id without touching the back end.
    static void remove(int audioID);

    static AudioState getState(int audioID);
    static size_t getPlayingAudioCount() { return s_audioIDInfoMap.size(); }
    /// Music players alive in the back end (files long enough to stream);
    /// 0 before the first use.
    static size_t getMusicStreamCount();

    /// Loopback output only: mixes `frames` stereo frames into `out`
    /// (2 x frames samples), advancing every sound by that much. False (and
    /// nothing written) without a loopback back end.
    static bool renderLoopback(int16_t* out, int frames);
    /// Waits until no decoding task is queued or running; false when
    /// `timeoutSeconds` pass first.
    static bool waitUntilIdle(double timeoutSeconds);
    /// The back end, or null before the first use (tests look inside).
    static AudioEngineImpl* getImpl() { return s_impl.get(); }

private:
    friend class AudioEngineImpl;
    class AudioEngineThreadPool;

    struct ProfileHelper
    {
        AudioProfile profile;
        std::list<int> audioIDs;
        double lastPlayTime = 0.0;
    };

    struct AudioInfo
    {
        std::string filePath;
        ProfileHelper* profileHelper = nullptr;
        float volume = 1.0f;
        bool loop = false;
        float duration = TIME_UNKNOWN;
        AudioState state = AudioState::INITIALIZING;
    };

    /// The back end started the id's sound.
    static void onPlayerStarted(int audioID);
    /// Has the Director's teardown end the sound.
    static void registerTeardown();

    static std::unordered_map<int, AudioInfo> s_audioIDInfoMap;
    static std::unordered_map<std::string, std::list<int>> s_audioPathIDMap;
    static std::unordered_map<std::string, ProfileHelper> s_audioPathProfileHelperMap;
    static ProfileHelper* s_defaultProfileHelper;
    static uint32_t s_maxInstances;
    static StaticRefPtr<AudioEngineImpl> s_impl;
    static AudioEngineThreadPool* s_threadPool;
    static Scheduler* s_scheduler;
    static Output s_output;
};

} // namespace engine::experimental
