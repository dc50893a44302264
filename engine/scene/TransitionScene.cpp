#include "engine/scene/TransitionScene.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"

namespace engine
{

TransitionScene::~TransitionScene()
{
    m_inScene = nullptr;
    m_outScene = nullptr;
}

bool TransitionScene::initWithDuration(float duration, Scene* incoming)
{
    if (!incoming)
    {
        logWarning("TransitionScene: a transition needs an incoming scene");
        return false;
    }
    if (incoming == m_director->getRunningScene())
    {
        logWarning("TransitionScene: the incoming scene is the scene already running");
        return false;
    }
    if (!Scene::init())
        return false;

    m_duration = duration;
    m_inScene.reset(incoming);
    Scene* outgoing = m_director->getRunningScene();
    if (!outgoing)
    {
        outgoing = Scene::create();
        // A new scene has not entered: it is not running yet.
        if (!outgoing)
            return false;
    }
    m_outScene.reset(outgoing);
    sceneOrder();
    return true;
}

void TransitionScene::sceneOrder()
{
    m_isInSceneOnTop = true;
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    Scene* first = m_isInSceneOnTop ? m_outScene.get() : m_inScene.get();
    Scene* second = m_isInSceneOnTop ? m_inScene.get() : m_outScene.get();
    first->visit(renderer, transform, flags);
    second->visit(renderer, transform, flags);
}

void TransitionScene::playFrom(Scene* outgoing)
{
    if (!outgoing || isEntered())
        return;
    // Playing from a scene that holds it, it would draw itself for ever.
    const RefPtr<Scene> from(Director::holds(outgoing, this) ? Scene::create() : outgoing);
    if (!from || from == m_outScene)
        return;
    const RefPtr<Scene> dropped(std::move(m_outScene));
    m_outScene = from;
    // Nothing else may hold the scene it played from.
    m_director->depart(dropped.get());
}

void TransitionScene::onEnter()
{
    // The two scenes are not children: nothing else holds them across their notices.
    const RefPtr<Scene> in(m_inScene);
    const RefPtr<Scene> out(m_outScene);
    Scene::onEnter();
    // No scene takes input while the two are on screen together.
    m_eventDispatcher->setEnabled(false);
    // Once per enter: another transition may be playing from the same scene.
    sendExitStartTo(out.get());
    // A transition it brings in plays from the same scene, whatever was running when that one was made (a scene
    // gone since, or one that holds this very transition), unless that scene holds the one brought in.
    if (auto* inner = dynamic_cast<TransitionScene*>(in.get()))
        inner->playFrom(out.get());
    // Made while another transition brought the same scene in, it finds that scene entered already.
    enterOwned(in.get());
}

void TransitionScene::onExit()
{
    const RefPtr<Scene> in(m_inScene);
    const RefPtr<Scene> out(m_outScene);
    Scene::onExit();
    m_eventDispatcher->setEnabled(true);
    // Cut short, it may never have reached finish.
    resetScenes();
    // A scene the switch goes on drawing (through the transition handed over to) stays entered.
    if (!m_director->keepsShowing(out.get()))
        sendExitTo(out.get());
    // Handed over (or cut short by a switch to the same scene), its incoming scene runs on.
    if (m_director->isSwitchingTo(in.get()))
        sendTransitionFinishedTo(in.get());
    else if (!m_director->keepsShowing(in.get()))
        sendExitTo(in.get());
}

void TransitionScene::resetScenes()
{
    for (Scene* scene : {m_inScene.get(), m_outScene.get()})
    {
        scene->setVisible(true);
        scene->setPosition(0.0f, 0.0f);
        scene->setScale(1.0f);
        scene->setRotation(0.0f);
        scene->setAdditionalTransform(nullptr);
    }
}

void TransitionScene::hideOutShowIn()
{
    m_inScene->setVisible(true);
    m_outScene->setVisible(false);
}

void TransitionScene::finish()
{
    for (Scene* scene : {m_inScene.get(), m_outScene.get()})
    {
        scene->setVisible(scene == m_inScene.get());
        scene->setPosition(0.0f, 0.0f);
        scene->setScale(1.0f);
        scene->setRotation(0.0f);
        scene->setAdditionalTransform(nullptr);
    }
    schedule(static_cast<SEL_SCHEDULE>(&TransitionScene::setNewScene), 0.0f);
}

void TransitionScene::setNewScene(float)
{
    // Another scene asked for meanwhile cuts the transition short at the next switch: until then it waits, as
    // the ask may still be undone (a push and a pop in one frame).
    if (m_director->getNextScene())
        return;
    if (m_director->getRunningScene() != this)
    {
        // Brought in by another transition still playing, it hands over once it runs itself; exited, it was cut
        // short.
        if (!isEntered())
            unschedule(static_cast<SEL_SCHEDULE>(&TransitionScene::setNewScene));
        return;
    }
    unschedule(static_cast<SEL_SCHEDULE>(&TransitionScene::setNewScene));
    m_director->replaceScene(m_inScene.get());
    // A scene pushed over shows again when it is popped later.
    m_outScene->setVisible(true);
}

} // namespace engine
