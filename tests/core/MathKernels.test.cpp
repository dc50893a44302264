/*
 * Tests the raw 16-float matrix kernels and vector helpers against hand-worked results, including
 * calls whose output array is also an input. kRows is the shared left operand, so each expected
 * value below can be traced from its rows, which read 1 to 16.
 */
#include "engine/core/MathKernels.h"

#include "support/MathPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>

// Column-major data of the matrix whose rows read 1 2 3 4 / 5 6 7 8 / ...
const float kRows[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};

TEST(MathKernels, MultiplyWeightsTheLeftColumnsByEachRightColumn)
{
    // Right is all zeros except the marked entries, so each result column adds up left columns
    // weighted by one right column. For column 2 that is (2,6,10,14) + (4,8,12,16) = (6,14,22,30).
    float right[16] = {};
    right[0] = 1; // column 0 of the result = column 0 of the left
    right[4] = 2; // column 1 = 2 x column 0
    right[9] = 1; // column 2 = column 1 + column 3
    right[11] = 1;
    right[14] = -1; // column 3 = -column 2
    float out[16];
    engine::multiplyMatrix(kRows, right, out);
    const float expected[16] = {1, 5, 9, 13, 2, 10, 18, 26, 6, 14, 22, 30, -3, -7, -11, -15};
    EXPECT_EQ(engine::Mat4(out), engine::Mat4(expected));

    float alias[16];
    std::copy(kRows, kRows + 16, alias);
    // The output aliases the left input here and must still give the same product, so the kernel
    // cannot overwrite entries it reads later.
    engine::multiplyMatrix(alias, right, alias);
    EXPECT_EQ(engine::Mat4(alias), engine::Mat4(expected));
}

TEST(MathKernels, ScalarAndTransposeMayWorkInPlace)
{
    float m[16];
    std::copy(kRows, kRows + 16, m);
    engine::transposeMatrix(m, m);
    // The expected matrix is listed row by row, so its rows read 1 5 9 13 / 2 6 10 14, which are
    // the columns of the original.
    EXPECT_EQ(engine::Mat4(m), engine::Mat4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
    engine::multiplyMatrixScalar(m, -0.5f, m);
    EXPECT_EQ(engine::Mat4(m),
              engine::Mat4(-0.5f, -2.5f, -4.5f, -6.5f, -1, -3, -5, -7, -1.5f, -3.5f, -5.5f, -7.5f, -2, -4, -6, -8));
}

TEST(MathKernels, TransformVec4AndVec3)
{
    float v[4] = {1, 1, 1, 1};
    // Each component is a row sum of kRows, for example 1+2+3+4 = 10, with v as both input and
    // output.
    engine::transformVec4(kRows, v, v);
    EXPECT_EQ(engine::Vec4(v[0], v[1], v[2], v[3]), engine::Vec4(10, 26, 42, 58));

    float out[3];
    // (1,0,0,1) picks column 0 plus column 3, (1,5,9) + (4,8,12) = (5,13,21), and only the first
    // three components are kept.
    engine::transformVec4ToVec3(kRows, 1, 0, 0, 1, out);
    EXPECT_EQ(engine::Vec3(out[0], out[1], out[2]), engine::Vec3(5, 13, 21));

    float a[3] = {1, 2, 3};
    const float b[3] = {4, 5, 6};
    // (2·6−3·5, 3·4−1·6, 1·5−2·4) = (−3,6,−3), with a as both an input and the output.
    engine::crossVec3(a, b, a);
    EXPECT_EQ(engine::Vec3(a[0], a[1], a[2]), engine::Vec3(-3, 6, -3));
}
