/*
 * Runs the UI layout pass through Layout::forceDoLayout and pins the child positions it produces
 * for vertical, horizontal, absolute and relative layouts. Each test builds a Layout of a given
 * size and adds widgets made by the local helpers. It then edits the layout parameter each widget
 * holds after being added, forces a layout and compares positions. Margins are given as left, top,
 * right and bottom, and each expected number follows from content size, anchor and margin.
 */
#include "engine/ui/LayoutManager.h"

#include "engine/ui/Layout.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/RelativeLayoutParameter.h"

#include "support/GlTest.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Size;
using engine::Vec2;
using engine::ui::Layout;
using engine::ui::LinearLayoutParameter;
using engine::ui::Margin;
using engine::ui::RelativeLayoutParameter;
using engine::ui::Widget;
using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

namespace
{

// Content adaptation is switched off before the size is set, and every expected position below
// assumes the widget measures w x h with the given anchor.
Widget* sized(float w, float h, const Vec2& anchor = Vec2(0, 0))
{
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(w, h));
    widget->setAnchorPoint(anchor);
    return widget;
}

Layout* layoutOf(Layout::Type type, float w, float h)
{
    Layout* layout = Layout::create();
    layout->setContentSize(Size(w, h));
    layout->setLayoutType(type);
    return layout;
}

// Yields null when the widget's parameter is of another class. The tests use the result unchecked,
// so they rely on the layout type having given each child a parameter of the matching class.
template <typename T> T* parameterOf(Widget* widget)
{
    return dynamic_cast<T*>(widget->getLayoutParameter());
}

using LayoutManagerTest = test::GlTest;

TEST_F(LayoutManagerTest, VerticalListStacksFromTheTop)
{
    // Trace for 20 x 40 children with anchor (0.5, 0.5) in 100 x 200. The first has its centre at
    // x 10 and its top at 200, so y 180. Each next child starts 40 lower, giving 140 and 100.
    // Right gravity puts the centre at 100 - 10 = 90, and centre-horizontal puts it at 50.
    Layout* layout = layoutOf(Layout::Type::VERTICAL, 100, 200);
    std::vector<Widget*> children;
    for (int i = 0; i < 3; ++i)
    {
        children.push_back(sized(20, 40, Vec2(0.5f, 0.5f)));
        layout->addChild(children.back());
    }
    parameterOf<LinearLayoutParameter>(children[1])->setGravity(Gravity::RIGHT);
    parameterOf<LinearLayoutParameter>(children[2])->setGravity(Gravity::CENTER_HORIZONTAL);
    layout->forceDoLayout();
    EXPECT_EQ(children[0]->getPosition(), Vec2(10, 180));
    EXPECT_EQ(children[1]->getPosition(), Vec2(90, 140));
    EXPECT_EQ(children[2]->getPosition(), Vec2(50, 100));

    // Margins of neighbours add up: 4 below the first, 6 above the second.
    parameterOf<LinearLayoutParameter>(children[0])->setMargin({3, 0, 0, 4});
    parameterOf<LinearLayoutParameter>(children[1])->setMargin({0, 6, 0, 0});
    layout->forceDoLayout();
    // Left margin 3 moves the first to x 13. The second's top drops from 160 to 160 - 4 - 6 = 150,
    // so its centre is at 130.
    EXPECT_EQ(children[0]->getPosition(), Vec2(13, 180));
    EXPECT_EQ(children[1]->getPosition(), Vec2(90, 130));
}

TEST_F(LayoutManagerTest, HorizontalListLinesUpFromTheLeft)
{
    // Children are 30 x 20 with anchor (0, 0) in 200 x 100, so the first sits at the top, y 100 -
    // 20 = 80. Each next x adds the previous width, that child's right margin and the next child's
    // left margin.
    Layout* layout = layoutOf(Layout::Type::HORIZONTAL, 200, 100);
    const Gravity gravities[] = {Gravity::NONE, Gravity::BOTTOM, Gravity::CENTER_VERTICAL};
    std::vector<Widget*> children;
    for (Gravity gravity : gravities)
    {
        children.push_back(sized(30, 20));
        layout->addChild(children.back());
        parameterOf<LinearLayoutParameter>(children.back())->setGravity(gravity);
    }
    parameterOf<LinearLayoutParameter>(children[1])->setMargin({5, 7, 2, 9}); // the bottom margin lifts nothing
    layout->forceDoLayout();
    // Second: x 30 + 5 = 35, and bottom gravity gives y 0 less the top margin 7. Third: x 35 + 30
    // + 2 = 67, centred vertically at 50 - 10 = 40.
    EXPECT_EQ(children[0]->getPosition(), Vec2(0, 80));
    EXPECT_EQ(children[1]->getPosition(), Vec2(35, -7));
    EXPECT_EQ(children[2]->getPosition(), Vec2(67, 40));
}

TEST_F(LayoutManagerTest, NonWidgetsAndAbsoluteLayoutsAreLeftAlone)
{
    Layout* layout = layoutOf(Layout::Type::VERTICAL, 100, 100);
    engine::Node* plain = engine::Node::create();
    plain->setPosition(Vec2(3, 4));
    layout->addChild(plain);
    Widget* widget = sized(10, 10);
    layout->addChild(widget);
    layout->forceDoLayout();
    // The plain Node has no layout parameter and keeps its own position. The widget after it still
    // goes to the top, y 100 - 10 = 90.
    EXPECT_EQ(plain->getPosition(), Vec2(3, 4));
    EXPECT_EQ(widget->getPosition(), Vec2(0, 90));

    Layout* absolute = layoutOf(Layout::Type::ABSOLUTE, 100, 100);
    Widget* free = sized(10, 10);
    free->setPosition(Vec2(7, 8));
    absolute->addChild(free);
    absolute->forceDoLayout();
    // An absolute layout keeps the position set before the child was added.
    EXPECT_EQ(free->getPosition(), Vec2(7, 8));
}

TEST_F(LayoutManagerTest, EveryRelativeAlignmentWithMargins)
{
    // Layout 200 x 100; reference R 40 x 20 centred: x 80..120, y 40..60. The
    // placed widget is 10 x 6, anchor (0, 0), margins left 1, top 2, right 3, bottom 4.
    const Vec2 expected[22] = {
        {1, 94},   {1, 92},   {95, 92},  {187, 92}, {1, 47},   {95, 47},  {187, 47}, {1, 4},
        {95, 4},   {187, 4},  {81, 64},  {95, 64},  {107, 64}, {67, 52},  {67, 47},  {67, 44},
        {121, 52}, {121, 47}, {121, 44}, {81, 32},  {95, 32},  {107, 32},
    };
    // The index is cast straight to the alignment enum, so expected must follow the enum's order.
    // Worked entries: {187, 92} is 200 - 10 - 3 and 100 - 6 - 2. {107, 64} is R's right edge 120 -
    // 10 - 3 and R's top 60 plus bottom margin 4. {67, 44} is 80 - 10 - 3 and R's bottom 40 + 4.
    for (int align = 0; align < 22; ++align)
    {
        // A fresh layout on each pass, so nothing from the previous alignment carries over.
        Layout* layout = layoutOf(Layout::Type::RELATIVE, 200, 100);
        Widget* placed = sized(10, 6);
        layout->addChild(placed); // listed before its reference
        Widget* reference = sized(40, 20);
        layout->addChild(reference);
        auto* referenceParameter = parameterOf<RelativeLayoutParameter>(reference);
        referenceParameter->setAlign(Align::CENTER_IN_PARENT);
        referenceParameter->setRelativeName("R");
        auto* parameter = parameterOf<RelativeLayoutParameter>(placed);
        parameter->setAlign(static_cast<Align>(align));
        parameter->setRelativeToWidgetName("R");
        parameter->setMargin({1, 2, 3, 4});
        layout->forceDoLayout();
        // R is centred whatever the placed widget's alignment: (200 - 40) / 2 = 80 and (100 - 20)
        // / 2 = 40.
        EXPECT_EQ(reference->getPosition(), Vec2(80, 40));
        EXPECT_EQ(placed->getPosition(), expected[align]) << "alignment " << align;
    }
}

TEST_F(LayoutManagerTest, RelativeReferencesOutOfOrderUnknownAndMutual)
{
    // Children are added as b, a, unknown, c, d. So b names A before A is laid out, and c and d
    // name each other.
    Layout* layout = layoutOf(Layout::Type::RELATIVE, 200, 100);
    Widget* b = sized(10, 10);
    Widget* a = sized(20, 20);
    Widget* unknown = sized(5, 5);
    Widget* c = sized(5, 5);
    Widget* d = sized(5, 5);
    for (Widget* w : {b, a, unknown, c, d})
        layout->addChild(w);
    c->setPosition(Vec2(11, 12));
    d->setPosition(Vec2(13, 14));

    auto* pa = parameterOf<RelativeLayoutParameter>(a);
    pa->setAlign(Align::PARENT_LEFT_BOTTOM);
    pa->setRelativeName("A");
    auto* pb = parameterOf<RelativeLayoutParameter>(b);
    pb->setAlign(Align::LOCATION_RIGHT_OF_CENTER);
    pb->setRelativeToWidgetName("A");
    auto* pu = parameterOf<RelativeLayoutParameter>(unknown);
    pu->setAlign(Align::LOCATION_RIGHT_OF_CENTER);
    pu->setRelativeToWidgetName("nobody");
    pu->setMargin({2, 0, 0, 0});
    auto* pc = parameterOf<RelativeLayoutParameter>(c);
    pc->setAlign(Align::LOCATION_BELOW_CENTER);
    pc->setRelativeName("C");
    pc->setRelativeToWidgetName("D");
    auto* pd = parameterOf<RelativeLayoutParameter>(d);
    pd->setAlign(Align::LOCATION_ABOVE_CENTER);
    pd->setRelativeName("D");
    pd->setRelativeToWidgetName("C");

    layout->forceDoLayout();
    // A sits at the parent's bottom-left. B goes right of A at x 20, centred on A's 20-point
    // height: 10 - 5 = 5.
    EXPECT_EQ(a->getPosition(), Vec2(0, 0));
    EXPECT_EQ(b->getPosition(), Vec2(20, 5)); // right of A, centred on it
    EXPECT_TRUE(pb->isPut());
    // A name no child carries leaves the widget at x = left margin 2, y 0.
    EXPECT_EQ(unknown->getPosition(), Vec2(2, 0));
    // Neither widget of the mutual pair is placed. Both keep the positions set by hand, and c's
    // parameter is not marked as put.
    EXPECT_EQ(c->getPosition(), Vec2(11, 12));
    EXPECT_EQ(d->getPosition(), Vec2(13, 14));
    EXPECT_FALSE(pc->isPut());
}

} // namespace
