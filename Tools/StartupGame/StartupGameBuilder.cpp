// Builds a game folder whose first scene holds one game object with the
// StartupProbe script component, and whose start-up script manager lists the
// probe's static method OnGameStart (after a class the game does not have):
//     StartupGameBuilder <data folder>
// The Managed/ folder is copied from beside this program; it has no "etc"
// folder of its own.
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
const char* const kScriptAssembly = "Assembly-CSharp.dll";
const char* const kProbeClass = "StartupProbe";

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

    const std::vector<Object*> managers = ProduceGameManagers({"Assets/Startup.scene"}, kScriptAssembly);
    for (Object* manager : managers)
    {
        if (manager->GetClassID() == CLASS_RuntimeInitializeOnLoadManager)
            ListStartupMethods(static_cast<RuntimeInitializeOnLoadManager&>(*manager));
        writer.AddObject(nextID++, *manager);
    }

    Orvik::GameObject& holder = CreateGameObject("Startup Probe", "Transform", nullptr);
    writer.AddObject(nextID++, holder);
    writer.AddObject(nextID++, holder.GetTransform());
    MonoScript* script = static_cast<MonoScript*>(ProduceBuilderObject(CLASS_MonoScript));
    script->InitializeAndRegisterScript("", kProbeClass, "", kScriptAssembly, false);
    script->SetName(kProbeClass);
    const SInt64 scriptID = nextID++;
    writer.AddObject(scriptID, *script);
    ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
    behaviour->SetScriptInstanceID(script->GetInstanceID());
    holder.AddComponentInternal(behaviour);
    LocalSerializedObjectIdentifier scriptReference;
    scriptReference.localIdentifierInFile = scriptID;
    writer.AddObject(nextID++, *behaviour, static_cast<SInt16>(writer.AddScriptType(scriptReference)));

    const bool written = writer.WriteToFile(path, error);
    DestroyObjectHighLevel(&holder, true);
    DestroySingleObject(script);
    DestroyBuilderObjects(managers);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    // The data folder is never an option ("--help" would become a folder).
    if (argc != 2 || argv[1][0] == '-')
    {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    StartGameBuilderEngine();

    return WriteOneSceneGame(argv[1], WriteMainData);
}
