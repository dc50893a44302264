#include "game/content/tables/TableSources.h"
#include "game/content/tables/TableValues.h"

namespace content
{
namespace
{

// Rows 0-3 are the reminders after 1.5, 5, 10 and 15 days away.
constexpr const char* kReminders[] = {
    "生物们想你了，快回来看看吧！",
    "水族馆里的蛋在等你照顾哦。",
    "她在等你回来，已经好几天了。",
    "好久不见！水族馆需要你的照顾。",
};

} // namespace

engine::ValueMap pushTable()
{
    engine::ValueVector rows;
    for (const char* word : kReminders)
        rows.push_back(engine::Value(engine::ValueMap{{"word", engine::Value(word)}}));
    return tables::root("status", std::move(rows));
}

} // namespace content
