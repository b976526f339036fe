// Builds a game folder of two scenes for the scene-load tests:
//     SceneLoadGameBuilder <data folder> [--no-type-trees] [--filler-objects <n>] [--hold-load]
// The first scene ("mainData" with "sharedassets0.assets") holds the global
// managers, a game object with the SceneLoadDriver script, which loads the
// second scene, and one with the SceneLoadTarget script; the second scene
// ("level0" with "sharedassets1.assets") holds a game object with the
// SceneLoadTarget script (its script asset stored in the scene file) and n
// plain game objects (0 by default) that make its load take longer.
// --no-type-trees leaves the type trees out of the files, as a player build
// does. --hold-load puts the SceneLoadHolder script in the driver's place: it
// holds the second scene's activation once the scene is read. The Managed/
// folder is copied from beside this program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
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
const int kMaxFillerObjects = 1000000;

// The objects of one file being written, destroyed when it is done.
class SceneFile
{
public:
    explicit SceneFile(bool typeTrees) : m_Writer(kCurrentSerializedFileVersion, false, typeTrees)
    {
        // References between this file's objects, looked up by instance ID
        // (the writer's own resolver searches its objects one by one).
        m_Writer.SetReferenceResolver(
            [this](int instanceID)
            {
                const auto found = m_LocalIDs.find(instanceID);
                return LocalSerializedObjectIdentifier{0, found != m_LocalIDs.end() ? found->second : 0};
            });
    }
    ~SceneFile()
    {
        for (Orvik::GameObject* root : m_Roots)
            DestroyObjectHighLevel(root, true);
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }

    void AddObject(Object& object, SInt16 scriptIndex = -1)
    {
        m_LocalIDs[object.GetInstanceID()] = m_NextID;
        m_Writer.AddObject(m_NextID++, object, scriptIndex);
    }

    // A kept object that is not a game object (managers, script assets).
    void AddOwnedObject(Object& object)
    {
        m_Objects.push_back(&object);
        AddObject(object);
    }

    Orvik::GameObject& AddGameObject(const std::string& name)
    {
        Orvik::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Roots.push_back(&go);
        AddObject(go);
        AddObject(go.GetTransform());
        return go;
    }

    // A script component of the given class on the game object, its script
    // asset stored in this file.
    void AddScript(Orvik::GameObject& go, const char* className)
    {
        MonoScript* script = static_cast<MonoScript*>(ProduceBuilderObject(CLASS_MonoScript));
        script->InitializeAndRegisterScript("", className, "", "Assembly-CSharp.dll", false);
        script->SetName(className);
        const SInt64 scriptID = m_NextID;
        AddOwnedObject(*script);
        ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
        behaviour->SetScriptInstanceID(script->GetInstanceID());
        go.AddComponentInternal(behaviour);
        LocalSerializedObjectIdentifier reference;
        reference.localIdentifierInFile = scriptID;
        AddObject(*behaviour, static_cast<SInt16>(m_Writer.AddScriptType(reference)));
    }

    bool Write(const std::string& path, std::string* error) { return m_Writer.WriteToFile(path, error); }

private:
    SerializedFileWriter m_Writer;
    SInt64 m_NextID = 1;
    std::unordered_map<int, SInt64> m_LocalIDs;
    std::vector<Orvik::GameObject*> m_Roots;
    std::vector<Object*> m_Objects;
};

bool WriteFirstScene(const std::string& path, bool typeTrees, bool holdLoad, std::string* error)
{
    SceneFile file(typeTrees);
    for (Object* manager : ProduceGameManagers({"Assets/First.scene", "Assets/Second.scene"}))
        file.AddOwnedObject(*manager);
    file.AddScript(file.AddGameObject("Scene Loader"), holdLoad ? "SceneLoadHolder" : "SceneLoadDriver");
    file.AddScript(file.AddGameObject("First Scene Object"), "SceneLoadTarget");
    return file.Write(path, error);
}

bool WriteSecondScene(const std::string& path, bool typeTrees, int fillerObjects, std::string* error)
{
    SceneFile file(typeTrees);
    file.AddScript(file.AddGameObject("Second Scene Object"), "SceneLoadTarget");
    for (int i = 0; i < fillerObjects; ++i)
        file.AddGameObject("Filler " + std::to_string(i));
    return file.Write(path, error);
}

} // namespace

int main(int argc, char** argv)
{
    bool typeTrees = true;
    bool holdLoad = false;
    int fillerObjects = 0;
    // The data folder is never an option ("--help" would become a folder).
    bool usage = argc < 2 || argv[1][0] == '-';
    for (int i = 2; i < argc && !usage; ++i)
    {
        if (std::strcmp(argv[i], "--no-type-trees") == 0)
            typeTrees = false;
        else if (std::strcmp(argv[i], "--hold-load") == 0)
            holdLoad = true;
        else if (std::strcmp(argv[i], "--filler-objects") == 0 && i + 1 < argc)
        {
            fillerObjects = std::atoi(argv[++i]);
            usage = fillerObjects < 0 || fillerObjects > kMaxFillerObjects;
        }
        else
            usage = true;
    }
    if (usage)
    {
        std::fprintf(stderr, "usage: %s <data folder> [--no-type-trees] [--filler-objects <n>] [--hold-load]\n", argv[0]);
        return 2;
    }
    StartGameBuilderEngine();

    const std::string folder = argv[1];
    std::string error;
    bool ok = CreateDirectoryRecursive(folder) && WriteFirstScene(AppendPathName(folder, "mainData"), typeTrees, holdLoad, &error) &&
              WriteEmptySharedAssets(AppendPathName(folder, "sharedassets0.assets"), typeTrees, &error) &&
              WriteSecondScene(AppendPathName(folder, "level0"), typeTrees, fillerObjects, &error) &&
              WriteEmptySharedAssets(AppendPathName(folder, "sharedassets1.assets"), typeTrees, &error);
    ok = ok && CopyBuilderManagedFolder(folder, &error);
    if (!ok)
    {
        std::fprintf(stderr, "cannot write the game: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
