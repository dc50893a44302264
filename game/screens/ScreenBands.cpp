/*
 * window() takes the director's window size and leaves every band at its no-edge default.
 */
#include "game/screens/ScreenBands.h"

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

#include "game/screens/NodeBox.h"

#include <algorithm>

ScreenBands ScreenBands::window()
{
    ScreenBands bands;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    bands.width = win.width;
    bands.height = win.height;
    return bands;
}

ScreenBands ScreenBands::window(float topRowBottom)
{
    ScreenBands bands = window();
    bands.topRowBottom = topRowBottom;
    return bands;
}

float ScreenBands::lowestBottom(std::initializer_list<const engine::Node*> nodes)
{
    // Starts at kNoEdge and keeps the minimum: {null, a node whose world bottom is 40} gives 40,
    // and an all-null list gives kNoEdge.
    float bottom = LayoutFit::kNoEdge;
    for (const engine::Node* node : nodes)
    {
        if (node)
            bottom = std::min(bottom, NodeBox::world(node).getMinY());
    }
    return bottom;
}
