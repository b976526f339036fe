// Scene extraction and the helpers: which lights and light probe groups take
// part, emission flags, the typed lookups, the meta pass, texture placement,
// the zeroed GI textures and the debug colours.
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/GI/GIHashes.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Graphics/Image/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"

namespace
{
Kromel::FastPropertyName N(const char* text)
{
    return Kromel::FastPropertyName(text);
}

// Compares addresses, so callers need not assume an order for the extracted lights.
bool Contains(const dynamic_array<Light*>& lights, const Light* light)
{
    return std::find(lights.begin(), lights.end(), light) != lights.end();
}

TEST(GIExtraction, LightsTakePartByStateAndLightmappingMask)
{
    GITestScene scene;
    Light& point = scene.MakeLight(2);
    Light& disabled = scene.MakeLight(2, Vector3f(1, 0, 0));
    Light& inactive = scene.MakeLight(2, Vector3f(2, 0, 0));
    Light& area = scene.MakeLight(3);
    Light& baked = scene.MakeLight(0);
    baked.SetLightmapping(0);
    Light& persistent = scene.MakeLight(1);
    persistent.SetIsPersistent(true);
    // Lights that are in the manager's list while their flag or their game
    // object says they do not take part.
    disabled.SetEnabled(false);
    disabled.AddToManager();
    inactive.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
    inactive.AddToManager();

    // A light with lightmapping 0 passes each of these masks, even 0, so a mask of 0 is not the
    // same as giving none. The persistent light is left out as soon as a mask is given.
    const struct
    {
        int mask;
        std::vector<const Light*> expected;
    } rows[] = {
        {4, {&point, &baked}},
        {2, {&area, &baked}},
        {6, {&point, &area, &baked}},
        {0, {&baked}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mask);
        dynamic_array<Light*> lights(kMemTempAlloc);
        EXPECT_EQ(static_cast<int>(row.expected.size()), ExtractLights(lights, row.mask));
        ASSERT_EQ(row.expected.size(), lights.size());
        for (const Light* light : row.expected)
            EXPECT_TRUE(Contains(lights, light));
        EXPECT_FALSE(Contains(lights, &persistent));
    }
    // Without a mask: every enabled light on an active object, persistent or not.
    dynamic_array<Light*> all(kMemTempAlloc);
    // The null entry shows that the function appends: it stays in the array and makes the size 5,
    // while the return value counts the 4 lights added.
    all.push_back(nullptr);
    EXPECT_EQ(4, ExtractLights(all));
    EXPECT_EQ(5u, all.size());
    EXPECT_TRUE(Contains(all, &persistent));
    EXPECT_FALSE(Contains(all, &disabled));
    EXPECT_FALSE(Contains(all, &inactive));
    // Undoes by hand what was done by hand: the two lights were put into the manager's list
    // directly and have to leave it before the scene goes away.
    persistent.SetIsPersistent(false);
    disabled.RemoveFromManager();
    inactive.RemoveFromManager();
}

TEST(GIExtraction, LightProbeGroupsNeedAnActiveGameObjectOnly)
{
    GITestScene scene;
    // The groups belong to the scene's object store, so the returned pointers stay good until the
    // scene ends.
    auto makeGroup = [&scene](bool active)
    {
        Orvik::GameObject& go = scene.objects.MakeGameObject(active);
        LightProbeGroup& group = scene.objects.Make<LightProbeGroup>(CLASS_LightProbeGroup);
        go.AddComponentInternal(&group);
        return &group;
    };
    LightProbeGroup* enabled = makeGroup(true);
    LightProbeGroup* disabled = makeGroup(true);
    // Disabled but on an active game object, so this group is still expected in the result, unlike
    // a disabled light.
    disabled->SetEnabled(false);
    disabled->AddToManager();
    LightProbeGroup* inactive = makeGroup(false);
    inactive->AddToManager();

    dynamic_array<LightProbeGroup*> groups(kMemTempAlloc);
    // This entry has to vanish. The array is cleared first, whereas ExtractLights appends, so the
    // size is 2 and not 3.
    groups.push_back(nullptr);
    gi::ExtractLightProbeGroupsRuntime(groups);
    ASSERT_EQ(2u, groups.size());
    EXPECT_NE(groups.end(), std::find(groups.begin(), groups.end(), enabled));
    EXPECT_NE(groups.end(), std::find(groups.begin(), groups.end(), disabled));
    disabled->RemoveFromManager();
    inactive->RemoveFromManager();
}

TEST(GIExtraction, EmissionFlags)
{
    GITestScene scene;
    Material& material = scene.objects.Make<Material>(CLASS_Material);
    // Bit 1 is realtime and bit 2 is baked, and bit 4 switches both off: flags 5 and 6 emit
    // nothing. With true as second argument the baked query also accepts realtime, so flag 1
    // passes there alone.
    const struct
    {
        uint32_t flags;
        bool realtime, baked, bakedOrRealtime;
    } rows[] = {
        {0, false, false, false}, {1, true, false, true},   {2, false, true, true},   {3, true, true, true},
        {4, false, false, false}, {5, false, false, false}, {6, false, false, false}, {7, false, false, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.flags);
        material.SetGlobalIlluminationFlags(static_cast<MaterialGlobalIlluminationFlags>(row.flags));
        EXPECT_EQ(row.realtime, gi::HasRealtimeEmissive(material));
        EXPECT_EQ(row.baked, gi::HasBakedEmissive(material));
        EXPECT_EQ(row.baked, gi::HasBakedEmissive(material, false));
        EXPECT_EQ(row.bakedOrRealtime, gi::HasBakedEmissive(material, true));
    }
}

TEST(GIExtraction, LookupsTakeExactClassesAndNeverLoad)
{
    GITestScene scene;
    Orvik::GameObject& go = scene.objects.MakeGameObject(true);
    MeshRenderer& meshRenderer = scene.objects.Make<MeshRenderer>(CLASS_MeshRenderer);
    go.AddComponentInternal(&meshRenderer);
    SkinnedMeshRenderer& skinned = scene.objects.Make<SkinnedMeshRenderer>(CLASS_SkinnedMeshRenderer);
    Light& light = scene.MakeLight(2);
    LightProbeGroup& group = scene.objects.Make<LightProbeGroup>(CLASS_LightProbeGroup);

    EXPECT_EQ(&meshRenderer, GetRendererFromInstanceId(meshRenderer.GetInstanceID()));
    // The skinned renderer exists, as the untyped lookup below proves, but it is not of the exact
    // class and gives null.
    EXPECT_EQ(nullptr, GetRendererFromInstanceId(skinned.GetInstanceID()));
    EXPECT_EQ(&skinned, GetObjectFromInstanceId(skinned.GetInstanceID()));
    EXPECT_EQ(&light, GetLightFromInstanceId(light.GetInstanceID()));
    EXPECT_EQ(nullptr, GetLightFromInstanceId(group.GetInstanceID()));
    EXPECT_EQ(&group, GetLightProbeGroupFromInstanceId(group.GetInstanceID()));
    EXPECT_EQ(nullptr, GetTerrainFromInstanceId(light.GetInstanceID()));
    EXPECT_EQ(&meshRenderer, GetRendererFromObject(&meshRenderer));
    EXPECT_EQ(nullptr, GetRendererFromObject(&skinned));
    EXPECT_EQ(nullptr, GetRendererFromObject(nullptr));
    EXPECT_EQ(nullptr, GetMeshFromObject(&light));
    // An ID that is not in memory (one a file would hold) stays null.
    for (int id : {0, 987654, -987654})
    {
        EXPECT_EQ(nullptr, GetObjectFromInstanceId(id));
        EXPECT_EQ(nullptr, GetRendererFromInstanceId(id));
        EXPECT_EQ(nullptr, GetLightFromInstanceId(id));
    }
}

TEST(GIExtraction, RendererMaterialsSkipEmptyAndMissingSlots)
{
    GITestScene scene;
    MeshRenderer& renderer = scene.objects.Make<MeshRenderer>(CLASS_MeshRenderer);
    Material& a = scene.objects.Make<Material>(CLASS_Material);
    Material& b = scene.objects.Make<Material>(CLASS_Material);
    // Slots 0 and 2 hold materials, slot 1 is empty and slot 3 names an ID without an object. The
    // result keeps slot order but not slot numbers, so b moves up behind a.
    renderer.SetMaterialCount(4);
    renderer.SetMaterial(PPtr<Material>(&a), 0);
    renderer.SetMaterial(PPtr<Material>(), 1);
    renderer.SetMaterial(PPtr<Material>(&b), 2);
    const int missing = b.GetInstanceID() + 100000;
    renderer.SetMaterial(PPtr<Material>(missing), 3);
    dynamic_array<Material*> materials(kMemTempAlloc);
    // Stays in front of the result, because materials are appended to the array.
    materials.push_back(nullptr);
    EXPECT_EQ(2, gi::GetMaterials(&renderer, materials));
    EXPECT_EQ((std::vector<Material*>{nullptr, &a, &b}), std::vector<Material*>(materials.begin(), materials.end()));
    // The casts choose between the renderer and the terrain overload; a bare nullptr would not say
    // which. Both return 0 and leave the array at its three entries.
    EXPECT_EQ(0, gi::GetMaterials(static_cast<const Renderer*>(nullptr), materials));
    EXPECT_EQ(0, gi::GetMaterials(static_cast<Terrain*>(nullptr), materials));
    EXPECT_EQ(3u, materials.size());
}

// Fixture for tests that parse shader text, which gives them the class set-up and a script mapper
// in the manager slot.
class GIMaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Material::InitializeClass();
        Kromel::InitKromel();
        m_Mapper = &scene.objects.Make<ScriptMapper>(CLASS_ScriptMapper);
        // The slot is global while the mapper belongs to this fixture's scene, so TearDown has to
        // clear it or a later test would find a stale pointer.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the scene and its shaders
        // still exist while the cached passes are dropped.
        Material::ResetAllMaterialsCachedPasses();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    }
    // The shader belongs to the scene. Materials from CreateMaterial do not, and the tests destroy
    // those themselves.
    Shader& MakeShader(const char* text)
    {
        Shader& shader = scene.objects.Make<Shader>(CLASS_Shader);
        shader.SetScript(text);
        return shader;
    }

    GITestScene scene;
    ScriptMapper* m_Mapper = nullptr;
};

TEST_F(GIMaterialTest, TheLaterOfTwoMetaPassesIsTheMaterialsMetaPass)
{
    Shader& shader = MakeShader("Shader \"T/GIMeta\" { Properties { _Color (\"c\", Color) = (1,1,1,1) _Tint (\"t\", Color) = (1,1,1,1) "
                                "_Gloss (\"g\", Float) = 0.5 } SubShader { Pass { Tags { \"LightMode\"=\"Meta\" } Color [_Tint] } "
                                "Pass { Tags { \"LightMode\"=\"Meta\" } Color [_Color] } Pass { Color [_Gloss] } } }");
    Material& material = *Material::CreateMaterial(shader, 0);
    Kromel::Pass* pass = nullptr;
    // Starts at a value that is not a valid result, to show that the call writes it.
    int index = 7;
    GetMetaShaderPass(material, pass, index);
    ASSERT_NE(nullptr, pass);
    // Passes 0 and 1 both carry the Meta tag and pass 2 has none, so the later tagged one is 1. It
    // reads _Color, where pass 0 reads _Tint.
    EXPECT_EQ(1, index);
    EXPECT_EQ(1, GetMetaShaderPassIndex(material));
    EXPECT_EQ(Kromel::kPassMeta, pass->GetLightMode());
    EXPECT_STREQ("META", Kromel::kPassLightModeTypeNames[Kromel::kPassMeta]);

    // The meta-pass hash sees only what that pass reads, against the oracle.
    const dynamic_array<int>& names = pass->GetPropertyNames().names;
    // The binary search relies on the pass keeping its property names sorted by index.
    ASSERT_TRUE(std::binary_search(names.begin(), names.end(), N("_Color").index));
    ASSERT_FALSE(std::binary_search(names.begin(), names.end(), N("_Gloss").index));
    OrvikPropertySheet& sheet = material.GetSavedProperties();
    // The shader's defaults are emptied first, so that the sheet holds just the values set below;
    // a leftover could change the hash. _Gloss is stored although the meta pass does not read it.
    sheet.m_TexEnvs.clear();
    sheet.m_Floats.clear();
    sheet.m_Colors.clear();
    sheet.m_Colors[N("_Color")] = ColorRGBAf(0.25f, 0.5f, 1.0f, 1.0f);
    sheet.m_Floats[N("_Gloss")] = 0.5f;
    sheet.m_TexEnvs[N("_MainTex")] = OrvikPropertySheet::OrvikTexEnv();
    material.SetGlobalIlluminationFlags(static_cast<MaterialGlobalIlluminationFlags>(2));
    material.SetShaderKeywords(std::string());
    // The expected hash comes from a separate computation, so the values above have to match the
    // input used there. A missing key makes at() throw instead of comparing an empty string.
    const std::map<std::string, std::string> oracle = RunGIHashOracle();
    EXPECT_EQ(oracle.at("material_meta"), Hash128ToString(gi::ComputeMetaPassHash(&material)));

    Material& plain = *Material::CreateMaterial(MakeShader("Shader \"T/GIPlain\" { SubShader { Pass { } Pass { } } }"), 0);
    // pass and index still hold the results of the first material, so this also checks that a
    // shader without a meta pass resets them to null and -1. Its hash is then the default one.
    GetMetaShaderPass(plain, pass, index);
    EXPECT_EQ(nullptr, pass);
    EXPECT_EQ(-1, index);
    EXPECT_EQ(Hash128(), gi::ComputeMetaPassHash(&plain));
    DestroySingleObject(&plain);
    DestroySingleObject(&material);
}

TEST_F(GIMaterialTest, TexturePlacementOfAPropertyKeepsOnlyTwoDimensionalTextures)
{
    Shader& shader = MakeShader("Shader \"T/GITex\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} _Sky (\"s\", Cube) = \"\" {} } "
                                "SubShader { Pass { } } }");
    Material& material = *Material::CreateMaterial(shader, 0);
    Texture2D& texture = scene.objects.Make<Texture2D>(CLASS_Texture2D);
    Cubemap& cube = scene.objects.Make<Cubemap>(CLASS_Cubemap);
    material.SetTexture(N("_MainTex"), &texture);
    material.SetTextureScale(N("_MainTex"), Vector2f(2, 3));
    material.SetTextureOffset(N("_MainTex"), Vector2f(0.5f, 0.25f));
    material.SetTexture(N("_Sky"), &cube);
    material.SetTextureScale(N("_Sky"), Vector2f(4, 5));

    const TextureST main(material, std::string("_MainTex"));
    EXPECT_EQ(&texture, main.texture);
    EXPECT_EQ(Vector2f(2, 3), main.scale);
    EXPECT_EQ(Vector2f(0.5f, 0.25f), main.offset);
    const TextureST sky(material, N("_Sky"));
    // A cube map is dropped, but the property's scale is still read.
    EXPECT_EQ(nullptr, sky.texture);
    EXPECT_EQ(Vector2f(4, 5), sky.scale);
    // Starts with a texture and a scale of 9, so Init has to overwrite both when the property does
    // not exist: null, scale 1 and offset 0.
    TextureST missing(&texture);
    missing.scale = Vector2f(9, 9);
    missing.Init(material, N("_Absent"));
    EXPECT_EQ(nullptr, missing.texture);
    EXPECT_EQ(Vector2f(1, 1), missing.scale);
    EXPECT_EQ(Vector2f(0, 0), missing.offset);
    DestroySingleObject(&material);
}

TEST(GIExtraction, SystemTexturesAreHiddenAndZeroed)
{
    GITestScene scene;
    Texture2D* texture = BuildSystemTexture(8, 4, kTexFormatRGBA32, "GI output");
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(61, texture->GetHideFlags());
    // The texture is registered under its ID, so lookups by ID can find it.
    EXPECT_EQ(texture, Object::IDToPointer(texture->GetInstanceID()));
    EXPECT_STREQ("GI output", texture->GetName());
    EXPECT_EQ(8, texture->GetDataWidth());
    EXPECT_EQ(4, texture->GetDataHeight());
    EXPECT_EQ(1, texture->GetImageCount());
    const SharedTextureData* data = texture->GetTextureData();
    ASSERT_NE(nullptr, data);
    // 8 x 4 texels of 4 bytes make 128 bytes. The storage may be larger, and the zero check runs
    // over all of it.
    ASSERT_GE(data->GetStorageSize(), 8u * 4u * 4u);
    EXPECT_TRUE(std::all_of(data->GetData(), data->GetData() + data->GetStorageSize(), [](uint8_t b) { return b == 0; }));

    // This overload takes one edge length. With true it is expected to have more than one mip
    // level and trilinear filtering.
    Cubemap* cube = BuildSystemTexture(8, kTexFormatRGBA32, true);
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(61, cube->GetHideFlags());
    EXPECT_STREQ("Orvik GI cubemap", cube->GetName());
    EXPECT_EQ(kTexFilterTrilinear, cube->GetSettings().m_FilterMode);
    EXPECT_EQ(6, cube->GetImageCount());
    EXPECT_GT(cube->CountDataMipmaps(), 1);
    const SharedTextureData* faces = cube->GetTextureData();
    ASSERT_NE(nullptr, faces);
    // The largest level alone needs 6 * 8 * 8 * 4 = 1536 bytes, and the smaller levels come on
    // top.
    ASSERT_GE(faces->GetStorageSize(), 6u * 8u * 8u * 4u);
    EXPECT_TRUE(std::all_of(faces->GetData(), faces->GetData() + faces->GetStorageSize(), [](uint8_t b) { return b == 0; }));
    // Neither texture was made through the scene's object store, so the test destroys them itself.
    DestroySingleObject(texture);
    DestroySingleObject(cube);
}

TEST(GIExtraction, DebugColours)
{
    Rand rand(7), same(7);
    // A braced list is evaluated from left to right, so the draws are in the order red, green,
    // blue. Both generators start from the same seed, which makes these the numbers
    // GenerateRandomColor will see.
    const uint32_t draws[3] = {same.Get(), same.Get(), same.Get()};
    const ColorRGBAf plain = GenerateRandomColor(rand, nullptr);
    // The low 23 bits divided by 2^23 - 1 give a value from 0 to 1, both ends included. Alpha is
    // fixed at 1.
    EXPECT_FLOAT_EQ(static_cast<float>(draws[0] & 0x7FFFFF) / 8388607.0f, plain.r);
    EXPECT_FLOAT_EQ(static_cast<float>(draws[1] & 0x7FFFFF) / 8388607.0f, plain.g);
    EXPECT_FLOAT_EQ(static_cast<float>(draws[2] & 0x7FFFFF) / 8388607.0f, plain.b);
    EXPECT_EQ(1.0f, plain.a);

    // Seeded again with 7 to get the same base colour as plain, so only the averaging with mix
    // differs. Alpha is averaged too: (1 + 0) / 2 = 0.5.
    Rand again(7);
    const ColorRGBAf mix(1.0f, 0.0f, 0.5f, 0.0f);
    const ColorRGBAf mixed = GenerateRandomColor(again, &mix);
    EXPECT_FLOAT_EQ((plain.r + 1.0f) * 0.5f, mixed.r);
    EXPECT_FLOAT_EQ(plain.g * 0.5f, mixed.g);
    EXPECT_FLOAT_EQ((plain.b + 0.5f) * 0.5f, mixed.b);
    EXPECT_FLOAT_EQ(0.5f, mixed.a);

    // The bytes are scaled to 0..1 before averaging: 51 / 255 is 0.2, and the mean with 0.2 stays
    // 0.2. Both alphas, 7 and 0, are ignored and the result is 1, unlike the mix above.
    const ColorRGBAf blend = GenerateMixedColor(ColorRGBA32(255, 0, 51, 7), ColorRGBAf(0.0f, 1.0f, 0.2f, 0.0f));
    EXPECT_FLOAT_EQ(0.5f, blend.r);
    EXPECT_FLOAT_EQ(0.5f, blend.g);
    EXPECT_FLOAT_EQ(0.2f, blend.b);
    EXPECT_EQ(1.0f, blend.a);
}
} // namespace
