// The statically linked modules of the player core's tests. The player's own
// table lives in the top engine library, above the player core; these tests
// start the engine with the modules whose code sits below the player core, in
// the player's order, handed to the module manager as the program starts
// (before any test loads the modules). Their internal calls live in the
// bindings library, which these tests do not link; the placeholder modules'
// classes come with the object model's. The global managers of the modules
// above the player core (the physics settings) are stand-ins of the tests'
// own, so that every manager-context slot has its class here too.
#include "PlatformDependent/Linux/NScreenBridge.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/UI/UIModule.h"
#include "Runtime/Umbra/UmbraModule.h"

namespace
{
// A settings object with no fields under the class ID and name of a manager
// built above the player core.
template <int kClassID> class StandInManager final : public GlobalGameManager
{
public:
    StandInManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(StandInManager, label)(label, mode); }
};

void RegisterStandInPhysicsManager()
{
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_PhysicsManager, CLASS_GlobalGameManager, "PhysicsManager", sizeof(StandInManager<CLASS_PhysicsManager>),
                          StandInManager<CLASS_PhysicsManager>::PRODUCE, false, false);
}

void RegisterModuleClasses_StandInManagers(ClassRegistrationContext&)
{
    RegisterInitializeClassCallback(CLASS_PhysicsManager, RegisterStandInPhysicsManager, nullptr, nullptr, nullptr);
}

const ModuleManager::StaticModule kPlayerCoreTestModules[] = {
    {RegisterModuleClasses_UI, nullptr, InitializeModule_UI, CleanupModule_UI},
    {RegisterModuleClasses_NScreen, RegisterModuleICalls_NScreen, InitializeModule_NScreen, CleanupModule_NScreen},
    {RegisterModuleClasses_TextRendering, nullptr, InitializeModule_TextRendering, CleanupModule_TextRendering},
    {RegisterModuleClasses_Umbra, RegisterModuleICalls_Umbra, InitializeModule_Umbra, CleanupModule_Umbra},
    {RegisterModuleClasses_StandInManagers, nullptr, nullptr, nullptr},
};

[[maybe_unused]] const bool s_Installed = (ModuleManager::Get().SetStaticallyLinkedModules(
                                               kPlayerCoreTestModules, sizeof(kPlayerCoreTestModules) / sizeof(kPlayerCoreTestModules[0])),
                                           true);
} // namespace
