// Named messages with one typed parameter, sent by components to the other
// components of their game object.
#pragma once

#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// What a message's parameter carries. Values below 100000 are class IDs: an
// engine object of that class or a derived one.
enum MessageParameterType
{
    kMessageParamNone = 0,
    kMessageParamInt = 100000,
    kMessageParamBool = 100001, // sent as an int32
    kMessageParamFloat = 100002,
    kMessageParamMonoObject = 100003,
    kMessageParamCollision = 100004,
    kMessageParamVector3 = 100005,
    kMessageParamRootMotion = 100006,
    kMessageParamCollision2D = 100007,
    kMessageParamAudioMixerFloatChange = 100008,
    kMessageParamAudioMixerToggleChange = 100009,
};

// The one parameter of a message; senders fill it on the stack.
struct MessageData
{
    int type;
    uint64_t data;
    MonoObject* scriptParameter;

    MessageData() : type(kMessageParamNone), data(0), scriptParameter(nullptr) {}

    // Stores a value of at most 64 bits (int, bool as int, float or pointer).
    template <class T> void SetData(T value, int parameterType)
    {
        static_assert(sizeof(T) <= sizeof(uint64_t), "a message value is at most 64 bits");
        data = 0;
        std::memcpy(&data, &value, sizeof(T));
        type = parameterType;
    }
    template <class T> T GetData() const
    {
        static_assert(sizeof(T) <= sizeof(uint64_t), "a message value is at most 64 bits");
        T value;
        std::memcpy(&value, &data, sizeof(T));
        return value;
    }
};

class MessageIdentifier
{
public:
    enum Options
    {
        kNoOptions = 0,
        // Also reaches a class's catch-all callback (scripts).
        kMessageToScripts = 1,
        // Kept out of the numbering; the ID stays -1.
        kMessageWithoutID = 2,
        // A disabled script behaviour does not receive it.
        kMessageSkipDisabled = 4,
    };

    typedef std::list<MessageIdentifier*, stl_allocator<MessageIdentifier*, kMemPermanentId>> RegisteredMessages;
    typedef std::map<std::string, MessageIdentifier> SortedMessages;

    // Only for the global message constants: appends the descriptor to the
    // registered list.
    MessageIdentifier(const char* name, int options, int parameterType, const char* scriptParameterName = nullptr);
    // Copies are table entries; they are not registered.
    MessageIdentifier(const MessageIdentifier&) = default;
    MessageIdentifier& operator=(const MessageIdentifier&) = default;

    bool HasOption(int option) const { return (options & option) != 0; }

    // The registered descriptors, in registration order.
    static RegisteredMessages& GetRegisteredMessages();
    // One copy per name of the registered descriptors whose kMessageWithoutID
    // bit equals the argument, ordered by name; conflicting definitions are
    // logged.
    static SortedMessages GetSortedMessages(bool withoutID);
    // Frees the registered list at engine cleanup.
    static void Cleanup();

    const char* messageName;
    const char* scriptParameterName;
    int messageID;
    int parameterType;
    int options;

private:
    friend class MessageHandler;
    MessageIdentifier() : messageName(""), scriptParameterName(nullptr), messageID(-1), parameterType(0), options(0) {}
};
