/*
 * Joins the list of common names into one constant character buffer, defines a pointer to each
 * name in it and keeps the global hash table that finds a name by its text. The buffer, the
 * indices and the pointers all expand from the same list, so they share one order. The pointers
 * are constants and need no start-up code, while the table exists only between the registered
 * initialise and cleanup callbacks.
 */
#include "Runtime/Containers/CommonString.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
#define ORVIK_COMMON_STRING_TEXT(name, text) text "\0"
// The compiler's terminating NUL is the final empty string.
constexpr char s_Buffer[] = ORVIK_COMMON_STRINGS(ORVIK_COMMON_STRING_TEXT);
#undef ORVIK_COMMON_STRING_TEXT

static_assert(sizeof(s_Buffer) == 1043, "the common-string buffer's layout is part of the file format");

enum CommonStringIndex
{
#define ORVIK_COMMON_STRING_INDEX(name, text) kCommonStringIndex_##name,
    ORVIK_COMMON_STRINGS(ORVIK_COMMON_STRING_INDEX)
#undef ORVIK_COMMON_STRING_INDEX
        kCommonStringCount
};

// Byte offset of the n-th literal.
constexpr size_t OffsetOfLiteral(int index)
{
    size_t offset = 0;
    for (int i = 0; i < index; ++i)
    {
        // Skips one literal and its NUL per turn: index 1 passes the four letters of "AABB" and
        // the NUL, giving 5.
        while (s_Buffer[offset] != '\0')
            ++offset;
        ++offset;
    }
    return offset;
}

// The index one past the last name lands on the buffer's last byte, 1043 - 1.
static_assert(OffsetOfLiteral(kCommonStringCount) == 1042, "the empty string ends the buffer");

CommonStringTable* s_CommonStringTable = nullptr;

RegisterRuntimeInitializeAndCleanup s_CommonStringTableCallbacks(CommonStringTable::StaticInitialize, CommonStringTable::StaticCleanup, 0);
} // namespace

namespace Orvik
{
namespace CommonString
{
const char* const BufferBegin = s_Buffer;
const char* const BufferEnd = s_Buffer + sizeof(s_Buffer);
#define ORVIK_DEFINE_COMMON_STRING(name, text) const char* const gLiteral_##name = s_Buffer + OffsetOfLiteral(kCommonStringIndex_##name);
ORVIK_COMMON_STRINGS(ORVIK_DEFINE_COMMON_STRING)
#undef ORVIK_DEFINE_COMMON_STRING
const char* const gLiteralEmpty = s_Buffer + OffsetOfLiteral(kCommonStringCount);
} // namespace CommonString
} // namespace Orvik

uint32_t CommonStringTable::Hash(const char* text)
{
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    {
        h = (h << 4) + *p;
        uint32_t g = h & 0xF0000000u;
        // Moves the top four bits down to bits 4 to 7 before they are cleared, so the next shift
        // does not lose them.
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

CommonStringTable::CommonStringTable()
{
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.set_memory_label(kMemString);

    using namespace Orvik::CommonString;
    // The empty string is indexed too; its length of 0 plus 1 brings the walk exactly to
    // BufferEnd.
    for (const char* literal = BufferBegin; literal < BufferEnd; literal += std::strlen(literal) + 1)
    {
        uint32_t hash = Hash(literal);
        m_Buckets[hash % kBucketCount].push_back(Entry{hash, literal});
    }

    for (dynamic_array<Entry>& bucket : m_Buckets)
    {
        // Copies each bucket into an array reserved at its final size, dropping the spare room
        // left by push_back.
        dynamic_array<Entry> exact(kMemString);
        exact.reserve(bucket.size());
        exact.assign(bucket.begin(), bucket.end());
        bucket.swap(exact);
    }
}

const char* CommonStringTable::FindCommonString(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    if (Orvik::CommonString::IsInBuffer(text))
        return text;

    uint32_t hash = Hash(text);
    for (const Entry& entry : m_Buckets[hash % kBucketCount])
    {
        if (entry.hash == hash && std::strcmp(entry.literal, text) == 0)
            return entry.literal;
    }
    return nullptr;
}

void CommonStringTable::StaticInitialize()
{
    if (s_CommonStringTable == nullptr)
        s_CommonStringTable = ORVIK_NEW(CommonStringTable, kMemString)();
}

void CommonStringTable::StaticCleanup()
{
    ORVIK_DELETE(s_CommonStringTable, kMemString);
}

CommonStringTable* GetCommonStringTable()
{
    return s_CommonStringTable;
}
