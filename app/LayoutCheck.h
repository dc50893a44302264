#pragma once

#include "engine/core/Color3B.h"
#include "engine/core/Vec2.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine
{
class Node;
}

/// Whether a shown screen looks finished: walks the shown tree and reads
/// one drawn frame. It reports, naming the nodes:
/// - a visible label or button partly outside the visible screen;
/// - a visible label over another label or a button (menu items and
///   widget buttons), or a button over a button, unless `IntendedOverlaps`
///   lists the pair for the screen;
/// - a sprite, panel (nine-slice sprite) or colour layer drawn after a label
///   or button over part of it, unless it holds it (its plate), belongs to a
///   button, or `IntendedOverlaps` lists the pair; a sprite covers the quad
///   it draws, without the clear margin its frame was trimmed of;
/// - a label whose glyphs a clipping node, a clipping layout or a scroll view
///   cuts, unless that view is scrolling (a line wider than its window is a
///   ticker sliding through it: only its top and bottom count);
/// - a label whose text colour, and its outline colour when it has one,
///   both have a contrast ratio below 3 with the colour drawn under it: the
///   most common colour of the frame's pixels in its glyph box (when that is
///   the text's own, an ink or its fill and outline mixed, and the other
///   colours fill a fifth of the box, the most common of those);
///   when that colour is a mix of an ink and the most common colour of the
///   pixels clear of the ink (a soft edge over the background), the latter.
///   A bitmap font's colours are those of its page image, tinted by the
///   label's colour: a rim of one colour round its glyphs is their outline,
///   the mean of the rest their fill, and no colour of the page counts as
///   background.
/// A node counts as visible when it and its parents are visible, it is not
/// faded out, some of it lies on the screen and inside its clipping, and
/// nothing drawn after it hides it: a colour layer (a popup's dimmer), a
/// picture filling half the screen or nine tenths of its width (a footer, a
/// banner, a side-to-side panel) hides what lies under it, whole or at one end (and past the
/// screen edge it stands on). Boxes are the drawn glyphs of labels and the
/// content boxes of buttons, in design points; touching edges (2 points)
/// are no overlap. Engine thread only.
class LayoutCheck
{
public:
    /// One drawn frame.
    struct Frame
    {
        int width = 0;
        int height = 0;
        /// RGBA as GL reads it, bottom row first; empty: contrast unchecked.
        std::vector<unsigned char> pixels;
        /// A design point (origin bottom left) as frame pixels (origin top left).
        std::function<engine::Vec2(const engine::Vec2&)> toPixels;
    };

    /// The problems of the trees `roots` (in drawing order) on screen `screen`,
    /// one text each; empty when the layout is clean.
    static std::vector<std::string> run(const std::vector<engine::Node*>& roots, const Frame& frame,
                                        const std::string& screen);
    /// The same for the running scene and the notification node above it;
    /// nothing during a scene transition (two screens blend then).
    static std::vector<std::string> runOnStage(const Frame& frame);

    /// The contrast ratio of two colours (1 to 21), from their relative luminance.
    static float contrastRatio(const engine::Color3B& a, const engine::Color3B& b);

    /// Below this the text is reported as hard to read.
    static constexpr float kLeastContrast = 3.0f;
};
