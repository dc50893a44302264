#pragma once

#include "engine/core/Vector.h"
#include "engine/ui/Layout.h"

#include <functional>
#include <string>

namespace engine::ui
{

/// A clipping layout that shows one full-size page at a time. A drag moves
/// all pages together (never past the first or last page's edge); on release
/// the view scrolls in 0.2 s to the next or previous page when the current
/// page was dragged past the threshold (half the view by default), else back
/// to the current one, and then reports a page turn. A finger that began on a
/// child widget is taken over once it moves more than 5 points along the
/// page axis. Main thread only.
class PageView : public Layout
{
public:
    enum class EventType
    {
        TURNING = 0,
    };
    enum class Direction
    {
        HORIZONTAL = 0,
        VERTICAL = 1,
    };
    enum class TouchDirection
    {
        LEFT = 0,
        RIGHT = 1,
        UP = 2,
        DOWN = 3,
    };
    using ccPageViewCallback = std::function<void(Ref*, EventType)>;

    /// Null when init fails.
    static PageView* create();
    /// create() as a Ref, for the object factory.
    static Ref* createForFactory();

    ~PageView() override;

    bool init() override;
    std::string getDescription() const override;

    /// Null and pages already present are ignored.
    void addPage(Layout* page);
    const Vector<Layout*>& getPages() const { return m_pages; }
    ssize_t getCurrentPageIndex() const { return m_curPageIdx; }
    /// Scrolls to page `index` over 0.2 s; an index out of range is ignored.
    void scrollToPage(ssize_t index);

    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }
    /// A fixed drag distance that turns the page instead of half the view.
    void setCustomScrollThreshold(float threshold);
    float getCustomScrollThreshold() const { return m_customScrollThreshold; }
    void addEventListener(const ccPageViewCallback& callback) { m_eventCallback = callback; }
    bool isAutoScrolling() const { return m_isAutoScrolling; }

    void setLayoutType(Type type) override;
    Type getLayoutType() const override { return Type::ABSOLUTE; }
    void doLayout() override;

    void onEnter() override;
    void update(float dt) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

protected:
    PageView();

    virtual bool scrollPages(const Vec2& offset);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

private:
    void movePages(const Vec2& offset);
    void pageTurningEvent();

    bool m_isAutoScrolling = false;
    float m_autoScrollDistance = 0.0f;
    float m_autoScrollSpeed = 0.0f;
    TouchDirection m_autoScrollDirection = TouchDirection::LEFT;
    Direction m_direction = Direction::HORIZONTAL;
    ssize_t m_curPageIdx = -1;
    Vector<Layout*> m_pages;
    TouchDirection m_touchMoveDirection = TouchDirection::LEFT;
    Widget* m_leftBoundaryChild = nullptr;
    Widget* m_rightBoundaryChild = nullptr;
    float m_leftBoundary = 0.0f;
    float m_rightBoundary = 0.0f;
    float m_customScrollThreshold = 0.0f;
    bool m_usingCustomScrollThreshold = false;
    float m_childFocusCancelOffset = 5.0f;
    ccPageViewCallback m_eventCallback;
};

} // namespace engine::ui
