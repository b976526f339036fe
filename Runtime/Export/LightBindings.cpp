// "OrvikEngine.Light": a light's settings with the clamps scripts are held
// to, the current quality level's pixel light count, and the scene's lights
// of one type that light one layer.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<Light> LightArg;
typedef ReadOnlyScriptingObjectOfType<Texture> TextureArg;
typedef ReadOnlyScriptingObjectOfType<Flare> FlareArg;

const float kLightShadowSoftness = 4.0f;
const float kLightShadowSoftnessFade = 1.0f;
const unsigned kLightRenderModeCount = 3;

// Values that change how the light looks: the cached device light goes and
// the derived values are worked out again.
void RefreshLight(Light& light)
{
    light.InvalidateVertexLight();
    light.Precalc();
}

int Light_Get_Custom_PropType(MonoObject* self)
{
    return LightArg(self)->GetType();
}
void Light_Set_Custom_PropType(MonoObject* self, int value)
{
    LightArg(self)->SetType(value);
}
void Light_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    *value = LightArg(self)->GetColor();
}
void Light_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    LightArg(self)->SetColor(*value);
}
float Light_Get_Custom_PropIntensity(MonoObject* self)
{
    return LightArg(self)->GetIntensity();
}
void Light_Set_Custom_PropIntensity(MonoObject* self, float value)
{
    LightArg(self)->SetIntensity(value);
}
float Light_Get_Custom_PropBounceIntensity(MonoObject* self)
{
    return LightArg(self)->GetBounceIntensity();
}
void Light_Set_Custom_PropBounceIntensity(MonoObject* self, float value)
{
    LightArg(self)->SetBounceIntensity(value);
}
int Light_Get_Custom_PropShadows(MonoObject* self)
{
    return LightArg(self)->GetShadows();
}
void Light_Set_Custom_PropShadows(MonoObject* self, int value)
{
    LightArg(self)->SetShadows(value);
}

// The shadow settings are read and written as they stand; the light's
// consistency check limits the biases when it runs.
#define ORVIK_LIGHT_SHADOW_FIELD(Name, field)                                                                                              \
    float Light_Get_Custom_Prop##Name(MonoObject* self)                                                                                    \
    {                                                                                                                                      \
        return LightArg(self)->GetShadowSettings().field;                                                                                  \
    }                                                                                                                                      \
    void Light_Set_Custom_Prop##Name(MonoObject* self, float value)                                                                        \
    {                                                                                                                                      \
        LightArg(self)->GetWritableShadowSettings().field = value;                                                                         \
    }
ORVIK_LIGHT_SHADOW_FIELD(ShadowStrength, m_Strength)
ORVIK_LIGHT_SHADOW_FIELD(ShadowBias, m_Bias)
ORVIK_LIGHT_SHADOW_FIELD(ShadowNormalBias, m_NormalBias)
#undef ORVIK_LIGHT_SHADOW_FIELD

// Soft shadows are not a setting of this player: fixed answers, and the light
// is not even looked at.
float Light_Get_Custom_PropShadowSoftness(MonoObject*)
{
    return kLightShadowSoftness;
}
void Light_Set_Custom_PropShadowSoftness(MonoObject*, float) {}
float Light_Get_Custom_PropShadowSoftnessFade(MonoObject*)
{
    return kLightShadowSoftnessFade;
}
void Light_Set_Custom_PropShadowSoftnessFade(MonoObject*, float) {}

float Light_Get_Custom_PropRange(MonoObject* self)
{
    return LightArg(self)->GetRange();
}
// Written so that NaN stores 0 too.
void Light_Set_Custom_PropRange(MonoObject* self, float value)
{
    LightArg(self)->SetRange(value >= 0.0f ? value : 0.0f);
}
float Light_Get_Custom_PropSpotAngle(MonoObject* self)
{
    return LightArg(self)->GetSpotAngle();
}
// The consistency check brings the angle into [1, 179].
void Light_Set_Custom_PropSpotAngle(MonoObject* self, float value)
{
    Light& light = *LightArg(self);
    light.SetSpotAngle(value);
    light.CheckConsistency();
    RefreshLight(light);
}
float Light_Get_Custom_PropCookieSize(MonoObject* self)
{
    return LightArg(self)->GetCookieSize();
}
// The consistency check raises a negative size to 0.
void Light_Set_Custom_PropCookieSize(MonoObject* self, float value)
{
    Light& light = *LightArg(self);
    light.SetCookieSize(value);
    light.CheckConsistency();
    RefreshLight(light);
}
MonoObject* Light_Get_Custom_PropCookie(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(LightArg(self)->GetCookie());
}
void Light_Set_Custom_PropCookie(MonoObject* self, MonoObject* value)
{
    Light& light = *LightArg(self);
    light.SetCookie(TextureArg(value).GetPtr());
}
MonoObject* Light_Get_Custom_PropFlare(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(LightArg(self)->GetFlare());
}
void Light_Set_Custom_PropFlare(MonoObject* self, MonoObject* value)
{
    Light& light = *LightArg(self);
    light.SetFlare(FlareArg(value).GetPtr());
}
int Light_Get_Custom_PropRenderMode(MonoObject* self)
{
    return LightArg(self)->GetRenderMode();
}
// The value is checked before the light: a bad one raises even on a
// destroyed light.
void Light_Set_Custom_PropRenderMode(MonoObject* self, int value)
{
    if (static_cast<unsigned>(value) >= kLightRenderModeCount)
        Scripting::RaiseArgumentException("Invalid value for renderMode");
    Light& light = *LightArg(self);
    light.SetRenderMode(value);
    light.InvalidateVertexLight();
}
bool Light_Get_Custom_PropAlreadyLightmapped(MonoObject* self)
{
    return LightArg(self)->GetActuallyLightmapped();
}
void Light_Set_Custom_PropAlreadyLightmapped(MonoObject* self, unsigned char value)
{
    LightArg(self)->SetActuallyLightmapped(value != 0);
}
int Light_Get_Custom_PropCullingMask(MonoObject* self)
{
    return static_cast<int>(LightArg(self)->GetCullingMask());
}
void Light_Set_Custom_PropCullingMask(MonoObject* self, int value)
{
    LightArg(self)->SetCullingMask(static_cast<UInt32>(value));
}

// The current quality level's count (0 while there are no quality levels).
int Light_Get_Custom_PropPixelLightCount()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    if (settings == nullptr || settings->GetQualitySettings().empty())
        return 0;
    return settings->GetCurrent().pixelLightCount;
}
void Light_Set_Custom_PropPixelLightCount(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetPixelLightCount(value);
}

// The lights of the type whose culling mask has the layer's bit, in the light
// manager's order. The layer's low five bits choose the bit: the same as the
// layer modulo 32 from 0 up, and a defined bit for a negative layer too. The
// wrappers are gathered first (they are pinned by their objects) and copied
// into the new array under one write barrier.
MonoArray* Light_CUSTOM_GetLights(int type, int layer)
{
    static std::vector<MonoObject*> s_Kept;
    s_Kept.clear();
    const UInt32 bit = 1u << (static_cast<UInt32>(layer) & 31u);
    for (LightManager::Lights::Node& node : GetLightManager().GetAllLights())
    {
        Light* light = node.GetData();
        if (light->GetType() == type && (light->GetCullingMask() & bit) != 0)
            s_Kept.push_back(Scripting::ScriptingWrapperFor(light));
    }
    const int count = static_cast<int>(s_Kept.size());
    MonoArray* array = scripting_array_new(GetMonoManager().ClassIDToScriptingClass(CLASS_Light), sizeof(void*), count);
    if (count > 0)
        mono::gc_wbarrier_arrayref_copy(scripting_array_element_ptr(array, 0, sizeof(void*)), s_Kept.data(), count);
    return array;
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportOrvikEngineLight()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Light::get_type", ICALL(Light_Get_Custom_PropType)},
        {"OrvikEngine.Light::set_type", ICALL(Light_Set_Custom_PropType)},
        {"OrvikEngine.Light::INTERNAL_get_color", ICALL(Light_CUSTOM_INTERNAL_get_color)},
        {"OrvikEngine.Light::INTERNAL_set_color", ICALL(Light_CUSTOM_INTERNAL_set_color)},
        {"OrvikEngine.Light::get_intensity", ICALL(Light_Get_Custom_PropIntensity)},
        {"OrvikEngine.Light::set_intensity", ICALL(Light_Set_Custom_PropIntensity)},
        {"OrvikEngine.Light::get_bounceIntensity", ICALL(Light_Get_Custom_PropBounceIntensity)},
        {"OrvikEngine.Light::set_bounceIntensity", ICALL(Light_Set_Custom_PropBounceIntensity)},
        {"OrvikEngine.Light::get_shadows", ICALL(Light_Get_Custom_PropShadows)},
        {"OrvikEngine.Light::set_shadows", ICALL(Light_Set_Custom_PropShadows)},
        {"OrvikEngine.Light::get_shadowStrength", ICALL(Light_Get_Custom_PropShadowStrength)},
        {"OrvikEngine.Light::set_shadowStrength", ICALL(Light_Set_Custom_PropShadowStrength)},
        {"OrvikEngine.Light::get_shadowBias", ICALL(Light_Get_Custom_PropShadowBias)},
        {"OrvikEngine.Light::set_shadowBias", ICALL(Light_Set_Custom_PropShadowBias)},
        {"OrvikEngine.Light::get_shadowNormalBias", ICALL(Light_Get_Custom_PropShadowNormalBias)},
        {"OrvikEngine.Light::set_shadowNormalBias", ICALL(Light_Set_Custom_PropShadowNormalBias)},
        {"OrvikEngine.Light::get_shadowSoftness", ICALL(Light_Get_Custom_PropShadowSoftness)},
        {"OrvikEngine.Light::set_shadowSoftness", ICALL(Light_Set_Custom_PropShadowSoftness)},
        {"OrvikEngine.Light::get_shadowSoftnessFade", ICALL(Light_Get_Custom_PropShadowSoftnessFade)},
        {"OrvikEngine.Light::set_shadowSoftnessFade", ICALL(Light_Set_Custom_PropShadowSoftnessFade)},
        {"OrvikEngine.Light::get_range", ICALL(Light_Get_Custom_PropRange)},
        {"OrvikEngine.Light::set_range", ICALL(Light_Set_Custom_PropRange)},
        {"OrvikEngine.Light::get_spotAngle", ICALL(Light_Get_Custom_PropSpotAngle)},
        {"OrvikEngine.Light::set_spotAngle", ICALL(Light_Set_Custom_PropSpotAngle)},
        {"OrvikEngine.Light::get_cookieSize", ICALL(Light_Get_Custom_PropCookieSize)},
        {"OrvikEngine.Light::set_cookieSize", ICALL(Light_Set_Custom_PropCookieSize)},
        {"OrvikEngine.Light::get_cookie", ICALL(Light_Get_Custom_PropCookie)},
        {"OrvikEngine.Light::set_cookie", ICALL(Light_Set_Custom_PropCookie)},
        {"OrvikEngine.Light::get_flare", ICALL(Light_Get_Custom_PropFlare)},
        {"OrvikEngine.Light::set_flare", ICALL(Light_Set_Custom_PropFlare)},
        {"OrvikEngine.Light::get_renderMode", ICALL(Light_Get_Custom_PropRenderMode)},
        {"OrvikEngine.Light::set_renderMode", ICALL(Light_Set_Custom_PropRenderMode)},
        {"OrvikEngine.Light::get_alreadyLightmapped", ICALL(Light_Get_Custom_PropAlreadyLightmapped)},
        {"OrvikEngine.Light::set_alreadyLightmapped", ICALL(Light_Set_Custom_PropAlreadyLightmapped)},
        {"OrvikEngine.Light::get_cullingMask", ICALL(Light_Get_Custom_PropCullingMask)},
        {"OrvikEngine.Light::set_cullingMask", ICALL(Light_Set_Custom_PropCullingMask)},
        {"OrvikEngine.Light::get_pixelLightCount", ICALL(Light_Get_Custom_PropPixelLightCount)},
        {"OrvikEngine.Light::set_pixelLightCount", ICALL(Light_Set_Custom_PropPixelLightCount)},
        {"OrvikEngine.Light::GetLights", ICALL(Light_CUSTOM_GetLights)},
    };
    static_assert(std::size(s_InternalCalls) == 39, "39 light members");
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
