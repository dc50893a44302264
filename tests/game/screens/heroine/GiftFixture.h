/*
 * Shared setup for tests of the gift popup (PresentLayer) shown over the heroine screen.
 * FakePresentHost stands in for that screen. It registers itself as the live PresentHost for its
 * lifetime, hands out its own gauge and labels, and records money, the footer state and callbacks
 * for tests to read. GiftTest writes the creature, voice, mission and line tables as plist files
 * into the test folder and puts that folder first on the search path. It then sets up chapter 3 in
 * GameSettings and creates the host over the scene. Tests open the popup with openPresent, set
 * held copies with hold, and read saved records back with savedRecord and savedText.
 */
#pragma once

#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"

#include "game/data/GameSettings.h"
#include "game/data/MissionSaveData.h"
#include "game/data/SaveStep.h"
#include "game/data/VoiceZukanDM.h"
#include "game/data/ZukanDM.h"
#include "game/screens/WidgetFixture.h"
#include "game/screens/heroine/PresentHost.h"
#include "game/screens/heroine/PresentLayer.h"
#include "game/screens/heroine/VoiceEventLayer.h"

#include "support/SheetFixtures.h"

#include <cstdio>
#include <string>
#include <vector>

namespace test
{

/// A table row of texts.
inline engine::Value giftRow(std::initializer_list<std::pair<const char*, std::string>> fields)
{
    // Every value is stored as text, numbers included; for example, {"id", "0"} becomes the string
    // "0". A repeated key keeps its last value, since operator[] assigns.
    engine::ValueMap row;
    for (const auto& field : fields)
        row[field.first] = engine::Value(field.second);
    return engine::Value(row);
}

/// The heroine screen as the gift popup sees it: a gauge, two labels and the money, recorded.
class FakePresentHost : public PresentHost
{
public:
    explicit FakePresentHost(engine::Node* stageNode) : stage(stageNode)
    {
        // The gauge is built over an empty sprite and placed at (160, 40), so code that reads its
        // position gets a fixed point.
        gauge.reset(engine::ProgressTimer::create(engine::Sprite::create()));
        gauge->setPosition(engine::Vec2(160.0f, 40.0f));
        loveLabel.reset(engine::Label::create());
        moneyLabel.reset(engine::Label::create());
        // The host registers itself as the live host, and the destructor clears that. restage
        // therefore destroys the old host before constructing a new one, so the old destructor
        // cannot clear the new registration.
        PresentHost::setLive(this);
    }
    ~FakePresentHost() override { PresentHost::setLive(nullptr); }
    engine::ProgressTimer* getLoveGauge() override { return gauge.get(); }
    engine::Label* getLoveLabel() override { return loveLabel.get(); }
    engine::Label* getMoneyLabel() override { return moneyLabel.get(); }
    // Money lives only in this field; getMoney and setMoney never touch GameSettings.
    int getMoney() override { return money; }
    void setMoney(int value) override { money = value; }
    engine::Node* getStageNode() override { return stage; }
    void setFooterEnabled(bool enabled) override { footerEnabled = enabled; }
    // Callbacks are appended to `calls` as text in the order they arrive, for tests to compare as
    // a list.
    void popupClosed() override { calls.push_back("closed"); }
    void tutorialCloseTapped() override { calls.push_back("tutorial closed"); }

    // The stage is only pointed to; the host does not own it.
    engine::Node* stage;
    engine::RefPtr<engine::ProgressTimer> gauge;
    engine::RefPtr<engine::Label> loveLabel;
    engine::RefPtr<engine::Label> moneyLabel;
    int money = 0;
    bool footerEnabled = true;
    std::vector<std::string> calls;
};

/// The gift popup over a stand-in heroine screen, with the game's art and the creature, voice and mission
/// tables of each test: creatures 0-15 (0: rarity 1, type 10, 10 points and 50 money a copy, voice type 3;
/// 1: rarity 2, type 11, 1000 points; 2: rarity 3, type 12, voice type 301; 3: rarity 4, type 13, voice
/// type 310; 4-39 like 0), voices 0-1 (type 3), 5 (type 301), 6 (type 500), 7 (type 310) and a reaction
/// line of each type (ids 100-103), chapter 3.
class GiftTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // Stops when the base setup failed, so nothing below runs on a half-built fixture.
        if (HasFatalFailure())
            return;
        const std::string resources = GAME_RESOURCES_DIR;
        // The test folder comes first so the tables written below take precedence over the game's
        // own files of the same name. The hd resources are searched before the base resources.
        engine::FileUtils::getInstance()->setSearchPaths({dir.path(), resources + "/hd", resources});
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("TrevanidZukan_TrevanidZukan.plist");
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Tutorial_TurorialSheet.plist");
        writeCreatureTables();
        GameSettings* settings = GameSettings::getInstance();
        // Chapter 3 matches story_memo in writeMission. The heroine needs 1000 points and has
        // none. The tutorial is marked done with step -1, and the heroine is shown.
        settings->setStoryID(3);
        settings->setCurrentStoryID(3);
        settings->setExpPoint(1000);
        settings->setNowExpPoint(0);
        settings->setLovePoint(0);
        settings->setTutorialFlg(true);
        settings->setTutorialStep(-1);
        settings->setAnnDispFlg(true);
        // The host is created last, after the settings it may read are in place.
        host = std::make_unique<FakePresentHost>(scene);
    }

    void TearDown() override
    {
        // Hooks a test installed are cleared before the host is released. The host is then
        // released, clearing the live registration, before the base fixture tears down.
        PresentLayer::setWriteHook(nullptr);
        SaveStep::setBoundaryHook(nullptr);
        host.reset();
        WidgetTest::TearDown();
    }

    void writeTable(const std::string& name, const std::string& root, const engine::ValueVector& rows)
    {
        // Each table goes into its own file, `name`.plist, with its rows under the key `root`.
        writePlist(dir.file(name + ".plist"), {{root, engine::Value(rows)}});
        // The cache is purged after every write so that a table rewritten by a test is read
        // afresh.
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }

    void writeCreatureTables()
    {
        // Creatures 0-3 each get their own type and rarity.
        engine::ValueVector finals{giftRow({{"id", "0"}, {"type", "10"}, {"rareLv", "1"}}),
                                   giftRow({{"id", "1"}, {"type", "11"}, {"rareLv", "2"}}),
                                   giftRow({{"id", "2"}, {"type", "12"}, {"rareLv", "3"}}),
                                   giftRow({{"id", "3"}, {"type", "13"}, {"rareLv", "4"}})};
        // Every further id up to kCreatureIds - 1 copies creature 0: type 10, rarity 1.
        for (int id = 4; id < PresentLayer::kCreatureIds; ++id)
            finals.push_back(giftRow({{"id", std::to_string(id)}, {"type", "10"}, {"rareLv", "1"}}));
        writeTable("TrevanidLastInfo", "status", finals);
        // One row per creature type, keyed by typeno. The point, money and voicetype columns of
        // types 10-13 give a gift's worth and which voice lines it can unlock.
        writeTable(
            "TrevanidItem", "status",
            {giftRow({{"typeno", "10"}, {"name", "海星"}, {"point", "10"}, {"money", "50"}, {"voicetype", "3"}}),
             giftRow({{"typeno", "11"}, {"name", "水母"}, {"point", "1000"}, {"money", "20"}, {"voicetype", "3"}}),
             giftRow({{"typeno", "12"}, {"name", "海马"}, {"point", "5"}, {"money", "5"}, {"voicetype", "301"}}),
             giftRow({{"typeno", "13"}, {"name", "海龟"}, {"point", "5"}, {"money", "5"}, {"voicetype", "310"}})});
        // Each voice's typeno begins with the digits of its type: type 3 gives 3001 and 3002, and
        // type 301 gives 301001. Rows 100-103 carry the bare type as their typeno and keep a %s
        // for a name to fill in.
        writeTable("VoiceItem", "voice",
                   {giftRow({{"id", "0"}, {"typeno", "3001"}, {"love", "1"}, {"word", "谢谢%s"}}),
                    giftRow({{"id", "1"}, {"typeno", "3002"}, {"love", "1"}, {"word", "好可爱"}}),
                    giftRow({{"id", "5"}, {"typeno", "301001"}, {"love", "1"}, {"word", "五"}}),
                    giftRow({{"id", "6"}, {"typeno", "500001"}, {"love", "1"}, {"word", "六"}}),
                    giftRow({{"id", "7"}, {"typeno", "310001"}, {"love", "1"}, {"word", "七"}}),
                    giftRow({{"id", "100"}, {"typeno", "3"}, {"love", "1"}, {"word", "是%s呀"}}),
                    giftRow({{"id", "101"}, {"typeno", "301"}, {"love", "1"}, {"word", "%s！"}}),
                    giftRow({{"id", "102"}, {"typeno", "310"}, {"love", "1"}, {"word", "%s？"}}),
                    giftRow({{"id", "103"}, {"typeno", "500"}, {"love", "1"}, {"word", "%s…"}})});
        // The default mission asks for five gifts and has no rarity or creature targets.
        writeMission(5, {}, {});
        // A single line template, with %s for the text it wraps.
        writeTable("TweetSerifu", "serifu", {giftRow({{"word", "她说：「%s」"}})});
    }

    /// The chapter-3 mission: `gifts` gifts, the rarity targets and the creature numbers (from 1).
    void writeMission(int gifts, const std::vector<std::string>& rare, const std::vector<std::string>& creatures)
    {
        // The row starts from text fields and is then taken as a map so list fields can be added.
        // For example, writeMission(5, {"2"}, {}) writes story_memo "3", present_cnt "5" and rare
        // ["2"], with no trevanid key.
        engine::ValueMap row = giftRow({{"story_memo", "3"}, {"present_cnt", std::to_string(gifts)}}).asValueMap();
        engine::ValueVector rareTargets, creatureTargets;
        for (const std::string& target : rare)
            rareTargets.push_back(engine::Value(target));
        for (const std::string& target : creatures)
            creatureTargets.push_back(engine::Value(target));
        // An empty target list leaves its key out entirely instead of writing an empty list.
        if (!rare.empty())
            row["rare"] = engine::Value(rareTargets);
        if (!creatures.empty())
            row["trevanid"] = engine::Value(creatureTargets);
        // The whole table is rewritten with this one row, so a later call replaces the mission of
        // an earlier one.
        writeTable("MissionInfo", "info", {engine::Value(row)});
    }

    /// `count` copies of creature `id` held.
    static void hold(int id, int count)
    {
        // The count is stored as text under ZukanID_<id> in memory only; nothing reaches the disk
        // here. A count of 0 still writes the key.
        ZukanDM::getInstance()->getDict()->setObject(engine::__String::createWithFormat("%d", count),
                                                     "ZukanID_" + std::to_string(id));
    }

    /// The popup on the stand-in heroine screen.
    PresentLayer* openPresent()
    {
        PresentLayer* layer = PresentLayer::create();
        // A null from create is returned as is and never added. Otherwise the popup goes on the
        // scene at z-order 60.
        if (layer)
            scene->addChild(layer, 60);
        // One frame runs before the popup is returned for the test to use.
        frame();
        return layer;
    }

    /// A fresh stand-in heroine screen, whatever the last case left running.
    void restage()
    {
        // The old host goes first, so its destructor clears the live registration before the new
        // host sets it.
        host.reset();
        // Forty frames let whatever the previous case started run its course before the scenes are
        // torn down.
        frames(40);
        // Pushed scenes are popped until one remains, with two frames after each pop.
        while (director->getSceneStackSize() > 1)
        {
            director->popScene();
            frames(2);
        }
        scene = engine::Scene::create();
        director->replaceScene(scene);
        frames(2);
        // The new host is built over the fresh scene and registers itself as the live host.
        host = std::make_unique<FakePresentHost>(scene);
    }

    /// Forgets the two collection records, in memory and on disk.
    static void clearCollections()
    {
        for (const char* record : {"ZukanData", "VoiceZukanItem"})
            std::remove(DataFiles::recordPath(record).c_str());
        // The singletons are reset after the files are removed, so the next getInstance finds
        // neither memory nor disk content.
        ZukanDM::resetInstance();
        VoiceZukanDM::resetInstance();
    }

    /// The saved record `name` read back from the writable folder.
    engine::ValueMap savedRecord(const std::string& name)
    {
        // Reads the file on disk, not the in-memory singleton, so a test sees only what was
        // actually saved.
        return engine::FileUtils::getInstance()->getValueMapFromFile(DataFiles::recordPath(name));
    }

    static std::string savedText(const engine::ValueMap& map, const std::string& key)
    {
        auto it = map.find(key);
        return it == map.end() ? std::string("<none>") : it->second.asString();
    }

    std::unique_ptr<FakePresentHost> host;
};

} // namespace test
