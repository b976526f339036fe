// The vehicles' suspension casts and their update: suspension, slips, the
// installed tire model, wheel spin and the velocity changes of the body.
#include <algorithm>
#include <cmath>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxBatchQuery.h"
#include "External/PhysX/PxMaterial.h"
#include "External/PhysX/PxScene.h"
#include "External/PhysX/PxShape.h"
#include "External/PhysX/PxVehicle.h"

namespace physx
{
namespace
{
const float kTwoPi = 6.28318530717958647692f;
// The slip step the tire model's slope is measured over.
const float kSlopeSlip = 1e-3f;

// An update may write velocities only to a body that is in a scene and not kinematic. A null actor
// gives false, so callers need no check of their own.
bool Drivable(const PxRigidDynamic* actor)
{
    return actor != nullptr && actor->getScene() != nullptr && (actor->getRigidDynamicFlags() & PxRigidDynamicFlag::eKINEMATIC) == 0;
}

// A vector shorter than 1e-12, or one whose length is NaN, becomes the zero vector instead of
// being divided by almost nothing. LineOf and MeasureWheel pass that zero on as "no direction".
PxVec3 Normalised(const PxVec3& v)
{
    const float length = v.magnitude();
    return length > 1e-12f ? v * (1.0f / length) : PxVec3();
}

// The suspension line of wheel i in the world: from the top of the tire at
// full compression to its bottom at full droop.
struct SuspensionLine
{
    PxVec3 start;
    PxVec3 direction;
    float length = 0.0f;
};

// Wheel offsets are relative to the centre of mass, so massFrame must be the actor's pose times
// its mass-local pose. With compression 0.1, droop 0.2 and radius 0.3, the line starts 0.4 before
// the wheel's rest centre and is 0.9 long, so it ends 0.5 past it: droop plus radius.
SuspensionLine LineOf(const PxTransform& massFrame, const PxVehicleWheelsSimData& sim, uint32_t i)
{
    const PxVehicleSuspensionData& suspension = sim.getSuspensionData(i);
    const float radius = sim.getWheelData(i).mRadius;
    const PxVec3 travel = Normalised(sim.getSuspTravelDirection(i));
    SuspensionLine line;
    line.start = massFrame.transform(sim.getWheelCentreOffset(i) - travel * (suspension.mMaxCompression + radius));
    line.direction = massFrame.q.rotate(travel);
    line.length = std::max(0.0f, suspension.mMaxCompression + suspension.mMaxDroop + 2.0f * radius);
    return line;
}

// The friction table's surface for the ground's material: the one naming it,
// else the one naming none, else the first.
uint32_t SurfaceOf(const PxVehicleSurfaceToTireFrictions& frictions, const PxShape* shape)
{
    // Stays null for a missing shape or one without materials; then no row can match by name and
    // the fallback decides. Only the shape's first material is looked at.
    PxMaterial* material = nullptr;
    if (shape != nullptr && shape->getNbMaterials() > 0)
        shape->getMaterials(&material, 1);
    // With rows A, none, B: material B gives 2 although the nameless row comes earlier, and an
    // unknown material gives 1. Without a nameless row the unknown one gives 0.
    uint32_t fallback = 0;
    bool haveFallback = false;
    for (uint32_t s = 0; s < frictions.getSurfaceTypeCount(); ++s)
    {
        const PxMaterial* named = frictions.getSurfaceMaterial(s);
        if (named != nullptr && named == material)
            return s;
        if (named == nullptr && !haveFallback)
        {
            fallback = s;
            haveFallback = true;
        }
    }
    return fallback;
}

// The inertia is diagonal only in the mass frame, so the torque is turned into that frame, scaled
// per axis and turned back. An inverse of 0 means the body gains no spin about that axis.
PxVec3 ApplyInverseInertia(const PxQuat& frame, const PxVec3& inverseInertia, const PxVec3& torque)
{
    const PxVec3 local = frame.rotateInv(torque);
    return frame.rotate(PxVec3(local.x * inverseInertia.x, local.y * inverseInertia.y, local.z * inverseInertia.z));
}

// A mass or moment of 0 stands for an infinite one, so its inverse must be 0 and not a division by
// zero. Negative, infinite and NaN values end up the same way.
float InverseOrZero(float value)
{
    return value > 0.0f && std::isfinite(value) ? 1.0f / value : 0.0f;
}

// What one wheel keeps through the sub-steps of an update.
struct WheelState
{
    bool enabled = false;
    bool grounded = false;
    SuspensionLine line;
    // Points into the caller's raycast results, not at a copy, and is set only together with
    // grounded; test grounded before following it.
    const PxRaycastHit* hit = nullptr;
    // Travel from the rest position, positive when compressed, kept between minus the maximum
    // droop and the maximum compression.
    float jounce = 0.0f;
    float friction = 0.0f;
    uint32_t surfaceType = 0xFFFFFFFFu;
    PxVec3 suspensionPoint;
    PxVec3 tirePoint;
    PxVec3 longitudinal;
    PxVec3 lateral;
    // This and the two slips are rewritten in each sub-step, so the report shows the values of the
    // last one.
    float springForce = 0.0f;
    float longSlip = 0.0f;
    float latSlip = 0.0f;
};

// Runs the installed shader and hands back its torque and two forces, or zeros when it can't be
// run or gives unusable numbers. PxVehicleUpdates calls it twice per grounded wheel and sub-step,
// so a shader that changes its own data would see both calls.
void CallTireModel(PxVehicleComputeTireForce shader, const void* data, float friction, float longSlip, float latSlip, float omega,
                   float radius, float restLoad, float load, float gravity, float& torque, float& longForce, float& latForce)
{
    float align = 0.0f;
    torque = longForce = latForce = 0.0f;
    // The negated comparisons also catch NaN. Both values are divisors below, so without gravity
    // or sprung mass a tire gives no force.
    if (shader == nullptr || !(restLoad > 0.0f) || !(gravity > 0.0f))
        return;
    // The load goes in both as it is and relative to rest: 4500 on a rest load of 3000 is passed
    // as 1.5.
    shader(data, friction, longSlip, latSlip, 0.0f, omega, radius, InverseOrZero(radius), restLoad, load / restLoad, load, gravity,
           1.0f / gravity, torque, longForce, latForce, align);
    // One bad output drops all three, so the wheel never gets a torque without the matching force
    // on the body.
    if (!std::isfinite(torque) || !std::isfinite(longForce) || !std::isfinite(latForce))
        torque = longForce = latForce = 0.0f;
}
} // namespace

// Queues one ray per wheel and runs them in a single batch, leaving each vehicle a pointer to its
// own stretch of the results. Call it before PxVehicleUpdates, and keep the buffer alive and
// unchanged until that has run, since the update reads the hits through the pointer.
void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, uint32_t nbVehicles, PxVehicleNoDrive** vehicles, uint32_t nbSceneQueryResults,
                                 PxRaycastResult* sceneQueryResults, const bool* vehiclesToRaycast)
{
    // The batch writes to the buffer in its own descriptor, so a different pointer here would
    // leave the vehicles reading entries that these rays never fill.
    if (batchQuery == nullptr || (nbVehicles > 0 && vehicles == nullptr) || sceneQueryResults != batchQuery->getDesc().raycastResults)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER,
                  "PxVehicleSuspensionRaycasts: no batch, no vehicles, or results that are not the batch's own buffer.");
        return;
    }
    const uint32_t room = std::min(nbSceneQueryResults, batchQuery->getDesc().maxRaycasts);
    uint32_t next = 0;
    for (uint32_t v = 0; v < nbVehicles; ++v)
    {
        PxVehicleNoDrive* vehicle = vehicles[v];
        if (vehicle == nullptr)
            continue;
        // Cleared before any of the skips below, so a vehicle that gets no rays this time is
        // updated as being in the air rather than on old hits.
        vehicle->m_SuspensionResults = nullptr;
        if (vehiclesToRaycast != nullptr && !vehiclesToRaycast[v])
            continue;
        PxRigidDynamic* actor = vehicle->getRigidDynamicActor();
        if (actor == nullptr || actor->getScene() == nullptr)
            continue;
        const uint32_t wheels = vehicle->getNbWheels();
        // A vehicle gets rays for all its wheels or for none. With room for 10 and vehicles of 4,
        // 4, 4 and 2 wheels, the third is refused at 8 taken, but the fourth still fits.
        if (next + wheels > room)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleSuspensionRaycasts: no room for the rays of vehicle %u (%u of %u taken).",
                      v, next, room);
            continue;
        }
        const PxTransform massFrame = actor->getGlobalPose() * actor->getCMassLocalPose();
        const PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
        // Must be taken before the wheel loop moves next on: wheel i later reads entry i from
        // here.
        vehicle->m_SuspensionResults = sceneQueryResults + next;
        for (uint32_t i = 0; i < wheels; ++i)
        {
            const SuspensionLine line = LineOf(massFrame, sim, i);
            // A disabled wheel keeps its entry but looks at no actor.
            const bool casts = !sim.getIsWheelDisabled(i) && line.direction.dot(line.direction) > 0.5f && line.start.isFinite();
            const PxQueryFilterData filter(sim.getSceneQueryFilterData(i), casts ? (PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC) : 0);
            // A wheel that doesn't cast still queues a harmless ray of length 0 with no actor
            // types, because leaving it out would shift the results of the wheels after it. The
            // zero direction from a missing travel direction is replaced here too.
            batchQuery->raycast(casts ? line.start : actor->getGlobalPose().p, casts ? line.direction : PxVec3(0.0f, -1.0f, 0.0f),
                                casts ? line.length : 0.0f, filter, vehicle);
            ++next;
        }
    }
    // Runs even when some vehicles were skipped; until this call the pointers handed out above
    // lead to entries not yet filled.
    batchQuery->execute();
}

namespace
{
// A wheel's state before the sub-steps: its suspension line and the points
// its forces act on, and from its suspension raycast whether it touches the
// ground, its jounce, the surface's friction and the tire's directions on it
// (cast: the wheel's raycast result, if any).
void MeasureWheel(WheelState& state, const PxVehicleNoDrive* vehicle, uint32_t i, const PxRaycastResult* cast, const PxTransform& pose,
                  const PxTransform& massFrame, const PxVehicleSurfaceToTireFrictions& frictionPairs)
{
    const PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    state.enabled = !sim.getIsWheelDisabled(i);
    if (!state.enabled)
        return;
    const PxVehicleSuspensionData& suspension = sim.getSuspensionData(i);
    const float radius = sim.getWheelData(i).mRadius;
    state.line = LineOf(massFrame, sim, i);
    // The value for a wheel in the air, which hangs at full droop; a hit replaces it below.
    state.jounce = -suspension.mMaxDroop;
    state.suspensionPoint = massFrame.transform(sim.getSuspForceAppPointOffset(i));
    state.tirePoint = massFrame.transform(sim.getTireForceAppPointOffset(i));
    // No results, no blocking hit and a hit beyond the line all leave the wheel in the air.
    if (cast != nullptr && cast->hasBlock && cast->block.distance <= state.line.length)
    {
        state.hit = &cast->block;
        state.grounded = true;
        // With compression 0.1, droop 0.2 and radius 0.3, a hit at 0.7 gives 0 (rest), one at 0.9
        // gives -0.2, and one at 0.55 would give 0.15 but is held at 0.1.
        state.jounce = std::min(suspension.mMaxCompression,
                                std::max(-suspension.mMaxDroop, suspension.mMaxCompression + 2.0f * radius - cast->block.distance));
        const uint32_t surface = SurfaceOf(frictionPairs, cast->block.shape);
        state.surfaceType = frictionPairs.getSurfaceTypeId(surface);
        // The friction is looked up by the table's row, not by the surface type id stored above,
        // which is only reported.
        state.friction = frictionPairs.getFriction(surface, sim.getTireData(i).mType);
        // The wheel's heading turned by its steer, flat on the ground.
        const float steer = vehicle->getSteerAngle(i);
        // Steer 0 points along the actor's +Z and a positive angle turns towards +X. The actor's
        // pose is used, not the mass frame, whose principal axes may be turned against the body.
        const PxVec3 heading = pose.q.rotate(PxVec3(std::sin(steer), 0.0f, std::cos(steer)));
        const PxVec3 normal = Normalised(cast->block.normal);
        // Taking away the part along the normal leaves the heading in the ground plane. If the
        // heading runs straight along the normal, this and the lateral direction become zero and
        // the tire pushes the body nowhere.
        state.longitudinal = Normalised(heading - normal * normal.dot(heading));
        state.lateral = Normalised(normal.cross(state.longitudinal));
    }
}

// The wheels' query results after the step: the suspension, the wheel's
// local pose, and for a grounded wheel its contact and tire forces' inputs.
void ReportWheels(const PxVehicleNoDrive* vehicle, const PxRigidDynamic* actor, const WheelState* states, uint32_t wheels,
                  PxVehicleWheelQueryResult& query)
{
    const PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    const PxTransform massLocal = actor->getCMassLocalPose();
    // The caller's array may be shorter than the vehicle's wheel count; wheels beyond it are not
    // reported.
    const uint32_t reported = std::min(wheels, query.wheelCount);
    for (uint32_t i = 0; i < reported; ++i)
    {
        const WheelState& state = states[i];
        PxWheelQueryResult& result = query.wheelQueryResults[i];
        // Resetting first means a disabled wheel, or the contact fields of one in the air, can't
        // show values from an earlier update.
        result = PxWheelQueryResult();
        if (!state.enabled)
            continue;
        result.suspLineStart = state.line.start;
        result.suspLineDir = state.line.direction;
        result.suspLineLength = state.line.length;
        result.isInAir = !state.grounded;
        result.suspJounce = state.jounce;
        result.steerAngle = vehicle->getSteerAngle(i);
        const PxVec3 travel = Normalised(sim.getSuspTravelDirection(i));
        const float half = 0.5f * result.steerAngle;
        // Compression moves the wheel against the travel direction, hence the minus. The
        // mass-local pose then brings the result from the mass frame into the actor's frame.
        result.localPose = PxTransform(massLocal.transform(sim.getWheelCentreOffset(i) - travel * state.jounce),
                                       massLocal.q * PxQuat(0.0f, std::sin(half), 0.0f, std::cos(half)));
        if (!state.grounded)
            continue;
        result.tireContactShape = state.hit->shape;
        result.tireSurfaceType = state.surfaceType;
        result.tireContactPoint = state.hit->position;
        result.tireContactNormal = state.hit->normal;
        result.tireFriction = state.friction;
        result.suspSpringForce = state.springForce;
        result.tireLongitudinalDir = state.longitudinal;
        result.tireLateralDir = state.lateral;
        result.longitudinalSlip = state.longSlip;
        result.lateralSlip = state.latSlip;
    }
}
} // namespace

// For each awake, drivable vehicle this measures the wheels once, integrates suspension, tires and
// spin in sub-steps on local copies of the velocities, and writes the body's velocities back at
// the end. The pose isn't moved here, so contacts, jounce and force points stay fixed through the
// sub-steps.
void PxVehicleUpdates(float timestep, const PxVec3& gravity, const PxVehicleSurfaceToTireFrictions& frictionPairs, uint32_t nbVehicles,
                      PxVehicleNoDrive** vehicles, PxVehicleWheelQueryResult* vehicleWheelQueryResults, void*)
{
    if (!std::isfinite(timestep) || !(timestep > 0.0f) || !gravity.isFinite() || (nbVehicles > 0 && vehicles == nullptr))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleUpdates: a time step not above 0, gravity not finite, or no vehicles.");
        return;
    }
    const float g = gravity.magnitude();
    for (uint32_t v = 0; v < nbVehicles; ++v)
    {
        PxVehicleNoDrive* vehicle = vehicles[v];
        if (vehicle == nullptr)
            continue;
        PxRigidDynamic* actor = vehicle->getRigidDynamicActor();
        // A skipped vehicle also keeps its old entry in the query results, as the report is never
        // reached.
        if (!Drivable(actor) || actor->isSleeping())
            continue;
        const PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
        PxVehicleWheelsDynData& dyn = vehicle->mWheelsDynData;
        const uint32_t wheels = vehicle->getNbWheels();
        const PxTransform pose = actor->getGlobalPose();
        const PxTransform massFrame = pose * actor->getCMassLocalPose();
        const float inverseMass = InverseOrZero(actor->getMass());
        const PxVec3 inertia = actor->getMassSpaceInertiaTensor();
        const PxVec3 inverseInertia(InverseOrZero(inertia.x), InverseOrZero(inertia.y), InverseOrZero(inertia.z));
        PxVec3 velocity = actor->getLinearVelocity();
        PxVec3 angular = actor->getAngularVelocity();
        // The step adds gravity after the vehicles; the sub-steps see it
        // come in bit by bit, and it is taken out again at the end.
        const PxVec3 fall = (actor->getActorFlags() & PxActorFlag::eDISABLE_GRAVITY) ? PxVec3() : gravity;

        // Speed along the actor's own +Z without its sign, so reversing picks sub-steps just as
        // driving forward does.
        const float forwardSpeed = std::fabs(velocity.dot(pose.q.rotate(PxVec3(0.0f, 0.0f, 1.0f))));
        // With a threshold of 5, 3 sub-steps below and 1 above, a speed of 4 gives 3 and exactly 5
        // gives 1. A step of 0.06 in 3 parts makes h 0.02.
        const uint32_t steps = forwardSpeed < sim.getSubStepThreshold() ? sim.getSubStepsBelow() : sim.getSubStepsAbove();
        const float h = timestep / static_cast<float>(std::max(1u, steps));

        // One slot per wheel on the stack, so a vehicle's wheel count must not exceed
        // PX_MAX_NB_WHEELS.
        WheelState states[PX_MAX_NB_WHEELS];
        for (uint32_t i = 0; i < wheels; ++i)
            MeasureWheel(states[i], vehicle, i, vehicle->m_SuspensionResults != nullptr ? &vehicle->m_SuspensionResults[i] : nullptr, pose,
                         massFrame, frictionPairs);

        for (uint32_t step = 0; step < steps; ++step)
        {
            // The wheels' changes are collected here and applied after the loop, so all wheels of
            // a sub-step see the same body velocity and their order doesn't favour one.
            PxVec3 deltaVelocity, deltaAngular;
            for (uint32_t i = 0; i < wheels; ++i)
            {
                WheelState& state = states[i];
                if (!state.enabled)
                    continue;
                const PxVehicleSuspensionData& suspension = sim.getSuspensionData(i);
                const PxVehicleWheelData& wheel = sim.getWheelData(i);
                const float omega = dyn.getWheelRotationSpeed(i);
                float tireTorque = 0.0f, stiffness = 0.0f;
                state.springForce = 0.0f;
                state.longSlip = state.latSlip = 0.0f;
                if (state.grounded)
                {
                    const PxVec3 suspensionVelocity = velocity + angular.cross(state.suspensionPoint - massFrame.p);
                    // Positive while the body's point moves along the line towards the ground, so
                    // the damper adds force in compression and takes it away in rebound.
                    const float compressionSpeed = suspensionVelocity.dot(state.line.direction);
                    // At jounce 0 the spring already carries its sprung weight. For mass 300, g
                    // 10, strength 30000, jounce 0.02, damper 4000 and speed 0.1 this is 3000 +
                    // 600 + 400 = 4000.
                    const float force = suspension.mSprungMass * g + suspension.mSpringStrength * state.jounce +
                                        suspension.mSpringDamperRate * compressionSpeed;
                    // The ground can push but not pull, so a fast rebound gives 0 and no negative
                    // force.
                    state.springForce = std::isfinite(force) ? std::max(0.0f, force) : 0.0f;

                    const PxVec3 contactVelocity = velocity + angular.cross(state.hit->position - massFrame.p);
                    const float vLong = contactVelocity.dot(state.longitudinal);
                    const float vLat = contactVelocity.dot(state.lateral);
                    // The floor keeps both slips from blowing up when the car is almost at rest.
                    const float denominator = std::max(std::fabs(vLong), sim.getMinLongSlipDenominator());
                    // A rim speed of 11 over ground at 10 gives 0.1; a locked wheel at that speed
                    // gives -1.
                    state.longSlip = (omega * wheel.mRadius - vLong) / denominator;
                    state.latSlip = std::atan2(vLat, denominator);
                    const float restLoad = suspension.mSprungMass * g;
                    float longForce = 0.0f, latForce = 0.0f;
                    CallTireModel(dyn.getTireForceShaderFunction(), dyn.getTireForceShaderData(i), state.friction, state.longSlip,
                                  state.latSlip, omega, wheel.mRadius, restLoad, state.springForce, g, tireTorque, longForce, latForce);
                    // The tire model's slope against spin, for a stable spin update.
                    float slopeTorque = 0.0f, slopeLong = 0.0f, slopeLat = 0.0f;
                    CallTireModel(dyn.getTireForceShaderFunction(), dyn.getTireForceShaderData(i), state.friction,
                                  state.longSlip + kSlopeSlip, state.latSlip, omega, wheel.mRadius, restLoad, state.springForce, g,
                                  slopeTorque, slopeLong, slopeLat);
                    // The slope is force per slip. One unit of spin changes the slip by radius /
                    // denominator, and the force acts at the radius, hence radius squared: slope
                    // 50000, radius 0.5 and denominator 10 give 1250. A falling slope is cut to 0,
                    // so it can't shrink the divisor of the spin update.
                    stiffness = std::max(0.0f, (slopeLong - longForce) / kSlopeSlip) * wheel.mRadius * wheel.mRadius / denominator;

                    // The line runs towards the ground and the spring pushes the body away from
                    // it, hence the minus.
                    const PxVec3 suspensionForce = state.line.direction * -state.springForce;
                    const PxVec3 tireForce = state.longitudinal * longForce + state.lateral * latForce;
                    deltaVelocity = deltaVelocity + (suspensionForce + tireForce) * (inverseMass * h);
                    // Each force has its own point of action, and the levers are taken from the
                    // centre of mass, where the velocities are kept.
                    const PxVec3 torque =
                        (state.suspensionPoint - massFrame.p).cross(suspensionForce) + (state.tirePoint - massFrame.p).cross(tireForce);
                    deltaAngular = deltaAngular + ApplyInverseInertia(massFrame.q, inverseInertia, torque) * h;
                }
                // The spin, implicit in the damping and the tire's slope.
                const float drive = vehicle->getDriveTorque(i);
                const float brake = std::fabs(vehicle->getBrakeTorque(i));
                // Stiffness and damping act as extra inertia. With inertia 1, h 0.01 and stiffness
                // 1250 the divisor is 13.5 before damping, so a stiff tire can't throw the spin
                // past its balance in one step.
                const float effective = wheel.mMOI + h * (stiffness + wheel.mDampingRate);
                float spin = omega + h * (drive + tireTorque - wheel.mDampingRate * omega) / effective;
                const float braking = h * brake / effective;
                // The brake can stop the wheel but not turn it backwards: with braking 0.8, a spin
                // of 0.5 becomes 0, 3 becomes 2.2 and -3 becomes -2.2.
                spin = std::fabs(spin) <= braking ? 0.0f : spin - (spin > 0.0f ? braking : -braking);
                // A spin that isn't finite is dropped, and the wheel keeps its last speed and
                // angle.
                if (std::isfinite(spin))
                {
                    dyn.setWheelRotationSpeed(i, spin);
                    // Wrapped to less than one turn either way, so the angle doesn't lose
                    // precision on a long drive; a wheel rolling backwards may hold a negative
                    // angle.
                    dyn.setWheelRotationAngle(i, std::fmod(dyn.getWheelRotationAngle(i) + spin * h, kTwoPi));
                }
            }
            velocity = velocity + deltaVelocity + fall * h;
            angular = angular + deltaAngular;
        }
        // Only the wheels' effect remains; leaving the gravity in would make the scene's step
        // apply it twice.
        velocity = velocity - fall * timestep;
        // Both velocities are written or neither, so one bad value leaves the body moving as
        // before.
        if (velocity.isFinite() && angular.isFinite())
        {
            actor->setLinearVelocity(velocity, false);
            actor->setAngularVelocity(angular, false);
        }

        // The results are optional, for the whole call or for one vehicle, and are indexed like
        // vehicles, so a null vehicle still takes up an entry.
        if (vehicleWheelQueryResults == nullptr || vehicleWheelQueryResults[v].wheelQueryResults == nullptr)
            continue;
        ReportWheels(vehicle, actor, states, wheels, vehicleWheelQueryResults[v]);
    }
}
} // namespace physx
