/*
 * Builds and keeps the materials a terrain is drawn with: one per alphamap, the first from the
 * splat shader and the rest from the add-pass shader, plus one for the base map. The shaders are
 * resolved first, from the template material or a table of names, and then every setter that finds
 * a change ends in UpdateMaterials, which creates, fills or destroys materials to match the
 * terrain's SplatDatabase. Materials are reused between updates, so values that no longer apply
 * have to be cleared explicitly. A checksum of the template decides whether its properties are
 * copied again. The materials belong to this object; the shaders, textures and template are only
 * referred to.
 */
#include "Runtime/Terrain/SplatMaterials.h"

#include <cmath>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

const Kromel::FastPropertyName SplatMaterials::kSLPropMainTex("_MainTex");

// The order of each table matters to LoadSplatShaders: entry 0 is the first-pass shader, entry 1
// the one for additional passes and entry 2 the one for the base map.
const char* const kStandardShaders[3] = {"Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", "Diffuse"};
const char* const kDiffuseShaders[3] = {"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"};
const char* const kSpecularShaders[3] = {"Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
                                         "Hidden/TerrainEngine/Splatmap/Specular-Base"};

namespace SplatMaterials_Static
{
const Kromel::FastPropertyName kSLPropControl("_Control");
// In this and the next three tables the index is the layer's place within its pass, so it also
// matches the channel of the pass's alphamap that weighs the layer: 0 is red, 3 is alpha.
const Kromel::FastPropertyName kSLSplat[4] = {Kromel::FastPropertyName("_Splat0"), Kromel::FastPropertyName("_Splat1"),
                                              Kromel::FastPropertyName("_Splat2"), Kromel::FastPropertyName("_Splat3")};
const Kromel::FastPropertyName kSLSplatNormal[4] = {Kromel::FastPropertyName("_Normal0"), Kromel::FastPropertyName("_Normal1"),
                                                    Kromel::FastPropertyName("_Normal2"), Kromel::FastPropertyName("_Normal3")};
const Kromel::FastPropertyName kSLSplatSpecular[4] = {Kromel::FastPropertyName("_Specular0"), Kromel::FastPropertyName("_Specular1"),
                                                      Kromel::FastPropertyName("_Specular2"), Kromel::FastPropertyName("_Specular3")};
const Kromel::FastPropertyName kSLSplatMetallic[4] = {Kromel::FastPropertyName("_Metallic0"), Kromel::FastPropertyName("_Metallic1"),
                                                      Kromel::FastPropertyName("_Metallic2"), Kromel::FastPropertyName("_Metallic3")};
const Kromel::FastPropertyName kSLPropSpecularMetallicTex("_SpecularMetallicTex");
const Kromel::FastPropertyName kSLPropSpecColor("_SpecColor");
const Kromel::FastPropertyName kSLPropShininess("_Shininess");
const Kromel::FastPropertyName kSLPropSmoothness("_Smoothness");
const char* const kKeywordNormalMap = "_TERRAIN_NORMAL_MAP";
const char* const kKeywordOverrideSmoothness = "_TERRAIN_OVERRIDE_SMOOTHNESS";
} // namespace SplatMaterials_Static

using namespace SplatMaterials_Static;

namespace
{
// Generated objects: hidden, not saved, not unloaded.
constexpr int kSplatMaterialHideFlags = 61;

// Takes the pointer by reference so that the slot itself becomes null: UpdateSplatMaterials
// creates a material only in a null slot, and GetMaterials stops at the first one.
void DestroyMaterial(Material*& material)
{
    if (material != nullptr)
        DestroySingleObject(material);
    material = nullptr;
}

// Gives null when there is no script mapper or no name, so callers have to cope with a shader that
// stays unresolved.
Shader* FindShaderByName(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr && name != nullptr ? mapper->FindShader(name) : nullptr;
}

// Skips materials whose shader lacks the property, as a fallback shader may have no control or
// layer textures.
void SetTextureWhereDeclared(Material& material, const Kromel::FastPropertyName& name, Texture* texture)
{
    if (material.HasProperty(name))
        material.SetTexture(name, texture);
}
} // namespace

// The name table is kept by pointer, not copied, so it needs three entries and has to outlive this
// object.
SplatMaterials::SplatMaterials(PPtr<TerrainData> terrainData, PPtr<Material> templateMaterial, const char* const* names,
                               const ColorRGBA32& specular, float shininess, float smoothness)
    : m_TerrainData(terrainData), m_TemplateMaterial(templateMaterial), m_TemplateCRC(-1), m_ShaderNames(names), m_SpecularColor(specular),
      m_Shininess(shininess), m_SmoothnessOverride(smoothness < 0.0f ? -1.0f : smoothness), m_BaseMapShader(nullptr),
      m_SplatShader(nullptr), m_AddPassShader(nullptr), m_BaseMaterial(nullptr)
{
    // The slots have to be null before the first update, which would otherwise take leftover
    // values for live materials.
    for (Material*& slot : m_PassMaterials)
        slot = nullptr;
    // Shaders come before materials, since UpdateMaterials creates the materials from them.
    LoadSplatShaders();
    UpdateMaterials();
}

// The shaders and references are merely let go; only the generated materials are destroyed.
SplatMaterials::~SplatMaterials()
{
    m_BaseMapShader = m_SplatShader = m_AddPassShader = nullptr;
    m_TerrainData = PPtr<TerrainData>();
    m_TemplateMaterial = PPtr<Material>();
    DestroyMaterials();
}

void SplatMaterials::DestroyMaterials()
{
    for (Material*& slot : m_PassMaterials)
        DestroyMaterial(slot);
    DestroyMaterial(m_BaseMaterial);
    // Forgets which template state was copied, so that the next update copies the template into
    // the newly created materials.
    m_TemplateCRC = -1;
}

// Passing the terrain already set does nothing, even if its layers have changed since; such
// changes need a call to UpdateMaterials.
void SplatMaterials::SetTerrainData(PPtr<TerrainData> terrainData)
{
    if (terrainData == m_TerrainData)
        return;
    m_TerrainData = terrainData;
    UpdateMaterials();
}

// Name tables are compared by address, so an equal table stored elsewhere still causes a rebuild.
void SplatMaterials::SetTemplateMaterial(PPtr<Material> templateMaterial, const char* const* names)
{
    if (templateMaterial == m_TemplateMaterial && names == m_ShaderNames)
        return;
    m_TemplateMaterial = templateMaterial;
    m_ShaderNames = names;
    // Reused materials keep the shader they were created with, so they have to go before the new
    // shaders can take effect.
    DestroyMaterials();
    LoadSplatShaders();
    UpdateMaterials();
}

void SplatMaterials::SetSpecular(const ColorRGBA32& specular, float shininess)
{
    if (specular == m_SpecularColor && shininess == m_Shininess)
        return;
    m_SpecularColor = specular;
    m_Shininess = shininess;
    UpdateMaterials();
}

// Every negative value is stored as -1, so going from one negative value to another counts as no
// change: with -1 stored, passing -0.5 returns without an update.
void SplatMaterials::SetDefaultSmoothness(float smoothness)
{
    // A NaN is no override.
    if (!(smoothness >= 0.0f))
        smoothness = -1.0f;
    if (smoothness == m_SmoothnessOverride)
        return;
    m_SmoothnessOverride = smoothness;
    UpdateMaterials();
}

// Resolves each shader in steps: the first-pass shader comes from the template, else from the name
// table; the other two come from its declared dependencies, else from the table. Whatever is still
// missing becomes Diffuse, and a single error is logged however many shaders fell back. If Diffuse
// can't be found either, the pointer stays null and the update methods create no material from it.
void SplatMaterials::LoadSplatShaders()
{
    m_SplatShader = nullptr;
    if (Material* templateMaterial = m_TemplateMaterial)
        m_SplatShader = templateMaterial->GetShader();
    if (m_SplatShader == nullptr)
        m_SplatShader = FindShaderByName(m_ShaderNames[0]);
    m_AddPassShader = m_SplatShader != nullptr ? m_SplatShader->GetDependency("AddPassShader") : nullptr;
    m_BaseMapShader = m_SplatShader != nullptr ? m_SplatShader->GetDependency("BaseMapShader") : nullptr;
    if (m_AddPassShader == nullptr)
        m_AddPassShader = FindShaderByName(m_ShaderNames[1]);
    if (m_BaseMapShader == nullptr)
        m_BaseMapShader = FindShaderByName(m_ShaderNames[2]);
    bool fellBack = false;
    for (Shader** shader : {&m_BaseMapShader, &m_SplatShader, &m_AddPassShader})
    {
        if (*shader == nullptr)
        {
            *shader = FindShaderByName("Diffuse");
            fellBack = true;
        }
    }
    if (fellBack)
        ErrorString(
            "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
}

// Brings all materials in line with the terrain and template; calling it again is cheap on the
// template side, because an unchanged checksum passes a null copy. An absent template counts as
// checksum 0 and makes the legacy specular and smoothness settings apply instead.
void SplatMaterials::UpdateMaterials()
{
    Material* templateMaterial = m_TemplateMaterial;
    const int crc = templateMaterial != nullptr ? int(templateMaterial->ComputeCRC()) : 0;
    Material* copy = crc != m_TemplateCRC ? templateMaterial : nullptr;
    UpdateSplatMaterials(copy, templateMaterial == nullptr);
    UpdateBaseMapMaterials(copy, templateMaterial == nullptr);
    // Stored only after both steps, which share the same decision about copying.
    m_TemplateCRC = crc;
}

// Used only without a template, so that these settings don't override values the template
// supplies. Colour bytes are scaled to 0..1, so 51 becomes 0.2.
void SplatMaterials::ApplyLegacySettings(Material& material)
{
    if (material.HasProperty(kSLPropSpecColor))
        material.SetColor(kSLPropSpecColor, ColorRGBAf(m_SpecularColor.r / 255.0f, m_SpecularColor.g / 255.0f, m_SpecularColor.b / 255.0f,
                                                       m_SpecularColor.a / 255.0f));
    if (material.HasProperty(kSLPropShininess))
        material.SetFloat(kSLPropShininess, m_Shininess);
    SetupSmoothness(material, m_SmoothnessOverride);
}

void SplatMaterials::UpdateSplatMaterials(Material* copy, bool templateAbsent)
{
    TerrainData* data = m_TerrainData;
    int count = 1;
    if (data != nullptr)
        count = std::max(1, data->GetSplatDatabase().GetAlphaTextureCount());
    for (int i = 0; i < kMaxPasses; ++i)
    {
        Material*& slot = m_PassMaterials[i];
        if (i >= count)
        {
            // Removes passes left over from a terrain that had more alphamaps.
            DestroyMaterial(slot);
            continue;
        }
        if (slot == nullptr)
        {
            Shader* shader = i == 0 ? m_SplatShader : m_AddPassShader;
            if (shader == nullptr)
                continue;
            slot = Material::CreateMaterial(*shader, kSplatMaterialHideFlags);
            // Raises the queue by the pass index so that later passes are drawn after earlier
            // ones: pass 0 keeps its shader's queue, pass 2 gets its own plus 2.
            slot->SetCustomRenderQueue(slot->GetActualRenderQueue() + i);
        }
        Material& material = *slot;
        if (copy != nullptr)
        {
            // The copy comes before the terrain's own values are set below, which would otherwise
            // be overwritten by the template's.
            material.CopyPropertiesFromMaterial(*copy);
            material.SetShaderKeywords(copy->GetShaderKeywordSet());
        }
        if (data == nullptr)
        {
            SetTextureWhereDeclared(material, kSLPropMainTex, nullptr);
            SetTextureWhereDeclared(material, kSLPropControl, nullptr);
            for (int j = 0; j < kLayersPerPass; ++j)
            {
                SetTextureWhereDeclared(material, kSLSplat[j], nullptr);
                SetTextureWhereDeclared(material, kSLSplatNormal[j], nullptr);
            }
        }
        else
        {
            SetupSplatMaterial(material, *data, i);
        }
        if (templateAbsent)
            ApplyLegacySettings(material);
    }
}

// Fills one pass from the terrain. Shaders whose SplatCount tag isn't "4" get just the base map as
// their main texture, which is how a plain fallback such as Diffuse still shows the terrain's
// colours.
void SplatMaterials::SetupSplatMaterial(Material& material, TerrainData& data, int pass)
{
    SplatDatabase& splats = data.GetSplatDatabase();
    SetTextureWhereDeclared(material, kSLPropMainTex, splats.GetBasemap());
    if (material.GetTag("SplatCount", false, "") != "4")
        return;
    const Vector3f size = data.GetHeightmap().GetSize();
    if (material.HasProperty(kSLPropControl))
    {
        // Pass 0 exists even when there are no alphamaps, so the index is checked and the control
        // texture is then null.
        Texture2D* control =
            pass < splats.GetAlphaTextureCount() ? static_cast<Texture2D*>(splats.GetAlphaTextureReferences()[pass]) : nullptr;
        material.SetTexture(kSLPropControl, control);
    }
    ShaderKeywordSet keywords = material.GetShaderKeywordSet();
    const int normalMapKeyword = keywords::Create(kKeywordNormalMap);
    // The keyword may be left from the template or an earlier update, so it starts off and is
    // enabled again if at least one layer of this pass has a normal map.
    keywords.Disable(normalMapKeyword);
    const dynamic_array<SplatPrototype>& layers = splats.GetSplatPrototypes();
    for (int j = 0; j < kLayersPerPass; ++j)
    {
        // Layers are numbered across passes: with four per pass, slot 2 of pass 1 is layer 6.
        const size_t k = size_t(kLayersPerPass * pass + j);
        if (k < layers.size())
        {
            const SplatPrototype& layer = layers[k];
            if (material.HasProperty(kSLSplat[j]))
            {
                // Scale is the number of repeats across the terrain, and the offset is turned from
                // world units into repeats. On a terrain 600 wide with tiles of 15 the scale is
                // 40, and a tile offset of 7.5 gives 7.5 / 600 × 40 = 0.5, half a tile. The tile's
                // y runs along the terrain's z.
                const Vector2f scale(size.x / layer.tileSize.x, size.z / layer.tileSize.y);
                const Vector2f offset(layer.tileOffset.x / size.x * scale.x, layer.tileOffset.y / size.z * scale.y);
                material.SetTexture(kSLSplat[j], static_cast<Texture2D*>(layer.texture));
                material.SetTextureScale(kSLSplat[j], scale);
                material.SetTextureOffset(kSLSplat[j], offset);
            }
            Texture2D* normalMap = layer.normalMap;
            if (material.HasProperty(kSLSplatNormal[j]))
                material.SetTexture(kSLSplatNormal[j], normalMap);
            if (normalMap != nullptr)
                keywords.Enable(normalMapKeyword);
            // The specular colour's alpha is set to 0; the metallic value in w goes to its own
            // property below.
            if (material.HasProperty(kSLSplatSpecular[j]))
                material.SetColor(kSLSplatSpecular[j],
                                  ColorRGBAf(layer.specularMetallic.x, layer.specularMetallic.y, layer.specularMetallic.z, 0.0f));
            if (material.HasProperty(kSLSplatMetallic[j]))
                material.SetFloat(kSLSplatMetallic[j], layer.specularMetallic.w);
        }
        else
        {
            // Clears slots past the last layer, since a reused material would otherwise keep
            // showing a layer that has been removed.
            SetTextureWhereDeclared(material, kSLSplat[j], nullptr);
            SetTextureWhereDeclared(material, kSLSplatNormal[j], nullptr);
            if (material.HasProperty(kSLSplatSpecular[j]))
                material.SetColor(kSLSplatSpecular[j], ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
            if (material.HasProperty(kSLSplatMetallic[j]))
                material.SetFloat(kSLSplatMetallic[j], 0.0f);
        }
    }
    material.SetShaderKeywords(keywords);
}

// Keeps the base map's material, which exists only while there are both a shader and a terrain.
void SplatMaterials::UpdateBaseMapMaterials(Material* copy, bool templateAbsent)
{
    TerrainData* data = m_TerrainData;
    if (m_BaseMapShader == nullptr || data == nullptr)
    {
        DestroyMaterial(m_BaseMaterial);
        return;
    }
    if (m_BaseMaterial == nullptr)
        m_BaseMaterial = Material::CreateMaterial(*m_BaseMapShader, kSplatMaterialHideFlags);
    Material& material = *m_BaseMaterial;
    if (copy != nullptr)
    {
        material.CopyPropertiesFromMaterial(*copy);
        OrvikPropertySheet::TexEnvMap& textures = material.GetSavedProperties().m_TexEnvs;
        // Adds the two texture entries if the template's copied properties lack them; entries
        // already present are left as they are.
        textures.try_emplace(kSLPropMainTex);
        textures.try_emplace(kSLPropSpecularMetallicTex);
        material.SetShaderKeywords(copy->GetShaderKeywordSet());
    }
    // Both getters give null until the generated maps are registered, so an update has to follow
    // registration for the textures to appear here.
    material.SetTexture(kSLPropMainTex, data->GetSplatDatabase().GetBasemap());
    material.SetTexture(kSLPropSpecularMetallicTex, data->GetSplatDatabase().GetSpecularMetallicMap());
    if (templateAbsent)
        ApplyLegacySettings(material);
}

// Appends the pass materials in drawing order without clearing the list, and leaves out the base
// map's material. The pointers remain owned by this object and may be destroyed by a later update
// or template change.
void SplatMaterials::GetMaterials(dynamic_array<Material*>& out) const
{
    for (Material* material : m_PassMaterials)
    {
        // Stops at the first gap, so no pass is handed out without the ones before it.
        if (material == nullptr)
            break;
        out.push_back(material);
    }
}

// Keeps the keyword and the value in step: 0 or more enables the override and stores the value,
// while a negative one resets the property to 0 and disables the keyword. A smoothness of 0 is
// therefore a real override.
void SplatMaterials::SetupSmoothness(Material& material, float smoothness)
{
    // A material without the property keeps no override either.
    if (material.HasProperty(kSLPropSmoothness))
    {
        if (smoothness >= 0.0f)
        {
            material.EnableKeyword(kKeywordOverrideSmoothness);
            material.SetFloat(kSLPropSmoothness, smoothness);
            return;
        }
        material.SetFloat(kSLPropSmoothness, 0.0f);
    }
    material.DisableKeyword(kKeywordOverrideSmoothness);
}
