/*
 * Checks two sides of script assets: how waking one resolves its managed class or falls back to a
 * cache shared by unresolved scripts, and how the manager's set of runtime scripts answers
 * lookups. MakeScript registers an asset without waking it, so the first test decides when and in
 * which mode AwakeFromLoad runs. The classes come from the test assembly that the shared
 * environment has loaded. There is no fixture here, so each test destroys the scripts it made.
 */
#include <gtest/gtest.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Testing/TransferTestSupport.h"

namespace
{
MonoScript& MakeScript(const char* className, const char* assembly = "Assembly-CSharp.dll")
{
    MonoScript* script = ProduceObject<MonoScript>();
    script->InitializeAndRegisterScript("", className, "", assembly, false);
    return *script;
}
} // namespace

TEST(MonoScript, WakingResolvesTheClassOrTakesTheMissingClassCache)
{
    MonoScript& found = MakeScript("PlainStart");
    MonoScript& missing = MakeScript("NoSuchScript");
    // An existing class name in an unknown assembly has to fail like an unknown class, which shows
    // that the assembly name takes part in the lookup.
    MonoScript& wrongAssembly = MakeScript("PlainStart", "NoSuchAssembly.dll");
    for (MonoScript* script : {&found, &missing, &wrongAssembly})
        script->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(TestScriptClass("PlainStart"), found.GetClass());
    EXPECT_EQ(kScriptTypeZeruVizorozudDerived, found.GetScriptType());
    EXPECT_FALSE(found.FindMethod("Update").IsNull());
    EXPECT_TRUE(found.FindMethod("NoSuchMethod").IsNull());
    for (MonoScript* script : {&missing, &wrongAssembly})
    {
        EXPECT_EQ(nullptr, script->GetClass());
        EXPECT_EQ(kScriptTypeScriptMissing, script->GetScriptType());
        EXPECT_EQ("The referenced script on this Behaviour is missing!", FormatScriptTypeError(script->GetScriptType(), ""));
    }
    EXPECT_EQ(missing.GetScriptCache(), wrongAssembly.GetScriptCache());

    // Already woken on the loading thread: the main-thread wake keeps the cache.
    MonoScriptCache* cache = found.GetScriptCache();
    found.AwakeFromLoad(static_cast<AwakeFromLoadMode>(kAwakeLoadedFromDisk | kAwakeLoadedThreaded));
    EXPECT_EQ(cache, found.GetScriptCache());

    // The id is built from the class and not from a script, so it can still be looked up after the
    // scripts are destroyed.
    const std::string id = BuildScriptClassId(TestScriptClass("PlainStart"));
    EXPECT_NE(nullptr, GetMonoScriptCache(id));
    for (MonoScript* script : {&found, &missing, &wrongAssembly})
        DestroySingleObject(script);
    // The last user gone, the cache leaves the registry.
    EXPECT_EQ(nullptr, GetMonoScriptCache(id));
}

TEST(MonoScript, RuntimeScriptSetFindsByClassAndNameAndDropsLostAssets)
{
    MonoScriptManager& scripts = TestMonoManager().GetMonoScriptManager();
    MonoScript* created = CreateMonoScriptFromScriptingType(TestScriptClass("HidesUpdate"));
    ASSERT_NE(nullptr, created);
    EXPECT_EQ("HidesUpdate", created->GetScriptClassName());
    EXPECT_EQ("Assembly-CSharp.dll", created->GetAssemblyName());
    EXPECT_EQ(TestScriptClass("HidesUpdate"), created->GetClass());
    EXPECT_EQ(created, scripts.FindRuntimeScript(TestScriptClass("HidesUpdate")));
    EXPECT_EQ(created, scripts.FindRuntimeScript(std::string("HidesUpdate")));
    EXPECT_EQ(created, scripts.FindRuntimeScript("HidesUpdate", "", "Assembly-CSharp.dll"));
    EXPECT_EQ(nullptr, scripts.FindRuntimeScript("HidesUpdate", "", "Other.dll"));
    EXPECT_EQ(nullptr, scripts.FindRuntimeScript(static_cast<MonoClass*>(nullptr)));

    // Taken before the destruction, because created must not be dereferenced afterwards; the set
    // is then probed by id alone.
    const int id = created->GetInstanceID();
    DestroySingleObject(created);
    // Destroying the script leaves its entry in the set. The lookup by name then finds the object
    // gone, returns null and drops the entry on the way, so the count goes from 1 to 0. The three
    // checks only make sense in this order.
    EXPECT_EQ(1u, scripts.m_RuntimeScripts.count(PPtr<MonoScript>(id)));
    EXPECT_EQ(nullptr, scripts.FindRuntimeScript(std::string("HidesUpdate")));
    EXPECT_EQ(0u, scripts.m_RuntimeScripts.count(PPtr<MonoScript>(id)));
}
