#include "engine/text/TextServices.h"

#include "engine/core/TeardownRegistry.h"
#include "engine/scene/Director.h"
#include "engine/text/FontFNT.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/LabelAtlas.h"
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

AtlasNode* makeStatsLabel(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    LabelAtlas* label = LabelAtlas::create();
    if (!label)
        return nullptr;
    // The grid is measured in texture pixels.
    label->setIgnoreContentScaleFactor(true);
    // A grid that cannot be set up leaves an empty label, not a missing one.
    label->initWithString(text, texture, itemWidth, itemHeight, startCharMap);
    return label;
}
} // namespace

void installTextServices()
{
    TeardownRegistry::add(TeardownStage::TEXT, "text", &purgeTextCaches);
    Director::setStatsLabelFactory(&makeStatsLabel);
}

} // namespace engine
