#include "game/data/TrevanidStateRecord.h"

#include "engine/core/StringUtils.h"

#include "game/data/GameSettings.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

using engine::Value;
using engine::ValueMap;

namespace
{

constexpr int kAquariums = 4;
constexpr int kDefaultDeathTime = 720;

std::function<int64_t()>& installedClock()
{
    static std::function<int64_t()> installed;
    return installed;
}

std::string timeText(int64_t time)
{
    return engine::StringUtils::format("%lld", static_cast<long long>(time));
}

} // namespace

int64_t TrevanidStateRecord::now()
{
    return installedClock() ? installedClock()() : static_cast<int64_t>(std::time(nullptr));
}

void TrevanidStateRecord::setClock(std::function<int64_t()> installed)
{
    installedClock() = std::move(installed);
}

ValueMap TrevanidStateRecord::createState(const ValueMap& growthRow, int kona, int64_t time)
{
    ValueMap state = growthRow;
    if (state.find("next_id") == state.end())
        state["next_id"] = Value(-1);
    if (state.find("growth_time") == state.end())
        state["growth_time"] = Value("-1");
    state["disp_time"] = Value("0");
    if (state.find("houchi_time") == state.end())
        state["houchi_time"] = Value(timeText(time));
    if (state.find("kona") == state.end())
        state["kona"] = Value(engine::StringUtils::format("%d", kona));
    return state;
}

ValueMap TrevanidStateRecord::createContinuation(const ValueMap& growthRow, int64_t time)
{
    if (growthRow.find("tamago") == growthRow.end())
        return ValueMap();
    return ValueMap{{"houchi_time", Value(timeText(time))}, {"disp_time", Value("0")}};
}

int64_t TrevanidStateRecord::readTime(const ValueMap& state, const char* key)
{
    auto it = state.find(key);
    if (it == state.end())
        return 0;
    if (it->second.getType() == Value::Type::INTEGER)
        return it->second.asInt();
    const std::string text = it->second.asString();
    errno = 0;
    long long seconds = std::strtoll(text.c_str(), nullptr, 10);
    return errno == 0 ? static_cast<int64_t>(seconds) : 0;
}

int TrevanidStateRecord::deathTime(const ValueMap& state)
{
    if (state.find("last") != state.end())
        return -1;
    auto it = state.find("death_time");
    return it == state.end() ? kDefaultDeathTime : it->second.asInt();
}

bool TrevanidStateRecord::advance(ValueMap& state, int64_t time)
{
    if (state.find("houchi_time") == state.end())
        return false;
    const int64_t elapsed = time - readTime(state);
    if (elapsed >= 1)
    {
        auto shown = state.find("disp_time");
        double displayed = shown == state.end() ? 0.0 : shown->second.asDouble();
        state["disp_time"] = Value(engine::StringUtils::format("%f", displayed + static_cast<double>(elapsed)));
    }
    return true;
}

std::vector<TrevanidStateRecord::Creature> TrevanidStateRecord::restoreGrowing(const GameSettings& settings,
                                                                               int aquarium, int64_t time)
{
    std::vector<Creature> creatures;
    const int count = settings.getTrevanidCnt(aquarium);
    for (int i = 0; i < count; ++i)
    {
        Creature creature{settings.getTrevanidMapInfo(aquarium, i), settings.getTrevanidMapKeizokuInfo(aquarium, i)};
        if (advance(creature.state, time))
            creatures.push_back(std::move(creature));
    }
    return creatures;
}

std::vector<int> TrevanidStateRecord::restoreFinal(const GameSettings& settings, int aquarium)
{
    std::vector<int> ids;
    const int count = settings.getTrevanidLastCnt(aquarium);
    for (int j = 0; j < count; ++j)
        ids.push_back(settings.getTrevanidLastInfo(aquarium, j));
    return ids;
}

void TrevanidStateRecord::saveAquarium(GameSettings& settings, int aquarium, const std::vector<Creature>& growing,
                                       const std::vector<int>& finalIds, int64_t time)
{
    settings.setTrevanidCnt(aquarium, static_cast<int>(growing.size()));
    for (size_t k = 0; k < growing.size(); ++k)
    {
        ValueMap state = growing[k].state;
        state["houchi_time"] = Value(timeText(time));
        settings.setTrevanidMapInfo(aquarium, static_cast<int>(k), state);
        settings.setTrevanidMapKeizokuInfo(aquarium, static_cast<int>(k), growing[k].continuation);
    }
    settings.setTrevanidLastCnt(aquarium, static_cast<int>(finalIds.size()));
    for (size_t k = 0; k < finalIds.size(); ++k)
        settings.setTrevanidLastInfo(aquarium, static_cast<int>(k), finalIds[k]);
}

void TrevanidStateRecord::advanceAll(GameSettings& settings, int64_t time)
{
    for (int aquarium = 0; aquarium < kAquariums; ++aquarium)
    {
        const int count = settings.getTrevanidCnt(aquarium);
        for (int i = 0; i < count; ++i)
        {
            ValueMap state = settings.getTrevanidMapInfo(aquarium, i);
            if (state.find("last") != state.end() || !advance(state, time))
                continue;
            state["houchi_time"] = Value(timeText(time));
            settings.setTrevanidMapInfo(aquarium, i, state);
        }
    }
}
