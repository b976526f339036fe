#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"

namespace
{
// The execution order of a script behaviour's script; 0 for every other
// object. Script behaviours and their scripts belong to the scripting host;
// until it exists every object counts as order 0.
int GetExecutionOrder(int instanceID)
{
    (void)instanceID;
    return 0;
}

// Ascending instance IDs. Large buckets (a loaded scene) are sorted by radix
// over the bits in which their IDs differ (those of one load lie close
// together): two passes over memory instead of n log n comparisons.
void SortItemsByInstanceID(dynamic_array<AwakeFromLoadQueue::Item>& items)
{
    const size_t count = items.size();
    if (std::is_sorted(items.begin(), items.end(), SortItemByInstanceID))
        return;
    if (count < 1024)
    {
        std::sort(items.begin(), items.end(), SortItemByInstanceID);
        return;
    }
    // Keys ordered as the signed IDs are, counted from the smallest.
    auto key = [](const AwakeFromLoadQueue::Item& item) { return static_cast<UInt32>(item.objectPPtr) ^ 0x80000000u; };
    UInt32 lowest = key(items[0]);
    UInt32 highest = lowest;
    for (size_t i = 1; i < count; ++i)
    {
        lowest = std::min(lowest, key(items[i]));
        highest = std::max(highest, key(items[i]));
    }
    const UInt32 span = highest - lowest;
    int bits = 0;
    while (bits < 32 && (span >> bits) != 0)
        ++bits;

    dynamic_array<AwakeFromLoadQueue::Item> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(count);
    AwakeFromLoadQueue::Item* from = items.data();
    AwakeFromLoadQueue::Item* to = buffer.data();
    const int kDigitBits = 11;
    const size_t kDigits = size_t(1) << kDigitBits;
    dynamic_array<size_t> offsets(kMemTempAlloc);
    offsets.resize_uninitialized(kDigits);
    for (int shift = 0; shift < bits; shift += kDigitBits)
    {
        std::fill(offsets.begin(), offsets.end(), size_t(0));
        for (size_t i = 0; i < count; ++i)
            ++offsets[((key(from[i]) - lowest) >> shift) & (kDigits - 1)];
        size_t total = 0;
        for (size_t d = 0; d < kDigits; ++d)
        {
            const size_t n = offsets[d];
            offsets[d] = total;
            total += n;
        }
        for (size_t i = 0; i < count; ++i)
            to[offsets[((key(from[i]) - lowest) >> shift) & (kDigits - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != items.data())
        std::copy(from, from + count, items.data());
}
} // namespace

// The item's object: the mapped one, else loaded from its file; null when
// neither can supply it. The stored pointer is not trusted for waking: the
// object may have been destroyed after it was added. Once every item was
// registered, and while no entry has left the map since, the map would give
// each item's own object: the lookup is skipped.
Object* AwakeFromLoadQueue::FindItemObject(const Item& item) const
{
    if (m_AllRegistered && Object::GetInstanceIDMapRemovalCount() == m_RemovalCountAtRegistration)
        return item.registerObjectPtr;
    if (item.objectPPtr == 0)
        return nullptr;
    return InstanceIDToObject(item.objectPPtr);
}

template <class Function> void AwakeFromLoadQueue::ForEachItemObject(const dynamic_array<Item>& items, Function function) const
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (Object* object = FindItemObject(items[i]))
            function(*object);
    }
}

// The repair pass of loaded objects, before any of them is woken. The bucket
// of game objects and components is repaired in three rounds:
// - components first: a component whose game object lost its list (a list
//   that failed to read) is put back into it, so that the game object then
//   finds its transform instead of adding a second one beside the transform
//   still in the hierarchy;
// - then every game object's list, which destroys nothing: afterwards no list
//   holds a component of another game object;
// - then the transforms of each game object are merged into one. Merging
//   destroys transforms, and only now can that leave no other list pointing at
//   a destroyed one.
void AwakeFromLoadQueue::CheckConsistencyOfItems(const dynamic_array<Item>& items, int queueIndex) const
{
    if (queueIndex != kGameObjectAndComponentQueue)
    {
        ForEachItemObject(items, [](Object& object) { object.CheckConsistency(); });
        return;
    }
    auto forEach = [this, &items](bool gameObjects, auto function)
    {
        for (size_t i = 0; i < items.size(); ++i)
        {
            if ((items[i].classID == CLASS_GameObject) != gameObjects)
                continue;
            if (Object* object = FindItemObject(items[i]))
                function(*object);
        }
    };
    forEach(false, [](Object& component) { component.CheckConsistency(); });
    // Anything else filed under the game-object class gets its whole check.
    forEach(true,
            [](Object& object)
            {
                if (GameObject* go = dynamic_cast<GameObject*>(&object))
                    go->CheckComponentEntries();
                else
                    object.CheckConsistency();
            });
    forEach(true,
            [](Object& object)
            {
                if (GameObject* go = dynamic_cast<GameObject*>(&object))
                    go->CheckUniqueTransform();
            });
}

bool SortItemByInstanceID(const AwakeFromLoadQueue::Item& lhs, const AwakeFromLoadQueue::Item& rhs)
{
    return lhs.objectPPtr < rhs.objectPPtr;
}

bool SortBehaviourByExecutionOrderAndReverseInstanceID(int lhs, int rhs)
{
    int lhsOrder = GetExecutionOrder(lhs);
    int rhsOrder = GetExecutionOrder(rhs);
    if (lhsOrder != rhsOrder)
        return lhsOrder < rhsOrder;
    return rhs < lhs;
}

bool SortBehaviourItemByExecutionOrderAndReverseInstanceID(const AwakeFromLoadQueue::Item& lhs, const AwakeFromLoadQueue::Item& rhs)
{
    return SortBehaviourByExecutionOrderAndReverseInstanceID(lhs.objectPPtr, rhs.objectPPtr);
}

bool AwakeFromLoadQueue::SortBehaviourByExecutionOrderAndInstanceID(int lhs, int rhs)
{
    int lhsOrder = GetExecutionOrder(lhs);
    int rhsOrder = GetExecutionOrder(rhs);
    if (lhsOrder != rhsOrder)
        return lhsOrder < rhsOrder;
    return lhs < rhs;
}

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelId label)
{
    for (dynamic_array<Item>& items : m_ItemArrays)
        items.set_memory_label(label);
}

Object* AwakeFromLoadQueue::GetManagerFromQueue(int classID) const
{
    for (const Item& item : m_ItemArrays[kManagersQueue])
    {
        if (item.objectPPtr == 0)
            continue;
        Object* object = InstanceIDToObject(item.objectPPtr);
        if (object != nullptr && object->IsDerivedFrom(classID))
            return object;
    }
    return nullptr;
}

int AwakeFromLoadQueue::DetermineQueueIndex(int classID)
{
    if (classID == CLASS_Animator)
        return kAnimatorQueue;
    if (classID == CLASS_ZeruVizorozud)
        return kScriptBehaviourQueue;
    if (classID == CLASS_TerrainData)
        return kTerrainDataQueue;
    if (classID == CLASS_Rigidbody2D || classID == CLASS_Rigidbody)
        return kRigidbodyQueue;
    if (Object::IsDerivedFromClassID(classID, CLASS_Collider2D))
        return kCollider2DQueue;
    if (classID == CLASS_GameObject)
        return kGameObjectAndComponentQueue;
    if (classID == CLASS_Canvas)
        return kCanvasQueue;
    if (Object::IsDerivedFromClassID(classID, CLASS_Component))
        return kGameObjectAndComponentQueue;
    if (Object::IsDerivedFromClassID(classID, CLASS_GameManager))
        return kManagersQueue;
    return kAssetQueue;
}

void AwakeFromLoadQueue::Reserve(size_t count)
{
    for (dynamic_array<Item>& items : m_ItemArrays)
        items.reserve(count);
}

void AwakeFromLoadQueue::Add(Object& object, TypeTree*, bool, int)
{
    m_AllRegistered = false;
    Item item;
    item.registerObjectPtr = &object;
    item.objectPPtr = object.GetInstanceID();
    item.classID = object.GetClassID();
    m_ItemArrays[DetermineQueueIndex(item.classID)].push_back(item);
}

bool AwakeFromLoadQueue::IsInQueue(Object& object) const
{
    const dynamic_array<Item>& items = m_ItemArrays[DetermineQueueIndex(object.GetClassID())];
    int instanceID = object.GetInstanceID();
    for (const Item& item : items)
    {
        if (item.objectPPtr == instanceID)
            return true;
    }
    return false;
}

bool AwakeFromLoadQueue::Remove(Object& object)
{
    dynamic_array<Item>& items = m_ItemArrays[DetermineQueueIndex(object.GetClassID())];
    const int instanceID = object.GetInstanceID();
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].objectPPtr == instanceID)
        {
            items.erase(items.begin() + i);
            return true;
        }
    }
    return false;
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    size_t total = 0;
    for (const dynamic_array<Item>& items : m_ItemArrays)
        total += items.size();
    bool allRegistered = true;
    LockObjectCreation();
    // One rehash at most for the whole batch.
    if (Object::ms_IDToPointer != nullptr)
        Object::ms_IDToPointer->Reserve(total);
    for (const dynamic_array<Item>& items : m_ItemArrays)
    {
        for (const Item& item : items)
        {
            Object::RegisterInstanceIDNoLock(item.registerObjectPtr);
            const int id = item.objectPPtr;
            if (id == 0 || id == kInstanceIDMapEmptyKey || id == kInstanceIDMapDeletedKey || item.registerObjectPtr->GetInstanceID() != id)
                allRegistered = false;
        }
    }
    m_AllRegistered = allRegistered && Object::ms_IDToPointer != nullptr;
    m_RemovalCountAtRegistration = Object::GetInstanceIDMapRemovalCount();
    UnlockObjectCreation();
}

void AwakeFromLoadQueue::SortByInstanceID()
{
    for (dynamic_array<Item>& items : m_ItemArrays)
        SortItemsByInstanceID(items);
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad()
{
    for (int i = 0; i < kMaxQueues; ++i)
        PersistentManagerAwakeFromLoad(i, static_cast<AwakeFromLoadMode>(kAwakeLoadedFromDisk | kAwakeLoadedThreaded));
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(int queueIndex, AwakeFromLoadMode mode)
{
    if (queueIndex < 0 || queueIndex >= kMaxQueues)
        return;
    dynamic_array<Item>& items = m_ItemArrays[queueIndex];
    SortItemsByInstanceID(items);
    // Data read from files is made consistent before it is used: the whole
    // bucket first, as on activation, so that repairs see their neighbours.
    CheckConsistencyOfItems(items, queueIndex);
    ForEachItemObject(items, [mode](Object& object) { PersistentManagerAwakeSingleObject(object, mode); });
}

void AwakeFromLoadQueue::AwakeFromLoad(AwakeFromLoadMode mode, bool checkConsistency)
{
    for (int i = 0; i < kMaxQueues; ++i)
    {
        dynamic_array<Item>& items = m_ItemArrays[i];
        if (i == kScriptBehaviourQueue)
            std::sort(items.begin(), items.end(), SortBehaviourItemByExecutionOrderAndReverseInstanceID);
        if (checkConsistency)
            CheckConsistencyOfItems(items, i);
        ForEachItemObject(items, [mode](Object& object) { object.AwakeFromLoad(mode); });
    }
}

void AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(Object& object, AwakeFromLoadMode mode)
{
    object.AwakeFromLoad(mode);
}

void AwakeFromLoadQueue::ClearQueue(int queueIndex)
{
    if (queueIndex >= 0 && queueIndex < kMaxQueues)
        m_ItemArrays[queueIndex].clear_dealloc();
    m_AllRegistered = false;
}

void AwakeFromLoadQueue::Clear()
{
    for (int i = 0; i < kMaxQueues; ++i)
        ClearQueue(i);
}

void AwakeFromLoadQueue::DeleteUnregisteredObjects()
{
    for (dynamic_array<Item>& items : m_ItemArrays)
    {
        for (const Item& item : items)
            delete_object_internal(item.registerObjectPtr);
    }
    Clear();
}

void AwakeFromLoadQueue::ExtractAllObjects(dynamic_array<PPtr<Object>>& out) const
{
    size_t total = out.size();
    for (const dynamic_array<Item>& items : m_ItemArrays)
        total += items.size();
    out.reserve(total);
    for (const dynamic_array<Item>& items : m_ItemArrays)
    {
        for (const Item& item : items)
            out.push_back(PPtr<Object>(item.objectPPtr));
    }
}
