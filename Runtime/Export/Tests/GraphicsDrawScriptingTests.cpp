// Graphics, GL and their helpers seen from the C# probes of
// GraphicsDrawProbes.cs: immediate-mode calls on a device that records their
// arguments, matrices and render targets on the GL device, and an
// immediate-mode frame drawn directly, through the client and through the
// render thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Export/GraphicsDrawBindings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"

namespace GraphicsDrawScriptingTesting
{
// A probe that returns nothing yields a null result, which becomes an empty string here. Tests
// that look only at the device's record can therefore use the same helper and ignore its value.
std::string DrawProbe(const char* method)
{
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "GraphicsDrawProbes", method);
    MonoObject* result = probe.InvokeChecked();
    return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : std::string();
}

// The recording device, with the arguments of the immediate-mode calls and
// clears written out as text.
class ImmediateArgumentsDevice : public RecordingGfxDevice
{
public:
    // Each override writes its line first and then passes the call on, so the base class still
    // keeps its own record and CountCalls works beside the written text.
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels) override
    {
        Write("begin %d", int(type));
        RecordingGfxDevice::ImmediateBegin(type, channels);
    }
    void ImmediateTexCoordAll(float x, float y, float z) override
    {
        // %g drops trailing zeros: 0.25, 0.5 and 0 come out as "0.25 0.5 0", which keeps the
        // expected strings short.
        Write("all %g %g %g", x, y, z);
        RecordingGfxDevice::ImmediateTexCoordAll(x, y, z);
    }
    void ImmediateTexCoord(int unit, float x, float y, float z) override
    {
        Write("unit %d %g %g %g", unit, x, y, z);
        RecordingGfxDevice::ImmediateTexCoord(unit, x, y, z);
    }
    void DisableLights(int startLight) override
    {
        Write("lights from %d off", startLight);
        RecordingGfxDevice::DisableLights(startLight);
    }
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override
    {
        Write("procedural %d %d %d", int(topology), vertexCount, instanceCount);
        RecordingGfxDevice::DrawNullGeometry(topology, vertexCount, instanceCount);
    }
    // Only the flags and the stencil value are written; a test that depends on the colour or the
    // depth needs them added to the format.
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        Write("clear %u stencil %u", flags, stencil);
        RecordingGfxDevice::Clear(flags, color, depth, stencil);
    }

    // One list for all kinds of call, so comparing it whole checks the order between them as well
    // as their arguments.
    std::vector<std::string> written;

private:
    // The format reaches snprintf as a parameter, so the arguments must be matched to it by hand;
    // floats are widened to double on the way, as %g expects. Text beyond 127 characters would be
    // cut off, not written past the buffer.
    template <class... Args> void Write(const char* format, Args... args)
    {
        char text[128];
        std::snprintf(text, sizeof(text), format, args...);
        written.push_back(text);
    }
};

// Tests on this fixture need no GL: they install a recording device of their own or look only at
// logs, results and queued renderers. The matrix stacks are global, so they are reset on both
// sides of a test and its saves cannot show in the next one.
class GraphicsDrawScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
            GTEST_SKIP() << "the managed runtime did not load";
        // Made before the test body can call SetGfxDevice, and held until TearDown.
        m_Keep = std::make_unique<KeepGfxDevices>();
        ResetScriptingMatrixStacks();
    }
    // This also runs after a skipped SetUp; m_Keep is then null and resetting it does nothing.
    void TearDown() override
    {
        ResetScriptingMatrixStacks();
        m_Keep.reset();
    }

    std::unique_ptr<KeepGfxDevices> m_Keep;
};

// On the program's GL device.
class GraphicsDrawGLScripting : public GraphicsDrawScripting
{
protected:
    void SetUp() override
    {
        GraphicsDrawScripting::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before the device is used.
        if (IsSkipped())
            return;
        if (SharedTestGLDevice() == nullptr)
            GTEST_SKIP() << "no GL device";
        // The frame stays open for the test body and is ended in TearDown. Tests that read pixels
        // begin frames of their own.
        BeginClipSpaceFrame(GetGfxDevice(), 32);
    }
    void TearDown() override
    {
        // After a skip no frame was begun, so there is none to end.
        if (SharedTestGLDevice() != nullptr && !IsSkipped())
        {
            // A probe may leave a render texture active; the target goes back to the screen before
            // the frame ends. The base TearDown comes last because it lets go of the kept devices.
            RenderTexture::SetActive(nullptr);
            GetGfxDevice().EndFrame();
            GetGfxDevice().InvalidateState();
        }
        GraphicsDrawScripting::TearDown();
    }
};

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Scale(float s)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(s, s, s));
    return m;
}

::testing::AssertionResult SameMatrix(const Matrix4x4f& expected, const Matrix4x4f& actual)
{
    for (int i = 0; i < 16; ++i)
    {
        // The tolerance is absolute, and only the first differing element, in storage order, is
        // reported.
        if (std::abs(expected.m_Data[i] - actual.m_Data[i]) > 1e-5f)
            return ::testing::AssertionFailure() << "element " << i << ": " << actual.m_Data[i] << " instead of " << expected.m_Data[i];
    }
    return ::testing::AssertionSuccess();
}
} // namespace GraphicsDrawScriptingTesting

using namespace GraphicsDrawScriptingTesting;

TEST_F(GraphicsDrawScripting, BeginTakesLinesTrianglesStripsAndQuadsOnly)
{
    ImmediateArgumentsDevice device;
    SetGfxDevice(&device);
    const std::string invalid = "OrvikEngine.OrvikException:Invalid mode for GL.Begin";
    // The script's modes are not the device's numbers: of 1 to 7, mode 1 arrives as 3, mode 4 as
    // 0, mode 5 as 1 and mode 7 as 2. The others raise.
    EXPECT_EQ("1:ok;2:" + invalid + ";3:" + invalid + ";4:ok;5:ok;6:" + invalid + ";7:ok;", DrawProbe("BeginModes"));
    // Lines, triangles, strip, quads; the refused modes began nothing.
    EXPECT_EQ((std::vector<std::string>{"begin 3", "begin 0", "begin 1", "begin 2"}), device.written);
    // Four accepted modes give four ends, so a refused mode does not close anything either.
    EXPECT_EQ(4, device.CountCalls("ImmediateEnd"));
}

TEST_F(GraphicsDrawScripting, TexCoordsReachEveryUnitOrTheNamedOne)
{
    ImmediateArgumentsDevice device;
    SetGfxDevice(&device);
    // The calls for all units and those for one unit are compared in a single list, so a call sent
    // to the wrong entry point or out of turn shows up.
    DrawProbe("TexCoords");
    EXPECT_EQ((std::vector<std::string>{"begin 0", "all 0.25 0.5 0", "unit 1 0.75 1 0", "all 1 2 3", "unit 2 4 5 6", "all 7 8 9",
                                        "unit 3 10 11 12"}),
              device.written);
}

TEST_F(GraphicsDrawScripting, ClearingDepthAlsoClearsStencilToZero)
{
    ImmediateArgumentsDevice device;
    SetGfxDevice(&device);
    DrawProbe("Clears");
    // The flags are bits: 7 is 6 and 1 together, so the third clear asks for what the first two
    // ask for separately. The clear without the depth part stays at 1, with no stencil bit added.
    EXPECT_EQ((std::vector<std::string>{"clear 6 stencil 0", "clear 1 stencil 0", "clear 7 stencil 0"}), device.written);
}

TEST_F(GraphicsDrawScripting, TogglesReachTheDeviceAndNullBuffersAndMaterialsAreRefused)
{
    ImmediateArgumentsDevice device;
    SetGfxDevice(&device);
    LogCapture log;
    EXPECT_EQ("True False True True System.NullReferenceException:GetRef ok", DrawProbe("TogglesAndRefusals"));
    EXPECT_EQ(1, device.CountCalls("InsertCustomMarker"));
    // The two refusals differ: a null buffer raises an exception, seen in the returned text, while
    // a null material is only logged.
    EXPECT_EQ(1, log.Count("Graphics.Blit: material is null", LogType_Error));
}

TEST_F(GraphicsDrawScripting, VertexLightsSkipNullAndDestroyedElements)
{
    ImmediateArgumentsDevice device;
    SetGfxDevice(&device);
    DrawProbe("VertexLights");
    // The number is the first light slot left unused. Two usable lights fill slots 0 and 1, so
    // switching off starts at 2; with none usable it starts at 0. A skipped element must not take
    // up a slot.
    EXPECT_EQ((std::vector<std::string>{"lights from 2 off", "lights from 0 off"}), device.written);
}

TEST_F(GraphicsDrawScripting, RandomWriteSlotsOutsideTheDevicesRangeAreRefused)
{
    ImmediateArgumentsDevice device;
    SetGfxDevice(&device);
    const std::string outside = "System.ArgumentException:Random write target index ";
    // Both ends of the range are tried from each side: -1 and 8 raise, 0 and 7 pass. The last call
    // has a null target instead and fails on that.
    EXPECT_EQ(outside + "-1 is out of range (0..7);ok;ok;" + outside + "8 is out of range (0..7);System.NullReferenceException:GetRef",
              DrawProbe("RandomWriteSlots"));
    // Slots 0 and 7 only.
    EXPECT_EQ(2, device.CountCalls("SetRandomWriteTargetTexture"));
    // The accepted calls carry textures, so the entry point for buffers must stay unused.
    EXPECT_EQ(0, device.CountCalls("SetRandomWriteTargetBuffer"));
}

TEST_F(GraphicsDrawScripting, DrawMeshNowWithoutAPassIsLoggedBeforeTheMeshIsLookedAt)
{
    // The current pass is global and may be left over from an earlier test. Clearing it sets up
    // the case under test whatever the order of the tests.
    ScriptingImmediate::s_ScriptingCurrentShader = 0;
    ScriptingImmediate::s_ScriptingCurrentChannels = nullptr;
    LogCapture log;
    // Both calls return normally: the missing pass is an error in the log, not an exception.
    EXPECT_EQ("ok ok", DrawProbe("DrawMeshNowWithoutPass"));
    EXPECT_EQ(2, log.Count("DrawMesh requires material.SetPass before!", LogType_Error));
}

TEST_F(GraphicsDrawScripting, QueuedDrawsGoToTheirCameraOrEveryCameraAndKeepTheBlockAsItWas)
{
    MonoClass* blockClass = GetMonoManager().GetMonoClass("MaterialPropertyBlock", "OrvikEngine");
    ASSERT_NE(nullptr, blockClass);
    const Kromel::FastPropertyName tint("_Tint");
    MaterialPropertyBlock block;
    block.AddPropertyFloat(tint, 2.0f);
    MonoObject* wrapper = scripting_object_new(blockClass);
    // The wrapper points at the block on this test's stack, so script and native code share it.
    // The pointer is taken out again at the end, since the wrapper can live longer than the block.
    ScriptingObjectWithIntPtrField<MaterialPropertyBlock>(wrapper).SetPtr(&block);

    IntermediateRenderers& everyCamera = Orvik::GetScene().GetIntermediateRenderers();
    // The scene may already hold renderers. The test counts from here and finds its own nodes
    // behind the earlier ones.
    const size_t before = everyCamera.GetRendererCount();
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "GraphicsDrawProbes", "QueuedDraws");
    probe.Arguments().AddObject(wrapper);
    int cameraID = 0, anchorID = 0;
    // The probe returns two instance IDs as text, the camera's and the probe anchor's; both must
    // be read for the checks below to mean anything.
    ASSERT_EQ(2, std::sscanf(MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked())).c_str(), "%d %d", &cameraID, &anchorID));
    // The script changes its block after the call.
    block.ReplacePropertyFloat(tint, 7.0f);

    // Two of the three draws name no camera and land in the scene's list; the third is looked for
    // in its camera's own list further down.
    ASSERT_EQ(before + 2, everyCamera.GetRendererCount());
    // Taken after the draws, so that it points into the list as it now stands.
    const SceneNode* nodes = everyCamera.GetSceneNodes() + before;
    EXPECT_EQ(3u, nodes[0].layer);
    EXPECT_EQ(0, nodes[0].renderer->GetReflectionProbeUsage());
    // The first draw was given no block, and none may be made up for it.
    EXPECT_EQ(nullptr, nodes[0].renderer->GetCustomProperties());
    EXPECT_EQ(5u, nodes[1].layer);
    EXPECT_EQ(3, nodes[1].renderer->GetReflectionProbeUsage());
    EXPECT_EQ(anchorID, nodes[1].renderer->GetProbeAnchor().GetInstanceID());
    ASSERT_NE(nullptr, nodes[1].renderer->GetCustomProperties());
    const float* queued = nodes[1].renderer->GetCustomProperties()->Find(tint, 1, 1);
    ASSERT_NE(nullptr, queued);
    // The value is still the 2 from before the call although the block now says 7, so the queue
    // holds a copy and not the script's block.
    EXPECT_EQ(2.0f, queued[0]);

    Camera* camera = dynamic_cast<Camera*>(InstanceIDToObject(cameraID));
    ASSERT_NE(nullptr, camera);
    ASSERT_EQ(1u, camera->GetIntermediateRenderers().GetRendererCount());
    EXPECT_EQ(4u, camera->GetIntermediateRenderers().GetSceneNodes()[0].layer);

    // Handing over the count from the start removes this test's renderers and keeps the earlier
    // ones. It is done before the objects they were queued with are destroyed.
    everyCamera.Clear(before);
    ScriptingObjectWithIntPtrField<MaterialPropertyBlock>(wrapper).SetPtr(nullptr);
    ScriptingInvocation("Assembly-CSharp.dll", "", "GraphicsDrawProbes", "DestroyQueuedDrawObjects").InvokeChecked();
}

TEST_F(GraphicsDrawScripting, TheShadowCastingFormsQueueTheirModeAndTheBoolFormsOnOrOff)
{
    IntermediateRenderers& everyCamera = Orvik::GetScene().GetIntermediateRenderers();
    const size_t before = everyCamera.GetRendererCount();
    DrawProbe("ShadowCastingDraws");
    ASSERT_EQ(before + 3, everyCamera.GetRendererCount());
    const SceneNode* nodes = everyCamera.GetSceneNodes() + before;
    // The layer tells the draws apart, so each row checks that mode and shadow receiving belong to
    // the same draw and that the draws kept their order.
    const struct
    {
        unsigned layer;
        int mode;
        bool receive;
    } kQueued[] = {{6, 3, false}, {7, 2, true}, {8, kShadowCastingOff, true}}; // shadows only, two-sided, off
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(kQueued[i].layer, nodes[i].layer) << i;
        EXPECT_EQ(kQueued[i].mode, nodes[i].renderer->GetShadowCastingMode()) << i;
        EXPECT_EQ(kQueued[i].receive, nodes[i].renderer->GetReceiveShadows()) << i;
    }
    everyCamera.Clear(before);
}

TEST_F(GraphicsDrawScripting, ProceduralDrawsPassTheTopologyAsTheDevicesPrimitiveType)
{
    ImmediateArgumentsDevice device;
    SetGfxDevice(&device);
    DrawProbe("ProceduralDraws");
    // The fields are primitive type, vertex count and instance count. Type 3 is the one that lines
    // have in the Begin test, here with four vertices.
    EXPECT_EQ((std::vector<std::string>{"procedural 5 3 1", "procedural 3 4 1"}), device.written);
}

// The number before the colon is the count of planes. The last False matters most: with the view
// left out of the product, the planes would stay at the origin and accept that box.
TEST_F(GraphicsDrawScripting, ACamerasFrustumPlanesAreItsProjectionTimesItsView)
{
    // In front of the moved camera only: not behind, beside, beyond the far
    // plane, nor in front of the origin.
    EXPECT_EQ("6: True False False False False", DrawProbe("CameraFrustum"));
}

TEST_F(GraphicsDrawScripting, BlitMultiTapReportsOnlyTheMissingMaterial)
{
    LogCapture log;
    // Material and offsets are both missing. The material is checked first and ends the call, so
    // the offsets are not reported, and the script sees no exception.
    EXPECT_EQ("ok", DrawProbe("BlitMultiTapWithNothing"));
    EXPECT_EQ(1, log.Count("Graphics.BlitMultiTap: material is null", LogType_Error));
    EXPECT_EQ(0, log.Count("Graphics.BlitMultiTap: offsets is null"));
}

TEST_F(GraphicsDrawScripting, ExtractPlanesNeedsSixAndThePlanesCullBoxes)
{
    // Five is the longest array that is still too short. The refusal names both the needed and the
    // given length.
    EXPECT_EQ("System.ArgumentException:The planes array must hold at least 6 planes (it holds 5);6 1 1;True False",
              DrawProbe("FrustumPlanes"));
}

TEST_F(GraphicsDrawScripting, StaticBatchingMakesAMeshAndCombinesIndicesOnlyIntoALiveOne)
{
    // Nothing follows the colon in the two exceptions: their message is empty, unlike the "GetRef"
    // that null buffers give in the tests above.
    EXPECT_EQ("ok True;System.NullReferenceException:;System.NullReferenceException:", DrawProbe("StaticBatching"));
}

// Two white quads, the left one submesh 0 and the right one submesh 1.
Mesh* NewTwoQuadMesh()
{
    // The mesh belongs to the caller, who ends it with DestroySingleObject. It gets its instance
    // ID before Reset and AwakeFromLoad, and so before a script wrapper is asked for.
    Mesh* mesh = ORVIK_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(mesh);
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    const Vector3f vertices[] = {{0.1f, 0.1f, 0}, {0.4f, 0.1f, 0}, {0.4f, 0.9f, 0}, {0.1f, 0.9f, 0},
                                 {0.6f, 0.1f, 0}, {0.9f, 0.1f, 0}, {0.9f, 0.9f, 0}, {0.6f, 0.9f, 0}};
    const ColorRGBA32 colors[8] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                                   ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                                   ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)};
    mesh->SetVertices(vertices, 8);
    mesh->SetColors(colors, 8);
    // The count is set before the indices, as the second SetIndices below names submesh 1.
    mesh->SetSubMeshCount(2);
    const uint32_t left[] = {0, 1, 2, 0, 2, 3};
    // Indices count from the start of the shared vertex array, so the right quad uses 4 to 7. The
    // batching test relies on this to tell the two submeshes apart.
    const uint32_t right[] = {4, 5, 6, 4, 6, 7};
    mesh->SetIndices(left, 6, 0, kPrimitiveTriangles);
    mesh->SetIndices(right, 6, 1, kPrimitiveTriangles);
    return mesh;
}

TEST_F(GraphicsDrawGLScripting, DrawMeshNowDrawsTheNamedSubmeshOrEveryOne)
{
    Mesh* mesh = NewTwoQuadMesh();
    const int kSize = 32;
    // Submesh 1 alone comes first, then -1, which stands for every submesh.
    for (const int submesh : {1, -1})
    {
        // Each pass begins its own frame, so the pixels of one pass cannot be taken for those of
        // the next.
        BeginClipSpaceFrame(GetGfxDevice(), kSize);
        ScriptingInvocation probe("Assembly-CSharp.dll", "", "GraphicsDrawProbes", "DrawSubmesh");
        probe.Arguments().AddObject(Scripting::ScriptingWrapperFor(mesh));
        probe.Arguments().AddInt(submesh);
        probe.InvokeChecked();
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        // Read back before EndFrame, while the drawn image is still that of this frame.
        ASSERT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
        GetGfxDevice().EndFrame();
        // Four bytes a pixel, row 16: column 8 for the left quad gives offset (16 * 32 + 8) * 4 =
        // 2080, and column 24 for the right one gives 2144.
        const uint8_t* left = pixels.data() + (size_t(kSize / 2) * kSize + kSize / 4) * 4;
        const uint8_t* right = pixels.data() + (size_t(kSize / 2) * kSize + 3 * kSize / 4) * 4;
        // Red is enough to look at: the quads are white and the background has no red.
        EXPECT_EQ(submesh == -1 ? 255 : 0, left[0]) << "submesh " << submesh;
        EXPECT_EQ(255, right[0]) << "submesh " << submesh;
    }
    DestroySingleObject(mesh);
}

TEST_F(GraphicsDrawGLScripting, DrawTextureReadsItsArgumentsRecordInFieldOrder)
{
    const int kSize = 32;
    BeginClipSpaceFrame(GetGfxDevice(), kSize);
    DrawProbe("DrawTextureLeftHalf");
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    ASSERT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    GetGfxDevice().EndFrame();
    const uint8_t* left = pixels.data() + (size_t(kSize / 2) * kSize + kSize / 4) * 4;
    const uint8_t* right = pixels.data() + (size_t(kSize / 2) * kSize + 3 * kSize / 4) * 4;
    // The left half is pure red and the right half keeps the clear colour, whose blue of 0.2 is 51
    // as a byte. Fields read in another order would move the rectangle or change its colour.
    EXPECT_EQ((std::vector<int>{255, 0, 0}), (std::vector<int>{left[0], left[1], left[2]}));
    EXPECT_EQ((std::vector<int>{0, 0, 51}), (std::vector<int>{right[0], right[1], right[2]}));
}

TEST_F(GraphicsDrawGLScripting, StaticBatchingCopiesTheRecordsIntoTheCombinedMesh)
{
    Mesh* source = NewTwoQuadMesh();
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "GraphicsDrawProbes", "StaticBatchOf");
    probe.Arguments().AddObject(Scripting::ScriptingWrapperFor(source));
    // The combined mesh is a native object of its own, so this test destroys it as well as the
    // source.
    Mesh* combined = ReadOnlyScriptingObjectOfType<Mesh>(probe.InvokeChecked()).GetPtr();
    ASSERT_NE(nullptr, combined);
    EXPECT_EQ(8u, combined->GetVertexCount());
    // The source spans 0.1 to 0.9 in x, so its centre is 0.5; a move by 1 brings it to 1.5.
    EXPECT_NEAR(1.5f, combined->GetLocalAABB().GetCenter().x, 1e-5f) << "the vertices moved by the record's transform";
    ASSERT_EQ(2u, combined->GetSubMeshCount());
    // The records' order: submesh 1 (vertices 4 to 7) first, then submesh 0.
    for (uint32_t submesh = 0; submesh < 2; ++submesh)
    {
        dynamic_array<uint32_t> indices;
        // The records name the submeshes in reverse, so the combined submesh 0 must hold the
        // indices from 4 up and submesh 1 those below 4.
        ASSERT_TRUE(combined->GetIndices(indices, submesh));
        ASSERT_EQ(6u, indices.size());
        for (uint32_t index : indices)
            EXPECT_EQ(submesh == 0, index >= 4) << "submesh " << submesh << " index " << index;
    }
    EXPECT_FALSE(combined->GetIsReadable());
    DestroySingleObject(combined);
    DestroySingleObject(source);
}

TEST_F(GraphicsDrawGLScripting, ExecutingACommandBufferGivesItsTemporaryTexturesBack)
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    ASSERT_NE(nullptr, manager);
    // The pool is shared with other tests, so only the differences from these counts are checked.
    const int taken = manager->GetTakenCount(), free = manager->GetFreeCount();
    DrawProbe("ExecuteWithTemporaryTexture");
    // Taken while the buffer ran, back in the pool now, though the script
    // still holds the buffer.
    EXPECT_EQ(taken, manager->GetTakenCount());
    // One more free texture means that one was made for the run and then went to the pool instead
    // of being destroyed.
    EXPECT_EQ(free + 1, manager->GetFreeCount());
    // Released only after the counts were read; otherwise the release could be what gave the
    // texture back.
    DrawProbe("ReleaseExecutedBuffer");
}

TEST_F(GraphicsDrawGLScripting, TwoMultMatrixCallsLeaveTheViewTimesTheSecond)
{
    DrawProbe("MultiplyTwice");
    // The product is a translation by (1, 7, 3). The second call replaces the first one's matrix:
    // were they multiplied together, the first would show in the result too.
    EXPECT_TRUE(SameMatrix(Translation(1, 2, 3) * Translation(0, 5, 0), GetGfxDevice().GetWorldViewMatrix()));
    EXPECT_EQ("True", DrawProbe("ModelviewRoundTrip"));
    EXPECT_TRUE(SameMatrix(Matrix4x4f::identity, GetGfxDevice().GetWorldMatrix()));
}

TEST_F(GraphicsDrawGLScripting, TheSixteenthSaveIsRefusedAndFifteenRestoreInReverse)
{
    LogCapture log;
    // The saves are numbered from 0. Numbers 0 to 14 fit, number 15 is refused, and the restores
    // therefore start at 14.
    EXPECT_EQ("14 13 12 11 10 9 8 7 6 5 4 3 2 1 0", DrawProbe("SixteenSaves"));
    // One refused save gives three messages, one for each matrix stack. The fifteen restores match
    // the fifteen saves, so no stack runs empty.
    EXPECT_EQ(3, log.Count("Matrix stack full depth reached", LogType_Error));
    EXPECT_EQ(0, log.Count("Matrix stack empty"));
    // The last restore brought back the first save's projection.
    EXPECT_TRUE(SameMatrix(Scale(1), GetGfxDevice().GetProjectionMatrix()));
}

TEST_F(GraphicsDrawGLScripting, AnUnmatchedPopLogsPerStackAndAppliesTheBottomLevel)
{
    LogCapture log;
    EXPECT_EQ("True", DrawProbe("UnmatchedPop"));
    // One pop reaches three stacks and each logs for itself. The call still applies matrices, and
    // the projection then reads as identity.
    EXPECT_EQ(3, log.Count("Matrix stack empty", LogType_Error));
    EXPECT_TRUE(SameMatrix(Matrix4x4f::identity, GetGfxDevice().GetProjectionMatrix()));
}

TEST_F(GraphicsDrawGLScripting, InvalidateStateKeepsTheMatrices)
{
    DrawProbe("InvalidateWithMatrices");
    GfxDevice& device = GetGfxDevice();
    // View, world and projection hold three different matrices, so one restored in another's place
    // would be noticed.
    EXPECT_TRUE(SameMatrix(Translation(3, 4, 5), device.GetViewMatrix()));
    EXPECT_TRUE(SameMatrix(Scale(2), device.GetWorldMatrix()));
    EXPECT_TRUE(SameMatrix(Scale(3), device.GetProjectionMatrix()));
}

// This needs the GL fixture because the conversion depends on the device's clip space; for OpenGL
// there is nothing to convert.
TEST_F(GraphicsDrawGLScripting, TheGPUProjectionOfTheOpenGLDeviceIsItsInput)
{
    EXPECT_EQ("True True", DrawProbe("GPUProjection"));
}

TEST_F(GraphicsDrawGLScripting, MixedScreenAndTextureBuffersAreLoggedAndLeaveTheTarget)
{
    LogCapture log;
    // Kept, kept; the screen's pair selects the back buffer; two textures mix.
    EXPECT_EQ("True True True", DrawProbe("MixedBuffers"));
    // The two messages differ only in naming the depth or the colour buffer as the screen's. Each
    // appears once, so each mix is reported for the right side.
    EXPECT_EQ(1, log.Count("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set depth buffer from "
                           "the screen.",
                           LogType_Error));
    EXPECT_EQ(1, log.Count("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set color buffer from "
                           "the screen.",
                           LogType_Error));
}

TEST_F(GraphicsDrawGLScripting, ABufferWithoutASurfaceHasNoPendingActions)
{
    // The same text is expected for all four calls, setting an action being refused like any other
    // use of a buffer without a surface.
    const std::string none = "System.ArgumentException:RenderBuffer has no surface: it belongs to no RenderTexture and to no display";
    EXPECT_EQ(none + ";" + none + ";" + none + ";" + none, DrawProbe("ActionsOfNoSurface"));
    // Set, taken by the simple form (and reset), and the screen's buffers
    // select the back buffer.
    EXPECT_EQ("2 1 3;True 0 0 0;ok True", DrawProbe("PendingActions"));
}

// Four calls are refused, two for the colour array and two for action arrays shorter than the two
// buffers in use. The closing True reports on the state after all of them, so a call that changed
// the target before its checks would fail here.
TEST_F(GraphicsDrawGLScripting, MultipleTargetArraysAreCheckedBeforeAnythingChanges)
{
    const std::string empty = "System.ArgumentException:SetRenderTarget: the color buffer array is null or empty";
    EXPECT_EQ(
        empty + ";" + empty + ";" +
            "System.ArgumentException:SetRenderTarget: the color load action array has fewer elements than the 2 color buffers used;" +
            "System.ArgumentException:SetRenderTarget: the color store action array has fewer elements than the 2 color buffers used;" +
            "True",
        DrawProbe("TargetArrays"));
}

TEST_F(GraphicsDrawGLScripting, NineColourBuffersUseTheFirstEight)
{
    LogCapture log;
    EXPECT_EQ("ok True", DrawProbe("NineTargets"));
    // The ninth buffer is dropped without an exception: the script gets "ok" and the device has
    // eight targets.
    EXPECT_EQ(8, GetGfxDevice().GetActiveRenderTargetCount());
}

TEST_F(GraphicsDrawGLScripting, AReleasedTexturesBufferIsLoggedAndLeavesTheTarget)
{
    LogCapture log;
    EXPECT_EQ("ok True", DrawProbe("ReleasedTexture"));
    // A released texture is an error in the log and not an exception, so the script runs on with
    // the target it had.
    EXPECT_EQ(1, log.Count("SetRenderTarget: the RenderTexture of the color buffer has no color surface (it was released)", LogType_Error));
}

TEST_F(GraphicsDrawGLScripting, TheSimpleFormTakesPendingActionsAlsoForTheBackBuffer)
{
    GfxDevice& device = GetGfxDevice();
    ScriptingRenderBuffer color, depth;
    color.surface = device.GetBackBufferColorSurface();
    depth.surface = device.GetBackBufferDepthSurface();
    ASSERT_NE(nullptr, color.surface);
    ASSERT_NE(nullptr, depth.surface);
    // The two records are local, but the surfaces they point to are the device's own, so these
    // writes are seen by the call below.
    color.surface->loadAction = 2;
    color.surface->storeAction = 1;
    depth.surface->loadAction = 1;
    SetRenderTargetScript(color, depth, 3, kCubeFaceUnknown);
    // The actions stood at 2, 1 and 1 before the call. Taking them must set them back to 0, or
    // they would apply again the next time the back buffer is selected.
    EXPECT_EQ(0, color.surface->loadAction + color.surface->storeAction + depth.surface->loadAction + depth.surface->storeAction);
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

TEST_F(GraphicsDrawGLScripting, TheSetUpTakesTheSurfacesAndTheActionsLowBytes)
{
    GfxDevice& device = GetGfxDevice();
    ScriptingRenderBuffer colors[2], depth;
    colors[0].surface = device.GetBackBufferColorSurface();
    // The same surface may stand in both places, as the set-up is only filled in here and not
    // handed to the device.
    colors[1].surface = device.GetBackBufferColorSurface();
    depth.surface = device.GetBackBufferDepthSurface();
    // Each array has one value with bits above the low byte: 0x102 must arrive as 2 and 0x201 as
    // 1. The depth load action 0x301 below must become 1.
    const int loads[2] = {0x102, 1};
    const int stores[2] = {2, 0x201};
    GfxRenderTargetSetup setup;
    // A value other than 0 beforehand shows that the function writes the flags and does not leave
    // them as they were.
    setup.flags = 9;
    CreateRenderTargetSetup(setup, 2, colors, depth, 1, kCubeFacePY, loads, stores, 0x301, 2);
    ASSERT_TRUE(RenderTexture::IsEnabled());
    EXPECT_EQ(2, setup.colorCount);
    EXPECT_EQ(colors[1].surface, setup.color[1]);
    EXPECT_EQ(depth.surface, setup.depth);
    EXPECT_EQ(1, setup.mipLevel);
    EXPECT_EQ(kCubeFacePY, setup.cubemapFace);
    EXPECT_EQ(0u, setup.flags);
    // In order: colour loads 2 and 1, colour stores 2 and 1, then the depth's load 1 and store 2.
    EXPECT_EQ((std::vector<int>{2, 1, 2, 1, 1, 2}),
              (std::vector<int>{setup.colorLoadAction[0], setup.colorLoadAction[1], setup.colorStoreAction[0], setup.colorStoreAction[1],
                                setup.depthLoadAction, setup.depthStoreAction}));
}

TEST_F(GraphicsDrawGLScripting, BuffersKeptPastTheirTexturesReleaseNameNoSurface)
{
    // A buffer kept by the script after the release is answered like one that never had a surface,
    // with the same message.
    const std::string refused = "System.ArgumentException:RenderBuffer has no surface: it belongs to no RenderTexture and to no display";
    EXPECT_EQ(refused + " " + refused, DrawProbe("ReleasedTextureBuffers"));
}

TEST_F(GraphicsDrawGLScripting, TheBackBuffersColourBufferReadsInstanceZero)
{
    GfxDevice& device = GetGfxDevice();
    // The native pointer is compared as a decimal number, the form in which the script returns it;
    // the 0 in front is the instance ID.
    const std::string expected = "0 " + std::to_string(reinterpret_cast<intptr_t>(device.GetActiveRenderColorSurface(0).object));
    EXPECT_EQ(expected, DrawProbe("BackBufferColour"));
    EXPECT_EQ(device.GetBackBufferColorSurface(), device.GetActiveRenderColorSurface(0).object);
}

// The same immediate-mode frame from script directly on the GL device,
// through the client, and through the render thread.
TEST(GraphicsDrawThreadedScripting, AnImmediateFrameGivesTheSamePixelsWithAndWithoutTheRenderThread)
{
    // This test has no fixture, so it makes the checks for the runtime and the GL device itself.
    if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
        GTEST_SKIP() << "the managed runtime did not load";
    KeepGfxDevices keep;
    if (SharedTestGLDevice() == nullptr)
        GTEST_SKIP() << "no GL device";
    constexpr int kSize = 32;
    // The device is fetched anew on each call, so the same steps run on whichever device is
    // installed at the time.
    auto drawFrame = []()
    {
        ResetScriptingMatrixStacks();
        GfxDevice& device = GetGfxDevice();
        BeginClipSpaceFrame(device, kSize);
        DrawProbe("DrawImmediateFrame");
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        // EXPECT and not ASSERT, because the lambda returns a value and a failed ASSERT can only
        // leave a function that returns nothing.
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
        device.EndFrame();
        return pixels;
    };
    // Drawn first, on the shared device, before the clients below replace it; both are compared
    // with these pixels.
    const std::vector<uint8_t> direct = drawFrame();
    for (const bool threaded : {false, true})
    {
        InstallGLGfxDeviceFactory();
        GfxDevice* client = nullptr;
        {
            // The inner scope keeps the capture to the creation of the device, so messages printed
            // while drawing are not swallowed.
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        }
        ASSERT_NE(nullptr, client);
        SetGfxDevice(client);
        const std::vector<uint8_t> frame = drawFrame();
        // Compared as a bool, so that a failure prints one line and not thousands of bytes.
        EXPECT_TRUE(frame == direct) << (threaded ? "through the render thread" : "through the client");
        // The client goes first, then the global pointer to it, then the threading mode, so the
        // next round starts from the direct mode again.
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    // The clients made GL calls of their own, so what the shared device remembers of the GL state
    // may no longer hold.
    UseSharedTestGLDevice().InvalidateState();
    ResetScriptingMatrixStacks();
    EXPECT_MATCHES_GOLDEN("Runtime/Export/Tests/Data/GLImmediateFrame.png", direct.data(), kSize, kSize, 2, 0);
    // The quad is red, the triangle green, the rest the clear colour.
    const uint8_t* quad = direct.data() + (size_t(kSize / 4) * kSize + kSize / 4) * 4;
    // The quad is sampled at row 8, column 8. Pixel 0 in the corner has the clear colour, whose
    // blue of 0.2 is 51, give or take one for rounding.
    EXPECT_EQ(255, quad[0]);
    EXPECT_EQ(0, quad[1]);
    const uint8_t* corner = direct.data();
    EXPECT_NEAR(51, corner[2], 1);
}
