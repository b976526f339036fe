// The running player core on the demo game's data folder loads the level
// "Bonus" from the demo's scene bundle, read in place from an "OrvikRaw" file
// and decoded from an "OrvikWeb" block in memory.
#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleManager.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/LoadLevelOperation.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerScreenSetup.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoGameWriter.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"
#include "Tools/DemoGame/DemoSceneBundle.h"

namespace
{
// Starts one player core on freshly written demo data, checks the demo scene and its occlusion
// data, then runs the same extract, load, check and unload cycle for each bundle format. Which
// scene is loaded is judged by counting GameObjects with an exact name. Both passes share the one
// running player, so the second begins with the bonus level the first left loaded.
int CountGameObjects(const std::string& name)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_GameObject, &objects, false);
    int count = 0;
    for (Object* object : objects)
        count += name == static_cast<Orvik::GameObject*>(object)->GetName() ? 1 : 0;
    return count;
}
} // namespace

TEST(DemoSceneBundle, TheBonusLevelLoadsFromItsBundleInTheRunningPlayer)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-scene-bundle");
    const std::string data = AppendPathName(root, "Data");
    const std::string rawBundle = AppendPathName(data, "bonus.bundle");
    const std::string webBundle = AppendPathName(data, "bonus-web.bundle");
    // The && writes the web bundle only if the raw one succeeded, so the error text is that of the
    // first write that failed. Both bundles must exist before the player starts on this folder.
    ASSERT_TRUE(
        WriteDemoGameInChild(data, [&](std::string* error)
                             { return WriteDemoSceneBundle(rawBundle, false, error) && WriteDemoSceneBundle(webBundle, true, error); }));
    ASSERT_TRUE(StartDemoPlayerCore(data, root));
    // A baseline: with one such object now, the count of zero after the level change means it was
    // unloaded, not that it never loaded.
    ASSERT_EQ(1, CountGameObjects("Demo Object 0"));

    // The demo level's occlusion data: two rooms, two doors (the second
    // closed), a view volume. A camera render builds the static part.
    SceneSettings* settings = GetSceneSettingsPtr();
    ASSERT_NE(nullptr, settings);
    ASSERT_NE(nullptr, settings->GetUmbraTome());
    std::vector<Object*> portals;
    Object::FindObjectsOfType(CLASS_OcclusionPortal, &portals, false);
    ASSERT_EQ(2u, portals.size());
    // Adds one for each portal that isn't open: one open and one closed portal give 0 + 1 = 1.
    int closed = 0;
    for (Object* portal : portals)
        closed += static_cast<OcclusionPortal*>(portal)->GetIsOpen() ? 0 : 1;
    EXPECT_EQ(1, closed);
    std::vector<Object*> areas;
    Object::FindObjectsOfType(CLASS_OcclusionArea, &areas, false);
    EXPECT_EQ(1u, areas.size());
    Orvik::Scene& renderScene = Orvik::GetScene();
    renderScene.BeginCameraRender();
    EXPECT_EQ(settings->GetUmbraTome(), renderScene.GetUmbraTome());
    EXPECT_EQ(2, renderScene.GetStaticObjectCount());
    renderScene.EndCameraRender();
    // An index of -1 fails here, so the closed portal needs an index just as the open one does.
    for (Object* portal : portals)
        EXPECT_NE(-1, static_cast<OcclusionPortal*>(portal)->GetPortalIndex());

    for (bool fromMemory : {false, true})
    {
        SCOPED_TRACE(fromMemory ? "OrvikWeb from memory" : "OrvikRaw from its path");
        AssetBundle* bundle = nullptr;
        if (fromMemory)
        {
            // The array is destroyed at the end of this block while the bundle is used until the
            // end of the pass, so the level load below has to work without these bytes.
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            ASSERT_TRUE(ReadBufferFromFile(bytes, webBundle));
            bundle = ExtractAssetBundle(bytes.data(), int(bytes.size()), true);
        }
        else
            bundle = ExtractAssetBundle(rawBundle);
        ASSERT_NE(nullptr, bundle);
        ASSERT_TRUE(GetHasLateBoundLevelFromAssetBundle("Bonus"));

        // A new capture for each pass, begun after the extraction, so the single "UnloadTime:"
        // line expected below belongs to this level change alone.
        LogCapture console(LogCapture::kConsole);
        std::string levelPath, assetPath;
        int index = 0;
        ASSERT_TRUE(GetLevelAndAssetPath("Bonus", -1, &levelPath, &assetPath, &index));
        LoadLevelOperation* operation = LoadLevelOperation::LoadLevel(levelPath, assetPath, index, LoadLevelOperation::kLoadLevel, true);
        ASSERT_NE(nullptr, operation);
        // The operation is released only once its asynchronous work has finished, and the player
        // loop then runs once before anything is counted.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        operation->Release();
        PlayerLoop(true, true, nullptr);

        // Exactly one: in the second pass, a floor left over from the first would make this two.
        EXPECT_EQ(1, CountGameObjects("Bonus Floor"));
        EXPECT_EQ(1, CountGameObjects("Bonus Tile"));
        EXPECT_EQ(0, CountGameObjects("Demo Object 0")) << "the demo scene was unloaded";
        // Its scene settings went with it: the render scene let go of their data first.
        EXPECT_EQ(nullptr, Orvik::GetScene().GetUmbraTome());
        EXPECT_EQ(0, Orvik::GetScene().GetStaticObjectCount());
        EXPECT_EQ("Bonus", PlayerGetLoadedLevelName());
        EXPECT_EQ(1, console.Count("UnloadTime:"));
        // The streamed message is evaluated only when the check fails, so element 0 exists
        // whenever it is read.
        EXPECT_TRUE(console.Errors().empty()) << console.Errors()[0];

        UnloadAssetBundle(*bundle, false);
        EXPECT_FALSE(GetHasLateBoundLevelFromAssetBundle("Bonus"));
        // With no bundle registered any more, the next pass can find "Bonus" only through the
        // bundle it extracts itself.
        EXPECT_EQ(0u, GetAssetBundleManager().GetRegisteredCount());
        EXPECT_EQ(1, CountGameObjects("Bonus Floor")) << "loaded objects outlive the bundle";
    }
}
