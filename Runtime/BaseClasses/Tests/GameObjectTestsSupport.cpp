/*
 * Implements the recorders, the journal and the fixture that the game-object tests run on. SetUp
 * registers the recorder classes and their message handlers, Make and MakeBare build objects
 * through that registry, and what a recorder is told ends up in Journal. TearDown deletes the
 * tracked objects before it takes the class registry down and rebuilds it.
 */
#include "Runtime/BaseClasses/Tests/GameObjectTestsSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"

using Orvik::GameObject;

namespace
{
void RecordMessage(void* receiver, int messageID, MessageData&)
{
    Recorder& recorder = *static_cast<Recorder*>(static_cast<Orvik::Component*>(receiver));
    const char* name = GameObject::GetMessageHandler().MessageIDToName(messageID);
    // Written before the hook runs, so entries for messages the hook causes come after this one.
    Journal().push_back("message " + recorder.label + " " + name);
    if (recorder.onMessage)
        recorder.onMessage(recorder, name);
}
} // namespace

std::vector<std::string>& Journal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

Object* Recorder::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Recorder, label)(label, mode);
}

// Needs its own factory: the inherited one would build a plain Recorder, which reports class ID 7
// instead of 10.
Object* OtherRecorder::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(OtherRecorder, label)(label, mode);
}

void Recorder::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Journal().push_back("awake " + label + " " + std::to_string(mode));
}

void Recorder::Deactivate(Orvik::DeactivateOperation operation)
{
    Journal().push_back("deactivate " + label + " " + std::to_string(operation));
    if (onDeactivate)
        onDeactivate(*this);
}

void Recorder::WillDestroyComponent()
{
    Journal().push_back("willdestroy " + label);
}

void Recorder::SupportedMessagesDidChange(int mask)
{
    Journal().push_back("mask " + label + " " + std::to_string(mask));
}

void GameObjectTest::SetUp()
{
    Object::RegisterClass(kRecorderClassID, CLASS_Component, "GameObjectTestRecorder", sizeof(Recorder), Recorder::PRODUCE, false, false);
    Object::RegisterClass(kOtherRecorderClassID, CLASS_Component, "GameObjectTestOtherRecorder", sizeof(OtherRecorder),
                          OtherRecorder::PRODUCE, false, false);
    Object::InitializeAllClasses();
    Orvik::GameObjectManager::StaticInitialize();
    GameObject::InitializeMessageIdentifiers();
    GameObject::RegisterMessageHandler(kRecorderClassID, kLayerChanged, RecordMessage, 0);
    GameObject::RegisterMessageHandler(kRecorderClassID, kDidAddComponent, RecordMessage, CLASS_Component);
    GameObject::RegisterMessageHandler(kRecorderClassID, kDidRemoveComponent, RecordMessage, CLASS_Component);
    GameObject::RegisterMessageHandler(kOtherRecorderClassID, kDidAddComponent, RecordMessage, CLASS_Component);
    GameObject::InitializeMessageHandlers();
    Journal().clear();
}

void GameObjectTest::TearDown()
{
    // IDs are kept instead of pointers because a test can cause a tracked object to be destroyed,
    // as the transform merge does. The lookup then gives null and the object is skipped.
    for (int id : m_Objects)
    {
        if (Object* object = Object::IDToPointer(id))
            delete_object_internal(object);
    }
    Journal().clear();
    // Back to exactly the engine's classes.
    Object::CleanupAllClasses();
    BaseObjectManager::StaticDestroy();
    BaseObjectManager::StaticInitialize();
    RegisterObjectModelClasses();
    Object::InitializeAllClasses();
}

GameObject& GameObjectTest::MakeBare(const char* name)
{
    GameObject& go = *static_cast<GameObject*>(Track(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered)));
    go.Reset();
    go.SetName(name);
    go.AwakeFromLoad(kAwakeCreatedFromCode);
    return go;
}

GameObject& GameObjectTest::Make(const char* name, GameObject* parent)
{
    GameObject& go = MakeBare(name);
    Transform& transform = MakeComponent<Transform>(CLASS_Transform);
    transform.Reset();
    // Tests rely on this order: transform at index 0, recorder at index 1.
    go.AddComponentInternal(&transform);
    go.AddComponentInternal(&MakeComponent<Recorder>(kRecorderClassID, name));
    if (parent != nullptr)
        transform.SetParent(&parent->GetTransform(), kKeepLocalValues);
    // Comes after parenting, so the activation takes the parent's state into account: under an
    // inactive parent the child gets its own flag but stays inactive.
    go.Activate();
    // Drops the entries made by this set-up, and with them whatever was journalled before.
    Journal().clear();
    return go;
}
