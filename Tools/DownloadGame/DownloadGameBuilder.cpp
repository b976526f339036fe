// Builds a game folder whose first scene holds one game object with the
// DownloadWaiter script component:
//     DownloadGameBuilder <data folder>
// The script reads the download's address and the way it waits from the
// environment. The Managed/ folder is copied from beside this program.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
Object* ProduceWaiterGameObject(int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
    if (object != nullptr)
    {
        Object::AllocateAndAssignInstanceID(object);
        object->Reset();
    }
    return object;
}

bool WriteWaiterMainData(const std::string& path, std::string* error)
{
    SetIsWorldPlaying(false);
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, false);
    std::map<int, SInt64> localIDs;
    writer.SetReferenceResolver(
        [&localIDs](int instanceID)
        {
            const auto found = localIDs.find(instanceID);
            return LocalSerializedObjectIdentifier{0, found != localIDs.end() ? found->second : 0};
        });
    SInt64 nextID = 1;
    const auto add = [&](Object& object, SInt16 scriptIndex = -1)
    {
        localIDs[object.GetInstanceID()] = nextID;
        writer.AddObject(nextID++, object, scriptIndex);
    };

    std::vector<Object*> managers;
    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const int classID = context.m_ManagerClassIDs[slot];
        Object* manager = classID != -1 ? ProduceWaiterGameObject(classID) : nullptr;
        if (manager == nullptr)
            continue;
        if (classID == CLASS_MonoManager)
            static_cast<MonoManager&>(*manager).GetAssemblyNames() = {"OrvikEngine.dll", "OrvikEditor.dll", "Assembly-CSharp.dll"};
        if (classID == CLASS_BuildSettings)
        {
            static_cast<BuildSettings&>(*manager).levels = {"Assets/Download.scene"};
            static_cast<BuildSettings&>(*manager).usesOnMouseEvents = false;
        }
        managers.push_back(manager);
        add(*manager);
    }

    Orvik::GameObject& waiter = CreateGameObject("Waiter", "Transform", nullptr);
    MonoScript* script = static_cast<MonoScript*>(ProduceWaiterGameObject(CLASS_MonoScript));
    script->InitializeAndRegisterScript("", "DownloadWaiter", "", "Assembly-CSharp.dll", false);
    script->SetName("DownloadWaiter");
    add(*script);
    ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceWaiterGameObject(CLASS_ZeruVizorozud));
    behaviour->SetScriptInstanceID(script->GetInstanceID());
    waiter.AddComponentInternal(behaviour);
    add(waiter);
    add(waiter.GetTransform());
    LocalSerializedObjectIdentifier scriptReference;
    scriptReference.localIdentifierInFile = localIDs[script->GetInstanceID()];
    add(*behaviour, static_cast<SInt16>(writer.AddScriptType(scriptReference)));

    const bool written = writer.WriteToFile(path, error);
    DestroyObjectHighLevel(&waiter, true);
    DestroySingleObject(script);
    for (Object* manager : managers)
        DestroySingleObject(manager);
    return written;
}

bool WriteWaiterSharedAssets(const std::string& path, std::string* error)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, false);
    Object* preload = ProduceWaiterGameObject(CLASS_PreloadData);
    if (preload == nullptr)
        return false;
    preload->SetName("");
    writer.AddObject(1, *preload);
    const bool written = writer.WriteToFile(path, error);
    DestroySingleObject(preload);
    return written;
}
} // namespace

int main(int argc, char** argv)
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    MemoryManager::StaticInitialize();
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    Orvik::GameObject::InitializeMessageIdentifiers();
    ManagerContextInitializeClasses();

    const std::string folder = argv[1];
    std::string error;
    std::error_code failure;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    bool ok = CreateDirectoryRecursive(folder) && WriteWaiterMainData(AppendPathName(folder, "mainData"), &error) &&
              WriteWaiterSharedAssets(AppendPathName(folder, "sharedassets0.assets"), &error);
    if (ok && !failure)
    {
        std::filesystem::copy(self.parent_path() / "Managed", std::filesystem::path(folder) / "Managed",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, failure);
        ok = !failure;
    }
    if (!ok)
    {
        std::fprintf(stderr, "cannot write the game: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
