// The real-time GI kit as the engine calls it: the kit's memory allocator,
// the stream interface the engine implements, the baked data records with
// their readers and deleters, and the queries on loaded records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Geo
{
// Where the kit's memory comes from. Allocate answers null when it cannot.
class IMemoryAllocator
{
public:
    virtual ~IMemoryAllocator() {}
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Free(void* block) = 0;
};

// The C library's heap.
class AnsiAllocator : public IMemoryAllocator
{
public:
    void* Allocate(size_t size, size_t alignment) override;
    void Free(void* block) override;
};

// Installs the allocator every later allocation goes through; null installs
// the C library's heap again. A block is freed by the allocator that made it,
// so the allocator is changed only while the kit holds no memory.
void SetMemoryAllocator(IMemoryAllocator* allocator);
IMemoryAllocator& GetMemoryAllocator();
// A block of `size` bytes aligned to `alignment` (a power of two, at least
// the pointer size), or null; size 0 gives null.
void* AlignedMalloc(size_t size, size_t alignment);
// Null is accepted.
void AlignedFree(void* block);

struct GeoGuid
{
    uint64_t A = 0;
    uint64_t B = 0;
    bool operator==(const GeoGuid& o) const { return A == o.A && B == o.B; }
    bool operator!=(const GeoGuid& o) const { return !(*this == o); }
    // Every bit set: no object.
    static const GeoGuid Invalid;
};

// A byte stream the kit reads its records from and writes them to. Sizes are
// in elements: `count` elements of `size` bytes; the result is the number of
// whole elements transferred.
class IGeoStream
{
public:
    virtual ~IGeoStream() {}
    virtual size_t Write(const void* data, size_t size, size_t count) = 0;
    virtual size_t Read(void* data, size_t size, size_t count) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetPosition(uint64_t position) = 0;
    virtual bool IsEof() const = 0;
    virtual bool IsOk() const = 0;
};
} // namespace Geo

namespace Enlighten
{
// The solver a record was built for, as its data blocks record it.
enum eSolverType
{
    kSolverReference = 0,
    kSolverSse = 1,
    kSolver360 = 2,
    kSolverPs3 = 3,
    kSolverWiu = 4,
    kSolverNeo = 5,
    kSolverTypeCount = 6
};

// The leading word of every record file, and each kind's format version.
const uint32_t kRecordMagic = 0xAD105174u;
const uint32_t kInputWorkspaceVersion = 15;
const uint32_t kRadSystemCoreVersion = 32;
const uint32_t kRadProbeSetCoreVersion = 27;
const uint32_t kRadCubeMapCoreVersion = 7;
const uint32_t kTextureAlbedoWorkspaceMaterialDataVersion = 3;

// Every optional block of a kind, for the section mask of its reader.
const uint32_t kAllSections = 0xFFFFFFFFu;

// One data block as stored: a field of the kit, the solver it was built for
// and the payload. `data` (16-byte aligned, from the kit allocator) is null
// for a block that was stepped over or has no payload; `length` stays as the
// file gave it.
struct DataBlock
{
    uint16_t kitField = 0;
    uint16_t platform = 0;
    int32_t length = 0;
    void* data = nullptr;
};

// The records. `header` is the kind's metadata header as stored; `platform`
// the solver of the record's first data block (0 for a record without any).
struct InputWorkspace
{
    uint8_t header[16];
    DataBlock mandatory;
    DataBlock optional[5]; // bits 1, 2, 4, 8, 16
    uint16_t platform;
};

struct RadSystemCore
{
    uint8_t header[48];
    DataBlock mandatory;
    DataBlock optional[2]; // bits 1, 2
    uint16_t platform;
};

struct RadProbeSetCore
{
    uint8_t header[128];
    DataBlock optional[5]; // bits 1, 8, 2, 4, 16, in that order
    uint16_t platform;
};

struct RadCubeMapCore
{
    uint8_t header[32];
    DataBlock optional[2]; // bits 1, 2
    uint16_t platform;
};

// An instance's texels in the albedo workspace: its runs of consecutive
// texels, `runCount` of them from `firstRun` in the record's run list; and
// the same texels as stores, from `firstStore` in the record's store list:
// `octCount` first texels of eight texels each (a run of eight or more in
// blocks of eight, the last block ending at the run's end), then `quadCount`
// of four each (the runs of four to seven likewise), then `singleCount`
// texels of the shorter runs.
struct AlbedoInstanceTexels
{
    uint64_t instanceA, instanceB;
    int32_t firstRun;
    int32_t runCount;
    int32_t firstStore;
    int32_t octCount;
    int32_t quadCount;
    int32_t singleCount;
};

struct AlbedoTexelRun
{
    int32_t start;
    int32_t length;
};

struct TextureAlbedoWorkspaceMaterialData
{
    uint8_t header[16];
    DataBlock mandatory;
    DataBlock optional[1]; // bit 1
    uint16_t platform;
    // Made by the reader from the texels' owners (which never change): every
    // instance once, in GUID order, then the runs of all of them, each
    // instance's in texel order, then their stores; one block of the kit allocator, or null
    // (the material update then looks at every texel).
    AlbedoInstanceTexels* instances;
    AlbedoTexelRun* runs;
    int32_t* stores;
    int32_t instanceCount;
    int32_t runCount;
};

// The visibility of a system: a length and its bytes (16-byte aligned, from
// the kit allocator). The kit has no reader for it: the engine fills it.
struct PrecomputedVisibilityData
{
    int32_t length;
    void* data;
};

// Whether `bytes` more bytes can be read at the stream's position, found by
// reading the last of them; the position is kept. A stream too short for
// them fails, which is what its reader then reports.
bool StreamHolds(Geo::IGeoStream& stream, uint64_t bytes);

// Readers: one record from the stream at its position, or null (wrong magic
// or version, a block longer than the stream still holds, a short read, the
// stream failed by the end). Optional blocks whose bit is in `sections` are
// loaded; the others are stepped over.
InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, uint32_t sections);
RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, uint32_t sections);
RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, uint32_t sections);
RadCubeMapCore* ReadRadCubeMapCore(Geo::IGeoStream& stream, uint32_t sections);
TextureAlbedoWorkspaceMaterialData* ReadTextureAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream, uint32_t sections);

// Brings a loaded record to the running machine's byte order (the files are
// little-endian); nothing on a little-endian machine. Null is accepted.
void ConvertEndian(InputWorkspace* record);
void ConvertEndian(RadSystemCore* record);
void ConvertEndian(RadProbeSetCore* record);
void ConvertEndian(RadCubeMapCore* record);
void ConvertEndian(TextureAlbedoWorkspaceMaterialData* record);

// A visibility record of `length` bytes, zeroed, or null (length below 0 or
// no memory).
PrecomputedVisibilityData* CreatePrecomputedVisibilityData(int32_t length);

// Deleters: free the record's data blocks, then the record, and null the
// pointer. Null is accepted.
void DeleteInputWorkspace(InputWorkspace*& record);
void DeletePrecomputedVisibilityData(PrecomputedVisibilityData*& record);
void DeleteRadSystemCore(RadSystemCore*& record);
void DeleteRadProbeSetCore(RadProbeSetCore*& record);
void DeleteRadCubeMapCore(RadCubeMapCore*& record);
void DeleteTextureAlbedoWorkspaceMaterialData(TextureAlbedoWorkspaceMaterialData*& record);

// The payload of a system core's mandatory block.
struct RadSystemCoreInfo
{
    Geo::GeoGuid systemGuid;
    int32_t outputWidth;
    int32_t outputHeight;
    int32_t environmentResolution;
    int32_t albedoWidth;
    int32_t albedoHeight;
};
const int32_t kRadSystemCoreInfoSize = 36;
// False when the core is null or its mandatory block holds less than the info.
bool GetRadSystemCoreInfo(const RadSystemCore* core, RadSystemCoreInfo& info);
// The albedo texture size of a system; false (outputs untouched) as above.
bool GetTextureAlbedoSize(const RadSystemCore* core, int& width, int& height);

// One sample point of an input workspace (its optional block 4).
struct InputSamplePoint
{
    float position[3];
    float normal[3];
    uint32_t tag;
};
const int32_t kInputSamplePointSize = 28;
// The points in a loaded block 4 (0 when it was not loaded).
int GetInputSamplePointCount(const InputWorkspace* workspace);
bool GetInputSamplePoint(const InputWorkspace* workspace, int index, InputSamplePoint& point);

// The instance of each albedo texel, in the mandatory block of the albedo
// workspace material data: 16 bytes per texel.
int GetAlbedoTexelCount(const TextureAlbedoWorkspaceMaterialData* data);
bool GetAlbedoTexelInstance(const TextureAlbedoWorkspaceMaterialData* data, int texel, Geo::GeoGuid& instance);

// The payload of a probe set core's first optional block (bit 1): the probe
// set's GUID (16 bytes), the environment resolution it was baked for and its
// probe count (32 bits each), then each probe's position (three floats).
struct RadProbeSetCoreInfo
{
    Geo::GeoGuid probeSetGuid;
    int32_t environmentResolution;
    int32_t probeCount;
};
const int32_t kRadProbeSetCoreInfoSize = 24;
const int32_t kProbePositionSize = 12;
// False when the core is null, the block holds less than the info, or the
// count is negative or more positions than the block holds.
bool GetRadProbeSetCoreInfo(const RadProbeSetCore* core, RadProbeSetCoreInfo& info);
bool GetProbeSetProbePosition(const RadProbeSetCore* core, int index, float position[3]);

// The payload of a cube map core's first optional block (bit 1): the cube
// map's GUID (16 bytes), the environment resolution it was baked for and its
// face size (32 bits each), then its centre (three floats).
struct RadCubeMapCoreInfo
{
    Geo::GeoGuid cubeMapGuid;
    int32_t environmentResolution;
    int32_t faceSize;
    float position[3];
};
const int32_t kRadCubeMapCoreInfoSize = 36;
// The largest face the kit makes.
const int32_t kMaxCubeMapFaceSize = 256;
// False when the core is null or its block holds less than the info.
bool GetRadCubeMapCoreInfo(const RadCubeMapCore* core, RadCubeMapCoreInfo& info);

// The input lighting buffers of a probe set or cube map: one per readable
// core (its outputs' own lighting), 0 otherwise.
int GetInputWorkspaceListLength(const RadProbeSetCore* core);
int GetInputWorkspaceListLength(const RadCubeMapCore* core);
} // namespace Enlighten
