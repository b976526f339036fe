// A mesh's device buffers through the capturing device: one buffer per
// stream, strips and quads converted after all submeshes, the freeing of
// non-readable data, one upload for many edits, the GPU skin source buffers,
// the colour order, the white colour stream and the format adaptation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace meshbits;

// Follows mesh data from the CPU side to the buffers of a capturing device and checks the uploaded
// bytes, the call counts and the ranges used for drawing. A test builds a mesh with Make, adds
// submeshes, and triggers the upload through CreateMesh, UploadMeshData or GetMeshBuffers. Edits
// mark data as pending and the next such call uploads it, so the tests clear or drain the device's
// records before the step they measure. Capabilities are global and are set before the call that
// depends on them.
struct MeshBuffersTest : ::testing::Test
{
    // The capabilities a test does not set itself: no colour required, RGBA.
    MeshBuffersTest()
    {
        gGraphicsCaps.requiredShaderChannels = 0;
        gGraphicsCaps.needsVertexColorSwizzle = false;
    }
    // Runs before the members are destroyed, so the meshes are destroyed while the device in scope
    // still exists.
    ~MeshBuffersTest() override
    {
        for (Mesh* mesh : meshes)
            DestroyObject(*mesh);
    }
    Mesh& Make(uint32_t vertices, uint32_t channels, const VertexStreamsLayout& streams = VertexLayouts::kVertexStreamsDefault)
    {
        Mesh& mesh = NewMesh("Buffers");
        meshes.push_back(&mesh);
        mesh.ResizeVertices(vertices, channels, 0, VertexLayouts::kVertexChannelsDefault, streams);
        // Gives the requested channels defined contents, so a test writes just the channels whose
        // values it checks.
        mesh.InitChannelsToDefaultValues(0, vertices, channels);
        return mesh;
    }
    // Drains the device's whole upload list and keeps one kind; the other kind is discarded. A
    // second call for the same step would therefore find nothing, and a test that needs both kinds
    // calls TakeUploads itself.
    std::vector<CapturingGfxDevice::Upload> Uploads(bool indices)
    {
        std::vector<CapturingGfxDevice::Upload> out;
        for (CapturingGfxDevice::Upload& upload : scope.device.TakeUploads())
            if (upload.indices == indices)
                out.push_back(std::move(upload));
        return out;
    }
    // Declared before scope, so it is constructed first and destroyed last, outliving the device
    // and the meshes.
    KeepGraphicsCaps caps;
    RecordingDeviceScope scope;
    std::vector<Mesh*> meshes;
};

// Copies through memcpy, so the byte vector need not be aligned for 16-bit reads. The halved size
// drops an odd last byte.
std::vector<uint16_t> AsIndices(const std::vector<uint8_t>& bytes)
{
    std::vector<uint16_t> indices(bytes.size() / 2);
    std::memcpy(indices.data(), bytes.data(), indices.size() * 2);
    return indices;
}

TEST_F(MeshBuffersTest, EachStreamUploadsABufferAndAnEmptiedStreamLosesIt)
{
    const VertexStreamsLayout streams = {{kPosition | kNormal, kColor | kUV0, 0, 0}};
    Mesh& mesh = Make(4, kPosition | kNormal | kColor | kUV0, streams);
    mesh.CreateMesh();
    std::vector<CapturingGfxDevice::Upload> uploads = Uploads(false);
    ASSERT_EQ(2u, uploads.size());
    // Position and normal take 12 + 12 bytes, colour and one texture set 4 + 8, each times 4
    // vertices.
    EXPECT_EQ(24u * 4, uploads[0].bytes.size());
    EXPECT_EQ(12u * 4, uploads[1].bytes.size());
    EXPECT_EQ(1u, uploads[0].flags) << "the shared bytes, kept alive until the device releases them";
    EXPECT_EQ(24u, mesh.GetUploadedData().vertexStreams[0].stride);
    ASSERT_NE(nullptr, mesh.GetUploadedFormat());
    EXPECT_EQ(kPosition | kNormal | kColor | kUV0, mesh.GetUploadedFormat()->GetAvailableChannels());
    // Two streams were uploaded, but the shared bytes are released once for the whole mesh.
    EXPECT_EQ(1, scope.device.CountCalls("ReleaseSharedMeshData"));

    // The stream layout stays the same while its second stream loses both channels, which leaves
    // that stream empty.
    mesh.ResizeVertices(4, kPosition | kNormal, 0, VertexLayouts::kVertexChannelsDefault, streams);
    scope.device.ClearCalls();
    mesh.CreateMesh();
    // One deletion: the first stream keeps its buffer.
    EXPECT_EQ(1, scope.device.CountCalls("DeleteVertexBuffer"));
    EXPECT_EQ(nullptr, mesh.GetUploadedData().vertexStreams[1].buffer);
    EXPECT_EQ(0u, mesh.GetUploadedData().vertexStreams[1].stride);
}

TEST_F(MeshBuffersTest, StripsAndQuadsAreConvertedAfterEverySubmesh)
{
    Mesh& mesh = Make(5, kPosition);
    // The originals take bytes 0 to 11, 12 to 19 and 20 to 23, so the converted lists begin at
    // byte 24.
    SetSubMeshes(mesh, {{kPrimitiveTriangleStrip, {0, 1, 2, 2, 3, 4}}, {kPrimitiveQuads, {0, 1, 2, 3}}, {kPrimitiveLines, {4, 0}}});
    mesh.CreateMesh();
    std::vector<CapturingGfxDevice::Upload> uploads = Uploads(true);
    ASSERT_EQ(1u, uploads.size());
    EXPECT_EQ(0u, uploads[0].flags) << "a temporary copy";
    // The strip's two triangles that repeat index 2 are dropped. Its last one, 2, 3, 4, is at an
    // odd position and comes out as 3, 2, 4 to keep its winding. The quad splits into 0, 1, 2 and
    // 0, 2, 3.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 3, 4, 0, 1, 2, 3, 4, 0, 0, 1, 2, 3, 2, 4, 0, 1, 2, 0, 2, 3}), AsIndices(uploads[0].bytes));
    EXPECT_EQ(24u, mesh.GetSubMesh(0).convertedFirstByte);
    EXPECT_EQ(6u, mesh.GetSubMesh(0).convertedIndexCount);
    // The strip's 6 converted indices take 12 bytes, so the quad's follow at 24 + 12 = 36.
    EXPECT_EQ(36u, mesh.GetSubMesh(1).convertedFirstByte);
    EXPECT_EQ(6u, mesh.GetSubMesh(1).convertedIndexCount);

    // Tessellation picks the opposite form for each kind: quads are drawn as written with it and
    // as triangles without it, strips as triangles with it and as written without it. Lines have
    // no converted form and keep their own range.
    const struct
    {
        int submesh;
        bool tessellation;
        GfxPrimitiveType topology;
        uint32_t firstByte, count;
    } ranges[] = {{1, false, kPrimitiveTriangles, 36, 6},
                  {1, true, kPrimitiveQuads, 12, 4},
                  {0, false, kPrimitiveTriangleStrip, 0, 6},
                  {0, true, kPrimitiveTriangles, 24, 6},
                  {2, false, kPrimitiveLines, 20, 2}};
    for (const auto& r : ranges)
    {
        const DrawBuffersRange range = mesh.GetSubMeshDrawBuffersRange(r.submesh, r.tessellation);
        EXPECT_EQ(r.topology, range.topology) << r.submesh;
        EXPECT_EQ(r.firstByte, range.firstIndexByte) << r.submesh;
        EXPECT_EQ(r.count, range.indexCount) << r.submesh;
    }

    // Triangles only: the shared bytes as they are.
    Mesh& plain = Make(3, kPosition);
    SetSubMeshes(plain, {{kPrimitiveTriangles, {0, 1, 2}}});
    plain.CreateMesh();
    uploads = Uploads(true);
    ASSERT_EQ(1u, uploads.size());
    EXPECT_EQ(1u, uploads[0].flags);
}

TEST_F(MeshBuffersTest, ASubmeshPastTheIndexBufferIsRefusedByEveryReader)
{
    Mesh& mesh = Make(5, kPosition);
    // The fifth vertex is far from the others and no index names it, so a box that took in too
    // much would show it.
    WriteFloatChannel(mesh, kShaderChannelVertex, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 5, 5});
    SetSubMeshes(mesh, {{kPrimitiveTriangles, {0, 1, 2}}, {kPrimitiveQuads, {0, 1, 2, 3}}});
    // The second submesh claims 8 indices where 4 remain.
    mesh.GetWritableSubMeshes()[1].indexCount = 8;
    // The count was changed behind the mesh's back, so the indices have to be marked as changed by
    // hand; no vertex channel is.
    mesh.SetChannelsDirty(0, true);
    // Capture starts after the setup, so the three errors belong to the three calls below, one
    // from each.
    LogCapture log;
    mesh.CreateMesh();
    mesh.RecalculateBoundsInternal();
    mesh.UpdateSubMeshVertexRange(1);
    EXPECT_EQ(0u, mesh.GetSubMesh(1).convertedIndexCount);
    EXPECT_EQ(AABB(Vector3f::zero, Vector3f::zero), mesh.GetSubMesh(1).localAABB);
    EXPECT_EQ(0u, mesh.GetSubMesh(1).vertexCount);
    // The intact submesh is still measured: a faulty neighbour does not stop the rest.
    EXPECT_EQ(AABB(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0)), mesh.GetSubMesh(0).localAABB);
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(3u, errors.size());
    for (const std::string& error : errors)
        EXPECT_NE(std::string::npos, error.find("submesh 1 of mesh \"Buffers\" has 8 indices from byte 6")) << error;
    const std::vector<CapturingGfxDevice::Upload> uploads = Uploads(true);
    ASSERT_EQ(1u, uploads.size());
    // Seven original indices of 2 bytes each, with no triangles appended for the refused quads.
    EXPECT_EQ(14u, uploads[0].bytes.size()) << "nothing converted";
}

TEST_F(MeshBuffersTest, ANonReadableMeshFreesItsBytesUnlessItIsSkinned)
{
    Mesh& plain = Make(3, kPosition | kNormal);
    WriteFloatChannel(plain, kShaderChannelVertex, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    SetSubMeshes(plain, {{kPrimitiveTriangles, {0, 1, 2}}});
    // The argument gives up readability: the data is uploaded and the CPU copy is then freed.
    plain.UploadMeshData(true);
    EXPECT_FALSE(plain.GetIsReadable());
    EXPECT_EQ(nullptr, plain.GetVertexData().GetDataPtr());
    EXPECT_EQ(0u, plain.GetTotalIndexCount());
    // The vertex count survives the freeing, while the index count reads 0 and positions read back
    // as zeros.
    EXPECT_EQ(3u, plain.GetVertexCount());
    EXPECT_EQ(std::vector<Vector3f>(3, Vector3f::zero), ReadPositions(plain));
    const std::vector<CapturingGfxDevice::Upload> uploads = scope.device.TakeUploads();
    ASSERT_EQ(2u, uploads.size());
    float uploaded[9];
    // Copies a single float, the x of the first vertex, which is all the next check reads.
    std::memcpy(uploaded, uploads[0].bytes.data() + 0, 4);
    EXPECT_EQ(1.0f, uploaded[0]) << "uploaded before it was freed";
    // Freed after its upload: never uploaded again, still drawable.
    scope.device.ClearCalls();
    // Freed data must not be taken for new, empty data: the existing buffers are returned and
    // nothing is uploaded over them.
    EXPECT_NE(nullptr, plain.GetMeshBuffers(kPosition).indexBufferHandle);
    EXPECT_EQ(0, scope.device.CountCalls("UpdateVertexBuffer"));

    Mesh& skinned = Make(3, kPosition);
    BoneInfluence weights[3] = {};
    // Having bone weights is enough to keep the bytes, even when the weights are all zero.
    ASSERT_TRUE(skinned.SetBoneWeights(weights, 3));
    skinned.UploadMeshData(true);
    EXPECT_NE(nullptr, skinned.GetVertexData().GetDataPtr());

    // Never uploaded, not readable: nothing to draw.
    Mesh& never = Make(3, kPosition);
    // Clearing the flag uploads nothing, so no device buffers exist and GetMeshBuffers has to
    // answer with an empty result.
    never.SetIsReadable(false);
    const MeshBuffers none = never.GetMeshBuffers(kPosition);
    EXPECT_EQ(nullptr, none.indexBufferHandle);
    EXPECT_EQ(0, none.streamCount);
    EXPECT_EQ(nullptr, none.declaration);
}

TEST_F(MeshBuffersTest, ManyEditsInOneFrameCostOneUpload)
{
    Mesh& mesh = Make(3, kPosition | kNormal | kColor);
    SetSubMeshes(mesh, {{kPrimitiveTriangles, {0, 1, 2}}});
    // Makes the first upload now, so that the counts below cover the edits alone.
    mesh.GetMeshBuffers(kPosition);
    scope.device.ClearCalls();
    for (int i = 0; i < 10; ++i)
    {
        WriteFloatChannel(mesh, kShaderChannelVertex, std::vector<float>(9, float(i)));
        WriteColorChannel(mesh, {ColorRGBA32(i, 0, 0, 255), ColorRGBA32(), ColorRGBA32()});
        SetSubMeshes(mesh, {{kPrimitiveTriangles, {2, 1, 0}}});
    }
    // The first draw uploads the edits of all ten rounds and the other two find nothing pending.
    for (int draw = 0; draw < 3; ++draw)
        mesh.GetMeshBuffers(kPosition | kNormal);
    EXPECT_EQ(1, scope.device.CountCalls("UpdateVertexBuffer"));
    EXPECT_EQ(1, scope.device.CountCalls("UpdateIndexBuffer"));
}

TEST_F(MeshBuffersTest, GpuSkinSourceBuffersAreCachedUntilTheNextVertexUpload)
{
    Mesh& mesh = Make(5, kPosition);
    SetSubMeshes(mesh, {{kPrimitiveTriangles, {0, 1, 2}}});
    std::vector<BoneInfluence> weights(5);
    // Three influences with weights that add up to 1, so that cutting down to two bones loses
    // weight and has to be made up for.
    for (BoneInfluence& w : weights)
        w = BoneInfluence{{0.6f, 0.2f, 0.2f, 0.0f}, {3, 5, 7, 0}};
    ASSERT_TRUE(mesh.SetBoneWeights(weights.data(), 5));
    mesh.GetMeshBuffers(kPosition);
    // Drains the mesh's own uploads, leaving the influence buffers as the next ones recorded.
    scope.device.TakeUploads();
    // Bytes per vertex: four bones take 32, two take 16, and one bone takes 4, which leaves room
    // for a single four-byte value.
    const struct
    {
        int bones;
        size_t bytes;
    } cases[] = {{4, 32}, {2, 16}, {1, 4}};
    for (const auto& c : cases)
    {
        VertexBuffer* buffer = mesh.QueryGpuSkinSourceBuffer(c.bones);
        ASSERT_NE(nullptr, buffer);
        EXPECT_EQ(c.bytes * 5, buffer->GetBufferSize()) << c.bones;
        EXPECT_EQ(buffer, mesh.QueryGpuSkinSourceBuffer(c.bones)) << "cached";
    }
    std::vector<CapturingGfxDevice::Upload> uploads = Uploads(false);
    // Three buffers, each queried twice, so the second query did not upload again.
    ASSERT_EQ(3u, uploads.size()) << "one upload each";
    float two[2];
    std::memcpy(two, uploads[1].bytes.data(), 8);
    // The two strongest influences are scaled to add up to 1 again: 0.6 / (0.6 + 0.2) = 0.75.
    EXPECT_FLOAT_EQ(0.75f, two[0]);
    // Three bones per vertex is not a supported layout and gives null, not the next larger one.
    EXPECT_EQ(nullptr, mesh.QueryGpuSkinSourceBuffer(3));

    VertexBuffer* before = mesh.QueryGpuSkinSourceBuffer(2);
    scope.device.ClearCalls();
    // Marks positions as changed and leaves the indices alone. The vertex upload that follows
    // drops the influence buffers although the weights did not change.
    mesh.SetChannelsDirty(kPosition, false);
    mesh.GetMeshBuffers(kPosition);
    EXPECT_EQ(3, scope.device.CountCalls("DeleteVertexBuffer")) << "all three dropped";
    VertexBuffer* after = mesh.QueryGpuSkinSourceBuffer(2);
    EXPECT_NE(nullptr, after);
    // Buffers are rebuilt on request: the two-bone one returns, while those for one and four bones
    // stay away until asked for.
    EXPECT_EQ(2, scope.device.CountCalls("UpdateVertexBuffer")) << "the mesh's stream, then the influences again";
    (void)before;
}

TEST_F(MeshBuffersTest, ColoursFollowTheDevicesByteOrderAndReadBackAsRGBA)
{
    // Has to be set before the upload, which is when the colours change their order.
    gGraphicsCaps.needsVertexColorSwizzle = true;
    Mesh& mesh = Make(2, kPosition | kColor);
    WriteColorChannel(mesh, {ColorRGBA32(10, 20, 30, 40), ColorRGBA32(1, 2, 3, 4)});
    SetSubMeshes(mesh, {{kPrimitiveTriangles, {0, 1, 1}}});
    mesh.UploadMeshData(false);
    EXPECT_TRUE(mesh.GetColorsInDeviceOrder());
    const uint8_t* stored = mesh.GetVertexData().GetChannelDataPtr(kShaderChannelColor);
    // Red and blue trade places in the mesh's own bytes, not just in the uploaded copy; green and
    // alpha stay put.
    EXPECT_EQ((std::vector<uint8_t>{30, 20, 10, 40}), std::vector<uint8_t>(stored, stored + 4));
    const std::vector<CapturingGfxDevice::Upload> uploads = Uploads(false);
    ASSERT_EQ(1u, uploads.size());
    // The colour follows 12 bytes of position, so this byte is the first vertex's blue, now in
    // front.
    EXPECT_EQ(30, uploads[0].bytes[12]);
    ColorRGBA32 colors[2];
    // Extraction undoes the swap in both overloads, so callers get RGBA whatever order is stored.
    mesh.ExtractColorArray(colors);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), colors[0]);
    ColorRGBAf floats[2];
    mesh.ExtractColorArray(floats);
    EXPECT_FLOAT_EQ(10 / 255.0f, floats[0].r);

    // Reformatting the colour to floats returns it to RGBA first.
    VertexChannelsLayout floatColors = VertexLayouts::kVertexChannelsDefault;
    floatColors.channels[kShaderChannelColor] = {kFormatFloat32, 4};
    mesh.ResizeVertices(2, kPosition | kColor, kColor, floatColors);
    EXPECT_FALSE(mesh.GetColorsInDeviceOrder());
    mesh.ExtractColorArray(floats);
    // Blue reads 30; had the swapped bytes been converted as they lay, it would read 10.
    EXPECT_FLOAT_EQ(30 / 255.0f, floats[0].b);
}

TEST_F(MeshBuffersTest, AMeshWithoutColourGetsTheWhiteStreamWhenTheDeviceRequiresOne)
{
    gGraphicsCaps.requiredShaderChannels = kColor;
    Mesh& mesh = Make(3, kPosition | kNormal);
    SetSubMeshes(mesh, {{kPrimitiveTriangles, {0, 1, 2}}});
    // The mesh has no colour of its own, so its single stream is followed by the device's white
    // one.
    const MeshBuffers buffers = mesh.GetMeshBuffers(kPosition | kColor);
    ASSERT_EQ(2, buffers.streamCount);
    EXPECT_EQ(4u, buffers.streams[1].stride);
    EXPECT_EQ(scope.device.GetAllWhiteVertexStream(3).buffer, buffers.streams[1].buffer);
    const VertexChannelsInfo layout = scope.device.GetDeclarationLayout(buffers.declaration);
    // Stream 1, offset 0, four colour bytes, which matches the stride of 4 above.
    EXPECT_EQ((ChannelInfo{1, 0, kFormatColor8, 4}), layout[kShaderChannelColor]);

    EXPECT_EQ(1, mesh.GetMeshBuffers(kPosition).streamCount) << "not when colour is not wanted";
    // Both conditions are needed: the caller asks for colour and the device requires it. The mesh
    // is unchanged, so the capability is read again at each request.
    gGraphicsCaps.requiredShaderChannels = 0;
    EXPECT_EQ(1, mesh.GetMeshBuffers(kPosition | kColor).streamCount);
}

TEST_F(MeshBuffersTest, FormatsTheDeviceCannotReadBecomeFloats)
{
    VertexChannelsLayout compact = VertexLayouts::kVertexChannelsDefault;
    compact.channels[kShaderChannelNormal] = {kFormatSNorm8, 4};
    compact.channels[kShaderChannelTexCoord0] = {kFormatFloat16, 2};
    // A normal that becomes floats also drops from four components to three; one that stays in
    // signed bytes keeps all four. The two capabilities act independently, hence all four
    // combinations.
    const struct
    {
        bool halves, signedBytes;
        uint8_t normalFormat, normalDimension, uvFormat;
    } cases[] = {{false, false, kFormatFloat32, 3, kFormatFloat32},
                 {true, false, kFormatFloat32, 3, kFormatFloat16},
                 {false, true, kFormatSNorm8, 4, kFormatFloat32},
                 {true, true, kFormatSNorm8, 4, kFormatFloat16}};
    for (const auto& c : cases)
    {
        gGraphicsCaps.hasHalfFloatVertex = c.halves;
        gGraphicsCaps.hasSignedByteVertex = c.signedBytes;
        // Bypasses Make, which sizes its meshes with the default formats.
        Mesh& mesh = NewMesh("Compact");
        meshes.push_back(&mesh);
        mesh.ResizeVertices(1, kPosition | kNormal | kUV0, 0, compact);
        uint8_t* normal = mesh.GetWritableVertexData().GetChannelDataPtr(kShaderChannelNormal);
        // Signed bytes are divided by 127, so 127 stands for 1 and -127 for exactly -1. They are
        // written before the upload because that is where the conversion happens.
        normal[0] = 127, normal[1] = static_cast<uint8_t>(-127), normal[2] = 0, normal[3] = 64;
        uint16_t* uv = reinterpret_cast<uint16_t*>(mesh.GetWritableVertexData().GetChannelDataPtr(kShaderChannelTexCoord0));
        uv[0] = 0x3800, uv[1] = 0x3C00; // 0.5, 1
        mesh.UploadMeshData(false);
        const VertexData& data = mesh.GetVertexData();
        // The mesh's own vertex data changes format, not just the bytes sent to the device.
        EXPECT_EQ(c.normalFormat, data.GetChannel(kShaderChannelNormal).format);
        EXPECT_EQ(c.normalDimension, data.GetChannel(kShaderChannelNormal).dimension);
        EXPECT_EQ(c.uvFormat, data.GetChannel(kShaderChannelTexCoord0).format);
        Vector3f normals[1];
        mesh.ExtractNormalArray(normals);
        // The same values must come back in each case, whether or not the format was converted.
        EXPECT_NEAR(-1.0f, normals[0].y, 1e-6f);
        float uvs[2];
        mesh.ExtractUvArray(0, uvs, 2);
        EXPECT_EQ(0.5f, uvs[0]);
    }
}

TEST_F(MeshBuffersTest, UnloadingDropsTheBuffersAndReloadingMakesThemAgain)
{
    Mesh& mesh = Make(3, kPosition);
    SetSubMeshes(mesh, {{kPrimitiveTriangles, {0, 1, 2}}});
    // Passing false keeps the CPU bytes, which the reload below depends on.
    mesh.UploadMeshData(false);
    mesh.UnloadFromGfxDevice();
    EXPECT_EQ(nullptr, mesh.GetUploadedData().deviceIndexBuffer);
    EXPECT_EQ(nullptr, mesh.GetUploadedFormat());
    // Unloading marks the data as pending again, otherwise the reload would find nothing to send.
    EXPECT_TRUE(mesh.IsVertexUploadPending());
    // Discards the first upload's records, so the two counted below, one for vertices and one for
    // indices, come from the reload.
    scope.device.TakeUploads();
    mesh.ReloadToGfxDevice();
    EXPECT_NE(nullptr, mesh.GetUploadedData().deviceIndexBuffer);
    EXPECT_EQ(2u, scope.device.TakeUploads().size());
    EXPECT_FALSE(mesh.IsIndexUploadPending());
}
} // namespace
