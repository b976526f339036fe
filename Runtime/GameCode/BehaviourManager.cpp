/*
 * Keeps behaviours in buckets by execution order and runs one callback on them per manager type.
 * Each bucket has two lists: AddBehaviour appends to the second, and IntegrateLists moves its
 * nodes to the end of the first. The four managers share this and differ only in the method they
 * call. They live in static pointers that the create functions fill and the release functions
 * clear.
 */
#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameCode/Behaviour.h"

BaseBehaviourManager::~BaseBehaviourManager()
{
    // The nodes belong to the behaviours; only the heads are ours.
    for (Buckets::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        ORVIK_DELETE(it->second.first, kMemBaseObject);
        ORVIK_DELETE(it->second.second, kMemBaseObject);
    }
    m_Lists.clear();
}

// The first behaviour with a given order creates the bucket, which then stays, even when empty,
// until the manager is destroyed.
void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    Buckets::iterator it = m_Lists.find(executionOrder);
    if (it == m_Lists.end())
    {
        Lists lists(ORVIK_NEW(BehaviourList, kMemBaseObject)(), ORVIK_NEW(BehaviourList, kMemBaseObject)());
        it = m_Lists.insert(std::make_pair(executionOrder, lists)).first;
    }
    it->second.second->push_back(node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    // The node unlinks itself, so no execution order is needed and it does not matter which of the
    // two lists holds it.
    node.RemoveFromList();
}

void BaseBehaviourManager::IntegrateLists()
{
    for (Buckets::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
        it->second.first->append(*it->second.second);
}

void BehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.Update(); });
}

void FixedBehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.FixedUpdate(); });
}

void LateBehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.LateUpdate(); });
}

void UpdateManager::Update()
{
    // Calls the same method as BehaviourManager, so a behaviour linked into both would get Update
    // from each.
    CommonUpdate([](Behaviour& behaviour) { behaviour.Update(); });
}

namespace
{
BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;

// Creating twice keeps the existing manager and the nodes linked into it.
template <class T> void CreateInstance(T*& instance)
{
    if (instance == nullptr)
        instance = ORVIK_NEW(T, kMemBaseObject)();
}
template <class T> void ReleaseInstance(T*& instance)
{
    ORVIK_DELETE(instance, kMemBaseObject);
    // Clearing the caller's pointer lets a later create make a new manager.
    instance = nullptr;
}
} // namespace

// The getters dereference the pointer unchecked, so they may be called only between create and
// release.
BaseBehaviourManager& GetBehaviourManager()
{
    return *s_BehaviourManager;
}
BaseBehaviourManager& GetFixedBehaviourManager()
{
    return *s_FixedBehaviourManager;
}
BaseBehaviourManager& GetLateBehaviourManager()
{
    return *s_LateBehaviourManager;
}
BaseBehaviourManager& GetUpdateManager()
{
    return *s_UpdateManager;
}

void CreateInstanceBehaviourManager()
{
    CreateInstance(s_BehaviourManager);
}
void CreateInstanceFixedBehaviourManager()
{
    CreateInstance(s_FixedBehaviourManager);
}
void CreateInstanceLateBehaviourManager()
{
    CreateInstance(s_LateBehaviourManager);
}
void CreateInstanceUpdateManager()
{
    CreateInstance(s_UpdateManager);
}
void ReleaseInstanceBehaviourManager()
{
    ReleaseInstance(s_BehaviourManager);
}
void ReleaseInstanceFixedBehaviourManager()
{
    ReleaseInstance(s_FixedBehaviourManager);
}
void ReleaseInstanceLateBehaviourManager()
{
    ReleaseInstance(s_LateBehaviourManager);
}
void ReleaseInstanceUpdateManager()
{
    ReleaseInstance(s_UpdateManager);
}
