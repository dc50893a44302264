#pragma once

#include "game/data/DictionaryRecordDM.h"

/// The "KakakuData" record. The store's price texts of the last price request: "KakakuValue_%d" by list index.
/// Each `create` reads the file afresh.
class KakakuValueDM : public DictionaryRecordDM
{
public:
    static KakakuValueDM* create();

    engine::__Dictionary* getKakakuData() const { return getData(); }

    KakakuValueDM() : DictionaryRecordDM("KakakuData") {}
};
