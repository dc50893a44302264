/*
 * Copies each aquarium's saved creature states into one flat map, ages them, and turns the time
 * left into card text. fillMirror writes each aquarium's count under countKey and each usable
 * state map under mirrorKey, advanced and stamped to `now`. advance then adds frame time, and away
 * time when asked, to every mirrored state's "disp_time" and returns the least time left among
 * creatures not yet dead. living and isDead read the same "disp_time", so all of these must agree
 * on the key formats built by countKey and mirrorKey.
 */
#include "game/screens/lab/LabCountdown.h"

#include "engine/core/StringUtils.h"

#include "game/data/GameSettings.h"
#include "game/data/TrevanidStateRecord.h"

#include <algorithm>

using engine::Value;
using engine::ValueMap;

namespace
{

std::string countKey(int aquarium)
{
    return engine::StringUtils::format("TrevanidCnt_%d", aquarium);
}

} // namespace

std::string LabCountdown::mirrorKey(int aquarium, int index)
{
    return engine::StringUtils::format("TrevanidMapKeizokuInfo_%d_%d", aquarium, index);
}

ValueMap LabCountdown::fillMirror(const GameSettings& settings, int64_t now)
{
    ValueMap mirror;
    for (int aquarium = 0; aquarium < kAquariums; ++aquarium)
    {
        const int saved = settings.getTrevanidCnt(aquarium);
        // The count is the saved count, not the number of mirrored maps: skipped indices leave
        // holes that every reader below must tolerate.
        mirror[countKey(aquarium)] = Value(saved);
        for (int index = 0; index < saved; ++index)
        {
            ValueMap state = settings.getTrevanidMapInfo(aquarium, index);
            // Empty maps and maps holding "last" are never mirrored; readers treat a missing entry
            // as not dead and skip it when ageing.
            if (state.empty() || state.count("last"))
                continue;
            // The state is stamped with `now` only when advance reports it moved the state on.
            if (TrevanidStateRecord::advance(state, now))
                TrevanidStateRecord::stamp(state, now);
            mirror[mirrorKey(aquarium, index)] = Value(std::move(state));
        }
    }
    return mirror;
}

int LabCountdown::count(const ValueMap& mirror, int aquarium)
{
    auto found = mirror.find(countKey(aquarium));
    // An aquarium with no count key reads as 0 creatures, so its loops do nothing.
    return found == mirror.end() ? 0 : found->second.asInt();
}

bool LabCountdown::isDead(const ValueMap& state)
{
    const int death = TrevanidStateRecord::deathTime(state);
    // A negative death time means the creature has no death time and is never dead.
    if (death < 0)
        return false;
    auto disp = state.find("disp_time");
    // A state without "disp_time" is not yet dead. Example: death 300, disp_time "300.000000" →
    // dead.
    return disp != state.end() && disp->second.asDouble() >= static_cast<double>(death);
}

int LabCountdown::living(const ValueMap& mirror, int aquarium)
{
    const int saved = count(mirror, aquarium);
    int alive = saved;
    for (int index = 0; index < saved; ++index)
    {
        auto found = mirror.find(mirrorKey(aquarium, index));
        // Missing or non-map entries stay counted as living, so living never drops below saved
        // minus mirrored.
        if (found != mirror.end() && found->second.getType() == Value::Type::MAP && isDead(found->second.asValueMap()))
            --alive;
    }
    return alive;
}

double LabCountdown::advance(ValueMap& mirror, int aquarium, double growthTime, double dt, bool awayAdded, int64_t now)
{
    bool any = false;
    double soonest = 0.0;
    const int saved = count(mirror, aquarium);
    for (int index = 0; index < saved; ++index)
    {
        auto found = mirror.find(mirrorKey(aquarium, index));
        // Holes and empty maps add nothing to the result; with no usable entry the function
        // returns 0.0.
        if (found == mirror.end() || found->second.getType() != Value::Type::MAP || found->second.asValueMap().empty())
            continue;
        ValueMap& state = found->second.asValueMap();
        double shown = 0.0;
        if (auto disp = state.find("disp_time"); disp != state.end())
            shown = disp->second.asDouble();
        // Away time is added on top of the stored time before this frame's `dt`.
        if (awayAdded)
            shown += static_cast<double>(TrevanidStateRecord::secondsAway(state, now));
        shown += dt;
        // Stored back as a "%f" string, e.g. 12.5 → "12.500000"; asDouble reads it again next
        // frame.
        state["disp_time"] = Value(engine::StringUtils::format("%f", shown));
        // The aquarium lets it die on arrival: it will never grow.
        if (isDead(state))
            continue;
        // Clamped at zero so an overdue creature counts as ready. Example: growth 60, shown 45.2 →
        // 14.8; shown 70 → 0.
        const double left = std::max(0.0, growthTime - shown);
        // The first living creature seeds `soonest`; later ones can only lower it.
        soonest = any ? std::min(soonest, left) : left;
        any = true;
    }
    return soonest;
}

LabCountdown::Display LabCountdown::sowDisplay()
{
    return {"播撒粉末吧！", engine::Color4B(253, 78, 144, 255), engine::Color4B(255, 255, 255, 255), false};
}

LabCountdown::Display LabCountdown::remainingDisplay(double remaining)
{
    // Zero or less means ready: only this case sets `ready`, which the lab uses to ring the card's
    // bell.
    if (remaining <= 0.0)
        return {"可以成长哦！", engine::Color4B(255, 243, 46, 255), engine::Color4B(0, 131, 221, 255), true};
    const std::string shown =
        remaining > 99.0 ? std::string("??") : engine::StringUtils::format("%d", static_cast<int>(remaining));
    return {engine::StringUtils::format("距成长剩余%s秒", shown.c_str()), engine::Color4B(255, 255, 255, 255),
            engine::Color4B(0, 0, 0, 0), false};
}
