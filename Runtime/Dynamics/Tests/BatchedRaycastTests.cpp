// The ray casts other subsystems make: batches of segments against the
// scene (the nearest hit, static only, triggers never, the candidate limit,
// the callers' own values left alone, several jobs at once), the single and
// all-hit casts and the game object of a hit.
#include <gtest/gtest.h>

#include <vector>

#include "External/PhysX/PxQueryHits.h"
#include "Runtime/Dynamics/Dynamics3/PhysXRaycast.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
// Fixture for the cast tests. Its helpers put unit-scale boxes into the stepped scene of the base
// class, turn a literal list into a batch and run that batch through the raycast interface. No
// test steps the simulation, so each box is met exactly where it was placed.
class BatchedRaycastTest : public SceneStepTest
{
protected:
    // A static box of the size centred at the position.
    BoxCollider& StaticBox(const char* name, const Vector3f& position, const Vector3f& size)
    {
        // The box stays static because no Rigidbody is added to its object. DynamicBox builds on
        // this and adds the body afterwards.
        GameObject& go = Make(name);
        go.GetTransform().SetPosition(position);
        BoxCollider& box = Add<BoxCollider>(go);
        box.SetSize(size);
        return box;
    }
    Rigidbody& DynamicBox(const char* name, const Vector3f& position)
    {
        BoxCollider& box = StaticBox(name, position, Vector3f(1.0f, 1.0f, 1.0f));
        Rigidbody& body = Add<Rigidbody>(box.GetGameObject());
        // Gravity is off so the body would keep its height even if the scene were stepped.
        body.SetUseGravity(false);
        return body;
    }
    static dynamic_array<BatchedRaycast> Segments(std::initializer_list<BatchedRaycast> segments)
    {
        dynamic_array<BatchedRaycast> rays(kMemTempAlloc);
        for (const BatchedRaycast& segment : segments)
            rays.push_back(segment);
        return rays;
    }
    // Returns the number of hits, which BatchIntersect packs at the front of results; a slot at or
    // past that count holds no answer. One slot per segment is enough, since a segment reports its
    // nearest hit only. The index -99 marks slots the cast has not written, as no real batch
    // position is negative.
    int Cast(const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results, bool staticOnly = false)
    {
        results.resize_initialized(rays.size(), BatchedRaycastResult{-99, Vector3f(), Vector3f(), 0, 0});
        return GetRaycastInterface()->BatchIntersect(rays, results, 0xFFFFFFFFu, staticOnly);
    }
};

const Vector3f kTop(0.0f, 5.0f, 0.0f);
const Vector3f kBottom(0.0f, -5.0f, 0.0f);
} // namespace

TEST_F(BatchedRaycastTest, ASegmentDownOntoTheGroundHitsItsTopAndTheCallersValuesStayAsTheyWere)
{
    BoxCollider& ground = StaticBox("ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(20.0f, 1.0f, 20.0f));
    ASSERT_NE(GetRaycastInterface(), nullptr);
    // Only the middle segment can hit. The first stops at y = 4, above the ground's top at y = 0,
    // and the third has no length and so no direction. The indices -7, -7 and 12 are arbitrary, to
    // tell the caller's own values from batch positions.
    dynamic_array<BatchedRaycast> rays =
        Segments({{-7, Vector3f(3.0f, 5.0f, 3.0f), Vector3f(3.0f, 4.0f, 3.0f)}, {-7, kTop, kBottom}, {12, kBottom, kBottom}});
    const dynamic_array<BatchedRaycast> before = rays;
    dynamic_array<BatchedRaycastResult> results(kMemTempAlloc);
    ASSERT_EQ(Cast(rays, results), 1);
    // The reported index is the segment's position in the batch, 1 here, and not the -7 the
    // segment carries.
    EXPECT_EQ(results[0].index, 1);
    ExpectNear(results[0].point, Vector3f(0.0f, 0.0f, 0.0f));
    ExpectNear(results[0].normal, Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(results[0].colliderInstanceID, ground.GetInstanceID());
    // Without a body this field falls back to the collider's own ID; the crate in the next test
    // shows the other case.
    EXPECT_EQ(results[0].rigidBodyOrColliderInstanceID, ground.GetInstanceID());
    // The rest of the results is untouched, and so are the segments.
    EXPECT_EQ(results[1].index, -99);
    for (size_t i = 0; i < rays.size(); ++i)
        EXPECT_EQ(rays[i].index, before[i].index);
}

TEST_F(BatchedRaycastTest, TheNearerShapeIsReportedAndStaticOnlyPassesThroughBodiesButNoCastMeetsATrigger)
{
    BoxCollider& ground = StaticBox("ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(20.0f, 1.0f, 20.0f));
    // Going down from y = 5 the segment meets the trigger's top at 4.25, then the crate's at 2.5,
    // then the ground's at 0. Each expected answer below thus depends on what the cast has to pass
    // through.
    Rigidbody& body = DynamicBox("crate", Vector3f(0.0f, 2.0f, 0.0f));
    BoxCollider& trigger = StaticBox("trigger", Vector3f(0.0f, 4.0f, 0.0f), Vector3f(2.0f, 0.5f, 2.0f));
    trigger.SetIsTrigger(true);
    // Switched on so that the scene-wide setting would admit triggers; the batch has to leave them
    // out regardless.
    manager->SetRaycastsHitTriggers(true);
    const dynamic_array<BatchedRaycast> rays = Segments({{0, kTop, kBottom}});
    dynamic_array<BatchedRaycastResult> results(kMemTempAlloc);
    ASSERT_EQ(Cast(rays, results), 1);
    ExpectNear(results[0].point, Vector3f(0.0f, 2.5f, 0.0f));
    EXPECT_EQ(results[0].colliderInstanceID, body.GetGameObject().QueryComponent<BoxCollider>()->GetInstanceID());
    EXPECT_EQ(results[0].rigidBodyOrColliderInstanceID, body.GetInstanceID());
    ASSERT_EQ(Cast(rays, results, true), 1);
    EXPECT_EQ(results[0].colliderInstanceID, ground.GetInstanceID());
}

TEST_F(BatchedRaycastTest, OnlyTheFirstCandidatesOfACrowdedBatchTakePart)
{
    // 300 boxes in a row, one segment down through each.
    dynamic_array<BatchedRaycast> rays(kMemTempAlloc);
    for (int i = 0; i < 300; ++i)
    {
        // Boxes one unit wide stand two units apart, so each segment meets its own box and no
        // other. Without a limit the count would be 300; a box dropped from the candidates costs
        // exactly one hit.
        const float x = i * 2.0f;
        StaticBox("post", Vector3f(x, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
        rays.push_back(BatchedRaycast{i, Vector3f(x, 2.0f, 0.0f), Vector3f(x, -2.0f, 0.0f)});
    }
    dynamic_array<BatchedRaycastResult> results(kMemTempAlloc);
    EXPECT_EQ(Cast(rays, results), static_cast<int>(IRaycast::kMaxBatchColliders));
}

namespace
{
// One cast as job data. The segments are shared and only read, while results and count belong to
// the job, so jobs running together write to no common memory. The segments and the job itself
// must outlive the job's fence.
struct CastJob
{
    const dynamic_array<BatchedRaycast>* rays;
    dynamic_array<BatchedRaycastResult> results{kMemTempAlloc};
    int count = 0;

    static void Run(void* data)
    {
        CastJob& job = *static_cast<CastJob*>(data);
        job.results.resize_initialized(job.rays->size(), BatchedRaycastResult{});
        job.count = GetRaycastInterface()->BatchIntersect(*job.rays, job.results, 0xFFFFFFFFu, false);
    }
};
} // namespace

TEST_F(BatchedRaycastTest, FourJobsCastingAtOnceGetWhatOneGets)
{
    DestroyJobSystem();
    CreateJobSystem(4);
    StaticBox("ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(40.0f, 1.0f, 40.0f));
    // The blocks stand on the ground from y = 0 to 1, with x running from -10 to 9 and z cycling
    // through -4, -2, 0, 2 and 4.
    for (int i = 0; i < 20; ++i)
        StaticBox("block", Vector3f(-10.0f + i, 0.5f, (i % 5) * 2.0f - 4.0f), Vector3f(0.5f, 1.0f, 0.5f));
    dynamic_array<BatchedRaycast> rays(kMemTempAlloc);
    for (int i = 0; i < 400; ++i)
    {
        // A grid of 40 columns and 10 rows; the integer division i / 40 gives the row. Segment 41,
        // for example, starts at x = -11.4, z = -4.8. Each one falls from y = 3 to -1 with a
        // slight lean, so it crosses the ground's top unless a block stops it first.
        const Vector3f start(-12.0f + (i % 40) * 0.6f, 3.0f, -6.0f + (i / 40) * 1.2f);
        rays.push_back(BatchedRaycast{i, start, start + Vector3f(0.3f, -4.0f, 0.2f)});
    }
    CastJob alone;
    alone.rays = &rays;
    CastJob::Run(&alone);
    // Guards against comparing nearly empty results, which would agree without proving anything.
    ASSERT_GT(alone.count, 300);
    // The batch looks only at the candidates near each segment: it answers
    // what testing every candidate for every segment answers.
    {
        MinMaxAABB bounds = GetRaycastInterface()->ComputeBatchAABB(rays);
        bounds.m_Min -= Vector3f(0.00001f, 0.00001f, 0.00001f);
        bounds.m_Max += Vector3f(0.00001f, 0.00001f, 0.00001f);
        // The culling receives bare pointers with no length, so both buffers are sized for the
        // largest number of candidates it may write.
        std::vector<physx::PxOverlapHit> hits(IRaycast::kMaxBatchColliders);
        std::vector<AABB> boxes(IRaycast::kMaxBatchColliders);
        const int candidates = PhysXRaycast::BroadPhaseCulling(AABB(bounds), 0xFFFFFFFFu, false, hits.data(), boxes.data());
        // The 20 blocks and the ground all lie within reach of the batch's bounds.
        ASSERT_EQ(candidates, 21);
        int count = 0;
        for (size_t i = 0; i < rays.size(); ++i)
        {
            if (!GetRaycastInterface()->IntersectAny(rays[i], boxes.data(), candidates))
                continue;
            // The ray takes a unit direction and the length goes in separately, about 4.02 for
            // these segments. A zero-length segment would divide by zero here.
            const Vector3f delta = rays[i].end - rays[i].start;
            BatchedRaycastResult result;
            if (!PhysXRaycast::Intersect(Ray(rays[i].start, delta / Magnitude(delta)), Magnitude(delta), hits.data(), boxes.data(),
                                         candidates, result))
                continue;
            // Checked before results is read, so an extra hit in this loop cannot lead past the
            // hits the batch reported.
            ASSERT_LT(count, alone.count);
            EXPECT_EQ(alone.results[count].index, static_cast<int>(i));
            EXPECT_EQ(alone.results[count].point, result.point);
            EXPECT_EQ(alone.results[count].colliderInstanceID, result.colliderInstanceID);
            // Advances on hits only, in step with the packed results: if segment 0 missed and
            // segment 1 hit, results[0] would carry index 1.
            ++count;
        }
        // Catches the opposite case, hits the batch reported that the full test did not find.
        EXPECT_EQ(count, alone.count);
    }

    CastJob jobs[4];
    JobFence fences[4];
    for (int i = 0; i < 4; ++i)
    {
        jobs[i].rays = &rays;
        ScheduleJobInternal(fences[i], CastJob::Run, &jobs[i]);
    }
    // All fences must complete before the results are read, and before jobs, which lives on this
    // stack frame, goes away.
    for (JobFence& fence : fences)
        CompleteFenceInternal(fence);
    for (const CastJob& job : jobs)
    {
        // An equal count keeps the loop below within both result arrays. Points are compared
        // exactly, since the same segments against an unchanged scene should give the same floats
        // in the same order.
        ASSERT_EQ(job.count, alone.count);
        for (int i = 0; i < job.count; ++i)
        {
            EXPECT_EQ(job.results[i].index, alone.results[i].index);
            EXPECT_EQ(job.results[i].point, alone.results[i].point);
            EXPECT_EQ(job.results[i].colliderInstanceID, alone.results[i].colliderInstanceID);
        }
    }
}

TEST_F(BatchedRaycastTest, WithoutASceneABatchHitsNothing)
{
    StaticBox("ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(20.0f, 1.0f, 20.0f));
    // Comes after the ground is built, so there is geometry under the segment and a count of 0
    // cannot be put down to an empty world. Cast still calls through the raycast interface, which
    // therefore has to exist in this state.
    ScopedNoKit noKit;
    const dynamic_array<BatchedRaycast> rays = Segments({{0, kTop, kBottom}});
    dynamic_array<BatchedRaycastResult> results(kMemTempAlloc);
    EXPECT_EQ(Cast(rays, results), 0);
}

TEST_F(BatchedRaycastTest, AllHitsAreAppendedAndAHitNamesItsBodysGameObject)
{
    GameObject& parent = Make("parent");
    parent.GetTransform().SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    Add<Rigidbody>(parent).SetUseGravity(false);
    // The collider sits on a child while the body is on the parent, so the object of the collider
    // and the object of the body differ.
    GameObject& child = Make("child", &parent.GetTransform());
    Add<BoxCollider>(child);
    BoxCollider& ground = StaticBox("ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(20.0f, 1.0f, 20.0f));
    const IRaycast& raycast = *GetRaycastInterface();
    const Ray down(kTop, Vector3f(0.0f, -1.0f, 0.0f));

    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    // A blank entry placed first shows that RaycastAll appends: one entry plus two hits makes
    // three, and entry 0 keeps its null collider.
    hits.push_back(RaycastHit());
    EXPECT_EQ(raycast.RaycastAll(down, 10.0f, 0xFFFFFFFFu, hits), 2);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, nullptr);

    RaycastHit hit;
    ASSERT_TRUE(raycast.Raycast(down, 10.0f, 0xFFFFFFFFu, hit));
    EXPECT_EQ(raycast.GetGameObjectForRaycastHit(hit), &parent);
    // At x = 5, z = 5 the ray passes beside the child's box and lands on the ground, which reaches
    // 10 units each way. With no body there, the hit names the collider's own object.
    ASSERT_TRUE(raycast.Raycast(Ray(Vector3f(5.0f, 5.0f, 5.0f), Vector3f(0.0f, -1.0f, 0.0f)), 10.0f, 0xFFFFFFFFu, hit));
    EXPECT_EQ(hit.collider, &ground);
    EXPECT_EQ(raycast.GetGameObjectForRaycastHit(hit), &ground.GetGameObject());
    // A hit without a collider has to give null, not a crash.
    EXPECT_EQ(raycast.GetGameObjectForRaycastHit(RaycastHit()), nullptr);
}
