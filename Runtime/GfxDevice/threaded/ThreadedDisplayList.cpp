/*
 * Turns recorded device calls into lists that replay with fresh shader values. A recording context
 * gathers the bytes, the places to patch and the lists called; the list built from it copies the
 * first two and takes over the references to the third. A call either writes the list's pointer
 * and a block of current values into the command stream, to be read back in the same order, or
 * patches the recorded bytes in place and replays at once. The caller then updates its own device
 * state from a separate small copy of the data. The call stack gives each nesting depth its own
 * view and settles the list references when replays return.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/TexEnv.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Calls of one list whose references the render thread holds at most.
const int32_t kMaxHeldCalls = 1 << 16;

// Sizes and stream alignments of the entries of a patch-value block.
const uint32_t kFloatSize = 4;
const uint32_t kVectorSize = 16;
const uint32_t kMatrixSize = 64;
const uint32_t kTexEnvSize = 16;
// A buffer id always takes 8 bytes in the stream, whatever the size of the id; kBufferSize is the
// part of the slot that holds it and is copied into the list's data.
const uint32_t kBufferSlotSize = 8;
const uint32_t kBufferSize = sizeof(ComputeBufferID);

static_assert(sizeof(TexEnvData) == kTexEnvSize, "texture environment entries are 16 bytes");
static_assert(sizeof(Matrix4x4f) == kMatrixSize, "matrix entries are 64 bytes");
static_assert(sizeof(GfxFogParams) == 32, "fog records are 32 bytes");

// The room left is found by subtraction after the offset check, so no sum can wrap. With 100 bytes
// of data, a 16-byte value at offset 84 is stored, and one at offset 88 is dropped without a
// message.
void StoreAt(dynamic_array<uint8_t>& data, size_t offset, const void* value, size_t size)
{
    // Offsets come from the recording of this very data; one past the end
    // would mean a patch that belongs to other data.
    if (offset <= data.size() && size <= data.size() - offset)
        std::memcpy(data.data() + offset, value, size);
}

// Reserves an entry of the block; the offset is noted when the block is
// written into a recording, so that the recording's replays refresh it.
void* WriteEntry(ThreadedStreamBuffer& stream, uint32_t size, uint32_t alignment, size_t& offset, uint32_t& bytes)
{
    // Counts the whole alignment on top of the size, so the total is an estimate that leaves room
    // for padding, not the exact length. A float and a vector count as (4 + 4) + (16 + 4) = 28
    // bytes for 20 bytes of values.
    bytes += size + alignment;
    void* dest = stream.GetWriteDataPointer(size, gfxstream::AlignFor(alignment));
    // Measured from the start of the buffer, not from the block, because that is how patches of a
    // recording address their bytes. An offset also stays right if the buffer is moved later,
    // which a pointer would not.
    offset = static_cast<uint8_t*>(dest) - stream.GetBuffer();
    return dest;
}
} // namespace

// ---- DisplayListContext ----

DisplayListContext::DisplayListContext(ThreadedStreamBuffer* sharedStream)
    : stream(sharedStream), calledLists(kMemGfxThread), m_OwnsStream(sharedStream == nullptr)
{
    if (m_OwnsStream)
        stream = ORVIK_NEW_ALIGNED(ThreadedStreamBuffer, kMemGfxThread, 64)();
}

DisplayListContext::~DisplayListContext()
{
    // Lists still here were not taken over by a finished list, so their references are given back.
    // A shared stream belongs to whoever passed it in and is left alone.
    for (ThreadedDisplayList* list : calledLists)
        list->Release();
    if (m_OwnsStream)
        ORVIK_DELETE(stream, kMemGfxThread);
}

// Sets back only the summary of device state that a finished list hands to the client. The stream,
// the patches and the references to called lists stay; Reset deals with those as well.
void DisplayListContext::ClearState()
{
    recordFailed = false;
    shadersSet = false;
    for (bool& active : shaderStageActive)
        active = false;
    fogOffset = kFogUntouched;
    stencilRefWhenSkipped = 0;
}

void DisplayListContext::Reset()
{
    ClearState();
    // Only a growable stream is emptied; a stream in another mode keeps its contents and position.
    if (stream->GetMode() == ThreadedStreamBuffer::kModeGrowable)
        stream->ResetGrowable();
    patchInfo.Reset();
    for (ThreadedDisplayList* list : calledLists)
        list->Release();
    // Must follow the releases: pointers left in the array would be released a second time by the
    // destructor or the next Reset.
    calledLists.clear();
}

// ---- Patched values ----

float ThreadedDisplayList::PatchFloat(const GfxPatchInfo::Patch& patch, const Kromel::ShaderPassContext& passContext)
{
    // Looked up by name every time: a global value's storage moves when the
    // global sheet grows, so the address noted while recording may be stale.
    Kromel::PropertyLocation location;
    // The location is not looked at here, so whatever GetFloat returns is used, also for a
    // property that was not found. The vector, matrix and buffer lookups choose their own value in
    // that case.
    return Kromel::shaderprops::GetFloat(nullptr, passContext, patch.name, location);
}

Vector4f ThreadedDisplayList::PatchVector(const GfxPatchInfo::Patch& patch, const Kromel::ShaderPassContext& passContext)
{
    Kromel::PropertyLocation location;
    const Vector4f& value = Kromel::shaderprops::GetVector(nullptr, passContext, patch.name, location);
    return location == Kromel::kNotFoundProperty ? Vector4f(0.0f, 0.0f, 0.0f, 0.0f) : value;
}

// A matrix that is not found becomes the identity, not zero. It is returned by value, so the
// result does not depend on the property's storage staying where it is.
Matrix4x4f ThreadedDisplayList::PatchMatrix(const GfxPatchInfo::Patch& patch, const Kromel::ShaderPassContext& passContext)
{
    Kromel::PropertyLocation location;
    const Matrix4x4f& value = Kromel::shaderprops::GetMatrix(nullptr, passContext, patch.name, location);
    if (location == Kromel::kNotFoundProperty)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        return identity;
    }
    return value;
}

TexEnvData ThreadedDisplayList::PatchTexEnv(const GfxPatchInfo::TexEnvPatch& patch)
{
    TexEnvData data;
    // Clearing first gives a null texture environment an all-zero entry, and gives a defined value
    // to each byte that PrepareData does not write, since the whole struct is later copied as raw
    // bytes.
    std::memset(static_cast<void*>(&data), 0, sizeof(data));
    if (patch.texEnv != nullptr)
        patch.texEnv->PrepareData(&data);
    return data;
}

ComputeBufferID ThreadedDisplayList::PatchBuffer(const GfxPatchInfo::Patch& patch, const Kromel::ShaderPassContext& passContext)
{
    Kromel::PropertyLocation location;
    const ComputeBufferID& value = Kromel::shaderprops::GetComputeBuffer(nullptr, passContext, patch.name, location);
    return location == Kromel::kNotFoundProperty ? ComputeBufferID(0) : value;
}

// ---- PatchableData ----

ThreadedDisplayList::PatchableData::PatchableData() : data(kMemDynamicArray) {}

// Writes one entry for each patch in a fixed order: floats, vectors, matrices, texture
// environments, buffers. Nothing in the block says which entry is which, so Patch must read with
// the same order, sizes and alignments; a change to one needs the same change in the other.
// Returns the estimated byte count that WriteEntry adds up.
uint32_t ThreadedDisplayList::PatchableData::WriteParameters(ThreadedStreamBuffer& stream,
                                                             const Kromel::ShaderPassContext& passContext) const
{
    // While the client records, the block lands in the recording: note its
    // entries as patches of the recording too.
    GfxPatchInfo* outer = nullptr;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr && device->IsRecording())
    {
        GfxDeviceClient& client = static_cast<GfxDeviceClient&>(*device);
        // The offsets noted below are relative to this stream's buffer, so they mean something to
        // the recording only when the block is written into the recording's own stream.
        if (&client.GetCurrentCommandQueue() == &stream)
            outer = &client.GetCurrentContext().patchInfo;
    }

    size_t offset = 0;
    uint32_t bytes = 0;
    // Reads offset by reference, so it must run after the WriteEntry call for the same patch;
    // before it, the offset would still be that of the previous entry.
    auto note = [&](GfxPatchInfo::PatchType type, const GfxPatchInfo::Patch& patch)
    {
        if (outer != nullptr)
            outer->AddPatch(type, GfxPatchInfo::Patch{patch.name, patch.source, offset});
    };
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchFloat))
    {
        const float value = PatchFloat(patch, passContext);
        std::memcpy(WriteEntry(stream, kFloatSize, 4, offset, bytes), &value, kFloatSize);
        note(GfxPatchInfo::kPatchFloat, patch);
    }
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchVector))
    {
        const Vector4f value = PatchVector(patch, passContext);
        std::memcpy(WriteEntry(stream, kVectorSize, 4, offset, bytes), &value, kVectorSize);
        note(GfxPatchInfo::kPatchVector, patch);
    }
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchMatrix))
    {
        const Matrix4x4f value = PatchMatrix(patch, passContext);
        std::memcpy(WriteEntry(stream, kMatrixSize, 4, offset, bytes), &value, kMatrixSize);
        note(GfxPatchInfo::kPatchMatrix, patch);
    }
    for (const GfxPatchInfo::TexEnvPatch& patch : patchInfo.GetTexEnvPatches())
    {
        const TexEnvData value = PatchTexEnv(patch);
        std::memcpy(WriteEntry(stream, kTexEnvSize, 8, offset, bytes), &value, kTexEnvSize);
        if (outer != nullptr)
            outer->AddTexEnvPatch(GfxPatchInfo::TexEnvPatch{patch.texEnv, patch.texDim, offset});
    }
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchBuffer))
    {
        // The slot starts as zeros so that the bytes behind the id, if the id is shorter than 8
        // bytes, are defined when the whole slot is copied.
        uint8_t slot[kBufferSlotSize] = {};
        const ComputeBufferID value = PatchBuffer(patch, passContext);
        std::memcpy(slot, &value, kBufferSize);
        std::memcpy(WriteEntry(stream, kBufferSlotSize, 8, offset, bytes), slot, kBufferSlotSize);
        note(GfxPatchInfo::kPatchBuffer, patch);
    }
    return bytes;
}

// Reads the block that WriteParameters wrote and stores each value at its patch's offset in the
// data. With discard the entries are still read, so the stream ends up at the next command, but
// the data keeps its earlier values.
void ThreadedDisplayList::PatchableData::Patch(ThreadedStreamBuffer& stream, bool discard)
{
    auto read = [&](size_t patchOffset, uint32_t size, uint32_t alignment, uint32_t used)
    {
        const void* value = stream.GetReadDataPointer(size, gfxstream::AlignFor(alignment));
        if (value != nullptr && !discard)
            StoreAt(data, patchOffset, value, used);
    };
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchFloat))
        read(patch.patchOffset, kFloatSize, 4, kFloatSize);
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchVector))
        read(patch.patchOffset, kVectorSize, 4, kVectorSize);
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchMatrix))
        read(patch.patchOffset, kMatrixSize, 4, kMatrixSize);
    for (const GfxPatchInfo::TexEnvPatch& patch : patchInfo.GetTexEnvPatches())
        read(patch.patchOffset, kTexEnvSize, 8, kTexEnvSize);
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchBuffer))
        read(patch.patchOffset, kBufferSlotSize, 8, kBufferSize);
}

// Looks the values up and stores them directly, with no stream between. Each value goes to its own
// offset, so the order of the types does not matter here as it does for the block.
void ThreadedDisplayList::PatchableData::PatchImmediate(const Kromel::ShaderPassContext& passContext)
{
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchFloat))
    {
        const float value = PatchFloat(patch, passContext);
        StoreAt(data, patch.patchOffset, &value, kFloatSize);
    }
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchVector))
    {
        const Vector4f value = PatchVector(patch, passContext);
        StoreAt(data, patch.patchOffset, &value, kVectorSize);
    }
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchMatrix))
    {
        const Matrix4x4f value = PatchMatrix(patch, passContext);
        StoreAt(data, patch.patchOffset, &value, kMatrixSize);
    }
    for (const GfxPatchInfo::TexEnvPatch& patch : patchInfo.GetTexEnvPatches())
    {
        const TexEnvData value = PatchTexEnv(patch);
        StoreAt(data, patch.patchOffset, &value, kTexEnvSize);
    }
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchBuffer))
    {
        const ComputeBufferID value = PatchBuffer(patch, passContext);
        StoreAt(data, patch.patchOffset, &value, kBufferSize);
    }
}

// ---- ThreadedDisplayList ----

ThreadedDisplayList::ThreadedDisplayList(const void* data, uint32_t size, DisplayListContext& context)
    : m_ReplayOps(kMemGfxThread), m_ShadersSet(context.shadersSet), m_FogOffset(context.fogOffset),
      m_StencilRefWhenSkipped(context.stencilRefWhenSkipped), m_CalledLists(kMemGfxThread)
{
    m_ThreadedData.data.resize_uninitialized(size);
    if (size > 0)
        std::memcpy(m_ThreadedData.data.data(), data, size);
    m_ThreadedData.patchInfo = context.patchInfo;
    m_ThreadedPatched = m_ThreadedData.patchInfo.GetPatchCount() != 0;
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_ShaderStageActive[i] = context.shaderStageActive[i];
    // The references the recording took of the lists it called are this
    // list's from now on.
    m_CalledLists.swap(context.calledLists);
    // A value of zero or more is an offset into the recorded bytes and is replaced by the record's
    // offset in the client data; the negative marker values stay as they are. This relies on the
    // data and the patches having been filled in above, since CopyClientData reads both.
    if (context.fogOffset >= 0)
        m_FogOffset = CopyClientData(context.fogOffset, static_cast<int>(sizeof(GfxFogParams)));
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    // The recorded bytes hold plain pointers to the lists they call. These references keep those
    // pointers valid for as long as this list can be replayed.
    for (ThreadedDisplayList* list : m_CalledLists)
        list->Release();
}

// Appends a range of the recorded bytes to the client data and returns where it starts there,
// carrying along the patches that begin inside it. For a 32-byte fog record at offset 128 copied
// into empty client data, start is 0 and a patch at 144 moves to 144 - 128 + 0 = 16.
int ThreadedDisplayList::CopyClientData(int offset, int size)
{
    const int start = static_cast<int>(m_ClientData.data.size());
    if (offset < 0 || size < 0 || static_cast<size_t>(offset) + size > m_ThreadedData.data.size())
    {
        ErrorString(Format("Display list range %d+%d lies outside its %u recorded bytes", offset, size, GetSize()));
        return start;
    }
    m_ClientData.data.resize_uninitialized(start + size);
    std::memcpy(m_ClientData.data.data() + start, m_ThreadedData.data.data() + offset, size);
    for (int type = 0; type < GfxPatchInfo::kPatchTypeCount; ++type)
    {
        const GfxPatchInfo::PatchType patchType = static_cast<GfxPatchInfo::PatchType>(type);
        for (const GfxPatchInfo::Patch& patch : m_ThreadedData.patchInfo.GetPatches(patchType))
        {
            if (patch.patchOffset < static_cast<size_t>(offset) || patch.patchOffset >= static_cast<size_t>(offset) + size)
                continue;
            GfxPatchInfo::Patch moved = patch;
            moved.patchOffset = patch.patchOffset - offset + start;
            m_ClientData.patchInfo.AddPatch(patchType, moved);
        }
    }
    return start;
}

// When serializing, the replay happens later, so the recorded bytes are not touched here: the
// values travel in the stream and are stored by the reader. Otherwise the calling thread patches
// the bytes itself and replays before going on.
void ThreadedDisplayList::Call(const Kromel::ShaderPassContext& passContext)
{
    GfxDeviceClient& client = static_cast<GfxDeviceClient&>(GetGfxDevice());
    if (client.IsSerializing())
    {
        // One reference for the reader; a recording keeps it for as long as
        // the list made of it lives.
        AddRef();
        if (client.IsRecording())
            client.GetCurrentContext().calledLists.push_back(this);
        ThreadedStreamBuffer& stream = client.GetCurrentCommandQueue();
        // DisplayListCallStack::Call reads the pointer and then the value block, so these writes
        // must keep this order.
        gfxstream::Write<uint32_t>(stream, kGfxCmd_CallDisplayList);
        gfxstream::Write<ThreadedDisplayList*>(stream, this);
        // A list without patches has an empty block of values.
        const uint32_t parameterBytes = m_ThreadedPatched ? m_ThreadedData.WriteParameters(stream, passContext) : 0;
        // Handed over as the commands it replays would be when written one
        // by one: a render thread on another processor starts on the calls
        // while the rest are written.
        client.CountListCall(16 + parameterBytes, GetSize());
    }
    else
    {
        m_ThreadedData.PatchImmediate(passContext);
        client.GetWorker()->CallImmediate(this);
    }
    UpdateClientDevice(client, passContext);
}

// Brings the client's own record of the device state to what it will be after the replay. It uses
// the client data, which is patched here on each call, so the caller need not read bytes that
// another thread may be patching or replaying.
void ThreadedDisplayList::UpdateClientDevice(GfxDeviceClient& client, const Kromel::ShaderPassContext& passContext)
{
    // Must come before the fog record is read below, or the client would take over the fog values
    // of the previous call.
    if (!m_ClientData.data.empty())
        m_ClientData.PatchImmediate(passContext);
    if (m_FogOffset == DisplayListContext::kFogDisabled)
        client.UpdateFogDisabled();
    else if (m_FogOffset != DisplayListContext::kFogUntouched)
    {
        GfxFogParams fog;
        std::memcpy(&fog, m_ClientData.data.data() + m_FogOffset, sizeof(fog));
        client.UpdateFogEnabled(fog);
    }
    // A list that set no shaders leaves the client's view of the active stages as it was.
    if (m_ShadersSet)
        client.UpdateShadersActive(m_ShaderStageActive);
    client.SetStencilRefWhenStencilWasSkipped(m_StencilRefWhenSkipped);
}

// ---- DisplayListCallStack ----

DisplayListCallStack::DisplayListCallStack(int maxDepth) : m_MaxDepth(maxDepth > 0 ? maxDepth : 0)
{
    // The extra slot keeps the allocation above zero bytes when the depth is 0. It is never filled
    // or used: the indices in use run from 0 to m_MaxDepth - 1.
    m_Views = static_cast<ThreadedStreamBuffer**>(ORVIK_MALLOC(kMemGfxThread, sizeof(ThreadedStreamBuffer*) * (m_MaxDepth + 1)));
    m_Lists = static_cast<ThreadedDisplayList**>(ORVIK_MALLOC(kMemGfxThread, sizeof(ThreadedDisplayList*) * (m_MaxDepth + 1)));
    for (int i = 0; i < m_MaxDepth; ++i)
    {
        m_Views[i] = ORVIK_NEW_ALIGNED(ThreadedStreamBuffer, kMemGfxThread, 64)();
        m_Lists[i] = nullptr;
    }
}

DisplayListCallStack::~DisplayListCallStack()
{
    ReleaseHeld();
    // A list still in a slot is one whose return has not run, so its reference is given back here.
    // Return clears the slot, which keeps a finished list from being released again.
    for (int i = 0; i < m_MaxDepth; ++i)
    {
        if (m_Lists[i] != nullptr)
            m_Lists[i]->Release();
        ORVIK_DELETE(m_Views[i], kMemGfxThread);
    }
    ORVIK_FREE(kMemGfxThread, m_Views);
    ORVIK_FREE(kMemGfxThread, m_Lists);
}

void DisplayListCallStack::Call(GfxDeviceWorker& worker, ThreadedStreamBuffer& stream)
{
    ThreadedDisplayList* list = gfxstream::Read<ThreadedDisplayList*>(stream);
    if (list == nullptr)
    {
        ErrorString("Display list call without a list");
        return;
    }
    // A call met inside a list was recorded there: the recording's reference
    // belongs to the calling list, so each replay takes one of its own.
    if (m_Depth > 0)
        list->AddRef();
    if (m_Depth >= m_MaxDepth)
    {
        ErrorString(Format("Display list calls nested deeper than %d; the call is skipped", m_MaxDepth));
        // The value block follows the pointer in the stream even when the call is skipped, so it
        // has to be read past before the next command. The release then gives back the reference
        // this call came with or took above.
        list->SkipPatch(stream);
        list->Release();
        return;
    }
    list->Patch(stream);
    if (m_Depth == 0)
        m_OuterFromStream = true;
    Replay(worker, list);
}

void DisplayListCallStack::CallImmediate(GfxDeviceWorker& worker, ThreadedDisplayList* list)
{
    // Return gives back one reference for each replay, so this path takes one to match.
    list->AddRef();
    if (m_Depth >= m_MaxDepth)
    {
        ErrorString(Format("Display list calls nested deeper than %d; the call is skipped", m_MaxDepth));
        list->Release();
        return;
    }
    // Only an outermost call sets the flag, as it tells Return how to treat the reference at depth
    // 0. Nested calls leave it alone.
    if (m_Depth == 0)
        m_OuterFromStream = false;
    Replay(worker, list);
}

// Both callers have checked that the depth is below the maximum, so the slot exists. Since each
// depth has its own view, a nested replay does not disturb the read position of the list that
// called it.
void DisplayListCallStack::Replay(GfxDeviceWorker& worker, ThreadedDisplayList* list)
{
    const int depth = m_Depth;
    m_Lists[depth] = list;
    // Raised before the replay because the list's own return command lowers it again, and RunList
    // stops when the depth is back at the value passed in.
    m_Depth = depth + 1;
    worker.RunList(*m_Views[depth], depth, *list);
}

void DisplayListCallStack::Return()
{
    if (m_Depth == 0)
    {
        ErrorString("Display list return outside a display list");
        return;
    }
    const int depth = --m_Depth;
    ThreadedDisplayList* list = m_Lists[depth];
    m_Lists[depth] = nullptr;
    if (list == nullptr)
        return;
    // References of outermost calls from the stream are collected and dropped together. Three
    // calls in a row of one list bring m_HeldCount to 1, 2 and 3, and a single release then drops
    // all three. Another list, or a count that has reached 65536, first releases what is held and
    // starts again at 1.
    if (depth == 0 && m_OuterFromStream)
    {
        // Comparing addresses is enough: while m_Held is set at least one reference is held, so
        // that list is alive and no other can have its address.
        if (list != m_Held || m_HeldCount >= kMaxHeldCalls)
        {
            ReleaseHeld();
            m_Held = list;
        }
        ++m_HeldCount;
        return;
    }
    // Nested and immediate replays took their reference just before running, so it is dropped at
    // once.
    list->Release();
}

void DisplayListCallStack::ReleaseHeld()
{
    if (m_Held == nullptr)
        return;
    ThreadedDisplayList* list = m_Held;
    const int32_t count = m_HeldCount;
    // Cleared before the release, which may destroy the list, so the stack is never left pointing
    // at a list it no longer holds. A second call then finds null and does nothing.
    m_Held = nullptr;
    m_HeldCount = 0;
    list->Release(count);
}
