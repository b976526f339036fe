#include <new>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <LinearMath/btAlignedAllocator.h>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxSimulationEventCallback.h"

namespace physx
{
namespace
{
// The simulation library's own objects live in blocks of its allocator
// (which is the foundation's).
template <class T, class... Args> T* LibraryNew(Args&&... args)
{
    void* memory = btAlignedAlloc(sizeof(T), 16);
    return memory != nullptr ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <class T> void LibraryDelete(T*& object)
{
    if (object == nullptr)
        return;
    object->~T();
    btAlignedFree(object);
    object = nullptr;
}

// The collision pools grow on demand past these.
const int kManifoldPoolSize = 1024;
const int kAlgorithmPoolSize = 1024;

btVector3 ToLibrary(const PxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
} // namespace

KitScene::KitScene(KitPhysics& physics, const PxSceneDesc& desc)
    : m_PhysicsLink(this), m_Physics(physics), m_Desc(desc), m_TaskManager(*desc.cpuDispatcher), m_StepTask(*this)
{
    btDefaultCollisionConstructionInfo construction;
    construction.m_defaultMaxPersistentManifoldPoolSize = kManifoldPoolSize;
    construction.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPoolSize;
    m_Configuration = LibraryNew<btDefaultCollisionConfiguration>(construction);
    if (m_Configuration != nullptr)
        m_Dispatcher = LibraryNew<btCollisionDispatcher>(m_Configuration);
    m_Broadphase = LibraryNew<btDbvtBroadphase>();
    m_Solver = LibraryNew<btSequentialImpulseConstraintSolver>();
    if (m_Dispatcher == nullptr || m_Broadphase == nullptr || m_Solver == nullptr)
        return;
    m_World = LibraryNew<btDiscreteDynamicsWorld>(m_Dispatcher, m_Broadphase, m_Solver, m_Configuration);
    if (m_World == nullptr)
        return;
    m_World->setGravity(ToLibrary(desc.gravity));
    btContactSolverInfo& solver = m_World->getSolverInfo();
    solver.m_restitutionVelocityThreshold = desc.bounceThresholdVelocity;
    solver.m_minimumSolverBatchSize = static_cast<int>(desc.solverBatchSize);
}

KitScene::~KitScene()
{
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
    RemoveAllActors();
    m_Physics.ForgetScene(*this);
    KitDelete(this);
}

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
    m_Desc.gravity = gravity;
    m_World->setGravity(ToLibrary(gravity));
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

void KitScene::addActor(PxActor& actor)
{
    if (!CheckNotSimulating("addActor"))
        return;
    if (actor.getType() != PxActorTypeFlag::eSTATIC_ACTOR)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "addActor: this kind of actor cannot be added.");
        return;
    }
    KitRigidStatic& rigid = static_cast<KitRigidStatic&>(actor);
    if (rigid.m_Scene != nullptr)
    {
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "addActor: the actor is in a scene already.");
        return;
    }
    rigid.m_Scene = this;
    rigid.m_SceneLink.InsertBefore(m_Actors);
    ++m_StaticActorCount;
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
    KitRigidStatic& rigid = static_cast<KitRigidStatic&>(actor);
    rigid.m_SceneLink.Unlink();
    rigid.m_Scene = nullptr;
    --m_StaticActorCount;
}

void KitScene::RemoveAllActors()
{
    while (m_Actors.IsLinked())
    {
        KitRigidStatic* actor = m_Actors.next->Owner<KitRigidStatic>();
        actor->m_SceneLink.Unlink();
        actor->m_Scene = nullptr;
    }
    m_StaticActorCount = 0;
}

uint32_t KitScene::getNbActors(PxActorTypeFlags types) const
{
    uint32_t count = 0;
    if (types & PxActorTypeFlag::eSTATIC_ACTOR)
        count += m_StaticActorCount;
    return count;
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
    if (completionTask != nullptr && completionTask->getTaskManager() != &m_TaskManager)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "simulate: the completion task is not set up on this scene's task manager.");
        return;
    }
    m_Simulating = true;
    {
        std::lock_guard<std::mutex> lock(m_StepMutex);
        m_StepFinished = false;
    }
    m_StepLength = elapsedTime;
    // The completion task waits for the step; dropping the step's own
    // reference hands it to the dispatcher.
    m_StepTask.setup(m_TaskManager, completionTask);
    m_StepTask.removeReference();
}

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
    m_Simulating = false;
    return true;
}

void KitScene::RunStep()
{
    // One step of the given length: no substeps.
    if (m_StepLength > 0.0f)
        m_World->stepSimulation(m_StepLength, 0, m_StepLength);
}

void KitScene::GatherResults()
{
    // Nothing is reported yet: the scene holds no bodies or shapes.
}

void KitScene::MarkStepFinished()
{
    std::lock_guard<std::mutex> lock(m_StepMutex);
    m_StepFinished = true;
    m_StepDone.notify_all();
}

void KitStepTask::run()
{
    m_Scene.RunStep();
    m_Scene.GatherResults();
}

void KitStepTask::release()
{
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
    if (cpuDispatcher == nullptr || filterShader == nullptr || (filterShaderData == nullptr && filterShaderDataSize != 0))
        return false;
    if (!gravity.isFinite() || !tolerancesScale.isValid())
        return false;
    const float distances[] = {meshContactMargin, contactCorrelationDistance, bounceThresholdVelocity, frictionOffsetThreshold,
                               wakeCounterResetValue};
    for (float value : distances)
    {
        if (!IsFiniteValue(value) || value < 0.0f)
            return false;
    }
    return solverBatchSize > 0 && ccdPasses > 0 && contactDataBlocks <= maxContactDataBlocks;
}
} // namespace physx
