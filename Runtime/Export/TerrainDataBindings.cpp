// "OrvikEngine.TerrainData": the terrain data asset as scripts see it. Each
// call resolves the asset (a null or destroyed self raises the null-reference
// exception with an empty message), checks its arguments and forwards to the
// heightmap, the detail, tree or splat database or the asset. Rectangles and
// arrays handed in by a script are checked against the heightmap and the
// array's own length before anything is read or written. Prototypes cross as
// managed records (one new managed object per prototype), tree instances as
// their 40 stored bytes.
#include <cstdint>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/TerrainDataBindings.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"

// Implements the internal calls through which scripts read and edit a terrain data asset. Small
// resolvers turn the managed self into one of the asset's four parts, and most calls are then a
// single forward to that part. Prototype lists go both ways through two shared templates, driven
// by a pair of converters for each kind; height, detail and alphamap blocks go through one pointer
// to the first element of a managed array, after a length check when a script supplies them. The
// table at the end ties managed names to these functions, and the export function registers it.
static_assert(sizeof(TreeInstance) == 40, "a tree instance crosses as its 40 bytes");

namespace
{
template <class T> int ResolvedInstanceID(MonoObject* managed)
{
    // Prototypes refer to their assets by instance ID, not by pointer. A managed reference that
    // resolves to no native object becomes ID 0 instead of raising, so a script may leave a
    // prototype's mesh or texture unset.
    const T* native = ReadOnlyScriptingObjectOfType<T>(managed).GetPtr();
    return native != nullptr ? native->GetInstanceID() : 0;
}

template <class T> MonoObject* WrapperOf(const PPtr<T>& reference)
{
    // The cast checks the object's real type, so a reference that leads to no T is handed on as
    // null and the script sees an empty field.
    return Scripting::ScriptingWrapperFor(static_cast<Object*>(dynamic_pptr_cast<T*>(reference)));
}

void StorePrototypeReference(MonoObject* owner, MonoObject** slot, MonoObject* value)
{
    // A managed reference written from native code has to go through Mono's write barrier. With a
    // plain assignment the garbage collector could miss the new reference and free an object that
    // is still in use.
    scripting_gc_wbarrier_set_field(owner, slot, value);
}
} // namespace

void DetailPrototypeToMono(const DetailPrototype& native, MonoDetailPrototype& mono, MonoObject* owner)
{
    // The record lies inside `owner`, the managed object being filled, and the write barrier needs
    // that object as well as the slot's address. The plain values further down hold no references
    // and can be assigned directly.
    StorePrototypeReference(owner, &mono.prototype, WrapperOf(native.prototype));
    StorePrototypeReference(owner, &mono.prototypeTexture, WrapperOf(native.prototypeTexture));
    mono.healthyColor = native.healthyColor;
    mono.dryColor = native.dryColor;
    mono.minWidth = native.minWidth;
    mono.maxWidth = native.maxWidth;
    mono.minHeight = native.minHeight;
    mono.maxHeight = native.maxHeight;
    mono.noiseSpread = native.noiseSpread;
    mono.bendFactor = native.bendFactor;
    mono.renderMode = native.renderMode;
    mono.usePrototypeMesh = native.usePrototypeMesh;
}

// The light-map factor and the derived arrays are not the script's.
void DetailPrototypeToCpp(const MonoDetailPrototype& mono, DetailPrototype& native)
{
    // The fields that are not copied keep what `native` already held. On the path from a script's
    // array that is the default-constructed element made by ScriptingClassArrayToVector, not the
    // value of the prototype being replaced.
    native.prototype.SetInstanceID(ResolvedInstanceID<Object>(mono.prototype));
    native.prototypeTexture.SetInstanceID(ResolvedInstanceID<Object>(mono.prototypeTexture));
    native.healthyColor = mono.healthyColor;
    native.dryColor = mono.dryColor;
    native.minWidth = mono.minWidth;
    native.maxWidth = mono.maxWidth;
    native.minHeight = mono.minHeight;
    native.maxHeight = mono.maxHeight;
    native.noiseSpread = mono.noiseSpread;
    native.bendFactor = mono.bendFactor;
    native.renderMode = mono.renderMode;
    native.usePrototypeMesh = mono.usePrototypeMesh;
}

void TreePrototypeToMono(const TreePrototype& native, MonoTreePrototype& mono, MonoObject* owner)
{
    // The prefab is the one managed reference in this record, so it alone takes the barrier path.
    // The same split holds in all three native-to-managed converters.
    StorePrototypeReference(owner, &mono.prefab, WrapperOf(native.prefab));
    mono.bendFactor = native.bendFactor;
}

void TreePrototypeToCpp(const MonoTreePrototype& mono, TreePrototype& native)
{
    // An unset prefab is stored as ID 0. The prototype still takes its place in the list, so the
    // positions of later prototypes, which tree instances refer to by index, do not shift.
    native.prefab.SetInstanceID(ResolvedInstanceID<Object>(mono.prefab));
    native.bendFactor = mono.bendFactor;
}

void SplatPrototypeToMono(const SplatPrototype& native, MonoSplatPrototype& mono, MonoObject* owner)
{
    StorePrototypeReference(owner, &mono.texture, WrapperOf(native.texture));
    StorePrototypeReference(owner, &mono.normalMap, WrapperOf(native.normalMap));
    mono.tileSize = native.tileSize;
    mono.tileOffset = native.tileOffset;
    mono.specularMetallic = native.specularMetallic;
}

void SplatPrototypeToCpp(const MonoSplatPrototype& mono, SplatPrototype& native)
{
    // Both textures are reduced to instance IDs. A layer with no normal map gets ID 0 there and
    // keeps its other settings.
    native.texture.SetInstanceID(ResolvedInstanceID<Object>(mono.texture));
    native.normalMap.SetInstanceID(ResolvedInstanceID<Object>(mono.normalMap));
    native.tileSize = mono.tileSize;
    native.tileOffset = mono.tileOffset;
    native.specularMetallic = mono.specularMetallic;
}

namespace
{
template <class Mono> Mono& RecordOf(MonoObject* object)
{
    // A managed object's fields begin right after its header, so the record is a view into the
    // object and not a copy. The native struct must therefore match the managed class field by
    // field, in order and size; a field added on one side only would shift everything behind it.
    return *reinterpret_cast<Mono*>(reinterpret_cast<char*>(object) + Scripting::kObjectHeaderSize);
}

// Fills `out` from a managed array of records: cleared, empty for a null
// array, else one default element per entry converted in order. Answers the
// index of the first null entry (the caller raises once its vector is gone),
// or -1.
template <class Native, class Mono>
int ScriptingClassArrayToVector(MonoArray* array, dynamic_array<Native>& out, void (*convert)(const Mono&, Native&))
{
    out.clear();
    if (array == nullptr)
        return -1;
    const int count = scripting_array_length_safe(array);
    // The full size is set up front so that each converter writes into its element in place, with
    // no reallocation while the loop runs. Elements that have not been reached yet hold defaults.
    out.resize_initialized(static_cast<size_t>(count), Native());
    for (int i = 0; i < count; ++i)
    {
        MonoObject* element = Scripting::GetScriptingArrayObjectElementNoRefImpl(array, i);
        // Stops at the first null entry and leaves `out` half converted. For an array of A, null,
        // B the answer is 1, `out` has three elements and only the first is filled, so a caller
        // must not use the list unless the answer is -1.
        if (element == nullptr)
            return i;
        convert(RecordOf<Mono>(element), out[static_cast<size_t>(i)]);
    }
    return -1;
}

// A managed array of the class with one new managed object per element.
template <class Native, class Mono>
MonoArray* VectorToScriptingClassArray(MonoClass* klass, const dynamic_array<Native>& natives,
                                       void (*convert)(const Native&, Mono&, MonoObject*))
{
    // With no managed class there is nothing to build, and the script gets null instead of an
    // array. An empty native list is different: it gives an array of length 0.
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(klass, sizeof(MonoObject*), natives.size());
    for (size_t i = 0; i < natives.size(); ++i)
    {
        // Each entry gets its own new object, so a script that edits a returned record changes
        // only that copy. The asset changes when the array is assigned back through the matching
        // setter.
        MonoObject* element = scripting_object_new(klass);
        convert(natives[i], RecordOf<Mono>(element), element);
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i), element);
    }
    return array;
}

// Converts the array and hands the list to `apply`; the vector is gone
// before a null element is raised.
template <class Native, class Mono, class Apply>
void SetPrototypesFromScript(MonoArray* array, void (*convert)(const Mono&, Native&), const Apply& apply)
{
    int nullElement;
    {
        // The inner scope ends the list's life before anything is raised. An exception raised
        // through Mono need not run C++ destructors on its way out, so raising inside the scope
        // could leak the temporary memory.
        dynamic_array<Native> prototypes(kMemTempAlloc);
        nullElement = ScriptingClassArrayToVector(array, prototypes, convert);
        // All or nothing: `apply` runs only when every entry was converted, so a null entry leaves
        // the database's list as it was. A null array counts as converted and hands over an empty
        // list, which is how a script clears its prototypes.
        if (nullElement < 0)
            apply(prototypes);
    }
    if (nullElement >= 0)
        Scripting::RaiseNullException("Element %d is null", nullElement);
}

// Used through the arrow or the star, this raises when no native asset stands behind the managed
// object. GetPtr instead hands back the pointer for the caller to judge, null included.
typedef ReadOnlyScriptingObjectOfType<TerrainData> DataArg;
typedef ReadOnlyScriptingObjectOfType<Orvik::GameObject> GameObjectArg;

// The raise functions take a printf-style format, so these texts are passed as arguments to "%s"
// and not as the format itself.
const char kHeightsOutOfBounds[] = "Trying to access out-of-bounds terrain height information.";
const char kIndexOutOfRange[] = "index";

// A rectangle whose size is negative or whose far edge lies past the largest
// int (no cell of it can be addressed).
bool IsUnaddressableRectangle(int xBase, int yBase, int width, int height)
{
    // The sums are made in 64 bits because in 32 they could wrap to a negative number and pass.
    // With xBase 2147483647 and width 1 the far edge is 2147483648, one past the limit, and the
    // rectangle is refused; with xBase 2147483646 it is accepted.
    const int64_t limit = std::numeric_limits<int>::max();
    return width < 0 || height < 0 || static_cast<int64_t>(xBase) + width > limit || static_cast<int64_t>(yBase) + height > limit;
}

Heightmap& HeightmapOf(MonoObject* self)
{
    // Raises before it returns when self has no asset, so callers can use the result without a
    // null test. The reference belongs to the asset and is fetched anew on each call. DetailsOf,
    // TreesOf and SplatsOf work the same way.
    return DataArg(self)->GetHeightmap();
}

// Refuses an array shorter than the rectangle it is said to hold.
template <class T> const T* CheckedElements(MonoArray* values, int64_t count)
{
    // The null test comes first and does not depend on the count, so even an empty rectangle needs
    // a real array.
    if (values == nullptr)
        Scripting::RaiseNullException("values");
    // Only a shortage is refused. A rectangle of 4 by 3 needs 12 values: 11 raise, while 20 pass
    // and the surplus is left alone. The length of a multi-dimensional Mono array is the total
    // over all its dimensions, so it can be compared with the product directly.
    if (count < 0 || scripting_array_length_safe(values) < count)
        Scripting::RaiseArgumentException("The array holds %d values, fewer than the %lld the rectangle needs.",
                                          scripting_array_length_safe(values), static_cast<long long>(count));
    // An array with no elements has no first element to point at, so a count of 0 gives null.
    // Callers must test their sides before they use the pointer.
    return count > 0 ? static_cast<const T*>(scripting_array_element_ptr(values, 0, sizeof(T))) : nullptr;
}

const float* CheckedFloats(MonoArray* values, int64_t count)
{
    return CheckedElements<float>(values, count);
}

void TerrainData_CUSTOM_Internal_Create(MonoObject* self)
{
    // Stops the build if the enum value changes.
    static_assert(kAwakeCreatedFromCode == 4, "a script's asset wakes as created from code");
    // Self is still an unconnected wrapper here, so it cannot be resolved through DataArg as in
    // the other calls. The native asset is made first and tied to it below.
    TerrainData* data = ORVIK_NEW(TerrainData, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(data);
    data->Reset();
    data->GetHeightmap().SetResolution(0);
    // The wrapper is connected once the asset has its instance ID and its reset state, and before
    // the wake-up call, so that code run by AwakeFromLoad finds a complete asset that scripts can
    // already reach.
    Scripting::ConnectScriptingWrapperToObject(self, data);
    data->AwakeFromLoad(kAwakeCreatedFromCode);
}

bool TerrainData_CUSTOM_HasUser(MonoObject* self, MonoObject* user)
{
    // Only self has to exist. A user that is null or has no native object is passed on as a null
    // pointer and raises nothing here; adding and removing a user follow the same rule.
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
    // The width stands for the resolution, so this call and the width property give the same
    // number.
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
    // The ends are exclusive. On a heightmap 513 wide, xBase 500 with width 13 ends at 513 and is
    // allowed, while width 14 ends at 514 and is refused. This test needs the heightmap's size, so
    // it has to wait until self is resolved.
    if (xEnd > heightmap.GetWidth() || yEnd > heightmap.GetHeight())
        Scripting::RaiseArgumentException("%s", kHeightsOutOfBounds);
    // Rows come first: a script reads the result as [y, x]. Mono keeps such an array as one
    // contiguous block, row after row, so a single pointer to element 0 serves for the whole
    // rectangle.
    MonoArray* array = scripting_array_new_2d(GetCommonScriptingClasses().floatSingle, sizeof(float), static_cast<uintptr_t>(height),
                                              static_cast<uintptr_t>(width));
    // A side of 0 is a valid request and gives an array with no elements. There is then no element
    // address to take, so the copy is skipped.
    if (width > 0 && height > 0)
        heightmap.GetHeights(xBase, yBase, width, height, static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(float))));
    return array;
}

void SetHeightsFromScript(MonoObject* self, int xBase, int yBase, int width, int height, MonoArray* values, bool delay)
{
    TerrainData& data = *DataArg(self);
    // The product is made in 64 bits so that large sides cannot wrap to a small count and let a
    // short array through.
    const float* heights = CheckedFloats(values, static_cast<int64_t>(width) * height);
    // Two negative sides multiply to a positive count, so -2 by -3 passes the length check as 6
    // values. This test is what stops them, along with empty rectangles, which change nothing.
    if (width <= 0 || height <= 0)
        return;
    data.GetHeightmap().SetHeights(xBase, yBase, width, height, heights, delay);
    // Trees stand on the heights just written, so their positions are worked out again after an
    // immediate edit. A delayed edit leaves that out, which saves the work over a run of edits;
    // the script can ask for it afterwards through RecalculateTreePositions.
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

// The answer depends on `size` alone, through a static function. Self is resolved all the same,
// and its value dropped, so that a call on a destroyed asset raises like every other; removing
// that line would change what scripts see.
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

void TerrainData_CUSTOM_RefreshPrototypes(MonoObject* self)
{
    // The asset is resolved once and both databases are refreshed from it, details first and then
    // trees. The splat prototypes are not part of this call.
    TerrainData& data = *DataArg(self);
    data.GetDetailDatabase().RefreshPrototypes();
    data.GetTreeDatabase().RefreshPrototypes();
}

MonoArray* TerrainData_Get_Custom_PropDetailPrototypes(MonoObject* self)
{
    // Every read of the property builds a new array and new records, so reading it inside a loop
    // costs an allocation per prototype each time round.
    return VectorToScriptingClassArray<DetailPrototype, MonoDetailPrototype>(GetCommonScriptingClasses().detailPrototype,
                                                                             DetailsOf(self).GetDetailPrototypes(), &DetailPrototypeToMono);
}

void TerrainData_Set_Custom_PropDetailPrototypes(MonoObject* self, MonoArray* value)
{
    DetailDatabase& details = DetailsOf(self);
    // Self was resolved above, so a missing asset raises before the array is looked at. The lambda
    // may hold the database by reference because it runs before this call returns.
    SetPrototypesFromScript<DetailPrototype, MonoDetailPrototype>(
        value, &DetailPrototypeToCpp, [&details](const dynamic_array<DetailPrototype>& list) { details.SetDetailPrototypes(list); });
}

MonoArray* TerrainData_CUSTOM_GetSupportedLayers(MonoObject* self, int xBase, int yBase, int totalWidth, int totalHeight)
{
    const DetailDatabase& details = DetailsOf(self);
    // The database is asked twice: with a null output it only answers how many layers there are,
    // and the second call fills an array of exactly that size. Both calls must pass the same
    // rectangle, or the number written may not match the room made for it.
    const int count = details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight, nullptr);
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().int32, sizeof(int), static_cast<uintptr_t>(count));
    if (count > 0)
        details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight,
                                   static_cast<int*>(scripting_array_element_ptr(array, 0, sizeof(int))));
    return array;
}

// The array is made (zero-filled) before self is looked at; a rectangle no
// array can hold is refused before that.
MonoArray* TerrainData_CUSTOM_GetDetailLayer(MonoObject* self, int xBase, int yBase, int width, int height, int layer)
{
    // This has to come before the casts below: a height of -1 turned into an unsigned size would
    // ask for an enormous array.
    if (IsUnaddressableRectangle(xBase, yBase, width, height))
        Scripting::RaiseArgumentException("Invalid detail rectangle (%d, %d) of %d x %d", xBase, yBase, width, height);
    MonoArray* array = scripting_array_new_2d(GetCommonScriptingClasses().int32, sizeof(int), static_cast<uintptr_t>(height),
                                              static_cast<uintptr_t>(width));
    const DetailDatabase& details = DetailsOf(self);
    // When a side is 0 the array has no elements and the layer is not read at all.
    if (width > 0 && height > 0)
        details.GetLayer(xBase, yBase, width, height, layer, static_cast<int*>(scripting_array_element_ptr(array, 0, sizeof(int))));
    return array;
}

void TerrainData_CUSTOM_Internal_SetDetailLayer(MonoObject* self, int xBase, int yBase, int width, int height, int layer, MonoArray* values)
{
    // Here self is resolved before the rectangle is checked, the reverse of GetDetailLayer. With
    // both wrong, this call raises the null-reference exception and that one the argument
    // exception.
    DetailDatabase& details = DetailsOf(self);
    if (IsUnaddressableRectangle(xBase, yBase, width, height))
        Scripting::RaiseArgumentException("Invalid detail rectangle (%d, %d) of %d x %d", xBase, yBase, width, height);
    // Both sides are known to be non-negative by now, and the product of two such ints fits in 64
    // bits, so the count is exact.
    const int* counts = CheckedElements<int>(values, static_cast<int64_t>(width) * height);
    if (width > 0 && height > 0)
        details.SetLayer(xBase, yBase, width, height, layer, counts);
}

TreeDatabase& TreesOf(MonoObject* self)
{
    return DataArg(self)->GetTreeDatabase();
}

MonoArray* TerrainData_Get_Custom_PropTreeInstances(MonoObject* self)
{
    const dynamic_array<TreeInstance>& instances = TreesOf(self).GetInstances();
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().treeInstance, sizeof(TreeInstance), instances.size());
    // The records are copied as one block, 5 trees as 200 bytes. A raw copy bypasses the garbage
    // collector's write barrier, so a tree instance must never hold a managed reference. An empty
    // list is skipped because there is no first element on either side.
    if (!instances.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(TreeInstance)), instances.data(), instances.size() * sizeof(TreeInstance));
    return array;
}

// A null array is refused before self.
void TerrainData_Set_Custom_PropTreeInstances(MonoObject* self, MonoArray* value)
{
    // Null is an error here, unlike in the prototype setters, where it stands for an empty list.
    // To remove all trees a script passes an array of length 0.
    Scripting::RaiseIfNull(value);
    TreeDatabase& trees = TreesOf(self);
    const int count = scripting_array_length_safe(value);
    // This is the database's own list, not a copy. It is resized and overwritten in place, so the
    // old instances are gone from here on.
    dynamic_array<TreeInstance>& instances = trees.GetInstances();
    instances.resize_initialized(static_cast<size_t>(count), TreeInstance());
    if (count > 0)
        std::memcpy(instances.data(), scripting_array_element_ptr(value, 0, sizeof(TreeInstance)), instances.size() * sizeof(TreeInstance));
    // The list was written behind the database's back, so it has to be told once the whole block
    // is in place. The call is also made for an empty array, so that clearing the trees takes
    // effect too.
    trees.UpdateTreeInstances();
}

TreeInstance TerrainData_CUSTOM_GetTreeInstance(MonoObject* self, int index)
{
    TreeDatabase& trees = TreesOf(self);
    // With 3 trees the valid indices are 0 to 2; -1 and 3 raise. The sign is tested before the
    // cast to an unsigned size.
    if (index < 0 || static_cast<size_t>(index) >= trees.GetInstances().size())
        Scripting::RaiseOutOfRangeException("%s", kIndexOutOfRange);
    // Returned by value: the script edits its own copy and sends it back through SetTreeInstance.
    return trees.GetInstances()[static_cast<size_t>(index)];
}

// The comparison is exact, with no tolerance, so a script has to hand back the very floats it
// read. A position that was recomputed and differs in the last bit counts as moved.
bool SamePosition(const Vector3f& a, const Vector3f& b)
{
    // A component that is not a number differs from everything.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Only what does not move the tree nor change its kind may change.
void TerrainData_CUSTOM_INTERNAL_CALL_SetTreeInstance(MonoObject* self, int index, const TreeInstance* instance)
{
    TreeDatabase& trees = TreesOf(self);
    if (index < 0 || static_cast<size_t>(index) >= trees.GetInstances().size())
        Scripting::RaiseOutOfRangeException("%s", kIndexOutOfRange);
    // Refers to the tree as it is stored now, and may be formed only after the index test. The two
    // checks below compare the script's record with it, and since both raise before SetTree, a
    // refused change leaves the tree untouched.
    const TreeInstance& stored = trees.GetInstances()[static_cast<size_t>(index)];
    // The `index` inside the record names the tree's prototype. It is not the `index` argument,
    // which is the tree's place in the list.
    if (stored.index != instance->index)
        Scripting::RaiseArgumentException("Cannot change the tree prototype.");
    if (!SamePosition(stored.position, instance->position))
        Scripting::RaiseArgumentException("Cannot change the tree position.");
    trees.SetTree(index, *instance);
}

int TerrainData_Get_Custom_PropTreeInstanceCount(MonoObject* self)
{
    return static_cast<int>(TreesOf(self).GetInstances().size());
}

MonoArray* TerrainData_Get_Custom_PropTreePrototypes(MonoObject* self)
{
    return VectorToScriptingClassArray<TreePrototype, MonoTreePrototype>(GetCommonScriptingClasses().treePrototype,
                                                                         TreesOf(self).GetTreePrototypes(), &TreePrototypeToMono);
}

void TerrainData_Set_Custom_PropTreePrototypes(MonoObject* self, MonoArray* value)
{
    TreeDatabase& trees = TreesOf(self);
    // The new list replaces the whole set of prototypes. Tree instances name their prototype by
    // its place in this list, so its order matters.
    SetPrototypesFromScript<TreePrototype, MonoTreePrototype>(
        value, &TreePrototypeToCpp, [&trees](const dynamic_array<TreePrototype>& list) { trees.SetTreePrototypes(list); });
}

void TerrainData_CUSTOM_RemoveTreePrototype(MonoObject* self, int index)
{
    TreesOf(self).RemoveTreePrototype(index);
}

void TerrainData_CUSTOM_RecalculateTreePositions(MonoObject* self)
{
    TreesOf(self).RecalculateTreePositions();
}

void TerrainData_CUSTOM_RemoveDetailPrototype(MonoObject* self, int index)
{
    DetailsOf(self).RemoveDetailPrototype(index);
}

SplatDatabase& SplatsOf(MonoObject* self)
{
    return DataArg(self)->GetSplatDatabase();
}

int TerrainData_Get_Custom_PropAlphamapLayers(MonoObject* self)
{
    // There is one alphamap layer per splat prototype, and GetAlphamaps and Internal_SetAlphamaps
    // size their arrays by the same number.
    return static_cast<int>(SplatsOf(self).GetSplatPrototypes().size());
}

// The arguments are checked before self.
MonoArray* TerrainData_CUSTOM_GetAlphamaps(MonoObject* self, int x, int y, int width, int height)
{
    if (x < 0 || y < 0 || width < 0 || height < 0)
        Scripting::RaiseArgumentException("Invalid argument for GetAlphaMaps");
    SplatDatabase& splats = SplatsOf(self);
    const int layers = static_cast<int>(splats.GetSplatPrototypes().size());
    // The order is [y, x, layer], so all the weights of one cell lie side by side. With width 4
    // and 3 layers, element [1, 2, 0] is at (1 * 4 + 2) * 3 = 18 in the flat block.
    MonoArray* array = scripting_array_new_3d(GetCommonScriptingClasses().floatSingle, sizeof(float), static_cast<uintptr_t>(height),
                                              static_cast<uintptr_t>(width), static_cast<uintptr_t>(layers));
    // Without splat prototypes the last dimension is 0 and the array is empty whatever the
    // rectangle, so the layer count is tested along with the sides.
    if (width > 0 && height > 0 && layers > 0)
        splats.GetAlphamaps(x, y, width, height, static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(float))));
    return array;
}

int TerrainData_Get_Custom_PropAlphamapResolution(MonoObject* self)
{
    return SplatsOf(self).GetAlphamapResolution();
}

void TerrainData_Set_Custom_PropAlphamapResolution(MonoObject* self, int value)
{
    SplatsOf(self).SetAlphamapResolution(value);
}

int TerrainData_Get_Custom_PropBaseMapResolution(MonoObject* self)
{
    return SplatsOf(self).GetBaseMapResolution();
}

void TerrainData_Set_Custom_PropBaseMapResolution(MonoObject* self, int value)
{
    SplatsOf(self).SetBaseMapResolution(value);
}

void TerrainData_CUSTOM_Internal_SetAlphamaps(MonoObject* self, int x, int y, int width, int height, MonoArray* values)
{
    SplatDatabase& splats = SplatsOf(self);
    const int64_t layers = static_cast<int64_t>(splats.GetSplatPrototypes().size());
    // The array must hold a weight for every layer of every cell: 2 by 2 cells with 3 layers need
    // 12 floats. With no layers the count is 0, but a null array is still refused.
    const float* weights = CheckedFloats(values, static_cast<int64_t>(width) * height * layers);
    // Also turns away two negative sides, whose product passes the length check as a positive
    // count.
    if (width > 0 && height > 0 && layers > 0)
        splats.SetAlphamaps(x, y, width, height, weights);
}

void TerrainData_CUSTOM_RecalculateBasemapIfDirty(MonoObject* self)
{
    SplatsOf(self).RecalculateBasemapIfDirty();
}

void TerrainData_CUSTOM_SetBasemapDirty(MonoObject* self, unsigned char dirty)
{
    // The managed bool crosses as one byte, and anything but 0 counts as true. Only the flag is
    // written; no base map is computed by this call.
    SplatsOf(self).m_BaseMapDirty = dirty != 0;
}

// Null for an index outside the alphamaps.
MonoObject* TerrainData_CUSTOM_GetAlphamapTexture(MonoObject* self, int index)
{
    return Scripting::ScriptingWrapperFor(SplatsOf(self).GetAlphaTexture(index));
}

int TerrainData_Get_Custom_PropAlphamapTextureCount(MonoObject* self)
{
    return SplatsOf(self).GetAlphaTextureCount();
}

MonoArray* TerrainData_Get_Custom_PropSplatPrototypes(MonoObject* self)
{
    return VectorToScriptingClassArray<SplatPrototype, MonoSplatPrototype>(GetCommonScriptingClasses().splatPrototype,
                                                                           SplatsOf(self).GetSplatPrototypes(), &SplatPrototypeToMono);
}

void TerrainData_Set_Custom_PropSplatPrototypes(MonoObject* self, MonoArray* value)
{
    SplatDatabase& splats = SplatsOf(self);
    SetPrototypesFromScript<SplatPrototype, MonoSplatPrototype>(
        value, &SplatPrototypeToCpp, [&splats](const dynamic_array<SplatPrototype>& list) { splats.SetSplatPrototypes(list); });
}

void TerrainData_CUSTOM_AddTree(MonoObject* self, const TreeInstance* instance)
{
    TreesOf(self).AddTree(*instance);
}

int TerrainData_CUSTOM_INTERNAL_CALL_RemoveTrees(MonoObject* self, const Vector2f* position, float radius, int prototypeIndex)
{
    return TreesOf(self).RemoveTrees(*position, radius, prototypeIndex);
}

// Joins the class name and the member at compile time, so `member` must be a string literal. The
// cast to a plain pointer drops the function's type, so the compiler cannot notice a signature
// that differs from the managed declaration; the two have to be kept in step by hand.
#define ICALL(member, function)                                                                                                            \
    {                                                                                                                                      \
        "OrvikEngine.TerrainData::" member, reinterpret_cast<const void*>(&function)                                                       \
    }
// The names must match the managed declarations to the letter, since Mono looks the calls up by
// name. Some functions serve several names: detailWidth, detailHeight and detailResolution share
// one getter, as do alphamapWidth, alphamapHeight and alphamapResolution.
const Scripting::InternalCall kTerrainDataInternalCalls[] = {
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
    ICALL("RefreshPrototypes", TerrainData_CUSTOM_RefreshPrototypes),
    ICALL("get_detailPrototypes", TerrainData_Get_Custom_PropDetailPrototypes),
    ICALL("set_detailPrototypes", TerrainData_Set_Custom_PropDetailPrototypes),
    ICALL("GetSupportedLayers", TerrainData_CUSTOM_GetSupportedLayers),
    ICALL("GetDetailLayer", TerrainData_CUSTOM_GetDetailLayer),
    ICALL("Internal_SetDetailLayer", TerrainData_CUSTOM_Internal_SetDetailLayer),
    ICALL("get_treeInstances", TerrainData_Get_Custom_PropTreeInstances),
    ICALL("set_treeInstances", TerrainData_Set_Custom_PropTreeInstances),
    ICALL("GetTreeInstance", TerrainData_CUSTOM_GetTreeInstance),
    ICALL("INTERNAL_CALL_SetTreeInstance", TerrainData_CUSTOM_INTERNAL_CALL_SetTreeInstance),
    ICALL("get_treeInstanceCount", TerrainData_Get_Custom_PropTreeInstanceCount),
    ICALL("get_treePrototypes", TerrainData_Get_Custom_PropTreePrototypes),
    ICALL("set_treePrototypes", TerrainData_Set_Custom_PropTreePrototypes),
    ICALL("RemoveTreePrototype", TerrainData_CUSTOM_RemoveTreePrototype),
    ICALL("RecalculateTreePositions", TerrainData_CUSTOM_RecalculateTreePositions),
    ICALL("RemoveDetailPrototype", TerrainData_CUSTOM_RemoveDetailPrototype),
    ICALL("get_alphamapLayers", TerrainData_Get_Custom_PropAlphamapLayers),
    ICALL("GetAlphamaps", TerrainData_CUSTOM_GetAlphamaps),
    ICALL("get_alphamapResolution", TerrainData_Get_Custom_PropAlphamapResolution),
    ICALL("set_alphamapResolution", TerrainData_Set_Custom_PropAlphamapResolution),
    ICALL("get_alphamapWidth", TerrainData_Get_Custom_PropAlphamapResolution),
    ICALL("get_alphamapHeight", TerrainData_Get_Custom_PropAlphamapResolution),
    ICALL("get_baseMapResolution", TerrainData_Get_Custom_PropBaseMapResolution),
    ICALL("set_baseMapResolution", TerrainData_Set_Custom_PropBaseMapResolution),
    ICALL("Internal_SetAlphamaps", TerrainData_CUSTOM_Internal_SetAlphamaps),
    ICALL("RecalculateBasemapIfDirty", TerrainData_CUSTOM_RecalculateBasemapIfDirty),
    ICALL("SetBasemapDirty", TerrainData_CUSTOM_SetBasemapDirty),
    ICALL("GetAlphamapTexture", TerrainData_CUSTOM_GetAlphamapTexture),
    ICALL("get_alphamapTextureCount", TerrainData_Get_Custom_PropAlphamapTextureCount),
    ICALL("get_splatPrototypes", TerrainData_Get_Custom_PropSplatPrototypes),
    ICALL("set_splatPrototypes", TerrainData_Set_Custom_PropSplatPrototypes),
    ICALL("AddTree", TerrainData_CUSTOM_AddTree),
    ICALL("INTERNAL_CALL_RemoveTrees", TerrainData_CUSTOM_INTERNAL_CALL_RemoveTrees),
};
// Fails the build when an entry is added or dropped without changing this number, so a call cannot
// vanish from the table unnoticed.
static_assert(std::size(kTerrainDataInternalCalls) == 68, "the terrain data's 68 calls");
#undef ICALL
} // namespace

void ExportTerrainDataBindings()
{
    // Has to run before any script uses the terrain data class, because Mono cannot resolve an
    // internal call that has not been registered.
    Scripting::RegisterInternalCalls(kTerrainDataInternalCalls);
}
