/*
 * Connects the legacy particles to the engine: it registers their classes and hooks the emitters'
 * update into the player loop and the end of a load. Both hooks lead to the same walk over the
 * live emitters.
 */
#include "Runtime/ParticlesLegacy/ParticlesLegacyModule.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/ParticlesLegacy/ParticleEmitter.h"

namespace
{
void ForwardUpdateAllParticleSystems()
{
    ParticleEmitter::UpdateAllParticleSystems();
}

// A completed load updates every live emitter once more.
void LegacyParticlesCleanupAfterLoad()
{
    ParticleEmitter::UpdateAllParticleSystems();
}
} // namespace

void RegisterModuleClasses_ParticlesLegacy(ClassRegistrationContext&)
{
    RegisterClass_ParticleAnimator();
    RegisterClass_EllipsoidParticleEmitter();
    RegisterClass_ParticleRenderer();
    RegisterClass_WorldParticleCollider();
    RegisterClass_MeshParticleEmitter();
    RegisterClass_ParticleEmitter();
}

void InitializeModule_ParticlesLegacy()
{
    gPlayerLoopCallbacks.ParticlesLegacyUpdateAllParticleSystems = &ForwardUpdateAllParticleSystems;
    // Removing the callback before adding it keeps a repeated initialization from registering it
    // twice, which would update the emitters twice after a load.
    GlobalCallbacks::Get().cleanupAfterLoad.Unregister(&LegacyParticlesCleanupAfterLoad);
    GlobalCallbacks::Get().cleanupAfterLoad.Register(&LegacyParticlesCleanupAfterLoad);
}

void CleanupModule_ParticlesLegacy() {}
