/*
 * Keeps the settings of 3D physics and makes, fills and tears down the one simulation scene they
 * act on. Values arrive through Transfer, which writes members directly, so AwakeFromLoad must
 * follow to push gravity, bounce threshold and default material into the kit; the setters push
 * their own change at once where the scene holds it. The globals gPhysicsSDK and gPhysicsScene are
 * shared state: a null kit turns most calls into no-ops, and a null scene leaves a setting stored
 * only. RecreateScene is the main sequence, and its order of releasing, creating and awakening
 * matters.
 */
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"

#include <algorithm>
#include <vector>

#include "External/PhysX/PxMaterial.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/CharacterController.h"
#include "Runtime/Dynamics/Dynamics3/PhysicMaterial.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManagerVehicles.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

physx::PxMaterial* PhysicsManager::s_HoleMaterial = nullptr;

namespace
{
// Starting gravity of a new manager, of Reset and of each new scene. The static scene creation has
// no manager to ask, so it uses this until AwakeFromLoad sets the stored gravity.
const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);
const float kDefaultSleepThreshold = 0.005f;
const float kDefaultContactOffset = 0.01f;
const float kDefaultBounceThreshold = 2.0f;
const int kDefaultSolverIterations = 6;
const char* const kContactOffsetNotPositive = "The default contact offset must be greater than zero";

physx::PxVec3 ToKit(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}
} // namespace

PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_RecordedTriggers(kMemPhysics), m_RecordedCollisions(kMemPhysics),
      m_RecordedJointBreaks(kMemPhysics), m_SweepHits(kMemPhysics), m_RaycastHits(kMemPhysics), m_OverlapHits(kMemPhysics),
      m_OverlapColliders(kMemPhysics), m_RaycastHitResults(kMemPhysics), m_SimulationTime(0.0), m_Gravity(kDefaultGravity),
      m_SleepThreshold(kDefaultSleepThreshold), m_DefaultContactOffset(kDefaultContactOffset), m_BounceThreshold(kDefaultBounceThreshold),
      m_RaycastsHitTriggers(true), m_EnableAdaptiveForce(false), m_TransformMessageEnabled(true),
      m_SolverIterationCount(kDefaultSolverIterations), m_LayerCollisionMatrix(kMemPhysics), m_ColliderClasses(kMemPhysics),
      m_RigidbodyClassRegistered(false), m_ClothRenderers(kMemPhysics)
{
    // One word per layer with one bit per other layer. All bits set means that every layer
    // collides with every other.
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
    // The three kit hit buffers get their full 128 elements now, while the two result lists below
    // only reserve room and start empty.
    m_SweepHits.resize_initialized(kScratchHitCount, physx::PxSweepHit());
    m_RaycastHits.resize_initialized(kScratchHitCount, physx::PxRaycastHit());
    m_OverlapHits.resize_initialized(kScratchHitCount, physx::PxOverlapHit());
    m_OverlapColliders.reserve(kScratchHitCount);
    m_RaycastHitResults.reserve(kScratchHitCount);
    // Without the kit the manager still holds valid settings and buffers, but its collider class
    // list stays empty and the Rigidbody flag stays false.
    if (gPhysicsSDK == nullptr)
        return;
    SetupDefaultMaterial();
    CreateReports();
    std::vector<int> colliders;
    Object::FindAllDerivedClasses(CLASS_Collider, &colliders, true);
    m_ColliderClasses.assign(colliders.begin(), colliders.end());
    // Asked once, here: a Rigidbody class registered after this manager is built leaves the flag
    // false.
    m_RigidbodyClassRegistered = Object::ClassIDToRTTI(CLASS_Rigidbody) != nullptr;
}

PhysicsManager::~PhysicsManager() {}

// One body serves both reading and writing, so the order of the calls is the stored layout. The
// values are transferred even without the kit, which keeps the later fields in step.
template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
    // Read into temporaries: these are taken only when the kit exists.
    float sleepThreshold = m_SleepThreshold;
    float contactOffset = m_DefaultContactOffset;
    int solverIterations = m_SolverIterationCount;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    transfer.Transfer(solverIterations, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    // Only reading transfers contain this block, so saving never alters the members.
    if constexpr (TransferFunction::IsReading())
    {
        if (gPhysicsSDK != nullptr)
        {
            m_SleepThreshold = sleepThreshold;
            // The comparison also fails for a value that is not a number. The error is reported
            // and the previous offset stays.
            if (contactOffset > 0.0f)
                m_DefaultContactOffset = contactOffset;
            else
                PhysicsErrorString(kContactOffsetNotPositive);
            // A stored 0 becomes 1 and a stored 250 becomes 100.
            m_SolverIterationCount =
                std::clamp(solverIterations, static_cast<int>(kMinSolverIterations), static_cast<int>(kMaxSolverIterations));
        }
        // The filter and the ignore queries index the matrix by layer.
        BringLayerCollisionMatrixToSize();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

void PhysicsManager::BringLayerCollisionMatrixToSize()
{
    // A stored matrix of 8 words keeps those 8 and gains 24 with all bits set, so layers it did
    // not know collide with everything.
    if (m_LayerCollisionMatrix.size() != kLayerCount)
        m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GlobalGameManager::AwakeFromLoad(mode);
    if (gPhysicsSDK == nullptr)
        return;
    if (gPhysicsScene != nullptr)
    {
        // Loading changed the members without going through the setters, so the scene still has
        // the old values. The sleep threshold, contact offset and solver iterations are not scene
        // settings here and need no push.
        gPhysicsScene->setGravity(ToKit(m_Gravity));
        gPhysicsScene->setBounceThresholdVelocity(m_BounceThreshold);
    }
    // Tests whether the context holds a physics manager at all, not whether it is this one.
    if (GetManagerPtrFromContext(ManagerContext::kPhysicsManager) != nullptr)
        SetupDefaultMaterial();
}

void PhysicsManager::Reset()
{
    GlobalGameManager::Reset();
    if (gPhysicsSDK == nullptr)
        return;
    m_Gravity = kDefaultGravity;
    m_BounceThreshold = kDefaultBounceThreshold;
    BringLayerCollisionMatrixToSize();
    m_SolverIterationCount = kDefaultSolverIterations;
    // The map is keyed by raw shape pointers and holds raw collider pointers, so its entries must
    // not outlive what they point to.
    m_TriggerStayStates.clear();
}

void PhysicsManager::MainThreadCleanup()
{
    m_InterpolatedBodies.clear();
    for (List<Rigidbody>& list : m_DepthLists)
        list.clear();
    m_DeferredErrors.clear();
    // Only this manager's registration: another manager may hold the scene's callback.
    if (gPhysicsScene != nullptr && gPhysicsScene->getSimulationEventCallback() == this)
        CleanupReports();
    GlobalGameManager::MainThreadCleanup();
}

void PhysicsManager::AddBody(int depth, ListNode<Rigidbody>& node)
{
    const int last = kDepthListCount - 1;
    // Depth 62 goes to list 62 quietly; 63 and 70 both go to list 63 with the error; -1 goes to
    // list 0. Poses are written back by depth, and bodies sharing the last list lose that ordering
    // between parent and child.
    if (depth >= last)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = last;
    }
    m_DepthLists[depth < 0 ? 0 : depth].push_back(node);
}

// ---- settings

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    // An exact comparison: the smallest change passes, while setting the same value again wakes no
    // body.
    if (gravity.x == m_Gravity.x && gravity.y == m_Gravity.y && gravity.z == m_Gravity.z)
        return;
    m_Gravity = gravity;
    if (gPhysicsScene != nullptr)
        gPhysicsScene->setGravity(ToKit(gravity));
    // The kit does not wake sleeping bodies when gravity changes, so without this a resting body
    // would ignore the new value until something touched it.
    WakeUpScene();
    if (gClothingScene != nullptr)
        gClothingScene->setGravity(ToKit(gravity));
}

void PhysicsManager::SetBounceThreshold(float threshold)
{
    if (gPhysicsSDK == nullptr || threshold == m_BounceThreshold)
        return;
    m_BounceThreshold = threshold;
    if (gPhysicsScene != nullptr)
        gPhysicsScene->setBounceThresholdVelocity(threshold);
}

void PhysicsManager::SetSleepThreshold(float threshold)
{
    // Stored only: nothing here hands the new threshold to the scene or to existing bodies.
    if (gPhysicsSDK != nullptr)
        m_SleepThreshold = threshold;
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (gPhysicsSDK == nullptr)
        return;
    // Written as a negated test so that a value that is not a number is refused too; offset <= 0
    // would let it through.
    if (!(offset > 0.0f))
    {
        PhysicsErrorString(kContactOffsetNotPositive);
        return;
    }
    m_DefaultContactOffset = offset;
}

void PhysicsManager::SetSolverIterationCount(int count)
{
    if (gPhysicsSDK != nullptr)
        m_SolverIterationCount = std::clamp(count, static_cast<int>(kMinSolverIterations), static_cast<int>(kMaxSolverIterations));
}

// ---- the default material

physx::PxMaterial* PhysicsManager::GetDefaultPxMaterial()
{
    physx::PxMaterial* first = nullptr;
    // Asks for one material from index 0 on; any count but 1 means that the kit has none yet. The
    // result depends on creation order, so no other material may be created before the intended
    // default.
    if (gPhysicsSDK == nullptr || gPhysicsSDK->getMaterials(&first, 1, 0) != 1)
        return nullptr;
    return first;
}

void PhysicsManager::SetupDefaultMaterial()
{
    if (gPhysicsSDK == nullptr)
        return;
    // An assigned material that resolves to an object wins; an unset or unresolved reference falls
    // through to the fixed values below.
    if (PhysicMaterial* material = dynamic_pptr_cast<PhysicMaterial*>(m_DefaultMaterial))
    {
        material->CopyMaterialToDefault();
        return;
    }
    if (physx::PxMaterial* first = GetDefaultPxMaterial())
    {
        // The combine modes stay as they are.
        first->setDynamicFriction(0.6f);
        first->setStaticFriction(0.6f);
        first->setRestitution(0.0f);
    }
}

// ---- the scene

void PhysicsManager::CreateDynamicsScene(bool adaptiveForce)
{
    // Overwrites gPhysicsScene and gClothingScene without releasing them, so a caller replacing a
    // scene must run CleanupDynamicsScene first.
    if (gPhysicsSDK == nullptr)
        return;
    physx::PxSceneDesc desc(gPhysicsSDK->getTolerancesScale());
    desc.gravity = ToKit(kDefaultGravity);
    desc.cpuDispatcher = &gCpuDispatcher;
    desc.filterShader = _SimulationFilterShader;
    desc.filterShaderData = nullptr;
    desc.filterShaderDataSize = 0;
    desc.filterCallback = nullptr;
    // Continuous collision is only made possible by this flag; bodies and pairs still have to ask
    // for it. Adaptive force is chosen here as well, which is why a changed setting waits for the
    // next scene.
    desc.flags = physx::PxSceneFlag::eCONTINUOUS_COLLISION;
    if (adaptiveForce)
        desc.flags |= physx::PxSceneFlag::eADAPTIVE_FORCE;
    // The values this engine expects, whatever the kit's own defaults are.
    desc.broadPhaseType = physx::PxBroadPhaseType::eSWEEP_AND_PRUNE;
    desc.limits = physx::PxSceneLimits();
    desc.frictionType = physx::PxFrictionType::ePATCH;
    desc.meshContactMargin = 0.01f;
    desc.contactCorrelationDistance = 0.025f;
    desc.bounceThresholdVelocity = 2.0f;
    desc.frictionOffsetThreshold = 0.04f;
    desc.staticStructure = physx::PxPruningStructure::eDYNAMIC_AABB_TREE;
    desc.dynamicStructure = physx::PxPruningStructure::eDYNAMIC_AABB_TREE;
    desc.rebuildRateHint = 100;
    desc.solverBatchSize = 128;
    desc.contactDataBlocks = 0;
    desc.maxContactDataBlocks = 65536;
    desc.contactReportStreamBufferSize = 8192;
    desc.ccdPasses = 1;
    // In seconds: with steps of 0.02 a body stays awake for about 20 steps after its counter is
    // reset.
    desc.wakeCounterResetValue = 0.4f;
    desc.userData = nullptr;
    desc.gpuDispatcher = nullptr;
    desc.spuDispatcher = nullptr;

    gPhysicsScene = gPhysicsSDK->createScene(desc);
    if (gPhysicsScene == nullptr)
        PhysicsErrorString("The physics scene could not be created: 3D physics does not simulate.");
    CharacterController::UpdateControllerManager();
    if (gPhysicsScene != nullptr)
        gPhysicsScene->setGravity(ToKit(kDefaultGravity));
    // Clothing scenes are made on first use, so a new simulation scene starts without one.
    gClothingScene = nullptr;

    // Materials belong to the kit, not to a scene, so this one survives scene changes and is
    // created once. As the kit's first material it is also what SetupDefaultMaterial writes to;
    // these values therefore overwrite the default ones, and that method has to run again
    // afterwards.
    if (s_HoleMaterial != nullptr)
    {
        s_HoleMaterial->setStaticFriction(1.0f);
        s_HoleMaterial->setDynamicFriction(1.0f);
        s_HoleMaterial->setRestitution(0.01f);
    }
    else
        s_HoleMaterial = gPhysicsSDK->createMaterial(1.0f, 1.0f, 0.01f);

    CreateVehicleCompanions(gPhysicsScene);
}

void PhysicsManager::CleanupDynamicsScene()
{
    // The companions were created last, from the simulation scene, and go first while that scene
    // still exists.
    ReleaseVehicleCompanions();
    if (gClothingScene != nullptr)
    {
        gClothingScene->fetchResults(false);
        gClothingScene->release();
        gClothingScene = nullptr;
    }
    if (gPhysicsScene != nullptr)
    {
        gPhysicsScene->release();
        gPhysicsScene = nullptr;
    }
}

void PhysicsManager::RecreateScene()
{
    if (gPhysicsSDK == nullptr)
        return;
    // Comes before the early returns, so the remembered pairs are dropped even when the old scene
    // is kept.
    m_TriggerStayStates.clear();
    if (gPhysicsScene == nullptr)
        return;
    // Blocks until a running step has finished, so the actor count and the release below do not
    // meet a simulation in progress.
    gPhysicsScene->fetchResults(true);
    // A single remaining static or dynamic actor keeps the old scene, since its owner still relies
    // on it. A changed adaptive force setting then waits for a later call.
    if (gPhysicsScene->getNbActors(physx::PxActorTypeFlag::eDYNAMIC_ACTOR | physx::PxActorTypeFlag::eSTATIC_ACTOR) > 0)
        return;

    // Remembers which materials lost their kit object, so that exactly those are awakened once the
    // new scene stands.
    dynamic_array<PhysicMaterial*> materials(kMemTempAlloc);
    ReleasePxMaterials(materials);
    CleanupReports();
    CleanupDynamicsScene();
    CreateDynamicsScene(m_EnableAdaptiveForce);
    CreateReports();
    for (PhysicMaterial* material : materials)
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Runs last: the new scene has the default gravity and bounce threshold, and the kit's first
    // material was just rewritten. This brings back the stored settings.
    AwakeFromLoad(kDefaultAwakeFromLoad);
}

void PhysicsManager::CreateReports()
{
    if (gPhysicsScene == nullptr)
        return;
    gPhysicsScene->removeSimulationEventCallback();
    gPhysicsScene->setSimulationEventCallback(this);
}

void PhysicsManager::CleanupReports()
{
    // Removes whatever callback the scene has, whoever set it; MainThreadCleanup therefore
    // compares the callback with this manager before calling.
    if (gPhysicsScene != nullptr)
        gPhysicsScene->removeSimulationEventCallback();
}

void PhysicsManager::ReleasePxMaterials(dynamic_array<PhysicMaterial*>& materials)
{
    materials.clear();
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(CLASS_PhysicMaterial, &found, false);
    for (Object* object : found)
    {
        // The cast is unchecked and relies on the search by class ID having returned physic
        // materials only.
        PhysicMaterial* material = static_cast<PhysicMaterial*>(object);
        materials.push_back(material);
        material->ReleasePxMaterial();
    }
}

// ---- the class

Object* PhysicsManager::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    // The label is used twice: for the allocation itself and by the constructor.
    return ORVIK_NEW(PhysicsManager, label)(label, mode);
}

void PhysicsManager::RegisterClass()
{
    // The base must be known before a class that names it as parent, and the test keeps it from
    // being registered twice.
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_PhysicsManager, CLASS_GlobalGameManager, "PhysicsManager", sizeof(PhysicsManager), PRODUCE, false, false);
}

void RegisterClass_PhysicsManager()
{
    // Only hands over the callbacks; the class is registered and the kit started when these are
    // invoked.
    RegisterInitializeClassCallback(CLASS_PhysicsManager, PhysicsManager::RegisterClass, PhysicsManager::InitializeClass, nullptr,
                                    PhysicsManager::CleanupClass);
}
