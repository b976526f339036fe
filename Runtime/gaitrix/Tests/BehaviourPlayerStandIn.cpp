// The player's dispatch belongs to the animation module, above this library;
// the core's tests only derive recorders from it, so its operations here
// answer as a player without a sender would.
#include "Runtime/gaitrix/statemachine/StateMachineBehaviourPlayer.h"

bool StateMachineBehaviourPlayer::IsSenderEnabled() const
{
    return false;
}

void StateMachineBehaviourPlayer::FireStateMachineBehaviour(UInt32, UInt32) {}
