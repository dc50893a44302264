// The heroine screen on the shipped resources, on a 320 x 568 headless GL surface: the head bar (chapter,
// love gauge, money), the heroine, the footer, her line typing in the bubble and, in the tutorial case, the
// tutorial bubble typing with the bobbing hand over the present button. A line that is fully typed is
// followed by the next one, outside the timing.
//
// BM_HeroineScreen/0: after the first tutorial; /1: at the tutorial's first step. The main thread's CPU for
// one frame (scheduler step, scene visit, render commands to GL calls); the wait for the GPU is left out.
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/MissionSaveData.h"
#include "game/data/VoiceZukanDM.h"
#include "game/data/ZukanDM.h"
#include "game/screens/Serifu.h"
#include "game/screens/heroine/GirlScene.h"

#include "HeadlessStage.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <string>

namespace
{

constexpr int kWidth = 320;
constexpr int kHeight = 568;

struct HeroineBenchStage
{
    bench::ResourceStage stage;
    engine::Director* director = nullptr;
    GirlScene* screen = nullptr;

    bool open(bool tutorial, std::string& error)
    {
        if (!stage.open("heroine_bench", GAME_RESOURCES_DIR, kWidth, kHeight, 0,
                        {"UI.plist", "Tutorial_TurorialSheet.plist", "TrevanidZukan_TrevanidZukan.plist"}, error))
            return false;
        director = stage.director;
        engine::setLogLevel(engine::LogLevel::Warning);
        GSUtil::getInstance()->seedRandom(7);
        GameSettings* settings = GameSettings::getInstance();
        settings->setSESound(false);
        settings->setBGMSound(false);
        settings->setAnnDispFlg(true);
        settings->setStoryID(3);
        settings->setCurrentStoryID(3);
        settings->setExpPoint(100);
        settings->setNowExpPoint(90);
        settings->setMoney(123456);
        settings->setTutorialFlg(!tutorial);
        settings->setTutorialMazeruFlg(!tutorial);
        settings->setTutorialStep(tutorial ? 20 : -1);

        director->runWithScene(GirlScene::createScene());
        screen = GirlScene::getInstance();
        if (!screen)
        {
            error = "the heroine screen did not open";
            return false;
        }
        // Fade-in and greeting, then her first voiced line (and in the tutorial its first line and the hand).
        for (int i = 0; i < 240; ++i)
            frame();
        screen->setWaitTapFlg(true);
        screen->onTouchBegan(nullptr, nullptr);
        for (int i = 0; i < 20; ++i)
            frame();
        return true;
    }
    /// Another line typing once the last one is done.
    void nextLine()
    {
        if (!screen->getSerifu()->isSerifuFinished())
            return;
        screen->setSerifuState(-1);
        screen->dispSerifu();
    }
    void frame() { stage.frame(); }
    void close()
    {
        stage.close();
        GameSettings::resetInstance();
        MissionSaveData::resetInstance();
        VoiceZukanDM::resetInstance();
        ZukanDM::resetInstance();
    }
};

void BM_HeroineScreen(benchmark::State& state)
{
    HeroineBenchStage stage;
    std::string error;
    if (!stage.open(state.range(0) != 0, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    int lines = 0;
    for (auto _ : state)
    {
        engine::Clock::advance(1.0 / 60.0);
        stage.director->mainLoop();
        state.PauseTiming();
        glFinish();
        if (stage.screen->getSerifu()->isSerifuFinished())
        {
            stage.nextLine();
            ++lines;
        }
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
    stage.close();
}
BENCHMARK(BM_HeroineScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
