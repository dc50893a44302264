/*
 * Returns the engine's name and version as a fixed string literal.
 */
#include "engine/core/EngineVersion.h"

namespace engine
{

const char* engineVersion()
{
    return "engine 1.0";
}

} // namespace engine
