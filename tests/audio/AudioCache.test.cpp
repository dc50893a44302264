/*
 * Tests how the audio cache decodes files, reached through AudioEngine on the shared audio
 * fixture: writeTone and writeSound make the test files, and step and render drive decoding and
 * mixing. A ten-second mono tone is decoded whole, while the same tone in stereo streams. Noise,
 * truncated, six-channel and over-fast files each fail with one warning and lose their player,
 * while a looping stream keeps sounding. A file that has already failed fails again for later
 * plays without a second report.
 */
#include "engine/audio/AudioCache.h"

#include "engine/audio/AudioCounters.h"

#include "audio/AudioFixture.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <random>

using AudioCacheTest = test::AudioTest;

namespace
{
// Writes the bytes unchanged in binary mode, for files that are meant not to parse as audio.
void writeBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
} // namespace

TEST_F(AudioCacheTest, TenSecondsOfMonoDecodeWholeAndOfStereoStream)
{
    struct Case
    {
        int channels;
        int64_t bytes;
        bool streams;
    };
    // Sizes are frames × channels × 2 bytes: 10 s × 44100 × 1 × 2 = 882000 for mono, and twice
    // that for stereo; only the stereo case is expected to stream.
    for (const Case& c : {Case{1, 882000, false}, Case{2, 1764000, true}})
    {
        const std::string path = writeTone("ten-" + std::to_string(c.channels) + ".caf", 440.0, 10.0, c.channels);
        bool loaded = false;
        AudioEngine::preload(path, [&](bool ok) { loaded = ok; });
        step();
        EXPECT_TRUE(loaded) << c.channels;
        const auto* cache = impl()->getCache(path);
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->getDataSize(), c.bytes);
        EXPECT_EQ(cache->isStreaming(), c.streams);
        EXPECT_FLOAT_EQ(cache->getDuration(), 10.0f);
        // A streaming cache reports 4410-frame queue buffers, 0.1 s at 44100 Hz. A whole decode
        // reports none and holds a buffer id instead.
        EXPECT_EQ(cache->getQueueBufferFrames(), c.streams ? 4410u : 0u);
        EXPECT_EQ(cache->getBufferId() != 0, !c.streams);
    }
    // The whole-file buffer is the only one made; streams make theirs per player.
    EXPECT_EQ(engine::experimental::AudioCounters::buffers.load(), 1);
}

TEST_F(AudioCacheTest, BrokenFilesAreLoggedAndRemovedWhileOtherSoundsPlayOn)
{
    // Seeded pseudo-random bytes give the same unreadable file on every run.
    std::vector<char> noise(4096);
    std::mt19937 random(7);
    for (char& byte : noise)
        byte = static_cast<char>(random());
    writeBytes(m_dir.file("noise.caf"), noise);

    const std::string whole = writeTone("whole.caf", 440.0, 0.5);
    const auto size = std::filesystem::file_size(whole);
    std::filesystem::copy_file(whole, m_dir.file("cut.caf"));
    // Halving a valid file cuts off its sample data, so the read fails partway.
    std::filesystem::resize_file(m_dir.file("cut.caf"), size / 2);

    writeSound("six.caf", 6, 4410, [](int64_t f, int c) { return static_cast<int16_t>((f + c) % 100); });
    // Big enough to stream: its 0.1 s chunks would take 100 MB each.
    writeSound(
        "fast.caf", 1, 600000, [](int64_t f, int) { return static_cast<int16_t>(f % 100); }, 500000000);

    // A looping 6.5 s stereo track plays throughout, to show that the failures below leave it
    // running.
    const int music = AudioEngine::play2d(writeTone("music.caf", 440.0, 6.5, 2), true);
    step();

    test::LogCapture log;
    struct Case
    {
        const char* name;
        const char* line;
    };
    for (const Case& c : {Case{"noise.caf", "cannot read"}, Case{"cut.caf", "cannot read"},
                          Case{"six.caf", "channel count is greater than stereo"},
                          Case{"fast.caf", "sample rate 500000000 Hz is above the supported"}})
    {
        log.clear();
        bool finished = false;
        // Starts true, so only a failing preload callback can clear it.
        bool loaded = true;
        const int id = AudioEngine::play2d(m_dir.file(c.name));
        ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID) << c.name; // the file exists
        AudioEngine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });
        // Preloading a file whose play is already decoding it still answers, here with false.
        AudioEngine::preload(m_dir.file(c.name), [&](bool ok) { loaded = ok; });
        render(0.1);
        // Waits for the failed decode to be reported and its player removed, however long the
        // decoder takes on a loaded machine.
        EXPECT_TRUE(stepUntil([&] { return AudioEngine::getState(id) == AudioEngine::AudioState::ERROR && !loaded; }))
            << c.name;
        EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::ERROR) << c.name;
        EXPECT_FALSE(finished) << c.name;
        EXPECT_FALSE(loaded) << c.name;
        // The play and the preload of one file together give exactly one logged problem.
        EXPECT_EQ(log.problems().size(), 1u) << c.name;
        EXPECT_TRUE(log.contains(c.line, engine::LogLevel::Warning)) << c.name;
        EXPECT_EQ(impl()->getPlayer(id), nullptr) << c.name;
    }
    // Once every broken player is removed, only the music still holds a source.
    EXPECT_EQ(impl()->getUsedSourceCount(), 1);
    EXPECT_EQ(AudioEngine::getState(music), AudioEngine::AudioState::PLAYING);
    // Channel 0 of the next 0.2 s stays loud, with RMS above 1000, so the music kept playing.
    EXPECT_GT(rms(channel(render(0.2), 0)), 1000.0);
}

TEST_F(AudioCacheTest, PlaysOfAFileThatAlreadyFailedAreRemovedToo)
{
    std::vector<char> noise(512, '\x5a');
    writeBytes(m_dir.file("noise.caf"), noise);
    test::LogCapture log;
    const int first = AudioEngine::play2d(m_dir.file("noise.caf"));
    // Two steps let the decode fail and mark the player ERROR.
    step();
    step();
    ASSERT_EQ(AudioEngine::getState(first), AudioEngine::AudioState::ERROR);

    // A later play of the failed file still gets an id, then reaches ERROR without taking a
    // source.
    const int later = AudioEngine::play2d(m_dir.file("noise.caf"));
    ASSERT_NE(later, AudioEngine::INVALID_AUDIO_ID);
    step();
    step();
    EXPECT_EQ(AudioEngine::getState(later), AudioEngine::AudioState::ERROR);
    EXPECT_EQ(impl()->getUsedSourceCount(), 0);
    EXPECT_EQ(log.problems().size(), 1u); // decoded, and reported, once
}
