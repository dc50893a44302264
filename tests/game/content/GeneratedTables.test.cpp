#include "game/content/tables/TableValidator.h"

#include "tests/game/content/ContentFixture.h"

#include <gtest/gtest.h>

namespace
{

using GeneratedTablesTest = test::ContentTest;

// The tables the generator wrote into the resources tree pass every rule, and every file, frame, sound and
// glyph they name is in the tree.
TEST_F(GeneratedTablesTest, NameOnlyWhatTheTreeHolds)
{
    content::TableValidator validator(GAME_RESOURCES_DIR, GAME_RESOURCES_DIR);
    const auto problems = validator.validate();
    EXPECT_TRUE(problems.empty()) << describe(problems);
    EXPECT_GT(validator.namedResources().size(), 300u);
}

// The downloadable copies in the fixture folder read back as the game reads a downloaded table.
TEST_F(GeneratedTablesTest, FixturesReadAsDownloadedTables)
{
    for (const std::string& table : content::downloadableTables())
    {
        EXPECT_TRUE(files()->isFileExist(std::string(GAME_CONTENT_FIXTURES_DIR) + "/" +
                                         engine::FileUtils::getBundleIdentifier() + "." + table + ".plist"))
            << table;
    }
    content::TableValidator validator(GAME_RESOURCES_DIR, "", GAME_CONTENT_FIXTURES_DIR);
    const auto problems = validator.validate();
    EXPECT_TRUE(problems.empty()) << describe(problems);
}

} // namespace
