// "OrvikEngine.ReflectionProbe": a probe's fields, its textures, renders
// scheduled from scripts and polled, and the blend of two cube maps on the
// graphics device.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CubemapGPUUtility.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<ReflectionProbe> ProbeArg;
typedef ReadOnlyScriptingObjectOfType<Texture> TextureArg;
typedef ReadOnlyScriptingObjectOfType<RenderTexture> RenderTextureArg;

// The texture a reference names, loaded when needed; null when it names
// nothing or something that is not a texture.
MonoObject* ProbeTextureWrapper(const PPtr<Texture>& reference)
{
    Object* object = InstanceIDToObject(reference.GetInstanceID());
    if (object == nullptr || !object->IsDerivedFrom(CLASS_Texture))
        return nullptr;
    return Scripting::ScriptingWrapperFor(object);
}

// A reference made from the wrapper's instance ID: 0 for a managed null and
// for a destroyed texture.
PPtr<Texture> ProbeTextureReference(MonoObject* texture)
{
    return PPtr<Texture>(Scripting::GetInstanceIDFromScriptingWrapper(texture));
}

// ---- fields read and written as they stand (no notice to the probe manager)

#define ORVIK_PROBE_FIELD(Name, Type, Getter, Setter)                                                                                      \
    Type ReflectionProbe_Get_Custom_Prop##Name(MonoObject* self)                                                                           \
    {                                                                                                                                      \
        return static_cast<Type>(ProbeArg(self)->Getter());                                                                                \
    }                                                                                                                                      \
    void ReflectionProbe_Set_Custom_Prop##Name(MonoObject* self, Type value)                                                               \
    {                                                                                                                                      \
        ProbeArg(self)->Setter(value);                                                                                                     \
    }
#define ORVIK_PROBE_BOOL_FIELD(Name, Getter, Setter)                                                                                       \
    bool ReflectionProbe_Get_Custom_Prop##Name(MonoObject* self)                                                                           \
    {                                                                                                                                      \
        return ProbeArg(self)->Getter();                                                                                                   \
    }                                                                                                                                      \
    void ReflectionProbe_Set_Custom_Prop##Name(MonoObject* self, unsigned char value)                                                      \
    {                                                                                                                                      \
        ProbeArg(self)->Setter(value != 0);                                                                                                \
    }
#define ORVIK_PROBE_STRUCT_FIELD(name, Type, Getter, Setter)                                                                               \
    void ReflectionProbe_CUSTOM_INTERNAL_get_##name(MonoObject* self, Type* value)                                                         \
    {                                                                                                                                      \
        *value = ProbeArg(self)->Getter();                                                                                                 \
    }                                                                                                                                      \
    void ReflectionProbe_CUSTOM_INTERNAL_set_##name(MonoObject* self, const Type* value)                                                   \
    {                                                                                                                                      \
        ProbeArg(self)->Setter(*value);                                                                                                    \
    }

ORVIK_PROBE_FIELD(Type, int, GetType, SetType)
ORVIK_PROBE_BOOL_FIELD(Hdr, GetHDR, SetHDR)
ORVIK_PROBE_STRUCT_FIELD(size, Vector3f, GetBoxSize, SetBoxSize)
ORVIK_PROBE_STRUCT_FIELD(center, Vector3f, GetBoxOffset, SetBoxOffset)
ORVIK_PROBE_FIELD(NearClipPlane, float, GetNearClip, SetNearClip)
ORVIK_PROBE_FIELD(FarClipPlane, float, GetFarClip, SetFarClip)
ORVIK_PROBE_FIELD(ShadowDistance, float, GetShadowDistance, SetShadowDistance)
ORVIK_PROBE_FIELD(CullingMask, int, GetCullingMask, SetCullingMask)
ORVIK_PROBE_FIELD(ClearFlags, int, GetClearFlags, SetClearFlags)
ORVIK_PROBE_STRUCT_FIELD(backgroundColor, ColorRGBAf, GetBackgroundColor, SetBackgroundColor)
ORVIK_PROBE_FIELD(Intensity, float, GetIntensityMultiplier, SetIntensityMultiplier)
ORVIK_PROBE_BOOL_FIELD(BoxProjection, GetBoxProjection, SetBoxProjection)
ORVIK_PROBE_FIELD(Importance, int, GetImportance, SetImportance)
#undef ORVIK_PROBE_FIELD
#undef ORVIK_PROBE_BOOL_FIELD
#undef ORVIK_PROBE_STRUCT_FIELD

// ---- through the probe's own setters; no range checks

#define ORVIK_PROBE_SETTER_FIELD(Name, Getter, Setter)                                                                                     \
    int ReflectionProbe_Get_Custom_Prop##Name(MonoObject* self)                                                                            \
    {                                                                                                                                      \
        return ProbeArg(self)->Getter();                                                                                                   \
    }                                                                                                                                      \
    void ReflectionProbe_Set_Custom_Prop##Name(MonoObject* self, int value)                                                                \
    {                                                                                                                                      \
        ProbeArg(self)->Setter(value);                                                                                                     \
    }
ORVIK_PROBE_SETTER_FIELD(Resolution, GetResolution, SetResolution)
ORVIK_PROBE_SETTER_FIELD(Mode, GetMode, SetMode)
ORVIK_PROBE_SETTER_FIELD(RefreshMode, GetRefreshMode, SetRefreshMode)
ORVIK_PROBE_SETTER_FIELD(TimeSlicingMode, GetTimeSlicingMode, SetTimeSlicingMode)
#undef ORVIK_PROBE_SETTER_FIELD

void ReflectionProbe_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    *value = ProbeArg(self)->GetGlobalAABB();
}

// ---- textures

MonoObject* ReflectionProbe_Get_Custom_PropBakedTexture(MonoObject* self)
{
    return ProbeTextureWrapper(ProbeArg(self)->GetBakedTexture());
}
void ReflectionProbe_Set_Custom_PropBakedTexture(MonoObject* self, MonoObject* value)
{
    ProbeArg(self)->SetBakedTexture(ProbeTextureReference(value));
}
MonoObject* ReflectionProbe_Get_Custom_PropCustomBakedTexture(MonoObject* self)
{
    return ProbeTextureWrapper(ProbeArg(self)->GetCustomBakedTexture());
}
void ReflectionProbe_Set_Custom_PropCustomBakedTexture(MonoObject* self, MonoObject* value)
{
    ProbeArg(self)->SetCustomBakedTexture(ProbeTextureReference(value));
}
MonoObject* ReflectionProbe_Get_Custom_PropTexture(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(ProbeArg(self)->ResolveTexture());
}

// ---- renders

// A pending render is not scheduled again: its ID comes back.
int ReflectionProbe_CUSTOM_RenderProbe(MonoObject* self, MonoObject* targetTexture)
{
    ReflectionProbe& probe = *ProbeArg(self);
    const PPtr<RenderTexture> target(RenderTextureArg(targetTexture).GetPtr());
    return probe.ScheduleRender(probe.GetTimeSlicingMode(), target, false);
}
bool ReflectionProbe_CUSTOM_IsFinishedRendering(MonoObject* self, int renderId)
{
    return ProbeArg(self)->IsFinishedRendering(renderId);
}
// Missing or destroyed textures pass as null; nothing is raised.
bool ReflectionProbe_CUSTOM_BlendCubemap(MonoObject* source, MonoObject* destination, float blend, MonoObject* target)
{
    return CubemapGPUBlend(TextureArg(source).GetPtr(), TextureArg(destination).GetPtr(), blend, RenderTextureArg(target).GetPtr());
}

} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportReflectionProbeBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.ReflectionProbe::get_type", ICALL(ReflectionProbe_Get_Custom_PropType)},
        {"OrvikEngine.ReflectionProbe::set_type", ICALL(ReflectionProbe_Set_Custom_PropType)},
        {"OrvikEngine.ReflectionProbe::get_hdr", ICALL(ReflectionProbe_Get_Custom_PropHdr)},
        {"OrvikEngine.ReflectionProbe::set_hdr", ICALL(ReflectionProbe_Set_Custom_PropHdr)},
        {"OrvikEngine.ReflectionProbe::INTERNAL_get_size", ICALL(ReflectionProbe_CUSTOM_INTERNAL_get_size)},
        {"OrvikEngine.ReflectionProbe::INTERNAL_set_size", ICALL(ReflectionProbe_CUSTOM_INTERNAL_set_size)},
        {"OrvikEngine.ReflectionProbe::INTERNAL_get_center", ICALL(ReflectionProbe_CUSTOM_INTERNAL_get_center)},
        {"OrvikEngine.ReflectionProbe::INTERNAL_set_center", ICALL(ReflectionProbe_CUSTOM_INTERNAL_set_center)},
        {"OrvikEngine.ReflectionProbe::get_nearClipPlane", ICALL(ReflectionProbe_Get_Custom_PropNearClipPlane)},
        {"OrvikEngine.ReflectionProbe::set_nearClipPlane", ICALL(ReflectionProbe_Set_Custom_PropNearClipPlane)},
        {"OrvikEngine.ReflectionProbe::get_farClipPlane", ICALL(ReflectionProbe_Get_Custom_PropFarClipPlane)},
        {"OrvikEngine.ReflectionProbe::set_farClipPlane", ICALL(ReflectionProbe_Set_Custom_PropFarClipPlane)},
        {"OrvikEngine.ReflectionProbe::get_shadowDistance", ICALL(ReflectionProbe_Get_Custom_PropShadowDistance)},
        {"OrvikEngine.ReflectionProbe::set_shadowDistance", ICALL(ReflectionProbe_Set_Custom_PropShadowDistance)},
        {"OrvikEngine.ReflectionProbe::get_resolution", ICALL(ReflectionProbe_Get_Custom_PropResolution)},
        {"OrvikEngine.ReflectionProbe::set_resolution", ICALL(ReflectionProbe_Set_Custom_PropResolution)},
        {"OrvikEngine.ReflectionProbe::get_cullingMask", ICALL(ReflectionProbe_Get_Custom_PropCullingMask)},
        {"OrvikEngine.ReflectionProbe::set_cullingMask", ICALL(ReflectionProbe_Set_Custom_PropCullingMask)},
        {"OrvikEngine.ReflectionProbe::get_clearFlags", ICALL(ReflectionProbe_Get_Custom_PropClearFlags)},
        {"OrvikEngine.ReflectionProbe::set_clearFlags", ICALL(ReflectionProbe_Set_Custom_PropClearFlags)},
        {"OrvikEngine.ReflectionProbe::INTERNAL_get_backgroundColor", ICALL(ReflectionProbe_CUSTOM_INTERNAL_get_backgroundColor)},
        {"OrvikEngine.ReflectionProbe::INTERNAL_set_backgroundColor", ICALL(ReflectionProbe_CUSTOM_INTERNAL_set_backgroundColor)},
        {"OrvikEngine.ReflectionProbe::get_intensity", ICALL(ReflectionProbe_Get_Custom_PropIntensity)},
        {"OrvikEngine.ReflectionProbe::set_intensity", ICALL(ReflectionProbe_Set_Custom_PropIntensity)},
        {"OrvikEngine.ReflectionProbe::get_boxProjection", ICALL(ReflectionProbe_Get_Custom_PropBoxProjection)},
        {"OrvikEngine.ReflectionProbe::set_boxProjection", ICALL(ReflectionProbe_Set_Custom_PropBoxProjection)},
        {"OrvikEngine.ReflectionProbe::INTERNAL_get_bounds", ICALL(ReflectionProbe_CUSTOM_INTERNAL_get_bounds)},
        {"OrvikEngine.ReflectionProbe::get_mode", ICALL(ReflectionProbe_Get_Custom_PropMode)},
        {"OrvikEngine.ReflectionProbe::set_mode", ICALL(ReflectionProbe_Set_Custom_PropMode)},
        {"OrvikEngine.ReflectionProbe::get_importance", ICALL(ReflectionProbe_Get_Custom_PropImportance)},
        {"OrvikEngine.ReflectionProbe::set_importance", ICALL(ReflectionProbe_Set_Custom_PropImportance)},
        {"OrvikEngine.ReflectionProbe::get_refreshMode", ICALL(ReflectionProbe_Get_Custom_PropRefreshMode)},
        {"OrvikEngine.ReflectionProbe::set_refreshMode", ICALL(ReflectionProbe_Set_Custom_PropRefreshMode)},
        {"OrvikEngine.ReflectionProbe::get_timeSlicingMode", ICALL(ReflectionProbe_Get_Custom_PropTimeSlicingMode)},
        {"OrvikEngine.ReflectionProbe::set_timeSlicingMode", ICALL(ReflectionProbe_Set_Custom_PropTimeSlicingMode)},
        {"OrvikEngine.ReflectionProbe::get_bakedTexture", ICALL(ReflectionProbe_Get_Custom_PropBakedTexture)},
        {"OrvikEngine.ReflectionProbe::set_bakedTexture", ICALL(ReflectionProbe_Set_Custom_PropBakedTexture)},
        {"OrvikEngine.ReflectionProbe::get_customBakedTexture", ICALL(ReflectionProbe_Get_Custom_PropCustomBakedTexture)},
        {"OrvikEngine.ReflectionProbe::set_customBakedTexture", ICALL(ReflectionProbe_Set_Custom_PropCustomBakedTexture)},
        {"OrvikEngine.ReflectionProbe::get_texture", ICALL(ReflectionProbe_Get_Custom_PropTexture)},
        {"OrvikEngine.ReflectionProbe::RenderProbe", ICALL(ReflectionProbe_CUSTOM_RenderProbe)},
        {"OrvikEngine.ReflectionProbe::IsFinishedRendering", ICALL(ReflectionProbe_CUSTOM_IsFinishedRendering)},
        {"OrvikEngine.ReflectionProbe::BlendCubemap", ICALL(ReflectionProbe_CUSTOM_BlendCubemap)},
    };
    static_assert(std::size(s_InternalCalls) == 43, "43 reflection-probe members");
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

#undef ICALL
