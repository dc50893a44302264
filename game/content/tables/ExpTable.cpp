/*
 * Builds the "exp" table: one row per chapter, each a map with the single key "storyN" holding
 * that chapter's love target as text. Example: chapter 3 gives {"story3": text(200)}.
 */
#include "engine/core/StringUtils.h"

#include "game/content/tables/TableSources.h"
#include "game/content/tables/TableValues.h"

namespace content
{
namespace
{

// Love points that fill the gauge in chapter 1..10.
constexpr int kChapterLove[] = {100, 150, 200, 260, 330, 400, 480, 560, 650, 750};

} // namespace

engine::ValueMap expTable()
{
    // Fails the build unless kChapterLove has exactly one value per chapter.
    static_assert(sizeof(kChapterLove) / sizeof(kChapterLove[0]) == kChapterCount, "one row per chapter");
    engine::ValueVector rows;
    for (int chapter = 1; chapter <= kChapterCount; ++chapter)
    {
        rows.push_back(engine::Value(engine::ValueMap{
            {engine::StringUtils::format("story%d", chapter), tables::text(kChapterLove[chapter - 1])}}));
    }
    return tables::root("exp", std::move(rows));
}

} // namespace content
