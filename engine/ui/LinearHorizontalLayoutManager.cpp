/*
 * Places the children of a layout in a left-to-right row, in child order. Children that are not
 * widgets, or that have no linear parameter, are skipped without taking up space. Each child's
 * vertical place comes from its gravity, and its horizontal place from a running left edge. The
 * margins shift the child, and the right margin is also added to the space before the next child.
 */
#include "engine/ui/LinearHorizontalLayoutManager.h"

#include "engine/core/Create.h"
#include "engine/ui/LayoutProtocol.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/Widget.h"

#include <new>

namespace engine::ui
{

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create()
{
    auto* manager = new (std::nothrow) LinearHorizontalLayoutManager();
    return finishCreate(manager, true);
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> children = layout->getLayoutElements();
    float left = 0.0f;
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
        // Without BOTTOM or CENTER_VERTICAL gravity, the top of the child is set to the layout's
        // top. Example: layout height 100, anchor 0.5, height 20 gives y 90.
        float y = layoutSize.height - (1.0f - anchor.y) * size.height;
        switch (parameter->getGravity())
        {
        case LinearLayoutParameter::LinearGravity::BOTTOM:
            y = anchor.y * size.height;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
            // Centres the child. Example: layout height 100, anchor 0, height 20 gives 50 - 10 =
            // 40, so the child spans 40 to 60.
            y = layoutSize.height / 2.0f - (0.5f - anchor.y) * size.height;
            break;
        default:
            break;
        }
        const float x = left + anchor.x * size.width;
        const Margin& margin = parameter->getMargin();
        child->setPosition(Vec2(x + margin.left, y - margin.top));
        // The next child starts after this one's right edge, as the widget reports it, plus this
        // child's right margin.
        left = child->getRightEdge() + margin.right;
    }
}

} // namespace engine::ui
