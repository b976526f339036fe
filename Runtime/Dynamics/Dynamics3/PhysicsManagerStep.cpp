// The fixed step of the kit scene and what follows it: the write-back of the
// bodies' poses by hierarchy depth, the smoothing of interpolated and
// extrapolated bodies in every frame, and the transform message switched off
// around both so that bodies and colliders do not follow their own moves.
#include <cmath>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManagerVehicles.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kRigidbodyClass = 54;
// Angular speeds at or below this extrapolate no turn.
const float kMinExtrapolatedAngularSpeed = 0.00001f;
} // namespace

// Sets support for the transform message class by class: collider classes on each call, the
// rigid-body class only with bodiesToo. FixedUpdate leaves the body class alone, while Update
// switches both.
void PhysicsManager::SwitchTransformMessage(bool enabled, bool bodiesToo)
{
    if (MessageHandler* handler = Orvik::GameObject::GetMessageHandlerPtr())
    {
        const int messageID = kTransformChanged.messageID;
        for (int classID : m_ColliderClasses)
            handler->SetMessageSupported(classID, messageID, enabled);
        if (bodiesToo)
            handler->SetMessageSupported(kRigidbodyClass, messageID, enabled);
    }
    // Recorded even when there is no message handler, so the flag holds the last request, not
    // proof that a handler took it.
    m_TransformMessageEnabled = enabled;
}

void PhysicsManager::SetTransformMessageEnabled(bool enabled)
{
    SwitchTransformMessage(enabled, false);
}

// Empties the queue from the front. Each node is unlinked before its error is printed, so the loop
// advances even past a node that carries no data.
void PhysicsManager::LogDeferredErrors()
{
    while (!m_DeferredErrors.empty())
    {
        ListNode<DeferredPhysicsError>& node = *m_DeferredErrors.begin();
        const DeferredPhysicsError* error = node.GetData();
        node.RemoveFromList();
        if (error != nullptr)
            PhysicsErrorString(error->message.c_str(), error->contextInstanceID);
    }
}

void PhysicsManager::UpdateVehicles(float dt)
{
    UpdateVehicleRegistry(dt);
}

void PhysicsManager::FixedUpdate()
{
    // Without a clock (a player still starting) there is no step to take.
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    // Runs ahead of the guard below, so queued errors are printed even when there is no kit, scene
    // or clock.
    LogDeferredErrors();
    if (gPhysicsSDK == nullptr || gPhysicsScene == nullptr || time == nullptr)
        return;

    // Keeps the pose from before the step as the start point that Update blends from. Clearing
    // disabled lets a body that was held back be smoothed again; extrapolated bodies need no
    // stored pose.
    for (ListNode<InterpolationInfo>& node : m_InterpolatedBodies)
    {
        InterpolationInfo& info = *node.GetData();
        info.disabled = 0;
        if (info.body != nullptr && info.body->GetInterpolation() == kInterpolate)
        {
            info.position = info.body->GetPosition();
            info.rotation = info.body->GetRotation();
        }
    }

    // Has to precede the simulation, so that what the suspension and tires do to the bodies is
    // part of this step.
    UpdateVehicles(dt);

    // The main thread runs queued jobs, the step's tasks among them, until
    // the completion task has run; then the reports arrive, recorded.
    if (!WaitForSimulation(*gPhysicsScene, s_SceneCompletionTask, dt))
        return;
    gPhysicsScene->fetchResults(true);
    // Reached only when the step completed; a failed wait returns earlier, with the clock
    // unchanged and the transform message still on.
    m_SimulationTime += dt;

    SetTransformMessageEnabled(false);
    // The walk goes by hierarchy depth because moving a parent transform carries its children
    // along: a child written before its parent would be displaced again.
    for (List<Rigidbody>& list : m_DepthLists)
    {
        for (ListNode<Rigidbody>& node : list)
        {
            Rigidbody& body = *node.GetData();
            physx::PxRigidDynamic* actor = body.GetActor();
            if (actor == nullptr || actor->isSleeping())
                continue;
            // Comes before the pose is read, so that any correction to the actor reaches the
            // transform. It also runs for bodies skipped by the next test.
            if (body.GetConstraints() != 0)
                body.ApplyConstraints();
            // For these bodies the transform is the source of the pose, so nothing is written back
            // and no velocity message is sent.
            if (body.IsPoseFromTransform())
                continue;
            Transform* transform = body.QueryTransform();
            if (transform == nullptr)
                continue;
            const physx::PxTransform pose = actor->getGlobalPose();
            transform->SetPositionAndRotationSafe(Vector3f(pose.p.x, pose.p.y, pose.p.z),
                                                  Quaternionf(pose.q.x, pose.q.y, pose.q.z, pose.q.w));
            Orvik::GameObject* go = body.GetGameObjectPtr();
            if (go != nullptr && go->WillHandleMessage(kDidVelocityChange))
            {
                const physx::PxVec3 v = actor->getLinearVelocity();
                Vector3f velocity(v.x, v.y, v.z);
                MessageData data;
                data.SetData(&velocity, kMessageParamVector3);
                go->SendMessageAny(kDidVelocityChange, data);
            }
        }
    }
    // Back on before the reports go out, so that transforms moved by report handlers notify the
    // colliders again.
    SetTransformMessageEnabled(true);

    ProcessRecordedReports();
}

// Hands out what the step recorded, in a fixed order: trigger enters and exits, stays, contacts,
// joint breaks. Immediate destruction is held off throughout, because a handler could otherwise
// destroy an object that a later report still refers to.
void PhysicsManager::ProcessRecordedReports()
{
    SetDisableImmediateDestruction(true);
    ProcessTriggerEnterExits();
    ProcessTriggerStays();
    ProcessContacts();
    ProcessJointBreaks();
    SetDisableImmediateDestruction(false);
}

// Answers how far the frame lies between two fixed steps, from 0 to 1. With a step of 0.02 and
// 0.01 seconds passed, t is 0.5; with 0.05 passed, 2.5 is cut to 1, but elapsed still reports
// 0.05. A step length of zero gives 1, the newest pose.
float PhysicsManager::InterpolationFraction(double currentTime, double lastFixedTime, float fixedDeltaTime, float* elapsed)
{
    // In double: after a day and a half of play a float's step exceeds a
    // hundredth of a second, and the smoothing would jump.
    const float since = static_cast<float>(currentTime - lastFixedTime);
    if (elapsed != nullptr)
        *elapsed = since;
    float t = fixedDeltaTime > 0.0f ? since / fixedDeltaTime : 1.0f;
    // Written as a negated test so that a NaN also ends up as 0.
    if (!(t > 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    return t;
}

void PhysicsManager::Update()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (!m_RigidbodyClassRegistered || time == nullptr)
        return;
    SwitchTransformMessage(false, true);

    float elapsed = 0.0f;
    const float t = InterpolationFraction(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime(), &elapsed);

    for (ListNode<InterpolationInfo>& node : m_InterpolatedBodies)
    {
        const InterpolationInfo& info = *node.GetData();
        Rigidbody* body = info.body;
        // A disabled entry stays out of the smoothing until the next FixedUpdate clears its mark.
        if (info.disabled != 0 || body == nullptr || body->IsSleeping())
            continue;
        Vector3f position;
        Quaternionf rotation;
        const int mode = body->GetInterpolation();
        if (mode == kExtrapolate)
        {
            // Runs ahead of the last simulated pose by the unclamped time: at 10 units a second
            // and 0.01 seconds elapsed, the transform is drawn 0.1 units further on.
            position = body->GetPosition() + body->GetVelocity() * elapsed;
            rotation = body->GetRotation();
            const Vector3f w = body->GetAngularVelocity();
            const float speed = Magnitude(w);
            // The threshold also protects the division by speed that yields the turn's axis.
            if (speed > kMinExtrapolatedAngularSpeed)
            {
                Quaternionf turn = AxisAngleToQuaternion(w / speed, speed * elapsed);
                const float length = Magnitude(turn);
                turn = length < 0.00001f ? Quaternionf::identity() : turn / length;
                rotation = turn * rotation;
            }
        }
        else if (mode == kInterpolate)
        {
            // Blends from the pose before the last step to the one after it: from 2 to 6 with t at
            // 0.25 gives 3. The picture therefore trails the simulation by up to one step.
            position = info.position * (1.0f - t) + body->GetPosition() * t;
            rotation = Slerp(info.rotation, body->GetRotation(), t);
        }
        else
            continue;
        if (Transform* transform = body->QueryTransform())
            transform->SetPositionAndRotationSafe(position, rotation);
    }

    SwitchTransformMessage(true, true);
}

// Undoes the smoothing by putting the simulated pose back into the transforms. The setter without
// notification is used, so the transform message need not be switched off here.
void PhysicsManager::ResetInterpolatedTransformPosition()
{
    for (ListNode<InterpolationInfo>& node : m_InterpolatedBodies)
    {
        const InterpolationInfo& info = *node.GetData();
        Rigidbody* body = info.body;
        if (body == nullptr || body->GetActor() == nullptr || body->IsSleeping())
            continue;
        if (Transform* transform = body->QueryTransform())
            transform->SetPositionAndRotationSafeWithoutNotification(body->GetPosition(), body->GetRotation());
    }
}

// Wakes the actors in all depth lists; bodies without an actor are passed over. FixedUpdate writes
// back only actors that are awake.
void PhysicsManager::WakeUpScene()
{
    for (List<Rigidbody>& list : m_DepthLists)
    {
        for (ListNode<Rigidbody>& node : list)
        {
            if (physx::PxRigidDynamic* actor = node.GetData()->GetActor())
                actor->wakeUp();
        }
    }
}
