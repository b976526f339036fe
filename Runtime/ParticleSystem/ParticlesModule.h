// The particle system module's entries, named by the module table of the top
// engine library, and its interface object.
#pragma once

#include "Runtime/Interfaces/IParticleSystem.h"
#include "Runtime/Modules/ModuleManager.h"

// Registers ParticleSystem and ParticleSystemRenderer.
void RegisterModuleClasses_ParticleSystem(ClassRegistrationContext& context);
// The system's scripting calls; defined beside them in the bindings.
void RegisterModuleICalls_ParticleSystem();
// Publishes the interface, fills the begin- and end-update slots of the frame
// and adds the after-load update to the after-load list.
void InitializeModule_ParticleSystem();
// Frees the interface and publishes null.
void CleanupModule_ParticleSystem();
// A scene load's update: begin-update and end-update back to back.
void ParticleSystemCleanupAfterLoad();

// The module's interface: SyncJobs forwards to ParticleSystem::SyncJobs.
class ParticlesModule final : public IParticleSystem
{
public:
    void SyncJobs() override;
};
