/*
 * Keeps the fixed name lists and numbers that the art and the tables share. Each list is built
 * once, in a function-local static on the first call, and returned by reference, so every caller
 * gets the same vector.
 */
#include "game/content/SharedNames.h"

namespace content
{

const std::vector<std::string>& SharedNames::aquariumNames()
{
    static const std::vector<std::string> names{"珊瑚浅滩", "月光水母湾", "深海洞窟", "星之梦海"};
    return names;
}

const std::vector<std::string>& SharedNames::chapterTitles()
{
    static const std::vector<std::string> titles{"初次相遇", "小小的蛋",   "水族馆的秘密", "雨天的约定",
                                                 "新的伙伴", "星空下的歌", "远方的来信",   "深海之光",
                                                 "告白",     "永远在一起"};
    return titles;
}

const std::vector<std::string>& SharedNames::rarityWords()
{
    static const std::vector<std::string> words{"普通", "RARE", "SRARE", "SSRARE"};
    return words;
}

const std::vector<std::string>& SharedNames::storyBackgrounds()
{
    static const std::vector<std::string> names{"StoryBG01", "StoryBG02", "StoryBG03",   "StoryBG04",
                                                "StoryBG05", "StoryBG06", "GameBack101", "GameBack102"};
    return names;
}

const std::vector<std::string>& SharedNames::storyMusic()
{
    static const std::vector<std::string> names{"BGMStory01", "BGMStory02", "BGMStory03", "BGMStory04"};
    return names;
}

const std::vector<int>& SharedNames::creatureRarities()
{
    static const std::vector<int> rarities = []
    {
        std::vector<int> out;
        for (int id = 0; id < 40; ++id)
        {
            // Id below 16 gives 1, 16-27 gives 2, 28-35 gives 3 and 36-39 gives 4. For example, id
            // 30 fails id < 16 and id < 28 but passes id < 36, so its rarity is 3.
            out.push_back(id < 16 ? 1 : id < 28 ? 2 : id < 36 ? 3 : 4);
        }
        return out;
    }();
    return rarities;
}

const std::vector<int>& SharedNames::itemIds()
{
    static const std::vector<int> ids{100, 101, 102, 103, 104, 200, 201, 202, 203, 204};
    return ids;
}

} // namespace content
