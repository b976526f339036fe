// Loads from a bundle by managed type, against the real managed runtime: an
// entry matches when its object's wrapper is of the type or derived from it.
// The bundle holds two prefabs, each a game object with its transform as a
// sub-asset under the same path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleManager.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Tools/BundleWriter/BundleWriter.h"

namespace
{
// "CAB-typed": "assets/hero.prefab" (the game object "Hero", then its
// transform) and "assets/item.prefab" ("Item", then its transform).
std::vector<uint8_t> PrefabBundle()
{
    // Building the prefabs needs the world not playing here, so the flag is saved, cleared for the
    // whole build and put back after the temporary objects are gone; the caller's value survives.
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(false);
    BundleFileBuilder builder;
    BundleDescription description;
    description.assetBundleName = "typed";
    // The table is cut into one slice per prefab. The first two numbers of a container row are the
    // slice's start and length: the hero rows name {0, 2}, local ids 2 and 3, and the item rows
    // {2, 2}, ids 4 and 5. Adding an object means moving these slices too.
    description.preloadTable = {{0, 2}, {0, 3}, {0, 4}, {0, 5}};
    // Each path has two rows, the game object before its transform. The tests depend on that
    // order: the first match wins in a single load, and lists come back in it.
    description.container = {{"assets/hero.prefab", 0, 2, 0, 2},
                             {"assets/hero.prefab", 0, 2, 0, 3},
                             {"assets/item.prefab", 2, 2, 0, 4},
                             {"assets/item.prefab", 2, 2, 0, 5}};
    description.mainAsset = {"", 0, 2, 0, 2};
    builder.AddAssetBundle(description);
    Orvik::GameObject& hero = CreateGameObject("Hero", "Transform", nullptr);
    Orvik::GameObject& item = CreateGameObject("Item", "Transform", nullptr);
    // These local ids have to agree with the last number of the container rows and with the
    // preload table; 2 and 3 are the hero and its transform, 4 and 5 the item's pair.
    builder.AddObject(2, hero);
    builder.AddObject(3, hero.GetTransform());
    builder.AddObject(4, item);
    builder.AddObject(5, item.GetTransform());
    const std::vector<uint8_t> file = builder.Write();
    // The objects are already serialized into the file bytes, so the originals can go; what a test
    // finds later was loaded from the bundle.
    DestroyObjectHighLevel(&hero, true);
    DestroyObjectHighLevel(&item, true);
    SetIsWorldPlaying(wasPlaying);
    return WriteBundleContainer("CAB-typed", file);
}

// "Hero/GameObject", "Item/Transform", … for the objects found.
std::vector<std::string> Describe(const std::vector<Object*>& objects)
{
    std::vector<std::string> out;
    for (Object* object : objects)
    {
        if (object == nullptr)
        {
            out.push_back("null");
            continue;
        }
        // Whatever is not a game object is cast to a component without a check, so only game
        // objects and components may be passed. A component is described by the name of the game
        // object that holds it.
        const Orvik::GameObject* go = object->IsDerivedFrom(CLASS_GameObject) ? static_cast<Orvik::GameObject*>(object)
                                                                              : &static_cast<Orvik::Component*>(object)->GetGameObject();
        out.push_back(std::string(go->GetName()) + "/" + object->GetClassName());
    }
    return out;
}

// Gives every test a freshly extracted bundle and its own persistent manager, so no object loaded
// by one test is already in memory for the next.
class AssetBundleTypeLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, RequireOrvikEngineType("GameObject")) << "the engine assembly is loaded";
        const std::string data = MakeTempFolder(GetTestHome(), "typeload");
        m_PreviousDirectory = FileSystem::SetCurrentDirectory(data);
        InitPathNamePersistentManager();
        GetFileSystem().MountMemoryFileSystem();
        const std::vector<uint8_t> bytes = PrefabBundle();
        m_Bundle = ExtractAssetBundle(bytes.data(), int(bytes.size()), true);
        ASSERT_NE(nullptr, m_Bundle);
    }
    void TearDown() override
    {
        // The bundle goes first, while the preload and persistent managers still exist. It is null
        // when SetUp stopped at an assertion, since TearDown runs then as well.
        if (m_Bundle != nullptr)
            UnloadAssetBundle(*m_Bundle, true);
        ReleasePreloadManager();
        CleanupPersistentManager();
        FileSystem::SetCurrentDirectory(m_PreviousDirectory);
    }
    // The archive path repeats the "CAB-typed" that PrefabBundle gives the container; if the names
    // differ, no id resolves to a bundle object.
    int IDOf(SInt64 localID) { return GetPersistentManager().GetInstanceIDFromPathAndFileID("archive:/CAB-typed/CAB-typed", localID); }

    AssetBundle* m_Bundle = nullptr;
    std::string m_PreviousDirectory;
};
} // namespace

TEST_F(AssetBundleTypeLoad, TheFirstEntryOfTheNameAndTypeIsLoaded)
{
    // Nothing of the bundle is in memory before a load asks for it.
    for (SInt64 localID : {2, 3, 4, 5})
        EXPECT_EQ(nullptr, Object::IDToPointer(IDOf(localID))) << localID;
    struct Case
    {
        const char* name;
        const char* type;
        const char* expected; // "none" for no object
    };
    // The cases run in order on one bundle, so later ones meet objects that earlier ones loaded.
    // "hero" as Object stops at the game object, the first row; "Hero.prefab" as Component passes
    // over it to the transform. Bare name, file name and full path reach the same entry, whatever
    // the case.
    const Case cases[] = {
        {"hero", "GameObject", "Hero/GameObject"},
        {"assets/hero.prefab", "Transform", "Hero/Transform"},
        {"Hero.prefab", "Component", "Hero/Transform"}, // derived from the type
        {"hero", "Object", "Hero/GameObject"},
        {"item", "Transform", "Item/Transform"},
        {"hero", "Camera", "none"}, // a type neither object is
        {"hero", "ScriptableObject", "none"},
        {"villain", "GameObject", "none"},
    };
    for (const Case& c : cases)
    {
        MonoClass* type = RequireOrvikEngineType(c.type);
        ASSERT_NE(nullptr, type) << c.type;
        Object* found = LoadNamedObjectFromAssetBundle(*m_Bundle, c.name, type);
        // A null result becomes "none" before Describe sees it.
        EXPECT_EQ(c.expected, found != nullptr ? Describe({found})[0] : std::string("none")) << c.name << " as " << c.type;
    }
    EXPECT_EQ(nullptr, LoadNamedObjectFromAssetBundle(*m_Bundle, "hero", nullptr)) << "no type, no match";

    // A loaded game object comes with what its entry preloads: its transform.
    Orvik::GameObject* hero = static_cast<Orvik::GameObject*>(Object::IDToPointer(IDOf(2)));
    ASSERT_NE(nullptr, hero);
    EXPECT_EQ(Object::IDToPointer(IDOf(3)), hero->QueryComponentTransform());
}

TEST_F(AssetBundleTypeLoad, AnAssetWithItsSubAssetsOfTheType)
{
    struct Case
    {
        const char* name;
        const char* type;
        // Compared element by element, so the order of the objects counts as well as their number.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"hero", "Object", {"Hero/GameObject", "Hero/Transform"}},
        {"hero", "Transform", {"Hero/Transform"}},
        {"item.prefab", "Component", {"Item/Transform"}},
        // An empty name: every entry of the bundle, in path order.
        {"", "GameObject", {"Hero/GameObject", "Item/GameObject"}},
        {"", "Object", {"Hero/GameObject", "Hero/Transform", "Item/GameObject", "Item/Transform"}},
        {"", "Camera", {}},
        {"hero", "ScriptableObject", {}},
        {"villain", "Object", {}},
    };
    for (const Case& c : cases)
    {
        MonoClass* type = RequireOrvikEngineType(c.type);
        ASSERT_NE(nullptr, type) << c.type;
        // A new vector for each case, so that results cannot pile up from one to the next.
        std::vector<Object*> found;
        LoadAssetWithSubAssetFromAssetBundle(*m_Bundle, c.name, type, found);
        EXPECT_EQ(c.expected, Describe(found)) << "\"" << c.name << "\" as " << c.type;
    }
}
