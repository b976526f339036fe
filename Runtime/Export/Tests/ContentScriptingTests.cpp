// Content as scripts load it, against the real managed runtime: the
// Resources folders, asset bundles made from memory with their loads, text
// assets, bundle manifests and the handles of operations that finish later.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleManifest.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Tools/BundleWriter/BundleWriter.h"

namespace
{
// Objects are added first and strings after them, so a probe that takes both must declare its
// parameters in that order.
MonoObject* CallContentProbe(const char* method, std::vector<MonoObject*> objects = {}, std::vector<std::string> texts = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "ContentProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    for (const std::string& text : texts)
        invocation.Arguments().AddString(text);
    return invocation.InvokeChecked();
}

// For probes that answer with a string, in which loaded objects appear as name/type, for example
// "Hero/Transform".
std::string ContentProbeText(const char* method, std::vector<MonoObject*> objects = {}, std::vector<std::string> texts = {})
{
    return MonoStringToCppChecked(CallContentProbe(method, objects, texts));
}

// "CAB-content": "assets/hero.prefab" (the game object "Hero" and its
// transform) and "assets/item.prefab" ("Item" and its transform); the main
// asset is Hero.
std::vector<uint8_t> ContentPrefabBundle()
{
    // The objects are made, written and destroyed with the world not playing. The earlier state is
    // remembered and put back, so the caller may be in either.
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(false);
    BundleFileBuilder builder;
    BundleDescription description;
    description.assetBundleName = "content";
    // Each entry is a file index and an object id. A container row then names its path, the first
    // preload entry, the number of entries, and the file and id of its asset: Item's {2, 2} covers
    // entries 2 and 3, which are ids 4 and 5. Each path has two rows, so it can be loaded as the
    // game object or as its transform.
    description.preloadTable = {{0, 2}, {0, 3}, {0, 4}, {0, 5}};
    description.container = {{"assets/hero.prefab", 0, 2, 0, 2},
                             {"assets/hero.prefab", 0, 2, 0, 3},
                             {"assets/item.prefab", 2, 2, 0, 4},
                             {"assets/item.prefab", 2, 2, 0, 5}};
    description.mainAsset = {"", 0, 2, 0, 2};
    builder.AddAssetBundle(description);
    Orvik::GameObject& hero = CreateGameObject("Hero", "Transform", nullptr);
    Orvik::GameObject& item = CreateGameObject("Item", "Transform", nullptr);
    // These ids must match the ones in the tables above, or the container would point at the wrong
    // objects.
    builder.AddObject(2, hero);
    builder.AddObject(3, hero.GetTransform());
    builder.AddObject(4, item);
    builder.AddObject(5, item.GetTransform());
    // Written while the objects still exist; the builder was only given references to them.
    const std::vector<uint8_t> file = builder.Write();
    DestroyObjectHighLevel(&hero, true);
    DestroyObjectHighLevel(&item, true);
    SetIsWorldPlaying(wasPlaying);
    return WriteBundleContainer("CAB-content", file);
}

// Copies the bytes into a managed byte array, element size 1. It is returned as a plain object so
// that it fits the object list of the probe calls.
MonoObject* ManagedBytes(const std::vector<uint8_t>& bytes)
{
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().byte, 1, bytes.size());
    std::memcpy(scripting_array_element_ptr(array, 0, 1), bytes.data(), bytes.size());
    return reinterpret_cast<MonoObject*>(array);
}

// Runs the loading thread's queue to the end, integrations included.
void FinishContentLoads()
{
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}

// A Resources table over objects made in memory.
class ContentScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Leaves SetUp before anything is made, so m_Resources stays null, and TearDown uses that
        // to know there is nothing to undo.
        if (GetCommonScriptingClasses().assetBundleRequest == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
        // SetCurrentDirectory returns the directory that was current before, which TearDown
        // restores.
        m_PreviousDirectory = FileSystem::SetCurrentDirectory(MakeTempFolder(GetTestHome(), "content-scripting"));
        InitPathNamePersistentManager();
        GetFileSystem().MountMemoryFileSystem();

        m_Resources = static_cast<ResourceManager*>(Object::Produce(CLASS_ResourceManager, 0, kMemBaseObject, kCreateRegistered));
        // Installed as the context's resource manager, so that script loads look into this table.
        // TearDown clears the pointer before it destroys the object.
        SetManagerPtrInContext(ManagerContext::kResourceManager, m_Resources);
        for (const char* name : {"Hero", "A", "B", "C"})
            m_Objects.push_back(&CreateGameObject(name, "Transform", nullptr));
        m_Resources->AddResource("prefabs/hero", m_Objects[0]->GetInstanceID());
        m_Resources->AddResource("folder/a", m_Objects[1]->GetInstanceID());
        m_Resources->AddResource("folder/sub/b", m_Objects[2]->GetInstanceID());
        // "folderx" begins with the letters of "folder" but is a different folder, so a search by
        // bare prefix would wrongly return C.
        m_Resources->AddResource("folderx/c", m_Objects[3]->GetInstanceID());
        // An entry whose object is gone is skipped.
        m_Resources->AddResource("prefabs/hero", 0);
        m_Text = static_cast<TextAsset*>(
            Object::AllocateAndAssignInstanceID(ORVIK_NEW(TextAsset, kMemBaseObject)(kMemBaseObject, kCreateRegistered)));
        m_Text->SetName("readme");
        // The length 7 is given explicitly, counting "abc", the zero byte and "def". Built from
        // the pointer alone, the string would end after "abc".
        m_Text->SetScriptDontDirty(std::string("abc\0def", 7));
        m_Resources->AddResource("notes/readme", m_Text->GetInstanceID());
    }
    void TearDown() override
    {
        if (m_Resources == nullptr)
            return;
        // Loads still in flight must end before the objects and managers they use are destroyed
        // below.
        FinishContentLoads();
        for (Orvik::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go, true);
        DestroySingleObject(m_Text);
        SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
        DestroySingleObject(m_Resources);
        ReleasePreloadManager();
        CleanupPersistentManager();
        FileSystem::SetCurrentDirectory(m_PreviousDirectory);
    }

    ResourceManager* m_Resources = nullptr;
    std::vector<Orvik::GameObject*> m_Objects;
    TextAsset* m_Text = nullptr;
    std::string m_PreviousDirectory;
};
} // namespace

TEST_F(ContentScripting, LoadFindsTheLowerCaseEntryAndTheComponentsAGameObjectCarries)
{
    struct Case
    {
        const char* path;
        const char* type;
        const char* expected;
    };
    // Paths match in any letter case. "prefabs" is only a folder, and "notes/readme" is an entry
    // of another type; both give null rather than an exception.
    const Case cases[] = {
        {"Prefabs/HERO", "GameObject", "Hero/GameObject"},
        {"prefabs/hero", "Object", "Hero/GameObject"},
        // A component type the game object carries, and one it lacks.
        {"prefabs/hero", "Transform", "Hero/Transform"},
        {"prefabs/hero", "Camera", "null"},
        {"prefabs", "GameObject", "null"},
        {"notes/readme", "GameObject", "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ContentProbeText("Load", {}, {c.path, c.type})) << c.path << " as " << c.type;
    EXPECT_EQ("System.NullReferenceException:(null)|System.NullReferenceException:(null)|System.NullReferenceException:(null)|"
              "System.ArgumentException:Invalid path|unloaded",
              ContentProbeText("NullTypes"));
}

TEST_F(ContentScripting, LoadAllTakesTheFolderAndBelowOnly)
{
    struct Case
    {
        const char* path;
        const char* type;
        const char* expected;
    };
    // Results come in path order, not in the order the entries were added: Hero was added first
    // but is listed last for the empty path, which stands for the whole table. "fold" matches
    // nothing, because a folder name has to match in full.
    const Case cases[] = {
        {"Folder", "GameObject", "Object[A/GameObject,B/GameObject]"},
        {"folder/sub", "Transform", "Object[B/Transform]"},
        {"", "GameObject", "Object[A/GameObject,B/GameObject,C/GameObject,Hero/GameObject]"},
        // Nothing matches: an empty array, not null.
        {"folder", "Camera", "Object[]"},
        {"fold", "GameObject", "Object[]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ContentProbeText("LoadAll", {}, {c.path, c.type})) << c.path << " as " << c.type;
}

TEST_F(ContentScripting, ATextAssetsTextStopsAtAZeroByteAndItsBytesKeepIt)
{
    // The text ends at the zero byte, but all 7 bytes are there, and 102 is the code of 'f', the
    // last of them.
    EXPECT_EQ("abc|7|102", ContentProbeText("Text", {}, {"Notes/Readme"}));
}

TEST_F(ContentScripting, OperationHandlesCheckThePriorityAndRaiseOnceReleased)
{
    LogCapture log;
    EXPECT_EQ("null|True 1 null|0|3 True|System.NullReferenceException:GetRef|System.NullReferenceException:GetRef|null",
              ContentProbeText("Operations"));
    // The value is checked before the handle: the released one logs too.
    EXPECT_EQ(2, log.Count("Priority can't be set to negative value", LogType_Error));
    EXPECT_EQ(1, log.Count("The asset bundle is incomplete and error happens when parsing the asset bundle header."));
    EXPECT_EQ("done", ContentProbeText("Undo"));
}

TEST_F(ContentScripting, ABundleFromMemoryAnswersItsNamesAndLoadsByType)
{
    const std::vector<uint8_t> bytes = ContentPrefabBundle();
    MonoObject* bundle = CallContentProbe("Immediate", {ManagedBytes(bytes)});
    AssetBundle* native = ReadOnlyScriptingObjectOfType<AssetBundle>(bundle).GetPtr();
    ASSERT_NE(nullptr, native);
    // The container lists each path twice, yet every name appears once here. Loading everything
    // under Hero's path gives both its game object and its transform.
    EXPECT_EQ("True True False|null null null|Hero/Transform Item/GameObject Hero/GameObject|"
              "Object[Hero/GameObject,Hero/Transform]|assets/hero.prefab,assets/item.prefab []",
              ContentProbeText("Bundle", {bundle}));

    // An asynchronous load keeps the name as the script passed it.
    MonoString* name = scripting_string_new("item");
    // The same string object is passed here and to "Finished" below, so that probe can compare it
    // with the name the request kept.
    MonoObject* request = CallContentProbe("StartLoad", {bundle, reinterpret_cast<MonoObject*>(name)});
    ASSERT_NE(nullptr, request);
    // The request's results are read only after this, when the load has been integrated.
    FinishContentLoads();
    EXPECT_EQ("True Item/GameObject True Object[Item/GameObject]",
              ContentProbeText("Finished", {request, reinterpret_cast<MonoObject*>(name)}));
    // Unloaded before the same bytes are loaded again, so two bundles with the internal name
    // "CAB-content" are never alive together.
    UnloadAssetBundle(*native, true);

    // Made on the loading thread, the bundle is there once the request is done.
    MonoObject* create = CallContentProbe("StartCreate", {ManagedBytes(bytes)});
    FinishContentLoads();
    AssetBundle* created = ReadOnlyScriptingObjectOfType<AssetBundle>(CallContentProbe("Created", {create})).GetPtr();
    ASSERT_NE(nullptr, created);
    // This is the name from the bundle's description, not the container's "CAB-content".
    EXPECT_EQ("content", std::string(created->m_AssetBundleName.c_str()));
    UnloadAssetBundle(*created, true);
}

TEST_F(ContentScripting, AResourceLoadFinishesAsItsRequest)
{
    MonoObject* request = CallContentProbe("StartResourceLoad", {}, {"Prefabs/Hero"});
    ASSERT_NE(nullptr, request);
    FinishContentLoads();
    EXPECT_EQ("True Hero/GameObject", ContentProbeText("ResourceLoaded", {request}));
}

TEST_F(ContentScripting, AManifestListsItsBundlesAndDependencies)
{
    AssetBundleManifest* manifest =
        static_cast<AssetBundleManifest*>(Object::Produce(CLASS_AssetBundleManifest, 0, kMemBaseObject, kCreateRegistered));
    manifest->AssetBundleNames[0] = "a";
    manifest->AssetBundleNames[1] = "b";
    manifest->AssetBundleNames[2] = "c";
    manifest->AssetBundlesWithVariant.insert(1);
    // The dependencies form a chain by index: b (1) needs a (0), and c (2) needs b (1). Only
    // direct ones are stored, so a must be reached through b.
    manifest->AssetBundleInfos[1].AssetBundleDependencies.insert(0);
    manifest->AssetBundleInfos[1].AssetBundleHash = StringToHash128("000102030405060708090a0b0c0d0e0f");
    manifest->AssetBundleInfos[2].AssetBundleDependencies.insert(1);
    // In order: all names; the one with a variant, b; the direct dependency of c, b; everything c
    // needs, a and b; and the hash stored for b.
    EXPECT_EQ("a,b,c [b] b a,b 000102030405060708090a0b0c0d0e0f False",
              ContentProbeText("Manifest", {Scripting::ScriptingWrapperFor(manifest)}));
    DestroySingleObject(manifest);
}
