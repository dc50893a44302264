#pragma once

#include "game/screens/LayoutFit.h"

#include <initializer_list>

namespace engine
{
class Node;
}

/// The bands a screen's own rows take at its top and foot, which what stands over the screen (its popups, bubbles
/// and panels) keeps clear of. A screen measures them once (its footer fills in the footer's) and hands them to
/// what it opens. World design points, y up.
///
/// A band the screen does not have is `LayoutFit::kNoEdge` away: a fit against it counts only its other edge.
struct ScreenBands
{
    /// The window.
    float width = 0.0f;
    float height = 0.0f;
    /// The bottom edge of the screen's top row (its title and back button, or the heroine's head bar).
    float topRowBottom = LayoutFit::kNoEdge;
    /// The top edge of that row, where the screen measures it (`LayoutFit::kNoEdge` otherwise).
    float topRowTop = LayoutFit::kNoEdge;
    /// The top of the footer's bar with its tabs.
    float footerTop = -LayoutFit::kNoEdge;
    /// The top of the banner strip under the footer's bar (the bar's foot).
    float bannerTop = -LayoutFit::kNoEdge;

    /// A bare window, the director's: no top row, no footer. Engine thread only.
    static ScreenBands window();
    /// `window()` whose top row ends at `topRowBottom`.
    static ScreenBands window(float topRowBottom);

    bool hasTopRow() const { return topRowBottom != LayoutFit::kNoEdge; }
    bool hasFooter() const { return footerTop != -LayoutFit::kNoEdge; }
    /// The highest what stands over the screen reaches: under the top row, or the window's top without one.
    float top() const { return hasTopRow() ? topRowBottom : height; }
    /// The lowest it reaches: over the banner strip, or the window's foot without the footer.
    float bottom() const { return bannerTop != -LayoutFit::kNoEdge ? bannerTop : 0.0f; }

    /// The lowest bottom edge of `nodes` (null ones left out) in world space; `LayoutFit::kNoEdge` when there is
    /// none.
    static float lowestBottom(std::initializer_list<const engine::Node*> nodes);
};
