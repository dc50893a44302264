#include "engine/scene/GLView.h"

#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"

#include "support/GlTest.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <ostream>

using engine::GLView;
using engine::ResolutionPolicy;
using engine::Size;

namespace
{

// A GL view with no platform behind it.
class PlainView : public GLView
{
public:
    static PlainView* create(float width, float height)
    {
        auto* view = new PlainView();
        view->setFrameSize(width, height);
        view->autorelease();
        return view;
    }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
};

struct PolicyCase
{
    const char* name;
    Size frame;
    Size design;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    float viewX, viewY, viewWidth, viewHeight;
    Size visibleSize;
    float visibleX, visibleY;
    Size finalDesign;
};

std::ostream& operator<<(std::ostream& out, const PolicyCase& c)
{
    return out << c.name;
}

// Expected values are written as the single-precision expressions the view
// must reproduce, next to the decimal they come to.
const float k960over568 = 960.0f / 568.0f;  // 1.690140...
const float k1024over427 = 1024.0f / 427.0f; // 2.398126...
const float k2048over480 = 2048.0f / 480.0f; // 4.266666...

const PolicyCase kPolicyCases[] = {
    {"ShowAllExact", {640, 1136}, {320, 568}, ResolutionPolicy::SHOW_ALL, 2, 2, 0, 0, 640, 1136, {320, 568}, 0, 0,
     {320, 568}},
    {"ShowAllPillarbox", {640, 960}, {320, 568}, ResolutionPolicy::SHOW_ALL, k960over568, k960over568,
     (640.0f - 320.0f * k960over568) / 2, 0, 320.0f * k960over568, 568.0f * k960over568, {320, 568}, 0, 0,
     {320, 568}},
    {"ExactFitTablet", {768, 1024}, {320, 427}, ResolutionPolicy::EXACT_FIT, 2.4f, k1024over427,
     (768.0f - 320.0f * 2.4f) / 2, (1024.0f - 427.0f * k1024over427) / 2, 320.0f * 2.4f, 427.0f * k1024over427,
     {320, 427}, 0, 0, {320, 427}},
    {"NoBorderCropsHeight", {640, 960}, {320, 568}, ResolutionPolicy::NO_BORDER, 2, 2, 0, -88, 640, 1136,
     {320, 480}, 0, 44, {320, 568}},
    {"FixedWidthWidensHeight", {750, 1334}, {320, 480}, ResolutionPolicy::FIXED_WIDTH, 2.34375f, 2.34375f, 0,
     (1334.0f - 570.0f * 2.34375f) / 2, 750, 570.0f * 2.34375f, {320, 570}, 0, 0, {320, 570}},
    {"FixedHeightWidensWidth", {1536, 2048}, {320, 480}, ResolutionPolicy::FIXED_HEIGHT, k2048over480, k2048over480,
     (1536.0f - 360.0f * k2048over480) / 2, (2048.0f - 480.0f * k2048over480) / 2, 360.0f * k2048over480,
     480.0f * k2048over480, {360, 480}, 0, 0, {360, 480}},
    {"UnknownScalesEachAxis", {640, 960}, {320, 568}, ResolutionPolicy::UNKNOWN, 2, k960over568, 0,
     (960.0f - 568.0f * k960over568) / 2, 640, 568.0f * k960over568, {320, 568}, 0, 0, {320, 568}},
    {"OutOfRangeActsLikeExactFit", {640, 960}, {320, 480}, static_cast<ResolutionPolicy>(42), 2, 2, 0, 0, 640, 960,
     {320, 480}, 0, 0, {320, 480}},
};

class GLViewPolicyTest : public ::testing::TestWithParam<PolicyCase>
{
};

} // namespace

TEST_P(GLViewPolicyTest, ScalesViewportAndVisibleArea)
{
    const PolicyCase& c = GetParam();
    PlainView* view = PlainView::create(c.frame.width, c.frame.height);
    view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);

    EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY);
    const engine::Rect& viewPort = view->getViewPortRect();
    EXPECT_NEAR(viewPort.origin.x, c.viewX, 1e-3f);
    EXPECT_NEAR(viewPort.origin.y, c.viewY, 1e-3f);
    EXPECT_FLOAT_EQ(viewPort.size.width, c.viewWidth);
    EXPECT_FLOAT_EQ(viewPort.size.height, c.viewHeight);
    EXPECT_FLOAT_EQ(view->getVisibleSize().width, c.visibleSize.width);
    EXPECT_FLOAT_EQ(view->getVisibleSize().height, c.visibleSize.height);
    EXPECT_FLOAT_EQ(view->getVisibleOrigin().x, c.visibleX);
    EXPECT_FLOAT_EQ(view->getVisibleOrigin().y, c.visibleY);
    EXPECT_EQ(view->getVisibleRect(), engine::Rect(view->getVisibleOrigin(), view->getVisibleSize()));
    EXPECT_EQ(view->getDesignResolutionSize(), c.finalDesign);
    EXPECT_EQ(view->getResolutionPolicy(), c.policy);
}

INSTANTIATE_TEST_SUITE_P(Policies, GLViewPolicyTest, ::testing::ValuesIn(kPolicyCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(GLView, SinglePrecisionValuesOfTheTallPhoneCases)
{
    PlainView* pillarbox = PlainView::create(640, 960);
    pillarbox->setDesignResolutionSize(320, 568, ResolutionPolicy::SHOW_ALL);
    EXPECT_NEAR(pillarbox->getViewPortRect().size.width, 540.8f, 0.05f);
    EXPECT_NEAR(pillarbox->getViewPortRect().origin.x, 49.6f, 0.05f);

    // 1334 / 2.34375 = 569.17, widened up to the next whole point.
    PlainView* fixedWidth = PlainView::create(750, 1334);
    fixedWidth->setDesignResolutionSize(320, 480, ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(fixedWidth->getDesignResolutionSize().height, 570.0f);

    PlainView* tablet = PlainView::create(768, 1024);
    tablet->setDesignResolutionSize(320, 427, ResolutionPolicy::EXACT_FIT);
    EXPECT_NEAR(tablet->getScaleY(), 2.398f, 0.001f);
}

TEST(GLView, ZeroDesignSizeIsIgnored)
{
    PlainView* view = PlainView::create(640, 960);
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
    for (const Size& bad : {Size(0, 480), Size(320, 0)})
    {
        view->setDesignResolutionSize(bad.width, bad.height, ResolutionPolicy::NO_BORDER);
        EXPECT_EQ(view->getDesignResolutionSize(), Size(320, 480));
        EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
        EXPECT_FLOAT_EQ(view->getScaleX(), 2.0f);
    }
}

TEST(GLView, NonPositiveSizesLeaveScalesAndViewportAlone)
{
    // Negative design sizes are stored but never divide into the frame.
    PlainView* view = PlainView::create(640, 960);
    view->setDesignResolutionSize(-320, 480, ResolutionPolicy::SHOW_ALL);
    EXPECT_FLOAT_EQ(view->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 1.0f);
    EXPECT_EQ(view->getViewPortRect(), engine::Rect::ZERO);

    PlainView* noFrame = PlainView::create(0, 0);
    noFrame->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(noFrame->getDesignResolutionSize(), Size(320, 480));
    EXPECT_FLOAT_EQ(noFrame->getScaleX(), 1.0f);
    EXPECT_EQ(noFrame->getViewPortRect(), engine::Rect::ZERO);
}

TEST(GLView, SetFrameSizeResetsTheDesignSize)
{
    PlainView* view = PlainView::create(640, 960);
    EXPECT_EQ(view->getFrameSize(), Size(640, 960));
    EXPECT_EQ(view->getDesignResolutionSize(), Size(640, 960));
    EXPECT_FALSE(view->setContentScaleFactor(2.0f));
    EXPECT_FLOAT_EQ(view->getContentScaleFactor(), 1.0f);
    EXPECT_FALSE(view->isRetinaDisplay());
}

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
    const ViewPortCase cases[] = {
        {{640, 1136}, {320, 568}, ResolutionPolicy::SHOW_ALL, 0, 0, 320, 568, 0, 0, 640, 1136},
        {{640, 1136}, {320, 568}, ResolutionPolicy::SHOW_ALL, 10, 20, 100, 50, 20, 40, 200, 100},
        {{640, 960}, {320, 568}, ResolutionPolicy::SHOW_ALL, 0, 0, 320, 568, (640.0f - 320.0f * s) / 2, 0, 320.0f * s,
         568.0f * s},
        {{640, 960}, {320, 568}, ResolutionPolicy::NO_BORDER, 0, 0, 320, 568, 0, -88, 640, 1136},
        {{640, 960}, {320, 568}, ResolutionPolicy::NO_BORDER, 5, 44, 10, 10, 10, 0, 20, 20},
    };
    for (const ViewPortCase& c : cases)
    {
        PlainView* view = PlainView::create(c.frame.width, c.frame.height);
        view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);
        view->setViewPortInPoints(c.x, c.y, c.w, c.h);
        const engine::experimental::Viewport& viewport = engine::Camera::getDefaultViewport();
        EXPECT_NEAR(viewport.left, c.left, 1e-3f);
        EXPECT_NEAR(viewport.bottom, c.bottom, 1e-3f);
        EXPECT_FLOAT_EQ(viewport.width, c.width);
        EXPECT_FLOAT_EQ(viewport.height, c.height);
    }
}

TEST(GLView, ContextAttrsAreProcessWide)
{
    const engine::GLContextAttrs saved = GLView::getGLContextAttrs();
    GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    const engine::GLContextAttrs attrs = GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    GLView::setGLContextAttrs(saved);
}

using GLViewGlTest = test::GlTest;

TEST_F(GLViewGlTest, InstalledViewSetsTheDirectorsWindowSize)
{
    engine::Director* director = engine::Director::getInstance();
    PlainView* view = PlainView::create(750, 1334);
    director->setOpenGLView(view);
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(director->getWinSize(), Size(320, 570));

    // A view the Director does not show leaves it alone.
    PlainView* other = PlainView::create(640, 960);
    other->setDesignResolutionSize(100, 100, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(director->getWinSize(), Size(320, 570));

    director->end();
    director->mainLoop();
}

TEST_F(GLViewGlTest, ScissorRoundTripsThroughPixels)
{
    PlainView* view = PlainView::create(640, 960);
    view->setDesignResolutionSize(320, 568, ResolutionPolicy::NO_BORDER);

    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view->isScissorEnabled());
    view->setScissorInPoints(10.3f, 50, 100.7f, 20);

    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // Pixels truncated toward zero: 20.6 -> 20, 100 - 88 = 12, 201.4 -> 201.
    EXPECT_EQ(box[0], 20);
    EXPECT_EQ(box[1], 12);
    EXPECT_EQ(box[2], 201);
    EXPECT_EQ(box[3], 40);

    const engine::Rect rect = view->getScissorRect();
    EXPECT_FLOAT_EQ(rect.origin.x, 10.0f);
    EXPECT_FLOAT_EQ(rect.origin.y, 50.0f);
    EXPECT_FLOAT_EQ(rect.size.width, 100.5f);
    EXPECT_FLOAT_EQ(rect.size.height, 20.0f);

    glDisable(GL_SCISSOR_TEST);
    EXPECT_FALSE(view->isScissorEnabled());
}
