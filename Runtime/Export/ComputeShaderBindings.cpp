// "OrvikEngine.ComputeShader" and "OrvikEngine.ComputeBuffer": a script sets
// a compute shader's values, textures and buffers by name and dispatches its
// kernels; it makes, fills, reads and destroys the device buffers it owns.
// The managed buffer holds its native buffer in its pointer field.
#include <cstdint>
#include <mutex>
#include <vector>

#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/PlayerServices.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Threads/Thread.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<ComputeShader> ComputeShaderArg;
typedef ReadOnlyScriptingObjectOfType<Texture> ComputeTextureArg;
typedef ScriptingObjectWithIntPtrField<ComputeBuffer> ComputeBufferArg;

// The largest buffer a script may make: 2 GiB.
const uint64_t kMaxComputeBufferBytes = uint64_t(1) << 31;

// A name interned on each call (nothing is left owning memory afterwards).
Kromel::FastPropertyName ComputePropertyOf(MonoString* text)
{
    ICallString name(text);
    return Kromel::FastPropertyName::FromIndex(ScriptingStringToProperty(name));
}

// ---- ComputeShader

int ComputeShader_CUSTOM_FindKernel(MonoObject* self, MonoString* name)
{
    const Kromel::FastPropertyName kernel = ComputePropertyOf(name);
    return ComputeShaderArg(self)->FindKernel(kernel);
}
void ComputeShader_CUSTOM_SetFloat(MonoObject* self, MonoString* name, float value)
{
    const Kromel::FastPropertyName param = ComputePropertyOf(name);
    ComputeShaderArg(self)->SetValueParam(param, 4, &value);
}
void ComputeShader_CUSTOM_SetInt(MonoObject* self, MonoString* name, int value)
{
    const Kromel::FastPropertyName param = ComputePropertyOf(name);
    ComputeShaderArg(self)->SetValueParam(param, 4, &value);
}
void ComputeShader_CUSTOM_INTERNAL_CALL_SetVector(MonoObject* self, MonoString* name, const Vector4f* value)
{
    const Kromel::FastPropertyName param = ComputePropertyOf(name);
    ComputeShaderArg(self)->SetValueParam(param, 16, value);
}
// Four bytes per element; a null array sets 0 bytes.
void SetValueArray(MonoObject* self, MonoString* name, MonoArray* values)
{
    const Kromel::FastPropertyName param = ComputePropertyOf(name);
    ComputeShader& shader = *ComputeShaderArg(self);
    const int count = scripting_array_length_safe(values);
    const void* data = count > 0 ? scripting_array_element_ptr(values, 0, 4) : nullptr;
    shader.SetValueParam(param, count * 4, data);
}
void ComputeShader_CUSTOM_Internal_SetFloats(MonoObject* self, MonoString* name, MonoArray* values)
{
    SetValueArray(self, name, values);
}
void ComputeShader_CUSTOM_Internal_SetInts(MonoObject* self, MonoString* name, MonoArray* values)
{
    SetValueArray(self, name, values);
}
// The texture must exist, and is resolved before the shader.
void ComputeShader_CUSTOM_SetTexture(MonoObject* self, int kernelIndex, MonoString* name, MonoObject* texture)
{
    const Kromel::FastPropertyName param = ComputePropertyOf(name);
    Texture& source = *ComputeTextureArg(texture);
    ComputeShaderArg(self)->SetTextureParam(static_cast<unsigned>(kernelIndex), param, source.GetTextureID());
}
// The shader is resolved before the buffer.
void ComputeShader_CUSTOM_SetBuffer(MonoObject* self, int kernelIndex, MonoString* name, MonoObject* buffer)
{
    const Kromel::FastPropertyName param = ComputePropertyOf(name);
    ComputeShader& shader = *ComputeShaderArg(self);
    ComputeBuffer& source = ComputeBufferArg(buffer).GetRef();
    shader.SetBufferParam(static_cast<unsigned>(kernelIndex), param, source.GetBufferHandle());
}
void ComputeShader_CUSTOM_Dispatch(MonoObject* self, int kernelIndex, int threadGroupsX, int threadGroupsY, int threadGroupsZ)
{
    ComputeShaderArg(self)->DispatchComputeShader(static_cast<unsigned>(kernelIndex), threadGroupsX, threadGroupsY, threadGroupsZ);
}

// ---- ComputeBuffer

// Count and stride are checked before anything is made: a refused buffer
// leaves the pointer field null and makes no device buffer.
// A buffer a script never disposed is finalised on the runtime's finaliser
// thread, but the device belongs to the main thread: such buffers wait here
// and the main thread destroys them at its next buffer call.
std::mutex s_FinalisedBuffersMutex;
std::vector<ComputeBuffer*> s_FinalisedBuffers;

void DestroyFinalisedComputeBuffers()
{
    std::vector<ComputeBuffer*> finalised;
    {
        std::lock_guard<std::mutex> lock(s_FinalisedBuffersMutex);
        finalised.swap(s_FinalisedBuffers);
    }
    for (ComputeBuffer* buffer : finalised)
        delete buffer;
}

void ComputeBuffer_CUSTOM_InitBuffer(MonoObject* self, int count, int stride, int type)
{
    DestroyFinalisedComputeBuffers();
    if (count <= 0)
    {
        Scripting::RaiseArgumentException("Attempting to create a ComputeBuffer with count %d: the count must be above 0", count);
        return;
    }
    if (stride <= 0)
    {
        Scripting::RaiseArgumentException("Attempting to create a ComputeBuffer with stride %d: the stride must be above 0", stride);
        return;
    }
    const uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(stride);
    if (bytes > kMaxComputeBufferBytes)
    {
        Scripting::RaiseArgumentException("Attempting to create a ComputeBuffer of %llu bytes (count %d, stride %d): at most 2 GiB",
                                          static_cast<unsigned long long>(bytes), count, stride);
        return;
    }
    ComputeBufferArg(self).SetPtr(new ComputeBuffer(static_cast<size_t>(count), static_cast<size_t>(stride), static_cast<unsigned>(type)));
}
// The field is cleared before the buffer goes, so Dispose followed by the
// finaliser destroys it once.
void ComputeBuffer_CUSTOM_DestroyBuffer(MonoObject* buffer)
{
    ComputeBufferArg handle(buffer);
    ComputeBuffer* native = handle.GetPtr();
    if (native == nullptr)
        return;
    handle.SetPtr(nullptr);
    if (!Thread::CurrentThreadIsMainThread())
    {
        std::lock_guard<std::mutex> lock(s_FinalisedBuffersMutex);
        s_FinalisedBuffers.push_back(native);
        return;
    }
    delete native;
    DestroyFinalisedComputeBuffers();
}
int ComputeBuffer_Get_Custom_PropCount(MonoObject* self)
{
    return static_cast<int>(ComputeBufferArg(self).GetRef().GetCount());
}
int ComputeBuffer_Get_Custom_PropStride(MonoObject* self)
{
    return static_cast<int>(ComputeBufferArg(self).GetRef().GetStride());
}

enum ArrayTransferCheck
{
    kArrayTransferOk,
    kArrayTransferNotValues,
    kArrayTransferSizeMismatch,
};

// One transfer between a managed array and a buffer. The byte count comes
// from the array's own element size: the size the script states must agree
// with it, and only arrays of values take raw bytes. A null array moves
// nothing.
struct ArrayTransfer
{
    void* first = nullptr;
    size_t bytes = 0;
    int ownElementSize = 0;
};

ArrayTransferCheck PrepareArrayTransfer(MonoArray* data, int elementSize, ArrayTransfer& transfer)
{
    if (data == nullptr)
        return kArrayTransferOk;
    MonoClass* arrayClass = scripting_object_get_class(reinterpret_cast<MonoObject*>(data));
    MonoClass* elementClass = scripting_class_get_element_class(arrayClass);
    if (elementClass == nullptr || !scripting_class_is_valuetype(elementClass))
        return kArrayTransferNotValues;
    transfer.ownElementSize = scripting_array_element_size(arrayClass);
    if (elementSize != transfer.ownElementSize)
        return kArrayTransferSizeMismatch;
    const int length = Scripting::GetArrayLength(data);
    transfer.bytes = static_cast<size_t>(transfer.ownElementSize) * static_cast<size_t>(length);
    if (length > 0)
        transfer.first = scripting_array_element_ptr(data, 0, transfer.ownElementSize);
    return kArrayTransferOk;
}

// The buffer is resolved first ("GetRef"), then the array checked; null when
// either raised.
ComputeBuffer* ResolveArrayTransfer(MonoObject* self, MonoArray* data, int elementSize, ArrayTransfer& transfer)
{
    ComputeBuffer* buffer = ComputeBufferArg(self).GetPtr();
    if (buffer == nullptr)
    {
        Scripting::RaiseNullException("GetRef");
        return nullptr;
    }
    switch (PrepareArrayTransfer(data, elementSize, transfer))
    {
    case kArrayTransferNotValues:
        Scripting::RaiseArgumentException("ComputeBuffer data must be an array of value types");
        return nullptr;
    case kArrayTransferSizeMismatch:
        Scripting::RaiseArgumentException("ComputeBuffer element size %d does not match the array's element size %d", elementSize,
                                          transfer.ownElementSize);
        return nullptr;
    case kArrayTransferOk:
        break;
    }
    return buffer;
}

void ComputeBuffer_CUSTOM_InternalSetData(MonoObject* self, MonoArray* data, int elementSize)
{
    ArrayTransfer transfer;
    if (ComputeBuffer* buffer = ResolveArrayTransfer(self, data, elementSize, transfer))
        buffer->SetData(transfer.first, transfer.bytes);
}
void ComputeBuffer_CUSTOM_InternalGetData(MonoObject* self, MonoArray* data, int elementSize)
{
    ArrayTransfer transfer;
    if (ComputeBuffer* buffer = ResolveArrayTransfer(self, data, elementSize, transfer))
        buffer->GetData(transfer.first, transfer.bytes);
}
// Null managed objects pass null; nothing is raised.
void ComputeBuffer_CUSTOM_CopyCount(MonoObject* source, MonoObject* destination, int destinationOffset)
{
    ComputeBuffer::CopyCount(ComputeBufferArg(source).GetPtr(), ComputeBufferArg(destination).GetPtr(),
                             static_cast<unsigned>(destinationOffset));
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportOrvikEngineComputeShader()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.ComputeShader::FindKernel", ICALL(ComputeShader_CUSTOM_FindKernel)},
        {"OrvikEngine.ComputeShader::SetFloat", ICALL(ComputeShader_CUSTOM_SetFloat)},
        {"OrvikEngine.ComputeShader::SetInt", ICALL(ComputeShader_CUSTOM_SetInt)},
        {"OrvikEngine.ComputeShader::INTERNAL_CALL_SetVector", ICALL(ComputeShader_CUSTOM_INTERNAL_CALL_SetVector)},
        {"OrvikEngine.ComputeShader::Internal_SetFloats", ICALL(ComputeShader_CUSTOM_Internal_SetFloats)},
        {"OrvikEngine.ComputeShader::Internal_SetInts", ICALL(ComputeShader_CUSTOM_Internal_SetInts)},
        {"OrvikEngine.ComputeShader::SetTexture", ICALL(ComputeShader_CUSTOM_SetTexture)},
        {"OrvikEngine.ComputeShader::SetBuffer", ICALL(ComputeShader_CUSTOM_SetBuffer)},
        {"OrvikEngine.ComputeShader::Dispatch", ICALL(ComputeShader_CUSTOM_Dispatch)},
        {"OrvikEngine.ComputeBuffer::InitBuffer", ICALL(ComputeBuffer_CUSTOM_InitBuffer)},
        {"OrvikEngine.ComputeBuffer::DestroyBuffer", ICALL(ComputeBuffer_CUSTOM_DestroyBuffer)},
        {"OrvikEngine.ComputeBuffer::get_count", ICALL(ComputeBuffer_Get_Custom_PropCount)},
        {"OrvikEngine.ComputeBuffer::get_stride", ICALL(ComputeBuffer_Get_Custom_PropStride)},
        {"OrvikEngine.ComputeBuffer::InternalSetData", ICALL(ComputeBuffer_CUSTOM_InternalSetData)},
        {"OrvikEngine.ComputeBuffer::InternalGetData", ICALL(ComputeBuffer_CUSTOM_InternalGetData)},
        {"OrvikEngine.ComputeBuffer::CopyCount", ICALL(ComputeBuffer_CUSTOM_CopyCount)},
    };
    static_assert(std::size(s_InternalCalls) == 16, "9 compute-shader and 7 compute-buffer members");
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
