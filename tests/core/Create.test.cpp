/*
 * Covers finishCreate, which autoreleases an object whose init succeeds and deletes one whose init
 * fails, and LiveInstance, which tracks one live object per class. g_alive counts Made objects
 * constructed minus those destroyed, so the tests can see when a deletion happens.
 */
#include "engine/core/Create.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/LiveInstance.h"
#include "engine/core/Ref.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace
{

int g_alive = 0;

class Made : public engine::Ref
{
public:
    static Made* create(bool succeed)
    {
        // finishCreate takes the new pointer and a callable that runs init. The callable runs
        // inside finishCreate while succeed is still in scope.
        return engine::finishCreate(new (std::nothrow) Made(), [&](Made* m) { return m->init(succeed); });
    }
    ~Made() override { --g_alive; }

private:
    Made() { ++g_alive; }
    bool init(bool succeed) { return succeed; }
};

class Live : public engine::Ref, public engine::LiveInstance<Live>
{
};

class Later : public engine::Ref, public engine::LiveInstance<Later, engine::LiveFrom::MakeLive>
{
};

} // namespace

TEST(CreateTest, AnInitialisedObjectIsAutoreleasedAndAFailedOneIsDeleted)
{
    // The pool must exist before create, so the object can join it.
    auto pool = std::make_unique<engine::AutoreleasePool>("create test");
    Made* made = Made::create(true);
    ASSERT_NE(made, nullptr);
    // The count of 1 is the creation reference, which the pool's release later drops.
    EXPECT_EQ(made->getReferenceCount(), 1u);
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(Made::create(false), nullptr);
    // A failed init gives null, and the count returning to 1 shows the object it built was
    // deleted.
    EXPECT_EQ(g_alive, 1);
    pool.reset(); // the pool's release frees it
    EXPECT_EQ(g_alive, 0);
    // A null pointer comes back as null.
    EXPECT_EQ(engine::finishCreate<Made>(nullptr, true), nullptr);
}

TEST(LiveInstanceTest, TheNewestInstanceIsLiveUntilItGoes)
{
    EXPECT_EQ(Live::getInstance(), nullptr);
    // Under the default LiveFrom, each new Live becomes the instance as soon as it is constructed.
    auto* first = new Live();
    EXPECT_EQ(Live::getInstance(), first);
    auto* second = new Live();
    EXPECT_EQ(Live::getInstance(), second);
    first->release(); // an older instance going leaves the newer one live
    EXPECT_EQ(Live::getInstance(), second);
    second->release();
    EXPECT_EQ(Live::getInstance(), nullptr);
}

TEST(LiveInstanceTest, AnInstanceLiveFromMakeLiveIsNotLiveBefore)
{
    auto* first = new Later();
    // Under MakeLive, construction alone does not register the object.
    EXPECT_EQ(Later::getInstance(), nullptr);
    first->makeLive();
    auto* failed = new Later(); // never made live: its going leaves the live one
    failed->release();
    // Releasing an instance that never called makeLive leaves the live pointer as it was.
    EXPECT_EQ(Later::getInstance(), first);
    first->release();
    EXPECT_EQ(Later::getInstance(), nullptr);
}
