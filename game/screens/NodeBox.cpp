/*
 * Computes axis-aligned world boxes: world converts two opposite content corners, and
 * withDescendants unions them recursively with the children's boxes.
 */
#include "game/screens/NodeBox.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

engine::Rect NodeBox::world(const engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    const engine::Vec2 low = node->convertToWorldSpace(engine::Vec2::ZERO);
    const engine::Vec2 high = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    // A negative scale turns the corners round.
    return engine::Rect(std::min(low.x, high.x), std::min(low.y, high.y), std::fabs(high.x - low.x),
                        std::fabs(high.y - low.y));
}

engine::Rect NodeBox::withDescendants(const engine::Node* node, bool shownOnly)
{
    engine::Rect box = world(node);
    for (const engine::Node* child : node->getChildren())
    {
        // A hidden child drops its whole subtree, while the node itself always counts.
        if (!shownOnly || child->isVisible())
            box = box.unionWithRect(withDescendants(child, shownOnly));
    }
    return box;
}
