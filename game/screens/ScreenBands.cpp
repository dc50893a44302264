#include "game/screens/ScreenBands.h"

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

#include "game/screens/MenuComponent.h"
#include "game/screens/NodeBox.h"

#include <algorithm>

ScreenBands ScreenBands::measure(const engine::Node* screen, float topRowBottom)
{
    ScreenBands bands;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    bands.width = win.width;
    bands.height = win.height;
    bands.topRowBottom = topRowBottom;
    // The footer looks for itself from a node up, and never changes what it finds.
    if (const MenuComponent* footer = MenuComponent::findFor(const_cast<engine::Node*>(screen)))
    {
        if (const engine::Node* owner = footer->getOwner())
        {
            bands.footerTop = owner->convertToWorldSpace(engine::Vec2(0.0f, footer->getBarTop())).y;
            bands.bannerTop = owner->convertToWorldSpace(engine::Vec2(0.0f, footer->getBannerTop())).y;
        }
    }
    return bands;
}

float ScreenBands::lowestBottom(std::initializer_list<const engine::Node*> nodes, float fallback)
{
    float bottom = fallback;
    bool any = false;
    for (const engine::Node* node : nodes)
    {
        if (!node)
            continue;
        const float edge = NodeBox::world(node).getMinY();
        bottom = any ? std::min(bottom, edge) : edge;
        any = true;
    }
    return bottom;
}
