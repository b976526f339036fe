// A managed string argument of an internal call (the managed string handle,
// which may be null). Engine code that calls the same functions natively
// passes its text instead; both read the same way.
#pragma once

#include <cstddef>
#include <string>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ICallString
{
public:
    explicit ICallString(MonoString* string) : m_String(string), m_Text(nullptr) {}
    explicit ICallString(const char* text) : m_String(nullptr), m_Text(text) {}
    explicit ICallString(std::nullptr_t) : m_String(nullptr), m_Text(nullptr) {}

    bool IsNull() const { return m_String == nullptr && m_Text == nullptr; }
    // The length in UTF-16 code units (in bytes for native text).
    int Length() const;
    std::string AsUTF8() const;
    std::string ToUTF8() const { return AsUTF8(); }
    operator std::string() const { return AsUTF8(); }
    MonoString* GetScriptingString() const { return m_String; }
    void SetScriptingString(MonoString* string)
    {
        m_String = string;
        m_Text = nullptr;
    }
    // Replaces the handle by a new empty managed string and returns it.
    MonoString* Clear();

private:
    MonoString* m_String;
    const char* m_Text;
};
