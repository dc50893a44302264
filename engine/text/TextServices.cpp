#include "engine/text/TextServices.h"

#include "engine/core/TeardownRegistry.h"
#include "engine/text/FontFNT.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/SystemFontRasterizer.h"

namespace engine
{

namespace
{
void purgeTextCaches()
{
    FontFNT::purgeCachedData();
    FontFreeType::shutdownFreeType();
    SystemFontRasterizer::purgeCache();
}
} // namespace

void installTextServices()
{
    TeardownRegistry::add(TeardownStage::TEXT, "text", &purgeTextCaches);
}

} // namespace engine
