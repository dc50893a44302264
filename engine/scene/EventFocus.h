#pragma once

#include "engine/scene/Event.h"

namespace engine
{

namespace ui
{
class Widget;
}

/// Focus moving from one widget to another. Neither widget is owned.
class EventFocus : public Event
{
public:
    /// Note the order: the widget losing focus first.
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
        : Event(Type::FOCUS), m_widgetGetFocus(widgetGetFocus), m_widgetLoseFocus(widgetLoseFocus)
    {
    }
    ~EventFocus() override = default;

    ui::Widget* getWidgetGetFocus() const { return m_widgetGetFocus; }
    ui::Widget* getWidgetLoseFocus() const { return m_widgetLoseFocus; }

private:
    ui::Widget* m_widgetGetFocus;
    ui::Widget* m_widgetLoseFocus;
};

} // namespace engine
