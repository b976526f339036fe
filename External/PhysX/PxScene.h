// A simulation scene: actors stepped together under one gravity.
#pragma once

#include <cstdint>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxBatchQuery.h"
#include "External/PhysX/PxFiltering.h"
#include "External/PhysX/PxMathTypes.h"
#include "External/PhysX/PxQueryFiltering.h"
#include "External/PhysX/PxTolerancesScale.h"

namespace physx
{
class PxCpuDispatcher;
class PxGeometry;
class PxGpuDispatcher;
class PxLightCpuTask;
class PxPhysics;
class PxSimulationEventCallback;
class PxSpuDispatcher;
class PxTaskManager;

struct PxSceneFlag
{
    enum Enum
    {
        // Fast bodies are swept between steps, so they do not tunnel.
        eCONTINUOUS_COLLISION = 1 << 2,
        // The solver scales forces down while a stack settles.
        eADAPTIVE_FORCE = 1 << 4
    };
};
typedef uint32_t PxSceneFlags;

struct PxBroadPhaseType
{
    enum Enum
    {
        eSWEEP_AND_PRUNE = 0
    };
};

struct PxFrictionType
{
    enum Enum
    {
        // One friction patch per pair of touching shapes.
        ePATCH = 0
    };
};

struct PxPruningStructure
{
    enum Enum
    {
        eNONE = 0,
        eDYNAMIC_AABB_TREE = 1
    };
};

// Room reserved ahead for a scene's objects; 0: none reserved.
struct PxSceneLimits
{
    uint32_t maxActors = 0;
    uint32_t maxBodies = 0;
    uint32_t maxStaticShapes = 0;
    uint32_t maxDynamicShapes = 0;
    uint32_t maxConstraints = 0;
};

// What a scene is made from. The constructor gives the kit's defaults for the
// scale; a scene also needs a dispatcher and a filter shader.
class PxSceneDesc
{
public:
    explicit PxSceneDesc(const PxTolerancesScale& scale);

    // Finite values in range, a dispatcher and a filter shader.
    bool isValid() const;

    PxVec3 gravity;
    PxCpuDispatcher* cpuDispatcher = nullptr;
    PxSimulationFilterShader filterShader = nullptr;
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
    PxSimulationFilterCallback* filterCallback = nullptr;
    PxSceneFlags flags = 0;
    PxBroadPhaseType::Enum broadPhaseType = PxBroadPhaseType::eSWEEP_AND_PRUNE;
    PxSceneLimits limits;
    PxFrictionType::Enum frictionType = PxFrictionType::ePATCH;
    // Distances (times the scale's length) and a speed (times its speed).
    float meshContactMargin;
    float contactCorrelationDistance;
    // Below this relative speed contacts do not bounce.
    float bounceThresholdVelocity;
    float frictionOffsetThreshold;
    PxPruningStructure::Enum staticStructure = PxPruningStructure::eDYNAMIC_AABB_TREE;
    PxPruningStructure::Enum dynamicStructure = PxPruningStructure::eDYNAMIC_AABB_TREE;
    // Steps over which a query tree is rebuilt.
    uint32_t rebuildRateHint = 100;
    uint32_t solverBatchSize = 128;
    uint32_t contactDataBlocks = 0;
    uint32_t maxContactDataBlocks = 65536;
    uint32_t contactReportStreamBufferSize = 8192;
    uint32_t ccdPasses = 1;
    float wakeCounterResetValue = 0.4f;
    void* userData = nullptr;
    PxGpuDispatcher* gpuDispatcher = nullptr;
    PxSpuDispatcher* spuDispatcher = nullptr;
    PxTolerancesScale tolerancesScale;
};

// Every operation but fetchResults (and the getters) is refused with an
// invalid-operation error while a step runs; values that are not finite are
// refused with an invalid-parameter error, leaving the scene as it was.
class PxScene
{
public:
    // Removes the scene's actors (they stay alive) and frees it. The scene's
    // step must have been fetched.
    virtual void release() = 0;
    virtual PxPhysics& getPhysics() = 0;
    // The description the scene was made from, with its current gravity and
    // bounce threshold velocity.
    virtual const PxSceneDesc& getSceneDesc() const = 0;
    virtual PxSceneFlags getFlags() const = 0;

    virtual void setGravity(const PxVec3& gravity) = 0;
    virtual PxVec3 getGravity() const = 0;
    virtual void setBounceThresholdVelocity(float velocity) = 0;
    virtual float getBounceThresholdVelocity() const = 0;

    // The receiver of the step's reports; one at a time.
    virtual void setSimulationEventCallback(PxSimulationEventCallback* callback) = 0;
    virtual void removeSimulationEventCallback() = 0;
    virtual PxSimulationEventCallback* getSimulationEventCallback() const = 0;

    virtual void addActor(PxActor& actor) = 0;
    virtual void removeActor(PxActor& actor) = 0;
    // Scene queries over the scene-query shapes of the actors the filter
    // data's flags name (PxQueryFiltering.h); true when anything was hit.
    // Distances are capped at 1e6; the hit flags are those of PxHitFlag.
    virtual bool raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, PxRaycastCallback& hits, PxHitFlags hitFlags,
                         const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const = 0;
    // A sweep of a box, sphere or capsule; a shape it overlaps at its start
    // is hit at distance 0.
    virtual bool sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, float distance, PxSweepCallback& hits,
                       PxHitFlags hitFlags, const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const = 0;
    virtual bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hits, const PxQueryFilterData& filterData,
                         PxQueryFilterCallback* filterCall) const = 0;
    // The actor's shape pairs go through the filter shader again at the
    // next step.
    virtual void resetFiltering(PxActor& actor) = 0;
    // The scene's actors of the given kinds.
    virtual uint32_t getNbActors(PxActorTypeFlags types) const = 0;
    // Writes up to size of them, from the start-th on (rigid actors in the
    // order they were added, then cloths), into buffer; how many it wrote.
    virtual uint32_t getActors(PxActorTypeFlags types, PxActor** buffer, uint32_t size, uint32_t start = 0) const = 0;

    virtual PxBatchQuery* createBatchQuery(const PxBatchQueryDesc& desc) = 0;

    // The manager that hands the step's ready tasks to the dispatcher.
    virtual PxTaskManager* getTaskManager() const = 0;
    // Starts one step of the given length (seconds, not negative) as tasks on
    // the dispatcher and returns at once; nothing of the step runs here. The
    // completion task, when given, waits for the step's last task: it must be
    // set up (PxLightCpuTask::setup) on this scene's task manager, and runs
    // once its own reference is removed too.
    virtual void simulate(float elapsedTime, PxLightCpuTask* completionTask = nullptr) = 0;
    // Ends the step once its tasks have run: true when a step's results were
    // taken. With block, waits for a running step's tasks (which must be able
    // to run meanwhile: on the dispatcher's threads, or ones the caller ran
    // before); without, returns false while they run. False with no step.
    virtual bool fetchResults(bool block = false) = 0;

    void* userData = nullptr;

protected:
    virtual ~PxScene() {}
};
} // namespace physx
