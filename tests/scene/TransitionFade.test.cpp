/*
 * Tests TransitionFade, which hands the running scene over to an incoming one through a layer that
 * turns opaque in a fade colour and then clears again. FadeRecordingScene appends each lifecycle
 * notice as "name.notice" to the fixture's `calls` vector, so the tests can compare the exact
 * order of enter, exit and cleanup notices for both scenes. The fixture starts filled scenes,
 * steps frames until a given scene runs, and sends taps to listeners. The tests check notice
 * order, cleanup when quitting mid-fade, dropped touches, the colour in the middle of the fade,
 * push and pop, starting with no scene, and refused arguments.
 */
#include "engine/scene/TransitionFade.h"

#include "engine/core/RefPtr.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/RotateBy.h"

#include "RenderFixture.h"
#include "support/LogCapture.h"
#include "support/RefProbe.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

using engine::Color3B;
using engine::Color4B;
using engine::Director;
using engine::LayerColor;
using engine::Node;
using engine::Scene;
using engine::TransitionFade;

namespace
{

/// A scene that records its lifecycle notices as "name.notice".
class FadeRecordingScene : public Scene
{
public:
    static FadeRecordingScene* create(const std::string& name, std::vector<std::string>* calls)
    {
        // The result of this nothrow allocation is used without a null check.
        auto* scene = new (std::nothrow) FadeRecordingScene();
        scene->init();
        scene->m_label = name;
        scene->m_calls = calls;
        // Hands ownership to the autorelease pool; whatever adds the scene takes its own
        // reference.
        scene->autorelease();
        return scene;
    }
    void onEnter() override
    {
        // Records the notice before the base class acts, so the log reflects the order the notices
        // arrive in.
        note("onEnter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        note("onEnterTransitionDidFinish");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        note("onExitTransitionDidStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override
    {
        note("onExit");
        Scene::onExit();
    }
    void cleanup() override
    {
        note("cleanup");
        Scene::cleanup();
    }

private:
    // `m_calls` points at the fixture's vector and must outlive the scene; `create` always sets
    // it.
    void note(const char* what) { m_calls->push_back(m_label + "." + what); }

    std::string m_label;
    std::vector<std::string>* m_calls = nullptr;
};

class TransitionFadeTest : public test::RenderFixture
{
protected:
    /// A running scene filled with `color`, its first notices forgotten.
    FadeRecordingScene* runFilled(const std::string& name, const Color4B& color)
    {
        FadeRecordingScene* scene = makeFilled(name, color);
        director->runWithScene(scene);
        frame();
        // Drops the notices from starting up, so each test sees only the ones its transition
        // causes.
        calls.clear();
        return scene;
    }
    FadeRecordingScene* makeFilled(const std::string& name, const Color4B& color)
    {
        FadeRecordingScene* scene = FadeRecordingScene::create(name, &calls);
        scene->addChild(LayerColor::create(color));
        return scene;
    }
    /// Steps frames until `scene` runs; false after `limit` frames.
    bool runUntil(Scene* scene, int limit = 120)
    {
        for (int i = 0; i < limit; ++i)
        {
            if (director->getRunningScene() == scene)
                return true;
            frame();
        }
        // Checks once more after the last frame, so a handover that happens on frame `limit` still
        // counts.
        return director->getRunningScene() == scene;
    }
    /// A listener on `scene` counting the touches that begin there.
    void countTouches(Scene* scene, int* count)
    {
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [count](engine::Touch*, engine::Event*)
        {
            ++*count;
            return true;
        };
        // The listener is tied to `scene`, so it only receives touches while that scene takes part
        // in dispatch.
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    }
    void tap(intptr_t id)
    {
        const float x = 32.0f;
        const float y = 32.0f;
        // Each tap is a begin followed by an end at 32, 32 with the given touch id; the tests use
        // a new id for each tap.
        director->getOpenGLView()->handleTouchesBegin(1, &id, &x, &y);
        director->getOpenGLView()->handleTouchesEnd(1, &id, &x, &y);
    }

    std::vector<std::string> calls;
    const Color4B kRed{255, 0, 0, 255};
    const Color4B kBlue{0, 0, 255, 255};
};

TEST_F(TransitionFadeTest, ReplaceSceneGivesEachSceneItsNoticesOnce)
{
    FadeRecordingScene* a = runFilled("A", kRed);
    // Adds a reference to A, so it can still be queried after the transition lets go of it.
    engine::RefPtr<Scene> keepA(a); // the transition's release would destroy it
    FadeRecordingScene* b = makeFilled("B", kBlue);
    TransitionFade* fade = TransitionFade::create(0.5f, b);
    ASSERT_NE(fade, nullptr);
    director->replaceScene(fade);

    frame();
    EXPECT_EQ(director->getRunningScene(), fade);
    // On the first frame, A hears only that its exit starts and B is entered; neither one exits
    // yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"A.onExitTransitionDidStart", "B.onEnter"}));
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
    EXPECT_NE(fade->getChildByTag(TransitionFade::kFadeTag), nullptr);
    EXPECT_EQ(TransitionFade::kFadeTag, -86050082);

    // Both scenes keep running while the fade draws them.
    ASSERT_TRUE(runUntil(b));
    // 0.5 s at 60 frames per second, plus the frame that hands over.
    EXPECT_LE(director->getTotalFrames(), 2u + 30u + 3u);
    // A exits before B hears that its transition finished, and A is cleaned up last.
    EXPECT_EQ(calls, (std::vector<std::string>{"A.onExitTransitionDidStart", "B.onEnter", "A.onExit",
                                               "B.onEnterTransitionDidFinish", "A.cleanup"}));
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isRunning());
    // Input, which was off during the fade, is switched back on after the handover.
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());

    frame();
    // A further frame adds no notices, so none is sent twice.
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_TRUE(near(readPixel(32, 32), kBlue));
}

// Quitting in the middle of a fade: both scenes are told they leave and are cleaned up, which stops the actions
// that would otherwise keep them (and the action manager) alive.
TEST_F(TransitionFadeTest, ResetDuringTheFadeCleansUpBothScenes)
{
    FadeRecordingScene* a = runFilled("A", kRed);
    FadeRecordingScene* b = makeFilled("B", kBlue);
    std::vector<std::string> destroyed;
    auto* probe = new test::RefProbe(&destroyed, "spinner");
    // The fixture reference takes over the reference from `new`, and the user object adds another.
    auto probeOwner = engine::RefPtr<test::RefProbe>::adopt(probe);
    Node* spinner = Node::create();
    spinner->setUserObject(probe);
    // With this reference gone, only the spinner keeps the probe alive, so its destruction shows
    // that the spinner was freed.
    probeOwner = nullptr;
    b->addChild(spinner);
    // An endless action keeps the spinner held by the action manager until cleanup stops it.
    spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 90.0f)));
    director->replaceScene(TransitionFade::create(0.5f, b));
    frame();
    frame();
    calls.clear();
    (void)a;
    // `end` takes effect on the next `mainLoop`, which shuts down mid-fade; clearing `director`
    // keeps the fixture from using it afterwards.
    director->end();
    director->mainLoop();
    director = nullptr;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "B.onExit"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "B.cleanup"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "A.cleanup"), calls.end());
    // The probe was destroyed exactly once, so cleanup really did stop the endless action.
    EXPECT_EQ(destroyed, std::vector<std::string>{"spinner"});
}

TEST_F(TransitionFadeTest, TouchesDuringTheFadeAreDropped)
{
    FadeRecordingScene* a = runFilled("A", kRed);
    FadeRecordingScene* b = makeFilled("B", kBlue);
    int touchesA = 0;
    int touchesB = 0;
    countTouches(a, &touchesA);
    countTouches(b, &touchesB);
    tap(1);
    // Before the fade, A receives the tap.
    EXPECT_EQ(touchesA, 1);

    director->replaceScene(TransitionFade::create(0.5f, b));
    for (int i = 0; i < 20; ++i)
    {
        frame();
        tap(2 + i);
    }
    // None of the 20 taps sent during the fade reach either scene.
    EXPECT_EQ(touchesA, 1);
    EXPECT_EQ(touchesB, 0);

    ASSERT_TRUE(runUntil(b));
    tap(100);
    EXPECT_EQ(touchesA, 1);
    // Once B runs, taps reach B and no longer reach A.
    EXPECT_EQ(touchesB, 1);
}

TEST_F(TransitionFadeTest, TheMiddleOfTheFadeShowsTheFadeColour)
{
    runFilled("A", kRed);
    FadeRecordingScene* b = makeFilled("B", kBlue);
    const Color3B green(0, 255, 0);
    TransitionFade* fade = TransitionFade::create(0.5f, b, green);
    ASSERT_NE(fade, nullptr);
    engine::RefPtr<TransitionFade> keepFade(fade);
    // The fade colour is kept with alpha 0, which is the layer's starting opacity.
    EXPECT_EQ(fade->getFadeColor(), Color4B(0, 255, 0, 0));
    director->replaceScene(fade);

    frame();
    // The layer starts clear: the outgoing scene shows.
    EXPECT_TRUE(near(readPixel(32, 32), kRed));
    Node* layer = fade->getChildByTag(TransitionFade::kFadeTag);
    ASSERT_NE(layer, nullptr);
    // Keeps the layer alive until the end of the test, since the transition takes it off.
    engine::RefPtr<Node> keepLayer(layer);

    // Halfway through the first half, red and green blend.
    for (int i = 0; i < 7; ++i)
        frame();
    const Color4B blend = readPixel(32, 32);
    EXPECT_GT(blend.r, 40);
    EXPECT_GT(blend.g, 40);
    // Blue is 0 because B is not yet shown and neither red nor green has any blue in it.
    EXPECT_EQ(blend.b, 0);

    // The frame the scenes swap on is the one the layer turns opaque on
    // (the fade out may have begun by a fraction of a frame).
    int guard = 0;
    // Steps frames until B is shown, for at most 30 frames, so a handover that never comes ends
    // the loop instead of hanging it.
    while (!b->isVisible() && guard++ < 30)
        frame();
    EXPECT_FALSE(fade->getOutScene()->isVisible());
    EXPECT_GE(layer->getOpacity(), 245);
    EXPECT_TRUE(near(readPixel(32, 32), Color4B(0, 255, 0, 255), 10));

    ASSERT_TRUE(runUntil(b));
    // The fade layer is taken off once B runs.
    EXPECT_EQ(fade->getChildByTag(TransitionFade::kFadeTag), nullptr);
}

TEST_F(TransitionFadeTest, PushedOverSceneSurvivesAndShowsAfterThePop)
{
    FadeRecordingScene* a = runFilled("A", kRed);
    auto* spinner = engine::Node::create();
    a->addChild(spinner);
    spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 90.0f)));

    FadeRecordingScene* b = makeFilled("B", kBlue);
    director->pushScene(TransitionFade::create(0.5f, b));
    ASSERT_TRUE(runUntil(b));
    frame();
    EXPECT_TRUE(near(readPixel(32, 32), kBlue));
    EXPECT_EQ(calls, (std::vector<std::string>{"A.onExitTransitionDidStart", "B.onEnter", "A.onExit",
                                               "B.onEnterTransitionDidFinish"}));
    // The push leaves A underneath on the stack instead of replacing it.
    EXPECT_EQ(director->getSceneStackSize(), 2u);
    // A becomes visible again after the transition, ready for the pop.
    EXPECT_TRUE(a->isVisible());

    director->popScene();
    frame();
    // Two frames let the pop take effect and A be drawn.
    frame();
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_TRUE(near(readPixel(32, 32), kRed));
    // Not cleaned up: its actions still run.
    const float before = spinner->getRotation();
    frame();
    // Still running actions shows that the pushed-over scene was exited but never cleaned up.
    EXPECT_NE(spinner->getRotation(), before);
}

TEST_F(TransitionFadeTest, WithoutARunningSceneTheFadeStartsFromAnEmptyScene)
{
    FadeRecordingScene* b = makeFilled("B", kBlue);
    TransitionFade* fade = TransitionFade::create(0.5f, b, Color3B::WHITE);
    ASSERT_NE(fade, nullptr);
    // With no scene running, the fade builds its own outgoing scene, distinct from B.
    ASSERT_NE(fade->getOutScene(), nullptr);
    EXPECT_NE(fade->getOutScene(), b);
    director->runWithScene(fade);
    ASSERT_TRUE(runUntil(b));
    frame();
    // Only B's notices appear; the outgoing scene the fade built is not a recording scene.
    EXPECT_EQ(calls, (std::vector<std::string>{"B.onEnter", "B.onEnterTransitionDidFinish"}));
    EXPECT_TRUE(near(readPixel(32, 32), kBlue));
}

TEST_F(TransitionFadeTest, CreateRefusesAMissingOrRunningScene)
{
    FadeRecordingScene* a = runFilled("A", kRed);
    test::LogCapture capture;
    // A null incoming scene and a scene that is already running are both refused with a warning,
    // and neither one changes the running scene.
    EXPECT_EQ(TransitionFade::create(0.5f, nullptr), nullptr);
    EXPECT_TRUE(capture.contains("needs an incoming scene", engine::LogLevel::Warning));
    EXPECT_EQ(TransitionFade::create(0.5f, a, Color3B::WHITE), nullptr);
    EXPECT_TRUE(capture.contains("already running", engine::LogLevel::Warning));
    frame();
    EXPECT_EQ(director->getRunningScene(), a);
}

} // namespace
