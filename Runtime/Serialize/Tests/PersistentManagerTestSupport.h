// Shared fixture of the persistent-manager tests: a small asset class with a
// value and one reference, files of it written by the fixture writer into a
// data folder (the current directory, as in the player), and a fresh manager
// per test.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/TestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace PersistentManagerTesting
{
// Registration, the virtual class query, the written files and the clean-up search in TearDown use
// this one number, so they have to agree on it.
const int kTestAssetClassID = 295;

// Besides its two serialized fields the asset records how it was awakened, so a test can tell
// which load path an object took and on which thread.
class TestAsset : public NamedObject
{
public:
    TestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~TestAsset() override = default;

    int GetClassIDVirtualInternal() const override { return kTestAssetClassID; }
    static int GetClassIDStatic() { return kTestAssetClassID; }
    // Factory given to RegisterClass. The label is used twice: for the allocation and as the
    // object's own label in the constructor.
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(TestAsset, label)(label, mode); }
    static void RegisterClass()
    {
        Object::RegisterClass(kTestAssetClassID, CLASS_NamedObject, "PersistentTestAsset", sizeof(TestAsset), &PRODUCE, false, false);
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        awakeModes.push_back(mode);
        // Holds the thread of the latest call, while awakeModes keeps one entry for each call.
        awokeOnMainThread = Thread::CurrentThreadIsMainThread();
    }
    void AwakeFromLoadThreaded() override { ++threadedAwakeCount; }

    // Declares the Transfer template that is defined below the class.
    DECLARE_OBJECT_SERIALIZE()

    SInt32 m_Value = 0;
    // Holds an instance ID; the object is looked up when the reference is converted to a pointer.
    PPtr<Object> m_Ref;

    std::vector<int> awakeModes;
    bool awokeOnMainThread = false;
    int threadedAwakeCount = 0;

    // Set by a test: the reader dereferences m_Ref while the object is read.
    static std::atomic<bool> s_DereferenceWhileReading;
    // Counts the dereferences that gave an object. Both statics are atomic because reading may
    // happen on a loading thread, and the fixture does not reset them between tests.
    static std::atomic<int> s_DereferencedWhileReading;
};

inline std::atomic<bool> TestAsset::s_DereferenceWhileReading{false};
inline std::atomic<int> TestAsset::s_DereferencedWhileReading{0};

// The order of the calls is the order of the fields in the file: the base class's fields, then the
// value, then the reference.
template <class TransferFunction> void TestAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Ref, "m_Ref");
    // Decided at compile time, so writing and type tree generation contain none of this.
    if constexpr (TransferFunction::IsReading())
    {
        if (s_DereferenceWhileReading.load())
        {
            // m_Ref was filled just above. Converting it can load the target while this object is
            // still being read, which is the nested case the flag is for.
            Object* target = m_Ref;
            s_DereferencedWhileReading += target != nullptr ? 1 : 0;
        }
    }
}

inline void RegisterTestAssetClass()
{
    // Registration lasts for the whole process, while each test suite calls this function, so
    // later calls have to return early.
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;
    RegisterInitializeClassCallback(kTestAssetClassID, &TestAsset::RegisterClass, nullptr, nullptr, nullptr);
    Object::InitializeAllClasses();
}

// Describes one object of a file. A ref with local ID 0 means no reference; for another classID,
// value and ref are ignored.
struct TestObject
{
    SInt64 localID;
    SInt32 value;
    LocalSerializedObjectIdentifier ref = {};
    int classID = kTestAssetClassID;
};

// Writes the objects (and externals) as a version-14 file with type trees.
inline void WriteTestFile(const std::string& path, const std::vector<TestObject>& objects, const std::vector<std::string>& externals = {})
{
    SerializedFileWriter writer(14, false, true);
    // The order fixes the file indices in references: index 0 is the file itself and the first
    // external is index 1.
    for (const std::string& external : externals)
        writer.AddExternal(FileIdentifier(external, OrvikGUID(), 0));

    // Each asset's reference holds a token the resolver turns into the pair.
    std::vector<TestAsset*> assets;
    // Entry k belongs to token 2 * (k + 1). The first reference gets token 2, and the resolver
    // turns it back into 2 / 2 - 1 = 0.
    std::vector<LocalSerializedObjectIdentifier> refs;
    for (const TestObject& object : objects)
    {
        if (object.classID != kTestAssetClassID)
        {
            // Objects of other classes get four zero bytes as their content.
            writer.AddRawObject(object.localID, object.classID, std::vector<UInt8>(4, 0));
            continue;
        }
        TestAsset* asset = ORVIK_NEW(TestAsset, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(asset);
        asset->m_Value = object.value;
        refs.push_back(object.ref);
        // The entry is pushed first, so size() already counts it. A null reference gets 0 and
        // still takes up an entry, which keeps later tokens matched to their index.
        asset->m_Ref.SetInstanceID(object.ref.localIdentifierInFile != 0 ? static_cast<int>(refs.size()) * 2 : 0);
        assets.push_back(asset);
        writer.AddObject(object.localID, *asset);
    }
    writer.SetReferenceResolver([&refs](int token) { return refs[static_cast<size_t>(token / 2 - 1)]; });
    std::string error;
    // An EXPECT and not an ASSERT, so that the assets are destroyed even when writing fails. They
    // are kept until here because the writer was given references to them.
    EXPECT_TRUE(writer.WriteToFile(path, &error)) << error;
    for (TestAsset* asset : assets)
        DestroySingleObject(asset);
}

// A fresh manager per test, the data folder as the current directory, and
// every test asset unloaded afterwards.
class PersistentManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterTestAssetClass(); }

    void SetUp() override
    {
        // The test's name is part of the folder, so tests do not see each other's files. Data is a
        // subfolder, which lets a test put files beside it, outside the data folder.
        m_Root = AppendPathName(GetTestHome(), "pm-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        m_DataFolder = AppendPathName(m_Root, "Data");
        ASSERT_TRUE(CreateDirectoryRecursive(m_DataFolder));
        m_PreviousDirectory = FileSystem::SetCurrentDirectory(m_DataFolder);
        InitPathNamePersistentManager();
        ASSERT_NE(GetPersistentManagerPtr(), nullptr);
    }

    void TearDown() override
    {
        // The objects are collected first and unloaded afterwards, so the search is finished
        // before the set of objects changes. The manager is cleaned up only once they are gone.
        std::vector<Object*> objects;
        Object::FindObjectsOfType(kTestAssetClassID, &objects, false);
        for (Object* object : objects)
            UnloadObject(object);
        CleanupPersistentManager();
        FileSystem::SetCurrentDirectory(m_PreviousDirectory);
    }

    PersistentManager& Manager() { return GetPersistentManager(); }
    std::string DataPath(const std::string& name) const { return AppendPathName(m_DataFolder, name); }
    // A lookup that also allocates: a pair seen for the first time gets a new ID, even when no
    // such file exists.
    int IDOf(const std::string& path, SInt64 localID) { return Manager().GetInstanceIDFromPathAndFileID(path, localID); }
    int StreamOf(const std::string& path)
    {
        // Tests call this while they already hold the lock, so it has to be one that the same
        // thread may take again.
        Manager().Lock();
        const int pathID = Manager().InsertPathNameInternal(path, true);
        Manager().Unlock();
        return pathID;
    }
    // An unchecked cast, so the object must be a TestAsset; null stays null.
    static TestAsset* AsAsset(Object* object) { return static_cast<TestAsset*>(object); }

    std::string m_Root;
    std::string m_DataFolder;
    std::string m_PreviousDirectory;
};
} // namespace PersistentManagerTesting
