// Per-class message tables and the (message x class) matrix that turns "does
// this class handle this message" into one bit test.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Containers/dynamic_bitset.h"

typedef void MessageCallback(void* receiver, int messageID, MessageData& data);
typedef bool CanHandleMessageCallback(void* receiver, int messageID, MessageData& data);

// The message callbacks of one class.
class MessageForwarder
{
public:
    MessageForwarder() : m_GeneralMessage(nullptr), m_CanHandleGeneralMessage(nullptr) {}

    // The class's own callback for the message, or else its catch-all.
    void HandleMessage(void* receiver, int messageID, MessageData& data) const
    {
        MessageCallback* callback = GetMessageCallback(messageID);
        if (callback == nullptr)
            callback = m_GeneralMessage;
        if (callback != nullptr)
            callback(receiver, messageID, data);
    }
    bool HasMessageCallback(const MessageIdentifier& message) const;
    bool WillHandleMessage(void* receiver, const MessageIdentifier& message) const;

    void RegisterMessageCallback(int messageID, MessageCallback* callback, int expectedParameter);
    void RegisterAllMessagesCallback(MessageCallback* callback, CanHandleMessageCallback* canHandle);
    // Takes the base's callbacks for every message without an own one, and its
    // catch-all when this class has none.
    void AddBaseMessages(const MessageForwarder& base);

    // The registered parameter type, 0 when none.
    int GetExpectedParameter(int messageID) const;
    MessageCallback* GetMessageCallback(int messageID) const
    {
        if (messageID < 0 || static_cast<size_t>(messageID) >= m_SupportedMessages.size())
            return nullptr;
        return m_SupportedMessages[messageID];
    }
    MessageCallback* GetGeneralMessageCallback() const { return m_GeneralMessage; }

private:
    std::vector<MessageCallback*> m_SupportedMessages;
    std::vector<int> m_SupportedMessagesParameter;
    MessageCallback* m_GeneralMessage;
    CanHandleMessageCallback* m_CanHandleGeneralMessage;
};

class MessageHandler
{
public:
    MessageHandler();

    // Numbers every registered message by the byte order of its name and
    // writes the IDs into the global descriptors.
    void InitializeMessageIdentifiers();
    // Takes the forwarders (index = class ID) and builds the matrix.
    void Initialize(const std::vector<MessageForwarder>& forwarders);

    // Class IDs and message IDs outside the tables answer false.
    bool HasMessageCallback(int classID, int messageID) const
    {
        if (static_cast<unsigned>(classID) >= static_cast<unsigned>(m_ClassCount) ||
            static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_MessageCount))
            return false;
        return m_SupportedMessages.test(static_cast<size_t>(messageID) * m_ClassCount + classID);
    }
    // Clears, or sets again, the bit of one (class, message) pair around a
    // batch of sends the class must not receive. Main thread only; IDs
    // outside the tables change nothing.
    void SetMessageSupported(int classID, int messageID, bool supported)
    {
        if (static_cast<unsigned>(classID) < static_cast<unsigned>(m_ClassCount) &&
            static_cast<unsigned>(messageID) < static_cast<unsigned>(m_MessageCount))
            m_SupportedMessages.set(static_cast<size_t>(messageID) * m_ClassCount + classID, supported);
    }
    // Dispatch of a supported message to a receiver of the class.
    void HandleMessage(void* receiver, int classID, int messageID, MessageData& data) const
    {
        m_Forwarder[classID].HandleMessage(receiver, messageID, data);
    }
    bool WillHandleMessage(void* receiver, int classID, int messageID) const;

    int MessageNameToID(const std::string& name) const;
    const char* MessageIDToName(int messageID) const;
    int MessageIDToParameter(int messageID) const;
    const MessageIdentifier& MessageIDToMessageIdentifier(int messageID) const;

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }

private:
    bool IsValidMessageID(int messageID) const { return messageID >= 0 && static_cast<size_t>(messageID) < m_MessageIDToIdentifier.size(); }

    dynamic_bitset m_SupportedMessages;
    std::vector<MessageForwarder> m_Forwarder;
    int m_ClassCount;
    int m_MessageCount;
    std::vector<MessageIdentifier> m_MessageIDToIdentifier;
    std::map<std::string, int> m_MessageNameToIndex;
};
