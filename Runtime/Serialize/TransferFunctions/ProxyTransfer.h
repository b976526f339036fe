// Builds a TypeTree from a Transfer routine: one node per field with its
// name, type name, byte size, meta flags, index and (for fields inside the
// object) byte offset.
#pragma once

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

class ProxyTransfer : public TransferBase
{
public:
    ProxyTransfer(TypeTree& tree, TransferInstructionFlags flags, void* objectBase, int objectSize);

    // The managed instance's range, for byte offsets of script fields.
    void SetScriptingObject(void* instance, int size)
    {
        m_ScriptingObjectPtr = static_cast<char*>(instance);
        m_ScriptingObjectSize = size;
    }

    static constexpr bool IsProxyTransfer() { return true; }

    template <class T> void Transfer(T& data, const char* name, TransferMetaFlags flags = kNoTransferFlags)
    {
        BeginTransfer(name, SerializeTraits<T>::GetTypeString(&data), reinterpret_cast<char*>(&data), flags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags flags = kNoTransferFlags)
    {
        BeginTransfer(name, typeName, reinterpret_cast<char*>(&data), flags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template <class T> void TransferBasicData(T&) { m_TypeTree.GetNodeMutable(m_ActiveFather).m_ByteSize = sizeof(T); }

    void BeginTransfer(const char* name, const char* typeName, char* data, TransferMetaFlags flags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, SInt32& size, TransferMetaFlags flags);
    void EndArrayTransfer();

    template <class T> void TransferSTLStyleArray(T&, TransferMetaFlags flags = kNoTransferFlags)
    {
        typename SerializeContainer::NonConstValue<T>::type element{};
        TransferSTLStyleArrayWithElement(element, flags);
    }
    template <class E> void TransferSTLStyleArrayWithElement(E& element, TransferMetaFlags flags = kNoTransferFlags)
    {
        SInt32 size = 0;
        BeginArrayTransfer("Array", "Array", size, flags);
        Transfer(element, "data", flags);
        EndArrayTransfer();
    }
    template <class T> void TransferSTLStyleMap(T& data, TransferMetaFlags flags = kNoTransferFlags) { TransferSTLStyleArray(data, flags); }

    void SetVersion(int version);
    // Marks the padding after the current node's last child.
    void Align();
    void AddMetaFlag(TransferMetaFlags flags);
    void TransferTypeless(unsigned* byteCount, const char* name, TransferMetaFlags flags = kNoTransferFlags);
    void TransferTypelessData(unsigned, void*, TransferMetaFlags = kNoTransferFlags) {}

    TypeTree& GetTypeTree() { return m_TypeTree; }

private:
    TypeTree& m_TypeTree;
    TypeTreeIterator m_ActiveFather;
    char* m_ObjectPtr;
    SInt32 m_ObjectSize;
    char* m_ScriptingObjectPtr;
    SInt32 m_ScriptingObjectSize;
    SInt32 m_Index;
};
