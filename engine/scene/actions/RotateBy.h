#pragma once

#include "engine/core/Vec3.h"
#include "engine/scene/actions/ActionInterval.h"

namespace engine
{

/// Turns the node by an angle in degrees (clockwise for positive 2D angles).
class RotateBy : public ActionInterval
{
public:
    /// The same angle for both rotation-skew angles.
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    /// Turns the 3D rotation.
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    static RotateBy* create(float duration, const Vec3& deltaAngle, bool is3D);

    bool m_is3D = false;
    Vec3 m_deltaAngle;
    Vec3 m_startAngle;
};

} // namespace engine
