#include "engine/text/TextServices.h"

#include "engine/core/TeardownRegistry.h"
#include "engine/text/FontFNT.h"
#include "engine/text/FontFreeType.h"

namespace engine
{

namespace
{
void purgeTextCaches()
{
    FontFNT::purgeCachedData();
    FontFreeType::shutdownFreeType();
}
} // namespace

void installTextServices()
{
    TeardownRegistry::add(TeardownStage::TEXT, "text", &purgeTextCaches);
}

} // namespace engine
