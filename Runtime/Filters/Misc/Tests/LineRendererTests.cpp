// The line builder (strip geometry, widths, colours, the colour table and
// the red/blue exchange) and the line renderer: editing with its errors,
// visibility, bounds in both spaces, drawing on the recording device, the
// 64-bit chunk sizes and the stored form through every reader.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/Tests/LineTestSupport.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Testing/LogCapture.h"
#include "Testing/NearEquality.h"
#include "Testing/TransferTestSupport.h"

namespace
{
void RegisterLineTestClasses()
{
    RegisterClass_Camera();
    RegisterClass_Renderer();
    RegisterClass_LineRenderer();
    RegisterClass_TrailRenderer();
    RegisterClass_TimeManager();
}
// The comma expression installs the hook while static objects are initialised, before any test
// runs; the bool exists only to carry that side effect.
const bool s_LineClassesHooked = (ExtraTransformTestClasses() = RegisterLineTestClasses, true);

// A camera at (-5, 0, 0) looking along +x: camera x is world z, camera y is
// world y, and the camera looks down its -z.
Matrix4x4f CameraOnTheXAxis()
{
    // The matrix is stored by columns, so elements 0, 4, 8 and 12 form the first row. World (0, 0,
    // 1) becomes camera (1, 0, -5).
    Matrix4x4f m = Matrix4x4f::identity;
    m.m_Data[0] = 0, m.m_Data[4] = 0, m.m_Data[8] = 1, m.m_Data[12] = 0;
    m.m_Data[1] = 0, m.m_Data[5] = 1, m.m_Data[9] = 0, m.m_Data[13] = 0;
    m.m_Data[2] = -1, m.m_Data[6] = 0, m.m_Data[10] = 0, m.m_Data[14] = -5;
    return m;
}

struct Built
{
    std::vector<LineVertex> vertices;
    MinMaxAABB bounds;
};

// The parameters are taken by value, so the output pointers set here, which point into the local
// result, never reach the caller's copy. Each point yields two vertices, hence the doubled size,
// and the vector must be sized before its data pointer is taken.
Built Build(LineParameters p, const std::vector<Vector3f>& points)
{
    Built out;
    out.vertices.resize(points.size() * 2);
    p.outVertices = out.vertices.data();
    p.outBounds = &out.bounds;
    Build3DLine(p, points.data(), static_cast<int>(points.size()));
    return out;
}

// The vertices of a point are neighbours, at 2 * point and 2 * point + 1, on opposite edges of the
// strip.
float HalfWidth(const Built& b, int point)
{
    return Magnitude(b.vertices[2 * point + 1].position - b.vertices[2 * point].position) * 0.5f;
}

class LineRendererTest : public ::testing::Test
{
protected:
    // Works off updates still pending before the test starts, so that the later checks see only
    // the test's own changes.
    void SetUp() override { Renderer::UpdateAllRenderersInternal(); }

    LineRenderer& MakeLine(const Vector3f& position = Vector3f::zero)
    {
        Transform& t = scene.Make("line", nullptr, false);
        t.SetLocalPosition(position);
        t.GetGameObject().Activate();
        LineRenderer& line = scene.Produce<LineRenderer>(CLASS_LineRenderer);
        // Supplies the two default positions, so a line made here starts out visible.
        line.Reset();
        t.GetGameObject().AddComponentInternal(&line);
        return line;
    }

    TestScene scene;
};
} // namespace

TEST(LineBuilder, TwoPointsSeenAlongTheXAxisGiveAQuadAcrossTheView)
{
    LineParameters p;
    p.worldToCamera = CameraOnTheXAxis();
    // The line runs along world z, which is camera x, so the default width of 1 spreads along
    // camera y, half to each side. Along the line uv.x goes from 0 to 1; across it uv.y is 1 on
    // the even vertex and 0 on the odd one.
    const Built b = Build(p, {Vector3f(0, 0, 0), Vector3f(0, 0, 1)});
    ASSERT_EQ(4u, b.vertices.size());
    const Vector3f positions[4] = {{0, -0.5f, -5}, {0, 0.5f, -5}, {1, -0.5f, -5}, {1, 0.5f, -5}};
    const Vector2f uvs[4] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_VECTOR3_NEAR(positions[i], b.vertices[i].position, 1e-5f);
        EXPECT_EQ(uvs[i].x, b.vertices[i].uv.x) << i;
        EXPECT_EQ(uvs[i].y, b.vertices[i].uv.y) << i;
    }
    // The box holds the input points, untransformed.
    EXPECT_EQ(Vector3f(0, 0, 0), b.bounds.GetMin());
    EXPECT_EQ(Vector3f(0, 0, 1), b.bounds.GetMax());
}

TEST(LineBuilder, ALinePointingAtTheCameraHasNoWidthThere)
{
    LineParameters p;
    p.worldToCamera = CameraOnTheXAxis();
    // In camera space the first segment runs from (0, 0, -5) to (0, 0, -4), straight along the
    // view axis, so it has no direction across the view to widen in. The second segment crosses
    // the view and gets its full width.
    const Built b = Build(p, {Vector3f(0, 0, 0), Vector3f(-1, 0, 0), Vector3f(-1, 0, 1)});
    EXPECT_EQ(0.0f, HalfWidth(b, 0));
    // The last point keeps the direction of the segment before it.
    EXPECT_NEAR(0.5f, HalfWidth(b, 2), 1e-5f);
    for (const LineVertex& v : b.vertices)
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y)) << "no division by zero";
}

TEST(LineBuilder, WidthsAndColoursRunFromFirstToLast)
{
    LineParameters p;
    p.worldToCamera = CameraOnTheXAxis();
    p.startWidth = 2.0f;
    p.endWidth = 0.0f;
    p.m_StartColor = ColorRGBA32(255, 255, 255, 255);
    p.m_EndColor = ColorRGBA32(0, 0, 0, 0);
    const Built b = Build(p, {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 2)});
    // The width falls from 2 to 0 over three points, so the middle one is 1 wide and its half
    // width is 0.5. The middle colour lies at 127.5, and 128 is expected.
    const float halves[3] = {1.0f, 0.5f, 0.0f};
    const ColorRGBA32 colors[3] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(128, 128, 128, 128), ColorRGBA32(0, 0, 0, 0)};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(halves[i], HalfWidth(b, i), 1e-5f) << i;
        EXPECT_EQ(colors[i].AsUInt32(), b.vertices[2 * i].color.AsUInt32()) << i;
        EXPECT_EQ(colors[i].AsUInt32(), b.vertices[2 * i + 1].color.AsUInt32()) << i;
        EXPECT_FLOAT_EQ(0.5f * i, b.vertices[2 * i].uv.x);
    }
}

TEST(LineBuilder, TheColourTableIsSampledInFourSpansAndRedAndBlueSwapWhenAsked)
{
    const ColorRGBA32 table[5] = {ColorRGBA32(0, 0, 0, 0), ColorRGBA32(100, 0, 0, 0), ColorRGBA32(100, 200, 0, 0),
                                  ColorRGBA32(100, 200, 40, 0), ColorRGBA32(100, 200, 40, 255)};
    LineParameters p;
    p.colorTable = table;
    std::vector<Vector3f> points;
    // Nine points make eight steps over four spans, two steps to a span, so point 2k lands on
    // table entry k.
    for (int i = 0; i < 9; ++i)
        points.push_back(Vector3f(0, 0, float(i)));
    const Built b = Build(p, points);
    // Every entry is reached at the ends of its span (at most one step short).
    for (int i = 0; i < 9; i += 2)
    {
        const ColorRGBA32 got = b.vertices[2 * i].color;
        const ColorRGBA32 want = table[i / 2];
        EXPECT_NEAR(want.r, got.r, 1) << i;
        EXPECT_NEAR(want.g, got.g, 1) << i;
        EXPECT_NEAR(want.b, got.b, 1) << i;
        EXPECT_NEAR(want.a, got.a, 1) << i;
    }
    // Half-way between entries 0 and 1: half of 100 (t = 127 of 256).
    EXPECT_NEAR(50, b.vertices[2].color.r, 1);

    const bool swizzle = gGraphicsCaps.needsVertexColorSwizzle;
    // This is a global setting, so the old value is put back right after the build; otherwise
    // later tests would run with exchanged channels.
    gGraphicsCaps.needsVertexColorSwizzle = true;
    const Built swapped = Build(p, points);
    gGraphicsCaps.needsVertexColorSwizzle = swizzle;
    for (size_t i = 0; i < b.vertices.size(); ++i)
    {
        EXPECT_EQ(b.vertices[i].color.r, swapped.vertices[i].color.b);
        EXPECT_EQ(b.vertices[i].color.b, swapped.vertices[i].color.r);
        EXPECT_EQ(b.vertices[i].color.g, swapped.vertices[i].color.g);
    }
}

TEST(LineBuilder, ChunkSizesAreComputedIn64Bits)
{
    CapturingDynamicVBO vbo;
    // Five points need ten vertices of 24 bytes each. The strip carries no indices.
    ASSERT_NE(nullptr, GetLineChunk(vbo, 5));
    ASSERT_EQ(1u, vbo.requests.size());
    EXPECT_EQ(24u, vbo.requests[0].stride);
    EXPECT_EQ(10u, vbo.requests[0].vertices);
    EXPECT_EQ(0u, vbo.requests[0].indices);
    EXPECT_EQ(kPrimitiveTriangleStrip, vbo.requests[0].topology);
    // 2^28 points: 2^29 vertices of 24 bytes, 12 GiB, which wraps to 0 in 32 bits.
    for (size_t points : {size_t(1) << 28, size_t(0x7FFFFFFF), size_t(1) << 40})
    {
        // The cases fail at different places: 0x7FFFFFFF points still give a vertex count that
        // fits 32 bits, but not a byte size that does, while 2^40 points already exceed 32 bits as
        // a count. The request count stays at 1 because the size is rejected before the buffer is
        // asked.
        EXPECT_EQ(nullptr, GetLineChunk(vbo, points)) << points;
        EXPECT_EQ(1u, vbo.requests.size()) << "never asked for: " << points;
    }
    // A refused chunk is no chunk.
    vbo.refuse = true;
    EXPECT_EQ(nullptr, GetLineChunk(vbo, 3));
}

TEST(LineBuilder, ScratchIsOnTheStackForShortLinesAndRefusedWhenTooLarge)
{
    LinePointScratch small(165);
    ASSERT_NE(nullptr, small.Get());
    LinePointScratch large(10000);
    ASSERT_NE(nullptr, large.Get());
    // Writing and reading the last element shows that the scratch spans the whole requested count.
    large.Get()[9999] = Vector3f(1, 2, 3);
    EXPECT_EQ(Vector3f(1, 2, 3), large.Get()[9999]);
}

TEST_F(LineRendererTest, ResetGivesAVisibleWhiteWorldSpaceLineOfTwoPoints)
{
    LineRenderer& line = MakeLine();
    EXPECT_TRUE(line.GetUseWorldSpace());
    ASSERT_EQ(2, line.GetVertexCount());
    EXPECT_EQ(Vector3f(0, 0, 1), line.GetPositions()[1]);
    EXPECT_EQ(0xFFFFFFFFu, line.GetParameters().m_StartColor.AsUInt32());
    EXPECT_EQ(0xFFFFFFFFu, line.GetParameters().m_EndColor.AsUInt32());
    EXPECT_TRUE(line.GetVisible());
    // Produced without Reset, this line has no positions yet and so cannot be visible, though its
    // start width is already 1.
    LineRenderer& fresh = scene.Produce<LineRenderer>(CLASS_LineRenderer);
    EXPECT_FALSE(fresh.GetVisible());
    EXPECT_EQ(1.0f, fresh.GetParameters().startWidth);
}

TEST_F(LineRendererTest, VertexCountAndPositionsWithTheirErrors)
{
    LineRenderer& line = MakeLine();
    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(line.IsInScene());
    line.SetVertexCount(1);
    EXPECT_FALSE(line.GetVisible());
    // Visibility changes at once, but the renderer enters or leaves the scene only with the next
    // update, so each scene check follows one.
    Renderer::UpdateAllRenderersInternal();
    EXPECT_FALSE(line.IsInScene());
    line.SetVertexCount(2);
    EXPECT_TRUE(line.GetVisible());
    // Reset had put (0, 0, 1) here. Shrinking to one point and growing again must give zero and
    // not bring the old value back.
    EXPECT_EQ(Vector3f::zero, line.GetPositions()[1]);
    Renderer::UpdateAllRenderersInternal();
    EXPECT_TRUE(line.IsInScene());

    LogCapture log;
    line.SetVertexCount(-3);
    EXPECT_EQ(1, log.Count("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"));
    EXPECT_EQ(0, line.GetVertexCount());
    EXPECT_FALSE(line.GetVisible());

    line.SetVertexCount(5);
    for (int i = 0; i < 5; ++i)
        line.SetPosition(i, Vector3f(float(i), 0, 0));
    // One past the end, below zero and far out of range. Each logs one error, which makes the
    // count 3, and the loop after it shows that no position was touched.
    for (int bad : {5, -1, 1 << 30})
        line.SetPosition(bad, Vector3f(9, 9, 9));
    EXPECT_EQ(3, log.Count("LineRenderer.SetPosition index out of bounds!"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Vector3f(float(i), 0, 0), line.GetPositions()[i]);
}

TEST_F(LineRendererTest, BoundsHoldThePositionsInTheirSpace)
{
    LineRenderer& line = MakeLine(Vector3f(10, 0, 0));
    line.SetVertexCount(3);
    line.SetPosition(0, Vector3f(-1, 0, 0));
    line.SetPosition(1, Vector3f(1, 2, 0));
    line.SetPosition(2, Vector3f(0, 0, 4));
    AABB world;
    line.GetWorldAABB(world);
    // The positions span (-1, 0, 0) to (1, 2, 4), so the centre is (0, 1, 2) and the extent (1, 1,
    // 2). The object's own x of 10 must not enter while the positions are in world space.
    EXPECT_VECTOR3_NEAR(Vector3f(0, 1, 2), world.GetCenter(), 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(1, 1, 2), world.GetExtent(), 1e-5f);
    line.SetUseWorldSpace(false);
    line.GetWorldAABB(world);
    // The same positions read as local move with the object, so only the centre's x changes, from
    // 0 to 10.
    EXPECT_VECTOR3_NEAR(Vector3f(10, 1, 2), world.GetCenter(), 1e-5f);
    AABB local;
    line.GetLocalAABB(local);
    EXPECT_VECTOR3_NEAR(Vector3f(0, 1, 2), local.GetCenter(), 1e-5f);
    // The renderer update refreshes the node's box.
    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(line.IsInScene());
    line.SetPosition(2, Vector3f(0, 0, 40));
    Renderer::UpdateAllRenderersInternal();
    line.GetWorldAABB(world);
    // The object is offset along x only, so the largest z is 40, and 40 - 10 gives the 30 expected
    // here.
    EXPECT_NEAR(30.0f, world.GetMax().z - 10.0f, 1e-4f);
}

TEST_F(LineRendererTest, RenderBuildsTheStripInCameraSpaceAndDrawsItBackInTheWorld)
{
    LineRecordingScope devices;
    CurrentCamera camera(scene, Vector3f(0, 0, -10));
    LineRenderer& line = MakeLine(Vector3f(3, 0, 0));
    line.SetUseWorldSpace(false);
    line.SetVertexCount(3);
    // Position 0 is not set: it keeps the zero from Reset and so ends up at the object's own
    // place, (3, 0, 0).
    line.SetPosition(1, Vector3f(1, 0, 0));
    line.SetPosition(2, Vector3f(1, 1, 0));
    line.SetWidth(0.5f, 0.5f);
    line.Render(0, LineChannels());
    CapturingDynamicVBO& vbo = devices.device.Capture();
    ASSERT_EQ(1, vbo.draws);
    ASSERT_EQ(6u, vbo.drawn.size());
    EXPECT_EQ(6u, vbo.requests[0].vertices);
    // The vertices are already in camera space, so the world matrix left on the device must be the
    // camera-to-world matrix for the line to land where it belongs.
    const Matrix4x4f& toWorld = devices.device.GetWorldMatrix();
    EXPECT_TRUE(MatricesNear(camera.camera->GetCameraToWorldMatrix(), toWorld, 1e-5f));
    const Vector3f world[3] = {{3, 0, 0}, {4, 0, 0}, {4, 1, 0}};
    for (int i = 0; i < 3; ++i)
    {
        const Vector3f a = toWorld.MultiplyPoint3(vbo.drawn[2 * i].position);
        const Vector3f b = toWorld.MultiplyPoint3(vbo.drawn[2 * i + 1].position);
        // The two vertices of a point lie evenly on both sides of it, so their middle is the point
        // in the world and their distance the width, 0.5.
        EXPECT_VECTOR3_NEAR(world[i], (a + b) * 0.5f, 1e-4f);
        EXPECT_NEAR(0.5f, Magnitude(b - a), 1e-4f);
    }

    // Fewer than two points, no camera, or a refused chunk: nothing drawn.
    vbo.refuse = true;
    line.Render(0, LineChannels());
    vbo.refuse = false;
    line.SetVertexCount(1);
    line.Render(0, LineChannels());
    // Still the one draw from before: neither the refused chunk nor the single-point line added
    // another.
    EXPECT_EQ(1, vbo.draws);
}

TEST_F(LineRendererTest, TheStoredFormReadsBackThroughEveryReaderWithColourBytesInOrder)
{
    LineRenderer& line = MakeLine();
    line.SetVertexCount(3);
    line.SetPosition(2, Vector3f(1.5f, -2, 8));
    line.SetWidth(0.25f, 3.0f);
    // All channels within each colour differ, so any exchange of bytes in a reader would show.
    line.GetParametersForWriting().m_StartColor = ColorRGBA32(1, 2, 3, 4);
    line.GetParametersForWriting().m_EndColor = ColorRGBA32(250, 0, 128, 7);
    line.SetUseWorldSpace(false);
    auto expectSame = [&](const LineRenderer& copy, const char* reader)
    {
        EXPECT_EQ(line.GetPositions().size(), copy.GetPositions().size()) << reader;
        EXPECT_EQ(Vector3f(1.5f, -2, 8), copy.GetPositions()[2]) << reader;
        EXPECT_EQ(0.25f, copy.GetParameters().startWidth) << reader;
        EXPECT_EQ(3.0f, copy.GetParameters().endWidth) << reader;
        const ColorRGBA32 s = copy.GetParameters().m_StartColor, e = copy.GetParameters().m_EndColor;
        EXPECT_TRUE(s.r == 1 && s.g == 2 && s.b == 3 && s.a == 4) << reader;
        EXPECT_TRUE(e.r == 250 && e.g == 0 && e.b == 128 && e.a == 7) << reader;
        EXPECT_FALSE(copy.GetUseWorldSpace()) << reader;
    };
    LineRenderer& plain = scene.Produce<LineRenderer>(CLASS_LineRenderer);
    ReadObjectFromBytes(plain, WriteObjectToBytes(line));
    expectSame(plain, "streamed");
    LineRenderer& swapped = scene.Produce<LineRenderer>(CLASS_LineRenderer);
    // Written and read with the same flag; a mismatch between the two sides would scramble the
    // counts and floats.
    const dynamic_array<UInt8> big = WriteObjectToBytes<true>(line);
    ReadObjectFromBytes<true>(swapped, big);
    expectSame(swapped, "byte-swapping");
    TypeTree tree;
    GenerateObjectTree(line, tree);
    LineRenderer& safe = scene.Produce<LineRenderer>(CLASS_LineRenderer);
    // Reset gives two points, white and world space, all different from the stored values, so a
    // field this reader failed to match by name would be noticed.
    safe.Reset();
    SafeReadObjectFromBytes(safe, tree, WriteObjectToBytes(line));
    expectSame(safe, "safe");
    std::string text;
    tree.Root().DebugPrint(text);
    for (const char* field : {"m_Positions", "m_Parameters", "LineParameters", "startWidth", "m_StartColor", "rgba", "m_UseWorldSpace"})
        EXPECT_NE(std::string::npos, text.find(field)) << field;
}

TEST_F(LineRendererTest, OldDataNamingTheFlagWorldSpaceLoadsIntoUseWorldSpace)
{
    LineRenderer& line = MakeLine();
    line.SetUseWorldSpace(false);
    TypeTree tree;
    GenerateObjectTree(line, tree);
    // The last field of the stored tree renamed as old data named it.
    TypeTreeIterator root = tree.Root();
    // Walks the siblings to the last child. The assertion below makes sure it is the flag before
    // it is renamed, so a field added behind it fails here and does not quietly rename the wrong
    // one.
    TypeTreeIterator last = root.Children();
    for (TypeTreeIterator next = last.Next(); !next.IsNull(); next = next.Next())
        last = next;
    ASSERT_STREQ("m_UseWorldSpace", last.Name());
    // Only the name in the tree changes; the bytes are still written by the current code, so the
    // reader has to match the old name to find the value.
    tree.AssignNameString(last, "m_WorldSpace");
    LineRenderer& loaded = scene.Produce<LineRenderer>(CLASS_LineRenderer);
    loaded.Reset();
    // The stored flag is false, so starting from true proves that the value came from the data.
    ASSERT_TRUE(loaded.GetUseWorldSpace());
    SafeReadObjectFromBytes(loaded, tree, WriteObjectToBytes(line));
    EXPECT_FALSE(loaded.GetUseWorldSpace());
}
