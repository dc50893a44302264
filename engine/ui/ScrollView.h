/*
 * Declares the scroll view widget: a Layout subclass that moves child management onto an inner
 * container and holds the drag, inertia, auto-scroll and bounce state next to two ScrollViewBar
 * pointers. The public setters only store flags and tuning values. The protected virtual press,
 * move and release handlers, together with scrollChildren and startBounceBackOrInertia, are the
 * points a subclass overrides. The private helpers pass an out-of-boundary offset to
 * updateScrollBars, which matches what ScrollViewBar::onScrolled takes.
 */
#pragma once

#include "engine/core/Color3B.h"
#include "engine/core/Vec2.h"
#include "engine/ui/Layout.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace engine::ui
{

// Only pointers to bars are stored here, so the full type is not needed in this header.
class ScrollViewBar;

/// A clipping layout showing a movable inner container (which holds every
/// child added to the view) through its own rectangle. A finger drags the
/// container; a quick fling keeps it moving with easing inertia; with bounce
/// on it may overshoot by half the finger's motion and springs back in 1 s.
/// Scroll bars show the position and fade out when idle. A finger that began
/// on a child widget is taken over once it moves farther than 7/160 inch.
/// Main thread only.
class ScrollView : public Layout
{
public:
    enum class Direction
    {
        NONE = 0,
        VERTICAL = 1,
        HORIZONTAL = 2,
        // The values act as bit flags: BOTH is VERTICAL (1) combined with HORIZONTAL (2).
        BOTH = 3,
    };
    // Sent to the single listener set through addEventListener, together with the sender as a Ref.
    enum class EventType
    {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
        CONTAINER_MOVED = 9,
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;

    /// Null when init fails.
    static ScrollView* create();
    /// create() as a Ref, for the object factory.
    static Ref* createForFactory();

    ~ScrollView() override;

    bool init() override;
    std::string getDescription() const override;

    // Children live in the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    ssize_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;
    // Null until a container is assigned, which is the member default, so calling it before init
    // can return null.
    Layout* getInnerContainer() const { return m_innerContainer; }
    void jumpToTop();

    virtual void setDirection(Direction direction);
    Direction getDirection() const { return m_direction; }
    void setBounceEnabled(bool enabled) { m_bounceEnabled = enabled; }
    bool isBounceEnabled() const { return m_bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { m_inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return m_inertiaScrollEnabled; }
    // Assignment replaces any earlier listener; only one callback is kept at a time.
    virtual void addEventListener(const ccScrollViewCallback& callback) { m_eventCallback = callback; }
    virtual float getInertiaMaxSpeed() const { return m_inertiaMaxSpeed; }
    virtual void setInertiaMaxSpeed(float speed) { m_inertiaMaxSpeed = speed; }

    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return m_scrollBarEnabled; }
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const;
    void setScrollBarAutoHideEnabled(bool enabled);
    ScrollViewBar* getVerticalScrollBar() const { return m_verticalScrollBar; }
    ScrollViewBar* getHorizontalScrollBar() const { return m_horizontalScrollBar; }

    bool isInertiaScrolling() const { return m_inertiaScrolling; }
    bool isAutoScrolling() const { return m_autoScrolling; }
    bool isBouncingBack() const { return m_bouncingBack; }
    const Vec2& getInertiaInitialVelocity() const { return m_inertiaInitialVelocity; }
    float getInertiaExpectedTime() const { return m_inertiaScrollExpectedTime; }
    /// How far the content plus `addition` would be past its limits (0 inside).
    Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO) const;

    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    void onEnter() override;
    void update(float dt) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

protected:
    // Protected so instances come from create(), which yields null when init fails.
    ScrollView();

    virtual void initScrollBar();
    virtual void removeScrollBar();
    virtual void scrollChildren(float deltaX, float deltaY);
    virtual void startBounceBackOrInertia();
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

private:
    void moveChildren(float offsetX, float offsetY);
    void moveChildrenToPosition(const Vec2& position);
    void jumpToDestination(Vec2 destination);
    // Starts the spring-back when bounce is on and the content is past its limits.
    bool startBounceBack();
    void startAutoScroll(const Vec2& deltaMove, float seconds, bool attenuated);
    void processInertiaScrolling(float dt);
    void processAutoScrolling(float dt);
    bool isOutOfBoundaryTopOrBottom() const;
    bool isOutOfBoundaryLeftOrRight() const;
    void updateScrollBars(const Vec2& outOfBoundary);
    void dispatchScrollEvent(EventType type);
    float touchDistanceInInches(const Vec2& from, const Vec2& to) const;

    Layout* m_innerContainer = nullptr;
    // A new view scrolls vertically unless setDirection changes it.
    Direction m_direction = Direction::VERTICAL;
    float m_topBoundary = 0.0f;
    float m_bottomBoundary = 0.0f;
    float m_leftBoundary = 0.0f;
    float m_rightBoundary = 0.0f;
    bool m_pressed = false;
    // 7/160 = 0.04375 inch, the take-over distance from the class comment. It is kept in inches so
    // it pairs with touchDistanceInInches rather than with raw points.
    float m_childFocusCancelOffsetInInch = 7.0f / 160.0f;

    bool m_inertiaScrollEnabled = true;
    bool m_inertiaScrolling = false;
    Vec2 m_inertiaInitialVelocity;
    // Both deques are filled from touch samples, with m_inertiaPrevTouchTimestamp as the previous
    // sample's time; they share element positions, so they must grow and shrink together.
    std::deque<Vec2> m_inertiaTouchDisplacements;
    std::deque<float> m_inertiaTouchTimeDeltas;
    int64_t m_inertiaPrevTouchTimestamp = 0;
    float m_inertiaScrollExpectedTime = 0.0f;
    float m_inertiaScrollElapsedTime = 0.0f;
    // Default cap for the fling speed; setInertiaMaxSpeed changes it per view.
    float m_inertiaMaxSpeed = 2500.0f;

    bool m_autoScrolling = false;
    bool m_autoScrollAttenuate = true;
    // Together with m_autoScrollTargetDelta and m_autoScrollDuration, this stores the deltaMove
    // and seconds given to startAutoScroll.
    Vec2 m_autoScrollStartPosition;
    Vec2 m_autoScrollTargetDelta;
    float m_autoScrollDuration = 0.0f;
    float m_autoScrollAccumulatedTime = 0.0f;

    // Bounce is off by default, so content normally stops at its limits and m_bouncingBack stays
    // false.
    bool m_bounceEnabled = false;
    bool m_bouncingBack = false;

    bool m_scrollBarEnabled = true;
    // Both bars stay null until created, so code reading them must allow for null even when
    // m_scrollBarEnabled is true.
    ScrollViewBar* m_verticalScrollBar = nullptr;
    ScrollViewBar* m_horizontalScrollBar = nullptr;

    // Empty until addEventListener is called; dispatchScrollEvent has no listener to reach before
    // then.
    ccScrollViewCallback m_eventCallback;
};

} // namespace engine::ui
