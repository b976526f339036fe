// The interface through which core code reaches an optional module; published
// by the particle system module. Null while the module is absent: callers check first.
#pragma once

class IParticleSystem
{
public:
    virtual ~IParticleSystem() {}
    // Finishes the pending particle jobs (before the renderers update).
    virtual void SyncJobs() {}
};

IParticleSystem* GetIParticleSystem();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIParticleSystem(IParticleSystem* value);
