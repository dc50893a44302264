/*
 * Checks what players put out by mixing loopback output and measuring it. Goertzel power checks
 * the tone's frequency and RMS checks volume. Pause, resume and the handoff from cache to stream
 * are checked with a sawtooth whose step between frames should stay constant. The helpers find the
 * mixer's leading silence and count steps that differ from the saw's, so a dropped or repeated
 * frame shows up as an irregular step. Further tests follow finish callbacks, looping streams, and
 * the stream-thread and buffer counts once a stream is stopped.
 */
#include "engine/audio/AudioPlayer.h"

#include "engine/audio/AudioCache.h"
#include "engine/audio/AudioCounters.h"

#include "audio/AudioFixture.h"

#include <algorithm>
#include <thread>

using engine::experimental::AudioCounters;
using AudioPlayerTest = test::AudioTest;

namespace
{
// A mono saw: (frame % period) * slope, centred; its step between frames is
// `slope` except at the wrap.
int16_t ramp(int64_t frame, int /*channel*/)
{
    // The period is 4000 frames. Values run from -8000 up to 7996 in steps of 4, then wrap by
    // -15996.
    return static_cast<int16_t>((frame % 4000) * 4 - 8000);
}

// The mixer's output runs a few frames behind its input: a start or a
// resume begins with this many silent frames, a pause lets as many out.
size_t leadingSilence(const std::vector<double>& samples)
{
    size_t n = 0;
    // Samples within ±2 count as silence.
    while (n < samples.size() && std::abs(samples[n]) <= 2.0)
        ++n;
    return n;
}

// Output steps that differ from the saw's regular step (its wrap aside).
int irregularSteps(const std::vector<double>& samples)
{
    std::vector<double> steps;
    for (size_t i = 1; i < samples.size(); ++i)
        steps.push_back(samples[i] - samples[i - 1]);
    // With fewer than two samples there is no step to check.
    if (steps.empty())
        return 0;
    std::vector<double> sorted = steps;
    // The median step is the saw's slope, because wraps come only once per 4000 frames.
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double slope = sorted[sorted.size() / 2];
    int bad = 0;
    for (double d : steps)
    {
        // Steps larger than 1000 in size are wraps and are skipped. Any other step more than 3
        // away from the median counts as bad.
        if (std::abs(d) > 1000.0)
            continue;
        if (std::abs(d - slope) > 3.0)
            ++bad;
    }
    return bad;
}
} // namespace

TEST_F(AudioPlayerTest, ToneHasItsEnergyAt440Hz)
{
    const std::string path = writeTone("a440.caf", 440.0, 1.0);
    const int id = AudioEngine::play2d(path);
    ASSERT_GE(id, 0);
    step();
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::PLAYING);

    const std::vector<double> left = channel(render(0.5), 0);
    const double at440 = powerAt(left, 440.0);
    // Every other frequency must carry under a thousandth of the power found at 440 Hz.
    for (double other : {220.0, 330.0, 550.0, 880.0, 1000.0})
        EXPECT_GT(at440, 1000.0 * powerAt(left, other)) << other << " Hz";
    EXPECT_GT(rms(left), 1000.0);
}

TEST_F(AudioPlayerTest, HalfVolumeHalvesTheAmplitude)
{
    const std::string path = writeTone("tone.caf", 440.0, 2.0);
    const int id = AudioEngine::play2d(path, false, 1.0f);
    step();
    // The first 0.1 s is discarded, so the measurement starts on steady output.
    render(0.1);
    const double full = rms(channel(render(0.3), 0));

    AudioEngine::setVolume(id, 0.5f);
    render(0.1); // past the mixer's gain ramp
    const double half = rms(channel(render(0.3), 0));

    ASSERT_GT(full, 1000.0);
    // The ratio must be 0.5 within 3% of itself, i.e. between 0.485 and 0.515.
    EXPECT_NEAR(half / full, 0.5, 0.5 * 0.03);
}

TEST_F(AudioPlayerTest, PauseRendersSilenceAndResumeGoesOnFromTheSamePlace)
{
    // One second of saw, kRate frames long.
    const std::string path = writeSound("saw.caf", 1, kRate, ramp);
    const int id = AudioEngine::play2d(path);
    step();

    const std::vector<double> before = channel(render(0.2), 0);
    // After 0.2 s has been rendered, the position must be 0.2 s within 0.01 s.
    const float pausedAt = AudioEngine::getCurrentTime(id);
    EXPECT_NEAR(pausedAt, 0.2f, 0.01f);

    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::PAUSED);
    const std::vector<double> paused = channel(render(0.2), 0);
    // Reading the paused block backwards gives its trailing silence. What comes before that
    // silence is the tail the mixer still let out, which must be under 200 frames.
    const size_t drained = paused.size() - leadingSilence({paused.rbegin(), paused.rend()});
    EXPECT_LT(drained, 200u);
    // Everything after that tail must be silent, and the position must not move while paused.
    EXPECT_EQ(leadingSilence({paused.begin() + drained, paused.end()}), paused.size() - drained);
    EXPECT_FLOAT_EQ(AudioEngine::getCurrentTime(id), pausedAt);

    AudioEngine::resume(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::PLAYING);
    const std::vector<double> after = channel(render(0.05), 0);

    // What left the mixer before the pause, then what follows the resume,
    // join without a missing or repeated frame.
    std::vector<double> joined(before.end() - 100, before.end());
    // The last 100 frames before the pause, the drained tail, and the first 100 non-silent frames
    // after resume form one stretch. If irregularSteps finds nothing in it, no frame was lost or
    // repeated.
    joined.insert(joined.end(), paused.begin(), paused.begin() + drained);
    const size_t resumedAt = leadingSilence(after);
    joined.insert(joined.end(), after.begin() + resumedAt, after.begin() + resumedAt + 100);
    EXPECT_EQ(irregularSteps(joined), 0);
    // A final sample above 100 in size shows that the resumed part carries signal rather than
    // silence.
    EXPECT_GT(std::abs(joined.back()), 100.0);
}

TEST_F(AudioPlayerTest, FinishCallbackRunsOnTheEngineThreadAndFreesTheSource)
{
    const std::string path = writeTone("short.caf", 440.0, 0.1);
    const int id = AudioEngine::play2d(path);
    int calledWith = -1;
    std::string calledPath;
    std::thread::id calledOn;
    AudioEngine::setFinishCallback(id,
                                   [&](int audioID, const std::string& file)
                                   {
                                       calledWith = audioID;
                                       calledPath = file;
                                       calledOn = std::this_thread::get_id();
                                   });
    step();
    // One source is in use while the 0.1 s tone plays.
    EXPECT_EQ(impl()->getUsedSourceCount(), 1);

    // 0.2 s of mixing runs the tone past its end, and the following step runs the check for
    // finished sounds.
    render(0.2);
    step();

    EXPECT_EQ(calledWith, id);
    EXPECT_EQ(calledPath, path);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_EQ(impl()->getUsedSourceCount(), 0);
    EXPECT_EQ(impl()->getPlayerCount(), 0u);
    // A finished id reports ERROR.
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::ERROR);
}

TEST_F(AudioPlayerTest, StreamedSoundPlaysWithoutAGapWhereTheStreamTakesOver)
{
    // Stereo, both channels alike, long enough to stream.
    const std::string path = writeSound("saw-stream.caf", 2, static_cast<int64_t>(6.5 * kRate), ramp);
    const int id = AudioEngine::play2d(path);
    step();
    // The cache entry for this 6.5 s file must report streaming.
    ASSERT_TRUE(impl()->getCache(path)->isStreaming());

    // The first three 0.1 s chunks come from the cache, the rest from the
    // player's own reader.
    const std::vector<double> left = channel(render(0.6), 0);
    // Output starts within 200 frames, and from there the saw has no irregular step across all 0.6
    // s.
    const size_t start = leadingSilence(left);
    EXPECT_LT(start, 200u);
    EXPECT_EQ(irregularSteps({left.begin() + start, left.end()}), 0);
    EXPECT_GT(rms(left), 1000.0);
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::PLAYING);
}

TEST_F(AudioPlayerTest, StreamedSoundEndsAndReportsItsEnd)
{
    const std::string path = writeTone("music.caf", 440.0, 6.5, 2);
    const int id = AudioEngine::play2d(path);
    bool finished = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });
    step();
    // One stream thread exists once the music has started.
    ASSERT_EQ(AudioCounters::streamThreads.load(), 1);

    // Up to 80 rounds of 0.1 s, 8 s in all, cover the 6.5 s track; the loop stops early once the
    // callback runs.
    for (int i = 0; i < 80 && !finished; ++i)
    {
        render(0.1);
        step();
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(impl()->getPlayerCount(), 0u);
    EXPECT_EQ(AudioCounters::streamThreads.load(), 0);
}

TEST_F(AudioPlayerTest, LoopingStreamWrapsAndItsTimeReturnsToZero)
{
    const std::string path = writeTone("loop.caf", 440.0, 6.0, 2);
    const int id = AudioEngine::play2d(path, true);
    step();

    float latest = 0.0f;
    bool passedFive = false;
    bool wrapped = false;
    // Up to 9 s are mixed, 0.1 s per round. A wrap is a time smaller than the previous one,
    // counted only after passing 5 s, so only the end of the 6 s track qualifies.
    for (int i = 0; i < 90 && !wrapped; ++i)
    {
        render(0.1);
        step();
        const float now = AudioEngine::getCurrentTime(id);
        passedFive = passedFive || now > 5.0f;
        wrapped = passedFive && now < latest;
        latest = now;
    }
    EXPECT_TRUE(wrapped);
    // After the wrap the time is back under 0.5 s.
    EXPECT_LT(latest, 0.5f);
    // Still sounding after the wrap.
    EXPECT_GT(rms(channel(render(0.3), 0)), 1000.0);
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::PLAYING);
}

TEST_F(AudioPlayerTest, StoppingAStreamJoinsItsThreadAndFreesItsBuffers)
{
    const std::string path = writeTone("music.caf", 440.0, 6.5, 2);
    const int id = AudioEngine::play2d(path, true);
    step();
    render(0.2);
    // After 0.2 s of playback there is one stream thread holding three buffers.
    ASSERT_EQ(AudioCounters::streamThreads.load(), 1);
    ASSERT_EQ(AudioCounters::buffers.load(), 3);

    // The counts are read right after stop with no step, so stop itself must join the thread and
    // free the buffers.
    AudioEngine::stop(id);

    EXPECT_EQ(AudioCounters::streamThreads.load(), 0);
    EXPECT_EQ(AudioCounters::buffers.load(), 0);
    EXPECT_EQ(impl()->getUsedSourceCount(), 0);
    const std::vector<double> left = channel(render(0.1), 0);
    // Read backwards, all of the next 0.1 s except at most its first 200 frames must be silent.
    EXPECT_GT(leadingSilence({left.rbegin(), left.rend()}), left.size() - 200);
}
