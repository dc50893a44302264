/*
 * OpenAL back end behind AudioEngine: it owns the device, its context, a fixed block of
 * kMaxSources sources, one decoded cache per path and one player per audio id. `play2d` reserves a
 * free source, makes a player, starts decoding the path on the engine's pool and leaves a play
 * callback that starts the player once the cache is decoded. `update` runs on the scheduler every
 * 0.05 s, collects finished and failed players, runs finish callbacks, and unschedules itself when
 * no player is left. m_threadMutex guards the player map against `_play2d`, which decoding threads
 * may run. `shutdown` stops the update and cancels decodes; the destructor frees players, sources,
 * caches, context and device.
 */
#include "engine/audio/AudioEngineImpl.h"

#include "engine/audio/AudioBackendLog.h"
#include "engine/audio/AudioCache.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <new>
#include <vector>

namespace engine::experimental
{

namespace
{
// Ids stay unique for the whole run, across teardowns, so an id a caller
// kept from before never names a later sound.
int s_currentAudioID = 0;

constexpr int kLoopbackRate = 44100;
// 44100 / 20 = 2205 frames, so a loopback render proceeds in slices of at most 50 ms.
constexpr int kRenderSliceFrames = kLoopbackRate / 20;

ALCdevice* device(void* handle)
{
    return static_cast<ALCdevice*>(handle);
}
} // namespace

// Nothing is opened here; `init` does that, and refuses a null scheduler.
AudioEngineImpl::AudioEngineImpl(Scheduler* scheduler, bool loopback) : m_scheduler(scheduler), m_loopback(loopback) {}

AudioEngineImpl::~AudioEngineImpl()
{
    // The update is unscheduled and pending decodes are cancelled before any player, source or
    // cache is freed.
    shutdown();
    // Our sources and buffers are freed in our own context. A callback that ended the engine and played again
    // has made a new back end's context current before this one goes, and the new one's decoding threads may
    // be starting sounds in it right now: switch for this thread only where the library allows it.
    ALCcontext* const previous = alcGetCurrentContext();
    auto* const context = static_cast<ALCcontext*>(m_context);
    const auto setThreadContext =
        reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    // alcSetThreadContext switches only this thread, leaving a newer back end's process-wide
    // context alone; without it the whole process is switched to this context.
    const bool threadLocal = context && setThreadContext && setThreadContext(context);
    if (context && !threadLocal && previous != context)
        alcMakeContextCurrent(context);
    // Players go before the sources they play on are deleted.
    for (auto& entry : m_audioPlayers)
        delete entry.second;
    m_audioPlayers.clear();
    // False when `init` failed before or at alGenSources, so no names are deleted that were never
    // made.
    if (m_sourcesMade)
        alDeleteSources(kMaxSources, m_alSources);
    m_audioCaches.clear();
    if (context)
    {
        if (threadLocal)
        {
            setThreadContext(nullptr);
            // Still ours when no new back end took over.
            if (alcGetCurrentContext() == context)
                alcMakeContextCurrent(nullptr);
        }
        else
        {
            // The previous context is put back only when it belongs to another back end, so the
            // context about to be destroyed is never left current.
            alcMakeContextCurrent(previous != context ? previous : nullptr);
        }
        alcDestroyContext(context);
    }
    // The device closes last, after its context is destroyed.
    if (m_device)
        alcCloseDevice(device(m_device));
}

bool AudioEngineImpl::init()
{
    if (!m_scheduler)
    {
        logOnce("audio.noscheduler", LogLevel::Error, "AudioEngine: no scheduler set; sounds are off");
        return false;
    }
    // Left empty for a real device, so the context gets the default attributes; the loopback list
    // fixes stereo 16-bit at 44.1 kHz and ends with the 0 the list needs.
    std::vector<ALCint> attributes;
    if (m_loopback)
    {
        auto openLoopback =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        // Kept for `renderSamples`; loopback is refused unless the extension and both entry points
        // exist.
        m_renderSamples = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || !openLoopback || !m_renderSamples)
        {
            logOnce("audio.noloopback", LogLevel::Warning, "AudioEngine: no loopback device; sounds are off");
            return false;
        }
        m_device = openLoopback(nullptr);
        attributes = {ALC_FORMAT_CHANNELS_SOFT,
                      ALC_STEREO_SOFT,
                      ALC_FORMAT_TYPE_SOFT,
                      ALC_SHORT_SOFT,
                      ALC_FREQUENCY,
                      kLoopbackRate,
                      0};
    }
    else
    {
        m_device = alcOpenDevice(nullptr);
    }
    if (!m_device)
    {
        logOnce("audio.nodevice", LogLevel::Warning, "AudioEngine: no audio device; sounds are off");
        return false;
    }
    // Failures from here on return false with the device (and any context) still set; the
    // destructor closes them.
    m_context = alcCreateContext(device(m_device), attributes.empty() ? nullptr : attributes.data());
    if (!m_context || !alcMakeContextCurrent(static_cast<ALCcontext*>(m_context)))
    {
        logOnce("audio.nocontext", LogLevel::Warning, "AudioEngine: cannot make an audio context; sounds are off");
        return false;
    }

    // Clears any error left pending, so the check below sees only alGenSources.
    alGetError();
    alGenSources(kMaxSources, m_alSources);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
        logError("AudioEngineImpl::init:generating sources fail! error = %x", error);
        return false;
    }
    m_sourcesMade = true;
    // Every source name starts free; play2d and deletePlayer flip it.
    for (unsigned source : m_alSources)
        m_alSourceUsed[source] = false;
    return true;
}

// Caches are keyed by the path as the caller gave it; the first request makes the cache and queues
// its decode on the engine's pool. Returns the cache, or null when a load callback shut the back
// end down.
AudioCache* AudioEngineImpl::preload(const std::string& filePath, const std::function<void(bool)>& callback)
{
    auto it = m_audioCaches.find(filePath);
    if (it == m_audioCaches.end())
    {
        auto cache =
            std::make_unique<AudioCache>(FileUtils::getInstance()->fullPathForFilename(filePath), m_scheduler.get());
        AudioCache* raw = cache.get();
        it = m_audioCaches.emplace(filePath, std::move(cache)).first;
        AudioEngine::addTask([raw] { raw->readDataTask(); });
    }
    AudioCache* cache = it->second.get();
    if (callback)
    {
        // Runs at once when the file is already decoded, and may end the engine.
        RefPtr<AudioEngineImpl> keepAlive(this);
        cache->addLoadCallback(callback);
        if (m_shutDown)
            return nullptr;
    }
    return cache;
}

int AudioEngineImpl::play2d(const std::string& filePath, bool loop, float volume)
{
    // Null when `init` failed.
    if (!m_device)
        return AudioEngine::INVALID_AUDIO_ID;

    // Linear scan for the first unused source; when all kMaxSources are taken the sound is refused
    // before a player exists.
    const unsigned* freeSource = std::find_if(std::begin(m_alSources), std::end(m_alSources),
                                              [this](unsigned source) { return !m_alSourceUsed[source]; });
    if (freeSource == std::end(m_alSources))
    {
        logWarning("AudioEngine: no free source to play %s", filePath.c_str());
        return AudioEngine::INVALID_AUDIO_ID;
    }
    const unsigned source = *freeSource;

    auto* player = new (std::nothrow) AudioPlayer(source, filePath, loop, volume);
    if (!player)
        return AudioEngine::INVALID_AUDIO_ID;

    // Without a callback preload never returns null, so the cache is always set here.
    AudioCache* cache = preload(filePath, nullptr);
    // Taken only after the player exists, so a failed allocation uses no id.
    const int audioID = s_currentAudioID++;
    {
        // Under the lock because `_play2d` may look the id up from a decoding thread.
        std::lock_guard<std::mutex> lock(m_threadMutex);
        m_audioPlayers[audioID] = player;
    }
    // Marked at once, so a play2d before the decode ends picks another source.
    m_alSourceUsed[source] = true;
    cache->addPlayCallback([this, cache, audioID] { _play2d(cache, audioID); });

    // Also when a scheduler reset dropped the update behind the flag's back.
    const auto updateSelector = static_cast<SEL_SCHEDULE>(&AudioEngineImpl::update);
    if (m_lazyInitLoop || !m_scheduler->isScheduled(updateSelector, this))
    {
        m_lazyInitLoop = false;
        // Polls every 0.05 s while players exist.
        m_scheduler->schedule(updateSelector, this, 0.05f, false);
    }
    return audioID;
}

// Runs once the cache's decode is over. A player stopped meanwhile is gone from the map and
// nothing happens; a failed decode marks the player so `update` drops it without a finish
// callback; a start is passed to the engine thread, which moves the id from INITIALIZING to
// PLAYING.
void AudioEngineImpl::_play2d(AudioCache* cache, int audioID)
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    auto it = m_audioPlayers.find(audioID);
    if (it == m_audioPlayers.end())
        return;
    if (!cache->isReady())
    {
        it->second->markRemovedByEngine();
        return;
    }
    if (it->second->play2d(cache))
        m_scheduler->performFunctionInEngineThread([audioID] { AudioEngine::onPlayerStarted(audioID); });
}

// Takes no lock itself; setVolume and getStreamingPlayerCount take it around the lookup.
AudioPlayer* AudioEngineImpl::findPlayer(int audioID) const
{
    auto it = m_audioPlayers.find(audioID);
    return it == m_audioPlayers.end() ? nullptr : it->second;
}

const AudioPlayer* AudioEngineImpl::getPlayer(int audioID) const
{
    return findPlayer(audioID);
}

const AudioCache* AudioEngineImpl::getCache(const std::string& filePath) const
{
    auto it = m_audioCaches.find(filePath);
    return it == m_audioCaches.end() ? nullptr : it->second.get();
}

size_t AudioEngineImpl::getStreamingPlayerCount() const
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    // Players marked removed but not yet collected by update are left out.
    return static_cast<size_t>(std::count_if(
        m_audioPlayers.begin(), m_audioPlayers.end(),
        [](const auto& entry) { return entry.second->isStreaming() && !entry.second->isRemovedByEngine(); }));
}

int AudioEngineImpl::getUsedSourceCount() const
{
    // Counts sources reserved by play2d, including those whose decode has not ended.
    return static_cast<int>(
        std::count_if(m_alSourceUsed.begin(), m_alSourceUsed.end(), [](const auto& entry) { return entry.second; }));
}

void AudioEngineImpl::setVolume(int audioID, float volume)
{
    // Under the lock: a decode finishing now either reads the new volume or
    // has already made the player ready.
    std::lock_guard<std::mutex> lock(m_threadMutex);
    AudioPlayer* player = findPlayer(audioID);
    if (!player)
        return;
    player->setVolume(volume);
    // A player that is not ready only keeps the value; the source gain is set only once it is.
    if (player->isReady())
    {
        alSourcef(player->getSource(), AL_GAIN, volume);
        ALenum error = alGetError();
        if (error != AL_NO_ERROR)
            logError("AudioEngineImpl::setVolume: audio id = %d, error = %x", audioID, error);
    }
}

// False for an unknown id or an OpenAL error; AudioEngine ignores the result.
bool AudioEngineImpl::pause(int audioID)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player)
        return false;
    alSourcePause(player->getSource());
    ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
        logError("AudioEngineImpl::pause: audio id = %d, error = %x", audioID, error);
        return false;
    }
    return true;
}

bool AudioEngineImpl::resume(int audioID)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player)
        return false;
    alSourcePlay(player->getSource());
    ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
        logError("AudioEngineImpl::resume: audio id = %d, error = %x", audioID, error);
        return false;
    }
    return true;
}

void AudioEngineImpl::deletePlayer(int audioID)
{
    AudioPlayer* player = nullptr;
    {
        // Once out of the map no decode can start it any more.
        std::lock_guard<std::mutex> lock(m_threadMutex);
        auto it = m_audioPlayers.find(audioID);
        if (it == m_audioPlayers.end())
            return;
        player = it->second;
        m_audioPlayers.erase(it);
    }
    // Destroyed and deleted outside the lock, so joining a stream thread never holds up `_play2d`
    // callers.
    player->destroy();
    const unsigned source = player->getSource();
    delete player; // joins a stream thread, frees the stream buffers
    // The source is freed only after the player is deleted, so play2d cannot reuse it while the
    // old player still holds it.
    m_alSourceUsed[source] = false;
}

void AudioEngineImpl::stop(int audioID)
{
    deletePlayer(audioID);
}

void AudioEngineImpl::stopAll()
{
    // Ids are copied first because deletePlayer erases from the map being walked.
    std::vector<int> ids;
    ids.reserve(m_audioPlayers.size());
    for (const auto& entry : m_audioPlayers)
        ids.push_back(entry.first);
    for (int id : ids)
        deletePlayer(id);
}

float AudioEngineImpl::getCurrentTime(int audioID)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player || !player->isReady())
        return 0.0f;
    // A streaming player reports its own time; a static source reports AL_SEC_OFFSET.
    if (player->isStreaming())
        return player->getCurrentTime();
    ALfloat offset = 0.0f;
    alGetSourcef(player->getSource(), AL_SEC_OFFSET, &offset);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        logError("AudioEngineImpl::getCurrentTime, audio id:%d,error code:%x", audioID, error);
    return offset;
}

void AudioEngineImpl::setFinishCallback(int audioID, const AudioEngine::FinishCallback& callback)
{
    if (AudioPlayer* player = findPlayer(audioID))
        player->setFinishCallback(callback);
}

void AudioEngineImpl::update(float /*dt*/)
{
    // A finish callback may end the engine, which lets go of this back end.
    RefPtr<AudioEngineImpl> keepAlive(this);
    AudioBackendLog::drain();
    // Collect first: a finish callback may play or stop sounds, which
    // changes the map.
    std::vector<int> removed;
    std::vector<int> finished;
    // Only ready players are asked for their state; a source that stopped counts as finished.
    for (const auto& [audioID, player] : m_audioPlayers)
    {
        if (player->isRemovedByEngine())
        {
            removed.push_back(audioID);
            continue;
        }
        if (!player->isReady())
            continue;
        ALint state = 0;
        alGetSourcei(player->getSource(), AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED)
            finished.push_back(audioID);
    }

    for (int audioID : removed)
    {
        // A failed decode: the front end forgets the id and the back end frees its player, with no
        // finish callback.
        AudioEngine::remove(audioID);
        deletePlayer(audioID);
    }
    for (int audioID : finished)
    {
        AudioPlayer* player = findPlayer(audioID);
        if (!player)
            continue; // stopped by an earlier callback
        // The callback and path are taken out first because deletePlayer deletes the player; the
        // source is free again before the callback runs, so it can start a new sound.
        AudioEngine::FinishCallback callback = player->takeFinishCallback();
        const std::string filePath = player->getFilePath();
        deletePlayer(audioID);
        if (callback)
            callback(audioID, filePath);
        // The front end forgets the id only after the callback; if the callback stopped it
        // already, this finds nothing.
        AudioEngine::remove(audioID);
    }

    // With no players left the update stops, and the flag tells the next play2d to schedule it
    // again.
    if (m_audioPlayers.empty() && !m_lazyInitLoop)
    {
        m_lazyInitLoop = true;
        m_scheduler->unschedule(static_cast<SEL_SCHEDULE>(&AudioEngineImpl::update), this);
    }
}

void AudioEngineImpl::shutdown()
{
    if (!m_lazyInitLoop && m_scheduler)
        m_scheduler->unschedule(static_cast<SEL_SCHEDULE>(&AudioEngineImpl::update), this);
    m_lazyInitLoop = true;
    // Seen by preload after a load callback, which then returns null.
    m_shutDown = true;
    for (auto& entry : m_audioCaches)
        entry.second->cancel();
}

bool AudioEngineImpl::renderSamples(int16_t* out, int frames)
{
    // Only a loopback back end that opened and found alcRenderSamplesSOFT renders.
    if (!m_loopback || !m_device || !m_renderSamples)
        return false;
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(m_renderSamples);
    while (frames > 0)
    {
        // Streams refill before every slice, as the device's own thread
        // would have them: a stepped run never hears a starved stream.
        {
            std::lock_guard<std::mutex> lock(m_threadMutex);
            for (const auto& entry : m_audioPlayers)
            {
                if (entry.second->isStreaming())
                    entry.second->refillStream();
            }
        }
        // For 5000 frames the slices are 2205, 2205 and 590.
        const int slice = std::min(frames, kRenderSliceFrames);
        render(device(m_device), out, slice);
        // Two interleaved samples per stereo frame.
        out += slice * 2;
        frames -= slice;
    }
    return true;
}

} // namespace engine::experimental
