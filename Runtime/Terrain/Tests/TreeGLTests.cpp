// Terrain trees drawn by the OpenGL device against PNG goldens: a row of mesh
// trees running from near the camera through the cross-fade band (where they
// sink into the ground as they fade) into distant billboards drawn from the
// imposter atlas, which is read back too; nothing beyond the tree distance.
// Under a wind zone the mesh trees bend and sway, differently at two times of
// the game clock. The same pictures come out through the device client with a
// render thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"

namespace
{
const int kFrameSize = 128;
const int kChannelTolerance = 3;
const int kMaxOffPixels = 40;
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
    explicit TreeGLScene(bool windy = false) : m_Cameras(m_Scope)
    {
        SetGfxDevice(m_Devices.main);
        SetRealGfxDevice(m_Devices.real);
        m_Mapper = &m_Scope.Produce<ScriptMapper>(CLASS_ScriptMapper);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
        MakeShader(kTreeBillboardShader);
        Shader& tree = MakeShader(kTreeShader);
        MakeShader(GetOrvikTerrainShaderSource(kOrvikTerrainBillboardTreeShader));
        m_Window = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kFrameSize), float(kFrameSize)));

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
        prototype.prefab = PPtr<Orvik::GameObject>(&prefab);
        prototype.bendFactor = 1.0f;
        prototypes.push_back(prototype);
        trees.SetTreePrototypes(prototypes);
        // Every 7 units from 12 to 166 ahead, alternately left and right of
        // the line of sight, tinted from orange (near) to blue (far).
        for (int i = 0; i < 23; ++i)
        {
            const float ahead = 12.0f + 7.0f * float(i);
            TreeInstance tree;
            tree.position = Vector3f(ahead / 200.0f, 0.0f, 0.5f + (i % 2 == 0 ? -0.035f : 0.035f));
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
        std::vector<BaseRenderer*> drawn;
        for (const SceneNode& node : nodes)
            if (!node.disable)
                drawn.push_back(node.renderer);
        meshTrees = int(drawn.size());
        IntermediateRenderers& list = camera.GetIntermediateRenderers();
        for (size_t i = 0; i < list.GetRendererCount(); ++i)
            drawn.push_back(list.GetSceneNodes()[i].renderer);
        billboardBatches = int(drawn.size()) - meshTrees;

        RenderTexture::SetActive(nullptr);
        SetUpClipSpace(device, kFrameSize, kFrameSize);
        device.Clear(kGfxClearAll, ColorRGBAf(0.55f, 0.7f, 0.9f, 1.0f), 1.0f, 0);
        camera.SetupRender(Kromel::GetSharedPassContext(), 0);
        for (BaseRenderer* renderer : drawn)
        {
            Material& material = *renderer->GetMaterial(0);
            device.SetViewMatrix(camera.GetWorldToCameraMatrix());
            device.SetWorldMatrix(renderer->GetTransformInfo().worldMatrix);
            const ChannelAssigns* channels = material.SetPass(0, Kromel::GetSharedPassContext());
            EXPECT_NE(nullptr, channels);
            if (channels != nullptr)
                renderer->Render(0, *channels);
        }
        std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        camera.ClearIntermediateRenderers();
        // The atlas as the imposter camera left it.
        RenderTexture& atlas = *m_Renderer->GetImposter()->GetTexture();
        atlasWidth = atlas.GetWidth();
        atlasPixels.assign(size_t(atlas.GetWidth()) * atlas.GetHeight() * 4, 0);
        RenderTexture::SetActive(&atlas);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, atlas.GetWidth(), atlas.GetHeight(), atlasPixels.data()));
        RenderTexture::SetActive(nullptr);
        device.EndFrame();
        return pixels;
    }

    int meshTrees = 0;
    int billboardBatches = 0;
    int atlasWidth = 0;
    std::vector<uint8_t> atlasPixels;

private:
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

class TreeGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Kromel::InitKromel();
        m_Device = SharedTestGLDevice();
        if (m_Device == nullptr)
            GTEST_SKIP() << "no GL device";
        Kromel::ShaderPassContextStaticInitialize();
        ResetDeviceObjects();
    }
    void TearDown() override
    {
        if (m_Device == nullptr)
            return;
        ResetDeviceObjects();
        UseSharedTestGLDevice().InvalidateState();
    }
    static void ResetDeviceObjects()
    {
        Material::ResetAllMaterialsCachedPasses();
        if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
            formats->ReleaseAll();
    }

    GfxDeviceGL* m_Device = nullptr;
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
        EXPECT_MATCHES_GOLDEN("Runtime/Terrain/Tests/Data/TreeRowMeshesAndBillboards.png", direct.data(), kFrameSize, kFrameSize,
                              kChannelTolerance, kMaxOffPixels);
        EXPECT_MATCHES_GOLDEN("Runtime/Terrain/Tests/Data/TreeImposterAtlas.png", scene.atlasPixels.data(), scene.atlasWidth, 256,
                              kChannelTolerance, kMaxOffPixels);
    }

    ResetDeviceObjects();
    InstallGLGfxDeviceFactory();
    GfxDevice* client = nullptr;
    {
        LogCapture console(LogCapture::kConsole);
        client = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded);
    }
    ASSERT_NE(nullptr, client);
    SetGfxDevice(client);
    {
        TreeGLScene scene;
        const std::vector<uint8_t> threaded = scene.Draw(*client);
        const RGBAPicture picture{kFrameSize, kFrameSize, direct};
        EXPECT_EQ(0, CountPixelsOff(picture, threaded.data(), kFrameSize, kFrameSize, 0)) << "through the render thread";
    }
    ResetDeviceObjects();
    ORVIK_DELETE(client, kMemGfxDevice);
    SetGfxDevice(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    UseSharedTestGLDevice();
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
            EXPECT_MATCHES_GOLDEN(goldens[i], direct[i].data(), kFrameSize, kFrameSize, kChannelTolerance, kMaxOffPixels);
        }
        // The sway moved the trees between the two times.
        const RGBAPicture earlier{kFrameSize, kFrameSize, direct[0]};
        EXPECT_GT(CountPixelsOff(earlier, direct[1].data(), kFrameSize, kFrameSize, 8), 50);
    }

    ResetDeviceObjects();
    InstallGLGfxDeviceFactory();
    GfxDevice* client = nullptr;
    {
        LogCapture console(LogCapture::kConsole);
        client = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded);
    }
    ASSERT_NE(nullptr, client);
    SetGfxDevice(client);
    {
        TreeGLScene scene(true);
        for (int i = 0; i < 2; ++i)
        {
            const std::vector<uint8_t> threaded = scene.Draw(*client, times[i]);
            const RGBAPicture picture{kFrameSize, kFrameSize, direct[i]};
            EXPECT_EQ(0, CountPixelsOff(picture, threaded.data(), kFrameSize, kFrameSize, 0))
                << "through the render thread at " << times[i];
        }
    }
    ResetDeviceObjects();
    ORVIK_DELETE(client, kMemGfxDevice);
    SetGfxDevice(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    UseSharedTestGLDevice();
}
