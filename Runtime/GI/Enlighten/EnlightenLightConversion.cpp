/*
 * Translates an engine light into the values the kit works with. ConvertToDynamicLight builds the
 * whole record from the position and direction helpers, the light's colour and angles, and the
 * shared falloff table. The remaining functions answer single questions about a light and keep no
 * state. The orientation helpers share GetWorldRotation, which falls back to the identity for a
 * light without a transform.
 */
#include "Runtime/GI/Enlighten/EnlightenLightConversion.h"

#include <cmath>

#include "Runtime/Camera/Light.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Transform/Transform.h"

namespace
{
Enlighten::InputLightFalloffTable* s_FalloffTable = nullptr;

Quaternionf GetWorldRotation(const Light& light)
{
    const Transform* transform = light.QueryTransform();
    return transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
}

Geo::v128 RotatedAxis(const Light& light, const Vector3f& axis)
{
    if (light.GetType() == kLightPoint)
        return Vector3fToV128(Vector3f::zero, 0.0f);
    return Vector3fToV128(RotateVectorByQuat(GetWorldRotation(light), axis), 0.0f);
}
} // namespace

const Enlighten::InputLightFalloffTable* GetFalloffTable()
{
    if (s_FalloffTable == nullptr)
    {
        // Kept for the life of the process: every light the kit holds points at it.
        Enlighten::InputLightFalloffTable* table = ORVIK_NEW(Enlighten::InputLightFalloffTable, kMemGI)();
        // The first two entries are fixed at 0 and entries 2 to 14 are sampled.
        // AttenuateNormalized receives the squared sample position, so a sample at 0.5 is
        // evaluated as 0.25. The pointer is published only after the table is filled.
        table->m_Entries[0] = 0.0f;
        table->m_Entries[1] = 0.0f;
        for (int i = 2; i < 15; ++i)
        {
            const float s = Enlighten::InputLightFalloffTable::g_TableSampleIndices[i];
            table->m_Entries[i] = Light::AttenuateNormalized(s * s);
        }
        s_FalloffTable = table;
    }
    return s_FalloffTable;
}

int32_t GetEnlightenLightUsage(const Light& light)
{
    const int lightmapping = light.GetLightmappingForBake();
    // Bits 0 and 1 win over bit 2: a value of 6 is baked because 6 & 3 is 2, while 4 alone is
    // dynamic and 0 is neither.
    if ((lightmapping & 3) != 0)
        return 0;
    return (lightmapping & 4) != 0 ? 1 : -1;
}

const char* GetEnlightenLightUsageString(const Light& light)
{
    switch (GetEnlightenLightUsage(light))
    {
    case 0:
        return "baked";
    case 1:
        return "dynamic";
    default:
        return "invalid";
    }
}

Geo::v128 GetEnlightenLightPosition(const Light& light)
{
    // w is 1 for a position and 0 for the directions below, so a translation would move only the
    // position.
    return Vector3fToV128(light.GetWorldPosition(), 1.0f);
}

Geo::v128 GetEnlightenLightDirection(const Light& light)
{
    return RotatedAxis(light, Vector3f(0.0f, 0.0f, 1.0f));
}

Geo::v128 GetEnlightenLightUp(const Light& light)
{
    return RotatedAxis(light, Vector3f(0.0f, 1.0f, 0.0f));
}

Matrix4x4f GetLightTransformationMatrix(const Light& light)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    if (light.GetType() != kLightPoint)
        QuaternionToMatrix(GetWorldRotation(light), matrix);
    // For an unrotated light, column 1 becomes (0, 0, 1) and column 2 becomes (0, 1, 0).
    // Exchanging two columns mirrors the basis (determinant -1), so the result must not be turned
    // into a quaternion.
    for (int row = 0; row < 3; ++row)
    {
        const float y = matrix.Get(row, 1);
        matrix.Get(row, 1) = matrix.Get(row, 2);
        matrix.Get(row, 2) = y;
    }
    const Vector3f& position = light.GetWorldPosition();
    matrix.Get(0, 3) = position.x;
    matrix.Get(1, 3) = position.y;
    matrix.Get(2, 3) = position.z;
    return matrix;
}

bool GetRectangleLightRotation(const Light& light, Quaternionf* out)
{
    if (out == nullptr)
        return false;
    // A quaternion cannot hold the mirrored basis of GetLightTransformationMatrix, so the exchange
    // of up and forward is made here through a look rotation.
    const Quaternionf rotation = GetWorldRotation(light);
    const Vector3f up = RotateVectorByQuat(rotation, Vector3f(0.0f, 1.0f, 0.0f));
    const Vector3f forward = RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, 1.0f));
    return LookRotationToQuaternion(up, forward, out);
}

float GetNear(const Light&)
{
    return 0.001f;
}

float GetFar(const Light& light)
{
    return light.GetRange();
}

float GetShadowBias(const Light& light)
{
    return light.GetShadowSettings().m_Bias;
}

float GetPointRadius(const Light&)
{
    return 0.0f;
}

float GetDirectionalSpread(const Light&)
{
    return 0.0f;
}

bool GetShadows(const Light& light)
{
    return light.GetShadows() != 0;
}

bool IsValidLightForBaking(const Light& light)
{
    // ConvertToDynamicLight multiplies the colour by the bounce intensity, so a light that is only
    // dynamic (exactly 4) would contribute black without bounce. Values with other bits set are
    // judged by intensity alone.
    if (light.GetLightmappingForBake() == 4 && light.GetBounceIntensity() <= 0.0f)
        return false;
    return light.GetIntensity() > 0.0f;
}

bool ConvertToDynamicLight(const Light& light, Enlighten::InputLight& out)
{
    switch (light.GetType())
    {
    case kLightSpot:
        out.m_Type = 0;
        break;
    case kLightPoint:
        out.m_Type = 1;
        break;
    case kLightDirectional:
        out.m_Type = 2;
        break;
    default:
        out.m_Type = -1;
        return false;
    }
    out.m_Position = GetEnlightenLightPosition(light);
    out.m_Direction = GetEnlightenLightDirection(light);
    const ColorRGBAf& color = light.GetColor();
    const float scale[2] = {light.GetIntensity(), light.GetBounceIntensity()};
    // The scaling happens on the gamma value, before the conversion: 0.5 at intensity 2 and bounce
    // 1 becomes 1.0 linear, whereas converting first would give about 0.43. Alpha is scaled but
    // not converted.
    const float r = color.r * scale[0] * scale[1];
    const float g = color.g * scale[0] * scale[1];
    const float b = color.b * scale[0] * scale[1];
    const float a = color.a * scale[0] * scale[1];
    out.m_Colour = Vector3fToV128(Vector3f(GammaToLinearSpace(r), GammaToLinearSpace(g), GammaToLinearSpace(b)), a);
    out.m_Reserved = 0.0f;
    out.m_Range = light.GetRange();
    if (light.GetType() == kLightSpot)
    {
        const float angle = light.GetSpotAngle();
        out.m_OuterAngle = angle / 360.0f * 2.0f * kPI;
        const double half = static_cast<double>(out.m_OuterAngle) * 0.5;
        // The inner cone has 0.71875 of the outer cone's radius at any distance, so the tangent is
        // scaled, not the angle. A 90 degree spot has an outer angle of 1.571 and an inner one of
        // 2 * atan(0.71875), about 1.246 radians.
        out.m_InnerAngle = static_cast<float>(2.0 * std::atan(0.71875 * std::tan(half)));
    }
    else
    {
        out.m_OuterAngle = 0.0f;
        out.m_InnerAngle = 0.0f;
    }
    out.m_Falloff = GetFalloffTable();
    return true;
}
