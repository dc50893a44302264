// The play-script check of the background music: which track plays, at what
// volume, or that none does.
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioEngineImpl.h"
#include "engine/audio/AudioPlayer.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"
#include "game/data/GameSettings.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

using engine::experimental::AudioEngine;

/// The stored music's track (file name without extension) while it plays; "none" otherwise.
std::string playingTrack(float& volume)
{
    // Starts volume at 0 so a caller reading it after "none" sees 0.
    const int id = GameSettings::getInstance()->getBgmAudioID();
    volume = 0.0f;
    engine::experimental::AudioEngineImpl* impl = AudioEngine::getImpl();
    const engine::experimental::AudioPlayer* player = impl ? impl->getPlayer(id) : nullptr;
    // A missing player or any state other than PLAYING, paused for instance, reads as "none".
    if (!player || AudioEngine::getState(id) != AudioEngine::AudioState::PLAYING)
        return "none";
    volume = AudioEngine::getVolume(id);
    // Reduces the path to the file name without extension: "audio/title.ogg" gives "title".
    return std::filesystem::path(player->getFilePath()).stem().string();
}

} // namespace

void registerMusicScriptCommands(ScriptCommandTable& table)
{
    table.add("expect-music",
              {"expect-music TRACK|none [VOLUME] [WITHIN]",
               [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
               {
                   std::string track;
                   float volume = 0.0f;
                   int within = 0;
                   if (!line.argumentCount(1, 3, error) || !line.text(0, "TRACK", track, error))
                       return nullptr;
                   // With only TRACK any volume passes. WITHIN is read only when VOLUME is given,
                   // so a bare track check keeps within at 0.
                   const bool anyVolume = line.args.size() < 2;
                   if (!anyVolume && (!line.decimal(1, "VOLUME", volume, error) || !readWithin(line, 2, within, error)))
                       return nullptr;
                   return expectWithin(
                       within,
                       [track, volume, anyVolume](std::string& got)
                       {
                           float playing = 0.0f;
                           const std::string name = playingTrack(playing);
                           char text[64];
                           // got reads like "title 0.80", or just "none"; two decimals fit well
                           // within 64 bytes.
                           std::snprintf(text, sizeof(text), " %.2f", static_cast<double>(playing));
                           got = name == "none" ? name : name + text;
                           // The track name must match exactly, and the volume must be within
                           // 0.01: expected 0.8 passes at 0.805 but not at 0.82. The volume is
                           // ignored when expecting "none".
                           return name == track &&
                                  (anyVolume || track == "none" || std::fabs(playing - volume) < 0.01f);
                       },
                       "music " + track);
               },
               nullptr});

    // One music stream at a time: a track left playing unheard still holds
    // its source and stream thread, which this count shows.
    table.add("expect-music-streams", {"expect-music-streams N [WITHIN]",
                                       [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                                       {
                                           // N is read with count and compared exactly, so extra
                                           // streams fail as well as missing ones.
                                           int streams = 0;
                                           int within = 0;
                                           if (!line.argumentCount(1, 2, error) ||
                                               !line.count(0, "N", streams, error) ||
                                               !readWithin(line, 1, within, error))
                                               return nullptr;
                                           return expectWithin(
                                               within,
                                               [streams](std::string& got)
                                               {
                                                   // The number of music streams the audio engine still
                                                   // holds, whether heard or not.
                                                   const size_t alive = AudioEngine::getMusicStreamCount();
                                                   got = std::to_string(alive);
                                                   return alive == static_cast<size_t>(streams);
                                               },
                                               std::to_string(streams) + " music stream(s) alive");
                                       },
                                       nullptr});
}
