#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Vector.h"
#include "engine/scene/Layer.h"

#include <cstdint>

namespace engine
{

class PagedScrollLayer;
class Touch;

/// Told when a swipe starts to slide the pages and which page (by tag) is shown after each move.
class PagedScrollLayerDelegate
{
public:
    virtual void scrollLayerScrollingStarted(PagedScrollLayer* sender) = 0;
    virtual void scrollLayerScrolledToPageNumber(PagedScrollLayer* sender, int pageTag) = 0;

protected:
    ~PagedScrollLayerDelegate() = default;
};

/// A row (direction 0) or column (any other direction) of window-sized page layers that follows a swipe
/// and snaps to a page when the finger lifts; moves by index or by page tag animate over 0.2 s. In
/// circular mode the page vector is rotated after each move so the shown page keeps a neighbour on both
/// sides. The layer claims and swallows the touch it tracks; while a move runs it refuses touches and
/// further programmatic moves (`clearMoving` lifts that). Distances are in points. Main thread only.
class PagedScrollLayer : public Layer
{
public:
    /// Window-sized and without pages; null when allocation or init fails.
    static PagedScrollLayer* create();

    ~PagedScrollLayer() override;

    bool init() override;
    /// Retains the pages, places them side by side (window-sized, spaced by the window's length minus
    /// `margin`) and adds those without a parent as children.
    bool initWithLayers(const Vector<Layer*>& pages, int margin);

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    /// Not retained.
    virtual PagedScrollLayerDelegate* getDelegate() const { return m_delegate; }
    virtual void setDelegate(PagedScrollLayerDelegate* delegate) { m_delegate = delegate; }
    virtual int32_t getDirection() const { return m_direction; }
    virtual void setDirection(int32_t direction) { m_direction = direction; }
    virtual float getMinimumTouchLengthToSlide() const { return m_minimumTouchLengthToSlide; }
    virtual void setMinimumTouchLengthToSlide(float length) { m_minimumTouchLengthToSlide = length; }
    virtual float getMinimumTouchLengthToChangePage() const { return m_minimumTouchLengthToChangePage; }
    virtual void setMinimumTouchLengthToChangePage(float length) { m_minimumTouchLengthToChangePage = length; }
    /// Stored only.
    virtual bool isStealTouches() const { return m_stealTouches; }
    virtual void setStealTouches(bool steal) { m_stealTouches = steal; }
    /// Stored only: no indicator is drawn.
    virtual bool isShowPagesIndicator() const { return m_showPagesIndicator; }
    virtual void setShowPagesIndicator(bool show) { m_showPagesIndicator = show; }
    virtual bool isCircular() const { return m_circular; }
    virtual void setCircular(bool circular) { m_circular = circular; }
    virtual const Vec2& getPagesIndicatorPosition() const { return m_pagesIndicatorPosition; }
    virtual void setPagesIndicatorPosition(const Vec2& position) { m_pagesIndicatorPosition = position; }
    virtual uint32_t getCurrentScreen() const { return m_currentScreen; }
    virtual float getPagesWidthOffset() const { return m_pagesWidthOffset; }
    virtual void setPagesWidthOffset(float offset) { m_pagesWidthOffset = offset; }
    virtual float getMarginOffset() const { return m_marginOffset; }
    virtual void setMarginOffset(float offset) { m_marginOffset = offset; }
    virtual Vector<Layer*> getPages() const { return m_pages; }
    virtual bool isMoving() const { return m_moving; }
    virtual void setMoving(bool moving) { m_moving = moving; }

    /// Jumps to page `n` without animation; ignored when `n` is not a page.
    void selectPage(uint32_t n);
    /// Animated move to page `n`; ignored while moving or when `n` is not a page.
    void scrollToPage(uint32_t n);
    void moveToPage(uint32_t n);
    /// As `scrollToPage`, remembering the page shown before the move.
    void moveToPageIndex(uint32_t n);
    /// Animated move to the page tagged `tag`; ignored while moving or when `tag` is not below the page count.
    void moveToPageWithTag(int tag);
    void clearMoving() { m_moving = false; }
    /// The page nearest the layer's position, halves going down.
    uint32_t pageNumberForPosition() const;
    /// Where the layer stands to show the first page tagged `tag`; (0, 0) when no page has it.
    Vec2 positionForPageWithTag(int tag) const;

    int getCurrentTag() const { return m_currentTag; }

protected:
    PagedScrollLayer() = default;

private:
    enum class State
    {
        IDLE,
        SLIDING,
    };

    bool isHorizontal() const { return m_direction == 0; }
    float axisOf(const Vec2& point) const { return isHorizontal() ? point.x : point.y; }
    Vec2 onAxis(float value) const { return isHorizontal() ? Vec2(value, 0.0f) : Vec2(0.0f, value); }
    float pageStep() const;
    float windowLength() const;
    void placePages();
    void rotateFirstToEnd();
    void rotateLastToFront();
    void indexMoveEnded();
    void tagMoveEnded();

    PagedScrollLayerDelegate* m_delegate = nullptr;
    int32_t m_direction = 0;
    float m_minimumTouchLengthToSlide = 30.0f;
    float m_minimumTouchLengthToChangePage = 100.0f;
    bool m_stealTouches = true;
    bool m_showPagesIndicator = true;
    bool m_circular = false;
    Vec2 m_pagesIndicatorPosition;
    uint32_t m_currentScreen = 0;
    float m_pagesWidthOffset = 0.0f;
    float m_marginOffset = 0.0f;
    Vector<Layer*> m_pages;
    bool m_moving = false;
    // Held so that a finished touch's address cannot come back as a new touch while tracked.
    RefPtr<Touch> m_trackedTouch;
    float m_swipeStart = 0.0f;
    State m_state = State::IDLE;
    uint32_t m_previousScreen = 0;
    int m_currentTag = 1;
    int m_tagDelta = 0;
};

} // namespace engine
