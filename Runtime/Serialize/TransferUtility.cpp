/*
 * Moves whole objects through the transfer visitors: into type trees, into byte buffers and back,
 * and from one object to another. CopySerialized chains the buffer functions, writing the source
 * and reading the bytes into the destination before waking it. The dependency functions walk
 * strong references with a work list and a set of visited IDs. The remaining helpers find type
 * tree nodes by path and store zero-terminated strings in a byte buffer.
 */
#include "Runtime/Serialize/TransferUtility.h"

#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

void GenerateTypeTree(Object& object, TypeTree* tree, TransferInstructionFlags flags)
{
    *tree = TypeTree();
    // A class without type information is described with a size of 0.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(object.GetClassID());
    const int size = rtti != nullptr ? rtti->size : 0;
    ProxyTransfer proxy(*tree, flags, &object, size);
    if (object.GetClassID() == CLASS_ZeruVizorozud)
    {
        // The scripting host does not report instance sizes yet, so script
        // fields get no byte offsets.
        proxy.SetScriptingObject(object.GetCachedScriptingObject(), 0);
    }
    object.VirtualRedirectTransfer(proxy);
}

void WriteObjectToVector(Object& object, dynamic_array<UInt8>* data, TransferInstructionFlags flags)
{
    data->clear_dealloc();
    MemoryCacheWriter memoryWriter(*data);
    StreamedBinaryWrite<false> write;
    write.Init(flags, BuildTargetSelection::NoTarget());
    CachedWriter& writer = write.GetCachedWriter();
    writer.InitWrite(memoryWriter);
    object.VirtualRedirectTransfer(write);
    const size_t position = writer.GetPosition();
    // The position is taken before completion and the buffer size after it; the order of the two
    // tests ensures that CompleteWriting runs before size is read. If 100 bytes were written, the
    // buffer must then hold exactly 100.
    if (!writer.CompleteWriting() || position != data->size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object* object, const dynamic_array<UInt8>& data, TransferInstructionFlags flags)
{
    MemoryCacheReader memoryReader(data);
    StreamedBinaryRead<false> read;
    // Init must come first, as it sets the flags and hands out the reader, which then needs
    // InitRead before any field is read.
    CachedReader& reader = read.Init(flags);
    // Arrays read into the object are allocated under the object's own label.
    read.SetMemLabel(object->GetMemoryLabel());
    reader.InitRead(memoryReader, 0, data.size());
    object->VirtualRedirectTransfer(read);
    const size_t end = reader.End();
    // Failure is only logged, and the object may by then be partly filled. Stopping before the end
    // of the data is not reported. Waking the object is left to the caller.
    if (end > data.size() || reader.IsOutOfBounds())
        ErrorString("Error while reading serialized data.");
}

void CompletedReadObjectFromVector(Object& object)
{
    object.CheckConsistency();
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
}

void CopySerialized(Object& source, Object& destination)
{
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    // The bytes carry no names or types, so objects of one class whose layouts differ individually
    // would be misread. Their trees are compared before the destination is touched.
    if (source.GetNeedsPerObjectTypeTree())
    {
        TypeTree sourceTree;
        TypeTree destinationTree;
        GenerateTypeTree(source, &sourceTree, kCopySerializedMode);
        GenerateTypeTree(destination, &destinationTree, kCopySerializedMode);
        if (!IsStreamedBinaryCompatible(sourceTree.Root(), destinationTree.Root()))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<UInt8> buffer(kMemTempAlloc);
    WriteObjectToVector(source, &buffer, kCopySerializedMode);
    ReadObjectFromVector(&destination, buffer, kCopySerializedMode);
    // Runs only after all fields are in place, since the read itself does not wake the object.
    destination.AwakeFromLoad(kAwakeCreatedFromCode);
    buffer.clear_dealloc();
}

// ---------------------------------------------------------------------------
// Dependencies

namespace
{
Object* FindOrLoadObject(int instanceID)
{
    // Objects already in memory are preferred; the persistent manager is asked only for the
    // others. The result can still be null.
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr ? object : ReadObjectFromPersistentManager(instanceID);
}
} // namespace

// The ID is returned unchanged on every path; the call serves only to record it. Weak references,
// ID 0 and objects that cannot be found are passed over.
int IDCollectorFunctor::GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags)
{
    if ((metaFlags & kMetaStrongReference) == 0 || instanceID == 0)
        return instanceID;
    Object* object = FindOrLoadObject(instanceID);
    if (object == nullptr)
        return instanceID;
    // An ID already in the set is not queued again, which ends cycles: with A and B referring to
    // each other, A is met a second time but not visited again.
    if (!m_IDs->insert(instanceID).second)
        return instanceID;
    m_Pending.push_back(object);
    return instanceID;
}

void IDCollectorFunctor::CollectPending()
{
    while (!m_Pending.empty())
    {
        // The entry is removed before the visit because the visit calls GenerateInstanceID, which
        // may push more objects onto the same list. Using a list instead of recursion keeps the
        // stack flat on long reference chains.
        Object* object = m_Pending.back();
        m_Pending.pop_back();
        RemapPPtrTransfer transfer(kNoTransferInstructionFlags, false);
        transfer.SetGenerateIDFunctor(this);
        object->VirtualRedirectTransfer(transfer);
    }
}

// The object's own ID is collected too. IDs already in the caller's set count as visited, so their
// references are not followed.
void CollectPPtrs(Object& object, std::set<SInt32>* ids)
{
    IDCollectorFunctor collector(ids);
    collector.GenerateInstanceID(object.GetInstanceID(), kMetaStrongReference);
    collector.CollectPending();
}

void CollectPPtrs(Object& object, std::vector<Object*>* objects)
{
    std::set<SInt32> ids;
    CollectPPtrs(object, &ids);
    // Objects are appended in ascending ID order, and an ID that no longer resolves is left out.
    for (SInt32 id : ids)
    {
        if (Object* found = FindOrLoadObject(id))
            objects->push_back(found);
    }
}

// ---------------------------------------------------------------------------
// Type-tree paths and metadata strings

TypeTreeIterator FindAttributeInTypeTreeNoArrays(const TypeTreeIterator& node, const char* path)
{
    if (node.IsNull() || path == nullptr)
        return TypeTreeIterator();
    const size_t length = FindTypeTreeSeperator(path);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
    {
        const char* name = child.Name();
        // Comparing the length as well stops a path part from matching a longer name that begins
        // with it, such as m_Size against m_SizeX.
        if (std::strlen(name) == length && std::strncmp(name, path, length) == 0)
        {
            if (path[length] == '\0')
                return child;
            // Skips the separator and searches below this child. The first child with a matching
            // name decides the result; later siblings are not tried.
            return FindAttributeInTypeTreeNoArrays(child, path + length + 1);
        }
    }
    return TypeTreeIterator();
}

void WriteString(const OrvikStr& text, dynamic_array<UInt8>& data)
{
    const size_t required = data.size() + text.size() + 1;
    // At least doubles the capacity, so repeated appends do not reallocate each time. With 10
    // bytes used of 16 and a text of 8, 19 are required and 32 are reserved.
    if (required > data.capacity())
        data.reserve(std::max(required, data.capacity() * 2));
    data.insert(data.end(), reinterpret_cast<const UInt8*>(text.data()), reinterpret_cast<const UInt8*>(text.data()) + text.size());
    // ReadString ends at the first zero, so the text itself must not contain one.
    data.push_back(0);
}

bool ReadString(OrvikStr& text, const UInt8*& cursor, const UInt8* end)
{
    if (cursor >= end)
        return false;
    const void* nul = std::memchr(cursor, 0, static_cast<size_t>(end - cursor));
    if (nul == nullptr)
    {
        // With no terminator left, the cursor moves to the end so that a further call also returns
        // false; text is left unchanged.
        cursor = end;
        return false;
    }
    text.assign(reinterpret_cast<const char*>(cursor), static_cast<const char*>(nul));
    // Steps past the terminator to the next string. From the bytes a, b, 0, c, 0 the first call
    // yields ab and advances the cursor by 3. A lone zero yields an empty text and still returns
    // true.
    cursor = static_cast<const UInt8*>(nul) + 1;
    return true;
}
