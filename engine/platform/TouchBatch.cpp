#include "engine/platform/TouchBatch.h"

namespace engine
{

void TouchBatch::add(GLView& view, Phase phase, intptr_t id, float x, float y)
{
    if (m_count > 0 && phase != m_phase)
        flush(view);
    for (int i = 0; i < m_count; ++i)
    {
        // The same finger twice in one call would lose its first point.
        if (m_ids[i] == id)
        {
            flush(view);
            break;
        }
    }
    // A full batch goes out first: dropping a finger-up would leave it down for good.
    if (m_count >= kCapacity)
        flush(view);
    m_phase = phase;
    m_ids[m_count] = id;
    m_xs[m_count] = x;
    m_ys[m_count] = y;
    ++m_count;
}

void TouchBatch::flush(GLView& view)
{
    if (m_count == 0)
        return;
    // Sent from a copy: a listener may feed the batch again while it runs.
    const int count = m_count;
    intptr_t ids[kCapacity];
    float xs[kCapacity];
    float ys[kCapacity];
    for (int i = 0; i < count; ++i)
    {
        ids[i] = m_ids[i];
        xs[i] = m_xs[i];
        ys[i] = m_ys[i];
    }
    m_count = 0;
    switch (m_phase)
    {
    case Phase::BEGAN:
        view.handleTouchesBegin(count, ids, xs, ys);
        break;
    case Phase::MOVED:
        view.handleTouchesMove(count, ids, xs, ys);
        break;
    case Phase::ENDED:
        view.handleTouchesEnd(count, ids, xs, ys);
        break;
    case Phase::CANCELLED:
        view.handleTouchesCancel(count, ids, xs, ys);
        break;
    }
}

} // namespace engine
