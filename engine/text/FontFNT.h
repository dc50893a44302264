#pragma once

namespace engine
{

/// Bitmap fonts from ".fnt" files. The parsed configurations are cached per
/// process.
class FontFNT
{
public:
    /// Empties the process-wide cache of parsed configurations.
    static void purgeCachedData();
    static int getCachedConfigurationCount();
};

} // namespace engine
