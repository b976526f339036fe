// A text of UTF-16 code units, as layout, markup and the glyph cache read it.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

struct UTF16String
{
    UTF16String() = default;
    // From UTF-8 (a malformed byte becomes U+FFFD).
    explicit UTF16String(const char* utf8);
    UTF16String(const UInt16* units, int count) : text(units, units + count) {}

    int length() const { return static_cast<int>(text.size()); }
    UInt16 operator[](int i) const { return text[static_cast<size_t>(i)]; }
    const UInt16* data() const { return text.data(); }

    std::vector<UInt16> text;
};
