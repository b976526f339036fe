#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/TreeIntermediateRenderer.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Generated objects: hidden, not saved, not unloaded.
constexpr int kGeneratedHideFlags = 61;
const char* const kBillboardShaderName = "Hidden/TerrainEngine/BillboardTree";

const Kromel::FastPropertyName kSLPropBendTree("_TerrainEngineBendTree");
const Kromel::FastPropertyName kSLPropInstanceColor("_TreeInstanceColor");
const Kromel::FastPropertyName kSLPropInstanceScale("_TreeInstanceScale");
const Kromel::FastPropertyName kSLPropSquashNormal("_SquashPlaneNormal");
const Kromel::FastPropertyName kSLPropSquashAmount("_SquashAmount");
const Kromel::FastPropertyName kSLPropWind("_Wind");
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

// Sets the allocator of tree renderer objects for a scope.
struct RendererAllocatorScope
{
    explicit RendererAllocatorScope(ForwardLinearAllocator& allocator) : previous(TreeIntermediateRenderer::s_Allocator)
    {
        TreeIntermediateRenderer::s_Allocator = &allocator;
    }
    ~RendererAllocatorScope() { TreeIntermediateRenderer::s_Allocator = previous; }
    ForwardLinearAllocator* previous;
};
} // namespace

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
    m_ImposterSupported = RenderTexture::IsEnabled();

    Shader* shader = FindShaderByName(kBillboardShaderName);
    if (shader == nullptr)
    {
        ErrorString(
            "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
        shader = FindShaderByName("Diffuse");
    }
    if (shader != nullptr)
        m_BillboardMaterial = Material::CreateMaterial(*shader, kGeneratedHideFlags);

    if (!database.GetPrototypes().empty())
        RebuildTree(kMaxTreesPerLeaf);
    PopulateRenderers();
}

TreeRenderer::~TreeRenderer()
{
    ClearRenderers();
    CleanupBillboardMeshes();
    if (m_BillboardMaterial != nullptr)
        DestroySingleObject(m_BillboardMaterial);
    delete m_Root;
}

void TreeRenderer::RebuildTree(int maxTreesPerLeaf)
{
    delete m_Root;
    m_Root = TreeBinaryTreeBuilder::Build(*m_Database, m_TerrainPosition, m_TerrainSize, maxTreesPerLeaf);
}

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

void TreeRenderer::RemoveTrees(const Vector3f&, float, int)
{
    ReloadTrees(kMaxTreesPerLeaf);
}

bool TreeRenderer::CreateMeshTreeRenderer(int instance)
{
    const TreeInstance& tree = m_Database->GetInstances()[instance];
    const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
    if (prototype == nullptr || prototype->kind != TreeDatabase::kMeshTree)
        return false;
    Mesh* mesh = prototype->mesh;
    if (mesh == nullptr)
        return false;
    m_InstanceNodeIndex[instance] = static_cast<int>(m_MeshTreeNodes.size());
    Matrix4x4f matrix;
    matrix.SetTranslate(GetTreePosition(tree, m_TerrainPosition, m_TerrainSize));
    RendererAllocatorScope scope(m_RendererAllocator);
    LegacyTreeInstanceRenderer* renderer =
        new LegacyTreeInstanceRenderer(*this, instance, mesh, prototype->materials, matrix, GetScaledTreeAABB(prototype->bounds, tree));
    SceneNode node;
    node.renderer = renderer;
    node.layer = static_cast<uint32_t>(renderer->GetLayer());
    node.disable = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    m_MeshTreeNodes.push_back(node);
    m_MeshTreeBounds.push_back(renderer->GetTransformInfo().worldAABB);
    return true;
}

void TreeRenderer::PopulateRenderers()
{
    if (m_Database == nullptr || !AnyValidPrototype(*m_Database))
        return;
    const size_t count = m_Database->GetInstances().size();
    m_InstanceNodeIndex.resize_initialized(count, -1);
    for (size_t i = 0; i < count; ++i)
        CreateMeshTreeRenderer(static_cast<int>(i));
}

void TreeRenderer::ClearRenderers()
{
    m_InstanceNodeIndex.clear();
    {
        RendererAllocatorScope scope(m_RendererAllocator);
        for (SceneNode& node : m_MeshTreeNodes)
            static_cast<TreeIntermediateRenderer*>(node.renderer)->~TreeIntermediateRenderer();
    }
    m_MeshTreeNodes.clear();
    m_MeshTreeBounds.clear();
    m_LODGroupManager.ClearInternalArray();
    m_RendererAllocator.rewind();
}

void TreeRenderer::CleanupBillboardMeshes()
{
    for (TreeBinaryTree* leaf : m_BillboardBatches)
        leaf->DestroyBillboardMesh();
}

void TreeRenderer::InjectTree(const TreeInstance&)
{
    if (m_Database == nullptr || m_Database->GetInstances().empty())
        return;
    m_InstanceNodeIndex.push_back(-1);
    const int index = static_cast<int>(m_Database->GetInstances().size() - 1);
    const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, m_Database->GetInstances()[index]);
    if (prototype == nullptr || prototype->kind != TreeDatabase::kMeshTree || static_cast<Mesh*>(prototype->mesh) == nullptr)
        return;
    if (m_Root == nullptr || !TreeBinaryTreeBuilder::AddLastTree(*m_Root, m_TerrainPosition, m_TerrainSize, kMaxTreesPerLeaf))
    {
        m_BillboardBatches.clear();
        RebuildTree(kMaxTreesPerLeaf);
    }
    CreateMeshTreeRenderer(index);
}

void TreeRenderer::TreeUpdated(int index)
{
    if (m_Database == nullptr || index < 0 || static_cast<size_t>(index) >= m_InstanceNodeIndex.size())
        return;
    const int nodeIndex = m_InstanceNodeIndex[index];
    if (nodeIndex < 0)
        return;
    const TreeInstance& tree = m_Database->GetInstances()[index];
    const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
    if (prototype == nullptr || prototype->kind != TreeDatabase::kMeshTree || static_cast<Mesh*>(prototype->mesh) == nullptr)
        return;
    SceneNode& node = m_MeshTreeNodes[nodeIndex];
    node.disable = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    TreeIntermediateRenderer& renderer = *static_cast<TreeIntermediateRenderer*>(node.renderer);
    const Matrix4x4f matrix = renderer.GetTransformInfo().worldMatrix;
    m_MeshTreeBounds[nodeIndex] = renderer.UpdateTransform(matrix, GetScaledTreeAABB(prototype->bounds, tree));
}

void TreeRenderer::UpdateProbeIndex(int offset, int count)
{
    // Mesh trees never use light probes; only the range is kept.
    m_LightProbeOffset = offset;
    m_LightProbeCount = count;
}

void TreeRenderer::CollectTreeRenderers(ITerrainManager::SceneNodeArray& sceneNodes, dynamic_array<AABB>& boundingBoxes)
{
    sceneNodes.reserve(sceneNodes.size() + m_MeshTreeList.size());
    boundingBoxes.reserve(boundingBoxes.size() + m_MeshTreeList.size());
    for (size_t instance : m_MeshTreeList)
    {
        const int nodeIndex = m_InstanceNodeIndex[instance];
        sceneNodes.push_back(m_MeshTreeNodes[nodeIndex]);
        boundingBoxes.push_back(m_MeshTreeBounds[nodeIndex]);
    }
}

void TreeRenderer::TraverseTree(TreeBinaryTree& node, const Vector3f& cameraPosition, const Plane* planes, float sqrTreeDistance,
                                float sqrBillboardStart)
{
    const float d = SqrHorizontalDistance(cameraPosition, node.bounds);
    if (d > sqrTreeDistance)
        return;
    if (!node.IsLeaf())
    {
        const bool positive = node.splitPlane.GetDistanceToPoint(cameraPosition) > 0.0f;
        TreeBinaryTree& first = positive ? *node.right : *node.left;
        TreeBinaryTree& second = positive ? *node.left : *node.right;
        TraverseTree(first, cameraPosition, planes, sqrTreeDistance, sqrBillboardStart);
        TraverseTree(second, cameraPosition, planes, sqrTreeDistance, sqrBillboardStart);
        return;
    }
    if (d > sqrBillboardStart)
    {
        if (IntersectAABBFrustumFull(node.bounds, planes))
        {
            node.billboardMeshState = 1;
            m_BillboardBatches.push_back(&node);
        }
        return;
    }
    dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    const dynamic_array<TreeDatabase::Prototype>& prototypes = m_Database->GetPrototypes();
    for (size_t index : node.trees)
    {
        TreeInstance& tree = instances[index];
        const Vector3f p = GetTreePosition(tree, m_TerrainPosition, m_TerrainSize);
        const float t = SqrHorizontalDistance(cameraPosition, p);
        tree.temporaryDistance = t;
        if (t >= sqrTreeDistance)
            continue;
        AABB box = GetScaledTreeAABB(prototypes[tree.index].bounds, tree);
        box.GetCenter() += p;
        if (t >= sqrBillboardStart && IntersectAABBFrustumFull(box, planes))
            m_SingleBillboards.push_back(index);
        else
            m_MeshTreeList.push_back(index);
    }
}

void TreeRenderer::SetLights(const std::vector<Light*>& lights)
{
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    size_t slot = 0;
    for (; slot < 4 && slot < lights.size(); ++slot)
    {
        const Light& light = *lights[slot];
        const Transform* transform = light.QueryComponent<Transform>();
        const Vector3f forward = transform != nullptr ? transform->TransformDirection(Vector3f::zAxis) : Vector3f::zAxis;
        context.properties.SetVector(kSLPropLightDirections[slot].index, Vector4f(-forward.x, -forward.y, -forward.z, 0.0f));
        const ColorRGBAf& color = light.GetFinalColor();
        context.properties.SetVector(kSLPropLightColors[slot].index, Vector4f(color.r, color.g, color.b, color.a));
    }
    for (; slot < 4; ++slot)
        context.properties.SetVector(kSLPropLightColors[slot].index, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

void TreeRenderer::SetupMeshTree(size_t instance, const Vector3f& cameraForward, float billboardStart, float fade, float squash)
{
    const TreeInstance& tree = m_Database->GetInstances()[instance];
    const TreeDatabase::Prototype& prototype = m_Database->GetPrototypes()[tree.index];
    SceneNode& node = m_MeshTreeNodes[m_InstanceNodeIndex[instance]];
    LegacyTreeInstanceRenderer& renderer = *static_cast<LegacyTreeInstanceRenderer*>(node.renderer);
    const float ws = tree.widthScale, hs = tree.heightScale;
    const Vector3f p = GetTreePosition(tree, m_TerrainPosition, m_TerrainSize);

    float alpha = 1.0f;
    if (std::fabs(fade) > 1e-6f)
    {
        const float s = std::clamp((billboardStart - std::sqrt(tree.temporaryDistance)) / fade, 0.0f, 1.0f);
        alpha = 3.0f * s * s - 2.0f * s * s * s;
    }
    const ColorRGBAf color(static_cast<float>((tree.color.r * (tree.lightmapColor.r + 1)) >> 8) / 255.0f,
                           static_cast<float>((tree.color.g * (tree.lightmapColor.g + 1)) >> 8) / 255.0f,
                           static_cast<float>((tree.color.b * (tree.lightmapColor.b + 1)) >> 8) / 255.0f,
                           static_cast<float>((tree.color.a * (tree.lightmapColor.a + 1)) >> 8) / 255.0f);
    const AABB windBox(p, Scale(prototype.bounds.GetExtent(), Vector3f(ws, hs, ws)));
    const Vector4f wind =
        WindManager::s_WindManager != nullptr ? WindManager::GetInstance().ComputeWindForce(windBox) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);

    const float bend = prototype.bendFactor * alpha;
    const float length = std::sqrt(wind.x * wind.x + wind.z * wind.z);
    Quaternionf bendRotation;
    if (length > 1e-5f)
        bendRotation = AxisAngleToQuaternion(Vector3f(wind.z, 0.0f, -wind.x) / length, Deg2Rad(7.0f * bend * length));
    TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? static_cast<float>(time->GetTimeSinceLevelLoad()) : 0.0f;
    const float q1 = (PerlinNoise::Noise(0.22f * p.x - 4.7f * t, 9.005f * p.x) + 0.69f) / 1.483f;
    const float q2 = (PerlinNoise::Noise(0.22f * p.z - 4.3f * t, 9.005f * p.z) + 0.69f) / 1.483f;
    const float k = wind.w * bend * kPI / 180.0f;
    const Quaternionf sway = EulerToQuaternion(Vector3f(0.7f * k * q1, 0.0f, 0.5f * k * q2));
    Matrix4x4f bendMatrix;
    QuaternionToMatrix(bendRotation * sway, bendMatrix);

    MaterialPropertyBlock& block = renderer.GetProperties();
    block.Clear();
    block.AddPropertyMatrix(kSLPropBendTree, bendMatrix);
    block.AddPropertyColor(kSLPropInstanceColor, color);
    block.AddPropertyVector(kSLPropInstanceScale, Vector4f(ws, hs, ws, 1.0f));
    block.AddPropertyVector(kSLPropSquashNormal,
                            Vector4f(cameraForward.x, cameraForward.y, cameraForward.z, squash * prototype.treeWidth * ws * 0.5f));
    block.AddPropertyFloat(kSLPropSquashAmount, 0.04f + 0.96f * alpha);
    block.AddPropertyVector(kSLPropWind, wind);
    block.ComputeHash();
    renderer.UseOwnProperties();
    renderer.Update(alpha >= 1.0f);
}

void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float treeDistance, float billboardDistance,
                          float crossFadeLength, int, int layer)
{
    ++m_RenderCount;
    if (m_Database == nullptr)
        return;
    if (m_NeedsRepopulate)
    {
        ClearRenderers();
        PopulateRenderers();
        m_NeedsRepopulate = false;
    }
    m_Layer = layer;

    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    if (m_Root == nullptr)
    {
        m_MeshTreeList.clear();
        return;
    }
    m_ImposterSupported = RenderTexture::IsEnabled();

    float fade = 0.0f;
    if (m_ImposterSupported)
    {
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

    for (TreeBinaryTree* leaf : m_BillboardBatches)
        if (leaf->billboardMeshState == 1)
            leaf->billboardMeshState = -1;
    m_BillboardBatches.clear();
    m_MeshTreeList.clear();
    m_SingleBillboards.clear();
    TraverseTree(*m_Root, cameraPosition, planes, sqrTreeDistance, sqrBillboardStart);
    std::stable_sort(m_SingleBillboards.begin(), m_SingleBillboards.end(),
                     [this](size_t a, size_t b)
                     {
                         const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
                         return instances[a].temporaryDistance > instances[b].temporaryDistance;
                     });

    SetLights(lights);

    size_t kept = 0;
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    for (size_t index : m_MeshTreeList)
        if (m_InstanceNodeIndex[index] != -1 && instances[index].temporaryDistance < sqrBillboardStart)
            m_MeshTreeList[kept++] = index;
    m_MeshTreeList.resize_uninitialized(kept);

    const float squash = 1.0f;
    for (size_t index : m_MeshTreeList)
    {
        SetupMeshTree(index, cameraForward, billboardStart, fade, squash);
        m_MeshTreeNodes[m_InstanceNodeIndex[index]].layer = static_cast<uint32_t>(layer);
    }
}
