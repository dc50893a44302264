/*
 * Keeps each creature's clock in its state map. "houchi_time" marks when the creature was last
 * counted and "disp_time" sums its seconds on display. advance adds the gap between the two to
 * "disp_time" but leaves "houchi_time" untouched, so a stamp must follow or the same span is
 * counted twice. advanceAll stamps right after advancing; restoreGrowing does not stamp, and
 * saveAquarium does. readSeconds vets every stored stamp, and setClock can replace the clock
 * behind now.
 */
#include "game/data/TrevanidStateRecord.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"

#include "game/data/AquariumInfoDM.h"
#include "game/data/GameSettings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>

using engine::Value;
using engine::ValueMap;

namespace
{

// A function-local static, set up on first use; an empty function means the wall clock.
std::function<int64_t()>& installedClock()
{
    static std::function<int64_t()> installed;
    return installed;
}

// The last second of the year 9999: a later stamp, like a negative one, can only come from damage.
constexpr int64_t kLatestTime = 253402300799LL;

std::string timeText(int64_t time)
{
    // Cast to long long so "%lld" matches on every platform.
    return engine::StringUtils::format("%lld", static_cast<long long>(time));
}

// A stamp as whole seconds; false when it is no number or outside 1970..9999.
bool readSeconds(const Value& value, int64_t& seconds)
{
    switch (value.getType())
    {
    case Value::Type::INTEGER:
        // An int may be negative; the range check at the end catches that.
        seconds = value.asInt();
        break;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
    {
        const double v = value.asDouble();
        // Checked before the cast, since converting a NaN or out-of-range double to int64_t is
        // undefined; the negated form also rejects NaN.
        if (!(v >= 0.0 && v <= static_cast<double>(kLatestTime)))
            return false;
        // A fraction is truncated: 12.9 reads as 12.
        seconds = static_cast<int64_t>(v);
        break;
    }
    case Value::Type::STRING:
    {
        const std::string& text = value.asString();
        char* end = nullptr;
        // Reset so an out-of-range text (ERANGE) is noticed; end at the start means no digits.
        // Trailing text is accepted: "123abc" reads as 123.
        errno = 0;
        const long long v = std::strtoll(text.c_str(), &end, 10);
        if (errno != 0 || end == text.c_str())
            return false;
        seconds = static_cast<int64_t>(v);
        break;
    }
    default:
        return false;
    }
    // `seconds` has already been written even when this returns false ("-5" leaves -5), so callers
    // must ignore it then.
    return seconds >= 0 && seconds <= kLatestTime;
}

void warnImpossible(const ValueMap& state, const char* field, const Value& value)
{
    auto id = state.find("id");
    engine::logWarning("TrevanidStateRecord: creature %d has an impossible \"%s\" \"%s\"; counted from now",
                       id == state.end() ? -1 : id->second.asInt(), field, value.asString().c_str());
}

bool findSeconds(const ValueMap& state, const char* key, int64_t& seconds)
{
    auto it = state.find(key);
    return it != state.end() && readSeconds(it->second, seconds);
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
    // Starts from the growth row and fills only missing keys, except "disp_time", which always
    // restarts at "0".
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
    // Only a row with "tamago" (an egg) starts a continuation record.
    if (growthRow.find("tamago") == growthRow.end())
        return ValueMap();
    return ValueMap{{"houchi_time", Value(timeText(time))}, {"disp_time", Value("0")}};
}

int64_t TrevanidStateRecord::readTime(const ValueMap& state, const char* key)
{
    int64_t seconds = 0;
    // The written value is ignored on failure, hence the explicit 0.
    return findSeconds(state, key, seconds) ? seconds : 0;
}

int64_t TrevanidStateRecord::secondsAway(const ValueMap& state, int64_t time)
{
    int64_t stamped = 0;
    // A clock set back (time <= stamped) gives 0, never a negative gap.
    if (!findSeconds(state, "houchi_time", stamped) || time <= stamped)
        return 0;
    return time - stamped;
}

void TrevanidStateRecord::stamp(ValueMap& state, int64_t time)
{
    int64_t stamped = 0;
    // E.g. stamped 1000: time 900 leaves it, time 1100 writes "1100"; an unreadable stamp is
    // always overwritten.
    if (findSeconds(state, "houchi_time", stamped) && stamped > time)
        return;
    state["houchi_time"] = Value(timeText(time));
}

int TrevanidStateRecord::deathTime(const ValueMap& state)
{
    // A "last" key marks a final stage, which never disappears.
    if (state.find("last") != state.end())
        return -1;
    auto it = state.find("death_time");
    return it == state.end() ? kDefaultDeathTime : it->second.asInt();
}

bool TrevanidStateRecord::advance(ValueMap& state, int64_t time)
{
    auto stamped = state.find("houchi_time");
    if (stamped == state.end())
        return false;
    int64_t seconds = 0;
    if (!readSeconds(stamped->second, seconds))
    {
        // Kept, such a time would stop the creature for ever or kill it at once.
        warnImpossible(state, "houchi_time", stamped->second);
        // Replaced by `time`, so the secondsAway call below gives 0: the damaged span adds
        // nothing.
        stamped->second = Value(timeText(time));
    }
    auto shown = state.find("disp_time");
    double displayed = shown == state.end() ? 0.0 : shown->second.asDouble();
    // An absent "disp_time" gives 0 and passes, so `shown` is only used here when it was found.
    if (!std::isfinite(displayed) || displayed < 0.0)
    {
        warnImpossible(state, "disp_time", shown->second);
        displayed = 0.0;
        state["disp_time"] = Value(engine::StringUtils::format("%f", displayed));
    }
    const int64_t elapsed = secondsAway(state, time);
    if (elapsed >= 1)
        state["disp_time"] = Value(engine::StringUtils::format("%f", displayed + static_cast<double>(elapsed)));
    return true;
}

std::vector<TrevanidStateRecord::Creature> TrevanidStateRecord::restoreGrowing(const GameSettings& settings,
                                                                               int aquarium, int64_t time)
{
    std::vector<Creature> creatures;
    // State i and continuation i are paired by index; a skipped entry closes the gap, so later
    // creatures move down one place when saved.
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
    // Counts are written first; the stamp is applied to a copy, so `growing` stays as passed.
    settings.setTrevanidCnt(aquarium, static_cast<int>(growing.size()));
    for (size_t k = 0; k < growing.size(); ++k)
    {
        ValueMap state = growing[k].state;
        stamp(state, time);
        settings.setTrevanidMapInfo(aquarium, static_cast<int>(k), state);
        settings.setTrevanidMapKeizokuInfo(aquarium, static_cast<int>(k), growing[k].continuation);
    }
    settings.setTrevanidLastCnt(aquarium, static_cast<int>(finalIds.size()));
    for (size_t k = 0; k < finalIds.size(); ++k)
        settings.setTrevanidLastInfo(aquarium, static_cast<int>(k), finalIds[k]);
}

void TrevanidStateRecord::advanceAll(GameSettings& settings, int64_t time)
{
    for (int aquarium = 0; aquarium < AquariumInfoDM::kAquariums; ++aquarium)
    {
        const int count = settings.getTrevanidCnt(aquarium);
        for (int i = 0; i < count; ++i)
        {
            ValueMap state = settings.getTrevanidMapInfo(aquarium, i);
            // Each creature is advanced then stamped, so the next call counts only from `time`; it
            // is written back under the same index, with no compaction.
            if (state.find("last") != state.end() || !advance(state, time))
                continue;
            stamp(state, time);
            settings.setTrevanidMapInfo(aquarium, i, state);
        }
    }
}
