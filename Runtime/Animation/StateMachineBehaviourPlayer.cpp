// The dispatch of state machine messages to the behaviours attached to a
// state or a sub-state machine: the range of the state's key in the
// controller's description, each live, enabled behaviour with the callback
// its script defines, and the sender's state checked before each call, since
// a callback may tear the sender down.
#include "Runtime/Animation/AnimatorBehaviourPlayer.h"
#include "Runtime/gaitrix/statemachine/StateMachineBehaviourPlayer.h"

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

namespace
{
// The method cache slot of a message's callback, or -1.
int CallbackSlot(UInt32 message)
{
    switch (message)
    {
    case gaitrix::statemachine::kOnStateEnter:
        return kOnStateEnter;
    case gaitrix::statemachine::kOnStateExit:
        return kOnStateExit;
    case gaitrix::statemachine::kOnStateUpdate:
        return kOnStateUpdate;
    case gaitrix::statemachine::kOnStateMove:
        return kOnStateMove;
    case gaitrix::statemachine::kOnStateIK:
        return kOnStateIK;
    case gaitrix::statemachine::kOnStateMachineEnter:
        return kOnStateMachineEnter;
    case gaitrix::statemachine::kOnStateMachineExit:
        return kOnStateMachineExit;
    default:
        return -1;
    }
}

MonoObject* SenderWrapper(IStateMachineBehaviourSender* sender)
{
    Object* object = sender != nullptr ? sender->GetObjectPointer() : nullptr;
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}
} // namespace

void AnimatorBehaviourPlayer::FireStateMachineBehaviour(UInt32 fullPathID, UInt32 message)
{
    ScriptingArguments arguments;
    arguments.AddObject(SenderWrapper(GetSender()));
    arguments.AddInt(static_cast<int>(fullPathID));
    StateKey key;
    key.m_StateID = fullPathID;
    key.m_LayerIndex = 0;
    FireBehaviour(key, arguments, message);
}

bool StateMachineBehaviourPlayer::FireStateBehaviour(AnimatorStateInfo& info, int layerIndex, UInt32 message) const
{
    ScriptingArguments arguments;
    arguments.AddObject(SenderWrapper(m_Sender));
    arguments.AddStruct(&info);
    arguments.AddInt(layerIndex);
    StateKey key;
    key.m_StateID = static_cast<UInt32>(info.fullPathHash);
    key.m_LayerIndex = layerIndex;
    return FireBehaviour(key, arguments, message);
}

StateRange StateMachineBehaviourPlayer::FindStateBehavioursRange(const StateKey& key) const
{
    if (m_Description == nullptr)
        return StateRange();
    const StateMachineBehaviourVectorDescription::StateRanges& ranges = m_Description->m_StateMachineBehaviourRanges;
    auto found = ranges.lower_bound(key);
    if (found == ranges.end() || !(found->first == key))
        return StateRange();
    return found->second;
}

bool StateMachineBehaviourPlayer::FireBehaviour(const StateKey& key, ScriptingArguments& arguments, UInt32 message) const
{
    if (m_Sender == nullptr || m_Behaviours == nullptr || m_Description == nullptr)
        return false;
    const StateRange range = FindStateBehavioursRange(key);
    if (range.m_Count == 0)
        return false;
    bool succeeded = false;
    const UInt64 end = UInt64(range.m_StartIndex) + range.m_Count;
    for (UInt64 i = range.m_StartIndex; i < end; ++i)
    {
        // A callback may have dropped the sender's memory, its list and the
        // description with it.
        if (!m_Sender->IsInitialize())
            break;
        // An override controller hands on its base's description: the range
        // is bounded by the index list too.
        const dynamic_array<UInt32>& indices = m_Description->m_StateMachineBehaviourIndices;
        if (i >= indices.size())
            break;
        const UInt32 index = indices[size_t(i)];
        if (index >= m_Behaviours->size())
            continue;
        ZeruVizorozud* behaviour = (*m_Behaviours)[index];
        if (behaviour == nullptr)
            continue;
        MonoObject* instance = behaviour->GetInstance();
        if (instance == nullptr || !behaviour->GetEnabled())
            continue;
        const int slot = CallbackSlot(message);
        if (slot < 0)
        {
            Object* sender = m_Sender->GetObjectPointer();
            DebugStringToFile(Format("Unknow Message ID: %x", message).c_str(), 0, __FILE__, __LINE__, kScriptingWarning,
                              sender != nullptr ? sender->GetInstanceID() : 0);
            continue;
        }
        MonoScriptCache* cache = behaviour->GetScriptCache();
        ScriptingMethodMono method = cache != nullptr ? cache->GetMethod(slot) : ScriptingMethodMono::Null();
        if (method.IsNull())
            continue;
        ScriptingInvocation invocation(method);
        invocation.object = instance;
        invocation.arguments = arguments;
        invocation.logException = false;
        MonoException* exception = nullptr;
        invocation.Invoke(&exception);
        if (exception != nullptr)
            Scripting::LogException(exception, behaviour->GetInstanceID());
        else
            succeeded = true;
    }
    return succeeded;
}
