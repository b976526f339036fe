// Calls from the engine into managed code: an argument pack in the form the
// runtime's invoke takes, and call objects that name the method and target,
// optionally check the call first, catch the managed exception and log it.
// No managed exception ever propagates into the engine.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ScriptingArguments
{
public:
    enum
    {
        kMaxArgs = 10
    };
    enum ArgType
    {
        ARGTYPE_BOOL = 0,
        ARGTYPE_INT = 1,
        ARGTYPE_FLOAT = 2,
        ARGTYPE_STRING = 3,
        ARGTYPE_OBJECT = 4,
        ARGTYPE_STRUCT = 5,
        ARGTYPE_ARRAY = 6,
        ARGTYPE_ENUM = 7,
        ARGTYPE_INT64 = 8,
    };

    ScriptingArguments();

    void AddBoolean(bool value);
    void AddInt(int value);
    void AddFloat(float value);
    void AddString(const char* text);
    void AddString(const std::string& text);
    void AddString(MonoString* string);
    void AddObject(MonoObject* object);
    void AddStruct(void* data);
    void AddArray(MonoArray* array);
    void AddEnum(int value);
    void AddInt64(int64_t value);

    bool GetBooleanAt(int index) const;
    int GetIntAt(int index) const;
    int64_t GetInt64At(int index) const;
    float GetFloatAt(int index) const;
    MonoString* GetStringAt(int index) const { return static_cast<MonoString*>(m_Arguments[index]); }
    MonoObject* GetObjectAt(int index) const { return static_cast<MonoObject*>(m_Arguments[index]); }
    int GetTypeAt(int index) const { return m_Types[index]; }
    int GetCount() const { return m_Count; }
    void** InMonoFormat() { return m_Arguments; }

    // Drops surplus arguments from the end.
    void AdjustArgumentsToMatchMethod(ScriptingMethodMono method);
    // The count matches and every object argument fits its parameter's class.
    bool CheckArgumentsAgainstMethod(ScriptingMethodMono method) const;

private:
    void AddValue(ArgType type, const void* value, size_t size);
    void AddReference(ArgType type, void* reference);

    int64_t m_Values[kMaxArgs];
    void* m_Arguments[kMaxArgs];
    int32_t m_Types[kMaxArgs];
    int32_t m_Count;
};

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs();
    explicit ScriptingInvocationNoArgs(ScriptingMethodMono method);
    virtual ~ScriptingInvocationNoArgs() = default;

    void SetDefaults();
    // Runs the method; null when it threw (the exception is stored, given
    // back and logged when logging is on).
    virtual MonoObject* Invoke(MonoException** exception);
    MonoObject* Invoke();
    // False with an error for a null method, an instance method without a
    // target and a static method with one.
    virtual bool Check();
    MonoObject* InvokeChecked();

    ScriptingMethodMono method;
    MonoObject* object;
    int logContext;
    bool logException;
    MonoException* exception;
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethodMono method);
    explicit ScriptingInvocation(MonoMethod* method);
    // The method of that name (any parameter count) of the class or of the
    // object's class; the object is the target.
    ScriptingInvocation(MonoClass* klass, const char* methodName);
    ScriptingInvocation(MonoObject* target, const char* methodName);
    ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);

    using ScriptingInvocationNoArgs::Invoke;
    MonoObject* Invoke(MonoException** exception) override;
    MonoObject* Invoke(MonoException** exception, bool) { return Invoke(exception); }
    bool Check() override;
    void AdjustArgumentsToMatchMethod() { arguments.AdjustArgumentsToMatchMethod(method); }
    // False when the method threw, else the returned boolean.
    bool InvokeBool(MonoException** exception);
    bool InvokeBool();

    ScriptingArguments& Arguments() { return arguments; }
    bool HasMethod() const { return !method.IsNull(); }

    ScriptingArguments arguments;
};

namespace Scripting
{
// The one place a managed exception becomes a log entry: an exception entry
// with the script's file and line; the prefix goes right before the message.
void LogException(MonoException* exception, int instanceID, const std::string& prefix = std::string());

// The class's method of that name with any parameter count (base classes
// searched); the null handle for a null class.
ScriptingMethodMono GetMethod(MonoClass* klass, const char* name);
ScriptingMethodMono GetMethod(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);
ScriptingMethodMono GetMethodWithSearchOptions(MonoClass* klass, const char* name, int filter);

// The class by assembly file name, namespace and name; installed by the
// scripting host (null answers before).
typedef MonoClass* ClassFromFullNameFunction(const char* assemblyName, const char* nameSpace, const char* className);
void SetClassFromFullNameFunction(ClassFromFullNameFunction* function);
MonoClass* ClassFromFullName(const char* assemblyName, const char* nameSpace, const char* className);
} // namespace Scripting

// A static call without a target; null when the method is missing, the
// thread is not attached or the method threw (logged).
MonoObject* CallStaticMonoMethod(MonoClass* klass, const char* methodName, void** arguments = nullptr, MonoException** exception = nullptr);
