// Running objects through transfer visitors for purposes other than loading
// a file: type trees, byte arrays, copies, dependencies, and the helpers of
// the serialized-file metadata.
#pragma once

#include <set>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;

// Replaces *tree with the object's current layout.
void GenerateTypeTree(Object& object, TypeTree* tree, TransferInstructionFlags flags);

// Streams the object into `data` (emptied first) for the running player.
void WriteObjectToVector(Object& object, dynamic_array<UInt8>* data, TransferInstructionFlags flags);
// Reads the object back from `data`; does not wake it.
void ReadObjectFromVector(Object* object, const dynamic_array<UInt8>& data, TransferInstructionFlags flags);
// CheckConsistency, then AwakeFromLoad with mode 0.
void CompletedReadObjectFromVector(Object& object);

// Copies the serialized state of one object onto another of the same class.
void CopySerialized(Object& source, Object& destination);

// Gathers the instance IDs of every object a walk of strong references
// reaches (meta flag kMetaStrongReference), loading them as needed.
class IDCollectorFunctor : public InstanceIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<SInt32>* ids) : m_IDs(ids) {}
    int GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) override;
    // Walks the references of every object reached so far, until no new one
    // turns up. The walk is iterative, so long chains cannot exhaust the stack.
    void CollectPending();

private:
    std::set<SInt32>* m_IDs;
    std::vector<Object*> m_Pending;
};

// The object itself and everything it strongly depends on.
void CollectPPtrs(Object& object, std::set<SInt32>* ids);
// The same objects, in ascending instance-ID order; IDs without an object are skipped.
void CollectPPtrs(Object& object, std::vector<Object*>* objects);

// The descendant of `node` named by a dotted path of field names, or an
// invalid iterator. Array elements cannot be addressed.
TypeTreeIterator FindAttributeInTypeTreeNoArrays(const TypeTreeIterator& node, const char* path);

// Appends the text and one NUL.
void WriteString(const OrvikStr& text, dynamic_array<UInt8>& data);
// Takes the bytes up to the first NUL and moves the cursor past it. Without
// a NUL before `end` the text is left unchanged, the cursor stops at `end`
// and false is returned.
bool ReadString(OrvikStr& text, const UInt8*& cursor, const UInt8* end);
