/*
 * Draws the trees of one terrain for a camera: as meshes near it, as textured quads farther off,
 * and as level-of-detail groups. Render walks a binary tree over the instances, sorts what it
 * meets into leaf batches, single billboards and mesh trees, then fills the properties of the mesh
 * trees it keeps. CollectTreeRenderers hands out the nodes that Render left in its lists, and
 * WillRenderTrees supplies wind for the visible ones, so the three run in that order. The nodes
 * point at renderers in a linear allocator, and m_InstanceNodeIndex maps a database instance to
 * its first node, with -1 for none.
 */
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/TreeIntermediateRenderer.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Generated objects: hidden, not saved, not unloaded.
constexpr int kTreeRendererHideFlags = 61;
const char* const kBillboardShaderName = "Hidden/TerrainEngine/BillboardTree";

const Kromel::FastPropertyName kSLPropBendTree("_TerrainEngineBendTree");
const Kromel::FastPropertyName kSLPropInstanceColor("_TreeInstanceColor");
const Kromel::FastPropertyName kSLPropInstanceScale("_TreeInstanceScale");
const Kromel::FastPropertyName kSLPropSquashNormal("_SquashPlaneNormal");
const Kromel::FastPropertyName kSLPropSquashAmount("_SquashAmount");
const Kromel::FastPropertyName kSLPropWind("_Wind");
const Kromel::FastPropertyName kSLPropMainTex("_MainTex");
const Kromel::FastPropertyName kSLPropBillboardRight("_TreeBillboardCameraRight");
const Kromel::FastPropertyName kSLPropBillboardUp("_TreeBillboardCameraUp");
const Kromel::FastPropertyName kSLPropBillboardFront("_TreeBillboardCameraFront");
const Kromel::FastPropertyName kSLPropBillboardPos("_TreeBillboardCameraPos");
const Kromel::FastPropertyName kSLPropBillboardDistances("_TreeBillboardDistances");
// The vertex channels that GenerateBillboardMesh fills: position, colour and two sets of texture
// coordinates. A channel added here has to be written there as well.
const uint32_t kBillboardChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
const Kromel::FastPropertyName kSLPropLightDirections[4] = {
    Kromel::FastPropertyName("_TerrainTreeLightDirections0"), Kromel::FastPropertyName("_TerrainTreeLightDirections1"),
    Kromel::FastPropertyName("_TerrainTreeLightDirections2"), Kromel::FastPropertyName("_TerrainTreeLightDirections3")};
const Kromel::FastPropertyName kSLPropLightColors[4] = {
    Kromel::FastPropertyName("_TerrainTreeLightColors0"), Kromel::FastPropertyName("_TerrainTreeLightColors1"),
    Kromel::FastPropertyName("_TerrainTreeLightColors2"), Kromel::FastPropertyName("_TerrainTreeLightColors3")};

Shader* FindShaderByName(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// Squared distance in the x and z plane from a point to the nearest point of the box, 0 when the
// point is above, below or inside it. For a box from 10 to 20 on both axes, the point x = 5, z =
// 15 gives dx = 5, dz = 0 and a result of 25.
float SqrHorizontalDistance(const Vector3f& p, const AABB& box)
{
    const Vector3f lo = box.GetMin(), hi = box.GetMax();
    const float dx = p.x < lo.x ? lo.x - p.x : (p.x > hi.x ? p.x - hi.x : 0.0f);
    const float dz = p.z < lo.z ? lo.z - p.z : (p.z > hi.z ? p.z - hi.z : 0.0f);
    return dx * dx + dz * dz;
}

float SqrHorizontalDistance(const Vector3f& a, const Vector3f& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Null when the instance's index lies outside the prototype table, so callers can skip such a tree
// instead of indexing with it.
const TreeDatabase::Prototype* PrototypeOf(const TreeDatabase& database, const TreeInstance& instance)
{
    const dynamic_array<TreeDatabase::Prototype>& prototypes = database.GetPrototypes();
    return instance.index >= 0 && static_cast<size_t>(instance.index) < prototypes.size() ? &prototypes[instance.index] : nullptr;
}

bool AnyValidPrototype(const TreeDatabase& database)
{
    for (const TreeDatabase::Prototype& prototype : database.GetPrototypes())
        if (prototype.kind != TreeDatabase::kInvalidTree)
            return true;
    return false;
}

// Creates a registered, hidden mesh with no vertices yet. The caller keeps it and has to destroy
// it, as the hide flags keep it from being unloaded.
Mesh* MakeBillboardMesh(const char* name)
{
    Mesh* mesh = ORVIK_NEW(Mesh, kMemTerrain)(kMemTerrain, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(mesh);
    mesh->Reset();
    mesh->AwakeFromLoad(kAwakeCreatedFromCode);
    mesh->SetHideFlags(kTreeRendererHideFlags);
    mesh->SetName(name);
    return mesh;
}

uint8_t ColorByte(uint8_t color, uint8_t lightmap)
{
    // Multiplies the two bytes as fractions of 255 and rounds to nearest. For 128 and 128 this is
    // 0.502 * 0.502 * 255 = 64.25, so 64; a lightmap byte of 255 leaves the colour byte unchanged.
    const float c = std::max(0.0f, (color / 255.0f) * (lightmap / 255.0f));
    return c > 1.0f ? 255 : static_cast<uint8_t>(std::lround(c * 255.0f));
}

// Direction class of a leaf for the camera: which side of its x and z
// bounds the camera stands (4: inside both).
int DirectionClass(const Vector3f& camera, const AABB& bounds)
{
    const Vector3f lo = bounds.GetMin(), hi = bounds.GetMax();
    // The x part is 0, 1 or 2 and the z part 0, 3 or 6, so the sum is a distinct value from 0 to 8
    // that indexes kSortDirections. A camera past the high x side and within the z range gives 2 +
    // 3 = 5, the entry (1, 0, 0).
    const int xc = camera.x > hi.x ? 2 : (camera.x > lo.x ? 1 : 0);
    const int zc = camera.z > hi.z ? 0 : (camera.z > lo.z ? 3 : 6);
    return xc + zc;
}

// 16-bit indices reach 16384 quads; quads past them are not drawn.
const size_t kMaxBillboardQuads = 65536 / 4;

// The quads' indices in the given order (null: the quads' own order), written
// straight into the mesh's index buffer once it has their size; every index
// is below the quads' vertex count, so no range check is needed.
void WriteQuadIndices(Mesh& mesh, const uint32_t* order, size_t count)
{
    // Counts the quads that 16-bit indices can reach, since the buffer is sized before it is
    // filled. An order of 5, 20000, 7 keeps two quads and so asks for 12 indices. The loop below
    // has to skip by the same test, or it would write past the buffer.
    size_t kept = order == nullptr ? std::min(count, kMaxBillboardQuads) : 0;
    if (order != nullptr)
        for (size_t i = 0; i < count; ++i)
            kept += order[i] < kMaxBillboardQuads;
    // This call passes no source indices and only gives the sub-mesh its size; the loop then
    // writes the values in place. With nothing kept the buffer is not fetched and the function
    // ends here.
    mesh.SetIndicesComplex(nullptr, static_cast<uint32_t>(kept * 6), 0, kPrimitiveTriangles, 17 | Mesh::kSetIndicesSizeOnly);
    uint16_t* out = kept > 0 ? mesh.GetSubMeshBuffer16(0) : nullptr;
    if (out == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t quad = order != nullptr ? order[i] : static_cast<uint32_t>(i);
        if (quad >= kMaxBillboardQuads)
            continue;
        // A quad owns four consecutive vertices. The highest quad kept is 16383, whose last vertex
        // is 16383 * 4 + 3 = 65535, the largest value a 16-bit index holds.
        const uint16_t v = static_cast<uint16_t>(quad * 4);
        // Two triangles share the edge between corners 1 and 2. Quad 2 starts at vertex 8 and
        // gives 8, 9, 10 and 10, 9, 11.
        out[0] = v, out[1] = static_cast<uint16_t>(v + 1), out[2] = static_cast<uint16_t>(v + 2);
        out[3] = static_cast<uint16_t>(v + 2), out[4] = static_cast<uint16_t>(v + 1), out[5] = static_cast<uint16_t>(v + 3);
        out += 6;
    }
}

// Memory image of one vertex in the usual layout: 12 bytes of position, 4 of colour and twice 8 of
// texture coordinates. GenerateBillboardMesh compares the mesh's real offsets with this struct
// before it takes the fast path.
struct PackedBillboardVertex
{
    Vector3f position;
    uint8_t color[4];
    Vector2f uv0;
    Vector2f uv1;
};
// The fast path copies two halves of 16 bytes and steps by 32, so a change of size has to stop the
// build.
static_assert(sizeof(PackedBillboardVertex) == 32, "a billboard vertex is 32 bytes");

// Sets the allocator of tree renderer objects for a scope.
struct RendererAllocatorScope
{
    // Remembers the allocator that was set before and puts it back at the end of the scope, so
    // scopes can nest. Renderers made with new inside the scope land in the given allocator.
    explicit RendererAllocatorScope(ForwardLinearAllocator& allocator) : previous(TreeIntermediateRenderer::s_Allocator)
    {
        TreeIntermediateRenderer::s_Allocator = &allocator;
    }
    ~RendererAllocatorScope() { TreeIntermediateRenderer::s_Allocator = previous; }
    ForwardLinearAllocator* previous;
};
} // namespace

// Without a usable prototype the constructor returns early and leaves m_Database unset; the public
// methods test for that and do nothing. Otherwise the imposter and billboard material come first,
// then the binary tree, then the renderers.
TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& position)
    : m_MeshTreeList(kMemTerrain), m_BillboardBatches(kMemTerrain), m_SingleBillboards(kMemTerrain),
      m_RendererAllocator(kRendererBlockSize, kMemTerrain), m_InstanceNodeIndex(kMemTerrain), m_MeshTreeNodes(kMemTerrain),
      m_MeshTreeBounds(kMemTerrain), m_LODGroupManager(kMemTerrain)
{
    m_TerrainPosition = position;
    if (!AnyValidPrototype(database))
        return;
    m_Database = &database;
    m_TerrainSize = database.GetOwner().GetHeightmap().GetSize();
    m_Imposter = new ImposterRenderTexture(database);

    Shader* shader = FindShaderByName(kBillboardShaderName);
    if (shader == nullptr)
    {
        ErrorString(
            "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
        // A missing billboard shader is reported and replaced by a plain one. If that is missing
        // too, no material is made, which the users of m_BillboardMaterial in this class allow
        // for.
        shader = FindShaderByName("Diffuse");
    }
    if (shader != nullptr)
        m_BillboardMaterial = Material::CreateMaterial(*shader, kTreeRendererHideFlags);
    SetBillboardTexture();

    if (!database.GetPrototypes().empty())
        RebuildTree(kMaxTreesPerLeaf);
    PopulateRenderers();
}

// The order matters. ClearRenderers runs the renderers' destructors and unregisters the billboards
// while the allocator still holds them, and CleanupBillboardMeshes follows leaf pointers, so it
// has to come before the binary tree is deleted.
TreeRenderer::~TreeRenderer()
{
    ClearRenderers();
    CleanupBillboardMeshes();
    if (m_BillboardMaterial != nullptr)
        DestroySingleObject(m_BillboardMaterial);
    delete m_Imposter;
    delete m_Root;
}

bool TreeRenderer::HasUsableImposter() const
{
    return m_Imposter != nullptr && m_Imposter->IsSupported();
}

// Has to be called again whenever the imposter object or its texture may have changed, as the
// material keeps the texture it was given.
void TreeRenderer::SetBillboardTexture()
{
    if (m_BillboardMaterial != nullptr && m_Imposter != nullptr && m_BillboardMaterial->HasProperty(kSLPropMainTex))
        m_BillboardMaterial->SetTexture(kSLPropMainTex, m_Imposter->GetTexture());
}

// Fills the block shared by the leaf batches and the close billboards. The camera axes come from
// the imposter, not from the camera, so the quads are turned the way the imposters were rendered;
// only the position is the camera's own. The two imposter parameters travel in the fourth
// components of the position and up vectors.
void TreeRenderer::UpdateShaderProps(const Camera& camera, float sqrTreeDistance)
{
    if (!HasUsableImposter())
        return;
    float first = 0.0f, second = 0.0f;
    m_Imposter->GetBillboardParams(first, second);
    const Matrix4x4f& basis = m_Imposter->GetCameraToWorld();
    const Vector3f right = basis.GetAxisX(), up = basis.GetAxisY(), front = basis.GetAxisZ();
    const Vector3f position = camera.GetPosition();
    m_BillboardProperties.Clear();
    m_BillboardProperties.AddPropertyVector(kSLPropBillboardRight, Vector4f(right.x, right.y, right.z, 0.0f));
    m_BillboardProperties.AddPropertyVector(kSLPropBillboardUp, Vector4f(up.x, up.y, up.z, second));
    m_BillboardProperties.AddPropertyVector(kSLPropBillboardFront, Vector4f(front.x, front.y, front.z, 0.0f));
    m_BillboardProperties.AddPropertyVector(kSLPropBillboardPos, Vector4f(position.x, position.y, position.z, first));
    m_BillboardProperties.AddPropertyVector(kSLPropBillboardDistances, Vector4f(sqrTreeDistance, 0.0f, 0.0f, 0.0f));
    m_BillboardProperties.ComputeHash();
}

// Writes four vertices for each listed instance, in list order, so quad i belongs to trees[i];
// SortBatchIndices relies on that. The corners share the tree's position and carry their offsets
// in the texture coordinates, which lets the quad turn with the camera without a rewrite. The
// listed instances need a prototype index within the database's table, as it is used directly.
void TreeRenderer::GenerateBillboardMesh(Mesh& mesh, const dynamic_array<size_t>& trees, bool withIndices)
{
    const uint32_t count = static_cast<uint32_t>(trees.size());
    mesh.ResizeVertices(count * 4, kBillboardChannels, 0, VertexLayouts::kVertexChannelsDefault, VertexLayouts::kVertexStreamsDefault);
    const VertexData& vertexData = mesh.GetVertexData();
    const ChannelInfo* channels = vertexData.GetChannels();
    // The writes below assume that the four channels are interleaved in stream 0.
    const StreamInfo stream = vertexData.GetStreams()[0];
    const uint32_t stride = stream.bytesPerVertex;
    // Offsets kept apart from the bytes written (which may alias anything).
    const size_t positionAt = channels[kShaderChannelVertex].offset, colorAt = channels[kShaderChannelColor].offset,
                 uv0At = channels[kShaderChannelTexCoord0].offset, uv1At = channels[kShaderChannelTexCoord1].offset;
    // The usual layout (position, colour, two texture coordinates, nothing
    // between) is written a quad at a time.
    const bool packed = stride == sizeof(PackedBillboardVertex) && positionAt == offsetof(PackedBillboardVertex, position) &&
                        colorAt == offsetof(PackedBillboardVertex, color) && uv0At == offsetof(PackedBillboardVertex, uv0) &&
                        uv1At == offsetof(PackedBillboardVertex, uv1);
    // Some devices want the colour bytes in another order; the red and blue bytes are then swapped
    // once, when the colour is computed.
    const bool swizzled = mesh.GetColorsInDeviceOrder();
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    const dynamic_array<TreeDatabase::Prototype>& prototypes = m_Database->GetPrototypes();
    uint8_t* out = nullptr;
    if (count > 0)
    {
        // Written in place: the vertices are the mesh's own once unshared.
        mesh.UnshareMeshData();
        out = mesh.GetWritableVertexData().GetDataPtr() + stream.start;
        // A stride other than 32 bytes means there are bytes the loop does not write, so the block
        // is cleared first.
        if (stride != sizeof(Vector3f) + 4 + 2 * sizeof(Vector2f))
            std::memset(out, 0, static_cast<size_t>(count) * 4 * stride);
    }
    // Neighbouring trees mostly share their colours and prototype.
    ColorRGBA32 lastColor(0, 0, 0, 0), lastLightmap(0, 0, 0, 0);
    uint8_t rgba[4] = {0, 0, 0, 0};
    // An explicit flag is needed because the first tree may really have the all-zero colours that
    // the cached values start with.
    bool haveColor = false;
    int lastIndex = -1;
    Rectf area(0.0f, 0.0f, 0.0f, 0.0f);
    float H = 0.0f, V = 0.0f, Wd = 0.0f, M = 0.0f;
    MinMaxAABB bounds;
    const TreeInstance* const base = instances.data();
    const size_t* const order = trees.data();
    for (uint32_t t = 0; t < count; ++t)
    {
        // The instances are visited out of order: the next ones are fetched
        // while this one is written.
        if (t + 8 < count)
            __builtin_prefetch(base + order[t + 8]);
        const TreeInstance& tree = base[order[t]];
        const Vector3f p(tree.position.x * m_TerrainSize.x + m_TerrainPosition.x, tree.position.y * m_TerrainSize.y + m_TerrainPosition.y,
                         tree.position.z * m_TerrainSize.z + m_TerrainPosition.z);
        const float w = tree.widthScale, h = tree.heightScale;
        if (tree.index != lastIndex)
        {
            const TreeDatabase::Prototype& prototype = prototypes[tree.index];
            // M is the side of the square imposter image, the larger of width and height.
            H = prototype.treeHeight, V = prototype.treeVisibleHeight, Wd = prototype.treeWidth, M = std::max(Wd, H);
            // A prototype without an imposter area gets an empty rectangle, so the index stays in
            // range and the quad samples a single point.
            area = m_Imposter != nullptr && static_cast<size_t>(tree.index) < m_Imposter->GetAreaCount() ? m_Imposter->GetArea(tree.index)
                                                                                                         : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
            lastIndex = tree.index;
        }
        // Both colours go into the vertex colour, so a change in either one has to refresh the
        // cached bytes.
        if (!haveColor || !(tree.color == lastColor) || !(tree.lightmapColor == lastLightmap))
        {
            rgba[0] = ColorByte(tree.color.r, tree.lightmapColor.r), rgba[1] = ColorByte(tree.color.g, tree.lightmapColor.g);
            rgba[2] = ColorByte(tree.color.b, tree.lightmapColor.b), rgba[3] = ColorByte(tree.color.a, tree.lightmapColor.a);
            if (swizzled)
                std::swap(rgba[0], rgba[2]);
            lastColor = tree.color, lastLightmap = tree.lightmapColor, haveColor = true;
        }
        // The quad spans the whole square image, shifted so that the visible height V ends above
        // the tree's position. With H = 10, V = 8, Wd = 14 and h = 1, M is 14, the bottom is -(2 +
        // 2) = -4 and the top is 8 + 2 = 10, together the 14 of M.
        const float bottom = -((H - V) + (M - H) * 0.5f) * h, top = (V + (M - H) * 0.5f) * h;
        const float halfSide = M * w * 0.5f, halfWidth = Wd * w * 0.5f, left = area.x, right = area.x + area.width;
        uint8_t* vertex = out + static_cast<size_t>(t) * 4 * stride;
        if (packed)
        {
            // Two 16-byte halves a vertex: the position and colour, the same
            // for all four corners, then the two texture coordinates.
            float head[4] = {p.x, p.y, p.z, 0.0f};
            // The colour's four bytes are copied into the fourth float's storage unchanged; they
            // are not converted to a number.
            std::memcpy(&head[3], rgba, 4);
            // Corners run bottom left, bottom right, top left, top right, the order
            // WriteQuadIndices expects. The first pair is the image column and half the square's
            // side, the second the offset from the tree's position.
            const float tails[4][4] = {{left, -halfSide, -halfWidth, bottom},
                                       {right, -halfSide, halfWidth, bottom},
                                       {left, halfSide, -halfWidth, top},
                                       {right, halfSide, halfWidth, top}};
            for (int v = 0; v < 4; ++v)
            {
                std::memcpy(vertex + v * 32, head, 16);
                std::memcpy(vertex + v * 32 + 16, tails[v], 16);
            }
        }
        else
        {
            const Vector2f uv0[4] = {Vector2f(left, -halfSide), Vector2f(right, -halfSide), Vector2f(left, halfSide),
                                     Vector2f(right, halfSide)};
            const Vector2f uv1[4] = {Vector2f(-halfWidth, bottom), Vector2f(halfWidth, bottom), Vector2f(-halfWidth, top),
                                     Vector2f(halfWidth, top)};
            for (int v = 0; v < 4; ++v, vertex += stride)
            {
                // The general path writes the same values one channel at a time, at the offsets
                // the mesh reports.
                std::memcpy(vertex + positionAt, &p, sizeof(Vector3f));
                std::memcpy(vertex + colorAt, rgba, 4);
                std::memcpy(vertex + uv0At, &uv0[v], sizeof(Vector2f));
                std::memcpy(vertex + uv1At, &uv1[v], sizeof(Vector2f));
            }
        }
        // The box covers the tree itself, not the square image. With H = 10, V = 8 and h = 1 the
        // centre lies 3 above the position and the half height is 5, so it reaches from 2 below to
        // 8 above. The half width serves for x and z, as the quad can face either way.
        const Vector3f centre(p.x, p.y + (V - H * 0.5f) * h, p.z), extent(halfWidth, H * h * 0.5f, halfWidth);
        bounds.Encapsulate(centre - extent);
        bounds.Encapsulate(centre + extent);
    }
    if (count > 0)
        mesh.SetChannelsDirty(stream.channelBits, false);
    if (withIndices)
        WriteQuadIndices(mesh, nullptr, count);
    // With no trees the running bounds were never widened and hold no usable box, so a zero box is
    // stored instead.
    mesh.SetBounds(count > 0 ? AABB(bounds) : AABB(Vector3f::zero, Vector3f::zero));
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), withIndices);
}

// Queues a leaf as one billboard batch for this frame and builds its mesh when it has none.
// billboardMeshState is 1 for a leaf used this frame and -1 for one used last frame and not yet
// seen again; a leaf that arrives with -1 keeps its mesh and is set back to 1.
void TreeRenderer::RenderBatch(TreeBinaryTree& leaf, float)
{
    if (leaf.billboardMeshState == 0 || leaf.billboardMesh == nullptr)
    {
        if (leaf.billboardMesh == nullptr)
            leaf.billboardMesh = MakeBillboardMesh("tree billboard");
        GenerateBillboardMesh(*leaf.billboardMesh, leaf.trees, false);
        // A new mesh has vertices but no indices. The value -1 differs from the directions 0 to 8,
        // so the SortBatchIndices call that follows is forced to write them.
        leaf.lastSortDirection = -1;
    }
    leaf.billboardMeshState = 1;
    m_BillboardBatches.push_back(&leaf);
}

// Rewrites the leaf's index order when the camera has moved to another side of it. The vertices
// stay as they are, so turning or moving within the same direction class costs nothing here.
void TreeRenderer::SortBatchIndices(TreeBinaryTree& leaf)
{
    if (leaf.sortDirection == leaf.lastSortDirection || leaf.billboardMesh == nullptr)
        return;
    leaf.lastSortDirection = leaf.sortDirection;
    // Indexed by DirectionClass: x grows along a row, z falls from row to row, and the middle
    // entry, 4, stands for a camera within the box's x and z range.
    static const Vector3f kSortDirections[9] = {Vector3f(-1, 0, 1),  Vector3f(0, 0, 1),  Vector3f(1, 0, 1),
                                                Vector3f(-1, 0, 0),  Vector3f(0, 0, 0),  Vector3f(1, 0, 0),
                                                Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1)};
    struct BatchItem
    {
        int32_t position;
        float key;
    };
    const size_t count = leaf.trees.size();
    dynamic_array<BatchItem> items(kMemTempAlloc);
    items.resize_uninitialized(count);
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    const int d = std::clamp(leaf.sortDirection, 0, 8);
    for (size_t i = 0; i < count; ++i)
    {
        items[i].position = static_cast<int32_t>(i);
        // The key is the dot product of the stored position, scaled to unit length, with the
        // table's direction; ascending order draws larger keys later. For direction 5, the
        // positions (0.6, 0, 0.8) and (0.8, 0, 0.6) give the keys 0.6 and 0.8, so the second tree
        // is drawn after the first.
        items[i].key = d == 4 ? 0.0f : Dot(NormalizeSafe(instances[leaf.trees[i]].position), kSortDirections[d]);
    }
    // Class 4 has no direction to sort by, so the quads keep the order of the leaf's list.
    if (d != 4)
        std::sort(items.begin(), items.end(), [](const BatchItem& a, const BatchItem& b) { return a.key < b.key; });
    dynamic_array<uint32_t> order(kMemTempAlloc);
    order.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = static_cast<uint32_t>(items[i].position);
    // The order holds positions in leaf.trees, not instance indices, because quad i was made from
    // trees[i].
    WriteQuadIndices(*leaf.billboardMesh, order.data(), count);
    leaf.billboardMesh->SetChannelsDirty(0, true);
}

// Frees the old leaves, so callers drop the pointers in m_BillboardBatches first. In the
// constructor that list is still empty.
void TreeRenderer::RebuildTree(int maxTreesPerLeaf)
{
    delete m_Root;
    m_Root = TreeBinaryTreeBuilder::Build(*m_Database, m_TerrainPosition, m_TerrainSize, maxTreesPerLeaf);
}

// Used when instance indices may have changed. The lists are emptied because they hold leaf
// pointers and instance indices of the old state. The renderers are not replaced here but at the
// start of the next Render, so several reloads in a row cost one repopulation.
void TreeRenderer::ReloadTrees(int maxTreesPerLeaf)
{
    if (m_Database == nullptr)
        return;
    m_BillboardBatches.clear();
    m_MeshTreeList.clear();
    m_SingleBillboards.clear();
    RebuildTree(maxTreesPerLeaf);
    m_NeedsRepopulate = true;
}

// The arguments are not used: taking instances out shifts the indices of those behind them, so the
// whole tree and its renderers are renewed from the database.
void TreeRenderer::RemoveTrees(const Vector3f&, float, int)
{
    ReloadTrees(kMaxTreesPerLeaf);
}

// Adds the scene node and bounds of one mesh tree. It returns false, and leaves the instance's
// node index as it was, when the prototype is not a mesh tree or its mesh is gone.
bool TreeRenderer::CreateMeshTreeRenderer(int instance)
{
    const TreeInstance& tree = m_Database->GetInstances()[instance];
    const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
    if (prototype == nullptr || prototype->kind != TreeDatabase::kMeshTree)
        return false;
    Mesh* mesh = prototype->mesh;
    if (mesh == nullptr)
        return false;
    // Taken before the push below, when the array's size is the index that the new node will get.
    m_InstanceNodeIndex[instance] = static_cast<int>(m_MeshTreeNodes.size());
    Matrix4x4f matrix;
    // The matrix holds the position alone. The scales reach the shader through the property block
    // that SetupMeshTree fills, while the local box is scaled here for culling.
    matrix.SetTranslate(GetTreePosition(tree, m_TerrainPosition, m_TerrainSize));
    RendererAllocatorScope scope(m_RendererAllocator);
    LegacyTreeInstanceRenderer* renderer =
        new LegacyTreeInstanceRenderer(*this, instance, mesh, prototype->materials, matrix, GetScaledTreeAABB(prototype->bounds, tree));
    SceneNode node;
    node.renderer = renderer;
    node.layer = static_cast<uint32_t>(renderer->GetLayer());
    // A tree with a zero scale keeps its node, switched off, so TreeUpdated can bring it back
    // without creating a renderer.
    node.disable = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    m_MeshTreeNodes.push_back(node);
    // Nodes and bounds are parallel arrays and have to grow together.
    m_MeshTreeBounds.push_back(renderer->GetTransformInfo().worldAABB);
    return true;
}

// Creates the renderers for the whole database and expects to start from cleared arrays. Prototype
// data and billboard registrations come before the loop, because CreateLODRenderersForTree reads
// both.
void TreeRenderer::PopulateRenderers()
{
    if (m_Database == nullptr || !AnyValidPrototype(*m_Database))
        return;
    const size_t count = m_Database->GetInstances().size();
    InitializePrototypeInfos();
    RegisterBillboards();
    m_LODGroupManager.ReserveInternalArray(count + 1);
    m_GroupOverflowReported = false;
    // One entry for each instance, with -1 until a renderer is made, so trees with a bad index or
    // no mesh remain marked as having no node.
    m_InstanceNodeIndex.resize_initialized(count, -1);
    for (size_t i = 0; i < count; ++i)
    {
        const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, m_Database->GetInstances()[i]);
        if (prototype != nullptr && prototype->kind == TreeDatabase::kLODTree)
            CreateLODRenderersForTree(static_cast<int>(i));
        else
            CreateMeshTreeRenderer(static_cast<int>(i));
    }
}

// Destructors are called by hand, since the memory belongs to the linear allocator. They have to
// run before the rewind, which gives up the storage in one go, and before the node arrays that
// lead to them are cleared.
void TreeRenderer::ClearRenderers()
{
    UnregisterBillboards();
    m_InstanceNodeIndex.clear();
    {
        RendererAllocatorScope scope(m_RendererAllocator);
        for (SceneNode& node : m_MeshTreeNodes)
            static_cast<TreeIntermediateRenderer*>(node.renderer)->~TreeIntermediateRenderer();
        for (SceneNode& node : m_LODNodes)
            static_cast<TreeIntermediateRenderer*>(node.renderer)->~TreeIntermediateRenderer();
    }
    m_MeshTreeNodes.clear();
    m_MeshTreeBounds.clear();
    m_LODNodes.clear();
    m_LODBounds.clear();
    m_LODInstanceData.clear();
    m_PrototypeInfos.clear();
    m_LODGroupManager.ClearInternalArray();
    m_RendererAllocator.rewind();
}

// Has to run while the binary tree is alive, as the batch list holds pointers to its leaves.
void TreeRenderer::CleanupBillboardMeshes()
{
    for (TreeBinaryTree* leaf : m_BillboardBatches)
        leaf->DestroyBillboardMesh();
    if (m_CloseBillboardMesh != nullptr)
        DestroySingleObject(m_CloseBillboardMesh);
    m_CloseBillboardMesh = nullptr;
}

// Expects the new tree to be the last instance in the database already; the argument itself is not
// used. It has to be called once for each added tree, so that the index table keeps one entry per
// instance.
void TreeRenderer::InjectTree(const TreeInstance&)
{
    if (m_Database == nullptr || m_Database->GetInstances().empty())
        return;
    m_InstanceNodeIndex.push_back(-1);
    const int index = static_cast<int>(m_Database->GetInstances().size() - 1);
    const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, m_Database->GetInstances()[index]);
    if (prototype != nullptr && prototype->kind == TreeDatabase::kLODTree)
    {
        // A level-of-detail tree is not added to the binary tree here: its nodes are handed out in
        // full by CollectTreeRenderers.
        CreateLODRenderersForTree(index);
        return;
    }
    if (prototype == nullptr || prototype->kind != TreeDatabase::kMeshTree || static_cast<Mesh*>(prototype->mesh) == nullptr)
        return;
    if (m_Root == nullptr || !TreeBinaryTreeBuilder::AddLastTree(*m_Root, m_TerrainPosition, m_TerrainSize, kMaxTreesPerLeaf))
    {
        // When the tree cannot be added in place, everything is rebuilt. The batch list is emptied
        // first, because the rebuild frees the leaves it points to.
        m_BillboardBatches.clear();
        RebuildTree(kMaxTreesPerLeaf);
    }
    CreateMeshTreeRenderer(index);
}

// Brings a tree's node in line with changed scales, without a new renderer. Instances without a
// node, or past the end of the index table, are ignored.
void TreeRenderer::TreeUpdated(int index)
{
    if (m_Database == nullptr || index < 0 || static_cast<size_t>(index) >= m_InstanceNodeIndex.size())
        return;
    const int nodeIndex = m_InstanceNodeIndex[index];
    if (nodeIndex < 0)
        return;
    const TreeInstance& tree = m_Database->GetInstances()[index];
    const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
    if (prototype != nullptr && prototype->kind == TreeDatabase::kLODTree)
    {
        TreeUpdatedLOD(index);
        return;
    }
    if (prototype == nullptr || prototype->kind != TreeDatabase::kMeshTree || static_cast<Mesh*>(prototype->mesh) == nullptr)
        return;
    SceneNode& node = m_MeshTreeNodes[nodeIndex];
    node.disable = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    TreeIntermediateRenderer& renderer = *static_cast<TreeIntermediateRenderer*>(node.renderer);
    // A mesh tree keeps its old matrix, so this updates the box and the disabled flag but not the
    // place. The matrix is copied out because UpdateTransform writes into the same record.
    const Matrix4x4f matrix = renderer.GetTransformInfo().worldMatrix;
    m_MeshTreeBounds[nodeIndex] = renderer.UpdateTransform(matrix, GetScaledTreeAABB(prototype->bounds, tree));
}

// Picks how a renderer finds its light probe. Usage 0 means the source wants none and is left
// alone. With a non-negative offset and an instance below the count, the cell index is offset plus
// instance: offset 100 and instance 7 give 107. Otherwise usage 1 is set and the cell index
// becomes -1.
void TreeRenderer::ApplyProbeRule(BaseRenderer& renderer, int instance) const
{
    if (renderer.GetLightProbeUsage() == 0)
        return;
    if (m_LightProbeOffset >= 0 && instance < m_LightProbeCount)
    {
        renderer.SetLightProbeUsage(2);
        renderer.GetLightProbeCellIndex() = m_LightProbeOffset + instance;
    }
    else
    {
        renderer.SetLightProbeUsage(1);
        renderer.GetLightProbeCellIndex() = -1;
    }
}

void TreeRenderer::UpdateProbeIndex(int offset, int count)
{
    // Unchanged values return early, so the pass over the level-of-detail nodes runs only when the
    // offset or the count differs.
    if (offset == m_LightProbeOffset && count == m_LightProbeCount)
        return;
    // Mesh trees never use light probes; level-of-detail renderers may.
    m_LightProbeOffset = offset;
    m_LightProbeCount = count;
    for (SceneNode& node : m_LODNodes)
    {
        TreeIntermediateRenderer& renderer = *static_cast<TreeIntermediateRenderer*>(node.renderer);
        ApplyProbeRule(renderer, renderer.GetInstanceIndex());
    }
}

namespace
{
Renderer* LoadedRenderer(const LODGroup::LODRenderer& entry)
{
    // An ID of 0 is a reference that was never set; it is answered with null before a cast is
    // tried. The helpers below follow the same pattern.
    return entry.renderer.GetInstanceID() != 0 ? dynamic_pptr_cast<Renderer*>(entry.renderer) : nullptr;
}

LODGroup* LoadedGroup(const TreeDatabase::Prototype& prototype)
{
    return prototype.lodGroup.GetInstanceID() != 0 ? dynamic_pptr_cast<LODGroup*>(prototype.lodGroup) : nullptr;
}

SpeedTreeWindAsset* ResolveWindAsset(int instanceID)
{
    return instanceID != 0 ? dynamic_pptr_cast<SpeedTreeWindAsset*>(PPtr<Object>(instanceID)) : nullptr;
}

bool HasLoadedBillboard(const TreeDatabase::Prototype& prototype)
{
    return prototype.billboardRenderer.GetInstanceID() != 0 &&
           dynamic_pptr_cast<BillboardRenderer*>(prototype.billboardRenderer) != nullptr;
}

// The prototype's billboard asset when its billboard renderer and asset load.
BillboardAsset* LoadedBillboardAsset(const TreeDatabase::Prototype& prototype)
{
    // Both links have to load: the prototype's billboard renderer and then the asset that it
    // names. A loaded renderer without an asset still gives null.
    if (!HasLoadedBillboard(prototype))
        return nullptr;
    const PPtr<BillboardAsset> asset = static_cast<BillboardRenderer*>(prototype.billboardRenderer)->GetBillboard();
    return asset.GetInstanceID() != 0 ? dynamic_pptr_cast<BillboardAsset*>(asset) : nullptr;
}

Material* LoadedMaterial(int instanceID)
{
    return instanceID != 0 ? dynamic_pptr_cast<Material*>(PPtr<Object>(instanceID)) : nullptr;
}

Mesh* LoadedMesh(int instanceID)
{
    return instanceID != 0 ? dynamic_pptr_cast<Mesh*>(PPtr<Object>(instanceID)) : nullptr;
}

// The batch manager's current intermediate material and mesh of the asset
// (0 when absent or without a manager).
void CurrentBatchOf(int asset, int& material, int& mesh)
{
    // Both outputs are zeroed first, so they are defined on the early return and when one of the
    // two is absent.
    material = mesh = 0;
    BillboardBatchManager* manager = GetBillboardBatchManager();
    if (manager == nullptr)
        return;
    if (Material* m = manager->GetMaterialIntermediate(PPtr<BillboardAsset>(asset)))
        material = m->GetInstanceID();
    if (Mesh* m = manager->GetMesh(PPtr<BillboardAsset>(asset)))
        mesh = m->GetInstanceID();
}
} // namespace

// Registers the billboard asset of each prototype that has one and notes the batch material and
// mesh it currently has. Prototypes that share an asset get a registration each, which matches the
// one Unregister call made per entry later.
void TreeRenderer::RegisterBillboards()
{
    m_BillboardRegistrations.clear();
    BillboardBatchManager* manager = GetBillboardBatchManager();
    if (manager == nullptr)
        return;
    for (const TreeDatabase::Prototype& prototype : m_Database->GetPrototypes())
    {
        BillboardAsset* asset = LoadedBillboardAsset(prototype);
        if (asset == nullptr)
            continue;
        manager->Register(PPtr<BillboardAsset>(asset));
        BillboardRegistration registration;
        registration.asset = asset->GetInstanceID();
        // Asked after Register, so that the manager knows the asset by the time its batch is
        // looked up.
        CurrentBatchOf(registration.asset, registration.batchMaterial, registration.batchMesh);
        m_BillboardRegistrations.push_back(std::move(registration));
    }
}

void TreeRenderer::UnregisterBillboards()
{
    if (BillboardBatchManager* manager = GetBillboardBatchManager())
        for (const BillboardRegistration& registration : m_BillboardRegistrations)
            manager->Unregister(PPtr<BillboardAsset>(registration.asset));
    m_BillboardRegistrations.clear();
}

// Gathers once per prototype what its trees would otherwise look up one by one: the offset and
// level mask of its mesh renderers, its wind asset and its scale. The result is read by
// CreateLODRenderersForTree, TreeUpdatedLOD and the wind code.
void TreeRenderer::InitializePrototypeInfos()
{
    const dynamic_array<TreeDatabase::Prototype>& prototypes = m_Database->GetPrototypes();
    // One entry per prototype, also for other kinds, so that a tree's prototype index can be used
    // here directly.
    m_PrototypeInfos.assign(prototypes.size(), PrototypeInfo());
    for (size_t p = 0; p < prototypes.size(); ++p)
    {
        if (prototypes[p].kind != TreeDatabase::kLODTree)
            continue;
        LODGroup* group = LoadedGroup(prototypes[p]);
        if (group == nullptr)
            continue;
        PrototypeInfo& info = m_PrototypeInfos[p];
        const LODGroup::LODArray& lods = group->GetLODArray();
        for (size_t g = 0; g < lods.size(); ++g)
            for (const LODGroup::LODRenderer& entry : lods[g].renderers)
            {
                Renderer* renderer = LoadedRenderer(entry);
                if (renderer == nullptr || !renderer->IsDerivedFrom(CLASS_MeshRenderer))
                    continue;
                // A renderer listed in several levels has a single entry. Its offset is computed
                // on the first meeting and the level bits are collected: levels 0 and 1 give the
                // mask 1 | 2 = 3.
                auto inserted = info.rendererInfos.emplace(renderer->GetInstanceID(), RendererLODInfo());
                if (inserted.second)
                {
                    const Transform* transform = renderer->QueryComponent<Transform>();
                    if (transform != nullptr)
                        inserted.first->second.offset.SetTRS(transform->GetLocalPosition(), transform->GetLocalRotation(),
                                                             transform->GetLocalScale());
                }
                inserted.first->second.lodMask |= 1u << g;
            }
        // The search looks at the first renderer with a Tree component in each level. If that one
        // names a wind asset the search ends; if not, the break moves on to the next level.
        // Without a hit the wind asset ID is left as it was.
        bool decided = false;
        for (size_t g = 0; g < lods.size() && !decided; ++g)
            for (const LODGroup::LODRenderer& entry : lods[g].renderers)
            {
                Renderer* renderer = LoadedRenderer(entry);
                const Tree* tree = renderer != nullptr ? renderer->QueryComponent<Tree>() : nullptr;
                if (tree == nullptr)
                    continue;
                if (tree->GetSpeedTreeWindAsset().GetInstanceID() != 0)
                {
                    info.windAssetID = tree->GetSpeedTreeWindAsset().GetInstanceID();
                    decided = true;
                }
                break;
            }
        // The ID is kept beside the pointer so that UpdateWindAssetPointers can resolve it again
        // when the asset is unloaded or comes back.
        info.windAsset = ResolveWindAsset(info.windAssetID);
        info.initialized = true;
        if (const Transform* transform = group->QueryComponent<Transform>())
            info.lossyScale = transform->GetWorldScaleLossy();
    }
}

// Makes the nodes of one level-of-detail tree: one per mesh renderer entry of the mesh levels,
// then one for the billboard. They are appended without a gap, with the first index in
// m_InstanceNodeIndex, and TreeUpdatedLOD relies on that run. They share one LOD group and, when
// the prototype has a wind asset, one record of instance data.
void TreeRenderer::CreateLODRenderersForTree(int instance)
{
    const TreeInstance& tree = m_Database->GetInstances()[instance];
    const TreeDatabase::Prototype& prototype = m_Database->GetPrototypes()[tree.index];
    LODGroup* group = LoadedGroup(prototype);
    if (group == nullptr || static_cast<size_t>(tree.index) >= m_PrototypeInfos.size())
        return;
    // A scene node holds a 16-bit group index: instances past it would take
    // other trees' levels, so they get no renderers.
    if (m_LODGroupManager.GetLODGroupCount() > 0xFFFF)
    {
        // Reported once per population; PopulateRenderers resets the flag.
        if (!m_GroupOverflowReported)
            WarningString(Format("Terrain data '%s' holds more level-of-detail trees than can be drawn; the trees past %d are not drawn.",
                                 m_Database->GetOwner().GetName(), 0xFFFF));
        m_GroupOverflowReported = true;
        return;
    }
    const PrototypeInfo& info = m_PrototypeInfos[tree.index];
    // Stored before it is known whether a node will follow. If none does, the index names another
    // tree's node or the array's end, which TreeUpdatedLOD checks for.
    m_InstanceNodeIndex[instance] = static_cast<int>(m_LODNodes.size());
    const Vector3f p = GetTreePosition(tree, m_TerrainPosition, m_TerrainSize);
    Matrix4x4f matrix;
    prototype.GetTreeInstanceMatrix(matrix, p, tree);
    const bool zero = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    const LODGroup::LODArray& lods = group->GetLODArray();
    // The last level belongs to the billboard when the prototype has one. With four levels and a
    // billboard the mesh levels are 0 to 2, and the billboard node gets the mask 1 << 3 = 8.
    const int meshLevels = static_cast<int>(lods.size()) - (HasLoadedBillboard(prototype) ? 1 : 0);
    BillboardAsset* billboardAsset = LoadedBillboardAsset(prototype);

    // Stays -1 without a wind asset, the value for which ComputeWindProperties returns no block.
    int dataIndex = -1;
    if (info.windAssetID != 0)
    {
        LODTreeInstanceData data;
        data.prototypeIndex = static_cast<uint16_t>(tree.index);
        TransformAABB(prototype.bounds, matrix, data.worldBounds);
        data.windAsset = info.windAsset;
        if (meshLevels > 0)
        {
            // Each block is prepared only if a renderer will use it. The flags record that,
            // because ComputeWindProperties fills just the prepared ones.
            SpeedTreeWindManager::PrepareWindProperties(data.meshProperties, false);
            data.meshPrepared = true;
        }
        if (billboardAsset != nullptr)
        {
            SpeedTreeWindManager::PrepareWindProperties(data.billboardProperties, true);
            data.billboardPrepared = true;
        }
        dataIndex = static_cast<int>(m_LODInstanceData.size());
        m_LODInstanceData.push_back(data);
    }

    // The group's size grows with the larger of the scaled height and the scaled width. Size 10,
    // scales of 1.2 in height and 0.9 in width and a prefab scale of (2, 1, 1) give 10 * max(1.2,
    // 1.8) = 18.
    const float size =
        group->GetSize() * std::max(tree.heightScale * info.lossyScale.y, tree.widthScale * std::max(info.lossyScale.x, info.lossyScale.z));
    const int groupIndex = m_LODGroupManager.AddLODGroup(*group, p, size);
    RendererAllocatorScope scope(m_RendererAllocator);
    for (int v = 0; v < meshLevels; ++v)
        for (const LODGroup::LODRenderer& entry : lods[v].renderers)
        {
            Renderer* source = LoadedRenderer(entry);
            if (source == nullptr || !source->IsDerivedFrom(CLASS_MeshRenderer))
                continue;
            MeshRenderer& meshSource = *static_cast<MeshRenderer*>(source);
            // Sources without a loaded mesh make no node, as there would be nothing to draw.
            if (meshSource.GetSharedMesh().GetInstanceID() == 0 || static_cast<Mesh*>(meshSource.GetSharedMesh()) == nullptr)
                continue;
            const auto found = info.rendererInfos.find(source->GetInstanceID());
            if (found == info.rendererInfos.end())
                continue;
            // The offset applies first and the tree's matrix second, which places a child renderer
            // of the prefab correctly at the instance. The offset is also stored, since
            // TreeUpdatedLOD repeats this product with a new matrix.
            LODTreeInstanceRenderer* renderer =
                new LODTreeInstanceRenderer(*this, instance, meshSource, matrix * found->second.offset, dataIndex);
            renderer->SetOffset(found->second.offset);
            ApplyProbeRule(*renderer, instance);
            SceneNode node;
            node.renderer = renderer;
            node.layer = static_cast<uint32_t>(renderer->GetLayer());
            node.lodDataIndex = static_cast<uint16_t>(m_LODGroupManager.GetManagerID());
            node.lodGroupIndex = static_cast<uint16_t>(groupIndex);
            node.lodIndexMask = found->second.lodMask;
            node.disable = zero;
            m_LODNodes.push_back(node);
            m_LODBounds.push_back(renderer->GetTransformInfo().worldAABB);
        }
    if (billboardAsset == nullptr || lods.empty())
        return;

    const int asset = billboardAsset->GetInstanceID();
    BillboardRegistration* registration = nullptr;
    // The first registration for the asset is used, so trees of prototypes that share an asset
    // gather their nodes there.
    for (BillboardRegistration& r : m_BillboardRegistrations)
        if (r.asset == asset)
        {
            registration = &r;
            break;
        }
    const BillboardRenderer& source = *static_cast<BillboardRenderer*>(prototype.billboardRenderer);
    BillboardTreeInstanceRenderer* renderer =
        new BillboardTreeInstanceRenderer(*this, instance, dataIndex, asset, source.GetLightProbeUsage() != 0);
    Matrix4x4f translation;
    translation.SetTranslate(p);
    // The billboard's matrix is a translation; its scales and turn are instance values read from
    // the database at draw time. The box is scaled here so that culling sees the real size.
    renderer->Initialize(translation, GetScaledTreeAABB(prototype.bounds, tree), PPtr<Material>(), 0, kShadowCastingOff, false);
    Material* material = registration != nullptr ? LoadedMaterial(registration->batchMaterial) : nullptr;
    Mesh* mesh = registration != nullptr ? LoadedMesh(registration->batchMesh) : nullptr;
    renderer->UpdateMaterialAndMesh(material, mesh);
    ApplyProbeRule(*renderer, instance);
    // The node's index is noted before the push, when it equals the array's size. RenderLODTrees
    // uses the list to reach the billboards of an asset whose batch has changed.
    if (registration != nullptr)
        registration->nodes.push_back(m_LODNodes.size());
    SceneNode node;
    node.renderer = renderer;
    node.layer = static_cast<uint32_t>(renderer->GetLayer());
    node.lodDataIndex = static_cast<uint16_t>(m_LODGroupManager.GetManagerID());
    node.lodGroupIndex = static_cast<uint16_t>(groupIndex);
    node.lodIndexMask = 1u << (lods.size() - 1);
    // A billboard without a batch material or mesh is made all the same, but switched off.
    // RenderLODTrees switches it on once the manager has both and the scales are not zero.
    node.disable = material == nullptr || mesh == nullptr || zero;
    m_LODNodes.push_back(node);
    m_LODBounds.push_back(renderer->GetTransformInfo().worldAABB);
}

// Applies changed scales, position or rotation to the nodes of a level-of-detail tree in place.
// The wind bounds, the LOD group and the node bounds are refreshed together, so level choice, wind
// and culling work from the same figures.
void TreeRenderer::TreeUpdatedLOD(int index)
{
    const int first = m_InstanceNodeIndex[index];
    const TreeInstance& tree = m_Database->GetInstances()[index];
    const TreeDatabase::Prototype& prototype = m_Database->GetPrototypes()[tree.index];
    LODGroup* group = LoadedGroup(prototype);
    // The stored first index may lead to no node of this tree when none was created, so the node's
    // own instance index is compared before the run is used.
    if (group == nullptr || static_cast<size_t>(first) >= m_LODNodes.size() ||
        static_cast<TreeIntermediateRenderer*>(m_LODNodes[first].renderer)->GetInstanceIndex() != index)
        return;
    const PrototypeInfo& info = m_PrototypeInfos[tree.index];
    const Vector3f p = GetTreePosition(tree, m_TerrainPosition, m_TerrainSize);
    Matrix4x4f matrix;
    prototype.GetTreeInstanceMatrix(matrix, p, tree);
    const TreeIntermediateRenderer& head = *static_cast<TreeIntermediateRenderer*>(m_LODNodes[first].renderer);
    // A run starts with a billboard when the tree got no mesh nodes, so the type has to be checked
    // before the cast.
    const int dataIndex = head.GetTreeRendererType() == TreeIntermediateRenderer::kBillboardRenderer
                              ? static_cast<const BillboardTreeInstanceRenderer&>(head).GetDataIndex()
                              : static_cast<const LODTreeInstanceRenderer&>(head).GetDataIndex();
    if (dataIndex >= 0 && static_cast<size_t>(dataIndex) < m_LODInstanceData.size())
        TransformAABB(prototype.bounds, matrix, m_LODInstanceData[dataIndex].worldBounds);
    const float size =
        group->GetSize() * std::max(tree.heightScale * info.lossyScale.y, tree.widthScale * std::max(info.lossyScale.x, info.lossyScale.z));
    m_LODGroupManager.UpdateLODGroupParameters(m_LODNodes[first].lodGroupIndex, *group, p, size);
    const bool zero = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    // The tree's nodes lie side by side; the first node of another instance ends the run.
    for (size_t n = first; n < m_LODNodes.size(); ++n)
    {
        TreeIntermediateRenderer& renderer = *static_cast<TreeIntermediateRenderer*>(m_LODNodes[n].renderer);
        if (renderer.GetInstanceIndex() != index)
            break;
        if (renderer.GetTreeRendererType() == TreeIntermediateRenderer::kBillboardRenderer)
        {
            // A billboard keeps its place and takes the new scales' bounds.
            m_LODNodes[n].disable = zero || renderer.GetMesh() == nullptr || renderer.GetMaterial(0).GetInstanceID() == 0;
            m_LODBounds[n] = renderer.UpdateTransform(renderer.GetTransformInfo().worldMatrix, GetScaledTreeAABB(prototype.bounds, tree));
            continue;
        }
        m_LODNodes[n].disable = zero;
        LODTreeInstanceRenderer& lod = static_cast<LODTreeInstanceRenderer&>(renderer);
        const Mesh* mesh = renderer.GetMesh();
        const AABB local = mesh != nullptr ? mesh->GetLocalAABB() : AABB(Vector3f::zero, Vector3f::zero);
        // The stored offset is combined with the new matrix, as at creation. A mesh that has gone
        // gives a zero box at the node's place.
        m_LODBounds[n] = renderer.UpdateTransform(matrix * lod.GetOffset(), local);
    }
}

// Brings the level-of-detail nodes up to date before culling: the global quality settings, the
// layer and the billboard batches.
void TreeRenderer::RenderLODTrees(Camera&, int layer)
{
    if (LODGroupManager* global = GetLODGroupManagerPtr())
    {
        m_LODGroupManager.m_LODBias = global->m_LODBias;
        m_LODGroupManager.m_MaximumLODLevel = global->m_MaximumLODLevel;
    }
    // Compared with the layer of the previous Render, so Render must not store the new one until
    // this has returned.
    if (layer != m_Layer)
        for (SceneNode& node : m_LODNodes)
            node.layer = static_cast<uint32_t>(layer);
    // The batch manager may have moved an asset to another batch since.
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    for (BillboardRegistration& registration : m_BillboardRegistrations)
    {
        int material = 0, mesh = 0;
        CurrentBatchOf(registration.asset, material, mesh);
        // With the same material and mesh IDs nothing has moved, and the nodes of this asset are
        // skipped.
        if (material == registration.batchMaterial && mesh == registration.batchMesh)
            continue;
        registration.batchMaterial = material;
        registration.batchMesh = mesh;
        Material* loadedMaterial = LoadedMaterial(material);
        Mesh* loadedMesh = LoadedMesh(mesh);
        for (size_t n : registration.nodes)
        {
            SceneNode& node = m_LODNodes[n];
            BillboardTreeInstanceRenderer& renderer = *static_cast<BillboardTreeInstanceRenderer*>(node.renderer);
            const TreeInstance& tree = instances[renderer.GetInstanceIndex()];
            // The disabled flag is worked out anew here, by the same rule as at creation, so a
            // billboard comes back once its batch exists.
            node.disable = loadedMaterial == nullptr || loadedMesh == nullptr || tree.widthScale == 0.0f || tree.heightScale == 0.0f;
            renderer.UpdateMaterialAndMesh(loadedMaterial, loadedMesh);
        }
    }
}

// Resolves the wind assets from their IDs again in each frame without a repopulation, so that a
// pointer to an unloaded asset is not used. The per-tree copies are rewritten only when a
// prototype's pointer has changed.
void TreeRenderer::UpdateWindAssetPointers()
{
    bool changed = false;
    for (PrototypeInfo& info : m_PrototypeInfos)
    {
        SpeedTreeWindAsset* asset = ResolveWindAsset(info.windAssetID);
        changed |= asset != info.windAsset;
        info.windAsset = asset;
    }
    if (changed)
        for (LODTreeInstanceData& data : m_LODInstanceData)
            if (data.prototypeIndex < m_PrototypeInfos.size())
                data.windAsset = m_PrototypeInfos[data.prototypeIndex].windAsset;
}

// Returns the wind block of a tree, or null when it has none, and reports whether wind is active
// and its phase. The work is done on the first request after the flags were cleared in
// CollectTreeRenderers; the tree's other renderers then share the result.
MaterialPropertyBlock* TreeRenderer::ComputeWindProperties(int dataIndex, bool billboard, bool& active, float& phase)
{
    active = false;
    phase = 0.0f;
    if (dataIndex < 0 || static_cast<size_t>(dataIndex) >= m_LODInstanceData.size())
        return nullptr;
    LODTreeInstanceData& data = m_LODInstanceData[dataIndex];
    if (data.windAsset == nullptr)
        return nullptr;
    if ((data.flags & LODTreeInstanceData::kWindComputed) == 0)
    {
        const SpeedTreeWindManager::WindData* record = nullptr;
        // Without a wind manager the record stays null. The blocks are still filled from it, so
        // they hold values for this frame, but kWindAvailable is not set.
        if (SpeedTreeWindManager::s_SpeedTreeWindManager != nullptr)
            record = SpeedTreeWindManager::GetInstance().TickWind(data.windInstance, data.worldBounds, *data.windAsset);
        if (record != nullptr)
            data.flags |= LODTreeInstanceData::kWindAvailable;
        // Set even when no record was obtained, so a tree without wind is not asked for again by
        // its other renderers.
        data.flags |= LODTreeInstanceData::kWindComputed;
        // Both prepared blocks are filled on the first request, whichever kind asked, because
        // later requests skip this part.
        if (data.meshPrepared)
        {
            SpeedTreeWindManager::FillWindProperties(data.meshProperties, true, false, record, data.windInstance);
            data.meshProperties.ComputeHash();
        }
        if (data.billboardPrepared)
        {
            SpeedTreeWindManager::FillWindProperties(data.billboardProperties, true, true, record, data.windInstance);
            data.billboardProperties.ComputeHash();
        }
    }
    // Read from the stored flags and not from the local record, so that a repeated request gives
    // the same answer as the first.
    active = (data.flags & LODTreeInstanceData::kWindAvailable) != 0;
    phase = data.windInstance.m_afOscillationPhases[0];
    if (billboard)
        return data.billboardPrepared ? &data.billboardProperties : nullptr;
    return data.meshPrepared ? &data.meshProperties : nullptr;
}

// Gives the visible level-of-detail renderers their wind before they are drawn. The done array is
// shared between calls, so a node that appears in several visibility lists is handled once;
// indices outside it are skipped.
void TreeRenderer::WillRenderTrees(const IndexList& visible, const SceneNode* nodes, dynamic_array<uint8_t>& done)
{
    if (nodes == nullptr)
        return;
    for (int i = 0; i < visible.size; ++i)
    {
        const int index = visible[i];
        if (index < 0 || static_cast<size_t>(index) >= done.size() || done[index] != 0)
            continue;
        done[index] = 1;
        TreeIntermediateRenderer* renderer = static_cast<TreeIntermediateRenderer*>(nodes[index].renderer);
        if (renderer == nullptr)
            continue;
        // Mesh trees need nothing here, as SetupMeshTree has already put the wind in their blocks.
        if (renderer->GetTreeRendererType() == TreeIntermediateRenderer::kLODMeshRenderer)
            static_cast<LODTreeInstanceRenderer*>(renderer)->UpdateWind();
        else if (renderer->GetTreeRendererType() == TreeIntermediateRenderer::kBillboardRenderer)
            static_cast<BillboardTreeInstanceRenderer*>(renderer)->UpdateWind();
    }
}

// Appends this terrain's nodes and boxes, in step, to the arrays handed to culling. It has to
// follow Render, which leaves in m_MeshTreeList just the instances that have a node.
// Level-of-detail nodes are added in full, whatever their distance.
void TreeRenderer::CollectTreeRenderers(ITerrainManager::SceneNodeArray& sceneNodes, dynamic_array<AABB>& boundingBoxes)
{
    sceneNodes.reserve(sceneNodes.size() + m_MeshTreeList.size() + m_LODNodes.size());
    boundingBoxes.reserve(boundingBoxes.size() + m_MeshTreeList.size() + m_LODNodes.size());
    for (size_t instance : m_MeshTreeList)
    {
        const int nodeIndex = m_InstanceNodeIndex[instance];
        sceneNodes.push_back(m_MeshTreeNodes[nodeIndex]);
        boundingBoxes.push_back(m_MeshTreeBounds[nodeIndex]);
    }
    for (size_t n = 0; n < m_LODNodes.size(); ++n)
    {
        sceneNodes.push_back(m_LODNodes[n]);
        boundingBoxes.push_back(m_LODBounds[n]);
    }
    // Clearing the flags makes the next wind request compute fresh values for each tree.
    for (LODTreeInstanceData& data : m_LODInstanceData)
        data.flags = 0;
}

// Sorts the trees within reach into leaf batches, single billboards and mesh trees, working with
// squared horizontal distances to avoid square roots. A subtree whose box is beyond the tree
// distance is dropped at once.
void TreeRenderer::TraverseTree(TreeBinaryTree& node, const Vector3f& cameraPosition, const Plane* planes, float sqrTreeDistance,
                                float sqrBillboardStart)
{
    const float d = SqrHorizontalDistance(cameraPosition, node.bounds);
    if (d > sqrTreeDistance)
        return;
    if (!node.IsLeaf())
    {
        // The child on the camera's side is visited first, so the lists come out roughly from near
        // to far.
        const bool positive = node.splitPlane.GetDistanceToPoint(cameraPosition) > 0.0f;
        TreeBinaryTree& first = positive ? *node.right : *node.left;
        TreeBinaryTree& second = positive ? *node.left : *node.right;
        TraverseTree(first, cameraPosition, planes, sqrTreeDistance, sqrBillboardStart);
        TraverseTree(second, cameraPosition, planes, sqrTreeDistance, sqrBillboardStart);
        return;
    }
    // The distance is to the nearest point of the leaf's box, so past this limit the whole leaf
    // can be drawn as billboards. With the limit at 55 the comparison is against 3025.
    if (d > sqrBillboardStart)
    {
        if (IntersectAABBFrustumFull(node.bounds, planes))
        {
            // The order counts: the direction is set for the sort, and RenderBatch makes the mesh
            // and resets the last direction before SortBatchIndices looks at either.
            node.sortDirection = DirectionClass(cameraPosition, node.bounds);
            RenderBatch(node, 0.0f);
            SortBatchIndices(node);
        }
        return;
    }
    dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    const dynamic_array<TreeDatabase::Prototype>& prototypes = m_Database->GetPrototypes();
    for (size_t index : node.trees)
    {
        TreeInstance& tree = instances[index];
        const Vector3f p(tree.position.x * m_TerrainSize.x + m_TerrainPosition.x, tree.position.y * m_TerrainSize.y + m_TerrainPosition.y,
                         tree.position.z * m_TerrainSize.z + m_TerrainPosition.z);
        const float t = SqrHorizontalDistance(cameraPosition, p);
        // Stored in the database's instance, where the sorting of billboards, the fade in
        // SetupMeshTree and the final filter in Render read it later in the frame.
        tree.temporaryDistance = t;
        if (t >= sqrTreeDistance)
            continue;
        AABB box = GetScaledTreeAABB(prototypes[tree.index].bounds, tree);
        // The scaled box is relative to the tree, so its centre is moved to the world position
        // before the frustum test.
        box.GetCenter() += p;
        // A tree past the billboard start but outside the view also lands in the mesh list; Render
        // removes it there by its distance.
        if (t >= sqrBillboardStart && IntersectAABBFrustumFull(box, planes))
            m_SingleBillboards.push_back(index);
        else
            m_MeshTreeList.push_back(index);
    }
}

// Passes the first four lights to the tree shaders as shared properties; further lights are
// ignored.
void TreeRenderer::SetLights(const std::vector<Light*>& lights)
{
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    size_t slot = 0;
    for (; slot < 4 && slot < lights.size(); ++slot)
    {
        const Light& light = *lights[slot];
        const Transform* transform = light.QueryComponent<Transform>();
        const Vector3f forward = transform != nullptr ? transform->TransformDirection(Vector3f::zAxis) : Vector3f::zAxis;
        // The direction is negated so that it points towards the light, and the fourth component 0
        // marks it as a direction.
        context.properties.SetVector(kSLPropLightDirections[slot].index, Vector4f(-forward.x, -forward.y, -forward.z, 0.0f));
        const ColorRGBAf& color = light.GetFinalColor();
        context.properties.SetVector(kSLPropLightColors[slot].index, Vector4f(color.r, color.g, color.b, color.a));
    }
    // Slots without a light get a black colour, which also makes a direction left over from an
    // earlier call harmless.
    for (; slot < 4; ++slot)
        context.properties.SetVector(kSLPropLightColors[slot].index, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

namespace
{
// A mesh tree's block as SetupMeshTree lays it out: its properties in order
// and the first value of each.
const int kMeshTreeBlockProperties = 6;
// The matrix takes 16 values, the colour, scale and squash plane 4 each, the squash amount 1 and
// the wind 4: 33 in all. The offsets below are the running sums, so a property added in
// SetupMeshTree has to change the count, this sum and the offsets together.
const int kMeshTreeBlockValues = 16 + 4 + 4 + 4 + 1 + 4;
const int kMeshTreeBlockOffsets[kMeshTreeBlockProperties] = {0, 16, 20, 24, 28, 29};

// Tells whether a block still has exactly the properties SetupMeshTree adds, in the same order and
// places. Only then may values be overwritten by position; an empty or otherwise filled block
// fails the test and is built anew.
bool HasMeshTreeLayout(const MaterialPropertyBlock& block)
{
    if (block.GetPropertyCount() != size_t(kMeshTreeBlockProperties) || block.GetValueCount() != size_t(kMeshTreeBlockValues))
        return false;
    const int names[kMeshTreeBlockProperties] = {kSLPropBendTree.index,     kSLPropInstanceColor.index, kSLPropInstanceScale.index,
                                                 kSLPropSquashNormal.index, kSLPropSquashAmount.index,  kSLPropWind.index};
    const MaterialPropertyBlock::Property* property = block.GetPropertiesBegin();
    for (int i = 0; i < kMeshTreeBlockProperties; ++i)
        if (property[i].name != names[i] || property[i].offset != kMeshTreeBlockOffsets[i])
            return false;
    return true;
}
} // namespace

// Fills the property block of one mesh tree for this frame: its fade towards the billboard,
// colour, scale, bend in the wind and squash. The instance must have a mesh tree node, and its
// temporaryDistance must come from this frame's traversal.
void TreeRenderer::SetupMeshTree(size_t instance, const Vector3f& cameraForward, float billboardStart, float fade, float squash, float t)
{
    const TreeInstance& tree = m_Database->GetInstances()[instance];
    const TreeDatabase::Prototype& prototype = m_Database->GetPrototypes()[tree.index];
    SceneNode& node = m_MeshTreeNodes[m_InstanceNodeIndex[instance]];
    LegacyTreeInstanceRenderer& renderer = *static_cast<LegacyTreeInstanceRenderer*>(node.renderer);
    const float ws = tree.widthScale, hs = tree.heightScale;
    const Vector3f p(tree.position.x * m_TerrainSize.x + m_TerrainPosition.x, tree.position.y * m_TerrainSize.y + m_TerrainPosition.y,
                     tree.position.z * m_TerrainSize.z + m_TerrainPosition.z);

    float alpha = 1.0f;
    if (std::fabs(fade) > 1e-6f)
    {
        // The fade is 1 for trees nearer than the fade band and falls to 0 at the billboard start.
        // With a start of 60 and a band of 10, a distance of 55 gives s = 0.5 and alpha 0.5, while
        // 57.5 gives s = 0.25 and alpha 0.15625. The outer test avoids a division by a band of
        // about zero.
        const float s = std::clamp((billboardStart - std::sqrt(tree.temporaryDistance)) / fade, 0.0f, 1.0f);
        alpha = 3.0f * s * s - 2.0f * s * s * s;
    }
    // Integer product of two bytes; the added 1 makes a lightmap value of 255 neutral. A colour of
    // 200 stays 200 * 256 >> 8 = 200, and 128 with 128 gives 16512 >> 8 = 64.
    const ColorRGBAf color(static_cast<float>((tree.color.r * (tree.lightmapColor.r + 1)) >> 8) / 255.0f,
                           static_cast<float>((tree.color.g * (tree.lightmapColor.g + 1)) >> 8) / 255.0f,
                           static_cast<float>((tree.color.b * (tree.lightmapColor.b + 1)) >> 8) / 255.0f,
                           static_cast<float>((tree.color.a * (tree.lightmapColor.a + 1)) >> 8) / 255.0f);
    const AABB windBox(p, Scale(prototype.bounds.GetExtent(), Vector3f(ws, hs, ws)));
    const Vector4f wind =
        WindManager::s_WindManager != nullptr ? WindManager::GetInstance().ComputeWindForce(windBox) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);

    // The bend shrinks with the fade, so a tree stands still by the time its billboard takes over.
    const float bend = prototype.bendFactor * alpha;
    const float length = std::sqrt(wind.x * wind.x + wind.z * wind.z);
    Quaternionf bendRotation;
    // Leans the tree downwind about a horizontal axis at right angles to the wind, by 7 degrees
    // for a bend and wind strength of 1. In almost still air the axis has no direction and the
    // division is skipped, which leaves the default rotation.
    if (length > 1e-5f)
        bendRotation = AxisAngleToQuaternion(Vector3f(wind.z, 0.0f, -wind.x) / length, Deg2Rad(7.0f * bend * length));
    // The noise is shifted and scaled so that -0.69 becomes 0 and 0.793 becomes 1. Position and
    // time both enter, so trees in different places sway out of step.
    const float q1 = (PerlinNoise::Noise(0.22f * p.x - 4.7f * t, 9.005f * p.x) + 0.69f) / 1.483f;
    const float q2 = (PerlinNoise::Noise(0.22f * p.z - 4.3f * t, 9.005f * p.z) + 0.69f) / 1.483f;
    // Turns degrees into radians. With a wind.w and bend of 1 and q1 at 1, the sway about x is 0.7
    // degrees.
    const float k = wind.w * bend * kPI / 180.0f;
    const Quaternionf sway = EulerToQuaternion(Vector3f(0.7f * k * q1, 0.0f, 0.5f * k * q2));
    Matrix4x4f bendMatrix;
    // In this product the sway acts first and the lean second.
    QuaternionToMatrix(bendRotation * sway, bendMatrix);

    MaterialPropertyBlock& block = renderer.GetProperties();
    // The fourth component places the plane: the imposter's squash parameter times half the tree's
    // scaled width.
    const Vector4f squashPlane(cameraForward.x, cameraForward.y, cameraForward.z, squash * prototype.treeWidth * ws * 0.5f);
    if (HasMeshTreeLayout(block))
    {
        // Last frame's layout: only the values change.
        const ColorRGBAf shaded = Kromel::GetShaderColorSpace() == kLinearColorSpace ? GammaToLinearSpace(color) : color;
        float* values = block.GetValuesBeginMutable();
        std::memcpy(values + kMeshTreeBlockOffsets[0], bendMatrix.GetPtr(), 16 * sizeof(float));
        const float rest[13] = {shaded.r,
                                shaded.g,
                                shaded.b,
                                shaded.a,
                                ws,
                                hs,
                                ws,
                                1.0f,
                                squashPlane.x,
                                squashPlane.y,
                                squashPlane.z,
                                squashPlane.w,
                                0.04f + 0.96f * alpha};
        // The 13 values cover the colour, scale, squash plane and squash amount, which lie next to
        // each other at offsets 16 to 28; the wind follows at 29.
        std::memcpy(values + kMeshTreeBlockOffsets[1], rest, sizeof(rest));
        std::memcpy(values + kMeshTreeBlockOffsets[5], &wind.x, 4 * sizeof(float));
    }
    else
    {
        block.Clear();
        block.AddPropertyMatrix(kSLPropBendTree, bendMatrix);
        block.AddPropertyColor(kSLPropInstanceColor, color);
        block.AddPropertyVector(kSLPropInstanceScale, Vector4f(ws, hs, ws, 1.0f));
        block.AddPropertyVector(kSLPropSquashNormal, squashPlane);
        // Flattens the tree as it fades: alpha 1 gives the full 1.0, alpha 0.5 gives 0.52 and
        // alpha 0 leaves 0.04, so the depth does not collapse to nothing.
        block.AddPropertyFloat(kSLPropSquashAmount, 0.04f + 0.96f * alpha);
        block.AddPropertyVector(kSLPropWind, wind);
    }
    // Needed on both paths, because the hash has to match the values just written.
    block.ComputeHash();
    renderer.UseOwnProperties();
    // A tree in the fade band neither casts nor receives mesh shadows; at s = 1 the curve gives
    // exactly 3 - 2 = 1, so nearer trees do.
    renderer.Update(alpha >= 1.0f);
}

// Prepares one frame for a camera. Pending changes are applied first, then the trees are sorted by
// distance, the billboards are queued as intermediate renderers, and the remaining mesh trees get
// their properties. The mesh nodes themselves are picked up by CollectTreeRenderers afterwards.
void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float treeDistance, float billboardDistance,
                          float crossFadeLength, int, int layer)
{
    ++m_RenderCount;
    if (m_Database == nullptr)
        return;
    if (m_NeedsRepopulate)
    {
        // The old renderers have to go first: PopulateRenderers appends to the arrays and takes
        // memory from the rewound allocator.
        ClearRenderers();
        PopulateRenderers();
        m_NeedsRepopulate = false;
    }
    else
        UpdateWindAssetPointers();
    // Has to come before m_Layer is updated, since it compares the new layer with the stored one.
    RenderLODTrees(camera, layer);
    m_Layer = layer;

    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    if (m_Root == nullptr)
    {
        // With no binary tree there are no mesh trees to show, and a list left from an earlier
        // frame would be collected again. The level-of-detail trees are already up to date here.
        m_MeshTreeList.clear();
        return;
    }
    // The imposters are made again when support for render textures has changed since they were
    // created. The new object has a new texture, so the material is updated too.
    if (m_Imposter == nullptr || m_Imposter->IsSupported() != RenderTexture::IsEnabled())
    {
        delete m_Imposter;
        m_Imposter = new ImposterRenderTexture(*m_Database);
        SetBillboardTexture();
    }

    float fade = 0.0f;
    const bool usable = HasUsableImposter();
    if (usable)
    {
        // The billboard distance cannot exceed the tree distance, and the fade band has to fit
        // between them. Distances of 500 and 50 with a fade length of 5 give a band of 5 and a
        // start of 55; a tree distance of 52 shortens the band to 2. Without imposters the trees
        // simply end at the billboard distance.
        billboardDistance = std::min(treeDistance, billboardDistance);
        fade = crossFadeLength < 0.0f ? 0.0f : std::min(treeDistance - billboardDistance, crossFadeLength);
    }
    else
        treeDistance = billboardDistance;
    const float billboardStart = billboardDistance + fade;
    const float sqrBillboardStart = billboardStart * billboardStart;
    const float sqrTreeDistance = treeDistance * treeDistance;

    const Vector3f cameraPosition = camera.GetPosition();
    const Transform* cameraTransform = camera.QueryComponent<Transform>();
    const Vector3f cameraForward = cameraTransform != nullptr ? cameraTransform->TransformDirection(Vector3f::zAxis) : Vector3f::zAxis;

    // Marks last frame's leaves with -1. The traversal sets those it meets again back to 1, with
    // their mesh kept, and the pass after it destroys the meshes of leaves still at -1. The
    // marking has to happen before the list is cleared.
    for (TreeBinaryTree* leaf : m_BillboardBatches)
        if (leaf->billboardMeshState == 1)
            leaf->billboardMeshState = -1;
    m_BillboardBatches.clear();
    m_MeshTreeList.clear();
    m_SingleBillboards.clear();
    TraverseTree(*m_Root, cameraPosition, planes, sqrTreeDistance, sqrBillboardStart);
    // Runs over the whole tree, because the batch list now names only this frame's leaves and no
    // longer leads to the ones left behind.
    TreeBinaryTreeBuilder::ForEachLeaf(*m_Root,
                                       [](TreeBinaryTree& leaf)
                                       {
                                           if (leaf.billboardMeshState == -1)
                                               leaf.DestroyBillboardMesh();
                                       });
    // Farthest first, so that nearer quads are drawn over the ones behind them; equal distances
    // keep the traversal's order.
    std::stable_sort(m_SingleBillboards.begin(), m_SingleBillboards.end(),
                     [this](size_t a, size_t b)
                     {
                         const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
                         return instances[a].temporaryDistance > instances[b].temporaryDistance;
                     });

    SetLights(lights);

    // The imposters are updated before UpdateShaderProps, which reads their camera axes and
    // parameters. When they report a change, the texture is given to the material again.
    if (usable && m_Imposter->UpdateImposters(camera))
        SetBillboardTexture();
    UpdateShaderProps(camera, sqrTreeDistance);
    if (usable)
    {
        // The vertices are already in world space, so the identity matrix is used. The renderers
        // are tied to this camera because the quads are turned and sorted for it.
        for (TreeBinaryTree* leaf : m_BillboardBatches)
            if (IntermediateRenderer* r =
                    AddMeshIntermediateRenderer(Matrix4x4f::identity, leaf->billboardMesh, PPtr<Material>(m_BillboardMaterial), layer,
                                                kShadowCastingOn, true, 0, &camera))
                r->SetPropertyBlock(m_BillboardProperties);
        if (!m_SingleBillboards.empty())
        {
            // One mesh is kept from frame to frame for the single billboards and marked dynamic,
            // as its contents are replaced whenever there are any.
            if (m_CloseBillboardMesh == nullptr)
            {
                m_CloseBillboardMesh = MakeBillboardMesh("tree billboard");
                m_CloseBillboardMesh->MarkDynamic();
            }
            // The indices are written in quad order, which already runs from far to near after the
            // sort above.
            GenerateBillboardMesh(*m_CloseBillboardMesh, m_SingleBillboards, true);
            if (IntermediateRenderer* r =
                    AddMeshIntermediateRenderer(Matrix4x4f::identity, m_CloseBillboardMesh, PPtr<Material>(m_BillboardMaterial), layer,
                                                kShadowCastingOn, true, 0, &camera))
                r->SetPropertyBlock(m_BillboardProperties);
        }
    }

    // Compacts the mesh list in place; the write position never passes the read position. It drops
    // instances without a node and those at or past the billboard start, which are drawn as
    // billboards or lie outside the view.
    size_t kept = 0;
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    for (size_t index : m_MeshTreeList)
        if (m_InstanceNodeIndex[index] != -1 && instances[index].temporaryDistance < sqrBillboardStart)
            m_MeshTreeList[kept++] = index;
    m_MeshTreeList.resize_uninitialized(kept);

    float squash = 1.0f;
    if (usable)
    {
        // The second imposter parameter becomes the squash factor; without usable imposters it
        // stays 1.
        float first = 0.0f;
        m_Imposter->GetBillboardParams(first, squash);
    }
    TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager != nullptr ? static_cast<float>(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
    // The trees' records, renderers and blocks lie apart in memory: each is
    // fetched a few trees ahead of its use, the later ones through the
    // earlier.
    const size_t meshTrees = m_MeshTreeList.size();
    for (size_t i = 0; i < meshTrees; ++i)
    {
        // The lookahead is staggered: the record and node 8 trees ahead, the renderer 4 ahead
        // through that node, and the block's storage 2 ahead through that renderer. Each step
        // reads what an earlier one fetched, and the bounds keep the last trees from reading past
        // the list.
        if (i + 8 < meshTrees)
        {
            const size_t ahead = m_MeshTreeList[i + 8];
            __builtin_prefetch(&instances[ahead]);
            __builtin_prefetch(&m_MeshTreeNodes[m_InstanceNodeIndex[ahead]]);
        }
        if (i + 4 < meshTrees)
            __builtin_prefetch(m_MeshTreeNodes[m_InstanceNodeIndex[m_MeshTreeList[i + 4]]].renderer);
        if (i + 2 < meshTrees)
        {
            auto* renderer = static_cast<LegacyTreeInstanceRenderer*>(m_MeshTreeNodes[m_InstanceNodeIndex[m_MeshTreeList[i + 2]]].renderer);
            __builtin_prefetch(renderer->GetProperties().GetValuesBegin());
            __builtin_prefetch(renderer->GetProperties().GetPropertiesBegin());
        }
        const size_t index = m_MeshTreeList[i];
        SetupMeshTree(index, cameraForward, billboardStart, fade, squash, time);
        // Mesh nodes take the layer here, in the frames in which they are shown, and not in a pass
        // over all nodes.
        m_MeshTreeNodes[m_InstanceNodeIndex[index]].layer = static_cast<uint32_t>(layer);
    }
}
