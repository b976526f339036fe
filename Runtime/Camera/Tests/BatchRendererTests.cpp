/*
 * Checks how the render loop groups draws into batches and how the per-object shader values are
 * written only when they change. Fake renderers append each draw to a log, so the batching tests
 * compare whole draw sequences. The caches for lightmap scale and reflection samples write through
 * a BatchRenderer and count their writes in the shared RenderLoopStats, which the tests read next
 * to the values the device holds. Draws stay pending inside the batch until something breaks it or
 * Flush is called, so renderers have to live until then.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexChannelsInfo.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// Logs every draw as "R<id>" (one by one) or "M<id>x<count>" (a batch).
class LoggingRenderer : public BaseRenderer
{
public:
    LoggingRenderer(std::vector<std::string>& log, int id, RendererType type = kRendererMesh, bool batchable = true)
        : BaseRenderer(type), m_Log(log), m_Id(id), m_Batchable(batchable)
    {
        // A renderer starts dirty and UpdateTransformInfo is empty here, so the flags are cleared
        // by hand before the transform info is handed to a batch.
        ClearTransformInfoDirty();
    }
    void Render(int, const ChannelAssigns&) override { m_Log.push_back("R" + std::to_string(m_Id)); }
    bool AllowsBatching() const override { return m_Batchable; }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns&) override
    {
        // A trailing minus marks a batch for which dynamic batching was not allowed.
        m_Log.push_back("M" + std::to_string(m_Id) + "x" + std::to_string(data.count) + (data.allowDynamicBatching ? "" : "-"));
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}

private:
    // Belongs to the test and has to outlive the renderer.
    std::vector<std::string>& m_Log;
    int m_Id;
    bool m_Batchable;
};

// Normals are bound in both cases, so a set without positions is still not empty.
ChannelAssigns WithPositions(bool positions)
{
    ChannelAssigns channels;
    if (positions)
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    return channels;
}
} // namespace

TEST(BatchRenderer, BatchesSplitOnTypeChannelsAndUnbatchableObjects)
{
    CameraTestScope scope;
    // The first two hold equal bindings but are separate objects. The "channels split" case
    // expects two draws from them, so batches are told apart by the address of the channels and
    // not by their content.
    const ChannelAssigns positions = WithPositions(true), other = WithPositions(true), noPositions = WithPositions(false);
    struct Item
    {
        int id;
        RendererType type;
        bool batchable;
        const ChannelAssigns* channels;
    };
    struct Case
    {
        const char* name;
        std::vector<Item> items;
        std::vector<std::string> expected;
    };
    // In the unbatchable case, 1 and 2 are pending when 3 arrives, so they are drawn first as
    // M1x2; 3 is drawn alone, and 4 starts a new batch that ends with one object and so uses
    // Render. Draw order always follows the order of adding.
    const std::vector<Case> cases = {
        {"one batch", {{1, kRendererMesh, true, &positions}, {2, kRendererMesh, true, &positions}}, {"M1x2"}},
        {"a batch of one draws with Render", {{1, kRendererMesh, true, &positions}}, {"R1"}},
        {"renderer type splits",
         {{1, kRendererMesh, true, &positions}, {2, kRendererMesh, true, &positions}, {3, kRendererSprite, true, &positions}},
         {"M1x2", "R3"}},
        {"channels split", {{1, kRendererMesh, true, &positions}, {2, kRendererMesh, true, &other}}, {"R1", "R2"}},
        {"unbatchable drawn alone after the pending batch",
         {{1, kRendererMesh, true, &positions},
          {2, kRendererMesh, true, &positions},
          {3, kRendererMesh, false, &positions},
          {4, kRendererMesh, true, &positions}},
         {"M1x2", "R3", "R4"}},
        {"pass without positions drawn alone",
         {{1, kRendererMesh, true, &positions}, {2, kRendererMesh, true, &noPositions}, {3, kRendererMesh, true, &noPositions}},
         {"R1", "R2", "R3"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> log;
        std::vector<std::unique_ptr<LoggingRenderer>> renderers;
        RenderLoopStats stats;
        {
            // The inner scope ends the batch while its renderers and the log are still alive, and
            // before the log is compared, so a draw made on destruction would also be caught.
            BatchRenderer batch(stats);
            for (const Item& item : c.items)
            {
                // Held by pointer because the batch refers to renderers added earlier, and these
                // must not move when the vector grows.
                renderers.emplace_back(new LoggingRenderer(log, item.id, item.type, item.batchable));
                batch.Add(*renderers.back(), renderers.back()->GetTransformInfo(), 0, item.channels);
            }
            batch.Flush();
            batch.Flush(); // nothing pending: nothing drawn twice
        }
        EXPECT_EQ(c.expected, log) << c.name;
    }
}

TEST(BatchRenderer, DynamicBatchingNeedsTheLoopAndTheBuildSetting)
{
    CameraTestScope scope;
    ScopedBuildSettings build;
    const ChannelAssigns channels = WithPositions(true);
    struct Case
    {
        bool loopAllows;
        bool buildSetting;
        const char* expected;
    };
    // Both switches have to be on. With either off the two objects still go out as one
    // RenderMultiple call; only its dynamic batching flag changes.
    const Case cases[] = {{true, true, "M1x2"}, {false, true, "M1x2-"}, {true, false, "M1x2-"}};
    for (const Case& c : cases)
    {
        build->enableDynamicBatching = c.buildSetting;
        std::vector<std::string> log;
        LoggingRenderer first(log, 1), second(log, 2);
        RenderLoopStats stats;
        BatchRenderer batch(stats);
        // Set before the first Add, so it holds for the whole batch.
        batch.dynamicBatchingAllowed = c.loopAllows;
        batch.Add(first, first.GetTransformInfo(), 0, &channels);
        batch.Add(second, second.GetTransformInfo(), 0, &channels);
        batch.Flush();
        EXPECT_EQ(std::vector<std::string>{c.expected}, log);
    }
}

// Numbering the floats 1 to 27 makes each packed component traceable. For red, the first vector
// takes coefficients 3, 1, 2 and then 0 minus 6, giving 4, 2, 3, -6. The second takes 4, 5, three
// times 6, and 7, giving 5, 6, 21, 8. The last vector gathers coefficient 8 of the three channels.
TEST(BatchRenderer, SHVectorsArePackedFromTheProbe)
{
    CameraTestScope scope;
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        sh.sh[i] = static_cast<float>(i + 1);
    RenderLoopStats stats;
    BatchRenderer batch(stats);
    SetSHConstants(batch, sh);
    // Coefficient k of channel c is c * 9 + k + 1 here.
    const Vector4f expected[7] = {Vector4f(4, 2, 3, 1 - 7), Vector4f(13, 11, 12, 10 - 16), Vector4f(22, 20, 21, 19 - 25),
                                  Vector4f(5, 6, 21, 8),    Vector4f(14, 15, 48, 17),      Vector4f(23, 24, 75, 26),
                                  Vector4f(9, 18, 27, 1)};
    // The values must be in two places: in the device's built-in parameters at once, and in the
    // batch's property block, where they are looked up by a built-in vector index.
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(expected[i], GetGfxDevice().GetBuiltinParamValues().GetVectorParam(kShaderVecSHAr + i)) << i;
        Kromel::FastPropertyName name;
        name.index = kBuiltinPropertyVector | (kShaderVecSHAr + i);
        const Vector4f* inBlock = batch.properties.FindVector(name);
        ASSERT_NE(nullptr, inBlock) << i;
        EXPECT_EQ(expected[i], *inBlock) << i;
    }
    // The block goes to the device before the next draw and is emptied.
    std::vector<std::string> log;
    LoggingRenderer renderer(log, 1);
    const ChannelAssigns channels = WithPositions(true);
    // Counted from here, so that calls made while setting up do not matter.
    const int before = scope.device.CountCalls("SetMaterialProperties");
    batch.Add(renderer, renderer.GetTransformInfo(), 0, &channels);
    EXPECT_EQ(before + 1, scope.device.CountCalls("SetMaterialProperties"));
    EXPECT_FALSE(batch.HasPendingProperties());
    // The pending draw goes while the renderer it names is alive.
    batch.Flush();
}

TEST(BatchRenderer, LightmapScaleOffsetCacheWritesOnlyChanges)
{
    CameraTestScope scope;
    std::vector<std::string> log;
    LoggingRenderer lit(log, 1), unlit(log, 2);
    // With a static lightmap index this renderer uses its own scale and offset; the unlit one
    // keeps index -1 and falls back to the identity.
    lit.SetLightmapIndexIntNoDirty(0, kStaticLightmap);
    lit.SetLightmapSTNoDirty(Vector4f(0.5f, 0.5f, 0.25f, 0.0f), kStaticLightmap);
    RenderLoopStats stats;
    BatchRenderer batch(stats);
    LightmapSTCache cache(batch, stats);
    // A reference to the device's live values, so each check below sees the latest write.
    const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const Vector4f identity(1, 1, 0, 0);
    EXPECT_EQ(identity, values.GetVectorParam(kShaderVecLightmapST));

    cache.Apply(lit, 0);
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.25f, 0.0f), values.GetVectorParam(kShaderVecLightmapST));
    // Statically batched: the batch mesh carries final coordinates.
    cache.Apply(lit, 3);
    EXPECT_EQ(identity, values.GetVectorParam(kShaderVecLightmapST));
    EXPECT_TRUE(cache.IsIdentity());
    // Empties the block left by the two changes, so that pending properties further down could
    // only come from the next Apply calls.
    batch.PerformFlushMaterialProperties();
    const int writes = stats.lightmapSTFlushes;
    // Both calls resolve to the identity the cache already holds: the first object has no
    // lightmap, the second has a static batch index other than 0. So nothing is counted or queued.
    cache.Apply(unlit, 0);
    cache.Apply(lit, 1);
    EXPECT_EQ(writes, stats.lightmapSTFlushes);
    EXPECT_FALSE(batch.HasPendingProperties());

    // The fixed-function path does not go through the cache, so the device is called for each
    // object, lit or not.
    LightmapSTCache::ApplyFixedFunction(lit, GetGfxDevice(), 0);
    LightmapSTCache::ApplyFixedFunction(unlit, GetGfxDevice(), 0);
    EXPECT_EQ(2, scope.device.CountCalls("SetFFLightmapScaleOffset"));
}

TEST(BatchRenderer, LODFadeSetsDeviceFadeAndOneKeyword)
{
    CameraTestScope scope;
    KeywordsStaticInitialize();
    struct Case
    {
        float fade;
        float deviceFade;
        bool percentage;
        bool crossFade;
    };
    // A negative fade selects the percentage keyword and reaches the device as its absolute value,
    // a positive one selects cross-fade, and 0 turns both off. A fade that is not a number is sent
    // as 0 but keeps the percentage keyword.
    const Case cases[] = {{-0.5f, 0.5f, true, false}, {0.25f, 0.25f, false, true}, {0.0f, 0.0f, false, false}, {NAN, 0.0f, true, false}};
    for (const Case& c : cases)
    {
        Kromel::ShaderPassContext context;
        // Both keywords start enabled, as if left by an earlier object, so the test also sees that
        // the one not chosen is switched off.
        context.keywords.Enable(gLODFadePercentageKeyword);
        context.keywords.Enable(gLODFadeCrossFadeKeyword);
        SetupLODFade(GetGfxDevice(), context, c.fade);
        EXPECT_EQ(c.deviceFade, GetGfxDevice().GetBuiltinParamValues().GetVectorParam(kShaderVecLODFade).x) << c.fade;
        EXPECT_EQ(c.percentage, context.keywords.IsEnabled(gLODFadePercentageKeyword)) << c.fade;
        EXPECT_EQ(c.crossFade, context.keywords.IsEnabled(gLODFadeCrossFadeKeyword)) << c.fade;
    }
    EXPECT_EQ("LOD_FADE_PERCENTAGE", keywords::GetKeywordName(gLODFadePercentageKeyword));
}

TEST(BatchRenderer, ReflectionSamplesCompareFieldByFieldAsFloats)
{
    const float nan = std::nanf("");
    // Each case changes one value of one of two equal samples: a vector
    // component of either probe, a cubemap or the blend.
    struct Case
    {
        const char* what;
        void (*change)(ReflectionSample&);
        bool equal;
    };
    // The changes are plain function pointers, so their lambdas cannot capture; a static variable
    // passes the value in.
    static float s_Value;
    const Case cases[] = {
        {"unchanged", [](ReflectionSample&) {}, true},
        {"hdr of probe 0", [](ReflectionSample& s) { s.hdr[0].w = s_Value; }, false},
        {"box centre of probe 1", [](ReflectionSample& s) { s.boxCenter[1].y = s_Value; }, false},
        {"box extents of probe 0", [](ReflectionSample& s) { s.boxExtents[0].z = s_Value; }, false},
        {"probe position of probe 1", [](ReflectionSample& s) { s.probePosition[1].x = s_Value; }, false},
        {"cubemap 1", [](ReflectionSample& s) { s.cubemap[1] = TextureID(7); }, false},
        {"blend", [](ReflectionSample& s) { s.blend = s_Value; }, false},
        {"negative zero", [](ReflectionSample& s) { s.boxExtents[1].w = -0.0f; }, true},
    };
    // The second round writes a value that is not a number, which must count as a difference just
    // like 0.5. Negative zero, in contrast, equals zero, so a comparison of raw bytes would fail
    // here.
    for (float value : {0.5f, nan})
    {
        s_Value = value;
        for (const Case& c : cases)
        {
            ReflectionSample a, b;
            c.change(b);
            // Compared both ways round, so the result cannot depend on which operand holds the odd
            // value.
            EXPECT_EQ(c.equal, a == b) << c.what << " " << value;
            EXPECT_EQ(c.equal, b == a) << c.what << " " << value;
        }
    }
    // A sample holding a value that is not a number never equals itself.
    ReflectionSample withNaN;
    withNaN.hdr[1].x = nan;
    EXPECT_FALSE(withNaN == withNaN);
}

TEST(BatchRenderer, FixedReflectionSampleIsSkippedOnlyRightAfterItself)
{
    CameraTestScope scope;
    RenderLoopStats stats;
    BatchRenderer batch(stats);
    ReflectionProbeCache cache(batch, stats);
    const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // The samples differ only in their first HDR vector, which is enough to tell on the device
    // which one was applied last.
    ReflectionSample fixedSample, other, otherFixed;
    fixedSample.hdr[0] = Vector4f(1, 2, 3, 4);
    other.hdr[0] = Vector4f(5, 6, 7, 8);
    otherFixed.hdr[0] = Vector4f(9, 10, 11, 12);
    // Equal content at another address, to show that Apply decides by value.
    const ReflectionSample fixedCopy = fixedSample;

    // Each step: the sample, whether it goes through ApplyFixed, the flushes
    // counted so far and the HDR vector the device then holds.
    struct Step
    {
        const ReflectionSample* sample;
        bool fixed;
        int flushes;
        Vector4f hdr;
    };
    // The fixed sample is written again once another sample has come between, even another fixed
    // one, as in steps 3 to 5. Step 6 sends the copy right after it and causes no write. In step 8
    // the copy is written through Apply, and step 9 then skips the fixed sample because the device
    // already holds equal values.
    const Step steps[] = {
        {&fixedSample, true, 1, fixedSample.hdr[0]},
        {&fixedSample, true, 1, fixedSample.hdr[0]},
        {&other, false, 2, other.hdr[0]},
        {&fixedSample, true, 3, fixedSample.hdr[0]},
        {&otherFixed, true, 4, otherFixed.hdr[0]},
        {&fixedSample, true, 5, fixedSample.hdr[0]},
        {&fixedCopy, false, 5, fixedSample.hdr[0]},
        {&other, false, 6, other.hdr[0]},
        {&fixedCopy, false, 7, fixedSample.hdr[0]},
        {&fixedSample, true, 7, fixedSample.hdr[0]},
    };
    int at = 0;
    for (const Step& step : steps)
    {
        if (step.fixed)
            cache.ApplyFixed(*step.sample);
        else
            cache.Apply(*step.sample);
        // The count shows whether a write happened; the device value shows that a skipped write
        // still left the right sample in place.
        EXPECT_EQ(step.flushes, stats.reflectionFlushes) << "step " << at;
        EXPECT_EQ(step.hdr, values.GetVectorParam(kShaderVecSpecCube0HDR)) << "step " << at;
        ++at;
    }
}
