#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/renderer/DirectorProtocol.h"

#include <sys/time.h>
#include <thread>
#include <vector>

namespace engine
{

class ActionManager;
class EventCustom;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

namespace experimental
{
class FrameBuffer;
}

/// Owner of the running scene, the scene stack and the frame loop.
///
/// One frame (`drawScene`): compute the delta time, run the Scheduler
/// (unless paused), switch to a pending scene, render the running scene,
/// swap buffers. After each drawn frame the main-loop step clears the
/// autorelease pool. Scene switches requested during a frame happen at the
/// start of the next one, after its Scheduler update.
///
/// Engine thread only; workers post through the Scheduler's queue.
class Director : public Ref, public DirectorProtocol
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
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void replaceScene(Scene* scene);
    /// Pops the top scene; popping the last one ends the loop.
    void popScene();

    void end();
    void pause();
    void resume();
    void drawScene();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return m_openGLView; }

    Scene* getRunningScene() const { return m_runningScene; }
    size_t getSceneStackSize() const { return m_scenesStack.size(); }
    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher; }
    Renderer* getRenderer() const { return m_renderer; }
    TextureCache* getTextureCache() const { return m_textureCache; }
    float getAnimationInterval() const override { return m_animationInterval; }
    float getDeltaTime() const { return m_deltaTime; }
    bool isPaused() const { return m_paused; }
    uint32_t getTotalFrames() const override { return m_totalFrames; }
    float getSecondsPerFrame() const { return m_secondsPerFrame; }
    float getContentScaleFactor() const { return m_contentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);
    bool isDisplayStats() const { return m_displayStats; }
    void setDisplayStats(bool displayStats) { m_displayStats = displayStats; }
    Projection getProjection() const { return m_projection; }
    void setProjection(Projection projection);
    const Size& getWinSize() const { return m_winSizeInPoints; }
    Size getWinSizeInPixels() const;
    bool isPurgeScheduled() const { return m_purgeDirectorInNextLoop; }
    std::thread::id getEngineThreadId() const { return m_engineThreadId; }

    // What the renderer asks of the Director (DirectorProtocol).
    /// Top of a matrix stack. The stacks are not built yet: every stack is
    /// one identity matrix for now.
    const Mat4& getMatrix(MatrixStackType type) override;
    void resetMatrixStack() override;
    /// Not supported until the EventDispatcher has custom listeners:
    /// returns 0 (no listener added).
    uint32_t addCustomEventListener(const std::string& eventName, int fixedPriority,
                                    std::function<void()> callback) override;
    void removeCustomEventListener(uint32_t listenerId) override;

    void setDefaultValues();
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);

protected:
    Director();

    void setNextScene();
    void calculateDeltaTime();
    void purgeDirector();
    void reset();
    void initTextureCache();
    void destroyTextureCache();

    bool m_purgeDirectorInNextLoop = false;
    Scheduler* m_scheduler = nullptr;
    ActionManager* m_actionManager = nullptr;
    EventDispatcher* m_eventDispatcher = nullptr;
    EventCustom* m_eventProjectionChanged = nullptr;
    EventCustom* m_eventAfterDraw = nullptr;
    EventCustom* m_eventAfterVisit = nullptr;
    EventCustom* m_eventAfterUpdate = nullptr;
    float m_deltaTime = 0.0f;
    GLView* m_openGLView = nullptr;
    TextureCache* m_textureCache = nullptr;
    float m_animationInterval = 0.0f;
    float m_oldAnimationInterval = 0.0f;
    bool m_displayStats = false;
    float m_accumDt = 0.0f;
    float m_frameRate = 0.0f;
    bool m_paused = false;
    uint32_t m_totalFrames = 0;
    float m_secondsPerFrame = 1.0f;
    Scene* m_runningScene = nullptr;
    Scene* m_nextScene = nullptr;
    bool m_sendCleanupToScene = false;
    std::vector<Scene*> m_scenesStack;
    timeval m_lastUpdate{};
    bool m_nextDeltaTimeZero = false;
    Projection m_projection = Projection::DEFAULT;
    Size m_winSizeInPoints;
    float m_contentScaleFactor = 1.0f;
    Renderer* m_renderer = nullptr;
    experimental::FrameBuffer* m_defaultFBO = nullptr;
    bool m_isStatusLabelUpdated = true;
    std::thread::id m_engineThreadId;
    Mat4 m_identityMatrix;
};

} // namespace engine
