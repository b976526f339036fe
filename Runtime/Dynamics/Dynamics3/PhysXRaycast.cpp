/*
 * Answers ray queries for the engine through the raycast interface. Single rays and RaycastAll go
 * to the PhysicsManager, while batches take their own path: one overlap query over the box around
 * the whole batch gathers candidate shapes, a grid narrows them down per segment, and exact
 * geometry tests pick the nearest hit. Candidates are known by their index, which links the hit
 * array, the box array and the grid's bits, so these must stay in step. The batch path reads the
 * scene directly and reports one result at most per segment.
 */
#include "Runtime/Dynamics/Dynamics3/PhysXRaycast.h"

#include <cmath>
#include <limits>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxExtensions.h"
#include "External/PhysX/PxGeometry.h"
#include "External/PhysX/PxQueryFiltering.h"
#include "External/PhysX/PxScene.h"
#include "External/PhysX/PxShape.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
PhysXRaycast s_Raycast;

// Margin added to boxes so that flat ones, such as that of an axis-aligned segment, gain some
// thickness and rounding does not lose a touching pair.
const float kWiden = 0.00001f;

// Collects at most its buffer's worth of touches and then ends the query
// (the kit hands a full buffer over and counts it empty again).
class CandidateCallback final : public physx::PxOverlapCallback
{
public:
    CandidateCallback(physx::PxOverlapHit* buffer, uint32_t capacity) : physx::PxOverlapCallback(buffer, capacity) {}
    bool processTouches(const physx::PxOverlapHit*, uint32_t count) override
    {
        // Kept here because the kit resets its own count after handing the buffer over. Returning
        // false ends the query, so touches beyond the capacity are dropped.
        m_Full = count;
        return false;
    }
    // If no batch was handed over, the kit's own count still tells how many touches lie in the
    // buffer.
    uint32_t Count() const { return m_Full != 0 ? m_Full : nbTouches; }

private:
    uint32_t m_Full = 0;
};

physx::PxTransform ShapePose(const physx::PxShape& shape, const physx::PxRigidActor& actor)
{
    return actor.getGlobalPose() * shape.getLocalPose();
}
} // namespace

void PhysXRaycast::InitializeClass()
{
    SetRaycastInterface(&s_Raycast);
}

void PhysXRaycast::CleanupClass()
{
    // Another implementation may have been installed meanwhile; it is left in place.
    if (GetRaycastInterface() == &s_Raycast)
        SetRaycastInterface(nullptr);
}

bool PhysXRaycast::Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastHit& hit) const
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->Raycast(ray, distance, hit, layerMask);
}

int PhysXRaycast::RaycastAll(const Ray& ray, float distance, uint32_t layerMask, dynamic_array<RaycastHit>& hits) const
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return 0;
    const dynamic_array<RaycastHit>& found = manager->RaycastAll(ray, distance, layerMask);
    // Appends to hits, whose earlier contents stay; the return value counts just the new ones.
    for (const RaycastHit& hit : found)
        hits.push_back(hit);
    return static_cast<int>(found.size());
}

Orvik::GameObject* PhysXRaycast::GetGameObjectForRaycastHit(const RaycastHit& hit) const
{
    if (hit.collider == nullptr)
        return nullptr;
    // A collider that belongs to a body reports the body's object, which may be a parent of its
    // own.
    if (Rigidbody* body = hit.collider->GetRigidbody())
        return body->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}

AABB PhysXRaycast::GetAABB(const physx::PxShape& shape, const physx::PxRigidActor& actor)
{
    // The factor 1 asks the kit for unscaled bounds; the margin is added below as a fixed length
    // instead.
    const physx::PxBounds3 bounds = physx::PxGeometryQuery::getWorldBounds(shape.getGeometry().any(), ShapePose(shape, actor), 1.0f);
    const Vector3f half = FromPx(bounds.getExtents());
    return AABB(FromPx(bounds.getCenter()), half + Vector3f(kWiden, kWiden, kWiden));
}

// Both output arrays need room for kMaxBatchColliders entries. The boxes are filled in the order
// of the hits, up to the returned count.
int PhysXRaycast::BroadPhaseCulling(const AABB& box, uint32_t layerMask, bool staticOnly, physx::PxOverlapHit* hits, AABB* boxes)
{
    physx::PxScene* scene = gPhysicsScene;
    if (scene == nullptr)
        return 0;
    const physx::PxQueryFlags flags = staticOnly
                                          ? (physx::PxQueryFlag::eSTATIC | physx::PxQueryFlag::ePREFILTER)
                                          : (physx::PxQueryFlag::eSTATIC | physx::PxQueryFlag::eDYNAMIC | physx::PxQueryFlag::ePREFILTER);
    CastFilter filter(physx::PxQueryHitType::eTOUCH, nullptr, layerMask, false);
    CandidateCallback candidates(hits, kMaxBatchColliders);
    const physx::PxBoxGeometry geometry(ToPx(box.GetExtent()));
    scene->overlap(geometry, physx::PxTransform(ToPx(box.GetCenter())), candidates, physx::PxQueryFilterData(flags), &filter);
    const int count = static_cast<int>(candidates.Count());
    for (int i = 0; i < count; ++i)
    {
        // An incomplete hit keeps its slot so that indices still match. Its box is inverted
        // (minimum 1, maximum -1), and the exact test skips it for its null pointers.
        if (hits[i].shape != nullptr && hits[i].actor != nullptr)
            boxes[i] = GetAABB(*hits[i].shape, *hits[i].actor);
        else
            boxes[i] = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(-1.0f, -1.0f, -1.0f));
    }
    return count;
}

namespace
{
// The nearest hit of the segment on the candidates listed (all of them
// without a list), in candidate order.
bool IntersectCandidates(const Ray& ray, float length, const physx::PxOverlapHit* hits, const AABB* boxes, const uint8_t* list, int count,
                         BatchedRaycastResult& result)
{
    // Half the segment is both the offset to its middle and, made positive, its box extent: from
    // the origin along x with length 10, the box is centred at (5, 0, 0) and reaches 5 each way in
    // x, plus the margin.
    const Vector3f half = ray.GetDirection() * (length * 0.5f);
    const AABB segment(ray.GetOrigin() + half,
                       Vector3f(std::fabs(half.x) + kWiden, std::fabs(half.y) + kWiden, std::fabs(half.z) + kWiden));
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (int k = 0; k < count; ++k)
    {
        const int i = list != nullptr ? list[k] : k;
        const physx::PxShape* shape = hits[i].shape;
        // The cheap box test comes first to spare the kit's raycast for shapes the segment cannot
        // reach.
        if (shape == nullptr || hits[i].actor == nullptr || !IntersectAABBAABBInclusive(segment, boxes[i]))
            continue;
        physx::PxRaycastHit hit;
        if (physx::PxGeometryQuery::raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), shape->getGeometry().any(),
                                            ShapePose(*shape, *hits[i].actor), length,
                                            physx::PxHitFlag::ePOSITION | physx::PxHitFlag::eNORMAL, 1, &hit) == 0)
            continue;
        const Vector3f point = FromPx(hit.position);
        // Squared distances order hits the same way as distances, without a square root.
        const float d = SqrMagnitude(point - ray.GetOrigin());
        const Collider* collider = static_cast<const Collider*>(shape->userData);
        // On equal distance the earlier candidate stays, which makes the candidate order part of
        // the result. Triggers and shapes without a collider do not count as hits and do not hide
        // those behind them.
        if (d >= best || collider == nullptr || collider->GetIsTrigger())
            continue;
        const Rigidbody* body = collider->GetRigidbody();
        result.point = point;
        result.normal = FromPx(hit.normal);
        result.colliderInstanceID = collider->GetInstanceID();
        // Falls back to the collider's own id when there is no body. The result's index is left to
        // the caller.
        result.rigidBodyOrColliderInstanceID = body != nullptr ? body->GetInstanceID() : collider->GetInstanceID();
        best = d;
        found = true;
    }
    return found;
}

// The candidates' boxes binned into a grid over the batch's box, so that a
// segment looks only at the candidates near it: each cell holds, as bits in
// candidate order, the candidates whose box reaches into it. A segment's
// cells give a superset of the candidates its box touches, which the exact
// tests then narrow down, so the answers are those of testing every one.
class CandidateGrid
{
public:
    static const int kCells = 16;
    static const int kFewCandidates = 8;
    // One bit per candidate in 64-bit words, so kMaxBatchColliders must be a multiple of 64 or the
    // last candidates would have no bit.
    static const int kWords = IRaycast::kMaxBatchColliders / 64;

    // A few candidates share one cell: looking at each is cheaper than the grid.
    CandidateGrid(const MinMaxAABB& bounds, int candidates) : m_Cells(kMemTempAlloc)
    {
        // Eight candidates still share one cell; nine get up to 16 cells per axis.
        const int cells = candidates > kFewCandidates ? kCells : 1;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float extent = bounds.m_Max[axis] - bounds.m_Min[axis];
            m_Origin[axis] = bounds.m_Min[axis];
            // A flat axis gets a single cell and scale zero, which avoids dividing by nearly
            // nothing and sends its values to cell 0.
            m_Count[axis] = extent > 1e-6f ? cells : 1;
            m_Scale[axis] = extent > 1e-6f ? cells / extent : 0.0f;
        }
        m_Cells.resize_initialized(static_cast<size_t>(m_Count[0]) * m_Count[1] * m_Count[2] * kWords, 0);
    }
    void Add(int candidate, const AABB& box)
    {
        int lo[3], hi[3];
        Range(box.GetMin(), box.GetMax(), lo, hi);
        // Sets the candidate's bit in the cells its box spans; candidate 70 is bit 6 of word 1.
        for (int z = lo[2]; z <= hi[2]; ++z)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int x = lo[0]; x <= hi[0]; ++x)
                    m_Cells[Cell(x, y, z) + candidate / 64] |= uint64_t(1) << (candidate % 64);
    }
    // The candidates of every cell the box reaches into.
    void Collect(const Vector3f& min, const Vector3f& max, uint64_t* mask) const
    {
        int lo[3], hi[3];
        Range(min, max, lo, hi);
        // Cleared first, so the caller can reuse the same mask for segment after segment.
        for (int w = 0; w < kWords; ++w)
            mask[w] = 0;
        for (int z = lo[2]; z <= hi[2]; ++z)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int x = lo[0]; x <= hi[0]; ++x)
                {
                    const uint64_t* cell = &m_Cells[Cell(x, y, z)];
                    for (int w = 0; w < kWords; ++w)
                        mask[w] |= cell[w];
                }
    }

private:
    // Offset of a cell's first word, with x running fastest, then y, then z. With 16 cells per
    // axis, cell (1, 2, 3) is number (3 * 16 + 2) * 16 + 1 = 801, multiplied by kWords.
    size_t Cell(int x, int y, int z) const { return ((static_cast<size_t>(z) * m_Count[1] + y) * m_Count[0] + x) * kWords; }
    int Index(float value, int axis) const
    {
        // With an extent of 32 in 16 cells the scale is 0.5, so a value 5 above the origin gives
        // 2.5 and lands in cell 2.
        const float f = (value - m_Origin[axis]) * m_Scale[axis];
        // Values outside the grid are clamped to its edge cells, for boxes and segments alike, so
        // two overlapping ranges still share a cell. The negated comparison also catches NaN, and
        // the upper check comes before the cast so that a huge value cannot overflow int.
        if (!(f > 0.0f))
            return 0;
        if (f >= static_cast<float>(m_Count[axis] - 1))
            return m_Count[axis] - 1;
        return static_cast<int>(f);
    }
    void Range(const Vector3f& min, const Vector3f& max, int* lo, int* hi) const
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            lo[axis] = Index(min[axis], axis);
            hi[axis] = Index(max[axis], axis);
        }
    }

    Vector3f m_Origin;
    Vector3f m_Scale;
    int m_Count[3];
    dynamic_array<uint64_t> m_Cells;
};
} // namespace

bool PhysXRaycast::Intersect(const Ray& ray, float length, const physx::PxOverlapHit* hits, const AABB* boxes, int count,
                             BatchedRaycastResult& result)
{
    // A null list makes the test run over the candidates from 0 to count - 1, without a grid.
    return IntersectCandidates(ray, length, hits, boxes, nullptr, count, result);
}

// Returns the number of hits written to the front of results, which the caller must have sized
// beforehand; entries past that number are not touched.
int PhysXRaycast::BatchIntersect(const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results,
                                 uint32_t layerMask, bool staticOnly) const
{
    if (rays.empty() || gPhysicsScene == nullptr)
        return 0;
    MinMaxAABB bounds = ComputeBatchAABB(rays);
    bounds.m_Min -= Vector3f(kWiden, kWiden, kWiden);
    bounds.m_Max += Vector3f(kWiden, kWiden, kWiden);
    dynamic_array<physx::PxOverlapHit> hits(kMemTempAlloc);
    // Left uninitialized, since just the entries below the returned candidate count are read.
    hits.resize_uninitialized(kMaxBatchColliders);
    dynamic_array<AABB> boxes(kMemTempAlloc);
    boxes.resize_uninitialized(kMaxBatchColliders);
    const int candidates = BroadPhaseCulling(AABB(bounds), layerMask, staticOnly, hits.data(), boxes.data());
    if (candidates == 0)
        return 0;
    CandidateGrid grid(bounds, candidates);
    for (int c = 0; c < candidates; ++c)
        grid.Add(c, boxes[c]);
    int count = 0;
    uint64_t mask[CandidateGrid::kWords];
    // Indices are stored as bytes, so kMaxBatchColliders must not exceed 256.
    uint8_t near[kMaxBatchColliders];
    for (size_t i = 0; i < rays.size(); ++i)
    {
        const BatchedRaycast& cast = rays[i];
        const Vector3f half = (cast.end - cast.start) * 0.5f;
        const Vector3f centre = cast.start + half;
        const Vector3f extent(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
        // Room for the exact tests' own rounding and widening.
        const Vector3f reach = extent * 1.0001f + Vector3f(4.0f * kWiden, 4.0f * kWiden, 4.0f * kWiden);
        grid.Collect(centre - reach, centre + reach, mask);
        // Unlike the box used for collecting, this one is not widened; it decides whether the
        // segment deserves exact tests.
        const AABB segment(centre, extent);
        int listed = 0;
        bool touches = false;
        for (int w = 0; w < CandidateGrid::kWords; ++w)
        {
            // Visits the set bits from lowest to highest: for binary 10100 it yields 2, then
            // clears that bit and yields 4. The list is therefore ascending, which keeps ties
            // resolved as in a test of the full candidate array.
            for (uint64_t bits = mask[w]; bits != 0; bits &= bits - 1)
            {
                const int c = w * 64 + __builtin_ctzll(bits);
                near[listed++] = static_cast<uint8_t>(c);
                touches = touches || IntersectAABBAABBInclusive(segment, boxes[c]);
            }
        }
        if (!touches)
            continue;
        const float length = Magnitude(cast.end - cast.start);
        // Rejects segments too short to have a usable direction before the division by length
        // below; the negated form rejects NaN too.
        if (!(length > kMinBatchRayLength))
            continue;
        const Ray ray(cast.start, (cast.end - cast.start) / length);
        BatchedRaycastResult result;
        // Segments that miss leave no entry, so the index is what ties a result back to its cast.
        result.index = static_cast<int32_t>(i);
        // Once results is full, further hits are dropped and not counted.
        if (IntersectCandidates(ray, length, hits.data(), boxes.data(), near, listed, result) &&
            static_cast<size_t>(count) < results.size())
            results[count++] = result;
    }
    return count;
}
