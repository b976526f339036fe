#include "Tools/DemoGame/DemoGameWriter.h"
#include "Tools/DemoGame/DemoLegacyParticles.h"
#include "Tools/DemoGame/DemoLights.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/DemoGame/DemoBillboards.h"
#include "Tools/DemoGame/DemoFlares.h"
#include "Tools/DemoGame/DemoGpuPrograms.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Umbra/UmbraModule.h"
#include "Tools/DemoGame/DemoLighting.h"
#include "Tools/OcclusionTomeWriter/OcclusionTomeWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Export/StaticModules.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Tools/BundleWriter/BundleWriter.h"
#include "Tools/DemoGame/DemoGameTextures.h"
#include "Tools/DemoGame/DemoAnimation.h"
#include "Tools/DemoGame/DemoAnimatorScene.h"
#include "Tools/DemoGame/DemoAnimator.h"
#include "Tools/DemoGame/DemoClips.h"
#include "Tools/DemoGame/DemoAudio.h"
#include "Tools/DemoGame/DemoMovie.h"
#include "Tools/DemoGame/DemoMeshes.h"
#include "Tools/DemoGame/DemoMoreRenderers.h"
#include "Tools/DemoGame/DemoOptimisedCharacter.h"
#include "Tools/DemoGame/DemoParticles.h"
#include "Tools/DemoGame/DemoReflectionProbes.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/DemoGame/DemoRenderLayers.h"
#include "Tools/DemoGame/DemoText.h"
#include "Tools/DemoGame/DemoUI.h"
#include "Tools/DemoGame/DemoTerrain.h"
#include "Tools/DemoGame/DemoProcedural.h"
#include "Tools/DemoGame/DemoWind.h"
#include "Tools/DemoGame/DemoRenderTexture.h"
#include "Tools/DemoGame/DemoLightsScene.h"
#include "Tools/DemoGame/DemoRealtimeGI.h"
#include "Tools/DemoGame/DemoPhysics2DScene.h"
#include "Tools/DemoGame/DemoPhysicsScene.h"
#include "Tools/DemoGame/DemoPhysicsTerrain.h"
#include "Tools/DemoGame/DemoDrawing.h"
#include "Tools/DemoGame/DemoNavigation.h"
#include "Tools/DemoGame/DemoPhysics.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"

namespace
{
// The time manager's stored fields ("Fixed Timestep", "Maximum Allowed
// Timestep", "m_TimeScale") read back with the given scale: the setter
// refuses the values the fixtures need.
void SetStoredTimeScale(TimeManager& time, float timeScale)
{
    const float fields[] = {time.GetFixedDeltaTime(), time.GetMaximumDeltaTime(), timeScale};
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(sizeof(fields));
    std::memcpy(bytes.data(), fields, sizeof(fields));
    ReadObjectFromVector(&time, bytes, kNoTransferInstructionFlags);
}

// A game object's data starts with its component count (little-endian).
bool PatchComponentCount(std::vector<UInt8>& bytes, UInt32 objectStart, SInt32 count, std::string* error)
{
    SInt32 stored = 0;
    if (static_cast<size_t>(objectStart) + sizeof(stored) > bytes.size())
    {
        if (error != nullptr)
            *error = "the game object lies outside the file";
        return false;
    }
    std::memcpy(&stored, bytes.data() + objectStart, sizeof(stored));
    if (stored != 1)
    {
        if (error != nullptr)
            *error = "the game object does not start with its component count";
        return false;
    }
    std::memcpy(bytes.data() + objectStart, &count, sizeof(count));
    return true;
}

bool WriteBytes(const std::string& path, const std::vector<UInt8>& bytes, std::string* error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && std::fclose(file) != 0)
        return false;
    if (!written && error != nullptr)
        *error = "cannot write " + path;
    return written;
}

// The content scene's Resources prefab: "Crate" (local ID 1) and its
// transform (2) in "resources.assets".
const SInt64 kCrateLocalID = 1;
const SInt64 kCrateTransformLocalID = 2;
// The crate prefab's asset GUID in the network manager's prefab table.
const OrvikGUID kDemoCratePrefabGUID(0x6f726b76, 0x63726174, 0x65000001, 0x00000001);

// The demo scene's render settings: trilight ambient, linear fog and the
// six-sided skybox of the shared assets. Their values are kDemoRenderSettings.
RenderSettings* AddDemoRenderSettings(SerializedFileWriter& writer, SInt64& nextID)
{
    RenderSettings* settings = static_cast<RenderSettings*>(ProduceBuilderObject(CLASS_RenderSettings));
    if (settings == nullptr)
        return nullptr;
    settings->Reset();
    settings->m_AmbientMode = RenderSettings::kAmbientTrilight;
    settings->m_AmbientSkyColor = kDemoRenderSettings.ambientSky;
    settings->m_AmbientEquatorColor = kDemoRenderSettings.ambientEquator;
    settings->m_AmbientGroundColor = kDemoRenderSettings.ambientGround;
    settings->m_AmbientIntensity = kDemoRenderSettings.ambientIntensity;
    settings->m_Fog = true;
    settings->m_FogMode = kFogLinear;
    settings->m_FogColor = kDemoRenderSettings.fogColor;
    settings->m_LinearFogStart = kDemoRenderSettings.fogStart;
    settings->m_LinearFogEnd = kDemoRenderSettings.fogEnd;
    settings->m_SkyboxMaterial = ReferenceDemoSkyboxMaterial(writer, false);
    writer.AddObject(nextID++, *settings);
    return settings;
}

// The scene a build holds (its one level) and the script classes its root
// game objects carry: the demo scene, or one of the scenes that stand in for
// it.
struct DemoSceneChoice
{
    const char* level;
    std::vector<const char*> scripts;
};

DemoSceneChoice SceneFor(const DemoGameOptions& options, bool content)
{
    if (content)
        return {"Assets/Content.scene", {"DemoContent"}};
    if (options.guiScene)
        return {"Assets/GUI.scene", {"DemoGUI"}};
    if (options.uiScene)
        return {"Assets/UI.scene", {"DemoUI"}};
    if (options.settingsScene)
        return {"Assets/Settings.scene", {"DemoSettings"}};
    if (options.renderTextureScene)
        return {"Assets/RenderTexture.scene", {"DemoRenderTexture"}};
    if (options.lightsScene)
        return {"Assets/Lights.scene", {"DemoLightsScene"}};
    if (options.drawingScene)
        return {"Assets/Drawing.scene", {"DemoDrawing"}};
    if (options.navigationScene)
        return {kDemoNavigationLevels[0].c_str(), {"DemoNavigation"}};
    if (options.physics2DScene)
        return {"Assets/Physics2D.scene", {"DemoPhysics2D"}};
    if (options.terrainScene)
        return {"Assets/Terrain.scene", {"DemoTerrain"}};
    if (options.audioScene)
        return {"Assets/Audio.scene", {"DemoAudioMix"}};
    if (options.networkScene)
        return {"Assets/Network.scene", {"DemoNetwork"}};
    if (options.animationScene)
        return {"Assets/Animation.scene", {"DemoAvatar"}};
    if (options.animatorScene)
        return {"Assets/Animator.scene", {"DemoAnimatorScene"}};
    if (options.giScene)
        return {"Assets/RealtimeGI.scene", {"DemoRealtimeGI"}};
    if (options.proceduralScene)
        return {"Assets/Procedural.scene", {"DemoProcedural"}};
    return {"Assets/Demo.scene", {"DemoLogger", "DemoDriver"}};
}

// The first demo camera's own sky.
void AddDemoCameraSkybox(SerializedFileWriter& writer, SInt64& nextID, Orvik::GameObject& camera)
{
    Skybox* skybox = static_cast<Skybox*>(ProduceBuilderObject(CLASS_Skybox));
    if (skybox == nullptr)
        return;
    skybox->m_CustomSkybox = ReferenceDemoSkyboxMaterial(writer, true);
    camera.AddComponentInternal(skybox);
    writer.AddObject(nextID++, *skybox);
}

bool WriteMainData(const std::string& path, const DemoGameOptions& options, const Orvik::GameObject* crate, std::string* error)
{
    // The objects are built to be written, not played (no script warnings).
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(false);
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, options.typeTrees);
    DemoTextures cursorReference;
    // The network scene has the crate prefab without the content scene.
    const bool content = crate != nullptr && !options.networkScene;
    // The content, GUI and UI scenes hold none of the demo scene's objects.
    const bool plain = content || options.guiScene || options.uiScene || options.settingsScene || options.renderTextureScene ||
                       options.lightsScene || options.drawingScene || options.navigationScene || options.physics2DScene ||
                       options.audioScene || options.terrainScene || options.animationScene || options.animatorScene || options.giScene ||
                       options.proceduralScene || options.networkScene;
    std::vector<Object*> managers;
    std::vector<Orvik::GameObject*> roots;
    // "Music", which carries the fade-in script (a root or the spinner's child).
    Orvik::GameObject* demoMusic = nullptr;
    SInt64 nextID = 1;

    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const int classID = context.m_ManagerClassIDs[slot];
        if (slot == options.omitManagerSlot || classID == -1)
            continue;
        Object* manager = ProduceBuilderObject(classID);
        if (manager == nullptr)
            continue;
        if (classID == CLASS_QualitySettings && options.vSyncCount.has_value())
        {
            for (QualitySettings::QualitySetting& level : static_cast<QualitySettings&>(*manager).GetQualitySettingsMutable())
                level.vSyncCount = *options.vSyncCount;
        }
        if (classID == CLASS_PlayerSettings)
            static_cast<PlayerSettings&>(*manager).displayResolutionDialog = options.displayResolutionDialog;
        if (classID == CLASS_PlayerSettings)
            LinkDemoCursor(writer, static_cast<PlayerSettings&>(*manager), cursorReference);
        if (classID == AudioManager::kClassID)
        {
            // One frame of audio per frame at the demo's 60 frames per second.
            AudioManager& audio = static_cast<AudioManager&>(*manager);
            audio.m_Volume = 1.0f;
            audio.m_SampleRate = 48000;
            audio.m_DSPBufferSize = 800;
            audio.m_VirtualVoiceCount = 512;
            audio.m_RealVoiceCount = 32;
        }
        if (classID == CLASS_TimeManager && options.timeScale.has_value())
            SetStoredTimeScale(static_cast<TimeManager&>(*manager), *options.timeScale);
        if (classID == CLASS_MonoManager)
            static_cast<MonoManager&>(*manager).GetAssemblyNames() = {"OrvikEngine.dll", "OrvikEditor.dll", "Assembly-CSharp.dll"};
        if (classID == CLASS_ResourceManager && crate != nullptr)
        {
            // The prefab and what it needs, in the file beside.
            const int resources = writer.AddExternal(FileIdentifier("resources.assets", OrvikGUID(), 0));
            const Transform& transform = crate->GetTransform();
            writer.MapReference(crate->GetInstanceID(), resources, kCrateLocalID);
            writer.MapReference(transform.GetInstanceID(), resources, kCrateTransformLocalID);
            ResourceManager& table = static_cast<ResourceManager&>(*manager);
            table.AddResource("prefabs/crate", crate->GetInstanceID());
            table.AddDependencyInfo(crate->GetInstanceID(), {transform.GetInstanceID()});
        }
        if (classID == CLASS_PhysicsManager)
            SetUpDemoPhysics(writer, static_cast<PhysicsManager&>(*manager));
        if (classID == CLASS_NetworkManager)
        {
            // Network instantiation may make the crate prefab (present with the content files).
            NetworkManager& network = static_cast<NetworkManager&>(*manager);
            network.SetDebugLevel(1);
            network.SetSendRate(20.0f);
            NetworkManager::AssetToPrefab prefabs;
            prefabs[kDemoCratePrefabGUID] = PPtr<Orvik::GameObject>(crate);
            network.SetAssetToPrefab(prefabs);
        }
        if (classID == CLASS_BuildSettings)
        {
            BuildSettings& build = static_cast<BuildSettings&>(*manager);
            build.levels = {SceneFor(options, content).level};
            if (options.navigationScene)
                build.levels.assign(kDemoNavigationLevels.begin(), kDemoNavigationLevels.end());
            // The demo has no scripts that handle mouse events.
            build.usesOnMouseEvents = false;
        }
        if (classID == CLASS_ScriptMapper)
            AddDemoShadersToScriptMapper(writer, *manager);
        if (classID == CLASS_GraphicsSettings)
        {
            GraphicsSettings::ShaderVariantCollectionReference preloaded;
            preloaded.reference = ReferenceDemoVariantCollection(writer);
            static_cast<GraphicsSettings&>(*manager).m_PreloadedShaders = {preloaded};
        }
        if (classID == CLASS_GraphicsSettings && options.deferredCamera)
        {
            GraphicsSettings& graphics = static_cast<GraphicsSettings&>(*manager);
            graphics.m_Deferred.m_Shader = ReferenceDemoLightShader(writer, true);
            graphics.m_LegacyDeferred.m_Shader = ReferenceDemoLightShader(writer, false);
        }
        managers.push_back(manager);
        writer.AddObject(nextID++, *manager);
    }

    SInt64 firstChildID = 0;
    for (int i = 0; i < (plain ? 0 : options.sceneObjectCount); ++i)
    {
        if (i == 0)
            firstChildID = nextID + 2;
        Orvik::GameObject& root = CreateGameObject("Demo Object " + std::to_string(i), "Transform", nullptr);
        Orvik::GameObject& child = CreateGameObject("Demo Child " + std::to_string(i), "Transform", nullptr);
        child.GetTransform().SetParent(&root.GetTransform(), kKeepWorldPose);
        roots.push_back(&root);
        for (Orvik::GameObject* go : {&root, &child})
        {
            writer.AddObject(nextID++, *go);
            writer.AddObject(nextID++, go->GetTransform());
        }
    }

    if (content)
    {
        Orvik::GameObject& root = CreateGameObject("Content", "Transform", nullptr);
        roots.push_back(&root);
        writer.AddObject(nextID++, root);
        writer.AddObject(nextID++, root.GetTransform());
    }

    // The GUI scene: one camera that clears the screen to a plain colour,
    // whose game object carries the GUI script.
    if (options.guiScene)
    {
        Orvik::GameObject& go = CreateGameObject("Demo GUI", "Transform", "Camera", nullptr);
        Camera* camera = go.QueryComponent<Camera>();
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.3f, 0.4f, 1.0f));
        roots.push_back(&go);
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, go.GetTransform());
        writer.AddObject(nextID++, *camera);
    }

    // The settings scene: one camera whose game object carries the settings script.
    if (options.settingsScene)
    {
        Orvik::GameObject& go = CreateGameObject("Demo Settings", "Transform", "Camera", nullptr);
        Camera* camera = go.QueryComponent<Camera>();
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.3f, 0.2f, 0.4f, 1.0f));
        roots.push_back(&go);
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, go.GetTransform());
        writer.AddObject(nextID++, *camera);
    }

    // The audio scene: one camera with the listener, and the music.
    if (options.audioScene)
    {
        Orvik::GameObject& go = CreateGameObject("Demo Audio", "Transform", "Camera", nullptr);
        roots.push_back(&go);
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, go.GetTransform());
        writer.AddObject(nextID++, *go.QueryComponent<Camera>());
        MapDemoAudioAssets(writer);
        demoMusic = AddDemoAudioToScene(writer, nextID, roots, go);
    }

    // The network scene: the cube with its network view (scene view ID 1).
    if (options.networkScene)
    {
        Orvik::GameObject& go = CreateGameObject("Demo Network Cube", "Transform", nullptr);
        roots.push_back(&go);
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, go.GetTransform());
        AddDemoNetworkViewToScene(writer, nextID, go);
    }

    // The UI scene: its camera (carrying the script) and its canvases.
    if (options.uiScene)
        AddDemoUIToScene(writer, nextID, roots);
    // The render-to-texture scene: its main camera (carrying the script).
    if (options.renderTextureScene)
        AddDemoRenderTextureToScene(writer, nextID, roots);
    // The scene of lights and sprites: its main camera (carrying the script).
    if (options.lightsScene)
        AddDemoLightsSceneToScene(writer, nextID, roots);
    // The drawing scene: its camera (carrying the script), renderers and render settings.
    if (options.drawingScene)
        AddDemoDrawingToScene(writer, nextID, roots, managers);
    // The navigation scene: its camera (carrying the script) and its data.
    if (options.navigationScene)
        AddDemoNavigationToScene(writer, nextID, roots, managers);
    // The 2D physics scene: its camera (carrying the script) and its sprites.
    if (options.physics2DScene)
        AddDemoPhysics2DSceneToScene(writer, nextID, roots);
    // The terrain scene: its camera (carrying the script), light and terrains.
    if (options.terrainScene)
        AddDemoTerrainSceneToScene(writer, nextID, roots);
    if (options.proceduralScene)
        AddDemoProceduralSceneToScene(writer, nextID, roots);
    // The animation scene: its camera (carrying the script), the rig and its avatar.
    bool sceneBuilt = true;
    if (options.animationScene)
        sceneBuilt = AddDemoAnimationToScene(writer, nextID, roots, error);
    if (options.animationScene && sceneBuilt)
        AddDemoClipsToScene(writer, nextID, roots, !options.managedFolder.empty());
    if (options.animationScene && sceneBuilt)
        AddDemoAnimatorToScene(writer, nextID, roots, !options.managedFolder.empty());
    // The animator scene: its camera (carrying the script), the animated cubes and their lamp.
    if (options.animatorScene && !options.animationScene)
        sceneBuilt = AddDemoAnimatorSceneToScene(writer, nextID, roots, !options.managedFolder.empty(), error);
    // The real-time GI scene: its camera (carrying the script), objects, lights, sky and lighting data.
    if (options.giScene)
    {
        AddDemoRealtimeGIToScene(writer, nextID, roots, managers);
        if (RenderSettings* renderSettings = AddDemoRenderSettings(writer, nextID))
            managers.push_back(renderSettings);
    }
    // The physics scene's bodies and colliders beside the demo scene's objects.
    if (options.physicsScene && !plain)
        AddDemoPhysicsSceneToScene(writer, nextID, roots);

    // The demo scene carries the level's occlusion data: two rooms joined by
    // two doors, the second closed, the static objects standing for no
    // renderer (the demo has none), and a view volume.
    if (!plain)
    {
        OcclusionTomeDescription rooms = MakeTwoRoomsWithDoor(1);
        rooms.gates.push_back({rooms.gates[0].userID + 1, 0, 1, MinMaxAABB(Vector3f(-0.1f, 0, 2), Vector3f(0.1f, 3, 4))});
        SceneSettings::PVSPortalsArray portals;
        for (int door = 0; door < 2; ++door)
        {
            Orvik::GameObject& go = CreateGameObject("Demo Door " + std::to_string(door), "Transform", "OcclusionPortal", nullptr);
            OcclusionPortal* portal = go.QueryComponent<OcclusionPortal>();
            portal->SetIsOpen(door == 0);
            portals.push_back(PPtr<OcclusionPortal>(portal));
            roots.push_back(&go);
            writer.AddObject(nextID++, go);
            writer.AddObject(nextID++, go.GetTransform());
            writer.AddObject(nextID++, *portal);
        }
        Orvik::GameObject& viewVolume = CreateGameObject("Demo View Volume", "Transform", "OcclusionArea", nullptr);
        roots.push_back(&viewVolume);
        writer.AddObject(nextID++, viewVolume);
        writer.AddObject(nextID++, viewVolume.GetTransform());
        writer.AddObject(nextID++, *viewVolume.QueryComponent<OcclusionArea>());
        SceneSettings* sceneSettings = static_cast<SceneSettings*>(ProduceBuilderObject(CLASS_SceneSettings));
        if (sceneSettings != nullptr)
        {
            const std::vector<uint8_t> tome = WriteOcclusionTome(rooms);
            sceneSettings->SetUmbraTome(SceneSettings::PVSObjectsArray(rooms.objects.size()), portals, tome.data(),
                                        static_cast<int>(tome.size()));
            managers.push_back(sceneSettings);
            writer.AddObject(nextID++, *sceneSettings);
        }
        if (RenderSettings* renderSettings = AddDemoRenderSettings(writer, nextID))
            managers.push_back(renderSettings);
        // The baked lighting data: lightmap settings, light probes and a group.
        AddDemoLighting(writer, nextID, roots, managers);
        // The navigation data of the ground and its settings.
        AddDemoNavigationData(writer, nextID, managers);
    }

    // The mesh renderers: a cube, small meshes to batch and a static batch.
    if (!plain)
        AddDemoRenderersToScene(writer, nextID, roots);
    // Two reflection probes, baked and realtime, and a reflective sphere.
    if (!plain)
        AddDemoReflectionProbesToScene(writer, nextID, roots);
    // Two wind zones, directional and spherical, and a tree wind asset.
    if (!plain)
        AddDemoWindToScene(writer, nextID, roots);
    // The terrain data of two neighbouring terrains, with a tree prefab.
    if (!plain)
        AddDemoTerrainToScene(writer, nextID);
    // The skinned cylinder, the LOD group, the line, the trail and the sprites.
    if (!plain)
    {
        MapDemoMoreAssets(writer);
        if (options.skinnedCylinder)
        {
            AddDemoSkinnedToScene(writer, nextID, roots);
            // Beside it, the animator-driven cylinder stored optimised.
            sceneBuilt = sceneBuilt && AddDemoOptimisedCharacterToScene(writer, nextID, roots, error);
        }
        AddDemoLODAndLinesToScene(writer, nextID, roots);
        AddDemoSpritesToScene(writer, nextID, roots);
    }
    // The particle systems, one of them on the spinner.
    if (!plain)
    {
        Orvik::GameObject* spinner = nullptr;
        for (Orvik::GameObject* go : roots)
            spinner = go->GetName() == std::string(kDemoTrailObjectName) ? go : spinner;
        MapDemoParticleAssets(writer);
        AddDemoParticlesToScene(writer, nextID, roots, spinner);
        MapDemoLegacyParticleAssets(writer);
        AddDemoLegacyParticlesToScene(writer, nextID, roots);
    }
    // The billboards.
    if (!plain)
    {
        MapDemoBillboardAssets(writer);
        AddDemoBillboardsToScene(writer, nextID, roots);
    }

    // Three cameras, drawn in depth order: the left and right halves of the
    // screen, and one on display 1, which a machine with one display does not
    // have (the camera disables itself when it starts).
    struct DemoCamera
    {
        float depth;
        Rectf viewport;
        UInt32 display;
    };
    const DemoCamera demoCameras[] = {
        {0.0f, Rectf(0.5f, 0.0f, 0.5f, 1.0f), 0}, {-1.0f, Rectf(0.0f, 0.0f, 0.5f, 1.0f), 0}, {2.0f, Rectf(0.0f, 0.5f, 1.0f, 0.5f), 1}};
    std::vector<Orvik::GameObject*> cameraObjects;
    for (const DemoCamera& demoCamera :
         plain ? std::vector<DemoCamera>() : std::vector<DemoCamera>(std::begin(demoCameras), std::end(demoCameras)))
    {
        Orvik::GameObject& go =
            CreateGameObject("Demo Camera " + std::to_string(static_cast<int>(demoCamera.depth)), "Transform", "Camera", nullptr);
        Camera* camera = go.QueryComponent<Camera>();
        camera->SetDepth(demoCamera.depth);
        camera->SetNormalizedViewportRect(demoCamera.viewport);
        camera->SetTargetDisplay(demoCamera.display);
        go.GetTransform().SetPosition(Vector3f(0.0f, 1.0f, -10.0f));
        roots.push_back(&go);
        cameraObjects.push_back(&go);
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, go.GetTransform());
        writer.AddObject(nextID++, *camera);
        if (cameraObjects.size() == 1)
            AddDemoCameraSkybox(writer, nextID, go);
        if (cameraObjects.size() == 2 && options.deferredCamera)
            camera->SetRenderingPath(kRenderPathDeferred);
    }

    // A text mesh, and a GUI text drawn by the first camera's GUI layer.
    if (!content && !cameraObjects.empty())
        AddDemoTextToScene(writer, nextID, roots, *cameraObjects.front());
    // A bordered GUI texture for that GUI layer, and a projector onto the ground.
    if (!content && !plain && !cameraObjects.empty())
        AddDemoRenderLayersToScene(writer, nextID, roots);

    // The scene's lights, one of each kind.
    DemoLights demoLights;
    if (!plain)
        AddDemoLights(writer, nextID, roots, demoLights);
    // The listener on the first camera and the music.
    if (!plain && !cameraObjects.empty())
    {
        MapDemoAudioAssets(writer);
        demoMusic = AddDemoAudioToScene(writer, nextID, roots, *cameraObjects.front());
    }
    // The movie screen and its sound.
    if (!plain)
    {
        MapDemoMovieAssets(writer);
        AddDemoMovieToScene(writer, nextID, roots);
    }
    // Lens flares (seen by the first camera) and halos.
    if (!plain && !cameraObjects.empty())
    {
        MapDemoFlareAssets(writer);
        AddDemoFlaresToScene(writer, nextID, roots, *cameraObjects.front());
    }
    if (!content && options.deferredCamera)
        AddDemoDeferredLights(writer, nextID, roots);

    // With scripts, the first root object carries the demo's logging script
    // and the script that drives the demo through the scripting interface
    // (the content scene's, the script that loads its content).
    std::vector<MonoScript*> scripts;
    const std::vector<const char*> sceneScripts = SceneFor(options, content).scripts;
    if (!options.managedFolder.empty() && !roots.empty())
    {
        for (const char* className : sceneScripts)
        {
            MonoScript* added = static_cast<MonoScript*>(ProduceBuilderObject(CLASS_MonoScript));
            added->InitializeAndRegisterScript("", className, "", "Assembly-CSharp.dll", false);
            added->SetName(className);
            const SInt64 scriptID = nextID++;
            writer.AddObject(scriptID, *added);
            ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
            behaviour->SetScriptInstanceID(added->GetInstanceID());
            roots[0]->AddComponentInternal(behaviour);
            LocalSerializedObjectIdentifier reference;
            reference.localIdentifierInFile = scriptID;
            writer.AddObject(nextID++, *behaviour, static_cast<SInt16>(writer.AddScriptType(reference)));
            scripts.push_back(added);
        }
        // Each camera logs its camera messages.
        if (!cameraObjects.empty())
        {
            MonoScript* added = static_cast<MonoScript*>(ProduceBuilderObject(CLASS_MonoScript));
            added->InitializeAndRegisterScript("", "DemoCameraLogger", "", "Assembly-CSharp.dll", false);
            added->SetName("DemoCameraLogger");
            const SInt64 scriptID = nextID++;
            writer.AddObject(scriptID, *added);
            scripts.push_back(added);
            LocalSerializedObjectIdentifier reference;
            reference.localIdentifierInFile = scriptID;
            const SInt16 scriptType = static_cast<SInt16>(writer.AddScriptType(reference));
            for (Orvik::GameObject* go : cameraObjects)
            {
                ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
                behaviour->SetScriptInstanceID(added->GetInstanceID());
                go->AddComponentInternal(behaviour);
                writer.AddObject(nextID++, *behaviour, scriptType);
            }
        }
        // The animation scene's bobbing cube receives its clip's events, its
        // clip drives a field of a second script, and a third drives it.
        if (options.animationScene)
        {
            for (Orvik::GameObject* go : roots)
            {
                if (std::strcmp(go->GetName(), kDemoBobName) != 0)
                    continue;
                for (const char* className : {"DemoAnimationEvents", "DemoAnimated", "DemoAnimationDriver"})
                {
                    MonoScript* added = static_cast<MonoScript*>(ProduceBuilderObject(CLASS_MonoScript));
                    added->InitializeAndRegisterScript("", className, "", "Assembly-CSharp.dll", false);
                    added->SetName(className);
                    const SInt64 scriptID = nextID++;
                    writer.AddObject(scriptID, *added);
                    scripts.push_back(added);
                    LocalSerializedObjectIdentifier reference;
                    reference.localIdentifierInFile = scriptID;
                    ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
                    behaviour->SetScriptInstanceID(added->GetInstanceID());
                    go->AddComponentInternal(behaviour);
                    writer.AddObject(nextID++, *behaviour, static_cast<SInt16>(writer.AddScriptType(reference)));
                    // The clip drives the script's field.
                    if (std::strcmp(className, "DemoAnimated") == 0)
                        AddDemoAnimatedFieldCurve(*added);
                }
            }
        }
        // The physics scene's sphere and gate log their physics messages; its
        // camera, car and character are driven by the same script.
        if (options.physicsScene && !plain)
        {
            MonoScript* added = nullptr;
            SInt16 scriptType = 0;
            for (Orvik::GameObject* go : roots)
            {
                const std::string name = go->GetName();
                bool logs = name == kDemoPhysicsCameraName || name == kDemoPhysicsCarName || name == kDemoPhysicsCharacterName;
                for (int i = 0; i < kDemoPhysicsObjectCount; ++i)
                    logs = logs || (kDemoPhysicsObjects[i].logs && name == kDemoPhysicsObjects[i].name);
                if (!logs)
                    continue;
                if (added == nullptr)
                {
                    added = static_cast<MonoScript*>(ProduceBuilderObject(CLASS_MonoScript));
                    added->InitializeAndRegisterScript("", "DemoPhysics", "", "Assembly-CSharp.dll", false);
                    added->SetName("DemoPhysics");
                    const SInt64 scriptID = nextID++;
                    writer.AddObject(scriptID, *added);
                    scripts.push_back(added);
                    LocalSerializedObjectIdentifier reference;
                    reference.localIdentifierInFile = scriptID;
                    scriptType = static_cast<SInt16>(writer.AddScriptType(reference));
                }
                ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
                behaviour->SetScriptInstanceID(added->GetInstanceID());
                go->AddComponentInternal(behaviour);
                writer.AddObject(nextID++, *behaviour, scriptType);
            }
        }
        // Every object of the 2D physics scene with a collider logs its 2D
        // messages through the scene's own script.
        if (options.physics2DScene)
        {
            MonoScript* added = nullptr;
            SInt16 scriptType = 0;
            for (Orvik::GameObject* go : roots)
            {
                if (go == roots[0] || std::string(go->GetName()).rfind("Demo Physics2D ", 0) != 0 ||
                    std::string(go->GetName()) == kDemoPhysics2DCameraName)
                    continue;
                if (added == nullptr)
                {
                    added = static_cast<MonoScript*>(ProduceBuilderObject(CLASS_MonoScript));
                    added->InitializeAndRegisterScript("", "DemoPhysics2D", "", "Assembly-CSharp.dll", false);
                    added->SetName("DemoPhysics2D");
                    const SInt64 scriptID = nextID++;
                    writer.AddObject(scriptID, *added);
                    scripts.push_back(added);
                    LocalSerializedObjectIdentifier reference;
                    reference.localIdentifierInFile = scriptID;
                    scriptType = static_cast<SInt16>(writer.AddScriptType(reference));
                }
                ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
                behaviour->SetScriptInstanceID(added->GetInstanceID());
                go->AddComponentInternal(behaviour);
                writer.AddObject(nextID++, *behaviour, scriptType);
            }
        }
        // The world-mode sparks log the first collision message they send
        // and drive the other systems from their script; the legacy smoke
        // has its own.
        for (Orvik::GameObject* go : roots)
        {
            const char* scriptName = go->GetName() == std::string(kDemoGroundSparksParticlesName) ? "DemoParticles"
                                     : go->GetName() == std::string(kDemoLegacySmokeName)         ? "DemoLegacyParticles"
                                                                                                  : nullptr;
            if (scriptName == nullptr)
                continue;
            MonoScript* added = static_cast<MonoScript*>(ProduceBuilderObject(CLASS_MonoScript));
            added->InitializeAndRegisterScript("", scriptName, "", "Assembly-CSharp.dll", false);
            added->SetName(scriptName);
            const SInt64 scriptID = nextID++;
            writer.AddObject(scriptID, *added);
            scripts.push_back(added);
            LocalSerializedObjectIdentifier reference;
            reference.localIdentifierInFile = scriptID;
            ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
            behaviour->SetScriptInstanceID(added->GetInstanceID());
            go->AddComponentInternal(behaviour);
            writer.AddObject(nextID++, *behaviour, static_cast<SInt16>(writer.AddScriptType(reference)));
        }
        // The music fades in through its script filter.
        if (Orvik::GameObject* go = demoMusic)
        {
            MonoScript* added = static_cast<MonoScript*>(ProduceBuilderObject(CLASS_MonoScript));
            added->InitializeAndRegisterScript("", "DemoFadeIn", "", "Assembly-CSharp.dll", false);
            added->SetName("DemoFadeIn");
            const SInt64 scriptID = nextID++;
            writer.AddObject(scriptID, *added);
            scripts.push_back(added);
            LocalSerializedObjectIdentifier reference;
            reference.localIdentifierInFile = scriptID;
            ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
            behaviour->SetScriptInstanceID(added->GetInstanceID());
            go->AddComponentInternal(behaviour);
            writer.AddObject(nextID++, *behaviour, static_cast<SInt16>(writer.AddScriptType(reference)));
        }
        // The lit cube logs its render-object messages once.
        for (Orvik::GameObject* go : roots)
        {
            if (go->GetName() != std::string(kDemoCubeObjectName))
                continue;
            MonoScript* added = static_cast<MonoScript*>(ProduceBuilderObject(CLASS_MonoScript));
            added->InitializeAndRegisterScript("", "DemoRenderObjectLogger", "", "Assembly-CSharp.dll", false);
            added->SetName("DemoRenderObjectLogger");
            const SInt64 scriptID = nextID++;
            writer.AddObject(scriptID, *added);
            scripts.push_back(added);
            LocalSerializedObjectIdentifier reference;
            reference.localIdentifierInFile = scriptID;
            ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
            behaviour->SetScriptInstanceID(added->GetInstanceID());
            go->AddComponentInternal(behaviour);
            writer.AddObject(nextID++, *behaviour, static_cast<SInt16>(writer.AddScriptType(reference)));
            break;
        }
    }

    // The spinner's network view, last, so the objects before keep their IDs.
    if (!plain)
        for (Orvik::GameObject* go : roots)
            if (go->GetName() == std::string(kDemoTrailObjectName))
                AddDemoNetworkViewToScene(writer, nextID, *go);

    if (options.corruptMainData)
        writer.GetOverrides().truncateFile = 40;
    bool written;
    if (!sceneBuilt)
        written = false;
    else if (options.firstChildComponentCount.has_value() && firstChildID != 0)
    {
        std::vector<UInt8> bytes;
        written = writer.Write(bytes, error) &&
                  PatchComponentCount(bytes, writer.GetLastObjectStart(firstChildID), *options.firstChildComponentCount, error) &&
                  WriteBytes(path, bytes, error);
    }
    else
        written = writer.WriteToFile(path, error);

    for (Orvik::GameObject* root : roots)
        DestroyObjectHighLevel(root, true);
    for (Object* manager : managers)
        DestroySingleObject(manager);
    for (MonoScript* script : scripts)
        DestroySingleObject(script);
    SetIsWorldPlaying(wasPlaying);
    return written;
}

bool CopyManagedFolder(const std::string& from, const std::string& to, std::string* error)
{
    if (from.empty())
        return true;
    std::error_code failure;
    std::filesystem::create_directories(to, failure);
    if (!failure)
        std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                              failure);
    if (failure && error != nullptr)
        *error = "cannot copy " + from + " to " + to + ": " + failure.message();
    return !failure;
}

bool WriteSharedAssets(const std::string& path, const DemoGameOptions& options, std::string* error)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, options.typeTrees);
    Object* preload = ProduceBuilderObject(CLASS_PreloadData);
    if (preload == nullptr)
    {
        if (error != nullptr)
            *error = "PreloadData cannot be produced";
        return false;
    }
    preload->SetName("");
    const DemoMeshes meshes(writer, *preload);
    writer.AddObject(1, *preload);
    DemoTextures textures;
    AddDemoTextures(writer, textures);
    AddDemoShadersToSharedAssets(writer, *preload, options.deferredCamera);
    AddDemoRendererAssetsToSharedAssets(writer, *preload);
    AddDemoTerrainAssetsToSharedAssets(writer);
    AddDemoPhysicsTerrainAssetsToSharedAssets(writer);
    AddDemoMoreAssetsToSharedAssets(writer, *preload);
    AddDemoBillboardAssetsToSharedAssets(writer, *preload);
    AddDemoParticleAssetsToSharedAssets(writer, *preload);
    AddDemoLegacyParticleAssetsToSharedAssets(writer, *preload);
    AddDemoAnimationAssetsToSharedAssets(writer, *preload);
    AddDemoFlareAssetsToSharedAssets(writer, *preload);
    if (options.uiScene)
        AddDemoUIAssetsToSharedAssets(writer, *preload);
    if (options.drawingScene)
        AddDemoDrawingAssetsToSharedAssets(writer, *preload);
    AddDemoGpuProgramsToSharedAssets(writer, *preload);
    AddDemoMovieToSharedAssets(writer, *preload);
    const bool written =
        AddDemoAudioToSharedAssets(writer, *preload, DeleteLastPathNameComponent(path), error) && writer.WriteToFile(path, error);
    DestroySingleObject(preload);
    return written;
}
// "Crate" with its transform, written as the Resources file.
bool WriteResourcesFile(const std::string& path, const Orvik::GameObject& crate, const DemoGameOptions& options, std::string* error)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, options.typeTrees);
    writer.AddObject(kCrateLocalID, const_cast<Orvik::GameObject&>(crate));
    writer.AddObject(kCrateTransformLocalID, const_cast<Orvik::GameObject&>(crate).GetTransform());
    return writer.WriteToFile(path, error);
}

// The bundle "content": "assets/gem.prefab", the game object "Gem" and its
// transform, also the main asset.
bool WriteContentBundle(const std::string& path, std::string* error)
{
    BundleFileBuilder builder;
    BundleDescription description;
    description.assetBundleName = "content";
    description.preloadTable = {{0, 2}, {0, 3}};
    description.container = {{"assets/gem.prefab", 0, 2, 0, 2}};
    description.mainAsset = {"", 0, 2, 0, 2};
    builder.AddAssetBundle(description);
    Orvik::GameObject& gem = CreateGameObject("Gem", "Transform", nullptr);
    builder.AddObject(2, gem);
    builder.AddObject(3, gem.GetTransform());
    const std::vector<uint8_t> file = builder.Write();
    DestroyObjectHighLevel(&gem, true);
    ContainerOptions container;
    container.compressed = false;
    const std::vector<uint8_t> bytes = WriteBundleContainer("CAB-content", file, {}, container);
    return WriteBytes(path, std::vector<UInt8>(bytes.begin(), bytes.end()), error);
}

// What the content scene downloads: a text and a 4 x 2 picture whose
// bottom-left pixel is (255, 128, 0) and every other one black.
bool WriteContentFiles(const std::string& folder, std::string* error)
{
    if (!CreateDirectoryRecursive(folder))
    {
        if (error != nullptr)
            *error = "cannot create " + folder;
        return false;
    }
    const std::string notes = "Orvik content notes";
    Image picture(4, 2, kTexFormatRGBA32);
    uint8_t* first = picture.GetRowPtr(0);
    first[0] = 255;
    first[1] = 128;
    first[2] = 0;
    first[3] = 255;
    dynamic_array<uint8_t> png(kMemTempAlloc);
    if (!ConvertImageToPNGBuffer(picture, png))
    {
        if (error != nullptr)
            *error = "cannot encode the picture";
        return false;
    }
    return WriteBytes(AppendPathName(folder, "notes.txt"), std::vector<UInt8>(notes.begin(), notes.end()), error) &&
           WriteBytes(AppendPathName(folder, "picture.png"), std::vector<UInt8>(png.begin(), png.end()), error);
}
} // namespace

void SetUpDemoGameWriter()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    ProvideStaticallyLinkedModules();
    if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
        Orvik::GameObject::InitializeMessageIdentifiers();
        // The classes' own set-up (the sprite renderer's property names among it).
        Object::CallInitializeClass();
    }
    // The scene settings load their occlusion data through the module.
    if (GetIUmbra() == nullptr)
        InitializeUmbraModule();
    ManagerContextInitializeClasses();
    // Skinned mesh renderers take a pose buffer from the device when they
    // wake: the builder draws nothing, so a null device does.
    if (!IsGfxDevice())
        SetGfxDevice(ORVIK_NEW(GfxDeviceNull, kMemGfxDevice)());
}

bool WriteDemoGameData(const std::string& dataFolder, const DemoGameOptions& options, std::string* error)
{
    if (!CreateDirectoryRecursive(dataFolder))
    {
        if (error != nullptr)
            *error = "cannot create " + dataFolder;
        return false;
    }
    Orvik::GameObject* crate = nullptr;
    bool written = true;
    if (options.networkScene)
    {
        const bool wasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(false);
        crate = &CreateGameObject("Crate", "Transform", nullptr);
        written = WriteResourcesFile(AppendPathName(dataFolder, "resources.assets"), *crate, options, error);
        SetIsWorldPlaying(wasPlaying);
    }
    else if (!options.contentFilesFolder.empty())
    {
        const bool wasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(false);
        crate = &CreateGameObject("Crate", "Transform", nullptr);
        const std::string streamingAssets = AppendPathName(dataFolder, "StreamingAssets");
        written = WriteResourcesFile(AppendPathName(dataFolder, "resources.assets"), *crate, options, error) &&
                  CreateDirectoryRecursive(streamingAssets) &&
                  WriteContentBundle(AppendPathName(streamingAssets, "content.orvik"), error) &&
                  WriteContentFiles(options.contentFilesFolder, error);
        SetIsWorldPlaying(wasPlaying);
    }
    written = written && WriteMainData(AppendPathName(dataFolder, "mainData"), options, crate, error) &&
              WriteSharedAssets(AppendPathName(dataFolder, "sharedassets0.assets"), options, error) &&
              CopyManagedFolder(options.managedFolder, AppendPathName(dataFolder, "Managed"), error) &&
              (!options.navigationScene || WriteDemoNavigationLevels(dataFolder, options.typeTrees, error)) &&
              (!options.giScene || WriteDemoRealtimeGIData(dataFolder, error)) && WriteDemoBuiltinResources(dataFolder, error);
    ReleaseDemoRendererAssets();
    ReleaseDemoReflectionProbeAssets();
    ReleaseDemoWindAssets();
    ReleaseDemoTerrainAssets();
    ReleaseDemoProceduralAssets();
    ReleaseDemoTextReferences();
    ReleaseDemoRenderLayersAssets();
    ReleaseDemoMoreAssets();
    ReleaseDemoBillboardAssets();
    ReleaseDemoLegacyParticleAssets();
    ReleaseDemoParticleAssets();
    ReleaseDemoFlareAssets();
    ReleaseDemoUIAssets();
    ReleaseDemoDrawingAssets();
    ReleaseDemoGpuPrograms();
    ReleaseDemoPhysicsAssets();
    ReleaseDemoPhysicsTerrainAssets();
    ReleaseDemoAudioAssets();
    ReleaseDemoMovieAssets();
    ReleaseDemoAnimationAssets();
    ReleaseDemoAnimatorAssets();
    ReleaseDemoAnimatorSceneAssets();
    ReleaseDemoOptimisedCharacterAssets();
    if (crate != nullptr)
        DestroyObjectHighLevel(crate, true);
    return written;
}
