// The four update lists. Behaviours join through an intrusive node; each
// manager keeps, per execution order, the behaviours that are updated and the
// ones that joined since the last update, so that behaviours may join, leave
// and be destroyed from inside an update. Main thread only.
#pragma once

#include <map>
#include <utility>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/LinkedList.h"

class Behaviour;

class BaseBehaviourManager
{
public:
    typedef List<Behaviour> BehaviourList;
    typedef ListNode<Behaviour> BehaviourListNode;
    // Active list, pending list.
    typedef std::pair<BehaviourList*, BehaviourList*> Lists;
    typedef std::map<int, Lists, std::less<int>, stl_allocator<std::pair<const int, Lists>, kMemBaseObjectId>> Buckets;

    BaseBehaviourManager() = default;
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;
    virtual ~BaseBehaviourManager();
    virtual void Update() = 0;

    // Appends the node to the pending list of its execution order.
    void AddBehaviour(BehaviourListNode& node, int executionOrder);
    // Unlinks the node from whichever list holds it.
    void RemoveBehaviour(BehaviourListNode& node);
    // Moves every pending list to the end of its active list.
    void IntegrateLists();

    const Buckets& GetBuckets() const { return m_Lists; }

protected:
    template <class Operation> void CommonUpdate(Operation operation);

private:
    Buckets m_Lists;
};

template <class Operation> void BaseBehaviourManager::CommonUpdate(Operation operation)
{
    IntegrateLists();
    for (Buckets::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourList& active = *it->second.first;
        // Nodes are moved back one at a time before their call: a behaviour
        // removed before its turn is no longer here, one that rejoins lands on
        // the pending list.
        BehaviourList iteration;
        iteration.append(active);
        iteration.move_each_to_back_of(active, [&operation](BehaviourListNode& node) { operation(*node.GetData()); });
    }
}

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

BaseBehaviourManager& GetBehaviourManager();
BaseBehaviourManager& GetFixedBehaviourManager();
BaseBehaviourManager& GetLateBehaviourManager();
BaseBehaviourManager& GetUpdateManager();

void CreateInstanceBehaviourManager();
void CreateInstanceFixedBehaviourManager();
void CreateInstanceLateBehaviourManager();
void CreateInstanceUpdateManager();
void ReleaseInstanceBehaviourManager();
void ReleaseInstanceFixedBehaviourManager();
void ReleaseInstanceLateBehaviourManager();
void ReleaseInstanceUpdateManager();
