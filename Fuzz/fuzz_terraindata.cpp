// Fuzzes terrain data from data: the asset is read by the reader its input
// picks and woken (its base map built at 16 texels); then the height, normal
// and steepness queries run at fuzzed points, a delayed edit of a fuzzed
// rectangle is made and the invalid patches recomputed, the errors computed
// over the whole grid, and the base map built again. Last, two renderers over
// the data side by side choose their levels for a fuzzed camera point and
// factor, enforce the transitions across their seam and give every drawn
// patch its edge mask.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Fuzz/FuzzTerrainRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
RecordingGfxDevice* s_Device = nullptr;

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzRuntimeOnly))
        return;
    RegisterAllClasses();
    ClassRegistrationContext context;
    RegisterModuleClasses_Terrain(context);
    Object::InitializeAllClasses();
    InitializeStdConverters();
    Orvik::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    s_Device = new RecordingGfxDevice();
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    FuzzTypeTreeOf(CLASS_TerrainData);
}

volatile float g_Sink;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < kFuzzTerrainHeaderSize)
        return 0;
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>(data[0] % 4);
    float points[8];
    std::memcpy(points, data + 4, sizeof(points));
    uint16_t edit[4];
    std::memcpy(edit, data + 4 + sizeof(points), sizeof(edit));

    TerrainData* terrain = static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(CLASS_TerrainData), data + kFuzzTerrainHeaderSize, size - kFuzzTerrainHeaderSize,
                     [&](auto& read) { terrain->VirtualRedirectTransfer(read); });
    SplatDatabase& splats = terrain->GetSplatDatabase();
    // The alphamaps the wake-up makes are the target's to destroy; the stored
    // references name nothing of its own.
    const dynamic_array<PPtr<Texture2D>> stored(splats.GetAlphaTextureReferences());
    // The alphamaps and the base map at 16 texels, so that a run stays short.
    splats.Init(16, 16);
    terrain->CheckConsistency();
    terrain->AwakeFromLoadThreaded();
    terrain->AwakeFromLoad(kDefaultAwakeFromLoad);

    Heightmap& heightmap = terrain->GetHeightmap();
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        sum += heightmap.GetInterpolatedHeight(points[2 * i], points[2 * i + 1]);
        sum += heightmap.GetInterpolatedNormal(points[2 * i], points[2 * i + 1]).y;
        sum += heightmap.GetSteepness(points[2 * i], points[2 * i + 1]);
    }
    const AABB bounds = heightmap.GetBounds();
    sum += bounds.GetExtent().y;
    // A delayed edit of at most 64 × 64 samples anywhere near the grid.
    const int x = static_cast<int>(edit[0] % 1024) - 512;
    const int y = static_cast<int>(edit[1] % 1024) - 512;
    const int width = edit[2] % 65;
    const int height = edit[3] % 65;
    std::vector<float> values(static_cast<size_t>(width) * height, 0.5f);
    heightmap.GetHeights(x, y, width, height, values.data());
    heightmap.SetHeights(x, y, width, height, values.data(), true);
    dynamic_array<int> invalid(kMemTempAlloc);
    heightmap.RecomputeInvalidPatches(invalid);
    heightmap.PrecomputeError(0, 0, heightmap.GetWidth(), heightmap.GetHeight(), false);
    std::vector<SInt16> raw(static_cast<size_t>(width) * height);
    heightmap.ExtractRawHeightData(raw.data(), x, y, width, height);
    splats.RecalculateBasemap(false);
    {
        const Vector3f size = heightmap.GetSize();
        TerrainRenderer west(0, terrain, Vector3f(0.0f, 0.0f, 0.0f));
        TerrainRenderer east(0, terrain, Vector3f(size.x, 0.0f, 0.0f));
        west.SetNeighbors(nullptr, nullptr, &east, nullptr);
        east.SetNeighbors(&west, nullptr, nullptr, nullptr);
        const Vector3f camera(points[0] * size.x, points[1], points[2] * size.z);
        west.ChooseLevels(camera, int(edit[0] % 8), points[3], points[4]);
        east.ChooseLevels(camera, int(edit[1] % 8), points[3], points[5]);
        west.RenderStep2();
        east.RenderStep2();
        for (TerrainRenderer* renderer : {&west, &east})
            for (const QuadTreeNode& node : renderer->GetNodes())
                if (node.visibility == QuadTreeNode::kDrawn)
                    sum += float(renderer->CalculateEdgeMask(const_cast<QuadTreeNode&>(node)));
    }
    g_Sink = sum;

    std::vector<Object*> made;
    const dynamic_array<PPtr<Texture2D>>& now = splats.GetAlphaTextureReferences();
    for (size_t i = 0; i < now.size(); ++i)
        if (i >= stored.size() || now[i].GetInstanceID() != stored[i].GetInstanceID())
            if (Object* alphamap = Object::IDToPointer(now[i].GetInstanceID()))
                made.push_back(alphamap);
    DestroySingleObject(terrain);
    for (Object* alphamap : made)
        DestroySingleObject(alphamap);
    return 0;
}
