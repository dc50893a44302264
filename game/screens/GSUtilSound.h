#pragma once

#include <string>

/// The game's sound effects, voice lines and music, gated by the player's switches in GameSettings, which
/// also keeps the id of the playing music. The file of a name N is "N.caf". Beside the screens, which link
/// the audio engine; the data layer does not. Main thread only.
class GSUtilSound
{
public:
    /// The single object, created on first use and never destroyed.
    static GSUtilSound* getInstance();

    /// The volume of a button's tap.
    static constexpr float kTapVolume = 0.2f;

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

private:
    GSUtilSound() = default;
};
