// A managed string argument of an internal call. The scripting host is not
// built yet: the string is held as native text, null for a null string.
#pragma once

#include <string>

class ICallString
{
public:
    explicit ICallString(const char* text) : m_Text(text) {}

    bool IsNull() const { return m_Text == nullptr; }
    std::string ToUTF8() const { return m_Text != nullptr ? std::string(m_Text) : std::string(); }
    operator std::string() const { return ToUTF8(); }

private:
    const char* m_Text;
};
