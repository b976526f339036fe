/*
 * Fills a managed array with one pointer-sized element for each display and passes it to the
 * scripts' method for rebuilding their display list; a missing class, method or array ends the
 * call quietly.
 */
#include "PlatformDependent/Linux/DisplayManagerScripting.h"

#include <cstdint>
#include <cstring>

#include "PlatformDependent/Linux/GfxDeviceGL/DisplayManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

void _OrvikDisplayManager_InitScripting()
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (common.intPtr == nullptr || common.display_RecreateDisplayList.IsNull())
        return;
    const int count = _OrvikDisplayManager_DisplayCount();
    MonoArray* handles = scripting_array_new(common.intPtr, sizeof(intptr_t), static_cast<uintptr_t>(count));
    if (handles == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        const intptr_t handle = i;
        // The index is widened to pointer size first, because the copy takes sizeof(intptr_t)
        // bytes; two displays give 0 and 1.
        std::memcpy(scripting_array_element_ptr(handles, i, sizeof(intptr_t)), &handle, sizeof(handle));
    }
    ScriptingInvocation invocation(common.display_RecreateDisplayList);
    invocation.Arguments().AddArray(handles);
    invocation.Invoke();
}
