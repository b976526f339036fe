// A mesh made only through the editing interface (vertices, texture
// coordinates, colours, indices, recalculated normals), drawn by the OpenGL
// device as three separately built copies, as their static-batched
// combination, and as that combination optimised for the vertex cache and
// renumbered: all three frames match one PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Graphics/Mesh/MeshOptimizer.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Tests/MeshEditingTestSupport.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Testing/GLTestSupport.h"

namespace meshedit_gl
{
const int kFrameSize = 96;
// The tolerance of the other mesh drawing test.
const int kChannelTolerance = 3;
// Up to 24 of the 9216 pixels may differ by more than the channel tolerance.
const int kMaxOffPixels = 24;

// Positions, uvs and colours run in parallel, one entry per vertex, and indices holds three
// entries per triangle.
struct Shape
{
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint32_t> indices;
};

// A dome over a square, facing the viewer, coloured across.
Shape Dome()
{
    Shape shape;
    // Ten cells a side need 11 by 11 points: 121 vertices, 200 triangles and 600 indices.
    const int n = 10;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
        {
            const float u = float(x) / n, v = float(y) / n;
            const float px = (u - 0.5f) * 0.5f, py = (v - 0.5f) * 0.5f;
            // The height falls to zero at the corners, where px and py are 0.25 in size and their
            // squares add up to 0.125; the centre reaches z = -0.05.
            shape.positions.push_back(Vector3f(px, py, -0.4f * (0.125f - px * px - py * py)));
            shape.uvs.push_back(Vector2f(u, v));
            // Red runs from 120 to 255 and green from 255 down to 155, so the casts stay within a
            // byte.
            shape.colors.push_back(ColorRGBA32(uint8_t(120 + 135 * u), uint8_t(255 - 100 * v), 200, 255));
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // Rows are 11 vertices apart. The first cell has a = 0, b = 1, c = 12, d = 11 and
            // gives triangles 0 1 12 and 0 12 11, both counter-clockwise in x and y, so the
            // recalculated normals agree.
            const uint32_t a = uint32_t(y * (n + 1) + x), b = a + 1, c = a + n + 2, d = a + n + 1;
            shape.indices.insert(shape.indices.end(), {a, b, c, a, c, d});
        }
    return shape;
}

// Positions come separately so that a moved copy can share the shape's other arrays. Vertices go
// in first because the other channels and the indices refer to them; normals come last because
// they are computed from positions and triangles.
void BuildThroughEditing(Mesh& mesh, const Shape& shape, const std::vector<Vector3f>& positions)
{
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetUv(0, shape.uvs.data(), shape.uvs.size());
    mesh.SetColors(shape.colors.data(), shape.colors.size());
    mesh.SetIndices(shape.indices.data(), uint32_t(shape.indices.size()), 0, kPrimitiveTriangles);
    mesh.RecalculateNormals();
}

// Rotation about z, then uniform scale, then a shift in x and y, stored by columns. For 30 degrees
// and scale 1 the first column is (0.866, 0.5, 0). The scale is the same on all three axes, so
// normals only turn.
Matrix4x4f Placement(float x, float y, float degrees, float scale)
{
    const float a = degrees * 3.14159265f / 180.0f;
    Matrix4x4f m = Matrix4x4f::identity;
    m.m_Data[0] = std::cos(a) * scale;
    m.m_Data[1] = std::sin(a) * scale;
    m.m_Data[4] = -std::sin(a) * scale;
    m.m_Data[5] = std::cos(a) * scale;
    m.m_Data[10] = scale;
    m.m_Data[12] = x;
    m.m_Data[13] = y;
    return m;
}

// Draws each submesh of each mesh in list order with one program and returns the frame as 4 bytes
// per pixel. The program must be compiled already, since its channel assignments select the vertex
// streams.
std::vector<uint8_t> DrawFrame(GfxDevice& device, Kromel::SubProgram& program, const std::vector<Mesh*>& meshes)
{
    BeginClipSpaceFrame(device, kFrameSize);
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
    ApplyTestVertexProgram(device, program);
    const ChannelAssigns& channels = program.GetChannels();
    for (Mesh* mesh : meshes)
    {
        const MeshBuffers buffers = mesh->GetMeshBuffers(channels.GetTargetMap());
        EXPECT_NE(nullptr, buffers.declaration);
        for (uint32_t i = 0; i < mesh->GetSubMeshCount(); ++i)
        {
            const DrawBuffersRange range = mesh->GetSubMeshDrawBuffersRange(int(i), false);
            device.DrawBuffers(buffers.indexBufferHandle, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration, channels);
        }
    }
    std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4);
    // The pixels are read before the frame ends.
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
    device.EndFrame();
    return pixels;
}

TEST(MeshEditingGL, EditedCombinedAndOptimisedMeshesDrawTheSameFrame)
{
    KeepGfxDevices keep;
    KeepGraphicsCaps caps;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    const Shape shape = Dome();
    const Matrix4x4f placements[3] = {Placement(-0.5f, 0.45f, 0.0f, 1.0f), Placement(0.45f, 0.35f, 30.0f, 1.0f),
                                      Placement(0.0f, -0.45f, -15.0f, 1.4f)};
    std::vector<Object*> objects;
    // Records each mesh as it is made, so that the end of the test can unload and destroy them all
    // from one list.
    auto make = [&](const char* name) -> Mesh&
    {
        Mesh& mesh = NewMesh(name);
        objects.push_back(&mesh);
        return mesh;
    };

    Mesh& base = make("Dome");
    BuildThroughEditing(base, shape, shape.positions);
    std::vector<Mesh*> copies;
    CombineInstances instances;
    for (const Matrix4x4f& placement : placements)
    {
        std::vector<Vector3f> placed(shape.positions.size());
        // The copies are moved before their normals are computed, whereas the combination
        // transforms the finished normals of the base mesh. The two routes have to give the same
        // shading.
        TransformPoints3x4(placement, shape.positions.data(), placed.data(), placed.size());
        Mesh& copy = make("Copy");
        BuildThroughEditing(copy, shape, placed);
        copies.push_back(&copy);
        CombineInstance instance;
        instance.mesh = &base;
        instance.transform = placement;
        instances.push_back(instance);
    }
    Mesh& batch = make("Batch");
    CombineMeshes(instances, batch, true, true);
    // Three domes of 121 vertices, 363 in all.
    ASSERT_EQ(3 * shape.positions.size(), batch.GetVertexCount());
    Mesh& optimised = make("Optimised");
    // Combined afresh from the same instances, so that optimising changes this mesh and leaves the
    // batch as the reference.
    CombineMeshes(instances, optimised, true, true);
    OptimizeIndexBuffers(optimised);
    OptimizeReorderVertexBuffer(optimised);
    ASSERT_EQ(batch.GetVertexCount(), optimised.GetVertexCount());
    // Guards the third picture: if the optimiser changed nothing, matching the PNG would prove
    // nothing about it.
    ASSERT_NE(Triangles(batch, 0), Triangles(optimised, 0));

    Kromel::SubProgram* program = ORVIK_NEW(Kromel::SubProgram, kMemShader)(kNormalShadeProgram, nullptr);
    program->EnsureCompiled();
    ASSERT_NE(nullptr, program->GetGpuProgram());

    const std::vector<uint8_t> separate = DrawFrame(device, *program, copies);
    // Each of the three frames is held against the PNG within the tolerance, not byte for byte
    // against another, so small rounding differences between the routes are accepted.
    EXPECT_MATCHES_GOLDEN("Runtime/Graphics/Mesh/Tests/Data/MeshEditingGolden.png", separate.data(), kFrameSize, kFrameSize,
                          kChannelTolerance, kMaxOffPixels);
    auto pixel = [&](int x, int y) { return separate.data() + (y * kFrameSize + x) * 4; };
    // The clear colour's red of 0.1 is 25.5 of 255, hence 26 give or take 1.
    EXPECT_NEAR(26, pixel(1, 1)[0], 1) << "the background";
    // The first dome's centre (-0.5, 0.45) maps to x = 0.25 * 96 = 24 and y = 0.725 * 96 = 69.6,
    // so rows count upwards from the bottom.
    EXPECT_GT(pixel(24, 69)[1], 100) << "the first dome";
    const std::vector<uint8_t> combined = DrawFrame(device, *program, {&batch});
    EXPECT_MATCHES_GOLDEN("Runtime/Graphics/Mesh/Tests/Data/MeshEditingGolden.png", combined.data(), kFrameSize, kFrameSize,
                          kChannelTolerance, kMaxOffPixels);
    const std::vector<uint8_t> reordered = DrawFrame(device, *program, {&optimised});
    EXPECT_MATCHES_GOLDEN("Runtime/Graphics/Mesh/Tests/Data/MeshEditingGolden.png", reordered.data(), kFrameSize, kFrameSize,
                          kChannelTolerance, kMaxOffPixels);

    // The meshes leave the device before the cached vertex declarations are released, and are
    // destroyed only after that.
    for (Object* object : objects)
        static_cast<Mesh*>(object)->UnloadFromGfxDevice();
    GetMeshVertexFormatManager().ReleaseAll();
    device.DestroySubProgram(program);
    for (Object* object : objects)
        DestroyObject(*object);
    device.InvalidateState();
}
} // namespace meshedit_gl
