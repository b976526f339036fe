// Process-wide set-up and tear-down, declared from static initialisers:
//     static RegisterRuntimeInitializeAndCleanup s_Entry(Init, Cleanup, 0);
// The start-up code runs the initialisers by ascending order; shutdown runs the
// cleanups in reverse. Registration allocates nothing, so it works before the
// memory manager exists.
#pragma once

class RegisterRuntimeInitializeAndCleanup
{
public:
    typedef void CallbackFunction();

    enum
    {
        kMaxCallbacks = 100
    };

    RegisterRuntimeInitializeAndCleanup(CallbackFunction* initialize, CallbackFunction* cleanup, int order = 0);

    // Runs every initialiser not run yet, lowest order first (equal orders in
    // registration order). Safe to call again after new registrations.
    static void ExecuteInitializations();
    // Runs every cleanup, last entry first, whether or not its initialiser ran.
    static void ExecuteCleanup();
};
