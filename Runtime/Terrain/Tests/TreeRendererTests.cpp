// The tree renderer's mesh trees: the spatial tree (leaves, splits, injected
// trees), the per-camera choice between meshes, faded meshes and billboards,
// the per-tree bend, sway, colour and scale, the tree lights, and the
// renderer objects in their linear allocator.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeIntermediateRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"

namespace treerendering
{
// Tree positions are stored as fractions of the terrain's side, so PlantAhead divides metres by
// this: 55 m becomes 0.055.
const float kTerrainSide = 1000.0f;

// A terrain of 1000 x 100 x 1000 with one mesh-tree prototype (a 2 x 10 x 2
// mesh standing on its origin, bend factor 0.5), the tree shaders by name,
// render textures on, and a camera at (0, 5, 500) looking along +x.
class Forest
{
public:
    // Order matters here: the capability flags are set first, the script mapper exists before
    // MakeShader writes to it, and the prefab is complete before it is handed to the tree
    // database. With billboardShader false just the tree billboard shader is left out; with
    // validPrototype false the prototype is still listed but has a null prefab.
    explicit Forest(bool billboardShader = true, bool validPrototype = true) : cameras(scope)
    {
        // The whole structure is copied, so a test may change further flags after construction, as
        // the distance test does, and the destructor still puts the global back.
        savedCaps = gGraphicsCaps;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.supportsRenderTextureFormat[0] = true;
        Kromel::InitKromel();
        mapper = static_cast<ScriptMapper*>(Object::Produce(CLASS_ScriptMapper, 0, kMemBaseObject, kCreateRegistered));
        // MakeShader fills this mapper, and MakeLODPrefab and AddBillboardLevel later look shaders
        // up in it by name.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        MakeShader("TreeDraw/Billboard", "");
        Shader& leaves = MakeShader("TreeDraw/Leaves", "Dependency \"BillboardShader\" = \"TreeDraw/Billboard\"");
        MakeShader("Diffuse", "");
        // MakeShader writes a bare pass, so the script is set again to add the _WindQuality
        // property. The mapper entry stays right because it refers to the same shader object.
        MakeShader("TreeDraw/Wind", "")
            .SetScript("Shader \"TreeDraw/Wind\" { Properties { _WindQuality (\"Wind\", Float) = 1 } SubShader { Pass { } } }");
        if (billboardShader)
            MakeShader("Hidden/TerrainEngine/BillboardTree", "");

        data = &scope.MakeData("Woods");
        Heightmap& heightmap = data->GetHeightmap();
        // The size turns an instance's fractions into world metres: a z fraction of 0.5 lands at
        // 500, the camera's z.
        heightmap.SetResolution(33);
        heightmap.SetSize(Vector3f(kTerrainSide, 100.0f, kTerrainSide));

        prefab = &CreateGameObject("Pine", "Transform", nullptr);
        scope.Adopt(prefab);
        prefab->SetIsPersistent(true);
        mesh = &scope.Produce<Mesh>(CLASS_Mesh);
        // The arguments are centre and half size, so the box runs from y 0 to y 10 and from -1 to
        // 1 in x and z. The mesh gets no vertices here; this box alone gives the tree its size.
        mesh->SetLocalAABB(AABB(Vector3f(0.0f, 5.0f, 0.0f), Vector3f(1.0f, 5.0f, 1.0f)));
        Material& material = scope.Produce<Material>(CLASS_Material);
        material.Reset();
        material.SetShader(&leaves);
        material.AwakeFromLoad(kAwakeCreatedFromCode);
        MeshFilter& filter = *static_cast<MeshFilter*>(ProduceAndAddComponent(*prefab, CLASS_MeshFilter, nullptr));
        filter.SetSharedMesh(PPtr<Mesh>(mesh));
        Renderer& renderer = *static_cast<Renderer*>(ProduceAndAddComponent(*prefab, CLASS_MeshRenderer, nullptr));
        // The slot count is set first so that slot 0 exists when the material is put into it.
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(&material), 0);

        dynamic_array<TreePrototype> prototypes(kMemTempAlloc);
        TreePrototype prototype;
        // A null prefab keeps the prototype list at one entry while leaving nothing in it that
        // could be drawn.
        prototype.prefab = PPtr<Orvik::GameObject>(validPrototype ? prefab : nullptr);
        prototype.bendFactor = 0.5f;
        prototypes.push_back(prototype);
        data->GetTreeDatabase().SetTreePrototypes(prototypes);

        camera = cameras.first;
        camera->SetFar(1000.0f);
        Transform& transform = camera->GetComponent<Transform>();
        transform.SetPosition(Vector3f(0.0f, 5.0f, 500.0f));
        // A yaw of 90 degrees turns the forward axis from +z to +x, the axis along which
        // PlantAhead measures its distances.
        transform.SetRotation(EulerToQuaternion(Vector3f(0.0f, Deg2Rad(90.0f), 0.0f)));
    }
    // The mapper is taken out of the manager context before it is destroyed, so the context never
    // points to a dead object. The members, the scope with the shaders among them, are destroyed
    // after this body has run.
    ~Forest()
    {
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(mapper);
        gGraphicsCaps = savedCaps;
    }

    // Needs the mapper to exist. The text in `extra` goes behind the SubShader block but inside
    // the shader's braces, which is where a Dependency line belongs. The shader is produced by the
    // scope, so callers must not destroy it.
    Shader& MakeShader(const std::string& name, const std::string& extra)
    {
        Shader& shader = scope.Produce<Shader>(CLASS_Shader);
        shader.SetScript("Shader \"" + name + "\" { SubShader { Pass { } } " + extra + " }");
        mapper->AddBuiltinShader(name, PPtr<Shader>(&shader));
        return shader;
    }

    TreeDatabase& Trees() { return data->GetTreeDatabase(); }
    // A tree `distance` metres ahead of the camera (world z 500).
    void PlantAhead(float distance, float width = 1.0f, float height = 1.0f)
    {
        TreeInstance tree;
        // Straight ahead means y 0 and the middle of the terrain in z. For 10 m the position is
        // (0.01, 0, 0.5), which is (10, 0, 500) in the world.
        tree.position = Vector3f(distance / kTerrainSide, 0.0f, 0.5f);
        tree.widthScale = width;
        tree.heightScale = height;
        tree.color = ColorRGBA32(255, 255, 255, 255);
        tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        // The instance goes straight into the database's list. A renderer that was built earlier
        // has to be told about it, as the injected-tree test does with InjectTree.
        Trees().GetInstances().push_back(tree);
    }
    void Render(TreeRenderer& renderer, float treeDistance, float billboardDistance, float crossFade,
                const std::vector<Light*>& lights = {})
    {
        // The last argument is the layer, and the distance test expects 3 on both the nodes and
        // their renderers. Tests that need another layer call TreeRenderer::Render themselves.
        renderer.Render(*camera, lights, treeDistance, billboardDistance, crossFade, 50, 3);
    }

    // Declared before `cameras`, which is built from it; members are constructed in this order and
    // destroyed in the reverse one.
    TerrainScope scope;
    TerrainCameraScope cameras;
    GraphicsCaps savedCaps;
    ScriptMapper* mapper = nullptr;
    TerrainData* data = nullptr;
    Orvik::GameObject* prefab = nullptr;
    // Also used by MakeLODPrefab, whose children all show this same 2 x 10 x 2 box.
    Mesh* mesh = nullptr;
    Camera* camera = nullptr;
};

// Goes from instance index to node index to renderer, because the node list need not follow the
// instance list. Call it after a Render and for an instance that has a mesh node: an instance
// without one has the node index -1.
const MaterialPropertyBlock& PropertiesOf(const TreeRenderer& renderer, size_t instance)
{
    const SceneNode& node = renderer.GetMeshTreeNodes()[renderer.GetInstanceNodeIndex(instance)];
    EXPECT_NE(nullptr, node.renderer->GetCustomProperties());
    return *node.renderer->GetCustomProperties();
}

// Game objects with components that register themselves (wind zones,
// lights), destroyed with their components when it goes.
std::vector<float> BlockValues(const MaterialPropertyBlock& block)
{
    // The raw floats are copied in block order, so two blocks can be compared with one EXPECT_EQ
    // that also prints the values that differ.
    return std::vector<float>(block.GetValuesBegin(), block.GetValuesBegin() + block.GetValueCount());
}

// Tests declare this after the Forest, so the zones and lights are destroyed while the forest's
// scope still exists.
struct SceneObjects
{
    ~SceneObjects()
    {
        for (Orvik::GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
    }
    // The vector stores pointers, so a returned reference stays good when later calls make the
    // vector grow. The component list handed to CreateGameObject ends with a null.
    Orvik::GameObject& Make(const char* name, const char* component)
    {
        objects.push_back(&CreateGameObject(name, "Transform", component, nullptr));
        return *objects.back();
    }
    std::vector<Orvik::GameObject*> objects;
};

// The recording device with render surfaces that exist (as a real device's
// would), so that a created render texture stays created.
class SurfaceDevice : public RecordingGfxDevice
{
public:
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int width, int height, int, int, TextureDimension, RenderTextureFormat,
                                                 uint32_t) override
    {
        return MakeSurface(width, height, true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int width, int height, int, TextureDimension, DepthBufferFormat,
                                                 uint32_t) override
    {
        return MakeSurface(width, height, false);
    }
    // Just the handle is emptied. The surface object stays in m_Surfaces, so another handle to the
    // same surface does not dangle while the device lives.
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override { rs.Reset(); }

private:
    RenderSurfaceHandle MakeSurface(int width, int height, bool color)
    {
        // Each surface has its own heap allocation, so growth of the vector moves the owning
        // pointers and not the surfaces that handles point to.
        m_Surfaces.push_back(std::make_unique<RenderSurfaceBase>());
        RenderSurfaceBase& surface = *m_Surfaces.back();
        surface.width = width;
        surface.height = height;
        surface.colorSurface = color;
        return RenderSurfaceHandle(&surface);
    }
    // Kept until the device goes, as a real device keeps them until destroyed.
    std::vector<std::unique_ptr<RenderSurfaceBase>> m_Surfaces;
};

// Undoes a squash of 0.04 + 0.96 x fade: 1 gives 1, and 0.52 gives 0.5. A block without the
// property yields -1, which lies outside the fades 0 to 1 and so cannot pass for an expected one.
float FadeOf(const TreeRenderer& renderer, size_t instance)
{
    const float* squash = PropertiesOf(renderer, instance).FindFloat(Kromel::FastPropertyName("_SquashAmount"));
    return squash != nullptr ? (*squash - 0.04f) / 0.96f : -1.0f;
}
} // namespace treerendering

using namespace treerendering;

// The forest holds a tree, but its one prototype has a null prefab. The renderer then keeps no
// database and no billboard material, and Render and CollectTreeRenderers must still be callable.
TEST(TreeRenderer, ADatabaseWithoutValidPrototypesGivesARendererThatDrawsNothing)
{
    LogRecorder log;
    Forest forest(true, false);
    forest.PlantAhead(10.0f);
    TreeRenderer renderer(forest.Trees(), Vector3f::zero);
    EXPECT_EQ(nullptr, renderer.GetDatabasePtr());
    EXPECT_EQ(nullptr, renderer.GetBillboardMaterial());
    forest.Render(renderer, 100.0f, 50.0f, 10.0f);
    ITerrainManager::SceneNodeArray nodes(kMemTempAlloc);
    dynamic_array<AABB> bounds(kMemTempAlloc);
    renderer.CollectTreeRenderers(nodes, bounds);
    EXPECT_TRUE(nodes.empty());
    // Render was given layer 3, yet the layer stays at -1 because there was nothing to set up.
    EXPECT_EQ(-1, renderer.GetLayer());
}

// Runs once with the billboard shader registered and once without it. In the second run the
// material must still exist, built on Diffuse, and the message must appear exactly once.
TEST(TreeRenderer, AMissingBillboardShaderIsReportedAndDiffuseIsUsed)
{
    for (bool present : {true, false})
    {
        Forest forest(present);
        forest.PlantAhead(10.0f);
        // Created after the forest, so that messages from setting up the scene are not counted;
        // the renderer's constructor is what gets recorded.
        LogRecorder log;
        TreeRenderer renderer(forest.Trees(), Vector3f::zero);
        EXPECT_EQ(present ? 0 : 1, log.Count("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                                             "shader in Graphics settings."));
        // An assertion that ends the test, since the next check goes through this pointer.
        ASSERT_NE(nullptr, renderer.GetBillboardMaterial());
        EXPECT_EQ(std::string(present ? "Hidden/TerrainEngine/BillboardTree" : "Diffuse"),
                  renderer.GetBillboardMaterial()->GetShader()->GetName());
    }
}

// Each case plants the same eight trees, renders once, and compares three views of the result: the
// mesh list, the billboard list and the collected nodes. A tree must be in exactly the list its
// expected value names, or in neither.
TEST(TreeRenderer, DistancesChooseMeshesFadedMeshesAndBillboards)
{
    struct Case
    {
        float treeDistance, billboardDistance, crossFade;
        bool renderTextures;
        // Per tree at the distances below: the fade of a mesh, 'b' a billboard, '-' nothing.
        std::vector<float> fades;
    };
    // The distances sit on both sides of each limit in the cases: 50 where the fade starts, 60
    // where it ends and 100 where trees stop. The tree at exactly 50 shows to which side that
    // limit belongs.
    const std::vector<float> distances = {40.0f, 50.0f, 55.0f, 59.0f, 61.0f, 80.0f, 99.0f, 101.0f};
    // Markers below zero, so they cannot equal a real fade. They also differ from the -1 that
    // FadeOf returns for a missing property.
    const float b = -2.0f, none = -3.0f;
    // With a fade from 50 to 60, s is (60 - 55) / 10 = 0.5, and 3s² - 2s³ gives 0.75 - 0.25 = 0.5.
    const float at55 = 3.0f * 0.25f - 2.0f * 0.125f; // s = 0.5
    // Here s is (60 - 59) / 10 = 0.1, which gives 0.03 - 0.002 = 0.028, so the tree is almost gone
    // just before its billboard takes over.
    const float at59 = 3.0f * 0.01f - 2.0f * 0.001f; // s = 0.1
    // In the first row the tree at 50 still has s = 1 and stays whole, while 61 is past the fade
    // and 101 past the tree distance. In the third and fourth rows the mesh range ends before 50
    // itself, so that tree is no longer a mesh.
    const Case cases[] = {
        {100.0f, 50.0f, 10.0f, true, {1, 1, at55, at59, b, b, b, none}},
        // Billboards start at the tree distance, without a fade.
        {100.0f, 150.0f, 10.0f, true, {1, 1, 1, 1, 1, 1, 1, none}},
        // A negative cross-fade: whole meshes up to the billboard distance.
        {100.0f, 50.0f, -1.0f, true, {1, b, b, b, b, b, b, none}},
        // No render textures: meshes up to the billboard distance and nothing beyond.
        {100.0f, 50.0f, 10.0f, false, {1, none, none, none, none, none, none, none}},
    };
    for (const Case& c : cases)
    {
        Forest forest;
        // Set after the forest, whose constructor turns the flag on, and before the renderer is
        // built. The forest's destructor restores it at the end of each case.
        gGraphicsCaps.hasRenderToTexture = c.renderTextures;
        for (float d : distances)
            forest.PlantAhead(d);
        TreeRenderer renderer(forest.Trees(), Vector3f::zero);
        forest.Render(renderer, c.treeDistance, c.billboardDistance, c.crossFade);
        ITerrainManager::SceneNodeArray nodes(kMemTempAlloc);
        dynamic_array<AABB> bounds(kMemTempAlloc);
        renderer.CollectTreeRenderers(nodes, bounds);
        // Collecting must hand over one node per tree in the mesh list; billboards do not show up
        // among these nodes.
        ASSERT_EQ(nodes.size(), renderer.GetMeshTreeList().size());
        std::vector<size_t> expectedBillboards;
        for (size_t i = 0; i < distances.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "billboards from " << c.billboardDistance << ", fade " << c.crossFade << ", tree at "
                                            << distances[i]);
            const bool mesh =
                std::find(renderer.GetMeshTreeList().begin(), renderer.GetMeshTreeList().end(), i) != renderer.GetMeshTreeList().end();
            const bool billboard = std::find(renderer.GetSingleBillboards().begin(), renderer.GetSingleBillboards().end(), i) !=
                                   renderer.GetSingleBillboards().end();
            if (c.fades[i] == none)
                EXPECT_FALSE(mesh || billboard);
            else if (c.fades[i] == b)
            {
                EXPECT_TRUE(billboard && !mesh);
                expectedBillboards.insert(expectedBillboards.begin(), i); // farthest first
            }
            else
            {
                // This has to stop the test on failure, because FadeOf and the node lookup below
                // need a tree that has a mesh node.
                ASSERT_TRUE(mesh && !billboard);
                EXPECT_NEAR(c.fades[i], FadeOf(renderer, i), 1e-5f);
                const SceneNode& node = renderer.GetMeshTreeNodes()[renderer.GetInstanceNodeIndex(i)];
                // Only whole trees cast and receive shadows.
                EXPECT_EQ(c.fades[i] >= 1.0f, node.renderer->GetShadowCastingMode() == kShadowCastingOn);
                EXPECT_EQ(3u, node.layer);
                EXPECT_EQ(3, node.renderer->GetLayer());
            }
        }
        // Compares order as well as content. For the first case the expected list is 6, 5, 4, the
        // trees at 99, 80 and 61 m.
        EXPECT_EQ(expectedBillboards, std::vector<size_t>(renderer.GetSingleBillboards().begin(), renderer.GetSingleBillboards().end()));
    }
}

// A tree scaled to nothing keeps its node and is just marked disabled, so node indices stay in
// step with the instances and the tree can come back without a rebuild.
TEST(TreeRenderer, ZeroScaleDisablesTheNodeUntilTheTreeIsUpdated)
{
    Forest forest;
    forest.PlantAhead(10.0f, 0.0f, 1.0f);
    forest.PlantAhead(20.0f, 1.0f, 1.0f);
    TreeRenderer renderer(forest.Trees(), Vector3f::zero);
    ASSERT_EQ(2u, renderer.GetMeshTreeNodes().size());
    EXPECT_TRUE(renderer.GetMeshTreeNodes()[0].disable);
    EXPECT_FALSE(renderer.GetMeshTreeNodes()[1].disable);

    TreeInstance grown = forest.Trees().GetInstances()[0];
    grown.widthScale = 2.0f;
    forest.Trees().GetInstances()[0] = grown;
    // Changing the database is not enough on its own; this call makes the renderer read instance 0
    // again and refresh its node and bounds.
    renderer.TreeUpdated(0);
    EXPECT_FALSE(renderer.GetMeshTreeNodes()[0].disable);
    // The new bounds: 2 wide, standing at x = 10.
    const AABB& bounds = renderer.GetMeshTreeBounds()[0];
    EXPECT_FLOAT_EQ(10.0f, bounds.GetCenter().x);
    // Extents are half sizes: the mesh's 1 times the width scale 2 gives 2, and in height 5 times
    // 1 stays 5.
    EXPECT_FLOAT_EQ(2.0f, bounds.GetExtent().x);
    EXPECT_FLOAT_EQ(5.0f, bounds.GetExtent().y);
}

// The first part builds a spatial tree directly with a small leaf size and looks at its split. The
// second goes through TreeRenderer and adds a tree to a leaf that is just below its limit or
// exactly at it.
TEST(TreeRenderer, LeavesSplitAlongTheLongerSpreadAndAFullLeafRefusesAnInjectedTree)
{
    // Four trees in a row along x split into leaves of at most two.
    {
        Forest forest;
        for (float d : {10.0f, 20.0f, 30.0f, 40.0f})
            forest.PlantAhead(d);
        // The last argument is the greatest number of trees in a leaf. The result belongs to the
        // caller, which is why the block ends by deleting the root.
        TreeBinaryTree* root = TreeBinaryTreeBuilder::Build(forest.Trees(), Vector3f::zero, Vector3f(kTerrainSide, 100, kTerrainSide), 2);
        ASSERT_NE(nullptr, root);
        ASSERT_FALSE(root->IsLeaf());
        // The trees spread over 30 m in x and not at all in z, so the plane that divides them
        // faces along x.
        EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), root->splitPlane.normal);
        // The left child lies on the side the plane's normal points to, so it holds the trees with
        // the larger x, at 30 and 40 m.
        EXPECT_EQ((std::vector<size_t>{2, 3}), std::vector<size_t>(root->left->trees.begin(), root->left->trees.end()));
        EXPECT_EQ((std::vector<size_t>{0, 1}), std::vector<size_t>(root->right->trees.begin(), root->right->trees.end()));
        // Bounds hold the trees' boxes: x from 9 to 41, height 0 to 10.
        EXPECT_FLOAT_EQ(9.0f, root->bounds.GetMin().x);
        EXPECT_FLOAT_EQ(41.0f, root->bounds.GetMax().x);
        EXPECT_FLOAT_EQ(10.0f, root->bounds.GetMax().y);
        delete root;
    }
    // Trees at one point cannot be split: one leaf takes them all; it
    // accepts injected trees up to 1000.
    for (size_t held : {999u, 1000u})
    {
        Forest forest;
        for (size_t i = 0; i < held; ++i)
            forest.PlantAhead(10.0f);
        TreeRenderer renderer(forest.Trees(), Vector3f::zero);
        ASSERT_NE(nullptr, renderer.GetRoot());
        // Read only before the injection, since a refused tree leads to a rebuild of what this
        // points into.
        const TreeBinaryTree* before = renderer.GetRoot();
        EXPECT_TRUE(before->IsLeaf());
        // The tree joins the database's list first and is injected from there, so its instance
        // index equals `held`.
        forest.PlantAhead(12.0f);
        renderer.InjectTree(forest.Trees().GetInstances().back());
        // A refusal rebuilds the spatial tree (now split in two).
        EXPECT_EQ(held == 1000u, !renderer.GetRoot()->IsLeaf()) << held;
        // Both paths must end alike: one node more, with the new instance pointing to it. With 999
        // held the leaf takes the new tree as its 1000th; with 1000 held the rebuild covers all
        // 1001.
        EXPECT_EQ(held + 1, renderer.GetMeshTreeNodes().size());
        EXPECT_EQ(static_cast<int>(held), renderer.GetInstanceNodeIndex(held));
    }
}

// Each case renders one tree once and reads back the bend matrix and the wind vector. Blowing
// straight up separates the two effects, because such a wind can sway the tree but has no
// horizontal part to bend it.
TEST(TreeRenderer, WindBendsTreesDownwindAndTheSwayFollowsTheTurbulence)
{
    struct Case
    {
        float main;
        float turbulence;
        float pitch; // of the zone: -90 blows straight up
    };
    const Kromel::FastPropertyName bendName("_TerrainEngineBendTree"), windName("_Wind");
    // The trace of a rotation matrix is 1 + 2 cos(angle), which is solved for the angle. The clamp
    // matters for a matrix near identity: rounding could push the cosine just above 1, and acos
    // would return NaN.
    const auto angleOf = [](const Matrix4x4f& m)
    { return std::acos(std::clamp((m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2) - 1.0f) * 0.5f, -1.0f, 1.0f)); };
    // Carries the sway from the case with turbulence 2 to the one with turbulence 4, so those two
    // cases must stay in this order.
    float swayAt2 = 0.0f;
    for (const Case& c : {Case{0, 0, 0}, Case{3, 0, 0}, Case{1, 2, -90}, Case{1, 4, -90}})
    {
        Forest forest;
        SceneObjects zones;
        if (c.main != 0.0f || c.turbulence != 0.0f)
        {
            Orvik::GameObject& go = zones.Make("Zone", "WindZone");
            // The zone blows along its forward axis. Yaw 90 aims that at +x, and a pitch of -90
            // lifts it to point straight up.
            go.GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(Deg2Rad(c.pitch), Deg2Rad(90.0f), 0.0f)));
            WindZone& zone = go.GetComponent<WindZone>();
            zone.SetMode(WindZone::kDirectional);
            zone.SetWindMain(c.main);
            zone.SetWindTurbulence(c.turbulence);
            // Without pulses the main wind is steady, so the expected strength of 3 does not
            // depend on the time of the render.
            zone.SetWindPulseMagnitude(0.0f);
        }
        forest.PlantAhead(10.0f);
        TreeRenderer renderer(forest.Trees(), Vector3f::zero);
        forest.Render(renderer, 100.0f, 50.0f, 10.0f);
        const MaterialPropertyBlock& block = PropertiesOf(renderer, 0);
        const Matrix4x4f* bend = block.FindMatrix(bendName);
        const Vector4f* wind = block.FindVector(windName);
        // Both pointers are dereferenced below, so the test stops here if either property is
        // missing.
        ASSERT_TRUE(bend && wind);
        SCOPED_TRACE(testing::Message() << "main " << c.main << ", turbulence " << c.turbulence);
        if (c.main == 0.0f)
        {
            EXPECT_EQ(Vector4f(0, 0, 0, 0), *wind);
            EXPECT_NEAR(0.0f, angleOf(*bend), 1e-6f);
        }
        else if (c.pitch == 0.0f)
        {
            // A wind of 3 along +x: 7 degrees x 0.5 x 3 about -z, the top leaning to +x.
            EXPECT_NEAR(3.0f, wind->x, 1e-5f);
            // 7 x 0.5 x 3 = 10.5, with 0.5 being the bend factor the forest gives its prototype.
            const float angle = Deg2Rad(10.5f);
            // Column 1 is where the up axis ends up: sin(10.5°) is about 0.18, so the top of a 10
            // m tree moves about 1.8 m towards +x. A negative value would mean leaning into the
            // wind.
            EXPECT_NEAR(std::sin(angle), bend->Get(0, 1), 1e-5f);
            EXPECT_NEAR(std::cos(angle), bend->Get(1, 1), 1e-5f);
            EXPECT_NEAR(0.0f, bend->Get(2, 1), 1e-5f);
        }
        else
        {
            // Straight up: no horizontal wind, so no bend; only the sway,
            // which grows with the turbulence.
            EXPECT_NEAR(0.0f, std::hypot(wind->x, wind->z), 1e-5f);
            // The fourth component carries the turbulence, apart from the direction in the first
            // three.
            EXPECT_NEAR(c.turbulence, wind->w, 1e-5f);
            // With no bend in the matrix, its whole angle is the sway.
            const float sway = angleOf(*bend);
            EXPECT_GT(sway, 0.0f);
            if (c.turbulence == 2.0f)
                swayAt2 = sway;
            else
                EXPECT_NEAR(2.0f * swayAt2, sway, 1e-2f * sway);
        }
    }
}

// One renderer draws two frames with different wind and fade settings, and a second renderer draws
// just the later frame. Anything left over from the first frame would make their property blocks
// differ.
TEST(TreeRenderer, ATreeDrawnAgainCarriesTheNewFramesValuesAsAFirstDrawingWould)
{
    Forest forest;
    SceneObjects zones;
    WindZone& zone = zones.Make("Zone", "WindZone").GetComponent<WindZone>();
    zone.SetMode(WindZone::kDirectional);
    zone.SetWindPulseMagnitude(0.0f);
    zone.SetWindMain(3.0f);
    forest.PlantAhead(10.0f, 1.5f, 2.0f);
    // At 55 m this tree is inside the fade range of both frames, so its block also covers the
    // faded case; the first tree covers unequal width and height scales.
    forest.PlantAhead(55.0f);
    TreeRenderer again(forest.Trees(), Vector3f::zero);
    forest.Render(again, 100.0f, 50.0f, 10.0f);
    // Another wind and another fade band for the second frame.
    zone.SetWindMain(1.0f);
    zone.SetWindTurbulence(2.0f);
    forest.Render(again, 100.0f, 45.0f, 20.0f);
    // Built after the settings changed, so it has never seen the first frame's wind or distances.
    TreeRenderer first(forest.Trees(), Vector3f::zero);
    forest.Render(first, 100.0f, 45.0f, 20.0f);
    for (size_t tree = 0; tree < 2; ++tree)
    {
        const MaterialPropertyBlock& expected = PropertiesOf(first, tree);
        const MaterialPropertyBlock& actual = PropertiesOf(again, tree);
        // The property count comes first and ends the test, because comparing values is of little
        // use when the sets of properties differ.
        ASSERT_EQ(expected.GetPropertyCount(), actual.GetPropertyCount()) << tree;
        EXPECT_EQ(BlockValues(expected), BlockValues(actual)) << tree;
        // The hash is checked on its own, as values rewritten in place could leave an old hash
        // behind.
        EXPECT_EQ(expected.GetHash(), actual.GetHash()) << tree;
    }
}

// Five lights are offered for four slots. The second render passes fewer lights, which shows what
// happens to slots that the first render had filled.
TEST(TreeRenderer, TheFirstFourLightsReachTheTreeShadersAndUnusedSlotsGoDark)
{
    Forest forest;
    forest.PlantAhead(10.0f);
    std::vector<Light*> lights;
    SceneObjects suns;
    for (int i = 0; i < 5; ++i)
    {
        Orvik::GameObject& go = suns.Make("Sun", "Light");
        // A pitch of 90 degrees turns the light's forward axis from +z to -y, so the direction
        // back to the light is +y.
        go.GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(Deg2Rad(90.0f), 0.0f, 0.0f))); // pointing down
        Light& light = go.GetComponent<Light>();
        // Red rises from 0.1 to 0.5 and serves as the light's label: reading a slot's colour tells
        // which light went into it.
        light.SetColor(ColorRGBAf(0.1f * (i + 1), 0.0f, 0.0f, 1.0f));
        light.SetIntensity(1.0f);
        lights.push_back(&light);
    }
    TreeRenderer renderer(forest.Trees(), Vector3f::zero);
    // The tree lights are shared by all trees, so they are read from the shared pass context and
    // not from a tree's own property block.
    Kromel::PropertySheet& global = Kromel::GetSharedPassContext().properties;
    const auto direction = [&](int slot)
    {
        const std::string name = "_TerrainTreeLightDirections" + std::to_string(slot);
        return *global.FindVector(Kromel::FastPropertyName(name.c_str()).index);
    };
    const auto color = [&](int slot)
    {
        const std::string name = "_TerrainTreeLightColors" + std::to_string(slot);
        return *global.FindVector(Kromel::FastPropertyName(name.c_str()).index);
    };
    // The fifth light, with red 0.5, must not appear: the four slots hold 0.1 to 0.4.
    forest.Render(renderer, 100.0f, 50.0f, 10.0f, lights);
    for (int slot = 0; slot < 4; ++slot)
    {
        EXPECT_NEAR(0.1f * (slot + 1), color(slot).x, 1e-6f) << slot;
        EXPECT_NEAR(1.0f, direction(slot).y, 1e-5f) << slot; // towards the light
        EXPECT_EQ(0.0f, direction(slot).w);
    }
    // The list is given in reverse, and slot 0 must then hold 0.5 and slot 1 0.4. Lights are
    // therefore taken in the order they are passed.
    forest.Render(renderer, 100.0f, 50.0f, 10.0f, {lights[4], lights[3]});
    EXPECT_NEAR(0.5f, color(0).x, 1e-6f);
    EXPECT_NEAR(0.4f, color(1).x, 1e-6f);
    // A black colour is what switches an unused slot off, so stale directions do no harm.
    EXPECT_EQ(Vector4f(0, 0, 0, 0), color(2));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), color(3));
    EXPECT_NEAR(1.0f, direction(3).y, 1e-5f); // left as it was
}

// Compares block counts and the address of the first renderer before and after clearing, which
// shows whether memory is reused from the start or piles up with each repopulation.
TEST(TreeRenderer, RenderersLiveInTheAllocatorAndARepopulationStartsItsFirstBlockOver)
{
    Forest forest;
    for (int i = 0; i < 200; ++i)
        forest.PlantAhead(1.0f + i * 0.25f);
    TreeRenderer renderer(forest.Trees(), Vector3f::zero);
    ASSERT_EQ(200u, renderer.GetMeshTreeNodes().size());
    const size_t blocks = renderer.GetAllocatorBlockCount();
    // The 200 renderers must need more than one block, or the drop to one block after clearing
    // would show nothing.
    EXPECT_GT(blocks, 1u);
    // Kept as an address to compare with later. ClearRenderers ends the object it points to, so it
    // must not be dereferenced after that.
    const BaseRenderer* first = renderer.GetMeshTreeNodes()[0].renderer;
    renderer.ClearRenderers();
    EXPECT_EQ(1u, renderer.GetAllocatorBlockCount());
    EXPECT_TRUE(renderer.GetMeshTreeNodes().empty());
    // The next render repopulates from the start of the kept block.
    renderer.ReloadTrees();
    forest.Render(renderer, 100.0f, 50.0f, 10.0f);
    ASSERT_EQ(200u, renderer.GetMeshTreeNodes().size());
    // The same address shows that the kept block is filled again from its beginning.
    EXPECT_EQ(first, renderer.GetMeshTreeNodes()[0].renderer);
    EXPECT_EQ(blocks, renderer.GetAllocatorBlockCount());
    // A mesh tree's material of a missing copy is a null reference.
    EXPECT_EQ(1, renderer.GetMeshTreeNodes()[0].renderer->GetMaterialCount());
    // Slot 1 lies past the single material, and asking for it must give a reference with instance
    // ID 0.
    EXPECT_EQ(0, renderer.GetMeshTreeNodes()[0].renderer->GetMaterial(1).GetInstanceID());
}

// The aspects are written straight into the database, so the layout can be checked against plain
// numbers without three prefabs of different shapes.
TEST(TreeImposters, TheAtlasGivesEachPrototypeAnAreaAfterItsAspect)
{
    Forest forest;
    // Three prototypes of aspect 0.5, 1 and 2 (the database's figures are
    // what the layout reads).
    dynamic_array<TreePrototype> prototypes(kMemTempAlloc);
    for (int i = 0; i < 3; ++i)
    {
        TreePrototype prototype;
        prototype.prefab = PPtr<Orvik::GameObject>(forest.prefab);
        prototypes.push_back(prototype);
    }
    // This comes before the aspects are written below, and the atlas is built after both, because
    // it reads the figures when it is constructed.
    forest.Trees().SetTreePrototypes(prototypes);
    const float aspects[3] = {0.5f, 1.0f, 2.0f};
    for (int i = 0; i < 3; ++i)
        const_cast<TreeDatabase::Prototype&>(forest.Trees().GetPrototypes()[i]).treeAspectRatio = aspects[i];
    ImposterRenderTexture atlas(forest.Trees());
    ASSERT_TRUE(atlas.IsSupported());
    // The distance from 643 to 512 is 131, and to 1024 it is 381.
    EXPECT_EQ(512, atlas.GetTextureWidth()); // 643 is nearer 512 than 1024
    ASSERT_EQ(3u, atlas.GetAreaCount());
    const float texel = 1.0f / 512.0f;
    // The areas are 128, 256 and 256 wide in units of the 643 total: aspect 0.5 halves the width,
    // while aspect 2 gets no more than aspect 1. The three add up to 640, so a strip of 3 units
    // stays free at the right.
    const float widths[3] = {128.0f / 643.0f, 256.0f / 643.0f, 256.0f / 643.0f};
    float x = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // Each area is drawn in by one texel on both sides, which keeps filtering from picking up
        // the neighbouring tree. The first starts at 1/512 and is 128/643 - 2/512, about 0.195,
        // wide.
        EXPECT_NEAR(x + texel, atlas.GetArea(i).x, 1e-6f) << i;
        EXPECT_NEAR(widths[i] - 2.0f * texel, atlas.GetArea(i).width, 1e-6f) << i;
        EXPECT_EQ(1.0f, atlas.GetArea(i).height);
        // Moves on by the full width, since the texel borders lie inside each area.
        x += widths[i];
    }
    ASSERT_NE(nullptr, atlas.GetTexture());
    EXPECT_EQ(std::string("Tree Imposter Texture"), atlas.GetTexture()->GetName());
    EXPECT_EQ(256, atlas.GetTexture()->GetDataHeight());
    ASSERT_NE(nullptr, atlas.GetCamera());
    EXPECT_EQ(std::string("Imposter Camera"), atlas.GetCamera()->GetGameObjectPtr()->GetName());
    // The camera is disabled so that it does not draw on its own; the atlas is drawn through
    // UpdateImposters.
    EXPECT_FALSE(atlas.GetCamera()->GetEnabled());

    // Without render textures: no atlas at all.
    gGraphicsCaps.hasRenderToTexture = false;
    // Built from the same database after the flag is cleared, so the flag is the one difference
    // from the atlas above. The getters must return null and not an empty texture or camera.
    ImposterRenderTexture none(forest.Trees());
    EXPECT_FALSE(none.IsSupported());
    EXPECT_EQ(nullptr, none.GetTexture());
    EXPECT_EQ(nullptr, none.GetCamera());
}

// First turns the camera in small steps and follows the render count, then checks the two
// billboard parameters for three pitches.
TEST(TreeImposters, TheAtlasIsDrawnAgainOnlyOnceTheCameraTurnedATenthOfADegree)
{
    // Declared first and so destroyed last: the forest and the atlas, whose texture uses this
    // device's surfaces, go before it.
    SurfaceDevice device;
    Forest forest;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    forest.PlantAhead(10.0f);
    ImposterRenderTexture atlas(forest.Trees());
    Transform& transform = forest.camera->GetComponent<Transform>();
    std::vector<int> drawn;
    // A camera yawing about 0.05 degrees a frame.
    for (float yaw : {0.0f, 0.05f, 0.099f, 0.101f, 0.15f, 0.205f})
    {
        transform.SetRotation(EulerToQuaternion(Vector3f(0.0f, Deg2Rad(90.0f + yaw), 0.0f)));
        atlas.UpdateImposters(*forest.camera);
        // The turn is measured from the last drawing and not from the previous frame, or steps of
        // 0.05 would never add up. At 0.101 the limit is passed, at 0.15 the turn since then is
        // just 0.049, and at 0.205 it is 0.104.
        drawn.push_back(atlas.GetRenderCount());
    }
    // Drawn first; again only once the turn since the last drawing reaches 0.1.
    EXPECT_EQ((std::vector<int>{1, 1, 1, 2, 2, 3}), drawn);

    struct Case
    {
        float pitch;
        // The expected first value follows 1 - cos(pitch): 0 when looking level, about 0.58 at 65
        // degrees and 1 when looking straight down.
        float first, second;
    };
    for (const Case& c : {Case{0.0f, 0.0f, 0.1f}, Case{89.999f, 1.0f, 1.0f}, Case{65.0f, 1.0f - std::cos(Deg2Rad(65.0f)), 0.5f}})
    {
        transform.SetRotation(EulerToQuaternion(Vector3f(Deg2Rad(c.pitch), 0.0f, 0.0f)));
        atlas.UpdateImposters(*forest.camera);
        // Both start at -1, outside the expected range, so a value the call failed to write would
        // be noticed.
        float first = -1.0f, second = -1.0f;
        atlas.GetBillboardParams(first, second);
        EXPECT_NEAR(c.first, first, 1e-4f) << c.pitch;
        EXPECT_NEAR(c.second, second, 1e-4f) << c.pitch;
    }
}

namespace treerendering
{
// Keeps the render texture active at each clear.
class TargetDevice : public SurfaceDevice
{
public:
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        // Noted before the call is passed on, so it is the target this very clear works on. A null
        // entry stands for the screen.
        clearTargets.push_back(RenderTexture::GetActive());
        SurfaceDevice::Clear(flags, color, depth, stencil);
    }
    std::vector<RenderTexture*> clearTargets;
};
} // namespace treerendering

// Redraws the atlas once without a current camera and once while one is set. Either way the first
// clear must hit the atlas's own texture, since a clear on the screen would wipe what was drawn
// there.
TEST(TreeImposters, TheAtlasIsClearedAndDrawnInItsOwnTextureAndTheScreenIsActiveAfterwards)
{
    TargetDevice device;
    Forest forest;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    forest.PlantAhead(10.0f);
    ImposterRenderTexture atlas(forest.Trees());
    RenderTexture::SetActive(nullptr);
    for (Camera* drawing : {static_cast<Camera*>(nullptr), forest.camera})
    {
        SCOPED_TRACE(drawing != nullptr ? "while a camera draws" : "without a camera");
        GetRenderManager().SetCurrentCamera(drawing);
        // Emptied for each round, so that entry 0 is the first clear of this update and not one
        // from the round before.
        device.clearTargets.clear();
        // A turn large enough to draw the atlas again.
        forest.camera->GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(0.0f, Deg2Rad(drawing ? 120.0f : 60.0f), 0.0f)));
        const int before = atlas.GetRenderCount();
        atlas.UpdateImposters(*forest.camera);
        // Makes sure a drawing really took place; without it the checks below would have nothing
        // to look at.
        ASSERT_EQ(before + 1, atlas.GetRenderCount());
        ASSERT_FALSE(device.clearTargets.empty());
        EXPECT_EQ(atlas.GetTexture(), device.clearTargets[0]);
        EXPECT_EQ(nullptr, RenderTexture::GetActive());
    }
    // The render manager outlives this test while the forest's camera does not, so the pointer is
    // taken back.
    GetRenderManager().SetCurrentCamera(nullptr);
}

// Builds the mesh for one tree with unequal scales and reads its vertices back as raw data.
// Position, atlas coordinates, corner offsets, colour, indices and bounds are then each checked
// against numbers worked out by hand.
TEST(TreeImposters, ABillboardMeshHoldsOneQuadPerTreeAtItsPosition)
{
    Forest forest;
    forest.PlantAhead(10.0f, 2.0f, 0.5f);
    forest.Trees().GetInstances()[0].color = ColorRGBA32(255, 128, 0, 255);
    forest.Trees().GetInstances()[0].lightmapColor = ColorRGBA32(255, 255, 255, 128);
    TreeRenderer renderer(forest.Trees(), Vector3f::zero);
    ASSERT_NE(nullptr, renderer.GetImposter());
    const TreeDatabase::Prototype& pine = forest.Trees().GetPrototypes()[0];
    // The mesh stands 10 high and 2 wide on its origin.
    ASSERT_FLOAT_EQ(10.0f, pine.treeHeight);
    ASSERT_FLOAT_EQ(10.0f, pine.treeVisibleHeight);
    // M is the larger of width and height, so a tree taller than it is wide uses its height, 10.
    const float width = pine.treeWidth, M = std::max(width, 10.0f);
    Mesh& mesh = forest.scope.Produce<Mesh>(CLASS_Mesh);
    dynamic_array<size_t> trees(kMemTempAlloc);
    trees.push_back(0);
    // The list holds instance indices, here just the forest's single tree.
    renderer.GenerateBillboardMesh(mesh, trees, true);
    ASSERT_EQ(4u, mesh.GetVertexCount());
    // 12 bytes of position, 4 of colour and two times 8 of texture coordinates. This must match
    // the Vertex struct below, into which the stream is copied unchanged.
    ASSERT_EQ(32u, mesh.GetVertexData().GetStreams()[0].bytesPerVertex);
    struct Vertex
    {
        Vector3f position;
        uint8_t color[4];
        Vector2f uv0, uv1;
    };
    Vertex vertices[4];
    ASSERT_TRUE(mesh.GetVertexData(vertices, sizeof(Vertex), 4, 0));
    const Rectf& area = renderer.GetImposter()->GetArea(0);
    // When M is 10 the padding vanishes: bottom is 0 and top is 10 x 0.5 = 5, the tree's height
    // after scaling.
    const float bottom = -((10.0f - 10.0f) + (M - 10.0f) * 0.5f) * 0.5f, top = (10.0f + (M - 10.0f) * 0.5f) * 0.5f;
    const Vector2f uv0[4] = {{area.x, -M}, {area.x + area.width, -M}, {area.x, M}, {area.x + area.width, M}};
    // These are corner offsets from the tree's position. Half the width times the width scale 2
    // gives back the full width on each side.
    const Vector2f uv1[4] = {{-width, bottom}, {width, bottom}, {-width, top}, {width, top}};
    for (int v = 0; v < 4; ++v)
    {
        // All four vertices share the tree's position; without the offsets in the second
        // coordinate set the quad would have no size.
        EXPECT_EQ(Vector3f(10.0f, 0.0f, 500.0f), vertices[v].position) << v;
        EXPECT_NEAR(uv0[v].x, vertices[v].uv0.x, 1e-6f) << v;
        EXPECT_NEAR(uv0[v].y, vertices[v].uv0.y, 1e-5f) << v;
        EXPECT_NEAR(uv1[v].x, vertices[v].uv1.x, 1e-5f) << v;
        EXPECT_NEAR(uv1[v].y, vertices[v].uv1.y, 1e-5f) << v;
        // Colour times lightmap colour: (1, 0.5, 0, 0.5) in the mesh's order.
        EXPECT_EQ(255, vertices[v].color[mesh.GetColorsInDeviceOrder() ? 2 : 0]);
        // Green and alpha sit at the same places in both colour orders, so they need no switch
        // like the one for red. Green is 128 x 1 and alpha is 1 x 128.
        EXPECT_EQ(128, vertices[v].color[1]);
        EXPECT_EQ(128, vertices[v].color[3]);
    }
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    ASSERT_TRUE(mesh.GetIndices(indices, 0));
    // Vertices 0 and 1 are the bottom corners and 2 and 3 the top ones, so the two triangles share
    // the diagonal from 1 to 2 and wind the same way.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), std::vector<uint32_t>(indices.begin(), indices.end()));
    // Bounds: 2 wide (width scale 2), 5 high (height scale 0.5), from the ground.
    const AABB& bounds = mesh.GetLocalAABB();
    // A height of 10 x 0.5 = 5 standing on the ground has both its centre and its half height at
    // 2.5.
    EXPECT_NEAR(2.5f, bounds.GetCenter().y, 1e-5f);
    EXPECT_NEAR(2.5f, bounds.GetExtent().y, 1e-5f);
    EXPECT_NEAR(width, bounds.GetExtent().x, 1e-5f);
}

// Far trees are drawn leaf by leaf through one mesh each. Two orders are checked: the leaves in
// the batch list, and the quads within a leaf's index buffer.
TEST(TreeImposters, FarLeavesAreBatchedAndSortedFarthestFirstUnlessSeenFromInside)
{
    Forest forest;
    // Two rows of trees far ahead, in leaves of a few trees each.
    for (int i = 0; i < 8; ++i)
        forest.PlantAhead(300.0f + 10.0f * i);
    TreeRenderer renderer(forest.Trees(), Vector3f::zero);
    // At most four trees per leaf, so the eight trees part into 300 to 330 m and 340 to 370 m.
    renderer.ReloadTrees(4);
    // A tree distance of 500 takes in the farthest tree at 370 m, and all of them are well past
    // the 60 m where meshes end.
    forest.Render(renderer, 500.0f, 50.0f, 10.0f);
    ASSERT_EQ(2u, renderer.GetBillboardBatches().size());
    // The far half first: the leaf beyond the split comes first.
    const TreeBinaryTree& farLeaf = *renderer.GetBillboardBatches()[0];
    EXPECT_GT(farLeaf.bounds.GetCenter().x, renderer.GetBillboardBatches()[1]->bounds.GetCenter().x);
    // The camera is west of both leaves and inside their z range: class 3,
    // direction (-1, 0, 0): the trees farthest east come first.
    EXPECT_EQ(3, farLeaf.sortDirection);
    ASSERT_NE(nullptr, farLeaf.billboardMesh);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    ASSERT_TRUE(farLeaf.billboardMesh->GetIndices(indices, 0));
    // Four trees with six indices each.
    ASSERT_EQ(24u, indices.size());
    std::vector<float> order;
    // The first index of a quad divided by 4 gives the tree's slot in the leaf's list, which in
    // turn leads to the instance and its x.
    for (size_t q = 0; q < 4; ++q)
        order.push_back(forest.Trees().GetInstances()[farLeaf.trees[indices[q * 6] / 4]].position.x);
    // Sorted when read backwards means falling when read forwards: the trees at 370, 360, 350 and
    // 340 m.
    EXPECT_TRUE(std::is_sorted(order.rbegin(), order.rend())) << order[0] << " " << order[3];
    EXPECT_EQ(1, farLeaf.billboardMeshState);

    // Seen from inside its x and z bounds (class 4) a leaf keeps its list order.
    TreeBinaryTree& leaf = *renderer.GetBillboardBatches()[0];
    // The class is set by hand and the sort called directly, so the camera need not be moved in
    // between the trees.
    leaf.sortDirection = 4;
    renderer.SortBatchIndices(leaf);
    ASSERT_TRUE(leaf.billboardMesh->GetIndices(indices, 0));
    // Each tree owns four vertices in list order, so unsorted quads start at vertices 0, 4, 8 and
    // 12.
    for (uint32_t q = 0; q < 4; ++q)
        EXPECT_EQ(4 * q, indices[q * 6]) << q;
}

namespace treerendering
{
// A level-of-detail prefab: a root with the group and, per level, a child
// with a mesh renderer (a child may be listed in several levels), each with
// a tree of the given wind asset when `withTree`.
struct LODPrefab
{
    // These are plain pointers: the objects are adopted by the forest's scope, which must outlive
    // this struct's use.
    Orvik::GameObject* root = nullptr;
    std::vector<Orvik::GameObject*> children;
};

// Entry i of `levelChild` names the child shown at level i, so {0, 1} gives two levels with a
// child each and {0, 0} shows one child in both. The forest's pine prototype is replaced, so
// renderers must be built afterwards. `wind` is used just when `withTree` is set.
LODPrefab MakeLODPrefab(Forest& forest, const std::vector<int>& levelChild, int childCount, bool withTree,
                        SpeedTreeWindAsset* wind = nullptr)
{
    LODPrefab prefab;
    prefab.root = &CreateGameObject("Birch", "Transform", "LODGroup", nullptr);
    forest.scope.Adopt(prefab.root);
    prefab.root->SetIsPersistent(true);
    Material& material = forest.scope.Produce<Material>(CLASS_Material);
    material.Reset();
    // The tree wind model needs a material that takes it.
    material.SetShader(forest.mapper->FindShader(withTree ? "TreeDraw/Wind" : "TreeDraw/Leaves"));
    material.AwakeFromLoad(kAwakeCreatedFromCode);
    for (int c = 0; c < childCount; ++c)
    {
        Orvik::GameObject& child = withTree ? CreateGameObject("Level", "Transform", "MeshFilter", "MeshRenderer", "Tree", nullptr)
                                            : CreateGameObject("Level", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        forest.scope.Adopt(&child);
        child.SetIsPersistent(true);
        child.GetComponent<Transform>().SetParent(&prefab.root->GetComponent<Transform>(), kKeepLocalValues);
        // Child c sits 1 + c above the root. The offset shows up in the world position of a tree's
        // renderer and so proves that the child's own place is used.
        child.GetComponent<Transform>().SetLocalPosition(Vector3f(0.0f, 1.0f + c, 0.0f));
        child.GetComponent<MeshFilter>().SetSharedMesh(PPtr<Mesh>(forest.mesh));
        MeshRenderer& renderer = child.GetComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(&material), 0);
        if (withTree)
            child.GetComponent<Tree>().SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset>(wind));
        prefab.children.push_back(&child);
    }
    LODGroup::LODArray lods(kMemTempAlloc);
    for (int c : levelChild)
    {
        LODGroup::LOD lod;
        LODGroup::LODRenderer entry;
        // The group refers to a renderer by instance ID, which is how one child can be entered in
        // several levels.
        entry.renderer.SetInstanceID(prefab.children[c]->GetComponent<MeshRenderer>().GetInstanceID());
        lod.renderers.push_back(entry);
        lods.push_back(lod);
    }
    // The group must be complete before SetTreePrototypes below, which reads the prefab; a later
    // change needs RefreshPrototypes, as in AddBillboardLevel.
    prefab.root->GetComponent<LODGroup>().SetLODArray(lods);
    dynamic_array<TreePrototype> prototypes(kMemTempAlloc);
    TreePrototype prototype;
    prototype.prefab = PPtr<Orvik::GameObject>(prefab.root);
    prototypes.push_back(prototype);
    forest.Trees().SetTreePrototypes(prototypes);
    return prefab;
}

// Adds a last level holding a billboard renderer of a quad billboard asset of
// `vertices` vertices to the prefab (the prototype is set again).
BillboardAsset& AddBillboardLevel(Forest& forest, LODPrefab& prefab, uint32_t vertices = 4, const char* shader = "TreeDraw/Billboard")
{
    // Needs a prefab from MakeLODPrefab, and at least 4 vertices because the first four are
    // overwritten with the corners. The caller gets the asset to look it up in the batch manager;
    // the scope owns it.
    BillboardAsset& asset = forest.scope.Produce<BillboardAsset>(CLASS_BillboardAsset);
    Billboard& b = asset.GetDataForEditing();
    b.width = 4.0f;
    b.bottom = 0.0f;
    b.height = 10.0f;
    b.imageTexCoords = {Vector4f(0, 0, 1, 1)};
    b.rotated = {0};
    // Vertices past the fourth stay at the middle and are used by no triangle. They merely raise
    // the vertex count, which lets a test reach the limit of 16-bit indices with three trees.
    b.vertices.resize_initialized(vertices, Vector2f(0.5f, 0.5f));
    b.vertices[0] = Vector2f(0, 0), b.vertices[1] = Vector2f(1, 0), b.vertices[2] = Vector2f(1, 1), b.vertices[3] = Vector2f(0, 1);
    b.indices = {0, 1, 2, 0, 2, 3};
    Material& material = forest.scope.Produce<Material>(CLASS_Material);
    material.Reset();
    material.SetShader(forest.mapper->FindShader(shader));
    material.AwakeFromLoad(kAwakeCreatedFromCode);
    b.material = PPtr<Material>(&material);
    Orvik::GameObject& card = CreateGameObject("Card", "Transform", "BillboardRenderer", nullptr);
    forest.scope.Adopt(&card);
    card.SetIsPersistent(true);
    card.GetComponent<Transform>().SetParent(&prefab.root->GetComponent<Transform>(), kKeepLocalValues);
    BillboardRenderer& renderer = card.GetComponent<BillboardRenderer>();
    renderer.SetBillboard(PPtr<BillboardAsset>(&asset));
    LODGroup& group = prefab.root->GetComponent<LODGroup>();
    // The existing levels are copied and the billboard appended, so it becomes the last one.
    // Behind two mesh levels it is level 2, with the mask 4.
    LODGroup::LODArray lods(kMemTempAlloc);
    for (int g = 0; g < group.GetLODCount(); ++g)
        lods.push_back(group.GetLOD(g));
    LODGroup::LOD lod;
    LODGroup::LODRenderer entry;
    entry.renderer.SetInstanceID(renderer.GetInstanceID());
    lod.renderers.push_back(entry);
    lods.push_back(lod);
    group.SetLODArray(lods);
    // The prototype was read before this level existed, so the database has to look at the prefab
    // again.
    forest.Trees().RefreshPrototypes();
    return asset;
}

// The billboard batch manager while it lives (made here when the run-time
// initialisation has not made it yet).
struct BatchManagerScope
{
    // Whether a manager already exists is noted before one is made, and the destructor removes
    // just a manager this scope made. Tests declare it ahead of the forest, so it outlives the
    // renderers registered with it.
    BatchManagerScope() : made(GetBillboardBatchManager() == nullptr)
    {
        if (made)
            InitializeBillboardBatchManager();
    }
    ~BatchManagerScope()
    {
        if (made)
            DestroyBillboardBatchManager();
    }
    bool made;
};

std::vector<uint32_t> MasksOf(const TreeRenderer& renderer)
{
    std::vector<uint32_t> masks;
    for (const SceneNode& node : renderer.GetLODNodes())
        masks.push_back(node.lodIndexMask);
    return masks;
}
} // namespace treerendering

// A node is made per listing in a level and not per child, so both cases give two nodes for each
// instance.
TEST(TreeLODTrees, EachInstanceGetsAGroupAndARendererPerListedMeshRendererWithItsLevelMask)
{
    struct Case
    {
        std::vector<int> levels;
        int children;
        std::vector<uint32_t> masks; // of the two instances' nodes
    };
    // With {0, 1} each child has the bit of its one level, 1 and 2. With {0, 0} the same child is
    // listed twice, and both nodes carry the bits of both levels, 1 + 2 = 3.
    for (const Case& c : {Case{{0, 1}, 2, {1, 2, 1, 2}}, Case{{0, 0}, 1, {3, 3, 3, 3}}})
    {
        Forest forest;
        MakeLODPrefab(forest, c.levels, c.children, false);
        ASSERT_EQ(TreeDatabase::kLODTree, forest.Trees().GetPrototypes()[0].kind);
        forest.PlantAhead(10.0f);
        forest.PlantAhead(20.0f);
        TreeRenderer renderer(forest.Trees(), Vector3f::zero);
        EXPECT_EQ(c.masks, MasksOf(renderer));
        ASSERT_EQ(4u, renderer.GetLODNodes().size());
        EXPECT_EQ(0, renderer.GetInstanceNodeIndex(0));
        // An instance's index is that of its first node, so with two nodes per tree the second
        // tree starts at 2.
        EXPECT_EQ(2, renderer.GetInstanceNodeIndex(1));
        for (size_t n = 0; n < 4; ++n)
        {
            const SceneNode& node = renderer.GetLODNodes()[n];
            EXPECT_EQ(renderer.GetLODGroupManager().GetManagerID(), node.lodDataIndex);
            EXPECT_EQ(n < 2 ? 1 : 2, node.lodGroupIndex); // entry 0 is reserved
            EXPECT_FALSE(node.disable);
        }
        // The renderer sits at the tree, at its place under the prefab root.
        const Vector3f at = renderer.GetLODNodes()[0].renderer->GetTransformInfo().worldMatrix.GetPosition();
        // x and z come from the tree, while the 1 in y is the first child's height above the
        // prefab root.
        EXPECT_EQ(Vector3f(10.0f, 1.0f, 500.0f), at);
        ITerrainManager::SceneNodeArray nodes(kMemTempAlloc);
        dynamic_array<AABB> bounds(kMemTempAlloc);
        forest.Render(renderer, 100.0f, 50.0f, 10.0f);
        renderer.CollectTreeRenderers(nodes, bounds);
        // The nodes of both levels are handed over for both trees; the masks are what lets a level
        // be picked later.
        EXPECT_EQ(4u, nodes.size());
    }
}

// One tree has two nodes here, so an update that reached just the first of them would fail these
// checks.
TEST(TreeLODTrees, ZeroScaleDisablesTheNodesAndALayerChangeMovesThemAll)
{
    Forest forest;
    MakeLODPrefab(forest, {0, 1}, 2, false);
    forest.PlantAhead(10.0f, 1.0f, 0.0f);
    TreeRenderer renderer(forest.Trees(), Vector3f::zero);
    ASSERT_EQ(2u, renderer.GetLODNodes().size());
    EXPECT_TRUE(renderer.GetLODNodes()[0].disable && renderer.GetLODNodes()[1].disable);
    forest.Trees().GetInstances()[0].heightScale = 1.0f;
    renderer.TreeUpdated(0);
    EXPECT_FALSE(renderer.GetLODNodes()[0].disable || renderer.GetLODNodes()[1].disable);

    renderer.Render(*forest.camera, {}, 100.0f, 50.0f, 10.0f, 50, 3);
    // The nodes already carry layer 3 from the render before, so the change must be written to
    // nodes that exist.
    renderer.Render(*forest.camera, {}, 100.0f, 50.0f, 10.0f, 50, 5);
    for (const SceneNode& node : renderer.GetLODNodes())
        EXPECT_EQ(5u, node.layer);
}

// The prefab is used with and without Tree components. The wind must then show up as one shared
// data record per tree, ticked at the first request in a frame and left alone by later ones.
TEST(TreeLODTrees, TheWindOfAVisibleTreeIsComputedOncePerFrameAndOnlyWithAWindAsset)
{
    for (bool withTree : {false, true})
    {
        // A fresh wind manager under one directional zone, so that the tree
        // finds wind whatever ran before.
        DestroySpeedTreeWindManager();
        InitializeSpeedTreeWindManager();
        Forest forest;
        Orvik::GameObject& zoneObject = CreateGameObject("Breeze", "Transform", "WindZone", nullptr);
        WindZone& zone = zoneObject.GetComponent<WindZone>();
        zone.SetMode(WindZone::kDirectional);
        zone.SetWindMain(2.0f);
        // A guard that destroys the zone at the end of each round, also when an assertion leaves
        // the test early or `continue` skips the rest. It is declared after the forest and
        // therefore goes first.
        struct ZoneEnd
        {
            Orvik::GameObject* go;
            ~ZoneEnd() { DestroyObjectHighLevel(go, true); }
        } zoneEnd{&zoneObject};
        SpeedTreeWindAsset& wind = forest.scope.Produce<SpeedTreeWindAsset>(CLASS_SpeedTreeWindAsset);
        MakeLODPrefab(forest, {0, 1}, 2, withTree, &wind);
        forest.PlantAhead(10.0f);
        TreeRenderer renderer(forest.Trees(), Vector3f::zero);
        SCOPED_TRACE(withTree ? "with a tree and a wind asset" : "without a tree");
        // One record for the tree, not one per level; without Tree components there is nothing to
        // keep.
        ASSERT_EQ(withTree ? 1u : 0u, renderer.GetLODInstanceData().size());

        ITerrainManager::SceneNodeArray nodes(kMemTempAlloc);
        dynamic_array<AABB> bounds(kMemTempAlloc);
        forest.Render(renderer, 100.0f, 50.0f, 10.0f);
        renderer.CollectTreeRenderers(nodes, bounds);
        ASSERT_EQ(2u, nodes.size());
        IndexList visible;
        int indices[2] = {0, 1};
        visible.indices = indices;
        visible.size = 2;
        dynamic_array<uint8_t> done(kMemTempAlloc);
        // One byte per collected node, cleared so that the marks seen below come from the call
        // itself.
        done.resize_initialized(2, 0);
        TreeRenderer::WillRenderTrees(visible, nodes.data(), done);
        EXPECT_EQ(1, done[0]);
        EXPECT_EQ(1, done[1]);
        for (const SceneNode& node : nodes)
            EXPECT_EQ(withTree, node.renderer->GetCustomProperties() != nullptr);
        if (!withTree)
            continue;
        EXPECT_EQ(LODTreeInstanceData::kWindComputed | LODTreeInstanceData::kWindAvailable, renderer.GetLODInstanceData()[0].flags);
        // Both levels share one block; asking again in the frame ticks nothing.
        EXPECT_EQ(nodes[0].renderer->GetCustomProperties(), nodes[1].renderer->GetCustomProperties());
        const float ticked = renderer.GetLODInstanceData()[0].windInstance.m_fLastTickTime;
        // The wind manager's clock moves on by one second. A second tick would then leave a
        // different tick time, so equal times mean that none happened.
        SpeedTreeWindManager::GetInstance().Update(ticked + 1.0f);
        // Asks through the other level's renderer, since the computed flag belongs to the shared
        // record and not to a single renderer.
        static_cast<LODTreeInstanceRenderer*>(nodes[1].renderer)->UpdateWind();
        EXPECT_EQ(ticked, renderer.GetLODInstanceData()[0].windInstance.m_fLastTickTime);
        // The next frame's collection clears the flags.
        nodes.clear();
        bounds.clear();
        renderer.CollectTreeRenderers(nodes, bounds);
        // With the flags at 0 the next request computes the wind afresh.
        EXPECT_EQ(0, renderer.GetLODInstanceData()[0].flags);
    }
}

// Group indices are 16 bits wide and 0 is reserved, which leaves 1 to 65535 for instances 0 to
// 65534. Trees past that must be left without a node, not wrap round to another tree's group.
TEST(TreeLODTrees, InstancesPastTheSixteenBitGroupIndexGetNoRenderersWithOneWarning)
{
    Forest forest;
    MakeLODPrefab(forest, {0}, 1, false);
    // Five more than the 65535 that fit, so a warning per refused tree would be counted five
    // times.
    const int count = 65540;
    TreeInstance tree;
    tree.widthScale = tree.heightScale = 1.0f;
    for (int i = 0; i < count; ++i)
    {
        // Rows of 256 trees spread the positions over the terrain instead of piling them up at one
        // point.
        tree.position = Vector3f((i % 256) / 256.0f, 0.0f, (i / 256) / 256.0f);
        forest.Trees().GetInstances().push_back(tree);
    }
    LogRecorder log;
    TreeRenderer renderer(forest.Trees(), Vector3f::zero);
    EXPECT_EQ(65535u, renderer.GetLODNodes().size());
    EXPECT_EQ(65535, renderer.GetLODNodes().back().lodGroupIndex);
    // There is one level with one renderer, so node and instance indices are equal up to the last
    // tree that fits.
    EXPECT_EQ(65534, renderer.GetInstanceNodeIndex(65534));
    for (int i = 65535; i < count; ++i)
        EXPECT_EQ(-1, renderer.GetInstanceNodeIndex(i)) << i;
    int warnings = 0;
    // The comparison counts as 1 or 0, so the sum is the number of matching messages and other
    // messages do not disturb it.
    for (const LogRecorder::Entry& entry : log.Entries())
        warnings += entry.message.find("Terrain data 'Woods' holds more level-of-detail trees than can be drawn") != std::string::npos;
    EXPECT_EQ(1, warnings);
}

// Follows a billboard from registration to release: the renderer registers its asset, the node
// waits disabled, the batch's mesh is made, the next Render passes it on, and the renderer's end
// drops the reference.
TEST(TreeLODTrees, ABillboardLevelIsRegisteredWithTheBatchesAndDrawnOnceItsBatchExists)
{
    BatchManagerScope batches;
    BillboardBatchManager* manager = GetBillboardBatchManager();
    ASSERT_NE(nullptr, manager);
    Forest forest;
    LODPrefab prefab = MakeLODPrefab(forest, {0, 1}, 2, false);
    BillboardAsset& asset = AddBillboardLevel(forest, prefab);
    ASSERT_EQ(TreeDatabase::kLODTree, forest.Trees().GetPrototypes()[0].kind);
    ASSERT_NE(0, forest.Trees().GetPrototypes()[0].billboardRenderer.GetInstanceID());
    forest.PlantAhead(10.0f);
    forest.PlantAhead(20.0f, 1.0f, 0.0f);
    // Reads the count afresh at each call and gives 0 when the asset is not in the table, so it
    // works before registration and after release.
    const auto refCount = [&]
    {
        auto found = manager->GetAssetTable().find(asset.GetInstanceID());
        return found != manager->GetAssetTable().end() ? found->second.m_RefCount : 0;
    };
    const int before = refCount();
    {
        TreeRenderer renderer(forest.Trees(), Vector3f::zero);
        EXPECT_EQ((std::vector<uint32_t>{1, 2, 4, 1, 2, 4}), MasksOf(renderer));
        ASSERT_EQ(1u, renderer.GetBillboardRegistrations().size());
        const BillboardRegistration& registration = renderer.GetBillboardRegistrations()[0];
        EXPECT_EQ(asset.GetInstanceID(), registration.asset);
        // With two mesh nodes and one billboard node per tree, the billboards are the third of
        // each three.
        EXPECT_EQ((std::vector<size_t>{2, 5}), registration.nodes);
        // Two trees share one registration, so the count rises by one and not by two.
        EXPECT_EQ(before + 1, refCount());

        const SceneNode& card = renderer.GetLODNodes()[2];
        const auto& billboard = *static_cast<BillboardTreeInstanceRenderer*>(card.renderer);
        EXPECT_EQ(TreeIntermediateRenderer::kBillboardRenderer, billboard.GetTreeRendererType());
        EXPECT_EQ(renderer.GetLODNodes()[0].lodGroupIndex, card.lodGroupIndex);
        // At the tree without its turn or scale, the prototype's bounds scaled.
        EXPECT_EQ(Vector3f(10.0f, 0.0f, 500.0f), billboard.GetTransformInfo().worldMatrix.GetPosition());
        EXPECT_EQ(forest.Trees().GetPrototypes()[0].bounds.GetExtent(), billboard.GetTransformInfo().localAABB.GetExtent());

        // The batch's mesh is made before a camera draws: until then the
        // billboard stays disabled; the next render hands it over.
        const bool complete = registration.batchMaterial != 0 && registration.batchMesh != 0;
        EXPECT_EQ(!complete, card.disable);
        // This has to come before the Render below, which fetches the batch's finished mesh.
        // `registration` is a reference, so the new IDs can be read through it afterwards.
        BillboardBatchManager::BeforeRender(*forest.camera);
        ASSERT_NE(nullptr, manager->GetMesh(PPtr<BillboardAsset>(&asset)));
        forest.Render(renderer, 100.0f, 50.0f, 10.0f);
        EXPECT_NE(0, registration.batchMaterial);
        EXPECT_EQ(manager->GetMesh(PPtr<BillboardAsset>(&asset))->GetInstanceID(), registration.batchMesh);
        EXPECT_FALSE(renderer.GetLODNodes()[2].disable);
        EXPECT_EQ(manager->GetMesh(PPtr<BillboardAsset>(&asset)), billboard.GetMesh());
        EXPECT_EQ(registration.batchMaterial, billboard.GetMaterial(0).GetInstanceID());
        // The tree of height scale 0 keeps its billboard disabled.
        EXPECT_TRUE(renderer.GetLODNodes()[5].disable);
        forest.Trees().GetInstances()[1].heightScale = 1.0f;
        renderer.TreeUpdated(1);
        // The batch is complete by now, so the restored height alone is enough to enable the node.
        EXPECT_FALSE(renderer.GetLODNodes()[5].disable);
    }
    // The renderers' end gives the asset back.
    EXPECT_EQ(before, refCount());
}

namespace treerendering
{
// The recording device with a dynamic buffer for billboard batches, keeping
// each batch's vertex count and every "_InstanceData" handed to it.
class BatchDevice : public SurfaceDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, 0, 0); }
    void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelsInVBO, uint32_t stride, VertexDeclaration* decl,
                              size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology) override
    {
        // The size asked for at the start of a batch shows how many trees were gathered into it.
        batchVertices.push_back(static_cast<uint32_t>(maxVertices));
        RecordingGfxDevice::BeginDynamicBatching(channels, channelsInVBO, stride, decl, maxVertices, maxIndices, topology);
    }
    void SetMaterialProperties(const MaterialPropertyBlock& block) override
    {
        // Blocks without the property are skipped, so the list holds just draws with a tree's own
        // scales. The call still goes on to the recording device.
        if (const Vector4f* v = block.FindVector(Kromel::FastPropertyName("_InstanceData")))
            instanceData.push_back(*v);
        RecordingGfxDevice::SetMaterialProperties(block);
    }
    std::vector<uint32_t> batchVertices;
    std::vector<Vector4f> instanceData;
};

ChannelAssigns BillboardChannels()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord1);
    return channels;
}
} // namespace treerendering

// Three billboards of 30,000 vertices are drawn in one RenderMultiple call. Two make 60,000 and
// fit below 65,536; the third would bring 90,000 and has to be drawn apart.
TEST(TreeLODTrees, TreeBillboardsPassingSixteenBitIndicesStartANewRun)
{
    KeepGfxDevices keep;
    BatchDevice device;
    {
        BatchManagerScope batches;
        Forest forest;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        LODPrefab prefab = MakeLODPrefab(forest, {0}, 1, false);
        AddBillboardLevel(forest, prefab, 30000);
        for (float distance : {10.0f, 20.0f, 30.0f})
            forest.PlantAhead(distance, 1.5f, 2.0f);
        TreeRenderer renderer(forest.Trees(), Vector3f::zero);
        BillboardBatchManager::BeforeRender(*forest.camera);
        forest.Render(renderer, 100.0f, 50.0f, 10.0f);
        std::vector<BatchInstanceData> entries;
        for (size_t n : renderer.GetBillboardRegistrations().at(0).nodes)
        {
            const SceneNode& node = renderer.GetLODNodes()[n];
            // A disabled node would mean the batch was not ready, and its renderer would have no
            // mesh to ask for a vertex count.
            ASSERT_FALSE(node.disable);
            ASSERT_EQ(30000u, static_cast<TreeIntermediateRenderer*>(node.renderer)->GetMesh()->GetVertexCount());
            const TransformInfo& info = node.renderer->GetTransformInfo();
            entries.push_back(BatchInstanceData{info.worldMatrix, node.renderer, 0, int(info.transformType)});
        }
        ASSERT_EQ(3u, entries.size());
        RenderMultipleMeshData data;
        data.instances = entries.data();
        data.count = 3;
        // Drops what the setup and the render recorded, so the draw count below covers just
        // RenderMultiple.
        device.ClearCalls();
        // Called on the first renderer, but `data` spans all three entries, so this one call draws
        // the whole run.
        entries[0].renderer->RenderMultiple(data, BillboardChannels());
        // 90,000 vertices do not fit 16-bit indices: a batch of two, then the
        // third alone through its mesh with the tree's scales.
        EXPECT_EQ((std::vector<uint32_t>{60000}), device.batchVertices);
        // One draw for the batch of two and one for the third tree.
        EXPECT_EQ(2, device.CountCalls("DrawBuffers"));
        ASSERT_FALSE(device.instanceData.empty());
        // The last entry belongs to the tree drawn alone: its width scale 1.5 and height scale 2.
        EXPECT_EQ(Vector4f(1.5f, 2.0f, 0.0f, 0.0f), device.instanceData.back());
    }
    if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
        formats->ReleaseAll();
}

// Mesh and billboard of one tree share a wind record but take different property blocks from it,
// and the billboard also takes its phase from it.
TEST(TreeLODTrees, ABillboardLevelDrawsWithTheTreesBillboardWindAndPhase)
{
    BatchManagerScope batches;
    Forest forest;
    SpeedTreeWindAsset& wind = forest.scope.Produce<SpeedTreeWindAsset>(CLASS_SpeedTreeWindAsset);
    LODPrefab prefab = MakeLODPrefab(forest, {0}, 1, true, &wind);
    // The billboard's material must use the wind shader too, or its wind would be disabled and the
    // checks below would not apply.
    AddBillboardLevel(forest, prefab, 4, "TreeDraw/Wind");
    forest.PlantAhead(10.0f);
    TreeRenderer renderer(forest.Trees(), Vector3f::zero);
    BillboardBatchManager::BeforeRender(*forest.camera);
    forest.Render(renderer, 100.0f, 50.0f, 10.0f);
    ASSERT_EQ(1u, renderer.GetLODInstanceData().size());
    ASSERT_EQ(2u, renderer.GetLODNodes().size());
    const LODTreeInstanceData& data = renderer.GetLODInstanceData()[0];
    auto& mesh = *static_cast<LODTreeInstanceRenderer*>(renderer.GetLODNodes()[0].renderer);
    auto& billboard = *static_cast<BillboardTreeInstanceRenderer*>(renderer.GetLODNodes()[1].renderer);
    // The batch material carries the asset's wind-taking shader.
    ASSERT_FALSE(billboard.IsWindDisabled());
    // The billboard asks first, yet the mesh finds its block filled as well; neither depends on
    // the other having been drawn.
    billboard.UpdateWind();
    mesh.UpdateWind();
    // One tick of the tree's wind fills both variants: the billboard's holds
    // the global part only.
    EXPECT_EQ(&data.billboardProperties, billboard.GetCustomProperties());
    EXPECT_EQ(&data.meshProperties, mesh.GetCustomProperties());
    // The mesh variant holds more properties; equal counts would mean that the billboard was
    // handed the mesh's set.
    EXPECT_LT(data.billboardProperties.GetPropertyCount(), data.meshProperties.GetPropertyCount());
    EXPECT_NE(nullptr, data.billboardProperties.FindFloat(Kromel::FastPropertyName("_WindEnabled")));
    EXPECT_EQ(data.windInstance.m_afOscillationPhases[0], billboard.GetWindPhase());
}
