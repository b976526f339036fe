// "OrvikEngine.Random" (the script generator shared by every script) and
// "OrvikEngine.Rendering.SphericalHarmonicsL2".
#include <cmath>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"

namespace
{
const float kTwoPi = 6.2831855f;

Rand& ScriptRand()
{
    return *GetScriptingRand();
}

int Random_Get_Custom_PropSeed()
{
    uint32_t state[4];
    ScriptRand().GetState(state);
    return static_cast<int>(state[0]);
}
void Random_Set_Custom_PropSeed(int seed)
{
    ScriptRand().SetSeed(static_cast<uint32_t>(seed));
}
float Random_CUSTOM_Range(float min, float max)
{
    return RangedRandom(ScriptRand(), min, max);
}
int Random_CUSTOM_RandomRangeInt(int min, int max)
{
    return RangedRandom(ScriptRand(), min, max);
}
float Random_Get_Custom_PropValue()
{
    return ScriptRand().GetFloat();
}
Vector3f Random_Get_Custom_PropInsideUnitSphere()
{
    Rand& r = ScriptRand();
    const float z = RangedRandom(r, -1.0f, 1.0f);
    const float theta = RangedRandom(r, 0.0f, kTwoPi);
    const float radius = std::pow(r.GetFloat(), 0.33333334f);
    const float planar = std::sqrt(1.0f - z * z) * radius;
    return Vector3f(std::cos(theta) * planar, std::sin(theta) * planar, z * radius);
}
void Random_CUSTOM_GetRandomUnitCircle(Vector2fIcall* value)
{
    Rand& r = ScriptRand();
    const float theta = RangedRandom(r, 0.0f, kTwoPi);
    const float radius = std::sqrt(RangedRandom(r, 0.0f, 1.0f));
    value->x = std::cos(theta) * radius;
    value->y = std::sin(theta) * radius;
}
Vector3f Random_Get_Custom_PropOnUnitSphere()
{
    Rand& r = ScriptRand();
    const float z = RangedRandom(r, -1.0f, 1.0f);
    const float theta = RangedRandom(r, 0.0f, kTwoPi);
    const float planar = std::sqrt(1.0f - z * z);
    return Vector3f(std::cos(theta) * planar, std::sin(theta) * planar, z);
}
Quaternionf PositiveW(const Quaternionf& q)
{
    return q.w < 0.0f ? Quaternionf(-q.x, -q.y, -q.z, -q.w) : q;
}
Quaternionf Random_Get_Custom_PropRotation()
{
    Rand& r = ScriptRand();
    const float x = RangedRandom(r, -1.0f, 1.0f);
    const float y = RangedRandom(r, -1.0f, 1.0f);
    const float z = RangedRandom(r, -1.0f, 1.0f);
    const float w = RangedRandom(r, -1.0f, 1.0f);
    const float length = std::sqrt(x * x + y * y + z * z + w * w);
    const Quaternionf q =
        length < 0.00001f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : Quaternionf(x / length, y / length, z / length, w / length);
    return PositiveW(q);
}
Quaternionf Random_Get_Custom_PropRotationUniform()
{
    Rand& r = ScriptRand();
    const float u = RangedRandom(r, 0.0f, 1.0f);
    const float theta2 = RangedRandom(r, 0.0f, kTwoPi);
    const float theta1 = RangedRandom(r, 0.0f, kTwoPi);
    const float a = std::sqrt(1.0f - u);
    const float b = std::sqrt(u);
    return PositiveW(Quaternionf(std::sin(theta2) * a, std::cos(theta2) * a, std::sin(theta1) * b, std::cos(theta1) * b));
}

void SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_ClearInternal(SphericalHarmonicsL2& sh)
{
    sh.SetZero();
}
void SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_AddAmbientLightInternal(const ColorRGBAf& color, SphericalHarmonicsL2& sh)
{
    sh.AddAmbientLight(color);
}
void SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_AddDirectionalLightInternal(const Vector3f& direction, const ColorRGBAf& color,
                                                                           SphericalHarmonicsL2& sh)
{
    sh.AddDirectionalLight(direction, color);
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportOrvikEngineRandom()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Random::get_seed", ICALL(Random_Get_Custom_PropSeed)},
        {"OrvikEngine.Random::set_seed", ICALL(Random_Set_Custom_PropSeed)},
        {"OrvikEngine.Random::Range", ICALL(Random_CUSTOM_Range)},
        {"OrvikEngine.Random::RandomRangeInt", ICALL(Random_CUSTOM_RandomRangeInt)},
        {"OrvikEngine.Random::get_value", ICALL(Random_Get_Custom_PropValue)},
        {"OrvikEngine.Random::get_insideUnitSphere", ICALL(Random_Get_Custom_PropInsideUnitSphere)},
        {"OrvikEngine.Random::GetRandomUnitCircle", ICALL(Random_CUSTOM_GetRandomUnitCircle)},
        {"OrvikEngine.Random::get_onUnitSphere", ICALL(Random_Get_Custom_PropOnUnitSphere)},
        {"OrvikEngine.Random::get_rotation", ICALL(Random_Get_Custom_PropRotation)},
        {"OrvikEngine.Random::get_rotationUniform", ICALL(Random_Get_Custom_PropRotationUniform)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportSphericalHarmonicsL2Bindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_ClearInternal",
         ICALL(SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_ClearInternal)},
        {"OrvikEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddAmbientLightInternal",
         ICALL(SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_AddAmbientLightInternal)},
        {"OrvikEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddDirectionalLightInternal",
         ICALL(SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_AddDirectionalLightInternal)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
