#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/renderer/RenderContext.h"

#include <sys/time.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine
{

class ActionManager;
class AtlasNode;
class Console;
class EventCustom;
class EventDispatcher;
class EventListenerCustom;
class GLView;
class Node;
class Renderer;
class Scene;
class Scheduler;
class Texture2D;
class TextureCache;
class TransitionScene;

namespace experimental
{
class FrameBuffer;
}

/// The Director's three matrix stacks.
enum class MatrixStackType
{
    MODELVIEW = 0,
    PROJECTION = 1,
    TEXTURE = 2,
};

/// Owner of the running scene, the scene stack and the frame loop.
///
/// One frame (`drawScene`): compute the delta time, run the Scheduler
/// (unless paused), switch to a pending scene, render the running scene,
/// swap buffers. After each drawn frame the main-loop step clears the
/// autorelease pool. Scene switches requested during a frame happen at the
/// start of the next one, after its Scheduler update.
///
/// The renderer library never calls back up here: the Director keeps the
/// default `RenderContext` in step with its renderer, texture cache, scale
/// and frame, and each frame hands a context down to the scene's passes.
///
/// Engine thread only; workers post through the Scheduler's queue.
class Director : public Ref
{
public:
    enum class Projection
    {
        _2D = 0,
        _3D = 1,
        CUSTOM = 2,
        DEFAULT = _3D,
    };

    static const char* EVENT_PROJECTION_CHANGED;
    static const char* EVENT_AFTER_UPDATE;
    static const char* EVENT_AFTER_VISIT;
    static const char* EVENT_AFTER_DRAW;

    /// Makes one statistics label: `text` in cells of `itemWidth` x `itemHeight` texture pixels of `texture`,
    /// the first cell holding `startCharMap`; autoreleased, null when it cannot. The node also implements
    /// `LabelProtocol`.
    using StatsLabelFactory = AtlasNode* (*)(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                                             int startCharMap);
    /// The statistics labels come from the text library, which installs its factory at start-up; without
    /// one the statistics are not drawn.
    static void setStatsLabelFactory(StatsLabelFactory factory);

    /// The single Director, created (as a DisplayLinkDirector) on first call.
    static Director* getInstance();

    ~Director() override;
    virtual bool init();

    // Animation, implemented by DisplayLinkDirector.
    virtual void setAnimationInterval(float interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    virtual void mainLoop() = 0;

    // Scene stack. Each call requires a scene; null is logged and ignored.
    //
    // Each call changes the stack at once; the next frame switches to its top, however many changes were
    // asked for since the last switch, whoever asked (a touch, an action, a timer, a notice) and whether or
    // not a transition runs. The Director sends the scenes it runs their notices as a parent sends a child
    // its own (Node::sendEnterTo and the others), so each hears enter and exit in turn, and its exit-start
    // and transition-finished at most once per enter.
    // - The switch: the scene left is told its exit started and exits (then is let go, below, when it has no
    //   part left), and only then the scene switched to becomes the running one and is entered and told its
    //   transition finished; getRunningScene() answers the scene left through its notices. A transition
    //   starting takes the scene on screen over instead (whatever it was made from): it tells it its exit
    //   started and exits it at its end; should that scene hold the transition itself, the transition plays
    //   from an empty scene and the scene exits. The scene switched to is not entered again when a transition
    //   brought it in, nor told again. A change asked from the notices of a switch waits for the next frame;
    //   a part they end is settled at the same switch.
    // - A transition that ends tells its incoming scene its transition finished when that is the scene
    //   switched to, and exits it otherwise; it exits its outgoing scene, but neither scene while the scene
    //   switched to still draws it through its transitions. One left early (a scene pushed over it, another
    //   transition playing from it) leaves its place on the stack to its incoming scene. One brought in by
    //   another transition plays from that one's outgoing scene (from an empty scene, should that one hold it)
    //   and hands over once it runs itself. No transition plays from a scene that holds it.
    // - A scene has a part while it is on the stack, comes in with a transition there (down its incoming
    //   transitions), or is held by the running scene (the scene switched to, during a switch) down its transitions'
    //   scenes, to any depth. It keeps its actions and timers meanwhile. Once it has none it is let go: at
    //   once if it never showed, else at the switch that ends its part. Let go, it exits if entered and is
    //   cleaned up unless clean already, and a transition's two scenes depart with it.
    // - While a scene is let go, what its notices ask of the stack is done, but not its own letting go again:
    //   when its exit notices gave it a part it keeps, it is not cleaned up and departs again once that part
    //   ends; when its notices gave it a part and took it away again, it departs once more once its letting go
    //   is over, and not a third time. Work given to a scene after that, or after its cleanup by anyone else,
    //   keeps it until the Director ends.
    // - The Director's end lets go, once each, of every scene it holds; a scene asked for meanwhile is never
    //   run. It stops every action and timer left, so nothing it ran outlives it.
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    /// Without a scene on the stack, runWithScene. Nothing when the scene is the top already.
    void replaceScene(Scene* scene);
    /// Pops the top scene; popping the last one ends the loop.
    void popScene();

    void end();
    void pause();
    void resume();
    void drawScene();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return m_openGLView.get(); }

    Scene* getRunningScene() const { return m_runningScene.get(); }
    size_t getSceneStackSize() const { return m_scenesStack.size(); }
    /// The scenes on the stack, bottom first.
    const std::vector<RefPtr<Scene>>& getSceneStack() const { return m_scenesStack; }
    /// Whether `scene` is on the scene stack, at any depth.
    bool isInSceneStack(const Scene* scene) const;
    /// Whether a switch to `scene` is under way (from the first notice of the scene left to the enter).
    bool isSwitchingTo(const Scene* scene) const;
    /// Whether a switch under way goes on drawing `scene` through the scene switched to: one of its
    /// transitions' scenes, at any depth.
    bool keepsShowing(const Scene* scene) const;
    /// The scene the next frame switches to (the top of the stack, when it is not the running scene); null
    /// when no switch is pending.
    Scene* getNextScene() const;
    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher.get(); }
    /// Called at the end of every drawn frame, before the swap, even while a transition has the event
    /// dispatcher switched off; for tools that read the frame back.
    void setFrameDrawnCallback(std::function<void()> callback) { m_frameDrawn = std::move(callback); }
    /// Asked at the start of every frame whether to draw it; a frame it refuses is updated and visited as
    /// usual, but its commands are dropped undrawn and nothing is swapped. A frame a screen capture waits for
    /// is always drawn. Off-screen plays use it to spare the rasterizer frames nobody looks at; unset, every
    /// frame is drawn.
    void setDrawFilter(std::function<bool()> filter) { m_drawFilter = std::move(filter); }
    Renderer* getRenderer() const { return m_renderer.get(); }
    TextureCache* getTextureCache() const { return m_textureCache.get(); }
    /// The debug console; it hears the lines logged on the engine thread.
    Console* getConsole() const { return m_console.get(); }
    float getAnimationInterval() const { return m_animationInterval; }
    float getDeltaTime() const { return m_deltaTime; }
    bool isPaused() const { return m_paused; }
    uint32_t getTotalFrames() const { return m_totalFrames; }
    float getSecondsPerFrame() const { return m_secondsPerFrame; }
    float getContentScaleFactor() const { return m_contentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);
    /// Frame rate and frame cost, draw calls and vertices in the bottom-left corner.
    bool isDisplayStats() const { return m_displayStats; }
    /// The statistics labels (null until the first statistics frame), read-only for tests.
    const AtlasNode* getFPSLabel() const { return m_FPSLabel.get(); }
    const AtlasNode* getDrawnBatchesLabel() const { return m_drawnBatchesLabel.get(); }
    const AtlasNode* getDrawnVerticesLabel() const { return m_drawnVerticesLabel.get(); }
    void setDisplayStats(bool displayStats) { m_displayStats = displayStats; }
    /// A node drawn over every scene, before the statistics, in screen
    /// coordinates; it stays through scene switches. Retained; null removes it.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return m_notificationNode.get(); }
    /// The notification node, made (an empty node) when there is none yet.
    Node* getOrCreateNotificationNode();
    Projection getProjection() const { return m_projection; }
    void setProjection(Projection projection);
    const Size& getWinSize() const { return m_winSizeInPoints; }
    /// Window size times the content scale factor.
    Size getWinSizeInPixels() const;
    /// The part of the design resolution the view shows, in points; zero
    /// without a GL view.
    Size getVisibleSize() const;
    /// Lower-left corner of the visible part; zero without a GL view.
    Vec2 getVisibleOrigin() const;
    bool isPurgeScheduled() const { return m_purgeDirectorInNextLoop; }
    std::thread::id getEngineThreadId() const { return m_engineThreadId; }

    // Matrix stacks. Each holds one identity matrix after initMatrixStack;
    // every push must be paired with a pop.
    void initMatrixStack();
    void resetMatrixStack();
    void pushMatrix(MatrixStackType type);
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    /// Top of the stack; the model-view stack for an unknown type.
    const Mat4& getMatrix(MatrixStackType type) const;
    /// dst = projection top x model-view top; nothing for a null dst.
    void getClipTransform(Mat4* dst) const;
    /// Eye distance of the 3D projection: window height / 1.1566.
    float getZEye() const;
    /// A point in view coordinates (origin top left, y down) to scene
    /// coordinates (origin bottom left). Needs a GL view.
    Vec2 convertToGL(const Vec2& point) const;
    /// The inverse of convertToGL: a scene point (at depth 0) to view
    /// coordinates. Needs a GL view.
    Vec2 convertToUI(const Vec2& point) const;
    /// What the renderer library is handed for this frame: the services, the
    /// frame count and interval, the visible rect, the window size and the
    /// tops of the projection and model-view stacks; no camera.
    RenderContext makeRenderContext() const;

    void setDefaultValues();
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);

protected:
    // The view keeps the window size in step with its design resolution.
    friend class GLView;
    // A transition tells the Director of the scene it no longer plays from.
    friend class TransitionScene;

    Director();

    /// Hands the view the viewport of the whole window, (0, 0, w, h) in points.
    void setViewport();
    /// Switches to the top of the stack.
    void switchToStackTop();
    /// Stack entries change only here, so that the counts below stay true.
    void pushEntry(Scene* scene);
    void setEntry(RefPtr<Scene>& entry, Scene* scene);
    void countEntry(const Scene* scene, bool added);
    /// Moves the stack into `taken`, leaving it empty.
    void clearStack(std::vector<RefPtr<Scene>>* taken);
    /// During the reset, drops `scene` unrun; true then.
    bool refusedDuringReset(Scene* scene);
    /// Whether `scene` has a part still (see the rule over the scene-stack calls).
    bool isInPlay(const Scene* scene) const;
    /// Adds `holder` and every scene it holds through its transitions' scenes, at any depth.
    static void addHeldBy(const Scene* holder, std::unordered_set<const Scene*>* held);
    /// Whether `holder` holds `scene` through its transitions' scenes, at any depth.
    static bool holds(const Scene* holder, const Scene* scene);
    /// Adds every scene that has a part other than being on the stack.
    void collectHeld(std::unordered_set<const Scene*>* held) const;
    /// `scene` left the stack (or a transition that held it): let go now when out of play, else once it is.
    /// `again`: the departure its own letting go asked for, which lets it go once more at most.
    void depart(Scene* scene, bool again = false);
    /// Lets go every departed scene now out of play.
    void settleDeparted();
    struct LetGoMark
    {
        const Scene* scene;
        bool askedAgain; // a departure was asked while its letting go was under way
    };
    LetGoMark* findLetGoMark(const Scene* scene);
    /// Its exit-start and exit, each unless told already.
    static void exitScene(Scene* scene);
    /// A scene out of play: letGoOnce, and once more when its notices asked for its departure meanwhile.
    void letGo(Scene* scene);
    /// It exits if entered and is cleaned up unless clean already; a transition's scenes depart with it.
    /// Whether a departure of the scene was asked meanwhile.
    bool letGoOnce(Scene* scene);
    void calculateDeltaTime();
    void purgeDirector();
    void reset();
    void initTextureCache();
    void destroyTextureCache();
    /// The statistics overlay: refreshes the three labels and queues their draws.
    void showStats();
    /// Smoothed cost of the frame now ending.
    void calculateMPF();
    /// (Re)builds the statistics labels from the built-in glyph image, keeping their texts.
    void createStatsLabel();
    void releaseStatsLabels();

    bool m_purgeDirectorInNextLoop = false;
    RefPtr<Scheduler> m_scheduler;
    RefPtr<ActionManager> m_actionManager;
    RefPtr<EventDispatcher> m_eventDispatcher;
    std::unique_ptr<EventCustom> m_eventProjectionChanged;
    std::unique_ptr<EventCustom> m_eventAfterDraw;
    std::function<void()> m_frameDrawn;
    std::function<bool()> m_drawFilter;
    std::unique_ptr<EventCustom> m_eventAfterVisit;
    std::unique_ptr<EventCustom> m_eventAfterUpdate;
    float m_deltaTime = 0.0f;
    RefPtr<GLView> m_openGLView;
    RefPtr<TextureCache> m_textureCache;
    RefPtr<Console> m_console;
    float m_animationInterval = 0.0f;
    float m_oldAnimationInterval = 0.0f;
    bool m_displayStats = false;
    bool m_paused = false;
    uint32_t m_totalFrames = 0;
    float m_secondsPerFrame = 1.0f;
    RefPtr<Scene> m_runningScene;
    std::vector<RefPtr<Scene>> m_scenesStack;
    /// How often each scene is on the stack, and how many entries are transitions.
    std::unordered_map<const Scene*, size_t> m_stackCounts;
    size_t m_stackTransitions = 0;
    /// Scenes off the stack that still have a part (the running one, a transition's), until they are let go.
    std::vector<RefPtr<Scene>> m_departed;
    /// Scenes whose letting go is under way, innermost last.
    std::vector<LetGoMark> m_lettingGo;
    /// The scene a switch under way switches to.
    const Scene* m_switchingTo = nullptr;
    bool m_resetting = false;
    timeval m_lastUpdate{};
    bool m_nextDeltaTimeZero = false;
    Projection m_projection = Projection::DEFAULT;
    Size m_winSizeInPoints;
    float m_contentScaleFactor = 1.0f;
    std::unique_ptr<Renderer> m_renderer;
    RefPtr<experimental::FrameBuffer> m_defaultFBO;
    std::thread::id m_engineThreadId;
    std::vector<Mat4> m_modelViewMatrixStack;
    std::vector<Mat4> m_projectionMatrixStack;
    std::vector<Mat4> m_textureMatrixStack;
    RefPtr<Node> m_notificationNode;
    RefPtr<AtlasNode> m_FPSLabel;
    RefPtr<AtlasNode> m_drawnBatchesLabel;
    RefPtr<AtlasNode> m_drawnVerticesLabel;
    float m_accumDt = 0.0f;
    float m_frameRate = 0.0f;
    bool m_isStatusLabelUpdated = true;

private:
    std::vector<Mat4>* stackFor(MatrixStackType type);
    /// Installs makeRenderContext() as the renderer library's default.
    void publishRenderContext() const;
};

} // namespace engine
