// A block of GPU memory of `count` elements of `stride` bytes that compute
// kernels read or write and scripts fill and read back. Not an asset: the
// scripting interface owns each buffer. Every live buffer is in one list so
// that all of them can leave the device and come back when it is recreated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class ComputeBuffer
{
public:
    // Type bits that mark a buffer carrying a hidden counter.
    enum
    {
        kCounterTypeBits = 2 | 4
    };

    // Joins the list (at the front) and creates the device buffer.
    ComputeBuffer(size_t count, size_t stride, unsigned type);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    // Moves min(count × stride, byteCount) rounded down to whole elements;
    // nothing for a null pointer, 0 bytes or a buffer off the device.
    void SetData(const void* data, size_t byteCount);
    void GetData(void* data, size_t byteCount);

    // Copies the source's hidden counter into the destination at the offset
    // when both are on the device and the source has a counter.
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, unsigned destinationOffset);

    void UnloadFromGfxDevice();
    void ReloadToGfxDevice();
    // Every live buffer, in list order (device re-creation).
    static void UnloadAllFromGfxDevice();
    static void ReloadAllToGfxDevice();

    size_t GetCount() const { return m_Count; }
    size_t GetStride() const { return m_Stride; }
    unsigned GetBufferType() const { return m_BufferType; }
    ComputeBufferID GetBufferHandle() const { return m_BufferHandle; }
    // count × stride, saturated instead of wrapping.
    uint64_t GetTotalBytes() const;
    // The bytes a transfer of byteCount moves.
    size_t GetTransferBytes(size_t byteCount) const;

    // The number of live buffers (for tests).
    static size_t GetLiveBufferCount();

private:
    uint64_t m_Count;
    uint64_t m_Stride;
    uint32_t m_BufferType;
    ComputeBufferID m_BufferHandle = 0;
    ListNode<ComputeBuffer> m_ListNode;
};
