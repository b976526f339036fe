/*
 * Checks the scripting manager against one running runtime that the tests share through
 * TestMonoManager, with the lines printed during start-up and loading kept for inspection. The
 * manager's list has three assemblies: the engine at 0, an editor assembly that is absent at 1 and
 * the game at 2, and many expectations rest on these positions. The tests follow the loading
 * order, then the maps between native and managed classes, the table of common classes, and
 * lookups by name. As the state is shared, a test must leave the manager and the common table
 * usable for the others.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
// Gives the first match, or -1 when no line has the fragment, so callers can compare positions for
// order and test for -1 for absence.
int IndexOfLineWith(const std::vector<std::string>& lines, const std::string& fragment)
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].find(fragment) != std::string::npos)
            return static_cast<int>(i);
    }
    return -1;
}

// Reads the counter by invoking its managed getter without an object, so it reports what the
// managed side really ran and not what the manager believes.
int ClassLibraryInitCount()
{
    MonoClass* initializer = TestMonoManager().GetMonoClassWithAssemblyName("ClassLibraryInitializer", "OrvikEngine", "OrvikEngine.dll");
    ScriptingInvocation invocation(initializer, "get_initCount");
    return MonoObjectToInt(invocation.Invoke());
}
} // namespace

TEST(MonoManager, StartupPrintsThePathsAndLoadsTheEngineAssemblyBeforeTheGameAssembly)
{
    const std::vector<std::string>& start = MonoStartupLines();
    // An assertion and not an expectation, because the next lines index the first two entries.
    ASSERT_GE(start.size(), 2u);
    EXPECT_NE(std::string::npos, start[0].find("Mono path[0] = '"));
    EXPECT_NE(std::string::npos, start[1].find("Mono config path = '"));

    const std::vector<std::string>& lines = MonoLoadingLines();
    const int begin = IndexOfLineWith(lines, "Begin MonoManager ReloadAssembly");
    const int engine = IndexOfLineWith(lines, "/Managed/OrvikEngine.dll into Orvik Child Domain");
    const int game = IndexOfLineWith(lines, "/Managed/Assembly-CSharp.dll into Orvik Child Domain");
    const int completed = IndexOfLineWith(lines, "- Completed reload, in ");
    // Being first also anchors the chain below. A missing line has index -1, so a lost engine line
    // fails 0 < engine, and a lost later line fails against the one before it.
    EXPECT_EQ(0, begin);
    EXPECT_LT(begin, engine);
    EXPECT_LT(engine, game);
    EXPECT_LT(game, completed);
    // The editor assembly is never loaded, and its absence says nothing.
    EXPECT_EQ(-1, IndexOfLineWith(lines, "OrvikEditor"));
    // The fragment without its first letter matches both "Error" and "error".
    for (const std::string& line : lines)
        EXPECT_EQ(std::string::npos, line.find("rror")) << line;

    const std::vector<MonoImage*>& images = TestMonoManager().GetScriptImages();
    // The absent editor assembly keeps its place as a null image, so an index into the images is
    // also an index into the assembly names.
    ASSERT_EQ(3u, images.size());
    EXPECT_NE(nullptr, images[0]);
    EXPECT_EQ(nullptr, images[1]);
    EXPECT_NE(nullptr, images[2]);
    // Init runs after the pass that loaded the engine assembly only.
    EXPECT_EQ(1, ClassLibraryInitCount());
}

TEST(MonoManager, EngineClassesMapToTheirOwnOrNearestManagedClass)
{
    MonoManager& manager = TestMonoManager();
    MonoClass* object = manager.GetMonoClassWithAssemblyName("Object", "OrvikEngine", "OrvikEngine.dll");
    MonoClass* component = manager.GetMonoClassWithAssemblyName("Component", "OrvikEngine", "OrvikEngine.dll");
    MonoClass* gameObject = manager.GetMonoClassWithAssemblyName("GameObject", "OrvikEngine", "OrvikEngine.dll");
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(object, manager.ClassIDToScriptingClass(CLASS_Object));
    EXPECT_EQ(gameObject, manager.ClassIDToScriptingClass(CLASS_GameObject));
    // The reverse map leads back from the managed class to the native number, here for a class
    // that has its own managed counterpart.
    EXPECT_EQ(CLASS_GameObject, manager.ClassIDForScriptingClass(gameObject));
    // A class that exists only natively takes its nearest base's managed
    // class and gets no entry of its own.
    EXPECT_EQ(object, manager.ClassIDToScriptingClass(CLASS_MonoManager));
    EXPECT_EQ(CLASS_Component, manager.ClassIDForScriptingClass(component));
    // A game script class is no engine class, so it has no number and the answer is -1.
    EXPECT_EQ(-1, manager.ClassIDForScriptingClass(TestScriptClass("Thrower")));

    // The engine class information: sealed GameObject, unsealed Component.
    int classID = 0;
    bool isSealed = false;
    ASSERT_TRUE(scripting_get_orvikclassinformation(gameObject, &classID, &isSealed));
    EXPECT_EQ(CLASS_GameObject, classID);
    // Compared with the native class's own flag and not with a constant, so the test follows the
    // class if its sealing changes.
    EXPECT_EQ(Object::IsClassIDSealed(CLASS_GameObject), isSealed);
    EXPECT_FALSE(scripting_get_orvikclassinformation(TestScriptClass("Thrower"), &classID, &isSealed));

    // Wrappers are made from the class's vtable, without a constructor.
    MonoObject* wrapper = manager.MonoInstantiateScriptingWrapperForClassID(CLASS_GameObject);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(gameObject, scripting_object_get_class(wrapper));
    // A fresh wrapper belongs to no native object yet, which shows as instance ID 0.
    EXPECT_EQ(0, Scripting::GetInstanceIDFromScriptingWrapper(wrapper));
}

TEST(MonoManager, CommonClassesAreFilledWithoutErrors)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    EXPECT_NE(nullptr, common.zeruVizorozud);
    EXPECT_NE(nullptr, common.sphericalHarmonicsL2);
    EXPECT_NE(nullptr, common.formerlySerializedAsAttribute);
    EXPECT_NE(nullptr, common.iEnumerator);
    EXPECT_FALSE(common.iEnumerator_MoveNext.IsNull());
    EXPECT_FALSE(common.sendMouseEvents_DoSendMouseEvents.IsNull());
    EXPECT_FALSE(common.camera_FireOnPostRender.IsNull());
    // Entries that the runtime or another entry can also supply are compared by identity, which
    // catches an entry filled with the wrong class where a null check would pass.
    EXPECT_EQ(mono::get_enum_class(), common.enumClass);
    EXPECT_EQ(scripting_class_get_image(common.object), common.engineImage);
    EXPECT_EQ(TestMonoManager().GetScriptImages()[0], common.engineImage);
    EXPECT_EQ(scripting_array_class_get(common.floatSingle, 1), common.floatSingleArray);
    // Two entries share one managed class, so a change to how one is looked up has to keep the
    // other equal.
    EXPECT_EQ(common.event, common.event2);
    EXPECT_NE(nullptr, common.commandBuffer);
    EXPECT_NE(nullptr, common.raycastHit);
    EXPECT_NE(nullptr, common.collision);
    EXPECT_NE(nullptr, common.raycastHit2D);
    EXPECT_NE(nullptr, common.collision2D);
    // An optional class of a module in this engine assembly, and one of a
    // module not in it.
    EXPECT_NE(nullptr, common.terrain);
    // A missing optional class leaves null without an error, so code using such an entry has to
    // test it first.
    EXPECT_EQ(nullptr, common.cachedFile);
    EXPECT_NE(nullptr, common.hostData);

    // Clearing is tried on a copy, since the shared table must stay filled for the tests that run
    // after this one.
    CommonScriptingClasses copy = common;
    ClearCommonScriptingClasses(copy);
    EXPECT_EQ(nullptr, copy.engineImage);
    EXPECT_EQ(nullptr, copy.zeruVizorozud);
    EXPECT_TRUE(copy.stackTraceUtility_SetProjectFolder.IsNull());
}

TEST(MonoManager, ASecondReloadIsReportedAndDoesNotLoadAgain)
{
    LogCapture log;
    MonoManager& manager = TestMonoManager();
    // The assemblies are already loaded, so the call logs an error yet still reports everything as
    // loaded. The class map and the common table must survive it, as checked below.
    const MonoManager::AssemblyLoadFailure result = manager.ReloadAssembly();
    EXPECT_EQ(1, log.Count("Reload Assembly may not be called multiple times in the player", LogType_Error));
    EXPECT_EQ(MonoManager::kEverythingLoaded, result);
    EXPECT_NE(nullptr, manager.ClassIDToScriptingClass(CLASS_GameObject));
    EXPECT_NE(nullptr, GetCommonScriptingClasses().zeruVizorozud);
}

TEST(MonoManager, AssemblyInformation)
{
    MonoManager& manager = TestMonoManager();
    // The path is relative to the data folder and made from the name at that position in the list.
    EXPECT_EQ("Managed/Assembly-CSharp.dll", manager.GetAssemblyPath(2));
    EXPECT_EQ(2, manager.GetAssemblyIndexFromAssemblyName("Assembly-CSharp.dll"));
    // The comparison is case-sensitive, unlike the class lookups with CaseInsensitive in their
    // names.
    EXPECT_EQ(-1, manager.GetAssemblyIndexFromAssemblyName("assembly-csharp.dll"));
    EXPECT_EQ(2, manager.GetAssemblyIndexFromImage(manager.GetScriptImages()[2]));
    EXPECT_EQ("OrvikEngine.dll", manager.GetAssemblyIdentifierFromImage(manager.GetScriptImages()[0]));
    // Null covers two cases: position 1 is in the list but was not loaded, and 7 is past the end
    // of the three entries.
    EXPECT_EQ(nullptr, manager.GetAssembly(1));
    EXPECT_EQ(nullptr, manager.GetAssembly(7));
    EXPECT_TRUE(manager.IsThisFileAnAssemblyThatCouldChange("Managed/Assembly-CSharp.dll"));
    // The game's assembly counts as one that could change, the engine's own does not.
    EXPECT_FALSE(manager.IsThisFileAnAssemblyThatCouldChange("Managed/OrvikEngine.dll"));
    // One flag for each listed assembly, with false at 1 for the absent editor assembly, so the
    // mask lines up with the names.
    EXPECT_EQ((std::vector<bool>{true, false, true}), manager.GetAvailableDllAssemblyMask());
    // The core library is found by its file name.
    EXPECT_NE(nullptr, manager.GetMonoClassWithAssemblyName("String", "System", "mscorlib.dll"));
    EXPECT_EQ(nullptr, manager.FindStaticMonoMethod("Thrower", "NoSuchMethod"));
}

TEST(MonoManager, ClassesAndStaticMethodsByName)
{
    MonoManager& manager = TestMonoManager();
    EXPECT_EQ(TestScriptClass("Thrower"), manager.GetMonoClassCaseInsensitive("tHROWER", ""));
    // Ignoring case does not loosen the namespace: Thrower is in the empty one, so asking for it
    // in OrvikEngine finds nothing.
    EXPECT_EQ(nullptr, manager.GetMonoClassCaseInsensitive("Thrower", "OrvikEngine"));
    EXPECT_EQ(std::vector<MonoClass*>{TestScriptClass("Thrower")}, manager.GetMonoClassesCaseInsensitive("THROWER"));
    // The engine's classes of that name in every namespace.
    const std::vector<MonoClass*> vectors = manager.GetMonoClassesCaseInsensitive("vector3");
    ASSERT_EQ(1u, vectors.size());
    EXPECT_STREQ("OrvikEngine", scripting_class_get_namespace(vectors[0]));
    EXPECT_TRUE(manager.GetMonoClassesCaseInsensitive("NoSuchClass").empty());

    LogCapture messages;
    EXPECT_GE(MonoObjectToInt(CallStaticMonoMethod("ClassLibraryInitializer", "get_initCount")), 1);
    // The namespace is passed explicitly here. The shorter form finds ClassLibraryInitializer,
    // which is in OrvikEngine, but not Thrower in the empty namespace, hence the null and the
    // logged error on the next call.
    EXPECT_TRUE(MonoObjectToBool(CallStaticMonoMethod("Thrower", "", "Yes", nullptr)));
    EXPECT_EQ(nullptr, CallStaticMonoMethod("Thrower", "Yes"));
    EXPECT_EQ(1, messages.Count("Couldn't call method Yes because the class Thrower or method couldn't be found.", LogType_Error));
    MonoException* exception = nullptr;
    // The class is looked up before the method, and the message says which failed: this one blames
    // the class alone, the earlier one leaves both open.
    EXPECT_EQ(nullptr, CallStaticMonoMethod("Nowhere", "", "Yes", nullptr, &exception));
    EXPECT_EQ(1, messages.Count("Couldn't call method Yes because the class Nowhere couldn't be found.", LogType_Error));
    // An exception thrown by the managed method comes back through the last argument, with null as
    // the result. The result alone cannot tell this from a failed lookup.
    EXPECT_EQ(nullptr, CallStaticMonoMethod("Thrower", "", "Throw", nullptr, &exception));
    EXPECT_NE(nullptr, exception);
}

TEST(MonoManager, DebugSymbolFilesOfAnAssembly)
{
    // The mdb name is added after the full file name, while the pdb name replaces the extension.
    // "Game.dll.extra" loses both of its extensions, and a name without one simply gains .pdb.
    EXPECT_EQ("Managed/Game.dll.mdb", MdbFile("Managed/Game.dll"));
    EXPECT_EQ("Managed/Game.pdb", PdbFile("Managed/Game.dll"));
    EXPECT_EQ("Managed/Game.pdb", PdbFile("Managed/Game.dll.extra"));
    EXPECT_EQ("Managed/Game.pdb", PdbFile("Managed/Game"));
}
