// Class 72: general-purpose GPU programs. The asset stores one compiled
// variant per target renderer: kernels (a device program each, with the
// names and bind points of the resources it uses) and constant buffers (named
// parameters at byte offsets). At run time the variant of the current device
// becomes device objects plus one CPU copy of every constant buffer; scripts
// set values, textures and buffers by name and dispatch kernels by index, and
// each dispatch uploads only the constant buffers that changed.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Utilities/dynamic_array.h"

// The renderer value that stands for the current device's.
const GfxDeviceRenderer kGfxRendererCurrentDevice = static_cast<GfxDeviceRenderer>(17);

struct ComputeShaderResource
{
    Kromel::FastPropertyName name;
    int bindPoint = 0;
    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderBuiltinSampler
{
    int sampler = 0;
    int bindPoint = 0;
    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderParam
{
    Kromel::FastPropertyName name;
    int type = 0;
    int offset = 0;
    int arraySize = 0;
    int rowCount = 0;
    int colCount = 0;
    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

typedef std::vector<ComputeShaderResource, stl_allocator<ComputeShaderResource, kMemShaderId>> ComputeShaderResources;

struct ComputeShaderKernel
{
    Kromel::FastPropertyName name;
    ComputeShaderResources cbs;
    ComputeShaderResources textures;
    std::vector<ComputeShaderBuiltinSampler, stl_allocator<ComputeShaderBuiltinSampler, kMemShaderId>> builtinSamplers;
    ComputeShaderResources inBuffers;
    ComputeShaderResources outBuffers;
    dynamic_array<UInt8> code;
    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderCB
{
    Kromel::FastPropertyName name;
    int byteSize = 0;
    std::vector<ComputeShaderParam, stl_allocator<ComputeShaderParam, kMemShaderId>> params;
    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

typedef std::vector<ComputeShaderKernel, stl_allocator<ComputeShaderKernel, kMemShaderId>> ComputeShaderKernels;
typedef std::vector<ComputeShaderCB, stl_allocator<ComputeShaderCB, kMemShaderId>> ComputeShaderCBs;

struct ComputeShaderVariant
{
    int targetRenderer = 0;
    int targetLevel = 0;
    ComputeShaderKernels kernels;
    ComputeShaderCBs constantBuffers;
    static const char* GetTypeString() { return "ComputeShaderVariant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class ComputeShader : public NamedObject
{
public:
    enum
    {
        // Constant buffers per variant and entries in each of a kernel's lists.
        kMaxSlots = 16,
        // Bit of an out-slot's bind point while it holds a texture.
        kOutSlotTextureBit = 0x80000000u,
        // The constant-buffer bytes of one variant at most; larger data is
        // refused rather than allocated.
        kMaxConstantBufferBytes = 16 * 1024 * 1024
    };

    struct KernelRuntime
    {
        ComputeProgramHandle programHandle;
        int cbBindPoints[kMaxSlots];
        int textureBindPoints[kMaxSlots];
        TextureID textureIDs[kMaxSlots];
        uint32_t samplers[kMaxSlots];
        int inBufferBindPoints[kMaxSlots];
        ComputeBufferID inBufferIDs[kMaxSlots];
        uint32_t outBindPoints[kMaxSlots];
        ComputeBufferID outBufferIDs[kMaxSlots];
        TextureID outTextureIDs[kMaxSlots];
        // The lengths of the kernel's lists (each at most kMaxSlots).
        unsigned textureCount, samplerCount, inBufferCount, outBufferCount;
    };

    typedef std::vector<ComputeShaderVariant, stl_allocator<ComputeShaderVariant, kMemShaderId>> Variants;

    ComputeShader(MemLabelId label, ObjectCreationMode mode);
    ~ComputeShader() override;

    int GetClassIDVirtualInternal() const override { return CLASS_ComputeShader; }
    static int GetClassIDStatic() { return CLASS_ComputeShader; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()

    // Destroys, then builds the run-time data.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The device half of the destruction.
    void MainThreadCleanup() override;

    // The first variant for the renderer (17: the current device's); an
    // empty one is appended when none matches.
    ComputeShaderVariant& GetCompatibleVariant(GfxDeviceRenderer renderer, int level);
    ComputeShaderKernels& GetKernels(GfxDeviceRenderer renderer, int level) { return GetCompatibleVariant(renderer, level).kernels; }
    ComputeShaderCBs& GetConstantBuffers(GfxDeviceRenderer renderer, int level)
    {
        return GetCompatibleVariant(renderer, level).constantBuffers;
    }

    // Builds the run-time data of the current device's variant. A variant
    // outside the limits (more than 16 constant buffers or list entries,
    // negative sizes or offsets, too many bytes) is refused with one error
    // naming the shader and counts as having no kernels and no buffers.
    void CreateRuntimeData();
    void DestroyRuntimeData();
    void DestroyRuntimeDataMainThread();
    void DestroyRuntimeDataWorkerThread();

    // The first kernel of the current variant with the name, or -1.
    int FindKernel(const Kromel::FastPropertyName& name) const;
    // Copies the bytes into every constant-buffer parameter of the name, in
    // buffer and parameter order; stops at the first that does not fit.
    void SetValueParam(const Kromel::FastPropertyName& name, int byteCount, const void* data);
    void SetTextureParam(unsigned kernelIndex, const Kromel::FastPropertyName& name, TextureID texture);
    void SetBufferParam(unsigned kernelIndex, const Kromel::FastPropertyName& name, ComputeBufferID buffer);
    void DispatchComputeShader(unsigned kernelIndex, int threadGroupsX, int threadGroupsY, int threadGroupsZ);

    // Device re-creation: every loaded compute shader's run-time data.
    static void DestroyAllRuntimeData();
    static void CreateAllRuntimeData();

    Variants& GetVariants() { return m_Variants; }
    const Variants& GetVariants() const { return m_Variants; }
    int GetKernelCount() const { return m_KernelCount; }
    const KernelRuntime* GetKernelRuntime(int kernel) const
    {
        return kernel >= 0 && kernel < m_KernelCount ? &m_KernelRuntime[static_cast<size_t>(kernel)] : nullptr;
    }
    int GetConstantBufferCount() const { return m_CBCount; }
    int GetCBDataSize() const { return m_CBDataSize; }
    const UInt8* GetCBData() const { return m_CBData; }
    uint32_t GetCBDirty() const { return m_CBDirty; }

private:
    // One constant-buffer parameter, for the lookup by name: sorted by name,
    // then buffer, then declaration order.
    struct ParamEntry
    {
        int name;
        int buffer;
        int offset;
    };
    void BuildRuntimeData(const ComputeShaderVariant& variant);
    void BuildParamIndex();
    const ComputeShaderKernel* GetRuntimeKernel(unsigned kernelIndex) const;

    Variants m_Variants;

    dynamic_array<KernelRuntime> m_KernelRuntime;
    int m_KernelCount = 0;
    // The variant the run-time data was built from; -1 when none (or refused).
    int m_RuntimeVariant = -1;
    UInt8* m_CBData = nullptr;
    int m_CBDataSize = 0;
    uint32_t m_CBDirty = 0;
    int m_CBCount = 0;
    uint32_t m_CBOffsets[kMaxSlots] = {};
    uint32_t m_CBSizes[kMaxSlots] = {};
    ConstantBufferHandle m_CBHandles[kMaxSlots];
    dynamic_array<ParamEntry> m_Params;
    // Open-addressed index by name of each name's first entry in m_Params:
    // (name, entry) pairs, a power of two long, empty slots named -1.
    dynamic_array<int> m_ParamIndex;
    uint32_t m_ParamIndexMask = 0;
};
