// Meshes drawn by the OpenGL device: a UV sphere with a triangle and a quad
// submesh, and a torus in the two-stream skinned layout with Color8 colours
// and a blend shape, through GetMeshBuffers, the submeshes' draw ranges and
// DrawBuffers, shaded by a GLSL program showing normals times colours. The
// frame matches a PNG in the source tree; the same frame comes out after the
// meshes leave the device and come back, and through the device client
// without and with its render thread.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace meshbits;
const int kFrameSize = 96;
// Rasterizers may differ by a step of rounding on edges and colours.
const int kChannelTolerance = 3;
const int kMaxOffPixels = 24;

void WriteGeometry(Mesh& mesh, const std::vector<Vector3f>& positions, const std::vector<Vector3f>& normals)
{
    std::vector<float> p, n;
    for (size_t i = 0; i < positions.size(); ++i)
    {
        p.insert(p.end(), {positions[i].x, positions[i].y, positions[i].z});
        n.insert(n.end(), {normals[i].x, normals[i].y, normals[i].z});
    }
    WriteFloatChannel(mesh, kShaderChannelVertex, p);
    WriteFloatChannel(mesh, kShaderChannelNormal, n);
}

// Rings of a UV sphere: the upper half as triangles, the lower as quads.
void BuildSphere(Mesh& mesh)
{
    const int rings = 10, segments = 16;
    const Vector3f centre(-0.42f, 0.38f, 0.0f);
    const float radius = 0.44f;
    std::vector<Vector3f> positions, normals;
    for (int r = 0; r <= rings; ++r)
    {
        const float theta = kPI * r / rings;
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 2.0f * kPI * s / segments;
            const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            normals.push_back(n);
            positions.push_back(centre + n * radius);
        }
    }
    mesh.ResizeVertices(uint32_t(positions.size()), kPosition | kNormal);
    WriteGeometry(mesh, positions, normals);
    std::vector<uint16_t> triangles, quads;
    for (int r = 0; r < rings; ++r)
    {
        for (int s = 0; s < segments; ++s)
        {
            const uint16_t a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + 1), c = uint16_t(a + segments + 2),
                           d = uint16_t(a + segments + 1);
            if (r < rings / 2)
                triangles.insert(triangles.end(), {a, b, c, a, c, d});
            else
                quads.insert(quads.end(), {a, b, c, d});
        }
    }
    SetSubMeshes(mesh, {{kPrimitiveTriangles, triangles}, {kPrimitiveQuads, quads}});
}

// A tilted torus whose colours run around the ring, skinned to one bone (so
// its positions and normals live in stream 0 and its colours in stream 1),
// with a blend shape that swells it.
void BuildTorus(Mesh& mesh)
{
    const int around = 24, across = 10;
    const Vector3f centre(0.4f, -0.4f, 0.0f);
    const float major = 0.34f, minor = 0.13f, tilt = 1.0f;
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    for (int u = 0; u <= around; ++u)
    {
        const float a = 2.0f * kPI * u / around;
        for (int v = 0; v <= across; ++v)
        {
            const float b = 2.0f * kPI * v / across;
            const Vector3f ring(std::cos(a), std::sin(a), 0.0f);
            Vector3f n = ring * std::cos(b) + Vector3f(0, 0, std::sin(b));
            Vector3f p = ring * (major + minor * std::cos(b)) + Vector3f(0, 0, minor * std::sin(b));
            // Tilted about x.
            auto turn = [&](const Vector3f& w)
            { return Vector3f(w.x, w.y * std::cos(tilt) - w.z * std::sin(tilt), w.y * std::sin(tilt) + w.z * std::cos(tilt)); };
            normals.push_back(turn(n));
            positions.push_back(centre + turn(p));
            const float t = float(u) / around;
            colors.push_back(ColorRGBA32(uint8_t(255 * t), uint8_t(255 * (1 - t)), 160, 255));
        }
    }
    const uint32_t count = uint32_t(positions.size());
    mesh.ResizeVertices(count, kPosition);
    std::vector<BoneInfluence> weights(count, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
    ASSERT_TRUE(mesh.SetBoneWeights(weights.data(), count));
    mesh.ResizeVertices(count, kPosition | kNormal | kColor);
    ASSERT_EQ(2, mesh.GetVertexData().GetActiveStreamCount());
    ASSERT_EQ(1, mesh.GetVertexData().GetStreamIndex(kShaderChannelColor));
    WriteGeometry(mesh, positions, normals);
    WriteColorChannel(mesh, colors);

    BlendShapeData shapes;
    BlendShape swell;
    dynamic_array<Vector3f> deltas(normals.begin(), normals.end());
    for (Vector3f& d : deltas)
        d *= 0.05f;
    SetBlendShapeVertices(deltas, dynamic_array<Vector3f>(), dynamic_array<Vector3f>(), shapes.vertices, swell);
    shapes.shapes.push_back(swell);
    BlendShapeChannel channel;
    InitializeChannel("Swell", 0, 1, channel);
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    mesh.SwapBlendShapeData(shapes);

    std::vector<uint16_t> triangles;
    for (int u = 0; u < around; ++u)
        for (int v = 0; v < across; ++v)
        {
            const uint16_t a = uint16_t(u * (across + 1) + v), b = uint16_t(a + 1), c = uint16_t(a + across + 2),
                           d = uint16_t(a + across + 1);
            triangles.insert(triangles.end(), {a, b, c, a, c, d});
        }
    SetSubMeshes(mesh, {{kPrimitiveTriangles, triangles}});
}

void DrawMesh(GfxDevice& device, Mesh& mesh, const ChannelAssigns& channels)
{
    const MeshBuffers buffers = mesh.GetMeshBuffers(channels.GetTargetMap());
    ASSERT_NE(nullptr, buffers.declaration);
    for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        const DrawBuffersRange range = mesh.GetSubMeshDrawBuffersRange(int(i), false);
        device.DrawBuffers(buffers.indexBufferHandle, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration, channels);
    }
}

std::vector<uint8_t> DrawFrame(GfxDevice& device, Kromel::SubProgram& program, Mesh& sphere, Mesh& torus, bool client)
{
    BeginClipSpaceFrame(device, kFrameSize);
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
    ApplyTestVertexProgram(device, program, client);
    DrawMesh(device, sphere, program.GetChannels());
    DrawMesh(device, torus, program.GetChannels());
    std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
    device.EndFrame();
    return pixels;
}

// Moves the meshes off the device they are on (and the formats' cached
// declarations with them).
void LeaveDevice(Mesh& sphere, Mesh& torus)
{
    sphere.UnloadFromGfxDevice();
    torus.UnloadFromGfxDevice();
    GetMeshVertexFormatManager().ReleaseAll();
}

TEST(MeshDrawGL, SphereAndTorusMatchThePictureInEveryDeviceMode)
{
    KeepGfxDevices keep;
    KeepGraphicsCaps caps;
    GfxDeviceGL& direct = UseSharedTestGLDevice();
    // The sphere has no colours: the white stream stands in for them.
    gGraphicsCaps.requiredShaderChannels = kColor;
    Mesh& sphere = NewMesh("Sphere");
    Mesh& torus = NewMesh("Torus");
    BuildSphere(sphere);
    BuildTorus(torus);
    Kromel::SubProgram* program = ORVIK_NEW(Kromel::SubProgram, kMemShader)(kNormalShadeProgram, nullptr);
    program->EnsureCompiled();
    ASSERT_NE(nullptr, program->GetGpuProgram());
    const ChannelAssigns& channels = program->GetChannels();
    ASSERT_EQ(kShaderChannelNormal, channels.GetSourceForTarget(kVertexCompNormal));
    ASSERT_EQ(kShaderChannelColor, channels.GetSourceForTarget(kVertexCompColor));

    const std::vector<uint8_t> frame = DrawFrame(direct, *program, sphere, torus, false);
    EXPECT_EQ(2, sphere.GetMeshBuffers(channels.GetTargetMap()).streamCount) << "its stream and the white one";
    EXPECT_EQ(2, torus.GetMeshBuffers(channels.GetTargetMap()).streamCount) << "the hot and the cold stream";
    EXPECT_MATCHES_GOLDEN("Runtime/Graphics/Mesh/Tests/Data/MeshDrawGolden.png", frame.data(), kFrameSize, kFrameSize, kChannelTolerance,
                          kMaxOffPixels);
    // The parts of the picture, as a readable check of the golden itself.
    auto pixel = [&](int x, int y) { return frame.data() + (y * kFrameSize + x) * 4; };
    EXPECT_NEAR(26, pixel(1, 1)[0], 1) << "the background";
    EXPECT_GT(pixel(28, 66)[0] + pixel(28, 66)[1] + pixel(28, 66)[2], 200) << "the sphere";
    EXPECT_GT(pixel(28, 54)[0] + pixel(28, 54)[1] + pixel(28, 54)[2], 200) << "the sphere's quad half";

    // Off the device and back.
    sphere.UnloadFromGfxDevice();
    torus.UnloadFromGfxDevice();
    EXPECT_EQ(nullptr, sphere.GetUploadedFormat());
    sphere.ReloadToGfxDevice();
    torus.ReloadToGfxDevice();
    EXPECT_TRUE(DrawFrame(direct, *program, sphere, torus, false) == frame) << "after unload and reload";

    // Through the client without and with its render thread (each on a
    // device of its own).
    for (const bool threaded : {false, true})
    {
        LeaveDevice(sphere, torus);
        InstallGLGfxDeviceFactory();
        GfxDevice* client = nullptr;
        {
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        }
        ASSERT_NE(nullptr, client);
        EXPECT_EQ(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded, GetGfxThreadingMode());
        SetGfxDevice(client);
        gGraphicsCaps.requiredShaderChannels = kColor;
        const std::vector<uint8_t> through = DrawFrame(*client, *program, sphere, torus, true);
        EXPECT_TRUE(through == frame) << (threaded ? "through the render thread" : "through the client without a render thread");
        LeaveDevice(sphere, torus);
        // The client's destruction destroys the real device behind it.
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }

    GfxDeviceGL& again = UseSharedTestGLDevice();
    // The device destroys the variant with its program.
    again.DestroySubProgram(program);
    DestroyObject(sphere);
    DestroyObject(torus);
    again.InvalidateState();
}
} // namespace
