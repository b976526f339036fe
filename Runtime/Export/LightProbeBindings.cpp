// "OrvikEngine.LightProbeGroup": the probe positions of a group. The player
// keeps the baked probes in the scene's light probes, not in the groups, so
// both calls stand alone and never look at the group.
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
const int kProbePositionSize = 12;

MonoArray* LightProbeGroup_Get_Custom_PropProbePositions(MonoObject*)
{
    return scripting_array_new(GetCommonScriptingClasses().vector3, kProbePositionSize, 0);
}
void LightProbeGroup_Set_Custom_PropProbePositions(MonoObject*, MonoArray*) {}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportLightProbeBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.LightProbeGroup::get_probePositions", ICALL(LightProbeGroup_Get_Custom_PropProbePositions)},
        {"OrvikEngine.LightProbeGroup::set_probePositions", ICALL(LightProbeGroup_Set_Custom_PropProbePositions)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
