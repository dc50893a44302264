/*
 * Implements the 4x4 float matrix stored column-major in m, with the translation in m[12..14].
 * Factory functions build a destination from identity or zero and return without writing when it
 * is null. The in-place transforms build such a matrix and fold it in through multiply, and the
 * arithmetic itself runs in the MathKernels routines. Inversion and the determinant share one set
 * of 2x2 minors, and decompose recovers translation, column-length scales and a quaternion from
 * the upper 3x3 block.
 */
#include "engine/core/Mat4.h"

#include "engine/core/MathKernels.h"
#include "engine/core/MathUtil.h"

#include <cmath>
#include <cstring>

namespace engine
{

// Reads 16 floats in column order: element i is column i/4, row i%4.
Mat4::Mat4(const float* columnMajor)
{
    set(columnMajor);
}

void Mat4::set(const Mat4& other)
{
    std::memcpy(m, other.m, sizeof m);
}

void Mat4::set(const float* columnMajor)
{
    std::memcpy(m, columnMajor, sizeof m);
}

void Mat4::setIdentity()
{
    *this = IDENTITY;
}

void Mat4::setZero()
{
    *this = ZERO;
}

// Compares exactly through operator==, so a product that lands one rounding error off identity is
// not reported as identity.
bool Mat4::isIdentity() const
{
    return *this == IDENTITY;
}

// The offsets go in the fourth column, so a point with w = 1 is moved and a direction with w = 0
// is not.
void Mat4::createTranslation(float x, float y, float z, Mat4* dst)
{
    if (!dst)
        return;
    *dst = IDENTITY;
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

void Mat4::createTranslation(const Vec3& translation, Mat4* dst)
{
    createTranslation(translation.x, translation.y, translation.z, dst);
}

void Mat4::createScale(float sx, float sy, float sz, Mat4* dst)
{
    if (!dst)
        return;
    *dst = IDENTITY;
    dst->m[0] = sx;
    dst->m[5] = sy;
    dst->m[10] = sz;
}

void Mat4::createScale(const Vec3& scaling, Mat4* dst)
{
    createScale(scaling.x, scaling.y, scaling.z, dst);
}

// This gives a pure rotation only for a unit quaternion. The doubled components x2, y2 and z2 fold
// the factor 2 of the 1 - 2(y²+z²) style terms into the products.
void Mat4::createRotation(const Quaternion& q, Mat4* dst)
{
    if (!dst)
        return;
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;
    const float xx = q.x * x2;
    const float yy = q.y * y2;
    const float zz = q.z * z2;
    const float xy = q.x * y2;
    const float xz = q.x * z2;
    const float yz = q.y * z2;
    const float wx = q.w * x2;
    const float wy = q.w * y2;
    const float wz = q.w * z2;

    float* d = dst->m;
    d[0] = 1.0f - yy - zz;
    d[1] = xy + wz;
    d[2] = xz - wy;
    d[3] = 0.0f;
    d[4] = xy - wz;
    d[5] = 1.0f - xx - zz;
    d[6] = yz + wx;
    d[7] = 0.0f;
    d[8] = xz + wy;
    d[9] = yz - wx;
    d[10] = 1.0f - xx - yy;
    d[11] = 0.0f;
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createRotation(const Vec3& axis, float angle, Mat4* dst)
{
    createRotation(Quaternion(axis, angle), dst);
}

// Angles here are radians (std::cos), unlike createPerspective's degrees. Column 1 becomes (0, c,
// s), so a positive angle turns +y toward +z.
void Mat4::createRotationX(float angle, Mat4* dst)
{
    if (!dst)
        return;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[5] = c;
    dst->m[6] = s;
    dst->m[9] = -s;
    dst->m[10] = c;
}

// Column 0 becomes (c, 0, -s), so a positive angle turns +x toward -z.
void Mat4::createRotationY(float angle, Mat4* dst)
{
    if (!dst)
        return;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[0] = c;
    dst->m[2] = -s;
    dst->m[8] = s;
    dst->m[10] = c;
}

// Columns 0 and 1 become (c, s, 0) and (-s, c, 0), so a positive angle turns +x toward +y.
void Mat4::createRotationZ(float angle, Mat4* dst)
{
    if (!dst)
        return;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[0] = c;
    dst->m[1] = s;
    dst->m[4] = -s;
    dst->m[5] = c;
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane, Mat4* dst)
{
    if (!dst)
        return;
    // fieldOfView is the full vertical angle in degrees. For example, 60 gives a half angle of
    // about 0.5236 rad, a tangent of 0.577 and a factor of about 1.732.
    const float halfAngle = fieldOfView * MATH_DEG_TO_RAD * 0.5f;
    // When the half angle is within MATH_TOLERANCE above a multiple of the float nearest pi/2,
    // zero included, dst is left as it was.
    const double theta = halfAngle;
    // The tangent is undefined at multiples of pi/2.
    if (std::fabs(std::fmod(theta, static_cast<double>(1.5707964f))) < static_cast<double>(MATH_TOLERANCE))
        return;

    // With near 1 and far 101, fn is 0.01, so m[10] is -1.02 and m[14] is -2.02. The -1 in m[11]
    // copies -z into w for the perspective divide.
    const float fn = 1.0f / (zFarPlane - zNearPlane);
    const float factor = static_cast<float>(1.0 / std::tan(theta));

    *dst = ZERO;
    // The x scale is divided by aspectRatio, so at 60 degrees with aspect 16/9 it becomes about
    // 0.974.
    dst->m[0] = factor * (1.0f / aspectRatio);
    dst->m[5] = factor;
    dst->m[10] = -(zNearPlane + zFarPlane) * fn;
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFarPlane * zNearPlane * fn;
}

void Mat4::createOrthographic(float width, float height, float zNearPlane, float zFarPlane, Mat4* dst)
{
    const float halfWidth = width * 0.5f;
    const float halfHeight = height * 0.5f;
    createOrthographicOffCenter(-halfWidth, halfWidth, -halfHeight, halfHeight, zNearPlane, zFarPlane, dst);
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                       float zFarPlane, Mat4* dst)
{
    if (!dst)
        return;
    *dst = ZERO;
    // Maps left..right and bottom..top to -1..1. With left 0 and right 800, m[0] is 0.0025 and
    // m[12] is -1, so x 0 lands on -1 and x 800 on 1.
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    // Dividing by near - far maps a view-space z of -near to -1 and -far to 1.
    dst->m[10] = 2.0f / (zNearPlane - zFarPlane);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNearPlane + zFarPlane) / (zNearPlane - zFarPlane);
    dst->m[15] = 1.0f;
}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst)
{
    createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, dst);
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                        float upY, float upZ, Mat4* dst)
{
    if (!dst)
        return;
    const Vec3 eye(eyeX, eyeY, eyeZ);
    Vec3 up(upX, upY, upZ);
    up.normalize();

    // zaxis points from the target back to the eye, so the view looks down -z.
    Vec3 zaxis = eye - Vec3(targetX, targetY, targetZ);
    zaxis.normalize();

    Vec3 xaxis;
    // up × zaxis gives the right vector. yaxis is then rebuilt from zaxis × xaxis, so the three
    // axes are mutually perpendicular even when up was not perpendicular to the view.
    Vec3::cross(up, zaxis, &xaxis);
    xaxis.normalize();

    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    float* d = dst->m;
    // The axes fill the rows of the upper 3x3 block, which is the transpose of the camera's
    // orientation, so world directions turn into view directions.
    d[0] = xaxis.x;
    d[1] = yaxis.x;
    d[2] = zaxis.x;
    d[3] = 0.0f;
    d[4] = xaxis.y;
    d[5] = yaxis.y;
    d[6] = zaxis.y;
    d[7] = 0.0f;
    d[8] = xaxis.z;
    d[9] = yaxis.z;
    d[10] = zaxis.z;
    d[11] = 0.0f;
    // The translation is minus the eye's coordinate along each axis, so the eye itself maps to the
    // view-space origin.
    d[12] = -xaxis.dot(eye);
    d[13] = -yaxis.dot(eye);
    d[14] = -zaxis.dot(eye);
    d[15] = 1.0f;
}

void Mat4::multiply(const Mat4& other)
{
    multiplyMatrix(m, other.m, m);
}

void Mat4::multiply(const Mat4& first, const Mat4& second, Mat4* dst)
{
    if (!dst)
        return;
    multiplyMatrix(first.m, second.m, dst->m);
}

void Mat4::multiply(float s)
{
    multiplyMatrixScalar(m, s, m);
}

void Mat4::multiply(const Mat4& mat, float s, Mat4* dst)
{
    if (!dst)
        return;
    multiplyMatrixScalar(mat.m, s, dst->m);
}

// Builds a translation matrix and combines it through multiply(t), so t is the second operand;
// scale and rotate below follow the same pattern.
void Mat4::translate(float x, float y, float z)
{
    Mat4 t;
    createTranslation(x, y, z, &t);
    multiply(t);
}

void Mat4::translate(const Vec3& t)
{
    translate(t.x, t.y, t.z);
}

void Mat4::scale(float s)
{
    scale(s, s, s);
}

void Mat4::scale(float sx, float sy, float sz)
{
    Mat4 s;
    createScale(sx, sy, sz, &s);
    multiply(s);
}

void Mat4::scale(const Vec3& s)
{
    scale(s.x, s.y, s.z);
}

void Mat4::rotate(const Quaternion& q)
{
    Mat4 r;
    createRotation(q, &r);
    multiply(r);
}

void Mat4::rotate(const Vec3& axis, float angle)
{
    Mat4 r;
    createRotation(axis, angle, &r);
    multiply(r);
}

void Mat4::rotateX(float angle)
{
    Mat4 r;
    createRotationX(angle, &r);
    multiply(r);
}

void Mat4::rotateY(float angle)
{
    Mat4 r;
    createRotationY(angle, &r);
    multiply(r);
}

void Mat4::rotateZ(float angle)
{
    Mat4 r;
    createRotationZ(angle, &r);
    multiply(r);
}

void Mat4::transpose()
{
    transposeMatrix(m, m);
}

Mat4 Mat4::getTransposed() const
{
    Mat4 t(*this);
    t.transpose();
    return t;
}

namespace
{

// The twelve 2x2 minors of the first two and of the last two columns, shared
// by the determinant and the adjugate.
struct Minors
{
    // a0..a5 come from columns 0 and 1 (m[0..7]) and b0..b5 from columns 2 and 3 (m[8..15]). Each
    // a pairs with the b built from the complementary rows, for example a0 (rows 0,1) with b5
    // (rows 2,3).
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]), a1(m[0] * m[6] - m[2] * m[4]), a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]), a4(m[1] * m[7] - m[3] * m[5]), a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]), b1(m[8] * m[14] - m[10] * m[12]), b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]), b4(m[9] * m[15] - m[11] * m[13]), b5(m[10] * m[15] - m[11] * m[14])
    {
    }

    // This is a Laplace expansion along the first two columns: each term multiplies a minor by its
    // complementary one, with the sign of its row permutation.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

} // namespace

float Mat4::determinant() const
{
    return Minors(m).determinant();
}

bool Mat4::inverse()
{
    const Minors k(m);
    const float det = k.determinant();
    // A near-singular matrix is left untouched and false is returned, so getInversed then yields
    // an unchanged copy.
    if (std::fabs(det) <= MATH_FLOAT_SMALL)
        return false;

    float adj[16];
    adj[0] = m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3;
    adj[1] = -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3;
    adj[2] = m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3;
    adj[3] = -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3;

    adj[4] = -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1;
    adj[5] = m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1;
    adj[6] = -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1;
    adj[7] = m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1;

    adj[8] = m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0;
    adj[9] = -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0;
    adj[10] = m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0;
    adj[11] = -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0;

    adj[12] = -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0;
    adj[13] = m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0;
    adj[14] = -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0;
    adj[15] = m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0;

    // Scales the adjugate by 1/det. A uniform scale of 2 has det 8 and an adjugate diagonal of 4,
    // 4, 4, 8, which gives 0.5, 0.5, 0.5, 1.
    multiplyMatrixScalar(adj, 1.0f / det, m);
    return true;
}

Mat4 Mat4::getInversed() const
{
    Mat4 inv(*this);
    inv.inverse();
    return inv;
}

bool Mat4::decompose(Vec3* scaleOut, Quaternion* rotationOut, Vec3* translationOut) const
{
    if (translationOut)
    {
        translationOut->x = m[12];
        translationOut->y = m[13];
        translationOut->z = m[14];
    }
    if (!scaleOut && !rotationOut)
        return true;

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    // Each scale is the length of a basis column; only z carries the sign, so a mirror along any
    // axis shows up as a negative z scale.
    const float scaleX = xaxis.length();
    const float scaleY = yaxis.length();
    float scaleZ = zaxis.length();
    // A mirrored matrix is reported as a negative z scale.
    if (determinant() < 0.0f)
        scaleZ = -scaleZ;

    if (scaleOut)
    {
        scaleOut->x = scaleX;
        scaleOut->y = scaleY;
        scaleOut->z = scaleZ;
    }
    if (!rotationOut)
        return true;

    // The scale has already been written, so false means only the rotation could not be recovered.
    if (scaleX < MATH_FLOAT_SMALL || scaleY < MATH_FLOAT_SMALL || std::fabs(scaleZ) < MATH_FLOAT_SMALL)
        return false;

    xaxis *= 1.0f / scaleX;
    yaxis *= 1.0f / scaleY;
    zaxis *= 1.0f / scaleZ;

    Quaternion q;
    // For a pure rotation this sum is 4w², which makes s = 1/(4w). Identity gives a trace of 4, s
    // = 0.25, w = 1 and x, y, z = 0.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    if (trace > MATH_TOLERANCE)
    {
        const float s = static_cast<float>(0.5 / std::sqrt(static_cast<double>(trace)));
        q.w = 0.25f / s;
        q.x = (yaxis.z - zaxis.y) * s;
        q.y = (zaxis.x - xaxis.z) * s;
        q.z = (xaxis.y - yaxis.x) * s;
    }
    else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z)
    {
        // Near a half turn: build from the largest diagonal entry for stability.
        const float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
        q.w = (yaxis.z - zaxis.y) * s;
        q.x = 0.25f / s;
        q.y = (yaxis.x + xaxis.y) * s;
        q.z = (zaxis.x + xaxis.z) * s;
    }
    else if (yaxis.y > zaxis.z)
    {
        const float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
        q.w = (zaxis.x - xaxis.z) * s;
        q.x = (yaxis.x + xaxis.y) * s;
        q.y = 0.25f / s;
        q.z = (zaxis.y + yaxis.z) * s;
    }
    else
    {
        const float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
        q.w = (xaxis.y - yaxis.x) * s;
        q.x = (zaxis.x + xaxis.z) * s;
        q.y = (zaxis.y + yaxis.z) * s;
        q.z = 0.25f / s;
    }
    *rotationOut = q;
    return true;
}

// Returns decompose's result, which is false when a basis column has near-zero length.
bool Mat4::getRotation(Quaternion* q) const
{
    return decompose(nullptr, q, nullptr);
}

void Mat4::getScale(Vec3* scaleOut) const
{
    decompose(scaleOut, nullptr, nullptr);
}

void Mat4::getTranslation(Vec3* translationOut) const
{
    decompose(nullptr, nullptr, translationOut);
}

// w selects the meaning: 0 drops the translation column and 1 includes it.
void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const
{
    if (!dst)
        return;
    transformVec4ToVec3(m, x, y, z, w, &dst->x);
}

void Mat4::transformVector(const Vec3& v, Vec3* dst) const
{
    transformVector(v.x, v.y, v.z, 0.0f, dst);
}

void Mat4::transformVector(Vec3* v) const
{
    if (v)
        transformVector(*v, v);
}

// Points use w = 1, so the translation in m[12..14] applies; transformVector(const Vec3&) uses w =
// 0 and ignores it.
void Mat4::transformPoint(const Vec3& p, Vec3* dst) const
{
    transformVector(p.x, p.y, p.z, 1.0f, dst);
}

void Mat4::transformPoint(Vec3* p) const
{
    if (p)
        transformPoint(*p, p);
}

void Mat4::transformVector(const Vec4& v, Vec4* dst) const
{
    if (!dst)
        return;
    transformVec4(m, &v.x, &dst->x);
}

void Mat4::transformVector(Vec4* v) const
{
    if (v)
        transformVector(*v, v);
}

Mat4 Mat4::operator*(const Mat4& other) const
{
    Mat4 result;
    multiply(*this, other, &result);
    return result;
}

Mat4& Mat4::operator*=(const Mat4& other)
{
    multiply(other);
    return *this;
}

Vec4 Mat4::operator*(const Vec4& v) const
{
    Vec4 result;
    transformVector(v, &result);
    return result;
}

// Exact float comparison; a matrix holding a NaN is never equal to any matrix, itself included.
bool Mat4::operator==(const Mat4& other) const
{
    for (int i = 0; i < 16; ++i)
    {
        if (m[i] != other.m[i])
            return false;
    }
    return true;
}

} // namespace engine
