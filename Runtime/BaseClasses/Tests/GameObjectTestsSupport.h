// Shared set-up of the game-object tests: two recording component classes
// registered for the test (the registry is restored afterwards, since other
// tests of this folder check exactly which classes exist), the active lists,
// the message handlers, and a journal of what components were told.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

enum
{
    kRecorderClassID = 7,
    // Handles kDidAddComponent only.
    kOtherRecorderClassID = 10,
};

std::vector<std::string>& Journal();

class Recorder : public Orvik::Component
{
public:
    Recorder(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kRecorderClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Orvik::DeactivateOperation operation) override;
    void WillDestroyComponent() override;
    int CalculateSupportedMessages() override { return supportedMask; }
    void SupportedMessagesDidChange(int mask) override;

    std::string label;
    int supportedMask = 0;
    std::function<void(Recorder&)> onDeactivate;
    std::function<void(Recorder&, const char* message)> onMessage;
};

class OtherRecorder final : public Recorder
{
public:
    OtherRecorder(MemLabelId label, ObjectCreationMode mode) : Recorder(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kOtherRecorderClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
};

class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An inactive game object with only a name.
    Orvik::GameObject& MakeBare(const char* name);
    // A game object with a transform and a recorder labelled with its name,
    // parented under `parent` (keeping local values), then activated.
    Orvik::GameObject& Make(const char* name, Orvik::GameObject* parent = nullptr);
    template <class T = Recorder> T& MakeComponent(int classID, const char* label = "")
    {
        Object* object = Track(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
        T& component = *static_cast<T*>(object);
        if constexpr (std::is_base_of_v<Recorder, T>)
            component.label = label;
        return component;
    }
    Object* Track(Object* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }

private:
    std::vector<int> m_Objects;
};
