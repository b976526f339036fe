// What the legacy particle tests share: the classes registered through the
// transform test environment, a time manager whose delta time a test sets,
// the world playing, and emitters on game objects a scene destroys.
#pragma once

#include <functional>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/WorldParticleCollider.h"
#include "Testing/TransformTestSupport.h"

// A component whose "OnParticleCollision" handler runs `onCollision` with
// the parameter's game object.
class LegacyCollisionReceiver : public Orvik::Component
{
public:
    enum
    {
        kClassID = 297
    };
    LegacyCollisionReceiver(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kClassID; }
    static int GetClassIDStatic() { return kClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    std::function<void(LegacyCollisionReceiver&, Orvik::GameObject*)> onCollision;
    int heard = 0;
};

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
    // An active game object with a transform at `position`.
    Orvik::GameObject& MakeGameObject(const char* name, const Vector3f& position = Vector3f::zero);
    template <class T> T& Add(Orvik::GameObject& go, int classID)
    {
        T& component = Produce<T>(classID);
        component.Reset();
        go.AddComponentInternal(&component);
        component.AwakeFromLoad(kAwakeCreatedFromCode);
        return component;
    }
    template <class T> T& Add(ParticleEmitter& emitter, int classID) { return Add<T>(emitter.GetGameObject(), classID); }
    template <class T> T& Produce(int classID)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
        m_Objects.push_back(object->GetInstanceID());
        return *static_cast<T*>(object);
    }
    // An object the world destroys at its end.
    void Adopt(Object* object) { m_Objects.push_back(object->GetInstanceID()); }
    // Deactivates the game object, then destroys its components and itself,
    // as the player's immediate destruction does.
    static void DestroyGameObject(Orvik::GameObject& go);

    TimeManager* time;

private:
    std::vector<int> m_Objects;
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
