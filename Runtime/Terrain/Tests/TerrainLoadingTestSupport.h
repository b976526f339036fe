// What the loading-thread tests of terrain data share: a data folder of their
// own with the terrain classes and the test asset registered, the preload
// manager released after each test, and a wait for the loading thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "Runtime/Misc/LoadOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Testing/TestAssets/TestAsset.h"

// True once the condition holds; false when it still does not after about ten seconds.
inline bool WaitForTerrainLoad(const std::function<bool()>& condition)
{
    for (int i = 0; i < 10000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

class TerrainLoadingFixture : public DataFolderTest
{
protected:
    explicit TerrainLoadingFixture(const char* folder) : DataFolderTest(folder) {}
    static void SetUpTestSuite()
    {
        SetUpTerrainTests();
        RegisterTestAssetClass();
    }
    void TearDown() override
    {
        ReleasePreloadManager();
        DataFolderTest::TearDown();
    }
    // Queues the file's objects 1 to 3 and starts only the loading thread (a
    // main-thread update could already integrate, and so wake on the main
    // thread, whatever the loading thread has published by then). True once
    // the loading thread has performed the operation.
    bool LoadOnTheLoadingThread(const std::string& path, LoadOperation*& operation)
    {
        operation = new LoadOperation();
        for (SInt64 local = 1; local <= 3; ++local)
            operation->GetLoadInstanceIDs().push_back(IDOf(path, local));
        GetPreloadManager().AddToQueue(operation);
        GetPreloadManager().LaunchLoadingThreadIfNeeded(false);
        LoadOperation* queued = operation;
        return WaitForTerrainLoad([&] { return queued->GetStatus() == PreloadManagerOperation::kStatusPerformed; });
    }
};
