// The render manager: camera order by depth and enabling, changes deferred
// while cameras render, off-screen cameras first, target displays, camera
// renderables by queue and the OnRenderObject pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/ShaderTestClasses.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// What the cameras of a test did, in order: "cull:<name>" and "render:<name>".
std::vector<std::string> s_Events;
// Optional hook that Record calls right after logging a pre-cull event, so a test can change
// cameras in the middle of a frame. An empty function means no hook; Record tests for that before
// calling. The test lambdas capture locals by reference, so the hook must not outlive the test
// that set it.
std::function<void(Camera&)> s_OnPreCull;
std::function<void(Camera&)> s_OnPreRender;

std::string NameOf(const Camera& camera)
{
    return std::to_string(static_cast<int>(camera.GetDepth() * 10.0f)) + "/" + std::to_string(camera.GetInstanceID() % 1000);
}

// The cast is unchecked, so the listener may only be reached with cameras. The event is logged
// before the hook runs, which is why a camera that disables itself in its hook still shows its
// "cull:" or "render:" entry. Other messages fall through and leave no trace in the log.
void Record(Orvik::Component& component, const char* message)
{
    Camera& camera = static_cast<Camera&>(component);
    if (std::string(message) == "OnPreCull")
    {
        s_Events.push_back("cull:" + NameOf(camera));
        if (s_OnPreCull)
            s_OnPreCull(camera);
    }
    else if (std::string(message) == "OnPreRender")
    {
        s_Events.push_back("render:" + NameOf(camera));
        if (s_OnPreRender)
            s_OnPreRender(camera);
    }
}

// The camera scope is a member, so it exists before SetUp installs the listener and is destroyed
// after TearDown has removed it. Whatever the scope does to its cameras while it goes away
// therefore never reaches Record.
class RenderManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gSceneTestCameraMessageListener = Record;
        // The log is shared by the whole program and keeps its entries from one test to the next,
        // so it has to start empty here for the exact comparisons in the tests to hold.
        s_Events.clear();
    }
    void TearDown() override
    {
        gSceneTestCameraMessageListener = nullptr;
        // The hooks refer to locals of the test body that has just ended. Left in place, they
        // would be called with dangling references by the next test that renders a camera.
        s_OnPreCull = nullptr;
        s_OnPreRender = nullptr;
    }

    // The depth is set before the enabled state, so a camera made with enabled true already has
    // its final depth when SetEnabled runs. The order of Make calls is then also the order of
    // enabling, which decides between cameras of equal depth. Pass false to choose that moment in
    // the test.
    Camera& Make(float depth, bool enabled = true)
    {
        Camera& camera = scope.MakeCamera(Vector3f(0.0f, 0.0f, 0.0f), false);
        camera.SetDepth(depth);
        camera.SetEnabled(enabled);
        return camera;
    }
    std::string Cull(Camera& c) { return "cull:" + NameOf(c); }
    std::string Render(Camera& c) { return "render:" + NameOf(c); }

    CameraTestScope scope;
};

// Depths -1, 0, 0, 0 and 2 must give b, a, c, e, d. The camera d is enabled before e but goes
// last, because the order of enabling only counts among equal depths. Each camera's cull and
// render stand next to each other: one camera is finished before the next one starts.
TEST_F(RenderManagerTest, CamerasRenderByDepthThenInTheOrderTheyWereEnabled)
{
    Camera& a = Make(0.0f);
    Camera& b = Make(-1.0f);
    Camera& c = Make(0.0f);
    Camera& d = Make(2.0f, false);
    d.SetEnabled(true);
    Camera& e = Make(0.0f);
    GetRenderManager().RenderCameras();
    const std::vector<std::string> expected = {Cull(b),   Render(b), Cull(a),   Render(a), Cull(c),
                                               Render(c), Cull(e),   Render(e), Cull(d),   Render(d)};
    EXPECT_EQ(expected, s_Events);

    // A changed depth re-inserts the camera once, in its new place.
    s_Events.clear();
    // Depth 1 puts a between e at 0 and d at 2. The expected list below is built only after this
    // line, because the name of a changes from "0/<id>" to "10/<id>" with its depth.
    a.SetDepth(1.0f);
    GetRenderManager().RenderCameras();
    const std::vector<std::string> moved = {Cull(b),   Render(b), Cull(c),   Render(c), Cull(e),
                                            Render(e), Cull(a),   Render(a), Cull(d),   Render(d)};
    EXPECT_EQ(moved, s_Events);
}

// What the textures and renderers below the cameras read of them comes through
// the interface the render manager publishes.
TEST_F(RenderManagerTest, ThePublishedInterfaceShowsTheCurrentCameraAndTheWindow)
{
    // The manager outlives the test, so whatever is changed on it here, the window, the current
    // camera and the published pointer, is put back at the end.
    RenderManager& manager = GetRenderManager();
    IRenderManager* published = GetIRenderManager();
    ASSERT_NE(nullptr, published);
    const Rectf savedWindow = manager.GetWindowRect();
    manager.SetWindowRect(Rectf(0.0f, 0.0f, 320.0f, 200.0f));
    Camera& camera = scope.MakeCamera(Vector3f(1.0f, 2.0f, 3.0f));
    // The right half of a 320 by 200 window: x is 0.5 * 320 = 160, the width is 160 and the height
    // the full 200. That is the pixel viewport expected further down.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));

    manager.SetCurrentCamera(nullptr);
    EXPECT_EQ(nullptr, published->GetCurrentCamera());
    manager.SetCurrentCamera(&camera);
    ASSERT_EQ(&camera, published->GetCurrentCamera());
    // Compares the raw bytes, with no tolerance: the interface has to hand out the very same
    // values as the camera, not a matrix computed a second time with other rounding.
    const auto same = [](const Matrix4x4f& a, const Matrix4x4f& b) { return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(Matrix4x4f)) == 0; };
    EXPECT_TRUE(same(camera.GetWorldToCameraMatrix(), published->GetWorldToCameraMatrix(camera)));
    EXPECT_TRUE(same(camera.GetCameraToWorldMatrix(), published->GetCameraToWorldMatrix(camera)));
    // Guards against the two getters being mixed up. It works because the camera stands at (1, 2,
    // 3): a translation and its inverse differ there.
    EXPECT_FALSE(same(published->GetWorldToCameraMatrix(camera), published->GetCameraToWorldMatrix(camera)));
    EXPECT_EQ(RectInt(160, 0, 160, 200), published->GetCameraScreenViewport(camera));
    EXPECT_FALSE(published->IsCameraRendering(camera));
    // The flag is set and cleared by hand and no frame runs, so the two checks around it show that
    // the interface reads the camera's own state.
    camera.SetCurrentlyRendering(true);
    EXPECT_TRUE(published->IsCameraRendering(camera));
    camera.SetCurrentlyRendering(false);
    EXPECT_EQ(Rectf(0.0f, 0.0f, 320.0f, 200.0f), GetRenderManagerWindowRect());

    // Without a render manager the window is the one a new manager starts with.
    SetIRenderManager(nullptr);
    EXPECT_EQ(Rectf(0.0f, 0.0f, 128.0f, 128.0f), GetRenderManagerWindowRect());
    // The interface goes back first, since code outside this test reads the window through it. The
    // current camera is cleared because the camera belongs to this test and the manager would keep
    // pointing at it.
    SetIRenderManager(published);
    manager.SetCurrentCamera(nullptr);
    manager.SetWindowRect(savedWindow);
}

TEST_F(RenderManagerTest, ChangesDuringAFrameTakeEffectInTheNextOne)
{
    Camera& first = Make(0.0f);
    Camera& later = Make(1.0f);
    Camera& added = Make(0.5f, false);
    // While the first camera renders, one camera is enabled and one not yet
    // rendered is disabled.
    s_OnPreRender = [&](Camera& camera)
    {
        // The hook runs for each camera that reaches pre-render, so this test limits the changes
        // to the turn of the first one. At that point the frame is under way and the later camera
        // has not had its turn.
        if (&camera != &first)
            return;
        added.SetEnabled(true);
        later.SetEnabled(false);
    };
    GetRenderManager().RenderCameras();
    // The two changes act differently within the frame. The disabled camera is skipped at once
    // although it was listed when the frame began, while the newly enabled one at depth 0.5 has to
    // wait, even though its place would be right after the first.
    EXPECT_EQ((std::vector<std::string>{Cull(first), Render(first)}), s_Events);
    // Two again after the frame: the later camera has left and the added one has come in. The
    // count was also two before, so it is the second frame below that shows which cameras are
    // listed.
    EXPECT_EQ(2u, GetRenderManager().GetOnscreenCameras().size());

    s_Events.clear();
    // Without this the hook would repeat its changes during the second frame, which is meant to
    // show the lists as the first frame left them.
    s_OnPreRender = nullptr;
    GetRenderManager().RenderCameras();
    EXPECT_EQ((std::vector<std::string>{Cull(first), Render(first), Cull(added), Render(added)}), s_Events);
}

TEST_F(RenderManagerTest, ACameraDisabledByItsOwnPreCullIsNeitherCulledNorRendered)
{
    Camera& quitter = Make(0.0f);
    Camera& other = Make(1.0f);
    s_OnPreCull = [&](Camera& camera)
    {
        // Disabling happens between the pre-cull message and the culling itself, so the manager
        // has to look at the camera again after sending the message. The other camera must still
        // get its full turn: one camera dropping out does not end the loop.
        if (&camera == &quitter)
            camera.SetEnabled(false);
    };
    GetRenderManager().RenderCameras();
    // The pre-cull message was sent; nothing after it for that camera.
    EXPECT_EQ((std::vector<std::string>{Cull(quitter), Cull(other), Render(other)}), s_Events);
}

TEST_F(RenderManagerTest, OffscreenCamerasRenderFirstAndMoveListsWithTheirTarget)
{
    gGraphicsCaps.hasRenderToTexture = true;
    // The on-screen camera has the lower depth on purpose. Depth orders cameras within a list
    // only, so -5 does not bring it ahead of the off-screen camera at 3.
    Camera& screen = Make(-5.0f);
    Camera& texture = Make(3.0f);
    RenderTexture& rt = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
    rt.SetWidth(64);
    rt.SetHeight(64);
    texture.SetTargetTexture(&rt);
    RenderManager& manager = GetRenderManager();
    EXPECT_EQ(1u, manager.GetOnscreenCameras().size());
    ASSERT_EQ(1u, manager.GetOffscreenCameras().size());
    EXPECT_EQ(texture.GetInstanceID(), manager.GetOffscreenCameras().front().GetInstanceID());
    // Each call renders its own list and leaves the other alone: four events in total, two from
    // each call. The off-screen cameras come first because their call is made first.
    manager.RenderOffscreenCameras();
    manager.RenderCameras();
    EXPECT_EQ((std::vector<std::string>{Cull(texture), Render(texture), Cull(screen), Render(screen)}), s_Events);

    // The same target again does not re-sort: the lists keep their order.
    Camera& second = Make(3.0f);
    // Both off-screen cameras now have depth 3 and the same target. If assigning the same target
    // again took the first one out and inserted it anew, it would land behind the second, and the
    // check on the front of the list would show it.
    second.SetTargetTexture(&rt);
    texture.SetTargetTexture(&rt);
    EXPECT_EQ(texture.GetInstanceID(), manager.GetOffscreenCameras().front().GetInstanceID());
    // Without a target the camera returns to the on-screen list: that one then holds the screen
    // camera and this one, and the off-screen list only the second camera.
    texture.SetTargetTexture(nullptr);
    EXPECT_EQ(2u, manager.GetOnscreenCameras().size());
    EXPECT_EQ(1u, manager.GetOffscreenCameras().size());
}

TEST_F(RenderManagerTest, CamerasOnAnInactiveDisplayAreSkipped)
{
    Camera& main = Make(0.0f);
    Camera& second = Make(1.0f);
    // Loaded with display 1 after it was added: it stays listed but is skipped.
    second.SetTargetDisplay(1);
    GetRenderManager().RenderCameras();
    EXPECT_EQ((std::vector<std::string>{Cull(main), Render(main)}), s_Events);
    // The question can also be asked outside a frame, and the answer has to agree with what the
    // render loop did. The second camera is enabled, so only its display keeps it out.
    EXPECT_FALSE(GetRenderManager().CanRenderCamera(&second));
    EXPECT_TRUE(GetRenderManager().CanRenderCamera(&main));
}

// Only the address and the queue key matter to the test, so the override has nothing to do.
struct TestRenderable : Renderable
{
    void RenderRenderable(const CullResults&, Kromel::ShaderPassContext&) override {}
};

// The list is sorted by key and keeps the order of insertion among equal keys. Adding a, b, c, a
// under 3000, 2501, 3000, 2501 gives b, a, a, c: the second entry of a goes behind b under 2501
// and does not replace its entry under 3000.
TEST_F(RenderManagerTest, RenderablesGoAfterThoseOfTheirKeyAndLeaveWhole)
{
    RenderManager& manager = GetRenderManager();
    TestRenderable a, b, c;
    manager.AddCameraRenderable(&a, 3000);
    manager.AddCameraRenderable(&b, 2501);
    manager.AddCameraRenderable(&c, 3000);
    manager.AddCameraRenderable(&a, 2501);
    std::vector<std::pair<int, Renderable*>> order(manager.GetRenderables().begin(), manager.GetRenderables().end());
    EXPECT_EQ((std::vector<std::pair<int, Renderable*>>{{2501, &b}, {2501, &a}, {3000, &a}, {3000, &c}}), order);
    // One removal takes out both entries of a, whatever their keys. A renderable that registered
    // under several queues therefore needs a single call to leave.
    manager.RemoveCameraRenderable(&a);
    order.assign(manager.GetRenderables().begin(), manager.GetRenderables().end());
    EXPECT_EQ((std::vector<std::pair<int, Renderable*>>{{2501, &b}, {3000, &c}}), order);
    // The renderables are locals of this test and the manager is not, so the last pointers to them
    // have to leave the list before the function returns.
    manager.RemoveCameraRenderable(&b);
    manager.RemoveCameraRenderable(&c);
}

// Stand-ins for behaviours: the list only keeps their addresses, and the
// test's invoker records them.
TEST_F(RenderManagerTest, OnRenderObjectSkipsBehavioursRemovedBeforeTheirTurnAndNotThoseAddedMeanwhile)
{
    RenderManager& manager = GetRenderManager();
    // Four slots of 16 bytes in one block, so an address gives back its index: slot 2 starts at
    // byte 32, and 32 / 16 = 2. The pointers are only compared and subtracted here; nothing may be
    // called or read through them as behaviours.
    alignas(16) static char storage[4][16];
    ZeruVizorozud* b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = reinterpret_cast<ZeruVizorozud*>(storage[i]);
    std::vector<int> calls;
    // The invoker is a plain function pointer, and only a lambda without captures converts to one.
    // A static variable can be used in such a lambda without capturing it, so it carries the
    // capturing function across.
    static std::function<void(ZeruVizorozud&)> s_Invoke;
    s_Invoke = [&](ZeruVizorozud& behaviour)
    {
        const int index = static_cast<int>(reinterpret_cast<char*>(&behaviour) - storage[0]) / 16;
        calls.push_back(index);
        if (index == 0)
        {
            // Made during the turn of behaviour 0: number 2 is still waiting for its turn and
            // number 3 is not listed yet. The pass must then call 0 and 1 only, so a removal
            // counts at once and an addition waits for the next pass.
            manager.RemoveOnRenderObject(*b[2]);
            manager.AddOnRenderObject(*b[3]);
        }
    };
    RenderManagerTestAccess::InvokeFunc* saved = RenderManagerTestAccess::Invoke();
    RenderManagerTestAccess::Invoke() = [](ZeruVizorozud& behaviour) { s_Invoke(behaviour); };
    manager.AddOnRenderObject(*b[0]);
    manager.AddOnRenderObject(*b[1]);
    manager.AddOnRenderObject(*b[2]);
    manager.InvokeOnRenderObjectCallbacks();
    EXPECT_EQ((std::vector<int>{0, 1}), calls);
    // The next pass sees the same order, then the one added.
    calls.clear();
    // Behaviour 3 is already the last entry. Taking it out and adding it again must leave exactly
    // one entry at the end, so the pass gives 0, 1, 3 and not 3 twice.
    manager.RemoveOnRenderObject(*b[3]);
    manager.AddOnRenderObject(*b[3]);
    s_Invoke = [&](ZeruVizorozud& behaviour) { calls.push_back(static_cast<int>(reinterpret_cast<char*>(&behaviour) - storage[0]) / 16); };
    manager.InvokeOnRenderObjectCallbacks();
    EXPECT_EQ((std::vector<int>{0, 1, 3}), calls);
    // Clears the manager's list for the tests that follow. Behaviour 2 was already removed during
    // the first pass, so this also relies on removing an unlisted behaviour doing nothing.
    for (ZeruVizorozud* behaviour : b)
        manager.RemoveOnRenderObject(*behaviour);
    RenderManagerTestAccess::Invoke() = saved;
}
} // namespace

// Declared outside the unnamed namespace because they are defined in other source files. Inside
// it, these would be new functions local to this file, and the link would fail.
void RegisterGUILayerTestClasses();
void RegisterProjectorTestClasses();

namespace
{
// The camera programs make shaders and materials too, meshes drawn by mesh
// renderers, and sprites drawn as one-frame requests.
void RegisterCameraTestClasses()
{
    RegisterShaderClasses();
    RegisterClass_Mesh();
    RegisterClass_MeshRenderer();
    RegisterClass_Sprite();
    RegisterClass_SpriteRenderer();
    RegisterClass_ReflectionProbe();
    RegisterClass_TimeManager();
    RegisterClass_LightProbes();
    // Flares fade by the frame's delta time in play.
    RegisterClass_TimeManager();
    RegisterGUILayerTestClasses();
    RegisterProjectorTestClasses();
}
// The comma expression stores the function pointer and yields true, so the assignment happens
// while the program's statics are initialised, before any test can build a scene. The constant
// itself is only there to trigger it.
const bool s_ShaderClasses = (gSceneTestRegisterMoreClasses = RegisterCameraTestClasses, true);

TEST(RenderQueueHelpersTest, LightmapKeywordsFollowTheIndicesTheWorkflowAndTheDirectionality)
{
    CameraTestScope scope;
    LightmapSettings& settings = scope.objects.Make<LightmapSettings>(CLASS_LightmapSettings);
    // A reference to the live set, so the lambda below sees each change made by
    // SetupObjectLightmaps. The line after it takes a copy, which is what gets restored at the
    // end.
    const ShaderKeywordSet& set = Kromel::GetSharedPassContext().keywords;
    const ShaderKeywordSet saved = set;
    // Returns the enabled keywords from 13 to 19 in ascending order. Comparing the whole list
    // checks both sides: the expected keywords are on and the others of their groups are off.
    auto enabled = [&]
    {
        std::vector<int> on;
        for (int k = 13; k <= 19; ++k)
            if (set.IsEnabled(k))
                on.push_back(k);
        return on;
    };
    struct Case
    {
        UInt16 staticIndex, dynamicIndex;
        int workflow, legacyMode, directionality;
        std::vector<int> keywords;
    };
    // 13/14 lightmap off/on, 15/16/17 directional off/combined/separate,
    // 18/19 dynamic lightmap off/on.
    const Case cases[] = {
        // Without lightmaps every "off" keyword, whatever the modes.
        {0xFFFE, 0xFFFF, 2, 2, 2, {13, 15, 18}},
        {0xFFFF, 0xFFFF, 1, 0, 2, {13, 15, 18}},
        // The legacy workflow: directional lightmaps combined, others off.
        {3, 0xFFFF, 2, 2, 2, {14, 16, 18}},
        {3, 0xFFFF, 2, 1, 2, {14, 15, 18}},
        // Otherwise the directionality decides.
        {3, 0xFFFF, 1, 2, 0, {14, 15, 18}},
        {0xFFFE, 5, 0, 0, 1, {13, 16, 19}},
        {3, 5, 1, 0, 2, {14, 17, 19}},
        {0, 0, 1, 0, 7, {14, 15, 19}},
    };
    // The cases run on the keywords the previous one left, so a call also has to switch off the
    // old choice. For example, static index 3 with workflow 2 and legacy mode 1 gives 14, 15, 18,
    // right after a case that had turned 16 on. In the last case directionality 7 is no known
    // value and counts as not directional.
    for (const Case& c : cases)
    {
        settings.SetGIWorkflowMode(static_cast<LightmapSettings::GIWorkflowMode>(c.workflow));
        settings.m_LightmapsModeLegacy = c.legacyMode;
        settings.m_LightmapsMode = c.directionality;
        LightmapIndices indices;
        indices.staticIndex = c.staticIndex;
        indices.dynamicIndex = c.dynamicIndex;
        SetupObjectLightmaps(settings, indices);
        EXPECT_EQ(c.keywords, enabled()) << c.staticIndex << " " << c.dynamicIndex << " " << c.workflow << " " << c.directionality;
    }
    Kromel::GetSharedPassContext().keywords = saved;
}

TEST(RenderQueueHelpersTest, LightmapIndicesBindTheNullRecordToTheSlotsTheirModeUses)
{
    // The slots are the device's built-in textures of these names.
    EXPECT_STREQ("orvik_Lightmap", GetBuiltinTexEnvParamName(kShaderTexEnvLightmap));
    EXPECT_STREQ("orvik_LightmapInd", GetBuiltinTexEnvParamName(kShaderTexEnvLightmapInd));
    EXPECT_STREQ("orvik_DynamicLightmap", GetBuiltinTexEnvParamName(kShaderTexEnvDynamicLightmap));
    EXPECT_STREQ("orvik_DynamicDirectionality", GetBuiltinTexEnvParamName(kShaderTexEnvDynamicDirectionality));
    EXPECT_STREQ("orvik_DynamicNormal", GetBuiltinTexEnvParamName(kShaderTexEnvDynamicNormal));

    CameraTestScope scope;
    LightmapSettings& settings = scope.objects.Make<LightmapSettings>(CLASS_LightmapSettings);
    // Two lightmap entries: every index of these cases is at or past them
    // and binds the null record.
    LightmapSettings::Lightmaps lightmaps;
    lightmaps.resize_initialized(2, LightmapData());
    settings.SetLightmaps(lightmaps);
    // SetupObjectLightmaps sets keywords as well as textures, and the set is shared by all tests,
    // so it is saved here although this test only looks at the slots.
    const ShaderKeywordSet saved = Kromel::GetSharedPassContext().keywords;
    BuiltinShaderParamValues& values = scope.device.GetBuiltinParamValues();
    // The order matches the entries of "bound" in each case: static colour, static direction,
    // dynamic colour, dynamic direction, dynamic normal.
    const int slots[] = {kShaderTexEnvLightmap, kShaderTexEnvLightmapInd, kShaderTexEnvDynamicLightmap, kShaderTexEnvDynamicDirectionality,
                         kShaderTexEnvDynamicNormal};
    struct Case
    {
        UInt16 staticIndex, dynamicIndex;
        int directionality;
        // Which of the five slots the call binds.
        std::vector<bool> bound;
    };
    // A usable index binds its colour slot, a directionality other than 0 adds the direction slot,
    // and only directionality 2 adds the dynamic normal. So dynamic index 0 with directionality 1
    // binds the third and fourth slots and leaves the fifth as it was.
    const Case cases[] = {
        {0xFFFE, 0xFFFF, 2, {false, false, false, false, false}},
        {2, 0xFFFF, 2, {true, true, false, false, false}},
        {0xFFFF, 0, 0, {false, false, true, false, false}},
        {0xFFFF, 0, 1, {false, false, true, true, false}},
        {7, 300, 2, {true, true, true, true, true}},
    };
    for (const Case& c : cases)
    {
        // A texture from an earlier object in every slot.
        for (int slot : slots)
            values.GetWritableTexEnvParam(slot).SetTextureInfo(TextureID(77), kTexDimCUBE, nullptr, nullptr);
        settings.m_LightmapsMode = c.directionality;
        LightmapIndices indices;
        indices.staticIndex = c.staticIndex;
        indices.dynamicIndex = c.dynamicIndex;
        SetupObjectLightmaps(settings, indices);
        for (int i = 0; i < 5; ++i)
        {
            const Kromel::TexEnv& slot = values.GetTexEnvParam(slots[i]);
            // Texture 77 with a cube dimension was put in every slot beforehand, so a slot the
            // call leaves alone still shows both. A bound null record shows ID 0 and a 2D
            // dimension, which tells "bound to nothing" from "not touched".
            EXPECT_EQ(c.bound[i] ? 0 : 77, slot.GetTextureID().m_ID) << i << " " << c.staticIndex << " " << c.dynamicIndex;
            EXPECT_EQ(c.bound[i] ? kTexDim2D : kTexDimCUBE, slot.GetTexDim()) << i;
        }
    }
    Kromel::GetSharedPassContext().keywords = saved;
}

TEST(RenderQueueHelpersTest, LightmapDecodeVectorsFollowTheFirstLightmapAndTheColourSpace)
{
    EXPECT_STREQ("orvik_Lightmap_HDR", GetBuiltinVectorParamName(kShaderVecLightmapHDR));
    EXPECT_STREQ("orvik_DynamicLightmap_HDR", GetBuiltinVectorParamName(kShaderVecDynamicLightmapHDR));

    CameraTestScope scope;
    LightmapSettings& settings = scope.objects.Make<LightmapSettings>(CLASS_LightmapSettings);
    // A reference into the device, so every read below sees what the latest SetupLightmaps call
    // wrote.
    const BuiltinShaderParamValues& values = scope.device.GetBuiltinParamValues();
    // No lightmaps: the plain decode values of gamma space.
    ScopedColorSpace colorSpace(kGammaColorSpace);
    SetupLightmaps(settings);
    EXPECT_EQ(Vector4f(1.0f, 0.01f, 0.0f, 0.0f), values.GetVectorParam(kShaderVecLightmapHDR));
    EXPECT_EQ(Vector4f(5.0f, 1.0f / 2.2f, 0.0f, 0.0f), values.GetVectorParam(kShaderVecDynamicLightmapHDR));

    // The first entry's texture decides: an RGBM-encoded lightmap.
    RenderTexture& first = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
    first.SetUsageModeNoDirtyNoApply(kTexUsageLightmapRGBM);
    first.SetStoredColorSpaceNoDirtyNoApply(kTexColorSpaceSRGB);
    // The second texture gets no usage mode, unlike the first. If the last entry or any other than
    // the first decided, the decode vector would not come out as the RGBM one.
    RenderTexture& second = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
    LightmapSettings::Lightmaps lightmaps;
    lightmaps.resize_initialized(2, LightmapData());
    lightmaps[0].m_Lightmap = PPtr<Object>(&first);
    lightmaps[1].m_Lightmap = PPtr<Object>(&second);
    settings.SetLightmaps(lightmaps);
    SetupLightmaps(settings);
    // The texture's stored colour space counts only in linear space.
    EXPECT_EQ(Vector4f(5.0f, 1.0f, 0.0f, 0.0f), values.GetVectorParam(kShaderVecLightmapHDR));

    // In linear space the multiplier is raised to the power 2.2: 5 becomes about 34.5, and the
    // exponent 2.2 goes into y. The dynamic lightmap keeps its multiplier 5 and changes only its
    // exponent, from 1 / 2.2 to 1.
    colorSpace.Set(kLinearColorSpace);
    SetupLightmaps(settings);
    // The vectors were written by the call above and do not follow the colour space afterwards, so
    // it can be reset before they are checked.
    colorSpace.Set(kUninitializedColorSpace);
    const Vector4f linear = values.GetVectorParam(kShaderVecLightmapHDR);
    EXPECT_NEAR(std::pow(5.0f, 2.2f), linear.x, 1e-3f);
    EXPECT_EQ(2.2f, linear.y);
    EXPECT_EQ(Vector4f(5.0f, 1.0f, 0.0f, 0.0f), values.GetVectorParam(kShaderVecDynamicLightmapHDR));
}

// Passes that need options the quality level does not give are skipped.
class RenderPassOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Kromel::InitKromel();
        // The mapper is put in the manager context before any test body runs, so it is there when
        // MakeMaterial gives a shader its script.
        m_Mapper = &scope.objects.Make<ScriptMapper>(CLASS_ScriptMapper);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        // Walks backwards because MakeMaterial records each shader before the material built on
        // it: the material is destroyed while its shader still exists.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(*it);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    }
    // Both objects are produced directly and not through the scope, so the fixture owns them and
    // TearDown destroys them. The returned reference is valid until then.
    Material& MakeMaterial(const char* shaderText)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        m_Made.push_back(shader);
        shader->SetScript(shaderText);
        Material* material = Material::CreateMaterial(*shader, 0);
        m_Made.push_back(material);
        return *material;
    }

    CameraTestScope scope;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Object*> m_Made;
    ScopedQualityLevel m_Quality;
};

TEST_F(RenderPassOptionsTest, APassThatRequiresSoftVegetationRendersOnlyWithIt)
{
    // Pass 0 has no requirement, pass 1 needs soft vegetation and pass 2 names an option that is
    // not known. The cases expect pass 2 to render with either setting: an unknown name asks for
    // nothing.
    Material& material = MakeMaterial("Shader \"T/Options\" { SubShader { Pass { } "
                                      "Pass { Tags { \"RequireOptions\"=\"SoftVegetation\" } } "
                                      "Pass { Tags { \"RequireOptions\"=\"Other\" } } } }");
    struct Case
    {
        bool softVegetation;
        int pass;
        bool renders;
    };
    // Only pass 1 depends on the quality level. The indices 3, -1 and 100 lie outside the three
    // passes and have to be answered with false and not looked up.
    const Case cases[] = {
        {false, 0, true}, {false, 1, false}, {false, 2, true},  {true, 0, true},     {true, 1, true},
        {true, 2, true},  {true, 3, false},  {true, -1, false}, {false, 100, false},
    };
    for (const Case& c : cases)
    {
        m_Quality.Level().softVegetation = c.softVegetation;
        EXPECT_EQ(c.renders, CheckShouldRenderPass(c.pass, material)) << c.softVegetation << " " << c.pass;
    }

    // A material without a shader has no pass to render.
    EXPECT_FALSE(CheckShouldRenderPass(0, scope.objects.Make<Material>(CLASS_Material)));
}

TEST(RenderQueueHelpersTest, AReplacementShaderWithoutATagUsesItsFirstSubShader)
{
    SceneTestObjects objects;
    // The address of an unrelated object: all that is needed is a pointer that is not null.
    // Neither call below may look into the replacement shader, so the answers have to follow from
    // the other arguments alone.
    Shader* replacement = reinterpret_cast<Shader*>(&objects);
    EXPECT_EQ(0, CalculateSubShaderIndexToUse(nullptr, replacement, -1));
    // With a tag to match and no original shader to take the tag's value from, there is no
    // subshader to choose, and the answer is -1.
    EXPECT_EQ(-1, CalculateSubShaderIndexToUse(nullptr, replacement, 7));
    EXPECT_EQ(0, GetCurrentRenderOptions());
    // The options are read once before this object exists and once after, and both must give 0.
    // Only the flag set on its level brings the soft vegetation option in.
    ScopedQualityLevel quality;
    EXPECT_EQ(0, GetCurrentRenderOptions());
    quality.Level().softVegetation = true;
    EXPECT_EQ(kRenderOptionSoftVegetation, GetCurrentRenderOptions());
}
} // namespace
