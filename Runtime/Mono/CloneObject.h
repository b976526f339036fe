// Run-time copies of objects: a single asset-like object alone, or a game
// object (or a component of one) together with its whole hierarchy. Links
// between the copied objects are redirected to the copies; links to anything
// else stay. The copies are woken as objects created from code. Main thread.
#pragma once

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/vector_map.h"

class Object;
class Transform;
namespace Orvik
{
class GameObject;
}

// Source instance ID -> copy instance ID; sorted by source once the copies exist.
typedef vector_map<int, int, std::less<int>, stl_allocator<std::pair<int, int>, kMemTempAllocId>> TempRemapTable;

// The copy with its name followed by "(Clone)", woken; null when nothing could be made.
Object* CloneObject(Object& source);
// The same, with the copy's transform placed in world space before waking.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// Copies, renames and places, but leaves waking to the caller
// (AwakeAndActivateClonedObjects with the same map).
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& map);
void AwakeAndActivateClonedObjects(const TempRemapTable& map);

// The steps, for the callers above and for tests.
Object* CloneObjectImpl(Object* source, TempRemapTable& map);
void CollectAndProduceClonedIsland(Object* source, TempRemapTable& map);
Transform* CollectAndProduceGameObjectHierarchy(Orvik::GameObject& go, Transform* transform, TempRemapTable& map);
void CollectAndProduceSingleObject(Object& source, TempRemapTable& map);
// A new, empty object of the source's class (a script component keeps its script).
Object* ProduceClone(Object& source);

// Redirects references to sources of the island to their copies.
class RemapFunctorTempRemapTable : public InstanceIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& map) : m_Map(map) {}
    int GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) override;

private:
    const TempRemapTable& m_Map;
};

// A growing list of 256-byte blocks, reused for every object of one clone.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    enum
    {
        kBlockSize = 256
    };

    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;

    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(size_t block, UInt8** begin, UInt8** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_FileLength; }

    UInt8** GetBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int GetLockCount() const { return m_LocksCount; }
    void ResizeBlocks(size_t count);

private:
    MemLabelId m_AllocLabel;
    dynamic_array<UInt8*> m_Blocks;
    int m_LocksCount;
    size_t m_FileLength;
};
