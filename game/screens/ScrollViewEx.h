#pragma once

#include "engine/core/Vec2.h"
#include "engine/ui/ScrollView.h"

namespace engine
{
class Node;
} // namespace engine

class ScrollMenu;

/// A widget scroll view hosting a `ScrollMenu` (its content, named "menu") that tells the menu when a
/// touch has turned into a drag (more than 5 points) or lies outside the visible area, so that the
/// menu activates nothing for it.
class ScrollViewEx : public engine::ui::ScrollView
{
public:
    /// The inner container takes `content`'s size (at least the view's); null when allocation or init
    /// fails or `content` is null.
    static ScrollViewEx* create(engine::Node* content);

    ~ScrollViewEx() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;

    /// The view's rectangle in world space, scales of the whole parent chain applied.
    engine::Rect getViewRectInWorld() const;

protected:
    ScrollViewEx() = default;

private:
    bool initWithContent(engine::Node* content);
    void markMenuMoved();

    engine::Vec2 m_touchStart; // view coordinates: origin top left
};
