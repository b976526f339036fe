// The particle system renderer (class 199): draws the particle system of its
// game object together with every child system below it that has no
// renderer of its own. It keeps its draw settings, the particle meshes it
// resolved (packed to the front, registered with each mesh so that a
// deletion reaches it) and the bounds of everything it draws, in the frame
// of its transform without scale; draws them, billboards through the
// device's dynamic vertex buffer, meshes in 16-bit batches. Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class ChannelAssigns;
class Mesh;
class MinMaxAABB;
class ParticleSystem;
class ParticleSystemParticles;
class VertexDeclaration;
struct BatchInstanceData;
struct ParticleSystemParticlesTempData;
struct ParticleSystemVertex;

enum ParticleSystemRenderMode
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretchedBillboard = 1,
    kParticleRenderHorizontalBillboard = 2,
    kParticleRenderVerticalBillboard = 3,
    kParticleRenderMesh = 4,
};

enum ParticleSystemSortMode
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,
    kParticleSortOldestInFront = 2,
    kParticleSortYoungestInFront = 3,
};

enum
{
    kParticleSystemMaxMeshes = 4,
    // The most particles of one billboard chunk, and of one batch of renderers.
    kParticleSystemMaxChunkParticles = 5333,
};

// What geometry generation reads of a renderer.
struct ParticleSystemRendererData
{
    int32_t renderMode;
    int32_t sortMode;
    float maxParticleSize;
    float cameraVelocityScale;
    float velocityScale;
    float lengthScale;
    float sortingFudge;
    float normalDirection;
    Mesh* cachedMesh[kParticleSystemMaxMeshes];
};

class ParticleSystemRenderer final : public Renderer
{
public:
    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;
    static int GetClassIDStatic() { return CLASS_ParticleSystemRenderer; }
    int GetClassIDVirtualInternal() const override { return CLASS_ParticleSystemRenderer; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    // The largest size above 0 (NaN 0), the normal direction into [0, 1].
    void CheckConsistency() override;
    void Reset() override;
    void UpdateRenderer() override;
    void UpdateLocalAABB() override;
    // The world box from the transform's position and rotation, not its scale.
    void UpdateTransformInfo() override;
    float GetSortingFudge() const override { return m_Data.sortingFudge; }
    bool AllowsBatching() const override { return m_Data.renderMode != kParticleRenderMesh; }
    // The base's bookkeeping, then the system of the game object is told.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    // The meshes of the four references, usable ones packed to the front.
    void UpdateCachedMesh();
    // Every slot that caches the mesh empties and leaves its user list.
    void OnDidDeleteMesh(Mesh* mesh);
    // The bounds of everything drawn, in the transform's frame; the renderer
    // joins the update list.
    void Update(const AABB& bounds);
    const AABB& GetLocalBounds() const { return m_LocalBounds; }

    ParticleSystemRendererData& GetData() { return m_Data; }
    const ParticleSystemRendererData& GetData() const { return m_Data; }
    const dynamic_array<uint16_t>& GetCachedMeshIndices(int slot) const { return m_CachedMeshIndices[slot]; }
    PPtr<Mesh>& GetMeshReference(int slot) { return m_Mesh[slot]; }
    // Whether slot's node is in its mesh's user list (tests ask).
    bool IsMeshUserLinked(int slot) const { return m_MeshUserNodes[slot].IsInList(); }

    // Draws the system of the game object with its renderer-less children
    // (after the jobs); nothing without a system or particles.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // Runs of renderers of up to 5333 particles in all, each run one chunk
    // and one draw; a renderer of more particles draws alone.
    void RenderMultiple(const RenderMultipleMeshData& batch, const ChannelAssigns& channels) override;
    // One run: one chunk of 208 bytes a particle when particleCount is at
    // most 5333 (a refused chunk draws nothing of the run), else the single
    // renderer draws its own chunks.
    static void RenderBatch(const BatchInstanceData* instances, int count, size_t particleCount, const ChannelAssigns& channels);
    // Prepares one tree of particleCount particles (combined into world space
    // when the children add particles, sorted, the per-draw modules run) and
    // writes its billboards into vertices when given, else draws it.
    static void RenderInternal(ParticleSystem& system, ParticleSystemRenderer& renderer, const ChannelAssigns& channels,
                               ParticleSystemVertex* vertices, size_t particleCount);
    // Appends the particles of the tree at offset (in world space) and runs
    // each system's per-draw modules over its range.
    static void CombineParticleBuffersRec(size_t& offset, ParticleSystemParticles& destination, ParticleSystemParticlesTempData& tempData,
                                          ParticleSystem& system, bool isRoot, bool withAxes);
    // The declaration of the billboard vertex for the channels a pass binds.
    static VertexDeclaration* GetParticleVertexDeclaration(uint32_t channels);

    // The walks of a system and its renderer-less child systems.
    static void CalculateTotalParticleCount(size_t& count, ParticleSystem& system, bool isRoot);
    static void SetUsesAxisOfRotationRec(ParticleSystem& system, bool isRoot);
    static void CombineBoundsRec(ParticleSystem& system, MinMaxAABB& bounds, bool isRoot);

private:
    ParticleSystemRendererData m_Data;
    ListNode<Object> m_MeshUserNodes[kParticleSystemMaxMeshes];
    dynamic_array<uint16_t> m_CachedMeshIndices[kParticleSystemMaxMeshes];
    PPtr<Mesh> m_Mesh[kParticleSystemMaxMeshes];
    AABB m_LocalBounds;
};

// The channels of the billboard vertex: position, normal, colour, first
// texture coordinate and tangent.
extern const uint32_t gParticleVertexFormat;
