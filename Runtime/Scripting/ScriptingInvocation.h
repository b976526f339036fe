// A call of a managed method by name: the arguments are added in order, then
// Invoke runs it. Without a class (the runtime is absent) nothing is called
// and Invoke returns null, as when the method throws.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ScriptingArguments
{
public:
    enum
    {
        kMaxArgs = 12
    };
    void AddInt(int value);
    int GetCount() const { return m_Count; }
    int GetInt(int index) const { return m_Ints[index]; }

private:
    int m_Ints[kMaxArgs] = {};
    int m_Count = 0;
};

class ScriptingInvocation
{
public:
    ScriptingInvocation(MonoClass* klass, const char* methodName) : m_Class(klass), m_MethodName(methodName) {}

    ScriptingArguments& Arguments() { return m_Arguments; }
    bool HasMethod() const { return m_Class != nullptr; }
    const char* GetMethodName() const { return m_MethodName; }
    // The method's result; null when nothing was called or the call threw.
    MonoObject* Invoke();

private:
    MonoClass* m_Class;
    const char* m_MethodName;
    ScriptingArguments m_Arguments;
};
