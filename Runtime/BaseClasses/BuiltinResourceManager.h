// The built-in resources: engine-supplied assets (default shaders, the
// default font, primitive meshes, the default GUI skin, a few textures and
// scripts) kept in one serialized file that the player ships. Each is known
// by name and class; a request reads its object from the file on first use.
// Main-thread state.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;

// The resource file as the persistent manager knows it; the player maps this
// name onto the copy in its own folder.
extern const char* const kResourcePath;

class BuiltinResourceManager
{
public:
    // One row of the table.
    struct Resource
    {
        // Points at text that lives as long as the process.
        const char* name;
        int classID;
        SInt64 fileID;
        // Assigned when the row is registered, before anything is loaded.
        int cachedInstanceID;
    };

    BuiltinResourceManager();

    // Create (once) and free the one instance (start-up registry).
    static void StaticInitialize();
    static void StaticDestroy();

    // Builds the table of the instance; graphics start-up calls it once.
    static void InitializeAllResources();
    static bool AreResourcesInitialized();

    // Sets the resource file, registers every built-in row and sorts the table.
    void InitializeResources();
    // Append one row without sorting again. `name` must outlive the manager.
    void RegisterResource(SInt64 fileID, const char* name, const char* className);
    void RegisterShader(SInt64 fileID, const char* name);
    // Returns the row's instance ID.
    int RegisterResourceInternal(SInt64 fileID, const char* name, const char* className);

    // The instance ID of the row with exactly this name and class, or 0.
    int GetResourceInstanceID(int classID, const std::string& name) const;
    // The row's object, read from the resource file when it is not loaded;
    // null with an error when there is no such row or it cannot be read.
    Object* GetResource(int classID, const std::string& name);
    // GetResource of every row, in table order.
    std::vector<Object*> GetAllResources();
    // Destroys the loaded objects of every row, then empties the table.
    void DestroyAllResources();

    const dynamic_array<Resource>& GetResourcesInternal() const { return m_Resources; }
    const std::string& GetResourcePath() const { return m_ResourcePath; }

private:
    dynamic_array<Resource> m_Resources;
    std::string m_ResourcePath;
};

extern BuiltinResourceManager* gBuiltinResourceManager;
BuiltinResourceManager& GetBuiltinResourceManager();

// A script's request for a built-in resource of a class: an empty path raises
// the argument error "Invalid path" and gives null.
Object* GetScriptingBuiltinResource(int classID, const std::string& path);
