/*
 * Draws the particles of a system together with those of child systems that have no renderer of
 * their own, as quads or as copies of meshes. Render handles one renderer and RenderMultiple cuts
 * a batch into runs that fit one vertex chunk; both lead to RenderInternal, which picks the live
 * buffer or a merged world-space copy, has it sorted and its temporary colours and sizes filled,
 * and passes it to quad or mesh drawing. Counting, marking, bounding and merging share one tree
 * walk, so they agree on which systems take part. Mesh drawing depends on a cache that
 * UpdateCachedMesh builds after loading and OnDidDeleteMesh clears.
 */
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemClamps.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemSort.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The receiver is read as a Component before the downcast, because a void pointer may only be cast
// back to the type it was made from; going straight to the renderer type could give a wrong
// address.
void OnRendererMeshDeleted(void* receiver, int, MessageData& data)
{
    static_cast<ParticleSystemRenderer*>(static_cast<Orvik::Component*>(receiver))->OnDidDeleteMesh(data.GetData<Mesh*>());
}

// The child systems a renderer draws with its own: those without a renderer.
template <class Visit> void WalkRendererTree(ParticleSystem& system, bool isRoot, Visit& visit)
{
    // A child with its own renderer ends the walk for its whole subtree, since that renderer draws
    // the systems below it. The root is exempt: it has the renderer that started the walk.
    if (!isRoot && system.QueryComponent<ParticleSystemRenderer>() != nullptr)
        return;
    // Parents are visited before their children. CombineBoundsRec needs the root to come first,
    // and the merge gets a stable order from it.
    visit(system, isRoot);
    Transform* transform = system.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        // The walk goes down only through transforms that carry a system. A system below a plain
        // transform is not reached, even if it has no renderer.
        if (ParticleSystem* child = transform->GetChild(i).QueryComponent<ParticleSystem>())
            WalkRendererTree(*child, false, visit);
    }
}
} // namespace

// The setting defaults here are repeated in Reset, so a changed default has to be changed in both.
// The renderer starts invisible and stays so until UpdateRenderer finds a particle system beside
// it.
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
        // A node can sit in one list at a time, so there is one per mesh slot, and each carries
        // this renderer as its data.
        m_MeshUserNodes[i].SetData(this);
        m_CachedMeshIndices[i] = dynamic_array<uint16_t>(kMemDynamicArray);
    }
    SetVisible(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer() {}

void ParticleSystemRenderer::RegisterClass()
{
    // The base class has to be known before a class can be registered as derived from it, and it
    // may already have been registered by another renderer type.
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

// The quoted names are the keys of the stored data, so renaming one loses the value in existing
// data.
template <class TransferFunction> void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    // A pass that remaps object references has no use for plain numbers, so only the base class
    // and the four mesh references take part in it.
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
    // Only the references are cleared here. The mesh cache made from them follows at the next
    // UpdateCachedMesh.
    for (PPtr<Mesh>& mesh : m_Mesh)
        mesh = PPtr<Mesh>();
    m_LocalBounds = AABB(Vector3f::zero, Vector3f::zero);
}

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // Written as a comparison so that NaN also ends at 0: NaN > 0 is false, just as it is for
    // -0.5.
    m_Data.maxParticleSize = m_Data.maxParticleSize > 0.0f ? m_Data.maxParticleSize : 0.0f;
    m_Data.normalDirection = ClampParticleSetting(m_Data.normalDirection, 0.0f, 1.0f);
}

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    // The mesh references have their loaded values by now, so the cache can be rebuilt from them.
    UpdateCachedMesh();
}

void ParticleSystemRenderer::MainThreadCleanup()
{
    // The nodes leave the meshes' user lists while this object is still whole; otherwise a mesh
    // would keep a link into a destroyed renderer.
    for (ListNode<Object>& node : m_MeshUserNodes)
        node.RemoveFromList();
    Renderer::MainThreadCleanup();
}

// Rebuilds the cache in two passes: every slot is emptied and unlinked, then the usable meshes are
// packed to the front. With references A, none, B, A the cache becomes A, B, A, empty; nodes 0 and
// 1 are linked, while slot 2 needs no node because slot 0 already listens to A.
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
        // The indices are copied as a plain triangle list, strips being unrolled, so drawing
        // handles one topology only. Any other topology, or indices that can't be had, leaves the
        // slot's list empty.
        if (const uint16_t* source = mesh->GetSubMeshIndicesChecked(0, "Particle mesh"))
        {
            if (submesh.topology == kPrimitiveTriangles)
                indices.assign(source, source + submesh.indexCount);
            else if (submesh.topology == kPrimitiveTriangleStrip)
                Destripify(source, static_cast<int>(submesh.indexCount), indices);
        }
        // One link per mesh is enough, because OnDidDeleteMesh clears every slot that holds the
        // mesh. A second link would bring the same message twice.
        bool registered = false;
        for (int k = 0; k < packed && !registered; ++k)
            registered = m_Data.cachedMesh[k] == mesh && m_MeshUserNodes[k].IsInList();
        if (!registered)
            mesh->AddObjectUser(m_MeshUserNodes[packed]);
        ++packed;
    }
}

// The loop goes on after a match because the same mesh may fill several slots, of which only the
// first has a linked node.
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

// Without a particle system beside it the renderer is taken out of its manager, so it isn't
// considered for drawing.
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

// The bounds are stored before the renderer enters the manager, so UpdateLocalAABB never hands on
// those of an earlier update.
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
    // Replaces the world box left by the base class with one made from position and rotation
    // alone. The drawing code leaves out the transform's scale as well, so the box and the drawn
    // particles agree.
    if (Transform* transform = QueryComponent<Transform>())
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        TransformAABB(GetTransformInfo().localAABB, position, rotation, GetWritableTransformInfo().worldAABB);
    }
}

// Adds to count rather than setting it, so callers start from 0. The total decides whether
// RenderInternal must merge and how large the merged buffer is.
void ParticleSystemRenderer::CalculateTotalParticleCount(size_t& count, ParticleSystem& system, bool isRoot)
{
    auto add = [&count](ParticleSystem& taken, bool) { count += taken.GetParticleCount(); };
    WalkRendererTree(system, isRoot, add);
}

// Creates the axis channel in every system the draw will take from. Mesh drawing asks for it
// before merging, as the merge copies axes out of each source.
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
        // The root's box replaces whatever the caller had in bounds, and later systems only widen
        // it. When the walk starts with isRoot false, nothing is replaced and the caller's box
        // grows.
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

// ---- drawing

const uint32_t gParticleVertexFormat = kParticleVertexChannels;

namespace
{
// The vertex format of gParticleVertexFormat, resolved once for the manager
// that made it.
MeshVertexFormat* gParticleMeshVertexFormat = nullptr;
// The format belongs to the manager that made it, so a different manager makes the cached pointer
// stale; GetParticleVertexDeclaration compares the two on each call.
MeshVertexFormatManager* gParticleMeshVertexFormatOwner = nullptr;

// Refused chunks asked for again before the draw gives up for the frame.
constexpr int kMaxChunkRefusals = 2;
// A mesh batch closes before a particle once it holds more than these.
constexpr uint32_t kMeshBatchMaxVertices = 65535;
constexpr uint32_t kMeshBatchMaxIndices = 31999;
// What 16-bit indices reach.
constexpr uint32_t kMeshBatchVertexRange = 65536;

// Used both for drawing a buffer in place and for merging, so a particle lands on the same spot by
// either path.
Matrix4x4f TransformWithoutScale(const Transform& transform)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}

// A matrix that can't be inverted gives the identity, so callers always get a fully set result.
Matrix4x4f Inverse(const Matrix4x4f& m)
{
    Matrix4x4f out;
    if (!InvertMatrix4x4_Full(m.GetPtr(), out.GetPtr()))
        out.SetIdentity();
    return out;
}

// The temporary arrays of one draw, freed with it.
struct DrawTempMemory
{
    // The sheet array and the merged block stay null here; RenderInternal allocates whichever its
    // path needs, and the destructor frees what was set.
    explicit DrawTempMemory(size_t count)
    {
        data.particleCount = count;
        data.color = static_cast<ColorRGBA32*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, count * sizeof(ColorRGBA32), 16));
        data.size = static_cast<float*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, count * sizeof(float), 16));
    }
    ~DrawTempMemory()
    {
        ORVIK_FREE(kMemTempAlloc, data.color);
        ORVIK_FREE(kMemTempAlloc, data.size);
        if (data.sheetIndex != nullptr)
            ORVIK_FREE(kMemTempAlloc, data.sheetIndex);
        if (combinedBlock != nullptr)
            ORVIK_FREE(kMemTempAlloc, combinedBlock);
    }
    // A copy would free the same arrays a second time.
    DrawTempMemory(const DrawTempMemory&) = delete;
    DrawTempMemory& operator=(const DrawTempMemory&) = delete;

    ParticleSystemParticlesTempData data;
    void* combinedBlock = nullptr;
};

// Both checks are range tests, so they rely on billboard and mesh being the first and last render
// modes, and none and youngest-in-front the first and last sort modes. Stored settings can hold
// any number.
bool IsDrawableMode(const ParticleSystemRendererData& data)
{
    return data.renderMode >= kParticleRenderBillboard && data.renderMode <= kParticleRenderMesh && data.sortMode >= kParticleSortNone &&
           data.sortMode <= kParticleSortYoungestInFront;
}

// Draws the quads in chunks of at most kParticleSystemMaxChunkParticles, four vertices to a
// particle. With a limit of M, 2.5 M particles take three chunks: M, M and the remaining half.
void DrawBillboards(ParticleSystemRenderer* renderer, const ChannelAssigns& channels, const Matrix4x4f& view,
                    const ParticleSystemGeomConstInputData& constants, const Matrix4x4f& particleToView, const Matrix4x4f& viewToWorld,
                    const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& tempData, size_t count)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const ParticleSystemRendererData& data = renderer->GetData();
    VertexDeclaration* declaration = ParticleSystemRenderer::GetParticleVertexDeclaration(channels.GetTargetMap());
    int refusals = 0;
    for (size_t first = 0; first < count;)
    {
        const size_t chunk = std::min<size_t>(count - first, kParticleSystemMaxChunkParticles);
        void* vertices = nullptr;
        if (!vbo.GetChunk(kParticleCornerBytes, static_cast<uint32_t>(4 * chunk), 0, kPrimitiveQuads, &vertices, nullptr))
        {
            // The buffer is asked again once; then the frame goes without.
            if (++refusals >= kMaxChunkRefusals)
            {
                ErrorStringObject(
                    Format("The particle system renderer '%s' got no vertex memory and draws nothing this frame", renderer->GetName()),
                    renderer);
                return;
            }
            // first hasn't moved, so the same chunk is requested again. A success sets the counter
            // back to 0, so only refusals in a row end the draw.
            continue;
        }
        refusals = 0;
        DrawParticlesInternal(constants, data, particleToView, viewToWorld, particles, tempData,
                              static_cast<ParticleSystemVertex*>(vertices), first, chunk, data.renderMode);
        vbo.ReleaseChunk(static_cast<uint32_t>(4 * chunk), 0);
        // The vertices were already written in view space, so the view matrix must not be applied
        // again. It is put back after each chunk, which leaves the caller's matrix in place even
        // if a later chunk is refused.
        device.SetViewMatrix(Matrix4x4f::identity);
        vbo.DrawChunk(channels, declaration);
        device.SetViewMatrix(view);
        first += chunk;
    }
}

// Copies a whole mesh for each particle into shared vertex and index chunks. All copies use one
// vertex layout, wide enough for every mesh taking part, so that different meshes can share a
// batch.
void DrawMeshParticles(const ParticleSystemRendererData& data, const ChannelAssigns& channels, const Matrix4x4f& localToWorld,
                       const ParticleSystemGeomConstInputData& constants, const ParticleSystemParticles& particles,
                       const ParticleSystemParticlesTempData& tempData, size_t count)
{
    ParticleMeshData meshes[kParticleSystemMaxMeshes];
    int meshCount = 0;
    for (int i = 0; i < kParticleSystemMaxMeshes; ++i)
    {
        const Mesh* mesh = data.cachedMesh[i];
        if (mesh == nullptr || constants.meshIndexCount[i] == 0 || mesh->GetVertexCount() == 0)
            break;
        // A mesh whose positions are not floats is left out.
        if (BuildParticleMeshData(*mesh, constants.meshIndices[i], static_cast<uint32_t>(constants.meshIndexCount[i]), meshes[meshCount]))
            ++meshCount;
    }
    if (meshCount == 0)
        return;

    // The shader channels the pass reads.
    const uint32_t source = channels.GetTargetMap();
    VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
    int texCoordCount = 0;
    for (int m = 0; m < meshCount; ++m)
    {
        for (int j = 0; j < 4; ++j)
        {
            // A coordinate set gets the largest dimension found among the meshes: one mesh with 2
            // components and another with 4 make it 4. Sets the shader doesn't read are set to 0
            // for the mesh, so they add nothing to the layout.
            ChannelFormatDimension& wanted = layout.channels[kShaderChannelTexCoord0 + j];
            if (meshes[m].texCoordDimension[j] > 0 && (source & (1u << (kShaderChannelTexCoord0 + j))) != 0)
            {
                wanted.dimension = std::max<uint8_t>(wanted.dimension, static_cast<uint8_t>(meshes[m].texCoordDimension[j]));
                texCoordCount = std::max(texCoordCount, j + 1);
            }
            else
                meshes[m].texCoordDimension[j] = 0;
        }
    }
    const bool bindsTangent = (source & (1u << kShaderChannelTangent)) != 0;
    const bool bindsNormal = (source & (1u << kShaderChannelNormal)) != 0;
    uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    // Every set below the highest one in use is included, even if no mesh has it: when only set 2
    // is wanted, texCoordCount is 3 and sets 0 to 2 are in the mask.
    for (int j = 0; j < texCoordCount; ++j)
        mask |= 1u << (kShaderChannelTexCoord0 + j);
    // Tangents bring the normal along even if the shader reads only tangents, which matches the
    // value 3 in normalTangentMask; 1 stands for normals alone.
    if (bindsNormal || bindsTangent)
        mask |= 1u << kShaderChannelNormal;
    if (bindsTangent)
        mask |= 1u << kShaderChannelTangent;
    const int normalTangentMask = bindsTangent ? 3 : (bindsNormal ? 1 : 0);
    ChannelInfo infos[kShaderChannelCount] = {};
    const uint32_t stride = BuildSingleStreamChannelInfo(mask, layout, infos);
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(VertexChannelsInfo(infos));
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(mask, nullptr) : nullptr;

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const Matrix4x4f view = device.GetViewMatrix();
    for (size_t first = 0; first < count;)
    {
        uint32_t vertexTotal = 0;
        uint32_t indexTotal = 0;
        size_t end = first;
        // Measures the batch before any memory is requested. The limits are tested before a
        // particle is added, so the last one may overshoot: with 24 vertices and 36 indices each,
        // 888 particles hold 31,968 indices, the 889th is still taken, and the batch closes at
        // 32,004.
        for (; end < count; ++end)
        {
            if (vertexTotal > kMeshBatchMaxVertices || indexTotal > kMeshBatchMaxIndices)
                break;
            const ParticleMeshData& mesh = meshes[ChooseParticleMesh(particles.randomSeed[end], meshCount)];
            // 16-bit indices reach no further than the batch's first 65,536
            // vertices; every batch takes at least one particle.
            if (end > first && vertexTotal + mesh.vertexCount > kMeshBatchVertexRange)
                break;
            vertexTotal += mesh.vertexCount;
            indexTotal += mesh.indexCount;
        }
        void* vertexOut = nullptr;
        void* indexOut = nullptr;
        // A refused chunk ends the draw at once; batches drawn before it remain.
        if (!vbo.GetChunk(stride, vertexTotal, indexTotal, kPrimitiveTriangles, &vertexOut, &indexOut))
            return;
        uint8_t* cursor = static_cast<uint8_t*>(vertexOut);
        uint16_t* indices = static_cast<uint16_t*>(indexOut);
        uint16_t base = 0;
        for (size_t i = first; i < end; ++i)
        {
            // The choice depends only on the particle's seed and the mesh count, so it repeats the
            // one made while measuring. A different choice here would write more or less than the
            // chunk was sized for.
            const ParticleMeshData& mesh = meshes[ChooseParticleMesh(particles.randomSeed[i], meshCount)];
            Matrix4x4f positionMatrix, directionMatrix;
            ParticleMeshMatrices(particles, tempData, i, positionMatrix, directionMatrix);
            TransformParticleMeshForMask(normalTangentMask, mesh, tempData.color[i], layout, texCoordCount, positionMatrix, directionMatrix,
                                         cursor);
            // A triangle naming a vertex the mesh does not have (its vertices
            // may have changed since its indices were cached) collapses onto
            // the copy's first vertex.
            for (uint32_t k = 0; k + 3 <= mesh.indexCount; k += 3)
            {
                const uint16_t* t = mesh.indices + k;
                const bool inside = t[0] < mesh.vertexCount && t[1] < mesh.vertexCount && t[2] < mesh.vertexCount;
                for (int corner = 0; corner < 3; ++corner)
                    *indices++ = static_cast<uint16_t>((inside ? t[corner] : 0) + base);
            }
            // Indices left over after the last whole triangle still have to be written, because
            // indexTotal counted them. For 8 indices, 6 form two triangles and the last 2 point at
            // the copy's first vertex.
            for (uint32_t k = mesh.indexCount - mesh.indexCount % 3; k < mesh.indexCount; ++k)
                *indices++ = base;
            // The sum can wrap only after the last particle of a batch: another particle is taken
            // only while the vertex total is at most 65,535, which still fits 16 bits.
            base = static_cast<uint16_t>(base + mesh.vertexCount);
        }
        vbo.ReleaseChunk(vertexTotal, indexTotal);
        device.SetViewMatrix(view);
        // Mesh vertices are left in the particles' own space, unlike the quads, so the world
        // matrix has to place them. For merged or world-space particles it is the identity.
        device.SetWorldMatrix(localToWorld);
        vbo.DrawChunk(channels, declaration);
        first = end;
    }
}
} // namespace

VertexDeclaration* ParticleSystemRenderer::GetParticleVertexDeclaration(uint32_t channels)
{
    MeshVertexFormatManager* manager = GetMeshVertexFormatManagerPtr();
    // Callers get null when there is no manager or no format, and pass it on to the draw as it is.
    if (manager == nullptr)
        return nullptr;
    if (gParticleMeshVertexFormat == nullptr || gParticleMeshVertexFormatOwner != manager)
    {
        gParticleMeshVertexFormat = manager->GetDefault(gParticleVertexFormat);
        gParticleMeshVertexFormatOwner = manager;
    }
    return gParticleMeshVertexFormat != nullptr ? gParticleMeshVertexFormat->GetVertexDeclaration(channels, nullptr) : nullptr;
}

void ParticleSystemRenderer::Render(int, const ChannelAssigns& channels)
{
    // Comes before the first count, so that no particle job is still changing the buffers that are
    // counted and drawn below.
    ParticleSystem::SyncJobs();
    ParticleSystem* system = QueryComponent<ParticleSystem>();
    if (system == nullptr)
        return;
    size_t count = 0;
    CalculateTotalParticleCount(count, *system, true);
    if (count > 0)
        RenderInternal(*system, *this, channels, nullptr, count);
}

// Gathers neighbouring renderers into runs whose particles fit one chunk. With a limit of M and
// counts of 0.6 M, 0.3 M, 0.5 M and 2 M, the first two form a run, the third is drawn alone
// because the fourth doesn't fit beside it, and the fourth goes through RenderBatch by itself
// without a shared chunk.
void ParticleSystemRenderer::RenderMultiple(const RenderMultipleMeshData& batch, const ChannelAssigns& channels)
{
    ParticleSystem::SyncJobs();
    const BatchInstanceData* instances = batch.instances;
    int runStart = 0;
    size_t total = 0;
    int i = 0;
    while (i < batch.count)
    {
        ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(instances[i].renderer);
        ParticleSystem* system = renderer.QueryComponent<ParticleSystem>();
        // The entry stays inside the current run, and RenderBatch skips it again, so the run's
        // total is still right.
        if (system == nullptr)
        {
            ++i;
            continue;
        }
        size_t count = 0;
        CalculateTotalParticleCount(count, *system, true);
        if (total + count <= kParticleSystemMaxChunkParticles)
        {
            total += count;
            ++i;
            continue;
        }
        if (total > 0)
        {
            // i isn't advanced: the renderer that didn't fit is looked at again with an empty
            // total, and then either starts a new run or is drawn alone.
            RenderBatch(instances + runStart, i - runStart, total, channels);
            total = 0;
            runStart = i;
            continue;
        }
        RenderBatch(instances + i, 1, count, channels);
        ++i;
        runStart = i;
    }
    if (batch.count > runStart && total > 0)
        RenderBatch(instances + runStart, batch.count - runStart, total, channels);
}

// With at most one chunk's worth of particles, all renderers write into one shared chunk that is
// drawn once at the end. With more, chunk stays null and RenderInternal issues its own draws.
void ParticleSystemRenderer::RenderBatch(const BatchInstanceData* instances, int count, size_t particleCount,
                                         const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    if (count > 0)
    {
        // The one shared draw can use only one set of properties, so the first renderer's block
        // stands for the whole run.
        const ParticleSystemRenderer& first = *static_cast<const ParticleSystemRenderer*>(instances[0].renderer);
        if (first.HasPropertyBlock())
            device.SetMaterialProperties(*first.GetCustomProperties());
    }
    const Matrix4x4f saved = device.GetViewMatrix();
    DynamicVBO& vbo = device.GetDynamicVBO();
    ParticleSystemVertex* chunk = nullptr;
    if (particleCount <= kParticleSystemMaxChunkParticles)
    {
        void* vertices = nullptr;
        if (!vbo.GetChunk(kParticleCornerBytes, static_cast<uint32_t>(4 * particleCount), 0, kPrimitiveQuads, &vertices, nullptr))
            return;
        chunk = static_cast<ParticleSystemVertex*>(vertices);
    }
    size_t done = 0;
    for (int i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(instances[i].renderer);
        ParticleSystem* system = renderer.QueryComponent<ParticleSystem>();
        if (system == nullptr)
            continue;
        size_t treeCount = 0;
        CalculateTotalParticleCount(treeCount, *system, true);
        // The chunk holds the run's total; nothing is written past it.
        if (chunk != nullptr)
            treeCount = std::min(treeCount, particleCount - done);
        if (treeCount == 0)
            continue;
        // Four vertices per particle: after a renderer with 10 particles, the next one starts at
        // vertex 40.
        RenderInternal(*system, renderer, channels, chunk != nullptr ? chunk + 4 * done : nullptr, treeCount);
        done += treeCount;
    }
    if (chunk == nullptr)
        return;
    vbo.ReleaseChunk(static_cast<uint32_t>(4 * particleCount), 0);
    // Set only after the loop, because RenderInternal reads the device's view matrix to sort and
    // build the quads. The finished vertices are in view space and need the identity.
    device.SetViewMatrix(Matrix4x4f::identity);
    vbo.DrawChunk(channels, GetParticleVertexDeclaration(channels.GetTargetMap()));
    // A quad counts as two triangles and four vertices, so 100 particles are reported as 200 and
    // 400.
    if (count > 1)
        device.AddBatchingStats(static_cast<int>(2 * particleCount), static_cast<int>(4 * particleCount), count);
    device.SetViewMatrix(saved);
}

// Prepares and draws one tree. With vertices given, it only fills that part of the caller's chunk;
// with null, it also draws.
void ParticleSystemRenderer::RenderInternal(ParticleSystem& system, ParticleSystemRenderer& renderer, const ChannelAssigns& channels,
                                            ParticleSystemVertex* vertices, size_t particleCount)
{
    const ParticleSystemRendererData& data = renderer.GetData();
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    // An unknown render or sort mode, or a draw outside a camera, draws
    // nothing; a batch's share of the chunk is left as degenerate quads.
    if (!IsDrawableMode(data) || camera == nullptr)
    {
        if (vertices != nullptr)
            std::memset(static_cast<void*>(vertices), 0, particleCount * kParticleBillboardBytes);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();
    ParticleSystemParticles& own = system.GetParticles();
    const size_t n = own.array_size();
    // A total above the root's own count means that children contribute. With 10 own particles and
    // a total of 25 the buffers are merged; with a total of 10 the live buffer is used directly,
    // even if empty child systems exist.
    const bool combined = particleCount > n;
    const size_t workCount = combined ? particleCount : n;
    if (workCount == 0)
        return;
    const bool meshes = data.renderMode == kParticleRenderMesh;
    if (meshes)
        SetUsesAxisOfRotationRec(system, true);
    // Stays the identity for merged particles, which CombineParticleBuffersRec has already moved
    // to world space, and for systems that simulate there. Only a single system that moves with
    // its transform needs the matrix.
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    Transform* transform = system.QueryComponent<Transform>();
    if (!combined && system.GetReadOnlyState().moveWithTransform && transform != nullptr)
        localToWorld = TransformWithoutScale(*transform);

    // Declared before combinedParticles, so it is destroyed after it: the merged buffer's arrays
    // are views into the block that temp frees.
    DrawTempMemory temp(workCount);
    ParticleSystemParticles combinedParticles;
    ParticleSystemParticles* particles = &own;
    Matrix4x4f particleToView;
    MultiplyMatrices3x4(view, localToWorld, particleToView);
    if (combined)
    {
        temp.combinedBlock = ORVIK_MALLOC_ALIGNED(kMemTempAlloc, workCount * ParticleSystemParticles::GetParticleSize(), 16);
        // Has to be set before the block is divided up, because only channels marked as present
        // get a share of it.
        combinedParticles.usesAxisOfRotation = meshes;
        combinedParticles.array_assign_external(temp.combinedBlock, workCount);
        size_t offset = 0;
        CombineParticleBuffersRec(offset, combinedParticles, temp.data, system, true, meshes);
        // Colours and sizes are filled in by now, so they are passed along to be swapped with
        // their particles. Positions are in world space, so the plain view matrix gives the depth.
        if (data.sortMode != kParticleSortNone)
            Sort(view, combinedParticles, data.sortMode, &temp.data, true);
        particles = &combinedParticles;
    }
    else
    {
        if (system.GetUVModule().GetEnabled())
            temp.data.sheetIndex = static_cast<float*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, workCount * sizeof(float), 16));
        // Sorts the live buffer itself, before the modules fill the temporary arrays. Their values
        // then come out in the sorted order, and no temporary data has to be moved. Depth needs
        // particleToView here, as positions may be local.
        if (data.sortMode != kParticleSortNone)
            Sort(particleToView, own, data.sortMode, nullptr, false);
        ParticleSystem::UpdateModulesNonIncremental(system, own, temp.data, 0, n);
    }

    ParticleGeomCameraInput cameraInput;
    cameraInput.viewMatrix = view;
    cameraInput.viewToWorld = Inverse(view);
    cameraInput.orthographic = camera->GetOrthographic();
    cameraInput.farClip = camera->GetFar();
    cameraInput.farPlaneLength = camera->CalculateFarPlaneWorldSpaceLength();
    cameraInput.velocity = camera->GetVelocity();
    int tilesX = 1, tilesY = 1;
    // The tile counts come from the root system, also when particles of its children are merged
    // in.
    system.GetNumTiles(tilesX, tilesY);
    ParticleSystemGeomConstInputData constants;
    SetupParticleGeomConstants(constants, cameraInput, data, &renderer, data.renderMode, tilesX, tilesY, temp.data.sheetIndex != nullptr);

    if (!meshes)
    {
        if (vertices != nullptr)
            DrawParticlesInternal(constants, data, particleToView, cameraInput.viewToWorld, *particles, temp.data, vertices, 0,
                                  std::min(workCount, particleCount), data.renderMode);
        else
            DrawBillboards(&renderer, channels, view, constants, particleToView, cameraInput.viewToWorld, *particles, temp.data, workCount);
    }
    else
        DrawMeshParticles(data, channels, localToWorld, constants, *particles, temp.data, workCount);
}

// Places the systems' particles one after another in walk order: counts of 10, 0 and 15 fill 0 to
// 9 and 10 to 24. offset is the caller's, starts at 0 and ends at the number merged.
void ParticleSystemRenderer::CombineParticleBuffersRec(size_t& offset, ParticleSystemParticles& destination,
                                                       ParticleSystemParticlesTempData& tempData, ParticleSystem& system, bool isRoot,
                                                       bool withAxes)
{
    auto append = [&](ParticleSystem& taken, bool)
    {
        const ParticleSystemParticles& source = taken.GetParticles();
        const size_t available = offset < destination.array_size() ? destination.array_size() - offset : 0;
        const size_t count = std::min(source.array_size(), available);
        if (count == 0)
            return;
        destination.array_merge_preallocated(source, offset, withAxes, false);
        Transform* transform = taken.QueryComponent<Transform>();
        if (taken.GetReadOnlyState().moveWithTransform && transform != nullptr)
        {
            const Matrix4x4f toWorld = TransformWithoutScale(*transform);
            const bool axes = withAxes && destination.usesAxisOfRotation;
            for (size_t i = offset; i < offset + count; ++i)
            {
                // Positions take rotation and translation, while velocities and axes are
                // directions and take the rotation only. Systems that already simulate in world
                // space skip this step.
                destination.position[i] = toWorld.MultiplyPoint3(destination.position[i]);
                destination.velocity[i] = toWorld.MultiplyVector3(destination.velocity[i]);
                destination.animatedVelocity[i] = toWorld.MultiplyVector3(destination.animatedVelocity[i]);
                if (axes)
                    destination.axisOfRotation[i] = toWorld.MultiplyVector3(destination.axisOfRotation[i]);
            }
        }
        // Runs per system and only over its own range, so each system's particles get the colours
        // and sizes of its own modules. This must happen before sorting, which mixes the ranges
        // and loses track of which system a particle came from.
        ParticleSystem::UpdateModulesNonIncremental(taken, destination, tempData, offset, offset + count);
        offset += count;
    };
    WalkRendererTree(system, isRoot, append);
}
