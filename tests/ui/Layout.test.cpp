/*
 * Renders small scenes of ui layouts into the fixture's 64 x 64 target and checks the result pixel
 * by pixel. It covers stencil and scissor clipping (alone, nested, and mixed with a ClippingNode),
 * background renderers and their z orders, touches under clipping, layout parameters swapped by
 * layout type, and the focus search and distance helpers. The LayoutTest fixture builds clipped
 * layouts with makeLayout and covers the screen with fillScreen under the node being clipped.
 * After frame() it finds the green pixels with boxOf, so each expected box is the screen rectangle
 * that survived clipping. StencilState snapshots the GL stencil and depth-write state so a test
 * can compare it across frames.
 */
#include "engine/ui/Layout.h"

#include "engine/core/RefPtr.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/ui/FactoryClasses.h"
#include "engine/ui/LayoutParameter.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/ObjectFactory.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "engine/ui/Scale9Sprite.h"

#include "UiFixture.h"
#include "support/LogCapture.h"
#include "support/SheetFixtures.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

using engine::Color3B;
using engine::Color4B;
using engine::LayerColor;
using engine::Node;
using engine::Rect;
using engine::Ref;
using engine::Size;
using engine::Vec2;
using engine::ui::Layout;
using engine::ui::Widget;

namespace
{

// kBlack is what an uncovered pixel reads back as; the other three are the fill, background and
// image colours checked below.
const Color4B kBlack(0, 0, 0, 255);
const Color4B kLayoutGreen(0, 255, 0, 255);
const Color4B kLayoutRed(255, 0, 0, 255);
const Color4B kLayoutBlue(0, 0, 255, 255);

class LayoutTest : public test::UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // The expected boxes below treat node positions as pixel coordinates on the 64 x 64
        // target, and the 2D projection set here is part of what they rely on.
        director->setProjection(engine::Director::Projection::_2D);
    }

    // Returns a layout with clipping already switched on, so each caller only has to add it to a
    // parent; x and y are in that parent's space.
    static Layout* makeLayout(float x, float y, float w, float h, Layout::ClippingType type)
    {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(w, h));
        layout->setPosition(Vec2(x, y));
        layout->setClippingType(type);
        layout->setClippingEnabled(true);
        return layout;
    }
    // A green square over the whole screen, in the coordinates of `parent`.
    static void fillScreen(Node* parent, const Color4B& colour = kLayoutGreen)
    {
        LayerColor* fill = LayerColor::create(colour, 64, 64);
        // Converting the screen origin into the parent's space puts the fill's corner on pixel 0,
        // 0 at any depth, so this must be called once the parent has its final place in the tree;
        // any pixel left uncovered was cut by clipping.
        fill->setPosition(parent->convertToNodeSpace(Vec2(0, 0)));
        parent->addChild(fill);
    }
    // The rectangle of pixels of `colour` (x0, y0, x1, y1 inclusive), or all -1.
    static std::vector<int> boxOf(const Color4B& colour)
    {
        // Starts with the minimums at 64 and the maximums at -1 so the first match sets all four;
        // a maximum still below 0 afterwards means no pixel matched. Example: green on pixels
        // 24..39 in both axes gives {24, 24, 39, 39}.
        std::vector<int> box = {64, 64, -1, -1};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                if (readPixel(x, y) == colour)
                {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x);
                    box[3] = std::max(box[3], y);
                }
            }
        if (box[2] < 0)
            return {-1, -1, -1, -1};
        return box;
    }

    // One snapshot of the GL stencil state plus the depth write mask, compared field by field by
    // operator==.
    struct StencilState
    {
        GLboolean test;
        GLint writeMask, func, ref, valueMask, fail, depthFail, depthPass;
        GLboolean depthWrite;
        bool operator==(const StencilState& o) const
        {
            return test == o.test && writeMask == o.writeMask && func == o.func && ref == o.ref &&
                   valueMask == o.valueMask && fail == o.fail && depthFail == o.depthFail && depthPass == o.depthPass &&
                   depthWrite == o.depthWrite;
        }
    };
    // Each field comes from one glIsEnabled or glGet query on the current GL context.
    static StencilState stencilState()
    {
        StencilState s{};
        s.test = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
        glGetIntegerv(GL_STENCIL_FUNC, &s.func);
        glGetIntegerv(GL_STENCIL_REF, &s.ref);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
        glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.depthPass);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrite);
        return s;
    }
};

// Outer covers screen 8..39 and inner 24..55, so only the overlap 24..39 stays green; the box is
// read after a second frame, so whatever state the first frame leaves is in play.
TEST_F(LayoutTest, NestedStencilLayoutsDrawOnlyWhereBothCover)
{
    Layout* outer = makeLayout(8, 8, 32, 32, Layout::ClippingType::STENCIL);
    scene->addChild(outer);
    Layout* inner = makeLayout(16, 16, 32, 32, Layout::ClippingType::STENCIL); // screen 24..56
    outer->addChild(inner);
    fillScreen(inner);
    frame();
    frame();
    EXPECT_EQ(boxOf(kLayoutGreen), (std::vector<int>{24, 24, 39, 39}));
    // 50, 50 lies inside inner but outside outer, and 10, 10 inside outer but outside inner, so
    // both must be cut.
    EXPECT_EQ(readPixel(50, 50), kBlack);
    EXPECT_EQ(readPixel(10, 10), kBlack);
}

TEST_F(LayoutTest, ClippingNodeAndStencilLayoutClipToTheIntersection)
{
    // Both nestings must give the same overlap: the layout covers 8..39 and the 32-point stencil
    // square 24..55, or the other way round, leaving 24..39.
    for (bool layoutOutside : {true, false})
    {
        engine::DrawNode* shape = engine::DrawNode::create();
        const Vec2 square[4] = {Vec2(0, 0), Vec2(32, 0), Vec2(32, 32), Vec2(0, 32)};
        shape->drawPolygon(square, 4, engine::Color4F(1, 1, 1, 1), 0, engine::Color4F(1, 1, 1, 1));
        engine::ClippingNode* clipper = engine::ClippingNode::create();
        clipper->setStencil(shape);
        Layout* layout = makeLayout(0, 0, 32, 32, Layout::ClippingType::STENCIL);
        if (layoutOutside)
        {
            layout->setPosition(Vec2(8, 8)); // screen 8..40
            scene->addChild(layout);
            clipper->setPosition(Vec2(16, 16)); // screen 24..56
            layout->addChild(clipper);
            fillScreen(clipper);
        }
        else
        {
            clipper->setPosition(Vec2(8, 8));
            scene->addChild(clipper);
            layout->setPosition(Vec2(16, 16));
            clipper->addChild(layout);
            fillScreen(layout);
        }
        frame();
        EXPECT_EQ(boxOf(kLayoutGreen), (std::vector<int>{24, 24, 39, 39})) << "layout outside: " << layoutOutside;
        // Clearing the scene keeps the first pass's nodes out of the second.
        scene->removeAllChildren();
    }
}

TEST_F(LayoutTest, AFrameLeavesTheStencilAndDepthStateAsItFoundIt)
{
    Layout* outer = makeLayout(8, 8, 32, 32, Layout::ClippingType::STENCIL);
    scene->addChild(outer);
    Layout* inner = makeLayout(4, 4, 20, 20, Layout::ClippingType::STENCIL);
    outer->addChild(inner);
    fillScreen(inner);
    frame();
    // The snapshot is taken after one full frame. The check is that a frame with two nested
    // stencil layouts ends in the same stencil and depth state it began in, with the stencil test
    // off and the current StencilClip layer back at -1.
    const StencilState before = stencilState();
    frame();
    EXPECT_TRUE(stencilState() == before);
    EXPECT_FALSE(before.test);
    EXPECT_EQ(engine::StencilClip::getCurrentLayer(), -1);
}

TEST_F(LayoutTest, NineNestedOnEightBitsLogOnceAndTheNinthIsClippedByTheEighth)
{
    test::LogCapture log;
    // resetLogOnce clears any once-only message already spent by an earlier test, so the count
    // below sees this test's message.
    engine::resetLogOnce();
    Node* parent = scene;
    for (int level = 0; level < 9; ++level)
    {
        // Each level one pixel smaller on every side; the ninth no smaller than the eighth.
        const float inset = level == 8 ? 0.0f : 1.0f;
        // Level k sits at 12 + k on screen with size 40 - 2k, so the eighth level (k = 7) covers
        // 19..44. Level 0 takes its size directly because its parent is the scene, not a Layout.
        const float size = level == 0 ? 40.0f : static_cast<Layout*>(parent)->getContentSize().width - 2 * inset;
        Layout* layout = makeLayout(level == 0 ? 12.0f : inset, level == 0 ? 12.0f : inset, size, size,
                                    Layout::ClippingType::STENCIL);
        if (level == 8)
        {
            layout->setPosition(Vec2(-5, -5)); // reaches past the eighth: only the eighth cuts it
            layout->setContentSize(Size(60, 60));
        }
        parent->addChild(layout);
        parent = layout;
    }
    fillScreen(parent);
    frame();
    frame();
    // Two frames and nine stencil levels still produce a single message about stencil bits.
    EXPECT_EQ(log.count("stencil bits"), 1u);
    // The eighth level lies 7 pixels inside the first's 12..51 box.
    EXPECT_EQ(boxOf(kLayoutGreen), (std::vector<int>{19, 19, 44, 44}));
}

TEST_F(LayoutTest, NestedScissorLayoutsCutOnAllFourSides)
{
    struct Case
    {
        Rect inner; // in the outer layout's space; the outer covers screen 16..47
        std::vector<int> box;
    };
    // Traced against the outer's 16..47: the third inner spans x 40..59 and y 12..23 on screen,
    // which is cut to 40..47 by 16..23. The fourth inner starts at 56, past the outer.
    const Case cases[] = {
        {Rect(-8, -8, 48, 48), {16, 16, 47, 47}}, // past all four sides
        {Rect(8, 8, 8, 8), {24, 24, 31, 31}},     // inside
        {Rect(24, -4, 20, 12), {40, 16, 47, 23}}, // past right and bottom
        {Rect(40, 40, 10, 10), {-1, -1, -1, -1}}, // fully outside
        {Rect(8, 8, 0, 0), {-1, -1, -1, -1}},     // 0 x 0
    };
    for (const Case& c : cases)
    {
        Layout* outer = makeLayout(16, 16, 32, 32, Layout::ClippingType::SCISSOR);
        scene->addChild(outer);
        Layout* inner = makeLayout(c.inner.origin.x, c.inner.origin.y, c.inner.size.width, c.inner.size.height,
                                   Layout::ClippingType::SCISSOR);
        outer->addChild(inner);
        fillScreen(inner);
        frame();
        EXPECT_EQ(boxOf(kLayoutGreen), c.box) << "inner at " << c.inner.origin.x << ", " << c.inner.origin.y;
        // After the frame the scissor test is off again, whatever the nesting.
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        // Removing the outer takes the inner with it, so each case starts from an empty scene.
        outer->removeFromParent();
    }
}

TEST_F(LayoutTest, ScissorLayoutAnchoredAtItsCentreClipsToItsDrawnBox)
{
    Layout* layout = makeLayout(32, 32, 20, 10, Layout::ClippingType::SCISSOR);
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    scene->addChild(layout);
    fillScreen(layout);
    frame();
    // Anchored at its centre, the 20 x 10 layout at 32, 32 draws over x 22..41 and y 27..36.
    // getClippingRect reports that same box in screen space, not one starting at the position.
    EXPECT_EQ(boxOf(kLayoutGreen), (std::vector<int>{22, 27, 41, 36}));
    EXPECT_EQ(layout->getClippingRect(), Rect(22, 27, 20, 10));
}

TEST_F(LayoutTest, LayoutMovedOutOfItsDeadClippingParentIsUncut)
{
    Layout* inner = makeLayout(0, 0, 40, 40, Layout::ClippingType::SCISSOR);
    // The RefPtr keeps inner alive once it has been removed from its parent.
    engine::RefPtr<Layout> keep(inner);
    {
        Layout* outer = makeLayout(16, 16, 16, 16, Layout::ClippingType::SCISSOR);
        scene->addChild(outer);
        outer->addChild(inner);
        fillScreen(inner);
        frame();
        // The inner's 40 x 40 area is cut to the outer's 16..31.
        EXPECT_EQ(boxOf(kLayoutGreen), (std::vector<int>{16, 16, 31, 31}));
        inner->removeFromParent();
        outer->removeFromParent(); // destroyed
    }
    inner->setPosition(Vec2(4, 4));
    scene->addChild(inner);
    frame();
    // At 4, 4 the inner covers 4..43 in full, so no clip from the removed outer remains.
    EXPECT_EQ(boxOf(kLayoutGreen), (std::vector<int>{4, 4, 43, 43}));
}

TEST_F(LayoutTest, BackgroundsDrawBelowTheChildren)
{
    // An 8 x 8 solid blue PNG written into the fixture's directory, loaded below by its file name.
    test::writeRgbaPng(dir.file("blue.png"), 8, 8, [](int, int) { return kLayoutBlue; });
    Layout* layout = Layout::create();
    layout->setContentSize(Size(40, 40));
    layout->setPosition(Vec2(12, 12));
    scene->addChild(layout);
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    layout->setBackGroundColor(Color3B(255, 0, 0));
    ASSERT_NE(layout->getBackGroundColorRenderer(), nullptr);
    // The colour at -2 and the image at -1 both sit below children added with the default order.
    EXPECT_EQ(layout->getBackGroundColorRenderer()->getLocalZOrder(), -2);
    layout->setBackGroundImage("blue.png");
    ASSERT_NE(layout->getBackGroundImage(), nullptr);
    EXPECT_EQ(layout->getBackGroundImage()->getLocalZOrder(), -1);
    LayerColor* child = LayerColor::create(kLayoutGreen, 4, 4);
    child->setPosition(Vec2(18, 18));
    layout->addChild(child);
    // The layout covers 12..51, so the 8 x 8 image centred in it spans 28..35, and the child at
    // 18, 18 covers 30..33 on top of the image.
    frame();
    EXPECT_EQ(readPixel(14, 14), kLayoutRed);   // the colour around the 8 x 8 image
    EXPECT_EQ(readPixel(29, 29), kLayoutBlue);  // the image, centred
    EXPECT_EQ(readPixel(31, 31), kLayoutGreen); // the child on top

    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    // Switching to a gradient drops the solid colour renderer and puts the gradient renderer at
    // the same -2.
    EXPECT_EQ(layout->getBackGroundColorRenderer(), nullptr);
    ASSERT_NE(layout->getBackGroundGradientRenderer(), nullptr);
    EXPECT_EQ(layout->getBackGroundGradientRenderer()->getLocalZOrder(), -2);
    // Both gradient ends are blue, so the pixel that was red now reads blue.
    layout->setBackGroundColor(Color3B(0, 0, 255), Color3B(0, 0, 255));
    frame();
    EXPECT_EQ(readPixel(14, 14), kLayoutBlue);
}

TEST_F(LayoutTest, MissingBackgroundImageIsLoggedAndDrawsNothing)
{
    test::LogCapture log;
    Layout* layout = Layout::create();
    layout->setContentSize(Size(40, 40));
    scene->addChild(layout);
    layout->setBackGroundImage("no-such-background.png");
    // A missing file is reported as a warning naming it, and the frame then leaves every pixel of
    // the 64 x 64 target black.
    EXPECT_TRUE(log.contains("no-such-background.png", engine::LogLevel::Warning));
    frame();
    EXPECT_EQ(boxOf(kBlack), (std::vector<int>{0, 0, 63, 63}));
}

TEST_F(LayoutTest, TouchOutsideTheClippingLayoutIsNotClaimed)
{
    std::vector<std::string> behind;
    // Records the touch events that reach a listener behind the layout.
    addListenerBehind(&behind);
    Layout* layout = makeLayout(8, 8, 20, 20, Layout::ClippingType::STENCIL);
    scene->addChild(layout);
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(30, 30));
    // With anchor 0, 0 at the layout's origin, the widget covers 8..37 while the clipping layout
    // covers only 8..27.
    widget->setAnchorPoint(Vec2(0, 0));
    widget->setTouchEnabled(true);
    int began = 0;
    widget->addTouchEventListener([&](Ref*, Widget::TouchEventType type)
                                  { began += type == Widget::TouchEventType::BEGAN; });
    layout->addChild(widget);
    frame();
    tap(32, 32); // on the widget, outside the layout
    // 32, 32 is on the widget but outside the clip, so the widget sees no BEGAN and the listener
    // behind records two entries.
    EXPECT_EQ(began, 0);
    EXPECT_EQ(behind.size(), 2u);
    // 20, 20 is inside both, so the widget claims this tap.
    tap(20, 20);
    EXPECT_EQ(began, 1);
    EXPECT_TRUE(widget->isAffectByClipping());
}

TEST_F(LayoutTest, ParametersAreSuppliedAndKept)
{
    Layout* layout = Layout::create();
    layout->setLayoutType(Layout::Type::VERTICAL);
    Widget* child = Widget::create();
    layout->addChild(child);
    // Adding a child to a vertical layout supplies it with a LinearLayoutParameter.
    auto* linear = dynamic_cast<engine::ui::LinearLayoutParameter*>(child->getLayoutParameter());
    ASSERT_NE(linear, nullptr);
    linear->setGravity(engine::ui::LinearLayoutParameter::LinearGravity::RIGHT);
    // Switching to relative gives the child a RelativeLayoutParameter. Switching back to a list
    // type returns the very same linear object, still carrying the RIGHT gravity.
    layout->setLayoutType(Layout::Type::RELATIVE);
    EXPECT_NE(dynamic_cast<engine::ui::RelativeLayoutParameter*>(child->getLayoutParameter()), nullptr);
    layout->setLayoutType(Layout::Type::HORIZONTAL);
    EXPECT_EQ(child->getLayoutParameter(), linear); // the earlier one, gravity and all
}

TEST_F(LayoutTest, StencilNodeEntersWithTheLayout)
{
    Layout* layout = makeLayout(0, 0, 10, 10, Layout::ClippingType::STENCIL);
    // A stencil layout owns its stencil node from creation; the node runs only once the layout is
    // in the running scene, and switching to scissor drops it.
    ASSERT_NE(layout->getClippingStencil(), nullptr);
    EXPECT_FALSE(layout->getClippingStencil()->isRunning());
    scene->addChild(layout);
    EXPECT_TRUE(layout->getClippingStencil()->isRunning());
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_EQ(layout->getClippingStencil(), nullptr);
}

TEST_F(LayoutTest, FactoryCreatesLayouts)
{
    // The classes are registered before the factory is asked for "Layout" by name.
    engine::ui::registerFactoryClasses();
    Ref* object = engine::ObjectFactory::getInstance()->createObject("Layout");
    EXPECT_NE(dynamic_cast<Layout*>(object), nullptr);
}

TEST_F(LayoutTest, FocusMovesDownAndUpThroughAVerticalLayout)
{
    for (bool loop : {false, true})
    {
        Layout* layout = Layout::create();
        layout->setLayoutType(Layout::Type::VERTICAL);
        layout->setLoopFocus(loop);
        scene->addChild(layout);
        std::vector<Widget*> items;
        for (int i = 0; i < 3; ++i)
        {
            items.push_back(Widget::create());
            layout->addChild(items.back());
        }
        items[0]->setFocused(true);
        using D = Widget::FocusDirection;
        EXPECT_EQ(layout->findNextFocusedWidget(D::DOWN, items[0]), items[1]);
        // Finding the next widget also moves the focus to it.
        EXPECT_TRUE(items[1]->isFocused());
        EXPECT_FALSE(items[0]->isFocused());
        EXPECT_EQ(layout->findNextFocusedWidget(D::DOWN, items[1]), items[2]);
        EXPECT_EQ(layout->findNextFocusedWidget(D::DOWN, items[2]), loop ? items[0] : items[2]);
        // Down from the last item wraps to the first only with loop focus on, and otherwise stays
        // on the last. So with looping the UP step starts from items[0] and wraps to items[2];
        // without looping it starts from items[2] and moves to items[1].
        Widget* top = Widget::getFocusedWidget();
        EXPECT_EQ(layout->findNextFocusedWidget(D::UP, top), loop ? items[2] : items[1]);
        // getFocusedWidget is static, so the focus is cleared before the layout is removed and the
        // next pass starts with none.
        Widget::getFocusedWidget()->setFocused(false);
        layout->removeFromParent();
    }
}

// A widget of `size` points at `position` under `parent`.
Widget* placeWidget(Node* parent, float x, float y, float size = 20.0f)
{
    Widget* widget = Widget::create();
    widget->setContentSize(Size(size, size));
    widget->setPosition(Vec2(x, y));
    parent->addChild(widget);
    return widget;
}

// Entering a layout, the focus goes to the child nearest to the widget it
// leaves, not to the first child.
TEST_F(LayoutTest, FocusEnteringALayoutGoesToTheNearestChild)
{
    Layout* row = Layout::create();
    row->setLayoutType(Layout::Type::HORIZONTAL);
    scene->addChild(row);
    Widget* left = placeWidget(row, 0, 100);
    Layout* column = Layout::create();
    column->setPosition(Vec2(100, 0));
    row->addChild(column);
    std::vector<Widget*> items;
    for (float y : {0.0f, 90.0f, 200.0f})
        items.push_back(placeWidget(column, 0, y));

    left->setFocused(true);
    // Moving right from the left widget lands in the column on items[1], placed at y 90 and so the
    // closest to the left widget's y of 100, rather than on the first child.
    EXPECT_EQ(row->findNextFocusedWidget(Widget::FocusDirection::RIGHT, left), items[1]);
    EXPECT_TRUE(items[1]->isFocused());
    EXPECT_FALSE(left->isFocused());
    // Clears the focus so no widget is left focused for later tests.
    items[1]->setFocused(false);
}

TEST_F(LayoutTest, FocusSearchIsNearestAheadAndFarthestAfterAWrap)
{
    using D = Widget::FocusDirection;
    Layout* column = Layout::create();
    column->setPosition(Vec2(100, 100));
    scene->addChild(column);
    // Widgets are anchored at their centres: (100, 100), (100, 130), (150, 100).
    placeWidget(column, 0, 0);
    placeWidget(column, 0, 30);
    placeWidget(column, 50, 0);
    struct Case
    {
        D direction;
        Vec2 from;
        int expected;
    };
    // The cases show the rule: when the base lies before the layout in the direction, the nearest
    // child is chosen, and when it lies past it, the farthest. Right from 0, 140: child 1 is 100.5
    // away against 107.7 for child 0. Right from 300, 110: child 1 is 201.0 away, farther than
    // 200.2 and 150.3. Up from 110, 300: child 2 at 204.0 beats 200.2 and 170.3.
    const Case cases[] = {
        {D::RIGHT, {0, 140}, 1},   // ahead: the nearest
        {D::RIGHT, {300, 110}, 1}, // came round: the farthest
        {D::LEFT, {300, 110}, 2},  {D::LEFT, {0, 100}, 2},   {D::UP, {110, 0}, 0},
        {D::UP, {110, 300}, 2},    {D::DOWN, {110, 300}, 1}, {D::DOWN, {110, 0}, 1},
    };
    // A zero-size widget on the scene, moved to each start point, serves as the focus origin.
    Widget* base = placeWidget(scene, 0, 0, 0.0f);
    for (const Case& c : cases)
    {
        base->setPosition(c.from);
        // chooseChildSearch sets onPassFocusToChild for this direction and base; calling it then
        // returns the chosen child's index.
        column->chooseChildSearch(c.direction, base);
        ASSERT_TRUE(column->onPassFocusToChild);
        EXPECT_EQ(column->onPassFocusToChild(c.direction, base), c.expected)
            << "direction " << static_cast<int>(c.direction) << " from " << c.from.x << "," << c.from.y;
    }
    // Without a base the search keeps what it had and starts at the first child.
    column->chooseChildSearch(D::RIGHT, nullptr);
    EXPECT_EQ(column->onPassFocusToChild(D::RIGHT, nullptr), 0);
    // The layout itself as base, and a direction value outside the enum, both answer the first
    // child.
    EXPECT_EQ(column->nearestChildIndex(D::RIGHT, column), 0);
    EXPECT_EQ(column->nearestChildIndex(static_cast<D>(7), base), 0);
}

TEST_F(LayoutTest, FocusDistancesSkipWidgetsThatRefuseTheFocus)
{
    using D = Widget::FocusDirection;
    Layout* outer = Layout::create();
    scene->addChild(outer);
    // Child 0 refuses focus. Child 1 is the inner layout, with widgets at world 200.6, 0 and
    // 200.6, 100.7. Child 2 is a widget at 50, 0.
    Widget* refuses = placeWidget(outer, 0, 0);
    refuses->setFocusEnabled(false);
    Layout* inner = Layout::create();
    inner->setPosition(Vec2(200.6f, 0));
    outer->addChild(inner);
    placeWidget(inner, 0, 0); // widgets are anchored at their centres
    placeWidget(inner, 0, 100.7f);
    placeWidget(outer, 50, 0);
    Widget* base = placeWidget(scene, 0, 0, 0.0f);

    EXPECT_EQ(outer->nearestChildIndex(D::LEFT, nullptr), 1) << "first child that takes the focus";
    // From the base at 0, 0 the refusing child is skipped even though it is closest, so child 2 at
    // 50 is the nearest and the inner layout the farthest.
    EXPECT_EQ(outer->nearestChildIndex(D::LEFT, base), 2);
    EXPECT_EQ(outer->farthestChildIndex(D::LEFT, base), 1);
    // Distances are cut to whole points: 200.6 becomes 200, and the farther inner widget's 224.46
    // becomes 224.
    EXPECT_FLOAT_EQ(inner->nearestDistanceTo(base), 200.0f) << "whole points";
    EXPECT_FLOAT_EQ(inner->farthestDistanceTo(base), std::trunc(Vec2(200.6f, 100.7f).length()));

    Layout* empty = Layout::create();
    // With no children the nearest distance is FLT_MAX and the farthest -FLT_MAX, so an empty
    // layout never wins a minimum or a maximum.
    EXPECT_EQ(empty->nearestDistanceTo(base), FLT_MAX);
    EXPECT_EQ(empty->farthestDistanceTo(base), -FLT_MAX);
    EXPECT_EQ(empty->nearestChildIndex(D::UP, base), 0);
    // An empty layout inside answers the largest float and is never the nearest.
    inner->addChild(empty);
    EXPECT_FLOAT_EQ(inner->nearestDistanceTo(base), 200.0f);
}

TEST_F(LayoutTest, SummedChildSizeAddsMarginsAndSharesAListsCrossAxis)
{
    struct Case
    {
        Layout::Type type;
        Size expected;
    };
    // Two 20 x 10 widgets with margins (4, 2, 6, 8) each add 25 x 15; a
    // nested layout adds its own sum of 30 x 40.
    const Case cases[] = {
        {Layout::Type::ABSOLUTE, Size(80, 70)},
        {Layout::Type::HORIZONTAL, Size(80, 35)},
        {Layout::Type::VERTICAL, Size(40, 70)},
    };
    for (const Case& c : cases)
    {
        Layout* layout = Layout::create();
        layout->setLayoutType(c.type);
        for (int i = 0; i < 2; ++i)
        {
            Widget* widget = Widget::create();
            widget->setContentSize(Size(20, 10));
            layout->addChild(widget);
            // A list layout has given the widget its own parameter by now.
            engine::ui::LayoutParameter* parameter = widget->getLayoutParameter();
            // An absolute layout supplies no parameter, so a plain one is created and stored
            // before the margin is set.
            if (!parameter)
            {
                parameter = engine::ui::LayoutParameter::create();
                widget->storeLayoutParameter(parameter);
            }
            parameter->setMargin({4, 2, 6, 8});
        }
        Layout* nested = Layout::create();
        Widget* inside = Widget::create();
        inside->setContentSize(Size(30, 40));
        nested->addChild(inside);
        layout->addChild(nested);
        // This is a plain Node, not a widget; the ABSOLUTE totals 25 + 25 + 30 = 80 and 15 + 15 +
        // 40 = 70 show it adds nothing.
        layout->addChild(Node::create());
        EXPECT_EQ(layout->getSummedChildSize(), c.expected) << static_cast<int>(c.type);

        // The world centre of a layout is the centre of that sum.
        layout->setPosition(Vec2(10, 20));
        // For ABSOLUTE that is (10 + 40, 20 + 35) = (50, 55).
        EXPECT_EQ(Layout::getWorldCentre(layout), Vec2(10 + c.expected.width / 2, 20 + c.expected.height / 2));
    }
}

TEST_F(LayoutTest, WidgetChildFromLooksAheadThenFromTheStart)
{
    Layout* layout = Layout::create();
    layout->addChild(Node::create());
    Widget* first = Widget::create();
    layout->addChild(first);
    layout->addChild(Node::create());
    Widget* second = Widget::create();
    layout->addChild(second);
    layout->addChild(Node::create());
    // The children are node, first, node, second, node at indices 0 to 4. widgetChildFrom returns
    // the first widget at or after the index and wraps to the start when none follows. So 4 and
    // the out-of-range 9 both give first, and a layout with no children gives nullptr.
    EXPECT_EQ(layout->widgetChildFrom(0), first);
    EXPECT_EQ(layout->widgetChildFrom(2), second);
    EXPECT_EQ(layout->widgetChildFrom(4), first);
    EXPECT_EQ(layout->widgetChildFrom(9), first);
    EXPECT_EQ(Layout::create()->widgetChildFrom(0), nullptr);
}

} // namespace
