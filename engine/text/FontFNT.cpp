#include "engine/text/FontFNT.h"

namespace engine
{

namespace
{
// Parsed configurations by file name; filled when bitmap fonts load.
int s_cachedConfigurations = 0;
} // namespace

void FontFNT::purgeCachedData()
{
    s_cachedConfigurations = 0;
}

int FontFNT::getCachedConfigurationCount()
{
    return s_cachedConfigurations;
}

} // namespace engine
