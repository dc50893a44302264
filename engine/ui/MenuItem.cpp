/*
 * Holds the state shared by every menu item: init centres the anchor, stores the callback and
 * enables the item, selected and unselected only flip a flag, and activate runs a copy of the
 * callback while a reference keeps the item alive.
 */
#include "engine/ui/MenuItem.h"

#include "engine/core/StringUtils.h"

namespace engine
{

MenuItem::~MenuItem() = default;

bool MenuItem::initWithCallback(const Callback& callback)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_callback = callback;
    m_enabled = true;
    m_selected = false;
    return true;
}

std::string MenuItem::getDescription() const
{
    return StringUtils::format("<MenuItem | tag = %d>", getTag());
}

void MenuItem::activate()
{
    if (m_enabled && m_callback)
    {
        // The callback may replace itself or drop the last reference to this item.
        RefPtr<MenuItem> keep(this);
        const Callback callback = m_callback;
        callback(this);
    }
}

void MenuItem::selected()
{
    m_selected = true;
}

void MenuItem::unselected()
{
    m_selected = false;
}

void MenuItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

} // namespace engine
