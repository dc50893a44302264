#pragma once

#include "engine/core/FileUtils.h"

#include "game/content/tables/TableValidator.h"
#include "game/content/tables/Tables.h"

#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace test
{

/// The game's tables written into the test's resource folder, ready to be read back or broken on purpose.
class ContentTest : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        for (content::TableFile& table : content::buildTables())
            m_tables[table.name] = std::move(table.content);
        writeAll();
    }

    /// Writes every table of `m_tables` into the resource folder.
    void writeAll()
    {
        for (const auto& [name, content] : m_tables)
            writeResourceTable(name, content);
    }

    std::vector<content::TableProblem> validate(const std::string& tree = "", const std::string& downloads = "")
    {
        content::TableValidator validator(resources(), tree, downloads);
        return validator.validate();
    }

    static std::string describe(const std::vector<content::TableProblem>& problems)
    {
        std::string text;
        for (const content::TableProblem& problem : problems)
            text += content::TableValidator::describe(problem) + "\n";
        return text;
    }

    /// The rows under a table's root key.
    engine::ValueVector& rows(const std::string& table, const std::string& rootKey)
    {
        return m_tables[table][rootKey].asValueVector();
    }

    std::map<std::string, engine::ValueMap> m_tables;
};

} // namespace test
