#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace engine
{

class Mat4;

/// A 2D affine transform: maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform
{
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    static const AffineTransform IDENTITY;
};

inline constexpr AffineTransform AffineTransform::IDENTITY{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

// Free functions; each returns a new value. Angles are radians.

AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty);

/// The point through t, computed in double precision.
Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
/// The size through t's linear part (no translation).
Size SizeApplyAffineTransform(const Size& size, const AffineTransform& t);
/// The bounding rectangle of rect's four corners through t.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);

/// t with a translation by (x, y) applied before it.
AffineTransform AffineTransformTranslate(const AffineTransform& t, float x, float y);
/// t with a rotation by angle applied before it.
AffineTransform AffineTransformRotate(const AffineTransform& t, float angle);
/// t with a scale by (sx, sy) applied before it.
AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy);
/// t1 followed by t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
/// The inverse of t. A singular t (a*d == b*c) gives infinities or NaNs.
AffineTransform AffineTransformInvert(const AffineTransform& t);
/// All six values exactly equal.
bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2);

/// The 2D part of a matrix: a = m[0], b = m[1], c = m[4], d = m[5], tx = m[12], ty = m[13].
void affineTransformFromMat4(const Mat4& m, AffineTransform* dst);
/// The matrix that does what t does in the xy plane (z passes through).
void mat4FromAffineTransform(const AffineTransform& t, Mat4* dst);

} // namespace engine
