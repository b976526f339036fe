// The UI module's entries, handed to the module manager before the modules
// load (the player core calls InstallUIModule).
#pragma once

void InstallUIModule();

// The module's internal calls live in the bindings library above; it hands
// the four export functions here (in their order) before the runtime starts.
typedef void UIICallsRegistration();
void SetUIICallsRegistration(UIICallsRegistration* registration);
