// Mesh filters and mesh renderers: the filter handing its mesh over, the
// cached mesh and its user list, bounds of plain and statically batched
// renderers, class-checked references, and drawing through the draw helpers
// and RenderMultipleMeshes on the recording device.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/MeshDeviceTestSupport.h"
#include "Testing/NearEquality.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/TestFiles.h"
#include "Testing/TransformTestSupport.h"

namespace
{
// Checks mesh filters and renderers without a GPU: most tests build small meshes and game objects
// in the fixture's scene and compare what the renderer reports. Tests that draw open a
// RecordingScope, which puts a recording device in place, and then inspect the index ranges and
// world matrices it kept. The storage tests write objects to bytes in both byte orders, read them
// into fresh objects and compare the bytes with stored records. The classes used have to be
// registered before the test environment starts, so registration is hooked in during static
// initialisation.
void RegisterFilterTestClasses()
{
    RegisterClass_Mesh();
    RegisterClass_Shader();
    RegisterClass_Material();
    RegisterClass_Renderer();
    RegisterClass_MeshRenderer();
    RegisterClass_MeshFilter();
    RegisterClass_SkinnedMeshRenderer();
    RegisterClass_Texture2D();
    RegisterClass_Sprite();
    RegisterClass_SpriteRenderer();
}

// Before the test environment registers and initialises the classes.
const bool s_FilterClassesHooked = (ExtraTransformTestClasses() = RegisterFilterTestClasses, true);

// What one DrawBuffers call drew, and the world matrix it drew with.
struct RecordedDraw
{
    std::vector<DrawBuffersRange> ranges;
    Matrix4x4f world;
};

// Keeps the arguments of each DrawBuffers call and then forwards it, so the base class still does
// its own recording, which CountCalls relies on.
class DrawRecordingDevice : public RecordingGfxDevice
{
public:
    void DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                     int rangeCount, VertexDeclaration* declaration, const ChannelAssigns& channels) override
    {
        // The ranges are copied because the caller passes only a pointer to them. The world matrix
        // is read during the call, since DrawMesh puts the old one back afterwards.
        draws.push_back(RecordedDraw{std::vector<DrawBuffersRange>(ranges, ranges + rangeCount), GetWorldMatrix()});
        RecordingGfxDevice::DrawBuffers(indexBuf, streams, streamCount, ranges, rangeCount, declaration, channels);
    }
    std::vector<RecordedDraw> draws;
};

// The recording device as the main and real device for a scope.
struct RecordingScope
{
    // Runs after the member keep is built and before any drawing, and sets both devices so that
    // code asking for either one reaches the recorder.
    RecordingScope()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    ~RecordingScope()
    {
        // Meshes leave this device before the previous one is back.
        UnloadAllMeshesFromGfxDevice();
    }
    // Has to stay ahead of device: members are destroyed in reverse order, so the recorder goes
    // first and keep last, after the destructor body has unloaded the meshes.
    KeepGfxDevices keep;
    DrawRecordingDevice device;
};

// A mesh of `submeshes` triangles side by side on x: submesh i spans
// x = [2i, 2i + 1] (three vertices each, position and normal).
Mesh& MakeMesh(TestScene& scene, int submeshes, const char* name = "mesh")
{
    Mesh& mesh = scene.Produce<Mesh>(CLASS_Mesh);
    mesh.SetName(name);
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    for (int i = 0; i < submeshes; ++i)
    {
        // The unit gap between triangles lets a test tell from the bounds which submeshes were
        // counted: submesh 2 starts at x = 4.
        const float x = 2.0f * static_cast<float>(i);
        positions.insert(positions.end(), {Vector3f(x, 0, 0), Vector3f(x + 1, 0, 0), Vector3f(x, 1, 0)});
        normals.insert(normals.end(), 3, Vector3f(0, 0, 1));
    }
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetNormals(normals.data(), normals.size());
    // The submeshes are made before the loop below fills them by index.
    mesh.SetSubMeshCount(static_cast<uint32_t>(submeshes));
    for (int i = 0; i < submeshes; ++i)
    {
        // Three 16-bit indices take 6 bytes, so submesh i starts at byte 6i of the index buffer.
        // The draw tests recognise a submesh by that offset: 0, 6, 12.
        const uint16_t indices[3] = {uint16_t(3 * i), uint16_t(3 * i + 1), uint16_t(3 * i + 2)};
        mesh.SetIndices(indices, 3, static_cast<uint32_t>(i), kPrimitiveTriangles);
    }
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
    return mesh;
}

// Binds just the two channels that MakeMesh fills.
ChannelAssigns PositionAndNormal()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    return channels;
}

// Copies by iterator range, so zero bytes within the record do not cut it short.
std::vector<uint8_t> GoldenRecord(const char* name)
{
    const std::string text = ReadFileContent(SourceTreePath(std::string("Runtime/Filters/Tests/Data/") + name));
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Puts a stored record into the array type that ReadObjectFromBytes takes; AsVector goes the other
// way, so that written bytes can be compared with a stored record.
dynamic_array<UInt8> AsBytes(const std::vector<uint8_t>& v)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(v.begin(), v.end());
    return bytes;
}

std::vector<uint8_t> AsVector(const dynamic_array<UInt8>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The record golden_writer.py --renderers writes, made by the engine.
void MakeGoldenRenderer(MeshRenderer& renderer)
{
    // Comes first because the calls below address slots 0 and 1. All the values here have to agree
    // with the stored records, so a change to one needs new golden files.
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(PPtr<Material>(1234), 1);
    // Slot 1 gets no subset of its own and is stored with its slot number, which is why the record
    // reads back as {9, 1}.
    renderer.SetSubsetIndex(0, 9);
    renderer.SetStaticBatchRoot(PPtr<Transform>(4321));
    renderer.SetShadowCastingMode(0);
    renderer.SetLightmapIndexInt(7, kDynamicLightmap);
    renderer.SetLightmapST(Vector4f(2, 3, 4, 5), kStaticLightmap);
    renderer.SetSortingOrder(-12);
    renderer.SetReflectionProbeUsage(3);
    renderer.SetLightProbeUsage(0);
    renderer.SetAdditionalVertexStreamsInstanceID(5678);
}

class MeshRendererTest : public ::testing::Test
{
protected:
    // Activates the object before any component is added, so components made by Add join an object
    // that is already active.
    Orvik::GameObject& MakeGameObject(const char* name = "go")
    {
        Transform& t = scene.Make(name, nullptr, false);
        t.GetGameObject().Activate();
        return t.GetGameObject();
    }
    // The class ID is passed apart from T and the two have to name the same class, as the produced
    // object is handled as a T.
    template <class T> T& Add(Orvik::GameObject& go, int classID)
    {
        T& component = scene.Produce<T>(classID);
        go.AddComponentInternal(&component);
        return component;
    }

    // As a fixture member it outlives the test body, so a RecordingScope in a test ends, and
    // unloads the meshes, while the scene's objects still exist.
    TestScene scene;
};

// Neither renderer is ever given a mesh directly; what it reports can only have come from the
// filter on the same game object.
TEST_F(MeshRendererTest, TheFilterGivesItsMeshToARendererAddedLater)
{
    Mesh& mesh = MakeMesh(scene, 1);
    Orvik::GameObject& go = MakeGameObject();
    MeshFilter& filter = Add<MeshFilter>(go, CLASS_MeshFilter);
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    MeshRenderer& renderer = Add<MeshRenderer>(go, CLASS_MeshRenderer);
    EXPECT_EQ(renderer.GetSharedMesh(), PPtr<Mesh>(&mesh));
    EXPECT_EQ(renderer.GetCachedMesh(), &mesh);
    EXPECT_TRUE(renderer.IsInMeshUsers());

    // And the other way round: a filter added after the renderer.
    Orvik::GameObject& go2 = MakeGameObject("go2");
    MeshRenderer& renderer2 = Add<MeshRenderer>(go2, CLASS_MeshRenderer);
    // Produced without Add so that the mesh is set before the filter joins the object. The
    // renderer must then pick it up from the joining alone, not from a later SetSharedMesh.
    MeshFilter& filter2 = scene.Produce<MeshFilter>(CLASS_MeshFilter);
    filter2.SetSharedMesh(PPtr<Mesh>(&mesh));
    go2.AddComponentInternal(&filter2);
    EXPECT_EQ(renderer2.GetCachedMesh(), &mesh);
}

TEST_F(MeshRendererTest, TheSameMeshAgainChangesNothingAndANewMeshEndsTheStaticBatch)
{
    Mesh& combined = MakeMesh(scene, 5, "combined");
    Mesh& other = MakeMesh(scene, 2, "other");
    Orvik::GameObject& go = MakeGameObject();
    MeshFilter& filter = Add<MeshFilter>(go, CLASS_MeshFilter);
    MeshRenderer& renderer = Add<MeshRenderer>(go, CLASS_MeshRenderer);
    filter.SetSharedMesh(PPtr<Mesh>(&combined));
    renderer.SetMaterialCount(2);
    // Giving slots explicit subsets is what makes the renderer statically batched; its batch index
    // is then the mesh's instance ID.
    renderer.SetSubsetIndex(0, 3);
    renderer.SetSubsetIndex(1, 4);
    EXPECT_EQ(renderer.GetMeshStaticBatchIndex(), combined.GetInstanceID());

    AABB box;
    // Called for its effect, not for the box: it brings the transform info up to date, so that the
    // flag checked below would show if setting the same mesh had marked it dirty.
    renderer.GetLocalAABB(box);
    renderer.SetSharedMesh(PPtr<Mesh>(&combined));
    filter.SetSharedMesh(PPtr<Mesh>(&combined));
    EXPECT_EQ(renderer.GetSubsetIndices().size(), 2u);
    EXPECT_FALSE(renderer.IsTransformInfoDirty());

    filter.SetSharedMesh(PPtr<Mesh>(&other));
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());
    EXPECT_EQ(renderer.GetMeshStaticBatchIndex(), 0);
    // With the subsets gone a slot draws the submesh of its own number, so slot 1 gives 1 and no
    // longer 4.
    EXPECT_EQ(renderer.GetSubsetIndex(1), 1);
}

TEST_F(MeshRendererTest, StaticallyBatchedBoundsComeFromTheSubmeshesTheSlotsDraw)
{
    // Submesh 0 spans x = [0, 1], submesh 2 spans x = [4, 5].
    Mesh& combined = MakeMesh(scene, 3);
    Orvik::GameObject& go = MakeGameObject();
    MeshRenderer& renderer = Add<MeshRenderer>(go, CLASS_MeshRenderer);
    renderer.SetSharedMesh(PPtr<Mesh>(&combined));
    renderer.SetMaterialCount(2);
    renderer.SetSubsetIndex(0, 0);
    renderer.SetSubsetIndex(1, 2);
    AABB box;
    renderer.GetLocalAABB(box);
    // The slots cover x from 0 to 1 and from 4 to 5, together 0 to 5, so the centre is 2.5 and the
    // extent, a half size, is 2.5 too. Submesh 1 is drawn by no slot.
    EXPECT_NEAR(box.m_Center.x, 2.5f, 1e-5f);
    EXPECT_NEAR(box.m_Extent.x, 2.5f, 1e-5f);

    renderer.SetMaterialCount(1);
    renderer.SetSubsetIndex(0, 2);
    renderer.GetLocalAABB(box);
    // Only submesh 2 is left, from 4 to 5: centre 4.5, extent 0.5. This also shows that the
    // earlier box was not kept when the subsets changed.
    EXPECT_NEAR(box.m_Center.x, 4.5f, 1e-5f);
    EXPECT_NEAR(box.m_Extent.x, 0.5f, 1e-5f);

    // A subset past the mesh's submeshes adds nothing.
    renderer.SetSubsetIndex(0, 99);
    renderer.GetLocalAABB(box);
    EXPECT_EQ(box.m_Extent, Vector3f::zero);
}

TEST_F(MeshRendererTest, ADeletedMeshIsForgottenAndDrawsNothing)
{
    RecordingScope recording;
    Mesh& mesh = MakeMesh(scene, 1);
    Orvik::GameObject& go = MakeGameObject();
    MeshRenderer& renderer = Add<MeshRenderer>(go, CLASS_MeshRenderer);
    renderer.SetSharedMesh(PPtr<Mesh>(&mesh));
    renderer.SetMaterialCount(1);
    renderer.SetSubsetIndex(0, 0);
    EXPECT_NE(renderer.GetMeshIDSmall(), 0u);
    renderer.Render(0, PositionAndNormal());
    EXPECT_EQ(recording.device.draws.size(), 1u);

    // Cleans up the mesh without destroying the object here, so the renderer has to learn of it
    // from the mesh and not from a dead pointer.
    mesh.MainThreadCleanup();
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer.GetMeshIDSmall(), 0u);
    EXPECT_EQ(renderer.GetStaticBatchIndex(), 0);
    renderer.Render(0, PositionAndNormal());
    // Still one draw, the one made before the cleanup: rendering without a mesh returns without
    // reaching the device.
    EXPECT_EQ(recording.device.draws.size(), 1u);
}

TEST_F(MeshRendererTest, GetInstantiatedMeshMakesOneCopyAndHandsItOnOnce)
{
    Mesh& mesh = MakeMesh(scene, 1);
    Orvik::GameObject& go = MakeGameObject();
    MeshFilter& filter = Add<MeshFilter>(go, CLASS_MeshFilter);
    MeshRenderer& renderer = Add<MeshRenderer>(go, CLASS_MeshRenderer);
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    LogCapture log;
    Mesh* copy = filter.GetInstantiatedMesh();
    ASSERT_NE(copy, nullptr);
    // The copy was made by the filter and not by the scene, so it is handed over to be cleaned up
    // with the other test objects.
    scene.Adopt(copy);
    EXPECT_NE(copy, &mesh);
    EXPECT_EQ(renderer.GetCachedMesh(), copy);
    // The filter now holds its own copy, so asking again returns that copy and the renderer keeps
    // the same pointer.
    EXPECT_EQ(filter.GetInstantiatedMesh(), copy);
    EXPECT_EQ(renderer.GetCachedMesh(), copy);
}

TEST_F(MeshRendererTest, ReferencesOfTheWrongClassCountAsNone)
{
    Mesh& mesh = MakeMesh(scene, 1);
    Shader* shader = ProduceObject<Shader>();
    scene.Adopt(shader);
    Material* material = Material::CreateMaterial(*shader, 0);
    scene.Adopt(material);
    Orvik::GameObject& go = MakeGameObject();
    MeshFilter& filter = Add<MeshFilter>(go, CLASS_MeshFilter);
    MeshRenderer& renderer = Add<MeshRenderer>(go, CLASS_MeshRenderer);

    // A filter whose mesh reference names a material.
    filter.SetSharedMesh(PPtr<Mesh>(material->GetInstanceID()));
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    AABB box;
    renderer.GetLocalAABB(box);
    EXPECT_EQ(box.m_Extent, Vector3f::zero);

    // Extra streams that name a material.
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    EXPECT_EQ(renderer.GetCachedMesh(), &mesh);
    // The cast gets a material past the compiler's type check. The renderer has to go by the
    // object's real class, and so it reports no extra streams.
    renderer.SetAdditionalVertexStreams(reinterpret_cast<Mesh*>(material));
    EXPECT_EQ(renderer.GetAdditionalVertexStreams(), nullptr);
    renderer.SetAdditionalVertexStreams(&mesh);
    EXPECT_EQ(renderer.GetAdditionalVertexStreams(), &mesh);
    renderer.SetAdditionalVertexStreams(nullptr);

    // Slots, probe anchor and static-batch root read from data that name
    // other classes count as none once the renderer wakes from the file.
    MeshRenderer& loaded = scene.Produce<MeshRenderer>(CLASS_MeshRenderer);
    loaded.SetMaterialCount(3);
    loaded.SetMaterial(PPtr<Material>(mesh.GetInstanceID()), 0);
    loaded.SetMaterial(PPtr<Material>(material), 1);
    // No object has this ID, so unlike slot 0 there is no class to find wrong.
    loaded.SetMaterial(PPtr<Material>(987654), 2);
    loaded.SetProbeAnchor(PPtr<Transform>(material->GetInstanceID()));
    loaded.SetStaticBatchRoot(PPtr<Transform>(mesh.GetInstanceID()));
    // Waking as if loaded from disk is the step that drops the wrong references, so the getters
    // are read only after it.
    loaded.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(loaded.GetMaterial(0), PPtr<Material>());
    EXPECT_EQ(loaded.GetMaterial(1), PPtr<Material>(material));
    // Nothing of that ID exists now: it is kept and checked where it is used.
    EXPECT_EQ(loaded.GetMaterial(2).GetInstanceID(), 987654);
    EXPECT_EQ(loaded.GetProbeAnchor(), PPtr<Transform>());
    EXPECT_EQ(loaded.GetStaticBatchRoot(), PPtr<Transform>());
}

TEST_F(MeshRendererTest, StoredFormsReadBackThroughEveryReader)
{
    Mesh& mesh = MakeMesh(scene, 1);
    MeshFilter& filter = scene.Produce<MeshFilter>(CLASS_MeshFilter);
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    MeshRenderer& renderer = scene.Produce<MeshRenderer>(CLASS_MeshRenderer);
    renderer.SetAdditionalVertexStreams(&mesh);
    renderer.SetMaterialCount(1);

    // The second pass writes and reads with the swapped byte order. Each pass reads into new
    // objects, so nothing left by the first can make the second succeed.
    for (int swap = 0; swap < 2; ++swap)
    {
        MeshFilter* filterCopy = ProduceObject<MeshFilter>();
        MeshRenderer* rendererCopy = ProduceObject<MeshRenderer>();
        scene.Adopt(filterCopy);
        scene.Adopt(rendererCopy);
        if (swap == 0)
        {
            ReadObjectFromBytes(*filterCopy, WriteObjectToBytes(filter));
            ReadObjectFromBytes(*rendererCopy, WriteObjectToBytes(renderer));
        }
        else
        {
            ReadObjectFromBytes<true>(*filterCopy, WriteObjectToBytes<true>(filter));
            ReadObjectFromBytes<true>(*rendererCopy, WriteObjectToBytes<true>(renderer));
        }
        EXPECT_EQ(filterCopy->GetSharedMesh(), PPtr<Mesh>(&mesh));
        EXPECT_EQ(rendererCopy->GetAdditionalVertexStreams(), &mesh);
        EXPECT_EQ(rendererCopy->GetMaterialCount(), 1);
    }

    // Old data names the filter's mesh "m_LodMesh".
    TypeTree tree;
    GenerateObjectTree(filter, tree);
    std::string described;
    tree.Root().DebugPrint(described);
    EXPECT_NE(described.find("m_Mesh"), std::string::npos);
}

TEST_F(MeshRendererTest, DrawMeshOfEverySubmeshRestoresTheMatrices)
{
    RecordingScope recording;
    GfxDevice& device = recording.device;
    Mesh& mesh = MakeMesh(scene, 3);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -7));
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    // Both matrices are set to something other than the identity, so that the checks at the end
    // can tell a restored matrix from a reset one.
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);

    Matrix4x4f object;
    object.SetTranslate(Vector3f(5, 0, 0));
    // A submesh of -1 asks for all of them, which gives one DrawBuffers call for each of the
    // three.
    DrawUtil::DrawMesh(PositionAndNormal(), mesh, object, -1);
    ASSERT_EQ(recording.device.draws.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(recording.device.draws[i].ranges[0].firstIndexByte, 6u * i);
        // Element (0, 3) is the x translation. It is 5 from the object matrix alone; combined with
        // the device's earlier world matrix it would be 6.
        EXPECT_NEAR(recording.device.draws[i].world.Get(0, 3), 5.0f, 1e-6f);
    }
    EXPECT_NEAR(device.GetViewMatrix().Get(2, 3), -7.0f, 1e-6f);
    EXPECT_NEAR(device.GetWorldMatrix().Get(1, 3), 2.0f, 1e-6f);

    // A submesh past the last draws the last.
    recording.device.draws.clear();
    // Index 9 is brought down to the last submesh, 2, whose indices start at byte 12.
    DrawUtil::DrawMesh(PositionAndNormal(), mesh, object, 9);
    ASSERT_EQ(recording.device.draws.size(), 1u);
    EXPECT_EQ(recording.device.draws[0].ranges[0].firstIndexByte, 12u);
}

TEST_F(MeshRendererTest, ProceduralDrawsNeedTheirCapabilities)
{
    RecordingScope recording;
    // The capabilities are global, so they are saved here and put back in the last two lines.
    // Those lines are reached only because the test uses EXPECT throughout; a failing ASSERT would
    // return first and leave the changed values to later tests.
    const bool instancing = gGraphicsCaps.hasInstancing;
    const bool compute = gGraphicsCaps.hasComputeShaders;
    gGraphicsCaps.hasInstancing = false;
    gGraphicsCaps.hasComputeShaders = false;
    {
        LogCapture log;
        // One instance needs no instancing and is drawn. The two instances and the indirect draw
        // are each refused with a message, so the device sees a single DrawNullGeometry.
        DrawUtil::DrawProcedural(kPrimitiveTriangles, 3, 1);
        DrawUtil::DrawProcedural(kPrimitiveTriangles, 3, 2);
        DrawUtil::DrawProceduralIndirect(kPrimitiveTriangles, 5, 0);
        EXPECT_EQ(log.Count("Can't do instanced Graphics.DrawProcedural"), 1);
        EXPECT_EQ(log.Count("Can't do indirect Graphics.DrawProcedural"), 1);
    }
    EXPECT_EQ(recording.device.CountCalls("DrawNullGeometry"), 1);
    gGraphicsCaps.hasInstancing = true;
    gGraphicsCaps.hasComputeShaders = true;
    {
        LogCapture log;
        // With the capabilities on, buffer 0 is still refused, this time for the buffer. Only the
        // call with buffer 5 reaches the device.
        DrawUtil::DrawProceduralIndirect(kPrimitiveTriangles, 0, 0);
        EXPECT_EQ(log.Count("Graphics.DrawProcedural with invalid buffer"), 1);
        DrawUtil::DrawProceduralIndirect(kPrimitiveTriangles, 5, 0);
    }
    EXPECT_EQ(recording.device.CountCalls("DrawNullGeometryIndirect"), 1);
    gGraphicsCaps.hasInstancing = instancing;
    gGraphicsCaps.hasComputeShaders = compute;
}

TEST_F(MeshRendererTest, AStaticBatchRunIsOneDrawAndOtherInstancesDrawAlone)
{
    RecordingScope recording;
    Mesh& combined = MakeMesh(scene, 4, "combined");
    Mesh& plain = MakeMesh(scene, 1, "plain");
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 3; ++i)
    {
        Orvik::GameObject& go = MakeGameObject();
        MeshRenderer& r = Add<MeshRenderer>(go, CLASS_MeshRenderer);
        r.SetSharedMesh(PPtr<Mesh>(i < 2 ? &combined : &plain));
        if (i < 2)
        {
            r.SetMaterialCount(1);
            // Renderers 0 and 1 draw submeshes 1 and 2 of the combined mesh. Leaving out submesh 0
            // makes the expected offsets 6 and 12, which a draw that ignored the subsets would not
            // give.
            r.SetSubsetIndex(0, i + 1);
        }
        renderers.push_back(&r);
    }
    BatchInstanceData instances[3];
    for (int i = 0; i < 3; ++i)
    {
        // Each instance gets its own x, so the matrix of a draw tells whose it was: 2 belongs to
        // the plain mesh.
        instances[i].xform.SetTranslate(Vector3f(float(i), 0, 0));
        instances[i].renderer = renderers[i];
        // The plain renderer has no subsets set, so its slot 0 gives submesh 0.
        instances[i].subsetIndex = renderers[i]->GetSubsetIndex(0);
        instances[i].xformType = 0;
    }
    RenderMultipleMeshData data;
    data.instances = instances;
    data.count = 3;
    recording.device.GetFrameStats().BeginFrameStats();
    RenderMultipleMeshes(data, PositionAndNormal());
    ASSERT_EQ(recording.device.draws.size(), 2u);
    // An ASSERT, because the lines below index into the ranges. The run is one device call with a
    // separate range for each submesh.
    ASSERT_EQ(recording.device.draws[0].ranges.size(), 2u);
    EXPECT_EQ(recording.device.draws[0].ranges[0].firstIndexByte, 6u);
    EXPECT_EQ(recording.device.draws[0].ranges[1].firstIndexByte, 12u);
    EXPECT_EQ(recording.device.draws[1].ranges.size(), 1u);
    EXPECT_NEAR(recording.device.draws[1].world.Get(0, 3), 2.0f, 1e-6f);
    // The statistics count one batch that stands for two instances; the plain mesh is in neither
    // number.
    EXPECT_EQ(recording.device.GetFrameStats().GetDrawStats().staticBatches, 1);
    EXPECT_EQ(recording.device.GetFrameStats().GetDrawStats().staticBatchedCalls, 2);
}
TEST_F(MeshRendererTest, TheIndependentlyWrittenRecordsMatchAndReadBack)
{
    MeshRenderer& renderer = scene.Produce<MeshRenderer>(CLASS_MeshRenderer);
    MakeGoldenRenderer(renderer);
    MeshFilter& filter = scene.Produce<MeshFilter>(CLASS_MeshFilter);
    // No mesh of this ID is needed, since the record holds the reference and not the mesh.
    filter.SetSharedMesh(PPtr<Mesh>(8765));
    EXPECT_EQ(AsVector(WriteObjectToBytes(renderer)), GoldenRecord("golden_mesh_renderer_le.bin"));
    EXPECT_EQ(AsVector(WriteObjectToBytes<true>(renderer)), GoldenRecord("golden_mesh_renderer_be.bin"));
    EXPECT_EQ(AsVector(WriteObjectToBytes(filter)), GoldenRecord("golden_mesh_filter_le.bin"));
    EXPECT_EQ(AsVector(WriteObjectToBytes<true>(filter)), GoldenRecord("golden_mesh_filter_be.bin"));

    // The byte order is a template argument and cannot come from a variable, so each read below
    // chooses between two instantiations.
    for (const bool swap : {false, true})
    {
        MeshRenderer* read = ProduceObject<MeshRenderer>();
        MeshFilter* readFilter = ProduceObject<MeshFilter>();
        scene.Adopt(read);
        scene.Adopt(readFilter);
        const dynamic_array<UInt8> bytes = AsBytes(GoldenRecord(swap ? "golden_mesh_renderer_be.bin" : "golden_mesh_renderer_le.bin"));
        const dynamic_array<UInt8> filterBytes = AsBytes(GoldenRecord(swap ? "golden_mesh_filter_be.bin" : "golden_mesh_filter_le.bin"));
        // The reader returns how many bytes it used. Equality with the record's size shows that
        // nothing was left over, which the field checks alone could miss.
        EXPECT_EQ(swap ? ReadObjectFromBytes<true>(*read, bytes) : ReadObjectFromBytes(*read, bytes), bytes.size());
        EXPECT_EQ(swap ? ReadObjectFromBytes<true>(*readFilter, filterBytes) : ReadObjectFromBytes(*readFilter, filterBytes),
                  filterBytes.size());
        EXPECT_EQ(read->GetMaterial(1).GetInstanceID(), 1234);
        EXPECT_EQ(std::vector<UInt32>(read->GetSubsetIndices().begin(), read->GetSubsetIndices().end()), (std::vector<UInt32>{9, 1}));
        EXPECT_EQ(read->GetStaticBatchRoot().GetInstanceID(), 4321);
        EXPECT_EQ(read->GetLightmapIndex(kDynamicLightmap), 7);
        // The last component of (2, 3, 4, 5), so it is right only if the three before it were read
        // at their full size.
        EXPECT_EQ(read->GetLightmapST(kStaticLightmap).w, 5.0f);
        EXPECT_EQ(read->GetSortingOrder(), -12);
        EXPECT_EQ(read->GetReflectionProbeUsage(), 3);
        EXPECT_EQ(read->GetLightProbeUsage(), 0);
        EXPECT_EQ(read->GetShadowCastingMode(), 0);
        EXPECT_EQ(read->GetAdditionalVertexStreamsInstanceID(), 5678);
        EXPECT_EQ(readFilter->GetSharedMesh().GetInstanceID(), 8765);
    }
}
} // namespace
