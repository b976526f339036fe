// The demo game's textures end to end: the running player core loads the
// shared assets on the loading thread and uploads every texture to the GL
// device; each is drawn on a quad with a GLSL sampler (the 3D texture by its
// first slice) and the frame is compared with a PNG golden. A master-limit
// change with reload reads the non-readable texture again from its file and
// the frame stays the same. The default cursor reached the cursor table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/Linux/PlatformCursors.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerScreenSetup.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoGameWriter.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

namespace
{
const int kFrameWidth = 128;
const int kFrameHeight = 64;
const int kQuad = 32;

const char* const kProgram2D = "!!GLSL\n"
                               "varying vec2 uv;\n"
                               "#ifdef VERTEX\n"
                               "void main() { gl_Position = gl_Vertex; uv = gl_MultiTexCoord0.xy; }\n"
                               "#endif\n"
                               "#ifdef FRAGMENT\n"
                               "uniform sampler2D _MainTex;\n"
                               "void main() { gl_FragColor = texture2D(_MainTex, uv); }\n"
                               "#endif\n";
// The first slice: the middle of slice 0 of 8.
const char* const kProgram3D = "!!GLSL\n"
                               "varying vec2 uv;\n"
                               "#ifdef VERTEX\n"
                               "void main() { gl_Position = gl_Vertex; uv = gl_MultiTexCoord0.xy; }\n"
                               "#endif\n"
                               "#ifdef FRAGMENT\n"
                               "uniform sampler3D _Volume;\n"
                               "void main() { gl_FragColor = texture3D(_Volume, vec3(uv, 0.0625)); }\n"
                               "#endif\n";

// One quad at grid cell (column, row) of the frame, textured through the program.
void DrawTexturedQuad(GfxDeviceGL& device, const char* source, TextureID texture, TextureDimension dimension, int column, int row)
{
    CreateGpuProgramOutput output;
    GpuProgram* program = CreateGpuProgram(source, output);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    GpuProgramParameters& params = *output.GetParams();
    Kromel::PropertySheet material;
    std::vector<uint8_t> values(params.GetValuesSize() + 16);
    bool missing = false;
    params.PrepareValues(&material, Kromel::GetSharedPassContext(), values.data(), values.data(), nullptr, &missing);
    program->ApplyGpuProgram(params, values.data());
    device.SetTexture(kShaderFragment, 0, 0, texture, dimension, 0.0f);

    const float x0 = -1.0f + 2.0f * column * kQuad / kFrameWidth, x1 = x0 + 2.0f * kQuad / kFrameWidth;
    const float y0 = -1.0f + 2.0f * row * kQuad / kFrameHeight, y1 = y0 + 2.0f * kQuad / kFrameHeight;
    const float quad[20] = {x0, y0, 0, 0, 0, x1, y0, 0, 1, 0, x1, y1, 0, 1, 1, x0, y1, 0, 0, 1};
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    VertexBuffer* vertices = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(quad), quad, 0);
    IndexBuffer* indices = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(indices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(triangles), triangles, 0);
    VertexChannelsInfo info;
    info[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
    info[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kFormatFloat32, 2};
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 20;
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    device.DrawBuffers(indices, &stream, 1, &range, 1, device.GetVertexDeclaration(info), *output.GetChannelAssigns());
    device.DeleteVertexBuffer(vertices);
    device.DeleteIndexBuffer(indices);
    ORVIK_DELETE(program, kMemGfxDevice);
}

std::map<std::string, Texture*> TexturesByName()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_Texture, &objects, false);
    std::map<std::string, Texture*> textures;
    for (Object* object : objects)
        if (Texture* texture = dynamic_cast<Texture*>(object))
            textures[texture->GetName()] = texture;
    return textures;
}

std::vector<uint8_t> DrawEveryTexture(GfxDeviceGL& device)
{
    const std::map<std::string, Texture*> textures = TexturesByName();
    // The player's device (a client without a render thread in batch mode)
    // hands the context to the main thread while the test draws directly.
    GetGfxDevice().AcquireThreadOwnership();
    SetUpClipSpace(device, kFrameWidth, kFrameHeight);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f), 1.0f, 0);
    const char* const names[] = {"DemoRGBA32", "DemoRGB24", "DemoARGB4444", "DemoDXT1", "DemoDXT5", "DemoCursor"};
    int cell = 0;
    for (const char* name : names)
    {
        auto found = textures.find(name);
        EXPECT_NE(found, textures.end()) << name;
        if (found != textures.end())
            DrawTexturedQuad(device, kProgram2D, found->second->GetTextureID(), kTexDim2D, cell % 4, cell / 4);
        ++cell;
    }
    auto volume = textures.find("DemoVolume");
    EXPECT_NE(volume, textures.end());
    if (volume != textures.end())
        DrawTexturedQuad(device, kProgram3D, volume->second->GetTextureID(), kTexDim3D, cell % 4, cell / 4);
    device.UnbindObjects();
    std::vector<uint8_t> frame(kFrameWidth * kFrameHeight * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameWidth, kFrameHeight, frame.data()));
    GetGfxDevice().ReleaseThreadOwnership();
    return frame;
}
} // namespace

TEST(DemoGameTextures, EveryTextureDrawsAsThePictureAndSurvivesAReload)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-textures");
    const std::string data = AppendPathName(root, "Data");
    ASSERT_TRUE(WriteDemoGameInChild(data));

    LogCapture log;
    ASSERT_TRUE(StartDemoPlayerCore(data, root));
    for (const std::string& line : log.Errors())
        EXPECT_EQ(std::string::npos, line.find("exture")) << line;

    GfxDeviceGL* device = dynamic_cast<GfxDeviceGL*>(&GetRealGfxDevice());
    ASSERT_NE(nullptr, device);
    const std::map<std::string, Texture*> textures = TexturesByName();
    ASSERT_EQ(1u, textures.count("DemoRGB24"));
    Texture2D& unreadable = *static_cast<Texture2D*>(textures.at("DemoRGB24"));
    EXPECT_FALSE(unreadable.HasTextureData());
    EXPECT_TRUE(unreadable.IsUploaded());
    ASSERT_EQ(1u, textures.count("DemoSparse"));
    EXPECT_EQ(1000, textures.at("DemoSparse")->GetDataWidth());

    const std::vector<uint8_t> frame = DrawEveryTexture(*device);
    EXPECT_MATCHES_GOLDEN("Tools/DemoGame/Tests/Data/DemoGameTextures.png", frame.data(), kFrameWidth, kFrameHeight, 3, 16);

    // Reloaded from its file: the pixels are back in memory only while the
    // upload runs; the picture does not change (the quads sample levels the
    // limit keeps).
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_TRUE(unreadable.IsUploaded());
    EXPECT_FALSE(unreadable.HasTextureData());
    const std::vector<uint8_t> again = DrawEveryTexture(*device);
    EXPECT_EQ(0, CountPixelsOff(RGBAPicture{kFrameWidth, kFrameHeight, frame}, again.data(), kFrameWidth, kFrameHeight, 0));
    Texture::SetMasterTextureLimit(0, true);

    // The default cursor: the player settings named the demo's cursor texture.
    PlayerSettings& settings = GetPlayerSettings();
    Object* cursor = InstanceIDToObject(settings.defaultCursor.GetInstanceID());
    ASSERT_NE(nullptr, cursor);
    EXPECT_STREQ("DemoCursor", static_cast<Texture2D*>(cursor)->GetName());
}
