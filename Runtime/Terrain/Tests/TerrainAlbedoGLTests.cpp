// A terrain's surface as real-time GI draws it on the OpenGL device: its
// proxy mesh with its splat base material (or the default material's meta
// pass) in its part of the system's lightmap, the base texture placed for
// the chunk while it draws and put back afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/AlbedoRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/Tests/TerrainGLTestSupport.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Testing/LitSceneTestSupport.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"

namespace
{
TEST_F(TerrainGLTest, ATerrainChunkDrawsItsProxyMeshIntoItsPartOfTheLightmap)
{
    GfxDevice* main = GetUncheckedGfxDevice();
    GfxDevice* real = GetUncheckedRealGfxDevice();
    {
        TerrainScope scope;
        SetGfxDevice(main);
        SetRealGfxDevice(real);
        const bool ownsPool = GetRenderBufferManagerPtr() == nullptr;
        if (ownsPool)
            RenderBufferManager::InitRenderBufferManager();
        ScriptMapper& mapper = scope.Produce<ScriptMapper>(CLASS_ScriptMapper);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, &mapper);
        for (OrvikTerrainShader shader : {kOrvikTerrainDiffuseAddPassShader, kOrvikDiffuseShader, kOrvikTerrainStandardAddPassShader,
                                          kOrvikTerrainSpecularAddPassShader, kOrvikTerrainSpecularBaseShader, kOrvikTerrainDiffuseShader,
                                          kOrvikTerrainStandardShader, kOrvikTerrainSpecularShader})
        {
            Shader& made = scope.Produce<Shader>(CLASS_Shader);
            made.SetScript(GetOrvikTerrainShaderSource(shader));
            mapper.AddShader(made);
        }
        // The default material (found as "Standard") lends its meta pass to
        // a material without one.
        std::string standard = ReadBuiltinShaderSource("Orvik-Lit.shader");
        ASSERT_NE(std::string::npos, standard.find("\"Orvik/Lit\""));
        standard.replace(standard.find("\"Orvik/Lit\""), 11, "\"Standard\"");
        Shader& standardShader = scope.Produce<Shader>(CLASS_Shader);
        standardShader.SetScript(standard);
        mapper.AddShader(standardShader);
        InitializeModule_Terrain();

        Orvik::GameObject& go = scope.MakeUser("Ground", true, false);
        Terrain& terrain = TerrainOf(go);
        terrain.SetTerrainData(&scope.MakeData());
        LogCapture log;
        Material* base = GetITerrainManager()->TryGetSplatBaseMaterial(&terrain);
        ASSERT_NE(nullptr, base);
        const Kromel::FastPropertyName texture(GetITerrainManager()->GetSplatBaseMaterialTextureName());

        // The chunk's lightmap scale-offset and its splat base placement.
        AlbedoRendererObjects objects;
        AlbedoRendererObject object;
        object.instanceID = terrain.GetInstanceID();
        object.lightmapST = Vector4f(0.5f, 0.5f, 0.25f, 0.0f);
        object.uvST = Vector4f(0.5f, 0.5f, 0.5f, 0.0f);
        objects.push_back(object);
        const int size = 64, half = size / 2;
        std::vector<ColorRGBA32> out(size_t(half) * half, ColorRGBA32(1, 2, 3, 4));
        ASSERT_TRUE(RenderAlbedo(size, size, objects, out.data(), 1, 1, kGIRenderAlbedo, true, nullptr));

        // Drawn at x 0.25 - 0.75 and y 0 - 0.5 of the lightmap: 8 - 24 and
        // 0 - 16 of the halved image, one dilated texel around it.
        int inside = 0, outside = 0;
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x)
            {
                const bool covered = out[size_t(y) * half + x].a != 0;
                if (x >= 8 && x < 24 && y < 16)
                    inside += covered;
                else if (x < 7 || x > 24 || y > 16)
                    outside += covered;
            }
        EXPECT_EQ(16 * 16, inside);
        EXPECT_EQ(0, outside);
        EXPECT_EQ(Vector2f(1.0f, 1.0f), base->GetTextureScale(texture));
        EXPECT_EQ(Vector2f(0.0f, 0.0f), base->GetTextureOffset(texture));
        EXPECT_TRUE(log.Errors().empty());

        go.Deactivate(Orvik::kDeactivateNormal);
        CleanupModule_Terrain();
        if (Material* fallback = Material::GetDefaultDiffuseMaterial())
            DestroySingleObject(fallback);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        GetRenderBufferManager().Cleanup();
        if (ownsPool)
            RenderBufferManager::CleanupRenderBufferManager();
    }
}
} // namespace
