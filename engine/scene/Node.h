#pragma once

#include "engine/core/Ref.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace engine
{

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

/// Element of the scene graph: owns an ordered list of children (each
/// retained; the parent link is not a reference), drives the lifecycle
/// notices down the tree and reaches the Director's Scheduler,
/// ActionManager and EventDispatcher.
class Node : public Ref
{
public:
    static Node* create();

    ~Node() override;
    virtual bool init();

    // Tree.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    const std::vector<Node*>& getChildren() const { return m_children; }
    ssize_t getChildrenCount() const { return static_cast<ssize_t>(m_children.size()); }
    Node* getParent() const { return m_parent; }
    virtual void setParent(Node* parent) { m_parent = parent; }
    virtual int getLocalZOrder() const { return m_localZOrder; }
    virtual int getTag() const { return m_tag; }
    virtual void setTag(int tag) { m_tag = tag; }
    virtual const std::string& getName() const { return m_name; }
    virtual void setName(const std::string& name) { m_name = name; }

    // Lifecycle. Overrides must call the Node version.
    virtual bool isRunning() const { return m_running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void cleanup();

    // Scheduling.
    virtual Scheduler* getScheduler() const { return m_scheduler; }
    virtual ActionManager* getActionManager() const { return m_actionManager; }
    virtual EventDispatcher* getEventDispatcher() const { return m_eventDispatcher; }
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, uint32_t repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllCallbacks();
    virtual void resume();
    virtual void pause();
    virtual void update(float delta);

    /// Visits the subtree (drawing comes with the renderer).
    virtual void visit(Renderer* renderer);

protected:
    Node();
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, size_t index, bool cleanup);

    std::vector<Node*> m_children;
    Node* m_parent = nullptr;
    int m_localZOrder = 0;
    uint32_t m_orderOfArrival = 0;
    int m_tag = -1;
    std::string m_name;
    bool m_running = false;
    bool m_transitionFinished = false;
    bool m_reorderChildDirty = false;

    Scheduler* m_scheduler = nullptr; // retained
    ActionManager* m_actionManager = nullptr; // retained
    EventDispatcher* m_eventDispatcher = nullptr; // retained
};

} // namespace engine
