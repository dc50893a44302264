/*
 * Sets a size and compares two sizes, allowing each component an absolute difference below
 * FLT_EPSILON.
 */
#include "engine/core/Size.h"

#include <cfloat>
#include <cmath>

namespace engine
{

void Size::setSize(float w, float h)
{
    width = w;
    height = h;
}

bool Size::equals(const Size& other) const
{
    return std::fabs(width - other.width) < FLT_EPSILON && std::fabs(height - other.height) < FLT_EPSILON;
}

} // namespace engine
