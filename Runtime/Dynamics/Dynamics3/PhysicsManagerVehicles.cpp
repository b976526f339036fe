#include "Runtime/Dynamics/Dynamics3/PhysicsManagerVehicles.h"

#include <new>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"

dynamic_array<physx::PxVehicleNoDrive*> gVehicles(kMemPhysics);
dynamic_array<physx::PxVehicleWheelQueryResult> gVehicleWheelQueryResults(kMemPhysics);
dynamic_array<int> gDirtyVehicles(kMemPhysics);
dynamic_bitset gDirtyVehiclesBitset(kMemPhysics);
int gNumVehicleWheels = 0;
VehicleSceneQueryData* gVehicleSceneQueryData = nullptr;
physx::PxBatchQuery* gVehicleBatchedSceneQuery = nullptr;
physx::PxVehicleSurfaceToTireFrictions* gVehicleFrictionPairs = nullptr;

namespace
{
size_t AlignedHeaderSize()
{
    return (sizeof(VehicleSceneQueryData) + 15) & ~static_cast<size_t>(15);
}
} // namespace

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

physx::PxQueryHitType::Enum VehicleWheelRaycastPreFilter(physx::PxFilterData, physx::PxFilterData, const void*, uint32_t,
                                                         physx::PxHitFlags&)
{
    // Shapes carry no vehicle or layer words yet: every shape blocks.
    return physx::PxQueryHitType::eBLOCK;
}

void CreateVehicleCompanions(physx::PxScene* scene)
{
    gVehicles.reserve(kVehicleListCapacity);
    gVehicleWheelQueryResults.reserve(kVehicleListCapacity);
    gDirtyVehicles.reserve(kVehicleListCapacity);
    gDirtyVehiclesBitset.resize(kVehicleListCapacity);
    gNumVehicleWheels = 0;

    gVehicleSceneQueryData = VehicleSceneQueryData::Allocate(kVehicleQueryCapacity);
    if (scene != nullptr && gVehicleSceneQueryData != nullptr)
    {
        physx::PxBatchQueryDesc desc(gVehicleSceneQueryData->capacity, 0, 0);
        desc.raycastResults = gVehicleSceneQueryData->raycastResults;
        desc.raycastHits = gVehicleSceneQueryData->raycastHits;
        desc.raycastHitCapacity = gVehicleSceneQueryData->capacity;
        desc.preFilter = gVehicleSceneQueryData->preFilter;
        desc.postFilter = gVehicleSceneQueryData->postFilter;
        desc.filterData = gVehicleSceneQueryData->filterData;
        desc.filterDataSize = gVehicleSceneQueryData->filterDataSize;
        gVehicleBatchedSceneQuery = scene->createBatchQuery(desc);
    }

    // One tire type on one surface type: no material, surface type 0.
    gVehicleFrictionPairs = physx::PxVehicleSurfaceToTireFrictions::allocate(1, 1);
    if (gVehicleFrictionPairs != nullptr)
    {
        const physx::PxMaterial* noMaterial = nullptr;
        const uint32_t surfaceType = 0;
        gVehicleFrictionPairs->setup(1, 1, &noMaterial, &surfaceType);
    }
}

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

int RoundedWheels(int total)
{
    return total & ~3;
}
} // namespace

int AddVehicle(physx::PxVehicleNoDrive* vehicle, int wheelCount, physx::PxWheelQueryResult* results)
{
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
    if (index < 0 || static_cast<size_t>(index) >= gVehicles.size() || gVehicles[index] != vehicle)
        return;
    gNumVehicleWheels = RoundedWheels(gNumVehicleWheels - static_cast<int>(vehicle->getNbWheels()));
    const int last = static_cast<int>(gVehicles.size()) - 1;
    if (index < last)
    {
        physx::PxVehicleNoDrive* moved = gVehicles[last];
        gVehicles[index] = moved;
        MarkVehicleDirty(index);
        if (physx::PxRigidDynamic* actor = moved->getRigidDynamicActor())
        {
            if (Rigidbody* body = static_cast<Rigidbody*>(actor->userData))
                body->m_VehicleIndex = index;
        }
        gVehicleWheelQueryResults[index] = gVehicleWheelQueryResults[last];
    }
    if (static_cast<size_t>(last) < gDirtyVehiclesBitset.size())
        gDirtyVehiclesBitset.reset(static_cast<size_t>(last));
    gVehicles.pop_back();
    gVehicleWheelQueryResults.pop_back();
}
