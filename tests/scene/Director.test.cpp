/*
 * Tests the Director's frame loop on a stepped clock: scene run, replace, push and pop with their
 * lifecycle order, ending and purging, pause and stopped animation, autorelease timing, frame
 * callbacks and teardown order. Other tests cover configuration-driven defaults, projection maths
 * on a 320 x 568 fake view, matrix stacks and real drawing through GL. DirectorRecordingScene logs
 * every lifecycle call and its own destruction into g_events, and takeEvents hands the log over
 * and empties it. Each fixture frame advances the clock and then runs one mainLoop. TearDown ends
 * the Director and runs one more loop to purge it, unless a test has already purged it and set
 * director to null.
 */
#include "engine/scene/Director.h"

#include "engine/core/Clock.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TeardownRegistry.h"
#include "engine/core/Vec4.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/DisplayLinkDirector.h"
#include "engine/scene/EventCustom.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerCustom.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/RepeatForever.h"

#include "support/FakeView.h"
#include "support/GlTest.h"
#include "support/LogCapture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Director;

namespace
{

// Shared by all recording scenes; SetUp empties it and takeEvents swaps it out.
std::vector<std::string> g_events;

// A scene that records its lifecycle calls.
class DirectorRecordingScene : public engine::Scene
{
public:
    static DirectorRecordingScene* create(const std::string& name)
    {
        auto* scene = new DirectorRecordingScene();
        scene->setName(name);
        scene->autorelease();
        return scene;
    }
    // Logging destruction shows when the last reference was released, relative to the lifecycle
    // calls.
    ~DirectorRecordingScene() override { g_events.push_back(getName() + ":destroyed"); }

    void onEnter() override
    {
        // The base hook runs first, so the logged order follows the engine's own handling.
        Scene::onEnter();
        g_events.push_back(getName() + ":onEnter");
    }
    void onEnterTransitionDidFinish() override
    {
        Scene::onEnterTransitionDidFinish();
        g_events.push_back(getName() + ":onEnterTransitionDidFinish");
    }
    void onExitTransitionDidStart() override
    {
        Scene::onExitTransitionDidStart();
        g_events.push_back(getName() + ":onExitTransitionDidStart");
    }
    void onExit() override
    {
        Scene::onExit();
        g_events.push_back(getName() + ":onExit");
    }
    void cleanup() override
    {
        Scene::cleanup();
        g_events.push_back(getName() + ":cleanup");
    }
};

// Drives the Director frame by frame on the stepped clock; ends and purges
// it afterwards so every test starts from a fresh Director.
class DirectorTest : public test::GlTest
{
protected:
    void SetUp() override
    {
        test::GlTest::SetUp();
        // With the stepped clock, time moves only through Clock::advance, so each frame's delta is
        // exactly what the test passes.
        engine::Clock::setStepped(true);
        g_events.clear();
        director = Director::getInstance();
    }
    void TearDown() override
    {
        // Null means the test has already ended and purged the Director; ending it again would act
        // on the purged instance.
        if (director)
        {
            director->end();
            // end only schedules the purge; this loop carries it out, so the next test gets a
            // fresh Director.
            director->mainLoop();
        }
        engine::Clock::setStepped(false);
    }
    void frame(double seconds = 1.0 / 60.0)
    {
        engine::Clock::advance(seconds);
        director->mainLoop();
    }
    std::vector<std::string> takeEvents()
    {
        std::vector<std::string> events;
        // Swapping hands the recorded events back and leaves the shared log empty for the next
        // check.
        events.swap(g_events);
        return events;
    }

    Director* director = nullptr;
};

} // namespace

TEST_F(DirectorTest, RunThenReplaceCallsLifecycleInOrder)
{
    director->runWithScene(DirectorRecordingScene::create("A"));
    EXPECT_EQ(director->getRunningScene(), nullptr); // switches at the next frame
    frame();
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"A:onEnter", "A:onEnterTransitionDidFinish"}));

    director->replaceScene(DirectorRecordingScene::create("B"));
    frame();
    // The old scene goes through exit, cleanup and destruction before the new one enters, all
    // within one frame.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"A:onExitTransitionDidStart", "A:onExit", "A:cleanup",
                                                      "A:destroyed", "B:onEnter", "B:onEnterTransitionDidFinish"}));
    EXPECT_EQ(director->getRunningScene()->getName(), "B");
    EXPECT_EQ(director->getSceneStackSize(), 1u);
}

TEST_F(DirectorTest, PushKeepsTheSceneBelowWithoutCleanupAndPopReturnsToIt)
{
    director->runWithScene(DirectorRecordingScene::create("A"));
    frame();
    director->pushScene(DirectorRecordingScene::create("B"));
    frame();
    takeEvents();
    EXPECT_EQ(director->getSceneStackSize(), 2u);

    director->popScene();
    frame();
    // Pop gives B the same exit sequence as a replace, then A enters again. A was only covered, so
    // it was never cleaned up while below.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"B:onExitTransitionDidStart", "B:onExit", "B:cleanup",
                                                      "B:destroyed", "A:onEnter", "A:onEnterTransitionDidFinish"}));
}

TEST_F(DirectorTest, EndingWithAPushedSceneCleansUpTheSceneBelow)
{
    // A running action holds its target: only a cleanup lets the covered scene go.
    auto* below = DirectorRecordingScene::create("A");
    below->runAction(engine::RepeatForever::create(engine::DelayTime::create(1.0f)));
    director->runWithScene(below);
    frame();
    director->pushScene(DirectorRecordingScene::create("B"));
    frame();
    takeEvents();

    director->end();
    frame();
    director = nullptr;
    const auto events = takeEvents();
    // Ending exits only the top scene B. Cleanup runs on B and on the covered A, which lets A's
    // repeating action release it. A is destroyed before B.
    EXPECT_EQ(events, (std::vector<std::string>{"B:onExit", "B:cleanup", "A:cleanup", "A:destroyed", "B:destroyed"}));
}

TEST_F(DirectorTest, TwoReplacesInOneFrameDropTheFirstUnseen)
{
    director->runWithScene(DirectorRecordingScene::create("A"));
    frame();
    takeEvents();
    director->replaceScene(DirectorRecordingScene::create("B"));
    director->replaceScene(DirectorRecordingScene::create("C"));
    frame();
    const auto events = takeEvents();
    ASSERT_FALSE(events.empty());
    // B was only queued and never entered, so the first event is its cleanup with no onExit; C
    // becomes the running scene.
    EXPECT_EQ(events.front(), "B:cleanup"); // never entered, so no onExit
    EXPECT_EQ(director->getRunningScene()->getName(), "C");
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheLoop)
{
    director->runWithScene(DirectorRecordingScene::create("A"));
    frame();
    takeEvents();
    director->popScene();
    // Popping the only scene schedules the purge at once; the next frame carries it out and the
    // test sets director to null so TearDown skips it.
    EXPECT_TRUE(director->isPurgeScheduled());
    frame(); // purges: A leaves, the Director goes
    director = nullptr;
    const auto events = takeEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"A:onExit", "A:cleanup", "A:destroyed"}));
}

TEST_F(DirectorTest, PauseStopsTheSchedulerAndResumeStartsWithAZeroDelta)
{
    std::vector<float> deltas;
    int key;
    director->getScheduler()->schedulePerFrame([&](float dt) { deltas.push_back(dt); }, &key, 0, false);
    director->runWithScene(DirectorRecordingScene::create("A"));
    frame(); // first frame after startAnimation: delta 0
    // Frame 1 gives delta 0 (the first frame after the animation starts), frame 2 gives 0.5.
    frame(0.5);
    const float interval = director->getAnimationInterval();

    director->pause();
    // While paused, the animation interval is expected to be 0.25 s (4 FPS). Scheduled callbacks
    // stop, so deltas stays at 2 while frames 3 and 4 are still drawn.
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    frame(0.25);
    frame(0.25);
    EXPECT_EQ(deltas.size(), 2u);
    EXPECT_EQ(director->getTotalFrames(), 4u); // drawing goes on

    director->resume();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), interval);
    // After resume the interval is restored. Frame 5 gives delta 0 rather than the 1.0 s that
    // passed, and frame 6 gives 0.5.
    frame(1.0);
    frame(0.5);
    ASSERT_EQ(deltas.size(), 4u);
    EXPECT_EQ(deltas[0], 0.0f);
    EXPECT_FLOAT_EQ(deltas[1], 0.5f);
    EXPECT_EQ(deltas[2], 0.0f);
    EXPECT_FLOAT_EQ(deltas[3], 0.5f);
    director->getScheduler()->unscheduleUpdate(&key);
}

TEST_F(DirectorTest, StoppedAnimationNeitherDrawsNorClearsThePool)
{
    director->runWithScene(DirectorRecordingScene::create("A"));
    frame();
    auto* dirDisplay = static_cast<engine::DisplayLinkDirector*>(director);
    // stopAnimation is on DisplayLinkDirector, so the Director pointer is cast to reach it.
    dirDisplay->stopAnimation();
    engine::Scene* pending = engine::Scene::create();
    engine::RefPtr<engine::Scene> pendingRef(pending);
    // The pending scene is in the pool. While stopped, frames neither draw nor drain the pool, so
    // its count stays the same.
    const size_t pooled = engine::PoolManager::getInstance()->getCurrentPool()->getObjectCount();
    frame();
    frame();
    EXPECT_EQ(director->getTotalFrames(), 1u);
    EXPECT_EQ(engine::PoolManager::getInstance()->getCurrentPool()->getObjectCount(), pooled);
    dirDisplay->startAnimation();
    frame();
    EXPECT_EQ(director->getTotalFrames(), 2u);
    // The first frame after restart draws and drains the pool, so only pendingRef still holds the
    // scene.
    EXPECT_EQ(engine::PoolManager::getInstance()->getCurrentPool()->getObjectCount(), 0u);
    EXPECT_EQ(pending->getReferenceCount(), 1u);
    pendingRef = nullptr;
}

TEST_F(DirectorTest, ObjectsCreatedDuringAFrameLiveUntilItsEnd)
{
    director->runWithScene(DirectorRecordingScene::create("A"));
    DirectorRecordingScene* temp = nullptr;
    int key;
    director->getScheduler()->schedulePerFrame(
        [&](float)
        {
            // The guard makes sure only one temp scene is created, even if the callback runs
            // again.
            if (!temp)
                temp = DirectorRecordingScene::create("temp");
        },
        &key, 0, false);
    frame();
    // The scene created inside the frame's callback is destroyed when that frame ends, after A
    // enters.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"A:onEnter", "A:onEnterTransitionDidFinish", "temp:destroyed"}));
    director->getScheduler()->unscheduleUpdate(&key);
}

TEST_F(DirectorTest, FrameDrawnCallbackRunsEvenWhileTheDispatcherIsOff)
{
    director->runWithScene(DirectorRecordingScene::create("A"));
    engine::EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->setEnabled(true);
    int afterDrawEvents = 0;
    int drawn = 0;
    engine::EventListenerCustom* listener = dispatcher->addCustomEventListener(
        Director::EVENT_AFTER_DRAW, [&](engine::EventCustom*) { ++afterDrawEvents; });
    director->setFrameDrawnCallback([&] { ++drawn; });
    frame();
    // As during a transition.
    dispatcher->setEnabled(false);
    frame();
    dispatcher->setEnabled(true);
    EXPECT_EQ(afterDrawEvents, 1);
    EXPECT_EQ(drawn, 2);
    director->setFrameDrawnCallback(nullptr);
    // After the callback is set to null, frames no longer call it.
    frame();
    EXPECT_EQ(drawn, 2);
    dispatcher->removeEventListener(listener);
}

TEST_F(DirectorTest, ResetTearsTheCachesDownInTheDocumentedOrder)
{
    // Probes at the two ends of the text stage's neighbours show where a
    // library's own purge lands among the Director's.
    std::vector<std::string> ran;
    engine::TeardownRegistry::add(engine::TeardownStage::TEXT, "probe text", [&ran] { ran.push_back("text"); });
    engine::TeardownRegistry::add(engine::TeardownStage::NETWORK, "probe network",
                                  [&ran] { ran.push_back("network"); });
    std::vector<std::string> order;
    for (const std::string& name : engine::TeardownRegistry::getOrder())
    {
        if (name != "text") // the text library's, when a test before installed it
            order.push_back(name);
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"task pool", "screen capture", "probe text", "animations", "sprite frames",
                                        "GL programs", "GL program states", "probe network", "file utilities",
                                        "user defaults", "GL state cache", "render state", "log once"}));

    // The reset runs them: log-once keys are forgotten, so the warning comes back.
    test::LogCapture log;
    engine::logOnce("director.test", engine::LogLevel::Warning, "Director test: missing thing");
    engine::logOnce("director.test", engine::LogLevel::Warning, "Director test: missing thing");
    // Two logOnce calls with the same key print the warning once.
    EXPECT_EQ(log.count("missing thing"), 1u);
    director->end();
    director->mainLoop();
    director = nullptr;
    // The Director's reset ran both probes in stage order.
    EXPECT_EQ(ran, (std::vector<std::string>{"text", "network"}));
    engine::logOnce("director.test", engine::LogLevel::Warning, "Director test: missing thing");
    // The reset cleared the log-once keys, so the same key prints again.
    EXPECT_EQ(log.count("missing thing"), 2u);
    EXPECT_TRUE(log.contains("Director test: missing thing", engine::LogLevel::Warning));

    // The probes are removed so that later tests and resets do not call lambdas that capture this
    // test's local vector.
    engine::TeardownRegistry::remove("probe text");
    engine::TeardownRegistry::remove("probe network");
}

TEST_F(DirectorTest, FrameRateSettingsComeFromTheConfiguration)
{
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    EXPECT_FALSE(director->isDisplayStats());
}

TEST_F(DirectorTest, PngPixelFormatComesFromTheConfiguration)
{
    using Format = engine::Texture2D::PixelFormat;
    struct Case
    {
        // A null setting leaves the configuration key unset, so the Director's default applies.
        const char* setting; // null: the key is absent
        Format before;
        Format expected;
    };
    const Case cases[] = {
        {nullptr, Format::AUTO, Format::RGBA8888},          {"rgba8888", Format::AUTO, Format::RGBA8888},
        {"rgba4444", Format::AUTO, Format::RGBA4444},       {"rgba5551", Format::AUTO, Format::RGBA5551},
        {"something else", Format::RGB565, Format::RGB565},
    };
    for (const Case& c : cases)
    {
        // Each case ends and purges the Director, because the PNG pixel format is read from the
        // configuration when a new Director is created.
        director->end();
        director->mainLoop();
        engine::Texture2D::setDefaultAlphaPixelFormat(c.before);
        if (c.setting)
            engine::Configuration::getInstance()->setValue("engine.texture.pixel_format_for_png",
                                                           engine::Value(c.setting));
        director = Director::getInstance();
        // Unset or "rgba8888" gives RGBA8888 from AUTO. The two other named formats map directly,
        // and an unknown string leaves the format that was set before.
        EXPECT_EQ(engine::Texture2D::getDefaultAlphaPixelFormat(), c.expected) << (c.setting ? c.setting : "absent");
    }
    // Sets the global default back so that textures in later tests are not affected.
    engine::Texture2D::setDefaultAlphaPixelFormat(Format::RGBA8888);
}

TEST_F(DirectorTest, BadRequestsAreLoggedAndIgnored)
{
    test::LogCapture log;
    director->runWithScene(nullptr);
    director->pushScene(nullptr);
    director->replaceScene(nullptr);
    // Each null scene is refused with a warning. Popping an empty stack does not schedule a purge,
    // so the Director stays alive with no scene.
    director->popScene(); // empty stack
    EXPECT_FALSE(director->isPurgeScheduled());
    EXPECT_EQ(director->getSceneStackSize(), 0u);
    frame();
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_TRUE(log.contains("Director: runWithScene needs a scene", engine::LogLevel::Warning));
}

namespace
{

using engine::Mat4;
using engine::MatrixStackType;
using engine::Vec2;

class DirectorProjectionTest : public DirectorTest
{
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        // Every projection test runs against a fake 320 x 568 view.
        test::FakeView::install(director, 320, 568);
    }
};

void expectDirectorNear(const Vec2& actual, const Vec2& expected, float tolerance = 0.01f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(DirectorProjectionTest, ThreeDProjectionLooksAtTheWindowCentreFromZEye)
{
    director->setProjection(Director::Projection::_3D);
    // For this view the eye is expected about 491.09 units from the z = 0 plane.
    EXPECT_NEAR(director->getZEye(), 491.09f, 0.01f);

    // Points of the z = 0 plane land where the eye sees them.
    const Mat4& projection = director->getMatrix(MatrixStackType::PROJECTION);
    auto toWindow = [&](float x, float y, float z)
    {
        engine::Vec4 clip;
        projection.transformVector(engine::Vec4(x, y, z, 1), &clip);
        // Maps clip space to window pixels. Dividing by w gives normalized coordinates in [-1, 1],
        // and (ndc + 1) times half the size (160 and 284) gives pixels.
        return Vec2((clip.x / clip.w + 1) * 160, (clip.y / clip.w + 1) * 284);
    };
    expectDirectorNear(toWindow(160, 284, 0), Vec2(160, 284));
    // The visible half-height at z = 0 is zEye x tan 30 = 283.53, a bit under 284.
    EXPECT_NEAR(toWindow(160, 284 + 283.53f, 0).y, 568, 0.05f);
    // The far plane sits at zEye + 284 from the eye: z = -284 is just inside.
    engine::Vec4 farClip;
    projection.transformVector(engine::Vec4(160, 284, -283.9f, 1), &farClip);
    EXPECT_LT(farClip.z / farClip.w, 1.0f);
    projection.transformVector(engine::Vec4(160, 284, -284.1f, 1), &farClip);
    EXPECT_GT(farClip.z / farClip.w, 1.0f);
    // Setting the projection leaves the model-view matrix at identity.
    EXPECT_EQ(director->getMatrix(MatrixStackType::MODELVIEW), Mat4::IDENTITY);
}

TEST_F(DirectorProjectionTest, ConvertToGLFlipsScreenPointsIntoTheScene)
{
    struct Case
    {
        Director::Projection projection;
        Vec2 screen;
        Vec2 scene;
    };
    const Case cases[] = {
        {Director::Projection::_2D, {0, 0}, {0, 568}},         {Director::Projection::_2D, {160, 284}, {160, 284}},
        {Director::Projection::_2D, {320, 568}, {320, 0}},     {Director::Projection::_3D, {160, 284}, {160, 284}},
        {Director::Projection::_3D, {0, 0}, {0.26f, 567.53f}}, // the 3D eye sees slightly less than the window
    };
    for (const Case& c : cases)
    {
        director->setProjection(c.projection);
        const Vec2 scene = director->convertToGL(c.screen);
        expectDirectorNear(scene, c.scene, 0.5f);
        // And back again, whatever the projection.
        expectDirectorNear(director->convertToUI(scene), c.screen, 0.01f);
    }
}

TEST_F(DirectorProjectionTest, ProjectionChangesAreAnnounced)
{
    int announcements = 0;
    engine::EventListenerCustom* listener = director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_PROJECTION_CHANGED, [&announcements](engine::EventCustom*) { ++announcements; });
    director->setProjection(Director::Projection::_2D);
    director->setProjection(Director::Projection::CUSTOM);
    // Each setProjection call sends EVENT_PROJECTION_CHANGED, CUSTOM included.
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(director->getProjection(), Director::Projection::CUSTOM);
    director->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(DirectorProjectionTest, CustomProjectionKeepsTheMatrices)
{
    director->setProjection(Director::Projection::_2D);
    const Mat4 before = director->getMatrix(MatrixStackType::PROJECTION);
    director->setProjection(Director::Projection::CUSTOM);
    // CUSTOM leaves the projection matrix from the previous 2D setup unchanged.
    EXPECT_EQ(director->getMatrix(MatrixStackType::PROJECTION), before);
}

TEST_F(DirectorProjectionTest, SizesFollowTheViewAndScale)
{
    director->setContentScaleFactor(2);
    EXPECT_EQ(director->getWinSize(), engine::Size(320, 568));
    // The window size stays in points; doubling the content scale factor doubles the size in
    // pixels. The visible area is the whole window.
    EXPECT_EQ(director->getWinSizeInPixels(), engine::Size(640, 1136));
    EXPECT_EQ(director->getVisibleSize(), engine::Size(320, 568));
    EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);
}

TEST_F(DirectorTest, NoViewMeansNoVisibleArea)
{
    // With no view installed, the visible size and origin are zero.
    EXPECT_EQ(director->getVisibleSize(), engine::Size::ZERO);
    EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);
}

TEST_F(DirectorTest, MatrixStacksPushPopLoadAndIgnoreUnknownKinds)
{
    test::LogCapture log;
    Mat4 scale;
    Mat4::createScale(2, 3, 4, &scale);
    for (MatrixStackType type : {MatrixStackType::MODELVIEW, MatrixStackType::PROJECTION, MatrixStackType::TEXTURE})
    {
        EXPECT_EQ(director->getMatrix(type), Mat4::IDENTITY);
        director->loadMatrix(type, scale);
        director->pushMatrix(type);
        // The push copies the top, so the new top holds the loaded scale until the identity
        // replaces it.
        EXPECT_EQ(director->getMatrix(type), scale); // a copy of the top
        director->loadIdentityMatrix(type);
        EXPECT_EQ(director->getMatrix(type), Mat4::IDENTITY);
        director->popMatrix(type);
        EXPECT_EQ(director->getMatrix(type), scale);
        // This second pop would take the bottom matrix off; the test expects it to be ignored with
        // a warning and the scale to stay.
        director->popMatrix(type); // unbalanced: the bottom matrix stays
        EXPECT_EQ(director->getMatrix(type), scale);
    }

    // A value the test treats as no known stack kind. Push, load, identity and pop on it are
    // expected to do nothing, and reading it returns the model-view top.
    const auto unknown = static_cast<MatrixStackType>(3);
    Mat4 translate;
    Mat4::createTranslation(1, 2, 3, &translate);
    director->loadMatrix(MatrixStackType::MODELVIEW, translate);
    director->pushMatrix(unknown);
    director->loadMatrix(unknown, scale);
    director->loadIdentityMatrix(unknown);
    director->popMatrix(unknown);
    EXPECT_EQ(director->getMatrix(unknown), translate); // falls back to the model-view top
    EXPECT_EQ(director->getMatrix(MatrixStackType::PROJECTION), scale);

    Mat4 clip;
    director->getClipTransform(&clip);
    // The clip transform is projection times model-view: here the scale left on the projection
    // stack times the loaded translation.
    EXPECT_EQ(clip, scale * translate);
    director->getClipTransform(nullptr); // nothing happens

    // Reset returns all three stacks to identity.
    director->resetMatrixStack();
    for (MatrixStackType type : {MatrixStackType::MODELVIEW, MatrixStackType::PROJECTION, MatrixStackType::TEXTURE})
        EXPECT_EQ(director->getMatrix(type), Mat4::IDENTITY);
    EXPECT_TRUE(log.contains("popMatrix without a matching pushMatrix ignored", engine::LogLevel::Warning));
}

TEST_F(DirectorTest, FramesLeaveTheModelViewStackBalanced)
{
    Mat4 translate;
    Mat4::createTranslation(5, 0, 0, &translate);
    director->loadMatrix(MatrixStackType::MODELVIEW, translate);
    director->runWithScene(engine::Scene::create());
    frame();
    frame();
    // Whatever each frame pushes onto the model-view stack, it pops again, so the matrix the test
    // loaded is still on top after two frames.
    EXPECT_EQ(director->getMatrix(MatrixStackType::MODELVIEW), translate);
}

} // namespace

namespace
{

/// A node that queues one white-textured quad over its content box.
class QuadNode : public engine::Node
{
public:
    static QuadNode* create(GLuint texture)
    {
        auto* node = new QuadNode();
        node->init();
        node->m_texture = texture;
        node->autorelease();
        return node;
    }

    // Rebuilds the quad from the current content size on each draw. The command receives the
    // addresses of m_quad and m_command, so both are members and stay valid after draw returns,
    // until the renderer processes its queue.
    void draw(engine::Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        const engine::Size size = getContentSize();
        const engine::Color4B white(255, 255, 255, 255);
        // Corners are in local space with the origin at the bottom left. Texture coordinates cover
        // the whole 1 x 1 white texture, and every vertex is opaque white.
        m_quad.tl = {engine::Vec3(0, size.height, 0), white, {0, 1}};
        m_quad.bl = {engine::Vec3(0, 0, 0), white, {0, 0}};
        m_quad.tr = {engine::Vec3(size.width, size.height, 0), white, {1, 1}};
        m_quad.br = {engine::Vec3(size.width, 0, 0), white, {1, 0}};
        m_command.init(0, m_texture,
                       engine::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"),
                       engine::BlendFunc::ALPHA_PREMULTIPLIED, &m_quad, 1, transform, flags);
        renderer->addCommand(&m_command);
    }

private:
    GLuint m_texture = 0;
    engine::V3F_C4B_T2F_Quad m_quad;
    engine::QuadCommand m_command;
};

class DirectorDrawingTest : public test::GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (HasFatalFailure())
            return;
        // The GL context from GlTest must exist before the texture calls below.
        engine::Clock::setStepped(true);
        director = Director::getInstance();
        test::FakeView::install(director, kWidth, kHeight);
        // A 1 x 1 white texture with nearest filtering makes every covered pixel exactly white.
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const unsigned char white[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override
    {
        // The Director is purged before its texture is deleted.
        director->end();
        director->mainLoop();
        engine::Clock::setStepped(false);
        glDeleteTextures(1, &texture);
    }
    void frame()
    {
        engine::Clock::advance(1.0 / 60.0);
        director->mainLoop();
    }

    Director* director = nullptr;
    GLuint texture = 0;
};

TEST_F(DirectorDrawingTest, FramesDrawQueuedQuadsThroughTheProjectionAndKeepTheStateCacheRight)
{
    for (Director::Projection projection : {Director::Projection::_2D, Director::Projection::_3D})
    {
        director->setProjection(projection);
        engine::Scene* scene = engine::Scene::create();
        QuadNode* node = QuadNode::create(texture);
        node->setContentSize(engine::Size(32, 32));
        // With a 32 x 32 content size at x 32, the quad covers x 32 to 64 and y 0 to 32, so pixel
        // (48, 16) lies inside it. Pixel (16, 16) lies to its left and (48, 48) above it.
        node->setPosition(Vec2(32, 0)); // the lower-right quarter of the window
        scene->addChild(node);
        // The first pass starts the scene and the second replaces it, so both projections draw
        // through the same loop.
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        frame();
        frame();

        EXPECT_EQ(readPixel(48, 16), engine::Color4B(255, 255, 255, 255));
        EXPECT_EQ(readPixel(16, 16), engine::Color4B(0, 0, 0, 255)); // cleared to opaque black
        EXPECT_EQ(readPixel(48, 48), engine::Color4B(0, 0, 0, 255));
        // A single quad is expected to go out as one batch of six vertices, the two triangles of
        // the quad.
        EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
        EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 6);
        // An empty list from GL::checkStateCache means it found nothing wrong with the state cache
        // after the frames.
        EXPECT_TRUE(engine::GL::checkStateCache().empty());
    }
}

} // namespace
