// Shared set-up of the transform tests: every class registered and
// initialised, message handlers built, a listener component that records the
// hierarchy messages it receives, and a scene that owns what a test creates.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

enum
{
    kTestListenerClassID = 293,
};

// Registers more test classes before the classes are initialised (a test
// program sets it during static initialisation, before the environment runs).
void (*&ExtraTransformTestClasses())();

// One received message: the receiving game object's name, the message name
// and its int parameter (0 when it has none).
struct ReceivedMessage
{
    std::string gameObject;
    std::string message;
    int mask;

    bool operator==(const ReceivedMessage& o) const { return gameObject == o.gameObject && message == o.message && mask == o.mask; }
};

std::vector<ReceivedMessage>& MessageLog();
// The entries of one message name, in order.
std::vector<ReceivedMessage> MessagesNamed(const char* message);

// Records OnTransformChanged, OnTransformParentChanged, OnTransformChildrenChanged,
// OnBeforeTransformParentChanged, OnRectTransformDimensionsChange,
// OnRectTransformRemoved, and its own Deactivate and AwakeFromLoad calls.
class TransformListener : public Orvik::Component
{
public:
    TransformListener(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    ~TransformListener() override {}
    int GetClassIDVirtualInternal() const override { return kTestListenerClassID; }
    static int GetClassIDStatic() { return kTestListenerClassID; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Orvik::DeactivateOperation operation) override;
};

// Runs inside TransformListener::Deactivate while set.
std::function<void(TransformListener&)>& DeactivateHook();

// Owns the objects made in a test and destroys them at the end.
class TestScene
{
public:
    TestScene() = default;
    ~TestScene();
    TestScene(const TestScene&) = delete;
    TestScene& operator=(const TestScene&) = delete;

    // An inactive game object with a transform (class 4 or 224) and, when
    // `listen`, a listener; parented (keeping local values) under `parent`.
    Transform& Make(const char* name, Transform* parent = nullptr, bool listen = true, int transformClass = CLASS_Transform);
    UI::RectTransform& MakeRect(const char* name, Transform* parent = nullptr, bool listen = true);
    // A bare object the scene destroys later.
    template <class T> T& Produce(int classID)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
        m_Objects.push_back(object);
        return *static_cast<T*>(object);
    }
    void Adopt(Object* object) { m_Objects.push_back(object); }

private:
    std::vector<Object*> m_Objects;
};
