// Particles against up to six planes or the physics world: the settings as
// stored. World collision is rationed by a ray budget per frame ("quality").
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/Modules/PlaneColliderCache.h"
#include "Runtime/Serialize/BitField.h"

class IRaycast;
class ParticleSystemParticles;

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

    // Main thread, before the job: the planes of the slots that resolve, in
    // slot order, in simulation space, into the state's plane array.
    void AllocateAndCache(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state) const;
    // Main thread, after the job: the plane array released.
    static void FreeCache(ParticleSystemState& state);
    // One collision pass over particles [fromIndex, count) after they moved
    // by dt: planes, or the world by rays within the state's budget (and the
    // plane cache at medium and low quality); bounce, lifetime loss, events,
    // and kills. May shrink the arrays.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles,
                size_t fromIndex, float dt);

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
