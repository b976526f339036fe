// Skinned mesh renderers drawn by the OpenGL device: the test tube bent by 90
// degrees against a PNG golden, the same frame through the device client with
// and without its render thread, and the mesh BakeMesh makes, drawn as a
// plain mesh, against the same golden.
#include <gtest/gtest.h>

#include <vector>

#include "Testing/SkinningTestSupport.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransformTestSupport.h"

namespace
{
const int kSkinFrameSize = 96;
const int kSkinTolerance = 3;
const int kSkinMaxOffPixels = 24;

const char* const kSkinLitProgram = "!!GLSL\n"
                                    "varying vec4 shade;\n"
                                    "#ifdef VERTEX\n"
                                    "void main() {\n"
                                    "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                    "  shade = vec4(normalize(gl_NormalMatrix * gl_Normal) * 0.5 + 0.5, 1.0);\n"
                                    "}\n"
                                    "#endif\n"
                                    "#ifdef FRAGMENT\n"
                                    "void main() { gl_FragColor = shade; }\n"
                                    "#endif\n";

class SkinnedMeshRendererGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = SharedTestGLDevice();
        if (m_Device == nullptr)
            GTEST_SKIP() << "no GL device";
        // The deformations run on the job queue's workers.
        CreateJobSystem(2);
        SkinnedMeshRenderer::SetQualityBlendWeights(4);
        m_Program = ORVIK_NEW(Kromel::SubProgram, kMemShader)(kSkinLitProgram, nullptr);
        m_Program->EnsureCompiled();
        ASSERT_NE(nullptr, m_Program->GetGpuProgram());
    }
    void TearDown() override
    {
        if (m_Program != nullptr)
            UseSharedTestGLDevice().DestroySubProgram(m_Program);
        if (m_Device != nullptr)
        {
            UseSharedTestGLDevice().InvalidateState();
            DestroyJobSystem();
        }
    }

    // The tube on a body turned a little and scaled by 0.4 (the bones carry
    // the scale into the skinned vertices), bone 1 turned by 90 degrees.
    SkinnedMeshRenderer& MakeBentTube(Mesh& mesh)
    {
        Transform& body = m_Scene.Make("body", nullptr, false);
        body.SetLocalTRS(Vector3f(0.3f, -0.5f, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.4f), Vector3f(0.4f, 0.4f, 0.4f));
        Transform& bone0 = m_Scene.Make("bone0", &body, false);
        Transform& bone1 = m_Scene.Make("bone1", &bone0, false);
        bone1.SetLocalPosition(Vector3f(0, 1, 0));
        bone1.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707963f));
        SkinnedMeshRenderer& renderer = m_Scene.Produce<SkinnedMeshRenderer>(CLASS_SkinnedMeshRenderer);
        body.GetGameObject().AddComponentInternal(&renderer);
        body.GetGameObject().Activate();
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        bones.push_back(PPtr<Transform>(&bone0));
        bones.push_back(PPtr<Transform>(&bone1));
        renderer.SetQuality(4);
        renderer.Setup(&mesh, bones);
        renderer.AwakeFromLoad(kAwakeCreatedFromCode);
        return renderer;
    }

    std::vector<uint8_t> DrawFrame(GfxDevice& device, BaseRenderer& renderer, bool client)
    {
        SetGfxDevice(&device);
        BeginClipSpaceFrame(device, kSkinFrameSize);
        device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
        device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
        ApplyTestVertexProgram(device, *m_Program, client);
        renderer.RefreshTransformInfo();
        const TransformInfo& info = renderer.GetTransformInfo();
        device.SetWorldMatrixAndType(info.worldMatrix, info.transformType);
        renderer.Render(0, m_Program->GetChannels());
        std::vector<uint8_t> pixels(kSkinFrameSize * kSkinFrameSize * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSkinFrameSize, kSkinFrameSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    static void LeaveDevice(const std::vector<Mesh*>& meshes, std::vector<SkinnedMeshRenderer*> renderers)
    {
        for (SkinnedMeshRenderer* renderer : renderers)
            renderer->UnloadFromGfxDevice();
        for (Mesh* mesh : meshes)
            mesh->UnloadFromGfxDevice();
        GetMeshVertexFormatManager().ReleaseAll();
    }

    GfxDeviceGL* m_Device = nullptr;
    Kromel::SubProgram* m_Program = nullptr;
    TestScene m_Scene;
};

TEST_F(SkinnedMeshRendererGLTest, TheBentTubeMatchesItsPictureDirectAndThroughTheClient)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    Mesh& mesh = m_Scene.Produce<Mesh>(CLASS_Mesh);
    SkinningTest::FillTube(mesh, false);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
    SkinnedMeshRenderer& renderer = MakeBentTube(mesh);
    renderer.BecameVisible();

    const std::vector<uint8_t> direct = DrawFrame(device, renderer, false);
    EXPECT_MATCHES_GOLDEN("Runtime/Filters/Tests/Data/SkinnedTubeBent.png", direct.data(), kSkinFrameSize, kSkinFrameSize, kSkinTolerance,
                          kSkinMaxOffPixels);
    EXPECT_FALSE(direct == std::vector<uint8_t>(direct.size(), direct[0])) << "something was drawn";

    // The frame's skinning step then a draw, through the client without and
    // with a render thread: the same pixels.
    LeaveDevice({&mesh}, {&renderer});
    for (const bool threaded : {false, true})
    {
        InstallGLGfxDeviceFactory();
        GfxDevice* client = nullptr;
        {
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        }
        ASSERT_NE(nullptr, client);
        SetGfxDevice(client);
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
        const std::vector<uint8_t> through = DrawFrame(*client, renderer, true);
        EXPECT_TRUE(through == direct) << (threaded ? "through the render thread" : "through the client without a render thread");
        LeaveDevice({&mesh}, {&renderer});
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    UseSharedTestGLDevice();
    renderer.BecameInvisible();
}

TEST_F(SkinnedMeshRendererGLTest, TheBakedMeshDrawnPlainMatchesTheSamePicture)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    Mesh& mesh = m_Scene.Produce<Mesh>(CLASS_Mesh);
    SkinningTest::FillTube(mesh, false);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
    SkinnedMeshRenderer& skinned = MakeBentTube(mesh);
    Mesh& baked = m_Scene.Produce<Mesh>(CLASS_Mesh);
    skinned.BakeMesh(baked);

    // A plain renderer at the skinned renderer's position and rotation.
    Transform& t = m_Scene.Make("plain", nullptr, false);
    t.SetLocalTRS(Vector3f(0.3f, -0.5f, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.4f), Vector3f(1, 1, 1));
    t.GetGameObject().Activate();
    MeshRenderer& plain = m_Scene.Produce<MeshRenderer>(CLASS_MeshRenderer);
    t.GetGameObject().AddComponentInternal(&plain);
    plain.SetSharedMesh(PPtr<Mesh>(&baked));

    const std::vector<uint8_t> frame = DrawFrame(device, plain, false);
    EXPECT_MATCHES_GOLDEN("Runtime/Filters/Tests/Data/SkinnedTubeBent.png", frame.data(), kSkinFrameSize, kSkinFrameSize, kSkinTolerance,
                          kSkinMaxOffPixels);
    LeaveDevice({&mesh, &baked}, {&skinned});
}
} // namespace
