#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/Utilities/LogAssert.h"

// ---------------------------------------------------------------------------
// MessageForwarder

bool MessageForwarder::HasMessageCallback(const MessageIdentifier& message) const
{
    if (GetMessageCallback(message.messageID) != nullptr)
        return true;
    return m_GeneralMessage != nullptr && message.HasOption(MessageIdentifier::kMessageToScripts);
}

bool MessageForwarder::WillHandleMessage(void* receiver, const MessageIdentifier& message) const
{
    if (GetMessageCallback(message.messageID) != nullptr)
        return true;
    if (m_GeneralMessage != nullptr && message.HasOption(MessageIdentifier::kMessageToScripts))
    {
        if (m_CanHandleGeneralMessage == nullptr)
            return false;
        MessageData empty;
        return m_CanHandleGeneralMessage(receiver, message.messageID, empty);
    }
    return false;
}

void MessageForwarder::RegisterMessageCallback(int messageID, MessageCallback* callback, int expectedParameter)
{
    if (messageID < 0)
    {
        ErrorStringMsg("A message callback cannot be registered for message ID %d", messageID);
        return;
    }
    size_t needed = static_cast<size_t>(messageID) + 1;
    if (m_SupportedMessages.size() < needed)
    {
        m_SupportedMessages.resize(needed, nullptr);
        m_SupportedMessagesParameter.resize(needed, 0);
    }
    m_SupportedMessages[messageID] = callback;
    m_SupportedMessagesParameter[messageID] = expectedParameter;
}

void MessageForwarder::RegisterAllMessagesCallback(MessageCallback* callback, CanHandleMessageCallback* canHandle)
{
    m_GeneralMessage = callback;
    m_CanHandleGeneralMessage = canHandle;
}

void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    size_t size = std::max(m_SupportedMessages.size(), base.m_SupportedMessages.size());
    m_SupportedMessages.resize(size, nullptr);
    m_SupportedMessagesParameter.resize(size, 0);
    for (size_t i = 0; i < base.m_SupportedMessages.size(); ++i)
    {
        if (m_SupportedMessages[i] == nullptr)
        {
            m_SupportedMessages[i] = base.m_SupportedMessages[i];
            m_SupportedMessagesParameter[i] = base.m_SupportedMessagesParameter[i];
        }
    }
    if (m_GeneralMessage == nullptr)
    {
        m_GeneralMessage = base.m_GeneralMessage;
        m_CanHandleGeneralMessage = base.m_CanHandleGeneralMessage;
    }
}

int MessageForwarder::GetExpectedParameter(int messageID) const
{
    if (messageID < 0 || static_cast<size_t>(messageID) >= m_SupportedMessagesParameter.size())
        return 0;
    return m_SupportedMessagesParameter[messageID];
}

// ---------------------------------------------------------------------------
// MessageHandler

MessageHandler::MessageHandler() : m_SupportedMessages(kMemBaseObject), m_ClassCount(0), m_MessageCount(0) {}

void MessageHandler::InitializeMessageIdentifiers()
{
    MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(false);

    m_MessageIDToIdentifier.clear();
    m_MessageNameToIndex.clear();
    int id = 0;
    for (auto& entry : sorted)
    {
        MessageIdentifier copy = entry.second;
        copy.messageID = id;
        m_MessageIDToIdentifier.push_back(copy);
        m_MessageNameToIndex[entry.first] = id;
        ++id;
    }

    for (MessageIdentifier* message : MessageIdentifier::GetRegisteredMessages())
    {
        if (message->HasOption(MessageIdentifier::kMessageWithoutID))
            continue;
        std::map<std::string, int>::const_iterator found = m_MessageNameToIndex.find(message->messageName);
        if (found != m_MessageNameToIndex.end())
            message->messageID = found->second;
    }
}

void MessageHandler::Initialize(const std::vector<MessageForwarder>& forwarders)
{
    m_Forwarder = forwarders;
    m_ClassCount = static_cast<int>(m_Forwarder.size());
    m_MessageCount = static_cast<int>(m_MessageNameToIndex.size());

    m_SupportedMessages.clear();
    m_SupportedMessages.resize(static_cast<size_t>(m_MessageCount) * m_ClassCount, false);

    for (int classID = 0; classID < m_ClassCount; ++classID)
    {
        const MessageForwarder& forwarder = m_Forwarder[classID];
        for (int messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            const MessageIdentifier& message = m_MessageIDToIdentifier[messageID];
            bool supported;
            if (forwarder.GetMessageCallback(messageID) != nullptr)
            {
                supported = true;
                int expected = forwarder.GetExpectedParameter(messageID);
                if (expected != 0 && expected != message.parameterType)
                {
                    ErrorStringMsg("The message: %s in the class with classID: %d uses a parameter type that is different from the "
                                   "message's parameter type: %d != %d.",
                                   message.messageName, classID, expected, message.parameterType);
                    supported = false;
                }
            }
            else
                supported = forwarder.GetGeneralMessageCallback() != nullptr && message.HasOption(MessageIdentifier::kMessageToScripts);
            m_SupportedMessages.set(static_cast<size_t>(messageID) * m_ClassCount + classID, supported);
        }
    }
}

bool MessageHandler::WillHandleMessage(void* receiver, int classID, int messageID) const
{
    if (classID < 0 || classID >= m_ClassCount || !IsValidMessageID(messageID))
        return false;
    return m_Forwarder[classID].WillHandleMessage(receiver, m_MessageIDToIdentifier[messageID]);
}

int MessageHandler::MessageNameToID(const std::string& name) const
{
    std::map<std::string, int>::const_iterator found = m_MessageNameToIndex.find(name);
    return found != m_MessageNameToIndex.end() ? found->second : -1;
}

const char* MessageHandler::MessageIDToName(int messageID) const
{
    return MessageIDToMessageIdentifier(messageID).messageName;
}

int MessageHandler::MessageIDToParameter(int messageID) const
{
    return MessageIDToMessageIdentifier(messageID).parameterType;
}

const MessageIdentifier& MessageHandler::MessageIDToMessageIdentifier(int messageID) const
{
    if (!IsValidMessageID(messageID))
    {
        static const MessageIdentifier s_Unknown;
        ErrorStringMsg("Unknown message ID %d", messageID);
        return s_Unknown;
    }
    return m_MessageIDToIdentifier[messageID];
}
