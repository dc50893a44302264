#pragma once

#include "game/data/DictionaryTableDM.h"

/// The love points each story chapter needs, "EXP" (row n - 1 of "exp" holds "story<n>").
class ExpDM : public DictionaryTableDM
{
public:
    static ExpDM* create();

    /// The love points of `chapter`; 0 (logged) for a chapter the table does not have.
    int getExp(int chapter) const;

    ExpDM() : DictionaryTableDM("EXP", "exp") {}
};
