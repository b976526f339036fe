// The render settings (class 104, manager-context slot 19): each scene's fog,
// ambient light (three colours, an intensity and a spherical-harmonics probe),
// skybox material, sun, halo and flare strengths, default spot cookie and
// default reflection. The settings derive the final ambient probe, the fog
// parameters and keyword and the default reflection once per change and push
// them to the device, the shared pass context and the reflection-probe
// manager. Main thread only.
//
// The settings call the lights directly (a change of the halo or flare values
// refreshes every light), and lights read their defaults from the settings
// (LightSettings.h).
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector3.h"

class Cubemap;
class Light;
class Material;
class Texture;
class Texture2D;

class RenderSettings : public LevelGameManager
{
public:
    enum AmbientMode
    {
        kAmbientSkybox = 0,
        kAmbientTrilight = 1,
        kAmbientFlat = 3,
        kAmbientCustom = 4,
    };
    enum DefaultReflectionMode
    {
        kDefaultReflectionSkybox = 0,
        kDefaultReflectionCustom = 1,
    };
    enum LightsUpdateType
    {
        kLightsUpdateAll = 0,
        kLightsUpdateHalo = 1,
        kLightsUpdateFlare = 2,
    };

    RenderSettings(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~RenderSettings() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    // ---- ambient
    void UpdateFinalAmbientProbe();
    const SphericalHarmonicsL2& GetFinalAmbientProbe() const { return m_FinalAmbientProbe; }
    // The stored probe of the active colour space, not scaled by the intensity.
    const SphericalHarmonicsL2& GetAmbientProbe() const;
    // Rebuilds the final probe only when a coefficient moved by more than 1e-5.
    void SetAmbientProbe(const SphericalHarmonicsL2& linearProbe, const SphericalHarmonicsL2& gammaProbe);
    // Baked by the ambient-probe baker when it exists; until then only the final probe is rebuilt.
    void CalculateAmbientProbeFromSkybox();
    // The three built-in ambient colours and the fixed-function ambient (half the sky colour).
    void SetupAmbient() const;
    ColorRGBAf GetFlatAmbientColor() const { return m_AmbientSkyColor * m_AmbientIntensity; }
    ColorRGBAf GetFFAmbientDeviceColor() const;

    // ---- fog
    void ApplyFogParams();
    // 0 without fog, else 1 - exp(-(density * distance)^2) whatever the mode.
    float CalcFogFactor(float distance) const;

    // ---- lights, halos and the default reflection
    void ApplyHaloTexture();
    void ApplyLightChanges(LightsUpdateType type);
    void UpdateDefaultReflection();
    // m_Sun when it names a light, else the brightest directional light; may be null.
    Light* GetSun() const;
    Texture* GetDefaultSpotCookie();
    Cubemap* GetCustomReflection() const;
    Cubemap* GetGeneratedSkyboxReflection() const;
    // The skybox material when the reference names a material, else null.
    Material* GetSkyboxMaterial() const;
    void SetSkyboxMaterial(Material* material);
    void CleanupGeneratedSkyboxReflection();

    // ---- setters
    void SetFogColor(const ColorRGBAf& color);
    void SetUseFog(bool fog);
    void SetUseFogNoDirty(bool fog) { SetUseFog(fog); }
    void SetFogMode(int mode);
    void SetFogDensity(float density);
    void SetLinearFogStart(float start);
    void SetLinearFogEnd(float end);
    void SetAmbientSkyColor(const ColorRGBAf& color);
    void SetAmbientEquatorColor(const ColorRGBAf& color);
    void SetAmbientGroundColor(const ColorRGBAf& color);
    void SetAmbientMode(int mode);
    void SetAmbientIntensity(float intensity);
    void SetAmbientLightOld(const ColorRGBAf& color);
    void SetDefaultReflectionMode(int mode);
    void SetCustomReflection(Cubemap* cubemap);
    void SetGeneratedSkyboxReflection(Cubemap* cubemap);
    void SetReflectionIntensity(float intensity) { m_ReflectionIntensity = intensity; }
    void SetReflectionBounces(int bounces);
    void SetDefaultReflectionResolution(int resolution);
    void SetHaloStrength(float strength);
    void SetFlareStrength(float strength);
    void SetFlareFadeSpeed(float speed);

    // ---- plain readers
    bool GetUseFog() const { return m_Fog; }
    int GetFogMode() const { return m_FogMode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    float GetFogDensity() const { return m_FogDensity; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    const ColorRGBAf& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    const ColorRGBAf& GetAmbientEquatorColor() const { return m_AmbientEquatorColor; }
    const ColorRGBAf& GetAmbientGroundColor() const { return m_AmbientGroundColor; }
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    int GetAmbientMode() const { return m_AmbientMode; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    float GetReflectionIntensity() const { return m_ReflectionIntensity; }
    int GetDefaultReflectionMode() const { return m_DefaultReflectionMode; }
    int GetDefaultReflectionResolution() const { return m_DefaultReflectionResolution; }
    int GetReflectionBounces() const { return m_ReflectionBounces; }
    const PPtr<Object>& GetSkyboxMaterialReference() const { return m_SkyboxMaterial; }

    int GetClassIDVirtualInternal() const override { return CLASS_RenderSettings; }
    static int GetClassIDStatic() { return CLASS_RenderSettings; }
    static void RegisterClass();
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // Stored fields (public for the fixture writers and tests, as the other managers').
    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    SphericalHarmonicsL2 m_AmbientProbe;
    SphericalHarmonicsL2 m_AmbientProbeInGamma;
    float m_AmbientIntensity;
    SInt32 m_AmbientMode;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    bool m_Fog;
    SInt32 m_FogMode;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    float m_FogDensity;
    // References are held untyped and checked against their class on use.
    PPtr<Object> m_SpotCookie;
    PPtr<Object> m_HaloTexture;
    PPtr<Object> m_SkyboxMaterial;
    float m_ReflectionIntensity;
    SInt32 m_DefaultReflectionMode;
    SInt32 m_DefaultReflectionResolution;
    SInt32 m_ReflectionBounces;
    PPtr<Object> m_CustomReflection;
    PPtr<Object> m_GeneratedSkyboxReflection;
    PPtr<Object> m_Sun;

private:
    ColorRGBAf ScaledAmbient(const ColorRGBAf& color) const;
    void DropGeneratedSkyboxReflection();

    SphericalHarmonicsL2 m_FinalAmbientProbe;
};

// The settings of context slot 19; null while no scene manager exists.
RenderSettings* GetRenderSettingsPtr();
// The same; the settings must exist.
RenderSettings& GetRenderSettings();
