/*
 * A gtest fixture that builds a running phone-sized scene for aquarium tests. SetUp runs the base
 * set-up, points the writable and caches folders into the test folder, and writes every data table
 * as a plist. It then writes frames, images, particles and fonts, purging the file cache after
 * each batch so the engine sees the new files. It then hooks the clock and the random source to
 * fixture members. TearDown undoes each hook and resets the singletons so state does not leak into
 * the next test. Tests move time by changing now and calling runSeconds, and fix outcomes by
 * queuing draws computed with drawFor or fraction.
 */
#pragma once

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/PoolManager.h"
#include "engine/core/StringUtils.h"
#include "engine/core/UserDefault.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"

#include "game/data/GSUtil.h"
#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/data/TrevanidStateRecord.h"
#include "game/data/ZukanDM.h"

#include "support/SheetFixtures.h"
#include "ui/UiFixture.h"

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test
{

/// A phone-sized (320 x 568 points) running scene for the aquarium and its creatures: the creature tables,
/// frames and images they load, a wall clock set by hand (`now`), scripted random draws (`script`; after
/// the script a fixed LCG) and the sound-effect switch off.
class AquariumFixture : public UiFixture
{
protected:
    static constexpr float kW = 320.0f;
    static constexpr float kH = 568.0f;

    // Gives the base fixture the 320 x 568 size for its view.
    engine::Size viewSize() const override { return engine::Size(kW, kH); }

    void SetUp() override
    {
        UiFixture::SetUp();
        // If the base set-up already failed fatally, the scene is not usable, so nothing is
        // written.
        if (HasFatalFailure())
            return;
        // The third argument 1 overwrites any value the shell or an earlier test left; TearDown
        // unsets both variables.
        setenv("ENGINE_WRITABLE_DIR", dir.file("documents").c_str(), 1);
        setenv("ENGINE_CACHES_DIR", dir.file("caches").c_str(), 1);
        // The documents folder is created up front because the variable above points at it.
        files()->createDirectory(dir.file("documents/"));
        // Each table is a plist named after it in the test folder. ItemList holds an empty array,
        // so the game starts with no items.
        writeTable("ItemList", {{"arr", engine::Value(engine::ValueVector{})}});
        writeTable("TrevanidInfo", {{"status", engine::Value(growthRows())}});
        writeTable("TrevanidLastInfo", {{"status", engine::Value(catchableRows())}});
        writeTable("TrevanidItem", {{"status", engine::Value(kindRows())}});
        writeTable("AquariumInfo", {{"info", engine::Value(aquariumEntries())}});
        writeTable("TutorialItem", {{"serifu", engine::Value(tutorialRows())}});
        writeArt();
        writeImages();
        // The lambda reads now on every call, so a test can change now between steps without
        // hooking the clock again.
        TrevanidStateRecord::setClock([this] { return now; });
        GSUtil::getInstance()->setRandomSource(
            [this]
            {
                // Scripted draws are returned first, in the order they were queued.
                if (!m_draws.empty())
                {
                    const uint32_t next = m_draws.front();
                    m_draws.pop_front();
                    return next;
                }
                // Once the script is used up, an LCG takes over. Unsigned arithmetic wraps it mod
                // 2^32, and starting from 7 it gives the same sequence in every test; the first
                // value is 7*1664525+1013904223 = 1025555898.
                m_lcg = m_lcg * 1664525u + 1013904223u;
                return m_lcg;
            });
        // Sound effects and music are both switched off in the settings.
        GameSettings::getInstance()->setSESound(false);
        GameSettings::getInstance()->setBGMSound(false);
    }

    void TearDown() override
    {
        UiFixture::TearDown();
        // The clock and random hooks capture this, which dies with the fixture, so they are
        // cleared here.
        TrevanidStateRecord::setClock(nullptr);
        GSUtil::getInstance()->setRandomSource(nullptr);
        GSUtilIOS::setPadQuery(nullptr);
        // The singletons are reset so the next test reads its own freshly written tables and
        // settings.
        GameSettings::resetInstance();
        ZukanDM::resetInstance();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::UserDefault::destroyInstance();
        engine::resetLogOnce();
        // The variables are unset only after the base teardown has run.
        unsetenv("ENGINE_WRITABLE_DIR");
        unsetenv("ENGINE_CACHES_DIR");
    }

    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }

    void writeTable(const std::string& name, const engine::ValueMap& table)
    {
        // A failed ASSERT here returns from this helper only. The purge makes the engine's file
        // cache notice the new plist.
        ASSERT_TRUE(files()->writeValueMapToFile(table, dir.file(name + ".plist")));
        files()->purgeCachedEntries();
    }

    /// The frames, pictures, particles and fonts the aquarium's screens load, once per test.
    void writeArt()
    {
        // Frame names and their sizes in points; each size maps to one shared white image in
        // addFrame.
        const std::pair<const char*, std::pair<int, int>> frames[] = {
            {"fkds_100.png", {130, 50}},     {"fkds_101.png", {130, 50}},     {"ttl_Aqua100.png", {120, 30}},
            {"ttl_Aqua101.png", {120, 30}},  {"ttl_Aqua102.png", {120, 30}},  {"ttl_Aqua103.png", {120, 30}},
            {"bg_skPoint.png", {96, 22}},    {"movie.png", {48, 48}},         {"btn_item_off.png", {72, 40}},
            {"btn_item_on.png", {72, 40}},   {"btn_back.png", {60, 30}},      {"btn_close.png", {36, 36}},
            {"navi_off_01.png", {64, 52}},   {"bg_mazeru.png", {76, 250}},    {"btn_mazeru_off.png", {64, 40}},
            {"btn_mazeru_on.png", {64, 40}}, {"mtr_bg.png", {40, 170}},       {"mtr_good_y.png", {34, 36}},
            {"mtr_cursor.png", {46, 12}},    {"btn_twitter.png", {80, 34}},   {"btn_ok.png", {100, 40}},
            {"txt_rare_101.png", {120, 30}}, {"txt_rare_102.png", {120, 30}}, {"txt_rare_103.png", {120, 30}},
            {"txt_rare_104.png", {120, 30}}, {"navibg.png", {320, 60}},       {"navi_on_02.png", {64, 52}},
            {"navi_off_02.png", {64, 52}},   {"navi_off_03.png", {64, 52}},   {"navi_off_04.png", {64, 52}},
            {"navi_off_05.png", {64, 52}},   {"ing_new.png", {20, 20}},       {"btn_yes.png", {100, 40}},
            {"btn_stop.png", {100, 40}},     {"btn_tukau.png", {100, 40}},    {"item_icon_202", {100, 100}},
            {"img_an.png", {60, 60}},        {"nextmark_t.png", {16, 16}},    {"img_hand01", {40, 40}},
            {"img_circle02", {80, 50}},      {"img_circle03", {60, 60}},      {"img_circle06", {40, 40}},
            {"item_icon_201", {100, 100}},
        };
        for (const auto& f : frames)
            addFrame(f.first, f.second.first, f.second.second);
        const auto white = [](int, int) { return engine::Color4B(255, 255, 255, 255); };
        // Tank backgrounds bg_Aquarium100.png to bg_Aquarium103.png, one per tank in
        // aquariumEntries.
        for (int tank = 0; tank < 4; ++tank)
            writeRgbaPng(dir.file(engine::StringUtils::format("bg_Aquarium10%d.png", tank)), 32, 57, white);
        for (const char* file :
             {"bg_newcam_100.png", "bg_newcam_101.png", "bg_right01.png", "bg_right02.png", "txt_newcam_101.png",
              "txt_newcam_102.png", "txt_newcam_103.png", "txt_newcam_104.png", "bannerAd.png"})
            writeRgbaPng(dir.file(file), 32, 40, white);
        for (const char* file : {"bg_itemArea.png", "pop_bg_sho.png"})
            writeRgbaPng(dir.file(file), 280, 200, white);
        for (const char* file : {"bg_tutorial_srif_100.png", "bg_tutorial_srif_101.png"})
            writeRgbaPng(dir.file(file), 300, 80, white);
        // These two emitters run endlessly, while the four below stop after 0.2 s (see particles).
        for (const char* plist : {"radian.plist", "Bubble.plist"})
            writePlist(dir.file(plist), particles(-1.0f));
        for (const char* plist : {"rise.plist", "Explosion.plist", "speed.plist", "moto.plist"})
            writePlist(dir.file(plist), particles(0.2f));
        std::filesystem::create_directories(dir.file("fonts"));
        // Both font names get a copy of one system font, so that file must exist on the test
        // machine or copy_file throws. overwrite_existing lets a second copy into the same folder
        // succeed.
        for (const char* font : {"fonts/GameSans-Heavy.ttf", "fonts/GameSans-Medium.ttf"})
            std::filesystem::copy_file("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", dir.file(font),
                                       std::filesystem::copy_options::overwrite_existing);
        files()->purgeCachedEntries();
    }

    /// A small untextured emitter running `duration` seconds (-1: endless).
    static engine::ValueMap particles(float duration)
    {
        engine::ValueMap d;
        // Ten particles of 0.3 s each keep every emitter small.
        d["maxParticles"] = 10;
        d["emitterType"] = 0;
        d["particleLifespan"] = 0.3f;
        d["duration"] = duration;
        d["startParticleSize"] = 4.0f;
        d["finishParticleSize"] = -1.0f;
        d["startColorAlpha"] = 1.0f;
        d["blendFuncSource"] = 1;
        d["blendFuncDestination"] = 771;
        return d;
    }

    /// Growth table: 100 tutorial egg, 101 egg -> 102 -> 103 ("second") -> 104 final ("last"), 105 end of a
    /// line without "last", 106 final with a next stage, 107 never dies.
    static engine::ValueVector growthRows()
    {
        using engine::Value;
        return {
            Value(engine::ValueMap{{"id", Value(100)}, {"tamago", Value(1)}, {"next_id", Value(102)}}),
            Value(engine::ValueMap{{"id", Value(101)}, {"tamago", Value(1)}, {"next_id", Value(102)}}),
            Value(engine::ValueMap{{"id", Value(102)}, {"next_id", Value(103)}, {"second", Value(1)}}),
            Value(engine::ValueMap{{"id", Value(103)}, {"next_id", Value(104)}, {"second", Value(1)}}),
            Value(engine::ValueMap{{"id", Value(104)}, {"last", Value(1)}}),
            Value(engine::ValueMap{{"id", Value(105)}}),
            Value(engine::ValueMap{{"id", Value(106)}, {"last", Value(1)}, {"next_id", Value(104)}}),
            Value(engine::ValueMap{{"id", Value(107)}, {"next_id", Value(104)}, {"death_time", Value(-1)}}),
        };
    }

    /// The aquarium's tutorial lines 103-112 and 300-304, each saying "Line <id>".
    static engine::ValueVector tutorialRows()
    {
        using engine::Value;
        engine::ValueVector rows;
        for (int first : {103, 300})
        {
            // The first group runs to first + 9, giving 103 to 112; the second runs to first + 4,
            // giving 300 to 304.
            for (int id = first; id <= first + (first == 103 ? 9 : 4); ++id)
                rows.push_back(Value(
                    engine::ValueMap{{"id", Value(id)}, {"word", Value(engine::StringUtils::format("Line %d", id))}}));
        }
        return rows;
    }

    /// Catchable creatures 0-4: rarity 1, 1, 2, 3, 4, of kinds 1-5 worth 10, 20, 30, 40, 50 points.
    static engine::ValueVector catchableRows()
    {
        using engine::Value;
        engine::ValueVector rows;
        const int rarity[] = {1, 1, 2, 3, 4};
        for (int id = 0; id < 5; ++id)
            rows.push_back(
                Value(engine::ValueMap{{"id", Value(id)}, {"type", Value(id + 1)}, {"rareLv", Value(rarity[id])}}));
        return rows;
    }

    // Kinds 1 to 5 each score kind * 10 points and are named "Kind<n>"; kind 3, for example,
    // scores 30 and is named Kind3. typeno matches the type column of catchableRows.
    static engine::ValueVector kindRows()
    {
        using engine::Value;
        engine::ValueVector rows;
        for (int kind = 1; kind <= 5; ++kind)
            rows.push_back(Value(engine::ValueMap{{"typeno", Value(kind)},
                                                  {"s_point", Value(kind * 10)},
                                                  {"name", Value(engine::StringUtils::format("Kind%d", kind))}}));
        return rows;
    }

    /// Four tanks of 4 creatures, growth time 30 s, mixing 1.0 extra second a second.
    static engine::ValueVector aquariumEntries()
    {
        using engine::Value;
        engine::ValueVector entries;
        for (int tank = 0; tank < 4; ++tank)
        {
            engine::ValueVector levels;
            // Every tank gets ten identical levels: 100 points, 30 s, mazeru 1.0 and an empty
            // trevanid list.
            for (int level = 0; level < 10; ++level)
                levels.push_back(Value(engine::ValueMap{{"point", Value(100)},
                                                        {"time", Value(30)},
                                                        {"mazeru", Value(1.0f)},
                                                        {"trevanid", Value(engine::ValueVector{})}}));
            // max is 4 for every tank.
            entries.push_back(Value(engine::ValueMap{{"max", Value(4)}, {"exp", Value(levels)}}));
        }
        return entries;
    }

    /// Registers frame `name`: a plain white image of that size.
    void addFrame(const std::string& name, int width, int height)
    {
        // One image file serves each size: the first frame of a size writes it, and later frames
        // of that size reuse it.
        const std::string file = engine::StringUtils::format("img_%dx%d.png", width, height);
        if (!files()->isFileExist(dir.file(file)))
            writeRgbaPng(dir.file(file), width, height, [](int, int) { return engine::Color4B(255, 255, 255, 255); });
        engine::Texture2D* texture = director->getTextureCache()->addImage(dir.file(file));
        // A null texture ends only this helper, as a fatal failure the test can check with
        // HasFatalFailure.
        ASSERT_NE(texture, nullptr);
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(
                texture, engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height))),
            name);
    }

    /// Plain images and frames of the sizes the game's art has.
    void writeImages()
    {
        // Frames c_100.png to c_107.png, one for each id in growthRows.
        for (int id = 100; id <= 107; ++id)
            addFrame(engine::StringUtils::format("c_%d.png", id), 48, 64);
        std::filesystem::create_directories(dir.file("big"));
        for (int id = 0; id < 5; ++id)
        {
            // "1%02d" gives cb_100 to cb_104, one frame and one big/ file each, for catchable
            // creatures 0 to 4.
            addFrame(engine::StringUtils::format("cb_1%02d", id), 160, 160);
            writeRgbaPng(dir.file(engine::StringUtils::format("big/cb_1%02d.png", id)), 160, 160,
                         [](int, int) { return engine::Color4B(255, 255, 255, 255); });
        }
        files()->purgeCachedEntries();
    }

    /// Queues the 32-bit values the next random draws return.
    void script(std::initializer_list<uint32_t> draws) { m_draws.insert(m_draws.end(), draws); }
    // Lets a test check that every scripted draw was consumed.
    size_t pendingDraws() const { return m_draws.size(); }

    /// The draw that makes randomInt(min, max) return `value`.
    static uint32_t drawFor(int value, int min, int max)
    {
        // The int64 casts keep max - min from overflowing int even for the widest range. The
        // result is ceil(offset * 2^32 / span), the lowest draw in the offset-th of span equal
        // slices of the 32-bit range. Example: value 2 of randomInt(0, 3) gives span 4, offset 2
        // and the draw 2^33 / 4 = 2147483648.
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
        const uint64_t offset = static_cast<uint64_t>(static_cast<int64_t>(value) - min);
        return static_cast<uint32_t>(((offset << 32) + span - 1) / span);
    }
    /// The draw that makes randomFloat return (about) min + fraction * (max - min).
    static uint32_t fraction(double f) { return static_cast<uint32_t>(f * 4294967296.0 * 0.999999); }

    void runSeconds(float seconds)
    {
        // Runs 60 frames a second, rounded to the nearest frame: 0.5 s gives 30 frames and 0.01 s
        // gives 1.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i)
            frame();
    }

    int64_t now = 3000000000; // 2065: past 2038 on purpose, the seconds need 64 bits

private:
    // Filled by script and consumed from the front by the random source.
    std::deque<uint32_t> m_draws;
    // The LCG state that is used once the script runs out.
    uint32_t m_lcg = 7;
};

} // namespace test
