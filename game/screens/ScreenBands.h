#pragma once

#include <initializer_list>

namespace engine
{
class Node;
}

/// The bands a screen's own rows take at its top and foot, which what stands over the screen (its popups, bubbles
/// and panels) keeps clear of. A screen measures them once and hands them to what it opens. World design points,
/// y up.
struct ScreenBands
{
    /// The window.
    float width = 0.0f;
    float height = 0.0f;
    /// The bottom edge of the screen's top row (its title and back button, or the heroine's head bar); the
    /// window's height when it has none.
    float topRowBottom = 0.0f;
    /// The top of the footer's bar with its tabs; 0 on a screen without the footer.
    float footerTop = 0.0f;
    /// The top of the banner strip under the footer's bar (the bar's foot); 0 on a screen without the footer.
    float bannerTop = 0.0f;

    /// The bands of `screen`, whose top row ends at `topRowBottom`: the window from the director, the footer's
    /// from the footer of `screen` or of its nearest ancestor (none: 0). Engine thread only.
    static ScreenBands measure(const engine::Node* screen, float topRowBottom);
    /// The lowest bottom edge of `nodes` (null ones left out) in world space; `fallback` when there is none.
    static float lowestBottom(std::initializer_list<const engine::Node*> nodes, float fallback);
};
