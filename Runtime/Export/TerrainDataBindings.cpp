// "OrvikEngine.TerrainData": the terrain data asset as scripts see it. Each
// call resolves the asset (a null or destroyed self raises the null-reference
// exception with an empty message), checks its arguments and forwards to the
// heightmap or the asset. Rectangles and arrays handed in by a script are
// checked against the heightmap and the array's own length before anything
// is read or written.
#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<TerrainData> DataArg;
typedef ReadOnlyScriptingObjectOfType<Orvik::GameObject> GameObjectArg;

const char kHeightsOutOfBounds[] = "Trying to access out-of-bounds terrain height information.";

Heightmap& HeightmapOf(MonoObject* self)
{
    return DataArg(self)->GetHeightmap();
}

// Refuses an array shorter than the rectangle it is said to hold.
const float* CheckedFloats(MonoArray* values, int64_t count)
{
    if (values == nullptr)
        Scripting::RaiseNullException("values");
    if (count < 0 || scripting_array_length_safe(values) < count)
        Scripting::RaiseArgumentException("The array holds %d values, fewer than the %lld the rectangle needs.",
                                          scripting_array_length_safe(values), static_cast<long long>(count));
    return count > 0 ? static_cast<const float*>(scripting_array_element_ptr(values, 0, sizeof(float))) : nullptr;
}

void TerrainData_CUSTOM_Internal_Create(MonoObject* self)
{
    static_assert(kAwakeCreatedFromCode == 4, "a script's asset wakes as created from code");
    TerrainData* data = ORVIK_NEW(TerrainData, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(data);
    data->Reset();
    data->GetHeightmap().SetResolution(0);
    Scripting::ConnectScriptingWrapperToObject(self, data);
    data->AwakeFromLoad(kAwakeCreatedFromCode);
}

bool TerrainData_CUSTOM_HasUser(MonoObject* self, MonoObject* user)
{
    return DataArg(self)->HasUser(GameObjectArg(user).GetPtr());
}

void TerrainData_CUSTOM_AddUser(MonoObject* self, MonoObject* user)
{
    DataArg(self)->AddUser(GameObjectArg(user).GetPtr());
}

void TerrainData_CUSTOM_RemoveUser(MonoObject* self, MonoObject* user)
{
    DataArg(self)->RemoveUser(GameObjectArg(user).GetPtr());
}

int TerrainData_Get_Custom_PropHeightmapWidth(MonoObject* self)
{
    return HeightmapOf(self).GetWidth();
}

int TerrainData_Get_Custom_PropHeightmapHeight(MonoObject* self)
{
    return HeightmapOf(self).GetHeight();
}

int TerrainData_Get_Custom_PropHeightmapResolution(MonoObject* self)
{
    return HeightmapOf(self).GetWidth();
}

void TerrainData_Set_Custom_PropHeightmapResolution(MonoObject* self, int value)
{
    HeightmapOf(self).SetResolution(value);
}

Vector3f TerrainData_Get_Custom_PropHeightmapScale(MonoObject* self)
{
    return HeightmapOf(self).GetScale();
}

void TerrainData_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector3f* value)
{
    *value = HeightmapOf(self).GetSize();
}

void TerrainData_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector3f* value)
{
    HeightmapOf(self).SetSize(*value);
}

float TerrainData_Get_Custom_PropThickness(MonoObject* self)
{
    return HeightmapOf(self).GetThickness();
}

void TerrainData_Set_Custom_PropThickness(MonoObject* self, float value)
{
    HeightmapOf(self).SetThickness(value);
}

float TerrainData_CUSTOM_GetHeight(MonoObject* self, int x, int y)
{
    return HeightmapOf(self).GetHeight(x, y);
}

float TerrainData_CUSTOM_GetInterpolatedHeight(MonoObject* self, float x, float y)
{
    return HeightmapOf(self).GetInterpolatedHeight(x, y);
}

// The rectangle is refused when it starts or ends before the heightmap or
// ends past it (sums in 64 bits, so no overflow lets one through); the
// arguments are checked before self.
MonoArray* TerrainData_CUSTOM_GetHeights(MonoObject* self, int xBase, int yBase, int width, int height)
{
    const int64_t xEnd = static_cast<int64_t>(xBase) + width;
    const int64_t yEnd = static_cast<int64_t>(yBase) + height;
    if (xBase < 0 || yBase < 0 || width < 0 || height < 0)
        Scripting::RaiseArgumentException("%s", kHeightsOutOfBounds);
    Heightmap& heightmap = HeightmapOf(self);
    if (xEnd > heightmap.GetWidth() || yEnd > heightmap.GetHeight())
        Scripting::RaiseArgumentException("%s", kHeightsOutOfBounds);
    MonoArray* array = scripting_array_new_2d(GetCommonScriptingClasses().floatSingle, sizeof(float), static_cast<uintptr_t>(height),
                                              static_cast<uintptr_t>(width));
    if (width > 0 && height > 0)
        heightmap.GetHeights(xBase, yBase, width, height, static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(float))));
    return array;
}

void SetHeightsFromScript(MonoObject* self, int xBase, int yBase, int width, int height, MonoArray* values, bool delay)
{
    TerrainData& data = *DataArg(self);
    const float* heights = CheckedFloats(values, static_cast<int64_t>(width) * height);
    if (width <= 0 || height <= 0)
        return;
    data.GetHeightmap().SetHeights(xBase, yBase, width, height, heights, delay);
    if (!delay)
        data.GetTreeDatabase().RecalculateTreePositions();
}

void TerrainData_CUSTOM_Internal_SetHeights(MonoObject* self, int xBase, int yBase, int width, int height, MonoArray* values)
{
    SetHeightsFromScript(self, xBase, yBase, width, height, values, false);
}

void TerrainData_CUSTOM_Internal_SetHeightsDelayLOD(MonoObject* self, int xBase, int yBase, int width, int height, MonoArray* values)
{
    SetHeightsFromScript(self, xBase, yBase, width, height, values, true);
}

float TerrainData_CUSTOM_GetSteepness(MonoObject* self, float x, float y)
{
    return HeightmapOf(self).GetSteepness(x, y);
}

Vector3f TerrainData_CUSTOM_GetInterpolatedNormal(MonoObject* self, float x, float y)
{
    return HeightmapOf(self).GetInterpolatedNormal(x, y);
}

int TerrainData_CUSTOM_GetAdjustedSize(MonoObject* self, int size)
{
    (void)DataArg(self).GetReference();
    return Heightmap::GetAdjustedSize(size);
}

DetailDatabase& DetailsOf(MonoObject* self)
{
    return DataArg(self)->GetDetailDatabase();
}

float TerrainData_Get_Custom_PropWavingGrassStrength(MonoObject* self)
{
    return DetailsOf(self).GetWavingGrassStrength();
}

void TerrainData_Set_Custom_PropWavingGrassStrength(MonoObject* self, float value)
{
    DetailsOf(self).SetWavingGrassStrength(value);
}

float TerrainData_Get_Custom_PropWavingGrassAmount(MonoObject* self)
{
    return DetailsOf(self).GetWavingGrassAmount();
}

void TerrainData_Set_Custom_PropWavingGrassAmount(MonoObject* self, float value)
{
    DetailsOf(self).SetWavingGrassAmount(value);
}

float TerrainData_Get_Custom_PropWavingGrassSpeed(MonoObject* self)
{
    return DetailsOf(self).GetWavingGrassSpeed();
}

void TerrainData_Set_Custom_PropWavingGrassSpeed(MonoObject* self, float value)
{
    DetailsOf(self).SetWavingGrassSpeed(value);
}

void TerrainData_CUSTOM_INTERNAL_get_wavingGrassTint(MonoObject* self, ColorRGBAf* value)
{
    *value = DetailsOf(self).GetWavingGrassTint();
}

void TerrainData_CUSTOM_INTERNAL_set_wavingGrassTint(MonoObject* self, const ColorRGBAf* value)
{
    DetailsOf(self).SetWavingGrassTint(*value);
}

int TerrainData_Get_Custom_PropDetailResolution(MonoObject* self)
{
    return DetailsOf(self).GetResolution();
}

void TerrainData_CUSTOM_SetDetailResolution(MonoObject* self, int detailResolution, int resolutionPerPatch)
{
    DetailsOf(self).SetDetailResolution(detailResolution, resolutionPerPatch);
}

int TerrainData_Get_Custom_PropDetailResolutionPerPatch(MonoObject* self)
{
    return DetailsOf(self).GetPatchSamples();
}

void TerrainData_CUSTOM_ResetDirtyDetails(MonoObject* self)
{
    DetailsOf(self).ResetDirtyDetails();
}

struct TerrainDataInternalCall
{
    const char* name;
    const void* function;
};

#define ICALL(member, function)                                                                                                            \
    {                                                                                                                                      \
        "OrvikEngine.TerrainData::" member, reinterpret_cast<const void*>(&function)                                                       \
    }
const TerrainDataInternalCall kTerrainDataInternalCalls[] = {
    ICALL("Internal_Create", TerrainData_CUSTOM_Internal_Create),
    ICALL("HasUser", TerrainData_CUSTOM_HasUser),
    ICALL("AddUser", TerrainData_CUSTOM_AddUser),
    ICALL("RemoveUser", TerrainData_CUSTOM_RemoveUser),
    ICALL("get_heightmapWidth", TerrainData_Get_Custom_PropHeightmapWidth),
    ICALL("get_heightmapHeight", TerrainData_Get_Custom_PropHeightmapHeight),
    ICALL("get_heightmapResolution", TerrainData_Get_Custom_PropHeightmapResolution),
    ICALL("set_heightmapResolution", TerrainData_Set_Custom_PropHeightmapResolution),
    ICALL("get_heightmapScale", TerrainData_Get_Custom_PropHeightmapScale),
    ICALL("INTERNAL_get_size", TerrainData_CUSTOM_INTERNAL_get_size),
    ICALL("INTERNAL_set_size", TerrainData_CUSTOM_INTERNAL_set_size),
    ICALL("get_thickness", TerrainData_Get_Custom_PropThickness),
    ICALL("set_thickness", TerrainData_Set_Custom_PropThickness),
    ICALL("GetHeight", TerrainData_CUSTOM_GetHeight),
    ICALL("GetInterpolatedHeight", TerrainData_CUSTOM_GetInterpolatedHeight),
    ICALL("GetHeights", TerrainData_CUSTOM_GetHeights),
    ICALL("Internal_SetHeights", TerrainData_CUSTOM_Internal_SetHeights),
    ICALL("Internal_SetHeightsDelayLOD", TerrainData_CUSTOM_Internal_SetHeightsDelayLOD),
    ICALL("GetSteepness", TerrainData_CUSTOM_GetSteepness),
    ICALL("GetInterpolatedNormal", TerrainData_CUSTOM_GetInterpolatedNormal),
    ICALL("GetAdjustedSize", TerrainData_CUSTOM_GetAdjustedSize),
    ICALL("get_wavingGrassStrength", TerrainData_Get_Custom_PropWavingGrassStrength),
    ICALL("set_wavingGrassStrength", TerrainData_Set_Custom_PropWavingGrassStrength),
    ICALL("get_wavingGrassAmount", TerrainData_Get_Custom_PropWavingGrassAmount),
    ICALL("set_wavingGrassAmount", TerrainData_Set_Custom_PropWavingGrassAmount),
    ICALL("get_wavingGrassSpeed", TerrainData_Get_Custom_PropWavingGrassSpeed),
    ICALL("set_wavingGrassSpeed", TerrainData_Set_Custom_PropWavingGrassSpeed),
    ICALL("INTERNAL_get_wavingGrassTint", TerrainData_CUSTOM_INTERNAL_get_wavingGrassTint),
    ICALL("INTERNAL_set_wavingGrassTint", TerrainData_CUSTOM_INTERNAL_set_wavingGrassTint),
    ICALL("get_detailWidth", TerrainData_Get_Custom_PropDetailResolution),
    ICALL("get_detailHeight", TerrainData_Get_Custom_PropDetailResolution),
    ICALL("SetDetailResolution", TerrainData_CUSTOM_SetDetailResolution),
    ICALL("get_detailResolution", TerrainData_Get_Custom_PropDetailResolution),
    ICALL("get_detailResolutionPerPatch", TerrainData_Get_Custom_PropDetailResolutionPerPatch),
    ICALL("ResetDirtyDetails", TerrainData_CUSTOM_ResetDirtyDetails),
};
#undef ICALL
} // namespace

void ExportTerrainDataBindings()
{
    for (const TerrainDataInternalCall& call : kTerrainDataInternalCalls)
        Scripting::RegisterInternalCall(call.name, call.function);
}
