#include "engine/scene/Director.h"

#include "engine/core/ApplicationProtocol.h"
#include "engine/core/Clock.h"
#include "engine/core/EngineVersion.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StaticRefPtr.h"
#include "engine/core/StatsGlyphImage.h"
#include "engine/core/StringUtils.h"
#include "engine/core/TeardownRegistry.h"
#include "engine/core/UserDefault.h"
#include "engine/renderer/AnimationCache.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/AsyncTaskPool.h"
#include "engine/scene/AtlasNode.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Console.h"
#include "engine/scene/DisplayLinkDirector.h"
#include "engine/scene/EventCustom.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerCustom.h"
#include "engine/scene/GLView.h"
#include "engine/scene/LabelProtocol.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScreenCapture.h"
#include "engine/scene/TransitionScene.h"
#include "engine/scene/actions/ActionManager.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <new>
#include <unordered_set>

namespace engine
{

const char* Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_AFTER_UPDATE = "director_after_update";

namespace
{
// The director's own reference, and the pointer getInstance() answers with. The pointer stays until the
// destructor's end: what the teardown runs may still ask for the director.
StaticRefPtr<Director> s_directorReference;
Director* s_sharedDirector = nullptr;
Director::StatsLabelFactory s_statsLabelFactory = nullptr;

// Kept between frames, and between Directors, like the frame counters they smooth.
float s_prevDeltaTime = 0.016f;
unsigned long s_prevCalls = 0;
unsigned long s_prevVerts = 0;
float s_prevSecondsPerFrame = 0.0f;

const char* const kStatsTextureKey = "/engine_fps_images";

void setLabelText(AtlasNode* label, const std::string& text)
{
    if (auto* protocol = dynamic_cast<LabelProtocol*>(label))
        protocol->setString(text);
}

std::string labelText(AtlasNode* label, const char* fallback)
{
    auto* protocol = dynamic_cast<LabelProtocol*>(label);
    return protocol ? protocol->getString() : std::string(fallback);
}

// The core, renderer and scene caches the reset tears down (see TeardownStage for the order).
void registerTeardowns()
{
    TeardownRegistry::add(TeardownStage::WORKERS, "task pool", [] { AsyncTaskPool::destroyInstance(); });
    TeardownRegistry::add(TeardownStage::WORKERS, "screen capture", [] { utils::detail::resetScreenCapture(); });
    TeardownRegistry::add(TeardownStage::ANIMATIONS, "animations", [] { AnimationCache::destroyInstance(); });
    TeardownRegistry::add(TeardownStage::SPRITE_FRAMES, "sprite frames", [] { SpriteFrameCache::destroyInstance(); });
    TeardownRegistry::add(TeardownStage::PROGRAMS, "GL programs", [] { GLProgramCache::destroyInstance(); });
    TeardownRegistry::add(TeardownStage::PROGRAM_STATES, "GL program states",
                          [] { GLProgramStateCache::destroyInstance(); });
    TeardownRegistry::add(TeardownStage::FILES, "file utilities", [] { FileUtils::destroyInstance(); });
    TeardownRegistry::add(TeardownStage::SETTINGS, "user defaults", [] { UserDefault::destroyInstance(); });
    TeardownRegistry::add(TeardownStage::GL_STATE, "GL state cache", [] { GL::invalidateStateCache(); });
    TeardownRegistry::add(TeardownStage::RENDER_STATE, "render state", [] { RenderState::StateBlock::terminate(); });
    TeardownRegistry::add(TeardownStage::DIAGNOSTICS, "log once", [] { resetLogOnce(); });
}
} // namespace

void Director::setStatsLabelFactory(StatsLabelFactory factory)
{
    s_statsLabelFactory = factory;
}

Director* Director::getInstance()
{
    if (!s_sharedDirector)
    {
        s_directorReference.adopt(new (std::nothrow) DisplayLinkDirector());
        s_sharedDirector = s_directorReference.get();
        if (s_sharedDirector)
            s_sharedDirector->init();
    }
    return s_sharedDirector;
}

Director::Director() = default;

bool Director::init()
{
    setDefaultValues();

    m_runningScene = nullptr;
    m_scenesStack.reserve(15);

    m_totalFrames = 0;
    m_secondsPerFrame = 1.0f;
    m_paused = false;
    m_purgeDirectorInNextLoop = false;

    m_winSizeInPoints = Size::ZERO;
    m_openGLView = nullptr;
    m_defaultFBO = nullptr;
    m_contentScaleFactor = 1.0f;

    m_scheduler = RefPtr<Scheduler>::adopt(new (std::nothrow) Scheduler());
    m_actionManager = RefPtr<ActionManager>::adopt(new (std::nothrow) ActionManager());
    m_scheduler->scheduleUpdate(m_actionManager.get(), Scheduler::PRIORITY_SYSTEM, false);

    m_eventDispatcher = RefPtr<EventDispatcher>::adopt(new (std::nothrow) EventDispatcher());

    m_console = RefPtr<Console>::adopt(new (std::nothrow) Console());
    setConsoleSink(m_console.get());

    m_eventAfterDraw = std::make_unique<EventCustom>(EVENT_AFTER_DRAW);
    m_eventAfterDraw->setUserData(this);
    m_eventAfterVisit = std::make_unique<EventCustom>(EVENT_AFTER_VISIT);
    m_eventAfterVisit->setUserData(this);
    m_eventAfterUpdate = std::make_unique<EventCustom>(EVENT_AFTER_UPDATE);
    m_eventAfterUpdate->setUserData(this);
    m_eventProjectionChanged = std::make_unique<EventCustom>(EVENT_PROJECTION_CHANGED);
    m_eventProjectionChanged->setUserData(this);

    initTextureCache();

    initMatrixStack();

    m_renderer = std::make_unique<Renderer>();
    RenderState::StateBlock::initialize();

    // The state cache forgets GL state on a context change or reset; the
    // matrix stacks go back to identity with it.
    GL::setInvalidateListener(
        []
        {
            if (s_sharedDirector)
                s_sharedDirector->resetMatrixStack();
        });
    // Nothing sends this yet; the lighting programs follow the light counts if something does.
    auto* lightsChanged =
        EventListenerCustom::create("config_file_loaded", [](EventCustom*)
                                    { GLProgramCache::getInstance()->reloadDefaultGLProgramsRelativeToLights(); });
    m_eventDispatcher->addEventListenerWithFixedPriority(lightsChanged, -1);

    registerTeardowns();
    publishRenderContext();
    return true;
}

Director::~Director()
{
    if (m_console)
    {
        setConsoleSink(nullptr);
        m_console = nullptr;
    }
    m_runningScene = nullptr;
    m_departed.clear();
    releaseStatsLabels();
    // In this order: the dispatcher goes after the renderer and the events.
    m_scheduler = nullptr;
    m_actionManager = nullptr;
    m_defaultFBO = nullptr;
    m_eventAfterUpdate.reset();
    m_eventAfterDraw.reset();
    m_eventAfterVisit.reset();
    m_eventProjectionChanged.reset();
    m_renderer.reset();
    m_eventDispatcher = nullptr;

    Configuration::destroyInstance();
    s_sharedDirector = nullptr;
    GL::setInvalidateListener(nullptr);
    RenderContext::setDefault(RenderContext());

    m_scenesStack.clear();
}

void Director::setDefaultValues()
{
    Configuration* conf = Configuration::getInstance();

    const double fps = conf->getValue("engine.fps", Value(60)).asInt();
    m_oldAnimationInterval = m_animationInterval = static_cast<float>(1.0 / fps);

    m_displayStats = conf->getValue("engine.display_fps", Value(false)).asBool();

    const std::string projection = conf->getValue("engine.gl.projection", Value("3d")).asString();
    if (projection == "3d")
        m_projection = Projection::_3D;
    else if (projection == "2d")
        m_projection = Projection::_2D;
    else if (projection == "custom")
        m_projection = Projection::CUSTOM;

    const std::string pngFormat = conf->getValue("engine.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pngFormat == "rgba8888")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    else if (pngFormat == "rgba4444")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    else if (pngFormat == "rgba5551")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA5551);

    Image::setPVRImagesHavePremultipliedAlpha(
        conf->getValue("engine.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

void Director::initTextureCache()
{
    m_textureCache = RefPtr<TextureCache>::adopt(new (std::nothrow) TextureCache(m_scheduler.get()));
}

void Director::destroyTextureCache()
{
    if (m_textureCache)
    {
        m_textureCache->waitForQuit();
        m_textureCache = nullptr;
        publishRenderContext();
    }
}

// --- view -------------------------------------------------------------------

void Director::setOpenGLView(GLView* view)
{
    if (!view || view == m_openGLView.get())
        return;

    Configuration::getInstance()->gatherGPUInfo();

    m_openGLView.reset(view);

    m_winSizeInPoints = view->getDesignResolutionSize();

    setGLDefaultValues();
    m_renderer->initGLView();
    m_eventDispatcher->setEnabled(true);

    m_defaultFBO.reset(experimental::FrameBuffer::getOrCreateDefaultFBO(view));
    m_isStatusLabelUpdated = true;
}

void Director::setGLDefaultValues()
{
    setAlphaBlending(true);
    setDepthTest(false);
    setProjection(m_projection);
}

void Director::setAlphaBlending(bool on)
{
    if (on)
        GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        GL::blendFunc(GL_ONE, GL_ZERO);
}

void Director::setDepthTest(bool on)
{
    if (m_renderer)
        m_renderer->setDepthTest(on);
}

void Director::setProjection(Projection projection)
{
    const Size size = m_winSizeInPoints;
    if (m_openGLView)
        setViewport();
    switch (projection)
    {
    case Projection::_2D:
    {
        Mat4 orthographic;
        Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthographic);
        loadMatrix(MatrixStackType::PROJECTION, orthographic);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
        break;
    }
    case Projection::_3D:
    {
        const float zEye = getZEye();
        Mat4 perspective;
        Mat4 lookAt;
        Mat4::createPerspective(60, size.width / size.height, 10, zEye + size.height / 2, &perspective);
        Mat4::createLookAt(Vec3(size.width / 2, size.height / 2, zEye), Vec3(size.width / 2, size.height / 2, 0),
                           Vec3(0.0f, 1.0f, 0.0f), &lookAt);
        loadMatrix(MatrixStackType::PROJECTION, perspective * lookAt);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
        break;
    }
    default:
        break;
    }
    m_projection = projection;
    m_eventDispatcher->dispatchEvent(m_eventProjectionChanged.get());
}

void Director::setViewport()
{
    // The view turns it into the default viewport that cameras without a
    // frame buffer apply.
    if (m_openGLView)
        m_openGLView->setViewPortInPoints(0, 0, m_winSizeInPoints.width, m_winSizeInPoints.height);
}

float Director::getZEye() const
{
    return m_winSizeInPoints.height / 1.1566f;
}

// --- matrix stacks ----------------------------------------------------------

void Director::initMatrixStack()
{
    for (std::vector<Mat4>* stack : {&m_modelViewMatrixStack, &m_projectionMatrixStack, &m_textureMatrixStack})
    {
        stack->clear();
        stack->push_back(Mat4::IDENTITY);
    }
}

void Director::resetMatrixStack()
{
    initMatrixStack();
}

std::vector<Mat4>* Director::stackFor(MatrixStackType type)
{
    switch (type)
    {
    case MatrixStackType::MODELVIEW:
        return &m_modelViewMatrixStack;
    case MatrixStackType::PROJECTION:
        return &m_projectionMatrixStack;
    case MatrixStackType::TEXTURE:
        return &m_textureMatrixStack;
    }
    return nullptr;
}

void Director::pushMatrix(MatrixStackType type)
{
    if (std::vector<Mat4>* stack = stackFor(type))
    {
        Mat4 top = stack->back(); // push_back may reallocate under a reference
        stack->push_back(top);
    }
}

void Director::popMatrix(MatrixStackType type)
{
    std::vector<Mat4>* stack = stackFor(type);
    // The bottom matrix stays: an unbalanced pop must not leave the stack empty.
    if (stack && stack->size() > 1)
        stack->pop_back();
    else if (stack)
        logWarning("Director: popMatrix without a matching pushMatrix ignored");
}

void Director::loadIdentityMatrix(MatrixStackType type)
{
    if (std::vector<Mat4>* stack = stackFor(type))
        stack->back() = Mat4::IDENTITY;
}

void Director::loadMatrix(MatrixStackType type, const Mat4& mat)
{
    if (std::vector<Mat4>* stack = stackFor(type))
        stack->back() = mat;
}

const Mat4& Director::getMatrix(MatrixStackType type) const
{
    if (type == MatrixStackType::TEXTURE)
        return m_textureMatrixStack.back();
    if (type == MatrixStackType::PROJECTION)
        return m_projectionMatrixStack.back();
    return m_modelViewMatrixStack.back();
}

void Director::getClipTransform(Mat4* dst) const
{
    if (dst)
        Mat4::multiply(m_projectionMatrixStack.back(), m_modelViewMatrixStack.back(), dst);
}

Vec2 Director::convertToGL(const Vec2& point) const
{
    if (!m_openGLView)
    {
        logWarning("Director: convertToGL needs a GL view");
        return point;
    }
    Mat4 transform;
    getClipTransform(&transform);
    const Mat4 inverse = transform.getInversed();

    const float zClip = transform.m[14] / transform.m[15];
    const Size& designSize = m_openGLView->getDesignResolutionSize();
    const Vec4 clip(2.0f * point.x / designSize.width - 1.0f, 1.0f - 2.0f * point.y / designSize.height, zClip, 1.0f);
    Vec4 glCoord;
    inverse.transformVector(clip, &glCoord);
    const float factor = 1.0f / glCoord.w;
    return Vec2(glCoord.x * factor, glCoord.y * factor);
}

Vec2 Director::convertToUI(const Vec2& point) const
{
    if (!m_openGLView)
    {
        logWarning("Director: convertToUI needs a GL view");
        return point;
    }
    Mat4 transform;
    getClipTransform(&transform);
    Vec4 clip;
    transform.transformVector(Vec4(point.x, point.y, 0.0f, 1.0f), &clip);
    if (clip.w == 0.0f)
        return Vec2::ZERO; // the point lies in the eye's plane: no screen position
    const float factor = 1.0f / clip.w;
    const Size& designSize = m_openGLView->getDesignResolutionSize();
    return Vec2(designSize.width * (clip.x * factor + 1.0f) * 0.5f,
                designSize.height * (1.0f - clip.y * factor) * 0.5f);
}

Size Director::getVisibleSize() const
{
    return m_openGLView ? m_openGLView->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const
{
    return m_openGLView ? m_openGLView->getVisibleOrigin() : Vec2::ZERO;
}

Size Director::getWinSizeInPixels() const
{
    return Size(m_winSizeInPoints.width * m_contentScaleFactor, m_winSizeInPoints.height * m_contentScaleFactor);
}

void Director::setContentScaleFactor(float scaleFactor)
{
    if (scaleFactor != m_contentScaleFactor)
    {
        m_contentScaleFactor = scaleFactor;
        m_isStatusLabelUpdated = true;
        publishRenderContext();
    }
}

// --- render context ---------------------------------------------------------

RenderContext Director::makeRenderContext() const
{
    RenderContext context;
    context.renderer = m_renderer.get();
    context.textureCache = m_textureCache.get();
    context.contentScaleFactor = m_contentScaleFactor;
    context.projection = getMatrix(MatrixStackType::PROJECTION);
    context.modelView = getMatrix(MatrixStackType::MODELVIEW);
    context.frame = m_totalFrames;
    context.animationInterval = m_animationInterval;
    context.visibleRect = Rect(getVisibleOrigin(), getVisibleSize());
    context.windowSize = m_winSizeInPoints;
    return context;
}

void Director::publishRenderContext() const
{
    RenderContext::setDefault(makeRenderContext());
}

// --- scene stack ------------------------------------------------------------

void Director::runWithScene(Scene* scene)
{
    if (!scene)
    {
        logWarning("Director: runWithScene needs a scene");
        return;
    }
    if (refusedDuringReset(scene))
        return;
    pushScene(scene);
    startAnimation();
}

bool Director::refusedDuringReset(Scene* scene)
{
    if (!m_resetting)
        return false;
    // Held and dropped: a scene that never ran has no notice due, and the reset stops whatever work it was given.
    const RefPtr<Scene> dropped(scene);
    return true;
}

void Director::pushScene(Scene* scene)
{
    if (!scene)
    {
        logWarning("Director: pushScene needs a scene");
        return;
    }
    if (refusedDuringReset(scene))
        return;
    pushEntry(scene);
}

void Director::replaceScene(Scene* scene)
{
    if (!scene)
    {
        logWarning("Director: replaceScene needs a scene");
        return;
    }
    if (refusedDuringReset(scene))
        return;
    if (m_scenesStack.empty())
    {
        runWithScene(scene);
        return;
    }
    if (scene == m_scenesStack.back().get())
        return;
    const RefPtr<Scene> left(m_scenesStack.back());
    setEntry(m_scenesStack.back(), scene);
    depart(left.get());
}

void Director::popScene()
{
    if (m_resetting)
        return;
    if (m_scenesStack.empty())
    {
        logWarning("Director: popScene with an empty scene stack ignored");
        return;
    }
    const RefPtr<Scene> left(m_scenesStack.back());
    setEntry(m_scenesStack.back(), nullptr);
    m_scenesStack.pop_back();
    if (m_scenesStack.empty())
        end();
    depart(left.get());
}

void Director::pushEntry(Scene* scene)
{
    m_scenesStack.emplace_back(scene);
    countEntry(scene, true);
}

void Director::setEntry(RefPtr<Scene>& entry, Scene* scene)
{
    countEntry(entry.get(), false);
    entry.reset(scene);
    countEntry(scene, true);
}

void Director::countEntry(const Scene* scene, bool added)
{
    if (!scene)
        return;
    size_t& count = m_stackCounts[scene];
    count = added ? count + 1 : count - 1;
    if (count == 0)
        m_stackCounts.erase(scene);
    if (dynamic_cast<const TransitionScene*>(scene))
        m_stackTransitions = added ? m_stackTransitions + 1 : m_stackTransitions - 1;
}

void Director::clearStack(std::vector<RefPtr<Scene>>* taken)
{
    taken->swap(m_scenesStack);
    m_scenesStack.clear();
    m_stackCounts.clear();
    m_stackTransitions = 0;
}

bool Director::isInSceneStack(const Scene* scene) const
{
    return m_stackCounts.count(scene) != 0;
}

Scene* Director::getNextScene() const
{
    if (m_scenesStack.empty() || m_scenesStack.back() == m_runningScene)
        return nullptr;
    return m_scenesStack.back().get();
}

bool Director::isSwitchingTo(const Scene* scene) const
{
    return scene && scene == m_switchingTo;
}

bool Director::keepsShowing(const Scene* scene) const
{
    return scene && m_switchingTo && holds(m_switchingTo, scene);
}

void Director::collectHeld(std::unordered_set<const Scene*>* held) const
{
    // The running scene (the one switched to, during a switch) and, to any depth, the two scenes of each
    // transition it holds. First: the walk below stops at a scene seen, which this one must not.
    if (const Scene* root = m_switchingTo ? m_switchingTo : m_runningScene.get())
        addHeldBy(root, held);
    // Coming in with a transition on the stack: it keeps its incoming scene (it plays from the scene on screen
    // once it starts, even one a transition left early brought in and put in its place).
    if (m_stackTransitions != 0)
    {
        for (const RefPtr<Scene>& entry : m_scenesStack)
        {
            const auto* transition = dynamic_cast<const TransitionScene*>(entry.get());
            while (transition && held->insert(transition->getInScene()).second)
                transition = dynamic_cast<const TransitionScene*>(transition->getInScene());
        }
    }
}

void Director::addHeldBy(const Scene* holder, std::unordered_set<const Scene*>* held)
{
    std::vector<const Scene*> pending{holder};
    held->insert(holder);
    while (!pending.empty())
    {
        const auto* transition = dynamic_cast<const TransitionScene*>(pending.back());
        pending.pop_back();
        if (!transition)
            continue;
        for (const Scene* scene : {transition->getInScene(), transition->getOutScene()})
        {
            if (scene && held->insert(scene).second)
                pending.push_back(scene);
        }
    }
}

bool Director::holds(const Scene* holder, const Scene* scene)
{
    std::unordered_set<const Scene*> held;
    addHeldBy(holder, &held);
    return scene != holder && held.count(scene) != 0;
}

bool Director::isInPlay(const Scene* scene) const
{
    if (isInSceneStack(scene))
        return true;
    const Scene* root = m_switchingTo ? m_switchingTo : m_runningScene.get();
    // Nothing but the running scene can hold it: the common case, without a walk.
    if (m_stackTransitions == 0 && !dynamic_cast<const TransitionScene*>(root))
        return scene == root;
    std::unordered_set<const Scene*> held;
    collectHeld(&held);
    return held.count(scene) != 0;
}

Director::LetGoMark* Director::findLetGoMark(const Scene* scene)
{
    const auto found = std::find_if(m_lettingGo.begin(), m_lettingGo.end(),
                                    [scene](const LetGoMark& mark) { return mark.scene == scene; });
    return found == m_lettingGo.end() ? nullptr : &*found;
}

void Director::depart(Scene* scene, bool again)
{
    if (!scene || isInSceneStack(scene))
        return;
    // One being let go is left to that; a departure asked meanwhile follows once it is over.
    if (LetGoMark* mark = findLetGoMark(scene))
    {
        mark->askedAgain = true;
        return;
    }
    const auto listed = std::find_if(m_departed.begin(), m_departed.end(),
                                     [scene](const RefPtr<Scene>& entry) { return entry.get() == scene; });
    if (isInPlay(scene))
    {
        if (listed == m_departed.end())
            m_departed.emplace_back(scene);
        return;
    }
    const RefPtr<Scene> keep(scene);
    if (listed != m_departed.end())
        m_departed.erase(listed);
    if (again)
        letGoOnce(scene);
    else
        letGo(scene);
}

void Director::settleDeparted()
{
    // A notice of a scene let go may change the stack: look again from the start after each.
    while (!m_departed.empty())
    {
        std::unordered_set<const Scene*> held;
        collectHeld(&held);
        const auto out = std::find_if(m_departed.begin(), m_departed.end(),
                                      [this, &held](const RefPtr<Scene>& scene) {
                                          return !isInSceneStack(scene.get()) && held.count(scene.get()) == 0 &&
                                                 !findLetGoMark(scene.get());
                                      });
        if (out == m_departed.end())
            return;
        const RefPtr<Scene> scene = *out;
        m_departed.erase(out);
        letGo(scene.get());
    }
}

void Director::exitScene(Scene* scene)
{
    Node::sendExitStartTo(scene);
    Node::sendExitTo(scene);
}

bool Director::letGoOnce(Scene* scene)
{
    m_lettingGo.push_back(LetGoMark{scene, false});
    exitScene(scene);
    // Its exit notices may have given it a part again (asked for it, or made it a transition's): it keeps its work
    // then, and departs again once that part ends.
    const bool kept = !m_resetting && isInPlay(scene);
    // Once: a scene cleaned up and given nothing since has nothing to stop.
    if (!kept && !scene->isCleanedUp())
        scene->cleanup();
    if (auto* transition = dynamic_cast<TransitionScene*>(scene))
    {
        const RefPtr<Scene> out(transition->getOutScene());
        const RefPtr<Scene> in(transition->getInScene());
        depart(out.get());
        depart(in.get());
    }
    // Marks are taken off in the order they were put on.
    const bool askedAgain = m_lettingGo.back().askedAgain;
    m_lettingGo.pop_back();
    if (kept)
    {
        depart(scene);
        return false;
    }
    return askedAgain;
}

void Director::letGo(Scene* scene)
{
    const RefPtr<Scene> keep(scene);
    // Its notices gave it a part (and work, maybe) and took the part away again: it departs once more, and what
    // its notices ask then is theirs to settle, so that a cleanup that always asks again cannot keep this going.
    if (letGoOnce(scene))
        depart(scene, true);
}

void Director::switchToStackTop()
{
    RefPtr<Scene> next(m_scenesStack.back());
    RefPtr<Scene> left(m_runningScene);
    auto* transition = dynamic_cast<TransitionScene*>(next.get());
    const bool starts = transition && !transition->isEntered();
    // From here the scene switched to has the running scene's part, while the scene left answers
    // getRunningScene() through its notices.
    m_switchingTo = next.get();
    // A transition that starts takes over the scene on screen, whatever it was made from, unless that scene holds
    // the transition itself: then it plays from nothing, and the scene exits.
    if (starts && left)
        transition->playFrom(left.get());
    const bool takenOver = starts && left && transition->getOutScene() == left.get();
    // A transition left before its end (a scene pushed over it, or another transition taking it over) never
    // hands over: the scene it was bringing in takes its place on the stack.
    if (auto* leftTransition = dynamic_cast<TransitionScene*>(left.get()))
    {
        for (RefPtr<Scene>& entry : m_scenesStack)
        {
            if (entry == left)
                setEntry(entry, leftTransition->getInScene());
        }
    }

    if (left && !takenOver)
    {
        // A notice that lets it go meanwhile leaves its exit to this: the departure below follows it.
        m_lettingGo.push_back(LetGoMark{left.get(), false});
        exitScene(left.get());
        m_lettingGo.pop_back();
    }
    depart(left.get());
    settleDeparted();
    m_runningScene = next;
    m_switchingTo = nullptr;
    left = nullptr;

    // Brought in by the transition it leaves, it is entered already, and told its transition finished by it.
    Node::sendEnterTo(next.get());
    Node::sendTransitionFinishedTo(next.get());
    // Their notices may have ended a part (a transition starting plays the ones it brings in from its own
    // outgoing scene).
    settleDeparted();
}

// --- frames -----------------------------------------------------------------

void Director::calculateDeltaTime()
{
    timeval now{};
    if (!Clock::frameNow(&now))
    {
        m_deltaTime = 0.0f;
        return;
    }
    if (m_nextDeltaTimeZero)
    {
        m_deltaTime = 0.0f;
        m_nextDeltaTimeZero = false;
    }
    else
    {
        m_deltaTime = static_cast<float>(now.tv_sec - m_lastUpdate.tv_sec) +
                      static_cast<float>(static_cast<int32_t>(now.tv_usec - m_lastUpdate.tv_usec)) / 1000000.0f;
        if (!(m_deltaTime > 0.0f))
            m_deltaTime = 0.0f;
    }
    m_lastUpdate = now;
}

void Director::drawScene()
{
    calculateDeltaTime();

    if (m_openGLView)
        m_openGLView->pollEvents();

    if (!m_paused)
    {
        m_scheduler->update(m_deltaTime);
        m_eventDispatcher->dispatchEvent(m_eventAfterUpdate.get());
    }

    const bool draw = !m_drawFilter || utils::detail::isCapturePending() || m_drawFilter();
    m_renderer->setDrawing(draw);
    if (draw)
    {
        m_renderer->clear();
        experimental::FrameBuffer::clearAllFBOs();
    }

    if (getNextScene())
        switchToStackTop();

    pushMatrix(MatrixStackType::MODELVIEW);
    {
        const RenderContext context = makeRenderContext();
        RenderContext::Scope scope(context);

        if (m_runningScene)
        {
            m_runningScene->stepPhysicsAndNavigation(m_deltaTime);
            m_renderer->clearDrawStats();
            m_runningScene->render(m_renderer.get());
            m_eventDispatcher->dispatchEvent(m_eventAfterVisit.get());
        }

        if (m_notificationNode)
            m_notificationNode->visit(m_renderer.get(), Mat4::IDENTITY, 0);

        if (m_displayStats)
            showStats();

        m_renderer->render(context);
        m_eventDispatcher->dispatchEvent(m_eventAfterDraw.get());
        if (draw && m_frameDrawn)
            m_frameDrawn();
    }
    popMatrix(MatrixStackType::MODELVIEW);

    // Catches GL state changed behind the state cache's back (debug builds).
    if (draw && m_openGLView && GL::isStateCheckEnabled())
        GL::checkStateCache();

    m_totalFrames++;
    publishRenderContext();

    if (draw && m_openGLView)
        m_openGLView->swapBuffers();
    m_renderer->setDrawing(true);

    if (m_displayStats)
        calculateMPF();
}

// --- statistics -------------------------------------------------------------

void Director::showStats()
{
    if (m_isStatusLabelUpdated)
    {
        createStatsLabel();
        m_isStatusLabelUpdated = false;
    }
    m_accumDt += m_deltaTime;
    if (m_FPSLabel && m_drawnBatchesLabel && m_drawnVerticesLabel)
    {
        const float dt = m_deltaTime * 0.1f + s_prevDeltaTime * 0.9f;
        s_prevDeltaTime = dt;
        m_frameRate = 1.0f / dt;
    }
    if (m_accumDt > 0.1f)
    {
        setLabelText(m_FPSLabel.get(), StringUtils::format("%.1f / %.3f", static_cast<double>(m_frameRate),
                                                           static_cast<double>(m_secondsPerFrame)));
        m_accumDt = 0.0f;
    }
    const auto calls = static_cast<unsigned long>(m_renderer->getDrawnBatches());
    const auto verts = static_cast<unsigned long>(m_renderer->getDrawnVertices());
    if (calls != s_prevCalls)
    {
        setLabelText(m_drawnBatchesLabel.get(), StringUtils::format("GL calls:%6lu", calls));
        s_prevCalls = calls;
    }
    if (verts != s_prevVerts)
    {
        setLabelText(m_drawnVerticesLabel.get(), StringUtils::format("GL verts:%6lu", verts));
        s_prevVerts = verts;
    }
    for (AtlasNode* label : {m_drawnVerticesLabel.get(), m_drawnBatchesLabel.get(), m_FPSLabel.get()})
    {
        if (label)
            label->visit(m_renderer.get(), Mat4::IDENTITY, 0);
    }
}

void Director::calculateMPF()
{
    timeval now{};
    if (!Clock::frameNow(&now))
        return;
    const float seconds = static_cast<float>(now.tv_sec - m_lastUpdate.tv_sec) +
                          static_cast<float>(static_cast<int32_t>(now.tv_usec - m_lastUpdate.tv_usec)) / 1000000.0f;
    m_secondsPerFrame = seconds * 0.1f + s_prevSecondsPerFrame * 0.9f;
    s_prevSecondsPerFrame = m_secondsPerFrame;
}

void Director::releaseStatsLabels()
{
    for (RefPtr<AtlasNode>* label : {&m_FPSLabel, &m_drawnBatchesLabel, &m_drawnVerticesLabel})
        *label = nullptr;
}

void Director::createStatsLabel()
{
    std::string fpsText = "00.0";
    std::string callsText = "000";
    std::string vertsText = "00000";
    if (m_FPSLabel)
    {
        fpsText = labelText(m_FPSLabel.get(), "00.0");
        callsText = labelText(m_drawnBatchesLabel.get(), "000");
        vertsText = labelText(m_drawnVerticesLabel.get(), "00000");
        releaseStatsLabels();
        m_textureCache->removeTextureForKey(kStatsTextureKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }
    if (!s_statsLabelFactory || !m_textureCache)
        return;

    const Texture2D::PixelFormat format = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    if (!image || !image->initWithImageData(statsGlyphImageData(), statsGlyphImageLength()))
    {
        logError("Director: the statistics glyph image cannot be decoded");
        Texture2D::setDefaultAlphaPixelFormat(format);
        return;
    }
    Texture2D* texture = m_textureCache->addImage(image.get(), kStatsTextureKey);
    image = nullptr;

    const float scale = 1.0f / m_contentScaleFactor;
    struct Entry
    {
        RefPtr<AtlasNode>* label;
        const std::string* text;
    };
    for (const Entry& entry : {Entry{&m_FPSLabel, &fpsText}, Entry{&m_drawnBatchesLabel, &callsText},
                               Entry{&m_drawnVerticesLabel, &vertsText}})
    {
        AtlasNode* label = texture ? s_statsLabelFactory(*entry.text, texture, 12, 32, '.') : nullptr;
        if (!label)
            continue;
        label->setScale(scale);
        entry.label->reset(label);
    }
    Texture2D::setDefaultAlphaPixelFormat(format);

    const auto spacing = static_cast<float>(static_cast<int>(22.0f / m_contentScaleFactor));
    const Vec2 origin = getVisibleOrigin();
    if (m_drawnVerticesLabel)
        m_drawnVerticesLabel->setPosition(origin + Vec2(0.0f, spacing * 2.0f));
    if (m_drawnBatchesLabel)
        m_drawnBatchesLabel->setPosition(origin + Vec2(0.0f, spacing));
    if (m_FPSLabel)
        m_FPSLabel->setPosition(origin);
}

// --- pause, end -------------------------------------------------------------

void Director::pause()
{
    if (m_paused)
        return;
    m_oldAnimationInterval = m_animationInterval;
    // Keep drawing at 4 frames per second while the scheduler stands still.
    setAnimationInterval(1.0f / 4.0f);
    m_paused = true;
}

void Director::resume()
{
    if (!m_paused)
        return;
    setAnimationInterval(m_oldAnimationInterval);
    m_paused = false;
    m_deltaTime = 0.0f;
    m_nextDeltaTimeZero = true;
}

Node* Director::getOrCreateNotificationNode()
{
    if (!m_notificationNode)
        setNotificationNode(Node::create());
    return m_notificationNode.get();
}

void Director::setNotificationNode(Node* node)
{
    if (node == m_notificationNode.get())
        return;
    if (m_notificationNode)
    {
        m_notificationNode->onExit();
        m_notificationNode->cleanup();
    }
    m_notificationNode.reset(node);
    // Entered so that its listeners, actions and timers run outside any scene.
    if (m_notificationNode)
        m_notificationNode->onEnter();
}

void Director::end()
{
    m_purgeDirectorInNextLoop = true;
}

void Director::reset()
{
    // The workers finish before anything their tasks use goes away; their queued work is dropped.
    TeardownRegistry::run(TeardownStage::WORKERS, TeardownStage::WORKERS);

    // Bounded whatever the notices ask: the scenes held now are let go once each (a transition's scenes with it),
    // and a scene asked for from here on is never run.
    m_resetting = true;
    const RefPtr<Scene> running(m_runningScene);
    if (running)
    {
        Node::sendExitTo(running.get());
        m_runningScene = nullptr;
        letGo(running.get());
    }
    setNotificationNode(nullptr);

    m_scheduler->unscheduleAll();
    m_eventDispatcher->removeAllEventListeners();

    std::vector<RefPtr<Scene>> scenes;
    clearStack(&scenes);
    scenes.insert(scenes.end(), m_departed.begin(), m_departed.end());
    m_departed.clear();
    for (RefPtr<Scene>& scene : scenes)
    {
        letGo(scene.get());
        scene = nullptr;
    }
    // Work given since, or to a scene after it was let go, holds nothing past the Director's end.
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
    m_resetting = false;

    stopAnimation();

    // The loader thread reads through the file utilities: it stops first.
    if (m_textureCache)
        m_textureCache->waitForQuit();

    releaseStatsLabels();
    TeardownRegistry::run(TeardownStage::TEXT, TeardownStage::DIAGNOSTICS);
    destroyTextureCache();
}

void Director::purgeDirector()
{
    reset();
    if (m_openGLView)
    {
        m_openGLView->end();
        m_openGLView = nullptr;
    }
    ENGINE_ASSERT(s_directorReference.get() == this, "only the shared director purges itself");
    s_directorReference.reset();
}

} // namespace engine
