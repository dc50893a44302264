#pragma once

#include "engine/core/Rect.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec2.h"

#include "game/screens/LayoutFit.h"
#include "game/screens/ScreenBands.h"

namespace engine
{
class FiniteTimeAction;
class Node;
class Sprite;
} // namespace engine

/// A tutorial's speech bubble: where it stands so that it hides neither what its step points at nor the screen's
/// rows, and how it shows.
///
/// It has a home place (its place and scale at rest). The placings that keep it off what a step points at move
/// the home; `makeRoomAbove` moves it away for a while, and `goHome` brings it back. Every fit keeps
/// `LayoutFit::kGap` from what it keeps clear of and shrinks it no further than `LayoutFit::kLeastScale`. Where it
/// has to stand in the place of the screen's line bubble, that bubble is hidden while this one shows.
///
/// The bubble's sprite belongs to the screen (its parent); this keeps a reference to it. Positions are in its
/// parent's space, which is the screen's (design points, y up). Main thread only.
class TutorialBubble
{
public:
    /// Takes `sprite` (placed and added to its screen) as the bubble, its place and scale now as its home; null
    /// lets go of the one held.
    void attach(engine::Sprite* sprite);
    engine::Sprite* getSprite() const { return m_sprite.get(); }
    explicit operator bool() const { return m_sprite.get() != nullptr; }

    /// The bands of the screen the bubble stands on: it keeps under their top row.
    void setBands(const ScreenBands& bands) { m_bands = bands; }
    const ScreenBands& getBands() const { return m_bands; }

    /// The scale it rests at (a pop ends at it).
    float getScale() const { return m_scale; }
    /// Moves it to `at` at `scale`, its new home.
    void setHome(const engine::Vec2& at, float scale = 1.0f);
    /// Whether `makeRoomAbove` moved it from its home.
    bool isAway() const { return m_away; }
    /// Back to its home place and scale, if it is away.
    void goHome();

    /// Where its home overlaps `target` (in its parent's space), its home moves left of it, from the window's
    /// left edge, as much smaller as the room asks.
    void keepLeftOf(const engine::Rect& target);
    /// Where its home reaches within the gap of `target`'s top, its home stands above `target`; where that
    /// reaches the top row, it stands under `target` instead, taking the line bubble's place.
    void keepOff(const engine::Rect& target);
    /// Where it reaches within the gap of `floor` (a panel opening under it), it stands on `floor` until
    /// `goHome`, as much smaller as the room under the top row asks (not larger than at home). True when it moved.
    bool makeRoomAbove(float floor);
    /// Its home stands on `floor`, as much smaller as the room under the top row asks.
    void standOn(float floor);
    /// Where its home reaches within the gap of `roof` (something over it), its home hangs under `roof`.
    void hangUnder(float roof);

    /// The screen's line bubble, which it hides while it shows where it takes its place (kept referenced).
    void setLineBubble(engine::Node* line);
    /// Whether it stands in the line bubble's place.
    bool takesLinePlace() const { return m_overLine; }

    /// Shows it, popping up to its scale, then runs `afterPop` (may be null) on it; hides the line bubble where it
    /// takes its place.
    void show(engine::FiniteTimeAction* afterPop = nullptr);
    /// Hides it; the line bubble stays as it is.
    void hide();
    /// Hides it for good: the line bubble it hid shows again.
    void finish();
    bool isVisible() const;

private:
    void place(float centreY, float scale);
    /// Its height at home, for a fit up or down; the sprite is set.
    LayoutFit::Span homeSpan() const;

    engine::RefPtr<engine::Sprite> m_sprite;
    engine::RefPtr<engine::Node> m_line;
    ScreenBands m_bands;
    float m_scale = 1.0f;
    engine::Vec2 m_home;
    float m_homeScale = 1.0f;
    bool m_away = false;
    bool m_overLine = false;
    bool m_lineHidden = false;
};
