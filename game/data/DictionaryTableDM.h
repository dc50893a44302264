#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/__Array.h"
#include "engine/core/__Dictionary.h"

#include <functional>
#include <string>
#include <vector>

/// Base of the read-only resource tables held as a dictionary of texts ("SerifuItem", "VoiceItem",
/// "TweetSerifu", "TutorialItem", "MissionInfo", "StoryInfo", "EXP"): the table "<name>.plist" found through
/// the search paths, whose root key holds an array of row dictionaries. A missing table, or one without its
/// root key, behaves as an empty one.
class DictionaryTableDM : public engine::Ref
{
public:
    /// Loads the table and keeps it; always true.
    virtual bool init();

    /// The whole table (never null; owned by the manager).
    engine::__Dictionary* getDict() const { return m_table.get(); }

    /// The named resource table as a new autoreleased dictionary; empty (logged) when missing.
    static engine::__Dictionary* loadTable(const std::string& name);

protected:
    DictionaryTableDM(std::string tableName, std::string rootKey);

    void setTable(engine::__Dictionary* table);

    /// The row dictionaries in table order (other entries skipped).
    std::vector<engine::__Dictionary*> rows() const;
    /// The first row whose `field` reads as `value`, or null.
    engine::__Dictionary* firstRow(const char* field, int value) const;
    /// A row drawn uniformly among those `matches` accepts, or null when none does.
    engine::__Dictionary* randomRow(const std::function<bool(engine::__Dictionary*)>& matches) const;

    /// Whether the row holds `field`.
    static bool has(engine::__Dictionary* row, const char* field);
    /// The text of `field` read as an integer; `fallback` when the row lacks it.
    static int intOf(engine::__Dictionary* row, const char* field, int fallback);

private:
    std::string m_tableName;
    std::string m_rootKey;
    engine::RefPtr<engine::__Dictionary> m_table;
};
