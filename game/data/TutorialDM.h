#pragma once

#include "game/data/DictionaryTableDM.h"

/// The tutorial lines "TutorialItem" ("serifu" rows found by "id").
class TutorialDM : public DictionaryTableDM
{
public:
    static TutorialDM* create();

    /// The first row whose "id" equals `id`, or null. The row belongs to the table.
    engine::__Dictionary* getSerifuById(int id) const;

    TutorialDM() : DictionaryTableDM("TutorialItem", "serifu") {}
};
