// The renderer probe helpers: which renderers are probe-lit, the fixed and
// interpolated probe lighting (with the anchor and the renderer's last
// tetrahedron), the SH constants of a node; and a sphere drawn with a
// probe-lit shader between red and blue probes on the GL device, directly and
// through the device client with and without its render thread.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightProbeQueries.h"
#include "Runtime/Camera/LightProbes.h"
#include "Testing/CameraFrameTestSupport.h"
#include "Testing/LightTestSupport.h"
#include "Testing/LitSceneTestSupport.h"
#include "Runtime/Camera/VisibleNode.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSupport.h"
#include "Tools/LightProbeWriter/LightProbeWriter.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// Eight probes on the corners of a cube of side 2 around the origin: red on
// the -x side, blue on the +x side. Red is lit from -x, blue from +x, on top
// of a dim ambient term.
struct RedBlueProbes
{
    // Order matters here: the tetrahedra are built from the positions first, the coefficients go
    // in next, and the settings are installed in the manager context last, so a lookup through the
    // context finds complete probes.
    RedBlueProbes()
    {
        std::vector<Vector3f> positions;
        // The three low bits of i pick the signs of x, y and z, so i = 5 (binary 101) lands at (1,
        // -1, 1). Even probes sit at x = -1 and odd ones at x = +1.
        for (int i = 0; i < 8; ++i)
            positions.push_back(Vector3f((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f));
        LightProbes::LightProbeData data;
        std::string error;
        EXPECT_TRUE(LightProbeWriter::Build(positions.data(), 8, data, error)) << error;
        probes = static_cast<LightProbes*>(Object::Produce(CLASS_LightProbes, 0, kMemBaseObject, kCreateRegistered));
        probes->SetLightProbeData(data);
        std::vector<SphericalHarmonicsL2> sh(8);
        for (int i = 0; i < 8; ++i)
        {
            // Bit 0 chose the sign of x above, so an even index is a probe on the red side.
            const bool red = (i & 1) == 0;
            // The two Add calls accumulate, so each probe has to start from zero.
            sh[i].SetZero();
            sh[i].AddAmbientLight(red ? ColorRGBAf(0.2f, 0.0f, 0.0f, 1.0f) : ColorRGBAf(0.0f, 0.0f, 0.2f, 1.0f));
            sh[i].AddDirectionalLight(Vector3f(red ? -1.0f : 1.0f, 0.0f, 0.0f),
                                      red ? ColorRGBAf(1.6f, 0.1f, 0.1f, 1.0f) : ColorRGBAf(0.1f, 0.1f, 1.6f, 1.0f));
        }
        probes->SetBakedCoefficients(sh.data(), 8);
        settings = static_cast<LightmapSettings*>(Object::Produce(CLASS_LightmapSettings, 0, kMemBaseObject, kCreateRegistered));
        EXPECT_NE(nullptr, settings);
        settings->SetLightProbes(probes);
        EXPECT_TRUE(settings->AreLightProbesBaked() && settings->HasLightProbeTetrahedra());
        // The context's previous pointer has to be read before it is replaced, since the
        // destructor puts it back.
        saved = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
        // In gamma space the lookups convert each probe first; linear space lets the tests compare
        // results with the raw baked values.
        colorSpace.Set(kLinearColorSpace);
    }
    // The old pointer goes back before anything is destroyed, so the context never names a dead
    // settings object. The settings go before the probes they refer to.
    ~RedBlueProbes()
    {
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, saved);
        DestroySingleObject(settings);
        DestroySingleObject(probes);
    }
    LightProbes* probes = nullptr;
    LightmapSettings* settings = nullptr;
    Object* saved = nullptr;
    ScopedColorSpace colorSpace;
};

// The constant term of channel ch for probes of red weight w (1 at x = -1).
float ConstantTerm(const RedBlueProbes& p, int ch, float redWeight)
{
    // The coefficients hold nine values per channel, so channel 2 starts at index 18. Probe 0
    // stands for the whole red side and probe 1 for the blue one. As the four probes of a side are
    // alike, the blend depends on x alone, with a red weight of (1 - x) / 2, whichever tetrahedra
    // the cube was cut into.
    return redWeight * p.probes->GetBakedCoefficients()[0].sh[ch * 9] + (1.0f - redWeight) * p.probes->GetBakedCoefficients()[1].sh[ch * 9];
}

// The extent is small and the same in every test; the expected values depend on the centre only.
AABB BoundsAt(const Vector3f& centre)
{
    return AABB(centre, Vector3f(0.1f, 0.1f, 0.1f));
}

class LightProbeQueries : public ::testing::Test
{
protected:
    // Takes 0xFFFF as the table's spelling of "no lightmap" and hands the setters -1 for it. Other
    // values, 0xFFFD among them, go through unchanged.
    SceneTestRenderer& MakeRenderer(int usage, int staticLightmap = 0xFFFF, int dynamicLightmap = 0xFFFF)
    {
        SceneTestRenderer& renderer = m_Objects.Make<SceneTestRenderer>(kSceneTestRendererClassID);
        renderer.SetLightProbeUsage(usage);
        renderer.SetLightmapIndexIntNoDirty(staticLightmap == 0xFFFF ? -1 : staticLightmap, kStaticLightmap);
        renderer.SetLightmapIndexIntNoDirty(dynamicLightmap == 0xFFFF ? -1 : dynamicLightmap, kDynamicLightmap);
        return renderer;
    }
    SceneTestObjects m_Objects;
};
} // namespace

// Usage 1 answers to the blend switch and usage 2 to the fixed one; usages 0 and 3 stay unlit even
// with both on. A lightmap of either kind rules probes out, and 0xFFFD, just below the two "none"
// values, still counts as a lightmap.
TEST_F(LightProbeQueries, ProbeLitNeedsTheUsagesSwitchAndNoLightmap)
{
    struct Case
    {
        int usage;
        bool blend, fixed;
        int staticLightmap, dynamicLightmap;
        bool expected;
    };
    const Case cases[] = {
        {1, true, false, 0xFFFF, 0xFFFF, true},  {1, false, true, 0xFFFF, 0xFFFF, false}, {2, false, true, 0xFFFF, 0xFFFF, true},
        {2, true, false, 0xFFFF, 0xFFFF, false}, {0, true, true, 0xFFFF, 0xFFFF, false},  {3, true, true, 0xFFFF, 0xFFFF, false},
        {1, true, true, 0, 0xFFFF, false},       {1, true, true, 0xFFFF, 3, false},       {2, true, true, 0xFFFD, 0xFFFF, false},
    };
    for (const Case& c : cases)
    {
        SceneTestRenderer& renderer = MakeRenderer(c.usage, c.staticLightmap, c.dynamicLightmap);
        EXPECT_EQ(c.expected, IsUsingLightProbesForRendering(renderer, c.blend, c.fixed))
            << "usage " << c.usage << " switches " << c.blend << c.fixed << " lightmaps " << c.staticLightmap << " " << c.dynamicLightmap;
    }
    // The index 0xFFFE also means no lightmap.
    SceneTestRenderer& renderer = MakeRenderer(1);
    // With usage 1 and the blend switch on the renderer is probe-lit, so a false result here could
    // come only from the index.
    renderer.SetLightmapIndexIntNoDirty(0xFFFE, kStaticLightmap);
    EXPECT_TRUE(IsUsingLightProbesForRendering(renderer, true, false));
}

// Each step moves the sample to an x with a different red weight, so a result left over from the
// step before would not pass.
TEST_F(LightProbeQueries, BlendedProbesAreSampledAtTheAnchorOrTheBoundsCentre)
{
    RedBlueProbes probes;
    SceneTestRenderer& renderer = MakeRenderer(1);
    SphericalHarmonicsL2 sh;
    ASSERT_TRUE(GetLightProbeCoefficients(renderer, BoundsAt(Vector3f(-0.5f, 0.2f, 0.1f)), sh));
    // At x = -0.5 the red weight is (1 + 0.5) / 2 = 0.75; y and z play no part.
    EXPECT_NEAR(ConstantTerm(probes, 0, 0.75f), sh.sh[0], 1e-4f);
    EXPECT_NEAR(ConstantTerm(probes, 2, 0.75f), sh.sh[18], 1e-4f);
    EXPECT_GE(renderer.GetLightProbeCellIndex(), 0) << "the renderer keeps the tetrahedron it was found in";

    // A live anchor moves the sample point; a destroyed one or a reference
    // to something that is not a transform falls back to the bounds' centre.
    Orvik::GameObject& anchorObject = m_Objects.MakeGameObject();
    anchorObject.GetComponent<Transform>().SetPosition(Vector3f(0.5f, 0.0f, 0.0f));
    // The bounds stay at x = -0.5, which would give 0.75. Only sampling at the anchor's x = 0.5
    // gives the expected 0.25.
    renderer.SetProbeAnchor(PPtr<Transform>(&anchorObject.GetComponent<Transform>()));
    ASSERT_TRUE(GetLightProbeCoefficients(renderer, BoundsAt(Vector3f(-0.5f, 0.2f, 0.1f)), sh));
    EXPECT_NEAR(ConstantTerm(probes, 0, 0.25f), sh.sh[0], 1e-4f);

    Orvik::GameObject& doomed = m_Objects.MakeGameObject();
    // The reference is taken while the transform is alive, so that it names an object that existed
    // and is gone by the time of the lookup.
    PPtr<Transform> destroyed(&doomed.GetComponent<Transform>());
    m_Objects.Destroy(doomed);
    renderer.SetProbeAnchor(destroyed);
    ASSERT_TRUE(GetLightProbeCoefficients(renderer, BoundsAt(Vector3f(0.0f, 0.0f, 0.0f)), sh));
    EXPECT_NEAR(ConstantTerm(probes, 0, 0.5f), sh.sh[0], 1e-4f);

    PPtr<Transform> notATransform;
    // The id belongs to a live object of another class, so a check that the object merely exists
    // would not be enough.
    notATransform.SetInstanceID(probes.probes->GetInstanceID());
    renderer.SetProbeAnchor(notATransform);
    ASSERT_TRUE(GetLightProbeCoefficients(renderer, BoundsAt(Vector3f(-1.0f, 0.0f, 0.0f)), sh));
    EXPECT_NEAR(ConstantTerm(probes, 0, 1.0f), sh.sh[0], 1e-4f);
}

// With usage 2 the renderer's cell index is read as the index of a probe, not of a tetrahedron,
// and the position is ignored.
TEST_F(LightProbeQueries, FixedProbeAndOtherUsages)
{
    RedBlueProbes probes;
    SphericalHarmonicsL2 sh;
    SceneTestRenderer& fixed = MakeRenderer(2);
    fixed.GetLightProbeCellIndex() = 1;
    // The bounds lie on the red side while probe 1 is blue, so equality with probe 1 shows that
    // the position had no say.
    ASSERT_TRUE(GetLightProbeCoefficients(fixed, BoundsAt(Vector3f(-1.0f, 0.0f, 0.0f)), sh));
    EXPECT_EQ(probes.probes->GetBakedCoefficients()[1], sh);
    // One below the range, one past the eight probes, and a value far outside.
    for (int index : {-1, 8, 1 << 30})
    {
        fixed.GetLightProbeCellIndex() = index;
        EXPECT_FALSE(GetLightProbeCoefficients(fixed, BoundsAt(Vector3f(0.0f, 0.0f, 0.0f)), sh)) << index;
    }

    for (int usage : {0, -1, 3})
    {
        SceneTestRenderer& off = MakeRenderer(usage);
        sh.SetZero();
        // A marker value: after a failed lookup it must still be there, as callers may have put a
        // fallback in the output beforehand.
        sh.sh[4] = 7.0f;
        EXPECT_FALSE(GetLightProbeCoefficients(off, BoundsAt(Vector3f(0.0f, 0.0f, 0.0f)), sh)) << usage;
        EXPECT_EQ(7.0f, sh.sh[4]) << "untouched, usage " << usage;
    }
}

// The same node is asked with the switch off, with it on, and then with a renderer that takes no
// probes; the first and last must return the ambient term exactly.
TEST_F(LightProbeQueries, SHConstantsAreTheProbesOnlyWithTheSwitchOnAndProbesFound)
{
    RedBlueProbes probes;
    SphericalHarmonicsL2 ambient;
    ambient.SetZero();
    ambient.AddAmbientLight(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
    VisibleNode node;
    node.transformInfo.worldAABB = BoundsAt(Vector3f(0.5f, 0.0f, 0.0f));
    node.renderer = &MakeRenderer(1);
    SphericalHarmonicsL2 out;
    GetAmbientAndLightProbeSHConstants(node, ambient, false, out);
    EXPECT_EQ(ambient, out);
    GetAmbientAndLightProbeSHConstants(node, ambient, true, out);
    // The ambient term has blue in it too, so a match with the probes' value alone shows that they
    // replace the ambient rather than add to it.
    EXPECT_NEAR(ConstantTerm(probes, 2, 0.25f), out.sh[18], 1e-4f);
    node.renderer = &MakeRenderer(0);
    GetAmbientAndLightProbeSHConstants(node, ambient, true, out);
    EXPECT_EQ(ambient, out);
}

namespace
{
const int kProbeSphereSize = 64;

// A probe-lit sphere at the origin between the red and blue probes, seen
// along +z.
struct ProbeLitScene
{
    // The renderer gets its mesh, material and probe usage before its object is activated, and the
    // renderers are updated last, once the whole scene is in place.
    explicit ProbeLitScene(LightTestScope& scope)
    {
        std::ifstream in(SourceTreePath("Runtime/Camera/Tests/Data/ProbeLit.shader"));
        std::stringstream text;
        text << in.rdbuf();
        shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(text.str());
        sphere = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        BuildLitTestSphere(*sphere);
        material = Material::CreateMaterial(*shader, 0);

        Orvik::GameObject& go = scope.objects.MakeGameObject(false);
        renderer = &scope.objects.Make<MeshRenderer>(CLASS_MeshRenderer);
        go.AddComponentInternal(renderer);
        renderer->SetSharedMesh(PPtr<Mesh>(sphere));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(material), 0);
        renderer->SetLightProbeUsage(1);
        go.Activate();

        // Looking along +z from z = -1.6 puts -x on the left of the picture, which the colour
        // checks count on.
        camera = &scope.MakeCamera(Vector3f(0.0f, 0.0f, -1.6f));
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
        camera->SetFov(50.0f);
        GetRenderManager().UpdateAllRenderers();
    }
    // Device data and cached passes are released while the mesh and material still exist, and both
    // objects are deactivated before the material, shader and mesh they draw with are destroyed.
    ~ProbeLitScene()
    {
        sphere->UnloadFromGfxDevice();
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        renderer->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        camera->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        DestroySingleObject(material);
        DestroySingleObject(shader);
        DestroySingleObject(sphere);
    }
    std::vector<uint8_t> Draw() { return DrawCameraFrame(*camera, kProbeSphereSize); }

    // The destructor destroys the shader, mesh and material; the renderer and camera were made
    // through the scope and are only deactivated here.
    Shader* shader = nullptr;
    Mesh* sphere = nullptr;
    Material* material = nullptr;
    MeshRenderer* renderer = nullptr;
    Camera* camera = nullptr;
};

class LightProbeGLTest : public LightGLFixture<kProbeSphereSize>
{
};
} // namespace

TEST_F(LightProbeGLTest, AProbeLitSphereBetweenRedAndBlueProbes)
{
    // Declared outside the lambda, so the probes outlive each scene drawn with them.
    RedBlueProbes probes;
    const std::vector<uint8_t> direct = DrawDirectlyAndThroughClient(
        [this]
        {
            // The scene is built anew on each call and torn down after its draw, so no mesh or
            // material carries over between the ways of drawing.
            ProbeLitScene scene(*m_Scope);
            return scene.Draw();
        });
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/ProbeLitSphere.png", direct.data(), kProbeSphereSize, kProbeSphereSize, 4, 16);
    // The side facing -x (the left of the picture, the camera looking along
    // +z) is red, the other blue.
    const uint8_t* left = direct.data() + (32 * kProbeSphereSize + 14) * 4;
    // Row 32 is the middle of the picture, and columns 14 and 50 lie 18 pixels either side of
    // column 32. At four bytes a pixel the left sample starts at byte (32 * 64 + 14) * 4 = 8248.
    const uint8_t* right = direct.data() + (32 * kProbeSphereSize + 50) * 4;
    // The bytes are promoted to int before 60 is added, so a bright channel cannot wrap around.
    EXPECT_GT(left[0], left[2] + 60);
    EXPECT_GT(right[2], right[0] + 60);
}
