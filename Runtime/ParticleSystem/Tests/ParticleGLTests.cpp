// Particles drawn by the OpenGL device with the particle shader of the test
// data, against PNG goldens: the four billboard modes, a sheet drawn with
// the shader's frame-blend variant, a root drawn with its renderer-less
// child and billboards coloured and sized over their life and by their
// speed in one picture; mesh particles of two meshes and three renderers in
// one draw call in another. Both pictures come out the same through the
// device client with a render thread.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/GLTestSupport.h"
#include "Testing/ParticleTestSheet.h"
#include "Testing/LogCapture.h"

namespace
{
// Width and height are the same, so this one number serves the viewport, the projection's aspect
// of 1 and the size of the golden picture.
const int kParticleFrameSize = 128;
// These two limits loosen only the comparison with the golden PNG. The threaded picture is
// compared with the direct one at a tolerance of 0 and with no differing pixel allowed.
const int kParticleChannelTolerance = 3;
const int kParticleMaxOffPixels = 40;

ParticleSystemParticle Particle(const Vector3f& position, float size, float rotation, const Vector3f& velocity, ColorRGBA32 color,
                                uint32_t seed)
{
    // Value-initialised, so a field that is not set below starts at zero rather than at whatever
    // was on the stack.
    ParticleSystemParticle r = ParticleSystemParticle();
    r.position = position;
    r.velocity = velocity;
    r.axisOfRotation = Normalize(Vector3f(0.3f, 1.0f, 0.2f));
    r.rotation = rotation;
    r.size = size;
    r.color = color;
    r.randomSeed = seed;
    // lifetime is what is left, not what has passed: 1 of 2 seconds left puts the particle at age
    // 1 - 1/2 = 0.5. The caller overwrites it where a row needs other ages.
    r.lifetime = 1.0f;
    r.startLifetime = 2.0f;
    return r;
}

// A straight curve from a at time 0 to b at time 1.
MinMaxCurve LinearCurve(float a, float b)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxCurve;
    curve.scalar = 1.0f;
    AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0f, a), AnimationCurve::Keyframe(1.0f, b)};
    // Equal slopes of b - a at both keys make the cubic between them a straight line.
    // LinearCurve(0.5, 1.5) has slope 1 and gives 0.8 at time 0.3.
    keys[0].inSlope = keys[0].outSlope = keys[1].inSlope = keys[1].outSlope = b - a;
    curve.editorCurves.maxCurve.Assign(keys, keys + 2);
    // Has to come last, since it builds the polynomial form from the keys, scalar and state set
    // above. Its result is kept in the curve as the flag for that form.
    curve.isOptimizedCurve = BuildCurves(curve.polyCurves, curve.editorCurves, curve.scalar, curve.minMaxState);
    return curve;
}

// A closed box of 24 vertices and 36 indices, or a four-sided pyramid.
Mesh& NewSolid(bool box)
{
    // The mesh is returned by reference but the caller takes over its lifetime; Scene destroys
    // both solids in its destructor.
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    std::vector<Vector3f> vertices;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    auto face = [&](const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d)
    {
        // The index of the face's first corner, read before the insert. Faces share no vertices,
        // so the second face starts at 4 and its triangles are 4 5 6 and 4 6 7.
        const uint16_t base = static_cast<uint16_t>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        // The uvs stop at 0.5, so a face shows one quarter of the test sheet and not the whole of
        // it.
        uvs.insert(uvs.end(), {Vector2f(0, 0), Vector2f(0.5f, 0), Vector2f(0.5f, 0.5f), Vector2f(0, 0.5f)});
        indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)});
    };
    const float h = 0.5f;
    if (box)
    {
        face(Vector3f(-h, -h, -h), Vector3f(h, -h, -h), Vector3f(h, h, -h), Vector3f(-h, h, -h));
        face(Vector3f(h, -h, h), Vector3f(-h, -h, h), Vector3f(-h, h, h), Vector3f(h, h, h));
        face(Vector3f(-h, -h, h), Vector3f(-h, -h, -h), Vector3f(-h, h, -h), Vector3f(-h, h, h));
        face(Vector3f(h, -h, -h), Vector3f(h, -h, h), Vector3f(h, h, h), Vector3f(h, h, -h));
        face(Vector3f(-h, h, -h), Vector3f(h, h, -h), Vector3f(h, h, h), Vector3f(-h, h, h));
        face(Vector3f(-h, -h, h), Vector3f(h, -h, h), Vector3f(h, -h, -h), Vector3f(-h, -h, -h));
    }
    else
    {
        const Vector3f top(0, h, 0);
        // The apex is passed twice, which gives the quad helper a triangle: the second one, base,
        // top, top, has no area. Four such sides make 16 vertices and 24 indices, and the bottom
        // stays open.
        face(Vector3f(-h, -h, -h), Vector3f(h, -h, -h), top, top);
        face(Vector3f(h, -h, -h), Vector3f(h, -h, h), top, top);
        face(Vector3f(h, -h, h), Vector3f(-h, -h, h), top, top);
        face(Vector3f(-h, -h, h), Vector3f(-h, -h, -h), top, top);
    }
    mesh.SetVertices(vertices.data(), vertices.size());
    mesh.SetUv(0, uvs.data(), uvs.size());
    // SetIndices below writes submesh 0, so the list is given its one entry first.
    mesh.GetWritableSubMeshes().resize_initialized(1);
    mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}

// Fixture that owns the world and its camera. SetUp puts the camera into the render manager,
// System fills the world, Scene gathers what a picture needs and DrawFrame turns it into pixels.
// TearDown gives the previous camera back.
class ParticleGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Kromel::InitKromel();
        m_Device = SharedTestGLDevice();
        // A skip in SetUp leaves out the test body, but gtest still calls TearDown, which is why
        // that method checks m_Device again.
        if (m_Device == nullptr)
            GTEST_SKIP() << "no GL device";
        Kromel::ShaderPassContextStaticInitialize();
        Orvik::GameObject& go = m_World.objects.MakeGameObject("Camera");
        Transform& t = m_World.objects.AddComponent<Transform>(go, CLASS_Transform);
        t.Reset();
        t.SetPosition(Vector3f(0, 3, -10));
        // The camera is tilted down by 0.25 radians. From height 3 and ten units back its axis
        // meets the plane z = 0 at about 3 - 10 × tan(0.25) = 0.45, near the middle of the rows
        // that Scene lays out.
        t.SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.25f));
        go.Activate();
        m_Camera = &m_World.objects.AddComponent<Camera>(go, CLASS_Camera);
        m_Camera->Reset();
        // Saved before the next line replaces it; TearDown depends on this order.
        m_PreviousCamera = GetRenderManager().GetCurrentCameraPtr();
        GetRenderManager().SetCurrentCamera(m_Camera);
    }
    void TearDown() override
    {
        // Without a device SetUp stopped before it saved a camera, so there is nothing to restore
        // and no device state to reset.
        if (m_Device == nullptr)
            return;
        // m_World is destroyed with the fixture, after this method. The render manager must have
        // let go of the test's camera by then.
        GetRenderManager().SetCurrentCamera(m_PreviousCamera);
        // Drawing fills caches of material passes and vertex formats that outlive the test. They
        // are emptied here so that the next test starts without entries from this one.
        Material::ResetAllMaterialsCachedPasses();
        GetMeshVertexFormatManager().ReleaseAll();
        UseSharedTestGLDevice().InvalidateState();
    }

    ParticleSystemRenderer& System(const char* name, const Vector3f& at, const std::vector<ParticleSystemParticle>& particles, int mode,
                                   ParticleSystem** out = nullptr)
    {
        // Makes one system at a place, hands it ready-made particles and adds a renderer. Nothing
        // is emitted or simulated here, so the picture depends just on the values passed in.
        ParticleSystem& system = m_World.MakeSystem(name);
        system.GetGameObject().GetTransform().SetPosition(at);
        // SetParticlesExternal is handed a mutable pointer, so it gets a local copy and the
        // caller's list stays as it was. The copy is gone when this method returns.
        std::vector<ParticleSystemParticle> copy = particles;
        system.SetParticlesExternal(copy.data(), static_cast<int>(copy.size()));
        ParticleSystemRenderer& renderer =
            m_World.objects.AddComponent<ParticleSystemRenderer>(system.GetGameObject(), CLASS_ParticleSystemRenderer);
        // Reset has to run before the mode is written, or the defaults would replace it.
        renderer.Reset();
        renderer.GetData().renderMode = mode;
        // Callers that go on to set up modules or children need the system as well as its
        // renderer.
        if (out != nullptr)
            *out = &system;
        return renderer;
    }

    // The objects of both pictures, made on the device current when built.
    struct Scene
    {
        // Builds in the order of need: shader, texture, the materials that use both, meshes, then
        // the systems. The right device must already be current, because DrawFrame sets it only
        // after the scene exists.
        explicit Scene(ParticleGLTest& test)
        {
            shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
            shader->SetScript(ReadParticleTestShader());
            sheet = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
            sheet->InitTexture(32, 32, kTexFormatRGBA32);
            FillParticleTestSheet(*sheet);
            plain = Material::CreateMaterial(*shader, 0);
            plain->SetTexture(Kromel::FastPropertyName("_MainTex"), sheet);
            // Shares shader and texture with the plain material and differs by the keyword alone,
            // so it needs a pass of its own in DrawFrame.
            blended = Material::CreateMaterial(*shader, 0);
            blended->SetTexture(Kromel::FastPropertyName("_MainTex"), sheet);
            blended->EnableKeyword("ORVIK_PARTICLE_FRAME_BLEND");
            box = &NewSolid(true);
            pyramid = &NewSolid(false);

            // The alpha of 220 lets particles show through where they overlap, which makes the
            // draw order visible in the picture.
            const ColorRGBA32 warm(255, 160, 80, 220), cool(120, 200, 255, 220), green(140, 255, 120, 220);
            const Vector3f still = Vector3f::zero;
            // The four billboard modes along the top row.
            for (int mode = 0; mode < 4; ++mode)
            {
                std::vector<ParticleSystemParticle> p;
                // Three quads of size 0.9 about half a unit apart, so they overlap. Rotation grows
                // 0, 0.4, 0.8 and the upward speed falls 2.5, 1.5, 0.5, so the streaks of the
                // stretched mode point in different directions.
                for (int i = 0; i < 3; ++i)
                    p.push_back(Particle(Vector3f(0.5f * float(i) - 0.5f, 0.4f * float(i), 0.3f * float(i)), 0.9f, 0.4f * float(i),
                                         Vector3f(1.5f, 2.5f - float(i), 0.5f), i == 0 ? warm : (i == 1 ? cool : green), 7u + uint32_t(i)));
                // The renderers go in by mode, at x = -4.5, -1.5, 1.5 and 4.5, so the index in
                // billboards equals the render mode for these four.
                billboards.push_back(&test.System("Mode", Vector3f(-4.5f + 3.0f * float(mode), 3.5f, 0), p, mode));
            }
            // Entry 1 is the stretched mode. The scale adds 0.2 units of streak per unit of speed:
            // the first particle moves at about 2.96 and its streak grows by about 0.59.
            billboards[1]->GetData().velocityScale = 0.2f;
            // A sheet of 2 × 2 tiles drawn with the frame-blend variant.
            {
                std::vector<ParticleSystemParticle> p;
                for (int i = 0; i < 4; ++i)
                    p.push_back(Particle(Vector3f(1.1f * float(i) - 1.6f, 0, 0), 1.0f, 0, still, ColorRGBA32(255, 255, 255, 255), 1));
                ParticleSystem* system = nullptr;
                // Kept out of billboards because it is drawn with the blended material, after the
                // others.
                sheetRenderer = &test.System("Sheet", Vector3f(-3.0f, 0.5f, 0), p, 0, &system);
                system->GetUVModule().SetEnabled(true);
                system->GetUVModule().tilesX = 2;
                system->GetUVModule().tilesY = 2;
            }
            // A root and its renderer-less child, drawn together.
            {
                std::vector<ParticleSystemParticle> p;
                // Later particles lie nearer to the camera, so this list already runs from far to
                // near.
                for (int i = 0; i < 4; ++i)
                    p.push_back(Particle(Vector3f(0.4f * float(i), 0.3f * float(i), -0.2f * float(i)), 0.8f, 0, still, warm, 1));
                ParticleSystem* root = nullptr;
                combined = &test.System("Root", Vector3f(2.5f, 0.3f, 0), p, 0, &root);
                combined->GetData().sortMode = kParticleSortByDistance;
                // Made straight from the world and not through System, which would add a renderer.
                // The root's renderer has to pick the child up through the transform hierarchy.
                ParticleSystem& child = test.m_World.MakeSystem("Child");
                child.GetGameObject().GetTransform().SetParent(&root->GetGameObject().GetTransform(), kKeepLocalValues);
                // Set after the parent, so it counts from the root: 2.5 + 0.6, 0.3 - 0.8 and 0 +
                // 0.1 place the child at (3.1, -0.5, 0.1).
                child.GetGameObject().GetTransform().SetLocalPosition(Vector3f(0.6f, -0.8f, 0.1f));
                std::vector<ParticleSystemParticle> c;
                // This list runs from near to far, the opposite of the root's, so drawing in list
                // order would differ from the root's sorting by distance.
                for (int i = 0; i < 3; ++i)
                    c.push_back(Particle(Vector3f(0.5f * float(i), 0, 0.1f * float(i)), 0.7f, 0, still, cool, 1));
                child.SetParticlesExternal(c.data(), static_cast<int>(c.size()));
            }
            // Colours and sizes over the particles' life (left) and by their
            // speed (right), across the middle.
            {
                // Both rows are white and of size 1. What differs between neighbours in the
                // picture therefore comes from the modules, not from the particles' own colour or
                // size.
                std::vector<ParticleSystemParticle> aging;
                std::vector<ParticleSystemParticle> moving;
                for (int i = 0; i < 4; ++i)
                {
                    ParticleSystemParticle a =
                        Particle(Vector3f(1.0f * float(i), 0, 0), 1.0f, 0, still, ColorRGBA32(255, 255, 255, 255), 1);
                    a.lifetime = 2.0f - 0.6f * float(i); // ages 0, 0.3, 0.6, 0.9
                    aging.push_back(a);
                    // The speeds are 1, 3, 5 and 7. In the range from 1 to 7 used below they fall
                    // at 0, 1/3, 2/3 and 1 of the gradient and the curve.
                    moving.push_back(Particle(Vector3f(1.0f * float(i), 0, 0), 1.0f, 0, Vector3f(0, 0, 1.0f + 2.0f * float(i)),
                                              ColorRGBA32(255, 255, 255, 255), 1));
                }
                ParticleSystem* overLife = nullptr;
                billboards.push_back(&test.System("OverLife", Vector3f(-4.2f, -1.0f, 0), aging, 0, &overLife));
                ColorModule& color = overLife->GetColorModule();
                color.SetEnabled(true);
                color.gradient.minMaxState = kGradientGradient;
                const GradientNEW::ColorKey keys[] = {GradientNEW::ColorKey(ColorRGBAf(1, 1, 1, 1), 0.0f),
                                                      GradientNEW::ColorKey(ColorRGBAf(1, 0.5f, 0.1f, 1), 1.0f)};
                // Alpha has keys of its own, apart from the colour keys. At age 0.9 it is down to
                // 1 - 0.8 × 0.9 = 0.28.
                const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(1.0f, 0.0f), GradientNEW::AlphaKey(0.2f, 1.0f)};
                color.gradient.maxGradient.SetKeys(keys, 2, alphas, 2);
                SizeModule& size = overLife->GetSizeModule();
                size.SetEnabled(true);
                // At ages 0, 0.3, 0.6 and 0.9 the size factor is 0.5, 0.8, 1.1 and 1.4, so the row
                // grows from left to right.
                size.curve = LinearCurve(0.5f, 1.5f);

                ParticleSystem* bySpeed = nullptr;
                billboards.push_back(&test.System("BySpeed", Vector3f(0.6f, -1.0f, 0), moving, 0, &bySpeed));
                ColorBySpeedModule& speedColor = bySpeed->GetColorBySpeedModule();
                speedColor.SetEnabled(true);
                speedColor.range = Vector2f(1.0f, 7.0f);
                speedColor.gradient.minMaxState = kGradientGradient;
                const GradientNEW::ColorKey speedKeys[] = {GradientNEW::ColorKey(ColorRGBAf(0.3f, 0.5f, 1, 1), 0.0f),
                                                           GradientNEW::ColorKey(ColorRGBAf(1, 0.9f, 0.3f, 1), 1.0f)};
                const GradientNEW::AlphaKey speedAlphas[] = {GradientNEW::AlphaKey(1.0f, 0.0f), GradientNEW::AlphaKey(1.0f, 1.0f)};
                speedColor.gradient.maxGradient.SetKeys(speedKeys, 2, speedAlphas, 2);
                SizeBySpeedModule& speedSize = bySpeed->GetSizeBySpeedModule();
                speedSize.SetEnabled(true);
                speedSize.range = Vector2f(1.0f, 7.0f);
                // Runs the other way from the row on the left: the slowest particle gets 1.5 and
                // the fastest 0.4.
                speedSize.curve = LinearCurve(1.5f, 0.4f);
            }
            // Mesh particles of two meshes, on the lower left.
            {
                std::vector<ParticleSystemParticle> p;
                // A grid of four by two, where i % 4 gives the column and i / 4 the row. The seeds
                // differ because the mesh of a particle is chosen from its seed; equal seeds would
                // show a single mesh.
                for (int i = 0; i < 8; ++i)
                    p.push_back(Particle(Vector3f(0.9f * float(i % 4) - 1.4f, 0.9f * float(i / 4), 0), 0.6f, 0.5f * float(i), still,
                                         i % 2 == 0 ? warm : cool, 1000u + 77u * uint32_t(i)));
                meshes = &test.System("Meshes", Vector3f(-2.5f, -3.0f, 0), p, kParticleRenderMesh);
                meshes->GetMeshReference(0) = PPtr<Mesh>(box);
                meshes->GetMeshReference(1) = PPtr<Mesh>(pyramid);
                // Must follow the two assignments, as drawing reads the cached meshes and not the
                // references.
                meshes->UpdateCachedMesh();
            }
            // Three renderers batched into one call, on the lower right.
            for (int r = 0; r < 3; ++r)
            {
                std::vector<ParticleSystemParticle> p;
                // The renderers differ in rotation (0, 0.3 and 0.6), and the middle one in colour
                // too, so a batch that drew one of them three times would not match the picture.
                for (int i = 0; i < 3; ++i)
                    p.push_back(Particle(Vector3f(0.0f, 0.5f * float(i), 0.0f), 0.6f, 0.3f * float(r), still, r == 1 ? cool : green, 1));
                ParticleSystemRenderer& renderer = test.System("Batched", Vector3f(1.5f + 1.0f * float(r), -3.0f, 0), p, 0);
                BatchInstanceData instance{};
                instance.xform = Matrix4x4f::identity;
                instance.renderer = &renderer;
                // The order here is the order in the batch, and entry 0 is the renderer on which
                // DrawFrame makes the call.
                batch.push_back(instance);
            }
        }
        ~Scene()
        {
            // Materials go before the shader and texture they refer to. The systems and renderers
            // are not in this list: they belong to the test's world and live on after the scene.
            for (Object* o : std::initializer_list<Object*>{plain, blended, sheet, shader, box, pyramid})
                DestroySingleObject(o);
        }

        Shader* shader = nullptr;
        Texture2D* sheet = nullptr;
        Material* plain = nullptr;
        Material* blended = nullptr;
        Mesh* box = nullptr;
        Mesh* pyramid = nullptr;
        // The renderer pointers from here on are borrowed from the test's world. DrawFrame visits
        // only what is listed here, so systems left over from an earlier scene do not appear in a
        // later picture.
        std::vector<ParticleSystemRenderer*> billboards;
        ParticleSystemRenderer* sheetRenderer = nullptr;
        ParticleSystemRenderer* combined = nullptr;
        ParticleSystemRenderer* meshes = nullptr;
        std::vector<BatchInstanceData> batch;
    };

    // Everything as the camera sees it; calls counts the draw calls of the
    // batched run.
    std::vector<uint8_t> DrawFrame(GfxDevice& device, Scene& scene, int* batchCalls = nullptr)
    {
        // Comes first, because materials and renderers draw on the current device and not on the
        // argument.
        SetGfxDevice(&device);
        BeginClipSpaceFrame(device, kParticleFrameSize);
        device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.12f, 0.2f, 1.0f), 1.0f, 0);
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        device.SetProjectionMatrix(projection);
        const Matrix4x4f view = m_Camera->GetWorldToCameraMatrix();
        std::vector<uint8_t> pixels(kParticleFrameSize * kParticleFrameSize * 4);
        // Sets up the plain material once for the draws that follow. The channels tell each
        // renderer which vertex data the shader wants, and they hold until the next SetPass.
        const ChannelAssigns* channels = scene.plain->SetPass(0, Kromel::GetSharedPassContext());
        // EXPECT and a plain return, since gtest's ASSERT macros cannot be used in a function that
        // returns a value. The caller then gets a black picture.
        EXPECT_NE(channels, nullptr);
        if (channels == nullptr)
            return pixels;
        auto draw = [&](ParticleSystemRenderer& renderer)
        {
            // Both matrices are set again for each renderer, so that no draw depends on what the
            // one before it left behind.
            device.SetViewMatrix(view);
            device.SetWorldMatrix(Matrix4x4f::identity);
            renderer.Render(0, *channels);
        };
        for (ParticleSystemRenderer* renderer : scene.billboards)
            draw(*renderer);
        draw(*scene.combined);
        draw(*scene.meshes);
        device.SetViewMatrix(view);
        // The counters are cleared right before the batch. Otherwise the draws above would be
        // counted and the test's expected single call could not be checked.
        device.GetFrameStats().ResetFrame();
        device.GetFrameStats().BeginFrameStats();
        RenderMultipleMeshData data;
        data.instances = scene.batch.data();
        data.count = static_cast<int>(scene.batch.size());
        // One renderer draws the whole batch, its own particles and those of the other two.
        scene.batch[0].renderer->RenderMultiple(data, *channels);
        // Read here, before the sheet adds its own draw to the count.
        if (batchCalls != nullptr)
            *batchCalls = device.GetFrameStats().GetDrawStats().calls;
        // The sheet comes last because this pass replaces the plain one. Its channels must be used
        // from here on.
        const ChannelAssigns* blendChannels = scene.blended->SetPass(0, Kromel::GetSharedPassContext());
        EXPECT_NE(blendChannels, nullptr);
        if (blendChannels != nullptr)
        {
            device.SetViewMatrix(view);
            scene.sheetRenderer->Render(0, *blendChannels);
        }
        // Read back before EndFrame, after which the contents of the back buffer can no longer be
        // relied on.
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kParticleFrameSize, kParticleFrameSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    ParticleTestWorld m_World;
    // Null until SetUp has found a device, and so also the sign for TearDown that there is nothing
    // to undo.
    GfxDeviceGL* m_Device = nullptr;
    Camera* m_Camera = nullptr;
    Camera* m_PreviousCamera = nullptr;
};
} // namespace

TEST_F(ParticleGLTest, BillboardsSheetsCombinedSystemsMeshesAndBatchesMatchThePicture)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    // Declared outside the block because the threaded picture is compared with it after this scene
    // is gone.
    std::vector<uint8_t> direct;
    {
        // The block ends the scene while the device it was built on is still current, so its
        // objects are destroyed there.
        Scene scene(*this);
        int batchCalls = 0;
        direct = DrawFrame(device, scene, &batchCalls);
        EXPECT_EQ(1, batchCalls) << "three renderers in one draw call";
        EXPECT_MATCHES_GOLDEN("Runtime/ParticleSystem/Tests/Data/ParticleScene.png", direct.data(), kParticleFrameSize, kParticleFrameSize,
                              kParticleChannelTolerance, kParticleMaxOffPixels);
    }

    // Through the client with a render thread: the chunks stream to it and
    // come out as the same pixels.
    GetMeshVertexFormatManager().ReleaseAll();
    // Passes and vertex formats cached during the direct run must not be used with the next
    // device, so both caches are emptied before the switch.
    Material::ResetAllMaterialsCachedPasses();
    InstallGLGfxDeviceFactory();
    GfxDevice* client = nullptr;
    {
        LogCapture console(LogCapture::kConsole);
        client = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded);
    }
    ASSERT_NE(nullptr, client);
    // The client has to be current before the scene is built, since textures, meshes and shader
    // are created on the current device. That is also why the first scene is not reused.
    SetGfxDevice(client);
    {
        Scene scene(*this);
        const std::vector<uint8_t> threaded = DrawFrame(*client, scene);
        RGBAPicture directPicture{kParticleFrameSize, kParticleFrameSize, direct};
        // Held to the direct picture and not to the golden file: both come from the same driver,
        // so even one differing channel value would be caused by the threaded path.
        EXPECT_EQ(0, CountPixelsOff(directPicture, threaded.data(), kParticleFrameSize, kParticleFrameSize, 0));
    }
    GetMeshVertexFormatManager().ReleaseAll();
    Material::ResetAllMaterialsCachedPasses();
    // By now the scene is destroyed and the caches are empty, so nothing of theirs needs the
    // client any more. The current device is then set to null, so that it does not point at the
    // deleted client.
    ORVIK_DELETE(client, kMemGfxDevice);
    SetGfxDevice(nullptr);
    // Back to direct mode before the shared device is taken up again, so that later tests do not
    // inherit the threaded setting.
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    UseSharedTestGLDevice();
}
