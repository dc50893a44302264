/*
 * Calls a stored function with the current target; reverse comes from CallFunc, whose virtual
 * clone call yields a CallFuncN.
 */
#include "engine/scene/actions/CallFuncN.h"

#include "engine/scene/actions/ActionCreate.h"

namespace engine
{

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function)
{
    return detail::createAutoreleased<CallFuncN>(
        [&](CallFuncN* action)
        {
            action->m_functionN = function;
            return true;
        });
}

CallFuncN* CallFuncN::clone() const
{
    return create(m_functionN);
}

void CallFuncN::execute()
{
    // The function receives null once stop has cleared the target.
    if (m_functionN)
        m_functionN(m_target);
}

} // namespace engine
