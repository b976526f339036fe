// The player's own answers; the animation module's player overrides the
// dispatch with the calls of the behaviours' scripts.
#include "Runtime/gaitrix/statemachine/StateMachineBehaviourPlayer.h"

bool StateMachineBehaviourPlayer::IsSenderEnabled() const
{
    return m_Sender != nullptr && m_Sender->IsInitialize();
}

void StateMachineBehaviourPlayer::FireStateMachineBehaviour(UInt32, UInt32) {}
