// Terrain trees: a camera's frame of choosing and setting up the mesh trees of
// a forest of 100,000 trees through the tree renderer's spatial tree, with the
// camera standing in the middle of the forest, against one plain loop over
// every instance computing the same distances, classes and per-tree
// properties; and the billboard mesh of 10,000 trees with its indices against
// copying the same vertex and index bytes. On the null device (no render
// textures there: trees are meshes up to the billboard distance).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchTerrainDrawing.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Builds one forest on first use and times two pairs of benchmarks on it. MakeForest registers the
// shaders, then makes the terrain data, a prefab, the instances, a camera, a wind zone and finally
// the renderer; Forest100k keeps the result for the whole process. The frame pair runs
// TreeRenderer::Render against a hand-written loop over the same instances. The mesh pair fills
// one billboard mesh from a fixed list of tree indices and compares that with copying the mesh's
// bytes.
const float kForestSide = 1000.0f;
const float kTreeDistance = 200.0f;
const float kBillboardDistance = 50.0f;
const float kCrossFade = 10.0f;

// A 1000 x 100 x 1000 terrain's tree database with one mesh-tree prototype
// (a 2 x 10 x 2 mesh, bend factor 0.5), its trees scattered evenly with a
// fixed seed, and a camera standing in the middle looking along +x.
struct Forest
{
    // Filled in by MakeForest and not deleted here, so references to the forest stay usable until
    // the process ends.
    TerrainData* data = nullptr;
    Camera* camera = nullptr;
    TreeRenderer* renderer = nullptr;

    TreeDatabase& Trees() const { return data->GetTreeDatabase(); }
};

// The extra text lands after the SubShader but inside the Shader braces, where a Dependency clause
// belongs. An empty extra leaves a shader with one empty pass.
Shader& AddShader(ScriptMapper& mapper, const std::string& name, const std::string& extra)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    shader->SetScript("Shader \"" + name + "\" { SubShader { Pass { } } " + extra + " }");
    mapper.AddBuiltinShader(name, PPtr<Shader>(shader));
    return *shader;
}

Forest& MakeForest(size_t treeCount)
{
    ScriptMapper& mapper = StartTerrainDrawingForBenchmarks();
    // Registered before the tree shader, so the name in that shader's Dependency clause already
    // exists when its script is set.
    AddShader(mapper, "Bench/Tree Billboard", "");
    Shader& leaves = AddShader(mapper, "Bench/Tree", "Dependency \"BillboardShader\" = \"Bench/Tree Billboard\"");
    AddShader(mapper, "Hidden/TerrainEngine/BillboardTree", "");
    // The naive loop reads the time since level load for its sway, so a time manager has to exist
    // by then.
    if (GetTimeManagerPtr() == nullptr)
        SetManagerPtrInContext(ManagerContext::kTimeManager, Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1920.0f, 1080.0f));

    Forest* forest = new Forest();
    forest->data = static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
    forest->data->SetName("Bench Forest");
    Heightmap& heightmap = forest->data->GetHeightmap();
    heightmap.SetResolution(33);
    heightmap.SetSize(Vector3f(kForestSide, 100.0f, kForestSide));

    Orvik::GameObject& prefab = CreateGameObject("Bench Pine", "Transform", nullptr);
    prefab.SetIsPersistent(true);
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    // Centre and half extents: the box runs from y = 0 to y = 10 and is 2 wide and deep. Only
    // bounds are given here, no vertices, since choosing and setting up trees is what gets timed.
    mesh->SetLocalAABB(AABB(Vector3f(0.0f, 5.0f, 0.0f), Vector3f(1.0f, 5.0f, 1.0f)));
    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    material->Reset();
    material->SetShader(&leaves);
    material->AwakeFromLoad(kAwakeCreatedFromCode);
    static_cast<MeshFilter*>(ProduceAndAddComponent(prefab, CLASS_MeshFilter, nullptr))->SetSharedMesh(PPtr<Mesh>(mesh));
    Renderer& meshRenderer = *static_cast<Renderer*>(ProduceAndAddComponent(prefab, CLASS_MeshRenderer, nullptr));
    meshRenderer.SetMaterialCount(1);
    meshRenderer.SetMaterial(PPtr<Material>(material), 0);

    dynamic_array<TreePrototype> prototypes(kMemTempAlloc);
    TreePrototype prototype;
    // The prefab already has its mesh and material when the database receives it. The naive loop
    // later takes bounds, bend factor and tree width from the database's own prototype record, not
    // from this local.
    prototype.prefab = PPtr<Orvik::GameObject>(&prefab);
    prototype.bendFactor = 0.5f;
    prototypes.push_back(prototype);
    forest->Trees().SetTreePrototypes(prototypes);

    uint32_t seed = 12345u;
    auto next = [&seed]
    {
        // A linear congruential step that relies on unsigned wrap-around at 2^32. The top 24 bits
        // are kept because a float holds 24 bits exactly, so the result is at least 0 and never
        // rounds up to 1. The first draw is 342300 / 16777216, about 0.0204.
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    dynamic_array<TreeInstance>& instances = forest->Trees().GetInstances();
    // Reserving first spares the array from growing again and again over 100,000 pushes.
    instances.reserve(treeCount);
    for (size_t i = 0; i < treeCount; ++i)
    {
        TreeInstance tree;
        // Positions are fractions of the terrain's size, which GetTreePosition scales up later:
        // 0.25 on a side of 1000 is 250 units.
        tree.position = Vector3f(next(), 0.0f, next());
        // Both scales fall between 0.8 and 1.2 and are drawn separately, so trees differ in shape
        // as well as in size.
        tree.widthScale = 0.8f + 0.4f * next();
        tree.heightScale = 0.8f + 0.4f * next();
        tree.color = ColorRGBA32(200, 220, 200, 255);
        tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        instances.push_back(tree);
    }

    Orvik::GameObject& cameraObject = CreateGameObject("Bench Tree Camera", "Transform", "Camera", nullptr);
    cameraObject.GetTransform().SetPosition(Vector3f(kForestSide * 0.5f, 5.0f, kForestSide * 0.5f));
    // A quarter turn about y takes the camera's forward axis from +z to +x.
    cameraObject.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.0f, Deg2Rad(90.0f), 0.0f)));
    forest->camera = cameraObject.QueryComponent<Camera>();
    forest->camera->SetFar(1000.0f);
    // The benchmarks call the tree renderer directly instead of rendering through the camera, so
    // the current camera is set by hand.
    GetRenderManager().SetCurrentCamera(forest->camera);

    // Wind over the forest so that every tree bends and sways.
    Orvik::GameObject& windObject = CreateGameObject("Bench Wind", "Transform", "WindZone", nullptr);
    windObject.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.0f, Deg2Rad(30.0f), 0.0f)));
    // Made last, over a database that already holds its prototype and instances. The zero position
    // matches the one the naive loop passes to GetTreePosition, so both place the trees alike.
    forest->renderer = new TreeRenderer(forest->Trees(), Vector3f::zero);
    return *forest;
}

Forest& Forest100k()
{
    // Built by the first benchmark that asks for it, ahead of that benchmark's timed loop, and
    // shared by the rest. Changing the instances or the camera in one benchmark would therefore
    // change what the others measure.
    static Forest& forest = MakeForest(100000);
    return forest;
}

// ---- one camera's frame -----------------------------------------------------

void TreeRenderEngine(benchmark::State& state)
{
    Forest& forest = Forest100k();
    // Empty, so no light takes part in the frame.
    const std::vector<Light*> lights;
    for (auto _ : state)
    {
        forest.renderer->Render(*forest.camera, lights, kTreeDistance, kBillboardDistance, kCrossFade, 50, 0);
        benchmark::DoNotOptimize(forest.renderer->GetMeshTreeList().data());
    }
    // Read after the loop, so it is the last frame's count. The camera stands still, which makes
    // it comparable with the naive loop's counter; at 0.1 trees per square unit, a circle of
    // radius 50 holds about 785.
    state.counters["meshes"] = double(forest.renderer->GetMeshTreeList().size());
}

// Made once at namespace scope, so the timed loop builds no property name from a string for each
// tree.
const Kromel::FastPropertyName kBend("_TerrainEngineBendTree");
const Kromel::FastPropertyName kInstanceColor("_TreeInstanceColor");
const Kromel::FastPropertyName kInstanceScale("_TreeInstanceScale");
const Kromel::FastPropertyName kSquashNormal("_SquashPlaneNormal");
const Kromel::FastPropertyName kSquashAmount("_SquashAmount");
const Kromel::FastPropertyName kWind("_Wind");

// Every instance: its position and squared horizontal distance, its class
// (culled, single billboard in view, mesh) and, for a mesh tree, the fade,
// the wind, the bend and sway, colour and scale written into its own block.
void TreeRenderNaive(benchmark::State& state)
{
    Forest& forest = Forest100k();
    TreeDatabase& database = forest.Trees();
    // Not const, because the loop stores each tree's squared distance in the shared instance.
    dynamic_array<TreeInstance>& instances = database.GetInstances();
    const TreeDatabase::Prototype& prototype = database.GetPrototypes()[0];
    const Vector3f terrainSize = forest.data->GetHeightmap().GetSize();
    // One block for each instance, so a tree's index also finds its block. They are made before
    // timing starts and reused from frame to frame.
    std::vector<MaterialPropertyBlock> blocks(instances.size());
    std::vector<size_t> meshes, billboards;
    // The null device has no render textures: as the renderer does, trees
    // are meshes up to the billboard distance and nothing beyond.
    const float treeDistance = kBillboardDistance, fade = 0.0f;
    const float billboardStart = kBillboardDistance + fade;
    const float sqrTreeDistance = treeDistance * treeDistance, sqrBillboardStart = billboardStart * billboardStart;
    for (auto _ : state)
    {
        Camera& camera = *forest.camera;
        Plane planes[6];
        // The planes depend only on the camera, so they are worked out once a frame and not once a
        // tree.
        ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
        const Vector3f cameraPosition = camera.GetPosition();
        const Vector3f forward = camera.GetComponent<Transform>().TransformDirection(Vector3f::zAxis);
        const float time = float(GetTimeManager().GetTimeSinceLevelLoad());
        // Clearing keeps the capacity, so after the first frame the lists need no new memory.
        meshes.clear();
        billboards.clear();
        for (size_t i = 0; i < instances.size(); ++i)
        {
            TreeInstance& tree = instances[i];
            const Vector3f p = GetTreePosition(tree, Vector3f::zero, terrainSize);
            const float dx = cameraPosition.x - p.x, dz = cameraPosition.z - p.z;
            // Height is left out, so the classes are rings on the ground around the camera.
            // Squares are compared to save a root for each tree: one 60 units away has t = 3600,
            // above 50 * 50 = 2500, and is dropped before its box is computed.
            const float t = dx * dx + dz * dz;
            tree.temporaryDistance = t;
            if (t >= sqrTreeDistance)
                continue;
            AABB box = GetScaledTreeAABB(prototype.bounds, tree);
            // The scaled box is still relative to the tree's foot; adding p moves it into world
            // space, where the frustum planes are.
            box.GetCenter() += p;
            if (t >= sqrBillboardStart && IntersectAABBFrustumFull(box, planes))
            {
                billboards.push_back(i);
                continue;
            }
            meshes.push_back(i);
            float alpha = 1.0f;
            // Keeps a zero fade from dividing by zero and leaves alpha at 1. With a fade of 10 the
            // billboards would start at 60, and a tree at 57.5 would get s = 0.25 and alpha =
            // 0.1875 - 0.03125 = 0.15625.
            if (std::fabs(fade) > 1e-6f)
            {
                const float s = std::clamp((billboardStart - std::sqrt(t)) / fade, 0.0f, 1.0f);
                alpha = 3.0f * s * s - 2.0f * s * s * s;
            }
            const float ws = tree.widthScale, hs = tree.heightScale;
            // Multiplies two bytes without a division. Adding 1 makes a light of 255 leave the
            // colour as it is: 200 * 256 >> 8 = 200, while a light of 127 halves it to 100. The
            // largest product, 255 * 256, fits an int easily.
            const ColorRGBAf color(float((tree.color.r * (tree.lightmapColor.r + 1)) >> 8) / 255.0f,
                                   float((tree.color.g * (tree.lightmapColor.g + 1)) >> 8) / 255.0f,
                                   float((tree.color.b * (tree.lightmapColor.b + 1)) >> 8) / 255.0f,
                                   float((tree.color.a * (tree.lightmapColor.a + 1)) >> 8) / 255.0f);
            // The extents follow the tree's own scales: (1, 5, 1) with ws 1.2 and hs 0.8 becomes
            // (1.2, 4, 1.2).
            const AABB windBox(p, Scale(prototype.bounds.GetExtent(), Vector3f(ws, hs, ws)));
            const Vector4f wind = WindManager::GetInstance().ComputeWindForce(windBox);
            const float bend = prototype.bendFactor * alpha;
            const float length = std::sqrt(wind.x * wind.x + wind.z * wind.z);
            Quaternionf bendRotation;
            // Still air would otherwise divide by a zero length. The axis lies flat and at right
            // angles to the wind, so the tree leans downwind: wind of length 1 along +x gives the
            // axis (0, 0, -1), and a bend of 0.5 tilts the top 3.5 degrees towards +x.
            if (length > 1e-5f)
                bendRotation = AxisAngleToQuaternion(Vector3f(wind.z, 0.0f, -wind.x) / length, Deg2Rad(7.0f * bend * length));
            // Position and time both feed the noise, so trees in different places sway out of
            // step. The offset and divisor map a noise value of -0.69 to 0 and 0.793 to 1.
            const float q1 = (PerlinNoise::Noise(0.22f * p.x - 4.7f * time, 9.005f * p.x) + 0.69f) / 1.483f;
            const float q2 = (PerlinNoise::Noise(0.22f * p.z - 4.3f * time, 9.005f * p.z) + 0.69f) / 1.483f;
            // Turns degrees into radians: wind.w = 1 with a bend of 0.5 gives half a degree, about
            // 0.0087. The sway angles below are at most 0.7 and 0.5 of this while the noise terms
            // stay within 1.
            const float k = wind.w * bend * kPI / 180.0f;
            Matrix4x4f bendMatrix;
            // In a quaternion product the right factor acts first, so the tree sways about its own
            // axes and is then leaned by the wind.
            QuaternionToMatrix(bendRotation * EulerToQuaternion(Vector3f(0.7f * k * q1, 0.0f, 0.5f * k * q2)), bendMatrix);
            MaterialPropertyBlock& block = blocks[i];
            // The block still holds the previous frame's values, so it is emptied before the new
            // ones are added.
            block.Clear();
            block.AddPropertyMatrix(kBend, bendMatrix);
            block.AddPropertyColor(kInstanceColor, color);
            block.AddPropertyVector(kInstanceScale, Vector4f(ws, hs, ws, 1.0f));
            block.AddPropertyVector(kSquashNormal, Vector4f(forward.x, forward.y, forward.z, prototype.treeWidth * ws * 0.5f));
            // Runs from 0.04 at alpha 0 to 1 at alpha 1, so a fully faded tree is flattened but
            // keeps some depth.
            block.AddPropertyFloat(kSquashAmount, 0.04f + 0.96f * alpha);
            block.AddPropertyVector(kWind, wind);
            // Comes after the last property, so that the hash covers the block's final contents.
            block.ComputeHash();
        }
        // Farthest first, by the distances stored in this same pass; trees at equal distance keep
        // their instance order.
        std::stable_sort(billboards.begin(), billboards.end(),
                         [&instances](size_t a, size_t b) { return instances[a].temporaryDistance > instances[b].temporaryDistance; });
        benchmark::DoNotOptimize(meshes.data());
        benchmark::DoNotOptimize(billboards.data());
    }
    state.counters["meshes"] = double(meshes.size());
}

// ---- the billboard mesh ---------------------------------------------------------

struct BillboardMeshCase
{
    // One mesh serves both billboard benchmarks, and each refills it before reading its sizes.
    Mesh* mesh = nullptr;
    // Indices into the forest's instance array, not copies of trees.
    dynamic_array<size_t> trees{kMemTempAlloc};
};

BillboardMeshCase& Billboards10k()
{
    static BillboardMeshCase* made = []
    {
        // Called for its side effect: the engine must be running before the mesh is produced.
        Forest100k();
        BillboardMeshCase* c = new BillboardMeshCase();
        c->mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        c->mesh->Reset();
        c->mesh->AwakeFromLoad(kAwakeCreatedFromCode);
        c->mesh->MarkDynamic();
        // Every seventh tree, the last index being 9999 * 7 = 69993, which stays inside the
        // 100,000 instances.
        for (size_t i = 0; i < 10000; ++i)
            c->trees.push_back(i * 7);
        return c;
    }();
    return *made;
}

void BillboardMeshEngine(benchmark::State& state)
{
    BillboardMeshCase& c = Billboards10k();
    TreeRenderer& renderer = *Forest100k().renderer;
    for (auto _ : state)
    {
        // The same mesh is rebuilt in place on each pass, so making and destroying a mesh object
        // is not part of the time.
        renderer.GenerateBillboardMesh(*c.mesh, c.trees, true);
        benchmark::DoNotOptimize(c.mesh->GetVertexData().GetDataPtr());
    }
    // Counts vertex bytes only, as the copying benchmark does, so the two throughput figures can
    // be compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.mesh->GetVertexData().GetDataSize()));
}

// The same mesh's vertex and index bytes copied into buffers of their own.
void BillboardMeshMemcpy(benchmark::State& state)
{
    BillboardMeshCase& c = Billboards10k();
    // Fills the mesh once before timing, so this benchmark also works when it runs alone. The
    // pointers and sizes taken below belong to this build, and the mesh must not be regenerated
    // while they are in use.
    Forest100k().renderer->GenerateBillboardMesh(*c.mesh, c.trees, true);
    const VertexData& vertices = c.mesh->GetVertexData();
    const size_t vertexBytes = vertices.GetDataSize();
    const size_t indexBytes = size_t(c.mesh->GetTotalIndexCount()) * sizeof(uint16_t);
    const uint16_t* indices = static_cast<const Mesh*>(c.mesh)->GetSubMeshBuffer16(0);
    // Allocated before the loop, so the time covers the two copies and no allocation.
    std::vector<uint8_t> vertexCopy(vertexBytes), indexCopy(indexBytes);
    for (auto _ : state)
    {
        std::memcpy(vertexCopy.data(), vertices.GetDataPtr(), vertexBytes);
        std::memcpy(indexCopy.data(), indices, indexBytes);
        benchmark::DoNotOptimize(vertexCopy.data());
        benchmark::DoNotOptimize(indexCopy.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the copies as dead
        // stores.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(vertexBytes));
}
} // namespace

// The first two name parts identify the case and the last one the contender, so filtering on
// "terrain/tree_render_100k" runs a pair together.
BENCHMARK(TreeRenderEngine)->Name("terrain/tree_render_100k/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(TreeRenderNaive)->Name("terrain/tree_render_100k/naive")->Unit(benchmark::kMicrosecond);
BENCHMARK(BillboardMeshEngine)->Name("terrain/tree_billboard_mesh_10k/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(BillboardMeshMemcpy)->Name("terrain/tree_billboard_mesh_10k/memcpy")->Unit(benchmark::kMicrosecond);
