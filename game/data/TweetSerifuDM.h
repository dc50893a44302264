#pragma once

#include "game/data/DictionaryTableDM.h"

/// The share texts "TweetSerifu" ("serifu" rows with a "word").
class TweetSerifuDM : public DictionaryTableDM
{
public:
    static TweetSerifuDM* create();

    /// A random row, or null when the table is empty. The row belongs to the table.
    engine::__Dictionary* getRandomSerifu() const;

    TweetSerifuDM() : DictionaryTableDM("TweetSerifu", "serifu") {}
};
