#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/__Dictionary.h"

#include <string>

/// Base of the saved records kept as a dictionary of texts (every count or flag a "%d" text): one property-list
/// file "<bundle id>.<record>.svd" in the writable directory, loaded by `init`, written whole by `save`.
class DictionaryRecordDM : public engine::Ref
{
public:
    ~DictionaryRecordDM() override;

    /// Loads the record and keeps it; always true.
    virtual bool init();
    /// The held dictionary (never null; owned by the manager).
    virtual engine::__Dictionary* getData() const;
    /// Holds `data` instead (null is refused).
    virtual void setData(engine::__Dictionary* data);

    /// A new autoreleased dictionary of the named record's file; empty for a new game or a damaged file
    /// (which is moved aside first).
    engine::__Dictionary* load(const std::string& recordName);
    /// Writes the held dictionary atomically. False, logged with the path, when the write failed; the
    /// dictionary stays in memory for the next save; the same while the damaged file read for it cannot be
    /// moved aside (see RecordJournal::keepBeforeWrite). Also false while a step that writes the record waits
    /// (see RecordJournal::holdsBack).
    bool save();

    const std::string& getRecordName() const { return m_recordName; }
    std::string getPath() const;

protected:
    explicit DictionaryRecordDM(std::string recordName);

private:
    std::string m_recordName;
    engine::RefPtr<engine::__Dictionary> m_data;
};
