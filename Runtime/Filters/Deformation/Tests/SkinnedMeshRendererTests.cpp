// The skinned mesh renderer on the recording device with the job queue
// running: list membership, the skinning step through geometry jobs, drawing,
// baking, the cloth and GPU branches, the data faults, poses and bounds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Interfaces/AnimatorSkinMatrices.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Testing/SkinningTestSupport.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC.h"
#include "Testing/FactoryClientScope.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/MeshDeviceTestSupport.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/TransformTestSupport.h"

using namespace SkinningTest;

namespace
{
// The animator's stand-in (its library is above this one): what the renderer
// binds to is a component of the animator's class.
class AnimatorStandIn : public Orvik::Component
{
public:
    AnimatorStandIn(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return CLASS_Animator; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(AnimatorStandIn, label)(label, mode); }
};

// Registers the classes these tests produce. The animator's class is added only when nothing has
// registered it yet, so a real registration or an earlier run of this function is left in place.
void RegisterSkinningTestClasses()
{
    RegisterClass_Mesh();
    RegisterClass_Renderer();
    RegisterClass_SkinnedMeshRenderer();
    if (Object::ClassIDToRTTI(CLASS_Animator) == nullptr)
        Object::RegisterClass(CLASS_Animator, CLASS_Component, "Animator", sizeof(AnimatorStandIn), AnimatorStandIn::PRODUCE, false, false);
}

// The comma expression stores the function in the hook during static initialisation, before any
// test runs; the bool exists only to carry that assignment.
const bool s_SkinningClassesHooked = (ExtraTransformTestClasses() = RegisterSkinningTestClasses, true);

class SkinDevice : public RecordingGfxDevice
{
public:
    // The base call still runs, but its result is replaced. A test that sets poseBuffers gets a
    // non-null token, which is just an address, and other tests get null, as from a device without
    // pose buffers.
    void* CreateGPUSkinPoseBuffer() override
    {
        RecordingGfxDevice::CreateGPUSkinPoseBuffer();
        return poseBuffers ? &m_PoseBufferToken : nullptr;
    }
    void DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                     int rangeCount, VertexDeclaration* declaration, const ChannelAssigns& channels) override
    {
        // Noted before forwarding, with null for a draw without streams, so the list has one entry
        // per draw and its size can be used as a draw count.
        drawnFirstStream.push_back(streamCount > 0 ? streams[0].buffer : nullptr);
        RecordingGfxDevice::DrawBuffers(indexBuf, streams, streamCount, ranges, rangeCount, declaration, channels);
    }
    bool poseBuffers = false;
    std::vector<VertexBuffer*> drawnFirstStream;

private:
    int m_PoseBufferToken = 0;
};

// The real device under a render thread: while held, it stops the render
// thread where a geometry job's buffer is mapped, before the job is
// scheduled, until the main thread lets it go; it keeps the bytes the last
// job wrote.
class HeldSkinDevice : public GfxDeviceNull
{
public:
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Held = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Held = false;
        }
        // Notified after the mutex is released, so the woken render thread does not at once block
        // on it again.
        m_Released.notify_all();
    }
    std::vector<uint8_t> Written()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Written;
    }

    void* BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size) override
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // A test that never lets go fails its checks instead of hanging.
        m_Released.wait_for(lock, std::chrono::seconds(10), [this] { return !m_Held; });
        // The pointer is remembered so that EndWriteVertices can copy what was written. There is
        // room for one mapping at a time.
        m_Mapped = static_cast<uint8_t*>(GfxDeviceNull::BeginWriteVertices(buffer, offset, size));
        return m_Mapped;
    }
    void EndWriteVertices(VertexBuffer* buffer, size_t bytesWritten) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // The copy is taken before the base call ends the mapping. Each finished mapping
            // replaces the previous bytes, so Written describes only the latest one.
            if (m_Mapped != nullptr)
                m_Written.assign(m_Mapped, m_Mapped + bytesWritten);
            m_Mapped = nullptr;
        }
        GfxDeviceNull::EndWriteVertices(buffer, bytesWritten);
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Released;
    bool m_Held = false;
    uint8_t* m_Mapped = nullptr;
    std::vector<uint8_t> m_Written;
};

// Lets a test reach the device that the factory made. The pointer is reset by hand once the scope
// has deleted its devices.
HeldSkinDevice* s_HeldSkinDevice = nullptr;

// FactoryClientScope takes this plain function and the caller never sees its result, so the device
// is also left in s_HeldSkinDevice.
GfxDevice* MakeHeldSkinDevice()
{
    s_HeldSkinDevice = ORVIK_NEW(HeldSkinDevice, kMemGfxDevice)();
    return s_HeldSkinDevice;
}

// The distance from the tube's axis of each position.
std::vector<float> Radii(const std::vector<uint8_t>& bytes)
{
    std::vector<float> radii;
    // The stride is derived from the total size, so one helper serves any vertex layout that
    // starts with the position. An empty capture gives stride 0 and no radii, which ExpectRadii
    // then reports as a size mismatch.
    const size_t stride = bytes.size() / kVertexCount;
    for (int i = 0; i < kVertexCount && stride >= sizeof(Vector3f); ++i)
    {
        Vector3f p;
        std::memcpy(&p, bytes.data() + i * stride, sizeof(p));
        radii.push_back(std::sqrt(p.x * p.x + p.z * p.z));
    }
    return radii;
}

// The tube's radius with the bulge applied at `bulge` times its offset: the
// top ring out, the others at 0.5.
std::vector<float> BulgedRadii(float bulge)
{
    // A bulge of 1 puts the top ring at 0.5 + 0.25 = 0.75, and a bulge of 4 puts it at 0.5 + 0.25
    // * 4 = 1.5.
    std::vector<float> radii(kVertexCount, 0.5f);
    for (int s = 0; s < kSides; ++s)
        radii[(kRings - 1) * kSides + s] = 0.5f + 0.25f * bulge;
    return radii;
}

void ExpectRadii(const std::vector<float>& want, const std::vector<float>& got)
{
    // The fatal check leaves this helper before the loop could index past a shorter result.
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(want[i], got[i], 1e-4) << "vertex " << i;
}

// An empty object whose address stands for a cloth. TestPhysics ignores the cloth argument, so
// nothing here looks inside it.
struct TestCloth
{
};

class TestPhysics : public IPhysics
{
public:
    // Keeps the positions of the latest call only, while the first flags pile up over all calls. A
    // test can therefore count the calls through firsts and inspect the newest vertices through
    // received.
    void SetUpSkinnedBuffersOnSkinnedCloth(Orvik::Cloth&, void* vertices, void*, void*, size_t stride, bool first) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
        received.clear();
        for (int i = 0; i < kVertexCount; ++i)
            received.push_back(*reinterpret_cast<const Vector3f*>(bytes + i * stride));
        firsts.push_back(first);
    }
    std::vector<Vector3f> received;
    std::vector<bool> firsts;
};

// The skeleton of a test animator: node i for path hash `hashes[i]`.
class TestAnimation : public IAnimation
{
public:
    // Each hash is noted before it is looked up, so asked also holds the one that failed. The
    // first unknown hash ends the call with false and leaves the rest of out unwritten.
    bool PathHashesToIndices(Orvik::Component&, const unsigned int* hashes, size_t count, unsigned short* out) override
    {
        for (size_t i = 0; i < count; ++i)
        {
            asked.push_back(hashes[i]);
            auto it = nodes.find(hashes[i]);
            if (it == nodes.end())
                return false;
            out[i] = it->second;
        }
        return true;
    }
    void RegisterIAnimationBinding(int, int, IAnimationBinding*) override {}
    // The fence belongs to this object and the tests schedule nothing on it, so waiting for the
    // skeleton pose has no work to wait for.
    JobFence& GetReadWriteGlobalSpaceSkeletonPoseFence(Orvik::Component*) override { return fence; }
    std::map<uint32_t, uint16_t> nodes;
    std::vector<uint32_t> asked;
    JobFence fence;
};

class SkinnedMeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The workers are needed because geometry jobs run on the job queue. Both device pointers
        // then name the same recording device, so there is no separate render thread unless a test
        // builds one.
        CreateJobSystem(3);
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        SkinnedMeshRenderer::SetQualityBlendWeights(4);
    }
    void TearDown() override
    {
        // Runs while the fixture's device still exists. The GPU caps, the skinning setting and the
        // two interfaces are global, and would otherwise leak into the next test.
        UnloadAllMeshesFromGfxDevice();
        gGraphicsCaps.hasGPUSkinning = false;
        SkinnedMeshRenderer::SetGPUSkinningSetting(false);
        SetIPhysics(nullptr);
        SetIAnimation(nullptr);
    }
    // Ends the device's geometry job frame; the scene's objects stay until the fixture's members
    // are destroyed.
    void DestroyScene() { device.EndGeometryJobFrame(); }
    // A destructor body runs before the members go, so the job system is shut down while the scene
    // and the device still exist.
    ~SkinnedMeshRendererTest() override { DestroyJobSystem(); }

    Mesh& MakeTube(bool withBlendShape = true, bool withBones = true)
    {
        // The mesh is produced through the scene and filled before it is awakened, so waking sees
        // the finished vertices.
        Mesh& mesh = scene.Produce<Mesh>(CLASS_Mesh);
        mesh.SetName("tube");
        FillTube(mesh, withBlendShape, withBones);
        mesh.AwakeFromLoad(kAwakeCreatedFromCode);
        return mesh;
    }

    // A renderer on "body" with bones "bone0" (at the origin) and "bone1"
    // (its child at y = 1), both under body.
    SkinnedMeshRenderer& MakeRenderer(Mesh& mesh, const char* name = "body")
    {
        Transform& body = scene.Make(name, nullptr, false);
        // These members are overwritten by each call. After two renderers are made, Bend turns the
        // bone of the second one only.
        bone0 = &scene.Make("bone0", &body, false);
        bone1 = &scene.Make("bone1", bone0, false);
        bone1->SetLocalPosition(Vector3f(0, 1, 0));
        SkinnedMeshRenderer& renderer = scene.Produce<SkinnedMeshRenderer>(CLASS_SkinnedMeshRenderer);
        body.GetGameObject().AddComponentInternal(&renderer);
        body.GetGameObject().Activate();
        // Four influences per vertex is the default here; tests that need another count set it
        // after this helper returns.
        renderer.SetQuality(4);
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        bones.push_back(PPtr<Transform>(bone0));
        bones.push_back(PPtr<Transform>(bone1));
        // The order matters: influence index 0 means bone0 and index 1 means bone1.
        renderer.Setup(&mesh, bones);
        renderer.AwakeFromLoad(kAwakeCreatedFromCode);
        return renderer;
    }

    // Turns bone1 about z around its own origin at y = 1. With 90 degrees the axis point (0, 2, 0)
    // is one unit above that origin and swings to (-1, 1, 0), which is where the tests expect x =
    // -1.
    void Bend(float degrees) { bone1->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), degrees * 3.14159265f / 180.0f)); }

    // The renderer's skinned positions (after its job finished).
    std::vector<Vector3f> Output(SkinnedMeshRenderer& renderer)
    {
        // The job writes this buffer, so it has to finish before the buffer is looked at.
        renderer.EndCurrentSkinningInstance();
        VertexBuffer* buffer = renderer.GetSkinOutputBuffer();
        std::vector<Vector3f> out;
        if (buffer == nullptr)
            return out;
        // Mapping for writing is used here to read the buffer back. Ending it with 0 bytes written
        // tells the device that nothing was changed.
        const uint8_t* bytes = static_cast<const uint8_t*>(device.BeginWriteVertices(buffer, 0, buffer->GetBufferSize()));
        const size_t stride = buffer->GetBufferSize() / kVertexCount;
        for (int i = 0; i < kVertexCount; ++i)
            out.push_back(*reinterpret_cast<const Vector3f*>(bytes + i * stride));
        device.EndWriteVertices(buffer, 0);
        return out;
    }

    void ExpectBent(Mesh& mesh, const std::vector<Vector3f>& out, float degrees)
    {
        // A renderer without an output buffer returns an empty vector and fails here, before any
        // element is indexed.
        ASSERT_EQ(static_cast<size_t>(kVertexCount), out.size());
        // The expected pose is computed from the mesh's present positions, so the mesh must still
        // hold, or hold again, the vertices that were skinned.
        std::vector<Vector3f> source(kVertexCount);
        mesh.ExtractVertexArray(source.data());
        for (int i = 0; i < kVertexCount; ++i)
        {
            const Vector3f want = ExpectedBent(source[i], degrees);
            EXPECT_NEAR(want.x, out[i].x, 1e-4) << "vertex " << i;
            EXPECT_NEAR(want.y, out[i].y, 1e-4) << "vertex " << i;
            EXPECT_NEAR(want.z, out[i].z, 1e-4) << "vertex " << i;
        }
    }

    // Copies the active list in its own order, so comparisons check the order as well as the
    // membership.
    std::vector<SkinnedMeshRenderer*> Listed()
    {
        std::vector<SkinnedMeshRenderer*> out;
        for (auto& node : SkinnedMeshRenderer::GetActiveSkinnedMeshes())
            out.push_back(node.GetData());
        return out;
    }

    // Members are destroyed in reverse order: the scene's objects go first, then the device they
    // may still refer to, and this last.
    KeepGfxDevices keep;
    SkinDevice device;
    TestScene scene;
    Transform* bone0 = nullptr;
    Transform* bone1 = nullptr;
};

// Binds just position and normal, the two channels the draws in these tests ask for.
ChannelAssigns PositionAndNormal()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    return channels;
}

// ---------------------------------------------------------------------------
// Stored form

TEST_F(SkinnedMeshRendererTest, TheStoredFormRoundTripsInBothByteOrders)
{
    Mesh& mesh = MakeTube(true);
    SkinnedMeshRenderer& written = MakeRenderer(mesh);
    // These values differ from what MakeRenderer sets up, so a field that is not stored shows up
    // as a mismatch.
    written.SetQuality(2);
    written.SetUpdateWhenOffscreen(true);
    written.SetBlendShapeWeight(0, 42);
    written.SetRootBone(PPtr<Transform>(bone1));
    written.SetLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    TypeTree tree;
    GenerateObjectTree(written, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    // The fields after the renderer's, in their stored order.
    size_t at = 0;
    for (const char* field :
         {"m_Quality", "m_UpdateWhenOffscreen", "m_Mesh", "m_Bones", "m_BlendShapeWeights", "m_RootBone", "m_AABB", "m_DirtyAABB"})
    {
        // Each search starts at the previous match, so a field that comes earlier than its
        // predecessor is not found and the check fails.
        const size_t next = text.find(field, at);
        ASSERT_NE(std::string::npos, next) << field;
        at = next;
    }
    for (bool swapped : {false, true})
    {
        SkinnedMeshRenderer& read = scene.Produce<SkinnedMeshRenderer>(CLASS_SkinnedMeshRenderer);
        const dynamic_array<UInt8> bytes = swapped ? WriteObjectToBytes<true>(written) : WriteObjectToBytes<false>(written);
        const size_t end = swapped ? ReadObjectFromBytes<true>(read, bytes) : ReadObjectFromBytes<false>(read, bytes);
        // The read must stop exactly at the end of the written bytes; a field that is skipped or
        // read at the wrong size shifts this position.
        EXPECT_EQ(bytes.size(), end);
        EXPECT_EQ(2, read.GetQuality());
        EXPECT_TRUE(read.GetUpdateWhenOffscreen());
        EXPECT_EQ(PPtr<Transform>(bone1), read.GetRootBone());
        ASSERT_EQ(2u, read.GetBones().size());
        EXPECT_EQ(PPtr<Transform>(bone0), read.GetBones()[0]);
        EXPECT_EQ(1u, read.GetBlendShapeWeightCount());
        EXPECT_EQ(Vector3f(4, 5, 6), read.GetStoredAABB().m_Extent);
        EXPECT_FALSE(read.GetDirtyAABB());
        // The object that was read refers to the same mesh as the written one, and is detached
        // again before the next byte order.
        read.SetMesh(nullptr);
        EXPECT_EQ(nullptr, read.GetResolvedMesh());
    }
}

// ---------------------------------------------------------------------------
// Membership and the per-frame step

TEST_F(SkinnedMeshRendererTest, OnlySeenRenderersAreSkinnedAndRejoinAtTheEnd)
{
    Mesh& mesh = MakeTube(false);
    SkinnedMeshRenderer& a = MakeRenderer(mesh, "a");
    SkinnedMeshRenderer& b = MakeRenderer(mesh, "b");
    // Neither renderer has been seen yet, so the step finds an empty list, schedules nothing and
    // creates no output buffer.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(0, device.CountCalls("ScheduleGeometryJobsInternal"));
    EXPECT_EQ(nullptr, a.GetSkinOutputBuffer());

    // The order of these two calls becomes the order of the list.
    a.BecameVisible();
    b.BecameVisible();
    EXPECT_TRUE(a.GetSkinAtRender());
    EXPECT_EQ((std::vector<SkinnedMeshRenderer*>{&a, &b}), Listed());

    // Disabled: out at the renderer update; enabled and seen again: at the end.
    a.SetEnabled(false);
    a.UpdateRenderer();
    EXPECT_EQ((std::vector<SkinnedMeshRenderer*>{&b}), Listed());
    a.SetEnabled(true);
    // The renderer has to go out of view and come back, because becoming visible is what puts it
    // on the list again.
    a.BecameInvisible();
    a.BecameVisible();
    EXPECT_EQ((std::vector<SkinnedMeshRenderer*>{&b, &a}), Listed());

    // One step, one batch of jobs for both.
    dynamic_array<SkinnedMeshRenderer*> skinned(kMemTempAlloc);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, &skinned);
    // The call is counted once although two renderers were skinned, which shows that their jobs
    // went to the device together.
    EXPECT_EQ(1, device.CountCalls("ScheduleGeometryJobsInternal"));
    EXPECT_EQ((std::vector<SkinnedMeshRenderer*>{&b, &a}), std::vector<SkinnedMeshRenderer*>(skinned.begin(), skinned.end()));
    // Becoming visible had set this flag; the step has done the skinning, so a later draw need
    // not.
    EXPECT_FALSE(a.GetSkinAtRender());
    // Nothing was bent, so an angle of 0 expects the source positions back.
    ExpectBent(mesh, Output(a), 0);
    DestroyScene();
}

TEST_F(SkinnedMeshRendererTest, TheFirstDrawSkinsAndDrawsTheSkinnedBuffer)
{
    Mesh& mesh = MakeTube(false);
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    Bend(90);
    renderer.BecameVisible();
    // No update step has run, so this draw has to do the skinning itself before it can use the
    // output buffer.
    renderer.Render(0, PositionAndNormal());
    ASSERT_NE(nullptr, renderer.GetSkinOutputBuffer());
    ASSERT_EQ(1u, device.drawnFirstStream.size());
    EXPECT_EQ(renderer.GetSkinOutputBuffer(), device.drawnFirstStream[0]);
    // The draw was already recorded with the right buffer; this waits for the job and checks that
    // the bytes in it are the bent pose.
    ExpectBent(mesh, Output(renderer), 90);

    // A later frame through the step follows the bone.
    Bend(45);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    ExpectBent(mesh, Output(renderer), 45);
    DestroyScene();
}

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsForceCpuSkinningWhereGpuQualifies)
{
    Mesh& mesh = MakeTube(true);
    // The test arranges three things for the GPU path: the capability, the setting, and a device
    // that hands out pose buffers. TearDown resets the first two, and the third goes with the
    // device.
    gGraphicsCaps.hasGPUSkinning = true;
    SkinnedMeshRenderer::SetGPUSkinningSetting(true);
    device.poseBuffers = true;
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    ASSERT_TRUE(renderer.DoesQualifyForGPUSkinning());
    renderer.BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    EXPECT_EQ(1, device.CountCalls("SkinOnGPU"));
    EXPECT_EQ(1, device.CountCalls("UpdateSkinPoseBuffer"));
    EXPECT_EQ(0, device.CountCalls("ScheduleGeometryJobsInternal"));

    renderer.SetBlendShapeWeight(0, 100);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    // Still 1, counted since the start of the test: the second step did not add a GPU call and
    // scheduled a CPU job instead.
    EXPECT_EQ(1, device.CountCalls("SkinOnGPU"));
    EXPECT_EQ(1, device.CountCalls("ScheduleGeometryJobsInternal"));
    // The top ring is pushed out by 0.25 along its normals.
    const std::vector<Vector3f> out = Output(renderer);
    // The first vertex of the top ring. Its radius was 0.5, and full weight adds the 0.25 offset
    // to make 0.75.
    const Vector3f top = out[(kRings - 1) * kSides];
    EXPECT_NEAR(0.75f, std::sqrt(top.x * top.x + top.z * top.z), 1e-4);
    DestroyScene();
}

TEST_F(SkinnedMeshRendererTest, ValidWeightCountEndsAfterTheLastActiveWeight)
{
    Mesh& mesh = MakeTube(false);
    BlendShapeData data = mesh.GetBlendShapeData();
    // Three channels without frames are enough, because the result depends only on how many
    // channels there are and on the weights.
    for (const char* name : {"a", "b", "c"})
    {
        BlendShapeChannel channel;
        InitializeChannel(name, 0, 0, channel);
        data.channels.push_back(channel);
    }
    mesh.SwapBlendShapeData(data);
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    struct Case
    {
        float w[3];
        int count;
    };
    // The count is the index of the last active weight plus one, so {0, 0, 0.3} gives 3 and keeps
    // the two zeros in front of it. A weight of 0.0001 sits exactly on the threshold and counts as
    // inactive, which gives 0.
    for (const Case& c : {Case{{0.5f, 0, 0}, 1}, Case{{0, 0, 0.3f}, 3}, Case{{0, 0.0001f, 0}, 0}})
    {
        for (int i = 0; i < 3; ++i)
            renderer.SetBlendShapeWeight(i, c.w[i]);
        EXPECT_EQ(c.count, renderer.GetValidBlendShapeWeightCount());
    }
    LogCapture log;
    // Index 3 is the first one past the three channels; the call must log this.
    renderer.SetBlendShapeWeight(3, 1);
    EXPECT_EQ(1, log.Count("Array index (3) is out of bounds (size=3)"));
}

// The job holds the mesh's shared data: the main thread may give the mesh
// new data (and the old goes when the job lets go) while the job waits.
TEST_F(SkinnedMeshRendererTest, AJobReadsTheSharedDataItWasGivenWhileTheMeshMovesOn)
{
    Mesh& mesh = MakeTube(false);
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    renderer.BecameVisible();
    // One complete frame runs before the workers are blocked, so the step below is a later frame
    // of a renderer that already has its output.
    renderer.Render(0, PositionAndNormal());
    renderer.EndCurrentSkinningInstance();

    // Every worker busy until released: the deformation cannot start.
    std::atomic<bool> release{false};
    // One blocker per worker thread. With fewer, a free worker could run the deformation before
    // the mesh is changed.
    const int workers = GetJobQueueThreadCount();
    std::vector<JobFence> blockers(static_cast<size_t>(workers));
    for (JobFence& fence : blockers)
        ScheduleJobInternal(
            fence,
            [](void* flag)
            {
                while (!static_cast<std::atomic<bool>*>(flag)->load())
                    std::this_thread::yield();
            },
            &release);
    // The bend comes before the step, so the scheduled job belongs to the 90 degree pose.
    Bend(90);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    // New data for the mesh without a message; its positions moved far away.
    mesh.UnshareMeshData();
    VertexData& data = mesh.GetWritableVertexData();
    // Four bytes of 0x7F read as a float of about 3.4e38, so a job that picked up the new data
    // could not pass the comparison.
    std::memset(data.GetDataPtr(), 0x7F, data.GetDataSize());
    release = true;
    // The blockers read the local flag through a pointer, so they have to finish before this scope
    // ends.
    for (JobFence& fence : blockers)
        CompleteFenceInternal(fence);
    const std::vector<Vector3f> out = Output(renderer);
    // Deformed from the data the job was given.
    FillTube(mesh, false);
    // The expected values are computed from the mesh, so the refill above has to come before this
    // check.
    ExpectBent(mesh, out, 90);
    DestroyScene();
}

// The render thread may start a deformation after the main thread has gone
// on to the next frame, where the mesh's blend shapes change or the mesh
// dies: the job applies the blend shapes of the frame it was made in, and
// the mesh's change shows in the next frame.
TEST_F(SkinnedMeshRendererTest, ARenderThreadJobAppliesItsFramesBlendShapesWhileTheMeshChangesOrDies)
{
    struct Case
    {
        const char* name;
        void (*moveOn)(Mesh& mesh);
        // The bulge the next frame shows; negative: the mesh has no vertices left.
        float nextBulge;
    };
    const Case cases[] = {
        {"new blend shapes",
         [](Mesh& mesh)
         {
             // Edits a copy and swaps it in, so the mesh ends up with a different set of blend
             // shapes from the one given to the job. Offsets four times as long move the next
             // frame's top ring to 0.5 + 0.25 * 4 = 1.5.
             BlendShapeData data = mesh.GetBlendShapeData();
             for (BlendShapeVertex& v : data.vertices)
                 v.vertex = v.vertex * 4.0f;
             mesh.SwapBlendShapeData(data);
         },
         4.0f},
        {"blend shapes written in place",
         [](Mesh& mesh)
         {
             // Asks the mesh for writable shapes and changes them directly. The running job must
             // still see the old offsets, so shared shapes may not be edited under it.
             for (BlendShapeVertex& v : mesh.GetWritableBlendShapeData().vertices)
                 v.vertex = v.vertex * 4.0f;
         },
         4.0f},
        {"cleared", [](Mesh& mesh) { mesh.Clear(false); }, -1.0f},
        {"destroyed", [](Mesh& mesh) { DestroySingleObject(&mesh); }, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A second guard for each case, inside the fixture's own, because the case installs a
        // client device that does not outlive the loop body.
        KeepGfxDevices keep;
        FactoryClientScope scope(MakeHeldSkinDevice);
        GfxDevice* client = scope.Create(true);
        ASSERT_NE(nullptr, client);
        SetGfxDevice(client);
        // Made outside the test scene, since one of the cases destroys the mesh itself.
        Mesh* mesh = ProduceObject<Mesh>();
        FillTube(*mesh);
        mesh->AwakeFromLoad(kAwakeCreatedFromCode);
        SkinnedMeshRenderer& renderer = MakeRenderer(*mesh);
        renderer.SetBlendShapeWeight(0, 100);
        renderer.BecameVisible();

        // Held before the step, so the render thread stops at the buffer mapping and the job
        // cannot start until the mesh has been changed.
        s_HeldSkinDevice->Hold();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
        c.moveOn(*mesh);
        // Released before the main thread waits for the skinning below; otherwise that wait would
        // last until the ten-second limit in BeginWriteVertices.
        s_HeldSkinDevice->Release();
        renderer.EndCurrentSkinningInstance();
        // The captured bytes are stored when the render thread ends the mapping, so it must catch
        // up before Written is read.
        client->FinishRendering();
        // The job belongs to the frame before the change, so all four cases expect the original
        // bulge, a top ring at 0.75.
        ExpectRadii(BulgedRadii(1.0f), Radii(s_HeldSkinDevice->Written()));

        if (c.nextBulge >= 0.0f)
        {
            // The device is no longer held, so this frame runs straight through and must show the
            // changed shapes.
            SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
            renderer.EndCurrentSkinningInstance();
            client->FinishRendering();
            ExpectRadii(BulgedRadii(c.nextBulge), Radii(s_HeldSkinDevice->Written()));
            DestroySingleObject(mesh);
        }
        // The renderer's buffer, the mesh buffers and the vertex formats are let go while the
        // client device exists; scope.Delete takes that device away.
        renderer.BecameInvisible();
        renderer.UnloadFromGfxDevice();
        UnloadAllMeshesFromGfxDevice();
        GetMeshVertexFormatManager().ReleaseAll();
        scope.Delete();
        s_HeldSkinDevice = nullptr;
    }
    DestroyScene();
}

// ---------------------------------------------------------------------------
// Data faults

TEST_F(SkinnedMeshRendererTest, AWeightOutlivingTheMeshsBlendShapesIsNotApplied)
{
    Mesh& mesh = MakeTube(true);
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    renderer.SetBlendShapeWeight(0, 100);
    renderer.BecameVisible();
    // New contents without blend shapes; the renderer keeps its weight.
    mesh.Clear(false);
    FillTube(mesh, false);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    // An angle of 0 expects the plain source positions, so a leftover bulge in the top ring would
    // fail.
    ExpectBent(mesh, Output(renderer), 0);
    DestroyScene();
}

TEST_F(SkinnedMeshRendererTest, InfluencesNamingMissingBonesAreNeitherSkinnedNorDrawn)
{
    // The renderer has bones 0 and 1, so -1 and 2 are the nearest invalid indices on either side.
    for (int badBone : {-1, 2})
    {
        Mesh& mesh = MakeTube(false);
        std::vector<BoneInfluence> weights(kVertexCount, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        // One bad influence among otherwise valid ones must be enough to reject the mesh.
        weights[7].boneIndex[0] = badBone;
        mesh.SetBoneWeights(weights.data(), kVertexCount);
        SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
        renderer.BecameVisible();
        device.drawnFirstStream.clear();
        LogCapture log;
        renderer.Render(0, PositionAndNormal());
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
        // The draw reports the mismatch once and the update step once more, which makes two.
        EXPECT_EQ(2, log.Count("Bone influences do not match bones.")) << "bone " << badBone;
        EXPECT_TRUE(device.drawnFirstStream.empty());
        EXPECT_EQ(nullptr, renderer.GetSkinOutputBuffer());
        // Takes the renderer off the active list, so the next round's step and its error count
        // concern only the new renderer.
        renderer.BecameInvisible();
    }
    DestroyScene();
}

// A blend-shape entry naming vertex `vertexCount` (or a mesh shrunk below its
// entries): no shapes are applied, one error, nothing written past the buffer.
TEST_F(SkinnedMeshRendererTest, BlendShapesNamingVerticesPastTheMeshAreNotApplied)
{
    for (bool shrink : {false, true})
    {
        Mesh& mesh = MakeTube(true);
        if (shrink)
        {
            // A script-style edit: fewer vertices, the shapes stay.
            std::vector<Vector3f> positions(kVertexCount);
            mesh.ExtractVertexArray(positions.data());
            // Drops the last ring, which is the top one that the blend shape moves, so its entries
            // now name vertices that are gone.
            positions.resize(kVertexCount - kSides);
            // The triangles are emptied first because the old ones refer to the ring being
            // removed; a single valid triangle is put back afterwards.
            mesh.SetIndices(static_cast<const uint16_t*>(nullptr), 0, 0, kPrimitiveTriangles);
            mesh.SetVertices(positions.data(), positions.size());
            const uint16_t tri[3] = {0, 1, 2};
            mesh.SetIndices(tri, 3, 0, kPrimitiveTriangles);
        }
        else
        {
            BlendShapeData data = mesh.GetBlendShapeData();
            // Valid indices end at kVertexCount - 1, so this is the first one past the mesh.
            data.vertices[0].index = kVertexCount;
            mesh.SwapBlendShapeData(data);
        }
        SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
        renderer.SetBlendShapeWeight(0, 100);
        renderer.BecameVisible();
        LogCapture log;
        // Two steps but one expected error: the fault is reported once and not again in each
        // frame.
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
        renderer.EndCurrentSkinningInstance();
        EXPECT_EQ(1, log.Count("blend shapes name vertices past")) << "shrink " << shrink;
        // Leaving out the shapes does not stop the skinning, so an output buffer still exists.
        EXPECT_NE(nullptr, renderer.GetSkinOutputBuffer());
        renderer.BecameInvisible();
    }
    DestroyScene();
}

TEST_F(SkinnedMeshRendererTest, ChannelsTheKernelsCannotReadAreNotDeformed)
{
    Mesh& mesh = MakeTube(false);
    // Half-float normals take 6 bytes, while the kernels read three 32-bit floats, 12 bytes, at
    // the normal's offset.
    mesh.CreateCustomFormatChannel(kShaderChannelNormal, kFormatFloat16, 3);
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    renderer.BecameVisible();
    LogCapture log;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    EXPECT_EQ(1, log.Count("cannot be skinned"));
    // The renderer is turned away before any job is made, so the kernels are never handed this
    // layout.
    EXPECT_EQ(0, device.CountCalls("ScheduleGeometryJobsInternal"));
}

TEST_F(SkinnedMeshRendererTest, QualitiesOutsideOneTwoFourWriteNothing)
{
    Mesh& mesh = MakeTube(false);
    EXPECT_EQ(nullptr, mesh.GetSkinInfluence(3));
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    renderer.BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    // Kept as the reference for the check below: the straight pose written with quality 4.
    const std::vector<Vector3f> straight = Output(renderer);
    // Quality 3 (as data may hold): the bent pose is never written.
    renderer.SetQuality(3);
    Bend(90);
    // For an influence count of 3 no kernel writes, so the buffer must still hold the straight
    // pose although the bone has turned.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    const std::vector<Vector3f> after = Output(renderer);
    ASSERT_EQ(straight.size(), after.size());
    // Compared exactly, not within a tolerance, because the values should be the very ones left
    // from the earlier frame.
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(straight[i], after[i]) << "vertex " << i;
    DestroyScene();
}

// ---------------------------------------------------------------------------
// Baking and cloth

TEST_F(SkinnedMeshRendererTest, BakeMeshUsesTheRenderersOwnSpaceAndKeepsTheRootBone)
{
    Mesh& mesh = MakeTube(false);
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    Bend(90);
    // The root bone is bone1, but baking is in the renderer's space.
    renderer.SetRootBone(PPtr<Transform>(bone1));
    Mesh& baked = scene.Produce<Mesh>(CLASS_Mesh);
    renderer.BakeMesh(baked);
    // Baking must leave the renderer's root bone as it was set.
    EXPECT_EQ(PPtr<Transform>(bone1), renderer.GetRootBone());
    ASSERT_EQ(static_cast<uint32_t>(kVertexCount), baked.GetVertexCount());
    // The bent pose is now in the positions themselves; keeping the weights would allow it to be
    // bent a second time.
    EXPECT_FALSE(baked.HasBoneWeights());
    std::vector<Vector3f> out(kVertexCount);
    baked.ExtractVertexArray(out.data());
    ExpectBent(mesh, out, 90);
    EXPECT_EQ(mesh.GetTotalIndexCount(), baked.GetTotalIndexCount());
    // The bounds hold the bent tube: its top lies at x = -1 (straight it
    // would not pass -0.36).
    const AABB& box = baked.GetLocalAABB();
    // The top of the tube's axis, one unit above bone1, swings to x = -1 at 90 degrees.
    EXPECT_NEAR(-1.0f, box.GetMin().x, 1e-4);
}

TEST_F(SkinnedMeshRendererTest, ClothGetsScaledVerticesWithoutWeightsAndBlendedOnesWith)
{
    TestPhysics physics;
    SetIPhysics(&physics);
    Mesh& mesh = MakeTube(true, false);
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    // A different factor on each axis, so swapped axes or a uniform scale would be noticed.
    renderer.GetTransform().SetLocalScale(Vector3f(2, 3, 4));
    TestCloth cloth;
    renderer.SetCloth(reinterpret_cast<Orvik::Cloth*>(&cloth));
    // Setting the cloth hands over vertices at once, without an update step, and marks that call
    // as the first.
    ASSERT_EQ(1u, physics.firsts.size());
    EXPECT_TRUE(physics.firsts[0]);
    std::vector<Vector3f> source(kVertexCount);
    mesh.ExtractVertexArray(source.data());
    // Without bones or active weights the deformation takes the branch that multiplies positions
    // by the root's scale, so x, y and z come back times 2, 3 and 4.
    EXPECT_FLOAT_EQ(2 * source[5].x, physics.received[5].x);
    EXPECT_FLOAT_EQ(3 * source[5].y, physics.received[5].y);
    EXPECT_FLOAT_EQ(4 * source[5].z, physics.received[5].z);

    renderer.BecameVisible();
    renderer.SetBlendShapeWeight(0, 100);
    dynamic_array<SkinnedMeshRenderer*> skinned(kMemTempAlloc);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &skinned);
    ASSERT_EQ(1u, skinned.size());
    EXPECT_FALSE(physics.firsts.back());
    // With an active weight the blend-shape branch runs instead and applies no scale. Vertex 5 is
    // outside the shape, so it arrives exactly as in the source.
    EXPECT_FLOAT_EQ(source[5].x, physics.received[5].x);
    const Vector3f top = physics.received[(kRings - 1) * kSides];
    EXPECT_NEAR(0.75f, std::sqrt(top.x * top.x + top.z * top.z), 1e-4);
    // The regular step leaves cloth renderers alone.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, &skinned);
    // The array still held the cloth renderer from the previous step, so this also shows that a
    // step clears it before filling it.
    EXPECT_TRUE(skinned.empty());
    // The cloth is a local object, so the renderer must let go of its address before the test
    // ends.
    renderer.SetCloth(nullptr);
}

// ---------------------------------------------------------------------------
// Animator binding, poses and bounds

TEST_F(SkinnedMeshRendererTest, AnimatorBindingRootNodeAndPathHash)
{
    TestAnimation animation;
    SetIAnimation(&animation);
    Mesh& mesh = MakeTube(false);
    // Two hashes for the two bind poses. The counts have to agree or the binding is refused, as
    // the last part of this test shows.
    mesh.GetWritableBoneNameHashes().assign({111u, 222u});
    animation.nodes = {{111u, 3}, {222u, 4}};

    // On the animator's own object: root node 0, no path hashed.
    Transform& top = scene.Make("top", nullptr, false);
    Orvik::Component& animator = scene.Produce<Orvik::Component>(CLASS_Animator);
    top.GetGameObject().AddComponentInternal(&animator);
    SkinnedMeshRenderer& own = scene.Produce<SkinnedMeshRenderer>(CLASS_SkinnedMeshRenderer);
    top.GetGameObject().AddComponentInternal(&own);
    own.SetMesh(&mesh);
    own.CreateCachedAnimatorBinding();
    EXPECT_EQ(&animator, own.GetBoundAnimator());
    EXPECT_EQ(0, own.GetRootSkeletonIndex());
    // Only the two bone hashes were asked for, in mesh order; a hash for the root would have
    // appeared as a further entry.
    EXPECT_EQ((std::vector<uint32_t>{111u, 222u}), animation.asked);
    // The first bone's hash 111 maps to node 3.
    EXPECT_EQ(3, own.GetOptBones()[0]);

    // Three levels below, with no root hash in the mesh: CRC-32 of "a/b/c".
    Transform& c = scene.Make("c", &scene.Make("b", &scene.Make("a", &top, false), false), false);
    const std::string path = "a/b/c";
    const uint32_t hash = CRCDone(CRCFeed(CRCBegin(), path.data(), path.size()));
    animation.nodes[hash] = 7;
    // Cleared so that asked[0] is the first hash of the next binding.
    animation.asked.clear();
    SkinnedMeshRenderer& below = scene.Produce<SkinnedMeshRenderer>(CLASS_SkinnedMeshRenderer);
    c.GetGameObject().AddComponentInternal(&below);
    below.SetMesh(&mesh);
    below.CreateCachedAnimatorBinding();
    ASSERT_FALSE(animation.asked.empty());
    // The root's path is asked for ahead of the bones.
    EXPECT_EQ(hash, animation.asked[0]);
    EXPECT_EQ(7, below.GetRootSkeletonIndex());
    EXPECT_TRUE(below.HasUsableBinding());

    // A mesh swap clears the binding, even to the same mesh.
    below.SetMesh(&mesh);
    EXPECT_EQ(nullptr, below.GetBoundAnimator());

    // Hashes that do not match the bind poses.
    mesh.GetWritableBoneNameHashes().assign({111u});
    LogCapture log;
    // One hash against two bind poses: the mismatch is logged and the binding cannot be used.
    below.CreateCachedAnimatorBinding();
    EXPECT_EQ(1, log.Count("Bones do not match bindpose."));
    EXPECT_FALSE(below.HasUsableBinding());

    // An animator that goes away takes its bindings with it.
    mesh.GetWritableBoneNameHashes().assign({111u, 222u});
    // Binds again after the hashes are restored, so that there is a live binding for the event to
    // clear.
    own.CreateCachedAnimatorBinding();
    ASSERT_EQ(&animator, own.GetBoundAnimator());
    animator.InvokeEvent(kObjectDestroyingEvent);
    EXPECT_EQ(nullptr, own.GetBoundAnimator());
    // (The scene then destroys the animator before the renderers; under
    // AddressSanitizer nothing touches it afterwards.)
}

TEST_F(SkinnedMeshRendererTest, BoundsFromBonesAndTheirFailures)
{
    Mesh& mesh = MakeTube(false);
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    AABB world;
    // Asking for the world box is what computes the bounds from the bones and clears the dirty
    // flag.
    renderer.GetWorldAABB(world);
    EXPECT_FALSE(renderer.GetDirtyAABB());
    // Centre 1 and half-height 1 describe a tube from y = 0 to y = 2.
    EXPECT_NEAR(1.0f, renderer.GetStoredAABB().m_Center.y, 1e-5);
    EXPECT_NEAR(1.0f, renderer.GetStoredAABB().m_Extent.y, 1e-5);

    // Fewer bones than bind poses: zero bounds, still dirty.
    SkinnedMeshRenderer& few = MakeRenderer(mesh, "few");
    dynamic_array<PPtr<Transform>> one(kMemTempAlloc);
    one.push_back(PPtr<Transform>(bone0));
    few.SetBones(one);
    // Tells the renderer that its transform moved, so the next request works the bounds out again
    // with the single bone.
    few.TransformChanged(0);
    few.GetWorldAABB(world);
    EXPECT_TRUE(few.GetDirtyAABB());
    EXPECT_EQ(Vector3f::zero, few.GetStoredAABB().m_Extent);

    // A bone no vertex uses adds nothing: a third bind pose far away.
    Matrix4x4f bind[3];
    bind[0].SetIdentity();
    bind[1].SetIdentity();
    // The inverse of bone1's rest position. The pose at y = 1 set below cancels it, so the tube
    // stays where it is.
    bind[1].SetPosition(Vector3f(0, -1, 0));
    bind[2].SetIdentity();
    mesh.SetBindposes(bind, 3);
    // The third bind pose was added after bounds had already been computed from two, so what was
    // cached for the mesh is dropped.
    mesh.ClearSkinCache();
    Matrix4x4f poses[3];
    for (Matrix4x4f& m : poses)
        m.SetIdentity();
    poses[1].SetPosition(Vector3f(0, 1, 0));
    poses[2].SetPosition(Vector3f(100, 100, 100));
    MinMaxAABB bounds;
    ASSERT_TRUE(renderer.CalculateBoneBasedBounds(poses, 3, bounds));
    // The tube's radius is 0.5. If the unused bone at x = 100 were counted, the maximum would be
    // near 100.
    EXPECT_LT(bounds.GetMax().x, 1.0f);
}

TEST_F(SkinnedMeshRendererTest, ScaledRootsKeepTheScaleInTheBoundsOrTheMatrix)
{
    Mesh& mesh = MakeTube(false);
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    renderer.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    renderer.TransformChanged(0);
    AABB world;
    renderer.GetWorldAABB(world);
    const TransformInfo& info = renderer.GetTransformInfo();
    // For a skinned mesh the bones already bring the scale of 2, so the matrix must not apply it
    // again: its x axis has length 1.
    EXPECT_EQ(kTransformNoScale, info.transformType);
    EXPECT_FLOAT_EQ(1.0f, info.worldMatrix.GetAxisX().x);
    // m_AABB is in the root's space; the world box carries the scale (the
    // bones are children of the scaled body, so the tube is 4 high).
    EXPECT_NEAR(4.0f, 2 * world.m_Extent.y, 1e-4);

    // Negative scale keeps only the mirror bit.
    renderer.GetTransform().SetLocalScale(Vector3f(-2, 2, 2));
    renderer.TransformChanged(0);
    renderer.GetWorldAABB(world);
    EXPECT_EQ(kTransformMirrored, renderer.GetTransformInfo().transformType);

    // Without bone weights the matrix carries the scale.
    Mesh& plain = MakeTube(false, false);
    SkinnedMeshRenderer& unskinned = MakeRenderer(plain, "plain");
    // With no weights no bone brings in the scale, so it stays in the matrix, whose x axis has
    // length 3, and the stored bounds remain those of the mesh.
    unskinned.GetTransform().SetLocalScale(Vector3f(3, 3, 3));
    unskinned.TransformChanged(0);
    unskinned.GetWorldAABB(world);
    EXPECT_FLOAT_EQ(3.0f, unskinned.GetTransformInfo().worldMatrix.GetAxisX().x);
    EXPECT_NEAR(plain.GetLocalAABB().m_Extent.y, unskinned.GetStoredAABB().m_Extent.y, 1e-6);
}

TEST_F(SkinnedMeshRendererTest, OffscreenBoundsFollowTheBonesWhileTheStoredBoundsStay)
{
    Mesh& mesh = MakeTube(false);
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    // The straight tube's box: y from 0 to 2 and x from -0.5 to 0.5, so the bent pose's x = -1
    // lies outside it.
    const AABB stored(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f));
    renderer.SetLocalAABB(stored);
    renderer.SetUpdateWhenOffscreen(true);
    Bend(90);
    renderer.UpdateRenderer();
    AABB world;
    renderer.GetWorldAABB(world);
    // Bent: the top ring lies at x = -1 (straight: no lower than -0.36).
    EXPECT_NEAR(-1.0f, world.GetMin().x, 1e-4);
    // The box that follows the bones is kept apart from the stored one, which must not change.
    EXPECT_EQ(stored.m_Center, renderer.GetStoredAABB().m_Center);
    AABB local;
    renderer.GetSkinnedMeshLocalAABB(local);
    EXPECT_NEAR(-1.0f, local.GetMin().x, 1e-4);
    // With the option off, and after a transform change, the local box is the stored one again.
    renderer.SetUpdateWhenOffscreen(false);
    renderer.TransformChanged(0);
    renderer.GetSkinnedMeshLocalAABB(local);
    EXPECT_EQ(stored.m_Center, local.m_Center);
}
} // namespace
