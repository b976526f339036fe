#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemClamps.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
void OnRendererMeshDeleted(void* receiver, int, MessageData& data)
{
    static_cast<ParticleSystemRenderer*>(static_cast<Orvik::Component*>(receiver))->OnDidDeleteMesh(data.GetData<Mesh*>());
}

// The child systems a renderer draws with its own: those without a renderer.
template <class Visit> void WalkRendererTree(ParticleSystem& system, bool isRoot, Visit& visit)
{
    if (!isRoot && system.QueryComponent<ParticleSystemRenderer>() != nullptr)
        return;
    visit(system, isRoot);
    Transform* transform = system.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (ParticleSystem* child = transform->GetChild(i).QueryComponent<ParticleSystem>())
            WalkRendererTree(*child, false, visit);
    }
}
} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererParticleSystem), m_LocalBounds(Vector3f::zero, Vector3f::zero)
{
    m_Data.renderMode = kParticleRenderBillboard;
    m_Data.sortMode = kParticleSortNone;
    m_Data.maxParticleSize = 0.5f;
    m_Data.cameraVelocityScale = 0.0f;
    m_Data.velocityScale = 0.0f;
    m_Data.lengthScale = 2.0f;
    m_Data.sortingFudge = 0.0f;
    m_Data.normalDirection = 1.0f;
    for (int i = 0; i < kParticleSystemMaxMeshes; ++i)
    {
        m_Data.cachedMesh[i] = nullptr;
        m_MeshUserNodes[i].SetData(this);
        m_CachedMeshIndices[i] = dynamic_array<uint16_t>(kMemDynamicArray);
    }
    SetVisible(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer() {}

void ParticleSystemRenderer::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Renderer) == nullptr)
        Renderer::RegisterClass();
    Object::RegisterClass(CLASS_ParticleSystemRenderer, CLASS_Renderer, "ParticleSystemRenderer", sizeof(ParticleSystemRenderer), PRODUCE,
                          false, false);
}

void ParticleSystemRenderer::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(CLASS_ParticleSystemRenderer, kDidDeleteMesh, OnRendererMeshDeleted, CLASS_Mesh);
}

Object* ParticleSystemRenderer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ParticleSystemRenderer, label)(label, mode);
}

void RegisterClass_ParticleSystemRenderer()
{
    RegisterInitializeClassCallback(CLASS_ParticleSystemRenderer, ParticleSystemRenderer::RegisterClass,
                                    ParticleSystemRenderer::InitializeClass, nullptr, nullptr);
}

template <class TransferFunction> void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Data.renderMode, "m_RenderMode");
        transfer.Transfer(m_Data.maxParticleSize, "m_MaxParticleSize");
        transfer.Transfer(m_Data.cameraVelocityScale, "m_CameraVelocityScale");
        transfer.Transfer(m_Data.velocityScale, "m_VelocityScale");
        transfer.Transfer(m_Data.lengthScale, "m_LengthScale");
        transfer.Transfer(m_Data.sortingFudge, "m_SortingFudge");
        transfer.Transfer(m_Data.normalDirection, "m_NormalDirection");
        transfer.Transfer(m_Data.sortMode, "m_SortMode");
    }
    transfer.Transfer(m_Mesh[0], "m_Mesh");
    transfer.Transfer(m_Mesh[1], "m_Mesh1");
    transfer.Transfer(m_Mesh[2], "m_Mesh2");
    transfer.Transfer(m_Mesh[3], "m_Mesh3");
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

void ParticleSystemRenderer::Reset()
{
    Renderer::Reset();
    m_Data.renderMode = kParticleRenderBillboard;
    m_Data.sortMode = kParticleSortNone;
    m_Data.maxParticleSize = 0.5f;
    m_Data.cameraVelocityScale = 0.0f;
    m_Data.velocityScale = 0.0f;
    m_Data.lengthScale = 2.0f;
    m_Data.sortingFudge = 0.0f;
    m_Data.normalDirection = 1.0f;
    for (PPtr<Mesh>& mesh : m_Mesh)
        mesh = PPtr<Mesh>();
    m_LocalBounds = AABB(Vector3f::zero, Vector3f::zero);
}

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    m_Data.maxParticleSize = m_Data.maxParticleSize > 0.0f ? m_Data.maxParticleSize : 0.0f;
    m_Data.normalDirection = ClampParticleSetting(m_Data.normalDirection, 0.0f, 1.0f);
}

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    UpdateCachedMesh();
}

void ParticleSystemRenderer::MainThreadCleanup()
{
    for (ListNode<Object>& node : m_MeshUserNodes)
        node.RemoveFromList();
    Renderer::MainThreadCleanup();
}

void ParticleSystemRenderer::UpdateCachedMesh()
{
    int packed = 0;
    for (int i = 0; i < kParticleSystemMaxMeshes; ++i)
    {
        m_Data.cachedMesh[i] = nullptr;
        m_MeshUserNodes[i].RemoveFromList();
    }
    for (int i = 0; i < kParticleSystemMaxMeshes; ++i)
    {
        Mesh* mesh = m_Mesh[i];
        if (mesh == nullptr)
            continue;
        // A mesh of other than one sub-mesh is not drawn as a particle.
        if (mesh->GetSubMeshCount() != 1)
        {
            m_CachedMeshIndices[i].resize_uninitialized(0);
            continue;
        }
        m_Data.cachedMesh[packed] = mesh;
        dynamic_array<uint16_t>& indices = m_CachedMeshIndices[packed];
        indices.resize_uninitialized(0);
        const SubMesh& submesh = mesh->GetSubMesh(0);
        if (const uint16_t* source = mesh->GetSubMeshIndicesChecked(0, "Particle mesh"))
        {
            if (submesh.topology == kPrimitiveTriangles)
                indices.assign(source, source + submesh.indexCount);
            else if (submesh.topology == kPrimitiveTriangleStrip)
                Destripify(source, static_cast<int>(submesh.indexCount), indices);
        }
        bool registered = false;
        for (int k = 0; k < packed && !registered; ++k)
            registered = m_Data.cachedMesh[k] == mesh && m_MeshUserNodes[k].IsInList();
        if (!registered)
            mesh->AddObjectUser(m_MeshUserNodes[packed]);
        ++packed;
    }
}

void ParticleSystemRenderer::OnDidDeleteMesh(Mesh* mesh)
{
    for (int i = 0; i < kParticleSystemMaxMeshes; ++i)
    {
        if (m_Data.cachedMesh[i] == mesh)
        {
            m_Data.cachedMesh[i] = nullptr;
            m_MeshUserNodes[i].RemoveFromList();
        }
    }
}

void ParticleSystemRenderer::UpdateRenderer()
{
    if (QueryComponent<ParticleSystem>() != nullptr)
    {
        SetVisible(true);
        BoundsChanged();
    }
    else
        UpdateManagerState(false);
    Renderer::UpdateRenderer();
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    Renderer::RendererBecameVisible();
    if (ParticleSystem* system = QueryComponent<ParticleSystem>())
        system->RendererBecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Renderer::RendererBecameInvisible();
    if (ParticleSystem* system = QueryComponent<ParticleSystem>())
        system->RendererBecameInvisible();
}

void ParticleSystemRenderer::Update(const AABB& bounds)
{
    m_LocalBounds = bounds;
    UpdateManagerState(true);
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    GetWritableTransformInfo().localAABB = m_LocalBounds;
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    Renderer::UpdateTransformInfo();
    if (Transform* transform = QueryComponent<Transform>())
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        TransformAABB(GetTransformInfo().localAABB, position, rotation, GetWritableTransformInfo().worldAABB);
    }
}

void ParticleSystemRenderer::CalculateTotalParticleCount(size_t& count, ParticleSystem& system, bool isRoot)
{
    auto add = [&count](ParticleSystem& taken, bool) { count += taken.GetParticleCount(); };
    WalkRendererTree(system, isRoot, add);
}

void ParticleSystemRenderer::SetUsesAxisOfRotationRec(ParticleSystem& system, bool isRoot)
{
    auto mark = [](ParticleSystem& taken, bool) { taken.SetUsesAxisOfRotation(); };
    WalkRendererTree(system, isRoot, mark);
}

void ParticleSystemRenderer::CombineBoundsRec(ParticleSystem& system, MinMaxAABB& bounds, bool isRoot)
{
    auto combine = [&bounds](ParticleSystem& taken, bool root)
    {
        AABB box(taken.GetState().minMaxAABB);
        // World-space particles are brought into their own transform's frame.
        if (!taken.GetReadOnlyState().moveWithTransform)
        {
            if (Transform* transform = taken.QueryComponent<Transform>())
            {
                Vector3f position;
                Quaternionf rotation;
                transform->GetPositionAndRotation(position, rotation);
                AABB local;
                InverseTransformAABB(box, position, rotation, local);
                box = local;
            }
        }
        if (root)
            bounds = MinMaxAABB(box.GetMin(), box.GetMax());
        else
        {
            bounds.Encapsulate(box.GetMin());
            bounds.Encapsulate(box.GetMax());
        }
    };
    WalkRendererTree(system, isRoot, combine);
}
