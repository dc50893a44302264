#pragma once

#include "engine/core/Vec2.h"
#include "engine/scene/actions/ActionInterval.h"

namespace engine
{

/// Moves the node by a displacement in equally long parabolic jumps of the
/// given height. Stacks with other movement like MoveBy.
class JumpBy : public ActionInterval
{
public:
    /// A negative jump count is taken as 0 (with a log line).
    static JumpBy* create(float duration, const Vec2& position, float height, int jumps);

    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

    Vec2 m_startPosition;
    Vec2 m_delta;
    float m_height = 0.0f;
    int m_jumps = 0;
    Vec2 m_previousPosition;
};

} // namespace engine
