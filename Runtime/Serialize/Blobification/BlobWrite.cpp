/*
 * Lays blocks out for the Transfer templates, which call Push, the write routines and Pop as they
 * walk a structure. The context stack holds one entry per open block: its absolute offset in the
 * blob and a running position relative to it. A set push-pending flag makes the next transferred
 * value open a block of its own. TransferPtrImpl sets that flag and records where the target will
 * go, and ReduceCopyImpl uses the record once the target is complete.
 */
#include "Runtime/Serialize/Blobification/BlobWrite.h"

#include <algorithm>

namespace
{
size_t AlignUp(size_t value, size_t alignment)
{
    // An alignment of 0 or 1 leaves the value alone, which also avoids dividing by zero; 13
    // aligned to 8 gives 16.
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}
} // namespace

bool IsBuildTarget64BitBlob(BuildTargetPlatform target)
{
    return target == kBuildNoTargetPlatform || target == 19 || target == 24 || target == 25;
}

bool DoesBuildTargetSupportBlobification(BuildTargetPlatform, TransferInstructionFlags flags)
{
    return (flags & kBlobifyData) != 0;
}

// The push-pending flag starts true so that the first Transfer opens the root block.
BlobWrite::BlobWrite(container_type& blob, TransferInstructionFlags flags, BuildTargetPlatform target)
    : m_Blob(blob), m_TargetPlatform(target), m_PushPending(true), m_ReduceCopy(false), m_Use64Ptr(IsBuildTarget64BitBlob(target)),
      m_SwapEndianess((flags & kByteSwap) != 0), m_Context(kMemTempAlloc)
{
    m_Flags = flags;
}

void BlobWrite::Push(size_t size, const void* source, size_t alignment)
{
    const size_t offset = AlignUp(m_Blob.size(), alignment);
    m_Blob.resize_initialized(offset + size, 0, true);
    m_Context.push_back(TypeContext{offset, 0, source, size});
    m_PushPending = false;
}

size_t BlobWrite::AlignRunning(size_t alignment)
{
    TypeContext& context = m_Context.back();
    // The absolute position is aligned, not the one relative to the block: with offset 4, running
    // 1 and alignment 8, running becomes 4 and the value lands at 8.
    context.running = AlignUp(context.offset + context.running, alignment) - context.offset;
    return context.offset + context.running;
}

void BlobWrite::WriteValue(const void* data, size_t size, size_t alignment)
{
    const size_t position = AlignRunning(alignment);
    // A routine that writes more than its structure's size grows the blob
    // instead of writing past it.
    if (position + size > m_Blob.size())
        m_Blob.resize_initialized(position + size, 0, true);
    std::memcpy(m_Blob.data() + position, data, size);
    if (m_SwapEndianess)
        std::reverse(m_Blob.data() + position, m_Blob.data() + position + size);
    m_Context.back().running += size;
}

void BlobWrite::WritePtrValueAtLocation(size_t location, SInt64 value)
{
    const size_t width = PointerWidth();
    if (location + width > m_Blob.size())
        m_Blob.resize_initialized(location + width, 0, true);
    if (width == 8)
        std::memcpy(m_Blob.data() + location, &value, 8);
    else
    {
        SInt32 narrow = static_cast<SInt32>(value);
        std::memcpy(m_Blob.data() + location, &narrow, 4);
    }
    if (m_SwapEndianess)
        std::reverse(m_Blob.data() + location, m_Blob.data() + location + width);
}

void BlobWrite::TransferPtrImpl(bool notNull, ReduceCopyData& data, size_t alignment)
{
    m_PushPending = notNull;
    TypeContext& context = m_Context.back();
    const size_t location = context.offset + context.running;
    if (notNull)
    {
        // Push rounds the same, still unchanged blob size up in the same way, so the block opens
        // exactly here. With a blob of 20 bytes, a pointer at 8 and alignment 8, the target is 24
        // and the stored distance 16.
        const size_t target = AlignUp(m_Blob.size(), alignment);
        WritePtrValueAtLocation(location, static_cast<SInt64>(target) - static_cast<SInt64>(location));
        data.pointerLocation = location;
        data.targetPosition = target;
        data.blobSizeBeforeTarget = m_Blob.size();
    }
    else
    {
        WritePtrValueAtLocation(location, 0);
        data.pointerLocation = data.targetPosition = data.blobSizeBeforeTarget = kInvalidReduceCopy;
    }
    m_Context.back().running += PointerWidth() + (HasOffsetPtrWithDebugPtr() ? 8 : 0);
}

void BlobWrite::ReduceCopyImpl(const ReduceCopyData& data, size_t alignment)
{
    if (!m_ReduceCopy || data.targetPosition == kInvalidReduceCopy || data.targetPosition > m_Blob.size())
        return;
    const size_t length = m_Blob.size() - data.targetPosition;
    const size_t step = std::max<size_t>(alignment, 1);
    // Earlier bytes are compared at aligned steps. If a 16-byte target at 32 equals the bytes at
    // 16, a pointer at 8 is rewritten to hold 8, and the blob shrinks back to its size before the
    // target, padding included.
    for (size_t candidate = 0; candidate < data.targetPosition; candidate += step)
    {
        // The copy must lie wholly inside the blob that remains once the
        // target is dropped.
        if (candidate + length > data.blobSizeBeforeTarget)
            break;
        if (std::memcmp(m_Blob.data() + candidate, m_Blob.data() + data.targetPosition, length) == 0)
        {
            WritePtrValueAtLocation(data.pointerLocation, static_cast<SInt64>(candidate) - static_cast<SInt64>(data.pointerLocation));
            m_Blob.resize_uninitialized(data.blobSizeBeforeTarget);
            return;
        }
    }
}
