#include "engine/scene/actions/Repeat.h"

#include "engine/scene/actions/ActionCreate.h"
#include "engine/scene/actions/ActionInstant.h"

#include <cmath>

namespace engine
{

Repeat* Repeat::create(FiniteTimeAction* action, uint32_t times)
{
    if (!action)
        return nullptr;
    return detail::createAutoreleased<Repeat>([action, times](Repeat* repeat)
                                              { return repeat->initWithAction(action, times); });
}

bool Repeat::initWithAction(FiniteTimeAction* action, uint32_t times)
{
    initWithDuration(static_cast<float>(times) * action->getDuration());
    // The instant count is kept as given: every repetition runs inside the
    // catch-up loop of update(), so all n of them run.
    m_times = times;
    m_innerIsInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    m_total = 0;
    m_innerAction.reset(action);
    return true;
}

Repeat* Repeat::clone() const
{
    return create(m_innerAction->clone(), m_times);
}

Repeat* Repeat::reverse() const
{
    return create(m_innerAction->reverse(), m_times);
}

bool Repeat::isDone() const
{
    return m_total == m_times;
}

void Repeat::startWithTarget(Node* target)
{
    m_total = 0;
    m_nextSplit = m_innerAction->getDuration() / m_duration;
    ActionInterval::startWithTarget(target);
    m_innerAction->startWithTarget(target);
}

void Repeat::stop()
{
    m_innerAction->stop();
    ActionInterval::stop();
}

void Repeat::update(float t)
{
    const float share = m_innerAction->getDuration() / m_duration;
    if (t >= m_nextSplit)
    {
        while (t > m_nextSplit && m_total < m_times)
        {
            m_innerAction->update(1.0f);
            m_total++;
            m_innerAction->stop();
            m_innerAction->startWithTarget(m_target);
            m_nextSplit = share * static_cast<float>(m_total + 1);
        }
        if (t >= 1.0f && m_total < m_times)
            m_total++;
        if (!m_innerIsInstant)
        {
            if (m_total == m_times)
            {
                m_innerAction->update(1.0f);
                m_innerAction->stop();
            }
            else
            {
                // The progress into the current repetition, in the inner
                // action's own units: a progress landing exactly on a split
                // then ends that repetition instead of rewinding it.
                m_innerAction->update((t - (m_nextSplit - share)) / share);
            }
        }
    }
    else
    {
        m_innerAction->update(std::fmod(t * static_cast<float>(m_times), 1.0f));
    }
}

} // namespace engine
