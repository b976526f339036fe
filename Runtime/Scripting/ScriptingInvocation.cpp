#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Runtime/Utilities/LogAssert.h"

void ScriptingArguments::AddInt(int value)
{
    if (m_Count >= kMaxArgs)
    {
        ErrorString("Too many arguments for a scripting invocation");
        return;
    }
    m_Ints[m_Count++] = value;
}

MonoObject* ScriptingInvocation::Invoke()
{
    // No managed runtime is embedded yet: there is no method to run.
    return nullptr;
}
