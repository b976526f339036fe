// The built-in resource table over a fixture resource file that the test maps
// onto the resource file's name, as the player maps its own copy.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// End of the message logged for a failed request. The tests put "The resource " and the name in
// front of it, or count this ending alone to cover every name.
const char* const kNotLoaded = " could not be loaded from the resource file!";

// Each test gets its own fixture file, a fresh persistent manager and a newly built table. Since
// the table asks the persistent manager for its instance IDs, the manager and the path remap have
// to be in place before the table is initialized.
class BuiltinResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Creates the manager when no other test of the process has.
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        ASSERT_NE(gBuiltinResourceManager, nullptr);
        // The folder carries the test's name, so a test that deletes its file does not disturb
        // another one.
        const std::string folder =
            AppendPathName(GetTestHome(), std::string("builtin-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(CreateDirectoryRecursive(folder));
        m_Path = AppendPathName(folder, "orvik default resources");

        // A few rows of the real file, and a texture where a shader belongs.
        const struct
        {
            SInt64 fileID;
            int classID;
            const char* name;
        } objects[] = {
            {10001, CLASS_Texture2D, "Soft.psd"},  {10100, CLASS_Material, "Arial.ttf"}, {10102, CLASS_Font, "Arial.ttf"},
            {10103, CLASS_Texture2D, "Arial.ttf"}, {17, CLASS_Texture2D, "NotAShader"},
        };
        // The objects exist just long enough to be written. They are destroyed before the table is
        // built, so a resource that a test gets later has been read from the file and is not one
        // of these.
        SerializedFileWriter writer;
        std::vector<Object*> made;
        for (const auto& o : objects)
        {
            Object* object = Object::Produce(o.classID, 0, kMemBaseObject, kCreateRegistered);
            object->SetName(o.name);
            writer.AddObject(o.fileID, *object);
            made.push_back(object);
        }
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(m_Path, &error)) << error;
        for (Object* object : made)
            DestroySingleObject(object);

        // Three steps in a fixed order: the manager, then the remap that sends the resource path
        // to the fixture file, then the table, which looks up its IDs under that path.
        InitPathNamePersistentManager();
        GetPersistentManager().SetPathRemap(kResourcePath, m_Path);
        BuiltinResourceManager::InitializeAllResources();
    }

    void TearDown() override
    {
        // The reverse of the set-up: the loaded resources go while the persistent manager that
        // knows their IDs still exists.
        Manager().DestroyAllResources();
        CleanupPersistentManager();
    }

    static BuiltinResourceManager& Manager() { return GetBuiltinResourceManager(); }
    // Asks the persistent manager directly, which gives the tests an expected ID that does not
    // pass through the table.
    static int FileInstanceID(SInt64 fileID) { return GetPersistentManager().GetInstanceIDFromPathAndFileID(kResourcePath, fileID); }

    std::string m_Path;
};
} // namespace

TEST_F(BuiltinResourcesTest, RowsKnowTheirInstanceIDsBeforeAnythingIsLoaded)
{
    EXPECT_TRUE(BuiltinResourceManager::AreResourcesInitialized());
    EXPECT_EQ(Manager().GetResourcePath(), "Library/orvik default resources");
    const dynamic_array<BuiltinResourceManager::Resource>& rows = Manager().GetResourcesInternal();
    ASSERT_EQ(rows.size(), 65u);

    // Sorted by name byte-wise, then by class; every row its own object.
    std::set<int> ids;
    // An ID must be set, match the persistent manager's and belong to no loaded object yet. The
    // set then shows that the 65 IDs are distinct, because a repeated one would make it smaller
    // than the table.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_NE(rows[i].cachedInstanceID, 0) << rows[i].name;
        EXPECT_EQ(rows[i].cachedInstanceID, FileInstanceID(rows[i].fileID)) << rows[i].name;
        EXPECT_EQ(Object::IDToPointer(rows[i].cachedInstanceID), nullptr) << rows[i].name;
        ids.insert(rows[i].cachedInstanceID);
        if (i > 0)
        {
            // Names are compared first and classes decide a tie, as for the three "Arial.ttf"
            // rows. Both comparisons are strict, so two rows with the same name and class would
            // fail as well.
            const int order = std::strcmp(rows[i - 1].name, rows[i].name);
            EXPECT_TRUE(order < 0 || (order == 0 && rows[i - 1].classID < rows[i].classID)) << rows[i].name;
        }
    }
    EXPECT_EQ(ids.size(), rows.size());

    // A file ID of 0 stands for a lookup that must find no row, and then the expected instance ID
    // is 0 too.
    const struct
    {
        int classID;
        const char* name;
        SInt64 fileID;
    } cases[] = {
        {CLASS_Shader, "Internal-ErrorShader.shader", 17},
        {CLASS_Texture2D, "Soft.psd", 10001},
        {CLASS_Material, "Arial.ttf", 10100},
        {CLASS_Font, "Arial.ttf", 10102},
        {CLASS_Texture2D, "Arial.ttf", 10103},
        {CLASS_Mesh, "pyramid.fbx", 10213},
        {CLASS_ZeruVizorozud, "GameSkin/GameSkin.guiskin", 11000},
        {CLASS_Texture2D, "GameSkin/slidert humb hover.png", 11012},
        {CLASS_MonoScript, "GUISkin", 12001},
        // No row: the exact class, the exact name.
        {CLASS_Texture, "Soft.psd", 0},
        {CLASS_Texture2D, "soft.psd", 0},
        {CLASS_Shader, "Arial.ttf", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Manager().GetResourceInstanceID(c.classID, c.name), c.fileID != 0 ? FileInstanceID(c.fileID) : 0) << c.name;

    // Building the table again gives every row the same instance ID.
    const int soft = Manager().GetResourceInstanceID(CLASS_Texture2D, "Soft.psd");
    // Has to replace the rows and not append to them: the size stays 65 instead of doubling, and
    // an ID that was handed out earlier stays valid.
    Manager().InitializeResources();
    EXPECT_EQ(Manager().GetResourcesInternal().size(), 65u);
    EXPECT_EQ(Manager().GetResourceInstanceID(CLASS_Texture2D, "Soft.psd"), soft);

    // An appended row gets its instance ID at once.
    EXPECT_EQ(Manager().RegisterResourceInternal(20000, "Extra.asset", "Mesh"), FileInstanceID(20000));
    // The 65 built-in rows and the appended one.
    EXPECT_EQ(Manager().GetResourcesInternal().size(), 66u);
}

TEST_F(BuiltinResourcesTest, AResourceIsReadOnceAndThenServedFromMemory)
{
    LogCapture log;
    Object* soft = Manager().GetResource(CLASS_Texture2D, "Soft.psd");
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->GetInstanceID(), FileInstanceID(10001));
    EXPECT_EQ(soft->GetClassID(), CLASS_Texture2D);
    EXPECT_STREQ(soft->GetName(), "Soft.psd");
    EXPECT_TRUE(soft->IsPersistent());

    // With the file gone, only memory can answer.
    GetPersistentManager().UnloadStream(kResourcePath);
    ASSERT_TRUE(DeleteFile(m_Path));
    EXPECT_EQ(Manager().GetResource(CLASS_Texture2D, "Soft.psd"), soft);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(BuiltinResourcesTest, TheThreeArialRowsAreToldApartByClass)
{
    // Opened before the first load, because the material logs its error while it is being loaded.
    LogCapture log;
    Object* material = Manager().GetResource(CLASS_Material, "Arial.ttf");
    Object* font = Manager().GetResource(CLASS_Font, "Arial.ttf");
    Object* texture = Manager().GetResource(CLASS_Texture2D, "Arial.ttf");
    ASSERT_NE(material, nullptr);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(material->GetClassID(), CLASS_Material);
    EXPECT_EQ(font->GetClassID(), CLASS_Font);
    EXPECT_EQ(texture->GetClassID(), CLASS_Texture2D);
    // The material wakes with the default (error) shader, which this
    // fixture's file lacks: that lookup is the one error.
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Internal-ErrorShader.shader"), std::string::npos);

    // Every row in table order: the four in the fixture file are found.
    const std::vector<Object*> all = Manager().GetAllResources();
    const dynamic_array<BuiltinResourceManager::Resource>& rows = Manager().GetResourcesInternal();
    ASSERT_EQ(all.size(), rows.size());
    int found = 0;
    for (size_t i = 0; i < all.size(); ++i)
    {
        if (all[i] != nullptr)
        {
            ++found;
            EXPECT_EQ(all[i]->GetInstanceID(), rows[i].cachedInstanceID) << rows[i].name;
        }
    }
    // The fixture writes five objects but four match their rows: the one with file ID 17 is a
    // texture, while its row asks for a shader.
    EXPECT_EQ(found, 4);
    // The 61 rows not in the file, and the error shader's earlier lookup.
    EXPECT_EQ(log.Count(kNotLoaded), 62);
}

TEST_F(BuiltinResourcesTest, RequestsThatFindNoMatchingObjectLogTheErrorAndGiveNull)
{
    const struct
    {
        int classID;
        const char* name;
    } cases[] = {
        {CLASS_Texture, "Soft.psd"},                   // a base class names no row
        {CLASS_Texture2D, "Missing.png"},              // no such name
        {CLASS_Mesh, "Cube.fbx"},                      // a row whose object the file lacks
        {CLASS_Shader, "Internal-ErrorShader.shader"}, // the file holds a texture there
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so the expected count of 1 belongs to that request alone.
        LogCapture log;
        EXPECT_EQ(Manager().GetResource(c.classID, c.name), nullptr) << c.name;
        EXPECT_EQ(log.Count(std::string("The resource ") + c.name + kNotLoaded), 1) << c.name;
    }
}

TEST_F(BuiltinResourcesTest, ScriptRequestsNeedAPath)
{
    {
        LogCapture log;
        // An empty path is turned away with its own message. It is the single error logged, so the
        // usual "could not be loaded" message does not follow it.
        EXPECT_EQ(GetScriptingBuiltinResource(CLASS_Texture2D, ""), nullptr);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(log.Count("Invalid path"), 1);
    }
    LogCapture log;
    // The script entry point gives out the same object as the manager, not a second copy.
    EXPECT_EQ(GetScriptingBuiltinResource(CLASS_Texture2D, "Soft.psd"), Manager().GetResource(CLASS_Texture2D, "Soft.psd"));
    // The name exists, but not for this class, so the request fails like one for an unknown name.
    EXPECT_EQ(GetScriptingBuiltinResource(CLASS_Font, "Soft.psd"), nullptr);
    EXPECT_EQ(log.Count("The resource Soft.psd" + std::string(kNotLoaded)), 1);
}

TEST_F(BuiltinResourcesTest, DestroyAllResourcesDestroysTheLoadedRowsAndEmptiesTheTable)
{
    Object* soft = Manager().GetResource(CLASS_Texture2D, "Soft.psd");
    Object* font = Manager().GetResource(CLASS_Font, "Arial.ttf");
    ASSERT_NE(soft, nullptr);
    ASSERT_NE(font, nullptr);
    // The IDs are taken now because the pointers are dead after the next call; looking up an ID is
    // how the test can still ask about the objects.
    const int softID = soft->GetInstanceID();
    const int fontID = font->GetInstanceID();

    Manager().DestroyAllResources();
    EXPECT_EQ(Object::IDToPointer(softID), nullptr);
    EXPECT_EQ(Object::IDToPointer(fontID), nullptr);
    EXPECT_TRUE(Manager().GetResourcesInternal().empty());
    // An emptied table behaves like one without the row: the ID is 0, and a request logs the usual
    // error and gives null, although the fixture file still holds the texture.
    EXPECT_EQ(Manager().GetResourceInstanceID(CLASS_Texture2D, "Soft.psd"), 0);
    LogCapture log;
    EXPECT_EQ(Manager().GetResource(CLASS_Texture2D, "Soft.psd"), nullptr);
    EXPECT_EQ(log.Count("The resource Soft.psd" + std::string(kNotLoaded)), 1);
}
