// What the particle tests share: the object model's classes with two test
// components (a stand-in for the sending system and a listener that records
// every "OnParticleCollision" it hears), game objects that a scope destroys,
// and the path of the stored-form records under Data/.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"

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

// A file under Runtime/ParticleSystem/Tests/Data as bytes; empty when missing.
std::string ParticleTestDataPath(const std::string& name);
std::string ReadParticleTestData(const std::string& name);
