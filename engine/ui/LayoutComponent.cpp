/*
 * Lays out a node from its parent's size by editing position and content size through a named
 * component, then cascades down the subtree. The margin setters and refreshers record where the
 * owner sits now. The percent setters resize at once. refreshLayout feeds both axes through
 * layoutAxis, which shares one rule set for horizontal and vertical. It then refreshes every child
 * that carries the same component. A PageView owner instead has its pages' children refreshed
 * after its own layout pass.
 */
#include "engine/ui/LayoutComponent.h"

#include "engine/core/Create.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/ui/PageView.h"

#include <algorithm>
#include <new>
#include <typeinfo>

namespace engine::ui
{

// The name init gives the component, and the key refreshLayoutOfChildren uses to find it on a
// child.
const char* const LayoutComponent::kComponentName = "__ui_layout";

namespace
{

// The edge a widget is pinned to along one axis: Left or Bottom is the near
// one, Right or Top the far one.
enum class AxisEdge
{
    None,
    Near,
    Far,
    Center,
};

// A layout component's rules along one axis.
struct AxisRule
{
    AxisEdge edge = AxisEdge::None;
    bool stretch = false;
    bool percentOnly = false;
    bool usingPositionPercent = false;
    float positionPercent = 0.0f;
    bool usingPercentSize = false;
    float percentSize = 0.0f;
    float nearMargin = 0.0f;
    float farMargin = 0.0f;
    // The parent's length less both margins, at least 0. Given by the caller:
    // each axis subtracts its margins in its own order.
    float stretchedCentreSize = 0.0f;
};

// Applies `rule` to one axis of the owner: `size` and `position` come in as
// the owner's and leave as the laid-out ones.
void layoutAxis(const AxisRule& rule, float parentSize, float anchor, float& size, float& position)
{
    // Example for the None and Center-without-stretch percent cases: parentSize 300 with
    // positionPercent 0.25 gives position 75, and percentSize 0.5 gives size 150.
    switch (rule.edge)
    {
    case AxisEdge::None:
        // With no edge, the percentages apply only when stretch is off or percentOnly is set; each
        // one is used only if its own using-flag is on.
        if (!rule.stretch || rule.percentOnly)
        {
            if (rule.usingPositionPercent)
                position = parentSize * rule.positionPercent;
            if (rule.usingPercentSize)
                size = parentSize * rule.percentSize;
        }
        else
        {
            size = parentSize * rule.percentSize;
            position = rule.nearMargin + size * anchor;
        }
        break;
    case AxisEdge::Near:
        // percentOnly leaves an axis that is pinned to an edge exactly as it came in.
        if (rule.percentOnly)
            break;
        if (rule.usingPercentSize || rule.stretch)
            size = parentSize * rule.percentSize;
        // Example: nearMargin 80, anchor 0.5 and size 40 give position 100, so the near side of
        // the box sits 80 in from the parent's near edge.
        position = rule.nearMargin + anchor * size;
        break;
    case AxisEdge::Far:
        if (rule.percentOnly)
            break;
        if (rule.usingPercentSize || rule.stretch)
            size = parentSize * rule.percentSize;
        // Example: parentSize 300, farMargin 180, anchor 0.5 and size 40 give 300 - (180 + 20) =
        // 100, so the far side of the box sits 180 in from the parent's far edge.
        position = parentSize - (rule.farMargin + (1.0f - anchor) * size);
        break;
    case AxisEdge::Center:
        if (rule.percentOnly)
            break;
        if (rule.stretch)
        {
            // Stretching fills the room between the margins, then places the box from the near
            // margin by its anchor.
            size = rule.stretchedCentreSize;
            position = rule.nearMargin + anchor * size;
        }
        else
        {
            if (rule.usingPercentSize)
                size = parentSize * rule.percentSize;
            position = parentSize * rule.positionPercent;
        }
        break;
    }
}

} // namespace

LayoutComponent* LayoutComponent::create()
{
    auto* component = new (std::nothrow) LayoutComponent();
    return finishCreate(component, component && component->init());
}

LayoutComponent::LayoutComponent() = default;

bool LayoutComponent::init()
{
    if (!Component::init())
        return false;
    setName(kComponentName);
    return true;
}

// Derives both margins from the owner's current box. Example: x 100, anchor 0.5, width 40 and
// parent width 300 give left 80 and right 300 - (100 + 20) = 180. It does nothing when there is no
// owner or parent.
void LayoutComponent::refreshHorizontalMargin()
{
    Node* parent = getOwner() ? getOwner()->getParent() : nullptr;
    if (!parent)
        return;
    const Vec2& position = getOwner()->getPosition();
    const Vec2& anchor = getOwner()->getAnchorPoint();
    const Size& size = getOwner()->getContentSize();
    const Size& parentSize = parent->getContentSize();
    m_leftMargin = position.x - anchor.x * size.width;
    m_rightMargin = parentSize.width - (position.x + (1.0f - anchor.x) * size.width);
}

void LayoutComponent::refreshVerticalMargin()
{
    Node* parent = getOwner() ? getOwner()->getParent() : nullptr;
    if (!parent)
        return;
    const Vec2& position = getOwner()->getPosition();
    const Vec2& anchor = getOwner()->getAnchorPoint();
    const Size& size = getOwner()->getContentSize();
    const Size& parentSize = parent->getContentSize();
    m_bottomMargin = position.y - anchor.y * size.height;
    m_topMargin = parentSize.height - (position.y + (1.0f - anchor.y) * size.height);
}

void LayoutComponent::setUsingPercentContentSize(bool used)
{
    m_usingPercentWidth = used;
    m_usingPercentHeight = used;
}

void LayoutComponent::setPercentContentSize(const Vec2& percent)
{
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

// The percent is always stored, but the owner is resized only if it already has a parent. The
// using-flag is not touched here.
void LayoutComponent::setPercentWidth(float percent)
{
    m_percentWidth = percent;
    Node* parent = getOwner() ? getOwner()->getParent() : nullptr;
    if (!parent)
        return;
    getOwner()->setContentSize(Size(parent->getContentSize().width * percent, getOwner()->getContentSize().height));
    // The position is kept, so both horizontal margins are recomputed around the new width.
    refreshHorizontalMargin();
}

void LayoutComponent::setPercentHeight(float percent)
{
    m_percentHeight = percent;
    Node* parent = getOwner() ? getOwner()->getParent() : nullptr;
    if (!parent)
        return;
    getOwner()->setContentSize(Size(getOwner()->getContentSize().width, parent->getContentSize().height * percent));
    refreshVerticalMargin();
}

void LayoutComponent::setPositionPercentX(float percent)
{
    m_positionPercentX = percent;
    m_usingPositionPercentX = true;
}

void LayoutComponent::setPositionPercentY(float percent)
{
    m_positionPercentY = percent;
    m_usingPositionPercentY = true;
}

void LayoutComponent::refreshLayout()
{
    // An inactive component leaves the owner and its whole subtree as they are.
    if (!m_actived || !getOwner())
        return;
    Node* parent = getOwner()->getParent();
    if (!parent)
        return;
    // Holds a reference to the owner while it and its subtree are being laid out.
    RefPtr<Node> owner(getOwner());
    const Size parentSize = parent->getContentSize();
    const Vec2 anchor = getOwner()->getAnchorPoint();
    Size size = getOwner()->getContentSize();
    Vec2 position = getOwner()->getPosition();

    AxisRule horizontal;
    horizontal.edge = m_horizontalEdge == HorizontalEdge::Left     ? AxisEdge::Near
                      : m_horizontalEdge == HorizontalEdge::Right  ? AxisEdge::Far
                      : m_horizontalEdge == HorizontalEdge::Center ? AxisEdge::Center
                                                                   : AxisEdge::None;
    horizontal.stretch = m_isStretchWidthEnabled;
    horizontal.percentOnly = m_isPercentOnly;
    horizontal.usingPositionPercent = m_usingPositionPercentX;
    horizontal.positionPercent = m_positionPercentX;
    horizontal.usingPercentSize = m_usingPercentWidth;
    horizontal.percentSize = m_percentWidth;
    horizontal.nearMargin = m_leftMargin;
    horizontal.farMargin = m_rightMargin;
    horizontal.stretchedCentreSize = std::max(0.0f, parentSize.width - m_leftMargin - m_rightMargin);
    layoutAxis(horizontal, parentSize.width, anchor.x, size.width, position.x);

    AxisRule vertical;
    vertical.edge = m_verticalEdge == VerticalEdge::Bottom   ? AxisEdge::Near
                    : m_verticalEdge == VerticalEdge::Top    ? AxisEdge::Far
                    : m_verticalEdge == VerticalEdge::Center ? AxisEdge::Center
                                                             : AxisEdge::None;
    vertical.stretch = m_isStretchHeightEnabled;
    vertical.percentOnly = m_isPercentOnly;
    vertical.usingPositionPercent = m_usingPositionPercentY;
    vertical.positionPercent = m_positionPercentY;
    vertical.usingPercentSize = m_usingPercentHeight;
    vertical.percentSize = m_percentHeight;
    vertical.nearMargin = m_bottomMargin;
    vertical.farMargin = m_topMargin;
    vertical.stretchedCentreSize = std::max(0.0f, parentSize.height - m_topMargin - m_bottomMargin);
    layoutAxis(vertical, parentSize.height, anchor.y, size.height, position.y);

    // The new position and size are applied to the owner only after both axes have been worked
    // out.
    getOwner()->setPosition(position);
    getOwner()->setContentSize(size);

    const Node& laidOut = *owner;
    // The types must match exactly, so a subclass of PageView takes the ordinary path.
    if (typeid(laidOut) == typeid(PageView))
    {
        auto* view = static_cast<PageView*>(getOwner());
        // PageView runs its own layout first. The children of each page are then refreshed, rather
        // than the view's direct children.
        view->forceDoLayout();
        const Vector<Layout*> pages = view->getPages();
        for (Layout* page : pages)
            refreshLayoutOfChildren(page);
    }
    else
    {
        refreshLayoutOfChildren(getOwner());
    }
}

void refreshLayoutOfChildren(Node* node)
{
    // A copy, so refreshes that change the child list do not disturb the loop.
    const Vector<Node*> children = node->getChildren();
    for (Node* child : children)
    {
        // A child without the component is skipped, along with its whole subtree, so the cascade
        // stops there.
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::kComponentName));
        if (component && child->getParent())
            component->refreshLayout();
    }
}

} // namespace engine::ui
