// Shadow maps without drawing: sizes and formats, the memory budget, cascade
// splits, caster sort keys, the per-camera cache, and the keywords and
// built-in values of shadow receivers.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Camera/Shadows.h"
#include "Testing/LightTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// A NaN compares false with everything, so a clamp built from plain less-than and greater-than
// tests lets it through. The tests pass it in as sizes, memory, split fractions, depths and
// distances to pin down which limit it lands on.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A quality level of the shadow projection, the cascade count and splits of its own.
struct ShadowQualityScope : ScopedQualityLevel
{
    // Fixed fractions let the split test work out its distances by hand. The four-cascade values
    // are cumulative: 0.1, 0.2 and 0.5 end the first three cascades at 10, 20 and 50 percent of
    // the range, and the last one runs to the far end.
    ShadowQualityScope()
    {
        Level().shadowCascade2Split = 0.25f;
        Level().shadowCascade4Split = Vector3f(0.1f, 0.2f, 0.5f);
    }
    // Changes the level only. Keywords already set in a context keep their state until
    // SetShadowsKeywords runs again, so call this before the code under test.
    void Set(int projection, int cascades)
    {
        Level().shadowProjection = projection;
        Level().shadowCascades = cascades;
    }
};

// Finds a built-in vector by name, so the tests don't depend on the order of the table. The match
// is exact and case-sensitive; a name the table lacks gives -1.
int VectorParamIndex(const char* name)
{
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        if (std::strcmp(GetBuiltinVectorParamName(i), name) == 0)
            return i;
    }
    return -1;
}
} // namespace

TEST(ShadowMapSize, FollowsTheLightsSizeOnScreenWithinItsLimits)
{
    // One call of CalculateShadowMapSize and its result. The rows are brace-initialized, so the
    // order of the fields is the order of the columns below.
    struct Case
    {
        int type;
        // The rectangle is a fraction of the view, not texels: 0.25 of a 1024-wide view covers 256
        // pixels. Video memory is in megabytes.
        float viewWidth, viewHeight, rectWidth, rectHeight, videoMemory;
        // The cube limit applies to point lights: with maxCube 256 the point map drops from 1024
        // to 256 although maxRT is still 16384.
        int maxRT, maxCube, shift, expected;
    };
    // The shift comes before the cap: 8192 >> 3 gives the expected 1024, while shifting the capped
    // 4096 would give 512. A shift of 100 acts as 3, so the spot map goes from 512 to 64, and -5
    // acts as 0. The lower limit depends on the type, 16 for spot lights and 32 for directional
    // ones, and an infinite rectangle ends at the upper limit, 2048 for a spot light.
    const Case cases[] = {
        // 1920 x 1080 directional at very high resolution, 1 GB: raw 7296, 8192, capped to 4096.
        {kLightDirectional, 1920, 1080, 1, 1, 1024, 16384, 16384, 0, 4096},
        {kLightDirectional, 1920, 1080, 1, 1, 1024, 2048, 16384, 0, 2048},
        {kLightDirectional, 1920, 1080, 1, 1, 256, 16384, 16384, 0, 2048},
        // Low resolution: 8192 >> 3.
        {kLightDirectional, 1920, 1080, 1, 1, 1024, 16384, 16384, 3, 1024},
        // A spot light over a quarter of a 1024-wide view: 512 at shifts 0, 1, 2.
        {kLightSpot, 1024, 768, 0.25f, 0.1f, 1024, 16384, 16384, 0, 512},
        {kLightSpot, 1024, 768, 0.25f, 0.1f, 1024, 16384, 16384, 1, 256},
        {kLightSpot, 1024, 768, 0.25f, 0.1f, 1024, 16384, 16384, 2, 128},
        {kLightSpot, 1024, 768, 0.001f, 0.001f, 1024, 16384, 16384, 3, 16},
        {kLightPoint, 1024, 768, 1.0f, 1.0f, 1024, 16384, 16384, 0, 1024},
        {kLightPoint, 1024, 768, 1.0f, 1.0f, 1024, 16384, 256, 0, 256},
        {kLightPoint, 1024, 768, 1.0f, 1.0f, 100, 16384, 16384, 0, 512},
        // Shifts from data are clamped to 0..3.
        {kLightSpot, 1024, 768, 0.25f, 0.1f, 1024, 16384, 16384, 100, 64},
        {kLightSpot, 1024, 768, 0.25f, 0.1f, 1024, 16384, 16384, -5, 512},
        // Rectangles and views that are not numbers count as nothing (the lower limit).
        {kLightSpot, 1024, 768, kNaN, kNaN, 1024, 16384, 16384, 0, 16},
        {kLightSpot, 1024, 768, kInf, 0.5f, 1024, 16384, 16384, 0, 2048},
        {kLightDirectional, kNaN, kNaN, 1, 1, kNaN, 16384, 16384, 0, 32},
        {kLightSpot, -1e30f, -768, 0.5f, 0.5f, 1024, 16384, 16384, 0, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CalculateShadowMapSize(c.type, c.viewWidth, c.viewHeight, c.rectWidth, c.rectHeight, c.videoMemory, c.maxRT,
                                                     c.maxCube, c.shift))
            << "type " << c.type << " view " << c.viewWidth << " rect " << c.rectWidth << " shift " << c.shift;
}

// The shift used for map sizes is 3 minus the final resolution, so the highest resolution, 3,
// gives shift 0 and the full size. A stored 100 has to read back as 3 and a stored -5 as 0, or the
// shift would leave 0..3.
TEST(ShadowMapSize, StoredResolutionsOutsideTheRangeAreClamped)
{
    LightTestScope scope;
    Light& light = scope.MakeLight(kLightSpot);
    for (int stored : {100, -5, 2})
    {
        light.GetWritableShadowSettings().m_Resolution = stored;
        const int shift = 3 - light.GetFinalShadowResolution();
        EXPECT_GE(shift, 0) << stored;
        EXPECT_LE(shift, 3) << stored;
    }
    light.GetWritableShadowSettings().m_Resolution = 100;
    EXPECT_EQ(3, light.GetFinalShadowResolution());
    light.GetWritableShadowSettings().m_Resolution = -5;
    EXPECT_EQ(0, light.GetFinalShadowResolution());
}

// Formats are taken away one by one, and the removals add up, so each expectation shows the next
// choice in line: RFloat, RGFloat, RHalf, then -1 for none.
TEST(ShadowMapFormat, PointLightsNeedAFloatFormat)
{
    CameraTestScope scope;
    for (int f = 0; f < GraphicsCaps::kRenderTextureFormatFlagCount; ++f)
        gGraphicsCaps.supportsRenderTextureFormat[f] = true;
    EXPECT_EQ(kRTFormatRFloat, ChoosePointShadowMapFormat());
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatRFloat] = false;
    EXPECT_EQ(kRTFormatRGFloat, ChoosePointShadowMapFormat());
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatRGFloat] = false;
    EXPECT_EQ(kRTFormatRHalf, ChoosePointShadowMapFormat());
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatRHalf] = false;
    // ARGB32 is still supported here, yet the answer is -1: the 8-bit format counts only once
    // needs8BitCubeShadowMaps is set, as the next step does.
    EXPECT_EQ(-1, ChoosePointShadowMapFormat());
    gGraphicsCaps.needs8BitCubeShadowMaps = true;
    EXPECT_EQ(kRTFormatARGB32, ChoosePointShadowMapFormat());
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] = false;
    EXPECT_EQ(-1, ChoosePointShadowMapFormat());
}

// Width and height are passed by reference and changed in place, so the second call starts from
// the 4096 the first one left alone.
TEST(ShadowMapBudget, HalvesUntilTheMapFitsAndRefusesTinyMaps)
{
    int width = 4096, height = 4096;
    // Plenty of memory: unchanged.
    EXPECT_TRUE(FitShadowMapToMemoryBudget(width, height, kRTFormatDepth, false, 8192.0f, 0));
    EXPECT_EQ(4096, width);
    // 64 MB with 40 MB in use: 30% of 24 MB. A 4096 map (32 MB with its depth) halves to 1024 (2 MB).
    EXPECT_TRUE(FitShadowMapToMemoryBudget(width, height, kRTFormatDepth, false, 64.0f, 40ll * 1024 * 1024));
    // Sizes are compared in kilobytes: 30% of 24 MB is 7372 KB. Each halving of the side quarters
    // the memory, so 4096 takes 32 MB, 2048 takes 8 MB and is still just too big, and 1024 takes 2
    // MB and fits.
    const int64_t kept = EstimateRenderTextureSize(width, height, 1, kRTFormatDepth, kDepthFormat16, kTexDim2D, false);
    EXPECT_LT(kept / 1024, static_cast<int64_t>(0.3 * 24 * 1024));
    // Twice the kept side must not fit, which shows that the loop stopped at the first size within
    // the budget and gave up no more resolution than needed.
    EXPECT_GE(EstimateRenderTextureSize(width * 2, height * 2, 1, kRTFormatDepth, kDepthFormat16, kTexDim2D, false) / 1024,
              static_cast<int64_t>(0.3 * 24 * 1024));
    EXPECT_EQ(width, height);
    // No memory at all (or none reported): halving stops below 10 texels and the map is refused.
    for (float memory : {0.0f, kNaN, -5.0f})
    {
        // Each round needs a fresh size because the refused call leaves the halved one behind:
        // 1024 goes down through 16 to 8, the first value below 10.
        width = height = 1024;
        EXPECT_FALSE(FitShadowMapToMemoryBudget(width, height, kRTFormatDepth, false, memory, 0)) << memory;
        EXPECT_LT(width, 10);
    }
}

TEST(ShadowCascadeSplits, FollowTheQualityLevelsFractions)
{
    ShadowQualityScope quality;
    quality.Set(1, 4);
    // Four cascades have five boundaries, so both arrays need five elements. Entry i is the near
    // end of cascade i and entry i + 1 its far end.
    float d[5], f[5];
    CalculatePSSMDistances(1.0f, 101.0f, 1, d, f);
    EXPECT_FLOAT_EQ(1.0f, d[0]);
    EXPECT_FLOAT_EQ(101.0f, d[1]);
    EXPECT_FLOAT_EQ(0.0f, f[0]);
    EXPECT_FLOAT_EQ(1.0f, f[1]);
    CalculatePSSMDistances(1.0f, 101.0f, 2, d, f);
    EXPECT_FLOAT_EQ(0.25f, f[1]);
    EXPECT_FLOAT_EQ(26.0f, d[1]);
    EXPECT_FLOAT_EQ(101.0f, d[2]);
    CalculatePSSMDistances(1.0f, 101.0f, 4, d, f);
    // The range from 1 to 101 is 100 long, so a boundary is 1 + 100 * fraction: 0.1, 0.2 and 0.5
    // give 11, 21 and 51.
    const float expected[5] = {1.0f, 11.0f, 21.0f, 51.0f, 101.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(expected[i], d[i]) << i;
    // Fractions from data outside 0..1 stay inside the shadowed range.
    quality.Level().shadowCascade4Split = Vector3f(kNaN, -1.0f, 7.0f);
    // NaN and -1 become fraction 0 and 7 becomes 1. The first two cascades collapse to nothing at
    // distance 1, and the third covers the whole range up to 101.
    CalculatePSSMDistances(1.0f, 101.0f, 4, d, f);
    EXPECT_FLOAT_EQ(1.0f, d[1]);
    EXPECT_FLOAT_EQ(1.0f, d[2]);
    EXPECT_FLOAT_EQ(101.0f, d[3]);
}

TEST(ShadowCasterSortKey, TwoSidedLastThenStateMeshAndDepth)
{
    // The largest state and mesh values at almost full depth must still sort below a two-sided
    // caster with zeros everywhere, so the two-sided flag outweighs the rest of the key.
    const uint64_t oneSidedFar = CalculateCasterSortKey(false, 0x7FFFFFFF, 0xFFFF, 0.99f);
    const uint64_t twoSidedNear = CalculateCasterSortKey(true, 0, 0, 0.0f);
    EXPECT_LT(oneSidedFar, twoSidedNear);
    // Each pair sets the less important fields against the expected order: state 1 with mesh 9 and
    // depth 0.9 still comes before state 2 with mesh 0 and depth 0.1.
    EXPECT_LT(CalculateCasterSortKey(false, 1, 9, 0.9f), CalculateCasterSortKey(false, 2, 0, 0.1f));
    EXPECT_LT(CalculateCasterSortKey(false, 1, 1, 0.9f), CalculateCasterSortKey(false, 1, 2, 0.1f));
    EXPECT_LT(CalculateCasterSortKey(false, 1, 1, 0.1f), CalculateCasterSortKey(false, 1, 1, 0.2f));
    // Depth: 14 bits, clamped (NaN and negative at the front, beyond 1 at the back).
    EXPECT_EQ(16383u, CalculateCasterSortKey(false, 0, 0, 5.0f) & 0xFFFF);
    EXPECT_EQ(16383u, CalculateCasterSortKey(false, 0, 0, kInf) & 0xFFFF);
    EXPECT_EQ(0u, CalculateCasterSortKey(false, 0, 0, kNaN) & 0xFFFF);
    EXPECT_EQ(0u, CalculateCasterSortKey(false, 0, 0, -3.0f) & 0xFFFF);
    // Depth is scaled by 16383 and truncated: 0.5 gives 8191.5, stored as 8191. Rounding to
    // nearest would give 8192.
    EXPECT_EQ(8191u, CalculateCasterSortKey(false, 0, 0, 0.5f) & 0xFFFF);
}

TEST(ShadowMapCache, KeepsTheFirstMapAndReleasesMapsWhenCleared)
{
    LightTestScope scope;
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.npotRenderTextures = 2;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    for (int f = 0; f < GraphicsCaps::kRenderTextureFormatFlagCount; ++f)
        gGraphicsCaps.supportsRenderTextureFormat[f] = true;
    // The pool is global and may already exist. The test creates and destroys it only when there
    // was none, and it counts buffers relative to takenBefore because others may be in use.
    const bool ownsPool = GetRenderBufferManagerPtr() == nullptr;
    if (ownsPool)
        RenderBufferManager::InitRenderBufferManager();
    RenderBufferManager& pool = GetRenderBufferManager();
    const int takenBefore = pool.GetTakenCount();
    {
        Light& a = scope.MakeLight(kLightSpot);
        Light& b = scope.MakeLight(kLightPoint);
        ShadowMapCache* cache = CreateShadowMapCache();
        ShadowCameraData data;
        data.cascadeCount = 2;
        data.splitDistances[1] = 7.0f;
        Matrix4x4f matrices[4];
        for (Matrix4x4f& m : matrices)
            m.SetIdentity();
        // The translation marks which call stored the matrices: 3 goes in with the first map and 9
        // with the second.
        matrices[0].Get(0, 3) = 3.0f;
        RenderTexture* first = pool.GetTempBuffer(64, 64, kDepthFormat16, kRTFormatDepth, 0);
        RenderTexture* second = pool.GetTempBuffer(64, 64, kDepthFormat16, kRTFormatDepth, 0);
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        EXPECT_EQ(nullptr, FindShadowMapInCache(cache, &a));
        StoreShadowMapInCache(cache, data, &a, first, matrices);
        matrices[0].Get(0, 3) = 9.0f;
        // A second store for the same light is ignored. The cache doesn't take over that texture,
        // so the test has to release it itself further down.
        StoreShadowMapInCache(cache, data, &a, second, matrices);
        StoreShadowMapInCache(cache, data, &b, nullptr, matrices);
        // The opaque and transparent passes of one frame find the same map.
        const ShadowMapInfo* found = FindShadowMapInCache(cache, &a);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(first, found->shadowMap);
        // Still 3 although the caller's array now holds 9: the entry keeps its own copy of the
        // matrices from the first store.
        EXPECT_EQ(3.0f, found->shadowMatrices[0].Get(0, 3));
        EXPECT_EQ(2, found->cascadeCount);
        EXPECT_EQ(7.0f, found->splitDistances[1]);
        EXPECT_EQ(found, FindShadowMapInCache(cache, &a));
        EXPECT_EQ(nullptr, FindShadowMapInCache(cache, nullptr));
        pool.ReleaseTempBuffer(second);
        // Two buffers were taken and one was given back, so the one left is the map held by the
        // cache.
        EXPECT_EQ(takenBefore + 1, pool.GetTakenCount());
        // The camera clears it after rendering: the map goes back, no entry survives.
        ClearShadowMapCache(cache);
        EXPECT_EQ(takenBefore, pool.GetTakenCount());
        EXPECT_EQ(nullptr, FindShadowMapInCache(cache, &a));
        EXPECT_EQ(nullptr, FindShadowMapInCache(cache, &b));
        EXPECT_EQ(0u, cache->GetCount());
        // The cache goes before the pool is cleaned up, and by now it holds no maps.
        DestroyShadowMapCache(cache);
    }
    pool.Cleanup();
    if (ownsPool)
        RenderBufferManager::CleanupRenderBufferManager();
}

TEST(ShadowKeywords, ChooseTheReceiverCode)
{
    CameraTestScope scope;
    ShadowQualityScope quality;
    quality.Set(kShadowProjStableFit, 1);
    gGraphicsCaps.hasNativeShadowMap = true;
    gGraphicsCaps.hasScreenSpaceShadows = true;

    Kromel::ShaderPassContext context;
    // Everything starts enabled so that a keyword the function fails to switch off shows up. In
    // the range 5 to 12 only kShadowKeywordOff may stay on, and keyword 4, just outside it, must
    // be left alone.
    for (int k = 0; k < 16; ++k)
        context.keywords.Enable(k);
    SetNoShadowsKeywords(context);
    for (int k = 5; k <= 12; ++k)
        EXPECT_EQ(k == kShadowKeywordOff, context.keywords.IsEnabled(k)) << k;
    EXPECT_TRUE(context.keywords.IsEnabled(4));

    Kromel::ShaderPassContext spot;
    SetShadowsKeywords(spot, kLightSpot, kShadowSoft, false, true);
    EXPECT_TRUE(spot.keywords.IsEnabled(kShadowKeywordDepth));
    EXPECT_TRUE(spot.keywords.IsEnabled(kShadowKeywordNative));
    EXPECT_TRUE(spot.keywords.IsEnabled(kShadowKeywordSoft));
    EXPECT_FALSE(spot.keywords.IsEnabled(kShadowKeywordSplitSpheres));

    Kromel::ShaderPassContext point;
    SetShadowsKeywords(point, kLightPoint, kShadowSoft, false, false);
    // Soft shadows were asked for, but a point light gets the cube keyword alone of the four
    // checked here.
    EXPECT_TRUE(point.keywords.IsEnabled(kShadowKeywordCube));
    EXPECT_FALSE(point.keywords.IsEnabled(kShadowKeywordNative));
    EXPECT_FALSE(point.keywords.IsEnabled(kShadowKeywordSoft));
    EXPECT_FALSE(point.keywords.IsEnabled(kShadowKeywordDepth));

    // A directional receiver in stable fit with one cascade.
    Kromel::ShaderPassContext directional;
    SetShadowsKeywords(directional, kLightDirectional, kShadowHard, true, true);
    ShadowCameraData data;
    data.cascadeCount = 1;
    Matrix4x4f matrices[4];
    for (Matrix4x4f& m : matrices)
        m.SetIdentity();
    // The single-cascade keyword follows data.cascadeCount and is checked after this call, while
    // the split-spheres keyword follows the projection of the quality level through
    // SetShadowsKeywords.
    SetCascadedShadowShaderParams(matrices, data, directional);
    EXPECT_TRUE(directional.keywords.IsEnabled(kShadowKeywordSplitSpheres));
    EXPECT_TRUE(directional.keywords.IsEnabled(kShadowKeywordSingleCascade));
    EXPECT_TRUE(directional.keywords.IsEnabled(kShadowKeywordScreen));
    // The device collects shadows in screen space: the receiver reads a colour texture.
    EXPECT_FALSE(directional.keywords.IsEnabled(kShadowKeywordNative));
    EXPECT_FALSE(directional.keywords.IsEnabled(kShadowKeywordOff));
    data.cascadeCount = 4;
    // The same context is used again, so the function has to clear the single-cascade keyword, not
    // merely refrain from setting it. The switch to close fit below checks split spheres the same
    // way.
    SetCascadedShadowShaderParams(matrices, data, directional);
    EXPECT_FALSE(directional.keywords.IsEnabled(kShadowKeywordSingleCascade));

    quality.Set(kShadowProjCloseFit, 1);
    SetShadowsKeywords(directional, kLightDirectional, kShadowHard, true, true);
    EXPECT_FALSE(directional.keywords.IsEnabled(kShadowKeywordSplitSpheres));
}

TEST(ShadowReceiverValues, CascadeDataGoesToTheBuiltInValues)
{
    CameraTestScope scope;
    ShadowCameraData data;
    data.cascadeCount = 4;
    const float d[5] = {0.3f, 2.0f, 5.0f, 12.0f, 40.0f};
    std::memcpy(data.splitDistances, d, sizeof(d));
    // The fourth component differs per sphere, 1, 2, 5 and 10, so that the vector of squared radii
    // shows both the values and their order.
    for (int i = 0; i < 4; ++i)
        data.splitSpheres[i] = Vector4f(float(i), 0.0f, 1.0f, float(i * i + 1));
    // Equal cascades (as close fit makes them) scale alike; then cascade 2 at half the size.
    Matrix4x4f m[4];
    for (Matrix4x4f& each : m)
    {
        each.SetScale(Vector3f(0.05f, 0.05f, 0.05f));
        // The off-diagonal term makes column 0 longer than its diagonal entry: sqrt(0.05² + 0.02²)
        // is about 0.0539. A scale read from the diagonal alone would be caught by the last check.
        each.Get(1, 0) = 0.02f;
    }
    Kromel::ShaderPassContext context;
    SetCascadedShadowShaderParams(m, data, context);
    // A reference to the device's values, so the results of the second call below are visible
    // through it. The vectors read from it are copies and have to be fetched again.
    const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const Vector4f scales = values.GetVectorParam(VectorParamIndex("orvik_ShadowCascadeScales"));
    EXPECT_NEAR(1.0f, scales.x, 1e-6f);
    EXPECT_NEAR(1.0f, scales.y, 1e-5f);
    EXPECT_NEAR(1.0f, scales.z, 1e-5f);
    EXPECT_NEAR(1.0f, scales.w, 1e-5f);
    const Vector4f nearSplits = values.GetVectorParam(VectorParamIndex("_LightSplitsNear"));
    const Vector4f farSplits = values.GetVectorParam(VectorParamIndex("_LightSplitsFar"));
    // Near and far are the same five boundaries shifted by one: cascade i runs from d[i] to d[i +
    // 1], so 2, 5 and 12 appear in both.
    EXPECT_EQ(Vector4f(0.3f, 2.0f, 5.0f, 12.0f), nearSplits);
    EXPECT_EQ(Vector4f(2.0f, 5.0f, 12.0f, 40.0f), farSplits);
    EXPECT_EQ(Vector4f(1.0f, 2.0f, 5.0f, 10.0f), values.GetVectorParam(VectorParamIndex("orvik_ShadowSplitSqRadii")));
    EXPECT_EQ(data.splitSpheres[2], values.GetVectorParam(VectorParamIndex("orvik_ShadowSplitSpheres2")));
    EXPECT_EQ(0, std::memcmp(m[3].GetPtr(), values.GetMatrixParam(kShaderMatWorldToShadow3).GetPtr(), sizeof(float) * 16));

    m[2].SetScale(Vector3f(0.025f, 0.025f, 0.025f));
    SetCascadedShadowShaderParams(m, data, context);
    // A cascade's scale is the column length of cascade 0 divided by its own. SetScale replaced
    // the whole matrix, skew included, so cascade 2 has length 0.025 and the result is about
    // 0.0539 / 0.025 = 2.15.
    EXPECT_NEAR(std::sqrt(0.05f * 0.05f + 0.02f * 0.02f) / 0.025f, values.GetVectorParam(VectorParamIndex("orvik_ShadowCascadeScales")).z,
                1e-3f);
}

TEST(ShadowSupport, ShadowsNeedTheDeviceTheQualityLevelAndADistance)
{
    LightTestScope scope;
    // The device is made capable first, so the refusal just below can only come from the missing
    // quality level.
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.hasRenderToCubemap = true;
    gGraphicsCaps.npotRenderTextures = 2;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    // Without quality settings there are no shadows.
    EXPECT_FALSE(ShouldUseShadows(false));
    ScopedQualityLevel quality;
    QualitySettings::QualitySetting& level = quality.Level();

    level.shadows = 2;
    level.shadowDistance = 50.0f;
    EXPECT_TRUE(ShouldUseShadows(true));
    EXPECT_TRUE(GetSoftShadowsEnabled());
    // The argument decides whether the distance counts: with NaN the call with true refuses and
    // the call with false still accepts. Soft shadows need a valid distance too.
    level.shadowDistance = kNaN;
    EXPECT_FALSE(ShouldUseShadows(true));
    EXPECT_TRUE(ShouldUseShadows(false));
    EXPECT_FALSE(GetSoftShadowsEnabled());
    level.shadowDistance = 50.0f;
    // Level 1 allows shadows but not soft ones, 2 allows both and 0 turns shadows off even when
    // the distance is not looked at.
    level.shadows = 1;
    EXPECT_FALSE(GetSoftShadowsEnabled());
    level.shadows = 0;
    EXPECT_FALSE(ShouldUseShadows(false));
    // Shadows go back to 2 before the cubemap support is removed, so that the device alone
    // explains the last refusal.
    level.shadows = 2;
    gGraphicsCaps.hasRenderToCubemap = false;
    EXPECT_FALSE(ShouldUseShadows(false));
}
