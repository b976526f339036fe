// Projectors: the queue they register at, the clamps of their planes and
// sizes, their stored form with its older names, and their draws on the
// recording device: ignored layers, slots whose shader ignores projectors,
// receivers partly inside, the order of passes and slots, and the view and
// world matrices put back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Projector.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The class returns this ID, registers under it and is produced by it in MakeReceiver, so no other
// registered class may use the same number.
const int kProjectorTestRendererClassID = 300;

// One log for all receivers, so it shows the order of draws across them and not just within one.
// Entries are name plus sub-set, "a0" for the first slot of "a". The fixture does not empty it, so
// a test clears it right before the draws it checks.
std::vector<std::string> s_ProjectorDraws;

// A box renderer that logs each draw with its sub-set and the projector
// matrix it was drawn with.
class ProjectorTestRenderer : public SceneTestRenderer
{
public:
    ProjectorTestRenderer(MemLabelId label, ObjectCreationMode mode) : SceneTestRenderer(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kProjectorTestRendererClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(ProjectorTestRenderer, label)(label, mode); }
    static void RegisterClass()
    {
        Object::RegisterClass(kProjectorTestRendererClassID, kSceneTestRendererClassID, "ProjectorTestRenderer",
                              sizeof(ProjectorTestRenderer), PRODUCE, false, false);
    }
    int GetLayer() const override { return layer; }
    void Render(int subsetIndex, const ChannelAssigns&) override
    {
        s_ProjectorDraws.push_back(name + std::to_string(subsetIndex));
        // Read during the draw, because the device holds one current value that a later draw may
        // replace. Entry n belongs to this receiver's n-th draw.
        projectorMatrices.push_back(GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(kShaderMatProjector));
    }
    int layer = 0;
    std::string name;
    std::vector<Matrix4x4f> projectorMatrices;
};
} // namespace

// Outside the unnamed namespace, so it has external linkage and can be called from another source
// file. It has to run before MakeReceiver can produce the class by its ID.
void RegisterProjectorTestClasses()
{
    RegisterInitializeClassCallback(kProjectorTestRendererClassID, ProjectorTestRenderer::RegisterClass, nullptr, nullptr, nullptr);
}

namespace
{
struct ProjectorTest : public ::testing::Test
{
    void SetUp() override { Kromel::InitKromel(); }
    void TearDown() override
    {
        // Newest first: MakeMaterial stores a shader before the material built on it, so each
        // material goes before its shader. The fixture's members, scope among them, are still
        // alive here.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(*it);
    }
    // The fixture owns both the shader and the material; the reference is good until TearDown.
    Material& MakeMaterial(const std::string& shaderText)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        m_Made.push_back(shader);
        shader->SetScript(shaderText);
        Material* material = Material::CreateMaterial(*shader, 0);
        m_Made.push_back(material);
        return *material;
    }
    // The material, which may be null, is set and the component added before the game object is
    // activated, so the projector first registers with its material in place. With `active` false
    // it stays unregistered.
    Projector& MakeProjector(Material* material, bool active = true)
    {
        Orvik::GameObject& go = scope.objects.MakeGameObject(false);
        Projector& projector = scope.objects.Make<Projector>(CLASS_Projector);
        projector.SetMaterial(material);
        go.AddComponentInternal(&projector);
        if (active)
            go.Activate();
        return projector;
    }
    // Gives the queue of the projector's entry, -1 when it has none and -2 when it has more than
    // one, so a duplicate entry fails whatever queue a test expects.
    static int QueueOf(const Projector& projector)
    {
        int found = -1, count = 0;
        for (const auto& entry : GetRenderManager().GetRenderables())
        {
            if (entry.second == &projector)
            {
                found = entry.first;
                ++count;
            }
        }
        return count <= 1 ? found : -2;
    }
    // Adds the receiver straight to the cull results, so no culling decides what the projector is
    // offered. The node keeps the transform info of this moment: a test that moves or resizes the
    // receiver later must refresh it and store it in the node again.
    ProjectorTestRenderer& MakeReceiver(const std::string& name, const Vector3f& position, std::initializer_list<Material*> slots)
    {
        ProjectorTestRenderer& r = scope.objects.Make<ProjectorTestRenderer>(kProjectorTestRendererClassID);
        r.name = name;
        r.SetPosition(position);
        r.SetMaterialCount(static_cast<int>(slots.size()));
        int i = 0;
        // A null entry becomes instance ID 0 and still takes an index, so later slots keep their
        // sub-set numbers.
        for (Material* m : slots)
            r.SetMaterial(PPtr<Material>(m != nullptr ? m->GetInstanceID() : 0), i++);
        r.RefreshTransformInfo();
        VisibleNode node;
        node.transformInfo = r.GetTransformInfo();
        node.renderer = &r;
        results.nodes.push_back(node);
        return r;
    }

    // Declared before `results`, so it is destroyed after it: the nodes point at renderers made
    // through this scope.
    CameraTestScope scope;
    CullResults results;
    std::vector<Object*> m_Made;
};

const char* const kOnePass = "Shader \"T/ProjectorOne\" { SubShader { Pass { } } }";
const char* const kTwoPasses = "Shader \"T/ProjectorTwo\" { SubShader { Pass { } Pass { } } }";
const char* const kIgnoresProjectors = "Shader \"T/Ignores\" { SubShader { Tags { \"IgnoreProjector\"=\"True\" } Pass { } } }";

TEST_F(ProjectorTest, RegistersAtItsMaterialsQueueWithTheOpaqueQueueMovedPastIt)
{
    Material& opaque = MakeMaterial(kOnePass);
    opaque.SetCustomRenderQueue(2000);
    Material& transparent = MakeMaterial(kTwoPasses);
    transparent.SetCustomRenderQueue(3000);
    Projector& a = MakeProjector(&opaque);
    Projector& b = MakeProjector(&transparent);
    Projector& c = MakeProjector(nullptr);
    // 2000 moves to 2501, 3000 is kept, and a projector without a material also lands at 2501.
    EXPECT_EQ(2501, QueueOf(a));
    EXPECT_EQ(3000, QueueOf(b));
    EXPECT_EQ(2501, QueueOf(c));
    // Registering again replaces the entry; disabling removes it.
    a.AddToManager();
    // A second entry beside the first would make QueueOf return -2 here.
    EXPECT_EQ(2501, QueueOf(a));
    a.SetEnabled(false);
    EXPECT_EQ(-1, QueueOf(a));
    Projector& inactive = MakeProjector(&opaque, false);
    EXPECT_EQ(-1, QueueOf(inactive));
}

TEST_F(ProjectorTest, ConsistencyKeepsThePlanesApartAndTheSizesAwayFromZero)
{
    const struct
    {
        // Far stays at least 0.01 from near, on its own side: with near at 5, a far of 5 becomes
        // 5.01 and 4.995 becomes 4.99. An orthographic near may be negative, while the perspective
        // pair 0 and 0.005 ends as 0.01 and 0.02. A tiny field of view grows to 1e-8 and keeps its
        // sign.
        bool ortho;
        float nearPlane, farPlane, fov;
        float expectNear, expectFar, expectFov;
    } cases[] = {
        {true, 5.0f, 5.0f, 60.0f, 5.0f, 5.01f, 60.0f},     {true, 5.0f, 4.995f, 60.0f, 5.0f, 4.99f, 60.0f},
        {true, -3.0f, 10.0f, 60.0f, -3.0f, 10.0f, 60.0f},  {false, 0.0f, 0.005f, 0.0f, 0.01f, 0.02f, 1e-8f},
        {false, 1.0f, 50.0f, -1e-9f, 1.0f, 50.0f, -1e-8f},
    };
    for (const auto& c : cases)
    {
        Projector& p = MakeProjector(nullptr);
        p.m_Orthographic = c.ortho;
        p.m_NearClipPlane = c.nearPlane;
        p.m_FarClipPlane = c.farPlane;
        p.m_FieldOfView = c.fov;
        p.m_AspectRatio = 0.0f;
        // Negative zero must come out as positive 1e-8, so the sign has to be decided by
        // comparison and not by the sign bit.
        p.m_OrthographicSize = -0.0f;
        p.CheckConsistency();
        // The planes may come from a sum, so a few units of rounding are allowed; the sizes are
        // compared exactly.
        EXPECT_FLOAT_EQ(c.expectNear, p.m_NearClipPlane) << c.nearPlane << " " << c.farPlane;
        EXPECT_FLOAT_EQ(c.expectFar, p.m_FarClipPlane) << c.nearPlane << " " << c.farPlane;
        EXPECT_EQ(c.expectFov, p.m_FieldOfView);
        EXPECT_EQ(1e-8f, p.m_AspectRatio);
        EXPECT_EQ(1e-8f, p.m_OrthographicSize);
    }
}

// Writes data under the older names of two fields, with the type string "Projector" so that it
// stands for a stored projector. The near plane's name is the current one.
struct OldProjectorData
{
    bool orthographic = true;
    float size = 4.5f;
    float nearPlane = 2.0f;
    static const char* GetTypeString() { return "Projector"; }
    static constexpr bool MightContainPPtr() { return false; }
    // The type tree and the bytes both come from this one function, so they agree in order and
    // padding.
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(nearPlane, "m_NearClipPlane");
        transfer.Transfer(orthographic, "m_IsOrthoGraphic");
        // Pads after the one-byte bool so that the next float starts on an aligned offset.
        transfer.Align();
        transfer.Transfer(size, "m_OrthoGraphicSize");
    }
};

TEST_F(ProjectorTest, TheStoredFormReadsBackAndOlderNamesAreConverted)
{
    Material& material = MakeMaterial(kOnePass);
    Projector& p = MakeProjector(&material);
    p.m_NearClipPlane = 0.5f;
    p.m_FarClipPlane = 40.0f;
    p.m_FieldOfView = 30.0f;
    p.m_AspectRatio = 2.0f;
    p.m_Orthographic = true;
    p.m_OrthographicSize = 3.0f;
    // Bits 0 and 7, so layers 0 and 7.
    p.m_IgnoreLayers = 0x81u;
    Projector& copy = MakeProjector(nullptr, false);
    // The copy starts without a material, so the one checked below can only come from the bytes.
    ReadObjectFromBytes(copy, WriteObjectToBytes(p));
    EXPECT_EQ(0.5f, copy.m_NearClipPlane);
    EXPECT_EQ(40.0f, copy.m_FarClipPlane);
    EXPECT_EQ(30.0f, copy.m_FieldOfView);
    EXPECT_EQ(2.0f, copy.m_AspectRatio);
    EXPECT_TRUE(copy.m_Orthographic);
    EXPECT_EQ(3.0f, copy.m_OrthographicSize);
    EXPECT_EQ(0x81u, copy.m_IgnoreLayers);
    EXPECT_EQ(&material, copy.GetMaterial());

    OldProjectorData old;
    TypeTree stored;
    GenerateTree(old, stored);
    Projector& converted = MakeProjector(nullptr, false);
    // The stored tree goes along with the bytes, so fields are matched by name and the older names
    // can be found.
    SafeReadObjectFromBytes(converted, stored, WriteToBytes(old));
    EXPECT_TRUE(converted.m_Orthographic);
    EXPECT_EQ(4.5f, converted.m_OrthographicSize);
    EXPECT_EQ(2.0f, converted.m_NearClipPlane);
}

TEST_F(ProjectorTest, DrawsPassesOuterAndSlotsInnerSkippingIgnoredLayersAndSlots)
{
    Material& projected = MakeMaterial(kTwoPasses);
    Material& plain = MakeMaterial(kOnePass);
    Material& ignoring = MakeMaterial(kIgnoresProjectors);
    Projector& projector = MakeProjector(&projected);
    // At z = -10 looking along +z at the receivers round the origin.
    projector.GetTransform().SetPosition(Vector3f(0, 0, -10));
    projector.m_FieldOfView = 30.0f;
    // Only bit 4 is set, which matches the layer given to receiver "i" below.
    projector.m_IgnoreLayers = 1u << 4;
    Camera& camera = scope.MakeCamera();
    GetRenderManager().SetCurrentCamera(&camera);

    ProjectorTestRenderer& three = MakeReceiver("a", Vector3f(0, 0, 0), {&plain, nullptr, &plain});
    ProjectorTestRenderer& skipped = MakeReceiver("i", Vector3f(0, 0, 0), {&plain});
    skipped.layer = 4;
    MakeReceiver("s", Vector3f(0, 0, 0), {&plain, &ignoring});
    MakeReceiver("o", Vector3f(50, 0, 0), {&plain});
    // Only its corner inside the frustum: drawn whole.
    ProjectorTestRenderer& partial = MakeReceiver("p", Vector3f(0, 0, 0), {&plain});
    partial.halfSize = Vector3f(0.5f, 0.5f, 0.5f);
    // The box spans x from 2.4 to 3.4. At distance 10 a 30 degree frustum reaches 10 * tan(15),
    // about 2.68, if the aspect ratio is 1, so the box's centre lies outside and only an edge
    // reaches in.
    partial.SetPosition(Vector3f(2.9f, 0, 0));
    partial.RefreshTransformInfo();
    // The last node is this receiver's, and it still held the transform info from before the move.
    results.nodes.back().transformInfo = partial.GetTransformInfo();

    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view, world;
    // Neither matrix is the identity and they differ, so resetting them or mixing them up would
    // show below.
    view.SetTranslate(Vector3f(1, 2, 3));
    world.SetScale(Vector3f(2, 2, 2));
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    s_ProjectorDraws.clear();
    projector.RenderRenderable(results, Kromel::GetSharedPassContext());
    // Two passes over three slots give "a" six draws, its empty slot 1 included. "i" is on the
    // ignored layer, slot 1 of "s" ignores projectors and "o" is out of reach. Receivers follow
    // the order of the nodes, each finishing all its passes before the next.
    EXPECT_EQ((std::vector<std::string>{"a0", "a1", "a2", "a0", "a1", "a2", "s0", "s0", "p0", "p0"}), s_ProjectorDraws);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(view[i], device.GetViewMatrix()[i]) << i;
        EXPECT_EQ(world[i], device.GetWorldMatrix()[i]) << i;
    }
    // The receiver's matrix is the projector matrix times its world matrix:
    // its centre lands on the middle of the projected texture.
    ASSERT_FALSE(three.projectorMatrices.empty());
    Vector3f centre;
    ASSERT_TRUE(three.projectorMatrices[0].PerspectiveMultiplyPoint3(Vector3f(0, 0, 0), centre));
    EXPECT_NEAR(0.5f, centre.x, 1e-5f);
    EXPECT_NEAR(0.5f, centre.y, 1e-5f);
}

TEST_F(ProjectorTest, NothingIsDrawnWithoutAMaterialForAReplacementCullOrOutsideTheCameraMask)
{
    Material& plain = MakeMaterial(kOnePass);
    Projector& projector = MakeProjector(&plain);
    projector.GetTransform().SetPosition(Vector3f(0, 0, -10));
    Camera& camera = scope.MakeCamera();
    // RenderRenderable takes no camera, so the mask set below reaches it through the current
    // camera.
    GetRenderManager().SetCurrentCamera(&camera);
    MakeReceiver("a", Vector3f(0, 0, 0), {&plain});
    s_ProjectorDraws.clear();

    results.replacementShader = &plain;
    projector.RenderRenderable(results, Kromel::GetSharedPassContext());
    // Each condition is undone before the next is set, so every one must stop the draw by itself.
    // The log is not cleared between them, so one check covers all three.
    results.replacementShader = nullptr;
    // Clears bit 0 alone, which leaves out layer 0.
    camera.SetCullingMask(~1u);
    projector.RenderRenderable(results, Kromel::GetSharedPassContext());
    camera.SetCullingMask(~0u);
    projector.SetMaterial(nullptr);
    projector.RenderRenderable(results, Kromel::GetSharedPassContext());
    EXPECT_TRUE(s_ProjectorDraws.empty());
    // With every condition lifted the same scene draws once, which shows that the empty log came
    // from the conditions and not from a receiver out of reach.
    projector.SetMaterial(&plain);
    projector.RenderRenderable(results, Kromel::GetSharedPassContext());
    EXPECT_EQ((std::vector<std::string>{"a0"}), s_ProjectorDraws);
}
} // namespace
