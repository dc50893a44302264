#pragma once

#include "game/data/MapTableDM.h"

/// The texts of the local reminders, "Push" ("status" rows with a "word").
class PushDM : public MapTableDM
{
public:
    static PushDM* create();

    virtual engine::ValueMap getData() const { return m_table; }
    virtual void setData(const engine::ValueMap& table) { m_table = table; }

    /// A copy of row `n` (0-based); an empty map (logged) past the end.
    engine::ValueMap getPushInfo(int n) const;

    PushDM() : MapTableDM("Push", "status", nullptr) {}
};
