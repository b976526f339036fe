#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Testing/LogCapture.h"

TEST(ScriptingBackend, MethodSearchFiltersAndBaseClasses)
{
    MonoClass* derived = TestScriptClass("DerivedBehaviour");
    MonoClass* base = TestScriptClass("BaseBehaviour");
    ASSERT_NE(nullptr, derived);
    using namespace ScriptingMethodFiltering;
    EXPECT_TRUE(scripting_class_get_method_from_name_filter(derived, "Update", -1, kDontSearchBaseTypes).IsNull());
    const ScriptingMethodMono inherited = scripting_class_get_method_from_name_filter(derived, "Update", -1, kAnyMethod);
    ASSERT_FALSE(inherited.IsNull());
    EXPECT_EQ(base, scripting_method_get_class(inherited));
    EXPECT_TRUE(inherited.isInstance);
    EXPECT_TRUE(scripting_class_get_method_from_name_filter(base, "Update", -1, kStaticMethodsOnly).IsNull());
    EXPECT_FALSE(
        scripting_class_get_method_from_name_filter(base, "Update", 0, kInstanceMethodsOnly | kMethodsWithoutParametersOnly).IsNull());
    EXPECT_TRUE(scripting_class_get_method_from_name_filter(base, "Update", 1, kAnyMethod).IsNull());
    EXPECT_TRUE(Scripting::GetMethodWithSearchOptions(derived, "Update", kDontSearchBaseTypes).IsNull());
    EXPECT_FALSE(MethodDescriptionMatchesSearchFilter(kMethodsWithoutParametersOnly, false, 1));
    EXPECT_TRUE(MethodDescriptionMatchesSearchFilter(kStaticMethodsOnly, false, 3));
}

TEST(ScriptingBackend, EngineClassInformationWord)
{
    MonoClass* klass = TestScriptClass("WorkerCalls");
    scripting_class_set_orvikclassinformation(klass, 54, true);
    EXPECT_EQ(219u, reinterpret_cast<uintptr_t>(mono::class_get_userdata(klass)));
    int classID = 0;
    bool isSealed = false;
    ASSERT_TRUE(scripting_get_orvikclassinformation_from_systemtypeinstance(scripting_class_get_object(klass), &classID, &isSealed));
    EXPECT_EQ(54, classID);
    EXPECT_TRUE(isSealed);
    scripting_class_set_orvikclassinformation(klass, 54, false);
    EXPECT_EQ(217u, reinterpret_cast<uintptr_t>(mono::class_get_userdata(klass)));
    mono::class_set_userdata(klass, nullptr);
}

TEST(ScriptingBackend, StringsConvertBothWays)
{
    const std::string ascii(300, 'a');
    EXPECT_EQ(ascii, MonoStringToCpp(MonoStringNew(ascii)));
    const std::string accented = "caf\xc3\xa9 au lait";
    EXPECT_EQ(accented, MonoStringToCpp(MonoStringNew(accented.c_str())));
    EXPECT_EQ("", MonoStringToCpp(nullptr));
    EXPECT_EQ("", MonoStringToCpp(MonoStringNew(static_cast<const char*>(nullptr))));
    const uint16_t wide[] = {'o', 'k', 0x263A, 0};
    EXPECT_EQ("ok\xe2\x98\xba", MonoStringToCpp(MonoStringNewUTF16(wide)));
    EXPECT_FALSE(IsUtf16InAsciiRange(wide, 3));
    EXPECT_EQ("abc", MonoStringToCpp(MonoStringNewLength("abcdef", 3)));
    EXPECT_EQ("x=42", MonoStringToCpp(MonoStringFormat("x=%d", 42)));
    EXPECT_EQ("", MonoStringToCppChecked(scripting_object_new(TestScriptClass("Thrower"))));

    ICallString managed(MonoStringNew("name"));
    EXPECT_FALSE(managed.IsNull());
    EXPECT_EQ(4, managed.Length());
    EXPECT_EQ("name", managed.AsUTF8());
    EXPECT_TRUE(ICallString(static_cast<MonoString*>(nullptr)).IsNull());
    EXPECT_EQ(0, ICallString(managed.Clear()).Length());
}

TEST(ScriptingBackend, BoxedValues)
{
    int value = 17;
    float real = 17.0f;
    bool yes = true;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    EXPECT_EQ(17, MonoObjectToInt(scripting_value_box(common.int32, &value)));
    EXPECT_EQ(-1, MonoObjectToInt(scripting_value_box(common.floatSingle, &real)));
    EXPECT_TRUE(MonoObjectToBool(scripting_value_box(common.boolean, &yes)));
    EXPECT_FALSE(MonoObjectToBool(scripting_value_box(common.int32, &value)));
}

TEST(ScriptingBackend, LineAndPathOfAStackTrace)
{
    struct Case
    {
        const char* text;
        bool found;
        int line;
        const char* path;
    };
    const Case cases[] = {
        {"Mover:Update() (at Assets/Scripts/Mover.cs:42)", true, 42, "Assets/Scripts/Mover.cs"},
        {"A:B() (at Assets\\Sub\\C.cs:7)", true, 7, "Assets/Sub/C.cs"},
        {"A:B() (at Assets/C.cs", false, 0, ""},
        {"A:B()", false, 0, ""},
    };
    for (const Case& c : cases)
    {
        size_t position = 0;
        int line = 0;
        std::string path;
        EXPECT_EQ(c.found, ExtractLineAndPath(c.text, position, line, path)) << c.text;
        if (c.found)
        {
            EXPECT_EQ(c.line, line) << c.text;
            EXPECT_EQ(c.path, path) << c.text;
        }
    }
}

TEST(ScriptingBackend, ListFieldsAreFoundByName)
{
    MonoObject* holder = scripting_object_new(TestScriptClass("Holder"));
    scripting_object_init(holder);
    MonoClassField* listField = scripting_class_get_field_from_name(TestScriptClass("Holder"), "list");
    MonoObject* list = nullptr;
    mono::field_get_value(holder, listField, &list);
    ASSERT_NE(nullptr, list);
    MonoClass* listClass = scripting_object_get_class(list);
    EXPECT_TRUE(Scripting::IsSystemCollectionsGenericList(listClass));
    EXPECT_FALSE(Scripting::IsSystemCollectionsGenericList(TestScriptClass("Holder")));
    ASSERT_NE(nullptr, Scripting::BackingArrayFieldForListOfT(listClass));
    EXPECT_STREQ("_items", scripting_field_get_name(Scripting::BackingArrayFieldForListOfT(listClass)));
    EXPECT_STREQ("_size", scripting_field_get_name(Scripting::SizeFieldForListOfT(listClass)));
    EXPECT_STREQ("_version", scripting_field_get_name(Scripting::VersionFieldForListOfT(listClass)));
}

namespace
{
struct StoreRun
{
    MonoDomain* domain = nullptr;
    MonoClass* holderClass = nullptr;
    std::string text;
    int holderGeneration = -1;
};

// Stores new strings into the old holder's field and array through the write
// barrier, on a thread of its own: when it ends no native reference to the
// holder or the strings is left on a stack to pin them.
void* StoreIntoOldHolder(void* userData)
{
    StoreRun& run = *static_cast<StoreRun*>(userData);
    void* attached = AttachScriptingThread(run.domain);
    MonoObject* holder = CallStaticMonoMethod(run.holderClass, "Kept");
    run.holderGeneration = mono::gc_get_generation(holder);
    MonoClassField* referenceField = scripting_class_get_field_from_name(run.holderClass, "reference");
    MonoClassField* arrayField = scripting_class_get_field_from_name(run.holderClass, "references");
    scripting_gc_wbarrier_set_field(holder, reinterpret_cast<char*>(holder) + scripting_field_get_offset(referenceField),
                                    reinterpret_cast<MonoObject*>(MonoStringNew(run.text)));
    MonoArray* array = nullptr;
    mono::field_get_value(holder, arrayField, &array);
    for (int i = 0; array != nullptr && i < scripting_array_length(array); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, i, reinterpret_cast<MonoObject*>(MonoStringNew(run.text)));
    DetachScriptingThread(attached);
    return nullptr;
}
} // namespace

// References stored from native code into an old object (one only managed
// code holds, so the full collection moved it out of the nursery, and whose
// card the next young collection cleaned) must survive the young collections
// that follow. Under MONO_GC_DEBUG=check-remset-consistency (the test
// mono_gc_check) a store that bypassed the write barrier aborts the collection.
TEST(ScriptingBackend, StoredReferencesSurviveCollections)
{
    StoreRun run;
    run.domain = scripting_domain_get();
    run.holderClass = TestScriptClass("Holder");
    run.text = "kept alive by the holder";
    CallStaticMonoMethod(run.holderClass, "Keep");
    scripting_gc_collect(scripting_gc_maxgeneration());
    scripting_gc_collect(0);
    Thread worker;
    worker.Run(StoreIntoOldHolder, &run);
    worker.WaitForExit();
    EXPECT_GT(run.holderGeneration, 0);

    ScriptingInvocation churn(TestScriptClass("Garbage"), "Churn");
    churn.Arguments().AddInt(20000);
    EXPECT_NE(nullptr, churn.Invoke());
    scripting_gc_collect(0);
    ScriptingInvocation check(run.holderClass, "Check");
    check.Arguments().AddObject(CallStaticMonoMethod(run.holderClass, "Kept"));
    check.Arguments().AddString(run.text);
    EXPECT_EQ(5, MonoObjectToInt(check.Invoke()));
}

namespace
{
struct AttachRun
{
    MonoDomain* domain = nullptr;
    MonoClass* workerCalls = nullptr;
    bool attachedBefore = true;
    bool sameHandle = false;
    int managedThreadId = 0;
    bool attachedAfterInnerDetach = false;
    bool attachedAfterLastDetach = true;
    bool detachedWithoutSlot = true;
    std::string unattachedCall;
};

void* AttachNested(void* userData)
{
    AttachRun& run = *static_cast<AttachRun*>(userData);
    run.attachedBefore = scripting_thread_is_attached();
    {
        LogCapture messages;
        CallStaticMonoMethod(run.workerCalls, "ManagedThreadId");
        run.unattachedCall = messages.Lines().empty() ? std::string() : messages.Lines()[0];
    }
    void* outer = AttachScriptingThread(run.domain);
    void* inner = AttachScriptingThread(run.domain);
    run.sameHandle = outer != nullptr && outer == inner;
    run.managedThreadId = MonoObjectToInt(CallStaticMonoMethod(run.workerCalls, "ManagedThreadId"));
    DetachScriptingThread(inner);
    run.attachedAfterInnerDetach = scripting_thread_is_attached();
    DetachScriptingThread(outer);
    run.attachedAfterLastDetach = scripting_thread_is_attached();
    run.detachedWithoutSlot = DetachScriptingThread(outer);
    return nullptr;
}
} // namespace

TEST(ScriptingBackend, NestedAttachOnAWorkerThread)
{
    AttachRun run;
    run.domain = scripting_domain_get();
    run.workerCalls = TestScriptClass("WorkerCalls");
    Thread worker;
    worker.Run(AttachNested, &run);
    worker.WaitForExit();
    EXPECT_FALSE(run.attachedBefore);
    EXPECT_EQ("Thread is not attached to scripting runtime", run.unattachedCall);
    EXPECT_TRUE(run.sameHandle);
    const int mainThreadId = MonoObjectToInt(CallStaticMonoMethod(TestScriptClass("WorkerCalls"), "ManagedThreadId"));
    EXPECT_GT(run.managedThreadId, 0);
    EXPECT_NE(mainThreadId, run.managedThreadId);
    EXPECT_TRUE(run.attachedAfterInnerDetach);
    EXPECT_FALSE(run.attachedAfterLastDetach);
    EXPECT_FALSE(run.detachedWithoutSlot);
    EXPECT_TRUE(scripting_thread_is_attached());
}

TEST(ScriptingBackend, FieldsAndArrays)
{
    MonoClass* holderClass = TestScriptClass("Holder");
    MonoClassField* reference = scripting_class_get_field_from_name(holderClass, "reference");
    MonoClassField* kept = scripting_class_get_field_from_name(holderClass, "kept");
    EXPECT_TRUE(IsMonoFieldPublic(reference));
    EXPECT_FALSE(IsMonoFieldPrivate(reference));
    EXPECT_TRUE(IsMonoFieldPrivate(kept));
    EXPECT_EQ(GetCommonScriptingClasses().systemObject, FieldTypeOf(reference));
    EXPECT_EQ(holderClass, FieldTypeOf(kept));

    MonoArray* square = mono_array_new_2d(3, 4, GetCommonScriptingClasses().int32);
    EXPECT_EQ(12, scripting_array_length(square));
    EXPECT_EQ(0, mono_array_length_safe_wrapper(nullptr));
    MonoArray* list = scripting_array_new(GetCommonScriptingClasses().int32, sizeof(int), 5);
    EXPECT_EQ(5, scripting_array_length_safe(list));
    // The layout native code relies on is the runtime's own.
    EXPECT_EQ(5u, mono::array_length(list));
    EXPECT_EQ(static_cast<void*>(mono::array_addr_with_size(list, sizeof(int), 4)), scripting_array_element_ptr(list, 4, sizeof(int)));
    MonoString* text = MonoStringNew("abc");
    EXPECT_EQ(3, mono::string_length(text));
    EXPECT_EQ(static_cast<void*>(mono::string_chars(text)), reinterpret_cast<char*>(text) + Scripting::kStringCharsOffset);

    EXPECT_NE(nullptr, mono_load_assembly_from_any_monopath("Assembly-CSharp.dll"));
    EXPECT_EQ(nullptr, mono_load_assembly_from_any_monopath("Missing.dll"));
    EXPECT_NE(nullptr, mono_orvik_find_method("Assembly-CSharp.dll", "", "Thrower", "Yes"));
    EXPECT_EQ(nullptr, mono_orvik_find_method("Assembly-CSharp.dll", "", "Thrower", "No"));
}

namespace
{
// Two foreign threads: the first attaches, then the second; the first leaves
// while the second still runs, and the second's nested attach keeps its slot.
struct SlotRun
{
    MonoDomain* domain = nullptr;
    std::atomic<int> step{0};
    void* secondOuter = nullptr;
    void* secondInner = nullptr;
    bool secondAttachedAfterFirstLeft = false;
    bool secondDetachedAtLast = false;
};

void WaitForStep(const std::atomic<int>& step, int value)
{
    while (step.load() < value)
        Thread::Sleep(0.001);
}

void* FirstThread(void* userData)
{
    SlotRun& run = *static_cast<SlotRun*>(userData);
    void* handle = AttachScriptingThread(run.domain);
    run.step = 1;
    WaitForStep(run.step, 2);
    DetachScriptingThread(handle);
    run.step = 3;
    return nullptr;
}

void* SecondThread(void* userData)
{
    SlotRun& run = *static_cast<SlotRun*>(userData);
    WaitForStep(run.step, 1);
    run.secondOuter = AttachScriptingThread(run.domain);
    run.step = 2;
    WaitForStep(run.step, 3);
    run.secondInner = AttachScriptingThread(run.domain);
    run.secondAttachedAfterFirstLeft = scripting_thread_is_attached();
    DetachScriptingThread(run.secondInner);
    DetachScriptingThread(run.secondOuter);
    run.secondDetachedAtLast = !scripting_thread_is_attached();
    return nullptr;
}
} // namespace

TEST(ScriptingBackend, AThreadKeepsItsSlotWhenALowerOneIsFreed)
{
    SlotRun run;
    run.domain = scripting_domain_get();
    Thread first;
    Thread second;
    first.Run(FirstThread, &run);
    second.Run(SecondThread, &run);
    first.WaitForExit();
    second.WaitForExit();
    EXPECT_NE(nullptr, run.secondOuter);
    EXPECT_EQ(run.secondOuter, run.secondInner);
    EXPECT_TRUE(run.secondAttachedAfterFirstLeft);
    EXPECT_TRUE(run.secondDetachedAtLast);
}
