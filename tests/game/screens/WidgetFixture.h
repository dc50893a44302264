#pragma once

#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/PoolManager.h"
#include "engine/core/UserDefault.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/TransitionScene.h"

#include "game/data/DataFiles.h"
#include "game/data/GameSettings.h"
#include "game/data/MissionSaveData.h"
#include "game/data/VoiceZukanDM.h"
#include "game/data/ZukanDM.h"
#include "game/screens/FooterTargets.h"
#include "game/screens/PlayedSounds.h"
#include "game/screens/PopupOpeners.h"
#include "game/screens/ScreenRegistry.h"

#include "ui/UiFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace test
{

/// Openers that tell the message popup who is live, and record what is asked of them.
class FakeOpeners : public PopupOpeners
{
public:
    bool isAquariumOnStage() override { return aquarium; }
    bool isLabOnStage() override { return lab; }
    bool isRareEffectOnStage() override { return rareEffect; }
    bool isVoiceEventOnStage() override { return voiceEvent; }
    bool isItemListOnStage() override { return itemList; }
    void labPopupClosed() override { calls.push_back("lab closed"); }
    void rareEffectPopupClosed() override { calls.push_back("rare effect closed"); }
    void voiceEventPopupClosed() override { calls.push_back("voice event closed"); }
    void itemListPopupClosed() override { calls.push_back("item list closed"); }
    void aquariumPopupClosed() override { calls.push_back("aquarium closed"); }
    void aquariumStartVideoAd() override { calls.push_back("video started"); }

    bool aquarium = false, lab = false, rareEffect = false, voiceEvent = false, itemList = false;
    std::vector<std::string> calls;
};

/// Footer targets that tell the footer who is live, and record what is asked of them.
class FakeFooter : public FooterTargets
{
public:
    bool isAquariumOnStage() override { return aquarium; }
    bool isCollectionHubOnStage() override { return collectionHub; }
    bool isSettingCreditsShown() override { return credits; }
    void showSettingTop() override { calls.push_back("setting top"); }
    void grantShopYoyakuBonus() override
    {
        calls.push_back("yoyaku bonus");
        GameSettings* settings = GameSettings::getInstance();
        settings->setGoldCnt(settings->getGoldCnt() + settings->getYoyakuPoint());
    }

    bool aquarium = false, collectionHub = false, credits = false;
    std::vector<std::string> calls;
};

/// The generated game resources on a 320 x 568 point window (drawn into the
/// 64 x 64 surface, content scale 2 as on a phone), the loopback sound, a
/// fresh save folder, fake popup openers and footer targets, fake screen makers. Each sound that
/// starts is recorded with whether the game record was on disk then.
class WidgetTest : public UiFixture
{
protected:
    using AudioEngine = engine::experimental::AudioEngine;

    engine::Size viewSize() const override { return engine::Size(320.0f, 568.0f); }

    void SetUp() override
    {
        setenv("ALSOFT_DRIVERS", "null", 1);
        AudioEngine::setOutput(AudioEngine::Output::Loopback);
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        AudioEngine::setScheduler(director->getScheduler());
        setenv("ENGINE_WRITABLE_DIR", dir.file("documents").c_str(), 1);
        setenv("ENGINE_CACHES_DIR", dir.file("caches").c_str(), 1);
        const std::string resources = GAME_RESOURCES_DIR;
        engine::FileUtils::getInstance()->setSearchPaths({resources + "/hd", resources});
        director->setContentScaleFactor(2.0f);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("UI.plist");
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ItemIcon_ItemSheet.plist");
        PopupOpeners::set(&openers);
        FooterTargets::set(&targets);
        PlayedSounds::setListener(
            [this](const std::string& name, float volume)
            {
                const bool saved = engine::FileUtils::getInstance()->isFileExist(DataFiles::recordPath("GameData"));
                sounds.push_back(name + " " + std::to_string(volume).substr(0, 3) + (saved ? " after save" : ""));
            });
    }

    void TearDown() override
    {
        PlayedSounds::setListener(nullptr);
        PopupOpeners::set(nullptr);
        FooterTargets::set(nullptr);
        ScreenRegistry::clear();
        if (director)
        {
            // A fade cut short by the Director's end leaves its colour layer behind.
            frames(40);
            director->setContentScaleFactor(1.0f);
            director->end();
            director->mainLoop();
            director = nullptr;
        }
        AudioEngine::end();
        AudioEngine::setOutput(AudioEngine::Output::Device);
        AudioEngine::setScheduler(nullptr);
        GameSettings::resetInstance();
        MissionSaveData::resetInstance();
        VoiceZukanDM::resetInstance();
        ZukanDM::resetInstance();
        engine::UserDefault::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        UiFixture::TearDown();
        unsetenv("ENGINE_WRITABLE_DIR");
        unsetenv("ENGINE_CACHES_DIR");
    }

    /// Registers a maker for `name` whose scene holds a layer of that name,
    /// counting the scenes made.
    void fakeScreen(const std::string& name)
    {
        ScreenRegistry::add(name,
                            [this, name]
                            {
                                screensMade.push_back(name);
                                engine::Scene* made = engine::Scene::create();
                                engine::Layer* layer = engine::Layer::create();
                                layer->setName(name);
                                made->addChild(layer);
                                return made;
                            });
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    /// The name of the running scene's first layer once no transition runs; "" during one.
    std::string runningScreen() const
    {
        engine::Scene* running = director->getRunningScene();
        if (!running || dynamic_cast<engine::TransitionScene*>(running))
            return "";
        for (engine::Node* child : running->getChildren())
        {
            if (dynamic_cast<engine::Layer*>(child))
                return child->getName();
        }
        return "";
    }

    /// A tap at a node's centre, in window points.
    void tapOn(const engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        const engine::Vec2 at = node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
        tap(at.x, at.y);
    }

    bool gameDataOnDisk() const
    {
        return engine::FileUtils::getInstance()->isFileExist(DataFiles::recordPath("GameData"));
    }

    FakeOpeners openers;
    FakeFooter targets;
    std::vector<std::string> sounds;
    std::vector<std::string> screensMade;
};

} // namespace test
