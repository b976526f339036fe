// A mesh's skin: the influences and their reduced forms, the bone index
// check, and the per-bone bounds in bind-pose space (with blend shapes).
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/NearEquality.h"

namespace
{
using namespace meshbits;

// The member order matters: scope is declared before mesh, so the recording device is current
// before the constructor makes the mesh. The destructor body runs before the members go, so the
// mesh is destroyed while that device still exists.
struct MeshSkinTest : ::testing::Test
{
    MeshSkinTest() : mesh(NewMesh("Skinned")) {}
    ~MeshSkinTest() override { DestroyObject(mesh); }

    // Positions, influences and bind poses (bone b moves points by +10 b on y).
    void Skin(const std::vector<Vector3f>& positions, const std::vector<BoneInfluence>& weights, int bones)
    {
        // The resize comes first, because SetBoneWeights takes only as many influences as the mesh
        // has vertices. An ASSERT that fails in here leaves this helper alone; the calling test
        // runs on.
        mesh.ResizeVertices(uint32_t(positions.size()), kPosition);
        std::vector<float> flat;
        for (const Vector3f& p : positions)
            flat.insert(flat.end(), {p.x, p.y, p.z});
        WriteFloatChannel(mesh, kShaderChannelVertex, flat);
        ASSERT_TRUE(mesh.SetBoneWeights(weights.data(), uint32_t(weights.size())));
        // The bind poses are written straight into the shared data, so the mesh must hold its own
        // copy first, or another holder would see them change.
        mesh.UnshareMeshData();
        dynamic_array<Matrix4x4f, 16>& bindPoses = mesh.GetWritableSharedMeshData().m_Skinning.m_BindPose;
        bindPoses.clear();
        for (int b = 0; b < bones; ++b)
        {
            // Bone 0 gets a zero translation and keeps points where they are; bone 1 takes (2, 0,
            // 0) to (2, 10, 0), so a box shows by its y which bone it belongs to.
            Matrix4x4f pose;
            pose.SetTranslate(Vector3f(0, 10.0f * b, 0));
            bindPoses.push_back(pose);
        }
    }
    void AddShape(const std::vector<Vector3f>& deltas)
    {
        // Works on a copy that is swapped in whole at the end. Shape, channel and full weight are
        // appended together, and the channel names its shape by size() - 1, so the shape has to be
        // pushed first: the first one gets index 0.
        BlendShapeData data = mesh.GetBlendShapeData();
        BlendShape shape;
        SetBlendShapeVertices(dynamic_array<Vector3f>(deltas.begin(), deltas.end()), dynamic_array<Vector3f>(), dynamic_array<Vector3f>(),
                              data.vertices, shape);
        data.shapes.push_back(shape);
        BlendShapeChannel channel;
        InitializeChannel("Shape", int(data.shapes.size()) - 1, 1, channel);
        data.channels.push_back(channel);
        data.fullWeights.push_back(100.0f);
        mesh.SwapBlendShapeData(data);
    }

    RecordingDeviceScope scope;
    Mesh& mesh;
};

BoneInfluence Influence(float w0, float w1, float w2, float w3, int b0, int b1, int b2, int b3)
{
    return BoneInfluence{{w0, w1, w2, w3}, {b0, b1, b2, b3}};
}

TEST_F(MeshSkinTest, TheReducedFormsKeepTheFirstBones)
{
    // With two bones the third influence is dropped and the rest are scaled to sum to one: 0.6 /
    // 0.8 = 0.75 and 0.2 / 0.8 = 0.25. With one bone only the index 3 is left, as a plain int32_t
    // without a weight. Three influences have no form, so that request gives null.
    Skin({Vector3f(0, 0, 0)}, {Influence(0.6f, 0.2f, 0.2f, 0, 3, 5, 7, 0)}, 8);
    const TwoBoneInfluence* two = static_cast<const TwoBoneInfluence*>(mesh.GetSkinInfluence(2));
    ASSERT_NE(nullptr, two);
    EXPECT_FLOAT_EQ(0.75f, two->weight[0]);
    EXPECT_FLOAT_EQ(0.25f, two->weight[1]);
    EXPECT_EQ(3, two->boneIndex[0]);
    EXPECT_EQ(5, two->boneIndex[1]);
    EXPECT_EQ(3, *static_cast<const int32_t*>(mesh.GetSkinInfluence(1)));
    EXPECT_EQ(nullptr, mesh.GetSkinInfluence(3));
}

TEST_F(MeshSkinTest, WeightsMustMatchTheVertexCount)
{
    // Vertex 1 uses bone 2 while the rejected influence uses bone 0, so the index read back
    // afterwards tells whether the failed call touched the skin.
    Skin({Vector3f(0, 0, 0), Vector3f(1, 0, 0)}, {Influence(1, 0, 0, 0, 1, 0, 0, 0), Influence(1, 0, 0, 0, 2, 0, 0, 0)}, 3);
    const BoneInfluence one = Influence(1, 0, 0, 0, 0, 0, 0, 0);
    LogCapture log;
    EXPECT_FALSE(mesh.SetBoneWeights(&one, 1));
    EXPECT_EQ((std::vector<std::string>{
                  "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."}),
              log.Lines());
    EXPECT_EQ(2, mesh.GetSharedMeshData().m_Skinning.m_Skin[1].boneIndex[0]) << "the skin stays";

    // A null array with count 0 is accepted although the mesh has two vertices: it removes the
    // skin.
    EXPECT_TRUE(mesh.SetBoneWeights(nullptr, 0));
    EXPECT_FALSE(mesh.HasBoneWeights());
    EXPECT_EQ(nullptr, mesh.GetSkinInfluence(4));
}

TEST_F(MeshSkinTest, BoneIndicesMustFitTheBones)
{
    // The largest index in use is 2, which fits three bones (0 to 2) but not two.
    Skin({Vector3f(0, 0, 0), Vector3f(1, 0, 0)}, {Influence(1, 0, 0, 0, 0, 0, 0, 0), Influence(0.5f, 0.5f, 0, 0, 1, 2, 0, 0)}, 3);
    EXPECT_TRUE(mesh.VerifyBoneIndices(3));
    EXPECT_FALSE(mesh.VerifyBoneIndices(2)) << "the largest index equals the count";
    EXPECT_EQ(3u, mesh.GetCachedBonesBounds().size());

    // SetBoneWeights accepts the index -1; only the later check turns it down. A count of 1000
    // rules out the upper limit as the cause.
    std::vector<BoneInfluence> negative = {Influence(1, 0, 0, 0, 0, 0, 0, 0), Influence(1, 0, 0, 0, -1, 0, 0, 0)};
    ASSERT_TRUE(mesh.SetBoneWeights(negative.data(), 2));
    EXPECT_FALSE(mesh.VerifyBoneIndices(1000));
    LogCapture log;
    // The three boxes computed earlier in this test must not come back for the new weights. A bad
    // index gives an empty array and one log line, not boxes for the bones that are valid.
    EXPECT_TRUE(mesh.GetCachedBonesBounds().empty());
    EXPECT_EQ((std::vector<std::string>{"Bone influences index is not within the number of bones."}), log.Lines());
}

TEST_F(MeshSkinTest, BoneBoundsTakeEveryWeightedVertexInBindPoseSpace)
{
    // Bone 0 takes vertices 0 and 1, so x runs from 1 to 2. Bone 1 takes vertex 1 alone, moved to
    // (2, 10, 0); the weight of 0.5 does not scale the position. Vertex 2 names bone 1 with zero
    // weights and would stretch that box to (0, 13, 0) if it counted.
    Skin({Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 3, 0)},
         {Influence(1, 0, 0, 0, 0, 0, 0, 0), Influence(0.5f, 0.5f, 0, 0, 0, 1, 0, 0), Influence(0, 0, 0, 0, 1, 1, 1, 1)}, 2);
    const dynamic_array<MinMaxAABB>& bounds = mesh.GetCachedBonesBounds();
    ASSERT_EQ(2u, bounds.size());
    EXPECT_VECTOR3_NEAR(Vector3f(1, 0, 0), bounds[0].GetMin(), 1e-6f);
    EXPECT_VECTOR3_NEAR(Vector3f(2, 0, 0), bounds[0].GetMax(), 1e-6f);
    EXPECT_VECTOR3_NEAR(Vector3f(2, 10, 0), bounds[1].GetMin(), 1e-6f) << "the vertex without weights counts nowhere";
    EXPECT_VECTOR3_NEAR(Vector3f(2, 10, 0), bounds[1].GetMax(), 1e-6f);

    // A shape moving vertex 1 by +2 on x: both positions, and the mesh box.
    AddShape({Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 0, 0)});
    ASSERT_EQ(1u, mesh.GetBlendShapeData().vertices.size()) << "sparse: only the moved vertex";
    // The boxes were cached by the first request, so the cache is emptied to have them computed
    // with the shape. Vertex 1 now counts at x = 2 and at 2 + 2 = 4, for both bones.
    mesh.ClearSkinCache();
    const dynamic_array<MinMaxAABB>& shaped = mesh.GetCachedBonesBounds();
    EXPECT_VECTOR3_NEAR(Vector3f(4, 0, 0), shaped[0].GetMax(), 1e-6f);
    EXPECT_VECTOR3_NEAR(Vector3f(2, 10, 0), shaped[1].GetMin(), 1e-6f);
    EXPECT_VECTOR3_NEAR(Vector3f(4, 10, 0), shaped[1].GetMax(), 1e-6f);
    mesh.RecalculateBounds();
    // The mesh box takes x = 4 from the shaped vertex 1 and y = 3 from vertex 2, which is in no
    // bone's box but does count here.
    EXPECT_VECTOR3_NEAR(Vector3f(4, 3, 0), mesh.GetLocalAABB().GetMax(), 1e-6f);
}

TEST_F(MeshSkinTest, ShapeEntriesNamingNoVertexAreSkipped)
{
    Skin({Vector3f(1, 0, 0), Vector3f(2, 0, 0)}, {Influence(1, 0, 0, 0, 0, 0, 0, 0), Influence(1, 0, 0, 0, 0, 0, 0, 0)}, 1);
    AddShape({Vector3f(0, 1, 0), Vector3f(0, 0, 0)});
    BlendShapeData data = mesh.GetBlendShapeData();
    // The entry's delta of +1 on y belonged to vertex 0. With an index far past the two vertices
    // it must move nothing, so the largest y stays 0.
    data.vertices[0].index = 1000000;
    BlendShapeVertex far = data.vertices[0];
    // The largest 32-bit index, where index + 1 wraps to 0; a range check written that way would
    // let it through, and the delta of 100 would show in the box.
    far.index = 0xFFFFFFFFu;
    far.vertex = Vector3f(100, 100, 100);
    data.vertices.push_back(far);
    mesh.SwapBlendShapeData(data);
    mesh.RecalculateBounds();
    EXPECT_VECTOR3_NEAR(Vector3f(2, 0, 0), mesh.GetLocalAABB().GetMax(), 1e-6f);
    mesh.ClearSkinCache();
    ASSERT_EQ(1u, mesh.GetCachedBonesBounds().size());
    EXPECT_VECTOR3_NEAR(Vector3f(2, 0, 0), mesh.GetCachedBonesBounds()[0].GetMax(), 1e-6f);
}
} // namespace
