// Creating the device from the command line, the process-wide accessors and
// the behaviour of the device base, driven through the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/Argv.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
// The command line of one test; the empty one again afterwards.
class CommandLine
{
public:
    // Each instance replaces the process's command line and the forced settings, then parses the
    // switches at once, so the object must exist before InitializeGfxDevice runs and must outlive
    // whatever reads the arguments.
    explicit CommandLine(std::vector<std::string> args) : m_Args(std::move(args))
    {
        // The program name takes index 0, so the switches start at index 1 as in an ordinary argv.
        // It has to go in before the pointers are gathered: inserting moves the strings and would
        // leave earlier c_str() results dangling.
        m_Args.insert(m_Args.begin(), "player");
        for (const std::string& arg : m_Args)
            m_Pointers.push_back(arg.c_str());
        SetupArgv(static_cast<int>(m_Pointers.size()), m_Pointers.data());
        // Both forced values are process-wide and survive from the previous case, so they go back
        // to "not forced" before parsing. Without this, a case with no switches would inherit the
        // mode of the one before it.
        g_ForcedGfxThreadingMode = kForcedGfxThreadingNone;
        g_ForcedGfxRenderer = -1;
        ParseGfxDeviceArgs();
    }
    ~CommandLine()
    {
        // The destructor body runs before the members are destroyed, so the argument list is
        // emptied while the strings and pointers given to SetupArgv still exist.
        SetupArgv(0, nullptr);
        g_ForcedGfxThreadingMode = kForcedGfxThreadingNone;
        g_ForcedGfxRenderer = -1;
    }

private:
    // Owns the text that m_Pointers points into; it must not change once the constructor has
    // gathered the pointers.
    std::vector<std::string> m_Args;
    std::vector<const char*> m_Pointers;
};

struct FactoryCall
{
    // Kept as a plain int, so a test can compare it with renderer numbers such as 3 as well as
    // with the enum.
    int renderer;
    uint32_t flags;
};
// Shared by the tests that install RecordingFactory and not emptied by the factory itself. A test
// clears it before an InitializeGfxDevice whose calls it wants to count.
std::vector<FactoryCall> s_FactoryCalls;
// Renderers the recording factory refuses.
int s_RefusedRenderer = -2;

// Stands in for device creation. The call is logged before the refusal is decided, so a refused
// attempt shows up in s_FactoryCalls too; that is how the fallback test sees both of its attempts.
// The resting value -2 of s_RefusedRenderer refuses nothing these tests ask for.
GfxDevice* RecordingFactory(GfxDeviceRenderer renderer, uint32_t flags)
{
    s_FactoryCalls.push_back(FactoryCall{renderer, flags});
    if (renderer == s_RefusedRenderer)
        return nullptr;
    // The flags have no influence on what is made: a recording device comes back even when a
    // threaded client was asked for. The tests end its life through DestroyGfxDevice.
    return ORVIK_NEW(RecordingGfxDevice, kMemGfxDevice)();
}

// Runs a complete start and shutdown for each row and compares the flags that reach the factory.
// The flags are an exact mask, so an extra bit fails a row just as a missing one does.
TEST(GfxDeviceSetup, ThreadingFlagsFollowSwitchesProcessorsAndWhoDrivesThePlayer)
{
    struct Case
    {
        std::vector<std::string> args;
        int processors;
        uint32_t flags;
    };
    const uint32_t threaded = kGfxCreateThreaded, real = kGfxCreateRealDevice;
    const Case cases[] = {
        // A person driving it with 2 or more processors: a threaded client.
        {{}, 2, threaded},
        {{}, 8, threaded},
        // One processor, or nobody driving it: a client without render thread.
        {{}, 1, 0},
        {{"-batchmode"}, 8, 0},
        {{"-automated"}, 8, 0},
        // Forced threaded: even on one processor and in batch mode.
        {{"-force-gfx-mt"}, 1, threaded},
        {{"-batchmode", "-force-gfx-mt"}, 4, threaded},
        // Forced single-threaded client.
        {{"-force-gfx-st"}, 8, 0},
        // Forced direct: the real device itself; threaded is still worked out.
        {{"-force-gfx-direct"}, 8, threaded | real},
        {{"-force-gfx-direct"}, 1, real},
        {{"-batchmode", "-force-gfx-direct"}, 8, real},
        // The first switch wins: direct over threaded, single over threaded.
        {{"-force-gfx-mt", "-force-gfx-direct"}, 1, real},
        {{"-force-gfx-st", "-force-gfx-mt"}, 8, 0},
        // Forcing OpenGL changes nothing else: it is threadable.
        {{"-force-opengl"}, 8, threaded},
        {{"-force-opengl", "-batchmode"}, 8, 0},
    };
    SetGfxDeviceFactoryForTesting(RecordingFactory);
    for (const Case& c : cases)
    {
        std::string label;
        for (const std::string& arg : c.args)
            label += arg + " ";
        // All rows share the same assertion lines, so the trace names the failing row by its
        // switches and processor count; a row without switches reads just "processors 2".
        SCOPED_TRACE(label + "processors " + std::to_string(c.processors));
        // Made anew for each row and destroyed at the end of the iteration, after
        // DestroyGfxDevice, so the switches stay in force for the whole life of the device.
        CommandLine commandLine(c.args);
        SetGfxDeviceProcessorCountForTesting(c.processors);
        // Emptied per row, so a size of 1 means that this start asked the factory exactly once,
        // with no fallback attempt.
        s_FactoryCalls.clear();
        ASSERT_TRUE(InitializeGfxDevice());
        ASSERT_EQ(1u, s_FactoryCalls.size());
        EXPECT_EQ(kGfxRendererOpenGL, s_FactoryCalls[0].renderer);
        EXPECT_EQ(c.flags, s_FactoryCalls[0].flags);
        EXPECT_NE(nullptr, dynamic_cast<RecordingGfxDevice*>(&GetGfxDevice()));
        // Needed between rows: InitializeGfxDevice keeps a device that already exists, so without
        // this the next row would not reach the factory and its call list would stay empty.
        DestroyGfxDevice();
    }
    // Both hooks are process-wide. They are put back because other tests, such as the one for the
    // player's start-up, create their device without the recording factory.
    SetGfxDeviceProcessorCountForTesting(0);
    SetGfxDeviceFactoryForTesting(nullptr);
}

// The two blocks keep the command lines and log captures apart: the first set is gone before the
// second begins, so each message count covers its own block.
TEST(GfxDeviceSetup, ForcedRendererIsAnnouncedAndFallsBackToOpenGL)
{
    SetGfxDeviceFactoryForTesting(RecordingFactory);
    SetGfxDeviceProcessorCountForTesting(4);
    {
        CommandLine commandLine({"-force-opengl"});
        // The capture must be open before InitializeGfxDevice, since the announcement is printed
        // while the device is being made.
        LogCapture console(LogCapture::kConsole);
        s_FactoryCalls.clear();
        ASSERT_TRUE(InitializeGfxDevice());
        EXPECT_EQ(1, console.Count("Forcing GfxDevice: 0"));
        ASSERT_EQ(1u, s_FactoryCalls.size());
        // The recording factory puts no client in front of its device, and the threading mode
        // reads direct although the machine counts as having 4 processors.
        EXPECT_EQ(kGfxThreadingModeDirect, GetGfxThreadingMode());
        DestroyGfxDevice();
    }
    {
        // A renderer that is not threadable is made directly; when it cannot
        // be made, OpenGL is asked with the same flags.
        CommandLine commandLine({});
        // Set after the CommandLine, whose constructor resets the forced renderer to -1; in the
        // other order the 3 would be lost and nothing would be forced.
        g_ForcedGfxRenderer = 3;
        s_RefusedRenderer = 3;
        LogCapture console(LogCapture::kConsole);
        s_FactoryCalls.clear();
        ASSERT_TRUE(InitializeGfxDevice());
        EXPECT_EQ(1, console.Count("Forcing GfxDevice: 3"));
        ASSERT_EQ(2u, s_FactoryCalls.size());
        EXPECT_EQ(3, s_FactoryCalls[0].renderer);
        // With 4 processors and no switches the threaded bit is worked out as usual. Renderer 3 is
        // not threadable, which adds the real-device bit, so both are expected together.
        EXPECT_EQ(uint32_t(kGfxCreateThreaded | kGfxCreateRealDevice), s_FactoryCalls[0].flags);
        EXPECT_EQ(kGfxRendererOpenGL, s_FactoryCalls[1].renderer);
        EXPECT_EQ(s_FactoryCalls[0].flags, s_FactoryCalls[1].flags);
        DestroyGfxDevice();

        // Neither: failure, and no device.
        s_RefusedRenderer = kGfxRendererOpenGL;
        // The forced renderer and the fallback are now the same one, and the factory refuses it,
        // so there is nothing left to fall back on.
        g_ForcedGfxRenderer = kGfxRendererOpenGL;
        EXPECT_FALSE(InitializeGfxDevice());
        EXPECT_FALSE(IsGfxDevice());
        // The unchecked accessor can be asked when there is no device and answers null, whereas
        // GetGfxDevice hands out a reference and so needs one to exist.
        EXPECT_EQ(nullptr, GetUncheckedGfxDevice());
        // The variable outlives this test; left as it is, it would make the factory refuse OpenGL
        // in the tests that follow.
        s_RefusedRenderer = -2;
    }
    SetGfxDeviceProcessorCountForTesting(0);
    SetGfxDeviceFactoryForTesting(nullptr);
}

// Uses the ordinary creation path instead of the recording factory. Batch mode is chosen because
// it gives a client without a render thread whatever the number of processors, so the result does
// not depend on the machine.
TEST(GfxDeviceSetup, PlayerStartUpGetsTheNullDeviceAsTheRealDevice)
{
    CommandLine commandLine({"-batchmode"});
    ASSERT_TRUE(InitializeGfxDevice());
    GfxDevice& device = GetGfxDevice();
    // Batch mode: a client without a render thread in front of the device.
    EXPECT_NE(&device, &GetRealGfxDevice());
    EXPECT_EQ(kGfxRendererNull, GetRealGfxDevice().GetRenderer());
    // The client answers with the renderer of the device behind it, so code that asks the main
    // device sees the null renderer as well.
    EXPECT_EQ(kGfxRendererNull, device.GetRenderer());
    EXPECT_EQ(kGfxThreadingModeNonThreaded, GetGfxThreadingMode());
    EXPECT_TRUE(device.IsValidState());
    EXPECT_EQ(kPresentBeforeUpdate, device.GetPresentMode());
    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    // The buffer starts with known bytes, so the check on pixel[0] shows that a refused capture
    // leaves the caller's memory as it was.
    uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(device.CaptureScreenshot(0, 0, 1, 1, pixel));
    EXPECT_EQ(1, pixel[0]);
    EXPECT_TRUE(gGraphicsCaps.CheckGPUSupported().empty());
    // A second initialisation keeps the device.
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(&device, &GetGfxDevice());
    // Takes down the client and the device behind it; both the main and the real accessor have
    // nothing to return afterwards.
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(nullptr, GetUncheckedRealGfxDevice());
    // This start left the process-wide mode at non-threaded. Direct is put back, the mode that the
    // forced renderer test expects to read.
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

TEST(GfxDeviceSetup, OnlyOpenGLCanBeMadeAndThreadableRenderersAreTheMasksBits)
{
    // Starts at 1 because 0 is OpenGL, the number announced for -force-opengl, and that is the one
    // renderer which can be made.
    for (int renderer = 1; renderer < kGfxRendererCount; ++renderer)
        EXPECT_EQ(nullptr, CreateRealGfxDevice(static_cast<GfxDeviceRenderer>(renderer), 0)) << renderer;
    std::string threadable;
    // One character per renderer number from 0 to 16, so a mismatch shows by its position which
    // renderer changed. The expected text has ones at 0, 1, 2, 6, 12, 13 and 14.
    for (int renderer = 0; renderer <= 16; ++renderer)
        threadable += IsThreadableGfxDevice(static_cast<GfxDeviceRenderer>(renderer)) ? '1' : '0';
    EXPECT_EQ("11100010000011100", threadable);
}

TEST(GfxDeviceAccessors, RealDeviceStandsInFrontOfTheMainOneAndHasAnOwnerThread)
{
    RecordingGfxDevice client, real;
    SetGfxDevice(&client);
    // As long as no separate real device is set, the main device counts as the real one too, and
    // the thread that set it is the owner.
    EXPECT_EQ(&client, &GetRealGfxDevice());
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    SetRealGfxDevice(&real);
    EXPECT_EQ(&client, &GetGfxDevice());
    EXPECT_EQ(&real, GetUncheckedRealGfxDevice());
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    // Starts as true, the opposite of the expected answer, so the check passes only if the thread
    // really wrote its result. The join comes before the read, so the two threads do not touch the
    // variable at the same time.
    bool ownerElsewhere = true;
    std::thread([&] { ownerElsewhere = IsRealGfxDeviceThreadOwner(); }).join();
    EXPECT_FALSE(ownerElsewhere);
    // Ownership moves to whichever thread calls this, even one that has ended by the time the main
    // thread looks, so the main thread is no longer the owner.
    std::thread([] { SetRealGfxDeviceThreadOwnership(); }).join();
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    // Both devices are locals of this test, so the process-wide pointers have to be cleared before
    // they go out of scope.
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
}

TEST(GfxDeviceBase, FirstTextureIDIsElevenAndIDsAreNeverReused)
{
    // Only this test makes texture IDs in this program.
    RecordingGfxDevice device;
    const TextureID first = device.CreateTextureID();
    EXPECT_EQ(11, first.m_ID);
    device.FreeTextureID(first);
    // ID 11 was just freed, yet the next one is 12: freeing does not hand an ID back for another
    // texture. Compute buffer IDs have a count of their own, which starts at 1.
    EXPECT_EQ(12, device.CreateTextureID().m_ID);
    EXPECT_EQ(1u, device.CreateComputeBufferID());
    EXPECT_EQ(2u, device.CreateComputeBufferID());
}

TEST(GfxDeviceBase, TextureIDMapKeepsTheLastHandleUntilUnregistered)
{
    RecordingGfxDevice device;
    const TextureID id(500);
    // An ID that was not registered gives 0, so 0 serves as "no native texture" and is what
    // unregistering returns to.
    EXPECT_EQ(0u, device.GetNativeTextureID(id));
    device.RegisterNativeTexture(id, 7);
    device.RegisterNativeTexture(id, 9);
    EXPECT_EQ(9u, device.GetNativeTextureID(id));
    device.UnregisterNativeTexture(id);
    EXPECT_EQ(0u, device.GetNativeTextureID(id));
    device.RegisterNativeTexture(id, 3);
    EXPECT_EQ(3u, device.GetNativeTextureID(id));
    device.UnregisterNativeTexture(id);
    // Many IDs: the map grows past its first 32 buckets.
    for (int i = 1; i <= 1000; ++i)
        TextureIdMap::UpdateTexture(TextureID(1000 + i), i);
    // IDs 1001 to 2000 hold the handles 1 to 1000, all different, so an entry lost or mixed up
    // while the map grows gives a wrong number here.
    for (int i = 1; i <= 1000; ++i)
        ASSERT_EQ(i, TextureIdMap::QueryNativeTexture(TextureID(1000 + i)));
    // The map is reached through static functions and not through the device, so entries left
    // behind would still be there for other tests.
    for (int i = 1; i <= 1000; ++i)
        TextureIdMap::RemoveTexture(TextureID(1000 + i));
    EXPECT_EQ(0, TextureIdMap::QueryNativeTexture(TextureID(1500)));
}

TEST(GfxDeviceBase, LODFadeQuantisesToSixteenthsBelowOne)
{
    RecordingGfxDevice device;
    const struct
    {
        // The expected values fit rounding down to sixteenths with a cap at 15/16. For example,
        // 0.53 * 16 = 8.48, which becomes 8 / 16 = 0.5, while 1.0 and 2.0 both end at 0.9375.
        float fade, quantised;
    } cases[] = {{1.0f, 0.9375f}, {0.5f, 0.5f}, {0.53f, 0.5f}, {0.0f, 0.0f}, {2.0f, 0.9375f}};
    for (const auto& c : cases)
    {
        device.SetLODFade(c.fade);
        const Vector4f& v = device.GetBuiltinParamValues().GetVectorParam(kShaderVecLODFade);
        // The fade itself is passed on in x without any clamping, even for 2.0; the steps and the
        // cap concern y alone.
        EXPECT_EQ(c.fade, v.x);
        EXPECT_EQ(c.quantised, v.y) << c.fade;
        EXPECT_EQ(0.0f, v.z);
    }
}

TEST(GfxDeviceBase, InvertingTheProjectionFlipsItsYRowOnce)
{
    RecordingGfxDevice device;
    Matrix4x4f projection;
    // Fills the matrix with 1 to 16, all different and none zero, so an element that is moved or
    // negated by mistake cannot go unnoticed.
    for (int i = 0; i < 16; ++i)
        projection.m_Data[i] = static_cast<float>(i + 1);
    device.SetProjectionMatrix(projection);
    device.SetInvertProjectionMatrix(true);
    // Repeats the same setting on purpose: if each call negated the row, the second one would undo
    // the first.
    device.SetInvertProjectionMatrix(true);
    // A reference into the device's own values, so the checks after inversion is switched off read
    // the updated matrix without fetching it again.
    const Matrix4x4f& stored = device.GetBuiltinParamValues().GetMatrixParam(kShaderMatProj);
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // Within row 1 the sign changes in columns 1 and 3. Columns 0 and 2 keep theirs, which
            // can be seen here because the test matrix has no zeros.
            const bool flipped = row == 1 && (column == 1 || column == 3);
            EXPECT_EQ(flipped ? -projection.Get(row, column) : projection.Get(row, column), stored.Get(row, column)) << row << column;
        }
    }
    EXPECT_EQ(-1.0f, device.GetBuiltinParamValues().GetVectorParam(kShaderVecProjectionParams).x);
    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(projection.Get(1, 1), stored.Get(1, 1));
    EXPECT_EQ(1.0f, device.GetBuiltinParamValues().GetVectorParam(kShaderVecProjectionParams).x);
}

TEST(GfxDeviceBase, DeviceProjectionMapsDepthToZeroOneOutsideOpenGLClipSpace)
{
    RecordingGfxDevice device;
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    Matrix4x4f unchanged = m;
    device.CalculateDeviceProjectionMatrix(unchanged, true, true);
    // Compares bytes, not approximate values: with the first flag set the matrix must pass through
    // untouched, even though the second flag is set as well.
    EXPECT_EQ(0, std::memcmp(m.m_Data, unchanged.m_Data, sizeof(m.m_Data)));

    Matrix4x4f d3d = m;
    device.CalculateDeviceProjectionMatrix(d3d, false, true);
    for (int column = 0; column < 4; ++column)
    {
        // Row 1 is a plain negation and so compares exactly, while row 2 is computed and is
        // compared with a tolerance. The new depth row is 0.5 * z + 0.5 * w, which takes a clip
        // depth of -w to 0 and leaves a depth of w at w.
        EXPECT_EQ(-m.Get(1, column), d3d.Get(1, column));
        EXPECT_FLOAT_EQ(0.5f * m.Get(2, column) + 0.5f * m.Get(3, column), d3d.Get(2, column));
    }
}

TEST(GfxDeviceBase, WorldMatrixTypeSetsCullingEveryTime)
{
    RecordingGfxDevice device;
    // The first matrix mirrors and the second does not. Culling has to be set for both, or the
    // second object would be drawn with the winding of the mirrored one.
    device.SetWorldMatrixAndType(Matrix4x4f::CreateIdentity(), static_cast<TransformType>(kTransformUniformScale | kTransformMirrored));
    device.SetWorldMatrixAndType(Matrix4x4f::CreateIdentity(), kTransformNoScale);
    const std::vector<const char*> calls = device.GetCalls();
    // Copied into strings so that the comparison goes by text; comparing the const char pointers
    // would compare addresses.
    const std::vector<std::string> names(calls.begin(), calls.end());
    EXPECT_EQ((std::vector<std::string>{"SetWorldMatrixAndType", "SetWorldMatrix", "SetBackfaceMode", "SetWorldMatrixAndType",
                                        "SetWorldMatrix", "SetBackfaceMode"}),
              names);
}

TEST(GfxDeviceBase, InvalidatingForgetsCachedStateAndPluginsInvalidateAroundThem)
{
    RecordingGfxDevice device;
    device.SetUserBackfaceMode(true);
    device.SetForceCullMode(kCullFront);
    // The cached values set above fall back to false, unknown and -1, so the device no longer
    // claims to know state that a plugin may change. A second invalidation follows in
    // AfterPluginRender, which makes the two calls counted at the end.
    device.BeforePluginRender();
    EXPECT_FALSE(device.GetUserBackfaceMode());
    EXPECT_EQ(kCullUnknown, device.GetForceCullMode());
    EXPECT_EQ(kFogUnknown, device.GetFogParams().mode);
    EXPECT_EQ(-1.0f, device.GetFogParams().density);
    device.AfterPluginRender();
    EXPECT_EQ(2, device.CountCalls("InvalidateState"));
}

TEST(GfxDeviceBase, RecordingIsRefusedByTheBase)
{
    RecordingGfxDevice device;
    LogCapture log;
    Kromel::FloatVal alpha;
    Kromel::VectorVal color;
    device.RecordSetBlendState(nullptr, alpha, nullptr, Kromel::GetSharedPassContext());
    device.RecordSetFFColor(color, nullptr, Kromel::GetSharedPassContext());
    // Read before BeginRecording, so the two errors belong to the two Record calls, one each.
    EXPECT_EQ(2, log.Count("GfxDevice does not support recording", LogType_Error));
    EXPECT_FALSE(device.BeginRecording());
}

TEST(GfxDeviceBase, AllWhiteStreamGrowsByPowersOfTwoOnly)
{
    RecordingGfxDevice device;
    // Five vertices at 4 bytes each need 20 bytes, which rounds up to 32 and so leaves room for 8
    // vertices.
    VertexStreamSource stream = device.GetAllWhiteVertexStream(5);
    ASSERT_NE(nullptr, stream.buffer);
    EXPECT_EQ(4u, stream.stride);
    EXPECT_EQ(32u, stream.buffer->GetBufferSize());
    EXPECT_EQ(1, device.CountCalls("UpdateVertexBuffer"));
    // The write pointer is used here to read the buffer's contents back; all 32 bytes must be
    // white, not just the 20 that were asked for.
    const uint8_t* white = static_cast<const uint8_t*>(device.BeginWriteVertices(stream.buffer, 0, 32));
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(0xFF, white[i]);
    // Eight vertices fill the 32 bytes exactly and two need less, so neither updates the buffer
    // again. Nine need 36 bytes, which takes it to 64.
    device.GetAllWhiteVertexStream(8);
    device.GetAllWhiteVertexStream(2);
    EXPECT_EQ(1, device.CountCalls("UpdateVertexBuffer"));
    device.GetAllWhiteVertexStream(9);
    // Reads the size through the stream returned by the first call: the same buffer object grows
    // and is not replaced by another.
    EXPECT_EQ(64u, stream.buffer->GetBufferSize());
    EXPECT_EQ(2, device.CountCalls("UpdateVertexBuffer"));
    // The device's own buffer is not one of the ordinary buffers.
    EXPECT_EQ(0, device.GetTotalVBOCount());
    EXPECT_EQ(1, device.GetTotalVertexBufferCount(kGfxBufferLabelInternal));
    EXPECT_EQ(64u, device.GetTotalVertexBufferBytes(kGfxBufferLabelInternal));
}

TEST(GfxDeviceBase, CustomIndicesAreCopiedAndDrawnAsOneRange)
{
    RecordingGfxDevice device;
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    ChannelAssigns channels;
    device.DrawBuffersCustomIndices(indices, 6, kPrimitiveTriangles, nullptr, 0, 4, 10, nullptr, channels);
    const std::vector<const char*> calls = device.GetCalls();
    const std::vector<std::string> names(calls.begin(), calls.end());
    // Looks at the last six calls and ignores whatever was recorded before them. The order
    // matters: the index buffer is made and sized, then written, and the draw comes after the
    // write has ended.
    const std::vector<std::string> tail(names.end() - 6, names.end());
    EXPECT_EQ((std::vector<std::string>{"DrawBuffersCustomIndices", "CreateIndexBuffer", "UpdateIndexBuffer", "BeginWriteIndices",
                                        "EndWriteIndices", "DrawBuffers"}),
              tail);
    // 12 bytes round up to a 16-byte buffer holding the indices.
    EXPECT_EQ(16u, device.GetTotalIndexBufferBytes(kGfxBufferLabelInternal));
}

// A device whose index buffers never grow.
class StuckBufferDevice : public RecordingGfxDevice
{
public:
    // Does nothing, so the buffer keeps the size it was created with and the device code that
    // asked for more has to notice that.
    void UpdateIndexBuffer(IndexBuffer*, GfxBufferMode, GfxBufferLabel, size_t, const void*, uint32_t) override {}
};

TEST(GfxDeviceBase, CustomIndexBufferThatCannotGrowIsReported)
{
    StuckBufferDevice device;
    LogCapture log;
    const uint16_t indices[3] = {0, 1, 2};
    device.DrawBuffersCustomIndices(indices, 3, kPrimitiveTriangles, nullptr, 0, 0, 3, nullptr, ChannelAssigns());
    // Three 16-bit indices take 6 bytes, and the message names the rounded size of 8. The draw is
    // then dropped, as the next check shows.
    EXPECT_EQ(1, log.Count("Could not create custom index buffer of size 8", LogType_Error));
    EXPECT_EQ(0, device.CountCalls("DrawBuffers"));
}

TEST(GfxDeviceBase, RenderTargetsUpToTheCapabilityMaximumAreValid)
{
    RecordingGfxDevice device;
    // The limit is read from the capabilities instead of being written here, and width and height
    // are each taken one past it on their own.
    const int maximum = gGraphicsCaps.maxRenderTextureSize;
    EXPECT_TRUE(device.IsRenderTargetConfigValid(maximum, maximum, 0, kDepthFormatNone));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(maximum + 1, 1, 0, kDepthFormatNone));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(1, maximum + 1, 0, kDepthFormatNone));
}

TEST(GfxDeviceBase, BufferListsTotalByLabel)
{
    RecordingGfxDevice device;
    VertexBuffer* a = device.CreateVertexBuffer();
    VertexBuffer* b = device.CreateVertexBuffer();
    IndexBuffer* c = device.CreateIndexBuffer();
    device.UpdateVertexBuffer(a, kGfxBufferModeImmutable, kGfxBufferLabelDefault, 100, nullptr, 0);
    device.UpdateVertexBuffer(b, kGfxBufferModeImmutable, kGfxBufferLabelInternal, 40, nullptr, 0);
    device.UpdateIndexBuffer(c, kGfxBufferModeImmutable, kGfxBufferLabelDefault, 12, nullptr, 0);
    // The 2 are one vertex buffer and the index buffer, both with the default label; the internal
    // vertex buffer is left out. The bytes follow the same rule: 100 + 12 = 112, without the 40.
    EXPECT_EQ(2, device.GetTotalVBOCount());
    EXPECT_EQ(112u, device.GetTotalVBOBytes());
    // Linking a linked buffer again does not count it twice.
    device.OnCreateVertexBuffer(a);
    EXPECT_EQ(1, device.GetTotalVertexBufferCount(kGfxBufferLabelDefault));
    device.DeleteVertexBuffer(a);
    device.DeleteVertexBuffer(b);
    device.DeleteIndexBuffer(c);
    EXPECT_EQ(0, device.GetTotalVBOCount());
    EXPECT_EQ(0, device.GetTotalVertexBufferCount(kGfxBufferLabelInternal));
}

TEST(GfxDeviceStats, ScreenBytesCountSamplesForColourAndDepthOnly)
{
    GfxDeviceStats stats;
    EXPECT_EQ(49152, stats.GetScreenBytes());
    stats.SetScreenParams(1024, 768, -1, -1, -1, -1);
    // Negative arguments leave the initial settings in place. The 12 bytes per pixel fit one
    // sample of 4 + 4 bytes plus 4 bytes counted once; with 4 samples the same sum is 4 * (4 + 4)
    // + 4 = 36.
    EXPECT_EQ(1024 * 768 * 12, stats.GetScreenBytes());
    stats.SetScreenParams(1024, 768, 4, 4, 4, 4);
    EXPECT_EQ(1024 * 768 * 36, stats.GetScreenBytes());
    // A negative count keeps the stored 4 samples.
    stats.SetScreenParams(10, 10, 2, -1, -1, -1);
    EXPECT_EQ(4, stats.GetScreenSamples());
    // The new 2 replaces one of the per-sample sizes while the stored 4 samples still multiply it:
    // 4 * (2 + 4) + 4 = 28 bytes for each of the 100 pixels.
    EXPECT_EQ(10 * 10 * (4 * (2 + 4) + 4), stats.GetScreenBytes());
}

TEST(GfxDeviceStats, DrawsCountOnlyWhileGatheringSetPassAlways)
{
    RecordingGfxDevice device;
    // The last number of each range is its vertex count, 4 and 3, which gives the 7 vertices
    // expected once gathering is on.
    const DrawBuffersRange ranges[2] = {{kPrimitiveTriangles, 0, 6, 0, 0, 4}, {kPrimitiveTriangles, 12, 3, 0, 4, 3}};
    device.DrawBuffers(nullptr, nullptr, 0, ranges, 2, nullptr, ChannelAssigns());
    device.AddSetPassStat();
    device.AddBatchingStats(10, 20, 2);
    // A reference to the device's live numbers, so every later check in this test sees the current
    // state.
    const GfxDeviceStats::DrawStats& draw = device.GetFrameStats().GetDrawStats();
    EXPECT_EQ(0, draw.calls);
    EXPECT_EQ(0, draw.dynamicBatches);
    EXPECT_EQ(1, draw.setPassCalls);

    device.BeginFrameStats();
    device.DrawBuffers(nullptr, nullptr, 0, ranges, 2, nullptr, ChannelAssigns());
    device.AddBatchingStats(10, 20, 2);
    device.AddStaticBatchStats(30, 60, 3);
    device.EndFrameStats();
    // One DrawBuffers call is one batch, and each of its ranges is a call. The vertices given to
    // the two batching functions go into their own counters and leave the total at 7.
    EXPECT_EQ(1, draw.batches);
    EXPECT_EQ(2, draw.calls);
    EXPECT_EQ(7, draw.verts);
    EXPECT_EQ(1, draw.dynamicBatches);
    EXPECT_EQ(20, draw.dynamicBatchedVerts);
    EXPECT_EQ(3, draw.staticBatchedCalls);

    // Saved and restored around other drawing; a reset clears the frame.
    device.SaveDrawStats();
    // Comes after the save, so the zero shows that the live numbers were cleared and the values
    // afterwards can only come from the saved copy.
    device.ResetFrameStats();
    EXPECT_EQ(0, draw.calls);
    device.RestoreDrawStats();
    EXPECT_EQ(2, draw.calls);
    EXPECT_EQ(1, draw.setPassCalls);
}
} // namespace
