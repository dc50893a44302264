/*
 * Tests single listeners, mostly outside the dispatcher: which callbacks make a listener
 * available, the defaults of a fresh listener, how keyboard and acceleration listeners route an
 * event through getCallback, and what clone carries over. It also covers the Touch and focus event
 * types. Only the clone test registers with the fixture's dispatcher, so that its source holds a
 * claimed touch. The location test installs a fake view on the fixture's director, so converting
 * view coordinates to scene coordinates has a screen size to work with.
 */
#include "engine/scene/EventListener.h"

#include "engine/scene/EventAcceleration.h"
#include "engine/scene/EventCustom.h"
#include "engine/scene/EventFocus.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/EventListenerAcceleration.h"
#include "engine/scene/EventListenerCustom.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchAllAtOnce.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/EventTouch.h"
#include "engine/scene/Touch.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;

using EventListenerTest = test::SceneFixture;

TEST_F(EventListenerTest, AvailabilityFollowsTheCallbacks)
{
    auto* oneByOne = EventListenerTouchOneByOne::create();
    oneByOne->onTouchMoved = [](Touch*, Event*) {};
    // A one-by-one listener needs onTouchBegan; onTouchMoved alone does not make it available.
    EXPECT_FALSE(oneByOne->checkAvailable());
    oneByOne->onTouchBegan = [](Touch*, Event*) { return true; };
    EXPECT_TRUE(oneByOne->checkAvailable());

    auto* allAtOnce = EventListenerTouchAllAtOnce::create();
    EXPECT_FALSE(allAtOnce->checkAvailable());
    allAtOnce->onTouchesCancelled = [](const std::vector<Touch*>&, Event*) {};
    // For an all-at-once listener, one phase callback is enough, here cancelled alone.
    EXPECT_TRUE(allAtOnce->checkAvailable());

    EXPECT_FALSE(EventListenerCustom::create("x", nullptr)->checkAvailable());
    EXPECT_TRUE(EventListenerCustom::create("x", [](EventCustom*) {})->checkAvailable());
    // An acceleration listener reports available even with an empty callback.
    EXPECT_TRUE(EventListenerAcceleration::create(nullptr)->checkAvailable());
}

TEST_F(EventListenerTest, NewListenersAreUnregisteredPausedAndEnabled)
{
    auto* listener = EventListenerKeyboard::create();
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_TRUE(listener->isPaused());
    EXPECT_TRUE(listener->isEnabled());
    // Every keyboard listener gets this one fixed ID, while a custom listener takes its event name
    // as its ID.
    EXPECT_EQ(listener->getListenerID(), "__engine_keyboard");
    EXPECT_EQ(listener->getType(), EventListener::Type::KEYBOARD);
    EXPECT_EQ(EventListenerCustom::create("named", [](EventCustom*) {})->getListenerID(), "named");
}

TEST_F(EventListenerTest, KeyboardListenerCallsThePhaseThatIsSet)
{
    auto* listener = EventListenerKeyboard::create();
    std::vector<int> released;
    listener->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) { released.push_back(static_cast<int>(code)); };
    EXPECT_TRUE(listener->checkAvailable());
    EventKeyboard down(EventKeyboard::KeyCode::KEY_BACK, true);
    EventKeyboard up(EventKeyboard::KeyCode::KEY_BACK, false);
    listener->getCallback()(&down); // no onKeyPressed: nothing
    listener->getCallback()(&up);
    // Only the key-up event reached onKeyReleased, which recorded its key code as an int.
    EXPECT_EQ(released, std::vector<int>{6});
}

TEST_F(EventListenerTest, AccelerationListenerSeesTheEventsOwnSample)
{
    Acceleration sample;
    sample.x = 0.5;
    sample.timestamp = 3;
    EventAcceleration event(sample);
    sample.x = 9; // the event holds a copy
    double seen = 0;
    auto* listener = EventListenerAcceleration::create([&](Acceleration* acc, Event*) { seen = acc->x; });
    listener->getCallback()(&event);
    EXPECT_EQ(seen, 0.5);

    // Made with an empty callback, the listener does nothing.
    EventListenerAcceleration::create(nullptr)->getCallback()(&event);
}

TEST_F(EventListenerTest, CloneCopiesCallbacksClaimsAndSwallow)
{
    auto* source = EventListenerTouchOneByOne::create();
    int began = 0;
    source->onTouchBegan = [&](Touch*, Event*) { return ++began > 0; };
    source->setSwallowTouches(true);
    // Registering the listener lets the dispatch below give it a claimed touch to copy.
    dispatcher->addEventListenerWithFixedPriority(source, -1);

    auto* touch = new Touch();
    auto touchOwner = engine::RefPtr<Touch>::adopt(touch);
    touch->setTouchInfo(0, 1, 1);
    EventTouch event;
    event.setTouches({touch});
    // No event code is set, and the claim that follows shows that the default code reaches
    // onTouchBegan.
    dispatcher->dispatchEvent(&event);
    ASSERT_EQ(source->getClaimedTouches().size(), 1);

    EventListenerTouchOneByOne* copy = source->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSwallowTouches());
    // The claims are copied, but the registration and the associated node are not, and the copy
    // starts paused.
    EXPECT_EQ(copy->getClaimedTouches().size(), 1);
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
    EXPECT_EQ(copy->getAssociatedNode(), nullptr);
    copy->onTouchBegan(touch, &event);
    // The copied callback shares the captured counter, so the second began call brings it to 2.
    EXPECT_EQ(began, 2);

    auto* custom = EventListenerCustom::create("c", [](EventCustom*) {});
    EventListenerCustom* customCopy = custom->clone();
    EXPECT_EQ(customCopy->getListenerID(), "c");
    EXPECT_TRUE(customCopy->checkAvailable());
    // The listener is removed while the touch is still alive, and only then does the test release
    // the touch.
    dispatcher->removeEventListener(source);
    touchOwner = nullptr;
}

TEST_F(EventListenerTest, TouchPointsUpdate)
{
    Touch touch;
    touch.setTouchInfo(3, 10, 20);
    EXPECT_EQ(touch.getID(), 3);
    EXPECT_EQ(touch.getLocationInView(), Vec2(10, 20));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(10, 20));
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(10, 20));
    touch.setTouchInfo(3, 15, 30);
    // Each update moves the old location into the previous one, while the start location keeps the
    // first point.
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(10, 20));
    EXPECT_EQ(touch.getLocationInView(), Vec2(15, 30));
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(10, 20));
}

TEST_F(EventListenerTest, TouchLocationIsInSceneCoordinates)
{
    // A 320 by 568 view gives the projection a screen to map against.
    test::FakeView::install(director, 320, 568);

    Touch touch;
    touch.setTouchInfo(0, 0, 0);
    // The 3D projection maps the view's top left to the scene's top left
    // (within a point: the perspective round trip is single precision).
    EXPECT_NEAR(touch.getLocation().x, 0, 1.0f);
    // View y grows downward and scene y grows upward, so the view's y of 0 maps to a scene y near
    // 568.
    EXPECT_NEAR(touch.getLocation().y, 568, 1.0f);
    EXPECT_EQ(touch.getPreviousLocation(), touch.getLocation());
    touch.setTouchInfo(0, 160, 284);
    EXPECT_NEAR(touch.getLocation().x, 160, 0.05f);
    EXPECT_NEAR(touch.getLocation().y, 284, 0.05f);
    // The delta is the current location minus the previous one: 160 - ~0 in x.
    EXPECT_NEAR(touch.getDelta().x, 160, 1.0f);

    director->setProjection(Director::Projection::_2D);
    // With the 2D projection, the conversion is exact to within 1e-3.
    EXPECT_NEAR(director->convertToGL(Vec2(0, 0)).y, 568, 1e-3f);
    EXPECT_NEAR(director->convertToGL(Vec2(160, 284)).x, 160, 1e-3f);
}

TEST_F(EventListenerTest, FocusEventTakesLosingThenGaining)
{
    // These pointers are only stored and compared, never dereferenced.
    auto* a = reinterpret_cast<ui::Widget*>(0x10);
    auto* b = reinterpret_cast<ui::Widget*>(0x20);
    EventFocus event(a, b);
    EXPECT_EQ(event.getWidgetLoseFocus(), a);
    EXPECT_EQ(event.getWidgetGetFocus(), b);
    EXPECT_EQ(event.getType(), Event::Type::FOCUS);
}
