/*
 * Checks how a script class becomes a shared cache of its callbacks: whether the class is usable
 * as a script, which method fills each slot, and how long the cache lives. A cache is found or
 * created from a class, must be retained by its user, and is registered under an identifier made
 * of assembly, namespace and class. Most tests hold theirs through a scoped helper, because the
 * registry is shared and a cache left behind would break the sharing test, which expects none at
 * its start. The last tests cover the identifier's parts and its hash.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
// A cache built and retained for the test, released at its end.
class RetainedCache
{
public:
    explicit RetainedCache(MonoClass* klass) : m_Cache(FindOrCreateMonoScriptCache(klass, kScriptCacheRuntime, nullptr))
    {
        // Finding or creating a cache does not count the caller as a user, so it is retained at
        // once and released by the destructor.
        m_Cache->Retain();
    }
    ~RetainedCache() { m_Cache->Release(); }
    MonoScriptCache* operator->() const { return m_Cache; }
    MonoScriptCache* Get() const { return m_Cache; }

private:
    MonoScriptCache* m_Cache;
};

// An empty slot gives an empty string and not null, so the tests can compare names directly and a
// failure shows what was found.
const char* MethodName(const MonoScriptCache& cache, int slot)
{
    const ScriptingMethodMono method = cache.GetMethod(slot);
    return method.IsNull() ? "" : scripting_method_get_name(method);
}
} // namespace

TEST(MonoScriptCache, ScriptTypeTellsWhyAClassCannotBeUsed)
{
    MonoClass* closedGeneric = nullptr;
    {
        // A generic class with its arguments filled in is not found by a plain name, so a managed
        // method returns its type object and the class is taken from that.
        MonoObject* type = CallStaticMonoMethod(TestScriptClass("ClosedGenericHolder"), "Closed");
        closedGeneric = scripting_class_from_systemtypeinstance(type);
    }
    const struct
    {
        MonoClass* klass;
        int type;
    } cases[] = {
        {TestScriptClass("PlainStart"), kScriptTypeZeruVizorozudDerived},
        {TestScriptClass("AnAsset"), kScriptTypeScriptableObjectDerived},
        {TestScriptClass("NotAScript"), kScriptTypeClassNotDerivedFromZeruVizorozud},
        {TestScriptClass("AbstractScript"), kScriptTypeClassIsAbstract},
        {TestScriptClass("IScript"), kScriptTypeClassIsAbstract},
        {TestScriptClass("GenericScript`1"), kScriptTypeClassIsGeneric},
        {closedGeneric, kScriptTypeClassIsGeneric},
        {nullptr, kScriptTypeScriptMissing},
    };
    for (const auto& entry : cases)
    {
        // A test class that was not found would be null and pass for a missing script, so this is
        // reported as a failure of the test data and the case is skipped.
        if (entry.klass == nullptr && entry.type != kScriptTypeScriptMissing)
        {
            ADD_FAILURE() << "missing test class for type " << entry.type;
            continue;
        }
        LogCapture log;
        RetainedCache cache(entry.klass);
        EXPECT_EQ(entry.type, cache->GetScriptType());
        // Methods are collected for usable classes alone: a cache has some exactly when its type
        // is one of the valid ones.
        EXPECT_EQ(IsValidScriptType(entry.type), !cache->GetMethods().empty());
        // Building a cache for an unusable class logs nothing; the text for the user comes from
        // FormatScriptTypeError when asked for.
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_EQ("The referenced script on this Behaviour is missing!", FormatScriptTypeError(kScriptTypeScriptMissing, "X"));
    // An empty class name is shown as 'Unknown', and a valid type gives an empty message.
    EXPECT_EQ("The class named 'Unknown' is abstract. The script class can't be abstract!",
              FormatScriptTypeError(kScriptTypeClassIsAbstract, ""));
    EXPECT_EQ("The class named 'G' is generic. Generic ZeruVizorozuds are not supported!",
              FormatScriptTypeError(kScriptTypeClassIsGeneric, "G"));
    EXPECT_EQ("", FormatScriptTypeError(kScriptTypeZeruVizorozudDerived, "A"));
}

TEST(MonoScriptCache, StartSlotsTakeThePlainOrCoroutineForm)
{
    RetainedCache plain(TestScriptClass("PlainStart"));
    EXPECT_STREQ("Start", MethodName(*plain.Get(), kStart));
    // A plain Start fills both slots, while a Start that is a coroutine fills kCoroutineStart and
    // leaves kStart empty. Code reading kStart therefore never gets a coroutine.
    EXPECT_STREQ("Start", MethodName(*plain.Get(), kCoroutineStart));
    EXPECT_STREQ("Update", MethodName(*plain.Get(), kUpdate));
    EXPECT_STREQ("", MethodName(*plain.Get(), kFixedUpdate));

    LogCapture log;
    RetainedCache coroutine(TestScriptClass("CoroutineStart"));
    EXPECT_STREQ("", MethodName(*coroutine.Get(), kStart));
    EXPECT_STREQ("Start", MethodName(*coroutine.Get(), kCoroutineStart));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(MonoScriptCache, BadCallbacksAreLoggedAndLeftOut)
{
    LogCapture log;
    {
        RetainedCache withParameter(TestScriptClass("UpdateWithParameter"));
        EXPECT_STREQ("", MethodName(*withParameter.Get(), kUpdate));
        // One bad callback empties its own slot and no other, so the rest of the script keeps
        // working.
        EXPECT_STREQ("LateUpdate", MethodName(*withParameter.Get(), kLateUpdate));
    }
    EXPECT_EQ(1, log.Count("Script error (UpdateWithParameter): Update() can not take parameters."));
    {
        RetainedCache coroutine(TestScriptClass("UpdateAsCoroutine"));
        // A coroutine is accepted for Start but not for Update, where the slot stays empty and the
        // error names the class.
        EXPECT_STREQ("", MethodName(*coroutine.Get(), kUpdate));
    }
    EXPECT_EQ(1, log.Count("Script error (UpdateAsCoroutine): Update() can not be a coroutine."));
    {
        RetainedCache renderImage(TestScriptClass("RenderImageOneParameter"));
        EXPECT_STREQ("", MethodName(*renderImage.Get(), kRenderImageFilter));
    }
    EXPECT_EQ(1, log.Count("Script error (RenderImageOneParameter): OnRenderImage.\nThe function must have exactly 2 parameters.\n"
                           "The function will be ignored."));
}

TEST(MonoScriptCache, DerivedMethodsHideTheirBasesAndBaseMethodsFillEmptySlots)
{
    RetainedCache base(TestScriptClass("UpdatingBase"));
    RetainedCache inherits(TestScriptClass("InheritsUpdate"));
    RetainedCache hides(TestScriptClass("HidesUpdate"));
    // The underlying method pointers are compared, since equal names would not show whether the
    // slot holds the base's method or a new one.
    EXPECT_EQ(base->GetMethod(kUpdate).method, inherits->GetMethod(kUpdate).method);
    ASSERT_FALSE(hides->GetMethod(kUpdate).IsNull());
    EXPECT_NE(base->GetMethod(kUpdate).method, hides->GetMethod(kUpdate).method);
    // The hiding method must belong to the derived class itself, not merely differ from the
    // base's.
    EXPECT_EQ(TestScriptClass("HidesUpdate"), scripting_method_get_class(hides->GetMethod(kUpdate)));
}

TEST(MonoScriptCache, UsersShareOneRegisteredCacheUntilTheLastRelease)
{
    MonoClass* klass = TestScriptClass("PlainStart");
    const std::string id = BuildScriptClassId(klass);
    // The identifier is the assembly name without its extension, the namespace and the class,
    // joined by colons; the empty namespace leaves two colons in a row.
    EXPECT_EQ("Assembly-CSharp::PlainStart", id);
    // Holds as long as earlier tests have released their caches of this class.
    EXPECT_EQ(nullptr, GetMonoScriptCache(id));

    MonoScriptCache* first = FindOrCreateMonoScriptCache(klass, kScriptCacheRuntime, nullptr);
    first->Retain();
    // A different kind is asked for, yet the same cache comes back: the class decides, not the
    // kind of use.
    MonoScriptCache* second = FindOrCreateMonoScriptCache(klass, kScriptCacheComponent, nullptr);
    second->Retain();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, GetMonoScriptCache(id));
    // Two users and the registry.
    EXPECT_EQ(3, first->RefCount());
    std::vector<MonoScriptCache*> all;
    GetAllMonoScriptCaches(all);
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), first));

    first->Release();
    // One user is left, so the cache must still be registered. The second release drops the last
    // user, and the registry then gives up its own reference too, so neither pointer may be used
    // after it.
    EXPECT_EQ(first, GetMonoScriptCache(id));
    second->Release();
    EXPECT_EQ(nullptr, GetMonoScriptCache(id));

    // Every missing class shares the one cache.
    RetainedCache missingA(nullptr);
    RetainedCache missingB(nullptr);
    EXPECT_EQ(missingA.Get(), missingB.Get());
    EXPECT_EQ(missingA.Get(), GetMonoScriptCache("ClassNotFound"));
}

TEST(MonoScriptCache, ClassIdentifiersSplitIntoTheirParts)
{
    std::string assembly, nameSpace, className;
    GetScriptClassIdComponents("Game:My.Space:Player", assembly, nameSpace, className);
    EXPECT_EQ("Game", assembly);
    EXPECT_EQ("My.Space", nameSpace);
    EXPECT_EQ("Player", className);
    GetScriptClassIdComponents("Game:Player", assembly, nameSpace, className);
    EXPECT_EQ("Game", assembly);
    EXPECT_EQ("", nameSpace);
    EXPECT_EQ("Player", className);
    // The strings still hold the previous parts, so the empty class name shows that missing parts
    // are cleared and "Player" does not linger.
    GetScriptClassIdComponents("Game", assembly, nameSpace, className);
    EXPECT_EQ("Game", assembly);
    EXPECT_EQ("", className);

    // The way back from identifier to class; an empty identifier or an unknown class gives null.
    EXPECT_EQ(TestScriptClass("PlainStart"), GetClassFromScriptClassId("Assembly-CSharp::PlainStart"));
    EXPECT_EQ(nullptr, GetClassFromScriptClassId(""));
    EXPECT_EQ(nullptr, GetClassFromScriptClassId("Assembly-CSharp::NoSuchClass"));
}

TEST(MonoScriptCache, HashIsMurmurHash2AWithTheCacheSeed)
{
    // Values of an independent implementation of the published algorithm
    // (tails of 1 and 3 bytes).
    EXPECT_EQ(0xca838bdau, GenerateMonoScriptCacheHash("ClassNotFound"));
    // 27 characters make six blocks of four and a tail of 3, while the 13 of "ClassNotFound" make
    // three blocks and a tail of 1.
    EXPECT_EQ(0xa8b471aau, GenerateMonoScriptCacheHash("Assembly-CSharp::PlainStart"));
}
