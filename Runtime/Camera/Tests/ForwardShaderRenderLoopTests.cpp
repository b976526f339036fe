/*
 * Checks forward rendering on two levels. The first tests call the helpers that choose passes,
 * compare states and light blocks, and record shadow lights, with hand-made values and no drawing.
 * The later ones run the loop itself: a ForwardLoopScope gathers nodes and lights, and its Draw
 * flattens the per-node light lists, builds the render objects and calls the loop. Renderers and
 * camera renderables append short strings to one shared log, so comparing that log with an
 * expected list checks order, batching and scissor together. Nodes and lights must be added before
 * Draw.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Testing/LightTestSupport.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"

using namespace Kromel;

// Each case hands the helper one shader's light modes plus the choice made for an object, and
// expects one record per drawn pass, in pass order.
TEST(ForwardShaderRenderLoop, PassRecordsFollowLightModesAndCarryFirstAndMultiPassBits)
{
    struct Case
    {
        const char* name;
        std::vector<int> modes;
        ForwardPassChoice choice;
        // These index into modes: {2, 3} on the vertex-lit list means kPassVertexLMRGBM, then
        // kPassAlways.
        std::vector<int> passes; // pass indices drawn, in order
    };
    const ForwardPassChoice forward, forwardAdd{false, false, true, true};
    // As the cases use them, the flags mean, in order: vertex-lit fallback, object lightmapped,
    // RGBM lightmap passes usable, additive lights present. The third matters here only once the
    // second is set, as {true, true, false, false} picks kPassVertexLM instead.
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
        // The 7 is an arbitrary render object index that must come back in each record's roIndex.
        AppendForwardPassRecords(7, c.modes.data(), static_cast<int>(c.modes.size()), c.choice, records);
        // An assertion that stops the test, because the loop below indexes c.passes with the
        // record number and would run past its end if there were more records than expected.
        ASSERT_EQ(c.passes.size(), records.size()) << c.name;
        for (size_t i = 0; i < records.size(); ++i)
        {
            EXPECT_EQ(7u, records[i].roIndex) << c.name;
            EXPECT_EQ(c.passes[i], records[i].GetPassIndex()) << c.name;
            EXPECT_EQ(c.modes[c.passes[i]], records[i].GetLightMode()) << c.name;
            EXPECT_EQ(i == 0, records[i].IsFirstPass()) << c.name;
            // The multi-pass bit goes on all records of an object that has two or more, the first
            // included: passes {0, 3} give two marked records, {2} gives one unmarked.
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
    // Slot 0 holds the additive light. Slot 1 is spare and stays outside the counted lights until
    // a case raises vertexLightCount to 1.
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
// The comparisons receive a ForwardLightsBlock alone and have to find its lights directly behind
// it. Padding between the two members would make them read something other than these pointers.
static_assert(offsetof(BlockWithLights, lights) == sizeof(ForwardLightsBlock), "lights follow the block");
} // namespace

TEST(ForwardShaderRenderLoop, StatesCompareLODFadeByStepOrExactlyWhenNegative)
{
    // Made-up addresses that serve as identities. Nothing readable lies there, so the comparisons
    // may look at the pointer values but must not follow them.
    const ActiveLight* lightA = reinterpret_cast<const ActiveLight*>(0x10);
    const ActiveLight* lightB = reinterpret_cast<const ActiveLight*>(0x20);
    // blockA and sameLights are separate objects with equal contents, so the equal cases pass only
    // if blocks are compared by content and not by address.
    BlockWithLights blockA(lightA, 1.0f), sameLights(lightA, 1.0f), otherLight(lightB, 1.0f), otherBlend(lightA, 0.5f);
    struct Case
    {
        float fadeA, fadeB;
        // Null describes a state without a light block, which must differ from one that has a
        // block.
        const ForwardLightsBlock* lightsB;
        int passIndexB;
        bool equal;
    };
    // The edges of the fade rule are here too: 0 and 0.01 differ although both lie in the lowest
    // sixteenth, the two signs of zero are equal, and NaN equals both zero and another NaN. An
    // ordinary float comparison would call NaN unequal even to itself and split such objects.
    const Case cases[] = {
        {0.50f, 0.52f, &sameLights.block, 0, true},  {-0.5f, -0.52f, &sameLights.block, 0, false},
        {0.50f, 0.57f, &sameLights.block, 0, false}, {0.0f, 0.01f, &sameLights.block, 0, false},
        {-0.5f, 0.5f, &sameLights.block, 0, false},  {0.5f, 0.5f, &otherLight.block, 0, false},
        {0.5f, 0.5f, &otherBlend.block, 0, false},   {0.5f, 0.5f, nullptr, 0, false},
        {0.5f, 0.5f, &sameLights.block, 1, false},   {NAN, 0.0f, &sameLights.block, 0, true},
        {-0.5f, -0.5f, &sameLights.block, 0, true},  {NAN, NAN, &sameLights.block, 0, true},
        {-0.0f, 0.0f, &sameLights.block, 0, true},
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
    // Two default states that differ in nothing but the static lightmap index. Note the reversed
    // sense: IsDifferent returns true when the states must not be merged.
    BasicShaderRenderState x, y;
    y.lightmapIndices.staticIndex = 2;
    EXPECT_TRUE(BasicShaderRenderState::IsDifferent(x, y));
}

TEST(ForwardShaderRenderLoop, ObjectsShareALightBlockOnlyWhenEveryValueAndLightIsAlike)
{
    const ActiveLight* lightA = reinterpret_cast<const ActiveLight*>(0x10);
    const ActiveLight* lightB = reinterpret_cast<const ActiveLight*>(0x20);
    struct Case
    {
        const char* name;
        // Edits the second block only, so each case differs from the first block in exactly what
        // its name says. The pointer passed in is lightB, for cases that need another light.
        void (*change)(BlockWithLights&, const ActiveLight*);
        bool shared;
    };
    const Case cases[] = {
        {"alike", [](BlockWithLights&, const ActiveLight*) {}, true},
        {"another additive light", [](BlockWithLights& b, const ActiveLight* other) { b.lights[0] = other; }, false},
        {"a vertex light more", [](BlockWithLights& b, const ActiveLight* other) { b.lights[1] = other, b.block.vertexLightCount = 1; },
         false},
        {"another main light", [](BlockWithLights& b, const ActiveLight* other) { b.block.mainLight = other; }, false},
        {"one ambient coefficient", [](BlockWithLights& b, const ActiveLight*) { b.block.sh.sh[26] = 0.25f; }, false},
        {"a blend of the other zero", [](BlockWithLights& b, const ActiveLight*) { b.block.lastVertexLightBlend = -0.0f; }, false},
    };
    for (const Case& c : cases)
    {
        BlockWithLights before(lightA, 0.5f), next(lightA, 0.5f);
        // Both blends start at positive zero so that the last case changes nothing but the sign.
        // Since -0.0f == 0.0f holds for floats, that case can come out as not shared only if the
        // blocks are compared more strictly than by float equality.
        before.block.lastVertexLightBlend = next.block.lastVertexLightBlend = 0.0f;
        c.change(next, lightB);
        EXPECT_EQ(c.shared, SameLightsBlock(before.block, next.block)) << c.name;
        // The answer must not depend on which block comes first.
        EXPECT_EQ(c.shared, SameLightsBlock(next.block, before.block)) << c.name;
    }
}

// A light is dropped when its whole range lies past the shadow distance, not merely its position.
// The spot light at depth 54 with range 5 reaches back to 49 and is kept; the point light at depth
// 60 reaches back to 55 and is dropped. The directional light is kept at depth 500, as its
// position plays no part.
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
        // A fresh list for each case, so a count of 1 can only come from the light under test.
        dynamic_array<ForwardShadowMap> maps;
        PutAdditionalShadowLight(AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1)), active, worldToCamera, 50.0f, maps);
        // Stops the test on a wrong count, since maps[0] is read further down.
        ASSERT_EQ(c.recorded ? 1u : 0u, maps.size()) << c.type << " " << c.z;
        if (!c.recorded)
            continue;
        // A second receiver merges into the light's entry.
        PutAdditionalShadowLight(AABB(Vector3f(4, 0, -5), Vector3f(1, 1, 1)), active, worldToCamera, 50.0f, maps);
        ASSERT_EQ(1u, maps.size());
        // The receivers span x from -1 to 1 and from 3 to 5, with the same y and z extents, so
        // their union runs from (-1, -1, -6) to (5, 1, -4).
        EXPECT_EQ(Vector3f(-1, -1, -6), maps[0].receiverBounds.GetMin());
        EXPECT_EQ(Vector3f(5, 1, -4), maps[0].receiverBounds.GetMax());
    }
}

// The loop itself, on the recording device: hand-made visible nodes with
// per-object light lists, drawn with passes of test shaders.
namespace
{
// Pass 0 is the base and pass 1 the additive one, so a lit object logs two draws and an unlit
// object one.
const char* const kBaseAndAdd = "Shader \"Test/FwdBaseAdd\" { SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } Color (1,1,1,1) } "
                                "Pass { Tags { \"LightMode\"=\"ForwardAdd\" } Blend One One Color (1,1,1,1) } } }";
// Neither pass has a LightMode tag, and both are drawn for an object without lights. That gives a
// multi-pass object without needing a light.
const char* const kTwoPasses = "Shader \"Test/FwdTwoPasses\" { SubShader { Pass { Color (1,1,1,1) } Pass { Color (1,0,0,1) } } }";
const char* const kOnePass = "Shader \"Test/FwdOnePass\" { SubShader { Pass { Color (1,1,1,1) } } }";

// Logs its draws: "R<id>" one by one (with "+s" when under a scissor),
// "M<first id>x<count>" for a batch.
class DrawLogRenderer : public BaseRenderer
{
public:
    // Keeps a reference to the log, which must therefore outlive the renderer. A staticBatch of 0
    // leaves the object outside static batching.
    DrawLogRenderer(std::vector<std::string>& log, int id, Material* material, int staticBatch = 0)
        : BaseRenderer(kRendererMesh), m_Log(log), m_Id(id), m_StaticBatch(staticBatch), m_Material(material)
    {
        // The node carries a transform set by hand, so there is nothing for the renderer to
        // update. The empty UpdateTransformInfo below goes with this.
        ClearTransformInfoDirty();
    }
    void Render(int, const ChannelAssigns&) override
    {
        // The scissor state is read at the moment of the draw, so the suffix shows what was in
        // force for this object and not what the loop set later.
        m_Log.push_back("R" + std::to_string(m_Id) + (GetGfxDevice().IsScissorEnabled() ? "+s" : ""));
    }
    // The renderer itself never refuses a batch, so single draws in a log come from the loop's own
    // decision.
    bool AllowsBatching() const override { return true; }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns&) override
    {
        // One renderer receives the call for the whole batch and logs its own id with the number
        // of meshes: objects 1 and 2 drawn together through object 1 give "M1x2".
        m_Log.push_back("M" + std::to_string(m_Id) + "x" + std::to_string(data.count));
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(m_Material); }
    int GetStaticBatchIndex() const override { return m_StaticBatch; }
    void UpdateTransformInfo() override {}

private:
    std::vector<std::string>& m_Log;
    int m_Id;
    int m_StaticBatch;
    Material* m_Material;
};

// Writes to the same log as the renderers, so its position between their entries shows when the
// loop called it.
class LoggingRenderable : public Renderable
{
public:
    explicit LoggingRenderable(std::vector<std::string>& log) : m_Log(log) {}
    void RenderRenderable(const CullResults&, Kromel::ShaderPassContext&) override { m_Log.push_back("renderable"); }

private:
    std::vector<std::string>& m_Log;
};

// Owns everything a test puts in front of the loop: nodes, their light lists, renderers, materials
// and shaders. A new scope starts with an empty log and no nodes, which is why the table tests
// build one per case.
struct ForwardLoopScope : LightTestScope
{
    ForwardLoopScope() : camera(MakeCamera()) { results.nodes.reserve(16); }
    // Tears down from user to used: renderers hold raw material pointers, and materials refer to
    // shaders, so the shaders go last. The base scope's destructor runs after this body, so what
    // it set up is still in place here.
    ~ForwardLoopScope()
    {
        renderers.clear();
        for (Material* material : materials)
        {
            // Read before the material is destroyed, since it cannot be asked afterwards.
            Shader* shader = material->GetShader();
            DestroySingleObject(material);
            // Copied materials share one shader. Collecting it once keeps the loop below from
            // destroying the same object twice: three materials of one shader add a single entry.
            if (shader != nullptr && std::find(shaders.begin(), shaders.end(), shader) == shaders.end())
                shaders.push_back(shader);
        }
        for (Shader* shader : shaders)
            DestroySingleObject(shader);
    }
    Material* MakeMaterial(const char* source)
    {
        materials.push_back(Material::CreateMaterial(source, 0));
        return materials.back();
    }
    // Gives a second material on the same shader, so a test can vary the render queue while the
    // shader stays the same.
    Material* CopyMaterial(Material* source)
    {
        Material* copy = Material::CreateMaterial(*source, 0);
        // The copy shares the shader: destroy only the source's.
        materials.insert(materials.begin(), copy);
        return copy;
    }
    // A visible object at the position, with the culled lights given by their active indices.
    DrawLogRenderer& Add(int id, Material* material, const Vector3f& position, std::vector<uint32_t> lights = {}, float lodFade = 0.0f,
                         int staticBatch = 0)
    {
        // Each renderer is a heap object of its own, so the raw pointer stored in the node and the
        // returned reference stay valid when the vector grows.
        renderers.emplace_back(new DrawLogRenderer(log, id, material, staticBatch));
        VisibleNode node;
        node.renderer = renderers.back().get();
        node.transformInfo.worldMatrix.SetTranslate(position);
        node.transformInfo.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        node.transformInfo.localAABB = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f));
        node.transformInfo.transformType = kTransformNoScale;
        node.lodFade = lodFade;
        results.nodes.push_back(node);
        // Kept in step with results.nodes: entry i holds the lights of node i, and Draw relies on
        // both having the same order and length.
        nodeLights.push_back(lights);
        // Lets the caller change the renderer after adding it, for example to give it a lightmap
        // index, as long as this happens before Draw.
        return *renderers.back();
    }
    // A point light in front of the camera lighting a quarter of the screen.
    void AddPointLight()
    {
        Light& light = MakeLight(kLightPoint, Vector3f(0, 0, 8));
        light.SetRange(20.0f);
        ActiveLight active;
        active.light = &light;
        active.lightType = kLightPoint;
        active.cullingMask = 0xFFFFFFFFu;
        active.intensity = 1.0f;
        active.isVisible = true;
        // Half the width times half the height is a quarter of the screen. A rectangle smaller
        // than the screen is what makes the scissor visible in the log of the additive passes.
        active.screenRect = Rectf(0.25f, 0.25f, 0.5f, 0.5f);
        // The position in this list is the light's active index, so the first light added is the 0
        // that tests pass to Add.
        results.activeLights.lights.push_back(active);
        results.activeLights.numPointLights++;
    }
    // Culls nothing: draws the nodes as given with the forward loop's opaque
    // (and, when asked, transparent) list.
    void Draw(bool withTransparent = false, bool disableDynamicBatching = false)
    {
        // Rebuilds the flat form the loop reads: one list of lights for all nodes, plus the offset
        // at which each node's part begins. Lists {0}, {0} and {} become offsets 0, 1, 2, 2 over
        // two lights.
        results.perObjectLightOffsets.clear();
        results.perObjectLights.clear();
        for (const std::vector<uint32_t>& lights : nodeLights)
        {
            results.perObjectLightOffsets.push_back(static_cast<uint32_t>(results.perObjectLights.size()));
            for (uint32_t index : lights)
                results.perObjectLights.push_back(CulledLight{index, 1.0f});
        }
        // The closing offset, one more than there are nodes. The lights of node i run from offset
        // i up to offset i + 1, so the last node needs an end too.
        results.perObjectLightOffsets.push_back(static_cast<uint32_t>(results.perObjectLights.size()));
        RenderLoop loop(camera);
        loop.PrepareFrame(false, false);
        loop.cullResults = &results;
        // Fills the opaque and transparent object lists that the calls below hand to the loop.
        BuildRenderObjects(loop, results);
        loop.queueBegin = 0;
        // The opaque range ends at 2501, where the transparent range begins, so the two calls
        // together cover the queues without overlap.
        loop.queueEnd = 2501;
        DoForwardShaderRenderLoop(loop, loop.opaqueObjects, true, disableDynamicBatching, results.activeLights, false, true);
        if (withTransparent)
        {
            // Marks the end of the opaque list, so a log entry can be assigned to one list or the
            // other.
            log.push_back("|");
            loop.queueBegin = 2501;
            loop.queueEnd = 5000;
            DoForwardShaderRenderLoop(loop, loop.transparentObjects, false, false, results.activeLights, false, false);
        }
    }
    Camera& camera;
    CullResults results;
    std::vector<std::vector<uint32_t>> nodeLights;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<DrawLogRenderer>> renderers;
    std::vector<Material*> materials;
    std::vector<Shader*> shaders;
};
} // namespace

// The two lit objects have two passes each and the unlit one has one, which makes five draws. The
// additive passes stay single draws although both use the same light.
TEST(ForwardShaderRenderLoop, AdditivePassesDrawOnlyWithAdditiveLightsOneByOneUnderTheLightsScissor)
{
    ForwardLoopScope scope;
    scope.AddPointLight();
    Material* material = scope.MakeMaterial(kBaseAndAdd);
    // Nearest first in the opaque order: 2 at z 5, 1 at z 6, 3 (unlit) at z 7.
    scope.Add(1, material, Vector3f(0, 0, 6), {0});
    scope.Add(2, material, Vector3f(0, 0, 5), {0});
    scope.Add(3, material, Vector3f(0, 0, 7));
    scope.Draw();
    // The lit objects' bases are multi-pass, so drawn alone; their additive
    // passes follow under the light's scissor; the unlit object has its base
    // pass only, drawn last of the first passes (the first-pass key before
    // the distance).
    const std::vector<std::string> expected = {"R2", "R1", "R3", "R2+s", "R1+s"};
    EXPECT_EQ(expected, scope.log);
    EXPECT_FALSE(scope.device.IsScissorEnabled()) << "the scissor is put back";
}

// Two objects of one material become a single draw when their states are equal and nothing else
// keeps them apart. Each case changes one thing from that starting point.
TEST(ForwardShaderRenderLoop, EqualStatesBatchUnlessMultiPassFadeOrSettingsSplitThem)
{
    struct Case
    {
        const char* name;
        const char* shader;
        float fadeA, fadeB;
        int staticBatch;
        bool disableDynamicBatching;
        std::vector<std::string> expected;
    };
    // Without a static batch, multi-pass objects are drawn singly, and pass 0 of both comes before
    // pass 1 of either. With a shared static batch index of 3, each pass becomes one batch
    // instead.
    const std::vector<Case> cases = {
        {"one pass, equal states", kOnePass, 0.0f, 0.0f, 0, false, {"M1x2"}},
        {"fades in one 1/16 step", kOnePass, 0.50f, 0.52f, 0, false, {"M1x2"}},
        {"negative fades differ", kOnePass, -0.5f, -0.52f, 0, false, {"R1", "R2"}},
        {"dynamic batching off", kOnePass, 0.0f, 0.0f, 0, true, {"R1", "R2"}},
        {"two passes draw one by one", kTwoPasses, 0.0f, 0.0f, 0, false, {"R1", "R2", "R1", "R2"}},
        {"two passes, statically batched", kTwoPasses, 0.0f, 0.0f, 3, false, {"M1x2", "M1x2"}},
    };
    for (const Case& c : cases)
    {
        ForwardLoopScope scope;
        Material* material = scope.MakeMaterial(c.shader);
        // Object 1 is the nearer one, so it comes first in the opaque order and gives a batch its
        // id.
        scope.Add(1, material, Vector3f(0, 0, 5), {}, c.fadeA, c.staticBatch);
        scope.Add(2, material, Vector3f(0, 0, 6), {}, c.fadeB, c.staticBatch);
        scope.Draw(false, c.disableDynamicBatching);
        EXPECT_EQ(c.expected, scope.log) << c.name;
    }
}

TEST(ForwardShaderRenderLoop, ShadersThatDisableBatchingDrawTheirObjectsOneByOne)
{
    const char* const kNoBatching =
        "Shader \"Test/FwdNoBatching\" { SubShader { Tags { \"DisableBatching\"=\"True\" } Pass { Color (1,1,1,1) } } }";
    const char* const kNoBatchingWhenFading =
        "Shader \"Test/FwdNoBatchingFading\" { SubShader { Tags { \"DisableBatching\"=\"LodFading\" } Pass { Color (1,1,1,1) } } }";
    struct Case
    {
        const char* name;
        const char* shader;
        float fade;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"disabled", kNoBatching, 0.0f, {"R1", "R2"}},
        {"disabled when fading, fading", kNoBatchingWhenFading, 0.5f, {"R1", "R2"}},
        {"disabled when fading, not fading", kNoBatchingWhenFading, 0.0f, {"M1x2"}},
    };
    for (const Case& c : cases)
    {
        ForwardLoopScope scope;
        Material* material = scope.MakeMaterial(c.shader);
        scope.Add(1, material, Vector3f(0, 0, 5), {}, c.fade);
        scope.Add(2, material, Vector3f(0, 0, 6), {}, c.fade);
        scope.Draw();
        EXPECT_EQ(c.expected, scope.log) << c.name;
    }

    // Two shaders in one draw, either first: each is asked for itself.
    ForwardLoopScope scope;
    Material* plain = scope.MakeMaterial(kOnePass);
    Material* unbatched = scope.MakeMaterial(kNoBatching);
    // The two shaders have objects at the same distances. The expected logs keep each shader's
    // pair together, so the shader counts before distance in the order.
    scope.Add(1, plain, Vector3f(0, 0, 5));
    scope.Add(2, plain, Vector3f(0, 0, 6));
    scope.Add(3, unbatched, Vector3f(0, 0, 5));
    scope.Add(4, unbatched, Vector3f(0, 0, 6));
    scope.Draw();
    std::vector<std::string> expected = {"M1x2", "R3", "R4"};
    // Which shader comes first follows from the instance ids, the lower one leading. The test
    // reads the ids because it does not control how they are handed out.
    if (unbatched->GetShader()->GetInstanceID() < plain->GetShader()->GetInstanceID())
        expected = {"R3", "R4", "M1x2"};
    EXPECT_EQ(expected, scope.log);

    // One shader, the nearer objects not fading and the farther ones fading.
    ForwardLoopScope fading;
    Material* material = fading.MakeMaterial(kNoBatchingWhenFading);
    fading.Add(1, material, Vector3f(0, 0, 5));
    fading.Add(2, material, Vector3f(0, 0, 6));
    fading.Add(3, material, Vector3f(0, 0, 7), {}, 0.5f);
    // 0.5 and 0.52 lie in the same 1/16 step, so their fades alone would let them batch. What
    // keeps objects 3 and 4 apart is the shader's tag, which has to be checked for the fading
    // objects even though the nearer ones did batch.
    fading.Add(4, material, Vector3f(0, 0, 8), {}, 0.52f);
    fading.Draw();
    // The extra parentheses keep the commas in the braces from being taken as macro arguments.
    EXPECT_EQ((std::vector<std::string>{"M1x2", "R3", "R4"}), fading.log);
}

TEST(ForwardShaderRenderLoop, CameraRenderablesRunOnceWhenTheirQueueIsReached)
{
    ForwardLoopScope scope;
    Material* background = scope.MakeMaterial(kOnePass);
    Material* geometry = scope.CopyMaterial(background);
    Material* transparent = scope.CopyMaterial(background);
    background->SetCustomRenderQueue(1000);
    geometry->SetCustomRenderQueue(2000);
    transparent->SetCustomRenderQueue(3000);
    // The three objects share one position, so their render queues alone decide the order.
    scope.Add(1, background, Vector3f(0, 0, 5));
    scope.Add(2, geometry, Vector3f(0, 0, 5));
    scope.Add(3, transparent, Vector3f(0, 0, 5));
    LoggingRenderable renderable(scope.log);
    // Registered with the global manager, so it must be removed before the renderable goes out of
    // scope. Otherwise the manager would keep a dangling pointer, and the next scope's draw would
    // reach it.
    GetRenderManager().AddCameraRenderable(&renderable, 2000);
    scope.Draw(true);
    GetRenderManager().RemoveCameraRenderable(&renderable);
    // Queue 2000 is reached after the object at 1000 and before the one at 2000. Nothing follows
    // the bar but the transparent object, so the second call does not run the renderable again.
    const std::vector<std::string> expected = {"R1", "renderable", "R2", "|", "R3"};
    EXPECT_EQ(expected, scope.log);

    // With no object at or above its queue it runs at the end of the opaque list.
    ForwardLoopScope late;
    late.Add(1, late.MakeMaterial(kOnePass), Vector3f(0, 0, 5));
    LoggingRenderable lateRenderable(late.log);
    GetRenderManager().AddCameraRenderable(&lateRenderable, 2400);
    late.Draw(true);
    GetRenderManager().RemoveCameraRenderable(&lateRenderable);
    const std::vector<std::string> lateExpected = {"R1", "renderable", "|"};
    EXPECT_EQ(lateExpected, late.log);
}

TEST(ForwardShaderRenderLoop, ALightmappedVertexLitFallbackTakesTheLightmapPassesTheDeviceCanDraw)
{
    // No forward passes: the loop falls back to the vertex-lit passes. The
    // RGBM light mode has two passes and the plain one one, so the draw count
    // tells which the loop took.
    const char* const kVertexOnly = "Shader \"Test/FwdVertexOnly\" { SubShader { "
                                    "Pass { Tags { \"LightMode\"=\"Vertex\" } Color (1,1,1,1) } "
                                    "Pass { Tags { \"LightMode\"=\"VertexLM\" } Color (1,1,1,1) } "
                                    "Pass { Tags { \"LightMode\"=\"VertexLMRGBM\" } Color (1,1,1,1) } "
                                    "Pass { Tags { \"LightMode\"=\"VertexLMRGBM\" } Color (1,0,1,1) } } }";
    struct Case
    {
        int textureUnits;
        bool lightmapped;
        size_t draws;
    };
    // With 2 units a lightmapped object gets the single VertexLM pass, and from 3 units on the two
    // RGBM passes. Without a lightmap it gets the one Vertex pass, however many units there are.
    const Case cases[] = {{2, true, 1}, {3, true, 2}, {8, true, 2}, {8, false, 1}};
    for (const Case& c : cases)
    {
        ForwardLoopScope scope;
        gGraphicsCaps.maxTexUnits = c.textureUnits;
        // Held at true in all cases, so the number of texture units is what decides between the
        // lightmap passes.
        gGraphicsCaps.hasRGBMLightmaps = true;
        DrawLogRenderer& renderer = scope.Add(1, scope.MakeMaterial(kVertexOnly), Vector3f(0, 0, 5));
        if (c.lightmapped)
            renderer.SetLightmapIndexIntNoDirty(0, kStaticLightmap);
        scope.Draw();
        EXPECT_EQ(c.draws, scope.log.size()) << c.textureUnits << " units, lightmapped " << c.lightmapped;
    }
}

// Guards against carrying one object's pass choice over to the next: neighbours differ first in
// their lights and then in their shader.
TEST(ForwardShaderRenderLoop, EachObjectTakesThePassesOfItsOwnShaderAndLights)
{
    // Objects in a row with one shader but different additive lights, then
    // another shader: each keeps the passes its own shader and lights give.
    struct Case
    {
        const char* name;
        // Swaps the light between the first two objects: true lights object 1 and leaves object 2
        // unlit, false does the reverse.
        bool firstLit;
        bool thirdOfOtherShader;
        std::vector<std::string> expected;
    };
    // In the second case the first passes of all three objects come before any second pass. Object
    // 3 appears twice without a light, object 2 once because it is unlit, and object 1 ends the
    // list under its light's scissor.
    const std::vector<Case> cases = {
        {"unlit, then lit", false, false, {"R1", "R2", "R2+s"}},
        {"lit, then unlit, then two passes", true, true, {"R3", "R1", "R2", "R3", "R1+s"}},
    };
    for (const Case& c : cases)
    {
        ForwardLoopScope scope;
        scope.AddPointLight();
        Material* material = scope.MakeMaterial(kBaseAndAdd);
        scope.Add(1, material, Vector3f(0, 0, 5), c.firstLit ? std::vector<uint32_t>{0} : std::vector<uint32_t>{});
        scope.Add(2, material, Vector3f(0, 0, 6), c.firstLit ? std::vector<uint32_t>{} : std::vector<uint32_t>{0});
        if (c.thirdOfOtherShader)
            scope.Add(3, scope.MakeMaterial(kTwoPasses), Vector3f(0, 0, 7));
        scope.Draw();
        EXPECT_EQ(c.expected, scope.log) << c.name;
    }
}
