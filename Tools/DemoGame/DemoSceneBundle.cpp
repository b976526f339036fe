/*
 * Builds a two-object scene in memory, serialises it, pairs it with a shared file holding a
 * preload object and the bundle description, and writes both to disk as one container. The scene
 * is complete before the shared file is begun, and the temporary objects are destroyed once their
 * bytes exist. A failure in the scene step or the disk step returns false.
 */
#include "Tools/DemoGame/DemoSceneBundle.h"

#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/BundleWriter/BundleWriter.h"

bool WriteDemoSceneBundle(const std::string& path, bool compressed, std::string* error)
{
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(false);
    SerializedFileWriter scene(kCurrentSerializedFileVersion, false, true);
    Orvik::GameObject& floor = CreateGameObject("Bonus Floor", "Transform", nullptr);
    Orvik::GameObject& tile = CreateGameObject("Bonus Tile", "Transform", nullptr);
    tile.GetTransform().SetParent(&floor.GetTransform(), kKeepWorldPose);
    SInt64 nextID = 1;
    // Numbers the floor 1 and its transform 2, then the tile 3 and its transform 4.
    for (Orvik::GameObject* go : {&floor, &tile})
    {
        scene.AddObject(nextID++, *go);
        scene.AddObject(nextID++, go->GetTransform());
    }
    std::vector<UInt8> sceneBytes;
    const bool sceneWritten = scene.Write(sceneBytes, error);
    DestroyObjectHighLevel(&floor, true);
    // Restored before the result is tested, so the failing return also leaves the flag as it was
    // found.
    SetIsWorldPlaying(wasPlaying);
    if (!sceneWritten)
        return false;

    BundleFileBuilder shared;
    Object* preload = PreloadData::PRODUCE(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(preload);
    shared.AddObject(1, *preload);
    BundleDescription description;
    description.assetBundleName = "bonus";
    description.isStreamedScene = true;
    description.container = {{"assets/scenes/bonus.scene", 0, 0, 0, 0}};
    shared.AddAssetBundle(description, 2);
    const std::vector<uint8_t> sharedBytes = shared.Write();
    DestroySingleObject(preload);

    ContainerOptions options;
    options.compressed = compressed;
    const std::vector<uint8_t> bytes =
        WriteBundleContainer("BuildPlayer-Bonus.sharedAssets", sharedBytes,
                             {{"BuildPlayer-Bonus", std::vector<uint8_t>(sceneBytes.begin(), sceneBytes.end())}}, options);
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close runs whenever the file was opened, even after a short write, and its own failure
    // counts too, since buffered bytes may first reach the disk there.
    if (file == nullptr || std::fclose(file) != 0 || !ok)
    {
        if (error != nullptr)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}
