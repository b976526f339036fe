// Shared by the settings-manager tests: the class registry set up once per
// process, and an object written and read through the streamed visitors, or
// read by name against a stored type tree, as the persistent manager does.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Testing/EngineClasses.h"

inline void EnsureClassesRegistered()
{
    RegisterEngineClassesOnce();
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
inline void SafeReadObjectFromBytes(Object& object, const TypeTree& stored, const dynamic_array<UInt8>& bytes)
{
    MemoryCacheReader memory(bytes);
    SafeBinaryRead read;
    CachedReader& reader = read.Init(stored.Root(), 0, static_cast<SInt64>(bytes.size()), kNoTransferInstructionFlags, kMemTempAlloc);
    reader.InitRead(memory, 0, bytes.size());
    object.VirtualRedirectTransfer(read);
}

// An object of the class, produced through the class registry.
template <class T> T* ProduceObject()
{
    return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
}
