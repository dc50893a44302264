#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/Scene.h"

namespace engine
{

/// A scene that plays between two others. The Director leaves the exit of
/// the outgoing scene and the entry of the incoming one to it.
///
/// It holds (retained) the scene running when it was made and the incoming
/// scene, draws both inside its own visit (they are not its children, so its
/// own children with z >= 0 cover them), keeps input off while it runs, and
/// once `finish` is called hands over to the incoming scene on the next
/// frame. The incoming scene is entered when the transition starts and told
/// its transition finished at the end; the outgoing scene is told its exit
/// started at the start and exits at the end, and is cleaned up only when
/// the Director replaced (not pushed over) it. Main thread only.
class TransitionScene : public Scene
{
public:
    ~TransitionScene() override;

    /// Fails, with a log line, without an incoming scene or when the
    /// incoming scene is the one running. Without a running scene the
    /// outgoing scene is a new empty one.
    bool initWithDuration(float duration, Scene* incoming);

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    /// Shows the incoming scene and hides the outgoing one.
    void hideOutShowIn();
    /// Resets both scenes' placement and schedules the hand-over for the
    /// next frame. Effects call it when they are done.
    void finish();

    Scene* getInScene() const { return m_inScene.get(); }
    Scene* getOutScene() const { return m_outScene.get(); }
    float getDuration() const { return m_duration; }

protected:
    TransitionScene() = default;

    /// Decides which scene is drawn on top (the incoming one by default).
    virtual void sceneOrder();
    void setNewScene(float delta);

    RefPtr<Scene> m_inScene;
    RefPtr<Scene> m_outScene;
    float m_duration = 0.0f;
    bool m_isInSceneOnTop = false;
    bool m_isSendCleanupToScene = false;
    // Set once the incoming scene has been handed to the director.
    bool m_handedOver = false;
};

} // namespace engine
