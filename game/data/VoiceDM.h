#pragma once

#include "game/data/DictionaryTableDM.h"

/// The heroine's voice lines "VoiceItem" ("voice" rows: "id", "typeno", and "love", the chapter from which
/// the line may be drawn, 1 when absent). Rows returned belong to the table.
class VoiceDM : public DictionaryTableDM
{
public:
    static VoiceDM* create();

    /// The first row whose "id" equals `id`, or null.
    engine::__Dictionary* getVoiceById(int id) const;
    /// A random row of voice type `type` available in the current chapter, or null.
    engine::__Dictionary* getRandomVoiceByType(int type) const;
    /// A random row whose voice type lies in `range` * 1000 ... `range` * 1000 + 999, available in the
    /// current chapter, or null.
    engine::__Dictionary* getRandomVoiceByTypeRange(int range) const;

    VoiceDM() : DictionaryTableDM("VoiceItem", "voice") {}

private:
    engine::__Dictionary* randomAvailable(int lowestType, int highestType) const;
};
