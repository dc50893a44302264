/*
 * A gtest fixture for the story screens that builds every file they load inside the test folder
 * during SetUp. It writes pictures, a sprite sheet, two font copies, particle files and CAF tones,
 * and on request the story, mission and heroine tables. Audio goes through the loopback output,
 * and each tick mixes one frame of sound before drawing. RecordingPlatform keeps the screen names,
 * events and footer changes the game reports. TearDown ends the director before the audio engine,
 * then drops the cached records and singletons so the next test reads the files again.
 */
#pragma once

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioEngineImpl.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/core/FileUtils.h"
#include "engine/core/PoolManager.h"
#include "engine/core/StringUtils.h"
#include "engine/core/UserDefault.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/TransitionScene.h"

#include "game/data/GSUtil.h"
#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/data/MissionSaveData.h"
#include "game/data/SaveStep.h"
#include "game/data/VoiceZukanDM.h"
#include "game/data/ZukanDM.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/mission/MissionClearLayer.h"
#include "game/screens/story/ChapterProgress.h"
#include "game/screens/story/StoryLayer.h"
#include "game/screens/story/StoryTitleScene.h"

#include "scene/particles/ParticleTestSupport.h"
#include "support/SheetFixtures.h"
#include "text/FontFixtures.h"
#include "ui/UiFixture.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test
{

/// A table row of texts.
inline engine::Value textRow(std::initializer_list<std::pair<const char*, std::string>> fields)
{
    // Every value is stored as text, numbers too: {"story", "3"} gives row["story"] == "3". If a
    // key is repeated, the later field overwrites the earlier one.
    engine::ValueMap row;
    for (const auto& field : fields)
        row[field.first] = engine::Value(field.second);
    return engine::Value(row);
}

/// Analytics events the game sends, recorded.
class RecordingPlatform : public GSUtilPlatform
{
public:
    // The callback is never called, so a tweet never reports success or failure.
    void tweet(const std::string&, const std::string&, const std::function<void(bool)>&) override {}
    // Names are kept in call order, so a test can check the sequence of screens.
    void sendScreenName(const std::string& name) override { screens.push_back(name); }
    void sendEvent(const std::string& category, const std::string& action, const std::string& label) override
    {
        // Each event is joined as "category/action/label"; ("story", "tap", "3") is stored as
        // "story/tap/3".
        events.push_back(category + "/" + action + "/" + label);
    }
    // Always false, so the game never takes its video-ad path here.
    bool canShowVideoAd() override { return false; }
    void showVideoAd(const std::string&, const std::string&) override {}
    void showInterstitial(bool) override {}
    // Keeps every call, repeats included, in order.
    void setFooterAdVisible(bool visible) override { footer.push_back(visible); }
    void showReviewDialog() override {}
    void openRecommendApps() override {}
    void openMakerHomepage() override {}
    void cancelLocalNotifications() override {}
    void scheduleLocalNotification(const std::string&, const std::string&, int, int, bool) override {}
    // Every key gives an empty string.
    std::string localizedString(const std::string&) override { return ""; }

    std::vector<std::string> screens;
    std::vector<std::string> events;
    std::vector<bool> footer;
};

/// The story's screens on a 320 x 568 point window (drawn into the 64 x 64 surface) with the game's
/// resources made small: pictures, one sprite sheet with every frame, fonts, particles, sounds and the
/// tables a test writes. Sound renders through the loopback device, one frame's worth per frame.
class StoryTest : public UiFixture
{
protected:
    using AudioEngine = engine::experimental::AudioEngine;

    engine::Size viewSize() const override { return engine::Size(320.0f, 568.0f); }

    void SetUp() override
    {
        // Set before anything starts OpenAL, so no real audio device is opened.
        setenv("ALSOFT_DRIVERS", "null", 1);
        // The output is chosen before UiFixture::SetUp creates the director, so all sound goes to
        // the loopback.
        AudioEngine::setOutput(AudioEngine::Output::Loopback);
        UiFixture::SetUp();
        // After a fatal failure the director can't be relied on, so the steps that use it are
        // skipped.
        if (HasFatalFailure())
            return;
        AudioEngine::setScheduler(director->getScheduler());
        // Saved records land under documents in the test folder, which is where savedRecord reads
        // them back.
        setenv("ENGINE_WRITABLE_DIR", dir.file("documents").c_str(), 1);
        setenv("ENGINE_CACHES_DIR", dir.file("caches").c_str(), 1);
        // The platform is a member of this fixture; TearDown clears the pointer before the fixture
        // is destroyed.
        GSUtilIOS::setPlatform(&platform);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // The settings read the item table, and an empty "arr" is enough for them.
        files->writeValueMapToFile({{"arr", engine::Value(engine::ValueVector{})}}, dir.file("ItemList.plist"));
        std::filesystem::create_directories(dir.file("fonts"));
        // copy_file with default options throws if the target exists, so each SetUp needs a fonts
        // folder without these files.
        std::filesystem::copy_file(kDejaVuSans, dir.file("fonts/GameSans-Medium.ttf"));
        std::filesystem::copy_file(kDejaVuSans, dir.file("fonts/GameSans-Heavy.ttf"));
        writePictures();
        writeSheet();
        // Both particle files share one gravity setup, textured with the 4 x 4 dot.png written by
        // writePictures.
        for (const char* name : {"warp.plist", "awa.plist"})
        {
            engine::ValueMap particles = gravityPlist();
            particles["textureFileName"] = "dot.png";
            writePlist(dir.file(name), particles);
        }
        // Effects and voices are 0.1 s, so they end within a few ticks. The two music tracks last
        // 1 s.
        for (const char* name : {"Sound_Warp", "Sound_StoryTitle", "Sound_MissionClear", "927", "Sound_Tap",
                                 "Sound_SerifuTap", "Sound_Cancel"})
            writeTone(name, 0.1);
        for (const char* name : {"BGMStory01", "BGMStory02"})
            writeTone(name, 1.0);
        // Dropped after all the writes so that file lookups see the new files.
        files->purgeCachedEntries();
    }

    void TearDown() override
    {
        // Cleared first so a hook set by one test does not reach the next.
        SaveStep::setBoundaryHook(nullptr);
        ScreenRegistry::clear();
        // Checked because the director is missing when SetUp stopped early.
        if (director)
        {
            // Screens go first: their destructors stop their sounds.
            director->end();
            director->mainLoop();
            director = nullptr;
        }
        // The engine ends only after the screens are gone. The output goes back to Device and the
        // scheduler is cleared so no later test inherits the loopback.
        AudioEngine::end();
        AudioEngine::setOutput(AudioEngine::Output::Device);
        AudioEngine::setScheduler(nullptr);
        GSUtilIOS::setPlatform(nullptr);
        // Done before UserDefault is destroyed, so no record instance keeps data that the next
        // test should read from files.
        resetRecords();
        engine::UserDefault::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        UiFixture::TearDown();
        unsetenv("ENGINE_WRITABLE_DIR");
        unsetenv("ENGINE_CACHES_DIR");
    }

    /// Forgets every saved record held in memory: the next use reads the files, as after a restart.
    static void resetRecords()
    {
        GameSettings::resetInstance();
        MissionSaveData::resetInstance();
        VoiceZukanDM::resetInstance();
        ZukanDM::resetInstance();
    }

    static GameSettings* settings() { return GameSettings::getInstance(); }

    /// One frame of 1/60 s, with its sound mixed.
    void tick()
    {
        // A failed ASSERT here returns from tick only, so run goes on to the next frame.
        ASSERT_TRUE(AudioEngine::waitUntilIdle(30.0));
        // The impl can be null, for example after AudioEngine::end; nothing is mixed then.
        if (AudioEngine::getImpl())
        {
            // 735 frames at 44100 Hz is 1/60 s, with two int16 samples per frame. The mixed output
            // is thrown away; rendering only moves playback forward.
            std::vector<int16_t> out(735 * 2);
            AudioEngine::renderLoopback(out.data(), 735);
        }
        frame();
    }

    void run(double seconds)
    {
        // Rounds to whole frames: run(0.5) gives 30 ticks, run(0.01) gives 1, and run(0.005) gives
        // 0.
        const int frames = static_cast<int>(std::lround(seconds * 60.0));
        for (int i = 0; i < frames; ++i)
            tick();
    }

    /// Sounds alive now: file name without ".caf" and volume.
    static std::vector<std::pair<std::string, float>> sounds()
    {
        std::vector<std::pair<std::string, float>> live;
        engine::experimental::AudioEngineImpl* impl = AudioEngine::getImpl();
        // Only ids 0 to 1999 are probed, so a player with a higher id is not listed.
        for (int id = 0; impl && id < 2000; ++id)
        {
            if (const engine::experimental::AudioPlayer* player = impl->getPlayer(id))
            {
                // stem() removes both folder and extension: ".../BGMStory01.caf" gives
                // "BGMStory01".
                std::string name = std::filesystem::path(player->getFilePath()).stem().string();
                live.emplace_back(name, AudioEngine::getVolume(id));
            }
        }
        return live;
    }

    static int countSound(const std::string& name)
    {
        int count = 0;
        // The bool comparison adds 1 for each match, so two live copies of one sound count 2.
        for (const auto& sound : sounds())
            count += sound.first == name;
        return count;
    }

    /// Music tracks alive (names starting "BGM").
    static int musicStreams()
    {
        int count = 0;
        for (const auto& sound : sounds())
            count += sound.first.rfind("BGM", 0) == 0;
        return count;
    }

    void writeTone(const std::string& name, double seconds)
    {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(dir.file(name + ".caf").c_str(), SFM_WRITE, &info);
        // On failure this returns from writeTone only. The caller keeps going, and the file is
        // simply missing.
        ASSERT_NE(file, nullptr);
        // Samples = seconds × 44100, truncated; 0.1 s gives 4410 mono samples of a 440 Hz sine
        // with peak 8000.
        std::vector<int16_t> data(static_cast<size_t>(seconds * 44100));
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 44100));
        sf_writef_short(file, data.data(), static_cast<sf_count_t>(data.size()));
        sf_close(file);
    }

    void writeColour(const std::string& name, int width, int height, engine::Color4B colour)
    {
        // The lambda ignores its coordinates, so the picture is one solid colour.
        writeRgbaPng(dir.file(name), width, height, [colour](int, int) { return colour; });
    }

    void writePictures()
    {
        const engine::Color4B grey(128, 128, 128, 255);
        for (const char* name : {"c_100.png", "c_200.png", "c_300.png"})
            writeColour(name, 40, 100, engine::Color4B(200, 100, 100, 255));
        for (const char* name : {"StoryBG01.png", "StoryBG03.png", "GameBack100.png", "GameBack101.png"})
            writeColour(name, 320, 568, grey);
        for (const char* name : {"bg_serif_100.png", "bg_serif_101.png", "bg_serif_102.png"})
            writeColour(name, 300, 110, engine::Color4B(250, 250, 250, 255));
        // Writes prdct_1.png to prdct_10.png, one 32 x 40 picture per chapter.
        for (int chapter = 1; chapter <= 10; ++chapter)
            writeColour("prdct_" + std::to_string(chapter) + ".png", 32, 40, engine::Color4B(0, 0, 200, 255));
        writeColour("prdct_tobe.png", 32, 40, engine::Color4B(0, 200, 0, 255));
        writeColour("prdct_end.png", 32, 40, engine::Color4B(200, 0, 0, 255));
        writeColour("bg_mc.png", 64, 64, grey);
        writeColour("txt_mc.png", 64, 16, grey);
        writeColour("pop_bg_mis.png", 300, 440, grey);
        writeColour("dot.png", 4, 4, engine::Color4B(255, 255, 255, 255));
        writeColour("sheet.png", 64, 64, engine::Color4B(255, 255, 0, 255));
    }

    void writeSheet()
    {
        engine::ValueMap frames;
        // Every frame starts at the sheet's origin with its own size; add("x", 10, 10) gives the
        // rect "{{0,0},{10,10}}".
        auto add = [&frames](const std::string& name, int width, int height)
        {
            const std::string size = "{" + std::to_string(width) + "," + std::to_string(height) + "}";
            frames[name] = sheetFrame("{{0,0}," + size + "}", "{0,0}", size);
        };
        for (const char* name : {"nextmark100.png", "nextmark101.png", "nextmark102.png"})
            add(name, 10, 10);
        for (const char* name :
             {"btn_again.png", "btn_story_back.png", "btn_collect_story.png", "btn_back.png", "btn_ok.png"})
            add(name, 60, 20);
        add("bg_list.png", 60, 50);
        add("bg_mission_list.png", 60, 40);
        for (const char* name :
             {"icon_mission_100.png", "icon_mission_101.png", "icon_mission_300.png", "icon_mission_301.png",
              "icon_mission_400.png", "icon_mission_401.png", "icon_mission_500.png", "icon_mission_501.png",
              "txt_rare_101.png", "txt_rare_102.png", "txt_rare_103.png", "txt_rare_104.png"})
            add(name, 20, 20);
        // Gives cb_frame_100 to cb_frame_139; unlike the other frames, these names have no ".png".
        for (int id = 0; id < 40; ++id)
            add(engine::StringUtils::format("cb_frame_1%02d", id), 20, 20);
        writePlist(dir.file("sheet.plist"), sheet(frames, 2, "sheet.png"));
        // Loaded into the frame cache once per test; TearDown destroys the cache.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir.file("sheet.plist"));
    }

    /// Writes a table "NAME.plist" whose root key holds `rows`.
    void writeTable(const std::string& name, const std::string& root, const engine::ValueVector& rows)
    {
        writePlist(dir.file(name + ".plist"), {{root, engine::Value(rows)}});
        // Purged so that a table rewritten within a test is read fresh.
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }

    /// The script: chapter 3 with an opening of two rows and an ending with voices, a change of music, a
    /// flash on a keyworded line; one-row parts for chapters 4, 9 and 10. Voices 10301, 10350, 10352.
    void writeStory()
    {
        // The colour parts are strings, like every other cell in the tables.
        engine::ValueMap keyword{{"strong_word", engine::Value("秘密")},
                                 {"color_r", engine::Value("248")},
                                 {"color_g", engine::Value("82")},
                                 {"color_b", engine::Value("145")}};
        engine::ValueMap flashRow = textRow({{"story", "3"},
                                             {"oped", "1"},
                                             {"user", "0"},
                                             {"word", "这是秘密哦"},
                                             {"voice", "10352"},
                                             {"flash", "c_300"}})
                                        .asValueMap();
        // Attached after the conversion because textRow can only hold strings, while "keyword" is
        // an array of maps.
        flashRow["keyword"] = engine::Value(engine::ValueVector{engine::Value(keyword)});
        engine::ValueVector rows{
            textRow({{"story", "3"},
                     {"oped", "0"},
                     {"user", "2"},
                     {"word", "夜里的水族馆传来奇怪的光"},
                     {"chara", "c_200"},
                     {"storyBG", "StoryBG03"},
                     {"bgm", "BGMStory01"},
                     {"baseChara", "c_300"},
                     {"baseBG", "GameBack101"},
                     {"charaAction", "0"}}),
            textRow({{"story", "3"}, {"oped", "0"}, {"user", "0"}, {"word", "那道光"}, {"voice", "10301"}}),
            textRow({{"story", "3"},
                     {"oped", "1"},
                     {"user", "0"},
                     {"word", "原来是水母"},
                     {"chara", "c_200"},
                     {"storyBG", "StoryBG03"},
                     {"bgm", "BGMStory01"},
                     {"voice", "10350"},
                     {"charaAction", "2"},
                     {"waitTime", "0.2"}}),
            textRow({{"story", "3"}, {"oped", "1"}, {"user", "1"}, {"word", "真漂亮"}, {"changebgm", "BGMStory02"}}),
            engine::Value(flashRow),
            textRow({{"story", "3"}, {"oped", "1"}, {"user", "2"}, {"word", "约好了"}}),
        };
        // The outer loop is chapter and the inner loop is part, so the rows run 4/0, 4/1, 9/0 and
        // so on.
        for (int chapter : {4, 9, 10})
        {
            for (int part : {0, 1})
            {
                const std::string c = std::to_string(chapter);
                rows.push_back(textRow({{"story", c},
                                        {"oped", std::to_string(part)},
                                        {"user", "2"},
                                        {"word", "第" + c + "话"},
                                        {"chara", "c_300"},
                                        {"storyBG", "StoryBG01"},
                                        {"bgm", "BGMStory01"},
                                        {"baseChara", "c_300"},
                                        {"baseBG", "GameBack100"}}));
            }
        }
        writeTable("StoryInfo", "info", rows);
        // Voice files are 0.5 s and named by the ids in the script's "voice" cells.
        for (const char* voice : {"10301", "10350", "10352"})
            writeTone(voice, 0.5);
    }

    /// Missions of chapter 3 (8 gifts, rarity targets 4 and 1, creatures 2 and 3); creature tables for ids 1
    /// and 2.
    void writeMissionTables()
    {
        // "rare" and "trevanid" are arrays, which textRow can't build, so they are set afterwards.
        engine::ValueMap row = textRow({{"story_memo", "3"}, {"present_cnt", "8"}}).asValueMap();
        row["rare"] = engine::Value(engine::ValueVector{engine::Value("4"), engine::Value("1")});
        row["trevanid"] = engine::Value(engine::ValueVector{engine::Value("2"), engine::Value("3")});
        writeTable("MissionInfo", "info", {engine::Value(row)});
        writeTable("TrevanidLastInfo", "status",
                   {textRow({{"id", "1"}, {"type", "11"}, {"rareLv", "1"}}),
                    textRow({{"id", "2"}, {"type", "12"}, {"rareLv", "2"}})});
        writeTable("TrevanidItem", "status",
                   {textRow({{"typeno", "11"}, {"name", "海星"}}), textRow({{"typeno", "12"}, {"name", "水母"}})});
    }

    /// Heroine lines: ids 5 and 7 of love 0, 6 of love 3, 8 of love 6, and a tier line (-1).
    void writeHeroineLines()
    {
        writeTable("SerifuItem", "serifu",
                   {textRow({{"id", "-1"}, {"love", "0"}, {"word", "a"}}),
                    textRow({{"id", "5"}, {"love", "0"}, {"word", "b"}}),
                    textRow({{"id", "6"}, {"love", "3"}, {"word", "c"}}),
                    textRow({{"id", "7"}, {"love", "0"}, {"word", "d"}}),
                    textRow({{"id", "8"}, {"love", "6"}, {"word", "e"}})});
    }

    /// The record file `name` read back from the writable folder.
    engine::ValueMap savedRecord(const std::string& name)
    {
        // Records are read from documents/<bundle id>.<name>.svd, the folder that
        // ENGINE_WRITABLE_DIR points to.
        const std::string path =
            dir.file("documents/" + GSUtil::getInstance()->getBundleIdentifier() + "." + name + ".svd");
        return engine::FileUtils::getInstance()->getValueMapFromFile(path);
    }

    static std::string savedText(const engine::ValueMap& map, const std::string& key)
    {
        auto it = map.find(key);
        return it == map.end() ? std::string("<none>") : it->second.asString();
    }

    /// The class or node name of the running scene's first layer; "transition" during a fade.
    std::string runningScreen()
    {
        engine::Scene* running = director->getRunningScene();
        if (!running)
            return "none";
        // Checked before the children, so a fade reports "transition" whatever it contains.
        if (dynamic_cast<engine::TransitionScene*>(running))
            return "transition";
        // The first child that has a name or a known type decides the answer. A name wins over the
        // type, and children that match neither are skipped.
        for (engine::Node* child : running->getChildren())
        {
            if (!child->getName().empty())
                return child->getName();
            if (dynamic_cast<StoryLayer*>(child))
                return "StoryLayer";
            if (dynamic_cast<StoryTitleScene*>(child))
                return "StoryTitleScene";
            if (dynamic_cast<MissionClearLayer*>(child))
                return "MissionClearLayer";
        }
        return "other";
    }

    /// Replaces the running scene at once and lets it enter.
    void show(engine::Scene* next)
    {
        // The single tick lets the new scene enter before the test looks at it.
        director->replaceScene(next);
        tick();
    }

    // Its address is handed to GSUtilIOS in SetUp, so it must live as long as the fixture does.
    RecordingPlatform platform;
};

} // namespace test
