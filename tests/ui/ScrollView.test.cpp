/*
 * Drives a ScrollView through the fixture's simulated touches (down, move, up) and frames. It
 * checks where the inner container ends up and which scroll events are reported. It also covers
 * inertia, bounce, the drag threshold, touch listener order, factory registration and the scroll
 * bars. Time between moves comes from advancing the clock by hand, so fling speeds are exact. The
 * last two tests draw on the fixture's own surface and read pixels to check clipping and the bar's
 * fade.
 */
#include "engine/ui/ScrollView.h"

#include "engine/core/Clock.h"
#include "engine/core/DeviceProtocol.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/FactoryClasses.h"
#include "engine/ui/ObjectFactory.h"
#include "engine/ui/ScrollViewBar.h"

#include "UiFixture.h"

#include <cmath>
#include <string>
#include <vector>

using engine::Color4B;
using engine::Ref;
using engine::Size;
using engine::Vec2;
using engine::ui::ScrollView;
using engine::ui::ScrollViewBar;
using engine::ui::Widget;
using Event = engine::ui::ScrollView::EventType;

namespace
{

// A screen of a chosen density for the drag threshold.
class FakeDevice : public engine::DeviceProtocol
{
public:
    explicit FakeDevice(int dpi) : m_dpi(dpi) {}
    // Only the DPI matters; the accelerometer calls do nothing.
    void setAccelerometerEnabled(bool) override {}
    void setAccelerometerInterval(float) override {}
    int getDPI() override { return m_dpi; }

private:
    int m_dpi;
};

// A 100 x 200 view at (100, 50) on a 480 x 320 screen showing 500 points of content.
class ScrollViewTest : public test::UiFixture
{
protected:
    // A 480 x 320 screen for these tests; the pixel tests below keep the fixture's own surface.
    Size viewSize() const override { return Size(480, 320); }

    void SetUp() override
    {
        UiFixture::SetUp();
        view = ScrollView::create();
        view->setContentSize(Size(100, 200));
        view->setPosition(Vec2(100, 50));
        // 500 points of content in a 200-point view: jumpToTop sets the inner container's y to 200
        // - 500 = -300.
        view->setInnerContainerSize(Size(100, 500));
        view->jumpToTop();
        // Every event type is recorded as an int; the events from the setup frame are cleared so
        // each test starts from an empty list.
        view->addEventListener([this](Ref*, Event type) { events.push_back(static_cast<int>(type)); });
        scene->addChild(view);
        frame();
        events.clear();
    }

    float innerY() const { return view->getInnerContainerPosition().y; }
    // Scroll events other than "container moved".
    std::vector<int> scrollEvents() const
    {
        std::vector<int> result;
        for (int e : events)
        {
            if (e != static_cast<int>(Event::CONTAINER_MOVED))
                result.push_back(e);
        }
        return result;
    }

    // 150 lies inside the view's x range 100..200, so every touch lands on it.
    static constexpr float kX = 150.0f;
    // Finger motion reaches the view through the camera's hit test; the default perspective camera maps
    // a screen point to 0.9967 of a point on the z = 0 plane.
    static constexpr float kCameraScaleSlack = 0.005f;
    // Absolute tolerance, in points, for positions reached by a drag through that camera mapping.
    static constexpr float kCameraSlack = 0.1f;
    ScrollView* view = nullptr;
    std::vector<int> events;
};

TEST_F(ScrollViewTest, JumpToTopShowsTheContentTop)
{
    EXPECT_EQ(innerY(), -300.0f);
    EXPECT_EQ(view->getInnerContainer()->getTopEdge(), 200.0f);
    // A container smaller than the view is grown to the view's size, which puts its y at 0.
    view->setInnerContainerSize(Size(50, 120));
    EXPECT_EQ(view->getInnerContainerSize(), Size(100, 200));
    EXPECT_EQ(innerY(), 0.0f);
}

TEST_F(ScrollViewTest, ChildrenLiveInTheInnerContainer)
{
    engine::Node* child = engine::Node::create();
    child->setTag(7);
    // addChild on the view puts the child in the inner container, and the view's tag lookup and
    // child count see it there.
    view->addChild(child);
    EXPECT_EQ(child->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildByTag(7), child);
    EXPECT_EQ(view->getChildrenCount(), 1);
    view->removeChild(child);
    EXPECT_EQ(view->getChildrenCount(), 0);
    EXPECT_EQ(view->getDescription(), "ScrollView");
}

TEST_F(ScrollViewTest, WithoutBounceADragStopsAtTheTopEdge)
{
    // Five points below the top limit, then a 20-point drag downward.
    view->setInnerContainerPosition(Vec2(0, -295));
    events.clear();
    // The finger moves down 20 points in two steps; each would pull the content down, but it stops
    // at -300.
    down(kX, 150);
    move(kX, 130);
    EXPECT_EQ(innerY(), -300.0f);
    EXPECT_EQ(scrollEvents(), (std::vector<int>{4, 0}));
    events.clear();
    move(kX, 110);
    EXPECT_EQ(innerY(), -300.0f);
    EXPECT_EQ(scrollEvents(), (std::vector<int>{0}));
    up(kX, 110);
    // Thirty frames after release nothing has moved: without bounce there is no spring back.
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(innerY(), -300.0f);
}

TEST_F(ScrollViewTest, WithoutBounceAFlingStopsOnTheEdge)
{
    // 50 points from the top limit; four 10-point downward moves 0.02 s apart bring it to about
    // -290 and leave a downward fling that must stop at -300, not past it.
    view->setInnerContainerPosition(Vec2(0, -250));
    down(kX, 200);
    for (int i = 1; i <= 4; ++i)
    {
        engine::Clock::advance(0.02);
        move(kX, 200 - 10.0f * i);
    }
    up(kX, 160);
    EXPECT_TRUE(view->isInertiaScrolling());
    // The loop ends as soon as inertia ends, with at most 120 frames.
    for (int i = 0; i < 120 && view->isInertiaScrolling(); ++i)
        frame();
    EXPECT_FALSE(view->isInertiaScrolling());
    EXPECT_EQ(innerY(), -300.0f);
}

TEST_F(ScrollViewTest, WithBounceTheEdgeGivesHalfAndSpringsBackInOneSecond)
{
    view->setBounceEnabled(true);
    down(kX, 150);
    move(kX, 140); // at the edge: full motion
    EXPECT_NEAR(innerY(), -310.0f, kCameraSlack);
    move(kX, 130); // beyond it: half
    EXPECT_NEAR(innerY(), -315.0f, kCameraSlack);
    up(kX, 130);
    // Release past the edge starts the spring back, which counts as auto-scrolling.
    EXPECT_TRUE(view->isBouncingBack());
    events.clear();
    double elapsed = 0.0;
    int frames = 0;
    // Each frame of the spring back must report BOUNCE_TOP last and end before one second; the
    // whole spring back takes from 1 s to 1 s plus one 60 Hz frame.
    while (view->isAutoScrolling() && frames < 100)
    {
        const size_t before = events.size();
        frame();
        elapsed += director->getDeltaTime();
        ++frames;
        if (view->isAutoScrolling())
        {
            ASSERT_GT(events.size(), before);
            EXPECT_EQ(events.back(), static_cast<int>(Event::BOUNCE_TOP));
            EXPECT_LT(elapsed, 1.0);
        }
    }
    EXPECT_GE(elapsed, 1.0 - 1e-4);
    EXPECT_LE(elapsed, 1.0 + 1.0 / 60 + 1e-4);
    // It ends exactly on the edge, and later frames report nothing.
    EXPECT_EQ(innerY(), -300.0f);
    events.clear();
    frame();
    frame();
    EXPECT_TRUE(events.empty());
}

TEST_F(ScrollViewTest, FlingVelocityIsTwiceTheSampledMotionOverItsTime)
{
    // 3000 points of content, so jumpToTop gives y -2800 and inertia has room to run.
    view->setInnerContainerSize(Size(100, 3000));
    view->jumpToTop();
    down(kX, 100);
    // Five 10-point upward moves 0.02 s apart: 50 points in 0.1 s is 500 points per second, and
    // the fling speed is twice that, 1000.
    for (int i = 1; i <= 5; ++i)
    {
        engine::Clock::advance(0.02);
        move(kX, 100 + 10.0f * i);
    }
    up(kX, 150);
    ASSERT_TRUE(view->isInertiaScrolling());
    EXPECT_NEAR(view->getInertiaInitialVelocity().x, 0.0f, 1e-3);
    EXPECT_NEAR(view->getInertiaInitialVelocity().y, 1000.0f, 1000.0f * kCameraScaleSlack);
    const double velocity = view->getInertiaInitialVelocity().y;
    const double expected = view->getInertiaExpectedTime();
    // The expected duration is velocity / 700: 1000 / 700, about 1.43 s.
    EXPECT_NEAR(expected, velocity / 700.0, 1e-5);

    // Each frame moves by velocity x (1 - quartic ease-out) x dt.
    double elapsed = 0.0;
    for (int i = 0; i < 5; ++i)
    {
        const float before = innerY();
        frame();
        const double dt = director->getDeltaTime();
        elapsed += dt;
        const double p = elapsed / expected;
        // With q = 1 - (p - 1)^4, 1 - q is (p - 1)^4: the step is the full velocity x dt at p = 0
        // and falls to zero at p = 1.
        const double q = 1.0 - std::pow(p - 1.0, 4);
        EXPECT_NEAR(innerY() - before, velocity * (1.0 - q) * dt, 0.01) << "frame " << i;
    }
    // The drag alone brought y to -2750; inertia must carry it further up.
    EXPECT_GT(innerY(), -2800.0f + 50.0f);
}

TEST_F(ScrollViewTest, SlowStillOrInstantReleasesStartNoInertia)
{
    struct Case
    {
        const char* name;
        int moves;
        double gap;
    };
    // Slow: 0.11 s between moves; still: no moves; same instant: moves with no time passing, which
    // must not give a NaN speed.
    for (const Case& c : {Case{"slow", 5, 0.11}, Case{"still", 0, 0.0}, Case{"same instant", 3, 0.0}})
    {
        view->jumpToTop();
        down(kX, 100);
        for (int i = 1; i <= c.moves; ++i)
        {
            engine::Clock::advance(c.gap);
            move(kX, 100 + 5.0f * i);
        }
        up(kX, 100 + 5.0f * c.moves);
        EXPECT_FALSE(view->isInertiaScrolling()) << c.name;
        const float y = innerY();
        frame();
        // With no inertia the next frame leaves the container where the release left it.
        EXPECT_EQ(innerY(), y) << c.name;
        EXPECT_FALSE(std::isnan(innerY())) << c.name;
    }
}

TEST_F(ScrollViewTest, AChildWidgetKeepsItsPressUntilTheFingerMovesSevenHundredSixtiethsOfAnInch)
{
    // At 163 dpi, 7/160 inch is about 7.13 points: 6 points stays under it and 10 points passes
    // it.
    FakeDevice device(163);
    engine::DeviceProtocol* previous = engine::DeviceProtocol::getRegisteredInstance();
    engine::DeviceProtocol::registerInstance(&device);

    Widget* button = Widget::create();
    button->setTouchEnabled(true);
    button->setContentSize(Size(80, 40));
    button->setAnchorPoint(Vec2::ZERO);
    // The button covers content y 380..420; with the container at -300 and the view at y 50 that
    // is screen y 130..170 and x 110..190, so the touch at (150, 150) lands on it.
    button->setPosition(Vec2(10, 380));
    view->addChild(button);
    frame();

    down(kX, 150);
    EXPECT_TRUE(button->isHighlighted());
    move(kX, 144); // 6 points: 0.037 inch
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(innerY(), -300.0f);
    // 156 is 12 points from the last position but only 6 from the touch-down point, and the press
    // holds: distance counts from where the finger went down.
    move(kX, 156);
    EXPECT_TRUE(button->isHighlighted());
    move(kX, 160); // 10 points: the view takes the drag
    EXPECT_FALSE(button->isHighlighted());
    // The view applies only the last step, 156 to 160, so the container goes from -300 to -296
    // rather than by the full 10 points.
    EXPECT_NEAR(innerY(), -296.0f, kCameraSlack);
    up(kX, 160);

    // Restores the previous device so later tests keep their own DPI.
    engine::DeviceProtocol::registerInstance(previous);
}

TEST_F(ScrollViewTest, ANonSwallowingListenerInTheContentHearsTheTouchBeforeTheView)
{
    // What a non-swallowing menu in the list does: hear the began, let the view have it too.
    std::vector<std::string> order;
    engine::Node* row = engine::Node::create();
    row->setContentSize(Size(80, 40));
    view->addChild(row);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Not swallowing, so the began also reaches the view's own listener after the row's.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [&order](engine::Touch*, engine::Event*)
    {
        order.push_back("row");
        return true;
    };
    // Registered by scene-graph priority on the row, a node inside the view's content.
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, row);
    view->addTouchEventListener(
        [&order](Ref*, Widget::TouchEventType type)
        {
            if (type == Widget::TouchEventType::BEGAN)
                order.push_back("view");
        });
    frame();

    down(kX, 150);
    EXPECT_EQ(order, (std::vector<std::string>{"row", "view"}));
    up(kX, 150);
}

TEST_F(ScrollViewTest, ScrollViewJoinsTheFactory)
{
    // Registration must add exactly these four names, and creating by name gives a real
    // ScrollView.
    engine::ui::registerFactoryClasses();
    auto* factory = engine::ObjectFactory::getInstance();
    for (const char* name : {"Button", "Layout", "ScrollView", "PageView"})
        EXPECT_TRUE(factory->isRegistered(name)) << name;
    EXPECT_EQ(factory->getClassCount(), 4u);
    EXPECT_NE(dynamic_cast<ScrollView*>(factory->createObject("ScrollView")), nullptr);
}

TEST_F(ScrollViewTest, BarLengthAndPlace)
{
    // By default only the vertical direction has a bar.
    ScrollViewBar* bar = view->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(view->getHorizontalScrollBar(), nullptr);
    view->setInnerContainerSize(Size(100, 400));
    view->jumpToTop();
    // Content twice the view: half the view less the margins.
    EXPECT_NEAR(bar->getLength(), (200.0f - 40.0f) / 2.0f, 1e-3);
    // x 80 is 20 points in from the right edge of the 100-wide view.
    EXPECT_EQ(bar->getPosition().x, 80.0f);
    // Here and in the pixel test the place fits y = 20 + ratio x (view height - 40 - length): 20 +
    // 1 x (200 - 40 - 80) = 100.
    EXPECT_NEAR(bar->getPosition().y, 20.0f + 80.0f, 1e-3); // at the top: ratio 1
    view->setDirection(ScrollView::Direction::BOTH);
    EXPECT_NE(view->getHorizontalScrollBar(), nullptr);
    // Disabling the bars removes both and reports a zero bar width.
    view->setScrollBarEnabled(false);
    EXPECT_EQ(view->getVerticalScrollBar(), nullptr);
    EXPECT_EQ(view->getHorizontalScrollBar(), nullptr);
    EXPECT_EQ(view->getScrollBarWidth(), 0.0f);
}

TEST(ScrollViewBarGeometry, EmptyViewGivesAZeroLengthBar)
{
    ScrollView* view = ScrollView::create();
    // The view is never added to a scene, so the RefPtr keeps it alive for the test.
    engine::RefPtr<ScrollView> keep(view);
    ScrollViewBar* bar = view->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    // A view with no size and no content: after a scroll the bar's length is 0 and its y is not
    // NaN.
    bar->onScrolled(Vec2::ZERO);
    EXPECT_EQ(bar->getLength(), 0.0f);
    EXPECT_FALSE(std::isnan(bar->getPosition().y));
}

// Drawn on the 64 x 64 surface, one point per pixel.
class ScrollViewPixelTest : public test::UiFixture
{
};

TEST_F(ScrollViewPixelTest, ContentIsClippedToTheView)
{
    ScrollView* view = ScrollView::create();
    // Bars off, so only the content's colours can appear.
    view->setScrollBarEnabled(false);
    view->setContentSize(Size(32, 32));
    view->setPosition(Vec2(16, 16));
    view->setInnerContainerSize(Size(32, 96));
    // The container's y becomes 32 - 96 = -64, so content y 64..96 shows at screen y 16..48.
    view->jumpToTop();
    for (int row = 0; row < 6; ++row)
    {
        // Rows alternate red (even) and green (odd), 16 points each, from content y 0.
        auto* line = engine::LayerColor::create(row % 2 ? Color4B(0, 255, 0, 255) : Color4B(255, 0, 0, 255), 32, 16);
        line->setPosition(Vec2(0, 16.0f * row));
        view->addChild(line);
    }
    scene->addChild(view);
    frame();
    // Rows 4 (red, y 64..80 of the content) and 5 (green) show; the rest is cut off.
    EXPECT_EQ(readPixel(32, 20), Color4B(255, 0, 0, 255));
    EXPECT_EQ(readPixel(32, 44), Color4B(0, 255, 0, 255));
    // Screen rows outside 16..48 must show neither red nor green.
    for (int y : {2, 12, 50, 60})
        EXPECT_EQ(readPixel(32, y).a == 255 && (readPixel(32, y).r == 255 || readPixel(32, y).g == 255), false)
            << "row " << y;
    // Points left and right of the view, x 8 and 56, match the background corner.
    EXPECT_EQ(readPixel(8, 32), readPixel(2, 2));
    EXPECT_EQ(readPixel(56, 32), readPixel(2, 2));
}

TEST_F(ScrollViewPixelTest, BarShowsAtFortyPercentAndFadesOutInAFifthOfASecond)
{
    ScrollView* view = ScrollView::create();
    view->setContentSize(Size(64, 64));
    view->setInnerContainerSize(Size(64, 128));
    view->jumpToTop();
    scene->addChild(view);
    ScrollViewBar* bar = view->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    // 102 is 40% of 255, the bar's opacity before any fade.
    EXPECT_EQ(bar->getOpacity(), 102);
    // (64 - 40) / 2 points long, 12 wide, centred 20 points from the right edge, from y 32.
    EXPECT_NEAR(bar->getLength(), 12.0f, 1e-3);
    EXPECT_NEAR(bar->getWidth(), 12.0f, 1e-3);
    // x 44 is 20 points in from the right edge; y 32 fits 20 + (64 - 40 - 12) at ratio 1.
    EXPECT_EQ(bar->getPosition(), Vec2(44, 32));

    const Color4B background = readPixel(2, 2);
    frame();
    // (44, 38) lies on the bar, so it must be the bar colour (52, 65, 87) blended over the
    // background by the displayed opacity, within 2.
    const Color4B shown = readPixel(44, 38);
    const float alpha = bar->getDisplayedOpacity() / 255.0f;
    EXPECT_GT(bar->getDisplayedOpacity(), 85); // one frame into the fade
    EXPECT_NEAR(shown.r, background.r * (1 - alpha) + 52 * alpha, 2);
    EXPECT_NEAR(shown.g, background.g * (1 - alpha) + 65 * alpha, 2);
    EXPECT_NEAR(shown.b, background.b * (1 - alpha) + 87 * alpha, 2);
    // (30, 38), left of the bar, shows only the background.
    EXPECT_EQ(readPixel(30, 38), background);

    // Twelve frames in all bring the displayed opacity to 0 and the bar off the screen.
    for (int i = 0; i < 11; ++i)
        frame();
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
    EXPECT_EQ(readPixel(44, 38), background);
}

} // namespace
