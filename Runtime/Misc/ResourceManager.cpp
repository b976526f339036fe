/*
 * Finds assets by path and loads them together with the objects they depend on. ResourcesLoad and
 * ResourcesLoadAll check the class ID, collect the matching instance IDs from m_Container, then
 * pass each through LoadEntry, which loads the object and its dependencies and picks the object or
 * component to return. The dependency walks find records in m_DependentAssets by bisection, so the
 * records must stay sorted by instance ID. IDs are carried across loads instead of iterators,
 * because loading can run code that changes the table.
 */
#include "Runtime/Misc/ResourceManager.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/AsciiCase.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Orders by instance ID alone. The bisection in FindDependencyRecord compares the same way, and
// the two must stay in step.
bool DependencyLess(const ResourceManager::Dependency& a, const ResourceManager::Dependency& b)
{
    return a.object.GetInstanceID() < b.object.GetInstanceID();
}

// Loads the object unless it is in memory already; an unreadable one is
// skipped by the persistent manager.
void LoadIfNeeded(int instanceID)
{
    if (instanceID != 0 && Object::IDToPointer(instanceID) == nullptr)
        ReadObjectFromPersistentManager(instanceID);
}

typedef std::unordered_set<int, std::hash<int>, std::equal_to<int>, stl_allocator<int, kMemTempAllocId>> VisitedSet;

// The listed asset itself when it is of the class, else a game object's
// first component of the class.
Object* MatchRequestedClass(Object& object, int classID)
{
    if (object.IsDerivedFrom(classID))
        return &object;
    // A request for the game object itself has already returned above, so what remains is a
    // component lookup.
    if (object.IsDerivedFrom(CLASS_GameObject))
        return static_cast<GameObject&>(object).QueryComponentImplementation(classID);
    return nullptr;
}

// A class ID that names no class stands for a null script type.
bool CheckRequestedClass(int classID)
{
    // The negative test comes first, so the class table is not asked about a negative ID.
    if (classID >= 0 && Object::ClassIDToRTTI(classID) != nullptr)
        return true;
    Scripting::RaiseNullException("The type to load is null (class ID %d is not a known class)", classID);
    return false;
}

// The entry's object after its dependencies were loaded, when it matches.
Object* LoadEntry(ResourceManager& manager, int instanceID, int classID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = InstanceIDToObject(instanceID);
    if (object == nullptr)
        return nullptr;
    // The class is matched only after this step, so an entry of the wrong class still brings its
    // dependencies into memory before it is rejected.
    manager.PreloadDependencies(instanceID);
    // Loading the dependencies may have run code that destroyed the object.
    object = Object::IDToPointer(instanceID);
    return object != nullptr ? MatchRequestedClass(*object, classID) : nullptr;
}
} // namespace

template <class TransferFunction> void ResourceManager::Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(object, "m_Object");
    transfer.Transfer(dependencies, "m_Dependencies");
}

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

ResourceManager::~ResourceManager() {}

template <class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    // Records are found by bisection.
    if constexpr (TransferFunction::IsReading())
        SortDependencies();
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

void ResourceManager::SortDependencies()
{
    // A stable sort keeps records with equal IDs in the order they were added. The bisection lands
    // on the first of them, so a later record for the same object is not consulted.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), DependencyLess);
}

ResourceManager::range ResourceManager::GetPathRange(const std::string& path) const
{
    // Works on a copy and folds only A to Z: "Textures/Rock" is searched as "textures/rock".
    OrvikStr key(path.c_str(), path.size());
    for (char& c : key)
        c = ToLowerASCII(c);
    return m_Container.equal_range(key);
}

const ResourceManager::Dependency* ResourceManager::FindDependencyRecord(int instanceID) const
{
    // Finds the first record whose ID is not below the wanted one, which may belong to another
    // object. With IDs 4, 9 and 15, a search for 10 stops at 15 and the check below turns that
    // into null.
    DependencyContainer::const_iterator found =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                         [](const Dependency& record, int id) { return record.object.GetInstanceID() < id; });
    if (found == m_DependentAssets.end() || found->object.GetInstanceID() != instanceID)
        return nullptr;
    return &*found;
}

// IDs already in the list count as visited, so they are neither repeated nor walked again. If A
// needs B and C, and B needs D, an empty list becomes A, B, D, C.
void ResourceManager::FindDependencies(int instanceID, dynamic_array<int>& list) const
{
    // Iterative with an explicit stack: dependency chains come from game data
    // and may be arbitrarily deep.
    VisitedSet visited(list.begin(), list.end());
    struct Frame
    {
        // Points into m_DependentAssets, which holds because this walk loads nothing and so leaves
        // the table alone.
        const Dependency* record;
        size_t next;
    };
    dynamic_array<Frame> stack(kMemTempAlloc);

    auto visit = [&](int id)
    {
        // A failed insert means the ID was seen before; this is also what ends a dependency cycle.
        if (!visited.insert(id).second)
            return;
        list.push_back(id);
        if (const Dependency* record = FindDependencyRecord(id))
            stack.push_back(Frame{record, 0});
    };
    visit(instanceID);
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next == top.record->dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // The ID is copied and the position advanced before the visit, since a push there may move
        // the frames and leave top dangling.
        const int id = top.record->dependencies[top.next++].GetInstanceID();
        visit(id);
    }
}

void ResourceManager::PreloadDependencies(int instanceID)
{
    PersistentManager* persistent = GetPersistentManagerPtr();
    // Frames name their record by its object: loading runs awake code that
    // may change the table, so records are looked up afresh at every step.
    struct Frame
    {
        int owner;
        size_t next;
    };
    dynamic_array<Frame> stack(kMemTempAlloc);
    // Pass 0 loads the scripts, pass 1 everything: scripts must exist before
    // the objects that use them are read.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Each pass needs its own set, or pass 1 would skip everything pass 0 walked. The starting
        // ID is marked at once, so a cycle back to it does not load it here.
        VisitedSet visited;
        visited.insert(instanceID);
        stack.clear();
        stack.push_back(Frame{instanceID, 0});
        while (!stack.empty())
        {
            Frame& top = stack.back();
            const Dependency* record = FindDependencyRecord(top.owner);
            // Besides the normal end of a list, this covers an object without a record and a
            // record that vanished or shrank during a load.
            if (record == nullptr || top.next >= record->dependencies.size())
            {
                stack.pop_back();
                continue;
            }
            const int id = record->dependencies[top.next++].GetInstanceID();
            if (!visited.insert(id).second)
                continue;
            // Without a persistent manager pass 0 loads nothing, and pass 1 still goes through
            // every dependency.
            if (pass == 1 || (persistent != nullptr && persistent->GetSerializedClassID(id) == CLASS_MonoScript))
                LoadIfNeeded(id);
            // Descends even when pass 0 did not load this object, so that a script needed by a
            // dependency's dependency is found too.
            stack.push_back(Frame{id, 0});
        }
    }
}

void ResourceManager::AddResource(const std::string& path, int instanceID)
{
    // The path is stored as given. GetPathRange lower-cases what it searches for, so the path must
    // already be in lower case.
    m_Container.insert(Container::value_type(OrvikStr(path.c_str(), path.size()), PPtr<Object>(instanceID)));
}

void ResourceManager::AddDependencyInfo(int instanceID, const std::vector<int>& dependencies)
{
    Dependency record;
    record.object = PPtr<Object>(instanceID);
    for (int id : dependencies)
        record.dependencies.push_back(PPtr<Object>(id));
    m_DependentAssets.push_back(record);
    SortDependencies();
}

Object* ResourceManager::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ResourceManager, label)(label, mode);
}

void ResourceManager::RegisterClass()
{
    // The base class must be known before the derived one names it as parent; the test avoids
    // registering it twice.
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_ResourceManager, CLASS_GlobalGameManager, "ResourceManager", sizeof(ResourceManager), PRODUCE, false,
                          false);
}

void RegisterClass_ResourceManager()
{
    RegisterInitializeClassCallback(CLASS_ResourceManager, ResourceManager::RegisterClass, nullptr, nullptr, nullptr);
}

ResourceManager* GetResourceManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kResourceManager);
    // An object of another class in the slot is reported as null instead of being cast wrongly.
    return manager != nullptr && manager->IsDerivedFrom(CLASS_ResourceManager) ? static_cast<ResourceManager*>(manager) : nullptr;
}

ResourceManager& GetResourceManager()
{
    ResourceManager* manager = GetResourceManagerPtr();
    if (manager == nullptr)
        std::abort();
    return *manager;
}

Object* ResourcesLoad(const std::string& path, int classID)
{
    if (!CheckRequestedClass(classID))
        return nullptr;
    ResourceManager* manager = GetResourceManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // Copies of the IDs: loading may run code that changes the table.
    dynamic_array<int> ids(kMemTempAlloc);
    const ResourceManager::range entries = manager->GetPathRange(path);
    for (ResourceManager::iterator i = entries.first; i != entries.second; ++i)
        ids.push_back(i->second.GetInstanceID());
    // Several assets may share one path; the first in table order that yields the requested class
    // wins.
    for (int id : ids)
    {
        if (Object* match = LoadEntry(*manager, id, classID))
            return match;
    }
    return nullptr;
}

std::vector<Object*> ResourcesLoadAll(const std::string& path, int classID)
{
    std::vector<Object*> result;
    if (!CheckRequestedClass(classID))
        return result;
    ResourceManager* manager = GetResourceManagerPtr();
    if (manager == nullptr)
        return result;
    const std::string lowered = ToLowerASCII(path);
    dynamic_array<int> ids(kMemTempAlloc);
    // Scans the whole table, as a folder matches many different keys.
    const ResourceManager::range entries = manager->GetAll();
    for (ResourceManager::iterator i = entries.first; i != entries.second; ++i)
    {
        // The key lies at or below the path: a folder, its subfolders, or the key itself.
        if (StartsWithPath(std::string(i->first.c_str(), i->first.size()), lowered))
            ids.push_back(i->second.GetInstanceID());
    }
    for (int id : ids)
    {
        // Results follow the key order, and an object listed under two matching keys is returned
        // twice.
        if (Object* match = LoadEntry(*manager, id, classID))
            result.push_back(match);
    }
    return result;
}
