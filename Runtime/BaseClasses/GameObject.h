// The scene node (class 1) and the base of everything attached to it (class
// 2). A game object is a named list of components with a layer, a tag and an
// own active flag; whether it is active also depends on its ancestors, found
// through the transform hierarchy. Main-thread state, no locks.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ImmediatePtr.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

class Transform;
class AwakeFromLoadQueue;

// An error line whose object reference is an object known to exist.
#define ErrorStringObjectRef(message, object)                                                                                              \
    DebugStringToFile(std::string(message).c_str(), 0, __FILE__, __LINE__, kError, (object).GetInstanceID())

namespace Orvik
{
class GameObject;
class Component;

// Why a component is deactivated.
enum DeactivateOperation
{
    kDeactivateNormal = 0,
    kDeactivateDestroyComponent = 1,
    kDeactivateDestroyHierarchy = 2,
};

// Supported-message bits a component contributes to its game object's mask.
enum
{
    // Some component of the game object handles kTransformChanged.
    kSupportsTransformChanged = 8,
};

class Component : public EditorExtension
{
public:
    Component(MemLabelId label, ObjectCreationMode mode);
    ~Component() override;

    void AwakeFromLoad(AwakeFromLoadMode) override {}
    void CheckConsistency() override;
    // The game object's name when attached, else the class name.
    const char* GetName() const override;
    void SetName(const char* name) override;
    int GetClassIDVirtualInternal() const override { return 2; }

    // The bits this component adds to its game object's supported-messages mask.
    virtual int CalculateSupportedMessages() { return 0; }
    // Told the game object's new mask when it changed.
    virtual void SupportedMessagesDidChange(int) {}
    // Called before the component is destroyed.
    virtual void WillDestroyComponent() {}
    // The game object stops being active in the hierarchy, or the component
    // is about to be destroyed.
    virtual void Deactivate(DeactivateOperation) {}

    static int GetClassIDStatic() { return 2; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // Attached to a game object that is active.
    bool IsActive() const;
    int GetGameObjectInstanceID() const;

    // Queries on the game object (null when not attached).
    template <class T> T* QueryComponent() const;
    template <class T> T& GetComponent() const { return *QueryComponent<T>(); }
    Transform* QueryTransform() const;
    Transform& GetTransform() const { return *QueryTransform(); }

    // The game object's SendMessageAny when attached, else nothing.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    template <class T> void SendMessage(const MessageIdentifier& message, T value, int parameterType);

    DECLARE_OBJECT_SERIALIZE()

private:
    friend class GameObject;
    ImmediatePtr<GameObject> m_GameObject;
};

// The active game objects, in two lists by whether they are tagged; each list
// is in the order its game objects last entered it.
class GameObjectManager
{
public:
    typedef List<GameObject> GameObjectList;

    GameObjectList m_TaggedActiveNodes;
    GameObjectList m_UntaggedActiveNodes;

    static GameObjectManager* s_Instance;
    static void StaticInitialize();
    static void StaticDestroy();
};
GameObjectManager* GetGameObjectManagerPtr();
GameObjectManager& GetGameObjectManager();

class GameObject : public EditorExtension
{
public:
    typedef std::pair<int, ImmediatePtr<Component>> ComponentPair;
    typedef dynamic_array<ComponentPair> Container;
    typedef void GameObjectCallback(GameObject& go);

    GameObject(MemLabelId label, ObjectCreationMode mode);
    ~GameObject() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // CheckComponentEntries, then CheckUniqueTransform.
    void CheckConsistency() override;
    // Repairs the component list without destroying any component: entries
    // that are not components, duplicates, components that cannot be loaded
    // and components that belong to another game object are dropped. Afterwards
    // every entry is a component of this game object only.
    void CheckComponentEntries();
    // Merges several transforms into one (destroying the others) and adds
    // one when there is none.
    void CheckUniqueTransform();
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(int flags) override;
    int GetClassIDVirtualInternal() const override { return 1; }

    static int GetClassIDStatic() { return 1; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // Destruction notice: m_IsDestroying, then WillDestroyComponent on every component.
    void WillDestroyGameObject();
    bool IsDestroying() const { return m_IsDestroying; }
    bool IsActivating() const { return m_IsActivating; }
    static void RegisterDestroyedCallback(GameObjectCallback* callback);
    static void RegisterSetGONameCallback(GameObjectCallback* callback);
    static void InvokeDestroyedCallback(GameObject* go);

    // Activation.
    bool IsActive() const;
    bool IsActiveIgnoreImplicitPrefab() const;
    bool IsSelfActive() const { return m_IsActive; }
    void Activate();
    void Deactivate(DeactivateOperation operation);
    void SetSelfActive(bool value);
    void MarkActiveRecursively(bool value);
    void SetActiveRecursivelyDeprecated(bool value);
    void ActivateAwakeRecursively(DeactivateOperation operation);
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue);
    void TransformParentHasChanged();
    void UpdateActiveGONode();
    // The cache of IsActive; -1 when not known.
    int GetIsActiveCached() const { return m_IsActiveCached; }

    // Components.
    void AddComponentInternal(Component* component);
    static void AddComponentInternal(GameObject& go, Component& component);
    static void RemoveComponentFromGameObjectInternal(Component& component);
    void RemoveComponentAtIndex(int index);
    void SwapComponents(int a, int b);
    void SetComponentAtIndexInternal(PPtr<Component> component, int index);

    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    Component& GetComponentAtIndex(int index) const { return *m_Component[index].second; }
    Component* GetComponentPtrAtIndex(int index) const { return m_Component[index].second; }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].first; }
    int GetComponentIndex(const Component* component) const;
    const Container& GetComponentContainerInternal() const { return m_Component; }
    Container& GetComponentContainerInternal() { return m_Component; }

    Component* QueryComponentImplementation(int classID) const;
    Component* QueryComponentExactTypeImplementation(int classID) const;
    Transform* QueryComponentTransform() const;
    template <class T> T* QueryComponent() const;
    template <class T> T& GetComponent() const { return *QueryComponent<T>(); }
    Transform& GetTransform() const { return *QueryComponentTransform(); }
    int CountDerivedComponents(int classID) const;
    Component* FindConflictingComponentPtr(int classID) const;
    bool EnsureUniqueTransform(bool preferLater, bool force);

    // Messages.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    template <class T> void SendMessage(const MessageIdentifier& message, T value, int parameterType)
    {
        MessageData data;
        data.SetData(value, parameterType);
        SendMessageAny(message, data);
    }
    bool WillHandleMessage(const MessageIdentifier& message);
    void SetSupportedMessagesDirty();
    int GetSupportedMessages() const { return static_cast<int>(m_SupportedMessages); }
    int GetSupportedMessagesRecalculate();
    void InvalidateSupportedMessages() { m_SupportedMessages = 0; }

    typedef void MessageHandlerCallback(void* receiver, int messageID, MessageData& data);
    typedef bool CanHandleMessageCallbackFn(void* receiver, int messageID, MessageData& data);
    static void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerCallback* callback, int parameterType);
    static void RegisterAllMessagesHandler(int classID, MessageHandlerCallback* callback, CanHandleMessageCallbackFn* canHandle);
    static void InitializeMessageIdentifiers();
    static void InitializeMessageHandlers();
    static MessageHandler& GetMessageHandler() { return *s_MessageHandler; }
    static MessageHandler* GetMessageHandlerPtr() { return s_MessageHandler; }

    // Properties.
    // Logged for a layer outside 0..31, which SetLayer refuses and loading replaces by 0.
    static constexpr const char* kLayerRangeError = "A game object can only be in one layer. The layer needs to be in the range [0...31]";
    int GetLayer() const { return static_cast<int>(m_Layer); }
    int GetLayerMask() const { return 1 << m_Layer; }
    void SetLayer(int layer);
    int GetTag() const { return m_Tag; }
    void SetTag(uint32_t tag);
    void CopyProperties(GameObject& dst) const;
    bool GetIsStaticDeprecated() const { return false; }
    void SetIsStaticDeprecated(bool) {}
    bool IsStaticBatchable() const { return false; }
    ListNode<GameObject>& GetActiveGONode() { return m_ActiveGONode; }
    // The active lists must only change on the main thread.
    void MainThreadCleanup() override { m_ActiveGONode.RemoveFromList(); }

    DECLARE_OBJECT_SERIALIZE()

    static MessageHandler* s_MessageHandler;
    static GameObjectCallback* s_SetGONameCallback;
    static GameObjectCallback* s_GameObjectDestroyedCallback;

private:
    void RunActivationPass(DeactivateOperation operation);
    bool RefuseNestedPass();
    void RemoveEntryAtIndex(int index);
    // Loaded data may list objects of any class; those are dropped with an error.
    void RemoveEntriesThatAreNotComponents();

    Container m_Component;
    UInt32 m_Layer;
    UInt16 m_Tag;
    bool m_IsActive;
    mutable SInt8 m_IsActiveCached;
    bool m_IsDestroying;
    bool m_IsActivating;
    UInt32 m_SupportedMessages;
    ConstantString m_Name;
    ListNode<GameObject> m_ActiveGONode;
};

// Delivers the message to the one object when its class handles it.
void SendMessageDirect(Object& target, const MessageIdentifier& message, MessageData& data);
// The data carries the parameter type the message was declared with.
bool CheckMessageDataType(int messageID, MessageData& data);
// The largest class ID derived from Component, computed once.
int GetHighestGOComponentClassID();

// Produces a component of a native class and adds it to the game object
// without checking requirements or conflicts: reset, joined to the game
// object, `bind` (when given) run on it (a script component binds its class
// there; false means it is gone), reset again, transforms merged into one,
// then woken as made from code. Null with `error` set when the class cannot
// be a component or cannot be produced, or when the component is gone.
typedef bool BindAddedComponentFunc(Component& component, void* userData);
Component* ProduceAndAddComponent(GameObject& go, int classID, std::string* error, BindAddedComponentFunc* bind = nullptr,
                                  void* userData = nullptr);

template <class T> T* GameObject::QueryComponent() const
{
    return static_cast<T*>(QueryComponentImplementation(T::GetClassIDStatic()));
}
template <> inline Transform* GameObject::QueryComponent<Transform>() const
{
    return QueryComponentTransform();
}

template <class T> T* Component::QueryComponent() const
{
    return m_GameObject != nullptr ? m_GameObject->QueryComponent<T>() : nullptr;
}

template <class T> void Component::SendMessage(const MessageIdentifier& message, T value, int parameterType)
{
    MessageData data;
    data.SetData(value, parameterType);
    SendMessageAny(message, data);
}
} // namespace Orvik

using Orvik::Component;
using Orvik::GameObject;
