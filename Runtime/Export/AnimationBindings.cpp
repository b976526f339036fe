// The animation module's internal calls: its tables join the list below as
// they are written.
#include "Runtime/Export/BindingsRegistration.h"

void RegisterModuleICalls_Animation() {}
