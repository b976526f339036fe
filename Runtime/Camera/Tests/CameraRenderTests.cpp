// One camera's cull and render through the recording device: the order of
// the render sequence, refused renders, the camera's shader values, the clear
// table, the HDR and anti-aliasing decisions, and the culling set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingLoops.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// Hooks the global camera message listener for its own lifetime and notes the name of each message
// in order. The hook captures this object's address, so it must stay where it was built. One can
// be live at a time: a second would replace the first's hook, and its destructor sets the hook to
// null instead of restoring the earlier one.
struct Listener
{
    Listener()
    {
        // The hook hands over the base component type. The downcast holds as long as the senders
        // are cameras.
        gSceneTestCameraMessageListener = [this](Orvik::Component& c, const char* m) { Message(static_cast<Camera&>(c), m); };
    }
    ~Listener() { gSceneTestCameraMessageListener = nullptr; }
    void Message(Camera& camera, const char* message)
    {
        // The name is noted before the handler runs, so if the handler triggers further messages
        // they land after the one that caused them.
        events.push_back(message);
        if (onMessage)
            onMessage(camera, message);
    }
    std::vector<std::string> events;
    // Optional. While it is empty the listener only records names.
    std::function<void(Camera&, const std::string&)> onMessage;
};

// The device calls and camera messages of one render, interleaved.
std::vector<std::string> s_Sequence;
// FlushCalls dereferences this without a check, so a test has to set it, and reset the call count
// below, before the first flush.
CameraTestDevice* s_SequenceDevice = nullptr;
// How many entries of the device's call list have already been looked at. It belongs to one
// particular list: clearing the device's calls without setting this back to 0 would make
// FlushCalls skip that many new calls.
size_t s_SequenceCalls = 0;

// Moves the device calls made since the last flush into s_Sequence, keeping only the names listed.
// Code that adds an entry of its own calls this first, so that device calls made earlier stand
// before that entry; without it they would turn up after it, at the next flush.
void FlushCalls()
{
    const std::vector<const char*> calls = s_SequenceDevice->GetCalls();
    for (size_t i = s_SequenceCalls; i < calls.size(); ++i)
    {
        // The copy to a string makes the comparison below go by content; comparing the two char
        // pointers would compare addresses.
        const std::string name = calls[i];
        // The calls the sequence is about.
        for (const char* wanted :
             {"BeginFrame", "SetRenderTargets", "SetViewport", "SetProjectionMatrix", "SetViewMatrix", "SetBackfaceMode", "Clear"})
            if (name == wanted)
                s_Sequence.push_back(name);
    }
    // Skipped names count as seen too, since the position refers to the device's full list and not
    // to what was kept.
    s_SequenceCalls = calls.size();
}

// A named function, so that the same address can be given to Register and later to Unregister.
void BeforeCameraRender(const Camera&)
{
    FlushCalls();
    s_Sequence.push_back("beforeCameraRender");
}

// Each test gets a new fixture object, and with it a camera scope and recording device of its own.
class CameraRenderTest : public ::testing::Test
{
protected:
    // Leaves no message hook behind for the next test, whatever the test body did with it.
    void TearDown() override { gSceneTestCameraMessageListener = nullptr; }
    CameraTestScope scope;
};

// Records device calls, camera messages and the global callback in one list and compares the whole
// list, so a step that is missing, repeated or moved fails the test.
TEST_F(CameraRenderTest, CullAndRenderRunTheirStepsInOrder)
{
    Camera& camera = scope.MakeCamera();
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    s_Sequence.clear();
    s_SequenceDevice = &scope.device;
    // The device's list and the read position are reset together, after the camera is made, so
    // calls from the set-up stay out of the sequence.
    scope.device.ClearCalls();
    s_SequenceCalls = 0;
    Listener listener;
    // Flushing first places the device calls that led up to the message before it in the list.
    listener.onMessage = [](Camera&, const std::string& message)
    {
        FlushCalls();
        s_Sequence.push_back(message);
    };
    gGlobalCallback.beforeCameraRender.Register(BeforeCameraRender);
    {
        // The inner block ends the life of the cull results before the last flush.
        CullResults results;
        camera.Cull(results);
        EXPECT_TRUE(results.isValid);
        camera.Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
    }
    // Picks up what the device was asked after the last message. SetBackfaceMode comes after
    // OnPostRender, so without this flush it would be absent from the list.
    FlushCalls();
    gGlobalCallback.beforeCameraRender.Unregister(BeforeCameraRender);
    // The forward loop sets the view before it clears and again when each
    // of its two lists ends.
    const std::vector<std::string> expected = {"OnPreCull",        "BeginFrame",   "beforeCameraRender",  "OnPreRender",
                                               "SetRenderTargets", "SetViewport",  "SetProjectionMatrix", "SetViewMatrix",
                                               "SetViewMatrix",    "Clear",        "SetViewMatrix",       "SetViewMatrix",
                                               "SetViewMatrix",    "OnPostRender", "SetBackfaceMode"};
    EXPECT_EQ(expected, s_Sequence);
    // The viewport is the camera's half of the 800 x 600 window.
    EXPECT_EQ(RectInt(400, 0, 400, 600), scope.device.GetViewport());
    EXPECT_EQ(RectInt(400, 0, 400, 600), GetRenderManager().GetCurrentViewPort());
    // The render manager still names this camera and its viewport after the render has finished;
    // only the camera's own rendering flag is back to false.
    EXPECT_EQ(&camera, GetRenderManager().GetCurrentCameraPtr());
    EXPECT_FALSE(camera.IsCurrentlyRendering());
}

// Four broken set-ups, by the value of c: 0 has a viewport of zero width, 1 has a NaN position, 2
// has far equal to near, 3 has an infinite width. In each the cull must leave its results invalid
// and send no message at all, OnPreCull included.
TEST_F(CameraRenderTest, AnInvalidCameraRendersNothingAndSendsNoPreRender)
{
    Camera& camera = scope.MakeCamera();
    Listener listener;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int c = 0; c < 4; ++c)
    {
        camera.SetNormalizedViewportRect(c == 0   ? Rectf(0.0f, 0.0f, 0.0f, 1.0f)
                                         : c == 1 ? Rectf(nan, 0.0f, 1.0f, 1.0f)
                                                  : Rectf(0.0f, 0.0f, 1.0f, 1.0f));
        // Far goes back to 1000 for the other cases, so that in case 3 the infinite width is the
        // only thing wrong.
        camera.SetFar(c == 2 ? camera.GetNear() : 1000.0f);
        if (c == 3)
            camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, std::numeric_limits<float>::infinity(), 1.0f));
        scope.device.ClearCalls();
        listener.events.clear();
        // New results each time, so a validity flag cannot carry over from an earlier case.
        CullResults results;
        camera.Cull(results);
        camera.Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
        EXPECT_FALSE(results.isValid) << c;
        EXPECT_TRUE(listener.events.empty()) << c;
        EXPECT_EQ(0, scope.device.CountCalls("SetViewport")) << c;
    }
}

// The handler renders the camera again from within its own OnPreRender. The inner call must log
// one warning and send nothing, while the outer render goes on to its end.
TEST_F(CameraRenderTest, RenderingFromInsidePreRenderIsRefusedWithAWarning)
{
    Camera& camera = scope.MakeCamera();
    Listener listener;
    int nested = 0;
    listener.onMessage = [&](Camera& c, const std::string& message)
    {
        // The counter rises only on OnPreRender, because the first test short-circuits. If the
        // inner render were let through, its own OnPreRender would stop here instead of recursing
        // without end.
        if (message != "OnPreRender" || nested++ > 0)
            return;
        CullResults results;
        // Marked valid by hand, so that invalid results cannot be the reason the inner render does
        // nothing.
        results.isValid = true;
        c.Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
    };
    LogCapture log;
    CullResults results;
    camera.Cull(results);
    camera.Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
    EXPECT_EQ(1,
              log.Count("Attempting to render from a camera that is currently rendering. Create a copy of the camera (Camera.CopyFrom) if "
                        "you wish to do this."));
    // One of each: the outer render sends both messages, and the refused inner one adds neither.
    EXPECT_EQ(1, static_cast<int>(std::count(listener.events.begin(), listener.events.end(), "OnPreRender")));
    EXPECT_EQ(1, static_cast<int>(std::count(listener.events.begin(), listener.events.end(), "OnPostRender")));
}

TEST_F(CameraRenderTest, ANestedCullOfTheSameCameraIsRefused)
{
    Camera& camera = scope.MakeCamera();
    Listener listener;
    listener.onMessage = [&](Camera& c, const std::string& message)
    {
        // Acts only if the culling guard is already set when OnPreCull arrives.
        if (message != "OnPreCull" || !c.IsCulling())
            return;
        CullResults inner;
        c.Cull(inner);
        EXPECT_FALSE(inner.isValid);
    };
    // The pre-cull message comes before the guard is set; a cull from the
    // scene's callbacks during culling meets it.
    LogCapture log;
    // The callback below captures nothing, so it reaches the camera and its counter through
    // statics. Both are assigned separately because a static's initialiser runs only once, and a
    // repeated run of the test would otherwise see old values.
    static Camera* s_Camera = nullptr;
    s_Camera = &camera;
    static int s_Calls = 0;
    s_Calls = 0;
    auto during = [](const IndexList*, const RendererCullData*)
    {
        // Only the first call tries the inner cull. Should the guard let it through, the second
        // call returns here and the recursion ends.
        if (s_Calls++ > 0)
            return;
        CullResults inner;
        s_Camera->Cull(inner);
        EXPECT_FALSE(inner.isValid);
    };
    gGlobalCallback.afterCullingOutputReady.Register(during);
    CullResults results;
    camera.Cull(results);
    gGlobalCallback.afterCullingOutputReady.Unregister(during);
    EXPECT_TRUE(results.isValid);
    // The whole error list is compared, so a second refusal or an unrelated error would fail as
    // well. The outer cull stays valid in spite of the refused inner one.
    EXPECT_EQ(std::vector<std::string>{"Recursive culling with the same camera is not possible."}, log.Errors());
}

// The camera starts at (1, 2, 3) and moves to (2, 2, 5) before its first render, so the position
// it was created at counts as the last one: the difference is (1, 0, 2), divided by a frame time
// of 1.
TEST_F(CameraRenderTest, VelocityIsTheMoveSinceTheLastRender)
{
    Camera& camera = scope.MakeCamera(Vector3f(1.0f, 2.0f, 3.0f));
    Transform& transform = camera.GetGameObject().GetComponent<Transform>();
    transform.SetPosition(Vector3f(2.0f, 2.0f, 5.0f));
    CullResults results;
    camera.Cull(results);
    camera.Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
    // Without a time manager the frame time counts as 1.
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 2.0f), camera.GetVelocity());
    // The same results are rendered again without a cull or a move. The velocity falls to zero,
    // which shows that the render itself takes over the new position.
    camera.Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), camera.GetVelocity());
}

// Calls SetupRender directly, with no cull, and reads back what it published to the device. The
// camera covers half of the 800 x 600 window in each direction, so the pixel size is 400 x 300.
TEST_F(CameraRenderTest, TheCameraShaderValuesFollowItsParameters)
{
    Camera& camera = scope.MakeCamera(Vector3f(1.0f, 2.0f, 3.0f));
    camera.SetNear(0.5f);
    camera.SetFar(100.0f);
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 0.5f));
    camera.SetupRender(Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
    // A reference to the device's own values, so the checks after the later SetupRender calls see
    // the new numbers without fetching it again.
    const BuiltinShaderParamValues& values = scope.device.GetBuiltinParamValues();
    auto expectVector = [&](int index, const Vector4f& expected)
    {
        const Vector4f& v = values.GetVectorParam(index);
        EXPECT_NEAR(expected.x, v.x, 1e-4f) << index;
        EXPECT_NEAR(expected.y, v.y, 1e-4f) << index;
        EXPECT_NEAR(expected.z, v.z, 1e-4f) << index;
        EXPECT_NEAR(expected.w, v.w, 1e-4f) << index;
    };
    expectVector(kShaderVecWorldSpaceCameraPos, Vector4f(1.0f, 2.0f, 3.0f, 0.0f));
    // Near and far stand in y and z, and w is 1 / far = 1 / 100 = 0.01.
    expectVector(kShaderVecProjectionParams, Vector4f(1.0f, 0.5f, 100.0f, 0.01f));
    expectVector(kShaderVecScreenParams, Vector4f(400.0f, 300.0f, 1.0f + 1.0f / 400.0f, 1.0f + 1.0f / 300.0f));
    // With far / near = 100 / 0.5 = 200, x is 1 - 200 = -199 and y is 200; z and w are those two
    // divided by far, -1.99 and 2.
    expectVector(kShaderVecZBufferParams, Vector4f(1.0f - 200.0f, 200.0f, (1.0f - 200.0f) / 100.0f, 2.0f));
    // y is the orthographic half height of 5 and x is that times the aspect, 5 * 400 / 300 = 6.67.
    // w is 0 for a perspective camera and turns to 1 once the camera is orthographic.
    expectVector(kShaderVecOrthoParams, Vector4f(5.0f * 400.0f / 300.0f, 5.0f, 0.0f, 0.0f));
    // The world-to-camera matrix published looks down +z: the camera's position maps to the origin.
    const Vector3f origin = values.GetMatrixParam(kShaderMatWorldToCamera).MultiplyPoint3(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(0.0f, Magnitude(origin), 1e-5f);

    // Orthographic, and a custom projection's own near and far.
    camera.SetOrthographic(true);
    camera.SetupRender(Kromel::GetSharedPassContext(), 0);
    EXPECT_EQ(1.0f, values.GetVectorParam(kShaderVecOrthoParams).w);
    Matrix4x4f custom;
    // Near 2 and far 50 differ from the camera's own 0.5 and 100, so the values checked next can
    // only have come from the matrix. The far value gets the wider tolerance, 0.05 against 0.001.
    custom.SetPerspective(40.0f, 1.0f, 2.0f, 50.0f);
    camera.SetProjectionMatrix(custom);
    camera.SetupRender(Kromel::GetSharedPassContext(), 0);
    EXPECT_NEAR(2.0f, values.GetVectorParam(kShaderVecProjectionParams).y, 1e-3f);
    EXPECT_NEAR(50.0f, values.GetVectorParam(kShaderVecProjectionParams).z, 0.05f);
    // The clip planes are those of the device's projection and view.
    int clipPlanes = -1;
    // Asks for the index of the first plane; the others follow it, so plane 4 is at index + 4. The
    // assertion stops the test before the starting value of -1 could be used as an index.
    ASSERT_TRUE(IsVectorBuiltinParam("orvik_CameraWorldClipPlanes0", &clipPlanes));
    Plane planes[6];
    // Projection times view takes world space to clip space, so the planes extracted from the
    // product are in world space, as the published ones are.
    ExtractProjectionPlanes(scope.device.GetDeviceProjectionMatrix() * scope.device.GetViewMatrix(), planes);
    EXPECT_NEAR(planes[4].distance, values.GetVectorParam(clipPlanes + 4).w, 1e-5f);
}

// Runs the flag-to-bits table through both the static mapping and real clears, then checks the
// clear colour in linear and gamma space and the scissor rectangle.
TEST_F(CameraRenderTest, ClearFlagsMapToDeviceClearsAndLinearSpaceConvertsTheColour)
{
    Camera& camera = scope.MakeCamera();
    struct Case
    {
        int flags;
        UInt32 bits;
    };
    // Pairs of clear flag and expected device bits. Only 3 and 4 clear less than everything;
    // values outside 1 to 4, such as 0, 5 and -3, count as a full clear of 7.
    const Case cases[] = {{1, 7}, {2, 7}, {3, 6}, {4, 0}, {0, 7}, {5, 7}, {-3, 7}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.bits, Camera::GetClearBitsForFlags(c.flags)) << c.flags;
        camera.SetClearFlags(c.flags);
        scope.device.clears.clear();
        camera.ClearNoSkybox(false);
        // No bits means no device call at all, not a call with zero flags. The assertion also
        // guards the index into the list below.
        ASSERT_EQ(c.bits == 0 ? 0u : 1u, scope.device.clears.size()) << c.flags;
        if (c.bits != 0)
        {
            EXPECT_EQ(c.bits, scope.device.clears[0].flags);
        }
        scope.device.clears.clear();
        camera.ClearNoSkybox(true);
        // Given true, the camera clears only if the lowest bit is in its mask. Flag 3 maps to 6,
        // binary 110, so it clears with false and does nothing with true.
        ASSERT_EQ((c.bits & 1) == 0 ? 0u : 1u, scope.device.clears.size()) << c.flags;
    }
    // Clearing uses the scissor for the camera's rectangle, and it has to be off again afterwards.
    EXPECT_FALSE(scope.device.IsScissorEnabled());

    camera.SetClearFlags(Camera::kSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    camera.SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.5f, 1.0f));
    {
        // Linear space lasts for this block only, so the clear at the end of the test sees the
        // earlier colour space again and passes 0.5 on unchanged.
        ScopedColorSpace linear(kLinearColorSpace);
        scope.device.clears.clear();
        camera.ClearNoSkybox(false);
    }
    ASSERT_EQ(1u, scope.device.clears.size());
    // The sRGB curve takes 0.5 to ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214.
    EXPECT_NEAR(0.214f, scope.device.clears[0].color.r, 0.001f);
    EXPECT_NEAR(0.214f, scope.device.clears[0].color.b, 0.001f);
    EXPECT_EQ(1.0f, scope.device.clears[0].color.a);
    // Scissored to the camera's rectangle.
    EXPECT_EQ(RectInt(200, 0, 400, 600), scope.device.clears[0].scissor);
    scope.device.clears.clear();
    camera.ClearNoSkybox(false);
    EXPECT_EQ(0.5f, scope.device.clears[0].color.r);
}

// Checks the HDR decision and its warnings row by row, then which cameras need a render texture
// and which composite onto the screen.
TEST_F(CameraRenderTest, HDRAndAntiAliasingDecisionsAndTheirWarnings)
{
    Camera& camera = scope.MakeCamera();
    gGraphicsCaps.hasRenderToTexture = true;
    // Both loops must be there, or paths 2 and 3 in the table would fall back to forward and the
    // rows would test something else.
    gGraphicsCaps.hasPrePassRenderLoop = gGraphicsCaps.hasDeferredRenderLoop = true;
    const int hdrFormat = scope.device.GetDefaultHDRRTFormat();
    struct Case
    {
        bool hdr;
        bool formatSupported;
        int antiAliasing;
        int path;
        int maxMRTs;
        bool usingHDR;
        std::vector<const char*> warnings;
    };
    const char* msaa = "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported.";
    const char* format = "HDR RenderTexture format is not supported on this platform.";
    const char* mixed = "HDR in combination with Deferred Shading Rendering Path requires mixed bit depth MRTs";
    // Columns: HDR wanted, format supported, anti-aliasing, path, render target count, HDR used,
    // warnings. Anti-aliasing rules HDR out on path 1 but not on path 2. A single render target
    // matters only on path 3: the last row has one too but is forward, so it gets the other two
    // warnings, in that order.
    const Case cases[] = {
        {false, true, 0, 1, 4, false, {}},       {true, true, 0, 1, 4, true, {}},
        {true, true, 4, 1, 4, false, {msaa}},    {true, true, 4, 2, 4, true, {}},
        {true, false, 0, 1, 4, false, {format}}, {true, true, 0, 3, 4, true, {}},
        {true, true, 0, 3, 1, false, {mixed}},   {true, false, 2, 1, 1, false, {msaa, format}},
    };
    ScopedQualityLevel quality;
    for (const Case& c : cases)
    {
        gGraphicsCaps.supportsRenderTextureFormat[hdrFormat] = c.formatSupported;
        gGraphicsCaps.maxMRTs = c.maxMRTs;
        quality.Level().antiAliasing = c.antiAliasing;
        camera.SetHDR(c.hdr);
        camera.SetRenderingPath(c.path);
        EXPECT_EQ(c.usingHDR, camera.CalculateUsingHDR()) << c.path << " aa " << c.antiAliasing;
        // Capture starts after the decision has been asked for, so only lines from
        // DisplayHDRWarnings are counted.
        LogCapture log;
        camera.DisplayHDRWarnings();
        const std::vector<LogCapture::Line> lines = log.Take();
        ASSERT_EQ(c.warnings.size(), lines.size()) << c.path << " aa " << c.antiAliasing;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(0u, lines[i].text.find(c.warnings[i]));
    }

    // Anti-aliasing 4 on a device with multisampled targets: a forward camera
    // without a target draws straight into the back buffer.
    gGraphicsCaps.hasMultiSample = gGraphicsCaps.hasFramebufferBlit = true;
    // The last row of the table left the HDR format unsupported, so HDR is not in use for this
    // forward camera and cannot be what decides about the render texture.
    quality.Level().antiAliasing = 4;
    camera.SetRenderingPath(1);
    EXPECT_FALSE(camera.CalculateNeedsToRenderIntoRT());
    EXPECT_TRUE(camera.GetUsesScreenForCompositing(false));
    EXPECT_EQ(1, camera.CalculateAntiAliasingForRT());
    // With the same anti-aliasing, path 3 cannot draw straight into the back buffer and needs a
    // render texture.
    camera.SetRenderingPath(3);
    EXPECT_TRUE(camera.CalculateNeedsToRenderIntoRT());
    quality.Level().antiAliasing = 0;
    camera.SetRenderingPath(1);
    // Without multisampling the screen is composited onto only by cameras that do not clear it.
    for (int flags : {1, 2, 3, 4})
    {
        camera.SetClearFlags(flags);
        EXPECT_EQ(flags >= 3, camera.GetUsesScreenForCompositing(false)) << flags;
    }
    // Flag 4 is still set from the loop, which gave true with the other argument; passing true
    // turns the answer to false.
    EXPECT_FALSE(camera.GetUsesScreenForCompositing(true));
}

// Takes away one condition at a time and restores it before the next, so that each fall back to
// forward has a single cause.
TEST_F(CameraRenderTest, RenderingPathDecisions)
{
    Camera& camera = scope.MakeCamera();
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.hasPrePassRenderLoop = gGraphicsCaps.hasDeferredRenderLoop = true;
    camera.SetRenderingPath(3);
    EXPECT_EQ(3, camera.CalculateRenderingPath());
    // An oblique projection and an orthographic camera use forward.
    Matrix4x4f oblique = camera.GetProjectionMatrix();
    // Element 6 is zero in a centred perspective matrix; a small value there is enough for the
    // projection to count as oblique.
    oblique[6] = 0.1f;
    camera.SetProjectionMatrix(oblique);
    EXPECT_EQ(1, camera.CalculateRenderingPath());
    camera.ResetProjectionMatrix();
    camera.SetOrthographic(true);
    EXPECT_EQ(1, camera.CalculateRenderingPath());
    camera.SetOrthographic(false);
    gGraphicsCaps.hasDeferredRenderLoop = false;
    EXPECT_EQ(1, camera.CalculateRenderingPath());
    // The comma expression sets the path before asking. Path 2 still stands here, since only the
    // deferred loop was taken away.
    EXPECT_EQ(2, (camera.SetRenderingPath(2), camera.CalculateRenderingPath()));
    // -1 follows the player setting every time it is asked, forward without player settings.
    camera.SetRenderingPath(-1);
    EXPECT_EQ(1, camera.CalculateRenderingPath());
    ScopedPlayerSettings player;
    player->SetRenderingPathRuntime(0);
    EXPECT_EQ(0, camera.CalculateRenderingPath());
    player->SetRenderingPathRuntime(2);
    EXPECT_EQ(2, camera.CalculateRenderingPath());
    CullResults results;
    camera.Cull(results);
    // The cull stores the path it decided on in its parameters, so the render can follow the same
    // choice.
    EXPECT_EQ(2, results.sceneCullParameters.renderPath);
}

// Layer 8 is cut at 50 and the other layers keep the far plane. Two settings are compared:
// distance measured along the view, and distance measured from the camera's position.
TEST_F(CameraRenderTest, LayerCullDistancesArePlanarOrSphericalAndZeroMeansTheFarPlane)
{
    // Looking down +z from (0, 0, 10), 90 degrees.
    Camera& camera = scope.MakeCamera(Vector3f(0.0f, 0.0f, 10.0f));
    camera.SetFov(90.0f);
    // Zero in an entry means the layer has no distance of its own.
    float distances[32] = {};
    distances[8] = 50.0f;
    camera.SetLayerCullDistances(distances);
    SceneTestRenderer& near8 = scope.objects.MakeRenderer(Vector3f(0.0f, 0.0f, 10.0f + 40.0f), true, true, 8);
    SceneTestRenderer& far8 = scope.objects.MakeRenderer(Vector3f(0.0f, 0.0f, 10.0f + 60.0f), true, true, 8);
    // The object that tells the modes apart. It is 40 ahead, inside the planar limit of 50, but
    // sqrt(35^2 + 40^2) is about 53.2 from the camera, outside the sphere. At 90 degrees it is
    // within the view, since 35 is less than 40.
    SceneTestRenderer& offAxis8 = scope.objects.MakeRenderer(Vector3f(35.0f, 0.0f, 10.0f + 40.0f), true, true, 8);
    SceneTestRenderer& far0 = scope.objects.MakeRenderer(Vector3f(0.0f, 0.0f, 10.0f + 900.0f), true, true, 0);
    for (SceneTestRenderer* r : {&near8, &far8, &offAxis8, &far0})
        r->halfSize = Vector3f(0.1f, 0.1f, 0.1f);
    // Culls again with the given mode and returns the renderers seen, sorted by address. The
    // expected lists are sorted the same way, so the order of the cull output does not matter.
    auto visible = [&](bool spherical)
    {
        camera.SetLayerCullSpherical(spherical);
        CullResults results;
        camera.Cull(results);
        // Has to come before the lists are read, so that culling work still running has finished
        // writing them.
        SyncFenceCullResults(results);
        std::vector<SceneTestRenderer*> seen;
        const IndexList& list = results.sceneCullingOutput.visible[kDynamicRenderers];
        for (int i = 0; i < list.size; ++i)
        {
            // The list holds indices into the scene's dynamic nodes, not renderers, so each one is
            // looked up in the scene.
            const SceneNode& node = Orvik::GetScene().GetDynamicSceneNodes()[list[i]];
            seen.push_back(static_cast<SceneTestRenderer*>(node.renderer));
        }
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    std::vector<SceneTestRenderer*> planar = {&near8, &offAxis8, &far0};
    std::sort(planar.begin(), planar.end());
    EXPECT_EQ(planar, visible(false));
    std::vector<SceneTestRenderer*> spherical = {&near8, &far0};
    std::sort(spherical.begin(), spherical.end());
    EXPECT_EQ(spherical, visible(true));

    // The planar distances are far-plane constants: the layer's distance (or
    // the far plane) plus the camera's offset along its view.
    camera.SetLayerCullSpherical(false);
    CullingParameters parameters;
    camera.CalculateCullingParameters(parameters);
    // The camera stands at z = 10 looking along +z, which gives 50 + 10 = 60 for layer 8 and 1000
    // + 10 = 1010 for layer 0.
    EXPECT_NEAR(60.0f, parameters.layerFarCullDistances[8], 1e-4f);
    EXPECT_NEAR(1010.0f, parameters.layerFarCullDistances[0], 1e-3f);
    EXPECT_EQ(kLayerCullPlanar, parameters.layerCull);
}

// The frame's cull turns down a camera whose object is inactive, while StandaloneCull takes the
// same camera and returns valid results.
TEST_F(CameraRenderTest, OnDemandCullingWorksForACameraOnAnInactiveObject)
{
    Camera& camera = scope.MakeCamera();
    camera.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
    CullResults frame;
    camera.Cull(frame);
    EXPECT_FALSE(frame.isValid);
    CullResults onDemand;
    camera.StandaloneCull(nullptr, "", onDemand);
    EXPECT_TRUE(onDemand.isValid);
}

// A render loop standing in for the rendering paths' loops: it notes what the
// camera asked of it and clears as a loop does.
struct TestRenderLoop
{
    // Swaps in three hooks: the render loop, the GI interface and the OnRenderObject call. Their
    // functions capture nothing and find this object through s_Current, so that is set first and
    // only one instance can exist at a time.
    TestRenderLoop()
    {
        s_Current = this;
        SetRenderLoopForTesting(
            [](RenderLoop& loop, int path, CullResults& results, ShadowMapCache*, bool replace)
            {
                TestRenderLoop& self = *s_Current;
                Camera& camera = loop.GetCamera();
                // Puts the set-up calls before "loop"; the loop's own clear is made later and so
                // follows it.
                FlushCalls();
                s_Sequence.push_back("loop");
                // Notes the camera's state at the moment the loop runs, because the rendering flag
                // is down again by the time a test can look.
                self.runs.push_back(Run{&camera, path, replace, results.isValid, camera.IsCurrentlyRendering(),
                                        GetRenderManager().GetCurrentCameraPtr() == &camera});
                camera.ClearNoSkybox(false);
                camera.RenderSkybox();
            });
        savedGI = GetIEnlighten();
        SetIEnlighten(&gi);
        // Invoke gives access to the stored function itself, so the old one is kept here and
        // written back by the destructor.
        saved = RenderManagerTestAccess::Invoke();
        RenderManagerTestAccess::Invoke() = [](ZeruVizorozud&)
        {
            FlushCalls();
            // The name records when the call came: "late" means the camera had already dropped its
            // rendering flag, or that the test did not set the camera member.
            s_Sequence.push_back(s_Current->camera != nullptr && s_Current->camera->IsCurrentlyRendering() ? "OnRenderObject"
                                                                                                           : "OnRenderObject late");
        };
        // One behaviour with OnRenderObject; the list keeps only its address.
        GetRenderManager().AddOnRenderObject(*reinterpret_cast<ZeruVizorozud*>(&behaviour));
    }
    // Takes the hooks out before s_Current becomes null, since each of them dereferences it. The
    // behaviour is removed by the same address it was added with.
    ~TestRenderLoop()
    {
        GetRenderManager().RemoveOnRenderObject(*reinterpret_cast<ZeruVizorozud*>(&behaviour));
        RenderManagerTestAccess::Invoke() = saved;
        SetIEnlighten(savedGI);
        SetRenderLoopForTesting(nullptr);
        s_Current = nullptr;
    }
    struct Run
    {
        Camera* camera;
        int path;
        bool replace, validResults, rendering, current;
    };
    // The real-time GI runtime's part: its overlays after the frame.
    struct OverlayNote : IEnlighten
    {
        void RenderCameraOverlays(const Camera&) override
        {
            FlushCalls();
            s_Sequence.push_back("overlays");
        }
    };
    static TestRenderLoop* s_Current;
    OverlayNote gi;
    IEnlighten* savedGI = nullptr;
    std::vector<Run> runs;
    // Set by the test after construction. While it is null, OnRenderObject calls are noted as
    // late.
    Camera* camera = nullptr;
    RenderManagerTestAccess::InvokeFunc* saved;
    // Aligned storage whose address stands for a behaviour. No such object is ever built in it, so
    // nothing may read through the pointer; the hook above ignores its argument.
    alignas(16) char behaviour[16] = {};
};
TestRenderLoop* TestRenderLoop::s_Current = nullptr;

// Starts a new recording. Call it after the cameras and hooks are set up, so that their device
// calls stay out of the list, and before the first FlushCalls, which needs the device pointer.
void StartSequence(CameraTestDevice& device)
{
    s_Sequence.clear();
    s_SequenceDevice = &device;
    device.ClearCalls();
    s_SequenceCalls = 0;
}

TEST_F(CameraRenderTest, TheRenderLoopRunsBetweenTheSetUpAndThePostRenderSteps)
{
    Camera& camera = scope.MakeCamera();
    camera.SetClearFlags(Camera::kSolidColor);
    TestRenderLoop loop;
    loop.camera = &camera;
    StartSequence(scope.device);
    Listener listener;
    listener.onMessage = [](Camera&, const std::string& message)
    {
        FlushCalls();
        s_Sequence.push_back(message);
    };
    GetRenderManager().RenderCameras();
    FlushCalls();
    const std::vector<std::string> expected = {
        "OnPreCull", "BeginFrame", "OnPreRender",  "SetRenderTargets", "SetViewport",     "SetProjectionMatrix", "SetViewMatrix",
        "loop",      "Clear",      "OnPostRender", "overlays",         "SetBackfaceMode", "OnRenderObject"};
    EXPECT_EQ(expected, s_Sequence);
    ASSERT_EQ(1u, loop.runs.size());
    const TestRenderLoop::Run& run = loop.runs[0];
    EXPECT_EQ(&camera, run.camera);
    EXPECT_EQ(kRenderPathForward, run.path);
    EXPECT_FALSE(run.replace);
    EXPECT_TRUE(run.validResults);
    EXPECT_TRUE(run.rendering);
    EXPECT_TRUE(run.current);
    // The loop's clear covers the camera's rectangle with its colour.
    ASSERT_EQ(1u, scope.device.clears.size());
    EXPECT_EQ(7u, scope.device.clears[0].flags);
    EXPECT_EQ(camera.GetBackgroundColor(), scope.device.clears[0].color);
    EXPECT_EQ(RectInt(0, 0, 800, 600), scope.device.clears[0].scissor);
    EXPECT_FALSE(camera.IsCurrentlyRendering());
}

// A renderer drawn for one camera render.
class OneFrameRenderer : public BaseRenderer
{
public:
    // The least a renderer needs to be kept in the camera's list: it has no materials and draws
    // nothing, as the test only counts it.
    OneFrameRenderer() : BaseRenderer(kRendererIntermediate) {}
    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

// Renders one camera with different flags and compares the messages and late steps that remain,
// along with the number of one-frame renderers left over.
TEST_F(CameraRenderTest, RenderFlagsChooseTheMessagesTheLateStepsAndWhatIsKept)
{
    Camera& camera = scope.MakeCamera();
    TestRenderLoop loop;
    loop.camera = &camera;
    Listener listener;
    // Does not flush, so device calls may stand out of order with the messages. That has no effect
    // here, as they are filtered out before the comparison.
    listener.onMessage = [](Camera&, const std::string& message) { s_Sequence.push_back(message); };
    struct Case
    {
        int flags;
        bool enabled, replacement;
        std::vector<std::string> sequence;
        size_t intermediateAfter;
    };
    const std::vector<std::string> all = {"OnPreRender", "loop", "OnPostRender", "overlays", "OnRenderObject"};
    const Case cases[] = {
        {2, true, false, all, 0},
        // Replacement-shader renders send no messages.
        {2 | 32, true, false, {"loop", "overlays", "OnRenderObject"}, 0},
        // The first eye of a pair keeps the camera's one-frame renderers.
        {2 | 64, true, false, all, 1},
        // A disabled camera still renders on demand; only an on-demand
        // render runs its late steps.
        {2, false, false, {"OnPreRender", "loop", "OnPostRender"}, 0},
        {3, false, false, all, 0},
        // Results culled with a replacement shader skip the post layers.
        {2, true, true, {"OnPreRender", "loop", "OnPostRender", "overlays"}, 0},
    };
    for (const Case& c : cases)
    {
        // An earlier case may have left the camera disabled. It is enabled for the cull, and the
        // case's own setting is applied only before the render.
        camera.SetEnabled(true);
        CullResults results;
        camera.StandaloneCull(nullptr, "", results);
        ASSERT_TRUE(results.isValid);
        if (c.replacement)
            results.replacementShader = &c;
        // Handed over to the camera's list, and the test keeps no pointer to delete. It is added
        // after the cull, so the count afterwards shows what the render did with it.
        camera.GetIntermediateRenderers().Add(new OneFrameRenderer());
        camera.SetEnabled(c.enabled);
        // Also drops the messages sent by the cull above, leaving only those of the render.
        StartSequence(scope.device);
        camera.Render(results, Kromel::GetSharedPassContext(), c.flags);
        std::vector<std::string> seen;
        // Leaves out the device calls, "Clear", "BeginFrame" and the names starting with "Set", so
        // only messages and hook steps are compared.
        for (const std::string& step : s_Sequence)
            if (step != "Clear" && step != "BeginFrame" && step.rfind("Set", 0) != 0)
                seen.push_back(step);
        EXPECT_EQ(c.sequence, seen) << c.flags << " " << c.enabled << " " << c.replacement;
        EXPECT_EQ(c.intermediateAfter, camera.GetIntermediateRenderers().GetRendererCount()) << c.flags;
        // The case with flag 64 keeps its renderer, which would otherwise be counted again in the
        // next case.
        camera.ClearIntermediateRenderers();
    }
}

// A terrain module whose trees bring LOD group managers of their own.
class TerrainWithLODManagers : public ITerrainManager
{
public:
    // The array is indexed by manager ID and has count entries, so a manager whose ID lies beyond
    // it is left out instead of written past the end.
    void CollectLODGroupManagers(LODGroupManager** managers, size_t count) override
    {
        for (LODGroupManager* manager : owned)
            if (manager->GetManagerID() < count)
                managers[manager->GetManagerID()] = manager;
    }
    // Plain pointers to managers that live in the test; nothing here deletes them, so they must
    // outlast each cull that uses this terrain.
    std::vector<LODGroupManager*> owned;
};

// Checks how LOD data is laid out: the global manager fills set 0, the terrain's managers fill the
// sets at their own IDs, and an ID nobody handed over keeps an empty set.
TEST_F(CameraRenderTest, LODDataHasASetPerManagerIDAndTheTerrainsSetsUnlessSkipped)
{
    ASSERT_NE(nullptr, GetLODGroupManagerPtr());
    Camera& camera = scope.MakeCamera();
    // A node of a disabled LOD group of a manager shows while that manager's set exists.
    auto shows = [](const CullResults& results, uint32_t set)
    {
        SceneNode node;
        // Only needs to be an address that is not null; no renderer exists behind it.
        node.renderer = reinterpret_cast<BaseRenderer*>(const_cast<CullResults*>(&results));
        node.layer = 0;
        // Points the node at group 0 of the set under test, with one LOD bit. With an empty set
        // the node is hidden.
        node.lodDataIndex = set;
        node.lodGroupIndex = 0;
        node.lodIndexMask = 1;
        return IsNodeVisibleFast(node, results.sceneCullParameters);
    };
    {
        CullResults results;
        camera.Cull(results);
        // One set for each ID in the pool, so a manager's ID can be used as an index. The
        // assertion comes before any indexing.
        ASSERT_EQ(LODGroupManager::GetIDPoolSize(), results.sceneCullParameters.lodDataSetCount);
        const LODDataSet& global = results.sceneCullParameters.lodDataSets[0];
        EXPECT_EQ(GetLODGroupManager().GetLODGroupCount(), global.count);
        EXPECT_EQ(kDisabledLODGroupMask, global.masks[0]);
        EXPECT_EQ(0.0f, global.fades[0]);
        EXPECT_TRUE(shows(results, 0));
        // The global manager's own ID names no set of its own.
        EXPECT_EQ(0u, results.sceneCullParameters.lodDataSets[GetLODGroupManager().GetManagerID()].count);
    }

    // Made but never given to the terrain: its ID has a place in the array, yet no data is
    // collected for it.
    LODGroupManager uncollected(kMemRenderer);
    LODGroupManager trees(kMemRenderer);
    EXPECT_LT(GetLODGroupManager().GetManagerID(), trees.GetManagerID());
    TerrainWithLODManagers terrain;
    terrain.owned.push_back(&trees);
    SetITerrainManager(&terrain);
    CullResults results;
    camera.Cull(results);
    CullResults skipped;
    // The two preparation steps are called directly, so that the flag for skipping the terrains
    // can be passed to the second.
    camera.CalculateCullingParameters(skipped.sceneCullParameters);
    camera.PrepareLODCullingData(skipped, true);
    // Unset before any check, because a failed assertion leaves the test at once and would keep
    // the global pointing at a destroyed local.
    SetITerrainManager(nullptr);

    ASSERT_EQ(LODGroupManager::GetIDPoolSize(), results.sceneCullParameters.lodDataSetCount);
    EXPECT_LT(trees.GetManagerID(), LODGroupManager::GetIDPoolSize());
    EXPECT_EQ(trees.GetLODGroupCount(), results.sceneCullParameters.lodDataSets[trees.GetManagerID()].count);
    EXPECT_TRUE(shows(results, trees.GetManagerID()));
    EXPECT_EQ(0u, results.sceneCullParameters.lodDataSets[uncollected.GetManagerID()].count);
    EXPECT_FALSE(shows(results, uncollected.GetManagerID()));
    // Without the terrains only the global set is filled.
    ASSERT_EQ(LODGroupManager::GetIDPoolSize(), skipped.sceneCullParameters.lodDataSetCount);
    EXPECT_TRUE(shows(skipped, 0));
    // The same node shows in the full results and is hidden here, so the terrain's set really was
    // left empty.
    EXPECT_FALSE(shows(skipped, trees.GetManagerID()));
}
} // namespace
