/*
 * Checks the callback lists and the frame-loop slot table for order, capacity and memory layout.
 * Numbered callbacks append their number to one shared vector, so after an Invoke it shows which
 * entries ran and in what order. The vector outlives each test, so it must be cleared before every
 * Invoke that is checked.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"

namespace
{
std::vector<int> s_Calls;

// Each N gives a separate function with its own address, which is how a list tells the callbacks
// apart.
template <int N> void Plain()
{
    s_Calls.push_back(N);
}

// The comma fold runs left to right, so in an empty list the first number lands in entry 0.
template <int... N> void RegisterAll(CallbackArray<GlobalCallbacks::PlainCallback>& list)
{
    (list.Register(Plain<N>), ...);
}

std::string s_ScenePath;
int s_LoadingMode = -1;
void SceneAwake(const std::string& path, AwakeFromLoadQueue&, int mode)
{
    s_ScenePath = path;
    s_LoadingMode = mode;
}
} // namespace

TEST(GlobalCallbacks, ListsTakeTheFirstFreeEntryAndCallInOrder)
{
    // The braces null the entries; without them Register could find no free one.
    CallbackArray<GlobalCallbacks::PlainCallback> list{};
    RegisterAll<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19>(list);
    // A 21st registration is dropped.
    EXPECT_FALSE(list.Register(Plain<20>));
    EXPECT_FALSE(list.Contains(Plain<20>));

    // A cleared entry is taken by the next registration.
    list.Unregister(Plain<4>);
    list.Unregister(Plain<2>);
    // Entries 2 and 4 are free and the scan starts at 0, so Plain<20> takes 2 and Plain<21> takes
    // 4, although 4 was cleared first.
    EXPECT_TRUE(list.Register(Plain<20>));
    EXPECT_TRUE(list.Register(Plain<21>));
    EXPECT_FALSE(list.Register(Plain<22>));

    s_Calls.clear();
    list.Invoke();
    EXPECT_EQ(s_Calls, (std::vector<int>{0, 1, 20, 3, 21, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

TEST(GlobalCallbacks, UnregisterClearsEveryEntryHoldingTheCallback)
{
    CallbackArray<GlobalCallbacks::PlainCallback> list{};
    list.Register(Plain<1>);
    list.Register(Plain<2>);
    list.Register(Plain<1>);
    list.Unregister(Plain<1>);
    s_Calls.clear();
    list.Invoke();
    EXPECT_EQ(s_Calls, std::vector<int>{2});
}

TEST(GlobalCallbacks, GlobalListsStartEmptyAndPassTheirArguments)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    EXPECT_EQ(&callbacks, &gGlobalCallback);
    EXPECT_EQ(sizeof(GlobalCallbacks), 17 * 20 * sizeof(void*));
    s_Calls.clear();
    callbacks.playerQuit.Invoke();
    EXPECT_TRUE(s_Calls.empty());

    // The lists only pass the queue on; any storage stands in for it here.
    alignas(16) unsigned char queueStorage[16] = {};
    AwakeFromLoadQueue& queue = *reinterpret_cast<AwakeFromLoadQueue*>(queueStorage);
    callbacks.beforeSceneAwake.Register(SceneAwake);
    callbacks.beforeSceneAwake.Invoke(std::string("level1"), queue, 1);
    EXPECT_EQ(s_ScenePath, "level1");
    EXPECT_EQ(s_LoadingMode, 1);
    // This list is global, so the callback is removed again to leave it empty for other tests.
    callbacks.beforeSceneAwake.Unregister(SceneAwake);
    EXPECT_FALSE(callbacks.beforeSceneAwake.Contains(SceneAwake));
}

TEST(PlayerLoopCallbacks, SlotsStartEmptyInTheirFixedOrder)
{
    const unsigned char zeros[sizeof(PlayerLookCallbacks)] = {};
    // Holds only while nothing in the test program has filled a slot.
    EXPECT_EQ(std::memcmp(&gPlayerLoopCallbacks, zeros, sizeof(zeros)), 0);

    const struct
    {
        size_t offset;
        size_t slot;
    } slots[] = {
        {offsetof(PlayerLookCallbacks, AIUpdate), 0},
        {offsetof(PlayerLookCallbacks, PhysicsFixedUpdate), 6},
        {offsetof(PlayerLookCallbacks, Physics2DFixedUpdate), 12},
        {offsetof(PlayerLookCallbacks, CanvasmanagerEmitScreenSpaceCameraGeometry), 16},
        {offsetof(PlayerLookCallbacks, WillRenderCanvases), 20},
        {offsetof(PlayerLookCallbacks, TextRenderingGarbageCollect), 23},
        {offsetof(PlayerLookCallbacks, NScreenUpdate), 29},
    };
    // With 8-byte pointers, slot 6 must lie at offset 48.
    for (const auto& entry : slots)
        EXPECT_EQ(entry.offset, entry.slot * sizeof(void*)) << entry.slot;
}
