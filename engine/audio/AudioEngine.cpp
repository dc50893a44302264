#include "engine/audio/AudioEngine.h"

#include "engine/audio/AudioBackendLog.h"
#include "engine/audio/AudioEngineImpl.h"
#include "engine/audio/AudioEngineThreadPool.h"
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/TeardownRegistry.h"

#include <unistd.h> // Required for: getpid()

#include <algorithm>
#include <cstdlib>
#include <future>
#include <new>
#include <thread>
#include <utility>

namespace engine::experimental
{

std::unordered_map<int, AudioEngine::AudioInfo> AudioEngine::s_audioIDInfoMap;
std::unordered_map<std::string, std::list<int>> AudioEngine::s_audioPathIDMap;
std::unordered_map<std::string, AudioEngine::ProfileHelper> AudioEngine::s_audioPathProfileHelperMap;
AudioEngine::ProfileHelper* AudioEngine::s_defaultProfileHelper = nullptr;
uint32_t AudioEngine::s_maxInstances = 24;
StaticRefPtr<AudioEngineImpl> AudioEngine::s_impl;
AudioEngine::AudioEngineThreadPool* AudioEngine::s_threadPool = nullptr;
Scheduler* AudioEngine::s_scheduler = nullptr;
AudioEngine::Output AudioEngine::s_output = AudioEngine::Output::Device;

namespace
{
double now()
{
    timeval tv{};
    if (!Clock::frameNow(&tv))
        return 0.0;
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1000000.0;
}

// Without a sound device every probe scans the system's back ends; probe
// again only after a pause that grows, so a device plugged in later is
// still found.
constexpr double kFirstDeviceRetry = 5.0;
constexpr double kLastDeviceRetry = 300.0;
double s_nextDeviceProbe = 0.0;
double s_deviceRetry = 0.0; // 0: the last probe (if any) found the device

float clampVolume(float volume)
{
    return std::clamp(volume, 0.0f, 1.0f);
}

// The thread that started the decoders (the engine thread), and its process: a forked child has none of
// the workers.
std::thread::id s_engineThread;
pid_t s_engineProcess = 0;

// OpenAL Soft tears its own state down after the exit handlers, so decoders and streams that are still
// running then would call into freed locks: a process that exits without ending the sound ends it here.
// Only from the engine thread, which owns the sound; anywhere else the process is already past saving.
void endAtExit()
{
    if (std::this_thread::get_id() == s_engineThread && getpid() == s_engineProcess)
        AudioEngine::end();
}

// A back end `prepare` made, and its opening on a worker thread; both empty when there is none.
StaticRefPtr<AudioEngineImpl> s_prepared;
std::future<bool> s_preparing;

/// The prepared back end once it is open, else null. `opened` tells whether its device opened.
RefPtr<AudioEngineImpl> takePrepared(bool& opened)
{
    opened = false;
    if (!s_preparing.valid())
        return nullptr;
    opened = s_preparing.get();
    return s_prepared.take();
}
} // namespace

void AudioEngine::setScheduler(Scheduler* scheduler)
{
    // Before the first sound, and while the engine is still alone on its thread.
    if (scheduler)
        AudioBackendLog::install();
    s_scheduler = scheduler;
}

void AudioEngine::setOutput(Output output)
{
    s_output = output;
}

AudioEngine::Output AudioEngine::getOutput()
{
    return s_output;
}

void AudioEngine::prepare()
{
    if (s_impl || s_preparing.valid())
        return;
    registerTeardown();
    // Made here: the back end retains the scheduler, whose count is the engine thread's.
    s_prepared.adopt(new (std::nothrow) AudioEngineImpl(s_scheduler, s_output == Output::Loopback));
    if (!s_prepared)
        return;
    AudioEngineImpl* impl = s_prepared.get();
    s_preparing = std::async(std::launch::async, [impl] { return impl->init(); });
}

void AudioEngine::registerTeardown()
{
    // The Director's reset ends the sound before its scheduler goes.
    TeardownRegistry::add(TeardownStage::AUDIO, "audio",
                          []
                          {
                              end();
                              setScheduler(nullptr);
                          });
}

bool AudioEngine::lazyInit()
{
    if (!s_impl)
    {
        registerTeardown();
        bool ready = false;
        // Held here until it works; then s_impl keeps the reference until end().
        RefPtr<AudioEngineImpl> impl = takePrepared(ready);
        if (impl && (impl->getScheduler() != s_scheduler || impl->isLoopback() != (s_output == Output::Loopback)))
            impl.reset(); // told otherwise since it was prepared
        if (!impl)
        {
            if (s_deviceRetry > 0.0 && now() < s_nextDeviceProbe)
                return false;
            impl = RefPtr<AudioEngineImpl>::adopt(new (std::nothrow)
                                                      AudioEngineImpl(s_scheduler, s_output == Output::Loopback));
            ready = impl && impl->init();
        }
        AudioBackendLog::drain();
        if (!ready)
        {
            impl.reset();
            s_deviceRetry = s_deviceRetry > 0.0 ? std::min(s_deviceRetry * 2.0, kLastDeviceRetry) : kFirstDeviceRetry;
            s_nextDeviceProbe = now() + s_deviceRetry;
            logDebug("AudioEngine: trying the sound device again in %.0f s", s_deviceRetry);
            return false;
        }
        s_impl = std::move(impl);
        if (s_deviceRetry > 0.0)
            logInfo("AudioEngine: found a sound device; sounds are on");
        s_deviceRetry = 0.0;
    }
    if (s_impl && !s_threadPool)
    {
        s_threadPool = new (std::nothrow) AudioEngineThreadPool(false, 4);
        s_engineThread = std::this_thread::get_id();
        s_engineProcess = getpid();
        static const bool endsAtExit = std::atexit(endAtExit) == 0;
        if (!endsAtExit)
            logWarning("AudioEngine: can't end the sound at exit; exiting while sounds play may crash");
    }
    return true;
}

void AudioEngine::end()
{
    bool opened = false;
    // A back end prepared but never taken goes unused, once its opening is over.
    RefPtr<AudioEngineImpl> unused = takePrepared(opened);
    unused.reset();
    if (s_impl)
    {
        s_impl->stopAll();
        s_impl->shutdown();
    }
    // Joined before the caches go: a running decode still uses its cache.
    delete s_threadPool;
    s_threadPool = nullptr;
    // The static's reference goes after the pool that may still use it.
    s_impl.reset();
    s_audioIDInfoMap.clear();
    s_audioPathIDMap.clear();
    s_audioPathProfileHelperMap.clear();
    s_deviceRetry = 0.0;
}

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume, const AudioProfile* profile)
{
    if (!lazyInit())
        return INVALID_AUDIO_ID;
    if (!FileUtils::getInstance()->isFileExist(filePath))
        return INVALID_AUDIO_ID;

    ProfileHelper* helper = s_defaultProfileHelper;
    if (profile && (!helper || &helper->profile != profile))
    {
        helper = &s_audioPathProfileHelperMap[profile->name];
        helper->profile = *profile;
    }

    if (s_audioIDInfoMap.size() >= s_maxInstances)
    {
        log("Fail to play %s cause by limited max instance of AudioEngine", filePath.c_str());
        return INVALID_AUDIO_ID;
    }
    if (helper)
    {
        if (helper->profile.maxInstances != 0 && helper->audioIDs.size() >= helper->profile.maxInstances)
        {
            log("Fail to play %s cause by limited max instance of AudioProfile", filePath.c_str());
            return INVALID_AUDIO_ID;
        }
        if (helper->profile.minDelay > 0.0001 && helper->lastPlayTime > 0.0001 &&
            now() - helper->lastPlayTime <= helper->profile.minDelay)
        {
            log("Fail to play %s cause by limited minimum delay", filePath.c_str());
            return INVALID_AUDIO_ID;
        }
    }

    volume = clampVolume(volume);
    const int audioID = s_impl->play2d(filePath, loop, volume);
    if (audioID == INVALID_AUDIO_ID)
        return INVALID_AUDIO_ID;

    s_audioPathIDMap[filePath].push_back(audioID);
    AudioInfo& info = s_audioIDInfoMap[audioID];
    info.filePath = filePath;
    info.volume = volume;
    info.loop = loop;
    if (helper)
    {
        helper->lastPlayTime = now();
        helper->audioIDs.push_back(audioID);
        info.profileHelper = helper;
    }
    return audioID;
}

void AudioEngine::setVolume(int audioID, float volume)
{
    auto it = s_audioIDInfoMap.find(audioID);
    if (it == s_audioIDInfoMap.end())
        return;
    volume = clampVolume(volume);
    if (it->second.volume != volume)
    {
        s_impl->setVolume(audioID, volume);
        it->second.volume = volume;
    }
}

float AudioEngine::getVolume(int audioID)
{
    auto it = s_audioIDInfoMap.find(audioID);
    if (it == s_audioIDInfoMap.end())
    {
        log("AudioEngine::getVolume-->The audio instance %d is non-existent", audioID);
        return 0.0f;
    }
    return it->second.volume;
}

void AudioEngine::pause(int audioID)
{
    auto it = s_audioIDInfoMap.find(audioID);
    if (it != s_audioIDInfoMap.end() && it->second.state == AudioState::PLAYING)
    {
        s_impl->pause(audioID);
        it->second.state = AudioState::PAUSED;
    }
}

void AudioEngine::resume(int audioID)
{
    auto it = s_audioIDInfoMap.find(audioID);
    if (it != s_audioIDInfoMap.end() && it->second.state == AudioState::PAUSED)
    {
        s_impl->resume(audioID);
        it->second.state = AudioState::PLAYING;
    }
}

void AudioEngine::stop(int audioID)
{
    if (s_audioIDInfoMap.count(audioID) == 0)
        return;
    s_impl->stop(audioID);
    remove(audioID);
}

void AudioEngine::stopAll()
{
    if (!s_impl)
        return;
    s_impl->stopAll();
    for (auto& entry : s_audioIDInfoMap)
    {
        if (entry.second.profileHelper)
            entry.second.profileHelper->audioIDs.remove(entry.first);
    }
    s_audioPathIDMap.clear();
    s_audioIDInfoMap.clear();
}

float AudioEngine::getCurrentTime(int audioID)
{
    auto it = s_audioIDInfoMap.find(audioID);
    if (it == s_audioIDInfoMap.end() || it->second.state == AudioState::INITIALIZING)
        return 0.0f;
    return s_impl->getCurrentTime(audioID);
}

void AudioEngine::setFinishCallback(int audioID, const FinishCallback& callback)
{
    if (s_audioIDInfoMap.count(audioID) != 0)
        s_impl->setFinishCallback(audioID, callback);
}

void AudioEngine::preload(const std::string& filePath, const std::function<void(bool)>& callback)
{
    lazyInit();
    if (!s_impl)
        return;
    if (FileUtils::getInstance()->isFileExist(filePath))
        s_impl->preload(filePath, callback);
    else if (callback)
        callback(false);
}

void AudioEngine::addTask(const std::function<void()>& task)
{
    lazyInit();
    if (s_impl && s_threadPool)
        s_threadPool->addTask(task);
}

void AudioEngine::remove(int audioID)
{
    auto it = s_audioIDInfoMap.find(audioID);
    if (it == s_audioIDInfoMap.end())
        return;
    if (ProfileHelper* helper = it->second.profileHelper)
        helper->audioIDs.remove(audioID);
    auto pathIt = s_audioPathIDMap.find(it->second.filePath);
    if (pathIt != s_audioPathIDMap.end())
    {
        pathIt->second.remove(audioID);
        if (pathIt->second.empty())
            s_audioPathIDMap.erase(pathIt);
    }
    s_audioIDInfoMap.erase(it);
}

AudioEngine::AudioState AudioEngine::getState(int audioID)
{
    auto it = s_audioIDInfoMap.find(audioID);
    return it == s_audioIDInfoMap.end() ? AudioState::ERROR : it->second.state;
}

void AudioEngine::onPlayerStarted(int audioID)
{
    auto it = s_audioIDInfoMap.find(audioID);
    if (it != s_audioIDInfoMap.end() && it->second.state == AudioState::INITIALIZING)
        it->second.state = AudioState::PLAYING;
}

bool AudioEngine::renderLoopback(int16_t* out, int frames)
{
    return s_impl && s_impl->renderSamples(out, frames);
}

size_t AudioEngine::getMusicStreamCount()
{
    return s_impl ? s_impl->getStreamingPlayerCount() : 0;
}

bool AudioEngine::waitUntilIdle(double timeoutSeconds)
{
    return !s_threadPool || s_threadPool->waitUntilIdle(timeoutSeconds);
}

} // namespace engine::experimental
