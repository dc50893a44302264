#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Value.h"

#include <string>

namespace engine
{

/// Engine settings ("engine.fps", "engine.gl.projection", ...) and, once
/// probed, what the GPU can do.
class Configuration : public Ref
{
public:
    static Configuration* getInstance();
    static void destroyInstance();

    /// The value of `key`, or `defaultValue` when it is not set.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    void setValue(const std::string& key, const Value& value);

    /// Reads the GPU's limits and extensions into the configuration.
    void gatherGPUInfo();

private:
    Configuration() = default;
    ValueMap m_valueDict;
};

} // namespace engine
