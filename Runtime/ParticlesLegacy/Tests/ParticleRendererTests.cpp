// The legacy particle renderer on the recording device: the frame table and
// its bounds, frames over a particle's life (also for ratios and cycles that
// are not numbers or too large), the corners of every stretch mode, the
// sorted mode's persistent order, the rotation rule, the colour swizzle and
// the stretched bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/ParticlesLegacy/Tests/LegacyParticleTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Keeps what the renderer wrote into its chunk.
class CornerCapture : public DynamicVBO
{
public:
    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t, GfxPrimitiveType, void** outVertices, void** outIndices) override
    {
        // The nonzero fill keeps vertices the renderer never wrote from passing as zeros, which
        // matters where a test expects corners at the origin. The buffer is reused, so pointers
        // into it last until the next call.
        m_Chunk.assign(static_cast<size_t>(stride) * maxVertices, 0xCD);
        *outVertices = m_Chunk.data();
        if (outIndices != nullptr)
            *outIndices = nullptr;
        return true;
    }
    // The count is kept because DrawChunk is not given one. A chunk therefore has to be fetched,
    // released and drawn in that order.
    void ReleaseChunk(uint32_t verticesWritten, uint32_t) override { released = verticesWritten; }
    void DrawChunk(const ChannelAssigns&, VertexDeclaration*) override
    {
        const ParticleRenderer::Vertex* v = reinterpret_cast<const ParticleRenderer::Vertex*>(m_Chunk.data());
        // Each draw replaces the previous vertices, so a test sees the last draw alone.
        drawn.assign(v, v + released);
    }
    std::vector<ParticleRenderer::Vertex> drawn;
    uint32_t released = 0;

private:
    std::vector<uint8_t> m_Chunk;
};

class CornerDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(CornerCapture, kMemGfxDevice)(); }
    // The downcast holds because CreateDynamicVBO above makes nothing but CornerCapture objects.
    CornerCapture& Capture() { return static_cast<CornerCapture&>(GetDynamicVBO()); }
};

// The recording device with the identity view, and a perspective camera at
// the origin current for the scope.
struct DrawScope
{
    explicit DrawScope(LegacyParticleWorld& world)
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        device.SetViewMatrix(Matrix4x4f::identity);
        // The camera belongs to the world, so the world has to be declared before the scope and
        // outlive it.
        Orvik::GameObject& go = world.MakeGameObject("camera");
        camera = &world.Add<Camera>(go, CLASS_Camera);
        previous = GetRenderManager().GetCurrentCameraPtr();
        GetRenderManager().SetCurrentCamera(camera);
    }
    ~DrawScope()
    {
        GetRenderManager().SetCurrentCamera(previous);
        // Formats are released while the recording device is still current. The device itself is a
        // member and is destroyed after this body has run.
        if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
            formats->ReleaseAll();
        SetGfxDevice(main);
        SetRealGfxDevice(real);
    }
    // Default member initialisers run before the constructor body, so these two hold the devices
    // that were current before the swap.
    GfxDevice* main = GetUncheckedGfxDevice();
    GfxDevice* real = GetUncheckedRealGfxDevice();
    CornerDevice device;
    Camera* camera;
    Camera* previous;
};

// Pairs an emitter with a renderer. Timed emission is off, so the list holds just what a test
// adds, in that order.
struct RenderedEmitter
{
    RenderedEmitter(LegacyParticleWorld& world, int mode)
    {
        emitter = &world.MakeEmitter();
        emitter->SetEmit(false);
        renderer = &world.Add<ParticleRenderer>(*emitter, 26);
        renderer->m_StretchParticles = mode;
        renderer->m_MaxParticleSize = 1000.0f; // no size clamp
    }
    void Add(const Vector3f& position, const Vector3f& velocity = Vector3f::zero, float rotationDegrees = 0.0f, float size = 1.0f)
    {
        // Four different channel values make a swapped or lost colour channel show up.
        emitter->Emit(position, velocity, size, 1.0f, ColorRGBA32(10, 20, 30, 40), rotationDegrees, 0.0f);
    }
    // The result refers to the capture's own vector, so the next draw on the same scope overwrites
    // it.
    const std::vector<ParticleRenderer::Vertex>& Draw(DrawScope& scope)
    {
        renderer->Render(0, ChannelAssigns());
        return scope.device.Capture().drawn;
    }
    EllipsoidParticleEmitter* emitter;
    ParticleRenderer* renderer;
};

// Counts in vertices, four to a particle, so a start of 4 means the second particle.
void ExpectCorners(const std::vector<ParticleRenderer::Vertex>& v, size_t first, const std::vector<Vector3f>& expected)
{
    ASSERT_GE(v.size(), first + expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_NEAR(expected[k].x, v[first + k].position.x, 1e-4f) << "corner " << k;
        EXPECT_NEAR(expected[k].y, v[first + k].position.y, 1e-4f) << "corner " << k;
        EXPECT_NEAR(expected[k].z, v[first + k].position.z, 1e-4f) << "corner " << k;
    }
}
} // namespace

TEST(ParticleRenderer, FrameTablesAndTheirBound)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    ParticleRenderer& renderer = world.Add<ParticleRenderer>(emitter, 26);
    EXPECT_FALSE(renderer.GetVisible());
    EXPECT_EQ(0, renderer.GetUVFrameCount());
    renderer.SetUVAnimationXTile(4);
    renderer.SetUVAnimationYTile(2);
    ASSERT_EQ(8, renderer.GetUVFrameCount());
    // Frame 5 of a 4 x 2 sheet is column 1, row 1. Column 1 starts at 0.25, and the second row
    // starts at y = 0, so rows are counted from the top of the texture.
    const Rectf& f = renderer.GetUVFrames()[5];
    EXPECT_FLOAT_EQ(0.25f, f.x);
    EXPECT_FLOAT_EQ(0.0f, f.y);
    EXPECT_FLOAT_EQ(0.25f, f.width);
    EXPECT_FLOAT_EQ(0.5f, f.height);

    {
        LogCapture log;
        // 65536 x 65536 is 2 to the 32nd, which wraps to 0 in 32 bits and could slip past a limit
        // check. The table must stay empty, with one error for both setters together.
        renderer.SetUVAnimationXTile(65536);
        renderer.SetUVAnimationYTile(65536);
        EXPECT_EQ(0, renderer.GetUVFrameCount());
        EXPECT_EQ(1, static_cast<int>(log.Errors().size()));
    }
    // The same sheet from stored data.
    ParticleRenderer& loaded = world.Produce<ParticleRenderer>(26);
    renderer.SetUVAnimationXTile(1);
    renderer.SetUVAnimationYTile(1);
    EXPECT_EQ(0, renderer.GetUVFrameCount());
    ParticleRenderer& source = world.Add<ParticleRenderer>(emitter, 26);
    source.SetUVAnimationXTile(65536);
    {
        LogCapture log;
        source.SetUVAnimationYTile(65536);
    }
    // Loading bypasses the setters, so AwakeFromLoad has to apply the same limit. The stored tile
    // count survives; the table stays empty.
    ReadObjectFromBytes(loaded, WriteObjectToBytes(source));
    LogCapture log;
    loaded.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(0, loaded.GetUVFrameCount());
    EXPECT_EQ(65536, loaded.GetXTile());
}

TEST(ParticleRenderer, FramesOverAParticlesLife)
{
    struct Case
    {
        float ratio;
        int whole;
        int expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected frames fit (1 - ratio) x whole, rounded down and wrapped at 4 frames: 0.25
    // gives 0.75 x 4 = 3, 0.4 gives 0.6 x 2 = 1.2 and so 1, and a ratio of 0 gives 4, which wraps
    // to 0. NaN and -3 must also land on frame 0.
    const Case cases[] = {{0.25f, 4, 3}, {1.0f, 4, 0}, {0.0f, 4, 0}, {0.999f, 2, 0}, {0.4f, 2, 1}, {nan, 4, 0}, {-3.0f, 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ParticleRenderer::FrameForRatio(c.ratio, c.whole, 4)) << c.ratio << " " << c.whole;
}

TEST(ParticleRenderer, CyclesAndEnergiesOutOfRangeStayInsideTheTable)
{
    LegacyParticleWorld world;
    DrawScope scope(world);
    for (float cycles : {1e30f, std::numeric_limits<float>::infinity()})
    {
        RenderedEmitter r(world, 0);
        r.renderer->SetUVAnimationXTile(2);
        r.renderer->SetUVAnimationYTile(2);
        r.renderer->SetUVAnimationCycles(cycles);
        r.Add(Vector3f(0, 0, -10));
        // Emitted directly because Add passes a fixed energy of 1. A NaN that reached the texture
        // coordinates would fail the range checks below.
        r.emitter->Emit(Vector3f(0, 0, -10), Vector3f::zero, 1.0f, std::numeric_limits<float>::quiet_NaN(), ColorRGBA32(), 0.0f, 0.0f);
        for (const ParticleRenderer::Vertex& v : r.Draw(scope))
        {
            EXPECT_GE(v.u, 0.0f);
            EXPECT_LE(v.u, 1.0f);
            EXPECT_GE(v.v, 0.0f);
            EXPECT_LE(v.v, 1.0f);
        }
    }
}

TEST(ParticleRenderer, CornersOfTheStretchModes)
{
    LegacyParticleWorld world;
    DrawScope scope(world);
    {
        RenderedEmitter r(world, ParticleRenderer::kBillboard);
        r.Add(Vector3f(1, 2, -10));
        const auto& v = r.Draw(scope);
        // With the identity view, size 1 reaches half a unit each way from (1, 2). Corners run top
        // left, top right, bottom right, bottom left, which is why the first has texture
        // coordinate (0, 1).
        ExpectCorners(v, 0, {Vector3f(0.5f, 2.5f, -10), Vector3f(1.5f, 2.5f, -10), Vector3f(1.5f, 1.5f, -10), Vector3f(0.5f, 1.5f, -10)});
        EXPECT_EQ(Vector3f(0, 0, 1), v[0].normal);
        EXPECT_EQ(0.0f, v[0].u);
        EXPECT_EQ(1.0f, v[0].v);
        EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), v[0].color);
    }
    {
        // At rest the ahead-stretched quad collapses to a vertical segment.
        RenderedEmitter r(world, ParticleRenderer::kStretchAhead);
        r.Add(Vector3f(0, 0, -10));
        ExpectCorners(r.Draw(scope), 0, {Vector3f(0, 0.5f, -10), Vector3f(0, 0.5f, -10), Vector3f(0, -0.5f, -10), Vector3f(0, -0.5f, -10)});
    }
    {
        RenderedEmitter r(world, ParticleRenderer::kHorizontal);
        r.Add(Vector3f(0, 0, -10));
        ExpectCorners(r.Draw(scope), 0,
                      {Vector3f(-0.5f, 0, -9.5f), Vector3f(0.5f, 0, -9.5f), Vector3f(0.5f, 0, -10.5f), Vector3f(-0.5f, 0, -10.5f)});
    }
    {
        // Once a rotated particle was drawn, an unrotated one gets the
        // rotated formulas: the midpoints of the square's edges.
        RenderedEmitter r(world, ParticleRenderer::kHorizontal);
        r.Add(Vector3f(0, 0, -10), Vector3f::zero, 30.0f);
        r.Add(Vector3f(5, 0, -10));
        ExpectCorners(r.Draw(scope), 4, {Vector3f(5.5f, 0, -10), Vector3f(5, 0, -9.5f), Vector3f(4.5f, 0, -10), Vector3f(5, 0, -10.5f)});
    }
    {
        // For this mode value the particle still takes up four vertices, but all are written as
        // zero rather than placed around (3, 3, -10).
        RenderedEmitter r(world, 7);
        r.Add(Vector3f(3, 3, -10));
        ExpectCorners(r.Draw(scope), 0, {Vector3f::zero, Vector3f::zero, Vector3f::zero, Vector3f::zero});
    }
}

TEST(ParticleRenderer, SortedModeKeepsItsOrderAndSwizzleSwapsRedAndBlue)
{
    LegacyParticleWorld world;
    DrawScope scope(world);
    RenderedEmitter r(world, ParticleRenderer::kSortedBillboard);
    // Under the identity view the lowest z is farthest away, so the draw must start with -5. The
    // emitter's own list is reordered too, not just the vertices.
    for (float z : {-1.0f, -5.0f, -3.0f})
        r.Add(Vector3f(0, 0, z));
    const bool swizzle = gGraphicsCaps.needsVertexColorSwizzle;
    gGraphicsCaps.needsVertexColorSwizzle = true;
    const auto& v = r.Draw(scope);
    // The capability flag is global, so it is put back right after the draw, before any check
    // runs.
    gGraphicsCaps.needsVertexColorSwizzle = swizzle;
    std::vector<float> order;
    for (const Particle& p : r.emitter->GetParticles())
        order.push_back(p.position.z);
    EXPECT_EQ((std::vector<float>{-5.0f, -3.0f, -1.0f}), order);
    EXPECT_EQ(-5.0f, v[0].position.z);
    EXPECT_EQ(ColorRGBA32(30, 20, 10, 40), v[0].color);
}

// The stretch trails against the velocity: moving along +x pulls the minimum x from 0 to -2 and
// leaves y and z alone.
TEST(ParticleRenderer, BehindStretchWidensTheBounds)
{
    LegacyParticleWorld world;
    RenderedEmitter r(world, ParticleRenderer::kStretchBehind);
    r.Add(Vector3f::zero, Vector3f(10, 0, 0));
    MinMaxAABB box;
    box.Encapsulate(Vector3f::zero);
    r.renderer->AdjustBoundsForStretch(*r.emitter, box);
    EXPECT_EQ(Vector3f(-2, 0, 0), box.GetMin());
}

TEST(ParticleRenderer, SortingAListFarFromSortedGivesTheStableOrder)
{
    // 3,000 particles in reverse depth order, every pair sharing a depth and
    // told apart by x: the result is ascending, each pair in its old order.
    ParticleArray particles(kMemParticles);
    for (int i = 0; i < 3000; ++i)
    {
        Particle p = Particle();
        // Integer division gives entries 2k and 2k + 1 the same depth -k, while x keeps the
        // original index.
        p.position = Vector3f(static_cast<float>(i), 0, -static_cast<float>(i / 2));
        particles.push_back(p);
    }
    ParticleRenderer::SortBackToFront(particles, Matrix4x4f::identity);
    for (int i = 0; i < 3000; ++i)
    {
        // The deepest pair comes first: slots 0 and 1 expect x = 2998 and 2999, slots 2 and 3
        // expect 2996 and 2997. An unstable sort could swap the two within a pair.
        const int pair = 1499 - i / 2;
        ASSERT_EQ(static_cast<float>(2 * pair + i % 2), particles[i].position.x) << i;
    }
}

TEST(ParticleRenderer, ShownWhileParticlesLiveWithBoundsPaddedByTheLargestSize)
{
    for (bool worldSpace : {true, false})
    {
        LegacyParticleWorld world;
        RenderedEmitter r(world, ParticleRenderer::kBillboard);
        r.emitter->useWorldSpace = worldSpace;
        r.emitter->maxSize = 2.0f;
        // The offset separates the two spaces: a particle at x = 1 stays at 1 in world space and
        // appears at 10 + 1 = 11 in local space.
        r.emitter->GetTransform().SetLocalPosition(Vector3f(10, 0, 0));
        r.renderer->UpdateRenderer();
        EXPECT_FALSE(r.renderer->GetVisible());
        r.Add(Vector3f(1, 0, 0));
        r.emitter->UpdateParticleSystem(0.02f);
        r.renderer->UpdateRenderer();
        EXPECT_TRUE(r.renderer->GetVisible());
        AABB box;
        r.renderer->SetBoundsDirty();
        r.renderer->GetWorldAABB(box);
        // A point box padded by 0.707 x 2 on every side; in local space it
        // follows the transform.
        EXPECT_NEAR(worldSpace ? 1.0f : 11.0f, box.GetCenter().x, 1e-4f) << worldSpace;
        // The padding follows the emitter's maxSize of 2, not the particle's own size of 1. A
        // square of side 2 reaches 2 x 0.7071 = 1.414 from centre to corner, so it fits however it
        // is turned.
        EXPECT_NEAR(0.70710677f * 2.0f, box.GetExtent().y, 1e-4f) << worldSpace;
        r.emitter->ClearParticles();
        // Visibility changes when the renderer is updated, so clearing the particles has to be
        // followed by this call.
        r.renderer->UpdateRenderer();
        EXPECT_FALSE(r.renderer->GetVisible());
    }
}
