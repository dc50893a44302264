#pragma once

#include "game/data/DictionaryRecordDM.h"

/// The "ZukanData" record. The creature encyclopedia: "ZukanID_%d" (creature id) -> count held "0"-"9999", present once
/// the kind was caught; "ZukanFlg_%d" -> "1" while the entry shows its new mark, "0" after.
///
/// One shared object for the whole game: every screen that shows or changes the record works on it, so no
/// screen can write back a stale copy that loses what another screen added. `create` hands out that object
/// (loading it on first use); the record holds it, so a caller keeping it past `resetInstance` holds it in a
/// RefPtr.
class ZukanDM : public DictionaryRecordDM
{
public:
    static ZukanDM* create();
    /// The shared object, loaded on first use; the same as `create`.
    static ZukanDM* getInstance();
    /// Drops the shared object (tests); the next use reads the file again.
    static void resetInstance();

    engine::__Dictionary* getDict() const { return getData(); }

    /// Counts one catch of `creatureId` in memory: the first sets the count to "1" and the new mark, a repeat
    /// raises the count (at most 9999). True for the first catch.
    bool addCatch(int creatureId);

private:
    ZukanDM() : DictionaryRecordDM("ZukanData") {}

    static engine::RefPtr<ZukanDM> s_instance;
};
