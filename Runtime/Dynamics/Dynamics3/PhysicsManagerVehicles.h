// What the scene keeps for vehicles: the registry of vehicles and their wheel
// reports, the dirty-vehicle list and bit set, the wheel total, the block the
// suspension ray casts report into with the batch query over it, and the
// tire-friction table. Made with every scene, released with it. Main thread
// only.
#pragma once

#include <cstdint>

#include "External/PhysX/PxBatchQuery.h"
#include "External/PhysX/PxVehicle.h"
#include "Runtime/Containers/dynamic_bitset.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace physx
{
class PxScene;
}

// One block: this header, then `capacity` ray-cast results and as many hits.
struct VehicleSceneQueryData
{
    physx::PxRaycastResult* raycastResults;
    physx::PxRaycastHit* raycastHits;
    physx::PxBatchQueryPreFilter preFilter;
    physx::PxBatchQueryPostFilter postFilter;
    const void* filterData;
    uint32_t filterDataSize;
    uint32_t capacity;

    // Null when the block cannot be had.
    static VehicleSceneQueryData* Allocate(uint32_t capacity);
    static void Free(VehicleSceneQueryData* data);
};

// The ray casts the suspension makes per scene at first.
const uint32_t kVehicleQueryCapacity = 128;
// The room each vehicle list is made with.
const uint32_t kVehicleListCapacity = 256;

extern dynamic_array<physx::PxVehicleNoDrive*> gVehicles;
extern dynamic_array<physx::PxVehicleWheelQueryResult> gVehicleWheelQueryResults;
extern dynamic_array<int> gDirtyVehicles;
extern dynamic_bitset gDirtyVehiclesBitset;
extern int gNumVehicleWheels;
extern VehicleSceneQueryData* gVehicleSceneQueryData;
extern physx::PxBatchQuery* gVehicleBatchedSceneQuery;
extern physx::PxVehicleSurfaceToTireFrictions* gVehicleFrictionPairs;

// The suspension rays' filter: which shapes a wheel's ray may hit.
physx::PxQueryHitType::Enum VehicleWheelRaycastPreFilter(physx::PxFilterData wheel, physx::PxFilterData shape, const void* constantBlock,
                                                         uint32_t constantBlockSize, physx::PxHitFlags& hitFlags);

// Made by the scene creation (the batch query only with a scene) and released
// by the scene release.
void CreateVehicleCompanions(physx::PxScene* scene);
void ReleaseVehicleCompanions();

// Registers a vehicle of `wheelCount` wheels reporting into `results`;
// answers its index.
int AddVehicle(physx::PxVehicleNoDrive* vehicle, int wheelCount, physx::PxWheelQueryResult* results);
// The last vehicle takes the freed index, and its body learns it.
void RemoveVehicle(physx::PxVehicleNoDrive* vehicle, int index);
// Rewrites the vehicle indices of the dirty vehicles' shapes and wheels, grows
// the query block to the wheel total, then casts every wheel's suspension ray
// and moves every vehicle by dt.
void UpdateVehicleRegistry(float dt);
