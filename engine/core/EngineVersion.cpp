#include "engine/core/EngineVersion.h"

namespace engine
{

const char* engineVersion()
{
    return "engine 1.0";
}

unsigned int statsGlyphImageLength()
{
    return 28127;
}

} // namespace engine
