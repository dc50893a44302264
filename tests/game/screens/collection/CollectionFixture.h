#pragma once

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioEngineImpl.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/core/FileUtils.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/scene/Scene.h"

#include "game/data/DataFiles.h"
#include "game/data/VoiceZukanDM.h"
#include "game/screens/InsideBand.h"
#include "game/screens/NodeBox.h"
#include "game/screens/OnProfileWindow.h"
#include "game/screens/WidgetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace test
{

/// The collection and settings screens over the generated resources, with the mixed sound rendered one
/// frame's worth per `tick`, so voices end and music can be heard.
class CollectionTest : public WidgetTest
{
protected:
    /// The loudest sample of silence: the mixer's dither.
    static constexpr int kSilent = 2;

    /// One frame of 1/60 s with its sound mixed; the loudest sample of that frame.
    int tick()
    {
        EXPECT_TRUE(AudioEngine::waitUntilIdle(30.0));
        int peak = 0;
        if (AudioEngine::getImpl())
        {
            std::vector<int16_t> out(735 * 2);
            AudioEngine::renderLoopback(out.data(), 735);
            for (int16_t sample : out)
                peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        frame();
        return peak;
    }

    /// The loudest sample over `count` frames.
    int ticks(int count)
    {
        int peak = 0;
        for (int i = 0; i < count; ++i)
            peak = std::max(peak, tick());
        return peak;
    }

    /// Shows `made` as the running scene and lets it settle.
    void show(engine::Scene* made)
    {
        ASSERT_NE(made, nullptr);
        director->replaceScene(made);
        ticks(3);
    }

    /// Sounds alive now: file name without ".caf" and volume.
    static std::vector<std::pair<std::string, float>> liveSounds()
    {
        std::vector<std::pair<std::string, float>> live;
        engine::experimental::AudioEngineImpl* impl = AudioEngine::getImpl();
        for (int id = 0; impl && id < 2000; ++id)
        {
            if (const engine::experimental::AudioPlayer* player = impl->getPlayer(id))
                live.emplace_back(std::filesystem::path(player->getFilePath()).stem().string(),
                                  AudioEngine::getVolume(id));
        }
        return live;
    }

    /// Music tracks alive (names starting "BGM").
    static std::vector<std::pair<std::string, float>> liveMusic()
    {
        std::vector<std::pair<std::string, float>> music;
        for (const auto& sound : liveSounds())
        {
            if (sound.first.rfind("BGM", 0) == 0)
                music.push_back(sound);
        }
        return music;
    }

    /// Voices `ids` unlocked in the shared record with `value` ("0" not yet heard, "1" heard).
    static void unlockVoices(std::initializer_list<int> ids, const char* value)
    {
        for (int id : ids)
            VoiceZukanDM::getInstance()->getDict()->setObject(engine::__String::create(value),
                                                              engine::StringUtils::format("ZukanID_%d", id));
    }

    /// The saved record `name` as read from disk (empty when there is no file).
    static engine::ValueMap savedRecord(const std::string& name)
    {
        return engine::FileUtils::getInstance()->getValueMapFromFile(DataFiles::recordPath(name));
    }
};

/// The content box of `node` in window points.
inline engine::Rect worldBox(const engine::Node* node)
{
    return NodeBox::world(node);
}

} // namespace test
