// Compute shaders and compute buffers on a device that logs every compute
// call with its tables: variant choice, parameter values and their dirty
// bits, texture and buffer slots, dispatches (directly and replayed by the
// render thread, with identical logs), variants outside the limits, transfer
// clamps, counters and the device-reset entry points. The OpenGL device's
// real dispatches are in ComputeShaderGLTests.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Tests/ComputeTestDevice.h"
#include "Testing/FactoryClientScope.h"
#include "Testing/LogCapture.h"
#include "Testing/ShaderTestClasses.h"
#include "Testing/TransferTestSupport.h"

namespace
{
using Kromel::FastPropertyName;

ComputeShaderResource Resource(const char* name, int bindPoint)
{
    ComputeShaderResource resource;
    resource.name.Init(name);
    resource.bindPoint = bindPoint;
    return resource;
}

ComputeShaderParam Param(const char* name, int offset)
{
    ComputeShaderParam param;
    param.name.Init(name);
    param.offset = offset;
    return param;
}

// Parameter offsets are in bytes from the start of this buffer, not of the shader's combined
// constant data.
ComputeShaderCB Buffer(const char* name, int byteSize, std::initializer_list<ComputeShaderParam> params)
{
    ComputeShaderCB cb;
    cb.name.Init(name);
    cb.byteSize = byteSize;
    cb.params.assign(params.begin(), params.end());
    return cb;
}

// Two buffers ("Globals" of 32 bytes, "Extra" of 16) that both declare
// "_Shared"; kernel "KMain" uses Globals and every kind of resource, kernel
// "KOther" uses Extra alone.
ComputeShaderVariant SampleVariant(int renderer)
{
    // The combined constant data is 48 bytes: Globals at 0 and Extra at 32. So "_Shared" lives at
    // 16 and at 32, and "_B" at 32 + 8 = 40.
    ComputeShaderVariant variant;
    variant.targetRenderer = renderer;
    // "_Shared" ends exactly at byte 32 when given 16 bytes, while "_Over" at 24 has room for 8.
    variant.constantBuffers.push_back(Buffer("Globals", 32, {Param("_A", 0), Param("_Shared", 16), Param("_Over", 24)}));
    variant.constantBuffers.push_back(Buffer("Extra", 16, {Param("_Shared", 0), Param("_B", 8), Param("_Over", 0)}));
    ComputeShaderKernel main;
    main.name.Init("KMain");
    // The second entry names a buffer the variant does not have; the expected logs show no binding
    // at 7 for it.
    main.cbs = {Resource("Globals", 2), Resource("NoSuchBuffer", 7)};
    main.textures = {Resource("_Tex", 3)};
    ComputeShaderBuiltinSampler sampler;
    // The device log shows the pair as one number, 5 * 65536 + 1 = 327681.
    sampler.sampler = 5;
    sampler.bindPoint = 1;
    main.builtinSamplers = {sampler};
    main.inBuffers = {Resource("_In", 4)};
    // "_Tex" is both a texture and an out-slot, so a single SetTextureParam call has to fill two
    // places.
    main.outBuffers = {Resource("_Out", 5), Resource("_Tex", 6)};
    // The logging device does not run the code. It echoes the bytes in hex, as in "c0de", so tests
    // can tell which kernel a program came from.
    main.code.assign({0xC0, 0xDE});
    ComputeShaderKernel other;
    other.name.Init("KOther");
    other.cbs = {Resource("Extra", 0)};
    other.code.assign({0x0E});
    variant.kernels = {main, other};
    return variant;
}

// Installs the logging device as both the current and the real device, so calls reach its log
// directly. gtest builds a new fixture for each test, which gives each one a fresh device and log.
class ComputeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterShaderTestClassesOnce();
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        m_HadCompute = gGraphicsCaps.hasComputeShaders;
        gGraphicsCaps.hasComputeShaders = true;
    }
    void TearDown() override
    {
        // Shaders go first, while the device is still installed, because dropping their programs
        // and constant buffers calls into it.
        for (ComputeShader* shader : m_Made)
            DestroySingleObject(shader);
        gGraphicsCaps.hasComputeShaders = m_HadCompute;
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }
    // AwakeFromLoad builds the runtime data from the variants, so they must be in place before it.
    // The fixture owns the shader and destroys it in TearDown; a test may drop its runtime data
    // but must not destroy the object.
    ComputeShader* Make(std::initializer_list<ComputeShaderVariant> variants, const char* name = "Sample")
    {
        ComputeShader* shader = static_cast<ComputeShader*>(Object::Produce(CLASS_ComputeShader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetName(name);
        shader->GetVariants().assign(variants.begin(), variants.end());
        shader->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Made.push_back(shader);
        return shader;
    }
    int Renderer() const { return m_Device.GetRenderer(); }

    ComputeTestDevice m_Device;
    std::vector<ComputeShader*> m_Made;
    bool m_HadCompute = false;
};

// Gives 16 consecutive byte values in the hex form the device logs: 0x10 becomes "101112" and so
// on up to "1f".
std::string Bytes16(uint8_t first)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return ComputeTestDevice::Hex(bytes, 16);
}

// Runs the scenario of the done-when list on the current device and returns
// what the shader reported along the way.
std::string RunScenario(ComputeShader& shader)
{
    // Collects return values and state as text, so that a direct run and a threaded run can be
    // compared with one string equality. Device calls are compared separately through the log.
    std::string seen;
    const int main = shader.FindKernel(FastPropertyName("KMain"));
    const int other = shader.FindKernel(FastPropertyName("KOther"));
    seen += "kernels " + std::to_string(main) + " " + std::to_string(other) + ";";
    uint8_t shared[16], big[16];
    for (int i = 0; i < 16; ++i)
    {
        shared[i] = static_cast<uint8_t>(0x10 + i);
        big[i] = static_cast<uint8_t>(0xA0 + i);
    }
    // Both constant buffers declare "_Shared", so the value is written twice and bits 0 and 1 are
    // set, which gives 3.
    shader.SetValueParam(FastPropertyName("_Shared"), 16, shared);
    seen += "dirty " + std::to_string(shader.GetCBDirty()) + ";";
    // "_Over" sits at 24 in the 32-byte Globals: 16 bytes do not fit, and
    // Extra (where it would fit) is not written either.
    shader.SetValueParam(FastPropertyName("_Over"), 16, big);
    shader.SetTextureParam(main, FastPropertyName("_Tex"), TextureID(70));
    shader.SetBufferParam(main, FastPropertyName("_In"), 11);
    shader.SetBufferParam(main, FastPropertyName("_Out"), 12);
    shader.DispatchComputeShader(main, 1, 2, 3);
    // KMain uses Globals alone, so its dispatch clears bit 0 and leaves 2. KOther then uses Extra
    // and clears bit 1, leaving 0.
    seen += "after main " + std::to_string(shader.GetCBDirty()) + ";";
    shader.DispatchComputeShader(other, 4, 5, 6);
    seen += "after other " + std::to_string(shader.GetCBDirty()) + ";";
    // An out-slot: a texture sets bit 31, a buffer clears it again.
    shader.SetTextureParam(main, FastPropertyName("_Out"), TextureID(71));
    // The low bits keep the bind point: 5 with bit 31 set reads 80000005.
    seen += "out as texture " + ComputeTestDevice::Hex32(shader.GetKernelRuntime(main)->outBindPoints[0]) + ";";
    shader.SetBufferParam(main, FastPropertyName("_Out"), 13);
    seen += "out as buffer " + ComputeTestDevice::Hex32(shader.GetKernelRuntime(main)->outBindPoints[0]) + ";";
    // Marks Globals dirty again, so the next dispatch has something to upload after both bits were
    // cleared.
    shader.SetValueParam(FastPropertyName("_A"), 4, big);
    shader.DispatchComputeShader(main, 1, 1, 1);
    // A kernel index equal to the count does nothing.
    shader.DispatchComputeShader(static_cast<unsigned>(shader.GetKernelCount()), 1, 1, 1);
    shader.SetTextureParam(static_cast<unsigned>(shader.GetKernelCount()), FastPropertyName("_Tex"), TextureID(99));
    return seen;
}
} // namespace

TEST_F(ComputeTest, ValuesSlotsAndDispatchesReachTheDeviceWithTheirTables)
{
    ComputeShader* shader = Make({SampleVariant(Renderer())});
    // Drops the calls made while the shader was created, so the comparison starts with the first
    // dispatch.
    m_Device.log.clear();
    const std::string seen = RunScenario(*shader);
    EXPECT_EQ("kernels 0 1;dirty 3;after main 2;after other 0;out as texture 80000005;out as buffer 00000005;", seen);

    const std::string shared = Bytes16(0x10);
    // The 32 zero digits are the 16 bytes before "_Shared"; two hex digits stand for one byte.
    const std::string globals = std::string(32, '0') + shared; // _Shared at 16
    // An entry "b1 @32+16 bind -1" is constant buffer 1, 16 bytes at offset 32, not used by this
    // kernel. An out-slot such as "12/0@00000005" is buffer, texture and bind word. The later
    // "13/71@00000005" shows that the slot keeps texture 71 after buffer 13 is set; the cleared
    // bit 31 is what marks it as a buffer.
    const std::vector<std::string> expected = {
        // Both buffers dirty; Globals binds at 2, Extra is not used.
        "UpdateComputeConstantBuffers dirty=3 data=" + globals + shared + " [b0 @0+32 bind 2] [b1 @32+16 bind -1]",
        // "_Tex" names a texture and an out-slot: both take the texture.
        "UpdateComputeResources tex 70@3 samplers 327681 in 11@4 out 12/0@00000005 0/70@80000006",
        "DispatchComputeProgram p0 1x2x3",
        // Bit 0 went with the first dispatch; Extra still goes up now.
        "UpdateComputeConstantBuffers dirty=2 data=" + globals + shared + " [b0 @0+32 bind -1] [b1 @32+16 bind 0]",
        "UpdateComputeResources tex samplers in out",
        "DispatchComputeProgram p1 4x5x6",
        "UpdateComputeConstantBuffers dirty=1 data=a0a1a2a3" + std::string(24, '0') + shared + shared +
            " [b0 @0+32 bind 2] [b1 @32+16 bind -1]",
        "UpdateComputeResources tex 70@3 samplers 327681 in 11@4 out 13/71@00000005 0/70@80000006",
        "DispatchComputeProgram p0 1x1x1",
    };
    EXPECT_EQ(expected, m_Device.log);
}

// Runs the scenario once directly and once through a client with a render thread, then compares
// what the shader reported and what the device received. Both runs include creation and release of
// the runtime data.
TEST_F(ComputeTest, TheRenderThreadReplaysTheSameCallsAsTheDeviceGets)
{
    std::vector<std::string> logs[2];
    std::string seen[2];
    {
        ComputeShader* shader = Make({SampleVariant(Renderer())});
        seen[0] = RunScenario(*shader);
        // Called explicitly so the release calls are in the log before it is copied; TearDown
        // would be too late.
        shader->DestroyRuntimeData();
        logs[0] = m_Device.log;
    }
    // The factory lambda captures nothing, so it passes the device it made back through this
    // static.
    static ComputeTestDevice* s_Real = nullptr;
    FactoryClientScope scope(
        []() -> GfxDevice*
        {
            s_Real = ORVIK_NEW(ComputeTestDevice, kMemGfxDevice)();
            return s_Real;
        });
    GfxDevice* client = scope.Create(true);
    ASSERT_NE(nullptr, client);
    SetGfxDevice(client);
    ComputeShader* shader = Make({SampleVariant(client->GetRenderer())});
    seen[1] = RunScenario(*shader);
    shader->DestroyRuntimeData();
    // The log is written as the queued calls are replayed, so they must have finished before it is
    // read. The copy must also come before the scope deletes the device.
    client->FinishRendering();
    logs[1] = s_Real->log;
    scope.Delete();
    // TearDown still has to destroy both shaders, so the fixture's device is put back.
    SetGfxDevice(&m_Device);
    SetRealGfxDevice(&m_Device);

    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(logs[0], logs[1]);
    // Two empty logs would also be equal. A full run gives 15 entries: 3 for creation, 9 for the
    // three dispatches and 3 for release.
    EXPECT_GT(logs[0].size(), 10u);
}

// Neither variant matches the device's renderer. The appended empty variant gives the shader
// something to run on, with no kernels, so later calls quietly do nothing.
TEST_F(ComputeTest, AShaderWithoutAVariantForTheDeviceGainsAnEmptyOne)
{
    ComputeShader* shader = Make({SampleVariant(Renderer() + 1), SampleVariant(Renderer() + 2)});
    ASSERT_EQ(3u, shader->GetVariants().size());
    EXPECT_EQ(Renderer(), shader->GetVariants().back().targetRenderer);
    EXPECT_TRUE(shader->GetVariants().back().kernels.empty());
    EXPECT_EQ(-1, shader->FindKernel(FastPropertyName("KMain")));
    EXPECT_EQ(0, shader->GetKernelCount());
    // Found again, not appended a second time.
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(3u, shader->GetVariants().size());
    m_Device.log.clear();
    // With no kernels, index 0 equals the count and is out of range; the value below likewise
    // finds no constant buffer to go to.
    shader->DispatchComputeShader(0, 1, 1, 1);
    shader->SetValueParam(FastPropertyName("_A"), 4, "abcd");
    EXPECT_TRUE(m_Device.log.empty());
}

// Each case breaks one thing in an otherwise valid sample, so the single error can be blamed on
// it. A refused variant leaves the shader without kernels or constant buffers, and later calls on
// it have to be harmless.
TEST_F(ComputeTest, VariantsOutsideTheLimitsAreRefusedWithOneErrorAndNoDeviceObjects)
{
    struct Case
    {
        const char* what;
        std::function<void(ComputeShaderVariant&)> spoil;
    } const cases[] = {
        {"negative offset", [](ComputeShaderVariant& v) { v.constantBuffers[1].params[1].offset = -8; }},
        {"negative size", [](ComputeShaderVariant& v) { v.constantBuffers[0].byteSize = -16; }},
        {"sizes past the limit",
         [](ComputeShaderVariant& v) { v.constantBuffers[0].byteSize = v.constantBuffers[1].byteSize = 0x7FFFFFF0; }},
        {"17 constant buffers", [](ComputeShaderVariant& v) { v.constantBuffers.resize(17, v.constantBuffers[1]); }},
        {"17 textures", [](ComputeShaderVariant& v) { v.kernels[1].textures.resize(17, Resource("_T", 0)); }},
        {"17 samplers", [](ComputeShaderVariant& v) { v.kernels[0].builtinSamplers.resize(17); }},
        {"17 constant-buffer uses", [](ComputeShaderVariant& v) { v.kernels[0].cbs.resize(17, Resource("Extra", 1)); }},
        {"17 in-buffers", [](ComputeShaderVariant& v) { v.kernels[0].inBuffers.resize(17, Resource("_I", 1)); }},
        {"17 out-slots", [](ComputeShaderVariant& v) { v.kernels[1].outBuffers.resize(17, Resource("_O", 1)); }},
    };
    for (const Case& c : cases)
    {
        ComputeShaderVariant variant = SampleVariant(Renderer());
        c.spoil(variant);
        // Cleared before the shader is made, so a program or buffer created ahead of the refusal
        // would show up in the check at the end of the loop.
        m_Device.log.clear();
        LogCapture log;
        ComputeShader* shader = Make({variant}, "Spoilt");
        EXPECT_EQ(1u, log.Errors().size()) << c.what;
        EXPECT_TRUE(log.Contains("'Spoilt'")) << c.what;
        EXPECT_EQ(0, shader->GetKernelCount()) << c.what;
        EXPECT_EQ(0, shader->GetConstantBufferCount()) << c.what;
        EXPECT_EQ(-1, shader->FindKernel(FastPropertyName("KMain"))) << c.what;
        // This value and this dispatch would both succeed on the unspoilt sample.
        shader->SetValueParam(FastPropertyName("_B"), 4, "abcd");
        shader->DispatchComputeShader(0, 1, 1, 1);
        EXPECT_TRUE(m_Device.log.empty()) << c.what << ": " << (m_Device.log.empty() ? "" : m_Device.log[0]);
    }
    // The sample itself is within the limits.
    LogCapture log;
    // The control case: without it, a check that refused everything would pass the loop above.
    EXPECT_EQ(2, Make({SampleVariant(Renderer())})->GetKernelCount());
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ComputeTest, ValuesThatDoNotFitOrHaveANegativeSizeWriteNothing)
{
    ComputeShader* shader = Make({SampleVariant(Renderer())});
    const uint8_t bytes[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    struct Case
    {
        const char* name;
        int size;
    } const cases[] = {{"_B", 9}, {"_Shared", 17}, {"_A", -1}, {"_A", 33}, {"Unknown", 4}};
    for (const Case& c : cases)
    {
        shader->SetValueParam(FastPropertyName(c.name), c.size, bytes);
        EXPECT_EQ(0u, shader->GetCBDirty()) << c.name << " " << c.size;
    }
    // 96 hex digits are the 48 bytes of both buffers, still zero.
    EXPECT_EQ(std::string(96, '0'), ComputeTestDevice::Hex(shader->GetCBData(), static_cast<size_t>(shader->GetCBDataSize())));
    // The last byte of a buffer can be written.
    shader->SetValueParam(FastPropertyName("_B"), 8, bytes);
    // Eight bytes at offset 40 fill 40 to 47, the end of the data. Only Extra is touched, so the
    // dirty mask is 2.
    EXPECT_EQ(2u, shader->GetCBDirty());
    EXPECT_EQ(1, shader->GetCBData()[40]);
    EXPECT_EQ(8, shader->GetCBData()[47]);
}

// Writes the shader in native and in swapped byte order and reads both back into fresh shaders.
TEST_F(ComputeTest, TheStoredFormRoundTripsAndRebuildsTheRuntimeData)
{
    // The matching variant comes second, so the lookup has to skip the first one to find KOther.
    ComputeShader* shader = Make({SampleVariant(Renderer() + 1), SampleVariant(Renderer())});
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*shader);
    const dynamic_array<UInt8> swapped = WriteObjectToBytes<true>(*shader);
    // The two kernels hold 2 bytes and 1 byte of code, so the writer has to pad for the total to
    // be a multiple of 4.
    EXPECT_EQ(0u, bytes.size() % 4);
    for (int pass = 0; pass < 2; ++pass)
    {
        // Starts with the empty variant that waking up appends. Reading must replace it, since
        // exactly two variants are expected afterwards.
        ComputeShader* read = Make({});
        const size_t end = pass == 0 ? ReadObjectFromBytes(*read, bytes) : ReadObjectFromBytes<true>(*read, swapped);
        // The read has to end at the last byte. The swapped form is held to the same length, as
        // swapping moves bytes but adds none.
        EXPECT_EQ(bytes.size(), end);
        read->AwakeFromLoad(kAwakeLoadedFromDisk);
        ASSERT_EQ(2u, read->GetVariants().size());
        const ComputeShaderVariant& variant = read->GetVariants()[1];
        ASSERT_EQ(2u, variant.kernels.size());
        EXPECT_STREQ("KOther", variant.kernels[1].name.GetName());
        EXPECT_EQ(0x0E, variant.kernels[1].code[0]);
        EXPECT_EQ(24, variant.constantBuffers[0].params[2].offset);
        EXPECT_EQ(1, read->FindKernel(FastPropertyName("KOther")));
        EXPECT_EQ(48, read->GetCBDataSize());
    }
}

TEST_F(ComputeTest, DeviceResetEntryPointsDropAndRebuildEveryShader)
{
    ComputeShader* shader = Make({SampleVariant(Renderer())});
    shader->SetValueParam(FastPropertyName("_A"), 4, "abcd");
    m_Device.log.clear();
    // Acts on every live shader, so the exact log below relies on earlier tests having destroyed
    // theirs.
    ComputeShader::DestroyAllRuntimeData();
    EXPECT_EQ((std::vector<std::string>{"DestroyComputeProgram p0", "DestroyComputeProgram p1", "DestroyComputeConstantBuffers b0 b1"}),
              m_Device.log);
    EXPECT_EQ(0, shader->GetKernelCount());
    m_Device.log.clear();
    ComputeShader::CreateAllRuntimeData();
    // The rebuilt objects get new identifiers, p2 and p3 for the programs and b2 and b3 for the
    // buffers, with the sizes 32 and 16 taken from the stored variant.
    EXPECT_EQ((std::vector<std::string>{"CreateComputeProgram p2 c0de", "CreateComputeProgram p3 0e",
                                        "CreateComputeConstantBuffers b2:32 b3:16"}),
              m_Device.log);
    EXPECT_EQ(0u, shader->GetCBDirty()) << "values set before are gone";
    // The first byte held the letter a before the reset; values are not part of what is rebuilt
    // and must be set again.
    EXPECT_EQ(0, shader->GetCBData()[0]);
}

// ---- Compute buffers ----

TEST_F(ComputeTest, TransfersMoveWholeElementsInsideTheBuffer)
{
    // Two elements of 4 bytes, so no transfer may exceed 8 bytes.
    ComputeBuffer buffer(2, 4, 0);
    const uint8_t data[100] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Case
    {
        size_t bytes;
        const char* moved;
    } const cases[] = {{10, "0102030405060708"}, {100, "0102030405060708"}, {3, ""}, {4, "01020304"}};
    for (const Case& c : cases)
    {
        m_Device.log.clear();
        buffer.SetData(data, c.bytes);
        EXPECT_EQ(std::vector<std::string>{"SetComputeBufferData " + std::to_string(buffer.GetBufferHandle()) + " " + c.moved},
                  m_Device.log)
            << c.bytes;
    }
    m_Device.log.clear();
    uint8_t back[10] = {};
    buffer.GetData(back, sizeof(back));
    // A null source or a size of 0 never reaches the device, unlike the 3-byte case above, so the
    // read is the sole entry in the log.
    buffer.SetData(nullptr, 8);
    buffer.SetData(data, 0);
    EXPECT_EQ(std::vector<std::string>{"GetComputeBufferData " + std::to_string(buffer.GetBufferHandle()) + " 8"}, m_Device.log);

    // count × stride past 64 bits saturates instead of wrapping to 4 bytes.
    ComputeBuffer huge((size_t(1) << 62) + 1, 4, 0);
    EXPECT_EQ(UINT64_MAX, huge.GetTotalBytes());
    // The saturated total does not get in the way of a small transfer: 100 bytes are 25 whole
    // elements.
    EXPECT_EQ(100u, huge.GetTransferBytes(100));
    // A stride of 0 has no whole elements to move, so the result must be 0 and not a division by
    // zero.
    ComputeBuffer empty(8, 0, 0);
    EXPECT_EQ(0u, empty.GetTransferBytes(100));
}

TEST_F(ComputeTest, CountersAreCopiedOnlyFromBuffersThatHaveThem)
{
    // Types 2 and 4 have a counter; types 0 and 1 do not.
    ComputeBuffer plain(4, 4, 1), append(4, 4, 2), counter(4, 4, 4), destination(4, 4, 0);
    m_Device.log.clear();
    ComputeBuffer::CopyCount(&plain, &destination, 0);
    ComputeBuffer::CopyCount(nullptr, &destination, 0);
    ComputeBuffer::CopyCount(&append, nullptr, 0);
    EXPECT_TRUE(m_Device.log.empty());
    // The last argument is a byte offset into the destination; 4 and 8 both lie inside its 16
    // bytes.
    ComputeBuffer::CopyCount(&append, &destination, 4);
    ComputeBuffer::CopyCount(&counter, &destination, 8);
    const std::string to = " " + std::to_string(destination.GetBufferHandle());
    EXPECT_EQ((std::vector<std::string>{"CopyComputeBufferCount " + std::to_string(append.GetBufferHandle()) + to + " 4",
                                        "CopyComputeBufferCount " + std::to_string(counter.GetBufferHandle()) + to + " 8"}),
              m_Device.log);
}

TEST_F(ComputeTest, BuffersLeaveTheDeviceTogetherAndComeBackWithNewIdentifiers)
{
    // The live count covers the whole process, so the test measures against this value.
    const size_t before = ComputeBuffer::GetLiveBufferCount();
    std::unique_ptr<ComputeBuffer> first(new ComputeBuffer(4, 16, 2));
    std::unique_ptr<ComputeBuffer> second(new ComputeBuffer(8, 4, 0));
    EXPECT_EQ(before + 2, ComputeBuffer::GetLiveBufferCount());
    // Kept so that the buffers can be shown to return under identifiers different from both old
    // ones.
    const ComputeBufferID ids[2] = {first->GetBufferHandle(), second->GetBufferHandle()};
    m_Device.log.clear();
    ComputeBuffer::UnloadAllFromGfxDevice();
    // Newest first.
    EXPECT_EQ(
        (std::vector<std::string>{"DestroyComputeBuffer " + std::to_string(ids[1]), "DestroyComputeBuffer " + std::to_string(ids[0])}),
        m_Device.log);
    // A handle of 0 marks a buffer that is off the device.
    EXPECT_EQ(0u, first->GetBufferHandle());
    uint8_t untouched[16];
    // A known pattern in the target reveals a readback that clears or fills memory although there
    // is no device buffer to read from.
    std::memset(untouched, 0x5A, sizeof(untouched));
    m_Device.log.clear();
    first->GetData(untouched, sizeof(untouched));
    first->SetData(untouched, sizeof(untouched));
    // Both buffers are off the device here, and the copy must make no call even though the first
    // one's type has a counter.
    ComputeBuffer::CopyCount(first.get(), second.get(), 0);
    EXPECT_TRUE(m_Device.log.empty());
    EXPECT_EQ(0x5A, untouched[0]);
    EXPECT_EQ(0x5A, untouched[15]);

    ComputeBuffer::ReloadAllToGfxDevice();
    for (ComputeBuffer* buffer : {first.get(), second.get()})
    {
        EXPECT_NE(0u, buffer->GetBufferHandle());
        EXPECT_NE(ids[0], buffer->GetBufferHandle());
        EXPECT_NE(ids[1], buffer->GetBufferHandle());
    }
    EXPECT_NE(first->GetBufferHandle(), second->GetBufferHandle());
    // The first buffer's creation is the last log entry, so reloading goes newest first, just as
    // unloading did.
    EXPECT_EQ("CreateComputeBuffer " + std::to_string(first->GetBufferHandle()) + " 4x16 type 2", m_Device.log.back());
    // Destroying a buffer takes it off the live list. The other one goes at the end of the test
    // body, before TearDown removes the device.
    second.reset();
    EXPECT_EQ(before + 1, ComputeBuffer::GetLiveBufferCount());
}
