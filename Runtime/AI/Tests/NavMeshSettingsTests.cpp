// The project's navigation areas (names, costs, their stored form) and a
// scene's navigation settings: the wake that loads the scene's asset, the
// additive loads whose assets the active settings take over, the older
// stored form, and the loaded assets reported as references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Makes an object registered under an instance ID, which is what lets LoadAdditively look it up
// later. The cast is unchecked and relies on the class ID being that of T. The caller destroys the
// result and calls AwakeFromLoad itself where the wake matters.
template <class T> T& Produce()
{
    return *static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
}

// The stored areas: a count, then each name (a string) and cost.
dynamic_array<UInt8> StoredAreas(const std::vector<std::pair<std::string, float>>& areas)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    AppendRaw(bytes, static_cast<int32_t>(areas.size()));
    for (const auto& area : areas)
    {
        AppendRaw(bytes, static_cast<int32_t>(area.first.size()));
        bytes.insert(bytes.end(), area.first.begin(), area.first.end());
        // Pads the name to a multiple of four from the start of the buffer. For "Water" as the
        // first area, the count and length take 8 bytes, the letters reach 13, three zeros reach
        // 16 and the cost ends at 20.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        AppendRaw(bytes, area.second);
    }
    return bytes;
}

// Reads the stored list over a newly made object, so areas the list does not reach show what the
// object started with. The caller destroys the result.
NavMeshAreas& AreasFrom(const std::vector<std::pair<std::string, float>>& stored)
{
    NavMeshAreas& areas = Produce<NavMeshAreas>();
    const dynamic_array<UInt8> bytes = StoredAreas(stored);
    // All bytes must be consumed, including those of entries beyond the areas the object can hold.
    EXPECT_EQ(ReadObjectFromBytes<false>(areas, bytes), bytes.size());
    return areas;
}

// Fixtures for different x have the same bake parameters but tiles in different places, so their
// assets can be loaded side by side.
NavMeshFixture FixtureAt(int x)
{
    NavMeshFixture fixture;
    fixture.params = NavMeshFixtureParams();
    fixture.tiles = {OneQuadTile(x, 0)};
    return fixture;
}

// The active scene's settings in their context slot for the test's length.
class NavMeshSceneSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from an empty manager, so layer counts and load handles in the tests begin
        // afresh.
        GetNavMeshManager().Cleanup();
        m_Saved = GetManagerPtrFromContext(ManagerContext::kNavMeshSettings);
        active = &Produce<NavMeshSettings>();
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, active);
    }
    void TearDown() override
    {
        // The slot gets its earlier occupant back before active is destroyed, so the context never
        // points at a dead object. The assets go next and the manager is cleaned up last.
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, m_Saved);
        DestroySingleObject(active);
        for (NavMeshData* asset : m_Assets)
            DestroySingleObject(asset);
        GetNavMeshManager().Cleanup();
    }

    NavMeshData& Asset(const NavMeshFixture& fixture)
    {
        // The fixture owns the asset and destroys it in TearDown, so a test must not destroy it.
        // The reference returned is to the asset itself and stays good when the vector grows.
        m_Assets.push_back(MakeNavMeshData(fixture));
        return *m_Assets.back();
    }
    // An additive scene's settings naming the asset, handed to the load's
    // before-awake callback; true when the settings were destroyed.
    bool LoadAdditively(const std::string& path, NavMeshData& asset, int mode = 1)
    {
        NavMeshSettings& added = Produce<NavMeshSettings>();
        added.SetNavMeshData(&asset);
        // Taken before the callback, which may destroy the settings; afterwards the reference can
        // no longer be asked for it.
        const int id = added.GetInstanceID();
        AwakeFromLoadQueue queue(kMemTempAlloc);
        queue.Add(added);
        PostLoadLevelAdditiveStatic(path, queue, mode);
        // Looks the ID up and leaves the object alone, since it may be gone by now.
        const bool destroyed = Object::IDToPointer(id) == nullptr;
        // Settings that survive are destroyed here, because a second settings object left alive
        // would keep the active one from loading its asset when it wakes.
        if (!destroyed)
            DestroySingleObject(&added);
        return destroyed;
    }

    // A test may destroy and replace this, but it must leave a live object here for TearDown to
    // destroy.
    NavMeshSettings* active = nullptr;
    std::vector<NavMeshData*> m_Assets;

private:
    // Held only to be put back in the slot; the fixture does not own it.
    Object* m_Saved = nullptr;
};

// Records each reference a transfer visits, in order and with repeats. Returning the ID unchanged
// means the visit rewrites no reference.
class IDCollector final : public InstanceIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, TransferMetaFlags) override
    {
        ids.push_back(instanceID);
        return instanceID;
    }
    std::vector<int> ids;
};
} // namespace

TEST(NavMeshAreas, AreasAreFoundByTheirExactNameAndDefaultStandsForWalkable)
{
    NavMeshAreas& areas = Produce<NavMeshAreas>();
    const struct
    {
        const char* name;
        int area;
        bool warns;
    } cases[] = {
        {"Walkable", 0, false},  {"Not Walkable", 1, false}, {"Jump", 2, false},
        {"walkable", -1, false}, {"Default", 0, true},       {"", 3, false},
    };
    for (const auto& c : cases)
    {
        // A new capture for each name, so a warning from one case is not counted in the next. The
        // lookup is exact: "walkable" gives -1, and the empty name finds area 3, the first one
        // without a name.
        LogCapture log;
        EXPECT_EQ(areas.GetAreaFromName(c.name), c.area) << c.name;
        EXPECT_EQ(log.Count("The area name 'Default' is obsolete, please use 'Walkable' instead.", LogType_Warning), c.warns ? 1 : 0)
            << c.name;
    }
    EXPECT_EQ(areas.GetAreaCost(2), 2.0f);
    // Only named areas are listed: three, although the object holds 32.
    EXPECT_EQ(areas.GetAreaNames().size(), 3u);
    DestroySingleObject(&areas);

    // An area really named "Default" is found as it is.
    NavMeshAreas& named = AreasFrom({{"Walkable", 1.0f}, {"Default", 4.0f}});
    LogCapture log;
    // A real match comes before the old meaning of "Default", so the result is index 1, not 0, and
    // nothing is logged.
    EXPECT_EQ(named.GetAreaFromName("Default"), 1);
    EXPECT_EQ(log.Count("obsolete"), 0);
    DestroySingleObject(&named);
}

TEST(NavMeshAreas, StoredAreasReplaceTheFirst32AndAStoredDefaultReadsWalkable)
{
    std::vector<std::pair<std::string, float>> forty;
    for (int i = 0; i < 40; ++i)
        forty.push_back({"Area " + std::to_string(i), static_cast<float>(i)});
    // Only the first entry gets the old name, to see it turned into "Walkable" on reading.
    forty[0].first = "Default";
    NavMeshAreas& many = AreasFrom(forty);
    EXPECT_EQ(many.GetArea(0).name, "Walkable");
    // Index 31 is the last that fits. Entries 32 to 39 are read and dropped, as AreasFrom has
    // already checked that the whole list was consumed.
    EXPECT_EQ(many.GetArea(31).name, "Area 31");
    EXPECT_EQ(many.GetAreaCost(31), 31.0f);
    DestroySingleObject(&many);

    // A shorter list: the other areas keep what they had (the defaults).
    NavMeshAreas& few = AreasFrom({{"Ground", 1.5f}, {"Water", 5.0f}, {"Air", 9.0f}});
    EXPECT_EQ(few.GetArea(1).name, "Water");
    EXPECT_EQ(few.GetAreaCost(2), 9.0f);
    // Three entries fill areas 0 to 2, so area 3 still has its starting cost of 1 and its empty
    // name.
    EXPECT_EQ(few.GetAreaCost(3), 1.0f);
    EXPECT_EQ(few.GetArea(3).name, "");
    DestroySingleObject(&few);

    // Written, always all 32; and read back through the type tree.
    NavMeshAreas& areas = Produce<NavMeshAreas>();
    areas.SetAreaCost(7, 3.25f);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(areas);
    int32_t count;
    // Copied out because the buffer is plain bytes; the count is the first thing in it.
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 32);
    TypeTree tree;
    GenerateObjectTree(areas, tree);
    NavMeshAreas& back = Produce<NavMeshAreas>();
    SafeReadObjectFromBytes(back, tree, bytes);
    // The object read into was newly made and never given this cost, so 3.25 can only have come
    // through the data.
    EXPECT_EQ(back.GetAreaCost(7), 3.25f);
    EXPECT_EQ(back.GetArea(2).name, "Jump");
    DestroySingleObject(&back);
    DestroySingleObject(&areas);
}

TEST_F(NavMeshSceneSettings, AreaCostsOutOfRangeAreRefusedAndOthersReachTheCrowd)
{
    // A mesh has to be loaded first, so that there is a crowd for the cost to reach.
    ASSERT_NE(GetNavMeshManager().LoadData(Asset(FixtureAt(0))), 0);
    NavMeshAreas& areas = Produce<NavMeshAreas>();
    {
        LogCapture log;
        areas.SetAreaCost(32, 9.0f);
        EXPECT_EQ(areas.GetAreaCost(32), 0.0f);
        // One error from the setter and one from the getter, since both check the index; the
        // getter then returns 0.
        EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Index out of bounds", "Index out of bounds"}));
    }
    // Shows that the refused 9 did not land in some valid area instead.
    for (unsigned area = 0; area < NavMeshAreas::kAreaCount; ++area)
        EXPECT_NE(areas.GetAreaCost(area), 9.0f) << area;
    areas.SetAreaCost(5, 3.0f);
    EXPECT_EQ(GetNavMeshManager().GetCrowdSystem()->GetDefaultAreaCost(5), 3.0f);
    DestroySingleObject(&areas);
}

TEST_F(NavMeshSceneSettings, TheOnlySettingsLoadTheirAssetWhenTheyWake)
{
    NavMeshData& asset = Asset(FixtureAt(0));
    active->SetNavMeshData(&asset);
    // A second settings object: the wake loads nothing.
    NavMeshSettings& other = Produce<NavMeshSettings>();
    active->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(GetNavMeshManager().GetInternalNavMesh(), nullptr);
    // With the second object gone, the same wake call that did nothing before now loads the asset.
    DestroySingleObject(&other);
    active->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(active->GetLoadedScenes().size(), 1u);
    EXPECT_EQ(GetNavMeshManager().GetLayers().size(), 1u);

    // Settings whose asset is gone clean the manager up.
    NavMeshData& gone = *MakeNavMeshData(FixtureAt(1));
    active->SetNavMeshData(&gone);
    // Naming another asset empties the manager straight away, without a wake.
    EXPECT_EQ(GetNavMeshManager().GetInternalNavMesh(), nullptr);
    // Loads a mesh directly, so that the wake below has something to clean up; without it the null
    // check would pass for no reason.
    ASSERT_EQ(GetNavMeshManager().LoadData(asset), 1);
    DestroySingleObject(&gone);
    active->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(GetNavMeshManager().GetInternalNavMesh(), nullptr);
    EXPECT_TRUE(active->GetLoadedScenes().empty());
}

TEST_F(NavMeshSceneSettings, AnAddedScenesAssetIsLoadedOnceByTheActiveSettingsAndItsSettingsGo)
{
    NavMeshData& added = Asset(FixtureAt(1));
    EXPECT_TRUE(LoadAdditively("Assets/Added.scene", added));
    // The second load of the same path still destroys the added settings, but adds neither a
    // record nor a layer.
    EXPECT_TRUE(LoadAdditively("Assets/Added.scene", added));
    ASSERT_EQ(active->GetLoadedScenes().size(), 1u);
    EXPECT_EQ(active->GetLoadedScenes().begin()->first, "Assets/Added.scene");
    EXPECT_EQ(GetNavMeshManager().GetLayers().size(), 1u);

    // A single load does not run the callback's work.
    NavMeshData& single = Asset(FixtureAt(2));
    // False means the callback left the added settings alive, and the helper then destroyed them.
    // The asset is not taken over either, so the count stays at one.
    EXPECT_FALSE(LoadAdditively("Assets/Single.scene", single, 0));
    EXPECT_EQ(active->GetLoadedScenes().size(), 1u);

    // The active settings' cleanup unloads what they took over.
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, nullptr);
    DestroySingleObject(active);
    // A replacement, so that TearDown has a live object to destroy.
    active = &Produce<NavMeshSettings>();
    EXPECT_EQ(GetNavMeshManager().GetInternalNavMesh(), nullptr);
}

TEST_F(NavMeshSceneSettings, AnAddedSceneOfOtherBakeSettingsIsRefusedAndNotRecorded)
{
    NavMeshFixture other = FixtureAt(1);
    // Only the walkable height differs. The tile lies beside the loaded one, so an overlap cannot
    // be the reason for the refusal.
    other.params.walkableHeight = 3.0f;
    active->SetNavMeshData(&Asset(FixtureAt(0)));
    active->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(active->GetLoadedScenes().size(), 1u);
    LogCapture log;
    // Still true: the added settings are destroyed whether or not their asset could be loaded.
    EXPECT_TRUE(LoadAdditively("Assets/Other.scene", Asset(other)));
    EXPECT_EQ(log.Count("NavMeshes must be baked using identical bake settings."), 1);
    EXPECT_EQ(active->GetLoadedScenes().size(), 1u);
    EXPECT_EQ(active->GetLoadedScenes().count("Assets/Other.scene"), 0u);
}

TEST(NavMeshSettingsStoredForm, VersionOneSettingsNamingTheOldAssetAskForARebake)
{
    // Version 1 stored m_NavMesh, a reference to the older asset.
    TypeTree tree;
    // The tree is put together by hand to describe stored data with a single field, a reference
    // made of two numbers.
    tree.AssignTypeString(tree.Root(), "NavMeshSettings");
    tree.AssignNameString(tree.Root(), "Base");
    const TypeTreeIterator old = tree.AddChild(tree.Root());
    tree.AssignTypeString(old, "PPtr<NavMeshObsolete>");
    tree.AssignNameString(old, "m_NavMesh");
    for (const char* field : {"m_FileID", "m_PathID"})
    {
        const TypeTreeIterator child = tree.AddChild(old);
        // The third character tells the two names apart: F in m_FileID gives a 4-byte int, P in
        // m_PathID an 8-byte SInt64.
        tree.AssignTypeString(child, field[2] == 'F' ? "int" : "SInt64");
        tree.AssignNameString(child, field);
        tree.GetNodeMutable(child).m_ByteSize = field[2] == 'F' ? 4 : 8;
    }
    int index = 0;
    RecalculateTypeTreeByteSize(tree, tree.Root(), index);
    // The file number alone separates the cases: 0 with path 0 is an empty reference and stays
    // quiet, while 77 names something and brings the message.
    for (int32_t reference : {0, 77})
    {
        dynamic_array<UInt8> bytes(kMemTempAlloc);
        AppendRaw(bytes, reference);
        // Follows the 4-byte file number with no padding, as the tree describes it: 12 bytes in
        // all.
        AppendRaw(bytes, static_cast<int64_t>(0));
        NavMeshSettings& settings = Produce<NavMeshSettings>();
        LogCapture log;
        SafeReadObjectFromBytes(settings, tree, bytes);
        EXPECT_EQ(log.Count("NavMesh asset format has changed. Please rebake the NavMesh data."), reference != 0 ? 1 : 0);
        // The old reference is not carried over, whether it was empty or not.
        EXPECT_EQ(settings.GetNavMeshData(), nullptr);
        DestroySingleObject(&settings);
    }
}

TEST_F(NavMeshSceneSettings, ReferenceVisitorsWithTheFlagAlsoSeeEveryLoadedAsset)
{
    NavMeshData& first = Asset(FixtureAt(0));
    NavMeshData& second = Asset(FixtureAt(1));
    // Set before the loads, because naming an asset can empty the manager and would undo them.
    active->SetNavMeshData(&second);
    // The second asset is loaded first, so the order of loading differs from the order in which
    // the assets were made.
    ASSERT_EQ(GetNavMeshManager().LoadData(second), 1);
    ASSERT_EQ(GetNavMeshManager().LoadData(first), 2);
    // Without the flag only the settings' own reference is seen. With it, the loaded assets follow
    // in rising order of ID, so the second asset appears twice. The min and max spare the test
    // from assuming which asset got the lower ID.
    const struct
    {
        uint32_t flags;
        std::vector<int> expected;
    } cases[] = {
        {0, {second.GetInstanceID()}},
        {0x02000000,
         {second.GetInstanceID(), std::min(first.GetInstanceID(), second.GetInstanceID()),
          std::max(first.GetInstanceID(), second.GetInstanceID())}},
    };
    for (const auto& c : cases)
    {
        IDCollector collector;
        RemapPPtrTransfer transfer(static_cast<TransferInstructionFlags>(c.flags), false);
        transfer.SetGenerateIDFunctor(&collector);
        active->VirtualRedirectTransfer(transfer);
        // Compares order and repeats too, not just which assets were seen.
        EXPECT_EQ(collector.ids, c.expected) << c.flags;
    }
}
