/*
 * Ties buffer objects to their storage on the graphics device. Construction links the object into
 * one shared list and creates its device buffer; destruction undoes both. The static unload and
 * reload walks use that list to drop and recreate the device side of every live object. A handle
 * of 0 means no device buffer, and transfers and count copies then do nothing.
 */
#include "Runtime/Shaders/ComputeBuffer.h"

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
List<ComputeBuffer>& LiveBuffers()
{
    // Built on first call, so a buffer constructed during static initialization still finds a
    // ready list.
    static List<ComputeBuffer> s_ComputeBuffers;
    return s_ComputeBuffers;
}
} // namespace

ComputeBuffer::ComputeBuffer(size_t count, size_t stride, unsigned type)
    : m_Count(count), m_Stride(stride), m_BufferType(type), m_ListNode(this)
{
    LiveBuffers().push_front(m_ListNode);
    ReloadToGfxDevice();
}

ComputeBuffer::~ComputeBuffer()
{
    UnloadFromGfxDevice();
    m_ListNode.RemoveFromList();
}

uint64_t ComputeBuffer::GetTotalBytes() const
{
    uint64_t total = 0;
    // An overflowing product saturates, so GetTransferBytes is then bounded by the caller's
    // byteCount.
    if (__builtin_mul_overflow(m_Count, m_Stride, &total))
        return UINT64_MAX;
    return total;
}

size_t ComputeBuffer::GetTransferBytes(size_t byteCount) const
{
    // Guards the modulo below against division by zero.
    if (m_Stride == 0)
        return 0;
    uint64_t bytes = GetTotalBytes();
    if (byteCount < bytes)
        bytes = byteCount;
    // Rounds down to whole elements: with 10 elements of 16 bytes, a request for 100 gives 96 and
    // one for 500 gives 160.
    return static_cast<size_t>(bytes - bytes % m_Stride);
}

void ComputeBuffer::SetData(const void* data, size_t byteCount)
{
    if (data == nullptr || byteCount == 0 || m_BufferHandle == 0)
        return;
    GetGfxDevice().SetComputeBufferData(m_BufferHandle, data, GetTransferBytes(byteCount));
}

void ComputeBuffer::GetData(void* data, size_t byteCount)
{
    if (data == nullptr || byteCount == 0 || m_BufferHandle == 0)
        return;
    GetGfxDevice().GetComputeBufferData(m_BufferHandle, data, GetTransferBytes(byteCount));
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, unsigned destinationOffset)
{
    if (source == nullptr || destination == nullptr || source->m_BufferHandle == 0 || destination->m_BufferHandle == 0)
        return;
    if ((source->m_BufferType & kCounterTypeBits) == 0)
        return;
    GetGfxDevice().CopyComputeBufferCount(source->m_BufferHandle, destination->m_BufferHandle, destinationOffset);
}

void ComputeBuffer::UnloadFromGfxDevice()
{
    if (m_BufferHandle == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.DestroyComputeBuffer(m_BufferHandle);
    device.FreeComputeBufferID(m_BufferHandle);
    // Makes a repeated unload a no-op and lets ReloadToGfxDevice create again.
    m_BufferHandle = 0;
}

void ComputeBuffer::ReloadToGfxDevice()
{
    if (m_BufferHandle != 0)
        return;
    GfxDevice& device = GetGfxDevice();
    m_BufferHandle = device.CreateComputeBufferID();
    // Only size and type are passed, not the earlier contents.
    device.CreateComputeBuffer(m_BufferHandle, static_cast<size_t>(m_Count), static_cast<size_t>(m_Stride), m_BufferType);
}

void ComputeBuffer::UnloadAllFromGfxDevice()
{
    // Objects stay linked, so ReloadAllToGfxDevice can find them.
    for (ListNode<ComputeBuffer>& node : LiveBuffers())
        node.GetData()->UnloadFromGfxDevice();
}

void ComputeBuffer::ReloadAllToGfxDevice()
{
    for (ListNode<ComputeBuffer>& node : LiveBuffers())
        node.GetData()->ReloadToGfxDevice();
}

size_t ComputeBuffer::GetLiveBufferCount()
{
    size_t count = 0;
    for (ListNode<ComputeBuffer>& node : LiveBuffers())
        count += node.GetData() != nullptr ? 1 : 0;
    return count;
}
