#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/Vec3.h"

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace engine
{

/// The first three components of the library's vector.
Vec3 convertbtVector3ToVec3(const btVector3& vector);
btVector3 convertVec3TobtVector3(const Vec3& vector);
/// The same affine map: basis rows from the column-major matrix, origin from its translation.
btTransform convertMat4TobtTransform(const Mat4& matrix);
Mat4 convertbtTransformToMat4(const btTransform& transform);

} // namespace engine
