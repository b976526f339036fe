#include "Runtime/BaseClasses/GameObject.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Orvik
{
// ---------------------------------------------------------------------------
// Component

Component::Component(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode), m_GameObject(nullptr) {}

Component::~Component() {}

void Component::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_EditorExtension) == nullptr)
        EditorExtension::RegisterClass();
    Object::RegisterClass(CLASS_Component, CLASS_EditorExtension, "Component", sizeof(Component), PRODUCE, false, false);
}

Object* Component::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Component, label)(label, mode);
}

const char* Component::GetName() const
{
    if (m_GameObject != nullptr)
        return m_GameObject->GetName();
    return GetClassName();
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

bool Component::IsActive() const
{
    return m_GameObject != nullptr && m_GameObject->IsActive();
}

int Component::GetGameObjectInstanceID() const
{
    return m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0;
}

Transform* Component::QueryTransform() const
{
    return m_GameObject != nullptr ? m_GameObject->QueryComponentTransform() : nullptr;
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageAny(message, data);
}

void Component::CheckConsistency()
{
    GameObject* go = m_GameObject;
    if (go == nullptr || go->GetComponentIndex(this) != -1)
        return;
    ErrorStringObject(Format("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName()), go);
    go->AddComponentInternal(this);
}

// ---------------------------------------------------------------------------
// GameObjectManager

GameObjectManager* GameObjectManager::s_Instance = nullptr;

void GameObjectManager::StaticInitialize()
{
    if (s_Instance == nullptr)
        s_Instance = ORVIK_NEW(GameObjectManager, kMemBaseObject)();
}

void GameObjectManager::StaticDestroy()
{
    ORVIK_DELETE(s_Instance, kMemBaseObject);
    s_Instance = nullptr;
}

GameObjectManager* GetGameObjectManagerPtr()
{
    return GameObjectManager::s_Instance;
}

GameObjectManager& GetGameObjectManager()
{
    return *GameObjectManager::s_Instance;
}

// ---------------------------------------------------------------------------
// GameObject: life, registration, components

GameObject::GameObjectCallback* GameObject::s_SetGONameCallback = nullptr;
GameObject::GameObjectCallback* GameObject::s_GameObjectDestroyedCallback = nullptr;

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(label), m_Layer(0), m_Tag(0), m_IsActive(false), m_IsActiveCached(-1),
      m_IsDestroying(false), m_IsActivating(false), m_SupportedMessages(0), m_ActiveGONode(this)
{
}

GameObject::~GameObject()
{
    // The components are destroyed by whoever destroys the game object; only
    // the list and the name belong to it. The node may still be linked when
    // the game object is freed without being deactivated (unloading).
    m_ActiveGONode.RemoveFromList();
}

void GameObject::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_EditorExtension) == nullptr)
        EditorExtension::RegisterClass();
    Object::RegisterClass(CLASS_GameObject, CLASS_EditorExtension, "GameObject", sizeof(GameObject), PRODUCE, false, false);
}

Object* GameObject::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(GameObject, label)(label, mode);
}

void GameObject::InitializeClass()
{
    GameObjectManager::StaticInitialize();
}

void GameObject::Reset()
{
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::WillDestroyGameObject()
{
    m_IsDestroying = true;
    // A component's notice may change the list; read the size every time.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* c = m_Component[i].second)
            c->WillDestroyComponent();
    }
}

void GameObject::RegisterDestroyedCallback(GameObjectCallback* callback)
{
    s_GameObjectDestroyedCallback = callback;
}

void GameObject::RegisterSetGONameCallback(GameObjectCallback* callback)
{
    s_SetGONameCallback = callback;
}

void GameObject::InvokeDestroyedCallback(GameObject* go)
{
    if (s_GameObjectDestroyedCallback != nullptr && go != nullptr)
        s_GameObjectDestroyedCallback(*go);
}

void GameObject::AddComponentInternal(Component* component)
{
    if (component == nullptr)
        return;
    m_Component.push_back(ComponentPair(component->GetClassID(), component));
    component->SetHideFlags(GetHideFlags());
    component->m_GameObject = this;
    component->AwakeFromLoad(IsActive() ? kAwakeActivated : kDefaultAwakeFromLoad);

    MessageData data;
    data.SetData(component, CLASS_Component);
    SendMessageAny(kDidAddComponent, data);

    SetSupportedMessagesDirty();
}

void GameObject::AddComponentInternal(GameObject& go, Component& component)
{
    go.m_Component.push_back(ComponentPair(component.GetClassID(), &component));
    component.m_GameObject = &go;
}

void GameObject::RemoveComponentFromGameObjectInternal(Component& component)
{
    GameObject* go = component.m_GameObject;
    if (go == nullptr)
        return;
    int index = go->GetComponentIndex(&component);
    if (index == -1)
        return;
    go->RemoveEntryAtIndex(index);
    component.m_GameObject = nullptr;
}

void GameObject::RemoveEntryAtIndex(int index)
{
    m_Component.erase(m_Component.begin() + index);
}

void GameObject::RemoveComponentAtIndex(int index)
{
    if (index < 0 || index >= GetComponentCount())
        return;
    Component* component = m_Component[index].second;
    RemoveEntryAtIndex(index);
    if (component != nullptr)
        component->m_GameObject = nullptr;

    if (!m_Component.empty())
    {
        MessageData data;
        data.SetData(component, CLASS_Component);
        SendMessageAny(kDidRemoveComponent, data);
    }
    SetSupportedMessagesDirty();
}

void GameObject::SwapComponents(int a, int b)
{
    if (a < 0 || b < 0 || a >= GetComponentCount() || b >= GetComponentCount())
        return;
    std::swap(m_Component[a], m_Component[b]);
    // Re-entering its update lists puts a behaviour behind the others of its bucket.
    for (int index : {a, b})
    {
        Component* c = m_Component[index].second;
        if (c == nullptr || !c->IsDerivedFrom(CLASS_Behaviour))
            continue;
        Behaviour* behaviour = static_cast<Behaviour*>(c);
        if (behaviour->GetEnabled())
        {
            behaviour->SetEnabled(false);
            behaviour->SetEnabled(true);
        }
    }
}

void GameObject::SetComponentAtIndexInternal(PPtr<Component> component, int index)
{
    if (index < 0 || index >= GetComponentCount())
        return;
    const int instanceID = component.GetInstanceID();
    Object* object = InstanceIDToObject(instanceID);
    if (object != nullptr && !object->IsDerivedFrom(CLASS_Component))
    {
        ErrorStringObjectRef(Format("Can't set component of game object '%s': %s is not a Component.", GetName(), object->GetClassName()),
                             *this);
        return;
    }
    const int classID = object != nullptr ? object->GetClassID() : 0;
    Object* shell = instanceID != 0 ? PreallocateObjectFromPersistentManager(instanceID, false) : nullptr;
    m_Component[index] = ComponentPair(classID, static_cast<Component*>(shell));
}

int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].second == component)
            return static_cast<int>(i);
    }
    return -1;
}

Component* GameObject::QueryComponentImplementation(int classID) const
{
    for (const ComponentPair& entry : m_Component)
    {
        if (Object::IsDerivedFromClassID(entry.first, classID))
            return entry.second;
    }
    return nullptr;
}

Component* GameObject::QueryComponentExactTypeImplementation(int classID) const
{
    for (const ComponentPair& entry : m_Component)
    {
        if (entry.first == classID)
            return entry.second;
    }
    return nullptr;
}

Transform* GameObject::QueryComponentTransform() const
{
    for (const ComponentPair& entry : m_Component)
    {
        if (entry.first == CLASS_Transform || entry.first == CLASS_RectTransform)
            return static_cast<Transform*>(entry.second.GetPtr());
    }
    return nullptr;
}

int GameObject::CountDerivedComponents(int classID) const
{
    int count = 0;
    for (const ComponentPair& entry : m_Component)
    {
        if (Object::IsDerivedFromClassID(entry.first, classID))
            ++count;
    }
    return count;
}

Component* GameObject::FindConflictingComponentPtr(int classID) const
{
    const ComponentRequirements::ClassIDSet& conflicts = FindConflictingComponents(classID);
    if (conflicts.empty())
        return nullptr;
    for (const ComponentPair& entry : m_Component)
    {
        for (int conflicting : conflicts)
        {
            if (Object::IsDerivedFromClassID(entry.first, conflicting))
                return entry.second;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Messages and the supported-messages mask

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler* handler = s_MessageHandler;
    if (handler == nullptr)
        return;
    const int messageID = message.messageID;
    // A handler may add or remove components: the size is read every time.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].first;
        if (!handler->HasMessageCallback(classID, messageID))
            continue;
        if (Component* c = m_Component[i].second)
            handler->HandleMessage(c, classID, messageID, data);
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler* handler = s_MessageHandler;
    if (handler == nullptr)
        return false;
    for (const ComponentPair& entry : m_Component)
    {
        if (entry.second == nullptr || !handler->HasMessageCallback(entry.first, message.messageID))
            continue;
        if (handler->WillHandleMessage(entry.second.GetPtr(), entry.first, message.messageID))
            return true;
    }
    return false;
}

void SendMessageDirect(Object& target, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler* handler = GameObject::GetMessageHandlerPtr();
    if (handler == nullptr)
        return;
    const int classID = target.GetClassID();
    if (handler->HasMessageCallback(classID, message.messageID))
        handler->HandleMessage(&target, classID, message.messageID, data);
}

bool CheckMessageDataType(int messageID, MessageData& data)
{
    const MessageHandler* handler = GameObject::GetMessageHandlerPtr();
    return handler != nullptr && handler->MessageIDToParameter(messageID) == data.type;
}

void GameObject::SetSupportedMessagesDirty()
{
    const UInt32 old = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    UInt32 mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* c = m_Component[i].second)
            mask |= static_cast<UInt32>(c->CalculateSupportedMessages());
    }
    m_SupportedMessages = mask;
    if (mask != old && !m_Component.empty())
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            if (Component* c = m_Component[i].second)
                c->SupportedMessagesDidChange(static_cast<int>(mask));
        }
    }
}

int GameObject::GetSupportedMessagesRecalculate()
{
    UInt32 mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* c = m_Component[i].second)
            mask |= static_cast<UInt32>(c->CalculateSupportedMessages());
    }
    m_SupportedMessages = mask;
    return static_cast<int>(mask);
}

// ---------------------------------------------------------------------------
// Properties

void GameObject::SetLayer(int layer)
{
    if (static_cast<unsigned>(layer) >= 32u)
    {
        ErrorString(kLayerRangeError);
        return;
    }
    m_Layer = static_cast<UInt32>(layer);
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetTag(uint32_t tag)
{
    m_Tag = static_cast<UInt16>(tag);
    UpdateActiveGONode();
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name != nullptr ? name : "", GetMemoryLabel());
    if (s_SetGONameCallback != nullptr)
        s_SetGONameCallback(*this);
}

void GameObject::SetHideFlags(int flags)
{
    EditorExtension::SetHideFlags(flags & kHideFlagsMask);
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* c = m_Component[i].second)
            c->SetHideFlags(flags);
    }
}

void GameObject::CopyProperties(GameObject& dst) const
{
    dst.m_Layer = m_Layer;
    dst.m_Tag = m_Tag;
    dst.m_IsActive = m_IsActive;
    dst.m_Name.assign(m_Name.c_str(), dst.GetMemoryLabel());
    dst.m_IsActiveCached = -1;
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode)
{
    RemoveEntriesThatAreNotComponents();
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
    if (s_SetGONameCallback != nullptr)
        s_SetGONameCallback(*this);
}
Component* ProduceAndAddComponent(GameObject& go, int classID, std::string* error, BindAddedComponentFunc* bind, void* userData)
{
    auto fail = [error](const std::string& message) -> Component*
    {
        if (error != nullptr)
            *error = message;
        return nullptr;
    };
    if (classID == CLASS_Transform && go.QueryComponentExactTypeImplementation(CLASS_Transform) != nullptr)
        return fail(Format("Can't add a %s component because one is already added.", "Transform"));
    // Only components can join a game object's list.
    if (!Object::IsDerivedFromClassID(classID, CLASS_Component))
        return fail(Format("Can't add component because '%s' is not derived from Component.", Object::ClassIDToString(classID)));
    Object* produced = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
    if (produced == nullptr)
        return fail(Format("Can't add component because the component '%s' can't be produced.", Object::ClassIDToString(classID)));
    Component* component = static_cast<Component*>(produced);
    const int instanceID = component->GetInstanceID();
    component->Reset();
    go.AddComponentInternal(component);

    if (bind != nullptr && (!bind(*component, userData) || Object::IDToPointer(instanceID) != component))
        return nullptr;

    component->Reset();
    component->SmartReset();

    if (classID == CLASS_Transform || classID == CLASS_RectTransform)
    {
        go.EnsureUniqueTransform(classID == CLASS_Transform, true);
        // Merged into a transform of the same kind that was already there.
        if (Object::IDToPointer(instanceID) != component)
            return nullptr;
    }

    component->AwakeFromLoad(kAwakeCreatedFromCode);
    return component;
}

} // namespace Orvik

void RegisterClass_GameObject()
{
    RegisterInitializeClassCallback(CLASS_GameObject, Orvik::GameObject::RegisterClass, Orvik::GameObject::InitializeClass, nullptr,
                                    Orvik::GameObject::CleanupClass);
}

void RegisterClass_Component()
{
    RegisterInitializeClassCallback(CLASS_Component, Orvik::Component::RegisterClass, nullptr, nullptr, nullptr);
}
