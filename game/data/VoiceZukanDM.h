#pragma once

#include "game/data/DictionaryRecordDM.h"

/// The "VoiceZukanItem" record. Unlocked heroine voices: "ZukanID_%d" (voice id) -> "0" unlocked and not yet played in
/// the voice collection, "1" played; absent: locked.
///
/// One shared object for the whole game: every screen that shows or changes the record works on it, so no
/// screen can write back a stale copy that loses what another screen added. `create` hands out that object
/// (loading it on first use); the record holds it, so a caller keeping it past `resetInstance` holds it in a
/// RefPtr.
class VoiceZukanDM : public DictionaryRecordDM
{
public:
    static VoiceZukanDM* create();
    /// The shared object, loaded on first use; the same as `create`.
    static VoiceZukanDM* getInstance();
    /// Drops the shared object (tests); the next use reads the file again.
    static void resetInstance();

    engine::__Dictionary* getDict() const { return getData(); }

private:
    VoiceZukanDM() : DictionaryRecordDM("VoiceZukanItem") {}

    static engine::RefPtr<VoiceZukanDM> s_instance;
};
