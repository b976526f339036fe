/*
 * Draws single terrain trees in three forms: a mesh tree with the prototype's material copies, one
 * mesh of a level-of-detail tree, and a billboard. The objects live in the linear allocator that
 * the owning tree renderer names before creating them, and they find their tree again through an
 * instance index into the owner's database. A property block set before the draw carries bend or
 * wind values; for the two level-of-detail forms UpdateWind picks that block, so it has to run
 * before drawing. Billboards can also be merged: RenderMultiple cuts the instances into runs and
 * hands the longer ones to the billboard batch manager.
 */
#include "Runtime/Terrain/TreeIntermediateRenderer.h"

#include <new>

#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Network/ForwardLinearAllocator.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/TreeRenderer.h"

ForwardLinearAllocator* TreeIntermediateRenderer::s_Allocator = nullptr;

void* TreeIntermediateRenderer::operator new(size_t size)
{
    // s_Allocator has to be set around the new expression. Without it, or when the allocator
    // returns null, this throws, so a constructor does not start on missing memory.
    void* memory = s_Allocator != nullptr ? s_Allocator->allocate(size, alignof(std::max_align_t)) : nullptr;
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

// Joins the mesh's list of intermediate users through m_Node, the link that lets OnAssetDeleted
// clear m_Mesh when the mesh goes away. A null mesh is allowed and joins no list; billboards start
// that way.
TreeIntermediateRenderer::TreeIntermediateRenderer(Type type, TreeRenderer& owner, int instanceIndex, Mesh* mesh)
    : m_Type(type), m_Owner(&owner), m_InstanceIndex(instanceIndex), m_Mesh(mesh)
{
    if (mesh != nullptr)
        mesh->GetIntermediateUsers().AddUser(m_Node);
}

void TreeIntermediateRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    ::RenderMultipleMeshes(data, channels);
}

int TreeIntermediateRenderer::GetLayer() const
{
    // A negative layer from the owner becomes 0, because the result is cast to the unsigned layer
    // of a scene node.
    const int layer = m_Owner->GetLayer();
    return layer >= 0 ? layer : 0;
}

const TreeInstance& TreeIntermediateRenderer::GetTree() const
{
    // Looked up by index on each call, since the instance array can move when trees are added. The
    // returned reference must not be kept across such a change.
    return m_Owner->GetDatabase().GetInstances()[m_InstanceIndex];
}

const AABB& TreeIntermediateRenderer::UpdateTransform(const Matrix4x4f& matrix, const AABB& localBounds)
{
    TransformInfo& info = GetWritableTransformInfo();
    info.worldMatrix = matrix;
    info.transformType = ComputeTransformType(matrix, 0.00001f);
    info.localAABB = localBounds;
    // The world box is derived from the matrix and local box just stored, so the record agrees
    // with itself before its dirty mark is dropped.
    TransformAABB(localBounds, matrix, info.worldAABB);
    ClearTransformInfoDirty();
    return info.worldAABB;
}

void TreeIntermediateRenderer::DrawSubMesh(int subset, const ChannelAssigns& channels)
{
    if (m_Mesh == nullptr)
        return;
    if (MaterialPropertyBlock* properties = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*properties);
    DrawUtil::DrawMeshRaw(channels, *m_Mesh, subset, m_Mesh->GetInstanceID());
}

LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(TreeRenderer& owner, int instance, Mesh* mesh,
                                                       const dynamic_array<Material*>& materials, const Matrix4x4f& matrix,
                                                       const AABB& localBounds)
    : TreeIntermediateRenderer(kMeshTreeRenderer, owner, instance, mesh), m_Materials(&materials)
{
    Initialize(matrix, localBounds, PPtr<Material>(), 0, kShadowCastingOn, true);
    // The block is a member, so the pointer lasts as long as the renderer; the owner's
    // SetupMeshTree fills in the values later.
    SetCustomProperties(&m_Properties);
}

PPtr<Material> LegacyTreeInstanceRenderer::GetMaterial(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Materials->size())
        return PPtr<Material>();
    return PPtr<Material>((*m_Materials)[index]);
}

void LegacyTreeInstanceRenderer::Update(bool shadows)
{
    SetShadowCastingMode(shadows ? kShadowCastingOn : kShadowCastingOff);
    SetReceiveShadows(shadows);
}

LODTreeInstanceRenderer::LODTreeInstanceRenderer(TreeRenderer& owner, int instance, MeshRenderer& source, const Matrix4x4f& matrix,
                                                 int dataIndex)
    : TreeIntermediateRenderer(kLODMeshRenderer, owner, instance, source.GetSharedMesh()), m_SourceMaterials(kMemTerrain),
      m_DataIndex(dataIndex)
{
    m_SourceMaterials.assign(source.GetMaterialArray().begin(), source.GetMaterialArray().end());
    SetLightProbeUsage(source.GetLightProbeUsage());
    SetReflectionProbeUsage(source.GetReflectionProbeUsage());
    const AABB local = m_Mesh != nullptr ? m_Mesh->GetLocalAABB() : AABB(Vector3f::zero, Vector3f::zero);
    Initialize(matrix, local, PPtr<Material>(), 0, source.GetShadowCastingMode(), source.GetReceiveShadows());
    SetCustomProperties(nullptr);
    static const Kromel::FastPropertyName kWindQuality("_WindQuality");
    Material* first = m_SourceMaterials.empty() ? nullptr : static_cast<Material*>(m_SourceMaterials[0]);
    // Wind needs a first material that has _WindQuality with a value other than 0. With an empty
    // list, a null first material or a quality of 0 the flag is true, and UpdateWind then asks for
    // index -1.
    m_WindDisabled = !(first != nullptr && first->HasProperty(kWindQuality) && first->GetFloat(kWindQuality) != 0.0f);
}

PPtr<Material> LODTreeInstanceRenderer::GetMaterial(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_SourceMaterials.size() ? m_SourceMaterials[index] : PPtr<Material>();
}

void LODTreeInstanceRenderer::UpdateWind()
{
    bool active = false;
    float phase = 0.0f;
    // Index -1 makes ComputeWindProperties return null with active false. That removes the custom
    // block and lets AllowsBatching accept this renderer again.
    MaterialPropertyBlock* block = m_Owner->ComputeWindProperties(m_WindDisabled ? -1 : m_DataIndex, false, active, phase);
    SetCustomProperties(block);
    m_WindActive = active;
}

namespace
{
const Kromel::FastPropertyName kSLPropWindQuality("_WindQuality");
const Kromel::FastPropertyName kSLPropInstanceData("_InstanceData");
} // namespace

BillboardTreeInstanceRenderer::BillboardTreeInstanceRenderer(TreeRenderer& owner, int instance, int dataIndex, int billboardAsset,
                                                             bool useLightProbes)
    : TreeIntermediateRenderer(kBillboardRenderer, owner, instance, nullptr), m_BillboardAsset(billboardAsset), m_DataIndex(dataIndex)
{
    SetLightProbeUsage(useLightProbes ? 1 : 0);
    // Without tree wind the batch's camera properties are all it draws with.
    SetCustomProperties(nullptr);
}

void BillboardTreeInstanceRenderer::UpdateMaterialAndMesh(Material* material, Mesh* mesh)
{
    m_Material = PPtr<Material>(material);
    if (mesh != m_Mesh)
    {
        // The node leaves the old mesh's list before it joins the new one. With an unchanged mesh
        // the membership stays as it is.
        m_Node.RemoveFromList();
        if (mesh != nullptr)
            mesh->GetIntermediateUsers().AddUser(m_Node);
    }
    m_Mesh = mesh;
    m_WindDisabled = material == nullptr || !material->HasProperty(kSLPropWindQuality) || material->GetFloat(kSLPropWindQuality) == 0.0f;
}

void BillboardTreeInstanceRenderer::UpdateWind()
{
    bool active = false;
    float phase = 0.0f;
    // The phase is kept for RenderInstance and for the batch; it is 0 when wind is disabled or the
    // tree has no wind data.
    MaterialPropertyBlock* block = m_Owner->ComputeWindProperties(m_WindDisabled ? -1 : m_DataIndex, true, active, phase);
    SetCustomProperties(block);
    m_WindPhase = phase;
}

void BillboardTreeInstanceRenderer::SetBaseAndOwnProperties() const
{
    GfxDevice& device = GetGfxDevice();
    // The shared camera values are set first and the tree's own block after them; RenderInstance
    // adds the instance vector last.
    if (BillboardBatchManager* manager = GetBillboardBatchManager())
        device.SetMaterialProperties(manager->GetCameraProperties());
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
}

void BillboardTreeInstanceRenderer::Render(int, const ChannelAssigns& channels)
{
    SetBaseAndOwnProperties();
    RenderInstance(channels);
}

void BillboardTreeInstanceRenderer::RenderInstance(const ChannelAssigns& channels) const
{
    if (m_Mesh == nullptr)
        return;
    const TreeInstance& tree = GetTree();
    MaterialPropertyBlock block;
    block.AddPropertyVector(kSLPropInstanceData, Vector4f(tree.widthScale, tree.heightScale, tree.rotation, m_WindPhase));
    block.ComputeHash();
    GetGfxDevice().SetMaterialProperties(block);
    DrawUtil::DrawMeshRaw(channels, *m_Mesh, 0, m_Mesh->GetInstanceID());
}

void BillboardTreeInstanceRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    if (data.count <= 0)
        return;
    // Shared state is set once, from the first instance, before the runs are drawn.
    static_cast<const BillboardTreeInstanceRenderer*>(data.instances[0].renderer)->SetBaseAndOwnProperties();
    // The batch's indices are 16-bit: runs are cut as a billboard renderer's are.
    dynamic_array<const Mesh*> meshes(kMemTempAlloc);
    meshes.resize_uninitialized(data.count);
    for (int i = 0; i < data.count; ++i)
        meshes[i] = static_cast<const BillboardTreeInstanceRenderer*>(data.instances[i].renderer)->GetMesh();
    dynamic_array<int> ends(kMemTempAlloc);
    // The loop below reads each entry of ends as the exclusive end of a run: for 5 instances, the
    // ends 3, 4 and 5 give the runs 0 to 2, 3 alone and 4 alone.
    BillboardRenderer::CutIntoRuns(meshes.data(), data.count, data.allowDynamicBatching, ends);
    BillboardBatchManager* manager = GetBillboardBatchManager();
    int first = 0;
    for (int end : ends)
    {
        const BillboardTreeInstanceRenderer& head = *static_cast<const BillboardTreeInstanceRenderer*>(data.instances[first].renderer);
        if (end - first == 1)
        {
            // A run of one skips the batch and draws its own mesh, so its object matrix has to be
            // set here.
            SetupObjectMatrix(data.instances[first].xform, data.instances[first].xformType);
            head.RenderInstance(channels);
        }
        else if (manager != nullptr && manager->BeginBatch(static_cast<Material*>(head.GetMaterial(0)), &channels))
        {
            for (int i = first; i < end; ++i)
            {
                const BillboardTreeInstanceRenderer& r = *static_cast<const BillboardTreeInstanceRenderer*>(data.instances[i].renderer);
                const TreeInstance& tree = r.GetTree();
                // Batched billboards set no object matrix: position, scales, turn and phase are
                // passed to the manager as values.
                manager->AddBatchInstance(r.m_BillboardAsset, data.instances[i].xform.GetPosition(), tree.widthScale, tree.heightScale,
                                          tree.rotation, r.m_WindPhase);
            }
            manager->EndBatchAndSubmit();
        }
        first = end;
    }
}
