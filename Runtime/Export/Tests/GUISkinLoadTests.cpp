// A skin loaded from a serialized file: a script object of the GUISkin
// script whose GUIStyle fields the script-field serializer reads, written
// by the built-in resources tool (with and without type trees).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Tools/BuiltinResources/BuiltinSkin.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Writes the skin's file (with or without type trees) and loads from it.
class GUISkinFile : public ::testing::Test
{
protected:
    virtual bool TypeTrees() const { return true; }
    void SetUp() override
    {
        if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
            GTEST_SKIP() << "the managed runtime did not load";
        m_Folder = MakeTempFolder(GetTestHome(), TypeTrees() ? "skin_trees" : "skin_streamed");
        m_PreviousDirectory = FileSystem::SetCurrentDirectory(m_Folder);
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        if (m_Folder.empty())
            return;
        // Everything the load brought into memory goes before its file does.
        if (!m_Path.empty())
            for (SInt64 localID = kBuiltinSkinLocalID; localID <= kBuiltinSkinScriptLocalID; ++localID)
                if (Object* loaded = Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndFileID(m_Path, localID)))
                    DestroySingleObject(loaded);
        CleanupPersistentManager();
        FileSystem::SetCurrentDirectory(m_PreviousDirectory);
    }
    // Writes the skin's file; the path.
    std::string WriteSkinFile()
    {
        const std::string path = AppendPathName(m_Folder, "skin.assets");
        SerializedFileWriter writer(kCurrentSerializedFileVersion, false, TypeTrees());
        std::vector<Object*> added;
        EXPECT_TRUE(AddBuiltinSkin(writer, added));
        std::string error;
        EXPECT_TRUE(writer.WriteToFile(path, &error)) << error;
        for (Object* object : added)
            DestroySingleObject(object);
        m_Path = path;
        return path;
    }
    // "#<instance ID>" replaced by the object's name.
    static std::string WithNames(const std::string& text)
    {
        std::string out;
        const std::regex id("#(-?[0-9]+)");
        std::sregex_iterator it(text.begin(), text.end(), id), end;
        size_t last = 0;
        for (; it != end; ++it)
        {
            out += text.substr(last, size_t(it->position()) - last);
            Object* named = InstanceIDToObject(std::stoi((*it)[1].str()));
            out += named != nullptr ? named->GetName() : "?";
            last = size_t(it->position() + it->length());
        }
        return out + text.substr(last);
    }

    std::string m_Folder;
    std::string m_Path;
    std::string m_PreviousDirectory;
};

class GUISkinLoad : public GUISkinFile, public ::testing::WithParamInterface<bool>
{
protected:
    bool TypeTrees() const override { return GetParam(); }
};
} // namespace

TEST_P(GUISkinLoad, TheSkinsStylesComeFromTheFile)
{
    const std::string path = WriteSkinFile();
    LogCapture log;
    // The behaviour reads its fields only when its script is in memory (as
    // in a scene, where the script comes first).
    ASSERT_NE(nullptr, InstanceIDToObject(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, kBuiltinSkinScriptLocalID)));
    const int skinID = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, kBuiltinSkinLocalID);
    ZeruVizorozud* skin = dynamic_cast<ZeruVizorozud*>(InstanceIDToObject(skinID));
    ASSERT_NE(nullptr, skin) << ::testing::PrintToString(log.Lines());
    ASSERT_NE(nullptr, skin->GetInstance()) << "the GUISkin script resolved";
    EXPECT_EQ("GUISkin", skin->GetScriptFullClassName().substr(skin->GetScriptFullClassName().rfind('.') + 1));

    ScriptingInvocation probe("Assembly-CSharp.dll", "", "GUISkinProbes", "Describe");
    probe.Arguments().AddObject(skin->GetInstance());
    const std::string described = WithNames(MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked())));
    EXPECT_EQ("box b6,6,6,6 p4,4,4,4 a1 wFalse box/-/- c0.9 y0"
              " | button b6,6,6,6 p6,6,3,3 a4 wFalse button/button hover/button on c0.9 y0"
              " | toggle b14,1,14,1 p18,0,0,0 a0 wFalse toggle/toggle hover/toggle on c0.9 y0"
              " | label b0,0,0,0 p2,2,2,2 a0 wTrue -/-/- c0.9 y0"
              " | window b6,6,6,6 p8,8,20,8 a1 wFalse window/-/window on c0.9 y-16",
              described);
}

INSTANTIATE_TEST_SUITE_P(TypeTrees, GUISkinLoad, ::testing::Bool());

// The built-in skin of the built-in resources file, as GUIUtility hands it to
// scripts (slot 0; the others stay empty).
TEST_F(GUISkinFile, TheBuiltinSkinComesFromTheBuiltinResources)
{
    const std::string path = WriteSkinFile();
    // The manager is made again for every test, and its remapping with it.
    GetPersistentManager().SetPathRemap(kResourcePath, path);
    const bool hadManager = gBuiltinResourceManager != nullptr;
    if (!hadManager)
        BuiltinResourceManager::StaticInitialize();
    GetBuiltinResourceManager().InitializeResources();

    ScriptingInvocation probe("Assembly-CSharp.dll", "", "GUISkinBuiltinProbes", "DescribeBuiltin");
    const std::string described = WithNames(MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked())));
    EXPECT_EQ("box/-/- button/button hover/button on toggle/toggle hover/toggle on window/-/window on null null", described);

    GetBuiltinResourceManager().DestroyAllResources();
    if (!hadManager)
        BuiltinResourceManager::StaticDestroy();
}
