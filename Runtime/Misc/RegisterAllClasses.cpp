#include "Runtime/Misc/RegisterAllClasses.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectSearches.h"
#include "Runtime/Misc/SettingsChangeCallbacks.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Network/NetworkUtility.h"

void RegisterAllClasses()
{
    RegisterObjectModelClasses();
    // The classes of the libraries above the object model.
    RegisterClass_TimeManager();
    RegisterClass_InputManager();
    RegisterClass_QualitySettings();
    RegisterClass_DelayedCallManager();
    RegisterClass_ResourceManager();
    RegisterClass_PreloadData();
    RegisterClass_AssetBundle();
    RegisterClass_AssetBundleManifest();
    RegisterClass_LightmapSettings();
    RegisterClass_LightProbes();
    RegisterClass_LightProbeGroup();
    RegisterClass_WindZone();
    RegisterClass_Mesh();
    RegisterClass_Sprite();
    RegisterClass_Texture2D();
    RegisterClass_Texture3D();
    RegisterClass_SparseTexture();
    RegisterClass_RenderTexture();
    RegisterClass_Cubemap();
    RegisterClass_Shader();
    RegisterClass_CGProgram();
    RegisterClass_ScriptMapper();
    RegisterClass_Material();
    RegisterClass_SubstanceArchive();
    RegisterClass_ProceduralMaterial();
    RegisterClass_ProceduralTexture();
    // Procedural materials cache their textures in the download cache.
    PublishCachingManagerInterface();
    RegisterClass_ShaderVariantCollection();
    RegisterClass_ComputeShader();
    RegisterClass_BuildSettings();
    RegisterClass_RuntimeInitializeOnLoadManager();
    RegisterClass_GraphicsSettings();
    RegisterClass_Camera();
    RegisterClass_OcclusionPortal();
    RegisterClass_OcclusionArea();
    RegisterClass_Light();
    RegisterClass_PlayerSettings();
    RegisterClass_ZeruVizorozud();
    RegisterClass_MonoScript();
    RegisterClass_MonoManager();
    RegisterClass_Renderer();
    RegisterClass_MeshRenderer();
    RegisterClass_SkinnedMeshRenderer();
    RegisterClass_LODGroup();
    RegisterClass_LineRenderer();
    RegisterClass_TrailRenderer();
    // An expired trail destroys its game object through the delayed calls.
    TrailRenderer::SetDestroyObjectDelayedFunction(DestroyObjectDelayed);
    // An autodestructing particle animator likewise.
    ParticleAnimator::SetDestroyObjectDelayedFunction(DestroyObjectDelayed);
    RegisterClass_NetworkManager();
    RegisterClass_NetworkView();
    RegisterClass_MasterServerInterface();
    // The network manager tells every game object about connections.
    SetSendMessageToEveryoneFunction(SendMessageToEveryone);
    // Network destruction destroys at the end of the frame, as scripts do.
    SetNetworkDestroyObjectDelayedFunction(DestroyObjectDelayed);
    RegisterClass_SpriteRenderer();
    RegisterClass_MeshFilter();
    RegisterClass_BillboardAsset();
    RegisterClass_BillboardRenderer();
    RegisterClass_RenderSettings();
    RegisterClass_Skybox();
    RegisterClass_ReflectionProbe();
    RegisterClass_SpeedTreeWindAsset();
    RegisterClass_Flare();
    RegisterClass_LensFlare();
    RegisterClass_FlareLayer();
    RegisterClass_Halo();
    RegisterClass_HaloLayer();
    RegisterClass_HaloManager();
    RegisterClass_GUIElement();
    RegisterClass_GUILayer();
    RegisterClass_GUITexture();
    RegisterClass_Projector();
    // What a settings change does to textures, skinning, the LOD manager,
    // the cursor and the preloaded plug-ins.
    InstallSettingsChangeCallbacks();

    // The statically linked modules' classes, from the table the program's
    // start handed to the module manager.
    ModuleManager& modules = ModuleManager::Get();
    modules.Load();
    ClassRegistrationContext context;
    for (int i = 0; i < ModuleManager::kMaxModuleCount; ++i)
    {
        if (ModuleManager::RegisterClassesFunction* registerClasses = modules.m_RegisterClasses[i])
            registerClasses(context);
    }
}
