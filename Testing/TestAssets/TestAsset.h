// The serialized asset of the loading tests and the data-folder fixture they
// share: a named object with a value and one reference, whose wake-ups on the
// loading thread and on the main thread are recorded and can be held, slowed
// down and watched; fixture files of it written by the serialized-file writer;
// and a test fixture with a fresh data folder as the current directory (as in
// the player) and a fresh persistent manager.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const int kTestAssetClassID = 297;

class TestAsset : public NamedObject
{
public:
    TestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~TestAsset() override { s_Destroyed.fetch_add(1); }

    int GetClassIDVirtualInternal() const override { return kTestAssetClassID; }
    static int GetClassIDStatic() { return kTestAssetClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();

    // Loading thread: counts the call and records the thread's name.
    void AwakeFromLoadThreaded() override;
    // Main thread: records the mode and the thread, whether s_WatchID is
    // loaded, takes s_AwakeMicros and notes the order of wake-ups.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    DECLARE_OBJECT_SERIALIZE()

    SInt32 m_Value = 0;
    PPtr<Object> m_Ref;

    std::vector<int> awakeModes;
    int awakeCount = 0;
    bool awokeOnMainThread = false;
    bool watchedWasLoaded = false;
    int threadedAwakeCount = 0;
    std::string threadName;

    // Reading an object whose value the gate holds waits until the gate
    // opens. Objects are read outside the integration mutex, so the main
    // thread can integrate meanwhile.
    static std::atomic<int> s_GateValue;
    static std::atomic<bool> s_GateOpen;
    // Set by a test: the reader dereferences m_Ref while the object is read.
    static std::atomic<bool> s_DereferenceWhileReading;
    static std::atomic<int> s_DereferencedWhileReading;
    // Main-thread state.
    static int s_AwakeMicros;
    // Set by a test: waking takes s_AwakeMicros on the ManualClock (it moves
    // the clock on) instead of spinning on the real one.
    static bool s_AwakeOnManualClock;
    static int s_WatchID;
    static double s_LongestAwakeMicros;
    static std::vector<int> s_AwakeOrder;
    // Test assets destroyed (on any thread) since the hooks were reset.
    static std::atomic<int> s_Destroyed;

    static void ResetHooks();

private:
    void WaitAtGate() const;
};

// Registers the class once per process (after the engine's classes when a
// test program needs them).
void RegisterTestAssetClass();

inline LocalSerializedObjectIdentifier LocalRef(int fileIndex, SInt64 localID)
{
    LocalSerializedObjectIdentifier local;
    local.localSerializedFileIndex = fileIndex;
    local.localIdentifierInFile = localID;
    return local;
}

// A reference written into a fixture file by an object `extra` adds: an
// instance ID of -localID names the object of that local ID in the same file.
inline int FileRef(SInt64 localID)
{
    return -static_cast<int>(localID);
}

// One object of a fixture file: a test asset, or an object of another class
// written as four zero bytes.
struct TestAssetEntry
{
    SInt64 localID;
    SInt32 value;
    LocalSerializedObjectIdentifier ref = {};
    int classID = kTestAssetClassID;
};

// Writes the entries as a version-14 file with type trees, `externals` as its
// external files. `extra` may add engine objects to the writer, recording
// instance ID -> local ID in `local` so that references between them are
// written; they are streamed when the file is written, after which `written`
// may destroy them.
void WriteTestAssetFile(const std::string& path, const std::vector<TestAssetEntry>& entries, const std::vector<std::string>& externals = {},
                        const std::function<void(SerializedFileWriter&, std::map<int, SInt64>& local)>& extra = nullptr,
                        const std::function<void()>& written = nullptr);

// A fresh data folder "<test HOME>/<prefix>-<test name>/Data" as the current
// directory and a fresh persistent manager per test; every test asset is
// unloaded and the hooks reset afterwards.
class DataFolderTest : public ::testing::Test
{
protected:
    explicit DataFolderTest(const char* prefix) : m_Prefix(prefix) {}

    static void SetUpTestSuite() { RegisterTestAssetClass(); }
    void SetUp() override;
    void TearDown() override;

    PersistentManager& Manager() { return GetPersistentManager(); }
    std::string DataPath(const std::string& name) const;
    int IDOf(const std::string& path, SInt64 localID) { return Manager().GetInstanceIDFromPathAndFileID(path, localID); }
    // The path's stream (inserted when new).
    int StreamOf(const std::string& path);
    static TestAsset* AsAsset(Object* object) { return static_cast<TestAsset*>(object); }

    const char* const m_Prefix;
    std::string m_Root;
    std::string m_DataFolder;
    std::string m_PreviousDirectory;
};
