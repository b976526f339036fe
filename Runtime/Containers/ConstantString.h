// Immutable string for names that many objects repeat. It points either at a
// literal of the common-string buffer (never counted, never freed) or just
// behind an AllocatedStringHeader of a heap block shared by every copy.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

// One uint32 in front of the characters: bits 0-15 reference count, bits
// 16-31 the memory label the block was allocated with.
typedef uint32_t AllocatedStringHeader;

namespace ConstantStringHeader
{
enum : uint32_t
{
    kRefCountMask = 0xFFFFu,
    // A count that reached the top stays there: the block is never freed, so
    // no copy can be left pointing at freed memory when the count would wrap.
    kSaturatedRefCount = 0xFFFFu,
};

inline uint32_t GetRefCount(uint32_t value)
{
    return value & kRefCountMask;
}
inline MemLabelId GetLabel(uint32_t value)
{
    return MemLabelId(static_cast<int32_t>(value >> 16));
}
inline void SetLabel(AllocatedStringHeader& header, MemLabelId label)
{
    header = (header & kRefCountMask) | (static_cast<uint32_t>(label.label) << 16);
}
} // namespace ConstantStringHeader

class ConstantString
{
public:
    // The empty literal. Usable before the common-string table exists.
    ConstantString();
    ConstantString(const char* text, MemLabelId label);
    ConstantString(const ConstantString& other);
    ~ConstantString();

    void assign(const char* text, MemLabelId label);
    void assign(const ConstantString& other);
    ConstantString& operator=(const char* text)
    {
        assign(text, kMemString);
        return *this;
    }
    ConstantString& operator=(const ConstantString& other)
    {
        assign(other);
        return *this;
    }

    void create_empty();
    // Releases the value and leaves the string null.
    void cleanup();

    const char* c_str() const { return m_Buffer; }
    bool empty() const { return m_Buffer == nullptr || m_Buffer[0] == '\0'; }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }

    // True when the characters live in a counted heap block.
    bool owns_heap_block() const;
    // The reference count of the heap block, 0 for a literal or null.
    uint32_t get_ref_count() const;
    // The label of the heap block; kMemString for a literal or null.
    MemLabelId get_memory_label() const;

private:
    static const char* MakeBuffer(const char* text, MemLabelId label);
    void release();
    AllocatedStringHeader* header() const;

    const char* m_Buffer;
};
