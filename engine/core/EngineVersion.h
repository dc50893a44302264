#pragma once

namespace engine
{

/// The engine's name and version, "engine 1.0".
const char* engineVersion();

/// Byte length of the built-in glyph image of the statistics display.
unsigned int statsGlyphImageLength();

} // namespace engine
