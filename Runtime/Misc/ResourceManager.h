// The Resources-folder table (class 147, manager-context slot 12): each
// asset a script loads by path, under its lower-case path, and for each
// listed asset the objects it needs, so that a load by path brings them in.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

class ResourceManager : public GlobalGameManager
{
public:
    struct Dependency
    {
        PPtr<Object> object;
        std::vector<PPtr<Object>, stl_allocator<PPtr<Object>, kMemResourceId>> dependencies;

        static const char* GetTypeString() { return "ResourceManager_Dependency"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    // Keys compare byte-wise; equal keys keep the order they were read in.
    typedef std::multimap<OrvikStr, PPtr<Object>, std::less<OrvikStr>,
                          stl_allocator<std::pair<const OrvikStr, PPtr<Object>>, kMemResourceId>>
        Container;
    typedef Container::const_iterator iterator;
    typedef std::pair<iterator, iterator> range;
    typedef std::vector<Dependency, stl_allocator<Dependency, kMemResourceId>> DependencyContainer;

    ResourceManager(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~ResourceManager() override;

    // The entries whose key equals `path` with A to Z lower-cased.
    range GetPathRange(const std::string& path) const;
    range GetAll() const { return range(m_Container.begin(), m_Container.end()); }

    // Appends the object and everything it needs, depth first, each ID once.
    void FindDependencies(int instanceID, dynamic_array<int>& list) const;
    // Loads what the object needs: its scripts first, then everything else.
    void PreloadDependencies(int instanceID);
    void ClearDependencyInfo() { m_DependentAssets.clear(); }

    // Building the table in code (tests, tools); the dependency records are
    // kept sorted as after a read.
    void AddResource(const std::string& path, int instanceID);
    void AddDependencyInfo(int instanceID, const std::vector<int>& dependencies);

    const Container& GetContainer() const { return m_Container; }
    const DependencyContainer& GetDependentAssets() const { return m_DependentAssets; }

    // Listing an asset here keeps nothing loaded.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    int GetClassIDVirtualInternal() const override { return CLASS_ResourceManager; }
    static int GetClassIDStatic() { return CLASS_ResourceManager; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    const Dependency* FindDependencyRecord(int instanceID) const;
    void SortDependencies();

    Container m_Container;
    DependencyContainer m_DependentAssets;
};

// The manager in context slot 12, or null.
ResourceManager* GetResourceManagerPtr();
// The manager in context slot 12; it must exist.
ResourceManager& GetResourceManager();

// The script calls "Resources.Load" and "Resources.LoadAll", with a class ID
// in place of the script type: the listed object when it is of the class,
// else (for a game object) its first component of the class. Dependencies
// are loaded first; unreadable entries are skipped.
Object* ResourcesLoad(const std::string& path, int classID);
std::vector<Object*> ResourcesLoadAll(const std::string& path, int classID);
