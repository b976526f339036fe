/*
 * Gives names their storage and lifetime. MakeBuffer first looks text up among the common
 * literals; on a miss it allocates a block whose header word holds a count of 1 and the label.
 * Copying retains that block, and release() drops one reference and frees the block when the last
 * is gone. Literals and null skip the counting because header() returns null for them. Both assign
 * overloads secure the new value before releasing the old.
 */
#include "Runtime/Containers/ConstantString.h"

#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/CommonString.h"

namespace
{
std::atomic_ref<uint32_t> HeaderRef(AllocatedStringHeader* header)
{
    static_assert(std::atomic_ref<uint32_t>::required_alignment <= alignof(AllocatedStringHeader));
    return std::atomic_ref<uint32_t>(*header);
}

// Atomic increment that stops at the saturated count.
void Retain(AllocatedStringHeader* header)
{
    std::atomic_ref<uint32_t> ref = HeaderRef(header);
    uint32_t value = ref.load(std::memory_order_relaxed);
    for (;;)
    {
        if (ConstantStringHeader::GetRefCount(value) == ConstantStringHeader::kSaturatedRefCount)
            return;
        // Adding 1 below the top changes only the low half: 0x0005FFFE becomes 0x0005FFFF, label 5
        // intact. A failed exchange reloads value, so saturation is tested again.
        if (ref.compare_exchange_weak(value, value + 1, std::memory_order_relaxed))
            return;
    }
}

// Atomic decrement; true when this released the last reference. A saturated
// count is never decremented, so its block lives on.
bool Release(AllocatedStringHeader* header)
{
    std::atomic_ref<uint32_t> ref = HeaderRef(header);
    uint32_t value = ref.load(std::memory_order_relaxed);
    for (;;)
    {
        uint32_t count = ConstantStringHeader::GetRefCount(value);
        if (count == ConstantStringHeader::kSaturatedRefCount)
            return false;
        // acq_rel makes other owners' earlier use of the block happen before the free by whichever
        // thread drops the count from 1.
        if (ref.compare_exchange_weak(value, value - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            return count == 1;
    }
}
} // namespace

ConstantString::ConstantString() : m_Buffer(Orvik::CommonString::gLiteralEmpty) {}

ConstantString::ConstantString(const char* text, MemLabelId label) : m_Buffer(nullptr)
{
    assign(text, label);
}

ConstantString::ConstantString(const ConstantString& other) : m_Buffer(nullptr)
{
    assign(other);
}

ConstantString::~ConstantString()
{
    release();
}

AllocatedStringHeader* ConstantString::header() const
{
    if (m_Buffer == nullptr || Orvik::CommonString::IsInBuffer(m_Buffer))
        return nullptr;
    return reinterpret_cast<AllocatedStringHeader*>(const_cast<char*>(m_Buffer)) - 1;
}

void ConstantString::release()
{
    if (AllocatedStringHeader* h = header())
    {
        // Read the label before dropping the reference; afterwards another thread may already have
        // freed the block.
        MemLabelId label = ConstantStringHeader::GetLabel(HeaderRef(h).load(std::memory_order_relaxed));
        if (Release(h))
            free_alloc_internal(h, label);
    }
    m_Buffer = nullptr;
}

// The new value is made before the old one is released, so that text taken
// from this string's own block stays valid while it is read.
void ConstantString::assign(const char* text, MemLabelId label)
{
    const char* newBuffer = MakeBuffer(text, label);
    release();
    m_Buffer = newBuffer;
}

void ConstantString::assign(const ConstantString& other)
{
    // Retain before release: on self-assignment a count of 1 goes to 2 and back, not to 0.
    if (AllocatedStringHeader* h = other.header())
        Retain(h);
    // Read the pointer now, since release() nulls it when other is this string.
    const char* newBuffer = other.m_Buffer;
    release();
    m_Buffer = newBuffer;
}

const char* ConstantString::MakeBuffer(const char* text, MemLabelId label)
{
    if (text == nullptr)
        text = "";

    // Until the table exists, only empty text maps to a literal; other text gets a heap block.
    if (const CommonStringTable* table = GetCommonStringTable())
    {
        if (const char* literal = table->FindCommonString(text))
            return literal;
    }
    else if (text[0] == '\0')
        return Orvik::CommonString::gLiteralEmpty;

    size_t length = std::strlen(text);
    // "Cube" takes 4 header bytes, 4 characters and the terminator, 9 in all.
    char* block = static_cast<char*>(ORVIK_MALLOC_ALIGNED(label, length + 1 + sizeof(AllocatedStringHeader), 16));
    AllocatedStringHeader* h = reinterpret_cast<AllocatedStringHeader*>(block);
    *h = 1;
    // SetLabel keeps the low half, so the count must already be there.
    ConstantStringHeader::SetLabel(*h, label);
    char* characters = block + sizeof(AllocatedStringHeader);
    std::memcpy(characters, text, length + 1);
    return characters;
}

void ConstantString::create_empty()
{
    release();
    m_Buffer = Orvik::CommonString::gLiteralEmpty;
}

void ConstantString::cleanup()
{
    release();
}

bool ConstantString::operator==(const char* text) const
{
    // Null equals only null and must not reach strcmp.
    if (m_Buffer == nullptr || text == nullptr)
        return m_Buffer == text;
    return m_Buffer == text || std::strcmp(m_Buffer, text) == 0;
}

bool ConstantString::owns_heap_block() const
{
    return header() != nullptr;
}

uint32_t ConstantString::get_ref_count() const
{
    if (AllocatedStringHeader* h = header())
        return ConstantStringHeader::GetRefCount(HeaderRef(h).load(std::memory_order_relaxed));
    return 0;
}

MemLabelId ConstantString::get_memory_label() const
{
    if (AllocatedStringHeader* h = header())
        return ConstantStringHeader::GetLabel(HeaderRef(h).load(std::memory_order_relaxed));
    return kMemString;
}
