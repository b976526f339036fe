// The change-hash recipes against the Python oracle (Data/gi_hashes.py, a
// second implementation written from the recipes' description): the lights,
// environments and materials of its table are built here from real objects
// and must hash bit for bit alike. Then what the table's pairs show (a turned
// light changes, a moved directional light keeps its hash, ...) and the
// quantisation's edges, saturation and NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/GI/GIHashes.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/OrvikPropertySheet.h"

namespace
{
Kromel::FastPropertyName Prop(const char* text)
{
    return Kromel::FastPropertyName(text);
}

// One row of light inputs. The name doubles as the key into the oracle's table, so renaming a row
// here breaks the lookup. Type 0 is the spot, 1 the directional and 2 the point light; the
// rotation is given as an axis and degrees. Colour is absent because Make gives each light the
// same one.
struct LightCase
{
    const char* name;
    int type;
    Vector3f position;
    Vector3f axis;
    float degrees;
    float range, spot, intensity, bounce;
    int shadows;
};

const Vector3f kX(1, 0, 0), kY(0, 1, 0);
// The moved and turned rows each differ from their base row in a single input: the position, or
// the angle by a quarter turn (50 to 140 degrees for the directional light). Changing a second
// value in such a row would make the comparisons between pairs meaningless.
const LightCase kLights[] = {
    {"light_point", 2, Vector3f(0, 0, 0), kY, 0.0f, 10.0f, 30.0f, 1.0f, 1.0f, 0},
    {"light_point_moved", 2, Vector3f(1, 0, 0), kY, 0.0f, 10.0f, 30.0f, 1.0f, 1.0f, 0},
    {"light_point_turned", 2, Vector3f(0, 0, 0), kY, 90.0f, 10.0f, 30.0f, 1.0f, 1.0f, 0},
    {"light_spot_range", 0, Vector3f(2, 3, -4), kX, 30.0f, 5.0f, 45.0f, 1.0f, 1.0f, 2},
    {"light_directional", 1, Vector3f(0, 0, 0), kX, 50.0f, 10.0f, 30.0f, 0.75f, 0.5f, 1},
    {"light_directional_moved", 1, Vector3f(5, 3, -2), kX, 50.0f, 10.0f, 30.0f, 0.75f, 0.5f, 1},
    {"light_directional_turned", 1, Vector3f(0, 0, 0), kX, 140.0f, 10.0f, 30.0f, 0.75f, 0.5f, 1},
};

// Holds what the oracle comparisons share: the expected hashes, loaded once for the suite, and a
// scene that googletest builds anew with the fixture for each test, so objects and settings of one
// test do not reach the next.
class GIHashes : public ::testing::Test
{
protected:
    // The oracle runs once here rather than per test; the tests read its table and do not change
    // it.
    static void SetUpTestSuite() { s_Oracle = new std::map<std::string, std::string>(RunGIHashOracle()); }
    static void TearDownTestSuite()
    {
        delete s_Oracle;
        s_Oracle = nullptr;
    }

    // A missing name yields a text that no hash string can equal, so a comparison with a computed
    // hash fails with the reason in its message instead of dereferencing the end iterator.
    static std::string Expected(const char* name)
    {
        auto found = s_Oracle->find(name);
        return found != s_Oracle->end() ? found->second : std::string("missing from the oracle: ") + name;
    }

    // Adds a new light to the scene on each call and copies the row into it. The colour has three
    // different channels, so a hash that mixed up their order would not match.
    Light& Make(const LightCase& c)
    {
        Light& light = scene.MakeLight(c.type, c.position, c.axis, c.degrees);
        light.SetRange(c.range);
        light.SetSpotAngle(c.spot);
        light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
        light.SetIntensity(c.intensity);
        light.SetBounceIntensity(c.bounce);
        light.SetShadows(c.shadows);
        return light;
    }

    // A material without a shader holding exactly the given saved properties.
    Material& MakeMaterial(uint32_t flags, const char* keywords)
    {
        Material& material = scene.objects.Make<Material>(CLASS_Material);
        material.AwakeFromLoad(kAwakeCreatedFromCode);
        OrvikPropertySheet& sheet = material.GetSavedProperties();
        // Emptied after AwakeFromLoad, so that entries present by then cannot enter the hash next
        // to those a test adds.
        sheet.m_TexEnvs.clear();
        sheet.m_Floats.clear();
        sheet.m_Colors.clear();
        material.SetGlobalIlluminationFlags(static_cast<MaterialGlobalIlluminationFlags>(flags));
        material.SetShaderKeywords(std::string(keywords));
        return material;
    }
    static void AddTexEnv(Material& material, const char* name, Vector2f scale, Vector2f offset, Texture* texture = nullptr)
    {
        // Indexing by name creates the entry or reuses it, so a second call with the same name
        // replaces scale, offset and texture together. The swapped-texture test relies on this.
        OrvikPropertySheet::OrvikTexEnv& env = material.GetSavedProperties().m_TexEnvs[Prop(name)];
        env.m_Scale = scale;
        env.m_Offset = offset;
        env.m_Texture = PPtr<Texture>(texture);
    }

    // Both values of colorFirst give the same three properties with the same values; what differs
    // is whether the colour is inserted before or after the other two. The hash must not depend on
    // that.
    Material& MakePropsMaterial(const char* keywords, bool colorFirst)
    {
        Material& material = MakeMaterial(1, keywords);
        OrvikPropertySheet& sheet = material.GetSavedProperties();
        if (colorFirst)
            sheet.m_Colors[Prop("_Color")] = ColorRGBAf(1, 0, 0, 1);
        AddTexEnv(material, "_MainTex", Vector2f(2, 3), Vector2f(0.5f, 0.25f));
        sheet.m_Floats[Prop("_Gloss")] = 0.5f;
        if (!colorFirst)
            sheet.m_Colors[Prop("_Color")] = ColorRGBAf(1, 0, 0, 1);
        return material;
    }

    Material& MakeSkyMaterial()
    {
        // Differs from the property material in its flags (4 instead of 1) and in having no
        // keywords.
        Material& material = MakeMaterial(4, "");
        AddTexEnv(material, "_FrontTex", Vector2f(1, 1), Vector2f(0, 0));
        material.GetSavedProperties().m_Floats[Prop("_Exposure")] = 1.25f;
        material.GetSavedProperties().m_Colors[Prop("_Tint")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
        return material;
    }

    // Sets up the inputs of the environment cases. Mode, intensity and sky colour vary; equator,
    // ground and reflection resolution stay fixed. Where a fixed value enters a hash it has to
    // agree with the oracle's, so it cannot be changed on this side alone.
    void SetEnvironment(int mode, float intensity, const ColorRGBAf& sky)
    {
        RenderSettings& settings = *scene.renderSettings;
        settings.SetAmbientMode(mode);
        settings.SetAmbientIntensity(intensity);
        settings.SetAmbientSkyColor(sky);
        settings.SetAmbientEquatorColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
        settings.SetAmbientGroundColor(ColorRGBAf(0.05f, 0.1f, 0.15f, 1.0f));
        settings.SetDefaultReflectionResolution(128);
    }

    // A pointer to a heap map, created and deleted by the suite's set-up and tear-down, so its
    // lifetime does not hang on static initialisation order.
    static std::map<std::string, std::string>* s_Oracle;
    GITestScene scene;
};
std::map<std::string, std::string>* GIHashes::s_Oracle = nullptr;

const ColorRGBAf kSky(0.2f, 0.4f, 0.6f, 1.0f);

TEST_F(GIHashes, LightsMatchTheOracle)
{
    for (const LightCase& c : kLights)
    {
        SCOPED_TRACE(c.name);
        // The hash is taken right after the light is made; lights from earlier rows are still in
        // the scene and must not influence it.
        EXPECT_EQ(Expected(c.name), Hash128ToString(ComputeHashForLight(Make(c))));
    }
    // What the table's pairs show.
    EXPECT_NE(Expected("light_point"), Expected("light_point_turned"));
    // A point light's hash covers position and rotation alike, even though turning it does not
    // change what it lights.
    EXPECT_NE(Expected("light_point"), Expected("light_point_moved"));
    // For a directional light the position is left out, from (0, 0, 0) to (5, 3, -2) without
    // effect, while the rotation still counts.
    EXPECT_EQ(Expected("light_directional"), Expected("light_directional_moved"));
    EXPECT_NE(Expected("light_directional"), Expected("light_directional_turned"));
}

TEST_F(GIHashes, LightHashIgnoresCookieMaskAndLightmappingAndFollowsTheTransform)
{
    Light& light = Make(kLights[0]);
    const Hash128 before = ComputeHashForLight(light);
    // Culling mask, lightmapping and render mode are changed together, and the hash must stay what
    // it was.
    light.SetCullingMask(0x5);
    light.SetLightmapping(2);
    light.SetRenderMode(1);
    EXPECT_EQ(before, ComputeHashForLight(light));
    // This position is the one difference between the first two table rows, so the light now has
    // to hash as light_point_moved. That also shows the hash reads the transform's present state
    // and not one remembered from the first call.
    light.GetTransform().SetPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(Expected("light_point_moved"), Hash128ToString(ComputeHashForLight(light)));
}

TEST_F(GIHashes, MaterialsMatchTheOracle)
{
    EXPECT_EQ(Expected("material_props"), Hash128ToString(gi::ComputeAllPropsHash(&MakePropsMaterial("KEY_A KEY_B", false))));
    EXPECT_EQ(Expected("material_props_reordered"), Hash128ToString(gi::ComputeAllPropsHash(&MakePropsMaterial("KEY_A KEY_B", true))));
    EXPECT_EQ(Expected("material_keywords"), Hash128ToString(gi::ComputeAllPropsHash(&MakePropsMaterial("KEY_A KEY_C", false))));
    EXPECT_EQ(Expected("material_sky"), Hash128ToString(gi::ComputeAllPropsHash(&MakeSkyMaterial())));
    // Same properties, other insertion order: equal hashes. The next check changes one keyword,
    // KEY_B to KEY_C, and expects a difference.
    EXPECT_EQ(Expected("material_props"), Expected("material_props_reordered"));
    EXPECT_NE(Expected("material_props"), Expected("material_keywords"));
    // A null material is valid input and gives the zero hash.
    EXPECT_EQ(Hash128(), gi::ComputeAllPropsHash(nullptr));
}

TEST_F(GIHashes, ASwappedTextureAtEqualPlacementKeepsTheMaterialHash)
{
    Material& material = MakePropsMaterial("KEY_A KEY_B", false);
    const Hash128 before = gi::ComputeAllPropsHash(&material);
    Texture2D& texture = scene.objects.Make<Texture2D>(CLASS_Texture2D);
    // The entry had no texture before; now it has one at the same scale and offset. The hash
    // covers the placement and not which texture is placed.
    AddTexEnv(material, "_MainTex", Vector2f(2, 3), Vector2f(0.5f, 0.25f), &texture);
    EXPECT_EQ(before, gi::ComputeAllPropsHash(&material));
    // Moving the offset from (0.5, 0.25) to (0.5, 0.5) is enough to change the hash, so the
    // equality above is not due to texture entries being skipped.
    AddTexEnv(material, "_MainTex", Vector2f(2, 3), Vector2f(0.5f, 0.5f), &texture);
    EXPECT_NE(before, gi::ComputeAllPropsHash(&material));
    // Without a meta pass the meta-pass hash is zero, properties or not.
    EXPECT_EQ(Hash128(), gi::ComputeMetaPassHash(&material));
}

TEST_F(GIHashes, EnvironmentsMatchTheOracle)
{
    struct EnvCase
    {
        const char* name;
        int mode;
        float intensity;
        ColorRGBAf sky;
        int space;
        bool gradient;
    };
    // The last row repeats env_gradient with the flag off: mode, intensity, sky and colour space
    // are equal, so the argument to ComputeEnvironmentLightingHash alone tells them apart.
    const EnvCase cases[] = {
        {"env_intensity0", 3, 0.0f, kSky, kGammaColorSpace, false},
        {"env_fixed_black", 3, 1.5f, ColorRGBAf(0, 0, 0, 1), kGammaColorSpace, false},
        {"env_fixed_sky", 3, 1.5f, kSky, kGammaColorSpace, false},
        {"env_fixed_sky_linear", 3, 1.5f, kSky, kLinearColorSpace, false},
        {"env_gradient", 1, 1.5f, kSky, kGammaColorSpace, true},
        {"env_gradient_linear", 1, 1.5f, kSky, kLinearColorSpace, true},
        {"env_gradient_as_sky", 1, 1.5f, kSky, kGammaColorSpace, false},
    };
    for (const EnvCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.colorSpace.Set(c.space);
        SetEnvironment(c.mode, c.intensity, c.sky);
        EXPECT_EQ(Expected(c.name), Hash128ToString(ComputeEnvironmentLightingHash(c.gradient)));
    }
    EXPECT_EQ(Hash128ToString(Hash128()), Expected("env_intensity0"));
    // Zero stands for an environment without light. It comes from intensity 0 and also from a
    // black sky at intensity 1.5, where the alpha of 1 does not count.
    EXPECT_EQ(Hash128ToString(Hash128()), Expected("env_fixed_black"));
    EXPECT_NE(Hash128ToString(Hash128()), Expected("env_fixed_sky"));
    // The colour space leaves the fixed sky's hash alone but changes the gradient's, as the next
    // check shows.
    EXPECT_EQ(Expected("env_fixed_sky"), Expected("env_fixed_sky_linear"));
    EXPECT_NE(Expected("env_gradient"), Expected("env_gradient_linear"));
}

TEST_F(GIHashes, SkyboxEnvironmentsAndProbesMatchTheOracle)
{
    Material& sky = MakeSkyMaterial();
    SetEnvironment(0, 1.5f, kSky);
    // The same material serves both colour spaces below, so differences between the plain and the
    // _linear entries come from the colour space.
    scene.renderSettings->SetSkyboxMaterial(&sky);
    for (int space : {kGammaColorSpace, kLinearColorSpace})
    {
        scene.colorSpace.Set(space);
        const std::string suffix = space == kLinearColorSpace ? "_linear" : "";
        SCOPED_TRACE(suffix);
        EXPECT_EQ(Expected(("env_skybox" + suffix).c_str()), Hash128ToString(ComputeEnvironmentLightingHash(false)));
        EXPECT_EQ(Expected(("skyprobe_skybox" + suffix).c_str()), Hash128ToString(ComputeSkyboxProbeHash()));
        EXPECT_EQ(Expected(("ambientprobe_skybox" + suffix).c_str()), Hash128ToString(ComputeAmbientProbeHash()));
    }
    EXPECT_NE(Expected("env_skybox"), Expected("env_skybox_linear"));
    EXPECT_NE(Expected("ambientprobe_skybox"), Expected("ambientprobe_skybox_linear"));

    // A sun turned a quarter about the up axis: the sky's direction follows it.
    scene.colorSpace.Set(kGammaColorSpace);
    Light& sun = scene.MakeLight(1, Vector3f(3, 4, 5), kY, 90.0f);
    scene.renderSettings->m_Sun = PPtr<Object>(sun.GetInstanceID());
    EXPECT_EQ(Expected("env_skybox_sun"), Hash128ToString(ComputeEnvironmentLightingHash(false)));
    // The sun is unset before it is destroyed, so the cases below run without a sun reference.
    scene.renderSettings->m_Sun = PPtr<Object>();
    scene.objects.Destroy(sun);

    // A sky that cannot be resolved any more falls back to the fixed sky.
    scene.objects.Destroy(sky);
    EXPECT_EQ(Expected("env_skybox_unresolved"), Hash128ToString(ComputeEnvironmentLightingHash(false)));
    // The two agree because SetEnvironment was called above with intensity 1.5 and kSky, the
    // values of the env_fixed_sky row, although the mode here is 0 and not 3.
    EXPECT_EQ(Expected("env_fixed_sky"), Expected("env_skybox_unresolved"));
    EXPECT_EQ(Expected("skyprobe_skybox_unresolved"), Hash128ToString(ComputeSkyboxProbeHash()));
    EXPECT_EQ(Expected("ambientprobe_skybox_unresolved"), Hash128ToString(ComputeAmbientProbeHash()));
}

TEST_F(GIHashes, SettingsRecordsAndTexturePlacementMatchTheOracle)
{
    EXPECT_EQ(Expected("compositor_default"), Hash128ToString(CompositorSettings::ComputeHash(CompositorSettings())));
    EXPECT_EQ(Expected("lightprobe_compositor_default"),
              Hash128ToString(LightProbeCompositorSettings::ComputeHash(LightProbeCompositorSettings())));
    TextureST placed;
    placed.scale = Vector2f(2, 3);
    placed.offset = Vector2f(0.5f, 0.25f);
    EXPECT_EQ(Expected("texturest_scaled"), Hash128ToString(ComputeHash(placed)));
    // Setting the texture pointer leaves the expected hash unchanged: scale and offset count, the
    // texture does not.
    placed.texture = &scene.objects.Make<Texture2D>(CLASS_Texture2D);
    EXPECT_EQ(Expected("texturest_scaled"), Hash128ToString(ComputeHash(placed)));
}

TEST(GIQuantisation, TruncatesTowardZeroAfterAddingAHalf)
{
    const struct
    {
        float value;
        int32_t expected;
    } cases[] = {{-0.0014f, 0}, {0.0004f, 0}, {-0.0016f, -1}, {0.0014f, 1}, {1.0f, 1000}, {-2.5f, -2499}, {0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, QuantiseForHash(c.value)) << c.value;
    // Values the conversion cannot represent saturate; NaN is 0.
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), QuantiseForHash(1e30f));
    EXPECT_EQ(std::numeric_limits<int32_t>::min(), QuantiseForHash(-1e30f));
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), QuantiseForHash(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(0, QuantiseForHash(std::numeric_limits<float>::quiet_NaN()));
}

TEST(GIQuantisation, VectorAndMatrixHashesOfUnrepresentableValues)
{
    // Against the oracle's fold of (0, 0, -1).
    const std::map<std::string, std::string> oracle = RunGIHashOracle();
    // By component: -1.4 + 0.5 = -0.9 gives 0, 0.4 + 0.5 = 0.9 gives 0, and -1.6 + 0.5 = -1.1
    // gives -1.
    EXPECT_EQ(oracle.at("vector_quantised_expected"), Hash128ToString(QuantisedVectorHash(Vector3f(-0.0014f, 0.0004f, -0.0016f))));
    EXPECT_EQ(oracle.at("vector_quantised"), oracle.at("vector_quantised_expected"));

    // A matrix scaled in data, or holding NaN, hashes as its saturated form.
    Matrix4x4f nan, zeros, huge, saturated;
    for (int i = 0; i < 16; ++i)
    {
        nan.m_Data[i] = std::numeric_limits<float>::quiet_NaN();
        zeros.m_Data[i] = 0.0f;
        huge.m_Data[i] = i % 2 == 0 ? 1e30f : -1e30f;
        // 1e10 times 1000 is already far beyond the 32-bit range, so it ends at the same limits as
        // 1e30 does, with the signs alternating in both matrices.
        saturated.m_Data[i] = i % 2 == 0 ? 1e10f : -1e10f;
    }
    EXPECT_EQ(QuantisedMatrixHash(zeros), QuantisedMatrixHash(nan));
    EXPECT_EQ(QuantisedMatrixHash(saturated), QuantisedMatrixHash(huge));
    EXPECT_NE(QuantisedMatrixHash(zeros), QuantisedMatrixHash(huge));
}

TEST(GICombine, CombiningFoldsInArgumentOrder)
{
    Hash128 a, b, c, d;
    // Each hash has a single non-zero word, and b uses the second one, so both halves of the value
    // take part in the folds.
    a.hashData.u64[0] = 1;
    b.hashData.u64[1] = 2;
    c.hashData.u64[0] = 3;
    d.hashData.u64[0] = 4;
    // The first argument is the starting state and is not folded itself; the later ones are folded
    // onto it, 16 bytes each.
    Hash128 folded = a;
    FoldHashBytes(folded, b.hashData.bytes, 16);
    FoldHashBytes(folded, c.hashData.bytes, 16);
    EXPECT_EQ(folded, CombineHashes(a, b, c));
    EXPECT_NE(CombineHashes(a, b, c), CombineHashes(a, c, b));
    FoldHashBytes(folded, d.hashData.bytes, 16);
    EXPECT_EQ(folded, CombineHashes(a, b, c, d));
    // The fifth and sixth arguments must count too, even when they repeat earlier ones.
    EXPECT_NE(CombineHashes(a, b, c, d, a), CombineHashes(a, b, c, d));
    EXPECT_NE(CombineHashes(a, b, c, d, a, b), CombineHashes(a, b, c, d, a));

    dynamic_array<Hash128> ab(kMemTempAlloc), ba(kMemTempAlloc), none(kMemTempAlloc);
    ab.push_back(a);
    ab.push_back(b);
    ba.push_back(b);
    ba.push_back(a);
    EXPECT_NE(CombineHashesOrderDependent(ab), CombineHashesOrderDependent(ba));
    EXPECT_EQ(Hash128(), CombineHashesOrderDependent(none));
    // The array form starts from the zero hash and folds the first element as well, unlike
    // CombineHashes, which starts from it. Hence an empty array gives zero, and the two forms are
    // not interchangeable.
    Hash128 fromZero;
    FoldHashBytes(fromZero, a.hashData.bytes, 16);
    FoldHashBytes(fromZero, b.hashData.bytes, 16);
    EXPECT_EQ(fromZero, CombineHashesOrderDependent(ab));

    Hash128 variant = a;
    // Six bytes are the letters without the terminating zero; including it would give another
    // hash.
    FoldHashBytes(variant, "albedo", 6);
    EXPECT_EQ(variant, CreateHashVariant("albedo", a));
    // Word 0 first, unsigned.
    Hash128 high;
    // With the top bit set this word would be negative if compared as signed and would sort before
    // 1.
    high.hashData.u64[0] = 0x8000000000000000ULL;
    EXPECT_TRUE(SortByHash(a, high));
    EXPECT_FALSE(SortByHash(high, a));
    // b has 0 in word 0 and 2 in word 1. It sorts before a because word 0 decides first.
    EXPECT_TRUE(SortByHash(b, a));
    // Equal hashes compare false, as a strict ordering for sorting requires.
    EXPECT_FALSE(SortByHash(a, a));
}
} // namespace
