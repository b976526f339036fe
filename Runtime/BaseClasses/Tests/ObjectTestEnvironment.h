// Shared set-up of the object-model tests: the runtime's registered
// initialisers, every class registered, the message identifiers numbered.
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"

// The message handler numbered at start-up (the game object owns the real one).
MessageHandler& GetTestMessageHandler();

// Collects the errors logged while it lives.
class ErrorCapture
{
public:
    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    const std::vector<std::string>& Errors() const { return m_Errors; }
    int Count(const std::string& fragment) const;

private:
    static void Capture(const std::string& message, const std::string& stacktrace, int logType);
    std::vector<std::string> m_Errors;
};

// Sets the run-time ID counter (under the creation lock) and restores it.
class ScopedLowestInstanceID
{
public:
    explicit ScopedLowestInstanceID(int value);
    ~ScopedLowestInstanceID();

private:
    int m_Saved;
};
