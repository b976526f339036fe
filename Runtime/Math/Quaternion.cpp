/*
 * Converts rotations between quaternions, Euler angles, matrices and direction pairs, and
 * interpolates between two quaternions. Apart from EulerToQuaternion, which multiplies three axis
 * rotations, the conversions meet in a 3x3 matrix: Euler angles are read from one, and look and
 * from-to rotations are built as one and then turned into a quaternion. The 4x4 overloads only
 * wrap the 3x3 ones. Interpolation and matrix building expect unit quaternions and do not check
 * for them.
 */
#include "Runtime/Math/Quaternion.h"

#include <algorithm>

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    float d = Dot(a, b);
    Quaternionf target = b;
    if (d < 0.0f)
    {
        // Take the shorter arc.
        d = -d;
        target = -b;
    }
    // Below 0.95 the sine used as divisor stays above about 0.31; nearer to 1 it would shrink
    // towards zero.
    if (d < 0.95f)
    {
        float angle = std::acos(d);
        float sinAngle = std::sin(angle);
        float s0 = std::sin((1.0f - t) * angle);
        float s1 = std::sin(t * angle);
        // At t = 0 the weights are sinAngle and 0, which gives a back. The result is not
        // renormalised, so a and b must be unit length.
        return (a * s0 + target * s1) / sinAngle;
    }
    // Nearly parallel: normalised linear interpolation is accurate and stable here.
    return Normalize(a + (target - a) * t);
}

Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    Quaternionf target = Dot(a, b) < 0.0f ? -b : b;
    return Normalize(a + (target - a) * t);
}

float AngularDistance(const Quaternionf& a, const Quaternionf& b)
{
    // fabs makes q and -q zero apart, as they are the same rotation. Rounding can lift the dot
    // product just over 1, where acos would return NaN.
    float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    return 2.0f * std::acos(d);
}

Quaternionf EulerToQuaternion(const Vector3f& angles)
{
    Quaternionf qx = AxisAngleToQuaternion(Vector3f::xAxis, angles.x);
    Quaternionf qy = AxisAngleToQuaternion(Vector3f::yAxis, angles.y);
    Quaternionf qz = AxisAngleToQuaternion(Vector3f::zAxis, angles.z);
    return qy * qx * qz;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    Vector3f angles;
    QuaternionToMatrix(q, m);
    MatrixToEuler(m, angles);
    return angles;
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    m.Get(0, 0) = 1.0f - (yy + zz);
    m.Get(1, 0) = xy + wz;
    m.Get(2, 0) = xz - wy;
    m.Get(0, 1) = xy - wz;
    m.Get(1, 1) = 1.0f - (xx + zz);
    m.Get(2, 1) = yz + wx;
    m.Get(0, 2) = xz + wy;
    m.Get(1, 2) = yz - wx;
    m.Get(2, 2) = 1.0f - (xx + yy);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    Matrix3x3f r;
    QuaternionToMatrix(q, r);
    m = r;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation matrix the trace is 4w² - 1, so this branch means |w| > 0.5 and r = 2|w| > 1.
    if (trace > 0.0f)
    {
        float r = std::sqrt(trace + 1.0f);
        q.w = 0.5f * r;
        float f = 0.5f / r;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * f;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * f;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * f;
    }
    else
    {
        // Work from the largest diagonal element to keep r away from zero.
        static const int kNext[3] = {1, 2, 0};
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = kNext[i];
        int k = kNext[j];
        float r = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        float f = 0.5f / r;
        // Indexing from x relies on x, y and z lying next to each other in that order.
        float* v = &q.x;
        // A half turn about x has the diagonal 1, -1, -1: i = 0, r = 2, and x becomes 1.
        v[i] = 0.5f * r;
        q.w = (m.Get(k, j) - m.Get(j, k)) * f;
        v[j] = (m.Get(j, i) + m.Get(i, j)) * f;
        v[k] = (m.Get(k, i) + m.Get(i, k)) * f;
    }
    q = Normalize(q);
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    MatrixToQuaternion(Matrix3x3f(m), q);
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, &m))
        return false;
    MatrixToQuaternion(m, *q);
    return true;
}

Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to)
{
    float fromMag = Magnitude(from);
    float toMag = Magnitude(to);
    // A vector this short has no usable direction, and dividing by its length would blow up.
    if (fromMag < Vector3f::epsilon || toMag < Vector3f::epsilon)
        return Quaternionf::identity();
    return FromToQuaternion(from / fromMag, to / toMag);
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}
