#pragma once

#include "engine/core/Value.h"

#include <cstdint>
#include <functional>
#include <vector>

class GameSettings;

/// The saved state of the creatures in the aquariums, kept in the GameSettings save map per aquarium a:
/// "TrevanidCntKey_<a>" growing creatures, each with a state map "TrevanidMapInfo_<a>_<i>" (its growth row
/// extended with "disp_time", "houchi_time", "kona", ...) and a continuation map
/// "TrevanidMapKeizokuInfo_<a>_<i>" (the egg's creation time, carried through every stage it grows into);
/// "TrevanidLastCntKey_<a>" final-stage creatures, each "TrevanidLastInfo_<a>_<j>" its creature id.
///
/// Times are whole seconds since 1970 as 64-bit numbers (so they stay right after 2038), "houchi_time" written
/// as a decimal text; "disp_time" is a "%f" text with a decimal point whatever the locale. The clock is
/// injectable for tests and scripted play. Main thread only.
class TrevanidStateRecord
{
public:
    /// One growing creature: its state map and its continuation map.
    struct Creature
    {
        engine::ValueMap state;
        engine::ValueMap continuation;
    };

    /// The wall clock in seconds, or the installed one.
    static int64_t now();
    /// Installs a clock (null: the wall clock).
    static void setClock(std::function<int64_t()> clock);

    /// The state map of a creature created from its growth row with the given "kona" value.
    static engine::ValueMap createState(const engine::ValueMap& growthRow, int kona, int64_t time);
    /// The continuation map of a new creature: the creation time for an egg, empty otherwise.
    static engine::ValueMap createContinuation(const engine::ValueMap& growthRow, int64_t time);

    /// Adds the time since "houchi_time" to "disp_time" when it is 1 s or more (a clock set back leaves the
    /// state alone). False when the state has no "houchi_time". A damaged time is replaced first (logged):
    /// a "houchi_time" that is no whole number of seconds between 1970 and 9999 by `time`, a "disp_time" that
    /// is not finite or is negative by 0, so the creature counts from `time` on.
    static bool advance(engine::ValueMap& state, int64_t time);
    /// Sets "houchi_time" to `time` unless it already holds a later one: a stamp never moves backwards, so a
    /// clock set back and forward again neither kills a creature nor grants it time.
    static void stamp(engine::ValueMap& state, int64_t time);
    /// Seconds from "houchi_time" to `time`; 0 when negative or when the state has no usable "houchi_time".
    static int64_t secondsAway(const engine::ValueMap& state, int64_t time);
    /// The seconds on display of a creature whose growth row or state names no "death_time".
    static constexpr int kDefaultDeathTime = 720;

    /// Seconds on display after which the creature disappears: "death_time", kDefaultDeathTime when absent;
    /// negative (never) for a final stage.
    static int deathTime(const engine::ValueMap& state);
    /// "houchi_time" as seconds; 0 when absent, not a number or outside 1970..9999.
    static int64_t readTime(const engine::ValueMap& state, const char* key = "houchi_time");

    /// The growing creatures saved for `aquarium`, each advanced to `time`; entries without "houchi_time"
    /// are skipped.
    static std::vector<Creature> restoreGrowing(const GameSettings& settings, int aquarium, int64_t time);
    /// The creature ids of the final-stage creatures saved for `aquarium`.
    static std::vector<int> restoreFinal(const GameSettings& settings, int aquarium);

    /// Writes the aquarium's creatures into the save map, each state stamped with `time`. Entries
    /// past the new counts stay but are ignored. The caller saves GameSettings afterwards.
    static void saveAquarium(GameSettings& settings, int aquarium, const std::vector<Creature>& growing,
                             const std::vector<int>& finalIds, int64_t time);

    /// The lab hub's view: every growing creature of every aquarium (final stages skipped) advanced to `time`
    /// and stamped with it, written back under the key it was read from.
    static void advanceAll(GameSettings& settings, int64_t time);
};
