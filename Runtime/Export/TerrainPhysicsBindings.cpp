// "OrvikEngine.TerrainCollider": the terrain data a collider is built over.
// Both calls raise the null-reference exception (empty message) when the
// collider is null or destroyed.
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/TerrainPhysics/Dynamics3/TerrainCollider.h"

namespace
{
// Dereferencing this wrapper, by -> or by *, is what raises for a null or destroyed collider;
// neither function tests the receiver itself.
typedef ReadOnlyScriptingObjectOfType<TerrainCollider> ColliderArg;

MonoObject* TerrainCollider_Get_Custom_PropTerrainData(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(ColliderArg(self)->GetTerrainData());
}

void TerrainCollider_Set_Custom_PropTerrainData(MonoObject* self, MonoObject* value)
{
    TerrainCollider& collider = *ColliderArg(self);
    // The value travels as an instance ID and is not resolved here. Null becomes 0, the ID of no
    // object, which leaves the collider without terrain data.
    collider.SetTerrainData(PPtr<TerrainData>(value != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(value) : 0));
}
} // namespace

// The cast drops the signature, so the compiler cannot compare a function with its managed
// declaration; parameters and return type must be kept in step by hand.
#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportTerrainPhysics()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.TerrainCollider::get_terrainData", ICALL(TerrainCollider_Get_Custom_PropTerrainData)},
        {"OrvikEngine.TerrainCollider::set_terrainData", ICALL(TerrainCollider_Set_Custom_PropTerrainData)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL

void RegisterModuleICalls_TerrainPhysics()
{
    ExportTerrainPhysics();
}
