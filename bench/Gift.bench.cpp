// The gift popup on the shipped resources with all 40 creatures held, in the middle of a gift: the lights in
// flight (up to seven), the money and gauge count-ups running, on a 320 x 568 headless GL surface over a
// stand-in heroine screen (a gauge, two labels). Each gift that ends is followed by the next one, outside the
// timing.
//
// BM_GiftUpdateVisit: the main thread's CPU for one frame (scheduler step, scene visit, render commands to GL
// calls); the wait for the GPU is left out.
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/PoolManager.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/MissionSaveData.h"
#include "game/data/ZukanDM.h"
#include "game/screens/ScrollMenu.h"
#include "game/screens/heroine/PresentHost.h"
#include "game/screens/heroine/PresentLayer.h"

#include "HeadlessStage.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{

constexpr int kWidth = 320;
constexpr int kHeight = 568;

class BenchHost : public PresentHost
{
public:
    explicit BenchHost(engine::Scene* scene) : m_scene(scene)
    {
        m_gauge = engine::ProgressTimer::create(engine::Sprite::createWithSpriteFrameName("bg_yesno.png"));
        m_gauge->setPosition(engine::Vec2(160.0f, 520.0f));
        scene->addChild(m_gauge, 10);
        m_love = engine::Label::createWithTTF("0%", "fonts/GameSans-Heavy.ttf", 16);
        m_love->setPosition(engine::Vec2(160.0f, 540.0f));
        scene->addChild(m_love, 10);
        m_money = engine::Label::createWithTTF("0", "fonts/GameSans-Heavy.ttf", 16);
        m_money->setPosition(engine::Vec2(60.0f, 540.0f));
        scene->addChild(m_money, 10);
        PresentHost::setLive(this);
    }
    ~BenchHost() override { PresentHost::setLive(nullptr); }
    engine::ProgressTimer* getLoveGauge() override { return m_gauge; }
    engine::Label* getLoveLabel() override { return m_love; }
    engine::Label* getMoneyLabel() override { return m_money; }
    int getMoney() override { return m_moneyValue; }
    void setMoney(int money) override { m_moneyValue = money; }
    engine::Node* getStageNode() override { return m_scene; }
    void setFooterEnabled(bool) override {}
    void popupClosed() override {}
    void tutorialCloseTapped() override {}

private:
    engine::Scene* m_scene;
    engine::ProgressTimer* m_gauge = nullptr;
    engine::Label* m_love = nullptr;
    engine::Label* m_money = nullptr;
    int m_moneyValue = 0;
};

struct GiftStage
{
    bench::ResourceStage stage;
    engine::Director* director = nullptr;
    std::unique_ptr<BenchHost> host;
    PresentLayer* present = nullptr;
    int gifts = 0;

    bool open(std::string& error)
    {
        if (!stage.open("gift_bench", GAME_RESOURCES_DIR, kWidth, kHeight, 0,
                        {"UI.plist", "TrevanidZukan_TrevanidZukan.plist", "ItemIcon_ItemSheet.plist"}, error))
            return false;
        director = stage.director;
        // The mission check writes its lines at every gift.
        engine::setLogLevel(engine::LogLevel::Warning);
        GSUtil::getInstance()->seedRandom(7);

        GameSettings* settings = GameSettings::getInstance();
        settings->setSESound(false);
        settings->setBGMSound(false);
        settings->setTutorialFlg(true);
        settings->setTutorialStep(-1);
        settings->setAnnDispFlg(false);
        settings->setStoryID(3);
        settings->setCurrentStoryID(3);
        settings->setExpPoint(999999999);
        for (int id = 0; id < PresentLayer::kCreatureIds; ++id)
            hold(id);

        engine::Scene* scene = engine::Scene::create();
        director->runWithScene(scene);
        host = std::make_unique<BenchHost>(scene);
        present = PresentLayer::create();
        if (!present)
        {
            error = "the gift popup did not open";
            return false;
        }
        scene->addChild(present, 60);
        frame();
        if (!present->getScrollMenu() || present->getScrollMenu()->getChildrenCount() != PresentLayer::kCreatureIds)
        {
            error = "the list does not hold the 40 creatures";
            return false;
        }
        give();
        // Into the middle of it: both count-ups running, lights in flight.
        for (int i = 0; i < 12; ++i)
            frame();
        return true;
    }
    static void hold(int id)
    {
        ZukanDM::getInstance()->getDict()->setObject(engine::__String::create("500"), "ZukanID_" + std::to_string(id));
    }
    /// Gives creature (gifts mod 40), after taking the held copies back into the list.
    void give()
    {
        const int id = gifts++ % PresentLayer::kCreatureIds;
        hold(id);
        if (engine::Node* item = present->getItem(id))
            item->setVisible(true);
        GameSettings::getInstance()->setNowExpPoint(0);
        GameSettings::getInstance()->setLovePoint(0);
        present->selectTrevanid(id);
        present->presentTapped(present->getPresentButton());
    }
    void frame() { stage.frame(); }
    void close()
    {
        host.reset();
        stage.close();
        GameSettings::resetInstance();
        MissionSaveData::resetInstance();
        ZukanDM::resetInstance();
    }
};

void BM_GiftUpdateVisit(benchmark::State& state)
{
    GiftStage stage;
    std::string error;
    if (!stage.open(error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    int peakLights = 0;
    for (auto _ : state)
    {
        engine::Clock::advance(1.0 / 60.0);
        stage.director->mainLoop();
        state.PauseTiming();
        glFinish();
        peakLights = std::max(peakLights, stage.present->getLightCnt());
        // A gift over: the next one, so that every timed frame is mid-gift.
        if (stage.present->getLightCnt() == 0)
        {
            stage.give();
            for (int i = 0; i < 12; ++i)
                stage.frame();
        }
        state.ResumeTiming();
    }
    state.counters["peakLights"] = peakLights;
    state.counters["gifts"] = stage.gifts;
    stage.close();
}
BENCHMARK(BM_GiftUpdateVisit)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
