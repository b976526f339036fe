// The materials one terrain is drawn with: up to eight pass materials of four
// splat layers each (the first of the splat shader, the others of its
// add-pass shader, each reading one alphamap as its control texture) and the
// base-map material for the distance. Made by the Terrain component when it
// joins the manager; it forwards its data, material choice, legacy specular
// settings and smoothness here. Main thread only.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Utilities/dynamic_array.h"

class Material;
class Shader;
class TerrainData;

class SplatMaterials
{
public:
    enum
    {
        kMaxPasses = 8,
        kLayersPerPass = 4,
    };

    // The base map's main texture property.
    static const Kromel::FastPropertyName kSLPropMainTex;

    // names: splat, add-pass and base-map shader, kept (not copied).
    SplatMaterials(PPtr<TerrainData> terrainData, PPtr<Material> templateMaterial, const char* const* names, const ColorRGBA32& specular,
                   float shininess, float smoothness);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    void SetTerrainData(PPtr<TerrainData> terrainData);
    void SetTemplateMaterial(PPtr<Material> templateMaterial, const char* const* names);
    void SetSpecular(const ColorRGBA32& specular, float shininess);
    // Below 0: no override (-1).
    void SetDefaultSmoothness(float smoothness);

    void UpdateMaterials();
    // The pass materials up to the first empty slot.
    void GetMaterials(dynamic_array<Material*>& out) const;
    Material* GetSplatBaseMaterial() const { return m_BaseMaterial; }
    void DestroyMaterials();

    float GetSmoothnessOverride() const { return m_SmoothnessOverride; }
    Shader* GetSplatShader() const { return m_SplatShader; }
    Shader* GetAddPassShader() const { return m_AddPassShader; }
    Shader* GetBaseMapShader() const { return m_BaseMapShader; }

    // "_TERRAIN_OVERRIDE_SMOOTHNESS" with "_Smoothness" = s for s ≥ 0;
    // below 0 "_Smoothness" 0 and the keyword off.
    static void SetupSmoothness(Material& material, float smoothness);

private:
    void LoadSplatShaders();
    void UpdateSplatMaterials(Material* copy, bool templateAbsent);
    void UpdateBaseMapMaterials(Material* copy, bool templateAbsent);
    void SetupSplatMaterial(Material& material, TerrainData& data, int pass);
    void ApplyLegacySettings(Material& material);

    PPtr<TerrainData> m_TerrainData;
    PPtr<Material> m_TemplateMaterial;
    int m_TemplateCRC;
    const char* const* m_ShaderNames;
    ColorRGBA32 m_SpecularColor;
    float m_Shininess;
    float m_SmoothnessOverride;
    Shader* m_BaseMapShader;
    Shader* m_SplatShader;
    Shader* m_AddPassShader;
    Material* m_PassMaterials[kMaxPasses];
    Material* m_BaseMaterial;
};

// Splat, add-pass and base-map shader names of each built-in material type.
extern const char* const kStandardShaders[3];
extern const char* const kDiffuseShaders[3];
extern const char* const kSpecularShaders[3];
