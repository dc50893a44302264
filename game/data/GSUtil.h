#pragma once

#include <cstdint>
#include <functional>
#include <string>

/// The game's utility singleton, the part the data layer itself needs: its identity, random numbers, text
/// helpers, the platform bridge, reminders and the tab counter. Sound, music, the preload, save-all and
/// quitting reach the audio engine or the screens: `GSUtilSound` and `GSUtilScreens` in game/screens.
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

    // Platform bridge: each forwards to the platform function of the same name (GSUtilIOS).

    void tweet(const char* text, const char* imagePath);
    void sendScreenName(const std::string& name);
    void sendEvent(const std::string& category, const std::string& action, const std::string& label);
    bool canShowVideoAd();
    void setFooterAdVisible(bool visible);
    void openRecommendApps();
    void openMakerHomepage();
    /// Cancels every scheduled reminder and clears the badge.
    void cancelLocalNotifications();

    // Reminders and tab counter.

    /// The four reminders when notifications are on and the first tutorial
    /// is done. Reminders still pending are cancelled first, so leaving the
    /// app twice never piles them up.
    void scheduleLocalNotifications();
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

    std::function<uint32_t()> m_source;
    bool m_seeded = false;
    uint32_t m_seed = 0;
};
