// Scripts and meshes: "OrvikEngine.Mesh" and the mesh components. Vertex
// channels, indices and the operations that read them honour the mesh's
// readable flag; the skin and bind poses answer whatever it says, and never
// hand out more than the mesh holds.
#include "Runtime/Export/GraphicsBindingsTable.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

// A named namespace: batched builds put several bindings files in one unit.
namespace OrvikMeshBindings
{
typedef ReadOnlyScriptingObjectOfType<Mesh> MeshArg;
typedef ReadOnlyScriptingObjectOfType<MeshFilter> MeshFilterArg;
typedef ReadOnlyScriptingObjectOfType<MeshRenderer> MeshRendererArg;
typedef ReadOnlyScriptingObjectOfType<SkinnedMeshRenderer> SkinnedMeshRendererArg;

// The managed CombineInstance record: elements follow each other unpadded.
struct MeshScriptingCombineInstance
{
    int32_t meshInstanceID;
    int32_t subMeshIndex;
    Matrix4x4f transform;
};
static_assert(sizeof(MeshScriptingCombineInstance) == 72, "the managed CombineInstance is 72 bytes");
static_assert(sizeof(AABB) == 24, "the managed Bounds is a centre and extents");
static_assert(sizeof(Vector2f) == 8 && sizeof(Vector3f) == 12 && sizeof(Vector4f) == 16, "managed vectors are plain floats");

const char* const kAccessChannel = "Not allowed to access %s on mesh '%s'";

template <class T> MonoArray* NewMeshArray(MonoClass* elementClass, size_t length)
{
    return scripting_array_new(elementClass, sizeof(T), length);
}

template <class T> MonoArray* CopyToMeshArray(MonoClass* elementClass, const T* values, size_t length)
{
    MonoArray* array = NewMeshArray<T>(elementClass, length);
    if (length != 0)
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(T)), values, length * sizeof(T));
    return array;
}

// The access guard: true when scripts may touch the mesh's data, else logs
// the member's message (format with the mesh's name last) as an error.
bool CanAccessOrLog(const Mesh& mesh, const char* format, const char* what = nullptr)
{
    if (mesh.CanAccessFromScript())
        return true;
    const std::string message = what != nullptr ? Format(format, what, mesh.GetName()) : Format(format, mesh.GetName());
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kError, mesh.GetInstanceID());
    return false;
}

// A float channel read straight from its stream with the stream's stride;
// a channel stored in another form is converted by the mesh.
template <class T, void (Mesh::*Extract)(T*) const>
MonoArray* ChannelArray(MonoObject* self, ShaderChannel channel, MonoClass* elementClass, const char* name)
{
    const Mesh& mesh = *MeshArg(self);
    if (!CanAccessOrLog(mesh, kAccessChannel, name))
        return NewMeshArray<T>(elementClass, 0);
    const VertexData& data = mesh.GetVertexData();
    const ChannelInfo& info = data.GetChannel(channel);
    if (info.dimension == 0)
        return NewMeshArray<T>(elementClass, 0);
    const uint32_t count = data.GetVertexCount();
    MonoArray* array = NewMeshArray<T>(elementClass, count);
    if (count == 0)
        return array;
    T* out = static_cast<T*>(scripting_array_element_ptr(array, 0, sizeof(T)));
    const uint8_t* in = data.GetChannelDataPtr(channel);
    if (in != nullptr && info.format == kFormatFloat32 && info.dimension * sizeof(float) >= sizeof(T))
    {
        const uint32_t stride = data.GetChannelStride(channel);
        if (stride == sizeof(T))
            std::memcpy(out, in, size_t(count) * sizeof(T));
        else
        {
            for (uint32_t v = 0; v < count; ++v)
                std::memcpy(out + v, in + size_t(v) * stride, sizeof(T));
        }
    }
    else
        (mesh.*Extract)(out);
    return array;
}

MonoArray* UvArray(MonoObject* self, int set, const char* name)
{
    const Mesh& mesh = *MeshArg(self);
    MonoClass* vector2 = GetCommonScriptingClasses().vector2;
    if (!CanAccessOrLog(mesh, kAccessChannel, name))
        return NewMeshArray<Vector2f>(vector2, 0);
    const VertexData& data = mesh.GetVertexData();
    if (data.GetChannel(kShaderChannelTexCoord0 + set).dimension == 0)
        return NewMeshArray<Vector2f>(vector2, 0);
    MonoArray* array = NewMeshArray<Vector2f>(vector2, data.GetVertexCount());
    if (data.GetVertexCount() != 0)
        mesh.ExtractUvArray(set, static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(Vector2f))), 2);
    return array;
}

template <class T> MonoArray* ColorArray(MonoObject* self, MonoClass* elementClass)
{
    const Mesh& mesh = *MeshArg(self);
    if (!CanAccessOrLog(mesh, kAccessChannel, "colors"))
        return NewMeshArray<T>(elementClass, 0);
    const VertexData& data = mesh.GetVertexData();
    if (data.GetChannel(kShaderChannelColor).dimension == 0)
        return NewMeshArray<T>(elementClass, 0);
    MonoArray* array = NewMeshArray<T>(elementClass, data.GetVertexCount());
    if (data.GetVertexCount() != 0)
        mesh.ExtractColorArray(static_cast<T*>(scripting_array_element_ptr(array, 0, sizeof(T))));
    return array;
}

MonoArray* IndexArray(const dynamic_array<uint32_t>& indices)
{
    return CopyToMeshArray<uint32_t>(GetCommonScriptingClasses().int32, indices.data(), indices.size());
}

MonoArray* EmptyIndexArray()
{
    return NewMeshArray<uint32_t>(GetCommonScriptingClasses().int32, 0);
}

// ---- Mesh

void Mesh_CUSTOM_Internal_Create(MonoObject* self)
{
    Mesh* mesh = ORVIK_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(mesh);
    mesh->Reset();
    Scripting::ConnectScriptingWrapperToObject(ScriptingObjectOfType<Mesh>(self).GetScriptingObject(), mesh);
    mesh->AwakeFromLoad(kAwakeCreatedFromCode);
}

void Mesh_CUSTOM_Clear(MonoObject* self, bool keepVertexLayout)
{
    MeshArg(self)->Clear(keepVertexLayout);
}

bool Mesh_Get_Custom_PropIsReadable(MonoObject* self)
{
    return MeshArg(self)->GetIsReadable();
}

bool Mesh_Get_Custom_PropCanAccess(MonoObject* self)
{
    return MeshArg(self)->CanAccessFromScript();
}

MonoArray* Mesh_Get_Custom_PropVertices(MonoObject* self)
{
    return ChannelArray<Vector3f, &Mesh::ExtractVertexArray>(self, kShaderChannelVertex, GetCommonScriptingClasses().vector3, "vertices");
}

void Mesh_Set_Custom_PropVertices(MonoObject* self, MonoArray* value)
{
    Mesh& mesh = *MeshArg(self);
    if (CanAccessOrLog(mesh, kAccessChannel, "vertices"))
        mesh.SetVertices(scripting_array_elements_safe<Vector3f>(value), size_t(scripting_array_length_safe(value)));
}

MonoArray* Mesh_Get_Custom_PropNormals(MonoObject* self)
{
    return ChannelArray<Vector3f, &Mesh::ExtractNormalArray>(self, kShaderChannelNormal, GetCommonScriptingClasses().vector3, "normals");
}

void Mesh_Set_Custom_PropNormals(MonoObject* self, MonoArray* value)
{
    Mesh& mesh = *MeshArg(self);
    if (CanAccessOrLog(mesh, kAccessChannel, "normals"))
        mesh.SetNormals(scripting_array_elements_safe<Vector3f>(value), size_t(scripting_array_length_safe(value)));
}

MonoArray* Mesh_Get_Custom_PropTangents(MonoObject* self)
{
    return ChannelArray<Vector4f, &Mesh::ExtractTangentArray>(self, kShaderChannelTangent, GetCommonScriptingClasses().vector4, "tangents");
}

void Mesh_Set_Custom_PropTangents(MonoObject* self, MonoArray* value)
{
    Mesh& mesh = *MeshArg(self);
    if (CanAccessOrLog(mesh, kAccessChannel, "tangents"))
        mesh.SetTangents(scripting_array_elements_safe<Vector4f>(value), size_t(scripting_array_length_safe(value)));
}

void SetUvChannel(MonoObject* self, MonoArray* value, int set, const char* name)
{
    Mesh& mesh = *MeshArg(self);
    if (CanAccessOrLog(mesh, kAccessChannel, name))
        mesh.SetUv(set, scripting_array_elements_safe<Vector2f>(value), size_t(scripting_array_length_safe(value)));
}

MonoArray* Mesh_Get_Custom_PropUv(MonoObject* self)
{
    return UvArray(self, 0, "uv");
}
void Mesh_Set_Custom_PropUv(MonoObject* self, MonoArray* value)
{
    SetUvChannel(self, value, 0, "uv");
}
MonoArray* Mesh_Get_Custom_PropUv2(MonoObject* self)
{
    return UvArray(self, 1, "uv2");
}
void Mesh_Set_Custom_PropUv2(MonoObject* self, MonoArray* value)
{
    SetUvChannel(self, value, 1, "uv2");
}
MonoArray* Mesh_Get_Custom_PropUv3(MonoObject* self)
{
    return UvArray(self, 2, "uv3");
}
void Mesh_Set_Custom_PropUv3(MonoObject* self, MonoArray* value)
{
    SetUvChannel(self, value, 2, "uv3");
}
MonoArray* Mesh_Get_Custom_PropUv4(MonoObject* self)
{
    return UvArray(self, 3, "uv4");
}
void Mesh_Set_Custom_PropUv4(MonoObject* self, MonoArray* value)
{
    SetUvChannel(self, value, 3, "uv4");
}

void Mesh_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    *value = MeshArg(self)->GetLocalAABB();
}

void Mesh_CUSTOM_INTERNAL_set_bounds(MonoObject* self, const AABB& value)
{
    MeshArg(self)->SetBounds(value);
}

MonoArray* Mesh_Get_Custom_PropColors(MonoObject* self)
{
    return ColorArray<ColorRGBAf>(self, GetCommonScriptingClasses().color);
}

void Mesh_Set_Custom_PropColors(MonoObject* self, MonoArray* value)
{
    Mesh& mesh = *MeshArg(self);
    if (CanAccessOrLog(mesh, kAccessChannel, "colors"))
        mesh.SetColors(scripting_array_elements_safe<ColorRGBAf>(value), size_t(scripting_array_length_safe(value)));
}

MonoArray* Mesh_Get_Custom_PropColors32(MonoObject* self)
{
    return ColorArray<ColorRGBA32>(self, GetCommonScriptingClasses().color32);
}

void Mesh_Set_Custom_PropColors32(MonoObject* self, MonoArray* value)
{
    Mesh& mesh = *MeshArg(self);
    if (CanAccessOrLog(mesh, kAccessChannel, "colors"))
        mesh.SetColors(scripting_array_elements_safe<ColorRGBA32>(value), size_t(scripting_array_length_safe(value)));
}

void Mesh_CUSTOM_RecalculateBounds(MonoObject* self)
{
    Mesh& mesh = *MeshArg(self);
    if (CanAccessOrLog(mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh.RecalculateBounds();
}

void Mesh_CUSTOM_RecalculateNormals(MonoObject* self)
{
    Mesh& mesh = *MeshArg(self);
    if (CanAccessOrLog(mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh.RecalculateNormals();
}

void Mesh_CUSTOM_Optimize(MonoObject* self)
{
    (void)self;
}

MonoArray* Mesh_Get_Custom_PropTriangles(MonoObject* self)
{
    const Mesh& mesh = *MeshArg(self);
    if (!CanAccessOrLog(mesh, kAccessChannel, "triangles"))
        return EmptyIndexArray();
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetTriangles(indices);
    return IndexArray(indices);
}

void Mesh_Set_Custom_PropTriangles(MonoObject* self, MonoArray* value)
{
    Mesh& mesh = *MeshArg(self);
    if (!CanAccessOrLog(mesh, kAccessChannel, "triangles"))
        return;
    mesh.SetSubMeshCount(1, true);
    mesh.SetIndices(scripting_array_elements_safe<uint32_t>(value), uint32_t(scripting_array_length_safe(value)), 0, kPrimitiveTriangles);
}

MonoArray* Mesh_CUSTOM_GetTriangles(MonoObject* self, int submesh)
{
    const Mesh& mesh = *MeshArg(self);
    if (!CanAccessOrLog(mesh, "Not allowed to call GetTriangles() on mesh '%s'"))
        return EmptyIndexArray();
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetTriangles(indices, uint32_t(submesh));
    return IndexArray(indices);
}

void Mesh_CUSTOM_SetTriangles(MonoObject* self, MonoArray* triangles, int submesh)
{
    Mesh& mesh = *MeshArg(self);
    if (CanAccessOrLog(mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        mesh.SetIndices(scripting_array_elements_safe<uint32_t>(triangles), uint32_t(scripting_array_length_safe(triangles)),
                        uint32_t(submesh), kPrimitiveTriangles);
}

MonoArray* Mesh_CUSTOM_GetIndices(MonoObject* self, int submesh)
{
    const Mesh& mesh = *MeshArg(self);
    if (!CanAccessOrLog(mesh, "Not allowed to call GetIndices() on mesh '%s'"))
        return EmptyIndexArray();
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetIndices(indices, uint32_t(submesh));
    return IndexArray(indices);
}

void Mesh_CUSTOM_SetIndices(MonoObject* self, MonoArray* indices, int topology, int submesh)
{
    Mesh& mesh = *MeshArg(self);
    // The topology indexes the device's primitive tables and the mesh's
    // topology mask: a value no mesh can hold is refused before the mesh
    // stores it.
    if (topology < int(kPrimitiveTriangles) || topology > int(kPrimitivePoints))
        Scripting::RaiseArgumentException("SetIndices: %d is not a mesh topology", topology);
    if (CanAccessOrLog(mesh, "Not allowed to call SetIndices() on mesh '%s'"))
        mesh.SetIndices(scripting_array_elements_safe<uint32_t>(indices), uint32_t(scripting_array_length_safe(indices)), uint32_t(submesh),
                        static_cast<GfxPrimitiveType>(topology));
}

int Mesh_CUSTOM_GetTopology(MonoObject* self, int submesh)
{
    const Mesh& mesh = *MeshArg(self);
    if (uint32_t(submesh) >= mesh.GetSubMeshCount())
    {
        DebugStringToFile("Failed getting topology. Submesh index is out of bounds.", 0, __FILE__, __LINE__, kError, mesh.GetInstanceID());
        return 0;
    }
    return int(mesh.GetSubMesh(uint32_t(submesh)).topology);
}

int Mesh_Get_Custom_PropVertexCount(MonoObject* self)
{
    return int(MeshArg(self)->GetVertexData().GetVertexCount());
}

int Mesh_Get_Custom_PropSubMeshCount(MonoObject* self)
{
    return int(MeshArg(self)->GetSubMeshCount());
}

void Mesh_Set_Custom_PropSubMeshCount(MonoObject* self, int value)
{
    if (value < 0)
    {
        DebugStringToFile("subMeshCount can't be set to negative value", 0, __FILE__, __LINE__, kError,
                          Scripting::GetInstanceIDFromScriptingWrapper(self));
        return;
    }
    MeshArg(self)->SetSubMeshCount(uint32_t(value), true);
}

void Mesh_CUSTOM_CombineMeshes(MonoObject* self, MonoArray* combine, bool mergeSubMeshes, bool useMatrices)
{
    Mesh* target = nullptr;
    {
        // The records first, then the target; nothing that owns memory may
        // outlive this block, since a null target raises after it.
        const int count = scripting_array_length_safe(combine);
        const MeshScriptingCombineInstance* records = scripting_array_elements_safe<MeshScriptingCombineInstance>(combine);
        CombineInstances instances(kMemTempAlloc);
        instances.resize_initialized(size_t(count), CombineInstance());
        for (int i = 0; i < count; ++i)
        {
            const MeshScriptingCombineInstance& record = records[i];
            if (record.meshInstanceID != 0)
                instances[i].mesh = dynamic_pptr_cast<Mesh*>(PPtr<Mesh>(record.meshInstanceID));
            instances[i].subMeshIndex = record.subMeshIndex;
            instances[i].transform = record.transform;
        }
        target = MeshArg(self).GetPtr();
        if (target != nullptr)
            CombineMeshes(instances, *target, mergeSubMeshes, useMatrices);
    }
    if (target == nullptr)
        Scripting::RaiseNullExceptionObject(self);
}

MonoArray* Mesh_Get_Custom_PropBoneWeights(MonoObject* self)
{
    const Mesh& mesh = *MeshArg(self);
    MonoClass* boneWeight = GetCommonScriptingClasses().boneWeight;
    const dynamic_array<BoneInfluence, 16>& skin = mesh.GetSharedMeshData().m_Skinning.m_Skin;
    // One per vertex, but never more than the skin holds.
    const size_t count = std::min<size_t>(mesh.GetVertexCount(), skin.size());
    return CopyToMeshArray<BoneInfluence>(boneWeight, skin.data(), count);
}

void Mesh_Set_Custom_PropBoneWeights(MonoObject* self, MonoArray* value)
{
    MeshArg(self)->SetBoneWeights(scripting_array_elements_safe<BoneInfluence>(value), uint32_t(scripting_array_length_safe(value)));
}

MonoArray* Mesh_Get_Custom_PropBindposes(MonoObject* self)
{
    const dynamic_array<Matrix4x4f, 16>& poses = MeshArg(self)->GetSharedMeshData().m_Skinning.m_BindPose;
    return CopyToMeshArray<Matrix4x4f>(GetCommonScriptingClasses().matrix4x4, poses.data(), poses.size());
}

void Mesh_Set_Custom_PropBindposes(MonoObject* self, MonoArray* value)
{
    MeshArg(self)->SetBindposes(scripting_array_elements_safe<Matrix4x4f>(value), scripting_array_length_safe(value));
}

void Mesh_CUSTOM_MarkDynamic(MonoObject* self)
{
    Mesh& mesh = *MeshArg(self);
    if (mesh.CanAccessFromScript())
        mesh.MarkDynamic();
}

void Mesh_CUSTOM_UploadMeshData(MonoObject* self, bool markNoLongerReadable)
{
    Mesh& mesh = *MeshArg(self);
    if (!mesh.CanAccessFromScript())
        return;
    if (markNoLongerReadable)
        mesh.SetIsReadable(false);
    mesh.UploadMeshData(markNoLongerReadable);
}

int Mesh_Get_Custom_PropBlendShapeCount(MonoObject* self)
{
    return MeshArg(self)->GetBlendShapeChannelCount();
}

MonoString* Mesh_CUSTOM_GetBlendShapeName(MonoObject* self, int index)
{
    if (index < 0)
        Scripting::RaiseArgumentException("Blend shape data index out of range.");
    const Mesh& mesh = *MeshArg(self);
    if (index >= mesh.GetBlendShapeChannelCount())
        Scripting::RaiseArgumentException("Blend shape data index out of range.");
    return scripting_string_new(GetChannelName(mesh.GetBlendShapeData(), index));
}

int Mesh_CUSTOM_GetBlendShapeIndex(MonoObject* self, MonoString* blendShapeName)
{
    const Mesh& mesh = *MeshArg(self);
    const std::string name = ICallString(blendShapeName).AsUTF8();
    return GetChannelIndex(mesh.GetBlendShapeData(), name.c_str());
}

// ---- SkinnedMeshRenderer

MonoArray* SkinnedMeshRenderer_Get_Custom_PropBones(MonoObject* self)
{
    const dynamic_array<PPtr<Transform>>& bones = SkinnedMeshRendererArg(self)->GetBones();
    std::vector<int> ids(bones.size());
    for (size_t i = 0; i < bones.size(); ++i)
        ids[i] = bones[i].GetInstanceID();
    MonoArray* array = scripting_array_new(GetScriptingManager().ClassIDToScriptingClass(CLASS_Transform), sizeof(void*), ids.size());
    Scripting::FillScriptingArrayFromOrvikObjects(array, ids);
    return array;
}

void SkinnedMeshRenderer_Set_Custom_PropBones(MonoObject* self, MonoArray* value)
{
    SkinnedMeshRenderer* renderer = nullptr;
    {
        const int count = scripting_array_length_safe(value);
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        bones.resize_initialized(size_t(count), PPtr<Transform>());
        for (int i = 0; i < count; ++i)
            bones[i].SetInstanceID(
                Scripting::GetInstanceIDFromScriptingWrapper(Scripting::GetScriptingArrayObjectElementNoRefImpl(value, i)));
        renderer = SkinnedMeshRendererArg(self).GetPtr();
        if (renderer != nullptr)
            renderer->SetBones(bones);
    }
    if (renderer == nullptr)
        Scripting::RaiseNullExceptionObject(self);
}

MonoObject* SkinnedMeshRenderer_Get_Custom_PropRootBone(MonoObject* self)
{
    Transform* root = SkinnedMeshRendererArg(self)->GetRootBone();
    return Scripting::ScriptingWrapperFor(root);
}

void SkinnedMeshRenderer_Set_Custom_PropRootBone(MonoObject* self, MonoObject* value)
{
    SkinnedMeshRenderer& renderer = *SkinnedMeshRendererArg(self);
    Transform* root = ReadOnlyScriptingObjectOfType<Transform>(value).GetPtr();
    renderer.SetRootBone(PPtr<Transform>(root != nullptr ? root->GetInstanceID() : 0));
}

int SkinnedMeshRenderer_Get_Custom_PropQuality(MonoObject* self)
{
    return SkinnedMeshRendererArg(self)->GetQuality();
}

void SkinnedMeshRenderer_Set_Custom_PropQuality(MonoObject* self, int value)
{
    SkinnedMeshRendererArg(self)->SetQuality(value);
}

MonoObject* SkinnedMeshRenderer_Get_Custom_PropSharedMesh(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(SkinnedMeshRendererArg(self)->GetMesh());
}

void SkinnedMeshRenderer_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* value)
{
    SkinnedMeshRendererArg(self)->SetMesh(MeshArg(value).GetPtr());
}

bool SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen(MonoObject* self)
{
    return SkinnedMeshRendererArg(self)->GetUpdateWhenOffscreen();
}

void SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen(MonoObject* self, bool value)
{
    SkinnedMeshRendererArg(self)->SetUpdateWhenOffscreen(value);
}

void SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    SkinnedMeshRendererArg(self)->GetSkinnedMeshLocalAABB(*value);
}

void SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB& value)
{
    SkinnedMeshRendererArg(self)->SetLocalAABB(value);
}

void SkinnedMeshRenderer_CUSTOM_BakeMesh(MonoObject* self, MonoObject* mesh)
{
    SkinnedMeshRenderer& renderer = *SkinnedMeshRendererArg(self);
    renderer.BakeMesh(*MeshArg(mesh));
}

float SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight(MonoObject* self, int index)
{
    return SkinnedMeshRendererArg(self)->GetBlendShapeWeight(uint32_t(index));
}

void SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight(MonoObject* self, int index, float value)
{
    SkinnedMeshRendererArg(self)->SetBlendShapeWeight(uint32_t(index), value);
}

// ---- MeshFilter

MonoObject* MeshFilter_Get_Custom_PropMesh(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(MeshFilterArg(self)->GetInstantiatedMesh());
}

void MeshFilter_Set_Custom_PropMesh(MonoObject* self, MonoObject* value)
{
    MeshFilterArg(self)->SetInstantiatedMesh(MeshArg(value).GetPtr());
}

MonoObject* MeshFilter_Get_Custom_PropSharedMesh(MonoObject* self)
{
    Mesh* mesh = MeshFilterArg(self)->GetSharedMesh();
    return Scripting::ScriptingWrapperFor(mesh);
}

void MeshFilter_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* value)
{
    MeshFilterArg(self)->SetSharedMesh(PPtr<Mesh>(Scripting::GetInstanceIDFromScriptingWrapper(value)));
}

// ---- MeshRenderer

MonoObject* MeshRenderer_Get_Custom_PropAdditionalVertexStreams(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(MeshRendererArg(self)->GetAdditionalVertexStreams());
}

void MeshRenderer_Set_Custom_PropAdditionalVertexStreams(MonoObject* self, MonoObject* value)
{
    MeshRendererArg(self)->SetAdditionalVertexStreams(MeshArg(value).GetPtr());
}

// ---- CombineInstance

MonoObject* CombineInstance_CUSTOM_InternalGetMesh(void* self, int instanceID)
{
    (void)self;
    if (instanceID == 0)
        return nullptr;
    return Scripting::ScriptingWrapperFor(dynamic_pptr_cast<Mesh*>(PPtr<Mesh>(instanceID)));
}

} // namespace OrvikMeshBindings

#define ORVIK_MESH_ICALL(name, function)                                                                                                   \
    {                                                                                                                                      \
        name, reinterpret_cast<const void*>(&OrvikMeshBindings::function)                                                                  \
    }

GraphicsInternalCallRange GetMeshFilterInternalCalls()
{
    static const Scripting::InternalCall s_MeshFilter[] = {
        ORVIK_MESH_ICALL("OrvikEngine.MeshFilter::get_mesh", MeshFilter_Get_Custom_PropMesh),
        ORVIK_MESH_ICALL("OrvikEngine.MeshFilter::set_mesh", MeshFilter_Set_Custom_PropMesh),
        ORVIK_MESH_ICALL("OrvikEngine.MeshFilter::get_sharedMesh", MeshFilter_Get_Custom_PropSharedMesh),
        ORVIK_MESH_ICALL("OrvikEngine.MeshFilter::set_sharedMesh", MeshFilter_Set_Custom_PropSharedMesh),
    };
    return MakeGraphicsInternalCallRange(s_MeshFilter);
}

GraphicsInternalCallRange GetCombineInstanceInternalCalls()
{
    static const Scripting::InternalCall s_CombineInstance[] = {
        ORVIK_MESH_ICALL("OrvikEngine.CombineInstance::InternalGetMesh", CombineInstance_CUSTOM_InternalGetMesh),
    };
    return MakeGraphicsInternalCallRange(s_CombineInstance);
}

GraphicsInternalCallRange GetMeshInternalCalls()
{
    static const Scripting::InternalCall s_Mesh[] = {
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::Internal_Create", Mesh_CUSTOM_Internal_Create),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::Clear", Mesh_CUSTOM_Clear),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_isReadable", Mesh_Get_Custom_PropIsReadable),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_canAccess", Mesh_Get_Custom_PropCanAccess),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_vertices", Mesh_Get_Custom_PropVertices),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::set_vertices", Mesh_Set_Custom_PropVertices),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_normals", Mesh_Get_Custom_PropNormals),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::set_normals", Mesh_Set_Custom_PropNormals),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_tangents", Mesh_Get_Custom_PropTangents),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::set_tangents", Mesh_Set_Custom_PropTangents),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_uv", Mesh_Get_Custom_PropUv),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::set_uv", Mesh_Set_Custom_PropUv),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_uv2", Mesh_Get_Custom_PropUv2),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::set_uv2", Mesh_Set_Custom_PropUv2),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_uv3", Mesh_Get_Custom_PropUv3),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::set_uv3", Mesh_Set_Custom_PropUv3),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_uv4", Mesh_Get_Custom_PropUv4),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::set_uv4", Mesh_Set_Custom_PropUv4),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::INTERNAL_get_bounds", Mesh_CUSTOM_INTERNAL_get_bounds),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::INTERNAL_set_bounds", Mesh_CUSTOM_INTERNAL_set_bounds),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_colors", Mesh_Get_Custom_PropColors),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::set_colors", Mesh_Set_Custom_PropColors),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_colors32", Mesh_Get_Custom_PropColors32),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::set_colors32", Mesh_Set_Custom_PropColors32),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::RecalculateBounds", Mesh_CUSTOM_RecalculateBounds),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::RecalculateNormals", Mesh_CUSTOM_RecalculateNormals),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::Optimize", Mesh_CUSTOM_Optimize),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_triangles", Mesh_Get_Custom_PropTriangles),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::set_triangles", Mesh_Set_Custom_PropTriangles),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::GetTriangles", Mesh_CUSTOM_GetTriangles),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::SetTriangles", Mesh_CUSTOM_SetTriangles),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::GetIndices", Mesh_CUSTOM_GetIndices),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::SetIndices", Mesh_CUSTOM_SetIndices),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::GetTopology", Mesh_CUSTOM_GetTopology),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_vertexCount", Mesh_Get_Custom_PropVertexCount),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_subMeshCount", Mesh_Get_Custom_PropSubMeshCount),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::set_subMeshCount", Mesh_Set_Custom_PropSubMeshCount),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::CombineMeshes", Mesh_CUSTOM_CombineMeshes),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_boneWeights", Mesh_Get_Custom_PropBoneWeights),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::set_boneWeights", Mesh_Set_Custom_PropBoneWeights),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_bindposes", Mesh_Get_Custom_PropBindposes),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::set_bindposes", Mesh_Set_Custom_PropBindposes),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::MarkDynamic", Mesh_CUSTOM_MarkDynamic),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::UploadMeshData", Mesh_CUSTOM_UploadMeshData),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::get_blendShapeCount", Mesh_Get_Custom_PropBlendShapeCount),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::GetBlendShapeName", Mesh_CUSTOM_GetBlendShapeName),
        ORVIK_MESH_ICALL("OrvikEngine.Mesh::GetBlendShapeIndex", Mesh_CUSTOM_GetBlendShapeIndex),
    };
    return MakeGraphicsInternalCallRange(s_Mesh);
}

GraphicsInternalCallRange GetSkinnedMeshRendererInternalCalls()
{
    static const Scripting::InternalCall s_SkinnedMeshRenderer[] = {
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::get_bones", SkinnedMeshRenderer_Get_Custom_PropBones),
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::set_bones", SkinnedMeshRenderer_Set_Custom_PropBones),
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::get_rootBone", SkinnedMeshRenderer_Get_Custom_PropRootBone),
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::set_rootBone", SkinnedMeshRenderer_Set_Custom_PropRootBone),
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::get_quality", SkinnedMeshRenderer_Get_Custom_PropQuality),
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::set_quality", SkinnedMeshRenderer_Set_Custom_PropQuality),
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::get_sharedMesh", SkinnedMeshRenderer_Get_Custom_PropSharedMesh),
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::set_sharedMesh", SkinnedMeshRenderer_Set_Custom_PropSharedMesh),
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::get_updateWhenOffscreen",
                         SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen),
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::set_updateWhenOffscreen",
                         SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen),
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds", SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds),
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds", SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds),
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::BakeMesh", SkinnedMeshRenderer_CUSTOM_BakeMesh),
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::GetBlendShapeWeight", SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight),
        ORVIK_MESH_ICALL("OrvikEngine.SkinnedMeshRenderer::SetBlendShapeWeight", SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight),
    };
    return MakeGraphicsInternalCallRange(s_SkinnedMeshRenderer);
}

GraphicsInternalCallRange GetMeshRendererInternalCalls()
{
    static const Scripting::InternalCall s_MeshRenderer[] = {
        ORVIK_MESH_ICALL("OrvikEngine.MeshRenderer::get_additionalVertexStreams", MeshRenderer_Get_Custom_PropAdditionalVertexStreams),
        ORVIK_MESH_ICALL("OrvikEngine.MeshRenderer::set_additionalVertexStreams", MeshRenderer_Set_Custom_PropAdditionalVertexStreams),
    };
    return MakeGraphicsInternalCallRange(s_MeshRenderer);
}

#undef ORVIK_MESH_ICALL
