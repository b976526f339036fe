// The mesh asset: copy-on-write of the shared data, users and their
// messages, mesh IDs, vertex resizing and channels, clearing, the index
// helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

namespace
{
using namespace meshbits;

// Objects in the list are destroyed by the fixture while the device is still current. A test that
// destroys its mesh itself must use NewMesh and not Make, or the mesh would be destroyed twice.
struct MeshTest : ::testing::Test
{
    // The message list is shared by all tests, so entries from earlier ones are dropped here.
    MeshTest() { MeshMessages().clear(); }
    ~MeshTest() override
    {
        for (Object* object : objects)
            DestroyObject(*object);
    }
    Mesh& Make(const char* name = "TestMesh")
    {
        Mesh& mesh = NewMesh(name);
        objects.push_back(&mesh);
        return mesh;
    }
    RecordingDeviceScope scope;
    std::vector<Object*> objects;
};

TEST_F(MeshTest, AnEditWhileReadersHoldTheDataGivesTheMeshItsOwnCopy)
{
    Mesh& mesh = Make();
    mesh.ResizeVertices(3, kPosition);
    WriteFloatChannel(mesh, kShaderChannelVertex, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Adds a reference for the reader: one for the mesh and one for the test make 2.
    SharedMeshData* held = mesh.AcquireSharedMeshData();
    EXPECT_EQ(2, held->GetRefCount());

    // The write unshares first. The mesh moves to its own copy and lets go of the old data, whose
    // count falls back to 1.
    WriteFloatChannel(mesh, kShaderChannelVertex, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_NE(held, &mesh.GetSharedMeshData());
    EXPECT_EQ(1, held->GetRefCount());
    // Positions are the only channel, so float 6 is the x of vertex 2, which was 7.
    EXPECT_EQ(7.0f, reinterpret_cast<const float*>(held->m_VertexData.GetDataPtr())[6]) << "the reader still sees the old data";
    EXPECT_EQ(Vector3f(0, 0, 0), ReadPositions(mesh)[2]);
    // The test holds the last reference to the old data and has to give it back itself.
    held->Release(kMemVertexData);

    // Held by nobody else, an edit changes the data in place.
    const SharedMeshData* own = &mesh.GetSharedMeshData();
    WriteFloatChannel(mesh, kShaderChannelVertex, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(own, &mesh.GetSharedMeshData());
}

TEST_F(MeshTest, ResizingToTheSameLayoutDoesNothing)
{
    Mesh& mesh = Make();
    mesh.ResizeVertices(4, kPosition | kNormal);
    // Clears the pending upload, so that the flags below can only come from the resizes.
    mesh.CreateMesh();
    // The extra reference makes unsharing visible: if the resize touched the data, the mesh would
    // have to move to another address.
    SharedMeshData* held = mesh.AcquireSharedMeshData();
    mesh.ResizeVertices(4, kPosition | kNormal);
    EXPECT_EQ(held, &mesh.GetSharedMeshData()) << "not unshared";
    EXPECT_FALSE(mesh.IsVertexUploadPending());
    mesh.ResizeVertices(5, kPosition | kNormal);
    EXPECT_NE(held, &mesh.GetSharedMeshData());
    EXPECT_TRUE(mesh.IsVertexUploadPending());
    held->Release(kMemVertexData);
}

TEST_F(MeshTest, ClearKeepsOrDropsTheLayout)
{
    for (bool keep : {true, false})
    {
        Mesh& mesh = Make();
        mesh.ResizeVertices(6, kPosition | kNormal);
        SetSubMeshes(mesh, {{kPrimitiveTriangles, {0, 1, 2, 3, 4, 5}}});
        MeshUser& user = NewMeshUser("user");
        objects.push_back(&user);
        mesh.AddObjectUser(user.node);
        // Drops the entry left by the first round of the loop, so each round must see exactly one
        // message from Clear.
        MeshMessages().clear();
        mesh.Clear(keep);
        EXPECT_EQ(0u, mesh.GetVertexCount());
        EXPECT_EQ(keep ? kPosition | kNormal : 0u, mesh.GetAvailableChannels());
        EXPECT_EQ(0u, mesh.GetTotalIndexCount());
        // Clearing leaves one empty submesh, not an empty list, whether or not the layout is kept.
        ASSERT_EQ(1u, mesh.GetSubMeshCount());
        EXPECT_EQ(0u, mesh.GetSubMesh(0).indexCount);
        EXPECT_TRUE(mesh.IsVertexUploadPending());
        EXPECT_TRUE(mesh.IsIndexUploadPending());
        EXPECT_EQ((std::vector<std::string>{"user modified TestMesh"}), MeshMessages());
    }
}

TEST_F(MeshTest, MarkingDirtyWithNothingStillTellsTheUsers)
{
    Mesh& mesh = Make("Marked");
    mesh.ResizeVertices(3, kPosition);
    mesh.CreateMesh();
    MeshUser& user = NewMeshUser("u");
    objects.push_back(&user);
    mesh.AddObjectUser(user.node);
    // No channels and no indices: no upload becomes due, yet the users get their message.
    mesh.SetChannelsDirty(0, false);
    EXPECT_FALSE(mesh.IsVertexUploadPending());
    EXPECT_FALSE(mesh.IsIndexUploadPending());
    EXPECT_EQ((std::vector<std::string>{"u modified Marked"}), MeshMessages());
    mesh.SetChannelsDirty(kColor, true);
    EXPECT_TRUE(mesh.IsVertexUploadPending());
    EXPECT_TRUE(mesh.IsIndexUploadPending());
}

TEST_F(MeshTest, DeletionReachesEveryUserEvenOneThatUnlinksItself)
{
    // Made with NewMesh because the test destroys it. The users are in the fixture's list and
    // outlive it.
    Mesh& mesh = NewMesh("Doomed");
    std::vector<MeshUser*> users;
    for (const char* label : {"a", "b", "c"})
    {
        MeshUser& user = NewMeshUser(label);
        objects.push_back(&user);
        users.push_back(&user);
        mesh.AddObjectUser(user.node);
    }
    // Two neighbours unlink themselves during the delivery, so losing the current node twice in a
    // row must not make the walk miss "c".
    users[0]->unlinkOnDelete = true;
    users[1]->unlinkOnDelete = true;
    DestroyObject(mesh);
    EXPECT_EQ((std::vector<std::string>{"a deleted Doomed", "b deleted Doomed", "c deleted Doomed"}), MeshMessages());
    // "c" did not unlink itself; the dying mesh has to take it out, or its node would point into
    // freed memory.
    for (MeshUser* user : users)
        EXPECT_FALSE(user->node.IsInList());
}

// The intermediate renderers' side: told of the deletion and of new bounds.
struct RecordingIntermediateUser : IntermediateUser
{
    void OnAssetDeleted() override { events.push_back("deleted"); }
    void OnAssetBoundsChanged() override { events.push_back("bounds"); }
    std::vector<std::string> events;
};

TEST_F(MeshTest, IntermediateUsersHearOfBoundsAndDeletion)
{
    Mesh& mesh = NewMesh();
    RecordingIntermediateUser first, second;
    // The nodes live on the stack and outlast the mesh, so they too must be out of its list after
    // the deletion.
    IntermediateUsers::Node firstNode(&first), secondNode(&second);
    mesh.GetIntermediateUsers().AddUser(firstNode);
    mesh.GetIntermediateUsers().AddUser(secondNode);
    mesh.RecalculateBounds();
    DestroyObject(mesh);
    EXPECT_EQ((std::vector<std::string>{"bounds", "deleted"}), first.events);
    EXPECT_EQ(first.events, second.events);
    EXPECT_FALSE(firstNode.IsInList());
}

TEST_F(MeshTest, MeshIDsAreGivenOnWakingAndReturnedOnDestruction)
{
    Mesh& a = NewMesh();
    // 0 stands for no ID: a mesh that was produced but not woken has none.
    EXPECT_EQ(0u, a.GetMeshID());
    a.AwakeFromLoad(kDefaultAwakeFromLoad);
    const uint32_t id = a.GetMeshID();
    EXPECT_NE(0u, id);
    // Waking again must not take a second ID, or the first would be lost.
    a.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(id, a.GetMeshID()) << "kept";
    // The first mesh has to be gone before the second wakes, since only a returned ID can be given
    // out again.
    DestroyObject(a);
    Mesh& b = Make();
    b.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(id, b.GetMeshID()) << "the most recently freed index comes back first";
}

TEST_F(MeshTest, DynamicBatchingTakesSubmeshesOfAtMost300Vertices)
{
    Mesh& mesh = Make();
    // One vertex more than the limit, although the first check expects success: what counts is the
    // range of each submesh, not the size of the mesh.
    mesh.ResizeVertices(301, kPosition);
    std::vector<uint16_t> three(300);
    for (uint16_t i = 0; i < 300; ++i)
        three[i] = i;
    SetSubMeshes(mesh, {{kPrimitiveTriangles, three}, {kPrimitiveTriangles, {0, 1, 2}}});
    EXPECT_EQ(300u, mesh.GetSubMesh(0).vertexCount);
    EXPECT_TRUE(mesh.IsSuitableSizeForDynamicBatching());
    // The range now runs from 0 to 300, which is 300 - 0 + 1 = 301 vertices, just past the limit.
    three.push_back(300);
    SetSubMeshes(mesh, {{kPrimitiveTriangles, three}});
    EXPECT_EQ(301u, mesh.GetSubMesh(0).vertexCount);
    EXPECT_FALSE(mesh.IsSuitableSizeForDynamicBatching());
}

TEST_F(MeshTest, StreamsSplitForSkinnedMeshesAndChannelsComeAndGo)
{
    Mesh& mesh = Make();
    mesh.ResizeVertices(4, kPosition | kColor | kUV0);
    EXPECT_EQ(1, mesh.GetVertexData().GetActiveStreamCount());
    EXPECT_EQ(kShaderChannelsAll, mesh.CalculateStreamsLayout().channelMasks[0]);

    // Zero weights are enough here; it is having a skin at all that changes the layout.
    std::vector<BoneInfluence> weights(4);
    std::memset(weights.data(), 0, weights.size() * sizeof(BoneInfluence));
    ASSERT_TRUE(mesh.SetBoneWeights(weights.data(), 4));
    // The calculated layout narrows stream 0 to the bits 0, 1 and 7 as soon as the mesh has a
    // skin. The resize to 5 vertices then lays the data out in two streams; a resize to the same 4
    // would have been no change to rely on.
    EXPECT_EQ(0x83u, mesh.CalculateStreamsLayout().channelMasks[0]);
    mesh.ResizeVertices(5, kPosition | kColor | kUV0);
    EXPECT_EQ(2, mesh.GetVertexData().GetActiveStreamCount()) << "the hot/cold split";
    EXPECT_EQ(5u, mesh.GetSharedMeshData().m_Skinning.m_Skin.size()) << "the skin follows the vertex count";

    // The channel calls that follow edit the vertex data directly, so the mesh must own it first.
    mesh.UnshareMeshData();
    mesh.CreateDefaultFormatChannel(kShaderChannelNormal);
    mesh.InitChannelsToDefaultValues(0, 5, kColor | kNormal);
    // A channel added later goes to the stream the layout gives it; here the normal joins stream
    // 0.
    EXPECT_EQ(0, mesh.GetVertexData().GetStreamIndex(kShaderChannelNormal));
    mesh.CreateCustomFormatChannel(kShaderChannelTexCoord1, kFormatFloat16, 4);
    EXPECT_EQ(kFormatFloat16, mesh.GetVertexData().GetChannel(kShaderChannelTexCoord1).format);
    mesh.RemoveChannel(kShaderChannelColor);
    EXPECT_FALSE(mesh.GetVertexData().HasChannel(kShaderChannelColor));
    EXPECT_EQ(5u, mesh.GetVertexCount());
}

TEST_F(MeshTest, IndexHelpers)
{
    Mesh& mesh = Make();
    mesh.ResizeVertices(6, kPosition);
    // Three and two indices fill bytes 0 to 5 and 6 to 9. 0x0105 is 261, past the six vertices,
    // and its two bytes differ, so a byte swap shows.
    SetSubMeshes(mesh, {{kPrimitiveTriangles, {0, 1, 2}}, {kPrimitiveLines, {3, 0x0105}}});
    EXPECT_EQ(5u, mesh.GetTotalIndexCount());
    EXPECT_EQ((1u << kPrimitiveTriangles) | (1u << kPrimitiveLines), mesh.GetTopologyMask());
    EXPECT_TRUE(mesh.HasTopology(kPrimitiveLines));
    EXPECT_FALSE(mesh.HasTopology(kPrimitiveQuads));
    // Checks only the three indices of submesh 0, which all fit. The null pointer with count 0
    // below means the whole index buffer, so the bad index of the second submesh is found.
    EXPECT_TRUE(mesh.ValidateVertexCount(6, mesh.GetSubMeshBuffer16(0), 3));
    EXPECT_FALSE(mesh.ValidateVertexCount(6, nullptr, 0)) << "0x0105 is past the vertices";
    mesh.ByteSwapIndices();
    EXPECT_EQ(0x0501, mesh.GetSubMeshBuffer16(1)[1]);
    // 5 indices of 2 bytes make 10, so the submesh now starts exactly at the end of the buffer and
    // gets no pointer. Submesh 7 does not exist among the two and gives null as well.
    mesh.GetWritableSubMeshes()[1].firstByte = 10;
    EXPECT_EQ(nullptr, mesh.GetSubMeshBuffer16(1));
    EXPECT_EQ(nullptr, mesh.GetSubMeshBuffer16(7));
}
} // namespace
