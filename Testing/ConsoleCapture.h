// Every console line and log entry (errors and warnings included) written
// while a ConsoleCapture lives, from any thread. One capture at a time.
#pragma once

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        Active() = this;
        SetLogEntryHandler(&Handler);
    }
    ~ConsoleCapture()
    {
        SetLogEntryHandler(nullptr);
        Active() = nullptr;
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // The number of lines holding `fragment`, of one log type when given.
    int Count(const std::string& fragment, int logType = -1) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        int count = 0;
        for (const Line& line : m_Lines)
            count += (logType < 0 || line.type == logType) && line.text.find(fragment) != std::string::npos ? 1 : 0;
        return count;
    }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> lines;
        for (const Line& line : m_Lines)
            lines.push_back(line.text);
        return lines;
    }

private:
    struct Line
    {
        int type;
        std::string text;
    };
    static ConsoleCapture*& Active()
    {
        static ConsoleCapture* s_Active = nullptr;
        return s_Active;
    }
    static bool Handler(LogType type, const char* format, va_list args)
    {
        if (ConsoleCapture* active = Active())
        {
            std::string text = VFormat(format, args);
            std::lock_guard<std::mutex> lock(active->m_Mutex);
            active->m_Lines.push_back(Line{type, std::move(text)});
        }
        return false;
    }

    mutable std::mutex m_Mutex;
    std::vector<Line> m_Lines;
};
