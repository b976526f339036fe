/*
 * Reads the managed string when its handle is set, else the native text, and treats an absent
 * string as empty.
 */
#include "Runtime/Scripting/ICallString.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Scripting/ScriptingUtility.h"

int ICallString::Length() const
{
    if (m_String != nullptr)
    {
        int32_t length;
        std::memcpy(&length, reinterpret_cast<const char*>(m_String) + Scripting::kStringLengthOffset, sizeof(length));
        return length;
    }
    // This counts bytes: a native UTF-8 "é" gives 2, while the managed string gives 1.
    return m_Text != nullptr ? static_cast<int>(std::strlen(m_Text)) : 0;
}

std::string ICallString::AsUTF8() const
{
    if (m_String != nullptr)
        return MonoStringToCpp(m_String);
    return m_Text != nullptr ? std::string(m_Text) : std::string();
}

MonoString* ICallString::Clear()
{
    m_String = MonoStringNew("");
    m_Text = nullptr;
    return m_String;
}
