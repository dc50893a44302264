#pragma once

#include "engine/core/Vec2.h"
#include "engine/scene/Component.h"

namespace engine
{

class Node;

namespace ui
{

/// Sizes and places its owner relative to the owner's parent: by edges with
/// margins, by percentages of the parent's size, or stretched between the
/// margins; a refresh also re-lays out the owner's subtree. Carried under
/// the name "__ui_layout". Main thread only.
class LayoutComponent : public Component
{
public:
    enum class HorizontalEdge
    {
        None,
        Left,
        Right,
        Center,
    };
    enum class VerticalEdge
    {
        None,
        Bottom,
        Top,
        Center,
    };

    static const char* const kComponentName;

    /// Null when allocation or init fails.
    static LayoutComponent* create();

    bool init() override;

    void setUsingPercentContentSize(bool used);
    void setPercentContentSize(const Vec2& percent);
    void setPercentWidth(float percent);
    void setPercentHeight(float percent);
    void refreshHorizontalMargin();
    void refreshVerticalMargin();
    /// Places and sizes the owner, then its subtree; nothing when inactive or
    /// without a parent.
    void refreshLayout();

    // Offered for completeness; nothing in the engine sets them.
    void setHorizontalEdge(HorizontalEdge edge) { m_horizontalEdge = edge; }
    void setVerticalEdge(VerticalEdge edge) { m_verticalEdge = edge; }
    void setStretchWidthEnabled(bool enabled) { m_isStretchWidthEnabled = enabled; }
    void setStretchHeightEnabled(bool enabled) { m_isStretchHeightEnabled = enabled; }
    void setLeftMargin(float margin) { m_leftMargin = margin; }
    void setRightMargin(float margin) { m_rightMargin = margin; }
    void setBottomMargin(float margin) { m_bottomMargin = margin; }
    void setTopMargin(float margin) { m_topMargin = margin; }
    void setPositionPercentX(float percent);
    void setPositionPercentY(float percent);
    float getLeftMargin() const { return m_leftMargin; }
    float getRightMargin() const { return m_rightMargin; }
    float getBottomMargin() const { return m_bottomMargin; }
    float getTopMargin() const { return m_topMargin; }
    float getPercentWidth() const { return m_percentWidth; }
    float getPercentHeight() const { return m_percentHeight; }

private:
    LayoutComponent();

    HorizontalEdge m_horizontalEdge = HorizontalEdge::None;
    VerticalEdge m_verticalEdge = VerticalEdge::None;
    float m_leftMargin = 0.0f;
    float m_rightMargin = 0.0f;
    float m_bottomMargin = 0.0f;
    float m_topMargin = 0.0f;
    bool m_usingPositionPercentX = false;
    float m_positionPercentX = 0.0f;
    bool m_usingPositionPercentY = false;
    float m_positionPercentY = 0.0f;
    bool m_isStretchWidthEnabled = false;
    bool m_isStretchHeightEnabled = false;
    float m_percentWidth = 0.0f;
    bool m_usingPercentWidth = false;
    float m_percentHeight = 0.0f;
    bool m_usingPercentHeight = false;
    bool m_actived = true;
    bool m_isPercentOnly = false;
};

/// Refreshes the layout component of every child of `node` that has one.
void refreshLayoutOfChildren(Node* node);

} // namespace ui
} // namespace engine
