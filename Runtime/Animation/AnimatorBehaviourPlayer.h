// The animator's behaviour player: the core's player with the enter and
// exit messages of nested machines dispatched to the behaviours' scripts.
#pragma once

#include "Runtime/gaitrix/statemachine/StateMachineBehaviourPlayer.h"

class AnimatorBehaviourPlayer final : public StateMachineBehaviourPlayer
{
public:
    explicit AnimatorBehaviourPlayer(IStateMachineBehaviourSender* sender) : StateMachineBehaviourPlayer(sender) {}
    void FireStateMachineBehaviour(UInt32 fullPathID, UInt32 message) override;
};
