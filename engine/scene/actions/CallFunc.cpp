/*
 * Instant action that calls a stored function on every update; update goes through the virtual
 * execute, so subclasses can change what is called.
 */
#include "engine/scene/actions/CallFunc.h"

#include "engine/scene/actions/ActionCreate.h"

namespace engine
{

CallFunc* CallFunc::create(const std::function<void()>& function)
{
    return detail::createAutoreleased<CallFunc>(
        [&](CallFunc* action)
        {
            action->m_function = function;
            return true;
        });
}

CallFunc* CallFunc::clone() const
{
    return create(m_function);
}

CallFunc* CallFunc::reverse() const
{
    return clone();
}

void CallFunc::update(float)
{
    execute();
}

void CallFunc::execute()
{
    if (m_function)
        m_function();
}

} // namespace engine
