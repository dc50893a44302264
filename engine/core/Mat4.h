#pragma once

#include "engine/core/Quaternion.h"
#include "engine/core/Vec3.h"
#include "engine/core/Vec4.h"

namespace engine
{

/// A 4x4 matrix of 16 contiguous floats in column-major order: m[c * 4 + r]
/// is row r of column c, the translation sits in m[12], m[13], m[14]. Vectors
/// are columns (M . v), so A x B applies B first. The coordinate system is
/// right-handed, y up; a camera looks down -z. Angles are radians except the
/// perspective field of view, which is in degrees.
///
/// `m` can be handed to GL uniforms and the math kernels as it is.
class Mat4
{
public:
    float m[16];

    /// The identity.
    constexpr Mat4() : m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}
    {
    }
    /// From 16 floats in column-major order.
    explicit Mat4(const float* columnMajor);
    /// From the 16 entries written row by row, as a matrix reads on paper.
    constexpr Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
                   float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : m{m11, m21, m31, m41, m12, m22, m32, m42, m13, m23, m33, m43, m14, m24, m34, m44}
    {
    }

    void set(const Mat4& other);
    /// 16 floats in column-major order.
    void set(const float* columnMajor);
    void setIdentity();
    void setZero();
    bool isIdentity() const;

    // Builders. Each overwrites *dst and does nothing when dst is null.
    static void createTranslation(float x, float y, float z, Mat4* dst);
    static void createTranslation(const Vec3& translation, Mat4* dst);
    static void createScale(float sx, float sy, float sz, Mat4* dst);
    static void createScale(const Vec3& scaling, Mat4* dst);
    /// The rotation of q, used as it is (not normalised first).
    static void createRotation(const Quaternion& q, Mat4* dst);
    /// Rotation by angle about axis (normalised here); a zero axis gives the identity.
    static void createRotation(const Vec3& axis, float angle, Mat4* dst);
    /// Rotations about one axis; a positive angle turns y toward z (X), z toward x (Y), x toward y (Z).
    static void createRotationX(float angle, Mat4* dst);
    static void createRotationY(float angle, Mat4* dst);
    static void createRotationZ(float angle, Mat4* dst);
    /// Perspective projection; fieldOfView is the vertical angle in degrees.
    /// A field of view that makes the tangent undefined (0, 180, ...) leaves
    /// dst untouched.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane, Mat4* dst);
    /// Orthographic projection centred on the origin.
    static void createOrthographic(float width, float height, float zNearPlane, float zFarPlane, Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                            float zFarPlane, Mat4* dst);
    /// View matrix of a camera at eye looking at target. Degenerate input
    /// (eye on target, up along the view) yields zero axes, not NaNs.
    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                             float upY, float upZ, Mat4* dst);

    /// this = this x other.
    void multiply(const Mat4& other);
    /// dst = first x second; dst may be either operand.
    static void multiply(const Mat4& first, const Mat4& second, Mat4* dst);
    /// Every entry times s.
    void multiply(float s);
    static void multiply(const Mat4& mat, float s, Mat4* dst);

    // Post-multiplied steps: each applies before what the matrix already does.
    /// this = this x translation(x, y, z).
    void translate(float x, float y, float z);
    void translate(const Vec3& t);
    /// this = this x scale.
    void scale(float s);
    void scale(float sx, float sy, float sz);
    void scale(const Vec3& s);
    /// this = this x rotation.
    void rotate(const Quaternion& q);
    void rotate(const Vec3& axis, float angle);
    void rotateX(float angle);
    void rotateY(float angle);
    void rotateZ(float angle);

    void transpose();
    Mat4 getTransposed() const;

    float determinant() const;
    /// In place. Returns false and leaves the matrix unchanged when
    /// abs(determinant) <= MATH_FLOAT_SMALL.
    bool inverse();
    /// The inverse, or an unchanged copy when the matrix is singular.
    Mat4 getInversed() const;

    /// Splits into scale, rotation and translation; each output may be null.
    /// The translation and scale are always written when asked for. Returns
    /// false (rotation not written) when a rotation is asked for and an axis
    /// has (near) zero length. A negative determinant shows as a negative z scale.
    bool decompose(Vec3* scaleOut, Quaternion* rotationOut, Vec3* translationOut) const;
    /// The rotation part; false (q untouched) when an axis is degenerate.
    bool getRotation(Quaternion* q) const;
    void getScale(Vec3* scaleOut) const;
    void getTranslation(Vec3* translationOut) const;

    /// dst = the x, y, z of M . (x, y, z, w).
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    /// A direction (w = 0): the translation is ignored. dst may be &v.
    void transformVector(const Vec3& v, Vec3* dst) const;
    void transformVector(Vec3* v) const;
    /// A point (w = 1): the translation applies. dst may be &p.
    void transformPoint(const Vec3& p, Vec3* dst) const;
    void transformPoint(Vec3* p) const;
    /// dst = M . v, all four components. dst may be &v.
    void transformVector(const Vec4& v, Vec4* dst) const;
    void transformVector(Vec4* v) const;

    Mat4 operator*(const Mat4& other) const;
    Mat4& operator*=(const Mat4& other);
    Vec4 operator*(const Vec4& v) const;

    /// Exact comparison of the 16 entries.
    bool operator==(const Mat4& other) const;
    bool operator!=(const Mat4& other) const { return !(*this == other); }

    static const Mat4 IDENTITY;
    static const Mat4 ZERO;
};

inline constexpr Mat4 Mat4::IDENTITY{};
inline constexpr Mat4 Mat4::ZERO{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

static_assert(sizeof(Mat4) == 16 * sizeof(float), "Mat4 is handed to GL uniforms as 16 floats");

} // namespace engine
