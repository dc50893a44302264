#pragma once

#include "engine/ui/Menu.h"

/// A menu of buttons that scrolls inside a `ScrollViewEx`. Its touch listener lets touches through, so
/// the hosting scroll view sees them too, and a touch marked as moved (dragged, or begun outside the
/// visible area) only unselects its item at release instead of activating it.
class ScrollMenu : public engine::Menu
{
public:
    /// Window-sized and centred like a menu; null when allocation or init fails.
    static ScrollMenu* createWithArray(const engine::Vector<engine::MenuItem*>& items);

    ~ScrollMenu() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    bool isMoved() const { return m_moved; }
    /// Set by the hosting scroll view; cleared when the next touch begins.
    void setMoved(bool moved) { m_moved = moved; }

protected:
    ScrollMenu() = default;

private:
    bool initScrollMenu(const engine::Vector<engine::MenuItem*>& items);

    bool m_moved = false;
};
