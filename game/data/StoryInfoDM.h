#pragma once

#include "game/data/DictionaryTableDM.h"

/// The story script "StoryInfo" ("info" rows with "story", the chapter, and "oped", the part: 0 opening,
/// 1 closing).
class StoryInfoDM : public DictionaryTableDM
{
public:
    static StoryInfoDM* create();

    /// A new autoreleased array of the rows of that chapter and part, in script order (the array holds its own
    /// references); empty when none.
    engine::__Array* getStoryInfoList(int chapter, int part) const;

    StoryInfoDM() : DictionaryTableDM("StoryInfo", "info") {}
};
