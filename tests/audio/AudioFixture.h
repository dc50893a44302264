#pragma once

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioEngineImpl.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace test
{

/// Sound files written for a test, and the loopback engine stepped by hand:
/// `render` mixes, `step` lets decodes finish and runs one engine update.
class AudioTest : public ::testing::Test
{
protected:
    using AudioEngine = engine::experimental::AudioEngine;

    static constexpr int kRate = 44100;

    void SetUp() override
    {
        // Any engine that opens a real device gets the silent one.
        setenv("ALSOFT_DRIVERS", "null", 1);
        m_scheduler = engine::RefPtr<engine::Scheduler>::adopt(new engine::Scheduler());
        AudioEngine::setScheduler(m_scheduler.get());
        AudioEngine::setOutput(AudioEngine::Output::Loopback);
    }

    void TearDown() override
    {
        AudioEngine::end();
        AudioEngine::setOutput(AudioEngine::Output::Device);
        AudioEngine::setScheduler(nullptr);
    }

    engine::experimental::AudioEngineImpl* impl() const { return AudioEngine::getImpl(); }

    /// Writes a 16-bit CAF file; `sample(frame, channel)` gives each value.
    std::string writeSound(const std::string& name, int channels, int64_t frames,
                           const std::function<int16_t(int64_t, int)>& sample, int rate = kRate)
    {
        const std::string path = m_dir.file(name);
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
        if (!file)
            return path;
        std::vector<int16_t> data(static_cast<size_t>(frames) * channels);
        for (int64_t f = 0; f < frames; ++f)
        {
            for (int c = 0; c < channels; ++c)
                data[f * channels + c] = sample(f, c);
        }
        sf_writef_short(file, data.data(), frames);
        sf_close(file);
        return path;
    }

    /// A sine of `hz` at `amplitude` (0..1 of full scale) in every channel.
    std::string writeTone(const std::string& name, double hz, double seconds, int channels = 1, double amplitude = 0.5)
    {
        const auto frames = static_cast<int64_t>(seconds * kRate);
        return writeSound(
            name, channels, frames,
            [&](int64_t f, int)
            { return static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * f / kRate))); });
    }

    /// Mixes `seconds` of output; interleaved stereo samples.
    std::vector<int16_t> render(double seconds)
    {
        const int frames = static_cast<int>(std::lround(seconds * kRate));
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(AudioEngine::renderLoopback(out.data(), frames));
        return out;
    }

    /// Decodes finish, then one engine update (0.05 s) runs the posted
    /// results and the back end's check for finished sounds.
    void step()
    {
        // The bound only stops a stuck decoder from hanging the test.
        ASSERT_TRUE(AudioEngine::waitUntilIdle(60.0));
        m_scheduler->update(0.05f);
    }

    /// Steps until `condition` holds; false after `limit` steps.
    bool stepUntil(const std::function<bool()>& condition, int limit = 200)
    {
        for (int i = 0; i < limit; ++i)
        {
            if (condition())
                return true;
            step();
        }
        return condition();
    }

    static std::vector<double> channel(const std::vector<int16_t>& stereo, int which)
    {
        std::vector<double> out;
        out.reserve(stereo.size() / 2);
        for (size_t i = which; i < stereo.size(); i += 2)
            out.push_back(stereo[i]);
        return out;
    }

    static double rms(const std::vector<double>& samples)
    {
        double sum = 0.0;
        for (double s : samples)
            sum += s * s;
        return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
    }

    static double peak(const std::vector<int16_t>& samples)
    {
        int best = 0;
        for (int16_t s : samples)
            best = std::max(best, std::abs(static_cast<int>(s)));
        return best;
    }

    /// Power of the signal at `hz` (Goertzel).
    static double powerAt(const std::vector<double>& samples, double hz)
    {
        const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
        double s1 = 0.0;
        double s2 = 0.0;
        for (double x : samples)
        {
            const double s0 = x + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    }

    /// Waits, without stepping the engine, until `condition` holds.
    static bool waitFor(const std::function<bool()>& condition, double seconds = 10.0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    TempDir m_dir;
    engine::RefPtr<engine::Scheduler> m_scheduler;
};

} // namespace test
