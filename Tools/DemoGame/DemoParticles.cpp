#include "Tools/DemoGame/DemoParticles.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoGravityParticlesName = "Demo Particles Gravity";
const char* const kDemoDelayedParticlesName = "Demo Particles Delayed";
const char* const kDemoOneShotParticlesName = "Demo Particles One Shot";

namespace
{
void SetSeed(ParticleSystem& system, unsigned seed)
{
    system.SetRandomSeed(seed);
    system.SetStartLifeTime(4.0f);
    system.SetStartSpeed(2.0f);
    system.SetStartSize(0.2f);
}

ParticleSystem& AddSystemObject(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, const char* name,
                                const Vector3f& position)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", "ParticleSystem", nullptr);
    go.GetTransform().SetPosition(position);
    roots.push_back(&go);
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    ParticleSystem& system = *go.QueryComponent<ParticleSystem>();
    // The renderer the system gave itself when it was added.
    if (ParticleSystemRenderer* renderer = go.QueryComponent<ParticleSystemRenderer>())
        writer.AddObject(nextID++, *renderer);
    return system;
}
} // namespace

void AddDemoParticlesToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots,
                             Orvik::GameObject* spinner)
{
    ParticleSystem& gravity = AddSystemObject(writer, nextID, roots, kDemoGravityParticlesName, Vector3f(-2.0f, 3.0f, 2.0f));
    SetSeed(gravity, kDemoParticleFirstSeed);
    gravity.SetGravityModifier(1.0f);
    writer.AddObject(nextID++, gravity);

    ParticleSystem& delayed = AddSystemObject(writer, nextID, roots, kDemoDelayedParticlesName, Vector3f(2.0f, 3.0f, 2.0f));
    SetSeed(delayed, kDemoParticleFirstSeed + 1);
    delayed.SetStartDelay(0.5f);
    writer.AddObject(nextID++, delayed);

    if (spinner != nullptr)
    {
        std::string error;
        if (ParticleSystem* spun = static_cast<ParticleSystem*>(AddComponent(*spinner, "ParticleSystem", &error)))
        {
            SetSeed(*spun, kDemoParticleFirstSeed + 2);
            spun->SetSimulationSpace(1);
            spun->GetInitialModule().SetInheritVelocity(0.5f);
            writer.AddObject(nextID++, *spun);
            if (ParticleSystemRenderer* renderer = spinner->QueryComponent<ParticleSystemRenderer>())
                writer.AddObject(nextID++, *renderer);
        }
    }

    ParticleSystem& oneShot = AddSystemObject(writer, nextID, roots, kDemoOneShotParticlesName, Vector3f(0.0f, 4.0f, 2.0f));
    SetSeed(oneShot, kDemoParticleFirstSeed + 3);
    oneShot.SetLoop(false);
    oneShot.GetReadOnlyState().lengthInSec = 1.0f;
    writer.AddObject(nextID++, oneShot);
}
