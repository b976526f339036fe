// A lightmapped plane drawn by a camera through the forward loop on the
// OpenGL device: the lit shader's "LIGHTMAP_ON" variant reads "orvik_Lightmap"
// (the record the lightmap settings built for the renderer's static index)
// with the renderer's scale-offset. The frame matches a golden, and is the
// same through the device client with and without its render thread; a plane
// beside it without a lightmap draws with the plain variant.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullResults.h"
#include "Testing/CameraFrameTestSupport.h"
#include "Testing/LightTestSupport.h"
#include "Testing/LitPlanesTestSupport.h"
#include "Testing/LitSceneTestSupport.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
const int kSize = 96;
const int kTolerance = 4;
const int kMaxOff = 24;

struct LightmappedScene
{
    explicit LightmappedScene(LightTestScope& scope) : planes(scope, 1)
    {
        // Four columns: red, green, blue, white; drawn without filtering.
        lightmap = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
        lightmap->InitTexture(4, 4, kTexFormatRGBA32);
        const ColorRGBAf columns[4] = {ColorRGBAf(0.8f, 0.1f, 0.1f, 1), ColorRGBAf(0.1f, 0.8f, 0.1f, 1), ColorRGBAf(0.1f, 0.1f, 0.8f, 1),
                                       ColorRGBAf(0.8f, 0.8f, 0.8f, 1)};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                lightmap->SetPixel(0, x, y, columns[x]);
        lightmap->SetFilterMode(0);
        lightmap->Apply(false, false);

        settings = static_cast<LightmapSettings*>(Object::Produce(CLASS_LightmapSettings, 0, kMemBaseObject, kCreateRegistered));
        LightmapSettings::Lightmaps list(kMemTempAlloc);
        list.resize_initialized(1, LightmapData());
        list[0].m_Lightmap.SetInstanceID(lightmap->GetInstanceID());
        settings->SetLightmaps(list);
        savedSettings = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);

        // The left plane reads the middle half of the lightmap's columns
        // (green, blue); the right one is not lightmapped.
        Add(Vector3f(-0.6f, 0, 0), 0, Vector4f(0.5f, 1.0f, 0.25f, 0.0f));
        Add(Vector3f(0.6f, 0, 0), 0xFFFF, Vector4f(1, 1, 0, 0));

        planes.Finish();
    }
    ~LightmappedScene()
    {
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, savedSettings);
        planes.Release();
        DestroySingleObject(settings);
        DestroySingleObject(lightmap);
    }
    void Add(const Vector3f& position, int lightmapIndex, const Vector4f& scaleOffset)
    {
        planes.Add(position, lightmapIndex, scaleOffset, kStaticLightmap);
    }
    std::vector<uint8_t> Draw() { return planes.Draw(kSize); }

    LitPlanesScene planes;
    Texture2D* lightmap = nullptr;
    LightmapSettings* settings = nullptr;
    Object* savedSettings = nullptr;
};

class LightmapGLTest : public LightGLFixture<kSize>
{
};

TEST_F(LightmapGLTest, ALightmappedPlaneReadsItsLightmapWithItsScaleOffsetDirectlyAndThroughTheClient)
{
    const std::vector<uint8_t> direct = DrawDirectlyAndThroughClient(
        [this]
        {
            LightmappedScene scene(*m_Scope);
            return scene.Draw();
        });
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/LightmappedPlane.png", direct.data(), kSize, kSize, kTolerance, kMaxOff);
}
} // namespace
