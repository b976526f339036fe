// The kit's objects behind their interfaces, for the kit's own files (and
// the kit's tests, which look at what the simulation library was given).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxBatchQuery.h"
#include "External/PhysX/PxMaterial.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxScene.h"
#include "External/PhysX/PxTask.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;

namespace physx
{
class KitPhysics;
class KitScene;

// The parts registered on a physics object.
enum KitRegisteredPart : uint32_t
{
    kKitArticulations = 1 << 0,
    kKitHeightFields = 1 << 1,
    kKitCloth = 1 << 2,
    kKitParticles = 1 << 3,
};

class KitMaterial final : public PxMaterial
{
public:
    KitMaterial(KitPhysics& physics, uint32_t index, float staticFriction, float dynamicFriction, float restitution);

    void release() override;
    void setDynamicFriction(float value) override;
    float getDynamicFriction() const override { return m_DynamicFriction; }
    void setStaticFriction(float value) override;
    float getStaticFriction() const override { return m_StaticFriction; }
    void setRestitution(float value) override;
    float getRestitution() const override { return m_Restitution; }
    void setFrictionCombineMode(PxCombineMode::Enum mode) override;
    PxCombineMode::Enum getFrictionCombineMode() const override { return m_FrictionCombine; }
    void setRestitutionCombineMode(PxCombineMode::Enum mode) override;
    PxCombineMode::Enum getRestitutionCombineMode() const override { return m_RestitutionCombine; }

    uint32_t GetIndex() const { return m_Index; }
    // Whether the kit takes the values (and reports when it does not).
    static bool AreValidValues(float staticFriction, float dynamicFriction, float restitution);

    ~KitMaterial() override {}

private:
    KitPhysics& m_Physics;
    uint32_t m_Index;
    float m_StaticFriction;
    float m_DynamicFriction;
    float m_Restitution;
    PxCombineMode::Enum m_FrictionCombine;
    PxCombineMode::Enum m_RestitutionCombine;
};

class KitRigidStatic final : public PxRigidStatic
{
public:
    KitRigidStatic(KitPhysics& physics, const PxTransform& pose);

    void release() override;
    PxActorTypeFlag::Enum getType() const override { return PxActorTypeFlag::eSTATIC_ACTOR; }
    PxScene* getScene() const override;
    PxTransform getGlobalPose() const override { return m_Pose; }

    KitScene* m_Scene = nullptr;
    // In the physics object's list of actors, and in its scene's.
    KitLink m_PhysicsLink;
    KitLink m_SceneLink;

    ~KitRigidStatic() override {}

private:
    KitPhysics& m_Physics;
    PxTransform m_Pose;
};

class KitPhysics final : public PxPhysics
{
public:
    KitPhysics(PxFoundation& foundation, const PxTolerancesScale& scale);

    void release() override;
    PxFoundation& getFoundation() override { return m_Foundation; }
    const PxTolerancesScale& getTolerancesScale() const override { return m_Scale; }
    PxScene* createScene(const PxSceneDesc& desc) override;
    uint32_t getNbScenes() const override { return m_SceneCount; }
    PxMaterial* createMaterial(float staticFriction, float dynamicFriction, float restitution) override;
    uint32_t getNbMaterials() const override { return m_MaterialCount; }
    uint32_t getMaterials(PxMaterial** buffer, uint32_t size, uint32_t start) const override;
    PxRigidStatic* createRigidStatic(const PxTransform& pose) override;

    void ForgetMaterial(KitMaterial& material);
    void ForgetScene(KitScene& scene);
    void ForgetActor(KitRigidStatic& actor);
    void AddRegisteredPart(KitRegisteredPart part) { m_RegisteredParts |= part; }
    uint32_t GetRegisteredParts() const { return m_RegisteredParts; }

    KitLink m_Scenes;
    KitLink m_Actors;

    ~KitPhysics() override {}

private:
    PxFoundation& m_Foundation;
    PxTolerancesScale m_Scale;
    // Indexed by material index; null where none lives.
    KitMaterial** m_Materials = nullptr;
    uint32_t m_MaterialCapacity = 0;
    uint32_t m_MaterialCount = 0;
    // No live material has an index below this one's free slot.
    uint32_t m_LowestFreeIndex = 0;
    uint32_t m_SceneCount = 0;
    uint32_t m_RegisteredParts = 0;
};

// A scene's step as one task: the simulation library's step, then the
// gathering of its results.
class KitStepTask final : public PxLightCpuTask
{
public:
    explicit KitStepTask(KitScene& scene) : m_Scene(scene) {}
    void run() override;
    const char* getName() const override { return "Scene Step"; }
    // The scene's step is over before the continuation is released, so a
    // caller that waits for the continuation finds the results ready.
    void release() override;

private:
    KitScene& m_Scene;
};

class KitScene final : public PxScene
{
public:
    KitScene(KitPhysics& physics, const PxSceneDesc& desc);
    // False when the simulation library could not make its world.
    bool IsComplete() const { return m_World != nullptr; }

    void release() override;
    PxPhysics& getPhysics() override { return m_Physics; }
    const PxSceneDesc& getSceneDesc() const override { return m_Desc; }
    PxSceneFlags getFlags() const override { return m_Desc.flags; }
    void setGravity(const PxVec3& gravity) override;
    PxVec3 getGravity() const override { return m_Desc.gravity; }
    void setBounceThresholdVelocity(float velocity) override;
    float getBounceThresholdVelocity() const override { return m_Desc.bounceThresholdVelocity; }
    void setSimulationEventCallback(PxSimulationEventCallback* callback) override;
    void removeSimulationEventCallback() override;
    PxSimulationEventCallback* getSimulationEventCallback() const override { return m_EventCallback; }
    void addActor(PxActor& actor) override;
    void removeActor(PxActor& actor) override;
    uint32_t getNbActors(PxActorTypeFlags types) const override;
    PxBatchQuery* createBatchQuery(const PxBatchQueryDesc& desc) override;
    PxTaskManager* getTaskManager() const override { return const_cast<PxTaskManager*>(&m_TaskManager); }
    void simulate(float elapsedTime, PxLightCpuTask* completionTask) override;
    bool fetchResults(bool block) override;

    // The step's work, on whichever thread runs its tasks.
    void RunStep();
    void GatherResults();
    void MarkStepFinished();
    // The simulation library's world, for the kit's tests.
    btDiscreteDynamicsWorld* GetWorld() const { return m_World; }

    KitLink m_PhysicsLink;

    ~KitScene() override;

private:
    // Refuses a change while a step runs.
    bool CheckNotSimulating(const char* operation) const;
    void RemoveAllActors();

    KitPhysics& m_Physics;
    PxSceneDesc m_Desc;
    PxTaskManager m_TaskManager;
    PxSimulationEventCallback* m_EventCallback = nullptr;
    KitLink m_Actors;
    uint32_t m_StaticActorCount = 0;

    btDefaultCollisionConfiguration* m_Configuration = nullptr;
    btCollisionDispatcher* m_Dispatcher = nullptr;
    btBroadphaseInterface* m_Broadphase = nullptr;
    btSequentialImpulseConstraintSolver* m_Solver = nullptr;
    btDiscreteDynamicsWorld* m_World = nullptr;

    KitStepTask m_StepTask;
    float m_StepLength = 0.0f;
    // Between simulate and the fetch of its results (main thread only).
    bool m_Simulating = false;
    // Set by the step's last task, waited for by fetchResults.
    mutable std::mutex m_StepMutex;
    std::condition_variable m_StepDone;
    bool m_StepFinished = false;
};

// The kit's tests look at a scene's world through this.
btDiscreteDynamicsWorld* GetKitSceneWorld(PxScene& scene);
} // namespace physx
