// Legacy particles drawn by the OpenGL device with the particle shader of the
// particle test data, against a PNG golden: the six stretch modes, a
// billboard animated over a 2 x 2 sheet by its particles' energies, and
// rotated quads. The picture comes out the same through the device client
// with a render thread.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/ParticlesLegacy/Tests/LegacyParticleTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/ParticleTestSheet.h"
#include "Testing/LogCapture.h"

namespace
{
// The target is square with this edge, so a frame read back as RGBA takes 128 x 128 x 4 = 65536
// bytes.
const int kLegacyFrameSize = 128;

class LegacyParticleGLTest : public ::testing::Test
{
protected:
    // A skip leaves this method before the camera is made or swapped, yet gtest still runs
    // TearDown, which therefore tests m_Device for null before it restores anything.
    void SetUp() override
    {
        Kromel::InitKromel();
        m_Device = SharedTestGLDevice();
        if (m_Device == nullptr)
            GTEST_SKIP() << "no GL device";
        Kromel::ShaderPassContextStaticInitialize();
        Orvik::GameObject& go = m_World.MakeGameObject("camera", Vector3f(0, 0, -10));
        m_Camera = &m_World.Add<Camera>(go, CLASS_Camera);
        // The render manager is shared by the whole process, so the camera found here is kept for
        // TearDown. m_World destroys the test camera after TearDown, so by then the manager has
        // stopped pointing at it.
        m_PreviousCamera = GetRenderManager().GetCurrentCameraPtr();
        GetRenderManager().SetCurrentCamera(m_Camera);
    }
    void TearDown() override
    {
        if (m_Device == nullptr)
            return;
        GetRenderManager().SetCurrentCamera(m_PreviousCamera);
        Material::ResetAllMaterialsCachedPasses();
        GetMeshVertexFormatManager().ReleaseAll();
        UseSharedTestGLDevice().InvalidateState();
    }

    // Puts a fixed set of particles on a new emitter and gives it a renderer in the wanted stretch
    // mode. Emission is switched off first, so the particles written are the ones drawn. The
    // renderer's fields are set after Add, since Add resets the component and would wipe them.
    ParticleRenderer& Emitter(int mode, const std::vector<SimpleParticle>& particles)
    {
        EllipsoidParticleEmitter& emitter = m_World.MakeEmitter();
        emitter.SetEmit(false);
        emitter.WriteParticles(particles.data(), static_cast<int>(particles.size()));
        ParticleRenderer& renderer = m_World.Add<ParticleRenderer>(emitter, 26);
        renderer.m_StretchParticles = mode;
        renderer.m_LengthScale = 1.0f;
        renderer.m_VelocityScale = 0.15f;
        return renderer;
    }

    // Fills a particle from readable values. The start energy is fixed at 1, so `energy` is also
    // the fraction of life left: 0.9 means a tenth has been spent. The byte colour is spread over
    // 0 to 1, so 160 becomes about 0.627.
    static SimpleParticle At(const Vector3f& position, const Vector3f& velocity, float size, float rotation, ColorRGBA32 color,
                             float energy = 1.0f)
    {
        SimpleParticle p = SimpleParticle();
        p.position = position;
        p.velocity = velocity;
        p.size = size;
        p.rotation = rotation;
        p.energy = energy;
        p.startEnergy = 1.0f;
        p.color = ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
        return p;
    }

    // Holds plain pointers and owns none of them: the shader, texture and emitters come from the
    // fixture's world and the material is adopted by it. They outlive the Scene, so a second Scene
    // in the same test adds new objects beside the first, and DrawFrame draws the renderers of the
    // one it is given.
    struct Scene
    {
        explicit Scene(LegacyParticleGLTest& test)
        {
            shader = &test.m_World.Produce<Shader>(CLASS_Shader);
            shader->SetScript(ReadParticleTestShader());
            sheet = &test.m_World.Produce<Texture2D>(CLASS_Texture2D);
            sheet->InitTexture(32, 32, kTexFormatRGBA32);
            FillParticleTestSheet(*sheet);
            material = Material::CreateMaterial(*shader, 0);
            material->SetTexture(Kromel::FastPropertyName("_MainTex"), sheet);
            test.m_World.Adopt(material);
            const ColorRGBA32 warm(255, 160, 80, 230), cool(120, 200, 255, 230), green(140, 255, 120, 230);
            // The six stretch modes in two rows of three.
            for (int mode = 0; mode < 6; ++mode)
            {
                // Mode 4, for example, has 4 % 3 = 1 and is not below 3, so it stands in the
                // middle column of the lower row at (0, -0.3, 0).
                const Vector3f origin(-3.0f + 3.0f * float(mode % 3), mode < 3 ? 2.2f : -0.3f, 0.0f);
                std::vector<SimpleParticle> p;
                // Each step moves the particle right, up and deeper, and turns its velocity: y
                // runs 3, 1, -1. A mode is thus seen with several directions and depths, and the
                // three colours tell the particles apart.
                for (int i = 0; i < 3; ++i)
                    p.push_back(At(origin + Vector3f(0.6f * float(i) - 0.6f, 0.3f * float(i), 0.4f * float(i)),
                                   Vector3f(2.0f, 3.0f - 2.0f * float(i), 0.5f), 0.8f, 0.0f, i == 0 ? warm : (i == 1 ? cool : green)));
                renderers.push_back(&test.Emitter(mode, p));
            }
            // A billboard over the 2 x 2 sheet: frames 0 to 3 by energy.
            {
                std::vector<SimpleParticle> p;
                // The energies are 0.9, 0.65, 0.4 and 0.15, so 0.1, 0.35, 0.6 and 0.85 of life is
                // spent. Times four tiles that is 0.4, 1.4, 2.4 and 3.4: the extra 0.1 keeps each
                // particle inside its frame, away from a boundary where rounding could pick the
                // neighbour.
                for (int i = 0; i < 4; ++i)
                    p.push_back(At(Vector3f(-3.2f + 1.1f * float(i), -2.6f, 0), Vector3f::zero, 1.0f, 0.0f, ColorRGBA32(255, 255, 255, 255),
                                   1.0f - 0.25f * float(i) - 0.1f));
                ParticleRenderer& animated = test.Emitter(0, p);
                animated.SetUVAnimationXTile(2);
                animated.SetUVAnimationYTile(2);
                renderers.push_back(&animated);
            }
            // Rotated quads: billboards and a horizontal one.
            {
                std::vector<SimpleParticle> p;
                // The rotations are 25, 50 and 75, and the three quads share mode 0.
                for (int i = 0; i < 3; ++i)
                    p.push_back(At(Vector3f(1.8f + 1.0f * float(i), -2.6f, 0), Vector3f::zero, 0.9f, 25.0f * float(i + 1), warm));
                renderers.push_back(&test.Emitter(0, p));
            }
        }
        Shader* shader = nullptr;
        Texture2D* sheet = nullptr;
        Material* material = nullptr;
        std::vector<ParticleRenderer*> renderers;
    };

    // Draws the scene on either device and returns its pixels, so that the direct and the threaded
    // picture come from the same calls. The device is made current first because the material and
    // the renderers are not handed one.
    std::vector<uint8_t> DrawFrame(GfxDevice& device, Scene& scene)
    {
        SetGfxDevice(&device);
        BeginClipSpaceFrame(device, kLegacyFrameSize);
        device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.12f, 0.2f, 1.0f), 1.0f, 0);
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        device.SetProjectionMatrix(projection);
        const Matrix4x4f view = m_Camera->GetWorldToCameraMatrix();
        std::vector<uint8_t> pixels(kLegacyFrameSize * kLegacyFrameSize * 4);
        const ChannelAssigns* channels = scene.material->SetPass(0, Kromel::GetSharedPassContext());
        // A gtest ASSERT needs a function returning void, so a missing pass is reported by EXPECT
        // and the method leaves by hand with a zeroed picture.
        EXPECT_NE(channels, nullptr);
        if (channels == nullptr)
            return pixels;
        for (ParticleRenderer* renderer : scene.renderers)
        {
            // Both matrices are set again for each renderer, so none depends on what the one
            // before it left in the device.
            device.SetViewMatrix(view);
            device.SetWorldMatrix(Matrix4x4f::identity);
            renderer->Render(0, *channels);
        }
        // The pixels are read before the frame ends, while the picture is still in the target.
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kLegacyFrameSize, kLegacyFrameSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    LegacyParticleWorld m_World;
    // Stays null when there is no GL device; TearDown relies on that.
    GfxDeviceGL* m_Device = nullptr;
    Camera* m_Camera = nullptr;
    Camera* m_PreviousCamera = nullptr;
};
} // namespace

// Draws the scene on the shared device and checks it against the golden, then draws it again
// through a threaded client and compares that with the first picture. The direct pixels are kept
// outside the first block because the second half needs them.
TEST_F(LegacyParticleGLTest, StretchModesSheetsAndRotatedQuadsMatchThePicture)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    std::vector<uint8_t> direct;
    {
        Scene scene(*this);
        direct = DrawFrame(device, scene);
        EXPECT_MATCHES_GOLDEN("Runtime/ParticlesLegacy/Tests/Data/LegacyParticles.png", direct.data(), kLegacyFrameSize, kLegacyFrameSize,
                              3, 40);
    }

    // Through the client with a render thread: the same pixels.
    GetMeshVertexFormatManager().ReleaseAll();
    // The vertex formats and cached passes so far were built with the direct device current.
    // Dropping both before the switch makes the client build its own.
    Material::ResetAllMaterialsCachedPasses();
    InstallGLGfxDeviceFactory();
    GfxDevice* client = nullptr;
    {
        LogCapture console(LogCapture::kConsole);
        client = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded);
    }
    // An ASSERT, since the lines below make the client current and draw through it.
    ASSERT_NE(nullptr, client);
    SetGfxDevice(client);
    {
        // The scene is built anew while the client is current, so its shader, texture and material
        // are also created through the client and not borrowed from the direct run.
        Scene scene(*this);
        const std::vector<uint8_t> threaded = DrawFrame(*client, scene);
        RGBAPicture directPicture{kLegacyFrameSize, kLegacyFrameSize, direct};
        EXPECT_EQ(0, CountPixelsOff(directPicture, threaded.data(), kLegacyFrameSize, kLegacyFrameSize, 0));
    }
    GetMeshVertexFormatManager().ReleaseAll();
    // The caches are emptied while the client still exists; after the delete, anything they hold
    // from it could no longer be released through it.
    Material::ResetAllMaterialsCachedPasses();
    ORVIK_DELETE(client, kMemGfxDevice);
    SetGfxDevice(nullptr);
    // Threading mode and current device are process-wide, so both go back to the direct setup for
    // TearDown and the tests that follow.
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    UseSharedTestGLDevice();
}
