#pragma once

#include <cstdint>
#include <functional>
#include <string>

/// The game's utility singleton: here its identity and random numbers, which the data layer needs first.
///
/// Random numbers come from one 32-bit source, the system's arc4random unless a test or a scripted play
/// installs another (`setRandomSource`, `seedRandom`). Main thread only.
class GSUtil
{
public:
    /// The single object, created on first use and never destroyed.
    static GSUtil* getInstance();

    /// The bundle identifier; the same text on every call of a run.
    std::string getBundleIdentifier() const;

    /// A uniform integer in [min, max], both ends included; min when max < min.
    int randomInt(int min, int max);
    /// min + (max - min) * f with f a fraction in [0, 1] of one 32-bit draw.
    float randomFloat(float min, float max);
    /// a or b, about equally often.
    int randomChoice(int a, int b);

    // Sound and music, gated by the player's switches in GameSettings. The file of a name N is "N.caf".
    // Defined beside the screens (game::screens), which link the audio engine; the data layer does not.

    /// Plays the effect when the effect switch is on; its audio id, or -1 when off.
    int playSE(const std::string& name, bool loop, float volume);
    /// A voice line: an effect without loop at full volume.
    int playVoice(const std::string& name);
    /// Cuts an effect or voice short; -1 is ignored.
    void stopSE(int audioID);
    /// When the music switch is on: stops the stored music, plays the new one and stores its id. When off,
    /// nothing changes.
    void playBGM(const std::string& name, bool loop, float volume);
    /// `playBGM` at volume 0.3.
    void playBGMDefaultVolume(const std::string& name, bool loop);
    void stopBGM();
    /// Pauses the music once it has played a moment (a current time of 0 means not started).
    void pauseBGM();
    /// Resumes paused music when the music switch is on.
    void resumeBGM();
    bool isBGMPlaying();
    /// The stored music's volume; 0 when none plays.
    float getBGMVolume();
    /// Clamped to 0..1 by the audio engine; ignored when no music plays.
    void setBGMVolume(float volume);
    void preloadSE(const std::string& name);

    /// Replaces the source of 32-bit draws; null restores arc4random.
    void setRandomSource(std::function<uint32_t()> source);
    /// A reproducible source: the same seed gives the same draws.
    void seedRandom(uint32_t seed);

private:
    GSUtil() = default;

    uint32_t draw();
    float drawFraction();

    std::function<uint32_t()> m_source;
};
