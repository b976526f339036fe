/*
 * Runs a simulation scene on a Bullet dynamics world, with rigid actors and cloths held in two
 * linked lists. simulate sets up one step task, on which the cloths' tasks hold references, and
 * gives it to the task manager; once it runs, it steps the world, takes the poses back and gathers
 * the contacts. m_Simulating is set from simulate until fetchResults succeeds, and in that time
 * setters and actor changes are refused. The thread that ends the step signals through
 * m_StepFinished, guarded by a mutex, which fetchResults polls or waits on. So simulate and
 * fetchResults alternate, and release fetches a pending step itself.
 */
#include <new>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btAlignedAllocator.h>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitLibrary.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxSimulationEventCallback.h"

namespace physx
{
namespace
{
// The collision pools grow on demand past these.
const int kManifoldPoolSize = 1024;
const int kAlgorithmPoolSize = 1024;
// A body at rest sleeps once it stayed below its thresholds this long (the
// kit's wake counter).
const float kDeactivationTime = 0.4f;
} // namespace

// A failed allocation makes the constructor return early with m_World still null. The other
// methods use m_World without testing it, so the world has to be checked before the scene is put
// to use.
KitScene::KitScene(KitPhysics& physics, const PxSceneDesc& desc)
    : m_PhysicsLink(this), m_Physics(physics), m_Desc(desc), m_TaskManager(*desc.cpuDispatcher), m_StepTask(*this)
{
    btDefaultCollisionConstructionInfo construction;
    construction.m_defaultMaxPersistentManifoldPoolSize = kManifoldPoolSize;
    construction.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPoolSize;
    m_Configuration = LibraryNew<btDefaultCollisionConfiguration>(construction);
    if (m_Configuration != nullptr)
        m_Dispatcher = CreateKitDispatcher(*this, *m_Configuration);
    m_Broadphase = LibraryNew<btDbvtBroadphase>();
    m_Solver = LibraryNew<btSequentialImpulseConstraintSolver>();
    if (m_Dispatcher == nullptr || m_Broadphase == nullptr || m_Solver == nullptr)
        return;
    m_World = CreateKitWorld(*m_Dispatcher, *m_Broadphase, *m_Solver, *m_Configuration);
    if (m_World == nullptr)
        return;
    m_World->setGravity(ToLibrary(desc.gravity));
    // This is a global of Bullet, not a setting of this world: it applies to the bodies of every
    // world in the process.
    gDeactivationTime = kDeactivationTime;
    btContactSolverInfo& solver = m_World->getSolverInfo();
    solver.m_restitutionVelocityThreshold = desc.bounceThresholdVelocity;
    solver.m_minimumSolverBatchSize = static_cast<int>(desc.solverBatchSize);
}

KitScene::~KitScene()
{
    // Reverse order of creation: the world refers to the solver, the broadphase and the
    // dispatcher, and the dispatcher takes its memory from the pools of the configuration.
    LibraryDelete(m_World);
    LibraryDelete(m_Solver);
    LibraryDelete(m_Broadphase);
    LibraryDelete(m_Dispatcher);
    LibraryDelete(m_Configuration);
}

void KitScene::release()
{
    if (m_Simulating)
    {
        // The step's tasks still refer to the scene: wait for them.
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "release: the scene's step was not fetched; its results are fetched now.");
        fetchResults(true);
    }
    // The actors outlive the scene: they are taken out and their scene pointer is cleared, so they
    // can be added to another one.
    RemoveAllActors();
    m_Physics.ForgetScene(*this);
    KitDelete(this);
}

// Returns true when the operation may go on. The flag outlasts the step's task, so a call made
// after the step ended but before its results were fetched is refused too.
bool KitScene::CheckNotSimulating(const char* operation) const
{
    if (!m_Simulating)
        return true;
    KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "%s: not allowed while the scene steps.", operation);
    return false;
}

void KitScene::setGravity(const PxVec3& gravity)
{
    if (!gravity.isFinite())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setGravity: the gravity must be finite.");
        return;
    }
    if (!CheckNotSimulating("setGravity"))
        return;
    // The description keeps the current gravity because simulate copies it from there into each
    // cloth; cloths need no update here.
    m_Desc.gravity = gravity;
    m_World->setGravity(ToLibrary(gravity));
    // The list is a ring with m_Actors as its head, so a walk ends when it is back at the head.
    // ApplyGravity comes after the world's own setter and so has the last word for each dynamic
    // actor.
    for (KitLink* link = m_Actors.next; link != &m_Actors; link = link->next)
    {
        KitRigidCore* actor = link->Owner<KitRigidCore>();
        if (actor->m_Dynamic)
            actor->ApplyGravity();
    }
}

void KitScene::setBounceThresholdVelocity(float velocity)
{
    if (!IsFiniteValue(velocity) || velocity < 0.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setBounceThresholdVelocity: %f is not a finite value of at least 0.", velocity);
        return;
    }
    if (!CheckNotSimulating("setBounceThresholdVelocity"))
        return;
    m_Desc.bounceThresholdVelocity = velocity;
    m_World->getSolverInfo().m_restitutionVelocityThreshold = velocity;
}

void KitScene::setSimulationEventCallback(PxSimulationEventCallback* callback)
{
    if (CheckNotSimulating("setSimulationEventCallback"))
        m_EventCallback = callback;
}

void KitScene::removeSimulationEventCallback()
{
    if (CheckNotSimulating("removeSimulationEventCallback"))
        m_EventCallback = nullptr;
}

namespace
{
// Whatever is not static is cast to a dynamic actor, so callers have to sort out cloths before
// they call this.
KitRigidCore& CoreOf(PxActor& actor)
{
    if (actor.getType() == PxActorTypeFlag::eSTATIC_ACTOR)
        return static_cast<KitRigidStatic&>(actor).m_Core;
    return static_cast<KitRigidDynamic&>(actor).m_Core;
}
} // namespace

void KitScene::addActor(PxActor& actor)
{
    if (!CheckNotSimulating("addActor"))
        return;
    if (actor.getType() == PxActorTypeFlag::eCLOTH)
    {
        KitCloth& cloth = static_cast<KitCloth&>(actor);
        if (cloth.m_Scene != nullptr)
        {
            KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "addActor: the actor is in a scene already.");
            return;
        }
        // A cloth is just linked and counted; it has no part in the rigid body world and is
        // stepped by its own task.
        cloth.m_Scene = this;
        cloth.m_SceneLink.InsertBefore(m_Cloths);
        ++m_ClothCount;
        return;
    }
    if (actor.getType() != PxActorTypeFlag::eSTATIC_ACTOR && actor.getType() != PxActorTypeFlag::eDYNAMIC_ACTOR)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "addActor: this kind of actor cannot be added.");
        return;
    }
    KitRigidCore& rigid = CoreOf(actor);
    if (rigid.m_Scene != nullptr)
    {
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "addActor: the actor is in a scene already.");
        return;
    }
    rigid.m_Scene = this;
    rigid.m_SceneLink.InsertBefore(m_Actors);
    if (rigid.m_Dynamic)
    {
        ++m_DynamicActorCount;
        // A body enters awake.
        rigid.m_Body->forceActivationState(ACTIVE_TAG);
        // Forcing the state does not reset the rest timer. Rest time from before would otherwise
        // count towards kDeactivationTime, and the body could fall asleep right after it entered.
        rigid.m_Body->setDeactivationTime(0.0f);
    }
    else
        ++m_StaticActorCount;
    // Comes last, when the actor's scene, its list entry and its activation state are already set.
    rigid.AddToWorld();
}

void KitScene::removeActor(PxActor& actor)
{
    if (!CheckNotSimulating("removeActor"))
        return;
    if (actor.getScene() != this)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "removeActor: the actor is not in this scene.");
        return;
    }
    if (actor.getType() == PxActorTypeFlag::eCLOTH)
    {
        KitCloth& cloth = static_cast<KitCloth&>(actor);
        cloth.m_SceneLink.Unlink();
        cloth.m_Scene = nullptr;
        --m_ClothCount;
        return;
    }
    KitRigidCore& rigid = CoreOf(actor);
    // The shapes are forgotten and the body is taken out while the actor still points to this
    // scene; the link and the pointer go afterwards.
    ForgetActorShapes(rigid);
    rigid.RemoveFromWorld();
    rigid.m_SceneLink.Unlink();
    rigid.m_Scene = nullptr;
    // A kinematic target that was not used yet would otherwise move the body in the first step of
    // the next scene it enters.
    rigid.m_HasTarget = false;
    if (rigid.m_Dynamic)
        --m_DynamicActorCount;
    else
        --m_StaticActorCount;
}

// Does not check for a running step itself; release fetches the step first. Each pass takes the
// first entry, and unlinking it is what brings the loop to its end. The counts are reset in one go
// after each list is empty.
void KitScene::RemoveAllActors()
{
    while (m_Actors.IsLinked())
    {
        KitRigidCore* actor = m_Actors.next->Owner<KitRigidCore>();
        ForgetActorShapes(*actor);
        actor->RemoveFromWorld();
        actor->m_SceneLink.Unlink();
        actor->m_Scene = nullptr;
        actor->m_HasTarget = false;
    }
    m_StaticActorCount = 0;
    m_DynamicActorCount = 0;
    while (m_Cloths.IsLinked())
    {
        KitCloth* cloth = m_Cloths.next->Owner<KitCloth>();
        cloth->m_SceneLink.Unlink();
        cloth->m_Scene = nullptr;
    }
    m_ClothCount = 0;
}

void KitScene::EnterWaitingActors()
{
    // EnterWorld has to take the actor off this list, or the loop would not end. The flag is
    // cleared after the list is empty, so a thread that reads false with acquire order also sees
    // the actors entered.
    while (m_EnteringActors.IsLinked())
        m_EnteringActors.next->Owner<KitRigidCore>()->EnterWorld();
    m_ActorsWaiting.store(false, std::memory_order_release);
}

uint32_t KitScene::getNbActors(PxActorTypeFlags types) const
{
    uint32_t count = 0;
    if (types & PxActorTypeFlag::eSTATIC_ACTOR)
        count += m_StaticActorCount;
    if (types & PxActorTypeFlag::eDYNAMIC_ACTOR)
        count += m_DynamicActorCount;
    if (types & PxActorTypeFlag::eCLOTH)
        count += m_ClothCount;
    return count;
}

// Pages through the actors of the wanted types, rigid ones first and cloths after them. index
// counts matching actors and not list positions: with three dynamic actors among statics, asking
// for dynamic ones with start 1 and size 10 writes the second and third and returns 2. A full
// buffer ends the walk, so the result is not the total; getNbActors gives that.
uint32_t KitScene::getActors(PxActorTypeFlags types, PxActor** buffer, uint32_t size, uint32_t start) const
{
    uint32_t index = 0;
    uint32_t written = 0;
    for (const KitLink* link = m_Actors.next; link != &m_Actors && written < size; link = link->next)
    {
        KitRigidCore* actor = link->Owner<KitRigidCore>();
        const PxActorTypeFlag::Enum type = actor->m_Dynamic ? PxActorTypeFlag::eDYNAMIC_ACTOR : PxActorTypeFlag::eSTATIC_ACTOR;
        if ((types & type) != 0 && index++ >= start)
            buffer[written++] = &actor->m_Self;
    }
    if (types & PxActorTypeFlag::eCLOTH)
    {
        for (const KitLink* link = m_Cloths.next; link != &m_Cloths && written < size; link = link->next)
        {
            if (index++ >= start)
                buffer[written++] = link->Owner<KitCloth>();
        }
    }
    return written;
}

void KitScene::simulate(float elapsedTime, PxLightCpuTask* completionTask)
{
    if (!IsFiniteValue(elapsedTime) || elapsedTime < 0.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "simulate: the elapsed time %f is not a finite value of at least 0.", elapsedTime);
        return;
    }
    if (!CheckNotSimulating("simulate"))
        return;
    // The completion task must have been set up before this call, because the step task adds a
    // reference to it and drops that reference when the step is over.
    if (completionTask != nullptr && completionTask->getTaskManager() != &m_TaskManager)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "simulate: the completion task is not set up on this scene's task manager.");
        return;
    }
    // Done before any task is handed out, so the world does not gain actors from here while it
    // steps.
    EnterWaitingActors();
    m_Simulating = true;
    {
        // Reset before the tasks start; a flag left from the previous step would let fetchResults
        // return before this one has run.
        std::lock_guard<std::mutex> lock(m_StepMutex);
        m_StepFinished = false;
    }
    m_StepLength = elapsedTime;
    // The completion task waits for the step, and the step for every
    // cloth's task; dropping their own references hands them to the
    // dispatcher.
    m_StepTask.setup(m_TaskManager, completionTask);
    // Each setup adds a reference to the step task, which already holds one of its own. With two
    // cloths its count goes from 1 to 3, and the step runs when the two cloth tasks and the final
    // removeReference below have brought it to 0.
    for (KitLink* link = m_Cloths.next; link != &m_Cloths; link = link->next)
    {
        KitCloth* cloth = link->Owner<KitCloth>();
        cloth->m_StepLength = elapsedTime;
        cloth->m_StepGravity = m_Desc.gravity;
        cloth->m_Task.setup(m_TaskManager, &m_StepTask);
    }
    // A second loop, so that each cloth has its step length, gravity and task set up before the
    // first cloth task can run. Without cloths the line after the loop submits the step at once.
    for (KitLink* link = m_Cloths.next; link != &m_Cloths; link = link->next)
        link->Owner<KitCloth>()->m_Task.removeReference();
    m_StepTask.removeReference();
}

// Returns false when no step was started, or when it still runs and block is false; the scene then
// stays in its simulating state and the call can be repeated.
bool KitScene::fetchResults(bool block)
{
    if (!m_Simulating)
        return false;
    std::unique_lock<std::mutex> lock(m_StepMutex);
    if (!m_StepFinished)
    {
        if (!block)
            return false;
        m_StepDone.wait(lock, [this] { return m_StepFinished; });
    }
    // Cleared, and the mutex unlocked, before the reports go out: code called from DeliverReports
    // may then change the scene or start the next step without being refused or blocking on the
    // mutex.
    m_Simulating = false;
    lock.unlock();
    DeliverReports();
    return true;
}

void KitScene::RunStep()
{
    // A step of length 0 leaves the world as it is. The task still goes on to its end, so a
    // waiting fetchResults wakes up.
    if (m_StepLength <= 0.0f)
        return;
    // One solver iteration count for the world: the largest of the awake
    // bodies'. Kinematic bodies go to their targets.
    uint32_t iterations = 0;
    for (KitLink* link = m_Actors.next; link != &m_Actors; link = link->next)
    {
        KitRigidCore* actor = link->Owner<KitRigidCore>();
        if (!actor->m_Dynamic)
            continue;
        if (actor->IsKinematic())
        {
            if (actor->m_HasTarget)
            {
                actor->m_Pose = actor->m_Target;
                actor->PlaceBody();
            }
            continue;
        }
        // Awake bodies asking for 4 and 8 iterations and a sleeping one asking for 16 give 8.
        // Kinematic bodies have left the loop pass before this and do not count.
        if (!actor->IsSleepingInLibrary() && actor->m_PositionIterations > iterations)
            iterations = actor->m_PositionIterations;
    }
    // With no awake body the world keeps the count of an earlier step.
    if (iterations > 0)
        m_World->getSolverInfo().m_numIterations = static_cast<int>(iterations);
    // Constraints are built for this step's length before the world moves, and breaks are checked
    // after it, when the step has acted on them. The joint list belongs to the physics object, so
    // both calls are told which scene is meant.
    KitBuildJointConstraints(*this, m_Physics.m_Joints, m_StepLength);
    // One step of the given length: no substeps.
    m_World->stepSimulation(m_StepLength, 0, m_StepLength);
    KitCheckJointBreaks(*this, m_Physics.m_Joints);
}

void KitScene::GatherResults()
{
    // The bodies' poses come back from their mass frames; the angular
    // velocity is held to each body's maximum; the shapes that are collision
    // objects of their own follow.
    for (KitLink* link = m_Actors.next; link != &m_Actors; link = link->next)
    {
        KitRigidCore* actor = link->Owner<KitRigidCore>();
        if (!actor->m_Dynamic)
            continue;
        // Cleared for sleeping bodies as well: a target holds for one step and has to be set again
        // for the next.
        actor->m_HasTarget = false;
        if (actor->IsSleepingInLibrary())
            continue;
        btRigidBody* body = actor->m_Body;
        const btScalar spin = body->getAngularVelocity().length();
        // Scales the vector and keeps its axis: a spin of 20 with a maximum of 5 is multiplied by
        // 0.25. The test against 0 keeps the division defined.
        if (spin > actor->m_MaxAngularVelocity && spin > 0.0f)
            body->setAngularVelocity(body->getAngularVelocity() * (actor->m_MaxAngularVelocity / spin));
        // The library moves the mass frame, which is the actor's pose times m_MassFrame, so the
        // inverse leads back to the actor. Without rotation, a body at height 5 whose mass frame
        // lies 1 above the actor's origin gives an actor at height 4.
        actor->m_Pose = FromLibrary(body->getWorldTransform()) * actor->m_MassFrame.getInverse();
        actor->PlaceShapeObjects();
    }
}

uint32_t KitScene::GetWorldIterationCount() const
{
    return static_cast<uint32_t>(m_World->getSolverInfo().m_numIterations);
}

// Notifies with the mutex held: the waiting thread cannot go on, and perhaps delete the scene,
// before notify_all has returned.
void KitScene::MarkStepFinished()
{
    std::lock_guard<std::mutex> lock(m_StepMutex);
    m_StepFinished = true;
    m_StepDone.notify_all();
}

// The order matters, as poses and contacts are read from the world just stepped. The step is not
// marked finished here but in release.
void KitStepTask::run()
{
    m_Scene.RunStep();
    m_Scene.GatherResults();
    m_Scene.GatherContacts();
}

void KitStepTask::release()
{
    // The continuation is read and cleared before the step is marked finished. After that,
    // simulate may set this task up again, and a late clearing would wipe out the next step's
    // continuation.
    PxLightCpuTask* continuation = m_Continuation.load(std::memory_order_acquire);
    m_Continuation.store(nullptr, std::memory_order_relaxed);
    m_Scene.MarkStepFinished();
    // The scene may be fetched and stepped again from here on: only the
    // continuation is touched.
    if (continuation != nullptr)
        continuation->removeReference();
}

btDiscreteDynamicsWorld* GetKitSceneWorld(PxScene& scene)
{
    return static_cast<KitScene&>(scene).GetWorld();
}

// ---- descriptions

PxSceneDesc::PxSceneDesc(const PxTolerancesScale& scale)
    : meshContactMargin(0.01f * scale.length), contactCorrelationDistance(0.025f * scale.length),
      bounceThresholdVelocity(0.2f * scale.speed), frictionOffsetThreshold(0.04f * scale.length), tolerancesScale(scale)
{
}

bool PxSceneDesc::isValid() const
{
    // The scene's constructor dereferences cpuDispatcher, so a description has to pass this test
    // first. Filter data may be absent if its size is 0.
    if (cpuDispatcher == nullptr || filterShader == nullptr || (filterShaderData == nullptr && filterShaderDataSize != 0))
        return false;
    if (!gravity.isFinite() || !tolerancesScale.isValid())
        return false;
    const float distances[] = {meshContactMargin, contactCorrelationDistance, bounceThresholdVelocity, frictionOffsetThreshold,
                               wakeCounterResetValue};
    // 0 is accepted for each of these. The finite test is needed besides the comparison, since NaN
    // is not below 0 and would pass.
    for (float value : distances)
    {
        if (!IsFiniteValue(value) || value < 0.0f)
            return false;
    }
    return solverBatchSize > 0 && ccdPasses > 0 && contactDataBlocks <= maxContactDataBlocks;
}
} // namespace physx
