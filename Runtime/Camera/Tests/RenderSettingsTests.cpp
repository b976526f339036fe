// The render settings: the fog values, keyword and global fog mode pushed to
// the device; the final ambient probe of each ambient mode against a probe
// built here in double precision; the built-in ambient colours; the stored
// form in the current and older layouts; the setters' clamps; the default
// reflection handed to the reflection-probe manager; references checked
// against their classes; the sun; every light's halo and flare refreshed.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/SceneTestSupport.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// Keeps the last ambient colour in addition to what the base class records. The override still
// forwards to the base, so the test that counts "SetAmbient" calls keeps working. The colour
// starts at -1 in each channel, which no test expects, so a value that was never set cannot pass
// for a real one.
class AmbientRecordingDevice : public RecordingGfxDevice
{
public:
    void SetAmbient(const ColorRGBAf& ambient) override
    {
        lastAmbient = ambient;
        RecordingGfxDevice::SetAmbient(ambient);
    }
    ColorRGBAf lastAmbient = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
};

// Looks the vector up by its shader name. An unknown name leaves the index at -1; the function
// then reports the failure and returns NaN, so later comparisons fail as well and the parameter
// array is not read at -1.
Vector4f BuiltinVector(const GfxDevice& device, const char* name)
{
    int index = -1;
    InitializeBuiltinShaderParamNames();
    EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
    return index >= 0 ? device.GetBuiltinParamValues().GetVectorParam(index) : Vector4f(NAN, NAN, NAN, NAN);
}

void ExpectNearVector(const Vector4f& expected, const Vector4f& actual, const char* what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
    EXPECT_NEAR(expected.w, actual.w, tolerance) << what;
}

// Reads the shared pass context, which is global: a keyword left on by one test is seen by the
// next. That is why the fixture turns fog off when a test ends.
bool KeywordOn(const char* name)
{
    return Kromel::GetSharedPassContext().keywords.IsEnabled(keywords::Create(name));
}

// The final probe of an ambient colour and an up and a down directional
// colour, built from the real spherical-harmonics basis in double precision:
// coefficient j of a directional light is colour * (16 pi / 17) * Y_j(d) * k_j,
// with k_j the storage normalisation; the ambient colour goes to coefficient 0.
void ExpectTrilightProbe(const SphericalHarmonicsL2& probe, const ColorRGBAf& ambient, const ColorRGBAf& up, const ColorRGBAf& down)
{
    const double pi = 3.14159265358979323846;
    // With this scale a directional light of colour 1 adds 0.2821 * 0.2821 * 16 pi / 17 = 4 / 17,
    // about 0.235, to coefficient 0, and 8 / 17, about 0.471, to coefficient 1 when it points up.
    const double scale = 16.0 * pi / 17.0;
    const double k[9] = {0.2820948, -0.3257350, 0.3257350, -0.3257350, 0.2731371, -0.2731371, 0.0788479, -0.2731371, 0.1365685};
    // The basis at (0, +-1, 0): only the constant, y, 3z^2 - 1 and x^2 - y^2 terms remain.
    const auto basis = [](double y, double out[9])
    {
        // Only the second term changes sign with the direction; the other terms that remain are
        // the same for up and down. Equal colours above and below therefore cancel in coefficient
        // 1 and add up in 0, 6 and 8.
        const double b[9] = {0.28209479177, -0.48860251190 * y, 0.0, 0.0, 0.0, 0.0, 0.31539156525 * -1.0, 0.0, 0.54627421529 * -(y * y)};
        for (int j = 0; j < 9; ++j)
            out[j] = b[j];
    };
    double bUp[9], bDown[9];
    basis(1.0, bUp);
    basis(-1.0, bDown);
    for (int c = 0; c < 3; ++c)
    {
        for (int j = 0; j < 9; ++j)
        {
            double expected = (j == 0 ? ambient[c] : 0.0) + up[c] * scale * bUp[j] * k[j] + down[c] * scale * bDown[j] * k[j];
            // The probe stores nine coefficients per channel one after the other: red at 0 to 8,
            // green at 9 to 17 and blue at 18 to 26. Alpha has no place in it.
            EXPECT_NEAR(expected, probe.sh[c * 9 + j], 1e-5) << "channel " << c << " coefficient " << j;
        }
    }
}

// Members are destroyed in reverse order, so m_Keep, declared first, goes last: the settings and
// every other object made through m_Objects are gone before it ends.
class RenderSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        // The device is shared by all tests of the fixture, so calls recorded by the previous test
        // have to be dropped before this one counts any.
        m_Device.ClearCalls();
        m_Settings = &m_Objects.Make<RenderSettings>(CLASS_RenderSettings);
        m_Settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);
    }
    void TearDown() override
    {
        // The fog state is global: leave it off for the other tests.
        m_Settings->SetUseFog(false);
        // The settings object goes with m_Objects after TearDown, so the context must not keep its
        // pointer.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    }

    void UseLinear() { m_ColorSpace.Set(kLinearColorSpace); }

    // One device for every test: the shared pass context's global texture
    // properties keep pointers into the built-in values of the device they
    // were first set with.
    static AmbientRecordingDevice& Device()
    {
        // Allocated once and not deleted, so pointers into its built-in values stay valid until
        // the process ends, through all tests and the destruction of statics.
        static AmbientRecordingDevice* s_Device = new AmbientRecordingDevice();
        return *s_Device;
    }

    KeepGfxDevices m_Keep;
    AmbientRecordingDevice& m_Device = Device();
    SceneTestObjects m_Objects;
    RenderSettings* m_Settings = nullptr;
    ScopedColorSpace m_ColorSpace;
};

TEST_F(RenderSettingsTest, FogValuesKeywordAndModeFollowTheSettings)
{
    // About 1.201 and 1.443. The fog parameters are density / sqrt(ln 2), density / ln 2, -1 /
    // (end - start) and end / (end - start). With start 10 and end 50 the last two are -0.025 and
    // 1.25, so z * distance + w is 1 at distance 10 and 0 at distance 50.
    const float kInvSqrtLn2 = 1.0f / std::sqrt(std::log(2.0f));
    const float kInvLn2 = 1.0f / std::log(2.0f);
    const struct
    {
        bool fog;
        int mode;
        float start, end, density;
        Vector4f start4, end4, density4, params;
        const char* keyword;
        int globalMode;
    } cases[] = {
        // Fog off: far values, no params, no keyword.
        {false, 1, 5, 50, 0.3f, Vector4f(1e4f, 1e4f, 1e4f, 1e4f), Vector4f(2e4f, 2e4f, 2e4f, 2e4f), Vector4f(0, 0, 0, 0),
         Vector4f(0, 0, 0, 0), nullptr, 0},
        {true, 1, 10, 50, 0.5f, Vector4f(10, 10, 10, 10), Vector4f(50, 50, 50, 50), Vector4f(0.5f, 0.5f, 0.5f, 0.5f),
         Vector4f(0.5f * kInvSqrtLn2, 0.5f * kInvLn2, -1.0f / 40.0f, 50.0f / 40.0f), "FOG_LINEAR", 1},
        // Start equal to end: no slope instead of a division by zero.
        {true, 1, 20, 20, 0.0f, Vector4f(20, 20, 20, 20), Vector4f(20, 20, 20, 20), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0),
         "FOG_LINEAR", 1},
        {true, 2, 0, 300, 0.25f, Vector4f(0, 0, 0, 0), Vector4f(300, 300, 300, 300), Vector4f(0.25f, 0.25f, 0.25f, 0.25f),
         Vector4f(0.25f * kInvSqrtLn2, 0.25f * kInvLn2, 0, 0), "FOG_EXP", 2},
        {true, 3, 0, 300, 0.1f, Vector4f(0, 0, 0, 0), Vector4f(300, 300, 300, 300), Vector4f(0.1f, 0.1f, 0.1f, 0.1f),
         Vector4f(0.1f * kInvSqrtLn2, 0.1f * kInvLn2, 0, 0), "FOG_EXP2", 3},
        // Stored modes outside 1..3 count as no fog (they would index the fixed-function table).
        {true, 0, 0, 300, 0.1f, Vector4f(1e4f, 1e4f, 1e4f, 1e4f), Vector4f(2e4f, 2e4f, 2e4f, 2e4f), Vector4f(0, 0, 0, 0),
         Vector4f(0, 0, 0, 0), nullptr, 0},
        {true, 7, 0, 300, 0.1f, Vector4f(1e4f, 1e4f, 1e4f, 1e4f), Vector4f(2e4f, 2e4f, 2e4f, 2e4f), Vector4f(0, 0, 0, 0),
         Vector4f(0, 0, 0, 0), nullptr, 0},
        {true, -3, 0, 300, 0.1f, Vector4f(1e4f, 1e4f, 1e4f, 1e4f), Vector4f(2e4f, 2e4f, 2e4f, 2e4f), Vector4f(0, 0, 0, 0),
         Vector4f(0, 0, 0, 0), nullptr, 0},
    };
    const ColorRGBAf fogColor(0.5f, 0.25f, 1.0f, 0.75f);
    for (const auto& c : cases)
    {
        // The fields are written directly, which pushes nothing to the device. The one setter
        // called after them then sends out the whole combination, so no half-changed state is
        // applied in between.
        m_Settings->m_Fog = c.fog;
        m_Settings->m_FogMode = c.mode;
        m_Settings->m_LinearFogStart = c.start;
        m_Settings->m_LinearFogEnd = c.end;
        m_Settings->m_FogDensity = c.density;
        // The setter applies the fog.
        m_Settings->SetFogColor(fogColor);
        ExpectNearVector(c.start4, BuiltinVector(m_Device, "orvik_FogStart"), "start");
        ExpectNearVector(c.end4, BuiltinVector(m_Device, "orvik_FogEnd"), "end");
        ExpectNearVector(c.density4, BuiltinVector(m_Device, "orvik_FogDensity"), "density");
        ExpectNearVector(c.params, BuiltinVector(m_Device, "orvik_FogParams"), "params");
        // The colour goes out with fog on or off.
        ExpectNearVector(Vector4f(0.5f, 0.25f, 1.0f, 0.75f), BuiltinVector(m_Device, "orvik_FogColor"), "colour");
        EXPECT_EQ(c.globalMode, static_cast<int>(Kromel::g_GlobalFogMode)) << c.fog << " " << c.mode;
        // All three keywords are checked in each case, because the cases follow one another on the
        // same global set: going from linear to exponential fog has to switch the old keyword off.
        // The null test comes first, since a string cannot be made from a null pointer.
        for (const char* keyword : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"})
            EXPECT_EQ(c.keyword != nullptr && std::string(c.keyword) == keyword, KeywordOn(keyword)) << keyword << " mode " << c.mode;
    }
}

TEST_F(RenderSettingsTest, TheFogColourIsConvertedInLinearSpaceAndTheFogFactorIgnoresTheMode)
{
    UseLinear();
    // The conversion takes 0.5 to 0.214 and leaves 0 and 1 as they are. Alpha is 0.5 too and stays
    // 0.5, which shows that only the colour channels are converted.
    m_Settings->SetFogColor(ColorRGBAf(0.5f, 0.0f, 1.0f, 0.5f));
    ExpectNearVector(Vector4f(0.21404f, 0.0f, 1.0f, 0.5f), BuiltinVector(m_Device, "orvik_FogColor"), "linear colour");

    m_Settings->m_FogDensity = 0.1f;
    // Fog is still off at this point, so the factor is 0 although a density is set.
    EXPECT_EQ(0.0f, m_Settings->CalcFogFactor(10.0f));
    m_Settings->m_Fog = true;
    for (int mode : {1, 2, 3})
    {
        m_Settings->m_FogMode = mode;
        // The factor is 1 - exp(-(density * distance)^2) for each mode, linear included. At
        // density 0.1, distance 10 gives an exponent of 1 and a factor of about 0.632; distance 5
        // gives 0.25 and about 0.221.
        EXPECT_NEAR(1.0 - std::exp(-1.0), m_Settings->CalcFogFactor(10.0f), 1e-6) << mode;
        EXPECT_NEAR(1.0 - std::exp(-0.25), m_Settings->CalcFogFactor(5.0f), 1e-6) << mode;
    }
}

TEST_F(RenderSettingsTest, TheFinalProbeOfEachAmbientMode)
{
    const ColorRGBAf sky(0.6f, 0.5f, 0.4f, 1.0f), equator(0.2f, 0.3f, 0.1f, 1.0f), ground(0.05f, 0.1f, 0.15f, 1.0f);
    m_Settings->m_AmbientSkyColor = sky;
    m_Settings->m_AmbientEquatorColor = equator;
    m_Settings->m_AmbientGroundColor = ground;
    m_Settings->m_AmbientIntensity = 0.5f;
    // Each coefficient gets a value of its own, from 0.01 to 0.27, so one that is swapped or left
    // out shows up in the custom mode below.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        m_Settings->m_AmbientProbeInGamma.sh[i] = 0.01f * (i + 1);

    // Trilight (and any unknown mode): the equator as ambient term, sky above, ground below.
    for (int mode : {1, 2, 9})
    {
        // The setter rebuilds the final probe. The sky and ground go in as differences from the
        // equator, since the equator already lights every direction. The difference may be
        // negative: for red, the ground adds (0.05 - 0.2) * 0.5 = -0.075, which darkens the probe
        // from below.
        m_Settings->SetAmbientMode(mode);
        ExpectTrilightProbe(m_Settings->GetFinalAmbientProbe(), equator * 0.5f, (sky - equator) * 0.5f, (ground - equator) * 0.5f);
    }
    // Flat, and the skybox mode without a skybox: the sky colour alone.
    for (int mode : {3, 0})
    {
        m_Settings->SetAmbientMode(mode);
        ExpectTrilightProbe(m_Settings->GetFinalAmbientProbe(), sky * 0.5f, ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 0, 0, 0));
    }
    // Custom: the stored probe times the intensity, whatever the colours.
    m_Settings->SetAmbientMode(4);
    // The stored 0.01 * (i + 1) times the intensity 0.5. The colours set above are still there and
    // must not show.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_NEAR(0.005f * (i + 1), m_Settings->GetFinalAmbientProbe().sh[i], 1e-6f) << i;
    m_Settings->m_AmbientProbeInGamma.SetZero();
    // Writing the probe field does not rebuild anything, so the update has to be called by hand
    // here. An all-zero probe must come out as exact zeros.
    m_Settings->UpdateFinalAmbientProbe();
    for (float value : m_Settings->GetFinalAmbientProbe().sh)
        EXPECT_EQ(0.0f, value);

    // Equal colours: no directional terms.
    m_Settings->SetAmbientLightOld(sky);
    m_Settings->SetAmbientMode(1);
    ExpectTrilightProbe(m_Settings->GetFinalAmbientProbe(), sky * 0.5f, ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 0, 0, 0));
}

TEST_F(RenderSettingsTest, TheSkyboxModeUsesTheStoredProbeOnlyWithASkyboxMaterial)
{
    UseLinear();
    m_Settings->m_AmbientMode = 0;
    m_Settings->m_AmbientIntensity = 0.5f;
    m_Settings->m_AmbientProbe.SetZero();
    // Coefficient 0 is 1 here and the sky colour below is black, so one number tells the two paths
    // apart: zero means flat ambient, anything else the stored probe.
    m_Settings->m_AmbientProbe.sh[0] = 1.0f;
    m_Settings->m_AmbientSkyColor = ColorRGBAf(0, 0, 0, 1);
    // A reference to a non-material counts as no skybox: the (black) flat ambient.
    Cubemap& notAMaterial = m_Objects.Make<Cubemap>(CLASS_Cubemap);
    m_Settings->m_SkyboxMaterial = PPtr<Object>(notAMaterial.GetInstanceID());
    m_Settings->UpdateFinalAmbientProbe();
    EXPECT_EQ(nullptr, m_Settings->GetSkyboxMaterial());
    EXPECT_EQ(0.0f, m_Settings->GetFinalAmbientProbe().sh[0]);

    Material* material = &m_Objects.Make<Material>(CLASS_Material);
    // The same field and the same kind of reference as before; only the class of the object behind
    // it differs, and that alone switches the mode over to the stored probe.
    m_Settings->m_SkyboxMaterial = PPtr<Object>(material->GetInstanceID());
    m_Settings->UpdateFinalAmbientProbe();
    // In linear space the intensity 0.5 weighs as 0.214, its linear value.
    EXPECT_NEAR(0.21404f, m_Settings->GetFinalAmbientProbe().sh[0], 1e-4f);
    // The addresses are compared: in linear space the getter returns the linear probe itself, not
    // a copy and not the gamma one.
    EXPECT_EQ(&m_Settings->m_AmbientProbe, &m_Settings->GetAmbientProbe());
}

TEST_F(RenderSettingsTest, AnIdenticalProbeDoesNotRebuild)
{
    m_Settings->m_AmbientMode = 4;
    SphericalHarmonicsL2 probe;
    probe.SetZero();
    probe.sh[3] = 0.5f;
    // The second argument is the gamma probe, which the final probe is built from in this colour
    // space. The intensity is still the default of 1, so 0.5 comes through unchanged.
    m_Settings->SetAmbientProbe(probe, probe);
    EXPECT_FLOAT_EQ(0.5f, m_Settings->GetFinalAmbientProbe().sh[3]);
    // A change the probe alone would not see: the final probe stays as it was built.
    m_Settings->m_AmbientIntensity = 2.0f;
    SphericalHarmonicsL2 nearlySame = probe;
    // A difference of 5e-6 counts as equal, so this call does not rebuild. The final value stays
    // at 0.5, although with the new intensity of 2 a rebuild would give 1.
    nearlySame.sh[3] += 5e-6f;
    m_Settings->SetAmbientProbe(nearlySame, probe);
    EXPECT_FLOAT_EQ(0.5f, m_Settings->GetFinalAmbientProbe().sh[3]);
    SphericalHarmonicsL2 other = probe;
    // A difference of 1e-3 in one coefficient of the second probe is enough for a rebuild. It then
    // also picks up the intensity set earlier: 0.5 * 2 = 1 and 0.001 * 2 = 0.002.
    other.sh[20] = 1e-3f;
    m_Settings->SetAmbientProbe(probe, other);
    EXPECT_FLOAT_EQ(1.0f, m_Settings->GetFinalAmbientProbe().sh[3]);
    EXPECT_FLOAT_EQ(2e-3f, m_Settings->GetFinalAmbientProbe().sh[20]);
}

TEST_F(RenderSettingsTest, SetupAmbientWritesTheThreeColoursAndHalfTheSky)
{
    m_Settings->m_AmbientSkyColor = ColorRGBAf(0.8f, 0.6f, 0.4f, 1.0f);
    m_Settings->m_AmbientEquatorColor = ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f);
    m_Settings->m_AmbientGroundColor = ColorRGBAf(0.1f, 0.1f, 0.1f, 0.5f);
    m_Settings->m_AmbientIntensity = 0.5f;
    // Independent of the mode.
    m_Settings->m_AmbientMode = 4;
    m_Settings->SetupAmbient();
    // Every channel is multiplied by the intensity, alpha included: the sky's 0.8, 0.6, 0.4, 1
    // become 0.4, 0.3, 0.2, 0.5.
    ExpectNearVector(Vector4f(0.4f, 0.3f, 0.2f, 0.5f), BuiltinVector(m_Device, "orvik_AmbientSky"), "sky");
    ExpectNearVector(Vector4f(0.1f, 0.2f, 0.3f, 0.5f), BuiltinVector(m_Device, "orvik_AmbientEquator"), "equator");
    ExpectNearVector(Vector4f(0.05f, 0.05f, 0.05f, 0.25f), BuiltinVector(m_Device, "orvik_AmbientGround"), "ground");
    EXPECT_EQ(1, m_Device.CountCalls("SetAmbient"));
    // The device gets half of the scaled sky colour: 0.8 * 0.5 * 0.5 = 0.2, with alpha 0.25. The
    // two getters at the end keep these apart: the flat ambient is the full 0.4, the device colour
    // the halved 0.2.
    EXPECT_FLOAT_EQ(0.2f, m_Device.lastAmbient.r);
    EXPECT_FLOAT_EQ(0.1f, m_Device.lastAmbient.b);
    EXPECT_FLOAT_EQ(0.25f, m_Device.lastAmbient.a);
    EXPECT_FLOAT_EQ(0.2f, m_Settings->GetFFAmbientDeviceColor().r);
    EXPECT_FLOAT_EQ(0.4f, m_Settings->GetFlatAmbientColor().r);
}

TEST_F(RenderSettingsTest, TheSettersClampThroughTheConsistencyCheck)
{
    // The density is put out of range behind the setters' back. A setter for a different field
    // then brings it to 1, which shows that the setter checks the whole object and not only its
    // own value. It is broken again below for the second setter.
    m_Settings->m_FogDensity = 3.0f;
    m_Settings->SetReflectionBounces(9);
    EXPECT_EQ(5, m_Settings->GetReflectionBounces());
    EXPECT_EQ(1.0f, m_Settings->GetFogDensity());
    m_Settings->m_FogDensity = 3.0f;
    m_Settings->SetDefaultReflectionResolution(1);
    EXPECT_EQ(2, m_Settings->GetDefaultReflectionResolution());
    EXPECT_EQ(1.0f, m_Settings->GetFogDensity());
    m_Settings->SetReflectionBounces(0);
    EXPECT_EQ(1, m_Settings->GetReflectionBounces());
    // An end below the start is moved to just past it, 40 + 0.01, so the range keeps a positive
    // length. The start itself stays where it is.
    m_Settings->m_LinearFogStart = 40.0f;
    m_Settings->m_LinearFogEnd = 10.0f;
    m_Settings->m_HaloStrength = -2.0f;
    m_Settings->CheckConsistency();
    EXPECT_NEAR(40.01f, m_Settings->GetLinearFogEnd(), 1e-4f);
    EXPECT_EQ(0.0f, m_Settings->GetHaloStrength());
    // The fog setters store any value.
    m_Settings->SetFogDensity(7.0f);
    // No clamp runs here, so 7 stays until something else triggers the consistency check. Code
    // that reads the density cannot count on it being at most 1.
    EXPECT_EQ(7.0f, m_Settings->GetFogDensity());
}

TEST_F(RenderSettingsTest, TheDefaultReflectionReachesTheProbeManager)
{
    Cubemap& generated = m_Objects.Make<Cubemap>(CLASS_Cubemap);
    Cubemap& custom = m_Objects.Make<Cubemap>(CLASS_Cubemap);
    // Mode 0 uses the generated cubemap. Setting the custom one afterwards only stores it, and the
    // probe manager goes on using the generated texture until the mode becomes 1.
    m_Settings->SetGeneratedSkyboxReflection(&generated);
    EXPECT_EQ(generated.GetInstanceID(), GetReflectionProbes().GetDefaultTextureInstanceID());
    m_Settings->SetCustomReflection(&custom);
    EXPECT_EQ(generated.GetInstanceID(), GetReflectionProbes().GetDefaultTextureInstanceID());
    m_Settings->SetDefaultReflectionMode(1);
    EXPECT_EQ(custom.GetInstanceID(), GetReflectionProbes().GetDefaultTextureInstanceID());
    m_Settings->SetDefaultReflectionMode(0);

    // The intensity waits for the next update.
    m_Settings->SetReflectionIntensity(0.25f);
    // The setter has stored 0.25, but the probe manager still holds the old value of 1. A caller
    // that changes the intensity has to update the default reflection for it to show.
    EXPECT_EQ(1.0f, GetReflectionProbes().GetDefaultIntensity());
    m_Settings->UpdateDefaultReflection();
    EXPECT_EQ(0.25f, GetReflectionProbes().GetDefaultIntensity());

    // A skybox material keeps the generated reflection; clearing it drops it.
    Material* material = &m_Objects.Make<Material>(CLASS_Material);
    m_Settings->SetSkyboxMaterial(material);
    EXPECT_EQ(&generated, m_Settings->GetGeneratedSkyboxReflection());
    // The generated reflection belongs to the skybox, so it goes with it, and the probe manager is
    // told at once: its texture ID becomes 0 with no separate update.
    m_Settings->SetSkyboxMaterial(nullptr);
    EXPECT_EQ(nullptr, m_Settings->GetGeneratedSkyboxReflection());
    EXPECT_EQ(0, GetReflectionProbes().GetDefaultTextureInstanceID());

    // A reference of the wrong class counts as none.
    m_Settings->m_GeneratedSkyboxReflection = PPtr<Object>(material->GetInstanceID());
    m_Settings->UpdateDefaultReflection();
    EXPECT_EQ(0, GetReflectionProbes().GetDefaultTextureInstanceID());
}

// A light of the type on an active game object of its own, white, of
// intensity 1 and range 4.
Light& MakeTestLight(SceneTestObjects& objects, int type)
{
    Orvik::GameObject& go = objects.MakeGameObject(false);
    Light& light = objects.Make<Light>(CLASS_Light);
    // The light is attached before the object is activated, so it becomes active together with it,
    // and the setters that follow work on an active light. Both objects belong to the given
    // collection.
    go.AddComponentInternal(&light);
    go.Activate();
    light.SetType(type);
    light.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    light.SetIntensity(1.0f);
    light.SetRange(4.0f);
    return light;
}

// Finds the halo by the light's handle. A light without a halo gives -1, a size none of the tests
// expects, so a lost halo fails the comparison.
float HaloSize(const HaloManager& halos, const Light& light)
{
    for (const HaloManager::Halo& halo : halos.GetHalos())
        if (halo.handle == light.GetHaloHandle())
            return halo.size;
    return -1.0f;
}

// The handle is used directly as an index, so the light must have a flare: a handle of -1 would
// read before the first slot. The halo and flare test asserts this before its first call.
const FlareManager::FlareEntry& FlareSlot(const Light& light)
{
    return FlareManager::Get().GetSlots()[light.GetFlareHandle()];
}

TEST_F(RenderSettingsTest, TheSunIsALightOrTheBrightestDirectionalLight)
{
    // The light manager is global and may still list lights of other tests, and any directional
    // one brighter than 2 would win here.
    GetLightManager().GetAllLights().clear();
    // The sun reference wins over the brightest directional light.
    Light& named = MakeTestLight(m_Objects, kLightPoint);
    Light& bright = MakeTestLight(m_Objects, kLightDirectional);
    Light& dim = MakeTestLight(m_Objects, kLightDirectional);
    bright.SetIntensity(2.0f);
    dim.SetIntensity(0.5f);
    // The named light is a point light of intensity 1, neither directional nor the brightest. An
    // explicit reference is thus taken as it is, with no look at type or intensity.
    m_Settings->m_Sun = PPtr<Object>(named.GetInstanceID());
    EXPECT_EQ(&named, m_Settings->GetSun());
    // A sun reference naming something else than a light: the brightest one.
    Cubemap& notALight = m_Objects.Make<Cubemap>(CLASS_Cubemap);
    m_Settings->m_Sun = PPtr<Object>(notALight.GetInstanceID());
    EXPECT_EQ(&bright, m_Settings->GetSun());
    // No object has this ID, so the reference resolves to nothing and the search for the brightest
    // directional light takes over, as it does for an object of the wrong class.
    m_Settings->m_Sun = PPtr<Object>(123456);
    EXPECT_EQ(&bright, m_Settings->GetSun());
    GetLightManager().GetAllLights().clear();
    EXPECT_EQ(nullptr, m_Settings->GetSun());
}

TEST_F(RenderSettingsTest, HaloAndFlareValuesRefreshEveryLight)
{
    HaloManager& halos = m_Objects.Make<HaloManager>(CLASS_HaloManager);
    // The halo manager has to be in the context before the lights below switch their halos on,
    // since they need it to get a handle.
    SetManagerPtrInContext(ManagerContext::kHaloManager, &halos);
    Object& flare = m_Objects.Make<Object>(CLASS_Flare);
    Light& point = MakeTestLight(m_Objects, kLightPoint);
    Light& directional = MakeTestLight(m_Objects, kLightDirectional);
    const std::vector<Light*> lights = {&point, &directional};
    for (Light* light : lights)
    {
        light->SetDrawHalo(true);
        light->SetFlare(&flare);
        ASSERT_NE(0, light->GetHaloHandle());
        ASSERT_NE(-1, light->GetFlareHandle());
        // The halo's size is the settings' strength times the range.
        EXPECT_FLOAT_EQ(2.0f, HaloSize(halos, *light));
        EXPECT_FLOAT_EQ(1.0f, FlareSlot(*light).brightness);
    }

    // A halo strength refreshes every light's halo, not its flare.
    m_Settings->m_FlareStrength = 0.75f;
    m_Settings->SetHaloStrength(0.25f);
    for (Light* light : lights)
    {
        EXPECT_FLOAT_EQ(1.0f, HaloSize(halos, *light));
        EXPECT_FLOAT_EQ(1.0f, FlareSlot(*light).brightness);
    }
    // A flare value refreshes every light's flare.
    m_Settings->SetFlareFadeSpeed(2.0f);
    for (Light* light : lights)
    {
        EXPECT_FLOAT_EQ(2.0f, FlareSlot(*light).fadeSpeed);
        EXPECT_FLOAT_EQ(0.75f, FlareSlot(*light).brightness);
    }
    // Woken from a file the lights are left alone; otherwise all are refreshed.
    m_Settings->m_HaloStrength = 0.5f;
    // The stored strength is 0.5, which would make the halos 0.5 * 4 = 2. They stay at 1 after a
    // wake from disk and reach 2 only with the default wake below.
    m_Settings->AwakeFromLoad(kAwakeLoadedFromDisk);
    for (Light* light : lights)
        EXPECT_FLOAT_EQ(1.0f, HaloSize(halos, *light));
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    for (Light* light : lights)
        EXPECT_FLOAT_EQ(2.0f, HaloSize(halos, *light));
    // The halo manager goes with m_Objects after the test, so its pointer is taken out of the
    // context here.
    SetManagerPtrInContext(ManagerContext::kHaloManager, nullptr);
}

TEST_F(RenderSettingsTest, WakingUpPushesEverything)
{
    m_Settings->m_Fog = true;
    m_Settings->m_FogMode = 1;
    // An ID that belongs to no object. After the wake the reference itself must read 0, so the
    // broken ID is overwritten and not merely hidden by the getter.
    m_Settings->m_SpotCookie = PPtr<Object>(987654);
    m_Device.ClearCalls();
    m_Settings->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_TRUE(KeywordOn("FOG_LINEAR"));
    EXPECT_EQ(1, m_Device.CountCalls("DisableLights"));
    // A cookie that cannot be resolved is replaced (by none here: no built-in resources).
    EXPECT_EQ(nullptr, m_Settings->GetDefaultSpotCookie());
    EXPECT_EQ(0, m_Settings->m_SpotCookie.GetInstanceID());
    // The halo texture is bound globally.
    EXPECT_TRUE(Kromel::GetSharedPassContext().properties.FindTextureProperty(Kromel::FastPropertyName("_HaloFalloff").index) != nullptr);
}

// Render settings of an older version, written as that version stored them.
struct OldRenderSettings
{
    int version = 1;
    bool m_Fog = true;
    ColorRGBAf m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    ColorRGBAf m_AmbientEquatorColor = ColorRGBAf(0.3f, 0.4f, 0.5f, 1.0f);
    // Has no starting value. Layouts after version 1 write it, so the test zeroes it first;
    // version 1 returns before reaching it.
    SphericalHarmonicsL2 m_AmbientProbe;
    float m_AmbientIntensity = 0.5f;
    int m_AmbientMode = 3;
    float m_ReflectionIntensity = 0.5f;

    static const char* GetTypeString() { return "RenderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(m_Fog, "m_Fog");
        // Pads after the single-byte bool, so that the next field starts on an aligned offset.
        transfer.Align();
        if (version <= 1)
        {
            // Stored under its oldest name.
            transfer.Transfer(m_AmbientLight, "m_Ambient");
            return;
        }
        transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
        transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
        // The ambient intensity goes out under an older name. The reader has to match it to its
        // own field, otherwise the expected 0.5 would not arrive.
        transfer.Transfer(m_AmbientIntensity, "m_AmbientSkyboxAmount");
        transfer.Transfer(m_AmbientMode, "m_AmbientMode");
        transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    }
};

TEST_F(RenderSettingsTest, OlderLayoutsAreConverted)
{
    RenderSettings::InitializeClass();
    {
        OldRenderSettings old;
        TypeTree tree;
        GenerateTree(old, tree);
        const dynamic_array<UInt8> bytes = WriteToBytes(old);
        RenderSettings& read = m_Objects.Make<RenderSettings>(CLASS_RenderSettings);
        SafeReadObjectFromBytes(read, tree, bytes);
        EXPECT_EQ(3, read.GetAmbientMode());
        // Version 1 has a single ambient colour and no mode. The reader copies the colour into the
        // sky, equator and ground and takes the flat mode, so all three show the stored green of
        // 0.2 and not the 0.4 of the equator field, which was not written.
        for (const ColorRGBAf* c : {&read.m_AmbientSkyColor, &read.m_AmbientEquatorColor, &read.m_AmbientGroundColor})
            EXPECT_FLOAT_EQ(0.2f, c->g);
        EXPECT_TRUE(read.GetUseFog());
    }
    const struct
    {
        int version;
        bool linear;
        int mode;
        float skyR, ambientIntensity, reflectionIntensity;
        bool probeCopied;
    } cases[] = {
        // Version 2: the probe is copied to the gamma probe; flat mode takes the equator colour as sky.
        {2, false, 3, 0.3f, 0.5f, 0.7353f, true},
        {4, false, 3, 0.3f, 0.5f, 0.7353f, false},
        // Version 5: intensities converted from linear; the ambient one only in linear space and outside trilight.
        {5, true, 3, 0.9f, 0.7353f, 0.7353f, false},
        {5, true, 1, 0.9f, 0.5f, 0.7353f, false},
        {6, true, 3, 0.9f, 0.5f, 0.5f, false},
    };
    for (const auto& c : cases)
    {
        // Set before the read, since the conversion looks at the active colour space while it
        // runs. In linear space a version 5 ambient intensity of 0.5 becomes 0.7353, its gamma
        // value; the same file in trilight mode keeps 0.5.
        m_ColorSpace.Set(c.linear ? kLinearColorSpace : kUninitializedColorSpace);
        OldRenderSettings old;
        old.version = c.version;
        old.m_AmbientMode = c.mode;
        old.m_AmbientProbe.SetZero();
        old.m_AmbientProbe.sh[4] = 0.75f;
        TypeTree tree;
        GenerateTree(old, tree);
        const dynamic_array<UInt8> bytes = WriteToBytes(old);
        RenderSettings& read = m_Objects.Make<RenderSettings>(CLASS_RenderSettings);
        // The old layouts carry no sky colour, so this value stays unless the conversion replaces
        // it. Versions 2 and 4 in flat mode do, with the equator's red of 0.3; from version 5 on
        // 0.9 survives.
        read.m_AmbientSkyColor = ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f);
        SafeReadObjectFromBytes(read, tree, bytes);
        EXPECT_FLOAT_EQ(c.skyR, read.m_AmbientSkyColor.r) << c.version;
        EXPECT_NEAR(c.ambientIntensity, read.GetAmbientIntensity(), 1e-3f) << c.version << " mode " << c.mode;
        EXPECT_NEAR(c.reflectionIntensity, read.GetReflectionIntensity(), 1e-3f) << c.version;
        // Only coefficient 4 was set to 0.75, and only in the probe that is stored. Finding it in
        // the gamma probe means it was copied there, which happens for version 2 alone among these
        // cases.
        EXPECT_EQ(c.probeCopied ? 0.75f : 0.0f, read.m_AmbientProbeInGamma.sh[4]) << c.version;
        EXPECT_EQ(0.75f, read.m_AmbientProbe.sh[4]);
    }
}

TEST_F(RenderSettingsTest, EveryFieldRoundTripsThroughEachReader)
{
    RenderSettings& s = *m_Settings;
    s.m_Fog = true;
    s.m_FogColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    s.m_FogMode = 1;
    s.m_FogDensity = 0.2f;
    s.m_LinearFogStart = 3.0f;
    s.m_LinearFogEnd = 30.0f;
    s.m_AmbientSkyColor = ColorRGBAf(0.5f, 0.6f, 0.7f, 0.8f);
    s.m_AmbientEquatorColor = ColorRGBAf(0.4f, 0.3f, 0.2f, 0.1f);
    s.m_AmbientGroundColor = ColorRGBAf(0.9f, 0.8f, 0.7f, 0.6f);
    s.m_AmbientIntensity = 1.5f;
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
    {
        // The two probes get different factors, so a mix-up would show. The last coefficient is
        // the one checked after reading: 0.5 * 26 = 13 and -0.25 * 26 = -6.5.
        s.m_AmbientProbe.sh[i] = 0.5f * i;
        s.m_AmbientProbeInGamma.sh[i] = -0.25f * i;
    }
    s.m_AmbientMode = 1;
    // The references from here on hold IDs that need not belong to any object. The test compares
    // the IDs only and never resolves them.
    s.m_SkyboxMaterial = PPtr<Object>(11);
    s.m_HaloStrength = 0.3f;
    s.m_FlareStrength = 0.7f;
    s.m_FlareFadeSpeed = 5.0f;
    s.m_HaloTexture = PPtr<Object>(12);
    s.m_SpotCookie = PPtr<Object>(13);
    s.m_DefaultReflectionMode = 1;
    s.m_DefaultReflectionResolution = 64;
    s.m_ReflectionBounces = 3;
    s.m_ReflectionIntensity = 0.6f;
    s.m_CustomReflection = PPtr<Object>(14);
    s.m_GeneratedSkyboxReflection = PPtr<Object>(15);
    s.m_Sun = PPtr<Object>(16);

    TypeTree tree;
    GenerateObjectTree(s, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    // The fields are held as references to plain objects, but the tree has to name the real class,
    // because that name is part of the stored layout.
    EXPECT_NE(std::string::npos, text.find("m_SkyboxMaterial Type:PPtr<Material>")) << text;
    EXPECT_NE(std::string::npos, text.find("m_Sun Type:PPtr<Light>")) << text;
    // Version 6; the fog fields, the skybox and the two cubemaps carry meta flag 2048.
    EXPECT_EQ(6, tree.Root().GetNode()->m_Version);
    std::map<std::string, UInt32> flags;
    // Visits the direct children of the root only, so a colour or a probe counts as one field, and
    // keeps just the one flag bit of each.
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        flags[field.Name()] = field.GetNode()->m_MetaFlag & kMetaReferenceDisplay;
    for (const char* name : {"m_Fog", "m_FogColor", "m_FogMode", "m_FogDensity", "m_LinearFogStart", "m_LinearFogEnd", "m_SkyboxMaterial",
                             "m_CustomReflection", "m_GeneratedSkyboxReflection"})
        EXPECT_EQ(UInt32(kMetaReferenceDisplay), flags[name]) << name;
    for (const char* name : {"m_AmbientSkyColor", "m_AmbientMode", "m_HaloTexture", "m_SpotCookie", "m_ReflectionBounces", "m_Sun"})
        EXPECT_EQ(0u, flags[name]) << name;
    // One entry for each field set above. Looking up a name in the map also inserts it when it is
    // not there, so a name in the two lists that matches no field would raise the count to 27,
    // even where a flag of 0 is expected.
    EXPECT_EQ(26u, flags.size());
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(s);
    const dynamic_array<UInt8> swapped = WriteObjectToBytes<true>(s);
    // Reader 0 takes the plain bytes, reader 1 the byte-swapped ones and reader 2 goes through the
    // type tree. The first two return how much they consumed, which must be the whole buffer: a
    // field skipped or read twice changes the size.
    for (int reader = 0; reader < 3; ++reader)
    {
        RenderSettings& r = m_Objects.Make<RenderSettings>(CLASS_RenderSettings);
        if (reader == 0)
            EXPECT_EQ(bytes.size(), ReadObjectFromBytes(r, bytes));
        else if (reader == 1)
            EXPECT_EQ(swapped.size(), ReadObjectFromBytes<true>(r, swapped));
        else
            SafeReadObjectFromBytes(r, tree, bytes);
        EXPECT_TRUE(r.m_Fog) << reader;
        // Exact comparison is right here, as the values are only copied and never computed. The
        // four channels of each colour differ, so checking one is enough to notice a shifted read.
        EXPECT_EQ(0.4f, r.m_FogColor.a);
        EXPECT_EQ(1, r.m_FogMode);
        EXPECT_EQ(0.2f, r.m_FogDensity);
        EXPECT_EQ(3.0f, r.m_LinearFogStart);
        EXPECT_EQ(30.0f, r.m_LinearFogEnd);
        EXPECT_EQ(0.7f, r.m_AmbientSkyColor.b);
        EXPECT_EQ(0.3f, r.m_AmbientEquatorColor.g);
        EXPECT_EQ(0.6f, r.m_AmbientGroundColor.a);
        EXPECT_EQ(1.5f, r.m_AmbientIntensity) << reader;
        EXPECT_EQ(13.0f, r.m_AmbientProbe.sh[26]);
        EXPECT_EQ(-6.5f, r.m_AmbientProbeInGamma.sh[26]);
        EXPECT_EQ(1, r.m_AmbientMode);
        EXPECT_EQ(11, r.m_SkyboxMaterial.GetInstanceID());
        EXPECT_EQ(0.3f, r.m_HaloStrength);
        EXPECT_EQ(0.7f, r.m_FlareStrength);
        EXPECT_EQ(5.0f, r.m_FlareFadeSpeed);
        EXPECT_EQ(12, r.m_HaloTexture.GetInstanceID());
        EXPECT_EQ(13, r.m_SpotCookie.GetInstanceID());
        EXPECT_EQ(1, r.m_DefaultReflectionMode);
        EXPECT_EQ(64, r.m_DefaultReflectionResolution);
        EXPECT_EQ(3, r.m_ReflectionBounces);
        EXPECT_EQ(0.6f, r.m_ReflectionIntensity) << reader;
        EXPECT_EQ(14, r.m_CustomReflection.GetInstanceID());
        EXPECT_EQ(15, r.m_GeneratedSkyboxReflection.GetInstanceID());
        EXPECT_EQ(16, r.m_Sun.GetInstanceID());
    }
}
} // namespace
