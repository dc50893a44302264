/*
 * Scales a vector's four components in place and compares two vectors component by component
 * within an absolute FLT_EPSILON tolerance.
 */
#include "engine/core/Vec4.h"

#include <cfloat>
#include <cmath>

namespace engine
{

void Vec4::scale(float s)
{
    x *= s;
    y *= s;
    z *= s;
    w *= s;
}

bool Vec4::equals(const Vec4& v) const
{
    return std::fabs(x - v.x) < FLT_EPSILON && std::fabs(y - v.y) < FLT_EPSILON && std::fabs(z - v.z) < FLT_EPSILON &&
           std::fabs(w - v.w) < FLT_EPSILON;
}

} // namespace engine
