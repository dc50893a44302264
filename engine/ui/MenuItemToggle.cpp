/*
 * Turns a list of menu items into one item that shows a single sub-item at a time. The shown
 * sub-item is the only child, swapped in by setSelectedIndex, which also copies its size to the
 * toggle. activate advances the index before the base activate runs the callback, and selection
 * and the enabled flag are forwarded to the sub-items.
 */
#include "engine/ui/MenuItemToggle.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"

#include <cstdarg>
#include <new>

namespace engine
{

MenuItemToggle* MenuItemToggle::createWithCallback(const Callback& callback, MenuItem* item, ...)
{
    Vector<MenuItem*> items;
    va_list args;
    va_start(args, item);
    // Reads items until the first null argument, so the list must end with nullptr.
    for (MenuItem* next = item; next; next = va_arg(args, MenuItem*))
        items.pushBack(next);
    va_end(args);
    return createWithCallback(callback, items);
}

MenuItemToggle* MenuItemToggle::createWithCallback(const Callback& callback, const Vector<MenuItem*>& items)
{
    auto* toggle = new (std::nothrow) MenuItemToggle();
    return finishCreate(toggle, toggle && toggle->init() && toggle->initWithCallback(callback, items));
}

MenuItemToggle::~MenuItemToggle()
{
    for (MenuItem* item : m_subItems)
        item->cleanup();
}

bool MenuItemToggle::initWithCallback(const Callback& callback, const Vector<MenuItem*>& items)
{
    MenuItem::initWithCallback(callback);
    for (MenuItem* item : items)
        addSubItem(item);
    // Reset so the equality check in setSelectedIndex cannot skip showing item 0.
    m_selectedIndex = kNoIndex;
    setSelectedIndex(0);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item)
{
    if (item)
        m_subItems.pushBack(item);
}

MenuItem* MenuItemToggle::getSelectedItem() const
{
    // kNoIndex is past any count, so before any sub-item is shown this yields null.
    return m_selectedIndex < subItemCount() ? m_subItems.at(m_selectedIndex) : nullptr;
}

void MenuItemToggle::setSelectedIndex(uint32_t index)
{
    if (index == m_selectedIndex || m_subItems.empty())
        return;
    if (index >= subItemCount())
    {
        logWarning("MenuItemToggle: index %u is past the last of %zu sub-items; index %u kept", index, subItemCount(),
                   m_selectedIndex);
        return;
    }
    m_selectedIndex = index;
    // Removed without cleanup because the sub-item stays in m_subItems and can be shown again
    // later.
    if (Node* current = getChildByTag(kCurrentItemTag))
        removeChild(current, false);
    MenuItem* item = m_subItems.at(index);
    if (item->getParent() && item->getParent() != this)
    {
        logWarning("MenuItemToggle: sub-item %u already has another parent; it is not shown", index);
        return;
    }
    addChild(item, 0, kCurrentItemTag);
    // The toggle takes the sub-item's size and places it at the centre point: 80 x 40 puts it at
    // (40, 20).
    const Size& size = item->getContentSize();
    setContentSize(size);
    item->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
}

void MenuItemToggle::activate()
{
    if (m_enabled)
    {
        // Steps round the list: with three sub-items, index 2 wraps to 0.
        if (m_subItems.empty())
            logWarning("MenuItemToggle: activated without sub-items; nothing to switch to");
        else
            setSelectedIndex(static_cast<uint32_t>((m_selectedIndex + 1) % subItemCount()));
    }
    MenuItem::activate();
}

void MenuItemToggle::selected()
{
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem())
        item->selected();
}

void MenuItemToggle::unselected()
{
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem())
        item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    MenuItem::setEnabled(enabled);
    for (MenuItem* item : m_subItems)
        item->setEnabled(enabled);
}

} // namespace engine
