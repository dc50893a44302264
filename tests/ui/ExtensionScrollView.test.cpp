/*
 * Tests extension::ScrollView on a 480 x 320 view, with a 163-dpi device registered so the drag
 * threshold is measured in inches. The main fixture places a 100 x 200 window at (100, 50) onto
 * 100 x 400 content and counts scroll and zoom callbacks through CountingDelegate. The tests check
 * offset limits, the drag threshold, rubber-banding past an edge, fling decay and spring-back,
 * zoom bounds and pinches, touch bookkeeping when hidden or disabled, pass-through to listeners
 * behind the view, and, in the pixel tests, scissor clipping of the content.
 */
#include "engine/core/DeviceProtocol.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/Layout.h"
#include "engine/ui/extension/ScrollView.h"
#include "engine/ui/extension/ScrollViewDelegate.h"

#include "UiFixture.h"

#include <cmath>
#include <string>
#include <vector>

using engine::Color4B;
using engine::Size;
using engine::Vec2;
using ExtensionScrollView = engine::extension::ScrollView;

namespace
{

class ExtensionScreen163 : public engine::DeviceProtocol
{
public:
    void setAccelerometerEnabled(bool) override {}
    void setAccelerometerInterval(float) override {}
    // At 163 dots per inch, a 6-point move is 6 / 163 inch, under the threshold the drag test
    // probes.
    int getDPI() override { return 163; }
};

class CountingDelegate : public engine::extension::ScrollViewDelegate
{
public:
    void scrollViewDidScroll(ExtensionScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(ExtensionScrollView*) override { ++zooms; }
    // Incremented on every delegate callback, so tests can count notifications.
    int scrolls = 0;
    int zooms = 0;
};

// A 100 x 200 window at (100, 50) onto 100 x 400 points of content, on a 163-dpi screen.
class ExtensionScrollViewTest : public test::UiFixture
{
protected:
    Size viewSize() const override { return Size(480, 320); }

    void SetUp() override
    {
        UiFixture::SetUp();
        // The previous device is restored in TearDown, because `screen` dies with the fixture.
        previousDevice = engine::DeviceProtocol::getRegisteredInstance();
        engine::DeviceProtocol::registerInstance(&screen);
        view = ExtensionScrollView::create(Size(100, 200));
        view->setContentSize(Size(100, 400));
        view->setPosition(Vec2(100, 50));
        view->setDelegate(&delegate);
        scene->addChild(view);
        frame();
    }
    void TearDown() override
    {
        engine::DeviceProtocol::registerInstance(previousDevice);
        UiFixture::TearDown();
    }
    float offsetY() const { return view->getContentOffset().y; }

    // Touch locations come through the default perspective camera, 0.16 % off a plain point.
    static constexpr float kTouchSlack = 0.05f;

    ExtensionScreen163 screen;
    engine::DeviceProtocol* previousDevice = nullptr;
    CountingDelegate delegate;
    ExtensionScrollView* view = nullptr;
};

TEST_F(ExtensionScrollViewTest, OffsetLimitsAndClampingWithoutBounce)
{
    // The lowest y offset is window minus content height, 200 - 400 = -200; widths are equal, so x
    // has no room.
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -200));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    view->setBounceable(false);
    view->setContentOffset(Vec2(0, 50));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    view->setContentOffset(Vec2(0, -250));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -200));
    // Both clamped sets still notify the delegate, one callback each.
    EXPECT_EQ(delegate.scrolls, 2);
}

TEST_F(ExtensionScrollViewTest, SixPointsDoNotScrollAndTheFirstAcceptedMoveDoesNotShift)
{
    view->setDirection(ExtensionScrollView::Direction::VERTICAL);
    view->setContentOffset(Vec2(0, -100));
    down(150, 150);
    move(150, 156); // 6 / 163 inch
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_EQ(offsetY(), -100.0f);
    move(150, 160); // past 7/160 inch: marks the drag only
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_EQ(offsetY(), -100.0f);
    // The finger moves 10 points, from 160 to 170, so the offset goes from -100 to -90.
    move(150, 170);
    EXPECT_NEAR(offsetY(), -90.0f, kTouchSlack);
    move(160, 180); // the vertical drag ignores x
    EXPECT_EQ(view->getContentOffset().x, 0.0f);
    EXPECT_NEAR(offsetY(), -80.0f, kTouchSlack);
    // A cancel releases the touch just as a lift would.
    cancel(160, 180);
    EXPECT_EQ(view->getTouchCount(), 0u);
}

TEST_F(ExtensionScrollViewTest, PastAnEdgeTheContentFollowsAtAThirdOfTheFinger)
{
    view->setDirection(ExtensionScrollView::Direction::VERTICAL);
    view->setContentOffset(Vec2(0, 10)); // above the upper limit 0
    down(150, 150);
    move(150, 170);
    move(150, 190);
    // 150 to 170 only marks the drag, so only the 20 points from 170 to 190 move the content, at
    // 0.35 each: 10 + 7 = 17.
    EXPECT_NEAR(offsetY(), 10.0f + 0.35f * 20.0f, kTouchSlack);
    cancel(150, 190);
}

TEST_F(ExtensionScrollViewTest, FlingDecaysThenSpringsBackOntoTheLimitIn015Seconds)
{
    view->setDirection(ExtensionScrollView::Direction::VERTICAL);
    view->setContentOffset(Vec2(0, -190));
    down(150, 150);
    // A 20-point move that only marks the drag; the two 3-point moves then take -190 to -196.
    move(150, 130);
    move(150, 127);
    move(150, 124);
    EXPECT_NEAR(offsetY(), -196.0f, kTouchSlack);
    up(150, 124);

    float step = view->getScrollDistance().y;
    // The last 3-point move becomes the fling's per-frame step.
    EXPECT_NEAR(step, -3.0f, kTouchSlack);
    float previous = offsetY();
    frame(); // a new per-frame step starts counting at its first frame
    EXPECT_EQ(offsetY(), previous);
    int frames = 0;
    // Each frame moves by the step, and the step shrinks by 0.95: 3 × 0.95^22 ≈ 0.97 ends the loop
    // after 22 frames, about 40 points on.
    while (std::fabs(step) > 1.0f && frames < 100)
    {
        frame();
        ++frames;
        EXPECT_NEAR(offsetY() - previous, step, 1e-3) << "frame " << frames;
        previous = offsetY();
        step *= 0.95f;
    }
    EXPECT_NEAR(view->getScrollDistance().y, step, 1e-4);
    EXPECT_LT(offsetY(), -200.0f); // stopped past the edge, within the inset
    const float stoppedAt = offsetY();
    double elapsed = 0.0;
    // Spring-back never moves down again and ends exactly on -200, in about 0.15 s: nine frames at
    // 1/60 s.
    while (offsetY() != -200.0f && elapsed < 1.0)
    {
        frame();
        elapsed += director->getDeltaTime();
        EXPECT_GE(offsetY(), stoppedAt);
    }
    EXPECT_EQ(offsetY(), -200.0f);
    EXPECT_NEAR(elapsed, 0.15, 1.0 / 60 + 1e-4);
}

TEST_F(ExtensionScrollViewTest, ZoomIsBoundedAndKeepsTheCentrePoint)
{
    const Vec2 centre = view->convertToWorldSpace(Vec2(50, 100));
    const Vec2 contentPoint = view->getContainer()->convertToNodeSpace(centre);
    view->setZoomScale(5.0f);
    // 5.0 is clamped to the maximum, 2.0; 0.1 below is clamped to the minimum, 0.5.
    EXPECT_EQ(view->getZoomScale(), 2.0f);
    // The content point under the window's centre stays under it after zooming.
    const Vec2 after = view->getContainer()->convertToWorldSpace(contentPoint);
    EXPECT_NEAR(after.x, centre.x, 1e-3);
    EXPECT_NEAR(after.y, centre.y, 1e-3);
    EXPECT_EQ(delegate.zooms, 1);
    view->setZoomScale(0.1f);
    EXPECT_EQ(view->getZoomScale(), 0.5f);
}

TEST_F(ExtensionScrollViewTest, AnimatedZoomArrivesThroughTheTween)
{
    view->setZoomScale(1.5f, true);
    // An animated zoom leaves the value unchanged until frames run the tween; twelve frames are
    // enough to reach 1.5.
    EXPECT_EQ(view->getZoomScale(), 1.0f);
    for (int i = 0; i < 12; ++i)
        frame();
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.5f);
}

TEST_F(ExtensionScrollViewTest, PinchZoomsByTheFingerRatioAndAThirdFingerIsRefused)
{
    down(130, 150, 1);
    down(170, 150, 2);
    EXPECT_FALSE(view->isDragging());
    move(190, 150, 2);
    // The fingers start 40 apart (130 and 170); moving one to 190 makes 60, so the scale is 60 /
    // 40 = 1.5.
    EXPECT_NEAR(view->getZoomScale(), 60.0f / 40.0f, 1e-4);
    down(150, 100, 3);
    // The third finger is not taken, so only two touches are counted.
    EXPECT_EQ(view->getTouchCount(), 2u);
    move(210, 150, 2);
    // Only the two tracked fingers count: 210 - 130 = 80, so the scale is 80 / 40 = 2.
    EXPECT_NEAR(view->getZoomScale(), 80.0f / 40.0f, 1e-4);
    up(150, 100, 3);
    up(210, 150, 2);
    up(130, 150, 1);
    EXPECT_EQ(view->getTouchCount(), 0u);
}

TEST_F(ExtensionScrollViewTest, CoincidentFingersDoNotZoom)
{
    // Both fingers start on the same point, so the starting distance is 0.
    down(150, 150, 1);
    down(150, 150, 2);
    move(170, 150, 2);
    EXPECT_EQ(view->getZoomScale(), 1.0f);
    // No zoom is applied, and the offset stays a number rather than NaN.
    EXPECT_FALSE(std::isnan(view->getContentOffset().x));
    up(170, 150, 2);
    up(150, 150, 1);
}

TEST_F(ExtensionScrollViewTest, FingersLiftedWhileHiddenAreLetGo)
{
    for (bool cancelled : {false, true})
    {
        down(150, 150, 1);
        down(160, 150, 2);
        // Hidden while two fingers are down; their ups or cancels must still be let go.
        view->setVisible(false);
        if (cancelled)
        {
            cancel(150, 150, 1);
            cancel(160, 150, 2);
        }
        else
        {
            up(150, 150, 1);
            up(160, 150, 2);
        }
        EXPECT_EQ(view->getTouchCount(), 0u) << cancelled;
        view->setVisible(true);
        down(150, 150, 3);
        EXPECT_EQ(view->getTouchCount(), 1u) << cancelled;
        // A new single touch starts a drag normally after the view is shown again.
        EXPECT_TRUE(view->isDragging()) << cancelled;
        up(150, 150, 3);
    }
}

TEST_F(ExtensionScrollViewTest, ListenersBehindStillGetTheTouches)
{
    std::vector<std::string> heard;
    addListenerBehind(&heard);
    tap(150, 150);
    EXPECT_EQ(heard, (std::vector<std::string>{"began", "ended"}));
    // (20, 20) is outside the window at (100, 50), so the view does not take the touch.
    tap(20, 20); // outside the view: not taken by it
    EXPECT_EQ(view->getTouchCount(), 0u);
}

TEST_F(ExtensionScrollViewTest, TouchOffClearsTheGesture)
{
    down(150, 150);
    // Turning touch off mid-gesture drops the drag and all tracked touches at once.
    view->setTouchEnabled(false);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(view->getTouchCount(), 0u);
    up(150, 150);
    view->setTouchEnabled(true);
    down(150, 150);
    EXPECT_EQ(view->getTouchCount(), 1u);
    up(150, 150);
}

TEST(ExtensionScrollViewRect, ParentMirroredOnXStillGivesAPositiveWidth)
{
    engine::RefPtr<engine::Node> parent(engine::Node::create());
    ExtensionScrollView* view = ExtensionScrollView::create(Size(100, 50));
    parent->addChild(view);
    parent->setScaleX(-1.0f);
    const engine::Rect rect = view->getViewRect();
    EXPECT_EQ(rect.size.width, 100.0f);
    EXPECT_EQ(rect.size.height, 50.0f);
    // Mirrored on x, the rect spans -100..0, so its origin moves and its width stays 100.
    EXPECT_EQ(rect.origin.x, -100.0f);
}

class ExtensionScrollViewPixelTest : public test::UiFixture
{
protected:
    ExtensionScrollView* redView(const Vec2& position)
    {
        // A 32 x 32 window on 64 x 64 red content, offset (-16, -16) so the window shows the
        // middle of the red.
        ExtensionScrollView* view = ExtensionScrollView::create(Size(32, 32));
        view->setPosition(position);
        view->getContainer()->addChild(engine::LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
        view->setContentOffset(Vec2(-16, -16));
        return view;
    }
};

TEST_F(ExtensionScrollViewPixelTest, ContentIsScissoredToTheWindow)
{
    const Color4B background = readPixel(1, 1);
    scene->addChild(redView(Vec2(16, 16)));
    frame();
    // The window at 16 covers 16..47: 17 and 46 are inside and red, while 14 and 49 below are
    // outside.
    EXPECT_EQ(readPixel(17, 17), Color4B(255, 0, 0, 255));
    EXPECT_EQ(readPixel(46, 46), Color4B(255, 0, 0, 255));
    EXPECT_EQ(readPixel(14, 30), background);
    EXPECT_EQ(readPixel(49, 30), background);
    EXPECT_EQ(readPixel(30, 49), background);
    EXPECT_EQ(readPixel(30, 14), background);
}

TEST_F(ExtensionScrollViewPixelTest, AWindowOutsideTheEnclosingScissorShowsNothing)
{
    const Color4B background = readPixel(1, 1);
    engine::ui::Layout* clip = engine::ui::Layout::create();
    // A 16 x 16 scissor at the origin covers 0..15; the view at (32, 32) lies wholly outside it.
    clip->setClippingType(engine::ui::Layout::ClippingType::SCISSOR);
    clip->setClippingEnabled(true);
    clip->setContentSize(Size(16, 16));
    clip->addChild(redView(Vec2(32, 32)));
    scene->addChild(clip);
    frame();
    // The two scissors do not overlap, so every sampled pixel must still be background.
    for (int y = 0; y < 64; y += 4)
    {
        for (int x = 0; x < 64; x += 4)
            ASSERT_EQ(readPixel(x, y), background) << x << "," << y;
    }
}

} // namespace
