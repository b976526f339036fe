// Fuzzes the wind from data: a tree wind asset and up to three wind zones read
// (each by the reader its input picks) are placed on active game objects; then
// for fuzzed boxes and times the tree wind manager gives and advances records
// (GetWindData, TickWind, Update), fills full and global-only property blocks
// from them, and the zones' and the zone list's forces are taken.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Fuzz/FuzzWindRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Each input is consumed front to back through one data/size cursor: a fixed header of choices and
// sixteen floats, a length-prefixed asset record, then for each zone a reader byte and another
// length-prefixed record. Initialize runs on each call and leaves early when InitializeFuzzEngine
// returns false. The wind manager is torn down and built again before the asset and zones are
// produced, so records start afresh. The step loop then drives that manager with two boxes, and
// the objects produced for the input are destroyed at the end.
void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    Orvik::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    // A time manager is registered only if the context has none, because the target later sets the
    // current time through GetTimeManager().
    if (GetTimeManagerPtr() == nullptr)
        SetManagerPtrInContext(ManagerContext::kTimeManager, Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
    FuzzTypeTreeOf(CLASS_WindZone);
    FuzzTypeTreeOf(CLASS_SpeedTreeWindAsset);
}

// The next record: its length (a 32-bit count, cut to what is left) and bytes.
bool NextRecord(const uint8_t*& data, size_t& size, const uint8_t*& record, size_t& length)
{
    // With fewer than four bytes left the cursor stays where it is and the outputs are untouched,
    // so callers must not use record or length after a false return.
    if (size < 4)
        return false;
    uint32_t stored;
    // Copied bytewise because the cursor can stand at an odd address after a record of odd length.
    std::memcpy(&stored, data, 4);
    data += 4;
    size -= 4;
    // A stored count of 100 with 30 bytes left gives a length of 30 and leaves size at 0, so a
    // record cannot reach past the input. A count of 0 is still a record, an empty one, and
    // returns true.
    length = stored < size ? stored : size;
    record = data;
    data += length;
    size -= length;
    return true;
}

// Takes the object down in order: deactivated while its components are still attached, then
// emptied, then destroyed itself. The zone goes with it, so pointers to that zone dangle
// afterwards.
void DestroyZoneObject(Orvik::GameObject& go)
{
    go.Deactivate(Orvik::kDeactivateDestroyHierarchy);
    while (go.GetComponentCount() > 0)
    {
        // Index 0 is taken each time because removal shrinks the list. The component is detached
        // before it is destroyed, so the object does not keep a pointer to freed memory.
        Orvik::Component& component = go.GetComponentAtIndex(0);
        Orvik::GameObject::RemoveComponentFromGameObjectInternal(component);
        DestroySingleObject(&component);
    }
    DestroySingleObject(&go);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    // The header reads below reach byte 4 + 64 = 68, so kFuzzWindHeaderSize has to be at least
    // that.
    if (size < kFuzzWindHeaderSize || WindManager::s_WindManager == nullptr)
        return 0;
    const uint8_t assetReader = data[0] % 4;
    // Bits 0-1 of data[1] give the zone count, bit 2 prepared and bit 3 globalOnly. For example
    // 0x0E gives a count of 2 (if the maximum allows it) with both flags set.
    const int zoneCount = (data[1] & 3) > kFuzzWindMaxZones ? kFuzzWindMaxZones : (data[1] & 3);
    const bool prepared = (data[1] & 4) != 0;
    const bool globalOnly = (data[1] & 8) != 0;
    const int steps = data[2] % (kFuzzWindMaxSteps + 1);
    float values[16];
    std::memcpy(values, data + 4, sizeof(values));
    // The floats are raw input bits, so boxes and times can hold NaN, infinities or negative
    // values. Values 0-11 make the two boxes and 12-15 the four times.
    const AABB boxes[2] = {AABB(Vector3f(values[0], values[1], values[2]), Vector3f(values[3], values[4], values[5])),
                           AABB(Vector3f(values[6], values[7], values[8]), Vector3f(values[9], values[10], values[11]))};
    const float* times = values + 12;
    data += kFuzzWindHeaderSize;
    size -= kFuzzWindHeaderSize;

    // A manager of this input's own: no record outlives it.
    DestroySpeedTreeWindManager();
    InitializeSpeedTreeWindManager();

    SpeedTreeWindAsset* asset =
        static_cast<SpeedTreeWindAsset*>(Object::Produce(CLASS_SpeedTreeWindAsset, 0, kMemBaseObject, kCreateRegistered));
    const uint8_t* record = nullptr;
    size_t length = 0;
    // Without a record the asset stays as Produce left it, and the run goes on.
    if (NextRecord(data, size, record, length))
        ReadFuzzedRecord(static_cast<FuzzRecordReader>(assetReader), FuzzTypeTreeOf(CLASS_SpeedTreeWindAsset), record, length,
                         [&](auto& read) { asset->VirtualRedirectTransfer(read); });

    std::vector<Orvik::GameObject*> objects;
    std::vector<WindZone*> zones;
    for (int i = 0; i < zoneCount && size >= 1; ++i)
    {
        const uint8_t zoneReader = data[0] % 4;
        ++data;
        --size;
        // Leaves before the zone is produced, so there is no half-built zone to clean up.
        if (!NextRecord(data, size, record, length))
            break;
        WindZone* zone = static_cast<WindZone*>(Object::Produce(CLASS_WindZone, 0, kMemBaseObject, kCreateRegistered));
        ReadFuzzedRecord(static_cast<FuzzRecordReader>(zoneReader), FuzzTypeTreeOf(CLASS_WindZone), record, length,
                         [&](auto& read) { zone->VirtualRedirectTransfer(read); });
        Orvik::GameObject& go = *static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
        go.Reset();
        Transform& transform = *static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
        transform.Reset();
        Orvik::GameObject::AddComponentInternal(go, transform);
        // Zones get distinct places and headings: zone 0 stands at (-4, 0, 0) unturned, zone 2 at
        // (4, 1, 4) turned by 1.4 about the y axis.
        transform.SetPosition(Vector3f(4.0f * i - 4.0f, 0.5f * i, 2.0f * i));
        transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f * i));
        Orvik::GameObject::AddComponentInternal(go, *zone);
        // Activated only once the transform and the zone are both attached.
        go.Activate();
        objects.push_back(&go);
        zones.push_back(zone);
    }

    SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
    LightweightSTWindInstance instances[2];
    MaterialPropertyBlock blocks[2];
    for (MaterialPropertyBlock& block : blocks)
        SpeedTreeWindManager::PrepareWindProperties(block, globalOnly);
    GetTimeManager().SetCurTime(times[0]);
    for (int step = 0; step <= steps; ++step)
    {
        // The four times are reused in turn with the step added, so step 5 uses times[1] + 5. As
        // they are arbitrary, time may also jump backwards between steps.
        const float time = times[step % 4] + static_cast<float>(step);
        for (int b = 0; b < 2; ++b)
        {
            // Each box keeps its own instance across the steps, and the returned record is used at
            // once to fill that box's block.
            SpeedTreeWindManager::WindData* windData = manager.TickWind(instances[b], boxes[b], *asset);
            (void)manager.GetWindData(boxes[b], *asset);
            SpeedTreeWindManager::FillWindProperties(blocks[b], prepared, globalOnly, windData, instances[b]);
            (void)WindManager::GetInstance().ComputeWindForce(boxes[b]);
            for (WindZone* zone : zones)
            {
                Vector4f v;
                (void)zone->ComputeWindVector(boxes[b], v);
                (void)zone->ComputeWindForce(boxes[b], time);
            }
        }
        MaterialPropertyBlock globalBlock;
        SpeedTreeWindManager::FillGlobalWindOnlyPropertiesFrom(globalBlock, blocks[0]);
        manager.Update(time);
        // A zone switched off half way lets the records calm down.
        if (step == steps / 2 && !zones.empty())
            zones.back()->SetEnabled(!zones.back()->GetEnabled());
    }

    for (Orvik::GameObject* go : objects)
        DestroyZoneObject(*go);
    DestroySingleObject(asset);
    return 0;
}
