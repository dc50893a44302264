#pragma once

#include "engine/scene/actions/MoveBy.h"

namespace engine
{

/// Moves the node to a position; the displacement is taken at start.
class MoveTo : public MoveBy
{
public:
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);

    MoveTo* clone() const override;
    /// None: null.
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;

private:
    Vec3 m_endPosition;
};

} // namespace engine
