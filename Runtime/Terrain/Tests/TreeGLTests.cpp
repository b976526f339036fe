// Terrain trees drawn by the OpenGL device against PNG goldens: a row of mesh
// trees running from near the camera through the cross-fade band (where they
// sink into the ground as they fade) into distant billboards drawn from the
// imposter atlas, which is read back too; nothing beyond the tree distance.
// Under a wind zone the mesh trees bend and sway, differently at two times of
// the game clock. Level-of-detail trees at three distances show their first
// mesh, their second mesh and their billboard, as the group manager's masks
// for the camera choose. The same pictures come out through the device client with a
// render thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/Tests/TerrainGLTestSupport.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"

namespace
{
const float kTreeDistance = 140.0f;
const float kBillboardDistance = 40.0f;
const float kCrossFade = 20.0f;

// The mesh trees: the tree renderer's scale, bend, colour and squash (the
// fade), lit from a fixed direction by the face normals.
const char* const kTreeShader = R"(Shader "TreeGL/Tree" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader { Pass {
  Program "vp" { SubProgram "opengl " {
    Bind "vertex" Vertex
    Bind "normal" Normal
    Matrix 0 [_TerrainEngineBendTree]
    Vector 4 [_Color]
    Vector 5 [_TreeInstanceColor]
    Vector 6 [_TreeInstanceScale]
    Vector 7 [_SquashPlaneNormal]
    Float 8 [_SquashAmount]
    "!!GLSL
#ifdef VERTEX
uniform mat4 _TerrainEngineBendTree;
uniform vec4 _TreeInstanceScale;
uniform vec4 _SquashPlaneNormal;
uniform float _SquashAmount;
varying float xlv_Shade;
void main ()
{
  vec3 p = (_TerrainEngineBendTree * vec4 (gl_Vertex.xyz * _TreeInstanceScale.xyz, 0.0)).xyz;
  float above = dot (_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
  p -= _SquashPlaneNormal.xyz * above * (1.0 - _SquashAmount);
  gl_Position = gl_ModelViewProjectionMatrix * vec4 (p, 1.0);
  xlv_Shade = 0.5 + 0.5 * max (0.0, dot (gl_Normal, vec3 (0.48, 0.8, -0.36)));
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform vec4 _TreeInstanceColor;
varying float xlv_Shade;
void main () { gl_FragData[0] = vec4 (_Color.rgb * _TreeInstanceColor.rgb * xlv_Shade, 1.0); }
#endif
"
  } }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
} }
Dependency "BillboardShader" = "TreeGL/Tree Billboard"
})";

// The variant the imposter camera draws into the atlas: flat colour, opaque.
const char* const kTreeBillboardShader = R"(Shader "TreeGL/Tree Billboard" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader { Pass { Color [_Color] } }
})";

// A level's plain colour, unlit.
const char* const kPlainShader = R"(Shader "TreeGL/Level" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader { Pass { Color [_Color] } }
})";

// A trunk box under a wider crown box, with face normals.
void AppendBox(std::vector<Vector3f>& positions, std::vector<Vector3f>& normals, std::vector<uint16_t>& indices, const Vector3f& lo,
               const Vector3f& hi)
{
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    const Vector3f centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f})
        {
            const Vector3f n = axes[axis] * side;
            const Vector3f u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            const uint16_t first = uint16_t(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                const float a = (corner == 1 || corner == 2) ? 1.0f : -1.0f, b = corner >= 2 ? 1.0f : -1.0f;
                const Vector3f offset = n + u * a + v * b;
                positions.push_back(centre + Scale(offset, half));
                normals.push_back(n);
            }
            const bool flip = side < 0.0f;
            const uint16_t order[6] = {0, uint16_t(flip ? 2 : 1), uint16_t(flip ? 1 : 2),
                                       0, uint16_t(flip ? 3 : 2), uint16_t(flip ? 2 : 3)};
            for (uint16_t i : order)
                indices.push_back(uint16_t(first + i));
        }
}

// Everything one picture needs, made on the device current when built: the
// shaders in a script mapper, a tree prefab, a row of trees on flat data and a
// camera at its near end looking along the row.
class TreeGLScene
{
public:
    // With `windy`, a directional zone blows across the row and every tree
    // bends fully.
    // With `levels`, the prototype is a level-of-detail tree instead (see
    // MakeLODPrefab) and three trees stand at 15, 45 and 110 ahead.
    explicit TreeGLScene(bool windy = false, bool levels = false) : m_Cameras(m_Scope)
    {
        SetGfxDevice(m_Devices.main);
        SetRealGfxDevice(m_Devices.real);
        m_Mapper = &m_Scope.Produce<ScriptMapper>(CLASS_ScriptMapper);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
        MakeShader(kTreeBillboardShader);
        Shader& tree = MakeShader(kTreeShader);
        MakeShader(GetOrvikTerrainShaderSource(kOrvikTerrainBillboardTreeShader));
        m_Window = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kTerrainGLFrameSize), float(kTerrainGLFrameSize)));

        std::vector<Vector3f> positions, normals;
        std::vector<uint16_t> indices;
        AppendBox(positions, normals, indices, Vector3f(-0.3f, 0.0f, -0.3f), Vector3f(0.3f, 3.0f, 0.3f));
        AppendBox(positions, normals, indices, Vector3f(-1.5f, 3.0f, -1.5f), Vector3f(1.5f, 8.0f, 1.5f));
        Mesh& mesh = m_Scope.Produce<Mesh>(CLASS_Mesh);
        mesh.SetVertices(positions.data(), positions.size());
        mesh.SetNormals(normals.data(), normals.size());
        mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
        mesh.RecalculateBounds();
        Material& material = m_Scope.Produce<Material>(CLASS_Material);
        material.Reset();
        material.SetShader(&tree);
        material.SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(0.3f, 0.65f, 0.25f, 1.0f));
        material.AwakeFromLoad(kAwakeCreatedFromCode);
        Orvik::GameObject& prefab = CreateGameObject("Spruce", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Scope.Adopt(&prefab);
        prefab.SetIsPersistent(true);
        prefab.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
        Renderer& renderer = *static_cast<Renderer*>(prefab.QueryComponentImplementation(CLASS_Renderer));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(&material), 0);

        m_Data = &m_Scope.MakeData("Row");
        m_Data->GetHeightmap().SetResolution(33);
        m_Data->GetHeightmap().SetSize(Vector3f(200.0f, 10.0f, 200.0f));
        TreeDatabase& trees = m_Data->GetTreeDatabase();
        dynamic_array<TreePrototype> prototypes(kMemTempAlloc);
        TreePrototype prototype;
        prototype.prefab = PPtr<Orvik::GameObject>(levels ? &MakeLODPrefab(mesh) : &prefab);
        prototype.bendFactor = 1.0f;
        prototypes.push_back(prototype);
        trees.SetTreePrototypes(prototypes);
        const std::vector<float> lodDistances = {15.0f, 45.0f, 110.0f};
        // Every 7 units from 12 to 166 ahead, alternately left and right of
        // the line of sight, tinted from orange (near) to blue (far).
        for (int i = 0; i < (levels ? 3 : 23); ++i)
        {
            const float ahead = levels ? lodDistances[size_t(i)] : 12.0f + 7.0f * float(i);
            TreeInstance tree;
            const float side = levels ? 0.012f : 0.035f;
            tree.position = Vector3f(ahead / 200.0f, 0.0f, 0.5f + (i % 2 == 0 ? -side : side));
            tree.widthScale = 1.0f;
            tree.heightScale = 1.0f;
            tree.color = ColorRGBA32(uint8_t(255 - 8 * i), 200, uint8_t(80 + 7 * i), 255);
            tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
            trees.GetInstances().push_back(tree);
        }

        Camera& camera = *m_Cameras.first;
        camera.SetFar(400.0f);
        camera.SetFov(40.0f);
        Transform& eye = camera.GetComponent<Transform>();
        eye.SetPosition(Vector3f(0.0f, 4.0f, 100.0f));
        eye.SetRotation(EulerToQuaternion(Vector3f(Deg2Rad(2.0f), Deg2Rad(90.0f), 0.0f)));
        if (windy)
        {
            m_Zone = &CreateGameObject("Gale", "Transform", "WindZone", nullptr);
            WindZone& zone = *m_Zone->QueryComponent<WindZone>();
            zone.SetMode(WindZone::kDirectional);
            zone.SetWindMain(2.5f);
            zone.SetWindTurbulence(3.0f);
            zone.SetWindPulseMagnitude(0.0f);
        }
        m_Renderer = new TreeRenderer(trees, Vector3f::zero);
    }
    ~TreeGLScene()
    {
        m_Cameras.first->ClearIntermediateRenderers();
        delete m_Renderer;
        if (m_Zone != nullptr)
            DestroyObjectHighLevel(m_Zone, true);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        GetRenderManager().SetWindowRect(m_Window);
    }

    // One frame: the renderer's pass (which draws the atlas when it must),
    // then the mesh trees and the billboard batches, opaque first. The
    // counts of each are kept.
    std::vector<uint8_t> Draw(GfxDevice& device, double time = 0.0)
    {
        SetGfxDevice(&device);
        GetTimeManager().SetCurTime(time);
        Camera& camera = *m_Cameras.first;
        device.BeginFrame();
        m_Renderer->Render(camera, {}, kTreeDistance, kBillboardDistance, kCrossFade, 50, 0);
        ITerrainManager::SceneNodeArray nodes(kMemTempAlloc);
        dynamic_array<AABB> bounds(kMemTempAlloc);
        m_Renderer->CollectTreeRenderers(nodes, bounds);
        // The level-of-detail nodes draw where the group manager's masks
        // for the camera choose their level.
        const LODGroupManager& lodManager = m_Renderer->GetLODGroupManager();
        std::vector<uint8_t> masks(lodManager.GetLODGroupCount(), 0);
        std::vector<float> fades(lodManager.GetLODGroupCount(), 0.0f);
        CullingParameters cull;
        camera.CalculateCullingParameters(cull);
        lodManager.CalculateLODMasks(cull, masks.data(), fades.data());
        std::vector<BaseRenderer*> drawn;
        drawnLevels.clear();
        for (const SceneNode& node : nodes)
        {
            if (node.disable)
                continue;
            if (node.lodDataIndex == lodManager.GetManagerID() && node.lodGroupIndex != 0)
            {
                if ((node.lodIndexMask & masks[node.lodGroupIndex]) == 0)
                    continue;
                drawnLevels.push_back(node.lodIndexMask);
            }
            drawn.push_back(node.renderer);
        }
        meshTrees = int(drawn.size());
        IntermediateRenderers& list = camera.GetIntermediateRenderers();
        for (size_t i = 0; i < list.GetRendererCount(); ++i)
            drawn.push_back(list.GetSceneNodes()[i].renderer);
        billboardBatches = int(drawn.size()) - meshTrees;

        RenderTexture::SetActive(nullptr);
        SetUpClipSpace(device, kTerrainGLFrameSize, kTerrainGLFrameSize);
        device.Clear(kGfxClearAll, ColorRGBAf(0.55f, 0.7f, 0.9f, 1.0f), 1.0f, 0);
        camera.SetupRender(Kromel::GetSharedPassContext(), 0);
        for (BaseRenderer* renderer : drawn)
        {
            Material& material = *renderer->GetMaterial(0);
            DrawWithFirstPass(device, camera, *renderer, material);
        }
        std::vector<uint8_t> pixels = CaptureTerrainGLFrame(device);
        camera.ClearIntermediateRenderers();
        // The atlas as the imposter camera left it.
        ImposterRenderTexture* imposter = m_Renderer->GetImposter();
        if (RenderTexture* atlas = imposter != nullptr ? imposter->GetTexture() : nullptr)
        {
            atlasWidth = atlas->GetWidth();
            atlasPixels.assign(size_t(atlas->GetWidth()) * atlas->GetHeight() * 4, 0);
            RenderTexture::SetActive(atlas);
            EXPECT_TRUE(device.CaptureScreenshot(0, 0, atlas->GetWidth(), atlas->GetHeight(), atlasPixels.data()));
            RenderTexture::SetActive(nullptr);
        }
        device.EndFrame();
        return pixels;
    }

    Camera& GetCamera() { return *m_Cameras.first; }

    int meshTrees = 0;
    int billboardBatches = 0;
    // The level masks of the level-of-detail nodes drawn, in node order.
    std::vector<uint32_t> drawnLevels;
    int atlasWidth = 0;
    std::vector<uint8_t> atlasPixels;

private:
    // A root with the group over a child drawing the tree mesh in red (level
    // 0), a child drawing a box in yellow (level 1) and a billboard of one
    // blue image (level 2).
    Orvik::GameObject& MakeLODPrefab(Mesh& treeMesh)
    {
        Shader& plain = MakeShader(kPlainShader);
        const std::string billboardSource = ReadFileContent(SourceTreePath("Runtime/Graphics/Billboard/Tests/Data/Billboard.shader"));
        Shader& billboard = MakeShader(billboardSource.c_str());
        std::vector<Vector3f> positions, normals;
        std::vector<uint16_t> indices;
        AppendBox(positions, normals, indices, Vector3f(-1.5f, 0.0f, -1.5f), Vector3f(1.5f, 8.0f, 1.5f));
        Mesh& box = m_Scope.Produce<Mesh>(CLASS_Mesh);
        box.SetVertices(positions.data(), positions.size());
        box.SetNormals(normals.data(), normals.size());
        box.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
        box.RecalculateBounds();

        Orvik::GameObject& root = CreateGameObject("Larch", "Transform", "LODGroup", nullptr);
        m_Scope.Adopt(&root);
        root.SetIsPersistent(true);
        std::vector<Renderer*> levels;
        const std::pair<Mesh*, ColorRGBAf> meshes[2] = {{&treeMesh, ColorRGBAf(0.85f, 0.2f, 0.15f, 1.0f)},
                                                        {&box, ColorRGBAf(0.9f, 0.8f, 0.1f, 1.0f)}};
        for (const auto& level : meshes)
        {
            Orvik::GameObject& child = CreateGameObject("Level", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            m_Scope.Adopt(&child);
            child.SetIsPersistent(true);
            child.GetTransform().SetParent(&root.GetTransform(), kKeepLocalValues);
            child.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(level.first));
            Material& material = m_Scope.Produce<Material>(CLASS_Material);
            material.Reset();
            material.SetShader(&plain);
            material.SetColor(Kromel::FastPropertyName("_Color"), level.second);
            material.AwakeFromLoad(kAwakeCreatedFromCode);
            Renderer& renderer = *child.QueryComponent<MeshRenderer>();
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(PPtr<Material>(&material), 0);
            levels.push_back(&renderer);
        }
        BillboardAsset& asset = m_Scope.Produce<BillboardAsset>(CLASS_BillboardAsset);
        Billboard& b = asset.GetDataForEditing();
        b.width = 3.0f;
        b.height = 8.0f;
        b.bottom = 0.0f;
        b.imageTexCoords = {Vector4f(0, 0, 1, 1)};
        b.rotated = {0};
        b.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        b.indices = {0, 1, 2, 0, 2, 3};
        Material& cardMaterial = m_Scope.Produce<Material>(CLASS_Material);
        cardMaterial.Reset();
        cardMaterial.SetShader(&billboard);
        cardMaterial.SetTexture(Kromel::FastPropertyName("_MainTex"), &m_Scope.MakeTexture(8, ColorRGBA32(40, 90, 230, 255)));
        cardMaterial.AwakeFromLoad(kAwakeCreatedFromCode);
        b.material = PPtr<Material>(&cardMaterial);
        Orvik::GameObject& card = CreateGameObject("Card", "Transform", "BillboardRenderer", nullptr);
        m_Scope.Adopt(&card);
        card.SetIsPersistent(true);
        card.GetTransform().SetParent(&root.GetTransform(), kKeepLocalValues);
        card.QueryComponent<BillboardRenderer>()->SetBillboard(PPtr<BillboardAsset>(&asset));
        levels.push_back(card.QueryComponent<BillboardRenderer>());
        // Seen through 40 degrees, an 8-unit tree fills half the frame's
        // height at about 22 units and a tenth at about 110.
        const float heights[3] = {0.45f, 0.12f, 0.01f};
        LODGroup::LODArray lods(kMemTempAlloc);
        for (size_t i = 0; i < levels.size(); ++i)
        {
            LODGroup::LOD lod;
            lod.screenRelativeHeight = heights[i];
            LODGroup::LODRenderer entry;
            entry.renderer = PPtr<Renderer>(levels[i]);
            lod.renderers.push_back(entry);
            lods.push_back(lod);
        }
        LODGroup& group = *root.QueryComponent<LODGroup>();
        group.SetLocalReferencePoint(Vector3f(0.0f, 4.0f, 0.0f));
        group.SetSize(8.0f);
        group.SetLODArray(lods);
        return root;
    }

    Shader& MakeShader(const char* source)
    {
        Shader& shader = m_Scope.Produce<Shader>(CLASS_Shader);
        shader.SetScript(source);
        m_Mapper->AddShader(shader);
        return shader;
    }

    struct Devices
    {
        GfxDevice* main = GetUncheckedGfxDevice();
        GfxDevice* real = GetUncheckedRealGfxDevice();
    } m_Devices;
    TerrainScope m_Scope;
    TerrainCameraScope m_Cameras;
    ScriptMapper* m_Mapper = nullptr;
    TerrainData* m_Data = nullptr;
    TreeRenderer* m_Renderer = nullptr;
    Orvik::GameObject* m_Zone = nullptr;
    Rectf m_Window;
};

class TreeGL : public TerrainGLTest
{
};
} // namespace

TEST_F(TreeGL, ARowOfTreesFadesFromMeshesIntoBillboardsFromTheAtlasAndEndsAtTheTreeDistance)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    SetRealGfxDevice(&device);
    std::vector<uint8_t> direct;
    {
        SetGfxDevice(&device);
        TreeGLScene scene;
        direct = scene.Draw(device);
        // Trees up to 60 ahead are meshes (two of them fading), those from 60
        // to 140 billboards in the batches of the spatial tree's far leaves
        // or the near single billboards; the last three are beyond the tree
        // distance.
        EXPECT_EQ(7, scene.meshTrees);
        EXPECT_GT(scene.billboardBatches, 0);
        EXPECT_MATCHES_GOLDEN("Runtime/Terrain/Tests/Data/TreeRowMeshesAndBillboards.png", direct.data(), kTerrainGLFrameSize,
                              kTerrainGLFrameSize, kTerrainGLChannelTolerance, kTerrainGLMaxOffPixels);
        EXPECT_MATCHES_GOLDEN("Runtime/Terrain/Tests/Data/TreeImposterAtlas.png", scene.atlasPixels.data(), scene.atlasWidth, 256,
                              kTerrainGLChannelTolerance, kTerrainGLMaxOffPixels);
    }

    GfxDevice* client = StartThreadedDevice();
    ASSERT_NE(nullptr, client);
    {
        TreeGLScene scene;
        const std::vector<uint8_t> threaded = scene.Draw(*client);
        const RGBAPicture picture{kTerrainGLFrameSize, kTerrainGLFrameSize, direct};
        EXPECT_EQ(0, CountPixelsOff(picture, threaded.data(), kTerrainGLFrameSize, kTerrainGLFrameSize, 0)) << "through the render thread";
    }
    EndThreadedDevice(client);
}

TEST_F(TreeGL, UnderAWindZoneTheMeshTreesBendAndSwayDifferentlyAtTwoTimes)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    SetRealGfxDevice(&device);
    const double times[2] = {1.0, 1.35};
    const char* const goldens[2] = {"Runtime/Terrain/Tests/Data/TreeWindAt1s.png", "Runtime/Terrain/Tests/Data/TreeWindAt1.35s.png"};
    std::vector<uint8_t> direct[2];
    {
        SetGfxDevice(&device);
        TreeGLScene scene(true);
        for (int i = 0; i < 2; ++i)
        {
            direct[i] = scene.Draw(device, times[i]);
            EXPECT_MATCHES_GOLDEN(goldens[i], direct[i].data(), kTerrainGLFrameSize, kTerrainGLFrameSize, kTerrainGLChannelTolerance,
                                  kTerrainGLMaxOffPixels);
        }
        // The sway moved the trees between the two times.
        const RGBAPicture earlier{kTerrainGLFrameSize, kTerrainGLFrameSize, direct[0]};
        EXPECT_GT(CountPixelsOff(earlier, direct[1].data(), kTerrainGLFrameSize, kTerrainGLFrameSize, 8), 50);
    }

    GfxDevice* client = StartThreadedDevice();
    ASSERT_NE(nullptr, client);
    {
        TreeGLScene scene(true);
        for (int i = 0; i < 2; ++i)
        {
            const std::vector<uint8_t> threaded = scene.Draw(*client, times[i]);
            const RGBAPicture picture{kTerrainGLFrameSize, kTerrainGLFrameSize, direct[i]};
            EXPECT_EQ(0, CountPixelsOff(picture, threaded.data(), kTerrainGLFrameSize, kTerrainGLFrameSize, 0))
                << "through the render thread at " << times[i];
        }
    }
    EndThreadedDevice(client);
}

TEST_F(TreeGL, LevelOfDetailTreesShowTheirFirstMeshTheirSecondAndTheirBillboardByDistance)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    SetRealGfxDevice(&device);
    const bool madeBatches = GetBillboardBatchManager() == nullptr;
    if (madeBatches)
        InitializeBillboardBatchManager();
    std::vector<uint8_t> direct;
    {
        SetGfxDevice(&device);
        TreeGLScene scene(false, true);
        // The billboard batches are made before the cameras draw; the
        // renderer hands them to its billboards in its next pass.
        scene.Draw(device);
        BillboardBatchManager::BeforeRender(scene.GetCamera());
        direct = scene.Draw(device);
        // One level each, nearest first: level 0, level 1, the billboard.
        EXPECT_EQ((std::vector<uint32_t>{1, 2, 4}), scene.drawnLevels);
        EXPECT_MATCHES_GOLDEN("Runtime/Terrain/Tests/Data/TreeLevelsByDistance.png", direct.data(), kTerrainGLFrameSize,
                              kTerrainGLFrameSize, kTerrainGLChannelTolerance, kTerrainGLMaxOffPixels);
    }

    GfxDevice* client = StartThreadedDevice();
    ASSERT_NE(nullptr, client);
    {
        TreeGLScene scene(false, true);
        scene.Draw(*client);
        BillboardBatchManager::BeforeRender(scene.GetCamera());
        const std::vector<uint8_t> threaded = scene.Draw(*client);
        const RGBAPicture picture{kTerrainGLFrameSize, kTerrainGLFrameSize, direct};
        EXPECT_EQ(0, CountPixelsOff(picture, threaded.data(), kTerrainGLFrameSize, kTerrainGLFrameSize, 0)) << "through the render thread";
    }
    EndThreadedDevice(client);
    if (madeBatches)
        DestroyBillboardBatchManager();
}
