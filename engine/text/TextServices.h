#pragma once

namespace engine
{

/// Hands the Director the text subsystem's tear-down (bitmap-font cache,
/// FreeType handle), which its reset runs. The text library sits above the
/// Director's, so the application installs this once at start.
void installTextServices();

} // namespace engine
