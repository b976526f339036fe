// The start-up method list's stored form, written and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/EngineClasses.h"
#include "Testing/TestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Builds the start-up lists by hand, writes them to mainData as object 1, destroys the source
// object, then loads the file and compares. Because the source is gone before the load, the values
// checked at the end can only come from the file.
TEST(RuntimeInitializeOnLoadManager, TheListsRoundTrip)
{
    // Has to come before Object::Produce, which makes the object from nothing but its class ID.
    RegisterEngineClassesOnce(RegisterAllClasses);
    const std::string folder = AppendPathName(GetTestHome(), "startup-methods");
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    const std::string mainData = AppendPathName(folder, "mainData");
    InitPathNamePersistentManager();
    {
        SerializedFileWriter writer;
        RuntimeInitializeOnLoadManager* startup = static_cast<RuntimeInitializeOnLoadManager*>(
            Object::Produce(CLASS_RuntimeInitializeOnLoadManager, 0, kMemBaseObject, kCreateRegistered));
        startup->m_AssemblyNames = {"Assembly-CSharp.dll"};
        startup->m_NamespaceNames = {""};
        startup->m_ClassInfos.resize(1);
        startup->m_ClassInfos[0].m_ClassName = "Boot";
        startup->m_ClassInfos[0].m_IsOrvikClass = true;
        // Entry 0 keeps its defaults and only entry 1 is named, so the check on "Run" also shows
        // that entries keep their positions.
        startup->m_ClassMethodInfos.resize(2);
        startup->m_ClassMethodInfos[1].m_MethodName = "Run";
        // Three orders stand beside two methods: the list must come back with its own length and
        // its repeated 1.
        startup->m_MethodExecutionOrders = {1, 0, 1};
        writer.AddObject(1, *startup);
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(mainData, &error)) << error;
        DestroySingleObject(startup);
    }

    ASSERT_EQ(0, GetPersistentManager().LoadFileCompletely(mainData));
    // The pair of path and file ID finds the object; 1 is the ID given to AddObject above.
    Object* object = InstanceIDToObject(GetPersistentManager().GetInstanceIDFromPathAndFileID(mainData, 1));
    // The class is checked first because the static_cast below checks nothing.
    ASSERT_TRUE(object != nullptr && object->IsDerivedFrom(CLASS_RuntimeInitializeOnLoadManager));
    const RuntimeInitializeOnLoadManager* startup = static_cast<RuntimeInitializeOnLoadManager*>(object);
    EXPECT_EQ(std::vector<std::string>{"Assembly-CSharp.dll"}, startup->m_AssemblyNames);
    ASSERT_EQ(2u, startup->m_ClassMethodInfos.size());
    EXPECT_EQ("Run", startup->m_ClassMethodInfos[1].m_MethodName);
    EXPECT_EQ("Boot", startup->m_ClassInfos.at(0).m_ClassName);
    EXPECT_TRUE(startup->m_ClassInfos.at(0).m_IsOrvikClass);
    EXPECT_EQ((std::vector<SInt32>{1, 0, 1}), startup->m_MethodExecutionOrders);
    DestroySingleObject(object);
    CleanupPersistentManager();
}
} // namespace
