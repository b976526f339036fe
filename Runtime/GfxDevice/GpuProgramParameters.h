// The uniforms, textures and buffers a GPU program reads, and PrepareValues,
// which gathers their current values into one contiguous block the device
// uploads (directly, or after carrying it through the threaded command
// stream). Block layout, in order, native-endian:
//   - per value parameter (ascending property name after MakeReady): a matrix
//     or array takes 68 bytes (the int 16, then 16 floats); a one-column
//     value 16 bytes (the float, three zero words); any other 16 bytes (the
//     Vector4f);
//   - per texture parameter 16 bytes of TexEnvData;
//   - per buffer parameter an 8-byte compute-buffer handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxPatchInfo;
namespace Kromel
{
class PropertySheet;
class ShaderPassContext;
} // namespace Kromel

enum ShaderParamType : int
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2
};

// The non-built-in property names a set of programs reads, and the bytes
// their values take.
struct PropertyNamesSet
{
    PropertyNamesSet() : names(kMemShader) {}
    dynamic_array<int> names; // sorted
    uint32_t valueSize = 0;

    // Adds the name (when not a built-in and not yet there) with its bytes.
    void Add(int name, uint32_t bytes);
};

class GpuProgramParameters
{
public:
    enum Status
    {
        kStatusEmpty = 0,
        kStatusDirty = 1,
        kStatusReady = 2
    };

    enum
    {
        kValueEntrySize = 16,
        kMatrixEntrySize = 68,
        kTextureEntrySize = 16,
        kBufferEntrySize = 8,
        // Value parameters are found through 16-bit indices.
        kMaxValueParams = 0xFFFF
    };

    struct ValueParameter
    {
        int m_Name;
        int m_Index;
        int m_ArraySize;
        int m_Type;
        uint8_t m_RowCount;
        uint8_t m_ColCount;
        uint8_t m_IsMatrix;
    };
    struct NameToValueIndex
    {
        int m_Name;
        uint16_t m_CBIndex; // 0xFFFF: none
        uint16_t m_ValueIndex;
    };
    struct TextureParameter
    {
        int m_Name;
        int m_Index;
        int m_SamplerIndex;
        int m_Dim;
    };
    struct BufferParameter
    {
        int m_Name;
        int m_Index;
    };

    GpuProgramParameters();

    // Each add interns the name; false when the parameter was refused.
    bool AddVectorParam(int index, ShaderParamType type, int dim, const char* name, int cbIndex, PropertyNamesSet* outNames);
    bool AddMatrixParam(int index, ShaderParamType type, const char* name, int rowCount, int colCount, int cbIndex,
                        PropertyNamesSet* outNames);
    bool AddTextureParam(int index, int samplerIndex, const char* name, TextureDimension dim, PropertyNamesSet* outNames);
    bool AddBufferParam(int index, const char* name, PropertyNamesSet* outNames);
    bool AddValueParam(const ValueParameter& param);
    bool AddTextureParam(const TextureParameter& param);

    // Sorts the values by property name and rebuilds the name lookup.
    void MakeReady();
    const dynamic_array<ValueParameter>& GetValueParams();
    const ValueParameter* FindParam(int name) const;
    const TextureParameter* FindTextureParam(int name, TextureDimension dim) const;
    const dynamic_array<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const dynamic_array<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    int GetValuesSize() const { return m_ValuesSize; }
    Status GetStatus() const { return static_cast<Status>(m_Status); }

    // Writes the current values at buffer (m_ValuesSize bytes) and returns
    // the end of what it wrote. With patchInfo, values from the global
    // properties or the built-in values (and values not found) are recorded
    // as patchable at their offset from bufferStart; outMissingTextures is
    // set when a texture cannot be patched.
    uint8_t* PrepareValues(const Kromel::PropertySheet* props, const Kromel::ShaderPassContext& passContext, uint8_t* buffer,
                           const uint8_t* bufferStart, GfxPatchInfo* patchInfo, bool* outMissingTextures);

    // The bytes one value parameter takes in the block.
    static int GetValueEntrySize(const ValueParameter& param)
    {
        return param.m_IsMatrix || param.m_ArraySize > 1 ? kMatrixEntrySize : kValueEntrySize;
    }

private:
    // A value parameter's name and where its entry starts in the block.
    struct ValueSlot
    {
        int m_Name;
        uint32_t m_Offset;
    };
    // m_Slots holds, per kind of value (vector, matrix or array, float), the
    // slots whose value a material's sheet may hold, then, per kind again,
    // those it never holds (built-in names, no name); each range in ascending
    // name order. The sheet's ranges come first so that one test tells
    // whether there are others.
    enum SlotRange
    {
        kSheetVectors = 0,
        kSheetMatrices,
        kSheetFloats,
        kOtherVectors,
        kOtherMatrices,
        kOtherFloats,
        kSlotRangeCount
    };

    static int GetSlotRange(const ValueParameter& param);
    bool CanAddValue() const;

    dynamic_array<ValueParameter> m_ValueParams;
    dynamic_array<NameToValueIndex> m_NamedParams;
    dynamic_array<TextureParameter> m_TextureParams;
    dynamic_array<BufferParameter> m_BufferParams;
    dynamic_array<ValueSlot> m_Slots;
    uint32_t m_SlotRangeEnds[kSlotRangeCount];
    uint32_t m_ValueBytes;
    BuiltinShaderParamIndices m_BuiltinParams;
    int m_ValuesSize;
    int m_Status;
};
