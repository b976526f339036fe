// Typed reads and writes over a byte ring (GrowingRingbuffer or any ring with
// the same WritePtr/WritePtrUpdate/ReadPtr/ReadPtrUpdate surface). A value is
// written or read whole, never split across the end of a block.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace RingbufferTemplates
{
// Writes one value; false when it does not fit now.
template <class T, class Ring> bool WriteToRingBuffer(Ring& ring, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>, "ring buffers carry bytes");
    uint32_t bytes = sizeof(T);
    void* ptr = ring.WritePtr(&bytes);
    if (bytes != sizeof(T))
        return false;
    std::memcpy(ptr, &value, sizeof(T));
    ring.WritePtrUpdate(ptr, sizeof(T));
    return true;
}

// Reads one value; false when none is available.
template <class T, class Ring> bool ReadFromRingBuffer(Ring& ring, T& value)
{
    static_assert(std::is_trivially_copyable_v<T>, "ring buffers carry bytes");
    uint32_t bytes = sizeof(T);
    const void* ptr = ring.ReadPtr(&bytes);
    if (bytes != sizeof(T))
        return false;
    std::memcpy(&value, ptr, sizeof(T));
    ring.ReadPtrUpdate(ptr, sizeof(T));
    return true;
}
} // namespace RingbufferTemplates
