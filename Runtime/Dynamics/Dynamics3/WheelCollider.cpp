/*
 * Attaches wheels to a rigid body as slots of one shared PhysX no-drive vehicle and computes their
 * tyre forces from two friction curves. Create finds the body, then fills a disabled slot or
 * rebuilds the vehicle one wheel larger; Cleanup gives the slot back and frees the vehicle when no
 * enabled wheel remains. The Rigidbody holds the vehicle, its index and the query results, while a
 * wheel knows its body and slot number. Property setters store their value first and touch the kit
 * only when the wheel is initialized.
 */
#include "Runtime/Dynamics/Dynamics3/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxVehicle.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManagerVehicles.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

// A curve type other than these two leaves the fields as they were.
void WheelFrictionCurve::SetToDefault(int curveType)
{
    if (curveType == kForwardCurve)
    {
        m_ExtremumSlip = 0.4f;
        m_ExtremumValue = 1.0f;
        m_AsymptoteSlip = 0.8f;
        m_AsymptoteValue = 0.5f;
        m_Stiffness = 1.0f;
    }
    else if (curveType == kSidewaysCurve)
    {
        m_ExtremumSlip = 0.2f;
        m_ExtremumValue = 1.0f;
        m_AsymptoteSlip = 0.5f;
        m_AsymptoteValue = 0.75f;
        m_Stiffness = 1.0f;
    }
}

// Lets the tyre callback reject a curve with a NaN or an infinity before it reaches the
// simulation.
bool WheelFrictionCurve::IsFinite() const
{
    return std::isfinite(m_ExtremumSlip) && std::isfinite(m_ExtremumValue) && std::isfinite(m_AsymptoteSlip) &&
           std::isfinite(m_AsymptoteValue) && std::isfinite(m_Stiffness);
}

namespace
{
// The curve's value at a slip: a cubic rise to the extremum, a smooth step
// down (or up) to the asymptote, then flat.
float EvaluateCurve(float slip, const WheelFrictionCurve& curve)
{
    // The curve is the same for both directions; the callers put the sign back with SlipSign.
    // Neither division below can be by zero: the first branch needs an extremum slip above x, so
    // above 0, and the second an asymptote slip above the extremum slip.
    const float x = std::fabs(slip);
    if (x < curve.m_ExtremumSlip)
    {
        const float t = x / curve.m_ExtremumSlip;
        // The cubic is 0 at t = 0 and 1 at t = 1, where its slope is 0, so it joins the next piece
        // without a kink. On the default forward curve a slip of 0.2 gives t = 0.5 and 0.5 + 0.25
        // - 0.125 = 0.625.
        return (t + t * t - t * t * t) * curve.m_ExtremumValue;
    }
    if (x < curve.m_AsymptoteSlip)
    {
        const float t = (x - curve.m_ExtremumSlip) / (curve.m_AsymptoteSlip - curve.m_ExtremumSlip);
        // On the default forward curve a slip of 0.6 gives t = 0.5, a step of 0.5 and the value 1
        // - 0.5 * 0.5 = 0.75.
        return curve.m_ExtremumValue + (curve.m_AsymptoteValue - curve.m_ExtremumValue) * (3.0f * t * t - 2.0f * t * t * t);
    }
    return curve.m_AsymptoteValue;
}

float SlipSign(float slip)
{
    // Zero slip counts as positive.
    return slip < 0.0f ? -1.0f : 1.0f;
}
} // namespace

// Called by the kit for a wheel's tyre. It looks up both curves, limits the combined grip, scales
// by load and stiffness and answers with the two forces and the torque on the wheel.
void VehicleComputeTireForce(const void* shaderData, float, float longSlip, float latSlip, float, float, float wheelRadius, float, float,
                             float, float tireLoad, float, float, float& wheelTorque, float& tireLongForceMag, float& tireLatForceMag,
                             float& tireAlignMoment)
{
    // If the kit's callback type ever changes, the build stops here.
    static_assert(std::is_same_v<decltype(&VehicleComputeTireForce), physx::PxVehicleComputeTireForce>);
    // Zeroed first so that each early return below means no force. The alignment moment is left at
    // zero throughout.
    wheelTorque = 0.0f;
    tireLongForceMag = 0.0f;
    tireLatForceMag = 0.0f;
    tireAlignMoment = 0.0f;
    if (shaderData == nullptr)
        return;
    // The shader data is the address of m_ForwardFriction, and the sideways curve is read as the
    // element after it. The class must therefore keep m_SidewaysFriction directly behind
    // m_ForwardFriction.
    const WheelFrictionCurve& forward = static_cast<const WheelFrictionCurve*>(shaderData)[0];
    const WheelFrictionCurve& sideways = static_cast<const WheelFrictionCurve*>(shaderData)[1];
    if (!std::isfinite(longSlip) || !std::isfinite(latSlip) || !std::isfinite(tireLoad) || !std::isfinite(wheelRadius) ||
        !forward.IsFinite() || !sideways.IsFinite())
        return;

    float g = SlipSign(longSlip) * EvaluateCurve(longSlip, forward);
    // The lateral force opposes its slip, while the longitudinal one has the sign of its slip.
    float h = -SlipSign(latSlip) * EvaluateCurve(latSlip, sideways);
    const float gn = g / forward.m_ExtremumValue;
    const float hn = h / sideways.m_ExtremumValue;
    // Both values are measured against their own peaks, so that together they stay inside an
    // ellipse. Full grip both ways, g = 1 and h = -1 with peaks of 1, gives w = 2 and scales each
    // to about 0.71 in size; the direction is kept.
    const float w = gn * gn + hn * hn;
    if (w > 1.0f)
    {
        const float scale = 1.0f / std::sqrt(w);
        g *= scale;
        h *= scale;
    }
    // Stiffness is applied after the limit, so a stiffness of 2 doubles the force instead of being
    // cut back to the peak.
    const float longForce = g * tireLoad * forward.m_Stiffness;
    const float latForce = h * tireLoad * sideways.m_Stiffness;
    // A curve whose extremum value is 0 gives 0/0 above; answer no force.
    if (!std::isfinite(longForce) || !std::isfinite(latForce))
        return;
    tireLongForceMag = longForce;
    tireLatForceMag = latForce;
    // The ground's push acts back on the wheel: a force of 1000 at radius 0.5 brakes it with -500.
    wheelTorque = -longForce * wheelRadius;
}

// ---- the component

namespace
{
// A floor for radius, travel, force point distance and masses, so that none of them reaches the
// kit as zero.
const float kWheelMinValue = 0.00001f;
const float kMinDampingRate = 0.001f;
const float kWheelTwoPi = 6.283185307179586f;
const char* const kWheelRequiresBody = "WheelCollider requires an attached Rigidbody to function.";
const char* const kWheelCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
// The number in this text is written by hand; the limit itself is kMaxWheels, so the two have to
// agree.
const char* const kWheelTooMany = "Could not create wheel collider.  Maximum number of wheels per actor is 20.";
const char* const kWheelBadSubsteps = "Invalid configuration of vehicle substeps.";
const physx::PxVec3 kWheelTravelDirection(0.0f, -1.0f, 0.0f);

// The receiver is first read as a Component and then cast down, so the compiler can correct the
// address if the base lies at an offset.
WheelCollider* WheelReceiver(void* receiver)
{
    return static_cast<WheelCollider*>(static_cast<Orvik::Component*>(receiver));
}

void OnWheelLayerChanged(void* receiver, int, MessageData&)
{
    WheelReceiver(receiver)->SetupLayer();
}

void OnWheelForceRecreate(void* receiver, int, MessageData&)
{
    WheelReceiver(receiver)->Create(nullptr);
}

void OnWheelTransformChanged(void* receiver, int, MessageData& data)
{
    WheelReceiver(receiver)->TransformChanged(data.GetData<int>());
}

// A missing body and a body without a vehicle both answer null. The cast is unchecked and relies
// on this class storing a no-drive vehicle there.
physx::PxVehicleNoDrive* VehicleOfBody(const Rigidbody* body)
{
    return body != nullptr ? static_cast<physx::PxVehicleNoDrive*>(body->m_Vehicle) : nullptr;
}

// Wheel sizes follow the y scale alone; without a transform they are taken unscaled.
float WheelScaleY(const Transform* transform)
{
    return transform != nullptr ? transform->GetWorldScaleLossy().y : 1.0f;
}

// Word 2 with the vehicle's index + 1 in its upper half.
UInt32 WithVehicleIndex(UInt32 word2, int vehicleIndex)
{
    // The lower half is kept. Index 3 on 0x00010005 gives 0x00040005, and index -1 leaves 0 in the
    // upper half.
    return (word2 & 0xFFFFu) | (static_cast<UInt32>(vehicleIndex + 1) << 16);
}

physx::PxWheelQueryResult NewWheelQueryResult()
{
    return physx::PxWheelQueryResult();
}

// The ignore argument lets the search pass over one body, as if that body were not there.
bool HasActiveWheelBody(const Orvik::GameObject& go, const Rigidbody* ignore)
{
    const Rigidbody* body = static_cast<const Rigidbody*>(go.QueryComponentExactTypeImplementation(Rigidbody::GetClassIDStatic()));
    return body != nullptr && body != ignore && go.IsActive();
}
} // namespace

// Slot -1 marks a wheel that is in no vehicle; Create, Cleanup and IsInitialized go by it.
WheelCollider::WheelCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_Center(0.0f, 0.0f, 0.0f), m_Radius(0.5f), m_SuspensionDistance(0.3f), m_ForceAppPointDistance(0.0f),
      m_Mass(20.0f), m_WheelDampingRate(0.25f), m_WheelIndex(-1), m_AttachedRigidbody(nullptr)
{
    m_SuspensionSpring.SetToDefault();
    m_ForwardFriction.SetToDefault(WheelFrictionCurve::kForwardCurve);
    m_SidewaysFriction.SetToDefault(WheelFrictionCurve::kSidewaysCurve);
}

WheelCollider::~WheelCollider() {}

// Continues at Component and not at Collider, so Collider's own Transfer is not run for wheels.
// The slot and the body are left out because they are found again at run time.
template <class TransferFunction> void WheelCollider::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring");
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance");
    transfer.Transfer(m_ForceAppPointDistance, "m_ForceAppPointDistance");
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_WheelDampingRate, "m_WheelDampingRate");
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    TransferEnabled(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)

Object* WheelCollider::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(WheelCollider, label)(label, mode);
}

void WheelCollider::RegisterClass()
{
    // The base class must be registered before it can be named as the parent.
    if (Object::ClassIDToRTTI(56) == nullptr)
        Collider::RegisterClass();
    Object::RegisterClass(146, 56, "WheelCollider", sizeof(WheelCollider), WheelCollider::PRODUCE, false, true);
}

void WheelCollider::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(146, kLayerChanged, OnWheelLayerChanged, kMessageParamNone);
    Orvik::GameObject::RegisterMessageHandler(146, kForceRecreateCollider, OnWheelForceRecreate, kMessageParamNone);
    Orvik::GameObject::RegisterMessageHandler(146, kTransformChanged, OnWheelTransformChanged, kMessageParamInt);
}

void RegisterClass_WheelCollider()
{
    RegisterInitializeClassCallback(146, WheelCollider::RegisterClass, WheelCollider::InitializeClass, nullptr,
                                    WheelCollider::CleanupClass);
}

// ---- world-scale values

float WheelCollider::GetGlobalRadius() const
{
    // The sign of the scale does not matter: a y scale of -2 with radius 0.5 gives 1. A scale of 0
    // gives 0.00001, which keeps the moment of inertia above zero.
    return std::max(kWheelMinValue, std::fabs(WheelScaleY(QueryTransform()) * m_Radius));
}

float WheelCollider::GetGlobalSuspensionDistance() const
{
    return std::max(kWheelMinValue, std::fabs(WheelScaleY(QueryTransform()) * m_SuspensionDistance));
}

float WheelCollider::GetGlobalForceAppPointDistance() const
{
    return std::max(kWheelMinValue, std::fabs(WheelScaleY(QueryTransform()) * m_ForceAppPointDistance));
}

Vector3f WheelCollider::GetGlobalCenter() const
{
    const Transform* transform = QueryTransform();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

// ---- state

bool WheelCollider::IsInitialized() const
{
    // The index alone is not enough, since the body can lose its actor or vehicle while the wheel
    // still holds a slot number. Once this is true, GetVehicleNoDrive can be used without a null
    // test.
    return m_WheelIndex != -1 && m_AttachedRigidbody != nullptr && m_AttachedRigidbody->GetActor() != nullptr &&
           m_AttachedRigidbody->m_Vehicle != nullptr;
}

physx::PxVehicleNoDrive* WheelCollider::GetVehicleNoDrive() const
{
    return VehicleOfBody(m_AttachedRigidbody);
}

const physx::PxWheelQueryResult* WheelCollider::GetQueryResult() const
{
    if (!IsInitialized() || m_AttachedRigidbody->m_WheelQueryResults == nullptr)
        return nullptr;
    // Points into the body's array, which is replaced when the vehicle is rebuilt, so the pointer
    // should not be kept between calls.
    return &m_AttachedRigidbody->m_WheelQueryResults[m_WheelIndex];
}

void WheelCollider::WakeUpBody() const
{
    // The kit can wake an actor only while it is in a scene.
    if (m_AttachedRigidbody != nullptr && m_AttachedRigidbody->GetActor() != nullptr && m_AttachedRigidbody->GetActor()->getScene())
        m_AttachedRigidbody->GetActor()->wakeUp();
}

// Answers -1 when the wheel is inactive or disabled, or when Create could not give it a slot.
int WheelCollider::CreateWheelIfNeeded()
{
    if (m_WheelIndex == -1 && IsActive() && GetEnabled())
        Create(nullptr);
    return m_WheelIndex;
}

void WheelCollider::CreatePhysXObjIfNeeded()
{
    if (m_WheelIndex == -1 && IsActive() && GetEnabled())
        Create(nullptr);
}

// Unlike the two calls above, this one also rebuilds a wheel that already has a slot; Create gives
// up the old slot first.
void WheelCollider::RecreateCollider(const Rigidbody* ignore)
{
    if (IsActive() && GetEnabled())
        Create(ignore);
}

void WheelCollider::RigidbodyMassDistributionChanged()
{
    if (IsInitialized())
        m_AttachedRigidbody->UpdateMassDistribution();
}

// ---- joining and leaving a vehicle

void WheelCollider::Create(const Rigidbody* ignore)
{
    // Leaving the old vehicle comes first, while the body and slot that lead to it are still
    // known.
    if (m_WheelIndex != -1)
        Cleanup();
    if (GetDynamicsSDK() == nullptr)
        return;
    // Reported here, because FinalizeCreate repeats the search and returns without a message when
    // it finds no body.
    if (FindNewAttachedRigidbody(ignore) == nullptr)
    {
        PhysicsErrorString(kWheelRequiresBody, GetInstanceID());
        return;
    }
    FinalizeCreate(ignore);
}

void WheelCollider::FinalizeCreate(const Rigidbody* ignore)
{
    Rigidbody* body = FindNewAttachedRigidbody(ignore);
    if (body == nullptr)
        return;
    // The actor has to exist before the wheel joins: the vehicle is set up on it and the wheel
    // offsets are taken from its mass frame.
    body->Create(true);
    m_AttachedRigidbody = body;
    if (body->GetActor() == nullptr)
    {
        PhysicsErrorString(kWheelCouldNotCreateActor, GetInstanceID());
        m_AttachedRigidbody = nullptr;
        return;
    }
    physx::PxVehicleNoDrive* vehicle = VehicleOfBody(body);
    if (vehicle != nullptr)
    {
        // A slot left by an earlier Cleanup is used before the vehicle is enlarged. This saves the
        // rebuild and leaves the other wheels' slot numbers alone.
        for (uint32_t i = 0; i < vehicle->mWheelsSimData.getNbWheels(); ++i)
        {
            if (vehicle->mWheelsSimData.getIsWheelDisabled(i))
            {
                AddWheelToExistingVehicle(body, vehicle, static_cast<int>(i));
                return;
            }
        }
    }
    AddWheelToRecreatedVehicle(body);
}

// Fills one slot with this wheel's values, either a freed slot or the last one of a vehicle that
// has just been enlarged. The body's m_VehicleIndex must be up to date, since it goes into the
// query filter.
void WheelCollider::AddWheelToExistingVehicle(Rigidbody* body, physx::PxVehicleNoDrive* vehicle, int slot)
{
    physx::PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    const uint32_t i = static_cast<uint32_t>(slot);
    sim.enableWheel(i);
    // Sub-steps belong to the whole vehicle: 5 steps below a speed of 5 and 1 above it. A wheel
    // that joins sets them to these values.
    sim.setSubStepCount(5.0f, 5, 1);
    m_WheelIndex = slot;

    const float radius = GetGlobalRadius();
    const float travel = GetGlobalSuspensionDistance();
    const float forcePoint = GetGlobalForceAppPointDistance();
    const float target = GetGlobalSpringTargetPosition();

    physx::PxVehicleSuspensionData suspension;
    suspension.mSpringStrength = m_SuspensionSpring.spring;
    suspension.mSpringDamperRate = m_SuspensionSpring.damper;
    // The target position splits the travel: with travel 0.3 and target 0.25 the spring can
    // compress by 0.225 and droop by 0.075, together the full 0.3.
    suspension.mMaxCompression = (1.0f - target) * travel;
    suspension.mMaxDroop = target * travel;
    // A first value only; the mass update near the end replaces it with this wheel's share.
    suspension.mSprungMass = body->GetMass();
    sim.setSuspensionData(i, suspension);

    physx::PxVehicleWheelData wheel;
    wheel.mRadius = radius;
    wheel.mWidth = 0.1f;
    wheel.mMass = std::max(kWheelMinValue, m_Mass);
    // The moment of inertia of a solid cylinder: mass 20 and radius 0.5 give 0.5 * 20 * 0.25 =
    // 2.5.
    wheel.mMOI = 0.5f * wheel.mMass * radius * radius;
    wheel.mDampingRate = m_WheelDampingRate;
    wheel.mMaxBrakeTorque = 1500.0f;
    wheel.mMaxHandBrakeTorque = 0.0f;
    wheel.mMaxSteer = 0.0f;
    wheel.mToeAngle = 0.0f;
    sim.setWheelData(i, wheel);

    sim.setTireData(i, physx::PxVehicleTireData());

    sim.setSuspTravelDirection(i, kWheelTravelDirection);
    Vector3f centre, forceOffset;
    ComputeWheelCentreOfMassOffset(*body, FromPx(kWheelTravelDirection), target, travel, forcePoint, radius, centre, forceOffset);
    sim.setWheelCentreOffset(i, ToPx(centre));
    sim.setSuspForceAppPointOffset(i, ToPx(forceOffset));
    sim.setTireForceAppPointOffset(i, ToPx(forceOffset));

    // This pointer leads from a slot back to its collider. UpdateVehicleSpringCMOffsetsAndMasses
    // passes over a slot without it, so it is set before that call.
    vehicle->mWheelsDynData.setUserData(i, this);
    // -1 tells the kit that no shape of the actor belongs to this wheel.
    sim.setWheelShapeMapping(i, -1);

    UInt32 low = 0, high = 0;
    SelfPointerToWords(low, high);
    Orvik::GameObject* go = GetGameObjectPtr();
    const UInt32 layer = go != nullptr ? static_cast<UInt32>(go->GetLayer()) : 0;
    // Word 0 holds the layer, words 1 and 3 the collider's pointer words, and the upper half of
    // word 2 the vehicle's index + 1.
    sim.setSceneQueryFilterData(i, physx::PxFilterData(layer, low, WithVehicleIndex(0, body->m_VehicleIndex), high));

    // One more wheel changes how the weight is shared, so the other wheels are worked out again
    // too.
    UpdateVehicleSpringCMOffsetsAndMasses(body, vehicle, body->GetMass());
    // The kit reads the curves through this pointer, so the component must stay at its address
    // while it holds the slot. In return, a changed curve takes effect without being pushed.
    vehicle->mWheelsDynData.setTireForceShaderData(i, &m_ForwardFriction);
}

// A vehicle has a fixed number of wheels, so a larger one is allocated, the old wheels are copied
// slot for slot and the old vehicle is freed at the very end.
void WheelCollider::AddWheelToRecreatedVehicle(Rigidbody* body)
{
    physx::PxVehicleNoDrive* old = VehicleOfBody(body);
    const uint32_t n = old != nullptr ? old->getNbWheels() : 0;
    if (n == static_cast<uint32_t>(kMaxWheels))
    {
        // Not set up, but attached: its pose is the body's.
        PhysicsErrorString(kWheelTooMany, GetInstanceID());
        return;
    }
    // Both blocks are obtained before anything on the body changes. If either fails, the old
    // vehicle goes on as before and this wheel stays unattached.
    physx::PxVehicleNoDrive* vehicle = physx::PxVehicleNoDrive::allocate(n + 1);
    physx::PxWheelQueryResult* results =
        static_cast<physx::PxWheelQueryResult*>(ORVIK_MALLOC_NULL(kMemPhysics, sizeof(physx::PxWheelQueryResult) * (n + 1)));
    if (vehicle == nullptr || results == nullptr)
    {
        if (vehicle != nullptr)
            vehicle->free();
        if (results != nullptr)
            ORVIK_FREE(kMemPhysics, results);
        m_AttachedRigidbody = nullptr;
        return;
    }
    // The memory comes raw from the allocator, so the results are constructed in place before
    // anything is assigned to them.
    for (uint32_t i = 0; i <= n; ++i)
        new (&results[i]) physx::PxWheelQueryResult(NewWheelQueryResult());
    // The old wheels keep their last results until the next query, so their contacts do not vanish
    // in between. Without an old vehicle n is 0, and an array left on the body is freed unread.
    if (body->m_WheelQueryResults != nullptr)
    {
        for (uint32_t i = 0; i < n; ++i)
            results[i] = body->m_WheelQueryResults[i];
        ORVIK_FREE(kMemPhysics, body->m_WheelQueryResults);
    }
    // Saved because the next lines overwrite the body's index, and RemoveVehicle still needs the
    // old one.
    const int oldIndex = body->m_VehicleIndex;
    body->m_WheelQueryResults = results;
    body->m_Vehicle = vehicle;
    // Registered before the wheels are filled in, because their filter data carries the new index.
    body->m_VehicleIndex = AddVehicle(vehicle, static_cast<int>(n + 1), results);
    m_WheelIndex = static_cast<int>(n);

    physx::PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    sim.setMinLongSlipDenominator(4.0f);
    if (old != nullptr)
        sim.setTireLoadFilterData(old->mWheelsSimData.getTireLoadFilterData());
    for (uint32_t i = 0; i < n; ++i)
    {
        // Copying to the same slot keeps the m_WheelIndex of the existing wheels valid.
        sim.copy(old->mWheelsSimData, i, i);
        vehicle->mWheelsDynData.setUserData(i, old->mWheelsDynData.getUserData(i));
        physx::PxFilterData data = old->mWheelsSimData.getSceneQueryFilterData(i);
        // The copied filter still names the old vehicle; only the index half of word 2 is changed.
        data.word2 = WithVehicleIndex(data.word2, body->m_VehicleIndex);
        sim.setSceneQueryFilterData(i, data);
    }
    // The new wheel's data must be complete before setup, which takes the wheel data as its input.
    AddWheelToExistingVehicle(body, vehicle, static_cast<int>(n));
    vehicle->setup(GetDynamicsSDK(), body->GetActor(), sim);
    vehicle->setToRestState();
    // Resting the vehicle clears the wheel rotation, so the old speeds and angles are put back
    // afterwards. In the other order, the existing wheels would stop whenever one joined.
    for (uint32_t i = 0; i < n; ++i)
    {
        vehicle->mWheelsDynData.setWheelRotationSpeed(i, old->mWheelsDynData.getWheelRotationSpeed(i));
        vehicle->mWheelsDynData.setWheelRotationAngle(i, old->mWheelsDynData.getWheelRotationAngle(i));
        vehicle->mWheelsDynData.setTireForceShaderData(i, old->mWheelsDynData.getTireForceShaderData(i));
    }
    vehicle->mWheelsDynData.setTireForceShaderData(n, &m_ForwardFriction);
    vehicle->mWheelsDynData.setTireForceShaderFunction(VehicleComputeTireForce);
    if (old != nullptr)
    {
        // Comes last because the loops above still read the old vehicle. It is taken out of the
        // registry before its memory is freed.
        RemoveVehicle(old, oldIndex);
        old->free();
    }
}

void WheelCollider::Cleanup()
{
    physx::PxVehicleNoDrive* vehicle = VehicleOfBody(m_AttachedRigidbody);
    if (m_WheelIndex != -1 && vehicle != nullptr)
    {
        const uint32_t slot = static_cast<uint32_t>(m_WheelIndex);
        // Cleared so that the slot no longer leads to a collider that may be about to go away.
        vehicle->mWheelsDynData.setUserData(slot, nullptr);
        // The slot is disabled and not removed, so the other wheels keep their numbers and
        // FinalizeCreate can hand it out again.
        vehicle->mWheelsSimData.disableWheel(slot);
        bool anyEnabled = false;
        for (uint32_t i = 0; i < vehicle->getNbWheels() && !anyEnabled; ++i)
            anyEnabled = !vehicle->mWheelsSimData.getIsWheelDisabled(i);
        // With its last enabled wheel gone the vehicle is unregistered first and then freed, and
        // the body forgets it so that the next wheel starts a new one.
        if (!anyEnabled)
        {
            RemoveVehicle(vehicle, m_AttachedRigidbody->m_VehicleIndex);
            vehicle->free();
            m_AttachedRigidbody->m_VehicleIndex = -1;
            m_AttachedRigidbody->m_Vehicle = nullptr;
        }
    }
    // Reset in any case, so a second Cleanup finds no slot and does nothing to the vehicle.
    m_WheelIndex = -1;
    m_AttachedRigidbody = nullptr;
}

void WheelCollider::MainThreadCleanup()
{
    // Leaves the vehicle before the base class takes its part down.
    Cleanup();
    Collider::MainThreadCleanup();
}

void WheelCollider::Deactivate(Orvik::DeactivateOperation operation)
{
    Collider::Deactivate(operation);
    Cleanup();
}

// ---- placement and sprung masses

physx::PxTransform WheelCollider::FindRigidBodyToWheelTransform(const Rigidbody* ignore) const
{
    physx::PxTransform result;
    const Orvik::GameObject* go = GetGameObjectPtr();
    // A wheel on the body's own object needs no offset, so identity is the answer.
    if (go == nullptr || HasActiveWheelBody(*go, ignore))
        return result;
    for (const Transform* t = QueryTransform(); t != nullptr; t = t->GetParent())
    {
        const Orvik::GameObject* owner = t->GetGameObjectPtr();
        // Stops before the body's own transform is multiplied in, so the result is relative to the
        // body. If no body is found, the climb goes on to the root.
        if (owner != nullptr && owner != go && HasActiveWheelBody(*owner, ignore))
            break;
        // The parent goes on the left, because the chain is climbed from the wheel upwards. A
        // wheel at (1, 0, 0) under an unrotated arm at (0, 2, 0) ends up at (1, 2, 0).
        result = physx::PxTransform(ToPx(t->GetLocalPosition()), ToPx(t->GetLocalRotation())) * result;
    }
    return result;
}

void WheelCollider::ComputeWheelCentreOfMassOffset(const Rigidbody& body, const Vector3f& direction, float target, float travel,
                                                   float forcePoint, float radius, Vector3f& centre, Vector3f& forcePointOffset) const
{
    const physx::PxTransform toBody = FindRigidBodyToWheelTransform(nullptr);
    const physx::PxTransform massFrame = body.GetActor() != nullptr ? body.GetActor()->getCMassLocalPose() : physx::PxTransform();
    // The kit measures wheel offsets from the centre of mass, so the point goes from wheel to body
    // and then into the mass frame.
    const physx::PxVec3 inMassFrame = massFrame.getInverse().transform(toBody.transform(ToPx(m_Center)));
    // The rest position lies below m_Center by the room left for compression: 0.225 for travel 0.3
    // and target 0.25. A fully compressed wheel is therefore back at m_Center.
    centre = FromPx(inMassFrame) + direction * ((1.0f - target) * travel);
    // Measured down from the wheel's centre: radius 0.5 with a force point distance of 0.2 puts
    // the forces 0.3 below it, and a larger distance raises them.
    forcePointOffset = centre + direction * (radius - forcePoint);
}

// Recomputes the offsets of the enabled wheels and shares the mass out among them. It covers the
// whole vehicle because one wheel's position affects the load on the others.
void WheelCollider::UpdateVehicleSpringCMOffsetsAndMasses(Rigidbody* body, physx::PxVehicleNoDrive* vehicle, float mass)
{
    if (body == nullptr || vehicle == nullptr)
        return;
    physx::PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    physx::PxVec3 offsets[kMaxWheels];
    uint32_t slots[kMaxWheels];
    uint32_t count = 0;
    for (uint32_t i = 0; i < vehicle->getNbWheels() && count < static_cast<uint32_t>(kMaxWheels); ++i)
    {
        if (sim.getIsWheelDisabled(i))
            continue;
        WheelCollider* wheel = static_cast<WheelCollider*>(vehicle->mWheelsDynData.getUserData(i));
        if (wheel == nullptr)
            continue;
        Vector3f centre, forceOffset;
        wheel->ComputeWheelCentreOfMassOffset(*body, FromPx(sim.getSuspTravelDirection(i)), wheel->GetGlobalSpringTargetPosition(),
                                              wheel->GetGlobalSuspensionDistance(), wheel->GetGlobalForceAppPointDistance(),
                                              wheel->GetGlobalRadius(), centre, forceOffset);
        sim.setWheelCentreOffset(i, ToPx(centre));
        sim.setSuspForceAppPointOffset(i, ToPx(forceOffset));
        sim.setTireForceAppPointOffset(i, ToPx(forceOffset));
        offsets[count] = sim.getWheelCentreOffset(i);
        // The arrays are packed while the vehicle may have gaps: with slots 0 and 2 enabled, entry
        // 1 has to be written back to slot 2.
        slots[count] = i;
        ++count;
    }
    if (count == 0)
        return;
    // Equal shares stand in where the kit refuses the layout.
    float masses[kMaxWheels];
    std::fill(masses, masses + count, mass / static_cast<float>(count));
    // The centre of mass is the origin because the offsets are already in the mass frame, and 1
    // names y as the gravity axis. For mass 1200 and two wheels at z = 1 and z = -2, balance gives
    // 800 and 400.
    physx::PxVehicleComputeSprungMasses(count, offsets, physx::PxVec3(0.0f, 0.0f, 0.0f), mass, 1, masses);
    bool anyNegative = false;
    for (uint32_t k = 0; k < count; ++k)
        anyNegative = anyNegative || masses[k] < 0.0f;
    // A negative share means that the centre of mass lies outside the wheels' footprint. A wheel
    // cannot pull the body down, so the whole result is dropped for equal shares, such as 300 each
    // for 1200 on four wheels.
    if (anyNegative)
        std::fill(masses, masses + count, mass / static_cast<float>(count));
    for (uint32_t k = 0; k < count; ++k)
    {
        physx::PxVehicleSuspensionData suspension = sim.getSuspensionData(slots[k]);
        suspension.mSprungMass = std::max(kWheelMinValue, masses[k]);
        sim.setSuspensionData(slots[k], suspension);
    }
}

// ---- setters

void WheelCollider::PushForcePoints()
{
    // PushForcePoints, PushWheelData and PushSuspension use the vehicle without a test, so their
    // callers check IsInitialized first.
    physx::PxVehicleWheelsSimData& sim = GetVehicleNoDrive()->mWheelsSimData;
    const uint32_t i = static_cast<uint32_t>(m_WheelIndex);
    // The same formula as in ComputeWheelCentreOfMassOffset, starting from the centre the kit
    // already holds, which neither radius nor force point distance moves.
    const physx::PxVec3 offset =
        sim.getWheelCentreOffset(i) + sim.getSuspTravelDirection(i) * (GetGlobalRadius() - GetGlobalForceAppPointDistance());
    sim.setSuspForceAppPointOffset(i, offset);
    sim.setTireForceAppPointOffset(i, offset);
}

void WheelCollider::PushWheelData()
{
    physx::PxVehicleWheelsSimData& sim = GetVehicleNoDrive()->mWheelsSimData;
    const uint32_t i = static_cast<uint32_t>(m_WheelIndex);
    physx::PxVehicleWheelData wheel = sim.getWheelData(i);
    const float radius = GetGlobalRadius();
    wheel.mRadius = radius;
    // The inertia depends on the radius squared, so the two are written together; the mass is the
    // one the kit already has.
    wheel.mMOI = 0.5f * wheel.mMass * radius * radius;
    sim.setWheelData(i, wheel);
}

void WheelCollider::PushSuspension()
{
    physx::PxVehicleWheelsSimData& sim = GetVehicleNoDrive()->mWheelsSimData;
    const uint32_t i = static_cast<uint32_t>(m_WheelIndex);
    const float travel = GetGlobalSuspensionDistance();
    const float target = GetGlobalSpringTargetPosition();
    Vector3f centre, forceOffset;
    // Travel and target also decide where the wheel rests, so the offsets are renewed along with
    // the spring.
    ComputeWheelCentreOfMassOffset(*m_AttachedRigidbody, FromPx(sim.getSuspTravelDirection(i)), target, travel,
                                   GetGlobalForceAppPointDistance(), GetGlobalRadius(), centre, forceOffset);
    sim.setWheelCentreOffset(i, ToPx(centre));
    sim.setSuspForceAppPointOffset(i, ToPx(forceOffset));
    sim.setTireForceAppPointOffset(i, ToPx(forceOffset));
    // Starts from the kit's copy so that the computed sprung mass survives.
    physx::PxVehicleSuspensionData suspension = sim.getSuspensionData(i);
    suspension.mSpringStrength = m_SuspensionSpring.spring;
    suspension.mSpringDamperRate = m_SuspensionSpring.damper;
    suspension.mMaxCompression = (1.0f - target) * travel;
    suspension.mMaxDroop = target * travel;
    sim.setSuspensionData(i, suspension);
}

void WheelCollider::SetCenter(const Vector3f& centre)
{
    if (centre != m_Center)
        m_Center = centre;
    // A moved centre shifts the load between the wheels, so this takes the path of a moved
    // transform, which shares the mass out again and wakes the body.
    if (IsInitialized())
        TransformChanged(kChangedPosition | kChangedRotation);
}

void WheelCollider::SetRadius(float radius)
{
    if (radius != m_Radius)
        m_Radius = radius;
    // The push happens even when the value is unchanged; AwakeFromLoad relies on this to send
    // loaded fields to the kit.
    if (!IsInitialized())
        return;
    // The radius sets the height at which the forces act as well as the wheel's size and inertia.
    PushForcePoints();
    PushWheelData();
    WakeUpBody();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    if (spring.spring != m_SuspensionSpring.spring || spring.damper != m_SuspensionSpring.damper ||
        spring.targetPosition != m_SuspensionSpring.targetPosition)
        m_SuspensionSpring = spring;
    if (!IsInitialized())
        return;
    PushSuspension();
    WakeUpBody();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (distance != m_SuspensionDistance)
        m_SuspensionDistance = distance;
    if (!IsInitialized())
        return;
    PushSuspension();
    WakeUpBody();
}

void WheelCollider::SetForceAppPointDistance(float distance)
{
    if (distance != m_ForceAppPointDistance)
        m_ForceAppPointDistance = distance;
    if (!IsInitialized())
        return;
    PushForcePoints();
    WakeUpBody();
}

void WheelCollider::SetMass(float mass)
{
    // The limited value is what gets stored, so a mass of 0 reads back as 0.00001. The radius, by
    // contrast, is stored as given and limited when it is used.
    const float stored = std::max(kWheelMinValue, mass);
    if (stored != m_Mass)
        m_Mass = stored;
    if (!IsInitialized())
        return;
    physx::PxVehicleWheelsSimData& sim = GetVehicleNoDrive()->mWheelsSimData;
    const uint32_t i = static_cast<uint32_t>(m_WheelIndex);
    physx::PxVehicleWheelData wheel = sim.getWheelData(i);
    const float radius = GetGlobalRadius();
    wheel.mMass = m_Mass;
    // The inertia follows the new mass; left alone, the wheel would still spin up as if it had the
    // old one.
    wheel.mMOI = 0.5f * m_Mass * radius * radius;
    sim.setWheelData(i, wheel);
    WakeUpBody();
}

void WheelCollider::SetWheelDampingRate(float rate)
{
    // A rate below 0.001, negative ones included, is raised to that floor.
    const float stored = std::max(kMinDampingRate, rate);
    if (stored != m_WheelDampingRate)
        m_WheelDampingRate = stored;
    if (!IsInitialized())
        return;
    physx::PxVehicleWheelsSimData& sim = GetVehicleNoDrive()->mWheelsSimData;
    physx::PxVehicleWheelData wheel = sim.getWheelData(static_cast<uint32_t>(m_WheelIndex));
    wheel.mDampingRate = m_WheelDampingRate;
    sim.setWheelData(static_cast<uint32_t>(m_WheelIndex), wheel);
    WakeUpBody();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    // Storing is enough for a live wheel, because the kit reads the curve through the shader data
    // pointer.
    m_ForwardFriction = curve;
    if (IsInitialized())
        WakeUpBody();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    m_SidewaysFriction = curve;
    if (IsInitialized())
        WakeUpBody();
}

// ---- driving

void WheelCollider::SetMotorTorque(float torque)
{
    // The torque is kept in the vehicle and not in a field, so a value set before the wheel has a
    // slot is lost and the getter answers 0.
    if (!IsInitialized())
        return;
    GetVehicleNoDrive()->setDriveTorque(static_cast<uint32_t>(m_WheelIndex), torque);
    WakeUpBody();
}

float WheelCollider::GetMotorTorque() const
{
    return IsInitialized() ? GetVehicleNoDrive()->getDriveTorque(static_cast<uint32_t>(m_WheelIndex)) : 0.0f;
}

void WheelCollider::SetBrakeTorque(float torque)
{
    if (!IsInitialized())
        return;
    GetVehicleNoDrive()->setBrakeTorque(static_cast<uint32_t>(m_WheelIndex), torque);
    WakeUpBody();
}

float WheelCollider::GetBrakeTorque() const
{
    return IsInitialized() ? GetVehicleNoDrive()->getBrakeTorque(static_cast<uint32_t>(m_WheelIndex)) : 0.0f;
}

void WheelCollider::SetSteerAngle(float angle)
{
    if (!IsInitialized())
        return;
    // Degrees come in and the kit takes radians: 90 becomes 0.25 * 6.2832 = 1.5708. GetSteerAngle
    // converts back.
    GetVehicleNoDrive()->setSteerAngle(static_cast<uint32_t>(m_WheelIndex), angle / 360.0f * kWheelTwoPi);
    WakeUpBody();
}

float WheelCollider::GetSteerAngle() const
{
    if (!IsInitialized())
        return 0.0f;
    return GetVehicleNoDrive()->getSteerAngle(static_cast<uint32_t>(m_WheelIndex)) * 0.5f / 3.14159265358979f * 360.0f;
}

// ---- queries

bool WheelCollider::IsGrounded() const
{
    const physx::PxWheelQueryResult* result = GetQueryResult();
    // A wheel without a result counts as not grounded.
    return result != nullptr && !result->isInAir;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const
{
    const physx::PxWheelQueryResult* result = GetQueryResult();
    // On false the caller's hit is left unwritten.
    if (result == nullptr || result->tireContactShape == nullptr)
        return false;
    hit.point = FromPx(result->tireContactPoint);
    hit.normal = FromPx(result->tireContactNormal);
    hit.forwardDir = FromPx(result->tireLongitudinalDir);
    hit.sidewaysDir = FromPx(result->tireLateralDir);
    hit.force = result->suspSpringForce;
    hit.forwardSlip = result->longitudinalSlip;
    hit.sidewaysSlip = result->lateralSlip;
    hit.collider = static_cast<Collider*>(result->tireContactShape->userData);
    return true;
}

float WheelCollider::GetRpm() const
{
    if (!IsInitialized())
        return 0.0f;
    // The kit's speed is in radians per second: 12.566 is 2 turns per second, or 120 per minute.
    return GetVehicleNoDrive()->mWheelsDynData.getWheelRotationSpeed(static_cast<uint32_t>(m_WheelIndex)) / kWheelTwoPi * 60.0f;
}

float WheelCollider::GetSprungMass() const
{
    if (!IsInitialized())
        return 0.0f;
    // The share computed from the wheel layout, not the wheel's own mass.
    return GetVehicleNoDrive()->mWheelsSimData.getSuspensionData(static_cast<uint32_t>(m_WheelIndex)).mSprungMass;
}

void WheelCollider::GetLocalPose(Vector3f* position, Quaternionf* rotation) const
{
    const physx::PxWheelQueryResult* result = GetQueryResult();
    // Leaves both outputs alone when there is no result; GetWorldPose sets its defaults beforehand
    // for this case.
    if (result == nullptr)
        return;
    const physx::PxVehicleWheelsSimData& sim = GetVehicleNoDrive()->mWheelsSimData;
    const uint32_t i = static_cast<uint32_t>(m_WheelIndex);
    const physx::PxTransform massFrame = m_AttachedRigidbody->GetActor()->getCMassLocalPose();
    // The travel direction points down, so subtracting the jounce lifts the wheel: an offset of y
    // = -0.3 with a jounce of 0.1 gives -0.2.
    const physx::PxVec3 local = sim.getWheelCentreOffset(i) - sim.getSuspTravelDirection(i) * result->suspJounce;
    const Quaternionf steer = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), result->steerAngle);
    // The axle is turned by the steering first, so that the wheel rolls about the direction it is
    // steered to and not about the body's x axis.
    const Vector3f spinAxis = RotateVectorByQuat(steer, Vector3f(1.0f, 0.0f, 0.0f));
    const float angle = GetVehicleNoDrive()->mWheelsDynData.getWheelRotationAngle(i);
    const Quaternionf spin = AxisAngleToQuaternion(spinAxis, angle);
    if (position != nullptr)
        *position = FromPx(massFrame.transform(local));
    // Read from right to left: steer, then spin about the steered axle, then go from the mass
    // frame to the actor's.
    if (rotation != nullptr)
        *rotation = FromPx(massFrame.q) * (spin * steer);
}

void WheelCollider::GetWorldPose(Vector3f* position, Quaternionf* rotation) const
{
    Vector3f localPosition(0.0f, 0.0f, 0.0f);
    Quaternionf localRotation = Quaternionf::identity();
    GetLocalPose(&localPosition, &localRotation);
    // A wheel refused for lack of slots still has its body, so it goes on and gets the body's own
    // pose.
    if (m_AttachedRigidbody == nullptr)
        return;
    const Transform* bodyTransform = m_AttachedRigidbody->QueryTransform();
    if (bodyTransform == nullptr)
        return;
    if (position != nullptr)
        *position = bodyTransform->TransformPoint(localPosition);
    if (rotation != nullptr)
        *rotation = bodyTransform->GetRotation() * localRotation;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold)
{
    if (!IsInitialized())
        return;
    // The three values must be positive; otherwise the old setting stays and an error is logged.
    // The setting holds for the whole vehicle, whichever wheel it is made through.
    if (speedThreshold > 0.0f && stepsBelowThreshold > 0 && stepsAboveThreshold > 0)
        GetVehicleNoDrive()->mWheelsSimData.setSubStepCount(speedThreshold, static_cast<uint32_t>(stepsBelowThreshold),
                                                            static_cast<uint32_t>(stepsAboveThreshold));
    else
        PhysicsErrorString(kWheelBadSubsteps, GetInstanceID());
}

// ---- the transform, the layer, loading

void WheelCollider::TransformChanged(int mask)
{
    if (mask & kChangedParent)
    {
        Rigidbody* now = FindNewAttachedRigidbody(nullptr);
        // A new parent matters only if it leads to another body; then the wheel changes vehicles
        // through Create.
        if (now != m_AttachedRigidbody && IsActive() && GetEnabled())
            Create(nullptr);
        return;
    }
    if (!IsInitialized())
        return;
    physx::PxVehicleNoDrive* vehicle = GetVehicleNoDrive();
    physx::PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    const uint32_t i = static_cast<uint32_t>(m_WheelIndex);
    Vector3f centre, forceOffset;
    ComputeWheelCentreOfMassOffset(*m_AttachedRigidbody, FromPx(sim.getSuspTravelDirection(i)), GetGlobalSpringTargetPosition(),
                                   GetGlobalSuspensionDistance(), GetGlobalForceAppPointDistance(), GetGlobalRadius(), centre, forceOffset);
    sim.setWheelCentreOffset(i, ToPx(centre));
    sim.setSuspForceAppPointOffset(i, ToPx(forceOffset));
    sim.setTireForceAppPointOffset(i, ToPx(forceOffset));
    // Moving one wheel changes the load on the others, so the shares are computed again with the
    // new offset in place.
    UpdateVehicleSpringCMOffsetsAndMasses(m_AttachedRigidbody, vehicle, m_AttachedRigidbody->GetMass());
    // Only a scale change alters the radius and the travel, so size, inertia and spring limits are
    // left alone for a plain move or turn.
    if (mask & kChangedScale)
    {
        PushWheelData();
        const float travel = GetGlobalSuspensionDistance();
        const float target = GetGlobalSpringTargetPosition();
        physx::PxVehicleSuspensionData suspension = sim.getSuspensionData(i);
        suspension.mMaxCompression = (1.0f - target) * travel;
        suspension.mMaxDroop = target * travel;
        sim.setSuspensionData(i, suspension);
    }
    WakeUpBody();
}

void WheelCollider::SetupLayer()
{
    if (!IsInitialized())
        return;
    physx::PxVehicleWheelsSimData& sim = GetVehicleNoDrive()->mWheelsSimData;
    const uint32_t i = static_cast<uint32_t>(m_WheelIndex);
    physx::PxFilterData data = sim.getSceneQueryFilterData(i);
    Orvik::GameObject* go = GetGameObjectPtr();
    // Only the layer word is replaced; the pointer words and the vehicle index in the others must
    // survive.
    data.word0 = go != nullptr ? static_cast<UInt32>(go->GetLayer()) : 0;
    sim.setSceneQueryFilterData(i, data);
}

void WheelCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Loading writes the fields directly, behind the kit's back. For a wheel already in a vehicle
    // the setters are called with their own values, which pushes them and applies the mass and
    // damping floors; a wheel without a slot hands its fields over when it joins one.
    if (m_WheelIndex != -1)
    {
        TransformChanged(kChangedPosition | kChangedRotation);
        SetRadius(m_Radius);
        SetSuspensionSpring(m_SuspensionSpring);
        SetSuspensionDistance(m_SuspensionDistance);
        SetForceAppPointDistance(m_ForceAppPointDistance);
        SetMass(m_Mass);
        SetWheelDampingRate(m_WheelDampingRate);
        SetForwardFriction(m_ForwardFriction);
        SetSidewaysFriction(m_SidewaysFriction);
    }
    Collider::AwakeFromLoad(mode);
}

void WheelCollider::Reset()
{
    // Writes the fields only, so a wheel in a vehicle keeps its kit values until they are pushed.
    // The defaults are repeated in the constructor and in SmartReset, and the three have to agree.
    Collider::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Radius = 0.5f;
    m_SuspensionSpring.SetToDefault();
    m_SuspensionDistance = 0.3f;
    m_ForceAppPointDistance = 0.0f;
    m_Mass = 20.0f;
    m_WheelDampingRate = 0.25f;
    m_ForwardFriction.SetToDefault(WheelFrictionCurve::kForwardCurve);
    m_SidewaysFriction.SetToDefault(WheelFrictionCurve::kSidewaysCurve);
}

void WheelCollider::SmartReset()
{
    // The same defaults as Reset, but through the setters, so a wheel already in a vehicle changes
    // at once and its body wakes.
    Collider::SmartReset();
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    SetRadius(0.5f);
    JointSpring spring;
    spring.SetToDefault();
    SetSuspensionSpring(spring);
    SetSuspensionDistance(0.3f);
    SetForceAppPointDistance(0.0f);
    SetMass(20.0f);
    SetWheelDampingRate(0.25f);
    WheelFrictionCurve forward, sideways;
    forward.SetToDefault(WheelFrictionCurve::kForwardCurve);
    sideways.SetToDefault(WheelFrictionCurve::kSidewaysCurve);
    SetForwardFriction(forward);
    SetSidewaysFriction(sideways);
}
