/*
 * Builds mesh and sprite draw requests and queues them on a camera's list or the scene's. An Add
 * function takes a block from the class's pool, Initialize fills in the request and links it to
 * its mesh or sprite, and only then is it queued, because the list reads layer and world bounds on
 * adding. Render later sets the property block and draws. Requests hold raw asset pointers; the
 * link in the asset's user list lets a deletion notice null them, so the draw methods test for
 * null first.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

MemoryPool* MeshIntermediateRenderer::s_PoolAllocator = nullptr;
MemoryPool* MeshIntermediateRendererWithDistanceSortingOrder::s_PoolAllocator = nullptr;
MemoryPool* SpriteIntermediateRenderer::s_PoolAllocator = nullptr;

namespace
{
MemoryPool* MakePool(const char* name, int blockSize)
{
    // Every pool is created with the mesh renderer's s_PoolSize, so changing that constant affects
    // the sprite and distance-sorted pools too.
    return ORVIK_NEW(MemoryPool, kMemPoolAlloc)(true, name, blockSize, MeshIntermediateRenderer::s_PoolSize, kMemPoolAlloc, 16);
}

// Takes the pointer by reference so that the static itself becomes null. StaticInitialize creates
// a pool only when it sees null, and operator delete uses null to tell that the pool has gone.
void DestroyPool(MemoryPool*& pool)
{
    ORVIK_DELETE(pool, kMemPoolAlloc);
    pool = nullptr;
}

void InitializeIntermediatePools()
{
    MeshIntermediateRenderer::StaticInitialize();
    MeshIntermediateRendererWithDistanceSortingOrder::StaticInitialize();
    SpriteIntermediateRenderer::StaticInitialize();
}

void CleanupIntermediatePools()
{
    SpriteIntermediateRenderer::StaticDestroy();
    MeshIntermediateRendererWithDistanceSortingOrder::StaticDestroy();
    MeshIntermediateRenderer::StaticDestroy();
}

RegisterRuntimeInitializeAndCleanup s_IntermediatePools(InitializeIntermediatePools, CleanupIntermediatePools, 0);

// A null mesh gets a zero-sized box at the origin, which the request's matrix then turns into a
// single point at its translation.
AABB MeshBounds(Mesh* mesh)
{
    return mesh != nullptr ? mesh->GetLocalAABB() : AABB(Vector3f::zero, Vector3f::zero);
}
} // namespace

// The node carries this object as its data, which is how a notice sent through an asset's user
// list reaches the renderer's handlers.
IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate), m_Node(this) {}

IntermediateRenderer::~IntermediateRenderer()
{
    // Leaves the asset's list first, so that a later notice cannot call into a destroyed renderer.
    m_Node.RemoveFromList();
    // The base class outlives m_Properties during destruction, so it must not keep a pointer to
    // it. A block set from elsewhere is left alone.
    if (GetCustomProperties() == &m_Properties)
        SetCustomProperties(nullptr);
}

void IntermediateRenderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    // Clearing first keeps properties of an earlier block from lingering, and the hash comes after
    // the last change to the contents. On a sprite request this also replaces the texture
    // properties that its Initialize stored.
    m_Properties.Clear();
    m_Properties.Append(block);
    m_Properties.ComputeHash();
    SetCustomProperties(&m_Properties);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localAABB, PPtr<Material> material, int layer,
                                      int shadowCastingMode, bool receiveShadows)
{
    m_Material = material;
    // The unsigned cast covers both ends of the range in one test: 31 is kept, 32 becomes 0, and
    // -1 turns into 4294967295 and so becomes 0 as well.
    m_Layer = static_cast<unsigned>(layer) <= 31u ? layer : 0;
    SetShadowCastingMode(shadowCastingMode);
    SetReceiveShadows(receiveShadows);
    // UpdateTransformInfo does nothing for these renderers, so everything that would be derived
    // from a transform has to be written here.
    TransformInfo& info = GetWritableTransformInfo();
    info.worldMatrix = matrix;
    info.transformType = ComputeTransformType(matrix, 0.00001f);
    info.localAABB = localAABB;
    // World bounds follow from the local box and the matrix: a box spanning -1 to 1 on x, moved by
    // 5, spans 4 to 6.
    TransformAABB(localAABB, matrix, info.worldAABB);
    RendererBecameVisible();
    ClearTransformInfoDirty();
}

void MeshIntermediateRenderer::StaticInitialize()
{
    // Runs from the start-up callback and again on each allocation; without the test a second call
    // would replace a pool whose blocks are still in use.
    if (s_PoolAllocator == nullptr)
        s_PoolAllocator = MakePool("MeshIntermediateRenderer", sizeof(MeshIntermediateRenderer));
}

void MeshIntermediateRenderer::StaticDestroy()
{
    DestroyPool(s_PoolAllocator);
}

void* MeshIntermediateRenderer::operator new(size_t size)
{
    // Creates the pool on demand, so a request can be allocated before the start-up callback has
    // run.
    StaticInitialize();
    return s_PoolAllocator->Allocate(size);
}

void MeshIntermediateRenderer::operator delete(void* block)
{
    // Once StaticDestroy has run there is no pool to return the block to, so a late delete only
    // runs the destructor.
    if (block != nullptr && s_PoolAllocator != nullptr)
        s_PoolAllocator->Deallocate(block);
}

void MeshIntermediateRenderer::StoreMesh(Mesh* mesh, int subMeshIndex)
{
    m_Mesh = mesh;
    if (mesh != nullptr)
    {
        // A node sits in one list at a time, so initialising again with another mesh moves it from
        // the old mesh's users to the new one's.
        m_Node.RemoveFromList();
        mesh->GetIntermediateUsers().AddUser(m_Node);
        // An index outside the mesh falls back to the first submesh: with three submeshes, 2
        // stays, while 3 and -1 become 0. For a null mesh the index is stored unchecked, since
        // drawing stops before using it.
        if (subMeshIndex < 0 || static_cast<uint32_t>(subMeshIndex) >= mesh->GetSubMeshCount())
            subMeshIndex = 0;
    }
    m_SubMeshIndex = subMeshIndex;
}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localAABB, PPtr<Material> material, int layer,
                                          int shadowCastingMode, bool receiveShadows, int subMeshIndex)
{
    StoreMesh(mesh, subMeshIndex);
    IntermediateRenderer::Initialize(matrix, localAABB, material, layer, shadowCastingMode, receiveShadows);
}

// The subset argument is ignored because a request has one material and one submesh, chosen at
// Initialize.
void MeshIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    RenderSubMesh(m_SubMeshIndex, channels);
}

void MeshIntermediateRenderer::RenderSubMesh(int subMeshIndex, const ChannelAssigns& channels)
{
    // The mesh is null if none was given or if it was deleted after the request was queued.
    if (m_Mesh == nullptr)
        return;
    if (MaterialPropertyBlock* properties = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*properties);
    DrawUtil::DrawMeshRaw(channels, *m_Mesh, subMeshIndex, m_Mesh->GetInstanceID());
}

void MeshIntermediateRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    ::RenderMultipleMeshes(data, channels);
}

void MeshIntermediateRendererWithDistanceSortingOrder::StaticInitialize()
{
    if (s_PoolAllocator == nullptr)
        s_PoolAllocator =
            MakePool("MeshIntermediateRendererWithDistanceSortingOrder", sizeof(MeshIntermediateRendererWithDistanceSortingOrder));
}

void MeshIntermediateRendererWithDistanceSortingOrder::StaticDestroy()
{
    DestroyPool(s_PoolAllocator);
}

// Has its own operators and pool because the inherited ones hand out blocks sized for the base
// class.
void* MeshIntermediateRendererWithDistanceSortingOrder::operator new(size_t size)
{
    StaticInitialize();
    return s_PoolAllocator->Allocate(size);
}

void MeshIntermediateRendererWithDistanceSortingOrder::operator delete(void* block)
{
    if (block != nullptr && s_PoolAllocator != nullptr)
        s_PoolAllocator->Deallocate(block);
}

void MeshIntermediateRendererWithDistanceSortingOrder::Initialize(const Matrix4x4f& matrix, Mesh* mesh, uint16_t distanceSortPriority,
                                                                  const AABB& localAABB, PPtr<Material> material, int layer,
                                                                  int shadowCastingMode, bool receiveShadows, int subMeshIndex)
{
    m_DistanceSortPriority = distanceSortPriority;
    MeshIntermediateRenderer::Initialize(matrix, mesh, localAABB, material, layer, shadowCastingMode, receiveShadows, subMeshIndex);
}

void SpriteIntermediateRenderer::StaticInitialize()
{
    if (s_PoolAllocator == nullptr)
        s_PoolAllocator = MakePool("SpriteIntermediateRenderer", sizeof(SpriteIntermediateRenderer));
}

void SpriteIntermediateRenderer::StaticDestroy()
{
    DestroyPool(s_PoolAllocator);
}

void* SpriteIntermediateRenderer::operator new(size_t size)
{
    StaticInitialize();
    return s_PoolAllocator->Allocate(size);
}

void SpriteIntermediateRenderer::operator delete(void* block)
{
    if (block != nullptr && s_PoolAllocator != nullptr)
        s_PoolAllocator->Deallocate(block);
}

void SpriteIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localAABB, PPtr<Material> material,
                                            int layer, const ColorRGBA32& color)
{
    m_Sprite = sprite;
    if (sprite != nullptr)
    {
        m_Node.RemoveFromList();
        sprite->GetIntermediateUsers().AddUser(m_Node);
    }
    // The float divisor matters: integer division would turn every channel below 255 into 0. Here
    // 255 gives 1.0 and 128 about 0.502.
    m_Color = ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    // The second test catches a reference whose ID is set but whose material no longer exists.
    if (material.GetInstanceID() == 0 || static_cast<Material*>(material) == nullptr)
        material = PPtr<Material>(SpriteRenderer::GetDefaultSpriteMaterial());

    // The texture stays null without a sprite, or when the sprite's texture is not a Texture2D.
    const Texture2D* texture = sprite != nullptr ? dynamic_pptr_cast<Texture2D*>(sprite->GetRenderData(false).texture) : nullptr;
    m_Properties.Clear();
    SpriteRenderer::SetupMaterialPropertyBlock(m_Properties, texture);
    m_Properties.ComputeHash();
    SetCustomProperties(&m_Properties);
    IntermediateRenderer::Initialize(matrix, localAABB, material, layer, kShadowCastingOff, false);
}

void SpriteIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    if (m_Sprite == nullptr)
        return;
    if (MaterialPropertyBlock* properties = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*properties);
    DrawUtil::DrawSpriteRaw(channels, *m_Sprite, m_Color);
}

IntermediateRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localAABB,
                                                    PPtr<Material> material, int layer, const ColorRGBA32& color, Camera* camera)
{
    SpriteIntermediateRenderer* renderer = new SpriteIntermediateRenderer();
    renderer->Initialize(matrix, sprite, localAABB, material, layer, color);
    AddIntermediateRenderer(renderer, camera);
    return renderer;
}

IntermediateRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite, PPtr<Material> material, int layer,
                                                    const ColorRGBA32& color, Camera* camera)
{
    const AABB bounds = sprite != nullptr ? sprite->GetBounds(Vector2f(0.0f, 0.0f)) : AABB(Vector3f::zero, Vector3f::zero);
    return AddSpriteIntermediateRenderer(matrix, sprite, bounds, material, layer, color, camera);
}

// The list copies layer and bounds now, so later changes to the renderer do not reach them. Add
// each renderer once only, since clearing deletes every entry.
void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera)
{
    if (camera != nullptr)
        camera->GetIntermediateRenderers().Add(renderer);
    else
        Orvik::GetScene().GetIntermediateRenderers().Add(renderer);
}

// The returned pointer is for further setup, such as SetPropertyBlock; the caller must not delete
// it or keep it past the clearing of the list.
IntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localAABB, PPtr<Material> material,
                                                  int layer, int shadowCastingMode, bool receiveShadows, int subMeshIndex, Camera* camera)
{
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    renderer->Initialize(matrix, mesh, localAABB, material, layer, shadowCastingMode, receiveShadows, subMeshIndex);
    AddIntermediateRenderer(renderer, camera);
    return renderer;
}

IntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer,
                                                  int shadowCastingMode, bool receiveShadows, int subMeshIndex, Camera* camera)
{
    return AddMeshIntermediateRenderer(matrix, mesh, MeshBounds(mesh), material, layer, shadowCastingMode, receiveShadows, subMeshIndex,
                                       camera);
}

IntermediateRenderer* AddMeshIntermediateRendererWithDistanceSortOrder(const Matrix4x4f& matrix, Mesh* mesh, uint16_t distanceSortPriority,
                                                                       PPtr<Material> material, int layer, int shadowCastingMode,
                                                                       bool receiveShadows, int subMeshIndex, Camera* camera)
{
    // The concrete type in this new expression selects the pool; the virtual destructor later
    // leads delete back to the same one.
    MeshIntermediateRendererWithDistanceSortingOrder* renderer = new MeshIntermediateRendererWithDistanceSortingOrder();
    renderer->Initialize(matrix, mesh, distanceSortPriority, MeshBounds(mesh), material, layer, shadowCastingMode, receiveShadows,
                         subMeshIndex);
    AddIntermediateRenderer(renderer, camera);
    return renderer;
}
