#pragma once

namespace engine
{

/// Registers the text subsystem's tear-down (bitmap-font cache, FreeType
/// handle) for the Director's reset, and gives the Director the character-grid
/// labels of its statistics display. The application calls this once at start.
void installTextServices();

} // namespace engine
