// Trail renderers with the time manager on the test clock: recording with the
// minimum distance, ageing, autodestruction through the delayed-destroy
// function, drawing with the head on the object and the colour table, bounds
// that shrink as points age out, and the stored form.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Filters/Misc/Tests/LineTestSupport.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Testing/NearEquality.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// One call of the delayed-destroy function, kept for inspection; nothing is really destroyed, so a
// trail that asked for it goes on being updated.
struct DestroyRequest
{
    Object* object;
    float delay;
};
// The trail calls a plain function pointer that carries no context, so the requests are kept at
// file level. They outlive a test, and SetUp clears them.
std::vector<DestroyRequest> s_DestroyRequests;
void RecordDestroy(Object* object, float delay)
{
    s_DestroyRequests.push_back(DestroyRequest{object, delay});
}

// The time manager on the test clock; the world plays.
class TrailRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Renderer::UpdateAllRenderersInternal();
        TrailRenderer::SetDestroyObjectDelayedFunction(RecordDestroy);
        s_DestroyRequests.clear();
        m_WasPlaying = IsWorldPlaying();
        // A trail asks for destruction only while the world plays. The earlier state is kept in
        // m_WasPlaying and put back in TearDown, because it is shared with other tests.
        SetIsWorldPlaying(true);
    }
    void TearDown() override
    {
        SetIsWorldPlaying(m_WasPlaying);
        TrailRenderer::SetDestroyObjectDelayedFunction(nullptr);
    }

    // One frame: the clock, then the renderer update list.
    void Frame(double seconds)
    {
        // The clock moves first, because the update reads the current time both to drop old points
        // and to stamp a new one.
        clock.AdvanceTo(seconds);
        Renderer::UpdateAllRenderersInternal();
    }

    TrailRenderer& MakeTrail(const Vector3f& position = Vector3f::zero)
    {
        Transform& t = scene.Make("trail", nullptr, false);
        t.SetLocalPosition(position);
        t.GetGameObject().Activate();
        TrailRenderer& trail = scene.Produce<TrailRenderer>(CLASS_TrailRenderer);
        // Reset also marks the transform as moved, so the first Frame records a point at the
        // starting position even if the object never moves.
        trail.Reset();
        t.GetGameObject().AddComponentInternal(&trail);
        trail.AwakeFromLoad(kAwakeCreatedFromCode);
        return trail;
    }

    // Members are destroyed in reverse order, so with the clock declared first the scene and its
    // trails go away while the time manager still exists.
    ManualTimeScope clock;
    TestScene scene;

private:
    bool m_WasPlaying = false;
};
} // namespace

TEST_F(TrailRendererTest, ResetGivesFiveSecondsAndWhiteFadingToTransparent)
{
    TrailRenderer& trail = MakeTrail();
    // The constructor leaves the time and the minimum distance at 0; the values checked here come
    // from the Reset in MakeTrail.
    EXPECT_EQ(5.0f, trail.GetTime());
    EXPECT_FLOAT_EQ(0.1f, trail.GetMinVertexDistance());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), trail.GetColor(i)) << i;
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 0), trail.GetColor(4));
    EXPECT_TRUE(trail.GetTrailPoints().empty());
}

TEST_F(TrailRendererTest, APointLivesItsTimeAndNotAMomentLonger)
{
    TrailRenderer& trail = MakeTrail();
    Frame(10.0); // a reset trail records at once
    ASSERT_EQ(1u, trail.GetTrailPoints().size());
    EXPECT_EQ(10.0f, trail.GetTrailPointTimes().front());
    Frame(15.0);
    EXPECT_EQ(1u, trail.GetTrailPoints().size()) << "an update at exactly 15 keeps it";
    // 15.001 is past 10 + 5, so the point goes. The object has not moved since the first update
    // cleared the moved flag, so no new point takes its place.
    Frame(15.001);
    EXPECT_TRUE(trail.GetTrailPoints().empty());
}

TEST_F(TrailRendererTest, AnObjectMovingLessThanTheMinimumDistanceAddsAPointEveryThirdFrame)
{
    TrailRenderer& trail = MakeTrail();
    Transform& t = trail.GetTransform();
    Frame(1.0);
    std::vector<size_t> counts;
    for (int frame = 1; frame <= 9; ++frame)
    {
        // Distance is measured from the last recorded point, not from the last frame. Steps of
        // 0.04 give 0.04 and 0.08, which are too short, then 0.12, which passes 0.1; the next
        // points follow at 0.24 and 0.36.
        t.SetLocalPosition(Vector3f(0.04f * float(frame), 0, 0));
        Frame(1.0 + 0.01 * frame);
        counts.push_back(trail.GetTrailPoints().size());
    }
    EXPECT_EQ((std::vector<size_t>{1, 1, 2, 2, 2, 3, 3, 3, 4}), counts);
    EXPECT_VECTOR3_NEAR(Vector3f(0.36f, 0, 0), trail.GetTrailPoints().front(), 1e-5f);
}

TEST_F(TrailRendererTest, AStillObjectsTrailEmptiesAfterItsTime)
{
    TrailRenderer& trail = MakeTrail();
    trail.SetTime(2.0f);
    Frame(1.0);
    Frame(2.0);
    // The only point dates from 1.0 and lives 2 seconds, so at 3.0 it is just within its time and
    // at 3.5 it is gone.
    Frame(3.0);
    EXPECT_EQ(1u, trail.GetTrailPoints().size()) << "standing still adds nothing";
    Frame(3.5);
    EXPECT_TRUE(trail.GetTrailPoints().empty());
    EXPECT_TRUE(s_DestroyRequests.empty()) << "not armed";
}

TEST_F(TrailRendererTest, AnArmedTrailThatDiesOutAsksToDestroyItsGameObjectNow)
{
    TrailRenderer& trail = MakeTrail();
    trail.SetAutodestruct(true);
    trail.SetTime(1.0f);
    Frame(1.0);
    trail.GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    // A second point sets HadTrail, which arms the trail. The first update made no request, since
    // a lone point does not count as a trail.
    Frame(1.5);
    ASSERT_EQ(2u, trail.GetTrailPoints().size());
    EXPECT_TRUE(trail.HadTrail());
    // 2.2 is past 1.0 + 1.0 but not past 1.5 + 1.0, so only the older point is dropped. Falling
    // back to one point is enough; the trail need not be empty.
    Frame(2.2); // the first point expires: one left
    ASSERT_EQ(1u, s_DestroyRequests.size());
    EXPECT_EQ(&trail.GetGameObject(), s_DestroyRequests[0].object);
    EXPECT_EQ(-100.0f, s_DestroyRequests[0].delay);

    // Not while the world is stopped, and never for a trail that never grew.
    s_DestroyRequests.clear();
    SetIsWorldPlaying(false);
    // The last point expires here too and the trail is still armed, so the stopped world is all
    // that holds the request back.
    Frame(3.0);
    EXPECT_TRUE(s_DestroyRequests.empty());
    SetIsWorldPlaying(true);
    TrailRenderer& lone = MakeTrail();
    lone.SetAutodestruct(true);
    // The first trail is still armed and asks again in both of these frames, so the list is not
    // empty. The loop therefore checks only that the lone trail, which never had two points, is
    // not in it.
    Frame(4.0);
    Frame(20.0);
    for (const DestroyRequest& r : s_DestroyRequests)
        EXPECT_NE(&lone.GetGameObject(), r.object);
}

TEST_F(TrailRendererTest, LoadingWithoutAutodestructClearsTheArmingFlag)
{
    TrailRenderer& trail = MakeTrail();
    trail.SetAutodestruct(true);
    Frame(1.0);
    trail.GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    Frame(1.1);
    ASSERT_TRUE(trail.HadTrail());
    TrailRenderer& stored = scene.Produce<TrailRenderer>(CLASS_TrailRenderer);
    stored.Reset();
    // The stored trail has autodestruction off, and reading that value is what resets HadTrail. No
    // update follows, since the two points still in the list would set it again.
    ReadObjectFromBytes(trail, WriteObjectToBytes(stored));
    EXPECT_FALSE(trail.GetAutodestruct());
    EXPECT_FALSE(trail.HadTrail());
}

TEST_F(TrailRendererTest, RenderPutsTheHeadOnTheObjectAndFadesThroughTheColours)
{
    LineRecordingScope devices;
    CurrentCamera camera(scene, Vector3f(0, 0, -10));
    TrailRenderer& trail = MakeTrail();
    trail.SetStartWidth(0.4f);
    trail.SetEndWidth(0.2f);
    Transform& t = trail.GetTransform();
    CapturingDynamicVBO& vbo = devices.device.Capture();
    Frame(1.0);
    // A line needs at least two points, so Render returns before it asks for a chunk.
    trail.Render(0, LineChannels());
    EXPECT_EQ(0, vbo.draws) << "one point draws nothing";
    for (int i = 1; i <= 4; ++i)
    {
        t.SetLocalPosition(Vector3f(float(i), 0, 0));
        Frame(1.0 + 0.1 * i);
    }
    // Between recorded points the head still follows the object.
    t.SetLocalPosition(Vector3f(4.05f, 0, 0));
    // No update has run since the move to 4.05, so the list still holds the points 4, 3, 2, 1 and
    // 0. Render replaces the first in its own copy, and five points with two vertices each make
    // the ten checked below.
    trail.Render(0, LineChannels());
    ASSERT_EQ(1, vbo.draws);
    ASSERT_EQ(10u, vbo.drawn.size());
    // The vertices are built in camera space and Render sets the camera-to-world matrix as the
    // world matrix, so this matrix brings them back to world positions.
    const Matrix4x4f& toWorld = devices.device.GetWorldMatrix();
    auto centre = [&](int i)
    { return (toWorld.MultiplyPoint3(vbo.drawn[2 * i].position) + toWorld.MultiplyPoint3(vbo.drawn[2 * i + 1].position)) * 0.5f; };
    auto width = [&](int i) { return Magnitude(vbo.drawn[2 * i + 1].position - vbo.drawn[2 * i].position); };
    EXPECT_VECTOR3_NEAR(Vector3f(4.05f, 0, 0), centre(0), 1e-4f);
    EXPECT_VECTOR3_NEAR(Vector3f(3, 0, 0), centre(1), 1e-4f);
    EXPECT_VECTOR3_NEAR(Vector3f(0, 0, 0), centre(4), 1e-4f);
    EXPECT_NEAR(0.4f, width(0), 1e-4f);
    EXPECT_NEAR(0.2f, width(4), 1e-4f);
    EXPECT_EQ(255, vbo.drawn[0].color.a);
    EXPECT_EQ(255, vbo.drawn[0].color.r);
    // Vertices 8 and 9 belong to the oldest point, at the transparent end of the colour table; the
    // check leaves one step for rounding.
    EXPECT_LE(vbo.drawn[8].color.a, 1);
    EXPECT_EQ(255, vbo.drawn[8].color.r);
}

TEST_F(TrailRendererTest, BoundsGrowWithNewPointsAndShrinkAsTheyAgeOut)
{
    LineRecordingScope devices;
    CurrentCamera camera(scene, Vector3f(0, 0, -10));
    TrailRenderer& trail = MakeTrail();
    trail.SetTime(1.0f);
    Transform& t = trail.GetTransform();
    Frame(1.0);
    t.SetLocalPosition(Vector3f(5, 0, 0));
    Frame(1.6);
    t.SetLocalPosition(Vector3f(6, 0, 0));
    Frame(1.8);
    AABB world;
    trail.GetWorldAABB(world);
    EXPECT_NEAR(-0.5f, world.GetMin().x, 1e-5f); // half of width 1 around the first point
    EXPECT_NEAR(6.5f, world.GetMax().x, 1e-5f);
    Frame(2.2); // the point at 0 has expired
    // An update only ever enlarges the bounds. Render is what shrinks them, by taking the box of
    // the points left at 5 and 6 and adding half the width: 4.5 to 6.5. It needs the current
    // camera to get that far.
    trail.Render(0, LineChannels());
    trail.GetWorldAABB(world);
    EXPECT_NEAR(4.5f, world.GetMin().x, 1e-5f);
    EXPECT_NEAR(6.5f, world.GetMax().x, 1e-5f);
}

TEST_F(TrailRendererTest, TheStoredFormReadsBackThroughEveryReaderWithColourBytesInOrder)
{
    TrailRenderer& trail = MakeTrail();
    trail.SetTime(2.5f);
    trail.SetStartWidth(0.75f);
    trail.SetEndWidth(0.125f);
    trail.SetMinVertexDistance(0.5f);
    trail.SetAutodestruct(true);
    // Each channel has its own range, so swapped channels or entries would be noticed; entry 4,
    // for example, is (4, 14, 204, 200). The floats above are exact in binary, which allows
    // comparison with EXPECT_EQ.
    for (int i = 0; i < 5; ++i)
        trail.SetColor(i, ColorRGBA32(uint8_t(i), uint8_t(10 + i), uint8_t(200 + i), uint8_t(50 * i)));
    auto expectSame = [&](const TrailRenderer& copy, const char* reader)
    {
        EXPECT_EQ(2.5f, copy.GetTime()) << reader;
        EXPECT_EQ(0.75f, copy.GetStartWidth()) << reader;
        EXPECT_EQ(0.125f, copy.GetEndWidth()) << reader;
        EXPECT_EQ(0.5f, copy.GetMinVertexDistance()) << reader;
        EXPECT_TRUE(copy.GetAutodestruct()) << reader;
        for (int i = 0; i < 5; ++i)
        {
            const ColorRGBA32 c = copy.GetColor(i);
            EXPECT_TRUE(c.r == i && c.g == 10 + i && c.b == 200 + i && c.a == 50 * i) << reader << " colour " << i;
        }
    };
    TrailRenderer& plain = scene.Produce<TrailRenderer>(CLASS_TrailRenderer);
    ReadObjectFromBytes(plain, WriteObjectToBytes(trail));
    expectSame(plain, "streamed");
    TrailRenderer& swapped = scene.Produce<TrailRenderer>(CLASS_TrailRenderer);
    ReadObjectFromBytes<true>(swapped, WriteObjectToBytes<true>(trail));
    expectSame(swapped, "byte-swapping");
    TypeTree tree;
    GenerateObjectTree(trail, tree);
    TrailRenderer& safe = scene.Produce<TrailRenderer>(CLASS_TrailRenderer);
    // This reader also gets the type tree generated from the source trail, which describes the
    // layout of the bytes.
    SafeReadObjectFromBytes(safe, tree, WriteObjectToBytes(trail));
    expectSame(safe, "safe");
    std::string text;
    tree.Root().DebugPrint(text);
    for (const char* field : {"m_Time", "m_StartWidth", "m_EndWidth", "m_Colors", "Gradient", "m_Color[0]", "m_Color[4]",
                              "m_MinVertexDistance", "m_Autodestruct"})
        EXPECT_NE(std::string::npos, text.find(field)) << field;
}
