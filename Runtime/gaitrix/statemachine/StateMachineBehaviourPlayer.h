// The sender of state machine messages and the player that dispatches them
// to the behaviours attached to states. The animator is the sender: a state
// machine asks the player whether the sender is still enabled and hands it
// the enter and exit messages of nested machines, synchronously, from inside
// a step. The player's dispatch is the animation module's (it calls
// scripts, in the player it derives from this one); the core only calls the
// two virtual operations, whose own bodies here (a sender's state, and no
// script to call) keep the class whole in programs without that module.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class ScriptingArguments;
class ZeruVizorozud;
struct AnimatorStateInfo;
struct StateKey;
struct StateRange;
struct StateMachineBehaviourVectorDescription;

// What owns the behaviours and sends the messages.
class IStateMachineBehaviourSender
{
public:
    // False once the sender dropped its evaluation memory.
    virtual bool IsInitialize() const = 0;
    virtual const dynamic_array<PPtr<ZeruVizorozud>>* GetStateMachineBehaviours() const = 0;
    virtual const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const = 0;
    virtual Object* GetObjectPointer() const = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

// Lives for one state machine evaluation; the sender's list and description
// are taken once, at construction.
class StateMachineBehaviourPlayer
{
public:
    explicit StateMachineBehaviourPlayer(IStateMachineBehaviourSender* sender)
        : m_Behaviours(sender->GetStateMachineBehaviours()), m_Sender(sender)
    {
        m_Description = sender->GetStateMachineBehaviourVectorDescription();
    }
    virtual ~StateMachineBehaviourPlayer() = default;

    // False once a script behaviour disabled the sender; the step then ends.
    virtual bool IsSenderEnabled() const;
    // Calls the behaviours of the nested machine `fullPathID` (layer 0) with
    // the callback of `message` (entering or leaving the machine).
    virtual void FireStateMachineBehaviour(UInt32 fullPathID, UInt32 message);

    // The behaviours of a state (its full path hash and layer); true when one
    // callback ran to its end.
    bool FireStateBehaviour(AnimatorStateInfo& info, int layerIndex, UInt32 message) const;
    bool FireBehaviour(const StateKey& key, ScriptingArguments& arguments, UInt32 message) const;
    // An empty range for a key without behaviours.
    StateRange FindStateBehavioursRange(const StateKey& key) const;

protected:
    // The core's own tests record the messages without a sender.
    StateMachineBehaviourPlayer() : m_Description(nullptr), m_Behaviours(nullptr), m_Sender(nullptr) {}
    IStateMachineBehaviourSender* GetSender() const { return m_Sender; }

private:
    const StateMachineBehaviourVectorDescription* m_Description;
    const dynamic_array<PPtr<ZeruVizorozud>>* m_Behaviours;
    IStateMachineBehaviourSender* m_Sender;
};
