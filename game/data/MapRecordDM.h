#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Value.h"

#include <string>

/// Base of the saved records kept as a value map ("GameData", "MissionSaveData"): one property-list file
/// "<bundle id>.<record>.svd" in the writable directory. Values keep their types; keys this version does not
/// know are kept and written back.
class MapRecordDM : public engine::Ref
{
public:
    /// Loads the record and keeps it; always true.
    virtual bool init();
    /// A copy of the map read at `init` (or set since).
    virtual engine::ValueMap getData() const;
    virtual void setData(const engine::ValueMap& data);

    /// The named record's map; empty for a new game or a damaged file (which is moved aside first).
    engine::ValueMap load(const std::string& recordName);
    /// Writes `map` (not the held one) atomically. False, logged with the path, when the write failed; the
    /// file keeps its previous content, or while the damaged file read for it cannot be moved aside (see
    /// RecordJournal::keepBeforeWrite). Also false while a step that writes the record waits (see
    /// RecordJournal::holdsBack).
    bool save(const engine::ValueMap& map);

    std::string getPath() const;

protected:
    explicit MapRecordDM(std::string recordName);

private:
    std::string m_recordName;
    engine::ValueMap m_data;
};
