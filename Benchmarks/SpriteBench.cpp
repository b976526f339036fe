// Sprites:
// - graphics/sprite_batch_10k: SpriteRenderer::RenderMultiple of 10,000 quad
//   sprites through dynamic batching on the null device (its batching writes
//   into a dynamic buffer in memory; nothing is drawn), against a glm loop
//   that transforms the same 40,000 vertices into a buffer of the same layout
//   (position, colour, UV) with the same matrices (peer "glm").
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kSprites = 10000;

// RenderMultiple needs a dynamic buffer to write its batch into, so this device supplies one that
// is backed by memory.
class SpriteBenchDevice : public GfxDeviceNull
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, 0, 0); }
};

// All renderers share one sprite, while each has its own game object and transform. The objects
// are made once and kept, as the struct has no destructor.
struct SpriteBatchData
{
    Sprite* sprite = nullptr;
    std::vector<SpriteRenderer*> renderers;
    std::vector<BatchInstanceData> instances;

    SpriteBatchData()
    {
        StartEngineCoreForBenchmarks();
        sprite = static_cast<Sprite*>(Object::Produce(CLASS_Sprite, 0, kMemBaseObject, kCreateRegistered));
        // A 32 x 32 rectangle at 100 pixels per unit with a centred pivot gives a quad 0.32 units
        // wide, reaching from -0.16 to 0.16.
        sprite->Initialize(nullptr, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
        for (int i = 0; i < kSprites; ++i)
        {
            Orvik::GameObject* go =
                static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
            Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
            SpriteRenderer* renderer =
                static_cast<SpriteRenderer*>(Object::Produce(CLASS_SpriteRenderer, 0, kMemBaseObject, kCreateRegistered));
            go->Reset();
            transform->Reset();
            go->AddComponentInternal(transform);
            go->AddComponentInternal(renderer);
            renderer->SetSprite(sprite);
            renderers.push_back(renderer);
            BatchInstanceData instance{};
            // Lays the sprites out on a grid of 100 columns: sprite 1234 goes to (34, 12, 0). The
            // matrix is written straight into the instance; the transform component keeps its
            // reset values.
            instance.xform.SetTRS(Vector3f(float(i % 100), float(i / 100), 0), Quaternionf::identity(), Vector3f(1, 1, 1));
            instance.renderer = renderer;
            instances.push_back(instance);
        }
    }
};

SpriteBatchData& BatchData()
{
    // Built on the first call and shared by both sprite benchmarks. Each calls this ahead of its
    // timed loop, so creating 10,000 objects is not measured.
    static SpriteBatchData s_Data;
    return s_Data;
}

// Position, colour and one UV set, the same three fields that BenchSpriteOut holds.
ChannelAssigns SpriteBenchChannels()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    return channels;
}

void SpriteBatchEngine(benchmark::State& state)
{
    SpriteBatchData& data = BatchData();
    SpriteBenchDevice device;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    const ChannelAssigns channels = SpriteBenchChannels();
    RenderMultipleMeshData multiple;
    // Points into the shared vector rather than copying it, so the instances must not be added to
    // or removed during the run.
    multiple.instances = data.instances.data();
    multiple.count = int(data.instances.size());
    // One renderer submits the whole batch; the others are reached through the instance entries.
    for (auto _ : state)
        data.renderers[0]->RenderMultiple(multiple, channels);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
    // The sprites wait on fences of this device when they go; none stay.
    data.sprite->WaitOnRenderThreadUse();
    // The device is a local variable, so both global pointers are cleared before it goes out of
    // scope.
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
}

// 12 bytes of position, 4 of colour and 8 of UV make 24 bytes per vertex, with no padding.
struct BenchSpriteOut
{
    float pos[3];
    uint32_t color;
    float uv[2];
};

void SpriteBatchGlm(benchmark::State& state)
{
    SpriteBatchData& data = BatchData();
    const SpriteRenderData& rd = data.sprite->GetRenderData();
    std::vector<glm::mat4> matrices;
    // The matrices are converted ahead of the timed loop, so only the transforming and writing are
    // measured. Both sides use 16 floats in column order.
    for (const BatchInstanceData& instance : data.instances)
        matrices.push_back(glm::make_mat4(instance.xform.GetPtr()));
    std::vector<BenchSpriteOut> out(size_t(kSprites) * rd.vertices.size());
    std::vector<uint16_t> indices(size_t(kSprites) * rd.indices.size());
    const uint32_t color = 0xffffffffu;
    for (auto _ : state)
    {
        // Both cursors restart in each iteration, so the same buffers are overwritten and nothing
        // is allocated while timing.
        size_t v = 0, k = 0;
        for (int i = 0; i < kSprites; ++i)
        {
            const glm::mat4& m = matrices[size_t(i)];
            // Index of the sprite's first vertex in the joined buffer. With four vertices per
            // quad, sprite 2 starts at 8 and its local index 3 becomes 11. The last sprite starts
            // at 39,996, which still fits in 16 bits.
            const uint16_t base = uint16_t((v)&0xffff);
            for (const SpriteVertex& sv : rd.vertices)
            {
                const glm::vec4 p = m * glm::vec4(sv.pos.x, sv.pos.y, sv.pos.z, 1.0f);
                out[v] = BenchSpriteOut{{p.x, p.y, p.z}, color, {sv.uv.x, sv.uv.y}};
                ++v;
            }
            for (uint16_t index : rd.indices)
                indices[k++] = uint16_t(base + index);
        }
        // Keeps the compiler from dropping writes whose results are not used otherwise.
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}
} // namespace

BENCHMARK(SpriteBatchEngine)->Name("graphics/sprite_batch_10k/engine");
BENCHMARK(SpriteBatchGlm)->Name("graphics/sprite_batch_10k/glm");

// - graphics/sprite_outline_512: GenerateSpriteOutline of a 512 x 512
//   readable texture holding three shapes (a disc, a ring, whose hole is
//   traced, and a letter L), against potrace tracing the same bitmap (peer
//   "potrace", bitmap tracing with its default parameters).
#include <potracelib.h>

#include "Runtime/Graphics/Texture2D.h"

namespace
{
const int kOutlineSize = 512;

// The disc has radius 100 around (130, 130), and the ring lies between radii 60 and 120 around
// (370, 360). The limits are strict: (130, 229) gives 9801 and is inside, (130, 230) gives 10000
// and is not. The L is a 50-pixel-wide bar with a foot along its low-y end. The shapes do not
// touch, so each is traced on its own.
bool OutlineOpaque(int x, int y)
{
    const int d1 = (x - 130) * (x - 130) + (y - 130) * (y - 130);
    const int d2 = (x - 370) * (x - 370) + (y - 360) * (y - 360);
    const bool disc = d1 < 100 * 100;
    const bool ring = d2 < 120 * 120 && d2 > 60 * 60;
    const bool letter = (x >= 60 && x < 110 && y >= 260 && y < 480) || (x >= 60 && x < 250 && y >= 260 && y < 310);
    return disc || ring || letter;
}

// Holds the same picture twice, as a texture whose alpha marks the shapes and as a one-bit bitmap
// for potrace. Both are filled from OutlineOpaque, so a change to the shapes reaches both tracers.
struct OutlineData
{
    Texture2D* texture = nullptr;
    std::vector<potrace_word> words;
    potrace_bitmap_t bitmap{};

    OutlineData()
    {
        StartEngineCoreForBenchmarks();
        texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
        texture->InitTexture(kOutlineSize, kOutlineSize, kTexFormatRGBA32);
        std::vector<ColorRGBA32> pixels;
        // Rows are the outer loop, so pixel (x, y) lands at index y * 512 + x.
        for (int y = 0; y < kOutlineSize; ++y)
            for (int x = 0; x < kOutlineSize; ++x)
                pixels.push_back(ColorRGBA32(255, 255, 255, OutlineOpaque(x, y) ? 255 : 0));
        texture->SetPixels32(0, pixels.data(), int(pixels.size()));

        const int bits = int(sizeof(potrace_word) * 8);
        // Words per row, rounded up: with 64-bit words (512 + 63) / 64 gives 8.
        const int dy = (kOutlineSize + bits - 1) / bits;
        words.assign(size_t(dy) * kOutlineSize, 0);
        // Potrace keeps the leftmost pixel in the highest bit of a word. With 64-bit words, x = 65
        // falls in word 1 of its row at bit 62.
        for (int y = 0; y < kOutlineSize; ++y)
            for (int x = 0; x < kOutlineSize; ++x)
                if (OutlineOpaque(x, y))
                    words[size_t(y) * size_t(dy) + size_t(x / bits)] |= potrace_word(1) << (bits - 1 - x % bits);
        bitmap.w = kOutlineSize;
        bitmap.h = kOutlineSize;
        bitmap.dy = dy;
        // The bitmap borrows the vector's memory, so words must not be resized afterwards, and a
        // copy of this struct would still point at the first one's pixels.
        bitmap.map = words.data();
    }
};

OutlineData& GetOutlineData()
{
    static OutlineData s_Data;
    return s_Data;
}

void SpriteOutlineEngine(benchmark::State& state)
{
    GfxDeviceNull device;
    // Installed before GetOutlineData, so a device is current if the texture is first created
    // here. It is local, hence the reset to null at the end.
    SetGfxDevice(&device);
    OutlineData& data = GetOutlineData();
    std::vector<dynamic_array<Vector2f>> outlines;
    for (auto _ : state)
    {
        GenerateSpriteOutline(data.texture, 100.0f, Rectf(0, 0, kOutlineSize, kOutlineSize), Vector2f(0, 0), -1.0f, 0, true, 0, &outlines,
                              nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(outlines.data());
    }
    // Reported under the same name as potrace's count, so the two results can be compared as well
    // as the times.
    state.counters["paths"] = double(outlines.size());
    SetGfxDevice(nullptr);
}

void SpriteOutlinePotrace(benchmark::State& state)
{
    OutlineData& data = GetOutlineData();
    potrace_param_t* param = potrace_param_default();
    int paths = 0;
    for (auto _ : state)
    {
        potrace_state_t* traced = potrace_trace(param, &data.bitmap);
        // Counted afresh in each iteration, so the counter shows one trace and not a sum over all
        // of them.
        paths = 0;
        if (traced != nullptr && traced->status == POTRACE_STATUS_OK)
            for (potrace_path_t* p = traced->plist; p != nullptr; p = p->next)
                ++paths;
        // Each trace allocates its own result, so it is released inside the loop and that cost is
        // part of the time.
        potrace_state_free(traced);
    }
    state.counters["paths"] = double(paths);
    potrace_param_free(param);
}
} // namespace

BENCHMARK(SpriteOutlineEngine)->Name("graphics/sprite_outline_512/engine");
BENCHMARK(SpriteOutlinePotrace)->Name("graphics/sprite_outline_512/potrace");
