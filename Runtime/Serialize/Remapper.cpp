/*
 * Translates between instance IDs and the file entries they stand for. Ordinary entries are kept
 * in two maps, one per direction, that have to change together. While a scene loads, one file can
 * instead have a contiguous range in which IDs are computed from local IDs and never stored in the
 * maps. Both ways draw on one counter that rises in steps of two, so the IDs it hands out stay
 * distinct. SetupRemappingRange has to come before the scene's IDs are requested, and
 * ClearRemappingRange after the last of them is resolved.
 */
#include "Runtime/Serialize/Remapper.h"

#include <climits>

#include "Runtime/Utilities/LogAssert.h"

// The counter starts at 0, so the first ID given out is 2 and 0 stays free to mean "no object". A
// range file index of -1 means that no range is set.
Remapper::Remapper()
    : m_HighestMappedInstanceID(0), m_PreallocatedRangeStart(0), m_PreallocatedRangeEnd(0), m_RangeSerializedFileIndex(-1),
      m_RangeLargestLocalID(-1)
{
    m_InstanceIDToSerializedObjectIdentifier.set_empty_key(kInstanceIDMapEmptyKey);
    m_InstanceIDToSerializedObjectIdentifier.set_deleted_key(kInstanceIDMapDeletedKey);
}

int Remapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (InRange(identifier))
        return m_PreallocatedRangeStart + static_cast<int>(identifier.localIdentifierInFile) * 2;

    // lower_bound serves twice: it finds an existing entry, or else the place where the new one
    // belongs, which emplace_hint uses to avoid a second search.
    IdentifierToInstanceID::iterator found = m_SerializedObjectIdentifierToInstanceID.lower_bound(identifier);
    if (found != m_SerializedObjectIdentifierToInstanceID.end() && found->first == identifier)
        return found->second;

    // Wrapping would hand out IDs of objects that exist.
    if (m_HighestMappedInstanceID > INT_MAX - 2)
    {
        // The last ID that can be given out is 2147483646; with the counter there, requests for
        // new entries get 0, which the loading loops skip.
        ErrorString("No persistent instance IDs are left; the object is not loaded.");
        return 0;
    }
    m_HighestMappedInstanceID += 2;
    const int instanceID = m_HighestMappedInstanceID;
    m_SerializedObjectIdentifierToInstanceID.emplace_hint(found, identifier, instanceID);
    m_InstanceIDToSerializedObjectIdentifier[instanceID] = identifier;
    return instanceID;
}

// Looks up without creating: an entry that has no ID yet gives 0.
int Remapper::GetInstanceID(const SerializedObjectIdentifier& identifier) const
{
    if (InRange(identifier))
        return m_PreallocatedRangeStart + static_cast<int>(identifier.localIdentifierInFile) * 2;
    IdentifierToInstanceID::const_iterator found = m_SerializedObjectIdentifierToInstanceID.find(identifier);
    return found != m_SerializedObjectIdentifierToInstanceID.end() ? found->second : 0;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const
{
    // The reverse of the range formula. With a start of 102, ID 112 gives local ID 5, while 113
    // fails the parity test and goes on to the map.
    if (m_RangeSerializedFileIndex != -1 && instanceID >= m_PreallocatedRangeStart && instanceID <= m_PreallocatedRangeEnd &&
        ((instanceID - m_PreallocatedRangeStart) & 1) == 0)
    {
        identifier.serializedFileIndex = m_RangeSerializedFileIndex;
        identifier.localIdentifierInFile = (instanceID - m_PreallocatedRangeStart) / 2;
        return true;
    }
    if (instanceID != kInstanceIDMapEmptyKey && instanceID != kInstanceIDMapDeletedKey)
    {
        InstanceIDToIdentifier::const_iterator found = m_InstanceIDToSerializedObjectIdentifier.find(instanceID);
        if (found != m_InstanceIDToSerializedObjectIdentifier.end())
        {
            identifier = found->second;
            return true;
        }
    }
    identifier = SerializedObjectIdentifier(-1, 0);
    return false;
}

bool Remapper::IsInstanceIDMapped(int instanceID) const
{
    SerializedObjectIdentifier identifier;
    return InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
}

void Remapper::RemoveInstanceID(int instanceID)
{
    if (instanceID == kInstanceIDMapEmptyKey || instanceID == kInstanceIDMapDeletedKey)
        return;
    InstanceIDToIdentifier::iterator found = m_InstanceIDToSerializedObjectIdentifier.find(instanceID);
    if (found == m_InstanceIDToSerializedObjectIdentifier.end())
        return;
    // Erased first, because the key is read from the entry that the next line destroys.
    m_SerializedObjectIdentifierToInstanceID.erase(found->second);
    m_InstanceIDToSerializedObjectIdentifier.erase(found);
}

void Remapper::RemoveCompletePathID(int serializedFileIndex, dynamic_array<int>* removed)
{
    // The smallest possible local ID finds the file's first entry. This relies on identifiers
    // being ordered by file index first, which keeps the entries of a file next to each other.
    IdentifierToInstanceID::iterator begin =
        m_SerializedObjectIdentifierToInstanceID.lower_bound(SerializedObjectIdentifier(serializedFileIndex, INT64_MIN));
    IdentifierToInstanceID::iterator i = begin;
    for (; i != m_SerializedObjectIdentifierToInstanceID.end() && i->first.serializedFileIndex == serializedFileIndex; ++i)
    {
        if (removed != nullptr)
            removed->push_back(i->second);
        m_InstanceIDToSerializedObjectIdentifier.erase(i->second);
    }
    m_SerializedObjectIdentifierToInstanceID.erase(begin, i);
}

// Adds to the set without clearing it. IDs from a remapping range are not in the map and so are
// not reported.
void Remapper::GetAllObjectsAtPath(int serializedFileIndex, std::set<int>* instanceIDs) const
{
    IdentifierToInstanceID::const_iterator i =
        m_SerializedObjectIdentifierToInstanceID.lower_bound(SerializedObjectIdentifier(serializedFileIndex, INT64_MIN));
    for (; i != m_SerializedObjectIdentifierToInstanceID.end() && i->first.serializedFileIndex == serializedFileIndex; ++i)
        instanceIDs->insert(i->second);
}

void Remapper::GetAllLoadedObjectsAtPath(int serializedFileIndex, std::set<int>* instanceIDs) const
{
    IdentifierToInstanceID::const_iterator i =
        m_SerializedObjectIdentifierToInstanceID.lower_bound(SerializedObjectIdentifier(serializedFileIndex, INT64_MIN));
    for (; i != m_SerializedObjectIdentifierToInstanceID.end() && i->first.serializedFileIndex == serializedFileIndex; ++i)
    {
        if (Object::IDToPointer(i->second) != nullptr)
            instanceIDs->insert(i->second);
    }
}

// Reserves one ID for each local ID from 0 to the largest. With the counter at 100 and a largest
// local ID of 5, the range runs from 102 to 112 and the next ordinary ID is 114.
bool Remapper::SetupRemappingRange(int serializedFileIndex, SInt64 largestLocalID)
{
    if (largestLocalID < 0)
        largestLocalID = 0;
    const SInt64 start = static_cast<SInt64>(m_HighestMappedInstanceID) + 2;
    // Worked out in 64 bits and before any member changes, so a refusal leaves the state as it
    // was. With a start of 2147483642 a largest local ID of 2 still fits, and 3 is refused.
    if (largestLocalID > (static_cast<SInt64>(INT_MAX) - start) / 2)
        return false;
    const SInt64 end = start + 2 * largestLocalID;
    m_PreallocatedRangeStart = static_cast<int>(start);
    m_PreallocatedRangeEnd = static_cast<int>(end);
    m_HighestMappedInstanceID = static_cast<int>(end);
    m_RangeSerializedFileIndex = serializedFileIndex;
    m_RangeLargestLocalID = largestLocalID;
    return true;
}

// The counter is not lowered, so IDs from the range are not given out again while the scene's
// objects may still use them.
void Remapper::ClearRemappingRange()
{
    m_PreallocatedRangeStart = 0;
    m_PreallocatedRangeEnd = 0;
    m_RangeSerializedFileIndex = -1;
    m_RangeLargestLocalID = -1;
}

// Only ever raises the counter, since lowering it could give out IDs already in use. After a value
// of 500 the next new ID is 502.
void Remapper::RaiseHighestInstanceID(int value)
{
    if (m_HighestMappedInstanceID < value)
        m_HighestMappedInstanceID = value;
}
