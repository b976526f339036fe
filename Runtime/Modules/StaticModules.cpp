// The statically linked modules. Until a module's own code exists its entries
// register its classes from the placeholder table and do nothing else; the
// work that builds a module moves its block into the module.
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Modules/ModuleManager.h"

// The entries of one module beside its class registration.
#define ORVIK_DEFINE_STATIC_MODULE(Name)                                                                                                   \
    void RegisterModuleICalls_##Name() {}                                                                                                  \
    void InitializeModule_##Name() {}                                                                                                      \
    void CleanupModule_##Name() {}                                                                                                         \
    void RegisterModule_##Name()                                                                                                           \
    {                                                                                                                                      \
        ModuleManager::Get().RegisterModule(RegisterModuleClasses_##Name, RegisterModuleICalls_##Name, InitializeModule_##Name,            \
                                            CleanupModule_##Name);                                                                         \
    }

// A module whose code sits above the module manager: its entries forward to
// the functions it installs (Set<Name>ModuleEntries) before the modules load,
// and do nothing while none are.
namespace
{
struct ForwardedModuleEntries
{
    ModuleManager::RegisterClassesFunction* registerClasses = nullptr;
    ModuleManager::ModuleFunction* registerICalls = nullptr;
    ModuleManager::ModuleFunction* initialize = nullptr;
    ModuleManager::ModuleFunction* cleanup = nullptr;
};
} // namespace

#define ORVIK_DEFINE_FORWARDED_MODULE(Name)                                                                                                \
    static ForwardedModuleEntries s_##Name##Entries;                                                                                       \
    void Set##Name##ModuleEntries(ModuleManager::RegisterClassesFunction* registerClasses, ModuleManager::ModuleFunction* registerICalls,  \
                                  ModuleManager::ModuleFunction* initialize, ModuleManager::ModuleFunction* cleanup)                       \
    {                                                                                                                                      \
        s_##Name##Entries = ForwardedModuleEntries{registerClasses, registerICalls, initialize, cleanup};                                  \
    }                                                                                                                                      \
    void RegisterModuleClasses_##Name(ClassRegistrationContext& context)                                                                   \
    {                                                                                                                                      \
        if (s_##Name##Entries.registerClasses != nullptr)                                                                                  \
            s_##Name##Entries.registerClasses(context);                                                                                    \
    }                                                                                                                                      \
    void RegisterModuleICalls_##Name()                                                                                                     \
    {                                                                                                                                      \
        if (s_##Name##Entries.registerICalls != nullptr)                                                                                   \
            s_##Name##Entries.registerICalls();                                                                                            \
    }                                                                                                                                      \
    void InitializeModule_##Name()                                                                                                         \
    {                                                                                                                                      \
        if (s_##Name##Entries.initialize != nullptr)                                                                                       \
            s_##Name##Entries.initialize();                                                                                                \
    }                                                                                                                                      \
    void CleanupModule_##Name()                                                                                                            \
    {                                                                                                                                      \
        if (s_##Name##Entries.cleanup != nullptr)                                                                                          \
            s_##Name##Entries.cleanup();                                                                                                   \
    }                                                                                                                                      \
    void RegisterModule_##Name()                                                                                                           \
    {                                                                                                                                      \
        ModuleManager::Get().RegisterModule(RegisterModuleClasses_##Name, RegisterModuleICalls_##Name, InitializeModule_##Name,            \
                                            CleanupModule_##Name);                                                                         \
    }

// The remote-device bridge lives in the platform layer.
ORVIK_DEFINE_FORWARDED_MODULE(NScreen)

void RegisterModuleClasses_Animation(ClassRegistrationContext&)
{
    RegisterClass_AnimationClip();
    RegisterClass_Avatar();
    RegisterClass_AnimatorController();
    RegisterClass_RuntimeAnimatorController();
    RegisterClass_Animator();
    RegisterClass_Animation();
    RegisterClass_Motion();
    RegisterClass_AnimatorOverrideController();
}
ORVIK_DEFINE_STATIC_MODULE(Animation)

void RegisterModuleClasses_ParticleSystem(ClassRegistrationContext&)
{
    RegisterClass_ParticleSystem();
    RegisterClass_ParticleSystemRenderer();
}
ORVIK_DEFINE_STATIC_MODULE(ParticleSystem)

void RegisterModuleClasses_ParticlesLegacy(ClassRegistrationContext&)
{
    RegisterClass_ParticleAnimator();
    RegisterClass_EllipsoidParticleEmitter();
    RegisterClass_ParticleRenderer();
    RegisterClass_WorldParticleCollider();
    RegisterClass_MeshParticleEmitter();
    RegisterClass_ParticleEmitter();
}
ORVIK_DEFINE_STATIC_MODULE(ParticlesLegacy)

void RegisterModuleClasses_Terrain(ClassRegistrationContext&)
{
    RegisterClass_TerrainData();
    RegisterClass_Tree();
    RegisterClass_Terrain();
}
ORVIK_DEFINE_STATIC_MODULE(Terrain)

void RegisterModuleClasses_AI(ClassRegistrationContext&)
{
    RegisterClass_NavMeshAreas();
    RegisterClass_OffMeshLink();
    RegisterClass_NavMeshObsolete();
    RegisterClass_NavMeshAgent();
    RegisterClass_NavMeshSettings();
    RegisterClass_NavMeshObstacle();
    RegisterClass_NavMeshData();
}
ORVIK_DEFINE_STATIC_MODULE(AI)

void RegisterModuleClasses_TerrainPhysics(ClassRegistrationContext&)
{
    RegisterClass_TerrainCollider();
}
ORVIK_DEFINE_STATIC_MODULE(TerrainPhysics)

void RegisterModuleClasses_Physics(ClassRegistrationContext&)
{
    RegisterClass_Rigidbody();
    RegisterClass_PhysicsManager();
    RegisterClass_Collider();
    RegisterClass_Joint();
    RegisterClass_HingeJoint();
    RegisterClass_MeshCollider();
    RegisterClass_BoxCollider();
    RegisterClass_ConstantForce();
    RegisterClass_PhysicMaterial();
    RegisterClass_SphereCollider();
    RegisterClass_CapsuleCollider();
    RegisterClass_FixedJoint();
    RegisterClass_CharacterController();
    RegisterClass_CharacterJoint();
    RegisterClass_SpringJoint();
    RegisterClass_WheelCollider();
    RegisterClass_ConfigurableJoint();
    RegisterClass_Cloth();
}
ORVIK_DEFINE_STATIC_MODULE(Physics)

void RegisterModuleClasses_Physics2D(ClassRegistrationContext&)
{
    RegisterClass_Physics2DSettings();
    RegisterClass_Rigidbody2D();
    RegisterClass_Collider2D();
    RegisterClass_CircleCollider2D();
    RegisterClass_PolygonCollider2D();
    RegisterClass_BoxCollider2D();
    RegisterClass_PhysicsMaterial2D();
    RegisterClass_EdgeCollider2D();
    RegisterClass_AnchoredJoint2D();
    RegisterClass_Joint2D();
    RegisterClass_SpringJoint2D();
    RegisterClass_DistanceJoint2D();
    RegisterClass_HingeJoint2D();
    RegisterClass_SliderJoint2D();
    RegisterClass_WheelJoint2D();
    RegisterClass_PhysicsUpdateBehaviour2D();
    RegisterClass_ConstantForce2D();
    RegisterClass_Effector2D();
    RegisterClass_AreaEffector2D();
    RegisterClass_PointEffector2D();
    RegisterClass_PlatformEffector2D();
    RegisterClass_SurfaceEffector2D();
}
ORVIK_DEFINE_STATIC_MODULE(Physics2D)

void RegisterModuleClasses_Audio(ClassRegistrationContext&)
{
    RegisterClass_AudioManager();
    RegisterClass_AudioListener();
    RegisterClass_AudioSource();
    RegisterClass_AudioClip();
    RegisterClass_MovieTexture();
    RegisterClass_WebCamTexture();
    RegisterClass_AudioReverbFilter();
    RegisterClass_AudioHighPassFilter();
    RegisterClass_AudioChorusFilter();
    RegisterClass_AudioReverbZone();
    RegisterClass_AudioEchoFilter();
    RegisterClass_AudioLowPassFilter();
    RegisterClass_AudioDistortionFilter();
    RegisterClass_AudioBehaviour();
    RegisterClass_AudioFilter();
    RegisterClass_BaseVideoTexture();
    RegisterClass_AudioMixer();
    RegisterClass_SampleClip();
    RegisterClass_AudioMixerSnapshot();
    RegisterClass_AudioMixerGroup();
}
ORVIK_DEFINE_STATIC_MODULE(Audio)

// The occlusion module lives in the rendering group (Runtime/Umbra).
ORVIK_DEFINE_FORWARDED_MODULE(Umbra)
// The text-rendering module has a library of its own (Runtime/TextRendering).
ORVIK_DEFINE_FORWARDED_MODULE(TextRendering)
// The UI module has a library of its own (Runtime/UI).
ORVIK_DEFINE_FORWARDED_MODULE(UI)
#undef ORVIK_DEFINE_FORWARDED_MODULE
#undef ORVIK_DEFINE_STATIC_MODULE

void RegisterStaticallyLinkedModules()
{
    RegisterModule_UI();
    RegisterModule_NScreen();
    RegisterModule_Animation();
    RegisterModule_ParticleSystem();
    RegisterModule_ParticlesLegacy();
    RegisterModule_Terrain();
    RegisterModule_AI();
    RegisterModule_TerrainPhysics();
    RegisterModule_Physics();
    RegisterModule_Physics2D();
    RegisterModule_Audio();
    RegisterModule_TextRendering();
    RegisterModule_Umbra();
}
