// "OrvikEngine.Terrain" and "OrvikEngine.Tree": the terrain component's
// drawing settings, its lightmap placement, its height and tree edits and
// the terrain manager's three static answers; the tree component's data
// (always none in the player) and its wind asset. A null or destroyed self
// raises the null-reference exception with an empty message.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/ReflectionProbeBlendList.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"

namespace
{
// Exposes terrain and tree components to managed code as a table of native entry points. Simple
// settings are read and written directly as fields by accessor pairs generated from two macros,
// while the rest go through methods of the component. Object references are passed in either as
// instance IDs or as resolved pointers, and come back as managed wrappers. The active-terrain
// queries and terrain creation ask the terrain manager instead of a component, and cope with there
// being none. RegisterModuleICalls_Terrain is the entry that registers this table together with
// the terrain data bindings.
typedef ReadOnlyScriptingObjectOfType<Terrain> TerrainArg;
typedef ReadOnlyScriptingObjectOfType<Tree> TreeArg;

// Gives the ID from which the setters below build a PPtr. A null object maps to 0, so assigning
// null in managed code stores an empty reference instead of failing.
int TerrainInstanceIDOf(MonoObject* object)
{
    return object != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(object) : 0;
}

// A colour channel as the stored byte: clamped to [0, 1], scaled and rounded.
UInt8 ChannelToByte(float value)
{
    // Written so that NaN ends up as 0: both comparisons are false for it. Without the clamp, the
    // conversion to a byte would be undefined for values outside its range.
    const float clamped = value >= 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
    // Adding 0.5 before truncation rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and
    // 1.0 gives 255.5, cut to 255.
    return static_cast<UInt8>(clamped * 255.0f + 0.5f);
}

// Generates a getter and setter that touch the field itself, with no clamping and no notice to the
// terrain. Use it only for settings where a bare store is enough. The generated names must keep
// this form, because ACCESSORS builds the same names for the table.
#define ORVIK_TERRAIN_PLAIN(Type, Name, Field)                                                                                             \
    Type Terrain_Get_Custom_Prop##Name(MonoObject* self)                                                                                   \
    {                                                                                                                                      \
        return TerrainArg(self)->Field;                                                                                                    \
    }                                                                                                                                      \
    void Terrain_Set_Custom_Prop##Name(MonoObject* self, Type value)                                                                       \
    {                                                                                                                                      \
        TerrainArg(self)->Field = value;                                                                                                   \
    }
// The boolean variant: the value arrives as a byte and is compared with 0, so any non-zero byte,
// such as 2, is stored as true.
#define ORVIK_TERRAIN_PLAIN_BOOL(Name, Field)                                                                                              \
    bool Terrain_Get_Custom_Prop##Name(MonoObject* self)                                                                                   \
    {                                                                                                                                      \
        return TerrainArg(self)->Field;                                                                                                    \
    }                                                                                                                                      \
    void Terrain_Set_Custom_Prop##Name(MonoObject* self, unsigned char value)                                                              \
    {                                                                                                                                      \
        TerrainArg(self)->Field = value != 0;                                                                                              \
    }

int Terrain_Get_Custom_PropEditorRenderFlags(MonoObject* self)
{
    // Goes through the terrain's methods rather than the field, unlike the macro-generated
    // settings.
    return TerrainArg(self)->GetEditorRenderFlags();
}

void Terrain_Set_Custom_PropEditorRenderFlags(MonoObject* self, int value)
{
    TerrainArg(self)->SetEditorRenderFlags(value);
}

MonoObject* Terrain_Get_Custom_PropTerrainData(MonoObject* self)
{
    // The native object is turned into its managed wrapper; the material template getter works
    // alike.
    return Scripting::ScriptingWrapperFor(TerrainArg(self)->GetTerrainData());
}

void Terrain_Set_Custom_PropTerrainData(MonoObject* self, MonoObject* value)
{
    // Only the instance ID is handed over, wrapped in a PPtr, so the object itself is not looked
    // up at this point. Null becomes a PPtr with ID 0.
    TerrainArg(self)->SetTerrainData(PPtr<TerrainData>(TerrainInstanceIDOf(value)));
}

// These values are stored exactly as the script gives them, negative ones included; any limit has
// to be applied where they are used.
ORVIK_TERRAIN_PLAIN(float, TreeDistance, m_TreeDistance)
ORVIK_TERRAIN_PLAIN(float, TreeBillboardDistance, m_TreeBillboardDistance)
ORVIK_TERRAIN_PLAIN(float, TreeCrossFadeLength, m_TreeCrossFadeLength)
ORVIK_TERRAIN_PLAIN(int, TreeMaximumFullLODCount, m_TreeMaximumFullLODCount)
ORVIK_TERRAIN_PLAIN(float, DetailObjectDistance, m_DetailObjectDistance)

float Terrain_Get_Custom_PropDetailObjectDensity(MonoObject* self)
{
    // Density has its own accessor methods, which is why it is written out here amid the generated
    // pairs.
    return TerrainArg(self)->GetDetailObjectDensity();
}

void Terrain_Set_Custom_PropDetailObjectDensity(MonoObject* self, float value)
{
    TerrainArg(self)->SetDetailObjectDensity(value);
}

// The managed basemapDistance is kept in the field named m_SplatMapDistance; the other names in
// this group agree with their fields.
ORVIK_TERRAIN_PLAIN_BOOL(CollectDetailPatches, m_CollectDetailPatches)
ORVIK_TERRAIN_PLAIN(float, HeightmapPixelError, m_HeightmapPixelError)
ORVIK_TERRAIN_PLAIN(int, HeightmapMaximumLOD, m_HeightmapMaximumLOD)
ORVIK_TERRAIN_PLAIN(float, BasemapDistance, m_SplatMapDistance)

int Terrain_Get_Custom_PropLightmapIndex(MonoObject* self)
{
    // The terrain marks "no lightmap" with its own constant, which scripts see as -1. Every other
    // index passes through unchanged.
    const int index = TerrainArg(self)->GetLightmapIndex();
    return index == Terrain::kNoLightmap ? -1 : index;
}

void Terrain_Set_Custom_PropLightmapIndex(MonoObject* self, int value)
{
    // The value is forwarded as given; the translation to -1 is done in the getter only.
    TerrainArg(self)->SetLightmapIndex(value, 0);
}

void Terrain_CUSTOM_ShiftLightmapIndex(MonoObject* self, int offset)
{
    // Passes a relative offset, so the terrain works out the new index from its current one.
    TerrainArg(self)->ShiftLightmapIndex(offset);
}

// Reflection probe usage is held as a plain integer code; the probe query below reads the same
// field.
ORVIK_TERRAIN_PLAIN_BOOL(CastShadows, m_CastShadows)
ORVIK_TERRAIN_PLAIN(int, ReflectionProbeUsage, m_ReflectionProbeUsage)

void Terrain_CUSTOM_GetClosestReflectionProbesInternal(MonoObject* self, MonoObject* result)
{
    // Resolved once and kept as a reference, since both the bounds and the usage code are read
    // from it.
    Terrain& terrain = *TerrainArg(self);
    // Writes into the list object the caller supplied instead of returning one. The terrain's
    // world bounds are what the probes are matched against, and the usage set by the script is
    // passed along.
    FillReflectionProbeBlendInfoList(result, terrain.GetWorldAABB(), nullptr, terrain.m_ReflectionProbeUsage);
}

int Terrain_Get_Custom_PropMaterialType(MonoObject* self)
{
    return TerrainArg(self)->GetMaterialType();
}

void Terrain_Set_Custom_PropMaterialType(MonoObject* self, int value)
{
    TerrainArg(self)->SetMaterialType(value);
}

MonoObject* Terrain_Get_Custom_PropMaterialTemplate(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(TerrainArg(self)->GetMaterialTemplate());
}

void Terrain_Set_Custom_PropMaterialTemplate(MonoObject* self, MonoObject* value)
{
    // Same scheme as the terrain data setter: null arrives as instance ID 0 and clears the
    // template.
    TerrainArg(self)->SetMaterialTemplate(PPtr<Material>(TerrainInstanceIDOf(value)));
}

void Terrain_CUSTOM_INTERNAL_get_legacySpecular(MonoObject* self, ColorRGBAf* value)
{
    // The colour is stored as bytes, so each channel is divided by 255 to return to the 0 to 1
    // range. A channel set to 0.5 was stored as 128 and reads back as about 0.502, so scripts
    // should not expect exact equality.
    const ColorRGBA32& stored = TerrainArg(self)->GetLegacySpecular();
    *value = ColorRGBAf(stored.r / 255.0f, stored.g / 255.0f, stored.b / 255.0f, stored.a / 255.0f);
}

void Terrain_CUSTOM_INTERNAL_set_legacySpecular(MonoObject* self, const ColorRGBAf* value)
{
    // Self is resolved before the colour is read, so a bad self is reported first.
    Terrain& terrain = *TerrainArg(self);
    // All four channels, alpha included, are clamped and rounded by ChannelToByte; values above 1
    // are therefore lost on storing.
    terrain.SetLegacySpecular(
        ColorRGBA32(ChannelToByte(value->r), ChannelToByte(value->g), ChannelToByte(value->b), ChannelToByte(value->a)));
}

float Terrain_Get_Custom_PropLegacyShininess(MonoObject* self)
{
    return TerrainArg(self)->GetLegacyShininess();
}

void Terrain_Set_Custom_PropLegacyShininess(MonoObject* self, float value)
{
    TerrainArg(self)->SetLegacyShininess(value);
}

bool Terrain_Get_Custom_PropUseDefaultSmoothness(MonoObject* self)
{
    return TerrainArg(self)->GetUseDefaultSmoothness();
}

void Terrain_Set_Custom_PropUseDefaultSmoothness(MonoObject* self, unsigned char value)
{
    // Compared with 0 for the same reason as in the boolean macro, though the result goes to a
    // method and not to a field.
    TerrainArg(self)->SetUseDefaultSmoothness(value != 0);
}

float Terrain_Get_Custom_PropDefaultSmoothness(MonoObject* self)
{
    return TerrainArg(self)->GetDefaultSmoothness();
}

void Terrain_Set_Custom_PropDefaultSmoothness(MonoObject* self, float value)
{
    TerrainArg(self)->SetDefaultSmoothness(value);
}

// These two switches are bare field stores as well, so setting them triggers nothing by itself.
ORVIK_TERRAIN_PLAIN_BOOL(DrawHeightmap, m_DrawHeightmap)
ORVIK_TERRAIN_PLAIN_BOOL(DrawTreesAndFoliage, m_DrawTreesAndFoliage)

float Terrain_CUSTOM_INTERNAL_CALL_SampleHeight(MonoObject* self, const Vector3f* worldPosition)
{
    // The position comes by pointer and is dereferenced without a test, as in the other
    // INTERNAL_CALL entries; the managed side has to pass a real address.
    return TerrainArg(self)->SampleHeight(*worldPosition);
}

void Terrain_CUSTOM_ApplyDelayedHeightmapModification(MonoObject* self)
{
    TerrainArg(self)->ApplyDelayedHeightmapModification();
}

void Terrain_CUSTOM_INTERNAL_CALL_AddTreeInstance(MonoObject* self, const TreeInstance* instance)
{
    // The instance is passed on as it is; its prototype index is not checked on this side.
    TerrainArg(self)->AddTreeInstance(*instance);
}

void Terrain_CUSTOM_SetNeighbors(MonoObject* self, MonoObject* left, MonoObject* top, MonoObject* right, MonoObject* bottom)
{
    Terrain& terrain = *TerrainArg(self);
    // The order left, top, right, bottom has to agree with both the managed declaration and the
    // native method. All four share one type, so a swap would compile unnoticed.
    terrain.SetNeighbors(TerrainArg(left).GetPtr(), TerrainArg(top).GetPtr(), TerrainArg(right).GetPtr(), TerrainArg(bottom).GetPtr());
}

Vector3f Terrain_CUSTOM_GetPosition(MonoObject* self)
{
    return TerrainArg(self)->GetPosition();
}

void Terrain_CUSTOM_Flush(MonoObject* self)
{
    TerrainArg(self)->Flush();
}

void Terrain_CUSTOM_INTERNAL_CALL_RemoveTrees(MonoObject* self, const Vector2f* position, float radius, int prototypeIndex)
{
    TerrainArg(self)->RemoveTrees(*position, radius, prototypeIndex);
}

MonoObject* Terrain_Get_Custom_PropActiveTerrain()
{
    ITerrainManager* manager = GetITerrainManager();
    // Without a terrain manager there is no active terrain, and the script reads null.
    return manager != nullptr ? Scripting::ScriptingWrapperFor(manager->GetActiveTerrain()) : nullptr;
}

MonoArray* Terrain_Get_Custom_PropActiveTerrains()
{
    ITerrainManager* manager = GetITerrainManager();
    // Without a manager the count is 0, so the caller gets an empty array and never null. It also
    // keeps the loop from touching the null manager.
    const size_t count = manager != nullptr ? manager->GetActiveTerrains().size() : 0;
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().terrain, sizeof(void*), count);
    // The count is taken once, while the list is read anew at each step, so the list must not
    // shrink while the wrappers are created.
    for (size_t i = 0; i < count; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i),
                                                      Scripting::ScriptingWrapperFor(manager->GetActiveTerrains()[i]));
    return array;
}

MonoObject* Terrain_CUSTOM_CreateTerrainGameObject(MonoObject* assignTerrain)
{
    ITerrainManager* manager = GetITerrainManager();
    // Creation needs the manager; without one the script receives null and no exception is raised
    // here.
    if (manager == nullptr)
        return nullptr;
    // The terrain data is resolved to a pointer here, unlike in the terrainData setter, which
    // passes on only an instance ID.
    return Scripting::ScriptingWrapperFor(
        manager->CreateTerrainGameObject(ReadOnlyScriptingObjectOfType<TerrainData>(assignTerrain).GetPtr()));
}

MonoObject* Tree_Get_Custom_PropData(MonoObject* self)
{
    // The player keeps no tree data, so this reads null; any reference resolves
    // through the object table.
    const int id = TreeArg(self)->GetTreeData().GetInstanceID();
    // ID 0 stands for an empty reference and answers null without a lookup.
    return id != 0 ? Scripting::ScriptingWrapperFor(InstanceIDToObject(id)) : nullptr;
}

void Tree_Set_Custom_PropData(MonoObject* self, MonoObject* value)
{
    // Takes the ID route like the terrain's reference setters, so null gives an empty reference.
    TreeArg(self)->SetTreeData(PPtr<ZeruVizorozud>(TerrainInstanceIDOf(value)));
}

bool Tree_Get_Custom_PropHasSpeedTreeWind(MonoObject* self)
{
    const SpeedTreeWindAsset* asset = TreeArg(self)->GetSpeedTreeWindAsset();
    // Tells only whether the tree has a wind asset; the asset itself is not handed to the script.
    return asset != nullptr;
}

#undef ORVIK_TERRAIN_PLAIN
#undef ORVIK_TERRAIN_PLAIN_BOOL

// Joins string literals at compile time: Terrain with "Flush" becomes
// "OrvikEngine.Terrain::Flush". The function pointer loses its type in the cast, so each signature
// must be kept in step with the managed declaration by hand.
#define ICALL(klass, member, function)                                                                                                     \
    {                                                                                                                                      \
        "OrvikEngine." #klass "::" member, reinterpret_cast<const void*>(&function)                                                        \
    }
// Expands to two table rows, so each use adds 2 to the count checked below. It requires both a
// getter and a setter with the matching name.
#define ACCESSORS(member, Name)                                                                                                            \
    ICALL(Terrain, "get_" member, Terrain_Get_Custom_Prop##Name), ICALL(Terrain, "set_" member, Terrain_Set_Custom_Prop##Name)
const Scripting::InternalCall kTerrainInternalCalls[] = {
    ACCESSORS("editorRenderFlags", EditorRenderFlags),
    ACCESSORS("terrainData", TerrainData),
    ACCESSORS("treeDistance", TreeDistance),
    ACCESSORS("treeBillboardDistance", TreeBillboardDistance),
    ACCESSORS("treeCrossFadeLength", TreeCrossFadeLength),
    ACCESSORS("treeMaximumFullLODCount", TreeMaximumFullLODCount),
    ACCESSORS("detailObjectDistance", DetailObjectDistance),
    ACCESSORS("detailObjectDensity", DetailObjectDensity),
    ACCESSORS("collectDetailPatches", CollectDetailPatches),
    ACCESSORS("heightmapPixelError", HeightmapPixelError),
    ACCESSORS("heightmapMaximumLOD", HeightmapMaximumLOD),
    ACCESSORS("basemapDistance", BasemapDistance),
    ACCESSORS("lightmapIndex", LightmapIndex),
    ICALL(Terrain, "ShiftLightmapIndex", Terrain_CUSTOM_ShiftLightmapIndex),
    ACCESSORS("castShadows", CastShadows),
    ACCESSORS("reflectionProbeUsage", ReflectionProbeUsage),
    ICALL(Terrain, "GetClosestReflectionProbesInternal", Terrain_CUSTOM_GetClosestReflectionProbesInternal),
    ACCESSORS("materialType", MaterialType),
    ACCESSORS("materialTemplate", MaterialTemplate),
    ICALL(Terrain, "INTERNAL_get_legacySpecular", Terrain_CUSTOM_INTERNAL_get_legacySpecular),
    ICALL(Terrain, "INTERNAL_set_legacySpecular", Terrain_CUSTOM_INTERNAL_set_legacySpecular),
    ACCESSORS("legacyShininess", LegacyShininess),
    ACCESSORS("useDefaultSmoothness", UseDefaultSmoothness),
    ACCESSORS("defaultSmoothness", DefaultSmoothness),
    ACCESSORS("drawHeightmap", DrawHeightmap),
    ACCESSORS("drawTreesAndFoliage", DrawTreesAndFoliage),
    ICALL(Terrain, "INTERNAL_CALL_SampleHeight", Terrain_CUSTOM_INTERNAL_CALL_SampleHeight),
    ICALL(Terrain, "ApplyDelayedHeightmapModification", Terrain_CUSTOM_ApplyDelayedHeightmapModification),
    ICALL(Terrain, "INTERNAL_CALL_AddTreeInstance", Terrain_CUSTOM_INTERNAL_CALL_AddTreeInstance),
    ICALL(Terrain, "SetNeighbors", Terrain_CUSTOM_SetNeighbors),
    ICALL(Terrain, "GetPosition", Terrain_CUSTOM_GetPosition),
    ICALL(Terrain, "Flush", Terrain_CUSTOM_Flush),
    ICALL(Terrain, "INTERNAL_CALL_RemoveTrees", Terrain_CUSTOM_INTERNAL_CALL_RemoveTrees),
    ICALL(Terrain, "get_activeTerrain", Terrain_Get_Custom_PropActiveTerrain),
    ICALL(Terrain, "get_activeTerrains", Terrain_Get_Custom_PropActiveTerrains),
    ICALL(Terrain, "CreateTerrainGameObject", Terrain_CUSTOM_CreateTerrainGameObject),
    ICALL(Tree, "get_data", Tree_Get_Custom_PropData),
    ICALL(Tree, "set_data", Tree_Set_Custom_PropData),
    ICALL(Tree, "get_hasSpeedTreeWind", Tree_Get_Custom_PropHasSpeedTreeWind),
};
#undef ACCESSORS
#undef ICALL
// The 22 accessor pairs give 44 rows and the 14 single terrain calls bring them to 58; the tree's
// 3 make 61. A new row fails the build until the number is raised.
static_assert(std::size(kTerrainInternalCalls) == 61, "the terrain's 58 calls and the tree's 3");
} // namespace

void ExportTerrains()
{
    // Takes the whole table at once, so a new binding needs a row there and no change here.
    Scripting::RegisterInternalCalls(kTerrainInternalCalls);
}

// The module table forms this name by pasting "Terrain" onto a prefix, so renaming it breaks that
// row. Terrain data has its own export function, which must be called here as well for its
// bindings to be registered with the module.
void RegisterModuleICalls_Terrain()
{
    ExportTerrains();
    ExportTerrainDataBindings();
}
