// Terrain data: the patch errors and ranges of a whole 1025² heightmap against
// a plain loop that reads every fine sample and coarse corner through
// GetHeight; the base map of 8 layers of 1024² textures and alphamaps of 512
// against blending every base-map texel in floats from bilinear reads of the
// full-size layer textures; the level choice of a 4097² terrain for a camera
// above its middle against testing every patch of the pyramid with the same
// split rule; a frame of culling and drawing a 2049² terrain through the
// terrain manager on the null device, the camera moving one unit a frame,
// against refilling and uploading the same patches' vertices every frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchTerrainDrawing.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
// Rolling ground: every patch has an error of its own.
void FillGround(Heightmap& heightmap)
{
    // The heights are laid out row by row, y * w + x, the order the naive loops of this benchmark
    // also walk. The slow waves swing by 0.3 and the ripple by 0.05 around 0.5, so values stay
    // between 0.15 and 0.85. The ripple repeats about every 15 samples along x, close to the 16
    // quads of a finest patch, so flattening a patch to a coarser level loses something.
    const int w = heightmap.GetWidth();
    const int h = heightmap.GetHeight();
    std::vector<float> values(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            values[static_cast<size_t>(y) * w + x] =
                0.5f + 0.3f * std::sin(x * 0.031f) * std::cos(y * 0.017f) + 0.05f * std::sin(x * 0.41f + y * 0.29f);
    heightmap.SetHeights(0, 0, w, h, values.data(), false);
}

// Built on the first call and kept for the life of the process, so both error benchmarks measure
// the same ground. The library may call a benchmark function several times while it settles on an
// iteration count, and the static keeps those calls from building the map again.
Heightmap& ErrorHeightmap()
{
    static Heightmap* heightmap = []
    {
        Heightmap* made = new Heightmap(nullptr);
        made->SetResolution(1025);
        // 1025 samples make 1024 quads a side, so a size of 1024 puts the samples one unit apart.
        made->SetSize(Vector3f(1024.0f, 100.0f, 1024.0f));
        FillGround(*made);
        return made;
    }();
    return *heightmap;
}

void PrecomputeErrorEngine(benchmark::State& state)
{
    // Fetched before the timing loop, so filling the ground is not part of the measured time.
    Heightmap& heightmap = ErrorHeightmap();
    for (auto _ : state)
    {
        // The region is the whole map, which makes the work comparable with the naive loop over
        // all patches.
        heightmap.PrecomputeError(0, 0, heightmap.GetWidth(), heightmap.GetHeight(), false);
        // The result is handed to the benchmark library so the compiler must treat it as used.
        benchmark::DoNotOptimize(heightmap.GetPrecomputedErrors().data());
    }
}

// Every patch of every level: the coarse corners and each fine sample read
// through GetHeight, the bilinear surface between the corners, the largest
// difference; and the patch's own range.
void PrecomputeErrorNaive(benchmark::State& state)
{
    const Heightmap& heightmap = ErrorHeightmap();
    const int levels = heightmap.GetLevels();
    // Patches are stored finest level first. With levels at 6 there are 64 * 64 = 4096 patches at
    // level 0, then 1024, 256 and so on down to one, 5461 in total. GetPatchCount has to cover
    // that sum, because index runs through all of it without a bounds check.
    std::vector<float> errors(heightmap.GetPatchCount());
    // Two floats a patch, the lowest height at 2 * index and the highest just after it.
    std::vector<float> ranges(2 * errors.size());
    for (auto _ : state)
    {
        size_t index = 0;
        for (int level = 0; level <= levels; ++level)
        {
            // A level has n patches a side and each spans 16 * step fine quads, so n * span is 16
            // << levels at every level. For levels of 6 that is 1024 quads, which reaches exactly
            // the last of the 1025 samples.
            const int n = 1 << (levels - level);
            const int step = 1 << level;
            const int span = 16 * step;
            for (int py = 0; py < n; ++py)
                for (int px = 0; px < n; ++px, ++index)
                {
                    float error = 0.0f;
                    // Starting values far outside the heights, so the first sample read replaces
                    // both.
                    float lo = 1e30f, hi = -1e30f;
                    for (int i = 0; i <= 16; ++i)
                        for (int j = 0; j <= 16; ++j)
                        {
                            // The range comes from the 17 by 17 corners the patch has at its own
                            // level. Neighbouring patches share their border samples, hence the
                            // inclusive 16.
                            const float v = heightmap.GetHeight(px * span + i * step, py * span + j * step);
                            lo = std::min(lo, v);
                            hi = std::max(hi, v);
                        }
                    // At level 0 the step is 1 and each sample is itself a corner, so the error is
                    // left at 0 without a search.
                    if (level > 0)
                        for (int i = 0; i <= span; ++i)
                            for (int j = 0; j <= span; ++j)
                            {
                                // Position of the fine sample measured in coarse cells. At level
                                // 1, with a step of 2, i = 5 gives fx = 2.5: cell 2, weight 0.5,
                                // halfway between corners 2 and 3.
                                const float fx = static_cast<float>(i) / step, fy = static_cast<float>(j) / step;
                                // The last sample, i = span, gives fx = 16, which has no cell of
                                // its own. Clamping to cell 15 leaves a weight of 1 on its far
                                // corner, so the read stays inside the patch and, for the last
                                // patch, inside the map.
                                const int r = std::min(static_cast<int>(fx), 15), c = std::min(static_cast<int>(fy), 15);
                                const float wx = fx - r, wy = fy - c;
                                const int x0 = px * span + r * step, y0 = py * span + c * step;
                                const float h00 = heightmap.GetHeight(x0, y0), h10 = heightmap.GetHeight(x0 + step, y0);
                                const float h01 = heightmap.GetHeight(x0, y0 + step), h11 = heightmap.GetHeight(x0 + step, y0 + step);
                                // Blend along x on both edges of the cell first, then between the
                                // two results along y.
                                const float surface = (h00 * (1 - wx) + h10 * wx) * (1 - wy) + (h01 * (1 - wx) + h11 * wx) * wy;
                                error = std::max(error, std::fabs(heightmap.GetHeight(px * span + i, py * span + j) - surface));
                            }
                    errors[index] = error;
                    ranges[2 * index] = lo;
                    ranges[2 * index + 1] = hi;
                }
        }
        benchmark::DoNotOptimize(errors.data());
        benchmark::DoNotOptimize(ranges.data());
    }
}

// ---- base map ------------------------------------------------------------

constexpr int kLayers = 8;
// One layer is 1024 * 1024 texels of four bytes, 4 MB, so the eight copies kept for the naive
// blend take 32 MB.
constexpr int kLayerSide = 1024;
constexpr int kAlphamapSide = 512;
constexpr int kBaseMapSide = 512;

// Shared by the two base-map benchmarks. The device is a member because the engine is given its
// address, so the scene must live as long as anything may draw through it; Scene() allocates it
// once and does not delete it.
struct BasemapScene
{
    GfxDeviceNull device;
    TerrainData* data = nullptr;
    std::vector<Texture2D*> layers;
    // What the naive blend reads: the full-size layers and the weights.
    std::vector<std::vector<ColorRGBA32>> pixels;
    dynamic_array<UInt8> weights{kMemDefault};
};

// The steps inside depend on their order: the engine core starts first, the null device is
// installed before textures are made, and the layers are set before the weights that refer to
// them.
BasemapScene& Scene()
{
    static BasemapScene* scene = []
    {
        StartEngineCoreForBenchmarks();
        BasemapScene* made = new BasemapScene();
        SetGfxDevice(&made->device);
        SetRealGfxDevice(&made->device);
        made->data = static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
        made->data->GetHeightmap().SetResolution(513);
        made->data->GetHeightmap().SetSize(Vector3f(1000.0f, 100.0f, 1000.0f));
        dynamic_array<SplatPrototype> prototypes(kMemTempAlloc);
        for (int l = 0; l < kLayers; ++l)
        {
            Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
            texture->Reset();
            texture->InitTexture(kLayerSide, kLayerSide, kTexFormatRGBA32, Texture2D::kMipmapMask);
            std::vector<ColorRGBA32> pixels(static_cast<size_t>(kLayerSide) * kLayerSide);
            for (int y = 0; y < kLayerSide; ++y)
                for (int x = 0; x < kLayerSide; ++x)
                    pixels[static_cast<size_t>(y) * kLayerSide + x] =
                        ColorRGBA32(uint8_t(x * 3 + l * 30), uint8_t(y * 5 + l * 17), uint8_t((x ^ y) + l), 255);
            texture->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
            texture->Apply(true, false);
            made->layers.push_back(texture);
            // A plain copy of the top-level texels, so the naive blend can index them directly
            // instead of calling into the texture.
            made->pixels.push_back(pixels);
            SplatPrototype layer;
            layer.texture = PPtr<Texture2D>(texture);
            // Tiles grow from 20 units for layer 0 to 55 for layer 7, so over 1000 units the
            // layers repeat between 50 and about 18 times, and each is read at a different rate.
            layer.tileSize = Vector2f(20.0f + 5.0f * l, 20.0f + 5.0f * l);
            prototypes.push_back(layer);
        }
        SplatDatabase& splats = made->data->GetSplatDatabase();
        splats.Init(kAlphamapSide, kBaseMapSide);
        splats.SetSplatPrototypes(prototypes);
        // Weights of the eight layers, a different mix at every texel.
        std::vector<float> w(static_cast<size_t>(kAlphamapSide) * kAlphamapSide * kLayers);
        for (int r = 0; r < kAlphamapSide; ++r)
            for (int c = 0; c < kAlphamapSide; ++c)
            {
                // The weights of one texel lie side by side, layer after layer, and the texels
                // follow row by row.
                float* t = &w[(static_cast<size_t>(r) * kAlphamapSide + c) * kLayers];
                // Raw weights lie between 0 and 2. The layers' phases are 0.37 apart, so they
                // cannot all reach 0 together and the total is safe to divide by. After the
                // division the eight weights sum to 1.
                float total = 0.0f;
                for (int l = 0; l < kLayers; ++l)
                    total += t[l] = 1.0f + std::sin(0.01f * (c + 37 * l) + 0.013f * r);
                for (int l = 0; l < kLayers; ++l)
                    t[l] /= total;
            }
        splats.SetAlphamaps(0, 0, kAlphamapSide, kAlphamapSide, w.data());
        splats.RecalculateBasemap(false);
        // Read back after SetAlphamaps, so the naive blend works from the stored byte weights and
        // not from the floats they were made from.
        splats.GetAlphamaps(made->weights, true);
        return made;
    }();
    return *scene;
}

void BasemapEngine(benchmark::State& state)
{
    SplatDatabase& splats = Scene().data->GetSplatDatabase();
    for (auto _ : state)
    {
        // The layers and weights do not change between iterations, so each pass rebuilds the same
        // map from the same input.
        splats.RecalculateBasemap(false);
        benchmark::DoNotOptimize(splats.GetBasemap());
    }
}

// Every texel of the base map: each layer read bilinearly from its full-size
// texture at the texel's place in the layer's repeats, weighted by the
// layer's weight there, blended in floats.
void BasemapNaive(benchmark::State& state)
{
    BasemapScene& scene = Scene();
    const SplatDatabase& splats = scene.data->GetSplatDatabase();
    const Vector3f size = scene.data->GetHeightmap().GetSize();
    std::vector<ColorRGBA32> out(static_cast<size_t>(kBaseMapSide) * kBaseMapSide);
    for (auto _ : state)
    {
        for (int r = 0; r < kBaseMapSide; ++r)
            for (int c = 0; c < kBaseMapSide; ++c)
            {
                const float u = (c + 0.5f) / kBaseMapSide, v = (r + 0.5f) / kBaseMapSide;
                // The nearest alphamap texel is taken, without filtering. Both sides are 512 here,
                // so ac equals c; the scaling only matters if one constant is changed.
                const int ac = c * kAlphamapSide / kBaseMapSide, ar = r * kAlphamapSide / kBaseMapSide;
                float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                for (int l = 0; l < kLayers; ++l)
                {
                    const SplatPrototype& layer = splats.GetSplatPrototypes()[l];
                    const float weight = scene.weights[(static_cast<size_t>(ar) * kAlphamapSide + ac) * kLayers + l] / 255.0f;
                    // From the base-map texel to world units, to repeats of the layer, to its
                    // texels; the half moves from texel edges to texel centres. For c = 0 in layer
                    // 0, u * 1000 is about 0.977 units, times 1024 / 20 is 50, less 0.5 is 49.5:
                    // halfway between texels 49 and 50. The next column lands at 149.5, a hundred
                    // texels on.
                    float tx = u * size.x / layer.tileSize.x * kLayerSide - 0.5f;
                    float ty = v * size.z / layer.tileSize.y * kLayerSide - 0.5f;
                    // Drops the whole repeats, so 1073.5 becomes 49.5. Using floor rather than a
                    // cast also brings a negative position into the tile.
                    tx -= std::floor(tx / kLayerSide) * kLayerSide;
                    ty -= std::floor(ty / kLayerSide) * kLayerSide;
                    const int x0 = static_cast<int>(tx) % kLayerSide, y0 = static_cast<int>(ty) % kLayerSide;
                    // The right and lower neighbours wrap from 1023 to 0, so the filter runs
                    // across the seam of the repeating tile.
                    const int x1 = (x0 + 1) % kLayerSide, y1 = (y0 + 1) % kLayerSide;
                    const float fx = tx - std::floor(tx), fy = ty - std::floor(ty);
                    const std::vector<ColorRGBA32>& p = scene.pixels[l];
                    const ColorRGBA32& a = p[static_cast<size_t>(y0) * kLayerSide + x0];
                    const ColorRGBA32& b = p[static_cast<size_t>(y0) * kLayerSide + x1];
                    const ColorRGBA32& d = p[static_cast<size_t>(y1) * kLayerSide + x0];
                    const ColorRGBA32& e = p[static_cast<size_t>(y1) * kLayerSide + x1];
                    const uint8_t ca[4] = {a.r, a.g, a.b, a.a}, cb[4] = {b.r, b.g, b.b, b.a}, cd[4] = {d.r, d.g, d.b, d.a},
                                  ce[4] = {e.r, e.g, e.b, e.a};
                    for (int k = 0; k < 4; ++k)
                        sum[k] += weight * ((ca[k] * (1 - fx) + cb[k] * fx) * (1 - fy) + (cd[k] * (1 - fx) + ce[k] * fx) * fy);
                }
                // A byte cannot hold more than 255, so a sum that rounded weights push above it is
                // held there. The cast then drops the fraction.
                out[static_cast<size_t>(r) * kBaseMapSide + c] =
                    ColorRGBA32(uint8_t(std::min(sum[0], 255.0f)), uint8_t(std::min(sum[1], 255.0f)), uint8_t(std::min(sum[2], 255.0f)),
                                uint8_t(std::min(sum[3], 255.0f)));
            }
        benchmark::DoNotOptimize(out.data());
    }
}
} // namespace

// ---- level choice ----------------------------------------------------------

struct LodScene
{
    TerrainData* data = nullptr;
    TerrainRenderer* renderer = nullptr;
    Vector3f camera = Vector3f(2048.0f, 300.0f, 2048.0f);
    // 1080 pixels, 60 degrees, a pixel error of 5.
    float levelFactor = TerrainRenderer::CalculateLevelFactor(60.0f, 0.3f, 1080.0f, 5.0f);
    float basemapDistance = 1000.0f;
};

// The ground is filled before the renderer is built over it, and the static keeps this costly
// set-up to a single run, on the first call.
LodScene& Lod4097()
{
    static LodScene* scene = []
    {
        StartEngineCoreForBenchmarks();
        LodScene* made = new LodScene();
        made->data = static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
        Heightmap& heightmap = made->data->GetHeightmap();
        heightmap.SetResolution(4097);
        heightmap.SetSize(Vector3f(4096.0f, 200.0f, 4096.0f));
        FillGround(heightmap);
        made->renderer = new TerrainRenderer(0, PPtr<TerrainData>(made->data), Vector3f(0.0f, 0.0f, 0.0f));
        return made;
    }();
    return *scene;
}

void LodSelectEngine(benchmark::State& state)
{
    LodScene& scene = Lod4097();
    for (auto _ : state)
    {
        // The camera does not move, so each iteration repeats the same choice. RenderStep2 follows
        // on the chosen levels, and both are timed, as both passes of the naive loop are.
        scene.renderer->ChooseLevels(scene.camera, 0, scene.levelFactor, scene.basemapDistance);
        scene.renderer->RenderStep2();
        benchmark::DoNotOptimize(scene.renderer->GetRoot().visibility);
    }
}

// Every patch of every level, coarsest first: the same split rule on the
// same errors and boxes, its state from its parent's, then for every drawn
// patch the four neighbours checked for a region two levels coarser.
void LodSelectNaive(benchmark::State& state)
{
    LodScene& scene = Lod4097();
    const dynamic_array<QuadTreeNode>& nodes = scene.renderer->GetNodes();
    const int levels = scene.renderer->GetLevelCount();
    // The naive choice keeps its states in an array of its own and only reads errors and boxes
    // from the nodes, so it leaves the visibility written by the engine's benchmark alone.
    std::vector<int> states(nodes.size());
    const float sqrBasemap = scene.basemapDistance * scene.basemapDistance;
    std::vector<uint8_t> nearFlags(nodes.size());
    auto index = [&](int x, int y, int level) { return size_t(scene.renderer->GetIndex(x, y, level)); };
    for (auto _ : state)
    {
        // Counted afresh in each iteration. The total has no use beyond giving the neighbour pass
        // a result that cannot be optimized away.
        int coarser = 0;
        // Coarsest first, because each patch reads its parent's state and that must already be
        // written in this pass.
        for (int level = levels; level >= 0; --level)
        {
            const int n = 1 << (levels - level);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                {
                    const size_t i = index(x, y, level);
                    const float d2 = TerrainRenderer::CalculateSqrDistance(scene.camera, nodes[i].worldBounds);
                    // Comparing squares avoids a square root. With a factor of 100 and an error of
                    // 2 the reach is 200, so the patch splits while the squared distance is at
                    // most 40000. Level 0 has nothing finer to split into.
                    const float reach = scene.levelFactor * nodes[i].maxHeightError;
                    const bool split = level > 0 && d2 <= reach * reach;
                    // The single top patch has no parent and is treated as if one had split, so it
                    // is tested itself. Elsewhere patch (5, 2) looks to (2, 1) one level up. Below
                    // a drawn or hidden parent everything is hidden, so each piece of ground is
                    // drawn at exactly one level.
                    const int parent = level == levels ? QuadTreeNode::kSplit : states[index(x / 2, y / 2, level + 1)];
                    states[i] =
                        parent != QuadTreeNode::kSplit ? QuadTreeNode::kHidden : (split ? QuadTreeNode::kSplit : QuadTreeNode::kDrawn);
                    nearFlags[i] = sqrBasemap > d2;
                }
        }
        for (int level = 0; level <= levels; ++level)
        {
            const int n = 1 << (levels - level);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                {
                    if (states[index(x, y, level)] != QuadTreeNode::kDrawn)
                        continue;
                    const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, 1, -1};
                    for (int d = 0; d < 4; ++d)
                    {
                        const int nx = x + dx[d], ny = y + dy[d];
                        // Off the terrain there is no neighbour to check, and the top level has
                        // neither neighbours nor a level + 1 to look up.
                        if (nx < 0 || ny < 0 || nx >= n || ny >= n || level == levels)
                            continue;
                        // A hidden neighbour whose parent is drawn is just one level coarser and
                        // is not counted. When the parent is hidden too, the drawn ancestor sits
                        // at least two levels up. A split neighbour is finer and does not count
                        // either.
                        if (states[index(nx, ny, level)] == QuadTreeNode::kHidden &&
                            states[index(nx / 2, ny / 2, level + 1)] == QuadTreeNode::kHidden)
                            ++coarser;
                    }
                }
        }
        benchmark::DoNotOptimize(coarser);
        benchmark::DoNotOptimize(states.data());
    }
}

// ---- a culled and drawn frame ----------------------------------------------

// A 2049² terrain component over rolling ground, the terrain manager, a
// camera 60 units above it looking ahead and down, a time manager for the
// frame count and the terrain's default splat shaders (one plain pass each),
// on the null device.
struct CullScene
{
    TerrainData* data = nullptr;
    Terrain* terrain = nullptr;
    Camera* camera = nullptr;
    TimeManager* time = nullptr;
    // A renderer separate from the terrain's own, so the naive frames do not disturb the state
    // that the manager's frames carry from one to the next.
    TerrainRenderer* naive = nullptr;
    ChannelAssigns channels;
    // Runs on across both benchmarks and their repeated calls, so the frame count keeps rising
    // instead of starting over.
    int frame = 0;

    // One unit a frame along x, back and forth over 1000 units.
    void Step()
    {
        ++frame;
        time->SetFrameCount(frame);
        // The path repeats every 2000 frames: frame 1 stands at 525, frame 1000 at 1524, frame
        // 1500 is back at 1024 and frame 2000 at 524. It turns around without a jump, so
        // consecutive frames differ by one unit.
        const int phase = frame % 2000;
        const float x = 524.0f + float(phase < 1000 ? phase : 2000 - phase);
        camera->GetGameObject().GetTransform().SetPosition(Vector3f(x, 160.0f, 700.0f));
    }
};

CullScene& Cull2049()
{
    static CullScene* scene = []
    {
        ScriptMapper* mapper = &StartTerrainDrawingForBenchmarks();
        // The module is started only when no terrain manager exists yet, so an earlier start is
        // not repeated.
        if (GetITerrainManager() == nullptr)
            InitializeModule_Terrain();
        CullScene* made = new CullScene();
        // Each row is a shader name and the tags of its subshader, pasted into the script text
        // below.
        const char* const shaders[][2] = {
            {"Hidden/TerrainEngine/Splatmap/Standard-AddPass", "\"SplatCount\" = \"4\" \"Queue\" = \"Geometry-99\""},
            {"Diffuse", "\"RenderType\" = \"Opaque\""},
            {"Nature/Terrain/Standard", "\"SplatCount\" = \"4\" \"Queue\" = \"Geometry-100\""},
        };
        for (const auto& shader : shaders)
        {
            // This made is the shader and hides the scene of the same name until the loop body
            // ends.
            Shader* made = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
            made->SetScript(std::string("Shader \"") + shader[0] + "\" {\nProperties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
                            "SubShader { Tags { " + shader[1] + " } Pass { Color (1, 1, 1, 1) } }\n}");
            mapper->AddShader(*made);
        }
        made->time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kTimeManager, made->time);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1920.0f, 1080.0f));
        // The component names form a list that the null pointer ends; leaving it out would let the
        // call read past its arguments.
        Orvik::GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        cameraObject.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.5f, 0.0f, 0.0f)));
        made->camera = cameraObject.QueryComponent<Camera>();
        made->camera->SetFar(3000.0f);
        GetRenderManager().SetCurrentCamera(made->camera);

        made->data = static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
        Heightmap& heightmap = made->data->GetHeightmap();
        heightmap.SetResolution(2049);
        heightmap.SetSize(Vector3f(2048.0f, 200.0f, 2048.0f));
        FillGround(heightmap);
        Orvik::GameObject& terrainObject = CreateGameObject("Terrain", "Transform", "Terrain", nullptr);
        made->terrain = terrainObject.QueryComponent<Terrain>();
        made->terrain->SetTerrainData(PPtr<TerrainData>(made->data));
        made->naive = new TerrainRenderer(0, PPtr<TerrainData>(made->data), Vector3f(0.0f, 0.0f, 0.0f));
        // The two benchmarks draw with these same bindings of position, normal and texture
        // coordinate.
        made->channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        made->channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        made->channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord);
        return made;
    }();
    return *scene;
}

// The manager's whole frame: culling, the patch renderers handed to the
// camera and drawn, vertices filled only for patches newly drawn.
void CullFrameEngine(benchmark::State& state)
{
    CullScene& scene = Cull2049();
    Camera& camera = *scene.camera;
    size_t drawn = 0;
    for (auto _ : state)
    {
        // The camera moves and the frame count rises before culling, so each iteration culls for a
        // new view. The naive loop does the same inside its timed part, which puts equal cost on
        // both sides.
        scene.Step();
        GetITerrainManager()->CullAllTerrains(int(camera.GetCullingMask()));
        IntermediateRenderers& list = camera.GetIntermediateRenderers();
        drawn = list.GetRendererCount();
        // The renderers are drawn straight from the camera's list, which is why it is cleared only
        // afterwards. Without the clearing, a later frame would draw the earlier frames' entries
        // again.
        for (size_t i = 0; i < drawn; ++i)
            list.GetSceneNodes()[i].renderer->Render(0, scene.channels);
        camera.ClearIntermediateRenderers();
    }
    // The count of the last frame alone, not a sum or an average over the run.
    state.counters["patches"] = double(drawn);
}

// The same level choice for the same camera, then every drawn patch's
// vertices filled into a buffer, uploaded and drawn, every frame.
void CullFrameNaive(benchmark::State& state)
{
    CullScene& scene = Cull2049();
    TerrainRenderer& renderer = *scene.naive;
    // Fetched after Cull2049 has run its set-up, so it is the device current at drawing time.
    GfxDevice& device = GetGfxDevice();
    const Terrain& terrain = *scene.terrain;
    size_t drawn = 0;
    for (auto _ : state)
    {
        scene.Step();
        // The settings come from the terrain component, so a change to its pixel error or
        // distances reaches this side too.
        renderer.RenderStep1(*scene.camera, terrain.m_HeightmapMaximumLOD, terrain.m_HeightmapPixelError, terrain.m_SplatMapDistance);
        renderer.RenderStep2();
        drawn = 0;
        for (const QuadTreeNode& node : renderer.GetNodes())
        {
            // Split nodes are covered by their children and hidden ones by an ancestor, so only
            // drawn nodes give geometry.
            if (node.visibility != QuadTreeNode::kDrawn)
                continue;
            int vertexCount = 0;
            int stride = 0;
            // Fills the vertices anew on each call and reports their count and stride through the
            // last two arguments. The buffer is on loan until it is reclaimed below.
            VertexBuffer* vertices = renderer.GetPatchVertexStream(node.x, node.y, node.level, vertexCount, stride);
            unsigned int indexCount = 0;
            // The mask is worked out after both render steps have settled this frame's levels. The
            // cast is needed because the nodes are reached through a const reference and
            // CalculateEdgeMask takes a mutable one.
            IndexBuffer* indices = renderer.GetPatchIndexBuffer(renderer.CalculateEdgeMask(const_cast<QuadTreeNode&>(node)), indexCount);
            VertexStreamSource stream = {vertices, uint32_t(stride)};
            DrawBuffersRange range;
            range.topology = kPrimitiveTriangles;
            range.vertexCount = uint32_t(vertexCount);
            range.indexCount = indexCount;
            MeshVertexFormat* format = renderer.GetPatchMeshVertexFormat();
            // Without a vertex format the draw goes ahead with a null declaration.
            VertexDeclaration* declaration =
                format != nullptr ? format->GetVertexDeclaration(scene.channels.GetTargetMap(), nullptr) : nullptr;
            device.DrawBuffers(indices, &stream, 1, &range, 1, declaration, scene.channels);
            // Given back only after the draw that reads it. Skipping this would take another
            // buffer for each patch in each frame.
            renderer.ReclaimPatchVertexBuffer(vertices);
            ++drawn;
        }
    }
    state.counters["patches"] = double(drawn);
}

// The two sides of a comparison share their name up to the last part, so a filter on
// terrain/basemap_512 runs both. Scenes are built on first use, so benchmarks that are filtered
// out cost no set-up.
BENCHMARK(PrecomputeErrorEngine)->Name("terrain/precompute_error_1025/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(PrecomputeErrorNaive)->Name("terrain/precompute_error_1025/naive")->Unit(benchmark::kMillisecond);
BENCHMARK(BasemapEngine)->Name("terrain/basemap_512/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BasemapNaive)->Name("terrain/basemap_512/naive")->Unit(benchmark::kMillisecond);
// Level choice and frames are reported in microseconds, the two whole-map rebuilds above in
// milliseconds.
BENCHMARK(LodSelectEngine)->Name("terrain/lod_select_4097/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(LodSelectNaive)->Name("terrain/lod_select_4097/naive")->Unit(benchmark::kMicrosecond);
BENCHMARK(CullFrameEngine)->Name("terrain/cull_frame_2049/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(CullFrameNaive)->Name("terrain/cull_frame_2049/naive")->Unit(benchmark::kMicrosecond);
