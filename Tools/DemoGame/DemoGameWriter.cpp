#include "Tools/DemoGame/DemoGameWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Umbra/UmbraModule.h"
#include "Tools/OcclusionTomeWriter/OcclusionTomeWriter.h"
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

// The time manager's stored fields ("Fixed Timestep", "Maximum Allowed
// Timestep", "m_TimeScale") read back with the given scale: the setter
// refuses the values the fixtures need.
void SetStoredTimeScale(TimeManager& time, float timeScale)
{
    const float fields[] = {time.GetFixedDeltaTime(), time.GetMaximumDeltaTime(), timeScale};
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(sizeof(fields));
    std::memcpy(bytes.data(), fields, sizeof(fields));
    ReadObjectFromVector(&time, bytes, kNoTransferInstructionFlags);
}

// A game object's data starts with its component count (little-endian).
bool PatchComponentCount(std::vector<UInt8>& bytes, UInt32 objectStart, SInt32 count, std::string* error)
{
    SInt32 stored = 0;
    if (static_cast<size_t>(objectStart) + sizeof(stored) > bytes.size())
    {
        if (error != nullptr)
            *error = "the game object lies outside the file";
        return false;
    }
    std::memcpy(&stored, bytes.data() + objectStart, sizeof(stored));
    if (stored != 1)
    {
        if (error != nullptr)
            *error = "the game object does not start with its component count";
        return false;
    }
    std::memcpy(bytes.data() + objectStart, &count, sizeof(count));
    return true;
}

bool WriteBytes(const std::string& path, const std::vector<UInt8>& bytes, std::string* error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && std::fclose(file) != 0)
        return false;
    if (!written && error != nullptr)
        *error = "cannot write " + path;
    return written;
}

bool WriteMainData(const std::string& path, const DemoGameOptions& options, std::string* error)
{
    // The objects are built to be written, not played (no script warnings).
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(false);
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
        if (classID == CLASS_QualitySettings && options.vSyncCount.has_value())
        {
            for (QualitySettings::QualitySetting& level : static_cast<QualitySettings&>(*manager).GetQualitySettingsMutable())
                level.vSyncCount = *options.vSyncCount;
        }
        if (classID == CLASS_PlayerSettings)
            static_cast<PlayerSettings&>(*manager).displayResolutionDialog = options.displayResolutionDialog;
        if (classID == CLASS_TimeManager && options.timeScale.has_value())
            SetStoredTimeScale(static_cast<TimeManager&>(*manager), *options.timeScale);
        if (classID == CLASS_MonoManager)
            static_cast<MonoManager&>(*manager).GetAssemblyNames() = {"OrvikEngine.dll", "OrvikEditor.dll", "Assembly-CSharp.dll"};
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

    SInt64 firstChildID = 0;
    for (int i = 0; i < options.sceneObjectCount; ++i)
    {
        if (i == 0)
            firstChildID = nextID + 2;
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

    // The level's occlusion data: two rooms joined by two doors, the second
    // closed, the static objects standing for no renderer (the demo has none),
    // and a view volume.
    OcclusionTomeDescription rooms = MakeTwoRoomsWithDoor(1);
    rooms.gates.push_back({rooms.gates[0].userID + 1, 0, 1, MinMaxAABB(Vector3f(-0.1f, 0, 2), Vector3f(0.1f, 3, 4))});
    SceneSettings::PVSPortalsArray portals;
    for (int door = 0; door < 2; ++door)
    {
        Orvik::GameObject& go = CreateGameObject("Demo Door " + std::to_string(door), "Transform", "OcclusionPortal", nullptr);
        OcclusionPortal* portal = go.QueryComponent<OcclusionPortal>();
        portal->SetIsOpen(door == 0);
        portals.push_back(PPtr<OcclusionPortal>(portal));
        roots.push_back(&go);
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, go.GetTransform());
        writer.AddObject(nextID++, *portal);
    }
    Orvik::GameObject& viewVolume = CreateGameObject("Demo View Volume", "Transform", "OcclusionArea", nullptr);
    roots.push_back(&viewVolume);
    writer.AddObject(nextID++, viewVolume);
    writer.AddObject(nextID++, viewVolume.GetTransform());
    writer.AddObject(nextID++, *viewVolume.QueryComponent<OcclusionArea>());
    SceneSettings* sceneSettings = static_cast<SceneSettings*>(ProduceObject(CLASS_SceneSettings));
    if (sceneSettings != nullptr)
    {
        const std::vector<uint8_t> tome = WriteOcclusionTome(rooms);
        sceneSettings->SetUmbraTome(SceneSettings::PVSObjectsArray(rooms.objects.size()), portals, tome.data(),
                                    static_cast<int>(tome.size()));
        managers.push_back(sceneSettings);
        writer.AddObject(nextID++, *sceneSettings);
    }

    // With scripts, the first root object carries the demo's logging script
    // and the script that drives the demo through the scripting interface.
    std::vector<MonoScript*> scripts;
    if (!options.managedFolder.empty() && !roots.empty())
    {
        for (const char* className : {"DemoLogger", "DemoDriver"})
        {
            MonoScript* added = static_cast<MonoScript*>(ProduceObject(CLASS_MonoScript));
            added->InitializeAndRegisterScript("", className, "", "Assembly-CSharp.dll", false);
            added->SetName(className);
            const SInt64 scriptID = nextID++;
            writer.AddObject(scriptID, *added);
            ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceObject(CLASS_ZeruVizorozud));
            behaviour->SetScriptInstanceID(added->GetInstanceID());
            roots[0]->AddComponentInternal(behaviour);
            LocalSerializedObjectIdentifier reference;
            reference.localIdentifierInFile = scriptID;
            writer.AddObject(nextID++, *behaviour, static_cast<SInt16>(writer.AddScriptType(reference)));
            scripts.push_back(added);
        }
    }

    if (options.corruptMainData)
        writer.GetOverrides().truncateFile = 40;
    bool written;
    if (options.firstChildComponentCount.has_value() && firstChildID != 0)
    {
        std::vector<UInt8> bytes;
        written = writer.Write(bytes, error) &&
                  PatchComponentCount(bytes, writer.GetLastObjectStart(firstChildID), *options.firstChildComponentCount, error) &&
                  WriteBytes(path, bytes, error);
    }
    else
        written = writer.WriteToFile(path, error);

    for (Orvik::GameObject* root : roots)
        DestroyObjectHighLevel(root, true);
    for (Object* manager : managers)
        DestroySingleObject(manager);
    for (MonoScript* script : scripts)
        DestroySingleObject(script);
    SetIsWorldPlaying(wasPlaying);
    return written;
}

bool CopyManagedFolder(const std::string& from, const std::string& to, std::string* error)
{
    if (from.empty())
        return true;
    std::error_code failure;
    std::filesystem::create_directories(to, failure);
    if (!failure)
        std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                              failure);
    if (failure && error != nullptr)
        *error = "cannot copy " + from + " to " + to + ": " + failure.message();
    return !failure;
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
    // The scene settings load their occlusion data through the module.
    if (GetIUmbra() == nullptr)
        InitializeUmbraModule();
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
           WriteSharedAssets(AppendPathName(dataFolder, "sharedassets0.assets"), options, error) &&
           CopyManagedFolder(options.managedFolder, AppendPathName(dataFolder, "Managed"), error);
}
