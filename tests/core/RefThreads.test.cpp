// Refs made and dropped on several threads: built and run under
// ThreadSanitizer too.
#include "engine/core/Ref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace
{

// A Ref with nothing added, so only the base class's id and count are exercised.
class Plain : public engine::Ref
{
};

} // namespace

TEST(RefThreads, ObjectIdsStayUniqueWhenWorkersCreateRefs)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<uint32_t>> ids(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back(
            [&ids, t]
            {
                for (int i = 0; i < kPerThread; ++i)
                {
                    // The id is assigned at construction. The retain and the two releases take the
                    // count 1, 2, 1, 0, destroying the object on the worker thread.
                    auto* ref = new Plain();
                    ids[t].push_back(ref->getObjectId());
                    ref->retain();
                    ref->release();
                    ref->release();
                }
            });
    }
    for (std::thread& worker : workers)
        worker.join();

    // Every id from every worker must be distinct: 4 × 2000 ids must give 8000 set entries.
    std::set<uint32_t> unique;
    for (const auto& list : ids)
        unique.insert(list.begin(), list.end());
    EXPECT_EQ(unique.size(), size_t(kThreads * kPerThread));
}
