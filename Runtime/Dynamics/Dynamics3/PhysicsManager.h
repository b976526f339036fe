// The project-wide settings of 3D physics (class 55, manager-context slot 9)
// and the owner of the kit's one simulation scene: gravity, the default
// physic material, the bounce and sleep thresholds, the default contact
// offset, the solver iterations, whether queries hit triggers, adaptive force
// and the 32 x 32 layer collision matrix. The class initialisation starts the
// kit (PhysicsManagerStartup.cpp). Main thread only.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "External/PhysX/PxFiltering.h"
#include "External/PhysX/PxGeometry.h"
#include "External/PhysX/PxQueryFiltering.h"
#include "External/PhysX/PxQueryHits.h"
#include "External/PhysX/PxSimulationEventCallback.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class Collider;
class PhysicMaterial;
class SkinnedMeshRenderer;
class Rigidbody;
namespace Orvik
{
class Joint;
}
namespace physx
{
class PxMaterial;
class PxRigidActor;
class PxRigidDynamic;
class PxScene;
class PxShape;
} // namespace physx

// A body's entry in the interpolated-body list: its pose at the start of the
// last step and whether a script placed it since.
struct InterpolationInfo
{
    InterpolationInfo() : node(this) {}
    InterpolationInfo(const InterpolationInfo&) = delete;
    InterpolationInfo& operator=(const InterpolationInfo&) = delete;

    ListNode<InterpolationInfo> node;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity();
    Rigidbody* body = nullptr;
    int disabled = 1;
};

// A problem a component found while the kit could not be told; logged by the next step.
struct DeferredPhysicsError
{
    DeferredPhysicsError() : node(this) {}
    DeferredPhysicsError(const DeferredPhysicsError&) = delete;
    DeferredPhysicsError& operator=(const DeferredPhysicsError&) = delete;

    // Linked by its owner into the manager's list; the step unlinks it.
    ListNode<DeferredPhysicsError> node;
    std::string message;
    int contextInstanceID = 0;
};

class MessageIdentifier;

// One contact of a reported pair; the normal points from the second collider
// towards the first.
struct ContactPoint
{
    Collider* colliders[2] = {nullptr, nullptr};
    Vector3f point = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
};

// One reported contact pair, as the collision messages carry it: the kit's
// events (4 found, 8 persists, 16 lost), the receiving side (flipped while
// the second is told), the bodies (null for static actors), the colliders,
// the first actor's velocity minus the second's, and at most 16 points.
struct Collision
{
    Collision() : contacts(kMemPhysics) {}
    int status = 0;
    bool flipped = false;
    Rigidbody* rigidbodies[2] = {nullptr, nullptr};
    Collider* colliders[2] = {nullptr, nullptr};
    Vector3f relativeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    dynamic_array<ContactPoint> contacts;
};

// The one filter of the scene queries: the actor to skip (a sweeping body),
// the layer mask, triggers skipped when the settings say so, the querying
// collider's ignore list, and whether hits block or touch; the post-filter
// drops hits at distance zero (shapes the query starts in).
class CastFilter final : public physx::PxQueryFilterCallback
{
public:
    CastFilter(physx::PxQueryHitType::Enum postFilterType, const physx::PxRigidActor* ignore, UInt32 layerMask, bool blocking);
    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                          const physx::PxRigidActor* actor, physx::PxHitFlags& queryFlags) override;
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData& filterData, const physx::PxQueryHit& hit) override;

private:
    physx::PxQueryHitType::Enum m_PostFilterType;
    const physx::PxRigidActor* m_Ignore;
    UInt32 m_LayerMask;
    bool m_Blocking;
};

class PhysicsManager : public GlobalGameManager, public physx::PxSimulationEventCallback
{
public:
    enum
    {
        kLayerCount = 32,
        kDepthListCount = 64,
        kScratchHitCount = 128,
        kMinSolverIterations = 1,
        kMaxSolverIterations = 100,
    };

    struct RecordedTrigger
    {
        int status = 0;
        Collider* trigger = nullptr;
        Collider* other = nullptr;
    };
    struct TriggerStayState
    {
        Collider* trigger = nullptr;
        Collider* other = nullptr;
    };
    struct RecordedJointBreak
    {
        float linearForce = 0.0f;
        float angularForce = 0.0f;
        PPtr<Orvik::Joint> joint;
    };
    typedef std::pair<physx::PxShape*, physx::PxShape*> ShapePair;
    typedef std::map<ShapePair, TriggerStayState, std::less<ShapePair>,
                     stl_allocator<std::pair<const ShapePair, TriggerStayState>, kMemPhysicsId>>
        TriggerStayMap;

    PhysicsManager(MemLabelId label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return CLASS_PhysicsManager; }
    static int GetClassIDStatic() { return CLASS_PhysicsManager; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // "m_Gravity", "m_DefaultMaterial", "m_BounceThreshold", "m_SleepThreshold",
    // "m_DefaultContactOffset", "m_SolverIterationCount",
    // "m_RaycastsHitTriggers", "m_EnableAdaptiveForce", "m_LayerCollisionMatrix".
    DECLARE_OBJECT_SERIALIZE()

    // The kit's simulation reports: recorded for after the step.
    void onTrigger(physx::PxTriggerPair* pairs, uint32_t count) override;
    void onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs, uint32_t count) override;
    void onConstraintBreak(physx::PxConstraintInfo* constraints, uint32_t count) override;
    void onWake(physx::PxActor** actors, uint32_t count) override;
    void onSleep(physx::PxActor** actors, uint32_t count) override;

    // Starts the kit, the scene and the frame-loop slots; releases them again.
    static void InitializeClass();
    static void CleanupClass();

    const Vector3f& GetGravity() const { return m_Gravity; }
    // The seconds of all fixed steps simulated so far.
    double GetSimulationTime() const { return m_SimulationTime; }
    // Equal in all three components: nothing; else stored and set on the
    // scenes, and every body of the depth lists woken.
    void SetGravity(const Vector3f& gravity);
    float GetBounceThreshold() const { return m_BounceThreshold; }
    void SetBounceThreshold(float threshold);
    float GetSleepThreshold() const { return m_SleepThreshold; }
    void SetSleepThreshold(float threshold);
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    // Zero or less (or not a number): an error, the old value stays.
    void SetDefaultContactOffset(float offset);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    // Clamped to 1 ... 100.
    void SetSolverIterationCount(int count);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    // Reaches the kit only when the scene is made again.
    void SetEnableAdaptiveForce(bool enable) { m_EnableAdaptiveForce = enable; }
    // Kept for old scripts: nothing, and 0.
    void SetSleepVelocity(float) {}
    float GetSleepVelocity() const { return 0.0f; }
    void SetSleepAngularVelocity(float) {}
    float GetSleepAngularVelocity() const { return 0.0f; }
    const PPtr<PhysicMaterial>& GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(const PPtr<PhysicMaterial>& material) { m_DefaultMaterial = material; }
    const dynamic_array<UInt32>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    // For writers of the stored settings (the game builders): a change made
    // here re-filters nothing.
    dynamic_array<UInt32>& GetLayerCollisionMatrixMutable() { return m_LayerCollisionMatrix; }
    bool GetTransformMessageEnabled() const { return m_TransformMessageEnabled; }
    // Off while the step writes poses back, so bodies do not follow their own
    // moves: the transform message's bit of every collider class is cleared
    // (set again when on) and the flag records the state.
    void SetTransformMessageEnabled(bool enabled);
    const dynamic_array<int>& GetColliderClasses() const { return m_ColliderClasses; }
    bool IsRigidbodyClassRegistered() const { return m_RigidbodyClassRegistered; }

    // Whether the two layers do not collide; a layer outside 0 ... 31 is
    // logged and answers false.
    bool GetIgnoreCollision(int layer1, int layer2) const;
    // Whether the colliders the two filter records name ignore each other.
    bool GetIgnoreCollision(const physx::PxFilterData& first, const physx::PxFilterData& second) const;
    // The pair set or cleared in the matrix (both ways) and the bodies with
    // a shape on either layer filtered again.
    void IgnoreCollision(int layer1, int layer2, bool ignore);
    // The pair in both colliders' ignore lists; both need their shapes.
    void IgnoreCollision(Collider& first, Collider& second, bool ignore);

    // Scene queries (PhysicsManagerQueries.cpp). Directions are unit
    // vectors; layer masks have bit n for layer n. Without a scene nothing
    // is hit: false, an empty list, the out record untouched. The lists are
    // the manager's, valid until the next query of their kind.
    bool Raycast(const Ray& ray, float distance, RaycastHit& out, UInt32 layerMask);
    bool RaycastTest(const Ray& ray, float distance, UInt32 layerMask);
    const dynamic_array<RaycastHit>& RaycastAll(const Ray& ray, float distance, UInt32 layerMask);
    bool CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction, float distance,
                     RaycastHit& out, UInt32 layerMask);
    const dynamic_array<RaycastHit>& CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction,
                                                    float distance, UInt32 layerMask);
    bool CapsuleTest(const Vector3f& point1, const Vector3f& point2, float radius, UInt32 layerMask);
    bool SphereTest(const Vector3f& centre, float radius, UInt32 layerMask);
    const dynamic_array<Collider*>& OverlapSphere(const Vector3f& centre, float radius, UInt32 layerMask);
    // Every shape of the body swept, its own shapes skipped; the body's
    // layer chooses the mask from the matrix (every layer above 31).
    bool SweepRigidbodyTest(physx::PxRigidDynamic& actor, const Vector3f& direction, float distance, RaycastHit& out, int layer);
    const dynamic_array<RaycastHit>& SweepRigidbodyTestAll(physx::PxRigidDynamic& actor, const Vector3f& direction, float distance,
                                                           int layer);

    // Links the body's node at the end of the list of its hierarchy depth;
    // depths past 62 share the last list (with an error).
    void AddBody(int depth, ListNode<Rigidbody>& node);
    List<Rigidbody>& GetDepthList(int depth) { return m_DepthLists[depth]; }
    List<InterpolationInfo>& GetInterpolatedBodies() { return m_InterpolatedBodies; }

    // The kit's first material: the one of colliders without a material.
    static physx::PxMaterial* GetDefaultPxMaterial();
    // The default material's values into the kit's first material (0.6, 0.6,
    // 0 without one).
    void SetupDefaultMaterial();

    // The scene and its companions; made at start-up (without adaptive force)
    // and again by RecreateScene.
    static void CreateDynamicsScene(bool adaptiveForce);
    static void CleanupDynamicsScene();
    // After a scene unload: a fresh scene when no rigid actor is left.
    void RecreateScene();
    // The manager as the scene's event callback (any other removed first) / removed.
    void CreateReports();
    void CleanupReports();
    // The loaded physic materials into the list (emptied first), each
    // without its kit material afterwards.
    static void ReleasePxMaterials(dynamic_array<PhysicMaterial*>& materials);

    // The frame loop's slots. FixedUpdate: the deferred errors logged, the
    // interpolation snapshot, one simulated step waited for, the poses
    // written back by depth, then the recorded reports sent. Update: the
    // interpolated and extrapolated bodies' transforms smoothed.
    void FixedUpdate();
    void Update();
    // The fraction of a fixed step that has passed since the last one (0 ...
    // 1), the difference taken in double; elapsed gets the seconds.
    static float InterpolationFraction(double currentTime, double lastFixedTime, float fixedDeltaTime, float* elapsed);
    // Every body of the depth lists woken.
    void WakeUpScene();
    // The messages of the last step's reports, with immediate destruction
    // disabled: trigger enters and exits, trigger stays, contacts, joint breaks.
    void ProcessRecordedReports();
    void ProcessTriggerEnterExits();
    void ProcessTriggerStays();
    void ProcessContacts();
    void ProcessJointBreaks();
    // The suspension casts and updates of the vehicles, once per step.
    void UpdateVehicles(float dt);
    void RefreshWhenPaused() {}
    // The cloth pass of a frame: UpdateCloths, then FinishUpdatingCloths.
    void SkinnedClothUpdate();
    // The clothing scene, made on first use with the manager's gravity.
    physx::PxScene* GetClothingScene();
    // The renderers that carry cloth skin and hand their buffers over, and
    // the clothing scene steps; a scene left without cloth is released.
    void UpdateCloths();
    // One step of the frame's delta time, waited for, then every cloth that
    // was handed buffers this frame writes its particles back into them.
    void SimulateClothingScene(physx::PxScene& scene);
    // The renderers of this frame's pass upload their buffers and bounds.
    void FinishUpdatingCloths();
    void ResetInterpolatedTransformPosition();

    // No connection to the kit's visual debugger is made.
    static void CreatePvdConnection() {}
    static void ReleasePvdConnection() {}
    static bool GetPvdConnectionEnabled() { return false; }
    static bool GetPvdVisualizeConstraints() { return false; }

    // The kit's first material, made by the first scene creation so that it
    // holds index 0.
    static physx::PxMaterial* s_HoleMaterial;

    // The run-time lists of the step, the reports and the queries.
    List<InterpolationInfo> m_InterpolatedBodies;
    List<Rigidbody> m_DepthLists[kDepthListCount];
    List<DeferredPhysicsError> m_DeferredErrors;
    dynamic_array<RecordedTrigger> m_RecordedTriggers;
    dynamic_array<Collision> m_RecordedCollisions;
    dynamic_array<RecordedJointBreak> m_RecordedJointBreaks;
    TriggerStayMap m_TriggerStayStates;
    dynamic_array<physx::PxSweepHit> m_SweepHits;
    dynamic_array<physx::PxRaycastHit> m_RaycastHits;
    dynamic_array<physx::PxOverlapHit> m_OverlapHits;
    dynamic_array<Collider*> m_OverlapColliders;
    dynamic_array<RaycastHit> m_RaycastHitResults;
    double m_SimulationTime;

private:
    UInt32 LayerMaskOfBody(int layer) const;
    // The transform message of the collider classes (and of the bodies) on or off.
    void SwitchTransformMessage(bool enabled, bool bodiesToo);
    void LogDeferredErrors();
    // A stored matrix of another size becomes 32 words: missing words every
    // bit set, extra words dropped.
    void BringLayerCollisionMatrixToSize();

    Vector3f m_Gravity;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    float m_BounceThreshold;
    bool m_RaycastsHitTriggers;
    bool m_EnableAdaptiveForce;
    bool m_TransformMessageEnabled;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    int m_SolverIterationCount;
    dynamic_array<UInt32> m_LayerCollisionMatrix;

    dynamic_array<int> m_ColliderClasses;
    bool m_RigidbodyClassRegistered;
    // The renderers the cloth pass of this frame skinned.
    dynamic_array<SkinnedMeshRenderer*> m_ClothRenderers;
};

// The scene's pair filter (all four words of each shape's filter data).
physx::PxFilterFlags _SimulationFilterShader(physx::PxFilterObjectAttributes attributes0, physx::PxFilterData filterData0,
                                             physx::PxFilterObjectAttributes attributes1, physx::PxFilterData filterData1,
                                             physx::PxPairFlags& pairFlags, const void* constantBlock, uint32_t constantBlockSize);

// The kit capsule between two points: radius, half the distance as half
// height, centred between them with its axis (local x) from the first to
// the second.
physx::PxCapsuleGeometry ToPxCapsule(const Vector3f& point1, const Vector3f& point2, float radius, physx::PxTransform& pose);
// A script array of RaycastHit (48 bytes each), the colliders as their
// script objects.
MonoArray* ConvertNativeRaycastHitsToManaged(const dynamic_array<RaycastHit>& hits);
// The texture coordinate at a hit: mesh and terrain colliders only, else (0, 0).
Vector2f CalculateRaycastTexcoord(const Collider* collider, const Vector2f& barycentric, const Vector3f& point, uint32_t triangleIndex,
                                  int channel);

// The script object of a collision record for the side it is sent to
// (flipped: the second): the other side's body and collider, the relative
// velocity and the contact normals turned towards the receiver, and one
// 32-byte contact point each. Null without the scripting classes.
MonoObject* ConvertCollisionToManaged(const Collision& collision);

// A trigger message: to the trigger, to the other's body (or the other
// collider without one), to the other collider as well when it is a trigger
// on another object than its body, and to the trigger's body when that is on
// another object.
void SendTriggerEvent(Collider& trigger, Collider& other, const MessageIdentifier& message);

void RegisterClass_PhysicsManager();
