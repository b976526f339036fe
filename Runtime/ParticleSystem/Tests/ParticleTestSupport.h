// What the particle tests share: the object model's classes with two test
// components (a stand-in for the sending system and a listener that records
// every "OnParticleCollision" it hears), game objects that a scope destroys,
// and the path of the stored-form records under Data/.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Vector3.h"

class ParticleSystem;
class QualitySettings;
class TimeManager;

enum
{
    kParticleTestSenderClassID = 294,
    kParticleTestListenerClassID = 295,
};

// Stands for the component that sends collision messages (the system).
class ParticleTestSender : public Orvik::Component
{
public:
    ParticleTestSender(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kParticleTestSenderClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
};

// One message heard: the listener's game object and the parameter's.
struct HeardCollision
{
    int receiverGameObject;
    int parameterGameObject;
    bool operator==(const HeardCollision& o) const
    {
        return receiverGameObject == o.receiverGameObject && parameterGameObject == o.parameterGameObject;
    }
};

class ParticleTestListener : public Orvik::Component
{
public:
    ParticleTestListener(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kParticleTestListenerClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // Run after the message is recorded.
    std::function<void(ParticleTestListener&)> onCollision;
};

// Every "OnParticleCollision" any listener heard, in order.
std::vector<HeardCollision>& HeardCollisions();

// Game objects with components; what is still alive at the end is destroyed.
class ParticleTestObjects
{
public:
    ParticleTestObjects();
    ~ParticleTestObjects();
    ParticleTestObjects(const ParticleTestObjects&) = delete;
    ParticleTestObjects& operator=(const ParticleTestObjects&) = delete;

    Orvik::GameObject& MakeGameObject(const char* name);
    template <class T> T& AddComponent(Orvik::GameObject& go, int classID) { return static_cast<T&>(Add(go, classID)); }
    // Detaches the component from its game object and destroys it.
    static void DestroyComponent(Orvik::Component& component);

private:
    Orvik::Component& Add(Orvik::GameObject& go, int classID);
    std::vector<int> m_Objects;
};

// A physics interface that only answers its gravity; the gravity may be
// written while update jobs read the systems' copies.
class ParticleTestPhysics : public IPhysics
{
public:
    Vector3f GetGravity() override { return gravity; }
    Vector3f gravity = Vector3f(0.0f, -9.81f, 0.0f);
};

// The world a particle test runs in: a time manager with the frame's delta
// time, quality settings, the test physics installed and the world playing.
// The scope finishes pending jobs and empties the system list at its end.
class ParticleTestWorld
{
public:
    ParticleTestWorld();
    ~ParticleTestWorld();
    ParticleTestWorld(const ParticleTestWorld&) = delete;
    ParticleTestWorld& operator=(const ParticleTestWorld&) = delete;

    void SetDeltaTime(float dt);
    // One frame of the particle slots: begin-update, then end-update.
    void Frame();
    // A game object with a particle system (and its transform).
    ParticleSystem& MakeSystem(const char* name = "Particles");
    // The same, playing.
    ParticleSystem& MakePlayingSystem(const char* name = "Particles");

    ParticleTestObjects objects;
    ParticleTestPhysics physics;
    TimeManager* time;
    QualitySettings* quality;

private:
    Object* m_PreviousTime;
    Object* m_PreviousQuality;
    IPhysics* m_PreviousPhysics;
};

// Replaces the job system for a scope (0 runs every job on the waiting
// thread); one worker comes back after.
struct ParticleWorkerScope
{
    explicit ParticleWorkerScope(int workers);
    ~ParticleWorkerScope();
};

// A file under Runtime/ParticleSystem/Tests/Data as bytes; empty when missing.
std::string ParticleTestDataPath(const std::string& name);
std::string ReadParticleTestData(const std::string& name);
