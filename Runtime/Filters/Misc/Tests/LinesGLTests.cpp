// Lines and trails drawn by the OpenGL device against PNG goldens: the demo's
// five-point line with its width and colour gradient, and a trail after a
// scripted path at known times; the same frames through the device client
// with and without its render thread.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/Tests/LineTestSupport.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Testing/LogCapture.h"

namespace
{
const int kFrameSize = 96;
const int kChannelTolerance = 3;
// The frame has 96 * 96 = 9216 pixels, so 24 is about a quarter of a percent. This limit and
// kChannelTolerance go only to the golden comparison; frames drawn through the client must equal
// the direct one byte for byte.
const int kMaxOffPixels = 24;

// Positions through the object, view and projection matrices, coloured by the vertex.
const char* const kColorProgram = "!!GLSL\n"
                                  "varying vec4 shade;\n"
                                  "#ifdef VERTEX\n"
                                  "void main() {\n"
                                  "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                  "  shade = gl_Color;\n"
                                  "}\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "void main() { gl_FragColor = vec4(shade.rgb * shade.a, 1.0); }\n"
                                  "#endif\n";

class LinesGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Renderer::UpdateAllRenderersInternal();
        m_Device = SharedTestGLDevice();
        // GTEST_SKIP returns from SetUp, and the test body is then not run, but googletest still
        // calls TearDown. m_Device and m_Program are null at that point, which is why TearDown
        // checks both.
        if (m_Device == nullptr)
            GTEST_SKIP() << "no GL device";
        m_Program = ORVIK_NEW(Kromel::SubProgram, kMemShader)(kColorProgram, nullptr);
        m_Program->EnsureCompiled();
        ASSERT_NE(nullptr, m_Program->GetGpuProgram());
    }
    void TearDown() override
    {
        if (m_Program != nullptr)
            UseSharedTestGLDevice().DestroySubProgram(m_Program);
        if (m_Device != nullptr)
            UseSharedTestGLDevice().InvalidateState();
    }

    // Draws the renderer as the current camera sees it (60 degrees, square).
    std::vector<uint8_t> DrawFrame(GfxDevice& device, Renderer& renderer, Camera& camera, bool client)
    {
        // Renderers find their device through GetGfxDevice, so the device under test has to be
        // current before Render is called.
        SetGfxDevice(&device);
        BeginClipSpaceFrame(device, kFrameSize);
        device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
        device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
        // kColorProgram multiplies rgb by the vertex alpha and writes alpha 1, so a fading line
        // shows up in the picture as colour darkening towards black.
        ApplyTestVertexProgram(device, *m_Program, client);
        Matrix4x4f projection;
        // Seen from 5 units away, 60 degrees cover 5 * tan(30) = 2.89 units to each side of the
        // centre. Both tests keep their points within 2 units of it, which leaves room for the
        // line's width.
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(camera.GetWorldToCameraMatrix());
        renderer.Render(0, LineChannels());
        std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    // The frame directly, then through the client without and with a render thread: the same pixels.
    void ExpectGoldenEverywhere(Renderer& renderer, Camera& camera, const char* golden)
    {
        KeepGfxDevices keep;
        GfxDeviceGL& device = UseSharedTestGLDevice();
        const std::vector<uint8_t> direct = DrawFrame(device, renderer, camera, false);
        EXPECT_MATCHES_GOLDEN(golden, direct.data(), kFrameSize, kFrameSize, kChannelTolerance, kMaxOffPixels);
        EXPECT_FALSE(direct == std::vector<uint8_t>(direct.size(), direct[0])) << "something was drawn";
        for (const bool threaded : {false, true})
        {
            // Cached vertex formats are released around each change of device, here and again
            // before the client is deleted, so that nothing cached while drawing with one device
            // is carried over to the next.
            GetMeshVertexFormatManager().ReleaseAll();
            InstallGLGfxDeviceFactory();
            GfxDevice* client = nullptr;
            {
                LogCapture console(LogCapture::kConsole);
                client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
            }
            // A failed ASSERT returns from this helper only, not from the test. Both tests call
            // the helper as their last statement, so nothing of theirs runs on without a client.
            ASSERT_NE(nullptr, client);
            const std::vector<uint8_t> through = DrawFrame(*client, renderer, camera, true);
            EXPECT_TRUE(through == direct) << (threaded ? "through the render thread" : "through the client without a render thread");
            GetMeshVertexFormatManager().ReleaseAll();
            ORVIK_DELETE(client, kMemGfxDevice);
            // The client has just been deleted. Clearing the current device keeps later code from
            // reaching it, and the direct threading mode gives the next pass the same start
            // whether or not this one was threaded.
            SetGfxDevice(nullptr);
            SetGfxThreadingMode(kGfxThreadingModeDirect);
        }
        // The loop leaves no current device, so the shared one is taken into use again before the
        // formats are released for the last time.
        UseSharedTestGLDevice();
        GetMeshVertexFormatManager().ReleaseAll();
    }

    GfxDeviceGL* m_Device = nullptr;
    Kromel::SubProgram* m_Program = nullptr;
    TestScene m_Scene;
};

// The demo's line: five points in a zigzag, width 0.6 to 0.1, red to blue.
void MakeDemoLine(LineRenderer& line)
{
    // The count is set first, so that the indices 0 to 4 exist when the positions are filled in.
    line.SetVertexCount(5);
    const Vector3f points[5] = {{-2, -1, 0}, {-1, 1, 0}, {0, -1, 0}, {1, 1, 0}, {2, -1, 0}};
    for (int i = 0; i < 5; ++i)
        line.SetPosition(i, points[i]);
    line.SetWidth(0.6f, 0.1f);
    line.SetColors(ColorRGBAf(1, 0.2f, 0.1f, 1), ColorRGBAf(0.1f, 0.3f, 1, 1));
}
} // namespace

TEST_F(LinesGLTest, TheDemoLineMatchesItsPicture)
{
    CurrentCamera camera(m_Scene, Vector3f(0, 0, -5));
    Transform& t = m_Scene.Make("line", nullptr, false);
    t.GetGameObject().Activate();
    LineRenderer& line = m_Scene.Produce<LineRenderer>(CLASS_LineRenderer);
    line.Reset();
    t.GetGameObject().AddComponentInternal(&line);
    MakeDemoLine(line);
    ExpectGoldenEverywhere(line, *camera.camera, "Runtime/Filters/Misc/Tests/Data/DemoLine.png");
}

TEST_F(LinesGLTest, ATrailAfterAScriptedPathMatchesItsPicture)
{
    // TrailRenderer stamps and ages its points with the time manager's current time, so the manual
    // clock has to be in place before the first update.
    ManualTimeScope clock;
    CurrentCamera camera(m_Scene, Vector3f(0, 0, -5));
    Transform& t = m_Scene.Make("trail", nullptr, false);
    t.GetGameObject().Activate();
    TrailRenderer& trail = m_Scene.Produce<TrailRenderer>(CLASS_TrailRenderer);
    trail.Reset();
    t.GetGameObject().AddComponentInternal(&trail);
    trail.SetTime(1.0f);
    trail.SetStartWidth(0.5f);
    trail.SetEndWidth(0.1f);
    // Only entries 0 and 2 are replaced. Reset left 1 and 3 opaque white and 4 transparent white,
    // so the oldest end of the trail still fades out.
    trail.SetColor(0, ColorRGBA32(255, 255, 0, 255));
    trail.SetColor(2, ColorRGBA32(0, 255, 128, 255));
    // A quarter circle of radius 2 at ten frames a second for 1.5 seconds:
    // the points of the first half second have aged out.
    for (int frame = 0; frame <= 15; ++frame)
    {
        // Neighbouring positions lie 4 * sin(0.05) = 0.2 apart, more than the minimum distance of
        // 0.1 that Reset sets, so every frame records a point.
        const float angle = 0.1f * float(frame);
        t.SetLocalPosition(Vector3f(2.0f * std::cos(angle) - 1.0f, 2.0f * std::sin(angle) - 1.0f, 0));
        clock.AdvanceTo(1.0 + 0.1 * frame);
        Renderer::UpdateAllRenderersInternal();
    }
    // The last update is at 2.5 and points live one second. The point from 1.4 has expired, while
    // the one from 1.5 is exactly one second old and stays, which leaves 1.5 to 2.5 in steps of
    // 0.1: 11 points.
    EXPECT_EQ(11u, trail.GetTrailPoints().size());
    ExpectGoldenEverywhere(trail, *camera.camera, "Runtime/Filters/Misc/Tests/Data/TrailPath.png");
}
