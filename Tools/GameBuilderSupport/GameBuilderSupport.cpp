/*
 * Supplies what the game builders share: starting the engine, producing and destroying objects,
 * and writing the files around a builder's own scene data. StartGameBuilderEngine has to run
 * first, since the other steps produce engine objects. WriteOneSceneGame then controls the order,
 * calling back into the builder for mainData before it adds the shared assets and the Managed
 * folder. Produced objects stay with the caller until they are destroyed explicitly.
 */
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"

#include <cstdio>
#include <filesystem>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/StaticModules.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

// The order matters: the thread ID and memory manager are set up before the registered
// initializers run, and classes are registered before they are initialized. Meant to be called
// once, at the start of main.
void StartGameBuilderEngine()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    ProvideStaticallyLinkedModules();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    Orvik::GameObject::InitializeMessageIdentifiers();
    ManagerContextInitializeClasses();
    // The objects are built to be written, not played.
    SetIsWorldPlaying(false);
}

// Returns null when the class cannot be produced. Otherwise the object has an instance ID, which
// the builders use as the key for local file IDs, and the default values set by Reset.
Object* ProduceBuilderObject(int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
    if (object != nullptr)
    {
        Object::AllocateAndAssignInstanceID(object);
        object->Reset();
    }
    return object;
}

// Follows the slot order of the manager context but skips slots without a class or whose class
// cannot be produced. An index in the result is therefore not a slot number.
std::vector<Object*> ProduceGameManagers(const std::vector<std::string>& levels, const char* scriptAssembly)
{
    std::vector<Object*> managers;
    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const int classID = context.m_ManagerClassIDs[slot];
        Object* manager = classID != -1 ? ProduceBuilderObject(classID) : nullptr;
        if (manager == nullptr)
            continue;
        // Replaces the whole list, with the script assembly last, after the two engine assemblies.
        if (classID == CLASS_MonoManager)
            static_cast<MonoManager&>(*manager).GetAssemblyNames() = {"OrvikEngine.dll", "OrvikEditor.dll", scriptAssembly};
        if (classID == CLASS_BuildSettings)
        {
            BuildSettings& build = static_cast<BuildSettings&>(*manager);
            build.levels = levels;
            build.usesOnMouseEvents = false;
        }
        managers.push_back(manager);
    }
    return managers;
}

// The vector keeps its pointers, which must not be used afterwards.
void DestroyBuilderObjects(const std::vector<Object*>& objects)
{
    for (Object* object : objects)
        DestroySingleObject(object);
}

// Writes a file whose one object, with ID 1, is a PreloadData left at its defaults. error must
// point to a string, as it is assigned without a check.
bool WriteEmptySharedAssets(const std::string& path, bool typeTrees, std::string* error)
{
    Object* preload = ProduceBuilderObject(CLASS_PreloadData);
    if (preload == nullptr)
    {
        *error = "PreloadData cannot be produced";
        return false;
    }
    preload->SetName("");
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, typeTrees);
    writer.AddObject(1, *preload);
    const bool written = writer.WriteToFile(path, error);
    DestroySingleObject(preload);
    return written;
}

bool CopyBuilderManagedFolder(const std::string& folder, std::string* error)
{
    std::error_code failure;
    // On Linux this link names the running program, so Managed is found beside it whatever the
    // working directory is. If the link cannot be read, the copy is skipped and that failure is
    // the one reported.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (!failure)
        std::filesystem::copy(self.parent_path() / "Managed", std::filesystem::path(folder) / "Managed",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, failure);
    if (failure)
        *error = "cannot copy the Managed folder: " + failure.message();
    return !failure;
}

int WriteOneSceneGame(const std::string& folder,
                      const std::function<bool(const std::string& mainDataPath, std::string* error)>& writeMainData)
{
    std::string error;
    // The folder must exist before anything is written into it. The chain stops at the first step
    // that fails, so error is not overwritten by a later one. The result serves directly as the
    // program's exit status, 0 or 1.
    const bool ok = CreateDirectoryRecursive(folder) && writeMainData(AppendPathName(folder, "mainData"), &error) &&
                    WriteEmptySharedAssets(AppendPathName(folder, "sharedassets0.assets"), false, &error) &&
                    CopyBuilderManagedFolder(folder, &error);
    if (!ok)
    {
        std::fprintf(stderr, "cannot write the game: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
