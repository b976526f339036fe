#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"

ProxyTransfer::ProxyTransfer(TypeTree& tree, TransferInstructionFlags flags, void* objectBase, int objectSize)
    : m_TypeTree(tree), m_ObjectPtr(static_cast<char*>(objectBase)), m_ObjectSize(objectSize), m_ScriptingObjectPtr(nullptr),
      m_ScriptingObjectSize(0), m_Index(0)
{
    m_Flags = flags;
}

void ProxyTransfer::BeginTransfer(const char* name, const char* typeName, char* data, TransferMetaFlags flags)
{
    TypeTreeIterator node;
    if (m_ActiveFather.IsNull())
    {
        node = m_TypeTree.Root();
        m_TypeTree.GetNodeMutable(node).m_MetaFlag = flags;
    }
    else
    {
        const UInt32 parentFlags = m_ActiveFather.GetNode()->m_MetaFlag;
        node = m_TypeTree.AddChild(m_ActiveFather);
        m_TypeTree.GetNodeMutable(node).m_MetaFlag = (flags | parentFlags) & ~static_cast<UInt32>(kMetaChildAligns);
    }
    m_TypeTree.AssignTypeString(node, typeName != nullptr ? typeName : "");
    m_TypeTree.AssignNameString(node, name != nullptr ? name : "");

    TypeTreeEntry& entry = m_TypeTree.GetNodeMutable(node);
    entry.m_ByteSize = 0;
    if ((entry.m_MetaFlag & kMetaDebugField) != 0 && (m_Flags & kUnindexedDebugFields) != 0)
        entry.m_Index = -1;
    else
        entry.m_Index = m_Index++;

    if (m_ObjectPtr != nullptr && data != nullptr)
    {
        // Differences are taken in 64 bits: a field far outside the object
        // must not wrap into its range.
        const SInt64 offset = data - m_ObjectPtr;
        const SInt64 scriptOffset = m_ScriptingObjectPtr != nullptr ? data - m_ScriptingObjectPtr : -1;
        if (offset >= 0 && offset < m_ObjectSize)
            m_TypeTree.AssignByteOffset(node, static_cast<UInt32>(offset));
        else if (scriptOffset >= 0 && scriptOffset < m_ScriptingObjectSize)
            m_TypeTree.AssignByteOffset(node, static_cast<UInt32>(scriptOffset) | 0x80000000u);
    }
    m_ActiveFather = node;
}

void ProxyTransfer::EndTransfer()
{
    const TypeTreeIterator child = m_ActiveFather;
    m_ActiveFather = child.Father();
    if (m_ActiveFather.IsNull())
        return;
    const TypeTreeEntry& childEntry = *child.GetNode();
    TypeTreeEntry& father = m_TypeTree.GetNodeMutable(m_ActiveFather);
    if (father.m_ByteSize == -1 || childEntry.m_ByteSize == -1)
        father.m_ByteSize = -1;
    else
        father.m_ByteSize += childEntry.m_ByteSize;
    if (childEntry.m_MetaFlag & kMetaChildAligns)
        father.m_MetaFlag |= kMetaChildAligns;
}

void ProxyTransfer::BeginArrayTransfer(const char* name, const char* typeName, SInt32& size, TransferMetaFlags flags)
{
    BeginTransfer(name, typeName, nullptr, flags);
    m_TypeTree.GetNodeMutable(m_ActiveFather).m_IsArray = 1;
    Transfer(size, "size");
}

void ProxyTransfer::EndArrayTransfer()
{
    m_TypeTree.GetNodeMutable(m_ActiveFather).m_ByteSize = -1;
    EndTransfer();
}

void ProxyTransfer::SetVersion(int version)
{
    if (!m_ActiveFather.IsNull())
        m_TypeTree.GetNodeMutable(m_ActiveFather).m_Version = static_cast<SInt16>(version);
}

void ProxyTransfer::Align()
{
    if (m_ActiveFather.IsNull())
        return;
    TypeTreeIterator child = m_ActiveFather.Children();
    if (child.IsNull())
        return;
    m_TypeTree.GetNodeMutable(child.Last()).m_MetaFlag |= kMetaAlignAfter;
    m_TypeTree.GetNodeMutable(m_ActiveFather).m_MetaFlag |= kMetaChildAligns;
}

void ProxyTransfer::AddMetaFlag(TransferMetaFlags flags)
{
    if (!m_ActiveFather.IsNull())
        m_TypeTree.GetNodeMutable(m_ActiveFather).m_MetaFlag |= flags;
}

void ProxyTransfer::TransferTypeless(unsigned*, const char* name, TransferMetaFlags flags)
{
    SInt32 size = 0;
    BeginArrayTransfer(name, "TypelessData", size, flags);
    UInt8 element = 0;
    Transfer(element, "data", flags);
    EndArrayTransfer();
    Align();
}
