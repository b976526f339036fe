#include "Runtime/TextRendering/UTF16String.h"

#include <cstring>

#include "Runtime/Utilities/UTF8.h"

UTF16String::UTF16String(const char* utf8)
{
    const int n = static_cast<int>(std::strlen(utf8));
    // An empty text owns no buffer; otherwise n bytes never make more than
    // n code units.
    if (n == 0)
        return;
    text.resize(static_cast<size_t>(n));
    int count = 0;
    ConvertUTF8toUTF16(utf8, n, text.data(), count);
    text.resize(static_cast<size_t>(count));
}
