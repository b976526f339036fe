// The animation module's interface to the skinning code: skeleton node
// indices of path hashes on an optimised animator, and the skin-matrix job
// against matrices worked out here in double precision.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/GaitrixAnimation.h"
#include "Runtime/Animation/Tests/AnimatorBindingFixtures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/SharedMeshData.h"
#include "Runtime/Interfaces/AnimatorSkinMatrices.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace skinmatrixtests
{
using AvatarFixture = animatorfixtures::AvatarFixture;
using animatorfixtures::PathHash;

// Compared in full with the logged error. The name in brackets is the avatar's, which is why the
// avatars built here are called Hero.
const char* const kNoBones =
    "The input bones do not match the skeleton of the Avatar(Hero).\nPlease check if the Avatar is generated in optimized mode, or if "
    "the Avatar is valid for the attached SkinnedMeshRenderer.";

// Row-major 4x4 in double precision.
struct Matrix
{
    // Starts at zero, which operator* relies on when it adds up its products and the other
    // builders rely on for the cells they leave out.
    double m[4][4] = {};
    // Builds translation times rotation times scale, so the scale multiplies the columns of the
    // rotation. The quaternion is normalised first because the test poses are not exactly unit
    // length: (0.1, 0, 0, 0.99) has length of about 0.995. A zero quaternion would divide by zero.
    static Matrix TRS(const math::float4& t, const math::float4& q, const math::float4& s)
    {
        const double len = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
        const double x = q.x / len, y = q.y / len, z = q.z / len, w = q.w / len;
        const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                                {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                                {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
        const double scale[3] = {s.x, s.y, s.z};
        const double move[3] = {t.x, t.y, t.z};
        Matrix out;
        for (int row = 0; row < 3; ++row)
        {
            for (int col = 0; col < 3; ++col)
                out.m[row][col] = r[row][col] * scale[col];
            out.m[row][3] = move[row];
        }
        out.m[3][3] = 1;
        return out;
    }
    // The inverse of a rotation and translation.
    Matrix RigidInverse() const
    {
        Matrix out;
        for (int row = 0; row < 3; ++row)
        {
            for (int col = 0; col < 3; ++col)
                out.m[row][col] = m[col][row];
            // The translation turned back by the rotation and negated: with no rotation, a move of
            // (0, 1, 0) becomes (0, -1, 0).
            out.m[row][3] = -(m[0][row] * m[0][3] + m[1][row] * m[1][3] + m[2][row] * m[2][3]);
        }
        out.m[3][3] = 1;
        return out;
    }
    // Goes through Get(row, col), so the result does not depend on how Matrix4x4f stores its
    // cells.
    static Matrix From(const Matrix4x4f& f)
    {
        Matrix out;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                out.m[row][col] = f.Get(row, col);
        return out;
    }
    // The right-hand matrix applies first to a column vector, so in base * pose * bind the bind
    // pose acts first.
    Matrix operator*(const Matrix& b) const
    {
        Matrix out;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                for (int k = 0; k < 4; ++k)
                    out.m[row][col] += m[row][k] * b.m[k][col];
        return out;
    }
};

// Compares all sixteen cells, the bottom row included. A tolerance of 0 asks for equal values.
void ExpectNear(const Matrix& expected, const Matrix4x4f& actual, double tolerance, int bone)
{
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(expected.m[row][col], actual.Get(row, col), tolerance) << "bone " << bone << " [" << row << "][" << col << "]";
}

class AnimationInterfaceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Identifiers are set up only when no message handler exists yet, since another suite in
        // the same process may have done it.
        if (Orvik::GameObject::GetMessageHandlerPtr() == nullptr)
            Orvik::GameObject::InitializeMessageIdentifiers();
        Animator::InitializeClass();
        Orvik::GameObject::InitializeMessageHandlers();
    }
    void SetUp() override
    {
        root = &scene.Add("Character");
        // Moved and turned away from the origin, so a job that mixed the character's own transform
        // into its matrices would not match the skeleton pose.
        root->SetPosition(Vector3f(1.5f, 0.0f, -2.0f));
        root->SetRotation(NormalizeSafe(Quaternionf(0.0f, 0.3f, 0.0f, 0.95f)));
        animator = &scene.AddComponent<Animator>(*root, CLASS_Animator);
    }
    // The scene goes first, so the animator is gone before the avatar it uses. The rest is kept by
    // ID and looked up again, which skips an object that no longer exists.
    void TearDown() override
    {
        scene.DestroyAll();
        for (auto i = objects.rbegin(); i != objects.rend(); ++i)
            if (Object* object = Object::IDToPointer(*i))
                DestroyObjectHighLevel(object, true);
    }
    // An avatar of a root, a spine of two nodes and an arm, with posed
    // nodes, on the animator, optimised unless told.
    Avatar& Character(bool optimised = true)
    {
        // Each entry is a path and the index of its parent. The position in this list is the node
        // index used throughout the tests: root 0, Hips 1, Spine 2, Arm 3.
        fixture.Build({{"", -1}, {"Hips", 0}, {"Hips/Spine", 1}, {"Hips/Spine/Arm", 2}});
        // Spine and Arm carry scale, and the Arm's differs per axis, so a scale that is lost or
        // applied on the wrong side shows up in the results.
        const math::xform poses[] = {
            math::xform(),
            math::xform(math::float4(0, 1, 0, 0), math::float4(0.1f, 0, 0, 0.99f), math::float4(1, 1, 1, 1)),
            math::xform(math::float4(0, 0.4f, 0.05f, 0), math::float4(0, 0.2f, 0.1f, 0.97f), math::float4(1.2f, 1.2f, 1.2f, 1)),
            math::xform(math::float4(0.3f, 0.2f, 0, 0), math::float4(0.3f, -0.1f, 0.2f, 0.9f), math::float4(0.8f, 1.1f, 0.9f, 1)),
        };
        for (int i = 0; i < 4; ++i)
            fixture.Pose().m_X[i] = poses[i];
        Avatar& avatar = *ProduceObject<Avatar>();
        objects.push_back(avatar.GetInstanceID());
        avatar.SetName("Hero");
        avatar.SetAsset(fixture.avatar, Avatar::TOSVector());
        animator->SetAvatar(PPtr<Avatar>(&avatar));
        // Set before CreateObject, so the animator is built in the optimised form from the start.
        if (optimised)
            animator->SetHasTransformHierarchy(false);
        animator->CreateObject();
        return avatar;
    }
    // A task over the bones, owning a reference to the shared data given.
    CalculateSkinMatricesTask* Task(const std::vector<uint16_t>& nodes, int rootNode, SharedMeshData* shared, Matrix4x4f* output)
    {
        // Raw memory without a constructor, so a field added to the task has to be set here too.
        // The tests never free the task: it passes to the job along with the call.
        CalculateSkinMatricesTask* task =
            static_cast<CalculateSkinMatricesTask*>(ORVIK_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(CalculateSkinMatricesTask), 16));
        task->animator = animator;
        // Borrowed, like output: the vector and the matrices must outlive the job.
        task->nodeIndices = nodes.data();
        task->rootNode = rootNode;
        task->boneCount = int(nodes.size());
        task->bindPoseSource = shared;
        // The job drops one reference when it is done. Without this one it would use up the test's
        // own.
        if (shared != nullptr)
            shared->AddRef();
        task->output = output;
        return task;
    }
    // The animator's global pose, as the job reads it, in double precision;
    // unscaled, the base of a root node.
    std::vector<Matrix> GlobalPose(bool scaled = true)
    {
        // Receives a pose that the caller has to free, if the animator had to make one. It is
        // released only after the loop, because the pose being read may be that same memory.
        gaitrix::skeleton::SkeletonPose* toFree = nullptr;
        const gaitrix::skeleton::SkeletonPose* pose = animator->GetGlobalSpaceSkeletonPose(&toFree);
        std::vector<Matrix> out;
        // Without a pose the result is empty, so callers that index it check the size or build a
        // character first. The unscaled form resets only the node's own scale factor and keeps its
        // global translation.
        for (UInt32 i = 0; pose != nullptr && i < pose->m_Count; ++i)
            out.push_back(Matrix::TRS(pose->m_X[i].t, pose->m_X[i].q, scaled ? pose->m_X[i].s : math::float4(1, 1, 1, 1)));
        Animator::FreeGlobalSpaceSkeletonPose(toFree);
        return out;
    }
    // The poses differ by index, so a mix-up of bones shows: number 2 has x translation 0.2 and y
    // scale 1.2. The caller holds the first reference and must release it with the same memory
    // label.
    static SharedMeshData* BindPoses(int count)
    {
        SharedMeshData* shared = ORVIK_NEW_ALIGNED(SharedMeshData, kMemVertexData, 16)(kMemVertexData);
        for (int i = 0; i < count; ++i)
        {
            Matrix4x4f bind;
            bind.SetTRS(Vector3f(0.1f * i, -0.5f, 0.2f), NormalizeSafe(Quaternionf(0.05f * i, 0.1f, 0.0f, 1.0f)),
                        Vector3f(1.0f, 1.0f + 0.1f * i, 1.0f));
            shared->m_Skinning.m_BindPose.push_back(bind);
        }
        return shared;
    }

    GaitrixAnimation animation;
    AvatarFixture fixture;
    TestHierarchy scene;
    Transform* root = nullptr;
    Animator* animator = nullptr;
    // Instance IDs of the objects a test produced outside the scene, for TearDown to destroy.
    std::vector<int> objects;
};

TEST_F(AnimationInterfaceTest, PathHashesBecomeNodeIndicesOnlyOnAnOptimisedAnimator)
{
    Character(false);
    const unsigned int hashes[] = {PathHash("Hips/Spine"), 0xDEADBEEFu, PathHash("Hips")};
    // The 7s mark entries that a call did not write.
    unsigned short out[3] = {7, 7, 7};
    {
        // On an animator that still has its transform hierarchy the call fails without a log line
        // and leaves the output alone.
        LogCapture log;
        EXPECT_FALSE(animation.PathHashesToIndices(*animator, hashes, 1, out));
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(7, out[0]);
    }
    animator->SetHasTransformHierarchy(false);
    // With no hashes there is nothing to miss, so an empty request succeeds.
    EXPECT_TRUE(animation.PathHashesToIndices(*animator, hashes, 0, out));
    LogCapture log;
    // The search ends at the first miss: Spine gives 2, the unknown hash gives 0xFFFF, and Hips,
    // which would be 1, is not reached, so its entry stays 7.
    EXPECT_FALSE(animation.PathHashesToIndices(*animator, hashes, 3, out));
    EXPECT_EQ(2, out[0]);
    EXPECT_EQ(0xFFFF, out[1]);
    EXPECT_EQ(7, out[2]);
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_EQ(kNoBones, log.Errors()[0]);
    const unsigned int found[] = {PathHash("Hips/Spine/Arm"), PathHash("")};
    EXPECT_TRUE(animation.PathHashesToIndices(*animator, found, 2, out));
    EXPECT_EQ(3, out[0]);
    EXPECT_EQ(0, out[1]);
    // Compares addresses: the interface must hand out the animator's own fence, not a copy.
    EXPECT_EQ(&animator->GetGlobalSpacePoseFence(), &animation.GetReadWriteGlobalSpaceSkeletonPoseFence(animator));
}

TEST_F(AnimationInterfaceTest, ANodePastSixteenBitsIsNotFoundRatherThanAliased)
{
    std::vector<std::string> paths;
    // The root takes index 0, so path "n" + i sits at node i and the last one is 65536. Cut to 16
    // bits that would become 0, the index of the root.
    const int count = 65537;
    for (int i = 1; i < count; ++i)
        paths.push_back("n" + std::to_string(i));
    std::vector<AvatarFixture::NodeSpec> nodes = {{"", -1}};
    // A second loop on purpose. The node specs hold pointers into the strings, and a vector still
    // growing could move the strings and leave those pointers dangling.
    for (const std::string& path : paths)
        nodes.push_back({path.c_str(), 0});
    fixture.Build(nodes);
    Avatar& avatar = *ProduceObject<Avatar>();
    objects.push_back(avatar.GetInstanceID());
    avatar.SetName("Hero");
    avatar.SetAsset(fixture.avatar, Avatar::TOSVector());
    animator->SetAvatar(PPtr<Avatar>(&avatar));
    animator->SetHasTransformHierarchy(false);
    const unsigned int hashes[] = {PathHash("n65535"), PathHash("n65534"), PathHash("n65536")};
    unsigned short out[3] = {};
    LogCapture log;
    // One hash per call, because a miss would end the search before the next one. Each failed call
    // logs its own error, hence the count of 2.
    EXPECT_FALSE(animation.PathHashesToIndices(*animator, hashes, 1, out));
    EXPECT_EQ(0xFFFF, out[0]) << "node 65535 is the marker itself";
    EXPECT_FALSE(animation.PathHashesToIndices(*animator, hashes + 2, 1, out));
    EXPECT_EQ(0xFFFF, out[0]);
    EXPECT_EQ(2, log.Count("The input bones do not match the skeleton of the Avatar(Hero)."));
    // Node 65534 is the highest index that can be told from the not-found marker.
    EXPECT_TRUE(animation.PathHashesToIndices(*animator, hashes + 1, 1, out));
    EXPECT_EQ(65534, out[0]);
}

TEST_F(AnimationInterfaceTest, SkinMatricesAreTheBonesRelativeToTheRootTimesTheirBindPoses)
{
    Character();
    const std::vector<Matrix> pose = GlobalPose();
    // The root node's scale must not enter the base. With root node 2, which is scaled by 1.2, the
    // scaled pose would also break RigidInverse.
    const std::vector<Matrix> unscaled = GlobalPose(false);
    ASSERT_EQ(4u, pose.size());
    // Out of node order and with node 2 twice. Bind poses go by position in this list and not by
    // node, so the last two bones share a pose but use bind poses 2 and 3.
    const std::vector<uint16_t> bones = {3, 1, 2, 2};
    SharedMeshData* shared = BindPoses(4);
    for (int rootNode : {0, 1, 2})
    {
        Matrix4x4f plain[4], skinned[4];
        // Without bind poses the output is the plain global pose, and the root node has no
        // influence on it.
        DoCalculateAnimatorSkinMatrices(Task(bones, rootNode, nullptr, plain));
        DoCalculateAnimatorSkinMatrices(Task(bones, rootNode, shared, skinned));
        const Matrix base = unscaled[size_t(rootNode)].RigidInverse();
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(rootNode);
            ExpectNear(pose[bones[size_t(i)]], plain[i], 1e-5, i);
            // For root node 1 and the first bone this is the inverse of the Hips times the Arm's
            // pose times bind pose 0.
            const Matrix expected = base * pose[bones[size_t(i)]] * Matrix::From(shared->m_Skinning.m_BindPose[size_t(i)]);
            ExpectNear(expected, skinned[i], 1e-5, i);
        }
    }
    // Three jobs each took and dropped a reference, which leaves the one from BindPoses.
    EXPECT_EQ(1, shared->GetRefCount()) << "each job dropped its reference";
    shared->Release(kMemVertexData);
}

TEST_F(AnimationInterfaceTest, WithoutAPoseTheMatricesAreIdentitiesAndTheDataIsStillReleased)
{
    const std::vector<uint16_t> bones = {0, 0, 0};
    SharedMeshData* shared = BindPoses(3);
    Matrix4x4f out[3];
    // Filled with something other than identity, so the job has to write the identities itself.
    for (Matrix4x4f& m : out)
        m.SetTRS(Vector3f(5, 5, 5), Quaternionf::identity(), Vector3f(2, 2, 2));
    animator->ClearObject();
    LogCapture log;
    DoCalculateAnimatorSkinMatrices(Task(bones, 0, shared, out));
    EXPECT_EQ(1, log.Count("no animated pose. thread failure."));
    // One line for the whole job, not one for each of the three bones.
    EXPECT_EQ(1u, log.Lines().size());
    for (int i = 0; i < 3; ++i)
        ExpectNear(Matrix::From(Matrix4x4f::identity), out[i], 0.0, i);
    EXPECT_EQ(1, shared->GetRefCount());
    shared->Release(kMemVertexData);
}

TEST_F(AnimationInterfaceTest, BindPosesFewerThanTheBonesLeaveThePlainMatricesWithOneError)
{
    Character();
    const std::vector<Matrix> pose = GlobalPose();
    const std::vector<uint16_t> bones = {1, 2, 3};
    // The mesh lost a bind pose after the renderer bound.
    SharedMeshData* shared = BindPoses(2);
    Matrix4x4f out[3];
    LogCapture log;
    DoCalculateAnimatorSkinMatrices(Task(bones, 0, shared, out));
    EXPECT_EQ(1u, log.Errors().size());
    // Bones 0 and 1 do have a bind pose, yet they stay plain as well: a count that does not match
    // turns off the bind poses for the whole mesh.
    for (int i = 0; i < 3; ++i)
        ExpectNear(pose[bones[size_t(i)]], out[i], 1e-5, i);
    EXPECT_EQ(1, shared->GetRefCount());
    shared->Release(kMemVertexData);
}

TEST_F(AnimationInterfaceTest, TheJobFreesTheMeshDataWhenItHoldsTheLastReference)
{
    Character();
    // Not added to objects, since the test destroys the mesh itself.
    Mesh& mesh = *ProduceObject<Mesh>();
    Matrix4x4f binds[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    mesh.SetBindposes(binds, 2);
    const std::vector<uint16_t> bones = {1, 2};
    Matrix4x4f out[2];
    CalculateSkinMatricesTask* task = Task(bones, 0, nullptr, out);
    // AcquireSharedMeshData already returns a reference that the task takes over. Passing the data
    // through Task would add a second one that nobody drops.
    task->bindPoseSource = mesh.AcquireSharedMeshData();
    // The job waits on a fence while the mesh goes away.
    CreateJobSystem(1);
    // Static because a lambda passed as a plain function pointer cannot capture. It keeps its
    // value between runs, so it is reset before each use.
    static std::atomic<bool> s_Release;
    s_Release = false;
    JobFence gate, fence;
    // Spins until released, which keeps the dependent skinning job from starting.
    ScheduleJobInternal(
        gate,
        [](void*)
        {
            while (!s_Release.load())
            {
            }
        },
        nullptr);
    ScheduleJobDependsInternal(fence, DoCalculateAnimatorSkinMatrices, task, gate);
    // Must come before the release: the job then starts with the mesh gone and the task holding
    // the last reference to its data.
    DestroyObjectHighLevel(&mesh, true);
    s_Release = true;
    // The output and the bone list are locals of this test, so the job has to be finished before
    // they are read or go out of scope.
    CompleteFenceInternal(fence);
    DestroyJobSystem();
    const std::vector<Matrix> pose = GlobalPose();
    // Both bind poses are identity and drop out, which leaves the Hips relative to the root.
    ExpectNear(pose[0].RigidInverse() * pose[1], out[0], 1e-5, 0);
}
} // namespace skinmatrixtests
