#include "engine/text/TextServices.h"

#include "engine/scene/Director.h"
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
    Director::setTextCachePurge(&purgeTextCaches);
}

} // namespace engine
