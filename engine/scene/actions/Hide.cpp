/*
 * An instant action that makes its target invisible when updated and skips a null target; its
 * reverse is a Show.
 */
#include "engine/scene/actions/Hide.h"

#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionCreate.h"
#include "engine/scene/actions/Show.h"

namespace engine
{

Hide* Hide::create()
{
    return detail::createAutoreleased<Hide>();
}

Hide* Hide::clone() const
{
    return create();
}

ActionInstant* Hide::reverse() const
{
    return Show::create();
}

void Hide::update(float)
{
    if (m_target)
        m_target->setVisible(false);
}

} // namespace engine
