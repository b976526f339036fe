// Builds a game folder whose first scene holds one game object with the
// DownloadWaiter script component:
//     DownloadGameBuilder <data folder>
// The script reads the download's address and the way it waits from the
// environment. The Managed/ folder is copied from beside this program.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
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

    const std::vector<Object*> managers = ProduceGameManagers({"Assets/Download.scene"});
    for (Object* manager : managers)
        add(*manager);

    Orvik::GameObject& waiter = CreateGameObject("Waiter", "Transform", nullptr);
    MonoScript* script = static_cast<MonoScript*>(ProduceBuilderObject(CLASS_MonoScript));
    script->InitializeAndRegisterScript("", "DownloadWaiter", "", "Assembly-CSharp.dll", false);
    script->SetName("DownloadWaiter");
    add(*script);
    ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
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

    return WriteOneSceneGame(argv[1], WriteWaiterMainData);
}
