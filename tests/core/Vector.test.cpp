/*
 * Tests engine::Vector as a container of reference-counted pointers: it retains each element it
 * stores and releases each element it drops. This holds on destruction, copy, assignment, move,
 * erase, clear, replace and pop. The tests expect each RefProbe to append its name to the list
 * given at construction when it dies, so release order can be read from m_died. Probes made
 * through the fixture keep one reference of their own until TearDown, so counts in tests are that
 * 1 plus the references the vectors add.
 */
#include "engine/core/Vector.h"

#include "support/LogCapture.h"
#include "support/RefProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using test::RefProbe;

namespace
{

class VectorTest : public ::testing::Test
{
protected:
    // The fixture keeps the creating reference until TearDown, so a probe stays alive however the
    // vectors under test treat it.
    RefProbe* make(const std::string& name)
    {
        auto* p = new RefProbe(&m_died, name);
        m_owned.push_back(p);
        return p;
    }
    // Runs after the test body, whose local vectors are already destroyed, so this release is the
    // last one for each fixture probe.
    void TearDown() override
    {
        for (RefProbe* p : m_owned)
            p->release();
    }

    std::vector<std::string> m_died;
    std::vector<RefProbe*> m_owned;
};

std::vector<std::string> probeNames(const engine::Vector<RefProbe*>& v)
{
    std::vector<std::string> result;
    for (RefProbe* p : v)
        result.push_back(p->getName());
    return result;
}

} // namespace

TEST_F(VectorTest, PushBackRetainsAndDestructionReleases)
{
    RefProbe* a = make("a");
    {
        engine::Vector<RefProbe*> v(4);
        EXPECT_GE(v.capacity(), 4);
        v.pushBack(a);
        v.pushBack(a);
        // 1 from make plus one per pushBack: storing the same pointer twice retains it twice.
        EXPECT_EQ(a->getReferenceCount(), 3u);
        EXPECT_EQ(v.size(), 2);
    }
    EXPECT_EQ(a->getReferenceCount(), 1u);
}

TEST_F(VectorTest, CopyRetainsEachAndAssignmentReplaces)
{
    RefProbe* a = make("a");
    RefProbe* b = make("b");
    engine::Vector<RefProbe*> v;
    v.pushBack(a);
    v.pushBack(b);

    engine::Vector<RefProbe*> copy(v);
    // a is held by the fixture, v and copy: 1 + 1 + 1 = 3.
    EXPECT_EQ(a->getReferenceCount(), 3u);
    EXPECT_EQ(probeNames(copy), (std::vector<std::string>{"a", "b"}));

    engine::Vector<RefProbe*> other;
    other.pushBack(b);
    // Assignment releases copy's a and b and retains other's b. a drops to 2 (fixture, v), and b
    // rises to 4 (fixture, v, other, copy).
    copy = other;
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_EQ(b->getReferenceCount(), 4u);
    const auto& itself = copy;
    // Self-assignment must leave every count as it was.
    copy = itself;
    EXPECT_EQ(b->getReferenceCount(), 4u);

    // The move hands over copy's references without retaining, so b stays at 4 and the source is
    // left empty.
    engine::Vector<RefProbe*> moved(std::move(copy));
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(b->getReferenceCount(), 4u);
}

TEST_F(VectorTest, EraseReleasesAndReturnsTheFollowingElement)
{
    engine::Vector<RefProbe*> v;
    // Each probe is released right after pushBack, so the vector holds the only reference and
    // removing an element destroys it at once.
    for (const char* name : {"a", "b", "c"})
    {
        auto* p = new RefProbe(&m_died, name);
        v.pushBack(p);
        p->release();
    }
    // Erasing index 1 destroys b and returns an iterator to c, which shifted into its place.
    auto next = v.erase(1);
    EXPECT_EQ((*next)->getName(), "c");
    EXPECT_EQ(m_died, std::vector<std::string>{"b"});
    EXPECT_EQ(probeNames(v), (std::vector<std::string>{"a", "c"}));

    // Erasing the last element returns end().
    next = v.erase(1);
    EXPECT_EQ(next, v.end());

    v.eraseObject(v.at(0));
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(m_died, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(VectorTest, ClearReleasesFirstToLastAndKeepsCapacity)
{
    engine::Vector<RefProbe*> v;
    for (const char* name : {"a", "b", "c"})
    {
        auto* p = new RefProbe(&m_died, name);
        v.pushBack(p);
        p->release();
    }
    ssize_t capacity = v.capacity();
    v.clear();
    // clear releases the elements from first to last.
    EXPECT_EQ(m_died, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.capacity(), capacity);
}

TEST_F(VectorTest, InsertReplaceFindAndNullRefused)
{
    test::LogCapture log;
    RefProbe* a = make("a");
    RefProbe* b = make("b");
    RefProbe* c = make("c");
    engine::Vector<RefProbe*> v;
    v.pushBack(a);
    v.insert(0, b);
    // A null pointer is refused with a warning, leaving the contents b, a.
    v.pushBack(nullptr);
    EXPECT_EQ(probeNames(v), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(v.getIndex(a), 1);
    // getIndex gives -1 for an object that is not stored.
    EXPECT_EQ(v.getIndex(c), -1);
    EXPECT_TRUE(v.contains(b));

    v.replace(0, c);
    // replace releases b back to its fixture reference alone and retains c.
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(c->getReferenceCount(), 2u);

    // Appending the vector to itself copies its current elements once, so c, a becomes c, a, c, a.
    v.pushBack(v);
    EXPECT_EQ(probeNames(v), (std::vector<std::string>{"c", "a", "c", "a"}));
    // The true argument removes every occurrence of c, not only the first. c drops back to its
    // fixture reference.
    v.eraseObject(c, true);
    EXPECT_EQ(probeNames(v), (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(c->getReferenceCount(), 1u);
    v.popBack();
    // popBack releases one of the two a entries: fixture 1 + the one left in v = 2.
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_TRUE(log.contains("Vector: can't add a null object", engine::LogLevel::Warning));
}
