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
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kSprites = 10000;

class SpriteBenchDevice : public GfxDeviceNull
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, 0, 0); }
};

struct SpriteBatchData
{
    Sprite* sprite = nullptr;
    std::vector<SpriteRenderer*> renderers;
    std::vector<BatchInstanceData> instances;

    SpriteBatchData()
    {
        StartEngineCoreForBenchmarks();
        sprite = static_cast<Sprite*>(Object::Produce(CLASS_Sprite, 0, kMemBaseObject, kCreateRegistered));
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
            instance.xform.SetTRS(Vector3f(float(i % 100), float(i / 100), 0), Quaternionf::identity(), Vector3f(1, 1, 1));
            instance.renderer = renderer;
            instances.push_back(instance);
        }
    }
};

SpriteBatchData& BatchData()
{
    static SpriteBatchData s_Data;
    return s_Data;
}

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
    multiple.instances = data.instances.data();
    multiple.count = int(data.instances.size());
    for (auto _ : state)
        data.renderers[0]->RenderMultiple(multiple, channels);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
    // The sprites wait on fences of this device when they go; none stay.
    data.sprite->WaitOnRenderThreadUse();
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
}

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
    for (const BatchInstanceData& instance : data.instances)
        matrices.push_back(glm::make_mat4(instance.xform.GetPtr()));
    std::vector<BenchSpriteOut> out(size_t(kSprites) * rd.vertices.size());
    std::vector<uint16_t> indices(size_t(kSprites) * rd.indices.size());
    const uint32_t color = 0xffffffffu;
    for (auto _ : state)
    {
        size_t v = 0, k = 0;
        for (int i = 0; i < kSprites; ++i)
        {
            const glm::mat4& m = matrices[size_t(i)];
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
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}
} // namespace

BENCHMARK(SpriteBatchEngine)->Name("graphics/sprite_batch_10k/engine");
BENCHMARK(SpriteBatchGlm)->Name("graphics/sprite_batch_10k/glm");
