#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/Scene.h"

namespace engine
{

/// A scene that plays between two others. The Director leaves the exit of
/// the outgoing scene and the entry of the incoming one to it.
///
/// It holds (retained) the outgoing scene (the one running when it was made,
/// until the Director starts it from the one running then, or a transition
/// that brings it in from its own; never a scene that holds it) and the
/// incoming scene, draws both inside its own visit (they are not its children, so its
/// own children with z >= 0 cover them), keeps input off while it runs, and
/// once `finish` is called hands over to the incoming scene on the next
/// frame in which it runs and no other scene change is pending (a switch to
/// another scene cuts it short; a change undone in its frame does not;
/// brought in by another transition, it waits until that one hands over to
/// it). The incoming scene is entered when the transition starts (unless it
/// is entered already) and told its transition finished at the end; the
/// outgoing scene is told its exit started at the start (unless told since
/// its enter) and exits at the end; either stays entered while the scene
/// switched to still draws it through its transitions. The Director cleans
/// up either once it has no part left. Main thread only.
///
/// Cut short (another scene asked for while it runs, or a reset), it hands
/// over nothing: its incoming scene exits instead of finishing its
/// transition, unless the Director switches to it, and both scenes are left
/// shown and unmoved.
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

    /// Shows the incoming scene and hides the outgoing one.
    void hideOutShowIn();
    /// Resets both scenes' placement and schedules the hand-over for the
    /// next frame. Effects call it when they are done.
    void finish();

    Scene* getInScene() const { return m_inScene.get(); }
    Scene* getOutScene() const { return m_outScene.get(); }
    float getDuration() const { return m_duration; }
    /// The scene to play from, retained: the Director's, when it starts the transition over another scene
    /// than the one it was made from, or the outgoing scene of a transition that brings it in. A new empty
    /// scene instead when `outgoing` holds this transition, down its transitions' scenes; the scene played
    /// from before departs. Nothing once started.
    void playFrom(Scene* outgoing);

protected:
    TransitionScene() = default;

    /// Decides which scene is drawn on top (the incoming one by default).
    virtual void sceneOrder();
    void setNewScene(float delta);

    RefPtr<Scene> m_inScene;
    RefPtr<Scene> m_outScene;
    float m_duration = 0.0f;
    bool m_isInSceneOnTop = false;

private:
    /// Shows both scenes, unmoved.
    void resetScenes();
};

} // namespace engine
