#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <sys/ptrace.h>
#include <thread>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Testing/ChildProcess.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// ---------------------------------------------------------------------------
// Console entry text and log types

struct ConsoleFormCase
{
    bool postprocessed;       // call DebugStringToFilePostprocessedStacktrace directly
    const char* consoleTrace; // console stack trace passed there (null for none)
    int errorNum;
    const char* expected;
};

TEST(LogAssert, ConsoleEntryForms)
{
    const ConsoleFormCase cases[] = {
        {false, nullptr, 0, "Something broke\n \n(Filename: a Line: 3)\n\n"},
        {false, nullptr, 7, "Something broke\n \n(Error: 7 Filename: a Line: 3)\n\n"},
        {true, nullptr, 0, "Something broke (Filename: a Line: 3)\n"},
        {true, nullptr, 7, "Something broke (Error: 7 Filename: a Line: 3)\n"},
        {true, "at Trace()", 0, "Something broke\nat Trace() \n(Filename: a Line: 3)\n\n"},
        {true, "at Trace()", 7, "Something broke\nat Trace() \n(Error: 7 Filename: a Line: 3)\n\n"},
    };
    for (const ConsoleFormCase& c : cases)
    {
        LogCapture capture(LogCapture::kConsole);
        if (c.postprocessed)
            DebugStringToFilePostprocessedStacktrace("Something broke", nullptr, c.consoleTrace, c.errorNum, "a", 3, kError);
        else
            DebugStringToFile("Something broke", c.errorNum, "a", 3, kError);
        std::vector<LogCapture::Line> lines = capture.Take();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(c.expected, lines[0].text) << "postprocessed " << c.postprocessed << " error " << c.errorNum;
    }
}

TEST(LogAssert, ModeGivesLogTypeAndConsoleStreamType)
{
    struct Case
    {
        int mode;
        LogType logType;
        LogType streamType;
    };
    const Case cases[] = {
        {0x1, LogType_Error, LogType_Error},
        {0x2, LogType_Assert, LogType_Assert},
        {0x4, LogType_Log, LogType_Log},
        {0x200, LogType_Warning, LogType_Warning},
        {0x80, LogType_Warning, LogType_Warning},
        {0x8011, LogType_Error, LogType_Error},
        {0x40001, LogType_Error, LogType_Error},
        {0x804, LogType_Error, LogType_Log},
        {0x44, LogType_Error, LogType_Log},
        {0x4400, LogType_Log, LogType_Log},
        {0x4200, LogType_Warning, LogType_Warning},
        {0x4100, LogType_Error, LogType_Error},
        {0x1000, LogType_Warning, LogType_Error},
        {0x20104, LogType_Exception, LogType_Log},
        {0x20000, LogType_Exception, LogType_Error},
        {0x2002, LogType_Error, LogType_Assert},
        {0x100000, LogType_Error, LogType_Error},
        {0x4000 | 0x8000 | 0x40000, LogType_Log, LogType_Error},
        {0, LogType_Log, LogType_Error},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.logType, LogTypeFromMode(c.mode)) << std::hex << c.mode;
        EXPECT_EQ(c.streamType, ConsoleStreamTypeFromMode(c.mode)) << std::hex << c.mode;
    }
}

// The callback sees the log type, the console handler the stream type.
std::atomic<int> s_CallbackType{-1};
std::atomic<int> s_CallbackCalls{0};
void RecordTypeCallback(const std::string&, const std::string&, int logType)
{
    s_CallbackType = logType;
    ++s_CallbackCalls;
}

TEST(LogAssert, CallbackGetsLogTypeConsoleGetsStreamType)
{
    LogCapture capture(LogCapture::kConsole);
    s_CallbackType = -1;
    RegisterLogCallback(RecordTypeCallback, false);
    DebugStringToFile("assembly problem", 0, "f", 1, 0x804);
    RegisterLogCallback(nullptr, false);
    EXPECT_EQ(LogType_Error, s_CallbackType.load());
    std::vector<LogCapture::Line> lines = capture.Take();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(LogType_Log, lines[0].type);
}

// ---------------------------------------------------------------------------
// Listeners

std::vector<std::string> s_CallbackMessages;
void LoggingCallback(const std::string& message, const std::string&, int)
{
    s_CallbackMessages.push_back(message);
    DebugStringToFile("inner", 0, "f", 2, kLog);
}

TEST(LogAssert, MessageLoggedFromInsideCallbackIsDropped)
{
    LogCapture capture(LogCapture::kConsole);
    s_CallbackMessages.clear();
    RegisterLogCallback(LoggingCallback, true);
    DebugStringToFile("outer", 0, "f", 1, kLog);
    RegisterLogCallback(nullptr, false);
    DebugStringToFile("inner", 0, "f", 2, kLog);

    EXPECT_EQ(std::vector<std::string>{"outer"}, s_CallbackMessages);
    std::vector<LogCapture::Line> lines = capture.Take();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("outer\n \n(Filename: f Line: 1)\n\n", lines[0].text);
    EXPECT_EQ("inner\n \n(Filename: f Line: 2)\n\n", lines[1].text);
}

TEST(LogAssert, CallbackNotThreadSafeIsSkippedOnWorkerThreads)
{
    for (bool threadSafe : {false, true})
    {
        LogCapture capture(LogCapture::kConsole);
        s_CallbackCalls = 0;
        RegisterLogCallback(RecordTypeCallback, threadSafe);
        std::thread worker([] { DebugStringToFile("from worker", 0, "w", 9, kLog); });
        worker.join();
        RegisterLogCallback(nullptr, false);

        EXPECT_EQ(threadSafe ? 1 : 0, s_CallbackCalls.load()) << "thread-safe " << threadSafe;
        std::vector<LogCapture::Line> lines = capture.Take();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ("from worker\n \n(Filename: w Line: 9)\n\n", lines[0].text);
    }
}

struct HookCall
{
    std::string text;
    int errorNum, line, mode, instanceID, identifier;
    std::string file;
};
std::vector<HookCall> s_HookCalls;
std::string s_CallbackTrace;

void Preprocess(const std::string& message, std::string& callbackTrace, std::string& consoleTrace, int, std::string& file, int* line, int,
                int)
{
    callbackTrace = "callback trace of " + message;
    consoleTrace = "console trace";
    file = "Assets/Script.cs";
    *line = 42;
}
void TraceCallback(const std::string&, const std::string& trace, int)
{
    s_CallbackTrace = trace;
}
void Hook(const std::string& text, int errorNum, const char* file, int line, int mode, int instanceID, int identifier,
          LogEntryReportCallback)
{
    s_HookCalls.push_back({text, errorNum, line, mode, instanceID, identifier, file});
}
void OtherHook(const std::string&, int, const char*, int, int, int, int, LogEntryReportCallback) {}

TEST(LogAssert, PreprocessorTracesReachCallbackConsoleAndHook)
{
    LogCapture capture(LogCapture::kConsole);
    s_HookCalls.clear();
    RegisterLogPreprocessor(Preprocess);
    RegisterLogCallback(TraceCallback, true);
    RegisterLogToConsole(Hook);
    DebugStringToFile("Oops", 5, "native.cpp", 1, kError, 17, 99);
    UnregisterLogToConsole(OtherHook); // not the installed one: stays
    DebugStringToFile("Again", 0, "native.cpp", 1, kError);
    UnregisterLogToConsole(Hook);
    DebugStringToFile("Unhooked", 0, "native.cpp", 1, kError);
    RegisterLogToConsole(nullptr);
    RegisterLogCallback(nullptr, false);
    RegisterLogPreprocessor(nullptr);

    EXPECT_EQ("callback trace of Unhooked", s_CallbackTrace);
    std::vector<LogCapture::Line> lines = capture.Take();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("Oops\nconsole trace \n(Error: 5 Filename: Assets/Script.cs Line: 42)\n\n", lines[0].text);
    ASSERT_EQ(2u, s_HookCalls.size());
    const HookCall& h = s_HookCalls[0];
    EXPECT_EQ("Oops\ncallback trace of Oops", h.text);
    EXPECT_EQ("Assets/Script.cs", h.file);
    EXPECT_EQ(5, h.errorNum);
    EXPECT_EQ(42, h.line);
    EXPECT_EQ(kError, h.mode);
    EXPECT_EQ(17, h.instanceID);
    EXPECT_EQ(99, h.identifier);
}

int s_RemovedIdentifier = 0;
int s_ShownMode = 0;
TEST(LogAssert, ConsoleViewForwarders)
{
    RemoveErrorWithIdentifierFromConsole(3); // nothing installed: no effect
    ShowErrorWithMode(3);
    RegisterRemoveImportErrorFromConsole([](int id) { s_RemovedIdentifier = id; });
    RegisterShowErrorWithMode([](int mode) { s_ShownMode = mode; });
    RemoveErrorWithIdentifierFromConsole(12);
    ShowErrorWithMode(0x200);
    RegisterRemoveImportErrorFromConsole(nullptr);
    RegisterShowErrorWithMode(nullptr);
    EXPECT_EQ(12, s_RemovedIdentifier);
    EXPECT_EQ(0x200, s_ShownMode);
}

std::vector<std::string> s_CleanEntries;
bool RecordCleanEntry(LogType type, const char* format, va_list args)
{
    s_CleanEntries.push_back(std::to_string(type) + ":" + VFormat(format, args));
    return true;
}

TEST(LogAssert, CleanedLogHoldsBareMessages)
{
    std::string path = GetTestHome() + "/cleaned.log";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, file);
    {
        LogCapture capture(LogCapture::kConsole); // keep the console quiet
        s_CleanEntries.clear();
        InitializeCleanedLogFile(file);
        AddCleanLogEntryHandler(RecordCleanEntry);
        DebugStringToFile("first", 0, "a.cpp", 10, kLog);
        DebugStringToFile("second", 5, "b.cpp", 20, kError);
        DebugStringToFilePostprocessedStacktrace("third", "trace", "trace", 0, "c.cpp", 30, kScriptingWarning);
        ReleaseLogHandlers();
        DebugStringToFile("after release", 0, "d.cpp", 40, kLog);
        InitializeCleanedLogFile(nullptr); // no file: no handler added
        DebugStringToFile("no file", 0, "e.cpp", 50, kLog);
    }
    std::fclose(file);
    EXPECT_EQ("first\n\nsecond (Error: 5)\n\nthird\n\n", ReadFileContent(path));
    EXPECT_EQ((std::vector<std::string>{"3:first\n\n", "0:second (Error: 5)\n\n", "2:third\n\n"}), s_CleanEntries);
}

TEST(LogAssert, EntryPointsUseTheirTypes)
{
    LogCapture capture(LogCapture::kConsole);
    __msl_assertion_failed("x != 0", "math.c", "unused", 12);
    printf_console("plain %d\n", 1);
    // printf_console_log takes a va_list; go through a variadic forwarder.
    auto logLine = [](const char* format, ...)
    {
        va_list va;
        va_start(va, format);
        printf_console_log(format, va);
        va_end(va);
    };
    logLine("runtime %s\n", "line");
    std::vector<LogCapture::Line> lines = capture.Take();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(LogType_Assert, lines[0].type);
    EXPECT_EQ("x != 0\n \n(Filename: math.c Line: 12)\n\n", lines[0].text);
    EXPECT_EQ(LogType_Debug, lines[1].type);
    EXPECT_EQ("plain 1\n", lines[1].text);
    EXPECT_EQ(LogType_Log, lines[2].type);
    EXPECT_EQ("runtime line\n", lines[2].text);
}

// ---------------------------------------------------------------------------
// Once-only filter and line splitting

TEST(LogAssert, RepeatingMessagesAreLoggedOnce)
{
    // The filter's set belongs to run-time initialisation: use a child so that
    // running and cleaning up the registry leaves this process untouched.
    ChildResult child = RunInChild(
        []
        {
            ChildReport r;
            LogCapture capture(LogCapture::kConsole);
            LogRepeatingStringWithFlags("before init", kError);
            LogRepeatingStringWithFlags("before init", kError);
            r.Equal(capture.Take().size(), 2u, "without the set every message is logged");

            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            struct Step
            {
                const char* message;
                int mode;
                int instanceID;
                bool logged;
            };
            const Step steps[] = {
                {"a", kError, 0, true},  {"a", kError, 0, false}, {"a", kError, 5, true}, {"a", kError, 5, false},
                {"a", kAssert, 0, true}, {"ab", kError, 0, true}, {"", kError, 0, true},  {"", kError, 0, false},
            };
            for (const Step& s : steps)
            {
                LogRepeatingStringWithFlags(s.message, s.mode, s.instanceID);
                std::vector<LogCapture::Line> lines = capture.Take();
                r.Equal(lines.size(), s.logged ? 1u : 0u,
                        std::string("logged count of '") + s.message + "' " + std::to_string(s.instanceID));
                if (!lines.empty())
                    r.Equal(lines[0].text, std::string(s.message) + "\n \n(Filename:  Line: 0)\n\n", "entry text");
            }
            ClearRepeatingLogMessageState();
            LogRepeatingStringWithFlags("a", kError, 0);
            LogRepeatingStringWithFlags("a", kError, 0);
            r.Equal(capture.Take().size(), 1u, "logged once more after clearing");

            RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
            LogRepeatingStringWithFlags("a", kError, 0);
            LogRepeatingStringWithFlags("a", kError, 0);
            r.Equal(capture.Take().size(), 2u, "after cleanup every message is logged");
            return r.Text();
        });
    EXPECT_EQ(0, child.exitCode);
    EXPECT_EQ("", child.report);
}

TEST(LogAssert, DebugTextLineByLine)
{
    struct Case
    {
        std::string text;
        int maxLength;
        std::vector<std::string> lines;
    };
    const std::string longLine(1030, 'x');
    const Case cases[] = {
        {"\r\nab\r\n\ncd", -1, {"ab", "cd"}},
        {"\r\nab\r\n\ncd", 1, {"a", "b", "c", "d"}},
        {"abcde\n", 2, {"ab", "cd", "e"}},
        {"one\rtwo\n\r\nthree", 100, {"one", "two", "three"}},
        {"", -1, {}},
        {"\n\r\n", -1, {}},
        {longLine, -1, {longLine.substr(0, 1023), longLine.substr(1023)}},
        {"xyz", 0, {"xyz"}}, // a zero length must not stall
    };
    for (const Case& c : cases)
    {
        LogCapture capture(LogCapture::kConsole);
        DebugTextLineByLine(c.text.c_str(), c.maxLength);
        std::vector<std::string> written;
        for (const LogCapture::Line& line : capture.Take())
        {
            EXPECT_EQ(LogType_Debug, line.type);
            ASSERT_FALSE(line.text.empty());
            EXPECT_EQ('\n', line.text.back());
            written.push_back(line.text.substr(0, line.text.size() - 1));
        }
        EXPECT_EQ(c.lines, written) << "text of " << c.text.size() << " chars, max " << c.maxLength;
    }
}

// ---------------------------------------------------------------------------
// Formatting

std::string CallVFormatBuffer(char* buffer, int size, const char* format, ...)
{
    va_list va;
    va_start(va, format);
    VFormatBuffer(buffer, size, format, va);
    va_end(va);
    return buffer;
}

int CallVFormatLength(const char* format, ...)
{
    va_list va;
    va_start(va, format);
    int length = VFormatLength(format, va);
    va_end(va);
    return length;
}

TEST(LogAssert, FormatCutsAt10239Characters)
{
    const std::string big(20000, 'q');
    std::string formatted = Format("%s", big.c_str());
    EXPECT_EQ(big.substr(0, 10239), formatted);
    OrvikStr labelled = FormatString<OrvikStr>("%s!", big.c_str());
    EXPECT_EQ(10239u, labelled.size());
    EXPECT_EQ(OrvikStr("id 7 of 9"), FormatString<OrvikStr>("id %d of %d", 7, 9));
    EXPECT_EQ(20001, CallVFormatLength("%s!", big.c_str()));

    char small[6];
    std::memset(small, '#', sizeof(small));
    EXPECT_EQ("12345", CallVFormatBuffer(small, sizeof(small), "%d", 123456789));
}

TEST(LogAssert, FormattingErrorIsNegativeLengthAndEmptyBuffer)
{
    // A wide character with no narrow form cannot be formatted in the C locale.
    const wchar_t wide[] = {static_cast<wchar_t>(0x263A), 0};
    EXPECT_LT(CallVFormatLength("%ls", wide), 0);
    char buffer[8] = "garbage";
    EXPECT_EQ("", CallVFormatBuffer(buffer, sizeof(buffer), "%ls", wide));
}

// ---------------------------------------------------------------------------
// Environment and debugger

TEST(LogAssert, EnvironmentValues)
{
    struct Case
    {
        const char* value; // null: unset
        std::string expected;
    };
    const Case cases[] = {{nullptr, ""}, {"", ""}, {"/tmp/x.log", "/tmp/x.log"}};
    for (const Case& c : cases)
    {
        for (const char* name : {"ORVIK_LOG_FILE", "ORVIK_CLEANED_LOG_FILE"})
        {
            if (c.value)
                setenv(name, c.value, 1);
            else
                unsetenv(name);
        }
        EXPECT_EQ(c.expected, GetCustomLogFile());
        EXPECT_EQ(c.expected, GetCleanedLogFile());
        EXPECT_EQ(c.expected, GetStringFromEnv("ORVIK_LOG_FILE"));
    }
    unsetenv("ORVIK_LOG_FILE");
    unsetenv("ORVIK_CLEANED_LOG_FILE");
}

TEST(LogAssert, DebuggerPresenceIsAskedOnce)
{
    // A child that asks before and after its parent starts tracing it keeps
    // the first answer; one that is traced before asking sees the tracer.
    for (bool askFirst : {true, false})
    {
        ChildResult child = RunInChild(
            [askFirst]
            {
                ChildReport r;
                if (askFirst)
                    r.Check(!IsDebuggerPresent(), "not traced yet");
                if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
                    return std::string("SKIP");
                r.Check(IsDebuggerPresent() == !askFirst, "answer after tracing began");
                return r.Text();
            });
        if (child.report == "SKIP")
            GTEST_SKIP() << "ptrace is not permitted here";
        EXPECT_EQ(0, child.exitCode);
        EXPECT_EQ("", child.report) << "ask first " << askFirst;
    }
}
} // namespace
