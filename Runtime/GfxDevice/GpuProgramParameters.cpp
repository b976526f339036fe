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
      m_ValuesSize(0), m_Status(kStatusEmpty)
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

uint8_t* GpuProgramParameters::PrepareValues(const Kromel::PropertySheet* props, const Kromel::ShaderPassContext& passContext,
                                             uint8_t* buffer, const uint8_t* bufferStart, GfxPatchInfo* patchInfo, bool* outMissingTextures)
{
    if (m_Status == kStatusDirty)
        MakeReady();

    Kromel::PropertyLocation location;
    // A value in the material's own sheet is taken straight from it (the
    // lookup's first step, inline); the rest goes through the full lookup
    // (built-in values, the global properties, the defaults).
    const bool sheetFirst = props != nullptr;
    for (const ValueParameter& param : m_ValueParams)
    {
        const bool inSheet = sheetFirst && param.m_Name != -1 && !Kromel::IsBuiltinPropertyName(param.m_Name);
        if (param.m_IsMatrix || param.m_ArraySize > 1)
        {
            const Matrix4x4f* found = inSheet ? props->FindMatrix(param.m_Name) : nullptr;
            if (found != nullptr)
                location = Kromel::kLocalProperty;
            const Matrix4x4f& value =
                found != nullptr ? *found : Kromel::shaderprops::GetMatrix(props, passContext, param.m_Name, location);
            const int32_t floatCount = 16;
            std::memcpy(buffer, &floatCount, sizeof(floatCount));
            std::memcpy(buffer + 4, value.m_Data, sizeof(value.m_Data));
            if (patchInfo != nullptr)
                patchInfo->AddPatchIfPatchable(GfxPatchInfo::kPatchMatrix, param.m_Name, &value, location, buffer + 4, bufferStart);
            buffer += kMatrixEntrySize;
        }
        else if (param.m_ColCount == 1)
        {
            const float* found = inSheet ? props->FindFloat(param.m_Name) : nullptr;
            if (found != nullptr)
                location = Kromel::kLocalProperty;
            const float& value = found != nullptr ? *found : Kromel::shaderprops::GetFloat(props, passContext, param.m_Name, location);
            const float entry[4] = {value, 0.0f, 0.0f, 0.0f};
            std::memcpy(buffer, entry, sizeof(entry));
            if (patchInfo != nullptr)
                patchInfo->AddPatchIfPatchable(GfxPatchInfo::kPatchFloat, param.m_Name, &value, location, buffer, bufferStart);
            buffer += kValueEntrySize;
        }
        else
        {
            const Vector4f* found = inSheet ? props->FindVector(param.m_Name) : nullptr;
            if (found != nullptr)
                location = Kromel::kLocalProperty;
            const Vector4f& value = found != nullptr ? *found : Kromel::shaderprops::GetVector(props, passContext, param.m_Name, location);
            std::memcpy(buffer, &value, sizeof(value));
            if (patchInfo != nullptr)
                patchInfo->AddPatchIfPatchable(GfxPatchInfo::kPatchVector, param.m_Name, &value, location, buffer, bufferStart);
            buffer += kValueEntrySize;
        }
    }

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
