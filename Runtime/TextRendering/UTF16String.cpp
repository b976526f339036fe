#include "Runtime/TextRendering/UTF16String.h"

#include <cstring>

#include "Runtime/Utilities/UTF8.h"

UTF16String::UTF16String(const char* utf8)
{
    const int n = static_cast<int>(std::strlen(utf8));
    text.resize(static_cast<size_t>(n) + 1);
    int count = 0;
    ConvertUTF8toUTF16(utf8, n, text.data(), count);
    text.resize(static_cast<size_t>(count));
}
