// The splat materials: passes by alphamap count, the layers each pass binds
// with their tiling, shaders without the splat count, the normal-map keyword,
// the smoothness override, templates copied only when they change, and the
// fallback shader when the named ones are missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
const Kromel::FastPropertyName kMainTex("_MainTex");
const Kromel::FastPropertyName kControl("_Control");
const Kromel::FastPropertyName kSmoothness("_Smoothness");
const Kromel::FastPropertyName kShininess("_Shininess");

// Joins the prefix and the slot number into one property name, so "_Splat" with 2 gives "_Splat2".
Kromel::FastPropertyName Indexed(const char* name, int i)
{
    return Kromel::FastPropertyName((std::string(name) + std::to_string(i)).c_str());
}

// Properties that both the first pass and the add pass declare: a set of numbered layer slots from
// 0 to 3, then the shared ones. The defaults differ from what the tests expect to be written:
// _Metallic starts at 0.5 while an empty slot must read 0, and _Shininess starts at 0.7 while the
// legacy value is 0.25. A value that was never written therefore shows up as a failure.
std::string PassProperties()
{
    std::string text = "_MainTex (\"Base\", 2D) = \"white\" {} _Control (\"Control\", 2D) = \"red\" {} ";
    for (int i = 0; i < 4; ++i)
    {
        const std::string n = std::to_string(i);
        text += "_Splat" + n + " (\"S\", 2D) = \"white\" {} _Normal" + n + " (\"N\", 2D) = \"bump\" {} _Specular" + n +
                " (\"C\", Color) = (1, 1, 1, 1) _Metallic" + n + " (\"M\", Float) = 0.5 ";
    }
    return text + "_SpecColor (\"Spec\", Color) = (1, 1, 1, 1) _Shininess (\"Shin\", Float) = 0.7 _Smoothness (\"Smooth\", Float) = 0.5";
}

// Wraps the parts in a minimal shader with one subshader. The extra text lands after the subshader
// but still inside the shader block, which is where the Dependency lines belong.
std::string ShaderSource(const std::string& name, const std::string& properties, const std::string& tags, const std::string& extra = "")
{
    return "Shader \"" + name + "\" {\nProperties { " + properties + " }\nSubShader { Tags { " + tags +
           " } Pass { Color (1, 1, 1, 1) } }\n" + extra + "}";
}

// A script mapper with the test's shaders, set in the manager context.
class ShaderScope
{
public:
    // The scope is held by reference and makes every object here, so it must be declared before
    // the ShaderScope. Locals are destroyed in reverse order, which takes the mapper out of the
    // context while the scope still exists.
    explicit ShaderScope(TerrainScope& scope) : m_Scope(scope)
    {
        m_Mapper = &scope.Produce<ScriptMapper>(CLASS_ScriptMapper);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
    }
    // The context outlives a single test, so the pointer is cleared to keep a later test from
    // finding this test's mapper.
    ~ShaderScope() { SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr); }
    // The name is part of the source text, so the script is set before the shader goes to the
    // mapper. The returned reference lets a test compare shaders by address.
    Shader& Add(const std::string& source)
    {
        Shader& shader = m_Scope.Produce<Shader>(CLASS_Shader);
        shader.SetScript(source);
        m_Mapper->AddShader(shader);
        return shader;
    }
    // The add-pass and base shaders, then the first pass naming them.
    void AddSplatSet(bool splatCount = true)
    {
        // With false, the tag is missing from both the first pass and the add pass. The base
        // shader never carries it.
        const std::string count = splatCount ? "\"SplatCount\" = \"4\" " : "";
        Add(ShaderSource("Test/Splat-AddPass", PassProperties(), count + "\"Queue\" = \"Geometry-99\""));
        Add(ShaderSource("Test/Splat-Base",
                         "_MainTex (\"Base\", 2D) = \"white\" {} _SpecularMetallicTex (\"SM\", 2D) = \"black\" {} " +
                             std::string("_Smoothness (\"Smooth\", Float) = 0.5"),
                         "\"Queue\" = \"Geometry-50\""));
        // The dependencies are given by name, so these strings must match the names of the two
        // shaders above exactly.
        Add(ShaderSource("Test/Splat", PassProperties(), count + "\"Queue\" = \"Geometry-100\"",
                         "Dependency \"AddPassShader\" = \"Test/Splat-AddPass\"\nDependency \"BaseMapShader\" = \"Test/Splat-Base\"\n"));
    }

private:
    TerrainScope& m_Scope;
    ScriptMapper* m_Mapper;
};

// The order matters: first pass, add pass, base map. The tests pass this array where the engine
// shader test passes its own three names in the same order.
const char* const kTestShaders[3] = {"Test/Splat", "Test/Splat-AddPass", "Test/Splat-Base"};

// Makes terrain data with one layer per texture, in the order given; the same texture may appear
// more than once. Only layer 0 gets the normal map, so with more than four layers just the first
// pass has one. An empty list gives terrain without layers.
TerrainData& MakeLayeredData(TerrainScope& scope, const std::vector<Texture2D*>& textures, Texture2D* normalMap = nullptr)
{
    TerrainData& data = scope.MakeData();
    data.GetHeightmap().SetResolution(33);
    data.GetHeightmap().SetSize(Vector3f(64.0f, 10.0f, 32.0f));
    data.GetSplatDatabase().Init(16, 16);
    dynamic_array<SplatPrototype> layers(kMemTempAlloc);
    for (size_t i = 0; i < textures.size(); ++i)
    {
        SplatPrototype layer;
        layer.texture = textures[i];
        layer.normalMap = i == 0 ? normalMap : nullptr;
        layer.tileSize = Vector2f(8.0f, 4.0f);
        layer.tileOffset = Vector2f(2.0f, 1.0f);
        // The last component marks the layer by its index: layer 3 carries 0.3, which the pass
        // test reads back as _Metallic.
        layer.specularMetallic = Vector4f(0.1f, 0.2f, 0.3f, float(i) / 10.0f);
        layers.push_back(layer);
    }
    data.GetSplatDatabase().SetSplatPrototypes(layers);
    return data;
}

// Copies the list out of the temporary array, but the pointers are still the materials' own
// objects. A value set through one of them changes the real pass.
std::vector<Material*> Passes(const SplatMaterials& materials)
{
    dynamic_array<Material*> out(kMemTempAlloc);
    materials.GetMaterials(out);
    return std::vector<Material*>(out.begin(), out.end());
}

TEST(SplatMaterials, PassesFollowTheAlphamapsAndBindFourLayersEach)
{
    TerrainScope scope;
    ShaderScope shaders(scope);
    shaders.AddSplatSet();
    // The cases share one pool of 36 textures and each takes the first few. Bindings are compared
    // by address, so the textures must be distinct objects.
    std::vector<Texture2D*> textures;
    for (int i = 0; i < 36; ++i)
        textures.push_back(&scope.MakeTexture(4, ColorRGBA32(uint8_t(i), 0, 0, 255)));
    struct Case
    {
        int layers;
        size_t passes;
    } cases[] = {{0, 1}, {4, 1}, {5, 2}, {9, 3}, {36, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layers);
        TerrainData& data = MakeLayeredData(scope, std::vector<Texture2D*>(textures.begin(), textures.begin() + c.layers));
        SplatMaterials materials(&data, PPtr<Material>(), kTestShaders, ColorRGBA32(255, 0, 0, 255), 0.25f, -1.0f);
        const std::vector<Material*> passes = Passes(materials);
        // Must stop the test on a mismatch, since the checks below index into the list.
        ASSERT_EQ(c.passes, passes.size());
        ASSERT_NE(nullptr, materials.GetSplatBaseMaterial());
        EXPECT_EQ(61, materials.GetSplatBaseMaterial()->GetHideFlags());
        for (size_t i = 0; i < passes.size(); ++i)
        {
            Material& pass = *passes[i];
            EXPECT_EQ(61, pass.GetHideFlags());
            // ShaderLab's Geometry queue is 2000, so the first pass sits at 1900 and the add pass
            // shader at 1901. Each pass then adds its own index: passes 0, 1 and 2 get 1900, 1902
            // and 1903, which keeps them in drawing order.
            EXPECT_EQ((i == 0 ? 1900 : 1901) + int(i), pass.GetCustomRenderQueue()) << "pass " << i;
            for (int j = 0; j < 4; ++j)
            {
                // Slot j of pass i holds layer 4 * i + j. With five layers, pass 1 has layer 4 in
                // slot 0, and its slots 1 to 3 must be null with a metallic of 0.
                const size_t k = 4 * i + size_t(j);
                Texture* expected = k < size_t(c.layers) ? textures[k] : nullptr;
                EXPECT_EQ(expected, pass.GetTexture(Indexed("_Splat", j))) << "pass " << i << " layer " << j;
                // Exact comparison works because MakeLayeredData computes the stored value with
                // the same float division.
                EXPECT_EQ(k < size_t(c.layers) ? float(k) / 10.0f : 0.0f, pass.GetFloat(Indexed("_Metallic", j)));
            }
            // Without a template the legacy settings apply.
            EXPECT_FLOAT_EQ(0.25f, pass.GetFloat(kShininess));
        }
        if (c.layers == 9)
        {
            // Size 64 × 32 over tiles of 8 × 4: scale 8, offsets 2 / 64 × 8 and 1 / 32 × 8.
            EXPECT_EQ(Vector2f(8.0f, 8.0f), passes[2]->GetTextureScale(Indexed("_Splat", 0)));
            EXPECT_EQ(Vector2f(0.25f, 0.25f), passes[2]->GetTextureOffset(Indexed("_Splat", 0)));
            // The control texture goes by pass index, so the third pass blends layer 8 with the
            // third alpha texture.
            EXPECT_EQ(data.GetSplatDatabase().GetAlphaTexture(2), passes[2]->GetTexture(kControl));
        }
    }
}

// Without the tag there is a single pass, which gets the combined basemap as its main texture. The
// layer itself must not reach _Splat0, even though the shader declares that property.
TEST(SplatMaterials, AShaderWithoutTheSplatCountGetsOnlyTheBaseMap)
{
    TerrainScope scope;
    ShaderScope shaders(scope);
    shaders.AddSplatSet(false);
    Texture2D& layer = scope.MakeTexture(4, ColorRGBA32(9, 9, 9, 255));
    TerrainData& data = MakeLayeredData(scope, {&layer});
    data.GetSplatDatabase().RecalculateBasemap(false);
    SplatMaterials materials(&data, PPtr<Material>(), kTestShaders, ColorRGBA32(255, 0, 0, 255), 0.25f, -1.0f);
    const std::vector<Material*> passes = Passes(materials);
    ASSERT_EQ(1u, passes.size());
    EXPECT_EQ(data.GetSplatDatabase().GetBasemap(), passes[0]->GetTexture(kMainTex));
    EXPECT_NE(&layer, passes[0]->GetTexture(Indexed("_Splat", 0)));
}

TEST(SplatMaterials, TheNormalMapKeywordFollowsThePassesLayers)
{
    TerrainScope scope;
    ShaderScope shaders(scope);
    shaders.AddSplatSet();
    Texture2D& layer = scope.MakeTexture(4, ColorRGBA32(9, 9, 9, 255));
    Texture2D& normal = scope.MakeTexture(4, ColorRGBA32(128, 128, 255, 255));
    // Five layers over two passes: layer 0 with the normal map is in the first, layer 4 without
    // one is alone in the second.
    TerrainData& data = MakeLayeredData(scope, {&layer, &layer, &layer, &layer, &layer}, &normal);
    Material& templateMaterial = *Material::CreateMaterial(*GetScriptMapper().FindShader("Test/Splat"), 0);
    scope.Adopt(&templateMaterial);
    // The keyword is on in the template, so the second pass can only have it off if it is cleared
    // after the template's values are copied.
    templateMaterial.EnableKeyword("_TERRAIN_NORMAL_MAP");
    SplatMaterials materials(&data, &templateMaterial, kTestShaders, ColorRGBA32(255, 0, 0, 255), 0.25f, -1.0f);
    const std::vector<Material*> passes = Passes(materials);
    ASSERT_EQ(2u, passes.size());
    EXPECT_TRUE(passes[0]->IsKeywordEnabled("_TERRAIN_NORMAL_MAP"));
    EXPECT_FALSE(passes[1]->IsKeywordEnabled("_TERRAIN_NORMAL_MAP"));
}

TEST(SplatMaterials, SmoothnessOverridesSwitchTheKeywordOnlyWithoutATemplate)
{
    TerrainScope scope;
    ShaderScope shaders(scope);
    shaders.AddSplatSet();
    TerrainData& data = MakeLayeredData(scope, {});
    SplatMaterials materials(&data, PPtr<Material>(), kTestShaders, ColorRGBA32(255, 0, 0, 255), 0.25f, 0.3f);
    struct Case
    {
        float given;
        float stored;
        bool keyword;
        // Any negative value means no override and is stored as -1: -0.5 reads back as -1, with
        // the keyword off and a smoothness of 0 rather than the shader's default of 0.5. The first
        // case repeats the value given to the constructor, and the last turns the override on
        // again after it was off.
        float smoothness;
    } cases[] = {{0.3f, 0.3f, true, 0.3f}, {-0.5f, -1.0f, false, 0.0f}, {0.8f, 0.8f, true, 0.8f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        // The setter has to reach the materials by itself, as no UpdateMaterials call follows.
        // Both the first pass and the base material are checked.
        materials.SetDefaultSmoothness(c.given);
        EXPECT_EQ(c.stored, materials.GetSmoothnessOverride());
        for (Material* material : {Passes(materials)[0], materials.GetSplatBaseMaterial()})
        {
            EXPECT_EQ(c.keyword, material->IsKeywordEnabled("_TERRAIN_OVERRIDE_SMOOTHNESS"));
            EXPECT_FLOAT_EQ(c.smoothness, material->GetFloat(kSmoothness));
        }
    }

    // A template keeps its own values, and is copied again only when it changes.
    Material& templateMaterial = *Material::CreateMaterial(*GetScriptMapper().FindShader("Test/Splat"), 0);
    scope.Adopt(&templateMaterial);
    templateMaterial.SetFloat(kShininess, 0.9f);
    templateMaterial.SetFloat(kSmoothness, 0.6f);
    // The legacy shininess of 0.25 and the override of 0.3 are passed here too, and both must lose
    // to the template's 0.9 and 0.6.
    SplatMaterials custom(&data, &templateMaterial, kTestShaders, ColorRGBA32(255, 0, 0, 255), 0.25f, 0.3f);
    // This reference is used across two updates, so UpdateMaterials must write into the existing
    // material instead of replacing it.
    Material& pass = *Passes(custom)[0];
    EXPECT_FLOAT_EQ(0.9f, pass.GetFloat(kShininess));
    EXPECT_FLOAT_EQ(0.6f, pass.GetFloat(kSmoothness));
    // A mark set by hand on the pass: a fresh copy of the template would turn 0.1 back into 0.9.
    pass.SetFloat(kShininess, 0.1f);
    custom.UpdateMaterials();
    EXPECT_FLOAT_EQ(0.1f, pass.GetFloat(kShininess)) << "an unchanged template is not copied again";
    templateMaterial.SetFloat(kShininess, 0.4f);
    custom.UpdateMaterials();
    EXPECT_FLOAT_EQ(0.4f, pass.GetFloat(kShininess));
}

TEST(SplatMaterials, AMaterialWithoutSmoothnessLosesTheOverrideKeyword)
{
    TerrainScope scope;
    ShaderScope shaders(scope);
    Shader& plain = shaders.Add(ShaderSource("Test/Plain", "_MainTex (\"Base\", 2D) = \"white\" {}", "\"Queue\" = \"Geometry\""));
    Material& material = *Material::CreateMaterial(plain, 0);
    scope.Adopt(&material);
    for (float smoothness : {0.4f, -1.0f})
    {
        SCOPED_TRACE(smoothness);
        // Switched on again for each value, so that finding it off is the work of SetupSmoothness
        // and not left over from the round before.
        material.EnableKeyword("_TERRAIN_OVERRIDE_SMOOTHNESS");
        SplatMaterials::SetupSmoothness(material, smoothness);
        EXPECT_FALSE(material.IsKeywordEnabled("_TERRAIN_OVERRIDE_SMOOTHNESS"));
        // Setting the smoothness must not add the property to a material whose shader lacks it.
        EXPECT_FALSE(material.HasProperty(kSmoothness));
    }
}

TEST(SplatMaterials, ATemplateAndTerrainDataNamingAnotherClassAreNone)
{
    // As loaded data may have them: both references name a texture.
    TerrainScope scope;
    ShaderScope shaders(scope);
    shaders.AddSplatSet();
    Texture2D& texture = scope.MakeTexture(4, ColorRGBA32(9, 0, 0, 255));
    LogRecorder log;
    // Building the references from an instance ID skips the compile-time type check, so the wrong
    // class is only noticed when they are resolved.
    SplatMaterials materials(PPtr<TerrainData>(texture.GetInstanceID()), PPtr<Material>(texture.GetInstanceID()), kTestShaders,
                             ColorRGBA32(255, 0, 0, 255), 0.25f, -1.0f);
    materials.UpdateMaterials();
    const std::vector<Material*> passes = Passes(materials);
    ASSERT_EQ(1u, passes.size()) << "without terrain data, one pass";
    EXPECT_STREQ("Test/Splat", passes[0]->GetShader()->GetName()) << "without a template, the named shader";
    EXPECT_FLOAT_EQ(0.25f, passes[0]->GetFloat(kShininess)) << "without a template the legacy settings apply";
    const std::vector<std::string> errors = log.Errors();
    // One error per reference in total: the constructor, the extra update and the reading of the
    // passes must not report the same reference again.
    ASSERT_EQ(2u, errors.size());
    // A find result of 0 means the message starts with this text.
    EXPECT_EQ(0u, errors[0].find("A reference to class ")) << errors[0];
    EXPECT_EQ(0u, errors[1].find("A reference to class ")) << errors[1];
    EXPECT_NE(errors[0].find("of class Texture2D: it is taken as none"), std::string::npos) << errors[0];
}

TEST(SplatMaterials, MissingShadersFallBackToDiffuseWithOneError)
{
    TerrainScope scope;
    ShaderScope shaders(scope);
    Shader& diffuse = shaders.Add(ShaderSource("Diffuse", "_MainTex (\"Base\", 2D) = \"white\" {}", "\"Queue\" = \"Geometry\""));
    TerrainData& data = MakeLayeredData(scope, {});
    // Recording starts before construction, because that is when the shaders are looked up and the
    // error is logged.
    LogRecorder log;
    SplatMaterials materials(&data, PPtr<Material>(), kStandardShaders, ColorRGBA32(255, 0, 0, 255), 0.25f, -1.0f);
    // Comparing the whole list checks the wording and also that nothing else was logged.
    EXPECT_EQ(
        std::vector<std::string>{"Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in "
                                 "Graphics settings."},
        log.Errors());
    EXPECT_EQ(&diffuse, materials.GetSplatShader());
    EXPECT_EQ(&diffuse, materials.GetAddPassShader());
    EXPECT_EQ(&diffuse, materials.GetBaseMapShader());
    ASSERT_EQ(1u, Passes(materials).size());
    EXPECT_EQ(&diffuse, Passes(materials)[0]->GetShader());
}
} // namespace

namespace
{
TEST(SplatMaterials, TheEnginesTerrainShadersMakeTheirPassesAndBaseMap)
{
    // Each case pairs the sources to load with the names the materials look up, so it also checks
    // that the sources declare those names. The diffuse and standard sets share one base shader.
    struct Case
    {
        OrvikTerrainShader splat;
        OrvikTerrainShader addPass;
        OrvikTerrainShader base;
        const char* names[3];
    } cases[] = {
        {kOrvikTerrainDiffuseShader,
         kOrvikTerrainDiffuseAddPassShader,
         kOrvikDiffuseShader,
         {"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"}},
        {kOrvikTerrainStandardShader,
         kOrvikTerrainStandardAddPassShader,
         kOrvikDiffuseShader,
         {"Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", "Diffuse"}},
        {kOrvikTerrainSpecularShader,
         kOrvikTerrainSpecularAddPassShader,
         kOrvikTerrainSpecularBaseShader,
         {"Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass", "Hidden/TerrainEngine/Splatmap/Specular-Base"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.names[0]);
        // A fresh scope and mapper per case, so shaders from one set cannot satisfy the lookups of
        // the next.
        TerrainScope scope;
        ShaderScope shaders(scope);
        // Created before the shaders are added, so errors from reading the sources count as well.
        LogRecorder log;
        Shader& addPass = shaders.Add(GetOrvikTerrainShaderSource(c.addPass));
        Shader& base = shaders.Add(GetOrvikTerrainShaderSource(c.base));
        Shader& splat = shaders.Add(GetOrvikTerrainShaderSource(c.splat));
        std::vector<Texture2D*> textures;
        // Five is the smallest number of layers that needs the add pass.
        for (int i = 0; i < 5; ++i)
            textures.push_back(&scope.MakeTexture(4, ColorRGBA32(uint8_t(40 * i), 0, 0, 255)));
        TerrainData& data = MakeLayeredData(scope, textures);
        SplatMaterials materials(&data, PPtr<Material>(), c.names, ColorRGBA32(255, 255, 255, 255), 0.5f, -1.0f);
        EXPECT_EQ(&splat, materials.GetSplatShader());
        EXPECT_EQ(&base, materials.GetBaseMapShader());
        const std::vector<Material*> passes = Passes(materials);
        ASSERT_EQ(2u, passes.size());
        EXPECT_EQ(&splat, passes[0]->GetShader());
        EXPECT_EQ(&addPass, passes[1]->GetShader());
        // Four layers per pass: the shaders say so.
        EXPECT_EQ(textures[3], passes[0]->GetTexture(Indexed("_Splat", 3)));
        EXPECT_EQ(textures[4], passes[1]->GetTexture(Indexed("_Splat", 0)));
        ASSERT_NE(nullptr, materials.GetSplatBaseMaterial());
        EXPECT_EQ(&base, materials.GetSplatBaseMaterial()->GetShader());
        EXPECT_EQ(data.GetSplatDatabase().GetBasemap(), materials.GetSplatBaseMaterial()->GetTexture(SplatMaterials::kSLPropMainTex));
        // The streamed text is evaluated only when the check fails, so the first element is never
        // read from an empty list.
        EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
    }
}
} // namespace
