/*
 * Turns the stored fog, ambient, halo, flare and reflection values into the state that rendering
 * reads. Fog setters store a value and rewrite the fog vectors and keyword, ambient setters
 * rebuild the final probe, halo and flare setters refresh the lights, and the reflection setters
 * that take a mode or cubemap hand a texture to the probe manager. Loading only fills fields, so
 * AwakeFromLoad must run afterwards to derive everything from them. Asset references are resolved
 * on use through ResolveOfClass, which gives null for a missing object or one of the wrong class.
 * The colour space is read while deriving, so results belong to the space active at that moment.
 */
#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/AmbientProbeBaker.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Where the settings' built-in vectors live in the device's table.
struct BuiltinVectorIndices
{
    int fogStart, fogEnd, fogDensity, fogColor, fogParams;
    int ambientSky, ambientEquator, ambientGround;

    BuiltinVectorIndices()
    {
        // The name table has to be set up before the lookups below search it.
        InitializeBuiltinShaderParamNames();
        const auto find = [](const char* name)
        {
            // Stays -1 unless the lookup writes an index; SetBuiltinVector then skips that vector.
            int index = -1;
            IsVectorBuiltinParam(name, &index);
            return index;
        };
        fogStart = find("orvik_FogStart");
        fogEnd = find("orvik_FogEnd");
        fogDensity = find("orvik_FogDensity");
        fogColor = find("orvik_FogColor");
        fogParams = find("orvik_FogParams");
        ambientSky = find("orvik_AmbientSky");
        ambientEquator = find("orvik_AmbientEquator");
        ambientGround = find("orvik_AmbientGround");
    }
};

const BuiltinVectorIndices& VectorIndices()
{
    // Built on the first call rather than at program start, so the names are looked up once and
    // only when a device vector is first needed.
    static const BuiltinVectorIndices s_Indices;
    return s_Indices;
}

void SetBuiltinVector(GfxDevice& device, int index, const Vector4f& value)
{
    // An unresolved name (-1) or an index past the table is dropped silently instead of writing
    // out of bounds.
    if (index >= 0 && index < kShaderVecCount)
        device.GetBuiltinParamValues().SetVectorParam(index, value);
}

Vector4f ColorToVector(const ColorRGBAf& c)
{
    return Vector4f(c.r, c.g, c.b, c.a);
}

bool IsLinear()
{
    return Kromel::GetShaderColorSpace() == kLinearColorSpace;
}

// The linear-to-gamma conversion older data's intensities go through.
float OldLinearToGamma(float x)
{
    // Zero and negative intensities both end as 0, so pow never sees a negative base.
    if (x <= 0.0f)
        return 0.0f;
    if (x <= 0.0031308f)
        return x * 12.92f;
    // The sRGB curve: 0.5 becomes about 0.735. At x = 1 it gives 1.055 - 0.055 = 1, which meets
    // the power branch below without a step.
    if (x < 1.0f)
        return 1.055f * std::pow(x, 0.41666f) - 0.055f;
    // Intensities may exceed 1, where a plain power takes over: 2 becomes about 1.37.
    return std::pow(x, 0.454545f);
}

// The object a reference names when it is of the class, else null.
Object* ResolveOfClass(const PPtr<Object>& reference, int classID)
{
    if (reference.GetInstanceID() == 0)
        return nullptr;
    Object* object = reference;
    // References are stored untyped, so this test is what makes the static_casts in the callers
    // valid. Objects of derived classes pass as well.
    if (object == nullptr || !object->IsDerivedFrom(classID))
        return nullptr;
    return object;
}

int GetFogKeyword(int mode)
{
    // Indexed by mode - 1, so the mode must be 1 to 3. ApplyFogParams turns other values into
    // "disabled" before it calls this. The keywords are created once, on first use.
    static const int s_Keywords[3] = {keywords::Create("FOG_LINEAR"), keywords::Create("FOG_EXP"), keywords::Create("FOG_EXP2")};
    return s_Keywords[mode - 1];
}
} // namespace

// Sets plain field values and leaves the device and the lights alone. The ambient colours start
// black here, while Reset gives them a sky, equator and ground gradient.
RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
    m_AmbientProbe.SetZero();
    m_AmbientProbeInGamma.SetZero();
    m_FinalAmbientProbe.SetZero();
    m_AmbientSkyColor = m_AmbientEquatorColor = m_AmbientGroundColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = kFogExp2;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionMode = kDefaultReflectionSkybox;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
}

RenderSettings::~RenderSettings() {}

void RenderSettings::Reset()
{
    LevelGameManager::Reset();
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = kFogExp2;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    // In the default skybox mode these colours still matter: without a skybox material the sky
    // colour becomes the flat ambient.
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientProbe.SetZero();
    m_AmbientProbeInGamma.SetZero();
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture = PPtr<Object>();
    // Without a resource manager the cookie reference becomes ID 0, and AwakeFromLoad looks it up
    // again when it finds no usable texture.
    m_SpotCookie = PPtr<Object>(
        gBuiltinResourceManager != nullptr ? GetBuiltinResourceManager().GetResourceInstanceID(CLASS_Texture2D, "Soft.psd") : 0);
    m_DefaultReflectionMode = kDefaultReflectionSkybox;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_ReflectionIntensity = 1.0f;
    m_CustomReflection = PPtr<Object>();
    // The final probe is derived from the fields above, so it is rebuilt after they are all set.
    UpdateFinalAmbientProbe();
}

void RenderSettings::CheckConsistency()
{
    LevelGameManager::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    if (m_DefaultReflectionResolution < 2)
        m_DefaultReflectionResolution = 2;
    // Keeps the fog range from running backwards: start 50 with end 20 gives end 50.01. Equal
    // values pass unchanged, and ApplyFogParams handles that zero range itself.
    if (m_LinearFogEnd < m_LinearFogStart)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    // Bounces are kept in 1 to 5: 0 becomes 1 and 9 becomes 5.
    if (m_ReflectionBounces <= 0)
        m_ReflectionBounces = 1;
    else if (m_ReflectionBounces > 5)
        m_ReflectionBounces = 5;
}

// ---- ambient

ColorRGBAf RenderSettings::ScaledAmbient(const ColorRGBAf& color) const
{
    // The intensity is applied before the conversion, so it scales the gamma value. In linear
    // space a colour of 0.5 with intensity 2 gives 1.0; converting first would give about 0.214 *
    // 2 = 0.43.
    const ColorRGBAf scaled = color * m_AmbientIntensity;
    return IsLinear() ? GammaToLinearSpace(scaled) : scaled;
}

Material* RenderSettings::GetSkyboxMaterial() const
{
    return static_cast<Material*>(ResolveOfClass(m_SkyboxMaterial, CLASS_Material));
}

void RenderSettings::UpdateFinalAmbientProbe()
{
    const bool linear = IsLinear();
    // Skybox mode needs a material that resolves; without one it falls through to the flat branch
    // below. Custom mode uses the stored probe whether or not there is a material.
    if ((m_AmbientMode == kAmbientSkybox && GetSkyboxMaterial() != nullptr) || m_AmbientMode == kAmbientCustom)
    {
        // Converted so that the intensity acts on a probe as it does on the colours in
        // ScaledAmbient, where it is applied in gamma space.
        const float weight = linear ? GammaToLinearSpace(m_AmbientIntensity) : m_AmbientIntensity;
        m_FinalAmbientProbe.SetZero();
        m_FinalAmbientProbe.AddWeighted(linear ? m_AmbientProbe : m_AmbientProbeInGamma, weight);
        return;
    }
    // The colour modes start here. The equator colour is the base, and sky and ground are added as
    // departures from it.
    const ColorRGBAf sky = ScaledAmbient(m_AmbientSkyColor);
    ColorRGBAf ambient = ScaledAmbient(m_AmbientEquatorColor);
    ColorRGBAf ground = ScaledAmbient(m_AmbientGroundColor);
    ColorRGBAf up = sky;
    if (m_AmbientMode == kAmbientSkybox || m_AmbientMode == kAmbientFlat)
    {
        // The flat ambient: no directional terms.
        ambient = up = ground = sky;
    }
    m_FinalAmbientProbe.SetZero();
    m_FinalAmbientProbe.AddAmbientLight(ambient);
    // The base already lights every direction, so only the difference is added: sky 0.5 over
    // equator 0.25 adds 0.25 from above. The difference is negative when the sky is darker than
    // the equator, and zero in the flat case.
    m_FinalAmbientProbe.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), up - ambient);
    m_FinalAmbientProbe.AddDirectionalLight(Vector3f(0.0f, -1.0f, 0.0f), ground - ambient);
}

const SphericalHarmonicsL2& RenderSettings::GetAmbientProbe() const
{
    return IsLinear() ? m_AmbientProbe : m_AmbientProbeInGamma;
}

void RenderSettings::SetAmbientProbe(const SphericalHarmonicsL2& linearProbe, const SphericalHarmonicsL2& gammaProbe)
{
    bool changed = false;
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount && !changed; ++i)
        changed = std::fabs(linearProbe.sh[i] - m_AmbientProbe.sh[i]) > 1e-5f ||
                  std::fabs(gammaProbe.sh[i] - m_AmbientProbeInGamma.sh[i]) > 1e-5f;
    // Nothing is stored on this path, so small steps are measured from the last accepted probe and
    // add up: two steps of 0.6e-5 are ignored once, then accepted at 1.2e-5.
    if (!changed)
        return;
    m_AmbientProbe = linearProbe;
    m_AmbientProbeInGamma = gammaProbe;
    UpdateFinalAmbientProbe();
}

void RenderSettings::CalculateAmbientProbeFromSkybox()
{
    // Any mode but skybox counts as having no material, so a bake can't overwrite a custom probe,
    // which lives in the same two fields.
    Material* skybox = m_AmbientMode == kAmbientSkybox ? GetSkyboxMaterial() : nullptr;
    if (skybox == nullptr)
    {
        // The final probe may still come from the colours or a custom probe, so it is rebuilt even
        // with nothing to bake.
        UpdateFinalAmbientProbe();
        return;
    }
    SphericalHarmonicsL2 baked;
    AmbientProbeBaker::BakeAmbientProbe(skybox, IsLinear() ? kLinearColorSpace : kGammaColorSpace, baked);
    bool changed = false;
    // Compared with both stored probes because the result goes into both; a difference in either
    // one is enough to store it.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount && !changed; ++i)
        changed = std::fabs(baked.sh[i] - m_AmbientProbe.sh[i]) > 1e-5f || std::fabs(baked.sh[i] - m_AmbientProbeInGamma.sh[i]) > 1e-5f;
    if (!changed)
        return;
    // The bake is made for the active colour space and fills both fields, so the one
    // GetAmbientProbe picks holds it.
    m_AmbientProbe = baked;
    m_AmbientProbeInGamma = baked;
    UpdateFinalAmbientProbe();
}

void RenderSettings::SetupAmbient() const
{
    // Fetched without a null test, so a device must exist when this is called; ApplyFogParams, by
    // contrast, can run without one.
    GfxDevice& device = GetGfxDevice();
    const ColorRGBAf sky = ScaledAmbient(m_AmbientSkyColor);
    // GetFFAmbientDeviceColor computes the same half sky colour, so the two must be changed
    // together.
    device.SetAmbient(sky * 0.5f);
    const BuiltinVectorIndices& indices = VectorIndices();
    SetBuiltinVector(device, indices.ambientSky, ColorToVector(sky));
    SetBuiltinVector(device, indices.ambientEquator, ColorToVector(ScaledAmbient(m_AmbientEquatorColor)));
    SetBuiltinVector(device, indices.ambientGround, ColorToVector(ScaledAmbient(m_AmbientGroundColor)));
}

ColorRGBAf RenderSettings::GetFFAmbientDeviceColor() const
{
    return ScaledAmbient(m_AmbientSkyColor) * 0.5f;
}

// ---- fog

void RenderSettings::ApplyFogParams()
{
    // The mode indexes the fixed-function fog table: a stored value outside
    // 1..3 counts as no fog.
    int mode = m_Fog ? m_FogMode : kFogDisabled;
    if (mode < kFogLinear || mode > kFogExp2)
        mode = kFogDisabled;
    // Set before the device test below, so the global mode is right even when there is no device.
    Kromel::g_GlobalFogMode = static_cast<FogMode>(mode);

    // The values sent while fog is off: a far range, zero density and zero parameters.
    float start = 10000.0f, end = 20000.0f, density = 0.0f;
    Vector4f params(0.0f, 0.0f, 0.0f, 0.0f);
    if (mode != kFogDisabled)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        // x and y follow the density in every enabled mode, while z and w stay zero outside linear
        // fog. A density of 0.01 gives about 0.0120 and 0.0144.
        params.x = density * 1.2011224f;
        params.y = density * 1.442695f;
        if (mode == kFogLinear)
        {
            const float range = end - start;
            // A start and end that nearly coincide would divide by about zero; z and w then become
            // 0 instead.
            const float inverse = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
            // Together z * distance + w equals (end - distance) / (end - start): 1 at the start, 0
            // at the end. With 0 and 300, z is -1/300 and w is 1, so a distance of 150 gives 0.5.
            params.z = -inverse;
            params.w = end * inverse;
        }
    }
    // There may be no device yet. The global mode and the keywords are updated all the same.
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        const BuiltinVectorIndices& indices = VectorIndices();
        SetBuiltinVector(*device, indices.fogStart, Vector4f(start, start, start, start));
        SetBuiltinVector(*device, indices.fogEnd, Vector4f(end, end, end, end));
        SetBuiltinVector(*device, indices.fogDensity, Vector4f(density, density, density, density));
        SetBuiltinVector(*device, indices.fogParams, params);
        SetBuiltinVector(*device, indices.fogColor, ColorToVector(IsLinear() ? GammaToLinearSpace(m_FogColor) : m_FogColor));
    }

    ShaderKeywordSet& keywordSet = Kromel::GetSharedPassContext().keywords;
    // All three are switched off first, so a mode change never leaves two fog keywords enabled
    // together.
    for (int fogMode = kFogLinear; fogMode <= kFogExp2; ++fogMode)
        keywordSet.Disable(GetFogKeyword(fogMode));
    if (mode != kFogDisabled)
        keywordSet.Enable(GetFogKeyword(mode));
}

float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // With density 0.01 and distance 100 the exponent is -1 and the factor about 0.63.
    return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

// ---- lights, halos and the default reflection

void RenderSettings::ApplyHaloTexture()
{
    static const Kromel::FastPropertyName s_HaloFalloff("_HaloFalloff");
    Texture* texture = static_cast<Texture*>(ResolveOfClass(m_HaloTexture, CLASS_Texture2D));
    // An unset, missing or wrongly typed halo texture falls back to the built-in one, so the
    // property is set again on each call.
    if (texture == nullptr)
        texture = builtintex::GetHaloTexture();
    Kromel::GetSharedPassContext().properties.SetTexture(s_HaloFalloff.index, texture);
}

// Walks the lights that FindObjectsOfType returns, so its cost grows with their number. Lights
// read their defaults from these settings, so a changed field must be stored before the call.
void RenderSettings::ApplyLightChanges(LightsUpdateType type)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_Light, &objects, false);
    for (Object* object : objects)
    {
        if (object == nullptr || !object->IsDerivedFrom(CLASS_Light))
            continue;
        Light& light = *static_cast<Light*>(object);
        // Attenuation is refreshed only by a full update; the halo and flare types each touch just
        // their own part.
        if (type == kLightsUpdateAll)
            light.SetupAttenuation();
        if (type == kLightsUpdateAll || type == kLightsUpdateHalo)
            light.SetupHalo();
        if (type == kLightsUpdateAll || type == kLightsUpdateFlare)
            light.SetupFlare();
    }
}

Light* RenderSettings::GetSun() const
{
    if (Object* object = ResolveOfClass(m_Sun, CLASS_Light))
        return static_cast<Light*>(object);
    return FindBrightestDirectionalLight(false);
}

Texture* RenderSettings::GetDefaultSpotCookie()
{
    // There is no fallback here, so the result may be null; AwakeFromLoad is what replaces an
    // unusable cookie reference.
    return static_cast<Texture*>(ResolveOfClass(m_SpotCookie, CLASS_Texture2D));
}

Cubemap* RenderSettings::GetCustomReflection() const
{
    return static_cast<Cubemap*>(ResolveOfClass(m_CustomReflection, CLASS_Cubemap));
}

Cubemap* RenderSettings::GetGeneratedSkyboxReflection() const
{
    return static_cast<Cubemap*>(ResolveOfClass(m_GeneratedSkyboxReflection, CLASS_Cubemap));
}

void RenderSettings::UpdateDefaultReflection()
{
    // Any mode other than skybox, even an unknown stored number, selects the custom cubemap.
    Cubemap* cubemap = m_DefaultReflectionMode != kDefaultReflectionSkybox ? GetCustomReflection() : GetGeneratedSkyboxReflection();
    // ID 0 is passed when the chosen reference yields no cubemap, which replaces the previous
    // default.
    GetReflectionProbes().SetDefaultTexture(cubemap != nullptr ? cubemap->GetInstanceID() : 0, m_ReflectionIntensity);
}

void RenderSettings::DropGeneratedSkyboxReflection()
{
    // Only the reference is cleared; the cubemap object itself is not destroyed here.
    if (GetGeneratedSkyboxReflection() != nullptr)
        m_GeneratedSkyboxReflection = PPtr<Object>();
}

void RenderSettings::SetSkyboxMaterial(Material* material)
{
    m_SkyboxMaterial = PPtr<Object>(material != nullptr ? material->GetInstanceID() : 0);
    // With a usable material the generated reflection and the ambient probe stay as they are,
    // until SetGeneratedSkyboxReflection and CalculateAmbientProbeFromSkybox bring new ones.
    if (GetSkyboxMaterial() != nullptr)
        return;
    // Dropped before the update, so that in skybox mode the probe manager receives ID 0 and not
    // the old sky's cubemap.
    DropGeneratedSkyboxReflection();
    UpdateDefaultReflection();
}

void RenderSettings::CleanupGeneratedSkyboxReflection()
{
    DropGeneratedSkyboxReflection();
}

// ---- setters

void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = color;
    ApplyFogParams();
}

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    ApplyFogParams();
}

void RenderSettings::SetFogMode(int mode)
{
    // Stored as given; a number outside 1 to 3 acts as no fog in ApplyFogParams while GetFogMode
    // still returns it.
    m_FogMode = mode;
    ApplyFogParams();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    ApplyFogParams();
}

void RenderSettings::SetLinearFogStart(float start)
{
    m_LinearFogStart = start;
    ApplyFogParams();
}

void RenderSettings::SetLinearFogEnd(float end)
{
    m_LinearFogEnd = end;
    ApplyFogParams();
}

void RenderSettings::SetAmbientSkyColor(const ColorRGBAf& color)
{
    m_AmbientSkyColor = color;
    UpdateFinalAmbientProbe();
}

void RenderSettings::SetAmbientEquatorColor(const ColorRGBAf& color)
{
    m_AmbientEquatorColor = color;
    UpdateFinalAmbientProbe();
}

void RenderSettings::SetAmbientGroundColor(const ColorRGBAf& color)
{
    m_AmbientGroundColor = color;
    UpdateFinalAmbientProbe();
}

void RenderSettings::SetAmbientMode(int mode)
{
    // Switching modes does not bake. Skybox and custom mode read the same stored probes, so after
    // a switch to skybox, CalculateAmbientProbeFromSkybox is needed to get the probe of the
    // material.
    m_AmbientMode = mode;
    UpdateFinalAmbientProbe();
}

void RenderSettings::SetAmbientIntensity(float intensity)
{
    m_AmbientIntensity = intensity;
    UpdateFinalAmbientProbe();
}

void RenderSettings::SetAmbientLightOld(const ColorRGBAf& color)
{
    // With three equal colours the trilight and flat modes give the same uniform ambient. The mode
    // is kept, so a skybox with a material or a custom probe still takes precedence.
    m_AmbientSkyColor = m_AmbientEquatorColor = m_AmbientGroundColor = color;
    UpdateFinalAmbientProbe();
}

void RenderSettings::SetDefaultReflectionMode(int mode)
{
    m_DefaultReflectionMode = mode;
    UpdateDefaultReflection();
}

void RenderSettings::SetCustomReflection(Cubemap* cubemap)
{
    m_CustomReflection = PPtr<Object>(cubemap != nullptr ? cubemap->GetInstanceID() : 0);
    // In skybox mode the cubemap is only remembered, and the generated reflection remains the
    // default.
    UpdateDefaultReflection();
}

void RenderSettings::SetGeneratedSkyboxReflection(Cubemap* cubemap)
{
    m_GeneratedSkyboxReflection = PPtr<Object>(cubemap != nullptr ? cubemap->GetInstanceID() : 0);
    UpdateDefaultReflection();
}

void RenderSettings::SetReflectionBounces(int bounces)
{
    m_ReflectionBounces = bounces;
    // Brings the count back into 1 to 5 after storing it. The check covers the other limited
    // fields as well.
    CheckConsistency();
}

void RenderSettings::SetDefaultReflectionResolution(int resolution)
{
    m_DefaultReflectionResolution = resolution;
    // A resolution below 2 is raised to 2; there is no upper limit.
    CheckConsistency();
}

void RenderSettings::SetHaloStrength(float strength)
{
    m_HaloStrength = strength;
    // Must follow the assignment, as the lights fetch the strength from these settings while they
    // refresh.
    ApplyLightChanges(kLightsUpdateHalo);
}

void RenderSettings::SetFlareStrength(float strength)
{
    m_FlareStrength = strength;
    ApplyLightChanges(kLightsUpdateFlare);
}

void RenderSettings::SetFlareFadeSpeed(float speed)
{
    m_FlareFadeSpeed = speed;
    ApplyLightChanges(kLightsUpdateFlare);
}

// ---- wake-up and the stored form

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    LevelGameManager::AwakeFromLoad(mode);
    static const Kromel::FastPropertyName s_LightTexture("_LightTextureB0");
    Kromel::GetSharedPassContext().properties.SetTexture(s_LightTexture.index, builtintex::GetAttenuationTexture());
    // Replaces the cookie when the reference is unset, can't be resolved or names something other
    // than a texture, so a valid stored choice is kept.
    if (ResolveOfClass(m_SpotCookie, CLASS_Texture2D) == nullptr)
    {
        m_SpotCookie = PPtr<Object>(
            gBuiltinResourceManager != nullptr ? GetBuiltinResourceManager().GetResourceInstanceID(CLASS_Texture2D, "Soft.psd") : 0);
    }
    // The final probe is not serialized, so it has to be rebuilt from the loaded fields.
    UpdateFinalAmbientProbe();
    ApplyFogParams();
    ApplyHaloTexture();
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DisableLights(0);
    // A load from disk skips the light refresh. The sign is tested first because a negative mode
    // such as -1 has all its bits set and would otherwise look like a disk load.
    if (mode < 0 || (mode & kAwakeLoadedFromDisk) == 0)
        ApplyLightChanges(kLightsUpdateAll);
    UpdateDefaultReflection();
}

// The order of these calls is the stored layout. Reordering, adding or retyping a field changes
// the format and calls for a new version and a matching branch below.
template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Fog, "m_Fog", kMetaReferenceDisplay);
    // The bool takes a single byte, so the stream is aligned before the wider fields that follow.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kMetaReferenceDisplay);
    transfer.Transfer(m_FogMode, "m_FogMode", kMetaReferenceDisplay);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kMetaReferenceDisplay);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kMetaReferenceDisplay);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kMetaReferenceDisplay);
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_AmbientProbeInGamma, "m_AmbientProbeInGamma");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    // The member is an untyped PPtr<Object>, so the type name is passed by hand to record the
    // class the reference is meant for.
    transfer.TransferWithTypeString(m_SkyboxMaterial, "m_SkyboxMaterial", "PPtr<Material>", kMetaReferenceDisplay);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.TransferWithTypeString(m_HaloTexture, "m_HaloTexture", "PPtr<Texture2D>");
    transfer.TransferWithTypeString(m_SpotCookie, "m_SpotCookie", "PPtr<Texture2D>");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.TransferWithTypeString(m_CustomReflection, "m_CustomReflection", "PPtr<Cubemap>", kMetaReferenceDisplay);
    transfer.TransferWithTypeString(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", "PPtr<Cubemap>", kMetaReferenceDisplay);
    transfer.TransferWithTypeString(m_Sun, "m_Sun", "PPtr<Light>");

    // Decided at compile time: only the readers that can cope with differing layouts get the
    // upgrade code. The steps run from oldest to newest and build on each other, so version 1 data
    // passes through all of them.
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Older layouts.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // Starts from the sky colour already read, so there is a defined value even if the old
            // field is absent.
            ColorRGBAf ambient = m_AmbientSkyColor;
            transfer.Transfer(ambient, "m_AmbientLight");
            m_AmbientSkyColor = m_AmbientEquatorColor = m_AmbientGroundColor = ambient;
            // A single old colour means flat ambient. The version 4 step below then sees this
            // mode, and its copy is harmless because all three colours are equal.
            m_AmbientMode = kAmbientFlat;
        }
        // This data has no separate gamma probe to rely on, so the one stored probe serves both
        // colour spaces.
        if (transfer.IsVersionSmallerOrEqual(2))
            m_AmbientProbeInGamma = m_AmbientProbe;
        // These versions keep the flat colour in the equator field, while UpdateFinalAmbientProbe
        // takes it from the sky field.
        if (transfer.IsVersionSmallerOrEqual(4) && m_AmbientMode == kAmbientFlat)
            m_AmbientSkyColor = m_AmbientEquatorColor;
        if (transfer.IsVersionSmallerOrEqual(5))
        {
            // The intensity is now applied in gamma space, so a linear 0.5 is stored as about
            // 0.735 and comes back as roughly 0.5 when the probe weight is converted. Trilight
            // values are left as they are.
            if (m_AmbientMode != kAmbientTrilight && IsLinear())
                m_AmbientIntensity = OldLinearToGamma(m_AmbientIntensity);
            // Unlike the ambient intensity, this is converted in both colour spaces and all
            // ambient modes.
            m_ReflectionIntensity = OldLinearToGamma(m_ReflectionIntensity);
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

Object* RenderSettings::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(RenderSettings, label)(label, mode);
}

void RenderSettings::RegisterClass()
{
    // The base class must be registered before a class that names it as its parent; the test
    // avoids registering it twice.
    if (Object::ClassIDToRTTI(CLASS_LevelGameManager) == nullptr)
        LevelGameManager::RegisterClass();
    Object::RegisterClass(CLASS_RenderSettings, CLASS_LevelGameManager, "RenderSettings", sizeof(RenderSettings), PRODUCE, false, false);
}

void RenderSettings::InitializeClass()
{
    // m_AmbientLight is the name the version 1 branch of Transfer asks for, so data that stores
    // the colour as m_Ambient can reach it too.
    RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterAllowNameConversion("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    // The light and reflection-probe managers start and end with this class; CleanupClass is the
    // counterpart and must cover both.
    LightManager::InitializeClass();
    ReflectionProbes::InitializeClass();
}

void RenderSettings::PostInitializeClass()
{
    // AwakeFromLoad and ApplyHaloTexture fetch built-in textures, so these have to exist before
    // any settings wake up.
    builtintex::GenerateBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    LightManager::CleanupClass();
    ReflectionProbes::CleanupClass();
}

RenderSettings* GetRenderSettingsPtr()
{
    Object* object = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    // The slot holds a plain Object, so its class is checked before the cast; an object of another
    // class counts as no settings.
    return object != nullptr && object->IsDerivedFrom(CLASS_RenderSettings) ? static_cast<RenderSettings*>(object) : nullptr;
}

RenderSettings& GetRenderSettings()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    // A reference can't be null, so the program stops here. Code that may run without settings
    // should call GetRenderSettingsPtr and test the result.
    if (settings == nullptr)
        std::abort();
    return *settings;
}

void RegisterClass_RenderSettings()
{
    RegisterInitializeClassCallback(CLASS_RenderSettings, RenderSettings::RegisterClass, RenderSettings::InitializeClass,
                                    RenderSettings::PostInitializeClass, RenderSettings::CleanupClass);
}
