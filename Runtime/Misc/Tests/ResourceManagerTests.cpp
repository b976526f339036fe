// The Resources-folder table: lookups by path, dependency walks, reading the
// table from a file, and the Load / LoadAll calls.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/Tests/LoadingTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
std::vector<int> AsStdVector(const dynamic_array<int>& list)
{
    return std::vector<int>(list.begin(), list.end());
}
} // namespace

TEST(ResourceManager, StartsWithPathStopsAtFolderBoundaries)
{
    const struct
    {
        const char* key;
        const char* path;
        bool expected;
    } cases[] = {
        {"folder/a", "folder", true},   {"folder/sub/b", "Folder", true}, {"folder", "folder", true}, {"folderx", "folder", false},
        {"folder/a", "folder/", true},  {"folder", "folder/", false},     {"anything", "", true},     {"fold", "folder", false},
        {"FOLDER/a", "folder/A", true}, {"folder/ab", "folder/a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartsWithPath(c.key, c.path), c.expected) << c.key << " / " << c.path;
}

TEST(ResourceManager, PathQueriesAreLowerCasedAndFindOnlyLowerCaseKeys)
{
    RegisterLoadingTestClasses();
    ResourceManager manager(kMemBaseObject, kCreateRegistered);
    manager.AddResource("textures/wall", 11);
    manager.AddResource("textures/wall", 12);
    manager.AddResource("Upper/Key", 13);
    const struct
    {
        const char* query;
        std::vector<int> expected;
    } cases[] = {
        {"textures/wall", {11, 12}}, {"Textures/WALL", {11, 12}}, {"textures", {}}, {"Upper/Key", {}}, {"", {}},
    };
    for (const auto& c : cases)
    {
        std::vector<int> found;
        const ResourceManager::range range = manager.GetPathRange(c.query);
        for (ResourceManager::iterator i = range.first; i != range.second; ++i)
            found.push_back(i->second.GetInstanceID());
        EXPECT_EQ(found, c.expected) << c.query;
    }
    const ResourceManager::range all = manager.GetAll();
    EXPECT_EQ(std::distance(all.first, all.second), 3);
}

TEST(ResourceManager, FindDependenciesWalksDepthFirstListingEachObjectOnce)
{
    RegisterLoadingTestClasses();
    ResourceManager manager(kMemBaseObject, kCreateRegistered);
    // A cycle (30 -> 10) and a shared dependency (30).
    manager.AddDependencyInfo(30, {10});
    manager.AddDependencyInfo(10, {20, 30});
    manager.AddDependencyInfo(20, {30, 40});

    dynamic_array<int> list(kMemDynamicArray);
    manager.FindDependencies(10, list);
    EXPECT_EQ(AsStdVector(list), (std::vector<int>{10, 20, 30, 40}));
    // An object already listed (with what it needs) is not walked again.
    manager.FindDependencies(20, list);
    manager.FindDependencies(50, list);
    EXPECT_EQ(AsStdVector(list), (std::vector<int>{10, 20, 30, 40, 50}));

    dynamic_array<int> seeded(kMemDynamicArray);
    seeded.push_back(20);
    manager.FindDependencies(10, seeded);
    EXPECT_EQ(AsStdVector(seeded), (std::vector<int>{20, 10, 30}));

    manager.ClearDependencyInfo();
    dynamic_array<int> cleared(kMemDynamicArray);
    manager.FindDependencies(10, cleared);
    EXPECT_EQ(AsStdVector(cleared), std::vector<int>{10});
}

namespace
{
enum
{
    kScriptLocalID = 5,
    kPrefabLocalID = 10,
    kPrefabTransformLocalID = 11,
    kResourcesLocalID = 100,
};

// One data file holding test assets, a script and the table, and a prefab
// made in memory listed beside them.
class ResourcesFolderTest : public LoadingTest
{
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        const std::vector<TestAssetEntry> assets = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {kScriptLocalID, 0, {}, CLASS_MonoScript},
                                                    {6, 6}, {7, 7}, {8, 8}, {9, 9}};
        ResourceManager& table = *ORVIK_NEW(ResourceManager, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(&table);
        const struct
        {
            const char* path;
            SInt64 localID;
        } entries[] = {
            {"folder/a", 1}, {"folder/sub/b", 2}, {"folderx", 3}, {"folder", 4},        {"dep/uses-script", 6},
            {"same", 8},     {"dup", 9},          {"dup", 1},     {"folder/gone", 999}, {"folder/null", 0},
        };
        for (const auto& entry : entries)
            table.AddResource(entry.path, entry.localID != 0 ? FileRef(entry.localID) : 0);
        // Stored out of order; reading sorts the records.
        table.AddDependencyInfo(FileRef(6), {FileRef(7), FileRef(kScriptLocalID)});
        table.AddDependencyInfo(FileRef(1), {FileRef(2)});

        WriteTestAssetFile(
            DataPath("sharedassets0.assets"), assets, {},
            [&](SerializedFileWriter& writer, std::map<int, SInt64>&) { writer.AddObject(kResourcesLocalID, table); },
            [&] { DestroySingleObject(&table); });
        m_PreviousResources = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        m_Resources = static_cast<ResourceManager*>(InstanceIDToObject(ID(kResourcesLocalID)));
        ASSERT_NE(m_Resources, nullptr);
        SetManagerPtrInContext(ManagerContext::kResourceManager, m_Resources);
        // A prefab (a game object with a transform) under the same path as asset 8.
        GameObject& prefab = CreateGameObject("Prefab", "Transform", nullptr);
        m_PrefabID = prefab.GetInstanceID();
        m_PrefabTransformID = prefab.QueryComponent<Transform>()->GetInstanceID();
        m_Resources->AddResource("same", m_PrefabID);
    }

    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kResourceManager, m_PreviousResources);
        if (Object* prefab = Object::IDToPointer(m_PrefabID))
            UnloadGameObjectAndComponents(*static_cast<GameObject*>(prefab));
        for (SInt64 localID : {SInt64(kScriptLocalID), SInt64(kResourcesLocalID)})
        {
            if (Object* object = Object::IDToPointer(ID(localID)))
                DestroySingleObject(object);
        }
        LoadingTest::TearDown();
    }

    int ID(SInt64 localID) { return IDOf("sharedassets0.assets", localID); }
    std::vector<int> IDs(const std::vector<Object*>& objects)
    {
        std::vector<int> ids;
        for (Object* object : objects)
            ids.push_back(object != nullptr ? object->GetInstanceID() : 0);
        return ids;
    }

    int Expected(SInt64 localID)
    {
        if (localID == kPrefabLocalID)
            return m_PrefabID;
        if (localID == kPrefabTransformLocalID)
            return m_PrefabTransformID;
        return localID != 0 ? ID(localID) : 0;
    }

    ResourceManager* m_Resources = nullptr;
    Object* m_PreviousResources = nullptr;
    int m_PrefabID = 0;
    int m_PrefabTransformID = 0;
};
} // namespace

TEST_F(ResourcesFolderTest, TheTableIsReadWithEntriesInStoredOrderAndRecordsSorted)
{
    std::vector<std::pair<std::string, int>> dup;
    const ResourceManager::range range = m_Resources->GetPathRange("dup");
    for (ResourceManager::iterator i = range.first; i != range.second; ++i)
        dup.emplace_back(std::string(i->first.c_str()), i->second.GetInstanceID());
    EXPECT_EQ(dup, (std::vector<std::pair<std::string, int>>{{"dup", ID(9)}, {"dup", ID(1)}}));

    const ResourceManager::DependencyContainer& records = m_Resources->GetDependentAssets();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_LT(records[0].object.GetInstanceID(), records[1].object.GetInstanceID());
    dynamic_array<int> list(kMemDynamicArray);
    m_Resources->FindDependencies(ID(6), list);
    EXPECT_EQ(AsStdVector(list), (std::vector<int>{ID(6), ID(7), ID(kScriptLocalID)}));
    // Listing assets keeps nothing loaded.
    EXPECT_TRUE(m_Resources->ShouldIgnoreInGarbageDependencyTracking());
    EXPECT_EQ(Object::IDToPointer(ID(1)), nullptr);
}

TEST_F(ResourcesFolderTest, LoadFindsTheFirstStoredEntryOfTheRequestedClass)
{
    const struct
    {
        const char* path;
        int classID;
        SInt64 expectedLocalID; // 0: nothing
    } cases[] = {
        {"Folder/A", kTestAssetClassID, 1},
        {"dup", kTestAssetClassID, 9},
        {"same", kTestAssetClassID, 8},
        {"same", CLASS_GameObject, kPrefabLocalID},
        // A prefab asked for with a component class gives its component.
        {"same", CLASS_Transform, kPrefabTransformLocalID},
        {"same", CLASS_Object, 8},
        {"folder/gone", CLASS_Object, 0},
        {"folder/null", CLASS_Object, 0},
        {"absent", CLASS_Object, 0},
        {"folder/a", CLASS_GameObject, 0},
    };
    for (const auto& c : cases)
    {
        Object* found = ResourcesLoad(c.path, c.classID);
        EXPECT_EQ(found != nullptr ? found->GetInstanceID() : 0, Expected(c.expectedLocalID)) << c.path << " " << c.classID;
    }
}

TEST_F(ResourcesFolderTest, LoadAllTakesAFolderItsSubfoldersAndAnEqualKey)
{
    const struct
    {
        const char* path;
        std::vector<SInt64> expected;
    } cases[] = {
        {"folder", {4, 1, 2}}, {"FOLDER/", {1, 2}}, {"folder/sub", {2}}, {"nothing", {}}, {"", {6, 9, 1, 4, 1, 2, 3, 8}},
    };
    for (const auto& c : cases)
    {
        std::vector<int> expected;
        for (SInt64 localID : c.expected)
            expected.push_back(ID(localID));
        EXPECT_EQ(IDs(ResourcesLoadAll(c.path, kTestAssetClassID)), expected) << c.path;
    }
    EXPECT_EQ(IDs(ResourcesLoadAll("same", CLASS_Transform)), std::vector<int>{m_PrefabTransformID});
}

TEST_F(ResourcesFolderTest, ScriptsAreLoadedBeforeTheOtherDependencies)
{
    TestAsset::s_WatchID = ID(kScriptLocalID);
    Object* asset = ResourcesLoad("dep/uses-script", kTestAssetClassID);
    ASSERT_NE(asset, nullptr);
    ASSERT_NE(Object::IDToPointer(ID(kScriptLocalID)), nullptr);
    TestAsset* dependency = AsAsset(Object::IDToPointer(ID(7)));
    ASSERT_NE(dependency, nullptr);
    EXPECT_TRUE(dependency->watchedWasLoaded);
}

TEST_F(ResourcesFolderTest, AnUnknownClassIsRefusedAsANullType)
{
    LogCapture log;
    EXPECT_EQ(ResourcesLoad("folder/a", -1), nullptr);
    EXPECT_TRUE(ResourcesLoadAll("folder", 100000).empty());
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(Object::IDToPointer(ID(1)), nullptr);
}
