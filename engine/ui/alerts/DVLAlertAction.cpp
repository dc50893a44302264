/*
 * Builds an autoreleased alert button, copying its title and handler and turning any unknown style
 * number into the default style.
 */
#include "engine/ui/alerts/DVLAlertAction.h"

#include "engine/core/Create.h"

#include <new>

namespace engine
{

DVLAlertAction* DVLAlertAction::actionWithTitle(const std::string& title, int style, const Handler& handler)
{
    auto* action = new (std::nothrow) DVLAlertAction();
    if (!action)
        return nullptr;
    action->m_title = title;
    action->m_style = (style == STYLE_CANCEL || style == STYLE_DESTRUCTIVE) ? style : STYLE_DEFAULT;
    action->m_handler = handler;
    return finishCreate(action, true);
}

} // namespace engine
