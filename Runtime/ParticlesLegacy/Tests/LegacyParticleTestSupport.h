// What the legacy particle tests share: the classes registered through the
// transform test environment, a time manager whose delta time a test sets,
// the world playing, and emitters on game objects a scene destroys.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/WorldParticleCollider.h"
#include "Testing/TransformTestSupport.h"

class LegacyParticleWorld
{
public:
    LegacyParticleWorld();
    ~LegacyParticleWorld();
    LegacyParticleWorld(const LegacyParticleWorld&) = delete;
    LegacyParticleWorld& operator=(const LegacyParticleWorld&) = delete;

    void SetDeltaTime(float dt) { time->SetDeltaTimeHack(dt); }
    // An active game object at `position` with a fresh ellipsoid emitter.
    EllipsoidParticleEmitter& MakeEmitter(const Vector3f& position = Vector3f::zero, const char* name = "emitter");
    template <class T> T& Add(ParticleEmitter& emitter, int classID)
    {
        T& component = scene.Produce<T>(classID);
        component.Reset();
        emitter.GetGameObject().AddComponentInternal(&component);
        component.AwakeFromLoad(kAwakeCreatedFromCode);
        return component;
    }

    TestScene scene;
    TimeManager* time;

private:
    Object* m_PreviousTime;
    bool m_WasPlaying;
};

// Every destruction an animator asked for.
struct LegacyDestroyRequest
{
    Object* object;
    float delay;
};
std::vector<LegacyDestroyRequest>& LegacyDestroyRequests();
