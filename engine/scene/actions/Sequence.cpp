/*
 * Chains two finite-time actions into one interval whose duration is their sum; the variadic
 * create folds a null-ended list into nested pairs. At start, m_split records the fraction of
 * normalised time that belongs to the first action. update maps the global progress onto the child
 * it falls in, rescales it to that child's own 0..1 range, and uses m_last to finish, rewind or
 * start a child when progress crosses the split.
 */
#include "engine/scene/actions/Sequence.h"

#include "engine/core/Log.h"
#include "engine/scene/actions/ActionCreate.h"

namespace engine
{

Sequence* Sequence::create(FiniteTimeAction* action1, ...)
{
    va_list args;
    va_start(args, action1);
    Sequence* sequence = createWithVariableList(action1, args);
    va_end(args);
    return sequence;
}

Sequence* Sequence::createWithVariableList(FiniteTimeAction* action1, va_list args)
{
    return detail::foldActionList<Sequence>(action1, args);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    if (!first || !second)
    {
        logWarning("Actions: a sequence needs two actions; got a null one");
        return nullptr;
    }
    return detail::createAutoreleased<Sequence>([first, second](Sequence* action)
                                                { return action->initWithTwoActions(first, second); });
}

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    initWithDuration(first->getDuration() + second->getDuration());
    m_actions[0].reset(first);
    m_actions[1].reset(second);
    return true;
}

Sequence* Sequence::clone() const
{
    return createWithTwoActions(m_actions[0]->clone(), m_actions[1]->clone());
}

Sequence* Sequence::reverse() const
{
    // Reverses both children and swaps their order, so the second action's reverse runs first.
    return createWithTwoActions(m_actions[1]->reverse(), m_actions[0]->reverse());
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // The first action's share of the total time: durations 1 and 3 give 0.25.
    m_split = m_actions[0]->getDuration() / m_duration;
    m_last = -1;
}

void Sequence::stop()
{
    // Only the child updated last can still be running; -1 means no child has run yet.
    if (m_last != -1)
        m_actions[m_last]->stop();
    ActionInterval::stop();
}

void Sequence::update(float t)
{
    int found = 0;
    float newT = 0.0f;

    if (t < m_split)
    {
        found = 0;
        // For example, t = 0.1 with a split of 0.25 becomes 0.4 of the first action.
        newT = m_split != 0.0f ? t / m_split : 1.0f;
        if (m_last == 1)
        {
            // Running backwards: rewind the second action.
            m_actions[1]->update(0.0f);
            m_actions[1]->stop();
        }
    }
    else
    {
        found = 1;
        // For example, t = 0.625 with a split of 0.25 gives (0.625 − 0.25) / 0.75 = 0.5 of the
        // second action; a split of 1 leaves no span, so 1 is used instead of dividing by zero.
        newT = m_split == 1.0f ? 1.0f : (t - m_split) / (1.0f - m_split);
        if (m_last == -1)
        {
            // The progress jumped over the split: the first action still runs to its end.
            m_actions[0]->startWithTarget(m_target);
            m_actions[0]->update(1.0f);
            m_actions[0]->stop();
        }
        else if (m_last == 0)
        {
            m_actions[0]->update(1.0f);
            m_actions[0]->stop();
        }
    }

    FiniteTimeAction* action = m_actions[found].get();
    // A finished child is not updated again while progress stays within its span.
    if (found == m_last && action->isDone())
        return;
    if (found != m_last)
        action->startWithTarget(m_target);
    action->update(newT);
    m_last = found;
}

} // namespace engine
