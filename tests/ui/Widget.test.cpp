/*
 * Tests Widget touch handling, press looks, flipping, cloning, percent sizing, focus and removal
 * from callbacks, with fingers fed through the fixture's GL view to the real dispatcher.
 * LookWidget records each press-state hook by name, so a test can compare the exact look sequence.
 * addWidget places a 20 x 20 touchable widget centred at (32, 32), spanning 22..42 on both axes.
 * Its listeners append touch types and clicks to the shared reports vector. addListenerBehind's
 * layer shows whether a touch got past the widget.
 */
#include "engine/ui/Widget.h"

#include "engine/core/RefPtr.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerCustom.h"
#include "engine/ui/LayoutParameter.h"

#include "UiFixture.h"

#include <string>
#include <vector>

using engine::Node;
using engine::Ref;
using engine::Size;
using engine::Vec2;
using engine::ui::Widget;

namespace
{

using Type = Widget::TouchEventType;

/// A widget that records its look changes.
class LookWidget : public Widget
{
public:
    static LookWidget* create()
    {
        auto* widget = new LookWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    std::vector<std::string> looks;

protected:
    void onPressStateChangedToNormal() override { looks.push_back("normal"); }
    void onPressStateChangedToPressed() override { looks.push_back("pressed"); }
    void onPressStateChangedToDisabled() override { looks.push_back("disabled"); }
    // Clones are built through this, so a copy stays a LookWidget, as the clone test checks.
    Widget* createCloneInstance() override { return LookWidget::create(); }
};

class WidgetTest : public test::UiFixture
{
protected:
    // A 20 x 20 touchable widget centred on the screen, recording its reports.
    LookWidget* addWidget(Node* parent = nullptr)
    {
        LookWidget* widget = LookWidget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(20, 20));
        widget->setPosition(Vec2(32, 32));
        widget->setTouchEnabled(true);
        // In these tests 0 is began, 1 moved, 2 ended and 3 canceled.
        widget->addTouchEventListener([this](Ref*, Type type) { reports.push_back(static_cast<int>(type)); });
        widget->addClickEventListener([this](Ref*) { reports.push_back(100); });
        (parent ? parent : scene)->addChild(widget);
        // Cleared after setup so each test sees only the looks its own steps cause.
        widget->looks.clear();
        return widget;
    }
    std::vector<int> reports; // 0..3 the touch types, 100 a click
};

TEST_F(WidgetTest, TapReportsBeganMovedEndedAndClick)
{
    LookWidget* widget = addWidget();
    down(32, 32);
    EXPECT_TRUE(widget->isHighlighted());
    move(33, 32);
    move(34, 33);
    up(34, 33);
    // Both moves stay inside 22..42, so each reports moved; lifting inside gives ended and then
    // the click.
    EXPECT_EQ(reports, (std::vector<int>{0, 1, 1, 2, 100}));
    EXPECT_EQ(widget->looks, (std::vector<std::string>{"pressed", "normal"}));
    EXPECT_FALSE(widget->isHighlighted());
    EXPECT_NEAR(widget->getTouchBeganPosition().x, 32.0f, 0.01f);
    EXPECT_NEAR(widget->getTouchEndPosition().x, 34.0f, 0.01f);
    EXPECT_NEAR(widget->getTouchEndPosition().y, 33.0f, 0.01f);
}

TEST_F(WidgetTest, PressedLookFollowsTheFingerAndLiftingOutsideCancels)
{
    LookWidget* widget = addWidget();
    down(32, 32);
    move(2, 2);
    EXPECT_FALSE(widget->isHighlighted());
    move(30, 30);
    EXPECT_TRUE(widget->isHighlighted());
    move(60, 60);
    up(60, 60);
    // Every move is reported as moved, even outside the widget; lifting at (60, 60), outside,
    // gives canceled and no click.
    EXPECT_EQ(reports, (std::vector<int>{0, 1, 1, 1, 3}));
    // The look follows the highlight: pressed on down, normal at (2, 2), pressed again at (30,
    // 30), normal at (60, 60); the lift adds none.
    EXPECT_EQ(widget->looks, (std::vector<std::string>{"pressed", "normal", "pressed", "normal"}));
}

TEST_F(WidgetTest, DisabledOrUnderADisabledGrandparentIsNotClaimed)
{
    std::vector<std::string> behind;
    addListenerBehind(&behind);

    LookWidget* alone = addWidget();
    alone->setEnabled(false);
    EXPECT_EQ(alone->looks, (std::vector<std::string>{"disabled"}));
    tap(32, 32);
    EXPECT_TRUE(reports.empty());
    // Began and ended reached the layer behind, so the disabled widget did not claim the touch.
    EXPECT_EQ(behind.size(), 2u);
    alone->setEnabled(true);
    EXPECT_EQ(alone->looks.back(), "normal");
    alone->removeFromParent();

    Widget* grandparent = Widget::create();
    scene->addChild(grandparent);
    Node* parent = Node::create();
    grandparent->addChild(parent);
    LookWidget* widget = addWidget(parent);
    // The direct parent is a plain Node, yet a disabled widget two levels up still blocks the
    // claim.
    grandparent->setEnabled(false);
    tap(32, 32);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(behind.size(), 4u);
    grandparent->setEnabled(true);
    tap(32, 32);
    // A tap has no move, so only began, ended and the click appear.
    EXPECT_EQ(reports, (std::vector<int>{0, 2, 100}));
    (void)widget;
}

TEST_F(WidgetTest, ClaimedTouchesAreSwallowed)
{
    std::vector<std::string> behind;
    addListenerBehind(&behind);
    LookWidget* widget = addWidget();
    tap(32, 32);
    // Swallowing is on by default, so the layer behind hears nothing.
    EXPECT_TRUE(behind.empty());
    widget->setSwallowTouches(false);
    tap(32, 32);
    EXPECT_EQ(behind.size(), 2u);
}

TEST_F(WidgetTest, TouchTurnedOffWhilePressedCancelsAtOnce)
{
    LookWidget* widget = addWidget();
    down(32, 32);
    widget->setTouchEnabled(false);
    // Canceled is reported as soon as touch is turned off, before any release, and the highlight
    // drops.
    EXPECT_EQ(reports, (std::vector<int>{0, 3}));
    EXPECT_FALSE(widget->isHighlighted());
    up(32, 32);
    // The release of the cancelled touch reports nothing more.
    EXPECT_EQ(reports, (std::vector<int>{0, 3}));
    widget->setTouchEnabled(true);
    tap(32, 32);
    EXPECT_EQ(reports, (std::vector<int>{0, 3, 0, 2, 100}));
}

TEST_F(WidgetTest, DisabledWhilePressedCancelsAtRelease)
{
    LookWidget* widget = addWidget();
    down(32, 32);
    widget->setEnabled(false);
    up(32, 32);
    // Disabling while pressed ends the touch as canceled at release, with no ended and no click.
    EXPECT_EQ(reports, (std::vector<int>{0, 3}));
}

TEST_F(WidgetTest, FlippingKeepsTheUnsignedScale)
{
    Widget* widget = Widget::create();
    widget->setScale(2.0f);
    widget->setFlippedX(true);
    // Node::getScaleX shows the stored, signed scale; Widget::getScaleX hides the flip.
    EXPECT_EQ(widget->Node::getScaleX(), -2.0f);
    EXPECT_EQ(widget->getScaleX(), 2.0f);
    EXPECT_EQ(widget->getScaleY(), 2.0f);
    widget->setScaleX(3.0f);
    // Setting the scale while flipped keeps the flip: 3 is stored as -3.
    EXPECT_EQ(widget->Node::getScaleX(), -3.0f);
    widget->setFlippedX(false);
    EXPECT_EQ(widget->Node::getScaleX(), 3.0f);
}

TEST_F(WidgetTest, ClonesKeepCallbacksAndParametersButNotSwallowing)
{
    LookWidget* model = addWidget();
    model->setSwallowTouches(false);
    model->setTag(7);
    auto* parameter = engine::ui::LayoutParameter::create();
    parameter->setMargin({1, 2, 3, 4});
    model->storeLayoutParameter(parameter);
    model->addChild(Widget::create());
    model->addChild(Node::create());

    Widget* copy = model->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(dynamic_cast<LookWidget*>(copy), nullptr);
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getContentSize(), Size(20, 20));
    EXPECT_TRUE(copy->isTouchEnabled());
    // Swallowing is back on in the copy even though the model turned it off.
    EXPECT_TRUE(copy->isSwallowingTouches());
    ASSERT_NE(copy->getLayoutParameter(), nullptr);
    // The copy gets its own parameter object with the same margin.
    EXPECT_NE(copy->getLayoutParameter(), parameter);
    EXPECT_EQ(copy->getLayoutParameter()->getMargin(), (engine::ui::Margin{1, 2, 3, 4}));
    EXPECT_EQ(copy->getChildrenCount(), 1); // only the widget child

    model->removeFromParent();
    scene->addChild(copy);
    tap(32, 32);
    // The copied listeners still write into this test's reports.
    EXPECT_EQ(reports, (std::vector<int>{0, 2, 100}));
}

TEST_F(WidgetTest, SizePercentFollowsTheParent)
{
    Widget* parent = Widget::create();
    parent->ignoreContentAdaptWithSize(false);
    parent->setContentSize(Size(0, 40));
    scene->addChild(parent);
    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    parent->addChild(child);
    child->setContentSize(Size(10, 10));
    // 10 / 40 gives 0.25 for y; with a parent width of 0 the x share is 0 rather than a division
    // by zero.
    EXPECT_EQ(child->getSizePercent(), Vec2(0.0f, 0.25f)); // zero parent width: 0
    child->setSizeType(Widget::SizeType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 0.5f));
    // Half of the parent's 0 x 40 gives 0 x 20.
    EXPECT_EQ(child->getContentSize(), Size(0, 20));
    parent->setContentSize(Size(100, 80));
    // Resizing the parent recomputes the child: half of 100 x 80 is 50 x 40.
    EXPECT_EQ(child->getContentSize(), Size(50, 40));
    // With the child at x 0, the left edge is 0 minus half of 50; the top edge is 0 plus half of
    // 40.
    EXPECT_EQ(child->getLeftEdge(), -25.0f);
    EXPECT_EQ(child->getTopEdge(), 20.0f);
}

TEST_F(WidgetTest, NextFocusCallbackRunsOnce)
{
    Widget* widget = Widget::create();
    Widget* next = Widget::create();
    int calls = 0;
    widget->onNextFocusedWidget = [&](Widget::FocusDirection)
    {
        ++calls;
        return next;
    };
    widget->setFocused(true);
    EXPECT_EQ(widget->findNextFocusedWidget(Widget::FocusDirection::RIGHT, widget), next);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(widget->isFocused());
    EXPECT_TRUE(next->isFocused());
    EXPECT_EQ(Widget::getFocusedWidget(), next);
    // The focused widget is global state, so focus is cleared before the next test.
    next->setFocused(false);
}

TEST_F(WidgetTest, CallbacksMayRemoveTheirWidgetInEachPhase)
{
    for (int phase : {0, 1, 2, 3, 100})
    {
        LookWidget* widget = addWidget();
        bool removed = false;
        // The flag makes sure the removal happens only once, at the chosen phase.
        auto removeAt = [&removed, phase, widget](int at)
        {
            if (at == phase && !removed)
            {
                removed = true;
                widget->removeFromParent(); // the scene held the last reference
            }
        };
        widget->addTouchEventListener([removeAt](Ref*, Type type) { removeAt(static_cast<int>(type)); });
        widget->addClickEventListener([removeAt](Ref*) { removeAt(100); });
        // To reach canceled, the finger must be lifted at x 2, outside 22..42; lifting at 33 stays
        // inside and gives moved, ended and the click.
        const float liftX = phase == 3 ? 2.0f : 33.0f;
        down(32, 32);
        move(liftX, 32);
        up(liftX, 32);
        // A frame runs the main loop after the touches, so whatever the removal leaves to the loop
        // happens within this phase.
        frame();
        EXPECT_TRUE(removed) << "phase " << phase;
        // If no removal happened, the widget is removed here so it does not catch the next phase's
        // touches at (32, 32).
        if (!removed)
            widget->removeFromParent();
    }
}

} // namespace
