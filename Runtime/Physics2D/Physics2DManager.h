// The manager of 2D physics (the engine's IPhysics2D): the lists of bodies
// and effectors that take part in the fixed step and the per-frame update,
// the fixed step itself (step the world, write body poses back into their
// transforms, report collisions) and the per-frame interpolation and
// extrapolation of body transforms. Created by the module; main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/LinkedList.h"

class Collider2D;
class Effector2D;
class Rigidbody2D;
class RigidbodyMovementState2D;

class Physics2DManager : public IPhysics2D
{
public:
    // Transforms deeper than this share the last bucket.
    static constexpr int kDepthBucketCount = 64;
    // The marker of a removed ignore pair.
    static const std::pair<const Collider2D*, const Collider2D*> kIgnorePairDeletedKey;

    Physics2DManager();
    ~Physics2DManager() override;

    void FixedUpdate() override;
    void DynamicUpdate() override;
    MonoObject* ConvertCollision2DToScripting(Collision2D* collision) override;
    bool Raycast(const Ray& ray, float distance, uint32_t mask, RaycastHit2D& hit) const override;
    Orvik::GameObject* GetGameObjectForRaycastHit(const RaycastHit2D& hit) const override;

    // A body joins (or moves to) the bucket of its transform's depth.
    void AddRigidbodyUpdates(Rigidbody2D* body);
    // A body leaves its bucket and the interpolation list.
    void RemoveRigidbodyUpdates(Rigidbody2D* body);
    void AddEffectorUpdates(ListNode<Effector2D>& effector);
    void RemoveEffectorUpdates(ListNode<Effector2D>& effector);
    // ---- contacts (the world's listener keeps the records)
    void SetColliderCollisions(Collider2D* collider, int mode);
    void DestroyColliderCollisions(Collider2D* collider);
    void DestroyRigidbodyCollisions(Rigidbody2D* rigidbody);
    bool IsTouching(Collider2D* a, Collider2D* b) const;
    bool IsTouchingLayers(Collider2D* collider, int layerMask) const;
    void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore);
    bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const;
    void DestroyColliderIgnoreCollisions(Collider2D* collider);

    // ---- queries (layer mask: bit n admits layer n; depths: the range of
    // the colliders' z). The "All" forms append and return the count; the
    // forms with a capacity write at most that many; the single forms answer
    // the first collider (the lowest z) or null.
    int Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth, RaycastHit2D* results,
                 int capacity);
    int LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                    dynamic_array<RaycastHit2D>* results);
    int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth, float maxDepth,
                RaycastHit2D* results, int capacity);
    int RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth, float maxDepth,
                   dynamic_array<RaycastHit2D>* results);
    int CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask, float minDepth,
                   float maxDepth, RaycastHit2D* results, int capacity);
    int CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask, float minDepth,
                      float maxDepth, dynamic_array<RaycastHit2D>* results);
    // The angle in degrees.
    int BoxCast(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction, float distance, int layerMask,
                float minDepth, float maxDepth, RaycastHit2D* results, int capacity);
    int BoxCastAll(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction, float distance, int layerMask,
                   float minDepth, float maxDepth, dynamic_array<RaycastHit2D>* results);
    // A 3D ray through the depths of the 2D world (results emptied first),
    // nearest depth along the ray first.
    int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask, RaycastHit2D* results,
                           int capacity) const;
    int GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                              dynamic_array<RaycastHit2D>* results) const;
    Collider2D* OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth);
    int OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth, dynamic_array<Collider2D*>* results);
    Collider2D* OverlapCircle(const Vector2f& centre, float radius, int layerMask, float minDepth, float maxDepth);
    int OverlapCircleAll(const Vector2f& centre, float radius, int layerMask, float minDepth, float maxDepth,
                         dynamic_array<Collider2D*>* results);
    Collider2D* OverlapArea(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth);
    int OverlapAreaAll(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth,
                       dynamic_array<Collider2D*>* results);

    // Switches the transform-changed message of every collider class.
    void SetTransformMessageEnabled(bool enable);

    bool GetTransformMessageEnabled() const { return m_TransformMessageEnabled; }
    bool GetListsChanged() const { return m_ListsChanged; }
    const std::vector<int>& GetColliderClasses() const { return m_ColliderClasses; }
    List<Rigidbody2D>& GetDepthBucket(int depth) { return m_DepthBuckets[depth]; }
    List<RigidbodyMovementState2D>& GetInterpolationList() { return m_InterpolationList; }

private:
    struct PairHash
    {
        size_t operator()(const std::pair<const Collider2D*, const Collider2D*>& pair) const
        {
            return std::hash<const void*>()(pair.first) * 31u ^ std::hash<const void*>()(pair.second);
        }
    };
    void SetColliderMessages(bool enable, bool withBodies);

    std::unordered_map<std::pair<const Collider2D*, const Collider2D*>, unsigned, PairHash> m_IgnorePairs;
    List<Rigidbody2D> m_DepthBuckets[kDepthBucketCount];
    List<RigidbodyMovementState2D> m_InterpolationList;
    List<Effector2D> m_EffectorUpdates;
    std::vector<int> m_ColliderClasses;
    bool m_TransformMessageEnabled;
    bool m_ListsChanged;
};
