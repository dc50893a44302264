/*
 * Synthesizes every game sound and writes each one as a .caf file. sounds() lists the effects with
 * fixed lengths, the music tracks with lengths rounded to whole bars, and the voices with their
 * text. render() seeds a random generator from the sound's name, fills a Synth through effect,
 * music or voice by kind, and normalizes it. write() encodes each rendered buffer and stores it in
 * the tree. Because every generator is seeded by name, the same name renders the same sound on
 * each run.
 */
#include "game/content/SoundBank.h"

#include "game/content/CafWriter.h"
#include "game/content/FontSubset.h"
#include "game/content/SharedNames.h"
#include "game/content/tables/Tables.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace content
{

namespace
{

using Wave = Synth::Wave;
using Envelope = Synth::Envelope;

// Equal temperament around A4 = 440 Hz, where 12 semitones doubles the frequency. So note(12) is
// 880 Hz and note(-9) is about 261.6 Hz.
double note(double semitonesFromA4)
{
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

const Envelope kBlip{0.002, 0.03, 0.3, 0.02};
const Envelope kPluck{0.004, 0.15, 0.25, 0.1};
const Envelope kSoft{0.05, 0.2, 0.7, 0.3};
const Envelope kBellEnvelope{0.002, 0.6, 0.15, 0.5};

/// Notes of a major arpeggio from `root` played one after another.
void arpeggio(Synth& s, double start, double root, int count, double step, double length, double amplitude,
              Wave wave = Wave::Triangle)
{
    // These are the semitone offsets of a major triad over three octaves. i % 8 wraps back to the
    // root after the eighth note, so count may exceed 8.
    static const int kSteps[] = {0, 4, 7, 12, 16, 19, 24, 28};
    for (int i = 0; i < count; ++i)
    {
        const double f = note(root + kSteps[i % 8]);
        s.tone(start + i * step, length, f, f, amplitude, wave, kPluck);
        // Each note gets a sine an octave up at a quarter of the amplitude, to brighten it.
        s.tone(start + i * step, length, 2 * f, 2 * f, amplitude * 0.25, Wave::Sine, kPluck);
    }
}

void sparkle(Synth& s, art::Pcg32& random, double start, double spread, int count, double amplitude)
{
    for (int i = 0; i < count; ++i)
    {
        // Times and pitches come from the name-seeded generator, so the sparkle repeats on every
        // render. Pitches of 20-34 semitones above A4 lie between about 1397 and 3136 Hz.
        const double at = start + random.range(0, spread);
        const double f = note(random.range(20, 34));
        s.tone(at, 0.18, f, f * 1.01, amplitude * random.range(0.5, 1), Wave::Sine, kBellEnvelope);
    }
}

void fanfare(Synth& s, art::Pcg32& random, double seconds, int notes, double root)
{
    // Each arpeggio note lasts at most 0.12 s, and the whole run takes at most half the sound. For
    // example, 2.5 s with 10 notes gives min(0.12, 0.125) = 0.12, so the chord starts at 1.2 s.
    const double step = std::min(0.12, seconds * 0.5 / notes);
    arpeggio(s, 0, root, notes, step, 0.35, 0.5, Wave::Square);
    const double chordAt = step * notes;
    for (int interval : {0, 4, 7, 12})
    {
        const double f = note(root + 12 + interval);
        // The held chord sits an octave above the arpeggio root and lasts until the sound ends.
        s.tone(chordAt, seconds - chordAt, f, f, 0.22, Wave::Triangle, kSoft, 0, 0.004);
    }
    // Sparkle start times end 0.2 s before the sound does, so each 0.18 s sparkle finishes inside
    // it.
    sparkle(s, random, chordAt, seconds - chordAt - 0.2, notes * 2, 0.25);
}

// A name that matches no branch leaves the buffer silent.
void effect(Synth& s, const std::string& name, double seconds, art::Pcg32& random)
{
    if (name == "Sound_Tap")
    {
        s.tone(0, seconds, 1400, 1100, 0.8, Wave::Sine, kBlip);
    }
    else if (name == "Sound_Cancel")
    {
        s.tone(0, seconds / 2, 900, 800, 0.7, Wave::Sine, kBlip);
        s.tone(seconds / 2, seconds / 2, 600, 520, 0.7, Wave::Sine, kBlip);
    }
    else if (name == "Sound_SerifuTap")
    {
        s.tone(0, seconds, 2200, 2000, 0.6, Wave::Triangle, {0.001, 0.01, 0.2, 0.01});
    }
    else if (name == "Sound_Cash")
    {
        s.tone(0, 0.08, note(22), note(22), 0.6, Wave::Square, kBlip);
        s.tone(0.07, seconds - 0.07, note(27), note(27), 0.6, Wave::Square, kBellEnvelope);
        sparkle(s, random, 0.05, seconds - 0.2, 5, 0.2);
    }
    else if (name == "Sound_SelectTrevani")
    {
        s.tone(0, seconds, 600, 950, 0.8, Wave::Triangle, kBlip);
    }
    else if (name.rfind("Sound_Get", 0) == 0)
    {
        // Any Sound_Get name other than N, R and SR falls to rank 3. The rank sets the note count
        // and the root: Sound_GetSR, rank 2, plays 8 notes from 7 semitones above A4.
        const int rank = name == "Sound_GetN" ? 0 : name == "Sound_GetR" ? 1 : name == "Sound_GetSR" ? 2 : 3;
        fanfare(s, random, seconds, 4 + 2 * rank, 3 + 2 * rank);
    }
    else if (name == "Sound_Kona" || name == "Sound_Love")
    {
        if (name == "Sound_Love")
        {
            s.tone(0, 0.14, note(-5), note(-5), 0.6, Wave::Sine, kPluck);
            s.tone(0.16, 0.2, note(-8), note(-8), 0.6, Wave::Sine, kPluck);
        }
        sparkle(s, random, 0.02, seconds - 0.2, 9, 0.6);
    }
    else if (name == "Sound_TrevaniGet")
    {
        s.tone(0, seconds, 300, 950, 0.8, Wave::Sine, kBlip);
    }
    else if (name == "Sound_Mazeru")
    {
        s.noise(0, seconds, 0.4, 0.92, kSoft, random);
        for (int i = 0; i < 6; ++i)
        {
            const double at = random.range(0, seconds - 0.12);
            const double f = random.range(180, 420);
            s.tone(at, 0.1, f, f * 1.8, 0.5, Wave::Sine, kBlip);
        }
    }
    else if (name == "Sound_Birth")
    {
        arpeggio(s, 0, -2, 5, 0.06, 0.2, 0.5);
        s.tone(0.32, seconds - 0.32, 400, 1300, 0.7, Wave::Sine, kBlip);
    }
    else if (name == "Sound_Bell")
    {
        for (const auto& [ratio, level] : {std::pair{1.0, 0.6}, {2.76, 0.3}, {5.4, 0.15}, {8.93, 0.08}})
            s.tone(0, seconds, note(15) * ratio, note(15) * ratio, level, Wave::Sine, kBellEnvelope);
    }
    else if (name == "Sound_Warp")
    {
        s.noise(0, seconds, 0.5, 0.97, {0.6, 0.4, 0.8, 0.8}, random);
        s.tone(0, seconds, 200, 1600, 0.35, Wave::Sine, {0.5, 0.5, 0.8, 0.6}, 0, 0.02);
    }
    else if (name == "Sound_StoryTitle")
    {
        for (int interval : {0, 4, 7, 11})
            s.tone(0, seconds, note(-9 + interval), note(-9 + interval), 0.3, Wave::Triangle, {0.4, 0.3, 0.8, 0.9});
        sparkle(s, random, 0.3, 1.0, 5, 0.2);
    }
    else if (name == "Sound_VoiceGet")
    {
        arpeggio(s, 0, 7, 6, 0.08, 0.4, 0.5, Wave::Sine);
        sparkle(s, random, 0.4, 0.4, 4, 0.3);
    }
    else if (name == "Sound_Gauge")
    {
        s.tone(0, seconds, 300, 900, 0.6, Wave::Square, {0.01, 0.1, 0.8, 0.05}, 0, 0.01);
    }
    else if (name == "Sound_LvUp")
    {
        fanfare(s, random, seconds, 5, 5);
    }
    else if (name == "Sound_MissionClear")
    {
        fanfare(s, random, seconds, 8, 0);
    }
}

/// Looping background music: a chord pad, a bass line and an arpeggiated melody over four chords, a whole
/// number of bars long so the loop joins on a bar line.
double musicBeat(const std::string& name)
{
    // The tempo is seeded from the name alone, not from the render generator, so musicSeconds and
    // music agree on it. For example, 96 BPM gives a 0.625 s beat.
    art::Pcg32 tempo = art::Pcg32::forName(name + "/tempo");
    return 60.0 / tempo.range(84, 112);
}

/// About `seconds`, rounded to whole bars of the track's tempo.
double musicSeconds(const std::string& name, double seconds)
{
    const double bar = 4 * musicBeat(name);
    // A 0.625 s beat makes a 2.5 s bar, so 10 s becomes exactly 4 bars. At least one bar is always
    // kept.
    return std::max(1.0, std::round(seconds / bar)) * bar;
}

void music(Synth& s, const std::string& name, art::Pcg32& random)
{
    const double beat = musicBeat(name);
    const double bar = 4 * beat;
    // The bar count is recovered from the Synth's frame count, which render sized from the
    // musicSeconds length that sounds() chose.
    const int bars = std::max(1, int(std::lround(double(s.getFrames()) / Synth::kRate / bar)));
    const double root = -21 + std::floor(random.range(0, 7)); // C3 .. F#3
    static const int kProgressions[][4] = {{0, 7, 9, 5}, {0, 5, 7, 0}, {9, 5, 0, 7}, {0, 9, 5, 7}};
    const int* progression = kProgressions[random.nextU32() % 4];
    for (int b = 0; b < bars; ++b)
    {
        const double at = b * bar;
        const int degree = progression[b % 4];
        // Degree 9 is the only minor chord in these progressions, so only it gets a 3-semitone
        // third.
        const bool minor = degree == 9;
        const int third = minor ? 3 : 4;
        for (int interval : {0, third, 7})
        {
            const double f = note(root + 12 + degree + interval);
            s.tone(at, bar, f, f, 0.12, Wave::Triangle, {0.25, 0.3, 0.8, 0.3}, interval == third ? -0.4 : 0.4, 0.003);
        }
        for (int i = 0; i < 4; ++i)
        {
            // On the odd beats the bass drops five semitones, to the chord's fifth an octave down.
            const double f = note(root + degree - (i % 2 == 1 ? 5 : 0));
            s.tone(at + i * beat, beat * 0.9, f, f, 0.3, Wave::Sine, kPluck);
        }
        for (int i = 0; i < 8; ++i)
        {
            // About a quarter of the eight half-beat slots are left as rests.
            if (random.nextUnit() < 0.25)
                continue;
            static const int kChordSteps[] = {0, 0, 7, 12, 12, 7, 14, 0};
            int step = kChordSteps[random.nextU32() % 8];
            // Step 0 stands for the chord's third, so the melody follows the chord's major or
            // minor quality.
            if (step == 0)
                step = third;
            const double f = note(root + 24 + degree + step);
            s.tone(at + i * beat / 2, beat * 0.6, f, f, 0.16, Wave::Sine, kPluck, random.range(-0.5, 0.5));
        }
    }
    s.echo(beat * 0.75, 0.25);
}

/// Vowel formants (F1, F2) in Hz.
const double kVowels[][2] = {{800, 1200}, {400, 2200}, {300, 2400}, {500, 900}, {350, 800}};

/// Syllables as two formant partials on a pitched voice with vibrato, one per spoken character, the pitch
/// falling over the line and rising at a question.
void voice(Synth& s, const std::string& text, double seconds, art::Pcg32& random)
{
    std::vector<char32_t> spoken;
    for (char32_t c : FontSubset::codePoints(text))
    {
        // Spaces, control characters and the listed punctuation produce no syllable.
        if (c > 0x20 && c != u'。' && c != u'，' && c != u'！' && c != u'？' && c != u'…' && c != '.' && c != ',' &&
            c != '!' && c != '?' && c != '%')
            spoken.push_back(c);
    }
    const bool question = text.find("？") != std::string::npos || text.find('?') != std::string::npos;
    // There is one syllable per spoken character, but at least one and at most one per 0.09 s. For
    // example, 15 characters in 1.0 s give 11 syllables, each in a slot of about 0.091 s.
    const size_t count = std::clamp<size_t>(spoken.size(), 1, size_t(seconds / 0.09));
    const double slot = seconds / double(count);
    const double base = random.range(250, 300);
    for (size_t i = 0; i < count; ++i)
    {
        const double progress = count > 1 ? double(i) / double(count - 1) : 0;
        // Pitch glides from 1.1 × base on the first syllable to 0.9 × base on the last. A question
        // lifts the last two syllables by a quarter.
        double pitch = base * (1.1 - 0.2 * progress);
        if (question && i + 2 >= count)
            pitch *= 1.25;
        pitch *= random.range(0.95, 1.06);
        const double* vowel = kVowels[random.nextU32() % 5];
        const double length = slot * 0.82;
        const Envelope env{0.012, length * 0.4, 0.7, length * 0.3};
        // The partials sit on harmonics of the voice pitch, so the syllable keeps its note.
        const double first = std::max(1.0, std::round(vowel[0] / pitch)) * pitch;
        // For example, with pitch 275 Hz and F2 at 2200 Hz, 2200 / 275 = 8, so the second partial
        // is 2200 Hz. The minimum of 2 keeps it at least an octave above the pitch.
        const double second = std::max(2.0, std::round(vowel[1] / pitch)) * pitch;
        const double at = i * slot;
        s.tone(at, length, pitch, pitch * 0.97, 0.35, Wave::Triangle, env, 0, 0.015);
        s.tone(at, length, first, first * 0.97, 0.5, Wave::Sine, env, 0, 0.015);
        s.tone(at, length, second, second * 0.97, 0.2, Wave::Sine, env, 0, 0.015);
    }
}

struct Fixed
{
    const char* name;
    const char* text;
};

// The voices the game plays by number outside the tables.
const Fixed kFixedVoices[] = {
    {"910", "欢迎来到水族馆！"},   {"920", "嗯？怎么了？"},     {"921", "早上好！今天也加油吧。"},
    {"922", "午安！休息一下吧。"}, {"923", "晚上好，辛苦了。"}, {"927", "太好了！做到了！"},
};

struct EffectLength
{
    const char* name;
    double seconds;
};

// These are the lengths in seconds that sounds() gives each effect. effect() receives them as its
// seconds.
const EffectLength kEffects[] = {
    {"Sound_Tap", 0.06},           {"Sound_Cancel", 0.12}, {"Sound_SerifuTap", 0.03},  {"Sound_Cash", 0.4},
    {"Sound_SelectTrevani", 0.15}, {"Sound_GetN", 0.8},    {"Sound_GetR", 1.2},        {"Sound_GetSR", 1.8},
    {"Sound_GetSSR", 2.5},         {"Sound_Kona", 0.6},    {"Sound_TrevaniGet", 0.25}, {"Sound_Mazeru", 0.6},
    {"Sound_Birth", 0.5},          {"Sound_Bell", 1.2},    {"Sound_Warp", 2.0},        {"Sound_StoryTitle", 2.0},
    {"Sound_VoiceGet", 1.0},       {"Sound_Love", 0.6},    {"Sound_Gauge", 0.7},       {"Sound_LvUp", 1.2},
    {"Sound_MissionClear", 2.5},
};

} // namespace

std::vector<SoundBank::Sound> SoundBank::sounds()
{
    std::vector<Sound> list;
    for (const EffectLength& e : kEffects)
        list.push_back({e.name, Kind::Effect, e.seconds, {}});
    // Longer than 1 MiB of decoded PCM, so the game streams it.
    list.push_back({"BGMTitle", Kind::Music, musicSeconds("BGMTitle", 16), {}});
    std::vector<std::string> tracks{"BGMRoom", "BGMGirl01", "BGMGirl02"};
    for (const std::string& name : SharedNames::storyMusic())
        tracks.push_back(name);
    for (const std::string& name : tracks)
        list.push_back({name, Kind::Music, musicSeconds(name, 10), {}});
    // The set keeps the first voice for each name. Fixed voices win over table lines with the same
    // name, and later duplicate table lines are dropped.
    std::set<std::string> voices;
    for (const Fixed& v : kFixedVoices)
    {
        voices.insert(v.name);
        list.push_back({v.name, Kind::Voice, voiceSeconds(v.text), v.text});
    }
    for (const VoiceLine& line : voiceLines())
    {
        if (voices.insert(line.name).second)
            list.push_back({line.name, Kind::Voice, voiceSeconds(line.text), line.text});
    }
    return list;
}

Synth SoundBank::render(const Sound& sound)
{
    art::Pcg32 random = art::Pcg32::forName(sound.name);
    // The channel count and the seconds set the buffer size, which music() later reads back as
    // frames.
    Synth synth(sound.channels(), sound.seconds);
    switch (sound.kind)
    {
    case Kind::Effect:
        effect(synth, sound.name, sound.seconds, random);
        break;
    case Kind::Music:
        music(synth, sound.name, random);
        break;
    case Kind::Voice:
        voice(synth, sound.text, sound.seconds, random);
        break;
    }
    synth.normalize();
    return synth;
}

void SoundBank::write(ResourceTree& tree)
{
    for (const Sound& sound : sounds())
    {
        const Synth synth = render(sound);
        // Sounds are rendered and encoded one at a time in list order. An empty result from
        // CafWriter counts as an encoding failure and is recorded in the tree instead of being
        // written.
        const std::vector<uint8_t> bytes = CafWriter::encode(synth.pcm16(), synth.getChannels(), Synth::kRate);
        if (bytes.empty())
            tree.fail(sound.name + ".caf: libsndfile could not encode it");
        else
            tree.writeBytes(sound.name + ".caf", bytes.data(), bytes.size());
    }
}

} // namespace content
