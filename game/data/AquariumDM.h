#pragma once

#include "game/data/DictionaryRecordDM.h"

/// The "AquariumData" record. Unlocked aquariums: "AquariumID_%d" present for each one bought.
/// Each `create` reads the file afresh.
class AquariumDM : public DictionaryRecordDM
{
public:
    static AquariumDM* create();

    engine::__Dictionary* getAquariumData() const { return getData(); }

    AquariumDM() : DictionaryRecordDM("AquariumData") {}
};
