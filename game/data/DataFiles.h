#pragma once

#include "engine/core/Create.h"
#include "engine/core/Value.h"

#include <functional>
#include <initializer_list>
#include <new>
#include <string>

/// Where the game's tables and records live, and the checked loaders every data manager shares.
class DataFiles
{
public:
    /// Writable directory + "<bundle id>.<record>.svd".
    static std::string recordPath(const std::string& recordName);
    /// Writable directory + "<bundle id>.<table>.plist": the content sync's newer copy of a table.
    static std::string downloadedTablePath(const std::string& tableName);

    /// The record at `path`. A missing file is a new game: an empty map, nothing logged. A file that does not
    /// parse, or whose root is no dictionary, is renamed to "<path>.corrupt" (an earlier copy there moves on to
    /// "<path>.corrupt.N"; logged) before the empty map is returned, so the next save cannot erase what may
    /// still be recovered from it; while it cannot be renamed, saves of it fail (RecordJournal::keepBeforeWrite).
    /// A write a killed process
    /// left half done (a step, a content install) is finished first (`RecordJournal::finishLeftovers`); a step
    /// that cannot be finished yet gives the record its values (`RecordJournal::recordRead`).
    static engine::ValueMap readRecord(const std::string& path);

    /// The resource table "<table>.plist" found through the search paths; empty (logged once) when missing.
    static engine::ValueMap readResourceTable(const std::string& tableName);

    /// The downloaded copy of a table when it exists and `isUsable` accepts it; otherwise (logged when a
    /// copy was there) the resource table. A write left half done is finished first.
    static engine::ValueMap readDownloadableTable(const std::string& tableName,
                                                  const std::function<bool(const engine::ValueMap&)>& isUsable);

    /// True when `table[rootKey]` is a non-empty array of dictionaries and every non-empty one holds each
    /// of `fields`.
    static bool rowsCarry(const engine::ValueMap& table, const std::string& rootKey,
                          std::initializer_list<const char*> fields);

    /// The rows under `rootKey` (a copy), or an empty vector when the table lacks them.
    static engine::ValueVector rowsOf(const engine::ValueMap& table, const std::string& rootKey);
};

/// The two-phase construction of the data managers: allocate without throwing, `init`, autorelease; null
/// when allocation or `init` fails.
template <typename T, typename... Args> T* createDataManager(Args&&... args)
{
    T* manager = new (std::nothrow) T(std::forward<Args>(args)...);
    return engine::finishCreate(manager, manager && manager->init());
}
