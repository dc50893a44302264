#pragma once

#include "engine/scene/LayerColor.h"

namespace engine
{
namespace extension
{
class ScrollView;
} // namespace extension
namespace ui
{
class Scale9Sprite;
} // namespace ui
} // namespace engine

/// A thin scroll indicator beside an engine scroll view (a table view such as the item list): the bar's
/// length is the visible share of the content, it follows the content offset, and it collapses 0.5 s after
/// the last scroll. Direction 1 puts a vertical bar inside the view's right edge, 2 just outside it; 3 a
/// horizontal bar inside the bottom edge, any other value one just below it. The indicator adds itself to
/// the scroll view's parent (z order and tag 1000) and lives as long as that parent keeps it. It takes no
/// touches; the owner calls `refresh` whenever the view scrolls.
class ScrollBarView : public engine::LayerColor
{
public:
    static constexpr int kTag = 1000;

    /// Null, logged, when `scrollView` is null or has no parent yet.
    static ScrollBarView* create(engine::extension::ScrollView* scrollView, int direction);

    ~ScrollBarView() override;

    bool init() override;
    /// Shows the bar again, restarts the hide delay and follows the content's length and offset.
    void refresh();
    void updateBarLength();
    /// `offset`: the container's y (vertical) or x (horizontal) offset.
    void updateBarPosition(float offset);
    void hideBar(float dt = 0.0f);
    void showBar();

    bool isVertical() const { return m_direction == 1 || m_direction == 2; }
    engine::ui::Scale9Sprite* getBar() const { return m_bar; }
    float getBarLength() const { return m_barLength; }
    float getHideDelay() const { return m_hideDelay; }
    void setHideDelay(float seconds) { m_hideDelay = seconds; }
    bool isAutoHide() const { return m_autoHide; }
    void setAutoHide(bool autoHide) { m_autoHide = autoHide; }

protected:
    ScrollBarView(engine::extension::ScrollView* scrollView, int direction);

private:
    float currentContentLength() const;
    float currentOffset() const;
    // An empty list has no share to show: the indicator hides and nothing is computed.
    bool hasContent() const { return m_contentLength > 0.0f; }

    int m_direction;
    float m_hideDelay = 0.5f;
    bool m_autoHide = true;
    float m_barLength = 0.0f;
    float m_viewLength = 0.0f;
    float m_contentLength = 0.0f;
    float m_lastContentLength = 0.0f;
    engine::extension::ScrollView* m_scrollView; // not retained: its owner drops the view and this indicator together
    engine::ui::Scale9Sprite* m_bar = nullptr;   // a child of this layer
};
