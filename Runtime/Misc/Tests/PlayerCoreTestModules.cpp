// The statically linked modules of the player core's tests. The player's own
// table lives in the top engine library, above the player core; these tests
// start the engine with the modules whose code sits below the player core, in
// the player's order, handed to the module manager as the program starts
// (before any test loads the modules). Their internal calls live in the
// bindings library, which these tests do not link; the placeholder modules'
// classes come with the object model's.
#include "PlatformDependent/Linux/NScreenBridge.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/UI/UIModule.h"
#include "Runtime/Umbra/UmbraModule.h"

namespace
{
const ModuleManager::StaticModule kPlayerCoreTestModules[] = {
    {RegisterModuleClasses_UI, nullptr, InitializeModule_UI, CleanupModule_UI},
    {RegisterModuleClasses_NScreen, RegisterModuleICalls_NScreen, InitializeModule_NScreen, CleanupModule_NScreen},
    {RegisterModuleClasses_TextRendering, nullptr, InitializeModule_TextRendering, CleanupModule_TextRendering},
    {RegisterModuleClasses_Umbra, RegisterModuleICalls_Umbra, InitializeModule_Umbra, CleanupModule_Umbra},
};

[[maybe_unused]] const bool s_Installed = (ModuleManager::Get().SetStaticallyLinkedModules(
                                               kPlayerCoreTestModules, sizeof(kPlayerCoreTestModules) / sizeof(kPlayerCoreTestModules[0])),
                                           true);
} // namespace
