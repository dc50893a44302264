#pragma once

#include "game/data/DictionaryTableDM.h"

/// The heroine's lines "SerifuItem" ("serifu" rows: "id" -1 marks a tier line, otherwise the id of the line's
/// voice; "love" the tier 0, 3 or 6). Picks follow the current story chapter. Rows returned belong to the table.
class SerifuDM : public DictionaryTableDM
{
public:
    static SerifuDM* create();

    virtual engine::__Dictionary* getData() const { return getDict(); }
    virtual void setData(engine::__Dictionary* table) { setTable(table); }

    /// A random tier line whose "love" is the chapter's tier (6 from chapter 6, 3 for 3-5, 0 for 0-2), or null.
    engine::__Dictionary* getRandomTierSerifu() const;
    /// A random ordinary line whose "love" is at most the chapter's tier (exactly 0 below chapter 3), or null.
    engine::__Dictionary* getRandomSerifu() const;

    SerifuDM() : DictionaryTableDM("SerifuItem", "serifu") {}
};
