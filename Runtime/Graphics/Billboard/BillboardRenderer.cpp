/*
 * Keeps billboard renderers supplied with the material and mesh of their asset and draws them.
 * Entering the scene registers the asset with the batch manager and links the renderer into a
 * per-asset list in a static map; leaving undoes both, and m_Registered keeps the two calls
 * paired. Before a camera renders, a callback compares the manager's current material and mesh
 * with the cached pair and pushes changes along the list. Drawing then goes one of two ways: a
 * single instance uses its own mesh and world matrix, a longer run goes through the manager's
 * begin, add and end calls.
 */
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
constexpr float kRendererTwoPi = 6.2831855f;

BillboardRenderer::AssetRenderersMap* s_billboardAssetRenderers = nullptr;

RegisterRuntimeInitializeAndCleanup s_BillboardRendererInit(BillboardRendererInit, BillboardRendererCleanup, 1);

const Kromel::FastPropertyName& InstanceDataName()
{
    static const Kromel::FastPropertyName name("_InstanceData");
    return name;
}

// The cast is unchecked, so the instance lists passed to the functions below must hold billboard
// renderers and nothing else.
BillboardRenderer* BillboardRendererOf(const BatchInstanceData& instance)
{
    return static_cast<BillboardRenderer*>(instance.renderer);
}

// Frees the list heads of assets no renderer uses any more.
void PurgeBillboardAssetRenderersMap()
{
    if (s_billboardAssetRenderers == nullptr)
        return;
    // Erasing returns the following entry, so the iterator is advanced by hand only when the entry
    // stays. Afterwards each remaining entry has a non-null, non-empty list, which the per-camera
    // push relies on when it dereferences the list.
    for (auto it = s_billboardAssetRenderers->begin(); it != s_billboardAssetRenderers->end();)
    {
        List<BillboardRenderer>* list = it->second.m_Renderers;
        if (list == nullptr || list->empty())
        {
            if (list != nullptr)
                ORVIK_DELETE(list, kMemTerrain);
            it = s_billboardAssetRenderers->erase(it);
        }
        else
            ++it;
    }
}
} // namespace

void BillboardRendererInit()
{
    if (s_billboardAssetRenderers == nullptr)
        s_billboardAssetRenderers = ORVIK_NEW(BillboardRenderer::AssetRenderersMap, kMemTerrain)();
    GlobalCallbacks::Get().beforeCameraRender.Register(BillboardRenderer::UpdateBatchMaterialAndMesh);
}

void BillboardRendererCleanup()
{
    GlobalCallbacks::Get().beforeCameraRender.Unregister(BillboardRenderer::UpdateBatchMaterialAndMesh);
    if (s_billboardAssetRenderers == nullptr)
        return;
    // Renderers still listed are unlinked, so none points into a freed head.
    for (auto& record : *s_billboardAssetRenderers)
    {
        if (record.second.m_Renderers != nullptr)
        {
            record.second.m_Renderers->clear();
            ORVIK_DELETE(record.second.m_Renderers, kMemTerrain);
        }
    }
    ORVIK_DELETE(s_billboardAssetRenderers, kMemTerrain);
    // Register and the per-camera update test for null before using the map. A renderer that
    // outlives the map can still unregister, since that touches only its own list node and the
    // manager.
    s_billboardAssetRenderers = nullptr;
}

BillboardRenderer::AssetRenderersMap* BillboardRenderer::GetAssetRenderersMap()
{
    return s_billboardAssetRenderers;
}

// ---------------------------------------------------------------------------
// Class

BillboardRenderer::BillboardRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererBillboard), m_AssetListNode(this)
{
    m_CastShadows = kShadowCastingOff;
    m_ReceiveShadows = false;
    m_LightProbeUsage = 0;
    m_ReflectionProbeUsage = 0;
}

BillboardRenderer::~BillboardRenderer()
{
    // A renderer destroyed without leaving the scene first (no main-thread
    // clean-up) still gives back its registration: the asset's list and the
    // manager's count must not keep it.
    if (m_Registered)
    {
        Unregister();
        m_Registered = false;
    }
}

Object* BillboardRenderer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(BillboardRenderer, label)(label, mode);
}

void BillboardRenderer::RegisterClass()
{
    // The base class has to be known before a class can name it as its parent, so it is registered
    // here if that has not happened yet.
    if (Object::ClassIDToRTTI(CLASS_Renderer) == nullptr)
        Renderer::RegisterClass();
    Object::RegisterClass(CLASS_BillboardRenderer, CLASS_Renderer, "BillboardRenderer", sizeof(BillboardRenderer), PRODUCE, false, true);
}

void RegisterClass_BillboardRenderer()
{
    RegisterInitializeClassCallback(CLASS_BillboardRenderer, BillboardRenderer::RegisterClass, nullptr, nullptr, nullptr);
}

template <class TransferFunction> void BillboardRenderer::Transfer(TransferFunction& transfer)
{
    // The base fields come first in the stream. Their order and the name string are part of the
    // stored form, so changing either affects data already saved.
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Billboard, "m_Billboard");
}

IMPLEMENT_OBJECT_SERIALIZE(BillboardRenderer)

// ---------------------------------------------------------------------------
// Scene and registration

void BillboardRenderer::AddToScene()
{
    Renderer::AddToScene();
    // The scene state is read after the base call, so registration follows the actual outcome. The
    // flag stops a repeated call from registering the same asset twice, which would need two calls
    // to Unregister to undo.
    if (IsInScene() && !m_Registered)
    {
        Register();
        m_Registered = true;
    }
}

void BillboardRenderer::RemoveFromScene()
{
    Renderer::RemoveFromScene();
    if (!IsInScene() && m_Registered)
    {
        Unregister();
        m_Registered = false;
    }
}

PPtr<Material> BillboardRenderer::GetMaterial(int) const
{
    return PPtr<Material>(m_BatchMaterial);
}

// Reads the pair straight from the manager, without waiting for the next per-camera push. An
// unregistered renderer gets nulls, and Render then draws nothing.
void BillboardRenderer::UpdateRenderer()
{
    Renderer::UpdateRenderer();
    BillboardBatchManager* manager = GetBillboardBatchManager();
    if (m_Registered && manager != nullptr)
    {
        m_BatchMaterial = manager->GetMaterial(m_Billboard);
        m_BatchMesh = manager->GetMesh(m_Billboard);
    }
    else
    {
        m_BatchMaterial = nullptr;
        m_BatchMesh = nullptr;
    }
}

void BillboardRenderer::Register()
{
    if (BillboardBatchManager* manager = GetBillboardBatchManager())
        manager->Register(m_Billboard);
    m_BatchMaterial = nullptr;
    m_BatchMesh = nullptr;
    if (s_billboardAssetRenderers == nullptr)
        return;
    // Looking the asset up creates an empty record on first use; its null list sends the code to
    // the branch that allocates the list head.
    BillboardAssetRenderers& record = (*s_billboardAssetRenderers)[m_Billboard.GetInstanceID()];
    if (record.m_Renderers != nullptr)
    {
        // A renderer joining an asset already in use takes over the pair last pushed. This is
        // needed because the per-camera update skips an asset whose pair has not changed, and
        // would leave the newcomer with nulls.
        if (record.m_CachedSet)
        {
            m_BatchMaterial = record.m_CachedMaterial;
            m_BatchMesh = record.m_CachedMesh;
        }
    }
    else
    {
        record.m_Renderers = ORVIK_NEW(List<BillboardRenderer>, kMemTerrain)();
        record.m_CachedSet = false;
        record.m_CachedMaterial = nullptr;
        record.m_CachedMesh = nullptr;
    }
    ListNode<BillboardRenderer>* front = record.m_Renderers->front();
    // The node is already at the front, so nothing has to move. Returning here also guarantees
    // that the node is not unlinked and then inserted before itself below.
    if (front == &m_AssetListNode)
        return;
    m_AssetListNode.RemoveFromList();
    if (front != nullptr)
        m_AssetListNode.InsertBefore(*front);
    else
        record.m_Renderers->push_back(m_AssetListNode);
}

void BillboardRenderer::Unregister()
{
    m_AssetListNode.RemoveFromList();
    if (BillboardBatchManager* manager = GetBillboardBatchManager())
        manager->Unregister(m_Billboard);
    m_BatchMaterial = nullptr;
    m_BatchMesh = nullptr;
}

void BillboardRenderer::SetBillboard(PPtr<BillboardAsset> asset)
{
    // Setting the same asset again leaves the registration, the place in the list and the bounds
    // untouched.
    if (asset.GetInstanceID() == m_Billboard.GetInstanceID())
        return;
    // The bounds follow the asset.
    BoundsChanged();
    if (!m_Registered)
    {
        m_Billboard = asset;
        return;
    }
    // The order matters: Unregister releases whichever asset m_Billboard names, so it has to run
    // while the old reference is still in place, and Register only after the new one is stored.
    Unregister();
    m_Billboard = asset;
    Register();
}

void BillboardRenderer::UpdateBatchMaterialAndMesh(const Camera&)
{
    // Purging first drops assets without renderers, so the loop below neither asks the manager for
    // them nor meets a null list.
    PurgeBillboardAssetRenderersMap();
    BillboardBatchManager* manager = GetBillboardBatchManager();
    if (s_billboardAssetRenderers == nullptr || manager == nullptr)
        return;
    for (auto& record : *s_billboardAssetRenderers)
    {
        const PPtr<BillboardAsset> asset(record.first);
        Material* material = manager->GetMaterial(asset);
        Mesh* mesh = manager->GetMesh(asset);
        BillboardAssetRenderers& renderers = record.second;
        // The flag tells "nothing pushed yet" apart from "null was pushed": without it a new
        // record, whose cached pointers are null, would look up to date whenever the manager also
        // returns null.
        if (renderers.m_CachedSet && material == renderers.m_CachedMaterial && mesh == renderers.m_CachedMesh)
            continue;
        renderers.m_CachedSet = true;
        renderers.m_CachedMaterial = material;
        renderers.m_CachedMesh = mesh;
        for (ListNode<BillboardRenderer>& node : *renderers.m_Renderers)
        {
            node.GetData()->m_BatchMaterial = material;
            node.GetData()->m_BatchMesh = mesh;
        }
    }
}

// ---------------------------------------------------------------------------
// Transform and bounds

void BillboardRenderer::UpdateTransformInfo()
{
    // Sampled before the base update, so that the test below sees the state from before that call.
    // Without a change of transform, the scales, rotation and matrix of the last update stay
    // valid.
    const bool transformDirty = m_TransformDirty;
    Renderer::UpdateTransformInfo();
    if (!transformDirty || QueryTransform() == nullptr)
        return;
    Transform& transform = GetTransform();
    const Vector3f scale = transform.GetWorldScaleLossy();
    const Vector3f position = transform.GetPosition();
    m_WidthScale = scale.x;
    m_HeightScale = scale.y;
    const float e = QuaternionToEuler(transform.GetRotation()).y;
    // Wraps the angle into the range from 0 up to, but not including, 2π. For e = -0.5 the
    // quotient is about -0.08, its floor is -1, and the result is about 5.783.
    float rotation = e - std::floor(e / kRendererTwoPi) * kRendererTwoPi;
    // Rounding can give 2π itself for a tiny negative angle.
    if (!(rotation < kRendererTwoPi) || rotation < 0.0f)
        rotation = 0.0f;
    m_Rotation = rotation;
    TransformInfo& info = GetWritableTransformInfo();
    // The matrix leaves the rotation out and carries it in m_Rotation for the shader instead. The
    // x scale is used for z as well, so the width scales alike in both horizontal directions. The
    // type and the world bounds are derived from this matrix and must be recomputed after it.
    info.worldMatrix.SetTRS(position, Quaternionf::identity(), Vector3f(scale.x, scale.y, scale.x));
    info.transformType = ComputeTransformType(info.worldMatrix);
    TransformAABB(info.localAABB, info.worldMatrix, info.worldAABB);
}

void BillboardRenderer::UpdateLocalAABB()
{
    AABB& local = GetWritableTransformInfo().localAABB;
    BillboardAsset* asset = dynamic_pptr_cast<BillboardAsset*>(m_Billboard);
    // Without a loaded asset the bounds shrink to a point at the local origin.
    if (asset == nullptr)
    {
        local = AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    const Billboard& b = asset->GetData();
    // The centre lies half the height above the bottom edge: a bottom of 1 and a height of 2 put
    // it at y = 2.
    local = AABB(Vector3f(0.0f, b.bottom + b.height * 0.5f, 0.0f), Vector3f(b.width * 0.5f, b.height * 0.5f, b.height * 0.5f));
}

// ---------------------------------------------------------------------------
// Drawing

void BillboardRenderer::SetCameraAndOwnProperties()
{
    GfxDevice& device = GetGfxDevice();
    BillboardBatchManager* manager = GetBillboardBatchManager();
    const MaterialPropertyBlock* camera = manager != nullptr ? &manager->GetCameraProperties() : nullptr;
    if (camera != nullptr)
        device.SetMaterialProperties(*camera);
    // The renderer's own block is set after the camera's, and skipped if it is that very block,
    // which has just been set.
    if (m_CustomProperties != nullptr && m_CustomProperties != camera)
        device.SetMaterialProperties(*m_CustomProperties);
}

void BillboardRenderer::Render(int, const ChannelAssigns& channels)
{
    if (m_BatchMaterial == nullptr || m_BatchMesh == nullptr)
        return;
    SetCameraAndOwnProperties();
    RenderInstance(channels);
}

void BillboardRenderer::RenderInstance(const ChannelAssigns& channels)
{
    if (m_BatchMesh == nullptr)
        return;
    MaterialPropertyBlock block;
    // The world matrix already carries the scale.
    block.AddPropertyVector(InstanceDataName(), Vector4f(1.0f, 1.0f, m_Rotation, m_InstanceExtra));
    block.ComputeHash();
    GetGfxDevice().SetMaterialProperties(block);
    DrawUtil::DrawMeshRaw(channels, *m_BatchMesh, 0, GetInstanceID());
}

namespace
{
// The run cutting of any list whose entries each draw one mesh.
template <class MeshOf> void CutMeshesIntoRuns(int count, bool combine, MeshOf meshOf, dynamic_array<int>& ends)
{
    ends.clear();
    uint32_t vertices = 0, indices = 0;
    int runLength = 0;
    for (int i = 0; i < count; ++i)
    {
        // Without combining, each instance ends its own run: three instances give the ends 1, 2
        // and 3.
        if (!combine)
        {
            ends.push_back(i + 1);
            continue;
        }
        const Mesh* mesh = meshOf(i);
        const uint32_t v = mesh != nullptr ? mesh->GetVertexCount() : 0;
        const uint32_t n = mesh != nullptr ? mesh->GetTotalIndexCount() : 0;
        // The instance that would pass a limit starts the next run (16-bit
        // indices reach no further).
        if (runLength > 0 && (vertices + v > BillboardRenderer::kMaxRunVertices || indices + n > BillboardRenderer::kMaxRunIndices))
        {
            ends.push_back(i);
            vertices = indices = 0;
            runLength = 0;
        }
        vertices += v;
        indices += n;
        ++runLength;
    }
    // Closes the last run, which no later instance has cut. An empty list yields no ends at all.
    if (combine && runLength > 0)
        ends.push_back(count);
}
} // namespace

void BillboardRenderer::CutIntoRuns(const BatchInstanceData* instances, int count, bool combine, dynamic_array<int>& ends)
{
    CutMeshesIntoRuns(
        count, combine, [instances](int i) { return static_cast<const Mesh*>(BillboardRendererOf(instances[i])->m_BatchMesh); }, ends);
}

void BillboardRenderer::CutIntoRuns(const Mesh* const* meshes, int count, bool combine, dynamic_array<int>& ends)
{
    CutMeshesIntoRuns(
        count, combine, [meshes](int i) { return meshes[i]; }, ends);
}

void BillboardRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    if (data.count <= 0)
        return;
    // Set once for the whole call, so the custom properties of the first instance apply to all the
    // runs.
    BillboardRendererOf(data.instances[0])->SetCameraAndOwnProperties();
    dynamic_array<int> ends(kMemTempAlloc);
    CutIntoRuns(data.instances, data.count, data.allowDynamicBatching, ends);
    int first = 0;
    for (int end : ends)
    {
        // The stored end is one past the run, while SubmitBatch expects a pointer to the last
        // instance itself, hence the - 1. The end then serves as the start of the next run.
        SubmitBatch(channels, data.instances + first, data.instances + end - 1);
        first = end;
    }
}

void BillboardRenderer::SubmitBatch(const ChannelAssigns& channels, const BatchInstanceData* first, const BatchInstanceData* last)
{
    // A run of one skips the batch path and draws the asset's mesh directly, which needs the
    // object matrix set first.
    if (first == last)
    {
        SetupObjectMatrix(first->xform, first->xformType);
        BillboardRendererOf(*first)->RenderInstance(channels);
        return;
    }
    BillboardBatchManager* manager = GetBillboardBatchManager();
    if (manager == nullptr)
        return;
    Material* material = dynamic_pptr_cast<Material*>(BillboardRendererOf(*first)->GetMaterial(0));
    // The manager finds the batch by its material, so the first instance's material stands for the
    // whole run. If no batch owns it, the run is not drawn.
    if (!manager->BeginBatch(material, &channels))
        return;
    for (const BatchInstanceData* instance = first; instance <= last; ++instance)
    {
        const BillboardRenderer& r = *BillboardRendererOf(*instance);
        // The asset ID selects the slot within the open batch. Only the position comes from the
        // matrix; scales and rotation travel as separate values for the shader.
        manager->AddBatchInstance(r.m_Billboard.GetInstanceID(), instance->xform.GetPosition(), r.m_WidthScale, r.m_HeightScale,
                                  r.m_Rotation, r.m_InstanceExtra);
    }
    manager->EndBatchAndSubmit();
}
