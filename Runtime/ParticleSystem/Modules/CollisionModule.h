// Particles against up to six planes or the physics world: the settings as
// stored. World collision is rationed by a ray budget per frame ("quality").
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/Modules/PlaneColliderCache.h"
#include "Runtime/Serialize/BitField.h"

class CollisionModule : public ParticleSystemModule
{
public:
    enum
    {
        kMaxNumPlanes = 6,
        kCollisionPlanes = 0,
        kCollisionWorld = 1,
    };

    CollisionModule();

    // "dampen" and "energyLossOnCollision" into [0, 1], "bounce" into
    // [0, 2], "particleRadius" at least 0.01 (NaN: the lower end).
    void CheckConsistency();

    // Plane i's transform when its reference resolves to one; null otherwise.
    Object* GetPlaneTransform(int i) const;
    int GetType() const { return type; }
    int GetQuality() const { return quality; }
    bool GetUsesCollisionMessages() const { return collisionMessages; }

    static const char* GetTypeString() { return "CollisionModule"; }
    static constexpr bool MightContainPPtr() { return true; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kPlaneNames[kMaxNumPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
        ParticleSystemModule::Transfer(transfer);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
            transfer.Transfer(type, "type");
        for (int i = 0; i < kMaxNumPlanes; ++i)
            transfer.TransferWithTypeString(planes[i], kPlaneNames[i], "PPtr<Transform>", kNoTransferFlags);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(dampen, "dampen");
            transfer.Transfer(bounce, "bounce");
            transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
            transfer.Transfer(minKillSpeed, "minKillSpeed");
            transfer.Transfer(particleRadius, "particleRadius");
            transfer.Align();
            transfer.Transfer(collidesWith, "collidesWith");
            transfer.Transfer(quality, "quality");
            transfer.Align();
            transfer.Transfer(voxelSize, "voxelSize");
            transfer.Transfer(collisionMessages, "collisionMessages");
        }
    }

    int32_t type;
    PPtr<Object> planes[kMaxNumPlanes]; // "PPtr<Transform>", checked on use
    float dampen;
    float bounce;
    float energyLossOnCollision;
    float minKillSpeed;
    float particleRadius;
    BitField collidesWith;
    int32_t quality;
    float voxelSize;
    bool collisionMessages;
    // World collision's planes by voxel and direction; not stored.
    PlaneColliderCache_dense_hashmap planeColliderCache;
};
