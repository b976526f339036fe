// Shared set-up of the object-model tests: the runtime's registered
// initialisers, every class registered, the message identifiers numbered.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"

// The message handler numbered at start-up (the game object owns the real one).
MessageHandler& GetTestMessageHandler();

// Sets the run-time ID counter (under the creation lock) and restores it.
class ScopedLowestInstanceID
{
public:
    explicit ScopedLowestInstanceID(int value);
    ~ScopedLowestInstanceID();

private:
    int m_Saved;
};
