/*
 * Plain loops over 16-float column-major matrices and 3- or 4-float vectors. Each kernel that
 * writes to memory it also reads builds its result in a local array or in locals, then copies it
 * to dst last.
 */
#include "engine/core/MathKernels.h"

// The loops work on whole columns so the compiler can turn each into a few
// four-wide multiply-adds; results go to a local first so dst may alias.

namespace engine
{

void multiplyMatrix(const float* m1, const float* m2, float* dst)
{
    float product[16];
    // Column col of the product is m1 applied to column col of m2. For example, entry 0 is
    // m1[0]*m2[0] + m1[4]*m2[1] + m1[8]*m2[2] + m1[12]*m2[3].
    for (int col = 0; col < 4; ++col)
    {
        const float* weights = m2 + col * 4;
        for (int row = 0; row < 4; ++row)
        {
            product[col * 4 + row] =
                m1[row] * weights[0] + m1[4 + row] * weights[1] + m1[8 + row] * weights[2] + m1[12 + row] * weights[3];
        }
    }
    for (int i = 0; i < 16; ++i)
        dst[i] = product[i];
}

void multiplyMatrixScalar(const float* m, float s, float* dst)
{
    for (int i = 0; i < 16; ++i)
        dst[i] = m[i] * s;
}

void transposeMatrix(const float* m, float* dst)
{
    float t[16];
    // Entry (row, col) moves to (col, row), so the translation x in m[12] lands in t[3].
    for (int col = 0; col < 4; ++col)
    {
        for (int row = 0; row < 4; ++row)
            t[row * 4 + col] = m[col * 4 + row];
    }
    for (int i = 0; i < 16; ++i)
        dst[i] = t[i];
}

void transformVec4(const float* m, const float* v, float* dst)
{
    const float x = v[0];
    const float y = v[1];
    const float z = v[2];
    const float w = v[3];
    float r[4];
    for (int row = 0; row < 4; ++row)
        r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
    for (int i = 0; i < 4; ++i)
        dst[i] = r[i];
}

void transformVec4ToVec3(const float* m, float x, float y, float z, float w, float* dst)
{
    float r[3];
    // Only three rows are formed. With w = 0 the column m[12..14] adds nothing, so the translation
    // drops out.
    for (int row = 0; row < 3; ++row)
        r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
    for (int i = 0; i < 3; ++i)
        dst[i] = r[i];
}

void crossVec3(const float* a, const float* b, float* dst)
{
    // For example, (1, 0, 0) x (0, 1, 0) gives (0, 0, 1).
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

} // namespace engine
