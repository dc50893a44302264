/*
 * Tests the AudioEngine front end on the shared audio fixture. Sounds start through static calls,
 * step() runs the engine's update, and render() mixes the given seconds so short sounds reach
 * their end. The checks cover the engine's 24-instance limit and per-profile limits, volume and
 * time queries, stopping, and id numbering across a teardown. They also cover finish and load
 * callbacks that end or restart the engine, the Director's teardown stage, and preparing a device
 * before the first sound. Cases without a device run in child processes through EXPECT_EXIT,
 * because driver settings are read once per process.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/AudioCache.h"
#include "engine/audio/AudioCounters.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/core/Clock.h"
#include "engine/core/TeardownRegistry.h"

#include "audio/AudioFixture.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

using AudioEngineTest = test::AudioTest;
using engine::experimental::AudioProfile;

// Thirty-two plays of one short tap exceed the engine's 24 instances. The extra 8 are refused with
// a message that log.problems() does not count.
TEST_F(AudioEngineTest, ThirtyTwoEffectsGiveTwentyFourIdsAndTheRestPlayOnceTheyEnd)
{
    const std::string path = writeTone("tap.caf", 440.0, 0.1);
    test::LogCapture log;
    std::vector<int> ids;
    int refused = 0;
    for (int i = 0; i < 32; ++i)
    {
        const int id = AudioEngine::play2d(path);
        if (id == AudioEngine::INVALID_AUDIO_ID)
            ++refused;
        else
            ids.push_back(id);
    }
    EXPECT_EQ(ids.size(), 24u);
    EXPECT_EQ(refused, 8);
    EXPECT_EQ(log.count("cause by limited max instance of AudioEngine"), 8u);
    EXPECT_TRUE(log.problems().empty());
    EXPECT_EQ(impl()->getUsedSourceCount(), 24);

    // The first step starts all 24. Rendering 0.2 s runs each 0.1 s tone past its end, and the
    // second step collects the finished players and frees their sources.
    step();
    render(0.2);
    step();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0u);
    EXPECT_EQ(impl()->getUsedSourceCount(), 0);

    int again = 0;
    // With every source free again, all 24 plays are accepted.
    for (int i = 0; i < 24; ++i)
        again += AudioEngine::play2d(path) != AudioEngine::INVALID_AUDIO_ID ? 1 : 0;
    EXPECT_EQ(again, 24);
}

TEST_F(AudioEngineTest, MissingFileGivesNoIdAndNoCache)
{
    // A missing file is refused before any cache entry is made.
    EXPECT_EQ(AudioEngine::play2d(m_dir.file("absent.caf")), AudioEngine::INVALID_AUDIO_ID);
    ASSERT_NE(impl(), nullptr);
    EXPECT_EQ(impl()->getCacheCount(), 0u);

    bool answered = false;
    bool outcome = true;
    // The callback runs inside preload, with no step, and reports false.
    AudioEngine::preload(m_dir.file("absent.caf"),
                         [&](bool ok)
                         {
                             answered = true;
                             outcome = ok;
                         });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(outcome);
}

TEST_F(AudioEngineTest, VolumeIsClampedAndAnUnchangedValueDoesNotReachTheBackEnd)
{
    const int id = AudioEngine::play2d(writeTone("tone.caf", 440.0, 1.0), false, 0.5f);
    step();
    // Volume is clamped into 0 to 1: 1.5 reads back as 1 and -0.2 as 0. The 0 also reached the
    // player.
    AudioEngine::setVolume(id, 1.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.0f);
    AudioEngine::setVolume(id, -0.2f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.0f);
    EXPECT_FLOAT_EQ(impl()->getPlayer(id)->getVolume(), 0.0f);

    impl()->setVolume(id, 0.7f); // behind the front end's back
    // The front end still holds 0, so setting 0 again is skipped and the back end keeps its 0.7.
    AudioEngine::setVolume(id, 0.0f);
    EXPECT_FLOAT_EQ(impl()->getPlayer(id)->getVolume(), 0.7f);

    test::LogCapture log;
    // An unknown id reads as volume 0 and logs that the instance is missing.
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id + 1000), 0.0f);
    EXPECT_TRUE(log.contains("AudioEngine::getVolume-->The audio instance"));
}

TEST_F(AudioEngineTest, PauseBeforeTheSoundStartsAndResumeOfAPlayingSoundDoNothing)
{
    const int id = AudioEngine::play2d(writeTone("tone.caf", 440.0, 1.0));
    // Before the first step the sound is still INITIALIZING. The pause leaves that state and the
    // time unchanged, and the step then starts it playing anyway.
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::INITIALIZING);
    EXPECT_EQ(AudioEngine::getCurrentTime(id), 0.0f);
    step();
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::PLAYING);
    // Resuming a sound that is already playing keeps it PLAYING, and the render shows it is
    // audible.
    AudioEngine::resume(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::PLAYING);
    EXPECT_GT(rms(channel(render(0.2), 0)), 1000.0);
}

TEST_F(AudioEngineTest, CurrentTimeIsTheSourceOffsetAndZeroOnceStopped)
{
    const int id = AudioEngine::play2d(writeTone("tone.caf", 440.0, 2.0));
    step();
    render(0.5);
    // After 0.5 s of rendering, the reported time matches within 0.01 s.
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.5f, 0.01f);
    AudioEngine::stop(id);
    // A stopped sound, like an id that never existed, reports 0.
    EXPECT_EQ(AudioEngine::getCurrentTime(id), 0.0f);
    EXPECT_EQ(AudioEngine::getCurrentTime(12345), 0.0f);
}

TEST_F(AudioEngineTest, StopAllLeavesNoIdsAndLaterIdsCountOn)
{
    const std::string path = writeTone("tone.caf", 440.0, 1.0);
    const int first = AudioEngine::play2d(path);
    const int second = AudioEngine::play2d(path, true);
    // Ids are handed out in order, one apart.
    EXPECT_EQ(second, first + 1);
    step();
    AudioEngine::stopAll();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0u);
    EXPECT_EQ(impl()->getPlayerCount(), 0u);
    EXPECT_EQ(impl()->getUsedSourceCount(), 0);
    // Stopping everything does not reset the counter, so the next id follows on.
    EXPECT_EQ(AudioEngine::play2d(path), second + 1);

    // Ids stay unique across a teardown too.
    AudioEngine::end();
    EXPECT_EQ(AudioEngine::play2d(path), second + 2);
}

TEST_F(AudioEngineTest, ProfileLimitsInstancesAndStartDelay)
{
    const std::string path = writeTone("tone.caf", 440.0, 1.0);
    // A stepped clock moves only on advance, so the limit checks below see exact times.
    engine::Clock::setStepped(true);
    engine::Clock::advance(10.0);

    AudioProfile twoAtOnce;
    twoAtOnce.name = "two";
    twoAtOnce.maxInstances = 2;
    test::LogCapture log;
    // maxInstances 2 admits two plays and refuses the third.
    EXPECT_GE(AudioEngine::play2d(path, false, 1.0f, &twoAtOnce), 0);
    EXPECT_GE(AudioEngine::play2d(path, false, 1.0f, &twoAtOnce), 0);
    EXPECT_EQ(AudioEngine::play2d(path, false, 1.0f, &twoAtOnce), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(log.contains("cause by limited max instance of AudioProfile"));

    AudioProfile spaced;
    spaced.name = "spaced";
    spaced.minDelay = 0.5;
    EXPECT_GE(AudioEngine::play2d(path, false, 1.0f, &spaced), 0);
    engine::Clock::advance(0.3);
    // With minDelay 0.5, a play 0.3 s after the last is refused. After a further 0.3 s, 0.6 s in
    // all, it is accepted.
    EXPECT_EQ(AudioEngine::play2d(path, false, 1.0f, &spaced), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(log.contains("cause by limited minimum delay"));
    engine::Clock::advance(0.3);
    EXPECT_GE(AudioEngine::play2d(path, false, 1.0f, &spaced), 0);
    // Restores the free-running clock for later tests.
    engine::Clock::setStepped(false);
}

TEST_F(AudioEngineTest, StopThenTwoPlaysNeverShareASource)
{
    const std::string path = writeTone("tone.caf", 440.0, 1.0);
    const int a = AudioEngine::play2d(path);
    step();
    AudioEngine::stop(a);
    // b is played after a is stopped, and c after the next step; the checks require each of them
    // to keep a source of its own.
    const int b = AudioEngine::play2d(path);
    step(); // the update that used to free the stopped sound's source again
    const int c = AudioEngine::play2d(path);
    step();

    ASSERT_NE(impl()->getPlayer(b), nullptr);
    ASSERT_NE(impl()->getPlayer(c), nullptr);
    EXPECT_NE(impl()->getPlayer(b)->getSource(), impl()->getPlayer(c)->getSource());
    EXPECT_EQ(impl()->getUsedSourceCount(), 2);
    EXPECT_EQ(AudioEngine::getState(b), AudioEngine::AudioState::PLAYING);
    EXPECT_EQ(AudioEngine::getState(c), AudioEngine::AudioState::PLAYING);
}

TEST_F(AudioEngineTest, FinishCallbackMayPlayAndStopOtherSounds)
{
    const std::string shortPath = writeTone("short.caf", 440.0, 0.1);
    const std::string longPath = writeTone("long.caf", 440.0, 2.0);
    const int first = AudioEngine::play2d(shortPath);
    const int second = AudioEngine::play2d(shortPath);
    const int other = AudioEngine::play2d(longPath);
    int next = AudioEngine::INVALID_AUDIO_ID;
    int calls = 0;
    // Each callback stops the other short sound and starts one more.
    AudioEngine::setFinishCallback(first,
                                   [&](int, const std::string&)
                                   {
                                       ++calls;
                                       AudioEngine::stop(second);
                                       next = AudioEngine::play2d(longPath);
                                   });
    AudioEngine::setFinishCallback(second,
                                   [&](int, const std::string&)
                                   {
                                       ++calls;
                                       AudioEngine::stop(first);
                                       next = AudioEngine::play2d(longPath);
                                   });
    // Both short sounds end within this render. Whichever finish is handled first stops the other,
    // whose callback then never runs.
    step();
    render(0.2);
    step();

    // One callback ran. The long sound and the one that callback started are the two left playing,
    // each on its own source.
    EXPECT_EQ(calls, 1);
    EXPECT_NE(next, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 2u);
    EXPECT_EQ(impl()->getPlayerCount(), 2u);
    EXPECT_EQ(impl()->getUsedSourceCount(), 2);
    EXPECT_NE(AudioEngine::getState(other), AudioEngine::AudioState::ERROR);
}

TEST_F(AudioEngineTest, FinishCallbackMayEndTheEngineAndPlayAgain)
{
    const std::string path = writeTone("short.caf", 440.0, 0.1);
    const int first = AudioEngine::play2d(path);
    const int second = AudioEngine::play2d(path);
    int calls = 0;
    int next = AudioEngine::INVALID_AUDIO_ID;
    // Whichever ends first ends the engine; the other one goes with it.
    const auto endAndPlay = [&](int, const std::string&)
    {
        ++calls;
        AudioEngine::end();
        next = AudioEngine::play2d(writeTone("after.caf", 440.0, 1.0));
    };
    AudioEngine::setFinishCallback(first, endAndPlay);
    AudioEngine::setFinishCallback(second, endAndPlay);
    step();
    render(0.2);
    step();
    // Only one callback ran: ending the engine dropped the other short sound before its finish.
    EXPECT_EQ(calls, 1);
    ASSERT_NE(next, AudioEngine::INVALID_AUDIO_ID);
    // The first id does not survive the ended engine and reads as ERROR.
    EXPECT_EQ(AudioEngine::getState(first), AudioEngine::AudioState::ERROR);

    // The new engine still owns the audio context once the old one is gone.
    ASSERT_TRUE(stepUntil([&] { return AudioEngine::getState(next) == AudioEngine::AudioState::PLAYING; }));
    // The sound started from the callback is audible, with a peak above 1000, and it is the new
    // engine's only player.
    EXPECT_GT(peak(render(0.1)), 1000.0);
    EXPECT_EQ(impl()->getPlayerCount(), 1u);
}

TEST_F(AudioEngineTest, LoadCallbackMayEndTheEngine)
{
    const std::string path = writeTone("tone.caf", 440.0, 0.1);
    int calls = 0;
    const auto end = [&](bool ok)
    {
        EXPECT_TRUE(ok);
        ++calls;
        AudioEngine::end();
    };
    // Waiting for the decode: both callbacks run from the posted function.
    AudioEngine::preload(path, end);
    AudioEngine::preload(path, end);
    step();
    // The first callback ended the engine, yet the second still ran, and no engine is left.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(AudioEngine::getImpl(), nullptr);

    // Already decoded: the callback runs inside the call.
    AudioEngine::preload(path, nullptr);
    // The preload with a null callback starts a new engine, and the step finishes its decode.
    step();
    ASSERT_NE(impl()->getCache(path), nullptr);
    ASSERT_TRUE(impl()->getCache(path)->isReady());
    AudioEngine::preload(path, end);
    // No step was needed: the callback ran during preload and ended this engine too.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(AudioEngine::getImpl(), nullptr);
}

TEST_F(AudioEngineTest, SameShortSoundTwiceSharesOneCacheOnTwoSources)
{
    const std::string path = writeTone("tone.caf", 440.0, 1.0);
    const int a = AudioEngine::play2d(path);
    const int b = AudioEngine::play2d(path);
    step();
    // Two plays of one file share one cache and one buffer, but each has its own source.
    EXPECT_EQ(impl()->getCacheCount(), 1u);
    EXPECT_EQ(engine::experimental::AudioCounters::buffers.load(), 1);
    EXPECT_NE(impl()->getPlayer(a)->getSource(), impl()->getPlayer(b)->getSource());
}

TEST_F(AudioEngineTest, WithoutADeviceEveryPlayFailsAndSaysSoOnce)
{
    // The threadsafe style re-runs the test binary for the child, so the child starts without this
    // process's audio state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child points OpenAL Soft at a driver that does not exist. It exits 0 only if both plays
    // fail, "no audio device" is logged once and no engine is left.
    const std::string path = writeTone("tone.caf", 440.0, 0.1);
    // A process of its own: the driver list is read once per process.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            AudioEngine::setOutput(AudioEngine::Output::Device);
            test::LogCapture log;
            const bool allFailed = AudioEngine::play2d(path) == AudioEngine::INVALID_AUDIO_ID &&
                                   AudioEngine::play2d(path) == AudioEngine::INVALID_AUDIO_ID;
            const bool once = log.count("no audio device") == 1;
            std::exit(allFailed && once && AudioEngine::getImpl() == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(AudioEngineTest, WithoutADeviceProbesRarelyKeepsTheLibrariesOffStderrAndFindsALateDevice)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = writeTone("tone.caf", 440.0, 0.1);
    const std::string config = m_dir.file("asound.conf");
    const std::string stderrCopy = m_dir.file("stderr.txt");
    // A new file each time: ALSA reloads a configuration whose file changed, going by inode and time.
    const auto writeConfig = [&config](const char* text)
    {
        // Writing beside the file and renaming it over the old one gives the configuration a new
        // inode.
        const std::string next = config + ".next";
        FILE* file = std::fopen(next.c_str(), "w");
        std::fputs(text, file);
        std::fclose(file);
        std::rename(next.c_str(), config.c_str());
    };
    // In the child, ALSA is pointed at a missing card and stderr is copied to a file. After 600
    // failing seconds a null device is written, and 300 s later a play must find it. The only
    // stderr line allowed is the single no-device warning.
    EXPECT_EXIT(
        {
            // ALSA on a card that is not there: the probe fails and both libraries complain.
            writeConfig("pcm.!default { type hw card nosuchcard }\n");
            setenv("ALSOFT_DRIVERS", "alsa", 1);
            setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
            std::freopen(stderrCopy.c_str(), "w", stderr);
            engine::Clock::setStepped(true, 1000);
            engine::setLogLevel(engine::LogLevel::Debug);
            AudioEngine::setOutput(AudioEngine::Output::Device);
            test::LogCapture log;
            bool allFailed = true;
            for (int second = 0; second < 600; ++second)
            {
                // There is one try per simulated second, 600 in all. All of them must fail while
                // the probes stay between 5 and 8, so most failing plays must not probe again.
                allFailed = allFailed && AudioEngine::play2d(path) == AudioEngine::INVALID_AUDIO_ID;
                // Advancing the stepped clock by a second between plays is what spaces the probes
                // in time.
                engine::Clock::advance(1.0);
            }
            const size_t probes = log.count("trying the sound device again");
            // OpenAL Soft buffers its messages: they reach the log in batches, ALSA's at once.
            const bool routed = log.count("ALSA: ") >= probes;
            std::fflush(stderr);
            std::ifstream copy(stderrCopy);
            const std::string printed((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
            const bool quiet = printed == "warning: AudioEngine: no audio device; sounds are off\n";
            // The card appears: the next probe after the pause finds it.
            writeConfig("pcm.!default { type null }\n");
            engine::Clock::advance(300.0);
            const bool found = AudioEngine::play2d(path) != AudioEngine::INVALID_AUDIO_ID &&
                               log.contains("found a sound device", engine::LogLevel::Info);
            AudioEngine::end();
            std::printf("probes %zu, ALSA routed %d, stderr quiet %d, device found %d\n", probes, routed, quiet, found);
            std::exit(allFailed && probes >= 5 && probes <= 8 && routed && quiet && found &&
                              log.count("no audio device") == 1
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(AudioEngineTest, SoundsStillEndAfterTheSchedulerDroppedEverything)
{
    const std::string path = writeTone("short.caf", 440.0, 0.1);
    AudioEngine::play2d(path);
    step();
    // Dropping every function scheduled on the fixture's scheduler; a later play must still reach
    // its finish callback.
    m_scheduler->unscheduleAll();
    const int id = AudioEngine::play2d(path);
    bool finished = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });
    step();
    render(0.2);
    step();
    EXPECT_TRUE(finished);
}

TEST_F(AudioEngineTest, TheDirectorsTeardownEndsTheSound)
{
    // A looping stereo track streams on one thread, which the teardown must stop.
    AudioEngine::play2d(writeTone("music.caf", 440.0, 6.5, 2), true);
    step();
    ASSERT_EQ(engine::experimental::AudioCounters::streamThreads.load(), 1);
    const std::vector<std::string> order = engine::TeardownRegistry::getOrder();
    EXPECT_NE(std::find(order.begin(), order.end(), "audio"), order.end());

    // Runs only the AUDIO stage of the teardown.
    engine::TeardownRegistry::run(engine::TeardownStage::AUDIO, engine::TeardownStage::AUDIO);

    // The stage leaves no engine, no playing sounds, no stream thread and no buffers.
    EXPECT_EQ(AudioEngine::getImpl(), nullptr);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0u);
    EXPECT_EQ(engine::experimental::AudioCounters::streamThreads.load(), 0);
    EXPECT_EQ(engine::experimental::AudioCounters::buffers.load(), 0);
    // Its scheduler went with the Director: no sound until a new one is set.
    test::LogCapture log;
    EXPECT_EQ(AudioEngine::play2d(m_dir.file("music.caf")), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(log.contains("no scheduler set", engine::LogLevel::Error));
    engine::resetLogOnce();
}

TEST_F(AudioEngineTest, APreparedDeviceIsTheOneTheFirstSoundUses)
{
    const std::string path = writeTone("tap.caf", 440.0, 0.1);
    // Preparing starts opening a device but makes no engine that impl() can see.
    AudioEngine::prepare();
    AudioEngine::prepare(); // already opening: no second device
    EXPECT_EQ(impl(), nullptr) << "opening must not make the back end live before a sound asks for it";

    // The first play takes the prepared device, which under this fixture is a loopback back end.
    const int id = AudioEngine::play2d(path);
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    ASSERT_NE(impl(), nullptr);
    EXPECT_TRUE(impl()->isLoopback());
    step();
    // One source is in use after the step. After rendering past the 0.1 s tone, nothing is left
    // playing.
    EXPECT_EQ(impl()->getUsedSourceCount(), 1);
    render(0.2);
    step();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0u);

    // A running back end is not prepared again.
    AudioEngine::prepare();
    EXPECT_NE(AudioEngine::play2d(path), AudioEngine::INVALID_AUDIO_ID);
}

TEST_F(AudioEngineTest, APreparedDeviceNoSoundTookIsClosedByEndAndByAChangedOutput)
{
    const std::string path = writeTone("tap.caf", 440.0, 0.1);
    // Never used: end waits for the opening and closes it (the leak check would see it otherwise).
    AudioEngine::prepare();
    AudioEngine::end();
    EXPECT_EQ(impl(), nullptr);

    // Prepared for a device, then told to mix on request: the first sound gets a loopback back end.
    AudioEngine::setOutput(AudioEngine::Output::Device);
    AudioEngine::prepare();
    AudioEngine::setOutput(AudioEngine::Output::Loopback);
    ASSERT_NE(AudioEngine::play2d(path), AudioEngine::INVALID_AUDIO_ID);
    ASSERT_NE(impl(), nullptr);
    // The output set at play time decides the back end, not the one the device was prepared for.
    EXPECT_TRUE(impl()->isLoopback());
}
