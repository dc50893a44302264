#include "engine/scene/Node.h"

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"

#include <algorithm>
#include <new>

namespace engine
{

namespace
{
uint32_t s_globalOrderOfArrival = 0;
} // namespace

Node* Node::create()
{
    auto* node = new (std::nothrow) Node();
    if (node && node->init())
    {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Node::Node()
{
    Director* director = Director::getInstance();
    m_scheduler = director->getScheduler();
    m_actionManager = director->getActionManager();
    m_eventDispatcher = director->getEventDispatcher();
    m_scheduler->retain();
    m_actionManager->retain();
    m_eventDispatcher->retain();
}

Node::~Node()
{
    for (Node* child : m_children)
    {
        child->m_parent = nullptr;
        child->release();
    }
    m_actionManager->removeAllActionsFromTarget(this);
    m_scheduler->unscheduleAllForTarget(this);
    m_eventDispatcher->release();
    m_actionManager->release();
    m_scheduler->release();
}

bool Node::init()
{
    return true;
}

void Node::addChild(Node* child)
{
    addChild(child, child ? child->m_localZOrder : 0, child ? child->m_tag : -1);
}

void Node::addChild(Node* child, int localZOrder)
{
    addChild(child, localZOrder, child ? child->m_tag : -1);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    if (!child)
    {
        log("Node: can't add a null child to '%s'", m_name.c_str());
        return;
    }
    if (child->m_parent)
    {
        log("Node: can't add child '%s' to '%s', it already has a parent", child->m_name.c_str(), m_name.c_str());
        return;
    }
    for (Node* n = this; n; n = n->m_parent)
    {
        if (n == child)
        {
            log("Node: can't add '%s' under itself or its own descendant", child->m_name.c_str());
            return;
        }
    }
    insertChild(child, localZOrder);
    child->m_tag = tag;
    child->setParent(this);
    if (m_running)
    {
        child->onEnter();
        if (m_transitionFinished)
            child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int localZOrder)
{
    m_reorderChildDirty = true;
    child->retain();
    m_children.push_back(child);
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = ++s_globalOrderOfArrival;
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (m_parent)
        m_parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup)
{
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        return;
    detachChild(child, static_cast<size_t>(found - m_children.begin()), cleanup);
}

void Node::detachChild(Node* child, size_t index, bool cleanup)
{
    if (m_running)
    {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup)
        child->cleanup();
    child->setParent(nullptr);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    child->release();
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    std::vector<Node*> children;
    children.swap(m_children);
    for (Node* child : children)
    {
        if (m_running)
        {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup)
            child->cleanup();
        child->setParent(nullptr);
    }
    for (Node* child : children)
        child->release();
}

// Children are walked over a copy: a lifecycle call may change the list.
void Node::onEnter()
{
    m_transitionFinished = false;
    for (Node* child : std::vector<Node*>(m_children))
        child->onEnter();
    resume();
    m_running = true;
}

void Node::onEnterTransitionDidFinish()
{
    m_transitionFinished = true;
    for (Node* child : std::vector<Node*>(m_children))
        child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart()
{
    for (Node* child : std::vector<Node*>(m_children))
        child->onExitTransitionDidStart();
}

void Node::onExit()
{
    pause();
    m_running = false;
    for (Node* child : std::vector<Node*>(m_children))
        child->onExit();
}

void Node::cleanup()
{
    m_actionManager->removeAllActionsFromTarget(this);
    unscheduleAllCallbacks();
    for (Node* child : std::vector<Node*>(m_children))
        child->cleanup();
}

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    m_scheduler->scheduleUpdate(this, priority, !m_running);
}

void Node::unscheduleUpdate()
{
    m_scheduler->unscheduleUpdate(this);
}

void Node::schedule(SEL_SCHEDULE selector)
{
    schedule(selector, 0.0f, kRepeatForever, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval)
{
    schedule(selector, interval, kRepeatForever, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, uint32_t repeat, float delay)
{
    m_scheduler->schedule(selector, this, interval, repeat, delay, !m_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay)
{
    schedule(selector, 0.0f, 0, delay);
}

void Node::unschedule(SEL_SCHEDULE selector)
{
    if (selector)
        m_scheduler->unschedule(selector, this);
}

void Node::unscheduleAllCallbacks()
{
    m_scheduler->unscheduleAllForTarget(this);
}

void Node::resume()
{
    m_scheduler->resumeTarget(this);
    m_actionManager->resumeTarget(this);
}

void Node::pause()
{
    m_scheduler->pauseTarget(this);
    m_actionManager->pauseTarget(this);
}

void Node::update(float)
{
}

void Node::visit(Renderer* renderer)
{
    for (Node* child : m_children)
        child->visit(renderer);
}

} // namespace engine
