// Least body: messages go to standard output. Replaced by the full logging.
#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode,
                       int objectInstanceID, int identifier, LogEntryReportCallback reportCallback)
{
    DebugStringToFilePostprocessedStacktrace(message, "", "", errorNum, file, line, mode, objectInstanceID, identifier, reportCallback);
}

void DebugStringToFilePostprocessedStacktrace(const char* message, const char*, const char*, int errorNum, const char* file,
                                              int line, int, int, int, LogEntryReportCallback)
{
    if (errorNum)
        std::printf("%s \n(Error: %i Filename: %s Line: %i)\n\n", message, errorNum, file, line);
    else
        std::printf("%s \n(Filename: %s Line: %i)\n\n", message, file, line);
    std::fflush(stdout);
}

void printf_console(const char* format, ...)
{
    va_list va;
    va_start(va, format);
    std::vprintf(format, va);
    va_end(va);
    std::fflush(stdout);
}

std::string VFormat(const char* format, va_list args)
{
    char buffer[10240];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}

std::string Format(const char* format, ...)
{
    va_list va;
    va_start(va, format);
    std::string s = VFormat(format, va);
    va_end(va);
    return s;
}
