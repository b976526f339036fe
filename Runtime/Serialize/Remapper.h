// The two-way map between persistent instance IDs and (stream index, local ID)
// pairs. New pairs get the next even ID; a whole scene file instead gets one
// contiguous range whose IDs are computed, not stored.
#pragma once

#include <map>
#include <set>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

struct SerializedObjectIdentifier
{
    SInt32 serializedFileIndex = -1;
    SInt64 localIdentifierInFile = 0;

    SerializedObjectIdentifier() = default;
    SerializedObjectIdentifier(SInt32 fileIndex, SInt64 localID) : serializedFileIndex(fileIndex), localIdentifierInFile(localID) {}

    bool operator<(const SerializedObjectIdentifier& o) const
    {
        if (serializedFileIndex != o.serializedFileIndex)
            return serializedFileIndex < o.serializedFileIndex;
        return localIdentifierInFile < o.localIdentifierInFile;
    }
    bool operator==(const SerializedObjectIdentifier& o) const
    {
        return serializedFileIndex == o.serializedFileIndex && localIdentifierInFile == o.localIdentifierInFile;
    }
};

class Remapper
{
public:
    Remapper();

    // The mapped or newly allocated instance ID of the pair; 0 when the ID
    // space is used up.
    int GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier);
    // The mapped instance ID, or 0; allocates nothing.
    int GetInstanceID(const SerializedObjectIdentifier& identifier) const;
    // Unknown IDs give (-1, 0) and false.
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const;
    bool IsInstanceIDMapped(int instanceID) const;

    void RemoveInstanceID(int instanceID);
    // Drops every pair of the stream, reporting the dropped IDs when asked.
    void RemoveCompletePathID(int serializedFileIndex, dynamic_array<int>* removed);

    // The instance IDs of the stream's mapped pairs (not its range).
    void GetAllObjectsAtPath(int serializedFileIndex, std::set<int>* instanceIDs) const;
    // Only those whose object is in the instance-ID map.
    void GetAllLoadedObjectsAtPath(int serializedFileIndex, std::set<int>* instanceIDs) const;

    // Sets up the range of a whole-file scene load: local ID L of the stream
    // maps to start + 2L for L from 0 to the largest local ID. False (nothing
    // set) when the range would not fit into positive int32 IDs.
    bool SetupRemappingRange(int serializedFileIndex, SInt64 largestLocalID);
    void ClearRemappingRange();
    bool HasRemappingRange() const { return m_RangeSerializedFileIndex != -1; }

    int GetHighestInstanceID() const { return m_HighestMappedInstanceID; }
    // Raises the counter so that later objects get IDs above the value.
    void RaiseHighestInstanceID(int value);

    size_t GetMappedCount() const { return m_SerializedObjectIdentifierToInstanceID.size(); }

private:
    bool InRange(const SerializedObjectIdentifier& identifier) const
    {
        return identifier.serializedFileIndex == m_RangeSerializedFileIndex && identifier.localIdentifierInFile >= 0 &&
               identifier.localIdentifierInFile <= m_RangeLargestLocalID;
    }

    typedef std::map<SerializedObjectIdentifier, int, std::less<SerializedObjectIdentifier>,
                     stl_allocator<std::pair<const SerializedObjectIdentifier, int>, kMemSerializationId>>
        IdentifierToInstanceID;
    typedef google::dense_hash_map<int, SerializedObjectIdentifier, InstanceIDHashFunctor, std::equal_to<int>,
                                   stl_allocator<std::pair<const int, SerializedObjectIdentifier>, kMemSerializationId>>
        InstanceIDToIdentifier;

    IdentifierToInstanceID m_SerializedObjectIdentifierToInstanceID;
    InstanceIDToIdentifier m_InstanceIDToSerializedObjectIdentifier;
    int m_HighestMappedInstanceID;
    int m_PreallocatedRangeStart;
    int m_PreallocatedRangeEnd;
    int m_RangeSerializedFileIndex;
    SInt64 m_RangeLargestLocalID;
};
