// Albedo and emission drawn on the OpenGL device with the lit shader's meta
// pass into a system's lightmap space, read back, dilated and halved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GI/AlbedoRenderer.h"
#include "Runtime/GI/Enlighten/EnlightenInputs.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/Tests/GIDataTestSupport.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LightTestSupport.h"
#include "Testing/LitSceneTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
const int kTarget = 64;
// Side of the image written by the calls that pass 1, 1 after the buffer: 64 / 2 = 32. Calls that
// pass 0, 0 there write the full 64 x 64, so a buffer must be sized to go with those two
// arguments.
const int kOut = kTarget / 2;

// A unit quad whose static (set 1) and real-time (set 2) lightmap UVs span [0, 1]^2.
void BuildLightmappedQuad(Mesh& mesh)
{
    // The corners run in the same order as `uv`, with u = x + 0.5 and v = z + 0.5: (-0.5, 0.5) has
    // the UV (0, 1). Reordering one array without the other would twist the quad in lightmap
    // space.
    const Vector3f positions[4] = {Vector3f(-0.5f, 0, -0.5f), Vector3f(-0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, -0.5f)};
    const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetVertices(positions, 4);
    // Both sets get the same coordinates, so the quad's footprint in the target is the same
    // whichever of them a draw uses, and only the object's lightmapST moves or scales it.
    mesh.SetUv(1, uv, 4);
    mesh.SetUv(2, uv, 4);
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
}

// Holds what a meta pass draw needs: the shaders, one shared quad, the settings and the shader
// lookup in the manager context, and a pool of temporary render textures. Tests add content with
// MakeMaterial and AddQuad, which remember what they made so that TearDown can undo it in
// dependency order. When there is no GL device (m_GL is null), SetUp and TearDown both skip
// everything but the base class's part.
class AlbedoRendererGLTest : public LightGLFixture<kTarget>
{
protected:
    void SetUp() override
    {
        LightGLFixture<kTarget>::SetUp();
        if (m_GL == nullptr)
            return;
        // The pool is global. One that already exists is used and left in place; TearDown destroys
        // it only when it was made here.
        ownsPool = GetRenderBufferManagerPtr() == nullptr;
        if (ownsPool)
            RenderBufferManager::InitRenderBufferManager();
        const std::string lit = ReadBuiltinShaderSource("Orvik-Lit.shader");
        litShader = MakeShader(lit);
        unlitShader = MakeShader(ReadBuiltinShaderSource("Orvik-Unlit.shader"));
        quad = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        BuildLightmappedQuad(*quad);
        settings = &m_Scope->objects.Make<LightmapSettings>(CLASS_LightmapSettings);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
        // The default diffuse material is found by the name "Standard".
        std::string standard = lit;
        // Replaces the 11 characters of the quoted name, quotes included, at its first occurrence.
        // The name has to be in the source: otherwise find gives npos and replace throws
        // std::out_of_range.
        standard.replace(standard.find("\"Orvik/Lit\""), 11, "\"Standard\"");
        standardShader = MakeShader(standard);
        mapper = &m_Scope->objects.Make<ScriptMapper>(CLASS_ScriptMapper);
        // This puts the renamed copy where the lookup by name can find it. Taking the mapper out
        // of the context later is how a test makes the default material unavailable.
        mapper->AddShader(*standardShader);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    }
    void TearDown() override
    {
        if (m_GL != nullptr)
        {
            // The default material is not in `materials`, because it is obtained through Material
            // and not made by MakeMaterial. It goes first, while its shader and the mapper are
            // still there. Null is accepted: one test has already destroyed it and cleared the
            // mapper.
            if (Material* fallback = Material::GetDefaultDiffuseMaterial())
                DestroySingleObject(fallback);
            SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
            SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
            // The renderers refer to the shared quad and to the materials, so they are deactivated
            // before either is destroyed. Their game objects were made through m_Scope and are not
            // destroyed here.
            for (MeshRenderer* renderer : renderers)
                renderer->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
            quad->UnloadFromGfxDevice();
            GetMeshVertexFormatManager().ReleaseAll();
            Material::ResetAllMaterialsCachedPasses();
            // Materials go before the shaders they were created from.
            for (Material* material : materials)
                DestroySingleObject(material);
            DestroySingleObject(quad);
            for (Shader* shader : {litShader, unlitShader, standardShader})
                DestroySingleObject(shader);
            GetRenderBufferManager().Cleanup();
            if (ownsPool)
                RenderBufferManager::CleanupRenderBufferManager();
        }
        // Last, since unloading the mesh and cleaning up the pool above still need the GL device
        // that the base class set up.
        LightGLFixture<kTarget>::TearDown();
    }
    // The caller owns the shader; the fixture destroys its three in TearDown.
    static Shader* MakeShader(const std::string& source)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(source);
        return shader;
    }
    Material* MakeMaterial(Shader& shader, const ColorRGBAf& colour, uint32_t giFlags = kMaterialGIDefault)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetColor(Kromel::FastPropertyName("_Color"), colour);
        // The flags arrive as plain bits so that a test can combine several with |, which yields
        // an integer and not the enum.
        material->SetGlobalIlluminationFlags(static_cast<MaterialGlobalIlluminationFlags>(giFlags));
        materials.push_back(material);
        return material;
    }
    // Makes a game object with one renderer that shows the shared quad in one material slot, and
    // returns the entry that the render calls take. The entry names the renderer by instance ID
    // only, so the renderer has to stay alive until the draw. The lightmapST holds the scale in x
    // and y and the offset in z and w.
    AlbedoRendererObject AddQuad(Material* material, const Vector4f& lightmapST)
    {
        Orvik::GameObject& go = m_Scope->objects.MakeGameObject(false);
        MeshRenderer& renderer = m_Scope->objects.Make<MeshRenderer>(CLASS_MeshRenderer);
        go.AddComponentInternal(&renderer);
        renderer.SetSharedMesh(PPtr<Mesh>(quad));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
        // Activated only now, when the mesh and the material are set, so the renderer never
        // becomes active half built.
        go.Activate();
        renderers.push_back(&renderer);
        AlbedoRendererObject object;
        object.instanceID = renderer.GetInstanceID();
        object.lightmapST = lightmapST;
        return object;
    }
    // The pixels as a flat array of four bytes each, the form in which the golden image comparison
    // takes them.
    static std::vector<uint8_t> Bytes(const std::vector<ColorRGBA32>& pixels)
    {
        std::vector<uint8_t> bytes(pixels.size() * 4);
        std::memcpy(bytes.data(), pixels.data(), bytes.size());
        return bytes;
    }
    // Texels with alpha.
    static int Covered(const std::vector<ColorRGBA32>& pixels)
    {
        int count = 0;
        for (const ColorRGBA32& p : pixels)
            count += p.a != 0;
        return count;
    }

    bool ownsPool = false;
    Shader* litShader = nullptr;
    Shader* unlitShader = nullptr;
    Shader* standardShader = nullptr;
    Mesh* quad = nullptr;
    LightmapSettings* settings = nullptr;
    ScriptMapper* mapper = nullptr;
    // Owned: destroyed one by one in TearDown.
    std::vector<Material*> materials;
    // Borrowed from m_Scope and kept only to be deactivated.
    std::vector<MeshRenderer*> renderers;
};

TEST_F(AlbedoRendererGLTest, AQuadFillsItsQuarterThenDilatesAndHalves)
{
    AlbedoRendererObjects objects;
    // Scale 0.5 and offset (0.25, 0) map u to [0.25, 0.75] and v to [0, 0.5]. Times 64 texels that
    // is x from 16 to 48 and y from 0 to 32.
    objects.push_back(AddQuad(MakeMaterial(*litShader, ColorRGBAf(0.8f, 0.4f, 0.2f, 1.0f)), Vector4f(0.5f, 0.5f, 0.25f, 0.0f)));
    // Without post-processing: the quad covers x in [16, 48), y in [0, 32);
    // its wireframe may add the texels along its far edges.
    std::vector<ColorRGBA32> raw(kTarget * kTarget, ColorRGBA32(9, 9, 9, 9));
    // The buffer starts at 9 in every channel, a value that neither branch below accepts, so a
    // texel the call failed to write is noticed both inside and outside the quad.
    ASSERT_TRUE(RenderAlbedo(kTarget, kTarget, objects, raw.data(), 0, 0, kGIRenderAlbedo, false, nullptr));
    for (int y = 0; y < kTarget; ++y)
        for (int x = 0; x < kTarget; ++x)
        {
            const uint8_t alpha = raw[y * kTarget + x].a;
            // The texels bordering the quad at x = 15, x = 48 and y = 32 match neither branch,
            // since the wireframe may or may not reach them.
            if (x >= 16 && x < 48 && y < 32)
            {
                ASSERT_EQ(255, alpha) << x << "," << y;
            }
            else if (x < 15 || x > 48 || y > 32)
            {
                ASSERT_EQ(0, alpha) << x << "," << y;
            }
        }
    // A texel well inside the quad, at x = 30 and y = 10. The colour 0.8, 0.4, 0.2 times 255 is
    // 204, 102, 51.
    const ColorRGBA32 inside = raw[10 * kTarget + 30];
    EXPECT_NEAR(204, inside.r, 2);
    EXPECT_NEAR(102, inside.g, 2);
    EXPECT_NEAR(51, inside.b, 2);
    EXPECT_EQ(255, inside.a);
    // One texel beyond the quad in y (30, 40) and one beside it in x (10, 10).
    EXPECT_EQ(0, raw[40 * kTarget + 30].a);
    EXPECT_EQ(0, raw[10 * kTarget + 10].a);

    std::vector<ColorRGBA32> out(kOut * kOut, ColorRGBA32(9, 9, 9, 9));
    ASSERT_TRUE(RenderAlbedo(kTarget, kTarget, objects, out.data(), 1, 1, kGIRenderAlbedo, true, nullptr));
    // One ring of dilation at 64, halved: at least the 16 x 16 of the quad
    // and its ring, never more than 18 x 18.
    EXPECT_GE(Covered(out), 17 * 16);
    // Halved, the quad is 16 x 16 and touches the image's y = 0 edge. The ring can therefore add a
    // column on both sides but a row on one side only: 18 x 17 = 306 texels at most.
    EXPECT_LE(Covered(out), 18 * 17);
    EXPECT_MATCHES_GOLDEN("Runtime/GI/Enlighten/Tests/Data/AlbedoQuadQuarter.png", Bytes(out).data(), kOut, kOut, 2, 0);
    EXPECT_EQ(0, GetRenderBufferManager().GetTakenCount()) << "the target goes back to the pool";
    // The call must also leave the device as it found it, with no render texture active and the
    // frame closed; otherwise a later draw would land in the wrong place.
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_FALSE(m_GL->IsInsideFrame());
}

TEST_F(AlbedoRendererGLTest, AMaterialWithoutAMetaPassDrawsWithTheDefaultOne)
{
    AlbedoRendererObjects objects;
    // Pure green, with the quad stretched over the whole target. As this material has no red, the
    // bright red channel checked below can only come from the default material.
    objects.push_back(AddQuad(MakeMaterial(*unlitShader, ColorRGBAf(0, 1, 0, 1)), Vector4f(1, 1, 0, 0)));
    std::vector<ColorRGBA32> raw(kTarget * kTarget);
    ASSERT_TRUE(RenderAlbedo(kTarget, kTarget, objects, raw.data(), 0, 0, kGIRenderAlbedo, false, nullptr));
    EXPECT_EQ(kTarget * kTarget, Covered(raw));
    // The default material's white.
    EXPECT_GT(raw[32 * kTarget + 32].r, 240);

    // Without a default material with a meta pass: one line per slot, nothing drawn.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    // The mapper has been cleared first, so the default material destroyed here cannot be found by
    // name and made again during the next render.
    DestroySingleObject(Material::GetDefaultDiffuseMaterial());
    LogCapture log(LogCapture::kConsole);
    // The result is still true: a slot without a usable material is logged and skipped, it does
    // not fail the render.
    ASSERT_TRUE(RenderAlbedo(kTarget, kTarget, objects, raw.data(), 0, 0, kGIRenderAlbedo, false, nullptr));
    // `raw` held a fully covered image from the first call, so a count of 0 shows that this call
    // did write its empty target into the buffer.
    EXPECT_EQ(0, Covered(raw));
    // Drawn filled and as wireframe: twice.
    EXPECT_EQ(2, log.Count("GI: material does not have Meta pass, and could not find default material. Object will not be affecting GI."));
}

TEST_F(AlbedoRendererGLTest, EmissionSkipsMaterialsWhoseEmissionIsBlack)
{
    // The material's GI flags, the render type passed to RenderEmissive, and whether the quad
    // should appear.
    struct Case
    {
        uint32_t flags;
        int renderType;
        bool drawn;
    };
    // The first two cases differ only in the black flag, which suppresses the draw although the
    // real-time flag is set. The last two have the same material flags and differ only in the
    // render type: the baked flag is left out for 2 and drawn for 6.
    const Case cases[] = {
        {kGIRealtimeEmissiveFlag, 2, true},
        {kGIRealtimeEmissiveFlag | kGIEmissiveIsBlackFlag, 2, false},
        {kGIBakedEmissiveFlag, 2, false},
        {kGIBakedEmissiveFlag, 6, true},
    };
    for (const Case& c : cases)
    {
        // A new list for each case. Quads of earlier cases stay active in the scene, yet must not
        // show up, because only the listed objects are drawn.
        AlbedoRendererObjects objects;
        objects.push_back(AddQuad(MakeMaterial(*litShader, ColorRGBAf(1, 1, 1, 1), c.flags), Vector4f(1, 1, 0, 0)));
        std::vector<ColorRGBA32> out(kOut * kOut);
        ASSERT_TRUE(RenderEmissive(kTarget, kTarget, objects, out.data(), 1, 1, c.renderType, true, nullptr));
        // The quad spans the whole target, so the result is all or nothing: 32 x 32 = 1024 texels
        // or none. Coverage is read from alpha, so a quad that emits black still counts as drawn.
        EXPECT_EQ(c.drawn ? kOut * kOut : 0, Covered(out)) << c.flags << " type " << c.renderType;
    }
    EXPECT_EQ(0, GetRenderBufferManager().GetTakenCount());
}

TEST_F(AlbedoRendererGLTest, AlbedoNeedsARealDeviceAndATarget)
{
    AlbedoRendererObjects objects;
    objects.push_back(AddQuad(MakeMaterial(*litShader, ColorRGBAf(1, 1, 1, 1)), Vector4f(1, 1, 0, 0)));
    std::vector<ColorRGBA32> out(kOut * kOut, ColorRGBA32(7, 7, 7, 7));
    {
        GfxDeviceNull null;
        SetGfxDevice(&null);
        LogCapture log;
        EXPECT_FALSE(RenderAlbedo(kTarget, kTarget, objects, out.data(), 1, 1, kGIRenderAlbedo, true, nullptr));
        EXPECT_EQ(1, log.Count("Error: Global Illumination requires a graphics device to render albedo."));
        // Restored before the block ends; `null` dies there and the global device pointer would be
        // left dangling.
        SetGfxDevice(m_GL);
    }
    // Still the fill value: a refused render leaves the caller's buffer alone.
    EXPECT_EQ(7, out[0].r);

    // No pool of temporary textures: false, nothing written, the frame closed.
    GetRenderBufferManager().Cleanup();
    RenderBufferManager::CleanupRenderBufferManager();
    EXPECT_FALSE(RenderEmissive(kTarget, kTarget, objects, out.data(), 1, 1, 2, true, nullptr));
    // Made again at once, because TearDown calls GetRenderBufferManager() whether or not the
    // fixture owns the pool.
    RenderBufferManager::InitRenderBufferManager();
    EXPECT_EQ(7, out[0].r);
    EXPECT_FALSE(m_GL->IsInsideFrame());
}
} // namespace

namespace
{
// Six passes, pass p the constant colour (p + 1) / 8 in red and 1 - that in blue.
std::string SixPassSky(int passes)
{
    std::string source = "Shader \"Test/GISky\" { SubShader { ";
    for (int p = 0; p < passes; ++p)
    {
        // std::to_string writes six decimals, which is exact for eighths: pass 0 gets 0.125000 and
        // 0.875000. The decimal point also keeps each number a float literal in GLSL.
        const std::string r = std::to_string((p + 1) / 8.0f), b = std::to_string(1.0f - (p + 1) / 8.0f);
        // Both stages sit in the vertex program's source, selected by #ifdef, and the fragment
        // program is an empty block. Cull Off shows the sky's geometry whichever way it faces.
        source += "Pass { Cull Off ZWrite Off Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex \"!!GLSL\n"
                  "#ifdef VERTEX\nvoid main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n"
                  "#ifdef FRAGMENT\nvoid main () { gl_FragData[0] = vec4 (" +
                  r + ", 0.0, " + b + ", 1.0); }\n#endif\n\" } } Program \"fp\" { SubProgram \"opengl \" { \"!!GLSL\" } } } ";
    }
    return source + "} }";
}

// Adds render settings with a skybox to the albedo fixture, whose pool and device the environment
// render uses too.
class EnvironmentGLTest : public AlbedoRendererGLTest
{
protected:
    void SetUp() override
    {
        AlbedoRendererGLTest::SetUp();
        if (m_GL == nullptr)
            return;
        renderSettings = &m_Scope->objects.Make<RenderSettings>(CLASS_RenderSettings);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, renderSettings);
        renderSettings->SetAmbientMode(0);
        // At intensity 1 the sky's colours arrive unscaled, so the tests can compare with the pass
        // colours directly.
        renderSettings->SetAmbientIntensity(1.0f);
    }
    void TearDown() override
    {
        if (m_GL != nullptr)
        {
            // The settings refer to the last sky, so they leave the context before the skies are
            // destroyed. Both steps come before the base TearDown, which takes the device away.
            SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
            for (Material* sky : skies)
                DestroySingleObject(sky);
        }
        AlbedoRendererGLTest::TearDown();
    }
    Material* MakeSky(int passes)
    {
        const std::string source = SixPassSky(passes);
        Material* sky = Material::CreateMaterial(source.c_str(), 0);
        // A second sky replaces the first in the settings but does not free it; each one is kept
        // here until TearDown.
        skies.push_back(sky);
        renderSettings->SetSkyboxMaterial(sky);
        return sky;
    }
    RenderSettings* renderSettings = nullptr;
    std::vector<Material*> skies;
};

TEST_F(EnvironmentGLTest, ASixPassSkyDrawsEachFaceWithItsPass)
{
    // In gamma space the shader's constants are gamma values while the generated data is linear,
    // which is why the expected values below go through GammaToLinearSpace.
    m_Scope->colorSpace.Set(kGammaColorSpace);
    ASSERT_EQ(6, MakeSky(6)->GetPassCount());
    const int n = 8;
    // Six faces of n x n texels with four floats each. No colour is negative, so -1 marks a texel
    // that was never written.
    std::vector<float> cube(6 * n * n * 4, -1.0f);
    ASSERT_TRUE(GenerateEnvironmentData(n, cube.data()));
    // Indexed by face, gives the pass that draws it: the passes start at face 4, so face 4 has
    // pass 0 and face 0 has pass 2.
    const int passOfFace[6] = {2, 3, 4, 5, 0, 1};
    for (int face = 0; face < 6; ++face)
    {
        // The centre texel of the face, linear.
        const float* texel = &cube[(size_t(face) * n * n + size_t(n / 2) * n + n / 2) * 4];
        // Face 0 is drawn by pass 2, so its red is 3 / 8 = 0.375 and its blue 0.625, both before
        // the conversion to linear.
        const float r = (passOfFace[face] + 1) / 8.0f;
        EXPECT_NEAR(GammaToLinearSpace(r), texel[0], 0.01f) << "face " << face;
        EXPECT_NEAR(0.0f, texel[1], 0.01f) << "face " << face;
        EXPECT_NEAR(GammaToLinearSpace(1.0f - r), texel[2], 0.01f) << "face " << face;
        EXPECT_EQ(1.0f, texel[3]);
    }
    EXPECT_EQ(0, GetRenderBufferManager().GetTakenCount());
    EXPECT_FALSE(m_GL->IsInsideFrame());

    // One pass draws the whole sky into every face.
    MakeSky(1);
    // The buffer still holds the first sky. Only face 4, drawn by pass 0, already has the red of 1
    // / 8, so the other five faces have to be rewritten to pass.
    ASSERT_TRUE(GenerateEnvironmentData(n, cube.data()));
    for (int face = 0; face < 6; ++face)
        EXPECT_NEAR(GammaToLinearSpace(1.0f / 8.0f), cube[(size_t(face) * n * n + size_t(n / 2) * n + n / 2) * 4], 0.01f) << face;
}

TEST_F(EnvironmentGLTest, WithoutRenderTexturesTheBufferIsUntouched)
{
    MakeSky(6);
    std::vector<float> cube(6 * 4 * 4 * 4, -1.0f);
    RenderTexture::SetEnabled(false);
    EXPECT_FALSE(GenerateEnvironmentData(4, cube.data()));
    // The switch is global. It is turned back on before the loop, whose ASSERT_EQ would leave the
    // test at the first mismatch.
    RenderTexture::SetEnabled(true);
    for (float v : cube)
        ASSERT_EQ(-1.0f, v);
}
} // namespace

namespace
{
// The system's identity in all three places that must agree: the scene mapping (as a hash), the
// generated data files and the direct UpdateAlbedo call.
Geo::GeoGuid QuadSystemGuid()
{
    Geo::GeoGuid guid;
    guid.A = 0x414C4245444Full;
    guid.B = 0x51554144ull;
    return guid;
}

// A system of 8 x 8 albedo texels holding one lit quad, loaded by the runtime
// manager from the memory folder.
class SystemAlbedoGLTest : public AlbedoRendererGLTest
{
protected:
    void SetUp() override
    {
        AlbedoRendererGLTest::SetUp();
        if (m_GL == nullptr)
            return;
        settings->GetGISettingsMutable().m_EnableRealtimeLightmaps = true;
        // A usage of 0 gives a single worker thread on any machine.
        settings->m_RuntimeCPUUsage = 0;
        quadObject = AddQuad(MakeMaterial(*litShader, ColorRGBAf(0.8f, 0.4f, 0.2f, 1.0f)), Vector4f(1, 1, 0, 0));
        EnlightenSceneMapping mapping;
        EnlightenSystemAtlasInformation atlas;
        // Same size as the output width and height written into the data files below.
        atlas.atlasSize = 16;
        atlas.atlasHash = Hash128("albedo-atlas", 12);
        mapping.m_SystemAtlases.push_back(atlas);
        EnlightenSystemInformation system;
        system.inputSystemHash = GuidToHash128(QuadSystemGuid());
        // The hash under which the data files are stored and the loaded record is looked up. It is
        // separate from inputSystemHash, which is derived from the GUID.
        system.radiositySystemHash = gitest::MakeHash(0x61);
        // The system's renderers are a range in m_Renderers: one entry from index 0, the quad
        // added below.
        system.rendererIndex = 0;
        system.rendererSize = 1;
        mapping.m_Systems.push_back(system);
        EnlightenRendererInformation renderer;
        renderer.renderer = PPtr<Object>(quadObject.instanceID);
        renderer.dynamicLightmapSTInSystem = Vector4f(1, 1, 0, 0);
        mapping.m_Renderers.push_back(renderer);
        // Built once all three lists are filled, and before the mapping is handed to the settings.
        mapping.BuildRemapTables();
        settings->SetEnlightenSceneMapping(mapping);

        GIDataDescription description;
        const Geo::GeoGuid guid = QuadSystemGuid();
        std::memcpy(description.systemGuid, &guid, 16);
        description.outputWidth = 16;
        description.outputHeight = 16;
        // 8 x 8 = 64 texels, so each of the system's buffers has 64 x 4 = 256 bytes, the sizes the
        // test loops over.
        description.albedoWidth = 8;
        description.albedoHeight = 8;
        description.environmentResolution = 8;
        // Everything a system needs to load. Without the chart mask or the normal texture its
        // whole record would be removed again.
        for (GIDataKind kind :
             {kGIDataInputWorkspace, kGIDataVisibility, kGIDataSystemCore, kGIDataAlbedoWorkspace, kGIDataChartMask, kGIDataNormalTexture})
            ASSERT_TRUE(gitest::PutGIFile(system.radiositySystemHash, kind, BuildGIDataFile(kind, description)));
        EnlightenRuntimeManager::InitializeClass();
    }
    void TearDown() override
    {
        if (m_GL != nullptr)
        {
            // Runs before the base TearDown, while the settings, the renderer and the device that
            // the manager works with still exist.
            EnlightenRuntimeManager::Get()->Clear();
            EnlightenRuntimeManager::CleanupClass();
            gitest::RemoveMemoryFolder();
        }
        AlbedoRendererGLTest::TearDown();
    }
    AlbedoRendererObject quadObject;
};

TEST_F(SystemAlbedoGLTest, LoadingRendersTheSystemsAlbedoAndZeroesItsEmission)
{
    EnlightenRuntimeManager& manager = *EnlightenRuntimeManager::Get();
    {
        // The chart mask is the rendered image's size: it is used.
        LogCapture log;
        // Loading alone must fill the buffers: no update is requested before they are checked
        // below.
        manager.LoadRuntimeData(gitest::kMemoryFolder);
        EXPECT_EQ(0, log.Count("GI: chart mask"));
    }
    SystemCoreData* data = manager.m_RadiosityData.GetSystemData(gitest::MakeHash(0x61));
    ASSERT_NE(nullptr, data);
    // Emission is asked for (real-time GI is on) but the lit shader emits
    // nothing: the quad is covered, black.
    for (int i = 0; i < 64; ++i)
    {
        const uint8_t* albedo = data->GetAlbedoTextureData() + i * 4;
        EXPECT_NEAR(204, albedo[0], 3) << i;
        EXPECT_NEAR(102, albedo[1], 3) << i;
        EXPECT_NEAR(51, albedo[2], 3) << i;
        EXPECT_EQ(0, data->GetEmissiveTextureData()[i * 4]);
    }
    // Without emission the buffer is zeroed.
    std::memset(data->GetEmissiveTextureData(), 77, 64 * 4);
    // Called directly with both switches off; the 77s written above must be overwritten, not left
    // as stale light.
    ASSERT_TRUE(UpdateAlbedo(QuadSystemGuid(), false, false));
    for (int i = 0; i < 64 * 4; ++i)
        ASSERT_EQ(0, data->GetEmissiveTextureData()[i]);
    EXPECT_EQ(0, GetRenderBufferManager().GetTakenCount());
    // The update hands the buffers to the kit for the same frame's solve.
    const int parameters = manager.m_UpdateManager->GetCommandCount(Enlighten::kCommandSetObjectParameter);
    manager.PostUpdate();
    EXPECT_EQ(parameters + 1, manager.m_UpdateManager->GetCommandCount(Enlighten::kCommandSetObjectParameter));
    // Several schedules in one frame: one regeneration, one hand-over.
    EXPECT_TRUE(manager.ScheduleMaterialUpdate(quadObject.instanceID));
    EXPECT_TRUE(manager.ScheduleMaterialUpdate(quadObject.instanceID));
    manager.PostUpdate();
    // Counted from before the first PostUpdate: one hand-over for that update and one for the two
    // schedules together. A hand-over per schedule would give 3.
    EXPECT_EQ(parameters + 2, manager.m_UpdateManager->GetCommandCount(Enlighten::kCommandSetObjectParameter));
}
} // namespace
