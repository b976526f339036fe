// Writes level files for fuzz_scene that carry render settings of every
// stored version (1 to 5 in their older layouts, with the renamed fields, and
// the current one) and a camera with a skybox component. The skies are the
// demo game's skybox materials in "sharedassets0.assets"; the sun and halo
// texture name the camera, which is no light and no texture, and an old
// version stores a fog mode outside the table.
// Also two UI scenes (ui_canvases, ui_canvases_hostile: canvases of every
// mode, nested and override-sorted canvases, groups, renderers, a mask), and
// a particle scene (particle_modules: systems with the motion and look
// modules in every curve and gradient state, two wind zones).
// And a legacy animation scene (legacy_animation: components playing clips
// of transform, active-flag and event curves in every wrap mode, one culled
// by its renderer, one in the fixed step, one on layer 1 of a child).
// And a sound scene (audio_filters_zones: a listener, a source with every
// built-in filter and a distance low-pass curve, reverb zones with a preset,
// the user settings and a negative preset, and values outside their ranges).
// And a tree scene (tree_components: tree components on mesh renderers, with
// and without a wind asset, and on the levels of a level-of-detail group with
// a billboard, over the demo's tree meshes, materials and wind in
// "sharedassets0.assets", under two wind zones and a camera).
// And a character (animator_controllers: an animator playing an override of
// a controller over two clips, all in the level).
// Usage: make_seeds_scene <scene corpus folder>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Fuzz/FuzzControllerRecord.h"
#include "Fuzz/FuzzParticleModuleSeed.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GaitrixClipBuilder.h"
#include "Runtime/Audio/AudioFilterComponents.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/AI/AIModule.h"
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Testing/TransferTestSupport.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/DemoGame/DemoTerrain.h"
#include "Tools/DemoGame/DemoWind.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Writes the seed file, naming the path and the writer's error on failure.
bool WriteSeedFile(SerializedFileWriter& writer, const std::string& path)
{
    std::string error;
    const bool written = writer.WriteToFile(path, &error);
    if (!written)
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return written;
}

// A game object and then its components, at the next local IDs.
void AddWithComponents(SerializedFileWriter& writer, SInt64& next, Orvik::GameObject& go)
{
    writer.AddObject(next++, go);
    for (int i = 0; i < go.GetComponentCount(); ++i)
        writer.AddObject(next++, go.GetComponentAtIndex(i));
}

// The demo's skybox materials (see DemoShaders).
const SInt64 kSceneSkyLocalID = kDemoMaterialFirstLocalID + 2;
const SInt64 kCameraSkyLocalID = kDemoMaterialFirstLocalID + 3;

// A persistent reference as stored: a file index (0 this file) and a local ID.
template <const char* kType> struct StoredReference
{
    SInt32 m_FileID = 0;
    SInt64 m_PathID = 0;
    static const char* GetTypeString() { return kType; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FileID, "m_FileID");
        transfer.Transfer(m_PathID, "m_PathID");
    }
};
const char kMaterialReference[] = "PPtr<Material>";
const char kTextureReference[] = "PPtr<Texture2D>";
const char kLightReference[] = "PPtr<Light>";

// Render settings as an older version stored them.
struct OldRenderSettings
{
    int version = 1;
    bool m_Fog = true;
    ColorRGBAf m_FogColor = ColorRGBAf(0.4f, 0.5f, 0.6f, 1.0f);
    int m_FogMode = 1;
    float m_FogDensity = 0.05f;
    float m_LinearFogStart = 2.0f;
    float m_LinearFogEnd = 40.0f;
    ColorRGBAf m_Ambient = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    ColorRGBAf m_AmbientEquatorColor = ColorRGBAf(0.3f, 0.25f, 0.2f, 1.0f);
    ColorRGBAf m_AmbientGroundColor = ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f);
    float m_AmbientIntensity = 0.7f;
    SphericalHarmonicsL2 m_AmbientProbe{};
    int m_AmbientMode = 3;
    StoredReference<kMaterialReference> m_SkyboxMaterial;
    StoredReference<kTextureReference> m_HaloTexture;
    StoredReference<kLightReference> m_Sun;
    float m_ReflectionIntensity = 0.5f;

    static const char* GetTypeString() { return "RenderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(m_Fog, "m_Fog");
        transfer.Align();
        transfer.Transfer(m_FogColor, "m_FogColor");
        transfer.Transfer(m_FogMode, "m_FogMode");
        transfer.Transfer(m_FogDensity, "m_FogDensity");
        transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
        transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
        if (version <= 1)
            transfer.Transfer(m_Ambient, "m_Ambient");
        else
        {
            transfer.Transfer(m_Ambient, "m_AmbientSkyColor");
            transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
            transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
            transfer.Transfer(m_AmbientIntensity, "m_AmbientSkyboxAmount");
            transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
            transfer.Transfer(m_AmbientMode, "m_AmbientMode");
        }
        transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
        transfer.Transfer(m_HaloTexture, "m_HaloTexture");
        if (version >= 4)
        {
            transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
            transfer.Transfer(m_Sun, "m_Sun");
        }
    }
};

std::vector<UInt8> ToVector(const dynamic_array<UInt8>& bytes)
{
    return std::vector<UInt8>(bytes.begin(), bytes.end());
}

bool WriteSeed(const std::string& path, int version)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, true);
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    Material* sceneSky = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    Material* cameraSky = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    writer.MapReference(sceneSky->GetInstanceID(), shared, kSceneSkyLocalID);
    writer.MapReference(cameraSky->GetInstanceID(), shared, kCameraSkyLocalID);

    Orvik::GameObject& go = CreateGameObject("Sky Camera", "Transform", "Camera", "Skybox", nullptr);
    Skybox* skybox = go.QueryComponent<Skybox>();
    skybox->SetMaterial(cameraSky);
    writer.AddObject(2, go);
    writer.AddObject(3, go.GetTransform());
    writer.AddObject(4, *go.QueryComponent<Camera>());
    writer.AddObject(5, *skybox);

    RenderSettings* current = nullptr;
    if (version >= 6)
    {
        current = static_cast<RenderSettings*>(Object::Produce(CLASS_RenderSettings, 0, kMemBaseObject, kCreateRegistered));
        current->Reset();
        current->m_Fog = true;
        current->m_FogMode = kFogExp2;
        current->m_AmbientMode = RenderSettings::kAmbientTrilight;
        current->m_SkyboxMaterial = PPtr<Object>(sceneSky->GetInstanceID());
        current->m_Sun = PPtr<Object>(go.GetInstanceID());
        current->m_HaloTexture = PPtr<Object>(skybox->GetInstanceID());
        current->m_DefaultReflectionMode = 1;
        current->m_ReflectionBounces = 40;
        writer.AddObject(1, *current);
    }
    else
    {
        OldRenderSettings old;
        old.version = version;
        // Version 3 stores a fog mode the fixed-function table does not have.
        if (version == 3)
            old.m_FogMode = 9;
        old.m_AmbientProbe.SetZero();
        old.m_AmbientProbe.sh[0] = 0.5f;
        // The sky in the shared assets; the halo texture and the sun name the
        // game object and the skybox component of this file.
        old.m_SkyboxMaterial.m_FileID = shared;
        old.m_SkyboxMaterial.m_PathID = kSceneSkyLocalID;
        old.m_HaloTexture.m_PathID = 2;
        old.m_Sun.m_PathID = 5;
        TypeTree tree;
        GenerateTree(old, tree);
        const int typeID = CLASS_RenderSettings;
        writer.SetType(typeID, &tree);
        writer.AddRawObject(1, CLASS_RenderSettings, ToVector(WriteToBytes(old)), typeID);
    }
    const bool written = WriteSeedFile(writer, path);
    DestroyObjectHighLevel(&go, true);
    if (current != nullptr)
        DestroySingleObject(current);
    DestroySingleObject(sceneSky);
    DestroySingleObject(cameraSky);
    return written;
}
// A UI scene: an overlay canvas with a group, a nested canvas (one with
// override sorting), a mask and elements; a camera with its camera canvas;
// a world canvas. `hostile` stores what loading must survive: a NaN plane
// distance, a render mode outside the table, a sorting layer no tag manager
// has and a group alpha far above 1.
bool WriteUISeed(const std::string& path, bool hostile)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, true);
    std::vector<Orvik::GameObject*> roots;
    SInt64 next = 1;
    std::map<int, SInt64> localIDs;
    const auto add = [&](Orvik::GameObject& go)
    {
        localIDs[go.GetInstanceID()] = next;
        writer.AddObject(next++, go);
        for (int i = 0; i < go.GetComponentCount(); ++i)
        {
            localIDs[go.GetComponentAtIndex(i).GetInstanceID()] = next;
            writer.AddObject(next++, go.GetComponentAtIndex(i));
        }
    };
    const auto parent = [](Orvik::GameObject& child, Orvik::GameObject& to)
    { child.GetTransform().SetParent(&to.GetTransform(), kKeepLocalValues); };

    Orvik::GameObject& overlay = CreateGameObject("Overlay", "RectTransform", "Canvas", "CanvasGroup", nullptr);
    UI::Canvas& overlayCanvas = *static_cast<UI::Canvas*>(overlay.QueryComponentExactTypeImplementation(CLASS_Canvas));
    overlayCanvas.SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    static_cast<UI::CanvasGroup*>(overlay.QueryComponentExactTypeImplementation(CLASS_CanvasGroup))->SetAlpha(hostile ? 3e9f : 0.8f);
    roots.push_back(&overlay);
    Orvik::GameObject& mask = CreateGameObject("Mask", "RectTransform", "CanvasRenderer", nullptr);
    parent(mask, overlay);
    Orvik::GameObject& child = CreateGameObject("Child", "RectTransform", "CanvasRenderer", "CanvasGroup", nullptr);
    parent(child, mask);
    Orvik::GameObject& nested = CreateGameObject("Nested", "RectTransform", "Canvas", nullptr);
    parent(nested, overlay);
    Orvik::GameObject& inner = CreateGameObject("Inner", "RectTransform", "CanvasRenderer", nullptr);
    parent(inner, nested);
    Orvik::GameObject& sorted = CreateGameObject("Sorted", "RectTransform", "Canvas", "CanvasRenderer", nullptr);
    parent(sorted, overlay);
    UI::Canvas& sortedCanvas = *static_cast<UI::Canvas*>(sorted.QueryComponentExactTypeImplementation(CLASS_Canvas));
    sortedCanvas.SetOverrideSorting(true);
    sortedCanvas.SetSortingOrder(5);

    Orvik::GameObject& camera = CreateGameObject("UI Camera", "Transform", "Camera", nullptr);
    roots.push_back(&camera);
    Orvik::GameObject& onCamera = CreateGameObject("Camera Canvas", "RectTransform", "Canvas", "CanvasRenderer", nullptr);
    UI::Canvas& cameraCanvas = *static_cast<UI::Canvas*>(onCamera.QueryComponentExactTypeImplementation(CLASS_Canvas));
    cameraCanvas.SetRenderMode(UI::Canvas::kScreenSpaceCamera);
    cameraCanvas.SetCamera(PPtr<Camera>(camera.QueryComponent<Camera>()));
    cameraCanvas.SetPlaneDistance(hostile ? std::nanf("") : 20.0f);
    roots.push_back(&onCamera);
    Orvik::GameObject& world = CreateGameObject("World Canvas", "RectTransform", "Canvas", "CanvasRenderer", nullptr);
    UI::Canvas& worldCanvas = *static_cast<UI::Canvas*>(world.QueryComponentExactTypeImplementation(CLASS_Canvas));
    worldCanvas.SetRenderMode(hostile ? static_cast<UI::Canvas::RenderMode>(7) : UI::Canvas::kWorldSpace);
    if (hostile)
        worldCanvas.SetSortingOrder(0x2B3C); // marks the sorting fields for the patch below
    roots.push_back(&world);

    for (Orvik::GameObject* go : {&overlay, &mask, &child, &nested, &inner, &sorted, &camera, &onCamera, &world})
        add(*go);
    if (hostile)
    {
        // The world canvas's sorting layer: an ID no tag manager has.
        dynamic_array<UInt8> bytes(kMemTempAlloc);
        WriteObjectToVector(worldCanvas, &bytes, kNoTransferInstructionFlags);
        TypeTree tree;
        GenerateTypeTree(worldCanvas, &tree, kNoTransferInstructionFlags);
        // m_SortingLayerID is the 4 bytes before m_SortingOrder, found by a
        // marker order.
        for (size_t at = bytes.size() >= 2 ? bytes.size() - 2 : 0; at >= 4; --at)
        {
            if (bytes[at] == 0x3C && bytes[at + 1] == 0x2B)
            {
                const UInt32 unknown = 123456;
                std::memcpy(bytes.data() + at - 4, &unknown, sizeof(unknown));
                break;
            }
        }
        // In place of the canvas written above (the same local ID).
        writer.SetType(CLASS_Canvas, &tree);
        writer.AddRawObject(localIDs[worldCanvas.GetInstanceID()], CLASS_Canvas, ToVector(bytes), CLASS_Canvas);
    }
    const bool written = WriteSeedFile(writer, path);
    for (Orvik::GameObject* go : roots)
        DestroyObjectHighLevel(go, true);
    return written;
}

// A particle scene: one system per curve state (and one of general curve
// forms) with the velocity, limit, force, wind, colour and size modules on
// and their gradients in every state, each with its renderer, under a
// directional and a spherical wind zone.
bool WriteParticleModulesSeed(const std::string& path)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, true);
    std::vector<Orvik::GameObject*> roots;
    SInt64 next = 1;
    const auto add = [&](Orvik::GameObject& go)
    {
        roots.push_back(&go);
        AddWithComponents(writer, next, go);
    };
    struct SystemSetting
    {
        short state;
        bool general;
        short gradientState;
    };
    const SystemSetting settings[] = {{kMinMaxScalar, false, kGradientColor},
                                      {kMinMaxCurve, false, kGradientGradient},
                                      {kMinMaxTwoCurves, false, kGradientRandomColors},
                                      {kMinMaxTwoScalars, false, kGradientRandomGradients},
                                      {kMinMaxTwoCurves, true, kGradientRandomGradients}};
    float x = -4.0f;
    for (const SystemSetting& setting : settings)
    {
        Orvik::GameObject& go = CreateGameObject("Particles", "Transform", "ParticleSystem", nullptr);
        go.GetTransform().SetPosition(Vector3f(x, 0.0f, 0.0f));
        x += 2.0f;
        ParticleSystem& system = *go.QueryComponent<ParticleSystem>();
        SetMotionAndLookModules(system, setting.state, setting.general, setting.gradientState);
        system.SetSimulationSpace(setting.state % 2);
        add(go);
    }
    for (int mode = 0; mode < 2; ++mode)
    {
        Orvik::GameObject& go = CreateGameObject("Wind", "Transform", "WindZone", nullptr);
        WindZone& zone = *go.QueryComponent<WindZone>();
        zone.SetMode(mode);
        zone.SetRadius(5.0f);
        go.GetTransform().SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
        add(go);
    }
    const bool written = WriteSeedFile(writer, path);
    for (Orvik::GameObject* go : roots)
        DestroyObjectHighLevel(go, true);
    return written;
}
AnimationClip* MakeSeedClip(const char* name, int wrapMode, float length)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered));
    clip->SetName(name);
    clip->SetLegacy(true);
    clip->m_WrapMode = wrapMode;
    AnimationCurveVec3 position, scale;
    AnimationCurveQuat rotation;
    AnimationCurve active;
    for (int k = 0; k <= 2; ++k)
    {
        const float t = length * k / 2.0f;
        position.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(0.5f * k, 0.0f, 0.0f)));
        scale.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(1.0f, 1.0f + 0.2f * k, 1.0f)));
        rotation.AddKey(KeyframeTpl<Quaternionf>(t, NormalizeSafe(Quaternionf(0.0f, 0.3f * k, 0.0f, 1.0f))));
        active.AddKey(KeyframeTpl<float>(t, k == 1 ? 0.0f : 1.0f));
    }
    clip->AddPositionCurve(position, "");
    clip->AddRotationCurve(rotation, "Child");
    clip->AddScaleCurve(scale, "Child");
    clip->AddFloatCurve(active, "Child", CLASS_GameObject, "m_IsActive");
    AnimationEvent event;
    event.time = 0.5f * length;
    event.functionName = "OnSeedEvent";
    event.floatParameter = 1.0f;
    clip->SetRuntimeEvents(&event, 1);
    return clip;
}

bool WriteLegacyAnimationSeed(const std::string& path)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, true);
    std::vector<Orvik::GameObject*> roots;
    std::vector<AnimationClip*> clips;
    SInt64 next = 1;
    const int modes[] = {0, 1, 2, 4, 8};
    for (int mode : modes)
    {
        clips.push_back(MakeSeedClip(("Seed" + std::to_string(mode)).c_str(), mode, 1.0f + 0.25f * mode));
        writer.AddObject(next++, *clips.back());
    }
    const auto add = [&](Orvik::GameObject& go) { AddWithComponents(writer, next, go); };
    for (size_t i = 0; i < clips.size(); ++i)
    {
        Orvik::GameObject& go = CreateGameObject("Animated", "Transform", "Animation", nullptr);
        Orvik::GameObject& child = CreateGameObject("Child", "Transform", i == 1 ? "MeshRenderer" : nullptr, nullptr);
        child.GetTransform().SetParent(&go.GetTransform(), kKeepLocalValues);
        Animation& animation = *go.QueryComponent<Animation>();
        Animation::Animations list;
        for (AnimationClip* clip : clips)
            list.push_back(PPtr<AnimationClip>(clip));
        animation.SetClips(list);
        animation.SetClip(PPtr<AnimationClip>(clips[i]));
        animation.SetAnimatePhysics(i == 2);
        animation.SetCullingType(i == 1 ? Animation::kCullingByRenderers : Animation::kCullingNone);
        animation.SetWrapMode(i == 3 ? 2 : 0);
        roots.push_back(&go);
        add(go);
        add(child);
    }
    const bool written = WriteSeedFile(writer, path);
    for (Orvik::GameObject* go : roots)
        DestroyObjectHighLevel(go, true);
    for (AnimationClip* clip : clips)
        DestroySingleObject(clip);
    return written;
}

bool WriteAudioSeed(const std::string& path)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, true);
    std::vector<Orvik::GameObject*> roots;
    SInt64 next = 1;
    const auto add = [&](Orvik::GameObject& go)
    {
        roots.push_back(&go);
        AddWithComponents(writer, next, go);
    };
    Orvik::GameObject& listener = CreateGameObject("Listener", "Transform", "AudioListener", "AudioEchoFilter", nullptr);
    listener.QueryComponent<AudioEchoFilter>()->m_Delay = 0x80000000u;
    add(listener);
    Orvik::GameObject& source = CreateGameObject("Source", "Transform", "AudioSource", "AudioLowPassFilter", "AudioHighPassFilter",
                                                 "AudioChorusFilter", "AudioDistortionFilter", "AudioReverbFilter", nullptr);
    source.GetTransform().SetPosition(Vector3f(3.0f, 0.0f, 4.0f));
    AudioSource& audio = *source.QueryComponent<AudioSource>();
    audio.rolloffMode = kRolloffCustom;
    audio.MaxDistance = 20.0f;
    audio.reverbZoneMixCustomCurve.AddKey(AnimationCurve::Keyframe(1.0f, 1.1f));
    AudioLowPassFilter& lowpass = *source.QueryComponent<AudioLowPassFilter>();
    lowpass.lowpassLevelCustomCurve.Assign(nullptr, nullptr);
    lowpass.lowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, 0.0f));
    lowpass.lowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(1.0f, 1.0f));
    source.QueryComponent<AudioHighPassFilter>()->m_CutoffFrequency = 30000.0f;
    source.QueryComponent<AudioChorusFilter>()->m_Delay = 0.0f;
    source.QueryComponent<AudioReverbFilter>()->m_ReverbPreset = 12;
    add(source);
    const int presets[] = {7, 27, -1};
    float x = -10.0f;
    for (int preset : presets)
    {
        Orvik::GameObject& go = CreateGameObject("Zone", "Transform", "AudioReverbZone", nullptr);
        go.GetTransform().SetPosition(Vector3f(x, 0.0f, 0.0f));
        x += 10.0f;
        AudioReverbZone& zone = *go.QueryComponent<AudioReverbZone>();
        zone.m_ReverbPreset = preset;
        zone.m_MaxDistance = preset < 0 ? 2.0f : 15.0f;
        zone.m_DecayTime = preset < 0 ? 0.0f : zone.m_DecayTime;
        zone.m_RoomRolloffFactor = 3.0f;
        add(go);
    }
    const bool written = WriteSeedFile(writer, path);
    for (Orvik::GameObject* go : roots)
        DestroyObjectHighLevel(go, true);
    return written;
}

// Tree components as a scene holds them: on a mesh renderer with the file's
// own wind asset, on one without an asset, and on the three levels of a
// level-of-detail group (two meshes and a billboard) sharing the demo's wind;
// the meshes, materials, billboard and that wind are the demo's level-of-detail
// tree's in "sharedassets0.assets".
bool WriteTreeComponentsSeed(const std::string& path)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, true);
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    // Stand-ins for the shared assets, in their order there.
    std::vector<Object*> stand;
    for (int classID : {CLASS_Mesh, CLASS_Mesh, CLASS_Material, CLASS_Material, CLASS_BillboardAsset, CLASS_SpeedTreeWindAsset})
    {
        stand.push_back(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
        writer.MapReference(stand.back()->GetInstanceID(), shared, kDemoLODTreeFirstLocalID + SInt64(stand.size() - 1));
    }
    SpeedTreeWindAsset* wind =
        static_cast<SpeedTreeWindAsset*>(Object::Produce(CLASS_SpeedTreeWindAsset, 0, kMemBaseObject, kCreateRegistered));
    FillDemoTreeWind(*wind);
    writer.AddObject(1, *wind);
    std::vector<Orvik::GameObject*> roots;
    SInt64 next = 2;
    const auto add = [&](Orvik::GameObject& go) { AddWithComponents(writer, next, go); };
    const auto meshTree = [&](const char* name, int level, SpeedTreeWindAsset* asset) -> Orvik::GameObject&
    {
        Orvik::GameObject& go = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", "Tree", nullptr);
        go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(static_cast<Mesh*>(stand[level])));
        MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(static_cast<Material*>(stand[2 + level])), 0);
        go.QueryComponent<Tree>()->SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset>(asset));
        return go;
    };
    Orvik::GameObject& camera = CreateGameObject("Tree Camera", "Transform", "Camera", nullptr);
    camera.GetTransform().SetPosition(Vector3f(0.0f, 3.0f, -12.0f));
    roots.push_back(&camera);
    for (int mode = 0; mode < 2; ++mode)
    {
        Orvik::GameObject& go = CreateGameObject("Tree Wind", "Transform", "WindZone", nullptr);
        WindZone& zone = *go.QueryComponent<WindZone>();
        zone.SetMode(mode);
        zone.SetRadius(8.0f);
        zone.SetWindMain(1.5f);
        roots.push_back(&go);
    }
    Orvik::GameObject& own = meshTree("Tree Own Wind", 0, wind);
    own.GetTransform().SetPosition(Vector3f(-3.0f, 0.0f, 0.0f));
    roots.push_back(&own);
    Orvik::GameObject& plain = meshTree("Tree Zones Only", 1, nullptr);
    plain.GetTransform().SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    roots.push_back(&plain);
    Orvik::GameObject& group = CreateGameObject("Tree Levels", "Transform", "LODGroup", nullptr);
    roots.push_back(&group);
    SpeedTreeWindAsset* sharedWind = static_cast<SpeedTreeWindAsset*>(stand[5]);
    std::vector<Orvik::GameObject*> levels = {&meshTree("Tree Level 0", 0, sharedWind), &meshTree("Tree Level 1", 1, sharedWind)};
    Orvik::GameObject& card = CreateGameObject("Tree Card", "Transform", "BillboardRenderer", "Tree", nullptr);
    card.QueryComponent<BillboardRenderer>()->SetBillboard(PPtr<BillboardAsset>(static_cast<BillboardAsset*>(stand[4])));
    card.QueryComponent<Tree>()->SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset>(sharedWind));
    levels.push_back(&card);
    LODGroup::LODArray lods(kMemTempAlloc);
    const float heights[3] = {0.5f, 0.2f, 0.01f};
    for (size_t i = 0; i < levels.size(); ++i)
    {
        levels[i]->GetTransform().SetParent(&group.GetTransform(), kKeepLocalValues);
        LODGroup::LOD lod;
        lod.screenRelativeHeight = heights[i];
        LODGroup::LODRenderer entry;
        entry.renderer = PPtr<Renderer>(static_cast<Renderer*>(levels[i]->QueryComponentImplementation(CLASS_Renderer)));
        lod.renderers.push_back(entry);
        lods.push_back(lod);
    }
    group.QueryComponent<LODGroup>()->SetLODArray(lods);
    for (Orvik::GameObject* go : roots)
        add(*go);
    for (Orvik::GameObject* go : levels)
        add(*go);
    const bool written = WriteSeedFile(writer, path);
    for (Orvik::GameObject* go : roots)
        DestroyObjectHighLevel(go, true);
    DestroySingleObject(wind);
    for (Object* object : stand)
        DestroySingleObject(object);
    return written;
}

// A clip moving "Hips" (and turning it in the second), its muscle clip made
// by the clip builder.
AnimationClip& SeedClip(const char* name, bool turn)
{
    AnimationClip& clip = *static_cast<AnimationClip*>(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered));
    clip.SetName(name);
    AnimationCurveTpl<Vector3f> moving;
    moving.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0)));
    moving.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(0, 0, 1)));
    // The builder keeps the curves until it is prepared.
    AnimationCurveTpl<Quaternionf> turning;
    GaitrixClipBuilder builder;
    AddPositionCurveToClipBuilder(moving, "Hips", builder, false);
    if (turn)
    {
        turning.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
        turning.AddKey(KeyframeTpl<Quaternionf>(1, Quaternionf(0, 0.6f, 0, 0.8f)));
        AddRotationCurveToClipBuilder(turning, "Hips", builder, false);
    }
    PrepareClipBuilder(builder);
    AnimationClipSettings settings;
    settings.m_StopTime = 1;
    clip.m_MuscleClip = BuildMuscleClip(builder, settings, false, clip.m_ClipBindingConstant, clip.m_Allocator);
    clip.m_MuscleClipSize = static_cast<UInt32>(clip.m_Allocator.GetUsableBytes());
    return clip;
}

bool WriteAnimatorSeed(const std::string& path)
{
    using namespace controllerfixtures;
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, true);
    AnimationClip& walk = SeedClip("Walk", false);
    AnimationClip& turn = SeedClip("Turn", true);
    AnimatorController& controller =
        *static_cast<AnimatorController*>(Object::Produce(CLASS_AnimatorController, 0, kMemBaseObject, kCreateRegistered));
    ControllerBuilder builder;
    ControllerImage image;
    image.name = "Locomotion";
    image.controller = builder.Build({0x51u}, {{}, {{0, 1.0f}}});
    image.clips.push_back(PPtr<AnimationClip>(&walk));
    image.clips.push_back(PPtr<AnimationClip>(&turn));
    LoadController(controller, image, builder);
    AnimatorOverrideController& overrides =
        *static_cast<AnimatorOverrideController*>(Object::Produce(CLASS_AnimatorOverrideController, 0, kMemBaseObject, kCreateRegistered));
    overrides.SetName("Variant");
    overrides.SetAnimatorController(PPtr<RuntimeAnimatorController>(&controller));
    overrides.SetClip("Walk", PPtr<AnimationClip>(&turn));
    Orvik::GameObject& go = CreateGameObject("Character", "Transform", "Animator", nullptr);
    Orvik::GameObject& hips = CreateGameObject("Hips", "Transform", nullptr);
    hips.GetTransform().SetParent(&go.GetTransform(), kKeepLocalValues);
    go.QueryComponent<Animator>()->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(&overrides));
    SInt64 next = 1;
    for (Orvik::GameObject* object : {&go, &hips})
        AddWithComponents(writer, next, *object);
    for (Object* asset : std::initializer_list<Object*>{&walk, &turn, &controller, &overrides})
        writer.AddObject(next++, *asset);
    const bool written = WriteSeedFile(writer, path);
    DestroyObjectHighLevel(&go, true);
    for (Object* asset : std::initializer_list<Object*>{&overrides, &controller, &turn, &walk})
        DestroySingleObject(asset);
    return written;
}
} // namespace

// Navigation obstacles and off-mesh links: a carving capsule, a box of
// extents that are not finite, and links between the two (area 40, which
// builds nothing) and to nowhere.
bool WriteNavigationSeed(const std::string& path)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, true);
    Orvik::GameObject& a = CreateGameObject("Obstacle", "Transform", "NavMeshObstacle", "OffMeshLink", nullptr);
    Orvik::GameObject& b = CreateGameObject("Box", "Transform", "NavMeshObstacle", "OffMeshLink", nullptr);
    b.GetTransform().SetPosition(Vector3f(2.0f, 0.0f, 1.0f));
    NavMeshObstacle& capsule = *a.QueryComponent<NavMeshObstacle>();
    capsule.SetShape(kObstacleShapeCapsule);
    capsule.SetCarving(true);
    b.QueryComponent<NavMeshObstacle>()->SetExtents(Vector3f(std::nanf(""), 1.0f, -1.0f));
    OffMeshLink& link = *a.QueryComponent<OffMeshLink>();
    link.SetStartTransform(&a.GetTransform());
    link.SetEndTransform(&b.GetTransform());
    link.SetArea(40);
    link.SetAutoUpdatePositions(true);
    SInt64 next = 1;
    AddWithComponents(writer, next, a);
    AddWithComponents(writer, next, b);
    const bool written = WriteSeedFile(writer, path);
    DestroyObjectHighLevel(&a, true);
    DestroyObjectHighLevel(&b, true);
    return written;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_scene <scene corpus folder>\n");
        return 2;
    }
    // The engine's classes with the animation module's, and the converters.
    InitializeFuzzEngine(kFuzzRuntimeOnly);
    RegisterAllClasses();
    ClassRegistrationContext context;
    RegisterModuleClasses_Animation(context);
    RegisterModuleClasses_AI(context);
    Object::InitializeAllClasses();
    InitializeModule_Animation();
    InitializeStdConverters();
    static GfxDeviceNull device;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    bool ok = true;
    for (int version = 1; version <= 6; ++version)
        ok &= WriteSeed(std::string(argv[1]) + "/rendersettings_v" + std::to_string(version), version);
    ok &= WriteUISeed(std::string(argv[1]) + "/ui_canvases", false);
    ok &= WriteUISeed(std::string(argv[1]) + "/ui_canvases_hostile", true);
    ok &= WriteParticleModulesSeed(std::string(argv[1]) + "/particle_modules");
    ok &= WriteLegacyAnimationSeed(std::string(argv[1]) + "/legacy_animation");
    ok &= WriteAudioSeed(std::string(argv[1]) + "/audio_filters_zones");
    ok &= WriteTreeComponentsSeed(std::string(argv[1]) + "/tree_components");
    ok &= WriteAnimatorSeed(std::string(argv[1]) + "/animator_controllers");
    ok &= WriteNavigationSeed(std::string(argv[1]) + "/navigation_obstacles_links");
    return ok ? 0 : 1;
}
