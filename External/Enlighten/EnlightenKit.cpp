/*
 * Loads baked lighting records from a stream into memory of the kit's allocator, frees them and
 * answers queries on their payloads. A public reader hands its layout to ReadKind, which fills a
 * record on the stack through ReadRecord and ReadBlock and copies it to the heap once everything
 * has loaded; albedo records then get an index of their texels. The queries check that a block is
 * present and long enough before they copy fields out, so they also work on records whose optional
 * blocks were stepped over. Memory goes through one shared allocator pointer, which has no lock of
 * its own.
 */
#include "External/Enlighten/EnlightenKit.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace Geo
{
void* AnsiAllocator::Allocate(size_t size, size_t alignment)
{
    // posix_memalign reports failure by its return value, and it demands a power-of-two alignment
    // that is a multiple of the pointer size; AlignedMalloc checks that before it calls an
    // allocator.
    void* block = nullptr;
    if (posix_memalign(&block, alignment, size) != 0)
        return nullptr;
    return block;
}

void AnsiAllocator::Free(void* block)
{
    std::free(block);
}

namespace
{
AnsiAllocator s_AnsiAllocator;
// Never null: it starts at the C library's heap, and SetMemoryAllocator replaces null by that
// heap. The functions below therefore use it unchecked.
IMemoryAllocator* s_Allocator = &s_AnsiAllocator;
} // namespace

void SetMemoryAllocator(IMemoryAllocator* allocator)
{
    s_Allocator = allocator != nullptr ? allocator : &s_AnsiAllocator;
}

IMemoryAllocator& GetMemoryAllocator()
{
    return *s_Allocator;
}

void* AlignedMalloc(size_t size, size_t alignment)
{
    // A power of two shares no bit with the number below it: 16 & 15 is 0, while 24 & 23 is 16 and
    // is refused. Alignment 0 would pass that test but falls to the pointer size check.
    if (size == 0 || alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return nullptr;
    return s_Allocator->Allocate(size, alignment);
}

void AlignedFree(void* block)
{
    if (block != nullptr)
        s_Allocator->Free(block);
}
} // namespace Geo

namespace Geo
{
const GeoGuid GeoGuid::Invalid = {~uint64_t(0), ~uint64_t(0)};
} // namespace Geo

namespace Enlighten
{
namespace
{
const size_t kBlockAlignment = 16;

// A zeroed record from the kit allocator. It goes back through AlignedFree without a destructor
// call, so T must not own anything that needs one.
template <class T> T* NewRecord()
{
    void* memory = Geo::AlignedMalloc(sizeof(T), kBlockAlignment);
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, sizeof(T));
    return new (memory) T();
}

// Clears the pointer but leaves `length`, so whether a block is loaded is told by `data`, not by
// its length.
void FreeBlock(DataBlock& block)
{
    Geo::AlignedFree(block.data);
    block.data = nullptr;
}

} // namespace

bool StreamHolds(Geo::IGeoStream& stream, uint64_t bytes)
{
    if (bytes == 0)
        return true;
    const uint64_t start = stream.GetPosition();
    // The sum wraps for a huge count near the end of the 64-bit range; without this test the probe
    // below would land at a small, readable position and report success.
    if (start + bytes < start)
        return false;
    uint8_t last = 0;
    const bool held = stream.SetPosition(start + bytes - 1) && stream.Read(&last, 1, 1) == 1;
    // The position is restored first, so it happens even when the probe failed. A failed restore
    // also counts as not held, since the caller would go on reading from the wrong place.
    return stream.SetPosition(start) && held;
}

namespace
{
bool ReadValue(Geo::IGeoStream& stream, void* value, size_t size)
{
    return stream.Read(value, size, 1) == 1;
}

// One block: its fields, then the payload loaded or stepped over.
bool ReadBlock(Geo::IGeoStream& stream, DataBlock& block, bool load, bool& first, uint16_t& platform)
{
    // Eight bytes per block: two for the kit field, two for the platform, four for the length.
    // They are copied one by one because DataBlock also holds a pointer that is not in the stream.
    uint8_t fields[8];
    if (!ReadValue(stream, fields, sizeof(fields)))
        return false;
    std::memcpy(&block.kitField, fields, 2);
    std::memcpy(&block.platform, fields + 2, 2);
    std::memcpy(&block.length, fields + 4, 4);
    // The first block stored decides the record's platform, even if it is empty or about to be
    // stepped over; `first` is shared by the calls for one record.
    if (first)
    {
        platform = block.platform;
        first = false;
    }
    // An empty block ends after its fields. Negative lengths stop here too, before the cast below
    // could turn them into enormous sizes.
    if (block.length < 1)
        return true;
    const uint64_t length = static_cast<uint64_t>(block.length);
    // Asked before allocating, so a damaged length near 2 GB in a short stream fails here and does
    // not first claim that much memory. It also covers stepping over, where a seek past the end
    // might succeed.
    if (!StreamHolds(stream, length))
        return false;
    if (!load)
        return stream.SetPosition(stream.GetPosition() + length);
    block.data = Geo::AlignedMalloc(static_cast<size_t>(length), kBlockAlignment);
    if (block.data == nullptr)
        return false;
    // On a short read the payload stays attached to the block; ReadKind frees it with the others.
    return stream.Read(block.data, 1, static_cast<size_t>(length)) == static_cast<size_t>(length);
}

// The layout of one kind of record file.
struct RecordLayout
{
    uint32_t version;
    // Bytes ReadRecord writes to the record's `header`, so this must equal the size of that array
    // in the record type.
    size_t headerSize;
    // The section bit of each optional block in stored order; `optionalCount` must match both this
    // list and the record's `optional` array.
    const uint32_t* optionalBits;
    int optionalCount;
};

const uint32_t kInputWorkspaceBits[] = {1, 2, 4, 8, 16};
const uint32_t kRadSystemCoreBits[] = {1, 2};
// Not in ascending order: the second block stored answers to bit 8, so a mask of 8 loads
// optional[1] and steps over the other four.
const uint32_t kRadProbeSetCoreBits[] = {1, 8, 2, 4, 16};
const uint32_t kRadCubeMapCoreBits[] = {1, 2};
const uint32_t kAlbedoWorkspaceBits[] = {1};

// The framing of a record: magic, version, header, the mandatory block when
// the kind has one, the optional blocks; the stream still fine at the end.
bool ReadRecord(Geo::IGeoStream& stream, const RecordLayout& layout, uint8_t* header, DataBlock* mandatory, DataBlock* optional,
                uint32_t sections, uint16_t& platform)
{
    // Magic and version are compared before anything else is read, so a different kind or format
    // is refused before its bytes are taken for block lengths.
    uint32_t framing[2];
    if (!ReadValue(stream, framing, sizeof(framing)) || framing[0] != kRecordMagic || framing[1] != layout.version)
        return false;
    if (!ReadValue(stream, header, layout.headerSize))
        return false;
    bool first = true;
    // The mandatory block is loaded whatever `sections` says. Blocks follow one another without an
    // offset table, so each must be read or stepped over to reach the next.
    if (mandatory != nullptr && !ReadBlock(stream, *mandatory, true, first, platform))
        return false;
    for (int i = 0; i < layout.optionalCount; ++i)
        if (!ReadBlock(stream, optional[i], (sections & layout.optionalBits[i]) != 0, first, platform))
            return false;
    return stream.IsOk();
}

// Serves records with and without a mandatory block: the `requires` test drops that step at
// compile time for the probe set and cube map cores. Blocks that were never loaded hold null,
// which AlignedFree accepts.
template <class T> void DeleteBlocks(T& record)
{
    if constexpr (requires { record.mandatory; })
        FreeBlock(record.mandatory);
    for (DataBlock& block : record.optional)
        FreeBlock(block);
}

// Read into a record on the stack: a file that does not load leaves nothing
// allocated, not even the record.
template <class T> T* ReadKind(Geo::IGeoStream& stream, const RecordLayout& layout, uint32_t sections)
{
    T read;
    // The header and platform have no default values, unlike the blocks, whose null pointers let
    // DeleteBlocks run after a failure at any point.
    std::memset(read.header, 0, sizeof(read.header));
    read.platform = 0;
    DataBlock* mandatory = nullptr;
    if constexpr (requires { read.mandatory; })
        mandatory = &read.mandatory;
    T* record = nullptr;
    if (ReadRecord(stream, layout, read.header, mandatory, read.optional, sections, read.platform))
        record = NewRecord<T>();
    if (record == nullptr)
    {
        // Reached when reading failed and also when the payloads loaded but the record itself
        // could not be allocated; both cases may leave payloads to free.
        DeleteBlocks(read);
        return nullptr;
    }
    *record = read;
    // A shallow copy that hands the payload pointers to the heap record. The stack record has no
    // destructor that frees them, so there is one owner.
    return record;
}

// The instance index of an albedo workspace: the owners' runs of equal
// GUIDs in texel order, then sorted by GUID (stable, so each instance's runs
// stay in texel order), one entry per instance. No index when memory runs out.
void IndexAlbedoInstances(TextureAlbedoWorkspaceMaterialData& record)
{
    // ReadKind does not set these fields. Clearing them before the first return means that every
    // early exit leaves a valid "no index" state.
    record.instances = nullptr;
    record.runs = nullptr;
    record.stores = nullptr;
    record.instanceCount = record.runCount = 0;
    if (record.mandatory.data == nullptr || record.mandatory.length < 16)
        return;
    // Sixteen bytes per texel; a remainder shorter than that is ignored.
    const int32_t texels = record.mandatory.length / 16;
    const uint8_t* owners = static_cast<const uint8_t*>(record.mandatory.data);
    struct Run
    {
        uint64_t a, b;
        int32_t start, length;
    };
    std::vector<Run> runs;
    for (int32_t t = 0; t < texels; ++t)
    {
        uint64_t a, b;
        std::memcpy(&a, owners + static_cast<size_t>(t) * 16, 8);
        std::memcpy(&b, owners + static_cast<size_t>(t) * 16 + 8, 8);
        // Extends the last run while the owner stays the same. Owners A A A B A A give the runs A
        // at 0 length 3, B at 3 length 1 and A at 4 length 2; sorting with A below B then puts
        // both A runs first.
        if (!runs.empty() && runs.back().a == a && runs.back().b == b)
            ++runs.back().length;
        else
            runs.push_back({a, b, t, 1});
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Run& x, const Run& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    // A run of eight texels or more takes ceil(length / 8) stores of eight
    // texels, one of four to seven ceil(length / 4) stores of four, a shorter
    // one a store per texel.
    const auto block = [](int32_t length) { return length >= 8 ? 8 : length >= 4 ? 4 : 1; };
    size_t instances = 0, stores = 0;
    for (size_t i = 0; i < runs.size(); ++i)
    {
        // Sorting made equal GUIDs neighbours, so a new instance begins wherever a run differs
        // from the one before it.
        instances += i == 0 || runs[i].a != runs[i - 1].a || runs[i].b != runs[i - 1].b ? 1 : 0;
        // Ceiling division: a run of 11 gives (11 + 7) / 8 = 2 stores, a run of 6 gives (6 + 3) /
        // 4 = 2. The sum must equal the number of entries the filling loop writes, as it sizes
        // their memory.
        stores += static_cast<size_t>((runs[i].length + block(runs[i].length) - 1) / block(runs[i].length));
    }
    // Three arrays in one block, ordered by falling alignment (64-bit members first, then 32-bit),
    // so no padding is needed between them. The instances lie at the start, which makes their
    // pointer the one to free.
    const size_t bytes = instances * sizeof(AlbedoInstanceTexels) + runs.size() * sizeof(AlbedoTexelRun) + stores * sizeof(int32_t);
    void* memory = Geo::AlignedMalloc(bytes, kBlockAlignment);
    if (memory == nullptr)
        return;
    AlbedoInstanceTexels* entries = static_cast<AlbedoInstanceTexels*>(memory);
    AlbedoTexelRun* texelRuns = reinterpret_cast<AlbedoTexelRun*>(static_cast<uint8_t*>(memory) + instances * sizeof(AlbedoInstanceTexels));
    int32_t* texelStores = reinterpret_cast<int32_t*>(texelRuns + runs.size());
    int32_t entry = -1;
    for (size_t i = 0; i < runs.size(); ++i)
    {
        // The same boundary test as in the counting loop, so `entry` ends at instances - 1. The
        // first run always opens entry 0; the run count and store fields start at 0 and are filled
        // in afterwards.
        if (i == 0 || runs[i].a != runs[i - 1].a || runs[i].b != runs[i - 1].b)
            entries[++entry] = {runs[i].a, runs[i].b, static_cast<int32_t>(i), 0, 0, 0, 0, 0};
        ++entries[entry].runCount;
        texelRuns[i] = {runs[i].start, runs[i].length};
    }
    // Each instance's stores: the blocks of eight of its long runs, the
    // blocks of four of its middle ones, then the texels of its short ones,
    // each kind in texel order.
    int32_t* store = texelStores;
    for (size_t e = 0; e < instances; ++e)
    {
        AlbedoInstanceTexels& texels = entries[e];
        texels.firstStore = static_cast<int32_t>(store - texelStores);
        const AlbedoTexelRun* first = texelRuns + texels.firstRun;
        const AlbedoTexelRun* last = first + texels.runCount;
        int32_t* kindStart = store;
        int32_t* counts[3] = {&texels.octCount, &texels.quadCount, &texels.singleCount};
        const int32_t sizes[3] = {8, 4, 1};
        // One pass over the instance's runs per block size, so that stores of the same size lie
        // together and three counts are enough to tell them apart.
        for (int kind = 0; kind < 3; ++kind)
        {
            const int32_t size = sizes[kind];
            // The last block is pulled back to end with the run, overlapping the one before
            // instead of passing into another instance's texels. A run of 11 from texel 20 gives
            // 20 + min(0, 3) = 20 and 20 + min(8, 3) = 23, covering 20 to 27 and 23 to 30.
            for (const AlbedoTexelRun* run = first; run != last; ++run)
                if (block(run->length) == size)
                    for (int32_t at = 0; at < run->length; at += size)
                        *store++ = run->start + std::min(at, run->length - size);
            *counts[kind] = static_cast<int32_t>(store - kindStart);
            kindStart = store;
        }
    }
    // Published only now that all three arrays are complete.
    record.instances = entries;
    record.runs = texelRuns;
    record.stores = texelStores;
    record.instanceCount = static_cast<int32_t>(instances);
    record.runCount = static_cast<int32_t>(runs.size());
}

// Takes the pointer by reference and nulls it, so deleting through the same variable again does
// nothing. The blocks go first because their pointers live in the record.
template <class T> void DeleteKind(T*& record)
{
    if (record == nullptr)
        return;
    DeleteBlocks(*record);
    Geo::AlignedFree(record);
    record = nullptr;
}

uint16_t Swap16(uint16_t v)
{
    // The operands widen to int, so the shifted value keeps bits above 16 until the cast cuts them
    // off: 0x1234 becomes 0x3412.
    return static_cast<uint16_t>((v << 8) | (v >> 8));
}

int32_t Swap32(int32_t v)
{
    // Shifted as unsigned, so a negative value brings in zeros and not copies of its sign bit.
    // 0x11223344 becomes 0x44332211.
    const uint32_t u = static_cast<uint32_t>(v);
    return static_cast<int32_t>((u << 24) | ((u << 8) & 0xFF0000u) | ((u >> 8) & 0xFF00u) | (u >> 24));
}

void SwapBlock(DataBlock& block)
{
    block.kitField = Swap16(block.kitField);
    block.platform = Swap16(block.platform);
    block.length = Swap32(block.length);
}

// Swapping is its own inverse, so on a big-endian machine a second call on the same record would
// undo the first.
template <class T> void ConvertKind(T* record)
{
    if constexpr (std::endian::native == std::endian::little)
        return;
    if (record == nullptr)
        return;
    if constexpr (requires { record->mandatory; })
        SwapBlock(record->mandatory);
    for (DataBlock& block : record->optional)
        SwapBlock(block);
    record->platform = Swap16(record->platform);
}

// The common gate for fixed-size payloads: null unless the block was loaded and holds at least
// `needed` bytes. The length alone is not enough, as a block that was stepped over keeps its
// length.
const uint8_t* BlockBytes(const DataBlock& block, int32_t needed)
{
    if (block.data == nullptr || block.length < needed)
        return nullptr;
    return static_cast<const uint8_t*>(block.data);
}
} // namespace

InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, uint32_t sections)
{
    return ReadKind<InputWorkspace>(stream, {kInputWorkspaceVersion, 16, kInputWorkspaceBits, 5}, sections);
}

RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, uint32_t sections)
{
    return ReadKind<RadSystemCore>(stream, {kRadSystemCoreVersion, 48, kRadSystemCoreBits, 2}, sections);
}

RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, uint32_t sections)
{
    return ReadKind<RadProbeSetCore>(stream, {kRadProbeSetCoreVersion, 128, kRadProbeSetCoreBits, 5}, sections);
}

RadCubeMapCore* ReadRadCubeMapCore(Geo::IGeoStream& stream, uint32_t sections)
{
    return ReadKind<RadCubeMapCore>(stream, {kRadCubeMapCoreVersion, 32, kRadCubeMapCoreBits, 2}, sections);
}

TextureAlbedoWorkspaceMaterialData* ReadTextureAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream, uint32_t sections)
{
    TextureAlbedoWorkspaceMaterialData* record = ReadKind<TextureAlbedoWorkspaceMaterialData>(
        stream, {kTextureAlbedoWorkspaceMaterialDataVersion, 16, kAlbedoWorkspaceBits, 1}, sections);
    // A record whose index could not be allocated is still returned, with the index pointers null.
    if (record != nullptr)
        IndexAlbedoInstances(*record);
    return record;
}

void ConvertEndian(InputWorkspace* record)
{
    ConvertKind(record);
}
void ConvertEndian(RadSystemCore* record)
{
    ConvertKind(record);
}
void ConvertEndian(RadProbeSetCore* record)
{
    ConvertKind(record);
}
void ConvertEndian(RadCubeMapCore* record)
{
    ConvertKind(record);
}
void ConvertEndian(TextureAlbedoWorkspaceMaterialData* record)
{
    ConvertKind(record);
}

PrecomputedVisibilityData* CreatePrecomputedVisibilityData(int32_t length)
{
    if (length < 0)
        return nullptr;
    PrecomputedVisibilityData* record = NewRecord<PrecomputedVisibilityData>();
    if (record == nullptr)
        return nullptr;
    // A length of 0 is valid and gives a record with null `data`.
    record->length = length;
    if (length > 0)
    {
        record->data = Geo::AlignedMalloc(static_cast<size_t>(length), kBlockAlignment);
        if (record->data == nullptr)
        {
            // The record is released as well, so a failed call leaves nothing allocated.
            Geo::AlignedFree(record);
            return nullptr;
        }
        std::memset(record->data, 0, static_cast<size_t>(length));
    }
    return record;
}

void DeleteInputWorkspace(InputWorkspace*& record)
{
    DeleteKind(record);
}

void DeletePrecomputedVisibilityData(PrecomputedVisibilityData*& record)
{
    if (record == nullptr)
        return;
    Geo::AlignedFree(record->data);
    Geo::AlignedFree(record);
    record = nullptr;
}

void DeleteRadSystemCore(RadSystemCore*& record)
{
    DeleteKind(record);
}
void DeleteRadProbeSetCore(RadProbeSetCore*& record)
{
    DeleteKind(record);
}
void DeleteRadCubeMapCore(RadCubeMapCore*& record)
{
    DeleteKind(record);
}
void DeleteTextureAlbedoWorkspaceMaterialData(TextureAlbedoWorkspaceMaterialData*& record)
{
    // The index has to go before DeleteKind frees the record that points to it. This one call also
    // releases the runs and stores, which share the instances' block.
    if (record != nullptr)
        Geo::AlignedFree(record->instances);
    DeleteKind(record);
}

namespace
{
// Where the albedo size lies in a core's information block.
const size_t kCoreInfoAlbedoWidthAt = 28;
const size_t kCoreInfoAlbedoHeightAt = 32;

// A core's information block; null without a core or a whole block.
const uint8_t* CoreInfoBytes(const RadSystemCore* core)
{
    return core != nullptr ? BlockBytes(core->mandatory, kRadSystemCoreInfoSize) : nullptr;
}
} // namespace

bool GetRadSystemCoreInfo(const RadSystemCore* core, RadSystemCoreInfo& info)
{
    const uint8_t* bytes = CoreInfoBytes(core);
    if (bytes == nullptr)
        return false;
    // Copied field by field: the stored block is 36 bytes, but the struct's 64-bit GUID members
    // round its size up to 40, so copying it whole would read past a block of minimum size.
    std::memcpy(&info.systemGuid.A, bytes, 8);
    std::memcpy(&info.systemGuid.B, bytes + 8, 8);
    std::memcpy(&info.outputWidth, bytes + 16, 4);
    std::memcpy(&info.outputHeight, bytes + 20, 4);
    std::memcpy(&info.environmentResolution, bytes + 24, 4);
    std::memcpy(&info.albedoWidth, bytes + kCoreInfoAlbedoWidthAt, 4);
    std::memcpy(&info.albedoHeight, bytes + kCoreInfoAlbedoHeightAt, 4);
    return true;
}

bool GetTextureAlbedoSize(const RadSystemCore* core, int& width, int& height)
{
    // The two fields of the core's information alone.
    const uint8_t* bytes = CoreInfoBytes(core);
    if (bytes == nullptr)
        return false;
    std::memcpy(&width, bytes + kCoreInfoAlbedoWidthAt, 4);
    std::memcpy(&height, bytes + kCoreInfoAlbedoHeightAt, 4);
    return true;
}

int GetInputSamplePointCount(const InputWorkspace* workspace)
{
    if (workspace == nullptr || workspace->optional[2].data == nullptr)
        return 0;
    // optional[2] is the block of bit 4. Division drops an incomplete last point: 100 bytes hold 3
    // points of 28, with 16 left over.
    return workspace->optional[2].length / kInputSamplePointSize;
}

bool GetInputSamplePoint(const InputWorkspace* workspace, int index, InputSamplePoint& point)
{
    // The count is 0 for a null workspace or an unloaded block, so this range test also guards the
    // pointers used below.
    if (index < 0 || index >= GetInputSamplePointCount(workspace))
        return false;
    // The index is widened before multiplying. Point 2 starts at byte 56: position, normal and tag
    // take 12, 12 and 4 bytes from there.
    const uint8_t* bytes = static_cast<const uint8_t*>(workspace->optional[2].data) + static_cast<size_t>(index) * kInputSamplePointSize;
    std::memcpy(point.position, bytes, 12);
    std::memcpy(point.normal, bytes + 12, 12);
    std::memcpy(&point.tag, bytes + 24, 4);
    return true;
}

int GetAlbedoTexelCount(const TextureAlbedoWorkspaceMaterialData* data)
{
    if (data == nullptr || data->mandatory.data == nullptr)
        return 0;
    return data->mandatory.length / 16;
}

bool GetAlbedoTexelInstance(const TextureAlbedoWorkspaceMaterialData* data, int texel, Geo::GeoGuid& instance)
{
    // As with the sample points, a count of 0 covers null data and a missing block, and no index
    // passes.
    if (texel < 0 || texel >= GetAlbedoTexelCount(data))
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data->mandatory.data) + static_cast<size_t>(texel) * 16;
    std::memcpy(&instance.A, bytes, 8);
    std::memcpy(&instance.B, bytes + 8, 8);
    return true;
}
} // namespace Enlighten

namespace Enlighten
{
bool GetRadProbeSetCoreInfo(const RadProbeSetCore* core, RadProbeSetCoreInfo& info)
{
    if (core == nullptr)
        return false;
    const uint8_t* bytes = BlockBytes(core->optional[0], kRadProbeSetCoreInfoSize);
    if (bytes == nullptr)
        return false;
    // Filled locally and handed over at the end, so `info` is untouched when the count turns out
    // not to fit.
    RadProbeSetCoreInfo read;
    std::memcpy(&read.probeSetGuid.A, bytes, 8);
    std::memcpy(&read.probeSetGuid.B, bytes + 8, 8);
    std::memcpy(&read.environmentResolution, bytes + 16, 4);
    std::memcpy(&read.probeCount, bytes + 20, 4);
    // The positions must lie in the block: counted in 64 bits.
    const int64_t needed = int64_t(kRadProbeSetCoreInfoSize) + int64_t(read.probeCount) * kProbePositionSize;
    // Two probes need 24 + 2 * 12 = 48 bytes. The sign needs its own test: a count of -1 would
    // need only 12 bytes and pass the size comparison.
    if (read.probeCount < 0 || needed > core->optional[0].length)
        return false;
    info = read;
    return true;
}

bool GetProbeSetProbePosition(const RadProbeSetCore* core, int index, float position[3])
{
    RadProbeSetCoreInfo info;
    // The core's information is checked again on each call, which also proves that positions up to
    // probeCount lie in the block; only the index is left to test.
    if (!GetRadProbeSetCoreInfo(core, info) || index < 0 || index >= info.probeCount)
        return false;
    // Positions follow the 24 bytes of information, so probe 1 starts at byte 36.
    const uint8_t* bytes =
        static_cast<const uint8_t*>(core->optional[0].data) + kRadProbeSetCoreInfoSize + static_cast<size_t>(index) * kProbePositionSize;
    std::memcpy(position, bytes, kProbePositionSize);
    return true;
}

bool GetRadCubeMapCoreInfo(const RadCubeMapCore* core, RadCubeMapCoreInfo& info)
{
    if (core == nullptr)
        return false;
    // Needs the block of bit 1, so a core read without that section gives false. Nothing is
    // written to `info` before this check has passed.
    const uint8_t* bytes = BlockBytes(core->optional[0], kRadCubeMapCoreInfoSize);
    if (bytes == nullptr)
        return false;
    std::memcpy(&info.cubeMapGuid.A, bytes, 8);
    std::memcpy(&info.cubeMapGuid.B, bytes + 8, 8);
    std::memcpy(&info.environmentResolution, bytes + 16, 4);
    std::memcpy(&info.faceSize, bytes + 20, 4);
    std::memcpy(info.position, bytes + 24, 12);
    return true;
}

int GetInputWorkspaceListLength(const RadProbeSetCore* core)
{
    RadProbeSetCoreInfo info;
    // The information is read only to see whether the core is usable; the values are dropped. A
    // probe count that does not fit the block therefore gives 0 here too.
    return GetRadProbeSetCoreInfo(core, info) ? 1 : 0;
}

int GetInputWorkspaceListLength(const RadCubeMapCore* core)
{
    RadCubeMapCoreInfo info;
    return GetRadCubeMapCoreInfo(core, info) ? 1 : 0;
}
} // namespace Enlighten
