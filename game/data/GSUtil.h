#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine
{
class Label;
struct Color3B;
} // namespace engine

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

    // Text helpers.

    /// Most tokens `split` keeps; further tokens are dropped with a log line.
    static constexpr int kMaxSplitTokens = 127;
    /// Bytes `formatNumber` may write, the terminating NUL included.
    static constexpr int kFormatNumberBytes = 27;

    /// The decimal digits of `value` with "," between groups of three and a
    /// leading "-" when negative, NUL-terminated, into `out` (at least
    /// kFormatNumberBytes bytes).
    static void formatNumber(int64_t value, char* out);
    /// At most `n` bytes of `text`, cut on a UTF-8 character boundary, then
    /// "…" (always appended).
    static std::string truncateString(const std::string& text, int n);
    /// Every occurrence of `from` (not empty) replaced by `to`, scanning on
    /// after each inserted text.
    static std::string replaceAll(const std::string& text, const std::string& from, const std::string& to);
    /// The tokens of `text` between runs of any byte of `delimiters`: a null-
    /// terminated array of at most kMaxSplitTokens pointers into a private
    /// copy of the text. Release it with `freeSplit`.
    static char** split(const char* text, const char* delimiters);
    static void freeSplit(char** tokens);
    /// Paints `keyword` in `colour` in the label, and again every keyword of
    /// an earlier call in its own colour: the list of keywords only grows.
    /// Defined beside the screens (labels need the engine's text).
    void colorKeyWord(engine::Label* label, const std::string& keyword, const engine::Color3B& colour);

    /// Stops sounds, clears scheduled reminders, preloads the tap sound, the
    /// sprite sheets and the particle textures. Defined beside the screens.
    void preloadResources();
    /// Starts decoding the pictures of the sheets `preloadResources` always loads, on worker threads, so
    /// that it only uploads them. `folder` is the resource folder ("hd", "sd" or empty) the search paths
    /// will name: this may run before they are set. Defined beside the screens.
    void prefetchPreloadImages(const std::string& folder);

    // Platform bridge: each forwards to the platform function of the same name (GSUtilIOS).

    void tweet(const char* text, const char* imagePath);
    void sendScreenName(const std::string& name);
    void sendEvent(const std::string& category, const std::string& action, const std::string& label);
    bool canShowVideoAd();
    /// Pauses the music, then shows the rewarded video. Defined beside the screens.
    void showVideoAd();
    void setFooterAdVisible(bool visible);
    void openRecommendApps();
    void openMakerHomepage();
    /// Cancels every scheduled reminder and clears the badge.
    void cancelLocalNotifications();

    // Save-all, reminders, back key and tab counter.

    /// Copies the state of the screens on stage into GameSettings and the
    /// records and writes them as one SaveStep (a kill leaves it whole or not
    /// begun); nothing at all while the tutorial step is 1 or more. Defined
    /// beside the screens, which it asks through `LiveScreens`.
    void saveAll();
    /// The four reminders when notifications are on and the first tutorial
    /// is done. Reminders still pending are cancelled first, so leaving the
    /// app twice never piles them up.
    void scheduleLocalNotifications();
    /// Reminders, then the Director ends. Defined beside the screens.
    void quitGame();
    /// The back key of top screens: ends the game only where the platform
    /// allows it (never here). Defined beside the screens.
    void onBackKey();
    /// Counts footer-tab switches; every tenth shows an interstitial or the
    /// review prompt.
    void checkTabPopup();

    /// Replaces the source of 32-bit draws; null restores arc4random.
    void setRandomSource(std::function<uint32_t()> source);
    /// The source in use (empty: arc4random), to put back after a temporary one.
    const std::function<uint32_t()>& getRandomSource() const { return m_source; }
    /// A reproducible source: the same seed gives the same draws.
    void seedRandom(uint32_t seed);
    /// The seed of a random source of its own for `stream` (decoration that must not move the shared draws):
    /// derived from the last `seedRandom` seed, so a seeded run gets the same one every time; from arc4random
    /// when nothing was seeded. Takes no draw from the shared source.
    uint32_t seedFor(uint32_t stream) const;

private:
    GSUtil() = default;

    uint32_t draw();
    float drawFraction();

    struct KeywordDataSet
    {
        std::string keyword;
        uint8_t r, g, b;
    };

    std::function<uint32_t()> m_source;
    bool m_seeded = false;
    uint32_t m_seed = 0;
    std::vector<KeywordDataSet> m_keywords;
    /// The folders `prefetchPreloadImages` named, so that `preloadResources` lets go of exactly those.
    std::vector<std::string> m_prefetchFolders;
};
