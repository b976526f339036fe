/*
 * Draws a list of objects with the vertex-lit passes of their shaders, in two steps that must run
 * in order. Prepare turns the objects into a sorted list of pass records and a flat buffer of each
 * object's vertex lights. PerformRendering then walks the records, sets up a pass only when its
 * state differs from the record before, and hands the geometry to a batcher. Records refer to
 * objects by index and to lights by buffer offset, so the object list must keep its order from one
 * step to the next. Camera renderables are slotted in between the objects by queue.
 */
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RankedPassSort.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"

// Apart from the always mode, exactly one light mode is accepted per object, so a sub-shader that
// has plain, LM and LMRGBM vertex passes draws one variant and not all three.
bool IsVertexLitPassUsable(int lightMode, bool lightmapped, bool rgbmLightmaps)
{
    if (lightMode == Kromel::kPassAlways)
        return true;
    if (!lightmapped)
        return lightMode == Kromel::kPassVertex;
    return lightMode == (rgbmLightmaps ? Kromel::kPassVertexLMRGBM : Kromel::kPassVertexLM);
}

bool HasVertexLitLightmap(const LightmapSettings* settings, UInt16 staticLightmapIndex)
{
    if (settings == nullptr)
        return false;
    const LightmapSettings::Lightmaps& lightmaps = settings->GetLightmaps();
    // The range test must come first, as the index may lie past the array: with 3 lightmaps, index
    // 65535 gives false without a read. An entry whose texture has instance ID 0 also counts as
    // not lightmapped.
    return staticLightmapIndex < lightmaps.size() && lightmaps[staticLightmapIndex].m_Lightmap.GetInstanceID() != 0;
}

bool DeviceUsesRGBMLightmaps()
{
    return gGraphicsCaps.maxTexUnits >= 3 && gGraphicsCaps.hasRGBMLightmaps;
}

namespace
{
// One object's vertex lights in the flat buffer: a count in a pointer's room
// (so the pointers after it stay aligned), then that many lights.
struct VertexLightsView
{
    int count = 0;
    const ActiveLight* const* lights = nullptr;
};

// The count is copied from the first four bytes, while the lights start one whole pointer after
// the offset: with 8-byte pointers and offset 32, the count is at 32 and the first light at 40.
// The view borrows the buffer, so it is valid only while the buffer doesn't grow.
VertexLightsView ReadVertexLights(const dynamic_array<unsigned char>& buffer, size_t offset)
{
    VertexLightsView view;
    std::int32_t count = 0;
    std::memcpy(&count, buffer.data() + offset, sizeof(count));
    view.count = count;
    view.lights = reinterpret_cast<const ActiveLight* const*>(buffer.data() + offset) + 1;
    return view;
}

// Compares light addresses position by position, so the same two lights in swapped order count as
// different and cost a new pass set-up.
bool SameVertexLights(const VertexLightsView& a, const VertexLightsView& b)
{
    if (a.count != b.count)
        return false;
    for (int i = 0; i < a.count; ++i)
    {
        if (a.lights[i] != b.lights[i])
            return false;
    }
    return true;
}

// What a pass set-up depends on: equal consecutive states draw with the pass
// already set. The pass index is part of it: consecutive passes of one
// object (or of objects of one material) share everything else, and the
// second pass must still be set up.
struct VertexRenderState
{
    BasicShaderRenderState basic;
    int passIndex = -1;
    VertexLightsView lights;
    // False until a record fills the state in. It makes the comparison with the initial previous
    // state fail, so the first record drawn is set up.
    bool valid = false;
};

bool StatesEqual(const VertexRenderState& a, const VertexRenderState& b)
{
    return a.valid && b.valid && a.passIndex == b.passIndex && !BasicShaderRenderState::IsDifferent(a.basic, b.basic) &&
           SameVertexLights(a.lights, b.lights);
}

// The camera renderables of the render manager in key order, each invoked at
// most once by a list.
class CameraRenderables
{
public:
    CameraRenderables(const RenderLoopContext& context)
        : m_Renderables(GetRenderManager().GetRenderables()), m_Next(m_Renderables.begin()), m_Context(context)
    {
    }
    // Invokes those with key in [queueBegin, lastKey] not yet invoked.
    void InvokeUpTo(int lastKey, Kromel::ShaderPassContext& passContext)
    {
        // The cursor only moves forward, which is what keeps a renderable from being invoked
        // twice. Keys below queueBegin are stepped over without a call, and so is everything when
        // there are no cull results.
        for (; m_Next != m_Renderables.end() && m_Next->first <= lastKey; ++m_Next)
        {
            if (m_Next->first >= m_Context.queueBegin && m_Context.cullResults != nullptr)
                m_Next->second->RenderRenderable(*m_Context.cullResults, passContext);
        }
    }

private:
    const RenderManager::Renderables& m_Renderables;
    RenderManager::Renderables::const_iterator m_Next;
    const RenderLoopContext& m_Context;
};

class VertexLitLoop
{
public:
    VertexLitLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects)
        : m_Context(context), m_Objects(objects), m_ObjectLightOffsets(kMemTempAlloc), m_LightsBuffer(kMemTempAlloc),
          m_RenderPasses(kMemTempAlloc)
    {
    }

    void Prepare(bool opaque, const ActiveLights& lights);
    void PerformRendering(bool sRGBWrite, bool clearFirst, bool opaque);

private:
    RenderLoopContext& m_Context;
    dynamic_array<RenderObjectData>& m_Objects;
    // Parallel to the object list, one entry per object, including objects that end up with no
    // pass record.
    dynamic_array<UInt64> m_ObjectLightOffsets;
    dynamic_array<unsigned char> m_LightsBuffer;
    dynamic_array<RenderPassData> m_RenderPasses;
};

void VertexLitLoop::Prepare(bool opaque, const ActiveLights& lights)
{
    const size_t objectCount = m_Objects.size();
    m_ObjectLightOffsets.reserve(objectCount);
    m_RenderPasses.reserve(objectCount);
    // A starting guess of four pointer-sized slots per object: one for the count and three for
    // lights.
    m_LightsBuffer.reserve(objectCount * sizeof(void*) * 4);
    const bool rgbmLightmaps = DeviceUsesRGBMLightmaps();
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();

    CullResults* results = m_Context.cullResults;
    // The per-object light arrays are read only after this fence completes, including the
    // emptiness test below.
    if (results != nullptr)
        CompleteFenceInternal(results->perObjectLightFence);
    const bool hasPerObjectLights = results != nullptr && !results->perObjectLightOffsets.empty();

    for (size_t i = 0; i < objectCount; ++i)
    {
        RenderObjectData& object = m_Objects[i];
        const bool hasLightmap = HasVertexLitLightmap(lightmapSettings, object.lightmapIndices.staticIndex);
        // Stored before this object's lights are written, so it marks where they begin. An offset
        // is kept and not a pointer, because later objects may make the buffer reallocate.
        m_ObjectLightOffsets.push_back(m_LightsBuffer.size());

        Kromel::IntShader* runtime = object.shader != nullptr ? object.shader->GetShader() : nullptr;
        int subShader = object.GetSubShaderIndex();
        if (subShader < 0 && runtime != nullptr)
        {
            // A sub-shader is looked up only when the object has none chosen yet. The result is
            // written back into the object, since the drawing step reads it from there.
            subShader = runtime->GetSubShaderIndexForRenderPath(hasLightmap ? 1 : 0);
            // The odd-negative-scale flag shares this field with the index, so it is kept while
            // the index bits are replaced.
            if (subShader >= 0)
                object.subShaderIndex = static_cast<UInt16>((object.subShaderIndex & RenderObjectData::kOddNegativeScaleBit) |
                                                            (subShader & RenderObjectData::kSubShaderNotChosen));
        }

        // The object's culled lights: its run of the per-object lights.
        const CulledLight* culled = nullptr;
        unsigned culledCount = 0;
        if (hasPerObjectLights && object.visibleNode != nullptr)
        {
            const dynamic_array<UInt32>& offsets = results->perObjectLightOffsets;
            const size_t node = static_cast<size_t>(object.visibleNode - results->nodes.data());
            // An object's run ends where the next node's begins, so two offsets are needed. With
            // offsets 0, 3, 5, node 1 owns lights 3 and 4. Both ends are clamped to the light
            // array: if it held only 4 lights, the run would shrink to light 3.
            if (node + 1 < offsets.size())
            {
                const size_t begin = std::min<size_t>(offsets[node], results->perObjectLights.size());
                const size_t end = std::clamp<size_t>(offsets[node + 1], begin, results->perObjectLights.size());
                culled = results->perObjectLights.data() + begin;
                culledCount = static_cast<unsigned>(end - begin);
            }
        }
        LightManager::FindVertexLightsForObject(m_LightsBuffer, culled, culledCount, lights, *object.visibleNode);

        // Skipping comes after the light entry is written, so offsets stay aligned with object
        // indices even for objects that draw nothing.
        if (subShader < 0 || runtime == nullptr || subShader >= runtime->GetSubShaderCount())
            continue;
        const Kromel::SubShader& sub = runtime->GetSubShader(subShader);
        // The pass index is packed into the low 8 bits of the record, so no more than 256 passes,
        // 0 to 255, can be told apart.
        const int passCount = std::min(sub.GetValidPassCount(), 256);
        const int renderOptions = GetCurrentRenderOptions();
        auto usable = [&](const Kromel::Pass& pass)
        {
            const int required = pass.GetRequiresSoftVegetation() ? kRenderOptionSoftVegetation : 0;
            // A pass that requires soft vegetation is dropped when that render option is off; a
            // pass with no requirement gives 0 here and goes on to the light mode test.
            return (required & ~renderOptions) == 0 && IsVertexLitPassUsable(pass.GetLightMode(), hasLightmap, rgbmLightmaps);
        };
        int usableCount = 0;
        // Counting stops at two, as the records only need to know whether there is more than one
        // usable pass.
        for (int p = 0; p < passCount && usableCount < 2; ++p)
            usableCount += usable(*sub.GetPass(p)) ? 1 : 0;
        bool first = true;
        for (int p = 0; p < passCount; ++p)
        {
            const Kromel::Pass& pass = *sub.GetPass(p);
            if (!usable(pass))
                continue;
            RenderPassData record;
            record.roIndex = static_cast<UInt32>(i);
            // Pass 3 with light mode value 5 packs to 0x503; the flag bits are added on top.
            record.data = static_cast<UInt32>(p) | (static_cast<UInt32>(pass.GetLightMode() & 0xFF) << 8);
            // The first usable pass gets this bit, whatever its index. If passes 1 and 3 are
            // usable, both records carry the multi-pass bit and only pass 1 carries the first-pass
            // bit.
            if (first)
                record.data |= RenderPassData::kFirstPassBit;
            if (usableCount >= 2)
                record.data |= RenderPassData::kMultiPassBit;
            first = false;
            m_RenderPasses.push_back(record);
        }
    }

    // The order of ForwardVertexRenderLoop::RenderObjectSorter, sorted through object ranks.
    const RenderPassOrder order = opaque ? kVertexLitOpaquePassOrder : kVertexLitTransparentPassOrder;
    // The memo belongs to the render loop and is chosen per order, so opaque and transparent lists
    // don't share one. Without a render loop the sort gets null.
    SortRenderPasses(m_RenderPasses, m_Objects, order,
                     m_Context.renderLoop != nullptr ? &m_Context.renderLoop->passSortMemos[order] : nullptr);
}

void VertexLitLoop::PerformRendering(bool sRGBWrite, bool clearFirst, bool opaque)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *m_Context.camera;
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    device.SetViewMatrix(m_Context.worldToCamera);
    device.SetSRGBWrite(sRGBWrite);
    if (clearFirst)
        camera.ClearNoSkybox(false);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
    camera.GetRenderEventsContext().ExecuteCommandBuffers(static_cast<RenderEventType>(opaque ? 10 : 16), passContext);

    CameraRenderables renderables(m_Context);
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    {
        RenderLoopStats stats;
        BatchRenderer batch(stats);
        LightmapSTCache lightmapST(batch, stats);
        VertexRenderState previous;
        const ChannelAssigns* channels = nullptr;
        int lastQueue = m_Context.queueBegin;
        // Queues are expected to rise along the sorted records: renderables are invoked when the
        // queue goes up, never when it falls.
        for (const RenderPassData& record : m_RenderPasses)
        {
            const RenderObjectData& object = m_Objects[record.roIndex];
            const VisibleNode& node = *object.visibleNode;
            BaseRenderer& renderer = *node.renderer;
            if (object.queueIndex > lastQueue)
            {
                // Objects still waiting in the batch belong to an earlier queue and must be drawn
                // before the renderables. Moving from queue 2000 to 2450 invokes the renderables
                // with keys up to and including 2450, then draws the objects of 2450.
                batch.Flush();
                if (!m_Context.skipRenderables)
                    renderables.InvokeUpTo(object.queueIndex, passContext);
                lastQueue = object.queueIndex;
            }

            VertexRenderState state;
            state.basic.material = object.material;
            state.basic.shader = object.shader;
            const MaterialPropertyBlock* block = renderer.GetCustomProperties();
            state.basic.propertiesHash = block != nullptr ? static_cast<int>(block->GetHash()) : 0;
            state.basic.subShaderIndex = object.GetSubShaderIndex();
            state.basic.oddNegativeScale = object.GetOddNegativeScale() ? 1 : 0;
            state.basic.lodFade = node.lodFade;
            state.basic.lightmapIndices = object.lightmapIndices;
            state.passIndex = record.GetPassIndex();
            // The buffer no longer grows at this point, so the view, and the copy kept in the
            // previous state, can point straight into it.
            state.lights = ReadVertexLights(m_LightsBuffer, static_cast<size_t>(m_ObjectLightOffsets[record.roIndex]));
            state.valid = true;

            bool setup = false;
            if (StatesEqual(state, previous))
            {
                const bool multiPass = (record.data & RenderPassData::kMultiPassBit) != 0;
                // Even with an equal state, the running batch is closed for a multi-pass object
                // outside a static batch, and for a shader that disables batching at this LOD
                // fade. The pass itself is not set again.
                if ((object.staticBatchIndex == 0 && multiPass) || Shader::ShaderDisablesBatching(object.shader, node.lodFade))
                    batch.Flush();
            }
            else
            {
                // The pending geometry was collected under the old pass, so it has to be drawn
                // before any of the state below changes.
                batch.Flush();
                previous = state;
                SetupLODFade(device, passContext, node.lodFade);
                setup = true;
            }

            device.SetWorldMatrix(Matrix4x4f::identity);
            lightmapST.Apply(renderer, object.staticBatchIndex);
            LightmapSTCache::ApplyFixedFunction(renderer, device, object.staticBatchIndex);
            if (setup)
            {
                // Lightmaps and vertex lights go in before the pass is set, so they are in place
                // when it is applied.
                if (lightmapSettings != nullptr)
                    SetupObjectLightmaps(*lightmapSettings, object.lightmapIndices);
                LightManager::SetupVertexLights(state.lights.count, state.lights.lights);
                // The channels stay in use for the following records of equal state. When null
                // comes back, those records are skipped too, until the next set-up.
                channels =
                    object.material->SetPassWithShader(record.GetPassIndex(), object.shader, passContext, state.basic.subShaderIndex);
            }
            if (channels != nullptr)
                batch.Add(renderer, node.transformInfo, object.subsetIndex, channels);
        }
        // Draws what the last records left in the batch while their pass and sRGB write setting
        // are still in force.
        batch.Flush();
    }
    device.SetSRGBWrite(false);
    device.SetViewMatrix(m_Context.worldToCamera);
    // Invokes the renderables that no object's queue reached, or all those in range when the list
    // is empty. The range is half-open: with queueEnd 2500, key 2499 is invoked and 2500 is left
    // out.
    if (!m_Context.skipRenderables)
        renderables.InvokeUpTo(m_Context.queueEnd - 1, passContext);
    camera.GetRenderEventsContext().ExecuteCommandBuffers(static_cast<RenderEventType>(opaque ? 11 : 17), passContext);
}
} // namespace

void DoForwardVertexRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque,
                               const ActiveLights& lights, bool linear, bool clearFirst)
{
    VertexLitLoop loop(context, objects);
    loop.Prepare(opaque, lights);
    const RenderTexture* target = context.camera->GetCurrentTargetTexture();
    // Outside linear mode sRGB write is off. In linear mode a target texture decides by its own
    // sRGB flag, and without a target texture it is on.
    const bool sRGBWrite = linear && (target == nullptr || target->GetSRGBReadWrite());
    loop.PerformRendering(sRGBWrite, clearFirst, opaque);
}
