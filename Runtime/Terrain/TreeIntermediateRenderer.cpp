#include "Runtime/Terrain/TreeIntermediateRenderer.h"

#include <new>

#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Network/ForwardLinearAllocator.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/TreeRenderer.h"

ForwardLinearAllocator* TreeIntermediateRenderer::s_Allocator = nullptr;

void* TreeIntermediateRenderer::operator new(size_t size)
{
    void* memory = s_Allocator != nullptr ? s_Allocator->allocate(size, alignof(std::max_align_t)) : nullptr;
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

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
    const int layer = m_Owner->GetLayer();
    return layer >= 0 ? layer : 0;
}

const TreeInstance& TreeIntermediateRenderer::GetTree() const
{
    return m_Owner->GetDatabase().GetInstances()[m_InstanceIndex];
}

const AABB& TreeIntermediateRenderer::UpdateTransform(const Matrix4x4f& matrix, const AABB& localBounds)
{
    TransformInfo& info = GetWritableTransformInfo();
    info.worldMatrix = matrix;
    info.transformType = ComputeTransformType(matrix, 0.00001f);
    info.localAABB = localBounds;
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
    m_WindDisabled = !(first != nullptr && first->HasProperty(kWindQuality) && first->GetFloat(kWindQuality) != 0.0f);
}

PPtr<Material> LODTreeInstanceRenderer::GetMaterial(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_SourceMaterials.size() ? m_SourceMaterials[index] : PPtr<Material>();
}

void LODTreeInstanceRenderer::UpdateWind()
{
    bool active = false;
    MaterialPropertyBlock* block = m_Owner->ComputeWindProperties(m_WindDisabled ? -1 : m_DataIndex, active);
    SetCustomProperties(block);
    m_WindActive = active;
}
