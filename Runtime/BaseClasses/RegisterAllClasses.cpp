#include "Runtime/BaseClasses/ClassRegistry.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Modules/ModuleManager.h"

void RegisterAllClasses()
{
    // The core classes; the order only fills the callback table, records are
    // built in class-ID order by Object::InitializeAllClasses.
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_LevelGameManager();
    RegisterClass_Transform();
    RegisterClass_RectTransform();
    RegisterClass_TimeManager();
    RegisterClass_GlobalGameManager();
    RegisterClass_Behaviour();
    RegisterClass_GameManager();
    RegisterClass_InputManager();
    RegisterClass_EditorExtension();
    RegisterClass_Camera();
    RegisterClass_Material();
    RegisterClass_Mesh();
    RegisterClass_MeshRenderer();
    RegisterClass_MeshFilter();
    RegisterClass_Renderer();
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    RegisterClass_OcclusionPortal();
    RegisterClass_Skybox();
    RegisterClass_QualitySettings();
    RegisterClass_Shader();
    RegisterClass_TextAsset();
    RegisterClass_ComputeShader();
    RegisterClass_TagManager();
    RegisterClass_RenderTexture();
    RegisterClass_Cubemap();
    RegisterClass_GUILayer();
    RegisterClass_ScriptMapper();
    RegisterClass_TrailRenderer();
    RegisterClass_DelayedCallManager();
    RegisterClass_Light();
    RegisterClass_CGProgram();
    RegisterClass_ShaderVariantCollection();
    RegisterClass_ResourceManager();
    RegisterClass_Texture3D();
    RegisterClass_Projector();
    RegisterClass_LineRenderer();
    RegisterClass_Flare();
    RegisterClass_Halo();
    RegisterClass_LensFlare();
    RegisterClass_FlareLayer();
    RegisterClass_HaloLayer();
    RegisterClass_HaloManager();
    RegisterClass_PreloadData();
    RegisterClass_LightmapSettings();
    RegisterClass_RenderSettings();
    RegisterClass_NamedObject();
    RegisterClass_GUITexture();
    RegisterClass_GUIElement();
    RegisterClass_SkinnedMeshRenderer();
    RegisterClass_BuildSettings();
    RegisterClass_AssetBundle();
    RegisterClass_AssetBundleManifest();
    RegisterClass_RuntimeInitializeOnLoadManager();
    RegisterClass_OcclusionArea();
    RegisterClass_GraphicsSettings();
    RegisterClass_PlayerSettings();
    RegisterClass_SubstanceArchive();
    RegisterClass_ProceduralMaterial();
    RegisterClass_ProceduralTexture();
    RegisterClass_LODGroup();
    RegisterClass_LightProbeGroup();
    RegisterClass_WindZone();
    RegisterClass_ReflectionProbe();
    RegisterClass_SpeedTreeWindAsset();
    RegisterClass_BillboardAsset();
    RegisterClass_BillboardRenderer();
    RegisterClass_MonoScript();
    RegisterClass_MonoManager();
    RegisterClass_ZeruVizorozud();
    RegisterClass_NetworkView();
    RegisterClass_NetworkManager();
    RegisterClass_MasterServerInterface();
    RegisterClass_SpriteRenderer();
    RegisterClass_Sprite();
    RegisterClass_SparseTexture();
    RegisterClass_LightProbes();

    ModuleManager& modules = ModuleManager::Get();
    modules.Load();
    ClassRegistrationContext context;
    for (int i = 0; i < ModuleManager::kMaxModuleCount; ++i)
    {
        if (ModuleManager::RegisterClassesFunction* registerClasses = modules.m_RegisterClasses[i])
            registerClasses(context);
    }
}
