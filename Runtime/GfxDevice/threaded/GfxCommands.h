// The commands the device client writes and the render-thread worker reads,
// and the client-side objects the commands point to. Writer and reader live
// in one process: payloads hold raw pointers in native byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDeviceCallMacros.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexChannelsInfo.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

// The command ids: those of the device calls in GfxDeviceCalls.h, and those
// that belong to no call.
enum GfxCommand : uint32_t
{
#define GFX_CALL(base, client, send, id, ret, name, qual, ...) GFXCALL_IF_COMMAND(send, kGfxCmd_##name = id, )
#define GFX_STREAM_COMMAND(id, name) kGfxCmd_##name = id,
#include "Runtime/GfxDevice/GfxDeviceCalls.h"

    kGfxCmd_First = 10001,
    kGfxCmd_Last = 10159
};

// The columns of a list line agree: a command id exactly when a command is
// sent, none for a call the client leaves to the base, and a command encoded
// from the line for a call the client only routes.
namespace gfxcall
{
constexpr bool IsConsistentLine(std::string_view client, std::string_view send, unsigned id)
{
    const bool encoded = send.starts_with("REC") || send.starts_with("RT");
    return (send == "NONE") == (id == 0) && (client != "KEEP" || send == "NONE") && (client != "GEN" || encoded);
}
} // namespace gfxcall
#define GFX_CALL(base, client, send, id, ret, name, qual, ...)                                                                             \
    static_assert(gfxcall::IsConsistentLine(#client, #send, id), "GfxDeviceCalls.h: the columns of " #name " disagree");
#include "Runtime/GfxDevice/GfxDeviceCalls.h"

// Client state objects: the description the caller receives, and the real
// device's object once it is made.
template <class Description, class Real> struct ClientDeviceState
{
    Description description;
    const Real* internalState = nullptr;
};
typedef ClientDeviceState<GfxBlendState, DeviceBlendState> ClientDeviceBlendState;
typedef ClientDeviceState<GfxDepthState, DeviceDepthState> ClientDeviceDepthState;
typedef ClientDeviceState<GfxStencilState, DeviceStencilState> ClientDeviceStencilState;
typedef ClientDeviceState<GfxRasterState, DeviceRasterState> ClientDeviceRasterState;

class ThreadedIndexBuffer : public IndexBuffer
{
public:
    void* stagingData = nullptr;
    uint64_t stagingOffset = 0;
    uint64_t stagingSize = 0;
    IndexBuffer* internalBuffer = nullptr;
};

class ThreadedVertexBuffer : public VertexBuffer
{
public:
    void* stagingData = nullptr;
    uint64_t stagingOffset = 0;
    uint64_t stagingSize = 0;
    VertexBuffer* internalBuffer = nullptr;
};

class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    VertexDeclaration* internalDecl = nullptr;
    bool created = false;
};

// A render surface handed out by the client: the caller reads the base
// fields; internalHandle is the real device's surface (null until made, and
// null for the back buffer, which a render-target setup then stands for).
class ClientDeviceRenderSurface : public RenderSurfaceBase
{
public:
    RenderSurfaceBase* internalHandle = nullptr;
    int dimension = 2;
    int depthFormat = 0;
    // 0 contents not needed, 1 cleared, 2 drawn into, 3 left holding drawn
    // contents when the render target changed.
    int loadState = 0;
};

namespace Kromel
{
struct TextureBinding;
}

struct ClientDeviceTextureCombiners
{
    ClientDeviceTextureCombiners() = default;
    ClientDeviceTextureCombiners(const ClientDeviceTextureCombiners&) = delete;
    ClientDeviceTextureCombiners& operator=(const ClientDeviceTextureCombiners&) = delete;
    ~ClientDeviceTextureCombiners()
    {
        if (bindings != nullptr)
            ORVIK_FREE(kMemGfxThread, bindings);
    }

    TextureCombinersHandle internalHandle;
    // A copy of the caller's bindings, owned here: the shader pass that asked
    // may be destroyed before the render thread creates the real combiners.
    Kromel::TextureBinding* bindings = nullptr;
    int count = 0;
};

struct ClientDeviceComputeProgram
{
    ComputeProgramHandle internalHandle;
};

struct ClientDeviceConstantBuffer
{
    ConstantBufferHandle internalHandle;
    uint32_t size = 0;
};

struct ThreadedGPUSkinPoseBuffer
{
    void* internalBuffer = nullptr;
    uint32_t boneCount = 0;
};

// Local tables the reader and the direct road fill from counts given by
// callers or the stream hold at most this many entries.
const unsigned kGfxMaxLocalTableEntries = 16;

class CreateGpuProgramOutput;
class GpuProgram;
class GpuProgramParameters;
class ImageReference;
struct GeometryJobInstruction;

// Payload records of the commands that carry more than a value or two. The
// writer stores each whole (8-byte aligned when it holds pointers), the
// reader takes it from the same place.
namespace gfxcmd
{
struct UploadTexture2D
{
    TextureID texture;
    int dimension, dataSize, width, height, format, mipCount;
    uint32_t uploadFlags;
    int usageMode, colorSpace;
    uint32_t hasData;
};
struct UploadTextureSubData2D
{
    TextureID texture;
    int dataSize, mipLevel, x, y, width, height, format, colorSpace;
    uint32_t hasData;
};
struct UploadTextureCube
{
    TextureID texture;
    int dataSize, faceDataSize, size, format, mipCount;
    uint32_t uploadFlags;
    int colorSpace;
    uint32_t hasData;
};
struct UploadTexture3D
{
    TextureID texture;
    int dataSize, width, height, depth, format, mipCount;
    uint32_t uploadFlags;
    uint32_t hasData;
};
struct CreateSparseTexture
{
    TextureID texture;
    int width, height, format, mipCount, colorSpace;
    int* tileWidth;
    int* tileHeight;
};
struct UploadSparseTextureTile
{
    TextureID texture;
    int tileX, tileY, mip, dataSize, pitch;
    uint32_t hasData;
};
struct CreateRenderColorSurface
{
    ClientDeviceRenderSurface* surface;
    TextureID texture;
    int width, height, samples, depth, dimension, format;
    uint32_t createFlags;
};
struct CreateRenderDepthSurface
{
    ClientDeviceRenderSurface* surface;
    TextureID texture;
    int width, height, samples, dimension, depthFormat;
    uint32_t createFlags;
};
struct ReadbackImage
{
    ImageReference* image;
    int left, bottom, width, height, destX, destY;
    bool* result;
};
struct CreateGpuProgram
{
    const char* source;
    CreateGpuProgramOutput* output;
    GpuProgram** result;
};
struct SetShaders
{
    GpuProgram* programs[6];
    const GpuProgramParameters* params[6];
    int sizes[6];
};
// The draw's 64-byte record; its streams and ranges follow.
struct DrawBuffers
{
    ThreadedIndexBuffer* indexBuffer;
    int streamCount, rangeCount;
    ThreadedVertexDeclaration* declaration;
    ChannelAssigns channels;
    uint32_t unused;
};
static_assert(sizeof(DrawBuffers) == 64 && offsetof(DrawBuffers, channels) == 24, "the draw record's layout");
struct ScheduleGeometryJobs
{
    void* jobFunction;
    uint32_t count;
};
struct ConstantBufferEntry
{
    ClientDeviceConstantBuffer* buffer;
    uint32_t size, offset;
    int bindPoint;
};
} // namespace gfxcmd

// Byte-level helpers shared by writer and reader: every value takes a
// multiple of 4 bytes; pointers and 64-bit values start on 8 bytes.
#if defined(__GNUC__)
#define GFXSTREAM_INLINE inline __attribute__((always_inline))
#else
#define GFXSTREAM_INLINE inline
#endif

namespace gfxstream
{
GFXSTREAM_INLINE uint32_t AlignFor(uint32_t alignment)
{
    return alignment > 4 ? alignment : 4;
}

template <class T> GFXSTREAM_INLINE void Write(ThreadedStreamBuffer& stream, const T& value, uint32_t alignment = alignof(T) >= 8 ? 8 : 4)
{
    std::memcpy(stream.GetWriteDataPointer(sizeof(T), AlignFor(alignment)), &value, sizeof(T));
}

template <class T> GFXSTREAM_INLINE T Read(ThreadedStreamBuffer& stream, uint32_t alignment = alignof(T) >= 8 ? 8 : 4)
{
    T value{};
    if (const void* p = stream.GetReadDataPointer(sizeof(T), AlignFor(alignment)))
        std::memcpy(&value, p, sizeof(T));
    return value;
}

// The chunk size of a block streamed through a threaded ring: 1/256 of the
// ring, at least 4 KiB. Larger chunks mean fewer hand-overs per large block
// while the ring still holds many of them. Writer and reader share the ring,
// so both sides compute the same value.
GFXSTREAM_INLINE uint32_t StreamedChunkSize(const ThreadedStreamBuffer& stream)
{
    const uint32_t chunk = stream.GetBufferSize() / 256;
    return chunk > 4096 ? chunk & ~3u : 4096;
}

// A record read in place; null past the end of a non-threaded stream.
template <class T> GFXSTREAM_INLINE const T* ReadInPlace(ThreadedStreamBuffer& stream, uint32_t alignment = alignof(T) >= 8 ? 8 : 4)
{
    return static_cast<const T*>(stream.GetReadDataPointer(sizeof(T), AlignFor(alignment)));
}
// Lays out values from a position by the rules of Write, into memory
// reserved with ThreadedStreamBuffer::TryReserveContiguous.
struct ContiguousWriter
{
    uint8_t* buffer;
    uint32_t position;
    template <class T> GFXSTREAM_INLINE void Put(const T& value, uint32_t alignment = alignof(T) >= 8 ? 8 : 4)
    {
        const uint32_t align = AlignFor(alignment);
        position = (position + align - 1) & ~(align - 1);
        std::memcpy(buffer + position, &value, sizeof(T));
        position += (static_cast<uint32_t>(sizeof(T)) + align - 1) & ~(align - 1);
    }
    GFXSTREAM_INLINE void PutBytes(const void* data, uint32_t size)
    {
        std::memcpy(buffer + position, data, size);
        position += (size + 3) & ~3u;
    }
    // Room for a record the caller fills field by field.
    GFXSTREAM_INLINE uint8_t* Reserve(uint32_t size, uint32_t alignment)
    {
        const uint32_t align = AlignFor(alignment);
        position = (position + align - 1) & ~(align - 1);
        uint8_t* at = buffer + position;
        position += (size + align - 1) & ~(align - 1);
        return at;
    }
};

// The same rules over a stream, for writers that could not reserve contiguous
// memory.
struct StreamWriter
{
    ThreadedStreamBuffer& stream;
    template <class T> GFXSTREAM_INLINE void Put(const T& value, uint32_t alignment = alignof(T) >= 8 ? 8 : 4)
    {
        Write<T>(stream, value, alignment);
    }
};

// A value read in place (it stays valid until the read space is released);
// a zero value past the end of a stream that is not threaded.
template <class T> GFXSTREAM_INLINE const T& ReadRef(ThreadedStreamBuffer& stream, uint32_t alignment)
{
    if (const void* p = stream.GetReadDataPointer(sizeof(T), AlignFor(alignment)))
        return *static_cast<const T*>(p);
    static const T zero{};
    return zero;
}

// Takes values by the rules of Write from a position, in memory the reader
// found handed over with ThreadedStreamBuffer::TryReadContiguous; each value
// is read in place.
struct ContiguousReader
{
    const uint8_t* buffer;
    uint32_t position;
    template <class T> GFXSTREAM_INLINE const T& Get(uint32_t alignment)
    {
        const uint32_t align = AlignFor(alignment);
        position = (position + align - 1) & ~(align - 1);
        const T* value = reinterpret_cast<const T*>(buffer + position);
        position += (static_cast<uint32_t>(sizeof(T)) + align - 1) & ~(align - 1);
        return *value;
    }
};

// The same over a stream, value by value (waiting for the writer as needed).
struct StreamReader
{
    ThreadedStreamBuffer& stream;
    template <class T> GFXSTREAM_INLINE const T& Get(uint32_t alignment) { return ReadRef<T>(stream, alignment); }
};

// Runs read(reader) over the next maxBytes of the stream: in place with one
// bounds check when they are all handed over, else value by value.
template <class Body> GFXSTREAM_INLINE void ReadCommand(ThreadedStreamBuffer& stream, uint32_t maxBytes, Body&& read)
{
    uint32_t position;
    if (const uint8_t* buffer = stream.TryReadContiguous(maxBytes, position))
    {
        ContiguousReader in{buffer, position};
        read(in);
        stream.CommitRead(in.position);
        return;
    }
    StreamReader in{stream};
    read(in);
}

// Gives the read space back to the writer once at least minBytes were read
// since the last time (and always before the reader waits for data), so that
// frequent small commands do not each publish; true when it gave it back.
const uint32_t kReleaseBatchBytes = 4096;
GFXSTREAM_INLINE bool ReleaseReadBatched(ThreadedStreamBuffer& stream, uint32_t minBytes = kReleaseBatchBytes)
{
    if (stream.GetUnreleasedReadBytes() < minBytes)
        return false;
    stream.ReadReleaseData();
    return true;
}
} // namespace gfxstream

// How a command of GfxDeviceCalls.h carries each parameter. A parameter's
// encoding is chosen by its type, or by the kind its list entry names where
// the type alone does not tell:
namespace gfxcall
{
struct Align8;         // a plain value that starts on 8 bytes
struct Surface;        // RenderSurfaceHandle: the client's ClientDeviceRenderSurface
struct ComputeProgram; // ComputeProgramHandle: the client's ClientDeviceComputeProgram
struct ComputeBuffer;  // ComputeBufferID in a 64-bit slot
struct PoseBuffer;     // void*: the client's ThreadedGPUSkinPoseBuffer
struct Optional;       // const T*: a 32-bit flag, then the value when not null

// For a parameter of type T (Value: T without const and reference):
//   kMaxBytes     the most bytes it takes in the stream, alignment included
//   Write(out, v) the client writes it (client objects as the client's own)
//   Real(v)       what the client's direct call hands the real device
//   Read(in)      what the worker hands the real device, read back in place
//                 where the real device takes the value as it was written
//                 (in: a gfxstream ContiguousReader or StreamReader)
template <class Value, class Kind> struct ArgOf;
template <class T, class Kind = void> struct Arg : ArgOf<std::remove_cvref_t<T>, Kind>
{
};

// One value of type Wire in the stream: 4-byte slots, 8-aligned when it
// holds 8-byte members (or when asked to).
template <class Wire, uint32_t Alignment = (alignof(Wire) >= 8 ? 8 : 4)> struct WireSlot
{
    static_assert(std::is_trivially_copyable_v<Wire> && alignof(Wire) <= 8, "commands carry plain values");
    using WireType = Wire;
    static constexpr uint32_t kAlign = Alignment;
    static constexpr uint32_t kMaxBytes = (kAlign - 4) + ((static_cast<uint32_t>(sizeof(Wire)) + kAlign - 1) & ~(kAlign - 1));
    template <class Out> static GFXSTREAM_INLINE void Put(Out& out, const Wire& wire) { out.Put(wire, kAlign); }
    template <class In> static GFXSTREAM_INLINE const Wire& Get(In& in) { return in.template Get<Wire>(kAlign); }
};

// A value the real device takes by reference (and may change): a copy the
// call may bind to.
template <class T> struct Held
{
    T value;
    operator T&() { return value; }
};

// Values that cross as they are.
template <class V, uint32_t Alignment> struct PlainArg : WireSlot<V, Alignment>
{
    using Value = V;
    template <class Out> static GFXSTREAM_INLINE void Write(Out& out, const V& v) { PlainArg::Put(out, v); }
    static GFXSTREAM_INLINE const V& Real(const V& v) { return v; }
    template <class In> static GFXSTREAM_INLINE const V& Read(In& in) { return PlainArg::Get(in); }
};
template <class V> struct ArgOf<V, void> : PlainArg<V, (alignof(V) >= 8 ? 8 : 4)>
{
};
template <class V> struct ArgOf<V, Align8> : PlainArg<V, 8>
{
};

// A bool as a 32-bit 0 or 1.
template <> struct ArgOf<bool, void> : WireSlot<uint32_t>
{
    using Value = bool;
    template <class Out> static GFXSTREAM_INLINE void Write(Out& out, bool v) { Put(out, v ? 1u : 0u); }
    static GFXSTREAM_INLINE bool Real(bool v) { return v; }
    template <class In> static GFXSTREAM_INLINE bool Read(In& in) { return Get(in) != 0; }
};

// Texture and compute-buffer ids in 64-bit slots.
template <> struct ArgOf<TextureID, void> : WireSlot<int64_t>
{
    using Value = TextureID;
    template <class Out> static GFXSTREAM_INLINE void Write(Out& out, TextureID v) { Put(out, v.m_ID); }
    static GFXSTREAM_INLINE TextureID Real(TextureID v) { return v; }
    template <class In> static GFXSTREAM_INLINE TextureID Read(In& in) { return TextureID(static_cast<int>(Get(in))); }
};
template <> struct ArgOf<ComputeBufferID, ComputeBuffer> : WireSlot<uint64_t>
{
    using Value = ComputeBufferID;
    template <class Out> static GFXSTREAM_INLINE void Write(Out& out, ComputeBufferID v) { Put(out, v); }
    static GFXSTREAM_INLINE ComputeBufferID Real(ComputeBufferID v) { return v; }
    template <class In> static GFXSTREAM_INLINE ComputeBufferID Read(In& in) { return static_cast<ComputeBufferID>(Get(in)); }
};

// Client objects: the command carries the client's object, the real device
// gets the real object it stands for (null for none).
template <class R, class Client> struct StateArg : WireSlot<const Client*>
{
    using Value = const R*;
    template <class Out> static GFXSTREAM_INLINE void Write(Out& out, const R* v)
    {
        StateArg::Put(out, reinterpret_cast<const Client*>(v));
    }
    static GFXSTREAM_INLINE const R* RealOf(const Client* c) { return c != nullptr ? c->internalState : nullptr; }
    static GFXSTREAM_INLINE const R* Real(const R* v) { return RealOf(reinterpret_cast<const Client*>(v)); }
    template <class In> static GFXSTREAM_INLINE const R* Read(In& in) { return RealOf(StateArg::Get(in)); }
};
template <> struct ArgOf<const DeviceBlendState*, void> : StateArg<DeviceBlendState, ClientDeviceBlendState>
{
};
template <> struct ArgOf<const DeviceDepthState*, void> : StateArg<DeviceDepthState, ClientDeviceDepthState>
{
};
template <> struct ArgOf<const DeviceStencilState*, void> : StateArg<DeviceStencilState, ClientDeviceStencilState>
{
};
template <> struct ArgOf<const DeviceRasterState*, void> : StateArg<DeviceRasterState, ClientDeviceRasterState>
{
};

template <> struct ArgOf<RenderSurfaceHandle, Surface> : WireSlot<ClientDeviceRenderSurface*>
{
    using Value = RenderSurfaceHandle;
    static GFXSTREAM_INLINE ClientDeviceRenderSurface* ClientOf(RenderSurfaceHandle v)
    {
        return static_cast<ClientDeviceRenderSurface*>(static_cast<RenderSurfaceBase*>(v.object));
    }
    static GFXSTREAM_INLINE RenderSurfaceHandle RealOf(const ClientDeviceRenderSurface* c)
    {
        return RenderSurfaceHandle(c != nullptr ? c->internalHandle : nullptr);
    }
    template <class Out> static GFXSTREAM_INLINE void Write(Out& out, RenderSurfaceHandle v) { Put(out, ClientOf(v)); }
    static GFXSTREAM_INLINE Held<RenderSurfaceHandle> Real(RenderSurfaceHandle v) { return {RealOf(ClientOf(v))}; }
    template <class In> static GFXSTREAM_INLINE RenderSurfaceHandle Read(In& in) { return RealOf(Get(in)); }
};

template <> struct ArgOf<ComputeProgramHandle, ComputeProgram> : WireSlot<const ClientDeviceComputeProgram*>
{
    using Value = ComputeProgramHandle;
    static GFXSTREAM_INLINE const ClientDeviceComputeProgram* ClientOf(ComputeProgramHandle v)
    {
        return static_cast<const ClientDeviceComputeProgram*>(v.object);
    }
    static GFXSTREAM_INLINE ComputeProgramHandle RealOf(const ClientDeviceComputeProgram* c)
    {
        return c != nullptr ? c->internalHandle : ComputeProgramHandle();
    }
    template <class Out> static GFXSTREAM_INLINE void Write(Out& out, ComputeProgramHandle v) { Put(out, ClientOf(v)); }
    static GFXSTREAM_INLINE ComputeProgramHandle Real(ComputeProgramHandle v) { return RealOf(ClientOf(v)); }
    template <class In> static GFXSTREAM_INLINE ComputeProgramHandle Read(In& in) { return RealOf(Get(in)); }
};

template <> struct ArgOf<VertexBuffer*, void> : WireSlot<const ThreadedVertexBuffer*>
{
    using Value = VertexBuffer*;
    static GFXSTREAM_INLINE VertexBuffer* RealOf(const ThreadedVertexBuffer* c) { return c != nullptr ? c->internalBuffer : nullptr; }
    template <class Out> static GFXSTREAM_INLINE void Write(Out& out, VertexBuffer* v)
    {
        Put(out, static_cast<const ThreadedVertexBuffer*>(v));
    }
    static GFXSTREAM_INLINE VertexBuffer* Real(VertexBuffer* v) { return RealOf(static_cast<const ThreadedVertexBuffer*>(v)); }
    template <class In> static GFXSTREAM_INLINE VertexBuffer* Read(In& in) { return RealOf(Get(in)); }
};

// A vertex declaration the client made: the real one it stands for.
template <> struct ArgOf<VertexDeclaration*, void> : WireSlot<const ThreadedVertexDeclaration*>
{
    using Value = VertexDeclaration*;
    static GFXSTREAM_INLINE VertexDeclaration* RealOf(const ThreadedVertexDeclaration* c)
    {
        return c != nullptr ? c->internalDecl : nullptr;
    }
    template <class Out> static GFXSTREAM_INLINE void Write(Out& out, VertexDeclaration* v)
    {
        Put(out, static_cast<const ThreadedVertexDeclaration*>(v));
    }
    static GFXSTREAM_INLINE VertexDeclaration* Real(VertexDeclaration* v)
    {
        return RealOf(static_cast<const ThreadedVertexDeclaration*>(v));
    }
    template <class In> static GFXSTREAM_INLINE VertexDeclaration* Read(In& in) { return RealOf(Get(in)); }
};

// A vertex stream over a client vertex buffer.
template <> struct ArgOf<VertexStreamSource, void> : WireSlot<VertexStreamSource>
{
    using Value = VertexStreamSource;
    static GFXSTREAM_INLINE VertexStreamSource RealOf(const VertexStreamSource& client)
    {
        VertexStreamSource real;
        real.buffer = ArgOf<VertexBuffer*, void>::Real(client.buffer);
        real.stride = client.stride;
        return real;
    }
    template <class Out> static GFXSTREAM_INLINE void Write(Out& out, const VertexStreamSource& v) { Put(out, v); }
    static GFXSTREAM_INLINE VertexStreamSource Real(const VertexStreamSource& v) { return RealOf(v); }
    template <class In> static GFXSTREAM_INLINE VertexStreamSource Read(In& in) { return RealOf(Get(in)); }
};

template <> struct ArgOf<void*, PoseBuffer> : WireSlot<const ThreadedGPUSkinPoseBuffer*>
{
    using Value = void*;
    static GFXSTREAM_INLINE void* RealOf(const ThreadedGPUSkinPoseBuffer* c) { return c != nullptr ? c->internalBuffer : nullptr; }
    template <class Out> static GFXSTREAM_INLINE void Write(Out& out, void* v)
    {
        Put(out, static_cast<const ThreadedGPUSkinPoseBuffer*>(v));
    }
    static GFXSTREAM_INLINE void* Real(void* v) { return RealOf(static_cast<const ThreadedGPUSkinPoseBuffer*>(v)); }
    template <class In> static GFXSTREAM_INLINE void* Read(In& in) { return RealOf(Get(in)); }
};

// A value or null: a 32-bit flag, then the value when there is one; the
// worker passes a pointer to the value in the stream.
template <class T> struct ArgOf<const T*, Optional>
{
    using Value = const T*;
    using Inner = ArgOf<T, void>;
    static constexpr uint32_t kMaxBytes = 4 + Inner::kMaxBytes;
    template <class Out> static GFXSTREAM_INLINE void Write(Out& out, const T* v)
    {
        out.Put(v != nullptr ? 1u : 0u, 4);
        if (v != nullptr)
            Inner::Write(out, *v);
    }
    static GFXSTREAM_INLINE const T* Real(const T* v) { return v; }
    template <class In> static GFXSTREAM_INLINE const T* Read(In& in)
    {
        return in.template Get<uint32_t>(4) != 0 ? &Inner::Read(in) : nullptr;
    }
};
} // namespace gfxcall
