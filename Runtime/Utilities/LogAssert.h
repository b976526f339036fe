// The engine's single logging entry point and its helpers.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// Log types, derived from a message's mode bits.
enum LogType
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
    LogType_Debug = 5, // plain console output
    LogType_NumLevels
};

// Mode bits the engine passes.
enum LogMessageFlags
{
    kError = 1 << 0,
    kAssert = 1 << 1,
    kLog = 1 << 2,
    kFatal = 1 << 4,
    kAssetImportError = 1 << 6,
    kAssetImportWarning = 1 << 7,
    kScriptingError = 1 << 8,
    kScriptingWarning = 1 << 9,
    kScriptingLog = 1 << 10,
    kScriptCompileError = 1 << 11,
    kScriptCompileWarning = 1 << 12,
    kStickyError = 1 << 13,
    kMayIgnoreLineNumber = 1 << 14,
    kReportBug = 1 << 15,
    kDisplayPreviousErrorInStatusBar = 1 << 16,
    kScriptingException = 1 << 17,
    kDontExtractStacktrace = 1 << 18,
    kGraphCompileError = 1 << 20,
};

struct CppLogEntry;
typedef void (*LogEntryReportCallback)(const CppLogEntry&);

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode, int objectInstanceID = 0,
                       int identifier = 0, LogEntryReportCallback reportCallback = nullptr);
void DebugStringToFilePostprocessedStacktrace(const char* message, const char* callbackStacktrace, const char* consoleStacktrace,
                                              int errorNum, const char* file, int line, int mode, int objectInstanceID = 0,
                                              int identifier = 0, LogEntryReportCallback reportCallback = nullptr);

void printf_console(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printf_consolev(LogType logType, const char* format, va_list args);
extern "C" void printf_console_log(const char* format, va_list args);
extern "C" void __msl_assertion_failed(const char* condition, const char* file, const char* function, int line);

void LogRepeatingStringWithFlags(const std::string& message, int mode, int objectInstanceID = 0);
void ClearRepeatingLogMessageState();
void DebugTextLineByLine(const char* text, int maxLineLength = -1);
void DumpCallstackConsole(const char* prefix, const char* file, int line);
bool IsDebuggerPresent();

LogType LogTypeFromMode(int mode);
LogType ConsoleStreamTypeFromMode(int mode);

// Console stream and log files.
// Whether the console goes to Player.log: 1 yes, 0 no (standard output), -1
// not known yet (no player settings loaded). While it is not known, lines go
// to standard output and the question is asked again at the next line. The
// player settings install their query; without one the answer is -1.
typedef int ConsoleUsePlayerLogQuery();
void SetConsoleUsePlayerLogQuery(ConsoleUsePlayerLogQuery* query);
FILE* OpenConsole();
std::string GetConsoleLogPath();
void LogOutputToSpecificFile(const char* path);
void ResetStdout();
void InitializeCleanedLogFile(FILE* file);
std::string GetStringFromEnv(const char* name);
std::string GetCustomLogFile();
std::string GetCleanedLogFile();

// Listeners.
typedef void (*LogCallback)(const std::string& message, const std::string& stacktrace, int logType);
typedef void (*LogPreprocessor)(const std::string& message, std::string& callbackStacktrace, std::string& consoleStacktrace, int errorNum,
                                std::string& file, int* line, int mode, int objectInstanceID);
typedef bool (*LogEntryHandler)(LogType logType, const char* format, va_list args);
typedef void (*LogToConsoleFunc)(const std::string& condition, int errorNum, const char* file, int line, int mode, int objectInstanceID,
                                 int identifier, LogEntryReportCallback reportCallback);
typedef void (*RemoveLogFunction)(int identifier);
typedef void (*ShowLogWithModeFunction)(int mode);

void RegisterLogCallback(LogCallback callback, bool threadSafe);
void RegisterLogPreprocessor(LogPreprocessor preprocessor);
void SetLogEntryHandler(LogEntryHandler handler);
void AddCleanLogEntryHandler(LogEntryHandler handler);
void ReleaseLogHandlers();
void RegisterLogToConsole(LogToConsoleFunc func);
void UnregisterLogToConsole(LogToConsoleFunc func);
void RegisterRemoveImportErrorFromConsole(RemoveLogFunction func);
void RemoveErrorWithIdentifierFromConsole(int identifier);
void RegisterShowErrorWithMode(ShowLogWithModeFunction func);
void ShowErrorWithMode(int mode);

// Formatting into strings (10240-byte buffer, longer text is cut).
enum
{
    kFormatBufferSize = 10240
};
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* format, va_list args);
// Cut to fit the buffer and always terminated (when size > 0).
void VFormatBuffer(char* buffer, int size, const char* format, va_list args);
// The length the text would have; negative on a formatting error.
int VFormatLength(const char* format, va_list args);

// Format into another string type, e.g. FormatString<OrvikStr>(...).
template <class StringType> StringType FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

template <class StringType> StringType FormatString(const char* format, ...)
{
    char buffer[kFormatBufferSize];
    va_list va;
    va_start(va, format);
    VFormatBuffer(buffer, kFormatBufferSize, format, va);
    va_end(va);
    return StringType(buffer);
}

// Convenience forms used across the engine.
#define DebugStringToFileMode(message, mode) DebugStringToFile((message), 0, __FILE__, __LINE__, (mode))
#define ErrorString(message) DebugStringToFile(std::string(message).c_str(), 0, __FILE__, __LINE__, kError)
#define ErrorStringObject(message, object)                                                                                                 \
    DebugStringToFile(std::string(message).c_str(), 0, __FILE__, __LINE__, kError, (object) ? (object)->GetInstanceID() : 0)
#define WarningString(message) DebugStringToFile(std::string(message).c_str(), 0, __FILE__, __LINE__, kScriptingWarning)
#define LogString(message) DebugStringToFile(std::string(message).c_str(), 0, __FILE__, __LINE__, kLog)
#define AssertString(message) DebugStringToFile(std::string(message).c_str(), 0, __FILE__, __LINE__, kAssert)
#define ErrorStringMsg(...) ErrorString(Format(__VA_ARGS__))
#define WarningStringMsg(...) WarningString(Format(__VA_ARGS__))
#define LogStringMsg(...) LogString(Format(__VA_ARGS__))
#define Assert(cond)                                                                                                                       \
    do                                                                                                                                     \
    {                                                                                                                                      \
        if (!(cond))                                                                                                                       \
            AssertString("Assertion failed on expression: '" #cond "'");                                                                   \
    } while (0)
#define AssertMsg(cond, ...)                                                                                                               \
    do                                                                                                                                     \
    {                                                                                                                                      \
        if (!(cond))                                                                                                                       \
            AssertString(Format(__VA_ARGS__));                                                                                             \
    } while (0)
