/*
 * Converts vectors and transforms between the engine's column-major Mat4 and the physics library's
 * types. Only the upper-left 3×3 block and the translation cross into a btTransform.
 */
#include "engine/scene/physics3d/Physics3DConversions.h"

namespace engine
{

Vec3 convertbtVector3ToVec3(const btVector3& vector)
{
    return Vec3(vector.x(), vector.y(), vector.z());
}

btVector3 convertVec3TobtVector3(const Vec3& vector)
{
    return btVector3(vector.x, vector.y, vector.z);
}

btTransform convertMat4TobtTransform(const Mat4& matrix)
{
    const float* m = matrix.m;
    // Mat4 is column-major, so the element in row r and column c sits at m[c*4+r]; the library's
    // constructor takes the basis row by row.
    btMatrix3x3 basis(m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]);
    return btTransform(basis, btVector3(m[12], m[13], m[14]));
}

Mat4 convertbtTransformToMat4(const btTransform& transform)
{
    Mat4 out;
    transform.getOpenGLMatrix(out.m);
    return out;
}

} // namespace engine
