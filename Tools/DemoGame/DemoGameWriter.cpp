#include "Tools/DemoGame/DemoGameWriter.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Misc/RegisterAllClasses.h"

namespace
{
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

bool WriteMainData(const std::string& path, const DemoGameOptions& options, std::string* error)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, options.typeTrees);
    std::vector<Object*> managers;
    std::vector<Orvik::GameObject*> roots;
    SInt64 nextID = 1;

    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const int classID = context.m_ManagerClassIDs[slot];
        if (slot == options.omitManagerSlot || classID == -1)
            continue;
        Object* manager = ProduceObject(classID);
        if (manager == nullptr)
            continue;
        if (classID == CLASS_BuildSettings)
        {
            BuildSettings& build = static_cast<BuildSettings&>(*manager);
            build.levels = {"Assets/Demo.scene"};
            // The demo has no scripts that handle mouse events.
            build.usesOnMouseEvents = false;
        }
        managers.push_back(manager);
        writer.AddObject(nextID++, *manager);
    }

    for (int i = 0; i < options.sceneObjectCount; ++i)
    {
        Orvik::GameObject& root = CreateGameObject("Demo Object " + std::to_string(i), "Transform", nullptr);
        Orvik::GameObject& child = CreateGameObject("Demo Child " + std::to_string(i), "Transform", nullptr);
        child.GetTransform().SetParent(&root.GetTransform(), kKeepWorldPose);
        roots.push_back(&root);
        for (Orvik::GameObject* go : {&root, &child})
        {
            writer.AddObject(nextID++, *go);
            writer.AddObject(nextID++, go->GetTransform());
        }
    }

    if (options.corruptMainData)
        writer.GetOverrides().truncateFile = 40;
    const bool written = writer.WriteToFile(path, error);

    for (Orvik::GameObject* root : roots)
        DestroyObjectHighLevel(root, true);
    for (Object* manager : managers)
        DestroySingleObject(manager);
    return written;
}

bool WriteSharedAssets(const std::string& path, const DemoGameOptions& options, std::string* error)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, options.typeTrees);
    Object* preload = ProduceObject(CLASS_PreloadData);
    if (preload == nullptr)
    {
        if (error != nullptr)
            *error = "PreloadData cannot be produced";
        return false;
    }
    preload->SetName("");
    writer.AddObject(1, *preload);
    const bool written = writer.WriteToFile(path, error);
    DestroySingleObject(preload);
    return written;
}
} // namespace

void SetUpDemoGameWriter()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
        Orvik::GameObject::InitializeMessageIdentifiers();
    }
    ManagerContextInitializeClasses();
}

bool WriteDemoGameData(const std::string& dataFolder, const DemoGameOptions& options, std::string* error)
{
    if (!CreateDirectoryRecursive(dataFolder))
    {
        if (error != nullptr)
            *error = "cannot create " + dataFolder;
        return false;
    }
    return WriteMainData(AppendPathName(dataFolder, "mainData"), options, error) &&
           WriteSharedAssets(AppendPathName(dataFolder, "sharedassets0.assets"), options, error);
}
