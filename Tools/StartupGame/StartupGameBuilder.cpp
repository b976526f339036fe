// Builds a game folder whose first scene holds one game object with the
// StartupProbe script component, and whose start-up script manager lists the
// probe's static method OnGameStart (after a class the game does not have):
//     StartupGameBuilder <data folder>
// The Managed/ folder is copied from beside this program; it has no "etc"
// folder of its own.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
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
const char* const kScriptAssembly = "Assembly-CSharp.dll";
const char* const kProbeClass = "StartupProbe";

Object* ProduceObject(int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
    if (object != nullptr)
    {
        Object::AllocateAndAssignInstanceID(object);
        object->Reset();
    }
    return object;
}

// The game's start-up methods: a class the game lacks, then the probe's.
void ListStartupMethods(RuntimeInitializeOnLoadManager& startup)
{
    startup.m_AssemblyNames = {kScriptAssembly};
    startup.m_NamespaceNames = {""};
    RuntimeInitializeOnLoadManager::ClassInfo missing;
    missing.m_ClassName = "NoSuchStartupClass";
    missing.m_NumOfMethods = 1;
    missing.m_MethodIndex = 0;
    RuntimeInitializeOnLoadManager::ClassInfo probe;
    probe.m_ClassName = kProbeClass;
    probe.m_NumOfMethods = 1;
    probe.m_MethodIndex = 1;
    startup.m_ClassInfos = {missing, probe};
    RuntimeInitializeOnLoadManager::ClassMethodInfo missingMethod;
    missingMethod.m_ClassIndex = 0;
    missingMethod.m_MethodName = "OnGameStart";
    RuntimeInitializeOnLoadManager::ClassMethodInfo probeMethod;
    probeMethod.m_ClassIndex = 1;
    probeMethod.m_MethodName = "OnGameStart";
    probeMethod.m_OrderNumber = 1;
    startup.m_ClassMethodInfos = {missingMethod, probeMethod};
    startup.m_MethodExecutionOrders = {0, 1};
}

bool WriteMainData(const std::string& path, std::string* error)
{
    SetIsWorldPlaying(false);
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, false);
    SInt64 nextID = 1;

    std::vector<Object*> managers;
    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const int classID = context.m_ManagerClassIDs[slot];
        Object* manager = classID != -1 ? ProduceObject(classID) : nullptr;
        if (manager == nullptr)
            continue;
        if (classID == CLASS_MonoManager)
            static_cast<MonoManager&>(*manager).GetAssemblyNames() = {"OrvikEngine.dll", "OrvikEditor.dll", kScriptAssembly};
        if (classID == CLASS_BuildSettings)
        {
            static_cast<BuildSettings&>(*manager).levels = {"Assets/Startup.scene"};
            static_cast<BuildSettings&>(*manager).usesOnMouseEvents = false;
        }
        if (classID == CLASS_RuntimeInitializeOnLoadManager)
            ListStartupMethods(static_cast<RuntimeInitializeOnLoadManager&>(*manager));
        managers.push_back(manager);
        writer.AddObject(nextID++, *manager);
    }

    Orvik::GameObject& holder = CreateGameObject("Startup Probe", "Transform", nullptr);
    writer.AddObject(nextID++, holder);
    writer.AddObject(nextID++, holder.GetTransform());
    MonoScript* script = static_cast<MonoScript*>(ProduceObject(CLASS_MonoScript));
    script->InitializeAndRegisterScript("", kProbeClass, "", kScriptAssembly, false);
    script->SetName(kProbeClass);
    const SInt64 scriptID = nextID++;
    writer.AddObject(scriptID, *script);
    ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceObject(CLASS_ZeruVizorozud));
    behaviour->SetScriptInstanceID(script->GetInstanceID());
    holder.AddComponentInternal(behaviour);
    LocalSerializedObjectIdentifier scriptReference;
    scriptReference.localIdentifierInFile = scriptID;
    writer.AddObject(nextID++, *behaviour, static_cast<SInt16>(writer.AddScriptType(scriptReference)));

    const bool written = writer.WriteToFile(path, error);
    DestroyObjectHighLevel(&holder, true);
    DestroySingleObject(script);
    for (Object* manager : managers)
        DestroySingleObject(manager);
    return written;
}

bool WriteSharedAssets(const std::string& path, std::string* error)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, false);
    Object* preload = ProduceObject(CLASS_PreloadData);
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
    bool ok = CreateDirectoryRecursive(folder) && WriteMainData(AppendPathName(folder, "mainData"), &error) &&
              WriteSharedAssets(AppendPathName(folder, "sharedassets0.assets"), &error);
    if (ok && !failure)
    {
        std::filesystem::copy(self.parent_path() / "Managed", std::filesystem::path(folder) / "Managed",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, failure);
        ok = !failure;
    }
    if (!ok)
    {
        std::fprintf(stderr, "cannot write the game: %s\n", error.empty() ? failure.message().c_str() : error.c_str());
        return 1;
    }
    return 0;
}
