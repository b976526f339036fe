// "OrvikEngine.Vector3", "OrvikEngine.Quaternion", "OrvikEngine.Matrix4x4",
// "OrvikEngine.Bounds" and "OrvikEngine.Mathf": the core math routines, and
// the few computed here.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const Quaternionf kIdentityRotation(0.0f, 0.0f, 0.0f, 1.0f);

float Clamp01(float t)
{
    return std::min(1.0f, std::max(0.0f, t));
}

// Divided by its length; the identity when shorter than 0.00001.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (length < 0.00001f)
        return kIdentityRotation;
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

Quaternionf AxisAngleWithHalfAngle(const Vector3f& axis, float halfAngle)
{
    const float length = Magnitude(axis);
    if (!(length > 0.000001f))
        return kIdentityRotation;
    const float s = std::sin(halfAngle) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}

Vector3f Vector3_CUSTOM_INTERNAL_CALL_Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    return Slerp(a, b, Clamp01(t));
}
void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2(Vector3f& a, Vector3f& b)
{
    OrthoNormalize(&a, &b);
}
void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize3(Vector3f& a, Vector3f& b, Vector3f& c)
{
    OrthoNormalize(&a, &b, &c);
}
Vector3f Vector3_CUSTOM_INTERNAL_CALL_RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta,
                                                    float maxMagnitudeDelta)
{
    return RotateTowards(current, target, maxRadiansDelta, maxMagnitudeDelta);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float angle, const Vector3f& axis)
{
    return AxisAngleWithHalfAngle(axis, angle / 360.0f * 2.0f * 3.1415927f * 0.5f);
}
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f& from, const Vector3f& to)
{
    return FromToQuaternionSafe(from, to);
}
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f& forward, const Vector3f& up)
{
    Quaternionf rotation = kIdentityRotation;
    if (LookRotationToQuaternion(forward, up, &rotation))
        return rotation;
    const float length = Magnitude(forward);
    if (length > Vector3f::epsilon)
    {
        Matrix3x3f m;
        m.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
        MatrixToQuaternion(m, rotation);
        return rotation;
    }
    LogString("Look rotation viewing vector is zero");
    return kIdentityRotation;
}
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    return Slerp(a, b, Clamp01(t));
}
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Lerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    t = Clamp01(t);
    const Quaternionf target = Dot(a, b) < 0.0f ? -b : b;
    const Quaternionf blended(a.x + (target.x - a.x) * t, a.y + (target.y - a.y) * t, a.z + (target.z - a.z) * t,
                              a.w + (target.w - a.w) * t);
    const float length = Magnitude(blended);
    return Quaternionf(blended.x / length, blended.y / length, blended.z / length, blended.w / length);
}
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_UnclampedSlerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    return Slerp(a, b, t);
}
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}
Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& q)
{
    return QuaternionToEuler(NormalizedOrIdentity(q));
}
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler)
{
    return EulerToQuaternion(euler);
}
void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternionf& q, Vector3f* axis, float* angle)
{
    const Quaternionf n = NormalizedOrIdentity(q);
    *angle = 2.0f * std::acos(n.w);
    if (std::fabs(*angle) <= 0.000001f)
    {
        *axis = Vector3f(1.0f, 0.0f, 0.0f);
        return;
    }
    const float s = std::sqrt(1.0f - n.w * n.w);
    *axis = Vector3f(n.x / s, n.y / s, n.z / s);
}
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AxisAngle(const Vector3f& axis, float angle)
{
    return AxisAngleWithHalfAngle(axis, angle * 0.5f);
}

Matrix4x4f ZeroMatrix()
{
    Matrix4x4f m;
    std::fill(m.GetPtr(), m.GetPtr() + 16, 0.0f);
    return m;
}
Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f& m)
{
    Matrix4x4f inverse = m;
    if (!InvertMatrix4x4_Full(m.GetPtr(), inverse.GetPtr()))
        return ZeroMatrix();
    return inverse;
}
Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(const Matrix4x4f& m)
{
    Matrix4x4f copy = m;
    copy.Transpose();
    return copy;
}
bool Matrix4x4_CUSTOM_INTERNAL_CALL_Invert(const Matrix4x4f& m, Matrix4x4f* out)
{
    if (InvertMatrix4x4_Full(m.GetPtr(), out->GetPtr()))
        return true;
    *out = ZeroMatrix();
    return false;
}
bool Matrix4x4_Get_Custom_PropIsIdentity(const Matrix4x4f& m)
{
    return m.IsIdentity(0.00001f);
}
Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix4x4f m;
    m.SetTRS(position, rotation, scale);
    return m;
}
Matrix4x4f Matrix4x4_CUSTOM_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetOrtho(left, right, bottom, top, zNear, zFar);
    return m;
}
Matrix4x4f Matrix4x4_CUSTOM_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetPerspective(fov, aspect, zNear, zFar);
    return m;
}

bool Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains(const AABB& bounds, const Vector3f& point)
{
    return bounds.IsInside(point);
}
float Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance(const AABB& bounds, const Vector3f& point)
{
    return CalculateSqrDistance(point, bounds);
}
bool Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay(const Ray& ray, const AABB& bounds, float* distance)
{
    return IntersectRayAABB(ray, bounds, distance);
}
Vector3f Bounds_CUSTOM_INTERNAL_CALL_Internal_GetClosestPoint(const AABB& bounds, const Vector3f& point)
{
    Vector3f closest;
    float sqrDistance;
    CalculateClosestPoint(point, bounds, closest, sqrDistance);
    return closest;
}

uint32_t NextPowerOfTwoBits(uint32_t v)
{
    v -= 1;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return v + 1;
}
int Mathf_CUSTOM_NextPowerOfTwo(int value)
{
    return static_cast<int>(NextPowerOfTwoBits(static_cast<uint32_t>(value)));
}
int Mathf_CUSTOM_ClosestPowerOfTwo(int value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    const uint32_t next = NextPowerOfTwoBits(v);
    const uint32_t half = next >> 1;
    return static_cast<int>((v - half) < (next - v) ? half : next);
}
float Mathf_CUSTOM_GammaToLinearSpace(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    return std::pow(v, 2.2f);
}
float Mathf_CUSTOM_LinearToGammaSpace(float v)
{
    if (v <= 0.0f)
        return 0.0f;
    if (v <= 0.0031308f)
        return v * 12.92f;
    if (v < 1.0f)
        return 1.055f * std::pow(v, 0.41666f) - 0.055f;
    return std::pow(v, 0.45454547f);
}
bool Mathf_CUSTOM_IsPowerOfTwo(int value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    return (v & (v - 1)) == 0;
}
float Mathf_CUSTOM_PerlinNoise(float x, float y)
{
    return (PerlinNoise::Noise(x, y) + 0.69f) / 1.483f;
}
uint16_t Mathf_CUSTOM_FloatToHalf(float value)
{
    return g_FloatToHalf.Convert(value);
}
float Mathf_CUSTOM_HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
    const uint32_t magnitude = half & 0x7FFF;
    const uint32_t exponent = magnitude >> 10;
    float result;
    if (magnitude == 0)
        result = 0.0f;
    else if (exponent == 31)
        result = std::bit_cast<float>((magnitude << 13) + 0x70000000u);
    else if (exponent != 0)
        result = std::bit_cast<float>((magnitude << 13) + 0x38000000u);
    else
        result = std::bit_cast<float>((magnitude << 13) + 0x38800000u) - 6.103515625e-05f;
    return std::bit_cast<float>(std::bit_cast<uint32_t>(result) | sign);
}

#define ICALL(name) reinterpret_cast<const void*>(&name)
const Scripting::InternalCall s_Math_InternalCalls[] = {
    {"OrvikEngine.Vector3::INTERNAL_CALL_Slerp", ICALL(Vector3_CUSTOM_INTERNAL_CALL_Slerp)},
    {"OrvikEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2", ICALL(Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2)},
    {"OrvikEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize3", ICALL(Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize3)},
    {"OrvikEngine.Vector3::INTERNAL_CALL_RotateTowards", ICALL(Vector3_CUSTOM_INTERNAL_CALL_RotateTowards)},
    {"OrvikEngine.Quaternion::INTERNAL_CALL_AngleAxis", ICALL(Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis)},
    {"OrvikEngine.Quaternion::INTERNAL_CALL_FromToRotation", ICALL(Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation)},
    {"OrvikEngine.Quaternion::INTERNAL_CALL_LookRotation", ICALL(Quaternion_CUSTOM_INTERNAL_CALL_LookRotation)},
    {"OrvikEngine.Quaternion::INTERNAL_CALL_Slerp", ICALL(Quaternion_CUSTOM_INTERNAL_CALL_Slerp)},
    {"OrvikEngine.Quaternion::INTERNAL_CALL_Lerp", ICALL(Quaternion_CUSTOM_INTERNAL_CALL_Lerp)},
    {"OrvikEngine.Quaternion::INTERNAL_CALL_UnclampedSlerp", ICALL(Quaternion_CUSTOM_INTERNAL_CALL_UnclampedSlerp)},
    {"OrvikEngine.Quaternion::INTERNAL_CALL_Inverse", ICALL(Quaternion_CUSTOM_INTERNAL_CALL_Inverse)},
    {"OrvikEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad", ICALL(Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad)},
    {"OrvikEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad", ICALL(Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad)},
    {"OrvikEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad", ICALL(Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad)},
    {"OrvikEngine.Quaternion::INTERNAL_CALL_AxisAngle", ICALL(Quaternion_CUSTOM_INTERNAL_CALL_AxisAngle)},
    {"OrvikEngine.Matrix4x4::INTERNAL_CALL_Inverse", ICALL(Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse)},
    {"OrvikEngine.Matrix4x4::INTERNAL_CALL_Transpose", ICALL(Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose)},
    {"OrvikEngine.Matrix4x4::INTERNAL_CALL_Invert", ICALL(Matrix4x4_CUSTOM_INTERNAL_CALL_Invert)},
    {"OrvikEngine.Matrix4x4::get_isIdentity", ICALL(Matrix4x4_Get_Custom_PropIsIdentity)},
    {"OrvikEngine.Matrix4x4::INTERNAL_CALL_TRS", ICALL(Matrix4x4_CUSTOM_INTERNAL_CALL_TRS)},
    {"OrvikEngine.Matrix4x4::Ortho", ICALL(Matrix4x4_CUSTOM_Ortho)},
    {"OrvikEngine.Matrix4x4::Perspective", ICALL(Matrix4x4_CUSTOM_Perspective)},
    {"OrvikEngine.Bounds::INTERNAL_CALL_Internal_Contains", ICALL(Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains)},
    {"OrvikEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance", ICALL(Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance)},
    {"OrvikEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay", ICALL(Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay)},
    {"OrvikEngine.Bounds::INTERNAL_CALL_Internal_GetClosestPoint", ICALL(Bounds_CUSTOM_INTERNAL_CALL_Internal_GetClosestPoint)},
    {"OrvikEngine.Mathf::ClosestPowerOfTwo", ICALL(Mathf_CUSTOM_ClosestPowerOfTwo)},
    {"OrvikEngine.Mathf::GammaToLinearSpace", ICALL(Mathf_CUSTOM_GammaToLinearSpace)},
    {"OrvikEngine.Mathf::LinearToGammaSpace", ICALL(Mathf_CUSTOM_LinearToGammaSpace)},
    {"OrvikEngine.Mathf::IsPowerOfTwo", ICALL(Mathf_CUSTOM_IsPowerOfTwo)},
    {"OrvikEngine.Mathf::NextPowerOfTwo", ICALL(Mathf_CUSTOM_NextPowerOfTwo)},
    {"OrvikEngine.Mathf::PerlinNoise", ICALL(Mathf_CUSTOM_PerlinNoise)},
    {"OrvikEngine.Mathf::FloatToHalf", ICALL(Mathf_CUSTOM_FloatToHalf)},
    {"OrvikEngine.Mathf::HalfToFloat", ICALL(Mathf_CUSTOM_HalfToFloat)},
};
#undef ICALL
} // namespace

void ExportMath()
{
    Scripting::RegisterInternalCalls(s_Math_InternalCalls);
}
