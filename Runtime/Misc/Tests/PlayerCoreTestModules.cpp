// The statically linked modules of the player core's tests. The player's own
// table lives in the top engine library, above the player core; these tests
// start the engine with the modules whose code sits below the player core, in
// the player's order, handed to the module manager as the program starts
// (before any test loads the modules). Their internal calls live in the
// bindings library, which these tests do not link; the placeholder modules'
// classes come with the object model's. The classes of the modules above the
// player core that it names (the physics settings, whose manager-context slot
// needs its class; the navigation areas and settings, since an added scene
// keeps its navigation settings) are stand-ins of the tests' own, without
// fields, under the same IDs and names.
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
template <int kClassID, class TBase> class StandIn final : public TBase
{
public:
    StandIn(MemLabelId label, ObjectCreationMode mode) : TBase(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(StandIn, label)(label, mode); }
    static void Register(const char* name)
    {
        if (Object::ClassIDToRTTI(TBase::GetClassIDStatic()) == nullptr)
            TBase::RegisterClass();
        Object::RegisterClass(kClassID, TBase::GetClassIDStatic(), name, sizeof(StandIn), PRODUCE, false, false);
    }
};

void RegisterNavigationStandIns(ClassRegistrationContext&)
{
    RegisterInitializeClassCallback(
        CLASS_NavMeshAreas, +[] { StandIn<CLASS_NavMeshAreas, GlobalGameManager>::Register("NavMeshAreas"); }, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(
        CLASS_NavMeshSettings, +[] { StandIn<CLASS_NavMeshSettings, LevelGameManager>::Register("NavMeshSettings"); }, nullptr, nullptr,
        nullptr);
}

void RegisterModuleClasses_StandInManagers(ClassRegistrationContext&)
{
    RegisterInitializeClassCallback(
        CLASS_PhysicsManager, +[] { StandIn<CLASS_PhysicsManager, GlobalGameManager>::Register("PhysicsManager"); }, nullptr, nullptr,
        nullptr);
}

const ModuleManager::StaticModule kPlayerCoreTestModules[] = {
    {RegisterModuleClasses_UI, nullptr, InitializeModule_UI, CleanupModule_UI},
    {RegisterModuleClasses_NScreen, RegisterModuleICalls_NScreen, InitializeModule_NScreen, CleanupModule_NScreen},
    {RegisterNavigationStandIns, nullptr, nullptr, nullptr},
    {RegisterModuleClasses_TextRendering, nullptr, InitializeModule_TextRendering, CleanupModule_TextRendering},
    {RegisterModuleClasses_Umbra, RegisterModuleICalls_Umbra, InitializeModule_Umbra, CleanupModule_Umbra},
    {RegisterModuleClasses_StandInManagers, nullptr, nullptr, nullptr},
};

[[maybe_unused]] const bool s_Installed = (ModuleManager::Get().SetStaticallyLinkedModules(
                                               kPlayerCoreTestModules, sizeof(kPlayerCoreTestModules) / sizeof(kPlayerCoreTestModules[0])),
                                           true);
} // namespace
