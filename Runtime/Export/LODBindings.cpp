// "OrvikEngine.LODGroup": a group's reference point, size and levels of
// detail from scripts, and forcing one level.
#include <algorithm>

#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<LODGroup> LODGroupArg;

// A group holds this many levels at most.
const int kScriptingMaxLODs = 8;

// A script's level of detail: the screen-relative height where the level
// ends, then (8 bytes in) its array of renderers.
struct ScriptingLOD
{
    float screenRelativeTransitionHeight;
    MonoArray* renderers;
};
static_assert(sizeof(ScriptingLOD) == 16, "the managed LOD value is 16 bytes");

void LODGroup_CUSTOM_INTERNAL_get_localReferencePoint(MonoObject* self, Vector3f* value)
{
    *value = LODGroupArg(self)->GetLocalReferencePoint();
}
void LODGroup_CUSTOM_INTERNAL_set_localReferencePoint(MonoObject* self, const Vector3f* value)
{
    LODGroupArg(self)->SetLocalReferencePoint(*value);
}
float LODGroup_Get_Custom_PropSize(MonoObject* self)
{
    return LODGroupArg(self)->GetSize();
}
void LODGroup_Set_Custom_PropSize(MonoObject* self, float size)
{
    LODGroupArg(self)->SetSize(size);
}
int LODGroup_Get_Custom_PropLodCount(MonoObject* self)
{
    return LODGroupArg(self)->GetLODCount();
}
bool LODGroup_Get_Custom_PropEnabled(MonoObject* self)
{
    return LODGroupArg(self)->GetEnabled();
}
void LODGroup_Set_Custom_PropEnabled(MonoObject* self, bool enabled)
{
    LODGroupArg(self)->SetEnabled(enabled);
}
void LODGroup_CUSTOM_RecalculateBounds(MonoObject* self)
{
    CalculateLODGroupBoundingBox(*LODGroupArg(self));
}

// Reads the script's levels into `lods`; false (after logging why) when the
// heights do not fall strictly from level to level.
bool PrepareScriptingLODs(MonoArray* scriptLODs, int contextInstanceID, LODGroup::LODArray& lods)
{
    int count = mono_array_length_safe_wrapper(scriptLODs);
    if (count > kScriptingMaxLODs)
    {
        DebugStringToFile(
            Format("SetLODs: Attempting to set more then the maximum number of LODS (%i) clamping", kScriptingMaxLODs).c_str(), 0, __FILE__,
            __LINE__, kScriptingWarning, contextInstanceID);
        count = kScriptingMaxLODs;
    }
    lods.resize_initialized(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const ScriptingLOD& source = *static_cast<const ScriptingLOD*>(scripting_array_element_ptr(scriptLODs, i, sizeof(ScriptingLOD)));
        const float height = std::min(std::max(source.screenRelativeTransitionHeight, 0.0f), 1.0f);
        if (i > 0 && height >= lods[i - 1].screenRelativeHeight)
        {
            DebugStringToFile("SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a higher detail "
                              "LOD level.",
                              0, __FILE__, __LINE__, kError, contextInstanceID);
            return false;
        }
        LODGroup::LOD& lod = lods[i];
        lod.screenRelativeHeight = height;
        const int rendererCount = mono_array_length_safe_wrapper(source.renderers);
        lod.renderers.resize_initialized(static_cast<size_t>(rendererCount));
        for (int r = 0; r < rendererCount; ++r)
        {
            MonoObject* renderer = Scripting::GetScriptingArrayObjectElementNoRefImpl(source.renderers, r);
            lod.renderers[r].renderer = PPtr<Renderer>(Scripting::GetInstanceIDFromScriptingWrapper(renderer));
        }
    }
    return true;
}

// The levels are checked and read before the group is resolved: a bad list
// on a destroyed group is only logged.
void LODGroup_CUSTOM_SetLODS(MonoObject* self, MonoArray* scriptLODs)
{
    bool resolved = true;
    {
        LODGroup::LODArray lods{MemLabelId(kMemTempAllocId)};
        if (!PrepareScriptingLODs(scriptLODs, Scripting::GetInstanceIDFromScriptingWrapper(self), lods))
            return;
        if (LODGroup* group = LODGroupArg(self).GetPtr())
        {
            group->SetLODArray(lods);
            CalculateLODGroupBoundingBox(*group);
        }
        else
            resolved = false;
    }
    // Raised once the prepared levels are released.
    if (!resolved)
        Scripting::RaiseNullExceptionObject(self);
}

void LODGroup_CUSTOM_ForceLOD(MonoObject* self, int index)
{
    ForceLODLevel(*LODGroupArg(self), index);
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportLODBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.LODGroup::INTERNAL_get_localReferencePoint", ICALL(LODGroup_CUSTOM_INTERNAL_get_localReferencePoint)},
        {"OrvikEngine.LODGroup::INTERNAL_set_localReferencePoint", ICALL(LODGroup_CUSTOM_INTERNAL_set_localReferencePoint)},
        {"OrvikEngine.LODGroup::get_size", ICALL(LODGroup_Get_Custom_PropSize)},
        {"OrvikEngine.LODGroup::set_size", ICALL(LODGroup_Set_Custom_PropSize)},
        {"OrvikEngine.LODGroup::get_lodCount", ICALL(LODGroup_Get_Custom_PropLodCount)},
        {"OrvikEngine.LODGroup::get_enabled", ICALL(LODGroup_Get_Custom_PropEnabled)},
        {"OrvikEngine.LODGroup::set_enabled", ICALL(LODGroup_Set_Custom_PropEnabled)},
        {"OrvikEngine.LODGroup::RecalculateBounds", ICALL(LODGroup_CUSTOM_RecalculateBounds)},
        {"OrvikEngine.LODGroup::SetLODS", ICALL(LODGroup_CUSTOM_SetLODS)},
        {"OrvikEngine.LODGroup::ForceLOD", ICALL(LODGroup_CUSTOM_ForceLOD)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
