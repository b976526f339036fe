// Compute shaders and compute buffers from the C# probes of ComputeProbes.cs:
// what reaches a device that keeps its buffers' bytes, the native shader's
// values and slots, a script's dispatch doubling a buffer on the GL device
// (directly and through the render thread), and the dispatch message where
// the device lacks compute.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Graphics/Texture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Testing/ComputeTestShader.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
// The null device, keeping each compute buffer's bytes: a read hands back
// what was written and fills the rest of the requested bytes with 0xEE.
class ScriptComputeDevice : public RecordingGfxDevice
{
public:
    // Each device call adds one line, in call order. Tests clear the log after their own setup, so
    // that they compare only the calls under test.
    std::vector<std::string> log;

    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override
    {
        RecordingGfxDevice::CreateComputeBuffer(id, count, stride, flags);
        // The id is left out of the line, so a test can expect "create 2x4" without knowing which
        // id the buffer was given. No bytes are stored here; that starts with the first write.
        log.push_back("create " + std::to_string(count) + "x" + std::to_string(stride));
    }
    void DestroyComputeBuffer(ComputeBufferID id) override
    {
        RecordingGfxDevice::DestroyComputeBuffer(id);
        // The bytes go with the buffer; otherwise a later buffer given the same id would read back
        // old contents.
        m_Contents.erase(id);
        log.push_back("destroy " + std::to_string(id));
    }
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override
    {
        RecordingGfxDevice::SetComputeBufferData(id, data, size);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // A write replaces the whole entry, whatever was there before. After a write of 8 bytes
        // and then one of 4, a read of 8 returns the 4 new bytes and four of 0xEE.
        m_Contents[id].assign(bytes, bytes + size);
        log.push_back("set " + std::to_string(size));
    }
    void GetComputeBufferData(ComputeBufferID id, void* dest, size_t size) override
    {
        RecordingGfxDevice::GetComputeBufferData(id, dest, size);
        // For a buffer that was never written, operator[] makes an empty entry, so kept is 0 and
        // the whole read becomes filler.
        const std::vector<uint8_t>& stored = m_Contents[id];
        uint8_t* out = static_cast<uint8_t*>(dest);
        const size_t kept = std::min(size, stored.size());
        std::memcpy(out, stored.data(), kept);
        // The filler makes bytes that were never written visible: four of them read as the int
        // -286331154, which no test value here could be mistaken for. size - kept cannot go below
        // zero, because kept is the smaller of the two sizes.
        std::memset(out + kept, 0xEE, size - kept);
        log.push_back("get " + std::to_string(size));
    }
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override
    {
        RecordingGfxDevice::CopyComputeBufferCount(source, destination, offset);
        // The order is source, destination, offset, so a swapped pair of buffers shows up in the
        // text.
        log.push_back("copy " + std::to_string(source) + " " + std::to_string(destination) + " " + std::to_string(offset));
    }

private:
    // Keyed by device id. An entry's size is that of the last write, not count times stride, which
    // is how a read can tell written bytes from the rest.
    std::map<ComputeBufferID, std::vector<uint8_t>> m_Contents;
};

// Calls a static probe that takes only objects. They are added in vector order, so the list must
// follow the managed method's parameter order; probes that take ints build their own invocation.
MonoObject* CallComputeProbe(const char* method, std::vector<MonoObject*> objects = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "ComputeProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    return invocation.InvokeChecked();
}

// For probes that answer with a string. Exceptions a test expects are part of that text, such as
// "System.ArgumentException", so they are compared like any other result.
std::string ComputeProbeText(const char* method, std::vector<MonoObject*> objects = {})
{
    return MonoStringToCppChecked(CallComputeProbe(method, objects));
}

// Makes a buffer through the script constructor path and returns its managed wrapper. The tests
// pass type 0 for a plain buffer and 2 for one whose counter can be copied. The caller has to
// release it through a probe, or it stays in the live buffer count.
MonoObject* NewScriptBuffer(int count, int stride, int type)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "ComputeProbes", "NewBuffer");
    invocation.Arguments().AddInt(count);
    invocation.Arguments().AddInt(stride);
    invocation.Arguments().AddInt(type);
    return invocation.InvokeChecked();
}

// Reads the native pointer held in the wrapper's IntPtr field. It is null once the buffer has been
// destroyed, so a test that needs the device id afterwards must fetch it first.
ComputeBuffer* NativeBufferOf(MonoObject* wrapper)
{
    return ScriptingObjectWithIntPtrField<ComputeBuffer>(wrapper).GetPtr();
}

ComputeShaderResource ScriptResource(const char* name, int bindPoint)
{
    ComputeShaderResource resource;
    resource.name.Init(name);
    resource.bindPoint = bindPoint;
    return resource;
}

// Kernel "KMain" reads "_Tex" and "_In"; "KSecond" uses nothing. One 32-byte
// constant buffer: "_F" at 0, "_I" at 4, "_Pair" at 8, "_V" at 16.
ComputeShader* MakeScriptComputeShader(int renderer)
{
    ComputeShaderVariant variant;
    // Callers pass the renderer of the device in use, so that the variant is one meant for that
    // device.
    variant.targetRenderer = renderer;
    ComputeShaderCB cb;
    cb.name.Init("Globals");
    cb.byteSize = 32;
    const char* names[] = {"_F", "_I", "_Pair", "_V"};
    // These are byte offsets: "_Pair" takes two floats, bytes 8 to 15, and "_V" four floats, bytes
    // 16 to 31, which fills the 32 bytes exactly. The value test reads the data back at the same
    // offsets.
    const int offsets[] = {0, 4, 8, 16};
    for (int i = 0; i < 4; ++i)
    {
        ComputeShaderParam param;
        param.name.Init(names[i]);
        param.offset = offsets[i];
        cb.params.push_back(param);
    }
    variant.constantBuffers.push_back(cb);
    ComputeShaderKernel main;
    main.name.Init("KMain");
    main.cbs = {ScriptResource("Globals", 0)};
    main.textures = {ScriptResource("_Tex", 1)};
    // The bind point is 2, but this is the first entry of inBuffers, so the handle bound to it is
    // found at inBufferIDs[0]. The same goes for "_Tex" and textureIDs[0].
    main.inBuffers = {ScriptResource("_In", 2)};
    // One byte stands in for the program. This shader serves tests of values, bindings and
    // messages; the test that needs computed results uses MakeComputeTestShader instead.
    main.code.assign({0x01});
    ComputeShaderKernel second;
    second.name.Init("KSecond");
    second.code.assign({0x02});
    // The position in this list is the kernel index scripts see: "KMain" is 0 and "KSecond" is 1.
    variant.kernels = {main, second};
    ComputeShader* shader = static_cast<ComputeShader*>(Object::Produce(CLASS_ComputeShader, 0, kMemBaseObject, kCreateRegistered));
    shader->SetName("Script compute");
    shader->GetVariants().push_back(variant);
    // The variant is added before this call, so the shader wakes with its data complete. The
    // object is registered and belongs to the caller, who destroys it with DestroySingleObject.
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    return shader;
}

// Runs each test on a fresh ScriptComputeDevice installed as the current device. Members are
// destroyed in reverse order, so m_Keep, declared first, outlives m_Device.
class ComputeScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A class missing from the common scripting classes serves as the sign that there is no
        // managed runtime. TearDown still runs after a skip, which is harmless because it only
        // puts the caps back.
        if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
            GTEST_SKIP() << "the managed runtime did not load";
        // Both device pointers are set to the same object, so a call made through either one ends
        // up in the same log.
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
    }
    void TearDown() override { gGraphicsCaps = m_SavedCaps; }

    KeepGfxDevices m_Keep;
    // Copied while the fixture is constructed, before SetUp installs the test device.
    GraphicsCaps m_SavedCaps = gGraphicsCaps;
    ScriptComputeDevice m_Device;
};
} // namespace

TEST_F(ComputeScripting, CountsAndStridesOutsideTheirRangeRaiseAndMakeNoDeviceBuffer)
{
    // The limit is on the product as well as on each factor: 2147483647 × 2 is 4294967294 bytes
    // and raises, while 536870912 × 4 is 2147483648 and passes. The large case costs no memory
    // here, because this device stores bytes only when they are written.
    const struct
    {
        int count, stride;
        const char* seen;
    } cases[] = {
        {0, 4, "System.ArgumentException"},
        {-3, 4, "System.ArgumentException"},
        {4, 0, "System.ArgumentException"},
        {4, -1, "System.ArgumentException"},
        {2147483647, 2, "System.ArgumentException"},
        // 65536 × 32769 wraps to 65536 in 32 bits.
        {65536, 32769, "System.ArgumentException"},
        // Exactly 2 GiB is still allowed.
        {536870912, 4, "536870912x4"},
        {3, 12, "3x12"},
    };
    const size_t liveBefore = ComputeBuffer::GetLiveBufferCount();
    for (const auto& c : cases)
    {
        m_Device.log.clear();
        ScriptingInvocation invocation("Assembly-CSharp.dll", "", "ComputeProbes", "Create");
        invocation.Arguments().AddInt(c.count);
        invocation.Arguments().AddInt(c.stride);
        EXPECT_EQ(c.seen, MonoStringToCppChecked(invocation.InvokeChecked())) << c.count << " x " << c.stride;
        // The expected text decides the outcome: one that starts with "System." names an
        // exception, and then no create line may appear.
        const bool made = std::string(c.seen).rfind("System.", 0) != 0;
        // Only create lines are counted, because a buffer that was made is also destroyed again
        // within the probe and logs that too.
        const size_t creates =
            std::count_if(m_Device.log.begin(), m_Device.log.end(), [](const std::string& line) { return line.rfind("create ", 0) == 0; });
        EXPECT_EQ(made ? 1u : 0u, creates) << c.count << " x " << c.stride;
        // Holds for both outcomes: a refused buffer must not stay registered, and an accepted one
        // has been released by the time the probe returns.
        EXPECT_EQ(liveBefore, ComputeBuffer::GetLiveBufferCount()) << c.count << " x " << c.stride;
    }
}

TEST_F(ComputeScripting, TransfersMoveTheArraysOwnBytesCutToTheBuffer)
{
    m_Device.log.clear();
    // 5 ints into 2 elements write 8 bytes; reads fill only 8 bytes of a
    // 5-int array and 4 of a 1-int one; 3 bytes are less than an element; a
    // bool array and stated sizes that are not the array's raise, leaving the
    // array alone; a struct array moves its own 16 bytes cut to 8.
    EXPECT_EQ("ok 1,2,-1,-1,-1 1 ok ok System.ArgumentException System.ArgumentException 7,7 System.ArgumentException "
              "System.ArgumentException ok System.NullReferenceException System.NullReferenceException System.NullReferenceException",
              ComputeProbeText("Transfers"));
    // The buffer holds 2 × 4 = 8 bytes. Five ints are 20 bytes, cut to "set 8" and "get 8"; one
    // int gives "get 4"; 3 bytes round down to no whole element, yet still reach the device as
    // "set 0"; the 16-byte struct array is cut to the second "set 8". Calls that raise leave no
    // line.
    const std::vector<std::string> expected = {"create 2x4", "set 8", "get 8", "get 4", "set 0", "set 8", "destroy 1"};
    ASSERT_EQ(expected.size(), m_Device.log.size()) << ::testing::PrintToString(m_Device.log);
    // The last line is left out, because the id in "destroy 1" depends on the device; only its
    // prefix is checked below.
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        EXPECT_EQ(expected[i], m_Device.log[i]) << i;
    EXPECT_EQ(0u, m_Device.log.back().rfind("destroy ", 0));
}

TEST_F(ComputeScripting, ABufferIsDestroyedOnceWhateverDestroysItAgain)
{
    MonoObject* wrapper = NewScriptBuffer(4, 4, 0);
    ComputeBuffer* native = NativeBufferOf(wrapper);
    ASSERT_NE(nullptr, native);
    // Taken now, because the wrapper's pointer is null after the first destroy.
    const ComputeBufferID id = native->GetBufferHandle();
    const size_t live = ComputeBuffer::GetLiveBufferCount();
    m_Device.log.clear();
    EXPECT_EQ("ok ok ok", ComputeProbeText("DestroyTwice", {wrapper}));
    EXPECT_EQ(nullptr, NativeBufferOf(wrapper));
    // The local reference is dropped before the collection, so that the wrapper's finaliser can
    // run as well. It must not add a second destroy line.
    wrapper = nullptr;
    CallComputeProbe("CollectGarbage");
    // The whole log is compared, so a repeated destroy from the script or from the finaliser would
    // fail here.
    EXPECT_EQ(std::vector<std::string>{"destroy " + std::to_string(id)}, m_Device.log);
    EXPECT_EQ(live - 1, ComputeBuffer::GetLiveBufferCount());
}

// The finaliser runs on the runtime's own thread; the device is the main
// thread's, so the buffer waits for the main thread's next buffer call.
TEST_F(ComputeScripting, AFinalisedBufferIsDestroyedOnTheMainThread)
{
    const size_t live = ComputeBuffer::GetLiveBufferCount();
    CallComputeProbe("MakeHeldBuffers");
    ASSERT_EQ(live + 16, ComputeBuffer::GetLiveBufferCount());
    CallComputeProbe("DropBuffers");
    m_Device.log.clear();
    CallComputeProbe("CollectGarbage");
    CallComputeProbe("CollectGarbage");
    EXPECT_EQ(std::vector<std::string>{}, m_Device.log); // nothing destroyed off the main thread
    // The native buffers stay alive and counted until the main thread gets to them, even when
    // their wrappers are already gone.
    EXPECT_EQ(live + 16, ComputeBuffer::GetLiveBufferCount());

    // Creating a buffer first destroys those that are waiting, so the log holds the destroy lines
    // and then this buffer's own create line at the end.
    MonoObject* next = NewScriptBuffer(2, 4, 0);
    ASSERT_FALSE(m_Device.log.empty());
    EXPECT_EQ("create 2x4", m_Device.log.back());
    const size_t destroyed = m_Device.log.size() - 1;
    // Only a lower bound is possible, since the collector does not promise to find every dropped
    // wrapper. At least half of the 16 must have been finalised.
    EXPECT_GE(destroyed, 8u) << "the collector found too few of the dropped buffers";
    for (size_t i = 0; i < destroyed; ++i)
        EXPECT_EQ(0u, m_Device.log[i].rfind("destroy ", 0)) << m_Device.log[i];
    // Worked through: if 10 of the 16 were destroyed, 6 remain, and with the new buffer the count
    // is live + 7.
    EXPECT_EQ(live + 16 - destroyed + 1, ComputeBuffer::GetLiveBufferCount());
    CallComputeProbe("DisposeBuffer", {next});
}

TEST_F(ComputeScripting, CountersAreCopiedOnlyBetweenTwoLiveBuffersFromACounterSource)
{
    MonoObject* plain = NewScriptBuffer(4, 4, 0);
    MonoObject* counter = NewScriptBuffer(4, 4, 2);
    m_Device.log.clear();
    // All five calls return without an exception, but only one reaches the device. The others are
    // ignored silently, so the log, not the text, tells them apart.
    EXPECT_EQ("ok ok ok ok ok", ComputeProbeText("CopyCounts", {plain, counter}));
    // Both buffers are still live here, so their handles can be read for the expected line: from
    // the counter buffer to the plain one at byte offset 4.
    EXPECT_EQ(std::vector<std::string>{"copy " + std::to_string(NativeBufferOf(counter)->GetBufferHandle()) + " " +
                                       std::to_string(NativeBufferOf(plain)->GetBufferHandle()) + " 4"},
              m_Device.log);
    CallComputeProbe("DisposeBuffer", {plain});
    CallComputeProbe("DisposeBuffer", {counter});
}

TEST_F(ComputeScripting, KernelsValuesTexturesAndBuffersReachTheShader)
{
    ComputeShader* shader = MakeScriptComputeShader(m_Device.GetRenderer());
    MonoObject* buffer = NewScriptBuffer(8, 4, 0);
    const std::string seen = ComputeProbeText("UseShader", {Scripting::ScriptingWrapperFor(shader), buffer});
    // The text opens with the indexes found for the two kernels and -1 for a name the shader does
    // not have.
    ASSERT_EQ(0u, seen.rfind("0 1 -1 ", 0)) << seen;
    // The prefix "0 1 -1 " is 7 characters long; what follows is the instance id of the texture
    // the probe made, which is turned back into the native object.
    Texture* texture = dynamic_pptr_cast<Texture*>(PPtr<Object>(std::stoi(seen.substr(7))));
    ASSERT_NE(nullptr, texture);

    // Must hold before the copies below, which read up to byte 32.
    ASSERT_EQ(32, shader->GetCBDataSize());
    float f = 0.0f, pair[2] = {}, v[4] = {};
    int32_t i = 0;
    std::memcpy(&f, shader->GetCBData(), 4);
    std::memcpy(&i, shader->GetCBData() + 4, 4);
    std::memcpy(pair, shader->GetCBData() + 8, 8);
    std::memcpy(v, shader->GetCBData() + 16, 16);
    EXPECT_EQ(1.5f, f);
    EXPECT_EQ(-7, i);
    EXPECT_EQ(2.0f, pair[0]);
    EXPECT_EQ(3.0f, pair[1]);
    EXPECT_EQ((std::vector<float>{4.0f, 5.0f, 6.0f, 7.0f}), std::vector<float>(v, v + 4));
    const ComputeShader::KernelRuntime* kernel = shader->GetKernelRuntime(0);
    ASSERT_NE(nullptr, kernel);
    // Index 0 is the place in the kernel's resource list, not the bind point. The handle is
    // compared while the buffer is alive, since disposing it clears the wrapper's pointer.
    EXPECT_EQ(NativeBufferOf(buffer)->GetBufferHandle(), kernel->inBufferIDs[0]);
    EXPECT_EQ(texture->GetTextureID().m_ID, kernel->textureIDs[0].m_ID);

    CallComputeProbe("DisposeBuffer", {buffer});
    // The probe made the texture and handed over only its id, so the test has to destroy it.
    DestroySingleObject(texture);
    DestroySingleObject(shader);
}

// The order of the checks shows in the ":GetRef" suffix. A bad buffer on a live shader carries it;
// the same null buffer on a destroyed shader does not, so the shader was looked at first.
TEST_F(ComputeScripting, MissingTexturesShadersAndBuffersRaiseInTheirOrder)
{
    ComputeShader* shader = MakeScriptComputeShader(m_Device.GetRenderer());
    ComputeShader* gone = MakeScriptComputeShader(m_Device.GetRenderer());
    // The wrapper is fetched while the shader still exists. It outlives the native object, which
    // gives the probe a managed reference to a destroyed shader.
    MonoObject* goneWrapper = Scripting::ScriptingWrapperFor(gone);
    DestroySingleObject(gone);
    // A null texture on a live shader; a live texture on a destroyed shader;
    // a null and a released buffer on a live shader ("GetRef"); a null
    // buffer on a destroyed shader (the shader first); FindKernel.
    EXPECT_EQ("System.NullReferenceException System.NullReferenceException System.NullReferenceException:GetRef "
              "System.NullReferenceException:GetRef System.NullReferenceException System.NullReferenceException",
              ComputeProbeText("MissingArguments", {Scripting::ScriptingWrapperFor(shader), goneWrapper}));
    DestroySingleObject(shader);
}

TEST(ComputeScriptingGL, AScriptDoublesABufferOf1024FloatsOnTheGLDeviceWithAndWithoutTheRenderThread)
{
    if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
        GTEST_SKIP() << "the managed runtime did not load";
    KeepGfxDevices keep;
    if (SharedTestGLDevice() == nullptr)
        GTEST_SKIP() << "no GL device";
    if (!gGraphicsCaps.hasComputeShaders)
        GTEST_SKIP() << "the GL context has no compute shaders";
    // The same script runs twice: directly on the shared GL device, then through a client device
    // that hands its work to a render thread. Both passes must give the same text.
    for (const bool threaded : {false, true})
    {
        GfxDevice* device = &UseSharedTestGLDevice();
        if (threaded)
        {
            InstallGLGfxDeviceFactory();
            // Captures console output while the client device is created. It ends with this block,
            // apart from the capture below that must hold no errors.
            LogCapture console(LogCapture::kConsole);
            device = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded);
            ASSERT_NE(nullptr, device);
            SetGfxDevice(device);
        }
        // Built for the renderer of the device in use, and destroyed further down while that
        // device still exists.
        ComputeShader* shader = MakeComputeTestShader(device->GetRenderer());
        {
            LogCapture log;
            // Kernel 0; no value other than doubled; -300 and 467.25 doubled.
            EXPECT_EQ("0 0 -600 934.5", ComputeProbeText("DoubleOnDevice", {Scripting::ScriptingWrapperFor(shader)}))
                << (threaded ? "with" : "without") << " the render thread";
            EXPECT_TRUE(log.Errors().empty());
        }
        DestroySingleObject(shader);
        if (threaded)
        {
            // Queued work has to finish before the device is deleted, because the render thread
            // may still be using it.
            device->FinishRendering();
            ORVIK_DELETE(device, kMemGfxDevice);
            // Without this, later tests would still find the threaded mode set.
            SetGfxThreadingMode(kGfxThreadingModeDirect);
        }
        // The script or the client device may have changed the context's state, so whatever the
        // shared device remembers of it is discarded.
        UseSharedTestGLDevice().InvalidateState();
    }
}

TEST(ComputeScriptingGL, ADispatchFromAScriptWhereTheDeviceLacksComputeLogsThatItIsUnsupported)
{
    if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
        GTEST_SKIP() << "the managed runtime did not load";
    KeepGfxDevices keep;
    if (SharedTestGLDevice() == nullptr)
        GTEST_SKIP() << "no GL device";
    UseSharedTestGLDevice();
    const bool hadCompute = gGraphicsCaps.hasComputeShaders;
    // Turned off by hand, so the path without compute can be tested on a context that has it. The
    // flag is global, and no ASSERT stands between here and the restore, since an early return
    // would leave it false for later tests.
    gGraphicsCaps.hasComputeShaders = false;
    ComputeShader* shader = MakeScriptComputeShader(GetGfxDevice().GetRenderer());
    {
        LogCapture log;
        // The shader has kernels 0 and 1 only. Index 5 logs the same message, so support is
        // checked before the kernel index, and the total is three errors.
        for (int kernel : {0, 1, 5})
        {
            ScriptingInvocation invocation("Assembly-CSharp.dll", "", "ComputeProbes", "Dispatch");
            invocation.Arguments().AddObject(Scripting::ScriptingWrapperFor(shader));
            invocation.Arguments().AddInt(kernel);
            invocation.InvokeChecked();
        }
        EXPECT_EQ(3, log.Count("Platform does not support compute shaders", LogType_Error));
    }
    DestroySingleObject(shader);
    gGraphicsCaps.hasComputeShaders = hadCompute;
    UseSharedTestGLDevice().InvalidateState();
}

TEST(ComputeScriptingGL, BuffersBoundAsGlobalAndMaterialPropertiesPassTheirDeviceHandles)
{
    if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
        GTEST_SKIP() << "the managed runtime did not load";
    KeepGfxDevices keep;
    if (SharedTestGLDevice() == nullptr)
        GTEST_SKIP() << "no GL device";
    UseSharedTestGLDevice();
    Kromel::PropertySheet& globals = Kromel::GetSharedPassContext().properties;
    // Both names start with a made-up handle. Reading 0 afterwards proves that the script's call
    // overwrote it; without the 12345 it could not be told from a value that was 0 all along.
    for (const char* name : {"_ProbeGlobalReleased", "_ProbeGlobalNone"})
        globals.SetComputeBuffer(Kromel::FastPropertyName(name).index, 12345);
    MonoObject* buffer = NewScriptBuffer(2, 16, 0);
    const ComputeBufferID handle = NativeBufferOf(buffer)->GetBufferHandle();
    // 0 is what a released or null buffer binds as, so a live handle of 0 would make the checks
    // below meaningless.
    ASSERT_NE(0u, handle);
    MonoObject* wrapper = CallComputeProbe("BindBuffers", {buffer});
    // The probe returns the material it bound the buffers to. The test destroys it at the end.
    Material* material = ReadOnlyScriptingObjectOfType<Material>(wrapper).GetPtr();
    ASSERT_NE(nullptr, material);

    // Tells three states apart: a handle, 0 for a property set without a live buffer, and -1 for a
    // property that was never set. The wider signed type leaves room for the -1.
    const auto bound = [](const Kromel::PropertySheet* sheet, const char* name) -> int64_t
    {
        const ComputeBufferID* value = sheet != nullptr ? sheet->FindComputeBuffer(Kromel::FastPropertyName(name).index) : nullptr;
        return value != nullptr ? static_cast<int64_t>(*value) : -1;
    };
    EXPECT_EQ(static_cast<int64_t>(handle), bound(&globals, "_ProbeGlobalBuffer"));
    EXPECT_EQ(0, bound(&globals, "_ProbeGlobalReleased"));
    EXPECT_EQ(0, bound(&globals, "_ProbeGlobalNone"));
    EXPECT_EQ(static_cast<int64_t>(handle), bound(material->GetProperties(), "_ProbeBuffer"));
    // This name was not seeded, and need not be: had the script's call been dropped, the lookup
    // would give -1 instead of 0.
    EXPECT_EQ(0, bound(material->GetProperties(), "_ProbeReleased"));

    CallComputeProbe("DisposeBuffer", {buffer});
    DestroySingleObject(material);
    UseSharedTestGLDevice().InvalidateState();
}
