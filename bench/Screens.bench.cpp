// Every screen and popup of the game as the player sees it on a 640 x 1136 phone (hd resources, design
// 320 x 568), headless, over a save of a game well under way: tutorials done, chapter 3, three aquariums with
// creatures, gold to spend. Each benchmark opens its screen (and popup), lets 120 frames settle, then times
// 600 frames: the main thread's CPU time per frame (thread CPU clock, given as manual time), so the GPU's share
// and time spent waiting are left out. Counters: the median and 95th percentile in milliseconds.
//
// BM_StartupToTitle: a child `game` process from exec to the first frame drawn with the title running, on the
// stepped clock, against the local content server with the content already current (a first launch
// downloads it), ten launches; the median in the same counters. Each launch follows one of `startup_floor`
// (the same GL set-up and four sheets' upload, nothing of the engine) timed to its frame the same way, so
// both see the same load: floor_median_ms, and over_floor_ms (the game's median less the floor's).
#include "engine/audio/AudioEngine.h"
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/PoolManager.h"
#include "engine/core/StringUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/platform/headless/EglContext.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include "app/DeviceProfile.h"
#include "app/ServiceStandIns.h"
#include "app/ServicesSettings.h"
#include "game/data/GSUtil.h"
#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/data/TrevanidInfoDM.h"
#include "game/data/TrevanidStateRecord.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GameScreens.h"
#include "game/screens/PopupHolder.h"
#include "game/screens/ScreenRegistry.h"
#include "game/screens/aquarium/AquariumLevelupLayer.h"
#include "game/screens/aquarium/ItemLayer.h"
#include "game/screens/aquarium/LevelupLayer.h"
#include "game/screens/heroine/PresentLayer.h"
#include "game/screens/mission/MissionLayer.h"
#include "game/screens/shop/KakinLayer.h"

#include "HeadlessStage.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <cxxabi.h> // Required for: abi::__cxa_demangle()
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

extern char** environ;

namespace
{

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 1136;
constexpr int kSettleFrames = 120;
constexpr int kTimedFrames = 600;
constexpr int64_t kNow = 1893492000; // 2030-01-01

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void setPercentiles(benchmark::State& state, std::vector<double> seconds)
{
    if (seconds.empty())
        return;
    std::sort(seconds.begin(), seconds.end());
    const auto at = [&](double fraction)
    { return seconds[std::min(seconds.size() - 1, static_cast<size_t>(fraction * (seconds.size() - 1) + 0.5))]; };
    state.counters["median_ms"] = at(0.5) * 1e3;
    state.counters["p95_ms"] = at(0.95) * 1e3;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The texture cache's pixels in megabytes, from its debug dump ("... rc=N ... => K KB" a texture): all
/// it holds, and the part something besides the cache holds too (the screen's sprites and labels).
void setTextureCounters(benchmark::State& state, const std::string& dump)
{
    static const std::regex line("rc=([0-9]+) .* => ([0-9]+) KB");
    double cached = 0;
    double inUse = 0;
    for (std::sregex_iterator it(dump.begin(), dump.end(), line), end; it != end; ++it)
    {
        const double megabytes = std::stod((*it)[2].str()) / 1024.0;
        cached += megabytes;
        if (std::stoul((*it)[1].str()) > 1)
            inUse += megabytes;
    }
    state.counters["textures_MB"] = cached;
    state.counters["in_use_MB"] = inUse;
}

/// The game as the executable sets it up for the phone profile, over the fixture save.
struct GameStage
{
    std::unique_ptr<engine::EglContext> context;
    engine::Director* director = nullptr;
    std::string folder;
    ServicesSettings servicesSettings;
    std::unique_ptr<ServiceStandIns> services;

    bool open(std::string& error)
    {
        folder = std::filesystem::temp_directory_path() / ("screens_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder + "/documents");
        std::filesystem::create_directories(folder + "/caches");
        setenv("ENGINE_WRITABLE_DIR", (folder + "/documents/").c_str(), 1);
        setenv("ENGINE_CACHES_DIR", (folder + "/caches/").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        context = engine::EglContext::create(kFrameWidth, kFrameHeight, {8, 8, 8, 8, 24, 8});
        if (!context || !context->makeCurrent())
        {
            error = "no headless GL context";
            return false;
        }
        engine::Clock::setStepped(true, kNow);
        TrevanidStateRecord::setClock([] { return static_cast<int64_t>(engine::Clock::steppedSeconds()); });
        director = engine::Director::getInstance();
        // The director keeps the view's only reference; `view` borrows it.
        auto* view = new bench::HeadlessView(kFrameWidth, kFrameHeight);
        director->setOpenGLView(engine::RefPtr<bench::HeadlessView>::adopt(view).get());
        director->setAnimationInterval(1.0f / 60.0f);
        // Sounds play as in the game, into OpenAL's null device.
        engine::experimental::AudioEngine::setScheduler(director->getScheduler());
        engine::network::HttpClient::setScheduler(director->getScheduler());
        // The game's Application registers the device that draws system-font text (a creature's last-evolution
        // mark); the benchmark has no Application.
        engine::Device::registerWithEngine();
        const DeviceProfile* phone = DeviceProfile::find("phone");
        engine::Device::setScreen(phone->screenScale, engine::Device::Idiom::PHONE);
        const ResolutionSetup setup =
            ResolutionSetup::forFrame(engine::Size(kFrameWidth, kFrameHeight), /*tablet=*/false);
        view->setDesignResolutionSize(setup.designSize.width, setup.designSize.height, setup.policy);
        director->setContentScaleFactor(setup.contentScale);
        const std::string resources = GAME_RESOURCES_DIR;
        engine::FileUtils::getInstance()->setSearchPaths({resources + "/" + setup.folder + "/", resources + "/"});
        GameSettings* game = GameSettings::getInstance();
        if (setup.screenType != 0)
            game->setScreenType(setup.screenType);
        game->setTallScreenFlg(setup.tallScreen);

        servicesSettings.loadFile(SERVICES_DEFAULT_FILE);
        services = std::make_unique<ServiceStandIns>(servicesSettings, false);
        GSUtilIOS::setPlatform(services.get());
        services->start();

        if (!writeFixtureSave(error))
            return false;
        GSUtil::getInstance()->seedRandom(7);
        GSUtilScreens::getInstance()->preloadResources();
        registerGameScreens();
        director->runWithScene(ScreenRegistry::createScene("TitleScene"));
        frame();
        return true;
    }

    /// A game well under way, written the way the game saves it.
    bool writeFixtureSave(std::string& error)
    {
        GameSettings* settings = GameSettings::getInstance();
        settings->setTutorialFlg(true);
        settings->setTutorialMazeruFlg(true);
        settings->setTitleShownFlg(true);
        settings->setStoryID(3);
        settings->setLovePoint(40);
        settings->setGoldCnt(1200);
        settings->setMoney(800);
        settings->setExpPoint(350);
        settings->setNowExpPoint(120);
        settings->setTotalAquariumCnt(3);

        engine::RefPtr<TrevanidInfoDM> growth(TrevanidInfoDM::create());
        std::vector<engine::ValueMap> rows;
        for (const engine::Value& row : growth->getTable().at("status").asValueVector())
            rows.push_back(row.asValueMap());
        if (rows.empty())
        {
            error = "no creature in the shipped table";
            return false;
        }
        for (int tank = 0; tank < 3; ++tank)
        {
            const int creatures = 4 + 2 * tank;
            settings->setAquariumLevel(tank, 2 + tank);
            settings->setTrevanidCnt(tank, creatures);
            settings->setTrevanidLastCnt(tank, creatures);
            for (int i = 0; i < creatures; ++i)
            {
                engine::ValueMap state = rows[static_cast<size_t>(tank * 7 + i * 3) % rows.size()];
                state["kona"] = engine::Value("1");
                state["disp_time"] = engine::Value("0");
                state["houchi_time"] =
                    engine::Value(engine::StringUtils::format("%lld", static_cast<long long>(kNow - 3600 * i)));
                settings->setTrevanidMapInfo(tank, i, state);
                settings->setTrevanidLastInfo(tank, i, (tank * 13 + i * 5) % 40);
            }
        }
        settings->setAquariumNo(0);
        GSUtilScreens::getInstance()->saveAll();
        return true;
    }

    void frame()
    {
        engine::Clock::advance(1.0 / 60.0);
        director->mainLoop();
        glFinish();
    }

    void close()
    {
        director->end();
        director->mainLoop();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        GSUtilIOS::setPlatform(nullptr);
        services.reset();
        TrevanidStateRecord::setClock(nullptr);
        engine::Clock::setStepped(false);
        std::filesystem::remove_all(folder);
    }
};

GameStage* g_stage = nullptr;

/// The screen's own layer: the first layer of the scene.
engine::Node* screenLayer(engine::Scene* scene)
{
    for (engine::Node* child : scene->getChildren())
    {
        if (dynamic_cast<engine::Layer*>(child))
            return child;
    }
    return scene;
}

/// Whether the screen's layer is of the screen's own class, not a stand-in for a screen not built yet.
bool isBuilt(const std::string& screen, const engine::Node* layer)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*layer).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : "";
    std::free(demangled);
    const size_t colon = name.rfind("::");
    if (colon != std::string::npos)
        name = name.substr(colon + 2);
    return name == screen;
}

using PopupMaker = std::function<engine::Node*()>;

struct Case
{
    std::string screen;
    std::string popup; // empty: the screen alone
    PopupMaker make;
};

void BM_Screen(benchmark::State& state, const Case& c)
{
    engine::Director* director = g_stage->director;
    engine::Scene* scene = ScreenRegistry::createScene(c.screen);
    director->replaceScene(scene);
    g_stage->frame();
    if (!isBuilt(c.screen, screenLayer(scene)))
    {
        state.SkipWithError("a placeholder: the screen is not built yet");
        return;
    }
    if (c.make)
    {
        engine::Node* popup = c.make();
        if (!popup)
        {
            state.SkipWithError("the popup could not be made");
            return;
        }
        PopupHolder::open(screenLayer(scene), popup, 200);
    }
    for (int i = 0; i < kSettleFrames; ++i)
        g_stage->frame();
    std::vector<double> frames;
    frames.reserve(kTimedFrames);
    for (auto _ : state)
    {
        engine::Clock::advance(1.0 / 60.0);
        const double start = threadSeconds();
        director->mainLoop();
        const double used = threadSeconds() - start;
        state.SetIterationTime(used);
        frames.push_back(used);
        glFinish();
    }
    setPercentiles(state, frames);
    setTextureCounters(state, director->getTextureCache()->dumpDebugInfo());
}

// Start-up ---------------------------------------------------------------

struct Child
{
    pid_t pid = -1;
    int out = -1;
};

/// Starts a program with this process's environment, `settings` ("NAME=value") replacing entries of the
/// same names, its standard output piped back.
Child spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& settings = {})
{
    int pipeEnds[2];
    Child child;
    if (pipe(pipeEnds) != 0)
        return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = settings;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('=') + 1);
        const bool replaced =
            std::any_of(settings.begin(), settings.end(),
                        [&](const std::string& setting) { return setting.compare(0, name.size(), name) == 0; });
        if (!replaced)
            environment.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    child.out = pipeEnds[0];
    return child;
}

/// Reads the child's output until a line holds `marker`; false at its end or after 60 s.
bool waitForLine(int fd, const std::string& marker, std::string& seen)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char buffer[512];
    while (std::chrono::steady_clock::now() < deadline)
    {
        pollfd poller{fd, POLLIN, 0};
        if (poll(&poller, 1, 100) <= 0)
            continue;
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got <= 0)
            return false;
        seen.append(buffer, static_cast<size_t>(got));
        if (seen.find(marker) != std::string::npos)
            return true;
    }
    return false;
}

/// Waits for the child's end; its resource use (peak resident memory) in `usage` when given.
int finish(Child& child, rusage* usage = nullptr)
{
    int status = 0;
    if (child.out >= 0)
    {
        char buffer[512];
        while (read(child.out, buffer, sizeof(buffer)) > 0)
        {
        }
        close(child.out);
    }
    if (child.pid > 0)
        wait4(child.pid, &status, 0, usage);
    return status;
}

/// The content server on a free loopback port, over the generated content tree.
struct ContentServer
{
    pid_t pid = -1;
    std::string baseUrl;

    bool start(const std::string& work, const std::string& appId, const std::string& restKey,
               const std::string& root = CONTENT_ROOT)
    {
        const std::string portFile = work + "/port";
        std::vector<std::string> arguments = {
            CONTENT_SERVER_PROGRAM, "--root", root, "--port", "0", "--port-file", portFile, "--app-id", appId,
            "--rest-key",           restKey};
        Child child = spawn(arguments);
        if (child.out >= 0)
            close(child.out);
        pid = child.pid;
        for (int i = 0; i < 200 && pid > 0; ++i)
        {
            const std::string port = readFile(portFile);
            if (!port.empty() && port.back() == '\n')
            {
                baseUrl = "http://127.0.0.1:" + port.substr(0, port.size() - 1);
                return true;
            }
            usleep(50000);
        }
        return false;
    }
    ~ContentServer()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

std::string shippedSetting(const std::string& text, const std::string& key)
{
    std::smatch match;
    return std::regex_search(text, match, std::regex("\"" + key + "\": \"([^\"]*)\"")) ? match[1].str() : std::string();
}

/// A work folder with the game's own folders, the content server over `root` and the shipped services
/// settings pointed at it (the local store answering `storeOutcome` when given).
struct ServedGame
{
    std::string work;
    ContentServer server;
    std::vector<std::string> environment;

    bool open(const std::string& name, const std::string& root, const std::string& storeOutcome = "")
    {
        work = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work + "/documents");
        std::filesystem::create_directories(work + "/caches");
        std::string services = readFile(SERVICES_DEFAULT_FILE);
        if (!server.start(work, shippedSetting(services, "backendApplicationId"),
                          shippedSetting(services, "backendRestKey"), root))
            return false;
        services = std::regex_replace(services, std::regex("\"contentBaseUrl\": \"[^\"]*\""),
                                      "\"contentBaseUrl\": \"" + server.baseUrl + "\"");
        if (!storeOutcome.empty())
            services = std::regex_replace(services, std::regex("\"storeOutcome\": \"[^\"]*\""),
                                          "\"storeOutcome\": \"" + storeOutcome + "\"");
        std::ofstream(work + "/services.json", std::ios::binary) << services;
        // The game's own folders, no display: it draws off-screen.
        environment = {"ENGINE_WRITABLE_DIR=" + work + "/documents/", "ENGINE_CACHES_DIR=" + work + "/caches/",
                       "DISPLAY=", "WAYLAND_DISPLAY="};
        return true;
    }
    ~ServedGame()
    {
        if (!work.empty())
            std::filesystem::remove_all(work);
    }
};

void BM_StartupToTitle(benchmark::State& state)
{
    ServedGame served;
    if (!served.open("startup_bench", CONTENT_ROOT))
    {
        state.SkipWithError("the content server did not start");
        return;
    }
    const std::string& work = served.work;
    const std::vector<std::string>& environment = served.environment;
    const std::vector<std::string> arguments = {
        GAME_EXECUTABLE,         "--headless",      "--clock",    "stepped",  "--services",
        work + "/services.json", "--exit-at-scene", "TitleScene", "--frames", "20000"};
    const std::string marker = "TitleScene drawn at frame";
    // The first launch downloads the content; the timed ones find it current.
    {
        Child first = spawn(arguments, environment);
        std::string seen;
        const bool reached = waitForLine(first.out, marker, seen);
        finish(first);
        if (!reached)
        {
            state.SkipWithError(("the first launch never showed the title: " + seen).c_str());
            return;
        }
    }
    std::vector<double> launches;
    std::vector<double> floors;
    for (auto _ : state)
    {
        {
            const auto start = std::chrono::steady_clock::now();
            Child floor = spawn({STARTUP_FLOOR_PROGRAM});
            std::string seen;
            const bool drawn = waitForLine(floor.out, "frame drawn at", seen);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (finish(floor) != 0 || !drawn)
            {
                state.SkipWithError(("startup_floor drew no frame: " + seen).c_str());
                break;
            }
            floors.push_back(seconds);
        }
        const auto start = std::chrono::steady_clock::now();
        Child child = spawn(arguments, environment);
        std::string seen;
        const bool reached = waitForLine(child.out, marker, seen);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        finish(child);
        if (!reached)
        {
            state.SkipWithError(("no title: " + seen).c_str());
            break;
        }
        state.SetIterationTime(seconds);
        launches.push_back(seconds);
    }
    setPercentiles(state, launches);
    if (!floors.empty() && !launches.empty())
    {
        std::sort(floors.begin(), floors.end());
        std::sort(launches.begin(), launches.end());
        const double floorMedian = floors[floors.size() / 2];
        state.counters["floor_median_ms"] = floorMedian * 1e3;
        state.counters["over_floor_ms"] = (launches[launches.size() / 2] - floorMedian) * 1e3;
    }
}

// Memory -----------------------------------------------------------------

/// The peak resident memory of a child `game` process, in megabytes: idle at the title (until the first
/// frame drawn with it, the content current), or through the whole-game play (tests/play/full.play against
/// the content tuned for it, as tools/full-play.sh plays it) in sd (320 x 480) or hd (640 x 1136).
void BM_PeakMemory(benchmark::State& state, const std::string& what)
{
    const bool title = what == "title";
    ServedGame served;
    std::string root = CONTENT_ROOT;
    if (!title)
    {
        root = std::filesystem::temp_directory_path() / ("memory_bench_content_" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        Child kit = spawn({FULL_PLAY_KIT, "content", CONTENT_ROOT, root});
        if (finish(kit) != 0)
        {
            state.SkipWithError("full-play-kit could not write the tuned content");
            return;
        }
    }
    if (!served.open("memory_bench", root, title ? "" : "purchased"))
    {
        state.SkipWithError("the content server did not start");
        return;
    }
    std::vector<std::string> arguments = {GAME_EXECUTABLE, "--headless", "--services", served.work + "/services.json"};
    if (title)
        arguments.insert(arguments.end(), {"--clock", "stepped", "--exit-at-scene", "TitleScene", "--frames", "20000"});
    else
        arguments.insert(arguments.end(),
                         {"--script", FULL_PLAY_SCRIPT, "--out", served.work + "/out", "--seed", "44", "--local-time",
                          "2030-04-01T09:00", "--profile", what == "full_hd" ? "640x1136" : "320x480"});
    std::vector<double> peaks;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        Child child = spawn(arguments, served.environment);
        rusage usage{};
        const int status = finish(child, &usage);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("the game did not end well (run it by hand: tools/full-play.sh)");
            break;
        }
        peaks.push_back(static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
    if (!peaks.empty())
    {
        // The median: the title's first launch downloads the content, the others find it current.
        std::sort(peaks.begin(), peaks.end());
        state.counters["peak_MB"] = peaks[peaks.size() / 2];
    }
    if (!title)
        std::filesystem::remove_all(root);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_StartupToTitle", BM_StartupToTitle)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (const char* what : {"title", "full_sd", "full_hd"})
    {
        benchmark::RegisterBenchmark((std::string("BM_PeakMemory/") + what).c_str(),
                                     [what](benchmark::State& state) { BM_PeakMemory(state, what); })
            ->Iterations(what == std::string("title") ? 3 : 1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }

    GameStage stage;
    std::string error;
    if (!stage.open(error))
    {
        std::fprintf(stderr, "screens_bench: %s\n", error.c_str());
        return 1;
    }
    g_stage = &stage;

    std::vector<Case> cases;
    const char* screens[] = {"TitleScene",
                             "LabScene",
                             "AquariumScene",
                             "GirlScene",
                             "StoryTitleScene",
                             "StoryLayer",
                             "MissionClearLayer",
                             "ShopScene",
                             "CollectionScene",
                             "CollectionZukan",
                             "CollectionZukanSwipeLayer",
                             "CollectionAnSwipeLayer",
                             "CollectionStoryLayer",
                             "ProfileLayer",
                             "SettingLayer"};
    for (const char* screen : screens)
    {
        if (ScreenRegistry::has(screen))
            cases.push_back({screen, "", nullptr});
    }
    const Case popups[] = {
        {"LabScene", "MissionLayer", [] { return static_cast<engine::Node*>(MissionLayer::create()); }},
        {"LabScene", "LevelupLayer", [] { return static_cast<engine::Node*>(LevelupLayer::create()); }},
        {"LabScene", "ItemLayer", [] { return static_cast<engine::Node*>(ItemLayer::create()); }},
        {"LabScene", "PresentLayer", [] { return static_cast<engine::Node*>(PresentLayer::create()); }},
        {"AquariumScene", "AquariumLevelupLayer",
         [] { return static_cast<engine::Node*>(AquariumLevelupLayer::create()); }},
        {"ShopScene", "KakinLayer", [] { return static_cast<engine::Node*>(KakinLayer::create()); }},
    };
    for (const Case& popup : popups)
        cases.push_back(popup);
    for (const Case& c : cases)
    {
        const std::string name = "BM_Screen/" + c.screen + (c.popup.empty() ? "" : "+" + c.popup);
        benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State& state) { BM_Screen(state, c); })
            ->Iterations(kTimedFrames)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stage.close();
    return 0;
}
