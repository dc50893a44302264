#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Value.h"

#include <string>

/// Base of the read-only tables held as a value map: the creature, final-stage, growth and aquarium tables
/// (downloaded copy preferred when usable) and the notification texts (resource only). Row values keep their
/// property-list types and are read through the Value conversions.
class MapTableDM : public engine::Ref
{
public:
    /// Loads the table and keeps it; always true.
    virtual bool init();

    const engine::ValueMap& getTable() const { return m_table; }

protected:
    /// `isUsable` null: the resource table only.
    MapTableDM(std::string tableName, std::string rootKey, bool (*isUsable)(const engine::ValueMap&));

    /// The rows under the root key (a copy); empty when the table lacks them.
    engine::ValueVector rows() const;
    /// A copy of the first non-empty row whose `field` reads as `value`; an empty map when none.
    engine::ValueMap findRow(const char* field, int value) const;

    engine::ValueMap m_table;

private:
    std::string m_tableName;
    std::string m_rootKey;
    bool (*m_isUsable)(const engine::ValueMap&);
};
