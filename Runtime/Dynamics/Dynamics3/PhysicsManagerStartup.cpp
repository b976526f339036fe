// The physics manager's class initialisation and clean-up: the kit's
// process-wide objects, the scene, the frame-loop slots and the forwarder
// that makes the scene again after a scene unload.
#include "External/PhysX/PxCooking.h"
#include "External/PhysX/PxFoundation.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Dynamics/Dynamics3/CharacterController.h"
#include "Runtime/Dynamics/Dynamics3/PhysXRaycast.h"
#include "Runtime/Dynamics/Dynamics3/PhysicMaterial.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

namespace
{
const char* const kCouldNotLoadPhysics = "Couldn't load physics";

// Each slot fetches the manager from the manager context.
void PhysicsFixedUpdateForwarder()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->FixedUpdate();
}

void PhysicsUpdateForwarder()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->Update();
}

void PhysicsRefreshWhenPausedForwarder()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RefreshWhenPaused();
}

void PhysicsSkinnedClothUpdateForwarder()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SkinnedClothUpdate();
}

void PhysicsResetInterpolatedTransformPositionForwarder()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ResetInterpolatedTransformPosition();
}

void RecreateSceneAfterUnload()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RecreateScene();
}

// The kit's objects that exist only with the physics object.
void StartPhysicsObject()
{
    physx::PxRegisterArticulations(*gPhysicsSDK);
    physx::PxRegisterHeightFields(*gPhysicsSDK);
    physx::PxRegisterCloth(*gPhysicsSDK);
    physx::PxRegisterParticles(*gPhysicsSDK);
    if (!physx::PxInitExtensions(*gPhysicsSDK))
        PhysicsErrorString("PxInitExtensions failed!");
    gCooking = physx::CreateKitCooking(physx::kKitVersion, *gFoundation, physx::PxCookingParams(gPhysicsSDK->getTolerancesScale()));
    physx::PxInitVehicleSDK(*gPhysicsSDK);
    PhysicsManager::CreateDynamicsScene(false);
    CharacterController::CreateControllerManager();
}
} // namespace

void PhysicsManager::InitializeClass()
{
    // Once per start: a second call finds the kit there.
    if (gFoundation != nullptr)
        return;
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    PhysXRaycast::InitializeClass();

    // The steps that need a missing object are passed over; the slots below
    // reach only operations that test for the kit.
    gFoundation = physx::CreateKitFoundation(physx::kKitVersion, gAllocator, gErrorStream);
    if (gFoundation == nullptr)
        PhysicsErrorString(kCouldNotLoadPhysics);
    else
    {
        physx::PxTolerancesScale scale;
        scale.length = 1.0f;
        scale.mass = 1000.0f;
        scale.speed = 10.0f;
        gPhysicsSDK = physx::PxCreateBasePhysics(physx::kKitVersion, *gFoundation, scale, false, nullptr);
        if (gPhysicsSDK == nullptr)
            PhysicsErrorString(kCouldNotLoadPhysics);
        else
            StartPhysicsObject();
    }

    gPlayerLoopCallbacks.PhysicsFixedUpdate = PhysicsFixedUpdateForwarder;
    gPlayerLoopCallbacks.PhysicsUpdate = PhysicsUpdateForwarder;
    gPlayerLoopCallbacks.PhysicsRefreshWhenPaused = PhysicsRefreshWhenPausedForwarder;
    gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate = PhysicsSkinnedClothUpdateForwarder;
    gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition = PhysicsResetInterpolatedTransformPositionForwarder;
    // With every slot taken, scenes are simply never made again.
    GlobalCallbacks::Get().didUnloadScene.Register(RecreateSceneAfterUnload);
}

void PhysicsManager::CleanupClass()
{
    PhysXRaycast::CleanupClass();
    // The slots and the forwarder go with the kit, so that a later start
    // installs them once.
    GlobalCallbacks::Get().didUnloadScene.Unregister(RecreateSceneAfterUnload);
    gPlayerLoopCallbacks.PhysicsFixedUpdate = nullptr;
    gPlayerLoopCallbacks.PhysicsUpdate = nullptr;
    gPlayerLoopCallbacks.PhysicsRefreshWhenPaused = nullptr;
    gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate = nullptr;
    gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition = nullptr;

    if (gPhysicsSDK != nullptr)
    {
        CharacterController::CleanupControllerManager();
        dynamic_array<PhysicMaterial*> materials(kMemTempAlloc);
        ReleasePxMaterials(materials);
        if (gPhysicsScene != nullptr)
            gPhysicsScene->removeSimulationEventCallback();
        CleanupDynamicsScene();
        if (gCooking != nullptr)
            gCooking->release();
        gCooking = nullptr;
        physx::PxCloseExtensions();
        physx::PxCloseVehicleSDK();
        // The physics object releases what it made: the hole material too.
        gPhysicsSDK->release();
        gPhysicsSDK = nullptr;
        s_HoleMaterial = nullptr;
    }
    // A foundation without a physics object is released too.
    if (gFoundation != nullptr)
        gFoundation->release();
    gFoundation = nullptr;
}
