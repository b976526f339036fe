// How a scene query chooses and collects its hits: which actors it looks at,
// the filter callback that may refuse a shape before and a hit after its
// test, and the callback that receives the closest blocking hit and the
// touches, in batches of its buffer's size.
#pragma once

#include <cstdint>

#include "External/PhysX/PxFiltering.h"
#include "External/PhysX/PxQueryHits.h"

namespace physx
{
class PxShape;
class PxRigidActor;

struct PxQueryFlag
{
    enum Enum
    {
        // Shapes of static actors, of dynamic actors.
        eSTATIC = 1 << 0,
        eDYNAMIC = 1 << 1,
        // The filter callback is asked before a shape is tested, after it hit.
        ePREFILTER = 1 << 2,
        ePOSTFILTER = 1 << 3,
        // The first hit found ends the query as its blocking hit.
        eANY_HIT = 1 << 4,
        // Every hit is a touch.
        eNO_BLOCK = 1 << 5
    };
};
typedef uint32_t PxQueryFlags;

struct PxQueryFilterData
{
    PxQueryFilterData() : flags(PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC) {}
    explicit PxQueryFilterData(PxQueryFlags flags_) : flags(flags_) {}
    PxQueryFilterData(const PxFilterData& data_, PxQueryFlags flags_) : data(data_), flags(flags_) {}
    // Handed to the callback; the kit reads nothing of it.
    PxFilterData data;
    PxQueryFlags flags;
};

// Called on the querying thread only.
class PxQueryFilterCallback
{
public:
    virtual PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor* actor,
                                           PxHitFlags& queryFlags) = 0;
    virtual PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) = 0;
    virtual ~PxQueryFilterCallback() {}
};

// Receives a query's hits: the closest blocking one in block, the touches
// nearer than it in the touch buffer; a full buffer is handed to
// processTouches (false ends the query) and refilled, and finalizeQuery
// sees the last, partial batch still in the buffer.
template <class Hit> class PxHitCallback
{
public:
    PxHitCallback(Hit* touchBuffer, uint32_t touchCapacity) : touches(touchBuffer), maxNbTouches(touchCapacity) {}
    virtual ~PxHitCallback() {}
    virtual bool processTouches(const Hit* buffer, uint32_t count) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    Hit block;
    bool hasBlock = false;
    Hit* touches;
    uint32_t maxNbTouches;
    uint32_t nbTouches = 0;
};

// A callback for the closest or any hit: no touch buffer.
template <class Hit> class PxHitBuffer : public PxHitCallback<Hit>
{
public:
    PxHitBuffer() : PxHitCallback<Hit>(nullptr, 0) {}
    bool processTouches(const Hit*, uint32_t) override { return false; }
};

typedef PxHitCallback<PxRaycastHit> PxRaycastCallback;
typedef PxHitCallback<PxSweepHit> PxSweepCallback;
typedef PxHitCallback<PxOverlapHit> PxOverlapCallback;
typedef PxHitBuffer<PxRaycastHit> PxRaycastBuffer;
typedef PxHitBuffer<PxSweepHit> PxSweepBuffer;
typedef PxHitBuffer<PxOverlapHit> PxOverlapBuffer;
} // namespace physx
