/*
 * Gives a node a second child list, kept apart from the ordinary children, for the building blocks
 * a control owns. Additions and removals share Node's helpers, tagged with ChildList::Protected,
 * and a dirty flag defers sorting to the next visit. visit interleaves the two sorted lists around
 * the node's own draw. The lifecycle notices, colour and opacity propagation, and camera mask all
 * forward to the protected list after Node's own handling.
 */
#include "engine/scene/ProtectedNode.h"

#include "engine/core/Create.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <new>

namespace engine
{

ProtectedNode* ProtectedNode::create()
{
    auto* node = new (std::nothrow) ProtectedNode();
    // Construction fails when the allocation or init fails. The outcome is passed to finishCreate.
    return finishCreate(node, node && node->init());
}

ProtectedNode::~ProtectedNode()
{
    // The list releases them after this; a child kept alive elsewhere must
    // not point back at a freed parent.
    for (Node* child : m_protectedChildren)
    {
        // The parent is cleared before unlinking, so survivors see no parent.
        child->setParent(nullptr);
        clearLink(child);
    }
}

void ProtectedNode::addProtectedChild(Node* child)
{
    if (!child)
    {
        // A null child cannot be asked for its order or tag, so defaults are passed and
        // canAddChild decides.
        addProtectedChild(child, 0, INVALID_TAG);
        return;
    }
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder)
{
    if (!child)
    {
        addProtectedChild(child, localZOrder, INVALID_TAG);
        return;
    }
    addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag)
{
    if (!canAddChild(child))
        return;

    // Reserving on the first add avoids several regrowths for a control's usual handful of parts.
    if (m_protectedChildren.empty())
        m_protectedChildren.reserve(4);

    // Marks the list so that the next visit re-sorts it.
    m_reorderProtectedChildDirty = true;
    m_protectedChildren.pushBack(child);
    joinList(child, ChildList::Protected);
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setParent(this);
    // A fresh arrival number orders this child after earlier ones with the same z.
    child->setOrderOfArrival(nextOrderOfArrival());

    // The first scene up the tree with a physics world takes the subtree in.
    for (Node* node = this; node; node = node->getParent())
    {
        auto* scene = dynamic_cast<Scene*>(node);
        if (scene && scene->getPhysicsWorld())
        {
            scene->addChildToPhysicsWorld(child);
            break;
        }
    }

    finishAdd(child, ChildList::Protected);
}

Node* ProtectedNode::getProtectedChildByTag(int tag)
{
    // The first match in list order is returned, so with duplicate tags the others are not
    // reachable here.
    for (Node* child : m_protectedChildren)
    {
        if (child && child->getTag() == tag)
            return child;
    }
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup)
{
    removeFromList(m_protectedChildren, ChildList::Protected, child, cleanup);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup)
{
    // Only the first child with this tag is removed.
    if (Node* child = getProtectedChildByTag(tag))
        removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren()
{
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup)
{
    removeAllFromList(m_protectedChildren, ChildList::Protected, cleanup);
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder)
{
    if (!child)
        return;
    m_reorderProtectedChildDirty = true;
    // A new arrival number places the child last among its z peers once the list is sorted.
    child->setOrderOfArrival(nextOrderOfArrival());
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren()
{
    if (!m_reorderProtectedChildDirty)
        return;
    // The sort is stable, so equal keys keep their current order. It runs only when an add or
    // reorder marked the list.
    std::stable_sort(m_protectedChildren.begin(), m_protectedChildren.end(), nodeComparisonLess);
    m_reorderProtectedChildDirty = false;
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!m_visible)
        return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // Every push here is matched by the pop at the end of the function.
    m_director->pushMatrix(MatrixStackType::MODELVIEW);
    m_director->loadMatrix(MatrixStackType::MODELVIEW, m_modelViewTransform);

    // Both lists must be sorted, because the loops below stop at the first child with z >= 0.
    sortAllChildren();
    sortAllProtectedChildren();

    // Retaining copies: a child's draw may remove siblings or empty either
    // list. A child taken out meanwhile is not visited.
    const Vector<Node*> children = m_children;
    const Vector<Node*> protectedChildren = m_protectedChildren;
    const ssize_t childCount = children.size();
    const ssize_t protectedCount = protectedChildren.size();
    ssize_t i = 0;
    ssize_t j = 0;

    // i and j carry over into the later loops. With ordinary z {-1, 2} and protected z {-2, 0},
    // the order is ordinary -1, protected -2, own draw, protected 0, ordinary 2.
    for (; i < childCount; ++i)
    {
        Node* child = children.at(i);
        if (!child || child->getLocalZOrder() >= 0)
            break;
        if (child->getParent() == this)
            child->visit(renderer, m_modelViewTransform, flags);
    }
    for (; j < protectedCount; ++j)
    {
        Node* child = protectedChildren.at(j);
        if (!child || child->getLocalZOrder() >= 0)
            break;
        if (child->getParent() == this)
            child->visit(renderer, m_modelViewTransform, flags);
    }

    if (isVisitableByVisitingCamera())
        draw(renderer, m_modelViewTransform, flags);

    // The remaining protected children are drawn above the node but below its ordinary
    // non-negative children.
    for (; j < protectedCount; ++j)
    {
        Node* child = protectedChildren.at(j);
        if (child && child->getParent() == this)
            child->visit(renderer, m_modelViewTransform, flags);
    }
    for (; i < childCount; ++i)
    {
        Node* child = children.at(i);
        if (child && child->getParent() == this)
            child->visit(renderer, m_modelViewTransform, flags);
    }

    m_director->popMatrix(MatrixStackType::MODELVIEW);
}

// Protected children follow the node's own work and its ordinary children.

void ProtectedNode::onEnter()
{
    const RefPtr<Node> self = holdDuringNotices();
    Node::onEnter();
    enterChildren(m_protectedChildren, ChildList::Protected);
}

void ProtectedNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    finishChildren(m_protectedChildren, ChildList::Protected);
}

void ProtectedNode::onExitTransitionDidStart()
{
    Node::onExitTransitionDidStart();
    exitStartChildren(m_protectedChildren, ChildList::Protected);
}

void ProtectedNode::onExit()
{
    const RefPtr<Node> self = holdUnlessWalked();
    Node::onExit();
    exitChildren(m_protectedChildren, ChildList::Protected);
}

void ProtectedNode::cleanup()
{
    const RefPtr<Node> self = holdUnlessWalked();
    Node::cleanup();
    cleanUpChildren(m_protectedChildren, ChildList::Protected);
}

void ProtectedNode::markBelowUnclean()
{
    Node::markBelowUnclean();
    for (Node* child : m_protectedChildren)
        markSubtreeUnclean(child);
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // For example, real 128 under parent 128 gives 128 * 128 / 255 = 64.25, which truncates to 64.
    m_displayedOpacity = static_cast<uint8_t>(m_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (m_cascadeOpacityEnabled)
    {
        // Ordinary children follow only when cascading is enabled.
        for (Node* child : m_children)
            child->updateDisplayedOpacity(m_displayedOpacity);
    }
    // The building blocks always look like the control, cascading or not.
    for (Node* child : m_protectedChildren)
        child->updateDisplayedOpacity(m_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor)
{
    m_displayedColor.r = static_cast<uint8_t>(m_realColor.r * parentColor.r / 255.0);
    m_displayedColor.g = static_cast<uint8_t>(m_realColor.g * parentColor.g / 255.0);
    m_displayedColor.b = static_cast<uint8_t>(m_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (m_cascadeColorEnabled)
    {
        for (Node* child : m_children)
            child->updateDisplayedColor(m_displayedColor);
    }
    for (Node* child : m_protectedChildren)
        child->updateDisplayedColor(m_displayedColor);
}

void ProtectedNode::disableCascadeOpacity()
{
    // Each child is fed full opacity, so it shows its own real value. Protected children are reset
    // the same way.
    m_displayedOpacity = m_realOpacity;
    for (Node* child : m_children)
        child->updateDisplayedOpacity(255);
    for (Node* child : m_protectedChildren)
        child->updateDisplayedOpacity(255);
}

void ProtectedNode::disableCascadeColor()
{
    for (Node* child : m_children)
        child->updateDisplayedColor(Color3B::WHITE);
    for (Node* child : m_protectedChildren)
        child->updateDisplayedColor(Color3B::WHITE);
}

void ProtectedNode::setCameraMask(uint16_t mask, bool applyChildren)
{
    // Protected children get the mask only when applyChildren is set.
    Node::setCameraMask(mask, applyChildren);
    if (applyChildren)
    {
        for (Node* child : m_protectedChildren)
            child->setCameraMask(mask, true);
    }
}

} // namespace engine
