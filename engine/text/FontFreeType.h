#pragma once

namespace engine
{

/// TrueType fonts rendered through FreeType. One FreeType library handle is
/// shared by every font of the process, opened on first use.
class FontFreeType
{
public:
    /// Opens the shared library handle if needed; false when FreeType fails.
    static bool initFreeType();
    /// Closes the shared handle when it is open; otherwise does nothing.
    static void shutdownFreeType();
    static bool isFreeTypeOpen();
};

} // namespace engine
