/*
 * Tests the C-style RefArray helpers and the __Array wrapper: how capacity grows, how order is
 * kept on removal, and which objects the array releases. The tests rely on RefProbe logging its
 * name when destroyed, and arrayNames reads the names back in array order through the raw num and
 * arr fields. Each probe is released right after it is appended. From then on the array holds the
 * only reference, so a probe's death shows the moment the array let go of it.
 */
#include "engine/core/RefArray.h"

#include "engine/core/PoolManager.h"
#include "engine/core/__Array.h"
#include "engine/core/__Integer.h"

#include "support/RefProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using test::RefProbe;

namespace
{

std::vector<std::string> arrayNames(engine::RefArray* array)
{
    std::vector<std::string> result;
    // Every element is assumed to be a RefProbe, because the static_cast is unchecked.
    for (ssize_t i = 0; i < array->num; ++i)
        result.push_back(static_cast<RefProbe*>(array->arr[i])->getName());
    return result;
}

} // namespace

TEST(RefArray, CapacityStartsAtSevenAndDoubles)
{
    struct Case
    {
        ssize_t requested;
        int appended;
        ssize_t capacity;
    };
    // Trace of {0, 15, 28}: a request of 0 starts at 7, the eighth append doubles it to 14, and
    // the fifteenth doubles it to 28. {3, 4, 6} starts at 3 and doubles once to 6. {1, 5, 8} grows
    // 1 to 2 to 4 to 8.
    const Case cases[] = {
        {0, 0, 7}, {0, 7, 7}, {0, 8, 14}, {0, 15, 28}, {3, 4, 6}, {1, 5, 8}, {20, 21, 40},
    };
    for (const Case& c : cases)
    {
        engine::RefArray* array = engine::refArrayNew(c.requested);
        std::vector<RefProbe*> probes;
        for (int i = 0; i < c.appended; ++i)
        {
            probes.push_back(new RefProbe(nullptr, std::to_string(i)));
            engine::refArrayAppendObjectWithResize(array, probes.back());
            probes.back()->release(); // the array keeps it
        }
        EXPECT_EQ(array->max, c.capacity) << c.requested << " + " << c.appended;
        EXPECT_EQ(array->num, c.appended);
        // refArrayFree takes the pointer by reference and sets it to null. The next check depends
        // on this, and so does the double free in the following test.
        engine::refArrayFree(array);
        EXPECT_EQ(array, nullptr);
    }
}

TEST(RefArray, EnsureExtraCapacityDoublesUntilItFits)
{
    engine::RefArray* array = engine::refArrayNew(2);
    // Two extra slots fit an empty array of capacity 2, so it does not grow. Nine extra slots
    // double the capacity from 2 to 4, 8 and then 16.
    engine::refArrayEnsureExtraCapacity(array, 2);
    EXPECT_EQ(array->max, 2);
    engine::refArrayEnsureExtraCapacity(array, 9);
    EXPECT_EQ(array->max, 16);
    engine::refArrayFree(array);
    engine::refArrayFree(array); // null is ignored
}

TEST(RefArray, RemoveAtIndexKeepsOrderAndReleasesOnRequest)
{
    std::vector<std::string> died;
    engine::RefArray* array = engine::refArrayNew(0);
    for (const char* name : {"a", "b", "c"})
    {
        auto* p = new RefProbe(&died, name);
        engine::refArrayAppendObject(array, p);
        p->release();
    }
    EXPECT_EQ(engine::refArrayGetIndexOfObject(array, array->arr[2]), 2);

    // Passing true releases the removed element, and the elements after it shift down so their
    // order is kept.
    engine::refArrayRemoveObjectAtIndex(array, 0, true);
    EXPECT_EQ(arrayNames(array), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(died, std::vector<std::string>{"a"});

    engine::Ref* last = array->arr[1];
    engine::refArrayRemoveObjectAtIndex(array, 1, false); // not released: ours now
    EXPECT_EQ(arrayNames(array), std::vector<std::string>{"b"});
    EXPECT_FALSE(engine::refArrayContainsObject(array, last));
    EXPECT_EQ(engine::refArrayGetIndexOfObject(array, last), -1);
    last->release();
    EXPECT_EQ(died, (std::vector<std::string>{"a", "c"}));

    engine::refArrayFree(array);
    // Freeing the array releases the last element it still held.
    EXPECT_EQ(died, (std::vector<std::string>{"a", "c", "b"}));
}

TEST(RefArray, RemoveAllReleasesFromLastToFirst)
{
    std::vector<std::string> died;
    engine::RefArray* array = engine::refArrayNew(0);
    for (const char* name : {"a", "b", "c"})
    {
        auto* p = new RefProbe(&died, name);
        engine::refArrayAppendObject(array, p);
        p->release();
    }
    // Elements are released from last to first, and the capacity of 7 is kept.
    engine::refArrayRemoveAllObjects(array);
    EXPECT_EQ(died, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(array->num, 0);
    EXPECT_EQ(array->max, 7);
    engine::refArrayFree(array);
}

TEST(Array, AddRemoveAndCloneSkipsObjectsThatCannotBeCloned)
{
    std::vector<std::string> died;
    // create starts at the same capacity of 7 as refArrayNew(0).
    engine::__Array* array = engine::__Array::create();
    EXPECT_EQ(array->capacity(), 7);
    auto* probe = new RefProbe(&died, "probe");
    array->addObject(engine::__Integer::create(1));
    array->addObject(probe);
    array->addObject(engine::__Integer::create(3));
    probe->release();

    // clone copies only the objects that can be cloned. The two integers become new objects and
    // the probe is skipped, so the copy holds 2.
    engine::__Array* copy = array->clone();
    ASSERT_EQ(copy->count(), 2);
    EXPECT_EQ(static_cast<engine::__Integer*>(copy->getObjectAtIndex(0))->getValue(), 1);
    EXPECT_EQ(static_cast<engine::__Integer*>(copy->getObjectAtIndex(1))->getValue(), 3);
    EXPECT_NE(copy->getObjectAtIndex(0), array->getObjectAtIndex(0));

    // The array held the probe's only reference, so removing it destroys the probe.
    array->removeObjectAtIndex(1);
    EXPECT_EQ(died, std::vector<std::string>{"probe"});
    EXPECT_EQ(array->count(), 2);
    // Clearing the current pool frees whatever the create and clone calls left in it.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}
