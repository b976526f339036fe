// Queries collected and run together over buffers the caller owns.
#pragma once

#include <cstdint>

#include "External/PhysX/PxFiltering.h"
#include "External/PhysX/PxQueryFiltering.h"
#include "External/PhysX/PxQueryHits.h"

namespace physx
{
// The answer to one ray cast of a batch.
struct PxRaycastResult
{
    // The nearest blocking hit, when hasBlock.
    PxRaycastHit block;
    // The touching hits, in the batch's hit buffer.
    PxRaycastHit* touches = nullptr;
    uint32_t touchCount = 0;
    // The value the cast was given.
    void* userData = nullptr;
    bool hasBlock = false;
};

// Decides a shape for a query before it is tested: the query's filter data
// and the shape's, the batch's constant block, the hit flags to fill.
typedef PxQueryHitType::Enum (*PxBatchQueryPreFilter)(PxFilterData queryFilterData, PxFilterData shapeFilterData, const void* constantBlock,
                                                      uint32_t constantBlockSize, PxHitFlags& hitFlags);
// Decides a hit after it is found.
typedef PxQueryHitType::Enum (*PxBatchQueryPostFilter)(PxFilterData queryFilterData, PxFilterData shapeFilterData,
                                                       const void* constantBlock, uint32_t constantBlockSize, const PxRaycastHit& hit);

struct PxBatchQueryDesc
{
    PxBatchQueryDesc(uint32_t raycasts, uint32_t sweeps, uint32_t overlaps)
        : maxRaycasts(raycasts), maxSweeps(sweeps), maxOverlaps(overlaps)
    {
    }
    // Room for the results of one run (the engine's vehicles cast rays only).
    uint32_t maxRaycasts;
    uint32_t maxSweeps;
    uint32_t maxOverlaps;
    // One result per ray cast and the touching hits of all of them.
    PxRaycastResult* raycastResults = nullptr;
    PxRaycastHit* raycastHits = nullptr;
    uint32_t raycastHitCapacity = 0;
    PxBatchQueryPreFilter preFilter = nullptr;
    PxBatchQueryPostFilter postFilter = nullptr;
    const void* filterData = nullptr;
    uint32_t filterDataSize = 0;
};

// Queued queries run together by execute, each result into the next entry
// of the description's result buffer.
class PxBatchQuery
{
public:
    virtual void release() = 0;
    virtual const PxBatchQueryDesc& getDesc() const = 0;
    // Queues a ray for the closest blocking hit among the actors the filter
    // data's flags name; the pre-filter, when given, is asked about every
    // candidate shape with the filter data's words and the shape's query
    // filter data. More than maxRaycasts rays, a direction not of unit
    // length or a value that is not finite is refused (an invalid-parameter
    // error).
    virtual void raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, const PxQueryFilterData& filterData,
                         void* userData = nullptr) = 0;
    virtual uint32_t getNbQueuedRaycasts() const = 0;
    // Runs the queued rays in order, writes result i for the i-th of them,
    // and empties the queue; an invalid operation while the scene steps.
    virtual void execute() = 0;

protected:
    virtual ~PxBatchQuery() {}
};
} // namespace physx
