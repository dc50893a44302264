#pragma once

// Readable GoogleTest output for the engine's math types, and tolerance
// comparisons that print both sides on failure. Include this in every test
// that compares math values so all of them print the same way.

#include "engine/core/AffineTransform.h"
#include "engine/core/BlendFunc.h"
#include "engine/core/Color3B.h"
#include "engine/core/Color4B.h"
#include "engine/core/Color4F.h"
#include "engine/core/Mat4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"
#include "engine/core/Vec4.h"

#include <gtest/gtest.h>

#include <ostream>

namespace engine
{

// Found by argument-dependent lookup from GoogleTest's printers.
void PrintTo(const Vec2& v, std::ostream* os);
void PrintTo(const Vec3& v, std::ostream* os);
void PrintTo(const Vec4& v, std::ostream* os);
void PrintTo(const Size& s, std::ostream* os);
void PrintTo(const Rect& r, std::ostream* os);
void PrintTo(const Quaternion& q, std::ostream* os);
/// Printed row by row, as the matrix reads on paper.
void PrintTo(const Mat4& m, std::ostream* os);
void PrintTo(const AffineTransform& t, std::ostream* os);
void PrintTo(const Color3B& c, std::ostream* os);
void PrintTo(const Color4B& c, std::ostream* os);
void PrintTo(const Color4F& c, std::ostream* os);
void PrintTo(const BlendFunc& f, std::ostream* os);

} // namespace engine

namespace test
{

constexpr float kPi = 3.14159265358979f;

// Every component within tolerance: EXPECT_TRUE(test::near(actual, expected, 1e-5f)).
::testing::AssertionResult near(const engine::Vec2& actual, const engine::Vec2& expected, float tolerance);
::testing::AssertionResult near(const engine::Vec3& actual, const engine::Vec3& expected, float tolerance);
::testing::AssertionResult near(const engine::Vec4& actual, const engine::Vec4& expected, float tolerance);
::testing::AssertionResult near(const engine::Size& actual, const engine::Size& expected, float tolerance);
::testing::AssertionResult near(const engine::Rect& actual, const engine::Rect& expected, float tolerance);
::testing::AssertionResult near(const engine::Quaternion& actual, const engine::Quaternion& expected, float tolerance);
::testing::AssertionResult near(const engine::Mat4& actual, const engine::Mat4& expected, float tolerance);
::testing::AssertionResult near(const engine::AffineTransform& actual, const engine::AffineTransform& expected,
                                float tolerance);

} // namespace test
