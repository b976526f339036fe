// The members of "OrvikEngine.Debug" that read the player core (the build's
// debug flag, the console file); the others are the scripting host's.
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/PlayerServices.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"

namespace
{
bool Debug_Get_Custom_PropIsDebugBuild()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    return build != nullptr && build->isDebugBuild;
}
void Debug_CUSTOM_OpenConsoleFile()
{
    DeveloperConsole_OpenConsoleFile();
}
} // namespace

void ExportOrvikEngineDebugPlayerState()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Debug::get_isDebugBuild", reinterpret_cast<const void*>(&Debug_Get_Custom_PropIsDebugBuild)},
        {"OrvikEngine.Debug::OpenConsoleFile", reinterpret_cast<const void*>(&Debug_CUSTOM_OpenConsoleFile)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
