#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/EventListener.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class Event;
class EventCustom;
class EventListenerCustom;
class EventListenerTouchOneByOne;
class EventTouch;
class Node;
class Touch;

/// Delivers events to registered listeners.
///
/// Listeners are filed by listener id. A listener is either tied to a node
/// (scene-graph priority: the node drawn on top hears first) or has a non-zero
/// fixed priority (negative ones hear before every scene-graph listener,
/// positive ones after). Orders are kept lazily: a change marks the id dirty
/// and the order is recomputed just before the next event of that id. Equal
/// keys keep the order of registration.
///
/// Listeners may be added and removed from inside callbacks: additions wait in
/// a queue, removals only unregister, and the lists are cleaned when the
/// outermost dispatch ends.
///
/// Touches get their own delivery: one-by-one listeners claim touches at
/// began and may swallow them; all-at-once listeners then see the touches
/// nobody swallowed.
///
/// Engine thread only.
class EventDispatcher : public Ref
{
public:
    EventDispatcher();
    ~EventDispatcher() override;

    /// Files `listener` tied to `node` (not retained). It stays paused until
    /// the node is running. Incomplete listeners are ignored.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// Files `listener` with a non-zero fixed priority. Incomplete listeners
    /// are ignored; priority 0 is refused with a log line.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    /// Files a custom listener for `eventName` with fixed priority 1 and
    /// returns it (registered only when `callback` is set).
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    /// Null or unknown listeners are ignored.
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);
    /// Removes every listener except those of the engine's internal custom events.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    /// Marks the node's subtree for a new scene-graph ordering.
    void setDirtyForNode(Node* node);

    void dispatchEvent(Event* event);

    /// A disabled dispatcher ignores every event.
    void setEnabled(bool isEnabled) { m_isEnabled = isEnabled; }
    bool isEnabled() const { return m_isEnabled; }

    /// The listeners of one listener id.
    class EventListenerVector
    {
    public:
        /// Each entry holds the dispatcher's reference to a filed listener.
        using List = std::vector<RefPtr<EventListener>>;

        bool empty() const;
        void push_back(EventListener* listener);
        void clearSceneGraphListeners() { m_sceneGraphListeners.reset(); }
        void clearFixedListeners() { m_fixedListeners.reset(); }
        List* getFixedPriorityListeners() const { return m_fixedListeners.get(); }
        List* getSceneGraphPriorityListeners() const { return m_sceneGraphListeners.get(); }
        /// Number of negative-priority listeners at the front of the sorted fixed list.
        ssize_t getGt0Index() const { return m_gt0Index; }
        void setGt0Index(ssize_t index) { m_gt0Index = index; }

    private:
        std::unique_ptr<List> m_fixedListeners;
        std::unique_ptr<List> m_sceneGraphListeners;
        ssize_t m_gt0Index = 0;
    };

private:
    enum DirtyFlag : uint32_t
    {
        NONE = 0,
        FIXED_PRIORITY = 1,
        SCENE_GRAPH_PRIORITY = 2,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY
    };

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    EventListenerVector* getListeners(const EventListener::ListenerID& listenerID) const;
    void setDirty(const EventListener::ListenerID& listenerID, uint32_t flag);
    /// Pauses or resumes the target's own listeners, registered or waiting to be added.
    void setPausedForTarget(Node* target, bool paused);
    void updateDirtyFlagForSceneGraph();
    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);
    EventListener::ListenerID getListenerIDForEvent(Event* event) const;
    void dispatchEventToListeners(EventListenerVector* listeners, const std::function<bool(EventListener*)>& onEvent);
    void dispatchTouchEventToListeners(EventListenerVector* listeners,
                                       const std::function<bool(EventListener*)>& onEvent);
    void dispatchTouchEvent(EventTouch* event);
    /// Offers each touch to the one-by-one listeners; swallowed touches leave
    /// `unswallowedTouches` when `dropSwallowed`. Whether the event was stopped.
    bool dispatchTouchesOneByOne(EventTouch* event, EventListenerVector* listeners,
                                 std::vector<Touch*>& unswallowedTouches, bool dropSwallowed);
    /// Whether `listener` holds `touch` after this event: claimed at began, or claimed earlier.
    static bool offerTouch(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch* event);
    /// Whether the event was stopped.
    bool dispatchTouchesAllAtOnce(EventTouch* event, EventListenerVector* listeners, std::vector<Touch*>& touches);
    void releaseEndedTouches(EventTouch* event);
    void updateListeners(Event* event);
    /// Clears what the dispatcher keeps in a listener it stops serving.
    static void unregister(EventListener* listener);

    std::unordered_map<EventListener::ListenerID, std::unique_ptr<EventListenerVector>> m_listenerMap;
    std::unordered_map<EventListener::ListenerID, uint32_t> m_priorityDirtyFlagMap;
    std::unordered_map<Node*, std::unique_ptr<std::vector<EventListener*>>> m_nodeListenersMap;
    std::unordered_map<Node*, int> m_nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> m_globalZOrderNodeMap;
    /// Listeners added during a dispatch, filed as the outermost one ends.
    std::vector<RefPtr<EventListener>> m_toAddedListeners;
    std::set<Node*> m_dirtyNodes;
    int m_inDispatch = 0;
    bool m_isEnabled = false;
    int m_nodePriorityIndex = 0;
    std::set<std::string> m_internalCustomListenerIDs;
};

} // namespace engine
