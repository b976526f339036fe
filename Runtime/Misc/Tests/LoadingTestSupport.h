// Shared fixture of the loading-operation tests: the test asset's data folder
// and persistent manager (see Testing/TestAssets/TestAsset.h), and the preload manager
// released (its thread joined) after every test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Testing/TestAssets/TestAsset.h"

// The engine's classes and the test asset, once per process.
inline void RegisterLoadingTestClasses()
{
    if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
        RegisterAllClasses();
    RegisterTestAssetClass();
}

// Runs the predicate every millisecond for up to ten seconds.
inline bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 10000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// Calls UpdatePreloading (one frame each) until the operation is done.
inline int RunFramesUntilDone(AsyncOperation& operation, int maxFrames = 100000)
{
    int frames = 0;
    while (!operation.IsDone() && frames < maxFrames)
    {
        GetPreloadManager().UpdatePreloading();
        ++frames;
        if (!operation.IsDone())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return frames;
}

// The coroutine an operation resumes when it is done: the targets it was
// resumed with, and how often its cleanup ran.
struct Waiter
{
    std::vector<Object*> calls;
    int cleanups = 0;
    static void Resume(Object* target, void* data) { static_cast<Waiter*>(data)->calls.push_back(target); }
    static void Cleanup(void* data) { ++static_cast<Waiter*>(data)->cleanups; }
};

class LoadingTest : public DataFolderTest
{
protected:
    LoadingTest() : DataFolderTest("load") {}

    static void SetUpTestSuite() { RegisterLoadingTestClasses(); }

    void TearDown() override
    {
        // Never leave a held loading thread behind.
        TestAsset::s_GateOpen = true;
        ReleasePreloadManager();
        DataFolderTest::TearDown();
    }
};
