// Shared fixture of the loading-operation tests: a small asset class whose
// threaded and main-thread wake-ups can be held, slowed down and watched,
// fixture files of it written by the serialized-file writer into a data
// folder (the current directory, as in the player), a fresh persistent
// manager per test, and the preload manager released (its thread joined)
// after every test.
#pragma once

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/TestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace LoadingTesting
{
const int kLoadTestAssetClassID = 297;

class LoadTestAsset : public NamedObject
{
public:
    LoadTestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~LoadTestAsset() override = default;

    int GetClassIDVirtualInternal() const override { return kLoadTestAssetClassID; }
    static int GetClassIDStatic() { return kLoadTestAssetClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(LoadTestAsset, label)(label, mode); }
    static void RegisterClass()
    {
        Object::RegisterClass(kLoadTestAssetClassID, CLASS_NamedObject, "LoadTestAsset", sizeof(LoadTestAsset), &PRODUCE, false, false);
    }

    // Loading thread: records the thread's name.
    void AwakeFromLoadThreaded() override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        threadName = name;
    }

    // Reading an object whose value the gate holds waits until the gate
    // opens. Objects are read outside the integration mutex, so the main
    // thread can integrate meanwhile.
    void WaitAtGate() const
    {
        while (m_Value == s_GateValue.load() && !s_GateOpen.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    // Main thread: takes s_AwakeMicros, records whether s_WatchID is loaded
    // and how long the wake-up took.
    void AwakeFromLoad(AwakeFromLoadMode) override
    {
        const auto start = std::chrono::steady_clock::now();
        ++awakeCount;
        watchedWasLoaded = s_WatchID != 0 && Object::IDToPointer(s_WatchID) != nullptr;
        if (s_AwakeMicros > 0)
        {
            // Busy wait: a sleep may overshoot far more than the slice on a loaded machine.
            while (std::chrono::steady_clock::now() - start < std::chrono::microseconds(s_AwakeMicros))
            {
            }
        }
        const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (micros > s_LongestAwakeMicros)
            s_LongestAwakeMicros = micros;
        s_AwakeOrder.push_back(GetInstanceID());
    }

    DECLARE_OBJECT_SERIALIZE()

    SInt32 m_Value = 0;
    PPtr<Object> m_Ref;

    std::string threadName;
    int awakeCount = 0;
    bool watchedWasLoaded = false;

    static std::atomic<int> s_GateValue;
    static std::atomic<bool> s_GateOpen;
    // Main-thread state.
    static int s_AwakeMicros;
    static int s_WatchID;
    static double s_LongestAwakeMicros;
    static std::vector<int> s_AwakeOrder;

    static void ResetHooks()
    {
        s_GateValue = -1;
        s_GateOpen = false;
        s_AwakeMicros = 0;
        s_WatchID = 0;
        s_LongestAwakeMicros = 0.0;
        s_AwakeOrder.clear();
    }
};

inline std::atomic<int> LoadTestAsset::s_GateValue{-1};
inline std::atomic<bool> LoadTestAsset::s_GateOpen{false};
inline int LoadTestAsset::s_AwakeMicros = 0;
inline int LoadTestAsset::s_WatchID = 0;
inline double LoadTestAsset::s_LongestAwakeMicros = 0.0;
inline std::vector<int> LoadTestAsset::s_AwakeOrder;

template <class TransferFunction> void LoadTestAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Ref, "m_Ref");
    if constexpr (TransferFunction::IsReading())
        WaitAtGate();
}

inline void RegisterLoadTestAssetClass()
{
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;
    if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
        RegisterAllClasses();
    RegisterInitializeClassCallback(kLoadTestAssetClassID, &LoadTestAsset::RegisterClass, nullptr, nullptr, nullptr);
    Object::InitializeAllClasses();
}

struct AssetEntry
{
    SInt64 localID;
    SInt32 value;
    // Local ID of another object in the same file, 0 for none.
    SInt64 ref = 0;
    // Other classes are written as an empty named object.
    int classID = kLoadTestAssetClassID;
};

inline LocalSerializedObjectIdentifier LocalRef(SInt64 localID)
{
    LocalSerializedObjectIdentifier local;
    local.localSerializedFileIndex = 0;
    local.localIdentifierInFile = localID;
    return local;
}

// A reference written into a fixture file: an instance ID of -localID
// names the object of that local ID in the same file.
inline int FileRef(SInt64 localID)
{
    return -static_cast<int>(localID);
}

// Writes the assets as a version-14 file with type trees. `extra` may add
// engine objects to the writer, recording instance ID -> local ID in `local`
// so that references between them are written; they are streamed when the
// file is written, after which `written` may destroy them.
inline void WriteAssetFile(const std::string& path, const std::vector<AssetEntry>& assetEntries,
                           const std::function<void(SerializedFileWriter&, std::map<int, SInt64>& local)>& extra = nullptr,
                           const std::function<void()>& written = nullptr)
{
    SerializedFileWriter writer(14, false, true);
    std::map<int, SInt64> local;
    std::vector<LoadTestAsset*> assets;
    for (const AssetEntry& entry : assetEntries)
    {
        if (entry.classID != kLoadTestAssetClassID)
        {
            writer.AddRawObject(entry.localID, entry.classID, std::vector<UInt8>(4, 0));
            continue;
        }
        LoadTestAsset* asset = ORVIK_NEW(LoadTestAsset, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(asset);
        asset->m_Value = entry.value;
        asset->m_Ref.SetInstanceID(entry.ref != 0 ? FileRef(entry.ref) : 0);
        assets.push_back(asset);
        writer.AddObject(entry.localID, *asset);
    }
    if (extra)
        extra(writer, local);
    writer.SetReferenceResolver(
        [&local](int token)
        {
            if (token < 0)
                return LocalRef(-static_cast<SInt64>(token));
            std::map<int, SInt64>::const_iterator found = local.find(token);
            return found != local.end() ? LocalRef(found->second) : LocalSerializedObjectIdentifier();
        });
    std::string error;
    EXPECT_TRUE(writer.WriteToFile(path, &error)) << error;
    for (LoadTestAsset* asset : assets)
        DestroySingleObject(asset);
    if (written)
        written();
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

class LoadingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterLoadTestAssetClass(); }

    void SetUp() override
    {
        LoadTestAsset::ResetHooks();
        m_Root = AppendPathName(GetTestHome(), "load-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        m_DataFolder = AppendPathName(m_Root, "Data");
        ASSERT_TRUE(CreateDirectoryRecursive(m_DataFolder));
        m_PreviousDirectory = FileSystem::SetCurrentDirectory(m_DataFolder);
        InitPathNamePersistentManager();
        ASSERT_NE(GetPersistentManagerPtr(), nullptr);
    }

    void TearDown() override
    {
        // Never leave a held loading thread behind.
        LoadTestAsset::s_GateOpen = true;
        ReleasePreloadManager();
        std::vector<Object*> objects;
        Object::FindObjectsOfType(kLoadTestAssetClassID, &objects, false);
        for (Object* object : objects)
            UnloadObject(object);
        CleanupPersistentManager();
        FileSystem::SetCurrentDirectory(m_PreviousDirectory);
        LoadTestAsset::ResetHooks();
    }

    PersistentManager& Manager() { return GetPersistentManager(); }
    std::string DataPath(const std::string& name) const { return AppendPathName(m_DataFolder, name); }
    int IDOf(const std::string& path, SInt64 localID) { return Manager().GetInstanceIDFromPathAndFileID(path, localID); }
    static LoadTestAsset* AsAsset(Object* object) { return static_cast<LoadTestAsset*>(object); }

    std::string m_Root;
    std::string m_DataFolder;
    std::string m_PreviousDirectory;
};
} // namespace LoadingTesting
