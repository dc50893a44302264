/*
 * A mixing buffer of interleaved float samples, frames × channels. tone and noise add into it one
 * frame at a time through add, each scaled by the level that envelopeAt gives. Anything that would
 * run past the buffer's end is dropped. echo and normalize then rework the whole buffer, and pcm16
 * reads it out as 16-bit samples.
 */
#include "game/content/Synth.h"

#include <algorithm>
#include <cmath>

namespace content
{

// Negative lengths give an empty buffer; the frame count is truncated, so 0.5 s gives 22050
// frames.
Synth::Synth(int channels, double seconds)
    : m_channels(channels), m_frames(size_t(std::max(0.0, seconds) * kRate)),
      m_samples(m_frames * size_t(channels), 0.0f)
{
}

// With the default envelope at t = 0.03: level = 1 - 0.3 * 0.025 / 0.05 = 0.85. A zero attack or
// decay skips that stage without dividing by zero, and the level falls linearly to 0 over the last
// `release` seconds.
double Synth::envelopeAt(const Envelope& e, double t, double length)
{
    double level = 1;
    if (t < e.attack)
        level = t / e.attack;
    else if (t < e.attack + e.decay)
        level = 1 - (1 - e.sustain) * (t - e.attack) / e.decay;
    else
        level = e.sustain;
    const double left = length - t;
    if (left < e.release)
        level *= std::max(0.0, left / e.release);
    return level;
}

void Synth::add(size_t frame, double value, double pan)
{
    float* out = m_samples.data() + frame * size_t(m_channels);
    if (m_channels == 1)
    {
        out[0] += float(value);
        return;
    }
    // Equal-power panning.
    const double angle = (pan + 1) * M_PI / 4;
    out[0] += float(value * std::cos(angle));
    out[1] += float(value * std::sin(angle));
}

void Synth::tone(double start, double length, double from, double to, double amplitude, Wave wave,
                 const Envelope& envelope, double pan, double vibratoDepth)
{
    const size_t first = size_t(std::max(0.0, start) * kRate);
    const size_t count = size_t(std::max(0.0, length) * kRate);
    // The frequency is from · ratio^progress, so a glide from 440 Hz to 880 Hz is at about 622 Hz
    // halfway through.
    const double ratio = to / from;
    double phase = 0;
    for (size_t i = 0; i < count && first + i < m_frames; ++i)
    {
        const double t = double(i) / kRate;
        const double progress = count > 1 ? double(i) / double(count - 1) : 0;
        double frequency = from * std::pow(ratio, progress);
        if (vibratoDepth > 0)
            frequency *= 1 + vibratoDepth * std::sin(2 * M_PI * 5.5 * t);
        // The phase is accumulated rather than computed from frequency × t, so a changing
        // frequency does not make the wave jump; it stays in [0, 1).
        phase += frequency / kRate;
        phase -= std::floor(phase);
        double value = 0;
        switch (wave)
        {
        case Wave::Sine:
            value = std::sin(2 * M_PI * phase);
            break;
        case Wave::Triangle:
            value = 1 - 4 * std::abs(phase - 0.5);
            break;
        case Wave::Square:
            value = std::sin(2 * M_PI * phase) + std::sin(6 * M_PI * phase) / 3 + std::sin(10 * M_PI * phase) / 5;
            break;
        }
        add(first + i, value * amplitude * envelopeAt(envelope, t, length), pan);
    }
}

void Synth::noise(double start, double length, double amplitude, double smoothing, const Envelope& envelope,
                  art::Pcg32& random, double pan)
{
    const size_t first = size_t(std::max(0.0, start) * kRate);
    const size_t count = size_t(std::max(0.0, length) * kRate);
    double state = 0;
    for (size_t i = 0; i < count && first + i < m_frames; ++i)
    {
        const double white = random.nextUnit() * 2 - 1;
        // One-pole low-pass filter: with smoothing 0.9, each sample keeps 90% of the previous
        // state and takes 10% of the new white value.
        state = smoothing * state + (1 - smoothing) * white;
        add(first + i, state * amplitude * envelopeAt(envelope, double(i) / kRate, length), pan);
    }
}

void Synth::echo(double delay, double feedback)
{
    // The offset is counted in samples across all channels, so stereo delays both channels by the
    // same time. Running forward over already-echoed samples is what produces the repeated echoes.
    const size_t offset = size_t(delay * kRate) * size_t(m_channels);
    for (size_t i = offset; i < m_samples.size(); ++i)
        m_samples[i] += float(feedback * m_samples[i - offset]);
}

void Synth::normalize(double peak)
{
    float loudest = 0;
    for (float s : m_samples)
        loudest = std::max(loudest, std::abs(s));
    // A silent buffer is left as it is, avoiding a division by zero.
    if (loudest <= 0)
        return;
    const float gain = float(peak / loudest);
    for (float& s : m_samples)
        s *= gain;
}

std::vector<int16_t> Synth::pcm16() const
{
    std::vector<int16_t> out(m_samples.size());
    for (size_t i = 0; i < m_samples.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(m_samples[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

} // namespace content
