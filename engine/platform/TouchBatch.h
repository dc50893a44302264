#pragma once

#include "engine/scene/GLView.h"

#include <cstdint>

namespace engine
{

/// Collects raw touches of one phase (began, moved, ended or cancelled) for
/// one call of the GL view's touch entry points.
///
/// Holds at most GLView::kMaxTouches distinct fingers; a further finger first
/// sends the full batch, so no finger's event is lost.
class TouchBatch
{
public:
    enum class Phase
    {
        BEGAN,
        MOVED,
        ENDED,
        CANCELLED,
    };

    static constexpr int kCapacity = GLView::kMaxTouches;

    /// Adds a finger at (x, y) pixels. A phase change, a finger already in
    /// the batch or a full batch first sends what was collected to `view`.
    void add(GLView& view, Phase phase, intptr_t id, float x, float y);
    /// Sends what was collected to `view` and empties the batch.
    void flush(GLView& view);

    int getCount() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

private:
    Phase m_phase = Phase::BEGAN;
    int m_count = 0;
    intptr_t m_ids[kCapacity] = {};
    float m_xs[kCapacity] = {};
    float m_ys[kCapacity] = {};
};

} // namespace engine
