// The two stored encodings of a type tree: the flat blob and the legacy
// recursive form. Everything read is checked against the end of the data.
#include <cstring>

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
inline UInt16 Swap16(UInt16 v)
{
    return static_cast<UInt16>((v >> 8) | (v << 8));
}
inline UInt32 Swap32(UInt32 v)
{
    return __builtin_bswap32(v);
}

void SwapEntry(TypeTreeEntry& e)
{
    e.m_Version = static_cast<SInt16>(Swap16(static_cast<UInt16>(e.m_Version)));
    e.m_TypeStrOffset = Swap32(e.m_TypeStrOffset);
    e.m_NameStrOffset = Swap32(e.m_NameStrOffset);
    e.m_ByteSize = static_cast<SInt32>(Swap32(static_cast<UInt32>(e.m_ByteSize)));
    e.m_Index = static_cast<SInt32>(Swap32(static_cast<UInt32>(e.m_Index)));
    e.m_MetaFlag = Swap32(e.m_MetaFlag);
}

void AppendBytes(dynamic_array<UInt8>& out, const void* data, size_t size)
{
    const UInt8* bytes = static_cast<const UInt8*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void AppendUInt32(dynamic_array<UInt8>& out, UInt32 value, bool swap)
{
    if (swap)
        value = Swap32(value);
    AppendBytes(out, &value, sizeof(value));
}

const char* const kInvalidHeaderMessage = "Fatal error while reading file. Header is invalid!";
} // namespace

void TypeTree::BlobWrite(dynamic_array<UInt8>& out, bool swap) const
{
    AppendUInt32(out, static_cast<UInt32>(m_Nodes.size()), swap);
    AppendUInt32(out, static_cast<UInt32>(m_StringBuffer.size()), swap);
    for (const TypeTreeEntry& node : m_Nodes)
    {
        TypeTreeEntry copy = node;
        if (swap)
            SwapEntry(copy);
        AppendBytes(out, &copy, sizeof(copy));
    }
    AppendBytes(out, m_StringBuffer.data(), m_StringBuffer.size());
}

bool TypeTree::ValidateBlob() const
{
    if (m_Nodes.empty() || m_Nodes[0].m_Level != 0)
        return false;
    if (!m_StringBuffer.empty() && m_StringBuffer[m_StringBuffer.size() - 1] != '\0')
        return false;
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        const TypeTreeEntry& node = m_Nodes[i];
        if (i != 0 && (node.m_Level == 0 || node.m_Level > m_Nodes[i - 1].m_Level + 1))
            return false;
        if (!IsValidStringReference(node.m_TypeStrOffset) || !IsValidStringReference(node.m_NameStrOffset))
            return false;
    }
    return true;
}

bool TypeTree::BlobRead(const UInt8*& cursor, const UInt8* end, int, bool swap)
{
    const UInt8* start = cursor;
    const size_t available = end >= start ? static_cast<size_t>(end - start) : 0;
    if (available < 8)
    {
        ErrorString("The type tree is corrupted: its header passes the end of the data");
        return false;
    }
    UInt32 nodeCount;
    UInt32 stringSize;
    std::memcpy(&nodeCount, cursor, 4);
    std::memcpy(&stringSize, cursor + 4, 4);
    if (swap)
    {
        nodeCount = Swap32(nodeCount);
        stringSize = Swap32(stringSize);
    }
    cursor += 8;
    const UInt64 required = 8 + static_cast<UInt64>(nodeCount) * sizeof(TypeTreeEntry) + stringSize;
    if (required > available)
    {
        ErrorString("The type tree is corrupted: its nodes and strings pass the end of the data");
        return false;
    }
    m_Nodes.resize_uninitialized(nodeCount);
    m_StringBuffer.resize_uninitialized(stringSize);
    m_ByteOffsets.clear();
    if (nodeCount != 0)
        std::memcpy(m_Nodes.data(), cursor, static_cast<size_t>(nodeCount) * sizeof(TypeTreeEntry));
    cursor += static_cast<size_t>(nodeCount) * sizeof(TypeTreeEntry);
    if (stringSize != 0)
        std::memcpy(m_StringBuffer.data(), cursor, stringSize);
    cursor += stringSize;
    if (swap)
    {
        for (TypeTreeEntry& node : m_Nodes)
            SwapEntry(node);
    }
    if (!ValidateBlob())
    {
        ErrorString("The type tree is corrupted: its nodes do not form a tree or name strings outside their buffer");
        Reset();
        return false;
    }
    return true;
}

void WriteTypeTree(const TypeTree& tree, dynamic_array<UInt8>& out, bool swap)
{
    tree.BlobWrite(out, swap);
}

namespace
{
struct LegacyReader
{
    const UInt8* cursor;
    const UInt8* end;
    bool swap;
    int version;

    bool ReadInt(SInt32& value)
    {
        if (end - cursor < 4)
            return false;
        UInt32 raw;
        std::memcpy(&raw, cursor, 4);
        cursor += 4;
        value = static_cast<SInt32>(swap ? Swap32(raw) : raw);
        return true;
    }

    // A NUL-terminated string that ends before the data does.
    bool ReadString(const char*& text)
    {
        const void* nul = std::memchr(cursor, 0, static_cast<size_t>(end - cursor));
        if (nul == nullptr)
            return false;
        text = reinterpret_cast<const char*>(cursor);
        cursor = static_cast<const UInt8*>(nul) + 1;
        return true;
    }

    bool ReadNode(TypeTree& tree, size_t index, int depth)
    {
        if (depth > kMaxTypeTreeDepth)
        {
            ErrorString(kInvalidHeaderMessage);
            return false;
        }
        const char* type;
        const char* name;
        SInt32 byteSize, skipped, nodeIndex = -1, isArray, nodeVersion, metaFlags = 0, childCount;
        if (!ReadString(type) || !ReadString(name) || !ReadInt(byteSize))
            return Truncated();
        if (version == 2 && !ReadInt(skipped))
            return Truncated();
        if (version != 3 && !ReadInt(nodeIndex))
            return Truncated();
        if (!ReadInt(isArray) || !ReadInt(nodeVersion))
            return Truncated();
        if (version != 3 && !ReadInt(metaFlags))
            return Truncated();
        if (!ReadInt(childCount))
            return Truncated();

        if (std::strcmp(type, "SInt32") == 0)
            type = "int";
        else if (std::strcmp(type, "UInt32") == 0)
            type = "unsigned int";
        TypeTreeIterator it(&tree, index);
        tree.AssignTypeString(it, type);
        tree.AssignNameString(it, name);
        TypeTreeEntry& node = tree.GetNodeMutable(index);
        node.m_ByteSize = byteSize;
        node.m_Index = nodeIndex;
        node.m_IsArray = static_cast<UInt8>(isArray & 0xFF);
        node.m_Version = static_cast<SInt16>(nodeVersion & 0xFFFF);
        node.m_MetaFlag = static_cast<UInt32>(metaFlags);

        if (childCount < 0 || childCount > kMaxTypeTreeChildren)
        {
            ErrorString(kInvalidHeaderMessage);
            return false;
        }
        for (SInt32 i = 0; i < childCount; ++i)
        {
            const size_t child = tree.AddChild(index);
            if (!ReadNode(tree, child, depth + 1))
                return false;
        }
        return true;
    }

    bool Truncated()
    {
        ErrorString(kInvalidHeaderMessage);
        return false;
    }
};

bool ReadLegacyTypeTree(TypeTree& tree, const UInt8*& cursor, const UInt8* end, int version, bool swap)
{
    tree.Reset();
    if (cursor > end)
        return false;
    LegacyReader reader{cursor, end, swap, version};
    const bool ok = reader.ReadNode(tree, 0, 0);
    cursor = reader.cursor;
    return ok;
}
} // namespace

bool ReadTypeTree(TypeTree& tree, const UInt8*& cursor, const UInt8* end, int formatVersion, bool swap)
{
    if (formatVersion > 11 || formatVersion == 10)
        return tree.BlobRead(cursor, end, formatVersion, swap);
    return ReadLegacyTypeTree(tree, cursor, end, formatVersion, swap);
}

bool ReadVersionedTypeTreeFromVector(TypeTree& tree, const UInt8*& cursor, const UInt8* end, bool swap)
{
    if (cursor >= end)
    {
        tree.Reset();
        return false;
    }
    if (end - cursor < 4)
    {
        tree.Reset();
        ErrorString(kInvalidHeaderMessage);
        return false;
    }
    UInt32 raw;
    std::memcpy(&raw, cursor, 4);
    cursor += 4;
    const SInt32 version = static_cast<SInt32>(swap ? Swap32(raw) : raw);
    // A tree that does not parse is reported as a failure, not as read.
    return ReadLegacyTypeTree(tree, cursor, end, version, swap);
}
