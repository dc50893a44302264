/*
 * Node is the base of the scene graph. It holds transform parameters and builds its node-to-parent
 * matrix lazily, keeps its children in an order sorted by z, and relays the enter, transition,
 * exit and cleanup notices through the tree. Construction borrows the director's scheduler, action
 * manager and event dispatcher, and destruction detaches the children and removes the node's work
 * from all three. The m_removal state tracks whether a node is live, which notice was sent,
 * whether it is clean and how it is linked to its parent, so walks survive callbacks that add,
 * remove or re-enter nodes. Physics runs both ways: updatePhysicsBodyTransform poses bodies from
 * nodes, and processParentFlags poses nodes from bodies.
 */
#include "engine/scene/Node.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentContainer.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/physics/PhysicsBody.h"
#include "engine/scene/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <regex>

namespace engine
{

namespace
{

// Tie-break among siblings of equal local z; the first child ever added gets 1.
int s_globalOrderOfArrival = 1;

constexpr float kDegreesToRadians = 0.01745329238f;
constexpr float kRadiansToDegrees = 57.29578018f;

// The value is scaled by parent/255 and truncated, e.g. 200 under 128 gives 25600 / 255 = 100.39,
// which becomes 100; a parent of 255 leaves the value unchanged.
uint8_t scaleChannel(uint8_t value, uint8_t parent)
{
    return static_cast<uint8_t>(value * parent / 255.0);
}

} // namespace

Node* Node::create()
{
    auto* node = new (std::nothrow) Node();
    return finishCreate(node, node && node->init());
}

int Node::nextOrderOfArrival()
{
    // Post-increment: the caller gets the current number, and the next caller gets one more.
    return s_globalOrderOfArrival++;
}

// Each service is read from the director initialised just before it, which relies on the members
// being declared in this same order.
Node::Node()
    : m_director(Director::getInstance()), m_scheduler(m_director->getScheduler()),
      m_actionManager(m_director->getActionManager()), m_eventDispatcher(m_director->getEventDispatcher())
{
}

Node::~Node()
{
    // The child list releases the children last; they must not point back here.
    for (Node* child : m_children)
    {
        child->m_parent = nullptr;
        child->m_removal.link = Link::None;
    }

    // Dropped without onRemove: the components outlive nothing of this node.
    m_componentContainer.reset();

    setPhysicsBody(nullptr);

    // Every action, timer and listener aimed at this node is removed, so none can reach the node
    // after it is destroyed.
    m_actionManager->removeAllActionsFromTarget(this);
    m_scheduler->unscheduleAllForTarget(this);
    m_eventDispatcher->removeEventListenersForTarget(this);
}

bool Node::init()
{
    return true;
}

std::string Node::getDescription() const
{
    return StringUtils::format("<Node | Tag = %d", m_tag);
}

// --- draw order -------------------------------------------------------------

void Node::setLocalZOrder(int localZOrder)
{
    // An unchanged z neither reorders the node nor dirties the dispatcher.
    if (m_localZOrder == localZOrder)
        return;
    storeLocalZOrder(localZOrder);
    // The parent gives the child a fresh order of arrival, so it sorts after siblings that share
    // the new z.
    if (m_parent)
        m_parent->reorderChild(this, localZOrder);
    // The dispatcher is dirtied because listeners at scene-graph priority follow draw order, which
    // just changed.
    m_eventDispatcher->setDirtyForNode(this);
}

void Node::setGlobalZOrder(float globalZOrder)
{
    if (m_globalZOrder == globalZOrder)
        return;
    m_globalZOrder = globalZOrder;
    // Global z also feeds listener ordering, so the dispatcher must re-sort.
    m_eventDispatcher->setDirtyForNode(this);
}

// --- geometry ---------------------------------------------------------------

void Node::markTransformDirty()
{
    // The three flags are independent: the matrix is rebuilt, its inverse is rebuilt, and the next
    // visit passes the transform-dirty flag to the children.
    m_transformDirty = true;
    m_inverseDirty = true;
    m_transformUpdated = true;
}

void Node::setScaleX(float scaleX)
{
    if (m_scaleX == scaleX)
        return;
    m_scaleX = scaleX;
    markTransformDirty();
    notifyPhysics();
}

void Node::setScaleY(float scaleY)
{
    if (m_scaleY == scaleY)
        return;
    m_scaleY = scaleY;
    markTransformDirty();
    notifyPhysics();
}

// Unlike the X and Y setters, this one sends no physics notice.
void Node::setScaleZ(float scaleZ)
{
    if (m_scaleZ == scaleZ)
        return;
    m_scaleZ = scaleZ;
    markTransformDirty();
}

void Node::setScale(float scale)
{
    if (m_scaleX == scale && m_scaleY == scale && m_scaleZ == scale)
        return;
    m_scaleX = m_scaleY = m_scaleZ = scale;
    markTransformDirty();
    notifyPhysics();
}

void Node::setScale(float scaleX, float scaleY)
{
    if (m_scaleX == scaleX && m_scaleY == scaleY)
        return;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    markTransformDirty();
    notifyPhysics();
}

void Node::setPosition(const Vec2& position)
{
    setPosition(position.x, position.y);
}

void Node::setPosition(float x, float y)
{
    if (m_position.x == x && m_position.y == y)
        return;
    m_position.x = x;
    m_position.y = y;
    markTransformDirty();
    // An explicit position turns normalized positioning off, so the next visit no longer
    // overwrites it from the parent's size.
    m_usingNormalizedPosition = false;
    notifyPhysics();
}

void Node::getPosition(float* x, float* y) const
{
    // Either out pointer may be null and is then skipped.
    if (x)
        *x = m_position.x;
    if (y)
        *y = m_position.y;
}

void Node::setPositionX(float x)
{
    setPosition(x, m_position.y);
}

void Node::setPositionY(float y)
{
    setPosition(m_position.x, y);
}

void Node::setPosition3D(const Vec3& position)
{
    // z is set first. When only z changed, setPosition returns early, but setPositionZ has already
    // marked the matrix dirty.
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

void Node::setPositionZ(float positionZ)
{
    if (m_positionZ == positionZ)
        return;
    m_positionZ = positionZ;
    markTransformDirty();
}

void Node::setNormalizedPosition(const Vec2& position)
{
    if (m_normalizedPosition.equals(position))
        return;
    m_normalizedPosition = position;
    m_usingNormalizedPosition = true;
    // The position itself is computed at the next visit, in processParentFlags, from the parent's
    // content size.
    m_normalizedPositionDirty = true;
    markTransformDirty();
    notifyPhysics();
}

void Node::setSkewX(float skewX)
{
    if (m_skewX == skewX)
        return;
    m_skewX = skewX;
    markTransformDirty();
}

void Node::setSkewY(float skewY)
{
    if (m_skewY == skewY)
        return;
    m_skewY = skewY;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchorPoint)
{
    if (m_anchorPoint.equals(anchorPoint))
        return;
    m_anchorPoint = anchorPoint;
    // The anchor in points is the content size times the anchor, e.g. 100 x 50 with (0.5, 0.5)
    // gives (50, 25).
    m_anchorPointInPoints = Vec2(m_contentSize.width * anchorPoint.x, m_contentSize.height * anchorPoint.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& contentSize)
{
    if (m_contentSize.equals(contentSize))
        return;
    m_contentSize = contentSize;
    m_anchorPointInPoints = Vec2(contentSize.width * m_anchorPoint.x, contentSize.height * m_anchorPoint.y);
    // The flag makes processParentFlags pass a content-size-dirty flag to the children, so
    // children placed by normalized position are recomputed.
    m_contentSizeDirty = true;
    markTransformDirty();
}

void Node::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    // The matrices went stale while nothing visited the node.
    if (m_visible)
        markTransformDirty();
}

void Node::setRotation(float rotation)
{
    // Only the X skew angle is compared. Setting both angles equal is what lets updateRotationQuat
    // put a z turn into the quaternion.
    if (m_rotationZ_X == rotation)
        return;
    m_rotationZ_X = m_rotationZ_Y = rotation;
    markTransformDirty();
    notifyPhysics();
    updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation)
{
    if (m_rotationX == rotation.x && m_rotationY == rotation.y && m_rotationZ_X == rotation.z)
        return;
    markTransformDirty();
    m_rotationX = rotation.x;
    m_rotationY = rotation.y;
    m_rotationZ_X = m_rotationZ_Y = rotation.z;
    updateRotationQuat();
}

void Node::setRotationQuat(const Quaternion& quat)
{
    // The quaternion is taken as given, and the Euler angles are derived from it, not the other
    // way round as in the other setters.
    m_rotationQuat = quat;
    updateRotation3D();
    markTransformDirty();
}

void Node::setRotationSkewX(float rotationX)
{
    if (m_rotationZ_X == rotationX)
        return;
    m_rotationZ_X = rotationX;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY)
{
    if (m_rotationZ_Y == rotationY)
        return;
    m_rotationZ_Y = rotationY;
    markTransformDirty();
    updateRotationQuat();
}

void Node::updateRotationQuat()
{
    // Half angles; a z rotation only when the two skew angles agree.
    const float halfRadX = m_rotationX * kDegreesToRadians * 0.5f;
    const float halfRadY = m_rotationY * kDegreesToRadians * 0.5f;
    // The angle is negated, e.g. a rotation of 90 gives halfRadZ of about -0.785, which becomes
    // the quaternion (0, 0, -0.707, 0.707).
    const float halfRadZ = m_rotationZ_X == m_rotationZ_Y ? -m_rotationZ_X * kDegreesToRadians * 0.5f : 0.0f;
    const float sinX = std::sin(halfRadX);
    const float cosX = std::cos(halfRadX);
    const float sinY = std::sin(halfRadY);
    const float cosY = std::cos(halfRadY);
    const float sinZ = std::sin(halfRadZ);
    const float cosZ = std::cos(halfRadZ);
    // This is the product of the three half-angle quaternions, in X, Y, Z order.
    m_rotationQuat.x = sinX * cosY * cosZ - cosX * sinY * sinZ;
    m_rotationQuat.y = cosX * sinY * cosZ + sinX * cosY * sinZ;
    m_rotationQuat.z = cosX * cosY * sinZ - sinX * sinY * cosZ;
    m_rotationQuat.w = cosX * cosY * cosZ + sinX * sinY * sinZ;
}

void Node::updateRotation3D()
{
    const float x = m_rotationQuat.x;
    const float y = m_rotationQuat.y;
    const float z = m_rotationQuat.z;
    const float w = m_rotationQuat.w;
    m_rotationX = std::atan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y));
    float sy = 2.0f * (w * y - z * x);
    // Clamped because rounding can push sy just past ±1, where asin would return NaN.
    sy = std::clamp(sy, -1.0f, 1.0f);
    m_rotationY = std::asin(sy);
    m_rotationZ_X = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z));

    m_rotationX *= kRadiansToDegrees;
    m_rotationY *= kRadiansToDegrees;
    // The z angle is negated back, so setRotation(90) followed by this conversion gives 90 again,
    // in both skew angles.
    m_rotationZ_X = m_rotationZ_Y = -m_rotationZ_X * kRadiansToDegrees;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (m_ignoreAnchorPointForPosition == ignore)
        return;
    m_ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

// --- tree -------------------------------------------------------------------

void Node::addChild(Node* child)
{
    if (!canAddChild(child))
        return;
    // Without an explicit z, the child's own local z and name are used.
    addChild(child, child->m_localZOrder, child->m_name);
}

void Node::addChild(Node* child, int localZOrder)
{
    if (!canAddChild(child))
        return;
    addChild(child, localZOrder, child->m_name);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    if (!canAddChild(child))
        return;
    // The tag overload sets only the tag and the name overloads only the name; the helper never
    // sets both.
    addChildHelper(child, localZOrder, tag, "", true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!canAddChild(child))
        return;
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

bool Node::canAddChild(const Node* child) const
{
    if (!child)
    {
        logWarning("Node: can't add a null child to '%s'", m_name.c_str());
        return false;
    }
    if (child->m_parent)
    {
        logWarning("Node: can't add child '%s' to '%s', it already has a parent '%s'; remove it first",
                   child->m_name.c_str(), m_name.c_str(), child->m_parent->m_name.c_str());
        return false;
    }
    // Walking up from this node rejects the child when it is this node or any ancestor, since
    // adding it would close a loop in the tree.
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->m_parent)
    {
        if (ancestor == child)
        {
            logWarning("Node: can't add '%s' to '%s', it is that node or one of its ancestors", child->m_name.c_str(),
                       m_name.c_str());
            return false;
        }
    }
    return true;
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag)
{
    // Four slots are reserved on the first add only, to avoid several small reallocations.
    if (m_children.empty())
        m_children.reserve(4);

    m_transformUpdated = true;
    // The reorder flag defers sorting to the next visit. The updated-transform flag makes that
    // visit pass a dirty flag down to the new child.
    m_reorderChildDirty = true;
    m_children.pushBack(child);
    // The child is linked as an ordinary child and marked not clean, and so are its ancestors: the
    // new subtree may carry work that a later cleanup must reach.
    joinList(child, ChildList::Ordinary);
    // Stored directly, not through setLocalZOrder, which would call reorderChild again and dirty
    // the dispatcher.
    child->m_localZOrder = localZOrder;

    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);

    // setParent marks the child's matrix dirty, since its parent space changed.
    child->setParent(this);
    // A fresh arrival number sorts the child after existing siblings of equal z.
    child->setOrderOfArrival(s_globalOrderOfArrival++);

    if (child->m_physicsBodyAssociatedWith > 0)
        addPhysicsBodyCount(child->m_physicsBodyAssociatedWith);
    if (Scene* scene = getPhysicsScene())
        scene->addChildToPhysicsWorld(child);

    finishAdd(child, ChildList::Ordinary);
}

void Node::finishAdd(Node* child, ChildList kind)
{
    // Its enter may drop the last reference to either.
    const RefPtr<Node> self = holdDuringNotices();
    const RefPtr<Node> keep(child);
    // Before this node's enter has walked the list, the walk enters the child in its turn.
    if (m_removal.live && !m_removal.enterWalks[static_cast<int>(kind)])
    {
        // The node is live and its enter walk for this list has finished or never started, so
        // nothing else will enter the child: it is entered now.
        sendEnter(child);
        // Not to a child its enter took out again.
        if (m_transitionFinished && isListed(child, kind))
            sendTransitionFinishedTo(child);
    }
    else if (m_removal.live)
    {
        // The walk is still running. Counting the child in enterLeft makes enterChildren do one
        // more pass, which enters it.
        ++m_removal.enterLeft[static_cast<int>(kind)];
    }

    if (m_cascadeColorEnabled)
        updateCascadeColor();
    if (m_cascadeOpacityEnabled)
        updateCascadeOpacity();
}

Node* Node::getChildByTag(int tag) const
{
    // This is a linear scan, and the first child with the tag wins.
    for (Node* child : m_children)
    {
        if (child && child->m_tag == tag)
            return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    // The cached hash filters cheaply; the string comparison settles hash collisions.
    const size_t hash = std::hash<std::string>()(name);
    for (Node* child : m_children)
    {
        if (child->m_hashOfName == hash && child->m_name == name)
            return child;
    }
    return nullptr;
}

void Node::enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const
{
    // A "//" prefix, on names longer than 2, searches the whole subtree. A "/.." suffix, on names
    // of length 4 or more, prepends "[[:alnum:]]+/" to the pattern. Example: "//abc/.." gives
    // start 2, count 8 - 2 - 3 = 3 and the pattern "[[:alnum:]]+/abc".
    const size_t length = name.length();
    size_t start = 0;
    size_t count = length;

    bool searchRecursively = false;
    if (length > 2 && name[0] == '/' && name[1] == '/')
    {
        searchRecursively = true;
        start = 2;
        count -= 2;
    }

    bool searchFromParent = false;
    if (length >= 4 && name.compare(length - 3, 3, "/..") == 0)
    {
        searchFromParent = true;
        count -= 3;
    }

    std::string pattern = name.substr(start, count);
    if (searchFromParent)
        pattern.insert(0, "[[:alnum:]]+/");

    // The callback may drop this node's last reference.
    const RefPtr<Node> self = holdDuringNotices();
    if (searchRecursively)
        doEnumerateRecursive(this, pattern, callback);
    else
        doEnumerate(pattern, callback);
}

bool Node::doEnumerateRecursive(const Node* node, const std::string& name,
                                const std::function<bool(Node*)>& callback) const
{
    // Depth first: this node's direct matches come before any child's subtree. A callback
    // returning true stops the whole search.
    if (node->doEnumerate(name, callback))
        return true;
    // A copy: the callback may change the tree.
    const Vector<Node*> children = node->m_children;
    for (Node* child : children)
    {
        if (doEnumerateRecursive(child, name, callback))
            return true;
    }
    return false;
}

bool Node::doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const
{
    // Only the first component is split off. For "a/b/c" the children matching "a" are searched
    // with "b/c". regex_match must match the whole child name.
    const size_t slash = name.find('/');
    std::string searchName = name;
    bool needRecursive = false;
    if (slash != std::string::npos)
    {
        searchName = name.substr(0, slash);
        name.erase(0, slash + 1);
        needRecursive = true;
    }

    // The pattern is caller input: a malformed one matches nothing.
    std::regex expression;
    try
    {
        expression = std::regex(searchName);
    }
    catch (const std::regex_error&)
    {
        logWarning("Node: enumerateChildren pattern '%s' is not a valid regular expression", searchName.c_str());
        return false;
    }

    // A copy, so callbacks that add or remove children do not invalidate the iteration.
    const Vector<Node*> children = m_children;
    for (Node* child : children)
    {
        if (!isListed(child, ChildList::Ordinary))
            continue; // a callback took it out
        bool matched = false;
        try
        {
            // Matching can also throw, e.g. when the regex engine runs out of resources on a
            // complex pattern; that ends the search at this level without a match.
            matched = std::regex_match(child->m_name, expression);
        }
        catch (const std::regex_error&)
        {
            logWarning("Node: enumerateChildren pattern '%s' is too complex to match", searchName.c_str());
            return false;
        }
        if (!matched)
            continue;
        if (needRecursive)
        {
            if (child->doEnumerate(name, callback))
                return true;
        }
        else if (callback(child))
        {
            return true;
        }
    }
    return false;
}

void Node::setParent(Node* parent)
{
    // A new parent means a new parent space, so the matrix is marked dirty.
    m_parent = parent;
    markTransformDirty();
}

void Node::setName(const std::string& name)
{
    m_name = name;
    // The hash is cached here for getChildByName.
    m_hashOfName = std::hash<std::string>()(m_name);
}

void Node::setUserObject(Ref* userObject)
{
    m_userObject.reset(userObject);
}

void Node::removeFromParent()
{
    // The default removal also cleans up the node's actions, timers and subtree.
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (m_parent)
        m_parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup)
{
    removeFromList(m_children, ChildList::Ordinary, child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    // Only the first child with the tag is removed.
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name))
        removeChild(child, cleanup);
}

void Node::detachChild(Node* child, ssize_t index, bool doCleanup)
{
    // The index must be the child's position in m_children. A negative index skips the erase and
    // sends only the removal notices.
    removeFound(m_children, ChildList::Ordinary, child, index, doCleanup);
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    removeAllFromList(m_children, ChildList::Ordinary, cleanup);
}

ssize_t Node::findRemovable(const Vector<Node*>& list, ChildList kind, const Node* child) const
{
    if (!child)
        return -1;
    // The result is the child's index, kWaiting for a child that an in-progress removeAll has
    // taken out and that is still waiting for its notices, or -1, which includes a null child.
    const ssize_t index = list.getIndex(const_cast<Node*>(child));
    if (index != -1)
        return index;
    // Only a removal of all leaves children of this node outside its list, waiting for their notices.
    if (m_removal.emptying[static_cast<int>(kind)] && child->m_parent == this &&
        child->m_removal.link == waitingOf(kind))
        return kWaiting;
    return -1;
}

void Node::removeFromList(Vector<Node*>& list, ChildList kind, Node* child, bool cleanup)
{
    const ssize_t index = findRemovable(list, kind, child);
    if (index != -1)
        removeFound(list, kind, child, index, cleanup);
}

void Node::removeFound(Vector<Node*>& list, ChildList kind, Node* child, ssize_t index, bool cleanup)
{
    // Both the node and the child are held, because the notices can drop the last outside
    // reference to either.
    const RefPtr<Node> self = holdDuringNotices();
    const RefPtr<Node> keep(child);
    if (index >= 0)
    {
        list.erase(index);
        // This removal cleans the child and everything below it even when clean already, unless a notice
        // cleans them meanwhile.
        if (cleanup)
            markSubtreeUnclean(child);
    }
    // The notices go out after the erase, so the child is no longer in the list when it hears
    // them.
    sendRemovalNotices(child, kind, cleanup);
}

void Node::removeAllFromList(Vector<Node*>& list, ChildList kind, bool cleanup)
{
    if (list.empty())
        return;
    // The list is swapped out, so it reads as empty during the notices. Children first marked
    // waiting can still be removed one by one, by a notice that finds them through findRemovable's
    // kWaiting.
    const RefPtr<Node> self = holdDuringNotices();
    Vector<Node*> taken;
    std::swap(taken, list);
    for (Node* child : taken)
    {
        child->m_removal.link = waitingOf(kind);
        if (cleanup)
            markSubtreeUnclean(child);
    }
    bool& emptying = m_removal.emptying[static_cast<int>(kind)];
    // The outer flag is saved so a nested removeAll on the same kind restores the emptying state
    // it found.
    const bool outer = emptying;
    emptying = true;
    // A child that a notice already removed no longer has this parent or the waiting link, so the
    // loop skips it.
    for (Node* child : taken)
    {
        // A notice of an earlier child may have removed this one itself.
        if (child->m_parent == this && child->m_removal.link == waitingOf(kind))
            sendRemovalNotices(child, kind, cleanup);
    }
    emptying = outer;
    // The list keeps its storage, as a clear would: refilling it reallocates nothing, and the freeing is left
    // to the node's end.
    taken.clear();
    // Children added by notices stay in the list. Only an empty list gets back the taken storage.
    if (list.empty())
        std::swap(list, taken);
}

void Node::sendRemovalNotices(Node* child, ChildList kind, bool cleanup)
{
    // The order is exit-start, exit, physics, cleanup, then detaching. While it runs the child is
    // marked Leaving, so it is neither waiting nor listed.
    child->m_removal.link = Link::Leaving;
    // Its removal holds it.
    if (child->m_removal.live && !child->m_removal.exitStarted)
        sendExitStart(child);
    if (child->m_removal.live)
        sendExit(child);
    // An ordinary child takes its whole subtree's bodies out of the world and its count off every
    // ancestor.
    if (kind == ChildList::Ordinary)
    {
        child->removeFromPhysicsWorld();
        if (child->m_physicsBodyAssociatedWith > 0)
            addPhysicsBodyCount(-child->m_physicsBodyAssociatedWith);
    }
    else if (PhysicsBody* body = child->getPhysicsBody())
    {
        // Only a protected child's own body: its subtree stays in the world.
        body->removeFromWorld();
    }
    // A child that is already clean, and not marked unclean since, is not cleaned again.
    if (cleanup && !child->m_removal.clean)
        cleanUpWalked(child);
    // The parent is cleared last, so every notice above still sees it.
    child->setParent(nullptr);
    child->m_removal.link = Link::None;
}

void Node::joinList(Node* child, ChildList kind)
{
    // A fresh member is not clean; markUncleanUpward does the same for this node and its clean
    // ancestors.
    child->m_removal.link = linkOf(kind);
    child->m_removal.clean = false;
    markUncleanUpward();
}

void Node::markBelowUnclean()
{
    // No notice is sent: nothing here can change the tree.
    for (Node* child : m_children)
        markSubtreeUnclean(child);
}

void Node::cleanUpWalked(Node* child)
{
    // An override may reach the node's cleanup again before its base call (by a walk of an ancestor's): that
    // one leaves the mark to this one.
    const bool outer = child->m_removal.walked;
    child->m_removal.walked = true;
    child->cleanup();
    // Its caller holds it. Put back here too, for a cleanup override that never reaches Node::cleanup.
    child->m_removal.walked = outer;
}

void Node::markUncleanUpward()
{
    // Once a cleanup walk is over, a clean node's subtree is clean throughout: the walk up stops at the first node
    // that is not. During one, a node below it not yet reached is not clean, and will be cleaned by it.
    for (Node* node = this; node && node->m_removal.clean; node = node->m_parent)
        node->m_removal.clean = false;
}

void Node::reorderChild(Node* child, int localZOrder)
{
    // A child of another node, or a null one, is ignored.
    if (!child || child->m_parent != this)
        return;
    m_reorderChildDirty = true;
    // The new arrival number places the child after its equal-z siblings; the sort itself waits
    // for the next visit.
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->storeLocalZOrder(localZOrder);
}

void Node::sortAllChildren()
{
    if (!m_reorderChildDirty)
        return;
    // The sort is stable and runs only when something changed since the last one.
    std::stable_sort(m_children.begin(), m_children.end(), nodeComparisonLess);
    m_reorderChildDirty = false;
}

bool Node::nodeComparisonLess(Node* n1, Node* n2)
{
    // Lower z comes first, and ties go by arrival: z 0 arriving 3 precedes z 0 arriving 5, and any
    // z -1 precedes both.
    return n1->getLocalZOrder() < n2->getLocalZOrder() ||
           (n1->getLocalZOrder() == n2->getLocalZOrder() && n1->m_orderOfArrival < n2->m_orderOfArrival);
}

Scene* Node::getScene() const
{
    // A parentless node returns null even when it is a Scene itself; otherwise the root is
    // returned only when it is a Scene.
    if (!m_parent)
        return nullptr;
    const Node* root = m_parent;
    while (root->m_parent)
        root = root->m_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- lifecycle --------------------------------------------------------------

void Node::sendEnter(Node* node)
{
    // A pending exit is heard first. The hearing's callbacks may have entered the node already, in
    // which case this enter is dropped.
    if (node->m_removal.sent == Sent::Exit && !settleOvertaken(node, Sent::Enter))
        return;
    Removal& removal = node->m_removal;
    const Sent outer = removal.sent;
    // Live from here: a child a notice adds meanwhile is entered by its add, or by the walk to come.
    node->turnLive();
    // Marked as sent so that onEnter's beginNotice knows it came from here and lets it run.
    removal.sent = Sent::Enter;
    node->onEnter();
    // When an earlier notice was pending it stays marked overtaken, so its own onEnter or onExit
    // is dropped when it runs.
    removal.sent = outer == Sent::None ? Sent::None : Sent::Overtaken;
    // An override that never reached Node's part leaves no walk to wait for.
    removal.enterWalks[0] = removal.enterWalks[1] = false;
}

// The opposite notice was sent but has not begun. It is marked overtaken and its callbacks are
// heard now, so enter and exit callbacks still alternate. The result says whether the caller's
// notice is still needed.
bool Node::settleOvertaken(Node* node, Sent kind)
{
    Removal& removal = node->m_removal;
    const Sent other = kind == Sent::Enter ? Sent::Exit : Sent::Enter;
    if (removal.sent != other)
        return true;
    // Marked first: a notice its hearing sends finds it heard.
    removal.sent = Sent::Overtaken;
    // Enter-side or exit-side callbacks run here, in place of the notice that will now be dropped.
    if (other == Sent::Enter)
        node->hearEnter();
    else
        node->hearExit();
    // The hearing may have sent the node this very notice already.
    return removal.live == (other == Sent::Enter);
}

void Node::turnLive()
{
    m_removal.live = true;
    m_removal.exitStarted = false;
    // Both enter walks are marked pending, so children added from here on are counted for the
    // walk, not entered twice.
    m_removal.enterWalks[0] = m_removal.enterWalks[1] = true;
    m_transitionFinished = false;
    // A live node can be given work, so it and its clean ancestors lose their clean mark.
    markUncleanUpward();
}

bool Node::beginNotice(Sent kind)
{
    const Sent sent = m_removal.sent;
    // This notice was sent by sendEnter or sendExit, or was overtaken. The mark is cleared, and
    // the notice proceeds only in the first case.
    if (sent == kind || sent == Sent::Overtaken)
    {
        m_removal.sent = Sent::None;
        return sent == kind;
    }
    // Called, not sent: a notice sent and still to begin is overtaken by this one (marked so), and heard first.
    if (sent != Sent::None && !settleOvertaken(this, kind))
        return false;
    // Called directly with nothing pending, e.g. an override calling Node::onEnter by itself: the
    // node's state is switched here.
    if (kind == Sent::Enter)
        turnLive();
    else
        turnNotLive();
    return true;
}

void Node::enterOwned(Node* owned) const
{
    // Nodes this node owns are entered only while it is live; otherwise its own enter reaches them
    // later.
    if (m_removal.live)
        sendEnterTo(owned);
}

void Node::sendEnterTo(Node* node)
{
    // Each sender skips a null node and one already in the target state, and holds the node while
    // notifying it.
    if (!node || node->m_removal.live)
        return;
    const RefPtr<Node> keep = node->holdDuringNotices();
    sendEnter(node);
}

void Node::sendExitTo(Node* node)
{
    if (!node || !node->m_removal.live)
        return;
    const RefPtr<Node> keep = node->holdDuringNotices();
    sendExit(node);
}

void Node::sendTransitionFinishedTo(Node* node)
{
    if (!node || !node->m_removal.live || node->m_transitionFinished)
        return;
    const RefPtr<Node> keep = node->holdDuringNotices();
    sendTransitionFinished(node);
}

void Node::sendTransitionFinished(Node* node)
{
    // Marked as it is sent: a second sender meanwhile finds it told.
    node->m_transitionFinished = true;
    // The flag is set before the callback, so a callback that reaches this node again sees it as
    // told.
    node->onEnterTransitionDidFinish();
}

void Node::sendExitStartTo(Node* node)
{
    if (!node || !node->m_removal.live || node->m_removal.exitStarted)
        return;
    const RefPtr<Node> keep = node->holdDuringNotices();
    sendExitStart(node);
}

void Node::sendExitStart(Node* node)
{
    // Marked as it is sent: a second sender meanwhile finds it told.
    node->m_removal.exitStarted = true;
    node->onExitTransitionDidStart();
}

void Node::hearEnter()
{
    // The callbacks hear enter and exit alternately; the components, only while the enter stands, as the
    // callback may take the node out again.
    if (!m_removal.heardEnter)
    {
        m_removal.heardEnter = true;
        if (m_onEnterCallback)
            m_onEnterCallback();
    }
    if (m_componentContainer && !m_componentContainer->isEmpty())
        m_componentContainer->onEnter();
}

void Node::hearExit()
{
    if (m_removal.heardEnter)
    {
        m_removal.heardEnter = false;
        if (m_onExitCallback)
            m_onExitCallback();
    }
    if (m_componentContainer && !m_componentContainer->isEmpty())
        m_componentContainer->onExit();
}

void Node::onEnter()
{
    // A dropped notice returns before anything else: no callbacks, no children, no resume.
    if (!beginNotice(Sent::Enter))
        return;
    const RefPtr<Node> self = holdDuringNotices();
    // The callbacks come before the children, so they can still change the tree that is about to
    // be walked.
    hearEnter();
    if (m_children.empty())
        m_removal.enterWalks[static_cast<int>(ChildList::Ordinary)] = false;
    else
        enterChildren(m_children, ChildList::Ordinary);
    // A notice may have taken the node out again, and paused it.
    if (m_removal.live)
    {
        // Scheduler, actions and listeners resume only after the children were entered, and only
        // while the node is still live.
        resume();
        m_running = true;
    }
}

void Node::enterChildren(const Vector<Node*>& list, ChildList kind)
{
    bool& walk = m_removal.enterWalks[static_cast<int>(kind)];
    if (list.empty())
    {
        walk = false;
        return;
    }
    uint32_t& left = m_removal.enterLeft[static_cast<int>(kind)];
    // Children added meanwhile wait for the walk: each further pass enters, in list order, those the pass before
    // left to it. They went to the end of the list, so a pass walks only that end, unless some of them moved.
    ssize_t first = 0;
    // Each pass enters children that are not live, as long as the walk and the node both stand.
    // Example: three children, and entering child 1 adds two more; then left = 2, the two trailing
    // children are not live, and first = 3, so the next pass enters indices 3 and 4.
    while (walk && m_removal.live)
    {
        left = 0;
        notifyChildrenFrom(
            list, kind, first, [](const Node* child) { return !child->m_removal.live; },
            [this, &walk]() { return walk && m_removal.live; }, [](Node* child) { sendEnter(child); });
        if (left == 0)
            break;
        ssize_t tail = list.size();
        uint32_t waiting = 0;
        while (tail > 0 && !list.at(tail - 1)->m_removal.live)
        {
            --tail;
            ++waiting;
        }
        // Fewer trailing children than added ones means some were reordered away from the end, so
        // the next pass scans from the start.
        first = waiting >= left ? tail : 0;
    }
    walk = false;
    left = 0;
}

void Node::exitChildren(const Vector<Node*>& list, ChildList kind)
{
    // Children still live hear exit, and the walk stops once this node has been entered again.
    notifyChildren(
        list, kind, [](const Node* child) { return child->m_removal.live; }, [this]() { return !m_removal.live; },
        [](Node* child) { sendExit(child); });
}

void Node::onEnterTransitionDidFinish()
{
    // Only while entered: an override may have taken the node out before its base call.
    if (!m_removal.live)
        return;
    // Set before the callback, so a re-sender during it finds the node told.
    m_transitionFinished = true;
    if (m_onEnterTransitionDidFinishCallback)
        m_onEnterTransitionDidFinishCallback();
    if (!m_children.empty())
        finishChildren(m_children, ChildList::Ordinary);
}

void Node::finishChildren(const Vector<Node*>& list, ChildList kind)
{
    if (list.empty())
        return;
    const RefPtr<Node> self = holdDuringNotices();
    // Only live children that have not been told hear the notice, while this node stays live.
    notifyChildren(
        list, kind, [](const Node* child) { return child->m_removal.live && !child->m_transitionFinished; },
        [this]() { return m_removal.live; }, [](Node* child) { sendTransitionFinished(child); });
}

void Node::onExitTransitionDidStart()
{
    // Only while entered: an override may have taken the node out before its base call.
    if (!m_removal.live)
        return;
    // Set before the callback, so a re-sender during it finds the node told.
    m_removal.exitStarted = true;
    if (m_onExitTransitionDidStartCallback)
        m_onExitTransitionDidStartCallback();
    // Leaves, most of a tree, skip the walk's call.
    if (!m_children.empty())
        exitStartChildren(m_children, ChildList::Ordinary);
}

void Node::exitStartChildren(const Vector<Node*>& list, ChildList kind)
{
    if (list.empty())
        return;
    const RefPtr<Node> self = holdDuringNotices();
    // Only live children that have not started exiting hear the notice, while this node stays
    // live.
    notifyChildren(
        list, kind, [](const Node* child) { return child->m_removal.live && !child->m_removal.exitStarted; },
        [this]() { return m_removal.live; }, [](Node* child) { sendExitStart(child); });
}

void Node::onExit()
{
    if (!beginNotice(Sent::Exit))
        return;
    const RefPtr<Node> self = holdUnlessWalked();
    hearExit();
    // A notice may have entered the node again, and resumed it.
    if (!m_removal.live)
    {
        // Work pauses only if the exit callbacks left the node out; the children exit either way.
        pause();
        m_running = false;
    }
    if (!m_children.empty())
        exitChildren(m_children, ChildList::Ordinary);
}

void Node::cleanup()
{
    const RefPtr<Node> self = holdUnlessWalked();
    // Called from outside a walk, it cleans everything below again: a node may have been given work without
    // its knowing (straight through the action manager or the scheduler).
    if (!m_removal.walked)
        markBelowUnclean();
    // The clean mark is set before the work stops and the children are walked. Anything that gives
    // work to this node or below during the walk clears it again through markUncleanUpward.
    m_removal.walked = false;
    m_removal.clean = true;
    stopAllActions();
    unscheduleAllCallbacks();
    if (!m_children.empty())
        cleanUpChildren(m_children, ChildList::Ordinary);
}

void Node::cleanUpChildren(const Vector<Node*>& list, ChildList kind)
{
    // Only children not marked clean are walked, and this walk has no stop condition.
    notifyChildren(
        list, kind, [](const Node* child) { return !child->m_removal.clean; }, []() { return true; },
        [](Node* child) { cleanUpWalked(child); });
}

// --- drawing ----------------------------------------------------------------

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

void Node::draw()
{
    // Without arguments, draw uses the cached model-view matrix and always reports the transform
    // as dirty.
    draw(m_director->getRenderer(), m_modelViewTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::visit()
{
    // A copy: the visit pushes onto the stack this matrix lives in.
    const Mat4 parentTransform = m_director->getMatrix(MatrixStackType::MODELVIEW);
    visit(m_director->getRenderer(), parentTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A hidden node skips its whole subtree, and its matrix is not refreshed.
    if (!m_visible)
        return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The director's stack holds this node's matrix while its subtree draws.
    m_director->pushMatrix(MatrixStackType::MODELVIEW);
    m_director->loadMatrix(MatrixStackType::MODELVIEW, m_modelViewTransform);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!m_children.empty())
    {
        // Sorting here means children reordered since the last frame are drawn in their new order.
        sortAllChildren();
        // A retaining copy: a child's draw may remove siblings (or this node's
        // children altogether). A child taken out meanwhile is not visited.
        const Vector<Node*> children = m_children;
        const ssize_t count = children.size();
        ssize_t i = 0;
        for (; i < count; ++i)
        {
            Node* child = children.at(i);
            // Children are sorted, so the first null child or the first with z 0 or more ends the
            // part drawn before this node.
            if (!child || child->getLocalZOrder() >= 0)
                break;
            // A child removed by an earlier sibling stays in the copy, but its parent changed, so
            // it is skipped.
            if (child->m_parent == this)
                child->visit(renderer, m_modelViewTransform, flags);
        }
        // The camera mask gates only this node's own draw; each child checks its own mask.
        if (visibleByCamera)
            draw(renderer, m_modelViewTransform, flags);
        for (; i < count; ++i)
        {
            Node* child = children.at(i);
            if (child && child->m_parent == this)
                child->visit(renderer, m_modelViewTransform, flags);
        }
    }
    else if (visibleByCamera)
    {
        draw(renderer, m_modelViewTransform, flags);
    }

    m_director->popMatrix(MatrixStackType::MODELVIEW);
}

void Node::setGLProgramState(GLProgramState* glProgramState)
{
    // Setting the same state changes nothing. A new state is bound to this node.
    if (glProgramState == m_glProgramState.get())
        return;
    m_glProgramState.reset(glProgramState);
    if (m_glProgramState)
        m_glProgramState->setNodeBinding(this);
}

void Node::setGLProgram(GLProgram* program)
{
    // Setting the program already in use keeps the current state instead of looking one up again.
    if (m_glProgramState && m_glProgramState->getGLProgram() == program)
        return;
    setGLProgramState(program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr);
}

GLProgram* Node::getGLProgram() const
{
    return m_glProgramState ? m_glProgramState->getGLProgram() : nullptr;
}

bool Node::isVisitableByVisitingCamera() const
{
    const Camera* camera = Camera::getVisitingCamera();
    // With no visiting camera everything draws. Otherwise a bit must be shared: camera flag 0x2
    // and mask 0x1 give 0, so the node is not drawn.
    return !camera || (camera->getCameraFlag() & m_cameraMask) != 0;
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags)
{
    // Bodies are read first, since following them moves the node and marks its matrix dirty before
    // the flags are gathered.
    if (m_physicsBody && m_updateTransformFromPhysics)
        updateTransformFromPhysics(parentTransform, parentFlags);

    // Only nodes with a parent can place themselves by its size.
    if (m_usingNormalizedPosition && m_parent &&
        ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || m_normalizedPositionDirty))
    {
        const Size& size = m_parent->getContentSize();
        // Example: normalized (0.5, 0.5) under a parent of 200 x 100 gives the position (100, 50).
        m_position.x = m_normalizedPosition.x * size.width;
        m_position.y = m_normalizedPosition.y * size.height;
        markTransformDirty();
        m_normalizedPositionDirty = false;
    }

    uint32_t flags = parentFlags;
    if (m_transformUpdated)
        flags |= FLAGS_TRANSFORM_DIRTY;
    if (m_contentSizeDirty)
        flags |= FLAGS_CONTENT_SIZE_DIRTY;

    // The matrix is rebuilt only when this node or something above it changed.
    if (flags & FLAGS_DIRTY_MASK)
        m_modelViewTransform = transform(parentTransform);

    // While the bodies are posed from the nodes, the flags must survive for the visit.
    if (m_updateTransformFromPhysics)
    {
        // When bodies lead, the node's flags are consumed here. While updatePhysicsBodyTransform
        // runs, this flag is off and the flags survive for the visit.
        m_transformUpdated = false;
        m_contentSizeDirty = false;
    }
    return flags;
}

// --- physics ----------------------------------------------------------------

void Node::notifyPhysicsWorld()
{
    m_physicsWorld->setUpdateBodyTransform(true);
}

void Node::addPhysicsBodyCount(int delta)
{
    // The delta reaches this node and every ancestor: a body on a grandchild adds 1 to it, its
    // parent and its grandparent.
    for (Node* node = this; node; node = node->m_parent)
        node->m_physicsBodyAssociatedWith += delta;
}

Scene* Node::getPhysicsScene()
{
    Node* root = this;
    while (root->m_parent)
        root = root->m_parent;
    // Unlike getScene, this counts the node itself as a possible root, and it returns a scene only
    // when that scene has a physics world.
    auto* scene = dynamic_cast<Scene*>(root);
    return scene && scene->getPhysicsWorld() ? scene : nullptr;
}

void Node::setPhysicsWorld(PhysicsWorld* world)
{
    m_physicsWorld.reset(world);
}

void Node::setPhysicsBody(PhysicsBody* body)
{
    if (body == m_physicsBody.get())
        return;

    if (m_physicsBody)
    {
        // Held here until we are done with it: the node may hold the last reference.
        const RefPtr<PhysicsBody> old = m_physicsBody;
        // The old body leaves its world and drops its node before its count is taken off the
        // chain.
        old->removeFromWorld();
        old->setNode(nullptr);
        m_physicsBody.reset();
        addPhysicsBodyCount(-1);
    }

    if (!body)
        return;
    const RefPtr<PhysicsBody> held(body);
    // A body owned by another node is released there first, so it has only one owner.
    if (Node* owner = body->getNode())
        owner->setPhysicsBody(nullptr);
    body->setNode(this);
    m_physicsBody = held;
    // Scale and rotation at attachment are the baseline: attached at scaleX 2, a later scaleX of 4
    // gives the body a scale of 2.
    m_physicsScaleStartX = m_scaleX;
    m_physicsScaleStartY = m_scaleY;
    m_physicsRotationOffset = m_rotationZ_X;
    addPhysicsBodyCount(1);

    if (Scene* scene = getPhysicsScene())
    {
        // The next body update poses the body even if no flag is set.
        m_physicsTransformDirty = true;
        scene->getPhysicsWorld()->addBody(body);
    }
}

void Node::removeFromPhysicsWorld()
{
    if (m_physicsBody)
        m_physicsBody->removeFromWorld();
    // Every body in the subtree leaves the world.
    for (Node* child : m_children)
        child->removeFromPhysicsWorld();
}

void Node::updateTransformFromPhysics(const Mat4& parentTransform, uint32_t parentFlags)
{
    // Following the body must not make the world re-read it.
    const bool rereadRequested = m_physicsWorld && m_physicsWorld->isUpdateBodyTransform();

    const Vec2 position = m_physicsBody->getPosition();
    // The node is moved only if a parent flag is set or the body moved since the last record,
    // which saves an inverse on idle frames.
    if (parentFlags || position != m_physicsBody->getRecordedPosition())
    {
        m_physicsBody->recordPosition(position);
        Vec3 local;
        parentTransform.getInversed().transformPoint(Vec3(position.x, position.y, 0.0f), &local);
        // The offset that updatePhysicsBodyTransform recorded turns the body centre back into the
        // node's position.
        setPosition(local.x - m_offsetX, local.y - m_offsetY);
    }
    m_physicsRotation = m_physicsBody->getRotation();
    const float parentRotation = m_parent ? m_parent->m_physicsRotation : 0.0f;
    // The rotation is taken relative to the parent's body rotation, plus the baseline: body 30,
    // parent 10 and offset 5 give 25.
    setRotation(m_physicsRotation - parentRotation + m_physicsRotationOffset);

    if (m_physicsWorld)
        m_physicsWorld->setUpdateBodyTransform(rereadRequested);
}

void Node::updatePhysicsBodyTransform(const Mat4& parentTransform, uint32_t parentFlags, float parentScaleX,
                                      float parentScaleY)
{
    // Turning the flag off keeps processParentFlags from reading the body back and from clearing
    // the dirty flags the visit still needs.
    m_updateTransformFromPhysics = false;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    m_updateTransformFromPhysics = true;

    // Scales accumulate down the tree, so a body sees its node's scale in world terms.
    const float scaleX = m_scaleX * parentScaleX;
    const float scaleY = m_scaleY * parentScaleY;
    if (m_parent)
        m_physicsRotation = m_parent->m_physicsRotation + m_rotationZ_X;

    if (m_physicsBody && ((flags & FLAGS_DIRTY_MASK) || m_physicsTransformDirty))
    {
        m_physicsTransformDirty = false;
        Vec3 centre;
        // The body goes to the centre of the content, e.g. (50, 25) locally for 100 x 50.
        m_modelViewTransform.transformPoint(Vec3(m_contentSize.width * 0.5f, m_contentSize.height * 0.5f, 0.0f),
                                            &centre);
        m_physicsBody->setPosition(Vec2(centre.x, centre.y));
        Vec3 inParent;
        parentTransform.getInversed().transformPoint(centre, &inParent);
        // The offset from position to centre in parent space is kept for
        // updateTransformFromPhysics.
        m_offsetX = inParent.x - m_position.x;
        m_offsetY = inParent.y - m_position.y;
        // The body's scale is relative to the baseline recorded at attachment.
        m_physicsBody->setScale(scaleX / m_physicsScaleStartX, scaleY / m_physicsScaleStartY);
        m_physicsBody->setRotation(m_physicsRotation - m_physicsRotationOffset);
    }

    for (Node* child : m_children)
        child->updatePhysicsBodyTransform(m_modelViewTransform, flags, scaleX, scaleY);
}

Rect Node::getBoundingBox() const
{
    const Rect rect(0, 0, m_contentSize.width, m_contentSize.height);
    // The content rectangle is mapped into the parent's space by the node-to-parent transform.
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

// --- services ---------------------------------------------------------------

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    if (!dispatcher)
    {
        logWarning("Node: setEventDispatcher needs a dispatcher; '%s' keeps its own", m_name.c_str());
        return;
    }
    if (dispatcher == m_eventDispatcher.get())
        return;
    // Listeners for this node are removed from the old dispatcher, not carried over to the new
    // one.
    m_eventDispatcher->removeEventListenersForTarget(this);
    m_eventDispatcher.reset(dispatcher);
}

void Node::setActionManager(ActionManager* actionManager)
{
    if (!actionManager)
    {
        logWarning("Node: setActionManager needs an action manager; '%s' keeps its own", m_name.c_str());
        return;
    }
    if (actionManager == m_actionManager.get())
        return;
    // Running actions are removed from the old manager, not moved to the new one.
    m_actionManager->removeAllActionsFromTarget(this);
    m_actionManager.reset(actionManager);
}

void Node::setScheduler(Scheduler* scheduler)
{
    if (!scheduler)
    {
        logWarning("Node: setScheduler needs a scheduler; '%s' keeps its own", m_name.c_str());
        return;
    }
    if (scheduler == m_scheduler.get())
        return;
    // Timers are removed from the old scheduler, not moved to the new one.
    m_scheduler->unscheduleAllForTarget(this);
    m_scheduler.reset(scheduler);
}

Action* Node::runAction(Action* action)
{
    // New work means the node is no longer clean, so a later cleanup must reach it. It starts
    // paused unless the node is running.
    markUncleanUpward();
    m_actionManager->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions()
{
    m_actionManager->removeAllActionsFromTarget(this);
}

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    // As with actions, the node loses its clean mark, and the update starts paused when the node
    // is not running.
    markUncleanUpward();
    m_scheduler->scheduleUpdate(this, priority, !m_running);
}

void Node::unscheduleUpdate()
{
    m_scheduler->unscheduleUpdate(this);
}

void Node::schedule(SEL_SCHEDULE selector)
{
    // Interval 0, repeating forever.
    schedule(selector, 0.0f, kRepeatForever, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval)
{
    schedule(selector, interval, kRepeatForever, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, uint32_t repeat, float delay)
{
    markUncleanUpward();
    m_scheduler->schedule(selector, this, interval, repeat, delay, !m_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay)
{
    // Repeat 0 with a delay: the selector fires once.
    schedule(selector, 0.0f, 0, delay);
}

void Node::unschedule(SEL_SCHEDULE selector)
{
    // A null selector is ignored.
    if (selector)
        m_scheduler->unschedule(selector, this);
}

void Node::unscheduleAllCallbacks()
{
    m_scheduler->unscheduleAllForTarget(this);
}

void Node::resume()
{
    // The scheduler, the action manager and the dispatcher are resumed, or in pause paused,
    // together for this node.
    m_scheduler->resumeTarget(this);
    m_actionManager->resumeTarget(this);
    m_eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::pause()
{
    m_scheduler->pauseTarget(this);
    m_actionManager->pauseTarget(this);
    m_eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::update(float delta)
{
    // The base update only drives the node's components.
    if (m_componentContainer && !m_componentContainer->isEmpty())
        m_componentContainer->visit(delta);
}

// --- components -------------------------------------------------------------

bool Node::addComponent(Component* component)
{
    if (!m_componentContainer)
    {
        // The container is created on the first add. A failed allocation makes the add fail.
        m_componentContainer.reset(new (std::nothrow) ComponentContainer(this));
        if (!m_componentContainer)
            return false;
    }
    return m_componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name)
{
    // With no container there is nothing to remove, and false is returned.
    return m_componentContainer && m_componentContainer->remove(name);
}

bool Node::removeComponent(Component* component)
{
    return m_componentContainer && m_componentContainer->remove(component);
}

void Node::removeAllComponents()
{
    if (m_componentContainer)
        m_componentContainer->removeAll();
}

Component* Node::getComponent(const std::string& name) const
{
    return m_componentContainer ? m_componentContainer->get(name) : nullptr;
}

// --- transforms -------------------------------------------------------------

void Node::updateTransform()
{
    // The base only forwards to the children.
    for (Node* child : m_children)
        child->updateTransform();
}

void Node::turnAndPlace(const Mat4& translation) const
{
    // When the two skew angles differ, the quaternion carries no z turn. The x and y axes are
    // turned separately by mixing rows 0 and 1 of the rotation matrix, and the translation is then
    // applied on the left.
    if (m_rotationZ_X != m_rotationZ_Y)
    {
        // The two axes turn by different angles; the quaternion holds no z turn then.
        const float radiansX = m_rotationZ_X * kDegreesToRadians;
        const float radiansY = m_rotationZ_Y * kDegreesToRadians;
        const float cosX = std::cos(radiansX);
        const float sinX = std::sin(-radiansX);
        const float cosY = std::cos(radiansY);
        const float sinY = std::sin(-radiansY);
        float* m = m_transform.m;
        const float m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m8 = m[8], m9 = m[9];
        m[0] = cosY * m0 - sinX * m1;
        m[4] = cosY * m4 - sinX * m5;
        m[8] = cosY * m8 - sinX * m9;
        m[1] = sinY * m0 + cosX * m1;
        m[5] = sinY * m4 + cosX * m5;
        m[9] = sinY * m8 + cosX * m9;
    }

    m_transform = translation * m_transform;
}

const Mat4& Node::getNodeToParentTransform() const
{
    // The cache holds until a setter marks it dirty.
    if (!m_transformDirty)
        return m_transform;

    float x = m_position.x;
    float y = m_position.y;
    const float z = m_positionZ;
    if (m_ignoreAnchorPointForPosition)
    {
        // Ignoring the anchor adds it back, so the lower-left corner sits at the position instead
        // of the anchor.
        x += m_anchorPointInPoints.x;
        y += m_anchorPointInPoints.y;
    }

    const bool needsSkew = m_skewX != 0.0f || m_skewY != 0.0f;
    const Vec2 scaledAnchor(m_anchorPointInPoints.x * m_scaleX, m_anchorPointInPoints.y * m_scaleY);
    if (!needsSkew && !m_anchorPointInPoints.isZero())
    {
        x -= scaledAnchor.x;
        y -= scaledAnchor.y;
    }

    Mat4 translation;
    // Example without rotation or skew: position (100, 100), anchor (0.5, 0.5), size 40 x 20. The
    // anchor is (20, 10), x and y become 80 and 90, the translation is (100, 100), and the final
    // translation is (80, 90), which puts the anchor on the position.
    Mat4::createTranslation(x + scaledAnchor.x, y + scaledAnchor.y, z, &translation);

    // Most nodes never turn: skip building and multiplying an identity rotation.
    const bool unrotated = m_rotationZ_X == m_rotationZ_Y && m_rotationQuat.x == 0.0f && m_rotationQuat.y == 0.0f &&
                           m_rotationQuat.z == 0.0f && m_rotationQuat.w == 1.0f;
    // An unrotated node skips building a rotation matrix and two products.
    if (unrotated)
    {
        // translation x translate(-anchor), without the two full products.
        m_transform = translation;
        m_transform.m[12] = -scaledAnchor.x + translation.m[12];
        m_transform.m[13] = -scaledAnchor.y + translation.m[13];
    }
    else
    {
        Mat4::createRotation(m_rotationQuat, &m_transform);
        turnAndPlace(translation);
        m_transform.translate(-scaledAnchor.x, -scaledAnchor.y, 0.0f);
    }

    float* m = m_transform.m;
    // Scaling the basis columns in place is the same as multiplying by a scale matrix on the
    // right; the translation column is left alone.
    if (m_scaleX != 1.0f)
    {
        m[0] *= m_scaleX;
        m[1] *= m_scaleX;
        m[2] *= m_scaleX;
    }
    if (m_scaleY != 1.0f)
    {
        m[4] *= m_scaleY;
        m[5] *= m_scaleY;
        m[6] *= m_scaleY;
    }
    if (m_scaleZ != 1.0f)
    {
        m[8] *= m_scaleZ;
        m[9] *= m_scaleZ;
        m[10] *= m_scaleZ;
    }

    if (needsSkew)
    {
        Mat4 skew;
        // A skew of 45 degrees gives tan = 1: with skewX, x grows by y.
        skew.m[1] = std::tan(m_skewY * kDegreesToRadians);
        skew.m[4] = std::tan(m_skewX * kDegreesToRadians);
        m_transform = m_transform * skew;
        if (!m_anchorPointInPoints.isZero())
        {
            const float ax = m_anchorPointInPoints.x;
            const float ay = m_anchorPointInPoints.y;
            // With skew, the anchor is subtracted through the skewed basis, since it was not taken
            // off x and y above.
            m[12] += m[0] * -ax + m[4] * -ay;
            m[13] += m[1] * -ax + m[5] * -ay;
        }
    }

    if (m_useAdditionalTransform)
        m_transform = m_transform * m_additionalTransform;

    m_transformDirty = false;
    return m_transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const
{
    AffineTransform result;
    affineTransformFromMat4(getNodeToParentTransform(), &result);
    return result;
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const
{
    Mat4 result = getNodeToParentTransform();
    // Parent matrices are multiplied up to, but not including, the ancestor; a nullptr ancestor
    // goes up to the root. Identity parents are skipped.
    for (const Node* p = m_parent; p && p != ancestor; p = p->m_parent)
    {
        const Mat4& parent = p->getNodeToParentTransform();
        if (!parent.isIdentity())
            result = parent * result;
    }
    return result;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const
{
    AffineTransform result = getNodeToParentAffineTransform();
    for (const Node* p = m_parent; p && p != ancestor; p = p->m_parent)
        result = AffineTransformConcat(result, p->getNodeToParentAffineTransform());
    return result;
}

void Node::setNodeToParentTransform(const Mat4& transform)
{
    // The given matrix stays in use until a setter marks the node dirty; the matrix is then
    // rebuilt from the parameters and this one is lost.
    m_transform = transform;
    m_transformDirty = false;
    m_transformUpdated = true;
    // The cached inverse belongs to the old matrix.
    m_inverseDirty = true;
}

void Node::setAdditionalTransform(const Mat4* additionalTransform)
{
    if (additionalTransform)
    {
        m_additionalTransform = *additionalTransform;
        m_useAdditionalTransform = true;
    }
    else
    {
        m_useAdditionalTransform = false;
    }
    // Setting or clearing the additional transform both dirty the matrix.
    markTransformDirty();
}

const Mat4& Node::getParentToNodeTransform() const
{
    // The inverse is cached and recomputed only after the matrix changed.
    if (m_inverseDirty)
    {
        m_inverse = getNodeToParentTransform().getInversed();
        m_inverseDirty = false;
    }
    return m_inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const
{
    AffineTransform result;
    affineTransformFromMat4(getParentToNodeTransform(), &result);
    return result;
}

Mat4 Node::getNodeToWorldTransform() const
{
    return getNodeToParentTransform(nullptr);
}

AffineTransform Node::getNodeToWorldAffineTransform() const
{
    return getNodeToParentAffineTransform(nullptr);
}

Mat4 Node::getWorldToNodeTransform() const
{
    // Unlike the parent-to-node inverse, this one is computed on every call.
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const
{
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    // The point is taken at z 0.
    Vec3 point(worldPoint.x, worldPoint.y, 0.0f);
    getWorldToNodeTransform().transformPoint(&point);
    return Vec2(point.x, point.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    Vec3 point(nodePoint.x, nodePoint.y, 0.0f);
    getNodeToWorldTransform().transformPoint(&point);
    return Vec2(point.x, point.y);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const
{
    // The touch location is taken in world space.
    return convertToNodeSpace(touch->getLocation());
}

Mat4 Node::transform(const Mat4& parentTransform)
{
    // Children of an untransformed root skip a full matrix product.
    if (parentTransform.isIdentity())
        return getNodeToParentTransform();
    return parentTransform * getNodeToParentTransform();
}

// --- colour and opacity -----------------------------------------------------

void Node::setOpacity(uint8_t opacity)
{
    // Real and displayed opacity are both set, and the displayed value is then recomputed from the
    // parent.
    m_displayedOpacity = m_realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // The displayed value is the real one scaled by the parent's, and updateColor refreshes
    // anything derived from it. Children follow only while cascading is on.
    m_displayedOpacity = scaleChannel(m_realOpacity, parentOpacity);
    updateColor();
    if (m_cascadeOpacityEnabled)
    {
        for (Node* child : m_children)
            child->updateDisplayedOpacity(m_displayedOpacity);
    }
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled)
{
    if (m_cascadeOpacityEnabled == cascadeOpacityEnabled)
        return;
    m_cascadeOpacityEnabled = cascadeOpacityEnabled;
    // Turning cascading off resets the children to their own values.
    if (cascadeOpacityEnabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::updateCascadeOpacity()
{
    uint8_t parentOpacity = 255;
    // The parent's displayed opacity counts only when the parent cascades; otherwise 255 leaves
    // the real value as is.
    if (m_parent && m_parent->isCascadeOpacityEnabled())
        parentOpacity = m_parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity()
{
    // The node's own displayed value returns to its real one. Each child is recomputed under 255,
    // that is from its own value.
    m_displayedOpacity = m_realOpacity;
    for (Node* child : m_children)
        child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color)
{
    m_displayedColor = m_realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    m_displayedColor.r = scaleChannel(m_realColor.r, parentColor.r);
    m_displayedColor.g = scaleChannel(m_realColor.g, parentColor.g);
    m_displayedColor.b = scaleChannel(m_realColor.b, parentColor.b);
    updateColor();
    if (m_cascadeColorEnabled)
    {
        for (Node* child : m_children)
            child->updateDisplayedColor(m_displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled)
{
    if (m_cascadeColorEnabled == cascadeColorEnabled)
        return;
    m_cascadeColorEnabled = cascadeColorEnabled;
    if (cascadeColorEnabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::updateCascadeColor()
{
    Color3B parentColor = Color3B::WHITE;
    // The parent's displayed colour counts only when the parent cascades; otherwise white leaves
    // the real colour as is.
    if (m_parent && m_parent->isCascadeColorEnabled())
        parentColor = m_parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor()
{
    // Each child is recomputed under white, that is from its own colour.
    for (Node* child : m_children)
        child->updateDisplayedColor(Color3B::WHITE);
}

// In the base class opacity never changes RGB, so this setter does nothing.
void Node::setOpacityModifyRGB(bool) {}

bool Node::isOpacityModifyRGB() const
{
    return false;
}

void Node::setCameraMask(uint16_t mask, bool applyChildren)
{
    m_cameraMask = mask;
    // The mask reaches the whole subtree only when applyChildren is set.
    if (applyChildren)
    {
        for (Node* child : m_children)
            child->setCameraMask(mask, true);
    }
}

} // namespace engine
