// Filling the manager context from a "mainData" written by the fixture writer.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Testing/ManagerContextTestSupport.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
class ManagerContextLoadingTest : public ManagerContextTest
{
protected:
    // gtest skips the test body when a fatal assertion fails in here, so a test never runs without
    // its folder.
    void SetUp() override
    {
        ManagerContextTest::SetUp();
        // The test's own name goes into the folder name, so a "mainData" left by one test is never
        // read by another.
        const std::string folder =
            AppendPathName(GetTestHome(), std::string("managers-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(CreateDirectoryRecursive(folder));
        m_MainData = AppendPathName(folder, "mainData");
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        // The base fixture is torn down while the persistent manager still exists; this is not the
        // mirror image of SetUp.
        ManagerContextTest::TearDown();
        CleanupPersistentManager();
    }

    // Writes one manager of each global slot's class but `skip`, and `extra`.
    void WriteMainData(int skip, int extra) { WriteManagers(m_MainData, skip, extra); }
    // A skip of -1 matches no slot, so every global class is written; an extra of 0 adds nothing.
    // An extra that repeats a slot's class puts two instances of it in the file.
    void WriteManagers(const std::string& path, int skip, int extra)
    {
        std::vector<int> classIDs;
        for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        {
            if (slot != skip)
                classIDs.push_back(SlotClassID(slot));
        }
        if (extra != 0)
            classIDs.push_back(extra);

        SerializedFileWriter writer;
        std::vector<Object*> written;
        for (int classID : classIDs)
        {
            written.push_back(ProduceManager(classID));
            // IDs in the file count from 1, since the size is taken after the push.
            writer.AddObject(static_cast<SInt64>(written.size()), *written.back());
        }
        std::string error;
        // EXPECT instead of ASSERT, so that a failed write still reaches the loop that destroys
        // the objects.
        EXPECT_TRUE(writer.WriteToFile(path, &error)) << error;
        // These objects only supplied the file's contents. Left alive, they would still count as
        // loaded managers when the test starts its own load.
        for (Object* object : written)
            DestroySingleObject(object);
    }

    std::string m_MainData;
};

TEST_F(ManagerContextLoadingTest, MainDataFillsTheGlobalSlotsAndAMissingManagerIsCreatedFromCode)
{
    WriteMainData(ManagerContext::kTagManager, 0);
    LogCapture console(LogCapture::kConsole);
    EXPECT_EQ("", PlayerLoadGlobalManagers(m_MainData.c_str()));

    // Comparing the whole list also shows that no other slot had to be created from code.
    EXPECT_EQ(std::vector<std::string>{"Loading manager failed, creating from code 78\n"}, console.Lines());
    PersistentManager& persistentManager = GetPersistentManager();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        ASSERT_NE(nullptr, manager) << slot;
        EXPECT_EQ(SlotClassID(slot), manager->GetClassID());
        // A manager made from code belongs to no file, so it alone is not persistent.
        EXPECT_EQ(slot != ManagerContext::kTagManager, manager->IsPersistent()) << slot;
        if (slot != ManagerContext::kTagManager)
        {
            EXPECT_EQ(m_MainData, persistentManager.GetPathName(manager->GetInstanceID()));
        }
    }
    EXPECT_STREQ("TagManager", GetManagerPtrFromContext(ManagerContext::kTagManager)->GetName());
    // Scene settings are the first level slot, which loading the global managers leaves empty.
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kSceneSettings));

    // Objects made from now on get IDs past the managers'.
    Object* later = ProduceManager(CLASS_EditorExtension);
    // These IDs run downwards, so "past" means -10002 or less.
    EXPECT_LE(later->GetInstanceID(), -10002);
    DestroySingleObject(later);
}

TEST_F(ManagerContextLoadingTest, TwoStoredInstancesOfAGlobalManagerAreRefused)
{
    // With nothing skipped, TimeManager is written twice: once for its slot and once as the extra.
    WriteMainData(-1, CLASS_TimeManager);
    // The player has read the whole first data file.
    ASSERT_EQ(0, GetPersistentManager().LoadFileCompletely(m_MainData));
    LogCapture console(LogCapture::kConsole);
    EXPECT_EQ("PlayerLoadGlobalManagers:  Too many instances of TimeManager\n", PlayerLoadGlobalManagers(m_MainData.c_str()));
    // The error is only returned, and no replacement is created from code as it would be for a
    // missing manager.
    EXPECT_TRUE(console.Lines().empty());
    // The ambiguous slot stays empty, while other slots are filled in spite of the error.
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kTimeManager));
    EXPECT_TRUE(IsManagerContextAvailable(ManagerContext::kTagManager));
}

TEST_F(ManagerContextLoadingTest, StartupManagersLoadInTheirOrderAndAMissingOneStopsTheLoad)
{
    WriteMainData(ManagerContext::kGraphicsSettings, 0);
    // Player settings, input, build settings load; graphics settings, fourth
    // in the start-up list, is missing.
    EXPECT_EQ("Could..... not preload global game manager #6   i=3", PlayerLoadSettingsAndInput(m_MainData));
    // The i=3 in the message counts from zero; the three slots filled before the stop keep their
    // managers.
    for (int slot : {ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kBuildSettings})
    {
        ASSERT_TRUE(IsManagerContextAvailable(slot)) << slot;
        EXPECT_TRUE(GetManagerPtrFromContext(slot)->IsPersistent());
    }
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kGraphicsSettings));
    // Quality settings are in the file as well, but their slot is still empty after the stop.
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kQualitySettings));

    // The complete file gets a path of its own, because the persistent manager has already read
    // from the first one.
    const std::string complete = m_MainData + "-complete";
    WriteManagers(complete, -1, 0);
    EXPECT_EQ("", PlayerLoadSettingsAndInput(complete));
    EXPECT_TRUE(IsManagerContextAvailable(ManagerContext::kRuntimeInitializeOnLoadManager));
    // The file holds a TagManager, but this load fills only the slots of the start-up list.
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kTagManager));
}
} // namespace
