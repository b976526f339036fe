// Terrain details: the mesh of one 16 x 16 detail patch with four layers of
// eight objects a cell (waving grass meshes) against copying the generated
// mesh's vertex and index bytes; and the detail renderer's frame over a
// 256 x 256 grid of patches with collected patches, the camera moving along
// the terrain, against one plain loop over every patch's bounds testing the
// same distance and frustum. On the null device.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchTerrainDrawing.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"

namespace
{
void StartDetailBench()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    ScriptMapper& mapper = StartTerrainDrawingForBenchmarks();
    for (const char* name : {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "Hidden/TerrainEngine/Details/Vertexlit",
                             "Hidden/TerrainEngine/Details/WavingDoublePass"})
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(std::string("Shader \"") + name +
                          "\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { } } }");
        mapper.AddBuiltinShader(name, PPtr<Shader>(shader));
    }
    if (GetTimeManagerPtr() == nullptr)
        SetManagerPtrInContext(ManagerContext::kTimeManager, Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1920.0f, 1080.0f));
}

// Terrain data of the given side with a detail grid and `layers` quad
// prototypes of mode 2 (all over one small texture).
TerrainData& MakeDetailData(const char* name, float side, int resolution, int perPatch, int layers)
{
    StartDetailBench();
    TerrainData* data = static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
    data->SetName(name);
    Heightmap& heightmap = data->GetHeightmap();
    heightmap.SetResolution(65);
    heightmap.SetSize(Vector3f(side, 20.0f, side));
    std::vector<float> heights(65 * 65);
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 65; ++x)
            heights[y * 65 + x] = 0.3f + 0.1f * std::sin(0.3f * x) * std::cos(0.2f * y);
    heightmap.SetHeights(0, 0, 65, 65, heights.data(), false);
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    DetailDatabase& details = data->GetDetailDatabase();
    details.SetDetailResolution(resolution, perPatch);
    dynamic_array<DetailPrototype> prototypes(kMemTempAlloc);
    for (int i = 0; i < layers; ++i)
    {
        DetailPrototype quad;
        quad.prototypeTexture = PPtr<Texture2D>(texture);
        quad.renderMode = kDetailGrassMesh;
        prototypes.push_back(quad);
    }
    details.SetDetailPrototypes(prototypes);
    return *data;
}

// ---- one patch's mesh ------------------------------------------------------

TerrainData& DetailPatchData()
{
    static TerrainData& data = []() -> TerrainData&
    {
        TerrainData& made = MakeDetailData("Bench Detail Patch", 64.0f, 16, 16, 4);
        std::vector<int> counts(16 * 16, 8);
        for (int layer = 0; layer < 4; ++layer)
            made.GetDetailDatabase().SetLayer(0, 0, 16, 16, layer, counts.data());
        return made;
    }();
    return data;
}

void DetailMeshPatchEngine(benchmark::State& state)
{
    TerrainData& data = DetailPatchData();
    DetailDatabase& details = data.GetDetailDatabase();
    const Vector3f size = data.GetHeightmap().GetSize();
    uint32_t vertices = 0;
    for (auto _ : state)
    {
        Mesh* mesh = details.BuildMesh(0, 0, size, kDetailGrassMesh, 1.0f);
        vertices = mesh->GetVertexCount();
        benchmark::DoNotOptimize(mesh->GetVertexData().GetDataPtr());
        DestroySingleObject(mesh);
    }
    state.counters["vertices"] = double(vertices);
}

// The generated mesh's vertex and index bytes copied into buffers made for
// each copy, as a build makes its mesh.
void DetailMeshPatchMemcpy(benchmark::State& state)
{
    TerrainData& data = DetailPatchData();
    Mesh* mesh = data.GetDetailDatabase().BuildMesh(0, 0, data.GetHeightmap().GetSize(), kDetailGrassMesh, 1.0f);
    const VertexData& vertices = mesh->GetVertexData();
    const size_t vertexBytes = vertices.GetDataSize();
    const size_t indexBytes = size_t(mesh->GetTotalIndexCount()) * sizeof(uint16_t);
    const uint16_t* indices = static_cast<const Mesh*>(mesh)->GetSubMeshBuffer16(0);
    for (auto _ : state)
    {
        std::vector<uint8_t> vertexCopy(vertexBytes), indexCopy(indexBytes);
        std::memcpy(vertexCopy.data(), vertices.GetDataPtr(), vertexBytes);
        std::memcpy(indexCopy.data(), indices, indexBytes);
        benchmark::DoNotOptimize(vertexCopy.data());
        benchmark::DoNotOptimize(indexCopy.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = double(mesh->GetVertexCount());
    DestroySingleObject(mesh);
}

// ---- the renderer's frame over 256 x 256 patches ---------------------------

constexpr float kDetailSide = 2048.0f;
constexpr float kDetailViewDistance = 40.0f;
constexpr int kDetailCameraSteps = 1024;

struct DetailGrid
{
    TerrainData* data = nullptr;
    Camera* camera = nullptr;
    DetailRenderer* renderer = nullptr;
    // Every patch's bounds, for the plain loop.
    std::vector<AABB> bounds;
};

// One object in a cell of every patch; the camera flies along the terrain's
// middle looking along +x, one unit a frame (a new column of patches every
// eighth frame), back to its start after 1024 frames.
Vector3f DetailCameraAt(int step)
{
    return Vector3f(100.0f + float(step % kDetailCameraSteps), 12.0f, kDetailSide * 0.5f);
}

DetailGrid& Grid256()
{
    static DetailGrid* grid = []
    {
        DetailGrid* made = new DetailGrid();
        made->data = &MakeDetailData("Bench Detail Grid", kDetailSide, 256 * 8, 8, 1);
        DetailDatabase& details = made->data->GetDetailDatabase();
        const int n = details.GetResolution();
        std::vector<int> counts(size_t(n) * n, 0);
        for (int y = 3; y < n; y += 8)
            for (int x = 5; x < n; x += 8)
                counts[size_t(y) * n + x] = 1;
        details.SetLayer(0, 0, n, n, 0, counts.data());
        Orvik::GameObject& cameraObject = CreateGameObject("Bench Detail Camera", "Transform", "Camera", nullptr);
        made->camera = cameraObject.QueryComponent<Camera>();
        made->camera->SetFar(500.0f);
        cameraObject.GetTransform().SetRotation(EulerToQuaternion(Vector3f(Deg2Rad(10.0f), Deg2Rad(90.0f), 0.0f)));
        made->renderer = new DetailRenderer(PPtr<TerrainData>(made->data), Vector3f::zero);
        // The plain loop's bounds: those of each patch's mesh.
        const Vector3f size = made->data->GetHeightmap().GetSize();
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
            {
                Mesh* mesh = details.BuildMesh(x, y, size, kDetailGrassMesh, 1.0f);
                made->bounds.push_back(mesh != nullptr ? mesh->GetLocalAABB() : AABB(Vector3f::zero, Vector3f::zero));
                DestroySingleObject(mesh);
            }
        return made;
    }();
    return *grid;
}

void DetailRenderEngine(benchmark::State& state)
{
    DetailGrid& grid = Grid256();
    Transform& eye = grid.camera->GetComponent<Transform>();
    int step = 0;
    size_t drawn = 0;
    for (auto _ : state)
    {
        eye.SetPosition(DetailCameraAt(step++));
        grid.renderer->Render(*grid.camera, kDetailViewDistance, 0, 1.0f, true);
        drawn += grid.camera->GetIntermediateRenderers().GetRendererCount();
        grid.camera->ClearIntermediateRenderers();
    }
    state.counters["drawn"] = benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
}

// Every patch's bounds tested for distance and frustum in one loop.
void DetailRenderNaive(benchmark::State& state)
{
    DetailGrid& grid = Grid256();
    Transform& eye = grid.camera->GetComponent<Transform>();
    int step = 0;
    size_t drawn = 0;
    const float sqrDistance = kDetailViewDistance * kDetailViewDistance;
    std::vector<int> visible;
    visible.reserve(grid.bounds.size());
    for (auto _ : state)
    {
        const Vector3f camera = DetailCameraAt(step++);
        eye.SetPosition(camera);
        Plane planes[6];
        ExtractProjectionPlanes(grid.camera->GetWorldToClipMatrix(), planes);
        visible.clear();
        for (size_t i = 0; i < grid.bounds.size(); ++i)
            if (CalculateSqrDistance(camera, grid.bounds[i]) <= sqrDistance && IntersectAABBFrustumFull(grid.bounds[i], planes))
                visible.push_back(int(i));
        drawn += visible.size();
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["drawn"] = benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK(DetailMeshPatchEngine)->Name("terrain/detail_mesh_patch/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(DetailMeshPatchMemcpy)->Name("terrain/detail_mesh_patch/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(DetailRenderEngine)->Name("terrain/detail_render_256x256/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(DetailRenderNaive)->Name("terrain/detail_render_256x256/naive")->Unit(benchmark::kMicrosecond);
