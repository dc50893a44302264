/*
 * Exercises the event dispatcher through a scene fixture. Listeners are registered with fixed or
 * scene-graph priority, events are dispatched synchronously, and each helper-built callback
 * appends a tag to the shared heard vector. take() drains that vector, so each assertion compares
 * the exact delivery order since the last check. Keyboard events cover ordering, stopped
 * propagation and registration changes made mid-dispatch; touch events cover claiming, swallowing
 * and all-at-once delivery. The fixture owns every Touch through m_touches, so a finger's address
 * stays valid across its began, moved and ended dispatches until releaseTouch or TearDown drops
 * it.
 */
#include "engine/scene/EventDispatcher.h"

#include "engine/scene/EventCustom.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/EventListenerCustom.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchAllAtOnce.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/EventTouch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Touch.h"

#include "SceneFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace
{

using Code = EventTouch::EventCode;

class EventDispatcherTest : public test::SceneFixture
{
protected:
    // Drops the fixture's own references to the touches before the base fixture's teardown runs.
    void TearDown() override
    {
        m_touches.clear();
        SceneFixture::TearDown();
    }

    // A keyboard listener that appends `name` to heard when a key goes down.
    EventListenerKeyboard* keyListener(const std::string& name, bool stop = false)
    {
        auto* listener = EventListenerKeyboard::create();
        // name and stop are captured by value because the listener outlives this call; with stop
        // set, no later listener hears the same event.
        listener->onKeyPressed = [this, name, stop](EventKeyboard::KeyCode, Event* event)
        {
            heard.push_back(name);
            if (stop)
                event->stopPropagation();
        };
        return listener;
    }

    void pressKey()
    {
        // The true flag makes this a key-down event, which is what onKeyPressed handles.
        EventKeyboard event(EventKeyboard::KeyCode::KEY_BACK, true);
        dispatcher->dispatchEvent(&event);
    }

    // The new node joins the tree under parent, and localZ orders it among its siblings for
    // scene-graph priority.
    Node* addNode(Node* parent, int localZ = 0)
    {
        Node* node = Node::create();
        parent->addChild(node, localZ);
        return node;
    }

    // A one-by-one listener recording "name:phase" for every touch it hears.
    EventListenerTouchOneByOne* touchListener(const std::string& name, bool claim, bool swallow)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The value returned from began decides whether this listener claims the touch, and only
        // claimed touches later reach its moved, ended and cancelled callbacks. Each tag ends with
        // the touch id, so fingers can be told apart.
        listener->onTouchBegan = [this, name, claim](Touch* touch, Event*)
        {
            heard.push_back(name + ":began" + std::to_string(touch->getID()));
            return claim;
        };
        listener->onTouchMoved = [this, name](Touch* touch, Event*)
        { heard.push_back(name + ":moved" + std::to_string(touch->getID())); };
        listener->onTouchEnded = [this, name](Touch* touch, Event*)
        { heard.push_back(name + ":ended" + std::to_string(touch->getID())); };
        listener->onTouchCancelled = [this, name](Touch* touch, Event*)
        { heard.push_back(name + ":cancelled" + std::to_string(touch->getID())); };
        return listener;
    }

    Touch* newTouch(int id)
    {
        auto* touch = new Touch();
        // Positions are 10 times the id, so id 2 sits at (20, 20); none of the listeners here read
        // them.
        touch->setTouchInfo(id, 10.0f * id, 10.0f * id);
        // adopt takes over the reference that new created, so m_touches is the only owner the test
        // keeps.
        m_touches.push_back(RefPtr<Touch>::adopt(touch));
        return touch;
    }

    // What the GL view does once a finger's ended phase has been dispatched.
    void releaseTouch(Touch* touch)
    {
        // Precondition: touch must still be held in m_touches, because erasing the end iterator
        // that find_if returns on a miss is undefined.
        m_touches.erase(std::find_if(m_touches.begin(), m_touches.end(),
                                     [touch](const RefPtr<Touch>& held) { return held.get() == touch; }));
    }

    void touch(Code code, const std::vector<Touch*>& touches)
    {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        // The event lives on the stack, so dispatch must finish with it before this returns; the
        // assertions rely on every callback having already run.
        dispatcher->dispatchEvent(&event);
    }

    std::vector<std::string> take()
    {
        std::vector<std::string> result;
        // The swap leaves heard empty, so the next take() reports only what was heard after this
        // one.
        result.swap(heard);
        return result;
    }

    // Written by every helper-built callback in delivery order, and read through take().
    std::vector<std::string> heard;

private:
    // Owning references to the touches made by newTouch.
    std::vector<RefPtr<Touch>> m_touches;
};

using Names = std::vector<std::string>;

} // namespace

// --- order ------------------------------------------------------------------

TEST_F(EventDispatcherTest, NegativeFixedThenSceneGraphThenPositive)
{
    Scene* scene = runScene();
    dispatcher->addEventListenerWithFixedPriority(keyListener("+3"), 3);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("node"), addNode(scene));
    dispatcher->addEventListenerWithFixedPriority(keyListener("-5"), -5);
    pressKey();
    // The registration order differs from the delivery order. That shows sorting by priority:
    // negative fixed priorities first, then scene-graph listeners, then positive fixed priorities.
    EXPECT_EQ(take(), (Names{"-5", "node", "+3"}));
}

TEST_F(EventDispatcherTest, EqualPrioritiesKeepTheOrderOfRegistration)
{
    Scene* scene = runScene();
    Node* node = addNode(scene);
    for (const char* name : {"a", "b", "c", "d", "e"})
        dispatcher->addEventListenerWithFixedPriority(keyListener(std::string("f") + name), 1);
    for (const char* name : {"a", "b", "c"})
        dispatcher->addEventListenerWithSceneGraphPriority(keyListener(std::string("n") + name), node);
    pressKey();
    // Equal keys keep their registration order. The three listeners on one node come first, then
    // the five fixed listeners at priority 1.
    EXPECT_EQ(take(), (Names{"na", "nb", "nc", "fa", "fb", "fc", "fd", "fe"}));
}

TEST_F(EventDispatcherTest, SceneGraphOrderIsTopMostFirst)
{
    Scene* scene = runScene();
    Node* parent = addNode(scene);
    Node* first = addNode(parent);
    Node* second = addNode(parent);
    Node* behind = addNode(parent, -1);
    Node* lifted = addNode(scene);
    Node* bottom = addNode(scene, -10);
    bottom->setGlobalZOrder(5); // a higher global z wins over the tree
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("parent"), parent);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("first"), first);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("second"), second);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("behind"), behind);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("lifted"), lifted);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("bottom"), bottom);
    pressKey();
    // Delivery is the reverse of drawing order. Parent's subtree draws behind (local z -1), then
    // parent, first and second, and after it the later sibling lifted; reversing that gives
    // lifted, second, first, parent, behind. bottom leads because its global z 5 outranks every
    // node at global z 0, despite its local z of -10.
    EXPECT_EQ(take(), (Names{"bottom", "lifted", "second", "first", "parent", "behind"}));

    // A new local z reorders at the next event.
    first->setLocalZOrder(1);
    pressKey();
    // At local z 1, first now draws after second, so it is heard before second.
    EXPECT_EQ(take(), (Names{"bottom", "lifted", "first", "second", "parent", "behind"}));
}

TEST_F(EventDispatcherTest, StoppingAnEventEndsDelivery)
{
    Scene* scene = runScene();
    dispatcher->addEventListenerWithFixedPriority(keyListener("-1"), -1);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("node", true), addNode(scene));
    dispatcher->addEventListenerWithFixedPriority(keyListener("+1"), 1);
    pressKey();
    // The scene-graph listener stops propagation, so the positive fixed listener never hears the
    // key.
    EXPECT_EQ(take(), (Names{"-1", "node"}));
}

// --- registration -----------------------------------------------------------

TEST_F(EventDispatcherTest, ListenersAddedOrRemovedDuringADispatch)
{
    runScene();
    EventListenerKeyboard* late = keyListener("late");
    EventListenerKeyboard* victim = keyListener("victim");
    auto* adder = EventListenerKeyboard::create();
    // adder runs at priority 1. During the dispatch it adds late at -10 and removes victim, which
    // sits at 2 and is due after adder.
    adder->onKeyPressed = [&](EventKeyboard::KeyCode, Event*)
    {
        heard.push_back("adder");
        if (!late->isRegistered())
            dispatcher->addEventListenerWithFixedPriority(late, -10);
        dispatcher->removeEventListener(victim);
    };
    dispatcher->addEventListenerWithFixedPriority(adder, 1);
    dispatcher->addEventListenerWithFixedPriority(victim, 2);
    // Keeps victim alive, so its reference count can be read after the dispatcher lets go.
    engine::RefPtr<EventListenerKeyboard> victimRef(victim);

    pressKey();
    // late waits for the next event because it was added mid-dispatch. victim is removed before
    // its turn comes.
    EXPECT_EQ(take(), (Names{"adder"}));
    EXPECT_FALSE(victim->isRegistered());
    frame();                                    // drains the autorelease pool
    EXPECT_EQ(victim->getReferenceCount(), 1u); // the dispatcher let go
    pressKey();
    // late, now registered at -10, runs before adder.
    EXPECT_EQ(take(), (Names{"late", "adder"}));
    // The test's reference is released only after the checks that needed victim alive.
    victimRef = nullptr;
}

TEST_F(EventDispatcherTest, AListenerRemovedAndAddedBackInOneDispatchIsFiledOnce)
{
    runScene();
    EventListenerKeyboard* again = keyListener("again");
    bool readd = true;
    auto* adder = EventListenerKeyboard::create();
    adder->onKeyPressed = [&](EventKeyboard::KeyCode, Event*)
    {
        heard.push_back("adder");
        if (!readd)
            return;
        readd = false;
        dispatcher->removeEventListener(again);
        dispatcher->addEventListenerWithFixedPriority(again, 2);
    };
    dispatcher->addEventListenerWithFixedPriority(adder, 1);
    dispatcher->addEventListenerWithFixedPriority(again, 2);
    // This first press performs the remove and re-add. Its output is discarded, and readd is now
    // false, so later presses leave again alone.
    pressKey();
    take();
    pressKey();
    // The remove and re-add inside one dispatch left again filed once, so it is heard once and not
    // twice.
    EXPECT_EQ(take(), (Names{"adder", "again"}));

    // The same from inside a dispatch of another kind of event.
    dispatcher->addCustomEventListener("bounce",
                                       [&](EventCustom*)
                                       {
                                           dispatcher->removeEventListener(again);
                                           dispatcher->addEventListenerWithFixedPriority(again, 2);
                                       });
    EventCustom bounce("bounce");
    // Repeats the remove and re-add, this time from inside a custom-event dispatch rather than a
    // keyboard one.
    dispatcher->dispatchEvent(&bounce);
    pressKey();
    EXPECT_EQ(take(), (Names{"adder", "again"}));
}

TEST_F(EventDispatcherTest, RefusedListenersStayUnregistered)
{
    test::LogCapture log;
    Node* node = Node::create();
    // With no callback this listener fails checkAvailable, so the dispatcher refuses it.
    auto* incomplete = EventListenerCustom::create("x", nullptr);
    dispatcher->addEventListenerWithFixedPriority(incomplete, 1);
    EXPECT_FALSE(incomplete->isRegistered());
    EventListenerKeyboard* zero = keyListener("zero");
    // Fixed priority 0 is refused, and the warning checked at the end is logged.
    dispatcher->addEventListenerWithFixedPriority(zero, 0);
    EXPECT_FALSE(zero->isRegistered());
    EventListenerKeyboard* orphan = keyListener("orphan");
    // A scene-graph listener cannot be registered without a node.
    dispatcher->addEventListenerWithSceneGraphPriority(orphan, nullptr);
    EXPECT_FALSE(orphan->isRegistered());
    EventListenerKeyboard* twice = keyListener("twice");
    dispatcher->addEventListenerWithSceneGraphPriority(twice, node);
    dispatcher->addEventListenerWithFixedPriority(twice, 4);
    // twice is already registered with scene-graph priority, so the fixed add is refused and its
    // fixed priority stays 0 instead of 4.
    EXPECT_EQ(twice->getFixedPriority(), 0);
    // Neither call has a registered listener to act on, and the test expects both to return
    // normally.
    dispatcher->removeEventListener(nullptr);
    dispatcher->removeEventListener(keyListener("stranger"));
    EXPECT_TRUE(log.contains("fixed priority 0 is reserved for scene-graph listeners", engine::LogLevel::Warning));
}

TEST_F(EventDispatcherTest, CustomEventsReachEveryListenerOfTheirName)
{
    std::vector<void*> data;
    dispatcher->addCustomEventListener("score", [&](EventCustom* event) { data.push_back(event->getUserData()); });
    dispatcher->addCustomEventListener("score", [&](EventCustom* event) { data.push_back(event->getUserData()); });
    dispatcher->addCustomEventListener("other", [&](EventCustom*) { data.push_back(nullptr); });
    int payload = 0;
    EventCustom event("score");
    event.setUserData(&payload);
    dispatcher->dispatchEvent(&event);
    // Both score listeners receive the same user-data pointer. The other listener is filed under a
    // different name and adds no entry.
    EXPECT_EQ(data, (std::vector<void*>{&payload, &payload}));

    EventCustom unheard("nobody");
    dispatcher->dispatchEvent(&unheard);
    // No listener is filed under this name, so data is left untouched.
    EXPECT_EQ(data.size(), 2u);
}

TEST_F(EventDispatcherTest, RemoveAllKeepsInternalEvents)
{
    int recreated = 0;
    int other = 0;
    dispatcher->addCustomEventListener("event_renderer_recreated", [&](EventCustom*) { ++recreated; });
    dispatcher->addCustomEventListener("game", [&](EventCustom*) { ++other; });
    dispatcher->removeAllEventListeners();
    EventCustom recreatedEvent("event_renderer_recreated");
    EventCustom gameEvent("game");
    dispatcher->dispatchEvent(&recreatedEvent);
    dispatcher->dispatchEvent(&gameEvent);
    // The renderer-recreated listener survives removeAllEventListeners, while the game listener
    // does not.
    EXPECT_EQ(recreated, 1);
    EXPECT_EQ(other, 0);
}

TEST_F(EventDispatcherTest, NodeListenersPauseWithTheirNode)
{
    Scene* scene = runScene();
    Node* loose = Node::create();
    // loose sits outside the tree for part of the test, so this reference keeps it alive.
    engine::RefPtr<Node> looseRef(loose);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("loose"), loose);
    Node* node = addNode(scene);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("node"), node);
    pressKey();
    EXPECT_EQ(take(), (Names{"node"})); // the loose node is not running

    node->pause();
    pressKey();
    // While node is paused, its listener hears nothing until resume.
    EXPECT_TRUE(take().empty());
    node->resume();
    scene->addChild(loose);
    pressKey();
    // loose is added to the scene after node, so it is on top and heard first.
    EXPECT_EQ(take(), (Names{"loose", "node"}));

    loose->removeFromParent();
    pressKey();
    // Once out of the tree, loose's listener stops hearing events again.
    EXPECT_EQ(take(), (Names{"node"}));
    looseRef = nullptr; // its listener goes with it
    node->removeFromParent();
    pressKey();
    // Removing node from the tree silences its listener too.
    EXPECT_TRUE(take().empty());
}

TEST_F(EventDispatcherTest, DisabledDispatcherDeliversNothing)
{
    dispatcher->addEventListenerWithFixedPriority(keyListener("k"), 1);
    dispatcher->setEnabled(false);
    pressKey();
    // While the dispatcher is disabled, a registered fixed listener is skipped.
    EXPECT_TRUE(take().empty());
    dispatcher->setEnabled(true);
    pressKey();
    EXPECT_EQ(take(), (Names{"k"}));
}

// --- touches ----------------------------------------------------------------

TEST_F(EventDispatcherTest, ClaimedTouchesReachOnlyTheirClaimers)
{
    Scene* scene = runScene();
    Node* below = addNode(scene);
    Node* above = addNode(scene);
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("A", true, false), above);
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("B", true, false), below);
    dispatcher->addEventListenerWithFixedPriority(touchListener("C", false, false), 1);

    Touch* t = newTouch(1);
    touch(Code::BEGAN, {t});
    touch(Code::MOVED, {t});
    touch(Code::ENDED, {t});
    // At began, A (above) and B both claim and C declines. Moved and ended then reach only the two
    // claimers, in the same top-first order.
    EXPECT_EQ(take(), (Names{"A:began1", "B:began1", "C:began1", "A:moved1", "B:moved1", "A:ended1", "B:ended1"}));
}

TEST_F(EventDispatcherTest, SwallowedTouchesStopAtTheirClaimer)
{
    Scene* scene = runScene();
    Node* below = addNode(scene);
    Node* above = addNode(scene);
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("A", true, true), above);
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("B", true, false), below);
    std::vector<std::vector<int>> allAtOnce;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*)
    {
        std::vector<int> ids;
        for (Touch* t : touches)
            ids.push_back(t->getID());
        allAtOnce.push_back(ids);
    };
    dispatcher->addEventListenerWithFixedPriority(all, 1);

    // A swallows only the touches it claims: make it claim odd ids.
    auto* picky = touchListener("P", true, true);
    picky->onTouchBegan = [this](Touch* touch, Event*)
    {
        heard.push_back("P:began" + std::to_string(touch->getID()));
        return touch->getID() % 2 == 1;
    };
    dispatcher->addEventListenerWithFixedPriority(picky, -1);

    Touch* t1 = newTouch(1);
    Touch* t2 = newTouch(2);
    touch(Code::BEGAN, {t1, t2});
    // P claims and swallows touch 1, so no one else sees it. P declines touch 2, A claims it and
    // swallows it, so B never sees it.
    EXPECT_EQ(take(), (Names{"P:began1", "P:began2", "A:began2"}));
    // All touches were swallowed, so none are left for the all-at-once listener and its
    // onTouchesBegan is not called.
    EXPECT_EQ(allAtOnce, (std::vector<std::vector<int>>{})); // every touch was swallowed

    // Without the fixed swallower, A swallows the touch before B sees it.
    dispatcher->removeEventListener(picky);
    touch(Code::BEGAN, {newTouch(3)});
    // A swallows touch 3 before B, which is lower, and the all-at-once listener also gets nothing.
    EXPECT_EQ(take(), (Names{"A:began3"}));
    EXPECT_TRUE(allAtOnce.empty());
}

TEST_F(EventDispatcherTest, AllAtOnceListenersSeeTheUnswallowedTouches)
{
    runScene();
    auto* picky = touchListener("P", true, true);
    // Replacing onTouchBegan drops the logging callback. P claims, and so swallows, only id 1.
    picky->onTouchBegan = [](Touch* touch, Event*) { return touch->getID() == 1; };
    dispatcher->addEventListenerWithFixedPriority(picky, -1);
    std::vector<int> seen;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*)
    {
        for (Touch* t : touches)
            seen.push_back(t->getID());
    };
    dispatcher->addEventListenerWithFixedPriority(all, 1);
    touch(Code::BEGAN, {newTouch(0), newTouch(1), newTouch(2)});
    // The all-at-once listener gets the touches P left alone, in their original order.
    EXPECT_EQ(seen, (std::vector<int>{0, 2}));
}

TEST_F(EventDispatcherTest, StoppingAtBeganHidesTheWholeEvent)
{
    Scene* scene = runScene();
    auto* stopper = touchListener("S", true, false);
    stopper->onTouchBegan = [this](Touch*, Event* event)
    {
        heard.push_back("S");
        event->stopPropagation();
        return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(stopper, addNode(scene));
    dispatcher->addEventListenerWithFixedPriority(touchListener("late", true, false), 1);
    int allCalls = 0;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++allCalls; };
    dispatcher->addEventListenerWithFixedPriority(all, 2);
    touch(Code::BEGAN, {newTouch(0), newTouch(1)});
    // S is heard only once. Stopping during the first touch's began also keeps the second touch,
    // the late listener and the all-at-once listener from seeing anything.
    EXPECT_EQ(take(), (Names{"S"}));
    EXPECT_EQ(allCalls, 0);
}

TEST_F(EventDispatcherTest, TouchesWithoutARunningSceneReachOnlyFixedListeners)
{
    Node* node = Node::create();
    // onEnter marks the node as running without any scene being run.
    node->onEnter(); // running, but no scene runs
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("node", true, false), node);
    dispatcher->addEventListenerWithFixedPriority(touchListener("fixed", false, false), 1);
    touch(Code::BEGAN, {newTouch(0)});
    // With no running scene, scene-graph listeners are skipped even when their node runs, so only
    // the fixed listener hears the touch.
    EXPECT_EQ(take(), (Names{"fixed:began0"}));
    // Balances the onEnter above.
    node->onExit();
}

// A finger is recognised by its own Touch object. A listener that did not hear
// a finger end (paused, or removed and re-added meanwhile) must not take a new
// finger for the old one, even when the new Touch reuses the old address.
TEST_F(EventDispatcherTest, AnEndedFingerIsClaimedByNobody)
{
    Scene* scene = runScene();
    Node* node = addNode(scene);
    EventListenerTouchOneByOne* listener = touchListener("A", true, false);
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);

    Touch* first = newTouch(0);
    touch(Code::BEGAN, {first});
    EXPECT_EQ(listener->getClaimedTouches().size(), 1);
    node->pause();
    // The paused listener does not hear the end, yet its claim on first is dropped.
    touch(Code::ENDED, {first});
    EXPECT_EQ(listener->getClaimedTouches().size(), 0);
    // The Touch can now be freed, so second may reuse its address.
    releaseTouch(first);

    node->resume();
    Touch* second = newTouch(0);
    touch(Code::MOVED, {second});
    touch(Code::ENDED, {second});
    // second was never claimed, so its moved and ended reach no one, whatever its address.
    EXPECT_EQ(take(), (Names{"A:began0"}));

    // Removed between began and ended: the claim goes with the registration.
    engine::RefPtr<EventListenerTouchOneByOne> listenerRef(listener);
    Touch* third = newTouch(1);
    touch(Code::BEGAN, {third});
    dispatcher->removeEventListener(listener);
    // Removal clears the listener's claims.
    EXPECT_EQ(listener->getClaimedTouches().size(), 0);
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    touch(Code::CANCELLED, {third});
    // After the re-add, the listener holds no claim on third, so the cancel is not delivered to
    // it.
    EXPECT_EQ(take(), (Names{"A:began1"}));
    listenerRef = nullptr;
}

TEST_F(EventDispatcherTest, TouchListenersAddedDuringATouchWaitForTheNextEvent)
{
    Scene* scene = runScene();
    Node* node = addNode(scene);
    EventListenerTouchOneByOne* late = touchListener("late", true, false);
    auto* adder = touchListener("adder", false, false);
    adder->onTouchBegan = [&](Touch*, Event*)
    {
        heard.push_back("adder");
        if (!late->isRegistered())
            dispatcher->addEventListenerWithSceneGraphPriority(late, node);
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(adder, -1);
    touch(Code::BEGAN, {newTouch(0)});
    EXPECT_EQ(take(), (Names{"adder"}));
    touch(Code::BEGAN, {newTouch(1)});
    // late was registered during the first dispatch, so it first hears the second touch.
    EXPECT_EQ(take(), (Names{"adder", "late:began1"}));
}
