/*
 * An instant action that makes its target visible; update ignores t, does nothing without a
 * target, and the reverse is a Hide.
 */
#include "engine/scene/actions/Show.h"

#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionCreate.h"
#include "engine/scene/actions/Hide.h"

namespace engine
{

Show* Show::create()
{
    return detail::createAutoreleased<Show>();
}

Show* Show::clone() const
{
    return create();
}

ActionInstant* Show::reverse() const
{
    return Hide::create();
}

void Show::update(float)
{
    if (m_target)
        m_target->setVisible(true);
}

} // namespace engine
