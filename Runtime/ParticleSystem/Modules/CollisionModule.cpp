/*
 * Finds the planes that particles hit and bounces, slows, ages or kills the particles there.
 * Update fills one CollisionRecord per particle, from the planes that AllocateAndCache stored in
 * the state or from raycasts into the world, and PerformPlaneCollisions then turns the records
 * into new positions and velocities. With a plane cache only a window of particles is traced in
 * each update and the others read the cache; nextParticleToTrace and rayBudget in the state carry
 * that window from one update to the next. In plane mode AllocateAndCache has to run before
 * Update.
 */
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"

#include <algorithm>
#include <cfloat>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A record's distance meaning "no plane".
const float kNoPlane = FLT_MAX;

// The module's settings for one Update, with bounce and dampen already turned into their
// complements and the kill speed squared.
struct ParticleSystemCollisionParameters
{
    float oneMinusBounce;
    float energyLossOnCollision;
    float minKillSpeedSqr;
    float particleRadius;
    float oneMinusDampen;
    // Null means no caching: every particle gets its own ray, which covers exactly this step's
    // movement.
    PlaneColliderCache_dense_hashmap* planeCache;
    IRaycast* raycaster;
    uint64_t rayBudget;
    uint64_t rayStartIndex;
    float voxelSize;
};

// What one particle may hit in this step, stored at the particle's own index. A plane distance of
// kNoPlane marks a particle without a plane.
struct CollisionRecord
{
    Plane plane;
    // True when the ray covered just this step's path, so its hit is taken without testing again
    // whether the step crosses the plane.
    bool exactHit;
    int32_t colliderInstanceID;
    int32_t rigidBodyOrColliderInstanceID;
};

// The records plus three counts; when all the counts are zero, Update skips the response and no
// record is read.
struct CollisionInfo
{
    uint64_t numRays = 0;
    uint64_t numCachedReads = 0;
    uint64_t numPlaneHits = 0;
    dynamic_array<CollisionRecord> records = dynamic_array<CollisionRecord>(kMemTempAlloc);
};

// Without world the two ids are left unwritten; PlaneCollision sets them itself when a plane is
// touched.
void ClearRecord(CollisionRecord& record, bool world)
{
    record.plane.distance = kNoPlane;
    record.exactHit = false;
    if (world)
        record.colliderInstanceID = record.rigidBodyOrColliderInstanceID = -1;
}

void PlaneCollision(CollisionInfo& info, const ParticleSystemState& state, const ParticleSystemParticles& particles,
                    const ParticleSystemCollisionParameters& parameters, size_t fromIndex)
{
    const size_t count = particles.array_size();
    info.records.resize_uninitialized(count);
    for (size_t i = fromIndex; i < count; ++i)
    {
        CollisionRecord& record = info.records[i];
        ClearRecord(record, false);
        for (int p = 0; p < state.numCollisionPlanes; ++p)
        {
            const Plane& plane = state.collisionPlanes[p];
            // The particle touches when its centre is no further from the plane than its radius: a
            // distance of 0.3 with radius 0.5 is a hit, and so is any point behind the plane. The
            // first plane in array order wins.
            if (Dot(plane.normal, particles.position[i]) + plane.distance <= parameters.particleRadius)
            {
                record.plane = plane;
                // Id 0 stands for "no collider" and keeps CalculateCollisionResponse from adding a
                // collision event.
                record.colliderInstanceID = record.rigidBodyOrColliderInstanceID = 0;
                ++info.numPlaneHits;
                break;
            }
        }
    }
}

// Expects positions already moved by this step: it goes back along the total velocity, animated
// part included, to where the step began.
Vector3f PreviousPosition(const ParticleSystemParticles& particles, size_t i, float dt)
{
    return particles.position[i] - (particles.velocity[i] + particles.animatedVelocity[i]) * dt;
}

void ReadCache(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, const ParticleSystemParticles& particles,
               const ParticleSystemCollisionParameters& parameters, CollisionInfo& info, size_t from, size_t to, float dt)
{
    for (size_t i = from; i < to; ++i)
    {
        CollisionRecord& record = info.records[i];
        // Cleared before the lookup because resize_uninitialized left the record without a value,
        // and the response step reads every record from fromIndex on.
        ClearRecord(record, true);
        Vector3f position = particles.position[i];
        Vector3f prev = PreviousPosition(particles, i, dt);
        if (readOnlyState.moveWithTransform)
        {
            // The cache is keyed in world space, so a system simulated in local space converts
            // both ends of the step first.
            position = state.localToWorld.MultiplyPoint3(position);
            prev = state.localToWorld.MultiplyPoint3(prev);
        }
        parameters.planeCache->Find(prev, position - prev, record.plane, record.colliderInstanceID, record.rigidBodyOrColliderInstanceID,
                                    parameters.voxelSize);
    }
}

// Fills the records from fromIndex on: by raycast inside the window [windowStart, windowEnd), from
// the cache outside it. Without a cache the window is the whole range and the budget does not
// limit it.
void WorldCollision(CollisionInfo& info, const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                    const ParticleSystemParticles& particles, const ParticleSystemCollisionParameters& parameters, size_t fromIndex,
                    uint32_t layerMask, float dt)
{
    const size_t count = particles.array_size();
    const bool cached = parameters.planeCache != nullptr;
    size_t windowStart = fromIndex;
    size_t windowEnd = count;
    if (cached)
    {
        windowStart = static_cast<size_t>(std::min<uint64_t>(parameters.rayStartIndex, count));
        // Capping the budget at count before adding keeps a huge budget from wrapping the sum.
        // With 100 particles, start 90 and budget 30, the end is 120, cut to 100: 10 rays, and the
        // 90 particles before the window read the cache.
        const uint64_t end = parameters.rayStartIndex + std::min<uint64_t>(parameters.rayBudget, count);
        windowEnd = static_cast<size_t>(std::min<uint64_t>(end, count));
        windowEnd = std::max(windowEnd, windowStart);
    }
    info.records.resize_uninitialized(count);
    info.numCachedReads = (windowStart - fromIndex) + (count - windowEnd);
    info.numRays = windowEnd - windowStart;
    if (info.numRays > 0)
    {
        dynamic_array<BatchedRaycast> rays(kMemTempAlloc);
        dynamic_array<BatchedRaycastResult> results(kMemTempAlloc);
        rays.resize_uninitialized(info.numRays);
        results.resize_uninitialized(info.numRays);
        const float length = std::max(4.0f * parameters.voxelSize, parameters.voxelSize);
        for (size_t i = windowStart; i < windowEnd; ++i)
        {
            BatchedRaycast& ray = rays[i - windowStart];
            const Vector3f prev = PreviousPosition(particles, i, dt);
            ray.index = static_cast<int32_t>(i);
            ray.start = prev;
            if (!cached)
                ray.end = particles.position[i];
            else
            {
                const Vector3f travel = particles.position[i] - prev;
                const float travelLength = Magnitude(travel);
                // A cached ray runs four voxel sizes along the travel, so it can find a plane
                // before the particle reaches it. With a voxel size of 0.5 and a travel of 0.1,
                // the travel is scaled by 2 / 0.1 = 20. A particle that did not move gets a ray of
                // length zero instead of a division by zero.
                ray.end = travelLength > 0.0f ? prev + travel * (length / travelLength) : prev;
            }
            CollisionRecord& record = info.records[i];
            ClearRecord(record, true);
            record.exactHit = !cached;
            if (readOnlyState.moveWithTransform)
            {
                ray.start = state.localToWorld.MultiplyPoint3(ray.start);
                ray.end = state.localToWorld.MultiplyPoint3(ray.end);
            }
        }
        const int answered = parameters.raycaster->BatchIntersect(rays, results, layerMask, cached);
        // The interface's count and ray indices are not trusted beyond the batch.
        const size_t hits = answered > 0 ? std::min(static_cast<size_t>(answered), results.size()) : 0;
        for (size_t h = 0; h < hits; ++h)
        {
            BatchedRaycastResult& result = results[h];
            if (result.index < 0 || static_cast<uint64_t>(result.index) >= info.numRays)
                continue;
            if (readOnlyState.moveWithTransform)
            {
                result.point = state.worldToLocal.MultiplyPoint3(result.point);
                result.normal = state.worldToLocal.MultiplyVector3(result.normal);
            }
            const BatchedRaycast& ray = rays[static_cast<size_t>(result.index)];
            CollisionRecord& record = info.records[windowStart + static_cast<size_t>(result.index)];
            // The distance is chosen so that Dot(normal, X) + distance is 0 at the hit point.
            record.plane = Plane(result.normal, -Dot(result.normal, result.point));
            record.colliderInstanceID = result.colliderInstanceID;
            record.rigidBodyOrColliderInstanceID = result.rigidBodyOrColliderInstanceID;
            // Keyed by the world-space ray; the plane is in simulation space.
            if (cached)
                parameters.planeCache->Replace(ray.start, ray.end - ray.start, record.plane, record.colliderInstanceID,
                                               record.rigidBodyOrColliderInstanceID, parameters.voxelSize);
        }
    }
    // Runs after the rays, so planes they have just put in the cache can already be found here.
    if (cached && windowStart != fromIndex)
        ReadCache(readOnlyState, state, particles, parameters, info, fromIndex, windowStart, dt);
    if (cached && windowEnd != count)
        ReadCache(readOnlyState, state, particles, parameters, info, windowEnd, count, dt);
}

// P is the position after the step, V the total velocity, H the contact point and N the plane's
// normal, all in simulation space. Offset and velocity are each mirrored at the plane, scaled by 1
// - dampen, and then keep only the bounce share of their normal part.
void CalculateCollisionResponse(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state,
                                ParticleSystemParticles& particles, size_t i, const ParticleSystemCollisionParameters& parameters,
                                const Vector3f& P, const Vector3f& V, const Vector3f& H, const Vector3f& N, int colliderInstanceID,
                                int rigidBodyOrColliderInstanceID)
{
    const Vector3f toParticle = P - H;
    const float a = -2.0f * Dot(toParticle, N);
    const Vector3f r = (toParticle + N * a) * parameters.oneMinusDampen;
    const float b = Dot(N, r);
    // With P - H = (1, -1, 0), N = (0, 1, 0), no dampen and bounce 0.5: a = 2, r = (1, 1, 0), b =
    // 1, and the particle ends at H + (1, 0.5, 0).
    particles.position[i] = H + r - N * (b * parameters.oneMinusBounce);
    const float f = -2.0f * Dot(V, N);
    const Vector3f w = (V + N * f) * parameters.oneMinusDampen;
    const float g = Dot(N, w);
    // V includes the animated velocity, so it is taken off again before storing.
    particles.velocity[i] = w - N * (g * parameters.oneMinusBounce) - particles.animatedVelocity[i];
    RecordEmitAtEvent(state.collisionSubEmitters, state.numCollisionSubEmitters, readOnlyState, state, particles,
                      kParticleSystemSubTypeCollision, i);
    // The loss is a share of the start lifetime, not of what is left: 0.2 of a start lifetime of 5
    // takes 1 away. A result below zero makes the caller kill the particle.
    particles.lifetime[i] -= parameters.energyLossOnCollision * particles.startLifetime[i];
    if (particles.usesCollisionEvents && colliderInstanceID != 0)
    {
        // The event reports V, the velocity before the bounce, and is converted to world space
        // when the simulation is local.
        Vector3f intersection = H, normal = N, velocity = V;
        if (readOnlyState.moveWithTransform)
        {
            intersection = state.localToWorld.MultiplyPoint3(intersection);
            normal = state.localToWorld.MultiplyVector3(normal);
            velocity = state.localToWorld.MultiplyVector3(velocity);
        }
        particles.collisionEvents.AddEvent(
            ParticleCollisionEvent(intersection, normal, velocity, colliderInstanceID, rigidBodyOrColliderInstanceID));
    }
}

void PerformPlaneCollisions(bool isWorld, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state,
                            ParticleSystemParticles& particles, const ParticleSystemCollisionParameters& parameters, CollisionInfo& info,
                            size_t fromIndex, float dt)
{
    // World hits are lifted a tiny step off the surface; for planes the offset is the radius, so
    // the particle's edge touches and not its centre.
    const float offset = isWorld ? 1e-5f : parameters.particleRadius;
    size_t n = particles.array_size();
    for (size_t i = fromIndex; i < n;)
    {
        const CollisionRecord& record = info.records[i];
        // Comparing floats for equality works here because the marker is assigned as it is and
        // never calculated.
        if (record.plane.distance == kNoPlane)
        {
            ++i;
            continue;
        }
        const Vector3f P = particles.position[i];
        const Vector3f V = particles.velocity[i] + particles.animatedVelocity[i];
        const Vector3f N = record.plane.normal;
        const float d = record.plane.distance;
        Vector3f hit;
        if (isWorld)
        {
            const Vector3f D = V * dt;
            const float h = Dot(N, D);
            // A plane from the cache or from a lengthened ray counts only when the particle moves
            // against its normal.
            if (!record.exactHit && h >= 0.0f)
            {
                ++i;
                continue;
            }
            // f is the share of the step at which the plane is crossed. For the plane y = 0, a
            // step from y = 3 to y = -1 has h = -4 and f = -3 / -4 = 0.75.
            const float f = -(d + Dot(N, P - D)) / h;
            // Outside 0 to 1 the crossing lies before or beyond this step, so the particle has not
            // reached that plane now.
            if (!record.exactHit && (f < 0.0f || f > 1.0f))
            {
                ++i;
                continue;
            }
            hit = (P - D) + D * f + N * offset;
        }
        else
        {
            const float s = d + Dot(N, P);
            const float h = Dot(N, V);
            // Movement parallel to the plane, h = 0, never meets it and would divide by zero
            // below.
            if (s > offset || h == 0.0f)
            {
                ++i;
                continue;
            }
            // Slides along V to where the centre is exactly offset away from the plane: with s =
            // 0.2, offset 0.5 and h = -3 the factor is -0.1, and the distance becomes 0.2 + 0.3 =
            // 0.5.
            hit = P + V * (-(s - offset) / h);
        }
        CalculateCollisionResponse(readOnlyState, state, particles, i, parameters, P, V, hit, N, record.colliderInstanceID,
                                   record.rigidBodyOrColliderInstanceID);
        const float speedSqr = SqrMagnitude(particles.velocity[i] + particles.animatedVelocity[i]);
        if (particles.lifetime[i] < 0.0f || speedSqr < parameters.minKillSpeedSqr)
        {
            // The last particle takes slot i when this one is killed, so its record has to move
            // along, and before the call, while n - 1 still names it. The variable record refers
            // to this same slot and must not be read after this. i is not advanced, so the moved
            // particle is handled next.
            info.records[i] = info.records[n - 1];
            KillParticle(readOnlyState, state, particles, i, n);
            continue;
        }
        ++i;
    }
    particles.array_resize(n);
}
} // namespace

void CollisionModule::AllocateAndCache(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state) const
{
    // Frees the planes of an earlier call first; without this, calling twice would leak them.
    FreeCache(state);
    const Matrix4x4f& m = readOnlyState.moveWithTransform ? state.worldToLocal : Matrix4x4f::identity;
    Transform* transforms[kMaxNumPlanes];
    int count = 0;
    for (int i = 0; i < kMaxNumPlanes; ++i)
    {
        // Empty slots are skipped, so the planes are stored without gaps and count can be less
        // than kMaxNumPlanes.
        if (Object* object = GetPlaneTransform(i))
            transforms[count++] = static_cast<Transform*>(object);
    }
    if (count == 0)
        return;
    state.collisionPlanes = static_cast<Plane*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, sizeof(Plane) * static_cast<size_t>(count), 16));
    for (int i = 0; i < count; ++i)
    {
        const Vector3f p = m.MultiplyPoint3(transforms[i]->GetPosition());
        // The plane faces along the transform's own up axis, brought into simulation space.
        const Vector3f n = m.MultiplyVector3(RotateVectorByQuat(transforms[i]->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f)));
        const float d = -Dot(n, p);
        float invLength = 1.0f;
        const Vector3f unit = NormalizeRobust(n, invLength);
        // n may not have unit length after the matrix, so the distance is scaled by the same
        // factor as the normal: n = (0, 2, 0) through y = 3 gives d = -6, and with 0.5 that
        // becomes -3. The memory is raw, hence the placement new.
        new (&state.collisionPlanes[i]) Plane(unit, d * invLength);
    }
    state.numCollisionPlanes = count;
}

// Resets the pointer and the count, so a second call does nothing and PlaneCollision finds no
// planes.
void CollisionModule::FreeCache(ParticleSystemState& state)
{
    if (state.collisionPlanes != nullptr)
        ORVIK_FREE(kMemTempAlloc, state.collisionPlanes);
    state.collisionPlanes = nullptr;
    state.numCollisionPlanes = 0;
}

void CollisionModule::Update(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state,
                             ParticleSystemParticles& particles, size_t fromIndex, float dt)
{
    const size_t count = particles.array_size();
    // Returns before the state is touched, so the ray budget and the next particle to trace stay
    // as they were.
    if (fromIndex >= count)
        return;
    particles.SetUsesCollisionEvents(collisionMessages);
    ParticleSystemCollisionParameters parameters;
    parameters.oneMinusBounce = 1.0f - bounce;
    parameters.energyLossOnCollision = energyLossOnCollision;
    parameters.minKillSpeedSqr = minKillSpeed * minKillSpeed;
    parameters.particleRadius = particleRadius;
    parameters.oneMinusDampen = 1.0f - dampen;
    parameters.planeCache = quality >= 1 ? &planeColliderCache : nullptr;
    parameters.raycaster = GetRaycastInterface();
    parameters.rayBudget = state.rayBudget;
    // The window goes on where the last update stopped, and starts over at fromIndex once that
    // index is past the end. It never starts below fromIndex, which keeps the cached-read count in
    // WorldCollision from wrapping.
    parameters.rayStartIndex = state.nextParticleToTrace < count ? std::max<uint64_t>(state.nextParticleToTrace, fromIndex) : fromIndex;
    parameters.voxelSize = voxelSize;
    CollisionInfo info;
    if (type != kCollisionPlanes)
    {
        // Without a raycast interface the counts stay zero and the particles pass through
        // unchanged.
        if (parameters.raycaster != nullptr)
            WorldCollision(info, readOnlyState, state, particles, parameters, fromIndex, collidesWith.m_Bits, dt);
    }
    else
        PlaneCollision(info, state, particles, parameters, fromIndex);
    // With start 30 and budget 30 the next update begins at 60. A sum at or past the particle
    // count makes it start over.
    state.nextParticleToTrace = parameters.rayBudget + parameters.rayStartIndex;
    // Uncached tracing can use more rays than the budget, and the unsigned difference would wrap,
    // so it stops at 0. A budget of 30 with 10 rays used leaves 20.
    state.rayBudget = info.numRays >= parameters.rayBudget ? 0 : parameters.rayBudget - info.numRays;
    if (info.numRays + info.numCachedReads + info.numPlaneHits != 0)
    {
        PerformPlaneCollisions(type != kCollisionPlanes, readOnlyState, state, particles, parameters, info, fromIndex, dt);
        if (particles.usesCollisionEvents)
            particles.collisionEvents.SortCollisionEventThreadArray();
    }
}
