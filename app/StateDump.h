#pragma once

#include "engine/core/Value.h"

#include <string>

/// The saved state of the game as one JSON text, the same bytes for the same
/// state, so two runs (or a run and its restart) compare with a plain diff.
///
/// Every file under the save folder is a member named by its path relative
/// to the folder: property lists (".svd" records, ".plist" stores) as their
/// values, other files as their size and FNV-1a hash. Object members are
/// sorted by name; floats are written with all their digits.
class StateDump
{
public:
    static std::string ofFolder(const std::string& folder);
    /// One value as JSON, indented by `depth` levels of two blanks.
    static std::string toJson(const engine::Value& value, int depth = 0);
};
