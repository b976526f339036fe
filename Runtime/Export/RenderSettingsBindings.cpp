// Scripts and the render, quality, screen and lightmap settings:
// "OrvikEngine.RenderSettings", "OrvikEngine.QualitySettings",
// "OrvikEngine.Screen", "OrvikEngine.LightmapSettings" and
// "OrvikEngine.LightProbes". All but the light probes are static classes over
// the global objects, reached anew on every call; a missing one reads as the
// type's zero and ignores writes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Export/GraphicsBindingsTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "PlatformDependent/Linux/ScreenManagerLinux.h"

namespace
{
// Gives scripts access to the engine's global settings objects through plain functions listed by
// managed name in tables. A call from a script lands in one function of the unnamed namespace,
// which fetches its settings object by pointer, tests it, and then reads a value or hands one to a
// setter. The repetitive get and set pairs come from macros, the rest are written out. Native
// objects reach scripts as wrappers from ScriptingWrapperFor, and script objects come back through
// the typed argument wrappers below. The functions at the end return the tables, one per managed
// class, and are what other code uses to reach the functions above them.
typedef ReadOnlyScriptingObjectOfType<Material> MaterialArg;
typedef ReadOnlyScriptingObjectOfType<Cubemap> CubemapArg;
typedef ReadOnlyScriptingObjectOfType<Texture2D> Texture2DArg;
typedef ReadOnlyScriptingObjectOfType<LightProbes> LightProbesArg;
typedef ReadOnlyScriptingObjectOfType<Renderer> RendererArg;

// The limits for maxQueuedFrames. A script's value outside them is pulled to the nearer one
// instead of being refused.
const int kMinQueuedFrames = -1;
const int kMaxQueuedFrames = 10;
// Largest accepted values of the two lightmap mode properties: 0 to 3 for the legacy one and 0 to
// 2 for the other. They are unsigned to match the cast in the setters, where one comparison checks
// both ends of the range.
const unsigned kMaxLightmapsModeLegacy = 3;
const unsigned kMaxLightmapsMode = 2;

// ---- RenderSettings

// Plain fields read as stored and written through the setter that applies them.
#define ORVIK_RENDER_SETTINGS_FIELD(Name, Type, Getter, Setter)                                                                            \
    Type RenderSettings_Get_Custom_Prop##Name()                                                                                            \
    {                                                                                                                                      \
        const RenderSettings* settings = GetRenderSettingsPtr();                                                                           \
        return settings != nullptr ? static_cast<Type>(settings->Getter()) : Type();                                                       \
    }                                                                                                                                      \
    void RenderSettings_Set_Custom_Prop##Name(Type value)                                                                                  \
    {                                                                                                                                      \
        if (RenderSettings* settings = GetRenderSettingsPtr())                                                                             \
            settings->Setter(value);                                                                                                       \
    }
// Colours travel by pointer, so the getter writes into memory that belongs to the caller and
// returns nothing. When there are no settings it writes nothing, and the caller's colour stays as
// it was.
#define ORVIK_RENDER_SETTINGS_COLOR(Name, Getter, Setter)                                                                                  \
    void RenderSettings_CUSTOM_INTERNAL_get_##Name(ColorRGBAf* value)                                                                      \
    {                                                                                                                                      \
        if (const RenderSettings* settings = GetRenderSettingsPtr())                                                                       \
            *value = settings->Getter();                                                                                                   \
    }                                                                                                                                      \
    void RenderSettings_CUSTOM_INTERNAL_set_##Name(const ColorRGBAf* value)                                                                \
    {                                                                                                                                      \
        if (RenderSettings* settings = GetRenderSettingsPtr())                                                                             \
            settings->Setter(*value);                                                                                                      \
    }

// The first argument forms the function names used in the table at the end, so a rename here has
// to be repeated there. The cast in the getter lets the mode fields be returned as int even where
// the settings object uses another type for them.
ORVIK_RENDER_SETTINGS_FIELD(FogMode, int, GetFogMode, SetFogMode)
ORVIK_RENDER_SETTINGS_FIELD(FogDensity, float, GetFogDensity, SetFogDensity)
ORVIK_RENDER_SETTINGS_FIELD(FogStartDistance, float, GetLinearFogStart, SetLinearFogStart)
ORVIK_RENDER_SETTINGS_FIELD(FogEndDistance, float, GetLinearFogEnd, SetLinearFogEnd)
ORVIK_RENDER_SETTINGS_FIELD(AmbientMode, int, GetAmbientMode, SetAmbientMode)
// The skybox amount is the ambient intensity under an older name.
ORVIK_RENDER_SETTINGS_FIELD(AmbientSkyboxAmount, float, GetAmbientIntensity, SetAmbientIntensity)
ORVIK_RENDER_SETTINGS_FIELD(AmbientIntensity, float, GetAmbientIntensity, SetAmbientIntensity)
ORVIK_RENDER_SETTINGS_FIELD(ReflectionIntensity, float, GetReflectionIntensity, SetReflectionIntensity)
ORVIK_RENDER_SETTINGS_FIELD(ReflectionBounces, int, GetReflectionBounces, SetReflectionBounces)
ORVIK_RENDER_SETTINGS_FIELD(HaloStrength, float, GetHaloStrength, SetHaloStrength)
ORVIK_RENDER_SETTINGS_FIELD(FlareStrength, float, GetFlareStrength, SetFlareStrength)
ORVIK_RENDER_SETTINGS_FIELD(FlareFadeSpeed, float, GetFlareFadeSpeed, SetFlareFadeSpeed)
ORVIK_RENDER_SETTINGS_FIELD(DefaultReflectionMode, int, GetDefaultReflectionMode, SetDefaultReflectionMode)
ORVIK_RENDER_SETTINGS_FIELD(DefaultReflectionResolution, int, GetDefaultReflectionResolution, SetDefaultReflectionResolution)
ORVIK_RENDER_SETTINGS_COLOR(fogColor, GetFogColor, SetFogColor)
ORVIK_RENDER_SETTINGS_COLOR(ambientSkyColor, GetAmbientSkyColor, SetAmbientSkyColor)
ORVIK_RENDER_SETTINGS_COLOR(ambientEquatorColor, GetAmbientEquatorColor, SetAmbientEquatorColor)
ORVIK_RENDER_SETTINGS_COLOR(ambientGroundColor, GetAmbientGroundColor, SetAmbientGroundColor)
// The ambient light is the sky colour alone: equator and ground keep theirs.
ORVIK_RENDER_SETTINGS_COLOR(ambientLight, GetAmbientSkyColor, SetAmbientSkyColor)
#undef ORVIK_RENDER_SETTINGS_FIELD
#undef ORVIK_RENDER_SETTINGS_COLOR

bool RenderSettings_Get_Custom_PropFog()
{
    // The null test comes first and short-circuits, so fog reads as off while there are no render
    // settings.
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr && settings->GetUseFog();
}
// The managed bool arrives as one byte. It is taken as unsigned char and compared with 0, so a
// byte such as 2 still counts as true; a C++ bool parameter holding anything but 0 or 1 would be
// undefined.
void RenderSettings_Set_Custom_PropFog(unsigned char value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetUseFog(value != 0);
}
void RenderSettings_CUSTOM_INTERNAL_get_ambientProbe(SphericalHarmonicsL2* value)
{
    // The coefficients are written through the caller's pointer, as with the colours, and are left
    // alone when there are no settings.
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        *value = settings->GetAmbientProbe();
}
// One probe for both colour spaces.
void RenderSettings_CUSTOM_INTERNAL_set_ambientProbe(const SphericalHarmonicsL2* value)
{
    // The caller's probe is read here and given for both parameters, so a script has no way to set
    // the two apart through this call.
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetAmbientProbe(*value, *value);
}
MonoObject* RenderSettings_Get_Custom_PropSkybox()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    // Scripts can't hold a C++ pointer, so the material is returned as its managed wrapper object.
    // Without settings the result is null, which a script can't tell from a scene that has no
    // skybox.
    return settings != nullptr ? Scripting::ScriptingWrapperFor(settings->GetSkyboxMaterial()) : nullptr;
}
void RenderSettings_Set_Custom_PropSkybox(MonoObject* material)
{
    // GetPtr can yield null, as the test in TextureInstanceID shows. That null is passed on as it
    // is, so a script's null material reaches SetSkyboxMaterial and is not dropped here.
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetSkyboxMaterial(MaterialArg(material).GetPtr());
}
MonoObject* RenderSettings_Get_Custom_PropCustomReflection()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    // Returns what the custom reflection setter last stored in the settings object, whatever the
    // default reflection mode is: the mode isn't consulted here.
    return settings != nullptr ? Scripting::ScriptingWrapperFor(settings->GetCustomReflection()) : nullptr;
}
void RenderSettings_Set_Custom_PropCustomReflection(MonoObject* cubemap)
{
    // Handled like the skybox: the wrapper gives the typed C++ cubemap, and a null goes on to the
    // setter.
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetCustomReflection(CubemapArg(cubemap).GetPtr());
}
// Every stored field back to its default, then woken so that they take effect.
void RenderSettings_CUSTOM_Reset()
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
    {
        // The order matters. Waking first would apply the values that Reset is about to replace,
        // and the defaults would then sit in the fields without having been applied.
        settings->Reset();
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
}
MonoObject* RenderSettings_CUSTOM_GetRenderSettings()
{
    // The settings object is itself an engine object with a wrapper, so scripts can be handed the
    // whole of it. Its pointer goes to ScriptingWrapperFor without the null test that the other
    // object getters make first.
    return Scripting::ScriptingWrapperFor(GetRenderSettingsPtr());
}

// ---- QualitySettings

// The current level, or a default one while there is no level to read.
const QualitySettings::QualitySetting& CurrentQualityLevel()
{
    // Built once, on the first call, and kept for the life of the program because the function
    // returns a reference. Its fields hold what the type's default construction gives them, so
    // these are the values scripts read while no level can be found.
    static const QualitySettings::QualitySetting s_NoLevel;
    const QualitySettings* settings = GetQualitySettingsPtr();
    if (settings == nullptr)
        return s_NoLevel;
    // Index and list are fetched separately, so nothing here takes for granted that they fit
    // together; the range test below does that work.
    const int index = settings->GetCurrentIndex();
    const std::vector<QualitySettings::QualitySetting>& levels = settings->GetQualitySettings();
    // With 6 levels the indexes 0 to 5 select a level, while -1 or 6 falls back to the default
    // one, as does any index into an empty list. The size is cast to int so that the comparison
    // stays signed. The level is returned by reference, and the callers here copy the field they
    // want at once instead of keeping the reference.
    return index >= 0 && index < static_cast<int>(levels.size()) ? levels[index] : s_NoLevel;
}

// Reads and writes take different paths. A getter goes straight to the field of the current level
// through CurrentQualityLevel, and so has a default value to give even without settings. A setter
// goes through the settings object, and without one the value is dropped.
#define ORVIK_QUALITY_FIELD(Name, Type, Field, Setter)                                                                                     \
    Type QualitySettings_Get_Custom_Prop##Name()                                                                                           \
    {                                                                                                                                      \
        return static_cast<Type>(CurrentQualityLevel().Field);                                                                             \
    }                                                                                                                                      \
    void QualitySettings_Set_Custom_Prop##Name(Type value)                                                                                 \
    {                                                                                                                                      \
        if (QualitySettings* settings = GetQualitySettingsPtr())                                                                           \
            settings->Setter(value);                                                                                                       \
    }
// The same pair for bool fields. It is a macro of its own because the setter takes the managed
// bool as a byte and has to turn it into a real bool with the comparison against 0.
#define ORVIK_QUALITY_BOOL_FIELD(Name, Field, Setter)                                                                                      \
    bool QualitySettings_Get_Custom_Prop##Name()                                                                                           \
    {                                                                                                                                      \
        return CurrentQualityLevel().Field;                                                                                                \
    }                                                                                                                                      \
    void QualitySettings_Set_Custom_Prop##Name(unsigned char value)                                                                        \
    {                                                                                                                                      \
        if (QualitySettings* settings = GetQualitySettingsPtr())                                                                           \
            settings->Setter(value != 0);                                                                                                  \
    }

// The script's name and the level's field can differ: MasterTextureLimit reads textureQuality, and
// AnisotropicFiltering reads anisotropicTextures. Getter and setter are named separately on each
// line, so both have to be checked when a field is changed.
ORVIK_QUALITY_FIELD(PixelLightCount, int, pixelLightCount, SetPixelLightCount)
ORVIK_QUALITY_FIELD(ShadowProjection, int, shadowProjection, SetShadowProjection)
ORVIK_QUALITY_FIELD(ShadowCascades, int, shadowCascades, SetShadowCascades)
ORVIK_QUALITY_FIELD(ShadowDistance, float, shadowDistance, SetShadowDistance)
ORVIK_QUALITY_FIELD(ShadowCascade2Split, float, shadowCascade2Split, SetShadowCascade2Split)
ORVIK_QUALITY_FIELD(MasterTextureLimit, int, textureQuality, SetMasterTextureLimit)
ORVIK_QUALITY_FIELD(AnisotropicFiltering, int, anisotropicTextures, SetAnisotropicTextures)
ORVIK_QUALITY_FIELD(LodBias, float, lodBias, SetLODBias)
ORVIK_QUALITY_FIELD(MaximumLODLevel, int, maximumLODLevel, SetMaximumLODLevel)
ORVIK_QUALITY_FIELD(ParticleRaycastBudget, int, particleRaycastBudget, SetParticleRaycastBudget)
ORVIK_QUALITY_FIELD(VSyncCount, int, vSyncCount, SetVSyncCount)
ORVIK_QUALITY_FIELD(AntiAliasing, int, antiAliasing, SetAntiAliasing)
ORVIK_QUALITY_FIELD(BlendWeights, int, blendWeights, SetBlendWeights)
ORVIK_QUALITY_BOOL_FIELD(SoftVegetation, softVegetation, SetSoftVegetation)
ORVIK_QUALITY_BOOL_FIELD(BillboardsFaceCameraPosition, billboardsFaceCameraPosition, SetBillboardsFaceCameraPosition)
#undef ORVIK_QUALITY_FIELD
#undef ORVIK_QUALITY_BOOL_FIELD

void QualitySettings_CUSTOM_INTERNAL_get_shadowCascade4Split(Vector3f* value)
{
    *value = CurrentQualityLevel().shadowCascade4Split;
}
void QualitySettings_CUSTOM_INTERNAL_set_shadowCascade4Split(const Vector3f* value)
{
    // The three split values are handed over together, so a script that wants to change one of
    // them reads the vector, edits it and writes it back whole. The getter above still gives the
    // default level's split when there are no settings, while this write is then dropped.
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetShadowCascade4Split(*value);
}
MonoArray* QualitySettings_Get_Custom_PropNames()
{
    // The names are gathered before the managed array is made, so the array's length and the loop
    // work from the same list. Without settings the list stays empty and the script gets an array
    // of length 0, not null.
    std::vector<std::string> names;
    if (const QualitySettings* settings = GetQualitySettingsPtr())
        names = settings->GetQualitySettingsNames();
    // Strings are reference types, so an element is one pointer wide, unlike the resolution and
    // vector arrays further down, whose elements hold the values themselves.
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().string, sizeof(void*), names.size());
    // One managed string is made per name. The references are stored through the element helper
    // and not copied in as raw bytes, because the garbage collector has to learn of references put
    // into an array. The cast is valid since a managed string is an object too.
    for (size_t i = 0; i < names.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i),
                                                      reinterpret_cast<MonoObject*>(scripting_string_new(names[i])));
    return array;
}
int CurrentQualityIndex()
{
    // The answer without settings is 0, which is also the index of the first level. Code that must
    // tell the two apart has to test the settings pointer itself.
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrentIndex() : 0;
}
// Clamped to the levels, saved in the preferences and applied.
void SwitchQualityLevel(int index, bool applyExpensiveChanges)
{
    // The shared end of the four ways to change the level. The index is passed on as given, even
    // when it lies outside the list, so the callers below rely on the clamping in SetCurrentIndex
    // and do no range check of their own.
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetCurrentIndex(index, applyExpensiveChanges);
}
int QualitySettings_CUSTOM_GetQualityLevel()
{
    // Shares its helper with the currentLevel property, so the method and the property give the
    // same number.
    return CurrentQualityIndex();
}
void QualitySettings_CUSTOM_SetQualityLevel(int index, unsigned char applyExpensiveChanges)
{
    // The one absolute setter in which the script decides about the expensive changes; the
    // currentLevel property decides that for it.
    SwitchQualityLevel(index, applyExpensiveChanges != 0);
}
int QualitySettings_Get_Custom_PropCurrentLevel()
{
    return CurrentQualityIndex();
}
void QualitySettings_Set_Custom_PropCurrentLevel(int index)
{
    // A property setter has room for the value alone, so the expensive changes are fixed to true
    // here. A script that wants to leave them out has to call SetQualityLevel, IncreaseLevel or
    // DecreaseLevel.
    SwitchQualityLevel(index, true);
}
void QualitySettings_CUSTOM_IncreaseLevel(unsigned char applyExpensiveChanges)
{
    // At the last level this asks for an index one past the end: with 6 levels and index 5 it
    // passes 6, which the clamp brings back to 5. Taking the clamp away would need a limit here.
    SwitchQualityLevel(CurrentQualityIndex() + 1, applyExpensiveChanges != 0);
}
void QualitySettings_CUSTOM_DecreaseLevel(unsigned char applyExpensiveChanges)
{
    // The mirror case: at index 0 it passes -1, and the clamp turns that into 0 again.
    SwitchQualityLevel(CurrentQualityIndex() - 1, applyExpensiveChanges != 0);
}
int QualitySettings_Get_Custom_PropMaxQueuedFrames()
{
    // The number belongs to the graphics device and not to a quality level, so switching levels
    // through this code doesn't touch it. IsGfxDevice has to be asked first, since GetGfxDevice is
    // used as an object here and leaves no null to test. With no device the answer is 0.
    return IsGfxDevice() ? GetGfxDevice().GetMaxBufferedFrames() : 0;
}
void QualitySettings_Set_Custom_PropMaxQueuedFrames(int value)
{
    // Out-of-range values are adjusted silently: 25 becomes 10 and -7 becomes -1, and a script
    // that reads the property back can get another number than it set. Without a device the value
    // is lost and is not kept for a later one.
    if (IsGfxDevice())
        GetGfxDevice().SetMaxBufferedFrames(std::clamp(value, kMinQueuedFrames, kMaxQueuedFrames));
}
int QualitySettings_Get_Custom_PropDesiredColorSpace()
{
    // This and the next property come from the player settings, not the quality settings. The
    // table below lists a getter for each and no setter, so scripts can't change the colour space
    // through them.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetDesiredColorSpace() : 0;
}
int QualitySettings_Get_Custom_PropActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Asks for the validated colour space where the property above asks for the desired one, so
    // the two can differ. Code that needs to know what is in effect reads this one.
    return settings != nullptr ? settings->GetValidatedColorSpace() : 0;
}

// ---- Screen

// The display's modes: the platform's list where the platform keeps one.
ScreenManager::Resolutions ListedResolutions(ScreenManager& screen)
{
    // A pointer dynamic_cast gives null when the manager is of another type, so this tests the
    // type and fetches the platform's object in one step. If it fails, the general list below is
    // used. Both calls pass the same arguments, and a change to one has to be made to the other.
    if (const ScreenManagerOSX* platform = dynamic_cast<const ScreenManagerOSX*>(&screen))
        return platform->GetResolutions(0, false);
    return screen.GetResolutions(0, false);
}
MonoArray* Screen_Get_Custom_PropResolutions()
{
    // Starts empty and stays so without a screen manager, in which case the script gets an array
    // of length 0 and can loop over it without a null test.
    ScreenManager::Resolutions modes;
    if (ScreenManager* screen = GetScreenManagerPtr())
        modes = ListedResolutions(*screen);
    // The elements are value types that lie in the array one after another, so the element size is
    // the size of the whole C++ struct. The managed resolution struct must have the same size and
    // field order; otherwise the block copy below would put numbers in the wrong fields.
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().resolution, sizeof(ScreenManager::Resolution), modes.size());
    // The guard is needed because an empty array has no element 0 whose address could be taken.
    // For 3 modes the copy moves 3 times the struct's size in one go. Raw copying is enough here
    // because the struct is copied as plain values with no references for the collector to track.
    if (!modes.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(ScreenManager::Resolution)), modes.data(),
                    modes.size() * sizeof(ScreenManager::Resolution));
    return array;
}
ScreenManager::Resolution Screen_Get_Custom_PropCurrentResolution()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // Returned by value, so the managed side receives the struct itself, and its layout has to
    // match as for the array above. Without a manager it is a default-constructed resolution.
    return screen != nullptr ? screen->GetCurrentResolution() : ScreenManager::Resolution();
}
// A request: the manager switches when it applies it at the end of the frame.
void Screen_CUSTOM_SetResolution(int width, int height, unsigned char fullscreen, int preferredRefreshRate)
{
    // Size and refresh rate are forwarded as the script gave them, without a check here; the flag
    // alone is converted, from a byte to a bool.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(width, height, fullscreen != 0, preferredRefreshRate);
}
int Screen_Get_Custom_PropWidth()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // The size comes from the screen manager and not from the graphics device, so it can be read
    // whether or not a device exists. Without a manager it is 0.
    return screen != nullptr ? screen->GetWidth() : 0;
}
int Screen_Get_Custom_PropHeight()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // Handled like the width. A script that divides the two has to expect 0 here when there is no
    // manager.
    return screen != nullptr ? screen->GetHeight() : 0;
}
float Screen_Get_Custom_PropDpi()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // A value of 0 stands for no screen manager, so scripts that scale by the density need to test
    // for it before dividing.
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}
bool Screen_Get_Custom_PropFullScreen()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // Reports the current state, not a request still waiting. After a change has been requested,
    // this can go on giving the old value until the manager applies it.
    return screen != nullptr && screen->IsFullScreen();
}
// Requests only a change: against the pending request when there is one,
// else against the current state.
void Screen_Set_Custom_PropFullScreen(unsigned char value)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    const bool fullscreen = value != 0;
    // Three outcomes are told apart: -1 means that no request is waiting, 1 means that full screen
    // has been asked for, and the remaining value is read as a request for a window.
    const int pending = screen->GetRequestedFullscreen();
    // Comparing with the pending request is what lets a script take a change back. Suppose the
    // screen is windowed and a script sets true: nothing is pending, the reference is false, and
    // full screen is requested. If it then sets false before the switch, the pending value is 1,
    // the reference is true, and a request for a window replaces it. Compared with the current
    // state alone, false would look like no change and the screen would still go full screen.
    const bool reference = pending == -1 ? screen->IsFullScreen() : pending == 1;
    if (fullscreen != reference)
        screen->RequestSetFullscreen(fullscreen);
}

// The orientations share one bit mask in the screen manager. A getter tests its own bit against
// the mask, and a setter names that bit and whether it is to be on, which leaves the merging with
// the other bits to the manager. The comparison with 0 turns the masked value, which may be any
// power of two, into a plain bool.
#define ORVIK_SCREEN_AUTOROTATION(Name, Bit)                                                                                               \
    bool Screen_Get_Custom_Prop##Name()                                                                                                    \
    {                                                                                                                                      \
        const ScreenManager* screen = GetScreenManagerPtr();                                                                               \
        return screen != nullptr && (screen->GetEnabledOrientations() & Bit) != 0;                                                         \
    }                                                                                                                                      \
    void Screen_Set_Custom_Prop##Name(unsigned char value)                                                                                 \
    {                                                                                                                                      \
        if (ScreenManager* screen = GetScreenManagerPtr())                                                                                 \
            screen->SetIsOrientationEnabled(Bit, value != 0);                                                                              \
    }
// The bit is given by its constant and must agree with the property's name, as nothing else ties
// the two together: a swapped pair would compile and switch the wrong orientation.
ORVIK_SCREEN_AUTOROTATION(AutorotateToPortrait, kAutorotateToPortrait)
ORVIK_SCREEN_AUTOROTATION(AutorotateToPortraitUpsideDown, kAutorotateToPortraitUpsideDown)
ORVIK_SCREEN_AUTOROTATION(AutorotateToLandscapeLeft, kAutorotateToLandscapeLeft)
ORVIK_SCREEN_AUTOROTATION(AutorotateToLandscapeRight, kAutorotateToLandscapeRight)
#undef ORVIK_SCREEN_AUTOROTATION

int Screen_Get_Custom_PropOrientation()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // The fallback is the named unknown value and not a literal 0, so a script sees that no
    // orientation could be found.
    return screen != nullptr ? screen->GetScreenOrientation() : kScreenOrientationUnknown;
}
// Stored as a request; nothing on this platform turns the screen.
void Screen_Set_Custom_PropOrientation(int orientation)
{
    // The managed enum arrives as an int and is cast without being translated, so its numbers must
    // match those of ScreenOrientation. The getter above asks for the screen's orientation and not
    // for this request, and so the two need not agree after a write.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestOrientation(static_cast<ScreenOrientation>(orientation));
}
int Screen_Get_Custom_PropSleepTimeout()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // Without a manager the answer is -1, not the 0 that width and height give, because 0 could be
    // taken for a real timeout.
    return screen != nullptr ? screen->GetScreenTimeout() : -1;
}
void Screen_Set_Custom_PropSleepTimeout(int timeout)
{
    // The number is stored without a range check here, so negative values reach the manager as
    // they are.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetScreenTimeout(timeout);
}

// ---- LightmapSettings

// The managed lightmap record and the offsets of its two texture fields.
struct ManagedLightmapData
{
    // Filled by FindManagedLightmapData and valid when that returned true. The offsets count in
    // bytes from the start of the managed object, which is how the two field helpers below use
    // them. The zeros are placeholders, not usable offsets.
    MonoClass* klass = nullptr;
    int lightmapOffset = 0;
    int indirectOffset = 0;
};
bool FindManagedLightmapData(ManagedLightmapData& found)
{
    // The class is looked up by name on each call and kept in the caller's local variable, so no
    // class pointer outlives the call that found it. The strings must match the managed assembly
    // exactly; renaming the class or one of its fields there makes this function return false.
    found.klass = scripting_class_from_fullname("OrvikEngine.dll", "OrvikEngine", "LightmapData");
    if (found.klass == nullptr)
        return false;
    MonoClassField* lightmap = scripting_class_get_field_from_name(found.klass, "m_Lightmap");
    MonoClassField* indirect = scripting_class_get_field_from_name(found.klass, "m_IndirectLightmap");
    // Both fields are required. Going on with one missing would leave its offset at 0, and a write
    // there would hit the object's header. On this path the class is already set, so callers must
    // go by the return value and not by the class pointer.
    if (lightmap == nullptr || indirect == nullptr)
        return false;
    found.lightmapOffset = scripting_field_get_offset(lightmap);
    found.indirectOffset = scripting_field_get_offset(indirect);
    return true;
}
MonoObject* ReadReferenceField(MonoObject* object, int offset)
{
    // The reference is copied out as bytes, which avoids reading the object's memory through a
    // pointer of an unrelated type. Reading needs no notice to the garbage collector, unlike the
    // write below.
    MonoObject* value;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + offset, sizeof(value));
    return value;
}
void WriteReferenceField(MonoObject* object, int offset, MonoObject* value)
{
    // Stored through the collector's write barrier. With a plain store, a generational collector
    // could miss that an older object now refers to a younger one, and could free or move the
    // texture wrapper while the record still points to it.
    scripting_gc_wbarrier_set_field(object, reinterpret_cast<char*>(object) + offset, value);
}
int TextureInstanceID(MonoObject* texture)
{
    // An instance ID of 0 stands for no texture, so a record with an empty field is stored as an
    // empty reference and raises no error.
    Texture2D* native = Texture2DArg(texture).GetPtr();
    return native != nullptr ? native->GetInstanceID() : 0;
}

MonoArray* LightmapSettings_Get_Custom_PropLightmaps()
{
    ManagedLightmapData managed;
    // Null is returned when the record class or one of its fields can't be found. A scene without
    // lightmaps gives an empty array instead, so the two cases can be told apart.
    if (!FindManagedLightmapData(managed))
        return nullptr;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Without settings the count is 0, and this is what keeps the loop from using the null
    // pointer: its body, which reads through the settings without a test, then doesn't run.
    const int count = settings != nullptr ? settings->GetLightmapCount() : 0;
    // The record is a class on the managed side, since its instances are made one by one below, so
    // the array holds references of pointer size.
    MonoArray* array = scripting_array_new(managed.klass, sizeof(void*), count);
    for (int i = 0; i < count; ++i)
    {
        const LightmapData& entry = settings->GetLightmaps()[i];
        // A fresh record is made per entry on each read. A script that edits a record from this
        // array changes its own copy, and has to assign the array back for the change to reach the
        // settings.
        MonoObject* element = scripting_object_new(managed.klass);
        // The stored reference is resolved to a Texture2D first and then turned into its wrapper.
        // The record's fields hold wrappers, so the ID that the native entry keeps can't be
        // written into them directly.
        WriteReferenceField(element, managed.lightmapOffset,
                            Scripting::ScriptingWrapperFor(dynamic_pptr_cast<Texture2D*>(entry.m_Lightmap)));
        WriteReferenceField(element, managed.indirectOffset,
                            Scripting::ScriptingWrapperFor(dynamic_pptr_cast<Texture2D*>(entry.m_IndirectLightmap)));
        // Done last, so that both fields have been filled by the time the record appears in the
        // array.
        Scripting::SetScriptingArrayObjectElementImpl(array, i, element);
    }
    return array;
}
// A null array clears the list; a null element refuses the whole array.
void LightmapSettings_Set_Custom_PropLightmaps(MonoArray* lightmaps)
{
    // The safe length gives 0 for a null array, so the loops below are skipped for it and the list
    // that is handed over at the end is empty.
    const int count = scripting_array_length_safe(lightmaps);
    // A separate pass over the elements before anything is changed. For an array whose second
    // element is null it raises "Element 1 is null", and the settings keep their old lightmaps.
    // The later loop relies on this, since it reads fields from each element without testing it.
    for (int i = 0; i < count; ++i)
    {
        if (Scripting::GetScriptingArrayObjectElementNoRefImpl(lightmaps, i) == nullptr)
            Scripting::RaiseNullException("Element %d is null", i);
    }
    ManagedLightmapData managed;
    // The record layout is needed only when there are records to read. Skipping the lookup for a
    // count of 0 lets a script clear the lightmaps even when the class can't be found.
    if (count > 0 && !FindManagedLightmapData(managed))
        return;
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    // The new list is built to the side in temporary memory and handed over once it is complete,
    // so the settings don't see a half-filled list. The list ends with this function.
    LightmapSettings::Lightmaps list(kMemTempAlloc);
    list.resize_initialized(count, LightmapData());
    for (int i = 0; i < count; ++i)
    {
        MonoObject* element = Scripting::GetScriptingArrayObjectElementNoRefImpl(lightmaps, i);
        // The texture's instance ID is stored, not its pointer, in keeping with how the entries
        // hold their references. The offsets are valid here: the loop runs only for a count above
        // 0, and for that the lookup had to succeed.
        list[i].m_Lightmap.SetInstanceID(TextureInstanceID(ReadReferenceField(element, managed.lightmapOffset)));
        list[i].m_IndirectLightmap.SetInstanceID(TextureInstanceID(ReadReferenceField(element, managed.indirectOffset)));
    }
    // One call for the whole list, also when it is empty, so assigning replaces the earlier
    // lightmaps and doesn't add to them.
    settings->SetLightmaps(list);
}
int LightmapSettings_Get_Custom_PropLightmapsModeLegacy()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Goes through a method, whereas the setter writes the field directly. A change to how the
    // method derives its result would therefore show up in what scripts read back.
    return settings != nullptr ? settings->GetLightmapsModeLegacy() : 0;
}
// Stored as it stands, without a rebuild; the range check counts negative
// values as large ones.
void LightmapSettings_Set_Custom_PropLightmapsModeLegacy(int mode)
{
    // The check comes before the settings are fetched, so a bad value raises the exception even
    // when there is nothing to store it in. 3 is accepted and 4 is refused; -1 becomes 4294967295
    // by the cast and is refused too.
    if (static_cast<unsigned>(mode) > kMaxLightmapsModeLegacy)
        Scripting::RaiseArgumentException("Invalid value for lightmaps mode");
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->m_LightmapsModeLegacy = mode;
}
int LightmapSettings_Get_Custom_PropLightmapsMode()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Reads the field itself, as the setter below writes it, so an accepted value comes back
    // unchanged.
    return settings != nullptr ? settings->m_LightmapsMode : 0;
}
void LightmapSettings_Set_Custom_PropLightmapsMode(int mode)
{
    // Checked in the same way as the legacy mode but with the lower limit: 2 passes, while 3 and
    // -1 raise. The two modes are separate fields, and setting one doesn't update the other here.
    if (static_cast<unsigned>(mode) > kMaxLightmapsMode)
        Scripting::RaiseArgumentException("Invalid value for lightmaps mode");
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->m_LightmapsMode = mode;
}
MonoObject* LightmapSettings_Get_Custom_PropLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // This is where scripts get the object on which the instance members of the light probes,
    // further down, are called.
    return settings != nullptr ? Scripting::ScriptingWrapperFor(settings->GetLightProbes()) : nullptr;
}
void LightmapSettings_Set_Custom_PropLightProbes(MonoObject* probes)
{
    // Replaces which probes object the scene uses; the probes themselves aren't touched. A null
    // from the script is passed on to the setter.
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightProbes(LightProbesArg(probes).GetPtr());
}
void LightmapSettings_CUSTOM_Reset()
{
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
    {
        // Reset has to come first, for the same reason as in the render settings: the waking step
        // is there to act on the values that Reset leaves behind.
        settings->Reset();
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
}

// ---- LightProbes

// Without the scene's probes the out-probe is left as the caller passed it.
void LightProbes_CUSTOM_INTERNAL_CALL_GetInterpolatedProbe(const Vector3f* position, MonoObject* renderer, SphericalHarmonicsL2* probe)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // The probes come from the lightmap settings and not from a script object, because this call
    // is made without an instance. Two things can be absent, the settings and the probes in them,
    // and both end at the test below.
    const LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    if (probes == nullptr)
        return;
    Renderer* native = RendererArg(renderer).GetPtr();
    // The renderer is optional. When the script passes none, the interpolation gets a null
    // renderer and has the position alone to go by. The result is written straight into the
    // caller's probe.
    probes->GetInterpolatedLightProbe(*position, native != nullptr ? static_cast<BaseRenderer*>(native) : nullptr, *probe);
}
MonoArray* LightProbes_Get_Custom_PropPositions(MonoObject* self)
{
    // Held by reference, so the positions are copied once, into the managed array, and not a first
    // time into a local list.
    const dynamic_array<Vector3f>& positions = LightProbesArg(self)->GetData().m_Positions;
    // The script gets an array of its own, and editing it doesn't move the probes; the table below
    // has no setter for positions. The element size is that of the C++ vector, which the managed
    // one has to match for the copy below.
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().vector3, sizeof(Vector3f), positions.size());
    if (!positions.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Vector3f)), positions.data(), positions.size() * sizeof(Vector3f));
    return array;
}
MonoArray* LightProbes_Get_Custom_PropBakedProbes(MonoObject* self)
{
    const dynamic_array<SphericalHarmonicsL2>& baked = LightProbesArg(self)->GetBakedCoefficients();
    // As with the positions, the result is a copy. Changed coefficients take effect only when the
    // array is assigned back through the setter below.
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().sphericalHarmonicsL2, sizeof(SphericalHarmonicsL2), baked.size());
    // Tested for the same reason as in the resolutions: with no probes there is no first element
    // to copy to.
    if (!baked.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(SphericalHarmonicsL2)), baked.data(),
                    baked.size() * sizeof(SphericalHarmonicsL2));
    return array;
}
void LightProbes_Set_Custom_PropBakedProbes(MonoObject* self, MonoArray* coefficients)
{
    LightProbes& probes = *LightProbesArg(self);
    // A null array counts as length 0 here, so it is treated like an empty one and passes the test
    // below only when there are no probes.
    const int count = scripting_array_length_safe(coefficients);
    // The number of coefficients is tied to the number of probes and can't be changed through this
    // property. With 8 probes, an array of 7 or 9 raises the exception before anything is written.
    if (count != probes.GetNumProbes())
        Scripting::RaiseArgumentException("Coefficients array must have the same amount of elements as the probe count.");
    // A pointer to the first element serves for the whole run, because the coefficients are values
    // lying side by side in the array. An empty array has no first element, so null is passed with
    // a count of 0. The pointer leads into managed memory and is meant for this call alone.
    const SphericalHarmonicsL2* first =
        count > 0 ? static_cast<const SphericalHarmonicsL2*>(scripting_array_element_ptr(coefficients, 0, sizeof(SphericalHarmonicsL2)))
                  : nullptr;
    probes.SetBakedCoefficients(first, count);
}
int LightProbes_Get_Custom_PropCount(MonoObject* self)
{
    // Taken from the same data as the positions, and it is the length that a new coefficient array
    // must have.
    return LightProbesArg(self)->GetData().GetNumProbes();
}
int LightProbes_Get_Custom_PropCellCount(MonoObject* self)
{
    // A cell is one entry of the tetrahedra list, so this number is unrelated to the probe count
    // and can't be used to size a coefficient array. The list's size is cast because the managed
    // property is an int.
    return static_cast<int>(LightProbesArg(self)->GetTetrahedra().size());
}
} // namespace

// The cast drops the function's type, so the compiler can't compare its signature with the managed
// declaration. Parameters, their order and the return type have to be matched by hand, with bool
// parameters taken as bytes; a mismatch would show up only when a script makes the call.
#define ORVIK_SETTINGS_ICALL(Name, Function)                                                                                               \
    {                                                                                                                                      \
        Name, reinterpret_cast<const void*>(&Function)                                                                                     \
    }

// The way to the render settings functions for code outside the unnamed namespace. A function that
// is written above but not entered in the table stays out of a script's reach.
GraphicsInternalCallRange GetRenderSettingsInternalCalls()
{
    // Static because the returned range describes this array and is used after the function has
    // returned; a local array would be gone by then. The strings have the form namespace, class,
    // two colons and method, and must match the managed declarations letter for letter.
    static const Scripting::InternalCall s_RenderSettings[] = {
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_fog", RenderSettings_Get_Custom_PropFog),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_fog", RenderSettings_Set_Custom_PropFog),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_fogMode", RenderSettings_Get_Custom_PropFogMode),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_fogMode", RenderSettings_Set_Custom_PropFogMode),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::INTERNAL_get_fogColor", RenderSettings_CUSTOM_INTERNAL_get_fogColor),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::INTERNAL_set_fogColor", RenderSettings_CUSTOM_INTERNAL_set_fogColor),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_fogDensity", RenderSettings_Get_Custom_PropFogDensity),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_fogDensity", RenderSettings_Set_Custom_PropFogDensity),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_fogStartDistance", RenderSettings_Get_Custom_PropFogStartDistance),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_fogStartDistance", RenderSettings_Set_Custom_PropFogStartDistance),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_fogEndDistance", RenderSettings_Get_Custom_PropFogEndDistance),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_fogEndDistance", RenderSettings_Set_Custom_PropFogEndDistance),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_ambientMode", RenderSettings_Get_Custom_PropAmbientMode),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_ambientMode", RenderSettings_Set_Custom_PropAmbientMode),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::INTERNAL_get_ambientSkyColor",
                             RenderSettings_CUSTOM_INTERNAL_get_ambientSkyColor),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::INTERNAL_set_ambientSkyColor",
                             RenderSettings_CUSTOM_INTERNAL_set_ambientSkyColor),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::INTERNAL_get_ambientEquatorColor",
                             RenderSettings_CUSTOM_INTERNAL_get_ambientEquatorColor),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::INTERNAL_set_ambientEquatorColor",
                             RenderSettings_CUSTOM_INTERNAL_set_ambientEquatorColor),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::INTERNAL_get_ambientGroundColor",
                             RenderSettings_CUSTOM_INTERNAL_get_ambientGroundColor),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::INTERNAL_set_ambientGroundColor",
                             RenderSettings_CUSTOM_INTERNAL_set_ambientGroundColor),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::INTERNAL_get_ambientLight", RenderSettings_CUSTOM_INTERNAL_get_ambientLight),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::INTERNAL_set_ambientLight", RenderSettings_CUSTOM_INTERNAL_set_ambientLight),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_ambientSkyboxAmount", RenderSettings_Get_Custom_PropAmbientSkyboxAmount),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_ambientSkyboxAmount", RenderSettings_Set_Custom_PropAmbientSkyboxAmount),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_ambientIntensity", RenderSettings_Get_Custom_PropAmbientIntensity),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_ambientIntensity", RenderSettings_Set_Custom_PropAmbientIntensity),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::INTERNAL_get_ambientProbe", RenderSettings_CUSTOM_INTERNAL_get_ambientProbe),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::INTERNAL_set_ambientProbe", RenderSettings_CUSTOM_INTERNAL_set_ambientProbe),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_reflectionIntensity", RenderSettings_Get_Custom_PropReflectionIntensity),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_reflectionIntensity", RenderSettings_Set_Custom_PropReflectionIntensity),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_reflectionBounces", RenderSettings_Get_Custom_PropReflectionBounces),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_reflectionBounces", RenderSettings_Set_Custom_PropReflectionBounces),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_haloStrength", RenderSettings_Get_Custom_PropHaloStrength),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_haloStrength", RenderSettings_Set_Custom_PropHaloStrength),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_flareStrength", RenderSettings_Get_Custom_PropFlareStrength),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_flareStrength", RenderSettings_Set_Custom_PropFlareStrength),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_flareFadeSpeed", RenderSettings_Get_Custom_PropFlareFadeSpeed),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_flareFadeSpeed", RenderSettings_Set_Custom_PropFlareFadeSpeed),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_skybox", RenderSettings_Get_Custom_PropSkybox),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_skybox", RenderSettings_Set_Custom_PropSkybox),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_defaultReflectionMode", RenderSettings_Get_Custom_PropDefaultReflectionMode),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_defaultReflectionMode", RenderSettings_Set_Custom_PropDefaultReflectionMode),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_defaultReflectionResolution",
                             RenderSettings_Get_Custom_PropDefaultReflectionResolution),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_defaultReflectionResolution",
                             RenderSettings_Set_Custom_PropDefaultReflectionResolution),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::get_customReflection", RenderSettings_Get_Custom_PropCustomReflection),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::set_customReflection", RenderSettings_Set_Custom_PropCustomReflection),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::Reset", RenderSettings_CUSTOM_Reset),
        ORVIK_SETTINGS_ICALL("OrvikEngine.RenderSettings::GetRenderSettings", RenderSettings_CUSTOM_GetRenderSettings),
    };
    // Stops the build when an entry is added or lost by accident. Whoever adds a member on purpose
    // has to raise the number, and the text beside it, in the same change.
    static_assert(sizeof(s_RenderSettings) / sizeof(s_RenderSettings[0]) == 48, "48 render-settings members");
    // Takes the array itself and not a pointer to it, so the length needn't be passed separately.
    return MakeGraphicsInternalCallRange(s_RenderSettings);
}

// Works like the render settings table. The level appears in it twice, as a pair of methods and as
// the currentLevel property, and both lead to the same helpers.
GraphicsInternalCallRange GetQualitySettingsInternalCalls()
{
    // The values that come from the graphics device and the player settings are listed here as
    // well, because scripts see them as members of this class. The order of the entries is free as
    // far as this code goes, as the names are what tells them apart.
    static const Scripting::InternalCall s_QualitySettings[] = {
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_names", QualitySettings_Get_Custom_PropNames),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::GetQualityLevel", QualitySettings_CUSTOM_GetQualityLevel),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::SetQualityLevel", QualitySettings_CUSTOM_SetQualityLevel),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_currentLevel", QualitySettings_Get_Custom_PropCurrentLevel),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_currentLevel", QualitySettings_Set_Custom_PropCurrentLevel),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::IncreaseLevel", QualitySettings_CUSTOM_IncreaseLevel),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::DecreaseLevel", QualitySettings_CUSTOM_DecreaseLevel),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_pixelLightCount", QualitySettings_Get_Custom_PropPixelLightCount),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_pixelLightCount", QualitySettings_Set_Custom_PropPixelLightCount),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_shadowProjection", QualitySettings_Get_Custom_PropShadowProjection),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_shadowProjection", QualitySettings_Set_Custom_PropShadowProjection),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_shadowCascades", QualitySettings_Get_Custom_PropShadowCascades),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_shadowCascades", QualitySettings_Set_Custom_PropShadowCascades),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_shadowDistance", QualitySettings_Get_Custom_PropShadowDistance),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_shadowDistance", QualitySettings_Set_Custom_PropShadowDistance),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_shadowCascade2Split", QualitySettings_Get_Custom_PropShadowCascade2Split),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_shadowCascade2Split", QualitySettings_Set_Custom_PropShadowCascade2Split),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::INTERNAL_get_shadowCascade4Split",
                             QualitySettings_CUSTOM_INTERNAL_get_shadowCascade4Split),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::INTERNAL_set_shadowCascade4Split",
                             QualitySettings_CUSTOM_INTERNAL_set_shadowCascade4Split),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_masterTextureLimit", QualitySettings_Get_Custom_PropMasterTextureLimit),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_masterTextureLimit", QualitySettings_Set_Custom_PropMasterTextureLimit),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_anisotropicFiltering", QualitySettings_Get_Custom_PropAnisotropicFiltering),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_anisotropicFiltering", QualitySettings_Set_Custom_PropAnisotropicFiltering),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_lodBias", QualitySettings_Get_Custom_PropLodBias),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_lodBias", QualitySettings_Set_Custom_PropLodBias),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_maximumLODLevel", QualitySettings_Get_Custom_PropMaximumLODLevel),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_maximumLODLevel", QualitySettings_Set_Custom_PropMaximumLODLevel),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_particleRaycastBudget",
                             QualitySettings_Get_Custom_PropParticleRaycastBudget),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_particleRaycastBudget",
                             QualitySettings_Set_Custom_PropParticleRaycastBudget),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_softVegetation", QualitySettings_Get_Custom_PropSoftVegetation),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_softVegetation", QualitySettings_Set_Custom_PropSoftVegetation),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_billboardsFaceCameraPosition",
                             QualitySettings_Get_Custom_PropBillboardsFaceCameraPosition),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_billboardsFaceCameraPosition",
                             QualitySettings_Set_Custom_PropBillboardsFaceCameraPosition),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_maxQueuedFrames", QualitySettings_Get_Custom_PropMaxQueuedFrames),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_maxQueuedFrames", QualitySettings_Set_Custom_PropMaxQueuedFrames),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_vSyncCount", QualitySettings_Get_Custom_PropVSyncCount),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_vSyncCount", QualitySettings_Set_Custom_PropVSyncCount),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_antiAliasing", QualitySettings_Get_Custom_PropAntiAliasing),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_antiAliasing", QualitySettings_Set_Custom_PropAntiAliasing),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_desiredColorSpace", QualitySettings_Get_Custom_PropDesiredColorSpace),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_activeColorSpace", QualitySettings_Get_Custom_PropActiveColorSpace),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::get_blendWeights", QualitySettings_Get_Custom_PropBlendWeights),
        ORVIK_SETTINGS_ICALL("OrvikEngine.QualitySettings::set_blendWeights", QualitySettings_Set_Custom_PropBlendWeights),
    };
    // Counts entries and not properties: a readable and writable property takes two, while the
    // names and the colour spaces take one each.
    static_assert(sizeof(s_QualitySettings) / sizeof(s_QualitySettings[0]) == 43, "43 quality-settings members");
    return MakeGraphicsInternalCallRange(s_QualitySettings);
}

// The one class here with instance members. Their functions take the managed object as a first
// parameter called self, which the functions of the static classes don't have.
GraphicsInternalCallRange GetLightProbesInternalCalls()
{
    // The interpolation entry is the exception in this table: its function has no self and finds
    // the probes through the lightmap settings. Giving it one, or leaving it out of the others,
    // would shift the remaining arguments.
    static const Scripting::InternalCall s_LightProbes[] = {
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightProbes::INTERNAL_CALL_GetInterpolatedProbe",
                             LightProbes_CUSTOM_INTERNAL_CALL_GetInterpolatedProbe),
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightProbes::get_positions", LightProbes_Get_Custom_PropPositions),
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightProbes::get_bakedProbes", LightProbes_Get_Custom_PropBakedProbes),
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightProbes::set_bakedProbes", LightProbes_Set_Custom_PropBakedProbes),
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightProbes::get_count", LightProbes_Get_Custom_PropCount),
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightProbes::get_cellCount", LightProbes_Get_Custom_PropCellCount),
    };
    return MakeGraphicsInternalCallRange(s_LightProbes);
}

// Covers the lightmap list, the two modes, the scene's probes and the reset. Its length isn't
// asserted, so a lost entry wouldn't be caught by the build.
GraphicsInternalCallRange GetLightmapSettingsInternalCalls()
{
    // The names differ from one another by little, as in lightmapsMode and lightmapsModeLegacy.
    // Their functions have the same signatures, so a mixed-up pair would go unnoticed by the
    // compiler.
    static const Scripting::InternalCall s_LightmapSettings[] = {
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightmapSettings::get_lightmaps", LightmapSettings_Get_Custom_PropLightmaps),
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightmapSettings::set_lightmaps", LightmapSettings_Set_Custom_PropLightmaps),
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightmapSettings::get_lightmapsModeLegacy", LightmapSettings_Get_Custom_PropLightmapsModeLegacy),
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightmapSettings::set_lightmapsModeLegacy", LightmapSettings_Set_Custom_PropLightmapsModeLegacy),
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightmapSettings::get_lightmapsMode", LightmapSettings_Get_Custom_PropLightmapsMode),
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightmapSettings::set_lightmapsMode", LightmapSettings_Set_Custom_PropLightmapsMode),
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightmapSettings::get_lightProbes", LightmapSettings_Get_Custom_PropLightProbes),
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightmapSettings::set_lightProbes", LightmapSettings_Set_Custom_PropLightProbes),
        ORVIK_SETTINGS_ICALL("OrvikEngine.LightmapSettings::Reset", LightmapSettings_CUSTOM_Reset),
    };
    return MakeGraphicsInternalCallRange(s_LightmapSettings);
}

// Width, height, density and the current resolution have getters alone; a script changes the size
// through SetResolution, which files a request with the screen manager.
GraphicsInternalCallRange GetScreenInternalCalls()
{
    // The autorotation entries refer to functions generated by the macro further up, so searching
    // the file for their full names finds this table and not their bodies.
    static const Scripting::InternalCall s_Screen[] = {
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::get_resolutions", Screen_Get_Custom_PropResolutions),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::get_currentResolution", Screen_Get_Custom_PropCurrentResolution),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::SetResolution", Screen_CUSTOM_SetResolution),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::get_width", Screen_Get_Custom_PropWidth),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::get_height", Screen_Get_Custom_PropHeight),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::get_dpi", Screen_Get_Custom_PropDpi),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::get_fullScreen", Screen_Get_Custom_PropFullScreen),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::set_fullScreen", Screen_Set_Custom_PropFullScreen),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::get_autorotateToPortrait", Screen_Get_Custom_PropAutorotateToPortrait),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::set_autorotateToPortrait", Screen_Set_Custom_PropAutorotateToPortrait),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::get_autorotateToPortraitUpsideDown",
                             Screen_Get_Custom_PropAutorotateToPortraitUpsideDown),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::set_autorotateToPortraitUpsideDown",
                             Screen_Set_Custom_PropAutorotateToPortraitUpsideDown),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::get_autorotateToLandscapeLeft", Screen_Get_Custom_PropAutorotateToLandscapeLeft),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::set_autorotateToLandscapeLeft", Screen_Set_Custom_PropAutorotateToLandscapeLeft),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::get_autorotateToLandscapeRight", Screen_Get_Custom_PropAutorotateToLandscapeRight),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::set_autorotateToLandscapeRight", Screen_Set_Custom_PropAutorotateToLandscapeRight),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::get_orientation", Screen_Get_Custom_PropOrientation),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::set_orientation", Screen_Set_Custom_PropOrientation),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::get_sleepTimeout", Screen_Get_Custom_PropSleepTimeout),
        ORVIK_SETTINGS_ICALL("OrvikEngine.Screen::set_sleepTimeout", Screen_Set_Custom_PropSleepTimeout),
    };
    // The same guard as for the render and quality tables: the number has to follow when a screen
    // member is added or removed.
    static_assert(sizeof(s_Screen) / sizeof(s_Screen[0]) == 20, "20 screen members");
    return MakeGraphicsInternalCallRange(s_Screen);
}
#undef ORVIK_SETTINGS_ICALL
