// The sender of state machine messages. The animator implements it: a state
// machine asks it whether the sender is still enabled and hands it the enter
// and exit messages of nested machines, synchronously, from inside a step.
#pragma once

#include "Runtime/Serialize/SerializationMetaFlags.h"

class StateMachineBehaviourPlayer
{
public:
    // False once a script behaviour disabled the sender; the step then ends.
    virtual bool IsSenderEnabled() const = 0;
    // Calls the behaviours of the nested machine `fullPathID` with the
    // callback of `message` (entering or leaving the machine).
    virtual void FireStateMachineBehaviour(UInt32 fullPathID, UInt32 message) = 0;

protected:
    ~StateMachineBehaviourPlayer() = default;
};
