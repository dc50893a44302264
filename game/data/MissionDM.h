#pragma once

#include "game/data/DictionaryTableDM.h"

/// The missions of each story chapter "MissionInfo" ("info" rows found by "story_memo").
class MissionDM : public DictionaryTableDM
{
public:
    static MissionDM* create();

    /// The first row whose "story_memo" equals `chapter`, or null. The row belongs to the table.
    engine::__Dictionary* getMissionInfo(int chapter) const;

    MissionDM() : DictionaryTableDM("MissionInfo", "info") {}
};
