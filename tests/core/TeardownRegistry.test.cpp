/*
 * Checks the process-wide teardown registry through a fixture that registers callbacks under names
 * local to each test. Each callback records its name in ran when it fires, and TearDown removes
 * every name the test added. The tests expect run to visit stages in the order WORKERS, TEXT,
 * FILES, SETTINGS, DIAGNOSTICS, and registrations within a stage in the order they were added.
 * They also expect that re-adding a name keeps its slot or moves it to the new stage, that a null
 * callback drops the name, and that run works from a list taken before any callback executes.
 */
#include "engine/core/TeardownRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using engine::TeardownRegistry;
using engine::TeardownStage;

// Each test registers its own names and removes them again: the registry is process-wide.
class TeardownRegistryTest : public ::testing::Test
{
protected:
    // m_names can hold a name twice (t.b in the replacement test) or a name already dropped with a
    // null callback, so remove is called here on names that may no longer be registered.
    void TearDown() override
    {
        for (const std::string& name : m_names)
            TeardownRegistry::remove(name);
    }
    void add(TeardownStage stage, const std::string& name)
    {
        m_names.push_back(name);
        // The lambda captures name by value so the recorded string outlives this call. Capturing
        // this ties the callback to the fixture, which is why TearDown must remove it before the
        // fixture goes away.
        TeardownRegistry::add(stage, name, [this, name] { ran.push_back(name); });
    }
    /// The registry's order restricted to this test's names.
    std::vector<std::string> order() const
    {
        std::vector<std::string> mine;
        // Filtering walks the registry's list, so the result keeps the registry's order rather
        // than m_names's. The break stops a name listed twice in m_names from being pushed twice.
        for (const std::string& name : TeardownRegistry::getOrder())
        {
            for (const std::string& own : m_names)
            {
                if (name == own)
                {
                    mine.push_back(name);
                    break;
                }
            }
        }
        return mine;
    }

    std::vector<std::string> ran;

private:
    std::vector<std::string> m_names;
};

TEST_F(TeardownRegistryTest, StagesRunInOrderAndRegistrationsInOrderWithinAStage)
{
    add(TeardownStage::DIAGNOSTICS, "t.log");
    add(TeardownStage::FILES, "t.files");
    add(TeardownStage::TEXT, "t.fonts");
    add(TeardownStage::WORKERS, "t.pool");
    add(TeardownStage::TEXT, "t.freetype");
    add(TeardownStage::SETTINGS, "t.settings");

    // Stage order groups the names as pool (WORKERS), fonts then freetype (TEXT, in the order
    // added), files, settings, log, whatever order the add calls came in.
    const std::vector<std::string> expected = {"t.pool", "t.fonts", "t.freetype", "t.files", "t.settings", "t.log"};
    EXPECT_EQ(order(), expected);
    // The range spans the first stage to the last, so every registration here fires exactly once.
    TeardownRegistry::run(TeardownStage::WORKERS, TeardownStage::DIAGNOSTICS);
    std::vector<std::string> mine;
    for (const std::string& name : ran)
        mine.push_back(name);
    EXPECT_EQ(mine, expected);
}

TEST_F(TeardownRegistryTest, RunCoversOnlyTheGivenStages)
{
    add(TeardownStage::WORKERS, "t.pool");
    add(TeardownStage::TEXT, "t.fonts");
    add(TeardownStage::FILES, "t.files");
    TeardownRegistry::run(TeardownStage::TEXT, TeardownStage::TEXT);
    EXPECT_EQ(ran, (std::vector<std::string>{"t.fonts"}));
}

TEST_F(TeardownRegistryTest, RegisteringANameAgainReplacesItAndNullRemovesIt)
{
    add(TeardownStage::TEXT, "t.a");
    add(TeardownStage::TEXT, "t.b");
    int replaced = 0;
    // This add bypasses the fixture's helper, so t.a's recorder is replaced: only replaced counts,
    // and ran gets nothing for t.a.
    TeardownRegistry::add(TeardownStage::TEXT, "t.a", [&replaced] { ++replaced; }); // keeps its place
    EXPECT_EQ(order(), (std::vector<std::string>{"t.a", "t.b"}));
    // t.b still follows t.a because TEXT comes before FILES in the stage order.
    add(TeardownStage::FILES, "t.b"); // moves to its new stage
    EXPECT_EQ(order(), (std::vector<std::string>{"t.a", "t.b"}));
    // A null callback drops t.b whichever stage is passed.
    TeardownRegistry::add(TeardownStage::WORKERS, "t.b", nullptr);
    EXPECT_EQ(order(), (std::vector<std::string>{"t.a"}));

    // TEXT..FILES covers t.a, whose replacement bumps replaced to 1. t.b is gone, so ran stays
    // empty.
    TeardownRegistry::run(TeardownStage::TEXT, TeardownStage::FILES);
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(ran.empty());
}

TEST_F(TeardownRegistryTest, APurgeMayRegisterWhileTheRegistryRuns)
{
    add(TeardownStage::TEXT, "t.late");
    TeardownRegistry::add(
        TeardownStage::TEXT, "t.registering",
        [this] { TeardownRegistry::add(TeardownStage::TEXT, "t.late", [this] { ran.push_back("again"); }); });
    TeardownRegistry::run(TeardownStage::TEXT, TeardownStage::TEXT);
    // Removing the registering purge before the second run stops it from replacing t.late yet
    // again.
    TeardownRegistry::remove("t.registering");
    EXPECT_EQ(ran, (std::vector<std::string>{"t.late"})); // the list was taken before the purges ran
    // The second run fires only the callback that the first run installed for t.late.
    TeardownRegistry::run(TeardownStage::TEXT, TeardownStage::TEXT);
    EXPECT_EQ(ran, (std::vector<std::string>{"t.late", "again"}));
}

} // namespace
