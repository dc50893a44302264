#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{
class Label;
struct Color3B;
} // namespace engine

/// The game's utility calls that reach the scene graph, the text layer or the screens on stage: keyword
/// colouring, the start-up preload, save-all, the rewarded video, the back key and quitting. The data
/// layer's part is `GSUtil`. Main thread only.
class GSUtilScreens
{
public:
    /// The single object, created on first use and never destroyed.
    static GSUtilScreens* getInstance();

    /// Paints `keyword` in `colour` in the label, and again every keyword of
    /// an earlier call in its own colour: the list of keywords only grows.
    void colorKeyWord(engine::Label* label, const std::string& keyword, const engine::Color3B& colour);

    /// Stops sounds, clears scheduled reminders, preloads the tap sound, the
    /// sprite sheets and the particle textures.
    void preloadResources();
    /// Starts decoding the pictures of the sheets `preloadResources` always loads, on worker threads, so
    /// that it only uploads them. `folder` is the resource folder ("hd", "sd" or empty) the search paths
    /// will name: this may run before they are set.
    void prefetchPreloadImages(const std::string& folder);

    /// Pauses the music, then shows the rewarded video.
    void showVideoAd();

    /// Copies the state of the screens on stage into GameSettings and the
    /// records and writes them as one SaveStep (a kill leaves it whole or not
    /// begun); nothing at all while the tutorial step is 1 or more. Asks the
    /// screens through `SaveAllSources`.
    void saveAll();
    /// Reminders, then the Director ends.
    void quitGame();
    /// The back key of top screens: ends the game only where the platform
    /// allows it (never here).
    void onBackKey();

private:
    GSUtilScreens() = default;

    struct KeywordDataSet
    {
        std::string keyword;
        uint8_t r, g, b;
    };

    std::vector<KeywordDataSet> m_keywords;
    /// The folders `prefetchPreloadImages` named, so that `preloadResources` lets go of exactly those.
    std::vector<std::string> m_prefetchFolders;
};
