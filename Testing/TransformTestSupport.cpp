/*
 * Transform tests get scenes whose listener components write what they receive into one shared
 * log. A global test environment registers the classes and message handlers before the first test
 * runs. From then on the handlers, AwakeFromLoad and Deactivate append entries in the order they
 * happen, and tests read them through MessageLog or MessagesNamed. A TestScene destroys its
 * objects when it ends and clears both the log and the deactivate hook, so the next test starts
 * empty.
 */
#include "Testing/TransformTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
void RecordMessage(void* receiver, const char* message, int mask)
{
    TransformListener* listener = static_cast<TransformListener*>(receiver);
    Orvik::GameObject* go = listener->GetGameObjectPtr();
    MessageLog().push_back({go != nullptr ? go->GetName() : "", message, mask});
}

// Handlers are plain functions without room for extra state, so the message name is a template
// argument and each name gives a function of its own. The logged mask is 0 because these messages
// carry no value.
template <const char* kName> void RecordNoParameter(void* receiver, int, MessageData&)
{
    RecordMessage(receiver, kName, 0);
}

void RecordTransformChanged(void* receiver, int, MessageData& data)
{
    RecordMessage(receiver, "OnTransformChanged", data.GetData<int>());
}

// Named arrays are needed because a string literal cannot be a template argument.
constexpr char kParentChanged[] = "OnTransformParentChanged";
constexpr char kChildrenChanged[] = "OnTransformChildrenChanged";
constexpr char kBeforeParentChanged[] = "OnBeforeTransformParentChanged";
constexpr char kDimensionsChanged[] = "OnRectTransformDimensionsChange";
constexpr char kRectRemoved[] = "OnRectTransformRemoved";

class TransformTestEnvironment : public ::testing::Environment
{
public:
    // The order matters: classes are registered before InitializeAllClasses, and the message
    // identifiers are set up before CallInitializeClass runs TransformListener::InitializeClass,
    // which registers handlers for them. InitializeMessageHandlers comes last, once those handlers
    // are known.
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterObjectModelClasses();
        RegisterInitializeClassCallback(kTestListenerClassID, TransformListener::RegisterClass, TransformListener::InitializeClass, nullptr,
                                        nullptr);
        // The first call returns the stored function pointer and the second pair of parentheses
        // runs it. It must be set before the environment starts; later changes have no effect.
        if (ExtraTransformTestClasses() != nullptr)
            ExtraTransformTestClasses()();
        Object::InitializeAllClasses();
        Orvik::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Orvik::GameObject::InitializeMessageHandlers();
    }
};

::testing::Environment* const s_TransformTestEnvironment = ::testing::AddGlobalTestEnvironment(new TransformTestEnvironment);
} // namespace

// Returns a reference to the pointer so that a test program can assign its own registration
// function. The static lives inside the function, so it is ready even when assigned from another
// file's static initializer.
void (*&ExtraTransformTestClasses())()
{
    static void (*s_Extra)() = nullptr;
    return s_Extra;
}

std::vector<ReceivedMessage>& MessageLog()
{
    static std::vector<ReceivedMessage> s_Log;
    return s_Log;
}

// Returns copies in the order received, so the result stays valid after the log is cleared.
std::vector<ReceivedMessage> MessagesNamed(const char* message)
{
    std::vector<ReceivedMessage> result;
    for (const ReceivedMessage& m : MessageLog())
    {
        if (m.message == message)
            result.push_back(m);
    }
    return result;
}

void TransformListener::RegisterClass()
{
    Object::RegisterClass(kTestListenerClassID, CLASS_Component, "TransformListener", sizeof(TransformListener), PRODUCE, false, false);
}

void TransformListener::InitializeClass()
{
    using Orvik::GameObject;
    // This message is the only one registered with an int parameter, which its handler reads and
    // logs as the mask.
    GameObject::RegisterMessageHandler(kTestListenerClassID, kTransformChanged, RecordTransformChanged, kMessageParamInt);
    GameObject::RegisterMessageHandler(kTestListenerClassID, kTransformParentChanged, RecordNoParameter<kParentChanged>, 0);
    GameObject::RegisterMessageHandler(kTestListenerClassID, kTransformChildrenChanged, RecordNoParameter<kChildrenChanged>, 0);
    GameObject::RegisterMessageHandler(kTestListenerClassID, kBeforeTransformParentChanged, RecordNoParameter<kBeforeParentChanged>, 0);
    GameObject::RegisterMessageHandler(kTestListenerClassID, kOnRectTransformDimensionsChange, RecordNoParameter<kDimensionsChanged>, 0);
    GameObject::RegisterMessageHandler(kTestListenerClassID, kOnRectTransformRemoved, RecordNoParameter<kRectRemoved>, 0);
}

Object* TransformListener::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(TransformListener, label)(label, mode);
}

void TransformListener::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Orvik::GameObject* go = GetGameObjectPtr();
    // The awake mode goes in the mask field, as the operation does in Deactivate, so a test can
    // check it like a message's value.
    MessageLog().push_back({go != nullptr ? go->GetName() : "", "Awake", mode});
}

void TransformListener::Deactivate(Orvik::DeactivateOperation operation)
{
    Orvik::GameObject* go = GetGameObjectPtr();
    MessageLog().push_back({go != nullptr ? go->GetName() : "", "Deactivate", operation});
    // The hook runs after the entry is logged, so whatever it triggers appears later in the log.
    // An empty hook is skipped.
    if (DeactivateHook())
        DeactivateHook()(*this);
}

std::function<void(TransformListener&)>& DeactivateHook()
{
    static std::function<void(TransformListener&)> s_Hook;
    return s_Hook;
}

TestScene::~TestScene()
{
    // Every object of the scene goes at once, so no unlinking is needed.
    for (Object* object : m_Objects)
        delete_object_internal(object);
    // Cleared after the deletions, so entries logged while objects go away are dropped too.
    MessageLog().clear();
    DeactivateHook() = nullptr;
}

// The transform is added before the listener, and the parent is set last. The listener is
// therefore already in place when SetParent runs and can log the messages it causes.
Transform& TestScene::Make(const char* name, Transform* parent, bool listen, int transformClass)
{
    Orvik::GameObject& go = Produce<Orvik::GameObject>(CLASS_GameObject);
    go.Reset();
    go.SetName(name);
    Transform& transform = Produce<Transform>(transformClass);
    transform.Reset();
    go.AddComponentInternal(&transform);
    if (listen)
        go.AddComponentInternal(&Produce<TransformListener>(kTestListenerClassID));
    if (parent != nullptr)
        transform.SetParent(parent, kKeepLocalValues);
    return transform;
}

UI::RectTransform& TestScene::MakeRect(const char* name, Transform* parent, bool listen)
{
    // The cast is valid because Make is told to produce CLASS_RectTransform.
    return static_cast<UI::RectTransform&>(Make(name, parent, listen, CLASS_RectTransform));
}
