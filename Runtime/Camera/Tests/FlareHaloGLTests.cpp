// Lens flares and halos drawn by the OpenGL device with the built-in flare
// and halo shaders: a flare of four elements cut from one atlas by each
// layout, and halos of several colours, sizes and depths (one faded by its
// nearness). Frames match PNGs in the source tree, and are the same through
// the device client with and without a render thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Tests/FlareHaloTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// The window rectangle, viewport, read-back buffer and reference pictures all share this size, so
// changing it means making new PNGs and looking again at the pixel counts the test expects.
const int kFlareFrameSize = 64;
// These values go straight into m_TextureLayout and into the picture names (FlareLayout0,
// FlareLayout1, FlareLayout3). The test body expects exactly three frames, in this order.
const int kLayouts[] = {0, 1, 3};

class FlareHaloGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_GL = SharedTestGLDevice();
        // The skip returns before the scope and camera exist, and gtest still runs TearDown
        // afterwards, which is why TearDown tests m_GL first.
        if (m_GL == nullptr)
            GTEST_SKIP() << "no GL device";
        {
            LogCapture console(LogCapture::kConsole);
            gGraphicsCaps.InitGL();
        }
        Kromel::g_GlobalFogMode = kFogDisabled;
        // Kept so that TearDown can put the playing state back for the tests that follow.
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(false);
        m_Scope = std::make_unique<CameraTestScope>();
        SetGfxDevice(m_GL);
        SetRealGfxDevice(m_GL);
        Kromel::InitKromel();
        Kromel::ShaderPassContextStaticInitialize();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kFlareFrameSize), float(kFlareFrameSize)));
        m_Camera = &m_Scope->MakeCamera();
        m_Camera->SetFov(60.0f);
        m_Camera->SetClearFlags(Camera::kSolidColor);
        // As the camera's flare layer does.
        FlareManager::Get().AddCamera(*m_Camera);
        GetRenderManager().SetCurrentCamera(m_Camera);
    }
    void TearDown() override
    {
        if (m_GL == nullptr)
            return;
        // The camera came from m_Scope, so both managers must let go of it before the scope is
        // reset at the end.
        GetRenderManager().SetCurrentCamera(nullptr);
        FlareManager::Get().RemoveCamera(*m_Camera);
        SetIsWorldPlaying(m_WasPlaying);
        if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
            formats->ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        m_GL->InvalidateState();
        m_Scope.reset();
    }

    // Everything made on the current device and destroyed after the frame,
    // so that what it made goes back to that device.
    struct Content
    {
        explicit Content(SceneTestObjects& objects) : context(objects) {}
        FlareHaloContext context;
    };

    // Ends the frame that BeginFrame started and returns it as 64 * 64 * 4 = 16384 bytes, four per
    // pixel. The read-back has to come before EndFrame. A failed one is recorded with EXPECT,
    // since ASSERT cannot be used in a function that returns a value.
    std::vector<uint8_t> Capture()
    {
        GfxDevice& device = GetGfxDevice();
        std::vector<uint8_t> pixels(kFlareFrameSize * kFlareFrameSize * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFlareFrameSize, kFlareFrameSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    // Draws on whichever device is current rather than on m_GL, so the same code serves the direct
    // frames and the client ones. The clear colour has no red or green, which CountLit relies on
    // to tell background from drawing.
    void BeginFrame()
    {
        GfxDevice& device = GetGfxDevice();
        BeginClipSpaceFrame(device, kFlareFrameSize);
        m_Camera->SetupRender(Kromel::GetSharedPassContext(), 0);
        device.SetViewport(RectInt(0, 0, kFlareFrameSize, kFlareFrameSize));
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.1f, 1.0f), 1.0f, 0);
    }

    // A 32 x 32 atlas of 8 x 8 blocks: red grows to the right, green upwards,
    // blue marks the top half.
    Texture2D& MakeAtlas(SceneTestObjects& objects)
    {
        Texture2D& atlas = objects.Make<Texture2D>(CLASS_Texture2D);
        EXPECT_TRUE(atlas.InitTexture(32, 32, kTexFormatRGBA32, 0, 1));
        uint8_t* texels = atlas.GetRawImageData();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                // For example, the texel at x = 20, y = 9 lies in column 2, row 1 and gets (180,
                // 120, 0). The largest value, in column or row 3, is 240, so nothing overflows a
                // byte.
                uint8_t* t = texels + (y * 32 + x) * 4;
                t[0] = uint8_t(60 + (x / 8) * 60);
                t[1] = uint8_t(60 + (y / 8) * 60);
                t[2] = y >= 16 ? 200 : 0;
                t[3] = 255;
            }
        atlas.SetFilterMode(0);
        atlas.UploadTexture(true);
        return atlas;
    }

    // The flare frames, one per layout; the same atlas and elements.
    std::vector<std::vector<uint8_t>> DrawFlares()
    {
        SceneTestObjects objects;
        // Declared after objects, which it refers to, so that it is destroyed first.
        Content content(objects);
        Texture2D& atlas = MakeAtlas(objects);
        Flare& flare = objects.Make<Flare>(CLASS_Flare);
        flare.Reset();
        flare.SetTexture(&atlas);
        flare.m_UseFog = false;
        flare.m_Elements.clear();
        const float positions[4] = {0.0f, 0.6f, 1.2f, 1.8f};
        const float sizes[4] = {14.0f, 8.0f, 7.0f, 10.0f};
        // Each element takes its own image from the atlas. The third is the only one that rotates
        // and the fourth the only one that ignores the light colour, so a single frame covers both
        // settings of each flag.
        for (int i = 0; i < 4; ++i)
        {
            Flare::FlareElement e;
            e.m_ImageIndex = UInt32(i);
            e.m_Position = positions[i];
            e.m_Size = sizes[i];
            e.m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
            e.m_UseLightColor = i != 3;
            e.m_Rotate = i == 2;
            e.m_Zoom = false;
            flare.m_Elements.push_back(e);
        }
        Orvik::GameObject& go = objects.MakeGameObject(false);
        go.GetComponent<Transform>().SetPosition(Vector3f(-1.2f, 0.8f, 5.0f));
        LensFlare& lens = objects.Make<LensFlare>(CLASS_LensFlare);
        lens.Reset();
        lens.m_Flare = PPtr<Object>(flare.GetInstanceID());
        lens.m_Color = ColorRGBAf(1.0f, 0.8f, 0.6f, 1.0f);
        lens.m_FadeSpeed = 1.0f;
        go.AddComponentInternal(&lens);
        // Activated only once the lens has its flare, colour and fade speed and is attached.
        go.Activate();
        std::vector<std::vector<uint8_t>> frames;
        // Only the layout changes between frames, so any difference between them comes from how
        // the atlas is cut.
        for (int layout : kLayouts)
        {
            flare.m_TextureLayout = layout;
            BeginFrame();
            FlareManager::Get().RenderFlares();
            frames.push_back(Capture());
        }
        // Cached passes and vertex formats outlive this function, so they are dropped while the
        // device they were made on is still current. The client loop deletes its device soon
        // after.
        Material::ResetAllMaterialsCachedPasses();
        GetMeshVertexFormatManager().ReleaseAll();
        return frames;
    }

    std::vector<uint8_t> DrawHalos()
    {
        SceneTestObjects objects;
        Content content(objects);
        // The falloff: alpha fading from the centre of a 16 x 16 texture.
        Texture2D& falloff = objects.Make<Texture2D>(CLASS_Texture2D);
        EXPECT_TRUE(falloff.InitTexture(16, 16, kTexFormatRGBA32, 0, 1));
        uint8_t* texels = falloff.GetRawImageData();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                // Texel centres run from -0.9375 to 0.9375. The four middle texels are about 0.088
                // from the centre and get alpha 232; a corner is about 1.33 away, and the max
                // keeps its alpha at 0 instead of converting a negative number to a byte.
                const float dx = (x + 0.5f) / 8.0f - 1.0f, dy = (y + 0.5f) / 8.0f - 1.0f;
                const float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
                uint8_t* t = texels + (y * 16 + x) * 4;
                t[0] = t[1] = t[2] = 255;
                t[3] = uint8_t(a * 255.0f + 0.5f);
            }
        falloff.UploadTexture(true);
        Kromel::GetSharedPassContext().properties.SetTexture(Kromel::FastPropertyName("_HaloFalloff").index, &falloff);
        HaloManager& halos = *content.context.halos;
        // Depth over size is about 6.7, 10 and 6 for the first three, well beyond the fading
        // range, and 1.5 for the last.
        const struct
        {
            Vector3f position;
            ColorRGBA32 color;
            float size;
        } cases[] = {
            {Vector3f(-1.5f, 1.0f, 8.0f), ColorRGBA32(255, 60, 30, 255), 1.2f},
            {Vector3f(1.5f, 1.0f, 8.0f), ColorRGBA32(40, 255, 80, 255), 0.8f},
            {Vector3f(0.0f, -1.0f, 6.0f), ColorRGBA32(80, 120, 255, 255), 1.0f},
            // Between one and two sizes from the camera: faded to about half.
            {Vector3f(0.9f, -0.7f, 1.5f), ColorRGBA32(255, 255, 255, 255), 1.0f},
        };
        for (const auto& c : cases)
        {
            const int handle = halos.AddHalo();
            halos.UpdateHalo(handle, c.position, c.color, c.size, 1u);
        }
        BeginFrame();
        CullResults results;
        halos.RenderRenderable(results, Kromel::GetSharedPassContext());
        std::vector<uint8_t> frame = Capture();
        // The shared properties outlive the falloff texture, which goes with objects on return, so
        // the entry must be cleared here.
        Kromel::GetSharedPassContext().properties.SetTexture(Kromel::FastPropertyName("_HaloFalloff").index, nullptr);
        Material::ResetAllMaterialsCachedPasses();
        GetMeshVertexFormatManager().ReleaseAll();
        return frame;
    }

    // Declared first, so it is destroyed after the other members.
    KeepGfxDevices m_Keep;
    std::unique_ptr<CameraTestScope> m_Scope;
    GfxDeviceGL* m_GL = nullptr;
    Camera* m_Camera = nullptr;
    bool m_WasPlaying = false;
};

// Counts pixels whose red or green is above 40. Blue is left out because the background itself is
// slightly blue; a pure blue pixel would not count.
int CountLit(const std::vector<uint8_t>& frame)
{
    int lit = 0;
    for (size_t i = 0; i < frame.size(); i += 4)
        lit += (frame[i] > 40 || frame[i + 1] > 40) ? 1 : 0;
    return lit;
}

TEST_F(FlareHaloGLTest, AFlareWithEachLayoutAndHalosMatchTheirPicturesDirectlyAndThroughTheClient)
{
    const std::vector<std::vector<uint8_t>> flares = DrawFlares();
    // Fatal, because the frames are indexed up to 2 below.
    ASSERT_EQ(3u, flares.size());
    for (size_t i = 0; i < flares.size(); ++i)
    {
        // 200 is about 5% of the 4096 pixels, enough to report a blank frame plainly, apart from
        // the picture comparison.
        EXPECT_GT(CountLit(flares[i]), 200) << "layout " << kLayouts[i];
        EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/FlareLayout" + std::to_string(kLayouts[i]) + ".png", flares[i].data(),
                              kFlareFrameSize, kFlareFrameSize, 3, 4);
    }
    EXPECT_FALSE(flares[0] == flares[1]) << "layouts cut the atlas differently";
    EXPECT_FALSE(flares[1] == flares[2]);
    const std::vector<uint8_t> halos = DrawHalos();
    EXPECT_GT(CountLit(halos), 200);
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/Halos.png", halos.data(), kFlareFrameSize, kFlareFrameSize, 3, 4);

    // Each pass creates its own client and rebuilds all content on it, first without a render
    // thread and then with one.
    for (const bool threaded : {false, true})
    {
        InstallGLGfxDeviceFactory();
        GfxDevice* client = nullptr;
        {
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        }
        ASSERT_NE(nullptr, client);
        SetGfxDevice(client);
        const std::vector<std::vector<uint8_t>> clientFlares = DrawFlares();
        const std::vector<uint8_t> clientHalos = DrawHalos();
        // Compared byte for byte with the direct frames, not with the PNGs.
        EXPECT_TRUE(clientFlares == flares) << (threaded ? "flares through the render thread" : "flares through the client");
        EXPECT_TRUE(clientHalos == halos) << (threaded ? "halos through the render thread" : "halos through the client");
        // By now both draw functions have destroyed their content and released the caches, so
        // nothing they made is left on the client.
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    // The loop leaves no current device, so the shared one is put back before TearDown destroys
    // the scope.
    UseSharedTestGLDevice();
}
} // namespace
