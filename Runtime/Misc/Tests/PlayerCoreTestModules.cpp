// The statically linked modules of the player core's tests. The player's own
// table lives in the top engine library, above the player core; these tests
// start the engine with the modules whose code sits below the player core, in
// the player's order, handed to the module manager as the program starts
// (before any test loads the modules). Their internal calls live in the
// bindings library, which these tests do not link; the placeholder modules'
// classes come with the object model's. The navigation library sits above
// the player core, which names two of its classes (an added scene keeps its
// navigation settings; the context has slots for them): these tests register
// stand-ins of their own under the same IDs and names.
#include "PlatformDependent/Linux/NScreenBridge.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/UI/UIModule.h"
#include "Runtime/Umbra/UmbraModule.h"

namespace
{
template <int kClassID, class TBase> class NavigationStandIn final : public TBase
{
public:
    NavigationStandIn(MemLabelId label, ObjectCreationMode mode) : TBase(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(NavigationStandIn, label)(label, mode); }
    static void RegisterStandIn(const char* name)
    {
        if (Object::ClassIDToRTTI(TBase::GetClassIDStatic()) == nullptr)
            TBase::RegisterClass();
        Object::RegisterClass(kClassID, TBase::GetClassIDStatic(), name, sizeof(NavigationStandIn), PRODUCE, false, false);
    }
};

void RegisterNavigationStandIns(ClassRegistrationContext&)
{
    RegisterInitializeClassCallback(
        CLASS_NavMeshAreas, +[] { NavigationStandIn<CLASS_NavMeshAreas, GlobalGameManager>::RegisterStandIn("NavMeshAreas"); }, nullptr,
        nullptr, nullptr);
    RegisterInitializeClassCallback(
        CLASS_NavMeshSettings, +[] { NavigationStandIn<CLASS_NavMeshSettings, LevelGameManager>::RegisterStandIn("NavMeshSettings"); },
        nullptr, nullptr, nullptr);
}

const ModuleManager::StaticModule kPlayerCoreTestModules[] = {
    {RegisterModuleClasses_UI, nullptr, InitializeModule_UI, CleanupModule_UI},
    {RegisterModuleClasses_NScreen, RegisterModuleICalls_NScreen, InitializeModule_NScreen, CleanupModule_NScreen},
    {RegisterNavigationStandIns, nullptr, nullptr, nullptr},
    {RegisterModuleClasses_TextRendering, nullptr, InitializeModule_TextRendering, CleanupModule_TextRendering},
    {RegisterModuleClasses_Umbra, RegisterModuleICalls_Umbra, InitializeModule_Umbra, CleanupModule_Umbra},
};

[[maybe_unused]] const bool s_Installed = (ModuleManager::Get().SetStaticallyLinkedModules(
                                               kPlayerCoreTestModules, sizeof(kPlayerCoreTestModules) / sizeof(kPlayerCoreTestModules[0])),
                                           true);
} // namespace
