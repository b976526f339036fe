// The demo game's render texture and cubemap, the built-in textures and the
// device's re-creation, in the running player core on the GL device: the
// render texture loads at its stored size and formats and is drawn into and
// sampled; the mip-mapped cubemap draws like the cubemap golden; the
// samplers of the built-in slots "white", "bump", "blackCube" and an empty 2D
// slot show their colours; and after RecreateGfxDevice (the device destroyed
// and made again in the process) the meshes, a readable and a non-readable
// texture, the render texture and a global texture property give the same
// frames. One player start per process: a program of its own, run once with
// the batch player's device and once with a render thread.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Camera/GfxDeviceRecreate.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerScreenSetup.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoGameTextures.h"
#include "Tools/DemoGame/DemoGameWriter.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"
#include "Tools/DemoGame/DemoMeshes.h"

namespace
{
// The slot frame holds 4 x 2 cells of 32 pixels, so 128 x 64. CellCentre finds its pixels from
// kCell and kSlotsWidth, and DrawFrames places the quads by quarters and halves of clip space; a
// change to one of these needs the others changed too.
const int kSlotsWidth = 128;
const int kSlotsHeight = 64;
const int kCell = 32;
const int kCubeFrame = 64;
const int kMeshFrame = 96;

// Cell c of a 4 x 2 grid shows sampler c; the built-in slots first.
const char* const kSlotsProgram = "!!GLSL\n"
                                  "varying vec3 uvc;\n"
                                  "#ifdef VERTEX\n"
                                  "void main() { gl_Position = gl_Vertex; uvc = gl_MultiTexCoord0.xyz; }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "uniform sampler2D white;\n"
                                  "uniform sampler2D bump;\n"
                                  "uniform samplerCube blackCube;\n"
                                  "uniform sampler2D _EmptySlot;\n"
                                  "uniform sampler2D _GlobalTex;\n"
                                  "uniform sampler2D _HiddenTex;\n"
                                  "uniform sampler2D _TargetTex;\n"
                                  "void main() {\n"
                                  "  vec2 uv = uvc.xy; float cell = uvc.z; vec4 c;\n"
                                  "  if (cell < 0.5) c = texture2D(white, uv);\n"
                                  "  else if (cell < 1.5) c = texture2D(bump, uv);\n"
                                  "  else if (cell < 2.5) c = textureCube(blackCube, vec3(1.0, uv * 2.0 - 1.0)) + vec4(0.25);\n"
                                  "  else if (cell < 3.5) c = texture2D(_EmptySlot, uv);\n"
                                  "  else if (cell < 4.5) c = texture2D(_GlobalTex, uv);\n"
                                  "  else if (cell < 5.5) c = texture2D(_HiddenTex, uv);\n"
                                  "  else c = texture2D(_TargetTex, uv);\n"
                                  "  gl_FragColor = vec4(c.rgb, 1.0);\n"
                                  "}\n"
                                  "#endif\n";
// Drawn over the left half of the demo's render texture. ExpectSlotColours looks for its red and
// green there: 0.2 * 255 = 51 and 0.9 * 255 = 229.5, read as 230.
const char* const kSolidProgram = "!!GLSL\n"
                                  "#ifdef VERTEX\n"
                                  "void main() { gl_Position = gl_Vertex; }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "void main() { gl_FragColor = vec4(0.2, 0.9, 0.4, 1.0); }\n"
                                  "#endif\n";
// Red follows u and green follows v, so the corner coordinates given to DrawPolygons decide the
// colours of the triangle.
const char* const kGradientProgram = "!!GLSL\n"
                                     "varying vec2 uv;\n"
                                     "#ifdef VERTEX\n"
                                     "void main() { gl_Position = gl_Vertex; uv = gl_MultiTexCoord0.xy; }\n"
                                     "#endif\n"
                                     "#ifdef FRAGMENT\n"
                                     "void main() { gl_FragColor = vec4(uv.x, uv.y, 0.25, 1.0); }\n"
                                     "#endif\n";
// Shows a render texture unchanged; the sheet passed with the draw decides which one _MainTex is.
const char* const kSampleProgram = "!!GLSL\n"
                                   "varying vec2 uv;\n"
                                   "#ifdef VERTEX\n"
                                   "void main() { gl_Position = gl_Vertex; uv = gl_MultiTexCoord0.xy; }\n"
                                   "#endif\n"
                                   "#ifdef FRAGMENT\n"
                                   "uniform sampler2D _MainTex;\n"
                                   "void main() { gl_FragColor = texture2D(_MainTex, uv); }\n"
                                   "#endif\n";
// The three texture coordinates are used as a direction. Callers give all four corners of a quad
// the same one, so a cell samples a single point of the cubemap.
const char* const kCubeProgram = "!!GLSL\n"
                                 "varying vec3 dir;\n"
                                 "#ifdef VERTEX\n"
                                 "void main() { gl_Position = gl_Vertex; dir = gl_MultiTexCoord0.xyz; }\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "uniform samplerCube _Cube;\n"
                                 "void main() { gl_FragColor = textureCube(_Cube, dir); }\n"
                                 "#endif\n";

// Quads of (x0, y0, size x, size y) in clip space with three texture
// coordinates per corner (u, v and w for each corner).
struct Quad
{
    // The corner with the smallest x and y, then the size. Clip space runs from -1 to 1, so a quad
    // over the whole frame has size 2 x 2.
    float x0, y0, w, h;
    // Corners in the order (x0, y0), (x0 + w, y0), (x0 + w, y0 + h), (x0, y0 + h), which is the
    // order DrawQuads builds its polygon in.
    float uvw[4][3];
};

// The programs of a frame, deleted once it is read back (a render thread may
// still use them until then).
std::vector<Kromel::SubProgram*> s_FramePrograms;

// Convex polygons of corners (x, y in clip space; u, v, w texture
// coordinates), each drawn as a fan.
struct Corner
{
    // Five floats here but six in the vertex buffer: DrawPolygons puts a zero z between y and u.
    float x, y, u, v, w;
};

// Compiles the source, gathers all polygons into one vertex and one index buffer and issues a
// single indexed draw into the active target. The caller has begun the frame and set up clip
// space, and must finish with ReadFrame, which deletes the program made here.
void DrawPolygons(GfxDevice& device, const char* source, const Kromel::PropertySheet& sheet,
                  const std::vector<std::vector<Corner>>& polygons)
{
    Kromel::SubProgram* program = ORVIK_NEW(Kromel::SubProgram, kMemShader)(source, nullptr);
    // Listed before the compile check, so that ReadFrame also deletes a program that failed to
    // compile and made this function return early.
    s_FramePrograms.push_back(program);
    program->EnsureCompiled();
    ASSERT_NE(nullptr, program->GetGpuProgram());
    // One program object holds both stages, built from the VERTEX and FRAGMENT parts of the same
    // source, so only the vertex entry is filled.
    Kromel::SubProgram* subprograms[kShaderTypeCount] = {};
    subprograms[kShaderVertex] = program;
    GraphicsHelper::SetShaders(device, subprograms, &sheet, Kromel::GetSharedPassContext());
    std::vector<float> corners;
    std::vector<uint16_t> triangles;
    for (const std::vector<Corner>& polygon : polygons)
    {
        // The index of this polygon's first corner, at six floats per corner. Indices are 16 bits
        // wide, so one call can address at most 65536 corners.
        const uint16_t base = static_cast<uint16_t>(corners.size() / 6);
        for (const Corner& c : polygon)
            corners.insert(corners.end(), {c.x, c.y, 0, c.u, c.v, c.w});
        // A fan around the first corner: n corners give n - 2 triangles. The second quad of a call
        // has base 4 and gives (4, 5, 6) and (4, 6, 7). A polygon with fewer than three corners
        // adds no triangle.
        for (size_t i = 1; i + 1 < polygon.size(); ++i)
            triangles.insert(triangles.end(), {base, uint16_t(base + i), uint16_t(base + i + 1)});
    }
    VertexBuffer* vertices = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, corners.size() * 4, corners.data(), 0);
    IndexBuffer* indices = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(indices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, triangles.size() * 2, triangles.data(), 0);
    VertexChannelsInfo info;
    // Position in bytes 0 to 11 and texture coordinate in bytes 12 to 23 of each vertex. These
    // offsets, the stride of 24 and the division by 6 all follow from the six floats inserted
    // above and have to change together.
    info[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
    info[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kFormatFloat32, 3};
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 24;
    DrawBuffersRange range;
    // For the seven quads of the slot frame this is 42 indices over 28 vertices.
    range.indexCount = static_cast<uint32_t>(triangles.size());
    range.vertexCount = static_cast<uint32_t>(corners.size() / 6);
    device.DrawBuffers(indices, &stream, 1, &range, 1, device.GetVertexDeclaration(info), program->GetChannels());
    // The buffers are given back right after the draw call, while the program has to wait in
    // s_FramePrograms until the frame is read.
    device.DeleteVertexBuffer(vertices);
    device.DeleteIndexBuffer(indices);
}

// Turns each quad into a four-corner polygon and sends them all in one draw, so they share one
// program and one property sheet.
void DrawQuads(GfxDevice& device, const char* source, const Kromel::PropertySheet& sheet, const std::vector<Quad>& quads)
{
    std::vector<std::vector<Corner>> polygons;
    for (const Quad& q : quads)
    {
        const float xs[4] = {q.x0, q.x0 + q.w, q.x0 + q.w, q.x0}, ys[4] = {q.y0, q.y0, q.y0 + q.h, q.y0 + q.h};
        std::vector<Corner> polygon;
        for (int k = 0; k < 4; ++k)
            polygon.push_back(Corner{xs[k], ys[k], q.uvw[k][0], q.uvw[k][1], q.uvw[k][2]});
        polygons.push_back(polygon);
    }
    DrawPolygons(device, source, sheet, polygons);
}

// Maps the full 0 to 1 range of u and v over the quad. The cell number is the same at every
// corner, so interpolation leaves it constant, and the slot program can choose its sampler by
// comparing with halves (cell 2 lies between 1.5 and 2.5).
Quad FlatQuad(float x0, float y0, float w, float h, float cell)
{
    return Quad{x0, y0, w, h, {{0, 0, cell}, {1, 0, cell}, {1, 1, cell}, {0, 1, cell}}};
}

// Ends a frame begun by the caller. The order matters: the pixels are captured while the frame is
// open, then the frame ends, and only then are the programs deleted. The result has four bytes per
// pixel, with the row at clip-space y = -1 first.
std::vector<uint8_t> ReadFrame(GfxDevice& device, int width, int height)
{
    std::vector<uint8_t> frame(size_t(width) * height * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, width, height, frame.data()));
    device.EndFrame();
    for (Kromel::SubProgram* program : s_FramePrograms)
        ORVIK_DELETE(program, kMemShader);
    s_FramePrograms.clear();
    return frame;
}

// Objects that are not NamedObjects are left out, and when two share a name the one found last
// stays. The test asks for CLASS_Texture and finds render textures, cubemaps and 2D textures
// alike, so derived classes are included.
std::map<std::string, Object*> ObjectsByName(int classID)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(classID, &objects, false);
    std::map<std::string, Object*> named;
    for (Object* object : objects)
        if (NamedObject* n = dynamic_cast<NamedObject*>(object))
            named[n->GetName()] = object;
    return named;
}

// Makes a square texture that the caller has to destroy with DestroySingleObject. The size and
// dimension are set before the texture is first made active.
RenderTexture* NewRenderTexture(const char* name, int size, TextureDimension dimension)
{
    RenderTexture* rt = static_cast<RenderTexture*>(Object::Produce(CLASS_RenderTexture, 0, kMemBaseObject, kCreateRegistered));
    rt->SetName(name);
    rt->AwakeFromLoad(kAwakeCreatedFromCode);
    rt->SetWidth(size);
    rt->SetHeight(size);
    rt->SetDimension(dimension);
    rt->SetFilterMode(0);
    return rt;
}

// What DrawFrames produces in one run. The test keeps one from before the device is made again and
// one from after it, and compares them member by member.
struct Frames
{
    std::vector<uint8_t> slots, cube, meshes;
};

// Every demo mesh, shaded by its normals, through the player's device (the
// meshes' buffers are its own).
std::vector<uint8_t> DrawMeshes()
{
    // This function opens and closes a frame of its own, so it must not be called while another
    // frame is open.
    GfxDevice& device = GetGfxDevice();
    BeginClipSpaceFrame(device, kMeshFrame);
    // The blend state is set explicitly, so the picture does not depend on what the player's last
    // frame left behind.
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
    Kromel::SubProgram* program = ORVIK_NEW(Kromel::SubProgram, kMemShader)(kNormalShadeProgram, nullptr);
    program->EnsureCompiled();
    Kromel::SubProgram* subprograms[kShaderTypeCount] = {};
    subprograms[kShaderVertex] = program;
    Kromel::PropertySheet sheet;
    GraphicsHelper::SetShaders(device, subprograms, &sheet, Kromel::GetSharedPassContext());
    const ChannelAssigns& channels = program->GetChannels();
    const std::map<std::string, Object*> meshes = ObjectsByName(CLASS_Mesh);
    // The fixed order of the name list, not the order in which the objects are found, decides the
    // drawing order, so both runs draw the meshes alike.
    for (const char* name : DemoMeshes::kNames)
    {
        auto found = meshes.find(name);
        EXPECT_NE(found, meshes.end()) << name;
        // A missing mesh is recorded as a failure and skipped, so the others are still drawn and
        // checked.
        if (found == meshes.end())
            continue;
        Mesh* mesh = static_cast<Mesh*>(found->second);
        // The buffers are asked for by the channels the program reads, which is why the program is
        // compiled before this loop.
        const MeshBuffers buffers = mesh->GetMeshBuffers(channels.GetTargetMap());
        EXPECT_NE(nullptr, buffers.declaration) << name;
        if (buffers.declaration == nullptr)
            continue;
        // Submeshes share the mesh's buffers and differ only in the range they draw.
        for (uint32_t i = 0; i < mesh->GetSubMeshCount(); ++i)
        {
            const DrawBuffersRange range = mesh->GetSubMeshDrawBuffersRange(int(i), false);
            device.DrawBuffers(buffers.indexBufferHandle, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration, channels);
        }
    }
    std::vector<uint8_t> frame(kMeshFrame * kMeshFrame * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kMeshFrame, kMeshFrame, frame.data()));
    device.EndFrame();
    // Deleted here and not through s_FramePrograms, because this function reads back its own frame
    // and never calls ReadFrame.
    ORVIK_DELETE(program, kMemShader);
    return frame;
}

// The three frames, drawn through the player's device (with a render thread
// behind it when the client is threaded).
Frames DrawFrames(RenderTexture& target, Texture& hidden, Cubemap& cube)
{
    Frames frames;
    // Comes first because it has its own frame; the render texture and the slots are then drawn
    // together in a second frame and the cubemap in a third.
    frames.meshes = DrawMeshes();
    GfxDevice& device = GetGfxDevice();
    const Kromel::PropertySheet none;

    // Into the render texture: a clear and a quad over its left half.
    device.BeginFrame();
    EXPECT_TRUE(RenderTexture::SetActive(&target));
    // Clip space is set up again after each change of target, since the render texture (64 x 32)
    // and the slot frame (128 x 64) differ in size.
    SetUpClipSpace(device, target.GetWidth(), target.GetHeight());
    device.Clear(kGfxClearAll, ColorRGBAf(0.8f, 0.3f, 0.1f, 1.0f), 1.0f, 0);
    // From x = -1 with width 1, so it covers the left half and the right half keeps the clear
    // colour. ExpectSlotColours checks both halves.
    DrawQuads(device, kSolidProgram, none, {FlatQuad(-1, -1, 1, 2, 0)});
    // The target is released before the slot pass samples it: reading a texture that is still
    // being rendered into is undefined in GL.
    RenderTexture::SetActive(nullptr);

    SetUpClipSpace(device, kSlotsWidth, kSlotsHeight);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f), 1.0f, 0);
    Kromel::PropertySheet material;
    // The only texture this sheet supplies. _GlobalTex and _TargetTex come from the properties the
    // test sets once before the first run, and _EmptySlot is set nowhere, so that it shows the
    // default texture.
    material.SetTexture(Kromel::FastPropertyName("_HiddenTex").index, &hidden);
    std::vector<Quad> quads;
    // Columns come from cell % 4 and rows from the integer division cell / 4: cell 5 starts at
    // (-0.5, 0). Seven of the eight cells are drawn, and the last keeps the clear colour.
    for (int cell = 0; cell < 7; ++cell)
        quads.push_back(FlatQuad(-1.0f + 0.5f * (cell % 4), -1.0f + (cell / 4), 0.5f, 1.0f, static_cast<float>(cell)));
    DrawQuads(device, kSlotsProgram, material, quads);
    frames.slots = ReadFrame(device, kSlotsWidth, kSlotsHeight);
    // The sheet refers to the texture until the frame that uses it has been read, so it is cleaned
    // up only now.
    material.MainThreadCleanup();

    // The cubemap along the axes and diagonals, as the cubemap golden shows.
    device.BeginFrame();
    SetUpClipSpace(device, kCubeFrame, kCubeFrame);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f), 1.0f, 0);
    Kromel::PropertySheet cubeSheet;
    cubeSheet.SetTexture(Kromel::FastPropertyName("_Cube").index, &cube);
    // The six axes, the eight diagonals, then two directions a little off an axis or an edge.
    const float directions[16][3] = {{1, 0, 0},   {-1, 0, 0},   {0, 1, 0},       {0, -1, 0},     {0, 0, 1},   {0, 0, -1},
                                     {1, 1, 1},   {-1, 1, 1},   {1, -1, 1},      {1, 1, -1},     {-1, -1, 1}, {-1, 1, -1},
                                     {1, -1, -1}, {-1, -1, -1}, {0.2f, 1, 0.1f}, {1, 0.1f, 0.9f}};
    std::vector<Quad> cells;
    for (int cell = 0; cell < 16; ++cell)
    {
        const float* d = directions[cell];
        // Cells of 0.5 x 0.5 in clip space, 16 pixels wide in the 64-pixel frame. The coordinates
        // start at zero and are filled in below.
        cells.push_back(Quad{-1.0f + 0.5f * (cell % 4), -1.0f + 0.5f * (cell / 4), 0.5f, 0.5f, {}});
        for (int k = 0; k < 4; ++k)
            for (int a = 0; a < 3; ++a)
                cells.back().uvw[k][a] = d[a];
    }
    DrawQuads(device, kCubeProgram, cubeSheet, cells);
    frames.cube = ReadFrame(device, kCubeFrame, kCubeFrame);
    cubeSheet.MainThreadCleanup();
    return frames;
}

// The frames of the render-texture goldens of the graphics tests, drawn
// through the player's device: a gradient triangle drawn into a plain and a
// 4-sample 64 x 64 texture and both sampled; each face of a 16 x 16 cube
// texture cleared through SetActive(rt, 0, face) and sampled along the axes.
void DrawRenderTextureGoldens(std::vector<uint8_t>& plainAndResolved, std::vector<uint8_t>& cubeFaces)
{
    GfxDevice& device = GetGfxDevice();
    // The window rectangle follows the size of the frame being drawn, 128 x 64 and then 48 x 32.
    // It is restored at the end, since the player's loop and DrawFrames run again after this
    // function.
    const Rectf savedWindow = GetRenderManager().GetWindowRect();
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 64.0f));
    RenderTexture* plain = NewRenderTexture("Plain", 64, kTexDim2D);
    RenderTexture* antiAliased = NewRenderTexture("AntiAliased", 64, kTexDim2D);
    antiAliased->SetAntiAliasing(4);
    const Kromel::PropertySheet none;
    device.BeginFrame();
    for (RenderTexture* rt : {plain, antiAliased})
    {
        EXPECT_TRUE(RenderTexture::SetActive(rt));
        SetUpClipSpace(device, 64, 64);
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.6f, 1.0f), 1.0f, 0);
        // The lower left corner has neither red nor green, the lower right is full red and the top
        // one full green, with a constant blue of 0.25.
        DrawPolygons(device, kGradientProgram, none, {{{-0.8f, -0.8f, 0, 0, 0}, {0.8f, -0.8f, 1, 0, 0}, {-0.3f, 0.8f, 0, 1, 0}}});
    }
    // Both textures are sampled only after this switch. A sampler2D cannot read a multi-sampled
    // surface, so the right half of the frame shows the resolved picture of the 4-sample texture.
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    SetUpClipSpace(device, 128, 64);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f), 1.0f, 0);
    Kromel::PropertySheet left, right;
    left.SetTexture(Kromel::FastPropertyName("_MainTex").index, plain);
    right.SetTexture(Kromel::FastPropertyName("_MainTex").index, antiAliased);
    // Both draws use the name _MainTex, so each needs its own sheet and its own call.
    DrawQuads(device, kSampleProgram, left, {FlatQuad(-1, -1, 1, 2, 0)});
    DrawQuads(device, kSampleProgram, right, {FlatQuad(0, -1, 1, 2, 0)});
    plainAndResolved = ReadFrame(device, 128, 64);
    left.MainThreadCleanup();
    right.MainThreadCleanup();

    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 48.0f, 32.0f));
    RenderTexture* cube = NewRenderTexture("CubeTarget", 16, kTexDimCUBE);
    // One colour per face, in the order of the directions in axes below: +X red, -X cyan, +Y
    // green, -Y magenta, +Z blue, -Z yellow. Cell n therefore shows colors[n], and two faces
    // swapped on the way would show as swapped cells.
    const ColorRGBAf colors[6] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 1, 1), ColorRGBAf(0, 1, 0, 1),
                                  ColorRGBAf(1, 0, 1, 1), ColorRGBAf(0, 0, 1, 1), ColorRGBAf(1, 1, 0, 1)};
    device.BeginFrame();
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_TRUE(RenderTexture::SetActive(cube, 0, static_cast<CubemapFace>(face)));
        // A clear needs no geometry, so clip space is not set up for the faces.
        device.Clear(kGfxClearAll, colors[face], 1.0f, 0);
    }
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    SetUpClipSpace(device, 48, 32);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f), 1.0f, 0);
    Kromel::PropertySheet cubeSheet;
    cubeSheet.SetTexture(Kromel::FastPropertyName("_Cube").index, cube);
    const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Quad> cells;
    for (int face = 0; face < 6; ++face)
    {
        // Three columns and two rows: a width of 2/3 in clip space is 16 of the 48 pixels, and a
        // height of 1 is 16 of the 32. Face 4 starts at (-1/3, 0).
        cells.push_back(Quad{-1.0f + (2.0f / 3.0f) * (face % 3), -1.0f + (face / 3), 2.0f / 3.0f, 1.0f, {}});
        for (int k = 0; k < 4; ++k)
            for (int a = 0; a < 3; ++a)
                cells.back().uvw[k][a] = axes[face][a];
    }
    DrawQuads(device, kCubeProgram, cubeSheet, cells);
    cubeFaces = ReadFrame(device, 48, 32);
    cubeSheet.MainThreadCleanup();
    // Destroyed only after the frames are read and the sheets that refer to them are cleaned up.
    for (RenderTexture* rt : {plain, antiAliased, cube})
        DestroySingleObject(rt);
    GetRenderManager().SetWindowRect(savedWindow);
}

// Points at the four bytes of a cell's middle pixel. Cell 6 gives x = 2 * 32 + 16 = 80 and y = 32
// + 16 = 48, so byte (48 * 128 + 80) * 4 = 24896. The pointer goes into the caller's frame and is
// valid only as long as that vector is.
const uint8_t* CellCentre(const std::vector<uint8_t>& frame, int cell)
{
    const int x = (cell % 4) * kCell + kCell / 2, y = (cell / 4) * kCell + kCell / 2;
    return frame.data() + (size_t(y) * kSlotsWidth + x) * 4;
}

// Called on the frames from before and after the device's re-creation; the text passed in tells
// the two apart in a failure.
void ExpectSlotColours(const std::vector<uint8_t>& frame, const char* when)
{
    // white, bump, black cube + 0.25, the default 2D texture.
    const int expected[4][3] = {{255, 255, 255}, {127, 127, 255}, {64, 64, 64}, {128, 128, 128}};
    // A difference of 1 is allowed for rounding: the black cube's cell has 0.25 added in the
    // program, and 0.25 * 255 = 63.75 is expected as 64.
    for (int cell = 0; cell < 4; ++cell)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[cell][c], CellCentre(frame, cell)[c], 1) << when << " cell " << cell << " channel " << c;
    // The global and the non-readable texture show their patterns, not an
    // unbound sampler's black.
    for (int cell : {4, 5})
        EXPECT_GT(CellCentre(frame, cell)[0] + CellCentre(frame, cell)[1] + CellCentre(frame, cell)[2], 60) << when << " cell " << cell;
    // The render texture's right half keeps the clear colour, its left half the quad.
    const uint8_t* right = CellCentre(frame, 6) + 8 * 4;
    // The 64-pixel-wide texture is shown in a 32-pixel cell, so each half takes 16 pixels and a
    // step of 8 from the centre lands in the middle of a half: x = 72 on the left and 88 on the
    // right. On the right, 0.8 * 255 = 204 and 0.3 * 255 = 76.5, read as 77.
    const uint8_t* left = CellCentre(frame, 6) - 8 * 4;
    EXPECT_NEAR(204, right[0], 1) << when;
    EXPECT_NEAR(77, right[1], 1) << when;
    EXPECT_NEAR(51, left[0], 1) << when;
    EXPECT_NEAR(230, left[1], 1) << when;
}

// Both frames must have the given size at four bytes per pixel, as ReadFrame and DrawMeshes return
// them.
int PixelsOff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height)
{
    return CountPixelsOff(RGBAPicture{width, height, a}, b.data(), width, height, 0);
}
} // namespace

TEST(DemoRenderTextures, LoadDrawAndSurviveTheDeviceRecreation)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-render-textures");
    const std::string data = AppendPathName(root, "Data");
    // The child is forked before this process starts the engine, so at that moment there is no
    // render thread, which a fork would not carry over.
    ASSERT_TRUE(WriteDemoGameInChild(data));

    // "mt": a client with a render thread; else the device itself.
    const char* threading = std::getenv("ORVIK_TEST_GFX_THREADING");
    // An unset variable, or a value other than "mt", selects the direct mode. The null check comes
    // first because a std::string cannot be built from a null pointer.
    const bool threaded = threading != nullptr && std::string(threading) == "mt";
    // Has to be set before the player core starts, since that is where the device is made.
    g_ForcedGfxThreadingMode = threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeDirect;
    LogCapture log;
    ASSERT_TRUE(StartDemoPlayerCore(data, root));
    EXPECT_EQ(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeDirect, GetGfxThreadingMode());
    // The real device is asked for, as in threaded mode the player draws through a client in front
    // of it.
    ASSERT_NE(nullptr, dynamic_cast<GfxDeviceGL*>(&GetRealGfxDevice()));

    const std::map<std::string, Object*> textures = ObjectsByName(CLASS_Texture);
    // Asserted by name first, because the at() calls below throw when a name is missing.
    ASSERT_EQ(1u, textures.count("DemoRenderTexture"));
    ASSERT_EQ(1u, textures.count("DemoCubemap"));
    ASSERT_EQ(1u, textures.count("DemoRGBA32"));
    ASSERT_EQ(1u, textures.count("DemoRGB24"));
    RenderTexture& target = *dynamic_cast<RenderTexture*>(textures.at("DemoRenderTexture"));
    Cubemap& cube = *dynamic_cast<Cubemap*>(textures.at("DemoCubemap"));
    Texture2D& readable = *dynamic_cast<Texture2D*>(textures.at("DemoRGBA32"));
    Texture2D& hidden = *dynamic_cast<Texture2D*>(textures.at("DemoRGB24"));
    EXPECT_EQ(64, target.GetWidth());
    EXPECT_EQ(32, target.GetHeight());
    EXPECT_EQ(kRTFormatARGB32, target.GetColorFormat());
    EXPECT_EQ(kDepthFormat16, target.GetDepthFormat());
    EXPECT_EQ(2, target.GetAntiAliasing());
    EXPECT_EQ(4, cube.CountMipmaps());
    EXPECT_EQ(6, cube.GetImageCount());
    // This texture keeps no pixels in main memory, which makes it the harder case for the
    // re-creation: its contents cannot simply be uploaded again from the object.
    EXPECT_FALSE(hidden.HasTextureData());

    // Set once and not repeated after the re-creation, so cells 4 and 6 of the second run also
    // show that global properties still lead to the right textures.
    Kromel::GetSharedPassContext().properties.SetTexture(Kromel::FastPropertyName("_GlobalTex").index, &readable);
    target.SetGlobalProperty(Kromel::FastPropertyName("_TargetTex"));

    const Frames before = DrawFrames(target, hidden, cube);
    // The drawing itself has made the texture on the device, at its stored size.
    EXPECT_TRUE(target.IsCreated());
    EXPECT_EQ(64, target.GetWidth());
    ExpectSlotColours(before.slots, "before");
    EXPECT_MATCHES_GOLDEN("Runtime/Graphics/Tests/Data/CubemapAxesGolden.png", before.cube.data(), kCubeFrame, kCubeFrame, 3, 0);
    EXPECT_MATCHES_GOLDEN("Tools/DemoGame/Tests/Data/DemoMeshesGolden.png", before.meshes.data(), kMeshFrame, kMeshFrame, 3, 24);

    // The render-texture goldens, pixel for pixel, through this device.
    std::vector<uint8_t> plainAndResolved, cubeFaces;
    // Its textures are made and destroyed within the call, so none of them is left when the device
    // is made again.
    DrawRenderTextureGoldens(plainAndResolved, cubeFaces);
    EXPECT_MATCHES_GOLDEN("Runtime/Graphics/Tests/Data/RenderTextureGolden.png", plainAndResolved.data(), 128, 64, 0, 0);
    EXPECT_MATCHES_GOLDEN("Runtime/Graphics/Tests/Data/CubeRenderTextureGolden.png", cubeFaces.data(), 48, 32, 0, 0);

    // The references to target, hidden and cube are used again afterwards: the texture objects
    // live on, and only what they hold on the device is replaced.
    RecreateGfxDevice();
    ASSERT_TRUE(IsGfxDevice());
    ASSERT_NE(nullptr, dynamic_cast<GfxDeviceGL*>(&GetRealGfxDevice()));
    EXPECT_FALSE(hidden.HasTextureData());
    // The player runs a whole frame on the new device before the comparison, so its own loop is
    // tried as well.
    PlayerLoop(true, true, nullptr);
    const Frames after = DrawFrames(target, hidden, cube);
    ExpectSlotColours(after.slots, "after");
    // No difference is allowed here, unlike in the cubemap and mesh goldens: both runs make the
    // same calls in the same process, so the pixels have to be equal.
    EXPECT_EQ(0, PixelsOff(before.slots, after.slots, kSlotsWidth, kSlotsHeight));
    EXPECT_EQ(0, PixelsOff(before.cube, after.cube, kCubeFrame, kCubeFrame));
    EXPECT_EQ(0, PixelsOff(before.meshes, after.meshes, kMeshFrame, kMeshFrame));
    EXPECT_EQ(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeDirect, GetGfxThreadingMode());
    // The demo's data has no built-in resources file and a few shaders that
    // are meant to fail; nothing else may go wrong.
    for (const std::string& line : log.Errors())
    {
        // A line passes when it contains at least one of the known fragments. The capture began
        // before the player core started, so errors from start-up, from both runs and from the
        // re-creation are all looked at.
        bool expected = false;
        for (const char* known :
             {"make the cursor", "Internal-ErrorShader", "Sprites-Default.mat", "Arial.ttf", "default shader is not loaded", "'Demo/"})
            expected = expected || line.find(known) != std::string::npos;
        EXPECT_TRUE(expected) << line;
    }
}
