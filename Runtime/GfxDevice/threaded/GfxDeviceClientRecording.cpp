// The device client's side of display lists: starting and ending a
// recording, the recording forms of the calls whose values come from shader
// properties, the state a replayed list hands back, and the client's dynamic
// vertex buffer.
#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

// Moves the client between live calls and recording into a display list, with one context per
// m_RecordDepth and depth 0 for the live stream. BeginRecording makes the next context's stream
// the command queue; the Record functions write their records there and note in patchInfo where
// each property value sits. EndRecording closes the stream with the return command, builds the
// list from it, puts the outer context back and runs the list once. Outside a recording the Record
// functions work out the values at once and make the plain call. The Update functions set the
// client's own copy of fog and shader state.
bool GfxDeviceClient::BeginRecording()
{
    if (m_RecordDepth > 0)
    {
        ErrorString("A display list is already being recorded");
        return false;
    }
    // What the live ring holds so far goes out now: the bytes counted
    // towards the next hand-over are the recording's from here on.
    if (m_Serialize)
        SubmitCommands();
    const DisplayListContext& previous = *m_CurrentContext;
    ++m_RecordDepth;
    m_IsRecording = true;
    // A second recording is refused above, so the depth goes from 0 to 1 here and slot 0 stays the
    // live context.
    m_CurrentContext = &m_DisplayListStack[m_RecordDepth];
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_CurrentContext->shaderStageActive[i] = previous.shaderStageActive[i];
    m_CurrentContext->shadersSet = false;
    m_CurrentContext->stencilRefWhenSkipped = 0;
    m_CommandQueue = m_CurrentContext->stream;
    // Needed without a render thread too, where the calls would otherwise go straight to the
    // device and leave the list empty.
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** outDisplayList, const Kromel::ShaderPassContext& passContext)
{
    if (m_RecordDepth == 0)
    {
        ErrorString("EndRecording without a recording");
        if (outDisplayList != nullptr)
            *outDisplayList = nullptr;
        return false;
    }
    // The worker's replay loop stops when this command lowers the call depth; a list without it is
    // reported as ended without its return.
    WriteCommand(kGfxCmd_EndDisplayList);
    DisplayListContext& context = *m_CurrentContext;
    const bool failed = context.recordFailed;
    ThreadedDisplayList* list =
        ORVIK_NEW(ThreadedDisplayList, kMemGfxThread)(context.stream->GetBuffer(), context.stream->GetCurrentSize(), context);
    context.Reset();
    --m_RecordDepth;
    m_IsRecording = m_RecordDepth > 0;
    // After the recording, commands go on being written only with a render thread and an
    // m_ThreadOwnershipCount of 0; otherwise the client is back to direct calls.
    m_Serialize = m_IsRecording || (m_HasRenderThread && m_ThreadOwnershipCount == 0);
    m_CurrentContext = &m_DisplayListStack[m_RecordDepth];
    m_CommandQueue = m_CurrentContext->stream;
    // The bytes counted so far went into the list and not into the live ring, so the next
    // hand-over counts from 0.
    m_UnsubmittedBytes = 0;
    // Nothing recorded has run yet: the list runs once now.
    list->Call(passContext);
    if (failed)
    {
        // A failed recording has still run its commands once by now; the caller then gets null and
        // false.
        list->Release();
        list = nullptr;
    }
    if (outDisplayList != nullptr)
        *outDisplayList = list;
    else if (list != nullptr)
        list->Release();
    return !failed;
}

void GfxDeviceClient::RecordSetBlendState(const DeviceBlendState* state, const Kromel::FloatVal& alphaRef,
                                          const Kromel::PropertySheet* props, Kromel::ShaderPassContext& passContext)
{
    if (!m_IsRecording)
    {
        SetBlendState(state, alphaRef.Get(props, passContext));
        return;
    }
    WriteCommand(kGfxCmd_SetBlendState);
    WriteValue<const void*>(state);
    float* value = static_cast<float*>(m_CommandQueue->GetWriteDataPointer(sizeof(float), 4));
    // The value's address and the buffer start are both taken after the space was reserved, so
    // they belong to the same buffer even if reserving moved it.
    m_CurrentContext->patchInfo.AddPatchableFloat(alphaRef, *value, m_CommandQueue->GetBuffer(), props, passContext);
}

void GfxDeviceClient::RecordSetFFMaterial(const Kromel::VectorVal& ambient, const Kromel::VectorVal& diffuse,
                                          const Kromel::VectorVal& specular, const Kromel::VectorVal& emissive,
                                          const Kromel::FloatVal& shininess, const Kromel::PropertySheet* props,
                                          Kromel::ShaderPassContext& passContext)
{
    if (!m_IsRecording)
    {
        GfxMaterialParams params;
        params.ambient = ambient.Get(props, passContext);
        params.diffuse = diffuse.Get(props, passContext);
        params.specular = specular.Get(props, passContext);
        params.emissive = emissive.Get(props, passContext);
        params.shininess = shininess.Get(props, passContext);
        SetFFMaterial(params);
        return;
    }
    // Four vectors of 16 bytes and one float: 4 * 16 + 4 = 68. The struct is laid over the
    // stream's bytes, so padding or a new field must stop the build.
    static_assert(sizeof(GfxMaterialParams) == 68, "material records are 68 bytes");
    WriteCommand(kGfxCmd_SetFFMaterial);
    // The record is reserved in one step, so no later write can move the buffer while the five
    // field addresses are in use.
    GfxMaterialParams* params = static_cast<GfxMaterialParams*>(m_CommandQueue->GetWriteDataPointer(sizeof(GfxMaterialParams), 4));
    const void* start = m_CommandQueue->GetBuffer();
    GfxPatchInfo& patches = m_CurrentContext->patchInfo;
    patches.AddPatchableVector(ambient, params->ambient, start, props, passContext);
    patches.AddPatchableVector(diffuse, params->diffuse, start, props, passContext);
    patches.AddPatchableVector(specular, params->specular, start, props, passContext);
    patches.AddPatchableVector(emissive, params->emissive, start, props, passContext);
    patches.AddPatchableFloat(shininess, params->shininess, start, props, passContext);
}

void GfxDeviceClient::RecordSetFFColor(const Kromel::VectorVal& color, const Kromel::PropertySheet* props,
                                       Kromel::ShaderPassContext& passContext)
{
    if (!m_IsRecording)
    {
        const Vector4f c = color.Get(props, passContext);
        SetFFColor(ColorRGBAf(c.x, c.y, c.z, c.w));
        return;
    }
    WriteCommand(kGfxCmd_SetFFColor);
    Vector4f* value = static_cast<Vector4f*>(m_CommandQueue->GetWriteDataPointer(sizeof(Vector4f), 4));
    m_CurrentContext->patchInfo.AddPatchableVector(color, *value, m_CommandQueue->GetBuffer(), props, passContext);
}

void GfxDeviceClient::RecordEnableFFFog(FogMode mode, const Kromel::FloatVal& start, const Kromel::FloatVal& end,
                                        const Kromel::FloatVal& density, const Kromel::VectorVal& color, const Kromel::PropertySheet* props,
                                        Kromel::ShaderPassContext& passContext)
{
    if (!m_IsRecording)
    {
        const Vector4f c = color.Get(props, passContext);
        GfxFogParams fog;
        fog.mode = mode;
        fog.color = ColorRGBAf(c.x, c.y, c.z, c.w);
        fog.start = start.Get(props, passContext);
        fog.end = end.Get(props, passContext);
        fog.density = density.Get(props, passContext);
        EnableFFFog(fog);
        return;
    }
    static_assert(sizeof(GfxFogParams) == 32 && offsetof(GfxFogParams, color) == 4, "fog records are 32 bytes, colour at 4");
    WriteCommand(kGfxCmd_EnableFFFog);
    // The record as bytes: mode, colour at 4, start, end and density at 20, 24 and 28.
    uint8_t* record = static_cast<uint8_t*>(m_CommandQueue->GetWriteDataPointer(sizeof(GfxFogParams), 4));
    const uint8_t* bufferStart = m_CommandQueue->GetBuffer();
    // Kept as an offset and not as a pointer, so it also holds in a copy of the stream's bytes: a
    // record 40 bytes after the start gives 40.
    m_CurrentContext->fogOffset = static_cast<int>(record - bufferStart);
    const int fogMode = mode;
    std::memcpy(record, &fogMode, sizeof(fogMode));
    GfxPatchInfo& patches = m_CurrentContext->patchInfo;
    // The colour's 16 bytes, 4 up to 20 of the record, are handled as a Vector4f; this relies on
    // both types being four floats.
    patches.AddPatchableVector(color, *reinterpret_cast<Vector4f*>(record + offsetof(GfxFogParams, color)), bufferStart, props,
                               passContext);
    patches.AddPatchableFloat(start, *reinterpret_cast<float*>(record + offsetof(GfxFogParams, start)), bufferStart, props, passContext);
    patches.AddPatchableFloat(end, *reinterpret_cast<float*>(record + offsetof(GfxFogParams, end)), bufferStart, props, passContext);
    patches.AddPatchableFloat(density, *reinterpret_cast<float*>(record + offsetof(GfxFogParams, density)), bufferStart, props,
                              passContext);
    // Copied last, so that the client's fog state takes in what the patch calls, which get the
    // fields by reference, have put in the record.
    std::memcpy(&m_FogParams, record, sizeof(GfxFogParams));
}

// Clears the mode alone: colour, start, end and density keep their last values.
void GfxDeviceClient::UpdateFogDisabled()
{
    m_FogParams.mode = 0;
}

void GfxDeviceClient::UpdateFogEnabled(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

// Keeps the client's flags and those of the current context equal; the context's copy is what
// BeginRecording passes on to a new recording.
void GfxDeviceClient::UpdateShadersActive(const bool stages[kShaderTypeCount])
{
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        m_ActiveShaders[i] = stages[i];
        m_CurrentContext->shaderStageActive[i] = stages[i];
    }
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    return ORVIK_NEW(ThreadedDynamicVBO, kMemGfxDevice)(*this);
}
