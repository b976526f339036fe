// The camera's data (defaults, stored form, consistency, setters, targets)
// and its matrices, rectangles and conversions, against hand-computed values
// with glm as a second opinion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Runtime/Camera/CameraUtil.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Checks the camera's stored data, targets, matrices, rectangles and point conversions against
// values worked out by hand, in places with glm beside them. The tests are independent, each with
// its own CameraTestScope, and count on its starting window of 800 by 600, from which the default
// aspect and the pixel numbers follow. Data tests write a camera or an older layout to bytes and
// read it back into a bare camera, while matrix and rectangle tests change one parameter and ask
// again, which also shows that derived values follow. ExpectMatrixNear can compare element by
// element because both libraries keep their sixteen floats column by column.
void ExpectMatrixNear(const glm::mat4& expected, const Matrix4x4f& actual, float tolerance)
{
    const float* e = glm::value_ptr(expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(e[i], actual[i], tolerance) << "element " << i;
}

TEST(CameraTest, AFreshCameraHasTheDocumentedDefaults)
{
    CameraTestScope scope;
    Camera& camera = scope.MakeCamera();
    EXPECT_EQ(Camera::kSkybox, camera.GetClearFlags());
    EXPECT_EQ(60.0f, camera.GetFov());
    EXPECT_FLOAT_EQ(0.3f, camera.GetNear());
    EXPECT_EQ(1000.0f, camera.GetFar());
    EXPECT_EQ(Rectf(0.0f, 0.0f, 1.0f, 1.0f), camera.GetNormalizedViewportRect());
    EXPECT_EQ(0.0f, camera.GetDepth());
    // All 32 bits are set, so no layer is left out.
    EXPECT_EQ(0xFFFFFFFFu, camera.GetCullingMask());
    EXPECT_TRUE(camera.GetUseOcclusionCulling());
    // This is also the lowest path that CheckConsistency lets through, as the test of stored
    // values shows.
    EXPECT_EQ(-1, camera.GetRenderingPath());
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_EQ(5.0f, camera.GetOrthographicSize());
    // The default colour comes from byte values, so it is compared as fractions of 255.
    EXPECT_FLOAT_EQ(49.0f / 255.0f, camera.GetBackgroundColor().r);
    EXPECT_FLOAT_EQ(5.0f / 255.0f, camera.GetBackgroundColor().a);
    EXPECT_EQ(1, camera.GetTargetColorBufferCount());
    // With no target set, the camera draws into the device's own colour and depth surfaces.
    EXPECT_EQ(&scope.device.color, camera.GetTargetColorBuffer(0).object);
    EXPECT_EQ(&scope.device.depth, camera.GetTargetDepthBuffer().object);
    // Enabled on an active game object: in the on-screen list, aspect of the window.
    EXPECT_EQ(1u, GetRenderManager().GetOnscreenCameras().size());
    EXPECT_FLOAT_EQ(800.0f / 600.0f, camera.GetAspect());
}

// The stored form of older data: "is ortho graphic" and a version-1 mask.
struct OldCameraData
{
    // The values start out as a fresh camera's defaults, so a case needs to override just what it
    // tests.
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    UInt32 mask = 0xFFFFFFFFu;
    int renderingPath = -1;

    // The old mask is a nested type with its own version, 1, apart from the version 2 of the
    // camera data around it. That number is what marks the mask as old.
    struct OldBitField
    {
        UInt32 bits = 0;
        static const char* GetTypeString() { return "BitField"; }
        static constexpr bool MightContainPPtr() { return false; }
        template <class T> void Transfer(T& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(bits, "m_Bits");
        }
    };
    // Gives the type name of the real component, so the tree made from this struct describes
    // stored camera data.
    static const char* GetTypeString() { return "Camera"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class T> void Transfer(T& transfer)
    {
        // Writes five fields under their stored names. The fields it leaves out do not appear in
        // the tree or the bytes, so reading has to cope with their absence.
        transfer.SetVersion(2);
        transfer.Transfer(nearClip, "near clip plane");
        transfer.Transfer(farClip, "far clip plane");
        transfer.Transfer(orthographic, "is ortho graphic");
        // The bool takes a single byte, so the stream is padded here before the four-byte mask
        // that follows.
        transfer.Align();
        OldBitField field;
        field.bits = mask;
        transfer.Transfer(field, "m_CullingMask");
        transfer.Transfer(renderingPath, "m_RenderingPath");
    }
};

TEST(CameraTest, StoredValuesAreMadeConsistentAndOldNamesAndMasksRead)
{
    CameraTestScope scope;
    struct Case
    {
        float nearClip, farClip;
        bool orthographic;
        int path;
        float expectNear, expectFar;
        int expectPath;
    };
    // In the first case a near plane of 0 becomes 0.01 and path 7 is cut to 3. In the second the
    // far plane, 0.005, lies before the near one and is moved to 0.02, and path -5 becomes -1. A
    // NaN near plane is replaced by 0.01 as well.
    const Case cases[] = {
        {0.0f, 1000.0f, false, 7, 0.01f, 1000.0f, 3},
        {0.01f, 0.005f, false, -5, 0.01f, 0.02f, -1},
        {std::numeric_limits<float>::quiet_NaN(), 10.0f, false, 2, 0.01f, 10.0f, 2},
        // Orthographic cameras may have a near plane of 0 or below.
        {-1.0f, 5.0f, true, 0, -1.0f, 5.0f, 0},
    };
    for (const Case& c : cases)
    {
        OldCameraData old;
        old.nearClip = c.nearClip;
        old.farClip = c.farClip;
        old.orthographic = c.orthographic;
        old.renderingPath = c.path;
        // A version-1 mask carries its layers in the low 16 bits, and reading it switches on the
        // upper 16: 0x20 turns into 0xFFFF0020.
        old.mask = 0x20;
        TypeTree tree;
        // The tree records the layout the bytes were written in. The reader needs it to match
        // fields by name, since the camera's current layout is different.
        GenerateTree(old, tree);
        const dynamic_array<UInt8> bytes = WriteToBytes(old);
        Camera& camera = scope.objects.Make<Camera>(CLASS_Camera);
        SafeReadObjectFromBytes(camera, tree, bytes);
        // Reading alone just fills in the values; the corrections expected below are made by this
        // call.
        camera.CheckConsistency();
        EXPECT_EQ(c.orthographic, camera.GetOrthographic());
        EXPECT_FLOAT_EQ(c.expectNear, camera.GetNear());
        EXPECT_FLOAT_EQ(c.expectFar, camera.GetFar());
        EXPECT_EQ(c.expectPath, camera.GetRenderingPath());
        EXPECT_EQ(0xFFFF0020u, camera.GetCullingMask());
    }
}

TEST(CameraTest, TheStoredFormRoundTripsEveryField)
{
    CameraTestScope scope;
    // Near, far, field of view and depth, among others, get values other than the defaults, so a
    // field lost on the way would show up in the second camera as its default.
    Camera& a = scope.objects.Make<Camera>(CLASS_Camera);
    a.SetClearFlags(3);
    a.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    a.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    a.SetNear(2.0f);
    a.SetFar(300.0f);
    a.SetFov(45.0f);
    a.SetOrthographic(true);
    a.SetOrthographicSize(7.0f);
    a.SetDepth(-3.0f);
    a.SetCullingMask(0x12345u);
    a.SetRenderingPath(2);
    a.SetTargetDisplay(1);
    a.SetHDR(true);
    a.SetUseOcclusionCulling(false);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(a);
    Camera& b = scope.objects.Make<Camera>(CLASS_Camera);
    // Reads without a tree, which works because writer and reader use the same current layout.
    ReadObjectFromBytes(b, bytes);
    EXPECT_EQ(3, b.GetClearFlags());
    EXPECT_EQ(0.3f, b.GetBackgroundColor().b);
    EXPECT_EQ(Rectf(0.5f, 0.0f, 0.5f, 1.0f), b.GetNormalizedViewportRect());
    EXPECT_EQ(2.0f, b.GetNear());
    EXPECT_EQ(300.0f, b.GetFar());
    EXPECT_EQ(45.0f, b.GetFov());
    EXPECT_TRUE(b.GetOrthographic());
    EXPECT_EQ(7.0f, b.GetOrthographicSize());
    EXPECT_EQ(-3.0f, b.GetDepth());
    EXPECT_EQ(0x12345u, b.GetCullingMask());
    EXPECT_EQ(2, b.GetRenderingPath());
    EXPECT_EQ(1u, b.GetTargetDisplay());
    EXPECT_TRUE(b.GetHDR());
    EXPECT_FALSE(b.GetUseOcclusionCulling());
    TypeTree tree;
    GenerateObjectTree(a, tree);
    // The tree is printed as text so that names, types, sizes and flags can be checked with a
    // plain search.
    std::string text;
    tree.Root().DebugPrint(text);
    // The fields in stored order, with their types and meta flags.
    size_t at = 0;
    for (const char* field :
         {"m_ClearFlags Type:unsigned int ByteSize:4 MetaFlag:2048", "m_BackGroundColor Type:ColorRGBA",
          "m_NormalizedViewPortRect Type:Rectf", "near clip plane Type:float", "far clip plane Type:float",
          "field of view Type:float ByteSize:4 MetaFlag:2048", "orthographic Type:bool", "orthographic size Type:float",
          "m_Depth Type:float", "m_CullingMask Type:BitField", "m_Bits Type:unsigned int ByteSize:4 MetaFlag:4194305",
          "m_RenderingPath Type:int", "m_TargetTexture Type:PPtr<RenderTexture>", "m_TargetDisplay Type:unsigned int", "m_HDR Type:bool",
          "m_OcclusionCulling Type:bool", "m_StereoConvergence Type:float", "m_StereoSeparation Type:float"})
    {
        // Each search starts where the last match was found, so a field stored earlier than its
        // predecessor in the list is not found and the test fails. This order is part of the
        // stored form.
        const size_t found = text.find(field, at);
        // Stops the test at the first missing field, since the next search could not start from a
        // failed one.
        ASSERT_NE(std::string::npos, found) << field << "\n" << text;
        at = found;
    }
}

TEST(CameraTest, AnExplicitAspectSurvivesAWindowResizeUntilReset)
{
    CameraTestScope scope;
    Camera& camera = scope.MakeCamera();
    camera.SetAspect(2.5f);
    // The square window would give an aspect of 1, so 2.5 can only be the value set by hand.
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 300.0f, 300.0f));
    EXPECT_EQ(2.5f, camera.GetAspect());
    // Takes effect at once from the current window, 300 / 300 = 1, and from then on the aspect
    // follows the window again: 1000 / 500 = 2 after the next resize.
    camera.ResetAspect();
    EXPECT_EQ(1.0f, camera.GetAspect());
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1000.0f, 500.0f));
    EXPECT_EQ(2.0f, camera.GetAspect());
}

TEST(CameraTest, ACameraOnAMissingDisplayDisablesItself)
{
    CameraTestScope scope;
    // Built step by step and not with MakeCamera, which would enable the camera on display 0. Here
    // the display is already chosen when activation tries to enable the camera.
    Orvik::GameObject& go = scope.objects.MakeGameObject(false);
    Camera& camera = scope.objects.Make<Camera>(CLASS_Camera);
    camera.SetTargetDisplay(1);
    go.AddComponentInternal(&camera);
    go.Activate();
    EXPECT_FALSE(camera.GetEnabled());
    EXPECT_TRUE(GetRenderManager().GetOnscreenCameras().empty());
    // An index from data far past the list is refused the same way.
    Camera& far = scope.MakeCamera(Vector3f(0.0f, 0.0f, 0.0f), false);
    // Read as a signed number this index would be -16 and pass a plain upper bound check, so it
    // covers a different mistake than display 1 does.
    far.SetTargetDisplay(0xFFFFFFF0u);
    far.SetEnabled(true);
    EXPECT_FALSE(far.GetEnabled());
    // The manager must refuse it as well, not just the camera's own enabled flag.
    EXPECT_FALSE(GetRenderManager().CanRenderCamera(&far));
}

TEST(CameraTest, TargetBufferCountsOutsideOneToEightAreRefusedAndChangeNothing)
{
    CameraTestScope scope;
    Camera& camera = scope.MakeCamera();
    // One more than the eight colour targets allowed. The ninth lets the count of 9 be tried with
    // real handles and later serves as a depth surface distinct from the colours.
    RenderSurfaceBase surfaces[9];
    RenderSurfaceHandle handles[9];
    for (int i = 0; i < 9; ++i)
        handles[i] = RenderSurfaceHandle(&surfaces[i]);
    // Both sides of the range: 0 and -1 below it, 9 just past it and 1000 far past it.
    for (int count : {0, -1, 9, 1000})
    {
        LogCapture log;
        EXPECT_FALSE(camera.SetTargetTextureBuffers(nullptr, count, handles, handles[0], nullptr));
        ASSERT_EQ(1u, log.Errors().size());
        EXPECT_NE(std::string::npos, log.Errors()[0].find("outside 1..8"));
        // A refusal must leave the earlier targets whole, here still the device's own surfaces.
        EXPECT_EQ(1, camera.GetTargetColorBufferCount());
        EXPECT_EQ(&scope.device.color, camera.GetTargetColorBuffer(0).object);
    }
    // Eight is the largest count accepted. Slot 7 is then checked to show that the last handle was
    // taken over too.
    EXPECT_TRUE(camera.SetTargetTextureBuffers(nullptr, 8, handles, handles[8], nullptr));
    EXPECT_EQ(8, camera.GetTargetColorBufferCount());
    EXPECT_EQ(&surfaces[7], camera.GetTargetColorBuffer(7).object);
    LogCapture log;
    ScriptingRenderBuffer buffers[9];
    // The script entry point returns nothing, so the log and the unchanged count are the evidence.
    // The count stays at 8, from the successful call before, and does not fall back to 1.
    camera.SetTargetBuffersScript(9, buffers, buffers[0]);
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_NE(std::string::npos, log.Errors()[0].find("outside 1..8"));
    EXPECT_EQ(8, camera.GetTargetColorBufferCount());
}

TEST(CameraTest, ScriptTargetsMixingScreenAndTextureLogAndKeepThePreviousTargets)
{
    CameraTestScope scope;
    gGraphicsCaps.hasRenderToTexture = true;
    Camera& camera = scope.MakeCamera();
    RenderTexture& rt = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
    // Two surfaces share a size and one is smaller, since targets used together must have equal
    // sizes.
    RenderSurfaceBase rtColor, rtDepth, small;
    rtColor.width = rtDepth.width = 256;
    rtColor.height = rtDepth.height = 256;
    small.width = small.height = 64;
    // A script buffer pairs the instance ID of its texture with a surface; an ID of 0 with a null
    // surface means the screen.
    const ScriptingRenderBuffer fromTexture{rt.GetInstanceID(), &rtColor};
    const ScriptingRenderBuffer textureDepth{rt.GetInstanceID(), &rtDepth};
    const ScriptingRenderBuffer screen{0, nullptr};
    struct Case
    {
        ScriptingRenderBuffer colors[2];
        int count;
        ScriptingRenderBuffer depth;
        const char* error;
    };
    // The cases are a screen colour beside a texture colour, a texture colour with screen depth,
    // the reverse, and two texture colours of 256 and 64 pixels. With a count of 1 just the first
    // colour takes part.
    const Case cases[] = {
        {{fromTexture, screen}, 2, textureDepth, "You're trying to mix color buffers from RenderTexture and from screen."},
        {{fromTexture, fromTexture}, 1, screen, "You're trying to mix color and depth buffers from RenderTexture and from screen."},
        {{screen, screen}, 1, textureDepth, "You're trying to mix color and depth buffers from RenderTexture and from screen."},
        {{fromTexture, {rt.GetInstanceID(), &small}},
         2,
         textureDepth,
         "Camera.SetTargetBuffers can only accept RenderBuffers with same size."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        camera.SetTargetBuffersScript(c.count, c.colors, c.depth);
        // Comparing the whole list checks the message and also that nothing else was logged.
        EXPECT_EQ(std::vector<std::string>{c.error}, log.Errors());
        EXPECT_EQ(&scope.device.color, camera.GetTargetColorBuffer(0).object);
        EXPECT_EQ(1, camera.GetTargetColorBufferCount());
    }
    // The refused sizes have not leaked into the viewport, which is still the window's.
    EXPECT_EQ(RectInt(0, 0, 800, 600), camera.GetScreenViewportRectInt());
    LogCapture log;
    const ScriptingRenderBuffer colors[2] = {fromTexture, fromTexture};
    camera.SetTargetBuffersScript(2, colors, textureDepth);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(2, camera.GetTargetColorBufferCount());
    EXPECT_EQ(&rtDepth, camera.GetTargetDepthBuffer().object);
    // Surfaces that are not the back buffer size the camera's target.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 256.0f, 256.0f), camera.GetCameraRect(true));
    EXPECT_EQ(RectInt(0, 0, 256, 256), camera.GetScreenViewportRectInt());
}

TEST(CameraTest, CopyFromTakesTheParametersButNotHDRAndDoesNotResort)
{
    CameraTestScope scope;
    Camera& a = scope.MakeCamera(Vector3f(1.0f, 2.0f, 3.0f));
    Camera& b = scope.MakeCamera();
    // Set after both cameras were enabled, so the list of on-screen cameras exists before any
    // copying starts.
    a.SetDepth(5.0f);
    a.SetFov(33.0f);
    // Turned on in the source on purpose: the copy's HDR staying off then shows that it was left
    // out.
    a.SetHDR(true);
    a.SetCullingMask(0x3u);
    // The layer belongs to the game object and not to the camera. Copying reaches beyond the
    // component, to the layer here and to the transform's position checked below.
    a.GetGameObject().SetLayer(4);
    b.CopyFrom(a);
    EXPECT_EQ(33.0f, b.GetFov());
    EXPECT_EQ(5.0f, b.GetDepth());
    EXPECT_EQ(0x3u, b.GetCullingMask());
    EXPECT_FALSE(b.GetHDR());
    EXPECT_EQ(4, b.GetGameObject().GetLayer());
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), b.GetPosition());
    // Still in the order of enabling, though its depth is now 5 like a's.
    const RenderManager::CameraContainer& list = GetRenderManager().GetOnscreenCameras();
    ASSERT_EQ(2u, list.size());
    // The copied depth alone does not move a camera in the list, so b is still in front after
    // CopyFrom.
    EXPECT_EQ(b.GetInstanceID(), list.front().GetInstanceID());
}

TEST(CameraTest, PerspectiveProjectionMatchesSetPerspectiveAndGlm)
{
    CameraTestScope scope;
    Camera& camera = scope.MakeCamera();
    camera.SetFov(60.0f);
    // An explicit aspect makes the numbers independent of the window.
    camera.SetAspect(1.5f);
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);
    Matrix4x4f expected;
    expected.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    // A tolerance of 0 asks for the same floats, not just close ones; the hand values and glm
    // below allow for rounding.
    EXPECT_TRUE(CompareApproximately(expected, camera.GetProjectionMatrix(), 0.0f));
    // Hand values: cot(30°) / 1.5, cot(30°), -(f + n) / (f - n), -2fn / (f - n).
    EXPECT_NEAR(1.7320508f / 1.5f, camera.GetProjectionMatrix().Get(0, 0), 1e-5f);
    EXPECT_NEAR(1.7320508f, camera.GetProjectionMatrix().Get(1, 1), 1e-5f);
    EXPECT_NEAR(-1000.3f / 999.7f, camera.GetProjectionMatrix().Get(2, 2), 1e-6f);
    EXPECT_NEAR(-600.0f / 999.7f, camera.GetProjectionMatrix().Get(2, 3), 1e-5f);
    // SetPerspective takes degrees where glm takes radians, so the angle is converted for glm
    // alone.
    ExpectMatrixNear(glm::perspective(glm::radians(60.0f), 1.5f, 0.3f, 1000.0f), camera.GetProjectionMatrix(), 1e-5f);

    // A script projection stays when the parameters change, until reset.
    Matrix4x4f custom;
    custom.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    camera.SetProjectionMatrix(custom);
    // The new field of view is stored although the custom matrix hides it, and it comes to light
    // after the reset, which gives a 90 degree projection.
    camera.SetFov(90.0f);
    EXPECT_TRUE(CompareApproximately(custom, camera.GetProjectionMatrix(), 0.0f));
    camera.ResetProjectionMatrix();
    expected.SetPerspective(90.0f, 1.5f, 0.3f, 1000.0f);
    EXPECT_TRUE(CompareApproximately(expected, camera.GetProjectionMatrix(), 0.0f));
}

TEST(CameraTest, AnObliqueProjectionKeepsThePreviousSkyboxProjection)
{
    CameraTestScope scope;
    Camera& camera = scope.MakeCamera();
    camera.SetAspect(1.0f);
    Matrix4x4f plain;
    plain.SetFrustum(-0.2f, 0.4f, -0.3f, 0.3f, 0.3f, 1000.0f);
    // Has to be set before the oblique one, because it is the projection the camera falls back on
    // for the skybox.
    camera.SetProjectionMatrix(plain);
    Matrix4x4f oblique = plain;
    // Element 2 is the first column's third row. It is 0 in an ordinary frustum, and with 0.25
    // clip depth depends on x, which tilts the near plane.
    oblique[2] = 0.25f;
    camera.SetProjectionMatrix(oblique);
    // The skybox frustum is the plain one rescaled to the new near plane.
    Matrix4x4f sky;
    camera.GetSkyboxProjectionMatrix(0.6f, sky);
    Matrix4x4f expected;
    // Moving the near plane from 0.3 to 0.6 doubles the sides if the angles stay the same: -0.2
    // becomes -0.4 and 0.4 becomes 0.8. The far plane stays where it was.
    expected.SetFrustum(-0.4f, 0.8f, -0.6f, 0.6f, 0.6f, 1000.0f);
    EXPECT_TRUE(CompareApproximately(expected, sky, 1e-5f));
    // Implicit again: the parameters with the given near.
    camera.ResetProjectionMatrix();
    camera.GetSkyboxProjectionMatrix(0.6f, sky);
    expected.SetPerspective(60.0f, 1.0f, 0.6f, 1000.0f);
    EXPECT_TRUE(CompareApproximately(expected, sky, 1e-6f));
}

TEST(CameraTest, NearAndFarAreDerivedFromACustomProjection)
{
    CameraTestScope scope;
    Camera& camera = scope.MakeCamera();
    Matrix4x4f custom;
    // Neither plane matches the camera's own 0.3 and 1000, so the results must come from the
    // matrix.
    custom.SetPerspective(50.0f, 1.0f, 2.0f, 400.0f);
    camera.SetProjectionMatrix(custom);
    EXPECT_NEAR(2.0f, camera.GetProjectionNear(), 1e-3f);
    // Far gets a much wider tolerance than near. The matrix holds -402 / 398 = -1.01005 for depth,
    // and the far plane depends on its small distance from -1, so rounding in the float weighs
    // heavily.
    EXPECT_NEAR(400.0f, camera.GetProjectionFar(), 0.5f);
    // Orthographic depth is linear, so both planes come back with less error than in the
    // perspective case.
    custom.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 3.0f, 30.0f);
    camera.SetProjectionMatrix(custom);
    EXPECT_NEAR(3.0f, camera.GetProjectionNear(), 1e-4f);
    EXPECT_NEAR(30.0f, camera.GetProjectionFar(), 1e-3f);
    // Off-centre: the camera's own values.
    custom.SetFrustum(-0.1f, 0.3f, -0.2f, 0.2f, 2.0f, 400.0f);
    camera.SetProjectionMatrix(custom);
    // The matrix was built with 2 and 400, yet the camera's defaults are returned: for a frustum
    // that is not centred nothing is derived.
    EXPECT_FLOAT_EQ(0.3f, camera.GetProjectionNear());
    EXPECT_EQ(1000.0f, camera.GetProjectionFar());
}

TEST(CameraTest, OrthographicSizeFiveAspectTwoSpansMinusTenToTen)
{
    CameraTestScope scope;
    // Placed off the origin in x and z, so that the conversions below have to take the position
    // into account.
    Camera& camera = scope.MakeCamera(Vector3f(3.0f, 0.0f, 10.0f));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    camera.SetAspect(2.0f);
    // The size is half the height, so y runs from -5 to 5 and an aspect of 2 makes x run from -10
    // to 10.
    ExpectMatrixNear(glm::ortho(-10.0f, 10.0f, -5.0f, 5.0f, 0.3f, 1000.0f), camera.GetProjectionMatrix(), 1e-6f);
    // The point has z 0 while the camera at z 10 looks towards greater z, so it is behind the
    // camera. Without a perspective divide that does not affect x, and the left edge still maps to
    // 0.
    EXPECT_NEAR(0.0f, camera.WorldToViewportPoint(Vector3f(3.0f - 10.0f, 0.0f, 0.0f)).x, 1e-5f);
    EXPECT_NEAR(1.0f, camera.WorldToViewportPoint(Vector3f(3.0f + 10.0f, 0.0f, 0.0f)).x, 1e-5f);
    EXPECT_NEAR(0.5f, camera.WorldToViewportPoint(Vector3f(3.0f, 0.0f, 0.0f)).x, 1e-5f);
    // Orthographic rays are parallel, along the view direction (the
    // transform's z axis: the view flips it to look down -z).
    for (const Vector2f& p : {Vector2f(0.0f, 0.0f), Vector2f(799.0f, 10.0f), Vector2f(400.0f, 599.0f)})
    {
        // The default window of 800 by 600 is what makes these points lie near its corners and
        // edges.
        const Ray ray = camera.ScreenPointToRay(p);
        EXPECT_NEAR(0.0f, ray.GetDirection().x, 1e-6f);
        EXPECT_NEAR(0.0f, ray.GetDirection().y, 1e-6f);
        EXPECT_NEAR(1.0f, ray.GetDirection().z, 1e-6f);
        // A ray starts on the near plane and not at the camera: 10 + 0.3.
        EXPECT_NEAR(10.0f + 0.3f, ray.GetOrigin().z, 1e-4f);
    }
}

TEST(CameraTest, PixelRectanglesFollowViewportTargetAndClipping)
{
    CameraTestScope scope;
    Camera& camera = scope.MakeCamera();
    struct Case
    {
        Rectf viewport;
        Rectf pixels;
    };
    // For the 800 by 600 window. In the second case the rectangle starts at 640 and would end at
    // 1040, so clipping at 800 leaves 160. The third runs from -200 to 200 and keeps 0 to 200. The
    // last begins at 1200, past the right edge, and ends up with width 0 and not a negative one.
    const Case cases[] = {
        {Rectf(0.5f, 0.0f, 0.5f, 1.0f), Rectf(400.0f, 0.0f, 400.0f, 600.0f)},
        {Rectf(0.8f, 0.0f, 0.5f, 1.0f), Rectf(640.0f, 0.0f, 160.0f, 600.0f)},
        {Rectf(-0.25f, 0.5f, 0.5f, 1.0f), Rectf(0.0f, 300.0f, 200.0f, 300.0f)},
        {Rectf(1.5f, 0.0f, 0.5f, 1.0f), Rectf(1200.0f, 0.0f, 0.0f, 600.0f)},
    };
    for (const Case& c : cases)
    {
        camera.SetNormalizedViewportRect(c.viewport);
        EXPECT_EQ(c.pixels, camera.GetCameraRect(true));
    }
    // A window away from the origin: kept without zero origin.
    GetRenderManager().SetWindowRect(Rectf(10.0f, 20.0f, 800.0f, 600.0f));
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    // The window's own corner is added here, 10 + 400 = 410 and 20; asking for a zero origin
    // leaves it out.
    EXPECT_EQ(Rectf(410.0f, 20.0f, 400.0f, 600.0f), camera.GetCameraRect(false));
    EXPECT_EQ(Rectf(400.0f, 0.0f, 400.0f, 600.0f), camera.GetCameraRect(true));
    // The integer rectangle follows every change of window and viewport.
    EXPECT_EQ(RectInt(400, 0, 400, 600), camera.GetScreenViewportRectInt());
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1000.0f, 500.0f));
    // The window changed but the camera was not touched, so an integer rectangle remembered from
    // before would show up here: 0.5 * 1000 = 500.
    EXPECT_EQ(RectInt(500, 0, 500, 500), camera.GetScreenViewportRectInt());
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.5f, 0.25f, 0.5f));
    // A change of viewport must show up too: a quarter of 1000 is 250, and half of 500 is 250.
    EXPECT_EQ(RectInt(0, 250, 250, 250), camera.GetScreenViewportRectInt());
    // A 256 x 256 texture target, whatever the window.
    gGraphicsCaps.hasRenderToTexture = true;
    RenderTexture& rt = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
    rt.SetWidth(256);
    rt.SetHeight(256);
    // Back to the full viewport, or the quarter set above would also apply to the texture.
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera.SetTargetTexture(&rt);
    EXPECT_EQ(Rectf(0.0f, 0.0f, 256.0f, 256.0f), camera.GetCameraRect(true));
    EXPECT_EQ(RectInt(0, 0, 256, 256), camera.GetScreenViewportRectInt());
    // The aspect has never been set explicitly, so it follows the target: 256 / 256 = 1.
    EXPECT_EQ(1.0f, camera.GetAspect());
    camera.SetTargetTexture(nullptr);
    // Without the texture the window counts again, with its latest size and not the one from the
    // start of the test.
    EXPECT_EQ(RectInt(0, 0, 1000, 500), camera.GetScreenViewportRectInt());
}

TEST(CameraTest, ConversionsAgreeWithGlmAndRoundTrip)
{
    CameraTestScope scope;
    Camera& camera = scope.MakeCamera(Vector3f(2.0f, 1.0f, 5.0f));
    Transform& transform = camera.GetGameObject().GetComponent<Transform>();
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.4f));
    // The right half of the window, so that conversions have to add the 400 pixel offset and the
    // aspect becomes 400 / 600.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    // Fetched after the rotation and the viewport are set, because the view follows from the first
    // and the projection's aspect from the second.
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    // The same right half in pixels, as x, y, width and height, the form glm::project expects.
    const glm::vec4 viewport(400.0f, 0.0f, 400.0f, 600.0f);
    const glm::mat4 glmView = glm::make_mat4(view.GetPtr());
    const glm::mat4 glmProjection = glm::make_mat4(projection.GetPtr());
    // The points lie roughly 10, 38 and 2.5 units ahead of the turned camera, so both near and
    // distant depths are covered.
    for (const Vector3f& p : {Vector3f(4.0f, 0.0f, 15.0f), Vector3f(6.0f, -2.0f, 45.0f), Vector3f(-1.0f, 4.0f, 9.0f)})
    {
        bool ok = false;
        const Vector3f s = camera.WorldToScreenPoint(p, &ok);
        ASSERT_TRUE(ok);
        // The screen point's z is a distance from the camera in world units. A depth from
        // glm::project lies between 0 and 1, which is why z is not compared with it below.
        EXPECT_GT(s.z, 1.0f);
        const glm::vec3 g = glm::project(glm::vec3(p.x, p.y, p.z), glmView, glmProjection, viewport);
        EXPECT_NEAR(g.x, s.x, 1e-2f);
        EXPECT_NEAR(g.y, s.y, 1e-2f);
        // The way back needs that same z, since x and y alone name a whole ray and not a point.
        const Vector3f back = camera.ScreenToWorldPoint(s);
        EXPECT_NEAR(p.x, back.x, 1e-3f);
        EXPECT_NEAR(p.y, back.y, 1e-3f);
        EXPECT_NEAR(p.z, back.z, 1e-3f);
        const Vector3f v = camera.WorldToViewportPoint(p);
        // Viewport coordinates count within the camera's own rectangle, so the 400 pixel offset is
        // removed before dividing by the width of 400.
        EXPECT_NEAR((s.x - 400.0f) / 400.0f, v.x, 1e-5f);
        const Vector3f w = camera.ViewportToWorldPoint(v);
        EXPECT_NEAR(p.x, w.x, 1e-3f);
    }
    // A perspective ray through the viewport's centre follows the view direction.
    const Ray ray = camera.ViewportPointToRay(Vector2f(0.5f, 0.5f));
    // The camera looks down its negative z axis, hence the minus sign.
    const Vector3f forward = -camera.GetCameraToWorldMatrix().GetAxisZ();
    EXPECT_NEAR(1.0f, Dot(ray.GetDirection(), forward), 1e-5f);
    // Measured along the view direction, the ray starts at the near plane, 0.3 from the camera.
    EXPECT_NEAR(0.3f, Dot(ray.GetOrigin() - Vector3f(2.0f, 1.0f, 5.0f), forward), 1e-4f);
    // The near plane is 2 n tan(30°) aspect wide.
    EXPECT_NEAR(2.0f * 0.3f * std::tan(0.5235988f) * (400.0f / 600.0f), camera.CalculateNearPlaneWorldSpaceLength(), 1e-4f);
}

TEST(CameraTest, NonFiniteViewportsAreNotValidToRender)
{
    CameraTestScope scope;
    Camera& camera = scope.MakeCamera();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The zero-width rectangle is finite but refused like the others. The one from minus infinity
    // with infinite width has a NaN right edge, since adding the two has no defined value, so
    // testing the width alone for NaN would miss it.
    for (const Rectf& v : {Rectf(nan, 0.0f, 1.0f, 1.0f), Rectf(0.0f, 0.0f, inf, 1.0f), Rectf(0.0f, 0.0f, 0.0f, 1.0f),
                           Rectf(-inf, 0.0f, inf, 1.0f), Rectf(0.0f, nan, 1.0f, nan)})
    {
        camera.SetNormalizedViewportRect(v);
        EXPECT_FALSE(camera.IsValidToRender());
        // Its pixel rectangle still converts without overflow.
        const RectInt r = camera.GetScreenViewportRectInt();
        EXPECT_GE(r.width, 0);
    }
    // A refusal does not stick: the same camera is valid again as soon as its rectangle is.
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(camera.IsValidToRender());
    // Equal planes leave no depth to draw, and the projection would divide by far minus near,
    // which is 0.
    camera.SetFar(camera.GetNear());
    EXPECT_FALSE(camera.IsValidToRender());
}
} // namespace
