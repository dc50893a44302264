/*
 * Tests the intrusive reference count of engine::Ref together with the autorelease pool, RefPtr
 * and StaticRefPtr. Probe objects append their name to a caller's vector when destroyed, so each
 * test checks exactly which objects died, and in what order, after a retain, release, autorelease
 * or pool clear. All tests share the process-wide PoolManager singleton, and every test that
 * autoreleases clears the current pool or destroys the manager before it returns. Debug-only death
 * tests check that three misuses abort with specific messages: an extra release, a hand release of
 * a reference the pool owes, and a delete of a pooled object.
 */
#include "engine/core/Ref.h"

#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StaticRefPtr.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

// Records its own destruction so tests can see when the pool frees it.
class Probe : public engine::Ref
{
public:
    Probe(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    // The name is logged first and then the hook runs, so anything the hook causes is logged after
    // this object. A null log pointer turns logging off, which the tests that only look at counts
    // use.
    ~Probe() override
    {
        if (m_log)
            m_log->push_back(m_name);
        if (m_onDestroy)
            m_onDestroy();
    }
    // An optional hook run from the destructor. Tests use it to act while the object is being torn
    // down, such as autoreleasing another object or reading a slot.
    std::function<void()> m_onDestroy;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// Returns the pool that autorelease adds to. After destroyInstance, the next call gives a fresh
// manager and pool, which the PoolManager test relies on.
engine::AutoreleasePool* currentPool()
{
    return engine::PoolManager::getInstance()->getCurrentPool();
}

} // namespace

TEST(Ref, NewObjectCountsOneAndIdsIncrease)
{
    auto* a = new Probe(nullptr, "a");
    auto* b = new Probe(nullptr, "b");
    EXPECT_EQ(a->getReferenceCount(), 1u);
    // Objects constructed one after another on one thread get consecutive ids.
    EXPECT_EQ(b->getObjectId(), a->getObjectId() + 1);
    a->release();
    b->release();
}

TEST(Ref, UnretainedObjectDiesAtPoolClearRetainedOneLives)
{
    std::vector<std::string> died;
    auto* dies = new Probe(&died, "dies");
    auto* lives = new Probe(&died, "lives");
    dies->autorelease();
    lives->autorelease();
    EXPECT_EQ(dies->getReferenceCount(), 1u); // autorelease does not change the count
    // The extra retain is what keeps lives alive: the clear releases it once, taking it from 2
    // back to 1.
    lives->retain();

    currentPool()->clear();
    EXPECT_EQ(died, std::vector<std::string>{"dies"});
    EXPECT_EQ(lives->getReferenceCount(), 1u);
    lives->release();
    EXPECT_EQ(died, (std::vector<std::string>{"dies", "lives"}));
}

TEST(Ref, AutoreleasedTwiceIsReleasedTwice)
{
    std::vector<std::string> died;
    auto* p = new Probe(&died, "p");
    p->retain();
    p->autorelease();
    // Each autorelease queues one release. The count is 2 with two releases queued, so the clear
    // brings it to 0 and it dies exactly once.
    p->autorelease();
    currentPool()->clear();
    EXPECT_EQ(died.size(), 1u);
}

TEST(Ref, ObjectAutoreleasedByADestructorWaitsForTheNextClear)
{
    std::vector<std::string> died;
    auto* second = new Probe(&died, "second");
    auto* first = new Probe(&died, "first");
    first->m_onDestroy = [second] { second->autorelease(); };
    first->autorelease();

    // second is autoreleased while this clear is running. It goes into the pool for the next clear
    // and is not released in this one.
    currentPool()->clear();
    EXPECT_EQ(died, std::vector<std::string>{"first"});
    currentPool()->clear();
    EXPECT_EQ(died, (std::vector<std::string>{"first", "second"}));
}

TEST(PoolManager, FirstPoolIsNamedAndDestroyReleasesInOrder)
{
    // Starting with no manager makes the pool created next the first one, which carries the
    // default name.
    engine::PoolManager::destroyInstance();
    EXPECT_EQ(currentPool()->getName(), "engine autorelease pool");

    std::vector<std::string> died;
    (new Probe(&died, "one"))->autorelease();
    (new Probe(&died, "two"))->autorelease();
    // Destroying the manager releases its pooled objects in the order they were added.
    engine::PoolManager::destroyInstance();
    EXPECT_EQ(died, (std::vector<std::string>{"one", "two"}));
    engine::PoolManager::destroyInstance(); // no manager: nothing happens
}

TEST(RefPtr, RetainsAndReleases)
{
    std::vector<std::string> died;
    auto* p = new Probe(&died, "p");
    {
        engine::RefPtr<Probe> a(p);
        EXPECT_EQ(p->getReferenceCount(), 2u);
        // A copy retains, taking the count from 2 to 3.
        engine::RefPtr<Probe> b = a;
        EXPECT_EQ(p->getReferenceCount(), 3u);
        // A move hands the reference over without touching the count and leaves b empty.
        engine::RefPtr<Probe> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(p->getReferenceCount(), 3u);
    }
    // Three RefPtrs left scope, but only two held references because b was moved from, so the
    // count drops by two to 1.
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->release();
    EXPECT_EQ(died.size(), 1u);
}

TEST(RefPtr, DetachHandsTheReferenceOverWithoutARelease)
{
    std::vector<std::string> died;
    Probe* p = nullptr;
    {
        // adopt takes over the new object's initial reference without retaining, so the count
        // stays 1.
        auto held = engine::RefPtr<Probe>::adopt(new Probe(&died, "p"));
        // detach hands that one reference to p and empties held. The RefPtr's destructor then has
        // nothing to release, which is why nothing has died.
        p = held.detach();
        EXPECT_FALSE(held);
        EXPECT_EQ(held.detach(), nullptr);
    }
    ASSERT_TRUE(died.empty());
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->autorelease();
    currentPool()->clear();
    EXPECT_EQ(died, std::vector<std::string>{"p"});
}

// Shared objects in statics must outlive nothing by accident: the slot is left alone at exit.
static_assert(std::is_trivially_destructible<engine::StaticRefPtr<Probe>>::value, "no release at exit");

TEST(StaticRefPtr, OwnsOneReferenceAndLetsTheOldGoAfterTheSlotMoves)
{
    // A function-local static, as a singleton slot would be. Because it is trivially destructible,
    // nothing is released at exit.
    static engine::StaticRefPtr<Probe> slot;
    std::vector<std::string> died;
    auto* first = new Probe(&died, "first");
    // adopt stores the object without retaining, so the slot owns the only reference at count 1.
    slot.adopt(first);
    EXPECT_EQ(slot.get(), first);
    EXPECT_EQ(first->getReferenceCount(), 1u);

    // The old object's destructor already sees the new value, as a singleton's destructor that clears the
    // slot would.
    Probe* seenByOld = first;
    first->m_onDestroy = [&] { seenByOld = slot.get(); };
    auto second = engine::RefPtr<Probe>::adopt(new Probe(&died, "second"));
    Probe* secondRaw = second.get();
    // The move puts second into the slot before releasing first. first's destructor therefore runs
    // the hook while second is already stored, and second's count stays 1.
    slot = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_EQ(died, std::vector<std::string>{"first"});
    EXPECT_EQ(seenByOld, secondRaw);
    EXPECT_EQ(secondRaw->getReferenceCount(), 1u);

    // take moves the reference out with no retain or release, leaving the count at 1 and the slot
    // empty.
    engine::RefPtr<Probe> taken = slot.take();
    EXPECT_FALSE(slot);
    EXPECT_EQ(taken.get(), secondRaw);
    EXPECT_EQ(secondRaw->getReferenceCount(), 1u);
    slot = std::move(taken);

    // Assigning null releases the held object, and since the slot owned the last reference, second
    // is destroyed.
    slot = nullptr;
    EXPECT_FALSE(slot);
    EXPECT_EQ(died, (std::vector<std::string>{"first", "second"}));
    slot.reset(); // empty: nothing to release
}

namespace
{

// Never freed: a release after the last one then reads a count of 0 instead
// of freed memory, which is what the debug check looks for.
class Unfreed : public engine::Ref
{
public:
    // Every instance is placed in the same static storage and delete frees nothing, so after
    // destruction the count field can still be read.
    static void* operator new(size_t) { return &s_storage; }
    static void operator delete(void*) {}

private:
    static std::aligned_storage_t<256, alignof(std::max_align_t)> s_storage;
};
std::aligned_storage_t<256, alignof(std::max_align_t)> Unfreed::s_storage;

// The object is already destroyed here, on purpose: the type check would
// stop the call before the count is looked at.
__attribute__((no_sanitize("vptr"))) void releaseAgain(engine::Ref* ref)
{
    // Calls release on an object already destroyed. Its storage is never freed, so the count read
    // here is 0.
    ref->release();
}

} // namespace

#ifndef NDEBUG
TEST(RefDeathTest, AReleaseTooManyIsCaughtInDebugBuilds)
{
    // The static storage must be large enough for the object that new places there.
    static_assert(sizeof(Unfreed) <= 256, "the storage must hold the object");
    // The first release takes the count from 1 to 0 and destroys the object. The second release
    // then finds a count of 0 and aborts.
    EXPECT_DEATH(
        {
            auto* ref = new Unfreed();
            ref->release();
            releaseAgain(ref);
        },
        "released more often than retained");
}

TEST(RefDeathTest, AHandReleaseOfTheReferenceAPoolOwesIsCaughtInDebugBuilds)
{
    // autorelease leaves the count at 1 but records that the pool owes that reference. Releasing
    // it by hand would leave the pool to release a dead object at clear time.
    EXPECT_DEATH(
        {
            auto* ref = new Probe(nullptr, "owed");
            ref->autorelease();
            ref->release();
        },
        "released by hand a reference an autorelease pool still owes");
}

TEST(RefDeathTest, ADeleteWhileInAPoolIsCaughtInDebugBuilds)
{
    EXPECT_DEATH(
        {
            auto* ref = new Probe(nullptr, "pooled");
            ref->autorelease();
            delete ref;
        },
        "deleted while an autorelease pool still holds it");
}
#endif
