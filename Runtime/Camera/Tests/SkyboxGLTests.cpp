// Skyboxes drawn by the OpenGL device for a camera: a six-sided material of
// six colours seen along each axis and by an orthographic camera, a material
// with a lit pass drawn on the sphere with only its suitable passes, a
// six-sided material whose fourth pass grabs the screen, and a camera whose
// far plane is nearer than the sky. Frames match PNGs in the source tree.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/SkyboxGenerator.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
const int kSize = 32;

// Face colours of the six-sided material: front, back, +x, -x, up, down.
const char* const kFaceColors[6] = {"(1,0,0,1)", "(0,1,0,1)", "(0,0,1,1)", "(1,1,0,1)", "(0,1,1,1)", "(1,0,1,1)"};
const uint8_t kFaceRGB[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

std::string SixSidedSource(int grabPass)
{
    std::string source = "Shader \"Test/Six Sided Sky\" { SubShader { Tags { \"Queue\"=\"Background\" }\n";
    for (int face = 0; face < 6; ++face)
    {
        if (face == grabPass)
            source += "GrabPass { }\n";
        else
            source += std::string("Pass { Cull Off ZWrite Off Color ") + kFaceColors[face] + " }\n";
    }
    return source + "} }";
}

// Six passes, one of them lit: drawn on the sphere. Only the "ALWAYS",
// "VERTEX" and "FORWARDBASE" passes add their colour.
const char* const kLitSixPassSource =
    "Shader \"Test/Lit Sky\" { SubShader {\n"
    "Pass { Cull Off ZWrite Off Color (0.25,0,0,1) }\n"
    "Pass { Tags { \"LightMode\"=\"Vertex\" } Cull Off ZWrite Off Blend One One Color (0,0.25,0,1) }\n"
    "Pass { Tags { \"LightMode\"=\"ForwardBase\" } Cull Off ZWrite Off Blend One One Color (0,0,0.5,1) }\n"
    "Pass { Tags { \"LightMode\"=\"ForwardAdd\" } Cull Off ZWrite Off Blend One One Color (1,1,1,1) }\n"
    "Pass { Tags { \"LightMode\"=\"ShadowCaster\" } Cull Off ZWrite Off Blend One One Color (1,1,1,1) }\n"
    "Pass { Tags { \"LightMode\"=\"PrePassBase\" } Cull Off ZWrite Off Blend One One Color (1,1,1,1) }\n"
    "} }";

// The sphere's direction samples a cube of six colours (those of the six faces above).
const char* const kCubemapSkySource = R"(Shader "Test/Cubemap Sky" {
Properties { _Tex ("Cube", CUBE) = "" {} }
SubShader { Pass { Cull Off ZWrite Off
  Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLSL
#ifdef VERTEX
varying vec3 dir;
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; dir = gl_MultiTexCoord0.xyz; }
#endif
#ifdef FRAGMENT
uniform samplerCube _Tex;
varying vec3 dir;
void main () { gl_FragData[0] = textureCube (_Tex, dir); }
#endif
" } }
  Program "fp" { SubProgram "opengl " { SetTexture 0 [_Tex] CUBE 0 "!!GLSL" } }
} } })";

// Cube faces in +x, -x, +y, -y, +z, -z order, coloured as the six-sided faces.
const int kCubeFaceToSkyFace[6] = {2, 3, 4, 5, 0, 1};

class SkyboxGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_GL = SharedTestGLDevice();
        if (m_GL == nullptr)
            GTEST_SKIP() << "no GL device";
        // Other tests of the program may have put back the capabilities from
        // before the device was made; the scope below puts back these.
        {
            LogCapture console(LogCapture::kConsole);
            gGraphicsCaps.InitGL();
        }
        // No fog from other tests.
        Kromel::g_GlobalFogMode = kFogDisabled;
        m_Scope = std::make_unique<CameraTestScope>();
        SetGfxDevice(m_GL);
        SetRealGfxDevice(m_GL);
        Kromel::InitKromel();
        Kromel::ShaderPassContextStaticInitialize();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));
    }
    void TearDown() override
    {
        if (m_GL == nullptr)
            return;
        SkyboxGenerator::ReleaseSkyboxVertexBuffers();
        if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
            formats->ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        m_GL->InvalidateState();
    }

    Material& MakeMaterial(const std::string& source)
    {
        Shader& shader = m_Scope->objects.Make<Shader>(CLASS_Shader);
        shader.SetScript(source);
        m_Materials.push_back(Material::CreateMaterial(shader, 0));
        return *m_Materials.back();
    }

    Camera& MakeCamera(const Quaternionf& rotation)
    {
        Camera& camera = m_Scope->MakeCamera();
        camera.GetGameObject().GetComponent<Transform>().SetRotation(rotation);
        camera.SetClearFlags(Camera::kSkybox);
        camera.SetFov(90.0f);
        return camera;
    }

    // On the current device (the GL device unless a test made a client current).
    std::vector<uint8_t> Draw(Material& material, Camera& camera)
    {
        GfxDevice& device = GetGfxDevice();
        BeginClipSpaceFrame(device, kSize);
        // The frame's target stays the current device's back buffer.
        camera.SetupRender(Kromel::GetSharedPassContext(), 0);
        device.SetViewport(RectInt(0, 0, kSize, kSize));
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        Skybox::RenderSkybox(&material, camera);
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    static const uint8_t* Pixel(const std::vector<uint8_t>& frame, int x, int y) { return frame.data() + (y * kSize + x) * 4; }
    static void ExpectRGB(const uint8_t* pixel, const uint8_t* rgb, const char* what)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgb[c], pixel[c], 2) << what << " channel " << c;
    }

    KeepGfxDevices m_Keep;
    std::unique_ptr<CameraTestScope> m_Scope;
    GfxDeviceGL* m_GL = nullptr;
    std::vector<Material*> m_Materials;

public:
    ~SkyboxGLTest() override
    {
        for (Material* material : m_Materials)
            DestroySingleObject(material);
        m_Scope.reset();
    }
};

TEST_F(SkyboxGLTest, SixSidedSkySeenAlongEachAxisAndOrthographically)
{
    Material& sky = MakeMaterial(SixSidedSource(-1));
    ASSERT_EQ(6, sky.GetPassCount());
    // Looking along +z, -z, +x, -x, +y, -y shows faces 0 to 5.
    const Quaternionf views[6] = {
        Quaternionf::identity(),
        AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI),
        AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI / 2),
        AxisAngleToQuaternion(Vector3f(0, 1, 0), -kPI / 2),
        AxisAngleToQuaternion(Vector3f(1, 0, 0), -kPI / 2),
        AxisAngleToQuaternion(Vector3f(1, 0, 0), kPI / 2),
    };
    for (int face = 0; face < 6; ++face)
    {
        Camera& camera = MakeCamera(views[face]);
        const std::vector<uint8_t> frame = Draw(sky, camera);
        ExpectRGB(Pixel(frame, kSize / 2, kSize / 2), kFaceRGB[face], "centre");
        EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/SkyboxSixSided" + std::to_string(face) + ".png", frame.data(), kSize, kSize, 3, 4);
        camera.SetEnabled(false);
    }
    // Orthographic: the identity projection shows the cube from inside, the front face filling the view.
    Camera& ortho = MakeCamera(AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI / 4));
    ortho.SetOrthographic(true);
    const std::vector<uint8_t> frame = Draw(sky, ortho);
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/SkyboxSixSidedOrtho.png", frame.data(), kSize, kSize, 3, 4);
}

TEST_F(SkyboxGLTest, ACubemapSkyIsDrawnOnTheSphere)
{
    Cubemap& cube = m_Scope->objects.Make<Cubemap>(CLASS_Cubemap);
    ASSERT_TRUE(cube.InitTexture(4, 4, kTexFormatRGBA32, 0, 6, 0));
    for (int face = 0; face < 6; ++face)
    {
        ImageReference image;
        ASSERT_TRUE(cube.GetWriteImageReference(&image, face, 0));
        const uint8_t* rgb = kFaceRGB[kCubeFaceToSkyFace[face]];
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                uint8_t* texel = image.GetImageData() + y * image.GetRowBytes() + x * 4;
                texel[0] = rgb[0], texel[1] = rgb[1], texel[2] = rgb[2], texel[3] = 255;
            }
    }
    cube.SetFilterMode(0);
    cube.UploadTexture(true);
    Material& sky = MakeMaterial(kCubemapSkySource);
    sky.SetTexture(Kromel::FastPropertyName("_Tex"), &cube);
    // Between +z and +x: the front face colour on the left, the +x one on the right.
    Camera& camera = MakeCamera(AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI / 4));
    const std::vector<uint8_t> frame = Draw(sky, camera);
    ExpectRGB(Pixel(frame, 2, kSize / 2), kFaceRGB[0], "left");
    ExpectRGB(Pixel(frame, kSize - 3, kSize / 2), kFaceRGB[2], "right");
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/SkyboxCubemap.png", frame.data(), kSize, kSize, 3, 8);
}

TEST_F(SkyboxGLTest, AStoredFogModeOutsideTheTableDrawsWithoutFog)
{
    Material& sky = MakeMaterial(SixSidedSource(-1));
    Camera& camera = MakeCamera(Quaternionf::identity());
    RenderSettings& settings = m_Scope->objects.Make<RenderSettings>(CLASS_RenderSettings);
    settings.Reset();
    settings.m_Fog = true;
    settings.m_FogColor = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    settings.m_LinearFogStart = 0.0f;
    settings.m_LinearFogEnd = 0.001f;
    const uint8_t blue[3] = {0, 0, 255};
    const struct
    {
        int mode;
        const uint8_t* expected;
    } cases[] = {{7, kFaceRGB[0]}, {1, blue}, {-1, kFaceRGB[0]}, {4, kFaceRGB[0]}};
    for (const auto& c : cases)
    {
        settings.m_FogMode = c.mode;
        settings.ApplyFogParams();
        const std::vector<uint8_t> frame = Draw(sky, camera);
        ExpectRGB(Pixel(frame, kSize / 2, kSize / 2), c.expected, std::to_string(c.mode).c_str());
    }
    settings.SetUseFog(false);
}

TEST_F(SkyboxGLTest, TheSameSkiesThroughTheClientWithAndWithoutARenderThread)
{
    Camera& camera = MakeCamera(AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI / 4));
    const auto drawBoth = [&](std::vector<uint8_t>& sixSided, std::vector<uint8_t>& sphere)
    {
        // Made on the current device, so that what they make goes back to it.
        Shader* sixShader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        sixShader->SetScript(SixSidedSource(-1));
        Shader* litShader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        litShader->SetScript(kLitSixPassSource);
        Material* six = Material::CreateMaterial(*sixShader, 0);
        Material* lit = Material::CreateMaterial(*litShader, 0);
        sixSided = Draw(*six, camera);
        sphere = Draw(*lit, camera);
        SkyboxGenerator::ReleaseSkyboxVertexBuffers();
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        for (Object* object : std::initializer_list<Object*>{six, lit, sixShader, litShader})
            DestroySingleObject(object);
    };
    std::vector<uint8_t> sixDirect, sphereDirect;
    drawBoth(sixDirect, sphereDirect);
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/SkyboxSixSidedDiagonal.png", sixDirect.data(), kSize, kSize, 3, 4);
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
        std::vector<uint8_t> six, sphere;
        drawBoth(six, sphere);
        EXPECT_TRUE(six == sixDirect) << (threaded ? "six faces through the render thread" : "six faces through the client");
        EXPECT_TRUE(sphere == sphereDirect) << (threaded ? "sphere through the render thread" : "sphere through the client");
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    UseSharedTestGLDevice();
}

TEST_F(SkyboxGLTest, AGrabPassFaceIsSkippedAndTheOthersDraw)
{
    Material& sky = MakeMaterial(SixSidedSource(3));
    // Looking along -x: face 3 is the grab pass, the background stays.
    Camera& camera = MakeCamera(AxisAngleToQuaternion(Vector3f(0, 1, 0), -kPI / 2));
    camera.SetFov(120.0f);
    std::vector<uint8_t> frame = Draw(sky, camera);
    const uint8_t black[3] = {0, 0, 0};
    ExpectRGB(Pixel(frame, kSize / 2, kSize / 2), black, "grab face");
    // The other faces are drawn: at 120 degrees the top row shows face 4.
    ExpectRGB(Pixel(frame, kSize / 2, kSize - 1), kFaceRGB[4], "up face");
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/SkyboxGrabPassFace.png", frame.data(), kSize, kSize, 3, 4);
}

TEST_F(SkyboxGLTest, ALitSixPassMaterialDrawsOnTheSphereWithItsSuitablePassesOnly)
{
    Material& sky = MakeMaterial(kLitSixPassSource);
    ASSERT_EQ(6, sky.GetPassCount());
    Camera& camera = MakeCamera(Quaternionf::identity());
    const std::vector<uint8_t> frame = Draw(sky, camera);
    // 0.25 red + 0.25 green + 0.5 blue, everywhere: the sphere surrounds the eye.
    const uint8_t expected[3] = {64, 64, 128};
    for (int y : {0, kSize / 2, kSize - 1})
        for (int x : {0, kSize / 2, kSize - 1})
            ExpectRGB(Pixel(frame, x, y), expected, "sphere");
}

TEST_F(SkyboxGLTest, ANearFarPlaneStillShowsTheSky)
{
    Material& sky = MakeMaterial(SixSidedSource(-1));
    Camera& camera = MakeCamera(Quaternionf::identity());
    camera.SetNear(0.01f);
    camera.SetFar(0.05f);
    std::vector<uint8_t> frame = Draw(sky, camera);
    ExpectRGB(Pixel(frame, kSize / 2, kSize / 2), kFaceRGB[0], "near far plane");
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/SkyboxSixSided0.png", frame.data(), kSize, kSize, 3, 4);
}
} // namespace
