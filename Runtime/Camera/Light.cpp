/*
 * Turns a light's stored settings into the values that drawing reads, and keeps its halo, flare
 * and light manager entry in step with them. Loading, moving and most setters end in the same
 * derivation: colour times intensity first, then, if anything else may have changed, colour space,
 * spot terms, light texture, halo and flare. Validity flags and a key of instance IDs let
 * unchanged results stand, so a new input to a cached value must also clear its flag or join its
 * key. Position and matrix are refreshed while the light is active, and again when it is added to
 * the manager. The remaining functions pass the results to the device, the shader properties and
 * the keywords.
 */
#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const TransferMetaFlags kLightFieldFlags = static_cast<TransferMetaFlags>(0x800);
const float kRenderModeSortBias[3] = {0.0f, 1000.0f, -1000.0f};

// Halos and flares are packed into bytes this way: red lowest, values above 1 saturate.
UInt8 PackChannel(float value)
{
    // Negative channels become 0 here, and the 0.5 added below turns the truncating cast into
    // rounding: 0.5 gives 127.5 + 0.5 = 128, while 1.0 gives 255.5 and so 255, which still fits
    // the byte.
    value = std::max(value, 0.0f);
    return static_cast<UInt8>((value > 1.0f ? 255.0f : value * 255.0f) + 0.5f);
}

// Angles are compared bitwise, so that a NaN angle is the same angle again
// and -0 differs from 0.
UInt32 FloatBits(float value)
{
    UInt32 bits;
    // Copying the bytes avoids reading a float through an integer pointer, which the aliasing
    // rules of C++ forbid.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void OnTransformChanged(void* receiver, int, MessageData&)
{
    // The cast relies on the handler being registered for CLASS_Light in InitializeClass, so the
    // receiver is a Light.
    static_cast<Light*>(receiver)->TransformChanged();
}

} // namespace

namespace lightsettings
{
// Like its neighbours, this looks the settings object up on each call and gives a fixed fallback
// when there is none, so light code can run before or without the settings.
Texture* DefaultSpotCookie()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetDefaultSpotCookie() : nullptr;
}
float HaloStrength()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetHaloStrength() : 0.5f;
}
float FlareStrength()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFlareStrength() : 1.0f;
}
float FlareFadeSpeed()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f;
}
ColorRGBAf FFAmbientDeviceColor()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFFAmbientDeviceColor() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}
// Without a quality level the answer is 0, the lowest value GetFinalShadowResolution can return.
int QualityShadowResolution()
{
    const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
    return level != nullptr ? level->shadowResolution : 0;
}
int QualityShadows()
{
    const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
    return level != nullptr ? level->shadows : 0;
}
int QualityPixelLightCount()
{
    const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
    return level != nullptr ? level->pixelLightCount : 4;
}
} // namespace lightsettings

template <class TransferFunction> void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type", kLightFieldFlags);
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Bias, "m_Bias");
    transfer.Transfer(m_NormalBias, "m_NormalBias");
}

// Starts from zeros rather than usable defaults, which Reset supplies. The two handles have
// different empty values, 0 for the halo and -1 for the flare, and the tests elsewhere rely on
// that. With the validity flags false, the first derivation computes everything.
Light::Light(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Type(0), m_Color(0.0f, 0.0f, 0.0f, 0.0f), m_Intensity(0.0f), m_SpotAngle(0.0f), m_DrawHalo(false),
      m_ActuallyLightmapped(false), m_FinalColor(0.0f, 0.0f, 0.0f, 0.0f), m_SpotTermsAngle(0.0f), m_SpotTermsValid(false),
      m_VertexLightValid(false), m_AttenuationKeyValid(false), m_AttenuationKeyResolved(false), m_HaloHandle(0), m_FlareHandle(-1),
      m_AttenuationKeyType(0), m_AttenuationKeyCookieID(0), m_AttenuationKeyBuiltinID(0), m_AttenuationKeyRemovals(0), m_Range(0.0f),
      m_CookieSize(0.0f), m_RenderMode(0), m_CullingMask(0), m_Lightmapping(0), m_BounceIntensity(0.0f), m_CotanHalfSpotAngle(0.0f),
      m_InvCosHalfSpotAngle(0.0f), m_LightTextureID(0), m_LightMatrixMode(0), m_LightKeywordMode(kLightKeywordDirectional),
      m_ManagerNode(this), m_WorldPosition(0.0f, 0.0f, 0.0f), m_VertexLight()
{
    m_WorldToLocal.SetIdentity();
}

Light::~Light()
{
    // Unlinks the list node alone. The halo and flare are given back in RemoveFromManager.
    m_ManagerNode.RemoveFromList();
}

void Light::Reset()
{
    Behaviour::Reset();
    m_Type = kLightPoint;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Shadows.Reset();
    m_Cookie = PPtr<Texture>();
    m_DrawHalo = false;
    m_ActuallyLightmapped = false;
    m_Flare = PPtr<Object>();
    m_RenderMode = kLightRenderModeAuto;
    m_CullingMask = 0xFFFFFFFFu;
    m_Lightmapping = 4;
    m_BounceIntensity = 1.0f;
    // These two match the 30 degree angle set above: the half angle is 15 degrees, whose cotangent
    // is 3.7320508 and whose inverse cosine is 1.0352762. Change them together with the angle.
    // Clearing the flag below makes the next Precalc work them out again anyway.
    m_CotanHalfSpotAngle = 3.7320508f;
    m_InvCosHalfSpotAngle = 1.0352762f;
    m_SpotTermsValid = false;
}

void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // A cookie reference that resolves to nothing skips these tests and is kept, so a texture that
    // cannot be found at this moment does not lose its link.
    if (Texture* cookie = GetCookie())
    {
        const bool cube = cookie->IsDerivedFrom(CLASS_Cubemap);
        // Point lights need a cube map because they shine in all directions; the other types must
        // not have one. A mismatch drops the reference without a message, while a non-square spot
        // cookie is also logged.
        if (m_Type == kLightPoint ? !cube : cube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetDataHeight() != cookie->GetDataWidth())
        {
            DebugStringToFile("Spotlight cookies must be square (width and height must be equal)", 0, __FILE__, __LINE__, kError,
                              GetInstanceID());
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Type = std::clamp(m_Type, 0, 3);
    if (m_Lightmapping != 1 && m_Lightmapping != 2 && m_Lightmapping != 4)
        m_Lightmapping = 4;
    // NaN compares false everywhere: such values take the lower bound.
    m_Range = m_Range >= 0.0f ? m_Range : 0.0f;
    // Limits of 1 and 179 degrees keep the half angle between 0.5 and 89.5, so neither the sine
    // nor the cosine that DeriveRemainingValues divides by is zero.
    m_SpotAngle = m_SpotAngle >= 1.0f ? std::min(m_SpotAngle, 179.0f) : 1.0f;
    m_CookieSize = m_CookieSize >= 0.0f ? m_CookieSize : 0.0f;
    m_Shadows.m_Bias = m_Shadows.m_Bias >= 0.0f ? std::min(m_Shadows.m_Bias, 10.0f) : 0.0f;
    m_Shadows.m_NormalBias = m_Shadows.m_NormalBias >= 0.0f ? std::min(m_Shadows.m_NormalBias, 3.0f) : 0.0f;
    // The shadow-map code shifts by 3 minus the resolution.
    m_Shadows.m_Resolution = std::clamp(m_Shadows.m_Resolution, -1, 3);
}

template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Type, "m_Type", kLightFieldFlags);
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", kLightFieldFlags);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kLightFieldFlags);
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kLightFieldFlags);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", static_cast<TransferMetaFlags>(0x800001));
    // The two bools above take a byte each, so the stream is padded here before the flare
    // reference. Moving or adding small fields around this point changes the stored layout.
    transfer.Align();
    transfer.TransferWithTypeString(m_Flare, "m_Flare", "PPtr<Flare>");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    // The mask travels through a BitField so that it is stored as that type. It is copied in
    // before the transfer and out after it, which lets the same lines serve both reading and
    // writing.
    BitField mask;
    mask.m_Bits = m_CullingMask;
    transfer.Transfer(mask, "m_CullingMask");
    m_CullingMask = mask.m_Bits;
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");

    // Upgrades for older data, compiled just for the reader that can meet older versions. They
    // come after all fields are read, since the first needs the loaded spot angle, and they add
    // up: version 2 data gets both. A stored angle of 30 gives a cookie size of 60.
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(2))
            m_CookieSize = m_SpotAngle * 2.0f;
        if (transfer.IsVersionSmallerOrEqual(5))
        {
            m_Intensity *= 2.0f;
            // In linear space the final colour is converted from gamma after the intensity is
            // multiplied in. Storing the doubled intensity in gamma form cancels that: an old
            // intensity of 1 becomes 2, is stored as its gamma value, and comes out as about 2
            // again for a white light.
            if (Kromel::GetShaderColorSpace() == kLinearColorSpace)
                m_Intensity = LinearToGammaSpace(m_Intensity);
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Light)

Object* Light::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Light, label)(label, mode);
}

void Light::RegisterClass()
{
    // The base class has to be known before it can be named as the parent below, and the test
    // keeps it from being registered twice.
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_Light, CLASS_Behaviour, "Light", sizeof(Light), PRODUCE, false, true);
}

void Light::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(CLASS_Light, kTransformChanged, OnTransformChanged, kMessageParamInt);
    // Data saved under the first name is still accepted for the bounce intensity field.
    RegisterAllowNameConversion("Light", "m_IndirectIntensity", "m_BounceIntensity");
    LightManager::InitializeClass();
}

void Light::CleanupClass()
{
    LightManager::CleanupClass();
}

void RegisterClass_Light()
{
    RegisterInitializeClassCallback(CLASS_Light, Light::RegisterClass, Light::InitializeClass, nullptr, Light::CleanupClass);
}

// Without a transform the last matrix and position stand. The matrix leaves out the object's
// scale, so light space keeps world units and the division by range in GetMatrix is the sole
// scaling.
void Light::RefreshTransform()
{
    if (const Transform* transform = QueryTransform())
    {
        m_WorldToLocal = transform->GetWorldToLocalMatrixNoScale();
        m_WorldPosition = transform->GetPosition();
    }
}

Vector3f Light::GetWorldForward() const
{
    const Transform* transform = QueryTransform();
    return transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // An inactive light can skip this, because AddToManager refreshes the transform when the light
    // is enabled. It comes before Precalc, whose halo and flare work may fall back on the cached
    // position.
    if ((mode & 1) == 0 && IsActiveAndEnabled())
        RefreshTransform();
    m_VertexLightValid = false;
    Precalc();
}

void Light::AddToManager()
{
    // Moves made while the light was inactive did not refresh the cached matrix and position, so
    // they are brought up to date before the manager, halo and flare use the light.
    RefreshTransform();
    GetLightManager().AddLight(this);
    SetupHalo();
    SetupFlare();
}

// Each part tests whether there is something to give back and then stores the empty handle, so a
// second call does nothing.
void Light::RemoveFromManager()
{
    if (m_ManagerNode.IsInList())
        GetLightManager().RemoveLight(this);
    if (m_HaloHandle != 0)
    {
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->DeleteHalo(m_HaloHandle);
        // Cleared even if the halo manager is gone, as the handle means nothing without it.
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        FlareManager::Get().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::TransformChanged()
{
    if (IsActiveAndEnabled())
    {
        RefreshTransform();
        Precalc();
    }
    // Cleared for inactive lights too: the cached vertex light holds a position and direction, and
    // would otherwise survive a move made while the light was off.
    m_VertexLightValid = false;
}

// False when the light texture ID and the matrix and keyword modes may
// differ from what the last set-up left (see the key's fields).
inline bool Light::AttenuationKeyHolds() const
{
    // Equal integers XOR to 0, so the OR of the three is 0 exactly when all match. For instance,
    // built-in IDs 50 and 54 differ by 4, which makes the whole result nonzero. A new input to
    // UpdateAttenuation needs its own term here.
    const UInt32 differences =
        (static_cast<UInt32>(m_AttenuationKeyType) ^ static_cast<UInt32>(m_Type)) |
        (static_cast<UInt32>(m_AttenuationKeyCookieID) ^ static_cast<UInt32>(m_Cookie.GetInstanceID())) |
        (static_cast<UInt32>(m_AttenuationKeyBuiltinID) ^ static_cast<UInt32>(builtintex::GetAttenuationTextureInstanceID()));
    // An object may be removed and its ID no longer find it, although the ID itself is unchanged.
    // The removal count catches this, and it is asked for just when the last set-up looked up some
    // ID.
    return (m_AttenuationKeyValid & (differences == 0)) &&
           (!m_AttenuationKeyResolved || m_AttenuationKeyRemovals == Object::GetInstanceIDMapRemovalCount());
}

void Light::SetupAttenuation()
{
    if (!AttenuationKeyHolds())
        UpdateAttenuation();
}

// True when nothing past the gamma-space final colour needs doing: a colour
// space other than linear, the spot terms of the current angle, the attenuation key
// holding, and neither a halo nor a flare to set up or take down. The tests
// are combined bitwise (few branches), and the work past them is out of line,
// so the setters' usual path is short and needs no stack frame.
inline __attribute__((always_inline)) bool Light::OnlyFinalColorChanges() const
{
    const bool spotTermsStand = m_SpotTermsValid & (FloatBits(m_SpotTermsAngle) == FloatBits(m_SpotAngle));
    // Every part is 0 in the idle state; adding 1 to the flare handle maps its empty value -1 to
    // 0. A halo that is switched off but still has a handle therefore takes the long path and gets
    // removed.
    const bool noHaloOrFlare = ((static_cast<UInt32>(m_DrawHalo) | static_cast<UInt32>(m_HaloHandle) |
                                 static_cast<UInt32>(m_Flare.GetInstanceID()) | static_cast<UInt32>(m_FlareHandle + 1)) == 0);
    return (spotTermsStand & noHaloOrFlare) && AttenuationKeyHolds() && Kromel::GetShaderColorSpace() != kLinearColorSpace;
}

inline __attribute__((always_inline)) void Light::DeriveValues()
{
    // Written from the stored colour on each call, in gamma space. The conversion to linear, if
    // needed, follows in DeriveRemainingValues.
    m_FinalColor = ColorRGBAf(m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity, m_Color.a * m_Intensity);
    if (__builtin_expect(OnlyFinalColorChanges(), 1))
        return;
    DeriveRemainingValues();
}

// Must run straight after DeriveValues has written the final colour: the conversion works in
// place, so calling this alone in linear space would convert the same colour twice.
__attribute__((noinline)) void Light::DeriveRemainingValues()
{
    if (Kromel::GetShaderColorSpace() == kLinearColorSpace)
        m_FinalColor = GammaToLinearSpace(m_FinalColor);
    if (!m_SpotTermsValid || FloatBits(m_SpotTermsAngle) != FloatBits(m_SpotAngle))
    {
        // Half the angle in radians. A 60 degree spot gives 0.5236, so the cotangent becomes about
        // 1.732 and the inverse cosine about 1.155.
        const float half = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.1415927f;
        m_CotanHalfSpotAngle = std::cos(half) / std::sin(half);
        m_InvCosHalfSpotAngle = 1.0f / std::cos(half);
        m_SpotTermsAngle = m_SpotAngle;
        m_SpotTermsValid = true;
    }
    SetupAttenuation();
    SetupHalo();
    SetupFlare();
}

// The callable form of DeriveValues, whose forced inline body is confined to this source.
void Light::Precalc()
{
    DeriveValues();
}

void Light::UpdateAttenuation()
{
    // The IDs and the removal count are read before any lookup. Should a lookup itself cause a
    // removal, the stored count is already out of date and the next test fails, instead of a stale
    // result being kept.
    const int cookieID = m_Cookie.GetInstanceID();
    const int builtinID = builtintex::GetAttenuationTextureInstanceID();
    const UInt32 removals = Object::GetInstanceIDMapRemovalCount();
    Texture* cookie = GetCookie();
    // Only a found object keeps: a missing one may be made or loaded later.
    bool keep = cookieID == 0 || cookie != nullptr;
    bool resolved = cookieID != 0;
    switch (m_Type)
    {
    case kLightPoint:
        if (cookie != nullptr)
            m_LightTextureID = cookie->GetInstanceID();
        else
        {
            Texture2D* attenuation = builtintex::GetAttenuationTexture();
            m_LightTextureID = attenuation != nullptr ? attenuation->GetInstanceID() : 0;
            // An ID that exists but finds no texture must not be remembered, or the light would
            // keep texture 0 after the texture appears.
            keep = keep && (builtinID == 0 || attenuation != nullptr);
            resolved = resolved || builtinID != 0;
        }
        m_LightMatrixMode = kLightMatrixPoint;
        m_LightKeywordMode = cookie != nullptr ? kLightKeywordPointCookie : kLightKeywordPoint;
        break;
    case kLightDirectional:
        // Without a cookie a directional light has no texture to map into, hence ID 0 and no
        // matrix.
        m_LightTextureID = cookie != nullptr ? cookie->GetInstanceID() : 0;
        m_LightMatrixMode = cookie != nullptr ? kLightMatrixDirectionalCookie : kLightMatrixNone;
        m_LightKeywordMode = cookie != nullptr ? kLightKeywordDirectionalCookie : kLightKeywordDirectional;
        break;
    case kLightSpot:
        if (cookie != nullptr)
            m_LightTextureID = cookie->GetInstanceID();
        else
        {
            // The default cookie is looked up for active lights alone; an inactive spot light
            // without its own cookie gets ID 0.
            Texture* fallback = IsActiveAndEnabled() ? lightsettings::DefaultSpotCookie() : nullptr;
            m_LightTextureID = fallback != nullptr ? fallback->GetInstanceID() : 0;
        }
        m_LightMatrixMode = kLightMatrixSpot;
        m_LightKeywordMode = kLightKeywordSpot;
        // Neither the default cookie nor the active state is part of the key, so a spot light's
        // result is not kept. As a consequence its setters go through DeriveRemainingValues each
        // time.
        keep = false;
        break;
    default:
        break;
    }
    m_AttenuationKeyValid = keep;
    m_AttenuationKeyResolved = resolved;
    m_AttenuationKeyType = m_Type;
    m_AttenuationKeyCookieID = cookieID;
    m_AttenuationKeyBuiltinID = builtinID;
    m_AttenuationKeyRemovals = removals;
}

void Light::UpdateHalo()
{
    // Without a halo to draw or to take down, the manager is not needed.
    const bool wanted = m_DrawHalo && IsActiveAndEnabled();
    if (!wanted && m_HaloHandle == 0)
        return;
    HaloManager* halos = GetHaloManagerPtr();
    if (wanted && halos != nullptr)
    {
        const float strength = lightsettings::HaloStrength();
        if (m_HaloHandle == 0)
            m_HaloHandle = halos->AddHalo();
        // The strength is brought into gamma space to match the stored colour, which is used here
        // instead of the final colour because that may already be linear. The size below takes the
        // unconverted strength: 0.5 with a range of 10 gives 5.
        const float k = LinearToGammaSpace(strength);
        const ColorRGBA32 color(PackChannel(m_Color.r * m_Intensity * k), PackChannel(m_Color.g * m_Intensity * k),
                                PackChannel(m_Color.b * m_Intensity * k), PackChannel(m_Color.a * m_Intensity * k));
        // The position comes from the transform itself, with the cached one as a fallback. The
        // last argument turns the layer into a one-bit mask, so layer 3 gives 8.
        const Transform* transform = QueryTransform();
        halos->UpdateHalo(m_HaloHandle, transform != nullptr ? transform->GetPosition() : m_WorldPosition, color, strength * m_Range,
                          1u << GetGameObject().GetLayer());
    }
    else if (m_HaloHandle != 0)
    {
        if (halos != nullptr)
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

// Creates, updates or removes the flare according to the current state. A reference that no longer
// finds a flare counts as none, so an existing handle is given back.
void Light::UpdateFlare()
{
    Object* flare = GetFlare();
    if (flare != nullptr && IsActiveAndEnabled())
    {
        const bool directional = m_Type == kLightDirectional;
        const Transform* transform = QueryTransform();
        // A directional light has no meaningful place, so its forward direction is passed in the
        // position argument and the flag tells the flare manager which of the two it gets.
        const Vector3f position = directional ? GetWorldForward() : (transform != nullptr ? transform->GetPosition() : m_WorldPosition);
        if (m_FlareHandle == -1)
            m_FlareHandle = FlareManager::Get().AddFlare();
        const ColorRGBAf color(m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity, m_Color.a * m_Intensity);
        FlareManager::Get().UpdateFlare(m_FlareHandle, flare, position, directional, lightsettings::FlareStrength(), color,
                                        lightsettings::FlareFadeSpeed(), 1u << GetGameObject().GetLayer(), 6u);
    }
    else if (m_FlareHandle != -1)
    {
        FlareManager::Get().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::SetType(int type)
{
    m_Type = type;
    m_VertexLightValid = false;
    // The type decides the light texture, matrix, keyword and flare position, so the derived
    // values are brought up to date here.
    Precalc();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    m_VertexLightValid = false;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    // NaN fails the comparison and becomes 0, as negative values do; 10 becomes 8.
    m_Intensity = intensity >= 0.0f ? std::min(intensity, 8.0f) : 0.0f;
    m_VertexLightValid = false;
    DeriveValues();
}

void Light::SetRange(float range)
{
    m_Range = range;
    m_VertexLightValid = false;
    // Of the values derived here, the halo's size is the one that depends on the range.
    Precalc();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    m_VertexLightValid = false;
    Precalc();
}

void Light::SetCookieSize(float size)
{
    // Nothing cached depends on the cookie size; GetMatrix reads it directly, so no derivation
    // follows.
    m_CookieSize = size;
}

Texture* Light::GetCookie() const
{
    // No reference resolves to nothing; only a set one needs the lookup.
    if (m_Cookie.GetInstanceID() == 0)
        return nullptr;
    // The ID could belong to an object of another class, so the class is tested before the cast.
    Object* object = InstanceIDToObject(m_Cookie.GetInstanceID());
    return object != nullptr && object->IsDerivedFrom(CLASS_Texture) ? static_cast<Texture*>(object) : nullptr;
}

void Light::SetCookie(Texture* cookie)
{
    const PPtr<Texture> reference(cookie);
    if (reference == m_Cookie)
        return;
    m_Cookie = reference;
    // May drop the cookie again at once, for example a flat texture given to a point light, so
    // GetCookie can return null after this call. It also applies the limits to the other fields.
    // Precalc has to follow, so that it sees the reference that was kept.
    CheckConsistency();
    Precalc();
}

Object* Light::GetFlare() const
{
    if (m_Flare.GetInstanceID() == 0)
        return nullptr;
    Object* object = InstanceIDToObject(m_Flare.GetInstanceID());
    return object != nullptr && object->IsDerivedFrom(CLASS_Flare) ? object : nullptr;
}

void Light::SetFlare(Object* flare)
{
    const int id = flare != nullptr ? flare->GetInstanceID() : 0;
    if (id == m_Flare.GetInstanceID())
        return;
    m_Flare.SetInstanceID(id);
    // An inactive light just stores the reference and AddToManager makes the flare later. With
    // null on an active light, SetupFlare finds the old handle and removes the flare.
    if (IsActiveAndEnabled())
        SetupFlare();
}

void Light::SetDrawHalo(bool draw)
{
    m_DrawHalo = draw;
    SetupHalo();
}

void Light::SetActuallyLightmapped(bool lightmapped)
{
    if (lightmapped == m_ActuallyLightmapped)
        return;
    m_ActuallyLightmapped = lightmapped;
    m_VertexLightValid = false;
}

int Light::GetFinalShadowResolution() const
{
    const int resolution = m_Shadows.m_Resolution == -1 ? lightsettings::QualityShadowResolution() : m_Shadows.m_Resolution;
    // The clamp covers both sources, since the stored value can be changed through
    // GetWritableShadowSettings without passing CheckConsistency: 5 becomes 3.
    return std::clamp(resolution, 0, 3);
}

ColorRGBAf Light::GetFinalLightColorLinearSpace() const
{
    // Started again from the stored colour, because the final colour is already linear in one
    // colour space and still gamma in the others. Converting that one could apply the curve twice.
    const ColorRGBAf color(m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity, m_Color.a * m_Intensity);
    return GammaToLinearSpace(color);
}

float Light::GetSpotBoundsFactor() const
{
    // A cone as deep as the range has a slant length of range divided by the cosine of the half
    // angle. At 60 degrees and a range of 10 that is about 11.55.
    return m_InvCosHalfSpotAngle;
}

bool Light::IsValidToRender() const
{
    // A range or angle that is not finite would reach the screen-rectangle arithmetic.
    switch (m_Type)
    {
    case kLightPoint:
        return std::isfinite(m_Range) && m_Range >= 0.00000001f;
    case kLightSpot:
        // The lower bounds already reject NaN and negative values; the finite tests are there for
        // infinity, which would pass them.
        return std::isfinite(m_Range) && std::isfinite(m_SpotAngle) && m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    default:
        return true;
    }
}

// Takes the squared distance divided by the squared range. The curve 1 / (1 + 25d) still has a
// value of 1/26 at the edge, so from 0.64 (80% of the range) a linear factor fades it to 0. At
// 0.82 that factor is about 0.5, giving roughly 0.0465 * 0.5 = 0.023.
float Light::AttenuateNormalized(float distSqr)
{
    // Written as a negated test so that NaN also ends here with 0.
    if (!(distSqr <= 1.0f))
        return 0.0f;
    float attenuation = 1.0f / (1.0f + 25.0f * distSqr);
    const float fadeStart = 0.64000005f;
    if (distSqr >= fadeStart)
        attenuation *= 1.0f + (distSqr - fadeStart) / -0.35999995f;
    return std::max(attenuation, 0.0f);
}

void Light::SetPropsToKromel(float multiplier) const
{
    GfxDevice& device = GetGfxDevice();
    const Vector4f color(m_FinalColor.r * multiplier, m_FinalColor.g * multiplier, m_FinalColor.b * multiplier,
                         m_FinalColor.a * multiplier);
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightColor0, color);
    // Looked up by ID on each call, since the texture may have gone since the ID was stored. If
    // nothing is found, the texture property is left as it was.
    Object* object = InstanceIDToObject(m_LightTextureID);
    if (object != nullptr && object->IsDerivedFrom(CLASS_Texture))
    {
        // A function-local static, so the name is resolved on the first use and the index is
        // reused afterwards.
        static Kromel::FastPropertyName s_LightTexture0("_LightTexture0");
        Kromel::GetSharedPassContext().properties.SetTexture(s_LightTexture0.index, static_cast<Texture*>(object));
    }
}

void Light::SetLightKeyword() const
{
    ShaderKeywordSet& keywords = Kromel::GetSharedPassContext().keywords;
    // All five are switched off first, so a keyword left by the previous light cannot stay on
    // beside this one's. The mode value doubles as the keyword index.
    for (int k = 0; k < kLightKeywordCount; ++k)
        keywords.Disable(k);
    keywords.Enable(m_LightKeywordMode);
}

void Light::GetMatrix(const Matrix4x4f* worldToLight, Matrix4x4f* out) const
{
    Matrix4x4f scale;
    switch (m_LightMatrixMode)
    {
    case kLightMatrixPoint:
        // Distances become fractions of the range: with a range of 10, a point 5 units away ends
        // up at length 0.5.
        scale.SetScale(Vector3f(1.0f / m_Range, 1.0f / m_Range, 1.0f / m_Range));
        *out = scale * *worldToLight;
        break;
    case kLightMatrixDirectionalCookie:
    {
        Matrix4x4f translate;
        // Applied after the scaling, as the product works from right to left. With a cookie size
        // of 10, light-space x from -5 to 5 becomes -0.5 to 0.5 and then 0 to 1; depth is
        // flattened to 0.
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        scale.SetScale(Vector3f(1.0f / m_CookieSize, 1.0f / m_CookieSize, 0.0f));
        *out = translate * scale * *worldToLight;
        break;
    }
    case kLightMatrixSpot:
    {
        Matrix4x4f projection;
        projection.SetIdentity();
        // Makes w equal to depth times 2 / cotangent, with the constant part removed below. At the
        // edge of the cone x is depth / cotangent, so x / w is 0.5 there at any depth, and the
        // cone's width covers -0.5 to 0.5.
        projection.Get(3, 2) = 2.0f / m_CotanHalfSpotAngle;
        projection.Get(3, 3) = 0.0f;
        scale.SetScale(Vector3f(1.0f / m_Range, 1.0f / m_Range, 1.0f / m_Range));
        *out = projection * scale * *worldToLight;
        break;
    }
    default:
        break;
    }
}

void Light::ComputeGfxLight(GfxVertexLight& light) const
{
    light.type = m_Type;
    switch (m_Type)
    {
    case kLightSpot:
    {
        const Vector3f forward = GetWorldForward();
        light.position = Vector4f(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f);
        light.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        light.spotAngle = m_SpotAngle;
        // The factor is 25 / range squared: a range of 10 gives 0.25, which leaves 1/26 of the
        // light at the full range.
        light.quadAtten = CalcQuadFac(m_Range);
        break;
    }
    case kLightDirectional:
    {
        const Vector3f forward = GetWorldForward();
        // The w of 0 marks a direction, where the positional types use 1. With no falloff the
        // quadratic factor is 0, and the spot angle of -1 stands for no cone, as it does for point
        // lights.
        light.position = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        light.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        light.quadAtten = 0.0f;
        light.spotAngle = -1.0f;
        break;
    }
    case kLightPoint:
        light.position = Vector4f(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f);
        light.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        light.spotAngle = -1.0f;
        light.quadAtten = CalcQuadFac(m_Range);
        break;
    case kLightArea:
        break;
    default:
        DebugStringToFile("Unsupported light type", 0, __FILE__, __LINE__, kError, GetInstanceID());
        break;
    }
    light.color = Vector4f(m_FinalColor.r, m_FinalColor.g, m_FinalColor.b, m_FinalColor.a);
    light.range = m_Range;
}

void Light::SetupVertexLight(int index, float multiplier)
{
    // Type, position, direction and falloff are rebuilt just after an invalidation, so code that
    // changes any of them has to clear the flag.
    if (!m_VertexLightValid)
    {
        ComputeGfxLight(m_VertexLight);
        m_VertexLightValid = true;
    }
    // Set on each call, outside the cached part, because the multiplier may differ between calls.
    // Alpha is fixed at 1 here, whereas SetPropsToKromel scales it.
    m_VertexLight.color = Vector4f(m_FinalColor.r * multiplier, m_FinalColor.g * multiplier, m_FinalColor.b * multiplier, 1.0f);
    GetGfxDevice().SetLight(index, m_VertexLight);
}

float GetRenderModeSortBias(int renderMode)
{
    // SetRenderMode stores any integer, so the index is tested before the table is read; values
    // outside 0 to 2 sort without a bias.
    return renderMode >= 0 && renderMode < 3 ? kRenderModeSortBias[renderMode] : 0.0f;
}

void SetupVertexLights(const std::vector<Light*>& lights)
{
    GfxDevice& device = GetGfxDevice();
    device.SetAmbient(lightsettings::FFAmbientDeviceColor());
    int count = 0;
    for (Light* light : lights)
    {
        if (light == nullptr)
            continue;
        // The slot number advances for real lights alone, so slots have no gaps: for a list of A,
        // null, B the lights take slots 0 and 1, and switching off starts at 2.
        light->SetupVertexLight(count++, 1.0f);
    }
    device.DisableLights(count);
}

void SetLightScissorRect(const Rectf& rect, const Rectf& viewport, bool viewportRelative, GfxDevice& device)
{
    // The rectangle is in fractions of the viewport. For a viewport of 800 by 600 at (100, 50), a
    // rectangle at (0.25, 0.5) starts at pixel (200, 300), or at (300, 350) once the viewport's
    // own offset is added.
    Rectf scaled(rect.x * viewport.width, rect.y * viewport.height, rect.width * viewport.width, rect.height * viewport.height);
    if (!viewportRelative)
    {
        scaled.x += viewport.x;
        scaled.y += viewport.y;
    }
    RectInt pixels = RectfToRectInt(scaled);
    // Comes after the offset and the conversion to pixels, because it works on the final pixel
    // rectangle.
    FlipScreenRectIfNeeded(device, pixels);
    device.SetScissorRect(pixels);
}

// Puts back the scissor state the caller recorded before setting its own; the rectangle is ignored
// if scissoring was off.
void ClearScissorRect(bool wasEnabled, const RectInt& rect, GfxDevice& device)
{
    if (wasEnabled)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}
