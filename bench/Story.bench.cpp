// The story player in its busiest moment: a flash (white layer fading, warp
// particles) while a keyworded line types into the bubble, with the heroine,
// the background and the music fade. One iteration is one frame of the
// Director's loop on the headless GL context; reported: main-thread CPU time
// per frame. Uses the generated game resources and a one-row script.
#include "engine/core/FileUtils.h"
#include "engine/core/Value.h"
#include "engine/scene/Director.h"

#include "game/data/GameSettings.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/story/StoryLayer.h"

#include "HeadlessStage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

std::string scratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "story-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

engine::ValueMap flashRow()
{
    engine::ValueMap keyword{{"strong_word", engine::Value("秘密")},
                             {"color_r", engine::Value("248")},
                             {"color_g", engine::Value("82")},
                             {"color_b", engine::Value("145")}};
    std::string word;
    for (int i = 0; i < 6; ++i)
        word += "这是只有我们知道的秘密哦。";
    return {
        {"story", engine::Value("1")},        {"oped", engine::Value("1")},
        {"user", engine::Value("0")},         {"word", engine::Value(word)},
        {"chara", engine::Value("c_100")},    {"storyBG", engine::Value("StoryBG01")},
        {"bgm", engine::Value("BGMStory01")}, {"flash", engine::Value("c_200")},
        {"voice", engine::Value("10150")},    {"keyword", engine::Value(engine::ValueVector{engine::Value(keyword)})}};
}

void BM_StoryFlashTypingFrame(benchmark::State& state)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::string scratch = scratchFolder();
    setenv("ENGINE_WRITABLE_DIR", (scratch + "/documents").c_str(), 1);
    setenv("ENGINE_CACHES_DIR", (scratch + "/caches").c_str(), 1);
    bench::Stage stage;
    if (scratch.empty() || !stage.open())
    {
        state.SkipWithError("no headless GL context or scratch folder");
        return;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({scratch, std::string(GAME_RESOURCES_DIR) + "/hd", GAME_RESOURCES_DIR});
    const engine::ValueMap opening{{"story", engine::Value("1")},         {"oped", engine::Value("0")},
                                   {"user", engine::Value("2")},          {"word", engine::Value("a")},
                                   {"baseChara", engine::Value("c_100")}, {"baseBG", engine::Value("GameBack100")}};
    files->writeValueMapToFile(
        {{"info", engine::Value(engine::ValueVector{engine::Value(opening), engine::Value(flashRow())})}},
        scratch + "/StoryInfo.plist");
    GSUtilScreens::getInstance()->preloadResources();

    stage.director->replaceScene(StoryLayer::createScene(1));
    // The heroine fades in for 1 s, then the row starts its flash and its typing.
    for (int i = 0; i < 75; ++i)
        stage.frame();
    StoryLayer* story = StoryLayer::getInstance();
    if (!story || story->getTapEnabled() || !story->getWarpParticle() || story->getSerifu()->isSerifuFinished())
        state.SkipWithError("the flash and the typing did not start");
    for (auto _ : state)
        stage.frame();
    if (story->getSerifu()->isSerifuFinished())
        state.SkipWithError("the line finished typing inside the measured frames");
    stage.close();
    std::filesystem::remove_all(scratch);
}
// 180 frames: inside the flash (7 s) and the typing of the line (78 characters, 5.2 s).
BENCHMARK(BM_StoryFlashTypingFrame)->Unit(benchmark::kMillisecond)->Iterations(180);

} // namespace

BENCHMARK_MAIN();
