/*
 * Gives GoogleTest readable printers for the engine's math and colour types and builds tolerance
 * assertions on them. Each near overload lays out the components of both values as float lists in
 * one fixed order and hands them to compare. compare checks them index by index and, on the first
 * miss, prints both values through the same PrintTo functions with nine significant digits.
 */
#include "support/MathPrinters.h"

#include <cmath>
#include <initializer_list>
#include <sstream>
#include <string>

namespace engine
{

void PrintTo(const Vec2& v, std::ostream* os)
{
    *os << "Vec2(" << v.x << ", " << v.y << ")";
}

void PrintTo(const Vec3& v, std::ostream* os)
{
    *os << "Vec3(" << v.x << ", " << v.y << ", " << v.z << ")";
}

void PrintTo(const Vec4& v, std::ostream* os)
{
    *os << "Vec4(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

void PrintTo(const Size& s, std::ostream* os)
{
    *os << "Size(" << s.width << ", " << s.height << ")";
}

void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "Rect(origin (" << r.origin.x << ", " << r.origin.y << "), size (" << r.size.width << ", " << r.size.height
        << "))";
}

void PrintTo(const Quaternion& q, std::ostream* os)
{
    *os << "Quaternion(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

void PrintTo(const Mat4& m, std::ostream* os)
{
    *os << "Mat4[";
    for (int row = 0; row < 4; ++row)
    {
        *os << (row == 0 ? "" : "; ");
        // Mat4 stores its sixteen floats column by column, so element (row, col) sits at m[col * 4
        // + row]; m[1], for example, is printed as row 1, column 0.
        for (int col = 0; col < 4; ++col)
            *os << (col == 0 ? "" : " ") << m.m[col * 4 + row];
    }
    *os << "]";
}

void PrintTo(const AffineTransform& t, std::ostream* os)
{
    *os << "AffineTransform(a " << t.a << ", b " << t.b << ", c " << t.c << ", d " << t.d << ", tx " << t.tx << ", ty "
        << t.ty << ")";
}

void PrintTo(const Color3B& c, std::ostream* os)
{
    *os << "Color3B(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

void PrintTo(const Color4B& c, std::ostream* os)
{
    *os << "Color4B(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

void PrintTo(const Color4F& c, std::ostream* os)
{
    *os << "Color4F(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

void PrintTo(const BlendFunc& f, std::ostream* os)
{
    *os << "BlendFunc(src 0x" << std::hex << f.src << ", dst 0x" << f.dst << std::dec << ")";
}

} // namespace engine

namespace test
{

namespace
{

template <typename T> std::string print(const T& value)
{
    std::ostringstream os;
    // Nine significant digits are enough to tell any two distinct float values apart, so values
    // that differ never print alike.
    os.precision(9);
    engine::PrintTo(value, &os);
    return os.str();
}

// Both arrays must hold count floats; the first index outside tolerance decides the failure
// message.
template <typename T>
::testing::AssertionResult compare(const T& actual, const T& expected, const float* a, const float* e, int count,
                                   float tolerance)
{
    for (int i = 0; i < count; ++i)
    {
        // Written so a NaN on either side fails.
        if (!(std::fabs(a[i] - e[i]) <= tolerance))
        {
            // Example: Vec2(1, 2) against Vec2(1, 2.001) with tolerance 1e-5 fails here at
            // component 1, since the difference is about 0.001.
            return ::testing::AssertionFailure() << print(actual) << " differs from expected " << print(expected)
                                                 << " at component " << i << " by more than " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

template <typename T>
::testing::AssertionResult compareList(const T& actual, const T& expected, std::initializer_list<float> a,
                                       std::initializer_list<float> e, float tolerance)
{
    // The count comes from the actual list alone; each overload passes two lists of the same
    // length.
    return compare(actual, expected, a.begin(), e.begin(), static_cast<int>(a.size()), tolerance);
}

} // namespace

::testing::AssertionResult near(const engine::Vec2& actual, const engine::Vec2& expected, float tolerance)
{
    return compareList(actual, expected, {actual.x, actual.y}, {expected.x, expected.y}, tolerance);
}

::testing::AssertionResult near(const engine::Vec3& actual, const engine::Vec3& expected, float tolerance)
{
    return compareList(actual, expected, {actual.x, actual.y, actual.z}, {expected.x, expected.y, expected.z},
                       tolerance);
}

::testing::AssertionResult near(const engine::Vec4& actual, const engine::Vec4& expected, float tolerance)
{
    return compareList(actual, expected, {actual.x, actual.y, actual.z, actual.w},
                       {expected.x, expected.y, expected.z, expected.w}, tolerance);
}

::testing::AssertionResult near(const engine::Size& actual, const engine::Size& expected, float tolerance)
{
    return compareList(actual, expected, {actual.width, actual.height}, {expected.width, expected.height}, tolerance);
}

::testing::AssertionResult near(const engine::Rect& actual, const engine::Rect& expected, float tolerance)
{
    // The component order, and so the index in a failure message, is origin x, origin y, width,
    // height.
    return compareList(actual, expected, {actual.origin.x, actual.origin.y, actual.size.width, actual.size.height},
                       {expected.origin.x, expected.origin.y, expected.size.width, expected.size.height}, tolerance);
}

::testing::AssertionResult near(const engine::Quaternion& actual, const engine::Quaternion& expected, float tolerance)
{
    return compareList(actual, expected, {actual.x, actual.y, actual.z, actual.w},
                       {expected.x, expected.y, expected.z, expected.w}, tolerance);
}

::testing::AssertionResult near(const engine::Mat4& actual, const engine::Mat4& expected, float tolerance)
{
    // Compares all sixteen stored floats in storage order, so the reported index is the storage
    // index, not a row and column.
    return compare(actual, expected, actual.m, expected.m, 16, tolerance);
}

::testing::AssertionResult near(const engine::AffineTransform& actual, const engine::AffineTransform& expected,
                                float tolerance)
{
    // Indices 0 to 5 in a failure message stand for a, b, c, d, tx and ty.
    return compareList(actual, expected, {actual.a, actual.b, actual.c, actual.d, actual.tx, actual.ty},
                       {expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty}, tolerance);
}

} // namespace test
