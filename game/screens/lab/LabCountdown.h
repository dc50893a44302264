#pragma once

#include "engine/core/Color4B.h"
#include "engine/core/Value.h"

#include <cstdint>
#include <string>

class GameSettings;

/// The lab hub's growth countdowns: a mirror of the saved creature maps that
/// keeps ageing while no aquarium is on screen, and the card text it gives.
///
/// Mirror keys: "TrevanidCnt_%d" (aquarium) the saved count, and
/// "TrevanidMapKeizokuInfo_%d_%d" (aquarium, index) a growing creature's saved
/// state map ("disp_time" advanced here). Final-stage and empty maps are left
/// out. Times are whole seconds as 64-bit numbers; "disp_time" is written with
/// a decimal point whatever the locale. Main thread only.
class LabCountdown
{
public:
    /// What a card shows.
    struct Display
    {
        std::string text;
        engine::Color4B colour;
        engine::Color4B outline;
        /// True for "ready to grow": the card's bell rings once.
        bool ready = false;
    };

    static constexpr int kAquariums = 4;

    /// The mirror of every aquarium's saved creatures, each advanced to `now`
    /// (the time since its "houchi_time", when 1 s or more) and stamped with it.
    static engine::ValueMap fillMirror(const GameSettings& settings, int64_t now);

    /// Ages aquarium `aquarium`'s mirrored creatures by `dt` seconds, plus the
    /// time since their "houchi_time" when `awayAdded` (back from the
    /// background), and returns the smallest time left before `growthTime`;
    /// 0 when none is mirrored. Creatures past their death time are left out.
    static double advance(engine::ValueMap& mirror, int aquarium, double growthTime, double dt, bool awayAdded,
                          int64_t now);

    /// The saved creature count the mirror holds for `aquarium`.
    static int count(const engine::ValueMap& mirror, int aquarium);

    /// The saved creatures of `aquarium` that are not past their death time
    /// (final stages and missing maps count as living).
    static int living(const engine::ValueMap& mirror, int aquarium);

    /// True when a mirrored state's time on display has reached its death time.
    static bool isDead(const engine::ValueMap& state);

    /// The card's text: "sow" for a closed or empty tank, else by the time left.
    static Display sowDisplay();
    static Display remainingDisplay(double remaining);

    static std::string mirrorKey(int aquarium, int index);
};
