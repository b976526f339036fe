/*
 * Keeps the list of parameters a GPU program reads and writes their current values into one packed
 * block. The Add methods collect parameters and mark the set dirty where the value layout may
 * change; MakeReady then sorts the values by name, fixes each one's byte offset and groups them
 * into slot ranges by kind and by whether a sheet can hold them. PrepareValues walks those ranges,
 * then appends textures and buffers, and can record patches in a GfxPatchInfo on the way. Block
 * size and layout both come from the same entry sizes, so a change to what an entry writes must be
 * matched in its size.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

void PropertyNamesSet::Add(int name, uint32_t bytes)
{
    // Built-in names carry kind bits; -1 is no name and is kept like others.
    if (name != -1 && (static_cast<unsigned>(name) & kBuiltinPropertyKindMask) != 0)
        return;
    // The names stay ascending and unique, and bytes count only on first insertion. With 7 and 3
    // as plain names, Add(7, 16), Add(3, 16), Add(7, 64) leaves 3, 7 and adds 32 bytes.
    int* position = std::lower_bound(names.begin(), names.end(), name);
    if (position != names.end() && *position == name)
        return;
    names.insert(position, name);
    valueSize += bytes;
}

// The range ends must start at zero: an empty set is not dirty, so PrepareValues reads them
// without a MakeReady and has to find every range empty.
GpuProgramParameters::GpuProgramParameters()
    : m_ValueParams(kMemDynamicArray), m_NamedParams(kMemDynamicArray), m_TextureParams(kMemDynamicArray), m_BufferParams(kMemDynamicArray),
      m_Slots(kMemDynamicArray), m_SlotRangeEnds(), m_ValueBytes(0), m_ValuesSize(0), m_Status(kStatusEmpty)
{
}

bool GpuProgramParameters::CanAddValue() const
{
    // MakeReady stores list positions in 16 bits, which limits how far kMaxValueParams can be
    // raised.
    if (m_ValueParams.size() < kMaxValueParams)
        return true;
    ErrorString("GPU program has too many parameters; the rest are ignored");
    return false;
}

bool GpuProgramParameters::AddVectorParam(int index, ShaderParamType type, int dim, const char* name, int cbIndex,
                                          PropertyNamesSet* outNames)
{
    (void)cbIndex;
    if (!CanAddValue())
        return false;
    if (dim < 1 || dim > 4)
    {
        ErrorString(Format("GPU program parameter %s has %d components; 1 to 4 are accepted", name, dim));
        return false;
    }
    Kromel::FastPropertyName property(name);
    ValueParameter param;
    param.m_Name = property.index;
    param.m_Index = index;
    param.m_ArraySize = 1;
    param.m_Type = type;
    param.m_RowCount = 1;
    param.m_ColCount = static_cast<uint8_t>(dim);
    param.m_IsMatrix = 0;
    m_ValueParams.push_back(param);
    // The entry has one size for 1 to 4 components, since a lone float is padded to a full vector
    // when written.
    m_ValuesSize += kValueEntrySize;
    m_Status = kStatusDirty;
    if (outNames != nullptr)
        outNames->Add(property.index, kValueEntrySize);
    return true;
}

bool GpuProgramParameters::AddMatrixParam(int index, ShaderParamType type, const char* name, int rowCount, int colCount, int cbIndex,
                                          PropertyNamesSet* outNames)
{
    if (rowCount < 1 || rowCount > 4 || colCount < 1 || colCount > 4)
    {
        ErrorString(Format("GPU program matrix %s is %d x %d; up to 4 x 4 is accepted", name, rowCount, colCount));
        return false;
    }
    // The per-draw matrices are the device's own business.
    if (m_BuiltinParams.CheckMatrixParam(name, index, rowCount, colCount, cbIndex))
        return true;
    if (!CanAddValue())
        return false;
    Kromel::FastPropertyName property(name);
    ValueParameter param;
    param.m_Name = property.index;
    param.m_Index = index;
    param.m_ArraySize = 1;
    param.m_Type = type;
    param.m_RowCount = static_cast<uint8_t>(rowCount);
    param.m_ColCount = static_cast<uint8_t>(colCount);
    param.m_IsMatrix = 1;
    m_ValueParams.push_back(param);
    // Even a 2 x 3 matrix takes a whole entry, because MatrixEntry::Write copies the full matrix
    // whatever the declared shape.
    m_ValuesSize += kMatrixEntrySize;
    m_Status = kStatusDirty;
    if (outNames != nullptr)
        outNames->Add(property.index, kMatrixEntrySize);
    return true;
}

bool GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const char* name, TextureDimension dim, PropertyNamesSet* outNames)
{
    Kromel::FastPropertyName property(name);
    TextureParameter param;
    param.m_Name = property.index;
    param.m_Index = index;
    param.m_SamplerIndex = samplerIndex;
    param.m_Dim = dim;
    // Textures are not sorted; their entries in the block follow the order of adding.
    m_TextureParams.push_back(param);
    m_ValuesSize += kTextureEntrySize;
    m_Status = kStatusDirty;
    if (outNames != nullptr)
        outNames->Add(property.index, kTextureEntrySize);
    return true;
}

bool GpuProgramParameters::AddBufferParam(int index, const char* name, PropertyNamesSet* outNames)
{
    Kromel::FastPropertyName property(name);
    BufferParameter param;
    param.m_Name = property.index;
    param.m_Index = index;
    m_BufferParams.push_back(param);
    // The status stays as it is, because buffers have no slots: PrepareValues walks their list
    // directly, after the values and textures.
    m_ValuesSize += kBufferEntrySize;
    if (outNames != nullptr)
        outNames->Add(property.index, kBufferEntrySize);
    return true;
}

bool GpuProgramParameters::AddValueParam(const ValueParameter& param)
{
    // Unlike the named overloads, this one checks the count but not the row and column ranges, so
    // the caller vouches for those.
    if (!CanAddValue())
        return false;
    m_ValueParams.push_back(param);
    // Counted by the rule PrepareValues writes with, so a block sized from
    // m_ValuesSize always holds what it writes.
    m_ValuesSize += GetValueEntrySize(param);
    m_Status = kStatusDirty;
    return true;
}

bool GpuProgramParameters::AddTextureParam(const TextureParameter& param)
{
    m_TextureParams.push_back(param);
    m_ValuesSize += kTextureEntrySize;
    m_Status = kStatusDirty;
    return true;
}

int GpuProgramParameters::GetSlotRange(const ValueParameter& param)
{
    // Matrices and arrays share a range, a single column makes a float and the rest are vectors. A
    // 1 x 1 matrix is therefore still a matrix.
    const int kind = param.m_IsMatrix || param.m_ArraySize > 1 ? kSheetMatrices : param.m_ColCount == 1 ? kSheetFloats : kSheetVectors;
    // Built-in names (and no name) are never a sheet's.
    return Kromel::IsBuiltinPropertyName(param.m_Name) ? kind + (kOtherVectors - kSheetVectors) : kind;
}

// Rebuilds the name table, slots and offsets after additions. It does nothing to a set that is not
// dirty beyond marking it ready.
void GpuProgramParameters::MakeReady()
{
    if (m_Status == kStatusDirty)
    {
        // Stable, so parameters sharing a name keep their order of adding and the layout is
        // repeatable.
        std::stable_sort(m_ValueParams.begin(), m_ValueParams.end(),
                         [](const ValueParameter& a, const ValueParameter& b) { return a.m_Name < b.m_Name; });
        m_NamedParams.resize_uninitialized(m_ValueParams.size());
        for (size_t i = 0; i < m_ValueParams.size(); ++i)
        {
            // Positions are stored instead of pointers, which a growing m_ValueParams would
            // invalidate.
            m_NamedParams[i].m_Name = m_ValueParams[i].m_Name;
            m_NamedParams[i].m_CBIndex = 0xFFFF;
            m_NamedParams[i].m_ValueIndex = static_cast<uint16_t>(i);
        }
        std::stable_sort(m_NamedParams.begin(), m_NamedParams.end(),
                         [](const NameToValueIndex& a, const NameToValueIndex& b) { return a.m_Name < b.m_Name; });

        // Entry offsets follow name order; the slots are grouped by range,
        // each range keeping name order.
        m_Slots.clear();
        uint32_t offset = 0;
        // Taking 16 bytes per vector and 68 per matrix, vector 3, matrix 5 and vector 8 lie at 0,
        // 16 and 84. The slots become 3 at 0, 8 at 84, then 5 at 16, with range ends 2, 3, 3, 3,
        // 3, 3.
        for (int range = 0; range < kSlotRangeCount; ++range)
        {
            // Each pass measures from the start of the block again, since an offset depends on
            // name order and not on the range.
            offset = 0;
            for (const ValueParameter& param : m_ValueParams)
            {
                if (GetSlotRange(param) == range)
                    m_Slots.push_back(ValueSlot{param.m_Name, offset});
                // Advances for parameters of other ranges too; otherwise entries of different
                // kinds would overlap.
                offset += static_cast<uint32_t>(GetValueEntrySize(param));
            }
            // Ends are cumulative: a range starts where the one before it ends, and an empty range
            // repeats that end.
            m_SlotRangeEnds[range] = static_cast<uint32_t>(m_Slots.size());
        }
        // After a full pass the offset is the size of all value entries, which is where the
        // texture entries begin.
        m_ValueBytes = offset;
    }
    m_Status = kStatusReady;
}

const dynamic_array<GpuProgramParameters::ValueParameter>& GpuProgramParameters::GetValueParams()
{
    // Sorting first lets callers see name order. The returned reference shows later additions
    // unsorted until the next MakeReady.
    if (m_Status == kStatusDirty)
        MakeReady();
    return m_ValueParams;
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindParam(int name) const
{
    // Searches the table built by MakeReady, so a parameter added since then is not found. Of
    // several with one name, the first added is returned.
    for (const NameToValueIndex& named : m_NamedParams)
    {
        if (named.m_Name == name && named.m_ValueIndex < m_ValueParams.size())
            return &m_ValueParams[named.m_ValueIndex];
    }
    return nullptr;
}

const GpuProgramParameters::TextureParameter* GpuProgramParameters::FindTextureParam(int name, TextureDimension dim) const
{
    for (const TextureParameter& param : m_TextureParams)
    {
        // The dimension is part of the key: one name may stand for a 2D and a cube texture as two
        // parameters.
        if (param.m_Name == name && param.m_Dim == dim)
            return &param;
    }
    return nullptr;
}

namespace
{
// How each kind of value is found and written into its entry.
struct VectorEntry
{
    using Value = Vector4f;
    static const GfxPatchInfo::PatchType kPatchType = GfxPatchInfo::kPatchVector;
    static Kromel::PropertySheet::SortedValues<Vector4f*> Sorted(const Kromel::PropertySheet& sheet) { return sheet.GetSortedVectors(); }
    // The sheet hands out vectors as pointers, hence the dereference; matrices and floats are read
    // from their arrays directly.
    static const Vector4f& At(const Kromel::PropertySheet::SortedValues<Vector4f*>& sorted, size_t i) { return *sorted.values[i]; }
    static const Vector4f& Lookup(const Kromel::PropertySheet* sheet, const Kromel::ShaderPassContext& context, int name,
                                  Kromel::PropertyLocation& location)
    {
        return Kromel::shaderprops::GetVector(sheet, context, name, location);
    }
    // Where the value starts: what a patch rewrites.
    static uint8_t* Write(uint8_t* entry, const Vector4f& value)
    {
        std::memcpy(entry, &value, sizeof(value));
        return entry;
    }
};

struct MatrixEntry
{
    using Value = Matrix4x4f;
    static const GfxPatchInfo::PatchType kPatchType = GfxPatchInfo::kPatchMatrix;
    static Kromel::PropertySheet::SortedValues<Matrix4x4f> Sorted(const Kromel::PropertySheet& sheet) { return sheet.GetSortedMatrices(); }
    static const Matrix4x4f& At(const Kromel::PropertySheet::SortedValues<Matrix4x4f>& sorted, size_t i) { return sorted.values[i]; }
    static const Matrix4x4f& Lookup(const Kromel::PropertySheet* sheet, const Kromel::ShaderPassContext& context, int name,
                                    Kromel::PropertyLocation& location)
    {
        return Kromel::shaderprops::GetMatrix(sheet, context, name, location);
    }
    // The float count comes first and the matrix after it. The returned address skips the count,
    // so a patch rewrites the matrix alone: for an entry at byte 16, the patch points at byte 20.
    static uint8_t* Write(uint8_t* entry, const Matrix4x4f& value)
    {
        const int32_t floatCount = 16;
        std::memcpy(entry, &floatCount, sizeof(floatCount));
        std::memcpy(entry + 4, value.m_Data, sizeof(value.m_Data));
        return entry + 4;
    }
};

struct FloatEntry
{
    using Value = float;
    static const GfxPatchInfo::PatchType kPatchType = GfxPatchInfo::kPatchFloat;
    static Kromel::PropertySheet::SortedValues<float> Sorted(const Kromel::PropertySheet& sheet) { return sheet.GetSortedFloats(); }
    static const float& At(const Kromel::PropertySheet::SortedValues<float>& sorted, size_t i) { return sorted.values[i]; }
    static const float& Lookup(const Kromel::PropertySheet* sheet, const Kromel::ShaderPassContext& context, int name,
                               Kromel::PropertyLocation& location)
    {
        return Kromel::shaderprops::GetFloat(sheet, context, name, location);
    }
    static uint8_t* Write(uint8_t* entry, const float& value)
    {
        // Padding fills the entry, so 0.5 is written as 0.5, 0, 0, 0 and no stale bytes remain
        // behind it.
        const float padded[4] = {value, 0.0f, 0.0f, 0.0f};
        std::memcpy(entry, padded, sizeof(padded));
        return entry;
    }
};

// What every entry of one PrepareValues call is written with.
struct EntryTarget
{
    // May be null when there is no material sheet; WriteSheetEntries dereferences it, so that path
    // must not be taken then.
    const Kromel::PropertySheet* props;
    const Kromel::ShaderPassContext* passContext;
    // Slot offsets count from buffer, patch offsets from bufferStart. If buffer lies 100 bytes
    // into the recording, a vector slot at 16 is patched at 116.
    uint8_t* buffer;
    const uint8_t* bufferStart;
    GfxPatchInfo* patchInfo;
};

// One entry through the full lookup.
template <class Entry> __attribute__((noinline)) void WriteLookedUpEntry(const EntryTarget& target, int name, uint32_t offset)
{
    Kromel::PropertyLocation location;
    // Held by reference because the patch stores the address of the looked-up value, not of a
    // copy.
    const typename Entry::Value& value = Entry::Lookup(target.props, *target.passContext, name, location);
    uint8_t* at = Entry::Write(target.buffer + offset, value);
    if (target.patchInfo != nullptr)
        target.patchInfo->AddPatchIfPatchable(Entry::kPatchType, name, &value, location, at, target.bufferStart);
}

template <class Entry, class Slot> void WriteLookedUpEntries(const Slot* slot, const Slot* end, const EntryTarget& target)
{
    // Used where the sheet's sorted names cannot help: without a sheet, or for built-in names and
    // the nameless.
    for (; slot != end; ++slot)
        WriteLookedUpEntry<Entry>(target, slot->m_Name, slot->m_Offset);
}

// Whether the four slots' names are the sheet's four names from `names`.
template <class Slot> inline bool FourNamesMatch(const Slot* slots, const int* names)
{
    static_assert(sizeof(Slot) == 8 && offsetof(Slot, m_Name) == 0, "slot names are every other word");
#if defined(__SSE2__)
    // Two loads cover four slots, as name, offset, name, offset. The shuffle keeps words 0 and 2
    // of each load, giving the four names in order; the float type only carries the bits.
    const __m128 first = _mm_loadu_ps(reinterpret_cast<const float*>(slots));
    const __m128 second = _mm_loadu_ps(reinterpret_cast<const float*>(slots + 2));
    const __m128i slotNames = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i sheetNames = _mm_loadu_si128(reinterpret_cast<const __m128i*>(names));
    // The mask has one bit per byte, so 0xFFFF means that all four names are equal.
    return _mm_movemask_epi8(_mm_cmpeq_epi32(slotNames, sheetNames)) == 0xFFFF;
#else
    // XOR gives zero for equal names and the OR stays zero only if all four are, the same answer
    // as the vector path.
    return ((slots[0].m_Name ^ names[0]) | (slots[1].m_Name ^ names[1]) | (slots[2].m_Name ^ names[2]) | (slots[3].m_Name ^ names[3])) == 0;
#endif
}

// Writes the entries of slots (one kind, ascending names) whose values the
// sheet may hold. The slots' names and the sheet's names of that kind are
// walked together: the sheet names after the last one found are usually the
// ones wanted, four checked at once, else the sheet's keyed lookup tells
// where the name is (and the walk goes on from there). A name not in the
// sheet takes the full lookup. Values found in the sheet are never
// patchable, so the patch record only concerns the full lookups.
template <class Entry, class Slot>
inline __attribute__((always_inline)) void WriteSheetEntries(const Slot* slot, const Slot* end, const EntryTarget& target)
{
    if (slot == end)
        return;
    const auto sorted = Entry::Sorted(*target.props);
    uint8_t* const buffer = target.buffer;
    size_t next = 0;
    // With slots 3, 5, 8, 9, 12 and sheet names 3, 5, 8, 9, 10, 12, the first four match at once
    // and next becomes 4. Name 10 is not 12, so Find returns 5, the value is written and next
    // becomes 6.
    while (true)
    {
        // Both counts are checked before the comparison, which reads four names from each side.
        while (end - slot >= 4 && next + 4 <= sorted.count && FourNamesMatch(slot, sorted.names + next))
        {
            for (int k = 0; k < 4; ++k)
                Entry::Write(buffer + slot[k].m_Offset, Entry::At(sorted, next + k));
            slot += 4;
            next += 4;
        }
        if (slot == end)
            return;
        const int name = slot->m_Name;
        size_t at = next;
        // The guess at next saves a keyed lookup. A repeated slot name fails the guess, but Find
        // leads back to the same sheet entry, so both slots are filled.
        if (at >= sorted.count || sorted.names[at] != name)
            at = sorted.Find(name);
        // An index at or past the count means the sheet lacks the name; next then stays put, as
        // the following sheet names may still be wanted.
        if (at < sorted.count)
        {
            Entry::Write(buffer + slot->m_Offset, Entry::At(sorted, at));
            next = at + 1;
        }
        else
            WriteLookedUpEntry<Entry>(target, name, slot->m_Offset);
        ++slot;
    }
}
} // namespace

// Writes values, then textures, then buffers from buffer onward and returns the address after the
// last entry. The caller provides room for the entries; nothing here checks the space.
uint8_t* GpuProgramParameters::PrepareValues(const Kromel::PropertySheet* props, const Kromel::ShaderPassContext& passContext,
                                             uint8_t* buffer, const uint8_t* bufferStart, GfxPatchInfo* patchInfo, bool* outMissingTextures)
{
    if (m_Status == kStatusDirty)
        MakeReady();

    // Each kind of value is its own pass over its slots. A value in the
    // material's own sheet is taken straight from it; the rest goes through
    // the full lookup (built-in values, the global properties, the defaults).
    const EntryTarget target = {props, &passContext, buffer, bufferStart, patchInfo};
    const ValueSlot* slots = m_Slots.data();
    const uint32_t* ends = m_SlotRangeEnds;
    if (props != nullptr)
    {
        // Each range starts at the previous end, so the order vectors, matrices, floats has to
        // match the order of the range constants.
        WriteSheetEntries<VectorEntry>(slots, slots + ends[kSheetVectors], target);
        WriteSheetEntries<MatrixEntry>(slots + ends[kSheetVectors], slots + ends[kSheetMatrices], target);
        WriteSheetEntries<FloatEntry>(slots + ends[kSheetMatrices], slots + ends[kSheetFloats], target);
    }
    else if (ends[kSheetFloats] != 0)
    {
        WriteLookedUpEntries<VectorEntry>(slots, slots + ends[kSheetVectors], target);
        WriteLookedUpEntries<MatrixEntry>(slots + ends[kSheetVectors], slots + ends[kSheetMatrices], target);
        WriteLookedUpEntries<FloatEntry>(slots + ends[kSheetMatrices], slots + ends[kSheetFloats], target);
    }
    // Built-in values and the nameless, in one test when there are none.
    if (ends[kOtherFloats] != ends[kSheetFloats])
    {
        WriteLookedUpEntries<VectorEntry>(slots + ends[kSheetFloats], slots + ends[kOtherVectors], target);
        WriteLookedUpEntries<MatrixEntry>(slots + ends[kOtherVectors], slots + ends[kOtherMatrices], target);
        WriteLookedUpEntries<FloatEntry>(slots + ends[kOtherMatrices], slots + ends[kOtherFloats], target);
    }
    // Value entries were placed by offset without moving buffer, so it is moved past them in one
    // step.
    buffer += m_ValueBytes;

    Kromel::PropertyLocation location;
    for (const TextureParameter& param : m_TextureParams)
    {
        const TextureDimension dim = static_cast<TextureDimension>(param.m_Dim);
        // Entries are 4-byte aligned (every entry size is a multiple of 4).
        TexEnvData* entry = reinterpret_cast<TexEnvData*>(buffer);
        if (patchInfo != nullptr)
        {
            // The flag is raised but not cleared, so the caller sets it to false first and may
            // share it between several calls. Without a patchInfo it is not touched.
            if (!patchInfo->AddPatchableTexEnv(param.m_Name, dim, entry, nullptr, bufferStart, props, passContext) &&
                outMissingTextures != nullptr)
                *outMissingTextures = true;
        }
        else if (const Kromel::TexEnv* texEnv = Kromel::shaderprops::GetTexEnv(props, passContext, param.m_Name, dim, location))
            texEnv->PrepareData(entry);
        else
            std::memset(static_cast<void*>(entry), 0, sizeof(*entry));
        // A missing texture still takes up its entry, which keeps the later ones in place.
        buffer += kTextureEntrySize;
    }

    for (const BufferParameter& param : m_BufferParams)
    {
        // The reference gives the patch the address of the buffer ID itself, while the block
        // receives its 64-bit handle.
        const ComputeBufferID& value = Kromel::shaderprops::GetComputeBuffer(props, passContext, param.m_Name, location);
        const uint64_t handle = value;
        // Copied bytewise because the entry is only sure to be 4-byte aligned, less than a 64-bit
        // store may need.
        std::memcpy(buffer, &handle, sizeof(handle));
        if (patchInfo != nullptr)
            patchInfo->AddPatchIfPatchable(GfxPatchInfo::kPatchBuffer, param.m_Name, &value, location, buffer, bufferStart);
        buffer += kBufferEntrySize;
    }
    // The next block can start here, as with several programs written one after another.
    return buffer;
}
