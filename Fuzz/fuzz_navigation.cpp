// Fuzzes the navigation objects a project and its scenes store beside the
// nav mesh: byte 0 picks the object (0: the project's areas, 1: a scene's
// settings, 2: an agent) and the reader (byte 0 / 3). The areas are read,
// put in force and asked for every cost, name and lookup while an agent
// walks over a ground of two tiles; the settings are read (their asset
// reference replaced by a second ground or nothing) and woken,
// which loads that asset, then destroyed, which unloads it; an agent is read
// onto a game object over the ground, woken into the crowd, sent to a point
// and stepped, then its setters get values of the input and it steps again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/AI/AIModule.h"
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/NavMeshDataWriter/NavMeshDataWriter.h"

namespace
{
// A ground of two 8 x 8 tiles, x in [0, 16], z in [0, 8].
NavMeshData* MakeGround(const char* name)
{
    NavMeshFixture fixture;
    fixture.name = name;
    fixture.tiles = {MakeGridTile(0, 0, 8, 2), MakeGridTile(1, 0, 8, 2)};
    const std::vector<uint8_t> bytes = WriteNavMeshDataObject(fixture);
    NavMeshData* asset = FuzzMake<NavMeshData>(CLASS_NavMeshData);
    ReadFuzzedRecord(kFuzzReadStreamed, FuzzTypeTreeOf(CLASS_NavMeshData), bytes.data(), bytes.size(),
                     [&](auto& read) { asset->VirtualRedirectTransfer(read); });
    asset->AwakeFromLoad(kDefaultAwakeFromLoad);
    return asset;
}

NavMeshData* s_SceneGround = nullptr;
TimeManager* s_Time = nullptr;

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    Orvik::GameObject::InitializeMessageIdentifiers();
    // NavMeshSettings' class initialisation makes the navigation manager.
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    InitializeModule_AI();
    s_Time = FuzzMake<TimeManager>(CLASS_TimeManager);
    s_Time->Reset();
    s_Time->SetDeltaTimeHack(0.1f);
    SetManagerPtrInContext(ManagerContext::kTimeManager, s_Time);
    FuzzTypeTreeOf(CLASS_NavMeshData);
    FuzzTypeTreeOf(CLASS_NavMeshAreas);
    FuzzTypeTreeOf(CLASS_NavMeshSettings);
    FuzzTypeTreeOf(CLASS_NavMeshAgent);
    FuzzCheck(GetNavMeshManager().LoadData(*MakeGround("Ground")) >= 1);
    s_SceneGround = MakeGround("Scene ground");
}

void Frames(int count)
{
    NavMeshManager& manager = GetNavMeshManager();
    for (int frame = 0; frame < count; ++frame)
    {
        manager.Update();
        manager.UpdatePostScript();
    }
}

// An agent on the ground sent to the far tile; `prepare` may read its
// fields before it wakes.
template <class Prepare> void WalkAgent(Prepare&& prepare, const float* values, size_t valueCount)
{
    Orvik::GameObject& go = CreateGameObject("Fuzz Agent", "Transform", nullptr);
    go.Deactivate(Orvik::kDeactivateNormal);
    go.GetTransform().SetPosition(Vector3f(2.0f, 0.0f, 4.0f));
    NavMeshAgent* agent = FuzzMake<NavMeshAgent>(CLASS_NavMeshAgent);
    agent->Reset();
    prepare(*agent);
    go.AddComponentInternal(agent);
    go.Activate();
    agent->SetDestination(Vector3f(14.0f, 0.0f, 4.0f));
    Frames(4);
    if (valueCount >= 7)
    {
        agent->SetRadius(values[0]);
        agent->SetHeight(values[1]);
        agent->SetSpeed(values[2]);
        agent->SetAngularSpeed(values[3]);
        agent->SetAcceleration(values[4]);
        agent->SetStoppingDistance(values[5]);
        agent->SetBaseOffset(values[6]);
        Frames(3);
    }
    const Vector3f at = go.GetTransform().GetPosition();
    FuzzCheck(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    (void)agent->GetRemainingDistance();
    (void)agent->GetSteeringTarget();
    DestroyObjectHighLevel(&go);
}

void FuzzAreas(FuzzRecordReader reader, const uint8_t* data, size_t size)
{
    NavMeshAreas* areas = FuzzMake<NavMeshAreas>(CLASS_NavMeshAreas);
    areas->Reset();
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(CLASS_NavMeshAreas), data, size, [&](auto& read) { areas->VirtualRedirectTransfer(read); });
    areas->CheckConsistency();
    areas->AwakeFromLoad(kDefaultAwakeFromLoad);
    Object* previous = GetManagerPtrFromContext(ManagerContext::kNavMeshAreas);
    SetManagerPtrInContext(ManagerContext::kNavMeshAreas, areas);
    for (unsigned area = 0; area <= NavMeshAreas::kAreaCount; ++area)
        (void)areas->GetAreaCost(area);
    for (const OrvikStr& name : areas->GetAreaNames())
        FuzzCheck(areas->GetAreaFromName(name) >= 0);
    (void)areas->GetAreaFromName(OrvikStr("Default"));
    WalkAgent([](NavMeshAgent&) {}, nullptr, 0);
    SetManagerPtrInContext(ManagerContext::kNavMeshAreas, previous);
    DestroySingleObject(areas);
}

void FuzzSettings(FuzzRecordReader reader, const uint8_t* data, size_t size)
{
    NavMeshSettings* settings = FuzzMake<NavMeshSettings>(CLASS_NavMeshSettings);
    settings->Reset();
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(CLASS_NavMeshSettings), data, size,
                     [&](auto& read) { settings->VirtualRedirectTransfer(read); });
    // A stored reference names nothing of this process: the scene's ground
    // or nothing instead, by the record's length.
    settings->SetNavMeshData(size % 2 == 0 ? s_SceneGround : nullptr);
    Object* previous = GetManagerPtrFromContext(ManagerContext::kNavMeshSettings);
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, settings);
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    Frames(1);
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, previous);
    DestroySingleObject(settings);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 2)
        return 0;
    const uint8_t kind = data[0] % 3;
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>((data[0] / 3) % 4);
    ++data;
    --size;
    if (kind == 0)
        FuzzAreas(reader, data, size);
    else if (kind == 1)
        FuzzSettings(reader, data, size);
    else
    {
        // The last 28 bytes, when there are more, are the setters' values.
        float values[7] = {};
        const size_t valueCount = size > sizeof(values) ? 7 : 0;
        if (valueCount != 0)
        {
            std::memcpy(values, data + size - sizeof(values), sizeof(values));
            size -= sizeof(values);
        }
        WalkAgent(
            [&](NavMeshAgent& agent)
            {
                ReadFuzzedRecord(reader, FuzzTypeTreeOf(CLASS_NavMeshAgent), data, size,
                                 [&](auto& read) { agent.VirtualRedirectTransfer(read); });
                agent.CheckConsistency();
            },
            values, valueCount);
    }
    return 0;
}
