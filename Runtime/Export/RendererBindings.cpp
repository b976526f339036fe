// Scripts and renderers: "OrvikEngine.Renderer", property blocks and the other drawing components.
#include "Runtime/Export/GraphicsBindingsTable.h"
#include "Runtime/Export/ReflectionProbeBlendList.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <vector>

#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Graphics/GameObjectBounds.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Each of these wrappers is built from the managed object a script passes and used as a temporary:
// `->` reaches the native object for one call, while GetPtr gives a pointer that the callers here
// test for null where null is a legal argument.
typedef ReadOnlyScriptingObjectOfType<Renderer> RendererArg;
typedef ReadOnlyScriptingObjectOfType<Material> MaterialArg;
typedef ReadOnlyScriptingObjectOfType<Texture> TextureArg;
// Unlike the three above, this one reads and writes a native pointer kept inside the managed
// object. MaterialPropertyBlock_CUSTOM_InitBlock stores that pointer and
// MaterialPropertyBlock_CUSTOM_DestroyBlock resets it to null, so the managed object decides how
// long the native block is reachable from scripts.
typedef ScriptingObjectWithIntPtrField<MaterialPropertyBlock> PropertyBlockArg;

// A block a script made: the managed object owns one reference; the last
// release frees it.
class ScriptingPropertyBlock : public MaterialPropertyBlock
{
public:
    // Starts at 1 to count the managed object's own reference, so no separate acquire is needed
    // after construction. It is atomic so that holders on different threads can release without a
    // lock.
    std::atomic<uint32_t> refCount{1};
};

// The wrapper of the object a reference names (loaded when needed), or null
// when it names nothing of the class.
template <class T> MonoObject* WrapperOfReference(const PPtr<T>& reference)
{
    // Nothing is instantiated on this path, in contrast to GetAndAssignInstantiatedMaterial.
    // Getters that must hand back exactly what the renderer refers to go through here.
    return Scripting::ScriptingWrapperFor(dynamic_pptr_cast<T*>(reference));
}

// The box is computed from the whole game object, not read from the renderer. The bounds property
// and the reflection probe query share this function, so a script sees the same box that the probe
// selection uses. A renderer without a game object yields AABB::zero instead of failing.
AABB WorldBoundsOf(Renderer& renderer)
{
    Orvik::GameObject* go = renderer.GetGameObjectPtr();
    return go != nullptr ? CalculateWorldAABB(*go) : AABB::zero;
}

// Gives the element class for the material arrays and the class of the typed null returned for an
// empty material list, so all three getters that need it agree on it.
MonoClass* MaterialClass()
{
    return GetScriptingManager().ClassIDToScriptingClass(CLASS_Material);
}

// ---- Renderer

MonoObject* Renderer_Get_Custom_PropStaticBatchRootTransform(MonoObject* self)
{
    // The stored reference is resolved on each read, so a root that can no longer be found reads
    // as null.
    return WrapperOfReference(RendererArg(self)->GetStaticBatchRoot());
}
void Renderer_Set_Custom_PropStaticBatchRootTransform(MonoObject* self, MonoObject* root)
{
    // Only the instance ID is taken from the wrapper. The native Transform is not looked up here,
    // so the reference is stored without checking that it still resolves.
    RendererArg(self)->SetStaticBatchRoot(PPtr<Transform>(Scripting::GetInstanceIDFromScriptingWrapper(root)));
}
int Renderer_Get_Custom_PropStaticBatchIndex(MonoObject* self)
{
    return RendererArg(self)->GetStaticBatchIndex();
}

// Grows the material list to reach the index (never shrinks it), then sets
// that material's subset.
void Renderer_CUSTOM_SetSubsetIndex(MonoObject* self, int index, int subsetIndex)
{
    // Taken as a reference once because up to three calls follow on the same renderer.
    Renderer& renderer = *RendererArg(self);
    // The list holds at most INT_MAX materials: the last index has no room.
    if (index == INT_MAX)
        Scripting::RaiseArgumentException("Material index %d is out of range.", index);
    // The new length is index + 1, which is why INT_MAX has to be rejected first: adding one to it
    // would overflow. With 2 materials and index 4, the list becomes 5 long and slots 2 and 3
    // appear along the way. With index 1 the list is left alone.
    if (index >= renderer.GetMaterialCount())
        renderer.SetMaterialCount(index + 1);
    renderer.SetSubsetIndex(index, subsetIndex);
}

bool Renderer_Get_Custom_PropIsPartOfStaticBatch(MonoObject* self)
{
    // Index 0 stands for "in no batch", so an index of 3 gives true and 0 gives false. The answer
    // is derived on each call and no separate flag has to be kept in step.
    return RendererArg(self)->GetStaticBatchIndex() != 0;
}
void Renderer_CUSTOM_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = RendererArg(self)->GetWorldToLocalMatrix();
}
void Renderer_CUSTOM_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = RendererArg(self)->GetLocalToWorldMatrix();
}
bool Renderer_Get_Custom_PropEnabled(MonoObject* self)
{
    return RendererArg(self)->GetEnabled();
}
void Renderer_Set_Custom_PropEnabled(MonoObject* self, unsigned char enabled)
{
    // The managed bool arrives as one byte. Comparing with zero turns every nonzero byte into
    // true, so a byte of 2 counts the same as 1. The other bool setters below do the same.
    RendererArg(self)->SetEnabled(enabled != 0);
}
int Renderer_Get_Custom_PropShadowCastingMode(MonoObject* self)
{
    return RendererArg(self)->GetShadowCastingMode();
}
void Renderer_Set_Custom_PropShadowCastingMode(MonoObject* self, int mode)
{
    // The integer is handed over as it came, with no range check in this binding.
    RendererArg(self)->SetShadowCastingMode(mode);
}
bool Renderer_Get_Custom_PropCastShadows(MonoObject* self)
{
    // A two-valued view of the shadow casting mode: every mode other than off reads as true,
    // including modes that are neither off nor on.
    return RendererArg(self)->GetShadowCastingMode() != kShadowCastingOff;
}
void Renderer_Set_Custom_PropCastShadows(MonoObject* self, unsigned char cast)
{
    // Writing true stores kShadowCastingOn whatever the mode was. Reading castShadows and writing
    // the same value back is therefore not neutral: a mode that is neither off nor on reads as
    // true and comes back as plain on. Code that must keep such a mode has to use
    // shadowCastingMode.
    RendererArg(self)->SetShadowCastingMode(cast != 0 ? kShadowCastingOn : kShadowCastingOff);
}
bool Renderer_Get_Custom_PropReceiveShadows(MonoObject* self)
{
    return RendererArg(self)->GetReceiveShadows();
}
void Renderer_Set_Custom_PropReceiveShadows(MonoObject* self, unsigned char receive)
{
    RendererArg(self)->SetReceiveShadows(receive != 0);
}

// Slot 0 holds the renderer's own copy from now on.
MonoObject* Renderer_Get_Custom_PropMaterial(MonoObject* self)
{
    // Reading this property changes the renderer, since the call both creates and assigns the
    // copy. Code that only wants to look at the material should use sharedMaterial, which leaves
    // slot 0 as it is.
    return Scripting::ScriptingWrapperFor(RendererArg(self)->GetAndAssignInstantiatedMaterial(0, false));
}
// Slot 0 takes the reference; the list never shrinks and no copy is made.
void Renderer_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    // This function is registered for both set_material and set_sharedMaterial, so a change here
    // affects both properties.
    Renderer& renderer = *RendererArg(self);
    // Only an empty list is resized, just enough for slot 0 to exist before it is written. A
    // renderer with 3 materials keeps slots 1 and 2 untouched.
    if (renderer.GetMaterialCount() < 1)
        renderer.SetMaterialCount(1);
    // The reference is built from the wrapper's instance ID, without resolving the material. The
    // array setter below works differently: it resolves each element first.
    renderer.SetMaterial(PPtr<Material>(Scripting::GetInstanceIDFromScriptingWrapper(material)), 0);
}
MonoObject* Renderer_Get_Custom_PropSharedMaterial(MonoObject* self)
{
    Renderer& renderer = *RendererArg(self);
    // Slot 0 does not exist in an empty list, so this test must come before GetMaterial(0). The
    // result is a null of the material class.
    if (renderer.GetMaterialCount() == 0)
        return Scripting::ScriptingObjectNULL(MaterialClass());
    return WrapperOfReference(renderer.GetMaterial(0));
}

MonoArray* Renderer_Get_Custom_PropMaterials(MonoObject* self)
{
    Renderer& renderer = *RendererArg(self);
    // The length is read once and used for both the array and the loop. A renderer with no
    // materials gives an empty array, not null.
    const int count = renderer.GetMaterialCount();
    MonoArray* array = scripting_array_new(MaterialClass(), sizeof(void*), static_cast<uintptr_t>(count));
    // Every slot goes through the same call as the material property, so after one read of
    // materials all slots hold the renderer's own copies. Calling this in a loop just to inspect
    // materials is costly in a way that sharedMaterials is not.
    for (int i = 0; i < count; ++i)
        scripting_array_set_reference(array, i, Scripting::ScriptingWrapperFor(renderer.GetAndAssignInstantiatedMaterial(i, false)));
    return array;
}

// The list becomes exactly as long as the array; a null element or a
// destroyed material leaves an empty slot.
void Renderer_Set_Custom_PropMaterials(MonoObject* self, MonoArray* materials)
{
    // Checked before the renderer is touched, so a null array leaves the current material list as
    // it was. This is different from a null element, which is accepted.
    if (materials == nullptr)
        Scripting::RaiseNullException("material array is null");
    Renderer& renderer = *RendererArg(self);
    // An empty array is valid and empties the list. This setter also serves both set_materials and
    // set_sharedMaterials.
    const int count = Scripting::GetArrayLength(materials);
    // The resize comes first so that each index in the loop below has a slot. With 3 slots and an
    // array of 2, the third slot is dropped; with an array of 5, two slots are added and then
    // filled.
    renderer.SetMaterialCount(count);
    for (int i = 0; i < count; ++i)
    {
        // The element is resolved to a native pointer instead of copying its instance ID. That is
        // what makes a destroyed material end up as an empty slot here, while the single-material
        // setter keeps the ID it was given.
        const Material* material = MaterialArg(Scripting::GetScriptingArrayObjectElementNoRefImpl(materials, i)).GetPtr();
        renderer.SetMaterial(PPtr<Material>(material), i);
    }
}

MonoArray* Renderer_Get_Custom_PropSharedMaterials(MonoObject* self)
{
    Renderer& renderer = *RendererArg(self);
    // Collects instance IDs instead of object pointers, so this loop neither loads nor copies a
    // material. The IDs stay in slot order with duplicates kept, which makes the array index equal
    // to the slot index.
    std::vector<int> ids;
    ids.reserve(static_cast<size_t>(renderer.GetMaterialCount()));
    for (const PPtr<Material>& material : renderer.GetMaterialArray())
        ids.push_back(material.GetInstanceID());
    MonoArray* array = scripting_array_new(MaterialClass(), sizeof(void*), ids.size());
    // One call turns the whole ID list into wrappers. The array was created with ids.size()
    // elements, so the two lengths match by construction.
    Scripting::FillScriptingArrayFromOrvikObjects(array, ids);
    return array;
}

AABB Renderer_Get_Custom_PropBounds(MonoObject* self)
{
    // Returned by value, whereas the matrices and vectors of the INTERNAL_ accessors are written
    // through a pointer. Each native signature has to agree with its managed declaration, so the
    // two styles can't be swapped on this side alone.
    return WorldBoundsOf(*RendererArg(self));
}
int Renderer_Get_Custom_PropLightmapIndex(MonoObject* self)
{
    // lightmapIndex deals with the static lightmap only. The dynamic lightmap is reached here just
    // through the realtime scale and offset accessors below.
    return RendererArg(self)->GetLightmapIndexInt(kStaticLightmap);
}
void Renderer_Set_Custom_PropLightmapIndex(MonoObject* self, int index)
{
    RendererArg(self)->SetLightmapIndexInt(index, kStaticLightmap);
}
void Renderer_CUSTOM_INTERNAL_get_lightmapScaleOffset(MonoObject* self, Vector4f* value)
{
    *value = RendererArg(self)->GetLightmapST(kStaticLightmap);
}
void Renderer_CUSTOM_INTERNAL_set_lightmapScaleOffset(MonoObject* self, const Vector4f* value)
{
    // The same native setter serves both lightmaps, and the second argument alone picks which one
    // changes. Mixing up the two constants would compile and silently write the other lightmap's
    // values.
    RendererArg(self)->SetLightmapST(*value, kStaticLightmap);
}
void Renderer_CUSTOM_INTERNAL_get_realtimeLightmapScaleOffset(MonoObject* self, Vector4f* value)
{
    *value = RendererArg(self)->GetLightmapST(kDynamicLightmap);
}
void Renderer_CUSTOM_INTERNAL_set_realtimeLightmapScaleOffset(MonoObject* self, const Vector4f* value)
{
    // Counterpart of the static setter above; writing here leaves the static lightmap's scale and
    // offset alone.
    RendererArg(self)->SetLightmapST(*value, kDynamicLightmap);
}
bool Renderer_Get_Custom_PropIsVisible(MonoObject* self)
{
    return RendererArg(self)->IsVisibleInScene();
}
bool Renderer_Get_Custom_PropUseLightProbes(MonoObject* self)
{
    // Only usage 1 reads as true. Any other stored usage, not just 0, reads as false.
    return RendererArg(self)->GetLightProbeUsage() == 1;
}
void Renderer_Set_Custom_PropUseLightProbes(MonoObject* self, unsigned char use)
{
    // Stores exactly 0 or 1, so a usage outside those two values is lost once a script writes this
    // property.
    RendererArg(self)->SetLightProbeUsage(use != 0 ? 1 : 0);
}
MonoObject* Renderer_Get_Custom_PropProbeAnchor(MonoObject* self)
{
    // The anchor is optional: a reference that names no Transform comes back as null, and the
    // probe query further down passes that null on as well.
    return WrapperOfReference(RendererArg(self)->GetProbeAnchor());
}
void Renderer_Set_Custom_PropProbeAnchor(MonoObject* self, MonoObject* anchor)
{
    // As with the static batch root, the instance ID is stored without resolving the Transform, so
    // the lookup happens when the anchor is read.
    RendererArg(self)->SetProbeAnchor(PPtr<Transform>(Scripting::GetInstanceIDFromScriptingWrapper(anchor)));
}
int Renderer_Get_Custom_PropReflectionProbeUsage(MonoObject* self)
{
    return RendererArg(self)->GetReflectionProbeUsage();
}
void Renderer_Set_Custom_PropReflectionProbeUsage(MonoObject* self, int usage)
{
    // The usage is stored unchecked and later passed as it is to the reflection probe query.
    RendererArg(self)->SetReflectionProbeUsage(usage);
}

// A null block, or one already released, clears the renderer's block.
void Renderer_CUSTOM_SetPropertyBlock(MonoObject* self, MonoObject* properties)
{
    Renderer& renderer = *RendererArg(self);
    // A block that was released reads as null here because
    // MaterialPropertyBlock_CUSTOM_DestroyBlock resets the pointer in the managed object. Without
    // that reset this would be a dangling pointer instead of the "clear" case.
    const MaterialPropertyBlock* block = PropertyBlockArg(properties).GetPtr();
    if (block == nullptr)
        renderer.ClearPropertyBlock();
    else
        renderer.SetPropertyBlock(*block);
}
void Renderer_CUSTOM_GetPropertyBlock(MonoObject* self, MonoObject* dest)
{
    // The caller supplies the block to be filled, so null can't be given a meaning as it is in
    // SetPropertyBlock: there is nowhere to write. A block that was already destroyed raises the
    // same exception as a null one.
    MaterialPropertyBlock* block = PropertyBlockArg(dest).GetPtr();
    if (block == nullptr)
        Scripting::RaiseNullException("dest property block is null");
    RendererArg(self)->GetPropertyBlock(*block);
}

MonoString* Renderer_Get_Custom_PropSortingLayerName(MonoObject* self)
{
    Renderer& renderer = *RendererArg(self);
    // Each read builds a new managed string, so scripts that compare layers every frame are
    // cheaper with sortingLayerID.
    return MonoStringNew(renderer.GetSortingLayerName());
}
void Renderer_Set_Custom_PropSortingLayerName(MonoObject* self, MonoString* name)
{
    Renderer& renderer = *RendererArg(self);
    // The temporary ICallString lives until the end of this statement, so the converted text is
    // available for the whole call but not afterwards.
    renderer.SetSortingLayerName(ICallString(name).AsUTF8());
}
int Renderer_Get_Custom_PropSortingLayerID(MonoObject* self)
{
    return RendererArg(self)->GetSortingLayerID();
}
void Renderer_Set_Custom_PropSortingLayerID(MonoObject* self, int id)
{
    RendererArg(self)->SetSortingLayerID(id);
}
int Renderer_Get_Custom_PropSortingOrder(MonoObject* self)
{
    return RendererArg(self)->GetSortingOrder();
}
void Renderer_Set_Custom_PropSortingOrder(MonoObject* self, int order)
{
    // The order is stored in 16 bits while scripts pass 32. Values from -32768 to 32767 survive;
    // outside that range only the low 16 bits are kept, so 40000 reads back as -25536 and 65536 as
    // 0.
    RendererArg(self)->SetSortingOrder(static_cast<SInt16>(order));
}

// Fills the list with the probes reflecting on the renderer; its item array
// is kept when long enough (elements past the count keep what they held).
void Renderer_CUSTOM_GetClosestReflectionProbesInternal(MonoObject* self, MonoObject* result)
{
    Renderer& renderer = *RendererArg(self);
    // Resolved to a Transform here because the query takes a pointer. An unset anchor gives null,
    // which is passed on together with the bounds.
    const Transform* anchor = dynamic_pptr_cast<Transform*>(renderer.GetProbeAnchor());
    // The list is validated inside this call, which raises for a null or wrongly typed list before
    // any probe is searched. The bounds are computed before that, as an argument.
    FillReflectionProbeBlendInfoList(result, WorldBoundsOf(renderer), anchor, renderer.GetReflectionProbeUsage());
}

// ---- MaterialPropertyBlock

void MaterialPropertyBlock_CUSTOM_InitBlock(MonoObject* self)
{
    // Must run once per managed object, before any other member of the block, since the others
    // read the pointer stored here. The block is created as a ScriptingPropertyBlock, and
    // MaterialPropertyBlock_CUSTOM_DestroyBlock relies on that type and on the same memory label.
    PropertyBlockArg(self).SetPtr(ORVIK_NEW(ScriptingPropertyBlock, kMemRenderer)());
}

void MaterialPropertyBlock_CUSTOM_DestroyBlock(MonoObject* self)
{
    PropertyBlockArg arg(self);
    // A null pointer means the block was never initialised or has already been destroyed. Both are
    // accepted quietly, so calling DestroyBlock twice releases only one reference.
    MaterialPropertyBlock* block = arg.GetPtr();
    if (block == nullptr)
        return;
    // The managed object gives up its pointer before the reference is dropped. From here on
    // scripts can't reach the block, even if other holders keep the native object alive for
    // longer.
    arg.SetPtr(nullptr);
    // The managed object stores the base type, and this cast is valid only because InitBlock
    // creates the derived one. Storing a plain MaterialPropertyBlock in a script object would make
    // refCount read memory outside the object.
    ScriptingPropertyBlock* owned = static_cast<ScriptingPropertyBlock*>(block);
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference
    // and the block is deleted, while 2 leaves one holder. The release half publishes this
    // thread's writes to the block; the acquire half lets the deleting thread see the writes of
    // all earlier releasers before it destroys the object.
    if (owned->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ORVIK_DELETE(owned, kMemRenderer);
}

// Scripts set floats every frame: a float already stored under the name is
// overwritten here in place, anything else (no record yet, or a first record
// of another shape, which is reported) takes the block's own path.
void MaterialPropertyBlock_CUSTOM_SetFloat(MonoObject* self, int nameID, float value)
{
    // A reference is taken, not a pointer to test: setting a value needs a block that was
    // initialised and not yet destroyed. The same holds for the other set, add, get and clear
    // calls.
    MaterialPropertyBlock& block = PropertyBlockArg(self).GetRef();
    // A linear search over the records in their stored order. It costs little for the few
    // properties a block usually has, and it avoids building a property name when the fast case
    // applies.
    for (const MaterialPropertyBlock::Property *p = block.GetPropertiesBegin(), *end = block.GetPropertiesEnd(); p != end; ++p)
    {
        if (p->name != nameID)
            continue;
        // All three must be 1 for the record to own exactly one float. A vector is recorded as 1
        // by 4 and a matrix as 4 by 4, so writing one float into those would change a single
        // component and leave the rest stale.
        if (p->rows == 1 && p->cols == 1 && p->arraySize == 1)
        {
            // The values belong to this very block, which is not const.
            const_cast<float*>(block.GetValuesBegin())[p->offset] = value;
            // Only the value changed: the record, its offset and the size of the block stay the
            // same, so nothing has to be rebuilt.
            return;
        }
        // Stops at the first record with this name even though its shape did not fit. A later
        // record of the same name is not considered, so the fast path can't update a duplicate
        // behind the one that comes first.
        break;
    }
    // FromIndex wraps the same integer that the loop compared with p->name, so both paths address
    // the same property.
    block.ReplacePropertyFloat(Kromel::FastPropertyName::FromIndex(nameID), value);
}
void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetVector(MonoObject* self, int nameID, const Vector4f* value)
{
    // The vector comes in by pointer, as with the other INTERNAL_CALL_ members, and is
    // dereferenced without a test.
    PropertyBlockArg(self).GetRef().ReplacePropertyVector(Kromel::FastPropertyName::FromIndex(nameID), *value);
}
void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetColor(MonoObject* self, int nameID, const ColorRGBAf* value)
{
    // Colours take their own call instead of being passed as a four-float vector, and the add
    // function below does likewise. Keep the two on the colour path together, so a colour set and
    // a colour added are treated alike.
    PropertyBlockArg(self).GetRef().ReplacePropertyColor(Kromel::FastPropertyName::FromIndex(nameID), *value);
}
void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetMatrix(MonoObject* self, int nameID, const Matrix4x4f* value)
{
    PropertyBlockArg(self).GetRef().ReplacePropertyMatrix(Kromel::FastPropertyName::FromIndex(nameID), *value);
}
// The texture is checked before the block: a bad texture only logs.
void MaterialPropertyBlock_CUSTOM_SetTexture(MonoObject* self, int nameID, MonoObject* value)
{
    // Null covers an argument that is null as well as one with no native texture behind it.
    const Texture* texture = TextureArg(value).GetPtr();
    if (texture == nullptr)
    {
        // Reported in the log without raising, so the script carries on and the block keeps
        // whatever it held under this name.
        ErrorString("Invalid argument for SetTexture()");
        return;
    }
    // The block receives the texture's dimension and ID, not the object or a reference to it.
    // MaterialPropertyBlock_CUSTOM_GetTexture therefore has to look the texture up again by that
    // ID.
    PropertyBlockArg(self).GetRef().ReplacePropertyTexture(Kromel::FastPropertyName::FromIndex(nameID),
                                                           static_cast<TextureDimension>(texture->GetDimension()), texture->GetTextureID());
}

void MaterialPropertyBlock_CUSTOM_AddFloat(MonoObject* self, int nameID, float value)
{
    // The three numbers are rows, columns and array size; 1, 1, 1 is precisely the shape the fast
    // path of MaterialPropertyBlock_CUSTOM_SetFloat accepts. Unlike that function, this one does
    // no search of its own for an existing record before adding.
    PropertyBlockArg(self).GetRef().AddProperty(Kromel::FastPropertyName::FromIndex(nameID), &value, 1, 1, 1);
}
void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddVector(MonoObject* self, int nameID, const Vector4f* value)
{
    // One row of four columns, so four floats are read from the vector.
    PropertyBlockArg(self).GetRef().AddProperty(Kromel::FastPropertyName::FromIndex(nameID), value->GetPtr(), 1, 4, 1);
}
void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddColor(MonoObject* self, int nameID, const ColorRGBAf* value)
{
    // AddPropertyColor takes the colour itself, so no row or column count is spelled out here as
    // it is for the vector.
    PropertyBlockArg(self).GetRef().AddPropertyColor(Kromel::FastPropertyName::FromIndex(nameID), *value);
}
void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddMatrix(MonoObject* self, int nameID, const Matrix4x4f* value)
{
    // Four rows by four columns, so all 16 floats of the matrix are read from the pointer.
    PropertyBlockArg(self).GetRef().AddProperty(Kromel::FastPropertyName::FromIndex(nameID), value->GetPtr(), 4, 4, 1);
}
void MaterialPropertyBlock_CUSTOM_AddTexture(MonoObject* self, int nameID, MonoObject* value)
{
    // Same rule as in SetTexture: the texture is resolved first, and on failure the block isn't
    // even looked at, so a bad texture together with a destroyed block produces just the log
    // message.
    const Texture* texture = TextureArg(value).GetPtr();
    if (texture == nullptr)
    {
        ErrorString("Invalid argument for AddTexture()");
        return;
    }
    // Dimension and ID are read from the texture at this moment, and no later change to the
    // texture object passes through this call.
    PropertyBlockArg(self).GetRef().AddPropertyTexture(Kromel::FastPropertyName::FromIndex(nameID),
                                                       static_cast<TextureDimension>(texture->GetDimension()), texture->GetTextureID());
}

// Missing values read 0, the zero vector, the identity and null.
float MaterialPropertyBlock_CUSTOM_GetFloat(MonoObject* self, int nameID)
{
    // The pointer refers to storage inside the block, so it is read at once and not kept: later
    // changes to the block could move or overwrite the value.
    const float* value = PropertyBlockArg(self).GetRef().FindFloat(Kromel::FastPropertyName::FromIndex(nameID));
    return value != nullptr ? *value : 0.0f;
}
Vector4f MaterialPropertyBlock_CUSTOM_GetVector(MonoObject* self, int nameID)
{
    const Vector4f* value = PropertyBlockArg(self).GetRef().FindVector(Kromel::FastPropertyName::FromIndex(nameID));
    // Returned as a copy, which stays valid when the block is changed or destroyed. A script can't
    // tell a stored zero vector from a missing one.
    return value != nullptr ? *value : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}
Matrix4x4f MaterialPropertyBlock_CUSTOM_GetMatrix(MonoObject* self, int nameID)
{
    const Matrix4x4f* value = PropertyBlockArg(self).GetRef().FindMatrix(Kromel::FastPropertyName::FromIndex(nameID));
    // Falls back to the identity, not to zeros, so a script that multiplies by a missing matrix
    // leaves its input unchanged.
    return value != nullptr ? *value : Matrix4x4f::identity;
}
MonoObject* MaterialPropertyBlock_CUSTOM_GetTexture(MonoObject* self, int nameID)
{
    // Reverses what SetTexture stored: name to ID here, ID to texture object on the next line. If
    // the second lookup finds nothing, the script gets null although the block still has a record.
    const TextureID id = PropertyBlockArg(self).GetRef().FindTexture(Kromel::FastPropertyName::FromIndex(nameID));
    return Scripting::ScriptingWrapperFor(Texture::FindTextureByID(id));
}
void MaterialPropertyBlock_CUSTOM_Clear(MonoObject* self)
{
    // Empties the block but keeps the native object, so the same block can be filled again right
    // away. Only DestroyBlock gives up the object itself.
    PropertyBlockArg(self).GetRef().Clear();
}

// ---- Projector: its fields, unchecked

typedef ReadOnlyScriptingObjectOfType<Projector> ProjectorArg;

// These accessors read and write the projector's members directly, with no setter in between. Near
// and far are stored independently, so a near plane beyond the far plane is kept as given, and a
// script may set the two in either order.
float Projector_Get_Custom_PropNearClipPlane(MonoObject* self)
{
    return ProjectorArg(self)->m_NearClipPlane;
}
void Projector_Set_Custom_PropNearClipPlane(MonoObject* self, float value)
{
    ProjectorArg(self)->m_NearClipPlane = value;
}
float Projector_Get_Custom_PropFarClipPlane(MonoObject* self)
{
    return ProjectorArg(self)->m_FarClipPlane;
}
void Projector_Set_Custom_PropFarClipPlane(MonoObject* self, float value)
{
    ProjectorArg(self)->m_FarClipPlane = value;
}
float Projector_Get_Custom_PropFieldOfView(MonoObject* self)
{
    return ProjectorArg(self)->m_FieldOfView;
}
void Projector_Set_Custom_PropFieldOfView(MonoObject* self, float value)
{
    ProjectorArg(self)->m_FieldOfView = value;
}
float Projector_Get_Custom_PropAspectRatio(MonoObject* self)
{
    return ProjectorArg(self)->m_AspectRatio;
}
void Projector_Set_Custom_PropAspectRatio(MonoObject* self, float value)
{
    ProjectorArg(self)->m_AspectRatio = value;
}
bool Projector_Get_Custom_PropOrthographic(MonoObject* self)
{
    return ProjectorArg(self)->m_Orthographic;
}
void Projector_Set_Custom_PropOrthographic(MonoObject* self, unsigned char value)
{
    // The byte is reduced to a real bool before it is stored, so the member holds no other value.
    ProjectorArg(self)->m_Orthographic = value != 0;
}
float Projector_Get_Custom_PropOrthographicSize(MonoObject* self)
{
    return ProjectorArg(self)->m_OrthographicSize;
}
void Projector_Set_Custom_PropOrthographicSize(MonoObject* self, float value)
{
    ProjectorArg(self)->m_OrthographicSize = value;
}
int Projector_Get_Custom_PropIgnoreLayers(MonoObject* self)
{
    // The mask is unsigned in the projector and signed in scripts. The conversion keeps the bits,
    // so a mask with all 32 bits set reads as -1.
    return static_cast<int>(ProjectorArg(self)->m_IgnoreLayers);
}
void Projector_Set_Custom_PropIgnoreLayers(MonoObject* self, int value)
{
    // The reverse of the getter: -1 is stored as 0xFFFFFFFF, so a script gets back the same number
    // it wrote.
    ProjectorArg(self)->m_IgnoreLayers = static_cast<UInt32>(value);
}
MonoObject* Projector_Get_Custom_PropMaterial(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(ProjectorArg(self)->GetMaterial());
}
// The reference is stored as it is, a destroyed material's included.
void Projector_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    // The member is declared for the general Object type, so no check for a material happens on
    // this write. The getter goes through GetMaterial instead of reading the member directly.
    ProjectorArg(self)->m_Material = PPtr<Object>(Scripting::GetInstanceIDFromScriptingWrapper(material));
}

// ---- LensFlare

typedef ReadOnlyScriptingObjectOfType<LensFlare> LensFlareArg;

MonoObject* LensFlare_Get_Custom_PropFlare(MonoObject* self)
{
    // Resolved through GetFlare, so the wrapper is made from the native object found at the time
    // of the read.
    return Scripting::ScriptingWrapperFor(LensFlareArg(self)->GetFlare());
}
void LensFlare_Set_Custom_PropFlare(MonoObject* self, MonoObject* flare)
{
    // The flare is resolved to a native pointer before it is passed on, unlike the projector's
    // material, which is stored by ID.
    LensFlareArg(self)->SetFlare(ReadOnlyScriptingObjectOfType<Flare>(flare).GetPtr());
}
float LensFlare_Get_Custom_PropBrightness(MonoObject* self)
{
    return LensFlareArg(self)->m_Brightness;
}
void LensFlare_Set_Custom_PropBrightness(MonoObject* self, float value)
{
    // Reads take the member directly but writes go through the setter, here and for fade speed and
    // colour. Assigning the member instead, as the projector accessors do, would skip whatever
    // else the setter does.
    LensFlareArg(self)->SetBrightness(value);
}
float LensFlare_Get_Custom_PropFadeSpeed(MonoObject* self)
{
    return LensFlareArg(self)->m_FadeSpeed;
}
void LensFlare_Set_Custom_PropFadeSpeed(MonoObject* self, float value)
{
    LensFlareArg(self)->SetFadeSpeed(value);
}
void LensFlare_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    *value = LensFlareArg(self)->m_Color;
}
void LensFlare_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    // Dereferenced here, so the setter gets the colour itself and the script's storage is not
    // needed after the call.
    LensFlareArg(self)->SetColor(*value);
}

// ---- TrailRenderer: its fields, unchecked

typedef ReadOnlyScriptingObjectOfType<TrailRenderer> TrailRendererArg;

float TrailRenderer_Get_Custom_PropTime(MonoObject* self)
{
    return TrailRendererArg(self)->GetTime();
}
void TrailRenderer_Set_Custom_PropTime(MonoObject* self, float value)
{
    // The number is forwarded as the script gave it; a negative or very large time isn't filtered
    // out in this binding.
    TrailRendererArg(self)->SetTime(value);
}
float TrailRenderer_Get_Custom_PropStartWidth(MonoObject* self)
{
    return TrailRendererArg(self)->GetStartWidth();
}
void TrailRenderer_Set_Custom_PropStartWidth(MonoObject* self, float value)
{
    // Start and end width are set by separate calls here, while the line renderer below takes both
    // in one call.
    TrailRendererArg(self)->SetStartWidth(value);
}
float TrailRenderer_Get_Custom_PropEndWidth(MonoObject* self)
{
    return TrailRendererArg(self)->GetEndWidth();
}
void TrailRenderer_Set_Custom_PropEndWidth(MonoObject* self, float value)
{
    TrailRendererArg(self)->SetEndWidth(value);
}
bool TrailRenderer_Get_Custom_PropAutodestruct(MonoObject* self)
{
    return TrailRendererArg(self)->GetAutodestruct();
}
void TrailRenderer_Set_Custom_PropAutodestruct(MonoObject* self, unsigned char value)
{
    TrailRendererArg(self)->SetAutodestruct(value != 0);
}

// ---- LineRenderer

typedef ReadOnlyScriptingObjectOfType<LineRenderer> LineRendererArg;

void LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth(MonoObject* self, float start, float end)
{
    // Both widths change together, so a script that wants to alter one has to supply the other
    // again; no width getter is registered for the line renderer.
    LineRendererArg(self)->SetWidth(start, end);
}
// Each channel clamped to 0..1 and rounded to a byte; the bounds stay.
void LineRenderer_CUSTOM_INTERNAL_CALL_SetColors(MonoObject* self, const ColorRGBAf* start, const ColorRGBAf* end)
{
    // Because channels end up as bytes, values outside the range are cut: 1.5 is stored as 255 and
    // -0.2 as 0, while 0.2 becomes 51.
    LineRendererArg(self)->SetColors(*start, *end);
}
void LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount(MonoObject* self, int count)
{
    // The count is forwarded unchanged, with no check in this binding.
    LineRendererArg(self)->SetVertexCount(count);
}
void LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition(MonoObject* self, int index, const Vector3f* position)
{
    // The index is likewise passed on as it is. Each call sets one position, so a line of 100
    // points takes 100 calls from the script.
    LineRendererArg(self)->SetPosition(index, *position);
}
bool LineRenderer_Get_Custom_PropUseWorldSpace(MonoObject* self)
{
    return LineRendererArg(self)->GetUseWorldSpace();
}
void LineRenderer_Set_Custom_PropUseWorldSpace(MonoObject* self, unsigned char value)
{
    LineRendererArg(self)->SetUseWorldSpace(value != 0);
}

// ---- OcclusionArea, Skybox, OcclusionPortal

typedef ReadOnlyScriptingObjectOfType<OcclusionArea> OcclusionAreaArg;

void OcclusionArea_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    *value = OcclusionAreaArg(self)->GetCenter();
}
void OcclusionArea_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f* value)
{
    // Center and size are set separately, so between the two calls the area briefly combines the
    // new center with the old size.
    OcclusionAreaArg(self)->SetCenter(*value);
}
void OcclusionArea_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector3f* value)
{
    *value = OcclusionAreaArg(self)->GetSize();
}
void OcclusionArea_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector3f* value)
{
    OcclusionAreaArg(self)->SetSize(*value);
}

MonoObject* Skybox_Get_Custom_PropMaterial(MonoObject* self)
{
    // Wraps the material the skybox itself refers to, so editing it from a script affects whoever
    // else uses that material.
    return Scripting::ScriptingWrapperFor(ReadOnlyScriptingObjectOfType<Skybox>(self)->GetMaterial());
}
void Skybox_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    // The material is resolved first and passed as a pointer, so a destroyed material arrives as
    // null. The projector's setter, by contrast, would keep its ID.
    ReadOnlyScriptingObjectOfType<Skybox>(self)->SetMaterial(MaterialArg(material).GetPtr());
}

bool OcclusionPortal_Get_Custom_PropOpen(MonoObject* self)
{
    return ReadOnlyScriptingObjectOfType<OcclusionPortal>(self)->GetIsOpen();
}
void OcclusionPortal_Set_Custom_PropOpen(MonoObject* self, unsigned char open)
{
    // The byte is reduced to true or false before it reaches the portal, as in the other bool
    // setters.
    ReadOnlyScriptingObjectOfType<OcclusionPortal>(self)->SetIsOpen(open != 0);
}
} // namespace

// Builds one table row. #Class turns the class into text and the adjacent literals are joined, so
// (Skybox, "get_material", ...) gives "OrvikEngine.Skybox::get_material". The cast to const void*
// drops the function's signature, so the compiler can't notice a mismatch with the managed
// declaration: parameters and return type must be kept in step by hand, and the name must match
// exactly.
#define ORVIK_RENDERER_ICALL(Class, Member, Function)                                                                                      \
    {                                                                                                                                      \
        "OrvikEngine." #Class "::" Member, reinterpret_cast<const void*>(&Function)                                                        \
    }

// Each function of this group returns a view of one class's table, which makes its bindings
// reachable although the functions themselves are private to this file.
GraphicsInternalCallRange GetOcclusionAreaInternalCalls()
{
    // Static because the returned range describes this array and is used after the function has
    // returned. A plain local array would be gone by then. The other tables below are static for
    // the same reason.
    static const Scripting::InternalCall s_OcclusionArea[] = {
        ORVIK_RENDERER_ICALL(OcclusionArea, "INTERNAL_get_center", OcclusionArea_CUSTOM_INTERNAL_get_center),
        ORVIK_RENDERER_ICALL(OcclusionArea, "INTERNAL_set_center", OcclusionArea_CUSTOM_INTERNAL_set_center),
        ORVIK_RENDERER_ICALL(OcclusionArea, "INTERNAL_get_size", OcclusionArea_CUSTOM_INTERNAL_get_size),
        ORVIK_RENDERER_ICALL(OcclusionArea, "INTERNAL_set_size", OcclusionArea_CUSTOM_INTERNAL_set_size),
    };
    return MakeGraphicsInternalCallRange(s_OcclusionArea);
}

GraphicsInternalCallRange GetOcclusionPortalInternalCalls()
{
    static const Scripting::InternalCall s_OcclusionPortal[] = {
        ORVIK_RENDERER_ICALL(OcclusionPortal, "get_open", OcclusionPortal_Get_Custom_PropOpen),
        ORVIK_RENDERER_ICALL(OcclusionPortal, "set_open", OcclusionPortal_Set_Custom_PropOpen),
    };
    // The array is passed whole, not as a pointer, so its length is known from its type and adding
    // a row needs no separate count.
    return MakeGraphicsInternalCallRange(s_OcclusionPortal);
}

GraphicsInternalCallRange GetLensFlareInternalCalls()
{
    // Value types such as the colour use INTERNAL_ names and pass through a pointer, while floats
    // and object references use plain get_ and set_ names. A new row has to follow the form its
    // managed declaration uses.
    static const Scripting::InternalCall s_LensFlare[] = {
        ORVIK_RENDERER_ICALL(LensFlare, "get_flare", LensFlare_Get_Custom_PropFlare),
        ORVIK_RENDERER_ICALL(LensFlare, "set_flare", LensFlare_Set_Custom_PropFlare),
        ORVIK_RENDERER_ICALL(LensFlare, "get_brightness", LensFlare_Get_Custom_PropBrightness),
        ORVIK_RENDERER_ICALL(LensFlare, "set_brightness", LensFlare_Set_Custom_PropBrightness),
        ORVIK_RENDERER_ICALL(LensFlare, "get_fadeSpeed", LensFlare_Get_Custom_PropFadeSpeed),
        ORVIK_RENDERER_ICALL(LensFlare, "set_fadeSpeed", LensFlare_Set_Custom_PropFadeSpeed),
        ORVIK_RENDERER_ICALL(LensFlare, "INTERNAL_get_color", LensFlare_CUSTOM_INTERNAL_get_color),
        ORVIK_RENDERER_ICALL(LensFlare, "INTERNAL_set_color", LensFlare_CUSTOM_INTERNAL_set_color),
    };
    return MakeGraphicsInternalCallRange(s_LensFlare);
}

GraphicsInternalCallRange GetRendererInternalCalls()
{
    // Two pairs of rows share a function: set_material with set_sharedMaterial, and set_materials
    // with set_sharedMaterials. Only the getters differ between the shared and the own-copy
    // properties, because assigning makes no copy in either case.
    static const Scripting::InternalCall s_Renderer[] = {
        ORVIK_RENDERER_ICALL(Renderer, "get_staticBatchRootTransform", Renderer_Get_Custom_PropStaticBatchRootTransform),
        ORVIK_RENDERER_ICALL(Renderer, "set_staticBatchRootTransform", Renderer_Set_Custom_PropStaticBatchRootTransform),
        ORVIK_RENDERER_ICALL(Renderer, "get_staticBatchIndex", Renderer_Get_Custom_PropStaticBatchIndex),
        ORVIK_RENDERER_ICALL(Renderer, "SetSubsetIndex", Renderer_CUSTOM_SetSubsetIndex),
        ORVIK_RENDERER_ICALL(Renderer, "get_isPartOfStaticBatch", Renderer_Get_Custom_PropIsPartOfStaticBatch),
        ORVIK_RENDERER_ICALL(Renderer, "INTERNAL_get_worldToLocalMatrix", Renderer_CUSTOM_INTERNAL_get_worldToLocalMatrix),
        ORVIK_RENDERER_ICALL(Renderer, "INTERNAL_get_localToWorldMatrix", Renderer_CUSTOM_INTERNAL_get_localToWorldMatrix),
        ORVIK_RENDERER_ICALL(Renderer, "get_enabled", Renderer_Get_Custom_PropEnabled),
        ORVIK_RENDERER_ICALL(Renderer, "set_enabled", Renderer_Set_Custom_PropEnabled),
        ORVIK_RENDERER_ICALL(Renderer, "get_shadowCastingMode", Renderer_Get_Custom_PropShadowCastingMode),
        ORVIK_RENDERER_ICALL(Renderer, "set_shadowCastingMode", Renderer_Set_Custom_PropShadowCastingMode),
        ORVIK_RENDERER_ICALL(Renderer, "get_castShadows", Renderer_Get_Custom_PropCastShadows),
        ORVIK_RENDERER_ICALL(Renderer, "set_castShadows", Renderer_Set_Custom_PropCastShadows),
        ORVIK_RENDERER_ICALL(Renderer, "get_receiveShadows", Renderer_Get_Custom_PropReceiveShadows),
        ORVIK_RENDERER_ICALL(Renderer, "set_receiveShadows", Renderer_Set_Custom_PropReceiveShadows),
        ORVIK_RENDERER_ICALL(Renderer, "get_material", Renderer_Get_Custom_PropMaterial),
        ORVIK_RENDERER_ICALL(Renderer, "set_material", Renderer_Set_Custom_PropMaterial),
        ORVIK_RENDERER_ICALL(Renderer, "get_sharedMaterial", Renderer_Get_Custom_PropSharedMaterial),
        ORVIK_RENDERER_ICALL(Renderer, "set_sharedMaterial", Renderer_Set_Custom_PropMaterial),
        ORVIK_RENDERER_ICALL(Renderer, "get_materials", Renderer_Get_Custom_PropMaterials),
        ORVIK_RENDERER_ICALL(Renderer, "set_materials", Renderer_Set_Custom_PropMaterials),
        ORVIK_RENDERER_ICALL(Renderer, "get_sharedMaterials", Renderer_Get_Custom_PropSharedMaterials),
        ORVIK_RENDERER_ICALL(Renderer, "set_sharedMaterials", Renderer_Set_Custom_PropMaterials),
        ORVIK_RENDERER_ICALL(Renderer, "get_bounds", Renderer_Get_Custom_PropBounds),
        ORVIK_RENDERER_ICALL(Renderer, "get_lightmapIndex", Renderer_Get_Custom_PropLightmapIndex),
        ORVIK_RENDERER_ICALL(Renderer, "set_lightmapIndex", Renderer_Set_Custom_PropLightmapIndex),
        ORVIK_RENDERER_ICALL(Renderer, "INTERNAL_get_lightmapScaleOffset", Renderer_CUSTOM_INTERNAL_get_lightmapScaleOffset),
        ORVIK_RENDERER_ICALL(Renderer, "INTERNAL_set_lightmapScaleOffset", Renderer_CUSTOM_INTERNAL_set_lightmapScaleOffset),
        ORVIK_RENDERER_ICALL(Renderer, "INTERNAL_get_realtimeLightmapScaleOffset",
                             Renderer_CUSTOM_INTERNAL_get_realtimeLightmapScaleOffset),
        ORVIK_RENDERER_ICALL(Renderer, "INTERNAL_set_realtimeLightmapScaleOffset",
                             Renderer_CUSTOM_INTERNAL_set_realtimeLightmapScaleOffset),
        ORVIK_RENDERER_ICALL(Renderer, "get_isVisible", Renderer_Get_Custom_PropIsVisible),
        ORVIK_RENDERER_ICALL(Renderer, "get_useLightProbes", Renderer_Get_Custom_PropUseLightProbes),
        ORVIK_RENDERER_ICALL(Renderer, "set_useLightProbes", Renderer_Set_Custom_PropUseLightProbes),
        ORVIK_RENDERER_ICALL(Renderer, "get_probeAnchor", Renderer_Get_Custom_PropProbeAnchor),
        ORVIK_RENDERER_ICALL(Renderer, "set_probeAnchor", Renderer_Set_Custom_PropProbeAnchor),
        ORVIK_RENDERER_ICALL(Renderer, "get_reflectionProbeUsage", Renderer_Get_Custom_PropReflectionProbeUsage),
        ORVIK_RENDERER_ICALL(Renderer, "set_reflectionProbeUsage", Renderer_Set_Custom_PropReflectionProbeUsage),
        ORVIK_RENDERER_ICALL(Renderer, "SetPropertyBlock", Renderer_CUSTOM_SetPropertyBlock),
        ORVIK_RENDERER_ICALL(Renderer, "GetPropertyBlock", Renderer_CUSTOM_GetPropertyBlock),
        ORVIK_RENDERER_ICALL(Renderer, "get_sortingLayerName", Renderer_Get_Custom_PropSortingLayerName),
        ORVIK_RENDERER_ICALL(Renderer, "set_sortingLayerName", Renderer_Set_Custom_PropSortingLayerName),
        ORVIK_RENDERER_ICALL(Renderer, "get_sortingLayerID", Renderer_Get_Custom_PropSortingLayerID),
        ORVIK_RENDERER_ICALL(Renderer, "set_sortingLayerID", Renderer_Set_Custom_PropSortingLayerID),
        ORVIK_RENDERER_ICALL(Renderer, "get_sortingOrder", Renderer_Get_Custom_PropSortingOrder),
        ORVIK_RENDERER_ICALL(Renderer, "set_sortingOrder", Renderer_Set_Custom_PropSortingOrder),
        ORVIK_RENDERER_ICALL(Renderer, "GetClosestReflectionProbesInternal", Renderer_CUSTOM_GetClosestReflectionProbesInternal),
    };
    // Checked at compile time, so a row dropped or added by accident stops the build. When a
    // member is added on purpose, this number has to change with it.
    static_assert(sizeof(s_Renderer) / sizeof(s_Renderer[0]) == 46, "the renderer's 46 members");
    return MakeGraphicsInternalCallRange(s_Renderer);
}

GraphicsInternalCallRange GetProjectorInternalCalls()
{
    // Every projector property appears as a getter and setter pair, 16 rows for 8 properties.
    static const Scripting::InternalCall s_Projector[] = {
        ORVIK_RENDERER_ICALL(Projector, "get_nearClipPlane", Projector_Get_Custom_PropNearClipPlane),
        ORVIK_RENDERER_ICALL(Projector, "set_nearClipPlane", Projector_Set_Custom_PropNearClipPlane),
        ORVIK_RENDERER_ICALL(Projector, "get_farClipPlane", Projector_Get_Custom_PropFarClipPlane),
        ORVIK_RENDERER_ICALL(Projector, "set_farClipPlane", Projector_Set_Custom_PropFarClipPlane),
        ORVIK_RENDERER_ICALL(Projector, "get_fieldOfView", Projector_Get_Custom_PropFieldOfView),
        ORVIK_RENDERER_ICALL(Projector, "set_fieldOfView", Projector_Set_Custom_PropFieldOfView),
        ORVIK_RENDERER_ICALL(Projector, "get_aspectRatio", Projector_Get_Custom_PropAspectRatio),
        ORVIK_RENDERER_ICALL(Projector, "set_aspectRatio", Projector_Set_Custom_PropAspectRatio),
        ORVIK_RENDERER_ICALL(Projector, "get_orthographic", Projector_Get_Custom_PropOrthographic),
        ORVIK_RENDERER_ICALL(Projector, "set_orthographic", Projector_Set_Custom_PropOrthographic),
        ORVIK_RENDERER_ICALL(Projector, "get_orthographicSize", Projector_Get_Custom_PropOrthographicSize),
        ORVIK_RENDERER_ICALL(Projector, "set_orthographicSize", Projector_Set_Custom_PropOrthographicSize),
        ORVIK_RENDERER_ICALL(Projector, "get_ignoreLayers", Projector_Get_Custom_PropIgnoreLayers),
        ORVIK_RENDERER_ICALL(Projector, "set_ignoreLayers", Projector_Set_Custom_PropIgnoreLayers),
        ORVIK_RENDERER_ICALL(Projector, "get_material", Projector_Get_Custom_PropMaterial),
        ORVIK_RENDERER_ICALL(Projector, "set_material", Projector_Set_Custom_PropMaterial),
    };
    return MakeGraphicsInternalCallRange(s_Projector);
}

GraphicsInternalCallRange GetSkyboxInternalCalls()
{
    static const Scripting::InternalCall s_Skybox[] = {
        ORVIK_RENDERER_ICALL(Skybox, "get_material", Skybox_Get_Custom_PropMaterial),
        ORVIK_RENDERER_ICALL(Skybox, "set_material", Skybox_Set_Custom_PropMaterial),
    };
    return MakeGraphicsInternalCallRange(s_Skybox);
}

GraphicsInternalCallRange GetTrailRendererInternalCalls()
{
    // Four properties, each with a getter and a setter; the functions above do no more than
    // forward to the trail renderer.
    static const Scripting::InternalCall s_TrailRenderer[] = {
        ORVIK_RENDERER_ICALL(TrailRenderer, "get_time", TrailRenderer_Get_Custom_PropTime),
        ORVIK_RENDERER_ICALL(TrailRenderer, "set_time", TrailRenderer_Set_Custom_PropTime),
        ORVIK_RENDERER_ICALL(TrailRenderer, "get_startWidth", TrailRenderer_Get_Custom_PropStartWidth),
        ORVIK_RENDERER_ICALL(TrailRenderer, "set_startWidth", TrailRenderer_Set_Custom_PropStartWidth),
        ORVIK_RENDERER_ICALL(TrailRenderer, "get_endWidth", TrailRenderer_Get_Custom_PropEndWidth),
        ORVIK_RENDERER_ICALL(TrailRenderer, "set_endWidth", TrailRenderer_Set_Custom_PropEndWidth),
        ORVIK_RENDERER_ICALL(TrailRenderer, "get_autodestruct", TrailRenderer_Get_Custom_PropAutodestruct),
        ORVIK_RENDERER_ICALL(TrailRenderer, "set_autodestruct", TrailRenderer_Set_Custom_PropAutodestruct),
    };
    return MakeGraphicsInternalCallRange(s_TrailRenderer);
}

GraphicsInternalCallRange GetLineRendererInternalCalls()
{
    // Widths, colours, vertex count and positions have only a setter here, so scripts can't read
    // them back through these calls. useWorldSpace is the one property with both directions.
    static const Scripting::InternalCall s_LineRenderer[] = {
        ORVIK_RENDERER_ICALL(LineRenderer, "INTERNAL_CALL_SetWidth", LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth),
        ORVIK_RENDERER_ICALL(LineRenderer, "INTERNAL_CALL_SetColors", LineRenderer_CUSTOM_INTERNAL_CALL_SetColors),
        ORVIK_RENDERER_ICALL(LineRenderer, "INTERNAL_CALL_SetVertexCount", LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount),
        ORVIK_RENDERER_ICALL(LineRenderer, "INTERNAL_CALL_SetPosition", LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition),
        ORVIK_RENDERER_ICALL(LineRenderer, "get_useWorldSpace", LineRenderer_Get_Custom_PropUseWorldSpace),
        ORVIK_RENDERER_ICALL(LineRenderer, "set_useWorldSpace", LineRenderer_Set_Custom_PropUseWorldSpace),
    };
    return MakeGraphicsInternalCallRange(s_LineRenderer);
}

GraphicsInternalCallRange GetMaterialPropertyBlockInternalCalls()
{
    // InitBlock and DestroyBlock bracket the life of the native block; the remaining rows expect
    // to be called between them.
    static const Scripting::InternalCall s_MaterialPropertyBlock[] = {
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "InitBlock", MaterialPropertyBlock_CUSTOM_InitBlock),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "DestroyBlock", MaterialPropertyBlock_CUSTOM_DestroyBlock),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "SetFloat", MaterialPropertyBlock_CUSTOM_SetFloat),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "INTERNAL_CALL_SetVector", MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetVector),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "INTERNAL_CALL_SetColor", MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetColor),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "INTERNAL_CALL_SetMatrix", MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetMatrix),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "SetTexture", MaterialPropertyBlock_CUSTOM_SetTexture),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "AddFloat", MaterialPropertyBlock_CUSTOM_AddFloat),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "INTERNAL_CALL_AddVector", MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddVector),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "INTERNAL_CALL_AddColor", MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddColor),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "INTERNAL_CALL_AddMatrix", MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddMatrix),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "AddTexture", MaterialPropertyBlock_CUSTOM_AddTexture),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "GetFloat", MaterialPropertyBlock_CUSTOM_GetFloat),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "GetVector", MaterialPropertyBlock_CUSTOM_GetVector),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "GetMatrix", MaterialPropertyBlock_CUSTOM_GetMatrix),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "GetTexture", MaterialPropertyBlock_CUSTOM_GetTexture),
        ORVIK_RENDERER_ICALL(MaterialPropertyBlock, "Clear", MaterialPropertyBlock_CUSTOM_Clear),
    };
    // As with the renderer's table, the count is fixed at compile time and must be updated
    // together with the rows.
    static_assert(sizeof(s_MaterialPropertyBlock) / sizeof(s_MaterialPropertyBlock[0]) == 17, "the property block's 17 members");
    return MakeGraphicsInternalCallRange(s_MaterialPropertyBlock);
}

#undef ORVIK_RENDERER_ICALL

// One element of a script's List<ReflectionProbeBlendInfo>.
struct ScriptingReflectionProbeBlendInfo
{
    // This layout must match the managed struct field for field, because list elements are written
    // through it as raw memory. Reordering the two members or adding one would put the values in
    // the wrong places. It holds a managed reference, so it may only be stored with a write
    // barrier.
    MonoObject* probe;
    // A plain number that the garbage collector does not track. On a 64-bit platform it sits at
    // offset 8, and with padding the element takes 16 bytes.
    float weight;
};

void FillReflectionProbeBlendInfoList(MonoObject* result, const AABB& bounds, const Transform* anchor, int usage)
{
    // The expected element class. It serves twice: to verify the list's type and to create a new
    // backing array.
    MonoClass* recordClass = GetCommonScriptingClasses().reflectionProbeBlendInfo;
    // For a null list the class is null too, and the three field lookups below run before the null
    // check, so they must accept a null class.
    MonoClass* listClass = result != nullptr ? scripting_object_get_class(result) : nullptr;
    MonoClassField* itemsField = Scripting::BackingArrayFieldForListOfT(listClass);
    MonoClassField* sizeField = Scripting::SizeFieldForListOfT(listClass);
    MonoClassField* versionField = Scripting::VersionFieldForListOfT(listClass);
    // Has to come before anything that computes addresses from result, since all later writes are
    // offsets from that pointer.
    if (result == nullptr)
        Scripting::RaiseNullExceptionObject(result);
    // Everything below writes raw memory using the field offsets and the element layout, so the
    // list type must be proven first. A List<int>, for instance, has all three fields but another
    // element class; without the last comparison its array would be overwritten with references
    // and weights.
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr ||
        scripting_type_get_class_or_element_class(scripting_field_get_type(itemsField)) != recordClass)
        Scripting::RaiseArgumentException("The result is not a list of reflection probe blend infos.");

    std::vector<ReflectionProbeBlendInfo> found;
    // The search fills a native vector first, so the number of results is known before the managed
    // list is touched and its array has to be replaced at most once.
    GetReflectionProbes().GetClosestProbes(bounds, anchor, usage, found);
    const int count = static_cast<int>(found.size());

    char* base = reinterpret_cast<char*>(result);
    // Field offsets are measured from the start of the managed object, so an offset of 16 means 16
    // bytes past result. Keeping the address of the slot, not just its value, lets the array be
    // replaced below.
    MonoArray** itemsSlot = reinterpret_cast<MonoArray**>(base + scripting_field_get_offset(itemsField));
    MonoArray* items = *itemsSlot;
    // An array that is long enough is reused, which spares an allocation when a script calls this
    // each frame. With room for 4 and 2 probes found, the array stays and elements 2 and 3 keep
    // old content beyond the list's size. With 6 found, a new array of exactly 6 replaces it. A
    // list with no array gets one even when nothing was found.
    if (items == nullptr || scripting_array_length_safe(items) < count)
    {
        // The elements are structs stored inline, not references to objects, so the element size
        // is that of the whole record.
        items = scripting_array_new(recordClass, sizeof(ScriptingReflectionProbeBlendInfo), static_cast<uintptr_t>(count));
        // Stored through the write barrier because the list is a managed object that now refers to
        // a newer one. With a plain assignment a collector that tracks such stores could miss the
        // link and free the array while the list still uses it.
        scripting_gc_wbarrier_set_field(result, itemsSlot, reinterpret_cast<MonoObject*>(items));
    }
    for (int i = 0; i < count; ++i)
    {
        // Obtained before the element's address is computed, so creating a wrapper happens outside
        // the raw write.
        MonoObject* probe = Scripting::ScriptingWrapperFor(found[i].probe);
        ScriptingReflectionProbeBlendInfo* element = static_cast<ScriptingReflectionProbeBlendInfo*>(
            scripting_array_element_ptr(items, i, sizeof(ScriptingReflectionProbeBlendInfo)));
        // The owner passed to the barrier is the array, not the list, because the reference lives
        // inside the array's memory.
        scripting_gc_wbarrier_set_field(reinterpret_cast<MonoObject*>(items), &element->probe, probe);
        // A plain assignment is enough here, since a float holds no reference. After the loop the
        // list's size is set to count, which hides any old elements past it; with nothing found
        // the list becomes empty.
        element->weight = found[i].weight;
    }
    *reinterpret_cast<int32_t*>(base + scripting_field_get_offset(sizeField)) = count;
    // List<T> raises its version on each modification, and its enumerators compare it to detect
    // changes. These writes bypass the list's own methods, so the version is raised by hand: a
    // foreach already running over the list then fails with an exception instead of continuing
    // over replaced elements.
    ++*reinterpret_cast<int32_t*>(base + scripting_field_get_offset(versionField));
}
