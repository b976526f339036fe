/*
 * Adds the pull or push of the scene's wind zones to particle velocities. AllocateAndCache copies
 * the zones into the state as plain records in world space, with the pulse already worked into
 * their strength; Update then reads only those records, and FreeCache releases them. Update brings
 * each zone into the particles' space and either adds one constant step or hands over to
 * ApplyRadialForce.
 */
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"

#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const float kMinRadialDistance = 0.00001f;

// The zone's main strength pulsing with three cosines of the game time.
float PulsingStrength(const WindZone& zone, float tau)
{
    // At tau 0 the cosines sum to 3, so a pulse magnitude of 0.5 and a main strength of 2 give (3
    // * 0.333 * 0.5 + 1) * 2, about 3. A magnitude well above 1 can turn the strength negative for
    // a while, which reverses the force.
    const float phi = zone.GetWindPulseFrequency() * tau;
    const float waves = std::cos(0.05f * phi) + (std::cos(phi) + std::cos(0.375f * phi));
    return (waves * 0.333f * zone.GetWindPulseMagnitude() + 1.0f) * zone.GetWindMain();
}
} // namespace

void ExternalForcesModule::AllocateAndCache(const ParticleSystemReadOnlyState&, ParticleSystemState& state) const
{
    // Releases the records of an earlier call and zeroes the count, so the early returns below
    // leave an empty cache that Update skips.
    FreeCache(state);
    if (WindManager::s_WindManager == nullptr)
        return;
    WindManager::WindZoneList& zones = WindManager::GetInstance().GetList();
    // This count only sizes the block. Zones without a game object are skipped later, so fewer
    // records may be filled, and numWindZones takes the filled number because the rest stays
    // uninitialized.
    int count = 0;
    for (WindManager::WindZoneList::iterator it = zones.begin(); it != zones.end(); ++it)
        ++count;
    if (count == 0)
        return;
    const TimeManager* time = static_cast<const TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
    const float tau = static_cast<float>(time != nullptr ? time->GetCurTime() : 0.0) * 3.1415927f;
    state.windZones = static_cast<ParticleSystemWindZone*>(
        ORVIK_MALLOC_ALIGNED(kMemTempAlloc, sizeof(ParticleSystemWindZone) * static_cast<size_t>(count), 16));
    int n = 0;
    for (WindManager::WindZoneList::iterator it = zones.begin(); it != zones.end(); ++it)
    {
        const WindZone& zone = *it->GetData();
        const Orvik::GameObject* go = zone.GetGameObjectPtr();
        if (go == nullptr)
            continue;
        const Matrix4x4f localToWorld = go->GetTransform().GetLocalToWorldMatrix();
        ParticleSystemWindZone& record = state.windZones[n++];
        record.position = localToWorld.GetPosition();
        record.direction = localToWorld.GetAxisZ();
        record.mode = zone.GetMode();
        record.radius = zone.GetRadius();
        record.strength = PulsingStrength(zone, tau);
    }
    state.numWindZones = n;
}

void ExternalForcesModule::FreeCache(ParticleSystemState& state)
{
    if (state.windZones != nullptr)
        ORVIK_FREE(kMemTempAlloc, state.windZones);
    state.windZones = nullptr;
    state.numWindZones = 0;
}

void ExternalForcesModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                                  ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt) const
{
    if (state.numWindZones <= 0)
        return;
    // The records are in world space. Particles that move with the transform are simulated in its
    // local space, so the zones are carried there by the inverse; otherwise they are used as they
    // are.
    Matrix4x4f matrix = Matrix4x4f::identity;
    if (readOnlyState.moveWithTransform)
        InvertMatrix4x4_General3D(state.localToWorld.GetPtr(), matrix.GetPtr());
    const AABB bounds(state.minMaxAABB);
    for (int k = 0; k < state.numWindZones; ++k)
    {
        const ParticleSystemWindZone& zone = state.windZones[k];
        const float s = zone.strength * multiplier;
        if (zone.mode == WindZone::kSpherical)
        {
            const Vector3f centre = matrix.MultiplyPoint3(zone.position);
            // The falloff is 0 from the radius outwards, so a zone whose sphere misses the
            // particles' bounds can be skipped whole. The bounds must be in the same space as the
            // centre.
            if (IntersectAABBSphere(bounds, Sphere(centre, zone.radius)))
                ApplyRadialForce(particles, fromIndex, toIndex, centre, zone.radius, s, dt);
        }
        else if (zone.mode == WindZone::kDirectional)
        {
            // A direction takes no translation, and the step does not depend on position, so it is
            // computed once for all particles.
            const Vector3f step = matrix.MultiplyVector3(zone.direction) * (s * dt);
            for (size_t i = fromIndex; i < toIndex; ++i)
                particles.velocity[i] += step;
        }
    }
}

void ApplyRadialForce(ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, const Vector3f& centre, float radius, float s,
                      float dt)
{
    // No radius, no pull: 0 / 0 would give the centre's particles NaN.
    if (radius == 0.0f || std::isnan(radius))
        return;
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const Vector3f d = centre - particles.position[i];
        const float length = Magnitude(d);
        // A particle practically at the centre has no usable direction and gets no push, which
        // also avoids dividing by zero.
        const Vector3f u = length > kMinRadialDistance ? d / length : Vector3f::zero;
        float w = length / radius;
        // Without the upper clamp a particle at twice the radius would get 1 - 4 = -3 and be
        // driven the other way. Inside, at distance 5 of radius 10, the falloff is 0.75; with s 2
        // and dt 0.1 the velocity gains 0.15 towards the centre.
        w = w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
        const float falloff = 1.0f - w * w;
        particles.velocity[i] += u * (s * falloff * dt);
    }
}
