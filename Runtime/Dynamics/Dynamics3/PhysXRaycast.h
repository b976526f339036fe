// The ray casts other subsystems make through IRaycast: single and all-hit
// casts through the physics manager, the game object of a hit, and batches
// of short segments answered with one scene query for the whole batch.
#pragma once

#include "Runtime/Interfaces/IRaycast.h"

namespace physx
{
class PxRigidActor;
class PxShape;
struct PxOverlapHit;
} // namespace physx

class PhysXRaycast : public IRaycast
{
public:
    // Publishes the one instance as the IRaycast; the clean-up publishes null.
    static void InitializeClass();
    static void CleanupClass();

    // Reads the scene and nothing else: several threads may cast batches at
    // once while the scene does not change (between steps, with the main
    // thread waiting for them). Without a scene, no results.
    int BatchIntersect(const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results, uint32_t layerMask,
                       bool staticOnly) const override;
    bool Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastHit& hit) const override;
    int RaycastAll(const Ray& ray, float distance, uint32_t layerMask, dynamic_array<RaycastHit>& hits) const override;
    Orvik::GameObject* GetGameObjectForRaycastHit(const RaycastHit& hit) const override;

    // The shapes on the mask's layers in the box (at most kMaxBatchColliders,
    // into hits), and each one's world box, widened by 0.00001.
    static int BroadPhaseCulling(const AABB& box, uint32_t layerMask, bool staticOnly, physx::PxOverlapHit* hits, AABB* boxes);
    static AABB GetAABB(const physx::PxShape& shape, const physx::PxRigidActor& actor);
    // The nearest hit of the segment on a candidate that is no trigger.
    static bool Intersect(const Ray& ray, float length, const physx::PxOverlapHit* hits, const AABB* boxes, int count,
                          BatchedRaycastResult& result);
};
