// The real-time GI scene in the running player core: a GI scene manager made
// before the load, as the runtime GI manager's initialisation will make it,
// with a recording client. It hears of the loads, gets both lights as added
// and the environment on the first frame, nothing when the scene did not
// change, and one removal and one addition on every frame in which the
// scene's script moved the point light; cleaning up all objects clears it
// first. Its baked GI data loads into a radiosity data manager, and into the
// runtime GI manager, whose atlas the renderers sample. One player
// start per process: a program of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/RadiosityDataManager.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GI/GISceneManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoRealtimeGI.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

namespace
{
class RecordingClient final : public GISceneManagerClient
{
public:
    int GetCallbackFlags() override { return kGICallbackLights | kGICallbackEnvironment; }
    int GetLightsTypeFilter() const override { return 4; }
    bool IsDone() const override { return true; }
    void ClearIsDone() override {}
    void SceneLoadedRuntime(const std::string& scene) override { scenes.push_back(scene); }
    void UpdateLights(const JobArray<LightData, LightData>& changes, int lightCount) override
    {
        added.push_back(static_cast<int>(changes.m_Add.size()));
        removed.push_back(static_cast<int>(changes.m_Remove.size()));
        counts.push_back(lightCount);
        GISceneManagerClient::UpdateLights(changes, lightCount);
    }
    void Clear() override
    {
        ++clears;
        GISceneManagerClient::Clear();
    }
    void UpdateEnvironmentLighting(const Hash128& hash) override
    {
        ++environmentCalls;
        GISceneManagerClient::UpdateEnvironmentLighting(hash);
    }

    std::vector<std::string> scenes;
    std::vector<int> added, removed, counts;
    int environmentCalls = 0;
    int clears = 0;
};

Transform* FindTransform(const char* name)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_GameObject, &objects, false);
    for (Object* object : objects)
    {
        Orvik::GameObject* go = static_cast<Orvik::GameObject*>(object);
        if (std::string(go->GetName()) == name)
            return go->QueryComponent<Transform>();
    }
    return nullptr;
}

TEST(DemoRealtimeGI, TheClientHearsOfTheLightsOnceAndOfTheMovedPointLightEveryFrame)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-realtime-gi");
    const std::string data = AppendPathName(root, "Data");
    const std::string managed = GetTestPath("ORVIK_DEMO_MANAGED_FOLDER");
    ASSERT_FALSE(managed.empty());
    DemoGameOptions options;
    options.giScene = true;
    options.managedFolder = managed;
    ASSERT_TRUE(WriteDemoGameInChild(data, nullptr, options));

    // Never destroyed: the engine is not shut down at the end of the program.
    GISceneManager::InitializeClass();
    RecordingClient& client = *new RecordingClient();
    GISceneManager::Get()->AttachRuntime(&client);
    // The scene's script runs: the managed runtime starts first, as the
    // player's start-up starts it.
    RuntimeInitialize();
    ProvideStaticallyLinkedModules();
    InstallEngineBindings();
    ASSERT_TRUE(
        InitializeMonoFromMain({AppendPathName(data, "Managed")}, AppendPathName(root, "Contents/Data/Managed/etc"), 0, nullptr, false));
    LogCapture log;
    ASSERT_TRUE(StartDemoPlayerCore(data, root));

    // The first level comes with the main data.
    EXPECT_EQ((std::vector<std::string>{"mainData"}), client.scenes);
    ASSERT_NE(nullptr, GetLightmapSettingsPtr());
    EXPECT_EQ(LightmapSettings::kGIWorkflowOnDemand, GetLightmapSettings().GetGIWorkflowMode());
    EXPECT_TRUE(GetLightmapSettings().GetGISettings().m_EnableRealtimeLightmaps);
    EXPECT_EQ(2u, GetLightmapSettings().GetEnlightenSceneMapping().GetSystems().size());

    // The scene's baked GI data: both systems of the scene mapping and the
    // probe set of its light probes load from its "Lightmaps" folder.
    {
        RadiosityDataManager radiosity;
        const std::string lightmaps = AppendPathName(data, "Lightmaps");
        dynamic_array<Hash128> systems(kMemTempAlloc);
        GetLightmapSettings().GetEnlightenSceneMapping().GetRadiositySystemHashes(systems);
        ASSERT_EQ(2u, systems.size());
        for (const Hash128& hash : systems)
        {
            EXPECT_TRUE(radiosity.AddInputWorkspace(lightmaps, hash));
            EXPECT_TRUE(radiosity.AddVisibilityData(lightmaps, hash));
            EXPECT_TRUE(radiosity.AddRadiosityData(lightmaps, hash));
            EXPECT_TRUE(radiosity.AddAlbedoData(lightmaps, hash));
        }
        EXPECT_EQ(2u, radiosity.GetSystemHashes().size());
        SystemCoreData* ground = radiosity.GetSystemData(GetDemoGISystemHash(0));
        ASSERT_NE(nullptr, ground);
        EXPECT_NE(nullptr, ground->GetAlbedoTextureData());
        const LightProbes* probes = GetLightmapSettings().GetLightProbes();
        ASSERT_NE(nullptr, probes);
        ASSERT_EQ(1u, probes->GetData().m_ProbeSets.size());
        for (const ProbeSetIndex& set : probes->GetData().m_ProbeSets)
            EXPECT_TRUE(radiosity.AddProbeSetData(lightmaps, set.m_Hash));
        EXPECT_TRUE(radiosity.GetProbeSetHashes().empty());
        radiosity.AppendPendingProbeSets();
        ASSERT_EQ(1u, radiosity.GetProbeSetHashes().size());
        EXPECT_EQ(GetDemoGIProbeSetHash(), radiosity.GetProbeSetHashes()[0]);
    }

    // The first frame: both lights are new, and the environment.
    ASSERT_EQ((std::vector<int>{2}), client.added);
    EXPECT_EQ((std::vector<int>{0}), client.removed);
    EXPECT_EQ((std::vector<int>{2}), client.counts);
    EXPECT_EQ(1, client.environmentCalls);

    // Nothing moved since: no call.
    GISceneManager::Get()->Update();
    EXPECT_EQ(1u, client.added.size());

    // Each frame the script moves the point light along its circle.
    Transform* point = FindTransform(kDemoGIPointLightName);
    ASSERT_NE(nullptr, point);
    for (int frame = 0; frame < 3; ++frame)
    {
        const Vector3f before = point->GetPosition();
        PlayerLoop(true, true, nullptr);
        EXPECT_NE(before, point->GetPosition());
        EXPECT_NEAR(kDemoGICircleHeight, point->GetPosition().y, 1e-4f);
        EXPECT_NEAR(kDemoGICircleRadius, Magnitude(Vector3f(point->GetPosition().x, 0.0f, point->GetPosition().z)), 1e-3f);
        ASSERT_EQ(static_cast<size_t>(frame + 2), client.added.size());
        EXPECT_EQ(1, client.added.back());
        EXPECT_EQ(1, client.removed.back());
        EXPECT_EQ(2, client.counts.back());
    }
    EXPECT_EQ(1, client.environmentCalls);
    EXPECT_EQ(2u, client.m_Lights.size());

    // The runtime GI manager, made by the run-time initialisation, added
    // both systems to the kit, and the renderers sample its atlas.
    EnlightenRuntimeManager* runtime = EnlightenRuntimeManager::Get();
    ASSERT_NE(nullptr, runtime);
    ASSERT_NE(nullptr, runtime->m_UpdateManager);
    for (int system = 0; system < 2; ++system)
    {
        const Hash128 input = GetLightmapSettings().GetEnlightenSceneMapping().GetSystems()[static_cast<size_t>(system)].inputSystemHash;
        EXPECT_TRUE(runtime->m_UpdateManager->HasSystem(Hash128ToGuid(input))) << system;
        EXPECT_EQ(GetDemoGISystemHash(system), runtime->GetSystemHash(Hash128ToGuid(input))) << system;
    }
    Texture2D* atlas = runtime->GetSystemTexture(GetLightmapSettings().GetEnlightenSceneMapping().GetSystems()[0].inputSystemHash,
                                                 kDynamicTextureIrradiance);
    ASSERT_NE(nullptr, atlas);
    for (const char* name : {kDemoGIGroundName, "Demo GI Cube Left", "Demo GI Cube Right"})
    {
        Transform* transform = FindTransform(name);
        ASSERT_NE(nullptr, transform) << name;
        const MeshRenderer* renderer = transform->GetGameObject().QueryComponent<MeshRenderer>();
        ASSERT_NE(nullptr, renderer) << name;
        const int index = renderer->GetLightmapIndexInt(kDynamicLightmap);
        EXPECT_EQ(0, index) << name;
        EXPECT_EQ(atlas->GetTextureID(), GetLightmapSettings().GetRealtimeLightmapIDs(static_cast<UInt32>(index)).m_Lightmap) << name;
    }
    // The script holds the scene still after its first 30 frames.
    for (int frame = 0; frame < 30; ++frame)
        PlayerLoop(true, true, nullptr);
    int frames = 0;
    while (!runtime->IsConverged() && frames < 20)
    {
        PlayerLoop(true, true, nullptr);
        ++frames;
    }
    EXPECT_TRUE(runtime->IsConverged()) << frames << " frames";
    // While the light moved, frames uploaded new lighting; once converged,
    // the frames upload nothing.
    EXPECT_GT(runtime->m_OutputUpdateCounter, 0);
    const int32_t uploads = runtime->m_OutputUpdateCounter;
    for (int frame = 0; frame < 5; ++frame)
        PlayerLoop(true, true, nullptr);
    EXPECT_EQ(uploads, runtime->m_OutputUpdateCounter);
    EXPECT_TRUE(runtime->IsConverged());
    // The same data again: the kit keeps its systems.
    HLRTManager* kit = runtime->m_UpdateManager;
    runtime->SceneLoadedRuntime("mainData");
    EXPECT_EQ(kit, runtime->m_UpdateManager);
    EXPECT_EQ(0, kit->GetCommandCount(Enlighten::kCommandClear));
    EXPECT_EQ(2, kit->GetCommandCount(Enlighten::kCommandAddSystem));
    EXPECT_EQ(0, log.Count("Error adding system"));

    // Cleaning up every object clears the clients first.
    CleanupAllObjects();
    EXPECT_EQ(1, client.clears);
    EXPECT_TRUE(client.m_Lights.empty());
    EXPECT_EQ(Hash128(), client.m_EnvironmentHash);
}
} // namespace
