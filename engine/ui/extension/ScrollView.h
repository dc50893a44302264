#pragma once

#include "engine/core/Rect.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec2.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/scene/Layer.h"
#include "engine/scene/actions/ActionTweenDelegate.h"

#include <string>
#include <vector>

namespace engine
{

class EventListenerTouchOneByOne;

namespace extension
{

class ScrollViewDelegate;

/// A layer showing a fixed window (the view size) onto a larger container
/// node: one finger drags the container (with momentum and, when
/// bounceable, an elastic edge that springs back), two fingers zoom it.
/// The container is scissored to the view rectangle. The touch listener
/// does not swallow, so listeners behind still get the touches.
/// Main thread only.
class ScrollView : public Layer, public ActionTweenDelegate
{
public:
    enum class Direction
    {
        NONE = -1,
        HORIZONTAL = 0,
        VERTICAL = 1,
        BOTH = 2,
    };

    /// Null when init fails; a null container makes a plain layer.
    static ScrollView* create(Size viewSize, Node* container = nullptr);

    ~ScrollView() override;

    bool init() override;
    bool initWithViewSize(Size viewSize, Node* container = nullptr);

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchListener.get() != nullptr; }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }
    virtual void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }
    void setBounceable(bool bounceable) { m_bounceable = bounceable; }
    bool isBounceable() const { return m_bounceable; }
    void setClippingToBounds(bool clipping) { m_clippingToBounds = clipping; }
    bool isClippingToBounds() const { return m_clippingToBounds; }
    void setMinScale(float scale) { m_minScale = scale; }
    void setMaxScale(float scale) { m_maxScale = scale; }
    float getMinScale() const { return m_minScale; }
    float getMaxScale() const { return m_maxScale; }

    Vec2 getContentOffset() const;
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    float getZoomScale() const;
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    void setZoomScaleInDuration(float scale, float duration);

    Node* getContainer() const { return m_container; }
    void setContainer(Node* container);
    const Size& getViewSize() const { return m_viewSize; }
    void setViewSize(Size size);
    /// The view's rectangle in world coordinates, with positive sizes.
    Rect getViewRect() const;
    bool isDragging() const { return m_dragging; }
    bool isTouchMoved() const { return m_touchMoved; }
    size_t getTouchCount() const { return m_touches.size(); }
    const Vec2& getScrollDistance() const { return m_scrollDistance; }

    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;
    using Layer::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void updateTweenAction(float value, const std::string& key) override;

protected:
    ScrollView();

    void relocateContainer(bool animated);
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll(Node* node);
    void updateInset();
    // Whether the view and every ancestor are visible.
    bool isShownWithAncestors() const;
    void removeTouch(Touch* touch);
    void onBeforeDraw();
    void onAfterDraw();

    ScrollViewDelegate* m_delegate = nullptr;
    Direction m_direction = Direction::BOTH;
    bool m_dragging = false;
    Node* m_container = nullptr;
    bool m_touchMoved = false;
    Vec2 m_maxInset;
    Vec2 m_minInset;
    bool m_bounceable = true;
    bool m_clippingToBounds = true;
    Vec2 m_scrollDistance;
    Vec2 m_touchPoint;
    float m_touchLength = 0.0f;
    std::vector<Touch*> m_touches;
    Size m_viewSize;
    float m_minScale = 0.5f;
    float m_maxScale = 2.0f;
    Rect m_parentScissorRect;
    bool m_scissorRestored = false;
    RefPtr<EventListenerTouchOneByOne> m_touchListener;
    CustomCommand m_beforeDrawCommand;
    CustomCommand m_afterDrawCommand;
};

} // namespace extension
} // namespace engine
