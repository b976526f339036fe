/*
 * Turns the stored variant that matches the current graphics device into device programs, device
 * constant buffers and a zeroed CPU copy of the constant data, then serves lookups, parameter
 * writes and dispatches from them. CreateRuntimeData picks and checks the variant,
 * BuildRuntimeData fills the fixed tables, and BuildParamIndex makes the name lookup that
 * SetValueParam uses. The setters change CPU-side state; DispatchComputeShader hands that state to
 * the device and then starts the program. Destruction comes in two halves, the device half first,
 * because the second half drops the handles that the first one needs.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/OrvikPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// The order of the calls and the strings in these Transfer functions belong to the stored format,
// so changing either changes how existing assets are read.
template <class TransferFunction> void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(bindPoint, "bindPoint");
}

template <class TransferFunction> void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

template <class TransferFunction> void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(type, "type");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(arraySize, "arraySize");
    transfer.Transfer(rowCount, "rowCount");
    transfer.Transfer(colCount, "colCount");
}

template <class TransferFunction> void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(cbs, "cbs");
    transfer.Transfer(textures, "textures");
    transfer.Transfer(builtinSamplers, "builtinSamplers");
    transfer.Transfer(inBuffers, "inBuffers");
    transfer.Transfer(outBuffers, "outBuffers");
    transfer.Transfer(code, "code");
    // The code is a byte array of any length, so the stream is realigned before whatever follows
    // the kernel.
    transfer.Align();
}

template <class TransferFunction> void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(byteSize, "byteSize");
    transfer.Transfer(params, "params");
}

template <class TransferFunction> void ComputeShaderVariant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetRenderer, "targetRenderer");
    transfer.Transfer(targetLevel, "targetLevel");
    transfer.Transfer(kernels, "kernels");
    transfer.Transfer(constantBuffers, "constantBuffers");
    transfer.Align();
}

ComputeShader::ComputeShader(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_KernelRuntime(label), m_Params(label), m_ParamIndex(label)
{
}

// Releases CPU memory only. The device objects have to be gone by then, through MainThreadCleanup
// or DestroyRuntimeData, because this half forgets their handles without destroying them.
ComputeShader::~ComputeShader()
{
    DestroyRuntimeDataWorkerThread();
}

template <class TransferFunction> void ComputeShader::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // A pass that remaps object references skips the variants: they hold names, numbers and
    // program bytes, and no reference to another object.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_Variants, "variants");
}

IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)

void ComputeShader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    // Destruction relies on the run-time counts and handles, not on m_Variants, so it still
    // releases the old device objects when loading has already replaced the variants.
    DestroyRuntimeData();
    CreateRuntimeData();
}

void ComputeShader::MainThreadCleanup()
{
    DestroyRuntimeDataMainThread();
    NamedObject::MainThreadCleanup();
}

// The level takes no part in the match; it is merely recorded in a newly appended variant.
// Appending can reallocate m_Variants, so a reference returned earlier must not be kept across
// another call.
ComputeShaderVariant& ComputeShader::GetCompatibleVariant(GfxDeviceRenderer renderer, int level)
{
    if (renderer == kGfxRendererCurrentDevice)
        renderer = GetGfxDevice().GetRenderer();
    for (ComputeShaderVariant& variant : m_Variants)
    {
        if (variant.targetRenderer == renderer)
            return variant;
    }
    ComputeShaderVariant empty;
    empty.targetRenderer = renderer;
    empty.targetLevel = level;
    m_Variants.push_back(empty);
    return m_Variants.back();
}

namespace
{
bool FitsSlots(size_t count)
{
    // The limit is inclusive: 16 entries fit, 17 do not.
    return count <= ComputeShader::kMaxSlots;
}
} // namespace

// Every count that sizes a fixed table, every size and offset that places
// bytes in the constant-buffer block: checked before anything is built.
static const char* CheckVariant(const ComputeShaderVariant& variant)
{
    if (!FitsSlots(variant.constantBuffers.size()))
        return "more than 16 constant buffers";
    // Summed in 64 bits so that the total cannot wrap before it is compared: 16 sizes of nearly
    // 2^31 bytes add up to less than 2^35.
    uint64_t total = 0;
    for (const ComputeShaderCB& cb : variant.constantBuffers)
    {
        if (cb.byteSize < 0)
            return "a constant buffer of negative size";
        total += static_cast<uint64_t>(cb.byteSize);
        for (const ComputeShaderParam& param : cb.params)
        {
            // An offset past the end of its buffer is let through here; SetValueParam tests the
            // upper bound on every write, when the byte count is known.
            if (param.offset < 0)
                return "a parameter at a negative offset";
        }
    }
    // Staying within 16777216 bytes also guarantees that the offsets and m_CBDataSize fit in an
    // int when BuildRuntimeData adds them up.
    if (total > ComputeShader::kMaxConstantBufferBytes)
        return "constant buffers too large";
    for (const ComputeShaderKernel& kernel : variant.kernels)
    {
        if (!FitsSlots(kernel.cbs.size()) || !FitsSlots(kernel.textures.size()) || !FitsSlots(kernel.builtinSamplers.size()) ||
            !FitsSlots(kernel.inBuffers.size()) || !FitsSlots(kernel.outBuffers.size()))
            return "a kernel with more than 16 entries in one of its lists";
    }
    return nullptr;
}

void ComputeShader::CreateRuntimeData()
{
    // Without a device nothing is built and the object stays as it was; CreateAllRuntimeData can
    // build the data once a device exists.
    if (!IsGfxDevice())
        return;
    // Never two sets of device objects for one shader.
    if (m_RuntimeVariant >= 0)
        DestroyRuntimeData();
    const int index = static_cast<int>(&GetCompatibleVariant(kGfxRendererCurrentDevice, 0) - m_Variants.data());
    const ComputeShaderVariant& variant = m_Variants[index];
    if (const char* problem = CheckVariant(variant))
    {
        ErrorStringMsg("Compute shader '%s': the variant for this device is refused (%s)", GetName(), problem);
        m_RuntimeVariant = -1;
        return;
    }
    // Kept as an index and not as a pointer, since a later GetCompatibleVariant call may append a
    // variant and move the array.
    m_RuntimeVariant = index;
    BuildRuntimeData(variant);
}

// Expects a variant that CheckVariant has accepted and run-time data that has been destroyed: the
// loops write into 16-entry tables without testing bounds, and m_CBData is overwritten without
// being freed. Textures, buffers and values that scripts set before a rebuild are not carried
// over.
void ComputeShader::BuildRuntimeData(const ComputeShaderVariant& variant)
{
    GfxDevice& device = GetGfxDevice();
    m_KernelCount = static_cast<int>(variant.kernels.size());
    m_KernelRuntime.resize_uninitialized(static_cast<size_t>(m_KernelCount));
    for (int k = 0; k < m_KernelCount; ++k)
    {
        const ComputeShaderKernel& kernel = variant.kernels[k];
        KernelRuntime& run = m_KernelRuntime[k];
        // The array was resized without initialisation, so this is what makes the resource IDs and
        // unused slots start at zero.
        std::memset(static_cast<void*>(&run), 0, sizeof(run));
        run.programHandle = device.CreateComputeProgram(kernel.code.data(), kernel.code.size());
        // Zero is a possible bind point, so -1 marks a constant buffer that this kernel does not
        // use. The table is indexed by the buffer's position in the variant, not by its position
        // in the kernel's own list.
        for (int& bind : run.cbBindPoints)
            bind = -1;
        for (const ComputeShaderResource& used : kernel.cbs)
        {
            for (size_t l = 0; l < variant.constantBuffers.size(); ++l)
            {
                if (variant.constantBuffers[l].name == used.name)
                {
                    run.cbBindPoints[l] = used.bindPoint;
                    break;
                }
            }
        }
        run.textureCount = static_cast<unsigned>(kernel.textures.size());
        for (unsigned i = 0; i < run.textureCount; ++i)
            run.textureBindPoints[i] = kernel.textures[i].bindPoint;
        run.samplerCount = static_cast<unsigned>(kernel.builtinSamplers.size());
        // Packs two numbers in one word, the sampler in the upper half and the bind point in the
        // lower: sampler 3 at bind point 2 becomes 0x00030002.
        for (unsigned i = 0; i < run.samplerCount; ++i)
            run.samplers[i] = (static_cast<uint32_t>(kernel.builtinSamplers[i].sampler) << 16) |
                              static_cast<uint32_t>(kernel.builtinSamplers[i].bindPoint);
        run.inBufferCount = static_cast<unsigned>(kernel.inBuffers.size());
        for (unsigned i = 0; i < run.inBufferCount; ++i)
            run.inBufferBindPoints[i] = kernel.inBuffers[i].bindPoint;
        run.outBufferCount = static_cast<unsigned>(kernel.outBuffers.size());
        // The top bit is cleared so that every out slot starts as a buffer slot; SetTextureParam
        // sets it and SetBufferParam clears it again.
        for (unsigned i = 0; i < run.outBufferCount; ++i)
            run.outBindPoints[i] = static_cast<uint32_t>(kernel.outBuffers[i].bindPoint) & ~uint32_t(kOutSlotTextureBit);
    }

    m_CBCount = static_cast<int>(variant.constantBuffers.size());
    m_CBDataSize = 0;
    // Places the buffers back to back in one block. Sizes 64, 0 and 32 give offsets 0, 64 and 64
    // and a total of 96 bytes.
    for (int l = 0; l < m_CBCount; ++l)
    {
        m_CBSizes[l] = static_cast<uint32_t>(variant.constantBuffers[l].byteSize);
        m_CBOffsets[l] = static_cast<uint32_t>(m_CBDataSize);
        m_CBDataSize += variant.constantBuffers[l].byteSize;
    }
    // With a total of zero m_CBData stays null. SetValueParam never reaches it then, because every
    // offset fails the test against a size of 0.
    if (m_CBDataSize > 0)
    {
        m_CBData = static_cast<UInt8*>(ORVIK_MALLOC(kMemShader, m_CBDataSize));
        std::memset(m_CBData, 0, m_CBDataSize);
    }
    m_CBDirty = 0;
    m_Params.clear();
    for (int l = 0; l < m_CBCount; ++l)
    {
        for (const ComputeShaderParam& param : variant.constantBuffers[l].params)
            m_Params.push_back(ParamEntry{param.name.index, l, param.offset});
    }
    // The entries were pushed in buffer and declaration order, and the comparison looks at the
    // name alone, so the sort has to be stable to keep that order among equal names.
    std::stable_sort(m_Params.begin(), m_Params.end(), [](const ParamEntry& a, const ParamEntry& b) { return a.name < b.name; });
    BuildParamIndex();
    if (m_CBCount > 0)
        device.CreateComputeConstantBuffers(static_cast<unsigned>(m_CBCount), m_CBSizes, m_CBHandles);
}

namespace
{
inline uint32_t HashParamName(int name)
{
    // The multiplication is unsigned, so it wraps without undefined behaviour. The shift brings
    // higher, better mixed bits down to where the caller's mask picks them: with 8 slots, name 0
    // lands in slot 0 and name 1 in slot 3.
    return (static_cast<uint32_t>(name) * 0x9E3779B1u) >> 7;
}
} // namespace

void ComputeShader::BuildParamIndex()
{
    // The table has at least twice as many slots as there are parameters: 5 parameters need 10,
    // which gives 16 slots, a mask of 15 and 32 ints. At least half of the slots stay empty, so
    // probing for an absent name always ends.
    uint32_t slots = 8;
    while (slots < m_Params.size() * 2)
        slots *= 2;
    m_ParamIndexMask = slots - 1;
    m_ParamIndex.resize_initialized(slots * 2, -1);
    for (size_t i = 0; i < m_Params.size(); ++i)
    {
        // Equal names are neighbours after the sort, so indexing the first is enough;
        // SetValueParam walks on from there to the others.
        if (i > 0 && m_Params[i - 1].name == m_Params[i].name)
            continue;
        uint32_t slot = HashParamName(m_Params[i].name) & m_ParamIndexMask;
        // The entry half of the pair tells whether a slot is taken, not the name half, since
        // entries are never negative. A collision moves to the next slot and wraps at the end
        // through the mask.
        while (m_ParamIndex[slot * 2 + 1] != -1)
            slot = (slot + 1) & m_ParamIndexMask;
        m_ParamIndex[slot * 2] = m_Params[i].name;
        m_ParamIndex[slot * 2 + 1] = static_cast<int>(i);
    }
}

void ComputeShader::DestroyRuntimeData()
{
    DestroyRuntimeDataMainThread();
    DestroyRuntimeDataWorkerThread();
}

void ComputeShader::DestroyRuntimeDataMainThread()
{
    // When the device no longer exists there is nothing to destroy on it, and the other half
    // simply discards the handles.
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // Handles are cleared as they go, so a second call destroys nothing.
    for (int k = 0; k < m_KernelCount; ++k)
    {
        if (m_KernelRuntime[k].programHandle.IsValid())
            device->DestroyComputeProgram(m_KernelRuntime[k].programHandle);
        m_KernelRuntime[k].programHandle = ComputeProgramHandle();
    }
    if (m_CBCount > 0)
        device->DestroyComputeConstantBuffers(static_cast<unsigned>(m_CBCount), m_CBHandles);
    for (ConstantBufferHandle& handle : m_CBHandles)
        handle = ConstantBufferHandle();
    m_CBCount = 0;
}

// Makes no device call. It resets every count along with the memory it describes, so FindKernel,
// the setters and dispatch then find no kernels or parameters and return early; a second call
// finds nothing left to free.
void ComputeShader::DestroyRuntimeDataWorkerThread()
{
    m_KernelRuntime.clear_dealloc();
    if (m_CBData != nullptr)
        ORVIK_FREE(kMemShader, m_CBData);
    m_CBData = nullptr;
    m_KernelCount = 0;
    m_CBDataSize = 0;
    m_CBDirty = 0;
    m_CBCount = 0;
    m_RuntimeVariant = -1;
    m_Params.clear_dealloc();
    m_ParamIndex.clear_dealloc();
    m_ParamIndexMask = 0;
}

int ComputeShader::FindKernel(const Kromel::FastPropertyName& name) const
{
    if (m_RuntimeVariant < 0)
        return -1;
    const ComputeShaderKernels& kernels = m_Variants[m_RuntimeVariant].kernels;
    for (size_t k = 0; k < kernels.size(); ++k)
    {
        if (kernels[k].name == name)
            return static_cast<int>(k);
    }
    return -1;
}

void ComputeShader::SetValueParam(const Kromel::FastPropertyName& name, int byteCount, const void* data)
{
    // The emptiness test must come before the probe: without run-time data the index has no
    // storage, and the loop below would read from it.
    if (byteCount < 0 || m_Params.empty())
        return;
    uint32_t slot = HashParamName(name.index) & m_ParamIndexMask;
    const int* index = m_ParamIndex.data();
    int first = -1;
    for (;; slot = (slot + 1) & m_ParamIndexMask)
    {
        const int entry = index[slot * 2 + 1];
        // Reaching an empty slot proves the name absent, as an insertion would have stopped there.
        // Unknown names are ignored silently.
        if (entry == -1)
            return;
        if (index[slot * 2] == name.index)
        {
            first = entry;
            break;
        }
    }
    const ParamEntry* end = m_Params.data() + m_Params.size();
    for (const ParamEntry* entry = m_Params.data() + first; entry != end && entry->name == name.index; ++entry)
    {
        const int64_t size = m_CBSizes[entry->buffer];
        // The sum is 64-bit so that a large byte count cannot overflow it. In a 64-byte buffer a
        // parameter at offset 48 takes 16 bytes but not 20. Returning here leaves the copies
        // already made for earlier entries in place.
        if (entry->offset >= size || int64_t(entry->offset) + byteCount > size)
            return;
        m_CBDirty |= 1u << entry->buffer;
        UInt8* destination = m_CBData + m_CBOffsets[entry->buffer] + entry->offset;
        // The sizes scripts pass most (a float or int, a vector) copy inline.
        if (byteCount == 16)
            std::memcpy(destination, data, 16);
        else if (byteCount == 4)
            std::memcpy(destination, data, 4);
        else if (byteCount > 0) // an empty array may come without data
            std::memcpy(destination, data, static_cast<size_t>(byteCount));
    }
}

const ComputeShaderKernel* ComputeShader::GetRuntimeKernel(unsigned kernelIndex) const
{
    // Kernel indices are the same in the stored variant, which has the names, and in
    // m_KernelRuntime, which has the bindings. That is why the setters can search one and write to
    // the other with the same index.
    if (m_RuntimeVariant < 0 || kernelIndex >= static_cast<unsigned>(m_KernelCount))
        return nullptr;
    return &m_Variants[m_RuntimeVariant].kernels[kernelIndex];
}

void ComputeShader::SetTextureParam(unsigned kernelIndex, const Kromel::FastPropertyName& name, TextureID texture)
{
    const ComputeShaderKernel* kernel = GetRuntimeKernel(kernelIndex);
    if (kernel == nullptr)
        return;
    KernelRuntime& run = m_KernelRuntime[kernelIndex];
    for (unsigned i = 0; i < run.textureCount; ++i)
    {
        if (kernel->textures[i].name == name)
        {
            run.textureIDs[i] = texture;
            break;
        }
    }
    // The out list is searched even after a match among the textures, so a name present in both
    // lists is bound in both. The slot's buffer ID is left alone; the bit says which of the two
    // IDs counts.
    for (unsigned i = 0; i < run.outBufferCount; ++i)
    {
        if (kernel->outBuffers[i].name == name)
        {
            run.outTextureIDs[i] = texture;
            run.outBindPoints[i] |= kOutSlotTextureBit;
            break;
        }
    }
}

void ComputeShader::SetBufferParam(unsigned kernelIndex, const Kromel::FastPropertyName& name, ComputeBufferID buffer)
{
    const ComputeShaderKernel* kernel = GetRuntimeKernel(kernelIndex);
    if (kernel == nullptr)
        return;
    KernelRuntime& run = m_KernelRuntime[kernelIndex];
    for (unsigned i = 0; i < run.inBufferCount; ++i)
    {
        if (kernel->inBuffers[i].name == name)
        {
            run.inBufferIDs[i] = buffer;
            break;
        }
    }
    for (unsigned i = 0; i < run.outBufferCount; ++i)
    {
        if (kernel->outBuffers[i].name == name)
        {
            run.outBufferIDs[i] = buffer;
            // Clearing the bit turns the slot back into a buffer slot, so whichever setter ran
            // last decides its kind.
            run.outBindPoints[i] &= ~uint32_t(kOutSlotTextureBit);
            break;
        }
    }
}

void ComputeShader::DispatchComputeShader(unsigned kernelIndex, int threadGroupsX, int threadGroupsY, int threadGroupsZ)
{
    if (!gGraphicsCaps.hasComputeShaders)
    {
        ErrorString("Platform does not support compute shaders");
        return;
    }
    // A refused or unbuilt variant has a kernel count of 0, so every index ends here without a
    // message.
    if (kernelIndex >= static_cast<unsigned>(m_KernelCount))
        return;
    GfxDevice& device = GetGfxDevice();
    KernelRuntime& run = m_KernelRuntime[kernelIndex];
    // Constants and resources go to the device before the program starts, so that the dispatch
    // sees the values set up to this call.
    device.UpdateComputeConstantBuffers(static_cast<unsigned>(m_CBCount), m_CBHandles, m_CBDirty, static_cast<size_t>(m_CBDataSize),
                                        m_CBData, m_CBSizes, m_CBOffsets, run.cbBindPoints);
    device.UpdateComputeResources(run.textureCount, run.textureIDs, run.textureBindPoints, run.samplerCount, run.samplers,
                                  run.inBufferCount, run.inBufferIDs, run.inBufferBindPoints, run.outBufferCount, run.outBufferIDs,
                                  run.outTextureIDs, run.outBindPoints);
    device.DispatchComputeProgram(run.programHandle, static_cast<unsigned>(threadGroupsX), static_cast<unsigned>(threadGroupsY),
                                  static_cast<unsigned>(threadGroupsZ));
    for (int l = 0; l < m_CBCount; ++l)
    {
        // A buffer that this kernel does not bind keeps its dirty bit. If buffers 0 and 1 are
        // dirty and the kernel binds 0 alone, the mask goes from 3 to 2 and the change to buffer 1
        // waits for a kernel that uses it.
        if (run.cbBindPoints[l] >= 0)
            m_CBDirty &= ~(1u << l);
    }
}

// Has to run while the old device still exists, since the handles are released through it;
// CreateAllRuntimeData is the counterpart for the new device.
void ComputeShader::DestroyAllRuntimeData()
{
    std::vector<Object*> shaders;
    Object::FindObjectsOfType(CLASS_ComputeShader, &shaders, false);
    for (Object* object : shaders)
        static_cast<ComputeShader*>(object)->DestroyRuntimeData();
}

void ComputeShader::CreateAllRuntimeData()
{
    std::vector<Object*> shaders;
    Object::FindObjectsOfType(CLASS_ComputeShader, &shaders, false);
    for (Object* object : shaders)
        static_cast<ComputeShader*>(object)->CreateRuntimeData();
}

Object* ComputeShader::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ComputeShader, label)(label, mode);
}

void ComputeShader::RegisterClass()
{
    // The base class must be known before a class that names it as parent, and the test keeps it
    // from being registered twice.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_ComputeShader, CLASS_NamedObject, "ComputeShader", sizeof(ComputeShader), PRODUCE, false, false);
}

void RegisterClass_ComputeShader()
{
    RegisterInitializeClassCallback(CLASS_ComputeShader, ComputeShader::RegisterClass, nullptr, nullptr, nullptr);
}
