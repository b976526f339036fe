// Reference-counted immutable strings held as UTF-8.
#include "External/CoreFoundation/CFObject.h"

#include <cstring>

namespace
{
// Number of UTF-16 code units of valid UTF-8 text (what CFStringGetLength
// counts), or -1 when the bytes are not well-formed UTF-8.
long Utf16LengthOfUtf8(const unsigned char* s, size_t size)
{
    long units = 0;
    size_t i = 0;
    while (i < size)
    {
        unsigned char c = s[i];
        // extra is the number of continuation bytes still to come, and cp starts with the payload
        // bits of the lead byte. A stray continuation byte such as 0x80 matches no pattern and
        // gives -1.
        size_t extra;
        uint32_t cp;
        if (c < 0x80)
        {
            extra = 0;
            cp = c;
        }
        else if ((c & 0xE0) == 0xC0)
        {
            extra = 1;
            cp = c & 0x1F;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            extra = 2;
            cp = c & 0x0F;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            extra = 3;
            cp = c & 0x07;
        }
        else
            return -1;
        // i < size here, so the subtraction cannot wrap. The two bytes E2 82 stop at this test:
        // extra is 2 but only 1 byte is left.
        if (extra > size - i - 1)
            return -1;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((s[i + k] & 0xC0) != 0x80)
                return -1;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The smallest code point that needs each length, indexed by extra. C0 AF decodes to 0x2F,
        // which is below 0x80 and so is refused.
        static const uint32_t kMinForLength[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return -1; // overlong form, out of range or a surrogate
        // Code points from 0x10000 up take a surrogate pair in UTF-16: E2 82 AC (U+20AC) adds 1
        // unit, F0 9F 98 80 (U+1F600) adds 2.
        units += cp >= 0x10000 ? 2 : 1;
        i += extra + 1;
    }
    return units;
}

bool IsAscii(const char* s, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    }
    return true;
}

// Checks the tag rather than the static type, so a null or a number passed as a string gives
// nullptr instead of a bad cast.
const __CFString* AsString(CFTypeRef cf)
{
    const CFObjectHeader* header = static_cast<const CFObjectHeader*>(cf);
    if (header == nullptr || header->typeTag != kCFObjectTypeString)
        return nullptr;
    return static_cast<const __CFString*>(header);
}
} // namespace

CFStringRef CFStringCreateWithBytesInternal(const char* bytes, size_t size)
{
    // Validation comes before the allocation, so a string made here holds well-formed UTF-8 with a
    // matching utf16Length. Empty input gives an empty string, not null. The caller owns the one
    // reference.
    long units = Utf16LengthOfUtf8(reinterpret_cast<const unsigned char*>(bytes), size);
    if (units < 0)
        return nullptr;
    __CFString* str = new __CFString();
    str->typeTag = kCFObjectTypeString;
    str->refCount.store(1, std::memory_order_relaxed);
    str->utf8.assign(bytes, size);
    str->utf16Length = units;
    return str;
}

bool CFIsValidUTF8Internal(const char* bytes, size_t size)
{
    return Utf16LengthOfUtf8(reinterpret_cast<const unsigned char*>(bytes), size) >= 0;
}

// The pointer reaches into the object, so it must not be used after the last reference is
// released.
const std::string* CFStringGetUTF8Internal(CFTypeRef cf)
{
    const __CFString* str = AsString(cf);
    return str != nullptr ? &str->utf8 : nullptr;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding)
{
    if (cStr == nullptr)
        return nullptr;
    size_t size = std::strlen(cStr);
    // ASCII bytes are already valid UTF-8, so the encoding only narrows what is accepted; the
    // stored bytes are the same.
    if (encoding == kCFStringEncodingASCII)
    {
        if (!IsAscii(cStr, size))
            return nullptr;
    }
    else if (encoding != kCFStringEncodingUTF8)
        return nullptr;
    return CFStringCreateWithBytesInternal(cStr, size);
}

CFIndex CFStringGetLength(CFStringRef str)
{
    const __CFString* s = AsString(str);
    return s != nullptr ? s->utf16Length : 0;
}

// The result leaves out the terminator, so a buffer for CFStringGetCString needs one byte more:
// length 2 gives 6, hence 7 bytes.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    if (length < 0)
        return -1;
    if (encoding == kCFStringEncodingASCII)
        return length;
    if (encoding != kCFStringEncodingUTF8)
        return -1;
    // A UTF-16 unit needs at most 3 bytes of UTF-8 (a pair needs 4).
    if (length > static_cast<CFIndex>(0x7FFFFFFFFFFFFFFFLL / 3))
        return -1;
    return length * 3;
}

Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    const __CFString* s = AsString(str);
    if (s == nullptr || buffer == nullptr || bufferSize <= 0)
        return false;
    if (encoding == kCFStringEncodingASCII)
    {
        if (!IsAscii(s->utf8.data(), s->utf8.size()))
            return false;
    }
    else if (encoding != kCFStringEncodingUTF8)
        return false;
    // Equality fails too, because the terminator needs a byte: 5 bytes of text need a bufferSize
    // of 6. The buffer is untouched on failure.
    if (s->utf8.size() >= static_cast<size_t>(bufferSize))
        return false;
    std::memcpy(buffer, s->utf8.data(), s->utf8.size());
    buffer[s->utf8.size()] = '\0';
    return true;
}

CFTypeRef CFRetain(CFTypeRef cf)
{
    if (cf != nullptr)
        static_cast<const CFObjectHeader*>(cf)->refCount.fetch_add(1, std::memory_order_relaxed);
    return cf;
}

void CFRelease(CFTypeRef cf)
{
    if (cf == nullptr)
        return;
    const CFObjectHeader* header = static_cast<const CFObjectHeader*>(cf);
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier use of the object happen before the
    // delete.
    if (header->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (header->typeTag == kCFObjectTypeString)
        delete static_cast<const __CFString*>(header);
    else if (header->typeTag == kCFObjectTypeNumber)
        delete static_cast<const __CFNumber*>(header);
}

CFTypeID CFGetTypeID(CFTypeRef cf)
{
    return cf != nullptr ? static_cast<const CFObjectHeader*>(cf)->typeTag : 0;
}

CFTypeID CFStringGetTypeID()
{
    return kCFObjectTypeString;
}
