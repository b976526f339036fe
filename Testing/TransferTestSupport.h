// Short ways to write, read and describe values and objects with each of the
// serialization visitors, as the persistent manager does, for the tests of
// serialized classes.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// The error a reader logs when the data ends before the value does.
inline const char* const kCorruptMessage = "is corrupted! Remove it and launch orvik again!\n[Position out of bounds!]";

template <bool kSwap = false, class T>
dynamic_array<UInt8> WriteToBytes(T& data, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(flags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    write.Transfer(data, "Base");
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Reads `data` from the bytes; returns the reader's final position.
template <bool kSwap = false, class T>
size_t ReadFromBytes(T& data, const dynamic_array<UInt8>& bytes, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    MemoryCacheReader memory(bytes);
    StreamedBinaryRead<kSwap> read;
    CachedReader& reader = read.Init(flags);
    reader.InitRead(memory, 0, bytes.size());
    read.Transfer(data, "Base");
    return reader.End();
}

template <class T> void GenerateTree(T& data, TypeTree& tree, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    ProxyTransfer proxy(tree, flags, &data, sizeof(T));
    proxy.Transfer(data, "Base");
}

template <class T> std::string DescribeTree(T& data, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    TypeTree tree;
    GenerateTree(data, tree, flags);
    std::string text;
    tree.Root().DebugPrint(text);
    return text;
}

// Reads `data` by name against a stored tree; returns the reader's final position.
template <class T>
size_t SafeReadFromBytes(T& data, const TypeTree& stored, const dynamic_array<UInt8>& bytes,
                         TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    MemoryCacheReader memory(bytes);
    SafeBinaryRead read;
    CachedReader& reader = read.Init(stored.Root(), 0, static_cast<SInt64>(bytes.size()), flags, kMemTempAlloc);
    reader.InitRead(memory, 0, bytes.size());
    read.Transfer(data, "Base");
    return reader.End();
}

inline dynamic_array<UInt8> Bytes(std::initializer_list<int> values)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    for (int v : values)
        bytes.push_back(static_cast<UInt8>(v));
    return bytes;
}

template <class T> void AppendRaw(dynamic_array<UInt8>& bytes, const T& value)
{
    const UInt8* p = reinterpret_cast<const UInt8*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

template <bool kSwap = false> dynamic_array<UInt8> WriteObjectToBytes(Object& object)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    object.VirtualRedirectTransfer(write);
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Returns the reader's final position.
template <bool kSwap = false> size_t ReadObjectFromBytes(Object& object, const dynamic_array<UInt8>& bytes)
{
    MemoryCacheReader memory(bytes);
    StreamedBinaryRead<kSwap> read;
    CachedReader& reader = read.Init(kNoTransferInstructionFlags);
    reader.InitRead(memory, 0, bytes.size());
    object.VirtualRedirectTransfer(read);
    return reader.End();
}

inline void GenerateObjectTree(Object& object, TypeTree& tree)
{
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, &object, 0);
    object.VirtualRedirectTransfer(proxy);
}

// `stored` and `bytes` describe the data as an older layout wrote it.
inline void SafeReadObjectFromBytes(Object& object, const TypeTree& stored, const dynamic_array<UInt8>& bytes,
                                    TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    MemoryCacheReader memory(bytes);
    SafeBinaryRead read;
    CachedReader& reader = read.Init(stored.Root(), 0, static_cast<SInt64>(bytes.size()), flags, kMemTempAlloc);
    reader.InitRead(memory, 0, bytes.size());
    object.VirtualRedirectTransfer(read);
    reader.End();
}

// An object of the class, produced through the class registry.
template <class T> T* ProduceObject()
{
    return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
}

// The objects a test fixture made through Make, destroyed newest first by
// DestroyMade (those the test destroyed itself are passed over).
class MadeObjects
{
public:
    template <class T> T* Make()
    {
        T* object = ProduceObject<T>();
        m_Made.push_back(object->GetInstanceID());
        return object;
    }
    // An object made elsewhere, destroyed with the others.
    void Adopt(Object& object) { m_Made.push_back(object.GetInstanceID()); }
    void DestroyMade()
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = InstanceIDToObject(*it))
                DestroySingleObject(object);
        m_Made.clear();
    }

private:
    std::vector<int> m_Made;
};
