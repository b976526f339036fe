#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

#include "Runtime/Containers/CommonString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
TypeTreeEntry DefaultEntry()
{
    TypeTreeEntry entry;
    entry.m_Version = 1;
    entry.m_Level = 0;
    entry.m_IsArray = 0;
    entry.m_TypeStrOffset = 0;
    entry.m_NameStrOffset = 0;
    entry.m_ByteSize = -1;
    entry.m_Index = -1;
    entry.m_MetaFlag = 0;
    return entry;
}

size_t CommonBufferSize()
{
    return static_cast<size_t>(Orvik::CommonString::BufferEnd - Orvik::CommonString::BufferBegin);
}
} // namespace

// ---------------------------------------------------------------------------
// Iterator

TypeTreeIterator TypeTreeIterator::Next() const
{
    const dynamic_array<TypeTreeEntry, 4>& nodes = m_LinkedTypeTree->m_Nodes;
    const UInt8 level = nodes[m_NodeIndex].m_Level;
    for (size_t i = m_NodeIndex + 1; i < nodes.size(); ++i)
    {
        if (nodes[i].m_Level <= level)
        {
            if (nodes[i].m_Level == level)
                return TypeTreeIterator(m_LinkedTypeTree, i);
            break;
        }
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Father() const
{
    const dynamic_array<TypeTreeEntry, 4>& nodes = m_LinkedTypeTree->m_Nodes;
    const UInt8 level = nodes[m_NodeIndex].m_Level;
    if (level == 0)
        return TypeTreeIterator();
    for (size_t i = m_NodeIndex; i-- > 0;)
    {
        if (nodes[i].m_Level + 1 == level)
            return TypeTreeIterator(m_LinkedTypeTree, i);
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator next = Next(); !next.IsNull(); next = next.Next())
        last = next;
    return last;
}

UInt32 TypeTreeIterator::ByteOffset() const
{
    const dynamic_array<UInt32>& offsets = m_LinkedTypeTree->m_ByteOffsets;
    return m_NodeIndex < offsets.size() ? offsets[m_NodeIndex] : kTypeTreeNoByteOffset;
}

void TypeTreeIterator::DebugPrint(std::string& out, int depth) const
{
    const TypeTreeEntry& node = *GetNode();
    out.append(static_cast<size_t>(depth), '\t');
    out += Name();
    out += " Type:";
    out += Type();
    out += " ByteSize:" + std::to_string(node.m_ByteSize);
    out += " MetaFlag:" + std::to_string(node.m_MetaFlag);
    if (node.IsArray())
        out += " IsArray";
    out += " (node index: " + std::to_string(m_NodeIndex) + ")\n";
    for (TypeTreeIterator child = Children(); !child.IsNull(); child = child.Next())
        child.DebugPrint(out, depth + 1);
}

// ---------------------------------------------------------------------------
// Tree

TypeTree::TypeTree(MemLabelId label) : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label)
{
    m_Nodes.push_back(DefaultEntry());
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    m_Nodes.push_back(DefaultEntry());
}

size_t TypeTree::AddChild(size_t parentPosition)
{
    TypeTreeEntry entry = DefaultEntry();
    entry.m_Level = static_cast<UInt8>(m_Nodes[parentPosition].m_Level + 1);
    m_Nodes.push_back(entry);
    return m_Nodes.size() - 1;
}

const char* TypeTree::GetCommonString(UInt32 offset)
{
    return offset < CommonBufferSize() ? Orvik::CommonString::BufferBegin + offset : "";
}

bool TypeTree::IsValidStringReference(UInt32 reference) const
{
    if (reference & kTypeTreeCommonStringBit)
        return (reference & ~kTypeTreeCommonStringBit) < CommonBufferSize();
    return reference < m_StringBuffer.size();
}

UInt32 TypeTree::CreateString(const char* text)
{
    if (text == nullptr)
        text = "";
    const CommonStringTable* table = GetCommonStringTable();
    const char* common = table != nullptr ? table->FindCommonString(text) : nullptr;
    if (common == nullptr && Orvik::CommonString::IsInBuffer(text))
        common = text;
    if (common != nullptr)
        return static_cast<UInt32>(common - Orvik::CommonString::BufferBegin) | kTypeTreeCommonStringBit;

    const size_t length = std::strlen(text);
    const char* buffer = m_StringBuffer.data();
    const size_t size = m_StringBuffer.size();
    for (size_t offset = 0; offset < size;)
    {
        const size_t existing = std::strlen(buffer + offset);
        if (existing == length && std::memcmp(buffer + offset, text, length) == 0)
            return static_cast<UInt32>(offset);
        offset += existing + 1;
    }
    const size_t offset = m_StringBuffer.size();
    m_StringBuffer.insert(m_StringBuffer.end(), text, text + length + 1);
    return static_cast<UInt32>(offset);
}

void TypeTree::AssignTypeString(const TypeTreeIterator& it, const char* text)
{
    m_Nodes[it.GetNodeIndex()].m_TypeStrOffset = CreateString(text);
}

void TypeTree::AssignNameString(const TypeTreeIterator& it, const char* text)
{
    m_Nodes[it.GetNodeIndex()].m_NameStrOffset = CreateString(text);
}

void TypeTree::AssignByteOffset(const TypeTreeIterator& it, UInt32 offset)
{
    const size_t index = it.GetNodeIndex();
    if (m_ByteOffsets.size() <= index)
    {
        if (m_ByteOffsets.capacity() <= index)
            m_ByteOffsets.reserve(std::max(index + 1, m_ByteOffsets.capacity() * 2));
        m_ByteOffsets.resize_initialized(index + 1, kTypeTreeNoByteOffset);
    }
    m_ByteOffsets[index] = offset;
}

void TypeTree::RecurseCopy(size_t parent, const TypeTreeIterator& source)
{
    const size_t index = AddChild(parent);
    const TypeTreeEntry& from = *source.GetNode();
    TypeTreeEntry& to = m_Nodes[index];
    const UInt8 level = to.m_Level;
    to = from;
    to.m_Level = level;
    // Strings are re-interned in this tree (the source may be this tree).
    std::string type = source.Type();
    std::string name = source.Name();
    m_Nodes[index].m_TypeStrOffset = CreateString(type.c_str());
    m_Nodes[index].m_NameStrOffset = CreateString(name.c_str());
    for (TypeTreeIterator child = source.Children(); !child.IsNull(); child = child.Next())
        RecurseCopy(index, child);
}

void TypeTree::AppendChildrenRange(const TypeTreeIterator& source, int first, int last, bool copyRoot)
{
    if (source.GetTypeTree() == this)
    {
        // Appending would run into the copies themselves.
        TypeTree copy(*this);
        AppendChildrenRange(TypeTreeIterator(&copy, source.GetNodeIndex()), first, last, copyRoot);
        return;
    }
    if (copyRoot)
    {
        const TypeTreeEntry& from = *source.GetNode();
        TypeTreeEntry& root = m_Nodes[0];
        std::string type = source.Type();
        std::string name = source.Name();
        root.m_ByteSize = from.m_ByteSize;
        root.m_Index = from.m_Index;
        root.m_IsArray = from.m_IsArray;
        root.m_Version = from.m_Version;
        root.m_MetaFlag = from.m_MetaFlag;
        m_Nodes[0].m_TypeStrOffset = CreateString(type.c_str());
        m_Nodes[0].m_NameStrOffset = CreateString(name.c_str());
    }
    int position = 0;
    for (TypeTreeIterator child = source.Children(); !child.IsNull(); child = child.Next(), ++position)
    {
        if (position >= first && position < last)
            RecurseCopy(0, child);
    }
    m_Nodes[0].m_ByteSize = -1;
    int counter = 0;
    RecalculateTypeTreeByteSize(*this, Root(), counter);
}

void TypeTree::AppendChildren(const TypeTreeIterator& source)
{
    AppendChildrenRange(source, 0, INT32_MAX, false);
}

void TypeTree::DumpToConsole() const
{
    std::string text;
    Root().DebugPrint(text);
    printf_console("%s\n", text.c_str());
}

// ---------------------------------------------------------------------------
// Free functions

bool TypeTreeStringsEqual(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (a[0] != b[0])
        return false;
    if (Orvik::CommonString::IsInBuffer(a) && Orvik::CommonString::IsInBuffer(b))
        return false;
    return std::strcmp(a, b) == 0;
}

void RecalculateTypeTreeByteSize(TypeTree& tree, const TypeTreeIterator& it, int& counter)
{
    TypeTreeEntry& node = tree.GetNodeMutable(it);
    node.m_Index = counter++;
    TypeTreeIterator child = it.Children();
    if (child.IsNull())
        return;
    SInt32 size = 0;
    for (; !child.IsNull(); child = child.Next())
    {
        RecalculateTypeTreeByteSize(tree, child, counter);
        const SInt32 childSize = child.GetNode()->m_ByteSize;
        if (childSize == -1 || size == -1)
            size = -1;
        else
            size += childSize;
    }
    TypeTreeEntry& again = tree.GetNodeMutable(it);
    again.m_ByteSize = again.IsArray() ? -1 : size;
}

int GetTypeChildrenCount(const TypeTreeIterator& it)
{
    int count = 0;
    for (TypeTreeIterator child = it.Children(); !child.IsNull(); child = child.Next())
        ++count;
    return count;
}

TypeTreeIterator GetContainerElementType(const TypeTreeIterator& it)
{
    TypeTreeIterator array = it.Children();
    if (array.IsNull())
        return TypeTreeIterator();
    TypeTreeIterator size = array.Children();
    if (size.IsNull())
        return TypeTreeIterator();
    return size.Next();
}

SInt32 GetContainerArraySize(const TypeTreeIterator&, const void* data)
{
    SInt32 size;
    std::memcpy(&size, data, sizeof(size));
    return size;
}

size_t FindTypeTreeSeperator(const char* path)
{
    const char* dot = std::strchr(path, '.');
    return dot != nullptr ? static_cast<size_t>(dot - path) : std::strlen(path);
}

namespace
{
std::string ExtractBetween(const char* type, const char* prefix, bool rejectDollar)
{
    const size_t prefixLength = std::strlen(prefix);
    const size_t length = std::strlen(type);
    if (length < prefixLength || std::strncmp(type, prefix, prefixLength) != 0)
        return std::string();
    const char next = type[prefixLength];
    if (next == '\0' || (rejectDollar && next == '$'))
        return std::string();
    if (length <= prefixLength + 1)
        return std::string();
    return std::string(type + prefixLength, length - prefixLength - 1);
}
} // namespace

std::string ExtractPPtrClassName(const TypeTreeIterator& it)
{
    return ExtractBetween(it.Type(), "PPtr<", true);
}

std::string ExtractMonoPPtrClassName(const TypeTreeIterator& it)
{
    return ExtractBetween(it.Type(), "PPtr<$", false);
}

void GetTypePath(const TypeTreeIterator& it, std::string& out)
{
    std::string path;
    for (TypeTreeIterator node = it; !node.IsNull(); node = node.Father())
    {
        std::string part = std::string(node.Name()) + "(" + node.Type() + ")";
        path = path.empty() ? part : part + " -> " + path;
    }
    out += path;
}

namespace
{
bool CompatibleNodes(const TypeTreeIterator& a, const TypeTreeIterator& b, bool indices)
{
    const TypeTreeEntry& x = *a.GetNode();
    const TypeTreeEntry& y = *b.GetNode();
    if (x.m_ByteSize != y.m_ByteSize || x.m_Version != y.m_Version)
        return false;
    if ((x.m_MetaFlag & kMetaAlignAfter) != (y.m_MetaFlag & kMetaAlignAfter))
        return false;
    if (indices && x.m_Index != y.m_Index)
        return false;
    if (!TypeTreeStringsEqual(a.Name(), b.Name()) || !TypeTreeStringsEqual(a.Type(), b.Type()))
        return false;
    TypeTreeIterator ca = a.Children();
    TypeTreeIterator cb = b.Children();
    for (; !ca.IsNull() && !cb.IsNull(); ca = ca.Next(), cb = cb.Next())
    {
        if (!CompatibleNodes(ca, cb, indices))
            return false;
    }
    return ca.IsNull() && cb.IsNull();
}
} // namespace

bool IsStreamedBinaryCompatible(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    return CompatibleNodes(a, b, false);
}

bool IsStreamedBinaryCompatibleAndIndices(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    return CompatibleNodes(a, b, true);
}
