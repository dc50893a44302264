/*
 * Draws a creature id for an aquarium. getRandomId reads all rows once and asks lotteryRareLv for
 * a rarity, then keeps the ids that candidates finds for it. It draws again while none are found,
 * and after that tries rarities 1 to 4 in turn. lotteryRareLv turns a roll scaled by the aquarium
 * level into a one-decimal percentage. It compares that with thresholds set by the open aquarium's
 * number, each raised by the used item's "hosei" corrections.
 */
#include "game/data/TrevanidLastInfoDM.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"

#include "game/data/DataFiles.h"
#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/ItemInfoDM.h"

#include <vector>

namespace
{

// Extra draws after the first: getRandomId loops draw 0..8, so there are nine lotteries at most.
constexpr int kRedraws = 8;

// The item's rarity corrections h[0..3]; entries it lacks count 0.
std::vector<int> corrections(int item)
{
    std::vector<int> h;
    ItemInfoDM* table = GameSettings::getInstance()->getItemInfoDM();
    // Without the table the row is empty, so every correction is 0.
    engine::ValueMap row = table ? table->getItemInfo(item) : engine::ValueMap();
    auto hosei = row.find("hosei");
    if (hosei != row.end())
    {
        for (const engine::Value& entry : hosei->second.asValueVector())
        {
            // Null entries are dropped, not kept as 0, so a gap shifts later values down: [1,
            // null, 3] gives h = [1, 3, 0, 0].
            if (!entry.isNull())
                h.push_back(entry.asInt());
        }
    }
    // Pads to four with 0 and cuts any fifth or later entry, so h[3] can always be read.
    h.resize(4, 0);
    return h;
}

} // namespace

TrevanidLastInfoDM* TrevanidLastInfoDM::create()
{
    return createDataManager<TrevanidLastInfoDM>();
}

bool TrevanidLastInfoDM::isUsableTable(const engine::ValueMap& table)
{
    return DataFiles::rowsCarry(table, "status", {"id"});
}

int TrevanidLastInfoDM::lotteryRareLv(int level, int item) const
{
    int range = 1000;
    // Each level above 1 cuts the range by a tenth, truncated: level 1 gives 1000, level 2 gives
    // 900, level 3 gives 810, level 4 gives 729.
    for (int l = 2; l <= level; ++l)
        range = static_cast<int>(range * 0.9);
    const std::vector<int> h = corrections(item);

    const int r = GSUtil::getInstance()->randomInt(1, range);
    // The roll keeps one decimal, as printed.
    const float percent = static_cast<float>(r) / static_cast<float>(range) * 100.0f;
    // E.g. range 810 and r = 4 give 0.4938..., printed "0.5", so p = 0.5; since r >= 1 and range
    // <= 1000, p is never below 0.1.
    const float p = engine::Value(engine::StringUtils::format("%.01f", percent)).asFloat();

    float rare4 = 0, rare3 = 0, rare2 = 0;
    // The aquarium number picks the thresholds; any other number returns rarity 1 without
    // consulting the roll.
    switch (GameSettings::getInstance()->getAquariumNo())
    {
    case 0:
        rare4 = 0.0f, rare3 = 0.5f, rare2 = 1.5f;
        break;
    case 1:
        rare4 = 0.5f, rare3 = 1.0f, rare2 = 2.5f;
        break;
    case 2:
        rare4 = 1.0f, rare3 = 2.0f, rare2 = 5.0f;
        break;
    case 3:
        rare4 = 3.0f, rare3 = 5.0f, rare2 = 7.0f;
        break;
    default:
        return 1;
    }
    // Checked rarest first; h[3] raises rarity 4, h[2] rarity 3, h[1] rarity 2, and h[0] is never
    // used. In aquarium 1 with no corrections, p = 2.0 passes neither 0.5 nor 1.0 but passes 2.5,
    // so it gives 2.
    if (p <= static_cast<float>(h[3]) + rare4)
        return 4;
    if (p <= static_cast<float>(h[2]) + rare3)
        return 3;
    if (p <= static_cast<float>(h[1]) + rare2)
        return 2;
    return 1;
}

std::vector<int> TrevanidLastInfoDM::candidates(const engine::ValueVector& rows, int rarity,
                                                const engine::ValueVector& excluded) const
{
    std::vector<int> ids;
    for (const engine::Value& row : rows)
    {
        const engine::ValueMap& fields = row.asValueMap();
        if (fields.empty())
            continue;
        auto rare = fields.find("rareLv");
        // A row without "rareLv" counts as -1 and never matches a drawn rarity.
        if ((rare == fields.end() ? -1 : rare->second.asInt()) != rarity)
            continue;
        auto idField = fields.find("id");
        int id = idField == fields.end() ? 0 : idField->second.asInt();
        bool isExcluded = false;
        for (const engine::Value& e : excluded)
            isExcluded = isExcluded || e.asInt() - 1 == id;
        if (!isExcluded)
            ids.push_back(id);
    }
    return ids;
}

int TrevanidLastInfoDM::getRandomId(int level, int item, const engine::ValueVector& excluded) const
{
    // Read once so that every draw filters the same rows.
    const engine::ValueVector all = rows();
    std::vector<int> ids;
    for (int draw = 0; draw <= kRedraws && ids.empty(); ++draw)
        ids = candidates(all, lotteryRareLv(level, item), excluded);
    for (int rarity = 1; rarity <= 4 && ids.empty(); ++rarity)
        ids = candidates(all, rarity, excluded);
    if (ids.empty())
    {
        engine::logWarning("Tables: TrevanidLastInfo has no creature to draw (%zu rows, %zu excluded)", all.size(),
                           excluded.size());
        return -1;
    }
    return ids[static_cast<size_t>(GSUtil::getInstance()->randomInt(0, static_cast<int>(ids.size()) - 1))];
}
