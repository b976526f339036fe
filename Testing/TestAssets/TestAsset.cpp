/*
 * Test assets are written to a file by the real writer, loaded back, and left to report what
 * happened to them. WriteTestAssetFile builds temporary assets and streams them. On loading,
 * Transfer reads the fields and may stop at the gate, and the two wake-up methods then record
 * thread, mode and order on the asset and in static hooks. Those hooks are shared by the whole
 * process, so DataFolderTest resets them before and after each test. It also opens the gate before
 * tearing anything down.
 */
#include "Testing/TestAssets/TestAsset.h"

#include <pthread.h>

#include <chrono>
#include <climits>
#include <thread>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/ManualClock.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/TestSupport.h"

// An asset is held when its value equals this one and the gate is closed. Both defaults together
// therefore hold an asset whose value is -1.
std::atomic<int> TestAsset::s_GateValue{-1};
std::atomic<bool> TestAsset::s_GateOpen{false};
std::atomic<bool> TestAsset::s_DereferenceWhileReading{false};
std::atomic<int> TestAsset::s_DereferencedWhileReading{0};
int TestAsset::s_AwakeMicros = 0;
bool TestAsset::s_AwakeOnManualClock = false;
int TestAsset::s_WatchID = 0;
double TestAsset::s_LongestAwakeMicros = 0.0;
std::vector<int> TestAsset::s_AwakeOrder;
std::atomic<int> TestAsset::s_Destroyed{0};

Object* TestAsset::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(TestAsset, label)(label, mode);
}

void TestAsset::RegisterClass()
{
    Object::RegisterClass(kTestAssetClassID, CLASS_NamedObject, "TestAsset", sizeof(TestAsset), &PRODUCE, false, false);
}

void TestAsset::AwakeFromLoadThreaded()
{
    ++threadedAwakeCount;
    // The buffer starts zeroed, so threadName ends up empty when the name cannot be fetched.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    threadName = name;
}

void TestAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    const auto start = std::chrono::steady_clock::now();
    awakeModes.push_back(mode);
    ++awakeCount;
    awokeOnMainThread = Thread::CurrentThreadIsMainThread();
    // An ID of 0 means that nothing is watched. The lookup happens during the wake-up itself, so
    // the flag tells whether the other object was already there at that moment.
    watchedWasLoaded = s_WatchID != 0 && Object::IDToPointer(s_WatchID) != nullptr;
    if (s_AwakeMicros > 0 && s_AwakeOnManualClock)
    {
        // The clock takes seconds: 2000 microseconds move it on by 0.002. The longest wake-up then
        // becomes the configured figure rather than a measured one, which keeps the result
        // independent of machine load.
        ManualClock::Advance(s_AwakeMicros / 1e6);
        if (s_AwakeMicros > s_LongestAwakeMicros)
            s_LongestAwakeMicros = s_AwakeMicros;
        s_AwakeOrder.push_back(GetInstanceID());
        return;
    }
    if (s_AwakeMicros > 0)
    {
        // Busy wait: a sleep may overshoot far more than the slice on a loaded machine.
        while (std::chrono::steady_clock::now() - start < std::chrono::microseconds(s_AwakeMicros))
        {
        }
    }
    // Measured from the top of the method, so the bookkeeping counts as well as the spin. Without
    // a configured delay this is simply the real cost of the wake-up.
    const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (micros > s_LongestAwakeMicros)
        s_LongestAwakeMicros = micros;
    s_AwakeOrder.push_back(GetInstanceID());
}

void TestAsset::WaitAtGate() const
{
    // Both atomics are read again on every pass, so a waiting reader is released by opening the
    // gate or by changing s_GateValue, at the latest about one sleep later.
    while (m_Value == s_GateValue.load() && !s_GateOpen.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void TestAsset::ResetHooks()
{
    s_GateValue = -1;
    s_GateOpen = false;
    s_DereferenceWhileReading = false;
    s_DereferencedWhileReading = 0;
    s_AwakeMicros = 0;
    s_AwakeOnManualClock = false;
    s_WatchID = 0;
    s_LongestAwakeMicros = 0.0;
    s_AwakeOrder.clear();
    s_Destroyed = 0;
}

// Reading and writing share this one function, so the order of the fields here is also their order
// in the file. m_Value has to be transferred before WaitAtGate, which compares it with the gate's
// value.
template <class TransferFunction> void TestAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Ref, "m_Ref");
    // Decided at compile time, so transfers that do not read neither touch the hooks nor block at
    // the gate.
    if constexpr (TransferFunction::IsReading())
    {
        if (s_DereferenceWhileReading.load())
        {
            // The conversion to a plain pointer is what resolves the reference, here in the middle
            // of reading its owner. Only references that resolve to an object are counted. It
            // comes before the gate, so a held asset has already done its lookup.
            Object* target = m_Ref;
            s_DereferencedWhileReading += target != nullptr ? 1 : 0;
        }
        WaitAtGate();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(TestAsset)

void RegisterTestAssetClass()
{
    // Each test suite built on the fixture calls this, and the class must be registered only once.
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;
    RegisterInitializeClassCallback(kTestAssetClassID, &TestAsset::RegisterClass, nullptr, nullptr, nullptr);
    Object::InitializeAllClasses();
}

void WriteTestAssetFile(const std::string& path, const std::vector<TestAssetEntry>& entries, const std::vector<std::string>& externals,
                        const std::function<void(SerializedFileWriter&, std::map<int, SInt64>& local)>& extra,
                        const std::function<void()>& written)
{
    SerializedFileWriter writer(14, false, true);
    for (const std::string& external : externals)
        writer.AddExternal(FileIdentifier(external, OrvikGUID(), 0));

    // Each asset's reference holds a token the resolver turns back into the
    // identifier; tokens lie far below the FileRef range.
    const int kFirstToken = INT_MIN / 2;
    std::map<int, LocalSerializedObjectIdentifier> refs;
    std::map<int, SInt64> local;
    std::vector<TestAsset*> assets;
    for (const TestAssetEntry& entry : entries)
    {
        if (entry.classID != kTestAssetClassID)
        {
            // The entry's value and reference are ignored for other classes.
            writer.AddRawObject(entry.localID, entry.classID, std::vector<UInt8>(4, 0));
            continue;
        }
        TestAsset* asset = ORVIK_NEW(TestAsset, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(asset);
        asset->m_Value = entry.value;
        if (entry.ref.localIdentifierInFile != 0)
        {
            // The size is taken before the insertion, so the first reference gets -1073741824, the
            // second -1073741823, and so on without repeats.
            const int token = kFirstToken + static_cast<int>(refs.size());
            refs[token] = entry.ref;
            asset->m_Ref.SetInstanceID(token);
        }
        assets.push_back(asset);
        writer.AddObject(entry.localID, *asset);
    }
    if (extra)
        extra(writer, local);
    // The lambda holds refs and local by reference, so both must live until WriteToFile returns.
    writer.SetReferenceResolver(
        [&refs, &local](int token)
        {
            // Tokens are looked up first because they are negative too, and would otherwise be
            // taken for a FileRef.
            std::map<int, LocalSerializedObjectIdentifier>::const_iterator ref = refs.find(token);
            if (ref != refs.end())
                return ref->second;
            // A FileRef is undone here: -7 becomes local ID 7 in this same file. The value is
            // widened before it is negated.
            if (token < 0)
                return LocalRef(0, -static_cast<SInt64>(token));
            std::map<int, SInt64>::const_iterator found = local.find(token);
            // Other IDs are those that `extra` recorded. One it did not record is written as an
            // empty reference.
            return found != local.end() ? LocalRef(0, found->second) : LocalSerializedObjectIdentifier();
        });
    std::string error;
    // A failed write is only noted and does not end the function, so the assets below are still
    // destroyed and `written` still runs.
    EXPECT_TRUE(writer.WriteToFile(path, &error)) << error;
    // The assets must outlive the write, which streams them. Their destructors add to s_Destroyed,
    // which matters to a test that checks the count afterwards.
    for (TestAsset* asset : assets)
        DestroySingleObject(asset);
    if (written)
        written();
}

void DataFolderTest::SetUp()
{
    TestAsset::ResetHooks();
    // Only the test's own name is used, not its suite's: prefix "pm" and test "Loads" give
    // "pm-Loads". Tests of the same name and prefix share a folder.
    m_Root = AppendPathName(GetTestHome(), std::string(m_Prefix) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_DataFolder = AppendPathName(m_Root, "Data");
    ASSERT_TRUE(CreateDirectoryRecursive(m_DataFolder));
    m_PreviousDirectory = FileSystem::SetCurrentDirectory(m_DataFolder);
    InitPathNamePersistentManager();
    ASSERT_NE(GetPersistentManagerPtr(), nullptr);
}

void DataFolderTest::TearDown()
{
    // Never leave a held loading thread behind.
    TestAsset::s_GateOpen = true;
    std::vector<Object*> objects;
    // The objects are gathered into a list first, so unloading does not disturb the search.
    Object::FindObjectsOfType(kTestAssetClassID, &objects, false);
    for (Object* object : objects)
        UnloadObject(object);
    CleanupPersistentManager();
    FileSystem::SetCurrentDirectory(m_PreviousDirectory);
    // Comes last because the steps above opened the gate and destroyed assets, which would
    // otherwise carry over into the next test.
    TestAsset::ResetHooks();
}

std::string DataFolderTest::DataPath(const std::string& name) const
{
    return AppendPathName(m_DataFolder, name);
}

int DataFolderTest::StreamOf(const std::string& path)
{
    // The insertion is made with the manager's lock held, since loading threads may be using the
    // manager at the same time.
    Manager().Lock();
    const int pathID = Manager().InsertPathNameInternal(path, true);
    Manager().Unlock();
    return pathID;
}
