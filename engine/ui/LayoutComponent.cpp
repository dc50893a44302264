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

const char* const LayoutComponent::kComponentName = "__ui_layout";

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

void LayoutComponent::setPercentWidth(float percent)
{
    m_percentWidth = percent;
    Node* parent = getOwner() ? getOwner()->getParent() : nullptr;
    if (!parent)
        return;
    getOwner()->setContentSize(Size(parent->getContentSize().width * percent, getOwner()->getContentSize().height));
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
    if (!m_actived || !getOwner())
        return;
    Node* parent = getOwner()->getParent();
    if (!parent)
        return;
    RefPtr<Node> owner(getOwner());
    const Size parentSize = parent->getContentSize();
    const Vec2 anchor = getOwner()->getAnchorPoint();
    Size size = getOwner()->getContentSize();
    Vec2 position = getOwner()->getPosition();

    switch (m_horizontalEdge)
    {
    case HorizontalEdge::None:
        if (!m_isStretchWidthEnabled || m_isPercentOnly)
        {
            if (m_usingPositionPercentX)
                position.x = parentSize.width * m_positionPercentX;
            if (m_usingPercentWidth)
                size.width = parentSize.width * m_percentWidth;
        }
        else
        {
            size.width = parentSize.width * m_percentWidth;
            position.x = m_leftMargin + size.width * anchor.x;
        }
        break;
    case HorizontalEdge::Left:
        if (m_isPercentOnly)
            break;
        if (m_usingPercentWidth || m_isStretchWidthEnabled)
            size.width = parentSize.width * m_percentWidth;
        position.x = m_leftMargin + anchor.x * size.width;
        break;
    case HorizontalEdge::Right:
        if (m_isPercentOnly)
            break;
        if (m_usingPercentWidth || m_isStretchWidthEnabled)
            size.width = parentSize.width * m_percentWidth;
        position.x = parentSize.width - (m_rightMargin + (1.0f - anchor.x) * size.width);
        break;
    case HorizontalEdge::Center:
        if (m_isPercentOnly)
            break;
        if (m_isStretchWidthEnabled)
        {
            size.width = std::max(0.0f, parentSize.width - m_leftMargin - m_rightMargin);
            position.x = m_leftMargin + anchor.x * size.width;
        }
        else
        {
            if (m_usingPercentWidth)
                size.width = parentSize.width * m_percentWidth;
            position.x = parentSize.width * m_positionPercentX;
        }
        break;
    }

    switch (m_verticalEdge)
    {
    case VerticalEdge::None:
        if (!m_isStretchHeightEnabled || m_isPercentOnly)
        {
            if (m_usingPositionPercentY)
                position.y = parentSize.height * m_positionPercentY;
            if (m_usingPercentHeight)
                size.height = parentSize.height * m_percentHeight;
        }
        else
        {
            size.height = parentSize.height * m_percentHeight;
            position.y = m_bottomMargin + size.height * anchor.y;
        }
        break;
    case VerticalEdge::Bottom:
        if (m_isPercentOnly)
            break;
        if (m_usingPercentHeight || m_isStretchHeightEnabled)
            size.height = parentSize.height * m_percentHeight;
        position.y = m_bottomMargin + anchor.y * size.height;
        break;
    case VerticalEdge::Top:
        if (m_isPercentOnly)
            break;
        if (m_usingPercentHeight || m_isStretchHeightEnabled)
            size.height = parentSize.height * m_percentHeight;
        position.y = parentSize.height - (m_topMargin + (1.0f - anchor.y) * size.height);
        break;
    case VerticalEdge::Center:
        if (m_isPercentOnly)
            break;
        if (m_isStretchHeightEnabled)
        {
            size.height = std::max(0.0f, parentSize.height - m_topMargin - m_bottomMargin);
            position.y = m_bottomMargin + anchor.y * size.height;
        }
        else
        {
            if (m_usingPercentHeight)
                size.height = parentSize.height * m_percentHeight;
            position.y = parentSize.height * m_positionPercentY;
        }
        break;
    }

    getOwner()->setPosition(position);
    getOwner()->setContentSize(size);

    if (typeid(*getOwner()) == typeid(PageView))
    {
        auto* view = static_cast<PageView*>(getOwner());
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
    const Vector<Node*> children = node->getChildren();
    for (Node* child : children)
    {
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::kComponentName));
        if (component && child->getParent())
            component->refreshLayout();
    }
}

} // namespace engine::ui
