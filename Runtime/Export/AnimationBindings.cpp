// The animation module's internal calls, in their registration order; the
// module's other tables join the list as they are written.
#include "Runtime/Export/AvatarBindings.h"
#include "Runtime/Export/BindingsRegistration.h"

void RegisterModuleICalls_Animation()
{
    ExportAvatarBuilderBindings();
    ExportAvatar();
}
