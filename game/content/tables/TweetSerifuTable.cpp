#include "game/content/tables/TableSources.h"
#include "game/content/tables/TableValues.h"

namespace content
{
namespace
{

// Formats: the one "%s" receives the heroine's last line.
constexpr const char* kShareTexts[] = {
    "她对我说：「%s」",
    "今天在水族馆听到：「%s」",
    "「%s」——来自海边的她",
};

} // namespace

engine::ValueMap tweetSerifuTable()
{
    engine::ValueVector rows;
    for (const char* word : kShareTexts)
        rows.push_back(engine::Value(engine::ValueMap{{"word", tables::text(word)}}));
    return tables::root("serifu", std::move(rows));
}

} // namespace content
