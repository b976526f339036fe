// The skybox meshes (six faces and the horizon-refined sphere), their device
// buffers' life, the cube-face table, the camera's choice of sky material and
// the sun and lighting state skybox shaders see.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/SkyboxGenerator.h"
#include "Testing/CameraTestSupport.h"
#include "Testing/LightTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Testing/GLTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Needs no device, since the 36 vertices are read from the generator's own table, six for each
// face. The sides are in the order +z, -z, +x, -x, +y, -y.
TEST(SkyboxMeshes, TheSixFacesAreUnitQuadsOnTheirCubeSides)
{
    const SkyboxGenerator::SixFaceVertex* v = SkyboxGenerator::GetSixFaceVertices();
    // The side each face lies on: axis and sign.
    const struct
    {
        int axis;
        float sign;
    } sides[6] = {{2, 1}, {2, -1}, {0, 1}, {0, -1}, {1, 1}, {1, -1}};
    for (int face = 0; face < 6; ++face)
    {
        float uvSum = 0.0f;
        for (int i = 0; i < 6; ++i)
        {
            const SkyboxGenerator::SixFaceVertex& vertex = v[face * 6 + i];
            const float p[3] = {vertex.x, vertex.y, vertex.z};
            // A vertex of face 3, for example, must have x equal to -1; the check after it then
            // holds every coordinate to -1 or 1, so each vertex is a corner of the cube.
            EXPECT_EQ(sides[face].sign, p[sides[face].axis]) << face << " " << i;
            for (float c : p)
                EXPECT_EQ(1.0f, std::fabs(c));
            EXPECT_EQ(0xFFFFFFFFu, vertex.color);
            uvSum += vertex.u + vertex.v;
        }
        // Two triangles sharing c0 and c2: c0 (0, 1) and c2 (1, 0) twice, c1 (1, 1), c3 (0, 0).
        EXPECT_EQ(6.0f, uvSum) << face;
        // Vertices 0 and 3 are both c0, and vertices 2 and 4 are both c2, so the two triangles
        // meet along the diagonal from c0 to c2.
        EXPECT_EQ(0.0f, v[face * 6].u);
        EXPECT_EQ(1.0f, v[face * 6].v);
        EXPECT_EQ(v[face * 6].x, v[face * 6 + 3].x);
        EXPECT_EQ(v[face * 6 + 2].y, v[face * 6 + 4].y);
    }
    // Three floats of position, four bytes of colour and two floats of texture coordinate make 24
    // bytes; the sphere's vertex has a three-float direction in place of the two, which makes 28.
    EXPECT_EQ(24u, sizeof(SkyboxGenerator::SixFaceVertex));
    EXPECT_EQ(28u, sizeof(SkyboxGenerator::CubemapSkyboxVertex));
}

TEST(SkyboxMeshes, TheSphereHas5040UnitVerticesDenserAroundTheHorizon)
{
    std::vector<SkyboxGenerator::CubemapSkyboxVertex> sphere;
    SkyboxGenerator::BuildCubemapSkyboxVertices(sphere);
    ASSERT_EQ(5040u, sphere.size());
    int band = 0, caps = 0;
    // The vertices are a plain triangle list with no index buffer, so each step of three is one
    // triangle: 5040 / 3 = 1680.
    for (size_t i = 0; i < sphere.size(); i += 3)
    {
        Vector3f centre(0, 0, 0);
        for (size_t k = i; k < i + 3; ++k)
        {
            EXPECT_NEAR(1.0f, Magnitude(sphere[k].position), 1e-5f) << k;
            EXPECT_EQ(sphere[k].position, sphere[k].direction);
            EXPECT_EQ(0xFFFFFFFFu, sphere[k].color);
            centre += sphere[k].position;
        }
        // No triangle is degenerate.
        const Vector3f n = Cross(sphere[i + 1].position - sphere[i].position, sphere[i + 2].position - sphere[i].position);
        // The cross product's length is twice the triangle's area, so it would be zero if two
        // corners coincided or all three lay on a line.
        EXPECT_GT(Magnitude(n), 0.0f) << i;
        (std::fabs(centre.y / 3.0f) <= 0.5f ? band : caps)++;
    }
    // Both regions span a height of 1; the band gets more triangles.
    EXPECT_EQ(1680, band + caps);
    // On a unit sphere, slices of equal height have equal area, so an even mesh would split the
    // triangles about in half. With 1680 in all, this asks for at least 1121 in the band.
    EXPECT_GT(band, 2 * caps);
}

TEST(SkyboxMeshes, TheCubeFaceTableIsOrthonormalAndLooksInward)
{
    const Vector3f faceDirections[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                        Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    for (int face = 0; face < 6; ++face)
    {
        const Vector3f* axes = kCubemapOrthoBases[face];
        // Faces run +x, -x, +y, -y, +z, -z, and the third axis points from the face back towards
        // the centre. For face 0 it is (-1, 0, 0).
        EXPECT_EQ(-faceDirections[face], axes[2]) << face;
        EXPECT_EQ(0.0f, Dot(axes[0], axes[1]));
        EXPECT_EQ(0.0f, Dot(axes[0], axes[2]));
        EXPECT_EQ(0.0f, Dot(axes[1], axes[2]));
    }
    // The +Z face: right is +x, down is -y.
    EXPECT_EQ(Vector3f(1, 0, 0), kCubemapOrthoBases[4][0]);
    EXPECT_EQ(Vector3f(0, -1, 0), kCubemapOrthoBases[4][1]);
}

TEST(SkyboxMeshes, BuffersAreMadeOnUseReleasedSafelyAndMadeAgain)
{
    {
        // Without a device nothing is made and releasing does nothing.
        KeepGfxDevices keep;
        // The null device is confined to this block, so that the guard is gone before the test
        // scope below sets up its own device.
        SetGfxDevice(nullptr);
        SkyboxGenerator::ReleaseSkyboxVertexBuffers();
        EXPECT_EQ(nullptr, SkyboxGenerator::GetSixFaceSkyboxVBO());
    }
    CameraTestScope scope;
    // The count belongs to the sphere's buffer, so it stays 0 until that buffer is first asked
    // for.
    EXPECT_EQ(0, SkyboxGenerator::GetCubemapSkyboxVertexCount());
    ASSERT_NE(nullptr, SkyboxGenerator::GetSixFaceSkyboxVBO());
    ASSERT_NE(nullptr, SkyboxGenerator::GetCubemapSkyboxVBO());
    // Asking again must hand back the same buffer; a new one for each call would also break the
    // count of two below.
    EXPECT_EQ(SkyboxGenerator::GetSixFaceSkyboxVBO(), SkyboxGenerator::GetSixFaceSkyboxVBO());
    EXPECT_EQ(5040, SkyboxGenerator::GetCubemapSkyboxVertexCount());
    EXPECT_EQ(2, scope.device.GetTotalVertexBufferCount(kGfxBufferLabelInternal));
    // The six faces take 36 * 24 = 864 bytes and the sphere 5040 * 28 = 141120, together 141984.
    EXPECT_EQ(864u + 5040u * 28u, scope.device.GetTotalVertexBufferBytes(kGfxBufferLabelInternal));
    SkyboxGenerator::ReleaseSkyboxVertexBuffers();
    // The second release finds nothing left to free and must change nothing.
    SkyboxGenerator::ReleaseSkyboxVertexBuffers();
    EXPECT_EQ(0, scope.device.GetTotalVertexBufferCount(kGfxBufferLabelInternal));
    EXPECT_EQ(0, SkyboxGenerator::GetCubemapSkyboxVertexCount());
    ASSERT_NE(nullptr, SkyboxGenerator::GetCubemapSkyboxVBO());
    EXPECT_EQ(5040, SkyboxGenerator::GetCubemapSkyboxVertexCount());
    // Only the sphere was asked for after the release, so the six-face buffer is not made along
    // with it.
    EXPECT_EQ(1, scope.device.GetTotalVertexBufferCount(kGfxBufferLabelInternal));
    // The generator's buffers outlast a single test, so they are given back while the scope's
    // device still exists.
    SkyboxGenerator::ReleaseSkyboxVertexBuffers();
}

// Makes the render settings the current manager, because the camera falls back on their sky
// material when it has none of its own.
class SkyboxCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = &m_Scope.objects.Make<RenderSettings>(CLASS_RenderSettings);
        m_Settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);
    }
    void TearDown() override
    {
        // The settings belong to the scope, which is destroyed after TearDown, so the context must
        // let go of them first. The sun flag is static and would carry over into the next test.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        Skybox::m_DisableSun = 0;
    }

    LightTestScope m_Scope;
    RenderSettings* m_Settings = nullptr;
};

// Steps one camera through each case of the choice: an enabled Skybox component that has a
// material wins, and otherwise the scene's material is used, which may be null.
TEST_F(SkyboxCameraTest, AnEnabledSkyboxWithAMaterialOverridesTheScenesSky)
{
    Material& sceneSky = m_Scope.objects.Make<Material>(CLASS_Material);
    Material& ownSky = m_Scope.objects.Make<Material>(CLASS_Material);
    Camera& camera = m_Scope.MakeCamera();
    EXPECT_EQ(nullptr, camera.GetSkyboxMaterial());
    m_Settings->SetSkyboxMaterial(&sceneSky);
    EXPECT_EQ(&sceneSky, camera.GetSkyboxMaterial());

    Skybox& skybox = m_Scope.objects.Make<Skybox>(CLASS_Skybox);
    // The component has to sit on the camera's own game object to count.
    camera.GetGameObject().AddComponentInternal(&skybox);
    // No material yet.
    EXPECT_EQ(&sceneSky, camera.GetSkyboxMaterial());
    skybox.SetMaterial(&ownSky);
    EXPECT_EQ(&ownSky, skybox.GetMaterial());
    EXPECT_EQ(&ownSky, camera.GetSkyboxMaterial());
    skybox.SetEnabled(false);
    EXPECT_EQ(&sceneSky, camera.GetSkyboxMaterial());
    skybox.SetEnabled(true);
    // A reference that names no material counts as none.
    skybox.m_CustomSkybox = PPtr<Object>(camera.GetInstanceID());
    // The stored ID is the camera's, so it refers to a live object of the wrong type; the lookup
    // gives null rather than a miscast pointer.
    EXPECT_EQ(nullptr, skybox.GetMaterial());
    EXPECT_EQ(&sceneSky, camera.GetSkyboxMaterial());
    skybox.SetMaterial(nullptr);
    // Setting null writes ID 0 over the camera's ID that was still stored.
    EXPECT_EQ(0, skybox.m_CustomSkybox.GetInstanceID());
}

TEST_F(SkyboxCameraTest, TheReferenceRoundTrips)
{
    Skybox& skybox = m_Scope.objects.Make<Skybox>(CLASS_Skybox);
    // Only the ID is compared after reading, so 42 need not belong to a real object.
    skybox.m_CustomSkybox = PPtr<Object>(42);
    skybox.SetEnabled(false);
    TypeTree tree;
    GenerateObjectTree(skybox, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    // The field is declared as a pointer to Object, but the type tree must still name it as a
    // pointer to Material.
    EXPECT_NE(std::string::npos, text.find("m_CustomSkybox Type:PPtr<Material>")) << text;
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(skybox);
    Skybox& read = m_Scope.objects.Make<Skybox>(CLASS_Skybox);
    // A new Skybox starts enabled, so the false seen after reading can only have come from the
    // bytes.
    EXPECT_TRUE(read.GetEnabled());
    // Reading must use up exactly as many bytes as were written.
    EXPECT_EQ(bytes.size(), ReadObjectFromBytes(read, bytes));
    EXPECT_EQ(42, read.m_CustomSkybox.GetInstanceID());
    EXPECT_FALSE(read.GetEnabled());
}

TEST_F(SkyboxCameraTest, TheSunAndLightingStateSkyboxShadersSee)
{
    Camera& camera = m_Scope.MakeCamera();
    GfxDevice& device = m_Scope.device;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // The names are set up before they are looked up below.
    InitializeBuiltinShaderParamNames();
    std::vector<int> shIndices;
    for (const char* name : {"orvik_SHAr", "orvik_SHAg", "orvik_SHAb", "orvik_SHBr", "orvik_SHBg", "orvik_SHBb", "orvik_SHC"})
    {
        int index = -1;
        ASSERT_TRUE(IsVectorBuiltinParam(name, &index));
        shIndices.push_back(index);
    }
    const auto check = [&](const Vector4f& position, const Vector4f& color)
    {
        // Filled with ones first, so that the zeros found afterwards prove that SetupSun wrote
        // them.
        for (int index : shIndices)
            values.SetVectorParam(index, Vector4f(1, 1, 1, 1));
        // Earlier calls are dropped, so the count of DisableLights below covers this one SetupSun
        // alone.
        m_Scope.device.ClearCalls();
        Skybox::SetupSun(camera, device);
        const Vector4f actual = values.GetVectorParam(kShaderVecWorldSpaceLightPos0);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(position[i], actual[i], 1e-6f) << i;
        EXPECT_EQ(color, values.GetVectorParam(kShaderVecLightColor0));
        for (int index : shIndices)
            EXPECT_EQ(Vector4f(0, 0, 0, 0), values.GetVectorParam(index)) << index;
        EXPECT_EQ(1, m_Scope.device.CountCalls("DisableLights"));
    };
    // No sun.
    check(Vector4f(0, 0, -1, 0), Vector4f(0, 0, 0, 0));
    // The brightest directional light, facing down: the direction towards it
    // is up, its colour times its intensity.
    Light& sun = m_Scope.MakeLight(kLightDirectional, Vector3f::zero, AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.57079633f));
    // The factors are powers of two, so the products are exact and can be compared for equality:
    // 0.5 * 2 = 1, 0.25 * 2 = 0.5, 0.125 * 2 = 0.25. Alpha is scaled as well.
    sun.SetColor(ColorRGBAf(0.5f, 0.25f, 0.125f, 0.5f));
    sun.SetIntensity(2.0f);
    check(Vector4f(0, 1, 0, 0), Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    // During a reflection-probe capture: black, the direction kept.
    Skybox::m_DisableSun = 1;
    // The light is still in the scene, so only its colour goes to zero, alpha included.
    check(Vector4f(0, 1, 0, 0), Vector4f(0, 0, 0, 0));
}
} // namespace
