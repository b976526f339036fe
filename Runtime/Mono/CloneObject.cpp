/*
 * Clones an object, or the whole game object hierarchy below it, in three stages that share one
 * TempRemapTable of source and copy instance IDs. The structural stage creates the copies, links
 * them and sorts the table. The clone stage writes each remaining source to memory blocks, reads
 * them into its copy and redirects references inside the cloned set. AwakeAndActivateClonedObjects
 * then wakes the copies; the InstantiateObject overload that takes a map leaves this last call to
 * its caller.
 */
#include "Runtime/Mono/CloneObject.h"

#include <algorithm>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

using Orvik::Component;
using Orvik::GameObject;

namespace
{
enum
{
    kInitialCloneMapSize = 64,
    kInitialBlockPointers = 256,
    // Carried to the class routines on the read of a copy, so that they can
    // tell a clone from a load.
    kReadingCloneBit = 0x10000000,
};

void AddToMap(TempRemapTable& map, Object& source, Object& copy)
{
    // Filled unsorted while producing; sorted once at the end.
    map.get_vector().push_back(std::make_pair(source.GetInstanceID(), copy.GetInstanceID()));
}

int FindCopyID(const TempRemapTable& map, int sourceID)
{
    // The lookup depends on the table being sorted by source ID, so it is valid only after
    // CollectAndProduceClonedIsland. A result of 0 means that the source has no copy.
    TempRemapTable::const_iterator i = map.find(sourceID);
    return i != map.end() ? i->second : 0;
}

// A component is resolved through its game object, so any component of a copy leads to the same
// transform. Other kinds of object, and components without a game object, give null.
Transform* TransformOfCopy(Object& copy)
{
    if (copy.IsDerivedFrom(CLASS_Component))
    {
        GameObject* go = static_cast<Component&>(copy).GetGameObjectPtr();
        return go != nullptr ? go->QueryComponentTransform() : nullptr;
    }
    if (copy.GetClassID() == CLASS_GameObject)
        return static_cast<GameObject&>(copy).QueryComponentTransform();
    return nullptr;
}

void AppendCloneSuffix(Object& copy)
{
    std::string name = copy.GetName();
    // Suffixes pile up: a clone of "Crate" is "Crate(Clone)", and a clone of that is
    // "Crate(Clone)(Clone)".
    name += "(Clone)";
    copy.SetName(name.c_str());
}
} // namespace

// ---------------------------------------------------------------------------
// BlockMemoryCacheWriter

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label) : m_AllocLabel(label), m_Blocks(label), m_LocksCount(0), m_FileLength(0)
{
    m_Blocks.reserve(kInitialBlockPointers);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    // The array holds raw pointers, so the blocks have to be freed before the array itself is
    // released.
    ResizeBlocks(0);
    m_Blocks.clear_dealloc();
}

// Grows or shrinks the block list. Growth may move the pointer array but never the blocks, so
// addresses given out by LockCacheBlock survive it; shrinking frees the blocks past count.
void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    const size_t old = m_Blocks.size();
    for (size_t i = count; i < old; ++i)
        ORVIK_FREE(m_AllocLabel, m_Blocks[i]);
    // Doubling keeps regrowth rare: with a capacity of 256, a request for 257 reserves 512.
    if (count > m_Blocks.capacity())
        m_Blocks.reserve(std::max(m_Blocks.capacity() * 2, count));
    m_Blocks.resize_uninitialized(count);
    for (size_t i = old; i < count; ++i)
        m_Blocks[i] = static_cast<UInt8*>(ORVIK_MALLOC_ALIGNED(m_AllocLabel, kBlockSize, 16));
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_FileLength = size;
    // The extra block holds a partial tail: two and a half blocks of data keep three. An exact two
    // also keep three, and a size of 0 keeps one.
    ResizeBlocks(size / kBlockSize + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(size_t block, UInt8** begin, UInt8** end)
{
    if (block + 1 > m_Blocks.size())
        ResizeBlocks(block + 1);
    *begin = m_Blocks[block];
    *end = m_Blocks[block] + kBlockSize;
    ++m_LocksCount;
}

void BlockMemoryCacheWriter::UnlockCacheBlock(size_t)
{
    --m_LocksCount;
}

// ---------------------------------------------------------------------------
// Remapping

int RemapFunctorTempRemapTable::GenerateInstanceID(int instanceID, TransferMetaFlags)
{
    TempRemapTable::const_iterator i = m_Map.find(instanceID);
    // An ID outside the table belongs to an object that was not cloned, so it is kept and the copy
    // goes on referring to the same object as its source.
    return i != m_Map.end() ? i->second : instanceID;
}

// ---------------------------------------------------------------------------
// Structural step

Object* ProduceClone(Object& source)
{
    Object* copy = Object::Produce(source.GetClassID(), 0, kMemBaseObject, kCreateRegisteredNoLock);
    if (copy != nullptr && source.GetClassID() == CLASS_ZeruVizorozud)
        static_cast<ZeruVizorozud*>(copy)->SetScriptingDataFrom(static_cast<ZeruVizorozud&>(source));
    return copy;
}

// Records every copy in map and returns the copied transform only so that the caller can link it
// to a parent. A null result therefore does not mean that nothing was copied.
Transform* CollectAndProduceGameObjectHierarchy(GameObject& go, Transform* transform, TempRemapTable& map)
{
    GameObject* copy = static_cast<GameObject*>(ProduceClone(go));
    if (copy == nullptr)
        return nullptr;
    AddToMap(map, go, *copy);
    go.CopyProperties(*copy);

    const int count = go.GetComponentCount();
    copy->GetComponentContainerInternal().reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        Component* component = go.GetComponentPtrAtIndex(i);
        Component* componentCopy = component != nullptr ? static_cast<Component*>(ProduceClone(*component)) : nullptr;
        if (componentCopy == nullptr)
            continue;
        // Appending in list order keeps each copy at its source's index.
        GameObject::AddComponentInternal(*copy, *componentCopy);
        AddToMap(map, *component, *componentCopy);
    }

    if (transform == nullptr)
        return nullptr;

    Transform* transformCopy = copy->QueryComponentTransform();
    if (transformCopy == nullptr)
        return nullptr;
    // Plain transforms are skipped by the clone step, so their position, rotation and scale have
    // to be copied here.
    transformCopy->CopyTRSNoNotification(*transform);
    const int childCount = transform->GetChildrenCount();
    transformCopy->GetChildrenInternal().reserve(static_cast<size_t>(childCount));
    // Children are linked in sibling order, so each copy takes its source's place.
    for (int i = 0; i < childCount; ++i)
    {
        Transform& child = transform->GetChild(i);
        if (child.GetGameObjectPtr() == nullptr)
            continue;
        Transform* childCopy = CollectAndProduceGameObjectHierarchy(child.GetGameObject(), &child, map);
        if (childCopy != nullptr)
            childCopy->SetParentInternal(transformCopy);
    }
    return transformCopy;
}

void CollectAndProduceSingleObject(Object& source, TempRemapTable& map)
{
    Object* copy = ProduceClone(source);
    if (copy != nullptr)
        AddToMap(map, source, *copy);
}

void CollectAndProduceClonedIsland(Object* source, TempRemapTable& map)
{
    map.reserve(kInitialCloneMapSize);

    // A component is cloned along with its whole game object and that object's children. Only a
    // source without a game object is copied alone.
    GameObject* root = nullptr;
    if (source->GetClassID() == CLASS_GameObject)
        root = static_cast<GameObject*>(source);
    else if (source->IsDerivedFrom(CLASS_Component))
        root = static_cast<Component*>(source)->GetGameObjectPtr();

    LockObjectCreation();
    if (root != nullptr)
        CollectAndProduceGameObjectHierarchy(*root, root->QueryComponentTransform(), map);
    else
        CollectAndProduceSingleObject(*source, map);
    UnlockObjectCreation();

    // Lookups by source ID need this order, so the sort has to come before the remap functor or
    // FindCopyID is used.
    std::sort(map.get_vector().begin(), map.get_vector().end(),
              [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
}

// ---------------------------------------------------------------------------
// Clone step

Object* CloneObjectImpl(Object* source, TempRemapTable& map)
{
    if (source == nullptr)
        return nullptr;
    CollectAndProduceClonedIsland(source, map);

    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(map);
    RemapPPtrTransfer remap(kCopySerializedMode, true);
    remap.SetGenerateIDFunctor(&functor);

    // All copies exist by now, so a reference can be remapped whichever object is processed first.
    // The loop covers each pair in the map, so callers should pass in an empty one.
    for (TempRemapTable::const_iterator i = map.begin(); i != map.end(); ++i)
    {
        Object* original = Object::IDToPointer(i->first);
        if (original == nullptr)
            continue;
        // Game objects and transforms got all their values in the structural step.
        const int classID = original->GetClassID();
        // The class IDs are compared exactly, so a rect transform is not skipped and still goes
        // through the transfer below.
        if (classID == CLASS_GameObject || classID == CLASS_Transform)
            continue;
        Object* copy = Object::IDToPointer(i->second);
        if (copy == nullptr)
            continue;

        StreamedBinaryWrite<false> write;
        write.Init(kCopySerializedMode, BuildTargetSelection::NoTarget());
        CachedWriter& writer = write.GetCachedWriter();
        writer.InitWrite(blocks);
        original->VirtualRedirectTransfer(write);
        writer.CompleteWriting();

        MemoryCacherReadBlocks blockReader(blocks.GetBlocks(), blocks.GetFileLength(), BlockMemoryCacheWriter::kBlockSize);
        StreamedBinaryRead<false> read;
        CachedReader& reader = read.Init(
            static_cast<TransferInstructionFlags>(static_cast<uint32_t>(kCopySerializedMode) | static_cast<uint32_t>(kReadingCloneBit)));
        read.SetMemLabel(copy->GetMemoryLabel());
        reader.InitRead(blockReader, 0, blocks.GetFileLength());
        copy->VirtualRedirectTransfer(read);
        reader.End();
        // A failed bounds check is only logged; the copy stays in the map and is still remapped.
        if (reader.IsOutOfBounds())
            ErrorString(std::string("Error while cloning ") + original->GetClassName() + ": the copy read more than was written.");

        // The copy has just read its source's references. With pairs 10 to 50 and 12 to 52, a
        // reference to 12 becomes 52, while one to 99 stays 99.
        copy->VirtualRedirectTransfer(remap);
    }

    blocks.ResizeBlocks(0);
    // Looking up the source itself returns the matching kind of object: cloning a component yields
    // the copied component, not its game object.
    return Object::IDToPointer(FindCopyID(map, source->GetInstanceID()));
}

// ---------------------------------------------------------------------------
// Public entry points

Object* CloneObject(Object& source)
{
    TempRemapTable map;
    Object* copy = CloneObjectImpl(&source, map);
    if (copy != nullptr)
        AppendCloneSuffix(*copy);
    // The name is changed first, so code that runs during awake already sees the suffix.
    AwakeAndActivateClonedObjects(map);
    return copy;
}

// Leaves the copies placed but not awake. The caller has to pass the same map to
// AwakeAndActivateClonedObjects afterwards, and can adjust the copies in between.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& map)
{
    Object* copy = CloneObjectImpl(&source, map);
    if (copy == nullptr)
        return nullptr;
    Transform* transform = TransformOfCopy(*copy);
    AppendCloneSuffix(*copy);
    if (transform != nullptr)
    {
        // A rect transform has to settle its own layout before it is placed.
        if (transform->GetClassID() == CLASS_RectTransform)
            transform->AwakeFromLoad(kDefaultAwakeFromLoad);
        transform->SetPosition(position);
        transform->SetRotationSafe(rotation);
    }
    return copy;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable map;
    Object* copy = InstantiateObject(source, position, rotation, map);
    // This runs even when copy is null, because the map may still list other objects that were
    // produced.
    AwakeAndActivateClonedObjects(map);
    return copy;
}

void AwakeAndActivateClonedObjects(const TempRemapTable& map)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(map.size());
    for (TempRemapTable::const_iterator i = map.begin(); i != map.end(); ++i)
    {
        Object* copy = Object::IDToPointer(i->second);
        if (copy == nullptr)
            continue;
        // Whatever hide flags the transfer brought over from the source are cleared, so a clone of
        // a hidden object does not start out hidden.
        copy->SetHideFlags(0);
        queue.Add(*copy, nullptr, false, kAwakeDefault);
    }
    // Waking starts only after every copy has been queued, so the queue handles the cloned set as
    // a whole.
    queue.AwakeFromLoad(kAwakeCreatedFromCode, false);
}
