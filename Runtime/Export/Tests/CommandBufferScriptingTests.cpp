// Command buffers from the C# probes of CommandBufferProbes.cs in the runtime
// the bindings tests start: references, released buffers and what reaches
// the recorded stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Drives the C# class CommandBufferProbes and checks either the text a probe returns or the native
// buffer behind a managed wrapper. CallBufferProbe invokes a static probe with object arguments,
// and BufferProbeText turns its result into a C++ string. NativeOf and Words then give access to
// the reference count and the recorded stream. The fixture skips its tests when the managed
// classes are not loaded. Buffers that a test obtains from NewBuffer are given back through
// DisposeBuffer.
MonoObject* CallBufferProbe(const char* method, std::vector<MonoObject*> objects = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "CommandBufferProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    return invocation.InvokeChecked();
}

std::string BufferProbeText(const char* method, std::vector<MonoObject*> objects = {})
{
    return MonoStringToCppChecked(CallBufferProbe(method, objects));
}

// Reads the pointer kept in the wrapper without adding a reference. It is null once the wrapper is
// disposed, so a test that still needs the buffer must fetch the pointer earlier.
RenderingCommandBuffer* NativeOf(MonoObject* wrapper)
{
    return ScriptingObjectWithIntPtrField<RenderingCommandBuffer>(wrapper).GetPtr();
}

// The recorded stream as 32-bit words.
std::vector<int32_t> Words(const RenderingCommandBuffer& buffer)
{
    // Rounds down, so up to three trailing bytes would be dropped.
    std::vector<int32_t> words(buffer.GetBufferSize() / 4);
    // An empty stream may have no data pointer, and memcpy must not be given a null one even for
    // zero bytes.
    if (!words.empty())
        std::memcpy(words.data(), buffer.GetBufferData(), words.size() * 4);
    return words;
}

class CommandBufferScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running, so the tests need no check
        // of their own.
        if (GetCommonScriptingClasses().commandBuffer == nullptr || GetCommonScriptingClasses().camera == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
    }
};
} // namespace

TEST_F(CommandBufferScripting, TargetCountsOutsideOneToEightAreLoggedEvenOnAReleasedBuffer)
{
    LogCapture log;
    // Null, 0 and 9 on a live and on a released buffer: logged, never raised,
    // nothing recorded; 8 on the released buffer reaches the buffer and raises.
    EXPECT_EQ("ok;ok;ok|ok;ok;ok|0|System.NullReferenceException:GetRef", BufferProbeText("TargetCounts"));
    // Three bad counts on two buffers make 6. The valid count of 8 on the released buffer raises
    // and adds no such line.
    EXPECT_EQ(6, log.Count("Invalid color buffer count for SetRenderTarget", LogType_Error));
}

TEST_F(CommandBufferScripting, AReleasedBufferRaisesGetRefAndReleasesOnlyOnce)
{
    // The expected name has characters outside ASCII, so it must survive the conversion from a
    // managed string unchanged.
    EXPECT_EQ("Unnamed command buffer|Schärfe ✓|System.NullReferenceException:GetRef|System.NullReferenceException:GetRef|"
              "System.NullReferenceException:GetRef|ok",
              BufferProbeText("NameAfterRelease"));
}

// Follows the count through the buffer's life: 1 for the wrapper, 2 once the camera holds it, 1
// after the wrapper is disposed.
TEST_F(CommandBufferScripting, ABufferACameraHoldsOutlivesItsReleaseUntilRemoved)
{
    MonoObject* camera = CallBufferProbe("NewCamera");
    MonoObject* wrapper = CallBufferProbe("NewBuffer");
    RenderingCommandBuffer* buffer = NativeOf(wrapper);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(1, buffer->GetRefCount());
    CallBufferProbe("Attach", {camera, wrapper});
    EXPECT_EQ(2, buffer->GetRefCount());
    CallBufferProbe("DisposeBuffer", {wrapper});
    EXPECT_EQ(nullptr, NativeOf(wrapper));
    // The pointer fetched before the disposal is still valid here only because the camera holds a
    // reference.
    EXPECT_EQ(1, buffer->GetRefCount());
    // Still there for the camera; the wrappers of its list let go of theirs.
    EXPECT_EQ("1 Unnamed command buffer", BufferProbeText("NameOfAttached", {camera}));
    EXPECT_EQ(1, buffer->GetRefCount());
    // The camera's is the last: held once more here to watch it go.
    buffer->AddRef();
    // The extra reference made the count 2, so losing the camera's leaves 1. Without it the buffer
    // would be gone before its count could be read.
    CallBufferProbe("DetachAll", {camera});
    EXPECT_EQ(1, buffer->GetRefCount());
    buffer->Release();
    CallBufferProbe("DestroyCamera", {camera});
}

TEST_F(CommandBufferScripting, ClearFlagsAndDepthBitsAreMappedForTheRecorders)
{
    MonoObject* wrapper = CallBufferProbe("NewBuffer");
    CallBufferProbe("RecordClearsAndTemporaries", {wrapper});
    const std::vector<int32_t> words = Words(*NativeOf(wrapper));
    // Clears: opcode, colour (4), flags, depth, stencil; temporaries: opcode,
    // name, width, height, format, depth format, filter, read-write, samples.
    ASSERT_EQ(3u * 8u + 3u * 9u, words.size());
    // A clear takes 8 words, with the flags at offset 5 and the stencil at 7, so the second clear
    // has its flags at word 13.
    const uint32_t expectedFlags[] = {6, 1, 7};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(kRenderCommandClear, words[i * 8]);
        EXPECT_EQ(expectedFlags[i], static_cast<uint32_t>(words[i * 8 + 5])) << "clear " << i;
        EXPECT_EQ(0, words[i * 8 + 7]) << "stencil of clear " << i;
    }
    const int32_t expectedDepthFormats[] = {2, 1, 0};
    for (int i = 0; i < 3; ++i)
    {
        // The three clears fill words 0 to 23. Each temporary takes 9 words, so the second starts
        // at 33 and ends at 41.
        const int32_t* record = &words[24 + i * 9];
        const std::vector<int32_t> fields(record, record + 9);
        EXPECT_EQ((std::vector<int32_t>{kRenderCommandGetTempRT, 7, 64, 32, 2, expectedDepthFormats[i], 1, 1, 2}), fields)
            << "temporary " << i;
    }
    CallBufferProbe("DisposeBuffer", {wrapper});
}

TEST_F(CommandBufferScripting, TexturesBecomeTargetsOfKind14WithoutAName)
{
    KeepGfxDevices keep;
    if (SharedTestGLDevice() == nullptr)
        GTEST_SKIP() << "no GL device";
    RenderBufferManager::InitRenderBufferManager();
    MonoObject* texture = CallBufferProbe("NewTexture");
    ASSERT_NE(nullptr, texture);
    const int textureID = Scripting::GetInstanceIDFromScriptingWrapper(texture);
    // The ID must differ from 0, since 0 is what the targets without a texture carry below.
    ASSERT_NE(0, textureID);
    MonoObject* wrapper = CallBufferProbe("NewBuffer");
    CallBufferProbe("RecordTargets", {wrapper, texture});
    const std::vector<int32_t> words = Words(*NativeOf(wrapper));
    // Targets are written as instance ID, kind, name.
    ASSERT_GE(words.size(), 9u);
    EXPECT_EQ(kRenderCommandBlit, words[0]);
    EXPECT_EQ((std::vector<int32_t>{textureID, 14, -1, 0, 2, -1}), std::vector<int32_t>(words.begin() + 1, words.begin() + 7));
    // Blit: opcode, two targets, material, 16-bit pass (padded).
    const size_t multi = 9;
    ASSERT_GE(words.size(), multi + 1 + 1 + 24 + 3);
    EXPECT_EQ(kRenderCommandSetRenderTargetMulti, words[multi]);
    EXPECT_EQ(2, words[multi + 1]);
    // The colour targets are stored as three arrays of eight, whatever the count: IDs from word
    // 11, kinds from 19, names from 27. The depth target follows at 35 to 37, so the stream needs
    // at least 38 words.
    const int32_t* ids = &words[multi + 2];
    const int32_t* kinds = ids + 8;
    const int32_t* names = kinds + 8;
    EXPECT_EQ(textureID, ids[0]);
    EXPECT_EQ(14, kinds[0]);
    EXPECT_EQ(-1, names[0]);
    EXPECT_EQ(0, ids[1]);
    EXPECT_EQ(14, kinds[1]);
    // The second target has no texture: its ID is 0 and it is told apart by its name, although the
    // kind is 14 as well.
    EXPECT_EQ(42, names[1]);
    EXPECT_EQ((std::vector<int32_t>{0, 1, -1}), std::vector<int32_t>(names + 8, names + 11)) << "the depth target";
    CallBufferProbe("DisposeBuffer", {wrapper});
    CallBufferProbe("DestroyTexture", {texture});
    if (SharedTestGLDevice() != nullptr)
        UseSharedTestGLDevice().InvalidateState();
}
