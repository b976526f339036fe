#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
ScriptingMethodMono ThrowerMethod(const char* name)
{
    return Scripting::GetMethod(TestScriptClass("Thrower"), name);
}

// Allocates from native code with the runtime function that does not switch
// the thread's collector state itself, keeping the first array in a local;
// true when that array survived the collections started in here.
bool AllocateInNative(int count, int size)
{
    MonoVTable* vtable = mono::class_vtable(mono::domain_get(), mono::array_class_get(mono::get_byte_class(), 1));
    MonoArray* first = mono::array_new_specific(vtable, static_cast<uintptr_t>(size));
    std::memset(mono::array_addr_with_size(first, 1, 0), 0x5a, static_cast<size_t>(size));
    for (int i = 1; i < count; ++i)
        mono::array_new_specific(vtable, static_cast<uintptr_t>(size));
    const char* bytes = mono::array_addr_with_size(first, 1, 0);
    for (int i = 0; i < size; ++i)
    {
        if (bytes[i] != 0x5a)
            return false;
    }
    return mono::array_length(first) == static_cast<uintptr_t>(size);
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
} // namespace

TEST(ScriptingInvocation, AThrowingScriptIsLoggedOnceWithItsFileAndLine)
{
    LogCapture messages;
    LogCapture console(LogCapture::kConsole);
    ScriptingInvocation invocation(ThrowerMethod("Throw"));
    invocation.logContext = 1234;
    EXPECT_EQ(nullptr, invocation.Invoke());
    EXPECT_NE(nullptr, invocation.exception);

    EXPECT_EQ(1, messages.Count("", LogType_Exception));
    EXPECT_EQ(1, messages.Count("InvalidOperationException: thrown by a script", LogType_Exception));
    const std::string text = Joined(console.Lines());
    // The stack trace names the script's method and its file and line, and
    // the entry is attributed to that file and line.
    EXPECT_NE(std::string::npos, text.find("Thrower:Throw()")) << text;
    EXPECT_NE(std::string::npos, text.find("Thrower.cs:10)")) << text;
    EXPECT_NE(std::string::npos, text.find("Tests/Scripts/Thrower.cs Line: 10)")) << text;
}

TEST(ScriptingInvocation, APrefixGoesRightBeforeTheCondition)
{
    ScriptingInvocation invocation(ThrowerMethod("Throw"));
    invocation.logException = false;
    MonoException* exception = nullptr;
    invocation.Invoke(&exception);
    ASSERT_NE(nullptr, exception);
    {
        LogCapture messages;
        Scripting::LogException(exception, 0, "In Awake: ");
        EXPECT_EQ(1, messages.Count("In Awake: InvalidOperationException: thrown by a script", LogType_Exception));
    }
    LogCapture messages;
    Scripting::LogException(exception, 0, "");
    ASSERT_EQ(1u, messages.Lines().size());
    EXPECT_EQ(0u, messages.Lines()[0].find("InvalidOperationException: thrown by a script"));
}

TEST(ScriptingInvocation, ABoolOfAThrowingMethodIsFalse)
{
    LogCapture messages;
    ScriptingInvocation throwing(ThrowerMethod("ThrowBool"));
    EXPECT_FALSE(throwing.InvokeBool());
    EXPECT_EQ(1, messages.Count("ArgumentException: no answer", LogType_Exception));
    ScriptingInvocation yes(ThrowerMethod("Yes"));
    EXPECT_TRUE(yes.InvokeBool());
}

TEST(ScriptingInvocation, ArgumentsArePassedAndSurplusOnesDropped)
{
    ScriptingInvocation sum(ThrowerMethod("Sum"));
    sum.Arguments().AddInt(1);
    sum.Arguments().AddInt(20);
    sum.Arguments().AddInt(300);
    EXPECT_TRUE(sum.Check());
    EXPECT_EQ(321, MonoObjectToInt(sum.Invoke()));

    ScriptingInvocation one(ThrowerMethod("CountArguments"));
    one.Arguments().AddInt(5);
    one.Arguments().AddInt(6);
    one.Arguments().AddInt(7);
    EXPECT_FALSE(one.Check());
    one.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(1, one.Arguments().GetCount());
    EXPECT_EQ(5, one.Arguments().GetIntAt(0));
    EXPECT_EQ(5, MonoObjectToInt(one.InvokeChecked()));

    ScriptingInvocation echo(ThrowerMethod("Echo"));
    echo.Arguments().AddString("h\xc3\xa9llo, w\xc3\xb6rld");
    EXPECT_EQ("h\xc3\xa9llo, w\xc3\xb6rld", MonoStringToCpp(reinterpret_cast<MonoString*>(echo.Invoke())));
}

TEST(ScriptingInvocation, CheckRefusesCallsThatCannotBeMade)
{
    struct Case
    {
        const char* method;
        bool withTarget;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, false, "Failed to call function because it was null"},
        {"Instance", false, "Failed to call instance function Instance because the no object was provided"},
        {"Empty", true, "Failed to call static function Empty because an object was provided"},
    };
    MonoObject* target = scripting_object_new(TestScriptClass("Thrower"));
    for (const Case& c : cases)
    {
        LogCapture messages;
        ScriptingInvocation invocation(c.method != nullptr ? ThrowerMethod(c.method) : ScriptingMethodMono::Null());
        invocation.object = c.withTarget ? target : nullptr;
        EXPECT_EQ(nullptr, invocation.InvokeChecked());
        EXPECT_EQ(1, messages.Count(c.message, LogType_Error)) << c.message;
    }
    ScriptingInvocation instance(ThrowerMethod("Instance"));
    instance.object = target;
    EXPECT_EQ(7, MonoObjectToInt(instance.InvokeChecked()));
}

TEST(ScriptingInvocation, AnInternalCallsExceptionIsCaughtByTheScript)
{
    LogCapture messages;
    ScriptingInvocation invocation(ThrowerMethod("NameOfDestroyedObjectThrows"));
    EXPECT_TRUE(invocation.InvokeBool());
    EXPECT_TRUE(messages.Lines().empty());
}

TEST(ScriptingInvocation, NativeCodeAndInternalCallsCanAllocateThroughCollections)
{
    // The main thread and internal calls run as managed code does: a
    // collection started by an allocation suspends the thread and scans its
    // frames. In the runtime's safe state the first collection aborts the
    // program.
    EXPECT_TRUE(AllocateInNative(4096, 4096));
    Scripting::RegisterInternalCall("Thrower::AllocateInNative", reinterpret_cast<const void*>(&AllocateInNative));
    ScriptingInvocation invocation(ThrowerMethod("AllocateInNative"));
    // About 16 MB in 4 KB arrays: more than the nursery holds.
    invocation.Arguments().AddInt(4096);
    invocation.Arguments().AddInt(4096);
    EXPECT_TRUE(invocation.InvokeBool());
}

TEST(ScriptingInvocation, StaticCallsByName)
{
    LogCapture messages;
    EXPECT_NE(nullptr, CallStaticMonoMethod(TestScriptClass("Thrower"), "Yes"));
    EXPECT_EQ(nullptr, CallStaticMonoMethod(TestScriptClass("Thrower"), "Missing"));
    EXPECT_EQ(1, messages.Count("Couldn't call method Missing in class Thrower because it wasn't found.", LogType_Error));
    MonoException* exception = nullptr;
    EXPECT_EQ(nullptr, CallStaticMonoMethod(TestScriptClass("Thrower"), "Throw", nullptr, &exception));
    EXPECT_NE(nullptr, exception);
    EXPECT_EQ(1, messages.Count("", LogType_Exception));
}

TEST(ScriptingInvocation, ParameterlessConstructorsOfTheObjectsOwnClass)
{
    MonoClass* built = TestScriptClass("Built");
    const int before = MonoObjectToInt(CallStaticMonoMethod(built, "Count"));
    MonoException* exception = nullptr;
    scripting_object_invoke_default_constructor(scripting_object_new(built), &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(before + 1, MonoObjectToInt(CallStaticMonoMethod(built, "Count")));
    // The base class's constructor is not looked for.
    scripting_object_invoke_default_constructor(scripting_object_new(TestScriptClass("BuiltDerived")), &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(before + 1, MonoObjectToInt(CallStaticMonoMethod(built, "Count")));

    LogCapture messages;
    Scripting::RuntimeObjectInitLogException(scripting_object_new(TestScriptClass("BuiltThrowing")));
    EXPECT_EQ(1, messages.Count("NotSupportedException: no construction", LogType_Exception));
}
