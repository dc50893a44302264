#pragma once

#include "engine/scene/actions/JumpBy.h"

namespace engine
{

/// Jumps the node to a position; the displacement is taken at start.
class JumpTo : public JumpBy
{
public:
    /// A negative jump count is taken as 0 (with a log line).
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);

    JumpTo* clone() const override;
    /// None: null.
    JumpTo* reverse() const override;
    void startWithTarget(Node* target) override;

private:
    Vec2 m_endPosition;
};

} // namespace engine
