/*
 * Keeps the vehicles in a dense array and moves them once per fixed step. Adding or removing a
 * vehicle marks its index dirty, and the next update writes that index into the filter words of
 * its shapes and wheels. The suspension rays' filter compares those words to keep a wheel from
 * hitting its own body. Ray results go into one allocated block to which the batch query is bound,
 * so the two are replaced together when the wheel total outgrows them. The companions must be
 * created before vehicles are updated, and are released as a set.
 */
#include "Runtime/Dynamics/Dynamics3/PhysicsManagerVehicles.h"

#include <cstdio>
#include <new>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "External/PhysX/PxShape.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"

// Runs parallel to gVehicleWheelQueryResults: the same index means the same vehicle in both, so
// the two must grow, shrink and swap together.
dynamic_array<physx::PxVehicleNoDrive*> gVehicles(kMemPhysics);
dynamic_array<physx::PxVehicleWheelQueryResult> gVehicleWheelQueryResults(kMemPhysics);
// May hold an index twice or one that is out of date; the bit set decides which entries still
// count.
dynamic_array<int> gDirtyVehicles(kMemPhysics);
dynamic_bitset gDirtyVehiclesBitset(kMemPhysics);
// Always a multiple of four, because the kit handles wheels in blocks of four and needs ray
// results for whole blocks.
int gNumVehicleWheels = 0;
VehicleSceneQueryData* gVehicleSceneQueryData = nullptr;
physx::PxBatchQuery* gVehicleBatchedSceneQuery = nullptr;
physx::PxVehicleSurfaceToTireFrictions* gVehicleFrictionPairs = nullptr;

namespace
{
// Rounds the header up to 16 bytes so that the results behind it start aligned: a 28-byte header
// gives 43 & ~15 = 32, while 48 stays 48.
size_t AlignedHeaderSize()
{
    return (sizeof(VehicleSceneQueryData) + 15) & ~static_cast<size_t>(15);
}
} // namespace

// Lays out header, results and hits in one block, so a single Free releases everything. The arrays
// are raw memory until the placement news below construct their elements.
VehicleSceneQueryData* VehicleSceneQueryData::Allocate(uint32_t capacity)
{
    const size_t results = sizeof(physx::PxRaycastResult) * capacity;
    const size_t hits = sizeof(physx::PxRaycastHit) * capacity;
    char* block = static_cast<char*>(ORVIK_MALLOC_NULL(kMemPhysics, AlignedHeaderSize() + results + hits));
    if (block == nullptr)
        return nullptr;
    VehicleSceneQueryData* data = new (block) VehicleSceneQueryData();
    data->raycastResults = reinterpret_cast<physx::PxRaycastResult*>(block + AlignedHeaderSize());
    data->raycastHits = reinterpret_cast<physx::PxRaycastHit*>(block + AlignedHeaderSize() + results);
    for (uint32_t i = 0; i < capacity; ++i)
    {
        new (&data->raycastResults[i]) physx::PxRaycastResult();
        new (&data->raycastHits[i]) physx::PxRaycastHit();
    }
    data->preFilter = VehicleWheelRaycastPreFilter;
    data->postFilter = nullptr;
    data->filterData = nullptr;
    data->filterDataSize = 0;
    data->capacity = capacity;
    return data;
}

void VehicleSceneQueryData::Free(VehicleSceneQueryData* data)
{
    // Plain records: nothing to destroy.
    if (data != nullptr)
        ORVIK_FREE(kMemPhysics, data);
}

namespace
{
// Lies in the lower half of word2, clear of the vehicle number kept in the upper 16 bits.
const UInt32 kVehicleCollisionsDisabled = 16;
const int kLastVehicleLayer = 31;

// Gives the vehicle's index plus one, or 0 for a shape or wheel that carries no vehicle number.
UInt32 VehicleBits(UInt32 word2)
{
    return word2 >> 16;
}

// Sets up ray casts only, with no sweeps or overlaps. The query writes straight into the block's
// arrays, so it must not be executed after that block is freed.
physx::PxBatchQuery* CreateVehicleBatchQuery(physx::PxScene& scene, const VehicleSceneQueryData& data)
{
    physx::PxBatchQueryDesc desc(data.capacity, 0, 0);
    desc.raycastResults = data.raycastResults;
    desc.raycastHits = data.raycastHits;
    desc.raycastHitCapacity = data.capacity;
    desc.preFilter = data.preFilter;
    desc.postFilter = data.postFilter;
    desc.filterData = data.filterData;
    desc.filterDataSize = data.filterDataSize;
    return scene.createBatchQuery(desc);
}
} // namespace

// Answers either no hit or a blocking hit. The tests drop the wheel's own body, triggers, ignored
// layer pairs, ignored collider pairs and shapes with collisions disabled.
physx::PxQueryHitType::Enum VehicleWheelRaycastPreFilter(physx::PxFilterData wheel, physx::PxFilterData shape, const void*, uint32_t,
                                                         physx::PxHitFlags&)
{
    // The shapes of the wheel's own vehicle body.
    if (VehicleBits(wheel.word2) != 0 && VehicleBits(wheel.word2) == VehicleBits(shape.word2))
        return physx::PxQueryHitType::eNONE;
    // The collider's pointer is split over words 1 and 3; a null result skips the tests that need
    // a collider.
    const Collider* collider = Collider::WordsToPointer(shape.word1, shape.word3);
    if (collider != nullptr && collider->SupportsTrigger() && collider->GetIsTrigger())
        return physx::PxQueryHitType::eNONE;

    const UInt32 wheelLayer = wheel.word0 & 0xFF;
    const UInt32 shapeLayer = shape.word0 & 0xFF;
    // A layer above 31 is reported and only the layer test is skipped; the remaining tests still
    // decide the hit.
    if (wheelLayer > static_cast<UInt32>(kLastVehicleLayer) || shapeLayer > static_cast<UInt32>(kLastVehicleLayer))
    {
        char message[64];
        std::snprintf(message, sizeof(message), "layer numbers must be between 0 and %d", kLastVehicleLayer);
        PhysicsErrorString(message);
    }
    else if (const PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        if (manager->GetIgnoreCollision(static_cast<int>(wheelLayer), static_cast<int>(shapeLayer)))
            return physx::PxQueryHitType::eNONE;
    }

    const Collider* wheelCollider = Collider::WordsToPointer(wheel.word1, wheel.word3);
    if (wheelCollider != nullptr && collider != nullptr && wheelCollider->ShouldIgnoreCollision(*collider))
        return physx::PxQueryHitType::eNONE;
    // The disabled bit lives in the shape's simulation words.
    UInt32 shapeFlags = shape.word2;
    if (collider != nullptr && collider->GetShape() != nullptr)
        shapeFlags |= collider->GetShape()->getSimulationFilterData().word2;
    // The bit on either side is enough to drop the hit.
    if ((wheel.word2 | shapeFlags) & kVehicleCollisionsDisabled)
        return physx::PxQueryHitType::eNONE;
    return physx::PxQueryHitType::eBLOCK;
}

void CreateVehicleCompanions(physx::PxScene* scene)
{
    gVehicles.reserve(kVehicleListCapacity);
    gVehicleWheelQueryResults.reserve(kVehicleListCapacity);
    gDirtyVehicles.reserve(kVehicleListCapacity);
    gDirtyVehiclesBitset.resize(kVehicleListCapacity);
    gNumVehicleWheels = 0;

    // If the block cannot be had, no query is made either; UpdateVehicleRegistry finds the null
    // pointer and tries again.
    gVehicleSceneQueryData = VehicleSceneQueryData::Allocate(kVehicleQueryCapacity);
    if (scene != nullptr && gVehicleSceneQueryData != nullptr)
        gVehicleBatchedSceneQuery = CreateVehicleBatchQuery(*scene, *gVehicleSceneQueryData);

    // One tire type on one surface type: no material, surface type 0.
    gVehicleFrictionPairs = physx::PxVehicleSurfaceToTireFrictions::allocate(1, 1);
    if (gVehicleFrictionPairs != nullptr)
    {
        const physx::PxMaterial* noMaterial = nullptr;
        const uint32_t surfaceType = 0;
        gVehicleFrictionPairs->setup(1, 1, &noMaterial, &surfaceType);
    }
}

// Pointers are nulled as they are released, so a second call does nothing harmful and the null
// tests in UpdateVehicleRegistry hold.
void ReleaseVehicleCompanions()
{
    VehicleSceneQueryData::Free(gVehicleSceneQueryData);
    gVehicleSceneQueryData = nullptr;
    if (gVehicleBatchedSceneQuery != nullptr)
        gVehicleBatchedSceneQuery->release();
    gVehicleBatchedSceneQuery = nullptr;
    if (gVehicleFrictionPairs != nullptr)
        gVehicleFrictionPairs->release();
    gVehicleFrictionPairs = nullptr;
    // Vehicles are registered by their rigid bodies' wheels, which release them.
    gVehicles.clear_dealloc();
    gVehicleWheelQueryResults.clear_dealloc();
    gDirtyVehicles.clear_dealloc();
    gDirtyVehiclesBitset.clear();
    gNumVehicleWheels = 0;
}

namespace
{
// The bit keeps a waiting index from being queued twice; the set grows when an index passes its
// initial size.
void MarkVehicleDirty(int index)
{
    const size_t bit = static_cast<size_t>(index);
    if (bit >= gDirtyVehiclesBitset.size())
        gDirtyVehiclesBitset.resize(bit + 1);
    if (gDirtyVehiclesBitset.test(bit))
        return;
    gDirtyVehicles.push_back(index);
    gDirtyVehiclesBitset.set(bit);
}

// Rounds down to a multiple of four; AddVehicle adds 3 first in order to round up.
int RoundedWheels(int total)
{
    return total & ~3;
}
} // namespace

// Appends the vehicle and answers its position, which holds only until a removal moves it. The
// results pointer is stored as given, so the buffer must outlive the registration.
int AddVehicle(physx::PxVehicleNoDrive* vehicle, int wheelCount, physx::PxWheelQueryResult* results)
{
    // With a total of 4 and six new wheels, 4 + 6 + 3 = 13 becomes 12: the six wheels take two
    // blocks of four.
    gNumVehicleWheels = RoundedWheels(gNumVehicleWheels + static_cast<int>(vehicle->getNbWheels()) + 3);
    const int index = static_cast<int>(gVehicles.size());
    gVehicles.push_back(vehicle);
    physx::PxVehicleWheelQueryResult entry;
    entry.wheelQueryResults = results;
    entry.wheelCount = static_cast<uint32_t>(wheelCount);
    gVehicleWheelQueryResults.push_back(entry);
    MarkVehicleDirty(index);
    return index;
}

void RemoveVehicle(physx::PxVehicleNoDrive* vehicle, int index)
{
    // A stale or foreign index is ignored, so the wheel total and the arrays change only for the
    // vehicle really stored there.
    if (index < 0 || static_cast<size_t>(index) >= gVehicles.size() || gVehicles[index] != vehicle)
        return;
    // Mirrors AddVehicle: from 12, taking six wheels leaves 6, rounded down to 4, which gives back
    // the same two blocks.
    gNumVehicleWheels = RoundedWheels(gNumVehicleWheels - static_cast<int>(vehicle->getNbWheels()));
    const int last = static_cast<int>(gVehicles.size()) - 1;
    // Fills the gap with the last vehicle to keep the arrays dense: removing index 1 of four moves
    // index 3 to 1. The moved vehicle is marked dirty because its filter words still carry the old
    // number.
    if (index < last)
    {
        physx::PxVehicleNoDrive* moved = gVehicles[last];
        gVehicles[index] = moved;
        MarkVehicleDirty(index);
        if (physx::PxRigidDynamic* actor = moved->getRigidDynamicActor())
        {
            // The body must learn its new index, or its own later removal would fail the check at
            // the top.
            if (Rigidbody* body = static_cast<Rigidbody*>(actor->userData))
                body->m_VehicleIndex = index;
        }
        gVehicleWheelQueryResults[index] = gVehicleWheelQueryResults[last];
    }
    // Drops any rewrite pending for the vacated index; its entry in the dirty list stays and is
    // skipped later.
    if (static_cast<size_t>(last) < gDirtyVehiclesBitset.size())
        gDirtyVehiclesBitset.reset(static_cast<size_t>(last));
    gVehicles.pop_back();
    gVehicleWheelQueryResults.pop_back();
}

namespace
{
// Stores index + 1 in the upper half of word2 and keeps the lower half: for index 2, 0x00010010
// becomes 0x00030010. Shapes and wheels must get the same number, since the ray filter compares
// them.
void WriteVehicleIndex(int index)
{
    physx::PxVehicleNoDrive* vehicle = gVehicles[index];
    const UInt32 upper = static_cast<UInt32>(index + 1) << 16;
    if (physx::PxRigidDynamic* actor = vehicle->getRigidDynamicActor())
    {
        physx::PxShape* shapes[8];
        const uint32_t count = actor->getNbShapes();
        // Reads the shapes in pages of eight through a fixed array: twelve shapes come as eight,
        // then four.
        for (uint32_t start = 0; start < count; start += 8)
        {
            const uint32_t got = actor->getShapes(shapes, 8, start);
            for (uint32_t i = 0; i < got; ++i)
            {
                physx::PxFilterData data = shapes[i]->getQueryFilterData();
                data.word2 = (data.word2 & 0xFFFFu) | upper;
                shapes[i]->setQueryFilterData(data);
            }
        }
    }
    physx::PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    for (uint32_t i = 0; i < vehicle->getNbWheels(); ++i)
    {
        physx::PxFilterData data = sim.getSceneQueryFilterData(i);
        data.word2 = (data.word2 & 0xFFFFu) | upper;
        sim.setSceneQueryFilterData(i, data);
    }
}
} // namespace

// Order matters: indices are rewritten before the rays are cast, and the block is grown before the
// kit fills it. Dirty entries are handled even when there is no scene.
void UpdateVehicleRegistry(float dt)
{
    for (int index : gDirtyVehicles)
    {
        const size_t bit = static_cast<size_t>(index);
        if (bit >= gDirtyVehiclesBitset.size() || !gDirtyVehiclesBitset.test(bit))
            continue;
        // Clearing the bit first makes a repeated entry for the same index fall through the test
        // above.
        gDirtyVehiclesBitset.reset(bit);
        if (bit < gVehicles.size())
            WriteVehicleIndex(index);
    }
    gDirtyVehicles.clear();
    for (size_t bit = 0; bit < gDirtyVehiclesBitset.size(); ++bit)
        gDirtyVehiclesBitset.reset(bit);

    physx::PxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    // Grows with 32 to spare, so a few more wheels do not force a new block at once: a total of
    // 132 exceeds the initial 128 and gives 164. If the allocation fails, vehicles stand still for
    // this step and the next one tries again.
    if (gVehicleSceneQueryData == nullptr || gVehicleSceneQueryData->capacity < static_cast<uint32_t>(gNumVehicleWheels))
    {
        VehicleSceneQueryData::Free(gVehicleSceneQueryData);
        gVehicleSceneQueryData = nullptr;
        if (gVehicleBatchedSceneQuery != nullptr)
            gVehicleBatchedSceneQuery->release();
        gVehicleBatchedSceneQuery = nullptr;
        gVehicleSceneQueryData = VehicleSceneQueryData::Allocate(static_cast<uint32_t>(gNumVehicleWheels) + 32);
        if (gVehicleSceneQueryData != nullptr)
            gVehicleBatchedSceneQuery = CreateVehicleBatchQuery(*scene, *gVehicleSceneQueryData);
    }
    if (gVehicles.empty() || gVehicleBatchedSceneQuery == nullptr || gVehicleFrictionPairs == nullptr)
        return;
    const uint32_t count = static_cast<uint32_t>(gVehicles.size());
    // The casts fill the block that the vehicle update then reads, so the two calls must stay in
    // this order with the block untouched between them.
    physx::PxVehicleSuspensionRaycasts(gVehicleBatchedSceneQuery, count, gVehicles.data(), gVehicleSceneQueryData->capacity,
                                       gVehicleSceneQueryData->raycastResults);
    physx::PxVehicleUpdates(dt, scene->getGravity(), *gVehicleFrictionPairs, count, gVehicles.data(), gVehicleWheelQueryResults.data());
}
