// Objects that arrive together are woken bucket by bucket, so that each finds
// what it depends on: managers, then assets, rigid bodies, 2D colliders,
// canvases, game objects and components, animators, terrain data and scripts.
// Main-thread only.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

class TypeTree;

class AwakeFromLoadQueue
{
public:
    enum
    {
        kManagersQueue = 0,
        kAssetQueue = 1,
        kRigidbodyQueue = 2,
        kCollider2DQueue = 3,
        kCanvasQueue = 4,
        kGameObjectAndComponentQueue = 5,
        kAnimatorQueue = 6,
        kTerrainDataQueue = 7,
        kScriptBehaviourQueue = 8,
        kMaxQueues = 9,
    };

    struct Item
    {
        Object* registerObjectPtr;
        int objectPPtr;
        int classID;
    };

    explicit AwakeFromLoadQueue(MemLabelId label);

    void Reserve(size_t count);
    // The item keeps only the object, its instance ID and its class ID.
    void Add(Object& object, TypeTree* oldType = nullptr, bool checkConsistency = false, int awakeMode = kAwakeDefault);
    bool IsInQueue(Object& object) const;
    // Takes the object out (it was woken on its own); false when it was not queued.
    bool Remove(Object& object);

    // Enters every object into the instance-ID map under the creation lock.
    void RegisterObjectInstanceIDs();
    // Puts every bucket in the order PersistentManagerAwakeFromLoad wakes it
    // (ascending instance IDs), so that objects are registered in that order.
    void SortByInstanceID();
    // Wakes every bucket in instance-ID order with the loading mode; every
    // object of a bucket has its CheckConsistency before the first is woken.
    void PersistentManagerAwakeFromLoad();
    void PersistentManagerAwakeFromLoad(int queueIndex, AwakeFromLoadMode mode);
    // Wakes every bucket in the order items were added (scripts by execution
    // order), optionally checking every object of a bucket first.
    void AwakeFromLoad(AwakeFromLoadMode mode, bool checkConsistency);
    static void PersistentManagerAwakeSingleObject(Object& object, AwakeFromLoadMode mode);

    void ClearQueue(int queueIndex);
    void Clear();
    // For a queue whose objects were read but never registered nor woken
    // (an abandoned load): deletes each of them and empties the queue.
    void DeleteUnregisteredObjects();
    void ExtractAllObjects(dynamic_array<PPtr<Object>>& out) const;

    const dynamic_array<Item>& GetItems(int queueIndex) const { return m_ItemArrays[queueIndex]; }
    // The first queued manager of the class or a subclass, in queue order,
    // resolved by instance ID (loaded when needed); null when there is none.
    Object* GetManagerFromQueue(int classID) const;
    template <class T> T* GetManagerFromQueue() const { return static_cast<T*>(GetManagerFromQueue(T::GetClassIDStatic())); }

    static int DetermineQueueIndex(int classID);
    static bool SortBehaviourByExecutionOrderAndInstanceID(int lhs, int rhs);

private:
    Object* FindItemObject(const Item& item) const;
    template <class Function> void ForEachItemObject(const dynamic_array<Item>& items, Function function) const;
    void CheckConsistencyOfItems(const dynamic_array<Item>& items, int queueIndex) const;

    dynamic_array<Item> m_ItemArrays[kMaxQueues];
    // Set when RegisterObjectInstanceIDs mapped every item's object under the
    // item's ID: while the map's removal count stays at the recorded value,
    // each item's object is the one the map holds for its ID.
    bool m_AllRegistered = false;
    uint32_t m_RemovalCountAtRegistration = 0;
};

bool SortItemByInstanceID(const AwakeFromLoadQueue::Item& lhs, const AwakeFromLoadQueue::Item& rhs);
bool SortBehaviourByExecutionOrderAndReverseInstanceID(int lhs, int rhs);
bool SortBehaviourItemByExecutionOrderAndReverseInstanceID(const AwakeFromLoadQueue::Item& lhs, const AwakeFromLoadQueue::Item& rhs);
