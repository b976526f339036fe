/*
 * Connects the particle system to the engine through callbacks and one interface object held in a
 * file-level pointer. Initialization creates that object, publishes it and installs forwarders
 * that hand the frame's calls to ParticleSystem. Cleanup deletes the object and clears the pointer
 * and the published interface.
 */
#include "Runtime/ParticleSystem/ParticlesModule.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

namespace
{
ParticlesModule* gParticlesModule = nullptr;

void ForwardBeginUpdateAll()
{
    ParticleSystem::BeginUpdateAll();
}

void ForwardEndUpdateAll()
{
    ParticleSystem::EndUpdateAll();
}
} // namespace

void ParticlesModule::SyncJobs()
{
    ParticleSystem::SyncJobs();
}

void ParticleSystemCleanupAfterLoad()
{
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
}

void RegisterModuleClasses_ParticleSystem(ClassRegistrationContext&)
{
    RegisterClass_ParticleSystem();
    RegisterClass_ParticleSystemRenderer();
}

void InitializeModule_ParticleSystem()
{
    // A repeated initialization keeps the existing object.
    if (gParticlesModule == nullptr)
        gParticlesModule = ORVIK_NEW(ParticlesModule, kMemParticles)();
    SetIParticleSystem(gParticlesModule);
    gPlayerLoopCallbacks.ParticleSystemBeginUpdateAll = &ForwardBeginUpdateAll;
    gPlayerLoopCallbacks.ParticleSystemEndUpdateAll = &ForwardEndUpdateAll;
    // Taking the callback out first keeps a repeated initialization from listing it twice.
    GlobalCallbacks::Get().cleanupAfterLoad.Unregister(&ParticleSystemCleanupAfterLoad);
    GlobalCallbacks::Get().cleanupAfterLoad.Register(&ParticleSystemCleanupAfterLoad);
}

void CleanupModule_ParticleSystem()
{
    if (gParticlesModule != nullptr)
        ORVIK_DELETE(gParticlesModule, kMemParticles);
    // Null lets a later initialization allocate a new object.
    gParticlesModule = nullptr;
    SetIParticleSystem(nullptr);
}
