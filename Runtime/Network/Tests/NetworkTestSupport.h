// What the network tests share: the classes every one of them registers, and a
// log of the script messages sent to everyone (name and integer code; -999
// where the message carries no integer).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

// The same classes as every network test registers (the first to run does it).
inline void RegisterNetworkTestClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_TimeManager();
    RegisterClass_InputManager();
    RegisterClass_NetworkManager();
    RegisterClass_NetworkView();
    RegisterClass_ZeruVizorozud();
    RegisterClass_MonoScript();
    RegisterClass_MonoManager();
}

// The messages seen since the test last cleared the log.
inline std::vector<std::pair<std::string, int>> s_NetworkTestMessages;

inline void RecordNetworkTestMessage(const MessageIdentifier& message, MessageData data)
{
    s_NetworkTestMessages.emplace_back(message.messageName, data.type == kMessageParamInt ? data.GetData<int>() : -999);
}

inline bool GotNetworkTestMessage(const std::string& name, int code)
{
    for (const auto& m : s_NetworkTestMessages)
        if (m.first == name && m.second == code)
            return true;
    return false;
}
