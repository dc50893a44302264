#pragma once

#include "game/content/art/Pcg32.h"

#include <cstdint>
#include <vector>

namespace content
{

/// A small additive synthesizer: oscillators and filtered noise mixed into a float buffer at 44.1 kHz, with an
/// echo and peak normalisation, read out as 16-bit PCM.
class Synth
{
public:
    static constexpr int kRate = 44100;

    enum class Wave
    {
        Sine,
        Triangle,
        Square, // soft: the first three odd harmonics
    };

    /// Attack and decay times, sustain level (of the peak), release time; seconds.
    struct Envelope
    {
        double attack = 0.005;
        double decay = 0.05;
        double sustain = 0.7;
        double release = 0.05;
    };

    Synth(int channels, double seconds);

    int getChannels() const { return m_channels; }
    size_t getFrames() const { return m_frames; }

    /// An oscillator from `start` for `length` seconds, its frequency gliding exponentially from `from` to `to`
    /// Hz, with vibrato of `vibratoDepth` (a fraction of the frequency) at 5.5 Hz; `pan` from -1 (left) to 1.
    void tone(double start, double length, double from, double to, double amplitude, Wave wave,
              const Envelope& envelope, double pan = 0, double vibratoDepth = 0);
    /// White noise through a one-pole low-pass (`smoothing` 0: none, towards 1: darker).
    void noise(double start, double length, double amplitude, double smoothing, const Envelope& envelope,
               art::Pcg32& random, double pan = 0);
    /// Adds the buffer to itself delayed by `delay` seconds, `feedback` times quieter each repeat.
    void echo(double delay, double feedback);
    /// Scales so the loudest sample is `peak` (0.708: -3 dBFS).
    void normalize(double peak = 0.708);

    /// Interleaved 16-bit samples.
    std::vector<int16_t> pcm16() const;

private:
    static double envelopeAt(const Envelope& envelope, double t, double length);
    void add(size_t frame, double value, double pan);

    int m_channels;
    size_t m_frames;
    std::vector<float> m_samples;
};

} // namespace content
