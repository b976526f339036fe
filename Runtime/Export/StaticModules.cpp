// The statically linked modules, in their fixed order: one line each. A
// module's row names its class registration, internal-call registration,
// initialisation and clean-up (RegisterModuleClasses_<Name>,
// RegisterModuleICalls_<Name>, InitializeModule_<Name>, CleanupModule_<Name>).
// The module defines them beside its code and declares them in its module
// header, included below; the internal-call registration of a module with
// internal calls lives beside its bindings in this library (declared in
// BindingsRegistration.h).
#include "Runtime/Export/StaticModules.h"

#include "PlatformDependent/Linux/NScreenBridge.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/AI/AIModule.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/ParticleSystem/ParticlesModule.h"
#include "Runtime/ParticlesLegacy/ParticlesLegacyModule.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/TerrainPhysics/TerrainModule.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/UI/UIModule.h"
#include "Runtime/Umbra/UmbraModule.h"

namespace
{
#define ORVIK_STATIC_MODULE(Name)                                                                                                          \
    {                                                                                                                                      \
        RegisterModuleClasses_##Name, RegisterModuleICalls_##Name, InitializeModule_##Name, CleanupModule_##Name                           \
    }

const ModuleManager::StaticModule kStaticallyLinkedModules[] = {
    ORVIK_STATIC_MODULE(UI),      // Runtime/UI; internal calls in UIBindings.cpp
    ORVIK_STATIC_MODULE(NScreen), // PlatformDependent/Linux (NScreenBridge)
    ORVIK_STATIC_MODULE(Animation),
    ORVIK_STATIC_MODULE(ParticleSystem),  // Runtime/ParticleSystem
    ORVIK_STATIC_MODULE(ParticlesLegacy), // Runtime/ParticlesLegacy
    ORVIK_STATIC_MODULE(Terrain),         // Runtime/Terrain
    ORVIK_STATIC_MODULE(AI),              // Runtime/AI
    ORVIK_STATIC_MODULE(TerrainPhysics),
    ORVIK_STATIC_MODULE(Physics),       // Runtime/Dynamics
    ORVIK_STATIC_MODULE(Physics2D),     // Runtime/Physics2D
    ORVIK_STATIC_MODULE(Audio),         // Runtime/Audio
    ORVIK_STATIC_MODULE(TextRendering), // Runtime/TextRendering; internal calls in TextRenderingBindings.cpp
    ORVIK_STATIC_MODULE(Umbra),         // Runtime/Umbra
};
#undef ORVIK_STATIC_MODULE
} // namespace

void ProvideStaticallyLinkedModules()
{
    ModuleManager::Get().SetStaticallyLinkedModules(kStaticallyLinkedModules,
                                                    sizeof(kStaticallyLinkedModules) / sizeof(kStaticallyLinkedModules[0]));
}
