/*
 * Moves a referenced bubble sprite between a home place and places it takes for a while, letting
 * LayoutFit work out centres and scales, and pops it in or hides it. attach takes the home from
 * the sprite as it stands; setHome, keepLeftOf, keepOff, standOn and hangUnder move that home,
 * while makeRoomAbove moves only the sprite and sets the away flag that goHome clears. keepOff can
 * mark the bubble as standing in the line bubble's place, and show then hides that line bubble
 * until finish shows it again. Public methods that touch the sprite check for it first; place and
 * homeSpan expect it set.
 */
#include "game/screens/TutorialBubble.h"

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"

#include "game/screens/LayoutFit.h"

// A new sprite resets all three flags and takes its current scale as both its resting and its home
// scale; null leaves the home at the origin with scale 1.
void TutorialBubble::attach(engine::Sprite* sprite)
{
    m_sprite.reset(sprite);
    m_away = false;
    m_overLine = false;
    m_lineHidden = false;
    m_scale = m_homeScale = sprite ? sprite->getScale() : 1.0f;
    m_home = sprite ? sprite->getPosition() : engine::Vec2();
}

// Changes only where and how large it stands now, never the home; x is left as it is.
void TutorialBubble::place(float centreY, float scale)
{
    m_scale = scale;
    m_sprite->setScale(scale);
    m_sprite->setPositionY(centreY);
}

LayoutFit::Span TutorialBubble::homeSpan() const
{
    // Unscaled height, home centre y and home scale: the form LayoutFit fits up and down.
    return {m_sprite->getContentSize().height, m_home.y, m_homeScale};
}

void TutorialBubble::setHome(const engine::Vec2& at, float scale)
{
    if (!m_sprite)
        return;
    m_home = at;
    m_homeScale = scale;
    m_away = false;
    // setPosition also sets x; place then writes y and the scale, keeping m_scale in step with the
    // sprite.
    m_sprite->setPosition(at);
    place(at.y, scale);
}

void TutorialBubble::goHome()
{
    if (!m_sprite || !m_away)
        return;
    m_away = false;
    place(m_home.y, m_homeScale);
}

void TutorialBubble::keepLeftOf(const engine::Rect& target)
{
    if (!m_sprite)
        return;
    const engine::Size size = m_sprite->getContentSize();
    // The home box assumes the sprite is centred on its position: width 200 at home scale 0.5
    // centred on x 300 spans x 250 to 350.
    const engine::Rect box(m_home.x - 0.5f * m_homeScale * size.width, m_home.y - 0.5f * m_homeScale * size.height,
                           m_homeScale * size.width, m_homeScale * size.height);
    if (!box.intersectsRect(target))
        return;
    // Fits the width between the window's left edge (0) and the target's left side; LayoutFit
    // gives the new centre x and scale, and y stays at home.
    const LayoutFit::Result out = LayoutFit::standOn({size.width, m_home.x, m_homeScale}, 0.0f, target.getMinX());
    setHome(engine::Vec2(out.centre, m_home.y), out.scale);
}

void TutorialBubble::keepOff(const engine::Rect& target)
{
    if (!m_sprite)
        return;
    const LayoutFit::Span home = homeSpan();
    LayoutFit::Result out = LayoutFit::keepAbove(home, target.getMaxY());
    // The fit above the target is kept only when its scaled height at the new centre still clears
    // the top row of the bands.
    if (!LayoutFit::clears(out.centre, out.scale * home.size, -LayoutFit::kNoEdge, m_bands.top()))
    {
        // No room above it under the top row: under it, where the line bubble stands.
        out = LayoutFit::hangFrom(home, target.getMinY(), -LayoutFit::kNoEdge, m_homeScale);
        // Stays set until the next attach, so every later show hides the line bubble.
        m_overLine = true;
    }
    setHome(engine::Vec2(m_home.x, out.centre), out.scale);
}

bool TutorialBubble::makeRoomAbove(float floor)
{
    if (!m_sprite)
        return false;
    // Measured from where the sprite stands now at its current scale, not from home, so a second
    // call starts from the place the first one gave.
    const LayoutFit::Span now{m_sprite->getContentSize().height, m_sprite->getPositionY(), m_scale};
    // Only the panel under it counts for whether it moves; the top row only for how small it gets.
    if (!LayoutFit::keepAbove(now, floor).moved)
        return false;
    const LayoutFit::Result out = LayoutFit::standOn(now, floor, m_bands.top(), m_homeScale);
    place(out.centre, out.scale);
    m_away = true;
    return true;
}

void TutorialBubble::standOn(float floor)
{
    if (!m_sprite)
        return;
    const LayoutFit::Result out = LayoutFit::standOn(homeSpan(), floor, m_bands.top());
    setHome(engine::Vec2(m_home.x, out.centre), out.scale);
}

void TutorialBubble::hangUnder(float roof)
{
    if (!m_sprite)
        return;
    const LayoutFit::Result out = LayoutFit::keepUnder(homeSpan(), roof);
    // Home and scale change only when LayoutFit had to move it; a bubble already clear of the roof
    // keeps both.
    if (out.moved)
        setHome(engine::Vec2(m_home.x, out.centre), out.scale);
}

void TutorialBubble::setLineBubble(engine::Node* line)
{
    m_line.reset(line);
    m_lineHidden = false;
}

void TutorialBubble::show(engine::FiniteTimeAction* afterPop)
{
    if (!m_sprite)
        return;
    // The line bubble is hidden only when it is visible now, so finish shows it again only when a
    // show hid it.
    if (m_overLine && m_line && m_line->isVisible())
    {
        m_line->setVisible(false);
        m_lineHidden = true;
    }
    m_sprite->setVisible(true);
    // Starts at 80% of the resting scale, overshoots to 110% over 0.07 s and settles at m_scale
    // over another 0.07 s: scale 0.9 goes 0.72, 0.99, 0.9.
    m_sprite->setScale(0.8f * m_scale);
    m_sprite->runAction(engine::Sequence::create(engine::ScaleTo::create(0.07f, 1.1f * m_scale),
                                                 engine::ScaleTo::create(0.07f, m_scale), afterPop, nullptr));
}

void TutorialBubble::hide()
{
    if (m_sprite)
        m_sprite->setVisible(false);
}

void TutorialBubble::finish()
{
    hide();
    // The line bubble comes back only if show hid it; the flag is then forgotten either way.
    if (m_lineHidden && m_line)
        m_line->setVisible(true);
    m_lineHidden = false;
}

bool TutorialBubble::isVisible() const
{
    return m_sprite && m_sprite->isVisible();
}
