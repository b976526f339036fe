// Reflection probes on the OpenGL device: a realtime probe in a room of six
// coloured walls captured over its time-sliced jobs, and a partial capture
// that keeps the faces it does not render. The pictures match a golden and
// are the same directly and through the device client with and without its
// render thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Camera/ProbeRenderer.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/Tests/CameraGLFixture.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/SettingsTestSupport.h"

namespace reflectionprobegl
{
// Draws small scenes on a real device and compares the pixels read back with golden pictures and
// with colours worked out by hand. Each test hands DrawEverywhere a lambda that builds its scene,
// renders it, tears it down and returns the pixels; the picture that comes back is checked after
// that. The lambda runs for more than one device, so it must give up what it made on a device
// before it returns, which for the room is the work of ProbeRoom's destructor. Six cube faces
// travel as one strip, written by ReadFaces and indexed by StripPixel, so those two must agree on
// its layout.
const int kFace = 16;
const int kFrame = 48;

// The built-in reflective shader: the two probe cubes the render loop binds,
// read along the reflected view ray (box-projected when the entry asks for
// it) and blended by the first entry's weight.
std::string ReflectiveShaderSource()
{
    // A file that cannot be opened gives an empty string here, not an error; the sphere test
    // checks for that before it uses the source.
    std::ifstream in(SourceTreePath("Tools/BuiltinResources/Orvik-Reflective.shader"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A sphere of radius 0.5 with normals.
void BuildSphere(Mesh& mesh)
{
    // The grid has 13 rows of 17 vertices, 221 in all, well inside 16-bit indices. The last column
    // repeats the first at a full turn, so the quads close around the seam without wrapping an
    // index.
    const int rings = 12, segments = 16;
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    for (int r = 0; r <= rings; ++r)
    {
        const float theta = 3.14159265f * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 6.2831853f * float(s) / float(segments);
            // The vector has length one by construction, so it serves as the normal and, halved,
            // as the position. Rows 0 and 12 collapse to the two poles on the Y axis.
            const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            normals.push_back(n);
            positions.push_back(n * 0.5f);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            // Vertex a is at row r and column s, and b is one row further. For r = 1 and s = 2, a
            // is 19 and b is 36, and the quad becomes the triangles 19, 36, 20 and 20, 36, 37.
            const uint16_t a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + segments + 1);
            const uint16_t quad[6] = {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)};
            indices.insert(indices.end(), quad, quad + 6);
        }
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetNormals(normals.data(), normals.size());
    mesh.SetIndices(indices.data(), indices.size(), 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
}

// A 4 x 4 cube of one colour per face.
Cubemap* MakeFaceColouredCube(const ColorRGBAf (&faces)[6])
{
    // The caller owns the cube and has to destroy it; the sphere test does so at the end of its
    // scene.
    Cubemap* cube = static_cast<Cubemap*>(Object::Produce(CLASS_Cubemap, 0, kMemBaseObject, kCreateRegistered));
    cube->InitTexture(4, 4, kTexFormatARGB32);
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                cube->SetPixel(f, x, y, faces[f]);
    cube->Apply(false, false);
    return cube;
}

// Gives the largest difference between two bytes at the same place. Pictures of different size
// give 256, one more than two bytes can differ, so they fail any tolerance; two empty pictures
// give 0.
int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

// The cube blend, blur and copy shaders the probes' blur and copies use.
// The cube utility keeps its materials for the whole run, so the shaders
// live as long as the program; their programs belong to a device, so each
// device's scene loads them again.
struct ProgramShader
{
    // The struct has no destructor on purpose of its use: the vector below copies its elements out
    // of an initializer list, and the copies share one shader pointer. Destroying the shader with
    // a struct would leave the copy in the vector pointing at nothing.
    explicit ProgramShader(const char* path)
    {
        std::ifstream in(SourceTreePath(path));
        std::stringstream text;
        text << in.rdbuf();
        source = text.str();
        shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(source);
    }
    std::string source;
    Shader* shader;
};

// The shaders are made on the first call, so the object system must be up by then. Later calls
// return the same three.
std::vector<ProgramShader>& CubeShaders()
{
    static std::vector<ProgramShader> s_Shaders{ProgramShader("Tools/BuiltinResources/Hidden-CubeBlend.shader"),
                                                ProgramShader("Tools/BuiltinResources/Hidden-CubeBlur.shader"),
                                                ProgramShader("Runtime/Shaders/Kromel/Tests/Data/Corpus/Builtin/Hidden-CubeCopy.shader")};
    return s_Shaders;
}

// Every cube shader loaded so far (the cube utility may hold materials of
// another test's copies) compiles its programs again for the current device.
void ReloadCubeShaders()
{
    // Called for its side effect: the three shaders must exist before the search below, or a first
    // run would not find them.
    CubeShaders();
    std::vector<Object*> shaders;
    Object::FindObjectsOfType(CLASS_Shader, &shaders, false);
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: "Hidden/CubeBlur" passes and "Test/ProbeRoomWall" does not.
        if (shader->GetScriptClassName().rfind("Hidden/Cube", 0) == 0)
        {
            // The text is copied first, so SetScript is not handed a reference into the shader it
            // is changing.
            const std::string source = shader->GetScript();
            shader->SetScript(source);
        }
    }
}

// Six walls three units out, each a colour of its own with a white marker
// off its centre, around a realtime probe at the origin.
struct ProbeRoom
{
    explicit ProbeRoom(CameraTestScope& scope) : scope(scope)
    {
        // Starts from a fresh manager, so the room's probe takes index 0 and the test can count
        // the pooled renderers from none.
        ReflectionProbes::CleanupClass();
        TestBlitCopyShader(true);
        ReloadCubeShaders();
        shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        // Culling is off because opposite walls share one rotation: one of each pair turns its
        // back to the probe and would vanish from the capture.
        shader->SetScript(TestUnlitColorShaderSource("Test/ProbeRoomWall", "Tags { \"RenderType\"=\"Opaque\" }\nCull Off"));
        quad = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        // The quad has sides of length one, so the scale given to Add is the side length of the
        // wall or marker in units.
        const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0),
                                       Vector3f(0.5f, -0.5f, 0)};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        quad->SetVertices(positions, 4);
        quad->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        quad->AwakeFromLoad(kAwakeCreatedFromCode);
        // This is a quarter turn in radians. About Y it stands the quad across the X axis, about X
        // it lays it across the Y axis; the Z walls need no turn.
        const float half = 1.5707964f;
        const struct
        {
            Vector3f direction, markerOffset;
            Quaternionf rotation;
            ColorRGBAf colour;
        } walls[6] = {
            {Vector3f(3, 0, 0), Vector3f(0, 0.9f, 0.45f), AxisAngleToQuaternion(Vector3f(0, 1, 0), half), ColorRGBAf(1, 0.25f, 0, 1)},
            {Vector3f(-3, 0, 0), Vector3f(0, 0.9f, 0.45f), AxisAngleToQuaternion(Vector3f(0, 1, 0), half), ColorRGBAf(0, 0.75f, 0.25f, 1)},
            {Vector3f(0, 3, 0), Vector3f(0.45f, 0, 0.9f), AxisAngleToQuaternion(Vector3f(1, 0, 0), half), ColorRGBAf(0.25f, 0, 1, 1)},
            {Vector3f(0, -3, 0), Vector3f(0.45f, 0, 0.9f), AxisAngleToQuaternion(Vector3f(1, 0, 0), half), ColorRGBAf(0.75f, 0.75f, 0, 1)},
            {Vector3f(0, 0, 3), Vector3f(0.9f, 0.45f, 0), Quaternionf::identity(), ColorRGBAf(0.75f, 0, 0.75f, 1)},
            {Vector3f(0, 0, -3), Vector3f(0.9f, 0.45f, 0), Quaternionf::identity(), ColorRGBAf(0, 0.5f, 0.75f, 1)},
        };
        // The walls are listed in cube face order, so colours[f] is the colour that face f must
        // show.
        for (const auto& wall : walls)
        {
            colours.push_back(wall.colour);
            // A side of 3 at distance 3 covers the middle half of a 90 degree face, pixels 4 to 11
            // of 16; the probe's background colour shows around it.
            Add(wall.colour, wall.direction, wall.rotation, 3.0f);
            // The marker sits at 0.95 of the distance, 2.85 units out, so it wins the depth test
            // against its wall. Being off centre, it shows up a face that was mirrored or turned,
            // which a plain wall would hide.
            Add(ColorRGBAf(1, 1, 1, 1), wall.direction * 0.95f + wall.markerOffset, wall.rotation, 0.6f);
        }
        Orvik::GameObject& go = scope.objects.MakeGameObject(false);
        probe = &scope.objects.Make<ReflectionProbe>(CLASS_ReflectionProbe);
        probe->SetMode(ReflectionProbe::kModeRealtime);
        // The probe renders when the test asks for it; refreshing every frame would make the
        // manager queue more jobs behind the test's back.
        probe->SetRefreshMode(ReflectionProbe::kRefreshViaScripting);
        probe->SetTimeSlicingMode(ReflectionProbe::kTimeSliceIndividualFaces);
        probe->SetResolution(kFace);
        probe->SetHDR(false);
        probe->SetClearFlags(Camera::kSolidColor);
        probe->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
        probe->SetNearClip(0.1f);
        probe->SetFarClip(20.0f);
        go.AddComponentInternal(probe);
        // Activation comes last, so the probe enters the scene with its settings already in place.
        go.Activate();
    }
    ~ProbeRoom()
    {
        // The pool's textures and the capture camera belong to this device.
        ReflectionProbes::CleanupClass();
        // The mesh buffers, vertex formats and cached passes also belong to the current device.
        // They have to go now, because the next scene may run on another one.
        quad->UnloadFromGfxDevice();
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        // The renderers leave the scene before the materials and the mesh they point to are
        // destroyed. The game objects themselves belong to the scope, which destroys them.
        for (MeshRenderer* renderer : renderers)
            renderer->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        probe->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        for (Material* material : materials)
            DestroySingleObject(material);
        DestroySingleObject(shader);
        DestroySingleObject(quad);
    }
    // Places one quad with a material of its own, since each wall and marker needs a different
    // _Color. The material is recorded for the destructor, and the object is activated once mesh
    // and material are set.
    void Add(const ColorRGBAf& colour, const Vector3f& position, const Quaternionf& rotation, float scale)
    {
        Material* material = Material::CreateMaterial(*shader, 0);
        material->SetColor(Kromel::FastPropertyName("_Color"), colour);
        materials.push_back(material);
        Orvik::GameObject& go = scope.objects.MakeGameObject(false);
        go.GetComponent<Transform>().SetLocalTRS(position, rotation, Vector3f(scale, scale, 1.0f));
        MeshRenderer& renderer = scope.objects.Make<MeshRenderer>(CLASS_MeshRenderer);
        go.AddComponentInternal(&renderer);
        renderer.SetSharedMesh(PPtr<Mesh>(quad));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
        go.Activate();
        renderers.push_back(&renderer);
    }

    // The six faces of mip 0 side by side (+X, -X, +Y, -Y, +Z, -Z).
    static std::vector<uint8_t> ReadFaces(RenderTexture& rt)
    {
        GfxDevice& device = GetGfxDevice();
        // The readback opens and closes a frame of its own, so call it between frames and not
        // inside one.
        device.BeginFrame();
        std::vector<uint8_t> strip(6 * kFace * kFace * 4);
        std::vector<uint8_t> face(kFace * kFace * 4);
        for (int f = 0; f < 6; ++f)
        {
            // Each face is bound in turn and read into the same buffer, which is why its rows are
            // copied out before the next face.
            RenderTexture::SetActive(&rt, 0, static_cast<CubemapFace>(f));
            EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFace, kFace, face.data()));
            // The strip is 96 pixels wide, so row y of face f starts at pixel y * 96 + f * 16. Row
            // 1 of face 2 starts at pixel 128, byte 512.
            for (int y = 0; y < kFace; ++y)
                std::copy_n(&face[y * kFace * 4], kFace * 4, &strip[(y * 6 * kFace + f * kFace) * 4]);
        }
        // Unbinds the texture, so the caller may release it as soon as this returns.
        RenderTexture::SetActive(nullptr);
        device.EndFrame();
        return strip;
    }

    // The scope owns the game objects, the renderers and the probe, so it has to outlive the room.
    CameraTestScope& scope;
    Shader* shader = nullptr;
    Mesh* quad = nullptr;
    ReflectionProbe* probe = nullptr;
    std::vector<ColorRGBAf> colours;
    std::vector<Material*> materials;
    std::vector<MeshRenderer*> renderers;
};

// Adds the cube shaders and a quality level with realtime probes to the GL fixture; with that
// setting off the manager runs no job and nothing would be captured.
class ReflectionProbeGLTest : public CameraGLFixture<kFace>
{
protected:
    void SetUp() override
    {
        CameraGLFixture::SetUp();
        // Without a GL device there is nothing to set up, and the mapper is not touched.
        if (m_GL == nullptr)
            return;
        for (ProgramShader& program : CubeShaders())
            m_Mapper->AddShader(*program.shader);
        m_Quality.Level().realtimeReflectionProbes = true;
    }
    // Finds a pixel in the layout ReadFaces writes: pixel (5, 5) of face 3 is pixel 5 * 96 + 48 +
    // 5 = 533 of the strip. Nothing is range checked, so the tests assert the strip's size first.
    static const uint8_t* StripPixel(const std::vector<uint8_t>& strip, int face, int x, int y)
    {
        return &strip[(y * 6 * kFace + face * kFace + x) * 4];
    }
    static void ExpectFaceColour(const std::vector<uint8_t>& strip, int face, const ColorRGBAf& colour)
    {
        // Pixel (5, 5) lies 2.5 pixels off the face centre on both axes. The wall reaches 4 pixels
        // out, so it is hit; the marker reaches about 2.1 pixels along its shorter offset, so it
        // is missed however the face is turned.
        const uint8_t* p = StripPixel(strip, face, kFace / 2 - 3, kFace / 2 - 3);
        const float expected[3] = {colour.r, colour.g, colour.b};
        // Alpha is not compared. A channel of 0.25 expects 63.75, so bytes 61 to 66 pass.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[c] * 255.0f, float(p[c]), 3.0f) << "face " << face << " channel " << c;
    }

    // A quality level that lets real-time probes render.
    ScopedQualityLevel m_Quality;
};

TEST_F(ReflectionProbeGLTest, ARealtimeProbeCapturesTheRoomOverItsTimeSlicedJobs)
{
    std::vector<ColorRGBAf> colours;
    const std::vector<uint8_t> strip = DrawEverywhere(
        [&]
        {
            ProbeRoom room(*m_Scope);
            // Copied out because the room is gone when the lambda returns, while the colour checks
            // run after it.
            colours = room.colours;
            ReflectionProbes& manager = GetReflectionProbes();
            // The empty pointer means no target texture, so the result goes to the probe's own
            // realtime texture.
            room.probe->ScheduleRender(ReflectionProbe::kTimeSliceIndividualFaces, PPtr<RenderTexture>(), false);
            // Six faces, the blur and the present, one per frame; the
            // renderer is back in the pool with the capture in its texture.
            for (int frame = 0; frame < 8; ++frame)
                manager.Update();
            EXPECT_FALSE(room.probe->IsRenderPending());
            EXPECT_EQ(1u, manager.GetRenderers().size());
            // A renderer that is back in the pool keeps its capture texture, which lets the test
            // read the raw result.
            RenderTexture* capture = manager.GetRenderers()[0]->GetCaptureTexture();
            RenderTexture* own = room.probe->GetRealtimeTexture();
            EXPECT_NE(nullptr, capture);
            EXPECT_NE(nullptr, own);
            // The lambda returns a vector, so a fatal assertion cannot be used in it. The empty
            // picture returned here fails the size check after the scene instead.
            if (capture == nullptr || own == nullptr)
                return std::vector<uint8_t>();
            // The blur works on the mip chain and does nothing without one.
            EXPECT_TRUE(capture->GetMipMap());
            std::vector<uint8_t> faces = ProbeRoom::ReadFaces(*capture);
            // The probe's own texture got a copy of the result.
            const std::vector<uint8_t> copied = ProbeRoom::ReadFaces(*own);
            EXPECT_LE(MaxDifference(copied, faces), 2);
            EXPECT_EQ(own->GetTextureID(), manager.GetCubeData()[0].texture);

            // A scripted full update into a target: the target takes the
            // result and the probe's own texture goes.
            RenderTexture& target = m_Scope->objects.Make<RenderTexture>(CLASS_RenderTexture);
            target.SetWidth(kFace);
            target.SetHeight(kFace);
            target.SetDimension(kTexDimCUBE);
            target.SetColorFormat(kRTFormatARGB32);
            target.SetDepthFormat(kDepthFormatNone);
            target.SetMipMap(true);
            target.SetGenerateMips(false);
            EXPECT_TRUE(target.Create());
            // Without time slicing the faces, the blur and the present all run in the single
            // update that follows.
            const int id = room.probe->ScheduleRender(ReflectionProbe::kTimeSliceNone, PPtr<RenderTexture>(&target), true);
            manager.Update();
            EXPECT_TRUE(room.probe->IsFinishedRendering(id));
            EXPECT_EQ(nullptr, room.probe->GetRealtimeTexture());
            EXPECT_LE(MaxDifference(ProbeRoom::ReadFaces(target), faces), 2);
            target.Release();
            // These pixels were read before the second render, so the golden shows the time-sliced
            // capture.
            return faces;
        });
    ASSERT_EQ(size_t(6 * kFace * kFace * 4), strip.size());
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/RealtimeProbeRoomFaces.png", strip.data(), 6 * kFace, kFace, 2, 0);
    for (int f = 0; f < 6; ++f)
        ExpectFaceColour(strip, f, colours[size_t(f)]);
}

TEST_F(ReflectionProbeGLTest, RenderingTwoFacesKeepsTheOtherFour)
{
    std::vector<ColorRGBAf> colours;
    const std::vector<uint8_t> strip = DrawEverywhere(
        [&]
        {
            ProbeRoom room(*m_Scope);
            colours = room.colours;
            RenderTexture& target = m_Scope->objects.Make<RenderTexture>(CLASS_RenderTexture);
            target.SetWidth(kFace);
            target.SetHeight(kFace);
            target.SetDimension(kTexDimCUBE);
            target.SetColorFormat(kRTFormatARGB32);
            EXPECT_TRUE(target.Create());
            // Bit f of the mask selects face f, so 63 draws all six.
            ProbeRenderer::RenderCube(room.probe, &target, 63, false);
            // The walls go; faces +X and -X see only the background now.
            for (MeshRenderer* renderer : room.renderers)
                renderer->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
            // Bits 0 and 1 select +X and -X. If the call touched another face, that face would
            // lose its wall and show the background too.
            ProbeRenderer::RenderCube(room.probe, &target, 1 | 2, false);
            std::vector<uint8_t> faces = ProbeRoom::ReadFaces(target);
            target.Release();
            return faces;
        });
    ASSERT_EQ(size_t(6 * kFace * kFace * 4), strip.size());
    const ColorRGBAf background(0.1f, 0.1f, 0.1f, 1.0f);
    ExpectFaceColour(strip, 0, background);
    ExpectFaceColour(strip, 1, background);
    // These faces still hold the first render, although the walls are no longer in the scene.
    for (int f = 2; f < 6; ++f)
        ExpectFaceColour(strip, f, colours[size_t(f)]);
}
TEST_F(ReflectionProbeGLTest, AReflectiveSphereBlendsTwoBakedProbes)
{
    const ColorRGBAf warm[6] = {ColorRGBAf(1, 0, 0, 1),    ColorRGBAf(1, 0.5f, 0, 1), ColorRGBAf(1, 1, 0, 1),
                                ColorRGBAf(0.5f, 0, 0, 1), ColorRGBAf(1, 0, 0.5f, 1), ColorRGBAf(0.75f, 0.25f, 0, 1)};
    const ColorRGBAf cool[6] = {ColorRGBAf(0, 0, 1, 1),    ColorRGBAf(0, 0.5f, 1, 1), ColorRGBAf(0, 1, 1, 1),
                                ColorRGBAf(0, 0, 0.5f, 1), ColorRGBAf(0.5f, 0, 1, 1), ColorRGBAf(0, 0.25f, 0.75f, 1)};
    const std::vector<uint8_t> frame = DrawEverywhere(
        [&]
        {
            ReflectionProbes::CleanupClass();
            Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
            const std::string source = ReflectiveShaderSource();
            EXPECT_FALSE(source.empty()) << "the reflective shader's source is missing";
            shader->SetScript(source);
            Mesh* sphere = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
            BuildSphere(*sphere);
            Material* material = Material::CreateMaterial(*shader, 0);
            Cubemap* warmCube = MakeFaceColouredCube(warm);
            Cubemap* coolCube = MakeFaceColouredCube(cool);

            // Influences 0.8 (warm, box-projected) and 0.4 (cool): weights 2/3 and 1/3.
            std::vector<ReflectionProbe*> probes;
            // Each probe box is 3 wide and the sphere spans -0.5 to 0.5. The warm box ends at x =
            // 0.3 and overlaps it by 0.8, the cool one starts at 0.1 and overlaps it by 0.4; of
            // the sum 1.2 that makes 2/3 and 1/3.
            const struct
            {
                Vector3f position;
                Cubemap* cube;
                bool boxProjection;
            } specs[2] = {{Vector3f(-1.2f, 0, 0), warmCube, true}, {Vector3f(1.6f, 0, 0), coolCube, false}};
            for (const auto& spec : specs)
            {
                Orvik::GameObject& go = m_Scope->objects.MakeGameObject(false);
                go.GetComponent<Transform>().SetPosition(spec.position);
                ReflectionProbe& probe = m_Scope->objects.Make<ReflectionProbe>(CLASS_ReflectionProbe);
                probe.SetBoxSize(Vector3f(3, 3, 3));
                probe.SetBoxProjection(spec.boxProjection);
                probe.SetBakedTexture(PPtr<Texture>(spec.cube));
                go.AddComponentInternal(&probe);
                go.Activate();
                probes.push_back(&probe);
            }
            Orvik::GameObject& go = m_Scope->objects.MakeGameObject(false);
            MeshRenderer& renderer = m_Scope->objects.Make<MeshRenderer>(CLASS_MeshRenderer);
            go.AddComponentInternal(&renderer);
            renderer.SetSharedMesh(PPtr<Mesh>(sphere));
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(PPtr<Material>(material), 0);
            renderer.SetReflectionProbeUsage(kReflectionProbeUsageBlendProbes);
            go.Activate();

            // From two units away the sphere's half angle is about 14.5 degrees, inside the 20
            // degrees of the view, so the whole outline shows against black.
            Camera& camera = m_Scope->MakeCamera(Vector3f(0, 0, -2.0f), false);
            camera.SetClearFlags(Camera::kSolidColor);
            camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            camera.SetFov(40.0f);
            // The test brings the renderers and then the probes up to date itself before the
            // camera draws.
            GetRenderManager().UpdateAllRenderers();
            GetReflectionProbes().Update();

            GfxDevice& device = GetGfxDevice();
            RenderTexture& rt = m_Scope->objects.Make<RenderTexture>(CLASS_RenderTexture);
            rt.SetWidth(kFrame);
            rt.SetHeight(kFrame);
            rt.SetColorFormat(kRTFormatARGB32);
            rt.SetDepthFormat(kDepthFormat24);
            EXPECT_TRUE(rt.Create());
            camera.SetTargetTexture(&rt);
            device.BeginFrame();
            camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
            // Binds the target again for the readback, whatever the camera left bound.
            RenderTexture::SetActive(&rt);
            std::vector<uint8_t> pixels(kFrame * kFrame * 4);
            EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrame, kFrame, pixels.data()));
            RenderTexture::SetActive(nullptr);
            device.EndFrame();
            camera.SetTargetTexture(nullptr);
            rt.Release();

            // The order is the same as in ProbeRoom's destructor: device data first, then the
            // objects leave the scene, then the manager goes, and last the assets nothing uses any
            // more.
            sphere->UnloadFromGfxDevice();
            GetMeshVertexFormatManager().ReleaseAll();
            Material::ResetAllMaterialsCachedPasses();
            go.Deactivate(Orvik::kDeactivateNormal);
            camera.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
            for (ReflectionProbe* probe : probes)
                probe->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
            ReflectionProbes::CleanupClass();
            DestroySingleObject(material);
            DestroySingleObject(shader);
            DestroySingleObject(sphere);
            DestroySingleObject(warmCube);
            DestroySingleObject(coolCube);
            return pixels;
        });
    ASSERT_EQ(size_t(kFrame * kFrame * 4), frame.size());
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/ReflectiveSphereTwoProbes.png", frame.data(), kFrame, kFrame, 3, 4);
    // The sphere's centre faces the camera and reflects back along -Z: face
    // 5 of each cube, the warm one at weight 2/3.
    const uint8_t* centre = &frame[((kFrame / 2) * kFrame + kFrame / 2) * 4];
    // The warm lookup is box-projected: the ray meets the box at (0, 0, -1.5), seen from the probe
    // at (-1.2, 0, 0) as (1.2, 0, -1.5), which is still face 5. The blend gives (0.5, 0.25, 0.25),
    // bytes near 127.5, 63.75 and 63.75.
    const ColorRGBAf expected = warm[5] * (2.0f / 3.0f) + cool[5] * (1.0f / 3.0f);
    EXPECT_NEAR(expected.r * 255.0f, float(centre[0]), 4.0f);
    EXPECT_NEAR(expected.g * 255.0f, float(centre[1]), 4.0f);
    EXPECT_NEAR(expected.b * 255.0f, float(centre[2]), 4.0f);
}
} // namespace reflectionprobegl
