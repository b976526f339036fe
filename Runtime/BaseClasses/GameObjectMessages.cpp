// Start-up of message delivery: classes register their callbacks per class ID
// while they initialise; the forwarders then inherit from their bases and the
// handler builds the (message x class) matrix every send consults.
#include <algorithm>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace Orvik
{
namespace
{
typedef std::vector<MessageForwarder> MessageForwarders;
MessageForwarders* s_RegisteredMessageForwarders = nullptr;
int s_HighestGOComponentClassID = 0;

// Grows only: a registration of a class with a larger ID made earlier is kept.
MessageForwarders& ForwardersSizedFor(int classID)
{
    if (s_RegisteredMessageForwarders == nullptr)
        s_RegisteredMessageForwarders = ORVIK_NEW(MessageForwarders, kMemNewDelete)();
    if (s_HighestGOComponentClassID == 0)
        s_HighestGOComponentClassID = GetHighestGOComponentClassID();
    const size_t size = static_cast<size_t>(std::max(s_HighestGOComponentClassID, classID)) + 1;
    if (s_RegisteredMessageForwarders->size() < size)
        s_RegisteredMessageForwarders->resize(size);
    return *s_RegisteredMessageForwarders;
}
} // namespace

MessageHandler* GameObject::s_MessageHandler = nullptr;

int GetHighestGOComponentClassID()
{
    std::vector<int> derived;
    Object::FindAllDerivedClasses(CLASS_Component, &derived, false);
    int highest = 0;
    for (int classID : derived)
        highest = std::max(highest, classID);
    return highest;
}

void GameObject::RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerCallback* callback, int parameterType)
{
    if (classID < 0 || classID >= kLargestClassIDBound)
        return;
    ForwardersSizedFor(classID)[classID].RegisterMessageCallback(message.messageID, callback, parameterType);
}

void GameObject::RegisterAllMessagesHandler(int classID, MessageHandlerCallback* callback, CanHandleMessageCallbackFn* canHandle)
{
    if (classID < 0 || classID >= kLargestClassIDBound)
        return;
    ForwardersSizedFor(classID)[classID].RegisterAllMessagesCallback(callback, canHandle);
}

void GameObject::InitializeMessageIdentifiers()
{
    if (s_MessageHandler == nullptr)
        s_MessageHandler = ORVIK_NEW(MessageHandler, kMemNewDelete)();
    if (s_RegisteredMessageForwarders == nullptr)
        s_RegisteredMessageForwarders = ORVIK_NEW(MessageForwarders, kMemNewDelete)();
    s_RegisteredMessageForwarders->clear();
    s_MessageHandler->InitializeMessageIdentifiers();
}

void GameObject::InitializeMessageHandlers()
{
    if (s_MessageHandler == nullptr)
        InitializeMessageIdentifiers();

    std::vector<int> registered;
    Object::FindAllDerivedClasses(CLASS_Object, &registered, false);
    int largest = 0;
    for (int classID : registered)
        largest = std::max(largest, classID);
    MessageForwarders& forwarders = ForwardersSizedFor(largest);

    // Nearest base first, so the nearest registration wins.
    for (int classID : registered)
    {
        for (int base = Object::GetSuperClassID(classID); base > 0; base = Object::GetSuperClassID(base))
        {
            if (static_cast<size_t>(base) < forwarders.size())
                forwarders[classID].AddBaseMessages(forwarders[base]);
        }
    }

    s_MessageHandler->Initialize(forwarders);
    forwarders.clear();
}

void GameObject::CleanupClass()
{
    GameObjectManager::StaticDestroy();
    ORVIK_DELETE(s_MessageHandler, kMemNewDelete);
    s_MessageHandler = nullptr;
    ORVIK_DELETE(s_RegisteredMessageForwarders, kMemNewDelete);
    s_RegisteredMessageForwarders = nullptr;
    s_HighestGOComponentClassID = 0;
}
} // namespace Orvik
