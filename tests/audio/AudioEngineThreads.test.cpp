/*
 * Exercises the audio engine's threads through the loopback fixture: repeated music changes, stops
 * that race decodes, teardown while decoding and streaming, preload callbacks, swapped contexts,
 * and process exit. Each test writes tone files into the fixture's temporary directory and plays
 * or preloads them. It then drives the engine with step, which waits for decodes and runs one
 * scheduler update, and with render, which mixes output. Results come from the engine's own counts
 * and from the AudioCounters atomics for live players, stream threads and buffers, so a leaked
 * player, thread or buffer shows up as a count that is too high.
 */
#include "engine/audio/AudioCounters.h"
#include "engine/audio/AudioEngine.h"

#include "audio/AudioFixture.h"

#include <AL/alc.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using AudioEngineThreads = test::AudioTest;
using engine::experimental::AudioCounters;

TEST_F(AudioEngineThreads, HundredMusicChangesLeaveOneStream)
{
    // 6.5 s of stereo is long enough to be streamed, which the stream-thread and music-stream
    // counts below rely on.
    const std::string music = writeTone("music.caf", 440.0, 6.5, 2);
    int playing = AudioEngine::INVALID_AUDIO_ID;
    for (int i = 0; i < 100; ++i)
    {
        // The previous track is stopped before the next one starts. Stepping and rendering happen
        // only when i is 0, 10, ... 90, so most stops land before the engine has run an update for
        // that track.
        if (playing != AudioEngine::INVALID_AUDIO_ID)
            AudioEngine::stop(playing);
        playing = AudioEngine::play2d(music, true, 0.3f);
        ASSERT_NE(playing, AudioEngine::INVALID_AUDIO_ID);
        if (i % 10 == 0)
        {
            step();
            render(0.05);
        }
    }
    step();
    render(0.2);
    EXPECT_EQ(impl()->getPlayerCount(), 1u);
    EXPECT_EQ(AudioCounters::players.load(), 1);
    EXPECT_EQ(AudioCounters::streamThreads.load(), 1);
    // One streaming player holds three buffers, as the player tests also expect.
    EXPECT_EQ(AudioCounters::buffers.load(), 3);
    EXPECT_EQ(impl()->getUsedSourceCount(), 1);
    EXPECT_EQ(AudioEngine::getMusicStreamCount(), 1u);
    EXPECT_EQ(AudioEngine::getState(playing), AudioEngine::AudioState::PLAYING);
}

// Only streamed files (music) count, from their start until they are gone.
TEST_F(AudioEngineThreads, MusicStreamCountFollowsStreamedPlayersOnly)
{
    EXPECT_EQ(AudioEngine::getMusicStreamCount(), 0u);
    const int effect = AudioEngine::play2d(writeTone("effect.caf", 880.0, 0.2), true);
    const int music = AudioEngine::play2d(writeTone("music.caf", 440.0, 6.5, 2), true, 0.3f);
    ASSERT_NE(effect, AudioEngine::INVALID_AUDIO_ID);
    ASSERT_NE(music, AudioEngine::INVALID_AUDIO_ID);
    // Both sounds must reach PLAYING, within stepUntil's 200 steps, before the music-stream count
    // is checked.
    ASSERT_TRUE(stepUntil(
        [&]
        {
            return AudioEngine::getState(music) == AudioEngine::AudioState::PLAYING &&
                   AudioEngine::getState(effect) == AudioEngine::AudioState::PLAYING;
        }));
    EXPECT_EQ(AudioEngine::getMusicStreamCount(), 1u);
    AudioEngine::pause(music);
    EXPECT_EQ(AudioEngine::getMusicStreamCount(), 1u) << "a paused track is still alive";
    AudioEngine::stop(music);
    // A step follows the stop before the count is read again.
    step();
    EXPECT_EQ(AudioEngine::getMusicStreamCount(), 0u);
    // The looping effect keeps playing, so stopping the music touched only the music.
    EXPECT_EQ(AudioEngine::getState(effect), AudioEngine::AudioState::PLAYING);
}

TEST_F(AudioEngineThreads, StopsWhileFilesDecodeLeaveNothingBehind)
{
    std::vector<std::string> paths;
    // Eight short mono tones at 300, 350, ... 650 Hz, followed by one streamed track.
    for (int i = 0; i < 8; ++i)
        paths.push_back(writeTone("tone" + std::to_string(i) + ".caf", 300.0 + 50 * i, 2.0));
    paths.push_back(writeTone("music.caf", 440.0, 6.5, 2));

    for (int round = 0; round < 3; ++round)
    {
        std::vector<int> ids;
        // Only round 1 loops, so both looping and one-shot sounds meet early stops.
        for (const std::string& path : paths)
            ids.push_back(AudioEngine::play2d(path, round == 1));
        // Some are stopped before their decode ends, some after they start.
        for (size_t i = 0; i < ids.size(); i += 2)
            AudioEngine::stop(ids[i]);
        step();
        render(0.05);
        // One step and a short render separate the even-indexed stops from these odd-indexed ones.
        for (size_t i = 1; i < ids.size(); i += 2)
            AudioEngine::stop(ids[i]);
    }
    // One more step after the last round, then every count must be back at zero.
    step();
    EXPECT_EQ(impl()->getPlayerCount(), 0u);
    EXPECT_EQ(impl()->getUsedSourceCount(), 0);
    EXPECT_EQ(AudioCounters::players.load(), 0);
    EXPECT_EQ(AudioCounters::streamThreads.load(), 0);
}

TEST_F(AudioEngineThreads, TeardownInTheMiddleOfDecodingAndStreaming)
{
    const std::string music = writeTone("music.caf", 440.0, 6.5, 2);
    // The music is stepped once so it is streaming. The six 5 s tones are queued without a step,
    // so their decodes are still running when end() is called.
    AudioEngine::play2d(music, true);
    step();
    for (int i = 0; i < 6; ++i)
        AudioEngine::play2d(writeTone("long" + std::to_string(i) + ".caf", 440.0, 5.0));

    AudioEngine::end();

    // Every count must read zero as soon as end() returns, with no step in between.
    EXPECT_EQ(AudioEngine::getImpl(), nullptr);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0u);
    EXPECT_EQ(AudioCounters::players.load(), 0);
    EXPECT_EQ(AudioCounters::streamThreads.load(), 0);
    EXPECT_EQ(AudioCounters::buffers.load(), 0);
    // Results a decode posted before the teardown find nothing to change.
    m_scheduler->update(0.05f);

    // And the engine starts afresh.
    const int id = AudioEngine::play2d(music);
    // play2d after end() brings up a fresh back end, whose sound must be PLAYING after one step.
    step();
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::PLAYING);
}

TEST_F(AudioEngineThreads, LoadCallbacksRunOnTheEngineThread)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i)
        paths.push_back(writeTone("tone" + std::to_string(i) + ".caf", 440.0, 1.0 + i));
    // The test body is the thread that runs step(), so its id stands for the engine thread.
    const std::thread::id engineThread = std::this_thread::get_id();
    int calls = 0;
    bool allOnEngineThread = true;
    for (const std::string& path : paths)
    {
        // Each file is preloaded twice, so six files give 12 callbacks, yet the cache must end
        // with one entry per file.
        for (int twice = 0; twice < 2; ++twice)
        {
            AudioEngine::preload(path,
                                 [&](bool ok)
                                 {
                                     ++calls;
                                     // A failed load, or a callback on any other thread, turns the
                                     // flag false for good.
                                     allOnEngineThread =
                                         allOnEngineThread && ok && std::this_thread::get_id() == engineThread;
                                 });
        }
    }
    EXPECT_TRUE(stepUntil([&] { return calls == 12; }));
    EXPECT_TRUE(allOnEngineThread);
    EXPECT_EQ(impl()->getCacheCount(), paths.size());
}

// A finish callback that ends the engine and plays again leaves the old back end to go after the new one has
// started, while the new one's decoding threads start sounds in its context: the old one's teardown must not
// swap the context those threads see, even for a moment.
TEST_F(AudioEngineThreads, AnOldBackEndsTeardownLeavesOtherThreadsTheCurrentContext)
{
    // These are twenty extra back ends, built and initialised beside the engine's own. Clearing
    // the vector drops the references the test holds on them.
    std::vector<engine::RefPtr<engine::experimental::AudioEngineImpl>> old;
    for (int i = 0; i < 20; ++i)
    {
        old.push_back(engine::RefPtr<engine::experimental::AudioEngineImpl>::adopt(
            new engine::experimental::AudioEngineImpl(m_scheduler.get(), true)));
        ASSERT_TRUE(old.back()->init());
    }
    // Playing a tone on the engine's own back end makes its context current; the watcher compares
    // against that context.
    ASSERT_NE(AudioEngine::play2d(writeTone("tone.caf", 440.0, 0.1)), AudioEngine::INVALID_AUDIO_ID);
    ALCcontext* const current = alcGetCurrentContext();
    ASSERT_NE(current, nullptr);

    std::atomic<bool> watching{false};
    std::atomic<bool> done{false};
    std::atomic<int> otherSeen{0};
    // The watcher spins and counts every moment the current context differs from the engine's. The
    // main thread waits until the watcher is running before releasing the old back ends.
    std::thread watcher(
        [&]
        {
            watching = true;
            while (!done)
            {
                if (alcGetCurrentContext() != current)
                    ++otherSeen;
            }
        });
    while (!watching)
        std::this_thread::yield();
    old.clear();
    done = true;
    watcher.join();
    // Even a momentary swap during teardown makes this nonzero.
    EXPECT_EQ(otherSeen.load(), 0);
    EXPECT_EQ(alcGetCurrentContext(), current);
    // The engine is then stepped and mixed with the context left as it is.
    step();
    render(0.05);
}

// A process that ends while files decode and a stream plays: the decoders and the stream's thread must be
// over before OpenAL Soft tears itself down after the exit handlers (ThreadSanitizer in the thread build
// fails the child otherwise).
TEST_F(AudioEngineThreads, ExitWhileDecodingAndStreamingIsClean)
{
    // With the threadsafe style the child re-executes the test binary instead of forking a process
    // that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string music = writeTone("music.caf", 440.0, 6.5, 2);
    std::vector<std::string> files;
    for (int i = 0; i < 20; ++i)
        files.push_back(writeTone("long" + std::to_string(i) + ".caf", 440.0, 2.0));
    for (int i = 0; i < 100; ++i)
    {
        // A hundred files holding only a few bytes of text are mixed in with the twenty 2 s tones.
        files.push_back(m_dir.file("damaged" + std::to_string(i) + ".caf"));
        std::ofstream(files.back()) << "caff, cut short";
    }
    EXPECT_EXIT(
        {
            AudioEngine::play2d(music, true);
            step();
            for (const std::string& file : files)
            {
                // Each file is preloaded without a callback and also played, so decodes are in
                // flight when std::exit runs the exit handlers.
                AudioEngine::preload(file, nullptr);
                AudioEngine::play2d(file);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
