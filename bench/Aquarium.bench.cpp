// A full aquarium on the shipped resources: the largest tank of the shipped table (at least 12) filled with
// pulsing final-stage creatures, five catchable creatures each, the rising bubbles and the mixing effect
// running, on a 320 x 568 headless GL surface.
//
// BM_AquariumUpdateVisit: the main thread's CPU for one frame: the scheduler step (actions, the screen's update,
// particles), the scene visit that builds the render commands and the renderer turning them into GL calls;
// the wait for the GPU is left out. BM_AquariumFrame: the whole headless frame, glFinish included.
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/ui/Button.h"

#include "game/data/AquariumInfoDM.h"
#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/TrevanidInfoDM.h"
#include "game/data/TrevanidStateRecord.h"
#include "game/screens/aquarium/AquariumScene.h"

#include "HeadlessStage.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <unistd.h> // getpid

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

constexpr int kWidth = 320;
constexpr int kHeight = 568;
constexpr int kCatchablesEach = 5;
constexpr int64_t kNow = 1893492000; // 2030-01-01

struct FullTank
{
    bench::ResourceStage stage;
    engine::Director* director = nullptr;
    AquariumScene* screen = nullptr;
    int creatures = 0;

    bool open(std::string& error)
    {
        if (!stage.open("aquarium_bench", GAME_RESOURCES_DIR, kWidth, kHeight, kNow,
                        {"Trevanid_Trevanid.plist", "UI.plist", "TrevanidZukan_TrevanidZukan.plist"}, error))
            return false;
        director = stage.director;
        TrevanidStateRecord::setClock([] { return kNow; });
        GSUtil::getInstance()->seedRandom(7);

        GameSettings* settings = GameSettings::getInstance();
        settings->setSESound(false);
        settings->setBGMSound(false);
        settings->setTutorialFlg(true);
        settings->setTutorialMazeruFlg(true);
        engine::RefPtr<AquariumInfoDM> tanks(AquariumInfoDM::create());
        int tank = 0;
        for (int t = 0; t < 4; ++t)
            tank = tanks->getMax(t) >= tanks->getMax(tank) ? t : tank;
        creatures = std::max(12, tanks->getMax(tank));
        settings->setAquariumNo(tank);

        engine::RefPtr<TrevanidInfoDM> growth(TrevanidInfoDM::create());
        engine::ValueMap finalRow;
        for (const engine::Value& row : growth->getTable().at("status").asValueVector())
        {
            if (row.asValueMap().count("last"))
                finalRow = row.asValueMap();
        }
        if (finalRow.empty())
        {
            error = "no final-stage creature in the shipped table";
            return false;
        }
        finalRow["kona"] = engine::Value("1");
        finalRow["disp_time"] = engine::Value("0");
        finalRow["houchi_time"] = engine::Value(engine::StringUtils::format("%lld", static_cast<long long>(kNow)));
        settings->setTrevanidCnt(tank, creatures);
        settings->setTrevanidLastCnt(tank, creatures * kCatchablesEach);
        for (int i = 0; i < creatures; ++i)
        {
            settings->setTrevanidMapInfo(tank, i, finalRow);
            for (int j = 0; j < kCatchablesEach; ++j)
                settings->setTrevanidLastInfo(tank, i * kCatchablesEach + j, (i * kCatchablesEach + j) % 40);
        }

        engine::Scene* scene = AquariumScene::createScene();
        director->runWithScene(scene);
        screen = AquariumScene::getInstance();
        if (!screen)
        {
            error = "the aquarium did not open";
            return false;
        }
        for (int i = 0; i < 3; ++i)
            frame();
        // Hold the mixing button until the effect runs.
        screen->touchEvent(screen->getBtnMazeru(), engine::ui::Widget::TouchEventType::BEGAN);
        for (int i = 0; i < 240 && !(screen->getRadian() && screen->getRadian()->isActive()); ++i)
            frame();
        if (!screen->getRadian() || !screen->getRadian()->isActive())
        {
            error = "the mixing effect did not start";
            return false;
        }
        // Keep the cursor in the good zone from now on.
        screen->setMazeruFlg(false);
        return true;
    }
    void frame() { stage.frame(); }
    void close()
    {
        stage.close();
        TrevanidStateRecord::setClock(nullptr);
        GameSettings::resetInstance();
    }
};

void BM_AquariumUpdateVisit(benchmark::State& state)
{
    FullTank tank;
    std::string error;
    if (!tank.open(error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
    {
        engine::Clock::advance(1.0 / 60.0);
        tank.director->mainLoop();
        // The GPU's share is the full frame's business; keep the driver from queueing frames.
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["creatures"] = tank.creatures;
    state.counters["catchables"] = static_cast<double>(tank.screen->catchableCreatures().size());
    tank.close();
}
BENCHMARK(BM_AquariumUpdateVisit)->Unit(benchmark::kMillisecond);

void BM_AquariumFrame(benchmark::State& state)
{
    FullTank tank;
    std::string error;
    if (!tank.open(error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        tank.frame();
    state.counters["creatures"] = tank.creatures;
    tank.close();
}
BENCHMARK(BM_AquariumFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
