// The terrain asset: its sorted users, the notifications (the Terrain
// component first, then the message), the destroyed flag sent before the
// generated maps go, and the wake-up's order.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
// What the walk over the users in their order gives: for each live user,
// the Terrain component's call (`what`, `value`) when it has one, then the
// message with `flags` unless `what` names a call without a message.
std::vector<TerrainEvent> ExpectedWalk(TerrainData& data, const char* what, int value, int flags, bool message = true)
{
    std::vector<TerrainEvent> events;
    for (const PPtr<Orvik::GameObject>& user : data.GetUsers())
    {
        Object* object = InstanceIDToObject(user.GetInstanceID());
        if (!object)
            continue;
        Orvik::GameObject& go = *static_cast<Orvik::GameObject*>(object);
        if (go.QueryComponentImplementation(CLASS_Terrain))
            events.push_back({go.GetName(), what, value});
        if (message)
            events.push_back({go.GetName(), "message", flags});
    }
    return events;
}
} // namespace

TEST(TerrainData, UsersAreSortedAndUnique)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    Orvik::GameObject& a = scope.MakeUser("A", true);
    Orvik::GameObject& b = scope.MakeUser("B", false);
    data.AddUser(&b);
    data.AddUser(&a);
    data.AddUser(&b);
    ASSERT_EQ(2u, data.GetUsers().size());
    EXPECT_LT(data.GetUsers()[0].GetInstanceID(), data.GetUsers()[1].GetInstanceID());
    EXPECT_TRUE(data.HasUser(&a));
    Orvik::GameObject& absent = scope.MakeUser("C", false);
    data.RemoveUser(&absent);
    EXPECT_EQ(2u, data.GetUsers().size());
    EXPECT_FALSE(data.HasUser(nullptr));
    data.AddUser(nullptr);
    EXPECT_TRUE(data.HasUser(nullptr));
    for (size_t i = 1; i < data.GetUsers().size(); ++i)
        EXPECT_LT(data.GetUsers()[i - 1].GetInstanceID(), data.GetUsers()[i].GetInstanceID());
    data.RemoveUser(&a);
    EXPECT_FALSE(data.HasUser(&a));
    EXPECT_TRUE(data.HasUser(&b));
}

TEST(TerrainData, NotificationsReachTheTerrainFirstThenEveryHandler)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    Orvik::GameObject& withTerrain = scope.MakeUser("WithTerrain", true);
    Orvik::GameObject& without = scope.MakeUser("Without", false);
    Orvik::GameObject& gone = scope.MakeUser("Gone", true);
    for (Orvik::GameObject* user : {&withTerrain, &without, &gone})
        data.AddUser(user);
    scope.Destroy(&gone);
    TerrainEvents().clear();

    data.NotifyUsers(TerrainData::kTreesChanged);
    const std::vector<TerrainEvent> expected = ExpectedWalk(data, "terrain", 2, 2);
    ASSERT_EQ(3u, expected.size());
    EXPECT_EQ(expected, TerrainEvents());
    // The destroyed user stays listed.
    EXPECT_EQ(3u, data.GetUsers().size());

    TerrainEvents().clear();
    data.NotifyUsersOnTreeUpdated(7);
    EXPECT_EQ(ExpectedWalk(data, "tree", 7, 2), TerrainEvents());
    TerrainEvents().clear();
    data.SetLightmapIndexOnUsers(3);
    EXPECT_EQ((std::vector<TerrainEvent>{{"WithTerrain", "lightmap", 3}}), TerrainEvents());
}

TEST(TerrainData, UsersJoiningOrLeavingWhileTheyAreToldDoNotUpsetTheWalk)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    Orvik::GameObject& early = scope.MakeUser("Early", false);
    Orvik::GameObject& first = scope.MakeUser("First", false);
    Orvik::GameObject& second = scope.MakeUser("Second", true);
    Orvik::GameObject& third = scope.MakeUser("Third", false);
    Orvik::GameObject& late = scope.MakeUser("Late", false);
    // The newcomer sorts after every listed user (made first or last), so a
    // walk over the live list would skip the next user and tell the newcomer.
    Orvik::GameObject& newcomer = early.GetInstanceID() > late.GetInstanceID() ? early : late;
    for (Orvik::GameObject* user : {&first, &second, &third})
        data.AddUser(user);
    const std::vector<TerrainEvent> expected = ExpectedWalk(data, "terrain", 1, 1);
    // The first user told leaves and brings another in.
    bool changed = false;
    TerrainChangedHook() = [&](int)
    {
        if (changed)
            return;
        changed = true;
        const std::string told = TerrainEvents().back().gameObject;
        Orvik::GameObject* self = told == "First" ? &first : told == "Second" ? &second : &third;
        data.RemoveUser(self);
        data.AddUser(&newcomer);
    };
    TerrainEvents().clear();
    data.NotifyUsers(TerrainData::kHeightsChanged);
    // Everyone listed when the walk started is told once; the newcomer is not.
    EXPECT_EQ(expected, TerrainEvents());
    EXPECT_EQ(3u, data.GetUsers().size());
    EXPECT_TRUE(data.HasUser(&newcomer));
    TerrainEvents().clear();
    data.NotifyUsers(TerrainData::kHeightsChanged);
    EXPECT_EQ(ExpectedWalk(data, "terrain", 1, 1), TerrainEvents());
}

TEST(TerrainData, DestroyingTheAssetTellsEveryUserBeforeTheBaseMapGoes)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    data.GetHeightmap().SetResolution(33);
    data.GetSplatDatabase().SetSplatPrototypes(dynamic_array<SplatPrototype>(kMemTempAlloc));
    const int baseMap = data.GetSplatDatabase().GetBasemap() ? data.GetSplatDatabase().GetBasemap()->GetInstanceID() : 0;
    ASSERT_NE(0, baseMap);
    Orvik::GameObject& first = scope.MakeUser("First", true);
    Orvik::GameObject& second = scope.MakeUser("Second", false);
    data.AddUser(&first);
    data.AddUser(&second);
    std::vector<bool> baseMapThere;
    TerrainChangedHook() = [&](int) { baseMapThere.push_back(InstanceIDToObject(baseMap) != nullptr); };
    TerrainEvents().clear();
    const std::vector<TerrainEvent> expected = ExpectedWalk(data, "terrain", 256, 256);
    ASSERT_EQ(3u, expected.size());
    scope.Destroy(&data);
    EXPECT_EQ(expected, TerrainEvents());
    EXPECT_EQ((std::vector<bool>{true, true}), baseMapThere);
    EXPECT_EQ(nullptr, InstanceIDToObject(baseMap));
}

TEST(TerrainData, WakingRunsItsStepsInOrder)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    data.GetHeightmap().SetResolution(33);
    CountingCollider& collider = scope.MakeCollider();
    collider.LinkTo(data.GetHeightmap());
    Orvik::GameObject& user = scope.MakeUser("User", false);
    data.AddUser(&user);
    struct Seen
    {
        int flags;
        bool baseMap;
        int rebuilds;
    };
    std::vector<Seen> seen;
    TerrainChangedHook() = [&](int flags) { seen.push_back({flags, data.GetSplatDatabase().GetBasemap() != nullptr, collider.rebuilds}); };
    data.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The splats' wake-up builds the base map; the tree prototypes refresh
    // (8), the users hear 8 again, then the colliders rebuild.
    ASSERT_EQ(2u, seen.size());
    for (const Seen& s : seen)
    {
        EXPECT_EQ(8, s.flags);
        EXPECT_TRUE(s.baseMap);
        EXPECT_EQ(0, s.rebuilds);
    }
    EXPECT_EQ(1, collider.rebuilds);
}
