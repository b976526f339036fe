// Display lists of the device client: the per-level recording state the
// client keeps (DisplayListContext), the recorded list with its patchable
// values (ThreadedDisplayList), and the worker's side of replaying lists,
// nested up to a fixed depth (DisplayListCallStack).
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDeviceClient;
class GfxDeviceWorker;
class ThreadedDisplayList;
class ThreadedStreamBuffer;

// What the client keeps for one recording level: the stream the level writes
// to, the patches noted so far and the results the client mirrors.
struct DisplayListContext
{
    // stream null: the context owns a stream of its own (whose storage the
    // client creates); else it writes to the given one.
    explicit DisplayListContext(ThreadedStreamBuffer* sharedStream = nullptr);
    ~DisplayListContext();
    DisplayListContext(const DisplayListContext&) = delete;
    DisplayListContext& operator=(const DisplayListContext&) = delete;

    // Flags false, fog offset -1, stencil reference 0.
    void ClearState();
    // ClearState, the stream and the patch lists emptied, the lists called
    // while recording released.
    void Reset();

    enum
    {
        kFogUntouched = -1,
        kFogDisabled = -2
    };

    ThreadedStreamBuffer* stream;
    GfxPatchInfo patchInfo;
    bool recordFailed = false;
    bool shadersSet = false;
    bool shaderStageActive[kShaderTypeCount] = {};
    int fogOffset = kFogUntouched;
    int stencilRefWhenSkipped = 0;
    // Lists called while this level recorded: the recording holds one
    // reference to each for as long as the list made of it lives.
    dynamic_array<ThreadedDisplayList*> calledLists;

private:
    bool m_OwnsStream;
};

// One command of a list as the replaying thread runs it once the list has
// been replayed as a stream: the command's id, where its bytes start and end
// in the list's data, and whether the replay reads its values in place
// itself (own: checked against the bytes the stream replay read) or reads
// it from the list's view as the stream replay does. The last one, of id 0,
// marks the end of the data.
struct DisplayListOp
{
    uint32_t command;
    uint32_t position;
    uint32_t end;
    uint32_t own;
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // Recorded bytes and the values to patch into them.
    struct PatchableData
    {
        PatchableData();
        // Writes the current value of every patch into the stream (the
        // block that follows a call command); returns the bytes it took at
        // most.
        uint32_t WriteParameters(ThreadedStreamBuffer& stream, const Kromel::ShaderPassContext& passContext) const;
        // Reads such a block into the data (discard: only consumes it).
        void Patch(ThreadedStreamBuffer& stream, bool discard);
        // Writes the current values straight into the data.
        void PatchImmediate(const Kromel::ShaderPassContext& passContext);

        dynamic_array<uint8_t> data;
        GfxPatchInfo patchInfo;
    };

    ThreadedDisplayList(const void* data, uint32_t size, DisplayListContext& context);
    ~ThreadedDisplayList() override;

    void Call(const Kromel::ShaderPassContext& passContext) override;

    // Render thread: reads one block of patch values into the recorded data
    // (a list without patches has an empty block).
    void Patch(ThreadedStreamBuffer& stream)
    {
        if (m_ThreadedPatched)
            m_ThreadedData.Patch(stream, false);
    }
    // Consumes one block of patch values without using it.
    void SkipPatch(ThreadedStreamBuffer& stream)
    {
        if (m_ThreadedPatched)
            m_ThreadedData.Patch(stream, true);
    }
    // Brings the client's mirrored state up to date (fog, shader stages,
    // stencil reference).
    void UpdateClientDevice(GfxDeviceClient& client, const Kromel::ShaderPassContext& passContext);
    // Appends a range of the recorded data, with its patches, to the data the
    // client reads itself; returns the range's offset there.
    int CopyClientData(int offset, int size);

    const uint8_t* GetData() const { return m_ThreadedData.data.data(); }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_ThreadedData.data.size()); }
    const PatchableData& GetThreadedData() const { return m_ThreadedData; }
    const PatchableData& GetClientData() const { return m_ClientData; }
    int GetFogOffset() const { return m_FogOffset; }

    // How the replaying thread (the one that owns the real device) runs the
    // list: read as a stream the first time; as a stream while noting its
    // commands the second time; from then on through the noted commands
    // (without the view when no command needs it), or on as a stream when
    // the replay reads none of them itself.
    enum ReplayForm : uint8_t
    {
        kReplayFirst,
        kReplayNoting,
        kReplayOps,
        kReplayOpsInPlace,
        kReplayStream
    };
    // Replaying thread only.
    ReplayForm GetReplayForm() const { return m_ReplayForm; }
    void SetReplayForm(ReplayForm form) { m_ReplayForm = form; }
    dynamic_array<DisplayListOp>& GetReplayOps() { return m_ReplayOps; }

    static float PatchFloat(const GfxPatchInfo::Patch& patch, const Kromel::ShaderPassContext& passContext);
    static Vector4f PatchVector(const GfxPatchInfo::Patch& patch, const Kromel::ShaderPassContext& passContext);
    static Matrix4x4f PatchMatrix(const GfxPatchInfo::Patch& patch, const Kromel::ShaderPassContext& passContext);
    static TexEnvData PatchTexEnv(const GfxPatchInfo::TexEnvPatch& patch);
    static ComputeBufferID PatchBuffer(const GfxPatchInfo::Patch& patch, const Kromel::ShaderPassContext& passContext);

private:
    // The count and the table pointer stand on a line of their own: the main
    // thread takes a reference with every call, and the render thread reads
    // the recorded data below with every replay.
    [[maybe_unused]] uint8_t m_CountLinePadding[56];
    PatchableData m_ThreadedData;
    dynamic_array<DisplayListOp> m_ReplayOps;
    ReplayForm m_ReplayForm = kReplayFirst;
    bool m_ThreadedPatched = false;
    PatchableData m_ClientData;
    bool m_ShadersSet;
    bool m_ShaderStageActive[kShaderTypeCount];
    int m_FogOffset;
    int m_StencilRefWhenSkipped;
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
};

// The worker's replay of display lists: one read-only view per allowed
// nesting depth over the data of the list replayed there. A call runs its
// list to the list's return command before the caller's stream goes on.
class DisplayListCallStack
{
public:
    explicit DisplayListCallStack(int maxDepth);
    ~DisplayListCallStack();
    DisplayListCallStack(const DisplayListCallStack&) = delete;
    DisplayListCallStack& operator=(const DisplayListCallStack&) = delete;

    // The call command: reads the list and its patch values from the stream
    // and replays it. A call nested deeper than the maximum depth is logged,
    // its values consumed, its reference dropped and the call skipped.
    void Call(GfxDeviceWorker& worker, ThreadedStreamBuffer& stream);
    // The return command at the end of every list.
    void Return();
    // Replays a list whose values are already patched, on the calling thread.
    void CallImmediate(GfxDeviceWorker& worker, ThreadedDisplayList* list);
    // Drops the references of the calls from the stream that returned since
    // the last time (before the worker signals the client): they are kept
    // while the same list is called again, so that the render thread does
    // not take the count's line back from the writer with every call.
    void ReleaseHeld();

    int GetDepth() const { return m_Depth; }
    int GetMaxDepth() const { return m_MaxDepth; }

private:
    void Replay(GfxDeviceWorker& worker, ThreadedDisplayList* list);

    int m_MaxDepth;
    int m_Depth = 0;
    ThreadedStreamBuffer** m_Views;
    ThreadedDisplayList** m_Lists;
    // The outermost call came from the stream (not CallImmediate).
    bool m_OuterFromStream = false;
    ThreadedDisplayList* m_Held = nullptr;
    int32_t m_HeldCount = 0;
};
