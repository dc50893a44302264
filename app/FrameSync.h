#pragma once

#include <string>

/// What makes a scripted play repeat exactly: before each frame, every
/// worker thread whose results reach the engine thread (HTTP worker, texture
/// loader, audio decoders, task pool) and every page reader process has
/// finished what it was given, so its results land in the same frame every run; and sound is mixed through
/// the audio engine's loopback output by exactly the length of each frame.
class FrameSync
{
public:
    /// Bound of each wait, in seconds of real time: only a stuck worker
    /// reaches it, however busy the machine.
    static constexpr double kWaitSeconds = 60.0;
    static constexpr int kSampleRate = 44100;

    /// Waits for the five kinds of worker; false with `busy` naming the
    /// first one still at work after the bound.
    static bool waitForWorkers(double timeoutSeconds, std::string& busy);

    /// Mixes `seconds` of sound (whole samples; the remainder carries to the
    /// next call). Does nothing before the audio engine has started.
    void mixAudio(double seconds);

    /// Samples mixed so far.
    long long getMixedSamples() const { return m_mixedSamples; }

private:
    double m_carry = 0.0;
    long long m_mixedSamples = 0;
};
