/*
 * A Menu that works inside a hosting scroll view. Init swaps the menu's own touch listener for one
 * that does not swallow touches. m_moved is reset when a touch begins and may be set by the scroll
 * view while the touch moves. At release it is read to cancel the selected item instead of
 * activating it.
 */
#include "game/screens/ScrollMenu.h"

#include "engine/core/Create.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"

#include <new>

ScrollMenu* ScrollMenu::createWithArray(const engine::Vector<engine::MenuItem*>& items)
{
    auto* menu = new (std::nothrow) ScrollMenu();
    return engine::finishCreate(menu, menu && menu->initScrollMenu(items));
}

ScrollMenu::~ScrollMenu() = default;

bool ScrollMenu::initScrollMenu(const engine::Vector<engine::MenuItem*>& items)
{
    if (!initWithArray(items))
        return false;
    // The menu's own listener swallows what it claims; the hosting scroll view must see those touches too.
    m_eventDispatcher->removeEventListenersForTarget(this);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](engine::Touch* touch, engine::Event* event) { onTouchCancelled(touch, event); };
    m_eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

bool ScrollMenu::onTouchBegan(engine::Touch* touch, engine::Event* event)
{
    m_moved = false;
    return Menu::onTouchBegan(touch, event);
}

void ScrollMenu::onTouchEnded(engine::Touch* touch, engine::Event* event)
{
    // Holds a reference for the rest of the call, so the menu stays alive if an item's callback
    // removes it.
    engine::RefPtr<ScrollMenu> keep(this);
    if (m_moved)
        Menu::onTouchCancelled(touch, event);
    else
        Menu::onTouchEnded(touch, event);
}
