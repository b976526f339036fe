/*
 * Exercises lights through their public setters and getters, from the clamping of stored settings
 * to the matrices, fixed-function lights, halos, flares and scissor rectangles worked out from
 * them. A test opens a LightTestScope where it needs objects or a device, makes lights in it,
 * changes them through setters and compares the derived values with numbers worked out by hand.
 * Several tests turn on order, since a light keeps derived values between sets and has to notice
 * when their inputs change. The light list, the current graphics device and the built-in
 * attenuation texture ID are shared by the whole process, so a test that replaces the device or
 * the ID puts it back at its end.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Testing/LightTestSupport.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// Both go in as hostile input. Infinity can stand as an expected value under EXPECT_EQ, but NaN is
// unequal to itself, so a result that should be NaN has to be tested with std::isnan.
const float kLightInf = std::numeric_limits<float>::infinity();
const float kLightNaN = std::numeric_limits<float>::quiet_NaN();

// A device that keeps the fixed-function lights and ambient it is given.
class LightRecordingDevice : public CameraTestDevice
{
public:
    // Stores a copy before passing the call on, so the data can be looked at after the caller's
    // structure is gone while the base device still sees the call.
    void SetLight(int light, const GfxVertexLight& data) override
    {
        lights.push_back({light, data});
        CameraTestDevice::SetLight(light, data);
    }
    void SetAmbient(const ColorRGBAf& color) override
    {
        ambient = color;
        CameraTestDevice::SetAmbient(color);
    }
    void DisableLights(int start) override
    {
        disabledFrom = start;
        CameraTestDevice::DisableLights(start);
    }
    std::vector<std::pair<int, GfxVertexLight>> lights;
    // The ambient and the disable index start at values the tests do not expect, so a call that is
    // not made shows up as a mismatch.
    ColorRGBAf ambient = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
    int disabledFrom = -1;
};

// The tolerance is absolute and applies to each component. EXPECT rather than ASSERT lets all four
// components be reported in one run.
void ExpectVector(const Vector4f& expected, const Vector4f& actual, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-5f) << what << " component " << i;
}
} // namespace

// SetCookie is the last call before the check, so the set itself has to reject an unsuitable
// cookie, without a separate consistency check from the caller.
TEST(Light, CheckConsistencyDropsCookiesTheTypeCannotUse)
{
    LightTestScope scope;
    Texture2D& square = scope.objects.Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(square.InitTexture(8, 8, kTexFormatRGBA32));
    Texture2D& tall = scope.objects.Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(tall.InitTexture(8, 16, kTexFormatRGBA32));
    Cubemap& cube = scope.objects.Make<Cubemap>(CLASS_Cubemap);
    ASSERT_TRUE(cube.InitTexture(8, 8, kTexFormatRGBA32));
    // A point light takes the cube map, while spot and directional lights take 2D textures. The 8
    // by 16 texture separates the last two: the directional light keeps it, the spot light drops
    // it and logs. A cookie of the wrong kind is dropped silently, which is why kept and logged
    // are separate columns.
    const struct
    {
        int type;
        Texture* cookie;
        bool kept;
        bool logged;
    } cases[] = {
        {kLightPoint, &square, false, false},    {kLightPoint, &cube, true, false}, {kLightSpot, &cube, false, false},
        {kLightSpot, &square, true, false},      {kLightSpot, &tall, false, true},  {kLightDirectional, &cube, false, false},
        {kLightDirectional, &tall, true, false}, {kLightArea, &cube, false, false},
    };
    for (const auto& c : cases)
    {
        // A new light for each case means no cookie is carried over from the previous one. The log
        // capture opens after the light is made, so it is the set that is being counted.
        Light& light = scope.MakeLight(c.type);
        LogCapture log;
        light.SetCookie(c.cookie);
        EXPECT_EQ(c.kept ? c.cookie : nullptr, light.GetCookie()) << c.type << " " << c.cookie->GetDataWidth();
        EXPECT_EQ(c.logged ? 1 : 0, log.Count("Spotlight cookies must be square (width and height must be equal)")) << c.type;
    }
}

TEST(Light, CheckConsistencyClampsStoredSettings)
{
    LightTestScope scope;
    Light& light = scope.MakeLight(kLightSpot);
    // Lightmapping is replaced rather than clamped: 0, 3 and 8 all become 4, while 2 stays. The
    // other fields are clamped, the type to 0..3, the angle to 1..179, the resolution to -1..3 and
    // the bias to 0..10. NaN lands on the lower bound, so a NaN angle gives 1 and a NaN range 0.
    // An infinite range passes through unchanged.
    const struct
    {
        int lightmapping, expectLightmapping;
        int type, expectType;
        float range, expectRange;
        float angle, expectAngle;
        int resolution, expectResolution;
        float bias, expectBias;
    } cases[] = {
        {3, 4, 7, 3, -1.0f, 0.0f, 0.0f, 1.0f, 9, 3, -1.0f, 0.0f},
        {8, 4, -2, 0, kLightNaN, 0.0f, 200.0f, 179.0f, -5, -1, 11.0f, 10.0f},
        {2, 2, 1, 1, 5.0f, 5.0f, kLightNaN, 1.0f, 2, 2, 0.5f, 0.5f},
        {0, 4, 2, 2, kLightInf, kLightInf, 45.0f, 45.0f, std::numeric_limits<int>::min(), -1, kLightNaN, 0.0f},
    };
    for (const auto& c : cases)
    {
        // The same light serves all rows, so every row has to write all six fields or it would see
        // the values of the row before.
        light.SetLightmapping(c.lightmapping);
        light.SetType(c.type);
        light.SetRange(c.range);
        light.SetSpotAngle(c.angle);
        // Resolution and bias are written straight into the settings, so the CheckConsistency call
        // below is what has to bring them into range.
        light.GetWritableShadowSettings().m_Resolution = c.resolution;
        light.GetWritableShadowSettings().m_Bias = c.bias;
        light.CheckConsistency();
        EXPECT_EQ(c.expectLightmapping, light.GetLightmapping());
        EXPECT_EQ(c.expectType, light.GetType());
        EXPECT_EQ(c.expectRange, light.GetRange());
        EXPECT_EQ(c.expectAngle, light.GetSpotAngle());
        EXPECT_EQ(c.expectResolution, light.GetShadowSettings().m_Resolution);
        EXPECT_EQ(c.expectBias, light.GetShadowSettings().m_Bias);
    }
}

// The result is used as a shift, so it has to stay within 0..3 whatever is stored in the light or
// in the quality level.
TEST(Light, FinalShadowResolutionStaysAShiftTheShadowMapsCanTake)
{
    LightTestScope scope;
    Light& light = scope.MakeLight(kLightSpot);
    ScopedQualityLevel quality;
    // A stored -1 means the quality level decides, and its value is clamped too: 17 gives 3 and -4
    // gives 0. Other stored values win over the quality level. The last row shows that -1 alone
    // defers: -9 with quality 1 gives 0, not 1.
    const struct
    {
        int stored, quality, expected;
    } cases[] = {{-1, 2, 2}, {-1, 17, 3}, {-1, -4, 0}, {1, 3, 1}, {40, 0, 3}, {-9, 1, 0}};
    for (const auto& c : cases)
    {
        // Set directly, as a script or data read without a consistency check would.
        light.GetWritableShadowSettings().m_Resolution = c.stored;
        quality.Level().shadowResolution = c.quality;
        EXPECT_EQ(c.expected, light.GetFinalShadowResolution()) << c.stored << " " << c.quality;
    }
}

// SetIntensity clamps at once to 0..8, with NaN becoming 0. An infinite range, on the other hand,
// can be stored, so IsValidToRender has to turn it down for the types that use a range.
TEST(Light, IntensityIsClampedAndRangesMustBeFiniteToRender)
{
    LightTestScope scope;
    Light& light = scope.MakeLight(kLightPoint);
    light.SetIntensity(12.0f);
    EXPECT_EQ(8.0f, light.GetIntensity());
    light.SetIntensity(-1.0f);
    EXPECT_EQ(0.0f, light.GetIntensity());
    light.SetIntensity(kLightNaN);
    EXPECT_EQ(0.0f, light.GetIntensity());

    // A spot light needs both range and angle to reach 0.001, so 0.001 passes and an angle of
    // 0.0009 fails. A point light merely needs a finite range above zero, hence 0.0005 is valid
    // for it but not for the spot light. Directional and area lights have no use for either value
    // and stay valid even with NaN or infinity.
    const struct
    {
        int type;
        float range, angle;
        bool valid;
    } cases[] = {
        {kLightSpot, 0.0005f, 30.0f, false},
        {kLightPoint, 0.0005f, 30.0f, true},
        {kLightSpot, 0.001f, 0.001f, true},
        {kLightSpot, 5.0f, 0.0009f, false},
        {kLightPoint, 0.0f, 30.0f, false},
        {kLightPoint, kLightInf, 30.0f, false},
        {kLightPoint, kLightNaN, 30.0f, false},
        {kLightSpot, kLightInf, 30.0f, false},
        {kLightSpot, 5.0f, kLightInf, false},
        {kLightSpot, 5.0f, kLightNaN, false},
        {kLightDirectional, kLightNaN, kLightNaN, true},
        {kLightArea, kLightInf, 30.0f, true},
    };
    for (const auto& c : cases)
    {
        light.SetType(c.type);
        light.SetRange(c.range);
        light.SetSpotAngle(c.angle);
        EXPECT_EQ(c.valid, light.IsValidToRender()) << c.type << " " << c.range << " " << c.angle;
    }
}

TEST(Light, AttenuationCurves)
{
    // The argument is the squared distance divided by the squared range, and the curve is 1 / (1 +
    // 25 d). At 0.64, which is 0.8 of the range, that is 1 / (1 + 16) = 1/17, the last value
    // before the fade sets in.
    EXPECT_FLOAT_EQ(1.0f / 17.0f, Light::AttenuateNormalized(0.64f));
    EXPECT_EQ(0.0f, Light::AttenuateNormalized(1.0f));
    EXPECT_EQ(0.0f, Light::AttenuateNormalized(1.5f));
    EXPECT_FLOAT_EQ(1.0f, Light::AttenuateNormalized(0.0f));
    EXPECT_FLOAT_EQ(1.0f / 7.25f, Light::AttenuateNormalized(0.25f));
    // Past 0.64 the curve falls linearly to zero at the range.
    const float mid = 0.82f;
    // 0.82 lies halfway between 0.64 and 1, so the fade factor is (1 - 0.82) / 0.36 = 0.5 on top
    // of the plain curve.
    EXPECT_NEAR(1.0f / (1.0f + 25.0f * mid) * 0.5f, Light::AttenuateNormalized(mid), 1e-5f);
    // Starts above the curve's largest value, 1, so that the first step of the loop passes.
    float previous = 2.0f;
    for (float d = 0.0f; d <= 1.0f; d += 0.01f)
    {
        const float a = Light::AttenuateNormalized(d);
        EXPECT_LE(a, previous) << d;
        previous = a;
    }

    LightTestScope scope;
    Light& light = scope.MakeLight(kLightPoint);
    light.SetRange(5.0f);
    EXPECT_FLOAT_EQ(1.0f, Light::CalcQuadFac(5.0f));
    // AttenuateApprox takes a squared distance: 4 over the squared range 25 is 0.16, and 1 / (1 +
    // 25 * 0.16) is 1/5.
    EXPECT_FLOAT_EQ(1.0f / 5.0f, light.AttenuateApprox(4.0f));
}

TEST(Light, FinalColourFollowsTheColourSpace)
{
    LightTestScope scope;
    Light& light = scope.MakeLight(kLightPoint);
    // Alpha is scaled by the intensity like the other channels, so 0.5 at intensity 2 gives 1. It
    // is left out of the gamma conversion, though: in linear space the colour channels go from 0.5
    // to about 0.214 while alpha stays 0.5.
    light.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(0.5f, light.GetFinalColor().r);
    light.SetIntensity(2.0f);
    EXPECT_FLOAT_EQ(1.0f, light.GetFinalColor().g);
    EXPECT_FLOAT_EQ(1.0f, light.GetFinalColor().a);

    scope.colorSpace.Set(kLinearColorSpace);
    light.SetIntensity(1.0f);
    EXPECT_NEAR(0.214f, light.GetFinalColor().r, 0.0005f);
    EXPECT_NEAR(0.214f, light.GetFinalColor().b, 0.0005f);
    EXPECT_FLOAT_EQ(0.5f, light.GetFinalColor().a);
    EXPECT_NEAR(0.214f, light.GetFinalLightColorLinearSpace().r, 0.0005f);
}

TEST(Light, PrecalcChoosesTheLightTextureKeywordAndMatrixMode)
{
    LightTestScope scope;
    Texture2D& cookie2D = scope.objects.Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(cookie2D.InitTexture(8, 8, kTexFormatRGBA32));
    Cubemap& cube = scope.objects.Make<Cubemap>(CLASS_Cubemap);
    ASSERT_TRUE(cube.InitTexture(8, 8, kTexFormatRGBA32));
    // Left without pixel data, as the test needs nothing from it but its instance ID.
    Texture2D& spotDefault = scope.objects.Make<Texture2D>(CLASS_Texture2D);
    // The default spot cookie comes from the render settings, so these have to be in place before
    // the spot light below works out its texture.
    scope.UseRenderSettings().m_SpotCookie = PPtr<Object>(spotDefault.GetInstanceID());

    Light& light = scope.MakeLight(kLightSpot);
    EXPECT_EQ(kLightKeywordSpot, light.GetLightKeywordMode());
    EXPECT_EQ(kLightMatrixSpot, light.GetLightMatrixMode());
    EXPECT_EQ(spotDefault.GetInstanceID(), light.GetLightTextureID());
    light.SetCookie(&cookie2D);
    EXPECT_EQ(cookie2D.GetInstanceID(), light.GetLightTextureID());

    // Turned into a point light, the 2D cookie stays until the next check.
    light.SetType(kLightPoint);
    EXPECT_EQ(kLightKeywordPointCookie, light.GetLightKeywordMode());
    // SetType alone leaves the light in cookie mode. The check drops the 2D cookie, and the
    // Precalc after it brings keyword and matrix back to those of a plain point light.
    light.CheckConsistency();
    light.Precalc();
    EXPECT_EQ(kLightKeywordPoint, light.GetLightKeywordMode());
    EXPECT_EQ(kLightMatrixPoint, light.GetLightMatrixMode());
    light.SetCookie(&cube);
    EXPECT_EQ(kLightKeywordPointCookie, light.GetLightKeywordMode());
    EXPECT_EQ(cube.GetInstanceID(), light.GetLightTextureID());

    light.SetCookie(nullptr);
    light.SetType(kLightDirectional);
    EXPECT_EQ(kLightKeywordDirectional, light.GetLightKeywordMode());
    EXPECT_EQ(kLightMatrixNone, light.GetLightMatrixMode());
    // Without a cookie a directional light has neither a texture nor a matrix mode; setting one
    // switches both on.
    EXPECT_EQ(0, light.GetLightTextureID());
    light.SetCookie(&cookie2D);
    EXPECT_EQ(kLightKeywordDirectionalCookie, light.GetLightKeywordMode());
    EXPECT_EQ(kLightMatrixDirectionalCookie, light.GetLightMatrixMode());

    // A disabled spot light gets no default cookie; an area light keeps what it had.
    Light& disabled = scope.MakeLight(kLightSpot, Vector3f::zero, Quaternionf::identity(), false);
    // The default cookie is still in the render settings here, so the 0 comes from the light being
    // disabled.
    EXPECT_EQ(0, disabled.GetLightTextureID());
    light.SetType(kLightArea);
    EXPECT_EQ(kLightKeywordDirectionalCookie, light.GetLightKeywordMode());

    // The keyword goes into the shared pass context alone among the five.
    ShaderKeywordSet& keywords = Kromel::GetSharedPassContext().keywords;
    // Two keywords that do not belong are switched on first, so a SetLightKeyword that enabled its
    // own without clearing the others would fail the loop below.
    keywords.Enable(kLightKeywordSpot);
    keywords.Enable(kLightKeywordPoint);
    light.SetLightKeyword();
    for (int k = 0; k < kLightKeywordCount; ++k)
        EXPECT_EQ(k == kLightKeywordDirectionalCookie, keywords.IsEnabled(k)) << k;
}

// The light texture is kept while the IDs it came from still find the same
// objects; a cookie or built-in attenuation texture that goes away or turns
// up between two sets must show on the second.
TEST(Light, LightTextureFollowsTexturesMadeAndDestroyedBetweenSets)
{
    LightTestScope scope;
    // The built-in texture ID is a process-wide global, so it has to be put back or later tests
    // would look up an ID from this one.
    const int savedAttenuation = builtintex::gAttenuationTex;
    Light& light = scope.MakeLight(kLightPoint);
    Cubemap& cube = scope.objects.Make<Cubemap>(CLASS_Cubemap);
    ASSERT_TRUE(cube.InitTexture(8, 8, kTexFormatRGBA32));

    // An ID nothing holds yet: the built-in attenuation texture to be.
    Texture2D& probe = scope.objects.Make<Texture2D>(CLASS_Texture2D);
    // Making a texture and destroying it yields an ID that is valid but free, which Produce can
    // hand out again further down.
    const int laterID = probe.GetInstanceID();
    scope.objects.Destroy(probe);
    builtintex::gAttenuationTex = laterID;
    // Every set in this test uses a new intensity, so the result does not depend on how a set to
    // an unchanged value is treated.
    light.SetIntensity(1.5f);
    EXPECT_EQ(0, light.GetLightTextureID());
    Object* later = Object::Produce(CLASS_Texture2D, laterID, kMemBaseObject, kCreateRegistered);
    later->Reset();
    light.SetIntensity(2.0f);
    EXPECT_EQ(laterID, light.GetLightTextureID());
    // Nothing has changed since the last set, so this one covers the case where the kept texture
    // is still good.
    light.SetIntensity(2.5f);
    EXPECT_EQ(laterID, light.GetLightTextureID());

    light.SetCookie(&cube);
    light.SetIntensity(3.0f);
    EXPECT_EQ(cube.GetInstanceID(), light.GetLightTextureID());
    EXPECT_EQ(kLightKeywordPointCookie, light.GetLightKeywordMode());
    // The light still refers to the cookie when it goes. The next set has to notice that the ID
    // finds nothing and fall back to the attenuation texture, with the keyword going back from
    // point cookie to point.
    scope.objects.Destroy(cube);
    light.SetIntensity(3.5f);
    EXPECT_EQ(laterID, light.GetLightTextureID());
    EXPECT_EQ(kLightKeywordPoint, light.GetLightKeywordMode());

    // This object was produced directly rather than through the scope's objects, so the test
    // destroys it itself.
    DestroySingleObject(later);
    light.SetIntensity(4.0f);
    EXPECT_EQ(0, light.GetLightTextureID());
    builtintex::gAttenuationTex = savedAttenuation;
}

// The spot terms are kept from the angle they were worked out for; whatever
// set comes between, they must follow the current angle.
TEST(Light, SpotTermsFollowTheAngleThroughOtherSetters)
{
    LightTestScope scope;
    Light& light = scope.MakeLight(kLightSpot);
    // For a full angle a the terms are 1 / tan(a / 2) and 1 / cos(a / 2); 60 degrees gives cot 30
    // = 1.732 and 1 / cos 30 = 1.1547. The order matters: -0 compares equal to 0 yet needs minus
    // infinity instead of plus infinity, so a plain == on the kept angle would miss the change.
    // NaN is unequal even to itself, and the return to 60 checks that it leaves nothing behind.
    const struct
    {
        float angle;
        float cotan;
        float invCos;
    } steps[] = {
        {60.0f, 1.7320508f, 1.1547005f}, {90.0f, 1.0f, 1.4142135f},         {120.0f, 0.57735026f, 2.0f},     {0.0f, kLightInf, 1.0f},
        {-0.0f, -kLightInf, 1.0f},       {kLightNaN, kLightNaN, kLightNaN}, {60.0f, 1.7320508f, 1.1547005f},
    };
    for (const auto& step : steps)
    {
        light.SetSpotAngle(step.angle);
        light.SetIntensity(2.0f);
        light.SetRange(5.0f);
        light.SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
        const float got[2] = {light.GetCotanHalfSpotAngle(), light.GetInvCosHalfSpotAngle()};
        const float want[2] = {step.cotan, step.invCos};
        for (int i = 0; i < 2; ++i)
        {
            // EXPECT_NEAR cannot handle these values, because infinity minus infinity is NaN.
            // Exact comparison also keeps the sign of the infinity in the test.
            if (std::isnan(want[i]) || std::isinf(want[i]))
                EXPECT_TRUE(std::isnan(want[i]) ? std::isnan(got[i]) : got[i] == want[i]) << step.angle << " term " << i << " " << got[i];
            else
                EXPECT_NEAR(want[i], got[i], 1e-5f) << step.angle << " term " << i;
        }
    }

    // A reset puts the stored 30-degree terms back; setting the angle the
    // terms were last made for must still work them out again.
    light.SetSpotAngle(90.0f);
    light.Reset();
    light.SetSpotAngle(90.0f);
    EXPECT_FLOAT_EQ(1.0f, light.GetCotanHalfSpotAngle());
    EXPECT_FLOAT_EQ(1.4142135f, light.GetInvCosHalfSpotAngle());

    // A point light without a built-in attenuation texture keeps its light
    // texture from set to set; its spot terms follow the angle all the same.
    const int savedAttenuation = builtintex::gAttenuationTex;
    builtintex::gAttenuationTex = 0;
    Light& point = scope.MakeLight(kLightPoint);
    point.SetSpotAngle(90.0f);
    point.SetIntensity(2.0f);
    // The terms expected below belong to 120 degrees; terms left over from 90 would be 1 and
    // 1.4142.
    point.SetSpotAngle(120.0f);
    EXPECT_FLOAT_EQ(0.57735026f, point.GetCotanHalfSpotAngle());
    EXPECT_FLOAT_EQ(2.0f, point.GetInvCosHalfSpotAngle());
    builtintex::gAttenuationTex = savedAttenuation;
}

TEST(Light, MatricesAndVertexLightsMatchHandComputedValues)
{
    LightTestScope scope;
    scope.device.ClearCalls();
    Texture2D& cookie2D = scope.objects.Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(cookie2D.InitTexture(8, 8, kTexFormatRGBA32));
    // Turned a quarter about y: the light's +z points along world +x.
    const Vector3f position(1.0f, 2.0f, 3.0f);
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.1415927f * 0.5f);
    Light& light = scope.MakeLight(kLightSpot, position, turn);
    light.SetRange(5.0f);
    light.SetSpotAngle(60.0f);
    light.SetCookieSize(4.0f);
    light.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f));
    // World (4, 5, 1) is (2, 3, 3) in the light's space.
    const Vector4f p(4.0f, 5.0f, 1.0f, 1.0f);
    const Matrix4x4f& worldToLight = light.GetWorldToLocalMatrix();
    Matrix4x4f out;
    light.GetMatrix(&worldToLight, &out);
    // The first three components are the local point over the range of 5. The fourth is 2 * tan 30
    // * 0.6, about 0.693, so that x / w and y / w reach 0.5 at the edge of the cone.
    ExpectVector(Vector4f(0.4f, 0.6f, 0.6f, 2.0f / 1.7320508f * 0.6f), out.MultiplyVector4(p), "spot");
    light.SetType(kLightPoint);
    light.GetMatrix(&worldToLight, &out);
    ExpectVector(Vector4f(0.4f, 0.6f, 0.6f, 1.0f), out.MultiplyVector4(p), "point");
    light.SetType(kLightDirectional);
    light.SetCookie(&cookie2D);
    light.GetMatrix(&worldToLight, &out);
    // Local x and y are divided by the cookie size of 4 and shifted by a half: 2 / 4 + 0.5 = 1 and
    // 3 / 4 + 0.5 = 1.25. Depth is flattened to 0.
    ExpectVector(Vector4f(1.0f, 1.25f, 0.0f, 1.0f), out.MultiplyVector4(p), "directional cookie");
    light.SetCookie(nullptr);
    // A directional light without a cookie has no matrix, and GetMatrix then leaves the output
    // alone. The scale of 7 is a marker that would be lost if anything were written.
    Matrix4x4f untouched;
    untouched.SetScale(Vector3f(7.0f, 7.0f, 7.0f));
    out = untouched;
    light.GetMatrix(&worldToLight, &out);
    EXPECT_EQ(7.0f, out.Get(0, 0));

    const Vector4f colour(0.5f, 0.25f, 1.0f, 0.5f);
    // A directional light has its direction in the position slot with w = 0, and no distance
    // falloff. The angle is -1 for types without a cone. The falloff of 1 for the other two comes
    // from the range: 25 / (5 * 5).
    const struct
    {
        int type;
        Vector4f position, direction;
        float angle, quad;
    } cases[] = {
        {kLightSpot, Vector4f(1, 2, 3, 1), Vector4f(1, 0, 0, 0), 60.0f, 1.0f},
        {kLightDirectional, Vector4f(1, 0, 0, 0), Vector4f(1, 0, 0, 0), -1.0f, 0.0f},
        {kLightPoint, Vector4f(1, 2, 3, 1), Vector4f(1, 0, 0, 0), -1.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        light.SetType(c.type);
        GfxVertexLight v;
        light.ComputeGfxLight(v);
        EXPECT_EQ(c.type, v.type);
        ExpectVector(c.position, v.position, "position");
        ExpectVector(c.direction, v.spotDirection, "direction");
        ExpectVector(colour, v.color, "colour");
        EXPECT_FLOAT_EQ(c.angle, v.spotAngle);
        EXPECT_FLOAT_EQ(c.quad, v.quadAtten);
        EXPECT_FLOAT_EQ(5.0f, v.range);
    }
    light.SetType(kLightArea);
    GfxVertexLight area;
    // For an area light the type and colour are filled in but the spot angle is not, so this
    // marker has to survive the call.
    area.spotAngle = 123.0f;
    light.ComputeGfxLight(area);
    EXPECT_EQ(kLightArea, area.type);
    EXPECT_EQ(123.0f, area.spotAngle);
    ExpectVector(colour, area.color, "area colour");
}

TEST(Light, SetupVertexLightsLightsEachLightInTurnAndSwitchesOffTheRest)
{
    LightTestScope scope;
    LightRecordingDevice device;
    // The recording device takes the place of the scope's own for this test and lives on the
    // stack, so it has to be swapped out again before it is destroyed.
    SetGfxDevice(&device);
    // The fixed-function ambient is half the settings' sky colour.
    RenderSettings& settings = scope.UseRenderSettings();
    settings.m_AmbientSkyColor = ColorRGBAf(0.2f, 0.4f, 0.6f, 2.0f);
    settings.m_AmbientIntensity = 1.0f;
    Light& a = scope.MakeLight(kLightPoint, Vector3f(1, 0, 0));
    Light& b = scope.MakeLight(kLightSpot, Vector3f(0, 1, 0));
    a.SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 0.25f));
    // The null entry is skipped without using up a slot: the second light lands in slot 1, and
    // switching off starts at 2.
    SetupVertexLights({&a, nullptr, &b});
    // ASSERT, because the lines below index into the vector.
    ASSERT_EQ(2u, device.lights.size());
    EXPECT_EQ(0, device.lights[0].first);
    EXPECT_EQ(1, device.lights[1].first);
    // The light's own alpha is 0.25; the device is given 1 regardless.
    ExpectVector(Vector4f(1.0f, 0.5f, 0.0f, 1.0f), device.lights[0].second.color, "colour with alpha 1");
    ExpectVector(Vector4f(0, 1, 0, 1), device.lights[1].second.position, "second light");
    EXPECT_EQ(2, device.disabledFrom);
    EXPECT_FLOAT_EQ(0.2f, device.ambient.g);

    // The cached light follows the transform and the colour.
    device.lights.clear();
    a.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(5, 0, 0));
    a.SetIntensity(2.0f);
    // Intensity 2 times the multiplier 0.5 cancels out, so the colour matches the first pass,
    // while the position must show the move.
    a.SetupVertexLight(3, 0.5f);
    ASSERT_EQ(1u, device.lights.size());
    ExpectVector(Vector4f(5, 0, 0, 1), device.lights[0].second.position, "moved");
    ExpectVector(Vector4f(1.0f, 0.5f, 0.0f, 1.0f), device.lights[0].second.color, "colour times multiplier");
    SetGfxDevice(&scope.device);
}

TEST(Light, EnabledLightsAreListedAndTakeTheirHaloAndFlareSlots)
{
    LightTestScope scope;
    HaloManager& halos = scope.objects.Make<HaloManager>(CLASS_HaloManager);
    // The light finds the halo manager through the manager context, so it has to be registered
    // before a halo is switched on.
    SetManagerPtrInContext(ManagerContext::kHaloManager, &halos);
    Object& flare = scope.objects.Make<Object>(CLASS_Flare);
    Light& first = scope.MakeLight(kLightPoint);
    Light& second = scope.MakeLight(kLightDirectional);
    Light& disabled = scope.MakeLight(kLightPoint, Vector3f::zero, Quaternionf::identity(), false);
    // The disabled light is not in the list. The enabled ones stand in the order they were
    // enabled, which is why the first light moves to the back once it is switched off and on
    // again.
    EXPECT_EQ(2u, GetLightManager().GetAllLights().size_slow());
    EXPECT_EQ(&first, GetLightManager().GetAllLights().front()->GetData());
    (void)disabled;

    first.SetDrawHalo(true);
    first.SetFlare(&flare);
    // A halo handle of 0 and a flare handle of -1 mean there is no slot. Disabling the light gives
    // up both.
    EXPECT_NE(0, first.GetHaloHandle());
    EXPECT_NE(-1, first.GetFlareHandle());
    first.SetEnabled(false);
    EXPECT_EQ(1u, GetLightManager().GetAllLights().size_slow());
    EXPECT_EQ(0, first.GetHaloHandle());
    EXPECT_EQ(-1, first.GetFlareHandle());
    first.SetEnabled(true);
    EXPECT_EQ(&first, GetLightManager().GetAllLights().back()->GetData());
    EXPECT_NE(0, first.GetHaloHandle());

    // GetLights: by type and by the culling mask's bit of the layer (mod 32).
    second.SetCullingMask(1u << 3);
    // Layer 35 wraps to bit 3, which is set in the mask; layer 4 is not. The point light below is
    // found through the mask it got from its reset.
    EXPECT_EQ(1u, GetLightManager().GetLights(kLightDirectional, 35).size());
    EXPECT_EQ(0u, GetLightManager().GetLights(kLightDirectional, 4).size());
    EXPECT_EQ(1u, GetLightManager().GetLights(kLightPoint, 4).size());

    // A move reaches the light through the transform message.
    second.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(0, 7, 0));
    EXPECT_EQ(Vector3f(0, 7, 0), second.GetWorldPosition());
}

namespace
{
// Returns an int so that -1 can mean no halo has this handle.
int LightTestHaloRed(const HaloManager& halos, int handle)
{
    for (const HaloManager::Halo& halo : halos.GetHalos())
        if (halo.handle == handle)
            return halo.color.r;
    return -1;
}
} // namespace

// A set of the intensity that leaves the spot terms and the light texture
// as they are (no built-in attenuation texture to look for) still carries the
// new colour to the light's halo or flare.
TEST(Light, IntensityReachesTheHaloAndTheFlare)
{
    LightTestScope scope;
    const int savedAttenuation = builtintex::gAttenuationTex;
    builtintex::gAttenuationTex = 0;
    HaloManager& halos = scope.objects.Make<HaloManager>(CLASS_HaloManager);
    SetManagerPtrInContext(ManagerContext::kHaloManager, &halos);
    Object& flare = scope.objects.Make<Object>(CLASS_Flare);
    const struct
    {
        bool halo;
        bool flare;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& c : cases)
    {
        Light& light = scope.MakeLight(kLightPoint);
        light.SetColor(ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f));
        // Halo and flare are both set up before the first intensity, so the second intensity has
        // to update slots that already exist.
        light.SetDrawHalo(c.halo);
        light.SetFlare(c.flare ? &flare : nullptr);
        light.SetIntensity(1.0f);
        const int haloBefore = LightTestHaloRed(halos, light.GetHaloHandle());
        light.SetIntensity(2.0f);
        if (c.halo)
        {
            ASSERT_NE(0, light.GetHaloHandle());
            EXPECT_GT(LightTestHaloRed(halos, light.GetHaloHandle()), haloBefore) << c.flare;
        }
        if (c.flare)
        {
            // Guards the index below, where a handle of -1 would read outside the slots.
            ASSERT_NE(-1, light.GetFlareHandle());
            const FlareManager::FlareEntry& slot = FlareManager::Get().GetSlots()[light.GetFlareHandle()];
            // 0.25 times intensity 2 is 0.5. Alpha is scaled as well and not capped at 1, so it
            // comes out as 2.
            EXPECT_FLOAT_EQ(0.5f, slot.color.r) << c.halo;
            EXPECT_FLOAT_EQ(2.0f, slot.color.a) << c.halo;
        }
    }
    builtintex::gAttenuationTex = savedAttenuation;
}

namespace
{
// A light as older data stored it: up to version 2 without a cookie size, and
// the bounce intensity under its old name.
struct OldLightData
{
    int version = 5;
    int type = kLightSpot;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    float intensity = 1.5f;
    float range = 10.0f;
    float spotAngle = 40.0f;
    float cookieSize = 3.0f;
    float indirect = 0.25f;

    static const char* GetTypeString() { return "Light"; }
    static constexpr bool MightContainPPtr() { return false; }
    // Writes a subset of the fields a light has, under the names older data used, with the version
    // as a variable so one struct can stand for several ages of data.
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(color, "m_Color");
        transfer.Transfer(intensity, "m_Intensity");
        transfer.Transfer(range, "m_Range");
        transfer.Transfer(spotAngle, "m_SpotAngle");
        if (version > 2)
            transfer.Transfer(cookieSize, "m_CookieSize");
        transfer.Transfer(indirect, "m_IndirectIntensity");
    }
};
} // namespace

TEST(Light, OlderDataIsConverted)
{
    LightTestScope scope;
    // Data before version 6 has its intensity doubled, 1.5 to 3, and in linear colour space the
    // doubled value is then converted to gamma. Version 2 has no cookie size to read and gets 80,
    // twice the stored spot angle of 40.
    const struct
    {
        int version;
        bool linear;
        float intensity, cookieSize;
    } cases[] = {
        {6, false, 1.5f, 3.0f},
        {5, false, 3.0f, 3.0f},
        {5, true, LinearToGammaSpace(3.0f), 3.0f},
        {2, false, 3.0f, 80.0f},
    };
    for (const auto& c : cases)
    {
        scope.colorSpace.Set(c.linear ? kLinearColorSpace : kUninitializedColorSpace);
        OldLightData old;
        old.version = c.version;
        TypeTree tree;
        // The tree describes the layout of the old struct, and the safe read uses it to match the
        // bytes to the light's current fields.
        GenerateTree(old, tree);
        const dynamic_array<UInt8> bytes = WriteToBytes(old);
        Light& light = scope.objects.Make<Light>(CLASS_Light);
        SafeReadObjectFromBytes(light, tree, bytes);
        EXPECT_FLOAT_EQ(c.intensity, light.GetIntensity()) << c.version << c.linear;
        EXPECT_FLOAT_EQ(c.cookieSize, light.GetCookieSize()) << c.version;
        EXPECT_FLOAT_EQ(0.25f, light.GetBounceIntensity()) << c.version;
    }
    scope.colorSpace.Set(kUninitializedColorSpace);

    // The current form reads back whole.
    Light& light = scope.MakeLight(kLightSpot);
    light.SetRange(7.0f);
    light.SetCullingMask(0x55u);
    light.SetLightmapping(2);
    light.GetWritableShadowSettings().m_Resolution = 2;
    Light& copy = scope.objects.Make<Light>(CLASS_Light);
    // This read is given no type tree, so the light has to read its fields in the same order and
    // form in which it wrote them.
    ReadObjectFromBytes(copy, WriteObjectToBytes(light));
    EXPECT_EQ(kLightSpot, copy.GetType());
    EXPECT_EQ(7.0f, copy.GetRange());
    EXPECT_EQ(0x55u, copy.GetCullingMask());
    EXPECT_EQ(2, copy.GetLightmapping());
    EXPECT_EQ(2, copy.GetShadowSettings().m_Resolution);
}

TEST(Light, ScissorRectanglesFollowTheViewportAndTheDeviceOrigin)
{
    LightTestScope scope;
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
    const Rectf viewport(10.0f, 20.0f, 200.0f, 100.0f);
    // The rectangle is in fractions of the viewport: x 0.25 * 200 = 50, y 0.5 * 100 = 50, width
    // 0.5 * 200 = 100, height 0.25 * 100 = 25.
    const Rectf rect(0.25f, 0.5f, 0.5f, 0.25f);
    const struct
    {
        bool bottomLeft, relative;
        RectInt expected;
    } cases[] = {
        // (50, 50, 100, 25) in the viewport, moved by its corner unless relative.
        {true, false, RectInt(60, 70, 100, 25)},
        {true, true, RectInt(50, 50, 100, 25)},
        // A top-left device: flipped within the 600 high window.
        {false, false, RectInt(60, 600 - 95, 100, 25)},
    };
    for (const auto& c : cases)
    {
        scope.device.SetBottomLeftOrigin(c.bottomLeft);
        SetLightScissorRect(rect, viewport, c.relative, scope.device);
        EXPECT_TRUE(scope.device.IsScissorEnabled());
        EXPECT_EQ(c.expected, scope.device.GetScissorRect()) << c.bottomLeft << c.relative;
    }
    // With true the given rectangle is put back, as for a scissor that was active before; with
    // false the scissor is switched off.
    ClearScissorRect(true, RectInt(1, 2, 3, 4), scope.device);
    EXPECT_EQ(RectInt(1, 2, 3, 4), scope.device.GetScissorRect());
    ClearScissorRect(false, RectInt(1, 2, 3, 4), scope.device);
    EXPECT_FALSE(scope.device.IsScissorEnabled());
}
