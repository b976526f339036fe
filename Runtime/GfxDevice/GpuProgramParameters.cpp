#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

void PropertyNamesSet::Add(int name, uint32_t bytes)
{
    // Built-in names carry kind bits; -1 is no name and is kept like others.
    if (name != -1 && (static_cast<unsigned>(name) & kBuiltinPropertyKindMask) != 0)
        return;
    int* position = std::lower_bound(names.begin(), names.end(), name);
    if (position != names.end() && *position == name)
        return;
    names.insert(position, name);
    valueSize += bytes;
}

GpuProgramParameters::GpuProgramParameters()
    : m_ValueParams(kMemDynamicArray), m_NamedParams(kMemDynamicArray), m_TextureParams(kMemDynamicArray), m_BufferParams(kMemDynamicArray),
      m_Slots(kMemDynamicArray), m_SlotRangeEnds(), m_ValueBytes(0), m_ValuesSize(0), m_Status(kStatusEmpty)
{
}

bool GpuProgramParameters::CanAddValue() const
{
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
    m_ValuesSize += kBufferEntrySize;
    if (outNames != nullptr)
        outNames->Add(property.index, kBufferEntrySize);
    return true;
}

bool GpuProgramParameters::AddValueParam(const ValueParameter& param)
{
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
    const int kind = param.m_IsMatrix || param.m_ArraySize > 1 ? kSheetMatrices : param.m_ColCount == 1 ? kSheetFloats : kSheetVectors;
    // Built-in names (and no name) are never a sheet's.
    return Kromel::IsBuiltinPropertyName(param.m_Name) ? kind + 1 : kind;
}

void GpuProgramParameters::MakeReady()
{
    if (m_Status == kStatusDirty)
    {
        std::stable_sort(m_ValueParams.begin(), m_ValueParams.end(),
                         [](const ValueParameter& a, const ValueParameter& b) { return a.m_Name < b.m_Name; });
        m_NamedParams.resize_uninitialized(m_ValueParams.size());
        for (size_t i = 0; i < m_ValueParams.size(); ++i)
        {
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
        for (int range = 0; range < kSlotRangeCount; ++range)
        {
            offset = 0;
            for (const ValueParameter& param : m_ValueParams)
            {
                if (GetSlotRange(param) == range)
                    m_Slots.push_back(ValueSlot{param.m_Name, offset});
                offset += static_cast<uint32_t>(GetValueEntrySize(param));
            }
            m_SlotRangeEnds[range] = static_cast<uint32_t>(m_Slots.size());
        }
        m_ValueBytes = offset;
    }
    m_Status = kStatusReady;
}

const dynamic_array<GpuProgramParameters::ValueParameter>& GpuProgramParameters::GetValueParams()
{
    if (m_Status == kStatusDirty)
        MakeReady();
    return m_ValueParams;
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindParam(int name) const
{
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
        const float padded[4] = {value, 0.0f, 0.0f, 0.0f};
        std::memcpy(entry, padded, sizeof(padded));
        return entry;
    }
};

// What every entry of one PrepareValues call is written with.
struct EntryTarget
{
    const Kromel::PropertySheet* props;
    const Kromel::ShaderPassContext* passContext;
    uint8_t* buffer;
    const uint8_t* bufferStart;
    GfxPatchInfo* patchInfo;
};

// One entry through the full lookup.
template <class Entry> __attribute__((noinline)) void WriteLookedUpEntry(const EntryTarget& target, int name, uint32_t offset)
{
    Kromel::PropertyLocation location;
    const typename Entry::Value& value = Entry::Lookup(target.props, *target.passContext, name, location);
    uint8_t* at = Entry::Write(target.buffer + offset, value);
    if (target.patchInfo != nullptr)
        target.patchInfo->AddPatchIfPatchable(Entry::kPatchType, name, &value, location, at, target.bufferStart);
}

// Writes the entries of slots (one kind, ascending names) whose values the
// sheet may hold. The slots' names and the sheet's names of that kind are
// walked together: the sheet name after the last one found is usually the
// one wanted, else the sheet's keyed lookup tells where it is (and the walk
// goes on from there). A name not in the sheet takes the full lookup.
template <class Entry, bool kPatches, class Slot> void WriteSheetEntries(const Slot* slot, const Slot* end, const EntryTarget& target)
{
    const auto sorted = Entry::Sorted(*target.props);
    uint8_t* const buffer = target.buffer;
    size_t next = 0;
    for (; slot != end; ++slot)
    {
        const int name = slot->m_Name;
        if (next >= sorted.count || sorted.names[next] != name)
        {
            const size_t found = sorted.Find(name);
            if (found >= sorted.count)
            {
                WriteLookedUpEntry<Entry>(target, name, slot->m_Offset);
                continue;
            }
            next = found;
        }
        const typename Entry::Value& value = Entry::At(sorted, next);
        uint8_t* at = Entry::Write(buffer + slot->m_Offset, value);
        if (kPatches)
            target.patchInfo->AddPatchIfPatchable(Entry::kPatchType, name, &value, Kromel::kLocalProperty, at, target.bufferStart);
        ++next;
    }
}

// The entries of slots [begin, end) of one kind; fromSheet: their values may
// be in the material's sheet (when there is one).
template <class Entry, class Slot> inline void WriteEntries(const Slot* begin, const Slot* end, bool fromSheet, const EntryTarget& target)
{
    if (begin == end)
        return;
    if (fromSheet && target.props != nullptr)
    {
        if (target.patchInfo != nullptr)
            WriteSheetEntries<Entry, true>(begin, end, target);
        else
            WriteSheetEntries<Entry, false>(begin, end, target);
        return;
    }
    for (const Slot* slot = begin; slot != end; ++slot)
        WriteLookedUpEntry<Entry>(target, slot->m_Name, slot->m_Offset);
}
} // namespace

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
    WriteEntries<VectorEntry>(slots, slots + ends[kSheetVectors], true, target);
    WriteEntries<VectorEntry>(slots + ends[kSheetVectors], slots + ends[kOtherVectors], false, target);
    WriteEntries<MatrixEntry>(slots + ends[kOtherVectors], slots + ends[kSheetMatrices], true, target);
    WriteEntries<MatrixEntry>(slots + ends[kSheetMatrices], slots + ends[kOtherMatrices], false, target);
    WriteEntries<FloatEntry>(slots + ends[kOtherMatrices], slots + ends[kSheetFloats], true, target);
    WriteEntries<FloatEntry>(slots + ends[kSheetFloats], slots + ends[kOtherFloats], false, target);
    buffer += m_ValueBytes;

    Kromel::PropertyLocation location;
    for (const TextureParameter& param : m_TextureParams)
    {
        const TextureDimension dim = static_cast<TextureDimension>(param.m_Dim);
        // Entries are 4-byte aligned (every entry size is a multiple of 4).
        TexEnvData* entry = reinterpret_cast<TexEnvData*>(buffer);
        if (patchInfo != nullptr)
        {
            if (!patchInfo->AddPatchableTexEnv(param.m_Name, dim, entry, nullptr, bufferStart, props, passContext) &&
                outMissingTextures != nullptr)
                *outMissingTextures = true;
        }
        else if (const Kromel::TexEnv* texEnv = Kromel::shaderprops::GetTexEnv(props, passContext, param.m_Name, dim, location))
            texEnv->PrepareData(entry);
        else
            std::memset(static_cast<void*>(entry), 0, sizeof(*entry));
        buffer += kTextureEntrySize;
    }

    for (const BufferParameter& param : m_BufferParams)
    {
        const ComputeBufferID& value = Kromel::shaderprops::GetComputeBuffer(props, passContext, param.m_Name, location);
        const uint64_t handle = value;
        std::memcpy(buffer, &handle, sizeof(handle));
        if (patchInfo != nullptr)
            patchInfo->AddPatchIfPatchable(GfxPatchInfo::kPatchBuffer, param.m_Name, &value, location, buffer, bufferStart);
        buffer += kBufferEntrySize;
    }
    return buffer;
}
