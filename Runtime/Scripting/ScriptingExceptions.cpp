#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdarg>

#include "Runtime/Utilities/LogAssert.h"

namespace Scripting
{
void RaiseNullException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = VFormat(format, args);
    va_end(args);
    ErrorString(message);
}

void RaiseMonoException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = VFormat(format, args);
    va_end(args);
    ErrorString(message);
}

void RaiseArgumentException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = VFormat(format, args);
    va_end(args);
    ErrorString(message);
}
} // namespace Scripting
