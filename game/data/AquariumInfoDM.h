#pragma once

#include "game/data/MapTableDM.h"

/// The four aquariums and their levels, "AquariumInfo" ("info" entries by position: "name", "description",
/// "money", "max" and "exp", the level entries with "point", "time", "mazeru" and "trevanid"); the
/// downloaded copy when it is usable, else the bundled one. Lookups outside the table give an empty map or 0
/// (logged).
class AquariumInfoDM : public MapTableDM
{
public:
    /// The aquariums the game has, and the levels of each.
    static constexpr int kAquariums = 4;
    static constexpr int kLevels = 10;

    static AquariumInfoDM* create();

    /// A copy of entry `aquarium` (0-based).
    engine::ValueMap getAquariumInfo(int aquarium) const;
    /// "point" of level entry `level` - 1.
    int getPoint(int aquarium, int level) const;
    /// "time" of the level entry, in seconds.
    float getTime(int aquarium, int level) const;
    /// "mazeru" of the level entry, rounded to two decimals.
    float getMazeru(int aquarium, int level) const;
    /// A copy of "trevanid" of the level entry (creature ids plus one); empty when it has none.
    engine::ValueVector getTrevanidList(int aquarium, int level) const;
    /// "max": how many growing creatures the aquarium holds.
    int getMax(int aquarium) const;

    /// Whether a downloaded "AquariumInfo" may replace the bundled one: 4 entries, each with "max" and exactly
    /// ten "exp" entries that carry "point", "time" and "mazeru".
    static bool isUsableTable(const engine::ValueMap& table);

    AquariumInfoDM() : MapTableDM("AquariumInfo", "info", isUsableTable) {}

private:
    engine::ValueMap levelEntry(int aquarium, int level) const;
};
