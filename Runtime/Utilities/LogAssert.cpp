#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// Every static here is either trivially destructible or a pointer that is never
// freed at exit: messages may be logged from other static destructors.
namespace
{
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemStaticStringId, 16>> StaticString;

// The console stream: null until decided, then fixed for the process.
std::atomic<FILE*> gConsoleFile{nullptr};
// Guards the decision of the console stream and gConsolePath.
std::mutex gConsoleMutex;
StaticString* gConsolePath = nullptr;
// Start-up's answer to "does the console go to Player.log?" (see LogAssert.h).
std::atomic<ConsoleUsePlayerLogQuery*> gUsePlayerLogQuery{nullptr};

int AskUsePlayerLog()
{
    ConsoleUsePlayerLogQuery* query = gUsePlayerLogQuery.load(std::memory_order_acquire);
    return query != nullptr ? query() : -1;
}

// The log folder is made with plain POSIX calls: the file system logs, and
// logging must not depend on it.
void MakeLogFolder(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        const std::string prefix = folder.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
            return;
        if (slash == std::string::npos)
            return;
    }
}
// Set on the thread that is deciding the console stream: a line logged from
// inside the decision (the folder creation may log) must not wait for itself.
thread_local bool gOpeningConsole = false;

// Whether standard error was told that console lines are being dropped;
// said once per process (under gConsoleMutex).
bool gToldConsoleDropped = false;

// Standard output as it was before the first redirection, for ResetStdout.
bool gStdoutSaved = false;
fpos_t gStdOutPosition;
bool gStdOutPositionValid = false;
int gStdoutFd = -1;

FILE* gReproductionLogFile = nullptr;
std::recursive_mutex gCleanLogEntryHandlersMutex;
std::vector<LogEntryHandler>* gCleanLogEntryHandlers = nullptr;

std::atomic<LogEntryHandler> gCurrentLogEntryHandler{nullptr};
std::atomic<LogCallback> gLogCallbackFunc{nullptr};
std::atomic<bool> gLogCallbackFuncThreadSafe{false};
std::atomic<LogPreprocessor> gPreprocessor{nullptr};
std::atomic<LogToConsoleFunc> gLogToConsoleFunc{nullptr};
std::atomic<RemoveLogFunction> gRemoveLog{nullptr};
std::atomic<ShowLogWithModeFunction> gShowLogWithMode{nullptr};

// Set while a message is dispatched on this thread.
thread_local bool gRecursionLock = false;

struct RepeatingLogMessage
{
    std::string message;
    int mode;
    int objectInstanceID;

    bool operator<(const RepeatingLogMessage& o) const
    {
        if (objectInstanceID != o.objectInstanceID)
            return objectInstanceID < o.objectInstanceID;
        if (mode != o.mode)
            return mode < o.mode;
        return message < o.message;
    }
};
typedef std::set<RepeatingLogMessage, std::less<RepeatingLogMessage>, stl_allocator<RepeatingLogMessage, kMemUtilityId, 16>>
    RepeatingLogMessageSet;
std::mutex s_RepeatingLogMessagesMutex;
RepeatingLogMessageSet* s_RepeatingLogMessages = nullptr;

void CreateRepeatingLogMessages()
{
    std::lock_guard<std::mutex> lock(s_RepeatingLogMessagesMutex);
    if (s_RepeatingLogMessages == nullptr)
        s_RepeatingLogMessages = ORVIK_NEW(RepeatingLogMessageSet, MemLabelId(kMemUtilityId))();
}

void DestroyRepeatingLogMessages()
{
    std::lock_guard<std::mutex> lock(s_RepeatingLogMessagesMutex);
    ORVIK_DELETE(s_RepeatingLogMessages, MemLabelId(kMemUtilityId));
}

RegisterRuntimeInitializeAndCleanup s_RepeatingLogMessagesCallbacks(CreateRepeatingLogMessages, DestroyRepeatingLogMessages, 0);

// Remembers standard output right before it is first redirected; later
// redirections keep that copy, so retries neither leak descriptors nor lose
// the original output.
void SaveStdout()
{
    if (gStdoutSaved)
        return;
    std::fflush(stdout);
    gStdOutPositionValid = std::fgetpos(stdout, &gStdOutPosition) == 0;
    gStdoutFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    gStdoutSaved = gStdoutFd >= 0;
}

void RedirectStdoutAndStderr(FILE* file, const char* path)
{
    SaveStdout();
    std::fflush(stdout);
    std::fflush(stderr);
    int fd = fileno(file);
    if (dup2(fd, STDOUT_FILENO) < 0)
        std::fprintf(stderr, "Failed to redirect stdout to the console file %s.\n", path);
    if (dup2(fd, STDERR_FILENO) < 0)
        std::fprintf(stderr, "Failed to redirect stderr to the console file %s.\n", path);
}

void SetConsolePath(const std::string& path)
{
    if (gConsolePath == nullptr)
        gConsolePath = ORVIK_NEW(StaticString, MemLabelId(kMemStaticStringId))();
    gConsolePath->assign(path.c_str(), path.size());
}

FILE* OpenConsoleLocked()
{
    const int usePlayerLog = AskUsePlayerLog();
    if (usePlayerLog < 0)
        return stdout;
    if (usePlayerLog == 0)
    {
        gConsoleFile.store(stdout, std::memory_order_release);
        return stdout;
    }

    std::string logPath;
    std::string home = GetStringFromEnv("HOME");
    if (!home.empty())
    {
        std::string folder = AppendPathName(home, "Library/Logs/Orvik");
        MakeLogFolder(folder);
        logPath = GetCustomLogFile();
        if (logPath.empty())
            logPath = AppendPathName(folder, "Player.log");
    }
    SetConsolePath(logPath);
    if (logPath.empty())
    {
        // Nowhere to write: the lines are dropped, and standard error says so once.
        if (!gToldConsoleDropped)
            std::fputs("No player log: HOME is not set, so console lines are dropped.\n", stderr);
        gToldConsoleDropped = true;
        return nullptr;
    }

    FILE* file = std::fopen(logPath.c_str(), "w+");
    if (file == nullptr)
    {
        // Tried again at the next line; until then the lines are dropped.
        if (!gToldConsoleDropped)
            std::fprintf(stderr, "Could not open the player log %s (%s): console lines are dropped until it can be opened.\n",
                         logPath.c_str(), std::strerror(errno));
        gToldConsoleDropped = true;
        return nullptr;
    }
    RedirectStdoutAndStderr(file, logPath.c_str());
    gConsoleFile.store(file, std::memory_order_release);
    return file;
}

__attribute__((format(printf, 2, 3))) void CallCleanLogEntryHandlers(LogType type, const char* format, ...)
{
    std::lock_guard<std::recursive_mutex> lock(gCleanLogEntryHandlersMutex);
    if (gCleanLogEntryHandlers == nullptr)
        return;
    for (size_t i = 0; i < gCleanLogEntryHandlers->size(); ++i)
    {
        va_list va;
        va_start(va, format);
        (*gCleanLogEntryHandlers)[i](type, format, va);
        va_end(va);
    }
}

bool WriteToCleanedLogFile(LogType, const char* format, va_list args)
{
    if (gReproductionLogFile == nullptr)
        return false;
    std::vfprintf(gReproductionLogFile, format, args);
    std::fflush(gReproductionLogFile);
    return true;
}

inline const char* NonNull(const char* s)
{
    return s != nullptr ? s : "";
}

__attribute__((format(printf, 2, 3))) void WriteConsoleEntry(LogType logType, const char* format, ...)
{
    va_list va;
    va_start(va, format);
    printf_consolev(logType, format, va);
    va_end(va);
}
} // namespace

LogType LogTypeFromMode(int mode)
{
    if (mode & kScriptingException)
        return LogType_Exception;
    if (mode & (kError | kFatal | kAssetImportError | kScriptingError | kScriptCompileError | kStickyError | kGraphCompileError))
        return LogType_Error;
    if (mode & kAssert)
        return LogType_Assert;
    if (mode & (kAssetImportWarning | kScriptingWarning | kScriptCompileWarning))
        return LogType_Warning;
    return LogType_Log;
}

LogType ConsoleStreamTypeFromMode(int mode)
{
    if (mode & (kLog | kScriptingLog))
        return LogType_Log;
    if (mode & (kAssetImportWarning | kScriptingWarning))
        return LogType_Warning;
    if (mode & kAssert)
        return LogType_Assert;
    return LogType_Error;
}

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode, int objectInstanceID, int identifier,
                       LogEntryReportCallback reportCallback)
{
    std::string callbackStacktrace;
    std::string consoleStacktrace;
    std::string fileName = NonNull(file);
    if (LogPreprocessor preprocessor = gPreprocessor.load(std::memory_order_acquire))
        preprocessor(NonNull(message), callbackStacktrace, consoleStacktrace, errorNum, fileName, &line, mode, objectInstanceID);
    DebugStringToFilePostprocessedStacktrace(message, callbackStacktrace.c_str(), consoleStacktrace.c_str(), errorNum, fileName.c_str(),
                                             line, mode, objectInstanceID, identifier, reportCallback);
}

void DebugStringToFilePostprocessedStacktrace(const char* message, const char* callbackStacktrace, const char* consoleStacktrace,
                                              int errorNum, const char* file, int line, int mode, int objectInstanceID, int identifier,
                                              LogEntryReportCallback reportCallback)
{
    LogType logType = LogTypeFromMode(mode);
    if (gRecursionLock)
        return;
    gRecursionLock = true;

    message = NonNull(message);
    file = NonNull(file);

    if (LogCallback callback = gLogCallbackFunc.load(std::memory_order_acquire))
    {
        if (gLogCallbackFuncThreadSafe.load(std::memory_order_acquire) || Thread::CurrentThreadIsMainThread())
            callback(message, NonNull(callbackStacktrace), logType);
    }

    std::string consoleText = message;
    if (consoleStacktrace != nullptr)
    {
        consoleText += '\n';
        consoleText += consoleStacktrace;
    }

    if (errorNum != 0)
        CallCleanLogEntryHandlers(logType, "%s (Error: %d)\n\n", message, errorNum);
    else
        CallCleanLogEntryHandlers(logType, "%s\n\n", message);

    LogType streamType = ConsoleStreamTypeFromMode(mode);
    bool multiLine = consoleText.find('\n') != std::string::npos;
    if (errorNum == 0)
        WriteConsoleEntry(streamType, multiLine ? "%s \n(Filename: %s Line: %i)\n\n" : "%s (Filename: %s Line: %i)\n", consoleText.c_str(),
                          file, line);
    else
        WriteConsoleEntry(streamType, multiLine ? "%s \n(Error: %i Filename: %s Line: %i)\n\n" : "%s (Error: %i Filename: %s Line: %i)\n",
                          consoleText.c_str(), errorNum, file, line);

    if (LogToConsoleFunc toConsole = gLogToConsoleFunc.load(std::memory_order_acquire))
    {
        std::string hookText = message;
        if (callbackStacktrace != nullptr)
        {
            hookText += '\n';
            hookText += callbackStacktrace;
        }
        toConsole(hookText, errorNum, file, line, mode, objectInstanceID, identifier, reportCallback);
    }

    gRecursionLock = false;
}

void printf_consolev(LogType logType, const char* format, va_list args)
{
    if (LogEntryHandler handler = gCurrentLogEntryHandler.load(std::memory_order_acquire))
    {
        va_list copy;
        va_copy(copy, args);
        bool write = handler(logType, format, copy);
        va_end(copy);
        if (!write)
            return;
    }

    FILE* console = gConsoleFile.load(std::memory_order_acquire);
    if (console == nullptr)
        console = OpenConsole();
    if (console == nullptr)
        return;

    va_list copy;
    va_copy(copy, args);
    std::vfprintf(console, format, copy);
    va_end(copy);
    std::fflush(console);
}

void printf_console(const char* format, ...)
{
    va_list va;
    va_start(va, format);
    printf_consolev(LogType_Debug, format, va);
    va_end(va);
}

extern "C" void printf_console_log(const char* format, va_list args)
{
    printf_consolev(LogType_Log, format, args);
}

extern "C" void __msl_assertion_failed(const char* condition, const char* file, const char*, int line)
{
    DebugStringToFile(condition, 0, file, line, kAssert, 0);
}

void SetConsoleUsePlayerLogQuery(ConsoleUsePlayerLogQuery* query)
{
    gUsePlayerLogQuery.store(query, std::memory_order_release);
}

FILE* OpenConsole()
{
    if (FILE* console = gConsoleFile.load(std::memory_order_acquire))
        return console;
    if (AskUsePlayerLog() < 0)
        return stdout; // asked again at the next line
    if (gOpeningConsole)
        return nullptr;

    std::lock_guard<std::mutex> lock(gConsoleMutex);
    if (FILE* console = gConsoleFile.load(std::memory_order_acquire))
        return console; // another thread decided it meanwhile
    gOpeningConsole = true;
    FILE* console = OpenConsoleLocked();
    gOpeningConsole = false;
    return console;
}

std::string GetConsoleLogPath()
{
    std::lock_guard<std::mutex> lock(gConsoleMutex);
    return gConsolePath != nullptr ? std::string(gConsolePath->c_str(), gConsolePath->size()) : std::string();
}

void LogOutputToSpecificFile(const char* path)
{
    std::lock_guard<std::mutex> lock(gConsoleMutex);
    if (gConsoleFile.load(std::memory_order_acquire) != nullptr)
        return; // the console stream is decided once

    if (path == nullptr || path[0] == '\0')
    {
        gConsoleFile.store(stdout, std::memory_order_release);
        return;
    }

    FILE* file = std::fopen(path, "w");
    if (file == nullptr)
    {
        // Undecided: OpenConsole applies at the first line. Said on standard
        // error, as the console may never reach the file the user named.
        std::fprintf(stderr, "Could not open the log file %s (%s): the default console is used instead.\n", path, std::strerror(errno));
        return;
    }
    SetConsolePath(path);
    RedirectStdoutAndStderr(file, path);
    gConsoleFile.store(file, std::memory_order_release);
}

void ResetStdout()
{
    std::lock_guard<std::mutex> lock(gConsoleMutex);
    std::fflush(stdout);
    if (!gStdoutSaved)
        return;
    dup2(gStdoutFd, STDOUT_FILENO);
    close(gStdoutFd);
    gStdoutFd = -1;
    gStdoutSaved = false;
    std::clearerr(stdout);
    if (gStdOutPositionValid)
        std::fsetpos(stdout, &gStdOutPosition);
}

void InitializeCleanedLogFile(FILE* file)
{
    gReproductionLogFile = file;
    if (file != nullptr)
        AddCleanLogEntryHandler(WriteToCleanedLogFile);
}

std::string GetStringFromEnv(const char* name)
{
    const char* value = name != nullptr ? std::getenv(name) : nullptr;
    return value != nullptr ? std::string(value) : std::string();
}

std::string GetCustomLogFile()
{
    return GetStringFromEnv("ORVIK_LOG_FILE");
}

std::string GetCleanedLogFile()
{
    return GetStringFromEnv("ORVIK_CLEANED_LOG_FILE");
}

void RegisterLogCallback(LogCallback callback, bool threadSafe)
{
    gLogCallbackFuncThreadSafe.store(threadSafe, std::memory_order_release);
    gLogCallbackFunc.store(callback, std::memory_order_release);
}

void RegisterLogPreprocessor(LogPreprocessor preprocessor)
{
    gPreprocessor.store(preprocessor, std::memory_order_release);
}

void SetLogEntryHandler(LogEntryHandler handler)
{
    gCurrentLogEntryHandler.store(handler, std::memory_order_release);
}

void AddCleanLogEntryHandler(LogEntryHandler handler)
{
    std::lock_guard<std::recursive_mutex> lock(gCleanLogEntryHandlersMutex);
    if (gCleanLogEntryHandlers == nullptr)
        gCleanLogEntryHandlers = ORVIK_NEW(std::vector<LogEntryHandler>, MemLabelId(kMemUtilityId))();
    gCleanLogEntryHandlers->push_back(handler);
}

void ReleaseLogHandlers()
{
    std::lock_guard<std::recursive_mutex> lock(gCleanLogEntryHandlersMutex);
    ORVIK_DELETE(gCleanLogEntryHandlers, MemLabelId(kMemUtilityId));
}

void RegisterLogToConsole(LogToConsoleFunc func)
{
    gLogToConsoleFunc.store(func, std::memory_order_release);
}

void UnregisterLogToConsole(LogToConsoleFunc func)
{
    LogToConsoleFunc expected = func;
    gLogToConsoleFunc.compare_exchange_strong(expected, nullptr);
}

void RegisterRemoveImportErrorFromConsole(RemoveLogFunction func)
{
    gRemoveLog.store(func, std::memory_order_release);
}

void RemoveErrorWithIdentifierFromConsole(int identifier)
{
    if (RemoveLogFunction func = gRemoveLog.load(std::memory_order_acquire))
        func(identifier);
}

void RegisterShowErrorWithMode(ShowLogWithModeFunction func)
{
    gShowLogWithMode.store(func, std::memory_order_release);
}

void ShowErrorWithMode(int mode)
{
    if (ShowLogWithModeFunction func = gShowLogWithMode.load(std::memory_order_acquire))
        func(mode);
}

void VFormatBuffer(char* buffer, int size, const char* format, va_list args)
{
    if (buffer == nullptr || size <= 0)
        return;
    va_list copy;
    va_copy(copy, args);
    if (std::vsnprintf(buffer, static_cast<size_t>(size), format, copy) < 0)
        buffer[0] = '\0';
    va_end(copy);
}

int VFormatLength(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    return length;
}

std::string VFormat(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    VFormatBuffer(buffer, kFormatBufferSize, format, args);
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

void LogRepeatingStringWithFlags(const std::string& message, int mode, int objectInstanceID)
{
    {
        std::lock_guard<std::mutex> lock(s_RepeatingLogMessagesMutex);
        if (s_RepeatingLogMessages != nullptr)
        {
            RepeatingLogMessage entry{message, mode, objectInstanceID};
            if (!s_RepeatingLogMessages->insert(entry).second)
                return;
        }
    }
    DebugStringToFile(message.c_str(), 0, "", 0, mode, objectInstanceID, 0, nullptr);
}

void ClearRepeatingLogMessageState()
{
    std::lock_guard<std::mutex> lock(s_RepeatingLogMessagesMutex);
    if (s_RepeatingLogMessages != nullptr)
        s_RepeatingLogMessages->clear();
}

void DebugTextLineByLine(const char* text, int maxLineLength)
{
    if (text == nullptr)
        return;
    // Zero or a negative length other than -1 would never advance.
    size_t maxLength = maxLineLength > 0 ? static_cast<size_t>(maxLineLength) : 1023;
    const char* p = text;
    while (*p == '\r' || *p == '\n')
        ++p;
    while (*p != '\0')
    {
        size_t length = 0;
        while (length < maxLength && p[length] != '\0' && p[length] != '\r' && p[length] != '\n')
            ++length;
        std::string piece(p, length);
        printf_console("%s\n", piece.c_str());
        p += length;
        while (*p == '\r' || *p == '\n')
            ++p;
    }
}

void DumpCallstackConsole(const char*, const char*, int) {}

bool IsDebuggerPresent()
{
    // Asked once: a debugger attaching later is not noticed, as the engine expects.
    static const bool s_DebuggerPresent = []
    {
        FILE* status = std::fopen("/proc/self/status", "r");
        if (status == nullptr)
            return false;
        bool traced = false;
        char line[256];
        while (std::fgets(line, sizeof(line), status) != nullptr)
        {
            if (std::strncmp(line, "TracerPid:", 10) == 0)
            {
                traced = std::strtol(line + 10, nullptr, 10) != 0;
                break;
            }
        }
        std::fclose(status);
        return traced;
    }();
    return s_DebuggerPresent;
}
