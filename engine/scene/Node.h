#pragma once

#include "engine/core/AffineTransform.h"
#include "engine/core/Color3B.h"
#include "engine/core/Mat4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"
#include "engine/core/Vector.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine
{

class Action;
class ActionManager;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class PhysicsBody;
class PhysicsWorld;
class Renderer;
class Scene;
class Scheduler;
class Touch;

/// Element of the scene graph.
///
/// A node owns an ordered list of children (each retained; the parent link
/// is not a reference), carries its local geometry, draw order, tag and name,
/// colour and opacity, drives the lifecycle notices down the tree and reaches
/// the Director's Scheduler, ActionManager and EventDispatcher (each retained).
///
/// Coordinates are points with the origin at the lower left and y up; angles
/// are degrees, and a positive 2D rotation turns clockwise. The node-to-parent
/// matrix is translate(position) x rotate x scale x translate(-anchor in
/// points), cached until a geometry setter marks it dirty.
///
/// Children are ordered by local z, then by order of arrival: a child added
/// or reordered later goes behind its siblings of equal z. A visit draws the
/// children with negative z, then the node, then the rest.
///
/// Notices may change the tree they are sent down; one rule holds for both
/// child lists and every walk:
/// - A removal takes the children it removes out of the list first (all at
///   once for a removal of all), then sends each, in order, its notices: its
///   exit while it is live, its cleanup when asked (see below), its parent
///   link cleared. A child waiting for its turn may be removed by a
///   notice, which then sends its notices instead; one whose notices are
///   under way is left to them. Until then it keeps its parent link.
/// - A node is live from the moment its enter is sent to the moment its
///   exit is sent, before an override's own code runs (isRunning() turns at
///   the end of onEnter and after onExit's pause). An enter goes to each
///   child still in the list and not live, in list order, while the node is
///   live; an exit to each one still in the list and live, while it is not.
///   An add enters the child when the node is live and its enter has walked
///   that list (a child added before then is entered by the walk, in its
///   turn); a removal exits a child that is live. So each node gets one exit
///   per enter wherever an override changes the tree.
/// - An enter or exit whose node is sent the other before the override
///   reaches its base call is overtaken: the node's callback and components
///   hear it first, then the notice that overtook it, and Node's part of the
///   overtaken one does nothing more. The callbacks hear enter and exit in
///   turn; each component hears the enter while it stands (a callback may
///   take the node out again) and the exit once it heard the enter. So both
///   pair as the overrides do.
/// - A node is told its transition finished, and its exit started, at most
///   once per enter, and only while live: the add tells a child it enters
///   that its transition finished when the node's own was told since its
///   enter; the walks and a removal tell each live child not told yet, and
///   a walk stops once its node is no longer live.
/// - A cleanup called from outside a walk cleans the node and every node
///   below it; a removal with cleanup, every node it takes out and every
///   node below those. The walk passes over a node a notice cleaned after
///   Node's cleanup began (or after the removal took it out), unless it, or a
///   node below it, was added, entered, or given an action or a timer since.
/// - Every walk that calls out holds what it touches after the call: the
///   node itself (unless the removal or cleanup walk that reached it holds
///   it already) and the children it has yet to reach.
///
/// Engine thread only.
class Node : public Ref
{
public:
    /// Visit flags passed from parent to child.
    enum : uint32_t
    {
        FLAGS_TRANSFORM_DIRTY = 1,
        FLAGS_CONTENT_SIZE_DIRTY = 2,
        FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
    };

    static const int INVALID_TAG = -1;

    static Node* create();

    ~Node() override;
    virtual bool init();
    /// "<Node | Tag = N" (no closing bracket).
    virtual std::string getDescription() const;

    // --- draw order ---------------------------------------------------------

    /// On a change, has the parent re-sort its children and tells the event
    /// dispatcher that this subtree's order changed.
    virtual void setLocalZOrder(int localZOrder);
    /// Stores the value only.
    virtual void storeLocalZOrder(int localZOrder) { m_localZOrder = localZOrder; }
    virtual int getLocalZOrder() const { return m_localZOrder; }
    // The *Alias operations are second entries of the operation named before
    // them (kept for subclasses built against both names); each calls it.
    virtual void setLocalZOrderAlias(int localZOrder) { setLocalZOrder(localZOrder); }
    virtual int getLocalZOrderAlias() const { return getLocalZOrder(); }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return m_globalZOrder; }
    void setOrderOfArrival(int orderOfArrival) { m_orderOfArrival = orderOfArrival; }
    int getOrderOfArrival() const { return m_orderOfArrival; }

    // --- geometry -----------------------------------------------------------

    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return m_scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return m_scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return m_scaleZ; }
    /// Sets X, Y and Z.
    virtual void setScale(float scale);
    /// The X scale.
    virtual float getScale() const { return m_scaleX; }
    /// Sets X and Y; Z is unchanged.
    virtual void setScale(float scaleX, float scaleY);

    virtual void setPosition(const Vec2& position);
    /// Fractions of the parent's content size, applied at the next visit.
    virtual void setNormalizedPosition(const Vec2& position);
    virtual const Vec2& getPosition() const { return m_position; }
    virtual const Vec2& getNormalizedPosition() const { return m_normalizedPosition; }
    /// The one position setter that stores; the others call it.
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return m_position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return m_position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return Vec3(m_position.x, m_position.y, m_positionZ); }
    virtual void setPositionZ(float positionZ);
    virtual float getPositionZ() const { return m_positionZ; }
    virtual void setPositionZAlias(float positionZ) { setPositionZ(positionZ); }
    virtual float getPositionZAlias() const { return getPositionZ(); }

    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return m_skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return m_skewY; }

    /// Normalized: (0, 0) lower left, (1, 1) upper right of the content.
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return m_anchorPointInPoints; }
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return m_contentSize; }

    /// An invisible node draws nothing of itself or its subtree.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return m_visible; }

    /// Clockwise 2D rotation in degrees (both rotation-skew angles).
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return m_rotationZ_X; }
    /// Degrees about X, Y and Z.
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return Vec3(m_rotationX, m_rotationY, m_rotationZ_X); }
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const { return m_rotationQuat; }
    virtual void setRotationSkewX(float rotationX);
    virtual float getRotationSkewX() const { return m_rotationZ_X; }
    virtual void setRotationSkewXAlias(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewXAlias() const { return getRotationSkewX(); }
    virtual void setRotationSkewY(float rotationY);
    virtual float getRotationSkewY() const { return m_rotationZ_Y; }
    virtual void setRotationSkewYAlias(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewYAlias() const { return getRotationSkewY(); }

    /// When set, the position places the node's lower-left corner rather
    /// than its anchor point.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

    // --- tree ---------------------------------------------------------------

    // Adding refuses, with a log line, a null child, this node or one of its
    // ancestors, and a child that still has a parent.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    /// Sets the child's tag; its name is kept.
    virtual void addChild(Node* child, int localZOrder, int tag);
    /// Sets the child's name; its tag is kept.
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    /// Calls `callback` with the descendants whose names match `name`, until
    /// it returns true. `name` is a regular expression matched against whole
    /// names; "a/b" goes one level per part, a leading "//" searches at every
    /// depth, a trailing "/.." reports the parent level's match. An invalid
    /// expression matches nothing.
    virtual void enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const;
    virtual Vector<Node*>& getChildren() { return m_children; }
    virtual const Vector<Node*>& getChildren() const { return m_children; }
    virtual ssize_t getChildrenCount() const { return m_children.size(); }
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return m_parent; }
    virtual const Node* getParent() const { return m_parent; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    /// Nothing when `child` is not this node's, or its removal notices are
    /// under way already (see the rule above).
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    /// Takes out every child the list holds when it is called; children a
    /// notice adds meanwhile stay.
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    /// Gives `child` a new local z and moves it behind its siblings of that z.
    /// Nothing happens when `child` is not a child of this node.
    virtual void reorderChild(Node* child, int localZOrder);
    /// Sorts the children when their order changed since the last sort.
    virtual void sortAllChildren();

    virtual int getTag() const { return m_tag; }
    virtual void setTag(int tag) { m_tag = tag; }
    virtual const std::string& getName() const { return m_name; }
    virtual void setName(const std::string& name);

    /// Not owned.
    virtual void* getUserData() { return m_userData; }
    virtual const void* getUserData() const { return m_userData; }
    virtual void setUserData(void* userData) { m_userData = userData; }
    /// Retained.
    virtual Ref* getUserObject() { return m_userObject.get(); }
    virtual const Ref* getUserObject() const { return m_userObject.get(); }
    virtual void setUserObject(Ref* userObject);

    // --- drawing state ------------------------------------------------------

    /// Retained and bound to this node.
    virtual void setGLProgramState(GLProgramState* glProgramState);
    GLProgramState* getGLProgramState() const { return m_glProgramState.get(); }
    /// Takes the cached program state of `program` (nothing when the
    /// current state already uses it).
    virtual void setGLProgram(GLProgram* program);
    /// The program state's program, or null.
    GLProgram* getGLProgram() const;

    // --- lifecycle ----------------------------------------------------------

    /// True from the end of onEnter to the pause in onExit.
    virtual bool isRunning() const { return m_running; }
    /// Whether the node was told its transition finished since its last enter.
    bool isTransitionFinished() const { return m_transitionFinished; }
    /// Whether the node was told its exit started since its last enter.
    bool isExitStarted() const { return m_removal.exitStarted; }
    /// From the sending of its enter to the sending of its exit (see the rule above).
    bool isEntered() const { return m_removal.live; }

    // For an owner that sends a node it holds but does not parent its notices (the Director the scenes it
    // runs, a transition its two scenes, a clipping node its stencil), as a parent's walk sends them: the enter
    // only to a node not entered, which is entered before its override runs; the exit only to one entered; the
    // transition-finished and the exit-start only to one entered and not told since its enter. Each holds the
    // node across it.
    static void sendEnterTo(Node* node);
    static void sendExitTo(Node* node);
    static void sendTransitionFinishedTo(Node* node);
    static void sendExitStartTo(Node* node);
    // Overrides must call the Node version.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    /// Stops the node's actions and timers, recursively.
    virtual void cleanup();
    /// Whether the node was cleaned up and nothing of its subtree was added, entered or given an action or a
    /// timer since: a cleanup now would have nothing to stop.
    bool isCleanedUp() const { return m_removal.clean; }

    void setOnEnterCallback(const std::function<void()>& callback) { m_onEnterCallback = callback; }
    void setOnExitCallback(const std::function<void()>& callback) { m_onExitCallback = callback; }
    void setOnEnterTransitionDidFinishCallback(const std::function<void()>& callback)
    {
        m_onEnterTransitionDidFinishCallback = callback;
    }
    void setOnExitTransitionDidStartCallback(const std::function<void()>& callback)
    {
        m_onExitTransitionDidStartCallback = callback;
    }

    // --- drawing ------------------------------------------------------------

    /// Queues the node's render commands; empty at Node.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    /// draw with the Director's renderer and the last model-view transform.
    /// Not virtual, so that subclasses override only the full form.
    void draw();
    /// The per-frame walk: refreshes the model-view transforms and draws the
    /// subtree in child order.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    /// visit from the top of the Director's model-view stack. Not virtual.
    void visit();

    /// The scene at the root of this node's tree, or null (also for a scene itself).
    virtual Scene* getScene() const;
    /// The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;
    virtual Rect getBoundingBoxAlias() const { return getBoundingBox(); }

    // --- services -----------------------------------------------------------

    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return m_eventDispatcher.get(); }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return m_actionManager.get(); }
    virtual const ActionManager* getActionManager() const { return m_actionManager.get(); }
    /// Hands the action to the ActionManager with this node as target; a node
    /// that is not running gets it paused. Returns `action`.
    virtual Action* runAction(Action* action);
    /// Removes every action of this node.
    void stopAllActions();
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return m_scheduler.get(); }
    virtual const Scheduler* getScheduler() const { return m_scheduler.get(); }

    /// Calls update(dt) every frame.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, uint32_t repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllCallbacks();
    /// Resumes (pauses) this node's timers, actions and event listeners; not
    /// its children's.
    virtual void resume();
    virtual void pause();
    /// Per-frame hook, once scheduled; at Node it updates the components.
    virtual void update(float delta);

    // --- components ---------------------------------------------------------

    /// Files the component under its name (retained). False when the name is taken.
    virtual bool addComponent(Component* component);
    /// Whether a component was removed.
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    /// Removes every component and unschedules this node's update.
    virtual void removeAllComponents();
    /// The component filed under `name`, or null.
    Component* getComponent(const std::string& name) const;

    // --- transforms ---------------------------------------------------------

    virtual void updateTransform();
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    /// This node's matrix up to (not including) `ancestor`; null goes to the root.
    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    /// Overrides the computed matrix until a geometry setter runs.
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform getNodeToParentAffineTransformAlias() const { return getNodeToParentAffineTransform(); }
    /// An extra matrix applied after the node's own; null switches it off.
    void setAdditionalTransform(const Mat4* additionalTransform);
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform getParentToNodeAffineTransformAlias() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransformAlias() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransformAlias() const { return getWorldToNodeAffineTransform(); }

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// The touch's scene location in this node's space.
    Vec2 convertTouchToNodeSpace(Touch* touch) const;

    /// parentTransform x this node's node-to-parent matrix.
    Mat4 transform(const Mat4& parentTransform);
    /// This node's visit flags; refreshes the model-view transform.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    /// The world transform computed by the last visit.
    const Mat4& getModelViewTransform() const { return m_modelViewTransform; }
    /// Whether the visiting camera (if any) sees this node.
    bool isVisitableByVisitingCamera() const;

    // --- physics ------------------------------------------------------------

    /// Attaches `body` (retained; null detaches). The old body leaves its
    /// world; a body that belongs to another node is taken from it. In a
    /// scene with a physics world the new body joins that world.
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const { return m_physicsBody.get(); }
    /// Bodies attached to this node and its descendants.
    int getPhysicsBodyCount() const { return m_physicsBodyAssociatedWith; }
    /// The world this node's bodies live in (set when it joins a scene with one).
    PhysicsWorld* getPhysicsWorld() const { return m_physicsWorld.get(); }
    void setPhysicsWorld(PhysicsWorld* world);
    /// The bodies of this node and its descendants leave their world.
    void removeFromPhysicsWorld();
    /// Moves and turns the node to where its body is. The world is not asked
    /// to re-read body transforms because of it.
    void updateTransformFromPhysics(const Mat4& parentTransform, uint32_t parentFlags);
    /// Poses the bodies of this subtree from the nodes: the body sits at the
    /// centre of its node's content, turned and scaled with it. The visit's
    /// dirty flags survive for the next visit.
    virtual void updatePhysicsBodyTransform(const Mat4& parentTransform, uint32_t parentFlags, float parentScaleX,
                                            float parentScaleY);

    // --- colour and opacity -------------------------------------------------

    virtual uint8_t getOpacity() const { return m_realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return m_cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
    virtual const Color3B& getColor() const { return m_realColor; }
    virtual const Color3B& getDisplayedColor() const { return m_displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return m_cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);
    virtual void setOpacityModifyRGB(bool value);
    virtual bool isOpacityModifyRGB() const;

    /// Bits tested against the visiting camera's flag.
    virtual void setCameraMask(uint16_t mask, bool applyChildren = true);
    uint16_t getCameraMask() const { return m_cameraMask; }

    /// Child order: local z, then order of arrival.
    static bool nodeComparisonLess(Node* n1, Node* n2);

protected:
    Node();

    /// Takes the next value of the counter every added child draws its order
    /// of arrival from (shared with protected children).
    static int nextOrderOfArrival();

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    /// Hook for subclasses with vertex colours; empty at Node.
    virtual void updateColor() {}

    /// A node's two child lists: the ordinary one and a protected node's own.
    enum class ChildList : uint8_t
    {
        Ordinary,
        Protected
    };
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    /// The end of an add to this node's list of `kind`: the child's enter when this node is live, then the
    /// colour and opacity cascade.
    void finishAdd(Node* child, ChildList kind);
    /// Logs and returns false when `child` can't be added to this node.
    bool canAddChild(const Node* child) const;
    /// Where `child` stands with this node's list of `kind`: in it at the index returned, waiting in a
    /// removal of all (kWaiting), or neither (-1: not this node's, or its notices are under way). A pointer
    /// not in the list is read only while a removal of all of the list is under way.
    static constexpr ssize_t kWaiting = -2;
    ssize_t findRemovable(const Vector<Node*>& list, ChildList kind, const Node* child) const;
    /// Takes `child` out of `list`, this node's list of `kind`, where findRemovable found it.
    void removeFound(Vector<Node*>& list, ChildList kind, Node* child, ssize_t index, bool cleanup);
    void removeFromList(Vector<Node*>& list, ChildList kind, Node* child, bool cleanup);
    void removeAllFromList(Vector<Node*>& list, ChildList kind, bool cleanup);
    /// A child taken out of this node's list of `kind`: its notices, then its parent link cleared.
    void sendRemovalNotices(Node* child, ChildList kind, bool cleanup);
    /// Records that `child` was just added to this node's list of `kind`.
    void joinList(Node* child, ChildList kind);
    /// Whether `child` is this node's and in its list of `kind` (not taken out by a removal).
    bool isListed(const Node* child, ChildList kind) const
    {
        return child->m_parent == this && child->m_removal.link == linkOf(kind);
    }
    /// Walks up: this node and each clean ancestor above it, up to the first that is not, stop being clean.
    void markUncleanUpward();
    /// Walks down, not counting this node: every node below it is to be cleaned up again, clean or not.
    virtual void markBelowUnclean();
    /// Walks down from `node`: it and every node below it are to be cleaned up again.
    static void markSubtreeUnclean(Node* node)
    {
        node->m_removal.clean = false;
        node->markBelowUnclean();
    }
    /// `child`'s cleanup, as a walk that took it out or reached it calls it.
    static void cleanUpWalked(Node* child);
    /// For a parent being destroyed: `child` is in no list any more.
    static void clearLink(Node* child) { child->m_removal.link = Link::None; }
    /// The children of a list from index `first` on, as a walk found them, each held until the walk ends. Up to
    /// kInPlace of them are kept in place, so that the walk of a short list allocates nothing.
    class HeldChildren
    {
    public:
        HeldChildren(const Vector<Node*>& list, ssize_t first) : m_data(m_inPlace), m_size(list.size() - first)
        {
            if (m_size > kInPlace)
            {
                m_spilled.reset(new Node*[static_cast<size_t>(m_size)]);
                m_data = m_spilled.get();
            }
            // Locals: the retains would make the members be read again at every step.
            Node** const data = m_data;
            const ssize_t size = m_size;
            for (ssize_t i = 0; i < size; ++i)
            {
                Node* const child = list.at(first + i);
                data[i] = child;
                child->retain();
            }
        }
        HeldChildren(const HeldChildren&) = delete;
        HeldChildren& operator=(const HeldChildren&) = delete;
        /// Lets go in list order.
        ~HeldChildren()
        {
            Node* const* const data = m_data;
            const ssize_t size = m_size;
            for (ssize_t i = 0; i < size; ++i)
                data[i]->release();
        }
        Node* const* begin() const { return m_data; }
        Node* const* end() const { return m_data + m_size; }

    private:
        static constexpr ssize_t kInPlace = 16;
        Node* m_inPlace[kInPlace];
        std::unique_ptr<Node*[]> m_spilled; // a longer list
        Node** m_data;
        const ssize_t m_size;
    };
    /// Sends `notice` to each child of `list` (this node's list of `kind`) still in it when the notice
    /// reaches it and for which `wanted` holds, in order, while `going` holds. Walks the children as it found
    /// them, held (HeldChildren); the caller holds this node.
    template <class Wanted, class Going, class Notice>
    void notifyChildren(const Vector<Node*>& list, ChildList kind, Wanted wanted, Going going, Notice notice)
    {
        if (!list.empty())
            notifyChildrenFrom(list, kind, 0, wanted, going, notice);
    }
    /// notifyChildren over the children from index `first` on.
    template <class Wanted, class Going, class Notice>
    void notifyChildrenFrom(const Vector<Node*>& list, ChildList kind, ssize_t first, Wanted wanted, Going going,
                            Notice notice)
    {
        const HeldChildren children(list, first);
        for (Node* child : children)
        {
            if (!going())
                return;
            if (isListed(child, kind) && wanted(child))
                notice(child);
        }
    }
    /// The notices' own sending, for a caller that holds `node` (a walk).
    static void sendTransitionFinished(Node* node);
    static void sendExitStart(Node* node);
    /// Sends `node` its enter (exit): it turns live (not live) before its override runs, so that a change the
    /// override makes before its base call finds it entered (exited) already. The caller holds `node`.
    static void sendEnter(Node* node);
    // Here, so that the exit walk's call to each child inlines.
    static void sendExit(Node* node)
    {
        if (node->m_removal.sent == Sent::Enter && !settleOvertaken(node, Sent::Exit))
            return;
        Removal& removal = node->m_removal;
        const Sent outer = removal.sent;
        // Not live from here: a removal a notice asks for meanwhile sends no second exit.
        node->turnNotLive();
        removal.sent = Sent::Exit;
        node->onExit();
        removal.sent = outer == Sent::None ? Sent::None : Sent::Overtaken;
    }
    /// For a node that forwards its notices to a node it owns that is not its child (a stencil): `owned` gets
    /// the enter a child would get now (sendEnterTo, while this node is entered).
    void enterOwned(Node* owned) const;
    /// What the node's callback and components hear of an enter (exit).
    void hearEnter();
    void hearExit();
    void enterChildren(const Vector<Node*>& list, ChildList kind);
    void finishChildren(const Vector<Node*>& list, ChildList kind);
    void exitStartChildren(const Vector<Node*>& list, ChildList kind);
    void exitChildren(const Vector<Node*>& list, ChildList kind);
    void cleanUpChildren(const Vector<Node*>& list, ChildList kind);
    void detachChild(Node* child, ssize_t index, bool doCleanup);
    /// A reference that keeps this node alive across notices; null while it is being destroyed.
    RefPtr<Node> holdDuringNotices() const
    {
        // Nothing to hold while the node is being destroyed.
        return getReferenceCount() > 0 ? RefPtr<Node>(const_cast<Node*>(this)) : RefPtr<Node>();
    }
    /// holdDuringNotices, or null while a walk that holds this node already is at it: a removal sending
    /// it its notices, or a walk cleaning it up.
    RefPtr<Node> holdUnlessWalked() const
    {
        return m_removal.link == Link::Leaving || m_removal.walked ? RefPtr<Node>() : holdDuringNotices();
    }
    bool doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const;
    bool doEnumerateRecursive(const Node* node, const std::string& name,
                              const std::function<bool(Node*)>& callback) const;
    void markTransformDirty();
    /// Asks the world to re-read body transforms when this subtree has bodies in one.
    void notifyPhysics()
    {
        if (m_physicsWorld && m_physicsBodyAssociatedWith > 0)
            notifyPhysicsWorld();
    }
    void notifyPhysicsWorld();
    /// Adds `delta` to the body count of this node and every ancestor.
    void addPhysicsBodyCount(int delta);
    /// The scene at the root of this node's tree when it has a physics world, else null.
    Scene* getPhysicsScene();
    /// m_transform (holding the rotation) becomes translation x rotation,
    /// with the rotation-skew angles applied.
    void turnAndPlace(const Mat4& translation) const;
    void updateRotationQuat();
    void updateRotation3D();

    float m_rotationX = 0.0f;
    float m_rotationY = 0.0f;
    float m_rotationZ_X = 0.0f;
    float m_rotationZ_Y = 0.0f;
    Quaternion m_rotationQuat;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_scaleZ = 1.0f;
    Vec2 m_position;
    float m_positionZ = 0.0f;
    Vec2 m_normalizedPosition;
    bool m_usingNormalizedPosition = false;
    bool m_normalizedPositionDirty = false;
    float m_skewX = 0.0f;
    float m_skewY = 0.0f;
    Vec2 m_anchorPointInPoints;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    bool m_contentSizeDirty = true;
    Mat4 m_modelViewTransform;
    mutable Mat4 m_transform;
    mutable bool m_transformDirty = true;
    mutable Mat4 m_inverse;
    mutable bool m_inverseDirty = true;
    Mat4 m_additionalTransform;
    bool m_useAdditionalTransform = false;
    bool m_transformUpdated = true;
    int m_localZOrder = 0;
    float m_globalZOrder = 0.0f;
    Vector<Node*> m_children;
    Node* m_parent = nullptr; // not retained
    Director* m_director = nullptr;
    int m_tag = INVALID_TAG;
    std::string m_name;
    size_t m_hashOfName = 0;
    void* m_userData = nullptr;
    RefPtr<Ref> m_userObject;
    RefPtr<GLProgramState> m_glProgramState;
    int m_orderOfArrival = 0;
    RefPtr<Scheduler> m_scheduler;
    RefPtr<ActionManager> m_actionManager;
    RefPtr<EventDispatcher> m_eventDispatcher;
    bool m_running = false;
    // Where the node stands with its parent's lists, and what its removals and notices need.
    enum class Link : uint8_t
    {
        None,             // no parent, or its parent is being destroyed
        Ordinary,         // in the parent's list
        Protected,        // in the parent's protected list
        WaitingOrdinary,  // taken out by a removal of all, its notices still to come
        WaitingProtected, //
        Leaving,          // its removal notices are under way
    };
    static constexpr Link linkOf(ChildList kind)
    {
        return kind == ChildList::Ordinary ? Link::Ordinary : Link::Protected;
    }
    static constexpr Link waitingOf(ChildList kind)
    {
        return kind == ChildList::Ordinary ? Link::WaitingOrdinary : Link::WaitingProtected;
    }
    enum class Sent : uint8_t
    {
        None,
        Enter,
        Exit,
        Overtaken, // another enter or exit was sent to the node since
    };
    /// Whether Node's own part of an enter (exit) is to run: not when the node was sent another enter or exit
    /// since this one was sent. A notice called rather than sent turns the node live (not live) here.
    bool beginNotice(Sent kind);
    /// The node turns live: its enter walks are to come, its transition has not finished.
    void turnLive();
    void turnNotLive()
    {
        m_removal.live = false;
        m_removal.enterWalks[0] = m_removal.enterWalks[1] = false;
    }
    /// Before `node` is sent an enter (exit): one of the other kind sent and not begun is overtaken, and what
    /// the node hears of it comes first. False when that hearing left the node where this notice takes it.
    static bool settleOvertaken(Node* node, Sent kind);
    struct Removal
    {
        Link link = Link::None;
        bool emptying[2] = {false, false};   // a removal of all of the list of that kind is under way
        bool clean = false;                  // cleaned up, and nothing of its subtree added, entered, given work since
        bool walked = false;                 // its cleanup is called by a removal or by its parent's cleanup
        bool live = false;                   // from the sending of its enter to the sending of its exit
        bool heardEnter = false;             // its enter and exit callbacks last heard its enter
        bool exitStarted = false;            // told its exit started since its enter
        bool enterWalks[2] = {false, false}; // an enter whose walk of the list of that kind is still to come
        uint32_t enterLeft[2] = {0, 0};      // children added to that list and left to the pass under way
        Sent sent = Sent::None;              // an enter or exit sent whose Node part has not begun
    };
    Removal m_removal;
    bool m_visible = true;
    bool m_ignoreAnchorPointForPosition = false;
    bool m_reorderChildDirty = false;
    bool m_transitionFinished = false;
    uint8_t m_displayedOpacity = 255;
    uint8_t m_realOpacity = 255;
    Color3B m_displayedColor = Color3B::WHITE;
    Color3B m_realColor = Color3B::WHITE;
    bool m_cascadeColorEnabled = false;
    bool m_cascadeOpacityEnabled = false;
    uint16_t m_cameraMask = 1;
    std::unique_ptr<ComponentContainer> m_componentContainer; // created by the first addComponent
    RefPtr<PhysicsBody> m_physicsBody;                        // its owner is this node
    float m_physicsScaleStartX = 1.0f;
    float m_physicsScaleStartY = 1.0f;
    float m_physicsRotation = 0.0f; // the body's accumulated world rotation
    bool m_physicsTransformDirty = true;
    bool m_updateTransformFromPhysics = true;
    RefPtr<PhysicsWorld> m_physicsWorld;
    int m_physicsBodyAssociatedWith = 0;
    float m_physicsRotationOffset = 0.0f;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    std::function<void()> m_onEnterCallback;
    std::function<void()> m_onExitCallback;
    std::function<void()> m_onEnterTransitionDidFinishCallback;
    std::function<void()> m_onExitTransitionDidStartCallback;
};

} // namespace engine
