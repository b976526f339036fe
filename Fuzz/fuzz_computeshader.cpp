// Fuzzes one compute shader record, read by the reader the first byte picks
// (streamed in either byte order, or by name against the record's type tree),
// then woken (its run-time data built for the recording device's renderer),
// and used as a script would: every kernel found by name, every declared
// parameter set with sizes spread by the second byte (negative and oversized
// ones among them), every texture, buffer and out-slot name set on every
// kernel, every kernel dispatched (and one index past the last), and its
// run-time data torn down and built again as device re-creation does.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzComputeShaderRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
class FuzzComputeDevice : public RecordingGfxDevice
{
public:
    FuzzComputeDevice() { m_Renderer = static_cast<GfxDeviceRenderer>(kFuzzComputeRenderer); }
};

FuzzComputeDevice* s_Device = nullptr;
TypeTree* s_Tree = nullptr;

void Initialize()
{
    if (s_Device != nullptr || !InitializeFuzzEngine(kFuzzWithClasses))
        return;
    s_Device = new FuzzComputeDevice();
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    gGraphicsCaps.hasComputeShaders = true;
    ComputeShader* shader = static_cast<ComputeShader*>(Object::Produce(CLASS_ComputeShader, 0, kMemBaseObject, kCreateRegistered));
    s_Tree = new TypeTree();
    ProxyTransfer proxy(*s_Tree, kNoTransferInstructionFlags, shader, 0);
    shader->VirtualRedirectTransfer(proxy);
    DestroySingleObject(shader);
}

void UseEveryName(ComputeShader& shader, uint8_t options)
{
    uint8_t values[64];
    for (size_t i = 0; i < sizeof(values); ++i)
        values[i] = static_cast<uint8_t>(i * 7 + options);
    const ComputeShaderVariant& variant = shader.GetCompatibleVariant(kGfxRendererCurrentDevice, 0);
    int step = 0;
    for (const ComputeShaderCB& cb : variant.constantBuffers)
    {
        for (const ComputeShaderParam& param : cb.params)
        {
            // Sizes from -4 to 59, spread by the option byte.
            const int size = static_cast<int>((options + step * 13) % 64) - 4;
            ++step;
            shader.SetValueParam(param.name, size, values);
        }
    }
    for (size_t k = 0; k < variant.kernels.size(); ++k)
    {
        const ComputeShaderKernel& kernel = variant.kernels[k];
        if (shader.FindKernel(kernel.name) < 0)
            continue;
        const unsigned index = static_cast<unsigned>(k);
        for (const ComputeShaderResources* list : {&kernel.textures, &kernel.outBuffers})
            for (const ComputeShaderResource& resource : *list)
                shader.SetTextureParam(index, resource.name, TextureID(static_cast<int>(k) + 1));
        for (const ComputeShaderResources* list : {&kernel.inBuffers, &kernel.outBuffers})
            for (const ComputeShaderResource& resource : *list)
                shader.SetBufferParam(index, resource.name, static_cast<ComputeBufferID>(k + 2));
    }
    const int kernels = shader.GetKernelCount();
    for (int k = 0; k <= kernels; ++k)
        shader.DispatchComputeShader(static_cast<unsigned>(k), 1 + (options & 3), 1, 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (s_Device == nullptr || size < 2 || size > (1 << 16))
        return 0;
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>(data[0] % kFuzzComputeReaderCount);
    const uint8_t options = data[1];
    s_Device->ClearCalls();
    ComputeShader* shader = static_cast<ComputeShader*>(Object::Produce(CLASS_ComputeShader, 0, kMemBaseObject, kCreateRegistered));
    ReadFuzzedRecord(reader, *s_Tree, data + 2, size - 2, [&](auto& read) { shader->VirtualRedirectTransfer(read); });
    shader->AwakeFromLoad(kAwakeLoadedFromDisk);
    UseEveryName(*shader, options);
    // Device re-creation: torn down, built again, used again.
    shader->DestroyRuntimeData();
    shader->CreateRuntimeData();
    UseEveryName(*shader, static_cast<uint8_t>(options + 1));
    DestroySingleObject(shader);
    return 0;
}
