/*
 * Supports the blob readers: one function bounds how small a stored element can be, so counts can
 * be checked before allocation, the other ends a read.
 */
#include "Runtime/gaitrix/generic/BlobTransfer.h"

namespace gaitrix
{
namespace detail
{
size_t LeastStoredSize(const TypeTreeIterator& node)
{
    const TypeTreeEntry& entry = *node.GetNode();
    if (entry.m_ByteSize >= 0)
        return static_cast<size_t>(entry.m_ByteSize);
    // An empty array still stores its 4-byte count; its elements add nothing to the minimum.
    if (entry.IsArray())
        return 4;
    size_t size = 0;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        size += LeastStoredSize(child);
    return size;
}

void RefuseBlob(CachedReader& reader, const std::string& reason)
{
    // A reader already stopped keeps its first error.
    if (reader.IsOutOfBounds())
        return;
    const CacheReaderBase* source = reader.GetCacher();
    const std::string path = source != nullptr ? reader.GetSerializedFilePathName() : std::string();
    ErrorString("The animation data in '" + path + "' is refused: " + reason);
    reader.StopReading();
}
} // namespace detail
} // namespace gaitrix
