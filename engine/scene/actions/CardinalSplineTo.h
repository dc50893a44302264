#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Vec2.h"
#include "engine/scene/actions/ActionInterval.h"
#include "engine/scene/actions/PointArray.h"

namespace engine
{

/// The point at `t` (0 to 1) of the cardinal spline segment from `p1` to
/// `p2`. Tension 0 gives a Catmull-Rom curve, 1 straight segments.
Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t);

/// Moves the node along a cardinal spline through its control points,
/// reaching each at an equal share of the duration. Stacks with other
/// movement. With no point it does nothing; with one it moves there.
class CardinalSplineTo : public ActionInterval
{
public:
    /// `points` is retained (null counts as no point).
    static CardinalSplineTo* create(float duration, PointArray* points, float tension);

    bool initWithDuration(float duration, PointArray* points, float tension);
    PointArray* getPoints() const { return m_points.get(); }

    CardinalSplineTo* clone() const override;
    CardinalSplineTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    virtual void updatePosition(const Vec2& position);

private:
    RefPtr<PointArray> m_points;
    float m_deltaT = 0.0f;
    float m_tension = 0.0f;
    Vec2 m_previousPosition;
    Vec2 m_accumulatedDiff;
};

} // namespace engine
