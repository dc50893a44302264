#pragma once

#include "engine/core/Vec2.h"
#include "engine/scene/ProtectedNode.h"

#include <cstdint>

namespace engine
{

class Sprite;

namespace ui
{

class ScrollView;

/// A thin rounded bar at one side of a scroll view showing where the view
/// is along the content; shown whenever the content moves, faded out over
/// the auto-hide time once the finger is up and the content stands still.
/// Main thread only.
class ScrollViewBar : public ProtectedNode
{
public:
    enum class Direction
    {
        VERTICAL = 1,
        HORIZONTAL = 2,
    };

    /// Null when init fails.
    static ScrollViewBar* create(ScrollView* parent, Direction direction);

    ~ScrollViewBar() override;

    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    /// The opacity when shown; the drawn opacity follows from it.
    void setOpacity(uint8_t opacity) override { m_opacity = opacity; }
    uint8_t getOpacity() const override { return m_opacity; }

    void setPositionFromCorner(const Vec2& positionFromCorner);
    Vec2 getPositionFromCorner() const;
    void setWidth(float width);
    float getWidth() const;
    void setAutoHideEnabled(bool enabled);
    bool isAutoHideEnabled() const { return m_autoHideEnabled; }
    void setAutoHideTime(float seconds) { m_autoHideTime = seconds; }
    float getAutoHideTime() const { return m_autoHideTime; }
    float getMarginForLength() const { return m_marginForLength; }
    float getMarginFromBoundary() const { return m_marginFromBoundary; }
    Direction getDirection() const { return m_direction; }
    /// The body's drawn length along the bar.
    float getLength() const;

    /// Places and sizes the bar for the view's current position; `outOfBoundary` is how far the content
    /// is past its limits.
    virtual void onScrolled(const Vec2& outOfBoundary);
    void onTouchBegan();
    void onTouchEnded();

protected:
    ScrollViewBar(ScrollView* parent, Direction direction);

private:
    void setShownOpacity(uint8_t opacity);

    ScrollView* m_parent;
    Direction m_direction;
    Sprite* m_upperHalfCircle = nullptr;
    Sprite* m_lowerHalfCircle = nullptr;
    Sprite* m_body = nullptr;
    uint8_t m_opacity = 102;
    float m_marginFromBoundary = 20.0f;
    float m_marginForLength = 20.0f;
    bool m_touching = false;
    bool m_autoHideEnabled = true;
    float m_autoHideTime = 0.2f;
    float m_autoHideRemainingTime = 0.0f;
};

} // namespace ui
} // namespace engine
