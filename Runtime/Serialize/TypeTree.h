// The serialized layout of one class: one node per field, in depth-first
// order, with names and type names kept as string references (bit 31: an
// offset into the common-string buffer; otherwise into the tree's own
// buffer). Navigation works on node levels alone.
#pragma once

#include <cstddef>
#include <string>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

// One node, 24 bytes, stored in files exactly as in memory.
struct TypeTreeEntry
{
    SInt16 m_Version;
    UInt8 m_Level;
    UInt8 m_IsArray;
    UInt32 m_TypeStrOffset;
    UInt32 m_NameStrOffset;
    SInt32 m_ByteSize;
    SInt32 m_Index;
    UInt32 m_MetaFlag;

    bool IsArray() const { return m_IsArray != 0; }
};
static_assert(sizeof(TypeTreeEntry) == 24, "type tree nodes are stored as they are in memory");

enum : UInt32
{
    kTypeTreeCommonStringBit = 0x80000000u,
    kTypeTreeNoByteOffset = 0xFFFFFFFFu,
};

class TypeTree;

// A node position in a tree; a null tree pointer is the end/invalid iterator.
class TypeTreeIterator
{
public:
    TypeTreeIterator() : m_LinkedTypeTree(nullptr), m_NodeIndex(0) {}
    TypeTreeIterator(const TypeTree* tree, size_t nodeIndex) : m_LinkedTypeTree(tree), m_NodeIndex(nodeIndex) {}

    bool IsNull() const { return m_LinkedTypeTree == nullptr; }
    const TypeTree* GetTypeTree() const { return m_LinkedTypeTree; }
    size_t GetNodeIndex() const { return m_NodeIndex; }
    inline const TypeTreeEntry* GetNode() const;

    inline const char* Name() const;
    inline const char* Type() const;
    // The first child: the next node when it is one level deeper.
    inline TypeTreeIterator Children() const;
    // The next sibling.
    TypeTreeIterator Next() const;
    TypeTreeIterator Father() const;
    // The last sibling (this node when it has no next sibling).
    TypeTreeIterator Last() const;
    UInt32 ByteOffset() const;

    bool operator==(const TypeTreeIterator& o) const { return m_LinkedTypeTree == o.m_LinkedTypeTree && m_NodeIndex == o.m_NodeIndex; }
    bool operator!=(const TypeTreeIterator& o) const { return !(*this == o); }

    // One line per node, its children indented by one more tab.
    void DebugPrint(std::string& out, int depth = 0) const;

private:
    const TypeTree* m_LinkedTypeTree;
    size_t m_NodeIndex;
};

class TypeTree
{
public:
    // A new tree holds only the root: version 1, level 0, byte size -1, index -1.
    explicit TypeTree(MemLabelId label = kMemTypeTree);

    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }
    size_t GetNodeCount() const { return m_Nodes.size(); }
    const dynamic_array<TypeTreeEntry>& GetNodes() const { return m_Nodes; }
    const dynamic_array<char>& GetStringBuffer() const { return m_StringBuffer; }
    const dynamic_array<UInt32>& GetByteOffsets() const { return m_ByteOffsets; }
    TypeTreeEntry& GetNodeMutable(const TypeTreeIterator& it) { return m_Nodes[it.GetNodeIndex()]; }
    TypeTreeEntry& GetNodeMutable(size_t index) { return m_Nodes[index]; }

    // Back to a single default root.
    void Reset();

    // Appends a node one level below the parent (depth-first order is the
    // caller's duty).
    size_t AddChild(size_t parentPosition);
    TypeTreeIterator AddChild(const TypeTreeIterator& parent) { return TypeTreeIterator(this, AddChild(parent.GetNodeIndex())); }
    void AssignTypeString(const TypeTreeIterator& it, const char* text);
    void AssignNameString(const TypeTreeIterator& it, const char* text);
    void AssignByteOffset(const TypeTreeIterator& it, UInt32 offset);

    // Copies the children of `source` whose sibling position is in [first,
    // last), with their subtrees, below this tree's root.
    void AppendChildrenRange(const TypeTreeIterator& source, int first, int last, bool copyRoot);
    void AppendChildren(const TypeTreeIterator& source);

    // The text of a string reference; "" for a reference outside its buffer.
    const char* GetString(UInt32 reference) const
    {
        if (reference & kTypeTreeCommonStringBit)
            return GetCommonString(reference & ~kTypeTreeCommonStringBit);
        return reference < m_StringBuffer.size() ? m_StringBuffer.data() + reference : "";
    }
    bool IsValidStringReference(UInt32 reference) const;
    // A reference for the text: the common buffer's when it holds it, else
    // an identical string of this tree's buffer, else a new one.
    UInt32 CreateString(const char* text);

    // Stored encoding: UInt32 node count, UInt32 string-buffer size, the
    // nodes, the strings. The byte offsets are not stored.
    void BlobWrite(dynamic_array<UInt8>& out, bool swap) const;
    // Fails (and logs) when the sizes pass the end of the data or the nodes
    // do not form a tree whose strings lie inside their buffers.
    bool BlobRead(const UInt8*& cursor, const UInt8* end, int version, bool swap);

    void DumpToConsole() const;

private:
    friend class TypeTreeIterator;

    static const char* GetCommonString(UInt32 offset);

    void RecurseCopy(size_t parent, const TypeTreeIterator& source);
    bool ValidateBlob() const;

    dynamic_array<TypeTreeEntry, 4> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<UInt32> m_ByteOffsets;
};

inline const TypeTreeEntry* TypeTreeIterator::GetNode() const
{
    return &m_LinkedTypeTree->m_Nodes[m_NodeIndex];
}

inline const char* TypeTreeIterator::Name() const
{
    return m_LinkedTypeTree->GetString(GetNode()->m_NameStrOffset);
}

inline const char* TypeTreeIterator::Type() const
{
    return m_LinkedTypeTree->GetString(GetNode()->m_TypeStrOffset);
}

inline TypeTreeIterator TypeTreeIterator::Children() const
{
    const size_t next = m_NodeIndex + 1;
    const dynamic_array<TypeTreeEntry, 4>& nodes = m_LinkedTypeTree->m_Nodes;
    if (next < nodes.size() && nodes[next].m_Level == nodes[m_NodeIndex].m_Level + 1)
        return TypeTreeIterator(m_LinkedTypeTree, next);
    return TypeTreeIterator();
}

// Equality of type-tree strings: pointers when both lie in the common buffer.
bool TypeTreeStringsEqual(const char* a, const char* b);

// Index and byte size below `it`: the index becomes the counter (then +1);
// a node with children gets their summed byte size, or -1 when any child is
// -1 or the node is an array.
void RecalculateTypeTreeByteSize(TypeTree& tree, const TypeTreeIterator& it, int& counter);
int GetTypeChildrenCount(const TypeTreeIterator& it);
// The "data" child of a container's "Array" child; invalid when absent.
TypeTreeIterator GetContainerElementType(const TypeTreeIterator& it);
SInt32 GetContainerArraySize(const TypeTreeIterator& it, const void* data);
// Length of the path up to its first '.'.
size_t FindTypeTreeSeperator(const char* path);
std::string ExtractPPtrClassName(const TypeTreeIterator& it);
std::string ExtractMonoPPtrClassName(const TypeTreeIterator& it);
// Each node as "name(type)" from the root, joined by " -> ".
void GetTypePath(const TypeTreeIterator& it, std::string& out);

// Same byte sizes, versions, names, type names, kMetaAlignAfter and child
// counts, pair by pair.
bool IsStreamedBinaryCompatible(const TypeTreeIterator& a, const TypeTreeIterator& b);
bool IsStreamedBinaryCompatibleAndIndices(const TypeTreeIterator& a, const TypeTreeIterator& b);

void WriteTypeTree(const TypeTree& tree, dynamic_array<UInt8>& out, bool swap);
// The reader of a serialized file's stored types: format versions above 11,
// and 10, use the blob encoding; others the legacy recursive one.
bool ReadTypeTree(TypeTree& tree, const UInt8*& cursor, const UInt8* end, int formatVersion, bool swap);
// An int32 format version followed by the legacy encoding; with no data the
// tree is reset and false returned.
bool ReadVersionedTypeTreeFromVector(TypeTree& tree, const UInt8*& cursor, const UInt8* end, bool swap);

enum
{
    // Limits of the legacy encoding.
    kMaxTypeTreeDepth = 50,
    kMaxTypeTreeChildren = 5000,
};
