// What the engine logs while a LogCapture lives, from any thread. It collects
// either the messages handed to the log callback (the text and its type,
// without file and line), or every line bound for the console (log entries as
// the console would show them, and printf_console output), which then stays
// off the console. Captures of one source nest: the newest collects until it
// ends, then the one before it collects again.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

class LogCapture
{
public:
    enum Source
    {
        kMessages,
        kConsole,
    };
    enum
    {
        kAnyType = -1
    };

    struct Line
    {
        LogType type;
        std::string text;
    };

    explicit LogCapture(Source source = kMessages);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The texts of the lines of one type (of every type by default), oldest first.
    std::vector<std::string> Lines(int type = kAnyType) const;
    // The texts of the error and failed-assertion lines.
    std::vector<std::string> Errors() const;
    // The number of lines of the type that hold the fragment (every line of
    // the type for an empty fragment).
    int Count(const std::string& fragment, int type = kAnyType) const;
    bool Contains(const std::string& fragment) const { return Count(fragment) > 0; }
    // Every line so far; they are forgotten.
    std::vector<Line> Take();
    void Clear();

private:
    static void OnMessage(const std::string& message, const std::string& stacktrace, int type);
    static bool OnConsoleLine(LogType type, const char* format, va_list args);
    static void Add(Source source, LogType type, std::string text);

    const Source m_Source;
    LogCapture* m_Previous;
    std::vector<Line> m_Lines;
};
