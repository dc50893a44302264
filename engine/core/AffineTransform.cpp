/*
 * Implements the affine helpers as pure functions over the six-value transform, each returning a
 * new value. Composition uses the convention that `t1` is applied first. The `Mat4` converters
 * copy the six values to and from matrix slots 0, 1, 4, 5, 12 and 13.
 */
#include "engine/core/AffineTransform.h"

#include "engine/core/Mat4.h"

#include <algorithm>
#include <cmath>

namespace engine
{

AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty)
{
    return AffineTransform{a, b, c, d, tx, ty};
}

Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t)
{
    // For example, a=d=2 with tx=10 maps (3, 4) to (16, 8).
    const double x = point.x;
    const double y = point.y;
    return Vec2(static_cast<float>(double(t.a) * x + double(t.c) * y + t.tx),
                static_cast<float>(double(t.b) * x + double(t.d) * y + t.ty));
}

Size SizeApplyAffineTransform(const Size& size, const AffineTransform& t)
{
    // No translation, as a size is a difference of points; a reflection can make either side
    // negative.
    return Size(t.a * size.width + t.c * size.height, t.b * size.width + t.d * size.height);
}

Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t)
{
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();

    // All four corners are needed because a rotation can move any of them to an extreme. Rotating
    // (0,0,1,1) by 90° gives the corners (0,0), (0,1), (-1,0) and (-1,1), hence Rect(-1, 0, 1, 1).
    const Vec2 p1 = PointApplyAffineTransform(Vec2(left, bottom), t);
    const Vec2 p2 = PointApplyAffineTransform(Vec2(right, bottom), t);
    const Vec2 p3 = PointApplyAffineTransform(Vec2(left, top), t);
    const Vec2 p4 = PointApplyAffineTransform(Vec2(right, top), t);

    const float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    const float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    const float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    const float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransformTranslate(const AffineTransform& t, float x, float y)
{
    // The offset passes through t's linear part first: with a scale of 2, translating by (3, 0)
    // adds 6 to tx.
    return AffineTransform{t.a, t.b, t.c, t.d, t.tx + t.a * x + t.c * y, t.ty + t.b * x + t.d * y};
}

AffineTransform AffineTransformRotate(const AffineTransform& t, float angle)
{
    const float s = std::sin(angle);
    const float k = std::cos(angle);
    // t composed with the rotation that maps (x, y) to (k*x - s*y, s*x + k*y), applied first.
    return AffineTransform{k * t.a + s * t.c, k * t.b + s * t.d, k * t.c - s * t.a, k * t.d - s * t.b, t.tx, t.ty};
}

AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy)
{
    return AffineTransform{t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty};
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2)
{
    // If t1 translates by (1, 0) and t2 scales by 2, the resulting tx is 2: the translation is
    // scaled as well.
    return AffineTransform{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                           t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                           t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform AffineTransformInvert(const AffineTransform& t)
{
    // k is one over the determinant: for a=d=2, k is 0.25 and the inverse scales by 0.5.
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    // The inverse's translation is the original translation, negated, through the inverted linear
    // part.
    return AffineTransform{
        t.d * k, -t.b * k, -t.c * k, t.a * k, k * (t.c * t.ty - t.d * t.tx), k * (t.b * t.tx - t.a * t.ty)};
}

bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2)
{
    // Exact float comparison: -0 equals 0, and a NaN in either transform makes them unequal.
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

void affineTransformFromMat4(const Mat4& m, AffineTransform* dst)
{
    // A null destination is ignored without an error.
    if (!dst)
        return;
    dst->a = m.m[0];
    dst->b = m.m[1];
    dst->c = m.m[4];
    dst->d = m.m[5];
    dst->tx = m.m[12];
    dst->ty = m.m[13];
}

void mat4FromAffineTransform(const AffineTransform& t, Mat4* dst)
{
    if (!dst)
        return;
    *dst = Mat4::IDENTITY;
    dst->m[0] = t.a;
    dst->m[1] = t.b;
    dst->m[4] = t.c;
    dst->m[5] = t.d;
    dst->m[12] = t.tx;
    dst->m[13] = t.ty;
}

} // namespace engine
