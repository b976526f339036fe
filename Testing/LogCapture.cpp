/*
 * Keeps a stack of live captures for each source, linked through m_Previous with the newest in
 * s_Newest. The first capture of a source installs the engine hook and the last one removes it.
 * The static handlers pass each line to Add, which appends it to the newest capture, while readers
 * copy or take lines under the same mutex.
 */
#include "Testing/LogCapture.h"

#include <mutex>

namespace
{
// Guards the newest capture of each source and the lines of every capture.
std::mutex& CaptureMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

LogCapture* s_Newest[2] = {nullptr, nullptr};
} // namespace

LogCapture::LogCapture(Source source) : m_Source(source)
{
    std::lock_guard<std::mutex> lock(CaptureMutex());
    m_Previous = s_Newest[source];
    s_Newest[source] = this;
    // The hook is static and finds its target through s_Newest, so a nested capture needs no
    // second registration.
    if (m_Previous != nullptr)
        return;
    if (source == kMessages)
        RegisterLogCallback(&LogCapture::OnMessage, true);
    else
        SetLogEntryHandler(&LogCapture::OnConsoleLine);
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(CaptureMutex());
    // Captures of one source must end newest first, as this puts m_Previous back on top.
    s_Newest[m_Source] = m_Previous;
    if (m_Previous != nullptr)
        return;
    if (m_Source == kMessages)
        RegisterLogCallback(nullptr, false);
    else
        SetLogEntryHandler(nullptr);
}

void LogCapture::OnMessage(const std::string& message, const std::string&, int type)
{
    Add(kMessages, static_cast<LogType>(type), message);
}

bool LogCapture::OnConsoleLine(LogType type, const char* format, va_list args)
{
    Add(kConsole, type, VFormat(format, args));
    return false;
}

void LogCapture::Add(Source source, LogType type, std::string text)
{
    std::lock_guard<std::mutex> lock(CaptureMutex());
    if (LogCapture* capture = s_Newest[source])
        capture->m_Lines.push_back(Line{type, std::move(text)});
}

std::vector<std::string> LogCapture::Lines(int type) const
{
    std::lock_guard<std::mutex> lock(CaptureMutex());
    std::vector<std::string> texts;
    for (const Line& line : m_Lines)
    {
        if (type == kAnyType || line.type == type)
            texts.push_back(line.text);
    }
    return texts;
}

std::vector<std::string> LogCapture::Errors() const
{
    std::lock_guard<std::mutex> lock(CaptureMutex());
    std::vector<std::string> texts;
    for (const Line& line : m_Lines)
    {
        if (line.type == LogType_Error || line.type == LogType_Assert)
            texts.push_back(line.text);
    }
    return texts;
}

int LogCapture::Count(const std::string& fragment, int type) const
{
    std::lock_guard<std::mutex> lock(CaptureMutex());
    int count = 0;
    // A line counts once however often it holds the fragment.
    for (const Line& line : m_Lines)
        count += (type == kAnyType || line.type == type) && line.text.find(fragment) != std::string::npos ? 1 : 0;
    return count;
}

std::vector<LogCapture::Line> LogCapture::Take()
{
    std::lock_guard<std::mutex> lock(CaptureMutex());
    std::vector<Line> lines;
    // Swapping under the lock means a line logged meanwhile is neither lost nor returned twice.
    lines.swap(m_Lines);
    return lines;
}

void LogCapture::Clear()
{
    // Take locks the non-recursive mutex itself, so it must not be held here.
    Take();
}
