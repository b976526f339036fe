/*
 * Keeps the run-time state of lit systems, probe sets and cube maps, and paints material colours
 * into RGBA8 textures. SetRecords binds a system to its core, SetAlbedoData then copies texels of
 * the size that core reports, and GetSurface maps output texels onto them.
 * UpdateMaterialInAlbedoTextures packs each colour into one texel value and writes it through a
 * prebuilt instance index or, without one, by scanning the owner of each texel. Probe sets and
 * cube maps remember their last result, so a repeat only turns their lighting buffer static.
 * Objects with a Release are destroyed in place before their aligned block is freed.
 */
#include "External/Enlighten/EnlightenSystems.h"

#include <algorithm>
#include <cstring>

#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Geo
{
// Each sequence becomes one wide character. A sequence that breaks off gives a single U+FFFD for
// the bytes consumed so far, and decoding resumes at the byte that broke it: E2 82 41 yields
// U+FFFD and then 'A'.
template <> GeoString<wchar_t> GeoString<wchar_t>::FromUtf8(const char* text)
{
    std::wstring out;
    if (text == nullptr)
        return GeoString<wchar_t>(out);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0)
    {
        const unsigned char lead = *p;
        int extra = 0;
        uint32_t code = 0;
        if (lead < 0x80)
            code = lead;
        else if ((lead & 0xE0) == 0xC0)
            extra = 1, code = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2, code = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3, code = lead & 0x07;
        else
        {
            // Reached by a stray continuation byte or a lead of F8 and above. Just this one byte
            // is consumed, so a valid sequence right after it still decodes.
            out.push_back(static_cast<wchar_t>(0xFFFD));
            ++p;
            continue;
        }
        ++p;
        bool valid = true;
        for (int i = 0; i < extra; ++i)
        {
            // The terminating zero fails this test too, so a sequence cut short by the end of the
            // text stops there and the outer loop sees the zero.
            if ((*p & 0xC0) != 0x80)
            {
                valid = false;
                break;
            }
            // Each continuation byte adds six low bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (*p & 0x3F);
            ++p;
        }
        // A code that would have fitted in fewer bytes is refused: C0 80 decodes to 0, which is
        // below 0x80 for a two-byte form. Surrogates and codes above 0x10FFFF are replaced below
        // in the same way.
        const bool overlong = (extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
        if (!valid || overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        out.push_back(static_cast<wchar_t>(code));
    }
    return GeoString<wchar_t>(out);
}

template <> GeoString<char> GeoString<char>::FromUtf8(const char* text)
{
    // The bytes are taken over undecoded and unchecked; null gives an empty string.
    return GeoString<char>(text != nullptr ? std::string(text) : std::string());
}

GeoString<char> ToHexString(const GeoGuid& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    uint8_t bytes[16];
    for (int i = 0; i < 8; ++i)
    {
        // Shifting takes the lowest byte first whatever the host's byte order, so an A of
        // 0x1122334455667788 starts the text with "8877". B fills the second half in the same way.
        bytes[i] = static_cast<uint8_t>(guid.A >> (8 * i));
        bytes[8 + i] = static_cast<uint8_t>(guid.B >> (8 * i));
    }
    std::string out;
    for (uint8_t b : bytes)
    {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return GeoString<char>(out);
}
} // namespace Geo

namespace Enlighten
{
// The size comes from the bound core, so SetRecords has to run first. The old texels and mean go
// before anything can fail, so a call that ends early leaves no stale surface behind.
void BaseSystem::SetAlbedoData(const SystemAlbedoData& data)
{
    m_AlbedoTexels.clear();
    m_EmissiveTexels.clear();
    for (float& channel : m_MeanEmission)
        channel = 0.0f;
    int width = 0, height = 0;
    if (!GetTextureAlbedoSize(m_Core, width, height) || width < 1 || height < 1 || width > 16384 || height > 16384)
    {
        // Zero sizes make GetSurface fall back to white albedo and no emission.
        m_AlbedoWidth = m_AlbedoHeight = 0;
        return;
    }
    m_AlbedoWidth = width;
    m_AlbedoHeight = height;
    // The limit of 16384 per side keeps this at 2^30 bytes at most. The source textures must hold
    // that many bytes, as their length is not passed in.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (data.m_AlbedoTexture != nullptr)
        m_AlbedoTexels.assign(data.m_AlbedoTexture, data.m_AlbedoTexture + bytes);
    if (data.m_EmissiveTexture == nullptr)
        return;
    m_EmissiveTexels.assign(data.m_EmissiveTexture, data.m_EmissiveTexture + bytes);
    // 64 bits are needed: 2^28 texels of 255 add up to far more than 32 bits hold.
    uint64_t sums[3] = {0, 0, 0};
    for (size_t at = 0; at < bytes; at += 4)
        for (size_t c = 0; c < 3; ++c)
            sums[c] += m_EmissiveTexels[at + c];
    const double texels = static_cast<double>(bytes / 4);
    // With half of the texels at 255 in red and the rest at 0, the red mean is 0.5.
    for (int c = 0; c < 3; ++c)
        m_MeanEmission[c] = static_cast<float>(static_cast<double>(sums[c]) / texels / 255.0);
}

// The coordinates must lie within the output size, from 0 to one less than each side; they are not
// checked here.
void BaseSystem::GetSurface(int outputX, int outputY, float albedo[3], float emission[3]) const
{
    for (int c = 0; c < 3; ++c)
    {
        albedo[c] = 1.0f;
        emission[c] = 0.0f;
    }
    if (m_AlbedoWidth < 1 || m_AlbedoHeight < 1 || m_OutputWidth < 1 || m_OutputHeight < 1)
        return;
    // Scales by the ratio of the sizes and rounds down, so a valid coordinate stays inside the
    // albedo texture: x 63 of 64 output texels lands on 63 * 256 / 64 = 252 of 256. The product is
    // formed in 64 bits so that it can't overflow.
    const int64_t x = static_cast<int64_t>(outputX) * m_AlbedoWidth / m_OutputWidth;
    const int64_t y = static_cast<int64_t>(outputY) * m_AlbedoHeight / m_OutputHeight;
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(m_AlbedoWidth) + static_cast<size_t>(x)) * 4;
    for (int c = 0; c < 3; ++c)
    {
        // Either texture may have been null in SetAlbedoData; its vector is then empty and the
        // default set above stands.
        if (!m_AlbedoTexels.empty())
            albedo[c] = m_AlbedoTexels[at + static_cast<size_t>(c)] / 255.0f;
        if (!m_EmissiveTexels.empty())
            emission[c] = m_EmissiveTexels[at + static_cast<size_t>(c)] / 255.0f;
    }
}

// The pointers are kept without copying, so the records must outlive their use by the system.
void BaseSystem::SetRecords(const RadSystemCore* core, const InputWorkspace* workspace)
{
    m_Core = core;
    m_InputWorkspace = workspace;
    RadSystemCoreInfo info;
    if (GetRadSystemCoreInfo(core, info))
    {
        m_Guid = info.systemGuid;
        m_OutputWidth = info.outputWidth > 0 ? info.outputWidth : 0;
        m_OutputHeight = info.outputHeight > 0 ? info.outputHeight : 0;
    }
    else
    {
        // Resets what an earlier core may have left, so an unreadable core doesn't keep the
        // previous GUID and size.
        m_Guid = Geo::GeoGuid();
        m_OutputWidth = m_OutputHeight = 0;
    }
}

CpuSystem::CpuSystem()
{
    // The array has no initialiser in the class, and before C++20 a default-constructed atomic has
    // no defined value, so each flag is stored explicitly.
    for (std::atomic<bool>& pending : m_UpdatePending)
        pending.store(false);
}

CpuSystem::~CpuSystem()
{
    // During destruction the virtual call resolves to CpuSystem's own version, so an override in a
    // derived class does not run from here.
    DisableUpdatesAndFreeMemory();
}

void CpuSystem::Release()
{
    // The destructor is virtual, so the most derived one runs. Afterwards the pointer serves only
    // as the block's address, which requires the object to sit at the start of a
    // Geo::AlignedMalloc block.
    this->~CpuSystem();
    Geo::AlignedFree(this);
}

void CpuSystem::AllocateSolutionSpaces(IGpuTextureAllocator* allocator, uint32_t outputMask, TextureFormat format)
{
    // A mask of 0x11 selects types 0 and 4; bits from 5 upwards are ignored. The virtual call lets
    // a derived system supply the memory.
    for (int type = 0; type < kOutputTextureTypeCount; ++type)
        if ((outputMask >> type) & 1u)
            AllocateSolutionSpace(allocator, static_cast<OutputTextureType>(type), format);
}

void CpuSystem::AllocateSolutionSpace(IGpuTextureAllocator*, OutputTextureType, TextureFormat) {}

bool CpuSystem::IsStatic() const
{
    // A system whose buffer has not been allocated counts as not static.
    return m_InputLightingBuffer != nullptr && m_InputLightingBuffer->IsStatic();
}

void CpuSystem::DisableUpdatesAndFreeMemory()
{
    // The qualified call bypasses the virtual SetUpdateCounter, so no override can intercept the
    // stop.
    BaseSystem::SetUpdateCounter(0);
    if (m_InputLightingBuffer != nullptr)
    {
        // The buffer was built with placement new, so it is destroyed and freed in two steps.
        // Clearing the pointer lets the destructor repeat this call without a double free.
        m_InputLightingBuffer->~InputLightingBuffer();
        Geo::AlignedFree(m_InputLightingBuffer);
        m_InputLightingBuffer = nullptr;
    }
}

void CpuSystem::RemoveLightBankBuffer(int) {}

void CpuSystem::SetGpuTexture(OutputTextureType, IGpuTexture*) {}

// The base class has no output memory and answers null here and a pitch of 0 below; a derived
// system with outputs needs to override both.
uint8_t* CpuSystem::GetOutputPointer(OutputTextureType) const
{
    return nullptr;
}

int32_t CpuSystem::GetOutputPitchInBytes(OutputTextureType) const
{
    return 0;
}

void CpuSystem::MarkUpdate(int type, bool pending)
{
    // A type outside the output range is ignored, which keeps the index inside the flag array.
    if (type >= 0 && type < kOutputTextureTypeCount)
        m_UpdatePending[type].store(pending);
}

bool CpuSystem::AllocateCpuVisibilityData()
{
    return true;
}

void CpuSystem::FreeCpuVisibilityData() {}

void CpuSystem::CacheSystemOutputInfo() {}

int64_t CpuSystem::GetTextureUpdateTicks() const
{
    return m_TextureUpdateTicks;
}

// Hides the BaseSystem function of the same name, which copies texels. This one stores just the
// pointer, and the memory stays the caller's.
void CpuSystem::SetAlbedoData(const void* albedo)
{
    m_AlbedoData = albedo;
}

// Clears the flag of every output type; no pixels are moved at this level.
void CpuSystem::UpdateGpuTexture()
{
    for (std::atomic<bool>& pending : m_UpdatePending)
        pending.store(false);
}

bool CpuSystem::IsUpdatePending(int type) const
{
    return type >= 0 && type < kOutputTextureTypeCount && m_UpdatePending[type].load();
}

void CpuSystem::SetDirectionalVisibility(bool enabled)
{
    m_DirectionalVisibility = enabled;
}

InputLightingBuffer* InputLightingBuffer::CreateCopy(bool isStatic, const float* litValues, int32_t pointCount)
{
    // A null pointer or a count of zero or less gives a header with no values, for which
    // GetLitValues returns null.
    const int32_t count = litValues != nullptr && pointCount > 0 ? pointCount : 0;
    // Header and values share one block: 100 points add 1200 bytes. The values start right behind
    // the header, where GetLitValues looks for them, so the two must agree on that layout.
    void* block = Geo::AlignedMalloc(sizeof(InputLightingBuffer) + static_cast<size_t>(count) * 3 * sizeof(float), 16);
    if (block == nullptr)
        return nullptr;
    InputLightingBuffer* copy = new (block) InputLightingBuffer();
    copy->m_Static = isStatic;
    copy->m_PointCount = count;
    if (count > 0)
        std::memcpy(reinterpret_cast<float*>(copy + 1), litValues, static_cast<size_t>(count) * 3 * sizeof(float));
    return copy;
}

int GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace)
{
    return GetInputSamplePointCount(workspace);
}

bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int index, InputSamplePoint& point)
{
    return GetInputSamplePoint(workspace, index, point);
}

bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, const InputLightingBuffer* buffer, int index, float rgb[3])
{
    // A refused call leaves rgb untouched.
    if (buffer == nullptr || index < 0 || index >= GetInputSamplePointCount(workspace))
        return false;
    const float* values = buffer->GetLitValues();
    // A point the workspace has but the copy lacks reads as black and still succeeds. The count
    // test comes before the access because values is null for an empty copy.
    for (int c = 0; c < 3; ++c)
        rgb[c] = index < buffer->GetPointCount() ? values[static_cast<size_t>(index) * 3 + c] : 0.0f;
    return true;
}

bool CpuSystem::AllocateInputLightingBuffers()
{
    // Repeated calls keep the existing buffer and report success.
    if (m_InputLightingBuffer != nullptr)
        return true;
    void* block = Geo::AlignedMalloc(sizeof(InputLightingBuffer), 16);
    if (block == nullptr)
        return false;
    // Holds the static flag alone, with a point count of 0; the lit values themselves live in
    // m_LitValues.
    m_InputLightingBuffer = new (block) InputLightingBuffer();
    return true;
}

void CpuSystem::InitStaticSystem() {}

InputLightingBuffer* CpuSystem::GetInputLightingBuffer()
{
    return m_InputLightingBuffer;
}

const InputLightingBuffer* CpuSystem::GetInputLightingBuffer() const
{
    return m_InputLightingBuffer;
}

bool CpuSystem::SetLastOutput(int type, uint32_t value)
{
    // The separate flag makes the first value count as new even when it is 0. A type out of range
    // returns false, the same answer as an unchanged value.
    if (type < 0 || type >= kOutputTextureTypeCount || (m_HasLastOutput[type] && m_LastOutput[type] == value))
        return false;
    m_HasLastOutput[type] = true;
    m_LastOutput[type] = value;
    return true;
}

int CpuSystem::GetLightBankBuffers() const
{
    return 0;
}

size_t CalcMaterialGuidsLookupWorkspaceSize(const TextureAlbedoWorkspaceMaterialData* data)
{
    // The scan in UpdateMaterialInAlbedoTextures may store one 32-bit index per texel, so 1024
    // texels need 4096 bytes. With an instance index the size is still not zero, because that
    // function refuses a null workspace in both cases.
    const int count = GetAlbedoTexelCount(data);
    if (count <= 0)
        return 0;
    // With the reader's instance index nothing is looked up in the workspace.
    return data->instances != nullptr ? sizeof(int32_t) : static_cast<size_t>(count) * sizeof(int32_t);
}

namespace
{
// A channel's byte: clamped to [0, 1] (NaN as 0), times 255, rounded.
#if !defined(__SSE2__)
uint8_t ToByte(float v)
{
    // Comparisons with NaN are false, so testing v > 0 first turns NaN into 0.
    v = v > 0.0f ? v : 0.0f;
    v = v < 1.0f ? v : 1.0f;
    // Adding a half before the truncation rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}
#endif

// The colour's texel: each channel's byte, in channel order in memory.
uint32_t ColourTexel(const Geo::v128& colour)
{
#if defined(__SSE2__)
    // Four channels at a time: max(v, 0) is v > 0 ? v : 0 and min(v, 1) is
    // v < 1 ? v : 1 lane by lane, so a NaN becomes 0 as in the scalar steps.
    // Channel by channel: a caller that has just stored them one by one
    // would stall a single 16-byte load.
    const __m128 xy = _mm_unpacklo_ps(_mm_load_ss(&colour.x), _mm_load_ss(&colour.y));
    const __m128 zw = _mm_unpacklo_ps(_mm_load_ss(&colour.z), _mm_load_ss(&colour.w));
    __m128 v = _mm_movelh_ps(xy, zw);
    // The operand order matters: _mm_max_ps returns its second operand when one is NaN, so the
    // zero has to come second.
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    __m128i bytes = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    // Narrows 32 to 16 to 8 bits. The values are already within 0 to 255, so saturation changes
    // nothing, and x ends up in the lowest byte, which is first in memory.
    bytes = _mm_packs_epi32(bytes, bytes);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(bytes, bytes)));
#else
    const uint8_t bytes[4] = {ToByte(colour.x), ToByte(colour.y), ToByte(colour.z), ToByte(colour.w)};
    uint32_t texel;
    std::memcpy(&texel, bytes, 4);
    return texel;
#endif
}

// Four texels of one colour, written 16 bytes at a time.
typedef uint32_t TexelQuad __attribute__((vector_size(16)));

// A run of four texels or more is written in blocks of four, the last block
// ending at the run's end (it overlaps the one before when the length is not
// a multiple of four); a shorter run texel by texel.
inline void FillTexels(uint8_t* texels, int32_t count, TexelQuad quad)
{
    if (count >= 4)
    {
        // For 6 texels the last block starts at texel 2: the loop writes 0 to 3 and the final
        // store 2 to 5. With exactly 4 the loop does not run.
        uint8_t* const last = texels + (static_cast<size_t>(count) - 4) * 4;
        for (uint8_t* at = texels; at < last; at += 16)
            std::memcpy(at, &quad, 16);
        std::memcpy(last, &quad, 16);
        return;
    }
    // Copies the first of the quad's four equal texels; a count of zero or less writes nothing.
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(texels + static_cast<size_t>(i) * 4, &quad, 4);
}

// Eight texels of one colour.
typedef uint32_t TexelOct __attribute__((vector_size(32)));

// The stores of an instance: eight texels at each of the first `octs`
// texels, four at each of the `quads` after them, one at each of the
// `singles` after those.
inline __attribute__((always_inline)) void StoreTexelBlocks(uint8_t* texture, const int32_t* stores, int32_t octs, int32_t quads,
                                                            int32_t singles, uint32_t texel)
{
    // The blocks go out through memcpy because a store may begin at any texel, with no 16- or
    // 32-byte alignment.
    const TexelOct oct = {texel, texel, texel, texel, texel, texel, texel, texel};
    const TexelQuad quad = {texel, texel, texel, texel};
    const int32_t* const octsEnd = stores + octs;
    const int32_t* const quadsEnd = octsEnd + quads;
    const int32_t* const end = quadsEnd + singles;
    for (const int32_t* at = stores; at != octsEnd; ++at)
        std::memcpy(texture + static_cast<size_t>(*at) * 4, &oct, 32);
    for (const int32_t* at = octsEnd; at != quadsEnd; ++at)
        std::memcpy(texture + static_cast<size_t>(*at) * 4, &quad, 16);
    for (const int32_t* at = quadsEnd; at != end; ++at)
        std::memcpy(texture + static_cast<size_t>(*at) * 4, &texel, 4);
}

#if defined(__x86_64__)
// Where the processor has them, a block of eight texels is one 32-byte store.
__attribute__((target("avx"))) void StoreTexelsWide(uint8_t* texture, const int32_t* stores, int32_t octs, int32_t quads, int32_t singles,
                                                    uint32_t texel)
{
    // The shared body is always inlined, so it is built here with AVX enabled while the other
    // callers keep the baseline instructions.
    StoreTexelBlocks(texture, stores, octs, quads, singles, texel);
}

bool WideTexelStores()
{
    // The processor is asked once, on the first call; later calls read the stored answer.
    static const bool wide = (__builtin_cpu_init(), __builtin_cpu_supports("avx") != 0);
    return wide;
}
#endif

void StoreTexels(uint8_t* texture, const AlbedoInstanceTexels& entry, const int32_t* stores, uint32_t texel)
{
    // The instances share one list of stores, and firstStore is where this entry's part begins.
    // Its three groups follow each other in the order eights, fours, singles.
    stores += entry.firstStore;
#if defined(__x86_64__)
    if (WideTexelStores())
    {
        StoreTexelsWide(texture, stores, entry.octCount, entry.quadCount, entry.singleCount, texel);
        return;
    }
#endif
    StoreTexelBlocks(texture, stores, entry.octCount, entry.quadCount, entry.singleCount, texel);
}

// With 100 texels available, a run starting at 96 with length 10 is cut to 4, and the loop ends at
// the first run starting at 100 or later.
void FillRuns(uint8_t* texture, const AlbedoTexelRun* run, const AlbedoTexelRun* end, int32_t texels, uint32_t texel)
{
    const TexelQuad quad = {texel, texel, texel, texel};
    // The runs are in texel order; a texture smaller than the record cuts them.
    for (; run != end && run->start < texels; ++run)
        FillTexels(texture + static_cast<size_t>(run->start) * 4, std::min(run->length, texels - run->start), quad);
}
} // namespace

// Texels are matched by the instance GUID alone. An instance that owns no texel is no error: the
// function returns true and writes nothing.
bool UpdateMaterialInAlbedoTextures(const TextureAlbedoWorkspaceMaterialData* data, uint8_t* albedoTexture, uint8_t* emissiveTexture,
                                    const Geo::v128&, int32_t width, int32_t height, const Geo::GeoGuid& instance, const Geo::GeoGuid&,
                                    const Geo::GeoGuid&, const Geo::v128& albedoColour, const Geo::v128& emissiveColour, const Geo::v128&,
                                    const Geo::v128&, void* workspace)
{
    const int count = GetAlbedoTexelCount(data);
    if (count <= 0 || workspace == nullptr || width < 1 || height < 1)
        return false;
    // Texels are addressed by their linear index, so a texture with fewer texels than the record
    // is filled up to its end, and one with more keeps its extra texels. The product is 64-bit to
    // avoid overflow.
    const int32_t texels = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(width) * height));
    // Only the colours of the textures given are worked out.
    const uint32_t albedo = albedoTexture != nullptr ? ColourTexel(albedoColour) : 0;
    const uint32_t emission = emissiveTexture != nullptr ? ColourTexel(emissiveColour) : 0;
    if (data->instances != nullptr)
    {
        // The instance's runs, from the index the reader made.
        const AlbedoInstanceTexels* end = data->instances + data->instanceCount;
        // The binary search relies on the index being sorted by instanceA, then instanceB, exactly
        // as this comparison orders them.
        const AlbedoInstanceTexels* entry = std::lower_bound(static_cast<const AlbedoInstanceTexels*>(data->instances), end, instance,
                                                             [](const AlbedoInstanceTexels& e, const Geo::GeoGuid& g)
                                                             { return e.instanceA != g.A ? e.instanceA < g.A : e.instanceB < g.B; });
        if (entry == end || entry->instanceA != instance.A || entry->instanceB != instance.B)
            return true;
        // Textures as large as the record take the instance's stores; a
        // smaller one cuts its runs.
        const auto write = [&](uint8_t* texture, uint32_t texel)
        {
            const AlbedoTexelRun* runs = data->runs + entry->firstRun;
            // The stores cover the whole record and carry no bounds check, so they may be used
            // only when none of its texels is cut off.
            if (texels == count)
                StoreTexels(texture, *entry, data->stores, texel);
            else
                FillRuns(texture, runs, runs + entry->runCount, texels, texel);
        };
        if (albedoTexture != nullptr)
            write(albedoTexture, albedo);
        if (emissiveTexture != nullptr)
            write(emissiveTexture, emission);
        return true;
    }
    // The matching texels first (each texel's owner is 16 bytes of the
    // block, read in place), then the writes of the four bytes made once.
    int32_t* matches = static_cast<int32_t*>(workspace);
    // One GUID of 16 bytes per texel, first half then second. They are read with memcpy, which
    // needs no alignment.
    const uint8_t* owners = static_cast<const uint8_t*>(data->mandatory.data);
    int32_t found = 0;
    for (int32_t t = 0; t < texels; ++t)
    {
        uint64_t a, b;
        std::memcpy(&a, owners + static_cast<size_t>(t) * 16, 8);
        std::memcpy(&b, owners + static_cast<size_t>(t) * 16 + 8, 8);
        // Without a branch: the owners change in runs the predictor misses.
        matches[found] = t;
        // The count moves on only for a match, so the next texel overwrites a miss. For owners X,
        // Y, X and a search for X, the list goes 0, then 0 1, then 0 2, with two found. The count
        // never exceeds t, which keeps the writes inside a workspace of one entry per texel.
        found += static_cast<int32_t>((a == instance.A) & (b == instance.B));
    }
    for (int32_t i = 0; i < found; ++i)
    {
        const size_t at = static_cast<size_t>(matches[i]) * 4;
        if (albedoTexture != nullptr)
            std::memcpy(albedoTexture + at, &albedo, 4);
        if (emissiveTexture != nullptr)
            std::memcpy(emissiveTexture + at, &emission, 4);
    }
    return true;
}
} // namespace Enlighten

namespace Enlighten
{
BaseProbeSet::BaseProbeSet(const RadProbeSetCore* core, const RadProbeSetCoreInfo& info, float* output)
    : m_Guid(info.probeSetGuid), m_Core(core), m_NumProbes(info.probeCount), m_Output(output)
{
    // A buffer without values, there to carry the static flag. It is null if the allocation fails,
    // which WriteOutput checks.
    m_InputLightingBuffer = InputLightingBuffer::CreateCopy(false, nullptr, 0);
}

BaseProbeSet::~BaseProbeSet()
{
    // The buffer has only plain members, so freeing its block without a destructor call loses
    // nothing.
    Geo::AlignedFree(m_InputLightingBuffer);
}

void BaseProbeSet::Release()
{
    // As in CpuSystem::Release, the virtual destructor runs first and the block goes last, so the
    // object must come from Geo::AlignedMalloc.
    this->~BaseProbeSet();
    Geo::AlignedFree(this);
}

void BaseProbeSet::WriteOutput(const std::vector<float>& values)
{
    // The floats are compared by value, so a result containing a NaN never counts as repeated. The
    // flag keeps a first, empty result from matching the empty vector.
    const bool repeated = m_HasLastValues && values == m_LastValues;
    if (m_InputLightingBuffer != nullptr)
        m_InputLightingBuffer->SetStatic(repeated);
    if (repeated)
        return;
    // Ten probes need 120 floats; the host's memory must have room for them.
    const size_t count = static_cast<size_t>(m_NumProbes) * kProbeSetFloatsPerProbe;
    if (m_Output != nullptr && values.size() == count && count > 0)
        std::memcpy(m_Output, values.data(), count * sizeof(float));
    m_LastValues = values;
    m_HasLastValues = true;
    // Set after the copy, so a thread that takes the mark through GetAndClearUpdated also sees the
    // new floats.
    m_Updated.store(true);
}

BaseCubeMap::BaseCubeMap(const RadCubeMapCore* core, const RadCubeMapCoreInfo& info, const Geo::Matrix& transform, IGpuTexture* texture)
    : m_Guid(info.cubeMapGuid), m_Core(core), m_FaceSize(info.faceSize), m_Texture(texture)
{
    // The centre as a point through the transform (its vectors are columns).
    for (int row = 0; row < 3; ++row)
    {
        const float* column[4] = {&transform.v[0].x, &transform.v[1].x, &transform.v[2].x, &transform.v[3].x};
        // The point has an implied fourth coordinate of 1, so the last column is added whole: with
        // identity axes and a last column of (10, 0, 0), the position (1, 2, 3) becomes (11, 2,
        // 3).
        m_Position[row] =
            column[0][row] * info.position[0] + column[1][row] * info.position[1] + column[2][row] * info.position[2] + column[3][row];
    }
    m_InputLightingBuffer = InputLightingBuffer::CreateCopy(false, nullptr, 0);
}

BaseCubeMap::~BaseCubeMap()
{
    Geo::AlignedFree(m_InputLightingBuffer);
}

void BaseCubeMap::Release()
{
    // The pointer is saved first because the member can't be read once the object is destroyed and
    // its block freed.
    IGpuTexture* texture = m_Texture;
    this->~BaseCubeMap();
    Geo::AlignedFree(this);
    if (texture != nullptr)
        texture->Release();
}

void BaseCubeMap::WriteFaces(const uint32_t faces[6])
{
    // The size is taken from the member array, 24 bytes; faces is only a pointer here. The flag
    // makes six zero texels count as new on the first call.
    const bool repeated = m_HasLastFaces && std::memcmp(faces, m_LastFaces, sizeof(m_LastFaces)) == 0;
    if (m_InputLightingBuffer != nullptr)
        m_InputLightingBuffer->SetStatic(repeated);
    if (repeated)
        return;
    std::memcpy(m_LastFaces, faces, sizeof(m_LastFaces));
    m_HasLastFaces = true;
    IGpuTextureUpdater* updater = m_Texture != nullptr ? m_Texture->GetUpdater() : nullptr;
    if (updater == nullptr)
        return;
    const int32_t pitch = updater->GetRowPitch();
    // A row needs four bytes per texel, 64 for a face of 16. With a smaller pitch the rows would
    // overlap, so nothing is written and no upload is marked.
    if (pitch < 4 * m_FaceSize)
        return;
    // The top level of each face; the smaller levels are the host's.
    for (int face = 0; face < 6; ++face)
    {
        // A face without accessible memory is skipped and the others are still written.
        uint8_t* out = updater->GetCpuAccessiblePointer(face);
        if (out == nullptr)
            continue;
        // Fills the face with its single texel. Rows are pitch bytes apart and may be padded: with
        // a pitch of 80, x 3 in row 2 lies at byte 172.
        for (int y = 0; y < m_FaceSize; ++y)
            for (int x = 0; x < m_FaceSize; ++x)
                std::memcpy(out + static_cast<size_t>(y) * static_cast<size_t>(pitch) + 4 * static_cast<size_t>(x), &faces[face], 4);
    }
    // Marked once the faces are written, so whoever takes the mark finds the finished texels.
    m_UploadPending.store(true);
}
} // namespace Enlighten
