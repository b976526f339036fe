// Display lists and the dynamic vertex buffer of the device client, with and
// without a render thread, in front of a null device that notes the values
// and threads of the calls it gets: replays patch in the current global
// property values, nested calls stay within the call depth, and dynamic
// geometry crosses the command stream.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Testing/FactoryClientScope.h"
#include "Testing/LogCapture.h"

namespace threadedlists
{
// A dynamic vertex buffer that keeps the chunks released into it.
class NotingVBO : public DynamicVBO
{
public:
    struct Chunk
    {
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        uint32_t stride;
        GfxPrimitiveType topology;
        std::thread::id thread;
    };

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, void** outVertices,
                  void** outIndices) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        m_Vertices.assign(static_cast<size_t>(stride) * maxVertices, 0);
        m_Indices.assign(maxIndices, 0);
        m_Stride = stride;
        m_Topology = topology;
        *outVertices = m_Vertices.data();
        if (outIndices != nullptr)
            *outIndices = m_Indices.data();
        return true;
    }
    void ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        Chunk chunk;
        chunk.vertices.assign(m_Vertices.begin(), m_Vertices.begin() + static_cast<size_t>(verticesWritten) * m_Stride);
        chunk.indices.assign(m_Indices.begin(), m_Indices.begin() + indicesWritten);
        chunk.stride = m_Stride;
        chunk.topology = m_Topology;
        chunk.thread = std::this_thread::get_id();
        chunks.push_back(chunk);
    }
    void DrawChunk(const ChannelAssigns&, VertexDeclaration* declaration) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        drawDeclarations.push_back(declaration);
    }

    std::mutex mutex;
    std::vector<Chunk> chunks;
    std::vector<VertexDeclaration*> drawDeclarations;

private:
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    uint32_t m_Stride = 0;
    GfxPrimitiveType m_Topology = kPrimitiveTriangles;
};

// A null device that notes the colours, alpha references and fog it gets,
// and the thread each colour arrives on.
class NotingDevice : public GfxDeviceNull
{
public:
    void SetFFColor(const ColorRGBAf& color) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        colors.push_back(color);
        colorThreads.push_back(std::this_thread::get_id());
    }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        alphaRefs.push_back(alphaRef);
        GfxDeviceNull::SetBlendState(state, alphaRef);
    }
    void EnableFFFog(const GfxFogParams& fog) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        fogs.push_back(fog);
    }
    DynamicVBO* CreateDynamicVBO() override
    {
        vbo = ORVIK_NEW(NotingVBO, kMemGfxDevice)();
        return vbo;
    }

    std::vector<ColorRGBAf> Colors()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return colors;
    }

    std::vector<ColorRGBAf> colors;
    std::vector<std::thread::id> colorThreads;
    std::vector<float> alphaRefs;
    std::vector<GfxFogParams> fogs;
    NotingVBO* vbo = nullptr;

private:
    std::mutex m_Mutex;
};

NotingDevice* s_Noting = nullptr;

GfxDevice* MakeNotingDevice()
{
    s_Noting = ORVIK_NEW(NotingDevice, kMemGfxDevice)();
    return s_Noting;
}

// A client over a noting device, installed as the device; mode 1 (render
// thread) or mode 2 (none).
struct ClientScope
{
    explicit ClientScope(bool threaded, uint32_t ringSize = GfxDeviceClient::kCommandRingSize)
    {
        SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
        client = factory.Start(ORVIK_NEW(GfxDeviceClient, kMemGfxDevice)(threaded, ringSize));
        EXPECT_TRUE(factory.Started());
        real = s_Noting;
        SetGfxDevice(client);
    }
    ~ClientScope() { s_Noting = nullptr; }
    // Waits until the render thread has run everything written so far.
    void Flush() { client->FinishRendering(); }
    // The thread the real device's calls should arrive on.
    bool OnExpectedThread(std::thread::id thread) const { return (thread == std::this_thread::get_id()) == !client->IsThreaded(); }

    FactoryClientScope factory{MakeNotingDevice};
    GfxDeviceClient* client = nullptr;
    NotingDevice* real = nullptr;
};

Kromel::VectorVal NamedVector(const char* name)
{
    Kromel::VectorVal value;
    value.name = Kromel::FastPropertyName(name).index;
    return value;
}

Kromel::FloatVal NamedFloat(const char* name)
{
    Kromel::FloatVal value;
    value.name = Kromel::FastPropertyName(name).index;
    return value;
}

bool SameColor(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Records a list that sets a colour, and optionally calls another list first.
ThreadedDisplayList* RecordColorList(GfxDeviceClient& client, Kromel::ShaderPassContext& context, const Kromel::VectorVal& color,
                                     ThreadedDisplayList* inner = nullptr)
{
    EXPECT_TRUE(client.BeginRecording());
    if (inner != nullptr)
        inner->Call(context);
    GraphicsHelper::SetFFColor(color, nullptr, context);
    GfxDisplayList* list = nullptr;
    EXPECT_TRUE(client.EndRecording(&list, context));
    return static_cast<ThreadedDisplayList*>(list);
}

TEST(ThreadedDisplayList, ReplaysWithTheCurrentValuesOfGlobalProperties)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "render thread" : "no render thread");
        ClientScope scope(threaded);
        GfxDeviceClient& client = *scope.client;
        Kromel::ShaderPassContext context;
        const Kromel::VectorVal tint = NamedVector("_ListTint");
        const Kromel::FloatVal cutoff = NamedFloat("_ListCutoff");
        context.properties.SetVector(tint.name, Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
        context.properties.SetFloat(cutoff.name, 0.25f);
        const DeviceBlendState* blend = client.CreateBlendState(GfxBlendState());

        ASSERT_TRUE(client.BeginRecording());
        EXPECT_TRUE(client.IsRecording());
        GraphicsHelper::SetBlendState(blend, cutoff, nullptr, context);
        GraphicsHelper::SetFFColor(tint, nullptr, context);
        GfxDisplayList* recorded = nullptr;
        ASSERT_TRUE(client.EndRecording(&recorded, context));
        ASSERT_NE(nullptr, recorded);
        EXPECT_FALSE(client.IsRecording());
        ThreadedDisplayList* list = static_cast<ThreadedDisplayList*>(recorded);
        EXPECT_EQ(2u, list->GetThreadedData().patchInfo.GetPatchCount());

        // The recording ran once as it ended; later calls patch in the
        // values the properties have then, and a value added to the global
        // sheet meanwhile does not disturb them.
        context.properties.SetVector(tint.name, Vector4f(0.9f, 0.8f, 0.7f, 0.6f));
        context.properties.SetFloat(NamedFloat("_ListOther").name, 5.0f);
        context.properties.SetFloat(cutoff.name, 0.75f);
        list->Call(context);
        context.properties.SetVector(tint.name, Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
        list->Call(context);
        scope.Flush();

        const std::vector<ColorRGBAf> colors = scope.real->Colors();
        ASSERT_EQ(3u, colors.size());
        EXPECT_TRUE(SameColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), colors[0]));
        EXPECT_TRUE(SameColor(ColorRGBAf(0.9f, 0.8f, 0.7f, 0.6f), colors[1]));
        EXPECT_TRUE(SameColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), colors[2]));
        EXPECT_EQ((std::vector<float>{0.25f, 0.75f, 0.75f}), scope.real->alphaRefs);
        for (std::thread::id thread : scope.real->colorThreads)
            EXPECT_TRUE(scope.OnExpectedThread(thread));
        // Every call's reference was dropped when its return command ran.
        EXPECT_EQ(1, list->GetRefCount());
        list->Release();
    }
}

// Many calls of a list go over to the render thread while the main thread
// is still writing, as the commands they replay would: the render thread
// replays some of them before the frame's end asks for them; the references
// the replays took are all dropped once the client has waited for them.
TEST(ThreadedDisplayList, ManyCallsGoOverBeforeTheFrameEndsAndDropTheirReferences)
{
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    Kromel::ShaderPassContext context;
    const Kromel::VectorVal tint = NamedVector("_ListBatchTint");
    context.properties.SetVector(tint.name, Vector4f(0.5f, 0.5f, 0.5f, 1.0f));
    ThreadedDisplayList* list = RecordColorList(client, context, tint);
    ASSERT_NE(nullptr, list);
    scope.Flush();
    const size_t recorded = scope.real->Colors().size();

    // Far more than one batch of the commands the calls replay.
    const int kCalls = 4000;
    for (int i = 0; i < kCalls; ++i)
        list->Call(context);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (scope.real->Colors().size() == recorded && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(scope.real->Colors().size(), recorded) << "no call reached the render thread before the frame's end";

    scope.Flush();
    EXPECT_EQ(recorded + kCalls, scope.real->Colors().size());
    EXPECT_EQ(1, list->GetRefCount());
    list->Release();
}

// A literal value is recorded as it is: the state, the value and the end of
// the list, nothing to patch.
TEST(ThreadedDisplayList, ALiteralBlendStateRecordsItsCommandAndTheEnd)
{
    ClientScope scope(false);
    GfxDeviceClient& client = *scope.client;
    Kromel::ShaderPassContext context;
    const DeviceBlendState* blend = client.CreateBlendState(GfxBlendState());
    Kromel::FloatVal alphaRef;
    alphaRef.val = 0.5f;
    ASSERT_TRUE(client.BeginRecording());
    GraphicsHelper::SetBlendState(blend, alphaRef, nullptr, context);
    GfxDisplayList* recorded = nullptr;
    ASSERT_TRUE(client.EndRecording(&recorded, context));
    const ThreadedDisplayList& list = *static_cast<ThreadedDisplayList*>(recorded);
    EXPECT_EQ(0u, list.GetThreadedData().patchInfo.GetPatchCount());
    ASSERT_EQ(24u, list.GetSize());
    uint32_t command = 0, end = 0;
    const void* state = nullptr;
    float value = 0.0f;
    std::memcpy(&command, list.GetData(), 4);
    std::memcpy(&state, list.GetData() + 8, 8);
    std::memcpy(&value, list.GetData() + 16, 4);
    std::memcpy(&end, list.GetData() + 20, 4);
    EXPECT_EQ(uint32_t(kGfxCmd_SetBlendState), command);
    EXPECT_EQ(static_cast<const void*>(blend), state);
    EXPECT_EQ(0.5f, value);
    EXPECT_EQ(uint32_t(kGfxCmd_EndDisplayList), end);
    EXPECT_EQ((std::vector<float>{0.5f}), scope.real->alphaRefs);
    recorded->Release();
}

TEST(ThreadedDisplayList, FogAndStencilResultsReachTheClient)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "render thread" : "no render thread");
        ClientScope scope(threaded);
        GfxDeviceClient& client = *scope.client;
        Kromel::ShaderPassContext context;
        const Kromel::VectorVal fogColor = NamedVector("_ListFogColor");
        context.properties.SetVector(fogColor.name, Vector4f(0.5f, 0.5f, 0.5f, 1.0f));
        Kromel::FloatVal start, end, density;
        start.val = 1.0f;
        end.val = 10.0f;
        density = NamedFloat("_ListFogDensity");
        context.properties.SetFloat(density.name, 0.125f);

        ASSERT_TRUE(client.BeginRecording());
        GraphicsHelper::EnableFFFog(kFogLinear, start, end, density, fogColor, nullptr, context);
        client.SetStencilRefWhenStencilWasSkipped(7);
        GfxDisplayList* fogList = nullptr;
        ASSERT_TRUE(client.EndRecording(&fogList, context));
        ThreadedDisplayList* list = static_cast<ThreadedDisplayList*>(fogList);
        // The fog record is the one piece of data the client reads itself,
        // with the patches inside it.
        EXPECT_EQ(0, list->GetFogOffset());
        EXPECT_EQ(32u, list->GetClientData().data.size());
        EXPECT_EQ(2u, list->GetClientData().patchInfo.GetPatchCount());

        ASSERT_TRUE(client.BeginRecording());
        client.DisableFFFog();
        GfxDisplayList* offList = nullptr;
        ASSERT_TRUE(client.EndRecording(&offList, context));
        EXPECT_EQ(DisplayListContext::kFogDisabled, static_cast<ThreadedDisplayList*>(offList)->GetFogOffset());

        client.SetStencilRefWhenStencilWasSkipped(0);
        context.properties.SetVector(fogColor.name, Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
        context.properties.SetFloat(density.name, 0.5f);
        list->Call(context);
        EXPECT_EQ(kFogLinear, client.GetFogParams().mode);
        EXPECT_EQ(0.5f, client.GetFogParams().density);
        EXPECT_EQ(1.0f, client.GetFogParams().color.b);
        EXPECT_EQ(7, client.GetStencilRefWhenStencilWasSkipped());
        offList->Call(context);
        EXPECT_EQ(0, client.GetFogParams().mode);
        EXPECT_EQ(0, client.GetStencilRefWhenStencilWasSkipped());
        scope.Flush();
        ASSERT_EQ(2u, scope.real->fogs.size());
        EXPECT_EQ(0.125f, scope.real->fogs[0].density);
        EXPECT_EQ(0.5f, scope.real->fogs[1].density);
        EXPECT_EQ(1.0f, scope.real->fogs[1].color.b);
        list->Release();
        offList->Release();
    }
}

// A texture upload cannot be part of a list: the recording fails, and what it
// recorded is still applied once.
TEST(ThreadedDisplayList, AFailedRecordingIsAppliedOnceAndNotKept)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "render thread" : "no render thread");
        ClientScope scope(threaded);
        GfxDeviceClient& client = *scope.client;
        Kromel::ShaderPassContext context;
        ASSERT_TRUE(client.BeginRecording());
        GraphicsHelper::SetFFColor(NamedVector("_ListFailTint"), nullptr, context);
        const uint8_t texel[4] = {1, 2, 3, 4};
        client.UploadTexture2D(client.CreateTextureID(), kTexDim2D, texel, sizeof(texel), 1, 1, kTexFormatRGBA32, 1, 0, kTexUsageNone,
                               kTexColorSpaceLinear);
        GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(1);
        EXPECT_FALSE(client.EndRecording(&list, context));
        EXPECT_EQ(nullptr, list);
        EXPECT_FALSE(client.IsRecording());
        scope.Flush();
        EXPECT_EQ(1u, scope.real->Colors().size());
        // The next recording starts afresh; a program made while recording
        // belongs to no list and keeps it.
        ASSERT_TRUE(client.BeginRecording());
        GraphicsHelper::SetFFColor(NamedVector("_ListFailTint"), nullptr, context);
        CreateGpuProgramOutput output;
        client.CreateGpuProgram("!!GLSL", output);
        EXPECT_TRUE(client.EndRecording(&list, context));
        ASSERT_NE(nullptr, list);
        list->Release();
    }
}

// Lists that call lists: the values of every level are current on each call,
// references balance over repeated calls, and a call beyond the call depth
// is logged and skipped while the rest of its caller still runs.
TEST(ThreadedDisplayList, NestedCallsStayWithinTheCallDepth)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "render thread" : "no render thread");
        ClientScope scope(threaded);
        GfxDeviceClient& client = *scope.client;
        ASSERT_EQ(4, client.GetWorker()->GetMaxCallDepth());
        Kromel::ShaderPassContext context;
        const Kromel::VectorVal tint = NamedVector("_ListNestTint");
        const Kromel::VectorVal innermost = NamedVector("_ListNestInner");
        context.properties.SetVector(tint.name, Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
        context.properties.SetVector(innermost.name, Vector4f(0.0f, 0.0f, 1.0f, 1.0f));

        // lists[k] calls lists[k - 1], then sets the tint.
        std::vector<ThreadedDisplayList*> lists;
        lists.push_back(RecordColorList(client, context, innermost));
        for (int k = 1; k < 5; ++k)
            lists.push_back(RecordColorList(client, context, tint, lists.back()));
        scope.Flush();
        EXPECT_EQ(2, lists[0]->GetRefCount()) << "its creator and the list that called it while recording";

        scope.real->colors.clear();
        context.properties.SetVector(tint.name, Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
        context.properties.SetVector(innermost.name, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
        lists[3]->Call(context);
        lists[3]->Call(context);
        scope.Flush();
        std::vector<ColorRGBAf> colors = scope.real->Colors();
        ASSERT_EQ(8u, colors.size()) << "four levels, twice";
        EXPECT_TRUE(SameColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), colors[0])) << "the innermost value is current";
        for (size_t i = 1; i < 4; ++i)
            EXPECT_TRUE(SameColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), colors[i])) << i;
        for (ThreadedDisplayList* list : lists)
            EXPECT_EQ(list == lists[4] ? 1 : 2, list->GetRefCount());

        // Five levels: the innermost call would be the fifth.
        scope.real->colors.clear();
        {
            LogCapture log;
            lists[4]->Call(context);
            scope.Flush();
            EXPECT_EQ(std::vector<std::string>{"Display list calls nested deeper than 4; the call is skipped"}, log.Lines());
        }
        colors = scope.real->Colors();
        ASSERT_EQ(4u, colors.size()) << "every level but the skipped one, each after its own call";
        for (const ColorRGBAf& color : colors)
            EXPECT_TRUE(SameColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), color));
        EXPECT_EQ(2, lists[0]->GetRefCount()) << "the skipped call dropped its reference";
        EXPECT_EQ(0, client.GetWorker()->GetCallDepth());

        // Dropping a list drops its hold on the lists it calls.
        for (int k = 4; k >= 0; --k)
        {
            const int below = k > 0 ? lists[k - 1]->GetRefCount() : 0;
            lists[k]->Release();
            if (k > 0)
            {
                EXPECT_EQ(below - 1, lists[k - 1]->GetRefCount());
            }
        }
    }
}

// Called while the main thread holds the device, a list replays at once on
// the main thread.
TEST(ThreadedDisplayList, ACallWhileTheMainThreadHoldsTheDeviceRunsAtOnce)
{
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    Kromel::ShaderPassContext context;
    Kromel::VectorVal red;
    red.val[0].val = 1.0f;
    red.val[3].val = 1.0f;
    ThreadedDisplayList* list = RecordColorList(client, context, red);
    scope.Flush();
    client.AcquireThreadOwnership();
    list->Call(context);
    EXPECT_EQ(1, list->GetRefCount());
    const std::vector<ColorRGBAf> colors = scope.real->Colors();
    client.ReleaseThreadOwnership();
    ASSERT_EQ(2u, colors.size());
    EXPECT_EQ(std::this_thread::get_id(), scope.real->colorThreads[1]);
    list->Release();
}

// A null device that writes each call a pass list makes, with its values,
// as one line of a log.
class PassLogDevice : public GfxDeviceNull
{
public:
    void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount], const GpuProgramParameters* params[kShaderTypeCount],
                              uint8_t const* const blocks[kShaderTypeCount]) override
    {
        int stages = 0;
        for (int i = 0; i < kShaderTypeCount; ++i)
            stages += programs[i] != nullptr || params[i] != nullptr || blocks[i] != nullptr ? 1 : 0;
        Note(Format("shaders %d", stages));
    }
    void EnableFFFog(const GfxFogParams& fog) override { Note(Format("fog %d %g", fog.mode, fog.density)); }
    void DisableFFFog() override { Note("fog off"); }
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override
    {
        Note(Format("lighting %d %d %d", on ? 1 : 0, separateSpecular ? 1 : 0, static_cast<int>(colorMaterial)));
    }
    void SetFFColor(const ColorRGBAf& c) override { Note(Format("color %g %g %g %g", c.r, c.g, c.b, c.a)); }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        Note(Format("blend %d %g", state != nullptr ? 1 : 0, alphaRef));
        GfxDeviceNull::SetBlendState(state, alphaRef);
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        Note(Format("depth %d", state != nullptr ? 1 : 0));
        GfxDeviceNull::SetDepthState(state);
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        Note(Format("raster %d", state != nullptr ? 1 : 0));
        GfxDeviceNull::SetRasterState(state);
    }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        Note(Format("stencil %d %d", state != nullptr ? 1 : 0, stencilRef));
        GfxDeviceNull::SetStencilState(state, stencilRef);
    }
    void SetMaterialProperties(const MaterialPropertyBlock& block) override
    {
        const MaterialPropertyBlock::Property* property = block.GetPropertiesBegin();
        Note(Format("properties %d %g", static_cast<int>(block.GetPropertiesEnd() - property),
                    property != block.GetPropertiesEnd() ? block.GetValuesBegin()[property->offset] : 0.0f));
    }
    void SetTextureCombinersThreadable(TextureCombinersHandle, const TexEnvData*, const Vector4f*, const ColorRGBAf*) override
    {
        Note("combiners");
    }

    // The lines written since the last call.
    std::vector<std::string> TakeLog()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> lines;
        lines.swap(m_Log);
        return lines;
    }

private:
    void Note(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Log.push_back(line);
    }
    std::mutex m_Mutex;
    std::vector<std::string> m_Log;
};

PassLogDevice* s_PassLog = nullptr;

GfxDevice* MakePassLogDevice()
{
    s_PassLog = ORVIK_NEW(PassLogDevice, kMemGfxDevice)();
    return s_PassLog;
}

// From its third call a list replays through the commands its second call
// noted: every call still makes the calls the list recorded, in their order,
// with the values the properties have at that call, whether the list holds
// only the state of a pass or also calls another list and carries a
// property block (read from the list's view as before).
TEST(ThreadedDisplayList, EveryCallMakesTheRecordedCallsWithTheValuesOfThatCall)
{
    const struct
    {
        const char* name;
        bool nested;
        ThreadedDisplayList::ReplayForm form;
    } cases[] = {
        {"pass state", false, ThreadedDisplayList::kReplayOpsInPlace},
        {"with a nested list and a property block", true, ThreadedDisplayList::kReplayOps},
    };
    for (const auto& c : cases)
        for (bool threaded : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (threaded ? ", render thread" : ", no render thread"));
            FactoryClientScope factory{MakePassLogDevice};
            SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
            GfxDeviceClient* client = factory.Start(ORVIK_NEW(GfxDeviceClient, kMemGfxDevice)(threaded));
            ASSERT_TRUE(factory.Started());
            SetGfxDevice(client);
            PassLogDevice& real = *s_PassLog;
            Kromel::ShaderPassContext context;
            const Kromel::VectorVal tint = NamedVector("_ReplayTint");
            const Kromel::VectorVal innerTint = NamedVector("_ReplayInnerTint");
            const Kromel::FloatVal cutoff = NamedFloat("_ReplayCutoff");
            const Kromel::FloatVal density = NamedFloat("_ReplayFogDensity");
            Kromel::FloatVal start, end;
            start.val = 1.0f;
            end.val = 10.0f;
            auto setValues = [&](int k)
            {
                context.properties.SetVector(tint.name, Vector4f(0.125f * k, 0.5f, 1.0f, 1.0f));
                context.properties.SetVector(innerTint.name, Vector4f(1.0f, 0.25f * k, 0.0f, 1.0f));
                context.properties.SetFloat(cutoff.name, 0.0625f * k);
                context.properties.SetFloat(density.name, 0.5f + k);
            };
            setValues(0);
            GfxBlendState blendDesc;
            blendDesc.srcBlend = 5;
            blendDesc.dstBlend = 10;
            GfxDepthState depthDesc;
            depthDesc.depthWrite = false;
            GfxRasterState rasterDesc;
            rasterDesc.cullMode = kCullOff;
            const DeviceBlendState* blend = client->CreateBlendState(blendDesc);
            const DeviceDepthState* depth = client->CreateDepthState(depthDesc);
            const DeviceRasterState* raster = client->CreateRasterState(rasterDesc);
            const DeviceStencilState* stencil = client->CreateStencilState(GfxStencilState());
            TextureCombinersHandle combiners = client->CreateTextureCombiners(0, nullptr, nullptr, false, false);
            ThreadedDisplayList* inner = c.nested ? RecordColorList(*client, context, innerTint) : nullptr;
            MaterialPropertyBlock block;
            block.AddPropertyFloat(Kromel::FastPropertyName("_ReplayBlockValue"), 7.5f);
            Kromel::SubProgram* noPrograms[kShaderTypeCount] = {};

            ASSERT_TRUE(client->BeginRecording());
            client->SetShadersMainThread(noPrograms, nullptr, context);
            GraphicsHelper::EnableFFFog(kFogExp2, start, end, density, tint, nullptr, context);
            client->SetFFLighting(true, false, kColorMatDisabled);
            if (inner != nullptr)
            {
                inner->Call(context);
                client->SetMaterialProperties(block);
            }
            GraphicsHelper::SetFFColor(tint, nullptr, context);
            GraphicsHelper::SetBlendState(blend, cutoff, nullptr, context);
            client->SetDepthState(depth);
            client->SetRasterState(raster);
            client->SetStencilState(stencil, 3);
            client->SetTextureCombiners(combiners, nullptr, context);
            GfxDisplayList* recorded = nullptr;
            ASSERT_TRUE(client->EndRecording(&recorded, context));
            ThreadedDisplayList* list = static_cast<ThreadedDisplayList*>(recorded);
            client->FinishRendering();
            real.TakeLog();

            for (int k = 1; k <= 5; ++k)
            {
                SCOPED_TRACE(k);
                setValues(k);
                list->Call(context);
                client->FinishRendering();
                std::vector<std::string> expected = {"shaders 0", Format("fog %d %g", int(kFogExp2), 0.5f + k), "lighting 1 0 0"};
                if (c.nested)
                {
                    expected.push_back(Format("color %g %g %g %g", 1.0f, 0.25f * k, 0.0f, 1.0f));
                    expected.push_back("properties 1 7.5");
                }
                expected.push_back(Format("color %g %g %g %g", 0.125f * k, 0.5f, 1.0f, 1.0f));
                expected.push_back(Format("blend 1 %g", 0.0625f * k));
                for (const char* line : {"depth 1", "raster 1", "stencil 1 3", "combiners"})
                    expected.push_back(line);
                EXPECT_EQ(expected, real.TakeLog());
                EXPECT_EQ(0, client->GetWorker()->GetCallDepth());
            }
            EXPECT_EQ(c.form, list->GetReplayForm()) << "the third call on replay the noted commands";
            EXPECT_EQ(1, list->GetRefCount());
            list->Release();
            if (inner != nullptr)
                inner->Release();
            client->DeleteTextureCombiners(combiners);
        }
}

// A list made from bytes that did not come from a recording: each call
// reads it as the first calls did, with the same messages and calls, for a
// list without its return, one with a command no handler knows (id 0
// among them) and one whose last value is cut short.
TEST(ThreadedDisplayList, ListBytesFromOutsideAreReadTheSameOnEveryCall)
{
    const uint32_t kColor = kGfxCmd_SetFFColor, kEnd = kGfxCmd_EndDisplayList;
    const uint32_t half = 0x3F000000u; // 0.5f
    const struct
    {
        const char* name;
        std::vector<uint32_t> words;
        const char* message;
    } cases[] = {
        {"no return", {kColor, half, half, half, half}, "Display list ended without its return command"},
        {"unknown command", {12345, kColor, half, half, half, half, kEnd}, "Gfx command not handled: 12345"},
        {"command 0", {0, kColor, half, half, half, half, kEnd}, "Gfx command not handled: 0"},
        {"value cut short", {kColor, half, half, half}, "ThreadedStreamBuffer: read past the end of the data"},
    };
    for (const auto& c : cases)
        for (bool threaded : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (threaded ? ", render thread" : ", no render thread"));
            ClientScope scope(threaded);
            Kromel::ShaderPassContext context;
            DisplayListContext recording;
            ThreadedDisplayList* list = ORVIK_NEW(ThreadedDisplayList, kMemGfxThread)(
                c.words.data(), static_cast<uint32_t>(c.words.size() * sizeof(uint32_t)), recording);
            std::vector<std::vector<std::string>> messages;
            std::vector<size_t> colors;
            for (int call = 0; call < 5; ++call)
            {
                LogCapture log;
                const size_t before = scope.real->Colors().size();
                list->Call(context);
                scope.Flush();
                colors.push_back(scope.real->Colors().size() - before);
                messages.push_back(log.Lines());
                EXPECT_EQ(0, scope.client->GetWorker()->GetCallDepth());
            }
            // The first call follows other commands; from the second on,
            // each follows a call of the same list.
            ASSERT_FALSE(messages[1].empty());
            EXPECT_EQ(0u, messages[1][0].rfind(c.message, 0)) << messages[1][0];
            for (int call = 2; call < 5; ++call)
            {
                EXPECT_EQ(messages[1], messages[call]) << call;
                EXPECT_EQ(colors[1], colors[call]) << call;
            }
            EXPECT_EQ(1u, colors[1]);
            EXPECT_EQ(1, list->GetRefCount());
            list->Release();
        }
}

struct ChunkVertex
{
    float x, y, z;
    uint32_t color;
};

// Fills a chunk of n vertices (value i at vertex i) and n indices.
void WriteChunk(DynamicVBO& vbo, uint32_t vertices, uint32_t maxIndices, uint32_t indicesWritten, uint32_t verticesWritten)
{
    void* vertexData = nullptr;
    void* indexData = nullptr;
    ASSERT_TRUE(vbo.GetChunk(sizeof(ChunkVertex), vertices, maxIndices, kPrimitiveTriangles, &vertexData, &indexData));
    ChunkVertex* v = static_cast<ChunkVertex*>(vertexData);
    for (uint32_t i = 0; i < vertices; ++i)
        v[i] = ChunkVertex{float(i), 0.0f, 0.0f, i};
    uint16_t* ind = static_cast<uint16_t*>(indexData);
    for (uint32_t i = 0; i < maxIndices; ++i)
        ind[i] = static_cast<uint16_t>(maxIndices - i);
    vbo.ReleaseChunk(verticesWritten, indicesWritten);
}

TEST(ThreadedDynamicVBO, ChunksCrossTheCommandStreamToTheRealBuffer)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "render thread" : "no render thread");
        // A small ring: a chunk larger than it streams through in pieces.
        ClientScope scope(threaded, 64 * 1024);
        GfxDeviceClient& client = *scope.client;
        DynamicVBO& vbo = client.GetDynamicVBO();
        EXPECT_EQ(threaded, dynamic_cast<ThreadedDynamicVBO*>(&vbo) != nullptr && client.IsSerializing());
        VertexChannelsInfo info;
        info[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
        VertexDeclaration* declaration = client.GetVertexDeclaration(info);
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);

        const uint32_t kLarge = 10000; // 160,000 bytes of vertices
        WriteChunk(vbo, kLarge, 6, 6, kLarge);
        vbo.DrawChunk(channels, declaration);
        vbo.DrawChunk(channels, declaration);
        WriteChunk(vbo, 3, 0, 0, 3); // no indices asked for: sent and drawable
        vbo.DrawChunk(channels, declaration);
        WriteChunk(vbo, 4, 6, 0, 4); // indices asked for, none written: dropped
        vbo.DrawChunk(channels, declaration);
        WriteChunk(vbo, 4, 0, 0, 0); // no vertices: dropped
        vbo.DrawChunk(channels, declaration);
        scope.Flush();

        NotingVBO& real = *scope.real->vbo;
        if (threaded)
        {
            // Only sent chunks reach the real buffer, each drawn as often as asked.
            ASSERT_EQ(2u, real.chunks.size());
            EXPECT_EQ(3u, real.drawDeclarations.size());
            for (VertexDeclaration* drawn : real.drawDeclarations)
                EXPECT_EQ(static_cast<ThreadedVertexDeclaration*>(declaration)->internalDecl, drawn);
        }
        else
        {
            // Straight to the real buffer, which decides for itself.
            ASSERT_EQ(4u, real.chunks.size());
            EXPECT_EQ(5u, real.drawDeclarations.size());
        }
        const NotingVBO::Chunk& large = real.chunks[0];
        ASSERT_EQ(kLarge * sizeof(ChunkVertex), large.vertices.size());
        const ChunkVertex* v = reinterpret_cast<const ChunkVertex*>(large.vertices.data());
        EXPECT_EQ(float(kLarge - 1), v[kLarge - 1].x);
        EXPECT_EQ(kLarge / 2, v[kLarge / 2].color);
        EXPECT_EQ((std::vector<uint16_t>{6, 5, 4, 3, 2, 1}), large.indices);
        EXPECT_EQ(sizeof(ChunkVertex), large.stride);
        EXPECT_EQ(3u * sizeof(ChunkVertex), real.chunks[1].vertices.size());
        EXPECT_TRUE(real.chunks[1].indices.empty());
        for (const NotingVBO::Chunk& chunk : real.chunks)
            EXPECT_TRUE(scope.OnExpectedThread(chunk.thread));
    }
}

TEST(ThreadedDynamicVBO, ReleasingMoreThanTheChunkHoldsIsClamped)
{
    ClientScope scope(true);
    DynamicVBO& vbo = scope.client->GetDynamicVBO();
    {
        LogCapture log;
        WriteChunk(vbo, 4, 3, 9, 100);
        EXPECT_EQ((std::vector<std::string>{"Dynamic vertex buffer chunk released with 100 vertices, but it holds 4",
                                            "Dynamic vertex buffer chunk released with 9 indices, but it holds 3"}),
                  log.Lines());
    }
    scope.Flush();
    ASSERT_EQ(1u, scope.real->vbo->chunks.size());
    EXPECT_EQ(4 * sizeof(ChunkVertex), scope.real->vbo->chunks[0].vertices.size());
    EXPECT_EQ(3u, scope.real->vbo->chunks[0].indices.size());
}

// Fills a chunk with bytes of its own (vertex i carries tag + i) and
// returns what it wrote.
NotingVBO::Chunk WriteTaggedChunk(DynamicVBO& vbo, uint32_t vertices, uint32_t indices, uint32_t tag)
{
    NotingVBO::Chunk wrote;
    void* vertexData = nullptr;
    void* indexData = nullptr;
    EXPECT_TRUE(vbo.GetChunk(sizeof(ChunkVertex), vertices, indices, kPrimitiveTriangleStrip, &vertexData, &indexData));
    ChunkVertex* v = static_cast<ChunkVertex*>(vertexData);
    for (uint32_t i = 0; i < vertices; ++i)
        v[i] = ChunkVertex{float(tag), float(i), 0.0f, tag + i};
    uint16_t* ind = static_cast<uint16_t*>(indexData);
    for (uint32_t i = 0; i < indices; ++i)
        ind[i] = static_cast<uint16_t>(tag + i);
    wrote.vertices.assign(static_cast<const uint8_t*>(vertexData),
                          static_cast<const uint8_t*>(vertexData) + vertices * sizeof(ChunkVertex));
    wrote.indices.assign(ind, ind + indices);
    vbo.ReleaseChunk(vertices, indices);
    return wrote;
}

// The chunk memory is kept from chunk to chunk, and chunks go whole or in
// pieces by their size: every chunk still reaches the real buffer with its
// own bytes, whatever size came before it, live or from a recorded list.
TEST(ThreadedDynamicVBO, EachChunkArrivesWithItsOwnBytesAfterLargerAndSmallerOnes)
{
    // A 64 KiB ring takes up to 32 KiB whole; larger chunks stream in pieces.
    ClientScope scope(true, 64 * 1024);
    GfxDeviceClient& client = *scope.client;
    DynamicVBO& vbo = client.GetDynamicVBO();
    const struct
    {
        uint32_t vertices, indices;
    } sizes[] = {
        {10000, 600}, // streamed
        {3, 0},       // whole, in the larger memory
        {50, 7},      // whole
        {4000, 30},   // streamed again
        {290000, 0},  // beyond what is kept (4.6 MB)
        {20, 5},
    };
    std::vector<NotingVBO::Chunk> wrote;
    for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i)
        wrote.push_back(WriteTaggedChunk(vbo, sizes[i].vertices, sizes[i].indices, 1000u * uint32_t(i + 1)));

    // A chunk recorded into a list goes whole into it, and each call sends it again.
    Kromel::ShaderPassContext context;
    ASSERT_TRUE(client.BeginRecording());
    const NotingVBO::Chunk recorded = WriteTaggedChunk(vbo, 9000, 12, 77000);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list, context));
    ASSERT_NE(nullptr, list);
    wrote.push_back(recorded);
    wrote.push_back(WriteTaggedChunk(vbo, 6, 3, 88000));
    list->Call(context);
    wrote.push_back(recorded);
    scope.Flush();
    list->Release();

    const std::vector<NotingVBO::Chunk>& got = scope.real->vbo->chunks;
    ASSERT_EQ(wrote.size(), got.size());
    for (size_t i = 0; i < wrote.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(sizeof(ChunkVertex), got[i].stride);
        EXPECT_EQ(kPrimitiveTriangleStrip, got[i].topology);
        EXPECT_TRUE(wrote[i].vertices == got[i].vertices);
        EXPECT_EQ(wrote[i].indices, got[i].indices);
    }
}

// The device's own dynamic buffer clamps the same way.
TEST(ThreadedDynamicVBO, TheGenericBufferClampsReleasedCounts)
{
    GfxDeviceNull device;
    GenericDynamicVBO vbo(device, kGfxBufferModeDynamic, 0, 0);
    LogCapture log;
    WriteChunk(vbo, 4, 3, 9, 100);
    EXPECT_EQ((std::vector<std::string>{"Dynamic vertex buffer chunk released with 100 vertices, but it holds 4",
                                        "Dynamic vertex buffer chunk released with 9 indices, but it holds 3"}),
              log.Lines());
}
} // namespace threadedlists
