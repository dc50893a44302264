#pragma once

#include "game/data/TableValidator.h"

#include <set>
#include <string>
#include <vector>

namespace content
{

using TableProblem = ::TableProblem;
using NamedResource = ::NamedResource;

/// The build's check of the shipped tables: the game's own table check (game/data), told what the art draws.
class TableValidator
{
public:
    /// As the game's check: the tables folder, the resources root (empty: no lookups) and a downloads folder.
    explicit TableValidator(std::string tablesDir, std::string treeDir = "", std::string downloadsDir = "");

    /// Every problem found, in table order, font problems last; empty when the tables are sound.
    std::vector<TableProblem> validate();

    const std::vector<NamedResource>& namedResources() const { return m_tables.namedResources(); }
    size_t rowCount() const { return m_tables.rowCount(); }

    static std::string describe(const TableProblem& problem) { return ::TableValidator::describe(problem); }
    static std::set<int> reachableRarities(const TrevanidLastInfoDM& lastInfo, int aquarium, int level, int item)
    {
        return ::TableValidator::reachableRarities(lastInfo, aquarium, level, item);
    }

private:
    ::TableValidator m_tables;
};

} // namespace content
