/*
 * Stacks the children of a layout from the top down, in child order. Children that are not
 * widgets, or that have no linear parameter, are skipped. Each child's horizontal place comes from
 * its gravity, and its vertical place from a running top edge. That edge moves down past the
 * child's bottom and its bottom margin.
 */
#include "engine/ui/LinearVerticalLayoutManager.h"

#include "engine/core/Create.h"
#include "engine/ui/LayoutProtocol.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/Widget.h"

#include <new>

namespace engine::ui
{

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create()
{
    auto* manager = new (std::nothrow) LinearVerticalLayoutManager();
    return finishCreate(manager, true);
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    // Held for the pass.
    const Vector<Node*> children = layout->getLayoutElements();
    float top = layoutSize.height;
    for (Node* node : children)
    {
        auto* child = dynamic_cast<Widget*>(node);
        auto* parameter =
            child ? dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter(LayoutParameter::Type::LINEAR))
                  : nullptr;
        if (!parameter)
            continue;
        const Vec2& anchor = child->getAnchorPoint();
        const Size& size = child->getContentSize();
        // Default gravity sets the child's left side at 0. RIGHT sets its right side at the
        // layout's width. CENTER_HORIZONTAL centres it. Example: layout width 200, anchor 0.5,
        // width 40: right gives 180, centre gives 100.
        float x = anchor.x * size.width;
        switch (parameter->getGravity())
        {
        case LinearLayoutParameter::LinearGravity::RIGHT:
            x = layoutSize.width - (1.0f - anchor.x) * size.width;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
            x = layoutSize.width / 2.0f - (0.5f - anchor.x) * size.width;
            break;
        default:
            break;
        }
        // Example: top 300, anchor 0.5, height 40 gives y 280, before the top margin lowers it.
        const float y = top - (1.0f - anchor.y) * size.height;
        const Margin& margin = parameter->getMargin();
        child->setPosition(Vec2(x + margin.left, y - margin.top));
        // Reads back the position that was just set, so the top margin is included. The next top
        // is this child's bottom edge less its bottom margin.
        top = child->getPosition().y - anchor.y * size.height - margin.bottom;
    }
}

} // namespace engine::ui
