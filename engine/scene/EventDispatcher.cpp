/*
 * Routes events to listeners grouped by listener ID. Each ID's record splits its listeners into
 * scene-graph ones (priority 0, tied to a node, ordered so later-drawn nodes hear first) and
 * fixed-priority ones (negatives before the scene graph, positives after). Work during a dispatch
 * is deferred: additions queue in m_toAddedListeners, and removals only unregister. At the end of
 * the outermost dispatch, updateListeners erases unregistered entries and files the queued
 * listeners. Per-ID dirty flags and dirty nodes make sorting lazy, done at the next dispatch of
 * that ID. Touches go first to one-by-one listeners, which claim a finger at began and follow it,
 * then to all-at-once listeners with the touches nobody swallowed.
 */
#include "engine/scene/EventDispatcher.h"

#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventCustom.h"
#include "engine/scene/EventListenerCustom.h"
#include "engine/scene/EventListenerTouchAllAtOnce.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/EventTouch.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace engine
{

namespace
{

// Raises the dispatch depth for one dispatch, whichever way it returns.
class DispatchGuard
{
public:
    // Nested dispatches from inside callbacks raise the depth further; code compares it with 0 or
    // 1 to tell the outermost dispatch.
    explicit DispatchGuard(int& count) : m_count(count) { ++m_count; }
    ~DispatchGuard()
    {
        --m_count;
        ENGINE_ASSERT(m_count >= 0, "EventDispatcher: dispatch depth below zero");
    }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    int& m_count;
};

bool isEligible(const EventListener* listener)
{
    // A listener must be enabled, unpaused and still registered to hear an event; entries removed
    // during a dispatch stay in the lists but fail here.
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

using ListenerRefs = std::vector<RefPtr<EventListener>>;

ListenerRefs::iterator findListener(ListenerRefs& list, const EventListener* listener)
{
    // Matched by address, so a listener is found whatever RefPtr holds it.
    return std::find_if(list.begin(), list.end(),
                        [listener](const RefPtr<EventListener>& held) { return held.get() == listener; });
}

// Erases the entry at `position`; its reference goes only once the list is whole again.
ListenerRefs::iterator eraseListener(ListenerRefs& list, ListenerRefs::iterator position)
{
    // The list's reference is moved into `held`, so any release happens after erase, when `held`
    // leaves scope; the returned iterator lets callers keep walking.
    const RefPtr<EventListener> held = std::move(*position);
    return list.erase(position);
}

// Offers fixed-priority listeners from `index` up to `end` to `onEvent`; true once one stops the event.
// `index` is left where the run stopped so the positive-priority run can pick up after the negative one.
bool offerToFixed(const ListenerRefs& fixed, ssize_t& index, ssize_t end,
                  const std::function<bool(EventListener*)>& onEvent)
{
    // On return `index` is either end or the position of the listener that stopped the event.
    for (; index < end; ++index)
    {
        EventListener* listener = fixed[static_cast<size_t>(index)].get();
        if (isEligible(listener) && onEvent(listener))
            return true;
    }
    return false;
}

} // namespace

// --- listener list record ---------------------------------------------------

bool EventDispatcher::EventListenerVector::empty() const
{
    // A list stays null until its first listener arrives and may be reset when emptied, so null
    // counts as empty.
    return (!m_sceneGraphListeners || m_sceneGraphListeners->empty()) &&
           (!m_fixedListeners || m_fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener)
{
    // Priority 0 marks a scene-graph listener; every other priority goes to the fixed list.
    std::unique_ptr<List>& list = listener->getFixedPriority() == 0 ? m_sceneGraphListeners : m_fixedListeners;
    if (!list)
    {
        list = std::make_unique<List>();
        list->reserve(100);
    }
    list->emplace_back(listener);
}

// --- construction -----------------------------------------------------------

EventDispatcher::EventDispatcher()
{
    m_toAddedListeners.reserve(50);
    // These IDs survive removeAllEventListeners, so engine-level notifications keep their
    // listeners.
    m_internalCustomListenerIDs.insert("event_come_to_foreground");
    m_internalCustomListenerIDs.insert("event_come_to_background");
    m_internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher()
{
    ENGINE_ASSERT(m_inDispatch == 0, "EventDispatcher: destroyed while dispatching");
    // Internal ids go too: nothing may outlive the dispatcher.
    m_internalCustomListenerIDs.clear();
    // With the internal IDs gone, this removes every filed listener.
    removeAllEventListeners();
    for (RefPtr<EventListener>& listener : m_toAddedListeners)
    {
        // Queued listeners are unregistered before their last reference here goes.
        unregister(listener.get());
        listener.reset();
    }
    m_toAddedListeners.clear();
}

// --- adding -----------------------------------------------------------------

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (!listener || !listener->checkAvailable())
        return;
    // A scene-graph listener must have a node: filing, sorting and pausing all go through it.
    if (!node)
    {
        logWarning("EventDispatcher: a scene-graph listener needs a node; use a fixed priority instead");
        return;
    }
    // A listener can be filed only once, whether it is in a list or waiting in the queue.
    if (listener->isRegistered())
    {
        logWarning("EventDispatcher: listener '%s' is already registered", listener->getListenerID().c_str());
        return;
    }
    // Priority 0 routes the listener to the scene-graph list. Its paused state is left as it is;
    // forceAddEventListener unpauses it only when the node is running.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    if (!listener || !listener->checkAvailable())
        return;
    // Priority 0 marks scene-graph listeners, which need a node.
    if (fixedPriority == 0)
    {
        logWarning("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners; listener '%s' ignored",
                   listener->getListenerID().c_str());
        return;
    }
    if (listener->isRegistered())
    {
        logWarning("EventDispatcher: listener '%s' is already registered", listener->getListenerID().c_str());
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    // Fixed listeners have no node to resume them later, so they start unpaused.
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // Priority 1 puts custom listeners after all scene-graph listeners. A failed create returns
    // null, which the call above ignores.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener)
{
    ENGINE_ASSERT(findListener(m_toAddedListeners, listener) == m_toAddedListeners.end(),
                  "EventDispatcher: a listener queued to be added twice");
    // Inside a dispatch, the lists being walked must not change; the queue's RefPtr keeps the
    // listener alive until updateListeners files it.
    if (m_inDispatch == 0)
        forceAddEventListener(listener);
    else
        m_toAddedListeners.emplace_back(listener);
}

void EventDispatcher::forceAddEventListener(EventListener* listener)
{
    // Lists are only relinked outside a dispatch or as the outermost one ends.
    ENGINE_ASSERT(m_inDispatch <= 1, "EventDispatcher: a listener filed inside a nested dispatch");
    ENGINE_ASSERT(findListener(m_toAddedListeners, listener) == m_toAddedListeners.end(),
                  "EventDispatcher: a listener both waiting to be added and filed");
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    auto found = m_listenerMap.find(listenerID);
    if (found == m_listenerMap.end())
        found = m_listenerMap.emplace(listenerID, std::make_unique<EventListenerVector>()).first;
    // Removed and added again within one dispatch: the old entry, left for the
    // end of that dispatch, goes now, or the listener would be filed twice.
    for (EventListenerVector::List* list :
         {found->second->getSceneGraphPriorityListeners(), found->second->getFixedPriorityListeners()})
    {
        if (!list)
            continue;
        auto stale = findListener(*list, listener);
        if (stale != list->end())
            eraseListener(*list, stale);
    }
    // Appended at the end; the dirty flag set below places it at the next sort.
    found->second->push_back(listener);

    if (listener->getFixedPriority() == 0)
    {
        setDirty(listenerID, SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        // The node is never null here, because only addEventListenerWithSceneGraphPriority files
        // priority 0. Resuming unpauses the node's listeners and marks it dirty, so its place is
        // recomputed.
        if (node->isRunning())
            resumeEventListenersForTarget(node);
    }
    else
    {
        setDirty(listenerID, FIXED_PRIORITY);
    }
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener)
{
    // The map holds raw pointers; the references live in the record lists and the queue.
    auto& listeners = m_nodeListenersMap[node];
    if (!listeners)
        listeners = std::make_unique<std::vector<EventListener*>>();
    listeners->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto found = m_nodeListenersMap.find(node);
    if (found == m_nodeListenersMap.end())
        return;
    auto& listeners = *found->second;
    auto position = std::find(listeners.begin(), listeners.end(), listener);
    if (position != listeners.end())
        listeners.erase(position);
    // An emptied entry is dropped, so a lookup of a node in this map means it has listeners.
    if (listeners.empty())
        m_nodeListenersMap.erase(found);
}

void EventDispatcher::unregister(EventListener* listener)
{
    listener->setRegistered(false);
    // A listener that is no longer served can't hear its claimed fingers end.
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(listener)->m_claimedTouches.clear();
}

// --- removing ---------------------------------------------------------------

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (!listener)
        return;

    bool isFound = false;
    // Holds the listener until its removal is done, whichever list let it go.
    RefPtr<EventListener> removing;
    // removing takes a reference before anything else, so the listener outlives its dissociation
    // and the erase of its entry.
    auto removeFrom = [&](EventListenerVector::List* listeners)
    {
        if (!listeners)
            return;
        auto position = findListener(*listeners, listener);
        if (position == listeners->end())
            return;
        removing.reset(listener);
        unregister(listener);
        if (Node* node = listener->getAssociatedNode())
        {
            dissociateNodeAndEventListener(node, listener);
            listener->setAssociatedNode(nullptr);
        }
        // During a dispatch, the unregistered entry stays for the running loop to skip;
        // updateListeners erases it later.
        if (m_inDispatch == 0)
            eraseListener(*listeners, position);
        isFound = true;
    };

    for (auto record = m_listenerMap.begin(); record != m_listenerMap.end();)
    {
        EventListenerVector* listeners = record->second.get();
        // The fixed list is searched only when the scene-graph list lacks the listener, since a
        // listener is filed in one list only.
        removeFrom(listeners->getSceneGraphPriorityListeners());
        if (isFound)
        {
            setDirty(record->first, SCENE_GRAPH_PRIORITY);
        }
        else
        {
            removeFrom(listeners->getFixedPriorityListeners());
            if (isFound)
                setDirty(record->first, FIXED_PRIORITY);
        }

        // An emptied record goes with its dirty flag. This also clears empty records passed on the
        // way to the match.
        if (listeners->empty())
        {
            m_priorityDirtyFlagMap.erase(record->first);
            record = m_listenerMap.erase(record);
        }
        else
        {
            ++record;
        }

        if (isFound)
        {
            removing.reset();
            return;
        }
    }

    // Reached only when no record holds the listener: it may still be waiting to be filed.
    auto queued = findListener(m_toAddedListeners, listener);
    if (queued != m_toAddedListeners.end())
    {
        // Unregistered before its last reference can go.
        const RefPtr<EventListener> held = std::move(*queued);
        m_toAddedListeners.erase(queued);
        unregister(listener);
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    // Stale rank and dirty entries for the node are dropped first, so no sort uses them.
    m_nodePriorityMap.erase(target);
    m_dirtyNodes.erase(target);

    auto found = m_nodeListenersMap.find(target);
    if (found != m_nodeListenersMap.end())
    {
        // A copy: removeEventListener dissociates each listener, which edits or erases this map
        // entry.
        const std::vector<EventListener*> listeners = *found->second;
        for (EventListener* listener : listeners)
            removeEventListener(listener);
    }

    for (auto queued = m_toAddedListeners.begin(); queued != m_toAddedListeners.end();)
    {
        if ((*queued)->getAssociatedNode() == target)
        {
            // Queued listeners of the node are dropped and unregistered, so updateListeners never
            // files them.
            const RefPtr<EventListener> listener = std::move(*queued);
            queued = m_toAddedListeners.erase(queued);
            listener->setAssociatedNode(nullptr);
            unregister(listener.get());
        }
        else
        {
            ++queued;
        }
    }

    if (recursive)
    {
        // Children are walked even when the target has no listeners of its own.
        for (Node* child : target->getChildren())
            removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& id)
{
    // A copy: the argument may belong to a listener released below.
    const EventListener::ListenerID listenerID = id;

    auto found = m_listenerMap.find(listenerID);
    if (found != m_listenerMap.end())
    {
        EventListenerVector* listeners = found->second.get();
        auto removeAll = [this](EventListenerVector::List* list)
        {
            if (!list)
                return;
            for (auto position = list->begin(); position != list->end();)
            {
                EventListener* listener = position->get();
                unregister(listener);
                if (Node* node = listener->getAssociatedNode())
                {
                    dissociateNodeAndEventListener(node, listener);
                    listener->setAssociatedNode(nullptr);
                }
                // During a dispatch, entries stay in place unregistered and the record is kept;
                // updateListeners erases them.
                if (m_inDispatch == 0)
                    position = eraseListener(*list, position);
                else
                    ++position;
            }
        };
        removeAll(listeners->getSceneGraphPriorityListeners());
        removeAll(listeners->getFixedPriorityListeners());

        // The dirty flag goes even during a dispatch; the remaining entries are all unregistered
        // and need no order.
        m_priorityDirtyFlagMap.erase(listenerID);
        if (m_inDispatch == 0)
            m_listenerMap.erase(found);
    }

    // Listeners of this ID still in the queue are dropped too.
    for (auto queued = m_toAddedListeners.begin(); queued != m_toAddedListeners.end();)
    {
        if ((*queued)->getListenerID() == listenerID)
        {
            const RefPtr<EventListener> listener = std::move(*queued);
            queued = m_toAddedListeners.erase(queued);
            unregister(listener.get());
        }
        else
        {
            ++queued;
        }
    }
}

void EventDispatcher::removeAllEventListeners()
{
    bool cleanMap = true;
    // The IDs are collected first, because removing by ID erases records from m_listenerMap while
    // it is being walked.
    std::vector<EventListener::ListenerID> listenerIDs;
    listenerIDs.reserve(m_listenerMap.size());
    for (const auto& record : m_listenerMap)
    {
        if (m_internalCustomListenerIDs.count(record.first) != 0)
            cleanMap = false;
        else
            listenerIDs.push_back(record.first);
    }
    for (const EventListener::ListenerID& listenerID : listenerIDs)
        removeEventListenersForListenerID(listenerID);

    // The map is cleared only when no internal ID kept its record and no dispatch is walking it.
    if (m_inDispatch == 0 && cleanMap)
        m_listenerMap.clear();
}

// --- pausing and ordering ---------------------------------------------------

void EventDispatcher::setPausedForTarget(Node* target, bool paused)
{
    auto found = m_nodeListenersMap.find(target);
    if (found != m_nodeListenersMap.end())
    {
        for (EventListener* listener : *found->second)
            listener->setPaused(paused);
    }
    // Queued listeners of the node change too, so they arrive already paused or resumed.
    for (const RefPtr<EventListener>& listener : m_toAddedListeners)
    {
        if (listener->getAssociatedNode() == target)
            listener->setPaused(paused);
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    setPausedForTarget(target, true);
    if (recursive)
    {
        for (Node* child : target->getChildren())
            pauseEventListenersForTarget(child, true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    setPausedForTarget(target, false);
    // Resumed listeners may have changed place in the scene; dirty nodes are turned into per-ID
    // sort flags at the next dispatch.
    setDirtyForNode(target);
    if (recursive)
    {
        for (Node* child : target->getChildren())
            resumeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::setDirtyForNode(Node* node)
{
    // Only nodes with listeners are recorded, but every descendant is walked whether or not
    // `recursive` is set.
    if (m_nodeListenersMap.count(node) != 0)
        m_dirtyNodes.insert(node);
    for (Node* child : node->getChildren())
        setDirtyForNode(child);
}

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, uint32_t flag)
{
    auto found = m_priorityDirtyFlagMap.find(listenerID);
    if (found == m_priorityDirtyFlagMap.end())
        m_priorityDirtyFlagMap.emplace(listenerID, flag);
    else
        found->second |= flag;
}

void EventDispatcher::updateDirtyFlagForSceneGraph()
{
    // Runs at the start of each dispatch: each listener of a dirty node marks its ID for a
    // scene-graph re-sort.
    for (Node* node : m_dirtyNodes)
    {
        auto found = m_nodeListenersMap.find(node);
        if (found == m_nodeListenersMap.end())
            continue;
        for (EventListener* listener : *found->second)
            setDirty(listener->getListenerID(), SCENE_GRAPH_PRIORITY);
    }
    m_dirtyNodes.clear();
}

EventDispatcher::EventListenerVector* EventDispatcher::getListeners(const EventListener::ListenerID& listenerID) const
{
    auto found = m_listenerMap.find(listenerID);
    return found == m_listenerMap.end() ? nullptr : found->second.get();
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID)
{
    auto found = m_priorityDirtyFlagMap.find(listenerID);
    if (found == m_priorityDirtyFlagMap.end() || found->second == NONE)
        return;
    const uint32_t dirtyFlag = found->second;
    // Cleared before sorting, so a listener filed during the sort marks the ID again.
    found->second = NONE;

    if (dirtyFlag & FIXED_PRIORITY)
        sortEventListenersOfFixedPriority(listenerID);
    if (dirtyFlag & SCENE_GRAPH_PRIORITY)
    {
        if (Scene* root = Director::getInstance()->getRunningScene())
            sortEventListenersOfSceneGraphPriority(listenerID, root);
        else
            m_priorityDirtyFlagMap[listenerID] = SCENE_GRAPH_PRIORITY; // retried at the next event
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID)
{
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners || !listeners->getFixedPriorityListeners())
        return;
    auto& fixed = *listeners->getFixedPriorityListeners();
    // Stable: equal priorities keep the order of registration.
    std::stable_sort(fixed.begin(), fixed.end(),
                     [](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b)
                     { return a->getFixedPriority() < b->getFixedPriority(); });
    // Gt0Index is the count of negative priorities, where dispatch switches to the scene graph.
    // Example: priorities -2, -1, 1, 5 give index 2. Fixed priority is never 0, so >= 0 means
    // positive.
    ssize_t index = 0;
    for (const RefPtr<EventListener>& listener : fixed)
    {
        if (listener->getFixedPriority() >= 0)
            break;
        ++index;
    }
    listeners->setGt0Index(index);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode)
{
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners || !listeners->getSceneGraphPriorityListeners())
        return;
    auto& sceneGraph = *listeners->getSceneGraphPriorityListeners();

    // visitTarget ranks every node with listeners in m_nodePriorityMap; higher ranks are drawn
    // later.
    m_nodePriorityIndex = 0;
    m_nodePriorityMap.clear();
    visitTarget(rootNode, true);

    auto rankOf = [this](const RefPtr<EventListener>& listener)
    {
        auto found = m_nodePriorityMap.find(listener->getAssociatedNode());
        // Nodes missing from the rank map get 0 and sort last.
        return found == m_nodePriorityMap.end() ? 0 : found->second;
    };
    // Stable: listeners of one node keep the order of registration.
    std::stable_sort(sceneGraph.begin(), sceneGraph.end(),
                     [&rankOf](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b)
                     { return rankOf(a) > rankOf(b); });
}

void EventDispatcher::visitTarget(Node* node, bool isRootNode)
{
    // Children must be in z order, because the loops below stop at the first non-negative local z.
    node->sortAllChildren();
    // The node's own list: a container that forwards its children elsewhere is walked there.
    const auto& children = node->Node::getChildren();
    const ssize_t count = children.size();
    ssize_t i = 0;

    // A protected node's internal children (a scroll view's content, a
    // widget's renderers) hold listeners too: walk them in draw order so that
    // what is drawn on top hears touches first.
    auto* protectedNode = dynamic_cast<ProtectedNode*>(node);
    static const Vector<Node*> kNoChildren;
    if (protectedNode)
        protectedNode->sortAllProtectedChildren();
    const auto& internal = protectedNode ? protectedNode->getProtectedChildren() : kNoChildren;
    const ssize_t internalCount = internal.size();
    ssize_t j = 0;

    // Visit order matches drawing: negative-z children, negative-z protected children, the node
    // itself, then the rest of each list. Example: root with child A at z -1 and B at z 1 visits
    // A, root, B.
    for (; i < count; ++i)
    {
        Node* child = children.at(i);
        if (!child || child->getLocalZOrder() >= 0)
            break;
        visitTarget(child, false);
    }
    for (; j < internalCount; ++j)
    {
        Node* child = internal.at(j);
        if (!child || child->getLocalZOrder() >= 0)
            break;
        visitTarget(child, false);
    }
    if (m_nodeListenersMap.count(node) != 0)
        m_globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
    for (; j < internalCount; ++j)
    {
        if (Node* child = internal.at(j))
            visitTarget(child, false);
    }
    for (; i < count; ++i)
    {
        if (Node* child = children.at(i))
            visitTarget(child, false);
    }

    // Only the root call turns buckets into ranks: ascending global z, then visit order. In the
    // example above, with equal global z, A, root and B get ranks 1, 2 and 3.
    if (isRootNode)
    {
        std::vector<float> globalZOrders;
        globalZOrders.reserve(m_globalZOrderNodeMap.size());
        for (const auto& bucket : m_globalZOrderNodeMap)
            globalZOrders.push_back(bucket.first);
        std::sort(globalZOrders.begin(), globalZOrders.end());
        for (float globalZOrder : globalZOrders)
        {
            for (Node* n : m_globalZOrderNodeMap[globalZOrder])
                m_nodePriorityMap[n] = ++m_nodePriorityIndex;
        }
        m_globalZOrderNodeMap.clear();
    }
}

// --- dispatching ------------------------------------------------------------

EventListener::ListenerID EventDispatcher::getListenerIDForEvent(Event* event) const
{
    switch (event->getType())
    {
    case Event::Type::KEYBOARD:
        return "__engine_keyboard";
    case Event::Type::ACCELERATION:
        return "__engine_acceleration";
    case Event::Type::MOUSE:
        return EventListener::MOUSE_ID;
    case Event::Type::FOCUS:
        return EventListener::FOCUS_ID;
    case Event::Type::GAME_CONTROLLER:
        return EventListener::GAME_CONTROLLER_ID;
    case Event::Type::CUSTOM:
        return static_cast<EventCustom*>(event)->getEventName();
    default:
        // Touch events never reach this switch's lookup through dispatchEvent; they use the two
        // touch listener IDs.
        return "";
    }
}

void EventDispatcher::dispatchEvent(Event* event)
{
    if (!m_isEnabled || !event)
        return;

    // Called before the depth rises, so node changes made since the last event affect this
    // dispatch's sort.
    updateDirtyFlagForSceneGraph();
    DispatchGuard guard(m_inDispatch);

    if (event->getType() == Event::Type::TOUCH)
    {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        // The touch path runs its own updateListeners.
        return;
    }

    const EventListener::ListenerID listenerID = getListenerIDForEvent(event);
    sortEventListeners(listenerID);

    if (EventListenerVector* listeners = getListeners(listenerID))
    {
        auto onEvent = [event](EventListener* listener)
        {
            // The callback sees the listener's node as the current target, or null for a fixed
            // listener.
            event->setCurrentTarget(listener->getAssociatedNode());
            if (listener->getCallback())
                listener->getCallback()(event);
            return event->isStopped();
        };
        if (event->getType() == Event::Type::MOUSE)
            dispatchTouchEventToListeners(listeners, onEvent);
        else
            dispatchEventToListeners(listeners, onEvent);
    }

    // The guard still counts this dispatch, so the depth here is 1 for the outermost one and
    // updateListeners acts only then.
    updateListeners(event);
}

void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners,
                                               const std::function<bool(EventListener*)>& onEvent)
{
    EventListenerVector::List* fixed = listeners->getFixedPriorityListeners();
    EventListenerVector::List* sceneGraph = listeners->getSceneGraphPriorityListeners();

    ssize_t i = 0;
    // Order: negative fixed listeners, then scene-graph listeners, then positive ones; `i` carries
    // the fixed index across both runs.
    if (fixed && !fixed->empty() && listeners->getGt0Index() >= 1)
    {
        const ssize_t end = std::min<ssize_t>(listeners->getGt0Index(), static_cast<ssize_t>(fixed->size()));
        if (offerToFixed(*fixed, i, end, onEvent))
            return;
    }

    if (sceneGraph)
    {
        // The index and size are read on each step rather than through iterators.
        for (size_t j = 0; j < sceneGraph->size(); ++j)
        {
            EventListener* listener = (*sceneGraph)[j].get();
            if (isEligible(listener) && onEvent(listener))
                return;
        }
    }

    if (fixed)
    {
        if (offerToFixed(*fixed, i, static_cast<ssize_t>(fixed->size()), onEvent))
            return;
    }
}

void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners,
                                                    const std::function<bool(EventListener*)>& onEvent)
{
    EventListenerVector::List* fixed = listeners->getFixedPriorityListeners();
    EventListenerVector::List* sceneGraph = listeners->getSceneGraphPriorityListeners();

    ssize_t i = 0;
    if (fixed && !fixed->empty() && listeners->getGt0Index() >= 1)
    {
        const ssize_t end = std::min<ssize_t>(listeners->getGt0Index(), static_cast<ssize_t>(fixed->size()));
        if (offerToFixed(*fixed, i, end, onEvent))
            return;
    }

    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene && sceneGraph)
    {
        // The eligible listeners are taken once, before any callback; a callback's changes to the
        // list do not affect this event.
        std::vector<EventListener*> snapshot;
        snapshot.reserve(sceneGraph->size());
        for (const RefPtr<EventListener>& listener : *sceneGraph)
        {
            if (isEligible(listener.get()))
                snapshot.push_back(listener.get());
        }

        // Retained: a callback may take a camera out of the scene.
        std::vector<RefPtr<Camera>> cameras;
        for (Camera* camera : scene->getCameras())
            cameras.emplace_back(camera);

        bool stopped = false;
        // Cameras are offered from last to first, and a stop ends all remaining cameras. Each
        // visible camera offers the whole snapshot again, so a listener can be called once per
        // camera.
        for (auto camera = cameras.rbegin(); camera != cameras.rend() && !stopped; ++camera)
        {
            if (!(*camera)->isVisible())
                continue;
            // The camera is made the visiting camera for its pass and cleared after the loop.
            Camera::setVisitingCamera(camera->get());
            for (EventListener* listener : snapshot)
            {
                if (onEvent(listener))
                {
                    stopped = true;
                    break;
                }
            }
        }
        Camera::setVisitingCamera(nullptr);
        if (stopped)
            return;
    }

    if (fixed)
    {
        if (offerToFixed(*fixed, i, static_cast<ssize_t>(fixed->size()), onEvent))
            return;
    }
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    // Both touch IDs are sorted, since one touch event serves both kinds of listener.
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);

    EventListenerVector* oneByOneListeners = getListeners(EventListenerTouchOneByOne::LISTENER_ID);
    EventListenerVector* allAtOnceListeners = getListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (!oneByOneListeners && !allAtOnceListeners)
        return;

    // Whichever way this returns, an ended finger is claimed by nobody.
    struct EndedTouches
    {
        EventDispatcher* dispatcher;
        EventTouch* event;
        // Runs on every return below, so an ended or cancelled finger is released from all claims
        // even when dispatch stops early.
        ~EndedTouches() { dispatcher->releaseEndedTouches(event); }
    } endedTouches{this, event};

    // A copy: a callback may replace the event's touches. Swallowed touches
    // leave it only when all-at-once listeners will see what is left.
    std::vector<Touch*> unswallowedTouches = event->getTouches();
    // Swallowed touches are removed only when all-at-once listeners exist to receive the
    // remainder. A stop here returns early, and updateListeners has already run inside the
    // callback.
    if (oneByOneListeners &&
        dispatchTouchesOneByOne(event, oneByOneListeners, unswallowedTouches, allAtOnceListeners != nullptr))
        return;
    // All-at-once listeners are skipped when every touch was swallowed.
    if (allAtOnceListeners && !unswallowedTouches.empty() &&
        dispatchTouchesAllAtOnce(event, allAtOnceListeners, unswallowedTouches))
        return;

    updateListeners(event);
}

bool EventDispatcher::dispatchTouchesOneByOne(EventTouch* event, EventListenerVector* listeners,
                                              std::vector<Touch*>& unswallowedTouches, bool dropSwallowed)
{
    // Copies: a callback may replace the event's touches.
    const std::vector<Touch*> originalTouches = unswallowedTouches;
    // `unswallowed` walks unswallowedTouches in step with originalTouches. An erase leaves it on
    // the next touch; otherwise it advances after each touch.
    auto unswallowed = unswallowedTouches.begin();
    for (Touch* touch : originalTouches)
    {
        bool isSwallowed = false;
        auto onTouchEvent = [&](EventListener* l)
        {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
            // A listener removed by an earlier callback in this event is skipped, although it was
            // in the snapshot.
            if (!listener->isRegistered())
                return false;

            event->setCurrentTarget(listener->getAssociatedNode());
            const bool isClaimed = offerTouch(listener, touch, event);

            if (event->isStopped())
            {
                updateListeners(event);
                return true;
            }
            // A claimed touch on a swallowing listener ends this touch's dispatch, across all
            // cameras as well, so the erase runs at most once per touch.
            if (isClaimed && listener->isRegistered() && listener->isSwallowTouches())
            {
                if (dropSwallowed)
                {
                    unswallowed = unswallowedTouches.erase(unswallowed);
                    isSwallowed = true;
                }
                return true;
            }
            return false;
        };

        dispatchTouchEventToListeners(listeners, onTouchEvent);
        if (event->isStopped())
            return true;
        if (!isSwallowed)
            ++unswallowed;
    }
    return false;
}

bool EventDispatcher::offerTouch(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch* event)
{
    const EventTouch::EventCode code = event->getEventCode();
    if (code == EventTouch::EventCode::BEGAN)
    {
        // Without onTouchBegan, a listener never claims a touch and so never hears its later
        // phases.
        if (!listener->onTouchBegan)
            return false;
        const bool isClaimed = listener->onTouchBegan(touch, event);
        // Each camera may offer the touch again: claim it once.
        if (isClaimed && listener->isRegistered() && !listener->m_claimedTouches.contains(touch))
            listener->m_claimedTouches.pushBack(touch);
        return isClaimed;
    }
    // Moved, ended and cancelled reach only listeners that claimed the touch at began.
    if (!listener->m_claimedTouches.contains(touch))
        return false;

    switch (code)
    {
    case EventTouch::EventCode::MOVED:
        if (listener->onTouchMoved)
            listener->onTouchMoved(touch, event);
        break;
    case EventTouch::EventCode::ENDED:
        if (listener->onTouchEnded)
            listener->onTouchEnded(touch, event);
        // The claim ends with the touch. An unregistered listener has already had its claims
        // cleared.
        if (listener->isRegistered())
            listener->m_claimedTouches.eraseObject(touch, true);
        break;
    case EventTouch::EventCode::CANCELLED:
        if (listener->onTouchCancelled)
            listener->onTouchCancelled(touch, event);
        if (listener->isRegistered())
            listener->m_claimedTouches.eraseObject(touch, true);
        break;
    default:
        break;
    }
    // A claimed touch counts as taken for every phase, so a swallowing listener keeps it from the
    // listeners after it.
    return true;
}

bool EventDispatcher::dispatchTouchesAllAtOnce(EventTouch* event, EventListenerVector* listeners,
                                               std::vector<Touch*>& touches)
{
    auto onTouchesEvent = [&](EventListener* l)
    {
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
        if (!listener->isRegistered())
            return false;

        event->setCurrentTarget(listener->getAssociatedNode());
        switch (event->getEventCode())
        {
        case EventTouch::EventCode::BEGAN:
            // Each listener receives the touches left after one-by-one swallowing, not necessarily
            // all of the event's touches.
            if (listener->onTouchesBegan)
                listener->onTouchesBegan(touches, event);
            break;
        case EventTouch::EventCode::MOVED:
            if (listener->onTouchesMoved)
                listener->onTouchesMoved(touches, event);
            break;
        case EventTouch::EventCode::ENDED:
            if (listener->onTouchesEnded)
                listener->onTouchesEnded(touches, event);
            break;
        case EventTouch::EventCode::CANCELLED:
            if (listener->onTouchesCancelled)
                listener->onTouchesCancelled(touches, event);
            break;
        }

        if (event->isStopped())
        {
            updateListeners(event);
            return true;
        }
        return false;
    };

    dispatchTouchEventToListeners(listeners, onTouchesEvent);
    return event->isStopped();
}

void EventDispatcher::releaseEndedTouches(EventTouch* event)
{
    const EventTouch::EventCode code = event->getEventCode();
    if (code != EventTouch::EventCode::ENDED && code != EventTouch::EventCode::CANCELLED)
        return;

    // Listeners that were paused, disabled or skipped since began still hold
    // the finger; it is gone now, whoever saw it end.
    auto release = [event](const RefPtr<EventListener>& listener)
    {
        if (listener->getType() != EventListener::Type::TOUCH_ONE_BY_ONE)
            return;
        auto& claimed = static_cast<EventListenerTouchOneByOne*>(listener.get())->m_claimedTouches;
        // The event's current touches are used, which a callback may have replaced.
        for (Touch* touch : event->getTouches())
            claimed.eraseObject(touch, true);
    };
    if (EventListenerVector* listeners = getListeners(EventListenerTouchOneByOne::LISTENER_ID))
    {
        for (EventListenerVector::List* list :
             {listeners->getSceneGraphPriorityListeners(), listeners->getFixedPriorityListeners()})
        {
            if (list)
                std::for_each(list->begin(), list->end(), release);
        }
    }
    // Queued listeners can hold claims too, from before they were removed and added again.
    std::for_each(m_toAddedListeners.begin(), m_toAddedListeners.end(), release);
}

void EventDispatcher::updateListeners(Event* event)
{
    // Nested dispatches leave the cleanup to the outermost one, whose loops are the only ones
    // still running.
    if (m_inDispatch > 1)
        return;

    auto onUpdateListeners = [this](const EventListener::ListenerID& listenerID)
    {
        EventListenerVector* listeners = getListeners(listenerID);
        if (!listeners)
            return;
        auto eraseUnregistered = [](EventListenerVector::List* list)
        {
            if (!list)
                return;
            for (auto position = list->begin(); position != list->end();)
            {
                // Only entries unregistered during the dispatch are erased here.
                if (!(*position)->isRegistered())
                    position = eraseListener(*list, position);
                else
                    ++position;
            }
        };
        eraseUnregistered(listeners->getSceneGraphPriorityListeners());
        eraseUnregistered(listeners->getFixedPriorityListeners());
        // Emptied lists are cleared, so a record with no listeners can be removed below.
        if (listeners->getSceneGraphPriorityListeners() && listeners->getSceneGraphPriorityListeners()->empty())
            listeners->clearSceneGraphListeners();
        if (listeners->getFixedPriorityListeners() && listeners->getFixedPriorityListeners()->empty())
            listeners->clearFixedListeners();
    };

    if (event->getType() == Event::Type::TOUCH)
    {
        onUpdateListeners(EventListenerTouchOneByOne::LISTENER_ID);
        onUpdateListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    }
    else
    {
        onUpdateListeners(getListenerIDForEvent(event));
    }

    // All IDs are swept, because a callback may have emptied records other than this event's.
    for (auto record = m_listenerMap.begin(); record != m_listenerMap.end();)
    {
        if (record->second->empty())
        {
            m_priorityDirtyFlagMap.erase(record->first);
            record = m_listenerMap.erase(record);
        }
        else
        {
            ++record;
        }
    }

    if (!m_toAddedListeners.empty())
    {
        std::vector<RefPtr<EventListener>> toAdd;
        // Swapped out first: forceAddEventListener requires the queue not to hold the listener it
        // files, and the depth of 1 here passes its check.
        toAdd.swap(m_toAddedListeners);
        for (const RefPtr<EventListener>& listener : toAdd)
            forceAddEventListener(listener.get());
        // The swap left the queue with no capacity; it is reserved again.
        m_toAddedListeners.reserve(50);
    }
    ENGINE_ASSERT(m_toAddedListeners.empty(), "EventDispatcher: listeners still waiting after the outermost dispatch");
}

} // namespace engine
