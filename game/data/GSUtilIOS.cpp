#include "game/data/GSUtilIOS.h"

#include "engine/core/FileUtils.h"

namespace GSUtilIOS
{
namespace
{

std::function<bool()>& padQuery()
{
    static std::function<bool()> query;
    return query;
}

} // namespace

std::string getBundleIdentifier()
{
    return engine::FileUtils::getBundleIdentifier();
}

bool isPad()
{
    const auto& query = padQuery();
    return query ? query() : false;
}

bool canExitByBackKey()
{
    return false;
}

void setPadQuery(std::function<bool()> query)
{
    padQuery() = std::move(query);
}

} // namespace GSUtilIOS
