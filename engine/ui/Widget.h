#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/ui/LayoutParameter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace engine
{

class Camera;
class Event;
class EventListenerTouchOneByOne;
class Touch;

namespace ui
{

class LayoutComponent;

/// Base of the widget family: a protected node with its own touch handling
/// (press states and callbacks), an enabled / bright / highlighted look that
/// subclasses render through the onPressStateChangedTo* hooks, sizes and
/// positions that may follow the parent's by percentage, layout parameters
/// and directional focus.
///
/// Touch: while touch is enabled the widget owns a swallowing one-by-one
/// listener. A touch that begins on a visible, enabled widget (with enabled
/// widget ancestors, visible ancestors and inside any clipping layout above)
/// is claimed and reported as began, moved..., then ended (lifted on the
/// widget, followed by the click callback) or canceled (lifted off it,
/// cancelled, the widget disabled meanwhile, or touch turned off while
/// pressed). Every began gets exactly one ended or canceled. The widget is
/// kept alive while its reports run, so a callback may remove it.
/// Main thread only.
class Widget : public ProtectedNode
{
public:
    enum class TouchEventType
    {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELED = 3,
    };
    enum class FocusDirection
    {
        LEFT = 0,
        RIGHT = 1,
        UP = 2,
        DOWN = 3,
    };
    enum class BrightStyle
    {
        NONE = -1,
        NORMAL = 0,
        HIGHLIGHT = 1,
    };
    enum class SizeType
    {
        ABSOLUTE = 0,
        PERCENT = 1,
    };
    enum class PositionType
    {
        ABSOLUTE = 0,
        PERCENT = 1,
    };
    enum class TextureResType
    {
        LOCAL = 0,
        PLIST = 1,
    };

    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;
    using ccWidgetEventCallback = std::function<void(Ref*, int)>;
    using SEL_TouchEvent = void (Ref::*)(Ref*, int);

    /// Null when init fails.
    static Widget* create();

    ~Widget() override;

    bool init() override;
    std::string getDescription() const override;

    // Look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void applyBright(bool bright);
    bool isBright() const { return m_bright; }
    void applyHighlight(bool highlight);
    bool isHighlighted() const { return m_highlight; }
    BrightStyle getBrightStyle() const { return m_brightStyle; }

    // Touch.
    /// Creates or drops the touch listener. Turning touch off while the
    /// widget is pressed cancels that touch at once.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowingTouches() const;
    void setPropagateTouchEvents(bool propagate) { m_propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return m_propagateTouchEvents; }
    void addTouchEventListener(const ccWidgetTouchCallback& callback) { m_touchEventCallback = callback; }
    /// Called with the widget after a completed tap.
    void addClickEventListener(const ccWidgetClickCallback& callback) { m_clickEventCallback = callback; }
    virtual void addEventCallback(const ccWidgetEventCallback& callback) { m_eventCallback = callback; }
    const Vec2& getTouchBeganPosition() const { return m_touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return m_touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return m_touchEndPosition; }
    const Vec2& getTouchStartLocation() const { return m_touchBeganPosition; }
    bool isHit() const { return m_hit; }
    bool isAffectByClipping() const { return m_affectByClipping; }

    virtual bool hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const;
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    /// Hands a phase of a child's touch on; at this level, to the widget parent.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    bool isInsideClippingParents(const Vec2& point) const;

    // Tree.
    Widget* getParentWidget() const;
    Widget* getAncestorWidget() const;

    // Geometry.
    float getLeftEdge() const;
    float getBottomEdge() const;
    float getRightEdge() const;
    float getTopEdge() const;

    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override;
    void setScale(float scaleX, float scaleY) override;
    using ProtectedNode::setPosition;
    void setPosition(const Vec2& position) override;
    void setContentSize(const Size& contentSize) override;

    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return m_flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return m_flippedY; }

    virtual void setSize(const Size& size) { setContentSize(size); }
    virtual void setSizePercent(const Vec2& percent);
    virtual const Size& getContentSizeAlias() const { return getContentSize(); }
    const Vec2& getSizePercent() const { return m_sizePercent; }
    void setSizeType(SizeType type) { m_sizeType = type; }
    SizeType getSizeType() const { return m_sizeType; }
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return m_positionPercent; }
    void setPositionType(PositionType type) { m_positionType = type; }
    PositionType getPositionType() const { return m_positionType; }
    const Size& getCustomSize() const { return m_customSize; }
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return m_ignoreSize; }
    void refreshSizeAndPositionFromParent(const Size& parentSize);

    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return getContentSize(); }

    // Layout parameters.
    /// Null is ignored; otherwise the parameter replaces the one of its type.
    void storeLayoutParameter(LayoutParameter* parameter);
    /// The parameter of the type last stored, or null.
    virtual LayoutParameter* getLayoutParameter() const;
    LayoutParameter* getLayoutParameter(LayoutParameter::Type type) const;

    void setActionTag(int tag) { m_actionTag = tag; }
    int getActionTag() const { return m_actionTag; }

    // Focus.
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    static Widget* getFocusedWidget() { return s_focusedWidget; }
    bool isFocused() const { return m_focused; }
    void setFocused(bool focused);
    bool isFocusEnabled() const { return m_focusEnabled; }
    void setFocusEnabled(bool enabled) { m_focusEnabled = enabled; }

    std::function<void(Widget*, Widget*)> onFocusChanged;
    std::function<Widget*(FocusDirection)> onNextFocusedWidget;

    /// The node's layout component, made and added when it has none.
    LayoutComponent* getOrCreateLayoutComponent();

    // Cloning.
    /// A copy of this widget and its widget children; not its swallow flag,
    /// event callback or other children.
    Widget* clone();

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    Widget();

    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model) { (void)model; }
    virtual void copyClonedWidgetChildren(Widget* model);
    /// Whether touches of widgets below are clipped to this widget's
    /// rectangle; clipping layouts say yes.
    virtual bool isClippingTouches() const { return false; }

    void copyWidgetProperties(Widget* model);
    void passTouchToParentWidget(TouchEventType event, Widget* sender, Touch* touch);
    void refreshDisplayedColorAndOpacity();
    void fitContentSizeToTexture(const Size& textureSize);
    void sendFocusChange(Widget* widgetLoseFocus, Widget* widgetGetFocus);
    void applyFocusChange(Widget* widgetLoseFocus, Widget* widgetGetFocus);

    void notifyTouchBegan();
    void notifyTouchMoved();
    void notifyTouchEnded();
    void notifyTouchCanceled();

    const Camera* getHitCamera() const { return m_hittedByCamera; }

    bool m_enabled = true;
    bool m_bright = true;
    bool m_touchEnabled = false;
    bool m_highlight = false;
    bool m_affectByClipping = false;
    bool m_ignoreSize = false;
    bool m_propagateTouchEvents = true;
    BrightStyle m_brightStyle = BrightStyle::NONE;
    SizeType m_sizeType = SizeType::ABSOLUTE;
    PositionType m_positionType = PositionType::ABSOLUTE;
    int m_actionTag = 0;
    Size m_customSize;
    Vec2 m_sizePercent;
    Vec2 m_positionPercent;
    bool m_hit = false;
    const Camera* m_hittedByCamera = nullptr;
    RefPtr<EventListenerTouchOneByOne> m_touchListener;
    Vec2 m_touchBeganPosition;
    Vec2 m_touchMovePosition;
    Vec2 m_touchEndPosition;
    bool m_flippedX = false;
    bool m_flippedY = false;
    std::map<int, RefPtr<LayoutParameter>> m_layoutParameterDictionary;
    LayoutParameter::Type m_layoutParameterType = LayoutParameter::Type::NONE;
    bool m_focused = false;
    bool m_focusEnabled = true;
    Ref* m_touchEventListener = nullptr;
    SEL_TouchEvent m_touchEventSelector = nullptr;
    ccWidgetTouchCallback m_touchEventCallback;
    ccWidgetClickCallback m_clickEventCallback;
    ccWidgetEventCallback m_eventCallback;

private:
    // Whether a touch may start on this widget: it, its widget ancestors and
    // every node above are enabled / visible as required.
    bool isTouchable() const;
    bool isEnabledWithAncestors() const;
    // Ends a claimed touch that can no longer end normally.
    void abandonTrackedTouch();

    // A touch was claimed and has not yet ended or been cancelled.
    bool m_touchTracked = false;
    // Percentage sizes through the layout component; nothing switches these on.
    bool m_usingLayoutComponent = false;
    bool m_unifySize = false;

    static Widget* s_focusedWidget;
};

} // namespace ui
} // namespace engine
