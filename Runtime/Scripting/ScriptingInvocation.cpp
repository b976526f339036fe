/*
 * Carries calls from the engine to managed methods and turns what they throw into log entries. A
 * ScriptingArguments pack keeps numbers in its own slots, with a parallel array of pointers that
 * is handed to the invoke. An invocation object holds the method, target and log settings, and its
 * entry points go through the virtual Check and Invoke, so those of the argument-free base also
 * serve the derived class. Lookups by assembly and class name depend on a function installed
 * beforehand. CallStaticMonoMethod makes a static call in one step without such an object.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cstring>

#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
Scripting::ClassFromFullNameFunction* s_ClassFromFullName = nullptr;

// Exception entries: the exception mode plus the scripting-error and log bits.
const int kExceptionLogMode = kScriptingException | kScriptingError | kLog;
} // namespace

ScriptingArguments::ScriptingArguments() : m_Values(), m_Arguments(), m_Types(), m_Count(0) {}

// Copies the value into its slot and records the slot's address, since the runtime takes value
// types by pointer. Clearing the slot first leaves no stale upper bytes for GetInt64At: on a
// little-endian machine AddInt(5) reads back as 5 there too. The recorded address points into this
// very object.
void ScriptingArguments::AddValue(ArgType type, const void* value, size_t size)
{
    m_Values[m_Count] = 0;
    std::memcpy(&m_Values[m_Count], value, size);
    m_Arguments[m_Count] = &m_Values[m_Count];
    m_Types[m_Count] = type;
    ++m_Count;
}

// A managed reference is passed as the pointer itself, not as the address of a variable holding
// it. The value slot is only zeroed, so the number getters give 0 for such an argument.
void ScriptingArguments::AddReference(ArgType type, void* reference)
{
    m_Values[m_Count] = 0;
    m_Arguments[m_Count] = reference;
    m_Types[m_Count] = type;
    ++m_Count;
}

void ScriptingArguments::AddBoolean(bool value)
{
    // Widened to 32 bits because GetBooleanAt reads a whole int and compares it with 1.
    const int32_t stored = value ? 1 : 0;
    AddValue(ARGTYPE_BOOL, &stored, sizeof(stored));
}

void ScriptingArguments::AddInt(int value)
{
    AddValue(ARGTYPE_INT, &value, sizeof(value));
}

void ScriptingArguments::AddFloat(float value)
{
    AddValue(ARGTYPE_FLOAT, &value, sizeof(value));
}

void ScriptingArguments::AddString(const char* text)
{
    AddReference(ARGTYPE_STRING, MonoStringNew(text));
}

void ScriptingArguments::AddString(const std::string& text)
{
    AddReference(ARGTYPE_STRING, MonoStringNew(text));
}

void ScriptingArguments::AddString(MonoString* string)
{
    AddReference(ARGTYPE_STRING, string);
}

void ScriptingArguments::AddObject(MonoObject* object)
{
    AddReference(ARGTYPE_OBJECT, object);
}

void ScriptingArguments::AddStruct(void* data)
{
    // The pointer is kept, not the data, so the struct must stay alive and in place until the
    // invocation has run.
    AddReference(ARGTYPE_STRUCT, data);
}

void ScriptingArguments::AddArray(MonoArray* array)
{
    AddReference(ARGTYPE_ARRAY, array);
}

void ScriptingArguments::AddEnum(int value)
{
    AddValue(ARGTYPE_ENUM, &value, sizeof(value));
}

void ScriptingArguments::AddInt64(int64_t value)
{
    AddValue(ARGTYPE_INT64, &value, sizeof(value));
}

bool ScriptingArguments::GetBooleanAt(int index) const
{
    return GetIntAt(index) == 1;
}

int ScriptingArguments::GetIntAt(int index) const
{
    int value;
    std::memcpy(&value, &m_Values[index], sizeof(value));
    return value;
}

int64_t ScriptingArguments::GetInt64At(int index) const
{
    return m_Values[index];
}

float ScriptingArguments::GetFloatAt(int index) const
{
    // The bytes are copied, not converted: converting the integer slot would turn 1.0f into
    // 1065353216, its bit pattern read as a number.
    float value;
    std::memcpy(&value, &m_Values[index], sizeof(value));
    return value;
}

void ScriptingArguments::AdjustArgumentsToMatchMethod(ScriptingMethodMono method)
{
    // The count only shrinks: three arguments for a one-parameter method leave 1, while one
    // argument for a three-parameter method stays 1 and is then refused by
    // CheckArgumentsAgainstMethod.
    const int count = scripting_method_get_argument_count(method);
    if (count < m_Count)
        m_Count = count;
}

bool ScriptingArguments::CheckArgumentsAgainstMethod(ScriptingMethodMono method) const
{
    if (m_Count != scripting_method_get_argument_count(method))
        return false;
    for (int i = 0; i < m_Count; ++i)
    {
        // Only object arguments are compared with their parameter. Strings, arrays, structs and
        // numbers pass by count alone, and a null object passes because it has no class to ask.
        if (m_Types[i] != ARGTYPE_OBJECT || m_Arguments[i] == nullptr)
            continue;
        MonoClass* parameterClass = mono::class_from_mono_type(scripting_method_get_nth_argumenttype(method, i));
        MonoClass* argumentClass = mono::object_get_class(static_cast<MonoObject*>(m_Arguments[i]));
        if (parameterClass == nullptr || mono::class_is_subclass_of(argumentClass, parameterClass, 0) == 0)
            return false;
    }
    return true;
}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs()
{
    SetDefaults();
}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(ScriptingMethodMono method_)
{
    SetDefaults();
    method = method_;
}

// The constructors run this before they store a method or target, because it wipes both. The
// arguments of a derived ScriptingInvocation stay as they are.
void ScriptingInvocationNoArgs::SetDefaults()
{
    method = ScriptingMethodMono::Null();
    object = nullptr;
    logContext = 0;
    logException = true;
    exception = nullptr;
}

MonoObject* ScriptingInvocationNoArgs::Invoke(MonoException** exceptionOut)
{
    *exceptionOut = nullptr;
    // A null result alone does not prove a throw, since the method may itself return null;
    // *exceptionOut tells the two apart.
    MonoObject* result = scripting_method_invoke(method, object, nullptr, exceptionOut);
    if (*exceptionOut == nullptr)
        return result;
    exception = *exceptionOut;
    if (logException)
        Scripting::LogException(exception, logContext);
    return nullptr;
}

MonoObject* ScriptingInvocationNoArgs::Invoke()
{
    MonoException* thrown = nullptr;
    // The call is virtual, so a ScriptingInvocation reached through here still passes its
    // arguments.
    return Invoke(&thrown);
}

bool ScriptingInvocationNoArgs::Check()
{
    // Tested first because the messages below ask the method for its name.
    if (method.IsNull())
    {
        DebugStringToFile("Failed to call function because it was null", 0, "", 0, kError);
        return false;
    }
    if (method.isInstance && object == nullptr)
    {
        DebugStringToFile(
            Format("Failed to call instance function %s because the no object was provided", scripting_method_get_name(method)).c_str(), 0,
            "", 0, kError, logContext);
        return false;
    }
    if (!method.isInstance && object != nullptr)
    {
        DebugStringToFile(
            Format("Failed to call static function %s because an object was provided", scripting_method_get_name(method)).c_str(), 0, "", 0,
            kError, logContext);
        return false;
    }
    return true;
}

MonoObject* ScriptingInvocationNoArgs::InvokeChecked()
{
    if (!Check())
        return nullptr;
    MonoException* thrown = nullptr;
    return Invoke(&thrown);
}

ScriptingInvocation::ScriptingInvocation(ScriptingMethodMono method_) : ScriptingInvocationNoArgs(method_) {}

ScriptingInvocation::ScriptingInvocation(MonoMethod* method_) : ScriptingInvocationNoArgs(scripting_produce_method_from_backend(method_)) {}

ScriptingInvocation::ScriptingInvocation(MonoClass* klass, const char* methodName)
    : ScriptingInvocationNoArgs(Scripting::GetMethod(klass, methodName))
{
}

ScriptingInvocation::ScriptingInvocation(MonoObject* target, const char* methodName)
    : ScriptingInvocationNoArgs(Scripting::GetMethod(target != nullptr ? mono::object_get_class(target) : nullptr, methodName))
{
    // Set after the base constructor, which clears the target. A null target has no class, so the
    // method is null too and Check reports it.
    object = target;
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName)
    : ScriptingInvocationNoArgs(Scripting::GetMethod(assemblyName, nameSpace, className, methodName))
{
}

MonoObject* ScriptingInvocation::Invoke(MonoException** exceptionOut)
{
    *exceptionOut = nullptr;
    // The pointer array goes over without a count, so the pack must hold an entry for each
    // parameter of the method; Check compares the two counts.
    MonoObject* result = scripting_method_invoke(method, object, arguments.InMonoFormat(), exceptionOut);
    if (*exceptionOut == nullptr)
        return result;
    exception = *exceptionOut;
    if (logException)
        Scripting::LogException(exception, logContext);
    return nullptr;
}

bool ScriptingInvocation::Check()
{
    // The base test runs first, so a null method is never asked for its parameters. An argument
    // mismatch gives false without a log entry.
    return ScriptingInvocationNoArgs::Check() && arguments.CheckArgumentsAgainstMethod(method);
}

bool ScriptingInvocation::InvokeBool(MonoException** exceptionOut)
{
    MonoObject* result = Invoke(exceptionOut);
    if (*exceptionOut != nullptr || result == nullptr)
        return false;
    // A returned boolean arrives boxed, with its one byte at a fixed offset inside the object. The
    // method must be one that returns a boolean, as the byte is read without looking at the
    // result's class.
    return *(reinterpret_cast<const uint8_t*>(result) + Scripting::kBoxedValueOffset) != 0;
}

bool ScriptingInvocation::InvokeBool()
{
    MonoException* thrown = nullptr;
    return InvokeBool(&thrown);
}

namespace Scripting
{
void LogException(MonoException* exception, int instanceID, const std::string& prefix)
{
    StackTraceInfo info;
    scripting_stack_trace_info_for(exception, info);
    const std::string condition = prefix.empty() ? info.condition : prefix + info.condition;
    DebugStringToFilePostprocessedStacktrace(condition.c_str(), info.strippedStacktrace.c_str(), info.stacktrace.c_str(), info.errorNum,
                                             info.file.c_str(), info.line, kExceptionLogMode, instanceID);
}

ScriptingMethodMono GetMethod(MonoClass* klass, const char* name)
{
    if (klass == nullptr)
        return ScriptingMethodMono::Null();
    return scripting_class_get_method_from_name(klass, name, -1);
}

ScriptingMethodMono GetMethod(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName)
{
    // A class that is not found arrives as null, which the other overload answers with the null
    // method.
    return GetMethod(ClassFromFullName(assemblyName, nameSpace, className), methodName);
}

ScriptingMethodMono GetMethodWithSearchOptions(MonoClass* klass, const char* name, int filter)
{
    if (klass == nullptr)
        return ScriptingMethodMono::Null();
    return scripting_class_get_method_from_name_filter(klass, name, -1, filter);
}

void SetClassFromFullNameFunction(ClassFromFullNameFunction* function)
{
    s_ClassFromFullName = function;
}

MonoClass* ClassFromFullName(const char* assemblyName, const char* nameSpace, const char* className)
{
    return s_ClassFromFullName != nullptr ? s_ClassFromFullName(assemblyName, nameSpace, className) : nullptr;
}
} // namespace Scripting

MonoObject* CallStaticMonoMethod(MonoClass* klass, const char* methodName, void** arguments, MonoException** exceptionOut)
{
    // Cleared before the early returns, so the caller never reads an old value. It stays null for
    // a detached thread or a missing method, which are only logged.
    if (exceptionOut != nullptr)
        *exceptionOut = nullptr;
    // An unattached thread must not even look the method up.
    if (!scripting_thread_is_attached())
    {
        DebugStringToFile("Thread is not attached to scripting runtime", 0, "", 0, kError | kDontExtractStacktrace);
        return nullptr;
    }
    const ScriptingMethodMono method = Scripting::GetMethod(klass, methodName);
    if (method.IsNull())
    {
        ErrorString(Format("Couldn't call method %s in class %s because it wasn't found.", methodName,
                           klass != nullptr ? mono::class_get_name(klass) : "(null)"));
        return nullptr;
    }
    // A local is used because exceptionOut may be null, while a throw must still be noticed and
    // logged.
    MonoException* thrown = nullptr;
    MonoObject* result = scripting_method_invoke(method, nullptr, arguments, &thrown);
    if (thrown != nullptr)
    {
        Scripting::LogException(thrown, 0);
        if (exceptionOut != nullptr)
            *exceptionOut = thrown;
        return nullptr;
    }
    return result;
}
