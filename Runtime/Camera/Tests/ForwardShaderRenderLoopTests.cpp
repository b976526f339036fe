#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/Tests/LightTestSupport.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"

using namespace Kromel;

TEST(ForwardShaderRenderLoop, PassRecordsFollowLightModesAndCarryFirstAndMultiPassBits)
{
    struct Case
    {
        const char* name;
        std::vector<int> modes;
        ForwardPassChoice choice;
        std::vector<int> passes; // pass indices drawn, in order
    };
    const ForwardPassChoice forward, forwardAdd{false, false, true, true};
    const ForwardPassChoice fallback{true, false, true, false}, lightmappedRGBM{true, true, true, false},
        lightmappedFewUnits{true, true, false, false};
    const std::vector<int> vertexLit = {kPassVertex, kPassVertexLM, kPassVertexLMRGBM, kPassAlways};
    const std::vector<Case> cases = {
        {"no additive lights: base only", {kPassForwardBase, kPassForwardAdd}, forward, {0}},
        {"additive lights: both", {kPassForwardBase, kPassForwardAdd}, forwardAdd, {0, 1}},
        {"other light modes never drawn", {kPassShadowCaster, kPassDeferred, kPassForwardBase}, forward, {2}},
        {"vertex-lit fallback", vertexLit, fallback, {0, 3}},
        {"lightmapped fallback, RGBM lightmaps", vertexLit, lightmappedRGBM, {2, 3}},
        {"lightmapped fallback, fewer than 3 units", vertexLit, lightmappedFewUnits, {1, 3}},
        {"forward passes not drawn by the fallback", {kPassForwardBase, kPassVertex}, fallback, {1}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<RenderPassData> records;
        AppendForwardPassRecords(7, c.modes.data(), static_cast<int>(c.modes.size()), c.choice, records);
        ASSERT_EQ(c.passes.size(), records.size()) << c.name;
        for (size_t i = 0; i < records.size(); ++i)
        {
            EXPECT_EQ(7u, records[i].roIndex) << c.name;
            EXPECT_EQ(c.passes[i], records[i].GetPassIndex()) << c.name;
            EXPECT_EQ(c.modes[c.passes[i]], records[i].GetLightMode()) << c.name;
            EXPECT_EQ(i == 0, records[i].IsFirstPass()) << c.name;
            EXPECT_EQ(c.passes.size() >= 2, (records[i].data & RenderPassData::kMultiPassBit) != 0) << c.name;
        }
    }
}

namespace
{
// A block with its light pointers right after it, as the loop stores them.
struct BlockWithLights
{
    ForwardLightsBlock block;
    const ActiveLight* lights[2];
    BlockWithLights(const ActiveLight* add, float blend)
    {
        block.sh.SetZero();
        block.mainLight = nullptr;
        block.addLightCount = 1;
        block.vertexLightCount = 0;
        block.lastAddLightBlend = blend;
        block.lastVertexLightBlend = 1.0f;
        lights[0] = add;
        lights[1] = nullptr;
    }
};
static_assert(offsetof(BlockWithLights, lights) == sizeof(ForwardLightsBlock), "lights follow the block");
} // namespace

TEST(ForwardShaderRenderLoop, StatesCompareLODFadeByStepOrExactlyWhenNegative)
{
    const ActiveLight* lightA = reinterpret_cast<const ActiveLight*>(0x10);
    const ActiveLight* lightB = reinterpret_cast<const ActiveLight*>(0x20);
    BlockWithLights blockA(lightA, 1.0f), sameLights(lightA, 1.0f), otherLight(lightB, 1.0f), otherBlend(lightA, 0.5f);
    struct Case
    {
        float fadeA, fadeB;
        const ForwardLightsBlock* lightsB;
        int passIndexB;
        bool equal;
    };
    const Case cases[] = {
        {0.50f, 0.52f, &sameLights.block, 0, true},  {-0.5f, -0.52f, &sameLights.block, 0, false},
        {0.50f, 0.57f, &sameLights.block, 0, false}, {0.0f, 0.01f, &sameLights.block, 0, false},
        {-0.5f, 0.5f, &sameLights.block, 0, false},  {0.5f, 0.5f, &otherLight.block, 0, false},
        {0.5f, 0.5f, &otherBlend.block, 0, false},   {0.5f, 0.5f, nullptr, 0, false},
        {0.5f, 0.5f, &sameLights.block, 1, false},   {NAN, 0.0f, &sameLights.block, 0, true},
    };
    for (const Case& c : cases)
    {
        ForwardShaderRenderState a, b;
        a.basic.lodFade = c.fadeA;
        b.basic.lodFade = c.fadeB;
        a.lights = &blockA.block;
        b.lights = c.lightsB;
        b.passIndex = c.passIndexB;
        EXPECT_EQ(c.equal, a == b) << c.fadeA << " " << c.fadeB << " pass " << c.passIndexB;
    }
    BasicShaderRenderState x, y;
    y.lightmapIndices.staticIndex = 2;
    EXPECT_TRUE(BasicShaderRenderState::IsDifferent(x, y));
}

TEST(ForwardShaderRenderLoop, AdditionalShadowLightsBeyondTheShadowDistanceAreLeftOut)
{
    LightTestScope scope;
    // The camera looks down -z from the origin; shadow distance 50.
    const Matrix4x4f worldToCamera = Matrix4x4f::identity;
    struct Case
    {
        int type;
        float z;
        float range;
        bool recorded;
    };
    const Case cases[] = {{kLightPoint, -40.0f, 5.0f, true},
                          {kLightPoint, -60.0f, 5.0f, false},
                          {kLightSpot, -54.0f, 5.0f, true},
                          {kLightDirectional, -500.0f, 5.0f, true}};
    for (const Case& c : cases)
    {
        Light& light = scope.MakeLight(c.type, Vector3f(0, 0, c.z));
        light.SetRange(c.range);
        ActiveLight active;
        active.light = &light;
        active.lightType = c.type;
        dynamic_array<ForwardShadowMap> maps;
        PutAdditionalShadowLight(AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1)), active, worldToCamera, 50.0f, maps);
        ASSERT_EQ(c.recorded ? 1u : 0u, maps.size()) << c.type << " " << c.z;
        if (!c.recorded)
            continue;
        // A second receiver merges into the light's entry.
        PutAdditionalShadowLight(AABB(Vector3f(4, 0, -5), Vector3f(1, 1, 1)), active, worldToCamera, 50.0f, maps);
        ASSERT_EQ(1u, maps.size());
        EXPECT_EQ(Vector3f(-1, -1, -6), maps[0].receiverBounds.GetMin());
        EXPECT_EQ(Vector3f(5, 1, -4), maps[0].receiverBounds.GetMax());
    }
}
