/*
 * Tests check ease curves, ease wrappers, cardinal splines, point arrays and tweens, mostly by
 * calling startWithTarget and update directly instead of through the manager. Ease tests confirm
 * that an ease changes the progress its inner action sees, that reverse pairs each ease with its
 * opposite, and that a null inner action is refused with a warning. Spline tests place a node on
 * its control points, keep movement made outside the spline, and clamp progress that is infinite,
 * NaN or out of range. Tween tests feed a delegate node values between two numbers and skip nodes
 * that are not delegates.
 */
#include "engine/scene/actions/ActionEase.h"
#include "engine/scene/actions/ActionTween.h"
#include "engine/scene/actions/ActionTweenDelegate.h"
#include "engine/scene/actions/CardinalSplineTo.h"
#include "engine/scene/actions/EaseBackIn.h"
#include "engine/scene/actions/EaseBackOut.h"
#include "engine/scene/actions/EaseCurves.h"
#include "engine/scene/actions/EaseIn.h"
#include "engine/scene/actions/EaseSineIn.h"
#include "engine/scene/actions/EaseSineOut.h"
#include "engine/scene/actions/PointArray.h"

#include "scene/actions/ActionFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using engine::ActionEase;
using engine::CardinalSplineTo;
using engine::Node;
using engine::PointArray;
using engine::Vec2;
using test::ProbeAction;

namespace
{

using EaseActionTest = test::ActionFixture;

TEST(EaseCurves, ValuesAtTheirPoints)
{
    struct Case
    {
        const char* name;
        std::function<float(float)> curve;
        float t;
        float value;
    };
    // Rate 2 squares the progress, so 0.5 gives 0.25.
    const auto easeIn2 = [](float t) { return engine::easeIn(t, 2.0f); };
    // The back curves leave the zero to one range at the midpoint, below 0 for the in curve and
    // above 1 for the out curve.
    const Case cases[] = {
        {"easeIn 2", easeIn2, 0.5f, 0.25f},
        {"easeIn 2", easeIn2, 1.0f, 1.0f},
        {"sineEaseIn", engine::sineEaseIn, 0.0f, 0.0f},
        {"sineEaseIn", engine::sineEaseIn, 0.5f, 0.29289323f},
        {"sineEaseIn", engine::sineEaseIn, 1.0f, 1.0f},
        {"sineEaseOut", engine::sineEaseOut, 0.5f, 0.70710677f},
        {"sineEaseOut", engine::sineEaseOut, 1.0f, 1.0f},
        {"backEaseIn", engine::backEaseIn, 0.0f, 0.0f},
        {"backEaseIn", engine::backEaseIn, 0.5f, -0.0876975f},
        {"backEaseIn", engine::backEaseIn, 1.0f, 1.0f},
        {"backEaseOut", engine::backEaseOut, 0.0f, 0.0f},
        {"backEaseOut", engine::backEaseOut, 0.5f, 1.0876975f},
        {"backEaseOut", engine::backEaseOut, 1.0f, 1.0f},
        {"quartEaseOut", engine::quartEaseOut, 0.5f, 0.9375f},
        {"quartEaseOut", engine::quartEaseOut, 1.0f, 1.0f},
        {"quintEaseOut", engine::quintEaseOut, 0.5f, 0.96875f},
        {"quintEaseOut", engine::quintEaseOut, 0.0f, 0.0f},
    };
    // Each curve is compared within 1e-5, and a failure names the curve and the point.
    for (const Case& c : cases)
        EXPECT_NEAR(c.curve(c.t), c.value, 1e-5f) << c.name << " at " << c.t;
}

TEST_F(EaseActionTest, EaseBendsTheProgressOfItsInnerAction)
{
    Node* node = makeNode();
    std::vector<float> updates;
    auto* inner = ProbeAction::create(2.0f, &updates);
    // The ease takes its duration from the inner action.
    auto* ease = engine::EaseIn::create(inner, 2.0f);
    EXPECT_FLOAT_EQ(ease->getDuration(), 2.0f);
    run(ease, node);
    // The first step gives 0; after 1 s of 2 the progress 0.5 is squared to 0.25, and after 2 s it
    // reaches 1.
    tick();
    tick(1.0f);
    tick(1.0f);
    EXPECT_EQ(updates, (std::vector<float>{0.0f, 0.25f, 1.0f}));
    EXPECT_EQ(inner->steps, 0) << "only the ease is stepped";
    // The inner action is stopped once, when the ease finishes.
    EXPECT_EQ(inner->stops, 1);
}

TEST_F(EaseActionTest, ReversePairs)
{
    auto* inner = ProbeAction::create(1.0f);
    auto* in = engine::EaseIn::create(inner, 2.0f);
    // Reversing EaseIn inverts the rate, 2 to 0.5, while clone keeps 2.
    EXPECT_FLOAT_EQ(in->reverse()->getRate(), 0.5f);
    EXPECT_FLOAT_EQ(in->clone()->getRate(), 2.0f);

    struct Case
    {
        ActionEase* ease;
        std::function<bool(ActionEase*)> reverseIsRight;
    };
    // Each sine and back ease must reverse into its opposite kind.
    const Case cases[] = {
        {engine::EaseSineIn::create(inner),
         [](ActionEase* r) { return dynamic_cast<engine::EaseSineOut*>(r) != nullptr; }},
        {engine::EaseSineOut::create(inner),
         [](ActionEase* r) { return dynamic_cast<engine::EaseSineIn*>(r) != nullptr; }},
        {engine::EaseBackIn::create(inner),
         [](ActionEase* r) { return dynamic_cast<engine::EaseBackOut*>(r) != nullptr; }},
        {engine::EaseBackOut::create(inner),
         [](ActionEase* r) { return dynamic_cast<engine::EaseBackIn*>(r) != nullptr; }},
    };
    for (const Case& c : cases)
    {
        ActionEase* reversed = c.ease->reverse();
        ASSERT_NE(reversed, nullptr);
        EXPECT_TRUE(c.reverseIsRight(reversed)) << c.ease->getDescription();
        // Two reverses give back the same concrete type as the original.
        ActionEase* twice = c.ease->reverse()->reverse();
        ActionEase* clone = c.ease->clone();
        EXPECT_EQ(typeid(*twice), typeid(*c.ease)) << "reversing twice gives the same kind";
        EXPECT_EQ(typeid(*clone), typeid(*c.ease));
        // The reverse wraps a new inner action rather than the one passed in.
        EXPECT_NE(reversed->getInnerAction(), inner);
    }
    test::LogCapture log;
    // A null inner action makes create return null and log a warning.
    EXPECT_EQ(engine::EaseSineIn::create(nullptr), nullptr);
    EXPECT_TRUE(log.contains("Actions: an ease action needs an action", engine::LogLevel::Warning));
}

TEST_F(EaseActionTest, BareEaseHasNoCloneOrReverse)
{
    // An ease that overrides nothing, so clone and reverse come from the base class, which returns
    // null for both.
    struct BareEase : ActionEase
    {
    };
    auto* bare = new BareEase();
    // The owner holds the new object, and setting it to null ends it before the test returns.
    auto bareOwner = engine::RefPtr<BareEase>::adopt(bare);
    ASSERT_TRUE(bare->initWithAction(ProbeAction::create(1.0f)));
    EXPECT_EQ(bare->clone(), nullptr);
    EXPECT_EQ(bare->reverse(), nullptr);
    bareOwner = nullptr;
}

// --- Splines ----------------------------------------------------------------

PointArray* points(std::initializer_list<Vec2> list)
{
    PointArray* array = PointArray::create(0);
    for (const Vec2& point : list)
        array->addControlPoint(point);
    return array;
}

TEST_F(EaseActionTest, SplinePassesThroughItsPoints)
{
    Node* node = makeNode();
    const Vec2 a(0.0f, 0.0f);
    const Vec2 b(100.0f, 50.0f);
    const Vec2 c(200.0f, 0.0f);
    // Tension 0 over three points: progress 0, 0.5 and 1 land exactly on a, b and c.
    auto* spline = CardinalSplineTo::create(1.0f, points({a, b, c}), 0.0f);
    spline->startWithTarget(node);
    spline->update(0.0f);
    EXPECT_EQ(node->getPosition(), a);
    spline->update(0.5f);
    EXPECT_EQ(node->getPosition(), b);
    // A straight line from a to b would give y 25 at a quarter; the curve passes above it.
    spline->update(0.25f);
    EXPECT_GT(node->getPositionY(), 25.0f) << "a curve, not a straight segment";
    spline->update(1.0f);
    EXPECT_EQ(node->getPosition(), c);

    // The reverse walks the points backwards, so it ends on a.
    auto* back = spline->reverse();
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_EQ(node->getPosition(), a);
}

TEST_F(EaseActionTest, SplineStacksWithOtherMovement)
{
    Node* node = makeNode();
    auto* spline = CardinalSplineTo::create(1.0f, points({{0, 0}, {10, 0}, {20, 0}}), 0.0f);
    spline->startWithTarget(node);
    spline->update(0.5f);
    // The node is moved by hand between updates; the spline keeps that offset, so it ends at (20,
    // 5) rather than (20, 0).
    node->setPosition(node->getPositionX(), 5.0f);
    spline->update(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(20.0f, 5.0f));
}

TEST_F(EaseActionTest, SplineOverFewerThanTwoPoints)
{
    Node* node = makeNode();
    node->setPosition(7.0f, 8.0f);
    // An empty list and a null list both leave the node where it was, and both still clone.
    for (PointArray* list : {points({}), static_cast<PointArray*>(nullptr)})
    {
        auto* none = CardinalSplineTo::create(1.0f, list, 0.0f);
        none->startWithTarget(node);
        none->update(0.5f);
        none->update(1.0f);
        EXPECT_EQ(node->getPosition(), Vec2(7.0f, 8.0f));
        EXPECT_NE(none->clone(), nullptr);
    }
    // A single point moves the node onto that point.
    auto* one = CardinalSplineTo::create(1.0f, points({{30, 40}}), 0.0f);
    one->startWithTarget(node);
    one->update(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(30.0f, 40.0f));
}

TEST_F(EaseActionTest, SplineTakesProgressOutsideZeroToOneAsItsNearestEnd)
{
    Node* node = makeNode();
    const Vec2 first(0.0f, 0.0f);
    const Vec2 last(200.0f, 0.0f);
    auto* spline = CardinalSplineTo::create(1.0f, points({first, {100.0f, 50.0f}, last}), 0.0f);
    spline->startWithTarget(node);
    struct Case
    {
        float t;
        Vec2 at;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Infinite, huge and out-of-range values go to the nearer end; NaN goes to the first point.
    const Case cases[] = {
        {inf, last},     {-inf, first}, {std::nanf(""), first}, {1e30f, last},
        {-1e30f, first}, {1.5f, last},  {-0.5f, first},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        // Each case starts again from the first point before the spline is restarted.
        node->setPosition(first);
        spline->startWithTarget(node);
        spline->update(c.t);
        EXPECT_EQ(node->getPosition(), c.at);
    }

    // An ease with rate -1 hands over infinity at the start, a NaN rate NaN.
    for (const float rate : {-1.0f, std::nanf("")})
    {
        SCOPED_TRACE(rate);
        node->setPosition(first);
        auto* eased = engine::EaseIn::create(CardinalSplineTo::create(1.0f, points({first, last}), 0.0f), rate);
        eased->startWithTarget(node);
        // A zero dt first step feeds the spline the eased progress at time 0, the case described
        // above.
        eased->step(0.0f);
        eased->step(0.25f);
        // Only finiteness is checked, not a particular position.
        EXPECT_TRUE(std::isfinite(node->getPositionX()) && std::isfinite(node->getPositionY()));
    }
}

TEST(PointArray, IndicesAreClampedAndCopiesAreIndependent)
{
    PointArray* list = points({{1, 1}, {2, 2}, {3, 3}});
    // Indices below zero give the first point, indices past the end the last.
    EXPECT_EQ(list->getControlPointAtIndex(-5), Vec2(1, 1));
    EXPECT_EQ(list->getControlPointAtIndex(99), Vec2(3, 3));
    PointArray* reversed = list->reverse();
    EXPECT_EQ(reversed->getControlPointAtIndex(0), Vec2(3, 3));
    // The clone is a separate list: adding to it leaves the original at three points.
    PointArray* copy = list->clone();
    copy->addControlPoint({4, 4});
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(copy->count(), 4);
    // An empty array returns a default Vec2.
    EXPECT_EQ(PointArray::create(0)->getControlPointAtIndex(0), Vec2());
    // A plain TEST has no fixture to drain the pool, so it clears the autoreleased arrays itself.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}

// --- Tween ------------------------------------------------------------------

class TweenNode : public Node, public engine::ActionTweenDelegate
{
public:
    // A node that is also a tween delegate, recording every value and key it receives.
    static TweenNode* create()
    {
        auto* node = new TweenNode();
        node->autorelease();
        return node;
    }
    void updateTweenAction(float value, const std::string& key) override
    {
        values.push_back(value);
        lastKey = key;
    }
    std::vector<float> values;
    std::string lastKey;
};

TEST_F(EaseActionTest, TweenFeedsItsDelegateFromOneValueToAnother)
{
    engine::RefPtr<TweenNode> node(TweenNode::create());
    auto* tween = engine::ActionTween::create(1.0f, "zoom", 10.0f, 20.0f);
    tween->startWithTarget(node.get());
    // From 10 to 20, progress 0, 0.5 and 1 gives 10, 15 and 20.
    for (float t : {0.0f, 0.5f, 1.0f})
        tween->update(t);
    EXPECT_EQ(node->values, (std::vector<float>{10.0f, 15.0f, 20.0f}));
    EXPECT_EQ(node->lastKey, "zoom");

    node->values.clear();
    // The reverse runs from 20 back to 10.
    auto* back = tween->reverse();
    back->startWithTarget(node.get());
    back->update(0.0f);
    back->update(1.0f);
    EXPECT_EQ(node->values, (std::vector<float>{20.0f, 10.0f}));
}

TEST_F(EaseActionTest, TweenOnANodeThatTakesNoValuesIsSkipped)
{
    test::LogCapture log;
    Node* node = makeNode();
    auto* tween = engine::ActionTween::create(1.0f, "zoom", 10.0f, 20.0f);
    run(tween, node);
    // Three half-second passes run past the one-second duration, yet the warning is expected only
    // once.
    ticks(3, 0.5f);
    EXPECT_TRUE(log.contains("Actions: tween 'zoom'", engine::LogLevel::Warning));
    EXPECT_EQ(log.count("tween"), 1u);
}

} // namespace
