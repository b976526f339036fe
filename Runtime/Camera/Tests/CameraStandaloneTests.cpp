// On-demand, cubemap and stereo renders on the recording device: the state
// put back after a render, the messages of a replacement render, the cubemap
// errors and the settings a cube render borrows, and the eye matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/LogCapture.h"

// Runs a camera's on-demand, cubemap and stereo renders and checks both what holds during a render
// and what is left afterwards. A Listener hooks the global camera message callback, so a test can
// record the messages and look at the camera while its settings are borrowed. The fixture turns on
// the render texture capabilities and makes sure a render buffer pool exists, whose counts show
// whether temporary textures came back. The stereo render test swaps this global screen manager
// for a stereoscopic one and must put it back before the local object dies. The eye matrix
// arithmetic is tested without the fixture.
extern ScreenManager* gScreenManager;

namespace camerastandalone
{
// Compares exactly, with no tolerance, because a restored matrix should have the very values that
// were set. A NaN element would make a matrix unequal even to itself.
bool Same(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Records camera messages for as long as it lives. The global callback keeps a pointer to this
// object, so it must stay where it was built, and two must not overlap: the destructor clears the
// callback and does not bring back an earlier one.
struct Listener
{
    Listener()
    {
        gSceneTestCameraMessageListener = [this](Orvik::Component& c, const char* m)
        {
            // The name is recorded before the hook runs, so events already holds the current
            // message when onMessage looks at it.
            events.push_back(m);
            if (onMessage)
                onMessage(static_cast<Camera&>(c), m);
        };
    }
    ~Listener() { gSceneTestCameraMessageListener = nullptr; }
    std::vector<std::string> events;
    // May stay empty, in which case messages are just recorded.
    std::function<void(Camera&, const std::string&)> onMessage;
};

class CameraStandaloneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The capabilities are global, so they are set again before each test. The cubemap test
        // that clears hasRenderToCubemap thus leaves nothing behind for the next test of this
        // fixture.
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.hasRenderToCubemap = true;
        for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
            supported = true;
        // A pool that is already there is used and left in place; TearDown destroys the pool only
        // if this test created it.
        m_OwnsPool = GetRenderBufferManagerPtr() == nullptr;
        if (m_OwnsPool)
            RenderBufferManager::InitRenderBufferManager();
    }
    // Runs before the scope member is destroyed, so the pool is emptied while the scope still
    // exists.
    void TearDown() override
    {
        GetRenderBufferManager().Cleanup();
        if (m_OwnsPool)
            RenderBufferManager::CleanupRenderBufferManager();
        gSceneTestCameraMessageListener = nullptr;
    }
    // The three axes differ, and so do the arguments the test uses: 1 gives (1, 2, 3) and 2 gives
    // (2, 4, 6). A world, view or projection matrix restored into the wrong slot is therefore
    // noticed.
    Matrix4x4f Translation(float x)
    {
        Matrix4x4f m;
        m.SetTranslate(Vector3f(x, 2.0f * x, 3.0f * x));
        return m;
    }
    CameraTestScope scope;
    bool m_OwnsPool = false;
};

TEST_F(CameraStandaloneTest, StandaloneRenderPutsTheRenderStateBack)
{
    Camera& other = scope.MakeCamera(Vector3f(5.0f, 0.0f, 0.0f));
    Camera& camera = scope.MakeCamera(Vector3f(0.0f, 1.0f, -3.0f), false);
    RenderTexture& rt = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
    rt.SetWidth(32);
    rt.SetHeight(32);
    camera.SetTargetTexture(&rt);
    GfxDevice& device = GetGfxDevice();
    // The whole state is set up anew in each round, because the round that does not restore leaves
    // the device changed.
    for (const bool dontRestore : {false, true})
    {
        GetRenderManager().SetCurrentCamera(&other);
        // Comes before the values below so that it cannot overwrite them. They are unlike what a
        // camera would set, so finding them afterwards means they were put back.
        other.SetupRender(Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
        device.SetViewport(RectInt(3, 4, 50, 60));
        device.SetSRGBWrite(true);
        device.SetWorldMatrix(Translation(1.0f));
        device.SetViewMatrix(Translation(2.0f));
        device.SetProjectionMatrix(Translation(3.0f));
        // Made inside the loop, so events holds the messages of one render.
        Listener listener;
        camera.StandaloneRender(kRenderFlagSetRenderTarget | (dontRestore ? kRenderFlagDontRestoreRenderState : 0), nullptr, "");
        // A disabled camera renders on demand, with its messages.
        EXPECT_EQ((std::vector<std::string>{"OnPreCull", "OnPreRender", "OnPostRender"}), listener.events);
        // Without restoring, the rendered camera stays current and the projection set by hand is
        // gone. The remaining checks are for the restoring round.
        if (dontRestore)
        {
            EXPECT_EQ(&camera, GetRenderManager().GetCurrentCameraPtr());
            EXPECT_FALSE(Same(Translation(3.0f), device.GetProjectionMatrix()));
            continue;
        }
        EXPECT_EQ(&other, GetRenderManager().GetCurrentCameraPtr());
        EXPECT_EQ(nullptr, RenderTexture::GetActive());
        EXPECT_EQ(RectInt(3, 4, 50, 60), device.GetViewport());
        EXPECT_TRUE(device.GetSRGBWrite());
        EXPECT_TRUE(Same(Translation(1.0f), device.GetWorldMatrix()));
        EXPECT_TRUE(Same(Translation(2.0f), device.GetViewMatrix()));
        EXPECT_TRUE(Same(Translation(3.0f), device.GetProjectionMatrix()));
        // The render was started outside a frame and must not leave one open.
        EXPECT_FALSE(device.IsInsideFrame());
    }
}

TEST_F(CameraStandaloneTest, AReplacementRenderSendsNoRenderMessages)
{
    Camera& camera = scope.MakeCamera();
    Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    Listener listener;
    // Passing a shader is what makes this a replacement render. Culling still happens and is
    // announced, but the two render messages are left out.
    camera.StandaloneRender(kRenderFlagSetRenderTarget, shader, "RenderType");
    EXPECT_EQ(std::vector<std::string>{"OnPreCull"}, listener.events);
    DestroySingleObject(shader);
}

TEST_F(CameraStandaloneTest, CubemapRendersRefuseTargetsTheyCannotFill)
{
    Camera& camera = scope.MakeCamera();
    Texture2D& flat = scope.objects.Make<Texture2D>(CLASS_Texture2D);
    Cubemap& unreadable = scope.objects.Make<Cubemap>(CLASS_Cubemap);
    // The readable flag is refused before anything else about this cubemap matters, so it needs no
    // pixels.
    unreadable.SetIsReadable(false);
    Cubemap& alpha = scope.objects.Make<Cubemap>(CLASS_Cubemap);
    ASSERT_TRUE(alpha.InitTexture(16, 16, kTexFormatAlpha8));
    // Keeps the dimension it was created with, which is not a cube.
    RenderTexture& flatRT = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
    // No temporary texture of side 0 is to be had.
    RenderTexture& emptyCube = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
    emptyCube.SetDimension(kTexDimCUBE);
    emptyCube.SetWidth(0);
    emptyCube.SetHeight(0);
    struct Case
    {
        Texture* target;
        const char* error;
    };
    // The cases stop at different checks. A flat texture gets the same message as null, being
    // neither a cubemap nor a render texture, while a flat render texture has a message of its
    // own.
    const Case cases[] = {
        {nullptr, "A valid Cubemap texture or render texture must be provided"},
        {&flat, "A valid Cubemap texture or render texture must be provided"},
        {&unreadable, "Unable to render to cubemap, make sure it's marked as'Readable'"},
        {&alpha, "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
        {&flatRT, "Render texture must be a cubemap"},
        {&emptyCube, "Error while rendering to cubemap - failed to get temporary render texture"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so exactly one error means one from this call.
        LogCapture log;
        EXPECT_FALSE(camera.StandaloneRenderToCubemap(c.target, 63)) << c.error;
        ASSERT_EQ(1u, log.Errors().size()) << c.error;
        EXPECT_EQ(c.error, log.Errors()[0]);
        EXPECT_FALSE(GetGfxDevice().IsInsideFrame());
        // Nothing may remain taken from the pool after a refusal, including the case where taking
        // the texture is what failed.
        EXPECT_EQ(0, GetRenderBufferManager().GetTakenCount());
    }
    // Without cube render targets the device refuses silently.
    Cubemap& good = scope.objects.Make<Cubemap>(CLASS_Cubemap);
    ASSERT_TRUE(good.InitTexture(16, 16, kTexFormatARGB32));
    // This cubemap is readable and in an accepted format, so the missing capability is the one
    // reason left to refuse it.
    gGraphicsCaps.hasRenderToCubemap = false;
    LogCapture log;
    EXPECT_FALSE(camera.StandaloneRenderToCubemap(&good, 63));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(CameraStandaloneTest, CubemapRenderBorrowsTheCameraAndGivesEverythingBack)
{
    Camera& camera = scope.MakeCamera(Vector3f(1.0f, 2.0f, 3.0f));
    // Neither setting is what a cube face uses (forward, 90 degrees), so both the borrowing and
    // the restoring can be seen.
    camera.SetRenderingPath(kRenderPathDeferred);
    camera.SetFov(50.0f);
    RenderTexture& cube = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
    cube.SetWidth(16);
    cube.SetHeight(16);
    cube.SetDimension(kTexDimCUBE);
    RenderBufferManager& pool = GetRenderBufferManager();

    // Mask 0 renders nothing but takes and gives back the temporary texture.
    Listener listener;
    EXPECT_TRUE(camera.StandaloneRenderToCubemap(&cube, 0));
    EXPECT_TRUE(listener.events.empty());
    // Giving the texture back leaves it in the pool for reuse, hence one buffer held and none
    // taken.
    EXPECT_EQ(1, pool.GetTempBufferCount());
    EXPECT_EQ(0, pool.GetTakenCount());

    // A snapshot taken during a render. The camera's settings are restored before the call
    // returns, so they can be seen only from inside the message.
    struct Seen
    {
        int path;
        float fov, aspect;
        bool tempTarget;
        Vector3f forward;
    };
    std::vector<Seen> seen;
    listener.onMessage = [&](Camera& c, const std::string& message)
    {
        // The camera looks down its negative z axis, so the forward vector is the negated third
        // row of the world-to-camera matrix. The target must be neither null nor the cube itself.
        if (message == "OnPreRender")
            seen.push_back(Seen{c.GetRenderingPath(), c.GetFov(), c.GetAspect(),
                                c.GetTargetTexture() != &cube && c.GetTargetTexture() != nullptr,
                                -Vector3f(c.GetWorldToCameraMatrix().Get(2, 0), c.GetWorldToCameraMatrix().Get(2, 1),
                                          c.GetWorldToCameraMatrix().Get(2, 2))});
    };
    // Faces +X and -Z.
    EXPECT_TRUE(camera.StandaloneRenderToCubemap(&cube, 1 | 32));
    // Bit 0 is +X and bit 5 is -Z, so the mask 1 | 32 gives two renders, in that order. The
    // assertion guards the indexing below.
    ASSERT_EQ(2u, seen.size());
    const Vector3f forwards[] = {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f)};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(kRenderPathForward, seen[i].path);
        EXPECT_EQ(90.0f, seen[i].fov);
        EXPECT_EQ(1.0f, seen[i].aspect);
        EXPECT_TRUE(seen[i].tempTarget);
        EXPECT_EQ(forwards[i], seen[i].forward) << i;
    }
    EXPECT_EQ(kRenderPathDeferred, camera.GetRenderingPath());
    EXPECT_EQ(50.0f, camera.GetFov());
    // Comparing values would not be enough: an aspect or view matrix left explicit could look
    // right now and then stop following the window or the transform.
    EXPECT_TRUE(camera.IsImplicitAspect());
    EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
    EXPECT_EQ(nullptr, camera.GetTargetTexture());
    EXPECT_EQ(0, pool.GetTakenCount());
    EXPECT_FALSE(GetGfxDevice().GetUserBackfaceMode());
}

class StereoScreen : public ScreenManager
{
public:
    bool IsStereoscopic() const override { return true; }
};

TEST(CameraStereo, EyeMatricesShiftTheViewAndSkewTheProjection)
{
    struct Case
    {
        float separation, convergence, nearPlane, fov, aspect;
    };
    // With no separation the eyes coincide. The last case is easy to follow: the shift at the near
    // plane is 0.05 * 1 / 2 = 0.025, the half width is tan(45°) * 1 * 1 = 1, so k is 0.025.
    const Case cases[] = {{0.0f, 10.0f, 0.3f, 60.0f, 1.5f}, {0.022f, 10.0f, 0.3f, 60.0f, 1.5f}, {0.1f, 2.0f, 1.0f, 90.0f, 1.0f}};
    for (const Case& c : cases)
    {
        Camera::StereoProjectionParams params{};
        params.separation = c.separation;
        params.convergence = c.convergence;
        params.nearPlane = c.nearPlane;
        params.fieldOfView = c.fov;
        params.aspect = c.aspect;
        Matrix4x4f centreView, centreProjection;
        centreView.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        centreProjection.SetPerspective(c.fov, c.aspect, c.nearPlane, 100.0f);
        // BuildMatricesForStereo changes the matrices it is given, so each eye starts from its own
        // copy of the centre ones.
        Matrix4x4f views[2] = {centreView, centreView}, projections[2] = {centreProjection, centreProjection};
        Camera::BuildMatricesForStereo(params, -1.0f, views[0], projections[0]);
        Camera::BuildMatricesForStereo(params, 1.0f, views[1], projections[1]);
        // The shift worked out by hand: half the separation at the
        // convergence plane, in units of the near plane's half width.
        const float k =
            (c.separation / 2.0f * c.nearPlane / c.convergence) / (std::tan(c.fov / 2.0f * 3.14159265f / 180.0f) * c.nearPlane * c.aspect);
        for (int eye = 0; eye < 2; ++eye)
        {
            const float sign = eye == 0 ? -1.0f : 1.0f;
            for (int i = 0; i < 16; ++i)
            {
                // Elements run column by column: 12 is the x translation and 8 is the x term that
                // grows with depth. The two move in opposite directions. With separation 0.1 the
                // view's x goes from 1 to 0.95 and 1.05.
                const float wantView = centreView[i] + (i == 12 ? sign * c.separation / 2.0f : 0.0f);
                const float wantProjection = centreProjection[i] - (i == 8 ? sign * k : 0.0f);
                EXPECT_NEAR(wantView, views[eye][i], 1e-6f) << c.separation << " eye " << eye << " view " << i;
                EXPECT_NEAR(wantProjection, projections[eye][i], 1e-6f) << c.separation << " eye " << eye << " projection " << i;
            }
        }
        if (c.separation == 0.0f)
        {
            EXPECT_TRUE(Same(views[0], views[1]));
            EXPECT_TRUE(Same(projections[0], projections[1]));
        }
    }
}

TEST_F(CameraStandaloneTest, StereoCamerasRenderTwoEyesAndGetTheirMatricesBack)
{
    Camera& camera = scope.MakeCamera(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(camera.GetStereoEnabled());
    StereoScreen screen;
    // The saved pointer is put back right after the render and before the assertions, since a
    // failed ASSERT returns at once and would leave the global pointing at a dead local.
    ScreenManager* saved = gScreenManager;
    gScreenManager = &screen;
    EXPECT_TRUE(camera.GetStereoEnabled());
    RenderTexture& rt = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
    // A camera that draws into a texture is not stereo, even on a stereoscopic screen.
    camera.SetTargetTexture(&rt);
    EXPECT_FALSE(camera.GetStereoEnabled());
    camera.SetTargetTexture(nullptr);

    camera.SetStereoSeparation(0.2f);
    // These must be copies, as the camera's own matrices are replaced while the eyes are drawn.
    const Matrix4x4f centreView = camera.GetWorldToCameraMatrix();
    const Matrix4x4f centreProjection = camera.GetProjectionMatrix();
    std::vector<float> eyeX;
    std::vector<size_t> oneFrameDraws;
    Listener listener;
    listener.onMessage = [&](Camera& c, const std::string& message)
    {
        if (message == "OnPreRender")
        {
            eyeX.push_back(c.GetWorldToCameraMatrix()[12]);
            oneFrameDraws.push_back(c.GetIntermediateRenderers().GetRendererCount());
        }
    };
    Mesh* noMesh = nullptr;
    // One draw for one frame. Its mesh and material are empty because the test just counts it.
    AddMeshIntermediateRenderer(Matrix4x4f::identity, noMesh, AABB(Vector3f::zero, Vector3f::one), PPtr<Material>(), 0, 0, false, 0,
                                &camera);
    // Clears the calls made during setup, so the count below covers this render alone.
    scope.device.ClearCalls();
    GetRenderManager().AddCamera(&camera);
    GetRenderManager().RenderCameras();
    gScreenManager = saved;

    ASSERT_EQ(2u, eyeX.size());
    // Half the separation of 0.2 to either side, in the view's x translation; the first eye gets
    // the negative shift.
    EXPECT_NEAR(centreView[12] - 0.1f, eyeX[0], 1e-6f);
    EXPECT_NEAR(centreView[12] + 0.1f, eyeX[1], 1e-6f);
    // The first eye keeps the camera's one-frame draws for the second.
    EXPECT_EQ((std::vector<size_t>{1, 1}), oneFrameDraws);
    // After the second eye the one-frame draw is dropped, so it does not show up in the next
    // frame.
    EXPECT_EQ(0u, camera.GetIntermediateRenderers().GetRendererCount());
    EXPECT_EQ(3, scope.device.CountCalls("SetStereoTarget"));
    // The eye matrices were a loan: the camera derives both matrices from its transform and
    // parameters again.
    EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
    EXPECT_TRUE(camera.IsImplicitProjectionMatrix());
    EXPECT_TRUE(Same(centreView, camera.GetWorldToCameraMatrix()));
    EXPECT_TRUE(Same(centreProjection, camera.GetProjectionMatrix()));
}
} // namespace camerastandalone
