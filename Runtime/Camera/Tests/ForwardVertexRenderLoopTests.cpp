/*
 * Runs the vertex-lit loop on a recording device and checks which passes, lights and clears it
 * issues. VertexLoopScope installs the device, lightmap settings and graphics capabilities, and
 * puts the previous device back at the end. Its Draw builds the render objects from hand-made
 * nodes and runs the loop over either the opaque or the transparent queue range. Node owners log
 * each draw with the pass it used, while the device notes the fixed-function lights, so one call
 * yields both records. Capabilities must be changed after the scope is built, because its
 * constructor sets them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"
#include "Testing/LightTestSupport.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"

namespace
{
// Passes 0 to 3: "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "ALWAYS".
const char* const kVertexLitShader = "Shader \"Test/VertexLitLoop\" { SubShader { "
                                     "Pass { Tags { \"LightMode\"=\"Vertex\" } Color (1,0,0,1) } "
                                     "Pass { Tags { \"LightMode\"=\"VertexLM\" } Color (0,1,0,1) } "
                                     "Pass { Tags { \"LightMode\"=\"VertexLMRGBM\" } Color (0,0,1,1) } "
                                     "Pass { Tags { \"LightMode\"=\"Always\" } Color (1,1,1,1) } } }";
// No lightmapped passes: a lightmapped object has no sub-shader to draw with.
const char* const kVertexOnlyShader = "Shader \"Test/VertexOnlyLoop\" { SubShader { "
                                      "Pass { Tags { \"LightMode\"=\"Vertex\" } Color (1,0,0,1) } "
                                      "Pass { Tags { \"LightMode\"=\"Always\" } Color (1,1,1,1) } } }";
// A single pass makes an object eligible for batching, unlike the four-pass shader above, of which
// two passes are drawn per object.
const char* const kOnePassShader = "Shader \"Test/VertexOnePassLoop\" { SubShader { "
                                   "Pass { Tags { \"LightMode\"=\"Vertex\" } Color (1,0,0,1) } } }";

// Records what the loop drew: "<id>:<pass>" one by one, "<id>x<count>:<pass>"
// as a batch, the pass found from the channels the pass set-up returned.
struct VertexDrawLog
{
    std::vector<std::string> draws;
    // The materials whose passes PassOf searches. A copy need not be listed if its source is,
    // since both use the same shader.
    std::vector<const Material*> materials;
    // Identifies a pass by the address of its channel assignments, not by their contents, because
    // two passes may well have equal contents. The result is the index within the sub-shader, or
    // "?" when no listed material owns these channels.
    std::string PassOf(const ChannelAssigns& channels) const
    {
        for (const Material* material : materials)
        {
            Kromel::IntShader* runtime = material->GetShader()->GetShader();
            for (int s = 0; s < runtime->GetSubShaderCount(); ++s)
                for (int p = 0; p < runtime->GetSubShader(s).GetPassCount(); ++p)
                    if (&runtime->GetSubShader(s).GetPass(p)->GetChannels() == &channels)
                        return std::to_string(p);
        }
        return "?";
    }
};

class VertexLoggingOwner : public LitNodeOwner
{
public:
    VertexLoggingOwner(VertexDrawLog& log, int id) : m_Log(log), m_Id(id) {}
    void Render(int, const ChannelAssigns& channels) override
    {
        m_Log.draws.push_back(std::to_string(m_Id) + ":" + m_Log.PassOf(channels));
    }
    // Called on one owner for the whole batch, so the id is that owner's and the count covers all
    // its members: "1x2:0" is two objects in pass 0.
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override
    {
        m_Log.draws.push_back(std::to_string(m_Id) + "x" + std::to_string(data.count) + ":" + m_Log.PassOf(channels));
    }
    // Batching is permitted here, so when draws stay single it is the loop that kept them apart.
    bool AllowsBatching() const override { return true; }

private:
    VertexDrawLog& m_Log;
    int m_Id;
};

// The fixed-function lights the loop sets, by the range of each.
class VertexLightDevice : public CameraTestDevice
{
public:
    // The range serves as the light's identity, since the tests that care give each light a
    // different one. The call is then passed on, so the base device still sees it.
    void SetLight(int light, const GfxVertexLight& data) override
    {
        lightRanges.push_back(data.range);
        lightSlots.push_back(light);
        CameraTestDevice::SetLight(light, data);
    }
    void DisableLights(int startLight) override
    {
        // The first slot to be switched off. Together with the slots set, this shows where the
        // loop believes its lights end.
        disabledFrom.push_back(startLight);
        CameraTestDevice::DisableLights(startLight);
    }
    std::vector<float> lightRanges;
    std::vector<int> lightSlots;
    std::vector<int> disabledFrom;
};

// Sets up a device, lightmap settings and capabilities for one test on top of the light test
// scope, and undoes the global parts on destruction.
struct VertexLoopScope : LightTestScope
{
    VertexLoopScope() : camera(MakeCamera())
    {
        // Both device pointers are replaced, so calls through either of them reach the recording
        // device.
        SetGfxDevice(&lights);
        SetRealGfxDevice(&lights);
        lightmaps = &objects.Make<LightmapSettings>(CLASS_LightmapSettings);
        lightmaps->Reset();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, lightmaps);
        // With 4 units and RGBM lightmaps, a lightmapped object takes the RGBM passes unless a
        // test lowers the unit count.
        gGraphicsCaps.maxTexUnits = 4;
        gGraphicsCaps.hasRGBMLightmaps = true;
        gGraphicsCaps.maxLights = 8;
    }
    ~VertexLoopScope()
    {
        // Clears the global pointer before the base scope goes down, so the context does not keep
        // pointing at this scope's settings.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        // Destroys one shader for each material, so made may hold only materials with a shader of
        // their own. A copy sharing a shader would have it destroyed twice, which is why copies
        // are cleaned up by the test that makes them.
        for (Material* material : made)
        {
            Shader* shader = material->GetShader();
            DestroySingleObject(material);
            if (shader != nullptr)
                DestroySingleObject(shader);
        }
        // The recording device is a member and ends with this scope, so the globals must point
        // back at the base scope's device first.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    Material* Make(const char* source)
    {
        Material* material = Material::CreateMaterial(source, 0);
        made.push_back(material);
        // Registered a second time for PassOf, which would otherwise log "?" for this material's
        // passes.
        log.materials.push_back(material);
        return material;
    }
    // One lightmap entry with its lightmap set, one without.
    void SetLightmapList()
    {
        LightmapSettings::Lightmaps list;
        LightmapData set, unset;
        // The entry only has to refer to some object, so the first material will do. Make must
        // have been called before, because front() on an empty vector is undefined.
        set.m_Lightmap = PPtr<Object>(made.front());
        list.push_back(set);
        list.push_back(unset);
        lightmaps->SetLightmaps(list);
    }
    // Builds the records of the nodes and draws the list of the queue range
    // with the vertex-lit loop.
    void Draw(CullResults& results, bool opaque, bool clearFirst)
    {
        // Works on the camera's own render loop, which lives on between calls, so PrepareFrame
        // comes first each time.
        RenderLoop& loop = camera.GetRenderLoop();
        loop.PrepareFrame(false, false);
        BuildRenderObjects(loop, results);
        loop.cullResults = &results;
        // The two ranges meet at 2501, matching the split between the opaque and transparent
        // object lists.
        loop.queueBegin = opaque ? 0 : 2501;
        loop.queueEnd = opaque ? 2501 : 5000;
        DoForwardVertexRenderLoop(loop, opaque ? loop.opaqueObjects : loop.transparentObjects, opaque, results.activeLights, false,
                                  clearFirst);
        // The results belong to the test and may be gone before the camera's loop is, so the
        // pointer is not left behind.
        loop.cullResults = nullptr;
    }

    VertexLightDevice lights;
    Camera& camera;
    LightmapSettings* lightmaps = nullptr;
    std::vector<Material*> made;
    VertexDrawLog log;
};
} // namespace

// A lightmap counts only if the object's index leads to an entry that has one. Index 7 is past the
// two-entry list and index 1 has no lightmap, and both draw as if not lightmapped.
TEST(ForwardVertexRenderLoop, LightmapsChooseTheVertexLitPasses)
{
    struct Case
    {
        const char* name;
        const char* shader;
        int lightmapIndex; // -1: none
        int texUnits;
        std::vector<std::string> draws;
    };
    // Passes sort first-pass first, so "ALWAYS" (pass 3) comes second.
    const std::vector<Case> cases = {
        {"not lightmapped", kVertexLitShader, -1, 4, {"1:0", "1:3"}},
        {"lightmapped, RGBM lightmaps", kVertexLitShader, 0, 4, {"1:2", "1:3"}},
        {"lightmapped, fewer than 3 units", kVertexLitShader, 0, 2, {"1:1", "1:3"}},
        {"index past the lightmap list", kVertexLitShader, 7, 4, {"1:0", "1:3"}},
        {"entry without a lightmap", kVertexLitShader, 1, 4, {"1:0", "1:3"}},
        {"lightmapped without lightmapped passes", kVertexOnlyShader, 0, 4, {}},
    };
    for (const Case& c : cases)
    {
        VertexLoopScope scope;
        Material* material = scope.Make(c.shader);
        // Has to follow Make, as the list borrows the first material made.
        scope.SetLightmapList();
        // Overrides the 4 units set by the scope's constructor, so it must come after it.
        gGraphicsCaps.maxTexUnits = c.texUnits;
        VertexLoggingOwner owner(scope.log, 1);
        owner.materials = {PPtr<Material>(material)};
        if (c.lightmapIndex >= 0)
            owner.SetLightmapIndexIntNoDirty(c.lightmapIndex, kStaticLightmap);
        CullResults results;
        results.nodes.push_back(MakeNode(owner, Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
        scope.Draw(results, true, false);
        EXPECT_EQ(c.draws, scope.log.draws) << c.name;
    }
}

TEST(ForwardVertexRenderLoop, EqualStatesBatchOnlySinglePassObjectsAndEveryPassIsSetUp)
{
    VertexLoopScope scope;
    Material* twoPasses = scope.Make(kVertexLitShader);
    Material* onePass = scope.Make(kOnePassShader);
    struct Case
    {
        const char* name;
        Material* material;
        std::vector<std::string> draws;
    };
    // Two passes each: drawn one by one, each pass with its own set-up (a pass
    // that reused the first pass's set-up would draw "0" twice).
    const std::vector<Case> cases = {
        {"two passes", twoPasses, {"1:0", "2:0", "1:3", "2:3"}},
        {"one pass", onePass, {"1x2:0"}},
    };
    for (const Case& c : cases)
    {
        // One scope serves both cases, so the log of the previous case has to be emptied.
        scope.log.draws.clear();
        VertexLoggingOwner first(scope.log, 1), second(scope.log, 2);
        // Both objects share the material and have no lights or lightmaps, so their states are
        // equal and the number of passes is all that decides on batching.
        first.materials = second.materials = {PPtr<Material>(c.material)};
        CullResults results;
        results.nodes.push_back(MakeNode(first, Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
        results.nodes.push_back(MakeNode(second, Vector3f(0, 0, 12), Vector3f(1, 1, 1)));
        scope.Draw(results, true, false);
        EXPECT_EQ(c.draws, scope.log.draws) << c.name;
    }
}

// The loop takes a node's culled lights in list order, fills slots from 0 up to the device limit
// and disables the rest from there on.
TEST(ForwardVertexRenderLoop, UsesTheFirstCulledLightsUpToTheDeviceLimit)
{
    struct Case
    {
        int deviceLimit;
        int used;
    };
    // With a limit of 3, ranges 10, 9 and 8 go to slots 0, 1 and 2, and lights are disabled from
    // 3. With a limit of 0 no light is set, but disabling from 0 is still expected.
    const Case cases[] = {{8, 8}, {3, 3}, {0, 0}};
    for (const Case& c : cases)
    {
        VertexLoopScope scope;
        gGraphicsCaps.maxLights = c.deviceLimit;
        Material* material = scope.Make(kOnePassShader);
        VertexLoggingOwner owner(scope.log, 1);
        owner.materials = {PPtr<Material>(material)};
        CullResults results;
        results.nodes.push_back(MakeNode(owner, Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
        // Ten lights, ranges 1 to 10; culled brightest first in reverse order.
        for (int i = 0; i < 10; ++i)
        {
            Light& light = scope.MakeLight(kLightPoint, Vector3f(0, 0, static_cast<float>(i)));
            // Range i + 1 identifies light i in the device's record.
            light.SetRange(static_cast<float>(i + 1));
            ActiveLight& active = results.activeLights.lights.emplace_back();
            active.light = &light;
            active.lightType = kLightPoint;
        }
        for (int i = 9; i >= 0; --i)
            results.perObjectLights.push_back(CulledLight{static_cast<uint32_t>(i), 1.0f});
        // Offsets 0 and 10 give the single node all ten entries, more than the highest limit
        // tested, so each case has lights left over.
        results.perObjectLightOffsets.push_back(0);
        results.perObjectLightOffsets.push_back(10);
        scope.Draw(results, true, false);

        ASSERT_EQ(std::vector<std::string>{"1:0"}, scope.log.draws) << c.deviceLimit;
        std::vector<float> expectedRanges;
        std::vector<int> expectedSlots;
        for (int k = 0; k < c.used; ++k)
        {
            // The culled list starts with light 9, whose range is 10, and goes down by one per
            // slot.
            expectedRanges.push_back(static_cast<float>(10 - k));
            expectedSlots.push_back(k);
        }
        EXPECT_EQ(expectedRanges, scope.lights.lightRanges) << c.deviceLimit;
        EXPECT_EQ(expectedSlots, scope.lights.lightSlots) << c.deviceLimit;
        // Comparing the whole list also checks that lights are disabled exactly once for the
        // object.
        EXPECT_EQ(std::vector<int>{c.used}, scope.lights.disabledFrom) << c.deviceLimit;
    }
}

// The end of a node's light range has to be limited to the length of the light list.
TEST(ForwardVertexRenderLoop, PerObjectLightOffsetsPastTheListAreNotRead)
{
    VertexLoopScope scope;
    Material* material = scope.Make(kOnePassShader);
    VertexLoggingOwner owner(scope.log, 1);
    owner.materials = {PPtr<Material>(material)};
    CullResults results;
    results.nodes.push_back(MakeNode(owner, Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    Light& light = scope.MakeLight(kLightPoint);
    results.activeLights.lights.emplace_back().light = &light;
    results.perObjectLights.push_back(CulledLight{0, 1.0f});
    results.perObjectLightOffsets.push_back(0);
    // Claims 40 lights where the list holds one. Following the offset as given would read 39
    // entries past the end.
    results.perObjectLightOffsets.push_back(40);
    scope.Draw(results, true, false);
    EXPECT_EQ(std::vector<std::string>{"1:0"}, scope.log.draws);
    // The one real entry is still used: limiting the range must not discard the node's lights
    // altogether.
    EXPECT_EQ(1u, scope.lights.lightRanges.size());
}

// The object is drawn in both runs, so the flag affects the clear and nothing else in the log.
TEST(ForwardVertexRenderLoop, ClearsOnlyWhenAskedFirst)
{
    for (bool clearFirst : {false, true})
    {
        VertexLoopScope scope;
        Material* material = scope.Make(kOnePassShader);
        VertexLoggingOwner owner(scope.log, 1);
        owner.materials = {PPtr<Material>(material)};
        CullResults results;
        results.nodes.push_back(MakeNode(owner, Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
        scope.Draw(results, true, clearFirst);
        EXPECT_EQ(clearFirst ? 1u : 0u, scope.lights.clears.size()) << clearFirst;
        // Expected to be absent with and without a clear.
        EXPECT_EQ(0, scope.lights.CountCalls("IgnoreNextUnresolveOnCurrentRenderTarget")) << clearFirst;
        EXPECT_EQ(std::vector<std::string>{"1:0"}, scope.log.draws);
    }
}

namespace
{
// Shares the draw log with the node owners, so its entry shows where among the draws it ran.
class VertexLoopRenderable : public Renderable
{
public:
    explicit VertexLoopRenderable(VertexDrawLog& log) : m_Log(log) {}
    void RenderRenderable(const CullResults&, Kromel::ShaderPassContext&) override { m_Log.draws.push_back("renderable"); }

private:
    VertexDrawLog& m_Log;
};
} // namespace

TEST(ForwardVertexRenderLoop, CameraRenderablesRunOnceWhenTheirQueueIsReached)
{
    VertexLoopScope scope;
    Material* material = scope.Make(kOnePassShader);
    // The copies share the shader of the first material, so PassOf finds their passes through it.
    // They bypass Make, which would put that shader up for destruction several times.
    Material* geometry = Material::CreateMaterial(*material, 0);
    geometry->SetCustomRenderQueue(2000);
    Material* background = Material::CreateMaterial(*material, 0);
    background->SetCustomRenderQueue(1000);
    Material* transparent = Material::CreateMaterial(*material, 0);
    transparent->SetCustomRenderQueue(3000);
    VertexLoggingOwner first(scope.log, 1), second(scope.log, 2), third(scope.log, 3);
    first.materials = {PPtr<Material>(background)};
    second.materials = {PPtr<Material>(geometry)};
    third.materials = {PPtr<Material>(transparent)};
    VertexLoopRenderable renderable(scope.log);
    GetRenderManager().AddCameraRenderable(&renderable, 2000);
    CullResults results;
    for (VertexLoggingOwner* owner : {&first, &second, &third})
        results.nodes.push_back(MakeNode(*owner, Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    // The log is not cleared between the opaque and the transparent draw, so the single
    // "renderable" entry shows that the second one did not run it again.
    scope.Draw(results, true, false);
    scope.Draw(results, false, false);
    EXPECT_EQ((std::vector<std::string>{"1:0", "renderable", "2:0", "3:0"}), scope.log.draws);

    // Without an object of its queue it runs at the end of the opaque list.
    scope.log.draws.clear();
    // Takes out the object at queue 2000, leaving those at 1000 and 3000. No opaque object then
    // reaches the renderable's queue.
    results.nodes.erase(results.nodes.begin() + 1);
    scope.Draw(results, true, false);
    EXPECT_EQ((std::vector<std::string>{"1:0", "renderable"}), scope.log.draws);
    // Must happen before the renderable leaves scope, since the global manager holds a pointer to
    // it.
    GetRenderManager().RemoveCameraRenderable(&renderable);
    // Done by hand before the scope's destructor destroys the shader that these copies use.
    for (Material* copy : {geometry, background, transparent})
        DestroySingleObject(copy);
}
