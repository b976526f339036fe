/*
 * Turns a printf-style message into a managed exception for the script behind an internal call, or
 * into an error log entry when no managed caller can receive it. The variadic functions choose an
 * image, a namespace and a class name and pass their arguments through one macro to
 * RaiseFormatted, which formats, decides and raises. The System exceptions come from the core
 * library, while the engine's own exception needs the image stored earlier by
 * SetEngineImageForExceptions.
 */
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORVIK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVIK_ADDRESS_SANITIZER 1
#endif
#endif
#if ORVIK_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace
{
MonoImage* s_EngineImage = nullptr;

// Raises the exception when a managed caller can receive it; otherwise logs
// the message and returns.
void RaiseFormatted(MonoImage* image, const char* nameSpace, const char* name, const char* format, va_list args)
{
    // Formatting comes first because both outcomes use the text. Longer text is cut to fit, with
    // the last byte kept for the terminator.
    char message[Scripting::kMessageBufferSize];
    vsnprintf(message, sizeof(message), format, args);
    // The image is null when the runtime is not running or, for the engine's exception, when no
    // image has been set.
    if (image == nullptr || !scripting_thread_is_attached())
    {
        DebugStringToFile(message, 0, "", 0, kError);
        return;
    }
    MonoException* exception = mono::exception_from_name_msg(image, nameSpace, name, message);
#if ORVIK_ADDRESS_SANITIZER
    // The runtime's unwinding skips the native frames below without telling
    // the address sanitizer, which would keep their stack marks.
    __asan_handle_no_return();
#endif
    mono::raise_exception(exception);
}

MonoImage* CoreLibrary()
{
    return scripting_runtime_is_running() ? mono::get_corlib() : nullptr;
}
} // namespace

namespace Scripting
{
// A macro and not a function, because va_start must run in the function that has the ellipsis. It
// needs that function's last fixed parameter to be called format.
#define ORVIK_RAISE_FROM(image, nameSpace, name)                                                                                           \
    va_list args;                                                                                                                          \
    va_start(args, format);                                                                                                                \
    RaiseFormatted(image, nameSpace, name, format, args);                                                                                  \
    va_end(args);

void RaiseManagedException(const char* nameSpace, const char* name, const char* format, ...)
{
    ORVIK_RAISE_FROM(CoreLibrary(), nameSpace, name)
}

void RaiseNullException(const char* format, ...)
{
    ORVIK_RAISE_FROM(CoreLibrary(), "System", "NullReferenceException")
}

void RaiseArgumentException(const char* format, ...)
{
    ORVIK_RAISE_FROM(CoreLibrary(), "System", "ArgumentException")
}

void RaiseOutOfRangeException(const char* format, ...)
{
    ORVIK_RAISE_FROM(CoreLibrary(), "System", "IndexOutOfRangeException")
}

void RaiseInvalidOperationException(const char* format, ...)
{
    ORVIK_RAISE_FROM(CoreLibrary(), "System", "InvalidOperationException")
}

void RaiseSecurityException(const char* format, ...)
{
    ORVIK_RAISE_FROM(CoreLibrary(), "System.Security", "SecurityException")
}

void RaiseMonoException(const char* format, ...)
{
    ORVIK_RAISE_FROM(scripting_runtime_is_running() ? s_EngineImage : nullptr, "OrvikEngine", "OrvikException")
}
#undef ORVIK_RAISE_FROM

void RaiseNullExceptionObject(MonoObject*)
{
    RaiseNullException("%s", "");
}

void RaiseIfNull(const void* pointer)
{
    // A null pointer can still come back from here, after logging only, so the caller needs its
    // own failure path.
    if (pointer == nullptr)
        RaiseNullException("(null)");
}

void SetEngineImageForExceptions(MonoImage* image)
{
    s_EngineImage = image;
}
} // namespace Scripting
