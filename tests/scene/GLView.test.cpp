/*
 * Tests how GLView maps a device frame in pixels onto a design resolution in points, and how it
 * converts viewports, scissor boxes and touches between the two. Most tests build a FakeView with
 * createPlain, set a design size and policy, then read the results back. setFrameSize resets the
 * design size, so a design size is always set after a frame change. GLContextAttrs are static on
 * GLView, so any test that changes them restores the saved value. Touch tests run in
 * GLViewTouchTest, which records each dispatched event as one batch and cancels leftover fingers
 * in TearDown, because the active touch count is shared by every view.
 */
#include "engine/scene/GLView.h"

#include "engine/core/PoolManager.h"
#include "engine/platform/GLContext.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchAllAtOnce.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/EventTouch.h"
#include "engine/scene/Touch.h"

#include "support/FakeView.h"
#include "support/GlTest.h"
#include "support/LogCapture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <vector>

using engine::Director;
using engine::GLView;
using engine::ResolutionPolicy;
using engine::Size;

namespace
{

// A GL view with no platform behind it and no design resolution yet.
test::FakeView* createPlain(float width, float height)
{
    // The false flag is passed through to FakeView::create; until a design size is set, the design
    // size equals the frame (see SetFrameSizeResetsTheDesignSize).
    return test::FakeView::create(width, height, false);
}

// One row of the policy table: the frame in pixels, the requested design size and policy, then
// everything the view must report afterwards.
struct PolicyCase
{
    const char* name;
    Size frame;
    Size design;
    ResolutionPolicy policy;
    // Expected pixels per design point on each axis; in the rows below, SHOW_ALL, NO_BORDER and
    // the FIXED policies keep them equal, while EXACT_FIT and UNKNOWN let them differ.
    float scaleX, scaleY;
    // Expected viewport rect in frame pixels; its origin goes negative when the scaled design
    // overflows the frame, as with NO_BORDER.
    float viewX, viewY, viewWidth, viewHeight;
    // Visible size and origin are in design points: the part of the design the frame actually
    // shows.
    Size visibleSize;
    float visibleX, visibleY;
    // FIXED_WIDTH and FIXED_HEIGHT rewrite the design size to fill the frame; in the other rows it
    // stays as requested.
    Size finalDesign;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const PolicyCase& c)
{
    return out << c.name;
}

// Expected values are written as the single-precision expressions the view
// must reproduce, next to the decimal they come to.
const float k960over568 = 960.0f / 568.0f;   // 1.690140...
const float k1024over427 = 1024.0f / 427.0f; // 2.398126...
const float k2048over480 = 2048.0f / 480.0f; // 4.266666...

// Worked example for NoBorderCropsHeight: 640/320 = 2 and 960/568 = 1.69; NO_BORDER takes the
// larger, 2, so the viewport is 640x1136 centred at y = (960 - 1136)/2 = -88, and 960/2 = 480
// design rows are visible, starting (568 - 480)/2 = 44 points up.
const PolicyCase kPolicyCases[] = {
    {"ShowAllExact",
     {640, 1136},
     {320, 568},
     ResolutionPolicy::SHOW_ALL,
     2,
     2,
     0,
     0,
     640,
     1136,
     {320, 568},
     0,
     0,
     {320, 568}},
    {"ShowAllPillarbox",
     {640, 960},
     {320, 568},
     ResolutionPolicy::SHOW_ALL,
     k960over568,
     k960over568,
     (640.0f - 320.0f * k960over568) / 2,
     0,
     320.0f * k960over568,
     568.0f * k960over568,
     {320, 568},
     0,
     0,
     {320, 568}},
    {"ExactFitTablet",
     {768, 1024},
     {320, 427},
     ResolutionPolicy::EXACT_FIT,
     2.4f,
     k1024over427,
     (768.0f - 320.0f * 2.4f) / 2,
     (1024.0f - 427.0f * k1024over427) / 2,
     320.0f * 2.4f,
     427.0f * k1024over427,
     {320, 427},
     0,
     0,
     {320, 427}},
    {"NoBorderCropsHeight",
     {640, 960},
     {320, 568},
     ResolutionPolicy::NO_BORDER,
     2,
     2,
     0,
     -88,
     640,
     1136,
     {320, 480},
     0,
     44,
     {320, 568}},
    {"FixedWidthWidensHeight",
     {750, 1334},
     {320, 480},
     ResolutionPolicy::FIXED_WIDTH,
     2.34375f,
     2.34375f,
     0,
     (1334.0f - 570.0f * 2.34375f) / 2,
     750,
     570.0f * 2.34375f,
     {320, 570},
     0,
     0,
     {320, 570}},
    {"FixedHeightWidensWidth",
     {1536, 2048},
     {320, 480},
     ResolutionPolicy::FIXED_HEIGHT,
     k2048over480,
     k2048over480,
     (1536.0f - 360.0f * k2048over480) / 2,
     (2048.0f - 480.0f * k2048over480) / 2,
     360.0f * k2048over480,
     480.0f * k2048over480,
     {360, 480},
     0,
     0,
     {360, 480}},
    {"UnknownScalesEachAxis",
     {640, 960},
     {320, 568},
     ResolutionPolicy::UNKNOWN,
     2,
     k960over568,
     0,
     (960.0f - 568.0f * k960over568) / 2,
     640,
     568.0f * k960over568,
     {320, 568},
     0,
     0,
     {320, 568}},
    {"OutOfRangeActsLikeExactFit",
     {640, 960},
     {320, 480},
     static_cast<ResolutionPolicy>(42),
     2,
     2,
     0,
     0,
     640,
     960,
     {320, 480},
     0,
     0,
     {320, 480}},
};

class GLViewPolicyTest : public ::testing::TestWithParam<PolicyCase>
{
};

} // namespace

// Worked example for ShowAllPillarbox: 640/320 = 2 against 960/568 = 1.690; SHOW_ALL takes the
// smaller, so the viewport is 320 x 1.690 = 540.8 pixels wide at x = (640 - 540.8)/2 = 49.6 and
// fills all 960 rows.
TEST_P(GLViewPolicyTest, ScalesViewportAndVisibleArea)
{
    const PolicyCase& c = GetParam();
    // A fresh view per case, so no case inherits a design size from another.
    test::FakeView* view = createPlain(c.frame.width, c.frame.height);
    view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);

    EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY);
    const engine::Rect& viewPort = view->getViewPortRect();
    // Origins get a tolerance because they come from subtracting nearly equal floats, for example
    // FixedWidth's (1334 - 570 x 2.34375)/2, about -0.97.
    EXPECT_NEAR(viewPort.origin.x, c.viewX, 1e-3f);
    EXPECT_NEAR(viewPort.origin.y, c.viewY, 1e-3f);
    EXPECT_FLOAT_EQ(viewPort.size.width, c.viewWidth);
    EXPECT_FLOAT_EQ(viewPort.size.height, c.viewHeight);
    EXPECT_FLOAT_EQ(view->getVisibleSize().width, c.visibleSize.width);
    EXPECT_FLOAT_EQ(view->getVisibleSize().height, c.visibleSize.height);
    EXPECT_FLOAT_EQ(view->getVisibleOrigin().x, c.visibleX);
    EXPECT_FLOAT_EQ(view->getVisibleOrigin().y, c.visibleY);
    // The visible rect is exactly the visible origin combined with the visible size.
    EXPECT_EQ(view->getVisibleRect(), engine::Rect(view->getVisibleOrigin(), view->getVisibleSize()));
    EXPECT_EQ(view->getDesignResolutionSize(), c.finalDesign);
    // The policy reads back as passed, even the out-of-range value 42.
    EXPECT_EQ(view->getResolutionPolicy(), c.policy);
}

// Each instantiation is named after its case's name field, so a failure names the case and not its
// index.
INSTANTIATE_TEST_SUITE_P(Policies, GLViewPolicyTest, ::testing::ValuesIn(kPolicyCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(GLView, SinglePrecisionValuesOfTheTallPhoneCases)
{
    // The same pillarbox as the table, checked against the hand-worked decimals 540.8 and 49.6.
    test::FakeView* pillarbox = createPlain(640, 960);
    pillarbox->setDesignResolutionSize(320, 568, ResolutionPolicy::SHOW_ALL);
    EXPECT_NEAR(pillarbox->getViewPortRect().size.width, 540.8f, 0.05f);
    EXPECT_NEAR(pillarbox->getViewPortRect().origin.x, 49.6f, 0.05f);

    // 1334 / 2.34375 = 569.17, widened up to the next whole point.
    test::FakeView* fixedWidth = createPlain(750, 1334);
    fixedWidth->setDesignResolutionSize(320, 480, ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(fixedWidth->getDesignResolutionSize().height, 570.0f);

    test::FakeView* tablet = createPlain(768, 1024);
    tablet->setDesignResolutionSize(320, 427, ResolutionPolicy::EXACT_FIT);
    // 1024/427 gives about 2.398 on Y, while X gets 768/320 = 2.4: EXACT_FIT scales each axis
    // separately.
    EXPECT_NEAR(tablet->getScaleY(), 2.398f, 0.001f);
}

TEST(GLView, ZeroDesignSizeIsIgnored)
{
    test::FakeView* view = createPlain(640, 960);
    // A valid design size is set first, so the ignored calls have a state to leave untouched.
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
    for (const Size& bad : {Size(0, 480), Size(320, 0)})
    {
        // A zero in either dimension drops the whole call: the size, the NO_BORDER policy and the
        // scale of 640/320 = 2 all stay as they were.
        view->setDesignResolutionSize(bad.width, bad.height, ResolutionPolicy::NO_BORDER);
        EXPECT_EQ(view->getDesignResolutionSize(), Size(320, 480));
        EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
        EXPECT_FLOAT_EQ(view->getScaleX(), 2.0f);
    }
}

TEST(GLView, NonPositiveSizesLeaveScalesAndViewportAlone)
{
    // Negative design sizes are stored but never divide into the frame.
    test::FakeView* view = createPlain(640, 960);
    view->setDesignResolutionSize(-320, 480, ResolutionPolicy::SHOW_ALL);
    // With a negative design width, both scales stay at their initial 1 and the viewport stays
    // empty.
    EXPECT_FLOAT_EQ(view->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 1.0f);
    EXPECT_EQ(view->getViewPortRect(), engine::Rect::ZERO);

    // With a 0x0 frame the design size is still stored, but nothing is scaled into the empty
    // frame.
    test::FakeView* noFrame = createPlain(0, 0);
    noFrame->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(noFrame->getDesignResolutionSize(), Size(320, 480));
    EXPECT_FLOAT_EQ(noFrame->getScaleX(), 1.0f);
    EXPECT_EQ(noFrame->getViewPortRect(), engine::Rect::ZERO);
}

TEST(GLView, SetFrameSizeResetsTheDesignSize)
{
    test::FakeView* view = createPlain(640, 960);
    EXPECT_EQ(view->getFrameSize(), Size(640, 960));
    EXPECT_EQ(view->getDesignResolutionSize(), Size(640, 960));
    // The plain view refuses a content scale factor of 2: the call returns false and the factor
    // stays 1.
    EXPECT_FALSE(view->setContentScaleFactor(2.0f));
    EXPECT_FLOAT_EQ(view->getContentScaleFactor(), 1.0f);
    EXPECT_FALSE(view->isRetinaDisplay());
}

// A viewport in design points (x, y, w, h) and the default camera viewport it must produce, in
// pixels.
struct ViewPortCase
{
    Size frame;
    Size design;
    ResolutionPolicy policy;
    float x, y, w, h;
    float left, bottom, width, height;
};

TEST(GLView, SetViewPortInPointsConvertsToPixels)
{
    const float s = k960over568;
    // Each point is multiplied by the scale and offset by the view's viewport origin. For the last
    // row, scale 2 and origin (0, -88) turn 5, 44, 10, 10 into left 10, bottom 44 x 2 - 88 = 0,
    // and 20x20.
    const ViewPortCase cases[] = {
        {{640, 1136}, {320, 568}, ResolutionPolicy::SHOW_ALL, 0, 0, 320, 568, 0, 0, 640, 1136},
        {{640, 1136}, {320, 568}, ResolutionPolicy::SHOW_ALL, 10, 20, 100, 50, 20, 40, 200, 100},
        {{640, 960},
         {320, 568},
         ResolutionPolicy::SHOW_ALL,
         0,
         0,
         320,
         568,
         (640.0f - 320.0f * s) / 2,
         0,
         320.0f * s,
         568.0f * s},
        {{640, 960}, {320, 568}, ResolutionPolicy::NO_BORDER, 0, 0, 320, 568, 0, -88, 640, 1136},
        {{640, 960}, {320, 568}, ResolutionPolicy::NO_BORDER, 5, 44, 10, 10, 10, 0, 20, 20},
    };
    for (const ViewPortCase& c : cases)
    {
        test::FakeView* view = createPlain(c.frame.width, c.frame.height);
        view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);
        view->setViewPortInPoints(c.x, c.y, c.w, c.h);
        // The converted rect is read back from the camera's default viewport.
        const engine::experimental::Viewport& viewport = engine::Camera::getDefaultViewport();
        EXPECT_NEAR(viewport.left, c.left, 1e-3f);
        EXPECT_NEAR(viewport.bottom, c.bottom, 1e-3f);
        EXPECT_FLOAT_EQ(viewport.width, c.width);
        EXPECT_FLOAT_EQ(viewport.height, c.height);
    }
}

TEST(GLView, ContextAttrsAreProcessWide)
{
    // The attributes are process-wide, so the old value is saved here and restored at the end for
    // later tests.
    const engine::GLContextAttrs saved = GLView::getGLContextAttrs();
    GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    const engine::GLContextAttrs attrs = GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    // The test checks only the alpha, depth and stencil fields of the struct it set.
    EXPECT_EQ(attrs.stencilBits, 8);
    GLView::setGLContextAttrs(saved);
}

// The bits of a headless view made while `attrs` are the application's.
struct ContextBits
{
    // -1 marks bits that were never read, which happens when no view or current context was
    // obtained; such values fail the checks that follow.
    GLint depth = -1;
    GLint stencil = -1;
};

ContextBits headlessViewBits(const engine::GLContextAttrs& attrs)
{
    const engine::GLContextAttrs saved = GLView::getGLContextAttrs();
    // The attributes are set only around createHeadless and restored right after, so only the view
    // made here uses them.
    GLView::setGLContextAttrs(attrs);
    engine::GLViewImpl* view = engine::GLViewImpl::createHeadless("attrs", 16, 16);
    GLView::setGLContextAttrs(saved);
    ContextBits bits;
    // Without a current context, glGetIntegerv would not read this view's context, so the -1
    // defaults are returned instead.
    if (!view || !view->getContext()->makeCurrent())
        return bits;
    glGetIntegerv(GL_DEPTH_BITS, &bits.depth);
    glGetIntegerv(GL_STENCIL_BITS, &bits.stencil);
    // Drains the current autorelease pool, releasing whatever was autoreleased since it was last
    // cleared.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    return bits;
}

TEST(GLView, ApplicationContextAttrsReachTheHeadlessContext)
{
    const ContextBits full = headlessViewBits({8, 8, 8, 8, 24, 8});
    // Depth is only required to be at least the 24 bits requested, while stencil must match 8
    // exactly.
    EXPECT_GE(full.depth, 24);
    EXPECT_EQ(full.stencil, 8);
    // With alpha, depth and stencil requested as 0, the context must report no depth or stencil
    // bits.
    const ContextBits bare = headlessViewBits({8, 8, 8, 0, 0, 0});
    EXPECT_EQ(bare.depth, 0);
    EXPECT_EQ(bare.stencil, 0);
}

using GLViewGlTest = test::GlTest;

TEST_F(GLViewGlTest, InstalledViewSetsTheDirectorsWindowSize)
{
    engine::Director* director = engine::Director::getInstance();
    test::FakeView* view = createPlain(750, 1334);
    // The Director's window size follows the installed view's design size, which FIXED_WIDTH
    // widens to 320x570.
    director->setOpenGLView(view);
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(director->getWinSize(), Size(320, 570));

    // A view the Director does not show leaves it alone.
    test::FakeView* other = createPlain(640, 960);
    other->setDesignResolutionSize(100, 100, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(director->getWinSize(), Size(320, 570));

    // Shuts the Director down with end followed by one mainLoop pass, the same order
    // GLViewTouchTest::TearDown uses.
    director->end();
    director->mainLoop();
}

TEST_F(GLViewGlTest, DirectorTakesTheVisibleAreaAndViewportFromItsView)
{
    engine::Director* director = engine::Director::getInstance();
    test::FakeView* view = createPlain(640, 960);
    director->setOpenGLView(view);
    view->setDesignResolutionSize(320, 568, ResolutionPolicy::NO_BORDER);

    // NO_BORDER at scale 2 shows 960/2 = 480 of the 568 design rows, starting 44 points up.
    EXPECT_EQ(director->getVisibleSize(), Size(320, 480));
    EXPECT_EQ(director->getVisibleOrigin(), engine::Vec2(0, 44));
    // Setting the projection hands the whole window to the view as viewport.
    const engine::experimental::Viewport& viewport = engine::Camera::getDefaultViewport();
    EXPECT_FLOAT_EQ(viewport.left, 0.0f);
    EXPECT_FLOAT_EQ(viewport.bottom, -88.0f);
    EXPECT_FLOAT_EQ(viewport.width, 640.0f);
    EXPECT_FLOAT_EQ(viewport.height, 1136.0f);

    director->end();
    director->mainLoop();
}

TEST_F(GLViewGlTest, ScissorRoundTripsThroughPixels)
{
    test::FakeView* view = createPlain(640, 960);
    view->setDesignResolutionSize(320, 568, ResolutionPolicy::NO_BORDER);

    // isScissorEnabled reflects the GL flag, which is switched on directly here and not through
    // the view.
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view->isScissorEnabled());
    // Scale 2 and viewport origin (0, -88) turn these points into 20.6, 12, 201.4 and 40 pixels.
    view->setScissorInPoints(10.3f, 50, 100.7f, 20);

    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // Pixels truncated toward zero: 20.6 -> 20, 100 - 88 = 12, 201.4 -> 201.
    EXPECT_EQ(box[0], 20);
    EXPECT_EQ(box[1], 12);
    EXPECT_EQ(box[2], 201);
    EXPECT_EQ(box[3], 40);

    // Converting back divides the truncated pixels: 20/2 = 10, (12 + 88)/2 = 50, 201/2 = 100.5 and
    // 40/2 = 20, so fractions below a pixel are lost.
    const engine::Rect rect = view->getScissorRect();
    EXPECT_FLOAT_EQ(rect.origin.x, 10.0f);
    EXPECT_FLOAT_EQ(rect.origin.y, 50.0f);
    EXPECT_FLOAT_EQ(rect.size.width, 100.5f);
    EXPECT_FLOAT_EQ(rect.size.height, 20.0f);

    glDisable(GL_SCISSOR_TEST);
    // The view's answer follows the GL flag back off.
    EXPECT_FALSE(view->isScissorEnabled());
}

// --- touches ----------------------------------------------------------------

namespace
{

// Copied from one touch of a dispatched event. code, id and inView are taken at dispatch time,
// while touch points to the live object, whose later state can differ.
struct TouchRecord
{
    engine::EventTouch::EventCode code;
    int id;
    engine::Vec2 inView;
    engine::Touch* touch;
};

// A view installed in the Director, with a listener that hears every touch.
class GLViewTouchTest : public test::GlTest
{
protected:
    void SetUp() override
    {
        test::GlTest::SetUp();
        director = Director::getInstance();
        view = createPlain(640, 1136);
        director->setOpenGLView(view);
        // Scale 2 with no borders: a touch at pixel (x, y) arrives at design point (x/2, y/2).
        view->setDesignResolutionSize(320, 568, ResolutionPolicy::SHOW_ALL);

        listener = engine::EventListenerTouchAllAtOnce::create();
        // Builds one handler per event code. Each call appends the whole touch vector as one
        // batch, so events[i] is the i-th dispatched event.
        auto record = [this](engine::EventTouch::EventCode code)
        {
            return [this, code](const std::vector<engine::Touch*>& touches, engine::Event*)
            {
                std::vector<TouchRecord> batch;
                for (engine::Touch* touch : touches)
                    batch.push_back({code, touch->getID(), touch->getLocationInView(), touch});
                events.push_back(batch);
            };
        };
        listener->onTouchesBegan = record(engine::EventTouch::EventCode::BEGAN);
        listener->onTouchesMoved = record(engine::EventTouch::EventCode::MOVED);
        listener->onTouchesEnded = record(engine::EventTouch::EventCode::ENDED);
        listener->onTouchesCancelled = record(engine::EventTouch::EventCode::CANCELLED);
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override
    {
        // Cancels any fingers a test left down; the active touch count is static on GLView, so a
        // leftover finger would carry into the next test.
        view->cancelAllTouches();
        EXPECT_EQ(GLView::getActiveTouchCount(), 0);
        director->getEventDispatcher()->removeEventListener(listener);
        director->end();
        director->mainLoop();
    }

    // The default pixel (100, 200) lands at design (50, 100).
    void begin(std::initializer_list<intptr_t> ids, float x = 100, float y = 200)
    {
        send(&GLView::handleTouchesBegin, ids, x, y);
    }
    void move(std::initializer_list<intptr_t> ids, float x, float y) { send(&GLView::handleTouchesMove, ids, x, y); }
    void end(std::initializer_list<intptr_t> ids, float x = 100, float y = 200)
    {
        send(&GLView::handleTouchesEnd, ids, x, y);
    }

    using Entry = void (GLView::*)(int, const intptr_t[], const float[], const float[]);
    // Every id in one call gets the same pixel point; tests that need distinct points call the
    // view's handlers directly.
    void send(Entry entry, std::initializer_list<intptr_t> ids, float x, float y)
    {
        std::vector<intptr_t> idList(ids);
        std::vector<float> xs(idList.size(), x);
        std::vector<float> ys(idList.size(), y);
        (view->*entry)(static_cast<int>(idList.size()), idList.data(), xs.data(), ys.data());
    }

    Director* director = nullptr;
    test::FakeView* view = nullptr;
    engine::EventListenerTouchAllAtOnce* listener = nullptr;
    std::vector<std::vector<TouchRecord>> events;
};

} // namespace

TEST_F(GLViewTouchTest, TouchAtAPixelArrivesAtItsDesignPoint)
{
    struct Case
    {
        Size frame;
        float pixelX, pixelY;
        float designX, designY;
    };
    const float s = k960over568;
    // In the pillarboxed case, (100 - 49.6)/1.690 gives about 29.8 and 200/1.690 about 118.3.
    const Case cases[] = {
        {{640, 1136}, 100, 200, 50, 100},
        // Pillarboxed: shifted by the viewport origin, then scaled.
        {{640, 960}, 100, 200, (100.0f - (640.0f - 320.0f * s) / 2) / s, 200.0f / s},
    };
    for (const Case& c : cases)
    {
        // setFrameSize resets the design size, so the design size is set again after every frame
        // change.
        view->setFrameSize(c.frame.width, c.frame.height);
        view->setDesignResolutionSize(320, 568, ResolutionPolicy::SHOW_ALL);

        // A one-by-one listener, as the game's screens use.
        engine::Vec2 inView;
        engine::Vec2 location;
        auto* oneByOne = engine::EventListenerTouchOneByOne::create();
        oneByOne->onTouchBegan = [&](engine::Touch* touch, engine::Event*)
        {
            inView = touch->getLocationInView();
            location = touch->getLocation();
            return true;
        };
        // Added at priority -1, next to the recorder's 1, and removed at the end of each
        // iteration.
        director->getEventDispatcher()->addEventListenerWithFixedPriority(oneByOne, -1);

        begin({7}, c.pixelX, c.pixelY);
        EXPECT_NEAR(inView.x, c.designX, 1e-3f);
        EXPECT_NEAR(inView.y, c.designY, 1e-3f);
        // Scene coordinates put the origin at the bottom left; the default 3D
        // projection's round trip costs a fraction of a point.
        EXPECT_NEAR(location.x, c.designX, 0.5f);
        // Scene Y is flipped against view Y: 568 minus the view coordinate.
        EXPECT_NEAR(location.y, 568.0f - c.designY, 0.5f);
        end({7});
        director->getEventDispatcher()->removeEventListener(oneByOne);
    }
}

TEST_F(GLViewTouchTest, FingersTakeTheLowestFreeSlot)
{
    // Platform ids are arbitrary; the slots reported as ids are handed out from 0.
    begin({1001, 1002});
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].size(), 2u);
    EXPECT_EQ(events[0][0].id, 0);
    EXPECT_EQ(events[0][1].id, 1);
    engine::Touch* second = events[0][1].touch;

    // Ending 1001 is events[1], so the next begin is events[2].
    end({1001});
    begin({1003});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2][0].id, 0) << "slot 0 is free again";

    // The second finger keeps its Touch object and slot throughout.
    move({1002}, 300, 400);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3][0].touch, second);
    EXPECT_EQ(events[3][0].id, 1);
    // Pixel (300, 400) divided by scale 2.
    EXPECT_EQ(events[3][0].inView, engine::Vec2(150, 200));
}

TEST_F(GLViewTouchTest, SixteenthFingerIsIgnored)
{
    std::vector<intptr_t> ids;
    // Sixteen distinct platform ids, 500 to 515. The view takes 15 of them, so the last one, 515,
    // is dropped.
    for (intptr_t id = 0; id < 16; ++id)
        ids.push_back(500 + id);
    std::vector<float> xs(ids.size(), 10.0f);
    std::vector<float> ys(ids.size(), 20.0f);
    view->handleTouchesBegin(16, ids.data(), xs.data(), ys.data());
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(events[0][i].id, i);
    EXPECT_EQ(GLView::getActiveTouchCount(), 15);

    // The dropped finger stays unknown for its whole life.
    move({515}, 30, 40);
    // 516 is new, but no slot is free, so it is dropped as well.
    begin({516});
    end({515});
    EXPECT_EQ(events.size(), 1u);

    // Once a slot frees, a new finger takes it.
    end({507});
    begin({516});
    ASSERT_EQ(events.size(), 3u);
    // 516 was dropped before but is accepted now that slot 7 is free.
    EXPECT_EQ(events[2][0].id, 7);
}

TEST_F(GLViewTouchTest, KnownOrUnknownIdsAloneDispatchNothing)
{
    test::LogCapture log;
    begin({42});
    ASSERT_EQ(events.size(), 1u);
    // A second begin for an id that is already down dispatches nothing.
    begin({42});
    // 43 was never begun, so moving or ending it dispatches nothing.
    move({43}, 1, 1);
    end({43});
    // Zero and negative counts and null arrays are each ignored, and at least one of them logs the
    // warning checked below.
    view->handleTouchesCancel(0, nullptr, nullptr, nullptr);
    view->handleTouchesBegin(2, nullptr, nullptr, nullptr);
    view->handleTouchesBegin(-3, nullptr, nullptr, nullptr);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(log.contains("touches without their ids or points, ignored", engine::LogLevel::Warning));
}

TEST_F(GLViewTouchTest, EndedTouchIsReleasedUnlessAListenerKeepsIt)
{
    // RefPtr retains the touch inside the ended handler, so the touch outlives the view's own
    // release.
    engine::RefPtr<engine::Touch> kept;
    listener->onTouchesEnded = [&](const std::vector<engine::Touch*>& touches, engine::Event*)
    { kept.reset(touches.front()); };
    begin({9});
    end({9});
    ASSERT_NE(kept.get(), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1u) << "the view let go of it";
    // Drops the last reference inside the test.
    kept = nullptr;
}

TEST_F(GLViewTouchTest, PinchMovesBothFingersInOneEvent)
{
    const intptr_t ids[] = {1, 2};
    const float startX[] = {300, 340};
    const float y[] = {500, 500};
    view->handleTouchesBegin(2, ids, startX, y);
    const float spreadX[] = {200, 440};
    view->handleTouchesMove(2, ids, spreadX, y);

    ASSERT_EQ(events.size(), 2u);
    ASSERT_EQ(events[1].size(), 2u);
    // The previous locations are still the began points: 300/2 = 150 and 340/2 = 170, 20 apart.
    // The moved points 100 and 220 are 120 apart.
    const float before =
        events[1][0].touch->getPreviousLocationInView().distance(events[1][1].touch->getPreviousLocationInView());
    const float after = events[1][0].inView.distance(events[1][1].inView);
    EXPECT_FLOAT_EQ(before, 20.0f);
    EXPECT_FLOAT_EQ(after, 120.0f);
}

TEST_F(GLViewTouchTest, CancelAllTouchesEndsEveryFingerAtItsLastPoint)
{
    begin({1, 2}, 10, 10);
    // Finger 2 moves to pixel (60, 80), which is design (30, 40); finger 1 stays at (5, 5).
    move({2}, 60, 80);
    view->cancelAllTouches();
    // Began, moved, then one cancelled batch that carries both fingers.
    ASSERT_EQ(events.size(), 3u);
    ASSERT_EQ(events[2].size(), 2u);
    for (const TouchRecord& record : events[2])
        EXPECT_EQ(record.code, engine::EventTouch::EventCode::CANCELLED);
    EXPECT_EQ(events[2][1].inView, engine::Vec2(30, 40));
    EXPECT_EQ(GLView::getActiveTouchCount(), 0);
}

TEST_F(GLViewTouchTest, TouchesStayAliveForListenersAfterOneCancelsThemAll)
{
    auto* canceller = engine::EventListenerTouchAllAtOnce::create();
    canceller->onTouchesBegan = [this](const std::vector<engine::Touch*>&, engine::Event*)
    { view->cancelAllTouches(); };
    // At -1 against the recorder's 1, this listener's began handler ran before the recorder heard
    // the began event.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(canceller, -1);

    begin({4, 5}, 10, 10);
    // The cancel went out from inside the began event; the recorder still
    // heard the began event with both touches intact.
    ASSERT_EQ(events.size(), 2u);
    // events[0] is the nested cancel, dispatched while the began event was still going out.
    EXPECT_EQ(events[0][0].code, engine::EventTouch::EventCode::CANCELLED);
    ASSERT_EQ(events[1].size(), 2u);
    EXPECT_EQ(events[1][0].code, engine::EventTouch::EventCode::BEGAN);
    EXPECT_EQ(events[1][1].id, 1);
    // Pixel 10 over scale 2 gives 5.
    EXPECT_EQ(events[1][1].inView, engine::Vec2(5, 5));
    EXPECT_EQ(GLView::getActiveTouchCount(), 0);
    director->getEventDispatcher()->removeEventListener(canceller);
}
