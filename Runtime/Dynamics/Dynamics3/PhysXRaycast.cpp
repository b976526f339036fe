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

const float kWiden = 0.00001f;

// Collects at most its buffer's worth of touches and then ends the query
// (the kit hands a full buffer over and counts it empty again).
class CandidateCallback final : public physx::PxOverlapCallback
{
public:
    CandidateCallback(physx::PxOverlapHit* buffer, uint32_t capacity) : physx::PxOverlapCallback(buffer, capacity) {}
    bool processTouches(const physx::PxOverlapHit*, uint32_t count) override
    {
        m_Full = count;
        return false;
    }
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
    for (const RaycastHit& hit : found)
        hits.push_back(hit);
    return static_cast<int>(found.size());
}

Orvik::GameObject* PhysXRaycast::GetGameObjectForRaycastHit(const RaycastHit& hit) const
{
    if (hit.collider == nullptr)
        return nullptr;
    if (Rigidbody* body = hit.collider->GetRigidbody())
        return body->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}

AABB PhysXRaycast::GetAABB(const physx::PxShape& shape, const physx::PxRigidActor& actor)
{
    const physx::PxBounds3 bounds = physx::PxGeometryQuery::getWorldBounds(shape.getGeometry().any(), ShapePose(shape, actor), 1.0f);
    const Vector3f half = FromPx(bounds.getExtents());
    return AABB(FromPx(bounds.getCenter()), half + Vector3f(kWiden, kWiden, kWiden));
}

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
        if (hits[i].shape != nullptr && hits[i].actor != nullptr)
            boxes[i] = GetAABB(*hits[i].shape, *hits[i].actor);
        else
            boxes[i] = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(-1.0f, -1.0f, -1.0f));
    }
    return count;
}

bool PhysXRaycast::Intersect(const Ray& ray, float length, const physx::PxOverlapHit* hits, const AABB* boxes, int count,
                             BatchedRaycastResult& result)
{
    const Vector3f half = ray.GetDirection() * (length * 0.5f);
    const AABB segment(ray.GetOrigin() + half,
                       Vector3f(std::fabs(half.x) + kWiden, std::fabs(half.y) + kWiden, std::fabs(half.z) + kWiden));
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (int i = 0; i < count; ++i)
    {
        const physx::PxShape* shape = hits[i].shape;
        if (shape == nullptr || hits[i].actor == nullptr || !IntersectAABBAABBInclusive(segment, boxes[i]))
            continue;
        physx::PxRaycastHit hit;
        if (physx::PxGeometryQuery::raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), shape->getGeometry().any(),
                                            ShapePose(*shape, *hits[i].actor), length,
                                            physx::PxHitFlag::ePOSITION | physx::PxHitFlag::eNORMAL, 1, &hit) == 0)
            continue;
        const Vector3f point = FromPx(hit.position);
        const float d = SqrMagnitude(point - ray.GetOrigin());
        const Collider* collider = static_cast<const Collider*>(shape->userData);
        if (d >= best || collider == nullptr || collider->GetIsTrigger())
            continue;
        const Rigidbody* body = collider->GetRigidbody();
        result.point = point;
        result.normal = FromPx(hit.normal);
        result.colliderInstanceID = collider->GetInstanceID();
        result.rigidBodyOrColliderInstanceID = body != nullptr ? body->GetInstanceID() : collider->GetInstanceID();
        best = d;
        found = true;
    }
    return found;
}

int PhysXRaycast::BatchIntersect(const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results,
                                 uint32_t layerMask, bool staticOnly) const
{
    if (rays.empty() || gPhysicsScene == nullptr)
        return 0;
    MinMaxAABB bounds = ComputeBatchAABB(rays);
    bounds.m_Min -= Vector3f(kWiden, kWiden, kWiden);
    bounds.m_Max += Vector3f(kWiden, kWiden, kWiden);
    dynamic_array<physx::PxOverlapHit> hits(kMemTempAlloc);
    hits.resize_uninitialized(kMaxBatchColliders);
    dynamic_array<AABB> boxes(kMemTempAlloc);
    boxes.resize_uninitialized(kMaxBatchColliders);
    const int candidates = BroadPhaseCulling(AABB(bounds), layerMask, staticOnly, hits.data(), boxes.data());
    if (candidates == 0)
        return 0;
    int count = 0;
    for (size_t i = 0; i < rays.size(); ++i)
    {
        const BatchedRaycast& cast = rays[i];
        if (!IntersectAny(cast, boxes.data(), static_cast<size_t>(candidates)))
            continue;
        const Vector3f delta = cast.end - cast.start;
        const float length = Magnitude(delta);
        if (!(length > kMinBatchRayLength))
            continue;
        const Ray ray(cast.start, delta / length);
        BatchedRaycastResult result;
        result.index = static_cast<int32_t>(i);
        if (Intersect(ray, length, hits.data(), boxes.data(), candidates, result) && static_cast<size_t>(count) < results.size())
            results[count++] = result;
    }
    return count;
}
