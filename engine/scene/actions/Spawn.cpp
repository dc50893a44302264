/*
 * Runs two finite-time actions in parallel over the longer one's duration, and the variadic create
 * folds a null-ended list into nested pairs. initWithTwoActions pads the shorter child with a
 * trailing delay inside a Sequence, so both children span the same time and can be driven by the
 * same progress t. startWithTarget, stop and update are forwarded to both children.
 */
#include "engine/scene/actions/Spawn.h"

#include "engine/core/Log.h"
#include "engine/scene/actions/ActionCreate.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/Sequence.h"

#include <algorithm>

namespace engine
{

Spawn* Spawn::create(FiniteTimeAction* action1, ...)
{
    va_list args;
    va_start(args, action1);
    Spawn* spawn = createWithVariableList(action1, args);
    va_end(args);
    return spawn;
}

Spawn* Spawn::createWithVariableList(FiniteTimeAction* action1, va_list args)
{
    return detail::foldActionList<Spawn>(action1, args);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    if (!first || !second)
    {
        logWarning("Actions: a spawn needs two actions; got a null one");
        return nullptr;
    }
    return detail::createAutoreleased<Spawn>([first, second](Spawn* action)
                                             { return action->initWithTwoActions(first, second); });
}

bool Spawn::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    const float d1 = first->getDuration();
    const float d2 = second->getDuration();
    initWithDuration(std::max(d1, d2));
    m_one.reset(first);
    m_two.reset(second);
    // For example, durations 2 and 0.5 turn the second child into a Sequence of itself followed by
    // a 1.5 delay; at t = 0.5 it is already inside that delay.
    if (d1 > d2)
        m_two.reset(Sequence::createWithTwoActions(second, DelayTime::create(d1 - d2)));
    else if (d1 < d2)
        m_one.reset(Sequence::createWithTwoActions(first, DelayTime::create(d2 - d1)));
    // False when the padding Sequence could not be built.
    return m_one && m_two;
}

Spawn* Spawn::clone() const
{
    return createWithTwoActions(m_one->clone(), m_two->clone());
}

Spawn* Spawn::reverse() const
{
    return createWithTwoActions(m_one->reverse(), m_two->reverse());
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_one->startWithTarget(target);
    m_two->startWithTarget(target);
}

void Spawn::stop()
{
    m_one->stop();
    m_two->stop();
    ActionInterval::stop();
}

void Spawn::update(float t)
{
    if (m_one)
        m_one->update(t);
    if (m_two)
        m_two->update(t);
}

} // namespace engine
