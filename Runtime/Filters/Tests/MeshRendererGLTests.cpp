// Mesh renderers drawn by the OpenGL device: a cube through
// MeshRenderer::Render against a PNG golden, and a hundred small cubes
// through RenderMultipleMeshes, dynamically batched into one draw call and
// drawn one by one, matching each other and the same frame through the
// device client with and without its render thread.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransformTestSupport.h"

namespace
{
// Draws generated cubes into a 96 by 96 frame on the shared GL device and judges the result by its
// pixels. The fixture compiles one small lit program, whose channels are handed to the renderers;
// each frame runs from BeginFrame through a vertex program and the draw to EndFrame, which returns
// the pixels. GPU copies of meshes and vertex formats belong to the device that drew them, so
// LeaveDevice has to run before another device takes over or the current one goes away.
const int kFrameSize = 96;
// Used with kMaxOffPixels by both the golden comparison and the batched against single one: at
// most 24 of the 9216 pixels, about 0.26 percent, may differ beyond this tolerance.
const int kChannelTolerance = 3;
const int kMaxOffPixels = 24;

// Positions through the object, view and projection matrices, shaded by the
// normal in eye space (so batched vertices, already in world space, shade alike).
const char* const kLitProgram = "!!GLSL\n"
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

// A cube of the given half size: 24 vertices with face normals, 12 triangles.
void BuildCube(Mesh& mesh, float half)
{
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {1.0f, -1.0f})
        {
            const Vector3f n = axes[axis] * sign;
            // The other two axes in cyclic order span the face: for axis 1 (y), u is z and v is x.
            const Vector3f u = axes[(axis + 1) % 3];
            const Vector3f v = axes[(axis + 2) % 3];
            // Taken before the face's four corners are added, so it is 0 for the first face and 20
            // for the sixth, and the highest index is 23.
            const uint16_t base = uint16_t(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                // Corners 0 to 3 give (su, sv) = (-1, -1), (1, -1), (1, 1), (-1, 1), a walk round
                // the edge. Triangles 0-1-2 and 0-2-3 therefore share a diagonal and cover the
                // square.
                const float su = (corner == 1 || corner == 2) ? 1.0f : -1.0f;
                const float sv = (corner >= 2) ? 1.0f : -1.0f;
                positions.push_back((n + u * su + v * sv) * half);
                normals.push_back(n);
            }
            indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)});
        }
    }
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetNormals(normals.data(), normals.size());
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
}

void BeginFrame(GfxDevice& device)
{
    BeginClipSpaceFrame(device, kFrameSize);
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    // The red of 0.1 is 25.5 of 255, which is why the first test expects 26 within 1 at a corner
    // that no cube covers.
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
}

// Reads the frame back, four bytes a pixel, while it is still open, then ends it. A failed capture
// marks the test as failed but does not return early, so the frame is ended in that case too.
std::vector<uint8_t> EndFrame(GfxDevice& device)
{
    std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
    device.EndFrame();
    return pixels;
}

class MeshRendererGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp before the program is made. TearDown still runs, so it checks both
        // pointers for null.
        m_Device = SharedTestGLDevice();
        if (m_Device == nullptr)
            GTEST_SKIP() << "no GL device";
        m_Program = ORVIK_NEW(Kromel::SubProgram, kMemShader)(kLitProgram, nullptr);
        m_Program->EnsureCompiled();
        ASSERT_NE(nullptr, m_Program->GetGpuProgram());
    }
    void TearDown() override
    {
        if (m_Program != nullptr)
            UseSharedTestGLDevice().DestroySubProgram(m_Program);
        if (m_Device != nullptr)
            UseSharedTestGLDevice().InvalidateState();
    }

    // Sets one scale for all three axes, which is what lets both tests pass kTransformUniformScale
    // along with the renderer's matrix. A new scale per axis would need another transform type
    // there.
    MeshRenderer& MakeRenderer(Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, float scale)
    {
        Transform& t = m_Scene.Make("r", nullptr, false);
        t.SetLocalTRS(position, rotation, Vector3f(scale, scale, scale));
        t.GetGameObject().Activate();
        MeshRenderer& r = m_Scene.Produce<MeshRenderer>(CLASS_MeshRenderer);
        t.GetGameObject().AddComponentInternal(&r);
        r.SetSharedMesh(PPtr<Mesh>(&mesh));
        return r;
    }

    // Call this while the device that drew the meshes still exists. Meshes used again later are
    // simply uploaded to whichever device draws them next.
    static void LeaveDevice(const std::vector<Mesh*>& meshes)
    {
        for (Mesh* mesh : meshes)
            mesh->UnloadFromGfxDevice();
        GetMeshVertexFormatManager().ReleaseAll();
    }

    GfxDeviceGL* m_Device = nullptr;
    Kromel::SubProgram* m_Program = nullptr;
    TestScene m_Scene;
};

TEST_F(MeshRendererGLTest, ACubeDrawnThroughItsRendererMatchesThePicture)
{
    // Declared before anything changes the current device, so that it is destroyed after the
    // test's other locals.
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    Mesh& cube = m_Scene.Produce<Mesh>(CLASS_Mesh);
    BuildCube(cube, 0.5f);
    const Quaternionf turn = AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), 0.7f);
    MeshRenderer& renderer = MakeRenderer(cube, Vector3f(0.1f, -0.05f, 0.0f), turn, 0.9f);

    BeginFrame(device);
    ApplyTestVertexProgram(device, *m_Program, false);
    device.SetWorldMatrixAndType(renderer.GetLocalToWorldMatrix(), kTransformUniformScale);
    renderer.Render(0, m_Program->GetChannels());
    const std::vector<uint8_t> frame = EndFrame(device);
    EXPECT_MATCHES_GOLDEN("Runtime/Filters/Tests/Data/MeshRendererCube.png", frame.data(), kFrameSize, kFrameSize, kChannelTolerance,
                          kMaxOffPixels);
    // The background at the corner, the cube in the middle.
    EXPECT_NEAR(26, frame[0], 1);
    // The middle pixel is row 48, column 48, at byte (48 * 96 + 48) * 4 = 18624. The clear colour
    // adds up to only about 90 over three channels, so a sum above 200 means the cube covers it.
    const uint8_t* centre = frame.data() + (kFrameSize / 2 * kFrameSize + kFrameSize / 2) * 4;
    EXPECT_GT(centre[0] + centre[1] + centre[2], 200);
    LeaveDevice({&cube});
}

TEST_F(MeshRendererGLTest, AHundredSmallCubesBatchIntoOneDrawAndMatchDrawnOneByOne)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    Mesh& cube = m_Scene.Produce<Mesh>(CLASS_Mesh);
    BuildCube(cube, 0.5f);
    std::vector<BatchInstanceData> instances;
    for (int i = 0; i < 100; ++i)
    {
        // Ten columns and ten rows from -0.81 to 0.81: i = 37 is column 7, row 3, at (0.45,
        // -0.27). A cube of edge 0.1 has a diagonal of about 0.173, less than the 0.18 spacing, so
        // no rotation makes neighbours overlap and the draw order cannot change the picture.
        const Vector3f position(-0.81f + 0.18f * float(i % 10), -0.81f + 0.18f * float(i / 10), 0.0f);
        const Quaternionf turn = AxisAngleToQuaternion(Normalize(Vector3f(1, float(i % 3), 0.5f)), 0.3f + 0.05f * float(i));
        MeshRenderer& r = MakeRenderer(cube, position, turn, 0.1f);
        BatchInstanceData instance;
        instance.xform = r.GetLocalToWorldMatrix();
        instance.renderer = &r;
        instance.subsetIndex = 0;
        instance.xformType = kTransformUniformScale;
        instances.push_back(instance);
    }
    RenderMultipleMeshData data;
    // Points into the vector's storage, so instances must be complete by now and must not grow
    // while data is in use.
    data.instances = instances.data();
    data.count = 100;

    // Draws the same hundred instances on the given device and returns the pixels. The batching
    // flag is written into the shared data on every call, so no setting carries over from the
    // previous frame.
    auto drawFrame = [&](GfxDevice& target, bool batched, bool client, int* calls)
    {
        // RenderMultipleMeshes is given no device, so the target has to be made the current one
        // first.
        SetGfxDevice(&target);
        BeginFrame(target);
        ApplyTestVertexProgram(target, *m_Program, client);
        // The counters start after the clear and the program setup and are read before the frame
        // ends, so they cover the cubes alone.
        target.GetFrameStats().ResetFrame();
        target.GetFrameStats().BeginFrameStats();
        data.allowDynamicBatching = batched;
        RenderMultipleMeshes(data, m_Program->GetChannels());
        if (calls != nullptr)
            *calls = target.GetFrameStats().GetDrawStats().calls;
        return EndFrame(target);
    };

    int batchedCalls = 0, singleCalls = 0;
    const std::vector<uint8_t> batched = drawFrame(device, true, false, &batchedCalls);
    const std::vector<uint8_t> single = drawFrame(device, false, false, &singleCalls);
    EXPECT_EQ(batchedCalls, 1);
    EXPECT_EQ(singleCalls, 100);
    RGBAPicture singlePicture{kFrameSize, kFrameSize, single};
    // Batching moves the vertices to world space before the draw, while single draws leave that to
    // the matrices. Rounding may differ at the edges, hence a tolerance and not equality.
    EXPECT_LE(CountPixelsOff(singlePicture, batched.data(), kFrameSize, kFrameSize, kChannelTolerance), kMaxOffPixels);
    EXPECT_FALSE(batched == std::vector<uint8_t>(batched.size(), batched[0])) << "something was drawn";

    // Through the client without and with a render thread: the same pixels.
    for (const bool threaded : {false, true})
    {
        // The last frame left the cube's buffers on the device that drew it; they have to go
        // before the client draws the same mesh.
        LeaveDevice({&cube});
        InstallGLGfxDeviceFactory();
        GfxDevice* client = nullptr;
        {
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        }
        ASSERT_NE(nullptr, client);
        const std::vector<uint8_t> through = drawFrame(*client, true, true, nullptr);
        // Both frames take the batched path with the same input, so here each byte has to agree,
        // with no tolerance.
        EXPECT_TRUE(through == batched) << (threaded ? "through the render thread" : "through the client without a render thread");
        // The order matters: the mesh lets go of the client's buffers while the client exists,
        // then the client is deleted, and then the pointer to it is cleared and threading goes
        // back to direct for the next round.
        LeaveDevice({&cube});
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    UseSharedTestGLDevice();
}
} // namespace
