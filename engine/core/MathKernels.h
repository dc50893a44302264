#pragma once

namespace engine
{

// Plain kernels on float arrays. Matrices are 16 floats, column-major
// (element c * 4 + r is row r of column c). Every kernel reads all of its
// inputs before it writes, so the destination may alias any input.

/// dst = m1 x m2 (m2 applies first).
void multiplyMatrix(const float* m1, const float* m2, float* dst);

/// dst = every entry of m times s.
void multiplyMatrixScalar(const float* m, float s, float* dst);

/// dst = transpose of m.
void transposeMatrix(const float* m, float* dst);

/// dst (4 floats) = m . v (4 floats).
void transformVec4(const float* m, const float* v, float* dst);

/// dst (3 floats) = the x, y, z of m . (x, y, z, w).
void transformVec4ToVec3(const float* m, float x, float y, float z, float w, float* dst);

/// dst (3 floats) = a x b (cross product of two three-float vectors).
void crossVec3(const float* a, const float* b, float* dst);

} // namespace engine
