/*
 * Implements 3x3 matrix arithmetic and the construction of rotations from an axis and angle, a
 * pair of directions, Euler angles or a view direction. Elements are mostly reached through
 * Get(row, column), which hides the column-major storage; GetRotMatrixNormVec writes that layout
 * directly. Inversion goes through a 4x4 matrix and back. EulerToMatrix and MatrixToEuler share
 * one rotation order, so a change to one formula has to be matched in the other.
 */
#include "Runtime/Math/Matrix3x3.h"

#include <cmath>

#include "Runtime/Math/Matrix4x4.h"

const Matrix3x3f Matrix3x3f::identity(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
const Matrix3x3f Matrix3x3f::zero(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    *this = m;
}

Matrix3x3f& Matrix3x3f::operator=(const Matrix4x4f& m)
{
    // Takes the upper-left block only; translation and the bottom row are dropped.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(float f)
{
    for (float& e : m_Data)
        e *= f;
    return *this;
}

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    // The product is built in a local, so the in-place operators can pass the matrix being
    // overwritten as an operand. Applied to a vector, b acts first and then a.
    Matrix3x3f r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.Get(row, c) = a.Get(row, 0) * b.Get(0, c) + a.Get(row, 1) * b.Get(1, c) + a.Get(row, 2) * b.Get(2, c);
    return r;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& b)
{
    *this = *this * b;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix4x4f& b)
{
    *this = *this * Matrix3x3f(b);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    *this = zero;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    for (int r = 0; r < 3; ++r)
    {
        // The axes become columns, so the matrix maps (1, 0, 0) to x, (0, 1, 0) to y and (0, 0, 1)
        // to z.
        Get(r, 0) = x[r];
        Get(r, 1) = y[r];
        Get(r, 2) = z[r];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    for (int c = 0; c < 3; ++c)
    {
        // The axes become rows. For orthonormal axes this is the inverse of what SetBasis builds.
        Get(0, c) = x[c];
        Get(1, c) = y[c];
        Get(2, c) = z[c];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    SetZero();
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& s)
{
    // Multiplying column c by s[c] equals this · diag(s): the scale acts on a vector before the
    // existing matrix does.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) *= s[c];
    return *this;
}

bool Matrix3x3f::IsIdentity(float tolerance) const
{
    // The negated comparison makes a NaN element fail the test, which a plain "greater than
    // tolerance" check would let through.
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(m_Data[i] - identity.m_Data[i]) <= tolerance))
            return false;
    return true;
}

float Matrix3x3f::GetDeterminant() const
{
    return Get(0, 0) * (Get(1, 1) * Get(2, 2) - Get(1, 2) * Get(2, 1)) - Get(0, 1) * (Get(1, 0) * Get(2, 2) - Get(1, 2) * Get(2, 0)) +
           Get(0, 2) * (Get(1, 0) * Get(2, 1) - Get(1, 1) * Get(2, 0));
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    // Through the 4x4 path so that both share one rule for singular input: all zero.
    Matrix4x4f m(*this);
    // Input and output are the same buffer. The result is copied back on failure too, so the old
    // contents do not survive a false return.
    bool ok = InvertMatrix4x4_Full(m.GetPtr(), m.GetPtr());
    *this = m;
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    // The inverse transpose carries surface normals correctly under non-uniform scale. Transposing
    // is harmless after a failed inversion, where the matrix is all zero.
    bool ok = Invert();
    Transpose();
    return ok;
}

void GetRotMatrixNormVec(float* out, const float* axis, float angle)
{
    // Rodrigues' formula, with the angle in radians. The axis must have unit length, as nothing
    // here normalizes it. For the z axis and a quarter turn out[1] is 1 and out[3] is -1, so x
    // turns into y.
    float x = axis[0], y = axis[1], z = axis[2];
    float c = std::cos(angle);
    float s = std::sin(angle);
    float t = 1.0f - c;
    // out[r + 3c]
    out[0] = t * x * x + c;
    out[3] = t * x * y - s * z;
    out[6] = t * x * z + s * y;
    out[1] = t * x * y + s * z;
    out[4] = t * y * y + c;
    out[7] = t * y * z - s * x;
    out[2] = t * x * z - s * y;
    out[5] = t * y * z + s * x;
    out[8] = t * z * z + c;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    GetRotMatrixNormVec(m_Data, axis.GetPtr(), angle);
    return *this;
}

void fromToRotation(const float from[3], const float to[3], float out[3][3])
{
    Vector3f f(from);
    Vector3f t(to);
    // The cosine of the angle, provided both inputs have unit length; they are not normalized
    // here.
    float e = Dot(f, t);
    if (e > 0.999999f)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out[r][c] = r == c ? 1.0f : 0.0f;
    }
    else if (e < -0.999999f)
    {
        // Half turn about an axis orthogonal to from.
        Vector3f left(0.0f, f.z, -f.y);
        // The first candidate vanishes when from lies along x, so a second one, built in the xz
        // plane, takes over.
        if (Dot(left, left) < 0.000001f)
            left = Vector3f(-f.z, 0.0f, f.x);
        left = Normalize(left);
        Vector3f up = Cross(left, f);
        // Keeps up and negates f and left, which is a half turn about up and therefore a proper
        // rotation, not a mirroring.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out[r][c] = up[r] * up[c] - f[r] * f[c] - left[r] * left[c];
    }
    else
    {
        Vector3f v = Cross(f, t);
        // Equals 1 / (1 + e) for unit vectors. The two branches above keep v away from zero
        // length, so the division is well defined. From (1, 0, 0) to (0, 1, 0), e is 0, v is (0,
        // 0, 1) and h is 1, giving out[1][0] = 1 and out[0][1] = -1.
        float h = (1.0f - e) / Dot(v, v);
        float hvx = h * v.x;
        float hvz = h * v.z;
        float hvxy = hvx * v.y;
        float hvxz = hvx * v.z;
        float hvyz = hvz * v.y;
        out[0][0] = e + hvx * v.x;
        out[0][1] = hvxy - v.z;
        out[0][2] = hvxz + v.y;
        out[1][0] = hvxy + v.z;
        out[1][1] = e + h * v.y * v.y;
        out[1][2] = hvyz - v.x;
        out[2][0] = hvxz - v.y;
        out[2][1] = hvyz + v.x;
        out[2][2] = e + hvz * v.z;
    }
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float m[3][3];
    fromToRotation(from.GetPtr(), to.GetPtr(), m);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Get(r, c) = m[r][c];
    return *this;
}

void EulerToMatrix(const Vector3f& v, Matrix3x3f& m)
{
    float cx = std::cos(v.x), sx = std::sin(v.x);
    float cy = std::cos(v.y), sy = std::sin(v.y);
    float cz = std::cos(v.z), sz = std::sin(v.z);
    m.Get(0, 0) = cy * cz + sx * sy * sz;
    m.Get(0, 1) = cz * sx * sy - cy * sz;
    m.Get(0, 2) = cx * sy;
    m.Get(1, 0) = cx * sz;
    m.Get(1, 1) = cx * cz;
    m.Get(1, 2) = -sx;
    m.Get(2, 0) = -cz * sy + cy * sx * sz;
    m.Get(2, 1) = cy * cz * sx + sy * sz;
    m.Get(2, 2) = cx * cy;
}

namespace
{
// Angles come out in [-0.0001, 2π - 0.0001] rather than (-π, π].
float MakePositive(float angle)
{
    // Only one turn is added or removed, which is enough for the results of asin and atan2. -π/2
    // becomes 3π/2, while -0.00005 stays as it is, so noise around zero does not jump to nearly
    // 2π.
    const float kTwoPi = 2.0f * kPI;
    const float negativeFlip = -0.0001f;
    const float positiveFlip = kTwoPi - 0.0001f;
    if (angle < negativeFlip)
        angle += kTwoPi;
    else if (angle > positiveFlip)
        angle -= kTwoPi;
    return angle;
}
} // namespace

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& v)
{
    // This element is -sin(x). Away from ±1 the cosine of x is positive and cancels in both atan2
    // ratios, leaving y and z. A false return still fills v with usable angles, but the split
    // between y and z is lost.
    float m12 = m.Get(1, 2);
    if (m12 < 0.999f)
    {
        if (m12 > -0.999f)
        {
            v.x = std::asin(-m12);
            v.y = std::atan2(m.Get(0, 2), m.Get(2, 2));
            v.z = std::atan2(m.Get(1, 0), m.Get(1, 1));
            v.x = MakePositive(v.x);
            v.y = MakePositive(v.y);
            v.z = MakePositive(v.z);
            return true;
        }
        // Looking straight up or down: z is folded into y.
        v.x = kPI * 0.5f;
        // With x at a quarter turn, elements (0, 1) and (0, 0) reduce to the sine and cosine of y
        // - z.
        v.y = MakePositive(std::atan2(m.Get(0, 1), m.Get(0, 0)));
        v.z = 0.0f;
        return false;
    }
    v.x = kPI * 1.5f;
    // Here sin(x) is -1 and the same elements give -sin(y + z) and cos(y + z), hence the changed
    // sign.
    v.y = MakePositive(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    v.z = 0.0f;
    return false;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m)
{
    float mag = Magnitude(view);
    if (mag < Vector3f::epsilon)
    {
        m->SetIdentity();
        return false;
    }
    Vector3f z = view / mag;
    // up need be neither unit length nor perpendicular to view; it only must not be parallel to
    // it, or the cross product vanishes and the identity is returned with false.
    Vector3f x = Cross(up, z);
    mag = Magnitude(x);
    if (mag < Vector3f::epsilon)
    {
        m->SetIdentity();
        return false;
    }
    x /= mag;
    Vector3f y = Cross(z, x);
    // y should already have unit length, being the cross product of two perpendicular unit
    // vectors. When rounding pushes it out of tolerance, *m is left unwritten, unlike in the
    // earlier failures.
    if (!CompareApproximately(SqrMagnitude(y), 1.0f, 0.000001f))
        return false;
    m->SetBasis(x, y, z);
    return true;
}

void OrthoNormalize(Matrix3x3f& m)
{
    Vector3f x = m.GetColumn(0);
    Vector3f y = m.GetColumn(1);
    Vector3f z = m.GetColumn(2);
    // Resolves to the overload taking three vector pointers, which works on the copied columns;
    // the matrix changes only in SetBasis.
    OrthoNormalize(&x, &y, &z);
    m.SetBasis(x, y, z);
}
