// The demo game's mesh renderers in the running player core: after the
// per-frame renderer update every demo renderer is in the render scene with
// its layer and world bounds; the cube is drawn through MeshRenderer::Render,
// the fifty small meshes through RenderMultiple as one dynamic batch, and the
// statically batched pair as one draw of their combined mesh, each shaded in
// its material's colour, with camera matrices set here, against a PNG golden.
// The optimised cylinder, bent by its animator's clip at a fixed time, skinned
// from the animator's pose with its marker on the exposed bone, against a
// golden of its own; deoptimised and skinned through transform bones, against
// the same golden. The scene's parts stand apart in the demo cameras' view.
// One player start per process (the tests share it): a
// program of its own, run once with the batch player's device and once with
// a render thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoBillboards.h"
#include "Tools/DemoGame/DemoFlares.h"
#include "Tools/DemoGame/DemoLegacyParticles.h"
#include "Tools/DemoGame/DemoMoreRenderers.h"
#include "Tools/DemoGame/DemoOptimisedCharacter.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/DemoGame/DemoText.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

namespace
{
const int kFrameSize = 128;
const int kChannelTolerance = 3;
const int kMaxOffPixels = 40;

// Lit from the upper front in eye space, in the material's colour. Batched
// vertices arrive in world space under an identity world matrix, so they
// shade as the same mesh drawn alone.
const char* const kColourLitProgram = "!!GLSL\n"
                                      "varying vec3 normal;\n"
                                      "#ifdef VERTEX\n"
                                      "void main() {\n"
                                      "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                      "  normal = gl_NormalMatrix * gl_Normal;\n"
                                      "}\n"
                                      "#endif\n"
                                      "#ifdef FRAGMENT\n"
                                      "uniform vec4 _Color;\n"
                                      "void main() {\n"
                                      "  float light = 0.35 + 0.65 * max(dot(normalize(normal), normalize(vec3(0.4, 0.6, 0.7))), 0.0);\n"
                                      "  gl_FragColor = vec4(_Color.rgb * light, 1.0);\n"
                                      "}\n"
                                      "#endif\n";

struct DemoRenderers
{
    MeshRenderer* cube = nullptr;
    std::vector<MeshRenderer*> small;
    std::vector<MeshRenderer*> statics;
};

// The scene's mesh renderers by their game objects' names.
DemoRenderers FindDemoRenderers()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_MeshRenderer, &objects, false);
    std::map<std::string, MeshRenderer*> named;
    for (Object* object : objects)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(object);
        if (Orvik::GameObject* go = renderer->GetGameObjectPtr())
            named[go->GetName()] = renderer;
    }
    DemoRenderers found;
    found.cube = named.count(kDemoCubeObjectName) != 0 ? named[kDemoCubeObjectName] : nullptr;
    for (int i = 0; i < kDemoSmallMeshCount; ++i)
    {
        const std::string name = kDemoSmallMeshObjectPrefix + std::to_string(i);
        if (named.count(name) != 0)
            found.small.push_back(named[name]);
    }
    for (int i = 0; i < kDemoStaticBatchCount; ++i)
    {
        const std::string name = kDemoStaticBatchObjectPrefix + std::to_string(i);
        if (named.count(name) != 0)
            found.statics.push_back(named[name]);
    }
    return found;
}

// The box's eight corners through the matrix, boxed again.
AABB BoxThrough(const AABB& box, const Matrix4x4f& matrix)
{
    Vector3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
        const Vector3f p = matrix.MultiplyPoint3(box.GetCenter() + Scale(box.GetExtent(), sign));
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

void ExpectBoxNear(const AABB& expected, const AABB& actual, const std::string& what)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(expected.GetCenter()[axis], actual.GetCenter()[axis], 1e-4f) << what << " axis " << axis;
        EXPECT_NEAR(expected.GetExtent()[axis], actual.GetExtent()[axis], 1e-4f) << what << " axis " << axis;
    }
}

// The renderer's scene node carries its game object's layer and world box.
void ExpectInScene(MeshRenderer& renderer, const AABB& expected, const std::string& what)
{
    ASSERT_TRUE(renderer.IsInScene()) << what;
    const Orvik::Scene& scene = Orvik::GetScene();
    const int handle = renderer.GetSceneHandle();
    EXPECT_EQ(&renderer, static_cast<Renderer*>(scene.GetRendererNode(handle).renderer)) << what;
    EXPECT_EQ(uint32_t(renderer.GetGameObject().GetLayer()), scene.GetRendererNode(handle).layer) << what;
    ExpectBoxNear(expected, scene.GetRendererAABB(handle), what);
}

Kromel::SubProgram* s_Program = nullptr;

// The program with the material's colour.
void ApplyMaterial(GfxDevice& device, const Renderer& renderer)
{
    Material* material = dynamic_pptr_cast<Material*>(renderer.GetMaterial(0));
    ASSERT_NE(nullptr, material);
    Kromel::PropertySheet sheet;
    const ColorRGBAf colour = material->GetColor(Kromel::FastPropertyName("_Color"));
    sheet.SetVector(Kromel::FastPropertyName("_Color").index, Vector4f(colour.r, colour.g, colour.b, colour.a));
    Kromel::SubProgram* subprograms[kShaderTypeCount] = {};
    subprograms[kShaderVertex] = s_Program;
    GraphicsHelper::SetShaders(device, subprograms, &sheet, Kromel::GetSharedPassContext());
    sheet.MainThreadCleanup();
}

std::vector<BatchInstanceData> Instances(const std::vector<MeshRenderer*>& renderers)
{
    std::vector<BatchInstanceData> instances;
    for (MeshRenderer* renderer : renderers)
    {
        renderer->RefreshTransformInfo();
        BatchInstanceData instance;
        instance.xform = renderer->GetTransformInfo().worldMatrix;
        instance.xformType = renderer->GetTransformInfo().transformType;
        instance.renderer = renderer;
        instance.subsetIndex = renderer->GetSubsetIndex(0);
        instances.push_back(instance);
    }
    return instances;
}

// Draw calls and DrawBuffers calls (batches) of each group.
struct DrawCounts
{
    int calls[3] = {}, batches[3] = {};
    int staticBatchedCalls = 0;
};

// The camera: at (0, 1, -10) looking along +z, 60 degrees high.
Matrix4x4f Projection()
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    return projection;
}

Matrix4x4f WorldToCamera()
{
    Matrix4x4f flip, move;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    move.SetTranslate(Vector3f(0.0f, -1.0f, 10.0f));
    return flip * move;
}

// The frame through the camera.
std::vector<uint8_t> DrawDemoFrame(const DemoRenderers& demo, DrawCounts& counts)
{
    GfxDevice& device = GetGfxDevice();
    BeginClipSpaceFrame(device, kFrameSize);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
    device.SetProjectionMatrix(Projection());
    device.SetViewMatrix(WorldToCamera());
    const ChannelAssigns& channels = s_Program->GetChannels();
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.ResetFrame();
    stats.BeginFrameStats();
    const GfxDeviceStats::DrawStats& draw = stats.GetDrawStats();

    const std::vector<MeshRenderer*> cube = {demo.cube};
    const std::vector<MeshRenderer*>* groups[3] = {&cube, &demo.small, &demo.statics};
    for (int group = 0; group < 3; ++group)
    {
        const std::vector<MeshRenderer*>& renderers = *groups[group];
        ApplyMaterial(device, *renderers.front());
        const int calls = draw.calls, batches = draw.batches, staticCalls = draw.staticBatchedCalls;
        if (group == 0)
        {
            // One renderer alone, as the render loops draw it.
            demo.cube->RefreshTransformInfo();
            SetupObjectMatrix(demo.cube->GetTransformInfo().worldMatrix, demo.cube->GetTransformInfo().transformType);
            demo.cube->Render(demo.cube->GetSubsetIndex(0), channels);
        }
        else
        {
            const std::vector<BatchInstanceData> instances = Instances(renderers);
            RenderMultipleMeshData data;
            data.instances = instances.data();
            data.count = static_cast<int>(instances.size());
            renderers.front()->RenderMultiple(data, channels);
        }
        counts.calls[group] = draw.calls - calls;
        counts.batches[group] = draw.batches - batches;
        counts.staticBatchedCalls += draw.staticBatchedCalls - staticCalls;
    }

    std::vector<uint8_t> frame(size_t(kFrameSize) * kFrameSize * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, frame.data()));
    device.EndFrame();
    return frame;
}

// The frame's pixel at a world point's place (rows bottom first).
const uint8_t* PixelAt(const std::vector<uint8_t>& frame, const Vector3f& world)
{
    Vector3f clip;
    (Projection() * WorldToCamera()).PerspectiveMultiplyPoint3(world, clip);
    const int x = std::clamp(int((clip.x * 0.5f + 0.5f) * kFrameSize), 0, kFrameSize - 1);
    const int y = std::clamp(int((clip.y * 0.5f + 0.5f) * kFrameSize), 0, kFrameSize - 1);
    return frame.data() + (size_t(y) * kFrameSize + x) * 4;
}

// "mt": a client with a render thread; else the device itself.
bool IsThreadedRun()
{
    const char* threading = std::getenv("ORVIK_TEST_GFX_THREADING");
    return threading != nullptr && std::string(threading) == "mt";
}

// The player core on the demo's data, started by the first test that asks.
bool StartedDemoPlayerCore()
{
    static const bool started = []
    {
        const std::string root = AppendPathName(GetTestHome(), "demo-renderers");
        const std::string data = AppendPathName(root, "Data");
        if (!WriteDemoGameInChild(data))
            return false;
        // The built-in resources, for the text mesh's font (its text's box).
        if (!PlaceDemoBuiltinResources(root).empty())
            return false;
        g_ForcedGfxThreadingMode = IsThreadedRun() ? kGfxThreadingModeThreaded : kGfxThreadingModeDirect;
        return StartDemoPlayerCore(data, root);
    }();
    return started;
}

// A rectangle of a demo camera's viewport (0 to 1 across its half of the
// screen, y up), grown to hold each point it is given.
struct ViewRect
{
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    void Hold(float x, float y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    bool Empty() const { return maxX < minX; }
    bool Overlaps(const ViewRect& other) const { return minX < other.maxX && other.minX < maxX && minY < other.maxY && other.minY < maxY; }
    std::string Text() const
    {
        return "(" + std::to_string(minX) + ", " + std::to_string(minY) + ") to (" + std::to_string(maxX) + ", " + std::to_string(maxY) +
               ")";
    }
};

// A demo camera as the screenshots show it: at (0, 1, -10) looking along +z,
// 60 degrees high, over half of a 4:3 screen.
Vector3f ToDemoViewport(const Vector3f& world)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 2.0f / 3.0f, 0.3f, 100.0f);
    Vector3f clip;
    (projection * WorldToCamera()).PerspectiveMultiplyPoint3(world, clip);
    return Vector3f(clip.x * 0.5f + 0.5f, clip.y * 0.5f + 0.5f, 0.0f);
}

void HoldBox(ViewRect& rect, const AABB& box)
{
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
        const Vector3f at = ToDemoViewport(box.GetCenter() + Scale(box.GetExtent(), sign));
        rect.Hold(at.x, at.y);
    }
}

std::string NameOf(const Object& component)
{
    const Orvik::GameObject* go = static_cast<const Orvik::Component&>(component).GetGameObjectPtr();
    return go != nullptr ? go->GetName() : "";
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The demo's data has a few shaders that are meant to fail and no cursor
// textures; nothing else may go wrong.
void ExpectOnlyKnownErrors(const LogCapture& log)
{
    for (const std::string& line : log.Errors())
    {
        bool expected = false;
        for (const char* known :
             {"make the cursor", "Internal-ErrorShader", "Sprites-Default.mat", "Arial.ttf", "default shader is not loaded", "'Demo/"})
            expected = expected || line.find(known) != std::string::npos;
        EXPECT_TRUE(expected) << line;
    }
}
} // namespace

TEST(DemoRenderers, TheSceneDrawsItsRenderersLikeThePicture)
{
    const bool threaded = IsThreadedRun();
    LogCapture log;
    ASSERT_TRUE(StartedDemoPlayerCore());
    EXPECT_EQ(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeDirect, GetGfxThreadingMode());
    ASSERT_NE(nullptr, dynamic_cast<GfxDeviceGL*>(&GetRealGfxDevice()));

    // The per-frame update puts every renderer that waits into the scene.
    GetRenderManager().UpdateAllRenderers();
    const DemoRenderers demo = FindDemoRenderers();
    ASSERT_NE(nullptr, demo.cube);
    ASSERT_EQ(size_t(kDemoSmallMeshCount), demo.small.size());
    ASSERT_EQ(size_t(kDemoStaticBatchCount), demo.statics.size());
    // Only the demo's line, trail and skinned renderers wait again: they
    // follow their points or bones every frame.
    for (auto& node : GetRenderersToUpdate())
    {
        const int classID = node.GetData()->GetClassID();
        EXPECT_TRUE(classID == CLASS_LineRenderer || classID == CLASS_TrailRenderer || classID == CLASS_SkinnedMeshRenderer) << classID;
    }

    // The cube's box is its mesh's box through its transform; the small
    // meshes' alike; each statically batched renderer's is the world-space
    // box of the one submesh of the combined mesh it draws.
    Mesh* cubeMesh = demo.cube->GetCachedMesh();
    ASSERT_NE(nullptr, cubeMesh);
    EXPECT_EQ(PPtr<Mesh>(cubeMesh), demo.cube->GetGameObject().QueryComponent<MeshFilter>()->GetSharedMesh());
    ExpectInScene(*demo.cube, BoxThrough(cubeMesh->GetLocalAABB(), demo.cube->GetTransform().GetLocalToWorldMatrix()), "cube");
    for (size_t i = 0; i < demo.small.size(); ++i)
    {
        MeshRenderer& small = *demo.small[i];
        ASSERT_NE(nullptr, small.GetCachedMesh());
        EXPECT_EQ(small.GetCachedMesh(), demo.small[0]->GetCachedMesh());
        EXPECT_EQ(small.GetMaterial(0), demo.small[0]->GetMaterial(0));
        ExpectInScene(small, BoxThrough(small.GetCachedMesh()->GetLocalAABB(), small.GetTransform().GetLocalToWorldMatrix()),
                      "small mesh " + std::to_string(i));
    }
    Mesh* combined = demo.statics[0]->GetCachedMesh();
    ASSERT_NE(nullptr, combined);
    EXPECT_EQ(std::string(kDemoCombinedMeshName), combined->GetName());
    ASSERT_EQ(uint32_t(kDemoStaticBatchCount), combined->GetSubMeshCount());
    for (int i = 0; i < kDemoStaticBatchCount; ++i)
    {
        MeshRenderer& part = *demo.statics[i];
        EXPECT_EQ(combined, part.GetCachedMesh());
        EXPECT_TRUE(part.IsPartOfStaticBatch());
        EXPECT_EQ(i, part.GetSubsetIndex(0));
        EXPECT_EQ(combined->GetInstanceID(), part.GetStaticBatchIndex());
        // No root: the identity transform stands in, so the box is the submesh's own.
        EXPECT_EQ(Renderer::GetIdentityTransform(), &part.GetTransform());
        ExpectInScene(part, combined->GetSubMesh(uint32_t(i)).localAABB, "static " + std::to_string(i));
    }

    s_Program = ORVIK_NEW(Kromel::SubProgram, kMemShader)(kColourLitProgram, nullptr);
    s_Program->EnsureCompiled();
    ASSERT_NE(nullptr, s_Program->GetGpuProgram());
    DrawCounts counts;
    const std::vector<uint8_t> frame = DrawDemoFrame(demo, counts);
    EXPECT_MATCHES_GOLDEN("Tools/DemoGame/Tests/Data/DemoRenderersGolden.png", frame.data(), kFrameSize, kFrameSize, kChannelTolerance,
                          kMaxOffPixels);
    // The device's own statistics (a client's are counted on its render thread).
    if (!threaded)
    {
        EXPECT_EQ(1, counts.batches[0]);
        EXPECT_EQ(1, counts.calls[0]);
        EXPECT_EQ(1, counts.batches[1]) << "the fifty small meshes in one dynamic batch";
        EXPECT_EQ(1, counts.calls[1]) << "the fifty small meshes in one dynamic batch";
        EXPECT_EQ(1, counts.batches[2]) << "the static batch in one DrawBuffers";
        EXPECT_EQ(kDemoStaticBatchCount, counts.calls[2]) << "one range per renderer";
        EXPECT_EQ(kDemoStaticBatchCount, counts.staticBatchedCalls);
    }
    // Each renderer shows its own material's colour at the middle of its
    // box: the cube orange, the small meshes green, the static pair blue.
    auto centre = [](MeshRenderer* r) { return Orvik::GetScene().GetRendererAABB(r->GetSceneHandle()).GetCenter(); };
    const uint8_t* orange = PixelAt(frame, centre(demo.cube));
    EXPECT_TRUE(orange[0] > orange[1] && orange[1] > orange[2]) << int(orange[0]) << " " << int(orange[1]) << " " << int(orange[2]);
    for (MeshRenderer* small : demo.small)
    {
        const uint8_t* green = PixelAt(frame, centre(small));
        EXPECT_TRUE(green[1] > green[0] && green[1] > green[2]) << small->GetGameObject().GetName();
    }
    for (MeshRenderer* part : demo.statics)
    {
        const uint8_t* blue = PixelAt(frame, centre(part));
        EXPECT_TRUE(blue[2] > blue[0] && blue[2] > blue[1]) << part->GetGameObject().GetName();
    }
    EXPECT_NEAR(26, frame[0], 2) << "the background at the corner";
    ORVIK_DELETE(s_Program, kMemShader);
    s_Program = nullptr;
    ExpectOnlyKnownErrors(log);
}

namespace
{
const float kOptimisedSampleTime = 0.5f * kDemoOptimisedClipLength;

// A camera 3 units in front of the character, a little right of its middle,
// looking along +z.
Matrix4x4f CharacterCamera(const Vector3f& character)
{
    Matrix4x4f flip, move;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    move.SetTranslate(-(character + Vector3f(0.3f, 1.0f, -3.0f)));
    return flip * move;
}

// The skinned body and the marker, each in its material's colour.
std::vector<uint8_t> DrawCharacterFrame(SkinnedMeshRenderer& body, MeshRenderer& marker, const Vector3f& character)
{
    GfxDevice& device = GetGfxDevice();
    BeginClipSpaceFrame(device, kFrameSize);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
    device.SetProjectionMatrix(Projection());
    device.SetViewMatrix(CharacterCamera(character));
    for (Renderer* renderer : std::initializer_list<Renderer*>{&body, &marker})
    {
        ApplyMaterial(device, *renderer);
        renderer->RefreshTransformInfo();
        SetupObjectMatrix(renderer->GetTransformInfo().worldMatrix, renderer->GetTransformInfo().transformType);
        renderer->Render(renderer->GetSubsetIndex(0), s_Program->GetChannels());
    }
    std::vector<uint8_t> frame(size_t(kFrameSize) * kFrameSize * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, frame.data()));
    device.EndFrame();
    return frame;
}

// The clip evaluated afresh at the sample time, then skinned for drawing.
void PoseAtSampleTime(Animator& animator, SkinnedMeshRenderer& body)
{
    animator.Rebind();
    animator.Update(kOptimisedSampleTime);
    body.BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(expected[axis], actual[axis], 1e-4f) << what << " axis " << axis;
}
} // namespace

// The demo scene lays its parts out so that the cameras' view shows each on
// its own: the screen rectangles of the lit cube, the glass pane, the text
// mesh, the billboard trees and the sprites (their renderers' world boxes),
// of the particle systems and the legacy smoke (where they emit from), and
// of the flares (their lights and halo, and where the flare images run:
// from a light through the middle of the view to 0.8 of the way beyond it)
// overlap none of the others.
TEST(DemoRenderers, EachPartOfTheSceneStandsApartInTheCamerasView)
{
    ASSERT_TRUE(StartedDemoPlayerCore());
    GetRenderManager().UpdateAllRenderers();
    std::map<std::string, ViewRect> parts;
    std::vector<Object*> renderers;
    Object::FindObjectsOfType(CLASS_Renderer, &renderers, false);
    for (Object* object : renderers)
    {
        const std::string name = NameOf(*object);
        const char* part = name == kDemoCubeObjectName                    ? "lit cube"
                           : name == kDemoGlassObjectName                 ? "glass"
                           : name == kDemoTextMeshObjectName              ? "text mesh"
                           : StartsWith(name, kDemoBillboardObjectPrefix) ? "billboard trees"
                           : StartsWith(name, kDemoSpriteObjectPrefix)    ? "sprites"
                                                                          : nullptr;
        if (part == nullptr)
            continue;
        AABB box;
        static_cast<Renderer*>(object)->GetWorldAABB(box);
        // The text mesh's renderer learns its bounds when it first draws: its
        // text's box through its transform.
        if (name == kDemoTextMeshObjectName)
        {
            Orvik::GameObject& go = *static_cast<Orvik::Component*>(object)->GetGameObjectPtr();
            TextRenderingPrivate::TextMesh* text = go.QueryComponent<TextRenderingPrivate::TextMesh>();
            ASSERT_TRUE(text != nullptr && text->GetMesh() != nullptr);
            box = BoxThrough(text->GetMesh()->GetLocalAABB(), go.GetComponent<Transform>().GetLocalToWorldMatrix());
        }
        HoldBox(parts[part], box);
    }
    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_GameObject, &objects, false);
    ViewRect& particles = parts["particles"];
    ViewRect& flares = parts["flares"];
    for (Object* object : objects)
    {
        Orvik::GameObject& go = *static_cast<Orvik::GameObject*>(object);
        const Transform* transform = go.QueryComponent<Transform>();
        if (transform == nullptr || !go.IsActive())
            continue;
        const Vector3f at = ToDemoViewport(transform->GetPosition());
        if (go.QueryComponent<ParticleSystem>() != nullptr || go.GetName() == std::string(kDemoLegacySmokeName))
            particles.Hold(at.x, at.y);
        const std::string name = go.GetName();
        if (name == kDemoLensFlareObjectName || name == kDemoFlareLightName || name == kDemoHaloObjectName)
        {
            flares.Hold(at.x, at.y);
            if (name != kDemoHaloObjectName)
                flares.Hold(0.5f - 0.8f * (at.x - 0.5f), 0.5f - 0.8f * (at.y - 0.5f));
        }
    }
    ASSERT_EQ(7u, parts.size());
    for (const auto& [name, rect] : parts)
    {
        ASSERT_FALSE(rect.Empty()) << name;
        if (name != "particles" && name != "flares")
        {
            EXPECT_TRUE(rect.maxX > rect.minX && rect.maxY > rect.minY) << name << " " << rect.Text();
        }
        // In the view.
        EXPECT_TRUE(rect.maxX > 0.0f && rect.minX < 1.0f && rect.maxY > 0.0f && rect.minY < 1.0f) << name << " " << rect.Text();
        for (const auto& [otherName, other] : parts)
        {
            if (name < otherName)
            {
                EXPECT_FALSE(rect.Overlaps(other)) << name << " " << rect.Text() << " and " << otherName << " " << other.Text();
            }
        }
    }
}

TEST(DemoRenderers, TheOptimisedCylinderDrawsLikeItsPictureFromThePoseAndDeoptimisedFromItsBones)
{
    LogCapture log;
    ASSERT_TRUE(StartedDemoPlayerCore());
    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_Animator, &objects, false);
    Animator* animator = nullptr;
    for (Object* object : objects)
        if (static_cast<Animator*>(object)->GetGameObject().GetName() == std::string(kDemoOptimisedCharacterName))
            animator = static_cast<Animator*>(object);
    ASSERT_NE(nullptr, animator);
    Transform& root = animator->GetTransform();
    const Vector3f character = root.GetPosition();

    // As stored: no hierarchy, the body and the exposed upper bone under the
    // root, the lower bone gone, the marker under the upper bone, no bones.
    EXPECT_FALSE(animator->GetHasTransformHierarchy());
    EXPECT_EQ(2, root.GetChildrenCount());
    EXPECT_EQ(nullptr, FindRelativeTransformWithPath(root, kDemoOptimisedBoneNames[0], false));
    Transform* upper = FindRelativeTransformWithPath(root, kDemoOptimisedBoneNames[1], false);
    Transform* bodyTransform = FindRelativeTransformWithPath(root, kDemoOptimisedBodyName, false);
    ASSERT_NE(nullptr, upper);
    ASSERT_NE(nullptr, bodyTransform);
    Transform* markerTransform = FindRelativeTransformWithPath(*upper, kDemoOptimisedMarkerName, false);
    ASSERT_NE(nullptr, markerTransform);
    SkinnedMeshRenderer* body = bodyTransform->GetGameObject().QueryComponent<SkinnedMeshRenderer>();
    MeshRenderer* marker = markerTransform->GetGameObject().QueryComponent<MeshRenderer>();
    ASSERT_NE(nullptr, body);
    ASSERT_NE(nullptr, marker);
    EXPECT_TRUE(body->GetBones().empty());
    EXPECT_EQ(0, body->GetRootBone().GetInstanceID());

    // At half the clip the upper bone stands a unit above the root, turned
    // fully the other way about z; the exposed transform, and so the
    // marker, follow it.
    PoseAtSampleTime(*animator, *body);
    EXPECT_EQ(animator, body->GetBoundAnimator()) << "skinned from the animator's pose";
    const Quaternionf bent = AxisAngleToQuaternion(Vector3f(0, 0, 1), -kDemoOptimisedBendDegrees * 3.14159265f / 180.0f);
    const Vector3f offset(kDemoOptimisedMarkerOffset[0], kDemoOptimisedMarkerOffset[1], kDemoOptimisedMarkerOffset[2]);
    ExpectNear(character + Vector3f(0, 1, 0), upper->GetPosition(), "upper bone");
    EXPECT_NEAR(1.0f, std::fabs(Dot(bent, upper->GetRotation())), 1e-5f);
    ExpectNear(character + Vector3f(0, 1, 0) + RotateVectorByQuat(bent, offset), markerTransform->GetPosition(), "marker");
    ExpectNear(character, bodyTransform->GetPosition(), "body at its root bone");

    s_Program = ORVIK_NEW(Kromel::SubProgram, kMemShader)(kColourLitProgram, nullptr);
    s_Program->EnsureCompiled();
    ASSERT_NE(nullptr, s_Program->GetGpuProgram());
    const std::vector<uint8_t> optimised = DrawCharacterFrame(*body, *marker, character);
    EXPECT_MATCHES_GOLDEN("Tools/DemoGame/Tests/Data/DemoOptimisedCylinder.png", optimised.data(), kFrameSize, kFrameSize,
                          kChannelTolerance, kMaxOffPixels);

    // Deoptimised: the bones come back as transforms the renderer binds,
    // the animator writes them, and the picture is the same.
    DeoptimizeTransformHierarchy(animator->GetGameObject());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    ASSERT_EQ(2u, body->GetBones().size());
    Transform* lower = FindRelativeTransformWithPath(root, kDemoOptimisedBoneNames[0], false);
    ASSERT_NE(nullptr, lower);
    EXPECT_EQ(PPtr<Transform>(lower), body->GetBones()[0]);
    EXPECT_EQ(PPtr<Transform>(upper), body->GetBones()[1]);
    EXPECT_EQ(lower, upper->GetParent());
    PoseAtSampleTime(*animator, *body);
    EXPECT_EQ(nullptr, body->GetBoundAnimator()) << "skinned from its transforms";
    ExpectNear(character + Vector3f(0, 1, 0) + RotateVectorByQuat(bent, offset), markerTransform->GetPosition(), "marker");
    const std::vector<uint8_t> deoptimised = DrawCharacterFrame(*body, *marker, character);
    EXPECT_MATCHES_GOLDEN("Tools/DemoGame/Tests/Data/DemoOptimisedCylinder.png", deoptimised.data(), kFrameSize, kFrameSize,
                          kChannelTolerance, kMaxOffPixels);
    ORVIK_DELETE(s_Program, kMemShader);
    s_Program = nullptr;
    ExpectOnlyKnownErrors(log);
}
